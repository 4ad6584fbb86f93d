// The corrections of a stored document from the browse frame's popup menu:
// four flags, the payment kind, the client, the 730 consent, the client's
// registry card and the therapy plans linked to the invoice. Each write first
// proves with the document lock that nobody is editing the document, lets
// the lock go and writes on the default transaction.
#include <QAction>
#include <QComboBox>
#include <QStackedWidget>

#include "document_data/TipiDocumento.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/RegistroClienti.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

const QString Contabilizzato =
    QStringLiteral("Il documento corrente è già stato contabilizzato: impossibile modificarlo");
// Shown when TIPOFATT is "INT UNO": such a document is changed through its parent invoice.
const QString Interna =
    QStringLiteral("Attenzione: non è possibile modificare una fattura interna. Modificare la fattura madre");
// A warning that stops nothing: CambiaConsenso730 shows it and then goes on to write.
const QString GiaStampata = QStringLiteral("Attenzione: la fattura è già stata stampata e lo status che stai provando "
                                           "a cambiare è già stato ufficializzato.\rSi consiglia di ristampare il "
                                           "documento dopo le modifiche.");

// The questions of the four flags: to set, to clear.
struct DomandeFlag {
    // Column of the document list that holds the flag. It is also the key CambiaFlag searches by,
    // so it must match the text passed in collegaComandiPopup.
    const char *colonna;
    // The same flag as CorreggiDocumento knows it; the column name above is used only for reading.
    CampoCorretto campo;
    const char *metti, *togli;
};
// A new flag needs a row here and a menu action that passes the same column name; the rest of
// CambiaFlag works from the table.
const DomandeFlag Flag[] = {
    {"PUNTEGGIO", CampoCorretto::Contabilizzato, "Mettere il check Contabilizzato?",
     "Togliere il check Contabilizzato?"},
    {"FLAG3", CampoCorretto::Segnalazione, "Mettere il Flag segnalazione?", "Togliere il Flag segnalazione?"},
    {"BOLLOVIRTUALE", CampoCorretto::BolloVirtuale, "Mettere il Flag Bollo assolto virt.?",
     "Togliere il Flag Bollo assolto virt.?"},
    {"FLAG2", CampoCorretto::MedicinaLavoro, "Mettere il Flag Medicina lavoro?", "Togliere il Flag Medicina lavoro?"},
};

} // namespace

// Tells the user the reason itself, so callers just return on false. It reads the current row of
// the list, which is why callers put documentoPresente before it in the same || test: with no row,
// this is not reached.
bool TFattureForm::correggibile(bool controllaContabilizzato, bool controllaInterna)
{
    if (controllaContabilizzato && campoCorrente("PUNTEGGIO") == QLatin1String("1")) {
        Avviso(Contabilizzato, this);
        return false;
    }
    if (controllaInterna && campoCorrente("TIPOFATT") == QLatin1String("INT UNO")) {
        Avviso(Interna, this);
        return false;
    }
    return true;
}

// The four flag actions share CambiaFlag and differ only in the column name. A name missing from
// the Flag table would make the action do nothing, without a message.
void TFattureForm::collegaComandiPopup()
{
    Collega(FlagContabilizzato1, &QAction::triggered, this, [this] { CambiaFlag(QStringLiteral("PUNTEGGIO")); });
    Collega(FlagSegnalazione1, &QAction::triggered, this, [this] { CambiaFlag(QStringLiteral("FLAG3")); });
    Collega(FlagBolloVirtuale1, &QAction::triggered, this, [this] { CambiaFlag(QStringLiteral("BOLLOVIRTUALE")); });
    Collega(FlagMedicinaLavoro1, &QAction::triggered, this, [this] { CambiaFlag(QStringLiteral("FLAG2")); });
    Collega(CambiaConsenso7301, &QAction::triggered, this, [this] { CambiaConsenso730(); });
    Collega(CambiaTipoPagamento1, &QAction::triggered, this, [this] { CambiaTipoPagamento(); });
    Collega(CambiaCliente1, &QAction::triggered, this, [this] { CambiaCliente(); });
    Collega(EditaAnagraficaCliente1, &QAction::triggered, this, [this] { EditaAnagraficaCliente(); });
    Collega(PianiTerapieCollegati1, &QAction::triggered, this, [this] { PianiTerapieCollegati(); });
}

