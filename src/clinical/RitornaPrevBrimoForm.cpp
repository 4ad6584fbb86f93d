/*
 * Accepts the estimate selected in the list window. The dialog only returns a choice; the function
 * after it does the checks and the writing, all on one transaction of its own that is started
 * before the first read. It checks the row, asks what to do, then checks the state and the usable
 * rows, and only then carries them over and marks the estimate accepted. Leaving at any earlier
 * point writes nothing to the services.
 */
#include "clinical/RitornaPrevBrimoForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "clinical/RibaltamentoPreventivo.h"
#include "document_data/ScrittureDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Desktop.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

TRitornaPrevBrimoForm::TRitornaPrevBrimoForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RitornaPrevBrimoForm"));
    setWindowTitle(QStringLiteral("Accetta preventivo"));
    CaricaIconaCuravel(this);
    auto *gruppo = new QGroupBox(this);
    gruppo->setObjectName(QStringLiteral("GroupTipoScelta"));
    RadioTipoScelta = new QButtonGroup(this);
    RadioTipoScelta->setObjectName(QStringLiteral("RadioTipoScelta"));
    auto *voci = new QVBoxLayout(gruppo);
    int i = 0;
    // Each button's id is its position, 0 to 3, and ItemIndex returns it for comparison with the
    // dialog's named choices. Changing the order of the captions would change what each choice
    // does.
    for (const char *testo : {"Accetta tutte le prestazioni", "Accetta solo le prestazioni urgenti",
                              "Rimani senza fare nulla", "Chiudi senza fare nulla"}) {
        auto *b = new QRadioButton(QString::fromLatin1(testo), gruppo);
        b->setObjectName("RadioTipoScelta" + QString::number(i));
        RadioTipoScelta->addButton(b, i++);
        voci->addWidget(b);
    }
    // An exclusive group with one button checked keeps one checked, so ItemIndex never returns -1.
    RadioTipoScelta->button(0)->setChecked(true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(gruppo);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    FinestraFissa(this, false);
    CentraSulloSchermo(this, parentWidget());
}

int TRitornaPrevBrimoForm::ItemIndex() const { return RadioTipoScelta->checkedId(); }

// A refusal shows its warning and leaves the list window open; the window closes only on the
// choice to close it or after a successful acceptance.
void AccettaPreventivoBrimo(TFattureForm *form)
{
    IBQuery *qf = form->QueryFatture;
    if (!qf->Active() || qf->IsEmpty()) {
        Avviso(QStringLiteral("La tabella è vuota"), form);
        return;
    }
    const QString cliente = qf->FieldByName(QStringLiteral("CODICECLIENTE")).AsString();
    if (cliente.isEmpty()) {
        Avviso(QStringLiteral("Il documento non è intestato"), form);
        return;
    }
    const QString id = qf->FieldByName(QStringLiteral("ID")).AsString();
    form->CodiceCorrente = id;
    const DescrittoreDocumento *d = form->Tipo();
    // the acceptance's own transaction: its snapshot, fresh, lets the checks
    // see what others committed, and its end is the guard's alone, never
    // the window's transactions'
    TransazionePropria transazione(nullptr, form->TabX()->IBDatabase1());
    // a quotation another holds is refused at once, as by the window's own
    transazione.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBTransaction *tr = &transazione;
    IBQuery query(nullptr, tr->DefaultDatabase(), tr);
    IBQuery *q = &query;
    // The snapshot stays the same while the dialog is open. If another workstation changes the
    // estimate in the meantime, the state read here doesn't show it, but updating that row then
    // fails with a conflict and the whole acceptance is undone.
    tr->Assicura();
    // the state too: the list's snapshot may predate another acceptance
    const auto letto = LeggiStatoPreventivo(*q, *d, id.toLongLong());
    if (!letto) {
        Avviso(QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"), form);
        return;
    }
    const QString stato = letto->stato;
    // the list shows these columns only in basic mode: read with the row
    if (form->TipoDocumento == TipoPreFattura && Impostazione::Attiva(form->TabX(), Chiave::ModalitaOpBasic)) {
        if (letto->senzaDurata) {
            Avviso(QStringLiteral("Manca la durata piano"), form);
            return;
        }
        if (letto->senzaPeriodo) {
            Avviso(QStringLiteral("Manca la periodicità controlli"), form);
            return;
        }
    }
    {
        // only the warning matters: another workstation's lock fails the write below
        TDataModuleCuravelF *dm = form->DataModule();
        BloccoDi(dm, d->blocco, {id});
    }
    int scelta = TRitornaPrevBrimoForm::AccettaTutte;
    {
        TRitornaPrevBrimoForm dlg(form);
        if (ExecModal(&dlg) != mrOk)
            return;
        // Read while the dialog still exists; the block ends its life before any further warning
        // or write.
        scelta = dlg.ItemIndex();
    }
    if (scelta == TRitornaPrevBrimoForm::Rimani)
        return;
    if (scelta == TRitornaPrevBrimoForm::Chiudi) {
        form->close();
        return;
    }
    // The state is tested only after the choice, so staying or closing works without a warning on
    // an estimate already accepted or refused.
    if (stato == QLatin1String("ACCETTATO")) {
        Avviso(QStringLiteral("Attenzione: il preventivo risulta già accettato"), form);
        return;
    }
    if (stato == QLatin1String("RIFIUTATO")) {
        Avviso(QStringLiteral("Attenzione: il preventivo risulta rifiutato"), form);
        return;
    }
    RichiestaRibaltamento r;
    r.tabellaRighe = d->Righe();
    r.idPreventivo = id.toLongLong();
    r.codiceCliente = cliente;
    r.soloUrgenti = scelta == TRitornaPrevBrimoForm::AccettaUrgenti;
    // Asking for the urgent services of an estimate that has none gives 0 and stops here, so it is
    // not marked accepted with nothing carried over. The cycle is still the default 1, which the
    // count doesn't use.
    if (RigheDaRibaltare(*q, r) == 0) {
        Avviso(QStringLiteral("Attenzione: non sono stati rilevati dati utili per il ribaltamento"), form);
        return;
    }
    try {
        // Lives inside the try, so on an error it is destroyed before the catch block runs and the
        // message doesn't keep its writes pending.
        GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
        // Has to come before the carry: the inserted rows bear this number, and a maximum read
        // after them would already include it. The carry and the state change are confirmed
        // together, so an estimate is never marked accepted without its services.
        r.ciclo = NuovoCicloDiCura(*q, cliente);
        RibaltaPreventivo(*q, r);
        SegnaPreventivoAccettato(tr, form->TipoDocumento, r.idPreventivo);
        g.Conferma();
    } catch (const IBError &e) {
        q->Close();
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante il ribaltamento:\r") + e.Messaggio(), TipoMsg::Error, mbOK,
                   form);
        return;
    }
    form->close();
}

} // namespace curavel
