/*
 * Checks how agenda sheets (AGETEST) and their rows (AGERIG) are generated from the weekly
 * template in SETTB for one professional over a range of days. The fixture seeds templates and one
 * existing Monday sheet, then opens the context; the tests call the agenda operations on its data
 * module and compare the outcome. Results are read back from the archive through separate
 * connections, so they show what was committed rather than what the generating side sees.
 * Questions and warnings must be queued before the call that raises them. Later tests cover
 * working hours, numbering, a second workstation and cancelling.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/InfoElabForm.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The range from Lun to MerDopo spans ten days, 4 to 13 March 2024, and so holds two Mondays and
// two Wednesdays, the weekdays for which ROSSI has template times.
const QDate Lun(2024, 3, 4), Mar(2024, 3, 5), Mer(2024, 3, 6), MerDopo(2024, 3, 13), LunDopo(2024, 3, 11);
const QString Settimana = QStringLiteral("LUN;MAR;MER;GIO;VEN;SAB;DOM");
const QString Domanda = QStringLiteral("Attenzione: nella settimana base del professionista non sono presenti orari "
                                       "nel giorno selezionato; Genero una sola riga nell'orario impostato?");

// The time goes in exactly as given, so the caller must write it as the checked code passes it on:
// "07:30:00" when it comes from the template, "07:59" when a test hands it over that way.
QString fuoriOrario(const QString &ora)
{
    return QStringLiteral("Attenzione: l'orario ") + ora + QStringLiteral(" non è pervisto nell'orario standard");
}

class GenerazioneTest : public ConContesto {
protected:
    void SetUp() override
    {
        // ROSSI has three template rows on Monday and one on Wednesday; SENZAPROF has a template
        // but no profile. Sheet 100 differs from what generation would write: interval 15 against
        // the profile's 20, colour B against the template's R, and an 18:00 row the template
        // lacks. Any overwriting or deleting therefore shows. The generator starts at 200 so that
        // new sheets get higher numbers than 100.
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('ROSSI', 'Dott. Rossi', 20)",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('BIANCHI', 'Dott. Bianchi', 30)",
              "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:00', 1, 'R')",
              "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:00', 2, NULL)",
              "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:20', 1, NULL)",
              "INSERT INTO SETTB VALUES ('ROSSI', 'MER', '10:00', 1, 'G')",
              "INSERT INTO SETTB VALUES ('BIANCHI', 'LUN', '11:00', 1, NULL)",
              "INSERT INTO SETTB VALUES ('SENZAPROF', 'LUN', '11:00', 1, NULL)",
              // the Monday sheet exists already, with another interval, a status and a booked row
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO, STATUS) "
              "VALUES (100, '2024-03-04', 'ROSSI', 15, 1)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE, CODICECLIENTE, COGNOMENOME) "
              "VALUES (100, '09:00', 1, '2024-03-04', 'B', 'C1', 'ROSSI ANNA')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (100, '18:00', 3, '2024-03-04')",
              "SET GENERATOR IDAGETESTCOUNTER TO 200"})
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
    }
    // Reads from the archive by its path, not through the data module under test.
    QVariant valore(const QString &sql) { return LeggiValore(inst.archivio, sql); }
    // "dd/mm hh:nn room colour" of every row of a professional, in order
    QStringList righe(const QString &prof)
    {
        // A connection and transaction of its own, opened at each call, see the rows committed up
        // to that moment. Ordering by date, time and room makes the result comparable as a plain
        // list. A row without colour ends with a space, as in "04/03 09:00 2 ".
        QStringList r;
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Params = {"user_name=SYSDBA", "lc_ctype=UTF8"};
        db.Open();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT A.DATA, B.ORA, B.CODICESTANZA, B.COLORE, B.DATA AS DATARIGA FROM AGETEST A JOIN AGERIG B "
                 "ON A.ID=B.IDSCHEDA WHERE A.CODICEPROFESSIONISTA=:P ORDER BY A.DATA, B.ORA, B.CODICESTANZA"};
        q.SetParam("P", prof);
        for (q.Open(); !q.Eof(); q.Next()) {
            // The date is stored both on the sheet and on the row; every read also checks that the
            // two agree.
            EXPECT_EQ(q.Fields(0).AsDate(), q.Fields(4).AsDate()) << "the row carries its sheet's date";
            r << q.Fields(0).AsDate().toString("dd/MM") + " " + q.Fields(1).AsTime().toString("hh:mm") + " " +
                     q.Fields(2).AsString() + " " + q.Fields(3).AsString();
        }
        // Query, transaction and database are closed in this order, each before the one it works
        // on.
        q.Close();
        tr.Commit();
        db.Close();
        return r;
    }
    // A failed ASSERT inside a helper leaves the helper alone: the test is marked as failed but
    // goes on with its next line.
    void impostazione(const char *nome, const QString &valore)
    {
        ASSERT_TRUE(dm->TabX()->SettaValoreTabX(QString::fromLatin1(nome), valore, false));
    }
};

// A range with an existing sheet: only the missing rows, the sheet untouched,
// no sheet on weekdays without template times; a second run changes nothing.
TEST_F(GenerazioneTest, RangeAggiungeSoloCioCheManca)
{
    ASSERT_TRUE(MostraEsito(Agenda(dm).GeneraSchede(Settimana, "ROSSI", Lun, MerDopo, QString())));
    // On 4 March two rows are added, 09:00 in room 2 and 09:20 in room 1; the booked 09:00 row
    // keeps colour B and the 18:00 row stays although the template has none. On 11 March, a new
    // sheet, the same 09:00 row takes the template's R.
    const QStringList attese = {"04/03 09:00 1 B", "04/03 09:00 2 ",  "04/03 09:20 1 ",
                                "04/03 18:00 3 ",  "06/03 10:00 1 G", "11/03 09:00 1 R",
                                "11/03 09:00 2 ",  "11/03 09:20 1 ",  "13/03 10:00 1 G"};
    EXPECT_EQ(righe("ROSSI"), attese);
    // Sheet 100 plus the new ones for 6, 11 and 13 March.
    EXPECT_EQ(conta("SELECT * FROM AGETEST WHERE CODICEPROFESSIONISTA='ROSSI'"), 4);
    // the existing sheet keeps its interval, status and appointment; new sheets get the profile's interval
    EXPECT_EQ(valore("SELECT TIPOTEMPO FROM AGETEST WHERE ID=100").toInt(), 15);
    EXPECT_EQ(valore("SELECT STATUS FROM AGETEST WHERE ID=100").toInt(), 1);
    EXPECT_EQ(
        valore("SELECT CODICECLIENTE FROM AGERIG WHERE IDSCHEDA=100 AND ORA='09:00' AND CODICESTANZA=1").toString(),
        "C1");
    EXPECT_EQ(conta("SELECT * FROM AGETEST WHERE CODICEPROFESSIONISTA='ROSSI' AND ID<>100 AND TIPOTEMPO=20 "
                    "AND STATUS IS NULL AND ID>200"),
              3);
    // the new rows are free
    EXPECT_EQ(
        conta("SELECT * FROM AGERIG WHERE IDSCHEDA<>100 AND (CODICECLIENTE IS NOT NULL OR COGNOMENOME IS NOT NULL "
              "OR CODICEPRESTAZIONE IS NOT NULL OR NOTE IS NOT NULL)"),
        0);
    // other professionals are not touched
    EXPECT_EQ(conta("SELECT * FROM AGETEST WHERE CODICEPROFESSIONISTA<>'ROSSI'"), 0);

    ASSERT_TRUE(MostraEsito(Agenda(dm).GeneraSchede(Settimana, "ROSSI", Lun, MerDopo, QString())));
    EXPECT_EQ(righe("ROSSI"), attese);
    EXPECT_EQ(conta("SELECT * FROM AGETEST"), 4);
}

// The weekday set decides: only Wednesdays, with the codes joined by commas.
TEST_F(GenerazioneTest, SoloIGiorniScelti)
{
    // Monday is in the range but not in the set, so sheet 100 keeps its two seeded rows and the
    // missing template rows are not added to it.
    ASSERT_TRUE(MostraEsito(Agenda(dm).GeneraSchede("MER", "ROSSI", Lun, MerDopo, QString())));
    EXPECT_EQ(righe("ROSSI"), QStringList({"04/03 09:00 1 B", "04/03 18:00 3 ", "06/03 10:00 1 G", "13/03 10:00 1 G"}));
    ASSERT_TRUE(MostraEsito(Agenda(dm).GeneraSchede("LUN,MAR,MER,GIO,VEN,SAB,DOM", "BIANCHI", Lun, Lun, QString())));
    EXPECT_EQ(righe("BIANCHI"), QStringList({"04/03 11:00 1 "}));
    EXPECT_EQ(valore("SELECT TIPOTEMPO FROM AGETEST WHERE CODICEPROFESSIONISTA='BIANCHI'").toInt(), 30);
}

// One day: a single step, no division by a day count of 0.
TEST_F(GenerazioneTest, UnSoloGiorno)
{
    // The callback is there for days without template times. This Wednesday has one at 10:00, so
    // no question is queued and none is expected.
    ASSERT_TRUE(MostraEsito(Agenda(dm).GeneraSchede("MER", "ROSSI", Mer, Mer, QString(),
                                                    [this] { return ChiediOraRigaSingola(dm->TabX()); })));
    EXPECT_EQ(righe("ROSSI"), QStringList({"04/03 09:00 1 B", "04/03 18:00 3 ", "06/03 10:00 1 G"}));
}

// A professional without a profile row gets sheets with no interval.
TEST_F(GenerazioneTest, SenzaProfiloIntervalloZero)
{
    ASSERT_TRUE(MostraEsito(Agenda(dm).GeneraSchede(Settimana, "SENZAPROF", Lun, Lun, QString())));
    // toInt() gives 0 for a null value too, so this check holds whether the interval is stored as
    // 0 or left null.
    EXPECT_EQ(valore("SELECT TIPOTEMPO FROM AGETEST WHERE CODICEPROFESSIONISTA='SENZAPROF'").toInt(), 0);
}

// A day without template times: silent skips it, otherwise the operator decides.
TEST_F(GenerazioneTest, RigaSingolaSuGiornoSenzaOrari)
{
    // The first three cases write nothing, so each starts from the same archive. The accepted one
    // creates the sheet for 5 March and must stay last: after it, that day is no longer without a
    // sheet.
    struct Caso {
        const char *nome;
        int risposta;          // to the question
        bool inserisce;        // the input box is shown
        bool conferma;         // OK on the input box
        const char *ora;       // typed
        const char *messaggio; // a warning after the input
        bool esito;
        QStringList righe;
    } casi[] = {
        {"No", mrNo, false, false, "", nullptr, false, {}},
        {"Annulla l'orario", mrYes, true, false, "10:30", nullptr, false, {}},
        {"Orario non valido", mrYes, true, true, "25:99", "Specificare un'ora valida", false, {}},
        {"Si", mrYes, true, true, "10:30", nullptr, true, {"05/03 10:30 0 "}},
    };
    impostazione("OraInizioDefault", "08:15");
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Queued in the order the operator meets them: the question, then the input box if the
        // answer was yes, then the warning if the typed time is not valid.
        copione->Messaggio(Domanda, c.risposta);
        if (c.inserisce)
            copione->Input("Inserisci orario primo app.:", c.ora, c.conferma);
        if (c.messaggio)
            copione->Messaggio(QString::fromUtf8(c.messaggio));
        // Passing the callback is what makes the day ask; the silent call at the end of this test
        // leaves it out. A confirmed time gives one row in room 0 with no colour.
        EXPECT_EQ(MostraEsito(Agenda(dm).GeneraSchede("MAR", "ROSSI", Mar, Mar, QString(),
                                                      [this] { return ChiediOraRigaSingola(dm->TabX()); })),
                  c.esito);
        VerificaCopione();
        QStringList attese = {"04/03 09:00 1 B", "04/03 18:00 3 "};
        attese << c.righe;
        EXPECT_EQ(righe("ROSSI"), attese);
        // A refusal at any step must not leave an empty sheet behind for that day.
        EXPECT_EQ(conta("SELECT * FROM AGETEST WHERE DATA='2024-03-05'"), c.esito ? 1 : 0);
    }
    // silent: nothing asked, nothing written
    EXPECT_TRUE(MostraEsito(Agenda(dm).GeneraSchede("GIO", "ROSSI", Lun, LunDopo, QString())));
    EXPECT_EQ(conta("SELECT * FROM AGETEST WHERE DATA='2024-03-07'"), 0);
}

// A template time outside the working hours stops the generation there;
// what was written before stays. Without bounds every time is accepted.
TEST_F(GenerazioneTest, OrarioFuoriDallOrarioStandard)
{
    // 07:30 sorts ahead of Wednesday's 10:00 row and lies before the 08:00 start set below, so the
    // generation stops before any row of that day is written.
    inst.SQLArchivio("INSERT INTO SETTB VALUES ('ROSSI', 'MER', '07:30', 1, NULL)");
    impostazione("OraInizioDefault", "08:00");
    impostazione("OraFineDefault", "20:00");
    copione->Messaggio(fuoriOrario("07:30:00"));
    EXPECT_FALSE(MostraEsito(Agenda(dm).GeneraSchede(Settimana, "ROSSI", Lun, MerDopo, QString())));
    VerificaCopione();
    // Monday done; Wednesday's sheet written, stopped at its first (early) row
    EXPECT_EQ(righe("ROSSI"), QStringList({"04/03 09:00 1 B", "04/03 09:00 2 ", "04/03 09:20 1 ", "04/03 18:00 3 "}));
    EXPECT_EQ(conta("SELECT * FROM AGETEST WHERE DATA='2024-03-06'"), 1);
    // The following Monday and Wednesday are never reached.
    EXPECT_EQ(conta("SELECT * FROM AGETEST WHERE DATA>'2024-03-06'"), 0);

    impostazione("OraInizioDefault", "");
    impostazione("OraFineDefault", "");
    // Running again after the limits are removed completes the sheet of 6 March left without rows
    // and adds the days not reached before, so the 07:30 row exists on 6 and 13 March.
    EXPECT_TRUE(MostraEsito(Agenda(dm).GeneraSchede(Settimana, "ROSSI", Lun, MerDopo, QString())));
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE ORA='07:30'"), 2);
}

// The single-row checks and inserts: bounds inclusive, values kept.
TEST_F(GenerazioneTest, InserimentoEVerificaRiga)
{
    impostazione("OraInizioDefault", "08:00");
    impostazione("OraFineDefault", "20:00");
    // 08:00 and 20:00 are the limits themselves and are accepted; one minute beyond either is
    // refused. A time with seconds is accepted as well, and the row at 12:30:45 appears below as
    // 12:30 because the read-back prints hours and minutes.
    struct Caso {
        const char *ora;
        const char *stanza;
        const char *colore;
        bool esito;
    } casi[] = {{"08:00", "0", "", true},
                {"20:00", "2", "R", true},
                {"07:59", "0", "", false},
                {"20:01:00", "0", "", false},
                {"12:30:45", "4", "", true}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.ora);
        // The row must be absent before the insert; otherwise the check after it could succeed on
        // an older row. After a refusal it must still be absent.
        EXPECT_FALSE(Agenda(dm).VerificaEsistenzaRecordAgeRig("100", c.ora, c.stanza));
        if (!c.esito)
            copione->Messaggio(fuoriOrario(c.ora));
        EXPECT_EQ(MostraEsito(Agenda(dm).InserisciRecordAgeRig("100", c.ora, c.stanza, c.colore)), c.esito);
        VerificaCopione();
        EXPECT_EQ(Agenda(dm).VerificaEsistenzaRecordAgeRig("100", c.ora, c.stanza), c.esito);
    }
    EXPECT_EQ(righe("ROSSI"), QStringList({"04/03 08:00 0 ", "04/03 09:00 1 B", "04/03 12:30 4 ", "04/03 18:00 3 ",
                                           "04/03 20:00 2 R"}));
    // the same row twice is the archive's key to refuse
    copione->Messaggio("Errore interno durante l'inserimento del nuovo record in AGERIG");
    // Sheet 100, 08:00 and room 0 were already inserted by the first case. The refusal has to
    // reach the operator as a message and a false outcome.
    EXPECT_FALSE(MostraEsito(Agenda(dm).InserisciRecordAgeRig("100", "08:00", "0", "")));
}

// With numbering on, every sheet of the range is numbered, whoever it belongs to;
// a range left without sheets ends with the renumbering's warning.
TEST_F(GenerazioneTest, NumerazioneDopoLaGenerazione)
{
    impostazione("AppNum", "1");
    // A sheet of another professional on the same day, with its rows inserted in reverse order, so
    // that numbers following the insertion order would be noticed.
    inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (101, '2024-03-04', 'VERDI')");
    inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (101, '09:00', 2)");
    inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (101, '09:00', 1)");
    inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (101, '08:30', 1)");
    // The generation is for ROSSI alone, yet the renumbering that follows covers the sheet of
    // VERDI too.
    ASSERT_TRUE(MostraEsito(Agenda(dm).GeneraSchede("LUN", "ROSSI", Lun, Lun, QString())));
    // Reads the numbers back through a separate connection, in numbering order, as
    // time/room=number.
    auto progressivi = [&](int id) {
        QStringList r;
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Params = {"user_name=SYSDBA", "lc_ctype=UTF8"};
        db.Open();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT ORA, CODICESTANZA, PROGRESSIVO FROM AGERIG WHERE IDSCHEDA=:ID ORDER BY PROGRESSIVO"};
        q.SetParam("ID", id);
        for (q.Open(); !q.Eof(); q.Next())
            r << q.Fields(0).AsTime().toString("hh:mm") + "/" + q.Fields(1).AsString() + "=" + q.Fields(2).AsString();
        q.Close();
        tr.Commit();
        db.Close();
        return r;
    };
    // Numbers follow time and then room: 08:30, inserted last, gets 1, and at 09:00 room 1 comes
    // before room 2. Each sheet starts again from 1, and on sheet 100 the rows just generated are
    // counted among the old ones.
    EXPECT_EQ(progressivi(101), QStringList({"08:30/1=1", "09:00/1=2", "09:00/2=3"}));
    EXPECT_EQ(progressivi(100), QStringList({"09:00/1=1", "09:00/2=2", "09:20/1=3", "18:00/3=4"}));

    copione->Messaggio("Nessuna scheda trovata");
    // 14 March is a Thursday with no template times, so there is nothing to generate and nothing
    // to number; with numbering on, that makes the outcome false.
    EXPECT_FALSE(
        MostraEsito(Agenda(dm).GeneraSchede("GIO", "ROSSI", MerDopo.addDays(1), MerDopo.addDays(1), QString())));

    // Starts with a text of its own to show that the call sets it in both outcomes: a warning on
    // failure, empty on success.
    QString messaggio = "x";
    EXPECT_FALSE(Agenda(dm).RinumeraAppuntamenti("999", messaggio, Lun, Lun));
    EXPECT_EQ(messaggio, "Nessuna scheda trovata");
    // With a sheet number given, null dates are accepted.
    EXPECT_TRUE(Agenda(dm).RinumeraAppuntamenti("101", messaggio, QDate(), QDate()));
    EXPECT_EQ(messaggio, "");
}

// Two workstations creating the same sheet at the same moment: the archive
// keeps one; the second is told, and a later run reuses the first one's sheet.
TEST_F(GenerazioneTest, SchedaDoppiaTraDuePostazioni)
{
    // A second context has its own data module and connection, and so plays the other workstation
    // within the same process.
    ContestoFinestra altra(2);
    TDataModuleCuravelF *dm2 = *altra.CellaDataModule;
    ASSERT_TRUE(dm2->TabX()->IBDatabase1()->Connected());
    TransazionePropria tr(nullptr, dm2->TabX()->IBDatabase1());
    // A snapshot transaction that reports a lock conflict at once instead of waiting for it. Both
    // workstations run in this one thread, so a wait on either side could never end.
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    tr.StartTransaction();
    IBQuery q(nullptr, dm2->TabX()->IBDatabase1(), &tr);
    q.SQL = {"INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (500, :DATA, 'ROSSI', 20)"};
    q.SetParam("DATA", Mer);
    q.ExecSQL(); // not yet committed: the first workstation is mid-way

    copione->Messaggio("Attenzione: la scheda del professionista ROSSI del 06/03/2024 è in corso di creazione da "
                       "parte di un altro utente.\r\nRipetere la generazione più tardi");
    // The uncommitted sheet is invisible to this side, which therefore tries to create its own and
    // meets the archive's rule of one sheet per date and professional.
    EXPECT_FALSE(MostraEsito(Agenda(dm).GeneraSchede("MER", "ROSSI", Mer, Mer, QString())));
    VerificaCopione();

    tr.Commit();
    // After the commit the sheet is visible and is reused: the template's 10:00 row is added under
    // number 500, the sheet the other side created without rows.
    EXPECT_TRUE(MostraEsito(Agenda(dm).GeneraSchede("MER", "ROSSI", Mer, Mer, QString())));
    EXPECT_EQ(conta("SELECT * FROM AGETEST WHERE DATA='2024-03-06'"), 1);
    EXPECT_EQ(righe("ROSSI"), QStringList({"04/03 09:00 1 B", "04/03 18:00 3 ", "06/03 10:00 1 G"}));
    EXPECT_EQ(valore("SELECT IDSCHEDA FROM AGERIG WHERE ORA='10:00'").toInt(), 500);

    // and the archive itself refuses a second sheet for the pair
    EXPECT_THROW(
        inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (501, '2024-03-06', 'ROSSI')"),
        std::exception);
}

} // namespace

namespace {

// "Annulla" on the progress window, confirmed, stops the generation before the next day.
TEST_F(GenerazioneTest, AnnullataDallaFinestraDiAvanzamento)
{
    // GeneraSchede does not return until it ends, so the click must be scheduled beforehand; it
    // fires when the generation lets events through. The progress window belongs to the code under
    // test and is found by looking through the visible top-level windows.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TInfoElabForm *>(w); f && f->isVisible()) {
                EXPECT_EQ(f->Label1->text(), "Generazione schede in corso...");
                EXPECT_EQ(f->Label2->text(), "Professionista: ROSSI");
                f->ButtonAnnulla->click();
            }
    });
    // Queued before the generation starts, because the confirmation appears while the click above
    // is being handled.
    copione->Messaggio("Annullare l'elaborazione?", mrYes);
    // The last argument is the text shown on the window's second label, which the scheduled click
    // checks.
    EXPECT_FALSE(MostraEsito(Agenda(dm).GeneraSchede(Settimana, "ROSSI", Lun, MerDopo, "Professionista: ROSSI")));
    // Sheet 100 is the only one left, so neither Wednesday nor the following week got a sheet. The
    // count says nothing about rows completed on Monday's existing sheet before the stop.
    EXPECT_EQ(conta("SELECT * FROM AGETEST"), 1);
}

} // namespace
