#include <QCoreApplication>
#include <QFile>
#include <QProgressBar>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>

#include "foundation/InfoElabForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "query/ApriQuery.h"
#include "query/EsportaFormati.h"
#include "query/EsportaQuery.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

namespace curavel::esporta {

namespace {

// ---- the text format -------------------------------------------------------------------

struct ColonnaTesto {
    QString nome; // header text
    int larghezza = 0;
    CampoRisposta::Genere tipo = CampoRisposta::Altro;
    bool numero = false; // a floating-point column
    int modo = 0;        // formatting kind: 1 amount, 2 whole number
    int indice = 0;      // the column of the rows read
};

struct OpzioniTesto {
    QString separatore;
    QByteArray separatoreAnsi; // as the text file writes it
    bool fissa = false, intestazioni = true, memoEstesi = false, rtf = false;
    QString tag;
    bool paradox = false; // separator after every value; numbers not aligned; memos by lines
    const Formati *formati = &FormatiLibreria();
    mutable QString appoggio; // where a number or a date is made text, reused value after value
};

QString formattaNumero(const ColonnaTesto &c, const QVariant &v)
{
    return c.modo == 1 ? FormattaImporto(v) : FormattaIntero(v);
}

QString chiudiValore(const QString &testo, int larghezza, bool fissa)
{
    return fissa ? testo.leftJustified(larghezza, ' ') : TogliSpaziFinali(testo);
}

// A whole number's decimal digits, written in `cifre`.
template <typename Intero>
QLatin1StringView intero(char (&cifre)[24], Intero n)
{
    return QLatin1StringView(cifre, std::to_chars(cifre, cifre + sizeof cifre, n).ptr);
}

// One value of the text format, made and handed to the line being written
// (or measured). A text is cut to its column; a number, a date or a time is
// never cut (`intero`): the fixed format's column is as wide as its widest
// value (Misura).
template <typename Riga>
void aggiungiValore(Riga &riga, const ColonnaTesto &c, const QVariant &v, const OpzioniTesto &o)
{
    if (c.numero && (c.modo == 1 || c.modo == 2)) {
        const QString n = formattaNumero(c, v);
        // right-aligned: the leading blanks stay, an empty value is empty unless fixed
        const QString allineato = o.paradox || n.size() >= c.larghezza ? n : AllineaDestra(n, c.larghezza);
        riga.Chiuso(c, chiudiValore(allineato, c.larghezza, o.fissa), true, o);
        return;
    }
    if (!o.paradox && memoOBlob(c.tipo) && o.memoEstesi) {
        QString t = testoMemo(v);
        if (o.rtf)
            t = EsportaRTFInChiaro(t);
        if (t.contains(';')) {
            riga.Cambiato(&Alterazioni::PuntoEVirgola, c);
            t.replace(';', ',');
        }
        if (!o.tag.isEmpty())
            t.replace(QStringLiteral("\r\n"), o.tag);
        // the format keeps a whole memo's line breaks: its row goes on over the next lines
        if (t.contains('\r') || t.contains('\n'))
            riga.Cambiato(&Alterazioni::ACapoNelFile, c);
        // a memo of blanks only is kept, as any other value
        const bool soloSpazi = !o.fissa && !t.isEmpty() && t.count(' ') == t.size();
        riga.Chiuso(c, soloSpazi ? t : chiudiValore(t, c.larghezza, o.fissa), false, o);
        return;
    }
    if (memoOBlob(c.tipo)) {
        riga.Valore(c, QStringView(testoMemo(v)), o, false);
        return;
    }
    // the kinds an answer mostly holds made text without a string of their own
    // (as TModelloQuery::Testo makes them); a text read as it is kept, uncopied
    char cifre[24];
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
    case QMetaType::QString:
        riga.Valore(c, QStringView(*static_cast<const QString *>(v.constData())), o, false);
        return;
    case QMetaType::Int: riga.Valore(c, intero(cifre, *static_cast<const int *>(v.constData())), o); return;
    case QMetaType::LongLong: riga.Valore(c, intero(cifre, *static_cast<const qlonglong *>(v.constData())), o); return;
    case QMetaType::Short: riga.Valore(c, intero(cifre, *static_cast<const short *>(v.constData())), o); return;
    case QMetaType::Double:
        o.formati->FloatToStr(*static_cast<const double *>(v.constData()), o.appoggio);
        riga.Valore(c, QStringView(o.appoggio), o, true);
        return;
    case QMetaType::QDate:
        o.formati->DateToStr(*static_cast<const QDate *>(v.constData()), o.appoggio);
        riga.Valore(c, QStringView(o.appoggio), o, true);
        return;
    default:
        if (frazioneDiSecondo(v))
            riga.Cambiato(&Alterazioni::SenzaFrazioni, c);
        riga.Valore(c, QStringView(TModelloQuery::Testo(v)), o, true);
    }
}

QString intestazione(const std::vector<ColonnaTesto> &colonne, const OpzioniTesto &o, int ultimaRisposta)
{
    QString riga;
    for (const ColonnaTesto &c : colonne) {
        const QString t = chiudiValore(c.nome.left(c.larghezza), c.larghezza, o.fissa);
        if (t.isEmpty())
            continue;
        riga += t;
        if (o.paradox || c.indice != ultimaRisposta)
            riga += o.separatore;
    }
    return riga;
}

// No value written any other way.
struct NessunDiretto {
    bool operator()(const ColonnaTesto &) const { return false; }
};

// One row of the text format handed to `riga`; `valore(i)` gives the value
// of the answer's column i, unless `diretto(c)` has already written it.
template <typename Riga, typename Valore, typename Diretto = NessunDiretto>
void aggiungiRiga(Riga &riga, const std::vector<ColonnaTesto> &colonne, const Valore &valore, const OpzioniTesto &o,
                  int ultimaRisposta, const Diretto &diretto = {})
{
    for (const ColonnaTesto &c : colonne) {
        if (!diretto(c))
            aggiungiValore(riga, c, valore(c.indice), o);
        if (o.paradox || c.indice != ultimaRisposta)
            riga.Separatore(o);
    }
}

// The widths of the fixed format: the rows handed to it as to the file, it
// widens each column that holds a number, a date or a time longer than the
// column to its widest value.
class Misura {
public:
    explicit Misura(const std::vector<ColonnaTesto> &colonne) : colonne_(colonne)
    {
        for (const ColonnaTesto &c : colonne)
            larghezze_.push_back(c.larghezza);
    }
    void Valore(const ColonnaTesto &c, QStringView t, const OpzioniTesto &, bool intero)
    {
        if (intero)
            allarga(c, t.size());
    }
    void Valore(const ColonnaTesto &c, QLatin1StringView cifre, const OpzioniTesto &) { allarga(c, cifre.size()); }
    void Chiuso(const ColonnaTesto &c, const QString &t, bool numero, const OpzioniTesto &)
    {
        if (numero)
            allarga(c, t.size());
    }
    void Separatore(const OpzioniTesto &) {}
    void SpaziTolti(const ColonnaTesto &, qint64) {}
    void FineRiga() {}
    void Cambiato(void (Alterazioni::*)(const QString &), const ColonnaTesto &) {}
    void Applica(std::vector<ColonnaTesto> &colonne) const
    {
        for (size_t i = 0; i < colonne.size() && i < larghezze_.size(); ++i)
            colonne[i].larghezza = larghezze_[i];
    }

private:
    // `c` is one of the columns the rows are made of
    void allarga(const ColonnaTesto &c, qsizetype n)
    {
        int &l = larghezze_[size_t(&c - colonne_.data())];
        l = std::max(l, int(n));
    }
    const std::vector<ColonnaTesto> &colonne_;
    std::vector<int> larghezze_;
};

// The Paradox window's row: as many lines as its longest memo needs.
template <typename Riga>
void righeParadox(Riga &file, const std::vector<ColonnaTesto> &colonne, const std::function<QVariant(int)> &valore,
                  const OpzioniTesto &o)
{
    if (!o.memoEstesi) {
        aggiungiRiga(file, colonne, valore, o, -1);
        file.FineRiga();
        return;
    }
    std::vector<QStringList> linee(colonne.size());
    size_t massimo = 1;
    for (size_t i = 0; i < colonne.size(); ++i) {
        if (colonne[i].tipo != CampoRisposta::Memo)
            continue;
        const QString testo = testoMemo(valore(colonne[i].indice));
        // the lines lose the blank they wrap at and their trailing ones: counted
        qint64 tolti = testo.count(' ');
        int inizio = 0;
        while (inizio < testo.size()) {
            QString linea;
            const int consumati = EstraiRigaTesto(testo, linea, inizio, std::max(1, colonne[i].larghezza));
            if (consumati <= 0)
                break;
            inizio += consumati;
            tolti -= TogliSpaziFinali(linea).count(' ');
            linee[i] << linea;
        }
        if (tolti > 0)
            file.SpaziTolti(colonne[i], tolti);
        massimo = std::max(massimo, size_t(linee[i].size()));
    }
    for (size_t n = 0; n < massimo; ++n) {
        for (size_t i = 0; i < colonne.size(); ++i) {
            const ColonnaTesto &c = colonne[i];
            if (c.tipo == CampoRisposta::Memo)
                file.Chiuso(c,
                            chiudiValore(n < size_t(linee[i].size()) ? linee[i][qsizetype(n)] : QString(), c.larghezza,
                                         o.fissa),
                            false, o);
            else if (n == 0)
                aggiungiValore(file, c, valore(c.indice), o);
            else
                file.Chiuso(c, chiudiValore({}, c.larghezza, o.fissa), false, o);
            file.Separatore(o);
        }
        file.FineRiga();
    }
}

// A file written whole or not at all: removed when the export fails. Its lines
// are made straight in single bytes (code page 1252) and written a block at a
// time; the values it cuts or cannot write as they are go into `alterazioni`.
class FileTesto {
public:
    // `o`: the options of every value handed to it.
    FileTesto(const QString &percorso, const OpzioniTesto &o, Alterazioni &alterazioni)
        : f_(percorso), alterazioni_(alterazioni)
    {
        if (!f_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(MotivoCreazione(percorso, f_.errorString()).toStdString());
        byte_.resize(blocco + 4096);
        segni_.fill(0);
        segni_[0x80] = Alto;
        segni_['\r'] = segni_['\n'] = ACapo;
        if (!o.separatore.isEmpty()) {
            segni_['"'] |= Virgolette;
            // a separator of one ASCII character, the usual one, found by the same look-up
            if (o.separatore.size() == 1 && o.separatore[0].unicode() < 0x80)
                segni_[o.separatore[0].unicode()] |= Separa;
        }
    }
    ~FileTesto()
    {
        if (!chiuso_) {
            f_.close();
            f_.remove();
        }
    }
    void Riga(const QString &testo)
    {
        codifica(Composto(testo), false, nullptr);
        FineRiga();
    }
    // A value of the line being made: cut to the column unless `intero`, line
    // breaks made blanks, padded (lengths in UTF-16 units, as the text counts
    // them) or stripped of its trailing blanks. A memo is cut as its option
    // says; any other text cut is told.
    void Valore(const ColonnaTesto &c, QStringView t, const OpzioniTesto &o, bool intero)
    {
        if (ascii(c, t.utf16(), t.size(), o, intero))
            return;
        // a character and its accent made one first: the code page holds "é", not "e" and "´"
        QString composto;
        if (std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.unicode() >= 0x0300; })) {
            composto = Composto(t.toString());
            t = composto;
        }
        if (!intero) {
            // cut by characters, a pair of surrogates being one
            const qsizetype taglio = primiCaratteri(t, c.larghezza);
            if (taglio < t.size()) {
                troncato(c);
                t = t.first(taglio);
            }
        }
        if (t.contains(u'\r') || t.contains(u'\n'))
            alterazioni_.ACapoInSpazi(c.nome);
        separatore(c, t, o);
        const qsizetype inizio = usati_;
        codifica(t, true, &c);
        // padded by the bytes written: a character is one byte, whatever its UTF-16 units
        chiudi(inizio, c.larghezza - (usati_ - inizio), o);
    }
    void Cambiato(void (Alterazioni::*conta)(const QString &), const ColonnaTesto &c) { (alterazioni_.*conta)(c.nome); }
    void SpaziTolti(const ColonnaTesto &c, qint64 n) { alterazioni_.SpaziAFineRiga(c.nome, n); }
    // A text as the answer's row holds it (UTF-8), written as Valore would
    // write it when the part the column takes is plain ASCII. False, and
    // nothing written, otherwise.
    bool ValoreAscii(const ColonnaTesto &c, QByteArrayView t, const OpzioniTesto &o)
    {
        return ascii(c, t.data(), t.size(), o, false);
    }
    // A whole number's digits (ASCII only), never cut.
    void Valore(const ColonnaTesto &c, QLatin1StringView cifre, const OpzioniTesto &o)
    {
        const qsizetype inizio = usati_;
        aggiungi(cifre.data(), cifre.size());
        chiudi(inizio, c.larghezza - cifre.size(), o);
    }
    // A value already padded or stripped.
    void Chiuso(const ColonnaTesto &c, const QString &valore, bool, const OpzioniTesto &o)
    {
        const QString t = Composto(valore);
        separatore(c, t, o);
        const qsizetype inizio = usati_;
        codifica(t, false, &c);
        // padded in UTF-16 units: a pair of surrogates wrote one byte
        if (o.fissa)
            chiudi(inizio, c.larghezza - (usati_ - inizio), o);
    }
    void Separatore(const OpzioniTesto &o) { aggiungi(o.separatoreAnsi.constData(), o.separatoreAnsi.size()); }
    void FineRiga()
    {
        aggiungi("\r\n", 2);
        if (usati_ >= blocco)
            svuota();
    }
    void Chiudi()
    {
        svuota();
        if (!f_.flush())
            throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1: %2")
                                         .arg(f_.fileName(), f_.errorString())
                                         .toStdString());
        f_.close();
        chiuso_ = true;
    }

