/*
 * Prints a query's answer, or pages of text already laid out, through a report library loaded anew
 * for each print, and opens that library's designer on a report project. Motore holds the
 * library's functions and one job; Stampa turns the answer's records into declared variables and
 * fields and keeps the running totals. A print follows a fixed order: declare the variables and a
 * first set of fields, start with the options dialog, send the records page by page, close the
 * fields, then end the print and show any preview. The request handler near the end chooses among
 * these prints and the designer.
 */
#include "query/StampaListe.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "foundation/ModelloQuery.h"
#include "foundation/RichiestaRicerca.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/Importo.h"
#include "platform/IniFile.h"
#include "platform/InterfacceLibrerie.h"
#include "platform/InterfacciaListe.h"
#include "platform/Paradox.h"
#include "query/CostruzioneSQL.h"
#include "query/GenTabStForm.h"
#include "query/GraficoForm.h"
#include "query/MotoreQuery.h"
#include "query/ParametriQuery.h"
#include "query/QueryForm.h"
#include "query/StampaQuery.h"
#include "query/TitStForm.h"

namespace curavel {

using namespace liste;

namespace {

// The library's buffers: names of 40 characters, title and note of 256,
// project names of 255 (each with its terminator).
constexpr int LunghezzaNome = 39, LunghezzaTesto = 255, LunghezzaProgetto = 254;

// Returns the converted bytes by value: a pointer taken from them with constData() lasts only for
// the calling expression unless the result is kept in a variable, as avvia and finePreview do.
QByteArray c(const QString &t, int massimo) { return t.left(massimo).toUtf8(); }

// The list interface of the report library, loaded for one print.
class Motore {
public:
    Motore() : lib_(QString::fromLatin1(LibreriaStampe))
    {
        // The chain stops at the first function not found, leaving the later pointers null and ok_
        // false. Nothing but Pronto() may then be used, so whoever builds a Motore asks it before
        // any other call.
        ok_ = risolvi(JobOpen, "LlJobOpen") && risolvi(JobClose, "LlJobClose") &&
              risolvi(SetDlgboxMode, "LlSetDlgboxMode") && risolvi(SetOption, "LlSetOption") &&
              risolvi(DefineVariableStart, "LlDefineVariableStart") &&
              risolvi(DefineVariableExt, "LlDefineVariableExtA") && risolvi(DefineFieldStart, "LlDefineFieldStart") &&
              risolvi(DefineFieldExt, "LlDefineFieldExtA") && risolvi(PrintWithBoxStart, "LlPrintWithBoxStartA") &&
              risolvi(PrintSetOption, "LlPrintSetOption") && risolvi(PrintOptionsDialog, "LlPrintOptionsDialogA") &&
              risolvi(Print, "LlPrint") && risolvi(PrintFields, "LlPrintFields") &&
              risolvi(PrintFieldsEnd, "LlPrintFieldsEnd") && risolvi(PrintSetBoxText, "LlPrintSetBoxTextA") &&
              risolvi(PrintEnd, "LlPrintEnd") && risolvi(PreviewDisplay, "LlPreviewDisplayA") &&
              risolvi(PreviewDeleteFiles, "LlPreviewDeleteFilesA") && risolvi(DefineLayout, "LlDefineLayoutA");
        if (!ok_) {
            MessageDlg("Errore nell'accesso alla DLL " + lib_.NomeFile(), TipoMsg::Error, mbOK);
            return;
        }
        job_ = JobOpen(-1);
        // the settings made at the start of every call
        SetDlgboxMode(job_, 10);
        SetOption(job_, 20, 1);
    }
    ~Motore()
    {
        // A job is closed only if one was opened. The member lib_ is destroyed after this body has
        // run, so the library is still there for the call.
        if (ok_ && job_ > 0)
            JobClose(job_);
    }
    bool Pronto() const { return ok_ && job_ > 0; }
    int Job() const { return job_; }

