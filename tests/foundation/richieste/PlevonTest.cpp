/*
 * Prints through the real report library: a fresh installation gets the library and a connected
 * context, a print is described in a TRichiestaStampa, and Esegui is judged by the text of the
 * PDF, the messages and the windows it brings up. The layout is read from Report/Appuntamenti.lst
 * in the bin folder, so a test that writes that file before Esegui picks the layout and one that
 * doesn't gets the plain table. Messages and windows are scripted through copione and have to be
 * queued before the action that raises them. Tables named TMP_ST_USER carry the data to the
 * library and must be gone after a print, failed or not.
 */
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Sostituti.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "platform/InterfacceLibrerie.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The real report library in a fresh installation.
class Plevon : public ConCopione {
protected:
    // Declared before tabX and so destroyed after it: the context connected to this archive goes
    // first.
    Installazione inst;
    std::unique_ptr<TTabXForm> tabX;

    void SetUp() override
    {
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        db.Close();
        // The print looks for the library in the host folder, so the built one is copied there.
        // ASSERT keeps the test body from running without it.
        ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
        QDir().mkpath(inst.bin + "Report");
        // The user number has to agree with the "1" that closes each Inserisci below. It also ends
        // up in the names of the temporary tables, as in TMP_ST_USER1_1_R.
        tabX = std::make_unique<TTabXForm>(nullptr, 0);
        tabX->SetUserPerNum(1);
        tabX->Inserisci("PLX", ChiaveContesto::Archivio, "", inst.archivio, "", "", "", "", "1");
        tabX->Inserisci("PLX", ChiaveContesto::BinDir, "", inst.bin, "", "", "", "", "1");
        tabX->Inserisci("PLX", ChiaveContesto::TabTempDir, "", inst.temp, "", "", "", "", "1");
        ASSERT_TRUE(tabX->ConnettiDatabase1(ChiaveContesto::Archivio));
    }
    // Fills a print with one head row and three detail rows; values match the declared columns by
    // position. The data carry two edge cases: D'ANGELO has an apostrophe that must get through
    // the temporary tables unchanged, and the last amount is null, which must neither stop the
    // print nor count in a total.
    void appuntamenti(TRichiestaStampa &s)
    {
        s.NomeFileReport = "Appuntamenti.lst";
        s.TitoloStampa = "Elenco appuntamenti";
        s.ColonneTestate = {"PROFESSIONISTA VARCHAR(60)"};
        s.ColonneRighe = {"ORA VARCHAR(5)", "PAZIENTE VARCHAR(60)", "IMPORTO NUMERIC(15,2)"};
        s.Testata = {"DOTT. VERDI"};
        s.Righe = {
            {"08:30", "ROSSI MARIO", 12.5}, {"09:00", "BIANCHI ANNA", 25.0}, {"09:30", "D'ANGELO LUCIA", QVariant()}};
    }
    // Writes the project under the name that appuntamenti() puts in NomeFileReport. WriteOnly
    // truncates, so each call replaces the previous project, and the file is closed on return,
    // before a print reads it.
    void progetto(const QString &testo)
    {
        QFile f(inst.bin + "Report/Appuntamenti.lst");
        f.open(QIODevice::WriteOnly);
        f.write(testo.toUtf8());
    }
    // Counts the temporary tables still in the archive by asking the system catalogue. The prefix
    // stops before the user number, so a table left by another user would count too.
    int tabelleTemporanee()
    {
        IBQuery q(nullptr, tabX->IBDatabase1(), tabX->IBTransaction1());
        tabX->IBTransaction1()->Assicura();
        q.SQL = {"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER'"};
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Prints to a PDF only and answers its text.
    QString pdf(TRichiestaStampa &s)
    {
        // One fixed name serves all calls, so the old file is removed first: otherwise the
        // existence check below could pass on the PDF of an earlier print.
        const QString file = inst.temp + "stampa.pdf";
        QFile::remove(file);
        // Overrides whatever mode the caller chose, leaving the PDF as the only output and no
        // window to script.
        s.Modo = TRichiestaStampa::Nessuna;
        s.FilePDFStorico = file;
        EXPECT_TRUE(s.Esegui());
        EXPECT_TRUE(QFile::exists(file));
        return TestoPDF(file);
    }
};

} // namespace

