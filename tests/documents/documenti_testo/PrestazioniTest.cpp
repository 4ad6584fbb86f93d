// Service rows and linked services on a real archive, for the five kinds:
// the predicate, the rows priced from the professional's price list, the
// linked row's pricing and text, and the bad inputs that must still give
// the writer's whole rows or none.
#include "Testi.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Seeds one professional, P1, with two priced services and one catalogue entry, then checks the
// rows the writers leave behind. VIS has a second description and a percentage, ECO has neither,
// and LNK exists only in the catalogue with base price 12, so it can appear only as a linked
// service. Tests create a document, ask the predicate or call a writer, and compare the stored
// rows as text: number, quantity, description, unit price, amount, service code, percentage and
// VAT rate, with a dash where there is no value.
class PrestazioniTest : public TestiTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the inserts below need its archive.
        TestiTest::SetUp();
        esegui("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2, "
               "PREZZOUNITARIO, PERCENTUALE) VALUES ('P1', 'VIS', 'Visita dell''occhio', 'con \"fondo\" oculare', "
               "60.5, 40)");
        esegui("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
               "VALUES ('P1', 'ECO', 'Ecografia', 80)");
        esegui("INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE) "
               "VALUES ('LNK', 'Referto dell''esame', 12)");
        rinfresca();
    }
    // A "STD UNO" document of P1 for the service with the VAT rate.
    void conPrestazione(int tipo, int id, const QString &prestazione, const QString &aliquota = "22")
    {
        // The service code is quoted here, but the rate goes into the statement as it stands, so
        // callers can pass "NULL" or "0.01" as well as a number.
        documento(tipo, id, "CODICEPRESTAZIONE, CODICEPROFESSIONISTA, PERCIVA, TIPOFATT",
                  LetteraleSQL(prestazione) + ", 'P1', " + aliquota + ", 'STD UNO'");
    }
    // The two service codes are quoted by the helper, while percentuale and testo are raw SQL: a
    // text must arrive already quoted, as in "'Quota'". The default NULL text makes the linked row
    // take the catalogue description.
    void regola(const QString &collegata, const QString &percentuale, const QString &testo = "NULL",
                const QString &principale = "VIS")
    {
        // All four values go into a single arg() call, so a percent sign inside a text is not
        // taken for another placeholder.
        esegui(QStringLiteral("INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, "
                              "CODICEPRESTCOLLEGATA, PERCENTUALE, TESTOALTERNATIVO) VALUES ('P1', %1, %2, %3, %4)")
                   .arg(LetteraleSQL(principale), LetteraleSQL(collegata), percentuale, testo));
        rinfresca();
    }
};

// Every kind: the service row, its second description, the separating row and
// the linked row, numbered from 1; texts with quotes stored as they stand.
TEST_F(PrestazioniTest, RigheDellaPrestazioneECollegataPerOgniTipo)
{
    // Without this setting the rule is ignored and no linked row is written, as the "regole
    // spente" case further down shows.
    impostazione("AbGestPrestColl", "1");
    regola("LNK", "50");
    for (int tipo = 0; tipo <= 4; ++tipo) {
        const int id = 10 + tipo;
        conPrestazione(tipo, id, "VIS");
        ASSERT_TRUE(testi().ValutaGenTestoPrestaz(tipo, QString::number(id))) << nomeTipo(tipo).toStdString();
        const Esito scritte = testi().GeneraTestoPrestaz(tipo, QString::number(id), true);
        ASSERT_TRUE(scritte);
        EXPECT_FALSE(scritte.Messaggio());
        // The linked price is half of the main one: 60.50 at 50% gives 30.25. Row 3 holds nothing
        // but its number, and the linked row has neither percentage nor VAT rate, although the
        // document's rate is 22.
        EXPECT_EQ(righe(tipo, id), (QStringList{"1|1.00|Visita dell'occhio|60.50|60.50|VIS|40.00|22.00",
                                                "2|-|con \"fondo\" oculare|-|-|-|-|-", "3|-|-|-|-|-|-|-",
                                                "4|1.00|Referto dell'esame|30.25|30.25|LNK|-|-"}))
            << nomeTipo(tipo).toStdString();
        rinfresca();
        // The predicate is what prevents a second generation: it was true before the writer ran
        // and turns false once the document has rows.
        EXPECT_FALSE(testi().ValutaGenTestoPrestaz(tipo, QString::number(id))) << "il documento ha ora righe";
    }
    // the members named after the kinds reach the same routine
    conPrestazione(TipoFatturaProf, 30, "ECO");
    QString errore;
    EXPECT_TRUE(testi().ValutaGenTestoFtProfPrestaz("30"));
    EXPECT_TRUE(testi().GeneraTestoFtProfPrestaz("30", true, errore));
    // A single row is expected even with linked services on: ECO has no second description, and
    // the rule saved above belongs to VIS.
    EXPECT_EQ(descrizioni(TipoFatturaProf, 30), QStringList{"Ecografia"});
}

