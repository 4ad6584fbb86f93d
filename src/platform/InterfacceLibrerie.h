#pragma once
// The entries of the look-up library (libTorvik.so) and of the report library
// (libPlevon.so), which the system loads by path from the program's folder
// right before each call and frees right after, and the <RVMForm> envelope in
// which both receive their request. Both sides include this header.
//
// `utente` is the user number; `finestra` the calling application's main
// window (a QWidget *, parent of the library's window) or null. Texts cross
// the boundary as zero-terminated UTF-8. An entry never lets an
// exception out on purpose: it answers a code below 0 and writes the reason in
// its text buffer. A caller still catches anything that escapes.
//
// The envelope: one line of elements <Name>value</Name>, an element holding
// either a value or other elements. Values are escaped so that no value can
// open, close or add an element: "&" "<" ">" become "&amp;" "&lt;" "&gt;",
// and a line break becomes "&#13;" / "&#10;" so that the request stays one line.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Esito.h"

extern "C" {

// Search window over one table. `risposta` (of `dimensione` bytes) receives
// the returned columns of the chosen row joined with ";", empty when nothing
// was chosen. Answers 0, or below 0 with the reason in `risposta`.
int ShowRVMRicercheFormY(int utente, void *finestra, const char *richiesta, char *risposta, int dimensione);
using FunzShowRVMRicercheFormY = int (*)(int, void *, const char *, char *, int);

// Editing window over a small table. Answers 0, or below 0 with the reason in `errore`.
int ShowRVMFormY(int utente, void *finestra, const char *richiesta, char *errore, int dimensione);
using FunzShowRVMFormY = int (*)(int, void *, const char *, char *, int);

// Preview, print, PDF or design of a report over the temporary tables named in
// the request. `riservato` is 0. Answers 0, or below 0 with the reason in `errore`:
// `EsitoProgettoNonValido` when the print's project does not parse, a reason
// every caller shows, since nothing was printed in its place.
int ShowPlevon11UniFormD(int utente, int riservato, const char *richiesta, char *errore, int dimensione);
using FunzShowPlevon11UniFormD = int (*)(int, int, const char *, char *, int);

// The same request, telling the caller whether it produced output: `prodotto`
// (may be null) receives 1 when the report was shown, printed or written as
// PDF, 0 when nothing came out (a print dialog cancelled, the designer, a
// failure). Answers 0, or below 0 with the reason in `errore`.
int ShowPlevon11UniFormDEsito(int utente, int riservato, const char *richiesta, int *prodotto, char *errore,
                              int dimensione);
using FunzShowPlevon11UniFormDEsito = int (*)(int, int, const char *, int *, char *, int);

} // extern "C"

namespace curavel {

inline constexpr const char *LibreriaRicerche = "libTorvik.so";
inline constexpr const char *LibreriaStampe = "libPlevon.so";
inline constexpr int EsitoProgettoNonValido = -2;

// Copies a UTF-8 text into a C buffer, cut at a character boundary when it does not fit.
inline void CopiaTestoC(const QString &testo, char *buffer, int dimensione)
{
    if (!buffer || dimensione <= 0)
        return;
    QByteArray b = testo.toUtf8();
    if (b.size() >= dimensione) {
        int n = dimensione - 1;
        while (n > 0 && (uchar(b[n]) & 0xC0) == 0x80) // do not split a character
            --n;
        b.truncate(n);
    }
    memcpy(buffer, b.constData(), size_t(b.size()));
    buffer[b.size()] = '\0';
}

inline QString EscapeRVM(const QString &valore)
{
    QString r;
    r.reserve(valore.size());
    for (QChar c : valore) {
        switch (c.unicode()) {
        case '&': r += QStringLiteral("&amp;"); break;
        case '<': r += QStringLiteral("&lt;"); break;
        case '>': r += QStringLiteral("&gt;"); break;
        case '\r': r += QStringLiteral("&#13;"); break;
        case '\n': r += QStringLiteral("&#10;"); break;
        default: r += c;
        }
    }
    return r;
}

inline QString UnescapeRVM(const QString &valore)
{
    if (!valore.contains('&'))
        return valore;
    QString r;
    r.reserve(valore.size());
    for (qsizetype i = 0; i < valore.size(); ++i) {
        const QChar c = valore[i];
        const qsizetype fine = c == '&' ? valore.indexOf(';', i) : -1;
        if (fine < 0) {
            r += c;
            continue;
        }
        const QString nome = valore.mid(i + 1, fine - i - 1);
        bool ok = true;
        if (nome == QLatin1String("amp"))
            r += '&';
        else if (nome == QLatin1String("lt"))
            r += '<';
        else if (nome == QLatin1String("gt"))
            r += '>';
        else if (nome == QLatin1String("quot"))
            r += '"';
        else if (nome == QLatin1String("apos"))
            r += '\'';
        else if (nome.startsWith(QLatin1String("#x")) || nome.startsWith(QLatin1String("#X"))) {
            const uint u = nome.mid(2).toUInt(&ok, 16);
            if (ok)
                r += QString::fromUcs4(reinterpret_cast<const char32_t *>(&u), 1);
        } else if (nome.startsWith('#')) {
            const uint u = nome.mid(1).toUInt(&ok, 10);
            if (ok)
                r += QString::fromUcs4(reinterpret_cast<const char32_t *>(&u), 1);
        } else
            ok = false;
        if (!ok) {
            r += c; // not an entity: kept as it stands
            continue;
        }
        i = fine;
    }
    return r;
}

// Writes a request element by element.
class ScritturaRVM {
public:
    ScritturaRVM &Apri(const QString &nome)
    {
        t_ += '<' + nome + '>';
        return *this;
    }
    ScritturaRVM &Chiudi(const QString &nome)
    {
        t_ += "</" + nome + '>';
        return *this;
    }
    ScritturaRVM &Elemento(const QString &nome, const QString &valore)
    {
        Apri(nome);
        t_ += EscapeRVM(valore);
        return Chiudi(nome);
    }
    ScritturaRVM &Elemento(const QString &nome, int valore) { return Elemento(nome, QString::number(valore)); }
    const QString &Testo() const { return t_; }

private:
    QString t_;
};

// One element of a request read back: its name, its value (unescaped) or its children.
struct NodoRVM {
    QString Nome;
    QString Valore;
    std::vector<NodoRVM> Figli;

