// The professionals registry driven as a user would, on a real archive:
// buttons, keys, scripted answers; the archive is read back after each step.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "agenda/ProfAppForm.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestreRegistri.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "registries/ApritoriAnagrafiche.h"
#include "registries/ProfessForm.h"

// Google Test cases that drive the professionals form through its own widgets and then compare the
// form's editing state, the rows in the archive and the dialogs met with what was expected. SetUp
// seeds the archive, apri builds context and form, and the answers to coming dialogs are queued on
// copione before the click that raises them; VerificaCopione then closes that step of the script.
// Other operators are played by direct SQL or by separate objects that hold a transaction open.
// The last test drops form and context and goes in through the function declared here.
extern "C" int ShowProfessFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// NuovoEMemorizza spells this text out again in its own table, so a change of wording has to be
// made in both places.
const QString AvvisoInUso = "Attenzione: il codice inserito è già in uso per un altro professionista";
const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";

// SetUp fills the archive but opens no form, which leaves a test room to prepare files or data
// before apri, as Stampa does with its library and report.
class Professionisti : public ConContesto {
protected:
    // Null until apri runs. Tests that go on with a form opened by other means reset it early, so
    // TearDown may find it already null, which reset accepts.
    std::unique_ptr<TProfessForm> f;

    // Later checks count on these rows: two professionals, with '0041' owning two services and
    // '0007' none. VISORT is inserted before CTRORT, so the code order expected in the print
    // cannot come from insertion order.
    void SetUp() override
    {
        // Each OLD code sits in a different table and none of them is in PROFESS, so each refusal
        // in NuovoEMemorizza proves one separate lookup.
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, TITOLO, RAGSOC, SPECIALITA, TTITOLO, TRAGSOC) VALUES ('0041', 'Dott.', "
                 "'BIANCHI LUCA', 'Ortopedia', '1', '1')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, NOTE) VALUES ('0007', 'VERDI ANNA', 'Nota <NCOPIEFT 2>')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
                 "PERCENTUALE, PUNTEGGIO) VALUES ('0041', 'VISORT', 'Visita ortopedica', 120, 30, 1)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
                 "VALUES ('0041', 'CTRORT', 'Controllo ortopedico', 80)",
                 // codes left behind by deleted professionals
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('OLD1', 'VISORT')",
                 "INSERT INTO CONTIPR (ID, CODICEPROFESSIONISTA, TIPOCONTO) VALUES (1, 'OLD2', 'MS')",
                 "INSERT INTO FTPROF (ID, CODICEPROFESSIONISTA) VALUES (1, 'OLD3')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    // The form goes first because it was built on the context's data module. The opener hook
    // outlives a single test, so it is emptied here, or the one installed by
    // AperturaDaAltreFinestre would still be set in the next test.
    void TearDown() override
    {
        f.reset();
        RegistroProfessionisti() = nullptr;
        ConContesto::TearDown();
    }
    // The context must exist before the form, whose constructor takes the data module cell from
    // it.
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TProfessForm>(nullptr, contesto->CellaDataModule);
    }
    // ASSERT_TRUE needs a void function and leaves only this one: the calling test is marked as
    // failed but carries on with its next line.
    void su(const QString &codice) { ASSERT_TRUE(f->Localizza("CODICE", codice)) << codice.toStdString(); }
    // The code is bound, while the column is joined into the text because a column name cannot be
    // a parameter, so pass only literal names. A missing row gives an invalid QVariant, which also
    // answers true to isNull(); to tell it from a NULL column, check a filled column of the same
    // row too.
    QVariant campo(const QString &colonna, const QString &codice)
    {
        const auto r = SQLSuFile(inst.archivio, "SELECT " + colonna + " FROM PROFESS WHERE CODICE=?", {{codice}});
        return r.isEmpty() ? QVariant() : r.front().front();
    }
    // The answer is queued before the click because click() runs the handler at once and the input
    // box opens inside it. The resulting state is left for the caller to check.
    void nuovo(const QString &codice)
    {
        copione->Input("Inserisci codice", codice);
        Parte<QPushButton>(f, "ButtonNuovo")->click();
    }
    QStringList codiciLista()
    {
        QStringList l;
        // The model loads rows in blocks and rowCount() covers only those already fetched, so
        // everything is fetched first; otherwise a long list would come back short. The codes keep
        // the order of the grid.
        TModelloQuery *m = f->GridProfess->Modello();
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, m->ColonnaPerNome("CODICE"))).toString();
        return l;
    }
    // Leaving a field as Tab does.
    static void esci(QWidget *w)
    {
        // The event goes straight to the widget, so its handler runs even if the widget does not
        // hold the focus. sendEvent is synchronous: an expected message must be queued before
        // calling this.
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }
};

} // namespace

