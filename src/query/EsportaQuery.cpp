#include "query/EsportaQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <shapefil.h>
#include <stdexcept>
#include <xlsxwriter.h>

#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/ParametriQuery.h"
#include "query/QueryForm.h"

namespace curavel {

// ---- the export's keys -----------------------------------------------------------------

// The window's two stores of the same keys, through the query library's one routine.
QString LeggiChiaveEsporta(const TQueryForm &f, const QString &chiave) { return LeggiParametroQuery(f, chiave); }

QString MsgFineEsportazione(const QString &messaggio, const QString &file)
{
    return messaggio + QStringLiteral("\r\n") + QDir::toNativeSeparators(PercorsoLocale(file));
}

QString NomeFileXlsx(const QString &nome)
{
    const int punto = nome.lastIndexOf(QLatin1Char('.'));
    const bool estensione =
        punto > 0 && punto > nome.lastIndexOf(QLatin1Char('/')) && punto > nome.lastIndexOf(QLatin1Char('\\'));
    const QString vecchia = estensione ? nome.mid(punto + 1) : QString();
    if (vecchia.compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return nome;
    const bool maiuscola = !vecchia.isEmpty() && vecchia == vecchia.toUpper() && vecchia != vecchia.toLower();
    return (estensione ? nome.left(punto) : nome) + (maiuscola ? QStringLiteral(".XLSX") : QStringLiteral(".xlsx"));
}

QString CartellaEsportaProposta(const QString &configurata)
{
    if (!configurata.trimmed().isEmpty())
        return configurata;
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documenti.isEmpty() ? QString() : ConSeparatore(QDir::toNativeSeparators(documenti));
}

void ScriviChiaveEsporta(const TQueryForm &f, const QString &chiave, const QString &valore)
{
    ScriviParametroQuery(f, chiave, valore);
}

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
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i)
        if (Cp1252Alti[i] != 0 && Cp1252Alti[i] == c)
            return 0x80 + i;
    return -1;
}

// Single-byte text: a character the code page lacks (a pair of surrogates
// being one) is written as the byte 0x1A (SUB); `mancanti` counts them.
QByteArray ansi(QStringView testo, qsizetype *mancanti = nullptr)
{
    QByteArray b;
    b.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        char32_t c = testo[i].unicode();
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
    qsizetype mancanti = 0;
    ansi(testo, &mancanti);
    return mancanti > 0;
}

QString daAnsi(const QByteArray &byte)
{
    QStringDecoder d("windows-1252", QStringConverter::Flag::Stateless);
    if (!d.isValid())
        return QString::fromLatin1(byte);
    return d.decode(byte);
}

// The text of a memo or binary value.
QString testoMemo(const QVariant &v)
{
    if (v.isNull())
        return {};
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

bool memoOBlob(CampoRisposta::Genere g) { return g == CampoRisposta::Memo || g == CampoRisposta::Blob; }

// What an export changed of the values it wrote, by column, told at its end:
// each kind of change with how many values, and in which columns.
class Alterazioni {
public:
    void Troncato(const QString &colonna) { conta(Tipo::Troncato, colonna); }
    void Sostituito(const QString &colonna) { conta(Tipo::Sostituito, colonna); }
    void Interrogativo(const QString &colonna) { conta(Tipo::Interrogativo, colonna); }
    void MemoTroncato(const QString &colonna) { conta(Tipo::MemoTroncato, colonna); }
    void ConSeparatore(const QString &colonna) { conta(Tipo::ConSeparatore, colonna); }
    void ACapoInSpazi(const QString &colonna) { conta(Tipo::ACapoInSpazi, colonna); }
    void ACapoNelFile(const QString &colonna) { conta(Tipo::ACapoNelFile, colonna); }
    void PuntoEVirgola(const QString &colonna) { conta(Tipo::PuntoEVirgola, colonna); }
    void SenzaFrazioni(const QString &colonna) { conta(Tipo::SenzaFrazioni, colonna); }
    void Arrotondato(const QString &colonna) { conta(Tipo::Arrotondato, colonna); }
    void NumeroComeTesto(const QString &colonna) { conta(Tipo::NumeroComeTesto, colonna); }
    void DataComeTesto(const QString &colonna) { conta(Tipo::DataComeTesto, colonna); }
    void TroncatoCella(const QString &colonna) { conta(Tipo::TroncatoCella, colonna); }
    // The end message with the note of what was changed, when anything was.
    QString Messaggio(const QString &messaggio) const
    {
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
        };
        QString nota;
        for (size_t t = 0; t < conteggi_.size(); ++t)
            if (!conteggi_[t].empty())
                nota +=
                    QStringLiteral("\r\n") + QString::fromUtf8(testi[t]) + QStringLiteral(": ") + elenco(conteggi_[t]);
        return nota.isEmpty() ? messaggio : messaggio + QStringLiteral("\r\n\r\nAttenzione:") + nota;
    }

private:
    enum class Tipo {
        Troncato,
        Sostituito,
        Interrogativo,
        MemoTroncato,
        ConSeparatore,
        ACapoInSpazi,
        ACapoNelFile,
        PuntoEVirgola,
        SenzaFrazioni,
        Arrotondato,
        NumeroComeTesto,
        DataComeTesto,
        TroncatoCella,
        Numero
    };
    using Conteggi = std::vector<std::pair<QString, qint64>>;
    void conta(Tipo t, const QString &colonna)
    {
        Conteggi &c = conteggi_[size_t(t)];
        for (auto &[nome, n] : c)
            if (nome == colonna) {
                ++n;
                return;
            }
        c.emplace_back(colonna, 1);
    }
    static QString elenco(const Conteggi &c)
    {
        qint64 totale = 0;
        QStringList colonne;
        for (const auto &[nome, n] : c) {
            totale += n;
            colonne << nome + QStringLiteral(" (") + QString::number(n) + ')';
        }
        return QString::number(totale) + QStringLiteral(", nelle colonne ") + colonne.join(QStringLiteral(", "));
    }
    std::array<Conteggi, size_t(Tipo::Numero)> conteggi_;
};

// A time or a timestamp holding a fraction of a second, which the text formats leave out.
bool frazioneDiSecondo(const QVariant &v)
{
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
    case QMetaType::QTime: return v.toTime().msec() != 0;
    case QMetaType::QDateTime: return v.toDateTime().time().msec() != 0;
    default: return false;
    }
}

