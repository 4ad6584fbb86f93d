// The agenda profiles registry, driven as a user would, on a real archive.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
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
#include "platform/IBDatabase.h"
#include "registries/ApritoriAnagrafiche.h"
#include "registries/ProfessForm.h"

// Drives the agenda profiles window by clicking its buttons and typing in its fields, then checks
// the window's editing state, the rows of its list and the archive itself. SetUp seeds the
// archive; apart from Voce, which goes through the exported entry, the tests build the window with
// apri. Answers and expected messages are queued in copione before the click or close that brings
// them up, and VerificaCopione follows. The archive is read back outside the window's own
// transaction, so those checks see what has been committed. The opener of the professionals
// registry is shared state and is put back to null after each test.
extern "C" int ShowProfAppFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoTempo = "Attenzione: impostare un valore numerico valido per \"Tempo\"";
const QString AvvisoCollegato = "Attenzione: impostato un codice professionista collegato inesistente";

class Profili : public ConContesto {
protected:
    std::unique_ptr<TProfAppForm> f;

    void SetUp() override
    {
        // The links matter to the tests: ROSSI and VERDI both point to P1, NERI points to nobody,
        // and no profile points to P2. P2's name is longer than thirty characters, for the
        // description that ApriDaProfess derives from it.
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, TITOLO, RAGSOC, SPECIALITA, ISCROM) VALUES ('P1', 'Dott.', "
                 "'BIANCHI LUCA', 'Ortopedia', 'VI 1')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'DELL´ORTO MARIA CON UN NOME MOLTO LUNGO')",
                 "INSERT INTO C1PAPP (CODICE, DESCRIZIONE) VALUES ('M', 'Medici')",
                 "INSERT INTO C1PAPP (CODICE, DESCRIZIONE) VALUES ('F', 'Fisioterapisti')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, CLASSIFICAZIONE, FISIOTERAPIA, CODICECOLLEGAMENTO) "
                 "VALUES ('ROSSI', 'Dott. Rossi', 20, 'Medici', '1', 'P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('VERDI', 'Dott. Verdi', 'P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('NERI', 'Sala gessi')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        // The window was built on the data module cell of contesto, so it goes before the base
        // fixture does its own cleaning up.
        f.reset();
        // A test may have stored an opener that captures its local variables by reference; left in
        // place, it would dangle for the next test.
        RegistroProfessionisti() = nullptr;
        ConContesto::TearDown();
    }
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TProfAppForm>(nullptr, contesto->CellaDataModule);
    }
    // ASSERT_TRUE needs a void function and, on failure, leaves only this helper; the calling test
    // goes on to its next line with the failure recorded.
    void su(const QString &codice) { ASSERT_TRUE(f->Localizza("CODICE", codice)) << codice.toStdString(); }
    // The column name is spliced into the statement while the code is bound, so a code such as
    // D'AMICO needs no escaping. A missing row gives an invalid QVariant, whose isNull() is true
    // as for a NULL column: tests that expect NULL also need a check that the row is there.
    QVariant campo(const QString &colonna, const QString &codice)
    {
        const auto r = SQLSuFile(inst.archivio, "SELECT " + colonna + " FROM PROFAPP WHERE CODICE=?", {{codice}});
        return r.isEmpty() ? QVariant() : r.front().front();
    }
    // Gives the codes in the order of the list and from the rows already in the model, without
    // fetching more; it shows what the window holds, which can differ from the archive until the
    // list is read again.
    QStringList codiciLista()
    {
        QStringList l;
        TModelloQuery *m = f->GridProfApp->Modello();
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, m->ColonnaPerNome("CODICE"))).toString();
        return l;
    }
};

} // namespace

