// A pre-invoice turned into an invoice of today on a real archive: header,
// rows and internal documents copied and numbered after the new invoice, the
// same pre-invoice transferred twice, a copy that fails at each step leaving
// no invoice behind, the deletion of a pre-invoice with its internal
// documents, and the closed therapy plan that no invoice bills yet.
#include "../fatturazione/Fatturazione.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString ErroreTestata = "Errore interno durante il riversamento della testata della prefattura";
const QString ErroreTesto = "Errore interno durante il riversamento del testo della prefattura";
const QString ErroreTestateInterne = "Errore interno durante il riversamento delle testate delle prefatture interne";
const QString ErroreTestoInterne = "Errore interno durante il riversamento del testo delle prefatture interne";

class TrasferimentoTest : public FatturazioneTest {
protected:
    void SetUp() override
    {
        FatturazioneTest::SetUp();
        // pre-invoice 7 of last December: a mother at one VAT rate, two
        // service rows around a text row, its internal documents 8 and 9; 10
        // has the mother's number but another day, so it is none of them
        for (const char *s : {
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE, TIPOIVA, PERCIVA, TOTALEIMPORTI, IMPORTOIVA, TOTALEFATTURA, IMPONIBILE1, "
                 "ALIQUOTA1, IMPOSTA1, GENERATOTIMBROPROF, GENERATAPRESTAZIONE, TIPOFATT, PUNTEGGIO, FLAG1, FLAG2, "
                 "FLAG3, PAGAMENTO, BOLLOVIRTUALE, OP1) VALUES (7, '2024-12-20', '00007', 'C1', 'P1', 'VIS', 1, 22, "
                 "100, 22, 124, 100, 22, 22, 1, 1, 'STD MOLTI', 0, 2, 1, 1, 3, 1, 1)",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, PERCENTUALE) VALUES (7, 1, 1, 'Visita', 60, 60, 'VIS', 30)",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (7, 2, 'eseguita in sede')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA) VALUES (7, 3, 2, 'Ecografia', 20, 40, 'ECO', 20, 22)",
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE, TIPOIVA, PERCIVA, TOTALEIMPORTI, IMPORTOIVA, TOTALEFATTURA, TIPOFATT, OP1) "
                 "VALUES (8, '2024-12-20', '00007INT01', 'C1', 'P2', 'VIS', 1, 22, 60, 13.2, 73.2, 'INT UNO', 1)",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, PERCENTUALE) VALUES (8, 1, 1, 'Visita (Verdi)', 60, 60, 'VIS', 40)",
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE, TIPOIVA, PERCIVA, TOTALEIMPORTI, IMPORTOIVA, TOTALEFATTURA, TIPOFATT, OP1) "
                 "VALUES (9, '2024-12-20', '00007INT02', 'C1', 'P1', 'ECO', 1, 22, 40, 8.8, 48.8, 'INT UNO', 1)",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, PERCENTUALE) VALUES (9, 1, 1, 'Ecografia', 40, 40, 'ECO', 20)",
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, TIPOFATT) VALUES (10, '2024-12-21', '00007INT03', "
                 "'INT UNO')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (10, 1, 'altra')",
                 // this year's invoices reach 00030
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT) VALUES (100, '2025-03-01', '00030', "
                 "'STD UNO')",
             })
            esegui(QString::fromUtf8(s));
        rinfresca();
    }

    // An invoice's header as the tests compare it.
    QString fattura(const QString &id)
    {
        const QList<QVariantList> r = LeggiRighe(
            inst.archivio,
            QStringLiteral("SELECT DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, CODICEPRESTAZIONE, "
                           "TIPOIVA, PERCIVA, TOTALEIMPORTI, IMPORTOIVA, TOTALEFATTURA, IMPONIBILE1, ALIQUOTA1, "
                           "IMPOSTA1, IMPONIBILE2, GENERATOTIMBROPROF, GENERATAPRESTAZIONE, TIPOFATT, PUNTEGGIO, "
                           "FLAG1, FLAG2, FLAG3, PAGAMENTO, BOLLOVIRTUALE, IDPREFT, OP1 FROM FATTURE WHERE ID=%1")
                .arg(id));
        return r.isEmpty() ? QString() : unisci(r.first());
    }
    // The rows of an invoice, one text each.
    QStringList righe(const QString &id)
    {
        QStringList l;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, QStringLiteral("SELECT NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                                                      "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA FROM RIGHE WHERE "
                                                      "IDFATTURA=%1 ORDER BY NRIGA")
                                           .arg(id)))
            l << unisci(r);
        return l;
    }
    // The internal invoices of a number: "ID|header" and their rows.
    QStringList interneFattura(const QString &numero)
    {
        QStringList l;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, QStringLiteral("SELECT ID FROM FATTURE WHERE NFATTURA STARTING WITH '%1INT' "
                                                      "ORDER BY NFATTURA")
                                           .arg(numero))) {
            const QString id = r.first().toString();
            l << fattura(id) + " / " + righe(id).join(" / ");
        }
        return l;
    }
    static QString unisci(const QVariantList &r)
    {
        QStringList c;
        for (const QVariant &v : r) {
            if (v.isNull())
                c << "-";
            else if (v.typeId() == QMetaType::Double)
                c << QString::number(v.toDouble(), 'f', 2);
            else if (v.typeId() == QMetaType::QDate)
                c << v.toDate().toString("dd/MM/yyyy");
            else
                c << v.toString();
        }
        return c.join('|');
    }
    QStringList preFatture()
    {
        QStringList l;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, "SELECT A.ID, A.NFATTURA, (SELECT COUNT(*) FROM PRERIGH B WHERE "
                                       "B.IDFATTURA=A.ID) FROM PREFATT A ORDER BY A.ID"))
            l << unisci(r);
        return l;
    }
};