// An export's end message, with what it changed: a warning then.
void fine(QWidget *f, const Alterazioni &alterazioni, const QString &messaggio)
{
    const QString testo = alterazioni.Messaggio(messaggio);
    MessageDlg(testo, testo == messaggio ? TipoMsg::Information : TipoMsg::Warning, mbOK, f);
}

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
        riga.Chiuso(c, chiudiValore(t, c.larghezza, o.fissa), false, o);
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
        riga.Valore(c, QStringView(o.formati->FloatToStr(*static_cast<const double *>(v.constData()))), o, true);
        return;
    case QMetaType::QDate:
        riga.Valore(c, QStringView(o.formati->DateToStr(*static_cast<const QDate *>(v.constData()))), o, true);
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
        int inizio = 0;
        while (inizio < testo.size()) {
            QString linea;
            const int consumati = EstraiRigaTesto(testo, linea, inizio, std::max(1, colonne[i].larghezza));
            if (consumati <= 0)
                break;
            inizio += consumati;
            linee[i] << linea;
        }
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
    FileTesto(const QString &percorso, Alterazioni &alterazioni) : f_(percorso), alterazioni_(alterazioni)
    {
        if (!f_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(
                QStringLiteral("Impossibile creare il file %1: %2").arg(percorso, f_.errorString()).toStdString());
        byte_.reserve(blocco + 4096);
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
        codifica(testo, false, nullptr);
        FineRiga();
    }
    // A value of the line being made: cut to the column unless `intero`, line
    // breaks made blanks, padded (lengths in UTF-16 units, as the text counts
    // them) or stripped of its trailing blanks. A memo is cut as its option
    // says; any other text cut is told.
    void Valore(const ColonnaTesto &c, QStringView t, const OpzioniTesto &o, bool intero)
    {
        if (!intero) {
            // cut by characters, a pair of surrogates being one
            const qsizetype taglio = primiCaratteri(t, c.larghezza);
            if (taglio < t.size()) {
                if (memoOBlob(c.tipo))
                    alterazioni_.MemoTroncato(c.nome);
                else
                    alterazioni_.Troncato(c.nome);
                t = t.first(taglio);
            }
        }
        if (t.contains(u'\r') || t.contains(u'\n'))
            alterazioni_.ACapoInSpazi(c.nome);
        separatore(c, t, o);
        const qsizetype inizio = byte_.size();
        codifica(t, true, &c);
        // padded by the bytes written: a character is one byte, whatever its UTF-16 units
        chiudi(inizio, c.larghezza - (byte_.size() - inizio), o);
    }
    void Cambiato(void (Alterazioni::*conta)(const QString &), const ColonnaTesto &c) { (alterazioni_.*conta)(c.nome); }
    // A text as the answer's row holds it (UTF-8), written as Valore would
    // write it when the part the column takes is plain ASCII: then bytes and
    // UTF-16 units count alike. False, and nothing written, otherwise.
    bool ValoreAscii(const ColonnaTesto &c, QByteArrayView t, const OpzioniTesto &o)
    {
        const bool lungo = t.size() > c.larghezza;
        t = t.first(std::clamp<qsizetype>(c.larghezza, 0, t.size()));
        const char *p = t.data();
        const qsizetype n = t.size();
        for (qsizetype i = 0; i < n; ++i)
            if (static_cast<unsigned char>(p[i]) >= 0x80)
                return false;
        if (lungo)
            alterazioni_.Troncato(c.nome);
        const qsizetype inizio = byte_.size();
        byte_.resize(inizio + n);
        char *d = byte_.data() + inizio;
        bool aCapo = false;
        for (qsizetype i = 0; i < n; ++i) {
            const bool fine = p[i] == '\r' || p[i] == '\n';
            aCapo |= fine;
            d[i] = fine ? ' ' : p[i];
        }
        if (aCapo)
            alterazioni_.ACapoInSpazi(c.nome);
        if (!o.separatoreAnsi.isEmpty() && t.contains(QByteArrayView(o.separatoreAnsi)))
            alterazioni_.ConSeparatore(c.nome);
        chiudi(inizio, c.larghezza - n, o);
        return true;
    }
    // A whole number's digits (ASCII only), never cut.
    void Valore(const ColonnaTesto &c, QLatin1StringView cifre, const OpzioniTesto &o)
    {
        const qsizetype inizio = byte_.size();
        aggiungi(cifre.data(), cifre.size());
        chiudi(inizio, c.larghezza - cifre.size(), o);
    }
    // A value already padded or stripped.
    void Chiuso(const ColonnaTesto &c, const QString &t, bool, const OpzioniTesto &o)
    {
        separatore(c, t, o);
        const qsizetype inizio = byte_.size();
        codifica(t, false, &c);
        // padded in UTF-16 units: a pair of surrogates wrote one byte
        if (o.fissa)
            chiudi(inizio, c.larghezza - (byte_.size() - inizio), o);
    }
    void Separatore(const OpzioniTesto &o) { aggiungi(o.separatoreAnsi.constData(), o.separatoreAnsi.size()); }
    void FineRiga()
    {
        aggiungi("\r\n", 2);
        if (byte_.size() >= blocco)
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

    // QByteArray's append goes through its general insert: a few bytes into
    // the room already reserved are copied straight
    // The first n characters of t, in UTF-16 units.
    static qsizetype primiCaratteri(QStringView t, qsizetype n)
    {
        qsizetype i = 0;
        for (qsizetype k = 0; k < n && i < t.size(); ++k)
            i += t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate() ? 2 : 1;
        return i;
    }
    // a value holding the separator, which the format does not quote: told
    void separatore(const ColonnaTesto &c, QStringView t, const OpzioniTesto &o)
    {
        if (!o.separatore.isEmpty() && t.contains(o.separatore))
            alterazioni_.ConSeparatore(c.nome);
    }
    void aggiungi(const char *p, qsizetype n)
    {
        const qsizetype base = byte_.size();
        byte_.resize(base + n);
        std::memcpy(byte_.data() + base, p, size_t(n));
    }

    void chiudi(qsizetype inizio, qsizetype mancanti, const OpzioniTesto &o)
    {
        if (o.fissa) {
            if (mancanti > 0) {
                const qsizetype base = byte_.size();
                byte_.resize(base + mancanti);
                std::memset(byte_.data() + base, ' ', size_t(mancanti));
            }
            return;
        }
        qsizetype fine = byte_.size();
        const char *d = byte_.constData();
        while (fine > inizio && d[fine - 1] == ' ')
            --fine;
        byte_.truncate(fine);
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
        const qsizetype base = byte_.size();
        byte_.resize(base + n);
        char *d = byte_.data() + base;
        qsizetype i = 0;
        for (; i < n && diretto(p[i]); ++i) {
            const char b = char(p[i]);
            d[i] = righeInSpazi && (b == '\r' || b == '\n') ? ' ' : b;
        }
        byte_.truncate(base + i);
        qsizetype mancanti = 0;
        while (i < n) {
            qsizetype j = i;
            while (j < n && diretto(p[j]))
                ++j;
            if (j > i) {
                const qsizetype fine = byte_.size();
                byte_.resize(fine + (j - i));
                char *dove = byte_.data() + fine;
                for (qsizetype k = i; k < j; ++k) {
                    const char b = char(p[k]);
                    *dove++ = righeInSpazi && (b == '\r' || b == '\n') ? ' ' : b;
                }
                i = j;
            }
            while (j < n && !diretto(p[j]))
                ++j;
            if (j > i) {
                const QStringView resto = t.sliced(i, j - i);
                byte_ += ansi(resto, &mancanti);
                i = j;
            }
        }
        if (mancanti > 0 && colonna)
            alterazioni_.Sostituito(colonna->nome);
    }
    void svuota()
    {
        if (byte_.isEmpty())
            return;
        if (f_.write(byte_) != byte_.size())
            throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1: %2")
                                         .arg(f_.fileName(), f_.errorString())
                                         .toStdString());
        byte_.truncate(0);
    }
    QFile f_;
    QByteArray byte_;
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

QVariant valoreRisposta(TQueryForm &f, int riga, int campo) { return f.ValoreCella(riga, campo); }

// Every row of the answer fetched; their number.
int tuttaLaRisposta(TQueryForm &f) { return f.ContaRisposta(); }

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

// The older text export, over the answer grid.
void EsportaVecchio(TIBLQueryForm &f);

// ---- the database-table copy ---------------------------------------------------------------

// The column's type as DDL.
QString tipoColonna(const IBQuery::Colonna &c)
{
    constexpr int SqlVarying = 448, SqlText = 452, SqlDouble = 480, SqlFloat = 482, SqlLong = 496, SqlShort = 500,
                  SqlTimestamp = 510, SqlBlob = 520, SqlTime = 560, SqlDate = 570, SqlInt64 = 580, SqlBoolean = 32764;
    const int tipo = c.tipo & ~1;
    const int caratteri = std::max(1, c.charset == 4 ? c.lunghezza / 4 : c.lunghezza);
    switch (tipo) {
    case SqlVarying: return QStringLiteral("VARCHAR(%1)").arg(caratteri);
    case SqlText: return QStringLiteral("CHAR(%1)").arg(caratteri);
    case SqlDouble: return QStringLiteral("DOUBLE PRECISION");
    case SqlFloat: return QStringLiteral("FLOAT");
    case SqlShort:
    case SqlLong:
    case SqlInt64:
        if (c.scala < 0)
            return QStringLiteral("NUMERIC(18,%1)").arg(-c.scala);
        return tipo == SqlShort  ? QStringLiteral("SMALLINT")
               : tipo == SqlLong ? QStringLiteral("INTEGER")
                                 : QStringLiteral("BIGINT");
    case SqlTimestamp: return QStringLiteral("TIMESTAMP");
    case SqlTime: return QStringLiteral("TIME");
    case SqlDate: return QStringLiteral("DATE");
    case SqlBlob: return QStringLiteral("BLOB SUB_TYPE %1").arg(c.sottotipo);
    case SqlBoolean: return QStringLiteral("BOOLEAN");
    default: return QStringLiteral("VARCHAR(255)");
    }
}

QString identificatore(const QString &nome)
{
    QString n = nome;
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

const QRegularExpression NomeTabellaValido(QStringLiteral("^[A-Za-z0-9_]{1,31}$"));

bool tabellaEsiste(IBDatabase *db, IBTransaction *tr, const QString &nome)
{
    IBQuery q(nullptr, db, tr);
    // curavel-aree: sql (the export's table in the exported archive)
    q.SQL = QStringList{QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME")};
    q.SetParam(QStringLiteral("NOME"), nome);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// Thrown after the user was told why the new export cannot go on.
struct RifiutoEsportazione : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void CreaCopiaTabellaExport(TIBLQueryForm &f, const QString &nomeTabella)
{
    auto *motore = dynamic_cast<TIBFQuerForm *>(f.Motore());
    const QString nome = (nomeTabella.trimmed().isEmpty() ? QStringLiteral("EXPORT") : nomeTabella.trimmed()).toUpper();
    if (!NomeTabellaValido.match(nome).hasMatch()) {
        MessageDlg(MsgNomeTabellaNonValido + '"' + nome + '"', TipoMsg::Warning, mbOK, &f);
        throw RifiutoEsportazione("nome tabella");
    }
    // The answer's statement holds the user's conditions: it is read again
    // only where the answer was read, in the window's read-only transaction;
    // the rows reach the new table through the export's own statements, on an
    // attachment of the caller's user and in a write transaction of their own.
    const QStringList sql = motore->SQLRisposta();
    if (const QString r = motore->Rifiuto(sql); !r.isEmpty()) {
        MessageDlg(r, TipoMsg::Warning, mbOK, &f);
        throw RifiutoEsportazione("risposta");
    }
    IBDatabase archivio;
    f.PreparaScrittura(archivio);
    TransazionePropria scrittura(nullptr, &archivio);
    scrittura.Params = OpzioniTransazione()
                       << OpzioneTransazione::Concurrency << OpzioneTransazione::Write << OpzioneTransazione::NoWait;
    archivio.SetDefaultTransaction(&scrittura);
    archivio.Open();
    GuardiaScrittura creazione(&scrittura);
    if (tabellaEsiste(&archivio, &scrittura, nome)) {
        // curavel-aree: fine (the export's own archive and workbook, not the context's)
        scrittura.Rollback();
        MessageDlg(MsgTabellaEsistente + '"' + nome + "\"", TipoMsg::Warning, mbOK, &f);
        throw RifiutoEsportazione("tabella esistente");
    }
    TIBFQuerForm::Rilettura risposta(*motore);
    // the answer's columns as the archive describes them
    const std::vector<IBQuery::Colonna> colonne = risposta.Colonne();
    QStringList definizioni, campi, valori;
    for (size_t c = 0; c < colonne.size(); ++c) {
        definizioni << identificatore(colonne[c].nome) + ' ' + tipoColonna(colonne[c]);
        campi << identificatore(colonne[c].nome);
        valori << QStringLiteral(":P%1").arg(c);
    }
    IBQuery crea(nullptr, &archivio, &scrittura);
    crea.ParamCheck = false;
    crea.SQL =
        QStringList{QStringLiteral("CREATE TABLE ") + identificatore(nome) + " (" + definizioni.join(", ") + ")"};
    crea.ExecSQL();
    creazione.Conferma();

    TStatBarForm barra(&f);
    barra.setWindowTitle(QStringLiteral("Esportazione in corso..."));
    barra.show();
    QCoreApplication::processEvents();
    IBQuery inserisci(nullptr, &archivio, &scrittura);
    // curavel-aree: nome (the export's table, named by the operator in its archive)
    // curavel-aree: sql (the export's table in the exported archive)
    inserisci.SQL = QStringList{QStringLiteral("INSERT INTO ") + identificatore(nome) + " (" + campi.join(", ") + ")",
                                QStringLiteral("VALUES (") + valori.join(", ") + ')'};
    try {
        GuardiaScrittura righe(&scrittura);
        for (; !risposta.Fine(); risposta.Avanti()) {
            // amounts arrive exact, as the archive keeps them
            for (size_t c = 0; c < colonne.size(); ++c)
                inserisci.SetParam(QStringLiteral("P%1").arg(c), risposta.Valore(int(c)));
            inserisci.ExecSQL();
        }
        righe.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // the statement, clients' values included: the account's own file
        QDir().mkpath(CartellaPropriaAccount());
        QFile testo(CartellaPropriaAccount() + QStringLiteral("queryib.sql"));
        if (testo.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            testo.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            testo.write(ansi(inserisci.TestoSQL()));
        barra.close();
        MessageDlg(MsgErroreEsportazione, TipoMsg::Error, mbOKCancel, &f);
        return;
    }
    barra.close();
    // curavel-aree: fine (the export's own archive and workbook, not the context's)
    scrittura.Commit();
}

// ---- the workbook ---------------------------------------------------------------------------

// Writes rows into a workbook: a bold header, at most `massimo` rows a sheet.
class CartellaXlsx {
public:
    explicit CartellaXlsx(const QString &file) : file_(file)
    {
        const QByteArray nome = QFile::encodeName(file);
        lxw_workbook_options opzioni{};
        opzioni.constant_memory = LXW_TRUE;
        wb_ = workbook_new_opt(nome.constData(), &opzioni);
        if (!wb_)
            throw std::runtime_error(QStringLiteral("Impossibile creare il file %1").arg(file).toStdString());
        grassetto_ = workbook_add_format(wb_);
        format_set_bold(grassetto_);
        format_set_font_name(grassetto_, "Arial");
        format_set_font_size(grassetto_, 10);
        normale_ = workbook_add_format(wb_);
        format_set_font_name(normale_, "Arial");
        format_set_font_size(normale_, 10);
        data_ = workbook_add_format(wb_);
        format_set_font_name(data_, "Arial");
        format_set_font_size(data_, 10);
        format_set_num_format(data_, "dd/mm/yyyy");
        dataOra_ = workbook_add_format(wb_);
        format_set_font_name(dataOra_, "Arial");
        format_set_font_size(dataOra_, 10);
        format_set_num_format(dataOra_, "dd/mm/yyyy hh:mm:ss");
        ora_ = workbook_add_format(wb_);
        format_set_font_name(ora_, "Arial");
        format_set_font_size(ora_, 10);
        format_set_num_format(ora_, "hh:mm:ss");
    }
    ~CartellaXlsx()
    {
        if (wb_) {
            workbook_close(wb_);
            QFile::remove(file_);
        }
    }
    // Where the values a cell cannot hold as they are get told.
    void Annota(Alterazioni *alterazioni) { alterazioni_ = alterazioni; }
    void Intestazione(const QStringList &titoli, int massimo = 1048575)
    {
        titoli_ = titoli;
        massimo_ = massimo;
    }
    void Riga(const std::function<QVariant(int)> &valore)
    {
        if (!ws_ || riga_ > massimo_)
            foglio();
        for (int c = 0; c < titoli_.size(); ++c)
            cella(lxw_row_t(riga_), lxw_col_t(c), valore(c), titoli_[c]);
        ++riga_;
    }
    void Chiudi()
    {
        if (!ws_)
            foglio();
        const lxw_error e = workbook_close(wb_);
        wb_ = nullptr;
        if (e != LXW_NO_ERROR) {
            QFile::remove(file_);
            throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1: %2")
                                         .arg(file_, QString::fromUtf8(lxw_strerror(e)))
                                         .toStdString());
        }
    }

private:
    void foglio()
    {
        ws_ = workbook_add_worksheet(wb_, nullptr);
        if (!ws_)
            throw std::runtime_error("foglio");
        for (int c = 0; c < titoli_.size(); ++c) {
            const QByteArray t = titoli_[c].toUtf8();
            worksheet_write_string(ws_, 0, lxw_col_t(c), t.constData(), grassetto_);
            worksheet_set_column(ws_, lxw_col_t(c), lxw_col_t(c), std::clamp(double(titoli_[c].size()) + 2, 8.0, 60.0),
                                 nullptr);
        }
        riga_ = 1;
    }
    static double secondi(const QTime &t) { return t.second() + t.msec() / 1000.0; }
    // A cell's number is a double, of which a sheet shows 15 significant
    // digits: a whole number or an amount of more digits is written as text.
    static bool cifreSignificative(qint64 x, int &cifre)
    {
        if (x == std::numeric_limits<qint64>::min())
            return false;
        x = x < 0 ? -x : x;
        while (x != 0 && x % 10 == 0)
            x /= 10;
        cifre = 0;
        for (; x != 0; x /= 10)
            ++cifre;
        return true;
    }
    static bool numeroEsatto(qint64 x)
    {
        int cifre = 0;
        return cifreSignificative(x, cifre) && cifre <= 15;
    }
    void testo(lxw_row_t r, lxw_col_t c, const QString &s)
    {
        const QByteArray t = s.toUtf8();
        worksheet_write_string(ws_, r, c, t.constData(), normale_);
    }
    void annota(void (Alterazioni::*conta)(const QString &), const QString &colonna)
    {
        if (alterazioni_)
            (alterazioni_->*conta)(colonna);
    }
    // A date cell counts days from 1900: an earlier date is written as its text.
    bool primaDel1900(lxw_row_t r, lxw_col_t c, const QVariant &v, const QString &colonna)
    {
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (d.year() >= 1900)
            return false;
        annota(&Alterazioni::DataComeTesto, colonna);
        testo(r, c, TModelloQuery::Testo(v));
        return true;
    }
    void cella(lxw_row_t r, lxw_col_t c, const QVariant &v, const QString &colonna)
    {
        if (v.isNull())
            return;
        if (v.metaType() == QMetaType::fromType<Importo>()) {
            const Importo imp = v.value<Importo>();
            if (!numeroEsatto(imp.Decimillesimi())) {
                annota(&Alterazioni::NumeroComeTesto, colonna);
                testo(r, c, imp.NumeroSQL());
                return;
            }
            // the sheet keeps numbers as doubles
            // curavel-importi: consenti (the file's number type)
            worksheet_write_number(ws_, r, c, imp.ToDouble(), normale_);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
            if (!numeroEsatto(v.toLongLong())) {
                annota(&Alterazioni::NumeroComeTesto, colonna);
                testo(r, c, QString::number(v.toLongLong()));
                return;
            }
            [[fallthrough]];
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::Double:
        case QMetaType::Float: worksheet_write_number(ws_, r, c, v.toDouble(), normale_); return;
        case QMetaType::QDate: {
            if (primaDel1900(r, c, v, colonna))
                return;
            const QDate d = v.toDate();
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(ws_, r, c, &dt, data_);
            return;
        }
        case QMetaType::QDateTime: {
            if (primaDel1900(r, c, v, colonna))
                return;
            const QDateTime d = v.toDateTime();
            lxw_datetime dt{d.date().year(), d.date().month(),  d.date().day(),
                            d.time().hour(), d.time().minute(), secondi(d.time())};
            worksheet_write_datetime(ws_, r, c, &dt, dataOra_);
            return;
        }
        case QMetaType::QTime: {
            // a time alone: no date part
            const QTime t = v.toTime();
            lxw_datetime dt{0, 0, 0, t.hour(), t.minute(), secondi(t)};
            worksheet_write_datetime(ws_, r, c, &dt, ora_);
            return;
        }
        default: {
            const QString s =
                v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : TModelloQuery::Testo(v);
            if (s.isEmpty())
                return;
            // the most a cell holds
            constexpr qsizetype massimo = 32767;
            if (s.size() > massimo) {
                annota(&Alterazioni::TroncatoCella, colonna);
                qsizetype n = massimo;
                if (s[n - 1].isHighSurrogate())
                    --n;
                testo(r, c, s.left(n));
                return;
            }
            testo(r, c, s);
        }
        }
    }
    Alterazioni *alterazioni_ = nullptr;
    QString file_;
    lxw_workbook *wb_ = nullptr;
    lxw_worksheet *ws_ = nullptr;
    lxw_format *grassetto_ = nullptr, *normale_ = nullptr, *data_ = nullptr, *dataOra_ = nullptr, *ora_ = nullptr;
    QStringList titoli_;
    int riga_ = 0, massimo_ = 1048575;
};

int esportaXls(const char *sql, const char *database, const char *cartella, const char *file,
               Alterazioni *alterazioni = nullptr)
{
    if (!sql || !database || !file)
        return -1;
    try {
        IBDatabase db;
        db.DatabaseName = QString::fromLocal8Bit(database);
        TransazionePropria tr(nullptr, &db);
        tr.Params = OpzioniTransazione() << OpzioneTransazione::Concurrency << OpzioneTransazione::Read
                                         << OpzioneTransazione::NoWait;
        db.SetDefaultTransaction(&tr);
        db.Open();
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.ParamCheck = false;
        q.SQL = QString::fromLocal8Bit(sql).split(QStringLiteral("\r\n"));
        q.Open();
        const QString percorso =
            ConSeparatore(QString::fromLocal8Bit(cartella ? cartella : "")) + QString::fromLocal8Bit(file);
        CartellaXlsx wb(PercorsoLocale(percorso));
        wb.Annota(alterazioni);
        wb.Intestazione(q.NomiCampi());
        for (q.First(); !q.Eof(); q.Next())
            wb.Riga([&](int c) { return q.Fields(c).Value(); });
        wb.Chiudi();
        // curavel-aree: fine (the export's own archive and workbook, not the context's)
        tr.Commit();
        return 0;
    } catch (const std::exception &e) {
        // the entry answers only a number: the reason goes to the log
        qWarning().noquote() << "Esportazione in Excel non riuscita:" << QString::fromUtf8(e.what());
        return -1;
    }
}

// ---- the Firebird window's new export ---------------------------------------------------

struct ScelteEsporta {
    int esito = 0;
    QString percorso, cartella, nome, preimpostato, tipo, tag, separatore;
    bool memo = false, rtf = false, fissa = false, noIntestazioni = false;
};

ScelteEsporta dialogo(TIBLQueryForm &f)
{
    TQIBEspForm d(&f, &f, f.Impostazioni().Ditta, f.Impostazioni().CartellaLavoro);
    ExecModal(&d);
    ScelteEsporta s;
    s.esito = d.Esito;
    s.percorso = d.PercorsoFile;
    s.cartella = d.Cartella;
    s.nome = d.NomeFile;
    s.preimpostato = d.Preimpostato;
    s.tipo = d.TipoExport;
    s.tag = d.Tag;
    s.separatore = d.Separatore;
    s.memo = d.MemoEstesi == QStringLiteral("Si");
    s.rtf = d.RTFInChiaro;
    s.fissa = d.LunghezzaFissa;
    s.noIntestazioni = d.NoIntestazioni;
    return s;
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

void esportaTesto(TIBLQueryForm &f, const ScelteEsporta &s)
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
    FileTesto file(PercorsoLocale(s.percorso), alterazioni);
    if (o.intestazioni)
        file.Riga(intestazione(colonne, o, n - 1));
    // a percentage takes a few milliseconds here: the bar moved every 50 at most
    AvanzamentoCadenzato barra(avanzamento.ProgressBar1, totale, 50);
    qint64 fatte = 0;
    const auto valore = [&q](int c) -> const QVariant & { return q.Valore(c); };
    // most texts go from the row's bytes to the file, with no string made
    const auto diretto = [&q, &file, &o](const ColonnaTesto &c) {
        if (memoOBlob(c.tipo) || (c.numero && (c.modo == 1 || c.modo == 2)))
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

bool esportaExcel(TIBLQueryForm &f, const ScelteEsporta &s, bool x)
{
    auto *motore = dynamic_cast<TIBFQuerForm *>(f.Motore());
    const QString estensione = x ? QStringLiteral("xlsx") : QStringLiteral("xls");
    bool ok = true;
    Alterazioni alterazioni;
    try {
        QString database = motore->NomeArchivio();
        if (!x && !QFileInfo::exists(database)) {
            // a server address: the server tells its file, which this computer must see too
            const QString nome = motore->FileArchivioDelServer();
            if (nome.isEmpty() || !QFileInfo::exists(nome)) {
                MessageDlg(QStringLiteral("Impossibile stabilire correttamente il percorso del database.\rPercorso di "
                                          "riferimento:\r") +
                               database + QStringLiteral("\r\rNOTA: verificare la configurazione di dati.ini"),
                           TipoMsg::Warning, mbOK, &f);
                MessageDlg(MsgExportExcelErrore, TipoMsg::Error, mbOK, &f);
                return false;
            }
            database = nome;
        }
        const QByteArray sql = motore->SQLRisposta().join(QStringLiteral("\r\n")).toLocal8Bit();
        const QByteArray db = database.toLocal8Bit(), cartella = s.cartella.toLocal8Bit(), nome = s.nome.toLocal8Bit(),
                         preimpostato = s.preimpostato.toLocal8Bit();
        auto testo = [](const QByteArray &b) { return b.isEmpty() ? nullptr : b.constData(); };
        // both entries write the newer format; called here with the note of
        // the values a cell could not hold as they are
        const int esito = esportaXls(testo(sql), testo(db), testo(cartella), testo(nome), &alterazioni);
        ok = esito >= 0;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        const QString testo =
            QStringLiteral("Errore nell'accesso alla DLL esterna per la creazione del file ") + estensione;
        MessageDlg(e.Messaggio().isEmpty() ? testo : testo + QStringLiteral("\r\r") + e.Messaggio(), TipoMsg::Error,
                   mbOK, &f);
        ok = false;
    }
    const QString fatto = MsgFineEsportazione(MsgExportExcelTerminato, s.percorso);
    if (ok && (s.esito == mrOk || alterazioni.Messaggio(fatto) != fatto))
        fine(&f, alterazioni, fatto);
    else if (!ok)
        MessageDlg(MsgExportExcelErrore, TipoMsg::Error, mbOK, &f);
    return ok;
}

void apriExcel(TQueryForm &f, const QString &file)
{
    const QString programma = LeggiChiaveEsporta(f, ChiaviEsporta::ProgrammaRiferimentoExcel);
    if (programma.isEmpty()) {
        MessageDlg(MsgParametroExcel, TipoMsg::Error, mbOK, &f);
        return;
    }
    // the program itself, the file its one argument: no shell in between
    QProcess::startDetached(PercorsoLocale(programma), {PercorsoLocale(file)});
}

void EsportaNuovo(TIBLQueryForm &f)
{
    const ScelteEsporta s = dialogo(f);
    if (s.esito != mrOk && s.esito != 8)
        return;
    if (s.tipo == QStringLiteral("Testo")) {
        esportaTesto(f, s);
    } else if (s.tipo == QStringLiteral("IB")) {
        CreaCopiaTabellaExport(f, s.nome);
        if (s.esito == mrOk)
            MessageDlg(MsgExportIBTerminato, TipoMsg::Information, mbOK, &f);
    } else {
        esportaExcel(f, s, s.tipo == QStringLiteral("ExcelX"));
    }
    if (s.esito == 8)
        apriExcel(f, s.percorso);
}

void EsportaVecchio(TIBLQueryForm &f)
{
    const ScelteEsporta s = dialogo(f);
    if ((s.esito != mrOk && s.esito != 8) || s.tipo != QStringLiteral("Testo"))
        return;
    const int righe = tuttaLaRisposta(f);
    std::vector<ColonnaTesto> colonne = colonneGriglia(f);
    OpzioniTesto o = opzioni(s);
    const int ultima = int(f.CampiRisposta().size()) - 1;
    allargaFisse(f, colonne, o, righe, ultima);
    Alterazioni alterazioni;
    FileTesto file(PercorsoLocale(s.percorso), alterazioni);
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

// ---- the Paradox window's tables ------------------------------------------------------------

struct CampoUscita {
    QString nome;
    TipoCampoParadox tipo = TipoCampoParadox::Alfa;
    int lunghezza = 0;
};

// The answer's structure, from its fields and values.
std::vector<CampoUscita> strutturaRisposta(TQueryForm &f)
{
    std::vector<CampoUscita> campi;
    const int righe = f.ContaRisposta();
    for (int i = 0; i < int(f.CampiRisposta().size()); ++i) {
        const CampoRisposta &c = f.CampiRisposta()[size_t(i)];
        CampoUscita u{c.Nome, TipoCampoParadox::Alfa, std::clamp(c.Larghezza, 1, 255)};
        if (c.Tipo == CampoRisposta::Virgola || c.Tipo == CampoRisposta::Decimale)
            u.tipo = TipoCampoParadox::Numero;
        else if (memoOBlob(c.Tipo))
            u = {c.Nome, TipoCampoParadox::Memo, 10};
        else
            for (int r = 0; r < righe; ++r) {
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
                break;
            }
        campi.push_back(u);
    }
    return campi;
}

void preparaCartella(const QString &cartella)
{
    if (!QDir(cartella).exists())
        CreaDirectoryCorrente(cartella);
}

void esportaTabellaParadox(TQueryForm &f, const QString &percorso, Alterazioni &alterazioni)
{
    const int n = tuttaLaRisposta(f);
    const std::vector<CampoUscita> struttura = strutturaRisposta(f);
    std::vector<CampoParadox> campi;
    for (const CampoUscita &c : struttura)
        campi.push_back({c.nome.left(25), c.tipo,
                         c.tipo == TipoCampoParadox::Alfa   ? c.lunghezza
                         : c.tipo == TipoCampoParadox::Memo ? 10
                                                            : 0});
    std::vector<std::vector<QVariant>> righe;
    for (int r = 0; r < n; ++r) {
        std::vector<QVariant> riga;
        for (int c = 0; c < int(struttura.size()); ++c) {
            QVariant v = valoreRisposta(f, r, c);
            const QString &colonna = struttura[size_t(c)].nome;
            if (struttura[size_t(c)].tipo == TipoCampoParadox::Alfa && !v.isNull()) {
                const QString t = TModelloQuery::Testo(v);
                if (t.size() > struttura[size_t(c)].lunghezza)
                    alterazioni.Troncato(colonna);
                if (frazioneDiSecondo(v))
                    alterazioni.SenzaFrazioni(colonna);
                v = t.left(struttura[size_t(c)].lunghezza);
            } else if (struttura[size_t(c)].tipo == TipoCampoParadox::Memo && !v.isNull())
                v = testoMemo(v);
            // the table's code page is 1252: the layer writes "?" for what it lacks
            if (v.typeId() == QMetaType::QString) {
                const QString t = v.toString();
                if (mancaInCp1252(t))
                    alterazioni.Interrogativo(colonna);
            }
            riga.push_back(v);
        }
        righe.push_back(std::move(riga));
    }
    TabellaParadox::Crea(percorso, campi, 0, std::move(righe));
}

// A number's digits as dBase keeps them: a point, no exponent, the decimals
// the value holds (the shortest text that reads back as the same double).
QByteArray cifreNumero(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Importo>())
        return v.value<Importo>().NumeroSQL().toLatin1();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt: return QByteArray::number(v.toLongLong());
    default: break;
    }
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return {};
    char cifre[400];
    const auto fine = std::to_chars(cifre, cifre + sizeof cifre, d, std::chars_format::fixed).ptr;
    return QByteArray(cifre, fine - cifre);
}

// The widest a dBase numeric field may be, sign and point included.
constexpr int LarghezzaMassimaDBF = 19;

// A numeric field sized from the values of its column: as many whole digits
// as the widest holds, as many decimals as the longest holds, within the
// format's width; decimals beyond it are rounded (and told).
struct CampoNumericoDBF {
    int larghezza = 1, decimali = 0;
};

struct RifiutoDBF : std::runtime_error {
    using std::runtime_error::runtime_error;
};

CampoNumericoDBF misuraNumerico(TQueryForm &f, int colonna, int righe, const QString &nome)
{
    int interi = 1, decimali = 0;
    for (int r = 0; r < righe; ++r) {
        const QVariant v = valoreRisposta(f, r, colonna);
        if (v.isNull())
            continue;
        const QByteArray c = cifreNumero(v);
        const qsizetype punto = c.indexOf('.');
        const int i = int(punto < 0 ? c.size() : punto);
        if (c.isEmpty() || i > LarghezzaMassimaDBF)
            throw RifiutoDBF(
                QStringLiteral("Il valore %1 della colonna %2 non entra in un campo numerico dBase (al più "
                               "%3 caratteri): la tabella DBF non è stata scritta.")
                    .arg(c.isEmpty() ? TModelloQuery::Testo(v) : QString::fromLatin1(c), nome)
                    .arg(LarghezzaMassimaDBF)
                    .toStdString());
        interi = std::max(interi, i);
        if (punto >= 0)
            decimali = std::max(decimali, int(c.size() - punto - 1));
    }
    decimali = std::min(decimali, std::max(0, LarghezzaMassimaDBF - interi - 1));
    return {decimali > 0 ? interi + 1 + decimali : interi, decimali};
}

// The value right-aligned in its field, rounded to its decimals; `arrotondato`
// says when digits were dropped.
QByteArray numeroDBF(const QVariant &v, const CampoNumericoDBF &campo, bool &arrotondato)
{
    QByteArray c = cifreNumero(v);
    const qsizetype punto = c.indexOf('.');
    arrotondato = punto >= 0 && c.size() - punto - 1 > campo.decimali;
    if (arrotondato) {
        char cifre[400];
        const auto fine =
            std::to_chars(cifre, cifre + sizeof cifre, v.toDouble(), std::chars_format::fixed, campo.decimali).ptr;
        c = QByteArray(cifre, fine - cifre);
    }
    return c.rightJustified(campo.larghezza, ' ', true);
}

// The dBase table, written under the name typed: shapelib gives its file the
// extension ".dbf", so it is made in a folder of its own beside the target and
// moved there whole once every row is in; a failure leaves no file, and the
// file the name held before stays as it was.
void esportaTabellaDBF(TQueryForm &f, const QString &percorso, Alterazioni &alterazioni)
{
    const int n = tuttaLaRisposta(f);
    const std::vector<CampoUscita> struttura = strutturaRisposta(f);
    // the numeric fields measured first: a value no field can hold stops the export before any file
    std::vector<CampoNumericoDBF> numerici(struttura.size());
    for (size_t c = 0; c < struttura.size(); ++c)
        if (struttura[c].tipo == TipoCampoParadox::Numero || struttura[c].tipo == TipoCampoParadox::Lungo)
            numerici[c] = misuraNumerico(f, int(c), n, struttura[c].nome);
    QTemporaryDir lavoro(QFileInfo(percorso).absolutePath() + QStringLiteral("/.esportazione-XXXXXX"));
    if (!lavoro.isValid())
        throw std::runtime_error(QStringLiteral("Impossibile creare il file %1").arg(percorso).toStdString());
    const QString temporaneo = lavoro.filePath(QStringLiteral("esporta.dbf"));
    const QByteArray nomeFile = QFile::encodeName(temporaneo);
    // code page 1252 named in the file, as the programs that read it expect
    DBFHandle h = DBFCreateEx(nomeFile.constData(), "LDID/87");
    if (!h)
        throw std::runtime_error(QStringLiteral("Impossibile creare il file %1").arg(percorso).toStdString());
    struct Chiusura {
        DBFHandle h;
        ~Chiusura()
        {
            if (h)
                DBFClose(h);
        }
    } chiusura{h};
    QStringList usati;
    std::vector<DBFFieldType> tipi;
    std::vector<int> larghezze;
    for (size_t i = 0; i < struttura.size(); ++i) {
        const CampoUscita &c = struttura[i];
        // ten characters a name, each name once
        QString nome = c.nome.toUpper().left(10);
        for (int k = 1; usati.contains(nome); ++k)
            nome = c.nome.toUpper().left(10 - QString::number(k).size()) + QString::number(k);
        usati << nome;
        const QByteArray n = ansi(nome);
        int campo = -1;
        DBFFieldType tipo = FTString;
        switch (c.tipo) {
        case TipoCampoParadox::Numero:
        case TipoCampoParadox::Lungo:
            tipo = FTDouble;
            campo = DBFAddField(h, n.constData(), FTDouble, numerici[i].larghezza, numerici[i].decimali);
            break;
        case TipoCampoParadox::Data:
            tipo = FTDate;
            campo = DBFAddNativeFieldType(h, n.constData(), 'D', 8, 0);
            break;
        case TipoCampoParadox::Logico:
            tipo = FTLogical;
            campo = DBFAddField(h, n.constData(), FTLogical, 1, 0);
            break;
        case TipoCampoParadox::Memo: campo = DBFAddField(h, n.constData(), FTString, 254, 0); break;
        // dBase has no time: a timestamp or a time as its text, whole
        case TipoCampoParadox::DataOra:
            campo = DBFAddField(h, n.constData(), FTString, std::clamp(c.lunghezza, 19, 254), 0);
            break;
        case TipoCampoParadox::Ora:
            campo = DBFAddField(h, n.constData(), FTString, std::clamp(c.lunghezza, 8, 254), 0);
            break;
        default: campo = DBFAddField(h, n.constData(), FTString, std::clamp(c.lunghezza, 1, 254), 0); break;
        }
        if (campo < 0)
            throw std::runtime_error(
                QStringLiteral("Impossibile creare il campo %1 in %2").arg(nome, percorso).toStdString());
        tipi.push_back(tipo);
        int larghezza = 254;
        DBFGetFieldInfo(h, campo, nullptr, &larghezza, nullptr);
        larghezze.push_back(larghezza);
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < int(struttura.size()); ++c) {
            const QVariant v = valoreRisposta(f, r, c);
            const QString &colonna = struttura[size_t(c)].nome;
            int ok = 1;
            if (v.isNull()) {
                ok = DBFWriteNULLAttribute(h, r, c);
            } else if (tipi[size_t(c)] == FTDouble) {
                bool arrotondato = false;
                QByteArray cifre = numeroDBF(v, numerici[size_t(c)], arrotondato);
                if (arrotondato)
                    alterazioni.Arrotondato(colonna);
                ok = DBFWriteAttributeDirectly(h, r, c, cifre.data());
            } else if (tipi[size_t(c)] == FTDate) {
                // the eight digits dBase keeps: shapelib's string call would write them as a number
                const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
                QByteArray cifre = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                ok = d.isValid() ? DBFWriteAttributeDirectly(h, r, c, cifre.data()) : DBFWriteNULLAttribute(h, r, c);
            } else if (tipi[size_t(c)] == FTLogical) {
                ok = DBFWriteLogicalAttribute(h, r, c, v.toBool() ? 'T' : 'F');
            } else {
                const QString t = memoOBlob(f.CampiRisposta()[size_t(c)].Tipo) ? testoMemo(v) : TModelloQuery::Testo(v);
                if (frazioneDiSecondo(v))
                    alterazioni.SenzaFrazioni(colonna);
                const int larghezza = larghezze[size_t(c)];
                if (t.size() > larghezza)
                    alterazioni.Troncato(colonna);
                qsizetype mancanti = 0;
                const QByteArray b = ansi(t.left(larghezza), &mancanti);
                if (mancanti > 0)
                    alterazioni.Sostituito(colonna);
                ok = DBFWriteStringAttribute(h, r, c, b.constData());
            }
            if (!ok)
                throw std::runtime_error(QStringLiteral("Impossibile scrivere il valore della colonna %1 nel file %2")
                                             .arg(colonna, percorso)
                                             .toStdString());
        }
    }
    DBFClose(h);
    chiusura.h = nullptr;
    if (QFileInfo::exists(percorso) && !QFile::remove(percorso))
        throw std::runtime_error(QStringLiteral("Impossibile sostituire il file %1").arg(percorso).toStdString());
    if (!QFile::rename(temporaneo, percorso))
        throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1").arg(percorso).toStdString());
}

// The text an RTF control word stands for (\par, \tab, \uN...), empty for
// the others; \ucN sets how many characters after a \uN stand for it.
QString testoParolaRtf(const QString &parola, const QString &numero, int &uc, int &daSaltare)
{
    if (parola == QStringLiteral("uc")) {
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

// ---- RTF in clear -----------------------------------------------------------------------------

QString EsportaRTFInChiaro(const QString &testoRtf)
{
    const QString rtf = AcutoInApostrofo(testoRtf);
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
                pila.back().salta = true;
                continue;
            }
            if (c == '\r' || c == '\n') {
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
            if (primoDelGruppo && destinazioni.contains(parola))
                pila.back().salta = true;
            primoDelGruppo = false;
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

// ---- the stand-in for the spreadsheet library ------------------------------------------------

int ExportXlsAnsi(const char *sql, const char *database, const char *cartella, const char *file, const char *)
{
    return esportaXls(sql, database, cartella, file);
}

int ExportXlsXAnsi(const char *sql, const char *database, const char *cartella, const char *file, const char *)
{
    return esportaXls(sql, database, cartella, file);
}

// ---- the progress windows -----------------------------------------------------------------

TAvanzamentoForm::TAvanzamentoForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AvanzamentoForm"));
    setWindowTitle(QStringLiteral("Avanzamento"));
    auto *l = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    l->addWidget(ProgressBar1);
    resize(300, 60);
}

TStatBarForm::TStatBarForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("StatBarForm"));
    auto *l = new QVBoxLayout(this);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 0);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: red; }"));
    l->addWidget(Gauge1);
    resize(300, 60);
}

// ---- the Firebird dialog -------------------------------------------------------------------

TQIBEspForm::TQIBEspForm(QWidget *owner, TQueryForm *finestra, const QString &ditta, const QString &cartellaLavoro)
    : QDialog(owner), finestra_(finestra)
{
    Q_UNUSED(cartellaLavoro);
    setObjectName(QStringLiteral("QIBEspForm"));
    setWindowTitle(QStringLiteral("Esporta - Ditta: ") + ditta);
    auto *g = new QGridLayout(this);
    EditNomeFile = Campo(this, QStringLiteral("EditNomeFile"), 12);
    ButtonNomeFile =
        PulsanteDidascalia(this, QStringLiteral("ButtonNomeFile"), QStringLiteral("Nome del File"), EditNomeFile);
    EditSeparatore = Campo(this, QStringLiteral("EditSeparatore"), 1);
    auto *labelSep = Etichetta(this, QStringLiteral("LabelSeparatore"), QStringLiteral("Simbolo di separazione campi"));
    EditDirectory = Campo(this, QStringLiteral("EditDirectory"));
    ButtonSelezPercorso = Pulsante(this, QStringLiteral("ButtonSelezPercorso"), QStringLiteral("&Selez.Percorso"));
    EditEseguibileExcel = Campo(this, QStringLiteral("EditEseguibileExcel"));
    ButtonEseguibileExcel =
        Pulsante(this, QStringLiteral("ButtonEseguibileExcel"), QStringLiteral("&Eseguibile Excel"));
    EditExcelPreimpostato = Campo(this, QStringLiteral("EditExcelPreimpostato"));
    ButtonExcelPreimpostato =
        Pulsante(this, QStringLiteral("ButtonExcelPreimpostato"), QStringLiteral("Excel preimpostato"));
    CheckLunghezzaFissa = new QCheckBox(QStringLiteral("Imposta i campi a lunghezza fissa"), this);
    CheckLunghezzaFissa->setObjectName(QStringLiteral("CheckLunghezzaFissa"));
    CheckNoIntestazioni = new QCheckBox(QStringLiteral("Non riportare le intestazioni colonne"), this);
    CheckNoIntestazioni->setObjectName(QStringLiteral("CheckNoIntestazioni"));
    CheckMemoEstesi = new QCheckBox(QStringLiteral("Esporta campi memo estesi"), this);
    CheckMemoEstesi->setObjectName(QStringLiteral("CheckMemoEstesi"));
    CheckRTFInChiaro = new QCheckBox(QStringLiteral("Esporta memo RTF in chiaro"), this);
    CheckRTFInChiaro->setObjectName(QStringLiteral("CheckRTFInChiaro"));
    LabelTag = Etichetta(this, QStringLiteral("LabelTag"),
                         QStringLiteral("Tag (opzionale) per sostituzione ritorno a capo nei memo:"));
    EditTag = Campo(this, QStringLiteral("EditTag"));
    RadioGroupTipo = new TGruppoRadio(QStringLiteral("Formato"),
                                      {QStringLiteral("Formato Testo"), QStringLiteral("Tabella Interbase"),
                                       QStringLiteral("Excel"), QStringLiteral("Excel X")},
                                      this, 1);
    RadioGroupTipo->setObjectName(QStringLiteral("RadioGroupTipo"));
    OKButton = Pulsante(this, QStringLiteral("OKButton"), QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = Pulsante(this, QStringLiteral("CancelButton"), QStringLiteral("Annulla"));
    ButtonApriExcel = Pulsante(this, QStringLiteral("ButtonApriExcel"), QStringLiteral("Apri Excel"));
    int r = 0;
    g->addWidget(ButtonNomeFile, r, 0);
    g->addWidget(EditNomeFile, r++, 1);
    g->addWidget(labelSep, r, 0);
    g->addWidget(EditSeparatore, r++, 1);
    g->addWidget(ButtonSelezPercorso, r, 0);
    g->addWidget(EditDirectory, r++, 1);
    g->addWidget(ButtonEseguibileExcel, r, 0);
    g->addWidget(EditEseguibileExcel, r++, 1);
    g->addWidget(ButtonExcelPreimpostato, r, 0);
    g->addWidget(EditExcelPreimpostato, r++, 1);
    g->addWidget(RadioGroupTipo, r++, 0, 1, 2);
    g->addWidget(CheckLunghezzaFissa, r++, 0, 1, 2);
    g->addWidget(CheckNoIntestazioni, r++, 0, 1, 2);
    g->addWidget(CheckMemoEstesi, r++, 0, 1, 2);
    g->addWidget(CheckRTFInChiaro, r++, 0, 1, 2);
    g->addWidget(LabelTag, r++, 0, 1, 2);
    g->addWidget(EditTag, r++, 0, 1, 2);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonApriExcel);
    pulsanti->addWidget(OKButton);
    pulsanti->addWidget(CancelButton);
    g->addLayout(pulsanti, r, 0, 1, 2);

    CaricaImpostazioni();
    RadioGroupTipo->SetItemIndex(0);
    CheckRTFInChiaro->setVisible(CheckMemoEstesi->isChecked());
    connect(RadioGroupTipo, &TGruppoRadio::Scelta, this, &TQIBEspForm::RadioGroupTipoClick);
    connect(CheckLunghezzaFissa, &QCheckBox::toggled, this, [this](bool fissa) {
        if (fissa && EditSeparatore->text() == QStringLiteral(";"))
            EditSeparatore->setText(QStringLiteral("|"));
        else if (!fissa && EditSeparatore->text() == QStringLiteral("|"))
            EditSeparatore->setText(QStringLiteral(";"));
    });
    connect(CheckMemoEstesi, &QCheckBox::toggled, CheckRTFInChiaro, &QWidget::setVisible);
    connect(ButtonSelezPercorso, &QPushButton::clicked, this, &TQIBEspForm::SelezPercorsoClick);
    connect(ButtonEseguibileExcel, &QPushButton::clicked, this, [this] {
        QFileDialog d(this, QStringLiteral("Eseguibile Excel"));
        d.setObjectName(QStringLiteral("DialogoEseguibileExcel"));
        d.setNameFilter(QStringLiteral("File exe (*.exe)"));
        d.setFileMode(QFileDialog::ExistingFile);
        d.setOption(QFileDialog::DontUseNativeDialog);
        if (ExecModal(&d) == mrOk && !d.selectedFiles().isEmpty())
            EditEseguibileExcel->setText(d.selectedFiles().constFirst());
    });
    connect(ButtonExcelPreimpostato, &QPushButton::clicked, this, [this] {
        QFileDialog d(this, QStringLiteral("Excel preimpostato"));
        d.setObjectName(QStringLiteral("DialogoExcelPreimpostato"));
        d.setFileMode(QFileDialog::ExistingFile);
        d.setOption(QFileDialog::DontUseNativeDialog);
        if (ExecModal(&d) == mrOk && !d.selectedFiles().isEmpty())
            EditExcelPreimpostato->setText(d.selectedFiles().constFirst());
    });
    connect(OKButton, &QPushButton::clicked, this, &TQIBEspForm::OKButtonClick);
    connect(ButtonApriExcel, &QPushButton::clicked, this, &TQIBEspForm::ApriExcelClick);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        Esito = mrCancel;
        done(mrCancel);
    });
    EditNomeFile->setText(finestra_ ? finestra_->Impostazioni().NomeTabella.toUpper() + QStringLiteral(".TXT")
                                    : QString());
}