    void Variabile(const QString &nome, const QString &valore, int tipo = TipoTesto)
    {
        // Both temporaries made by c() live until the end of this statement, that is through the
        // whole call.
        DefineVariableExt(job_, c(nome, LunghezzaNome).constData(), c(valore, LunghezzaTesto).constData(), tipo,
                          nullptr);
    }
    void Campo(const QString &nome, const QString &valore, int tipo)
    {
        // Unlike a variable's value, a field's value is sent uncut; only its name is held to 39
        // characters. A "Totale." prefix takes 7 of them and leaves 32 for the field's own name.
        DefineFieldExt(job_, c(nome, LunghezzaNome).constData(), valore.toUtf8().constData(), tipo, nullptr);
    }

    // Null until the constructor resolves them. The signatures are written by hand and must match
    // the library's own, since the cast in risolvi checks nothing.
    int (*JobOpen)(int) = nullptr;
    void (*JobClose)(int) = nullptr;
    int (*SetDlgboxMode)(int, int) = nullptr;
    int (*SetOption)(int, int, int) = nullptr;
    int (*DefineVariableStart)(int) = nullptr;
    int (*DefineVariableExt)(int, const char *, const char *, int, const char *) = nullptr;
    int (*DefineFieldStart)(int) = nullptr;
    int (*DefineFieldExt)(int, const char *, const char *, int, const char *) = nullptr;
    int (*PrintWithBoxStart)(int, int, const char *, int, int, void *, const char *) = nullptr;
    int (*PrintSetOption)(int, int, int) = nullptr;
    int (*PrintOptionsDialog)(int, void *, const char *) = nullptr;
    int (*Print)(int) = nullptr;
    int (*PrintFields)(int) = nullptr;
    int (*PrintFieldsEnd)(int) = nullptr;
    int (*PrintSetBoxText)(int, const char *, int) = nullptr;
    int (*PrintEnd)(int, int) = nullptr;
    int (*PreviewDisplay)(int, const char *, const char *, void *) = nullptr;
    int (*PreviewDeleteFiles)(int, const char *, const char *) = nullptr;
    int (*DefineLayout)(int, void *, const char *, int, const char *) = nullptr;

private:
    template <class F>
    bool risolvi(F &f, const char *nome)
    {
        f = reinterpret_cast<F>(lib_.Funzione(nome));
        return f != nullptr;
    }
    LibreriaPerChiamata lib_;
    bool ok_ = false;
    int job_ = 0;
};

bool numerico(int tipo)
{
    return tipo == TipoCampo::Breve || tipo == TipoCampo::Intero || tipo == TipoCampo::Lungo ||
           tipo == TipoCampo::Virgola || tipo == TipoCampo::Decimale || tipo == TipoCampo::Valuta;
}

// The Paradox window totals only floats, small and long integers and
// currency: its BCD fields are printed as text.
bool sommabile(int tipo, bool paradox)
{
    // Long integers (Lungo) and Decimale are left out here, though a window on another database
    // totals both.
    if (paradox)
        return tipo == TipoCampo::Virgola || tipo == TipoCampo::Breve || tipo == TipoCampo::Valuta ||
               tipo == TipoCampo::Intero;
    return numerico(tipo);
}

QString numero(double v) { return FormatiLibreria().FloatToStr(v); }

// A number field's value: a NUMERIC's amount with the decimals it holds, a
// float column's double as it is.
QString numero(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Importo>())
        return TestoBreve(v.value<Importo>());
    return numero(v.toDouble()); // curavel-importi: consenti (a float or whole column)
}

// A date as the library's day number: days since 30/12/1899.
QString numeroGiorno(const QVariant &v)
{
    // A date, the day of a date-time, or a text that the library's formats read as a date;
    // anything else leaves d invalid and gives an empty string. 30/12/1899 itself gives 0 and
    // 01/01/1900 gives 2.
    QDate d;
    if (v.typeId() == QMetaType::QDate)
        d = v.toDate();
    else if (v.typeId() == QMetaType::QDateTime)
        d = v.toDateTime().date();
    else if (const auto x = FormatiLibreria().StrToDate(v.toString()))
        d = *x;
    if (!d.isValid())
        return {};
    return numero(double(QDate(1899, 12, 30).daysTo(d)));
}

// The running total of a field, summed as an amount: a float column's values
// each to their ten-thousandth, so that 0,1 + 0,2 is 0,3. A value beyond any
// amount turns the total into the nearest double's.
struct Totale {
    // The sum is held in esatto until oltre has a value; from then on oltre alone is the total,
    // and esatto is no longer read for it.
    Importo esatto;
    std::optional<double> oltre;
    void Aggiungi(const QVariant &v)
    {
        const auto i = Importo::DaValore(v);
        const int tipo = v.typeId();
        // A double, a float or an unsigned 64-bit integer that gives no amount is still a number
        // and goes on to the sum in doubles; a text or a NULL that gives none leaves the total as
        // it was.
        if (!i &&
            (v.isNull() || (tipo != QMetaType::Double && tipo != QMetaType::Float && tipo != QMetaType::ULongLong)))
            return; // NULL, or no number
        if (i && !oltre) {
            try {
                esatto += *i;
                return;
            } catch (const std::overflow_error &) {
            }
        }
        // Reached by a value that is no amount, by a sum that overflowed, and by every number
        // after either of them. The exact sum so far is carried over the first time only; later
        // values add to oltre.
        oltre = oltre.value_or(esatto.ToDouble()) + v.toDouble(); // curavel-importi: consenti (beyond any amount)
    }
    QString Testo() const { return oltre ? numero(*oltre) : esatto.Testo(); }
};

// The printed data set and its declarations.
class Stampa {
public:
    Stampa(TQueryForm &f, Motore &m, const OpzioniStampaLista &o) : f_(f), m_(m), o_(o), paradox_(f.Paradox())
    {
        // The description comes first: the presence of totals and the size of somme_ both derive
        // from it. somme_ runs parallel to d_.Campi, one entry for each field even if it is not
        // totalled. In the single-record view a printed line is one field of the record, so the
        // number of lines is that of TabRecTmp.
        d_ = DescriviStampa(f, o.Orizzontale, o.Font);
        totali_ = curavel::TotaliPresenti(d_);
        righe_ = f.VistaUnRecord() ? int(f.TabRecTmp().size()) : f.ContaRisposta();
        somme_.resize(d_.Campi.size());
    }
    int Righe() const { return righe_; }
    void AzzeraTotali()
    {
        // Needed between the trial declaration made before the start and the real print, because
        // Campi adds to the totals whenever it declares a record.
        for (Totale &t : somme_)
            t = Totale{};
    }

