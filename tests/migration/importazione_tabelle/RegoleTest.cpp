// The value rules of the table import and the text the Paradox layer gives a
// field, each as a table of cases.
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "migration/ImportTabella.h"
#include "platform/Importo.h"
#include "platform/Paradox.h"

using namespace curavel;

namespace {

using T = TipoCampoParadox;

// Every field type written through the layer and read back as the older
// programs' text.
TEST(TestoParadox, OgniTipoComeTesto)
{
    // The folder goes when the test ends. It is declared before the table, so the table object is
    // destroyed first.
    QTemporaryDir dir;
    const QString f = dir.filePath("TIPI.DB");
    // Column order matters: row cells and expected texts are matched to these fields by position.
    // The third number is the size given to Alfa and Memo; the fixed types take 0.
    const std::vector<CampoParadox> campi{{"Alfa", T::Alfa, 20},    {"Breve", T::Breve, 0},   {"Lungo", T::Lungo, 0},
                                          {"Numero", T::Numero, 0}, {"Valuta", T::Valuta, 0}, {"Data", T::Data, 0},
                                          {"Ora", T::Ora, 0},       {"Logico", T::Logico, 0}, {"Memo", T::Memo, 10}};
    // 11 characters repeated 10 times make 110, well past the 10 declared for Memo, so the text
    // must come back whole and not cut at the field's size.
    const QString lungo = QString("nota d'uso ").repeated(10);
    // The rows put null beside the values it could be confused with: zero, false, the empty text
    // and midnight.
    TabellaParadox::Crea(f, campi, 0,
                         {{"D'Angelo àè", -7, 123456789, 12.5, 1234.56, QDate(2020, 3, 2), QTime(8, 5, 9), true, lungo},
                          {QVariant(), 0, QVariant(), 0.1, -0.05, QVariant(), QVariant(), false, "breve"},
                          {"", QVariant(), 0, 1e15, 3.0, QDate(1999, 12, 31), QTime(0, 0), QVariant(), QVariant()}});
    TabellaParadox t;
    t.Apri(f);
    // An ASSERT, since the loop below reads rows 0 to 2 and would make no sense on fewer.
    ASSERT_EQ(t.RecordCount(), 3);
    // Null gives an empty text, while 0 gives "0", false "0" and midnight "00:00:00". Numbers have
    // a decimal comma, no thousands separator, no trailing zeros and no exponent: 3.0 is "3", 1e15
    // is written out in full.
    const std::vector<QStringList> attesi{
        {"D'Angelo àè", "-7", "123456789", "12,5", "1234,56", "02/03/2020", "08:05:09", "1", lungo},
        {"", "0", "", "0,1", "-0,05", "", "", "0", "breve"},
        {"", "", "0", "1000000000000000", "3", "31/12/1999", "00:00:00", "", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < int(campi.size()); ++c)
            EXPECT_EQ(t.TestoRiga(r, c), attesi[size_t(r)][c]) << "riga " << r << " campo " << c;
    // TestoCampo reads the current record, unlike TestoRiga, which is given its row; hence the
    // move first. Field 3 is Numero, 12.5 in row 0.
    t.MoveTo(0);
    EXPECT_EQ(t.TestoCampo(3), "12,5");
}

// The order must be the field's own: as numbers 9 comes before 10, as texts "10" would come before
// "9".
TEST(TestoParadox, ValoriDuplicatiInOrdineDelCampo)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("DUP.DB");
    TabellaParadox::Crea(f, {{"Codice", T::Lungo, 0}, {"Nome", T::Alfa, 5}}, 0,
                         {{10, "a"}, {9, "b"}, {10, "c"}, {2, "d"}, {9, "e"}, {9, "f"}, {QVariant(), "g"}});
    TabellaParadox t;
    t.Apri(f);
    // 9 occurs three times and is listed once; 2 and the lone null occur once and are left out.
    // "codice" finds the field "Codice", so the case of the name does not count.
    EXPECT_EQ(t.ValoriDuplicati("codice"), (QStringList{"9", "10"}));
    EXPECT_TRUE(t.ValoriDuplicati("Nome").isEmpty());
    // An unknown field throws instead of giving an empty list, which would read as "no
    // duplicates".
    EXPECT_THROW(t.ValoriDuplicati("Manca"), ParadoxError);
}

// One call of ValoreDaRegola and its outcome: the raw value, its text, the fixed value that stands
// in for an empty one, and the result. When errore is true, atteso is not compared.
struct Caso {
    Regola regola;
    QVariant grezzo;
    QString testo, fissa;
    QVariant atteso;
    bool errore = false;
};

TEST(RegoleValori, TabellaDeiCasi)
{
    const QVariant null;
    // What is empty depends on the rule: Chiave gives "" and Testo null, Ora gives "00:00" and
    // OraONull null. Decimale counts in ten-thousandths: "0,33335" is 3333.5 of them, rounded to
    // 3334. A lone point passes as the decimal sign ("12.50"), but "1.234,5" with both signs is an
    // error.
    const std::vector<Caso> casi{
        {Regola::Chiave, 7, "7", {}, "7"},
        {Regola::Chiave, null, "", {}, ""},
        {Regola::Chiave, "D'A", "D'A", {}, "D'A"},
        {Regola::ChiaveAcuto, "D'A", "D'A", {}, "D´A"},
        {Regola::Testo, null, "", {}, null},
        {Regola::Testo, "x'y", "x'y", {}, "x'y"},
        {Regola::Testo, null, "", "0", "0"},
        {Regola::TestoAcuto, "l'ora", "l'ora", {}, "l´ora"},
        {Regola::TestoAcuto, "", "", {}, null},
        {Regola::Data, QDate(2020, 3, 2), "02/03/2020", {}, QDate(2020, 3, 2)},
        {Regola::Data, "2/3/2020", "2/3/2020", {}, QDate(2020, 3, 2)},
        {Regola::Data, null, "", {}, null},
        {Regola::Data, QDate(), "", {}, null},
        {Regola::Data, "31/02/2020", "31/02/2020", {}, null, true},
        {Regola::Data, "domani", "domani", {}, null, true},
        // a two-digit year: 1950-2049, but a date of birth is never in the future
        {Regola::Data, "01/01/30", "01/01/30", {}, QDate(2030, 1, 1)},
        {Regola::Data, "01/01/50", "01/01/50", {}, QDate(1950, 1, 1)},
        {Regola::DataPassata, "01/01/30", "01/01/30", {}, QDate(1930, 1, 1)},
        {Regola::DataPassata, "1/1/49", "1/1/49", {}, QDate(1949, 1, 1)},
        {Regola::DataPassata, "01/01/20", "01/01/20", {}, QDate(2020, 1, 1)},
        {Regola::DataPassata, "31/12/99", "31/12/99", {}, QDate(1999, 12, 31)},
        {Regola::DataPassata, "01/01/2030", "01/01/2030", {}, QDate(2030, 1, 1)},
        {Regola::DataPassata, QDate(1930, 1, 1), "01/01/1930", {}, QDate(1930, 1, 1)},
        {Regola::DataPassata, "", "", {}, null},
        // the century chosen before the day is checked: 1900 had no 29 February, 2000 had
        {Regola::DataPassata, "29/02/00", "29/02/00", {}, QDate(2000, 2, 29)},
        {Regola::DataPassata, "29/2/00", "29/2/00", {}, QDate(2000, 2, 29)},
        {Regola::Data, "29/02/00", "29/02/00", {}, QDate(2000, 2, 29)},
        {Regola::DataPassata, "29/02/96", "29/02/96", {}, QDate(1996, 2, 29)},
        {Regola::DataPassata, "29/02/01", "29/02/01", {}, null, true},
        {Regola::Data, "30/02/00", "30/02/00", {}, null, true},
        {Regola::Ora, QTime(14, 5, 30), "14:05:30", {}, "14:05"},
        {Regola::Ora, "8:30", "8:30", {}, "08:30"},
        {Regola::Ora, "14:05:30", "14:05:30", {}, "14:05"},
        {Regola::Ora, null, "", {}, "00:00"},
        {Regola::Ora, "25:00", "25:00", {}, null, true},
        {Regola::OraONull, null, "", {}, null},
        {Regola::Ora, QTime(), "", {}, "00:00"},
        {Regola::OraONull, QTime(), "", {}, null},
        {Regola::OraONull, QTime(8, 30), "08:30:00", {}, "08:30"},
        {Regola::OraONull, "8.30", "8.30", {}, "08:30"},
        {Regola::Decimale, 12.5, "12,50", {}, QVariant::fromValue(Importo::DaDecimillesimi(125000))},
        {Regola::Decimale, "1234,5678", "1234,5678", {}, QVariant::fromValue(Importo::DaDecimillesimi(12345678))},
        {Regola::Decimale, "-0,05", "-0,05", {}, QVariant::fromValue(Importo::DaDecimillesimi(-500))},
        {Regola::Decimale, "3", "3", {}, QVariant::fromValue(Importo::DaDecimillesimi(30000))},
        {Regola::Decimale, "0,33335", "0,33335", {}, QVariant::fromValue(Importo::DaDecimillesimi(3334))},
        {Regola::Decimale, "12.50", "12.50", {}, QVariant::fromValue(Importo::DaDecimillesimi(125000))},
        {Regola::Decimale, "", "", {}, null},
        {Regola::Decimale, "dodici", "dodici", {}, null, true},
        {Regola::Decimale, "1.234,5", "1.234,5", {}, null, true},
    };
    // each case by the text, then by the text made only when the rule asks for it
    for (size_t k = 0; k < 2 * casi.size(); ++k) {
        // k runs over the table twice, so a failure that prints a k of casi.size() or more belongs
        // to the case at k - casi.size(), in the pass with the callable.
        const size_t i = k % casi.size();
        const Caso &c = casi[i];
        const ValoreImport v = k < casi.size() ? ValoreDaRegola(c.regola, c.grezzo, c.testo, c.fissa)
                                               : ValoreDaRegola(
                                                     c.regola, c.grezzo, [&] { return c.testo; }, c.fissa);
        EXPECT_EQ(!v.errore.isEmpty(), c.errore) << "caso " << k << ": " << v.errore.toStdString();
        // After an error only the presence of the message counts; the value is not looked at.
        if (c.errore)
            continue;
        // Amounts are compared by their whole ten-thousandths, so exactly. The type is checked
        // first because value<Importo>() on a variant of another type could yield a default amount
        // and hide the real fault.
        if (c.atteso.metaType() == QMetaType::fromType<Importo>()) {
            ASSERT_EQ(v.valore.metaType(), QMetaType::fromType<Importo>()) << "caso " << k;
            EXPECT_EQ(v.valore.value<Importo>().Decimillesimi(), c.atteso.value<Importo>().Decimillesimi())
                << "caso " << k;
        } else {
            EXPECT_EQ(v.valore, c.atteso) << "caso " << k << ": " << v.valore.toString().toStdString();
        }
    }
}

// A date of birth with a two-digit year around today: today in this
// century, tomorrow's day of a year to come in the last one.
TEST(RegoleValori, DataDiNascitaMaiNelFuturo)
{
    // The date is read once, so the three cases are all built from the same day even if midnight
    // passes during the test.
    const QDate oggi = QDate::currentDate();
    const QDate domani = oggi.addDays(1);
    const QDate annoProssimo = oggi.addYears(1);
    struct Caso {
        QDate data, attesa;
    };
    // With today at 10/06/2025, "10/06/25" stays 2025, while "11/06/25" becomes 1925 and
    // "10/06/26" becomes 1926: the whole date decides, not the year alone.
    for (const Caso &c :
         {Caso{oggi, oggi}, Caso{domani, domani.addYears(-100)}, Caso{annoProssimo, annoProssimo.addYears(-100)}}) {
        // The two-digit year drops the century, which the rule then has to choose.
        const QString testo = c.data.toString("dd/MM/yy");
        EXPECT_EQ(ValoreDaRegola(Regola::DataPassata, testo, testo).valore, QVariant(c.attesa)) << testo.toStdString();
    }
}

TEST(RegoleValori, IstruzioneConUnaRigaPerValore)
{
    // Each value stands on a line of its own, and the last one carries the closing bracket.
    EXPECT_EQ(IstruzioneMembro(MembroC1PAPP()),
              (QStringList{"INSERT INTO C1PAPP(CODICE,DESCRIZIONE)", "VALUES(", ":V1,", ":V2)"}));
    const QStringList s = IstruzioneMembro(MembroSTOAGE());
    // ID is filled by the generator and takes no parameter.
    EXPECT_EQ(
        s.mid(0, 7),
        (QStringList{"INSERT INTO STOAGE(ID,DATAMODIFICA,ORAMODIFICA,", "OPERAZIONE,DATA,CODICEPROFESSIONISTA,ORA,",
                     "CODICESTANZA,COLORE,CODICEPRESTAZIONE,", "CODICECLIENTE,CODICECOLLEGAMENTO,TIPOPRESTAZIONE,",
                     "NOTE,OPERATORE,DATAULTIMAMODIFICA,COGNOMENOME,", "TEL) VALUES(", "GEN_ID(IDSTOAGECOUNTER,1),"}));
    // Parameters are numbered by column position, ID included: TEL is the 18th column, hence :V18
    // although the first value is no parameter.
    EXPECT_EQ(s.last(), ":V18)");
}

} // namespace
