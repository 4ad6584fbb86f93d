// The send page of the recalls register: the filter, the selection of the
// recalls to be signalled and their sending by the SMS list or by e-mail.
//
// The selected recalls are locked, in a transaction of the sending's own,
// before anything leaves, and their marks are written in that same
// transaction: an editor on another workstation is named before the list or
// the first message goes, and can no longer refuse a mark afterwards.
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <algorithm>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/EditData.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "messaging/DataModuleSMS.h"
#include "messaging/OperazioniRichiami.h"
#include "messaging/RichiamiForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString NessunoSelezionato = QStringLiteral("Nessun richiamo selezionato");
const QString ErroreStatus = QStringLiteral("Errore interno durante il settaggio dello status dei richiami");
const QString InvioEffettuato = QStringLiteral("Inivio effettuato");

} // namespace

void TRichiamiForm::InviaRichiami() { CambiaPagina(2); }

void TRichiamiForm::ChiudiInvio() { CambiaPagina(0); }

// ---------------------------------------------------------------- the filter

bool TRichiamiForm::FiltraRichiami()
{
    const auto inizio = FormatiLibreria().StrToDate(EditDataIniRich->text().trimmed());
    if (!EditDataIniRich->text().trimmed().isEmpty() && !inizio)
        return RifiutaCampo(EditDataIniRich, QStringLiteral("Impostare una data inizio valida"), this);
    const auto fine = FormatiLibreria().StrToDate(EditDataFineRich->text().trimmed());
    if (!EditDataFineRich->text().trimmed().isEmpty() && !fine)
        return RifiutaCampo(EditDataFineRich, QStringLiteral("Impostare una data fine valida"), this);
    QueryInviaRichiami->Close();
    modelloInvio_->Ricarica();
    FiltroRichiami f;
    f.inizio = inizio;
    f.fine = fine;
    f.codiceProfessionista = EditCodProfessionista->text();
    f.nomeProfessionista = EditNomeProfessionista->text();
    f.codicePrestazione = EditCodPrestazione->text();
    f.nomePrestazione = EditNomePrestazione->text();
    f.codiceCliente = EditCodPaziente->text();
    f.nomeCliente = EditNomePaziente->text();
    f.status = Stati.value(std::max(0, RadioStatusInvio->ItemIndex()));
    filtro_ = f;
    PreparaElencoRichiamiDaInviare(*QueryInviaRichiami, f);
    QueryInviaRichiami->Transaction()->Assicura();
    QueryInviaRichiami->Open();
    modelloInvio_->Ricarica();
    TitoliRichiami(modelloInvio_);
    // the names and numbers whole; each message whole, wrapped in its column
    GridInviaRichiami->resizeColumnsToContents();
    for (const char *testo : {"TESTOSUGGERITO", "TESTOINVIATO"})
        if (const int c = modelloInvio_->ColonnaPerNome(QString::fromLatin1(testo)); c >= 0)
            GridInviaRichiami->setColumnWidth(c, std::min(GridInviaRichiami->columnWidth(c),
                                                          40 * GridInviaRichiami->fontMetrics().averageCharWidth()));
    GridInviaRichiami->resizeRowsToContents();
    return true;
}

void TRichiamiForm::MostraRichiami()
{
    selezionati_.clear();
    FiltraRichiami();
    GridInviaRichiami->viewport()->update();
}

// ---------------------------------------------------------------- selection

void TRichiamiForm::SelezionaCorrente()
{
    if (!QueryInviaRichiami->Active() || QueryInviaRichiami->IsEmpty())
        return;
    const int riga = std::max(0, GridInviaRichiami->currentIndex().row());
    if (!QueryInviaRichiami->MoveTo(riga))
        return;
    if (QueryInviaRichiami->FieldByName(QStringLiteral("STATUS")).AsString() != Stati[0]) {
        Avviso(QStringLiteral("E' possibile selezionare solo richiami con status \"DA SEGNALARE\""), this);
        return;
    }
    const QString id = QueryInviaRichiami->FieldByName(QStringLiteral("ID")).AsString();
    if (!selezionati_.removeOne(id))
        selezionati_ << id;
    GridInviaRichiami->viewport()->update();
}

void TRichiamiForm::SelezionaTutto()
{
    selezionati_.clear();
    if (QueryInviaRichiami->Active() && !QueryInviaRichiami->IsEmpty()) {
        GridInviaRichiami->setUpdatesEnabled(false);
        for (QueryInviaRichiami->First(); !QueryInviaRichiami->Eof(); QueryInviaRichiami->Next())
            if (QueryInviaRichiami->FieldByName(QStringLiteral("STATUS")).AsString() == Stati[0])
                selezionati_ << QueryInviaRichiami->FieldByName(QStringLiteral("ID")).AsString();
        QueryInviaRichiami->First();
        GridInviaRichiami->setUpdatesEnabled(true);
    }
    if (selezionati_.isEmpty())
        Avviso(QStringLiteral("Nessnu richiamo selezionabile"), this);
    GridInviaRichiami->viewport()->update();
}

