/*
 * Exercises TStAppPForm, which lists, prints, clears and marks a patient's appointments, by typing
 * and clicking in its widgets and then reading back the grid, the PDF or the archive. The fixture
 * fills a small archive first; settings and any extra rows a test needs before the form opens go
 * in next, then the context opens, then the form. Dialogs and message boxes are scripted on
 * copione before the click that raises them, and VerificaCopione closes the step. Grid rows are
 * compared as keys of the form sheet|hour|minute|room, so "1|23|30|0" is sheet 1 at 23:30 in room
 * 0.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "agenda/StAppPForm.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// CURAVEL_BUILD_DIR has to be a string literal, since QStringLiteral takes nothing else. The
// report and the shared libraries that the tests install are taken from there.
QString compilato(const QString &nome) { return QStringLiteral(CURAVEL_BUILD_DIR) + "/" + nome; }

// Reads a PDF back as plain text through the external pdftotext tool, which must be on the PATH.
// If it can't start, the result is an empty string, so the callers' searches for expected words
// fail and print an empty text.
QString testoPDF(const QString &file)
{
    QProcess p;
    // "-layout" keeps the words of a table row on one line; the final "-" sends the text to
    // standard output, where it is collected below.
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Client C1 has three appointments: sheet 1 (ROSSI, 45-minute slots) at 23:30
// with a paid mark, sheet 2 (NERI, 60 minutes) at 09:00, sheet 3 (ROSSI, in
// April) at 10:00 in room 1; C2 has one on sheet 1 at 09:00.
class StAppPTest : public ConContesto {
protected:
    // Next CODICE for a TABX row. SetUp uses 100 and 101, so the first setting a test adds gets
    // 102 and no two settings share a code.
    int tabx_ = 100;

    // Fills the archive before any context exists. ROSSI is linked to the code FR and VISITA is
    // priced under FR, not under ROSSI, so a service's description can be found only by way of
    // that link. The counts and keys expected in the tests rest on these rows: adding an
    // appointment for C1 or C2 here changes many of them.
    void SetUp() override
    {
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Dott. Rossi', 'FR')",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('NERI', 'Dott. Neri')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('FR', 'VISITA', "
              "'Visita')",
              "INSERT INTO INFORTUNISTICA (CODICE, DESCRIZIONE) VALUES ('IN', 'INAIL')",
              "INSERT INTO INFORTUNISTICA (CODICE, DESCRIZIONE) VALUES ('GEN', 'GENERALI')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA) VALUES "
              "('C1', 'ROSSI ANNA', 'VIA ROMA 1', '36100', 'VICENZA', 'VI')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'D´ANGELO LUCA')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (1, '2024-03-04', 'ROSSI', 45)",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (2, '2024-03-05', 'NERI', 60)",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (3, '2024-04-10', 'ROSSI', 30)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE, CODICEPRESTAZIONE, CODICECLIENTE, "
              "COGNOMENOME, NOTE, NUMEROCICLOTERAPIA, NOMEINFORTUNISTICA, EFFETTUATA) VALUES (1, '23:30', 0, "
              "'2024-03-04', 'R', 'VISITA', 'C1', 'ROSSI ANNA', 'controllo++', 2, 'GENERALI', 1)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME) VALUES "
              "(2, '09:00', 0, '2024-03-05', 'C1', 'ROSSI ANNA')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
              "VALUES (3, '10:00', 1, '2024-04-10', 'VISITA', 'C1', 'ROSSI ANNA')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME) VALUES "
              "(1, '09:00', 0, '2024-03-04', 'C2', 'D´ANGELO LUCA')"})
            inst.SQLArchivio(QString::fromUtf8(s));
        // This name is looked for in the printed heading, as "Studio: STUDIO MEDICO BIANCHI". The
        // setting after it goes with the insurance button that PaginaInfortunistica expects to
        // find visible.
        Imposta("RagSocDitta", "STUDIO MEDICO BIANCHI");
        Imposta("CollInfortunistica", "1");
    }

    // A global setting; before the context opens.
    void Imposta(const QString &nome, const QString &valore)
    {
        // The number is filled in first, then name and value in a single pass, so a percent sign
        // in the name is not taken for a placeholder. Both land between SQL quotes as they are and
        // must hold no apostrophe.
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(tabx_++)
                             .arg(nome, valore));
    }

    // The default period is March 2024, which leaves out sheet 3 of 10 April. It filters nothing
    // at first, because the form opens with "Tutti app." ticked. The form has no parent, so the
    // returned pointer is its only owner and it goes when the test body ends.
    std::unique_ptr<TStAppPForm> Apri(const QString &cliente, const QDate &dal = QDate(2024, 3, 1),
                                      const QDate &al = QDate(2024, 3, 31))
    {
        auto f = std::make_unique<TStAppPForm>(nullptr, contesto->CellaDataModule, cliente, dal, al);
        f->show();
        f->activateWindow();
        // Keyboard focus needs an active window, and several tests type or check hasFocus straight
        // away. The check is an EXPECT because an ASSERT can't be used in a function that returns
        // a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }

    // The listed rows in grid order, read from the hidden SELEZ column. The cast is unchecked: the
    // grid's model must be a TModelloQuery.
    static QStringList Selez(TStAppPForm *f)
    {
        QStringList r;
        auto *m = static_cast<TModelloQuery *>(f->GridAnteprima->model());
        const int c = m->ColonnaPerNome("SELEZ");
        for (int i = 0; i < m->rowCount(); ++i)
            r << m->data(m->index(i, c), Qt::EditRole).toString();
        return r;
    }

    // Slots that still carry C1: three after SetUp, none after a successful clearing. A cleared
    // slot stays in AGERIG without its client, so this counts bookings and not rows.
    int clienteC1() { return conta("SELECT * FROM AGERIG WHERE CODICECLIENTE='C1'"); }
    // "Elimina app." with the right password.
    void EliminaConPassword(TStAppPForm *f)
    {
        // The test must have set ChiavePasswordElimina to "Segreta1" before opening the context.
        // Returning the dialog's own result passes on what its OK button decided, instead of
        // forcing an outcome.
        copione->Modale("ElAppInBloccoForm", [&](QDialog *d) {
            d->findChild<QLineEdit *>("EditPassword")->setText("Segreta1");
            d->findChild<QPushButton *>("ButtonOk")->click();
            return d->result();
        });
        f->ButtonEliminaApp->click();
        VerificaCopione();
    }

    // Installs the report that the print needs, and so comes before any click on ButtonStampa that
    // is meant to reach the library.
    void progetto()
    {
        QDir().mkpath(inst.bin + "Report");
        // QFile::copy refuses to overwrite, so a second call in the same test would fail here. A
        // failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(QFile::copy(compilato("Report/STAPPP.LST"), inst.bin + "Report/STAPPP.LST"));
    }
    // Counts the print's working tables in the database's own catalogue. Two are expected while
    // the preview is open and none once the print has ended, whether it succeeded or failed.
    int tabelleStampa()
    {
        return conta("SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER'");
    }
};

// The print's period typed as a user types it: two-digit years as the
// completing box reads them ("040324" is 04/03/2024: the sheet of the 5th
// only), a text that is no date refused before any search.
TEST_F(StAppPTest, PeriodoDigitato)
{
    ApriContesto();
    auto f = Apri("C1");
    f->CheckTuttiApp->setChecked(false);
    // Ctrl+A selects what the field already holds, so the first key typed replaces it and the
    // dates that Apri passed in don't mix with the new ones.
    const auto digita = [](QWidget *campo, const QString &tasti) {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, tasti);
    };
    // Both ends of the period count: sheet 2 falls on the first day, 5 March, and sheet 3 on the
    // last, 10 April. Sheet 1, of 4 March, is one day too early.
    digita(f->EditDataIniziale, "050324");
    digita(f->EditDataFinale, "100424");
    f->ButtonEseguiRicerca->click();
    EXPECT_EQ(Selez(f.get()), QStringList({"2|9|0|0", "3|10|0|1"}));
    // The same field also takes a date with slashes and a four-digit year. Ending on 31 March
    // drops sheet 3 and leaves sheet 2.
    digita(f->EditDataFinale, "31/03/2024");
    f->ButtonEseguiRicerca->click();
    EXPECT_EQ(Selez(f.get()), QStringList({"2|9|0|0"}));

    // April has 30 days, so this has the shape of a date without being one. The refusal also puts
    // the focus back on the field at fault.
    digita(f->EditDataFinale, "31/04/2024");
    copione->Messaggio("Specificare una data valida: giorno/mese/anno, per esempio 05/01/2027 o 05/01/27");
    f->ButtonEseguiRicerca->click();
    VerificaCopione();
    EXPECT_TRUE(f->EditDataFinale->hasFocus());
    // with "Tutti app." the period is not read
    f->CheckTuttiApp->setChecked(true);
    // The impossible date is still in its field, yet no message is scripted: a search that read
    // the period would stop here instead of listing the three rows.
    f->ButtonEseguiRicerca->click();
    VerificaCopione();
    EXPECT_EQ(Selez(f.get()), QStringList({"1|23|30|0", "2|9|0|0", "3|10|0|1"}));
}

// A client the card it is opened from has just saved, in a transaction of
// its own after the context's snapshot began: named, with the address.
TEST_F(StAppPTest, ClienteAppenaSalvatoDecodificato)
{
    ApriContesto();
    // Reading through the shared transaction makes its snapshot begin now, before C9 exists.
    // Without this query the snapshot could begin later and include C9, and the test would prove
    // nothing.
    IBQuery prima(nullptr, dm->TabX()->IBDatabase1(), dm->TabX()->IBTransaction1());
    prima.SQL = {"SELECT COUNT(*) FROM CLIENTI"};
    prima.Open();
    prima.Close();
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('C9', 'NUOVA NINA', 'PADOVA')");
    auto f = Apri("C9");
    EXPECT_EQ(f->MemoRagSoc->text(), "NUOVA NINA");
    EXPECT_EQ(f->StaticCitta->text(), "PADOVA");
}

// Takes one form through its filters in turn: doctors, period, client code and no client at all.
// Each search starts from the state the one before it left, so the order of the steps matters.
TEST_F(StAppPTest, ElencoConIFiltri)
{
    ApriContesto();
    auto f = Apri("C1");
    EXPECT_TRUE(f->windowTitle().startsWith("Stampa appuntamenti paziente - Utente: "));
    EXPECT_EQ(f->MemoRagSoc->text(), "ROSSI ANNA");
    EXPECT_EQ(f->StaticCitta->text(), "VICENZA");
    EXPECT_TRUE(f->CheckTuttiApp->isChecked());
    EXPECT_FALSE(f->EditDataIniziale->isEnabled());
    // ordered by date and time; sheet|hour|minute|room without leading zeros
    EXPECT_EQ(Selez(f.get()), QStringList({"1|23|30|0", "2|9|0|0", "3|10|0|1"}));
    // These columns have to stay in the query although nobody sees them: Selez, for one, reads
    // SELEZ from the model.
    auto *m = static_cast<TModelloQuery *>(f->GridAnteprima->model());
    for (const char *c : {"ID", "CODICESTANZA", "SELEZ"})
        EXPECT_TRUE(f->GridAnteprima->isColumnHidden(m->ColonnaPerNome(c))) << c;
    // the service comes from the linked professional's price list; its cell takes the first mark's colour
    const int prest = m->ColonnaPerNome("PRESTAZIONE");
    EXPECT_EQ(m->data(m->index(0, prest)).toString(), "Visita");
    EXPECT_EQ(m->data(m->index(0, prest), Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));

    // Each case gives the two doctor boxes, the state of "Tutti app." and the keys expected. The
    // boxes add up, so ROSSI with NERI lists both doctors, one alone lists that doctor wherever it
    // is typed, and two empty boxes don't filter. With "Tutti app." off the March period applies
    // and sheet 3 drops out: ROSSI alone goes from two rows to one.
    struct {
        const char *medico1, *medico2;
        bool tutti;
        QStringList attese;
    } casi[] = {
        {"", "NERI", true, {"2|9|0|0"}},
        {"ROSSI", "NERI", true, {"1|23|30|0", "2|9|0|0", "3|10|0|1"}},
        {"ROSSI", "", true, {"1|23|30|0", "3|10|0|1"}},
        {"", "", false, {"1|23|30|0", "2|9|0|0"}},
        {"ROSSI", "", false, {"1|23|30|0"}},
    };
    for (const auto &c : casi) {
        f->EditMedico1->setText(c.medico1);
        f->EditMedico2->setText(c.medico2);
        f->CheckTuttiApp->setChecked(c.tutti);
        f->ButtonEseguiRicerca->click();
        EXPECT_EQ(Selez(f.get()), c.attese) << c.medico1 << "/" << c.medico2 << "/" << c.tutti;
    }
    EXPECT_TRUE(f->EditDataIniziale->isEnabled());

    // a typed code is decoded after the pause; a code that does not exist decodes to nothing and lists nothing
    f->EditCodiceCliente->setFocus();
    // Emptied first, or the typed letters would be added to the C1 that the form was opened with.
    f->EditCodiceCliente->clear();
    QTest::keyClicks(f->EditCodiceCliente, "ZZ");
    // The name is already blank while the timer still runs, so the old patient's name never stands
    // beside a half-typed code.
    EXPECT_TRUE(f->TimerCodiceCliente->isActive());
    EXPECT_TRUE(f->MemoRagSoc->text().isEmpty());
    FaiScattareFinoAllaQuiete(f->TimerCodiceCliente);
    EXPECT_TRUE(f->MemoRagSoc->text().isEmpty());
    f->ButtonEseguiRicerca->click();
    EXPECT_TRUE(Selez(f.get()).isEmpty());
    f->EditCodiceCliente->clear();
    QTest::keyClicks(f->EditCodiceCliente, "C2");
    FaiScattareFinoAllaQuiete(f->TimerCodiceCliente);
    EXPECT_EQ(f->MemoRagSoc->text(), "D´ANGELO LUCA");

    // without a client nothing is listed, and the print only warns
    f->EditCodiceCliente->clear();
    f->ButtonEseguiRicerca->click();
    EXPECT_TRUE(Selez(f.get()).isEmpty());
    // Only the warning is scripted, with no preview: with an empty list the print has to stop
    // before it reaches the library.
    copione->Messaggio("Nessun appuntamento da stampare");
    f->ButtonStampa->click();
    VerificaCopione();
}

// Finds a client by name, which takes two timers: TimerRagSoc fills the grid of matches, then
// choosing a row writes the code, and TimerCodiceCliente decodes that code into the full name.
TEST_F(StAppPTest, RicercaDelClientePerNome)
{
    ApriContesto();
    auto f = Apri("");
    f->MemoRagSoc->setFocus();
    EXPECT_TRUE(f->GridClienti->isVisible());
    // Small letters and a plain apostrophe have to find "D´ANGELO LUCA", which is stored in
    // capitals and with an acute accent in place of the apostrophe.
    QTest::keyClicks(f->MemoRagSoc, "d'ang");
    FaiScattareFinoAllaQuiete(f->TimerRagSoc);
    ASSERT_EQ(f->GridClienti->model()->rowCount(), 1);
    // The focus stays in the name box: Down and Return are sent there, and the box has to pass
    // them on to the grid of matches.
    QTest::keyClick(f->MemoRagSoc, Qt::Key_Down);
    QTest::keyClick(f->MemoRagSoc, Qt::Key_Return);
    EXPECT_EQ(f->EditCodiceCliente->text(), "C2");
    FaiScattareFinoAllaQuiete(f->TimerCodiceCliente);
    EXPECT_EQ(f->MemoRagSoc->text(), "D´ANGELO LUCA");
    f->ButtonEseguiRicerca->click();
    EXPECT_EQ(Selez(f.get()), QStringList({"1|9|0|0"}));
}

// Prints the three appointments of C1 to a PDF and reads the pages back. The library and the
// report are put in place before the context opens, and the preview is scripted before the click.
TEST_F(StAppPTest, StampaPDF)
{
    progetto();
    ASSERT_TRUE(QFile::copy(compilato("libPlevon.so"), inst.host + "libPlevon.so"));
    ApriContesto();
    auto f = Apri("C1");
    const QString file = inst.temp + "appuntamenti.pdf";
    copione->Modale("AnteprimaPlevon", [&](QDialog *d) {
        auto *anteprima = qobject_cast<QPrintPreviewDialog *>(d);
        EXPECT_NE(anteprima, nullptr);
        EXPECT_EQ(d->windowTitle(), "Stampa appuntamenti paziente");
        // while the preview is open the tables are there
        EXPECT_EQ(tabelleStampa(), 2);
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(file);
        // Sending the preview's own signal with a PDF printer makes the report draw itself into
        // the file, with no real printer and no click in the preview.
        emit anteprima->paintRequested(&pdf);
        return int(mrCancel);
    });
    f->ButtonStampa->click();
    VerificaCopione();
    const QString t = testoPDF(file);
    // The end time is the start plus the sheet's slot length: 23:30 plus 45 minutes passes
    // midnight and prints as 00:15, and 09:00 plus 60 minutes gives 10:00. 4 March 2024 is a
    // Monday and the 5th a Tuesday, hence LUN and MAR.
    for (const char *atteso : {"Appuntamenti del paziente", "Studio: STUDIO MEDICO BIANCHI", "Paziente: ROSSI ANNA",
                               "LUN", "04/03/2024", "23:30", "00:15", "MAR", "05/03/2024", "09:00", "10:00", "ROSSI",
                               "NERI", "Visita", "controllo++", "10/04/2024"})
        EXPECT_TRUE(t.contains(atteso)) << atteso << "\n" << t.toStdString();
    EXPECT_EQ(tabelleStampa(), 0);
    // the columns' titles at one size: "Giorno" as its neighbours
    std::map<QString, double> titoli;
    // Only the first box found for a word counts, as the same word may come again further on in
    // the page.
    for (const Parola &w : ParolePDF(file))
        if (QStringList{"Giorno", "Data", "Dalle", "Medico"}.contains(w.testo) && !titoli.count(w.testo))
            titoli[w.testo] = w.box.height();
    // Has to be an ASSERT: if "Data" were missing, the lookup in the loop below would insert it
    // with height zero while the map is being walked.
    ASSERT_EQ(titoli.size(), 4u);
    for (const auto &[titolo, alto] : titoli)
        EXPECT_NEAR(alto, titoli["Data"], 0.05) << titolo.toStdString();
}

// A service's long name and a long note, as the list and the print show
// them: times without seconds; the name whole in its column while the grid
// has room; in the print, read back from the PDF, name and note whole (on
// more lines), never cut.
TEST_F(StAppPTest, OreSenzaSecondiENomiInteri)
{
    const QString nome = "Visita fisiatrica di controllo con esame posturale";
    const QString nota = "portare le lastre della colonna e gli esami del sangue recenti";
    // Priced under FR, the code that ROSSI is linked to, so that the description reaches the list
    // by the same path as VISITA.
    inst.SQLArchivio("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('FR', "
                     "'FISIO', '" +
                     nome + "')");
    // 10:00 is free on sheet 1, whose other rows are at 23:30 and 09:00. Sheet 3 also has a 10:00,
    // so the row is looked up below by its service and not by its time.
    inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, "
                     "COGNOMENOME, NOTE) VALUES (1, '10:00', 0, '2024-03-04', 'FISIO', 'C1', 'ROSSI ANNA', '" +
                     nota + "')");
    progetto();
    ASSERT_TRUE(QFile::copy(compilato("libPlevon.so"), inst.host + "libPlevon.so"));
    ApriContesto();
    auto f = Apri("C1");

    auto *m = static_cast<TModelloQuery *>(f->GridAnteprima->model());
    const int ora = m->ColonnaPerNome("ORA"), prestazione = m->ColonnaPerNome("PRESTAZIONE");
    // Stays at -1 if no row shows the whole name; the ASSERT after the loop then stops the test
    // before the value is used as a row index.
    int riga = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, prestazione)).toString() == nome)
            riga = r;
    ASSERT_GE(riga, 0);
    EXPECT_EQ(m->data(m->index(riga, ora)).toString(), "10:00");
    // Measured with the grid's own font, so the check holds whatever font the machine running the
    // tests has.
    EXPECT_GE(f->GridAnteprima->columnWidth(prestazione), f->GridAnteprima->fontMetrics().horizontalAdvance(nome));

    const QString file = inst.temp + "nomi_interi.pdf";
    copione->Modale("AnteprimaPlevon", [&](QDialog *d) {
        auto *anteprima = qobject_cast<QPrintPreviewDialog *>(d);
        EXPECT_NE(anteprima, nullptr);
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(file);
        emit anteprima->paintRequested(&pdf);
        return int(mrCancel);
    });
    f->ButtonStampa->click();
    VerificaCopione();
    // the table's ligatures ("fi") read back as their letters
    const QString t = testoPDF(file).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(t.contains("10:00")) << t.toStdString();
    // Two digits three times over with colons between, as in 10:00:00, would be a time that kept
    // its seconds. The dates use slashes and can't match.
    EXPECT_FALSE(t.contains(QRegularExpression("\\d\\d:\\d\\d:\\d\\d"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QChar(0x2026))) << t.toStdString();
    // Searched word by word: name and note may wrap over several lines in their columns, so
    // neither need appear in the text as one unbroken string.
    for (const QString &parola : (nome + " " + nota).split(' '))
        EXPECT_TRUE(t.contains(parola)) << parola.toStdString() << "\n" << t.toStdString();
}

// Puts a library that records requests and answers with an error under the print library's name.
// It checks two things at once: what the form asks for, and that a failed print leaves no tables
// behind.
TEST_F(StAppPTest, StampaConLaLibreriaCheFallisce)
{
    progetto();
    // Clears the place for the copy, which would fail on an existing file. If there is nothing to
    // remove the call just returns false, which is fine here.
    QFile::remove(inst.host + "libPlevon.so");
    ASSERT_TRUE(QFile::copy(compilato("libRegistraRichieste.so"), inst.host + "libPlevon.so"));
    // The answer lies beside the library, under its name plus ".risposta", and has to be written
    // and closed before the print is started.
    QFile r(inst.host + "libPlevon.so.risposta");
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    r.write("!eccezione");
    r.close();
    ApriContesto();
    auto f = Apri("C1");
    f->CheckEditaReport->setChecked(true);
    copione->Messaggio("Errore nell'accesso alla DLL Plevon");
    f->ButtonStampa->click();
    VerificaCopione();
    EXPECT_EQ(tabelleStampa(), 0);
    QFile richieste(inst.host + "libPlevon.so.richieste");
    ASSERT_TRUE(richieste.open(QIODevice::ReadOnly));
    const QString richiesta = QString::fromUtf8(richieste.readAll());
    // Only the endings of the two table names are checked, _T for the heading and _R for the rows.
    // EditaReportDiretto is 1 because CheckEditaReport was ticked above.
    for (const char *parte :
         {"<NomeReport>", "Report/STAPPP.LST</NomeReport>", "<TitoloStampa>Stampa appuntamenti paziente</TitoloStampa>",
          "<NascondiOpzioniPrint>1</NascondiOpzioniPrint>", "<EditaReportDiretto>1</EditaReportDiretto>",
          "_T</TabellaTestate>", "_R</TabellaRighe>"})
        EXPECT_TRUE(richiesta.contains(parte)) << parte << "\n" << richiesta.toStdString();
}

// ---------------------------------------------------------------- block clearing

TEST_F(StAppPTest, EliminazioneSenzaPasswordImpostata)
{
    ApriContesto();
    auto f = Apri("C1");
    // No password dialog is scripted: without a stored password the form has to refuse before
    // asking for one, and stay open with the rows untouched.
    copione->Messaggio("Attenzione: la password per l'eliminazione in blocco degli appuntamenti non è impostata.\r\n"
                       "Impossibile procedere");
    f->ButtonEliminaApp->click();
    VerificaCopione();
    EXPECT_EQ(clienteC1(), 3);
    EXPECT_TRUE(f->isVisible());
}

TEST_F(StAppPTest, EliminazioneConPasswordErrataOAltroOperatore)
{
    Imposta(TStAppPForm::ChiavePasswordElimina, "Segreta1");
    ApriContesto();
    auto f = Apri("C1");
    // the comparison minds the case; a wrong password keeps the dialog open
    copione->Modale("ElAppInBloccoForm", [&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Eliminazione appuntamenti paziente");
        d->findChild<QLineEdit *>("EditPassword")->setText("segreta1");
        d->findChild<QPushButton *>("ButtonOk")->click();
        // Still zero after the OK click: the dialog has not accepted. It would wait for another
        // attempt, so the script ends it with a cancel.
        EXPECT_EQ(d->result(), 0);
        return int(mrCancel);
    });
    // The box comes up from the OK click inside the dialog, so it is scripted after the dialog and
    // before the click that starts it all.
    copione->Messaggio("Password errata: impossibile continuare");
    f->ButtonEliminaApp->click();
    VerificaCopione();
    EXPECT_EQ(clienteC1(), 3);

    // another workstation holds the second row: nothing is cleared
    {
        // An update that changes nothing still locks the row. The lock lives only in this block,
        // and it takes the second of C1's three rows, so a clearing done row by row without a
        // common transaction would show up as a count below three.
        LockEsterno altro(inst.archivio,
                          "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=2 AND ORA='09:00' AND CODICESTANZA=0");
        copione->Modale("ElAppInBloccoForm", [&](QDialog *d) {
            d->findChild<QLineEdit *>("EditPassword")->setText("Segreta1");
            d->findChild<QPushButton *>("ButtonOk")->click();
            return d->result();
        });
        copione->Messaggio("Attenzione: il record corrente è già in uso da parte di un altro operatore");
        f->ButtonEliminaApp->click();
        VerificaCopione();
    }
    EXPECT_EQ(clienteC1(), 3);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Selez(f.get()).size(), 3);
    // the typed password is written nowhere
    QFile errore(inst.temp + "Errore.sql");
    // The file may not exist at all, and that passes too: it is only searched when it can be
    // opened.
    if (errore.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(errore.readAll().contains("Segreta1"));
    }
}

TEST_F(StAppPTest, EliminazioneConStorico)
{
    Imposta(TStAppPForm::ChiavePasswordElimina, "Segreta1");
    // Switches on the history, whose rows in STOAGE are counted at the end of the test.
    Imposta("AbStoricoAge", "1");
    ApriContesto();
    auto f = Apri("C1");
    EliminaConPassword(f.get());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(clienteC1(), 0);
    // the slots stay, with their colour; the insurance data go too
    EXPECT_EQ(
        conta("SELECT * FROM AGERIG WHERE IDSCHEDA=1 AND ORA='23:30' AND COLORE='R' AND CODICEPRESTAZIONE IS NULL "
              "AND NOTE IS NULL AND NUMEROCICLOTERAPIA IS NULL AND EFFETTUATA IS NULL"),
        1);
    // C2 has a slot on sheet 1 as well, so this shows that the clearing goes by client and not by
    // sheet.
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE CODICECLIENTE='C2'"), 1);
    EXPECT_EQ(conta("SELECT * FROM STOAGE WHERE OPERAZIONE='ELIMINA' AND CODICECLIENTE='C1'"), 3);
    // The history has to hold the slot as it was before the clearing: the note is gone from AGERIG
    // but is found here.
    EXPECT_EQ(conta("SELECT * FROM STOAGE WHERE NOTE='controllo++' AND ORA='23:30'"), 1);
}

// Opened on its caller's context (the agenda's): the clearing is a unit of
// its own, which sees what another workstation committed after the caller's
// snapshot began, and ends nothing of the caller's: its list stays open on
// its row, and a write it left uncommitted stays there, uncommitted.
TEST_F(StAppPTest, EliminazioneLasciaIlChiamanteComEra)
{
    Imposta(TStAppPForm::ChiavePasswordElimina, "Segreta1");
    ApriContesto();
    IBTransaction *tr = dm->TabX()->IBTransaction1();
    tr->Assicura();
    IBQuery lista(nullptr, tr->DefaultDatabase(), tr);
    lista.SQL = {"SELECT CODICE FROM CLIENTI ORDER BY CODICE"};
    lista.Open();
    // Moves from C1 to C2, so that a list closed and opened again, which would be back on C1, can
    // be told from one left alone.
    lista.Next();
    IBQuery scrittura(nullptr, tr->DefaultDatabase(), tr);
    scrittura.SQL = {"UPDATE INFORTUNISTICA SET DESCRIZIONE='INAIL SEDE' WHERE CODICE='IN'"};
    // Left uncommitted on purpose; the two reads at the end of the test look at it from inside and
    // from outside this transaction.
    scrittura.ExecSQL();
    // changed by another workstation after the caller's snapshot began
    inst.SQLArchivio("UPDATE AGERIG SET NOTE='altrove' WHERE IDSCHEDA=2 AND ORA='09:00'");
    auto f = Apri("C1");
    EliminaConPassword(f.get());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(clienteC1(), 0);
    ASSERT_TRUE(lista.Active());
    EXPECT_EQ(lista.Fields(0).AsString(), "C2");
    ASSERT_TRUE(tr->InTransaction());
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"SELECT DESCRIZIONE FROM INFORTUNISTICA WHERE CODICE='IN'"};
    q.Open();
    // Read in the caller's own transaction, the write is still there; had the clearing rolled that
    // transaction back, this would be "INAIL".
    EXPECT_EQ(q.Fields(0).AsString(), "INAIL SEDE");
    q.Close();
    // Read from outside, the old text still stands; had the clearing committed the caller's
    // transaction, this would be "INAIL SEDE".
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT DESCRIZIONE FROM INFORTUNISTICA WHERE CODICE='IN'").toString(),
              "INAIL");
}

TEST_F(StAppPTest, EliminazioneDiUnElencoVuotoChiudeSoltanto)
{
    Imposta(TStAppPForm::ChiavePasswordElimina, "Segreta1");
    ApriContesto();
    auto f = Apri("");
    EliminaConPassword(f.get());
    EXPECT_FALSE(f->isVisible());
    // C1's three appointments and C2's one. With no client chosen, the password is still asked and
    // the form closes, but a clearing that matched more than the empty list would lower this
    // count.
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE CODICECLIENTE IS NOT NULL"), 4);
}

// ---------------------------------------------------------------- insurance page

TEST_F(StAppPTest, PaginaInfortunistica)
{
    ApriContesto();
    auto f = Apri("C1");
    ASSERT_TRUE(f->ButtonModoInfortunistica->isVisibleTo(f.get()));
    f->ButtonModoInfortunistica->click();
    EXPECT_EQ(f->NotebookStAppP->currentIndex(), 1);
    EXPECT_FALSE(f->ButtonEseguiRicerca->isEnabled());
    // There is one grid for both pages: it is moved into the insurance page, not copied, so its
    // rows and its current row are the ones of the last search.
    EXPECT_TRUE(f->PaginaInfortunistica->isAncestorOf(f->GridAnteprima));

    copione->Messaggio("Nessun appuntamento selezionato");
    f->ButtonSegnaEseguito_Infortunistica->click();
    VerificaCopione();

    // F3 toggles the current row
    f->GridAnteprima->setFocus();
    // Row 1 is the second by date, sheet 2 at 09:00, hence the key below. The selection is a list
    // of such keys, not of row numbers.
    f->GridAnteprima->setCurrentIndex(f->GridAnteprima->model()->index(1, 0));
    QTest::keyClick(f->GridAnteprima, Qt::Key_F3);
    EXPECT_EQ(f->Selezione, QStringList({"2|9|0|0"}));
    QTest::keyClick(f->GridAnteprima, Qt::Key_F3);
    EXPECT_TRUE(f->Selezione.isEmpty());
    f->ButtonSelez_Infortunistica->click();
    EXPECT_EQ(f->Selezione.size(), 3);

    // the cycle number must be a number; then the agency and its code go on every selected row
    copione->Modale("ApplicaInfortForm", [&](QDialog *d) {
        auto *dlg = static_cast<TApplicaInfortForm *>(d);
        // The two agencies that SetUp inserts, plus one more entry.
        EXPECT_EQ(dlg->ComboNomeInfortunistica->count(), 3);
        // The first OK, with the cycle number still empty, raises the numeric warning and leaves
        // the dialog open; the fields are then filled in and OK is clicked again.
        dlg->ButtonOk->click();
        dlg->EditNCicloTerapia->setText("7");
        const int i = dlg->ComboNomeInfortunistica->findText("INAIL");
        dlg->ComboNomeInfortunistica->setCurrentIndex(i);
        // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so it is
        // sent by hand; the agency's code is expected in EditInf right after it.
        emit dlg->ComboNomeInfortunistica->activated(i);
        EXPECT_EQ(dlg->EditInf->text(), "IN");
        dlg->ButtonOk->click();
        return d->result();
    });
    copione->Messaggio("Specificare un valore numerico valido per il N° ciclo terapia");
    copione->Messaggio("Operazione effettuata");
    f->ButtonApplicaInfort_Infortunistica->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE CODICECLIENTE='C1' AND NUMEROCICLOTERAPIA=7 AND "
                    "NOMEINFORTUNISTICA='INAIL' AND INF='IN'"),
              3);
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE CODICECLIENTE='C2' AND NUMEROCICLOTERAPIA IS NOT NULL"), 0);
    // the selection survives the refresh
    EXPECT_EQ(f->Selezione.size(), 3);

    // the value: the decimal comma, or a point that groups no thousands; a
    // text that is no number changes nothing; empty clears it
    struct {
        // The cases run in order on the same rows, and each starts from the value the one before
        // left: "1.2.5" is refused, so 7.25 from the second case has to be still there. A null
        // QVariant stands for a column set back to NULL.
        const char *testo;
        const char *messaggio;
        QVariant atteso;
    } valori[] = {{"12,5", "Operazione effettuata", 12.5},
                  {"7.25", "Operazione effettuata", 7.25},
                  {"1.2.5", "Inserire un valore valido", 7.25},
                  {"", "Operazione effettuata", QVariant()}};
    for (const auto &v : valori) {
        copione->Input("Inserire un valore", v.testo);
        copione->Messaggio(v.messaggio);
        f->ButtonAssegnaValore_Infortunistica->click();
        VerificaCopione();
        // MAX skips nulls and is null only when all the rows are, so after the empty text a null
        // here means that the value is gone from all three of C1's appointments.
        const QVariant letto =
            LeggiValore(inst.archivio, "SELECT MAX(VALOREPRESTAZIONE) FROM AGERIG WHERE CODICECLIENTE='C1'");
        EXPECT_EQ(letto.isNull(), v.atteso.isNull()) << v.testo;
        if (!v.atteso.isNull()) {
            EXPECT_DOUBLE_EQ(letto.toDouble(), v.atteso.toDouble()) << v.testo;
        }
    }

    // the four marks, set and cleared after their question
    struct {
        // Order matters: "chiusa" and "eseguito" are set by earlier entries before the last two
        // take them away. A mark taken away is expected as NULL, not as zero.
        QPushButton *pulsante;
        const char *domanda, *colonna;
        bool segnato;
    } segni[] = {
        {f->ButtonSegnaEseguito_Infortunistica, "Segnare \"eseguito\" negli appuntamenti selezionati?", "EFFETTUATA",
         true},
        {f->ButtonSegnaFatturato_Infortunistica, "Segnare \"fatturato\" negli appuntamenti selezionati?", "FATTURATA",
         true},
        {f->ButtonSegnaIncassato_Infortunistica, "Segnare \"incassata\" negli appuntamenti selezionati?", "INCASSATA",
         true},
        {f->ButtonSegnaChiuso_Infortunistica, "Segnare \"chiusa\" negli appuntamenti selezionati?", "CHIUSA", true},
        {f->ButtonTogliChiuso_Infortunistica, "Togliere \"chiuso\" negli appuntamenti selezionati?", "CHIUSA", false},
        {f->ButtonTogliEseguito_Infortunistica, "Togliere \"eseguito\" negli appuntamenti selezionati?", "EFFETTUATA",
         false},
    };
    for (const auto &s : segni) {
        // No leaves the rows as they are
        copione->Messaggio(s.domanda, mrNo);
        s.pulsante->click();
        copione->Messaggio(s.domanda, mrYes);
        copione->Messaggio("Operazione effettuata");
        s.pulsante->click();
        VerificaCopione();
        // Builds conditions such as "CHIUSA=1" or "CHIUSA IS NULL"; the blank before IS is part of
        // the second text, as the two placeholders touch.
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AGERIG WHERE CODICECLIENTE='C1' AND %1%2")
                            .arg(QString::fromLatin1(s.colonna), QString::fromLatin1(s.segnato ? "=1" : " IS NULL"))),
                  3)
            << s.colonna;
    }
    copione->Messaggio("Togliere l'infortunistica negli appuntamenti selezionati?", mrYes);
    copione->Messaggio("Operazione effettuata");
    f->ButtonTogliInfort_Infortunistica->click();
    VerificaCopione();
    // No client in the condition: C2 never had insurance data, so the whole archive has to be
    // without them, including the cycle 2 that SetUp gave the 23:30 slot.
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE NUMEROCICLOTERAPIA IS NOT NULL OR INF IS NOT NULL"), 0);

    // a new search starts a new selection
    f->ButtonIndietro_Infortunistica->click();
    EXPECT_TRUE(f->ButtonEseguiRicerca->isEnabled());
    f->ButtonEseguiRicerca->click();
    EXPECT_TRUE(f->Selezione.isEmpty());
}

TEST_F(StAppPTest, InfortunisticaSuMoltiAppuntamentiTuttoONiente)
{
    // 260 more appointments of C1: more keys than one statement carries
    inst.SQLArchivio(
        "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (4, '2024-05-02', 'ROSSI', 5)");
    // One slot every five minutes from midnight: the last, number 259, is at 21:35, so the times
    // stay within the day and none repeats. With the three from SetUp the selection reaches 263
    // keys.
    for (int i = 0; i < 260; ++i)
        inst.SQLArchivio(QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE) "
                                        "VALUES (4, '%1', 0, '2024-05-02', 'C1')")
                             .arg(QTime(0, 0).addSecs(i * 300).toString("hh:mm")));
    ApriContesto();
    auto f = Apri("C1");
    f->ButtonModoInfortunistica->click();
    f->ButtonSelez_Infortunistica->click();
    ASSERT_EQ(f->Selezione.size(), 263);

    // one row of the last batch held elsewhere: no row changes
    {
        // 21:35 on sheet 4 is the latest slot of the latest date, so it comes last in the list. By
        // the time the update meets the lock, the earlier batches have already been written.
        LockEsterno altro(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=4 AND ORA='21:35'");
        copione->Messaggio("Segnare \"fatturato\" negli appuntamenti selezionati?", mrYes);
        copione->MessaggioCon("Errore interno durante l'applicazione delle modifiche\r\n");
        f->ButtonSegnaFatturato_Infortunistica->click();
        VerificaCopione();
    }
    // The batches that had gone through are undone with the one that failed. The selection stays
    // whole, so the same click can be repeated once the lock is gone.
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE FATTURATA=1"), 0);
    EXPECT_EQ(f->Selezione.size(), 263);

    copione->Messaggio("Segnare \"fatturato\" negli appuntamenti selezionati?", mrYes);
    copione->Messaggio("Operazione effettuata");
    f->ButtonSegnaFatturato_Infortunistica->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE FATTURATA=1"), 263);
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE FATTURATA=1 AND CODICECLIENTE<>'C1'"), 0);
}

} // namespace
