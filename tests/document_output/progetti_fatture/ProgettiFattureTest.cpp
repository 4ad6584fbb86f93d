// The invoice report projects, and the x-ray label sheets, drawn by the real
// report library from print tables filled here as their print forms fill
// them: the PDF read back page by page.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "foundation/RichiestaRicerca.h"
#include "platform/Formati.h"
#include "platform/InterfacceLibrerie.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The tables shared by the helpers that create and fill them and by the print request. Each test
// creates them anew with the columns its project needs.
const char *const Testate = "TMP_ST_USER1_7_T";
const char *const Righe = "TMP_ST_USER1_7_R";

// A row of a document: quantity, description, unit price, amount, VAT rate (SQL literals).
struct Riga {
    // The values go into the SQL text as they are, so a description brings its own quotes. A row
    // given with four values keeps a NULL rate, which Fatt2.LST prints as "Esente".
    QString quantita, descrizione, prezzo, importo, aliquota = "NULL";
};

// Fixture that prints report projects with the built library. A test creates the two print tables,
// fills them through riempi() or preventivo(), and calls stampa(), which hands the library a
// request and returns the text of the PDF page by page. Amounts and totals are written by the
// test, so they have to agree with each other before the print.
class ProgettiFatture : public ConCopione {
protected:
    Installazione inst;

    void SetUp() override
    {
        // Set before any print, since the tests compare formatted text such as 1.891,00 and
        // 15/03/2026.
        FormatiLibreria().ImpostaFormatiLibreria();
        ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
        QDir().mkpath(inst.bin + "Report");
        // Every project is copied for every test; the name added to the assertion tells which one
        // could not be.
        for (const char *p :
             {"Fatt0.LST", "Fatt1.LST", "Fatt2.LST", "Fat0Prof.LST", "commt3.lst", "PRETRX.LBL", "PRETRX2.LBL"})
            ASSERT_TRUE(QFile::copy(FileCompilato(QString("Report/") + p), inst.bin + "Report/" + p)) << p;
    }

    // The tables of a document of kinds 0 to 4.
    void creaTabelleNormali(bool professionista)
    {
        // The two forms of the head table differ in one column: NFTPROF for the professional's
        // invoice, PAGAMENTO for the others. The map given to riempi() must name only columns that
        // exist, so it has to follow the same choice.
        inst.SQLArchivio(
            QString("CREATE TABLE ") + Testate +
            " (NPAGINA SMALLINT NOT NULL PRIMARY KEY, FLAG1 DECIMAL(15,2), FLAG2 SMALLINT,"
            " TOTALEFATTURA DECIMAL(15,2), " +
            (professionista ? "NFTPROF VARCHAR(12)" : "PAGAMENTO SMALLINT") +
            ", DATAFATTURA DATE, NFATTURA VARCHAR(12), TIPOIVA SMALLINT,"
            " IMPONIBILE1 DECIMAL(15,2), ALIQUOTA1 DECIMAL(15,2), IMPOSTA1 DECIMAL(15,2),"
            " IMPONIBILE2 DECIMAL(15,2), ALIQUOTA2 DECIMAL(15,2), IMPOSTA2 DECIMAL(15,2),"
            " IMPONIBILE3 DECIMAL(15,2), ALIQUOTA3 DECIMAL(15,2), IMPOSTA3 DECIMAL(15,2),"
            " TOTALEIMPORTI DECIMAL(15,2), PERCIVA DECIMAL(15,2), IMPORTOIVA DECIMAL(15,2),"
            " RAGSOCCLIENTE VARCHAR(64), INDIRIZZO VARCHAR(32), CITTA VARCHAR(78), CFPI VARCHAR(28),"
            " DATANASCITA DATE, LUOGONASCITA VARCHAR(32), CITTARESIDENZA VARCHAR(32), TITOLO VARCHAR(5),"
            " RAGSOC VARCHAR(64), SPECIALITA VARCHAR(70), INDIRIZZOPROF VARCHAR(32), CITTAPROF VARCHAR(32),"
            " CF VARCHAR(16), PI VARCHAR(11), TITOLO1 VARCHAR(64), DATIDITTA VARCHAR(2),"
            " RAGSOCDITTA VARCHAR(64), INDIRIZZODITTA VARCHAR(32), CAPDITTA VARCHAR(5), CITTADITTA VARCHAR(32),"
            " PROVINCIADITTA VARCHAR(2), PIDITTA VARCHAR(11), BOLLOVIRTUALE SMALLINT,"
            " TIPODOCUMENTO VARCHAR(12), INIBIZIONEBOLLO SMALLINT)");
        // The key is page and line together, so line numbers start again from 1 on each page.
        inst.SQLArchivio(QString("CREATE TABLE ") + Righe +
                         " (NPAGINA INTEGER NOT NULL, NRIGA SMALLINT NOT NULL, QUANTITA DECIMAL(15,2),"
                         " DESCRIZIONE VARCHAR(50), PREZZOUNITARIO DECIMAL(15,2), IMPORTO DECIMAL(15,2),"
                         " CODICEPRESTAZIONE VARCHAR(10), PERCENTUALE DECIMAL(15,2), ALIQUOTAIVA DECIMAL(15,2),"
                         " PRIMARY KEY (NPAGINA,NRIGA))");
    }

