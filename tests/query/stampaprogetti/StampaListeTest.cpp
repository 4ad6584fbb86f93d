// The answer printed record by record through the report library's list
// interface: the calls the recording stand-in receives (names, types,
// values, the variables declared again after a page break, the totals only
// with totals), a record that no page can hold, a missing project, and the
// real library's PDF read back.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "PartiQuery.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/ParametriQuery.h"
#include "query/QueryForm.h"
#include "query/StampaListe.h"
#include "query/TitStForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class StampaListe : public ConContesto {
protected:
    void SetUp() override
    {
        InstallaApritoriQuery();
        inst.SQLArchivio("CREATE TABLE QPRN (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, COGNOME VARCHAR(30), "
                         "IMPORTO NUMERIC(15,2), SEDUTE INTEGER, DATA DATE, NOTE BLOB SUB_TYPE 1)");
        // The amounts are chosen for their running total: 1234.25, then 1234.25 + 10.5 = 1244.75,
        // then 1244.75 + 0.25 = 1245.00. The tests look for these sums, so changing an amount here
        // means changing them there as well.
        inst.SQLArchivio("INSERT INTO QPRN VALUES ('1', 'ROSSI', 1234.25, 3, '2024-01-15', 'prima nota')");
        // The doubled quote is SQL's way to write D'AMICO. The NULL date shows how a missing value
        // is sent: an empty string that keeps the date type.
        inst.SQLArchivio("INSERT INTO QPRN VALUES ('2', 'D''AMICO', 10.5, 1, NULL, NULL)");
        inst.SQLArchivio("INSERT INTO QPRN VALUES ('3', 'BIANCHI', 0.25, 2, '2023-12-31', NULL)");
        ApriContesto();
    }
    // The window on QPRN with its answer, IMPORTO totalled with grouped digits.
    void conRisposta(const std::function<void(TIBLQueryForm &)> &azione)
    {
        // The handler is registered before the window is opened, because the action has to run
        // while the window is up. An ASSERT that fails in the action leaves only that lambda: the
        // handler still returns mrOk and the lines after conRisposta still run.
        copione->Modale("IBLQueryForm", [&](QDialog *d) {
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            Parte<QPushButton>(f, "ButtonEseguiInterrogazione")->click();
            EXPECT_TRUE(f->RispostaAperta());
            // Code 11 totals the column and prints it as amounts. SenzaTotaliNienteRigaTotali sets
            // 0 to take the total away, and the Paradox test uses 10, a total without grouping.
            f->Motore()->ImpostaCodice(f->IndiceCampoRisposta("IMPORTO"), 11);
            // Each action starts with the generated project marked as stale, so a test that finds
            // the mark set knows that its own call set it.
            f->UltimaStampa().ProgettoReportAttuale = false;
            azione(*f);
            return mrOk;
        });
        TTabXForm *t = dm->TabX();
        ApriQueryIBConnessione("QPRN", t->IBTransaction1(), t->IBDatabase1(), inst.bin, inst.temp, inst.ditta, false,
                               {}, 0);
        VerificaCopione();
    }
    OpzioniStampaLista opzioni(const QString &titolo = QStringLiteral("Elenco pazienti"))
    {
        // The title and the note come back in the recorded calls as the variables Titolo and Note,
        // and in the PDF as text, so their wording is part of what the tests expect.
        OpzioniStampaLista o;
        o.Titolo = titolo;
        o.Note = QStringLiteral("Nota di prova");
        return o;
    }
};

QStringList chiamate(const Sostituto &s)
{
    QFile f(s.file + ".liste");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList r = QString::fromUtf8(f.readAll()).split('\n');
    r.removeAll(QString());
    return r;
}

void copioneSostituto(const Sostituto &s, const QString &testo)
{
    QFile f(s.file + ".copione");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo.toUtf8());
}

// Keeps only the part before the first bar, so "LlPrint|1" becomes "LlPrint". Counting whole names
// keeps LlPrint apart from LlPrintFields and LlPrintEnd, which begin the same way.
QStringList soloNomi(const QStringList &c)
{
    QStringList r;
    for (const QString &x : c)
        r << x.section('|', 0, 0);
    return r;
}

// The type codes in decimal, as the recorded calls carry them: T is 268435456, N is 134217728 and
// D is 67108866. The expected lines pair T with texts, N with numbers and D with the date.
const QString T = QString::number(0x10000000), N = QString::number(0x08000000), D = QString::number(0x04000002);

} // namespace

