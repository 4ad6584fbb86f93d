// The print presets, stamp presets and stock phrases of the older
// installation through the migration window: titles required, older layouts
// with fields missing, values converted, codes kept, and a new stamp preset
// drawn above every imported code.
#include <gtest/gtest.h>

#include "../importazione_tabelle/FixtureImport.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TipoCampoParadox;
using Riga = std::vector<QVariant>;

// The rows given to Tabella are matched to these fields by position: without DataStampa each later
// value moves one place to the left, and a row has 8 values instead of 9.
std::vector<CampoParadox> campiINTFATT(bool conDataStampa = true)
{
    std::vector<CampoParadox> c{{"Titolo", T::Alfa, 50}};
    if (conDataStampa)
        c.push_back({"DataStampa", T::Data, 0});
    for (CampoParadox x : std::vector<CampoParadox>{{"DataIniziale", T::Data, 0},
                                                    {"DataFinale", T::Data, 0},
                                                    {"CodiceProfessionista", T::Alfa, 10},
                                                    {"CodicePrestazione", T::Alfa, 10},
                                                    {"StandardUno", T::Logico, 0},
                                                    {"NumeroIniziale", T::Alfa, 12},
                                                    {"Operatore", T::Alfa, 1}})
        c.push_back(x);
    return c;
}

// The order fixes the positions preset() writes to: 0 and 1 code and title, 2 to 7 the three
// Medico and Timbro pairs, 8 to 42 seven groups of five, 43 to 49 PercIvaP, 50 to 56 PrezzoP, 57
// fields in all.
std::vector<CampoParadox> campiTIMBMUL()
{
    std::vector<CampoParadox> c{{"Codice", T::Alfa, 10}, {"Titolo", T::Alfa, 50}};
    for (int i = 1; i <= 3; ++i) {
        c.push_back({"Medico" + QString::number(i), T::Alfa, 10});
        c.push_back({"Timbro" + QString::number(i), T::Alfa, 1});
    }
    // Group p starts at 8 + 5 * (p - 1): Prestazione2, for example, is at 13.
    for (int p = 1; p <= 7; ++p) {
        const QString n = QString::number(p);
        c.push_back({"Prestazione" + n, T::Alfa, 10});
        c.push_back({"QtP" + n, T::Numero, 0});
        for (int m = 1; m <= 3; ++m)
            c.push_back({"PercP" + n + "M" + QString::number(m), T::Numero, 0});
    }
    // All seven PercIvaP come before the first PrezzoP; the two are not interleaved.
    for (const char *pre : {"PercIvaP", "PrezzoP"})
        for (int p = 1; p <= 7; ++p)
            c.push_back({QString::fromLatin1(pre) + QString::number(p), T::Numero, 0});
    return c;
}

// Fills only the first doctor and the first service; every other field stays an invalid QVariant,
// that is, empty. The indexes follow campiTIMBMUL() and must change together with it.
Riga preset(int codice, const QString &titolo, const QString &medico, const QVariant &quota, const QVariant &prezzo)
{
    Riga r(campiTIMBMUL().size());
    r[0] = QString::number(codice);
    r[1] = titolo;
    r[2] = medico;
    r[3] = "1";
    r[8] = "VIS";       // Prestazione1
    r[9] = 1.0;         // QtP1
    r[10] = quota;      // PercP1M1
    r[8 + 35] = 22.0;   // PercIvaP1
    r[8 + 42] = prezzo; // PrezzoP1
    return r;
}

class Stampe : public ImportDati {};

