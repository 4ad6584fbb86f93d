/*
 * Condenses physiotherapy lines of a treatment plan, for one day or over a range of dates. Each
 * menu command goes through comando, which saves pending edits, releases the plans' lock, runs the
 * synthesis and takes the lock again. A synthesis checks the current line, counts and reads the
 * saved rows in a transaction of its own, splits them into kept and deleted line numbers, and
 * hands both lists to scrivi, which writes in that same transaction. The page is reloaded only
 * after a successful write.
 */
#include "clinical/SintesiFisio.h"

#include <QCursor>
#include <QMenu>
#include <algorithm>
#include <optional>
#include <vector>

#include "clinical/OperazioniTerapie.h"
#include "clinical/TerapieForm.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

CURAVEL_APRITORE(ApriSelezioneRangeDate, SelezioneRangeDate, "Selezione range date non disponibile")

namespace {

const QString ErroreSintesi = QStringLiteral("Errore interno durante la sintesi");

// The current line when it qualifies; otherwise its refusal is shown.
const RigaTerapia *rigaValida(TTerapieForm *form, bool professionistaPrima)
{
    const int i = form->RigaCorrente();
    if (form->Righe().empty() || i < 0 || i >= int(form->Righe().size())) {
        Avviso(QStringLiteral("Nessuna riga presente"), form);
        return nullptr;
    }
    const RigaTerapia &r = form->Righe()[size_t(i)];
    if (!r.PrestFis) {
        Avviso(QStringLiteral("Selezionare una prestazione di fisioterapia"), form);
        return nullptr;
    }
    const bool senzaData = !r.Data.isValid(), senzaProf = r.Professionista.trimmed().isEmpty();
    const QString data = QStringLiteral("Selezionare una prestazione di fisioterapia con data");
    const QString prof = QStringLiteral("Selezionare una prestazione di fisioterapia con professionista");
    // Date and professional are both required; the flag only decides which is reported when both
    // are missing: the date if false, the professional if true.
    if (professionistaPrima ? senzaProf : senzaData) {
        Avviso(professionistaPrima ? prof : data, form);
        return nullptr;
    }
    if (professionistaPrima ? senzaData : senzaProf) {
        Avviso(professionistaPrima ? data : prof, form);
        return nullptr;
    }
    // Points into the form's own rows, so callers copy the line before they open dialogs or reload
    // the list.
    return &r;
}

// The update of the kept lines and the deletion of the others, committed
// together; on failure both are undone and the error reported.
bool scrivi(TTerapieForm *form, IBTransaction &tr, const QString &id, const std::vector<int> &tenute,
            const std::vector<int> &eliminate, const SintesiRighe &s)
{
    try {
        // The guard lives inside the try block, so a failed write is already undone when the error
        // message opens. Conferma is in the block too, which brings a failed commit to the same
        // handler.
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        SintetizzaRigheFisio(&tr, id.toLongLong(), tenute, eliminate, s);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(ErroreSintesi, TipoMsg::Error, mbOK, form);
        return false;
    }
}

} // namespace

bool SintesiFisioTerapia(TTerapieForm *form)
{
    const RigaTerapia *riga = rigaValida(form, false);
    if (!riga)
        return false;
    const RigaTerapia r = *riga;
    const QString id = form->IDTerapia();
    TTabXForm *t = form->TabX();
    TransazionePropria tr(nullptr, t->IBDatabase1());
    // The snapshot lets the count and the later read agree although a dialog waits between them;
    // with NoWait, a conflict with another transaction raises an error at once.
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    tr.StartTransaction();
    if (ContaRigheFisioDelGiorno(&tr, id.toLongLong(), r.Professionista, r.Data) < 2) {
        Avviso(QStringLiteral("Nella data indicata non ci sono prestazioni di fisioterapia da sintetizzare per il "
                              "professionista ") +
                   r.Professionista,
               form);
        return false;
    }
    QString nome = r.DescrPers;
    if (!InputQuery(QStringLiteral("Sintesi fisioterapie"), QStringLiteral("indicare il nome del raggruppamento:"),
                    nome, form))
        return false;
    SintesiRighe s;
    s.descrPers = ApostrofoInAcuto(nome);
    std::vector<int> eliminate;
    for (const RigaFisio &l : LeggiRigheFisioDelGiorno(&tr, id.toLongLong(), r.Professionista, r.Data)) {
        // The sum stays empty when no line has an amount: 30, none and 20 give 50, while three
        // lines without one give no amount and not zero.
        if (l.importo)
            s.importo = s.importo.value_or(Importo()) + *l.importo;
        // The line the user stands on survives, wherever it falls in the day.
        if (l.numeroRiga != r.NumeroRiga)
            eliminate.push_back(l.numeroRiga);
    }
    if (!scrivi(form, tr, id, {r.NumeroRiga}, eliminate, s))
        return false;
    form->RicaricaListaRinumerata(id, r.NumeroRiga);
    return true;
}

