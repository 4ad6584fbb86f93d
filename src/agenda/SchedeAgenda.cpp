// Whole day sheets: status, the F10 dispatcher, clearing, new series.
#include "agenda/AgendaForm.h"

#include <QPushButton>
#include <QTableView>
#include <optional>
#include <utility>

#include "agenda/AppuntamentiAgenda.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/OperazioniAgenda.h"
#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/ScrittureRegistri.h"

namespace curavel {

namespace {

// A text column of the current row; empty for NULL.
QString testo(IBQuery *q, const char *campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

} // namespace

// ---------------------------------------------------------------- status

void TAgendaForm::Impostazionistatusscheda1Click()
{
    if (!QueryAppuntamenti->Active() || QueryAppuntamenti->IsEmpty())
        return;
    TImpStSchForm d(this);
    const QString status = testo(QueryAppuntamenti, "STATUS");
    bool ok = false;
    const int attuale = status.toInt(&ok);
    // A status that is no number or falls outside 0 to 3 opens the dialog on the first choice: an
    // empty column makes toInt fail, so ok is false and 0 is shown, and a stored 7 ends at 0 too.
    d.RadioStatusScheda->SetItemIndex(ok && attuale >= 0 && attuale <= 3 ? attuale : 0);
    if (ExecModal(&d) != mrOk)
        return;
    ImpostaStatusScheda(testo(QueryAppuntamenti, "ID"), d.RadioStatusScheda->ItemIndex());
}

// Writes the sheet's status and, when RiportoStatus is on, carries it onto the sheet's rows in the
// same transaction, so the two are confirmed together or not at all. A failed write is told here
// and returned as false; an unreachable server is thrown on to the caller.
bool TAgendaForm::ImpostaStatusScheda(const QString &idScheda, int status)
{
    RigaIdScheda = idScheda;
    IBQuery *q = QueryAux1;
    IBTransaction *tr = q->Transaction();
    bool esito = true;
    try {
        GuardiaScrittura g(tr);
        q->Close();
        ScriviStatusScheda(q->Database(), tr, idScheda, status);
        if (imp_.RiportoStatus) {
            const QString professionista = ProfessionistaFatturanteScheda(q->Database(), tr, idScheda);
            // The two tables are offset by one: the services start with an empty entry for status
            // 0, the colours have none. Status 2 reads prestazioni[2], "INDISP", and
            // impostazioni[1], ColoreIndispRig. A new status needs an entry in both, and the range
            // check on i widened.
            static const char *const prestazioni[] = {"", "FERIE", "INDISP", "DISPSUPP"};
            static const Chiave impostazioni[] = {Chiave::ColoreFerieRig, Chiave::ColoreIndispRig,
                                                  Chiave::ColoreDispSuppRig};
            const int i = status >= 0 && status <= 3 ? status : 0;
            const QString prestazione = QString::fromLatin1(prestazioni[i]);
            // Status 0 has no colour setting, and i - 1 would index before the table, so it passes
            // an empty colour along with its empty service.
            const QString colore = i == 0 ? QString() : Impostazione::Testo(TabX(), impostazioni[i - 1]);
            // The professional gets the service before the rows are made to name it, only when it
            // is not there yet and both codes are known. It is added under the same guard, so a
            // failure in the rows' update takes it back as well.
            if (!professionista.isEmpty() && !prestazione.isEmpty() &&
                !DataModule()->VerificaEsistenza(Blocco::Prestaz, {professionista, prestazione})) {
                AggiungiPrestazioneProfessionista(tr, professionista, prestazione);
            }
            RiportaStatusSulleRighe(q->Database(), tr, idScheda, colore.trimmed(), prestazione);
        }
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        q->Close();
        MessageDlg("Errore interno durante il settaggio dello status scheda", TipoMsg::Error, mbOK);
        esito = false;
    }
    // Copied before the list is reopened, so the place to return to does not depend on what the
    // reopening does to these members. The refresh below also follows a failed write, and the
    // screen then shows what is really stored.
    const QString ora = RigaOra, stanza = RigaStanza;
    if (modo_ <= 2) {
        RiapriERiposiziona(idScheda, ora, stanza);
        GestioneStatusScheda_Pagina1();
    } else {
        AggiornaGrigliaTuttiApp();
    }
    return esito;
}

namespace {
// The level a sheet's status puts its commands at: 0 free, 1 locked, 2 no new
// rows; -1 leaves them as they are.
int livelloStatus(const QString &status, bool bloccaFerie, bool vincolaIndisp)
{
    // A status whose own option is off gives -1 even when the other option is on: "2" with
    // bloccaFerie alone leaves the commands alone. Any other status, the empty one included, gives
    // 0 as soon as either option is on.
    if (status == "1")
        return bloccaFerie ? 1 : -1;
    if (status == "2")
        return vincolaIndisp ? 2 : -1;
    return bloccaFerie || vincolaIndisp ? 0 : -1;
}
} // namespace

void TAgendaForm::GestioneStatusScheda_Pagina1()
{
    if (!imp_.AttivaColoriSuNomiProf)
        return;
    // With no current sheet the status passed is empty, which counts as a free sheet and not as a
    // locked one.
    const bool righe = QueryAppuntamenti->Active() && !QueryAppuntamenti->IsEmpty();
    SettaStatusScheda_Pagina1(livelloStatus(righe ? testo(QueryAppuntamenti, "STATUS") : QString(),
                                            imp_.BloccaSchedaSuFerie, imp_.VincolaSchedaSuIndisp));
}

void TAgendaForm::GestioneStatusScheda_Pagina2()
{
    if (!imp_.AttivaColoriSuNomiProf)
        return;
    const bool righe = QueryTuttiApp->Active() && !QueryTuttiApp->IsEmpty();
    SettaStatusScheda_Pagina2(livelloStatus(righe ? testo(QueryTuttiApp, "STATUS") : QString(),
                                            imp_.BloccaSchedaSuFerie, imp_.VincolaSchedaSuIndisp));
}

void TAgendaForm::SettaStatusScheda_Pagina1(int livello)
{
    // the page's buttons are live only while page 1 is shown
    const bool attiva = NotebookAgenda->currentIndex() == 0;
    // Split by what a level takes away: level 2 switches off only the commands that make new rows,
    // level 1 these and the rest, the grid included.
    const QList<QWidget *> nuovi = {ButtonGeneraNuovoF3, ButtonNuovoPiuUno, ButtonNuovo};
    const QList<QWidget *> altri = {GridDettagli,
                                    ButtonRicercheF4_Pagina1,
                                    ButtonEditaClienteF5_Pagina1,
                                    ButtonMostraCollF6_Pagina1,
                                    ButtonFatturazF7_Pagina1,
                                    ButtonPiuUnMinuto,
                                    ButtonMenoUnMinuto,
                                    ButtonElimina};
    switch (livello) {
    case 0:
        // The grid comes back whatever page is shown, while the buttons follow attiva: freeing a
        // sheet with page 2 in front enables GridDettagli and leaves page 1's buttons off.
        for (QWidget *w : nuovi + altri)
            w->setEnabled(w == GridDettagli || attiva);
        break;
    case 1:
        for (QWidget *w : nuovi + altri)
            w->setEnabled(false);
        break;
    case 2:
        for (QWidget *w : nuovi)
            w->setEnabled(false);
        break;
    default: break;
    }
}

void TAgendaForm::SettaStatusScheda_Pagina2(int livello)
{
    const bool attiva = NotebookAgenda->currentIndex() == 1;
    switch (livello) {
    case 0:
        for (QWidget *w : {ButtonDuplicaF3, ButtonMostraCollF6_Pagina2, ButtonFatturazF7_Pagina2})
            w->setEnabled(attiva);
        // Under AbBloccoAge these two stay off even on a free sheet; F3, F6 and F7 above depend on
        // the shown page alone.
        for (QWidget *w : {ButtonRicercheF4_Pagina2, ButtonEditaClienteF5_Pagina2})
            w->setEnabled(attiva && !imp_.AbBloccoAge);
        break;
    case 1:
        for (QWidget *w : {ButtonDuplicaF3, ButtonRicercheF4_Pagina2, ButtonEditaClienteF5_Pagina2,
                           ButtonMostraCollF6_Pagina2, ButtonFatturazF7_Pagina2})
            w->setEnabled(false);
        break;
    case 2: ButtonDuplicaF3->setEnabled(false); break;
    default: break;
    }
}

// ---------------------------------------------------------------- F10

bool TAgendaForm::GestioneScheda()
{
    // the row as the operator saw it, before the list is read again: a change
    // another workstation made meanwhile is told, not taken as what he chose
    IBQuery *vista = modo_ <= 2 ? QueryDettagli : QueryTuttiApp;
    // Holds the row's key (sheet, time as hh:mm, room) with its contents. It stays empty when no
    // usable row was selected, and the comparison further down is then skipped. Up to mode 2 the
    // sheet ID comes from QueryAppuntamenti, since the row itself is read from QueryDettagli.
    std::optional<std::pair<QStringList, AppuntamentoVisto>> vista0;
    if (vista->Active() && !vista->IsEmpty() && !vista->FieldByName("ORA").IsNull() &&
        (modo_ > 2 || (QueryAppuntamenti->Active() && !QueryAppuntamenti->IsEmpty())))
        vista0.emplace(QStringList{modo_ <= 2 ? testo(QueryAppuntamenti, "ID") : testo(vista, "ID"),
                                   vista->FieldByName("ORA").AsTime().toString("hh:mm"), testo(vista, "CODICESTANZA")},
                       AppuntamentoDi(vista));
    IBQuery *lista;
    if (modo_ <= 2) {
        AggiornaGriglia();
        lista = QueryDettagli;
    } else {
        AggiornaGrigliaTuttiApp();
        lista = QueryTuttiApp;
    }
    // Checked after the refresh, because the reread list may have lost the row that was selected.
    // A row without a time has no complete key and cannot be locked or booked.
    if (!lista->Active() || lista->IsEmpty() || lista->FieldByName("ORA").IsNull() ||
        (modo_ <= 2 && (!QueryAppuntamenti->Active() || QueryAppuntamenti->IsEmpty()))) {
        Avviso("Selezionare un orario");
        return false;
    }
    const QString id = modo_ <= 2 ? testo(QueryAppuntamenti, "ID") : testo(lista, "ID");
    const QString ora = lista->FieldByName("ORA").AsTime().toString("hh:mm");
    const QString stanza = testo(lista, "CODICESTANZA");
    RigaIdScheda = id;
    RigaOra = ora;
    RigaStanza = stanza;
    // One filled column of the three is enough to count as booked: a name typed without a client
    // code must not be offered as a free slot.
    const bool libera = testo(lista, "CODICECLIENTE").isEmpty() && testo(lista, "COGNOMENOME").isEmpty() &&
                        testo(lista, "CODICEPRESTAZIONE").isEmpty();

    // free or booked as the row stands once held, not as the list showed it
    const BloccoRiga blocco = BloccaRigaVista(lista, id, ora, stanza);
    // The lock object lives until the method returns, so its scope spans the dialogs opened below.
    // Without the lock nothing is opened.
    if (!blocco)
        return false;
    // Contents are compared only when the refreshed list stands on the same key; against another
    // row each difference would look like a colleague's change.
    if (vista0 && vista0->first == QStringList{id, ora, stanza})
        if (const QString cambio = CambioDellaRiga(vista0->second, AppuntamentoDi(lista)); !cambio.isEmpty()) {
            Avviso(cambio);
            return false;
        }
    bool esito = true;
    // A free row goes straight to booking. A booked one asks what to do under AbBloccoAge, and
    // otherwise opens its details, whose closing result is not looked at: that path returns true.
    if (libera) {
        esito = InserimentoAppuntamento(id, ora, stanza);
    } else if (imp_.AbBloccoAge) {
        esito = ModificaOrario(id, ora, stanza);
    } else {
        TInfoRapForm info(this, RifDataModule, id, ora, stanza);
        ExecModal(&info);
    }
    return esito;
}

// Asks what to do with a booked row and hands the same key to the chosen operation. Cancelling
// returns false with nothing written; choices 1 and 2 both delete and differ only in the last
// argument.
bool TAgendaForm::ModificaOrario(const QString &idScheda, const QString &ora, const QString &stanza)
{
    TScelF10Form d(this);
    d.RadioSceltaOperazione->SetItemIndex(0);
    if (ExecModal(&d) != mrOk)
        return false;
    switch (d.RadioSceltaOperazione->ItemIndex()) {
    case 0: return InserimentoAppuntamento(idScheda, ora, stanza);
    case 1: return EliminaAppuntamento(idScheda, ora, stanza, false);
    case 2: return EliminaAppuntamento(idScheda, ora, stanza, true);
    default: return false;
    }
}

// ---------------------------------------------------------------- clearing a sheet

void TAgendaForm::ButtonAzzeraSchedaClick()
{
    AggiornaGriglia();
    if (!QueryAppuntamenti->Active() || QueryAppuntamenti->IsEmpty()) {
        Avviso("Selezionare una giornata");
        return;
    }
    const QString id = testo(QueryAppuntamenti, "ID");
    // the check sees every row committed until now, not the window's snapshot
    bool collegati = false;
    try {
        RiavviaTransazione(Transazione2);
        QueryVer->Close();
        collegati = SchedaConClientiONomi(QueryVer->Database(), QueryVer->Transaction(), id);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        QueryVer->Close();
        MessageDlg(e.Messaggio(), TipoMsg::Error, mbOK);
        return;
    }
    const QString conAppuntamenti = QStringLiteral("Attenzione: in questa giornata ci sono degli appuntamenti "
                                                   "collegati");
    // Refused before the question is asked, so nobody confirms a clearing that cannot go ahead.
    // The time the question stays open is covered by the second check, inside the deletion.
    if (collegati) {
        Avviso(conAppuntamenti);
        return;
    }
    if (!Conferma("Azzerare la scheda corrente?"))
        return;
    IBTransaction *tr = QueryAux1->Transaction();
    bool libere = true;
    try {
        GuardiaScrittura g(tr);
        QueryAux1->Close();
        // the check again, within the deletion: a booking since is refused, the guard rolling back
        libere = EliminaRigheScheda(QueryAux1->Database(), tr, id);
        if (libere)
            g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg("Errore interno durante l'eliminazione delle schede", TipoMsg::Error, mbOK);
        return;
    }
    // No time or room to go back to, since the sheet's rows are gone when the deletion went
    // through. After a refusal the list is reread as well, before the warning, so the booking that
    // stopped it can already be seen.
    RiapriERiposiziona(id, QString(), QString());
    if (!libere)
        Avviso(conAppuntamenti);
}

// ---------------------------------------------------------------- new series

bool TAgendaForm::NuovaSerie()
{
    // The selection in sel_ changes only after OK; a cancelled dialog leaves the previous criteria
    // as they were.
    TNuovaSelForm d(this, RifDataModule);
    d.EditCodiceProfessionista->setText(sel_.professionisti.isEmpty() ? QString()
                                                                      : CodiceDaVoce(sel_.professionisti.first()));
    d.EditOra->setText(sel_.oraInizio.toString("hh:mm"));
    if (ExecModal(&d) != mrOk)
        return false;
    // The code is stored between single quotes, AB1 becoming 'AB1', so an apostrophe inside it
    // would close the quotes early; it is converted before they are added.
    const QString codice = ApostrofoInAcuto(d.EditCodiceProfessionista->text());
    sel_.professionisti = {"'" + codice + "'"};
    // An unreadable time keeps the start already in sel_. Seconds are dropped, 08:30:45 becoming
    // 08:30, as the agenda's rows are keyed by hours and minutes.
    const std::optional<QTime> t = FormatiLibreria().StrToTime(d.EditOra->text());
    if (t)
        sel_.oraInizio = QTime(t->hour(), t->minute());
    // Start and end are made equal, so the new series asks for a single time of day and not a
    // span.
    sel_.oraFine = sel_.oraInizio;
    return true;
}

void TAgendaForm::ButtonNuovaSerieClick()
{
    // Copied out before the new selection runs, because EffettuaSelezione replaces the list these
    // values are read from.
    QString prestazione, cliente, nome, note, tel;
    if (QueryTuttiApp->Active() && !QueryTuttiApp->IsEmpty()) {
        prestazione = testo(QueryTuttiApp, "CODICEPRESTAZIONE");
        cliente = testo(QueryTuttiApp, "CODICECLIENTE");
        nome = testo(QueryTuttiApp, "COGNOMENOME");
        note = testo(QueryTuttiApp, "NOTE");
        tel = testo(QueryTuttiApp, "TEL");
    }
    const bool scelta = NuovaSerie();
    EffettuaSelezione(4);
    // cancelled: the old list holds the remembered appointment itself, nothing to carry over
    if (!scelta || nome.isEmpty())
        return;
    if (!QueryTuttiApp->Active() || QueryTuttiApp->IsEmpty()) {
        Avviso("Attenzione: Non è possibile riportare le informazioni dell'appuntamento della selezione "
               "precedente perchè nella nuova serie non è stato possibile estrarre un orario rientrante nei "
               "paramentri");
        return;
    }
    bool occupati = false;
    const int colNome = QueryTuttiApp->IndiceCampo("COGNOMENOME");
    // A single row with a name refuses the whole carry-over, and the scan stops there. Only
    // COGNOMENOME is looked at here, unlike the three columns GestioneScheda tests.
    for (int r = 0; r < QueryTuttiApp->RecordCount() && !occupati; ++r)
        occupati = !QueryTuttiApp->ValoreRiga(r, colNome).toString().isEmpty();
    if (occupati) {
        Avviso("Attenzione: Non è possibile riportare le informazioni dell'appuntamento della selezione "
               "precedente perchè nella nuova serie sono presenti uno o più appuntamenti già occupati");
        return;
    }
    // Only the first row of the new series receives the appointment; the others stay as extracted.
    QueryTuttiApp->First();
    const QString id = testo(QueryTuttiApp, "ID");
    const QTime orario = QueryTuttiApp->FieldByName("ORA").AsTime();
    const QString ora = orario.toString("hh:mm");
    const QString stanza = testo(QueryTuttiApp, "CODICESTANZA");
    IBTransaction *tr = QueryAux1->Transaction();
    try {
        GuardiaScrittura g(tr);
        // Sets these five columns and leaves the row's others alone. None of them is part of the
        // key, so the row is not moved. The call does not commit, and it throws when the row has
        // gone since the list was read, so Conferma below is reached only after a real update.
        Agenda(DataModule())
            .AggiornaAppuntamento({id, ora, stanza}, {{"CODICECLIENTE", TestoONull(cliente), {}},
                                                      {"COGNOMENOME", TestoONull(nome), {}},
                                                      {"CODICEPRESTAZIONE", TestoONull(prestazione), {}},
                                                      {"NOTE", TestoONull(note), {}},
                                                      {"TEL", TestoONull(tel), {}}});
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg("Errore interno durante la duplicazione", TipoMsg::Error, mbOK);
        return;
    }
    RiapriERiposiziona(id, ora, stanza);
}

} // namespace curavel
