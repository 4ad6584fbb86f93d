// The plan's print from the plans window's four buttons: the print tables of
// each layout read back while the print window is open, the request the
// report library receives, the tables gone afterwards; one project drawn by
// the real library into a PDF and read back, a page looked at as an image.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "clinical/StTerapieForm.h"
#include "clinical/TerapieForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/InterfacceLibrerie.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Fixture with one client and two plans: plan 1 has four lines, plan 2 none. SetUp fills the
// archive and puts a substitute in place of the report library, apri opens the plans window, and
// the tests press its buttons while a script plays the print window. leggi reads the print tables,
// plevon the requests. Plan 1 adds up by hand: physiotherapy 1000.50 + 30 + 12.50 = 1043.00, the
// visit 100, together 1143.00.
class StampaTerapie : public ConContesto {
protected:
    std::unique_ptr<TTerapieForm> f;
    std::unique_ptr<Sostituto> plevon;

    void SetUp() override
    {
        ConContesto::SetUp();
        FormatiLibreria().ImpostaFormatiLibreria();
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CITTA, CF) VALUES ('C1', 'ROSSI MARIO', "
                 "'Via Roma 1', 'VICENZA', 'RSSMRA58C14L840X')",
                 "INSERT INTO PROFESS (CODICE) VALUES ('P1')",
                 "INSERT INTO PROFESS (CODICE) VALUES ('P2')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA, CODICECOLLEGAMENTO) VALUES ('FIS', "
                 "'Palestra', '1', 'P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA, CODICECOLLEGAMENTO) VALUES ('FIS2', "
                 "'Piscina', '1', 'P2')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('MED', 'Dott. Verdi', 'P1')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2, "
                 "PREZZOUNITARIO) VALUES ('P1', 'LAS', 'Laser', 'seduta', 30)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) VALUES "
                 "('P2', 'LAS', 'Laser in acqua', 12.50)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) VALUES "
                 "('P1', 'VIS', 'Visita', 100)",
                 // a referral number of ten digits, printed whole
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS, NUMEROIMPEGNATIVAA, SOLOESEGUITO) "
                 "VALUES (1, '2026-01-10', '00001', 'Spalla', 'C1', 1, '0500123456', '1')",
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, CLIENTE) VALUES (2, '2026-02-10', '00002', 'C1')",
                 "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, PRESTFIS, "
                 "IMPORTOPERS) VALUES (1, 1, '2026-01-11', '09:00', 'FIS', 'LAS', 1, 1000.50)",
                 "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, PRESTFIS, "
                 "NOTE) VALUES (1, 2, '2026-01-12', '09:30', 'FIS', 'LAS', 1, 'seconda')",
                 "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, PRESTFIS) "
                 "VALUES (1, 3, '2026-01-10', '11:00', 'MED', 'VIS', 0)",
                 "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, PRESTFIS) "
                 "VALUES (1, 4, '2026-01-13', '10:00', 'FIS2', 'LAS', 1)",
                 "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                 "'ReportStampa2Terapie', 'Terapie2.lst')",
                 "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                 "'ReportStampa3Terapie', 'Terapie3.lst')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        plevon = std::make_unique<Sostituto>(inst, "libPlevon.so");
    }
    void TearDown() override
    {
        // The window is released while the context it was built over still exists; left to the
        // fixture's destructor, it would outlive ConContesto::TearDown.
        f.reset();
        ConContesto::TearDown();
    }
    void apri(int id = 1)
    {
        ApriContesto();
        f = std::make_unique<TTerapieForm>(nullptr, contesto->CellaDataModule);
        ASSERT_TRUE(f->Localizza("ID", id));
    }
    void tipo2(const QString &valore)
    {
        // The value goes between the quotes as it is, so it must not contain a single quote. The
        // test calls this before apri, so the setting is there when the window opens.
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                         "'TipoReportStampa2Terapie', '" +
                         valore + "')");
    }
    // Read through the window's own attachment: another one that had read a
    // print table would keep it in use, and the window could not drop it.
    QList<QVariantList> leggi(const QString &sql)
    {
        IBDatabase *db = (*contesto->CellaDataModule)->TabX()->IBDatabase1();
        TransazionePropria tr(nullptr, db);
        tr.StartTransaction();
        QList<QVariantList> righe;
        {
            // The query has a block of its own so that it is destroyed before the commit: the
            // transaction then ends with no cursor of this read left on a print table.
            IBQuery q(nullptr, db, &tr);
            q.SQL = {sql};
            for (q.Open(); !q.Eof(); q.Next()) {
                QVariantList r;
                for (int c = 0; c < q.FieldCount(); ++c)
                    r << q.Fields(c).Value();
                righe << r;
            }
        }
        tr.Commit();
        return righe;
    }
    QList<QVariantList> testate(const TStTerapieForm *s)
    {
        // By position, 2 is the plan's number, 3 the client's name, 4 the referral, and 6 to 8 the
        // physiotherapy, other and overall totals. The totals are cast to text so that they
        // compare with their two decimals, as in 1043.00.
        return leggi("SELECT NPAGINA, NUMEROPAGINA, NUMERO, RAGSOC, NUMEROIMPEGNATIVAA, SOLOESEGUITO, "
                     "CAST(TOTALEFISIO AS VARCHAR(20)), CAST(TOTALENONFISIO AS VARCHAR(20)), "
                     "CAST(TOTALE AS VARCHAR(20)) FROM " +
                     s->TabellaTestate() + " ORDER BY NPAGINA");
    }
    // NPAGINA, NRIGA, NUMERORIGA, DATA, ORA, FIRMA, PROFESSIONISTADESCRIZIONE, PRESTAZIONE, IMPORTOPERS,
    // NUMEROSEDUTE, DESCRPERS, TIPORIGA
    QList<QVariantList> righe(const TStTerapieForm *s)
    {
        return leggi("SELECT NPAGINA, NRIGA, NUMERORIGA, DATA, ORA, FIRMA, PROFESSIONISTADESCRIZIONE, PRESTAZIONE, "
                     "CAST(IMPORTOPERS AS VARCHAR(20)), NUMEROSEDUTE, DESCRPERS, TIPORIGA FROM " +
                     s->TabellaRighe() + " ORDER BY NPAGINA, NRIGA");
    }
    // Looks for the tables by name prefix in Firebird's catalogue without opening them, so the
    // count itself keeps none in use. Zero after the window closes means they were dropped, not
    // just emptied.
    int tabelleStampa() { return conta("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_'"); }
};

