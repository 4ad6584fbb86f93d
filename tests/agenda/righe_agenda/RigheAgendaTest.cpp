// The time rows of the agenda's day sheet, driven from the window's buttons and
// popup actions with the dialogs answered; a second process plays another
// workstation holding a row.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "agenda/AgendaForm.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/RigheAgenda.h"
#include "foundation/Avvio.h"
#include "platform/IBDatabase.h"

// Seeds one day sheet in a test database, acts on it through the agenda window, and compares the
// stored rows and the current row with what is expected. Rows are written with riga(), mostly
// before apri() opens the window on the day; the answers to the coming dialogs are queued in
// copione, and then a button or popup action is fired. A row is known by its time and room within
// sheet 1, so chiavi(), esiste() and colonna() look it up by that pair. Dialogs must be queued
// before the click that raises them, and apri() must have set f before anything uses the window.
extern "C" int ShowAgendaFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// The weekday matters: 15 December 2026 is a Tuesday, which is what the 'MAR' template rows rely
// on. SetUp and riga() spell the same date out in their SQL, so a change here has to be made there
// too.
const QDate Martedi(2026, 12, 15);
// Expected when a command on a single row finds that row locked by another connection. The room
// change and the renumbering of a whole sheet list such rows in their closing message instead.
const QString InUso = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
// Asked after the room has been picked, when a row of the sheet holds an appointment. A row with
// just a service code does not raise it.
const QString Occupati =
    "Attenzione: nella scheda ci sono appuntamenti occupati che verranno spostati nella nuova stanza. Continuare?";

// Each arg() fills the lowest marker left, so the time must come before the room: "10:01" and 1
// give "... l'orario 10:01 per la stanza 1".
QString giaPresente(const QString &ora, int stanza)
{
    return QString("Attenzione: è già presente l'orario %1 per la stanza %2").arg(ora).arg(stanza);
}

// The room dialog answered with the room at that position of its list
// (0 the empty item, 1 "Ambulatorio" = 1, 2 "Palestra" = 2).
std::function<int(QDialog *)> stanza(int posizione, QString *preselezionata = nullptr)
{
    // The capture is by value, so the pointer is copied but not the string behind it: that string
    // must still exist when the dialog runs, after this function has returned.
    return [=](QDialog *d) {
        auto *s = static_cast<TRStanzeForm *>(d);
        // Read before the index is changed below, so the caller gets the room the dialog proposed
        // and not the one chosen here.
        if (preselezionata)
            *preselezionata = s->ComboCodStanza->currentText();
        s->ComboStanza->setCurrentIndex(posizione);
        s->ButtonOk->click();
        // Gives back what the form's own Ok left as result, so a form that declined the choice
        // would not be reported as accepted.
        return d->result();
    };
}

// Every test starts from sheet 1 of ROSSI on Martedi, with a 20 minute interval, standard hours
// from 08:00 to 20:00, two rooms, two colours and no time rows. No weekday template is seeded, so
// a test that needs one adds it to SETTB.
class RigheAgendaTest : public ConCopione {
protected:
    Installazione inst;
    // Null until apri() finds the window. The fixture never deletes it: TearDown closes it and
    // then delivers the pending deletions.
    TAgendaForm *f = nullptr;