    // A client, a professional and the practice; the caller sets the rest.
    static QMap<QString, QString> testata()
    {
        // Column names with SQL literals, quotes included. The date is written month first and
        // printed as 15/03/2026. Amounts and totals are missing here, so a column the caller does
        // not set stays NULL.
        return {{"FLAG1", "0"},
                {"FLAG2", "0"},
                {"PAGAMENTO", "0"},
                {"DATAFATTURA", "'03/15/2026'"},
                {"NFATTURA", "'00012'"},
                {"TIPOIVA", "0"},
                {"RAGSOCCLIENTE", "'VERDI ANNA'"},
                {"INDIRIZZO", "'VIA ROMA 1'"},
                {"CITTA", "'20100 MILANO (MI)'"},
                {"CFPI", "'VRDNNA80A41F205X'"},
                {"CITTARESIDENZA", "'MILANO'"},
                {"TITOLO", "'Dott.'"},
                {"RAGSOC", "'MARIO BIANCHI'"},
                {"SPECIALITA", "'Cardiologia'"},
                {"INDIRIZZOPROF", "'VIA MANZONI 3'"},
                {"CITTAPROF", "'MONZA'"},
                {"CF", "'BNCMRA70B01F704Y'"},
                {"PI", "'09876543210'"},
                {"TITOLO1", "'Specialista in cardiologia'"},
                {"DATIDITTA", "'Si'"},
                {"RAGSOCDITTA", "'POLIAMBULATORIO GARIBALDI'"},
                {"INDIRIZZODITTA", "'VIA GARIBALDI 5'"},
                {"CAPDITTA", "'20121'"},
                {"CITTADITTA", "'MILANO'"},
                {"PROVINCIADITTA", "'MI'"},
                {"PIDITTA", "'01234567890'"},
                {"BOLLOVIRTUALE", "0"},
                {"TIPODOCUMENTO", "'FATTURE'"},
                {"INIBIZIONEBOLLO", "0"}};
    }

    // Lays the rows out on pages of `perPagina` lines, padding the last, with
    // the same head row on every page.
    void riempi(const QMap<QString, QString> &testa, const std::vector<Riga> &righe, int perPagina = 30)
    {
        // Both tables are emptied first, so a test can fill them again for its next case, as
        // NomeDelDocumentoPerTipo does.
        inst.SQLArchivio(QString("DELETE FROM ") + Testate);
        inst.SQLArchivio(QString("DELETE FROM ") + Righe);
        // Division rounded up: 31 rows at 30 a page give (31 + 29) / 30 = 2 pages. With no rows 29
        // / 30 is 0, which is raised to 1, so there is at least one page.
        const int pagine = std::max<int>(1, (int(righe.size()) + perPagina - 1) / perPagina);
        // A QMap gives keys() and values() in the same key order, so the joined column list and
        // value list match.
        for (int p = 1; p <= pagine; ++p)
            inst.SQLArchivio(QString("INSERT INTO %1 (NPAGINA,%2) VALUES (%3,%4)")
                                 .arg(Testate, testa.keys().join(','))
                                 .arg(p)
                                 .arg(testa.values().join(',')));
        for (int i = 0; i < pagine * perPagina; ++i) {
            // The running index becomes page and line, both from 1: with 30 lines a page, index 29
            // is "1,30" and index 30 is "2,1".
            const QString chiave = QString("%1,%2").arg(i / perPagina + 1).arg(i % perPagina + 1);
            // Past the last row the page is filled up with lines that have a blank description and
            // NULL amounts. With 31 rows, indexes 31 to 59 are such lines.
            if (size_t(i) < righe.size()) {
                const Riga &r = righe[size_t(i)];
                // All values go in through one arg() call, which replaces the markers in a single
                // pass, so a percent sign inside a description is not taken for another marker.
                inst.SQLArchivio(QString("INSERT INTO %1 (NPAGINA,NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,"
                                         "ALIQUOTAIVA) VALUES (%2,%3,%4,%5,%6,%7)")
                                     .arg(Righe, chiave, r.quantita, r.descrizione, r.prezzo, r.importo, r.aliquota));
            } else
                inst.SQLArchivio(
                    QString("INSERT INTO %1 (NPAGINA,NRIGA,DESCRIZIONE) VALUES (%2,' ')").arg(Righe, chiave));
        }
    }

