// Time rows of a day sheet: new rows, deletion, moves, room and colour.
#include <QTableView>
#include <algorithm>
#include <optional>
#include <vector>

#include "agenda/AgendaForm.h"
#include "agenda/AppuntamentiAgenda.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/OperazioniAgenda.h"
#include "agenda/RigheAgenda.h"
#include "agenda/SettimanaBase.h"
#include "foundation/BloccoRiga.h"
#include "foundation/Calendario.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString NessunaGiornata = QStringLiteral("Selezionare una giornata");
// Two texts for the same situation, a sheet without rows: each command passes the one it wants to
// aperturaConRiga.
const QString NessunaRiga = QStringLiteral("Selezionare un'appuntamento");
const QString NessunAppuntamento = QStringLiteral("Nessun appuntamento già presente");
const QString SenzaIntervallo =
    QStringLiteral("Attenzione: il professionista selezionato non ha un intervallo di tempo impostato");
const QString ErroreModificaOrario = QStringLiteral("Errore interno durante la modifica dell'orario");
// Closes the reports of the room change and of the renumbering, when some rows could not be
// changed.
const QString InUsoDaAltri = QStringLiteral("Probabilmente sono in uso da parte di altri utenti");

QString giaPresente(const QString &ora, const QString &stanza)
{
    return QStringLiteral("Attenzione: è già presente l'orario ") + ora + QStringLiteral(" per ") +
           QStringLiteral("la stanza ") + stanza;
}

// Rows hold whole minutes: every time is written and compared as "hh:nn".
QString oraTesto(const QTime &t) { return Formati::OraSQL(t); }
// Drops seconds and milliseconds, so 09:30:45 becomes 09:30 and matches the row stored for that
// minute.
QTime alMinuto(const QTime &t) { return QTime(t.hour(), t.minute()); }

// The key of a row as the statements bind it.
struct ChiaveRiga {
    qint64 id = 0;
    QTime ora;
    int stanza = 0;
    // Stays false unless all three parts were read; the zeros above are placeholders, not a usable
    // key.
    bool valida = false;
};

// Turns the three texts of a key into typed values, ignoring surrounding spaces. If one of them
// cannot be read, the whole key comes back with valida false, so a caller working on typed text
// must test it. Sheet "12", time "09:30" and room "2" give 12, 09:30 and 2.
ChiaveRiga chiave(const QString &idScheda, const QString &ora, const QString &stanza)
{
    const Formati &f = FormatiLibreria();
    const auto id = f.StrToInt(idScheda.trimmed());
    const auto t = f.StrToTime(ora.trimmed());
    const auto s = f.StrToInt(stanza.trimmed());
    ChiaveRiga k;
    if (!id || !t || !s)
        return k;
    k.id = *id;
    k.ora = alMinuto(*t);
    k.stanza = int(*s);
    k.valida = true;
    return k;
}

// The key as the statements bind it.
ChiaveAppuntamento chiaveLegata(const ChiaveRiga &k) { return {k.id, k.ora, k.stanza}; }

// The way back from chiave(): texts in one fixed form, with the hour and minute padded to two
// digits, so five past nine is "09:05" however it was typed.
RigaAgenda rigaDi(const ChiaveRiga &k)
{
    return {QString::number(k.id), k.ora.toString(QStringLiteral("hh:mm")), QString::number(k.stanza)};
}

// The next time of a sheet from its interval: the latest time plus the interval,
// brought back to a multiple of the interval within the hour.
QTime prossimaOra(const QTime &ultima, int intervallo)
{
    // With an interval of 15 and a last time of 10:20, this gives 10:35; 35 % 15 is 5, so the
    // result is 10:30. The remainder is smaller than the interval, so rounding down does not bring
    // the time back to the last one. The interval must be above zero because it is a divisor: both
    // callers turn away c.tempo <= 0 first.
    const QTime u = alMinuto(ultima).addSecs(intervallo * 60);
    return u.addSecs(-(u.minute() % intervallo) * 60);
}

} // namespace

// ---------------------------------------------------------------- shared openings

namespace {

} // namespace

// What the row operations read of the current sheet and row.
struct TAgendaForm::Corrente {
    // Sheet values come first and are filled whenever aperturaComune succeeds. The values of the
    // row mean something only when riga is true.
    QString id, professionista;
    QDate data;
    int tempo = 0;
    bool riga = false;
    int posizione = -1; // 0-based, in the row list
    QString ora, stanza, colore, prestazione, cliente, nome;
    qint64 collegamento = 0;
};

