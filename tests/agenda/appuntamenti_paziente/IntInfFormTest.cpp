/*
 * Drives the insurance query window against a real test database: the three queries with their
 * agency filter, the printing of each answer, a print library that fails, and the window opened
 * through its exported entry point. The fixture writes the rows first; a test then opens the
 * context, opens the window and clicks its buttons as a user would. Dialogs are scripted in
 * copione before the click that raises them, because the click returns only once they have been
 * answered, and VerificaCopione follows it. Answers are read from the window's model, prints from
 * the text of a PDF.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "agenda/IntInfForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "platform/IBDatabase.h"

// Declared by hand with C linkage, so the linker does not check the parameters: this line has to
// change together with the definition.
extern "C" int ShowIntInfFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// CURAVEL_BUILD_DIR has to be a string literal, since QStringLiteral takes nothing else.
QString compilato(const QString &nome) { return QStringLiteral(CURAVEL_BUILD_DIR) + "/" + nome; }

// Insurance cases: ROSSI ANNA with GENERALI (three executed sessions of 40:
// invoiced and collected, invoiced, neither), BIANCHI LUCA with INAIL (one of
// 25,50, not invoiced), two patients without an agency (NULL and empty), and
// two rows that are no cases (not executed; no cycle).
class IntInfTest : public ConContesto {
protected:
    // Only the rows are written here. Opening the context is left to the tests, since some first
    // copy files into the installation and the last one goes through the exported entry instead.
    // The two rows that are no cases carry 1000 and 2000, so a query that let one in would show it
    // at once: GENERALI would read 1120,00 instead of 120,00.
    void SetUp() override
    {
        for (const char *s :
             {"INSERT INTO INFORTUNISTICA (CODICE, DESCRIZIONE) VALUES ('IN', 'INAIL')",
              "INSERT INTO INFORTUNISTICA (CODICE, DESCRIZIONE) VALUES ('GEN', 'GENERALI')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (1, '2024-03-04', 'FISIO', 30)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, INF, CODICECLIENTE, "
              "COGNOMENOME, "
              "NUMEROCICLOTERAPIA, NOMEINFORTUNISTICA, VALOREPRESTAZIONE, EFFETTUATA, FATTURATA, INCASSATA) VALUES "
              "(1, '08:00', 0, '2024-03-04', 'FISIO', 'GEN', 'C1', 'ROSSI ANNA', 1, 'GENERALI', 40, 1, 1, 1)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, INF, CODICECLIENTE, "
              "COGNOMENOME, "
              "NUMEROCICLOTERAPIA, NOMEINFORTUNISTICA, VALOREPRESTAZIONE, EFFETTUATA, FATTURATA) VALUES "
              "(1, '08:30', 0, '2024-03-04', 'FISIO', 'GEN', 'C1', 'ROSSI ANNA', 1, 'GENERALI', 40, 1, 1)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, INF, CODICECLIENTE, "
              "COGNOMENOME, "
              "NUMEROCICLOTERAPIA, NOMEINFORTUNISTICA, VALOREPRESTAZIONE, EFFETTUATA, NOTE) VALUES "
              "(1, '09:00', 0, '2024-03-04', 'TECAR', 'GEN', 'C1', 'ROSSI ANNA', 1, 'GENERALI', 40, 1, 'ultima "
              "seduta')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, INF, CODICECLIENTE, "
              "COGNOMENOME, "
              "NUMEROCICLOTERAPIA, NOMEINFORTUNISTICA, VALOREPRESTAZIONE, EFFETTUATA) VALUES "
              "(1, '09:30', 0, '2024-03-04', 'FISIO', 'IN', 'C2', 'BIANCHI LUCA', 3, 'INAIL', 25.5, 1)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME, "
              "NUMEROCICLOTERAPIA, VALOREPRESTAZIONE, EFFETTUATA) VALUES "
              "(1, '10:00', 0, '2024-03-04', 'C3', 'VERDI PAOLO', 1, 10, 1)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME, "
              "NUMEROCICLOTERAPIA, NOMEINFORTUNISTICA, VALOREPRESTAZIONE, EFFETTUATA) VALUES "
              "(1, '10:30', 0, '2024-03-04', 'C4', 'NERI ELSA', 1, '', 5, 1)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME, "
              "NUMEROCICLOTERAPIA, NOMEINFORTUNISTICA, VALOREPRESTAZIONE) VALUES "
              "(1, '11:00', 0, '2024-03-04', 'C1', 'ROSSI ANNA', 1, 'GENERALI', 1000)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME, "
              "NOMEINFORTUNISTICA, VALOREPRESTAZIONE, EFFETTUATA, FATTURATA) VALUES "
              "(1, '11:30', 0, '2024-03-04', 'C2', 'BIANCHI LUCA', 'INAIL', 2000, 1, 1)"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }

    // Needs ApriContesto first, as the window takes its data module from contesto. The window has
    // no parent and belongs to the caller's pointer, so it is destroyed when the test body ends,
    // before TearDown.
    std::unique_ptr<TIntInfForm> Apri()
    {
        auto f = std::make_unique<TIntInfForm>(nullptr, contesto->CellaDataModule);
        f->show();
        return f;
    }

    // The answer as text rows, cells joined by "|".
    static QStringList Risposta(TIntInfForm *f)
    {
        // Cells are compared as the text the model gives, so the expected values also fix the
        // decimal comma and the two decimals: 25.5 in the database has to read 25,50.
        QStringList r;
        auto *m = f->SourceAnteprima;
        for (int i = 0; i < m->rowCount(); ++i) {
            QStringList celle;
            for (int c = 0; c < m->columnCount(); ++c)
                celle << m->data(m->index(i, c)).toString();
            r << celle.join('|');
        }
        return r;
    }
    static QStringList Colonne(TIntInfForm *f)
    {
        QStringList r;
        for (int c = 0; c < f->SourceAnteprima->columnCount(); ++c)
            r << f->SourceAnteprima->NomeCampo(c);
        return r;
    }
    // Counts print tables in the database catalogue whatever follows the prefix in their names.
    // STARTING WITH takes the underscores literally, where LIKE would treat them as wildcards.
    int tabelleStampa()
    {
        return conta("SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER'");
    }
};

TEST_F(IntInfTest, LeTreInterrogazioniEIlFiltroAgenzia)
{
    ApriContesto();
    auto f = Apri();
    EXPECT_TRUE(f->windowTitle().startsWith("Interrogazioni infortunistica - Utente: "));
    // Three entries: the empty one, which filters nothing, and the two agencies. INAIL is inserted
    // first but GENERALI is listed first, so the list does not follow the order of insertion.
    ASSERT_EQ(f->ComboAgenzia->count(), 3);
    EXPECT_EQ(f->ComboAgenzia->itemText(0), "");
    EXPECT_EQ(f->ComboAgenzia->itemText(1), "GENERALI");

    // The group without an agency is 10 of VERDI PAOLO (NULL) plus 5 of NERI ELSA (empty), hence
    // 15,00. GENERALI adds three sessions of 40: 120 in value, 80 for the two invoiced, 40 for the
    // one collected.
    f->ButtonRiepilogoAgenzie->click();
    EXPECT_EQ(f->Tipo, 2);
    EXPECT_EQ(Colonne(f.get()), QStringList({"INFORTUNISTICA", "VALORE", "VALFATT", "VALPAG"}));
    // without an agency, NULL and empty, one group; what was not invoiced reads 0
    EXPECT_EQ(Risposta(f.get()),
              QStringList({"|15,00|0,00|0,00", "GENERALI|120,00|80,00|40,00", "INAIL|25,50|0,00|0,00"}));

    f->ButtonRiepilogoPazienti->click();
    EXPECT_EQ(Colonne(f.get()),
              QStringList({"CODCLI", "COGNOMENOME", "INFORTUNISTICA", "VALORE", "VALFATT", "VALPAG"}));
    // The rows come by patient name, not by code: C2, C4, C1, C3.
    EXPECT_EQ(Risposta(f.get()),
              QStringList({"C2|BIANCHI LUCA|INAIL|25,50|0,00|0,00", "C4|NERI ELSA||5,00|0,00|0,00",
                           "C1|ROSSI ANNA|GENERALI|120,00|80,00|40,00", "C3|VERDI PAOLO||10,00|0,00|0,00"}));

    f->ButtonDettaglio->click();
    EXPECT_EQ(Colonne(f.get()), QStringList({"DATA", "ORA", "CODPREST", "INF", "CODCLI", "COGNOMENOME", "NOTE"}));
    // Eight appointments are inserted; without the one not executed and the one with no cycle, six
    // remain.
    EXPECT_EQ(f->SourceAnteprima->rowCount(), 6);

    // The filter takes effect at the next click on a query button. GENERALI has four rows, but the
    // one at 11:00 was not executed, so three are expected.
    f->ComboAgenzia->setCurrentText("GENERALI");
    f->ButtonDettaglio->click();
    EXPECT_EQ(f->SourceAnteprima->rowCount(), 3);
    f->ButtonRiepilogoAgenzie->click();
    EXPECT_EQ(Risposta(f.get()), QStringList({"GENERALI|120,00|80,00|40,00"}));
    f->ComboAgenzia->setCurrentText("INAIL");
    f->ButtonRiepilogoPazienti->click();
    EXPECT_EQ(Risposta(f.get()), QStringList({"C2|BIANCHI LUCA|INAIL|25,50|0,00|0,00"}));
}

TEST_F(IntInfTest, InterrogazioneRifiutataDalDatabase)
{
    ApriContesto();
    auto f = Apri();
    // Fills the answer first, so that the zero rows expected after the failure show it was emptied
    // and not merely never filled.
    f->ButtonRiepilogoAgenzie->click();
    // a name the engine refuses: the answer is emptied and the window goes on
    f->ComboAgenzia->addItem(QString(300, 'X'));
    // Adding an entry does not move the selection of a combo that already has one, so the new last
    // entry is selected explicitly.
    f->ComboAgenzia->setCurrentIndex(f->ComboAgenzia->count() - 1);
    copione->MessaggioCon("Errore interno durante l'interrogazione:\r\n");
    f->ButtonDettaglio->click();
    VerificaCopione();
    EXPECT_EQ(f->SourceAnteprima->rowCount(), 0);
    // After a failed query, printing is refused just as when no query was made.
    copione->Messaggio("Effettuare prima un'interrogazione");
    f->ButtonStampa->click();
    VerificaCopione();
    f->ComboAgenzia->setCurrentIndex(0);
    f->ButtonDettaglio->click();
    EXPECT_EQ(f->SourceAnteprima->rowCount(), 6);
}

TEST_F(IntInfTest, StampeDelleTreInterrogazioni)
{
    // QFile::copy creates no folders and refuses to overwrite, so the folder has to exist and the
    // layouts must not be there yet.
    QDir().mkpath(inst.bin + "Report");
    for (const char *p : {"StIntInf1.LST", "StIntInf2.LST", "StIntInf3.LST"})
        ASSERT_TRUE(QFile::copy(compilato(QString("Report/") + p), inst.bin + "Report/" + p));
    ASSERT_TRUE(QFile::copy(compilato("libPlevon.so"), inst.host + "libPlevon.so"));
    ApriContesto();
    auto f = Apri();
    copione->Messaggio("Effettuare prima un'interrogazione");
    f->ButtonStampa->click();
    VerificaCopione();

    // The buttons belong to the window, so these pointers hold only while f lives. The texts in
    // attesi are looked for anywhere in the print, in no order. The total 160,50 is 15,00 + 120,00
    // + 25,50.
    struct {
        QPushButton *pulsante;
        QStringList colonne;
        QStringList attesi;
    } casi[] = {
        {f->ButtonRiepilogoAgenzie,
         {"INFORTUNISTICA", "VALORE", "VALFATT", "VALPAG"},
         {"Infortunistica - riepilogo agenzie", "GENERALI", "120,00", "80,00", "40,00", "INAIL", "25,50", "Totale",
          "160,50"}},
        {f->ButtonRiepilogoPazienti,
         {"CODCLI", "COGNOMENOME", "INFORTUNISTICA", "VALORE", "VALFATT", "VALPAG"},
         {"Infortunistica - riepilogo pazienti", "ROSSI ANNA", "BIANCHI LUCA", "120,00", "160,50"}},
        {f->ButtonDettaglio,
         {"DATA", "ORA", "CODPREST", "INF", "CODCLI", "COGNOMENOME", "NOTE"},
         {"Infortunistica - dettaglio prestazioni eseguite", "04/03/2024", "09:30", "TECAR", "ultima seduta",
          "VERDI PAOLO"}},
    };
    const QString file = inst.temp + "infortuni.pdf";
    for (const auto &c : casi) {
        c.pulsante->click();
        // No prints nothing
        copione->Messaggio("Effettuare la stampa?", mrNo);
        f->ButtonStampa->click();
        VerificaCopione();
        // The three cases share one file name; without the removal, a print that wrote nothing
        // could pass on the PDF of the case before.
        QFile::remove(file);
        copione->Messaggio("Effettuare la stampa?", mrYes);
        // Runs while the preview is open, which is when the print table can be inspected: once the
        // click returns, the table must be gone.
        copione->Modale("AnteprimaPlevon", [&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "Stampa interrogazione infortunistica");
            // the one table of the print, with the answer's columns in order
            const QList<QVariantList> campi = LeggiRighe(
                inst.archivio, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME STARTING "
                               "WITH 'TMP_ST_USER' ORDER BY RDB$FIELD_POSITION");
            // The query names no single table, so the fields of a second leftover table would mix
            // in by position and the comparison would fail.
            QStringList nomi;
            for (const auto &r : campi)
                nomi << r.value(0).toString();
            EXPECT_EQ(nomi, c.colonne);
            QPrinter pdf(QPrinter::HighResolution);
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(file);
            // Asks the preview to paint onto the PDF printer, so the document is rendered to a
            // file without a screen or a real printer.
            emit qobject_cast<QPrintPreviewDialog *>(d)->paintRequested(&pdf);
            return int(mrCancel);
        });
        f->ButtonStampa->click();
        VerificaCopione();
        // Needs pdftotext on the path; the final "-" sends the text to standard output. If it
        // cannot run, t stays empty and the checks below fail.
        QProcess p;
        p.start("pdftotext", {"-layout", file, "-"});
        p.waitForFinished(60000);
        const QString t = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &a : c.attesi)
            EXPECT_TRUE(t.contains(a)) << a.toStdString() << "\n" << t.toStdString();
        EXPECT_EQ(tabelleStampa(), 0);
    }
}

TEST_F(IntInfTest, LibreriaCheFallisceLasciaNessunaTabella)
{
    // The recording library takes the place of the print library under its name. It finds its
    // answer and leaves the requests in files named after its own path, so the answer has to be
    // written and closed before the click.
    ASSERT_TRUE(QFile::copy(compilato("libRegistraRichieste.so"), inst.host + "libPlevon.so"));
    QFile r(inst.host + "libPlevon.so.risposta");
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    r.write("!eccezione");
    r.close();
    ApriContesto();
    auto f = Apri();
    f->ButtonRiepilogoAgenzie->click();
    copione->Messaggio("Effettuare la stampa?", mrYes);
    copione->Messaggio("Errore nell'accesso alla DLL Plevon:\r\nguasto simulato");
    f->ButtonStampa->click();
    VerificaCopione();
    // The print table has to be dropped on the failure path too, not only after a preview that
    // closes normally.
    EXPECT_EQ(tabelleStampa(), 0);
    QFile richieste(inst.host + "libPlevon.so.richieste");
    ASSERT_TRUE(richieste.open(QIODevice::ReadOnly));
    const QString richiesta = QString::fromUtf8(richieste.readAll());
    // The agency summary, Tipo 2 in the first test, prints with layout 3.
    EXPECT_TRUE(richiesta.contains("Report/StIntInf3.LST</NomeReport>")) << richiesta.toStdString();
    EXPECT_TRUE(richiesta.contains("<SQLStampa>SELECT * FROM TMP_ST_USER1_"));
    // These options must not appear in the request at all, not even with an empty value.
    for (const char *assente : {"NascondiOpzioniPrint", "AnteprimaDiretta", "StampaDiretta", "EditaReportDiretto"})
        EXPECT_FALSE(richiesta.contains(assente)) << assente;
}

TEST_F(IntInfTest, VoceEsportata)
{
    // No ApriContesto here: the entry has to set up what the window needs by itself. It returns 0
    // while the window stays open, and since it hands back no pointer, the window is looked for
    // among the visible top-level widgets.
    EXPECT_EQ(ShowIntInfFormX(1, 7), 0);
    TIntInfForm *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *x = qobject_cast<TIntInfForm *>(w); x && x->isVisible())
            f = x;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->AperturaAutonoma);
    f->ButtonRiepilogoAgenzie->click();
    EXPECT_EQ(f->SourceAnteprima->rowCount(), 3);
    f->ButtonChiudi->click();
    // No event loop runs in the test, so a deferred deletion has to be delivered by hand. After
    // this line f must not be used; the counts below show that closing the window also released
    // the context and the data module.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(DataModuleVivi(), 0);
}

} // namespace
