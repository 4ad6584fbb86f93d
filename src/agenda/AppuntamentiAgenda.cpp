// Booking and editing one slot of the agenda: the quick entry, clearing, the
// client, service, room and colour assignments and the series of a colour.
#include "agenda/AppuntamentiAgenda.h"
#include "agenda/AgendaForm.h"
#include "agenda/DataModuleAgenda.h"

#include <optional>

#include <QDate>
#include <QTableView>

#include "agenda/ColoriForm.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/InsRapForm.h"
#include "agenda/OperazioniAgenda.h"
#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/RegistroClienti.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/Utilita.h"
#include "patients/DataModuleClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/PrestStdForm.h"

namespace curavel {

namespace {

// Passed with the writes of the client, room, service and colour pickers; EditaCliente passes a
// text of its own instead.
const QString ErroreSalvataggio = QStringLiteral("Errore interno durante il salvataggio della modifica");

// The slot's time as rows keep it: hours and minutes. An unreadable time is
// bound as typed, so that the statement fails instead of naming another row.
QVariant oraSlot(const QString &ora)
{
    // Spaces around the text are ignored and seconds are dropped: a time read as 09:30:45 is bound
    // as 09:30:00, so it still matches a row kept at 09:30.
    const std::optional<QTime> t = FormatiLibreria().StrToTime(ora.trimmed());
    return t ? QVariant(QTime(t->hour(), t->minute())) : QVariant(ora);
}

// The slot's key with its values as bound.
ChiaveAppuntamento chiaveSlot(const QString &idScheda, const QString &ora, const QString &stanza)
{
    // For a statement bound directly to the key, as when the service picker reads the slot's note.
    // The writes through Agenda take the slot as plain texts.
    return {idScheda, oraSlot(ora), stanza};
}

// A column the query lacks reads as empty text instead of failing, so one helper serves lists with
// different columns. The price is that a misspelt name looks exactly like an empty value.
QString campo(IBQuery *q, const char *nome)
{
    const int i = q->IndiceCampo(QString::fromLatin1(nome));
    return i < 0 ? QString() : q->Fields(i).AsString();
}

// A missing column reads as 0, which the checks on CODICECOLLEGAMENTO take as "not linked".
qint64 intero(IBQuery *q, const char *nome)
{
    const int i = q->IndiceCampo(QString::fromLatin1(nome));
    return i < 0 ? 0 : q->Fields(i).AsInt64();
}

// Notes, telephone and colour do not count: a row holding just these is free. A row reserved by
// the rounds' colour holds the service '.', so it counts as occupied and can be freed.
bool slotLibero(IBQuery *q)
{
    return campo(q, "CODICECLIENTE").isEmpty() && campo(q, "COGNOMENOME").isEmpty() &&
           campo(q, "CODICEPRESTAZIONE").isEmpty();
}

// The grid cell the user started from gets the focus back on the slot found again.
void fuocoColonna(QTableView *g, TModelloQuery *m, IBQuery *q, const QString &colonna)
{
    // The cell is looked up by field name, since the grid's current cell may have changed when the
    // list was reopened.
    const int c = m->ColonnaPerNome(colonna);
    // RecNo counts from 1 and the model's rows from 0, so record 5 is row 4. The test against
    // rowCount skips a record the model has no row for.
    if (c >= 0 && q->Active() && !q->IsEmpty() && q->RecNo() > 0 && q->RecNo() - 1 < m->rowCount())
        g->setCurrentIndex(m->index(q->RecNo() - 1, c));
    // The grid takes the focus even when the cell was not found, so the keyboard stays on the
    // list; a grid on the hidden page is left alone.
    if (g->isVisible())
        g->setFocus();
}

} // namespace

// ---------------------------------------------------------------- the row as it is now

AppuntamentoVisto AppuntamentoDi(IBQuery *lista)
{
    // A closed or empty list gives an appointment with its default values, so the caller needs no
    // check of its own before taking the picture of the row.
    if (!lista->Active() || lista->IsEmpty())
        return {};
    // The values are positional and must follow the order of AppuntamentoVisto's fields. They are
    // texts detached from the query, so the picture outlives a reopening of the list. A column
    // left out here cannot make CambioDellaRiga report a change.
    return {campo(lista, "CODICECLIENTE"),
            campo(lista, "COGNOMENOME"),
            campo(lista, "CODICEPRESTAZIONE"),
            campo(lista, "TIPOPRESTAZIONE"),
            campo(lista, "NOTE"),
            campo(lista, "NOTE1"),
            campo(lista, "TEL"),
            campo(lista, "CODCOLORE")};
}

namespace {

// Who or what the row holds: the name (else the client's code), the service.
QString descrizione(const AppuntamentoVisto &a)
{
    // The parts are joined by a comma just when both exist: name Rossi with service V1 reads
    // "Rossi, prestazione V1", and a row with neither gives an empty text.
    QStringList parti;
    if (!a.nome.trimmed().isEmpty())
        parti << AcutoInApostrofo(a.nome.trimmed());
    else if (!a.cliente.isEmpty())
        parti << QStringLiteral("cliente ") + AcutoInApostrofo(a.cliente);
    // The service is added whichever of name or code was used, and stands alone when the row has
    // no client.
    if (!a.prestazione.isEmpty())
        parti << QStringLiteral("prestazione ") + AcutoInApostrofo(a.prestazione);
    return parti.join(QStringLiteral(", "));
}

// Ends each warning of CambioDellaRiga. It holds because BloccaRigaComeOra calls adesso, which
// reads the list again, before it builds the warning.
const QString ListaAggiornata = QStringLiteral("\rLa lista è stata aggiornata.");

} // namespace

// Compares the row the operator was looking at with the row read again. An empty result means
// nothing changed, and BloccaRigaComeOra relies on that to keep the lock; a text is the warning to
// show.
QString CambioDellaRiga(const AppuntamentoVisto &prima, const std::optional<AppuntamentoVisto> &adesso)
{
    // No value means the slot was not found again. This test comes first because the ones below
    // read through adesso.
    if (!adesso)
        return QStringLiteral("Attenzione: nel frattempo un'altra postazione ha spostato o eliminato questo orario.") +
               ListaAggiornata;
    // Equality is tested before freedom, so a slot that was free and still is, with the same
    // values, gives no warning.
    if (*adesso == prima)
        return {};
    // Free now: if it was free before too, something else in the row changed, such as its note; if
    // it was booked, the appointment has been cleared.
    if (adesso->Libero())
        return (prima.Libero() ? QStringLiteral("Attenzione: nel frattempo un'altra postazione ha modificato questo "
                                                "orario, che resta libero.")
                               : QStringLiteral("Attenzione: nel frattempo un'altra postazione ha liberato questo "
                                                "orario.")) +
               ListaAggiornata;
    // Booked now: a slot that was free has been taken, one that was booked has other contents.
    // Either way the warning says who or what is there.
    return (prima.Libero() ? QStringLiteral("Attenzione: nel frattempo un'altra postazione ha occupato questo orario: "
                                            "ora c'è ")
                           : QStringLiteral("Attenzione: nel frattempo un'altra postazione ha modificato questo "
                                            "appuntamento: ora c'è ")) +
           descrizione(*adesso) + QStringLiteral(".") + ListaAggiornata;
}

// Confirms where the cursor really is after a reopening, since the list may stand on another row
// when the slot is gone. Sheet, time to the minute and room must all match.
bool TAgendaForm::suRiga(IBQuery *lista, const QString &idScheda, const QString &ora, const QString &stanza) const
{
    const std::optional<QTime> t = FormatiLibreria().StrToTime(ora);
    // An unreadable time, a list with no rows or a record without a time can match no slot.
    if (!t || !lista->Active() || lista->IsEmpty() || lista->FieldByName(QStringLiteral("ORA")).IsNull())
        return false;
    // On page 2 the one list carries both the sheet ID and the row. On page 1 the ID comes from
    // the current record of the day sheets, and the rows are those of the other query.
    IBQuery *scheda = lista == QueryTuttiApp ? QueryTuttiApp : QueryAppuntamenti;
    if (!scheda->Active() || scheda->IsEmpty() || campo(scheda, "ID") != idScheda)
        return false;
    // Seconds are left out of the comparison, as the slot's time is a text of hours and minutes.
    const QTime riga = lista->FieldByName(QStringLiteral("ORA")).AsTime();
    return riga.hour() == t->hour() && riga.minute() == t->minute() && campo(lista, "CODICESTANZA") == stanza;
}

// Takes the lock first and reads the row second. In the reverse order another workstation could
// write between the reading and the lock, and the command would go on with old values. A false
// result means the operator has already been told why, so callers just return.
BloccoRiga BloccaRigaComeOra(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                             const QString &stanza, const AppuntamentoVisto &prima,
                             const std::function<std::optional<AppuntamentoVisto>()> &adesso, QWidget *finestra)
{
    BloccoRiga blocco = BloccoAgeRig(dm, idScheda, ora, stanza, true);
    // Read again even when the lock was refused: the answer decides which warning is shown, and
    // the operator sees the list up to date.
    const std::optional<AppuntamentoVisto> riga = adesso();
    // If the row is still there, the lock's own refusal is shown, or the general "in use" text
    // when it carries no message. If the row is gone, that is told instead, because naming a
    // holder would not explain the missing time.
    if (!blocco) {
        // held by another: the warning as the lock gave it, its holder named
        if (riga)
            MostraEsito(blocco.Rifiuto().Messaggio() ? blocco.Rifiuto()
                                                     : Esito::Avviso(MessaggiEditazione::RecordInUso),
                        finestra);
        else
            Avviso(CambioDellaRiga(prima, std::nullopt), finestra);
        return blocco;
    }
    // The lock is held but the row is no longer what the operator saw. An empty lock is returned,
    // so the command stops and the row does not stay locked.
    if (const QString cambio = CambioDellaRiga(prima, riga); !cambio.isEmpty()) {
        Avviso(cambio, finestra);
        return {};
    }
    return blocco;
}

// The list must stand on the slot when this is called: AppuntamentoDi takes the picture of its
// current row before the lock and before the reopening, and that picture is what the row read
// again is compared with.
BloccoRiga TAgendaForm::BloccaRigaVista(IBQuery *lista, const QString &idScheda, const QString &ora,
                                        const QString &stanza)
{
    // The list's snapshot may be older than another workstation's change:
    // read again once the row is held, so that what the command then reads
    // and writes in the list's transaction is the row as it stands.
    return BloccaRigaComeOra(DataModule(), idScheda, ora, stanza, AppuntamentoDi(lista),
                             [&]() -> std::optional<AppuntamentoVisto> {
                                 QTableView *g = lista == QueryTuttiApp ? GridTuttiApp : GridDettagli;
                                 auto *m = static_cast<TModelloAgenda *>(g->model());
                                 // The column is remembered by field name before the reopening,
                                 // which may set another current cell.
                                 const QString colonna = m->NomeCampo(g->currentIndex().column());
                                 RiapriERiposiziona(idScheda, ora, stanza);
                                 // the operator's column, as before the list was read again
                                 if (const int c = colonna.isEmpty() ? -1 : m->ColonnaPerNome(colonna);
                                     c >= 0 && lista->Active() && !lista->IsEmpty()) {
                                     // Moving the cell back is not the operator choosing a row, so
                                     // the flag keeps it from being notified as one. It must
                                     // return to false at once, or later real moves would go
                                     // unnoticed.
                                     sincronizzando_ = true;
                                     // RecNo counts from 1: record 3 is row 2 of the model.
                                     g->setCurrentIndex(m->index(lista->RecNo() - 1, c));
                                     sincronizzando_ = false;
                                 }
                                 // The reopening may have settled on a different row. Without this
                                 // check that row's values would be taken for the slot's.
                                 if (!suRiga(lista, idScheda, ora, stanza))
                                     return std::nullopt;
                                 return AppuntamentoDi(lista);
                             });
}

// ---------------------------------------------------------------- booking through the quick entry

bool TAgendaForm::InserimentoAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza)
{
    // Modes up to 2 show their rows in page 1's grid, higher ones in page 2's.
    QTableView *g = modo_ <= 2 ? GridDettagli : GridTuttiApp;
    auto *m = static_cast<TModelloAgenda *>(g->model());
    const QString colonna = m->NomeCampo(g->currentIndex().column());
    // The time to go back to is read from the dialog after it closes: opened on 09:00 and
    // confirmed with 09:30, the list is reopened on 09:30. A contended slot is reopened at its
    // original time, so the other workstation's change shows. A plain cancel leaves the list as it
    // is.
    TInsRapForm dlg(this, RifDataModule, colonna, idScheda, ora, stanza);
    // the dialog writes the row and the history and releases the lock itself;
    // it may have moved the appointment to another time
    if (ExecModal(&dlg) == mrOk)
        RiapriERiposiziona(idScheda, dlg.EditOra->text(), stanza);
    else if (dlg.Conteso())
        RiapriERiposiziona(idScheda, ora, stanza);
    // Also true after a cancel, so callers cannot learn from it whether something was booked.
    return true;
}

