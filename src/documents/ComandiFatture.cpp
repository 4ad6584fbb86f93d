// The commands of the document window's header page: new documents, edit,
// delete, refresh, save and cancel of the header, the split among
// professionals, the medical report and the transfer of a pre-invoice.
#include <QPushButton>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "documents/ProfRipForm.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/RVMGrid.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/ScadenzeContabilita.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {
const QString NessunRecord = QStringLiteral("Nessun record selezionato");
}

void TFattureForm::collegaComandi()
{
    TFrameFattureEdit1 *e1 = FrameFattureEdit1_1;
    TFrameFattureEdit2 *e2 = FrameFattureEdit2_1;
    Collega(e1->ButtonNuovo, &QPushButton::clicked, this, [this] { Nuovo(0); });
    Collega(e1->ButtonNuovoPers, &QPushButton::clicked, this, [this] { NuovoPers(); });
    Collega(e1->ButtonEdit, &QPushButton::clicked, this, [this] { Edita(); });
    Collega(e1->ButtonElimina, &QPushButton::clicked, this, [this] { Elimina(); });
    Collega(e1->ButtonAggiorna, &QPushButton::clicked, this, [this] { Aggiorna(); });
    Collega(e1->ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(e1->ButtonRicerche, &QPushButton::clicked, this, [this] { CambiaPagina(2); });
    Collega(e1->ButtonGeneroReferto, &QPushButton::clicked, this, [this] { GeneraReferto(); });
    Collega(e1->ButtonRipartizioni, &QPushButton::clicked, this, [this] { Ripartizioni(); });
    Collega(e1->ButtonPreFatture, &QPushButton::clicked, this, [this] { PreFatture(); });
    Collega(e1->ButtonRitornaBrimo, &QPushButton::clicked, this, [this] { RitornaPreventivoBrimo()(this); });
    Collega(e2->ButtonMemorizza, &QPushButton::clicked, this, [this] { Memorizzazione(); });
    Collega(e2->ButtonAnnulla, &QPushButton::clicked, this, [this] { Annulla(); });
    Collega(e2->ButtonTesto, &QPushButton::clicked, this, [this] { TestoDaEditazione(); });
    Collega(e1->ButtonScadenze, &QPushButton::clicked, this, [this] { GestioneScadenze(); });
    Collega(e1->ButtonVisualizza, &QPushButton::clicked, this, [this] { StampaDocumento(true); });
    Collega(e1->ButtonStampa, &QPushButton::clicked, this, [this] { StampaDocumento(false); });
    Collega(e2->ButtonScadenze, &QPushButton::clicked, this, [this] {
        if (Conferma(QStringLiteral("Attenzione: per passare alla scadenze è necessario salvare prima le modifiche. "
                                    "Procedere?"),
                     this) &&
            Memorizzazione())
            GestioneScadenze();
    });
}

bool TFattureForm::documentoPresente(const QString &avviso)
{
    if (QueryFatture->Active() && !QueryFatture->IsEmpty())
        return true;
    Avviso(avviso, this);
    return false;
}

QString TFattureForm::campoCorrente(const char *colonna) const
{
    return QueryFatture->FieldByName(QString::fromLatin1(colonna)).AsString();
}

BloccoRiga TFattureForm::bloccaDocumento(const QString &id, bool silenzioso)
{
    return BloccoDi(DataModule(), tipo_->blocco, {id}, silenzioso);
}

// ---------------------------------------------------------------- new, edit

void TFattureForm::Nuovo(int tipoIva)
{
    QString id;
    const EsitoDocumento inserito =
        Documenti(DataModule())
            .InserisciDocumento(TipoDocumento, id, tipoIva, Documenti(DataModule()).Oggi(), ProfessionistaDocumenti);
    MostraSegnalazione(inserito.Messaggio(), this);
    if (!inserito)
        return;
    CodiceCorrente = id;
    // the numbered document is the key row
    protocollo_.Inserito(id);
    SettaggioInterfaccia(StatoEdit::Inserimento);
}

// Given up, it goes only while it is the last of its numbers; kept, the reason is told.
bool TFattureForm::annullaNuovo(const QString &id)
{
    MostraSegnalazione(Documenti(DataModule()).AnnullaNuovo(TipoDocumento, id).Messaggio(), this);
    return true;
}

void TFattureForm::NuovoPers()
{
    TPersFattForm dialogo(this);
    if (ExecModal(&dialogo) == mrOk)
        Nuovo(dialogo.ItemIndex());
}

void TFattureForm::Edita()
{
    if (!documentoPresente(MessaggiEditazione::PremereNuovo))
        return;
    if (campoCorrente("PUNTEGGIO") == QLatin1String("1")) {
        Avviso(QStringLiteral("Il documento corrente è già stato contabilizzato: impossibile modificarlo"), this);
        return;
    }
    const QString tipoFatt = campoCorrente("TIPOFATT");
    if (tipoFatt == QLatin1String("STD MOLTI")) {
        Avviso(QStringLiteral("Attenzione: non è possibile modificare una fattura con delle interne collegate. "
                              "Azzerare prima il testo"),
               this);
        return;
    }
    if (tipoFatt == QLatin1String("INT UNO")) {
        Avviso(
            QStringLiteral("Attenzione: non è possibile modificare una fattura interna. Modificare la fattura madre"),
            this);
        return;
    }
    CodiceCorrente = IdCorrente();
    if (!protocollo_.Edita(CodiceCorrente))
        return;
    SettaggioInterfaccia(StatoEdit::Editazione);
}

// ---------------------------------------------------------------- delete

std::optional<DocumentoRiletto> TFattureForm::rileggiDocumento(qint64 id)
{
    // a fresh snapshot: another user may have deleted it
    RiavviaTransazione(Transazione2);
    return RileggiDocumento(QueryAux2->Database(), Transazione2, *tipo_, id);
}

void TFattureForm::Elimina()
{
    if (!documentoPresente(MessaggiEditazione::TabellaVuota))
        return;
    CodiceCorrente = IdCorrente();
    const qint64 id = CodiceCorrente.toLongLong();

    const std::optional<DocumentoRiletto> documento = rileggiDocumento(id);
    if (!documento) {
        Avviso(MessaggiEditazione::GiaCancellato, this);
        return;
    }
    const QDate data = documento->data;
    const QString numero = documento->numero;
    const QString cliente = documento->cliente;

    // the due dates the accounting program keeps for the document
    if (TabX()->GetV(ChiaveContesto::AttivaContabilita) == QLatin1String("Si")) {
        int scadenze = 0;
        try {
            scadenze = ScadenzeDocumento(TabX(), data, numero, cliente);
        } catch (const std::exception &e) {
            if (ServerNonRaggiungibile(e))
                throw; // the window's command wrapper says it
            // without the table the due dates cannot be ruled out: nothing is deleted
            MessageDlg(QString::fromUtf8(e.what()), TipoMsg::Error, mbOK, this);
            return;
        }
        if (scadenze > 0) {
            Avviso(QStringLiteral("Cancellazione impossibile: eliminare prima le scadenze associate"), this);
            return;
        }
    }

    if (DocumentoConTesto(QueryAux2->Database(), Transazione2, *tipo_, id)) {
        Avviso(QStringLiteral("Il documento selezionato contiene un testo"), this);
        return;
    }
    // the lock only proves that nobody is working on the document
    if (!bloccaDocumento(CodiceCorrente))
        return;
    if (!Conferma(MessaggiEditazione::DomandaEliminazione, this))
        return;

    // the row that takes its place: the next one, or the one before at the end
    const int riga = QueryFatture->RecNo() - 1;
    QString seguente;
    if (QueryFatture->MoveTo(riga + 1) || (riga > 0 && QueryFatture->MoveTo(riga - 1)))
        seguente = IdCorrente();
    QueryFatture->MoveTo(riga);
    IBTransaction *tr = QueryAux1->Transaction();
    try {
        GuardiaScrittura g(tr);
        EliminaTestataDocumento(tr, tipo_->tipo, id);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(MessaggiEditazione::ErroreEliminazione, TipoMsg::Error, mbOK, this);
        return;
    }
    ApriLista(seguente);
}

// ---------------------------------------------------------------- refresh, save, cancel

void TFattureForm::Aggiorna()
{
    const QString id = IdCorrente();
    GridFatture->Chiudi();
    // sorted anew: what others committed meanwhile takes its place
    GridFatture->DimenticaOrdine();
    TransazionePropria *tr = listaFatture_;
    // ended and started again, to see what other users committed, only when
    // nothing of it is pending: an edit of this window, a write under way
    if (!protocollo_.InCorso() && !tr->InScrittura()) {
        // curavel-aree: fine (the refresh ends the list's read, none of its writes pending)
        if (tr->InTransaction())
            tr->Commit();
        tr->StartTransaction();
        // the window's own reads (the client's data its checks use) as
        // committed now too; a window on its caller's context keeps the
        // snapshot its caller's lists read through
        RiavviaScrittureProprie();
    }
    ApriLista(id);
}

bool TFattureForm::Memorizzazione()
{
    // the document's lock is let go right before the first write, once the checks passed
    FrameFattureEdit2_1->PrimaDiScrivere = [this] { protocollo_.RilasciaBlocco(); };
    Esito conflitto = true;
    const std::optional<bool> scritto = protocollo_.Salva(
        [this](IBTransaction *tr) { return FrameFattureEdit2_1->Memorizza(CodiceCorrente, protocollo_.Stato(), tr); },
        conflitto);
    FrameFattureEdit2_1->PrimaDiScrivere = nullptr;
    if (!scritto) {
        // another operator saved the document meanwhile: shown as it is now
        MostraEsito(conflitto, this);
        SettaggioInterfaccia(protocollo_.Stato());
        if (protocollo_.Stato() == StatoEdit::Inserimento)
            FrameFattureEdit2_1->SettaPerEditazione();
        return false;
    }
    if (!*scritto) {
        if (FrameFattureEdit2_1->DocumentoRinunciato) {
            // the new document went with its failed save
            protocollo_.Abbandona();
            ApriLista();
            SettaggioInterfaccia(StatoEdit::Consultazione);
            return false;
        }
        // the edit goes on: the document stays held meanwhile
        protocollo_.RiprendiBlocco();
        return false;
    }
    protocollo_.Memorizzato();
    {
        const UnitaDiLavoro lavoro = protocollo_.Lavoro();
        FrameFattureEdit2_1->CompletaSalvataggio(CodiceCorrente, lavoro.Transazione());
    }
    // the window's own writes see the save from now on
    RiavviaScrittureProprie();
    ApriLista(CodiceCorrente);
    SettaggioInterfaccia(StatoEdit::Consultazione);
    if (ModalitaRitorno)
        close();
    return true;
}

void TFattureForm::Annulla()
{
    protocollo_.Annulla();
    SettaggioInterfaccia(StatoEdit::Consultazione);
    if (ModalitaRitorno)
        close();
}

void TFattureForm::TestoDaEditazione()
{
    // the header is stored first; its rows open only when it was
    if (Memorizzazione())
        VaiAlTesto();
}

// ---------------------------------------------------------------- report, split, pre-invoices

void TFattureForm::GeneraReferto()
{
    if (!QueryFatture->Active() || QueryFatture->IsEmpty()) {
        MessageDlg(NessunRecord, TipoMsg::Confirmation, mbOK, this);
        return;
    }
    if (!Conferma(QStringLiteral("Confermare la generazione del referto?"), this))
        return;
    CodiceCorrente = IdCorrente();
    RefertoDaDocumento()(this, RifDataModule, CodiceCorrente, TipoDocumento);
}

void TFattureForm::Ripartizioni()
{
    if (!QueryFatture->Active() || QueryFatture->IsEmpty()) {
        MessageDlg(NessunRecord, TipoMsg::Confirmation, mbOK, this);
        return;
    }
    const QString tipoFatt = campoCorrente("TIPOFATT");
    if (tipoFatt != QLatin1String("STD UNO") && tipoFatt != QLatin1String("STD MOLTI")) {
        Avviso(QStringLiteral("OPERAZIONE IMPOSSIBILE:\r\nNon è possibile ripartire l'importo di una fattura "
                              "interna.\r\nLa fattura deve essere Standard UNO oppure Standard MOLTI."),
               this);
        return;
    }
    CodiceCorrente = IdCorrente();
    {
        TProfRipForm ripartizione(this, TipoDocumento, CodiceCorrente, RifDataModule);
        ExecModal(&ripartizione);
    }
    ApriLista(CodiceCorrente);
}

void TFattureForm::PreFatture()
{
    if (TipoDocumento != TipoFattura)
        return;
    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PREFATT");
    r.SituazioneForm = dm->Situazioni().FormRicPreFatt;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicPreFatt;
    r.CampiRic = {{QStringLiteral("DATAFATTURA"), QStringLiteral("Data")},
                  {QStringLiteral("NFATTURA"), QStringLiteral("Numero")},
                  {QStringLiteral("CODICECLIENTE"), QStringLiteral("Cliente")},
                  {QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("Profess.")},
                  {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Prestaz.")}};
    r.FocusIniziale = QStringLiteral("DATAFATTURA");
    r.CampiRitorno = {QStringLiteral("ID")};
    r.FiltroValori = {QStringLiteral("STD MOLTI"), QStringLiteral("STD UNO")};
    r.CampoFiltro = QStringLiteral("TIPOFATT");
    const QString scelta = EstraiElementoW(
        EseguiRicercaRVM(TabX()->GetNumUser(), reinterpret_cast<void *>(winId()), r.Testo()), 1, QLatin1Char(';'));
    if (scelta.isEmpty())
        return;

    QString nuova;
    // a failed insertion tells its own reason, a failed copy the step's
    if (!MostraEsito(Documenti(dm).RiversaPreFattInFatt(scelta, nuova), this))
        return;
    CodiceCorrente = nuova;
    TElPreFtForm domanda(this);
    if (Impostazione::Attiva(TabX(), Chiave::NonCancPreFTDopoRibalt))
        domanda.RadioEliminaNo->setChecked(true);
    ExecModal(&domanda);
    if (domanda.RadioEliminaSi->isChecked()) {
        if (MostraEsito(Documenti(dm).EliminaPreFatt(scelta), this))
            MessageDlg(QStringLiteral("Operazione effettuata"), TipoMsg::Information, mbOK, this);
    }
    ApriLista(CodiceCorrente);
}

} // namespace curavel