private:
    static constexpr qsizetype blocco = 1 << 16;

    // A value (UTF-8 bytes or UTF-16 units) written as it is when the part
    // the column takes is plain ASCII and what follows it is too (an accent
    // after the cut would join its last letter): then bytes, characters and
    // UTF-16 units count alike, and it is scanned once. False, and nothing
    // written, otherwise.
    template <typename Unita>
    bool ascii(const ColonnaTesto &c, const Unita *p, qsizetype n, const OpzioniTesto &o, bool intero)
    {
        using Senza = std::make_unsigned_t<Unita>;
        const qsizetype preso = intero ? n : std::clamp<qsizetype>(c.larghezza, 0, n);
        if (preso < n && Senza(p[preso]) >= 0x80)
            return false;
        const qsizetype inizio = usati_;
        char *d = spazio(preso);
        unsigned segni = 0;
        for (qsizetype i = 0; i < preso; ++i) {
            const unsigned b = Senza(p[i]);
            segni |= segni_[std::min(b, 0x80u)];
            d[i] = char(b);
        }
        if (segni & Alto) {
            usati_ = inizio;
            return false;
        }
        if (preso < n)
            troncato(c);
        if (segni & ACapo) {
            std::replace_if(
                d, d + preso, [](char b) { return b == '\r' || b == '\n'; }, ' ');
            alterazioni_.ACapoInSpazi(c.nome);
        }
        if (!o.separatore.isEmpty()) {
            // the longer separators, and one outside ASCII (which the code page may write
            // as a byte an ASCII text holds), looked for as the other ways look for them
            if (o.separatore.size() > 1 || o.separatore[0].unicode() >= 0x80) {
                if constexpr (sizeof(Unita) == 1) {
                    if (QByteArrayView(p, preso).contains(QByteArrayView(o.separatoreAnsi)))
                        segni |= Separa;
                } else if (QStringView(p, preso).contains(o.separatore)) {
                    segni |= Separa;
                }
            }
            if (segni & Separa)
                alterazioni_.ConSeparatore(c.nome);
            if (segni & Virgolette)
                alterazioni_.ConVirgolette(c.nome);
        }
        chiudi(inizio, c.larghezza - preso, o);
        return true;
    }
    void troncato(const ColonnaTesto &c)
    {
        if (memoOBlob(c.tipo))
            alterazioni_.MemoTroncato(c.nome);
        else
            alterazioni_.Troncato(c.nome);
    }
    // The first n characters of t, in UTF-16 units.
    static qsizetype primiCaratteri(QStringView t, qsizetype n)
    {
        qsizetype i = 0;
        for (qsizetype k = 0; k < n && i < t.size(); ++k)
            i += t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate() ? 2 : 1;
        return i;
    }
    // a value holding the separator or a quote, which the format neither
    // quotes nor doubles: told, a CSV reader reading it otherwise
    void separatore(const ColonnaTesto &c, QStringView t, const OpzioniTesto &o)
    {
        if (o.separatore.isEmpty())
            return;
        if (t.contains(o.separatore))
            alterazioni_.ConSeparatore(c.nome);
        if (t.contains(u'"'))
            alterazioni_.ConVirgolette(c.nome);
    }
    // Room for n more bytes after the line made so far: where to write them.
    // The buffer only grows; its bytes past `usati_` mean nothing.
    char *spazio(qsizetype n)
    {
        if (usati_ + n > byte_.size())
            byte_.resize(std::max(2 * byte_.size(), usati_ + n));
        char *d = byte_.data() + usati_;
        usati_ += n;
        return d;
    }
    void aggiungi(const char *p, qsizetype n)
    {
        char *d = spazio(n);
        // a separator or a line's end, after every value: a byte or two, not worth a call
        if (n == 1) {
            d[0] = p[0];
        } else if (n == 2) {
            d[0] = p[0];
            d[1] = p[1];
        } else {
            std::memcpy(d, p, size_t(n));
        }
    }

    void chiudi(qsizetype inizio, qsizetype mancanti, const OpzioniTesto &o)
    {
        if (o.fissa) {
            if (mancanti > 0)
                std::memset(spazio(mancanti), ' ', size_t(mancanti));
            return;
        }
        qsizetype fine = usati_;
        const char *d = byte_.constData();
        while (fine > inizio && d[fine - 1] == ' ')
            --fine;
        // a value of blanks only is kept: stripped, it would read as no value
        if (fine > inizio)
            usati_ = fine;
    }
    // Code page 1252 keeps ASCII and Latin-1's upper half as they are: those
    // characters are copied; any other run goes through the encoder.
    // The characters the code page lacks are told against `colonna`'s value.
    static bool diretto(char16_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF); }
    void codifica(QStringView t, bool righeInSpazi, const ColonnaTesto *colonna)
    {
        const char16_t *p = t.utf16();
        const qsizetype n = t.size();
        // most texts are copied whole, with no room asked for run by run
        const qsizetype base = usati_;
        char *d = spazio(n);
        qsizetype i = 0;
        for (; i < n && diretto(p[i]); ++i) {
            const char b = char(p[i]);
            d[i] = righeInSpazi && (b == '\r' || b == '\n') ? ' ' : b;
        }
        usati_ = base + i;
        qsizetype mancanti = 0;
        while (i < n) {
            qsizetype j = i;
            while (j < n && diretto(p[j]))
                ++j;
            if (j > i) {
                char *dove = spazio(j - i);
                for (qsizetype k = i; k < j; ++k) {
                    const char b = char(p[k]);
                    *dove++ = righeInSpazi && (b == '\r' || b == '\n') ? ' ' : b;
                }
                i = j;
            }
            while (j < n && !diretto(p[j]))
                ++j;
            if (j > i) {
                const QByteArray resto = ansi(t.sliced(i, j - i), &mancanti);
                aggiungi(resto.constData(), resto.size());
                i = j;
            }
        }
        if (mancanti > 0 && colonna)
            alterazioni_.Sostituito(colonna->nome);
    }
    void svuota()
    {
        if (usati_ == 0)
            return;
        if (f_.write(byte_.constData(), usati_) != usati_)
            throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1: %2")
                                         .arg(f_.fileName(), f_.errorString())
                                         .toStdString());
        usati_ = 0;
    }
    QFile f_;
    QByteArray byte_; // the lines made and not yet written: its first `usati_` bytes
    qsizetype usati_ = 0;
    // What a character of the value asks for, by its code (0x80 for any beyond ASCII).
    enum Segno : unsigned char { Alto = 1, ACapo = 2, Separa = 4, Virgolette = 8 };
    std::array<unsigned char, 0x81> segni_;
    Alterazioni &alterazioni_;
    bool chiuso_ = false;
};