// The proposal of Nuovo: the highest code plus one at its width, never cut.
TEST_F(Professionisti, PropostaCodice)
{
    apri();
    // "0041" gives 41 + 1 = 42, padded back to four digits as "0042"; "99" gives "100", one digit
    // wider instead of cut to two. "DR7" yields no number, so a message comes first and the
    // proposal falls back to "0001".
    const struct {
        const char *codici, *proposta;
        bool problema;
    } casi[] = {
        {"0041", "0042", false}, {"12", "13", false}, {"99", "100", false}, {"DR7", "0001", true}, {"", "0001", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.codici);
        // Emptying the table makes the case's own code the highest one. The price list still holds
        // '0041', yet "12" leads to "13": the proposal looks at the professionals alone.
        inst.SQLArchivio("DELETE FROM PROFESS");
        if (*c.codici)
            inst.SQLArchivio(QString("INSERT INTO PROFESS (CODICE) VALUES ('%1')").arg(c.codici));
        if (c.problema)
            copione->Messaggio("Problemi nell'autoincremento codice");
        EXPECT_EQ(f->PropostaCodice(), QString(c.proposta));
        VerificaCopione();
    }
    // 100 comes in after 99 through the input box
    nuovo("100");
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    // Nothing has been saved yet and the row can already be read from the archive: Nuovo itself
    // writes the key row with its flags, and Annulla has to remove it again.
    EXPECT_EQ(campo("TTELFAX", "100").toString(), "0");
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(conta("SELECT * FROM PROFESS WHERE CODICE='100'"), 0);
}