void TQIBEspForm::CaricaImpostazioni()
{
    EditSeparatore->setText(QStringLiteral(";"));
    // unset, the account's documents folder: the clinic's temporary and bin
    // folders are every account's, where one's file would be in another's way
    EditDirectory->setText(
        CartellaEsportaProposta(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::DirectoryExportQuery)));
    EditEseguibileExcel->setText(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::ProgrammaRiferimentoExcel));
    EditExcelPreimpostato->setText(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::ExcelPreimpostato));
    CheckMemoEstesi->setChecked(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::StampaMemoEstesi) ==
                                QStringLiteral("Si"));
    EditTag->setText(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::StampaMemoEstesiTag));
}

void TQIBEspForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (proposto_.isEmpty())
        proposto_ = EditNomeFile->text();
}

void TQIBEspForm::RadioGroupTipoClick(int indice)
{
    const bool testo = indice == 0, ib = indice == 1;
    auto mostra = [](QWidget *w, bool si) {
        w->setVisible(si);
        w->setEnabled(si);
    };
    for (QWidget *w : std::initializer_list<QWidget *>{EditSeparatore, CheckLunghezzaFissa, CheckMemoEstesi})
        mostra(w, testo);
    if (QWidget *l = findChild<QWidget *>(QStringLiteral("LabelSeparatore")))
        l->setVisible(testo);
    CheckRTFInChiaro->setVisible(testo && CheckMemoEstesi->isChecked());
    CheckNoIntestazioni->setVisible(testo);
    mostra(EditDirectory, !ib);
    mostra(ButtonSelezPercorso, !ib);
    ButtonNomeFile->setText(ib ? QStringLiteral("Nome Tabella") : QStringLiteral("Nome del File"));
    const QString proposto = proposto_.isEmpty() ? EditNomeFile->text() : proposto_;
    if (testo) {
        EditNomeFile->setText(proposto);
    } else if (ib) {
        EditNomeFile->setText(QStringLiteral("EXPORT"));
    } else {
        const QFileInfo fi(proposto);
        const QString base = fi.completeSuffix().isEmpty() ? proposto : proposto.left(proposto.lastIndexOf('.'));
        // both kinds write the same kind of workbook
        EditNomeFile->setText(base + QStringLiteral(".xlsx"));
    }
}