// Two records a page: the third finds the page full, the variables are
// declared again, a new page starts and the record goes again; the totals
// line follows the last record with TipoRiga "TOTALI" and the final total.
TEST_F(StampaListe, ChiamateDellaStampaAvanzata)
{
    Sostituto plevon(inst, "libPlevon.so");
    copioneSostituto(plevon, "righe=2");
    conRisposta([&](TIBLQueryForm &f) {
        const QString progetto = FileProgettoGenerato();
        ASSERT_TRUE(CreaFileLSTAvanzato(f, progetto, false, FontStampa{}));
        EXPECT_TRUE(f.UltimaStampa().ProgettoReportAttuale);
        QDir().mkpath(f.Impostazioni().CartellaLavoro + "Stampe");
        // An empty work file is planted in the Stampe folder so that the check after the print can
        // see that the print removes it.
        QFile lavoro(f.Impostazioni().CartellaLavoro + "Stampe/RVMTemp.lst");
        ASSERT_TRUE(lavoro.open(QIODevice::WriteOnly));
        lavoro.close();
        StampaReportLstAvanzato(f, 512, progetto, opzioni());
        // Writing the project set the mark and the print clears it again, so a later print without
        // a named project has to generate a new one.
        EXPECT_FALSE(f.UltimaStampa().ProgettoReportAttuale);
        EXPECT_FALSE(QFile::exists(f.Impostazioni().CartellaLavoro + "Stampe/RVMTemp.lst"));

        const QStringList c = chiamate(plevon);
        // A date is sent as the count of days from 30 December 1899: 15 January 2024 becomes
        // 45306.
        const QString giorno1 = QString::number(QDate(1899, 12, 30).daysTo(QDate(2024, 1, 15)));
        // The calls for one record: its columns in the answer's order, then the kind of row, then
        // the running total. On the first record the total equals the amount itself, 1234,25. The
        // values are raw, with a decimal comma and no grouping, since the format belongs to the
        // project.
        const QStringList record1 = {
            "LlDefineFieldStart|1",
            "LlDefineFieldExtA|1|CODICE|1|" + T + "|(null)",
            "LlDefineFieldExtA|1|COGNOME|ROSSI|" + T + "|(null)",
            "LlDefineFieldExtA|1|IMPORTO|1234,25|" + N + "|(null)",
            "LlDefineFieldExtA|1|SEDUTE|3|" + N + "|(null)",
            "LlDefineFieldExtA|1|DATA|" + giorno1 + "|" + D + "|(null)",
            "LlDefineFieldExtA|1|NOTE|prima nota|" + T + "|(null)",
            "LlDefineFieldExtA|1|TipoRiga|DETTAGLI|" + T + "|(null)",
            "LlDefineFieldExtA|1|Totale.IMPORTO|1234,25|" + N + "|(null)",
        };
        const QStringList variabili = {
            "LlDefineVariableStart|1",
            "LlDefineVariableExtA|1|NumeraPagine|Si|" + T + "|(null)",
            "LlDefineVariableExtA|1|Titolo|Elenco pazienti|" + T + "|(null)",
            "LlDefineVariableExtA|1|Note|Nota di prova|" + T + "|(null)",
        };
        // The first record is declared twice: once before the print starts, together with the
        // variables, and again after the first LlPrint, this time followed by LlPrintFields, which
        // prints it.
        QStringList attese =
            QStringList{"LlJobOpen|-1", "LlSetDlgboxMode|1|10", "LlSetOption|1|20|1"} + variabili + record1 +
            QStringList{"LlPrintWithBoxStartA|1|2|" + progetto + "|512|2|0|Stampa in corso...",
                        "LlPrintSetOption|1|0|-32768", "LlPrintOptionsDialogA|1|0|Configurazione parametri di stampa",
                        "LlPrint|1", "LlPrintSetBoxTextA|1|Preparazione alla stampa in corso...|33"} +
            record1 + QStringList{"LlPrintFields|1|0"};
        ASSERT_GE(c.size(), attese.size());
        EXPECT_EQ(c.mid(0, attese.size()), attese);

        // the third record: page full, variables again, new page, the same fields again
        const int terzo = int(c.indexOf("LlDefineFieldExtA|1|CODICE|3|" + T + "|(null)"));
        ASSERT_GT(terzo, 0);
        const int piena = int(c.indexOf("LlPrintFields|1|-998", terzo));
        ASSERT_GT(piena, terzo);
        // Six calls follow the refusal: the four that declare the variables, the new page and the
        // accepted row. No field is declared in between, so the row goes out again with the values
        // already set.
        EXPECT_EQ(c.mid(piena + 1, 6), variabili + QStringList({"LlPrint|1", "LlPrintFields|1|0"}));
        EXPECT_TRUE(c.contains("LlDefineFieldExtA|1|Totale.IMPORTO|1244,75|" + N + "|(null)"));
        EXPECT_TRUE(c.contains("LlDefineFieldExtA|1|DATA||" + D + "|(null)"));

        // the totals line: empty values, TOTALI and the final total
        const int totali = int(c.indexOf("LlDefineFieldExtA|1|TipoRiga|TOTALI|" + T + "|(null)"));
        ASSERT_GT(totali, piena);
        // The final total is 1244,75 + 0,25 = 1245,00. It must follow TipoRiga directly, as the
        // running total does on a detail row.
        EXPECT_EQ(c[totali + 1], "LlDefineFieldExtA|1|Totale.IMPORTO|1245,00|" + N + "|(null)");
        // The comparison runs to the end of the list, so it also proves that nothing is called
        // after the job is closed. The preview's files are deleted before that.
        EXPECT_EQ(c.mid(totali + 2), QStringList({"LlPrintFields|1|0", "LlPrintFieldsEnd|1", "LlPrintEnd|1|0",
                                                  "LlPreviewDisplayA|1|" + progetto + "||0",
                                                  "LlPreviewDeleteFilesA|1|" + progetto + "|", "LlJobClose|1"}));
        // Three records at two a page need two pages, and the totals line finds room on the second
        // beside the third record.
        EXPECT_EQ(soloNomi(c).count("LlPrint"), 2);
    });
}