    // The tables of an estimate of the basic mode, with a body page and the
    // closing page: services for 530 and no stamp.
    void preventivo()
    {
        // An estimate has head and row tables of its own shape, with TIPOPAGINA on the head and
        // TIPORIGA on the rows, so creaTabelleNormali() must not be called in the same test.
        inst.SQLArchivio(
            QString("CREATE TABLE ") + Testate +
            " (NPAGINA SMALLINT NOT NULL PRIMARY KEY, DATAFATTURA DATE, NFATTURA VARCHAR(12),"
            " RAGSOC VARCHAR(64), INDIRIZZO VARCHAR(32), CAP VARCHAR(6), CITTA VARCHAR(32), PROVINCIA VARCHAR(4),"
            " TOTALEFATTURA DECIMAL(15,2), DURATAPIANO INTEGER, PERIODCONTROLLI INTEGER,"
            " TOTURGENTE DECIMAL(15,2), TIPOPAGINA INTEGER, TOTALEIMPORTI DECIMAL(15,2), FLAG1 DECIMAL(15,2))");
        inst.SQLArchivio(QString("CREATE TABLE ") + Righe +
                         " (NPAGINA INTEGER NOT NULL, NRIGA SMALLINT NOT NULL, QUANTITA DECIMAL(15,2),"
                         " DESCRIZIONE VARCHAR(50), IMPORTO DECIMAL(15,2), DENTE VARCHAR(3), URGENTE SMALLINT,"
                         " TIPORIGA SMALLINT, PRIMARY KEY (NPAGINA,NRIGA))");
        // The page number is used twice in each row, as NPAGINA and as TIPOPAGINA: page 1 is of
        // type 1, the body, and page 2 of type 2, the closing one. The total equals the services,
        // 530.00, because FLAG1, the stamp, is 0.
        for (int p = 1; p <= 2; ++p)
            inst.SQLArchivio(QString("INSERT INTO %1 VALUES (%2,'03/15/2026','00005','NERI LUCA','VIA PO 2','10100',"
                                     "'TORINO','TO',530.00,12,6,80.00,%2,530.00,0)")
                                 .arg(Testate)
                                 .arg(p));
        // The closing page gets a single row with nothing but its type, 6. The body page gets none
        // here; tests that want services add them.
        inst.SQLArchivio(QString("INSERT INTO %1 VALUES (2,1,NULL,NULL,NULL,NULL,NULL,6)").arg(Righe));
    }

    // The project drawn into a PDF through the library's archive copy: the text of each page.
    // With tabellaUnica the rows come from that one table, as the label print names it.
    QStringList stampa(const QString &progetto, const QString &titolo = "Stampa fattura",
                       const QString &tabellaUnica = {})
    {
        const QString file = inst.temp + "documento.pdf";
        // The file name is the same for every print, so the old PDF goes first; otherwise a failed
        // print could be read as the previous one's pages.
        QFile::remove(file);
        ScritturaRVM w;
        w.Apri("RVMForm")
            .Elemento("ParametroArchivio", "Archivio Curavel")
            .Elemento("NomeReport", inst.bin + "Report/" + progetto)
            .Elemento("TitoloStampa", titolo)
            .Elemento("PercorsoTemporaneo", inst.temp)
            .Elemento("NascondiOpzioniPrint", 1);
        // The library gets its data in one of two ways, as the pair of table names or as a query
        // over a single table, never both in one request.
        if (tabellaUnica.isEmpty())
            w.Elemento("TabellaTestate", Testate).Elemento("TabellaRighe", Righe);
        else
            w.Elemento("SQLStampa", "SELECT * FROM " + tabellaUnica);
        // These two elements ask for the PDF at the path read back below. Closing the form comes
        // last, after the elements of either branch.
        w.Elemento("GeneraPDFStorico", 1).Elemento("FilePDFStorico", file).Chiudi("RVMForm");
        // Holds the library for this call; it must stay alive as long as f is used.
        LibreriaPerChiamata lib(QString::fromLatin1(LibreriaStampe));
        auto f = reinterpret_cast<FunzShowPlevon11UniFormD>(lib.Funzione("ShowPlevon11UniFormD"));
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded by hand and an empty list returned; the callers' check on the page count then
        // stops the test.
        if (!f) {
            ADD_FAILURE() << "libreria non caricata";
            return {};
        }
        char errore[512] = "";
        // Zero is success; otherwise the text the library left in the buffer is shown. The UTF-8
        // copy of the request is a temporary that lives until the end of this statement, long
        // enough for the call.
        EXPECT_EQ(f(1, 0, w.Testo().toUtf8().constData(), errore, sizeof errore), 0) << errore;
        // Pages are separated by form feeds. A text ending in one, such as "a\fb\f", splits into
        // three pieces, so a blank last piece is dropped and two pages remain. Blank pages before
        // the end are kept.
        QStringList pagine = TestoPDF(file).split('\f');
        if (!pagine.isEmpty() && pagine.last().trimmed().isEmpty())
            pagine.removeLast();
        return pagine;
    }
};

// Checks expected and unwanted texts without stopping at the first miss, and shows the whole page
// with each one. The search is for case-sensitive substrings, so "FATTURA" is also found inside
// "PREFATTURA"; telling them apart takes the list of unwanted texts.
void contiene(const QString &testo, const QStringList &attesi, const QStringList &assenti = {})
{
    for (const QString &a : attesi)
        EXPECT_TRUE(testo.contains(a)) << a.toStdString() << "\n" << testo.toStdString();
    for (const QString &a : assenti)
        EXPECT_FALSE(testo.contains(a)) << a.toStdString() << "\n" << testo.toStdString();
}

} // namespace