// Codes of up to ten characters, an apostrophe included (bound, never spliced);
// the save's checks; the values written, NULL for emptied fields.
TEST_F(Profili, NuovoEMemorizza)
{
    apri();
    struct Caso {
        QString codice, avviso;
    };
    // One case for each check on the code: empty, eleven characters against a limit of ten, and
    // one already taken by a seeded row. After each the table must still have its three rows.
    const Caso rifiutati[] = {{"", "Specificare un codice"},
                              {"ABCDEFGHIJK", "Inserire un codice di al massimo 10 caratteri"},
                              {"ROSSI", "Attenzione: il codice inserito è già in uso"}};
    for (const Caso &c : rifiutati) {
        SCOPED_TRACE(c.codice.toStdString());
        copione->Input("Inserisci codice", c.codice).Messaggio(c.avviso);
        Parte<QPushButton>(f, "ButtonNuovo")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        EXPECT_EQ(conta("SELECT * FROM PROFAPP"), 3);
    }
    auto righe = [this](const QString &codice) {
        return SQLSuFile(inst.archivio, "SELECT CODICE FROM PROFAPP WHERE CODICE=?", {{codice}}).size();
    };
    // ten characters are accepted; cancelled, the key row goes
    copione->Input("Inserisci codice", "ABCDEFGHIJ");
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(righe("ABCDEFGHIJ"), 1);
    // Nuovo has already written the key row, which is why righe finds it, but the list is not read
    // again until the save and still shows the three seeded profiles.
    EXPECT_EQ(codiciLista(), QStringList({"NERI", "ROSSI", "VERDI"}));
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(righe("ABCDEFGHIJ"), 0);

    copione->Input("Inserisci codice", "D'AMICO");
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(righe("D'AMICO"), 1);
    // An empty entry comes first, then the two classifications in order: Fisioterapisti is at 1
    // although Medici was inserted before it. Index 0 is what stores NULL further down.
    EXPECT_EQ(f->ComboClassificazione2->count(), 3);
    EXPECT_EQ(f->ComboClassificazione2->itemText(1), "Fisioterapisti");

    // a Tempo that is not a whole number (or does not fit) writes nothing
    f->EditDescrizione2->setText("Sala dell'ecografo");
    // Three ways to fail, each with its own message: not a number, a number with decimals, and a
    // whole number beyond 2147483647, the top of a 32-bit integer.
    for (const auto &[tempo, avviso] :
         {std::pair<const char *, QString>{"venti", AvvisoTempo},
          {"12.5", "Valore \"12.5\" non valido per Tempo: sono ammessi solo numeri interi"},
          {"99999999999",
           "Valore \"99999999999\" non valido per Tempo: sono ammessi valori da -2.147.483.648 a 2.147.483.647"}}) {
        f->EditTempo2->setText(tempo);
        copione->Messaggio(avviso);
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
        // The description was valid, yet it must not be stored when Tempo is refused: the save
        // writes all the fields or none. The row itself exists, as checked after Nuovo.
        EXPECT_TRUE(campo("DESCRIZIONE", "D'AMICO").isNull());
    }
    // an unknown linked professional only warns
    f->EditTempo2->setText("15");
    f->ComboClassificazione2->setCurrentIndex(1);
    f->CheckFisioterapia2->setChecked(true);
    f->EditCollegamento2->setText("ZZ'Z");
    copione->Messaggio(AvvisoCollegato);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    // Text values are stored with the acute accent in place of the apostrophe, and so is the
    // linked code below. The profile's own code keeps its apostrophe, so it is still looked up as
    // D'AMICO.
    EXPECT_EQ(campo("DESCRIZIONE", "D'AMICO").toString(), "Sala dell´ecografo");
    EXPECT_EQ(campo("TEMPO", "D'AMICO").toInt(), 15);
    EXPECT_EQ(campo("CLASSIFICAZIONE", "D'AMICO").toString(), "Fisioterapisti");
    EXPECT_EQ(campo("FISIOTERAPIA", "D'AMICO").toString(), "1");
    EXPECT_EQ(campo("CODICECOLLEGAMENTO", "D'AMICO").toString(), "ZZ´Z");
    // After the save the list has been read again and stands on the new profile, and the read-only
    // panel shows its values.
    EXPECT_EQ(Parte<IBQuery>(f, "QueryProfApp")->FieldByName("CODICE").AsString(), "D'AMICO");
    EXPECT_TRUE(f->CheckFisioterapia1->isChecked());

    // every field emptied: NULL, and "0" for the flag
    su("ROSSI");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->EditTempo2->text(), "20");
    EXPECT_EQ(f->ComboClassificazione2->currentText(), "Medici");
    EXPECT_TRUE(f->CheckFisioterapia2->isChecked());
    EXPECT_EQ(f->EditCollegamento2->text(), "P1");
    for (QLineEdit *e : {f->EditDescrizione2, f->EditTempo2, f->EditCollegamento2})
        e->clear();
    f->ComboClassificazione2->setCurrentIndex(0);
    f->CheckFisioterapia2->setChecked(false);
    // No message is queued here: an empty Tempo is not a bad number, and an empty link does not
    // raise the warning about an unknown professional.
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    for (const char *c : {"DESCRIZIONE", "TEMPO", "CLASSIFICAZIONE", "CODICECOLLEGAMENTO"})
        EXPECT_TRUE(campo(c, "ROSSI").isNull()) << c;
    EXPECT_EQ(campo("FISIOTERAPIA", "ROSSI").toString(), "0");
}

