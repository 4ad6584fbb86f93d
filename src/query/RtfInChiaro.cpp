#include "query/EsportaQuery.h"

#include <QStringDecoder>
#include <QStringList>
#include <vector>

#include "foundation/Utilita.h"

namespace curavel {

namespace {

QString daAnsi(const QByteArray &byte)
{
    // Windows-1252 and Latin-1 differ from 0x80 to 0x9F: byte 0x80 is the euro sign here but a
    // control character in the fallback.
    QStringDecoder d("windows-1252", QStringConverter::Flag::Stateless);
    if (!d.isValid())
        return QString::fromLatin1(byte);
    return d.decode(byte);
}

// The text an RTF control word stands for (\par, \tab, \uN...), empty for
// the others; \ucN sets how many characters after a \uN stand for it.
QString testoParolaRtf(const QString &parola, const QString &numero, int &uc, int &daSaltare)
{
    if (parola == QStringLiteral("uc")) {
        // uc refers to the current group's entry on the stack, so the setting ends with that
        // group.
        uc = numero.toInt();
        return {};
    }
    if (parola == QStringLiteral("u")) {
        int u = numero.toInt();
        if (u < 0)
            u += 65536;
        daSaltare = uc;
        return QString(QChar(char16_t(u)));
    }
    if (parola == QStringLiteral("par") || parola == QStringLiteral("line"))
        return QStringLiteral("\r\n");
    if (parola == QStringLiteral("tab"))
        return QStringLiteral("\t");
    if (parola == QStringLiteral("emdash") || parola == QStringLiteral("endash"))
        return QString(parola == QStringLiteral("emdash") ? QChar(0x2014) : QChar(0x2013));
    if (parola == QStringLiteral("lquote") || parola == QStringLiteral("rquote"))
        return QStringLiteral("'");
    if (parola == QStringLiteral("ldblquote") || parola == QStringLiteral("rdblquote"))
        return QStringLiteral("\"");
    return {};
}

} // namespace

QString EsportaRTFInChiaro(const QString &testoRtf)
{
    const QString rtf = AcutoInApostrofo(testoRtf);
    // Text that isn't RTF goes back with only the apostrophe conversion applied; the trimming
    // serves the test alone, so outer blanks are kept.
    if (!rtf.trimmed().startsWith(QStringLiteral("{\\rtf")))
        return rtf;
    QString out;
    QByteArray byte; // \'hh bytes waiting to be decoded
    auto svuota = [&] {
        if (!byte.isEmpty()) {
            out += daAnsi(byte);
            byte.clear();
        }
    };
    struct Gruppo {
        bool salta = false;
        int uc = 1;
    };
    // The bottom entry stands for the text outside any group. It is never popped, so pila.back()
    // stays valid even with surplus closing braces.
    std::vector<Gruppo> pila{{}};
    int daSaltare = 0; // characters after \uN
    static const QStringList destinazioni = {
        "fonttbl", "colortbl",  "stylesheet", "info",      "pict",         "header",    "footer",
        "headerl", "headerr",   "footerl",    "footerr",   "object",       "listtable", "listoverridetable",
        "rsidtbl", "generator", "xmlnstbl",   "themedata", "latentstyles", "datastore", "colorschememapping",
        "fldinst"};
    bool primoDelGruppo = false;
    for (int i = 0; i < rtf.size(); ++i) {
        const QChar ch = rtf[i];
        if (ch == '{') {
            // The new group starts as a copy of the outer one, so groups nested in a skipped
            // destination are skipped as well.
            pila.push_back(pila.back());
            primoDelGruppo = true;
            continue;
        }
        if (ch == '}') {
            if (pila.size() > 1)
                pila.pop_back();
            primoDelGruppo = false;
            continue;
        }
        const bool salta = pila.back().salta;
        if (ch == '\\' && i + 1 < rtf.size()) {
            const QChar c = rtf[i + 1];
            if (c == '\\' || c == '{' || c == '}') {
                ++i;
                if (daSaltare > 0) {
                    --daSaltare;
                } else if (!salta) {
                    svuota();
                    out += c;
                }
                primoDelGruppo = false;
                continue;
            }
            if (c == '\'') {
                const bool ok = i + 3 < rtf.size();
                const int valore = ok ? rtf.mid(i + 2, 2).toInt(nullptr, 16) : 0;
                // Passes the quote and two hex digits; the loop's own step passes the backslash.
                i += 3;
                if (daSaltare > 0)
                    --daSaltare;
                else if (!salta)
                    byte += char(valore);
                primoDelGruppo = false;
                continue;
            }
            if (c == '*') {
                ++i;
                // \* marks a destination that a reader may ignore if it doesn't know it, so the
                // rest of the group is dropped.
                pila.back().salta = true;
                continue;
            }
            if (c == '\r' || c == '\n') {
                // A backslash before a line end means a paragraph break. With \r\n only the \r is
                // consumed here; the \n is dropped further down, so a single break results.
                ++i;
                if (!salta) {
                    svuota();
                    out += QStringLiteral("\r\n");
                }
                continue;
            }
            if (!c.isLetter()) {
                // other control symbols: \~ a blank, \- \_ hyphens
                ++i;
                if (!salta) {
                    svuota();
                    if (c == '~')
                        out += ' ';
                    else if (c == '_')
                        out += '-';
                }
                continue;
            }
            int j = i + 1;
            while (j < rtf.size() && rtf[j].isLetter())
                ++j;
            const QString parola = rtf.mid(i + 1, j - i - 1);
            int k = j;
            if (k < rtf.size() && (rtf[k] == '-' || rtf[k].isDigit())) {
                ++k;
                while (k < rtf.size() && rtf[k].isDigit())
                    ++k;
            }
            const QString numero = rtf.mid(j, k - j);
            if (k < rtf.size() && rtf[k] == ' ')
                ++k;
            i = k - 1;
            // These names count only as the first word of their group; elsewhere they don't start
            // a skip.
            if (primoDelGruppo && destinazioni.contains(parola))
                pila.back().salta = true;
            primoDelGruppo = false;
            // Read again from the stack, because the line above may just have set it, after the
            // local salta was taken.
            if (pila.back().salta)
                continue;
            const QString testo = testoParolaRtf(parola, numero, pila.back().uc, daSaltare);
            if (!testo.isEmpty()) {
                svuota();
                out += testo;
            }
            continue;
        }
        primoDelGruppo = false;
        // Raw line ends only wrap the RTF source. They add no text and don't use up a fallback
        // character.
        if (ch == '\r' || ch == '\n')
            continue;
        if (daSaltare > 0) {
            --daSaltare;
            continue;
        }
        if (!salta) {
            svuota();
            out += ch;
        }
    }
    svuota();
    // the rich-edit control keeps no line break after the last paragraph
    if (out.endsWith(QStringLiteral("\r\n")))
        out.chop(2);
    return out;
}

} // namespace curavel