    // The first child of that name (elements are looked up by name, not by
    // position); nullptr when absent.
    const NodoRVM *Figlio(const QString &nome) const
    {
        for (const NodoRVM &f : Figli)
            if (f.Nome == nome)
                return &f;
        return nullptr;
    }
    QString ValoreDi(const QString &nome) const
    {
        const NodoRVM *f = Figlio(nome);
        return f ? f->Valore : QString();
    }
    bool Presente(const QString &nome) const { return Figlio(nome) != nullptr; }
    std::vector<const NodoRVM *> FigliDi(const QString &nome) const
    {
        std::vector<const NodoRVM *> r;
        for (const NodoRVM &f : Figli)
            if (f.Nome == nome)
                r.push_back(&f);
        return r;
    }
};

// Reads a request. Fails, telling the fault and its position, when the text
// is not a well-formed envelope.
inline Esito LeggiRVM(const QString &testo, NodoRVM &radice)
{
    qsizetype i = 0;
    const QString t = testo.trimmed();
    QString errore;
    auto fallisci = [&](const QString &motivo) {
        errore = motivo + QStringLiteral(" (posizione %1)").arg(i);
        return false;
    };
    // Recursive descent: an element is <Name> then either text or elements, then </Name>.
    std::function<bool(NodoRVM &)> elemento = [&](NodoRVM &n) -> bool {
        if (i >= t.size() || t[i] != '<' || (i + 1 < t.size() && t[i + 1] == '/'))
            return fallisci("atteso un elemento");
        const qsizetype chiusa = t.indexOf('>', i);
        if (chiusa < 0)
            return fallisci("tag non chiuso");
        n.Nome = t.mid(i + 1, chiusa - i - 1);
        if (n.Nome.isEmpty() || n.Nome.contains('<'))
            return fallisci("nome di elemento non valido");
        i = chiusa + 1;
        const QString fine = "</" + n.Nome + '>';
        if (t.mid(i, 2) == QLatin1String("</")) {
            // empty value
        } else if (i < t.size() && t[i] == '<') {
            while (i < t.size() && t[i] == '<' && t.mid(i, 2) != QLatin1String("</")) {
                n.Figli.emplace_back();
                if (!elemento(n.Figli.back()))
                    return false;
            }
        } else {
            const qsizetype p = t.indexOf('<', i);
            if (p < 0)
                return fallisci("valore non chiuso");
            n.Valore = UnescapeRVM(t.mid(i, p - i));
            i = p;
        }
        if (t.mid(i, fine.size()) != fine)
            return fallisci("attesa la chiusura di " + n.Nome);
        i += fine.size();
        return true;
    };
    radice = NodoRVM{};
    if (elemento(radice) && (i == t.size() || fallisci("testo dopo la fine della richiesta")))
        return true;
    return Esito::Errore(errore);
}

} // namespace curavel