// ---------------------------------------------------------------- clearing a slot

bool TAgendaForm::EliminaAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza,
                                      bool azzeraColore)
{
    // Starts false and is set through the pointer by Libera. It is kept apart from the outcome
    // because a clearing that was tried and failed must reopen the list too, while the result
    // tells just whether it succeeded.
    bool tentata = false;
    const bool fatto = MostraEsito(Agenda(DataModule()).Libera({idScheda, ora, stanza}, azzeraColore, &tentata));
    // a history copy that failed stops before anything is written or reopened
    if (tentata)
        RiapriERiposiziona(idScheda, ora, stanza);
    return fatto;
}

// ---------------------------------------------------------------- client of a slot

namespace {

// What NOTE1 gets of the client's classifications, as the settings ask.
QString testoClassificazione(TDataModuleCuravelF *dm, const QString &class1, const QString &class2)
{
    // Each classification follows its own setting: "1" brings the code itself, "2" its decoded
    // description, any other value nothing. With "1" for a first class A and "2" for a second
    // described as Privato, the text is "A Privato".
    TTabXForm *tx = dm->TabX();
    const auto parte = [&](int numero, Chiave chiave, const QString &valore) {
        const QString modo = Impostazione::Testo(tx, chiave);
        if (modo == QLatin1String("1"))
            return valore.trimmed();
        if (modo == QLatin1String("2")) {
            QString testo;
            Clienti(dm).DecodificaDescr1ClCli(numero, valore, testo);
            return testo.trimmed();
        }
        return QString();
    };
    const QString t1 = parte(1, Chiave::RiportaClass1InAge, class1);
    const QString t2 = parte(2, Chiave::RiportaClass2InAge, class2);
    // The space is put in just when both parts exist, so one part alone has no stray blank.
    const QString testo = !t1.isEmpty() && !t2.isEmpty() ? t1 + QLatin1Char(' ') + t2 : t1 + t2;
    // The limit covers the joined text, space included: two parts of 25 characters make 51, and
    // the second loses its last 11.
    return testo.left(40);
}

// Telephone text of a client as the TEL column gets it, cut to 30 characters.
QString telefoni(TDataModuleCuravelF *dm, const QString &codice)
{
    QString testo;
    Clienti(dm).DecodificaTelefonoNote(codice, testo);
    return testo.left(30);
}

} // namespace

