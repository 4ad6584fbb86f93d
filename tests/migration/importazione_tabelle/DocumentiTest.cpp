// The document importers: headers under their old codes with their duplicates
// left out, rows copied whole, generators never below an old code, and the
// rows left without a header told in the memo.
#include <QFile>
#include <gtest/gtest.h>

#include "FixtureImport.h"
#include "document_data/DataModuleDocumenti.h"
#include "platform/Importo.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using Riga = std::vector<QVariant>;

// A header with its amounts; the optional fields last when the table has them.
Riga testata(int codice, const QString &numero, double totale, bool facoltativi = true)
{
    // Slots follow the field order of CampiTestata; tests change some by index, such as 1 for the
    // date, 2 for the number, 8 and 9 for VAT rate and amount, and 23 for Punteggio. The VAT is
    // fixed at 2.75, which is 22% of 12.5, so with other totals the amounts need not agree.
    Riga r{codice,     d(2020, 5, 4), numero,     "C'1",      "P1",       "VIS",  1,    totale, 22.0,
           2.75,       totale + 2.75, 0,          1,          "FT",       totale, 22.0, 2.75,   QVariant(),
           QVariant(), QVariant(),    QVariant(), QVariant(), QVariant(), 3,      1.5,  1};
    // These five land at 26 to 30 and are read back as FLAG3, PAGAMENTO, IDPREFT, OP1 and OP2.
    if (facoltativi)
        for (const QVariant &v : {QVariant(1), QVariant(2), QVariant(40), QVariant(7), QVariant(8)})
            r.push_back(v);
    return r;
}

// The quantity is fixed at 2, so the amount is twice the price: a price of 5 gives 10.
Riga rigaDoc(int fattura, int n, const QString &descrizione, double prezzo)
{
    return {fattura, n, 2.0, descrizione, prezzo, prezzo * 2, "VIS", 0.0, 22.0};
}

// Fixture of the document tests, adding the writers of the older invoice headers and of their
// rows.
class ImportDocumenti : public ImportDati {
protected:
    // The flag must match the one given to testata, since it decides whether the table has the
    // five optional fields the row carries. The 0 lets a test store the same code twice.
    void fatture(std::vector<Riga> righe, bool facoltativi = true)
    {
        vecchia->Tabella("FATTURE\\", "FATTURE.DB", CampiTestata(false, facoltativi), 0, std::move(righe));
    }
    void righeFatture(std::vector<Riga> righe)
    {
        vecchia->Tabella("FATTURE\\RIGHE\\", "RIGHE.DB", CampiRighe(), 2, std::move(righe));
    }
};