// Typed codes refused with their messages, codes still carried by price lists,
// accounts or documents included; the key row of a new professional with the
// fifteen flags '0'; a full save, apostrophes as "´", empty fields NULL.
TEST_F(Professionisti, NuovoEMemorizza)
{
    apri();
    // "ABCDEFGHIJK" has 11 characters, one over the limit; the ten of "ABCDEFGHIJ" are accepted
    // further down, which pins the boundary from both sides.
    const struct {
        const char *codice, *avviso;
    } rifiutati[] = {
        {"", "Specificare un codice"},
        {"ABCDEFGHIJK", "Attenzione: il codice professionista non deve superare i 10 caratteri di lunghezza"},
        {"0041", "Attenzione: il codice inserito è già in uso per un altro professionista"},
        {"OLD1", "Attenzione: il codice inserito è già in uso per un altro professionista"},
        {"OLD2", "Attenzione: il codice inserito è già in uso per un altro professionista"},
        {"OLD3", "Attenzione: il codice inserito è già in uso per un altro professionista"}};
    for (const auto &c : rifiutati) {
        SCOPED_TRACE(c.codice);
        copione->Input("Inserisci codice", QString::fromUtf8(c.codice)).Messaggio(QString::fromUtf8(c.avviso));
        Parte<QPushButton>(f, "ButtonNuovo")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        // Still the two seeded rows: a refused code must not leave a key row behind.
        EXPECT_EQ(conta("SELECT * FROM PROFESS"), 2);
    }
    nuovo("ABCDEFGHIJ");
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "ABCDEFGHIJ");
    for (const char *flag : {"TTITOLO", "TRAGSOC", "TCF", "TTELFAX"})
        EXPECT_EQ(campo(flag, "ABCDEFGHIJ").toString(), "0") << flag;
    EXPECT_TRUE(campo("RAGSOC", "ABCDEFGHIJ").isNull());

    // The widgets ending in 2 take the edit; those ending in 1 show the record in consultation and
    // are read after the save.
    f->EditTitolo2->setText("Dott.");
    f->EditRagSoc2->setText("D'ANGELO PAOLO");
    // Position in the array decides the column: the checks after the save tie index 1 to TRAGSOC,
    // 14 to TTELFAX and 0 to TTITOLO, just as index 8 of CampiTimbro2 is tied to CITTA. Reordering
    // either array breaks them.
    f->FlagTimbro2[1]->setChecked(true);
    f->FlagTimbro2[14]->setChecked(true);
    f->EditPi2->setText("02345670240");
    f->EditCf2->setText("RSSMRA80A01H501U");
    f->CampiTimbro2[8]->setText("Sant'Ambrogio");
    f->EditDataNascita2->setText("01/02/1970");
    f->MemoNote2->setPlainText("Dell'ordine <FATTURA EMESSA DAL PROFESSIONISTA>");
    // Typed key by key because the point becomes a comma while typing; setText sends no key events
    // and would leave "12.5" as it is.
    QTest::keyClicks(f->EditPercRitenuta2, "12.5");
    EXPECT_EQ(f->EditPercRitenuta2->text(), "12,5");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("RAGSOC", "ABCDEFGHIJ").toString(), "D´ANGELO PAOLO");
    EXPECT_EQ(campo("CITTA", "ABCDEFGHIJ").toString(), "Sant´Ambrogio");
    EXPECT_EQ(campo("NOTE", "ABCDEFGHIJ").toString(), "Dell´ordine <FATTURA EMESSA DAL PROFESSIONISTA>");
    // The text is read as day, month, year, so "01/02/1970" is the first of February and not the
    // second of January.
    EXPECT_EQ(campo("DATANASCITA", "ABCDEFGHIJ").toDate(), QDate(1970, 2, 1));
    EXPECT_DOUBLE_EQ(campo("PERCRITENUTA", "ABCDEFGHIJ").toDouble(), 12.5);
    EXPECT_TRUE(campo("PERCCONTRIBUTOPREV", "ABCDEFGHIJ").isNull());
    EXPECT_TRUE(campo("TELAB", "ABCDEFGHIJ").isNull());
    EXPECT_EQ(campo("TRAGSOC", "ABCDEFGHIJ").toString(), "1");
    EXPECT_EQ(campo("TTELFAX", "ABCDEFGHIJ").toString(), "1");
    EXPECT_EQ(campo("TTITOLO", "ABCDEFGHIJ").toString(), "0");
    // After the save the query must stand on the new record, since the consultation widgets
    // checked next show the current one.
    EXPECT_EQ(Parte<IBQuery>(f, "QueryProfess")->FieldByName("CODICE").AsString(), "ABCDEFGHIJ");
    EXPECT_EQ(f->EditRagSoc1->text(), "D´ANGELO PAOLO");
    EXPECT_TRUE(f->FlagTimbro1[1]->isChecked());
    EXPECT_FALSE(f->FlagTimbro1[0]->isChecked());

    // edited back: every field emptied is NULL, the flags '0'
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->EditDataNascita2->text(), "01/02/1970");
    EXPECT_EQ(f->EditPercRitenuta2->text(), "12,5");
    EXPECT_TRUE(f->FlagTimbro2[14]->isChecked());
    for (QLineEdit *e : f->CampiTimbro2)
        e->clear();
    for (QCheckBox *c : f->FlagTimbro2)
        c->setChecked(false);
    for (QLineEdit *e : {f->EditDataNascita2, f->EditPercRitenuta2, f->EditLuogoNascita2})
        e->clear();
    f->MemoNote2->clear();
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    for (const char *c : {"RAGSOC", "CITTA", "DATANASCITA", "NOTE", "PERCRITENUTA", "PI", "CF"})
        EXPECT_TRUE(campo(c, "ABCDEFGHIJ").isNull()) << c;
    EXPECT_EQ(campo("TTELFAX", "ABCDEFGHIJ").toString(), "0");
}