// Opens the client registry on the slot's client and copies the client chosen there into the slot.
// Closing it without a choice returns false with nothing written. The caller holds the slot's lock
// and reopens the list when this returns true.
bool EditaCliente(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                  const QString &stanza, const QString &codiceCliente)
{
    RichiestaRegistroClienti r;
    r.codice = codiceCliente;
    ClienteScelto scelto;
    if (!RegistroClienti()(owner, rifDm, r, scelto))
        return false;

    TDataModuleCuravelF *dm = *rifDm;
    // Telephone and classifications are those of the client that came back, which may differ from
    // the one the registry was opened on.
    const QString tel = telefoni(dm, scelto.codice);
    const QString note1 = testoClassificazione(dm, scelto.classificazione1, scelto.classificazione2);

    // Each entry is a column and its value. The third part stays empty here; RicercaAssegnaColore
    // uses it for a value given as SQL text.
    ValoriAppuntamento v = {{QStringLiteral("CODICECLIENTE"), scelto.codice, {}},
                            {QStringLiteral("COGNOMENOME"), TestoONull(ApostrofoInAcuto(scelto.ragSoc)), {}},
                            {QStringLiteral("TEL"), TestoONull(ApostrofoInAcuto(tel)), {}},
                            {QStringLiteral("OPERATORE"), dm->TabX()->NumUser(), {}},
                            {QStringLiteral("DATAULTIMAMODIFICA"), QDate::currentDate(), {}}};
    // NOTE1 is written just when there is something to put in it, so a client without
    // classifications leaves the slot's present note alone. TEL has no such test and is replaced
    // in every case.
    if (!note1.isEmpty())
        v.push_back({QStringLiteral("NOTE1"), note1, {}});
    return MostraEsito(Agenda(dm).ScriviAppuntamento(
        {idScheda, ora, stanza}, v,
        QStringLiteral("Errore interno durante l'assegnazione del nuovo cliente all'appuntamento")));
}