// Without a totalled field nothing is totalled and TipoRiga is not declared
// after the last record; the one-record view never prints totals.
TEST_F(StampaListe, SenzaTotaliNienteRigaTotali)
{
    Sostituto plevon(inst, "libPlevon.so");
    conRisposta([&](TIBLQueryForm &f) {
        f.Motore()->ImpostaCodice(f.IndiceCampoRisposta("IMPORTO"), 0);
        const QString progetto = FileProgettoGenerato();
        ASSERT_TRUE(CreaFileLSTAvanzato(f, progetto, false, FontStampa{}));
        StampaReportLstAvanzato(f, 512, progetto, opzioni());
        QStringList c = chiamate(plevon);
        EXPECT_FALSE(c.join('\n').contains("TOTALI"));
        EXPECT_FALSE(c.join('\n').contains("Totale."));
        // One call for each of the three records: no page fills up, so none is repeated, and there
        // is no further call for a totals line.
        EXPECT_EQ(soloNomi(c).count("LlPrintFields"), 3);

        // The first print's calls are removed, otherwise they would be read together with those of
        // the one-record view.
        QFile::remove(plevon.file + ".liste");
        // The total is put back so that the missing totals line below is due to the one-record
        // view and not to a column without a total.
        f.Motore()->ImpostaCodice(f.IndiceCampoRisposta("IMPORTO"), 11);
        // The one-record view shows the current row, so the first is chosen here: ROSSI is the
        // value looked for below.
        Parte<QTableView>(f, "DBGrid2")->setCurrentIndex(Parte<QTableView>(f, "DBGrid2")->model()->index(0, 0));
        Parte<QPushButton>(f, "ButtonCappotta")->click();
        ASSERT_TRUE(f.VistaUnRecord());
        // The project is written again because the columns have changed: the view prints NomeCampo
        // and Dato, one row for each field of the record.
        ASSERT_TRUE(CreaFileLSTAvanzato(f, progetto, false, FontStampa{}));
        StampaReportLstAvanzato(f, 512, progetto, opzioni());
        c = chiamate(plevon);
        EXPECT_FALSE(c.join('\n').contains("TOTALI"));
        EXPECT_TRUE(c.contains("LlDefineFieldExtA|1|NomeCampo|COGNOME|" + T + "|(null)"));
        EXPECT_TRUE(c.contains("LlDefineFieldExtA|1|Dato|ROSSI|" + T + "|(null)"));
    });
}