const QStringList RigheCopiate = {"1|1.00|Visita|60.00|60.00|VIS|30.00|-", "2|-|eseguita in sede|-|-|-|-|-",
                                  "3|2.00|Ecografia|20.00|40.00|ECO|20.00|22.00"};

} // namespace

// Dated today and numbered in today's year, whatever the pre-invoice's date;
// the pre-invoice's header values, its IDPREFT, its rows; the internal
// documents after the new number, naming theirs; the date, number, FLAG3,
// payment, virtual stamp and creator of the insertion kept. A second
// transfer makes a second invoice; the pre-invoice stays as it was.
TEST_F(TrasferimentoTest, PrefatturaRiversataInFatturaDiOggi)
{
    const QStringList prima = preFatture();
    QString id;
    const EsitoDocumento riversata = doc().RiversaPreFattInFatt("7", id);
    ASSERT_TRUE(riversata);
    VerificaCopione();
    EXPECT_TRUE(riversata.Testo().isEmpty());
    EXPECT_EQ(id, "1001");
    EXPECT_EQ(fattura(id), "10/03/2025|00031|C1|P1|VIS|1|22.00|100.00|22.00|124.00|100.00|22.00|22.00|-|1|1|STD "
                           "MOLTI|0|2.00|1|0|0|0|7|2");
    EXPECT_EQ(righe(id), RigheCopiate);
    EXPECT_EQ(
        interneFattura("00031"),
        QStringList({"10/03/2025|00031INT01|C1|P2|VIS|1|22.00|60.00|13.20|73.20|-|-|-|-|-|-|INT UNO|-|-|-|-|-|-|8|2"
                     " / 1|1.00|Visita (Verdi)|60.00|60.00|VIS|40.00|-",
                     "10/03/2025|00031INT02|C1|P1|ECO|1|22.00|40.00|8.80|48.80|-|-|-|-|-|-|INT UNO|-|-|-|-|-|-|9|2"
                     " / 1|1.00|Ecografia|40.00|40.00|ECO|20.00|-"}));
    EXPECT_EQ(preFatture(), prima);

    QString secondo;
    ASSERT_TRUE(doc().RiversaPreFattInFatt("7", secondo));
    EXPECT_NE(secondo, id);
    EXPECT_TRUE(fattura(secondo).startsWith("10/03/2025|00032|C1|P1|VIS|"));
    EXPECT_EQ(righe(secondo), RigheCopiate);
    EXPECT_EQ(interneFattura("00032").size(), 2);
    EXPECT_EQ(interneFattura("00031").size(), 2);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE WHERE IDPREFT=7"), 2);
    EXPECT_EQ(preFatture(), prima);

    // a pre-invoice without rows or internal documents: the header alone
    esegui("INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA) VALUES (11, "
           "'2025-03-09', '00009', 'C2', 'STD UNO', 0)");
    rinfresca();
    QString terzo;
    ASSERT_TRUE(doc().RiversaPreFattInFatt("11", terzo));
    EXPECT_TRUE(fattura(terzo).startsWith("10/03/2025|00033|C2|-|-|0|"));
    EXPECT_TRUE(righe(terzo).isEmpty());
    EXPECT_TRUE(interneFattura("00033").isEmpty());
}