    void Variabili()
    {
        m_.DefineVariableStart(m_.Job());
        m_.Variabile(QStringLiteral("NumeraPagine"), o_.NumeraPagine ? QStringLiteral("Si") : QStringLiteral("No"));
        m_.Variabile(QStringLiteral("Titolo"), o_.Titolo);
        m_.Variabile(QStringLiteral("Note"), o_.Note);
    }

    // The fields of record `riga`; at the end (riga == Righe()) the totals.
    void Campi(int riga)
    {
        // Opens a new set of fields, so the whole set is declared at each call. With totals on, a
        // call for a record also adds its values to somme_: each record must be declared once per
        // print, and resending it after a page break must not pass through here again.
        m_.DefineFieldStart(m_.Job());
        const bool fine = riga >= righe_;
        for (size_t i = 0; i < d_.Campi.size(); ++i) {
            const CampoStampa &c = d_.Campi[i];
            const QVariant v = fine ? QVariant() : valore(riga, int(i));
            // Numbers, logicals and dates go out typed, with an empty string for NULL. Valuta, and
            // Decimale in a Paradox window, fall to the last branch and are sent as text, although
            // the total of a Valuta field is declared as a number.
            if (c.Tipo == TipoCampo::Breve || c.Tipo == TipoCampo::Intero || c.Tipo == TipoCampo::Lungo ||
                c.Tipo == TipoCampo::Virgola || (c.Tipo == TipoCampo::Decimale && !paradox_))
                m_.Campo(c.Nome, v.isNull() ? QString() : numero(v), TipoNumero);
            else if (c.Tipo == TipoCampo::Logico)
                m_.Campo(c.Nome, v.isNull() ? QString() : (v.toBool() ? "True" : "False"), TipoLogico);
            else if (c.Tipo == TipoCampo::Data)
                m_.Campo(c.Nome, v.isNull() ? QString() : numeroGiorno(v), TipoData);
            else
                m_.Campo(c.Nome, testo(v), TipoTesto);
        }
        // TipoRiga tells the project which kind of line it is receiving. At the end without totals
        // it is not declared; this happens when an answer with no records is declared through
        // Campi(0).
        if (!fine)
            m_.Campo(QStringLiteral("TipoRiga"), QStringLiteral("DETTAGLI"), TipoTesto);
        else if (totali_)
            m_.Campo(QStringLiteral("TipoRiga"), QStringLiteral("TOTALI"), TipoTesto);
        if (!totali_)
            return;
        for (size_t i = 0; i < d_.Campi.size(); ++i) {
            const CampoStampa &c = d_.Campi[i];
            if (!sommabile(c.Tipo, paradox_) || !c.Totale)
                continue;
            // Added before the total is declared, so a record carries the total up to and
            // including itself: values 10, 5 and 7 send 10, 15 and 22, and the closing totals
            // line, which adds nothing, sends 22 again.
            if (!fine)
                somme_[i].Aggiungi(valore(riga, int(i)));
            m_.Campo("Totale." + c.Nome, somme_[i].Testo(), TipoNumero);
        }
    }