// A save refused by a check goes on without the lock; a row that another user
// then deletes is reported, never saved as a success.
TEST_F(Profili, BloccoESalvataggioDiUnaRigaSparita)
{
    apri();
    const QString blocco = "UPDATE PROFAPP SET CODICE=CODICE WHERE CODICE='NERI'";
    {
        // Setting CODICE to itself changes no data but makes the other transaction hold the row.
        // The hold lasts as long as this object, hence the inner block: at its end the same edit
        // must succeed.
        LockEsterno altro(inst.archivio, blocco);
        su("NERI");
        copione->Messaggio("Attenzione: il record corrente è già in uso da parte di un altro operatore");
        Parte<QPushButton>(f, "ButtonEdit")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    }
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // Now the roles are swapped: the window holds NERI, so the same update from outside must fail.
    EXPECT_THROW(LockEsterno(inst.archivio, blocco), std::runtime_error);
    f->EditTempo2->setText("x");
    copione->Messaggio(AvvisoTempo);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // This works only because the refused save has let the row go, although the window is still in
    // Editazione. The valid Tempo typed next gets the second save past the check and as far as the
    // missing row.
    inst.SQLArchivio("DELETE FROM PROFAPP WHERE CODICE='NERI'");
    f->EditTempo2->setText("30");
    copione->Messaggio("Il record selezionato è già stato cancellato da un altro utente");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(conta("SELECT * FROM PROFAPP WHERE CODICE='NERI'"), 0);
    EXPECT_EQ(codiciLista(), QStringList({"ROSSI", "VERDI"}));
}

// Elimina refuses a profile with a weekly template or linked professionals;
// day sheets do not stop it.
TEST_F(Profili, Eliminazione)
{
    inst.SQLArchivio(
        "INSERT INTO SETTB (CODICEPROFESSIONISTA, GIORNO, ORA, CODICESTANZA) VALUES ('ROSSI', 'LUN', '09:00', 0)");
    // NERI stands here on the linked side, under VERDI. It can still be deleted below, since a
    // profile is held back by the rows under its own CODICE.
    inst.SQLArchivio("INSERT INTO PROFCOL (CODICE, CODICEPROFCOLL) VALUES ('VERDI', 'NERI')");
    inst.SQLArchivio(
        "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS) VALUES (1, CURRENT_DATE, 'NERI', 0)");
    apri();
    const struct {
        const char *codice, *avviso;
    } casi[] = {{"ROSSI", "Attenzione: eliminare prima la settimana base associata"},
                {"VERDI", "Attenzione: eliminare prima i professionisti collegati"},
                {"NERI", "Eliminare il record selezionato?"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.codice);
        su(c.codice);
        copione->Messaggio(QString::fromUtf8(c.avviso), mrYes);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
    }
    EXPECT_EQ(codiciLista(), QStringList({"ROSSI", "VERDI"}));
    // The day sheet of NERI outlives the profile: the deletion neither stops at it nor takes it
    // along.
    EXPECT_EQ(conta("SELECT * FROM AGETEST"), 1);
}