    void SetUp() override
    {
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('ROSSI', 'Dott. Rossi', 20)",
              "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (1, 'Ambulatorio')",
              "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (2, 'Palestra')",
              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'Rosso')",
              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('G', 65280, 'Verde')",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'OraInizioDefault', '08:00')",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (2, 'OraFineDefault', '20:00')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (1, '2026-12-15', 'ROSSI', 20)"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        if (f)
            f->close();
        // No event loop is running here, so a window that deletes itself later on closing would
        // still be alive. Delivering the deferred deletions first lets the count of live contexts
        // below be checked against zero.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ContestiVivi(), 0);
        ConCopione::TearDown();
    }

    // The window on the sheet's day (or on another day).
    void apri(const QDate &giorno = Martedi)
    {
        // The call does not hand over the window as an object, so it is looked for by type among
        // the top-level widgets.
        ShowAgendaFormX(1, 7);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<TAgendaForm *>(w))
                f = a;
        ASSERT_NE(f, nullptr);
        f->ApplicaData(giorno);
    }

    // Writes straight to the archive, behind the window's back. When the window is already open, a
    // test that wants to select such a row first presses ButtonAggRete_Pagina1 to reload the list.
    // The link defaults to 0, which is stored as a number and not as NULL.
    void riga(const char *ora, int stanza, const char *colore = nullptr, const char *cliente = nullptr,
              const char *nome = nullptr, int collegamento = 0, const char *prestazione = nullptr)
    {
        // A null pointer becomes SQL NULL and not an empty text, so a row without client or name
        // is really unset. The value goes between quotes as it is, so it must not contain an
        // apostrophe.
        auto testo = [](const char *v) { return v ? QString("'%1'").arg(QString::fromUtf8(v)) : QString("NULL"); };
        // The chain of arg() calls follows the markers: time, room, then colour, client and name
        // together, then link and service. A new column needs its marker and its arg() at the same
        // place in both orders.
        inst.SQLArchivio(QString("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE, CODICECLIENTE, "
                                 "COGNOMENOME, CODICECOLLEGAMENTO, CODICEPRESTAZIONE) "
                                 "VALUES (1, '%1', %2, '2026-12-15', %3, %4, %5, %6, %7)")
                             .arg(ora)
                             .arg(stanza)
                             .arg(testo(colore), testo(cliente), testo(nome))
                             .arg(collegamento)
                             .arg(testo(prestazione)));
    }
    bool esiste(const QString &ora, int stanza)
    {
        return ContaRighe(inst.archivio,
                          QString("SELECT * FROM AGERIG WHERE IDSCHEDA=1 AND ORA='%1' AND CODICESTANZA=%2")
                              .arg(ora)
                              .arg(stanza)) == 1;
    }
    // Reads the archive and not the window's dataset, so a value shown on screen but never stored
    // would not pass.
    QVariant colonna(const QString &nome, const QString &ora, int stanza)
    {
        return LeggiValore(inst.archivio, QString("SELECT %1 FROM AGERIG WHERE IDSCHEDA=1 AND ORA='%2' AND "
                                                  "CODICESTANZA=%3")
                                              .arg(nome, ora)
                                              .arg(stanza));
    }
    int righe() { return ContaRighe(inst.archivio, "SELECT * FROM AGERIG"); }
    // Every row of the sheet as "hh:nn/room", in time and room order.
    QStringList chiavi()
    {
        // A connection and transaction of its own, which see just what the window has committed. A
        // change left in an open transaction would be missing from the list.
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT ORA, CODICESTANZA FROM AGERIG WHERE IDSCHEDA=1 ORDER BY ORA, CODICESTANZA"};
        q.Open();
        QStringList r;
        for (; !q.Eof(); q.Next())
            r << q.Fields(0).AsTime().toString("hh:mm") + "/" + q.Fields(1).AsString();
        return r;
    }

    // Makes a row the current one, as a click on its time would.
    void seleziona(const QString &ora, int stanza)
    {
        // Locate moves the dataset alone; the grid's current cell has to be set separately at the
        // end. Both are needed, as the commands and the checks use the current row.
        IBQuery *q = ListaRighe(f);
        ASSERT_TRUE(q->Locate({"ORA", "CODICESTANZA"}, {QTime::fromString(ora, "hh:mm"), QString::number(stanza)}))
            << ora.toStdString();
        // RecNo counts from 1 and model rows from 0: the third record is row 2.
        const int r = q->RecNo() - 1;
        // The model loads its rows in portions, and an index beyond the loaded ones would be
        // invalid. Loading goes on until the wanted row is there, and canFetchMore ends the loop
        // if the data run out first.
        while (ModelloRighe(f)->rowCount() <= r && ModelloRighe(f)->canFetchMore({}))
            ModelloRighe(f)->fetchMore({});
        GrigliaRighe(f)->setCurrentIndex(ModelloRighe(f)->index(r, ModelloRighe(f)->ColonnaPerNome("ORA")));
    }
    QString correnteOra() { return ListaRighe(f)->FieldByName("ORA").AsTime().toString("hh:mm"); }
    int correnteStanza() { return ListaRighe(f)->FieldByName("CODICESTANZA").AsInteger(); }

    // Another workstation holding the row.
    std::unique_ptr<LockEsterno> trattiene(const QString &ora, int stanza)
    {
        // Setting IDSCHEDA to its own value locks the row without altering it. The lock lasts as
        // long as the returned object, so the caller must keep it in a variable and ends the hold
        // by letting it go out of scope.
        return std::make_unique<LockEsterno>(
            inst.archivio, QString("UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=1 AND ORA='%1' AND "
                                   "CODICESTANZA=%2")
                               .arg(ora)
                               .arg(stanza));
    }
    // Whether another connection could lock the row now (nobody holds it).
    bool prendibile(const QString &ora, int stanza)
    {
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        TransazionePropria tr(nullptr, &db);
        // With NoWait a lock held elsewhere raises an error at once. A waiting transaction would
        // hang here, since the holder may be the window being tested in this same thread.
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {QString("UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=1 AND ORA='%1' AND CODICESTANZA=%2")
                     .arg(ora)
                     .arg(stanza)};
        try {
            q.ExecSQL();
        } catch (const IBError &e) {
            // A lock conflict is the one error that means "held"; any other fails the test instead
            // of passing for a busy row.
            EXPECT_TRUE(e.ConflittoLock()) << e.Messaggio().toStdString();
            return false;
        }
        // The probe must leave no trace, so its own lock is dropped again. An UPDATE that matches
        // no row succeeds too: true means nobody holds the row, not that the row exists.
        tr.Rollback();
        return true;
    }
    // Used after a command to check that the window gave back the lock it took on the row, whether
    // the command went through or was refused.
    void libera(const QString &ora, int stanza) { EXPECT_TRUE(prendibile(ora, stanza)) << ora.toStdString(); }
};

} // namespace

// ---------------------------------------------------------------- new rows

TEST_F(RigheAgendaTest, NuovoSuSchedaVuotaPrendeIlPrimoOrarioDelModelloDelGiorno)
{
    // the template of Tuesday (the sheet's weekday) gives time and room; Monday's is not used
    for (const char *s : {"INSERT INTO SETTB VALUES ('ROSSI', 'MAR', '09:00', 1, NULL)",
                          "INSERT INTO SETTB VALUES ('ROSSI', 'MAR', '08:30', 2, NULL)",
                          "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '08:00', 1, NULL)"})
        inst.SQLArchivio(s);
    apri();
    BottoneAgenda(f, "ButtonNuovo")->click();
    // The earliest time of the weekday wins, not the first one inserted: 08:30 in room 2 comes
    // before 09:00 in room 1. Ignoring the weekday would have given 08:00/1.
    EXPECT_EQ(chiavi(), QStringList{"08:30/2"});
    EXPECT_EQ(correnteOra(), "08:30");
    EXPECT_TRUE(colonna("COLORE", "08:30", 2).isNull());
    EXPECT_EQ(colonna("DATA", "08:30", 2).toDate(), Martedi);
}