namespace {

// held or changed meanwhile by another workstation (the document or one of its internal documents)
const QString CorrezioneContesa =
    QStringLiteral("Il documento è in uso o è stato modificato da un altro operatore: la modifica non è stata "
                   "memorizzata. Ora è mostrato com'è adesso: ripetere l'operazione più tardi.");

} // namespace

// Common last step of the corrections. The caller must have set CodiceCorrente to the current row
// and already let its own document lock go. Returns true only after a confirmed write, with the
// list reopened on the same document and the conferma text shown.
bool TFattureForm::scriviDocumento(const CorrezioneDocumento &correzione, const QString &conferma)
{
    const UnitaDiLavoro lavoro = protocollo_.Lavoro();
    IBTransaction *tr = lavoro.Transazione();
    bool scritto = false;
    try {
        // Declared inside the try so that the guard is already gone when a catch block runs; the
        // refresh after a lock conflict therefore starts with this write closed.
        GuardiaScrittura g(tr);
        QueryAux1->Close();
        // a document that another user deleted meanwhile is no success
        scritto = CorreggiDocumento(QueryAux1->Database(), tr, *tipo_, CodiceCorrente.toLongLong(),
                                    QueryFatture->FieldByName(QStringLiteral("DATAFATTURA")).AsDate(),
                                    campoCorrente("NFATTURA"), correzione);
        // Without a successful correction the guard is left unconfirmed, and the error message
        // below follows.
        if (scritto)
            g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // A conflict gets its own message because repeating the operation later can succeed. The
        // refresh comes before the message, whose text says that the document is already shown as
        // it is now.
        if (e.ConflittoLock()) {
            // another operator's change: the document shown as it is now
            Aggiorna();
            MessageDlg(CorrezioneContesa, TipoMsg::Warning, mbOK, this);
            return false;
        }
        // Other database errors end like a correction that found nothing to write: one generic
        // message, and the list is not reloaded.
        scritto = false;
    }
    if (!scritto) {
        MessageDlg(QStringLiteral("Errore interno durante il salvataggio delle modifiche"), TipoMsg::Error, mbOK, this);
        return false;
    }
    // The list is read again to show the new value, then positioned by id, since the row number
    // may differ after reopening.
    ApriLista();
    Posiziona(CodiceCorrente);
    MessageDlg(conferma, TipoMsg::Information, mbOK, this);
    return true;
}

// ---------------------------------------------------------------- flags

void TFattureForm::CambiaFlag(const QString &colonna)
{
    // Stays null when no row of the table has this column, and the command then ends before
    // touching the document.
    const DomandeFlag *flag = nullptr;
    for (const DomandeFlag &f : Flag)
        if (colonna == QLatin1String(f.colonna))
            flag = &f;
    if (!flag)
        return;
    // no accounted test: the accounted flag itself must be able to go
    if (!documentoPresente(MessaggiEditazione::PremereNuovo) || !correggibile(false, true))
        return;
    CodiceCorrente = IdCorrente();
    // The lock is kept in a variable so that nobody can start editing while the question is open.
    // The other corrections ask first and lock afterwards.
    BloccoRiga blocco = bloccaDocumento(CodiceCorrente);
    if (!blocco)
        return;
    // Only "1" counts as set. A flag at "1" asks the togli question and writes 0; any other
    // content asks the metti question and writes 1.
    const bool acceso = campoCorrente(flag->colonna) == QLatin1String("1");
    // a No lets the document go at once, with the guard
    if (!Conferma(QString::fromUtf8(acceso ? flag->togli : flag->metti), this))
        return;
    // Let go explicitly before the write, since blocco would otherwise live until the end of the
    // method, past scriviDocumento.
    blocco.Rilascia();
    scriviDocumento({flag->campo, acceso ? 0 : 1, {}}, QStringLiteral("Operazione effettuata"));
}