TEST_F(Stampe, ListeFattureTitoliObbligatoriECampiMancanti)
{
    // Of the five records, the one with a null title and the one with an empty title are left out.
    // "Vuota" shows that a title alone is enough: all its other fields arrive as NULL.
    vecchia->Tabella(
        "STAMPE\\INTFATT\\", "INTFATT.DB", campiINTFATT(), 0,
        {{"Mensile", d(2020, 1, 31), d(2020, 1, 1), d(2020, 1, 31), "P'1", "VIS", true, "00001", "1"},
         {QVariant(), d(2020, 2, 1), QVariant(), QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant()},
         {"Annuale", QVariant(), d(2020, 1, 1), d(2020, 12, 31), QVariant(), QVariant(), QVariant(), QVariant(), "0"},
         {"", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
         {"Vuota", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    // an older layout without the print date
    vecchia->Tabella("STAMPE\\INTFAT2\\", "INTFAT2.DB", campiINTFATT(false), 0,
                     {{"Seconda", d(2021, 1, 1), d(2021, 6, 30), "P2", QVariant(), true, "00010", "1"}});
    // This row is missing from the result expected below: the import replaces what the table held,
    // it does not add to it.
    inst.SQLArchivio("INSERT INTO INTFATT (TITOLO) VALUES ('PRIMA DELL''IMPORT')");
    apri();
    scegli({"INTFATT.DB", "INTFAT2.DB"});
    // The last argument lists the chosen tables that already hold rows: INTFATT has the one just
    // inserted, INTFAT2 is empty and is not named.
    importa("Avviare l'importazione delle 2 tabelle selezionate?", {"Elaborazione completata"}, {"INTFATT: 1 riga"});
    // The apostrophe of P'1 is stored as ´, a true StandardUno as "1", an empty one as NULL.
    // MOSTRANOMECLIENTE has no counterpart among the old fields and stays NULL.
    EXPECT_EQ(righe("SELECT TITOLO, DATASTAMPA, DATAINIZIALE, CODICEPROFESSIONISTA, STANDARDUNO, NUMEROINIZIALE, "
                    "OPERATORE, MOSTRANOMECLIENTE FROM INTFATT ORDER BY TITOLO"),
              (QList<QVariantList>{
                  {"Annuale", QVariant(), QDate(2020, 1, 1), QVariant(), QVariant(), QVariant(), "0", QVariant()},
                  {"Mensile", QDate(2020, 1, 31), QDate(2020, 1, 1), "P´1", "1", "00001", "1", QVariant()},
                  {"Vuota", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));
    // DATASTAMPA is NULL because the old layout lacks the field; the values after it must still
    // land in their own columns.
    EXPECT_EQ(
        righe("SELECT TITOLO, DATASTAMPA, DATAINIZIALE, DATAFINALE, CODICEPROFESSIONISTA, STANDARDUNO, "
              "NUMEROINIZIALE, OPERATORE FROM INTFAT2"),
        (QList<QVariantList>{{"Seconda", QVariant(), QDate(2021, 1, 1), QDate(2021, 6, 30), "P2", "1", "00010", "1"}}));
    // the count is of the old table's records, the two without title among them
    const QStringList m = memo();
    EXPECT_TRUE(m.contains("Riversamento dati INTFATT completato: importati 5 record.")) << m.join('\n').toStdString();
    EXPECT_TRUE(m.contains("Riversamento dati INTFAT2 completato: importati 1 record."));
}

// Forty presets keep codes 1 to 40; the generator stands on 40, so the
// preset window's next code is 41 and its row goes in beside them.
TEST_F(Stampe, PresetTimbriConCodiciVecchiENuovoPresetDopo)
{
    std::vector<Riga> presets;
    for (int i = 1; i <= 40; ++i)
        presets.push_back(preset(i, "Preset " + QString::number(i), "P" + QString::number(i % 3), 50.0, 80.0));
    // Index 4 is code 5, the preset read back below: apostrophes in title and doctor, a share with
    // decimals and no price.
    presets[4] = preset(5, "Visita dell'anca", "D'AMICO", 33.33, QVariant());
    vecchia->Tabella("TIMBMUL\\", "TIMBMUL.DB", campiTIMBMUL(), 0, presets);
    // Code 7 is also among the imported ones, so the old row has to go for the total to be 40. The
    // generator on 7 is below the highest imported code and must be raised.
    inst.SQLArchivio("INSERT INTO TIMBMUL (CODICE, TITOLO) VALUES ('7', 'da sostituire')");
    inst.SQLArchivio("SET GENERATOR CODICETIMBMULCOUNTER TO 7");
    apri();
    scegli({"TIMBMUL.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"TIMBMUL: 1 riga"});
    EXPECT_EQ(numero("SELECT COUNT(*) FROM TIMBMUL"), 40);
    // CODICE is a text, so it is cast before the comparison: as texts, '5' would come after '40'.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM TIMBMUL WHERE CAST(CODICE AS INTEGER) BETWEEN 1 AND 40"), 40);
    EXPECT_EQ(
        righe("SELECT TITOLO, MEDICO1, TIMBRO1, PRESTAZIONE1, QTP1, PERCP1M1, PERCP1M2, PERCIVAP1, PREZZOP1 "
              "FROM TIMBMUL WHERE CODICE='5'"),
        (QList<QVariantList>{{"Visita dell´anca", "D´AMICO", "1", "VIS", 1.0, 33.33, QVariant(), 22.0, QVariant()}}));
    // The product is worked out by the database on the stored value, so the decimals are checked
    // apart from the conversion to double on reading.
    EXPECT_EQ(numero("SELECT CAST(PERCP1M1 * 100 AS INTEGER) FROM TIMBMUL WHERE CODICE='5'"), 3333);
    EXPECT_TRUE(memo().contains("Riversamento dati TIMBMUL completato: importati 40 record."));
    EXPECT_EQ(generatore("CODICETIMBMULCOUNTER"), "40");

    // the code the preset window draws for a new preset, and its row
    const QString codice = f->TabX()->ValoreGeneratore(QStringLiteral("CODICETIMBMULCOUNTER"));
    // Drawn from the generator the import left on 40, so the new code is 40 + 1 and meets no
    // imported one.
    EXPECT_EQ(codice, "41");
    inst.SQLArchivio("INSERT INTO TIMBMUL (CODICE, TITOLO) VALUES ('" + codice + "', 'Nuovo')");
    EXPECT_EQ(numero("SELECT COUNT(*) FROM TIMBMUL"), 41);
}

// The import never takes the generator back: codes the preset window handed
// out before stay behind it, whatever the old table holds (none, or codes below it).
TEST_F(Stampe, GeneratoreDeiPresetMaiRiportatoIndietro)
{
    // The expected value is the higher of the generator before the import and the highest imported
    // code: 100 against 40 gives 100, 12 against 40 gives 40, and an empty table leaves 100 as it
    // was.
    struct Caso {
        const char *nome;
        int presets; // old presets with codes 1..presets
        int prima;   // the generator before the import
        const char *dopo;
    };
    const Caso casi[] = {
        {"codici sotto il generatore", 40, 100, "100"},
        {"tabella vuota", 0, 100, "100"},
        {"codici oltre il generatore", 40, 12, "40"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        std::vector<Riga> presets;
        for (int i = 1; i <= c.presets; ++i)
            presets.push_back(preset(i, "Preset " + QString::number(i), "P1", 50.0, 80.0));
        vecchia->Tabella("TIMBMUL\\", "TIMBMUL.DB", campiTIMBMUL(), 0, presets);
        // Empties what the previous case imported; otherwise the import would also announce the
        // rows already there, which the importa() call below does not expect.
        inst.SQLArchivio("DELETE FROM TIMBMUL");
        inst.SQLArchivio("SET GENERATOR CODICETIMBMULCOUNTER TO " + QString::number(c.prima));
        apri();
        scegli({"TIMBMUL.DB"});
        importa("Avviare l'importazione della tabella selezionata?");
        EXPECT_EQ(numero("SELECT COUNT(*) FROM TIMBMUL"), c.presets);
        EXPECT_EQ(generatore("CODICETIMBMULCOUNTER"), c.dopo);
        // Window and context are dropped at the end of each case, the window first, so that the
        // next apri() starts afresh on the table and generator set for that case.
        f.reset();
        contesto.reset();
    }
}

TEST_F(Stampe, FrasiConIlTestoNelMemo)
{
    const QString lunga = QString("Si rilascia la presente fattura per l'attività sanitaria svolta. ").repeated(8);
    // The field is declared with 30 characters: the first phrase fills them exactly, while the
    // second, 65 characters repeated 8 times, has 520 and must still arrive whole, its closing
    // space included.
    vecchia->Tabella("FRASI\\", "FRASI.DB", {{"Codice", T::Lungo, 0}, {"Testo", T::Memo, 30}}, 1,
                     {{3, "Prestazione esente IVA art. 10"}, {7, lunga}, {9, QVariant()}});
    inst.SQLArchivio("INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (1, 'vecchia', 'da togliere')");
    apri();
    scegli({"FRASI.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"FRASI: 1 riga"});
    // The long phrase has one apostrophe in each repetition, and all eight must be stored as ´.
    const QString atteso = QString(lunga).replace('\'', QString::fromUtf8("´"));
    // The old table has no title, so TITOLO is NULL throughout. Code 9 is kept although its text
    // is empty, unlike the invoice lists without title, and the earlier row with code 1 is gone.
    EXPECT_EQ(righe("SELECT CODICE, TITOLO, MEMOFRASI FROM FRASI ORDER BY CODICE"),
              (QList<QVariantList>{{3, QVariant(), "Prestazione esente IVA art. 10"},
                                   {7, QVariant(), atteso},
                                   {9, QVariant(), QVariant()}}));
    EXPECT_TRUE(memo().contains("Riversamento dati FRASI completato: importati 3 record."));
}

} // namespace