TEST_F(RigheAgendaTest, NuovoSenzaModelloChiedeLaStanzaAllOraDiInizio)
{
    apri();
    // cancelled: nothing, without a message
    copione->Modale("RStanzeForm", [](QDialog *) { return int(mrCancel); });
    BottoneAgenda(f, "ButtonNuovo")->click();
    EXPECT_EQ(righe(), 0);
    VerificaCopione();

    // Starts as "x" so that the check for an empty preselection proves the dialog was opened and
    // read; an untouched string would still be "x".
    QString preselezionata = "x";
    copione->Modale("RStanzeForm", stanza(2, &preselezionata));
    BottoneAgenda(f, "ButtonNuovo")->click();
    EXPECT_EQ(preselezionata, "");
    // The time is the OraInizioDefault set in SetUp, 08:00, and the room is the one at position 2
    // of the list.
    EXPECT_EQ(chiavi(), QStringList{"08:00/2"});
}

TEST_F(RigheAgendaTest, NuovoSenzaModelloConOraDiInizioNonValidaNonCreaNulla)
{
    for (const char *v : {"", "mattina"}) {
        SCOPED_TRACE(v);
        inst.SQLArchivio(QString("UPDATE TABX SET TESTO='%1' WHERE NOME='OraInizioDefault'").arg(v));
        // The window is opened once, with the first bad value already stored; the second value is
        // written while it is open.
        if (!f)
            apri();
        copione->MessaggioCon("orario di inizio");
        BottoneAgenda(f, "ButtonNuovo")->click();
        EXPECT_EQ(righe(), 0);
        VerificaCopione();
    }
}

TEST_F(RigheAgendaTest, NuovoArrotondaLOrarioSuiMinutiDellIntervallo)
{
    // The expected times follow from adding the interval and then cutting the minutes down to a
    // multiple of it. With 20, 09:50 gives 10:10 and so 10:00; with 45, 09:45 gives 10:30 and so
    // 10:00; with 90, 10:20 gives 11:50 and so 11:00; with 30, 08:10 gives 08:40 and so 08:30.
    struct Caso {
        int intervallo;
        const char *ultima, *attesa;
    } casi[] = {
        {20, "09:50", "10:00"}, {20, "10:00", "10:20"}, {45, "09:45", "10:00"}, {45, "10:00", "10:45"},
        {90, "09:00", "10:00"}, {90, "10:20", "11:00"}, {30, "08:10", "08:30"},
    };
    apri();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.intervallo);
        SCOPED_TRACE(c.ultima);
        // Clears the previous case, so that the count of 3 below is the two rows seeded here plus
        // the new one.
        inst.SQLArchivio("DELETE FROM AGERIG");
        inst.SQLArchivio(QString("UPDATE AGETEST SET TIPOTEMPO=%1 WHERE ID=1").arg(c.intervallo));
        riga("08:00", 1);
        // The later row is in room 2 and the earlier one in room 1, so a new row in room 2 shows
        // that it follows the last time of the sheet.
        riga(c.ultima, 2);
        BottoneAgenda(f, "ButtonNuovo")->click();
        EXPECT_TRUE(esiste(c.attesa, 2));
        EXPECT_EQ(righe(), 3);
        EXPECT_EQ(correnteOra(), c.attesa);
        EXPECT_EQ(correnteStanza(), 2);
    }
}

TEST_F(RigheAgendaTest, NuovoRifiutaSenzaIntervalloSenzaSchedaEOrarioGiaPresente)
{
    // past midnight the next time wraps: 23:50 + 20 gives 00:00, which the sheet already has
    riga("00:00", 1);
    // The sum alone would be 00:10; cutting its minutes to a multiple of 20 makes it 00:00, the
    // time already taken in room 1.
    riga("23:50", 1);
    apri();
    copione->Messaggio(giaPresente("00:00", 1));
    BottoneAgenda(f, "ButtonNuovo")->click();
    EXPECT_EQ(righe(), 2);
    VerificaCopione();

    // A zero interval and a missing one are refused alike, by both commands that compute the next
    // time from it.
    for (const char *tempo : {"0", "NULL"}) {
        inst.SQLArchivio(QString("UPDATE AGETEST SET TIPOTEMPO=%1").arg(tempo));
        copione->Messaggio("Attenzione: il professionista selezionato non ha un intervallo di tempo impostato");
        BottoneAgenda(f, "ButtonNuovo")->click();
        copione->Messaggio("Attenzione: il professionista selezionato non ha un intervallo di tempo impostato");
        BottoneAgenda(f, "ButtonGeneraNuovoF3")->click();
        EXPECT_EQ(righe(), 2);
        VerificaCopione();
    }

    // a day without sheets
    f->ApplicaData(Martedi.addDays(1));
    // Without a sheet the missing day is reported before anything else, the same way by the
    // commands that add, delete and shift rows.
    for (QPushButton *b : {BottoneAgenda(f, "ButtonNuovo"), BottoneAgenda(f, "ButtonNuovoPiuUno"),
                           BottoneAgenda(f, "ButtonGeneraNuovoF3"), BottoneAgenda(f, "ButtonElimina"),
                           BottoneAgenda(f, "ButtonPiuUnMinuto"), BottoneAgenda(f, "ButtonMenoUnMinuto")}) {
        SCOPED_TRACE(b->objectName().toStdString());
        copione->Messaggio("Selezionare una giornata");
        b->click();
        VerificaCopione();
    }
    EXPECT_EQ(righe(), 2);
}