// ---------------------------------------------------------------- payment kind

void TFattureForm::CambiaTipoPagamento()
{
    if (!documentoPresente(MessaggiEditazione::PremereNuovo) || !correggibile(true, true))
        return;
    TTabXForm *t = TabX();
    TTipoPagForm dialogo(this);
    dialogo.RadioPagamento->SetItemIndex(QueryFatture->FieldByName(QStringLiteral("PAGAMENTO")).AsInteger());
    if (Impostazione::Attiva(t, Chiave::AbilitaRifIncasso)) {
        // With the setting off, both combos stay empty and the dialog is told nothing about
        // collection references.
        dialogo.RifIncassoInUso = true;
        // Both combos are filled in the same order, so one index stands for the code in the first
        // and its description in the second. Sorting or filtering just one of them would break the
        // pairing.
        for (const VoceCodice &v : RiferimentiIncasso(QueryAux1->Database(), QueryAux1->Transaction())) {
            dialogo.ComboCodRifIncasso->addItem(v.codice);
            dialogo.ComboRifIncasso->addItem(v.descrizione);
        }
        const QString rif = campoCorrente("RIFINCASSO");
        // The stored code is looked up among the codes, and its index selects the description. No
        // code, or one no longer in the list, gives -1, which leaves nothing selected.
        dialogo.ComboRifIncasso->setCurrentIndex(
            rif.isEmpty() ? -1 : dialogo.ComboCodRifIncasso->findText(rif, Qt::MatchExactly));
        dialogo.RifIncassoDefaultNoBollo = Impostazione::Testo(t, Chiave::RifIncassoDefNoBollo);
        dialogo.RifIncassoDefaultBollo = Impostazione::Testo(t, Chiave::RifIncassoDefBollo);
        dialogo.ConBollo =
            QueryFatture->FieldByName(QStringLiteral("FLAG1")).AsImporto() > Importo::DaDecimillesimi(10);
    }
    // Called by hand once the index, the lists, the defaults and ConBollo are in place, because it
    // must find them already set.
    dialogo.RadioPagamentoClick();
    if (ExecModal(&dialogo) != mrOk)
        return;
    // Read after the dialog closes. A negative index means no kind was chosen, and nothing is
    // written even though the dialog was confirmed.
    const int pagamento = dialogo.RadioPagamento->ItemIndex();
    if (pagamento < 0)
        return;
    // "Altro" confirmed without a reference chosen: no reference
    const QString rif = dialogo.RifIncassoScelto();

    CodiceCorrente = IdCorrente();
    // The guard returned here is a temporary that ends with the condition, so the lock is already
    // released when scriviDocumento runs. Storing it in a variable would keep the document locked
    // during the write.
    if (!bloccaDocumento(CodiceCorrente))
        return;
    scriviDocumento({CampoCorretto::Pagamento, pagamento, rif}, QStringLiteral("Cambio pagamento effettuato"));
}

// ---------------------------------------------------------------- client

void TFattureForm::CambiaCliente()
{
    if (!documentoPresente(MessaggiEditazione::PremereNuovo) || !correggibile(true, true))
        return;
    const RichiestaRicercaRVM r = RicercaClienti(DataModule(), campoCorrente("CODICECLIENTE"));
    // The search answers with text separated by semicolons, and element 1 is the client code. An
    // empty code ends the command before any lock or write.
    const QString codice = EstraiElementoW(
        EseguiRicercaRVM(TabX()->GetNumUser(), reinterpret_cast<void *>(winId()), r.Testo()), 1, QLatin1Char(';'));
    if (codice.isEmpty())
        return;
    CodiceCorrente = IdCorrente();
    if (!bloccaDocumento(CodiceCorrente))
        return;
    scriviDocumento({CampoCorretto::Cliente, 0, codice}, QStringLiteral("Cambio cliente effettuato"));
}