// Without a project file the headings are the column names and the title is TitoloStampa. Amounts
// come out with a decimal comma and two decimals, 12.5 as 12,50.
TEST_F(Plevon, PDFConLaDisposizionePredefinita)
{
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    const QString testo = pdf(s);
    for (const char *atteso : {"Elenco appuntamenti", "PAZIENTE", "IMPORTO", "ROSSI MARIO", "BIANCHI ANNA",
                               "D'ANGELO LUCIA", "08:30", "12,50", "25,00", "Pagina 1"})
        EXPECT_TRUE(testo.contains(atteso)) << atteso << "\n" << testo.toStdString();
    // NRIGA is not among the columns the print declares, so it must not show up on paper.
    EXPECT_FALSE(testo.contains("NRIGA"));
    EXPECT_EQ(tabelleTemporanee(), 0);
    // The library is loaded for the call only and must be out of the process afterwards.
    EXPECT_FALSE(Mappata(inst.host + "libPlevon.so"));
}

// A project overrides the request: its TITOLO replaces TitoloStampa, a TESTATA line prints label
// and value together, and only the columns with a COLONNA line appear. The total adds 12.5 and
// 25.0 and skips the null amount, giving 37,50. The line starting with # shows that a remark may
// come before PLEVON 1.
TEST_F(Plevon, PDFConIlProgetto)
{
    progetto("# appuntamenti del giorno\n"
             "PLEVON 1\n"
             "TITOLO|Appuntamenti del giorno\n"
             "TESTATA|PROFESSIONISTA|Professionista\n"
             "COLONNA|PAZIENTE|Paziente|40\n"
             "COLONNA|IMPORTO|Importo|12|D\n"
             "TOTALE|IMPORTO|Totale giornata\n");
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    const QString testo = pdf(s);
    for (const char *atteso : {"Appuntamenti del giorno", "Professionista: DOTT. VERDI", "Paziente", "Importo",
                               "ROSSI MARIO", "Totale giornata", "37,50"})
        EXPECT_TRUE(testo.contains(atteso)) << atteso << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains("08:30")); // not among the project's columns
    EXPECT_FALSE(testo.contains("Elenco appuntamenti"));
}

// A project made for other tables (a field they lack) prints the plain table.
TEST_F(Plevon, ProgettoDiAltreTabelleStampaLaTabella)
{
    // The line is well formed, so this is not the refusal tested below: only the field is unknown.
    // The print then drops the whole project, and the title comes from TitoloStampa again.
    progetto("PLEVON 1\nCOLONNA|INESISTENTE|X\n");
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    const QString t = pdf(s);
    EXPECT_TRUE(t.contains("ROSSI MARIO"));
    EXPECT_TRUE(t.contains("08:30"));
    EXPECT_TRUE(t.contains("Elenco appuntamenti"));
}

// A project with a wrong line stops the print, naming the project and the
// line; nothing is printed in its place. The designer does not save one.
TEST_F(Plevon, ProgettoConUnaRigaSbagliataNonStampa)
{
    struct Caso {
        const char *testo, *motivo;
    };
    const Caso casi[] = {
        {"qualcosa di diverso\n", "riga 1: manca PLEVON 1"},
        {"PLEVON 1\nTITOLO|Appuntamenti\nCOLONNA|PAZIENTE|Paziente|zero\n", "riga 3: larghezza non valida"},
        // a field short
        {"PLEVON 1\nCOLONNA|PAZIENTE|Paziente\nTESTATA|PROFESSIONISTA\n", "riga 3: istruzione non riconosciuta"},
    };
    const QString file = QDir::toNativeSeparators(inst.bin + "Report/Appuntamenti.lst");
    // every print names the project, whether or not it shows other failures' detail
    for (const Caso &c : casi)
        for (const bool dettaglio : {true, false}) {
            SCOPED_TRACE(c.testo);
            progetto(c.testo);
            TRichiestaStampa s(tabX.get());
            appuntamenti(s);
            s.DettaglioErrore = dettaglio;
            s.Modo = TRichiestaStampa::Nessuna;
            // The PDF is the only output asked for, under a name no other print uses, so its
            // absence below proves that nothing was printed.
            s.FilePDFStorico = inst.temp + "rifiutata.pdf";
            copione->Messaggio("Errore nell'accesso alla DLL Plevon:\r\nIl progetto di stampa " + file +
                               " non è valido (" + c.motivo + "): la stampa non è stata fatta.");
            EXPECT_FALSE(s.Esegui());
            VerificaCopione();
            EXPECT_FALSE(QFile::exists(inst.temp + "rifiutata.pdf"));
            EXPECT_EQ(tabelleTemporanee(), 0);
        }

    // "Salva" of the designer refuses it, and saves it once mended
    progetto("PLEVON 1\nCOLONNA|PAZIENTE|Paziente\n");
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    s.Modo = TRichiestaStampa::Progettazione;
    copione->Modale("DesignReportForm", [&](QDialog *d) {
        auto *edit = d->findChild<QPlainTextEdit *>("EditProgetto");
        edit->setPlainText("PLEVON 1\nCOLONNA|PAZIENTE|Paziente\nTOTALE\n");
        // Queued before the click, because the click itself raises the warning.
        copione->Messaggio("Il progetto non è valido (riga 3: istruzione non riconosciuta): non è stato salvato.");
        d->findChild<QPushButton *>("ButtonSalva")->click();
        edit->setPlainText("PLEVON 1\nCOLONNA|PAZIENTE|Paziente\nTOTALE|IMPORTO\n");
        d->findChild<QPushButton *>("ButtonSalva")->click();
        return int(mrCancel);
    });
    // Leaving the designer with cancel is not a failure, so the answer is still true.
    EXPECT_TRUE(s.Esegui());
    VerificaCopione();
    QFile f(inst.bin + "Report/Appuntamenti.lst");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString("PLEVON 1\nCOLONNA|PAZIENTE|Paziente\nTOTALE|IMPORTO\n"));
}