// A record that even a fresh page cannot hold is not sent for ever: the
// print stops with a message, ends and closes the job.
TEST_F(StampaListe, RecordPiuAltoDiUnaPagina)
{
    Sostituto plevon(inst, "libPlevon.so");
    copioneSostituto(plevon, "righe=0");
    conRisposta([&](TIBLQueryForm &f) {
        const QString progetto = FileProgettoGenerato();
        ASSERT_TRUE(CreaFileLSTAvanzato(f, progetto, false, FontStampa{}));
        // The message is announced before the print because it appears while the print is still
        // running.
        copione->Messaggio(MsgRecordTroppoAlto);
        StampaReportLstAvanzato(f, 512, progetto, opzioni());
        const QStringList c = chiamate(plevon);
        // The row is tried once on the first page and once on a fresh one, which makes two
        // LlPrintFields and two LlPrint. A higher count would mean that the print goes on opening
        // pages for a row that never fits.
        EXPECT_EQ(soloNomi(c).count("LlPrintFields"), 2);
        EXPECT_EQ(soloNomi(c).count("LlPrint"), 2);
        EXPECT_EQ(c.last(), "LlJobClose|1");
        EXPECT_TRUE(soloNomi(c).contains("LlPrintEnd"));
        EXPECT_FALSE(f.UltimaStampa().ProgettoReportAttuale);
    });
}

// A missing project is told and the options dialog still follows; cancelled,
// nothing is printed. A title longer than the library's buffer is cut.
TEST_F(StampaListe, ProgettoMancanteEOpzioniAnnullate)
{
    Sostituto plevon(inst, "libPlevon.so");
    copioneSostituto(plevon, "annulla");
    conRisposta([&](TIBLQueryForm &f) {
        // a project the library refuses: two lines in this window
        const QString generato = FileProgettoGenerato();
        ASSERT_TRUE(CreaFileLSTAvanzato(f, generato, false, FontStampa{}));
        // These instructions replace the earlier ones whole, so annulla is repeated for the
        // options dialog that follows the refusal.
        copioneSostituto(plevon, "avvio=-1\nannulla");
        copione->Messaggio("Attenzione: il file " + generato +
                           " non è un report valido per questa query\r\n"
                           "Sugg.: controllare i campi con totali alla fine.");
        StampaReportLstAvanzato(f, 512, generato, opzioni());
        VerificaCopione();
        // The refused print's calls are removed so that the checks below see only the print with
        // the missing file.
        QFile::remove(plevon.file + ".liste");
        copioneSostituto(plevon, "annulla");

        const QString progetto = f.Impostazioni().CartellaBin + "Report/Manca.lst";
        copione->Messaggio("Attenzione: file " + progetto + " non trovato, impossibile continuare");
        StampaReportLstAvanzato(f, 512, progetto, opzioni(QString(300, 'x')));
        const QStringList c = chiamate(plevon);
        EXPECT_TRUE(soloNomi(c).contains("LlPrintOptionsDialogA"));
        // The names are compared whole, so the LlPrintOptionsDialogA found just above does not
        // count as a print. The job is still closed, as the last call shows.
        EXPECT_FALSE(soloNomi(c).contains("LlPrint"));
        EXPECT_FALSE(soloNomi(c).contains("LlPrintEnd"));
        // Of the 300 characters in the title 255 are sent; the last 45 are dropped.
        EXPECT_TRUE(c.contains("LlDefineVariableExtA|1|Titolo|" + QString(255, 'x') + "|" + T + "|(null)"));
        EXPECT_EQ(c.last(), "LlJobClose|1");
    });
}