// Changes the client's card and not the document, so it takes no document lock and also accepts
// internal invoices. An accounted document is still refused.
void TFattureForm::EditaAnagraficaCliente()
{
    if (!documentoPresente(MessaggiEditazione::PremereNuovo) || !correggibile(true, false))
        return;
    const QString cliente = campoCorrente("CODICECLIENTE");
    if (cliente.isEmpty()) {
        Avviso(QStringLiteral("Manca il codice cliente nel documento selezionato"), this);
        return;
    }
    // an unknown client opens nothing
    if (!DataModule()->VerificaEsistenza(Blocco::Clienti, {cliente})) {
        Avviso(QStringLiteral("Attenzione: codice cliente inesistente"), this);
        return;
    }
    RichiestaRegistroClienti r;
    r.modo = RichiestaRegistroClienti::Editazione;
    r.codice = cliente;
    ClienteScelto scelto;
    // The call needs scelto, but it is not read afterwards; Aggiorna reloads the list whatever was
    // done in the registry.
    RegistroClienti()(this, RifDataModule, r, scelto);
    // the name, or anything else of the client, may have changed
    Aggiorna();
}

// ---------------------------------------------------------------- 730 consent

void TFattureForm::CambiaConsenso730()
{
    if (!documentoPresente(MessaggiEditazione::PremereNuovo) || !correggibile(true, true))
        return;
    const IBField consenso = QueryFatture->FieldByName(QStringLiteral("CONSENSO730"));
    // Kept apart from the number because a null consent means nothing was decided yet, which the
    // integer alone may not show.
    const bool deciso = !consenso.IsNull();
    const int prima = consenso.AsInteger();
    TConsenso730Form dialogo(this);
    dialogo.RadioConsenso730->SetItemIndex(prima);
    if (ExecModal(&dialogo) != mrOk)
        return;
    const int dopo = dialogo.RadioConsenso730->ItemIndex();
    if (dopo < 0)
        return;
    // Warns only if the document is printed, had a consent and that consent changes. Printed with
    // 2 and now 1 gives the longer text about the phrase to remove; 2 to 0 gives the short one;
    // null to 1 gives none. In all these cases the write follows.
    if (QueryFatture->FieldByName(QStringLiteral("STAMPATO")).AsInteger() == 1 && deciso && dopo != prima) {
        if (prima == 2 && dopo == 1)
            Avviso(GiaStampata +
                       QStringLiteral("\rBisogna rimuovere manualmente la frase di non consenso alla trasmissione "
                                      "dati al sistema Tessera Sanitaria"),
                   this);
        else
            Avviso(GiaStampata, this);
    }
    CodiceCorrente = IdCorrente();
    if (!bloccaDocumento(CodiceCorrente))
        return;
    scriviDocumento({CampoCorretto::Consenso730, dopo, {}}, QStringLiteral("Cambio consenso 730 effettuato"));
}

// ---------------------------------------------------------------- therapy plans

void TFattureForm::PianiTerapieCollegati()
{
    if (!documentoPresente(MessaggiEditazione::TabellaVuota))
        return;
    // The linked plans work on the stored document, so a pending edit must be saved or cancelled
    // first.
    if (StatoEditazione() != StatoEdit::Consultazione) {
        Avviso(QStringLiteral("Memorizzare o annullare le modifiche"), this);
        return;
    }
    CodiceCorrente = IdCorrente();
    // The list may still show a document that another user has deleted, so it is read again in a
    // fresh transaction before the window opens on it.
    if (!rileggiDocumento(CodiceCorrente.toLongLong())) {
        Avviso(MessaggiEditazione::GiaCancellato, this);
        return;
    }
    QueryAux2->Close();
    PianoTerapieDocumento()(this, RifDataModule, CodiceCorrente, TipoDocumento);
    // Reopened without asking whether anything changed, then returned to the same document by its
    // id.
    ApriLista();
    Posiziona(CodiceCorrente);
}

} // namespace curavel