void TRichiamiForm::DeselezionaTutto()
{
    if (selezionati_.isEmpty()) {
        Avviso(NessunoSelezionato, this);
        return;
    }
    selezionati_.clear();
    GridInviaRichiami->viewport()->update();
}

// ---------------------------------------------------------------- locking and marks

bool TRichiamiForm::bloccaSelezionati(Canale canale, QList<RigaInvio> &righe, GuardiaScrittura &fine)
{
    righe.clear();
    // the send list's order; the selection's own when the list is closed
    QStringList ordine;
    if (QueryInviaRichiami->Active()) {
        for (QueryInviaRichiami->First(); !QueryInviaRichiami->Eof(); QueryInviaRichiami->Next()) {
            const QString id = QueryInviaRichiami->FieldByName(QStringLiteral("ID")).AsString();
            if (selezionati_.contains(id))
                ordine << id;
        }
        QueryInviaRichiami->First();
    }
    if (ordine.size() < selezionati_.size()) {
        const QSet<QString> presenti(ordine.begin(), ordine.end());
        for (const QString &id : selezionati_)
            if (!presenti.contains(id))
                ordine << id;
    }

    IBTransaction *tr = fine.Transazione();
    QHash<QString, RigaInvio> lette;
    // the whole list selected: locked and read by its own conditions, in one
    // statement each; rows others added to it meanwhile are held too, not sent
    if (QueryInviaRichiami->Active() && ordine.size() == QueryInviaRichiami->RecordCount()) {
        tr->Savepoint("FILTRO");
        try {
            lette = BloccaRichiamiFiltro(tr, filtro_);
            tr->ReleaseSavepoint("FILTRO");
        } catch (const IBError &) {
            // a row held elsewhere: the batches below name it; what the
            // statement locked before it is let go
            tr->RollbackToSavepoint("FILTRO");
            lette.clear();
        }
    }
    // the rest (or all) by their IDs; a row changed meanwhile out of the conditions too
    QStringList daBloccare;
    for (const QString &id : ordine)
        if (!lette.contains(id))
            daBloccare << id;
    // every refusal lets the rows go before its message
    if (const QString tenuto = BloccaRichiami(tr, daBloccare, lette); !tenuto.isEmpty()) {
        fine.Annulla();
        Avviso("Attenzione: il richiamo " + tenuto + " è già in uso da parte di un altro operatore", this);
        return false;
    }
    QStringList senzaContatto;
    for (const QString &id : ordine) {
        const auto r = lette.constFind(id);
        if (r == lette.constEnd()) {
            fine.Annulla();
            Avviso("Attenzione: il richiamo " + id + " è stato cancellato da un altro utente", this);
            return false;
        }
        const QString &contatto = canale == Canale::SMS ? r->cellulare : r->email;
        // an address list of separators only is no address either
        if (canale == Canale::SMS ? contatto.trimmed().isEmpty() : IndirizziPosta(contatto).isEmpty())
            senzaContatto << id;
        righe << *r;
    }
    if (!senzaContatto.isEmpty()) {
        fine.Annulla();
        Avviso(canale == Canale::SMS ? QStringLiteral("Tra i richiami selezionati ce ne sono uno o più senza numero di "
                                                      "cellulare. Non sarà possibile inviare i richiami")
                                     : QStringLiteral("Tra i richiami selezionati ce ne sono uno o più senza indirizzo "
                                                      "mail. Non sarà possibile inviare i richiami\r\n"
                                                      "Richiami senza indirizzo mail: ") +
                                           senzaContatto.join(QStringLiteral(", ")),
               this);
        return false;
    }
    return true;
}

void TRichiamiForm::dopoInvio()
{
    // the main transaction starts again: both lists show the marks
    Aggiorna();
    modelloInvio_->Ricarica();
    MostraRichiami();
}

// ---------------------------------------------------------------- SMS