void TQIBEspForm::SelezPercorsoClick()
{
    QFileDialog d(this, QStringLiteral("Selez.Percorso"));
    d.setObjectName(QStringLiteral("DialogoSelezPercorso"));
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setDirectory(PercorsoLocale(EditDirectory->text()));
    if (ExecModal(&d) != mrOk || d.selectedFiles().isEmpty())
        return;
    QString cartella = QDir::toNativeSeparators(d.selectedFiles().constFirst());
    if (!cartella.endsWith(QDir::separator()))
        cartella += QDir::separator();
    EditDirectory->setText(cartella);
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::DirectoryExportQuery, cartella);
}

void TQIBEspForm::copiaRisultati()
{
    static const QStringList tipi = {QStringLiteral("Testo"), QStringLiteral("IB"), QStringLiteral("Excel"),
                                     QStringLiteral("ExcelX")};
    TipoExport = tipi.value(RadioGroupTipo->ItemIndex(), tipi[0]);
    Cartella = EditDirectory->text();
    NomeFile = EditNomeFile->text();
    if (TipoExport.startsWith(QStringLiteral("Excel")))
        NomeFile = NomeFileXlsx(NomeFile);
    Preimpostato = EditExcelPreimpostato->text();
    PercorsoFile = Cartella + NomeFile;
    Separatore = EditSeparatore->text();
    MemoEstesi = CheckMemoEstesi->isChecked() ? QStringLiteral("Si") : QStringLiteral("No");
    Tag = EditTag->text();
    LunghezzaFissa = CheckLunghezzaFissa->isChecked();
    NoIntestazioni = CheckNoIntestazioni->isChecked();
    RTFInChiaro = CheckRTFInChiaro->isChecked();
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::StampaMemoEstesi, MemoEstesi);
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::StampaMemoEstesiTag, Tag);
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::ProgrammaRiferimentoExcel, EditEseguibileExcel->text());
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::ExcelPreimpostato, Preimpostato);
}