// Uses a single table with no head and no project name. The 150 rows are there to overflow the
// first page, which brings in the page numbers and the repeated heading.
TEST_F(Plevon, TabellaUnicaEMoltePagine)
{
    TRichiestaStampa s(tabX.get());
    s.TitoloStampa = "Codici";
    s.TabellaUnica = true;
    s.ColonneRighe = {"CODICE INTEGER", "DESCRIZIONE VARCHAR(40)"};
    for (int i = 1; i <= 150; ++i)
        s.Righe.push_back({i, "Voce numero " + QString::number(i)});
    const QString t = pdf(s);
    // "Voce numero 1" alone would also be found in "Voce numero 10" and "Voce numero 150"; the
    // line break or space after it pins the first row.
    EXPECT_TRUE(t.contains("Voce numero 1\n") || t.contains("Voce numero 1 "));
    EXPECT_TRUE(t.contains("Voce numero 150"));
    EXPECT_TRUE(t.contains("Pagina 2"));
    // the heading is repeated on every page
    EXPECT_GE(t.count("DESCRIZIONE"), 2);
}

// The mail writes its attachment before its window opens; cancelled, nothing is sent.
TEST_F(Plevon, MailScriveIlPDFPrimaDellaFinestra)
{
    ASSERT_TRUE(tabX->SettaValoreTabX("Smtp", "127.0.0.1", false));
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    s.Modo = TRichiestaStampa::Nessuna;
    s.Mail.Attiva = true;
    s.Mail.Indirizzi = {"a@b.it"};
    s.Mail.FileExport = inst.temp + "allegato.pdf";
    // Asking for the outcome separates two answers: Esegui is true because nothing failed, while
    // Prodotto is false because a cancelled mail is no output, even with the attachment already on
    // disk.
    s.ChiediProdotto = true;
    copione->Modale("MailPlevon", [](QDialog *) { return int(mrCancel); });
    EXPECT_TRUE(s.Esegui());
    EXPECT_FALSE(s.Prodotto());
    EXPECT_TRUE(TestoPDF(s.Mail.FileExport).contains("ROSSI MARIO"));
}

// Modo is left at its default, which is the preview. The window takes its title from TitoloStampa.
TEST_F(Plevon, Anteprima)
{
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    // Set inside the callback, so that a window that never opened is caught by the check after
    // Esegui.
    bool vista = false;
    copione->Modale("AnteprimaPlevon", [&](QDialog *d) {
        vista = true;
        EXPECT_EQ(d->windowTitle(), QString("Elenco appuntamenti"));
        EXPECT_NE(qobject_cast<QPrintPreviewDialog *>(d), nullptr);
        return int(mrCancel);
    });
    EXPECT_TRUE(s.Esegui());
    EXPECT_TRUE(vista);
    EXPECT_EQ(tabelleTemporanee(), 0);
}