void TRichiamiForm::InvioSMS()
{
    MemoRiepilogo->clear();
    if (selezionati_.isEmpty()) {
        Avviso(NessunoSelezionato, this);
        return;
    }
    // the sending's transaction ends on every way out that did not commit it
    GuardiaScrittura fine(transazioneInvio_, GuardiaScrittura::Fine::Chiudendo);
    QList<RigaInvio> righe;
    if (!bloccaSelezionati(Canale::SMS, righe, fine))
        return;
    if (!Conferma(QStringLiteral("Confermare invio SMS?"), this))
        return;
    // the list as the recalls are stored
    QList<MessaggioLista> messaggi;
    for (const RigaInvio &r : righe)
        messaggi << MessaggioLista{r.testo, r.nome, r.cellulare};
    TDataModuleSMS &sms = SMS(DataModule());
    sms.GeneraXMLInvio(messaggi, TDataModuleSMS::TestiLista::ComeMemorizzati);
    if (!sms.InvioSMS(MemoBuffer, QStringLiteral("Lista.xml")))
        return;
    try {
        QStringList id;
        for (const RigaInvio &r : righe)
            id << r.id;
        SegnaRichiamiSegnalati(transazioneInvio_, id);
        fine.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        fine.Annulla();
        MessageDlg(ErroreStatus, TipoMsg::Error, mbOK, this);
        return;
    }
    MessageDlg(InvioEffettuato, TipoMsg::Information, mbOK, this);
    dopoInvio();
}

// ---------------------------------------------------------------- e-mail

void TRichiamiForm::InvioEMail()
{
    MemoRiepilogo->clear();
    if (selezionati_.isEmpty()) {
        Avviso(NessunoSelezionato, this);
        return;
    }
    // the sending's transaction ends on every way out that did not commit it
    GuardiaScrittura fine(transazioneInvio_, GuardiaScrittura::Fine::Chiudendo);
    QList<RigaInvio> righe;
    if (!bloccaSelezionati(Canale::Posta, righe, fine))
        return;
    SessionePosta sessione(server_);
    if (const QString motivo = sessione.Connetti(); !motivo.isEmpty()) {
        // the reason, without repeating the first line, and where the server is set
        const QString base = "Impossibile connettersi al server SMTP " + server_.Host;
        QString dettaglio = motivo.startsWith(base + "\r\n") ? motivo.mid(base.size() + 2) : motivo;
        if (!dettaglio.contains(ImpostazioniServerPosta))
            dettaglio += "\r\n" + ImpostazioniServerPosta;
        Avviso("Attenzione: " + base + "\r\n" + dettaglio, this);
        return;
    }
    if (!Conferma(QStringLiteral("Confermare invio e-mail?"), this))
        return;
    TTabXForm *tx = TabX();
    MessaggioPosta m;
    m.NomeMittente = Impostazione::Testo(tx, Chiave::DescrAccount);
    m.IndirizzoMittente = Impostazione::Testo(tx, Chiave::Indirizzo).trimmed();
    m.Oggetto = Impostazione::Testo(tx, Chiave::OggettoDefault);

    // the window stays alive while each message goes; "Annulla" stops before the next
    TInfoElabForm info(this);
    info.setWindowModality(Qt::WindowModal);
    info.Label1->setText(QStringLiteral("Invio e-mail dei richiami in corso..."));
    info.Mostra();
    QString nonInviato, motivoNonInviato, nonSegnato;
    int segnati = 0;
    for (const RigaInvio &r : righe) {
        if (info.Annullato)
            break;
        info.Label2->setText(QStringLiteral("Richiamo %1 (%2 di %3)").arg(r.id).arg(segnati + 1).arg(righe.size()));
        m.Corpo = r.testo;
        m.Destinatari = IndirizziPosta(r.email);
        if (const QString esito = sessione.Invia(m); !esito.isEmpty()) {
            nonInviato = r.id;
            motivoNonInviato = esito;
            break;
        }
        try {
            SegnaRichiamoSegnalato(transazioneInvio_, r.id);
            ++segnati;
        } catch (const IBError &) {
            nonSegnato = r.id;
            break;
        }
        info.Avanzamento(segnati, righe.size());
    }
    info.hide();
    sessione.Chiudi();
    // the marks of the messages that left are kept whatever happened next
    try {
        fine.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        fine.Annulla();
        MessageDlg(ErroreStatus, TipoMsg::Error, mbOK, this);
        return;
    }
    if (!nonInviato.isEmpty())
        MessageDlg("Attenzione: Errore durante l'invio dell'e-mail per il richiamo " + nonInviato + "\r\n" +
                       motivoNonInviato,
                   TipoMsg::Error, mbOK, this);
    else if (!nonSegnato.isEmpty())
        MessageDlg(ErroreStatus, TipoMsg::Error, mbOK, this);
    else if (info.Annullato && segnati < righe.size())
        MessageDlg(
            QStringLiteral("Invio interrotto: e-mail inviate per %1 richiami su %2").arg(segnati).arg(righe.size()),
            TipoMsg::Information, mbOK, this);
    else
        MessageDlg(InvioEffettuato, TipoMsg::Information, mbOK, this);
    if (segnati > 0)
        dopoInvio();
}

} // namespace curavel