// The save's checks in order, each with its message; nothing written until all pass.
TEST_F(Professionisti, ControlliDelSalvataggio)
{
    apri();
    su("0007");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // The pointer to member lets one loop drive different edit boxes. A null avviso sends the case
    // to MessaggioCon instead of comparing the whole text.
    const struct {
        QLineEdit *TProfessForm::*campo;
        const char *valore, *avviso;
    } casi[] = {
        {&TProfessForm::EditDataNascita2, "31/02/2000", "Attenzione: specificare una data nascita valida"},
        {&TProfessForm::EditPi2, "12345678901", nullptr},
        {&TProfessForm::EditCf2, "RSSMRA80A01H501X", nullptr},
        // pasted, not typed: the points stay, and two of them make no number
        {&TProfessForm::EditPercRitenuta2, "1.2.5", "Attenzione: specificare una percentuale ritenuta valida"},
        {&TProfessForm::EditPercContributoPrev2, "4%",
         "Attenzione: specificare una percentuale contributo previdenziale valida"},
    };
    // The VAT number fails on its check digit: in 12345678901 the odd places add up to 25 and the
    // doubled even ones, less 9 when above 9, to 22. That makes 47, so the last digit would have
    // to be 3, not 1. The same sum for 02345670240 is 17 + 23 = 40, which gives the 0 it ends
    // with.
    for (const auto &c : casi) {
        SCOPED_TRACE(c.valore);
        // unique_ptr has no ->* operator, so the raw pointer is needed to reach the member.
        QLineEdit *e = f.get()->*c.campo;
        e->setText(c.valore);
        if (c.avviso)
            copione->Messaggio(QString::fromUtf8(c.avviso));
        else
            copione->MessaggioCon("");
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        EXPECT_TRUE(campo("DATANASCITA", "0007").isNull());
        // Each case must fail on its own field; a wrong value left here would be met again by the
        // next save.
        e->clear();
    }
    // a fiscal code that is a valid VAT number passes
    f->EditCf2->setText("02345670240");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("CF", "0007").toString(), "02345670240");
}

// Leaving "CF" with a VAT number warns once and lets the next Tab go on;
// a code that is neither brings the focus back every time.
TEST_F(Professionisti, UscitaDalCodiceFiscale)
{
    apri();
    su("0007");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    f->EditCf2->setText("02345670240");
    // The first exit warns and raises AvvisoCfPartitaIva; the second finds it raised, says nothing
    // and lowers it. Nothing is queued before that second exit because no message is expected.
    copione->Messaggio("Attenzione: il codice fiscale è una partita iva (tab per proseguire)");
    esci(f->EditCf2);
    VerificaCopione();
    EXPECT_TRUE(f->AvvisoCfPartitaIva);
    esci(f->EditCf2);
    VerificaCopione();
    EXPECT_FALSE(f->AvvisoCfPartitaIva);
    f->EditCf2->setText("XYZ");
    // Two rounds show that the warn-once rule does not extend to a code that is simply wrong.
    for (int i = 0; i < 2; ++i) {
        copione->MessaggioCon("");
        esci(f->EditCf2);
        VerificaCopione();
    }
    f->EditCf2->setText("RSSMRA80A01H501U");
    esci(f->EditCf2);
    f->EditPi2->setText("123");
    copione->MessaggioCon("");
    esci(f->EditPi2);
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    // the legend of the notes' tags
    Parte<QPushButton>(f, "ButtonEdit")->click();
    copione->MessaggioCon("Legenda tag riconosciuti");
    f->ButtonNoteHelp->click();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
}

// Codes reach the archive bound: a code made of SQL finds nothing and searches
// match it as text.
TEST_F(Professionisti, CodiciLegatiNonComposti)
{
    apri();
    // Pasted into the statement, this text would close the quote and add a condition true for
    // every row, so the check would answer true. Bound, it is compared as a plain code and matches
    // none.
    EXPECT_FALSE(dm->VerificaEsistenza(Blocco::Profess, {"X' OR '1'='1"}));
    EXPECT_TRUE(dm->VerificaEsistenza(Blocco::Profess, {"0041"}));
    // Exactly ten characters, the longest code accepted. The key keeps its apostrophes, while the
    // name saved with it has them turned into "´".
    nuovo("X' OR '1'=");
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    f->EditRagSoc2->setText("O'NEIL");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(campo("RAGSOC", "X' OR '1'=").toString(), "O´NEIL");
    EXPECT_EQ(conta("SELECT * FROM PROFESS"), 3);

    Parte<QPushButton>(f, "ButtonRicerche")->click();
    // The archive holds "O´NEIL", so typing "o'n" finds it only if both the case and the
    // apostrophe are brought to the stored form. EditSelezione still shows the plain apostrophe.
    f->EditRagSocRic->setText("o'n");
    QTest::keyClick(f->EditRagSocRic, Qt::Key_Return);
    EXPECT_EQ(codiciLista(), QStringList({"X' OR '1'="}));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), "UPPER(RAGSOC) LIKE %O'N%;");
    // The name filter is dropped first, so the next result depends on the code alone: "04" occurs
    // in '0041' and in neither of the other two codes.
    Parte<QPushButton>(f, "ButtonAnnullaSelez")->click();
    f->EditCodiceRic->setText("04");
    QTest::keyClick(f->EditCodiceRic, Qt::Key_Return);
    EXPECT_EQ(codiciLista(), QStringList({"0041"}));
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    // isVisible() is false for a child of a hidden window, so the panel is judged only when the
    // form itself is showing.
    EXPECT_TRUE(Parte<QWidget>(f, "PanelSelezione")->isVisible() || !f->isVisible());
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    Parte<QPushButton>(f, "ButtonChiudiRicerche")->click();
    EXPECT_EQ(codiciLista().size(), 3);
}