TEST_F(RigheAgendaTest, NuovoPiuUnoCopiaStanzaEColore)
{
    riga("09:00", 1);
    riga("10:59", 2, "R");
    apri();
    seleziona("10:59", 2);
    BottoneAgenda(f, "ButtonNuovoPiuUno")->click();
    // One minute after 10:59 carries into the next hour. Room and colour come from the selected
    // row, not from the plain 09:00 row of room 1.
    EXPECT_TRUE(esiste("11:00", 2));
    EXPECT_EQ(colonna("COLORE", "11:00", 2).toString(), "R");
    // The new row becomes current, which is why 10:59 has to be selected again before the second
    // attempt.
    EXPECT_EQ(correnteOra(), "11:00");

    // the minute after 10:59 exists now
    seleziona("10:59", 2);
    copione->Messaggio(giaPresente("11:00", 2));
    BottoneAgenda(f, "ButtonNuovoPiuUno")->click();
    EXPECT_EQ(righe(), 3);
}

TEST_F(RigheAgendaTest, NuovoPiuUnoFuoriDallOrarioStandardERifiutato)
{
    // 20:00 is the end of the standard hours set in SetUp, so the minute after it is the first one
    // outside them.
    riga("20:00", 1);
    apri();
    copione->Messaggio("Attenzione: l'orario 20:01 non è pervisto nell'orario standard");
    BottoneAgenda(f, "ButtonNuovoPiuUno")->click();
    EXPECT_EQ(righe(), 1);
}

TEST_F(RigheAgendaTest, NuovoComeUltimoSegueLUltimaRigaConStanzaEColore)
{
    apri();
    copione->Messaggio("Nessun appuntamento già presente");
    BottoneAgenda(f, "ButtonGeneraNuovoF3")->click();
    EXPECT_EQ(righe(), 0);
    VerificaCopione();

    riga("09:00", 1, "G");
    riga("09:20", 2, "R");
    // The two rows were stored after the window had read an empty sheet; without this reload
    // seleziona() would not find them.
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
    seleziona("09:00", 1);
    BottoneAgenda(f, "ButtonGeneraNuovoF3")->click();
    // The first row is current, yet the new one continues from the last: 09:20 plus 20 minutes, in
    // room 2 with colour R. Following the current row would have given room 1 and colour G.
    EXPECT_TRUE(esiste("09:40", 2));
    EXPECT_EQ(colonna("COLORE", "09:40", 2).toString(), "R");
    EXPECT_EQ(correnteOra(), "09:40");
    EXPECT_EQ(correnteStanza(), 2);
}

// ---------------------------------------------------------------- deleting

TEST_F(RigheAgendaTest, EliminaRifiutaLeRigheConAppuntamento)
{
    // One row has just a client code, one just a name and one just a service. Either of the first
    // two is enough to count as an appointment and block the deletion.
    riga("09:00", 1, nullptr, "C1");
    riga("09:20", 1, nullptr, nullptr, "BIANCHI LUCA");
    riga("09:40", 1, nullptr, nullptr, nullptr, 0, "FERIE");
    apri();
    for (const char *ora : {"09:00", "09:20"}) {
        SCOPED_TRACE(ora);
        seleziona(ora, 1);
        copione->Messaggio("E' presente un'appuntamento: operazione non consentita");
        BottoneAgenda(f, "ButtonElimina")->click();
        EXPECT_EQ(righe(), 3);
        VerificaCopione();
    }
    // a status service alone is no appointment
    seleziona("09:40", 1);
    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    BottoneAgenda(f, "ButtonElimina")->click();
    EXPECT_EQ(chiavi(), (QStringList{"09:00/1", "09:20/1"}));
}

TEST_F(RigheAgendaTest, EliminaTieneIlCursoreAlPostoDellaRigaEliminata)
{
    riga("09:00", 1);
    riga("09:20", 1);
    riga("09:40", 1);
    apri();
    seleziona("09:20", 1);
    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    BottoneAgenda(f, "ButtonElimina")->click();
    EXPECT_EQ(chiavi(), (QStringList{"09:00/1", "09:40/1"}));
    EXPECT_EQ(correnteOra(), "09:40");
    // 09:40 was at index 2 and has moved up to index 1, the place the deleted row left, so the
    // grid position stays while the row under it changes.
    EXPECT_EQ(GrigliaRighe(f)->currentIndex().row(), 1);
    VerificaCopione();

    // the last row: the cursor goes to the new last one
    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    BottoneAgenda(f, "ButtonElimina")->click();
    EXPECT_EQ(chiavi(), QStringList{"09:00/1"});
    EXPECT_EQ(correnteOra(), "09:00");
    VerificaCopione();

    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    BottoneAgenda(f, "ButtonElimina")->click();
    EXPECT_EQ(righe(), 0);
    VerificaCopione();
    // The sheet still exists but has no rows left, so the message asks for an appointment and not
    // for a day.
    copione->Messaggio("Selezionare un'appuntamento");
    BottoneAgenda(f, "ButtonElimina")->click();
}

TEST_F(RigheAgendaTest, EliminaRifiutataLasciaLaRigaLibera)
{
    riga("09:00", 1);
    apri();
    copione->Messaggio("Eliminare la riga selezionata?", mrNo);
    BottoneAgenda(f, "ButtonElimina")->click();
    EXPECT_EQ(righe(), 1);
    VerificaCopione();
    // The lock is tried before the question is asked, as the test on a held row shows, so
    // answering No has to give it back. Otherwise the row would stay blocked for the other
    // workstations.
    libera("09:00", 1);
}

TEST_F(RigheAgendaTest, EliminaDiUnaRigaTenutaDaUnAltroOperatore)
{
    riga("09:00", 1);
    apri();
    {
        auto altro = trattiene("09:00", 1);
        // No confirmation is queued here: a held row is refused before the operator is asked
        // anything.
        copione->Messaggio(InUso);
        BottoneAgenda(f, "ButtonElimina")->click();
        EXPECT_EQ(righe(), 1);
        VerificaCopione();
    }
    // released with the other workstation's transaction: the deletion goes through
    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    BottoneAgenda(f, "ButtonElimina")->click();
    EXPECT_EQ(righe(), 0);
}