// The real library on a machine without a printer: "Stampante" says so and
// what to do instead, printing nothing; the preview's print is a PDF file
// proposed in the user's documents folder under the print's title.
TEST_F(StampaListe, SenzaStampanteAnteprimaEPdfNeiDocumenti)
{
    // With a default printer the message expected below would not appear, so the test is skipped
    // there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    conRisposta([&](TIBLQueryForm &f) {
        const QString progetto = FileProgettoGenerato();
        ASSERT_TRUE(CreaFileLSTAvanzato(f, progetto, false, FontStampa{}));
        copione->Modale("OpzioniStampaLista", [&](QDialog *d) {
            d->findChild<QRadioButton *>("RadioStampante")->setChecked(true);
            return int(QDialog::Accepted);
        });
        copione->Messaggio("Nessuna stampante predefinita\r\n"
                           "Usare l'anteprima di stampa, oppure stampare su un file PDF.");
        StampaReportLstAvanzato(f, 512, progetto, opzioni());
        // The script is checked between the two prints, so that a dialog left over from the first
        // is not taken for one of the second.
        VerificaCopione();

        QString proposto;
        copione->Modale("OpzioniStampaLista", [&](QDialog *d) {
            d->findChild<QRadioButton *>("RadioAnteprima")->setChecked(true);
            return int(QDialog::Accepted);
        });
        copione->Modale("AnteprimaLista", [&](QDialog *d) {
            // The proposed name is read from the preview's own printer. The preview is then
            // cancelled, so the test writes no file in the documents folder.
            proposto = static_cast<QPrintPreviewDialog *>(d)->printer()->outputFileName();
            return int(mrCancel);
        });
        StampaReportLstAvanzato(f, 512, progetto, opzioni("Elenco: pazienti/2024"));
        VerificaCopione();
        // The colon and the slash of the title each become an underscore, while the space stays:
        // "Elenco: pazienti/2024" gives "Elenco_ pazienti_2024.pdf".
        EXPECT_EQ(proposto, QDir(documenti).filePath("Elenco_ pazienti_2024.pdf"));
    });
}

// The real library: the generated project printed to a PDF file, read back.
TEST_F(StampaListe, PdfDellaStampaAvanzata)
{
    ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
    const QString pdf = inst.temp + "risposta.pdf";
    conRisposta([&](TIBLQueryForm &f) {
        const QString progetto = FileProgettoGenerato();
        ASSERT_TRUE(CreaFileLSTAvanzato(f, progetto, false, FontStampa{}));
        copione->Modale("OpzioniStampaLista", [&](QDialog *d) {
            d->findChild<QRadioButton *>("RadioPDF")->setChecked(true);
            d->findChild<QLineEdit *>("EditFilePDF")->setText(pdf);
            return int(QDialog::Accepted);
        });
        StampaReportLstAvanzato(f, 512, progetto, opzioni());
    });
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    // The last "-" sends the text to standard output, and -layout keeps words of one printed line
    // together. The pdftotext program must be installed: if it cannot start, the wait below
    // returns false and the test fails.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    // The PDF shows the project's formats at work: the amount sent as 1234,25 is printed as
    // 1.234,25, and the day count 45306 as 15/01/2024.
    for (const char *atteso : {"Elenco pazienti", "Nota di prova", "CODICE", "COGNOME", "ROSSI", "D'AMICO", "BIANCHI",
                               "1.234,25", "1.245,00", "15/01/2024", "Pagina n° 1"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    // On request the first page is also saved as a PNG image at 60 dots per inch, in the folder
    // the variable names, to be looked at by eye. Nothing is checked on it.
    if (qEnvironmentVariableIsSet("CURAVEL_IMMAGINI"))
        QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf,
                                       qEnvironmentVariable("CURAVEL_IMMAGINI") + "/stampa_lista"});
}