TEST_F(Plevon, ProgettazioneSalvaIlProgetto)
{
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    s.Modo = TRichiestaStampa::Progettazione;
    copione->Modale("DesignReportForm", [&](QDialog *d) {
        auto *edit = d->findChild<QPlainTextEdit *>("EditProgetto");
        // With no project on disk the designer opens on a generated one: the title comes from
        // TitoloStampa and each label starts out as the column's own name.
        EXPECT_TRUE(edit->toPlainText().startsWith("PLEVON 1\nTITOLO|Elenco appuntamenti\n"));
        EXPECT_TRUE(edit->toPlainText().contains("COLONNA|PAZIENTE|PAZIENTE|10|S"));
        edit->setPlainText("PLEVON 1\nTITOLO|Nuovo titolo\nCOLONNA|PAZIENTE|Paziente\n");
        d->findChild<QPushButton *>("ButtonSalva")->click();
        return int(mrCancel);
    });
    EXPECT_TRUE(s.Esegui());
    VerificaCopione();
    QFile f(inst.bin + "Report/Appuntamenti.lst");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString("PLEVON 1\nTITOLO|Nuovo titolo\nCOLONNA|PAZIENTE|Paziente\n"));

    // the saved project is used by the next print
    TRichiestaStampa s2(tabX.get());
    // A new request with the same data reads the saved file. It lists PAZIENTE alone, so the times
    // disappear from the page.
    appuntamenti(s2);
    const QString t = pdf(s2);
    EXPECT_TRUE(t.contains("Nuovo titolo"));
    EXPECT_FALSE(t.contains("08:30"));

    // closing with changes asks first
    TRichiestaStampa s3(tabX.get());
    appuntamenti(s3);
    s3.Modo = TRichiestaStampa::Progettazione;
    copione->Modale("DesignReportForm", [&](QDialog *d) {
        d->findChild<QPlainTextEdit *>("EditProgetto")->appendPlainText("TOTALE|IMPORTO");
        d->findChild<QPushButton *>("ButtonChiudi")->click();
        // The click on ButtonChiudi has already asked its question and closed the window when this
        // runs. mrCancel is answered only if the window was rejected and is hidden; mrNone marks
        // any other state.
        return d->result() == QDialog::Rejected && !d->isVisible() ? int(mrCancel) : int(mrNone);
    });
    // Queued after the window but before Esegui, which sets everything off. The answer no drops
    // the added line and lets the designer close.
    copione->Messaggio("Salvare le modifiche al progetto?", mrNo);
    EXPECT_TRUE(s3.Esegui());
}

// Hands requests straight to the library's exported function, since TRichiestaStampa would not
// build these. They cover a table outside the temporary ones, a UNION added after an acceptable
// name, a bad rows table beside an acceptable head table, a parameter that is not set and a
// truncated envelope.
TEST_F(Plevon, RichiestaNonValidaRifiutata)
{
    // Only the temporary tables of a print are read: anything else is an error.
    struct {
        QString richiesta;
        QString errore;
    } casi[] = {
        {"<RVMForm><ParametroArchivio>Archivio Curavel</ParametroArchivio><SQLStampa>SELECT * FROM "
         "UTENTI</SQLStampa></RVMForm>",
         "Tabella di stampa non valida: UTENTI"},
        {"<RVMForm><ParametroArchivio>Archivio Curavel</ParametroArchivio><SQLStampa>SELECT * FROM TMP_ST_USER1_1 "
         "UNION SELECT * FROM X</SQLStampa></RVMForm>",
         "SQLStampa non valida"},
        {"<RVMForm><ParametroArchivio>Archivio "
         "Curavel</ParametroArchivio><TabellaTestate>TMP_ST_USER1_1_T</TabellaTestate>"
         "<TabellaRighe>CLIENTI</TabellaRighe></RVMForm>",
         "Tabella di stampa non valida: CLIENTI"},
        {"<RVMForm><ParametroArchivio>Archivio Inesistente</ParametroArchivio></RVMForm>",
         "Parametro \"Archivio Inesistente\" non impostato"},
        {"<RVMForm><A>", "Richiesta non valida"},
    };
    // Has to outlive f: the function pointer is valid only while the library stays loaded.
    LibreriaPerChiamata lib(QString::fromLatin1(LibreriaStampe));
    auto f = reinterpret_cast<FunzShowPlevon11UniFormD>(lib.Funzione("ShowPlevon11UniFormD"));
    ASSERT_NE(f, nullptr);
    for (const auto &c : casi) {
        // A fresh buffer for each case, so a message can't be left over from the one before. The
        // library receives the size along with it, answers -1 on failure and writes the reason
        // here.
        char errore[512] = "";
        EXPECT_EQ(f(1, 0, c.richiesta.toUtf8().constData(), errore, sizeof errore), -1) << c.richiesta.toStdString();
        // Only the start is compared, because the library may add detail after it.
        EXPECT_TRUE(QString::fromUtf8(errore).startsWith(c.errore)) << errore;
    }
}

TEST_F(Plevon, ErroreDellaLibreriaMostrato)
{
    // the archive parameter of the user is gone: the library fails and says why
    inst.SQLUtenti("DELETE FROM TABPLIMBAR WHERE PARAMETRO='Archivio Curavel'");
    // The context connected in SetUp, before the parameter was deleted, so the temporary tables
    // can still be created. The failure comes later, when the library looks the parameter up for
    // itself.
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    // Appends the library's own reason to the general message.
    s.DettaglioErrore = true;
    copione->Messaggio("Errore nell'accesso alla DLL Plevon:\r\nParametro \"Archivio Curavel\" non impostato");
    EXPECT_FALSE(s.Esegui());
    EXPECT_EQ(tabelleTemporanee(), 0);
}
