// The migration window on older installations laid out by the tests: the list
// of tables and what can be read, the operator's choices (F3, double click,
// the typed search, "Clienti PX"), and runs of the agenda importers, with the
// archive read back after each.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "FixtureImport.h"
#include "Installazione.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "migration/ImportDatiForm.h"
#include "platform/IBDatabase.h"

// Drives the import window from the outside and judges it by three things: the state in
// TabTabelle, the text of the memo and the rows read back from the archive. A test first lays out
// source files and target rows, then opens the context and builds the form, because the form makes
// its list while it is being built. In that list S is 1 for a chosen row, 0 for a deselected one
// and -1 for a source that could not be read. Expected message boxes are queued in copione before
// the action that shows them, and VerificaCopione closes the account afterwards. A few tests
// change a source file after the list exists, to reach the checks made during the run itself.
extern "C" int ShowImportDatiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TipoCampoParadox;

// ---------------------------------------------------------------- the list

TEST_F(ImportDati, ElencoCompletoTuttoSelezionatoMemoVuoto)
{
    // Together with the old archive that apri() lays out, these files make each row readable,
    // which is why no row is at -1 and the memo stays empty.
    vecchia->AltreTabelle();
    apri();
    // 89 rows are 84 Paradox tables plus the 5 read from the old archive; the next test counts the
    // 84 on their own.
    ASSERT_EQ(f->TabTabelle.size(), 89u);
    for (const RigaTabelle &r : f->TabTabelle)
        EXPECT_EQ(r.S, 1) << r.Nome.toStdString();
    EXPECT_TRUE(memo().isEmpty()) << f->MemoRiepilogo->toPlainText().toStdString();
    EXPECT_EQ(f->TabTabelle.front().Nome, "AGENDA");
    EXPECT_EQ(f->TabTabelle[1].Nome, "AGERIG.DB");
    EXPECT_EQ(f->TabTabelle[1].Percorso, "AGETEST\\AGERIG");
    // The list has its own order, not a plain sort by name: there INTFAT2 would come before
    // INTFATT, since '2' sorts before 'T'.
    EXPECT_LT(riga("INTFATT.DB"), riga("INTFAT2.DB"));
    // For a row read from the old archive the path column holds the word FIREBIRD instead of a
    // folder; the next test tells the two kinds of row apart by it.
    EXPECT_EQ(f->TabTabelle[size_t(riga("CLIENTI"))].Percorso, "FIREBIRD");
    EXPECT_EQ(f->TabTabelle.back().Nome, "VMSETT.DB");
    EXPECT_EQ(f->windowTitle(),
              "Import dati paradox - Utente: " + f->TabX()->GetNomeUser() + " - Ditta: " + inst.ditta);
    EXPECT_EQ(f->GridTabelle->currentIndex().row(), 0);
}

TEST_F(ImportDati, CartellaSenzaTabelleESenzaSeparatoreFinale)
{
    // apri() is not used here because it passes the folder name unshortened. The old archive must
    // be laid out first, since its path goes into the parameters on the next statement.
    vecchia->ArchivioVecchio();
    // the folder written without its final backslash, and holding no table
    parametri(QString(vecchia->lavoro).replace('/', '\\').chopped(1), vecchia->archivio);
    // The form takes its data module from the context, so the context has to be open before the
    // form is built.
    ApriContesto();
    f = std::make_unique<TImportDatiForm>(nullptr, contesto->CellaDataModule);
    // Kept to the end of the test, where it is compared with the memo after a refused start.
    const QStringList m = memo();
    int grigie = 0;
    for (const RigaTabelle &r : f->TabTabelle) {
        // The old archive exists, so its rows stay chosen even though the folder yields no table
        // at all.
        if (r.Percorso == "FIREBIRD") {
            EXPECT_EQ(r.S, 1) << r.Nome.toStdString();
            continue;
        }
        ++grigie;
        EXPECT_EQ(r.S, -1) << r.Nome.toStdString();
        EXPECT_TRUE(m.contains("Tabella " + r.Nome + " (" + r.Percorso + ") non accessibile")) << r.Nome.toStdString();
    }
    // Each of the 84 grey rows was found in the memo above; with exactly 84 lines in it there is
    // no room for a further message.
    EXPECT_EQ(grigie, 84);
    EXPECT_EQ(m.size(), 84);
    EXPECT_TRUE(m.contains("Tabella AGERIG.DB (AGETEST\\AGERIG) non accessibile"));
    EXPECT_TRUE(m.contains("Tabella VMSETT.DB (INITAB\\VMSETT) non accessibile"));

    // the old archive's rows deselected, select-all leaves the grey rows grey
    QTest::mouseClick(f->ButtonDeselTutto, Qt::LeftButton);
    // Both buttons move rows between 0 and 1 and pass over those at -1: AGENDA goes 1, 0, 1 and,
    // after the next click, 0, while AGETEST.DB stays at -1 throughout.
    QTest::mouseClick(f->ButtonSelTutto, Qt::LeftButton);
    EXPECT_EQ(s("AGETEST.DB"), -1);
    EXPECT_EQ(s("AGENDA"), 1);
    QTest::mouseClick(f->ButtonDeselTutto, Qt::LeftButton);
    EXPECT_EQ(s("AGETEST.DB"), -1);
    EXPECT_EQ(s("AGENDA"), 0);
    // With AGENDA at 0 and AGETEST.DB at -1 neither counts as chosen. The script holds this single
    // box, so the question about starting the import must not come up.
    copione->Messaggio("Selezionare almeno una tabella da importare");
    QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(memo(), m); // the memo keeps its text
}