// Two workstations: a professional held by one can be neither edited nor
// deleted by the other; the edit holds the lock until the save.
TEST_F(Professionisti, DueUtenti)
{
    apri();
    // The update changes no value but makes the engine lock the row until its transaction ends.
    const QString blocco = "UPDATE PROFESS SET CODICE=CODICE WHERE CODICE='0041'";
    su("0041");
    {
        // The braces set how long the other operator holds the row: altro is destroyed at the
        // closing one, and only then can the next ButtonEdit succeed.
        LockEsterno altro(inst.archivio, blocco);
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonEdit")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
        EXPECT_EQ(conta("SELECT * FROM PROFESS WHERE CODICE='0041'"), 1);
    }
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // The constructor throws when the row is already taken, which proves that the form's lock is
    // in the archive and not just in its own state. The same attempt after the save must succeed.
    EXPECT_THROW(LockEsterno(inst.archivio, blocco), std::runtime_error);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_NO_THROW(LockEsterno(inst.archivio, blocco));

    // another operator inserts the same code at the same moment: one row, a clean message
    {
        Terzo altro(inst.archivio);
        // The row stays uncommitted, so the form's search for duplicates cannot see it and goes on
        // to the insert, which collides on the key. Hence the insertion error and not the "già in
        // uso" message. The commit comes after the click to keep it so.
        ASSERT_TRUE(altro.Esegui("INSERT INTO PROFESS (CODICE) VALUES ('0050')"));
        copione->Input("Inserisci codice", "0050").Messaggio("Errore interno: impossibile inserire un nuovo record");
        Parte<QPushButton>(f, "ButtonNuovo")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        altro.tr.Commit();
    }
    EXPECT_EQ(conta("SELECT * FROM PROFESS WHERE CODICE='0050'"), 1);
}

// Elimina asks first and leaves the price list; a failed first save takes its key row back.
TEST_F(Professionisti, EliminazioneEPrimoSalvataggioFallito)
{
    apri();
    su("0041");
    copione->Messaggio("Eliminare il record selezionato?", mrNo);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PROFESS WHERE CODICE='0041'"), 1);
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PROFESS WHERE CODICE='0041'"), 0);
    // These two surviving services are what makes '0041' refused as a new code just below.
    EXPECT_EQ(conta("SELECT * FROM PRESTAZ WHERE CODICEPROFESSIONISTA='0041'"), 2);
    EXPECT_EQ(codiciLista(), QStringList({"0007"}));
    // ...and the code cannot be given to anyone else
    copione->Input("Inserisci codice", "0041").Messaggio(AvvisoInUso);
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    // deleted by another user meanwhile
    inst.SQLArchivio("DELETE FROM PROFESS WHERE CODICE='0007'");
    // The row was removed behind the form's back, so the grid still offers '0007' and Elimina has
    // to discover by itself that it is gone.
    copione->Messaggio("Il record selezionato è già stato cancellato da un altro utente");
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();

    // The exception has to exist before the trigger that names it. The trigger fires on updates
    // only, and only for this name: Nuovo's insert passes and the save, which updates the key row,
    // fails.
    inst.SQLArchivio("CREATE EXCEPTION GUASTO 'guasto'");
    inst.SQLArchivio("CREATE TRIGGER PROFESS_GUASTO FOR PROFESS BEFORE UPDATE AS BEGIN "
                     "IF (NEW.RAGSOC = 'guasto') THEN EXCEPTION GUASTO; END");
    nuovo("0099");
    f->EditRagSoc2->setText("guasto");
    copione->Messaggio("Errore interno: impossibile memorizzare le modifiche");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(conta("SELECT * FROM PROFESS WHERE CODICE='0099'"), 0);
    // The failed save removed the key row while the form stayed in Inserimento, so this second
    // save must create the row again, flags included; TTITOLO at '0' confirms it.
    f->EditRagSoc2->setText("ROSSI");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("RAGSOC", "0099").toString(), "ROSSI");
    EXPECT_EQ(campo("TTITOLO", "0099").toString(), "0");
}