// The linked professional is decoded once the code stops changing; the search
// criteria combine; the refresh sees other users' work.
TEST_F(Profili, DecodificaRicercheEAggiornamento)
{
    apri();
    su("ROSSI");
    FaiScattare(f->TimerDecodifica1);
    // The decoded name may arrive after the timer has fired, so the test runs the event loop until
    // it appears, for three seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->EditRagSoc1->text() == "BIANCHI LUCA"; }, 3000));
    EXPECT_EQ(f->EditTitolo1->text(), "Dott.");
    EXPECT_EQ(f->EditSpecialita1->text(), "Ortopedia");
    EXPECT_EQ(f->EditIscrOM1->text(), "VI 1");
    su("NERI");
    // The fields are emptied by the move itself, with no timer fired, so the previous
    // professional's name is not left beside another profile.
    EXPECT_TRUE(f->EditRagSoc1->text().isEmpty());

    Parte<QPushButton>(f, "ButtonRicerche")->click();
    // All three codes contain an R, so this criterion alone would keep them all; the description
    // drops NERI, which is Sala gessi. Lower case typed here matches because both sides are
    // compared in upper case.
    f->EditCodiceRic->setText("r");
    f->EditDescrizioneRic->setText("dott");
    QTest::keyClick(f->EditDescrizioneRic, Qt::Key_Return);
    EXPECT_EQ(codiciLista(), QStringList({"ROSSI", "VERDI"}));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), "UPPER(CODICE) LIKE %R%;UPPER(DESCRIZIONE) LIKE %DOTT%;");
    Parte<QPushButton>(f, "ButtonChiudiRicerche")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_EQ(codiciLista(), QStringList({"NERI", "ROSSI", "VERDI"}));

    inst.SQLArchivio("INSERT INTO PROFAPP (CODICE) VALUES ('BLU')");
    // VERDI moves from the third row to the fourth once BLU is listed, so the refresh must find
    // the row by its code and not by its position.
    su("VERDI");
    Parte<QPushButton>(f, "ButtonAggiorna")->click();
    EXPECT_EQ(codiciLista(), QStringList({"BLU", "NERI", "ROSSI", "VERDI"}));
    EXPECT_EQ(Parte<IBQuery>(f, "QueryProfApp")->FieldByName("CODICE").AsString(), "VERDI");
}

// Opened from the professionals registry: on the first profile linked to the
// professional, or, for one with none, the offer to create it with his name.
TEST_F(Profili, ApriDaProfess)
{
    apri();
    // ROSSI and VERDI are both linked to P1; the window lands on ROSSI, the first in the list's
    // order.
    f->ApriDaProfess("P1");
    EXPECT_TRUE(f->ButtonEditaProfess->isHidden());
    EXPECT_TRUE(Parte<QPushButton>(f, "ButtonAggiorna")->isHidden());
    EXPECT_EQ(Parte<IBQuery>(f, "QueryProfApp")->FieldByName("CODICE").AsString(), "ROSSI");

    copione->Messaggio("Vuoi creare il profilo agenda per il professionista?", mrNo);
    f->ApriDaProfess("P2");
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);

    copione->Messaggio("Vuoi creare il profilo agenda per il professionista?", mrYes)
        .Input("Inserisci codice", "MARIA");
    f->ApriDaProfess("P2");
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(f->EditCollegamento2->text(), "P2");
    // The name is cut to thirty characters: the nine of DELL´ORTO and the words after it end at
    // the MO of MOLTO.
    EXPECT_EQ(f->EditDescrizione2->text(), "DELL´ORTO MARIA CON UN NOME MO");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("CODICECOLLEGAMENTO", "MARIA").toString(), "P2");
}

// "Edita prof. poliambulatori": the registry of professionals opened on the link.
TEST_F(Profili, EditaProfessionista)
{
    apri();
    su("NERI");
    copione->Messaggio("Manca il codice collegamento professionista poliambulatori");
    f->ButtonEditaProfess->click();
    su("ROSSI");
    // without the registry's opener
    RegistroProfessionisti() = nullptr;
    copione->Messaggio("Anagrafica professionisti non disponibile");
    f->ButtonEditaProfess->click();
    VerificaCopione();
    QString aperto;
    // Stands in for the registry: it records the code it was asked for and reports whether that
    // professional exists, true for P1 alone. A false result is what brings up the message about
    // the missing professional at the end.
    RegistroProfessionisti() = [&](QWidget *, TDataModuleCuravelF **, const QString &codice) {
        aperto = codice;
        return codice == "P1";
    };
    f->ButtonEditaProfess->click();
    EXPECT_EQ(aperto, "P1");
    // The name is there as soon as the opener returns true, without the decoding timer being
    // fired.
    EXPECT_EQ(f->EditRagSoc1->text(), "BIANCHI LUCA");
    inst.SQLArchivio("UPDATE PROFAPP SET CODICECOLLEGAMENTO='P9' WHERE CODICE='VERDI'");
    // The list still holds the old link to P1, for which the opener answers true; it must be read
    // again before the window can ask for P9.
    f->Aggiorna();
    su("VERDI");
    copione->Messaggio("Attenzione: codice professionista inesistente");
    f->ButtonEditaProfess->click();
}