// A missing older archive is only reported: never laid down as an empty one.
TEST_F(ImportDati, ArchivioVecchioMancanteNonVieneCreato)
{
    vecchia->AltreTabelle();
    // ArchivioVecchio() is not called, so the parameter names a file that nothing has created.
    const QString mancante = vecchia->lavoro + "nessuno/vecchio.fdb";
    // The folder does exist, so an attempt to create the archive would not fail for want of a
    // directory; that gives the later check on the file its meaning.
    QDir().mkpath(vecchia->lavoro + "nessuno");
    parametri(vecchia->lavoro, mancante);
    ApriContesto();
    // Queued ahead of the constructor, because the box appears while the form is being built.
    copione->Messaggio("Errore apertura archivio:\r\n" + mancante +
                       ": il file non esiste (controllare \"Archivio Vintrel Old\" in Personalizzazioni, pagina "
                       "Percorsi).");
    f = std::make_unique<TImportDatiForm>(nullptr, contesto->CellaDataModule);
    VerificaCopione();
    EXPECT_FALSE(QFile::exists(mancante));
    EXPECT_FALSE(f->TabX()->IBDatabase2()->Connected());
    // The five rows that depend on the old archive turn grey with a wording of their own,
    // "(archivio vintrel) non trovata", where a Paradox file gives its path and "non accessibile".
    for (const char *n : {"AGENDA", "CLIENTI", "CONFSMS", "FTPPARAM", "RICHIAMI"}) {
        EXPECT_EQ(s(n), -1) << n;
        EXPECT_TRUE(memo().contains(QString("Tabella %1 (archivio vintrel) non trovata").arg(n))) << n;
    }
    // The two sources are judged apart: losing the archive does not grey a Paradox table.
    EXPECT_EQ(s("AGETEST.DB"), 1);
}

TEST_F(ImportDati, F3DoppioClickERicercaDigitata)
{
    vecchia->AltreTabelle();
    // Removed before apri(), because a row turns grey when the list is built. A file removed later
    // leaves its row at 1 until the run, as SorgenteSparitaDopoLElenco shows.
    QFile::remove(vecchia->File("INITAB\\ASL\\", "ASL.DB"));
    apri();
    EXPECT_EQ(memo(), QStringList{"Tabella ASL.DB (INITAB\\ASL\\) non accessibile"});
    QTableView *g = f->GridTabelle;
    g->setFocus();
    // a grey row does not change
    g->setCurrentIndex(f->SourceTabelle->index(riga("ASL.DB"), 0));
    // A release with no press before it is enough to toggle a row, so the window acts on the key
    // going up; scegli() relies on the same.
    QTest::keyRelease(g, Qt::Key_F3);
    EXPECT_EQ(s("ASL.DB"), -1);
    // The signal is emitted directly, which spares the test from working out where the cell lies
    // on screen.
    emit g->doubleClicked(g->currentIndex());
    EXPECT_EQ(s("ASL.DB"), -1);
    // a chosen row toggles, by F3 and by double click
    g->setCurrentIndex(f->SourceTabelle->index(riga("AZIONE.DB"), 0));
    // From 1, F3 takes the row to 0 and the double click brings it back to 1, so both ways act on
    // the same state.
    QTest::keyRelease(g, Qt::Key_F3);
    EXPECT_EQ(s("AZIONE.DB"), 0);
    emit g->doubleClicked(g->currentIndex());
    EXPECT_EQ(s("AZIONE.DB"), 1);

    // typed f, a, t in the Nome column: the first name that begins so
    g->setCurrentIndex(f->SourceTabelle->index(0, 0));
    // Lower-case letters find upper-case names. The three keys build up one prefix, and the active
    // timer shows that the text is still remembered.
    QTest::keyClicks(g, "fat");
    EXPECT_EQ(g->currentIndex().row(), riga("FATTUR2.DB"));
    EXPECT_TRUE(f->TimerRicerca->isActive());
    // a blank stops the search until the text is forgotten
    QTest::keyClicks(g, " r");
    // Had the blank been ignored or cleared the text, the r could have moved the cursor to
    // RATE.DB; it stays on FATTUR2.DB.
    EXPECT_EQ(g->currentIndex().row(), riga("FATTUR2.DB"));
    // Once the timer has fired the typed text is gone, so the next r starts a new search and
    // reaches RATE.DB.
    ASSERT_TRUE(FaiScattare(f->TimerRicerca));
    EXPECT_FALSE(f->TimerRicerca->isActive());
    QTest::keyClicks(g, "r");
    EXPECT_EQ(g->currentIndex().row(), riga("RATE.DB"));
    // in another column nothing moves
    ASSERT_TRUE(FaiScattare(f->TimerRicerca));
    // The earlier r was forgotten just before this, so the s stands alone as a search text and the
    // column is what keeps the cursor on row 0.
    g->setCurrentIndex(f->SourceTabelle->index(0, 1));
    QTest::keyClicks(g, "s");
    EXPECT_EQ(g->currentIndex().row(), 0);
}