// Gets a client code from one of two pickers, depending on AbilitaArchiviAlt, then reads that
// client's data and writes it in the slot. Each early return leaves the slot untouched.
bool RicercaAssegnaCliente(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                           const QString &stanza, const QString &codiceCliente)
{
    TDataModuleCuravelF *dm = *rifDm;
    TTabXForm *tx = dm->TabX();
    QString codice;
    if (!Impostazione::Attiva(tx, Chiave::AbilitaArchiviAlt)) {
        RichiestaRicercaRVM r;
        r.NomeTabella = QStringLiteral("CLIENTI");
        r.CodiceProgettoForm = dm->CodiceProgetto;
        r.CodiceProgetto = dm->CodiceProgetto;
        r.SituazioneForm = dm->Situazioni().FormRicClienti;
        r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicClienti;
        r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                      {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}};
        r.FocusIniziale = QStringLiteral("RAGSOC");
        r.CampiRitorno = {QStringLiteral("CODICE")};
        // With a client already in the slot, the search opens positioned on it.
        if (!codiceCliente.isEmpty())
            r.Posiziona = {{QStringLiteral("CODICE"), codiceCliente}};
        // The answer is one text with its fields separated by semicolons; CODICE is the one return
        // field asked for, so it is element 1. An empty answer means nothing was chosen.
        const QString risposta = EseguiRicercaRVM(tx->NumUser(), owner, r.Testo());
        if (risposta.isEmpty())
            return false;
        codice = EstraiElementoW(risposta, 1, QLatin1Char(';'));
    } else {
        SceltaClientiAlt scelta;
        if (!RicercaClientiAlt()(owner, rifDm, scelta))
            return false;
        // A client of the current archive is used by its code. One of the alternative archive must
        // first be copied here under a new code.
        switch (scelta.archivio) {
        case SceltaClientiAlt::Corrente: codice = scelta.codice; break;
        case SceltaClientiAlt::Alternativo: {
            QString nuovo;
            // The outcome is shown, but the new code itself decides whether to go on: without one
            // there is nothing to copy the client to.
            MostraEsito(Clienti(dm).NuovoCodiceCliente(nuovo));
            if (nuovo.isEmpty())
                return false;
            // The copy must succeed before the slot is written, or the appointment would name a
            // client that is not in the archive.
            if (!MostraEsito(Clienti(dm).RibaltamentoPazienteDaDittaAlt(scelta.codice, nuovo)))
                return false;
            codice = nuovo;
            break;
        }
        // No archive chosen keeps the slot's client; name and telephone are still read again and
        // rewritten below.
        case SceltaClientiAlt::Nessuno: codice = codiceCliente; break;
        }
    }

    // as committed now: the client the picker or the copy has just written among them
    LetturaIsolata lettura(tx->IBDatabase1(), {OpzioneTransazione::Read, OpzioneTransazione::ReadCommitted,
                                               OpzioneTransazione::RecVersion, OpzioneTransazione::NoWait});
    // A code that is not found gives an empty client instead of stopping, so the code is still
    // written, with no name.
    const ClienteDellAppuntamento cliente =
        ClientePerAppuntamento(tx->IBDatabase1(), &lettura.Transazione(), codice).value_or(ClienteDellAppuntamento{});
    const QString &nome = cliente.ragioneSociale;
    const QString tel = telefoni(dm, codice);
    const QString note1 = testoClassificazione(dm, cliente.classificazione1, cliente.classificazione2);

    ValoriAppuntamento v = {{QStringLiteral("CODICECLIENTE"), codice, {}},
                            {QStringLiteral("COGNOMENOME"), TestoONull(nome), {}},
                            {QStringLiteral("TEL"), TestoONull(tel), {}}};
    if (!note1.isEmpty())
        v.push_back({QStringLiteral("NOTE1"), note1, {}});
    return MostraEsito(Agenda(dm).ScriviAppuntamento({idScheda, ora, stanza}, v, ErroreSalvataggio));
}