// A linked-service rule saved a moment ago (its registry commits in a unit of
// its own, after the context's snapshot began) counts at once.
TEST_F(PrestazioniTest, RegolaAppenaSalvataValeSubito)
{
    impostazione("AbGestPrestColl", "1");
    conPrestazione(0, 40, "VIS");
    // This must precede the insert, otherwise the rule would already be visible in the snapshot
    // and the test would prove nothing.
    tx()->IBTransaction1()->Assicura();
    // Inserted directly and not through regola(), whose closing rinfresca() would hide the
    // situation under test.
    esegui("INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, CODICEPRESTCOLLEGATA, PERCENTUALE) "
           "VALUES ('P1', 'VIS', 'LNK', 50)");
    ASSERT_TRUE(testi().GeneraTestoPrestaz(0, "40", true));
    EXPECT_EQ(descrizioni(0, 40),
              (QStringList{"Visita dell'occhio", "con \"fondo\" oculare", Nullo, "Referto dell'esame"}));
}

struct CasoPredicato {
    const char *nome;
    // Two comma-separated lists spliced into the insert, so they must match in number and order;
    // the values are SQL literals, quotes included.
    const char *colonne, *valori;
    bool conRiga;
    bool atteso;
};

// The predicate holds when the document names a non-empty service, has no rows yet and is not
// flagged with GENERATAPRESTAZIONE 1. A flag left out counts like 0.
TEST_F(PrestazioniTest, PredicatoDellaRigaDiPrestazione)
{
    const CasoPredicato casi[] = {
        {"prestazione senza righe", "CODICEPRESTAZIONE", "'VIS'", false, true},
        {"GENERATAPRESTAZIONE 0", "CODICEPRESTAZIONE, GENERATAPRESTAZIONE", "'VIS', 0", false, true},
        {"GENERATAPRESTAZIONE 1", "CODICEPRESTAZIONE, GENERATAPRESTAZIONE", "'VIS', 1", false, false},
        {"senza prestazione", "CODICEPRESTAZIONE", "NULL", false, false},
        {"prestazione vuota", "CODICEPRESTAZIONE", "''", false, false},
        {"una riga gia presente", "CODICEPRESTAZIONE", "'VIS'", true, false},
    };
    int id = 100;
    for (const CasoPredicato &c : casi)
        for (int tipo = 0; tipo <= 4; ++tipo) {
            // Incremented before use, so the six cases by five kinds get their own documents, 101
            // to 130, and no row from one case can affect another.
            ++id;
            documento(tipo, id, c.colonne, c.valori);
            if (c.conRiga)
                riga(tipo, id, 1, "nota");
            EXPECT_EQ(testi().ValutaGenTestoPrestaz(tipo, QString::number(id)), c.atteso)
                << c.nome << " " << nomeTipo(tipo).toStdString();
        }
    // An unknown or malformed identifier is answered with false, like a document that has nothing
    // to generate.
    EXPECT_FALSE(testi().ValutaGenTestoPrestaz(0, "999999")) << "documento inesistente";
    EXPECT_FALSE(testi().ValutaGenTestoPrestaz(0, "abc")) << "identificativo non numerico";
}

struct CasoRiga {
    const char *nome;
    const char *prestazione, *aliquota;
    QStringList attese;
};