TEST_F(ProgettiFatture, FatturaSenzaIvaConBolloVirtuale)
{
    creaTabelleNormali(false);
    auto t = testata();
    // FLAG1 holds the stamp's amount: 180.00 of services and 2.00 of stamp make the 182.00 of
    // TOTALEFATTURA. BOLLOVIRTUALE adds the sentence about the stamp being paid virtually.
    t["FLAG1"] = "2.00";
    t["BOLLOVIRTUALE"] = "1";
    t["TOTALEIMPORTI"] = "180.00";
    t["TOTALEFATTURA"] = "182.00";
    // The amounts are 1 x 100.00 and 2 x 40.00, which make the 180.00 set above.
    riempi(t, {{"1", "'Visita cardiologica'", "100.00", "100.00"}, {"2", "'Elettrocardiogramma'", "40.00", "80.00"}});
    const QStringList pagine = stampa("Fatt0.LST");
    ASSERT_EQ(pagine.size(), 1);
    // Some texts come from codes in the head row: PAGAMENTO 0 is printed as "Cassa" and TIPOIVA 0
    // as "Esente". The unwanted ones belong to several pages, to another kind of document and to
    // FLAG2.
    contiene(pagine[0],
             {"POLIAMBULATORIO GARIBALDI",
              "VIA GARIBALDI 5",
              "20121 MILANO (MI)",
              "Partita IVA 01234567890",
              "Dott. MARIO BIANCHI",
              "Specialista in cardiologia",
              "VIA MANZONI 3 - MONZA",
              "C.F. BNCMRA70B01F704Y",
              "P.IVA 09876543210",
              "VERDI ANNA",
              "VIA ROMA 1",
              "20100 MILANO (MI)",
              "C.F./P.IVA VRDNNA80A41F205X",
              "FATTURA",
              "00012",
              "15/03/2026",
              "Cassa",
              "1 di 1",
              "Visita cardiologica",
              "Elettrocardiogramma",
              "2,00",
              "40,00",
              "80,00",
              "100,00",
              "Riepilogo IVA",
              "Esente",
              "180,00",
              "Operazione esente IVA",
              "Imposta di bollo",
              "Imposta di bollo assolta in modo virtuale",
              "TOTALE €",
              "182,00"},
             {"Segue alla pagina successiva", "PREFATTURA", "medicina del lavoro"});
}

TEST_F(ProgettiFatture, FatturaSuDuePagineConIvaUnica)
{
    creaTabelleNormali(false);
    auto t = testata();
    // One rate for the whole document: 31 rows of 50.00 make 1550.00, 22% of that is 341.00, and
    // together they are 1891.00.
    t["TIPOIVA"] = "1";
    t["PAGAMENTO"] = "2";
    // With 'No' the practice's name, address and VAT number must be missing from every page,
    // although the columns are still filled.
    t["DATIDITTA"] = "'No'";
    // This flag brings in the line on occupational medicine, which the first test, with 0, expects
    // to be absent.
    t["FLAG2"] = "1";
    t["TOTALEIMPORTI"] = "1550.00";
    t["PERCIVA"] = "22.00";
    t["IMPORTOIVA"] = "341.00";
    t["TOTALEFATTURA"] = "1891.00";
    std::vector<Riga> righe;
    // One row more than the 30 a page holds, so that the last one alone moves to a second page.
    for (int i = 1; i <= 31; ++i)
        righe.push_back({"1", QString("'Seduta di fisioterapia n. %1'").arg(i), "50.00", "50.00"});
    riempi(t, righe);
    const QStringList pagine = stampa("Fatt1.LST");
    ASSERT_EQ(pagine.size(), 2);
    // every page has its heads; the sums only the last
    for (const QString &p : pagine)
        contiene(p, {"VERDI ANNA", "00012", "15/03/2026", "Differito", "Prestazioni di medicina del lavoro"},
                 {"POLIAMBULATORIO GARIBALDI", "VIA GARIBALDI 5", "Partita IVA 01234567890"});
    // The blank after "n. 1" is needed: without it the text would also be found in "n. 10" and the
    // others that start with 1.
    contiene(pagine[0],
             {"1 di 2", "Seduta di fisioterapia n. 1 ", "Seduta di fisioterapia n. 30", "Segue alla pagina successiva"},
             {"Seduta di fisioterapia n. 31", "Riepilogo IVA", "TOTALE €", "1.891,00"});
    // The repeated heads aside, the last page has only the 31st row and then the sums, with no
    // notice of a following page.
    contiene(pagine[1],
             {"2 di 2", "Seduta di fisioterapia n. 31", "Riepilogo IVA", "22,00%", "1.550,00", "IVA 22,00%", "341,00",
              "TOTALE €", "1.891,00"},
             {"Seduta di fisioterapia n. 30", "Segue alla pagina successiva", "Imposta di bollo"});
}