// A copy refused at each step (a trigger of the archive standing for any
// failure): every copy is taken back and the new invoice with it, the step's
// reason is given, "Errore.sql" holds the statement; the next transfer works.
TEST_F(TrasferimentoTest, CopiaFallitaNonLasciaFatture)
{
    for (const char *s : {
             "CREATE EXCEPTION COPIA_RIFIUTATA 'copia rifiutata'",
             "CREATE TRIGGER FATTURE_ROMPI FOR FATTURE ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS BEGIN IF "
             "(NEW.CODICEPRESTAZIONE='ROMPI') THEN EXCEPTION COPIA_RIFIUTATA; END",
             "CREATE TRIGGER RIGHE_ROMPI FOR RIGHE ACTIVE BEFORE INSERT POSITION 10 AS BEGIN IF "
             "(NEW.DESCRIZIONE='ROMPI') THEN EXCEPTION COPIA_RIFIUTATA; END",
         })
        esegui(QString::fromUtf8(s));
    struct Caso {
        const char *nome;
        const char *guasto; // makes one copy fail
        const char *ripara;
        QString errore, istruzione;
    } casi[] = {
        {"testata", "UPDATE PREFATT SET CODICEPRESTAZIONE='ROMPI' WHERE ID=7",
         "UPDATE PREFATT SET CODICEPRESTAZIONE='VIS' WHERE ID=7", ErroreTestata, "MERGE INTO FATTURE A"},
        {"testo", "UPDATE PRERIGH SET DESCRIZIONE='ROMPI' WHERE IDFATTURA=7 AND NRIGA=3",
         "UPDATE PRERIGH SET DESCRIZIONE='Ecografia' WHERE IDFATTURA=7 AND NRIGA=3", ErroreTesto, "INSERT INTO RIGHE"},
        // the second internal header: the first one, its rows and everything before are pending
        {"testata interna", "UPDATE PREFATT SET CODICEPRESTAZIONE='ROMPI' WHERE ID=9",
         "UPDATE PREFATT SET CODICEPRESTAZIONE='ECO' WHERE ID=9", ErroreTestateInterne, "INSERT INTO FATTURE"},
        {"testo interno", "UPDATE PRERIGH SET DESCRIZIONE='ROMPI' WHERE IDFATTURA=9",
         "UPDATE PRERIGH SET DESCRIZIONE='Ecografia' WHERE IDFATTURA=9", ErroreTestoInterne, "INSERT INTO RIGHE"},
    };
    const QStringList prima = preFatture();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        esegui(c.guasto);
        rinfresca();
        QFile::remove(inst.dir.path() + "/Errore.sql");
        const qint64 primoId = generatore("IDFATTURECOUNTER");
        QString id = "x";
        const EsitoDocumento riversata = doc().RiversaPreFattInFatt("7", id);
        EXPECT_FALSE(riversata);
        VerificaCopione();
        EXPECT_EQ(riversata.Testo(), c.errore);
        EXPECT_TRUE(id.isEmpty());
        EXPECT_GT(generatore("IDFATTURECOUNTER"), primoId);
        // whatever next ends the default transaction finds nothing of the transfer pending
        rinfresca();
        // only this year's earlier invoice is there
        EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), 1);
        EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHE"), 0);
        EXPECT_TRUE(erroreSql().contains(c.istruzione));
        EXPECT_EQ(preFatture(), prima);
        esegui(c.ripara);
        rinfresca();
    }
    // nothing left pending: the next transfer takes the next number and commits alone
    QString id;
    ASSERT_TRUE(doc().RiversaPreFattInFatt("7", id));
    EXPECT_TRUE(fattura(id).startsWith("10/03/2025|00031|"));
    EXPECT_EQ(interneFattura("00031").size(), 2);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), 4);
}