bool numerico(const CampoRisposta &c, bool paradox)
{
    return c.Tipo == CampoRisposta::Virgola || (!paradox && c.Tipo == CampoRisposta::Decimale);
}

ColonnaTesto colonnaDi(const TQueryForm &f, int i, const QString &etichetta)
{
    const CampoRisposta &c = f.CampiRisposta()[size_t(i)];
    ColonnaTesto t;
    t.nome = etichetta;
    t.larghezza = std::max(c.Larghezza, int(etichetta.size()));
    t.tipo = c.Tipo;
    t.numero = numerico(c, f.Paradox());
    t.modo = f.RaggruppamentoCampo(i);
    t.indice = i;
    return t;
}

// The answer grid's visible columns in their order, their labels whole (the grid may show them cut).
std::vector<ColonnaTesto> colonneGriglia(const TQueryForm &f)
{
    std::vector<ColonnaTesto> colonne;
    for (int c : f.ColonneMostrate())
        colonne.push_back(colonnaDi(f, c, f.CampiRisposta()[size_t(c)].Nome));
    return colonne;
}

// The fixed format's widths over the answer the window holds.
void allargaFisse(TQueryForm &f, std::vector<ColonnaTesto> &colonne, const OpzioniTesto &o, int righe, int ultima)
{
    if (!o.fissa)
        return;
    Misura misura(colonne);
    for (int r = 0; r < righe; ++r)
        aggiungiRiga(
            misura, colonne, [&](int c) { return valoreRisposta(f, r, c); }, o, ultima);
    misura.Applica(colonne);
}