// One column of a result as text, to compare it in one go. NULL becomes an empty string, and so
// does a column index past the end, because QList::value returns a default value there.
QStringList testi(const QList<QVariantList> &righe, int colonna)
{
    QStringList l;
    for (const QVariantList &r : righe)
        l << r.value(colonna).toString();
    return l;
}

// "&Visualizza": layout A with the lines by number, each with one amount
// (its own, else its price list's), the spacing lines and the services
// summary by amount, not numbered, adding up to the plan's total; the
// request sent for the preview; the tables empty after the action and gone
// with the window.
TEST_F(StampaTerapie, VisualizzaLayoutA)
{
    apri();
    // The modal window is handled inside click(), so what happens in it has to be scripted before
    // the button is pressed.
    copione->Modale("StTerapieForm", [this](QDialog *d) {
        auto *s = static_cast<TStTerapieForm *>(d);
        EXPECT_EQ(s->windowTitle(), "Stampa terapie");
        EXPECT_EQ(s->ModalitaStampa(), 0);
        EXPECT_FALSE(s->EditInterspazio->isHidden());
        EXPECT_EQ(s->EditInterspazio->value(), 3);
        EXPECT_TRUE(s->ProgettoReport().endsWith("Report/Terapie.LST"));
        // Filled by a direct call because the preview button leaves the tables empty once it is
        // done, with nothing to read back.
        EXPECT_TRUE(s->PopolaTabelleA());
        const auto t = testate(s);
        EXPECT_EQ(t.size(), 1);
        // GoogleTest's ASSERT macros need a function returning void, and this one returns the
        // dialog's result. So the size is checked with EXPECT, and the row is read only if it is
        // there.
        if (!t.isEmpty()) {
            EXPECT_EQ(t[0][2].toString(), "00001");
            EXPECT_EQ(t[0][3].toString(), "ROSSI MARIO");
            EXPECT_EQ(t[0][4].toString(), "0500123456");
            EXPECT_EQ(t[0][5].toInt(), 1);
            EXPECT_EQ(t[0][6].toString(), "1043.00");
            EXPECT_EQ(t[0][7].toString(), "100.00");
            EXPECT_EQ(t[0][8].toString(), "1143.00");
        }
        const auto r = righe(s);
        // Four plan lines, three spacing rows from EditInterspazio, four summary rows and the
        // total: 4 + 3 + 4 + 1 = 12. TIPORIGA marks these groups as 1, 2, 3 and 4.
        EXPECT_EQ(r.size(), 12);
        EXPECT_EQ(testi(r, 1), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
        // only the plan's lines are numbered
        EXPECT_EQ(testi(r, 2), QStringList({"1", "2", "3", "4", "", "", "", "", "", "", "", ""}));
        EXPECT_EQ(testi(r, 11), QStringList({"1", "1", "1", "1", "2", "2", "2", "3", "3", "3", "3", "4"}));
        EXPECT_EQ(testi(r, 3).mid(0, 4), QStringList({"11/01/2026", "12/01/2026", "10/01/2026", "13/01/2026"}));
        EXPECT_EQ(testi(r, 4).mid(0, 2), QStringList({"09:00", "09:30"}));
        EXPECT_EQ(testi(r, 6).mid(0, 4), QStringList({"Palestra", "Palestra", "Dott. Verdi", "Piscina"}));
        // the line without an amount of its own takes its list's price
        EXPECT_EQ(testi(r, 8).mid(0, 4), QStringList({"1000.50", "30.00", "100.00", "12.50"}));
        EXPECT_EQ(testi(r, 7).mid(4, 3), QStringList({"", "", ""}));
        // the summary: a line per service and amount, then the total, in
        // their own columns (service, description, amount), none under the
        // time, the professional or the signature
        QStringList riepilogo;
        for (int i = 7; i < 12 && i < r.size(); ++i)
            riepilogo << QStringList{r[i][3].toString(), r[i][7].toString(), r[i][10].toString(), r[i][8].toString(),
                                     r[i][9].toString()}
                             .join('|');
        // LAS comes three times because its lines have three different amounts; the rows go by
        // service and then by rising amount. The label stands on the first row alone, in the date
        // column. The total is 12.50 + 30 + 1000.50 + 100 = 1143.00 over 4 sessions.
        EXPECT_EQ(riepilogo,
                  QStringList({"Totali|LAS|n° 1 x € 12,5|12.50|1", "|LAS|n° 1 x € 30|30.00|1",
                               "|LAS|n° 1 x € 1000,5|1000.50|1", "|VIS|n° 1 x € 100|100.00|1", "||Totale|1143.00|4"}));
        for (int c : {4, 5, 6})
            EXPECT_EQ(testi(r, c).mid(4), QStringList(8, QString())) << c;
        EXPECT_TRUE(s->SvuotaTabelle());
        s->ButtonAnteprima->click();
        // Both queries succeed and return no row: the tables still exist while the window is open.
        // They disappear when it closes, as the count after the click shows.
        EXPECT_TRUE(leggi("SELECT 1 FROM " + s->TabellaRighe()).isEmpty());
        EXPECT_TRUE(leggi("SELECT 1 FROM " + s->TabellaTestate()).isEmpty());
        const QString richiesta = plevon->Richiesta();
        for (const QString &parte : {"<NomeReport>" + inst.bin + "Report/Terapie.LST</NomeReport>",
                                     QString("<TitoloStampa>Stampa terapie</TitoloStampa>"),
                                     "<TabellaTestate>" + s->TabellaTestate() + "</TabellaTestate>",
                                     "<TabellaRighe>" + s->TabellaRighe() + "</TabellaRighe>",
                                     QString("<AnteprimaDiretta>1</AnteprimaDiretta>")})
            EXPECT_TRUE(richiesta.contains(parte)) << parte.toStdString() << "\n" << richiesta.toStdString();
        s->EditInterspazio->setValue(0);
        s->ButtonChiudi->click();
        return s->result();
    });
    Parte<QPushButton>(f, "ButtonVisualizza")->click();
    VerificaCopione();
    EXPECT_EQ(tabelleStampa(), 0);

    // the spacing is kept for the next print; a plan without lines: header, total zero
    ASSERT_TRUE(f->Localizza("ID", 2));
    copione->Modale("StTerapieForm", [this](QDialog *d) {
        auto *s = static_cast<TStTerapieForm *>(d);
        EXPECT_EQ(s->EditInterspazio->value(), 0);
        EXPECT_TRUE(s->PopolaTabelleA());
        EXPECT_EQ(testate(s).size(), 1);
        const auto r = righe(s);
        // No plan lines, no spacing because the kept value is 0, and no services to sum up: the
        // total row is left alone.
        EXPECT_EQ(r.size(), 1);
        if (!r.isEmpty()) {
            EXPECT_EQ(r[0][10].toString(), "Totale");
            EXPECT_EQ(r[0][8].toString(), "0.00");
        }
        s->ButtonChiudi->click();
        return s->result();
    });
    Parte<QPushButton>(f, "ButtonVisualizza")->click();
    VerificaCopione();
    EXPECT_EQ(tabelleStampa(), 0);
}

// "S&tampa 2": lines by date with the physiotherapy lines counted among
// themselves, or, with the B layout, two pages; "Stampa 3": one row per
// professional and service.
TEST_F(StampaTerapie, Stampa2EStampa3)
{
    tipo2("B");
    apri();
    copione->Modale("StTerapieForm", [this](QDialog *d) {
        auto *s = static_cast<TStTerapieForm *>(d);
        EXPECT_EQ(s->ModalitaStampa(), 1);
        EXPECT_TRUE(s->EditInterspazio->isHidden());
        EXPECT_TRUE(s->ProgettoReport().endsWith("Report/Terapie2.LST"));
        EXPECT_TRUE(s->PopolaTabelleA());
        auto r = righe(s);
        // By date the visit of 10/01 comes first, then the sessions of 11, 12 and 13/01. The visit
        // is number 1 of its own count and the sessions go 1, 2, 3. Four rows in all: no spacing
        // and no summary here.
        EXPECT_EQ(testi(r, 7), QStringList({"VIS", "LAS", "LAS", "LAS"}));
        EXPECT_EQ(testi(r, 2), QStringList({"1", "1", "2", "3"}));
        EXPECT_TRUE(s->SvuotaTabelle());
        EXPECT_TRUE(s->PopolaTabelleB());
        const auto t = testate(s);
        // The visit is on page 1 and the physiotherapy on page 2, each page with its partial
        // total. The overall total stays at 0.00 on the first page and is given on the second,
        // 100.00 + 1043.00 = 1143.00. NRIGA starts again from 1 on page 2.
        EXPECT_EQ(testi(t, 1), QStringList({"1", "2"}));
        EXPECT_EQ(testi(t, 6), QStringList({"0.00", "1043.00"}));
        EXPECT_EQ(testi(t, 7), QStringList({"100.00", "0.00"}));
        EXPECT_EQ(testi(t, 8), QStringList({"0.00", "1143.00"}));
        r = righe(s);
        EXPECT_EQ(testi(r, 0), QStringList({"1", "2", "2", "2"}));
        EXPECT_EQ(testi(r, 1), QStringList({"1", "1", "2", "3"}));
        EXPECT_TRUE(s->SvuotaTabelle());
        s->ButtonStampaMultiOpz->click();
        EXPECT_TRUE(plevon->Richiesta().contains("<StampaMultiOpzDiretta>1</StampaMultiOpzDiretta>"));
        EXPECT_TRUE(plevon->Richiesta().contains("Report/Terapie2.LST</NomeReport>"));
        s->ButtonChiudi->click();
        return s->result();
    });
    Parte<QPushButton>(f, "ButtonStampa2")->click();
    VerificaCopione();

    copione->Modale("StTerapieForm", [this](QDialog *d) {
        auto *s = static_cast<TStTerapieForm *>(d);
        EXPECT_EQ(s->ModalitaStampa(), 2);
        EXPECT_TRUE(s->PopolaTabelleC());
        const auto t =
            leggi("SELECT NPAGINA, CLIENTE, RAGSOC, CAST(TOTALE AS VARCHAR(20)) FROM " + s->TabellaTestate());
        EXPECT_EQ(t.size(), 1);
        if (!t.isEmpty()) {
            EXPECT_EQ(t[0][3].toString(), "1143.00");
        }
        // In SQL a || with a NULL operand gives NULL, so a missing column would show up as an
        // empty row. The two FIS sessions merge, 1000.50 + 30 = 1030.50 over 2 sessions; LAS of
        // FIS2 stays apart because the professional differs.
        const auto r = leggi("SELECT PROFESSIONISTA || '|' || PROFESSIONISTADESCRIZIONE || '|' || "
                             "PRESTAZIONE || '|' || DESCRPERS || '|' || IMPORTOPERS || '|' || "
                             "NUMEROSEDUTE FROM " +
                             s->TabellaRighe() + " ORDER BY PROFESSIONISTA");
        EXPECT_EQ(testi(r, 0),
                  QStringList({"FIS|Palestra|LAS|Laser seduta|1030.50|2", "FIS2|Piscina|LAS|Laser in acqua|12.50|1",
                               "MED|Dott. Verdi|VIS|Visita|100.00|1"}));
        EXPECT_EQ(testi(leggi("SELECT NRIGA FROM " + s->TabellaRighe() + " ORDER BY NRIGA"), 0),
                  QStringList({"1", "2", "3"}));
        EXPECT_TRUE(s->SvuotaTabelle());
        s->ButtonEdita->click();
        // Index 1 is the second request of this test; index 0 was the one sent from "Stampa 2".
        EXPECT_TRUE(plevon->Richiesta(1).contains("<EditaReportDiretto>1</EditaReportDiretto>"));
        EXPECT_TRUE(plevon->Richiesta(1).contains("Report/Terapie3.LST</NomeReport>"));
        s->ButtonChiudi->click();
        return s->result();
    });
    Parte<QPushButton>(f, "ButtonStampa3")->click();
    VerificaCopione();
    EXPECT_EQ(tabelleStampa(), 0);
}

// "&Stampa" prints at once after the question, with no window, and leaves no table.
TEST_F(StampaTerapie, StampaDiretta)
{
    apri();
    copione->Messaggio("Avviare la stampa?", mrNo);
    Parte<QPushButton>(f, "ButtonStampa")->click();
    VerificaCopione();
    EXPECT_TRUE(plevon->Chiamate().isEmpty());
    copione->Messaggio("Avviare la stampa?", mrYes);
    Parte<QPushButton>(f, "ButtonStampa")->click();
    VerificaCopione();
    ASSERT_EQ(plevon->Chiamate().size(), 1);
    EXPECT_TRUE(plevon->Richiesta().contains("<StampaDiretta>1</StampaDiretta>"));
    EXPECT_TRUE(plevon->Richiesta().contains("Report/Terapie.LST</NomeReport>"));
    EXPECT_EQ(tabelleStampa(), 0);
}

// Terapie.LST drawn by the real library over the tables of layout A: the
// plan, its client, its lines and the summary in the PDF, and a page that is
// not blank.
TEST_F(StampaTerapie, ProgettoTerapieNelPDF)
{
    // The substitute is dropped and its file removed first, because QFile::copy does not
    // overwrite: with a libPlevon.so still there the copy would fail.
    plevon.reset();
    QFile::remove(inst.host + "libPlevon.so");
    ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
    QDir().mkpath(inst.bin + "Report");
    for (const char *p : {"Terapie.LST", "Terapie2.LST", "Terapie3.LST"})
        ASSERT_TRUE(QFile::copy(FileCompilato(QString("Report/") + p), inst.bin + "Report/" + p)) << p;
    apri();
    // This window is never shown: it fills the tables and gives their names and the project's
    // path. It has to stay alive until the library has drawn, since the tables go away with the
    // window.
    TStTerapieForm s(nullptr, contesto->CellaDataModule, "1");
    ASSERT_TRUE(s.PopolaTabelleA());
    const QString file = inst.temp + "terapia.pdf";
    ScritturaRVM w;
    w.Apri("RVMForm")
        .Elemento("ParametroArchivio", "Archivio Curavel")
        .Elemento("NomeReport", s.ProgettoReport())
        .Elemento("TitoloStampa", "Stampa terapie")
        .Elemento("PercorsoTemporaneo", inst.temp)
        .Elemento("NascondiOpzioniPrint", 1)
        .Elemento("TabellaTestate", s.TabellaTestate())
        .Elemento("TabellaRighe", s.TabellaRighe())
        .Elemento("GeneraPDFStorico", 1)
        .Elemento("FilePDFStorico", file)
        .Chiudi("RVMForm");
    {
        // chiama points into the library held by lib, so it is used inside lib's block.
        LibreriaPerChiamata lib(QString::fromLatin1(LibreriaStampe));
        auto chiama = reinterpret_cast<FunzShowPlevon11UniFormD>(lib.Funzione("ShowPlevon11UniFormD"));
        ASSERT_TRUE(chiama);
        char errore[512] = "";
        EXPECT_EQ(chiama(1, 0, w.Testo().toUtf8().constData(), errore, sizeof errore), 0) << errore;
    }
    const QString testo = TestoPDF(file);
    for (const char *atteso : {"Piano terapia n. 00001", "ROSSI MARIO", "Via Roma 1", "Palestra", "Dott. Verdi",
                               "0500123456", "11/01/2026", "1.000,50", "Totali", "n° 1 x € 30", "Totale", "1.143,00"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    // the first page as an image: something is drawn on it
    QProcess p;
    // Draws page 1 alone, at 40 dpi, into pagina-1.png. pdftoppm pads the page number to the width
    // of the page count, so this name holds for a PDF of up to nine pages. If the tool is missing
    // or fails, the image is null and the test stops at the next check.
    p.start("pdftoppm", {"-png", "-r", "40", "-f", "1", "-l", "1", file, inst.temp + "pagina"});
    p.waitForFinished(60000);
    QImage pagina(inst.temp + "pagina-1.png");
    ASSERT_FALSE(pagina.isNull());
    // Counts the pixels darker than mid grey; a page with nothing drawn on it stays at 0, well
    // under the 200 asked for.
    int scuri = 0;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x)
            scuri += qGray(pagina.pixel(x, y)) < 128;
    EXPECT_GT(scuri, 200);
    EXPECT_TRUE(s.SvuotaTabelle());
}

} // namespace