TEST_F(ImportDati, ClientiPXRicostruisceLElenco)
{
    vecchia->AltreTabelle();
    QFile::remove(vecchia->File("INITAB\\ASL\\", "ASL.DB"));
    // Without this file the Paradox form of the row is grey, so the switch shows in the memo as
    // well as in the list.
    QFile::remove(vecchia->File("CLIENTI\\", "CLIENTI.DB"));
    apri();
    // The position is kept because the switch must replace the row in its place: CLIENTI.DB has to
    // turn up at the same index and the list must stay at 89 rows.
    const int r = riga("CLIENTI");
    ASSERT_GE(r, 0);
    // Leaves AGERIG.DB at 0, so that finding it at 1 after the switch proves the choices were
    // reset.
    scegli({"AGETEST.DB"});
    f->CheckClientiPX->click();
    EXPECT_EQ(riga("CLIENTI"), -1);
    EXPECT_EQ(riga("CLIENTI.DB"), r);
    EXPECT_EQ(f->TabTabelle[size_t(r)].Percorso, "CLIENTI\\");
    EXPECT_EQ(f->TabTabelle.size(), 89u);
    // The memo is written afresh, not added to: the ASL.DB line made by the first list appears
    // once, followed by the new one in list order.
    EXPECT_EQ(memo(), (QStringList{"Tabella ASL.DB (INITAB\\ASL\\) non accessibile",
                                   "Tabella CLIENTI.DB (CLIENTI\\) non accessibile"}));
    EXPECT_EQ(s("AGERIG.DB"), 1); // every choice back to 1
    // Switching back restores the archive row, which is readable, and its line about the missing
    // file goes with it.
    f->CheckClientiPX->click();
    EXPECT_EQ(riga("CLIENTI"), r);
    EXPECT_EQ(memo(), QStringList{"Tabella ASL.DB (INITAB\\ASL\\) non accessibile"});
}

// ---------------------------------------------------------------- runs

TEST_F(ImportDati, CorsaDiSoliMessaggiERispostaNo)
{
    vecchia->AltreTabelle();
    apri();
    scegli({"AGENDA", "AMMORT.DB", "VMSETT.DB"});
    // No at the first question ends the matter: no further box is scripted, and the memo does not
    // even get its opening line.
    copione->Messaggio("Avviare l'importazione delle 3 tabelle selezionate?", mrNo);
    QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    EXPECT_TRUE(memo().isEmpty());

    // The choice made before the No still stands, so nothing is selected again. These three rows
    // have no import behind them: each leaves one line, and the run still counts as completed.
    importa("Avviare l'importazione delle 3 tabelle selezionate?");
    EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", "Elaborazione di import AGENDA da implementare",
                                   "Elaborazione di import AMMORT.DB da implementare",
                                   "Elaborazione di import VMSETT.DB da implementare", "Fine elaborazione"}));
    // isVisibleTo asks whether the panel would show if the form did, so the answer does not depend
    // on the form being on screen.
    EXPECT_FALSE(f->PanelImportDati2->isVisibleTo(f.get()));
    // The label keeps its last text after the run, and it counts the chosen rows, 3 of 3, not the
    // 89 in the list.
    EXPECT_EQ(f->LabelProgresso1->text(), "Tabella VMSETT.DB (3 di 3)");
    EXPECT_EQ(f->BarraProgresso1->value(), 100);
    // scegli() left the cursor on VMSETT.DB, the last row; the run brings it back to the first.
    EXPECT_EQ(f->GridTabelle->currentIndex().row(), 0);

    // A second run in the same window: one chosen row changes the question to the singular, and
    // the memo starts over without the lines of the first run.
    scegli({"COGEN.DB"});
    importa("Avviare l'importazione della tabella selezionata?");
    EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", "Elaborazione di import COGEN.DB da implementare",
                                   "Fine elaborazione"}));
}