void TQIBEspForm::OKButtonClick()
{
    copiaRisultati();
    Esito = mrOk;
    done(mrOk);
}

void TQIBEspForm::ApriExcelClick()
{
    if (EditEseguibileExcel->text().isEmpty()) {
        MessageDlg(MsgImpostareExcel, TipoMsg::Warning, mbOK, this);
        return;
    }
    copiaRisultati();
    Esito = 8;
    done(8);
}

// ---- the Paradox dialog and its folder chooser -------------------------------------------

TQelGDirForm::TQelGDirForm(QWidget *owner, const QString &ditta, const QString &cartella) : QDialog(owner)
{
    setObjectName(QStringLiteral("QelGDirForm"));
    setWindowTitle(QStringLiteral("Selezione directory file export - Ditta: ") + ditta);
    auto *l = new QVBoxLayout(this);
    LabelCartella = Etichetta(this, QStringLiteral("LabelCartella"), cartella);
    EditCartella = Campo(this, QStringLiteral("EditCartella"));
    EditCartella->setText(cartella);
    connect(EditCartella, &QLineEdit::textChanged, LabelCartella, &QLabel::setText);
    l->addWidget(LabelCartella);
    l->addWidget(EditCartella);
    l->addLayout(RigaOkCancel(this, OKButton, CancelButton, QStringLiteral("OK"), QStringLiteral("Annulla")));
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
}