// The pre-invoice goes with its rows and its internal documents, and only
// those; a refused deletion, of rows or of headers, deletes nothing.
TEST_F(TrasferimentoTest, EliminazionePrefattura)
{
    esegui("CREATE EXCEPTION ELIMINAZIONE_RIFIUTATA 'eliminazione rifiutata'");
    esegui("CREATE TRIGGER PRERIGH_TIENI FOR PRERIGH ACTIVE BEFORE DELETE POSITION 10 AS BEGIN IF "
           "(OLD.DESCRIZIONE='TIENI') THEN EXCEPTION ELIMINAZIONE_RIFIUTATA; END");
    esegui("CREATE TRIGGER PREFATT_TIENI FOR PREFATT ACTIVE BEFORE DELETE POSITION 10 AS BEGIN IF "
           "(OLD.CODICEPRESTAZIONE='TIENI') THEN EXCEPTION ELIMINAZIONE_RIFIUTATA; END");
    const QStringList tutte = preFatture();
    struct Caso {
        const char *guasto, *ripara;
        QString errore;
    } casi[] = {
        {"UPDATE PRERIGH SET DESCRIZIONE='TIENI' WHERE IDFATTURA=9",
         "UPDATE PRERIGH SET DESCRIZIONE='Ecografia' WHERE IDFATTURA=9",
         "Errore interno l'eliminazione del testo della prefattura"},
        {"UPDATE PREFATT SET CODICEPRESTAZIONE='TIENI' WHERE ID=8",
         "UPDATE PREFATT SET CODICEPRESTAZIONE='VIS' WHERE ID=8",
         "Errore interno l'eliminazione della testata della prefattura"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.guasto);
        esegui(c.guasto);
        rinfresca();
        QString errore;
        EXPECT_FALSE(doc().EliminaPreFatt("7", errore));
        EXPECT_EQ(errore, c.errore);
        EXPECT_EQ(preFatture(), tutte);
        esegui(c.ripara);
        rinfresca();
    }
    QString errore = "vecchio";
    EXPECT_TRUE(doc().EliminaPreFatt("7", errore));
    VerificaCopione();
    EXPECT_TRUE(errore.isEmpty());
    EXPECT_EQ(preFatture(), QStringList({"10|00007INT03|1"}));
}

// The client's closed plan that no invoice bills; open plans and billed ones never.
TEST_F(TrasferimentoTest, PianoTerapiaChiusoNonFatturato)
{
    for (const char *s : {
             "INSERT INTO TERAPIE (ID, NUMERO, CLIENTE, STATUS) VALUES (1, '1', 'C1', 1)",
             "INSERT INTO TERAPIE (ID, NUMERO, CLIENTE, STATUS) VALUES (2, '2', 'C1', 2)",
             "INSERT INTO TERAPIE (ID, NUMERO, CLIENTE, STATUS) VALUES (3, '3', 'C1', 2)",
             "INSERT INTO TERAPIE (ID, NUMERO, CLIENTE, STATUS) VALUES (4, '4', 'C2', 2)",
             "INSERT INTO TERAPIE (ID, NUMERO, CLIENTE, STATUS) VALUES (5, '5', 'C3', 1)",
             "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, PIANOTERAPIE) VALUES (101, '2025-03-02', '00031', 2)",
             "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, PIANOTERAPIE) VALUES (102, '2025-03-02', '00032', 4)",
         })
        esegui(QString::fromUtf8(s));
    struct Caso {
        QString cliente, piano;
    } casi[] = {
        {"C1", "3"}, {"C2", ""}, {"C3", ""}, {"ZZ", ""}, {QString::fromUtf8("C'1"), ""}, {"CLIENTE-TROPPO-LUNGO", ""}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.cliente.toStdString());
        QString piano = "vecchio";
        doc().TrovaPrimoPianoTerapiaChiuso(c.cliente, piano);
        EXPECT_EQ(piano, c.piano);
    }
    esegui("UPDATE FATTURE SET PIANOTERAPIE=3 WHERE ID=100");
    QString piano;
    doc().TrovaPrimoPianoTerapiaChiuso("C1", piano);
    EXPECT_TRUE(piano.isEmpty());
}