TEST_F(ProgettiFatture, FatturaConAliquotePerRigaEBolloFisico)
{
    creaTabelleNormali(false);
    auto t = testata();
    // With rates by row each rate has its own taxable amount: 100.00 at 22% gives 22.00 of tax,
    // 90.00 is exempt, and with the 2.00 stamp the total is 214.00.
    t["TIPOIVA"] = "2";
    t["PAGAMENTO"] = "1";
    // A stamp with BOLLOVIRTUALE left at 0: its amount is printed, but the sentence on virtual
    // payment must not be.
    t["FLAG1"] = "2.00";
    t["IMPONIBILE1"] = "100.00";
    t["ALIQUOTA1"] = "22.00";
    t["IMPOSTA1"] = "22.00";
    // ALIQUOTA2 and IMPOSTA2 stay NULL for this amount, which is how the exempt part is told from
    // a taxed one.
    t["IMPONIBILE2"] = "90.00";
    t["TOTALEIMPORTI"] = "190.00";
    t["TOTALEFATTURA"] = "214.00";
    t["TIPODOCUMENTO"] = "'FATTURE2'";
    // The second row leaves out the rate and so gets NULL, to be printed as "Esente" beside the
    // 22,00% of the first.
    riempi(t, {{"1", "'Certificato medico sportivo'", "100.00", "100.00", "22.00"},
               {"1", "'Visita di controllo'", "90.00", "90.00"}});
    const QStringList pagine = stampa("Fatt2.LST", "Stampa fattura linea 2");
    ASSERT_EQ(pagine.size(), 1);
    contiene(pagine[0],
             {"IVA %", "Certificato medico sportivo", "Visita di controllo", "Elettronico", "22,00%", "100,00",
              "Esente", "90,00", "Operazioni esenti IVA", "Imposta di bollo", "TOTALE €", "214,00"},
             {"assolta in modo virtuale", "PREFATTURA"});
}

TEST_F(ProgettiFatture, FatturaDelProfessionista)
{
    creaTabelleNormali(true);
    auto t = testata();
    // The professional's head table has no PAGAMENTO column, so leaving the key in would make the
    // INSERT fail.
    t.remove("PAGAMENTO");
    // The professional's own number: this is the one looked for on the page, while NFATTURA keeps
    // its usual value.
    t["NFTPROF"] = "'P/0007'";
    t["FLAG1"] = "2.00";
    t["BOLLOVIRTUALE"] = "1";
    t["TOTALEIMPORTI"] = "120.00";
    t["TOTALEFATTURA"] = "122.00";
    t["TIPODOCUMENTO"] = "'FATTUREPROF'";
    riempi(t, {{"1", "'Visita specialistica'", "120.00", "120.00"}});
    const QStringList pagine = stampa("Fat0Prof.LST", "Stampa fattura professionista");
    ASSERT_EQ(pagine.size(), 1);
    // The professional heads this invoice and the practice follows as the place of work. No
    // payment is named, as the table has no column for it.
    contiene(pagine[0],
             {"Dott. MARIO BIANCHI", "Codice fiscale BNCMRA70B01F704Y", "Partita IVA 09876543210", "Presso lo studio",
              "POLIAMBULATORIO GARIBALDI", "VIA GARIBALDI 5", "VERDI ANNA", "P/0007", "15/03/2026",
              "Visita specialistica", "Esente", "120,00", "Imposta di bollo assolta in modo virtuale", "TOTALE €",
              "122,00"},
             {"Pagamento", "Cassa"});
}

TEST_F(ProgettiFatture, NomeDelDocumentoPerTipo)
{
    creaTabelleNormali(false);
    // The name depends on the kind and the print's title together: 'PREFATTURE' gives "PREFATTURA"
    // or "PREVENTIVO" according to the title alone.
    struct {
        const char *tipo, *titolo, *atteso;
        // Needed because "FATTURA" is part of "PREFATTURA": the first case would pass on the wrong
        // name if that were not excluded.
        QStringList assenti;
    } casi[] = {
        {"'FATTURE3'", "Stampa fattura linea 3", "FATTURA", {"PREFATTURA", "PREVENTIVO"}},
        {"'PREFATTURE'", "Stampa prefattura", "PREFATTURA", {"PREVENTIVO"}},
        {"'PREFATTURE'", "Stampa preventivo", "PREVENTIVO", {"PREFATTURA"}},
    };
    for (const auto &c : casi) {
        auto t = testata();
        t["TIPODOCUMENTO"] = c.tipo;
        // Without rows riempi() still makes one page of blank lines, enough to print the heading.
        riempi(t, {});
        const QStringList pagine = stampa("Fatt0.LST", c.titolo);
        ASSERT_EQ(pagine.size(), 1) << c.titolo;
        contiene(pagine[0], {c.atteso}, c.assenti);
    }
}