// The registry of professionals opened on the profiles' context and saved:
// the profiles' list stays open on its row and its edit goes on, and a write
// the caller left uncommitted in its context's transaction is neither ended
// nor undone by the window it opened.
TEST_F(Profili, EditaProfessionistaLasciaIlChiamanteComEra)
{
    apri();
    InstallaApritoriAnagrafiche();
    su("VERDI");
    IBTransaction *tr = dm->TabX()->IBTransaction1();
    tr->Assicura();
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // This uncommitted change is the marker for the checks at the end: a commit would show it to
    // other connections, a rollback would take it away from this transaction.
    q.SQL = {"UPDATE C1PAPP SET DESCRIZIONE='Medici di base' WHERE CODICE='M'"};
    q.ExecSQL();
    // The callback runs while the registry is open as a modal dialog: it edits and saves there,
    // then hands back the dialog's own result.
    copione->Modale("ProfessForm", [](QDialog *d) {
        auto *p = static_cast<TProfessForm *>(d);
        EXPECT_EQ(p->StatoEditazione(), StatoEdit::Editazione);
        p->EditRagSoc2->setText("BIANCHI LUCA MARIA");
        Parte<QPushButton>(p, "ButtonMemorizza")->click();
        return p->result();
    });
    f->ButtonEditaProfess->click();
    VerificaCopione();
    EXPECT_EQ(SQLSuFile(inst.archivio, "SELECT RAGSOC FROM PROFESS WHERE CODICE='P1'").value(0).value(0).toString(),
              "BIANCHI LUCA MARIA");
    EXPECT_FALSE(f->ListaVuota());
    EXPECT_EQ(f->CodiceRiga(), "VERDI");
    EXPECT_EQ(codiciLista().size(), 3);
    // No message is queued, so the edit must start without one about the row being in use.
    Parte<QPushButton>(f, "ButtonEdit")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    Parte<QPushButton>(f, "ButtonAnnulla")->click();

    // Together these checks rule out both endings: the transaction is still live and reads the new
    // description, while a reader outside it still gets Medici.
    ASSERT_TRUE(tr->InTransaction());
    q.SQL = {"SELECT DESCRIZIONE FROM C1PAPP WHERE CODICE='M'"};
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "Medici di base");
    q.Close();
    EXPECT_EQ(SQLSuFile(inst.archivio, "SELECT DESCRIZIONE FROM C1PAPP WHERE CODICE='M'").value(0).value(0).toString(),
              "Medici");
}

// The entry opens the registry; closing is refused while a profile is new.
TEST_F(Profili, Voce)
{
    ApriContesto();
    // The entry makes a context of its own. With the fixture's one dropped first, the count of
    // live contexts at the end concerns the window alone.
    contesto.reset();
    EXPECT_EQ(ShowProfAppFormX(1, 7), 0);
    TProfAppForm *w = nullptr;
    // The entry returns only a status, so the window has to be looked up among the application's
    // top-level widgets.
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TProfAppForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowTitle().startsWith("Gestione professionisti - Utente: "));
    copione->Input("Inserisci codice", "NUOVO")
        .Messaggio("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra");
    Parte<QPushButton>(w, "ButtonNuovo")->click();
    w->close();
    VerificaCopione();
    EXPECT_TRUE(w->isVisible());
    // The key row was stored when Nuovo was pressed, so cancelling has to delete it again before
    // the window may close.
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    EXPECT_EQ(conta("SELECT * FROM PROFAPP WHERE CODICE='NUOVO'"), 0);
    w->close();
    // No event loop is running here, so the window's deferred deletion has to be delivered by hand
    // before the live windows and contexts are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=59 AND CODICEUTENTE=1"), 1);
}