QString TQelGDirForm::Cartella() const { return ConSeparatore(EditCartella->text()); }

void TQelGDirForm::closeEvent(QCloseEvent *e)
{
    // closing the window counts as OK
    e->accept();
    done(mrOk);
}

TQEsportaForm::TQEsportaForm(QWidget *owner, const QString &ditta, const QString &tabella)
    : QDialog(owner), ditta_(ditta)
{
    setObjectName(QStringLiteral("QEsportaForm"));
    setWindowTitle(QStringLiteral("Esporta - Ditta: ") + ditta);
    auto *g = new QGridLayout(this);
    EditNomeFile = Campo(this, QStringLiteral("EditNomeFile"), 12);
    ButtonNomeFile =
        PulsanteDidascalia(this, QStringLiteral("ButtonNomeFile"), QStringLiteral("Nome del File"), EditNomeFile);
    EditSeparatore = Campo(this, QStringLiteral("EditSeparatore"), 1);
    EditDirectory = Campo(this, QStringLiteral("EditDirectory"));
    ButtonSelezPercorso = Pulsante(this, QStringLiteral("ButtonSelezPercorso"), QStringLiteral("&Selez.Percorso"));
    CheckLunghezzaFissa = new QCheckBox(QStringLiteral("Imposta i campi a lunghezza fissa"), this);
    CheckLunghezzaFissa->setObjectName(QStringLiteral("CheckLunghezzaFissa"));
    CheckMemoEstesi = new QCheckBox(QStringLiteral("Esporta campi memo estesi"), this);
    CheckMemoEstesi->setObjectName(QStringLiteral("CheckMemoEstesi"));
    RadioGroupTipo = new TGruppoRadio(QStringLiteral("Formato"),
                                      {QStringLiteral("Formato testo"), QStringLiteral("Tabella Paradox"),
                                       QStringLiteral("Tabella DBF"), QStringLiteral("Excel")},
                                      this, 1);
    RadioGroupTipo->setObjectName(QStringLiteral("RadioGroupTipo"));
    int r = 0;
    g->addWidget(ButtonNomeFile, r, 0);
    g->addWidget(EditNomeFile, r++, 1);
    g->addWidget(Etichetta(this, QStringLiteral("LabelSeparatore"), QStringLiteral("Simbolo di separazione campi")), r,
                 0);
    g->addWidget(EditSeparatore, r++, 1);
    g->addWidget(ButtonSelezPercorso, r, 0);
    g->addWidget(EditDirectory, r++, 1);
    g->addWidget(RadioGroupTipo, r++, 0, 1, 2);
    g->addWidget(CheckLunghezzaFissa, r++, 0, 1, 2);
    g->addWidget(CheckMemoEstesi, r++, 0, 1, 2);
    g->addLayout(RigaOkCancel(this, OKButton, CancelButton, QStringLiteral("OK"), QStringLiteral("Annulla")), r, 0, 1,
                 2);

    proposto_ = (tabella.size() > 3 ? tabella.left(tabella.size() - 3) : QString()).toUpper() + QStringLiteral(".TXT");
    EditNomeFile->setText(proposto_);
    EditSeparatore->setText(QStringLiteral(";"));
    EditDirectory->setText(CartellaEsportaProposta(QString()));
    CheckMemoEstesi->setChecked(LeggiIniQuery(ditta, IniQuery::StampaMemoEstesi) == QStringLiteral("Si"));
    RadioGroupTipo->SetItemIndex(0);
    connect(RadioGroupTipo, &TGruppoRadio::Scelta, this, &TQEsportaForm::RadioGroupTipoClick);
    connect(CheckLunghezzaFissa, &QCheckBox::toggled, this, [this](bool fissa) {
        if (fissa && EditSeparatore->text() == QStringLiteral(";"))
            EditSeparatore->setText(QStringLiteral("|"));
        else if (!fissa && EditSeparatore->text() == QStringLiteral("|"))
            EditSeparatore->setText(QStringLiteral(";"));
    });
    connect(ButtonSelezPercorso, &QPushButton::clicked, this, &TQEsportaForm::SelezPercorsoClick);
    connect(OKButton, &QPushButton::clicked, this, &TQEsportaForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, [this] { Esito = mrCancel; });
}