// The print: the professional, then his services by code, read back from the
// PDF; with "Edit rep." the designer; the print tables never outlive it.
TEST_F(Professionisti, Stampa)
{
    // The print needs the library and the report inside the test installation. QFile::copy neither
    // creates folders nor overwrites, hence the mkpath before the second copy.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CURAVEL_BUILD_DIR) + "/libPlevon.so", inst.host + "libPlevon.so"));
    QDir().mkpath(inst.bin + "Report");
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/../report/PROFESS1.LST", inst.bin + "Report/PROFESS1.LST"));
    apri();
    su("0041");
    const QString pdf = inst.temp + "professionista.pdf";
    // The script takes the place of the user at the preview: it emits paintRequested with a PDF
    // printer, so the form's own drawing code writes to the file, and then cancels the dialog.
    copione->Modale("AnteprimaPlevon", [&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QString("Stampa professionista"));
        auto *anteprima = qobject_cast<QPrintPreviewDialog *>(d);
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        emit anteprima->paintRequested(&p);
        return int(mrCancel);
    });
    f->ButtonStampa->click();
    VerificaCopione();
    QProcess testo;
    // The final "-" sends the text to standard output, where the test reads it. The tool must be
    // installed on the machine that runs the tests.
    testo.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(testo.waitForFinished(60000));
    const QString t = QString::fromUtf8(testo.readAllStandardOutput());
    EXPECT_TRUE(t.contains("Scheda professionista")) << t.toStdString();
    EXPECT_TRUE(t.contains("BIANCHI LUCA")) << t.toStdString();
    EXPECT_TRUE(t.contains("Ortopedia"));
    const int controllo = t.indexOf("Controllo ortopedico"), visita = t.indexOf("Visita ortopedica");
    // indexOf gives -1 for missing text, and any found position is greater than -1; without this
    // check the order test would pass even if the first service were absent.
    EXPECT_GE(controllo, 0);
    EXPECT_GT(visita, controllo); // CTRORT before VISORT
    // The engine's own catalogue is searched, so a work table left behind by the print shows up
    // whatever its full name. The same check follows the cancelled designer.
    EXPECT_EQ(conta("SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER'"), 0);

    f->CheckEditRep->setChecked(true);
    copione->Modale("DesignReportForm", [&](QDialog *) { return int(mrCancel); });
    f->ButtonStampa->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER'"), 0);
}