// ---------------------------------------------------------------- room and service

bool RicercaAssegnaStanza(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                          QString &stanza)
{
    // The picker works on a copy: cancelling it, or a failed write, leaves the caller's room as it
    // was.
    QString nuova = stanza;
    if (!ScegliStanza(rifDm, owner, nuova))
        return false;
    // The room is part of the slot's key, so the row is found by its old room while the new one is
    // the value written.
    if (!MostraEsito(Agenda(*rifDm).ScriviAppuntamento(
            {idScheda, ora, stanza}, {{QStringLiteral("CODICESTANZA"), nuova, {}}}, ErroreSalvataggio)))
        return false;
    // The caller finds the row by this room afterwards. After a change from room 1 to room 2,
    // looking for room 1 would miss it, so the new value is handed back, but just once the write
    // succeeded.
    stanza = nuova;
    return true;
}

bool RicercaAssegnaPrestazione(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                               const QString &stanza, const QString &codiceProfColl, const QString &prestazione)
{
    TDataModuleCuravelF *dm = *rifDm;
    TTabXForm *tx = dm->TabX();
    RichiestaRicercaRVM r;
    // With a professional's code the search covers that professional's services; without one it
    // covers the standard services, positioned on the slot's present one if there is any.
    if (!codiceProfColl.isEmpty()) {
        r = RicercaPrestazioniProfessionisti(dm, {codiceProfColl}, prestazione);
    } else {
        r = RicercaPrestazioniStandard(dm);
        r.FocusIniziale.clear();
        if (!prestazione.isEmpty())
            r.Posiziona = {{QStringLiteral("CODICEPRESTAZIONE"), prestazione}};
    }
    const QString risposta = EseguiRicercaRVM(tx->NumUser(), owner, r.Testo());
    if (risposta.isEmpty())
        return false;
    const QString codice = EstraiElementoW(risposta, 1, QLatin1Char(';'));

    bool radiografia = false;
    // The x-ray mark is added when three things hold: the context value is "Si", the chosen
    // service is radiological, and the slot's note does not already contain "##". A slot with no
    // note found keeps the mark.
    if (tx->GetV(ChiaveContesto::AttivaRadiografie) == QLatin1String("Si")) {
        radiografia = Agenda(dm).VerificaPrestazioneRadiologica(codice);
        if (radiografia) {
            // an x-ray already recorded is not asked for again; in the lists' own transaction
            const std::optional<QString> nota = NotaRigaAgenda(
                tx->IBDatabase1(), tx->IBDatabase1()->DefaultTransaction(), chiaveSlot(idScheda, ora, stanza));
            if (nota && nota->contains(QLatin1String("##")))
                radiografia = false;
        }
    }

    ValoriAppuntamento v = {{QStringLiteral("CODICEPRESTAZIONE"), codice, {}}};
    // The mark travels in the same write as the service, so the two are saved by one operation.
    if (radiografia)
        v.push_back(SegnoRadiografiaNota());
    return MostraEsito(Agenda(dm).ScriviAppuntamento({idScheda, ora, stanza}, v, ErroreSalvataggio));
}