// The text lines of the paged tables with the "TEXT" template: one call a
// line, the page's number as a variable; a full page starts a new one
// without declaring again. A named template that is not there is told.
TEST_F(StampaListe, RigheDiTestoConIlModelloTEXT)
{
    Sostituto plevon(inst, "libPlevon.so");
    copioneSostituto(plevon, "righe=2");
    const QString testate = inst.temp + "STAMPE/TEXT/TESTATT/TESTATT.DB";
    const QString righe = inst.temp + "STAMPE/TEXT/RIGHET/RIGHET.DB";
    QDir().mkpath(QFileInfo(testate).path());
    QDir().mkpath(QFileInfo(righe).path());
    TabellaParadox::Crea(testate, {{"NumeroPagina", TipoCampoParadox::Breve, 0}}, 1, {{1}, {2}});
    // At two rows a page the three lines of page 1 overflow once. That gives three LlPrint (page
    // 1, its continuation, page 2) and five LlPrintFields (four lines and one sent again).
    TabellaParadox::Crea(righe,
                         {{"NumeroPagina", TipoCampoParadox::Breve, 0},
                          {"NumeroRiga", TipoCampoParadox::Numero, 0},
                          {"TipoRiga", TipoCampoParadox::Breve, 0},
                          {"Descrizione", TipoCampoParadox::Alfa, 136}},
                         2,
                         {{1, 1.0, QVariant(), "|riga uno|"},
                          {1, 2.0, QVariant(), "|riga due|"},
                          {1, 3.0, QVariant(), "|riga tre|"},
                          {2, 1.0, QVariant(), "|pagina due|"}});
    conRisposta([&](TIBLQueryForm &f) {
        StampaReportCrystal(f, f.Impostazioni().CartellaBin + "report/TEXT.rpt", testate, righe, opzioni());
        const QStringList c = chiamate(plevon);
        ASSERT_FALSE(c.isEmpty());
        // the account's own file, never one name in a shared folder
        const QString progetto = CartellaPropriaAccount() + "TEXT.lst";
        EXPECT_TRUE(c.contains("LlPrintWithBoxStartA|1|2|" + progetto + "|512|2|0|Stampa in corso..."))
            << c.join('\n').toStdString();
        QFile p(progetto);
        ASSERT_TRUE(p.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(p.readAll()).contains("CARATTERE|Courier New|8|"));
        // The line is accepted with or without its outer bars.
        EXPECT_TRUE(c.contains("LlDefineFieldExtA|1|Descrizione|riga tre|" + T + "|(null)") ||
                    c.contains("LlDefineFieldExtA|1|Descrizione||riga tre||" + T + "|(null)"));
        const int piena = int(c.indexOf("LlPrintFields|1|-998"));
        ASSERT_GT(piena, 0);
        // The new page follows the refusal directly. The advanced print instead declares its four
        // variable calls at this point.
        EXPECT_EQ(c[piena + 1], "LlPrint|1");
        EXPECT_EQ(c.count("LlDefineVariableExtA|1|NumeroPagina|2|" + N + "|(null)"), 1);
        EXPECT_EQ(soloNomi(c).count("LlPrint"), 3);
        EXPECT_EQ(soloNomi(c).count("LlPrintFields"), 5);

        copione->Messaggio("ATTENZIONE: directory bin errata o CRW non inizializzato");
        StampaReportCrystal(f, f.Impostazioni().CartellaBin + "report/MANCA.rpt", testate, righe, opzioni());
    });
}

// "Edita report": the generated project written when it is not current, and
// opened in the designer with the answer's fields; after a simple print only
// the sample field.
TEST_F(StampaListe, EditaReportApreIlDesigner)
{
    Sostituto plevon(inst, "libPlevon.so");
    conRisposta([&](TIBLQueryForm &f) {
        const QString progetto = FileProgettoGenerato();
        // The last print counts as an advanced one. Its project is still marked as stale by
        // conRisposta, so the button has to write it before the designer opens.
        f.UltimaStampa().TipoUltimoProgetto = 0;
        ButtonEditReportClick(f, QString(), opzioni());
        EXPECT_TRUE(QFile::exists(progetto));
        EXPECT_TRUE(f.UltimaStampa().ProgettoReportAttuale);
        QStringList c = chiamate(plevon);
        EXPECT_EQ(c.last(), "LlJobClose|1");
        EXPECT_TRUE(c.contains("LlDefineLayoutA|1|0|Design Lists|2|" + progetto));
        EXPECT_TRUE(c.contains("LlDefineFieldExtA|1|COGNOME|ROSSI|" + T + "|(null)"));

        QFile::remove(plevon.file + ".liste");
        f.UltimaStampa().TipoUltimoProgetto = 1;
        // After a simple print a name is given, and it leads to Mio.lst in the bin folder's
        // Report, not to the generated project.
        ButtonEditReportClick(f, "Mio", opzioni());
        c = chiamate(plevon);
        EXPECT_TRUE(c.contains("LlDefineFieldExtA|1|Descrizione|Riga di prova|" + T + "|(null)"));
        EXPECT_FALSE(c.join('\n').contains("COGNOME"));
        EXPECT_TRUE(
            c.contains("LlDefineLayoutA|1|0|Design Lists|2|" + f.Impostazioni().CartellaBin + "Report/Mio.lst"));
    });
}