void TQEsportaForm::RadioGroupTipoClick(int indice)
{
    const bool testo = indice == 0;
    for (QWidget *w : std::initializer_list<QWidget *>{EditSeparatore, CheckLunghezzaFissa, CheckMemoEstesi}) {
        w->setVisible(testo);
        w->setEnabled(testo);
    }
    if (QWidget *l = findChild<QWidget *>(QStringLiteral("LabelSeparatore")))
        l->setVisible(testo);
    // a workbook gets a workbook's name, never the dBase table's
    static const QStringList nomi = {QString(), QStringLiteral("EXPORT.DB"), QStringLiteral("EXPORT.DBF"),
                                     QStringLiteral("EXPORT.XLSX")};
    EditNomeFile->setText(testo ? proposto_ : nomi.value(indice));
}

void TQEsportaForm::SelezPercorsoClick()
{
    TQelGDirForm d(this, ditta_, EditDirectory->text());
    if (ExecModal(&d) == mrOk)
        EditDirectory->setText(d.Cartella());
}

void TQEsportaForm::OKButtonClick()
{
    Tipo = std::max(0, RadioGroupTipo->ItemIndex());
    Cartella = EditDirectory->text();
    NomeFile = Tipo == 3 ? NomeFileXlsx(EditNomeFile->text()) : EditNomeFile->text();
    PercorsoFile = Cartella + NomeFile;
    Separatore = EditSeparatore->text();
    LunghezzaFissa = CheckLunghezzaFissa->isChecked();
    MemoEstesi = CheckMemoEstesi->isChecked();
    ScriviIniQuery(ditta_, {{IniQuery::StampaMemoEstesi, MemoEstesi ? QStringLiteral("Si") : QStringLiteral("No")}});
    Esito = mrOk;
    done(mrOk);
}