// ---------------------------------------------------------------- minute shifts

TEST_F(RigheAgendaTest, SpostamentiDiUnMinuto)
{
    riga("10:00", 1, "R", "C1", "BIANCHI LUCA");
    riga("10:02", 1);
    apri();
    seleziona("10:00", 1);
    // the appointment moves with its row
    BottoneAgenda(f, "ButtonPiuUnMinuto")->click();
    // The time is part of what identifies the row, so a shift must leave one row under the new
    // time and none under the old one.
    EXPECT_EQ(chiavi(), (QStringList{"10:01/1", "10:02/1"}));
    EXPECT_EQ(colonna("CODICECLIENTE", "10:01", 1).toString(), "C1");
    EXPECT_EQ(colonna("COLORE", "10:01", 1).toString(), "R");
    EXPECT_EQ(correnteOra(), "10:01");
    libera("10:01", 1);

    // 10:02 is taken
    copione->Messaggio(giaPresente("10:02", 1));
    BottoneAgenda(f, "ButtonPiuUnMinuto")->click();
    EXPECT_EQ(chiavi(), (QStringList{"10:01/1", "10:02/1"}));
    VerificaCopione();

    BottoneAgenda(f, "ButtonMenoUnMinuto")->click();
    BottoneAgenda(f, "ButtonMenoUnMinuto")->click();
    // Two steps back from 10:01 pass through 10:00 and cross the hour to 09:59.
    EXPECT_EQ(chiavi(), (QStringList{"09:59/1", "10:02/1"}));
    EXPECT_EQ(correnteOra(), "09:59");

    seleziona("10:02", 1);
    BottoneAgenda(f, "ButtonMenoUnMinuto")->click();
    // 10:01 was given up by the first row when it moved to 09:59, so the second can now step back
    // onto it.
    EXPECT_EQ(chiavi(), (QStringList{"09:59/1", "10:01/1"}));
}

TEST_F(RigheAgendaTest, F8ConLOrarioSuccessivoGiaPresenteNomina1001)
{
    riga("10:00", 1);
    riga("10:01", 1);
    riga("10:01", 2);
    apri();
    seleziona("10:00", 1);
    // 10:01 exists in both rooms, and the message must name room 1, that of the row being moved.
    // The 10:01 of room 2 would not be in its way.
    copione->Messaggio(giaPresente("10:01", 1));
    BottoneAgenda(f, "ButtonPiuUnMinuto")->click();
    EXPECT_EQ(chiavi(), (QStringList{"10:00/1", "10:01/1", "10:01/2"}));
    EXPECT_EQ(correnteOra(), "10:00");
}

TEST_F(RigheAgendaTest, SpostamentiDiUnaRigaTenutaDaUnAltroOperatore)
{
    riga("10:00", 1);
    apri();
    auto altro = trattiene("10:00", 1);
    for (QPushButton *b : {BottoneAgenda(f, "ButtonPiuUnMinuto"), BottoneAgenda(f, "ButtonMenoUnMinuto")}) {
        SCOPED_TRACE(b->objectName().toStdString());
        copione->Messaggio(InUso);
        b->click();
        EXPECT_EQ(chiavi(), QStringList{"10:00/1"});
        VerificaCopione();
    }
}

// ---------------------------------------------------------------- typed time

TEST_F(RigheAgendaTest, OraDigitata)
{
    riga("10:00", 2, nullptr, "C1");
    riga("11:00", 2);
    apri();
    const QString prompt = "inserire la nuova ora";
    const QString valida = "Attenzione: specificare un'orario valido";
    // An empty messaggio means that no message is expected, which is the case of the box being
    // cancelled. Retyping the row's own time, 10:00, is refused like any taken time; a dot as
    // separator, hour 25 and an empty text count as invalid.
    struct Caso {
        const char *digitata;
        bool conferma;
        QString messaggio;
    } rifiuti[] = {
        {"10:00", true,
         "Attenzione: esiste già un appuntamento alle 10:00 per il professionista corrente nella stanza "
         "indicata"},
        {"11:00", true,
         "Attenzione: esiste già un appuntamento alle 11:00 per il professionista corrente nella stanza "
         "indicata"},
        {"10.30", true, valida},
        {"25:00", true, valida},
        {"", true, valida},
        {"12:00", false, QString()},
    };
    for (const Caso &c : rifiuti) {
        SCOPED_TRACE(c.digitata);
        QString ora = "10:00";
        copione->Input(prompt, c.digitata, c.conferma);
        if (!c.messaggio.isEmpty())
            copione->Messaggio(c.messaggio);
        EXPECT_FALSE(AssegnaOrario(f, f->DataModule(), "1", "2", ora));
        // ora is both input and output: after a refusal it must still hold the time the row really
        // has, since the caller goes on using it.
        EXPECT_EQ(ora, "10:00");
        EXPECT_EQ(chiavi(), (QStringList{"10:00/2", "11:00/2"}));
        VerificaCopione();
        libera("10:00", 2);
    }

    QString ora = "10:00";
    copione->Input(prompt, "9:15");
    EXPECT_TRUE(AssegnaOrario(f, f->DataModule(), "1", "2", ora));
    // The caller gets the text as typed, "9:15" without a leading zero, while the stored time
    // reads back as 09:15.
    EXPECT_EQ(ora, "9:15");
    EXPECT_EQ(chiavi(), (QStringList{"09:15/2", "11:00/2"}));
    EXPECT_EQ(colonna("CODICECLIENTE", "09:15", 2).toString(), "C1");
    VerificaCopione();
    libera("09:15", 2);

    // held by another workstation: refused before anything is asked
    auto altro = trattiene("11:00", 2);
    ora = "11:00";
    copione->Messaggio(InUso);
    EXPECT_FALSE(AssegnaOrario(f, f->DataModule(), "1", "2", ora));
    EXPECT_EQ(chiavi(), (QStringList{"09:15/2", "11:00/2"}));
}