TEST_F(ProgettiFatture, PreventivoConGruppiSubtotaliEChiusura)
{
    preventivo();
    // The last value is the kind of row: 1 names a group, 3 is a service with its tooth and urgent
    // flag, 4 carries a group's subtotal; 2 and 5 have no data of their own. The subtotals are
    // given ready made, 80.00 + 60.00 = 140.00 and 390.00, and make the 530.00 of the head. The
    // one urgent service accounts for its 80.00.
    for (const char *r : {"1,1,NULL,'Conservativa',NULL,NULL,NULL,1", "1,2,NULL,NULL,NULL,NULL,NULL,2",
                          "1,3,1,'Otturazione composita',80.00,'16',1,3", "1,4,1,'Otturazione semplice',60.00,'26',0,3",
                          "1,5,NULL,NULL,140.00,NULL,NULL,4", "1,6,NULL,NULL,NULL,NULL,NULL,5",
                          "1,7,NULL,'Protesi',NULL,NULL,NULL,1", "1,8,NULL,NULL,NULL,NULL,NULL,2",
                          "1,9,1,'Corona in ceramica',390.00,'36',0,3", "1,10,NULL,NULL,390.00,NULL,NULL,4"})
        inst.SQLArchivio(QString("INSERT INTO %1 VALUES (%2)").arg(Righe, r));
    const QStringList pagine = stampa("commt3.lst", "Stampa preventivo");
    ASSERT_EQ(pagine.size(), 2);
    for (const QString &p : pagine)
        contiene(p, {"PREVENTIVO", "N. 00005 del 15/03/2026", "NERI LUCA", "VIA PO 2", "10100 TORINO (TO)"});
    // The body page has groups, services and subtotals but not the total or the acceptance, which
    // belong to the closing page.
    contiene(pagine[0],
             {"Pagina 1 di 2", "Dente", "Conservativa", "Otturazione composita", "16", "80,00", "Otturazione semplice",
              "140,00", "Protesi", "Corona in ceramica", "390,00", "Le prestazioni evidenziate sono urgenti",
              "Segue alla pagina successiva"},
             {"Totale preventivo", "Per accettazione"});
    // The figures here come from the head row: total, urgent part, length of the plan and interval
    // of the checks. The column heading "Dente" must be gone, since this page lists no services.
    contiene(pagine[1],
             {"Pagina 2 di 2", "Riepilogo del preventivo", "Totale preventivo", "€ 530,00",
              "di cui per prestazioni urgenti", "€ 80,00", "Durata del piano di cura: 12",
              "Periodicità dei controlli: 6", "Per accettazione", "Firma"},
             {"Dente", "Segue alla pagina successiva"});
}

// The closing page adds up: with a stamp, the services' sum and the stamp
// over the total they make; without, the total alone.
TEST_F(ProgettiFatture, PreventivoChiusoColBolloQuandoCie)
{
    // A stamp amount with the texts the closing page must and must not have.
    const struct {
        const char *bollo;
        QStringList attesi, assenti;
    } casi[] = {
        {"2.00",
         {"Totale prestazioni", "€ 530,00", "Imposta di bollo", "€ 2,00", "Totale preventivo", "€ 532,00",
          "di cui per prestazioni urgenti", "€ 80,00"},
         {}},
        {"0", {"Totale preventivo", "€ 530,00", "€ 80,00"}, {"Totale prestazioni", "Imposta di bollo", "532"}},
        // a cent is no stamp
        {"0.01", {"Totale preventivo", "€ 530,01"}, {"Totale prestazioni", "Imposta di bollo"}},
    };
    preventivo();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.bollo);
        // The total is worked out from TOTALEIMPORTI, which stays 530.00, and not from the
        // previous total, so the cases do not add up: 532.00, then 530.00, then 530.01. Without a
        // WHERE both pages get the same values.
        inst.SQLArchivio(QString("UPDATE %1 SET FLAG1=%2, TOTALEFATTURA=TOTALEIMPORTI+%2").arg(Testate, c.bollo));
        const QStringList pagine = stampa("commt3.lst", "Stampa preventivo");
        ASSERT_EQ(pagine.size(), 2);
        contiene(pagine[1], c.attesi, c.assenti);
        // the stamp's line between the services' and the total's
        if (!c.assenti.isEmpty())
            continue;
        // Only the case with a real stamp gets here, as the others have unwanted texts. A missing
        // text would give position -1, but contiene() has already reported it by then.
        const qsizetype servizi = pagine[1].indexOf("Totale prestazioni"),
                        bollo = pagine[1].indexOf("Imposta di bollo"), totale = pagine[1].indexOf("Totale preventivo");
        EXPECT_TRUE(servizi < bollo && bollo < totale) << pagine[1].toStdString();
    }
}

TEST_F(ProgettiFatture, PreventivoSenzaRigheHaLaPaginaVuotaEQuellaDiChiusura)
{
    // a page is a head row, also when the rows table has nothing for it
    preventivo();
    // preventivo() alone leaves page 1 with a head row and no rows, while page 2 has its closing
    // row.
    const QStringList pagine = stampa("commt3.lst", "Stampa preventivo");
    ASSERT_EQ(pagine.size(), 2);
    // The empty body page keeps its column heading and the notice of the next page.
    contiene(pagine[0], {"Pagina 1 di 2", "Dente", "Segue alla pagina successiva"}, {"Totale preventivo"});
    contiene(pagine[1], {"Pagina 2 di 2", "Totale preventivo", "€ 530,00"}, {"Dente"});
}