// Opened by another window on one professional: to consult (nothing that
// changes or opens anything) or to edit (a save closes it with mrCancel).
TEST_F(Professionisti, AperturaDaAltreFinestre)
{
    apri();
    // An unknown code is refused without spoiling the form, which then accepts '0007'.
    EXPECT_FALSE(f->SettaPerConsultazione("ZZZ"));
    EXPECT_TRUE(f->SettaPerConsultazione("0007"));
    for (QPushButton *b : {Parte<QPushButton>(f, "ButtonNuovo"), Parte<QPushButton>(f, "ButtonEdit"),
                           Parte<QPushButton>(f, "ButtonElimina"), Parte<QPushButton>(f, "ButtonRicerche"),
                           f->ButtonStampa, f->ButtonProfiloAgenda, f->ButtonPrestazioni, f->ButtonProfiloContab})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(Parte<QPushButton>(f, "ButtonChiudi")->isEnabled());
    f.reset();

    InstallaApritoriAnagrafiche();
    ASSERT_TRUE(RegistroProfessionisti());
    // No dialog is queued here: for an unknown code the opener must return false without showing
    // the form.
    EXPECT_FALSE(RegistroProfessionisti()(nullptr, contesto->CellaDataModule, "ZZZ"));
    // This body runs while the form is open as a modal dialog. The save must close it by itself,
    // so the form's own result is handed back and not one chosen here. The opener then returns
    // true although that result is mrCancel: a true answer does not mean that the dialog was
    // accepted.
    copione->Modale("ProfessForm", [](QDialog *d) {
        auto *p = static_cast<TProfessForm *>(d);
        EXPECT_EQ(p->StatoEditazione(), StatoEdit::Editazione);
        p->EditRagSoc2->setText("VERDI ANNA MARIA");
        Parte<QPushButton>(p, "ButtonMemorizza")->click();
        EXPECT_FALSE(p->isVisible());
        return p->result();
    });
    EXPECT_TRUE(RegistroProfessionisti()(nullptr, contesto->CellaDataModule, "0007"));
    VerificaCopione();
    EXPECT_EQ(campo("RAGSOC", "0007").toString(), "VERDI ANNA MARIA");

    // on a private data module of the caller's context
    TProfessForm *privata = TProfessForm::CreateDaTabX(nullptr, contesto->CellaTabX);
    EXPECT_TRUE(privata->SettaPerEditazione("0041"));
    EXPECT_EQ(privata->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_THROW(LockEsterno(inst.archivio, "UPDATE PROFESS SET CODICE=CODICE WHERE CODICE='0041'"),
                 std::runtime_error);
    Parte<QPushButton>(privata, "ButtonAnnulla")->click();
    EXPECT_EQ(privata->result(), int(mrCancel));
    // Created without a parent, so the test has to delete it. The row is tried again only
    // afterwards, to show that neither the cancelled edit nor the private module still holds it.
    delete privata;
    EXPECT_NO_THROW(LockEsterno(inst.archivio, "UPDATE PROFESS SET CODICE=CODICE WHERE CODICE='0041'"));
}

// The agenda profile of the professional, the buttons of later windows, the entry.
TEST_F(Professionisti, ProfiloAgendaEVoce)
{
    apri();
    su("0041");
    // Answering no declines the new profile but does not stop the window: ProfAppForm opens all
    // the same, without its button back to the professional.
    copione->Messaggio("Vuoi creare il profilo agenda per il professionista?", mrNo)
        .Modale("ProfAppForm", [](QDialog *d) {
            EXPECT_FALSE(d->findChild<QPushButton *>("ButtonEditaProfess")->isVisible());
            return int(mrCancel);
        });
    f->ButtonProfiloAgenda->click();
    VerificaCopione();
    // "&Prestazioni" opens the price-list page (its own tests are in tests/registries/prezzi/)
    f->ButtonPrestazioni->click();
    VerificaCopione();
    EXPECT_TRUE(f->PaginaPrestazioniAperta());
    f->ChiudiPrestazioni();
    EXPECT_FALSE(f->PaginaPrestazioniAperta());
    EXPECT_FALSE(f->ButtonProfiloContab->isEnabled());
    // The form is released before the context it was built on. With both gone, the window found
    // below can only be the one opened by the exported function.
    f.reset();
    contesto.reset();

    // The function returns a number and not the window, so the form is looked for among the
    // top-level widgets.
    EXPECT_EQ(ShowProfessFormX(1, 7), 0);
    TProfessForm *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TProfessForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith("Gestione professionisti - Utente: "));
    // Both dialogs are queued at once: the input box answers the click on ButtonNuovo, the warning
    // answers close(), which must be refused while an insertion is open.
    copione->Input("Inserisci codice", "0042")
        .Messaggio("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra");
    Parte<QPushButton>(w, "ButtonNuovo")->click();
    w->close();
    VerificaCopione();
    EXPECT_TRUE(w->isVisible());
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    EXPECT_EQ(conta("SELECT * FROM PROFESS WHERE CODICE='0042'"), 0);
    w->close();
    // No event loop is running here, so the deletion asked for by the close stays pending until it
    // is delivered by hand. After this line w must not be used; the count of living forms proves
    // it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    // The row for user 1, the one passed to ShowProfessFormX, must still be there once the window
    // has been destroyed.
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=56 AND CODICEUTENTE=1"), 1);
}