// Refresh page 1 and read the current sheet; "Selezionare una giornata" without one.
bool TAgendaForm::aperturaComune(Corrente &c)
{
    // Refreshing comes before reading, so that the command works on the rows as they are now and
    // not as they were when the grid was last filled.
    AggiornaGriglia();
    IBQuery *s = QueryAppuntamenti;
    if (!s->Active() || s->IsEmpty()) {
        Avviso(NessunaGiornata);
        return false;
    }
    c.id = s->FieldByName(QStringLiteral("ID")).AsString();
    c.professionista = s->FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
    c.data = s->FieldByName(QStringLiteral("DATA")).AsDate();
    c.tempo = s->FieldByName(QStringLiteral("TIPOTEMPO")).AsInteger();
    IBQuery *r = QueryDettagli;
    // A sheet without rows is not refused here, because NuovaRiga has to work on an empty one;
    // commands that need a row go through aperturaConRiga.
    c.riga = r->Active() && !r->IsEmpty();
    if (c.riga) {
        // RecNo() counts from 1 and the grid's model from 0, so the first row gives 0. EliminaRiga
        // uses this to place the cursor after a deletion.
        c.posizione = r->RecNo() - 1;
        c.ora = oraTesto(r->FieldByName(QStringLiteral("ORA")).AsTime());
        c.stanza = r->FieldByName(QStringLiteral("CODICESTANZA")).AsString();
        c.colore = r->FieldByName(QStringLiteral("CODCOLORE")).AsString();
        c.prestazione = r->FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString();
        c.cliente = r->FieldByName(QStringLiteral("CODICECLIENTE")).AsString();
        c.nome = r->FieldByName(QStringLiteral("COGNOMENOME")).AsString();
        c.collegamento = r->FieldByName(QStringLiteral("CODICECOLLEGAMENTO")).AsInt64();
        // Members of the window that remember the key of the current row. They keep their previous
        // values when the sheet has no rows.
        RigaIdScheda = c.id;
        RigaOra = c.ora;
        RigaStanza = c.stanza;
    }
    return true;
}