// Imports invoices with the optional fields and FTPROF without them, then checks values,
// generators and memo.
TEST_F(ImportDocumenti, TestateConEsenzaCampiFacoltativi)
{
    fatture({testata(3, "00003", 12.5), testata(5, "l'5", 100)});
    // FTPROF has one more field than FATTURE, its own number at index 3, so it is inserted there
    // and pushes the rest along by one.
    vecchia->Tabella("FTPROF\\", "FTPROF.DB", CampiTestata(true, false), 0, {[] {
                         Riga r = testata(4, "00004", 10, false);
                         r.insert(r.begin() + 3, "P-00004");
                         return r;
                     }()});
    apri();
    scegli({"FATTURE.DB", "FTPROF.DB"});
    importa("Avviare l'importazione delle 2 tabelle selezionate?");
    const auto f =
        righe("SELECT ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOIVA, TOTALEIMPORTI, PERCIVA, IMPORTOIVA, "
              "TOTALEFATTURA, IMPONIBILE2, PUNTEGGIO, FLAG1, FLAG2, FLAG3, PAGAMENTO, IDPREFT, OP1, OP2 "
              "FROM FATTURE ORDER BY ID");
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0], (QVariantList{3, QDate(2020, 5, 4), "00003", "C´1", 1, 12.5, 22.0, 2.75, 15.25, QVariant(), 3, 1.5,
                                  1, 1, 2, 40, 7, 8}));
    EXPECT_EQ(f[1][2], "l´5");
    // amounts exactly as written
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT CAST(TOTALEIMPORTI * 100 AS INTEGER) FROM FATTURE WHERE ID=3").toInt(),
              1250);
    // The optional columns exist in the target even when the older table lacks the fields, and are
    // left NULL.
    EXPECT_EQ(
        righe("SELECT ID, NFATTURA, NFTPROF, FLAG3, PAGAMENTO, IDPREFT, OP1, OP2 FROM FTPROF"),
        (QList<QVariantList>{{4, "00004", "P-00004", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));
    // Each generator ends at the highest code of its own table, 5 and 4, so the next document
    // takes the number after it.
    EXPECT_EQ(generatore("IDFATTURECOUNTER"), "5");
    EXPECT_EQ(generatore("IDFTPROFCOUNTER"), "4");
    const QStringList m = memo();
    EXPECT_EQ(m.mid(1, 6), (QStringList{"Azzeramento tabella FATTURE", "Inizio controllo duplicati",
                                        "Inizio riversamento tabella FATTURE", "Eliminazione righe orfane",
                                        "Riversamento dati FATTURE completato: importati 2 su 2 record trovati", ""}));
}

// Invoice 9, the highest code, given twice: neither copy imported, its rows
// come back with the row table and are told; the generator stays at 9, so a
// new invoice takes 10 and none of those rows.
TEST_F(ImportDocumenti, CorsaCompletaConIlCodicePiuAltoDuplicato)
{
    fatture({testata(1, "00001", 10), testata(2, "00002", 20), testata(9, "00009", 90), testata(9, "00010", 91)});
    righeFatture({rigaDoc(1, 1, "prima", 5), rigaDoc(9, 1, "di un doppione", 45), rigaDoc(9, 2, "anche", 1),
                  rigaDoc(12, 1, "senza testata", 3)});
    // FATTURE starts empty and RIGHE has this one row, which is why the question names RIGHE
    // alone.
    inst.SQLArchivio("INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (2, 1, 'di prima')");
    apri();
    scegli({"FATTURE.DB", "RIGHE.DB"});
    importa("Avviare l'importazione delle 2 tabelle selezionate?", {"Elaborazione completata"}, {"RIGHE: 1 riga"});
    const QStringList m = memo();
    // Four headers are read and two imported, because both copies of 9 are left out, though the
    // code is listed once. FATTURE is finished before RIGHE is emptied.
    EXPECT_EQ(m.mid(1, 10),
              (QStringList{"Azzeramento tabella FATTURE", "Inizio controllo duplicati",
                           "Trovati record con Codice duplicato.", "I seguenti record non verranno importati:", "9",
                           "Inizio riversamento tabella FATTURE", "Eliminazione righe orfane",
                           "Riversamento dati FATTURE completato: importati 2 su 4 record trovati", "",
                           "Azzeramento tabella RIGHE"}));
    // The four rows are all imported; the three without a header are then counted, two of invoice
    // 9 and one of 12, with each code named once.
    EXPECT_EQ(
        m.mid(11),
        (QStringList{"Inizio riversamento tabella RIGHE", "Riversamento dati RIGHE completato: importati 4 record.", "",
                     "Attenzione: 3 righe di RIGHE senza documento in FATTURE (codici 9, 12)", "Fine elaborazione"}));
    EXPECT_EQ(righe("SELECT ID FROM FATTURE ORDER BY ID"), (QList<QVariantList>{{1}, {2}}));
    EXPECT_EQ(righe("SELECT IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, ALIQUOTAIVA FROM RIGHE "
                    "WHERE IDFATTURA=1"),
              (QList<QVariantList>{{1, 1, 2.0, "prima", 5.0, 10.0, 22.0}}));
    EXPECT_EQ(generatore("IDFATTURECOUNTER"), "9");
    // a new invoice takes 10, and no imported row is its
    QString id;
    // The new invoice goes through the program's own insert, which returns its code in id, so the
    // generator is tested in the way it is used.
    ASSERT_TRUE(Documenti(f->DataModule()).InserisciFattura(id, 0, QDate(2026, 12, 1)));
    EXPECT_EQ(id, "10");
    EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=" + id), 0);
}

// An older table with no headers still replaces the target's. The rows of the removed invoice go
// too, although RIGHE.DB is not chosen, because the header import deletes orphaned rows.
TEST_F(ImportDocumenti, TestataVuotaSvuotaLeRighe)
{
    fatture({});
    inst.SQLArchivio("INSERT INTO FATTURE (ID, NFATTURA) VALUES (1, '1')");
    inst.SQLArchivio("INSERT INTO RIGHE (IDFATTURA, NRIGA) VALUES (1, 1)");
    apri();
    scegli({"FATTURE.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"FATTURE: 1 riga"});
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), 0);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHE"), 0);
    EXPECT_TRUE(memo().contains("Riversamento dati FATTURE completato: importati 0 su 0 record trovati"));
    // The generator stands at the removed invoice's code, so that number is not given out again.
    EXPECT_EQ(generatore("IDFATTURECOUNTER"), "1");
}

// The 500th header is refused: the headers, their rows and the generator as
// they were, and the run stops there.
TEST_F(ImportDocumenti, TestataRifiutataAlCinquecentesimoRecord)
{
    std::vector<Riga> molte;
    // Codes run from 1 to 600, with the number padded to five digits: 7 gives "00007". Index 499
    // is therefore header 500.
    for (int i = 1; i <= 600; ++i)
        molte.push_back(testata(i, QString("%1").arg(i, 5, 10, QChar('0')), 10));
    // a number longer than its column
    molte[499][2] = "NUMEROTROPPOLUNGO";
    std::vector<CampoParadox> campi = CampiTestata();
    // The text has 17 characters, so the older field is widened to 20 to hold it whole. The
    // refusal then comes from the target's column and not from the source.
    campi[2].lunghezza = 20;
    vecchia->Tabella("FATTURE\\", "FATTURE.DB", campi, 0, std::move(molte));
    vecchia->AltreTabelle();
    inst.SQLArchivio("INSERT INTO FATTURE (ID, NFATTURA) VALUES (700, 'VECCHIA')");
    // Row 800 has no header, so the removal of orphaned rows would delete it. Finding it
    // afterwards shows that a failed run leaves RIGHE as it was too.
    inst.SQLArchivio("INSERT INTO RIGHE (IDFATTURA, NRIGA) VALUES (800, 1)");
    inst.SQLArchivio("SET GENERATOR IDFATTURECOUNTER TO 700");
    apri();
    scegli({"FATTURE.DB", "FTPROF.DB"});
    importa("Avviare l'importazione delle 2 tabelle selezionate?", {"Elaborazione fallita"}, {"FATTURE: 1 riga"});
    EXPECT_EQ(righe("SELECT ID, NFATTURA FROM FATTURE"), (QList<QVariantList>{{700, "VECCHIA"}}));
    EXPECT_EQ(righe("SELECT IDFATTURA FROM RIGHE"), (QList<QVariantList>{{800}}));
    EXPECT_EQ(generatore("IDFATTURECOUNTER"), "700");
    const QStringList m = memo();
    // contains on a string list compares whole lines, so the memo must show each value of the
    // refused statement on a line of its own, quoted and with its comma.
    EXPECT_TRUE(m.contains("'NUMEROTROPPOLUNGO',")) << m.join('\n').toStdString();
    EXPECT_TRUE(m.contains("'500',"));
    // FTPROF was chosen as well but comes after FATTURE: the first failure ends the run before its
    // table is emptied.
    EXPECT_FALSE(m.contains("Azzeramento tabella FTPROF"));
}

// Values that cannot go where their rule sends them end the table with a
// line naming table, record and field.
TEST_F(ImportDocumenti, ValoriImpossibiliNominatiNelRiepilogo)
{
    struct Caso {
        std::vector<CampoParadox> campi;
        Riga riga;
        QString riga_memo;
    };
    std::vector<CampoParadox> codiceTesto = CampiRighe();
    // The older fields are turned into text so that they can hold "A12" and "dodici" at all; with
    // their usual numeric types these values could not be written.
    codiceTesto[0].tipo = TipoCampoParadox::Alfa;
    codiceTesto[0].lunghezza = 8;
    std::vector<CampoParadox> importoTesto = CampiRighe();
    importoTesto[5].tipo = TipoCampoParadox::Alfa;
    importoTesto[5].lunghezza = 10;
    const std::vector<Caso> casi{
        {codiceTesto,
         {"A12", 1, 1.0, "x", 1.0, 1.0, "V", 0.0, 22.0},
         "Tabella RIGHE.DB, record 1, campo CodiceFattura: codice non numerico \"A12\""},
        {importoTesto,
         {1, 1, 1.0, "x", 1.0, "dodici", "V", 0.0, 22.0},
         "Tabella RIGHE.DB, record 1, campo Importo: numero non valido \"dodici\""},
    };
    inst.SQLArchivio("INSERT INTO RIGHE (IDFATTURA, NRIGA) VALUES (800, 1)");
    // The table is written empty so that it is there when the window opens and it is chosen. The
    // cases then overwrite it under the same choice, and importa reads the current content.
    righeFatture({});
    apri();
    scegli({"RIGHE.DB"});
    for (const Caso &c : casi) {
        vecchia->Tabella("FATTURE\\RIGHE\\", "RIGHE.DB", c.campi, 0, {c.riga});
        importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"RIGHE: 1 riga"});
        EXPECT_TRUE(memo().contains(c.riga_memo)) << memo().join('\n').toStdString();
        // Row 800 survives each failure, which is also why every case starts again from "RIGHE: 1
        // riga".
        EXPECT_EQ(righe("SELECT IDFATTURA FROM RIGHE"), (QList<QVariantList>{{800}}));
    }
    // an empty code is the empty text, which the archive refuses: the statement shows it
    vecchia->Tabella("FATTURE\\RIGHE\\", "RIGHE.DB", codiceTesto, 0, {{"", 1, 1.0, "x", 1.0, 1.0, "V", 0.0, 22.0}});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"RIGHE: 1 riga"});
    EXPECT_TRUE(memo().contains("'',")) << memo().join('\n').toStdString();
    EXPECT_TRUE(memo().contains("Errore interno esecuzione script SQL:"));
    EXPECT_EQ(righe("SELECT IDFATTURA FROM RIGHE"), (QList<QVariantList>{{800}}));
}