bool SintesiFisioTerapieRange(TTerapieForm *form)
{
    const RigaTerapia *riga = rigaValida(form, true);
    if (!riga)
        return false;
    const RigaTerapia modello = *riga;
    const QString id = form->IDTerapia();
    TTabXForm *t = form->TabX();
    TransazionePropria tr(nullptr, t->IBDatabase1());
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    tr.StartTransaction();
    if (ContaRigheFisioDelGiorno(&tr, id.toLongLong(), modello.Professionista, modello.Data) > 1) {
        Avviso(QStringLiteral("Attenzione: per avviare la procedura di sintesi da data a data è necessario "
                              "posizionarsi su una riga di fisioterapia che sia l'unica presente in quella data "
                              "(riga eventualmente prodotta da una sintesi precedente)"),
               form);
        return false;
    }
    QDate inizio = modello.Data, fine = modello.Data;
    if (!SelezioneRangeDate()(form, inizio, fine))
        return false;
    // each day of the range with more than one line keeps its lowest number
    std::vector<int> tenute, eliminate;
    QDate giorno;
    for (const GiornoRigaFisio &l :
         LeggiRigheFisioDaSintetizzare(&tr, id.toLongLong(), modello.Professionista, inizio, fine)) {
        if (l.data != giorno) {
            giorno = l.data;
            tenute.push_back(l.numeroRiga);
        } else
            eliminate.push_back(l.numeroRiga);
    }
    if (tenute.empty()) {
        Avviso(QStringLiteral("nel range selezionato non ci sono prestazioni di fisioterapia da sintetizzare per il "
                              "professionista ") +
                   modello.Professionista,
               form);
        return false;
    }
    SintesiRighe s;
    s.conProfPers = true;
    s.profPers = ApostrofoInAcuto(modello.ProfPers);
    s.descrPers = ApostrofoInAcuto(modello.DescrPers);
    // Unlike the single-day synthesis, nothing is summed here: one set of values taken from the
    // model line goes to scrivi for all the kept lines.
    s.importo = modello.ImportoPers;
    if (!scrivi(form, tr, id, tenute, eliminate, s))
        return false;
    form->RicaricaListaRinumerata(id, modello.NumeroRiga);
    return true;
}

namespace {

void comando(TTerapieForm *form, bool (*sintesi)(TTerapieForm *))
{
    if (form->ListaSolaLettura()) {
        Avviso(QStringLiteral("Testo in sola lettura"), form);
        return;
    }
    // The syntheses read the saved rows, so pending edits are stored first; if that fails, the
    // command ends before the lock is released.
    if (form->ListaModificata() && !form->MemorizzazioneLista())
        return;
    // the write needs the plan's rows the lock holds
    TDataModuleCuravelF *dm = form->DataModule();
    const QString id = form->IDTerapia();
    dm->RilasciaLock(Blocco::Terapie);
    if (sintesi(form))
        MessageDlg(QStringLiteral("Sintesi effettuata"), TipoMsg::Information, mbOK, form);
    // Runs also when the synthesis returned false, as after a refusal or a cancelled dialog, so
    // the page asks again for the lock given up above.
    MostraEsito(dm->CheckLock(Blocco::Terapie, {id}, true));
}

} // namespace

void Sintesifisioterapia1Click(TTerapieForm *form) { comando(form, &SintesiFisioTerapia); }

void Sintesifisioterapiedalal1Click(TTerapieForm *form) { comando(form, &SintesiFisioTerapieRange); }

QMenu *PopupSintesiFisioterapia(QWidget *owner, TTerapieForm *form)
{
    auto *menu = new QMenu(owner ? owner : form);
    menu->setObjectName(QStringLiteral("PopupSintesi"));
    // The menu deletes itself on closing, so the returned pointer must not be used after that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *giorno = menu->addAction(QStringLiteral("Sintesi fisioterapia"));
    giorno->setObjectName(QStringLiteral("Sintesifisioterapia1"));
    QAction *range = menu->addAction(QStringLiteral("Sintesi fisioterapia dal ... al ..."));
    range->setObjectName(QStringLiteral("Sintesifisioterapiedalal1"));
    Collega(giorno, &QAction::triggered, form, [form] { Sintesifisioterapia1Click(form); });
    Collega(range, &QAction::triggered, form, [form] { Sintesifisioterapiedalal1Click(form); });
    menu->popup(QCursor::pos());
    return menu;
}

} // namespace curavel