// ---------------------------------------------------------------- colour and series

bool RicercaAssegnaColore(QWidget *owner, TDataModuleCuravelF **rifDm, int coloreGiro, const QString &idScheda,
                          const QString &ora, const QString &stanza, const QString &prestazione, const QString &colore)
{
    // Sets the colour of a whole series. CheckAppuntamentiAdiacenti answers true when the slot is
    // not the first of its series, and the change is refused; otherwise orari holds the other
    // times that must change with it.
    TTabXForm *tx = (*rifDm)->TabX();
    QStringList orari;
    // curavel-aree: contesto (the adjacent appointments read in the agenda's writes, where the colour is written)
    if (CheckAppuntamentiAdiacenti(tx->IBDatabase1(), tx->IBTransaction1(), idScheda, ora, stanza, orari)) {
        Avviso(QStringLiteral("Attenzione: per modificare il colore ad una serie di appuntamenti è necessario "
                              "applicare la modifica al primo appuntamento"));
        return false;
    }
    QString codice;
    {
        // The block closes the colour form before anything is written; just the chosen code is
        // kept.
        TColoriForm form(owner, rifDm);
        form.SettaPerRicerca(colore);
        if (ExecModal(&form) != mrOk)
            return false;
        codice = form.CodiceScelto();
    }
    TDataModuleCuravelF *dm = *rifDm;
    // a row reserved by the colour of the rounds gets the placeholder service
    const bool giro = prestazione.isEmpty() && dm->OttieniColore(codice) == coloreGiro;

    // the series' rows change together
    std::vector<RigaAgenda> serie = {{idScheda, ora, stanza}};
    // The series shares sheet and room: a first row at 09:00 with 09:15 and 09:30 in orari makes
    // three rows, written by one call.
    for (const QString &o : orari)
        serie.push_back({idScheda, o, stanza});
    // For the rounds' colour the service is given as SQL text, so it carries its own quotes. It
    // goes on each row of the series, and makes slotLibero see those rows as taken.
    ValoriAppuntamento v = {{QStringLiteral("COLORE"), codice, {}}};
    if (giro)
        v.push_back({QStringLiteral("CODICEPRESTAZIONE"), {}, QStringLiteral("'.'")});
    return MostraEsito(Agenda(dm).ScriviAppuntamenti(serie, v, ErroreSalvataggio));
}

// ---------------------------------------------------------------- handlers

// F4 on the slot already filled from the page's list: the routine of the column
// under the slot's lock, then the list reopened on the slot and the column.
void TAgendaForm::ricercaPerColonna(IBQuery *schede, IBQuery *righe, QTableView *griglia, TModelloAgenda *modello,
                                    const QString &colonna)
{
    // Local copies keep the slot fixed for the whole command, even if reopening the list fills the
    // members again. The room is not const because the room picker may change it.
    const QString id = RigaIdScheda, ora = RigaOra;
    QString stanza = RigaStanza;
    // Read before the lock, yet still valid after it: client, service and colour are among the
    // values compared by BloccaRigaVista, which gives no lock if one of them changed.
    const QString profColl = campo(schede, "CODCOLLPROF");
    const QString prestazione = campo(righe, "CODICEPRESTAZIONE");
    const QString cliente = campo(righe, "CODICECLIENTE");
    const QString colore = campo(righe, "CODCOLORE");
    BloccoRiga blocco = BloccaRigaVista(righe, id, ora, stanza);
    if (!blocco)
        return;
    // Starts true so that a column with no routine still ends with the list reopened and the focus
    // back on its cell. Note that the time column picks the colour, and that the notes column acts
    // on page 2 alone.
    bool scritto = true;
    if (colonna == QLatin1String("STANZA"))
        scritto = RicercaAssegnaStanza(this, RifDataModule, id, ora, stanza);
    else if (colonna == QLatin1String("CODICEPRESTAZIONE"))
        scritto = RicercaAssegnaPrestazione(this, RifDataModule, id, ora, stanza, profColl, prestazione);
    else if (colonna == QLatin1String("CODICECLIENTE"))
        scritto = RicercaAssegnaCliente(this, RifDataModule, id, ora, stanza, cliente);
    else if (colonna == QLatin1String("ORA"))
        scritto =
            RicercaAssegnaColore(this, RifDataModule, imp_.ColoreGiroDaAgenda, id, ora, stanza, prestazione, colore);
    else if (colonna == QLatin1String("NOTE") && righe == QueryTuttiApp)
        scritto = ProgressivoNoteTuttiApp(id, ora, stanza);
    // Released before the list is reopened, since the write is over. After a cancel or a failed
    // write nothing more is needed: the list was already read again when the lock was taken.
    blocco.Rilascia();
    if (!scritto)
        return;
    // If the room was changed, this is the new one, under which the row is now found.
    RiapriERiposiziona(id, ora, stanza);
    fuocoColonna(griglia, modello, righe, colonna);
}