// Five tables, the third refused: the first two replaced, the third as it
// was, the last two untouched; the run stops without its closing lines.
TEST_F(ImportDati, CorsaDiCinqueTabelleLaTerzaFallisce)
{
    vecchia->AltreTabelle();
    // This row and the sheet below share number 1, so the cleaning of orphan rows in the AGETEST
    // step leaves it in place.
    vecchia->AGERIG({{1, o(8, 30), 1, d(2020, 3, 2), "A", "VIS", "C1", QVariant(), "P", "prima", 1, d(2020, 3, 1),
                      "Rossi", "0444"}});
    vecchia->AGETEST({{1, d(2020, 3, 2), "P1", 15, 0, 1}});
    // a code longer than the column: its INSERT is refused
    vecchia->Tabella("INITAB\\C1PAPP\\", "C1PAPP.DB", CampiC1PAPP(), 1, {{"A", "Prima"}, {"TROPPOLUNGO12", "Seconda"}});
    vecchia->Tabella("INITAB\\COLORI\\", "COLORI.DB", CampiCOLORI(), 1, {{"R", 255, "Rosso"}});
    vecchia->Tabella("INITAB\\PROFAPP\\", "PROFAPP.DB", CampiPROFAPP(), 1, {{"NEW", "Nuovo", 15, "", "", true}});
    // These old rows are the witnesses: OLD must come back after C1PAPP is undone, while V and OLD
    // in the next two tables must never be touched. AGERIG and AGETEST hold nothing beforehand, so
    // the question does not name them.
    inst.SQLArchivio("INSERT INTO C1PAPP (CODICE, DESCRIZIONE) VALUES ('OLD', 'Di prima')");
    inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('V', 1, 'Verde')");
    inst.SQLArchivio("INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('OLD', 'Di prima')");
    apri();
    scegli({"AGERIG.DB", "AGETEST.DB", "C1PAPP.DB", "COLORI.DB", "PROFAPP.DB"});
    importa("Avviare l'importazione delle 5 tabelle selezionate?", {"Elaborazione fallita"},
            {"C1PAPP: 1 riga", "COLORI: 1 riga", "PROFAPP: 1 riga"});

    // Each table is kept or undone by itself: the two done before the failure stay in the archive.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM AGERIG"), 1);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM AGETEST"), 1);
    // The row with code A was valid, yet it is missing too, and OLD is back: the emptying and the
    // inserts of a table are undone as one.
    EXPECT_EQ(righe("SELECT CODICE FROM C1PAPP"), QList<QVariantList>{{"OLD"}});
    EXPECT_EQ(righe("SELECT CODICE FROM COLORI"), QList<QVariantList>{{"V"}});
    EXPECT_EQ(righe("SELECT CODICE FROM PROFAPP"), QList<QVariantList>{{"OLD"}});
    const QStringList m = memo();
    EXPECT_FALSE(m.contains("Fine elaborazione"));
    // Searched for by its text because the lines of the first two tables come before it; the
    // assertion keeps mid() from starting at -1.
    const int e = int(m.indexOf("Errore interno esecuzione script SQL:"));
    ASSERT_GE(e, 0) << m.join('\n').toStdString();
    // The failed statement is written with its values one per line, so the 13-character code that
    // was refused can be read in the memo.
    EXPECT_EQ(m.mid(e, 6),
              (QStringList{"Errore interno esecuzione script SQL:", "INSERT INTO C1PAPP(CODICE,DESCRIZIONE)", "VALUES(",
                           "'TROPPOLUNGO12',", "'Seconda')", ""}));
    // This line opens the work on a table, so its absence shows that the run stopped before
    // emptying COLORI.
    EXPECT_FALSE(m.contains("Azzeramento tabella COLORI"));
    EXPECT_EQ(m.last(), "");
    EXPECT_FALSE(f->PanelImportDati2->isVisibleTo(f.get()));
    // the statement with its values is in Errore.sql too
    QFile errore(QDir::current().filePath("Errore.sql"));
    ASSERT_TRUE(errore.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(errore.readAll()).contains("'TROPPOLUNGO12'"));
}

// ---------------------------------------------------------------- the sheets

TEST_F(ImportDati, AGETESTTabellaVuotaGeneratoreAUno)
{
    vecchia->AGETEST({});
    apri();
    scegli({"AGETEST.DB"});
    importa("Avviare l'importazione della tabella selezionata?");
    // A source without records is a success, not a failure: the table goes through its usual steps
    // and reports 0 of 0.
    EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", "Azzeramento tabella AGETEST", "Inizio controllo duplicati",
                                   "Inizio riversamento tabella AGETEST", "Eliminazione righe orfane",
                                   "Riversamento dati AGETEST completato: importati 0 su 0 record trovati", "",
                                   "Fine elaborazione"}));
    // generatore() reads with GEN_ID and a step of 0, which returns the value without advancing
    // it. An empty table leaves it at 1, not 0.
    EXPECT_EQ(generatore("IDAGETESTCOUNTER"), "1");
}