// Each amount is checked against its column before the insert: one beyond a
// SMALLINT is refused naming table, record and field, where the engine's
// overflow names none; amounts rounded to a column's cents are counted.
TEST_F(ImportDocumenti, ImportiControllatiSullaColonnaEArrotondamentiContati)
{
    std::vector<CampoParadox> campi = CampiTestata();
    // The field is changed by position, so its name is checked first. It becomes a long integer
    // because a short one stops at 32767 and could not hold 70000 in the older table.
    ASSERT_EQ(campi[23].nome, "Punteggio");
    campi[23].tipo = TipoCampoParadox::Lungo;
    // Both amounts lie halfway between two cents and are expected to round up: 22.125 to 22.13 and
    // 2.755 to 2.76.
    Riga arrotondata = testata(2, "00002", 10);
    arrotondata[8] = 22.125; // PercIVA, NUMERIC(15,2)
    arrotondata[9] = 2.755;  // ImportoIVA
    Riga fuori = testata(3, "00003", 10);
    fuori[23] = 70000;
    inst.SQLArchivio("INSERT INTO FATTURE (ID, NFATTURA) VALUES (700, 'VECCHIA')");
    // The faulty header is third, after one that needs rounding, so the memo must count records
    // from 1 and the two good ones must be undone with it.
    vecchia->Tabella("FATTURE\\", "FATTURE.DB", campi, 0, {testata(1, "00001", 10), arrotondata, fuori});
    righeFatture({});
    apri();
    scegli({"FATTURE.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"FATTURE: 1 riga"});
    EXPECT_TRUE(memo().contains("Tabella FATTURE.DB, record 3, campo Punteggio: valore 70000 fuori dall'intervallo "
                                "della colonna (SMALLINT: da -32768 a 32767)"))
        << memo().join('\n').toStdString();
    EXPECT_EQ(righe("SELECT ID FROM FATTURE"), (QList<QVariantList>{{700}}));

    // The same table without the faulty header now goes through, and the roundings are told as a
    // warning instead of stopping it.
    vecchia->Tabella("FATTURE\\", "FATTURE.DB", campi, 0, {testata(1, "00001", 10), arrotondata});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"FATTURE: 1 riga"});
    // The 2 counts values, not records: both are in header 2, one for each field. Amounts that
    // already fit two decimals, such as 2.75, are not counted.
    EXPECT_TRUE(memo().contains("Attenzione: 2 importi arrotondati ai decimali della colonna di destinazione, nei "
                                "campi PercIVA (1), ImportoIVA (1)"))
        << memo().join('\n').toStdString();
    const auto importi = righe("SELECT PERCIVA, IMPORTOIVA FROM FATTURE WHERE ID = 2");
    ASSERT_EQ(importi.size(), 1);
    // The expected values are in ten-thousandths: 221300 is 22.13 and 27600 is 2.76. Comparing as
    // Importo avoids comparing floating-point numbers.
    EXPECT_EQ(Importo::DaValore(importi[0][0]), Importo::DaDecimillesimi(221300));
    EXPECT_EQ(Importo::DaValore(importi[0][1]), Importo::DaDecimillesimi(27600));
}