// A form with one wrong line stops the print, which names the project and
// the line and prints nothing in its place; one naming a field the tables
// lack prints the plain layout, every column of the rows table under the
// print's title.
TEST_F(ProgettiFatture, ModuloConUnaRigaSbagliataNonStampa)
{
    creaTabelleNormali(false);
    auto t = testata();
    riempi(t, {{"1", "'Visita cardiologica'", "100.00", "100.00"}});
    // Written into the Report folder so that stampa() can find it by name at the end of the test.
    const QString progetto = inst.bin + "Report/Rotto.lst";
    auto scrivi = [&](const char *riga) {
        QFile f(progetto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PLEVON 1\nMODULO\nTABELLA|0|60|186|150\nCOLONNA|DESCRIZIONE|Descrizione\n") + riga + "\n");
    };
    // Each line has its own mistake, among them a doubled comparison sign, a letter where a number
    // belongs, a missing measure and a negative width.
    for (const char *riga : {"TESTO|0|0|50|{NFATTURA}|N|S|FLAG1>>0", "TESTO|0|x|50|{NFATTURA}", "RIQUADRO|0|0|50",
                             "TABELLA|0|0|-5|100", "STILERIGA|DESCRIZIONE|X|Z", "TESTO|0|0|50|{NFATTURA}|Q"}) {
        SCOPED_TRACE(riga);
        scrivi(riga);
        const QString file = inst.temp + "documento.pdf";
        QFile::remove(file);
        // The request is built here and not through stampa(), which expects the call to succeed
        // and would report a failure for each of these.
        ScritturaRVM w;
        w.Apri("RVMForm")
            .Elemento("ParametroArchivio", "Archivio Curavel")
            .Elemento("NomeReport", progetto)
            .Elemento("TitoloStampa", "Stampa fattura")
            .Elemento("PercorsoTemporaneo", inst.temp)
            .Elemento("TabellaTestate", Testate)
            .Elemento("TabellaRighe", Righe)
            .Elemento("GeneraPDFStorico", 1)
            .Elemento("FilePDFStorico", file)
            .Chiudi("RVMForm");
        LibreriaPerChiamata lib(QString::fromLatin1(LibreriaStampe));
        auto f = reinterpret_cast<FunzShowPlevon11UniFormD>(lib.Funzione("ShowPlevon11UniFormD"));
        ASSERT_NE(f, nullptr);
        char errore[512] = "";
        EXPECT_EQ(f(1, 0, w.Testo().toUtf8().constData(), errore, sizeof errore), EsitoProgettoNonValido);
        const QString testo = QString::fromUtf8(errore);
        // The beginning and the end of the message are fixed; the reason between them, different
        // for each mistake, is left open.
        EXPECT_TRUE(testo.startsWith("Il progetto di stampa " + progetto + " non è valido (riga 5: ")) << errore;
        EXPECT_TRUE(testo.endsWith("): la stampa non è stata fatta.")) << errore;
        // The file was removed before the call, so if it exists this print wrote it.
        EXPECT_FALSE(QFile::exists(file));
    }
    // This line is well formed but names a column that the tables lack, so the print goes on with
    // the plain layout.
    scrivi("STILERIGA|INESISTENTE|1|G");
    const QStringList pagine = stampa("Rotto.lst");
    ASSERT_EQ(pagine.size(), 1);
    // In the plain layout the headings are the column names themselves. The project's own heading
    // "Descrizione" must not appear, and since case counts, the column name DESCRIZIONE does not
    // match it.
    contiene(pagine[0], {"Stampa fattura", "QUANTITA", "ALIQUOTAIVA", "100,00"}, {"Descrizione"});
}

// A column's total adds the amounts exactly: rows whose sum a double would
// print a cent off, and the rows themselves, come out to the cent.
TEST_F(ProgettiFatture, TotaleDiColonnaAlCentesimo)
{
    inst.SQLArchivio(QString("CREATE TABLE ") + Testate + " (NPAGINA SMALLINT NOT NULL PRIMARY KEY)");
    // IMPORTO is wider here than in the other tables, because the amounts below have up to 16
    // digits, two of them decimals.
    inst.SQLArchivio(QString("CREATE TABLE ") + Righe +
                     " (NPAGINA INTEGER NOT NULL, NRIGA SMALLINT NOT NULL, DESCRIZIONE VARCHAR(20),"
                     " IMPORTO DECIMAL(18,2), PRIMARY KEY (NPAGINA,NRIGA))");
    inst.SQLArchivio(QString("INSERT INTO %1 VALUES (1)").arg(Testate));
    QFile f(inst.bin + "Report/Totali.lst");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "PLEVON 1\nTITOLO|Incassi\nCOLONNA|DESCRIZIONE|Voce|20\nCOLONNA|IMPORTO|Importo|40|D\nTOTALE|IMPORTO|Totale\n");
    // f lives until the end of the test, so it is closed by hand to have the project on disk
    // before the library opens it.
    f.close();
    // Amounts at the edge of a double's precision. From 70368744177664, which is 2 to the 46th,
    // doubles are 1/64 apart: 70368744177664.01 would be held as .015625 and printed as ,02.
    // Likewise 99999999999999.99 would be held as .984375 and printed as ,98. The small amounts
    // check that ordinary sums come out right too.
    const struct {
        std::vector<const char *> importi;
        const char *totale;
        const char *riga; // a row's text, when it is one that a double prints wrong (with its separators)
    } casi[] = {
        {{"33333333333333.33", "33333333333333.33", "33333333333333.33"}, "99.999.999.999.999,99", nullptr},
        {{"99999999999999.99"}, "99.999.999.999.999,99", "voce 1               99.999.999.999.999,99"},
        {{"70368744177664.01", "0.01"}, "70.368.744.177.664,02", "70.368.744.177.664,01"},
        {{"-0.01", "12345678901234.56", "0.01", "0.01"}, "12.345.678.901.234,57", nullptr},
        {{"0.10", "0.20"}, "0,30", nullptr},
        {{"16.75", "52.01", "31.24"}, "100,00", nullptr},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.totale);
        // The rows of the previous case would enter the total, so they go first; the line numbers
        // can then start from 1 again.
        inst.SQLArchivio(QString("DELETE FROM ") + Righe);
        int n = 0;
        for (const char *importo : c.importi)
            inst.SQLArchivio(QString("INSERT INTO %1 VALUES (1,%2,'voce %2',%3)").arg(Righe).arg(++n).arg(importo));
        const QStringList pagine = stampa("Totali.lst");
        ASSERT_EQ(pagine.size(), 1);
        contiene(pagine[0], {"Incassi", "Totale", c.totale});
        // Only some cases name a row to check; in the others the pointer is null and the total is
        // enough.
        if (c.riga)
            contiene(pagine[0], {c.riga});
    }
}