// Sheet 9 given twice: neither copy imported, its rows cleaned away, and the
// generator still above it, so that the next new sheet never takes number 9
// and the rows imported for it.
TEST_F(ImportDati, AGETESTDuplicatiOrfaniEGeneratore)
{
    // The rows point to sheets 1, 9, 9 and 4. Sheet 9 will be left out as a duplicate and sheet 4
    // does not exist in AGETEST, so a single row can survive.
    vecchia->AGERIG({{1, o(8, 0), 1, d(2020, 3, 2), "A", "", "C1", QVariant(), "", "", 1, QVariant(), "Rossi", ""},
                     {9, o(9, 0), 1, d(2020, 3, 3), "A", "", "C2", QVariant(), "", "", 1, QVariant(), "Bianchi", ""},
                     {9, o(9, 30), 0, d(2020, 3, 3), "A", "", "C3", QVariant(), "", "", 1, QVariant(), "Verdi", ""},
                     {4, o(10, 0), 2, d(2020, 3, 4), "A", "", "C4", QVariant(), "", "", 1, QVariant(), "Neri", ""}});
    vecchia->AGETEST({{1, d(2020, 3, 2), "P1", 15, 0, 1},
                      {9, d(2020, 3, 3), "P1", 15, 0, 1},
                      {2, d(2020, 3, 5), "P'2", 15, 1, QVariant()},
                      {9, d(2020, 3, 6), "P1", 15, 0, 1}});
    apri();
    scegli({"AGERIG.DB", "AGETEST.DB"});
    importa("Avviare l'importazione delle 2 tabelle selezionate?");
    const QStringList m = memo();
    EXPECT_EQ(m.mid(1, 4), (QStringList{"Azzeramento tabella AGERIG", "Inizio riversamento tabella AGERIG",
                                        "Riversamento dati AGERIG completato: importati 4 record.", ""}));
    // The repeated number is listed once although two records carry it. Both are dropped, which
    // makes 2 imported out of 4 found.
    EXPECT_EQ(m.mid(5), (QStringList{"Azzeramento tabella AGETEST", "Inizio controllo duplicati",
                                     "Trovati record con CodiceInterno duplicato.",
                                     "I seguenti record non verranno importati:", "9",
                                     "Inizio riversamento tabella AGETEST", "Eliminazione righe orfane",
                                     "Riversamento dati AGETEST completato: importati 2 su 4 record trovati", "",
                                     "Fine elaborazione"}));
    // The apostrophe of P'2 arrives as an acute accent, and the missing STATUS stays NULL instead
    // of becoming 0.
    EXPECT_EQ(
        righe("SELECT ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO, FLAGCOLLEGAMENTO, STATUS FROM AGETEST ORDER BY ID"),
        (QList<QVariantList>{{1, QDate(2020, 3, 2), "P1", 15, 0, 1},
                             {2, QDate(2020, 3, 5), "P´2", 15, 1, QVariant()}}));
    // rows of the left-out sheet 9 and of the missing sheet 4 are gone
    EXPECT_EQ(righe("SELECT IDSCHEDA, CODICECLIENTE FROM AGERIG ORDER BY IDSCHEDA"), (QList<QVariantList>{{1, "C1"}}));
    // The highest imported sheet is 2, but the generator follows the highest number in the source,
    // 9, so the next sheet gets 10.
    EXPECT_EQ(generatore("IDAGETESTCOUNTER"), "9");
}