// "&Stampa" of the window: each kind of the options dialog reaches its print.
TEST_F(StampaListe, DalPulsanteStampaAiTreTipi)
{
    Sostituto plevon(inst, "libPlevon.so");
    conRisposta([&](TIBLQueryForm &f) {
        for (int tipo : {0, 1, 2}) {
            QFile::remove(plevon.file + ".liste");
            copione->Modale("TitStForm", [&](QDialog *d) {
                auto *t = static_cast<TTitStForm *>(d);
                t->show();
                t->RadioGroup1->Voce(tipo)->click();
                // The name is typed after the kind is chosen, because choosing a kind fills or
                // empties this field itself.
                t->EditNomeReport->setText(tipo == 2 ? "TEXT" : "");
                t->OKBtn->click();
                return t->result();
            });
            Parte<QPushButton>(f, "ButtonStampa")->click();
            const QStringList c = chiamate(plevon);
            EXPECT_TRUE(soloNomi(c).contains("LlPrintEnd")) << tipo;
            if (tipo == 0)
                EXPECT_TRUE(c.contains("LlDefineFieldExtA|1|COGNOME|ROSSI|" + T + "|(null)"));
            else
                EXPECT_TRUE(
                    c.filter(QRegularExpression("^LlDefineFieldExtA\\|1\\|Descrizione\\|\\|1 +\\|ROSSI ")).size() == 1)
                    << tipo << c.join('\n').toStdString();
        }
    });
}

// The Paradox window declares its BCD fields as text and totals only floats,
// small and long integers and currency: a totalled BCD column gets no
// "Totale." field, a totalled float column does.
TEST_F(StampaListe, FinestraParadoxBCDComeTesto)
{
    Sostituto plevon(inst, "libPlevon.so");
    const QString cartella = inst.host + "PX/";
    QDir().mkpath(cartella);
    TabellaParadox::Crea(cartella + "PXBCD.DB",
                         {{"Codice", TipoCampoParadox::Alfa, 5},
                          {"Importo", TipoCampoParadox::Numero, 0},
                          {"Prezzo", TipoCampoParadox::BCD, 2}},
                         1, {{"A1", 10.5, "1.25"}, {"A2", 1.0, "2.50"}});
    // The window works on this table through a pointer, so the table is declared first and
    // outlives it.
    TabellaParadox tabella;
    tabella.Apri(cartella + "PXBCD.DB");
    TQelQueryForm f(nullptr, &tabella, inst.temp, inst.bin, inst.ditta);
    f.show();
    Parte<QPushButton>(f, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(f.RispostaAperta());
    f.Motore()->ImpostaCodice(f.IndiceCampoRisposta("Importo"), 10);
    // Both columns get the same code, so a difference between their totals can only come from the
    // field type.
    f.Motore()->ImpostaCodice(f.IndiceCampoRisposta("Prezzo"), 10);
    const QString progetto = FileProgettoGenerato();
    ASSERT_TRUE(CreaFileLSTAvanzato(f, progetto, false, FontStampa{}));
    StampaReportLstAvanzato(f, 512, progetto, opzioni());
    // The calls are read before the refused print below, so that its calls do not mix with those
    // of the good one.
    const QStringList c = chiamate(plevon);
    // a project the library refuses: the Paradox window's message has one line
    copioneSostituto(plevon, "avvio=-1\nannulla");
    copione->Messaggio("Attenzione: il file " + progetto + " non è un report valido per questa query");
    StampaReportLstAvanzato(f, 512, progetto, opzioni());
    VerificaCopione();
    QStringList prezzi;
    // Counting from 0, piece 3 of a recorded field is its value and piece 4 its type code, which
    // is the one collected here.
    for (const QString &x : c)
        if (x.startsWith("LlDefineFieldExtA|1|Prezzo|"))
            prezzi << x.section('|', 4, 4);
    // An empty list would make the next comparison pass as 0 equal to 0, so at least one Prezzo
    // field is required first.
    ASSERT_FALSE(prezzi.isEmpty());
    EXPECT_EQ(prezzi.count(T), prezzi.size());
    EXPECT_TRUE(std::any_of(c.begin(), c.end(),
                            [](const QString &x) { return x.startsWith("LlDefineFieldExtA|1|Totale.Importo|"); }));
    EXPECT_FALSE(std::any_of(c.begin(), c.end(),
                             [](const QString &x) { return x.startsWith("LlDefineFieldExtA|1|Totale.Prezzo|"); }));
    f.close();
}