    bool TotaliPresenti() const { return totali_; }

private:
    QVariant valore(int riga, int campo) const
    {
        // Here each line is a pair: column 0 is the field's name and any other column its value.
        // The normal view reads the answer by row and column instead.
        if (f_.VistaUnRecord()) {
            const RigaRecord &r = f_.TabRecTmp()[size_t(riga)];
            return campo == 0 ? r.NomeCampo : r.Dato;
        }
        return f_.Motore()->ValoreRisposta(riga, campo);
    }
    static QString testo(const QVariant &v)
    {
        // Bytes are read as UTF-8 text; every other kind takes the text the query's model gives
        // it.
        if (v.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        return TModelloQuery::Testo(v);
    }

    // Held by reference: the window, the engine and the options must outlive this object. Callers
    // declare the Motore before the Stampa, so it is also destroyed after it.
    TQueryForm &f_;
    Motore &m_;
    const OpzioniStampaLista &o_;
    const bool paradox_;
    DescrizioneStampa d_;
    bool totali_ = false;
    int righe_ = 0;
    std::vector<Totale> somme_;
};

// The start and the options dialog; false when nothing is to be printed.
bool avvia(Motore &m, const QString &progetto, int opzioni, const OpzioniStampaLista &o, bool paradox)
{
    // The hint about totals is added to the message only outside Paradox windows. The job must
    // already have its variables and fields declared when the print is started here.
    const QByteArray p = c(progetto, LunghezzaProgetto);
    const int esito = m.PrintWithBoxStart(m.Job(), OggettoLista, p.constData(), opzioni, ConBarraProgresso, o.Finestra,
                                          "Stampa in corso...");
    if (esito == ProgettoNonTrovato)
        MessageDlg("Attenzione: file " + progetto + " non trovato, impossibile continuare", TipoMsg::Warning, mbOK);
    else if (esito != Riuscito)
        MessageDlg("Attenzione: il file " + progetto + " non è un report valido per questa query" +
                       (paradox ? QString() : QStringLiteral("\r\nSugg.: controllare i campi con totali alla fine.")),
                   TipoMsg::Warning, mbOK);
    m.PrintSetOption(m.Job(), OpzioneCopie, -32768);
    return m.PrintOptionsDialog(m.Job(), o.Finestra, "Configurazione parametri di stampa") == Riuscito;
}

// Sends the fields until they fit: a page full starts a new page (its
// variables first when asked) and sends them again. A record that a fresh
// page cannot hold either would be sent for ever: false after the message.
template <class Dichiara>
bool mandaCampi(Motore &m, Dichiara &&ridichiara)
{
    // The fields declared last are sent as they stand and are not declared again by this function.
    // One page break is allowed for each record: page full, new page, second try; if that is
    // refused too, the caller must stop its loop.
    int esito = m.PrintFields(m.Job());
    bool paginaNuova = false;
    while (esito == PaginaPiena) {
        if (paginaNuova) {
            MessageDlg(MsgRecordTroppoAlto, TipoMsg::Warning, mbOK);
            return false;
        }
        ridichiara();
        m.Print(m.Job());
        paginaNuova = true;
        esito = m.PrintFields(m.Job());
    }
    return true;
}

void finePreview(Motore &m, const QString &progetto, int opzioni, const OpzioniStampaLista &o)
{
    // The print has to be ended before its preview can be shown, and the preview's files are
    // deleted only after the display. It is called for an interrupted print as well, so the pages
    // already made are still shown.
    m.PrintEnd(m.Job(), 0);
    if (opzioni == OpzioneAnteprima) {
        const QByteArray p = c(progetto, LunghezzaProgetto);
        m.PreviewDisplay(m.Job(), p.constData(), "", o.Finestra);
        m.PreviewDeleteFiles(m.Job(), p.constData(), "");
    }
}

void fineCampi(Motore &m)
{
    // Closing the list may itself need more room, and each page full starts another page. The
    // count bounds this: at the 10000th refusal the loop gives up, after 9999 new pages.
    int giri = 0;
    while (m.PrintFieldsEnd(m.Job()) == PaginaPiena && ++giri < 10000)
        m.Print(m.Job());
}

// Rounded to the nearest whole: 1 of 3 gives 33, 2 of 3 gives 67. With nothing to count it gives
// 100 and avoids a division by zero.
int percentuale(int contatore, int totale) { return totale > 0 ? int(std::lround(contatore * 100.0 / totale)) : 100; }

} // namespace

// One fixed name, so a newly generated project replaces the one before it.
QString FileProgettoGenerato() { return CartellaPropriaAccount() + "RVMTemp.lst"; }

void StampaReportLstAvanzato(TQueryForm &f, int opzioni, const QString &progettoDato, const OpzioniStampaLista &o)
{
    const QString progetto = FileSenzaMaiuscole(progettoDato);
    Motore m;
    if (m.Pronto()) {
        Stampa s(f, m, o);
        const TQueryForm::DisegnoSospeso disegno(f);
        // The answer's current row is noted before the print and restored after it, except in the
        // single-record view or when there was none.
        const int posizione = f.RigaCorrenteRisposta();
        int contatore = 1;
        s.Variabili();
        // A trial declaration: the library must know the names and types of the fields when it
        // opens the project. With an empty answer row 0 is already past the end, so the fields go
        // out without values.
        s.Campi(0);
        if (avvia(m, progetto, opzioni, o, f.Paradox())) {
            // Campi(0) above has already added the first record. Without this reset it would count
            // twice: a single record of 100 would total 200.
            s.AzzeraTotali();
            m.Print(m.Job());
            bool interrotta = false;
            for (int r = 0; r < s.Righe() && !interrotta; ++r) {
                m.PrintSetBoxText(m.Job(), "Preparazione alla stampa in corso...", percentuale(contatore, s.Righe()));
                ++contatore;
                s.Campi(r);
                // Only the variables are declared again for a new page. Calling Campi here would
                // add the same record to the totals a second time.
                interrotta = !mandaCampi(m, [&] { s.Variabili(); });
            }
            if (!interrotta && s.TotaliPresenti()) {
                // The index just past the last record makes Campi declare the totals line: empty
                // fields, TipoRiga set to TOTALI and the final sums.
                s.Campi(s.Righe());
                interrotta = !mandaCampi(m, [&] { s.Variabili(); });
            }
            if (!interrotta)
                fineCampi(m);
            finePreview(m, progetto, opzioni, o);
            if (posizione >= 0 && !f.VistaUnRecord())
                f.VaiARigaRisposta(posizione);
        }
    }
    QFile::remove(f.Impostazioni().CartellaLavoro + "Stampe/RVMTemp.lst");
    // Makes the next opening of the designer without a report name generate the project again; it
    // is cleared even when the library could not be loaded or the print was cancelled.
    f.UltimaStampa().ProgettoReportAttuale = false;
}

void StampaReportLSTStandard(TQueryForm &f, int opzioni, const QString &progettoDato, const std::vector<int> &pagine,
                             const std::vector<RigaTesto> &righe, const OpzioniStampaLista &o)
{
    const QString progetto = FileSenzaMaiuscole(progettoDato);
    Motore m;
    if (!m.Pronto())
        return;
    auto variabili = [&](int pagina) {
        m.DefineVariableStart(m.Job());
        m.Variabile(QStringLiteral("NumeroPagina"), QString::number(pagina), TipoNumero);
    };
    auto campi = [&](const RigaTesto &r) {
        m.DefineFieldStart(m.Job());
        m.Campo(QStringLiteral("NumeroPagina"), QString::number(r.Pagina), TipoNumero);
        m.Campo(QStringLiteral("NumeroRiga"), QString::number(r.Riga), TipoNumero);
        m.Campo(QStringLiteral("TipoRiga"), QString(), TipoNumero);
        m.Campo(QStringLiteral("Descrizione"), r.Descrizione, TipoTesto);
    };
    // First values for the start, taken from the first page and line, or page 0 and a blank line
    // when there are none.
    variabili(pagine.empty() ? 0 : pagine.front());
    campi(righe.empty() ? RigaTesto{} : righe.front());
    if (!avvia(m, progetto, opzioni, o, f.Paradox()))
        return;
    // Progress counts every pairing of page and line, since each page goes through all the lines.
    // With 3 pages and 120 lines the total is 360, and the 60th line on the second page is step
    // 180, or 50%.
    const int totale = int(pagine.size() * righe.size());
    int contatore = 1;
    bool interrotta = false;
    for (size_t p = 0; p < pagine.size() && !interrotta; ++p) {
        variabili(pagine[p]);
        m.Print(m.Job());
        for (const RigaTesto &r : righe) {
            m.PrintSetBoxText(m.Job(), "Stampa in corso...", percentuale(contatore, totale));
            // Lines need not be grouped by page, but within a page they print in the order given.
            // A line whose page is not listed in pagine is never printed.
            if (r.Pagina == pagine[p]) {
                campi(r);
                // Nothing to declare again: if a page's lines overflow onto a further sheet,
                // NumeroPagina keeps the same value there.
                if (!mandaCampi(m, [] {})) {
                    interrotta = true;
                    break;
                }
            }
            ++contatore;
        }
    }
    if (!interrotta)
        fineCampi(m);
    finePreview(m, progetto, opzioni, o);
}

bool LeggiTabelleTesto(TabellaParadox &t, TabellaParadox &r, std::vector<int> &pagine, std::vector<RigaTesto> &righe)
{
    // Emptied first, then filled in the tables' own order. A ParadoxError is shown and gives
    // false, possibly with the vectors partly filled, so callers use them only after true. The
    // tables are the caller's: they must be open already, and their position moves.
    pagine.clear();
    righe.clear();
    try {
        for (t.First(); !t.Eof(); t.Next())
            pagine.push_back(t.Valore(QStringLiteral("NumeroPagina")).toInt());
        for (r.First(); !r.Eof(); r.Next())
            righe.push_back({r.Valore(QStringLiteral("NumeroPagina")).toInt(),
                             r.Valore(QStringLiteral("NumeroRiga")).toInt(), r.Testo(QStringLiteral("Descrizione"))});
    } catch (const ParadoxError &e) {
        MessageDlg(QString::fromUtf8(e.what()), TipoMsg::Error, mbOK);
        return false;
    }
    return true;
}

bool LeggiTabelleTesto(const QString &fileTestate, const QString &fileRighe, std::vector<int> &pagine,
                       std::vector<RigaTesto> &righe)
{
    pagine.clear();
    righe.clear();
    try {
        // Opening is inside the try too, so a file that cannot be opened is reported like a failed
        // read. The tables are local to the block and go when it is left.
        TabellaParadox t;
        t.Apri(fileTestate);
        for (t.First(); !t.Eof(); t.Next())
            pagine.push_back(t.Valore(QStringLiteral("NumeroPagina")).toInt());
        TabellaParadox r;
        r.Apri(fileRighe);
        for (r.First(); !r.Eof(); r.Next())
            righe.push_back({r.Valore(QStringLiteral("NumeroPagina")).toInt(),
                             r.Valore(QStringLiteral("NumeroRiga")).toInt(), r.Testo(QStringLiteral("Descrizione"))});
    } catch (const ParadoxError &e) {
        MessageDlg(QString::fromUtf8(e.what()), TipoMsg::Error, mbOK);
        return false;
    }
    return true;
}

void StampaReportCrystal(TQueryForm &f, const QString &modello, const QString &fileTestate, const QString &fileRighe,
                         const OpzioniStampaLista &o)
{
    std::vector<int> pagine;
    std::vector<RigaTesto> righe;
    if (LeggiTabelleTesto(fileTestate, fileRighe, pagine, righe))
        StampaReportCrystal(f, modello, pagine, righe, o);
}

void StampaReportCrystal(TQueryForm &f, const QString &modello, const std::vector<int> &pagine,
                         const std::vector<RigaTesto> &righe, const OpzioniStampaLista &o)
{
    QString progetto;
    // Only the last extension is dropped and case is ignored: "text.rpt" matches, "TEXT.old.rpt"
    // does not. For this model a project is generated; for any other the file must already exist.
    if (QFileInfo(modello).completeBaseName().compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0) {
        // the lines as they were laid out, column under column
        FontStampa fisso = o.Font;
        // A font of fixed character width keeps columns aligned by spaces in line. The change is
        // made on a copy, so the caller's options stay as they are.
        fisso.Nome = QStringLiteral("Courier New");
        fisso.Punti = 8;
        // the account's own, as the generated project
        progetto = CartellaPropriaAccount() + "TEXT.lst";
        // Opening a file for writing does not create missing folders, so the folder is made first.
        QDir().mkpath(CartellaPropriaAccount());
        // Local to this branch on purpose: leaving it closes the file and flushes its text to disk
        // before the print below opens the project.
        QFile file(progetto);
        if (!file.open(QIODevice::WriteOnly) || file.write(TestoProgettoStandard(fisso).toUtf8()) < 0) {
            MessageDlg(MsgBinCrw, TipoMsg::Warning, mbOK);
            return;
        }
    } else {
        progetto = FileSenzaMaiuscole(modello);
        if (!QFileInfo(progetto).isFile()) {
            MessageDlg(MsgBinCrw, TipoMsg::Warning, mbOK);
            return;
        }
    }
    StampaReportLSTStandard(f, OpzioneAnteprima, progetto, pagine, righe, o);
}

namespace {

bool stampaRisposta(QWidget *w, const RichiestaStampaQuery &r)
{
    // False means that no print was attempted: missing window or options, missing or unreadable
    // tables, a project that could not be generated, or an unknown type. True does not tell
    // whether the user went through with the print.
    if (!r.Finestra || !r.Opzioni)
        return false;
    TQueryForm &f = *r.Finestra;
    OpzioniStampaLista o;
    o.Titolo = f.UltimaStampa().TitoloStampa;
    o.Note = f.UltimaStampa().NoteStampa;
    o.NumeraPagine = f.UltimaStampa().NumeraPagine;
    o.Orizzontale = r.Opzioni->Orientamento() == 1;
    o.Font = FontDiStampa(r.Opzioni->FontStampa);
    o.Finestra = w;
    // Editing is dealt with before the type is looked at, and needs neither the text tables nor a
    // generated project from this request.
    if (r.Cosa == RichiestaStampaQuery::Operazione::EditaReport) {
        ButtonEditReportClick(f, r.Opzioni->EditNomeReport->text().trimmed(), o);
        return true;
    }
    std::vector<int> pagine;
    std::vector<RigaTesto> righe;
    switch (r.Tipo) {
    case 0:
        if (r.GeneraProgetto && !CreaFileLSTAvanzato(f, r.Progetto, o.Orizzontale, o.Font))
            return false;
        StampaReportLstAvanzato(f, OpzioneAnteprima, r.Progetto, o);
        return true;
    case 1:
        // The tables are read before any project is generated, so a read failure leaves the last
        // generated file untouched.
        if (!r.Tabelle ||
            !LeggiTabelleTesto(r.Tabelle->TabTestatT.Tabella, r.Tabelle->TabRigheT.Tabella, pagine, righe))
            return false;
        if (r.GeneraProgetto && !CreaFileLSTStandard(f, r.Progetto, o.Font))
            return false;
        StampaReportLSTStandard(f, OpzioneAnteprima, r.Progetto, pagine, righe, o);
        return true;
    case 2:
        if (!r.Tabelle ||
            !LeggiTabelleTesto(r.Tabelle->TabTestatT.Tabella, r.Tabelle->TabRigheT.Tabella, pagine, righe))
            return false;
        StampaReportCrystal(f, r.Progetto, pagine, righe, o);
        return true;
    default: return false;
    }
}

} // namespace

// Must run before the first print request, which reaches this code only through the function
// stored here.
void InstallaStampaRispostaQuery() { StampaRispostaQuery() = stampaRisposta; }

void ButtonEditReportClick(TQueryForm &f, const QString &nomeReport, const OpzioniStampaLista &o)
{
    Motore m;
    if (!m.Pronto())
        return;
    QString progetto;
    if (nomeReport.isEmpty()) {
        // A last project of another type cannot serve as the generated one, so the flag is cleared
        // to force a new file. If the flag is still set, the existing file is opened as it is, and
        // changes made to it in the designer are kept.
        if (f.UltimaStampa().TipoUltimoProgetto != 0)
            f.UltimaStampa().ProgettoReportAttuale = false;
        progetto = FileSenzaMaiuscole(FileProgettoGenerato());
        if (!f.UltimaStampa().ProgettoReportAttuale && !CreaFileLSTAvanzato(f, progetto, o.Orizzontale, o.Font))
            return;
    } else
        progetto = FileSenzaMaiuscole(f.Impostazioni().CartellaBin + "Report/" + nomeReport + ".lst");
    Stampa s(f, m, o);
    // The designer offers what is declared here, so the declarations come before DefineLayout. No
    // print is started: a sample line, or the first record, is enough to supply names, types and
    // values.
    s.Variabili();
    m.DefineFieldStart(m.Job());
    if (f.UltimaStampa().TipoUltimoProgetto == 1)
        m.Campo(QStringLiteral("Descrizione"), QStringLiteral("Riga di prova"), TipoTesto);
    else
        s.Campi(std::min(0, s.Righe()));
    const QByteArray p = c(progetto, LunghezzaProgetto);
    m.DefineLayout(m.Job(), o.Finestra, "Design Lists", OggettoLista, p.constData());
}

} // namespace curavel