TEST_F(ImportDati, AGERIGDaSolaTieneLeSueRigheETrattaIValori)
{
    // Sheets 7 and 8 exist in no AGETEST row, yet both records stay: orphans are removed by the
    // AGETEST step, which is not chosen here.
    vecchia->AGERIG({{7, o(8, 30), 0, d(2020, 3, 2), "A", "VIS", "D'A", 12, "P", "con l'apostrofo", 3, d(2020, 2, 28),
                      "D'Angelo Rosa", "0444 1"},
                     {8, o(14, 5, 30), 2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    apri();
    scegli({"AGERIG.DB"});
    importa("Avviare l'importazione della tabella selezionata?");
    const auto r = righe("SELECT IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE, CODICEPRESTAZIONE, CODICECLIENTE, "
                         "CODICECOLLEGAMENTO, TIPOPRESTAZIONE, NOTE, OPERATORE, DATAULTIMAMODIFICA, COGNOMENOME, TEL "
                         "FROM AGERIG ORDER BY IDSCHEDA");
    ASSERT_EQ(r.size(), 2);
    // Apostrophes become acute accents in the codes, the note and the name alike, and room 0 stays
    // a 0 without turning into NULL.
    EXPECT_EQ(r[0], (QVariantList{7, QTime(8, 30), 0, QDate(2020, 3, 2), "A", "VIS", "D´A", 12, "P", "con l´apostrofo",
                                  3, QDate(2020, 2, 28), "D´Angelo Rosa", "0444 1"}));
    // a row without room gets room 0, and empty texts are NULL
    EXPECT_EQ(r[1], (QVariantList{8, QTime(14, 5, 30), 2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                  QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}));
}

TEST_F(ImportDati, AGETESTSenzaStatusECampoMancante)
{
    // The false lays out the table without its Status field. The import accepts that and writes
    // NULL.
    vecchia->AGETEST({{3, d(2020, 3, 2), "P1", 15, 0}}, false);
    apri();
    scegli({"AGETEST.DB"});
    importa("Avviare l'importazione della tabella selezionata?");
    EXPECT_EQ(righe("SELECT ID, STATUS FROM AGETEST"), (QList<QVariantList>{{3, QVariant()}}));

    // a required field missing: the table as it was, a clear line, the box
    vecchia->Tabella("AGETEST", "AGETEST.DB", {{"CodiceInterno", T::Lungo, 0}, {"Data", T::Data, 0}}, 0,
                     {{5, d(2021, 1, 1)}});
    // The first run left sheet 3 behind, hence one row to replace. The list is not rebuilt, so the
    // changed fields are met when the run opens the file.
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"AGETEST: 1 riga"});
    EXPECT_EQ(righe("SELECT ID FROM AGETEST"), (QList<QVariantList>{{3}}));
    // The missing fields are named together on one line. Status is absent from this file too but
    // is not named, since the import can do without it.
    EXPECT_TRUE(memo().contains(
        "La tabella AGETEST.DB non ha i campi CodiceProfessionista, TipoTempo, FlagCollegamento: tabella AGETEST non "
        "importata"))
        << memo().join('\n').toStdString();
}

// The target held sheets up to 50: a table rolled back gives them back, and
// the generator is never left below them.
TEST_F(ImportDati, GeneratoreDopoUnaTabellaAnnullata)
{
    // Sheet 50 and a generator at 50 stand for an archive in use; the sources below carry just 3
    // and 4, which must not pull the generator down.
    inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (50, '2019-01-01', 'P1')");
    inst.SQLArchivio("SET GENERATOR IDAGETESTCOUNTER TO 50");
    // the second sheet's date is no date: the table fails after the first row was written
    vecchia->Tabella("AGETEST", "AGETEST.DB",
                     {{"CodiceInterno", T::Lungo, 0},
                      {"Data", T::Alfa, 10},
                      {"CodiceProfessionista", T::Alfa, 10},
                      {"TipoTempo", T::Breve, 0},
                      {"FlagCollegamento", T::Breve, 0}},
                     0, {{3, "02/03/2020", "P1", 15, 0}, {4, "31/02/2020", "P1", 15, 0}});
    apri();
    scegli({"AGETEST.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"AGETEST: 1 riga"});
    // Records are counted from 1. The first date, also given as text, is accepted; the second
    // fails because February has no 31st day.
    EXPECT_TRUE(memo().contains("Tabella AGETEST.DB, record 2, campo Data: data non valida \"31/02/2020\""))
        << memo().join('\n').toStdString();
    EXPECT_EQ(righe("SELECT ID FROM AGETEST"), (QList<QVariantList>{{50}}));
    // Firebird generators stand outside transactions: undoing the table brings sheet 50 back but
    // would not restore a lowered generator, so its value is checked separately.
    EXPECT_GE(generatore("IDAGETESTCOUNTER").toInt(), 50);

    // imported whole now: the generator is still not below the codes the target held
    vecchia->Tabella("AGETEST", "AGETEST.DB", CampiAGETEST(false), 0, {{3, d(2020, 3, 2), "P1", 15, 0}});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"AGETEST: 1 riga"});
    EXPECT_EQ(righe("SELECT ID FROM AGETEST"), (QList<QVariantList>{{3}}));
    // The highest of 3, the imported code, and 50, the code held before, wins, even though sheet
    // 50 itself has been replaced.
    EXPECT_EQ(generatore("IDAGETESTCOUNTER"), "50");
}

TEST_F(ImportDati, SorgenteSparitaDopoLElenco)
{
    vecchia->AGETEST({{1, d(2020, 3, 2), "P1", 15, 0, 1}});
    inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (50, '2019-01-01', 'P1')");
    apri();
    scegli({"AGETEST.DB"});
    const QString file = vecchia->File("AGETEST", "AGETEST.DB");
    // The row was readable when the list was made and stays chosen, so the loss is discovered by
    // the run.
    QFile::remove(file);
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"AGETEST: 1 riga"});
    const QStringList m = memo();
    // Four lines: the opening, the emptying, the reason and a blank one. The size is asserted
    // first because the lines are then read by index.
    ASSERT_EQ(m.size(), 4) << m.join('\n').toStdString();
    // The emptying is announced before the missing file is noticed, so sheet 50 at the end of the
    // test is there because the emptying was undone.
    EXPECT_EQ(m.mid(0, 2), (QStringList{"Inizio elaborazione", "Azzeramento tabella AGETEST"}));
    EXPECT_TRUE(m[2].startsWith("Tabella AGETEST.DB (AGETEST) non accessibile: file non trovato: "))
        << m[2].toStdString();
    EXPECT_TRUE(m[2].endsWith("AGETEST.DB", Qt::CaseInsensitive)) << m[2].toStdString();
    EXPECT_EQ(m[3], "");
    EXPECT_EQ(righe("SELECT ID FROM AGETEST"), (QList<QVariantList>{{50}}));
}