void TAgendaForm::ButtonRicercheF4_Pagina1Click()
{
    EseguiComando(nullptr, [this] {
        // the column under the cursor when the key was pressed
        const QString colonna = SourceDettagli->NomeCampo(GridDettagli->currentIndex().column()).toUpper();
        AggiornaGriglia();
        if (!QueryAppuntamenti->Active() || QueryAppuntamenti->IsEmpty())
            return Avviso(QStringLiteral("Selezionare una giornata"));
        if (!QueryDettagli->Active() || QueryDettagli->IsEmpty())
            return Avviso(QStringLiteral("Nessun appuntamento già presente"));
        // Just the time column is refused on a linked appointment, because that is the one that
        // changes the colour; room, service and client can still be assigned.
        if (colonna == QLatin1String("ORA") && intero(QueryDettagli, "CODICECOLLEGAMENTO") != 0)
            return Avviso(QStringLiteral("Non è possibile modificare il colore di un appuntamento collegato"));
        // Comes after the refresh, so that the slot is taken from the rows as just read.
        if (!RiempiSlotCorrente())
            return;
        ricercaPerColonna(QueryAppuntamenti, QueryDettagli, GridDettagli, SourceDettagli, colonna);
    });
}

void TAgendaForm::ButtonRicercheF4_Pagina2Click()
{
    EseguiComando(nullptr, [this] {
        // As on page 1, the column is taken before the refresh.
        const QString colonna = SourceTuttiApp->NomeCampo(GridTuttiApp->currentIndex().column()).toUpper();
        AggiornaGrigliaTuttiApp();
        if (!QueryTuttiApp->Active() || QueryTuttiApp->IsEmpty())
            return Avviso(QStringLiteral("Selezionare un'appuntamento"));
        if (colonna == QLatin1String("ORA") && intero(QueryTuttiApp, "CODICECOLLEGAMENTO") != 0)
            return Avviso(QStringLiteral("Non è possibile modificare il colore di un appuntamento collegato"));
        if (!RiempiSlotCorrente())
            return;
        // The same query serves as sheets and as rows, since each record here carries its own
        // sheet. It is also what opens the notes branch of ricercaPerColonna.
        ricercaPerColonna(QueryTuttiApp, QueryTuttiApp, GridTuttiApp, SourceTuttiApp, colonna);
    });
}

void TAgendaForm::ButtonEditaClienteF5_Pagina1Click()
{
    EseguiComando(nullptr, [this] {
        AggiornaGriglia();
        if (!QueryAppuntamenti->Active() || QueryAppuntamenti->IsEmpty())
            return Avviso(QStringLiteral("Selezionare una giornata"));
        if (!QueryDettagli->Active() || QueryDettagli->IsEmpty())
            return Avviso(QStringLiteral("Selezionare un'appuntamento"));
        if (!RiempiSlotCorrente())
            return;
        const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
        // Taken before the lock; if another workstation has changed the client since,
        // BloccaRigaVista refuses and this value is not used.
        const QString cliente = campo(QueryDettagli, "CODICECLIENTE");
        BloccoRiga blocco = BloccaRigaVista(QueryDettagli, id, ora, stanza);
        if (!blocco)
            return;
        const bool scritto = EditaCliente(this, RifDataModule, id, ora, stanza, cliente);
        blocco.Rilascia();
        // A cancelled or failed edit needs no reopening, as the list was read again under the
        // lock.
        if (scritto)
            RiapriERiposiziona(id, ora, stanza);
    });
}

void TAgendaForm::ButtonEditaClienteF5_Pagina2Click()
{
    EseguiComando(nullptr, [this] {
        AggiornaGrigliaTuttiApp();
        if (!QueryTuttiApp->Active() || QueryTuttiApp->IsEmpty())
            return Avviso(QStringLiteral("Selezionare un'appuntamento"));
        if (!RiempiSlotCorrente())
            return;
        // Each record of this list can belong to a different sheet, so the sheet ID has to come
        // from the row's slot and not from page 1's current sheet.
        const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
        const QString cliente = campo(QueryTuttiApp, "CODICECLIENTE");
        BloccoRiga blocco = BloccaRigaVista(QueryTuttiApp, id, ora, stanza);
        if (!blocco)
            return;
        const bool scritto = EditaCliente(this, RifDataModule, id, ora, stanza, cliente);
        blocco.Rilascia();
        if (scritto)
            RiapriERiposiziona(id, ora, stanza);
    });
}

