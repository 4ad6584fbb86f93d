// The lines page's agenda commands: booking the lines into free slots and
// freeing the slots again.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "clinical/OperazioniTerapie.h"
#include "clinical/TerapieFissaAppForm.h"
#include "clinical/TerapieForm.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ScrittureAgenda.h"
#include "foundation/TabXForm.h"
#include "patients/DataModuleClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString NessunaRiga = QStringLiteral("Nessuna riga presente");
const QString ErroreLiberazione = QStringLiteral("Errore interno durante la liberazione dell'appuntamento:\r");
const QString NessunCollegato = QStringLiteral("Nessun appuntamento collegato alle righe del ciclo di cura");

// Runs one unit of work in its own no-wait transaction; a lock conflict is
// retried until the wait is over, then it raises like any failure. The work
// commits or nothing of it stays.
void EseguiConAttesa(IBDatabase *db, const std::function<void(IBTransaction &)> &lavoro)
{
    QElapsedTimer attesa;
    attesa.start();
    for (;;) {
        TransazionePropria tr(nullptr, db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        tr.StartTransaction();
        try {
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            lavoro(tr);
            g.Conferma();
            return;
        } catch (const IBError &e) {
            if (!e.ConflittoLock() || attesa.elapsed() >= TTerapieForm::AttesaMassimaBloccoMs)
                throw;
        }
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
}

// The client's data written into a booked slot.
struct DatiPrenotazione {
    QString Cliente, Nome, Telefono, Note, Note1;
};

QString taglia(const QString &t, int n) { return t.left(n); }

// The plan's client as the booked slots show it: the notes carry the
// classifications the settings ask for.
DatiPrenotazione leggiDatiPrenotazione(TTabXForm *tx, const QString &id)
{
    DatiPrenotazione dati;
    const std::optional<ClientePrenotazione> c = LeggiClientePrenotazione(tx->IBDatabase1(), id.toLongLong());
    if (!c)
        return dati;
    dati.Cliente = c->codice;
    dati.Nome = c->ragioneSociale;
    QString note = c->note;
    note.replace('\r', ' ').replace('\n', ' ');
    const QString class1 = c->classe1;
    if (Impostazione::Attiva(tx, Chiave::OpzioneInfortunistica) && !class1.isEmpty())
        note = class1 + " " + note;
    dati.Note = taglia(note, 40);
    const QString r1 = Impostazione::Testo(tx, Chiave::RiportaClass1InAge);
    const QString r2 = Impostazione::Testo(tx, Chiave::RiportaClass2InAge);
    QString note1 = r1 == QLatin1String("1")   ? class1.trimmed()
                    : r1 == QLatin1String("2") ? c->descrizioneClasse1.trimmed()
                                               : QString();
    const QString seconda = r2 == QLatin1String("1")   ? c->classe2.trimmed()
                            : r2 == QLatin1String("2") ? c->descrizioneClasse2.trimmed()
                                                       : QString();
    if (r2 == QLatin1String("1") || r2 == QLatin1String("2"))
        note1 = note1.isEmpty() ? seconda : note1 + " " + seconda;
    dati.Note1 = taglia(note1, 40);
    return dati;
}

// The booking's columns; the optional ones only when they hold a text.
// The first, the service, is set per line.
ValoriAppuntamento valoriPrenotazione(TTabXForm *tx, const DatiPrenotazione &dati)
{
    ValoriAppuntamento prenotazione = {
        {QStringLiteral("CODICEPRESTAZIONE"), QVariant(), {}},
        {QStringLiteral("CODICECLIENTE"), dati.Cliente, {}},
        {QStringLiteral("OPERATORE"), tx->GetNumUser(), {}},
        {QStringLiteral("DATAULTIMAMODIFICA"), QVariant(), QStringLiteral("CURRENT_DATE")}};
    for (const auto &[colonna, valore] :
         {std::pair{QStringLiteral("NOTE"), dati.Note}, std::pair{QStringLiteral("COGNOMENOME"), dati.Nome},
          std::pair{QStringLiteral("TEL"), dati.Telefono}, std::pair{QStringLiteral("NOTE1"), dati.Note1}})
        if (!valore.isEmpty())
            prenotazione.push_back({colonna, valore, {}});
    return prenotazione;
}

// The line paired with a slot (the last one of that number).
const TTerapieFissaAppForm::Prestazione *
prestazioneDellaRiga(const std::vector<TTerapieFissaAppForm::Prestazione> &righe, int numeroRiga)
{
    const TTerapieFissaAppForm::Prestazione *p = nullptr;
    for (const auto &r : righe)
        if (r.NumeroRiga == numeroRiga)
            p = &r;
    return p;
}

// How far a booking went: Libero when it is done.
enum class EsitoPrenotazione { Libero, Occupato, ErroreAgenda, ErroreRiga };

// Books one slot for its line; the booking and the line's link commit
// together or not at all.
EsitoPrenotazione prenotaPosto(IBDatabase *db, qint64 id, const TTerapieFissaAppForm::Appuntamento &a,
                               const TTerapieFissaAppForm::Prestazione &p, ValoriAppuntamento &prenotazione)
{
    EsitoPrenotazione esito = EsitoPrenotazione::Libero;
    try {
        EseguiConAttesa(db, [&](IBTransaction &tr) {
            esito = EsitoPrenotazione::Libero;
            if (!PostoAgendaLibero(&tr, a.Data, p.Professionista, a.CodiceStanza, a.Ora)) {
                esito = EsitoPrenotazione::Occupato;
                return;
            }
            esito = EsitoPrenotazione::ErroreAgenda;
            prenotazione.front().valore = p.Prestazione;
            ScrittureAppuntamenti().AggiornaInTransazione(&tr, {a.IDScheda, a.Ora, a.CodiceStanza}, prenotazione);
            esito = EsitoPrenotazione::ErroreRiga;
            // the plan's line takes the slot's date and time and keeps the link to it
            CollegaRigaAlPosto(&tr, id, a.NumeroRiga, a.Data, a.Ora, a.IDScheda, a.CodiceStanza);
            esito = EsitoPrenotazione::Libero;
        });
    } catch (const IBError &) {
        // failed before the slot was read, or at the commit: nothing was booked
        if (esito == EsitoPrenotazione::Libero)
            esito = EsitoPrenotazione::ErroreAgenda;
    }
    return esito;
}

} // namespace

int TTerapieForm::AttesaMassimaBloccoMs = 3000;

QString TTerapieForm::clienteTerapia(const QString &id) { return ClientePiano(TabX()->IBDatabase1(), id.toLongLong()); }

void TTerapieForm::FissaAppuntamenti()
{
    if (solaLettura_)
        return;
    if (modificata_ && !MemorizzazioneLista())
        return;
    const QString id = idTerapia_;
    TTabXForm *tx = TabX();
    IBDatabase *db = tx->IBDatabase1();
    if (!PianoConDate(db, id.toLongLong())) {
        Avviso(QStringLiteral("E' necessario specificare prima un range date per il ciclo di cura"), this);
        return;
    }
    std::unique_ptr<TTerapieFissaAppForm> dialogo(new TTerapieFissaAppForm(this, id, RifDataModule));
    if (ExecModal(dialogo.get()) != mrOk)
        return;

    TInfoElabForm info(this);
    info.setWindowTitle(QStringLiteral("Comunicazione applicazione"));
    info.Label1->setText(QStringLiteral("Assegnazione appuntamenti"));
    info.BarraProgresso->setValue(0);
    info.ButtonAnnulla->hide();
    info.Mostra();

    // the client's data, read once
    DatiPrenotazione dati = leggiDatiPrenotazione(tx, id);
    if (!dati.Cliente.isEmpty())
        Clienti(DataModule()).DecodificaTelefonoNote(dati.Cliente, dati.Telefono);
    ValoriAppuntamento prenotazione = valoriPrenotazione(tx, dati);

    // the loop writes the lines itself
    bloccoLista_.Rilascia();
    QStringList fallite;
    const auto &appuntamenti = dialogo->MemTabAppuntamenti;
    for (size_t i = 0; i < appuntamenti.size(); ++i) {
        info.Avanzamento(qint64(i), qint64(appuntamenti.size()));
        const TTerapieFissaAppForm::Appuntamento &a = appuntamenti[i];
        if (a.NumeroRiga == 0)
            continue;
        const TTerapieFissaAppForm::Prestazione *p = prestazioneDellaRiga(dialogo->MemTabPrestazioni, a.NumeroRiga);
        if (!p)
            continue;
        const QString voce = "Riga " + QString::number(a.NumeroRiga) + " : appuntamento alle ore " +
                             (a.Ora.isNull() ? QString() : a.Ora.toTime().toString("hh:mm:ss")) + " del " +
                             FormatiLibreria().DateToStr(a.Data) + " (stanza " + a.CodiceStanza.toString();
        const EsitoPrenotazione esito = prenotaPosto(db, id.toLongLong(), a, *p, prenotazione);
        if (esito == EsitoPrenotazione::Occupato)
            fallite << voce + ") non trovato o non più disponibile";
        else if (esito == EsitoPrenotazione::ErroreAgenda)
            fallite << voce + ") errore interno durante l'assegnazione (riga appuntamento)";
        else if (esito == EsitoPrenotazione::ErroreRiga)
            fallite << voce + ") errore interno durante l'assegnazione (riga ciclo di cura)";
    }
    info.close();
    VaiAllaListaTerapie();
    if (!fallite.isEmpty()) {
        QStringList voci;
        for (const QString &f : fallite)
            voci << "\"" + f + "\"";
        Avviso("Attenzione.\r\rper le seguenti righe non è stato possibile fissare l'appuntamento\r\r" +
                   voci.join('\r'),
               this);
    }
}

TTerapieForm::EsitoLiberazione TTerapieForm::LiberaAppuntamento(const RigaCollegata &riga, const QString &cliente,
                                                                bool silenzioso)
{
    IBDatabase *db = TabX()->IBDatabase1();
    const ChiaveAppuntamento posto{riga.idScheda, riga.ora, riga.codiceStanza};
    bool presente = false;
    {
        // a slot the agenda deleted holds nothing of the plan's any more
        LetturaIsolata lettura(db);
        presente = PostoAgendaPresente(&lettura.Transazione(), riga.idScheda, riga.ora, riga.codiceStanza);
    }
    // refused while an agenda user edits the slot; released at once
    if (presente && !BloccoAgeRig(DataModule(), riga.idScheda.toString(), riga.ora.toString("hh:mm:ss"),
                                  riga.codiceStanza.toString(), silenzioso))
        return {Liberazione::Rifiutato, {}};
    bool liberato = false;
    try {
        // freed and unlinked together: no line stays linked to a freed slot
        EseguiConAttesa(db, [&](IBTransaction &tr) {
            // a slot that now holds somebody else is not this plan's any more
            liberato = presente && ScrittureAppuntamenti().LiberaInTransazione(&tr, posto, cliente) > 0;
            ScollegaRiga(&tr, idTerapia_.toLongLong(), riga.numeroRiga);
        });
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        if (!silenzioso)
            MessageDlg(ErroreLiberazione + e.Messaggio(), TipoMsg::Error, mbOK, this);
        // a lock outlasting the wait is another operator's; anything else the engine's refusal
        return {e.ConflittoLock() ? Liberazione::Rifiutato : Liberazione::Errore, e.Messaggio()};
    }
    return {liberato ? Liberazione::Liberato : Liberazione::AltroCliente, {}};
}

namespace {
QString avvisoAltroCliente(const QStringList &righe)
{
    return "L'appuntamento in agenda collegato alle seguenti righe è ora occupato da un altro cliente, è già "
           "stato liberato o non esiste più: l'agenda non è stata modificata e il collegamento delle righe è stato "
           "rimosso.\r" +
           righe.join('\r');
}

// The lines whose slot another operator holds, said once at the end.
QString avvisoNonLiberate(const QStringList &righe)
{
    return "Non è stato possibile liberare l'appuntamento in agenda collegato alle seguenti righe, in uso da parte di "
           "un altro operatore: le righe restano collegate, ripetere l'operazione più tardi.\r" +
           righe.join('\r');
}

// The lines the engine refused to free, said once at the end: each reason
// followed by the lines it stopped.
class RigheInErrore {
public:
    void Aggiungi(const QString &voce, const QString &motivo)
    {
        auto i = std::find_if(motivi_.begin(), motivi_.end(), [&](const auto &m) { return m.first == motivo; });
        if (i == motivi_.end())
            motivi_.push_back({motivo, {voce}});
        else
            i->second << voce;
    }
    bool Vuota() const { return motivi_.empty(); }
    void Mostra(QWidget *parent) const
    {
        if (motivi_.empty())
            return;
        QStringList blocchi;
        for (const auto &[motivo, righe] : motivi_)
            blocchi << motivo + '\r' + righe.join('\r');
        MessageDlg(ErroreLiberazione + blocchi.join(QStringLiteral("\r\r")), TipoMsg::Error, mbOK, parent);
    }

private:
    std::vector<std::pair<QString, QStringList>> motivi_;
};
} // namespace

std::vector<int> TTerapieForm::liberaPerEliminazione(const std::vector<int> &posizioni)
{
    const QString cliente = clienteTerapia(idTerapia_);
    std::vector<int> tenute;
    QStringList nonLiberate;
    RigheInErrore errori;
    // the lines are written outside the plan's lock, taken again at the end
    bloccoLista_.Rilascia();
    for (int i : posizioni) {
        const RigaTerapia &r = TableLista[i];
        if (!collegata(r))
            continue;
        const QString voce = "Riga " + QString::number(r.NumeroRiga);
        const EsitoLiberazione esito =
            LiberaAppuntamento({r.NumeroRiga, r.Age_IDScheda, r.Age_Ora.toTime(), r.Age_CodiceStanza}, cliente, true);
        if (esito.esito == Liberazione::Rifiutato)
            nonLiberate << voce;
        else if (esito.esito == Liberazione::Errore)
            errori.Aggiungi(voce, esito.motivo);
        else
            continue;
        tenute.push_back(i);
    }
    riprendiBlocco();
    if (!nonLiberate.isEmpty())
        Avviso(avvisoNonLiberate(nonLiberate), this);
    errori.Mostra(this);
    return tenute;
}

void TTerapieForm::LiberaAppuntamentoCorrente()
{
    if (solaLettura_)
        return;
    if (TableLista.empty() || corrente_ < 0) {
        Avviso(NessunaRiga, this);
        return;
    }
    if (modificata_ && !MemorizzazioneLista())
        return;
    const RigaTerapia r = TableLista[corrente_];
    if (r.Age_IDScheda.isNull() || r.Age_Ora.isNull() || r.Age_CodiceStanza.isNull()) {
        Avviso(QStringLiteral("La riga selezionata non è collegata ad appuntamenti"), this);
        return;
    }
    if (!Conferma(QStringLiteral("Liberare l'appuntamento corrente?"), this))
        return;
    // the line is written outside the plan's lock, taken again at once
    bloccoLista_.Rilascia();
    const Liberazione esito = LiberaAppuntamento({r.NumeroRiga, r.Age_IDScheda, r.Age_Ora.toTime(), r.Age_CodiceStanza},
                                                 clienteTerapia(idTerapia_))
                                  .esito;
    riprendiBlocco();
    if (esito == Liberazione::Rifiutato || esito == Liberazione::Errore)
        return;
    // the archive's line lost its link with the slot
    RigaTerapia &riga = TableLista[corrente_];
    riga.Age_IDScheda = riga.Age_Ora = riga.Age_CodiceStanza = QVariant();
    aggiornaGriglia();
    if (esito == Liberazione::Liberato)
        MessageDlg(QStringLiteral("Appuntamento liberato"), TipoMsg::Information, mbOK, this);
    else
        Avviso(avvisoAltroCliente({"Riga " + QString::number(r.NumeroRiga)}), this);
}

void TTerapieForm::LiberaTuttiAppuntamenti()
{
    if (solaLettura_)
        return;
    if (TableLista.empty()) {
        Avviso(NessunaRiga, this);
        return;
    }
    if (modificata_ && !MemorizzazioneLista())
        return;
    const QString id = idTerapia_;
    IBDatabase *db = TabX()->IBDatabase1();
    // the page is loaded again at the end, under a lock taken afresh
    auto ricarica = [this] {
        bloccoLista_.Rilascia();
        VaiAllaListaTerapie();
    };
    std::vector<RigaCollegata> righe;
    int opzione = 2;
    {
        // each read in a snapshot of its own, ended before the dialog it leads to
        int totale = 0;
        {
            LetturaIsolata lettura(db);
            totale = ContaRigheCollegate(&lettura.Transazione(), id.toLongLong());
        }
        if (totale == 0) {
            Avviso(NessunCollegato, this);
            ricarica();
            return;
        }
        TTerapieLiberaAppForm scelta(this);
        if (ExecModal(&scelta) != mrOk) {
            ricarica();
            return;
        }
        opzione = scelta.RadioOpzioni->ItemIndex();
        LetturaIsolata lettura(db);
        // the first choice keeps the physiotherapy professionals, the second the others
        righe = LeggiRigheCollegate(&lettura.Transazione(), id.toLongLong(),
                                    opzione == 0   ? std::optional<bool>(true)
                                    : opzione == 1 ? std::optional<bool>(false)
                                                   : std::nullopt);
    }
    if (righe.empty()) {
        Avviso(opzione == 0   ? QStringLiteral("Nessun appuntamento di tipo fisioterapia collegato alle righe del "
                                                 "ciclo di cura")
               : opzione == 1 ? QStringLiteral("Nessun appuntamento di tipo visita collegato alle righe del ciclo di "
                                               "cura")
                              : NessunCollegato,
               this);
        ricarica();
        return;
    }
    const QString cliente = clienteTerapia(id);
    bloccoLista_.Rilascia();
    // a line that cannot be freed is named at the end; the others go on
    QStringList altroCliente, nonLiberate;
    RigheInErrore errori;
    for (const RigaCollegata &r : righe) {
        const QString voce = "Riga " + QString::number(r.numeroRiga);
        const EsitoLiberazione esito = LiberaAppuntamento(r, cliente, true);
        if (esito.esito == Liberazione::Rifiutato)
            nonLiberate << voce;
        else if (esito.esito == Liberazione::Errore)
            errori.Aggiungi(voce, esito.motivo);
        else if (esito.esito == Liberazione::AltroCliente)
            altroCliente << voce;
    }
    ricarica();
    if (!altroCliente.isEmpty())
        Avviso(avvisoAltroCliente(altroCliente), this);
    if (!nonLiberate.isEmpty())
        Avviso(avvisoNonLiberate(nonLiberate), this);
    errori.Mostra(this);
    if (nonLiberate.isEmpty() && errori.Vuota())
        MessageDlg(QStringLiteral("Appuntamenti liberati"), TipoMsg::Information, mbOK, this);
}

} // namespace curavel