// A record the archive refuses ends the table with a line naming table,
// record, field and the reason, before the statement with its values: the
// user knows which record to mend.
TEST_F(ImportDocumenti, RecordRifiutatiDallArchivioNominatiNelRiepilogo)
{
    // One refused record. tabella serves to build both the file name and the query on the target,
    // so it must be exactly one of the two names; riga_memo is the complete line expected in the
    // memo.
    struct Caso {
        const char *nome;
        QString tabella; // RIGHE or FATTURE
        std::vector<CampoParadox> campi;
        Riga riga;
        QString riga_memo;
    };
    std::vector<CampoParadox> codiceTesto = CampiRighe();
    // Each older field is made wide enough for its bad value, so that it reaches the archive: text
    // for an empty code or 3000000000, which is beyond the 2147483647 of an INTEGER, a long
    // integer for row 70000, and 60 characters for a description of 55.
    codiceTesto[0] = {"CodiceFattura", TipoCampoParadox::Alfa, 12};
    std::vector<CampoParadox> nrigaLungo = CampiRighe();
    nrigaLungo[1].tipo = TipoCampoParadox::Lungo;
    std::vector<CampoParadox> descrizioneLunga = CampiRighe();
    descrizioneLunga[3].lunghezza = 60;
    // A good record goes first in each table, so the refused one is record 2 and there is already
    // an inserted row to undo.
    const Riga buona{1, 1, 1.0, "x", 1.0, 1.0, "V", 0.0, 22.0};
    const std::vector<Caso> casi{
        {"codice vuoto",
         "RIGHE",
         codiceTesto,
         {"", 2, 1.0, "x", 1.0, 1.0, "V", 0.0, 22.0},
         "Tabella RIGHE.DB, record 2, campo CodiceFattura: Il valore del campo IDFATTURA è vuoto: serve un numero "
         "intero."},
        {"codice oltre INTEGER",
         "RIGHE",
         codiceTesto,
         {"3000000000", 2, 1.0, "x", 1.0, 1.0, "V", 0.0, 22.0},
         "Tabella RIGHE.DB, record 2, campo CodiceFattura: Il valore del campo IDFATTURA è fuori dall'intervallo "
         "consentito."},
        {"riga oltre SMALLINT",
         "RIGHE",
         nrigaLungo,
         {1, 70000, 1.0, "x", 1.0, 1.0, "V", 0.0, 22.0},
         "Tabella RIGHE.DB, record 2, campo NRiga: Il valore del campo NRIGA è fuori dall'intervallo consentito."},
        {"descrizione troppo lunga",
         "RIGHE",
         descrizioneLunga,
         {1, 2, 1.0, QString(55, 'd'), 1.0, 1.0, "V", 0.0, 22.0},
         "Tabella RIGHE.DB, record 2, campo Descrizione: Il testo del campo DESCRIZIONE è troppo lungo: 55 "
         "caratteri, al massimo 50."},
        {"anno 12000", "FATTURE", CampiTestata(),
         [] {
             Riga r = testata(2, "00002", 10);
             r[1] = d(12000, 1, 1);
             return r;
         }(),
         "Tabella FATTURE.DB, record 2, campo DataFattura: La data del campo DATAFATTURA è fuori dall'intervallo "
         "consentito (anni da 1 a 9999)."},
    };
    inst.SQLArchivio("INSERT INTO RIGHE (IDFATTURA, NRIGA) VALUES (800, 1)");
    inst.SQLArchivio("INSERT INTO FATTURE (ID, NFATTURA) VALUES (700, 'VECCHIA')");
    // Both tables are written empty before the window opens, then overwritten by the cases that
    // use them.
    righeFatture({});
    fatture({});
    apri();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const bool righeDoc = c.tabella == "RIGHE";
        if (righeDoc)
            vecchia->Tabella("FATTURE\\RIGHE\\", "RIGHE.DB", c.campi, 0, {buona, c.riga});
        else
            vecchia->Tabella("FATTURE\\", "FATTURE.DB", c.campi, 0, {testata(1, "00001", 10), c.riga});
        // The choice is repeated for every case because the last one moves from RIGHE to FATTURE.
        scegli({c.tabella + ".DB"});
        importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"},
                {righeDoc ? "RIGHE: 1 riga" : "FATTURE: 1 riga"});
        const QStringList m = memo();
        // indexOf looks for the whole line and gives -1 when it is missing, which stops the test
        // and prints the memo.
        const qsizetype dove = m.indexOf(c.riga_memo);
        ASSERT_GE(dove, 0) << m.join('\n').toStdString();
        // The named line must come directly before the SQL error. value() gives an empty string if
        // nothing follows, so a memo that ends there fails the comparison without reading past the
        // list.
        EXPECT_EQ(m.value(dove + 1), "Errore interno esecuzione script SQL:");
        // The one row left is the target's own, 800 or 700: the good first record was undone
        // together with the refused one.
        EXPECT_EQ(righe("SELECT COUNT(*) FROM " + c.tabella), (QList<QVariantList>{{1}}));
    }
}

} // namespace