// ---- the windows' commands -------------------------------------------------------------------

void EsportaFirebird(TIBLQueryForm &f)
{
    try {
        EsportaNuovo(f);
    } catch (const std::exception &) {
        EsportaVecchio(f);
    }
}

namespace {
void esportaCartellaParadox(TQueryForm &f, const QString &file, Alterazioni *alterazioni)
{
    const int righe = tuttaLaRisposta(f);
    QStringList titoli;
    for (const CampoRisposta &c : f.CampiRisposta())
        titoli << c.Nome;
    CartellaXlsx wb(PercorsoLocale(file));
    wb.Annota(alterazioni);
    wb.Intestazione(titoli, 65535);
    for (int r = 0; r < righe; ++r)
        wb.Riga([&](int c) { return valoreRisposta(f, r, c); });
    wb.Chiudi();
}
} // namespace

void ExportQuerySuFileExcel(TQueryForm &f, const QString &file) { esportaCartellaParadox(f, file, nullptr); }

void EsportaParadox(TQelQueryForm &f)
{
    TQEsportaForm d(&f, f.Impostazioni().Ditta, f.Impostazioni().NomeTabella);
    ExecModal(&d);
    if (d.Esito != mrOk)
        return;
    const QString percorso = PercorsoLocale(d.PercorsoFile);
    Alterazioni alterazioni;
    switch (d.Tipo) {
    case 0: {
        const int righe = tuttaLaRisposta(f);
        OpzioniTesto o;
        o.separatore = d.Separatore;
        o.separatoreAnsi = ansi(o.separatore);
        o.fissa = d.LunghezzaFissa;
        o.memoEstesi = d.MemoEstesi;
        o.paradox = true;
        std::vector<ColonnaTesto> colonne = colonneGriglia(f);
        allargaFisse(f, colonne, o, righe, -1);
        FileTesto file(percorso, alterazioni);
        file.Riga(intestazione(colonne, o, -1));
        for (int r = 0; r < righe; ++r)
            righeParadox(
                file, colonne, [&](int c) { return valoreRisposta(f, r, c); }, o);
        file.Chiudi();
        fine(&f, alterazioni, MsgFineEsportazione(MsgExportFileTerminato, percorso));
        break;
    }
    case 1:
        preparaCartella(PercorsoLocale(d.Cartella));
        esportaTabellaParadox(f, percorso, alterazioni);
        fine(&f, alterazioni, MsgExportParadoxTerminato);
        break;
    case 2:
        preparaCartella(PercorsoLocale(d.Cartella));
        try {
            esportaTabellaDBF(f, percorso, alterazioni);
        } catch (const RifiutoDBF &e) {
            MessageDlg(QString::fromUtf8(e.what()), TipoMsg::Warning, mbOK, &f);
            break;
        }
        fine(&f, alterazioni, MsgFineEsportazione(MsgExportDBFTerminato, percorso));
        break;
    default:
        esportaCartellaParadox(f, percorso, &alterazioni);
        fine(&f, alterazioni, MsgFineEsportazione(MsgExportExcelTerminato, percorso));
        break;
    }
}

void InstallaStrumentiEsporta()
{
    TQueryForm::Strumenti()[IdStrumento::Esporta] = [](TQueryForm &f) {
        if (auto *fb = dynamic_cast<TIBLQueryForm *>(&f))
            EsportaFirebird(*fb);
        else if (auto *px = dynamic_cast<TQelQueryForm *>(&f))
            EsportaParadox(*px);
    };
}

} // namespace curavel