// A table damaged after the list was made: refused with the layer's reason,
// the run ends with its box and the archive keeps its rows.
TEST_F(ImportDati, TabellaDanneggiataDopoLElenco)
{
    // Writes a 32-bit number with its lowest byte first: 7 becomes the bytes 07 00 00 00.
    auto scrivi32 = [](QByteArray &b, int pos, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[pos + i] = char((v >> (8 * i)) & 0xFF);
    };
    // One way to spoil a good file: a label for the failure trace, the change to its bytes, and
    // the words that must appear in the memo. The change is a std::function because one of the
    // lambdas captures scrivi32, which a plain function pointer could not hold.
    struct Caso {
        const char *nome;
        std::function<void(QByteArray &)> danno;
        const char *motivo; // a part of the reason
    };
    const Caso casi[] = {
        {"troncata", [](QByteArray &b) { b.truncate(b.size() - 1500); }, "danneggiata"},
        {"conteggio sbagliato", [&](QByteArray &b) { scrivi32(b, 0x06, 7); }, "l'intestazione conta 7 record"},
        {"tipo di campo cambiato", [](QByteArray &b) { b[0x78 + 2] = char(0x7F); }, "danneggiata"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Righe schede;
        // Forty records make a header that claims 7 plainly false.
        for (int i = 1; i <= 40; ++i)
            schede.push_back({i, d(2020, 3, 2), "P1", 15, 0, 1});
        vecchia->AGETEST(schede);
        // The archive outlives each pass, and the failed import of the previous one gave sheet 50
        // back. Without this the insert would meet it again.
        inst.SQLArchivio("DELETE FROM AGETEST");
        inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (50, '2019-01-01', 'P1')");
        // The list is made while the file is still whole; damage done any earlier would be met
        // when the list is built instead of during the run.
        apri();
        scegli({"AGETEST.DB"});
        QFile file(vecchia->File("AGETEST", "AGETEST.DB"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray b = file.readAll();
        c.danno(b);
        // The file is emptied before the rewrite, since a shorter copy written over the old bytes
        // would leave the old tail in place and undo the truncation.
        file.resize(0);
        file.seek(0);
        file.write(b);
        // Closing flushes the buffered bytes to disk before the import opens the file.
        file.close();
        importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"AGETEST: 1 riga"});
        const QStringList m = memo();
        ASSERT_GE(m.size(), 3) << m.join('\n').toStdString();
        EXPECT_TRUE(m[2].startsWith("Tabella AGETEST.DB (AGETEST) non accessibile: la tabella AGETEST.DB è danneggiata",
                                    Qt::CaseInsensitive))
            << m[2].toStdString();
        // The opening words are shared by the three cases; this part ties the refusal to the
        // damage actually done.
        EXPECT_TRUE(m[2].contains(c.motivo)) << m[2].toStdString();
        EXPECT_FALSE(m.contains("Fine elaborazione"));
        EXPECT_EQ(righe("SELECT ID FROM AGETEST"), (QList<QVariantList>{{50}}));
        // The form goes before the context whose data module it was given, in the same order as
        // TearDown(), and the next pass opens a new pair.
        f.reset();
        contesto.reset();
    }
}

// Every selected table starts from empty: the targets that hold rows are
// named with their counts, and No imports nothing.
TEST_F(ImportDati, TabellePieneNominateENoNonImportaNulla)
{
    vecchia->AGETEST({{1, d(2020, 3, 2), "P1", 15, 0, 1}});
    vecchia->Tabella("INITAB\\COLORI\\", "COLORI.DB", CampiCOLORI(), 1, {{"R", 255, "Rosso"}});
    vecchia->Tabella("INITAB\\C1PAPP\\", "C1PAPP.DB", CampiC1PAPP(), 1, {{"K1", "Classe"}});
    inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (50, '2019-01-01', 'P1')");
    inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (51, '2019-01-02', 'P1')");
    inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('B', 1, 'Blu')");
    apri();
    scegli({"AGETEST.DB", "C1PAPP.DB", "COLORI.DB"});
    // C1PAPP is chosen but empty, so it is not named. The wording follows the count: "2 righe" but
    // "1 riga".
    const QStringList piene{"AGETEST: 2 righe", "COLORI: 1 riga"};
    const QStringList elenco = memo();

    // Yes to the start and No to the replacement: the second answer must stop the run before
    // anything is emptied or written.
    copione->Messaggio("Avviare l'importazione delle 3 tabelle selezionate?", mrYes)
        .Messaggio(domandaSostituzione(piene), mrNo);
    QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    // Not even the opening line of a run was added to the memo.
    EXPECT_EQ(memo(), elenco);
    EXPECT_EQ(righe("SELECT ID FROM AGETEST ORDER BY ID"), (QList<QVariantList>{{50}, {51}}));
    EXPECT_EQ(righe("SELECT CODICE FROM COLORI"), (QList<QVariantList>{{"B"}}));
    EXPECT_EQ(numero("SELECT COUNT(*) FROM C1PAPP"), 0);

    // Run again without choosing: the No left the three rows selected and the target counts as
    // they were, so the same two questions return.
    importa("Avviare l'importazione delle 3 tabelle selezionate?", {"Elaborazione completata"}, piene);
    EXPECT_EQ(righe("SELECT CODICE FROM COLORI"), (QList<QVariantList>{{"R"}}));
    EXPECT_EQ(righe("SELECT CODICE FROM C1PAPP"), (QList<QVariantList>{{"K1"}}));
    EXPECT_EQ(numero("SELECT COUNT(*) FROM AGETEST WHERE ID IN (50, 51)"), 0);
}

// ---------------------------------------------------------------- the other agenda members

TEST_F(ImportDati, STOAGESETTBPROFAPPCOLORIC1PAPP)
{
    // The source numbers 100 and 101 are there to be dropped: the history rows get new numbers
    // from the archive's generator.
    vecchia->Tabella(
        "AGETEST\\STOAGE\\", "STOAGE.DB", CampiSTOAGE(), 1,
        {{100, d(2020, 1, 2), o(9, 15, 10), "INS", d(2020, 1, 3), "P'1", o(14, 5, 30), 1, "A", "VIS", "C1", 5, "P",
          "nota d'uso", 2, d(2020, 1, 2), "Rossi", "0444"},
         {101, d(2020, 1, 2), QVariant(), "DEL", QVariant(), "P1", QVariant(), QVariant(), QVariant(), QVariant(),
          QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    // Here the time is text, once as "8:30" and once with seconds, and both forms must be
    // understood.
    vecchia->Tabella("INITAB\\SETTB\\", "SETTB.DB", CampiSETTB(), 4,
                     {{"P'1", "LUN", "8:30", 1, "A"}, {"P2", "MAR", "14:05:30", 0, QVariant()}});
    vecchia->Tabella("INITAB\\PROFAPP\\", "PROFAPP.DB", CampiPROFAPP(), 1,
                     {{"D'A", "Dott. D'Amico", 20, "Cl'1", "P'1", true},
                      {"B", QVariant(), QVariant(), QVariant(), QVariant(), false}});
    vecchia->Tabella("INITAB\\COLORI\\", "COLORI.DB", CampiCOLORI(), 1, {{"R", 255, "Rosso d'Oriente"}});
    vecchia->Tabella("INITAB\\C1PAPP\\", "C1PAPP.DB", CampiC1PAPP(), 1, {{"K'1", "Classe d'uso"}});
    inst.SQLArchivio("SET GENERATOR IDSTOAGECOUNTER TO 7");
    apri();
    scegli({"C1PAPP.DB", "COLORI.DB", "PROFAPP.DB", "SETTB.DB", "STOAGE.DB"});
    importa("Avviare l'importazione delle 5 tabelle selezionate?");
    // With the generator at 7 the rows become 8 and 9. The time of the change keeps its seconds,
    // 9:15:10, while the appointment's 14:05:30 is cut to 14:05.
    EXPECT_EQ(righe("SELECT ID, DATAMODIFICA, ORAMODIFICA, OPERAZIONE, DATA, CODICEPROFESSIONISTA, ORA, CODICESTANZA, "
                    "NOTE, OPERATORE FROM STOAGE ORDER BY ID"),
              (QList<QVariantList>{{8, QDate(2020, 1, 2), QTime(9, 15, 10), "INS", QDate(2020, 1, 3), "P´1",
                                    QTime(14, 5), 1, "nota d´uso", 2},
                                   {9, QDate(2020, 1, 2), QVariant(), "DEL", QVariant(), "P1", QVariant(), QVariant(),
                                    QVariant(), QVariant()}}));
    EXPECT_EQ(generatore("IDSTOAGECOUNTER"), "9");
    // The times given as text arrive as real times, and 14:05:30 loses its seconds here too.
    EXPECT_EQ(righe("SELECT CODICEPROFESSIONISTA, GIORNO, ORA, CODICESTANZA, COLORE FROM SETTB ORDER BY GIORNO"),
              (QList<QVariantList>{{"P´1", "LUN", QTime(8, 30), 1, "A"}, {"P2", "MAR", QTime(14, 5), 0, QVariant()}}));
    // The logical field is stored as text, "1" for true and "0" for false. The apostrophe in the
    // key D'A is replaced here, whereas C1PAPP below keeps the one in its key.
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE, TEMPO, CLASSIFICAZIONE, CODICECOLLEGAMENTO, FISIOTERAPIA FROM PROFAPP "
                    "ORDER BY CODICE"),
              (QList<QVariantList>{{"B", QVariant(), QVariant(), QVariant(), QVariant(), "0"},
                                   {"D´A", "Dott. D´Amico", 20, "Cl´1", "P´1", "1"}}));
    EXPECT_EQ(righe("SELECT CODICE, COLORE, DESCRIZIONE FROM COLORI"),
              (QList<QVariantList>{{"R", 255, "Rosso d´Oriente"}}));
    // a key copied as it stands: its apostrophe is bound, no longer a broken statement
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM C1PAPP"), (QList<QVariantList>{{"K'1", "Classe d´uso"}}));
    EXPECT_TRUE(memo().contains("Riversamento dati STOAGE completato: importati 2 record."));
    EXPECT_TRUE(memo().contains("Riversamento dati C1PAPP completato: importati 1 record."));
}

// ---------------------------------------------------------------- the entry

TEST_F(ImportDati, VoceApreLaFinestraELaChiusuraLiberaTutto)
{
    vecchia->AltreTabelle();
    vecchia->ArchivioVecchio();
    parametri(vecchia->lavoro, vecchia->archivio);
    // Counted before the call because this test opens no context of its own; whatever the entry
    // opens must be gone again at the end.
    const int contesti = ContestiVivi();
    // The call returns while the window is still open, so the test can go on to inspect it and
    // press its button.
    EXPECT_EQ(ShowImportDatiFormX(1, 42), 0);
    // The entry hands back a number and no pointer, so the window is looked up among the
    // application's top-level widgets.
    TImportDatiForm *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TImportDatiForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->AperturaAutonoma);
    EXPECT_EQ(w->TabTabelle.size(), 89u);
    // Leaves a picture of the window in the current directory; the test does not depend on whether
    // it could be written.
    w->grab().save(QDir::current().filePath("ImportDatiForm.png"));
    QTest::mouseClick(w->ButtonChiudi, Qt::LeftButton);
    // Closing leaves the deletion to a deferred event. No event loop is running here to deliver
    // it, so it is sent by hand; otherwise the context could still be counted as alive.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ContestiVivi(), contesti);
}

} // namespace