// The same, for the operations that act on the selected row.
bool TAgendaForm::aperturaConRiga(Corrente &c, const QString &senzaRighe)
{
    if (!aperturaComune(c))
        return false;
    if (!c.riga) {
        Avviso(senzaRighe);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- new rows

// The existence check and the insert shared by the three new-row commands.
bool TAgendaForm::inserisciRiga(const QString &id, const QString &ora, const QString &stanza, const QString &colore)
{
    TDataModuleCuravelF *dm = DataModule();
    // Sheet, time and room together identify a row, so the same time in another room is accepted.
    // The colour is not part of the key.
    if (Agenda(dm).VerificaEsistenzaRecordAgeRig(id, ora, stanza)) {
        Avviso(giaPresente(ora, stanza));
        return false;
    }
    if (!MostraEsito(Agenda(dm).InserisciRecordAgeRig(id, ora, stanza, colore)))
        return false;
    // Reopens the rows and puts the cursor on the new one, using the same key just inserted.
    RiapriERiposiziona(id, ora, stanza);
    return true;
}

namespace {

// The latest row of a sheet, read on the window's default transaction (just
// restarted by the refresh).
std::optional<UltimaRigaScheda> ultimaRiga(IBQuery *q, const QString &id, bool conColore)
{
    // An id that is not a number gives the same answer as a sheet without rows. The query is lent
    // for its database and transaction; it is closed first because the read runs on its own, not
    // through it. With conColore the row's colour is asked for too.
    const auto n = FormatiLibreria().StrToInt(id.trimmed());
    if (!n)
        return std::nullopt;
    q->Close();
    return UltimaRigaDellaScheda(q->Database(), q->Transaction(), *n, conColore);
}

} // namespace

// Proposes a row from the first source that has an answer: the sheet's latest row, then the weekly
// template for that weekday, then the default start time with a room picked by the operator. Only
// the first applies the interval; the other two take the time as it is.
bool TAgendaForm::NuovaRiga()
{
    Corrente c;
    if (!aperturaComune(c))
        return false;
    // Tested before anything else, even though an empty sheet does not use the interval, and
    // needed by prossimaOra, which divides by it.
    if (c.tempo <= 0) {
        Avviso(SenzaIntervallo);
        return false;
    }
    QString ora, stanza;
    const std::optional<UltimaRigaScheda> u = ultimaRiga(QueryAux1, c.id, false);
    if (u) {
        // The room is that of the latest row, not of the row selected in the grid.
        ora = oraTesto(prossimaOra(u->ora, c.tempo));
        stanza = u->stanza;
    } else {
        // an empty sheet starts from the professional's weekly template for that weekday
        const auto primo = PrimoSlotDelGiorno(QueryAux1->Database(), QueryAux1->Transaction(), c.professionista,
                                              c.data.isValid() ? CodiceGiorno(c.data) : QString());
        if (primo) {
            ora = oraTesto(primo->first);
            stanza = primo->second;
        } else {
            const auto inizio = Impostazione::Ora(TabX(), Chiave::OraInizioDefault);
            if (!inizio) {
                Avviso(QStringLiteral("Attenzione: l'orario di inizio della giornata standard non è impostato "
                                      "correttamente: impossibile proporre il primo orario"));
                return false;
            }
            ora = oraTesto(*inizio);
            // Giving up the choice of a room ends the command with nothing written.
            if (!ScegliStanza(RifDataModule, this, stanza))
                return false;
        }
    }
    // The colour is left empty here, whereas the other two new-row commands hand one on from an
    // existing row.
    return inserisciRiga(c.id, ora, stanza, QString());
}

// Adds a row one minute after the selected one, with its room and colour: from 09:30 it makes
// 09:31. The sheet's interval plays no part, so it is not checked. If 09:31 is already taken in
// that room, inserisciRiga refuses it.
bool TAgendaForm::NuovaRigaPiuUno()
{
    Corrente c;
    if (!aperturaConRiga(c, NessunaRiga))
        return false;
    const auto t = FormatiLibreria().StrToTime(c.ora);
    if (!t)
        return false;
    return inserisciRiga(c.id, oraTesto(t->addSecs(60)), c.stanza, c.colore);
}

// Continues the sheet like NuovaRiga, but needs at least one row and copies the colour as well as
// the room. Both come from the latest row, wherever the cursor is.
bool TAgendaForm::NuovaRigaComeUltimo()
{
    Corrente c;
    if (!aperturaConRiga(c, NessunAppuntamento))
        return false;
    if (c.tempo <= 0) {
        Avviso(SenzaIntervallo);
        return false;
    }
    const std::optional<UltimaRigaScheda> u = ultimaRiga(QueryAux1, c.id, true);
    // The grid had a row a moment ago, but this is a separate read, so its empty answer is handled
    // too before the value is used.
    if (!u) {
        Avviso(NessunAppuntamento);
        return false;
    }
    return inserisciRiga(c.id, oraTesto(prossimaOra(u->ora, c.tempo)), u->stanza, u->colore);
}

// ---------------------------------------------------------------- deleting a row

bool TAgendaForm::EliminaRiga()
{
    Corrente c;
    if (!aperturaConRiga(c, NessunaRiga))
        return false;
    // Either value is enough to count as booked: a name written without a customer code protects
    // the row too.
    if (!c.cliente.isEmpty() || !c.nome.isEmpty()) {
        Avviso(QStringLiteral("E' presente un'appuntamento: operazione non consentita"));
        return false;
    }
    TDataModuleCuravelF *dm = DataModule();
    BloccoRiga lock = BloccaRigaVista(QueryDettagli, c.id, c.ora, c.stanza);
    if (!lock)
        return false;
    // The grid may still show a row that somebody else has deleted, so its presence is checked
    // again under the lock, before bothering the operator with the question.
    if (!Agenda(dm).VerificaEsistenzaRecordAgeRig(c.id, c.ora, c.stanza)) {
        Avviso(QStringLiteral("Attenzione: la riga selezionata è già stata eliminata da un altro operatore. "
                              "Premere il tasto refresh"));
        return false;
    }
    if (!Conferma(QStringLiteral("Eliminare la riga selezionata?")))
        return false;
    // Kept until the operator has answered, so that nobody books the row while the question is on
    // screen.
    lock.Rilascia();
    const ChiaveRiga k = chiave(c.id, c.ora, c.stanza);
    IBQuery *q = QueryAux1;
    try {
        q->Close();
        // Conferma() is reached only if the deletion did not throw; an error jumps to the handler
        // below with the write unconfirmed.
        GuardiaScrittura g(q->Transaction());
        EliminaRigaAgenda(q->Database(), q->Transaction(), chiaveLegata(k));
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante l'eliminazione dell'orario\r(E' anche possibile che la riga "
                                  "sia in uso da parte di un altro operatore)"),
                   TipoMsg::Error, mbOK);
        return false;
    }
    // Called without a time and room because the row they named is gone; the cursor is placed by
    // position just below.
    RiapriERiposiziona(c.id, QString(), QString());
    // the cursor stays where the deleted row was: on the row that took its place
    if (QueryDettagli->Active() && !QueryDettagli->IsEmpty()) {
        const int totale = QueryDettagli->RecordCount();
        // After deleting the row at position 4 of five, four are left and min(4, 3) selects the
        // new last row. After deleting position 2, the row that moved up into 2 is selected.
        const int riga = std::min(c.posizione, totale - 1);
        SourceDettagli->PrelevaFino(riga);
        // With no current cell in the grid the column is -1, and max() turns it into the first
        // column.
        const int colonna = std::max(0, GridDettagli->currentIndex().column());
        GridDettagli->setCurrentIndex(SourceDettagli->index(std::max(0, riga), colonna));
    }
    return true;
}

// ---------------------------------------------------------------- moving a row

// F8/F9: the current row moved by a number of minutes, the window following it.
bool TAgendaForm::spostaDiMinuti(int minuti)
{
    Corrente c;
    if (!aperturaConRiga(c, NessunaRiga))
        return false;
    const auto t = FormatiLibreria().StrToTime(c.ora);
    if (!t)
        return false;
    // A negative number moves the row earlier: 09:00 with -5 becomes 08:55.
    const QString nuova = oraTesto(t->addSecs(60 * minuti));
    // the row as it stands: one another workstation changed meanwhile is told,
    // not moved; held until the move takes it again for its write
    BloccoRiga blocco = BloccaRigaVista(QueryDettagli, c.id, c.ora, c.stanza);
    if (!blocco)
        return false;
    if (!AggiornaOrario(DataModule(), c.id, c.ora, c.stanza, nuova))
        return false;
    // Positions on the new time, so that pressing the key again moves the same row further.
    RiapriERiposiziona(c.id, nuova, c.stanza);
    return true;
}

// Moves a row to another time within its sheet and room, and tells the operator why when it
// cannot. The times arrive as text and are checked here. A new time equal to the old one is
// refused as already present, because the check finds the row itself.
bool AggiornaOrario(TDataModuleCuravelF *dm, const QString &idScheda, const QString &vecchiaOra, const QString &stanza,
                    const QString &nuovaOra)
{
    const ChiaveRiga vecchia = chiave(idScheda, vecchiaOra, stanza);
    const auto nuova = FormatiLibreria().StrToTime(nuovaOra.trimmed());
    if (!vecchia.valida || !nuova) {
        Avviso(QStringLiteral("Attenzione: specificare un'orario valido"));
        return false;
    }
    const QString testoNuova = oraTesto(*nuova);
    // the slot is held while it is checked, so that nobody books or moves it meanwhile
    BloccoRiga lock = BloccoAgeRig(dm, idScheda, vecchiaOra, stanza);
    if (!lock)
        return false;
    if (Agenda(dm).VerificaEsistenzaRecordAgeRig(idScheda, testoNuova, stanza)) {
        Avviso(giaPresente(testoNuova, stanza));
        return false;
    }
    lock.Rilascia();
    // The row is found by its old key, and the time is the one column changed; seconds are
    // dropped, as for the other times in the table.
    return MostraEsito(Agenda(dm).ScriviAppuntamento(rigaDi(vecchia), {{QStringLiteral("ORA"), alMinuto(*nuova), {}}},
                                                     ErroreModificaOrario));
}

// Asks the operator for a new time and writes it. Text in digitato is handed to the prompt as
// already typed; otherwise the prompt opens on the present time. The argument ora is changed only
// when the write succeeds, so after a false the caller still has the time that is in the table.
bool AssegnaOrario(QWidget *owner, TDataModuleCuravelF *dm, const QString &idScheda, const QString &stanza,
                   QString &ora, const QString &digitato)
{
    const ChiaveRiga vecchia = chiave(idScheda, ora, stanza);
    // Taken before the prompt, so the row stays held for as long as the operator is typing.
    BloccoRiga lock = BloccoAgeRig(dm, idScheda, ora, stanza);
    if (!lock)
        return false;
    QString testo = ora;
    const QString titolo = QStringLiteral("Cambio ora"), prompt = QStringLiteral("inserire la nuova ora");
    if (!(digitato.isEmpty() ? InputQuery(titolo, prompt, testo, owner)
                             : InputQueryDigitata(titolo, prompt, digitato, testo, owner)))
        return false;
    const auto nuova = FormatiLibreria().StrToTime(testo.trimmed());
    if (!nuova || !vecchia.valida) {
        Avviso(QStringLiteral("Attenzione: specificare un'orario valido"));
        return false;
    }
    // The destination keeps the sheet and room and differs in the time alone. Confirming the
    // present time unchanged therefore finds the row itself and is refused.
    ChiaveRiga arrivo = vecchia;
    arrivo.ora = alMinuto(*nuova);
    {
        // a fresh no-wait snapshot: it sees rows other users committed after the lists were read
        LetturaIsolata lettura(dm->TabX()->IBDatabase1());
        if (RigaAgendaPresente(dm->TabX()->IBDatabase1(), &lettura.Transazione(), chiaveLegata(arrivo))) {
            Avviso(QStringLiteral("Attenzione: esiste già un appuntamento alle ") + testo +
                   QStringLiteral(" per il professionista corrente nella ") + QStringLiteral("stanza indicata"));
            return false;
        }
    }
    lock.Rilascia();
    if (!MostraEsito(Agenda(dm).ScriviAppuntamento(rigaDi(vecchia), {{QStringLiteral("ORA"), arrivo.ora, {}}},
                                                   ErroreModificaOrario)))
        return false;
    // The caller gets the text as entered, which may be written differently from the whole-minute
    // time that was stored.
    ora = testo;
    return true;
}

// ---------------------------------------------------------------- the whole sheet to another room

void TAgendaForm::Cambiastanzadellinterascheda1Click()
{
    Corrente c;
    if (!aperturaConRiga(c, NessunAppuntamento))
        return;
    // Starts from the room of the selected row, which goes to the chooser as its initial value.
    QString nuovaStanza = c.stanza;
    if (!ScegliStanza(RifDataModule, this, nuovaStanza))
        return;
    const auto id = FormatiLibreria().StrToInt(c.id);
    const auto stanzaNuova = FormatiLibreria().StrToInt(nuovaStanza.trimmed());
    if (!id || !stanzaNuova)
        return;

    // booked rows move with the sheet: the operator must know before it happens
    QueryAux1->Close();
    const bool occupati = SchedaConAppuntamenti(QueryAux1->Database(), QueryAux1->Transaction(), *id);
    if (occupati &&
        !Conferma(QStringLiteral("Attenzione: nella scheda ci sono appuntamenti occupati che verranno spostati nella "
                                 "nuova stanza. Continuare?")))
        return;

    struct Riga {
        QTime ora;
        int stanza;
    };
    // The keys are copied out before the first update, so the loop walks a fixed list while the
    // rows themselves are changing room.
    std::vector<Riga> righe;
    for (const auto &[ora, stanza] : OrariDellaScheda(QueryAux1->Database(), QueryAux1->Transaction(), *id))
        righe.push_back({ora, stanza});

    QString nonSpostate;
    bool correnteSpostata = false;
    TDataModuleAgenda &agenda = Agenda(DataModule());
    // One guard spans the whole loop and is confirmed once, after the last row.
    GuardiaScrittura g(QueryAux2->Transaction());
    for (const Riga &r : righe) {
        const ChiaveRiga k{*id, alMinuto(r.ora), r.stanza, true};
        // taken and released at once: only the rows nobody holds move
        bool spostata =
            BloccoAgeRig(DataModule(), QString::number(k.id), oraTesto(k.ora), QString::number(k.stanza), true)
                .Tenuto();
        if (spostata) {
            // A failed update marks its own row as not moved and the loop goes on, so one refusal
            // does not cost the others their move.
            try {
                agenda.AggiornaAppuntamento(rigaDi(k), {{QStringLiteral("CODICESTANZA"), int(*stanzaNuova), {}}});
            } catch (const IBError &) {
                spostata = false;
            }
        }
        if (!spostata)
            nonSpostate += QStringLiteral("- ora: ") + FormatiLibreria().TimeToStr(r.ora) +
                           QStringLiteral(", stanza: ") + QString::number(r.stanza) + QStringLiteral("\r");
        else if (oraTesto(r.ora) == c.ora && QString::number(r.stanza) == c.stanza)
            correnteSpostata = true;
    }
    g.Conferma();
    // If the selected row went from room 2 to 3, it is looked up in room 3; if it stayed behind,
    // in room 2. With the wrong room its key would not match.
    RiapriERiposiziona(c.id, c.ora, correnteSpostata ? QString::number(*stanzaNuova) : c.stanza);
    if (nonSpostate.isEmpty())
        MessageDlg(QStringLiteral("Cambio stanza effettuato"), TipoMsg::Information, mbOK);
    else
        Avviso(QStringLiteral("Cambio stanza effettuato\r\rNon è stato possibile modificare i seguenti "
                              "appuntamenti:\r") +
               nonSpostate + QStringLiteral("\r") + InUsoDaAltri);
    GridDettagli->setFocus();
}

// ---------------------------------------------------------------- colour of a time

void TAgendaForm::Cambiocoloreorario1Click()
{
    Corrente c;
    if (!aperturaConRiga(c, NessunAppuntamento))
        return;
    // Any value other than 0 marks the appointment as linked, and its colour cannot be changed
    // alone.
    if (c.collegamento != 0) {
        Avviso(QStringLiteral("Non è possibile modificare il colore di un appuntamento collegato"));
        return;
    }
    // Declared outside the block so that the result outlives the lock, which is released at the
    // closing brace, before the rows are reopened.
    bool fatto = false;
    {
        BloccoRiga lock = BloccaRigaVista(QueryDettagli, c.id, c.ora, c.stanza);
        if (!lock)
            return;
        fatto = RicercaAssegnaColore(this, RifDataModule, imp_.ColoreGiroDaAgenda, c.id, c.ora, c.stanza, c.prestazione,
                                     c.colore);
    }
    if (!fatto)
        return;
    RiapriERiposiziona(c.id, c.ora, c.stanza);
    // Puts the cursor on the time column of the coloured row. ColonnaPerNome may find no such
    // column, hence the test for a negative number; RecNo() counts from 1 and the model from 0.
    const int colonna = SourceDettagli->ColonnaPerNome(QStringLiteral("ORA"));
    if (colonna >= 0 && QueryDettagli->Active() && !QueryDettagli->IsEmpty())
        GridDettagli->setCurrentIndex(SourceDettagli->index(QueryDettagli->RecNo() - 1, colonna));
    GridDettagli->setFocus();
}

// ---------------------------------------------------------------- renumbering

void TAgendaForm::RinumerazioneAppuntamenti1Click()
{
    AggiornaGriglia();
    if (!QueryDettagli->Active() || QueryDettagli->IsEmpty()) {
        Avviso(QStringLiteral("Nessun appuntamento presente"));
        return;
    }
    if (!Conferma(QStringLiteral("Effettuare la rinumerazione?")))
        return;
    // Read before the renumbering, so that the cursor can return to the same row once the list is
    // reopened.
    const QString id = QueryAppuntamenti->FieldByName(QStringLiteral("ID")).AsString();
    const QString ora = oraTesto(QueryDettagli->FieldByName(QStringLiteral("ORA")).AsTime());
    const QString stanza = QueryDettagli->FieldByName(QStringLiteral("CODICESTANZA")).AsString();
    // Carries two different things: the reason when the call returns false, and the rows that
    // could not be renumbered when it returns true. Empty after a true means that there are none
    // to report.
    QString messaggio;
    if (!Agenda(DataModule()).RinumeraAppuntamenti(id, messaggio, DataCorrente(), DataCorrente())) {
        Avviso(messaggio);
        return;
    }
    RiapriERiposiziona(id, ora, stanza);
    if (messaggio.isEmpty())
        MessageDlg(QStringLiteral("Rinumerazione effettuata"), TipoMsg::Information, mbOK);
    else
        Avviso(QStringLiteral("Rinumerazione effettuata.\r\rNon è stato possibile rinumerare i seguenti "
                              "appuntamenti:\r") +
               messaggio + QStringLiteral("\r") + InUsoDaAltri);
}

} // namespace curavel