OpzioniTesto opzioni(const ScelteEsporta &s)
{
    OpzioniTesto o;
    o.separatore = s.separatore;
    o.separatoreAnsi = ansi(s.separatore);
    o.fissa = s.fissa;
    o.intestazioni = !s.noIntestazioni;
    o.memoEstesi = s.memo;
    o.rtf = s.rtf;
    o.tag = s.tag;
    return o;
}

// Clears the window's suspension however the text export ends.
struct Sospensione {
    explicit Sospensione(TQueryForm &f) : f_(f) { f_.Stato().AttivazioneSospesa = true; }
    ~Sospensione() { f_.Stato().AttivazioneSospesa = false; }
    TQueryForm &f_;
};

// The text export's end: its message with what was changed; "Apri Excel"
// shows no end message, but never leaves a change untold.
void fineTesto(TQueryForm &f, const ScelteEsporta &s, const Alterazioni &alterazioni)
{
    const QString fatto = MsgFineEsportazione(MsgExportFileTerminato, s.percorso);
    if (s.esito == mrOk || alterazioni.Messaggio(fatto) != fatto)
        fine(&f, alterazioni, fatto);
}

} // namespace

void EsportaTestoFirebird(TIBLQueryForm &f, const ScelteEsporta &s)
{
    auto *motore = dynamic_cast<TIBFQuerForm *>(f.Motore());
    Sospensione sospensione(f);
    // the rows the window holds already, when it holds them all: the export
    // never reads the answer a second time only to count it
    const qint64 totale = motore->RigheTutteLette().value_or(-1);
    TIBFQuerForm::Rilettura q(*motore);
    std::vector<ColonnaTesto> colonne;
    const int n = std::min(int(q.Colonne().size()), int(f.CampiRisposta().size()));
    for (int i = 0; i < n; ++i)
        colonne.push_back(colonnaDi(f, i, q.Colonne()[size_t(i)].nome));
    const OpzioniTesto o = opzioni(s);
    if (o.fissa) {
        // the widths first, over the answer read once more
        TIBFQuerForm::Rilettura m(*motore);
        Misura misura(colonne);
        const auto valore = [&m](int c) -> const QVariant & { return m.Valore(c); };
        for (; !m.Fine(); m.Avanti())
            aggiungiRiga(misura, colonne, valore, o, n - 1);
        misura.Applica(colonne);
    }
    TAvanzamentoForm avanzamento(&f);
    if (totale <= 0)
        avanzamento.ProgressBar1->setRange(0, 0); // no total: the bar only shows it is working
    avanzamento.show();
    Alterazioni alterazioni;
    FileTesto file(PercorsoLocale(s.percorso), o, alterazioni);
    if (o.intestazioni)
        file.Riga(intestazione(colonne, o, n - 1));
    // a percentage takes a few milliseconds here: the bar moved every 50 at most
    AvanzamentoCadenzato barra(avanzamento.ProgressBar1, totale, 50);
    qint64 fatte = 0;
    const auto valore = [&q](int c) -> const QVariant & { return q.Valore(c); };
    // most texts go from the row's bytes to the file, with no string made;
    // the columns of other types are not asked for theirs
    constexpr int SqlVarying = 448, SqlText = 452;
    std::vector<char> grezzi;
    for (const ColonnaTesto &c : colonne) {
        const int tipo = q.Colonne()[size_t(c.indice)].tipo & ~1;
        grezzi.push_back((tipo == SqlVarying || tipo == SqlText) && !memoOBlob(c.tipo) &&
                         !(c.numero && (c.modo == 1 || c.modo == 2)));
    }
    const auto diretto = [&q, &file, &o, &grezzi](const ColonnaTesto &c) {
        if (!grezzi[size_t(c.indice)])
            return false;
        const std::optional<QByteArrayView> t = q.Testo(c.indice);
        return t && file.ValoreAscii(c, *t, o);
    };
    for (; !q.Fine(); q.Avanti()) {
        // asked every few rows only: its clock costs as much as a row's value
        if ((fatte & 63) == 0)
            barra(fatte);
        ++fatte;
        aggiungiRiga(file, colonne, valore, o, n - 1, diretto);
        file.FineRiga();
    }
    file.Chiudi();
    avanzamento.close();
    fineTesto(f, s, alterazioni);
}