// The x-ray labels on their sheets: the rectangular ones two a patient, 16 a
// page side by side, the 17th on a new page; the CD ones eight a page.
TEST_F(ProgettiFatture, EtichetteRadiografieSuFoglio)
{
    // The labels have one table of their own, without head rows, so it is passed to stampa() as
    // the single table.
    const char *const tabella = "TMP_ST_USER1_9";
    inst.SQLArchivio(QString("CREATE TABLE ") + tabella +
                     " (DATA DATE, CODICEPRESTAZIONE VARCHAR(10), CODICECLIENTE VARCHAR(10), COGNOMENOME VARCHAR(64),"
                     " CITTA VARCHAR(32), DESCRIZIONEPRESTAZIONE VARCHAR(50), ORAPRESTAZIONE TIME, DATANASCITA DATE,"
                     " SESSO VARCHAR(1), TIPOSTAMPA INTEGER)");
    // Nine patients with two labels each make 18: 16 fill the first page and the two of the ninth
    // patient go to the second. Numbers are padded to two digits, so that 1 becomes "01" in the
    // code, the name and the day of both dates.
    for (int i = 1; i <= 9; ++i)
        for (int tipo = 1; tipo <= 2; ++tipo)
            inst.SQLArchivio(QString("INSERT INTO %1 VALUES ('2026-03-%2', 'RX', 'C%2', 'PAZIENTE%2 ROSSI', 'MILANO',"
                                     " 'Ortopanoramica', '09:30', '1980-01-%2', 'F', %3)")
                                 .arg(tabella)
                                 .arg(i, 2, 10, QChar('0'))
                                 .arg(tipo));
    const QStringList pagine = stampa("PRETRX.LBL", "Stampa etichette radiografie", tabella);
    ASSERT_EQ(pagine.size(), 2);
    // the two labels of a patient on one line of the sheet, each with its data
    for (const QString &riga : pagine[0].split('\n')) {
        // Both labels have to be on the same line of the extracted text, which shows that they
        // stand side by side and not one under the other.
        if (riga.contains("PAZIENTE01")) {
            EXPECT_EQ(riga.count("PAZIENTE01 ROSSI"), 2) << riga.toStdString();
        }
    }
    // "Paziente" in mixed case is wording of the CD labels and must be absent here; the names in
    // capitals do not match it, as case counts.
    contiene(pagine[0], {"PAZIENTE08 ROSSI", "Nato il 08/01/1980", "Sesso F", "Ortopanoramica", "Et. 1", "Et. 2"},
             {"PAZIENTE09", "Paziente"});
    EXPECT_EQ(pagine[0].count("Ortopanoramica"), 16);
    EXPECT_EQ(pagine[1].count("PAZIENTE09 ROSSI"), 2);

    // Leaves one row per patient, nine in all, so that the CD sheet has eight labels on the first
    // page and the ninth on the second.
    inst.SQLArchivio(QString("DELETE FROM ") + tabella + " WHERE TIPOSTAMPA = 2");
    const QStringList cd = stampa("PRETRX2.LBL", "Stampa etichette radiografie", tabella);
    ASSERT_EQ(cd.size(), 2);
    EXPECT_EQ(cd[0].count("Ortopanoramica"), 8);
    contiene(cd[0], {"PAZIENTE01 ROSSI", "Paziente C01"}, {"PAZIENTE09"});
    contiene(cd[1], {"PAZIENTE09 ROSSI", "Paziente C09"});
}