// The time typed over a row's "Ora" as the keyboard gives it to the window:
// the key that opens the box is its first character, and the keys typed after
// it reach the box, queued for the window while it opens (no pause) or at a
// receptionist's pace; Enter moves the appointment there.
TEST_F(RigheAgendaTest, OraDigitataTastoPerTasto)
{
    riga("16:20", 1, nullptr, "C1");
    apri();
    // real boxes, answered by the keys
    copione.reset();
    QWidget *finestra = f->window();
    finestra->show();
    finestra->activateWindow();
    // The keys go to whichever window has the focus, so typing must not start before this one is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra));
    QWindow *w = finestra->windowHandle();
    // Handles digits and the colon, the characters of the times below: '6' becomes Key_0 + 6, that
    // is Key_6.
    const auto tasto = [](QChar c) { return c == ':' ? Qt::Key_Colon : Qt::Key(Qt::Key_0 + c.digitValue()); };
    const struct {
        int pausa; // milliseconds between keys
        const char *digitata;
    } casi[] = {{0, "16:50"}, {100, "17:05"}, {300, "16:35"}, {150, "16:50"}};
    // Each case starts from the time the one before it left: 16:20, 16:50, 17:05, 16:35 and 16:50
    // again. The order of the cases is therefore free as long as no time is followed by itself.
    QString ora = "16:20";
    for (const auto &c : casi) {
        SCOPED_TRACE(std::to_string(c.pausa) + " " + c.digitata);
        seleziona(ora, 1);
        GrigliaRighe(f)->setFocus();
        const QString digitata = QString::fromLatin1(c.digitata);
        // a box left open (keys lost) is closed, failing the case
        QTimer chiudi;
        chiudi.setSingleShot(true);
        QObject::connect(&chiudi, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->reject();
        });
        // Shorter than the 8 seconds waited below, so a stuck box is closed first and the wait can
        // then end in a failure. The timer still being active afterwards shows that it never had
        // to step in.
        chiudi.start(5000);
        if (c.pausa == 0) {
            // All presses and releases are queued before any is handled, so those after the first
            // are already waiting while the box opens. postEvent takes ownership of each event,
            // hence the new without a delete.
            for (const QChar k : digitata)
                for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                    QCoreApplication::postEvent(w, new QKeyEvent(t, tasto(k), Qt::NoModifier, QString(k)));
            for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(w, new QKeyEvent(t, Qt::Key_Return, Qt::NoModifier, "\r"));
        } else {
            // each key to the window in focus, as the keyboard's go
            for (int i = 0; i <= digitata.size(); ++i)
                QTimer::singleShot(i * c.pausa, [=] {
                    // Looked up when the key is due and not when it is scheduled, because the
                    // first key opens the box and the focus moves to it. The step past the last
                    // character sends Enter: with 100 ms and "17:05", the characters go from 0 to
                    // 400 ms and Enter at 500.
                    QWindow *inFuoco = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : w;
                    if (i < digitata.size())
                        QTest::keyClick(inFuoco, digitata.at(i).toLatin1());
                    else
                        QTest::keyClick(inFuoco, Qt::Key_Return);
                });
        }
        // Waiting runs the event loop, which is what delivers the queued events and fires the
        // timers. The end is recognised in the archive, when the sheet's single row has the typed
        // time.
        EXPECT_TRUE(QTest::qWaitFor([&] { return chiavi() == QStringList{digitata + "/1"}; }, 8000))
            << chiavi().join(' ').toStdString();
        EXPECT_TRUE(chiudi.isActive());
        chiudi.stop();
        QTest::qWait(50);
        EXPECT_EQ(colonna("CODICECLIENTE", digitata, 1).toString(), "C1");
        ora = digitata;
        libera(ora, 1);
    }
    // Puts back the script removed at the start, so that TearDown finds one as after the other
    // tests.
    copione = std::make_unique<CopioneDialoghi>();
}

// ---------------------------------------------------------------- room of the whole sheet

TEST_F(RigheAgendaTest, CambioStanzaDellInteraScheda)
{
    riga("09:00", 1, "R");
    riga("09:20", 1);
    apri();
    seleziona("09:20", 1);
    // cancelled: nothing moves
    copione->Modale("RStanzeForm", [](QDialog *) { return int(mrCancel); });
    VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
    EXPECT_EQ(chiavi(), (QStringList{"09:00/1", "09:20/1"}));
    VerificaCopione();

    QString preselezionata;
    copione->Modale("RStanzeForm", stanza(2, &preselezionata)).Messaggio("Cambio stanza effettuato");
    VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
    // The proposed room is that of the current row, 09:20 in room 1.
    EXPECT_EQ(preselezionata, "1");
    EXPECT_EQ(chiavi(), (QStringList{"09:00/2", "09:20/2"}));
    EXPECT_EQ(colonna("COLORE", "09:00", 2).toString(), "R");
    // The current row is found again under its new room, although the room is part of its key.
    EXPECT_EQ(correnteOra(), "09:20");
    EXPECT_EQ(correnteStanza(), 2);
    VerificaCopione();
    libera("09:20", 2);
}

