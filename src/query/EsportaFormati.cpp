/*
 * Holds what the export formats share, between the answer grid and the file written. A format asks
 * strutturaRisposta for the columns and valoreRisposta for each value, gets field names from
 * NomiCampi, and passes text through Composto and then ansi to reach code page 1252. What is lost
 * on the way goes into one Alterazioni object, which the caller passes along for the whole export.
 * At the end, fine turns that object into the closing message. The functions before the esporta
 * namespace deal with the export's stored keys, file names and folders.
 */
#include "query/EsportaFormati.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include "foundation/ModelloQuery.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "query/ApriQuery.h"
#include "query/EsportaQuery.h"
#include "query/ParametriQuery.h"

namespace curavel {

// ---- the export's keys -----------------------------------------------------------------

// The window's two stores of the same keys, through the query library's one routine.
QString LeggiChiaveEsporta(const TQueryForm &f, const QString &chiave) { return LeggiParametroQuery(f, chiave); }

QString MsgFineEsportazione(const QString &messaggio, const QString &file)
{
    return messaggio + QStringLiteral("\r\n") + QDir::toNativeSeparators(PercorsoLocale(file));
}

// Gives the name an xlsx extension, replacing the one it has: "dati.xls" becomes "dati.xlsx", and
// "dati" becomes "dati.xlsx" too.
QString NomeFileXlsx(const QString &nome)
{
    const int punto = nome.lastIndexOf(QLatin1Char('.'));
    // A dot counts as an extension only after the last separator of either kind, so "v1.2/dati"
    // keeps its folder and becomes "v1.2/dati.xlsx". A dot in first place is part of the name:
    // ".dati" becomes ".dati.xlsx".
    const bool estensione =
        punto > 0 && punto > nome.lastIndexOf(QLatin1Char('/')) && punto > nome.lastIndexOf(QLatin1Char('\\'));
    const QString vecchia = estensione ? nome.mid(punto + 1) : QString();
    if (vecchia.compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return nome;
    // Capitals are carried over, "DATI.XLS" giving "DATI.XLSX". The comparison with toLower leaves
    // out extensions without letters: "123" equals its own upper case but gets the small ".xlsx".
    const bool maiuscola = !vecchia.isEmpty() && vecchia == vecchia.toUpper() && vecchia != vecchia.toLower();
    return (estensione ? nome.left(punto) : nome) + (maiuscola ? QStringLiteral(".XLSX") : QStringLiteral(".xlsx"));
}

// A configured folder is returned as it was typed, spaces included; only a blank one is replaced
// by the user's documents folder. The result is empty when the system names no such folder.
QString CartellaEsportaProposta(const QString &configurata)
{
    if (!configurata.trimmed().isEmpty())
        return configurata;
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documenti.isEmpty())
        return {};
    // a new account may have none yet: the folder proposed is one an export can write in
    QDir().mkpath(documenti);
    return ConSeparatore(QDir::toNativeSeparators(documenti));
}

QString PercorsoEsportazione(const QString &cartella, const QString &nome) { return ConSeparatore(cartella) + nome; }

void ScriviChiaveEsporta(const TQueryForm &f, const QString &chiave, const QString &valore)
{
    ScriviParametroQuery(f, chiave, valore);
}

namespace esporta {

namespace {

// ---- single-byte text ----------------------------------------------------------------------

// Code page 1252: ASCII and Latin-1's upper half as they are, and these
// characters in 0x80-0x9F (0 where the code page has none).
constexpr char16_t Cp1252Alti[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a character in code page 1252; -1 when it has none.
int byteCp1252(char32_t c)
{
    // These ranges have the same number in Unicode and in the code page. The controls U+0080 to
    // U+009F are left out on purpose: their bytes belong to the characters of the table, so they
    // end at -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    // The position in the table gives the byte: U+0160 stands at index 10, so it is written as
    // 0x8A. The zeros mark bytes without a character and never match.
    for (int i = 0; i < 32; ++i)
        if (Cp1252Alti[i] != 0 && Cp1252Alti[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

// Single-byte text: a character the code page lacks (a pair of surrogates
// being one) is written as the byte 0x1A (SUB); `mancanti` counts them.
QByteArray ansi(QStringView testo, qsizetype *mancanti)
{
    QByteArray b;
    b.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        char32_t c = testo[i].unicode();
        // Both halves are consumed as one character, so an emoji gives a single 0x1A and counts
        // once in `mancanti`. A surrogate without its partner goes on alone, finds no byte and
        // gives 0x1A as well. The result can therefore be shorter than the text, never longer.
        if (testo[i].isHighSurrogate() && i + 1 < testo.size() && testo[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(testo[i], testo[i + 1]);
            ++i;
        }
        const int byte = byteCp1252(c);
        if (byte < 0 && mancanti)
            ++*mancanti;
        b += char(byte < 0 ? 0x1A : byte);
    }
    return b;
}

// Whether code page 1252 lacks some character of the text.
bool mancaInCp1252(QStringView testo)
{
    // Runs the whole conversion and keeps only the count, so its answer cannot differ from what
    // ansi would write.
    qsizetype mancanti = 0;
    ansi(testo, &mancanti);
    return mancanti > 0;
}

// The text of a memo or binary value.
QString testoMemo(const QVariant &v)
{
    if (v.isNull())
        return {};
    // Bytes are read as UTF-8; a value of another type goes through QVariant's own conversion.
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

QString Alterazioni::Messaggio(const QString &messaggio) const
{
    // Indexed by the number of Tipo, so the order here must be that of the enum in the header. A
    // new kind needs its text at the same position: the loop below runs over every counter and
    // would otherwise read the wrong text or go past the end.
    static const char *const testi[] = {
        "Valori troncati",
        "Valori con caratteri che la code page 1252 non ha, scritti come byte 0x1A",
        "Valori con caratteri che la code page 1252 non ha, scritti come \"?\"",
        "Memo troncati alla larghezza della colonna (\"Esporta campi memo estesi\" non scelto)",
        "Valori con il separatore, non tra virgolette: la loro riga ha una colonna in più",
        "Valori con ritorni a capo, scritti come spazi",
        "Memo con ritorni a capo lasciati nel file: la riga continua sulle righe seguenti",
        "Memo con \";\" scritti come \",\"",
        "Orari con frazioni di secondo, scritti senza",
        "Numeri arrotondati ai decimali del campo",
        "Numeri che una cella numerica non tiene esattamente, scritti come testo",
        "Date che una cella data non tiene (prima del 1900), scritte come testo",
        "Testi troncati a 32.767 caratteri, il massimo di una cella",
        "Valori con virgolette (\"), non raddoppiate: un lettore CSV può leggerli diversamente",
        "Spazi a fine riga tolti dai memo divisi in righe",
    };
    QString nota;
    if (!rinominate_.empty()) {
        QStringList nomi;
        for (const auto &[vecchio, nuovo] : rinominate_)
            nomi << vecchio + QStringLiteral(" \u2192 ") + nuovo;
        nota += QStringLiteral("\r\nColonne con un nome che il formato non tiene, rinominate: ") +
                nomi.join(QStringLiteral(", "));
    }
    for (size_t t = 0; t < conteggi_.size(); ++t)
        if (!conteggi_[t].empty())
            nota += QStringLiteral("\r\n") + QString::fromUtf8(testi[t]) + QStringLiteral(": ") + elenco(conteggi_[t]);
    // One sheet more is named outright; with three more the note says "su altri 3 fogli, da
    // "Sheet2"".
    if (fogliInPiu_ > 0)
        nota += QStringLiteral("\r\nRighe oltre le %1 che un foglio tiene sotto l'intestazione: continuate ")
                    .arg(righeFoglio_) +
                (fogliInPiu_ == 1 ? QStringLiteral("sul foglio \"Sheet2\"")
                                  : QStringLiteral("su altri %1 fogli, da \"Sheet2\"").arg(fogliInPiu_));
    // With nothing to tell, the message comes back identical; fine relies on that to choose
    // between information and warning.
    return nota.isEmpty() ? messaggio : messaggio + QStringLiteral("\r\n\r\nAttenzione:") + nota;
}

// Adds to the column's count for this kind, or opens one. The search is linear and by name:
// columns stay in the order they were first met, and two columns with the same name share one
// count.
void Alterazioni::conta(Tipo t, const QString &colonna, qint64 quanti)
{
    Conteggi &c = conteggi_[size_t(t)];
    for (auto &[nome, n] : c)
        if (nome == colonna) {
            n += quanti;
            return;
        }
    c.emplace_back(colonna, quanti);
}

// The total first, then each column with its share: counts of 2 for A and 1 for B give "3, nelle
// colonne A (2), B (1)".
QString Alterazioni::elenco(const Conteggi &c)
{
    qint64 totale = 0;
    QStringList colonne;
    for (const auto &[nome, n] : c) {
        totale += n;
        colonne << nome + QStringLiteral(" (") + QString::number(n) + ')';
    }
    return QString::number(totale) + QStringLiteral(", nelle colonne ") + colonne.join(QStringLiteral(", "));
}

// A time or a timestamp holding a fraction of a second, which the text formats leave out.
bool frazioneDiSecondo(const QVariant &v)
{
    // A null value can still carry a time type, so it is sent to the default branch before its
    // type is looked at.
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
    case QMetaType::QTime: return v.toTime().msec() != 0;
    case QMetaType::QDateTime: return v.toDateTime().time().msec() != 0;
    default: return false;
    }
}

namespace {

// A name in plain ASCII capitals: accents dropped, ß as SS, any other
// character "_"; a letter first.
QString nomeAscii(const QString &nome)
{
    // Letters that decomposition does not split into a base letter and an accent, or not into the
    // capitals wanted here; any character missing from this table becomes "_".
    static const QHash<char16_t, QString> lettere = {
        {u'ß', QStringLiteral("SS")}, {u'æ', QStringLiteral("AE")}, {u'Æ', QStringLiteral("AE")},
        {u'œ', QStringLiteral("OE")}, {u'Œ', QStringLiteral("OE")}, {u'ø', QStringLiteral("O")},
        {u'Ø', QStringLiteral("O")},  {u'đ', QStringLiteral("D")},  {u'Đ', QStringLiteral("D")},
        {u'ł', QStringLiteral("L")},  {u'Ł', QStringLiteral("L")},  {u'þ', QStringLiteral("TH")},
        {u'Þ', QStringLiteral("TH")}, {u'ð', QStringLiteral("D")},  {u'Ð', QStringLiteral("D")}};
    QString r;
    // Decomposition separates the accent from its letter, and the accent is then skipped as a
    // non-spacing mark: "Città" gives "CITTA".
    for (const QChar c : nome.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
            r += QChar(u).toUpper();
        else
            r += lettere.value(u, QStringLiteral("_"));
    }
    // Reached by an empty name, or by one made of nothing but accents.
    if (r.isEmpty())
        return QStringLiteral("CAMPO");
    // A digit or "_" in first place gets a "C" before it: "2024" becomes "C2024". The result may
    // be longer than a field name allows; NomiCampi cuts it.
    return r[0] >= 'A' && r[0] <= 'Z' ? r : QStringLiteral("C") + r;
}

} // namespace

// Works in two passes: the first collects the names that already fit, the second assigns one name
// per column, in the order given. The result has the same length and order as `nomi`, so callers
// can index both alike.
std::vector<QString> NomiCampi(const std::vector<QString> &nomi, int massimo, bool ascii, Alterazioni &alterazioni)
{
    static const QRegularExpression nomeDBase(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    const auto tiene = [&](const QString &n) {
        return !n.isEmpty() && n.size() <= massimo && (!ascii || nomeDBase.match(n).hasMatch());
    };
    // names are told apart without regard to case; one the format holds is
    // its column's: no other column's new name takes it
    QSet<QString> propri, usati;
    // This pass must be complete before any name is made. With a limit of 10 in ASCII, "Codice
    // cliente" shortens to "CODICE_CLI"; if a later column has exactly that name, the first one
    // must already know it and becomes "CODICE_CL1".
    for (const QString &n : nomi)
        if (tiene(n))
            propri.insert(n.toUpper());
    std::vector<QString> campi;
    for (const QString &n : nomi) {
        const QString chiave = n.toUpper();
        // A name that fits but was already used falls through to the numbering: of "NOME" and
        // "nome", the second becomes "nome1", or "NOME1" with `ascii`.
        if (tiene(n) && !usati.contains(chiave)) {
            usati.insert(chiave);
            campi.push_back(ascii ? chiave : n);
            continue;
        }
        const QString base = (ascii ? nomeAscii(n) : n).left(massimo);
        QString nuovo = base;
        const auto preso = [&](const QString &x) {
            return usati.contains(x.toUpper()) || (propri.contains(x.toUpper()) && x.toUpper() != chiave);
        };
        // The number replaces the end of the base when there is no room to append it, so the
        // length stays within `massimo`: one character gives way at 1, two at 10.
        for (int k = 1; preso(nuovo); ++k) {
            const QString numero = QString::number(k);
            nuovo = base.left(massimo - numero.size()) + numero;
        }
        usati.insert(nuovo.toUpper());
        // only a change of case is none (ß in capitals is SS, a change)
        if (nuovo.compare(n, Qt::CaseInsensitive) != 0)
            alterazioni.Rinominata(n, nuovo);
        campi.push_back(nuovo);
    }
    return campi;
}

// Combining marks start at U+0300, so text wholly below that point is already composed and is
// returned without the cost of normalizing.
QString Composto(const QString &testo)
{
    for (const QChar c : testo)
        if (c.unicode() >= 0x0300)
            return testo.normalized(QString::NormalizationForm_C);
    return testo;
}

QString MotivoCreazione(const QString &percorso, const QString &errore)
{
    const QString cartella = QFileInfo(percorso).absolutePath();
    // A missing folder is named ahead of the system's own text, as the more useful reason. If the
    // folder exists and `errore` is empty, the message ends with the path.
    const QString motivo = !QFileInfo(cartella).isDir()
                               ? QStringLiteral("la cartella %1 non esiste").arg(QDir::toNativeSeparators(cartella))
                               : errore;
    const QString testo = QStringLiteral("Impossibile creare il file ") + QDir::toNativeSeparators(percorso);
    return motivo.isEmpty() ? testo : testo + QStringLiteral(": ") + motivo;
}

// An export's end message, with what it changed: a warning then.
void fine(QWidget *f, const Alterazioni &alterazioni, const QString &messaggio)
{
    const QString testo = alterazioni.Messaggio(messaggio);
    // The text differs from `messaggio` only when Alterazioni had something to add, which makes it
    // a warning.
    MessageDlg(testo, testo == messaggio ? TipoMsg::Information : TipoMsg::Warning, mbOK, f);
}

QVariant valoreRisposta(TQueryForm &f, int riga, int campo) { return f.ValoreCella(riga, campo); }

int tuttaLaRisposta(TQueryForm &f) { return f.ContaRisposta(); }

// The answer's structure, from its fields and values.
std::vector<CampoUscita> strutturaRisposta(TQueryForm &f)
{
    std::vector<CampoUscita> campi;
    const int righe = f.ContaRisposta();
    for (int i = 0; i < int(f.CampiRisposta().size()); ++i) {
        const CampoRisposta &c = f.CampiRisposta()[size_t(i)];
        // Text is the starting assumption, kept when nothing below says otherwise. The width is
        // held between 1 and 255, so a declared width of 0 still gives a field of 1.
        CampoUscita u{c.Nome, TipoCampoParadox::Alfa, std::clamp(c.Larghezza, 1, 255)};
        // These kinds are settled by the column's declaration, without reading values, so they
        // hold even for an answer with no rows.
        if (c.Tipo == CampoRisposta::Virgola || c.Tipo == CampoRisposta::Decimale)
            u.tipo = TipoCampoParadox::Numero;
        else if (memoOBlob(c.Tipo))
            u = {c.Nome, TipoCampoParadox::Memo, 10};
        else
            for (int r = 0; r < righe; ++r) {
                // The first value that is not null decides the type for the whole column; later
                // rows are not looked at. A column with only nulls, or whose first value has a
                // type not listed here, such as a string, stays Alfa.
                const QVariant v = valoreRisposta(f, r, i);
                if (v.isNull())
                    continue;
                switch (v.typeId()) {
                case QMetaType::QDate: u.tipo = TipoCampoParadox::Data; break;
                case QMetaType::QTime: u.tipo = TipoCampoParadox::Ora; break;
                case QMetaType::QDateTime: u.tipo = TipoCampoParadox::DataOra; break;
                case QMetaType::Int:
                case QMetaType::Short:
                case QMetaType::LongLong: u.tipo = TipoCampoParadox::Lungo; break;
                case QMetaType::Double: u.tipo = TipoCampoParadox::Numero; break;
                case QMetaType::Bool: u.tipo = TipoCampoParadox::Logico; break;
                default: break;
                }
                // The breaks inside the switch leave only the switch; this one ends the search
                // through the rows.
                break;
            }
        campi.push_back(u);
    }
    return campi;
}

} // namespace esporta
} // namespace curavel