void EsportaTestoGriglia(TIBLQueryForm &f, const ScelteEsporta &s)
{
    const int righe = tuttaLaRisposta(f);
    std::vector<ColonnaTesto> colonne = colonneGriglia(f);
    OpzioniTesto o = opzioni(s);
    const int ultima = int(f.CampiRisposta().size()) - 1;
    allargaFisse(f, colonne, o, righe, ultima);
    Alterazioni alterazioni;
    FileTesto file(PercorsoLocale(s.percorso), o, alterazioni);
    if (o.intestazioni)
        file.Riga(intestazione(colonne, o, ultima));
    for (int r = 0; r < righe; ++r) {
        aggiungiRiga(
            file, colonne, [&](int c) { return valoreRisposta(f, r, c); }, o, ultima);
        file.FineRiga();
    }
    file.Chiudi();
    if (righe > 0)
        f.VaiARigaRisposta(0, 0);
    fineTesto(f, s, alterazioni);
}

void EsportaTestoParadox(TQueryForm &f, const QString &percorso, const QString &separatore, bool fissa, bool memo,
                         Alterazioni &alterazioni)
{
    const int righe = tuttaLaRisposta(f);
    OpzioniTesto o;
    o.separatore = separatore;
    o.separatoreAnsi = ansi(o.separatore);
    o.fissa = fissa;
    o.memoEstesi = memo;
    o.paradox = true;
    std::vector<ColonnaTesto> colonne = colonneGriglia(f);
    allargaFisse(f, colonne, o, righe, -1);
    FileTesto file(percorso, o, alterazioni);
    file.Riga(intestazione(colonne, o, -1));
    for (int r = 0; r < righe; ++r)
        righeParadox(
            file, colonne, [&](int c) { return valoreRisposta(f, r, c); }, o);
    file.Chiudi();
}

} // namespace curavel::esporta