TEST_F(RigheAgendaTest, CambioStanzaElencaLeRigheCheCollidono)
{
    riga("09:00", 1);
    riga("09:00", 2);
    riga("09:20", 1);
    apri();
    // 09:00 of room 1 would land on the 09:00 already in room 2, so it stays and is listed with
    // its old room. The row that was in room 2 from the start is not listed, and 09:20 moves all
    // the same.
    copione->Modale("RStanzeForm", stanza(2))
        .Messaggio("Cambio stanza effettuato\r\rNon è stato possibile modificare i seguenti appuntamenti:\r"
                   "- ora: 09:00:00, stanza: 1\r\rProbabilmente sono in uso da parte di altri utenti");
    VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
    EXPECT_EQ(chiavi(), (QStringList{"09:00/1", "09:00/2", "09:20/2"}));
}

TEST_F(RigheAgendaTest, CambioStanzaConAppuntamentiChiedeConferma)
{
    riga("09:00", 1, nullptr, nullptr, "BIANCHI LUCA");
    riga("09:20", 1);
    apri();
    // The question follows the choice of the room, so refusing it leaves every row where it was
    // even though the dialog was confirmed.
    copione->Modale("RStanzeForm", stanza(2)).Messaggio(Occupati, mrNo);
    VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
    EXPECT_EQ(chiavi(), (QStringList{"09:00/1", "09:20/1"}));
    VerificaCopione();

    copione->Modale("RStanzeForm", stanza(2)).Messaggio(Occupati, mrYes).Messaggio("Cambio stanza effettuato");
    VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
    EXPECT_EQ(chiavi(), (QStringList{"09:00/2", "09:20/2"}));
    EXPECT_EQ(colonna("COGNOMENOME", "09:00", 2).toString(), "BIANCHI LUCA");
    VerificaCopione();

    // a row with a service only is not booked: no question
    inst.SQLArchivio("UPDATE AGERIG SET COGNOMENOME=NULL, CODICEPRESTAZIONE='FERIE'");
    copione->Modale("RStanzeForm", stanza(1)).Messaggio("Cambio stanza effettuato");
    VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
    EXPECT_EQ(chiavi(), (QStringList{"09:00/1", "09:20/1"}));
}

TEST_F(RigheAgendaTest, CambioStanzaElencaLaRigaTenutaDaUnAltroOperatore)
{
    riga("09:00", 1);
    riga("09:20", 1);
    riga("09:40", 1);
    apri();
    {
        auto altro = trattiene("09:20", 1);
        // no warning for the held row: it is listed at the end, the others move
        copione->Modale("RStanzeForm", stanza(2))
            .Messaggio("Cambio stanza effettuato\r\rNon è stato possibile modificare i seguenti appuntamenti:\r"
                       "- ora: 09:20:00, stanza: 1\r\rProbabilmente sono in uso da parte di altri utenti");
        VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
        // The held row is the middle one: 09:40 having moved shows that the loop goes on after a
        // failure.
        EXPECT_EQ(chiavi(), (QStringList{"09:00/2", "09:20/1", "09:40/2"}));
        VerificaCopione();
    }
    // nothing stays locked behind the loop
    libera("09:40", 2);
}

TEST_F(RigheAgendaTest, CambioStanzaEColoreSenzaRighe)
{
    apri();
    copione->Messaggio("Nessun appuntamento già presente");
    VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
    copione->Messaggio("Nessun appuntamento già presente");
    VoceAgenda(f, "Cambiocoloreorario1")->trigger();
    VerificaCopione();
    // A sheet without rows and a day without a sheet are refused with different messages.
    f->ApplicaData(Martedi.addDays(1));
    copione->Messaggio("Selezionare una giornata");
    VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
}

// ---------------------------------------------------------------- colour of a time

TEST_F(RigheAgendaTest, CambioColoreRifiutatoSuAppuntamentoCollegatoOTenuto)
{
    // The 7 is a link code, and a nonzero one makes the row a linked appointment. The other row
    // keeps the default 0 of riga() and is refused just for being held.
    riga("09:00", 1, "R", nullptr, nullptr, 7);
    riga("09:20", 1, "R");
    apri();
    seleziona("09:00", 1);
    copione->Messaggio("Non è possibile modificare il colore di un appuntamento collegato");
    VoceAgenda(f, "Cambiocoloreorario1")->trigger();
    VerificaCopione();

    seleziona("09:20", 1);
    auto altro = trattiene("09:20", 1);
    copione->Messaggio(InUso);
    VoceAgenda(f, "Cambiocoloreorario1")->trigger();
    EXPECT_EQ(colonna("COLORE", "09:20", 1).toString(), "R");
}

TEST_F(RigheAgendaTest, CambioColoreTieneLaRigaDuranteLaSceltaELaRilasciaComunque)
{
    riga("09:00", 1);
    riga("09:20", 1, "R");
    apri();
    seleziona("09:20", 1);
    bool tenuta = false;
    // The probe runs on a connection of its own while the dialog is up, so failing to take the row
    // proves that the window's lock is already in force.
    copione->Modale("ColoriForm", [&](QDialog *) {
        // while the colours are shown, no other workstation can take the row
        tenuta = !prendibile("09:20", 1);
        return int(mrCancel);
    });
    VoceAgenda(f, "Cambiocoloreorario1")->trigger();
    EXPECT_TRUE(tenuta);
    EXPECT_EQ(colonna("COLORE", "09:20", 1).toString(), "R");
    VerificaCopione();
    libera("09:20", 1);

    // a colour chosen: written, the time column of the same row is current again
    QString scelto;
    copione->Modale("ColoriForm", [&](QDialog *d) {
        // Takes whichever colour the list opens on, so the test does not depend on the order of
        // the colours.
        auto *q = d->findChild<IBQuery *>("QueryColori");
        if (q && q->Active() && !q->IsEmpty())
            scelto = q->FieldByName("CODICE").AsString();
        auto *ok = d->findChild<QPushButton *>("ButtonRitorna");
        if (!ok)
            return int(mrOk);
        ok->click();
        return d->result();
    });
    VoceAgenda(f, "Cambiocoloreorario1")->trigger();
    // An unset column also reads as an empty text, so without this check the comparison below
    // could pass with no colour chosen at all.
    ASSERT_FALSE(scelto.isEmpty());
    EXPECT_EQ(colonna("COLORE", "09:20", 1).toString(), scelto);
    EXPECT_EQ(correnteOra(), "09:20");
    EXPECT_EQ(ModelloRighe(f)->NomeCampo(GrigliaRighe(f)->currentIndex().column()).toUpper(), "ORA");
    libera("09:20", 1);
}