namespace {

// "Libera riga da appuntamento" on either page: the list of the page's rows is q.
template <typename Aggiorna, typename Riempi, typename Prendi, typename Elimina>
void liberaRiga(IBQuery *q, Aggiorna aggiorna, Riempi riempi, Prendi prendi, Elimina elimina, const QString *id,
                const QString *ora, const QString *stanza)
{
    // The order matters: refresh, check the row, fill the slot, lock it, and just then ask. With
    // the lock held, the row the operator confirms is the row that is cleared.
    aggiorna();
    if (!q->Active() || q->IsEmpty() || q->FieldByName(QStringLiteral("ORA")).IsNull())
        return Avviso(QStringLiteral("Selezionare un orario"));
    if (slotLibero(q)) {
        MessageDlg(QStringLiteral("La riga è già libera"), TipoMsg::Information, mbOK);
        return;
    }
    if (!riempi())
        return;
    // The slot arrives by pointer because riempi has just filled the members; values taken when
    // the function was called would be those of an earlier command. The copies then stay fixed
    // while the list is reopened.
    const QString i = *id, o = *ora, s = *stanza;
    BloccoRiga blocco = prendi(i, o, s);
    if (!blocco)
        return;
    // A "no" leaves the row as it is; the lock ends with this function.
    if (!Conferma(QStringLiteral("Liberare la riga?")))
        return;
    // Runs with the lock still held, and EliminaAppuntamento reopens the list by itself, so
    // nothing follows here.
    elimina(i, o, s);
}

} // namespace

void TAgendaForm::Liberarigadaapp1Click()
{
    EseguiComando(nullptr, [this] {
        // The final true is azzeraColore, handed on to Libera with the slot. The three addresses
        // let liberaRiga read the slot after RiempiSlotCorrente has filled it.
        liberaRiga(
            QueryDettagli, [this] { AggiornaGriglia(); }, [this] { return RiempiSlotCorrente(); },
            [this](const QString &i, const QString &o, const QString &s) {
                return BloccaRigaVista(QueryDettagli, i, o, s);
            },
            [this](const QString &i, const QString &o, const QString &s) { EliminaAppuntamento(i, o, s, true); },
            &RigaIdScheda, &RigaOra, &RigaStanza);
    });
}

void TAgendaForm::Liberarigadaappuntamento1Click()
{
    EseguiComando(nullptr, [this] {
        // The same steps on page 2, where the refresh, the lock and the checks all work on the
        // single list.
        liberaRiga(
            QueryTuttiApp, [this] { AggiornaGrigliaTuttiApp(); }, [this] { return RiempiSlotCorrente(); },
            [this](const QString &i, const QString &o, const QString &s) {
                return BloccaRigaVista(QueryTuttiApp, i, o, s);
            },
            [this](const QString &i, const QString &o, const QString &s) { EliminaAppuntamento(i, o, s, true); },
            &RigaIdScheda, &RigaOra, &RigaStanza);
    });
}

void TAgendaForm::Assegnacoloreapp1Click()
{
    EseguiComando(nullptr, [this] {
        AggiornaGriglia();
        if (!QueryAppuntamenti->Active() || QueryAppuntamenti->IsEmpty())
            return Avviso(QStringLiteral("Selezionare una giornata"));
        if (!QueryDettagli->Active() || QueryDettagli->IsEmpty())
            return Avviso(QStringLiteral("Nessun appuntamento già presente"));
        // A linked appointment is stopped before the slot is filled or locked, so nothing has to
        // be undone.
        if (intero(QueryDettagli, "CODICECOLLEGAMENTO") != 0)
            return Avviso(QStringLiteral("Non è possibile modificare il colore di un appuntamento collegato"));
        if (!RiempiSlotCorrente())
            return;
        const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
        // Read ahead of the lock for the picker: an empty service lets the rounds' colour reserve
        // the row, and the present colour is where the form opens.
        const QString prestazione = campo(QueryDettagli, "CODICEPRESTAZIONE");
        const QString colore = campo(QueryDettagli, "CODCOLORE");
        BloccoRiga blocco = BloccaRigaVista(QueryDettagli, id, ora, stanza);
        if (!blocco)
            return;
        const bool scritto =
            RicercaAssegnaColore(this, RifDataModule, imp_.ColoreGiroDaAgenda, id, ora, stanza, prestazione, colore);
        // The lock covers the choice and the write, and is given up before the list is read again.
        blocco.Rilascia();
        if (!scritto)
            return;
        RiapriERiposiziona(id, ora, stanza);
        // The command starts from a menu, so the focus is put back on the rows, provided page 1 is
        // the one shown.
        if (GridDettagli->isVisible())
            GridDettagli->setFocus();
    });
}

} // namespace curavel