// A rate of 0 or a missing one leaves the row's VAT rate without a value, while 0.01 is written. A
// service outside the price list is no failure: its row keeps the code, with zero price and no
// description.
TEST_F(PrestazioniTest, PrezzoAliquotaEPrestazioneFuoriListino)
{
    const CasoRiga casi[] = {
        {"aliquota 0", "ECO", "0", {"1|1.00|Ecografia|80.00|80.00|ECO|0.00|-"}},
        {"aliquota mancante", "ECO", "NULL", {"1|1.00|Ecografia|80.00|80.00|ECO|0.00|-"}},
        {"aliquota 0,01 scritta", "ECO", "0.01", {"1|1.00|Ecografia|80.00|80.00|ECO|0.00|0.01"}},
        {"prestazione fuori listino", "XYZ", "22", {"1|1.00|-|0.00|0.00|XYZ|0.00|22.00"}},
    };
    int id = 200;
    for (const CasoRiga &c : casi) {
        conPrestazione(TipoFattura, ++id, c.prestazione, c.aliquota);
        QString errore;
        EXPECT_TRUE(testi().GeneraTestoFatturePrestaz(QString::number(id), true, errore)) << c.nome;
        EXPECT_EQ(righe(TipoFattura, id), c.attese) << c.nome;
    }
}

struct CasoCollegata {
    const char *nome;
    const char *abilita;
    const char *prestazione; // main service of the document
    const char *collegata, *percentuale;
    QString testo;      // SQL value
    QStringList attese; // rows after the service's own
};

// The linked price is a share of the main service's price when the percentage is meaningful: 80 at
// 33.33% is 26.664, stored as 26.66. With 0, 0.01 or no percentage the catalogue base price is
// used, which becomes 0.00 for a code the catalogue lacks.
TEST_F(PrestazioniTest, PrezzoETestoDellaPrestazioneCollegata)
{
    // 24 words of four letters with 23 spaces make 119 characters, expected back as pieces of 50,
    // 50 and 19. The first two end with the space after their tenth word, and only the first row
    // carries quantity, price and code.
    const QString lungo = QStringList(24, "abcd").join(' ');
    // Mixes a CR LF pair, a lone CR and a lone LF; each must become exactly one space, the pair
    // included.
    const QString aCapo = "Controllo\r\ngratuito\rentro\nun mese";
    const CasoCollegata casi[] = {
        {"meta del prezzo principale",
         "1",
         "ECO",
         "LNK",
         "50",
         "NULL",
         {"2|-|-|-|-|-|-|-", "3|1.00|Referto dell'esame|40.00|40.00|LNK|-|-"}},
        {"percentuale 0,01: prezzo base",
         "1",
         "ECO",
         "LNK",
         "0.01",
         "NULL",
         {"2|-|-|-|-|-|-|-", "3|1.00|Referto dell'esame|12.00|12.00|LNK|-|-"}},
        {"percentuale mancante: prezzo base",
         "1",
         "ECO",
         "LNK",
         "NULL",
         "NULL",
         {"2|-|-|-|-|-|-|-", "3|1.00|Referto dell'esame|12.00|12.00|LNK|-|-"}},
        {"arrotondamento al centesimo",
         "1",
         "ECO",
         "LNK",
         "33.33",
         "NULL",
         {"2|-|-|-|-|-|-|-", "3|1.00|Referto dell'esame|26.66|26.66|LNK|-|-"}},
        {"collegata fuori catalogo senza percentuale",
         "1",
         "ECO",
         "NOCAT",
         "0",
         "NULL",
         {"2|-|-|-|-|-|-|-", "3|1.00|-|0.00|0.00|NOCAT|-|-"}},
        {"collegata fuori catalogo con percentuale",
         "1",
         "ECO",
         "NOCAT",
         "25",
         "'Quota'",
         {"2|-|-|-|-|-|-|-", "3|1.00|Quota|20.00|20.00|NOCAT|-|-"}},
        {"testo alternativo lungo su tre righe",
         "1",
         "ECO",
         "LNK",
         "0",
         LetteraleSQL(lungo),
         {"2|-|-|-|-|-|-|-", "3|1.00|" + QStringList(10, "abcd").join(' ') + " |12.00|12.00|LNK|-|-",
          "4|-|" + QStringList(10, "abcd").join(' ') + " |-|-|-|-|-", "5|-|abcd abcd abcd abcd|-|-|-|-|-"}},
        {"a capo del testo diventano spazi",
         "1",
         "ECO",
         "LNK",
         "0",
         LetteraleSQL(aCapo),
         {"2|-|-|-|-|-|-|-", "3|1.00|Controllo gratuito entro un mese|12.00|12.00|LNK|-|-"}},
        {"regole spente", "0", "ECO", "LNK", "50", "NULL", {}},
    };
    int id = 300;
    for (const CasoCollegata &c : casi) {
        // The cases share professional and main service, so a rule left from the previous case
        // would add its own linked row.
        esegui("DELETE FROM PRCOLL");
        impostazione("AbGestPrestColl", c.abilita);
        regola(c.collegata, c.percentuale, c.testo, c.prestazione);
        conPrestazione(TipoFattura, ++id, c.prestazione);
        QString errore;
        EXPECT_TRUE(testi().GeneraTestoFatturePrestaz(QString::number(id), true, errore)) << c.nome;
        QStringList r = righe(TipoFattura, id);
        // Stops here on an empty list, since removeFirst() needs an element.
        ASSERT_FALSE(r.isEmpty()) << c.nome;
        // Drops the service's own row. ECO produces exactly one, so what remains starts at number
        // 2, or is empty when the rules are off.
        r.removeFirst();
        EXPECT_EQ(r, c.attese) << c.nome;
    }
}