// ---------------------------------------------------------------- renumbering

TEST_F(RigheAgendaTest, Rinumerazione)
{
    apri();
    copione->Messaggio("Nessun appuntamento presente");
    VoceAgenda(f, "RinumerazioneAppuntamenti1")->trigger();
    VerificaCopione();

    // Stored out of order on purpose: the numbers must follow time and then room, giving 1 to
    // 08:30, 2 to 09:00 in room 1 and 3 to 09:00 in room 2.
    riga("09:00", 2);
    riga("09:00", 1);
    riga("08:30", 1);
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
    copione->Messaggio("Effettuare la rinumerazione?", mrNo);
    VoceAgenda(f, "RinumerazioneAppuntamenti1")->trigger();
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGERIG WHERE PROGRESSIVO IS NOT NULL"), 0);
    VerificaCopione();

    seleziona("09:00", 2);
    copione->Messaggio("Effettuare la rinumerazione?", mrYes).Messaggio("Rinumerazione effettuata");
    VoceAgenda(f, "RinumerazioneAppuntamenti1")->trigger();
    EXPECT_EQ(colonna("PROGRESSIVO", "08:30", 1).toInt(), 1);
    EXPECT_EQ(colonna("PROGRESSIVO", "09:00", 1).toInt(), 2);
    EXPECT_EQ(colonna("PROGRESSIVO", "09:00", 2).toInt(), 3);
    EXPECT_EQ(correnteOra(), "09:00");
    EXPECT_EQ(correnteStanza(), 2);
    VerificaCopione();

    // a row held elsewhere keeps its number and is listed
    inst.SQLArchivio("UPDATE AGERIG SET PROGRESSIVO=NULL");
    auto altro = trattiene("09:00", 1);
    copione->Messaggio("Effettuare la rinumerazione?", mrYes)
        .Messaggio("Rinumerazione effettuata.\r\rNon è stato possibile rinumerare i seguenti appuntamenti:\r"
                   "- Data: 15/12/2026, profess.: ROSSI, ora: 09:00:00\r\rProbabilmente sono in uso da parte di "
                   "altri utenti");
    VoceAgenda(f, "RinumerazioneAppuntamenti1")->trigger();
    EXPECT_EQ(colonna("PROGRESSIVO", "08:30", 1).toInt(), 1);
    EXPECT_TRUE(colonna("PROGRESSIVO", "09:00", 1).isNull());
    // The held row's number 2 is left unused and not passed on, so the rows after it get the same
    // numbers as in a full run.
    EXPECT_EQ(colonna("PROGRESSIVO", "09:00", 2).toInt(), 3);
}

// A booked row a plan line is linked to keeps the link through the window's
// moves: F8, F9 and the whole sheet to another room.
TEST_F(RigheAgendaTest, SpostamentiPortanoIlCollegamentoDelCicloDiCura)
{
    riga("09:00", 1, nullptr, "C1", "BIANCHI LUCA");
    riga("09:20", 1);
    inst.SQLArchivio("INSERT INTO TERAPIE (ID, DATA, NUMERO, CLIENTE) VALUES (1, '2026-12-01', '00001', 'C1')");
    // The plan line points to the agenda row by its full key of sheet, time and room, and also has
    // a time of its own. A move that changed the row alone would leave the link on a key that no
    // longer exists.
    inst.SQLArchivio("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, AGE_IDSCHEDA, AGE_ORA, "
                     "AGE_CODICESTANZA) VALUES (1, 1, '2026-12-15', '09:00', 1, '09:00', 1)");
    // Returns an empty list when there is no plan line, so that case fails the comparison instead
    // of reading past the end.
    auto collegamento = [this] {
        const auto r = LeggiRighe(inst.archivio, "SELECT AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA, ORA FROM RIGHTER");
        return r.isEmpty() ? QVariantList() : r.first();
    };
    apri();
    seleziona("09:00", 1);
    BottoneAgenda(f, "ButtonPiuUnMinuto")->click();
    BottoneAgenda(f, "ButtonPiuUnMinuto")->click();
    BottoneAgenda(f, "ButtonMenoUnMinuto")->click();
    // Two minutes forward and one back give 09:01. Both the linked time and the plan line's own
    // ORA must follow.
    EXPECT_EQ(collegamento(), (QVariantList{1, QTime(9, 1), 1, QTime(9, 1)}));
    copione->Modale("RStanzeForm", stanza(2)).Messaggio(Occupati, mrYes).Messaggio("Cambio stanza effettuato");
    VoceAgenda(f, "Cambiastanzadellinterascheda1")->trigger();
    VerificaCopione();
    EXPECT_EQ(chiavi(), (QStringList{"09:01/2", "09:20/2"}));
    // The room change moves the linked room from 1 to 2 and leaves both times at 09:01.
    EXPECT_EQ(collegamento(), (QVariantList{1, QTime(9, 1), 2, QTime(9, 1)}));
}