// The linked writer on its own: the quantity and price texts as the callers pass them.
TEST_F(PrestazioniTest, QuantitaEPrezzoPassatiComeTesto)
{
    impostazione("AbGestPrestColl", "1");
    regola("LNK", "50");
    struct {
        // Prices use a decimal comma: "60,50" at 50% gives 30.25, and quantity 2 makes 60.50. A
        // price that is empty or not a number falls back to the base price 12 despite the rule's
        // percentage.
        const char *quantita, *prezzo, *attesa;
    } casi[] = {
        {"2", "60,50", "2|2.00|Referto dell'esame|30.25|60.50|LNK|-|-"},
        {"1", "", "2|1.00|Referto dell'esame|12.00|12.00|LNK|-|-"},
        {"1", "non numero", "2|1.00|Referto dell'esame|12.00|12.00|LNK|-|-"},
        {"1,5", "10", "2|1.50|Referto dell'esame|5.00|0.00|LNK|-|-"},
    };
    int id = 400;
    for (const auto &c : casi) {
        documento(TipoFattura2, ++id);
        QString errore;
        EXPECT_TRUE(
            testi().GeneraTestoFattur2PrestazColl(QString::number(id), "P1", "VIS", c.quantita, c.prezzo, true, errore))
            << c.quantita << " " << c.prezzo;
        const QStringList r = righe(TipoFattura2, id);
        ASSERT_EQ(r.size(), 2);
        // The separating row is written even when no service row comes before it, so here it takes
        // number 1 and the linked row number 2.
        EXPECT_EQ(r[0], "1|-|-|-|-|-|-|-");
        EXPECT_EQ(r[1], c.attesa);
    }
    // a quantity that is no number: the engine refuses the row, none is left
    documento(TipoFattura2, ++id);
    QString errore;
    EXPECT_FALSE(testi().GeneraTestoFattur2PrestazColl(QString::number(id), "P1", "VIS", "due", "10", true, errore));
    EXPECT_EQ(errore, ErroreCollegata);
    // The separating row precedes the refused one, so an empty document shows that it was undone
    // too.
    EXPECT_TRUE(righe(TipoFattura2, id).isEmpty());
    EXPECT_TRUE(erroreSql().contains("INSERT INTO RIGHE2"));
}

// A second description too long for its row: the service row goes back with it.
TEST_F(PrestazioniTest, SecondaRigaRifiutataTogliAncheLaPrima)
{
    // Widened so that the price list itself can hold the 60 characters and the refusal comes from
    // the document's row instead.
    esegui("ALTER TABLE PRESTAZ ALTER DESCRIZIONE2 TYPE VARCHAR(80)");
    esegui("UPDATE PRESTAZ SET DESCRIZIONE2 = '" + QString(60, 'z') + "' WHERE CODICEPRESTAZIONE = 'VIS'");
    conPrestazione(TipoPreFattura, 500, "VIS");
    QString errore;
    EXPECT_FALSE(testi().GeneraTestoPreFatturePrestaz("500", true, errore));
    EXPECT_EQ(errore, ErrorePrestazione);
    EXPECT_TRUE(righe(TipoPreFattura, 500).isEmpty());
    EXPECT_TRUE(erroreSql().contains("INSERT INTO PRERIGH"));
    // Finding the long text in the logged statement shows that the second row's insert was
    // refused, not the service row's.
    EXPECT_TRUE(erroreSql().contains(QString(60, 'z')));
}

} // namespace
