// The special communication on a real archive: which documents receive it
// (kinds, document types, the professionals named by the settings), added
// once, and its rows.
#include "Testi.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Avviso = "Lo studio resta chiuso ad agosto\r\n\r\nper l'inventario";

class ComunicazioneTest : public TestiTest {
protected:
    void SetUp() override
    {
        TestiTest::SetUp();
        impostazione("AbilitaComSpe", "1");
        impostazione("ProfessionistiComSpe", "P1;P20");
        memo("TestoComSpe", Avviso);
    }
    // A document of the type, number and professional.
    void doc(int tipo, int id, const QString &tipoFatt, const QString &numero, const QString &prof)
    {
        documento(tipo, id, "DATAFATTURA, NFATTURA, TIPOFATT, CODICEPROFESSIONISTA",
                  "'2025-03-10', " + LetteraleSQL(numero) + ", " + LetteraleSQL(tipoFatt) + ", " + LetteraleSQL(prof));
    }
};

// Kind 0 waits for the document's first row, the other kinds do not; the
// notice follows the rows, once however often it is asked for.
TEST_F(ComunicazioneTest, UnaVoltaSolaPerOgniTipo)
{
    for (int tipo = 0; tipo <= 4; ++tipo) {
        const int id = 10 + tipo;
        doc(tipo, id, "STD UNO", "00001", "P1");
        EXPECT_EQ(testi().ValutaGenTestoComSpe(tipo, QString::number(id)), tipo != TipoFattura)
            << "senza righe, " << nomeTipo(tipo).toStdString();
        riga(tipo, id, 1, "Visita");
        ASSERT_TRUE(testi().ValutaGenTestoComSpe(tipo, QString::number(id))) << nomeTipo(tipo).toStdString();
        const Esito scritte = testi().GeneraTestoComSpe(tipo, QString::number(id), true);
        ASSERT_TRUE(scritte);
        EXPECT_FALSE(scritte.Messaggio());
        // the settings store keeps the apostrophe as "´"
        EXPECT_EQ(descrizioni(tipo, id),
                  (QStringList{"Visita", "Lo studio resta chiuso ad agosto", Nullo, "per l´inventario"}))
            << nomeTipo(tipo).toStdString();
        rinfresca();
        EXPECT_FALSE(testi().ValutaGenTestoComSpe(tipo, QString::number(id))) << "gia presente";
    }
    QString errore;
    EXPECT_FALSE(testi().ValutaGenTestoFtProfComSpe("14"));
    EXPECT_TRUE(testi().GeneraTestoFattur2ComSpe("12", true, errore)) << "lo scrittore da solo non controlla";
    EXPECT_EQ(numeri(TipoFattura2, 12), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ComunicazioneTest, DocumentiEProfessionistiInteressati)
{
    // a document split between professionals: its internal documents name them
    doc(TipoPreFattura, 20, "STD MOLTI", "00005", "ALTRO");
    doc(TipoPreFattura, 21, "INT UNO", "00005INT1", "P3");
    doc(TipoPreFattura, 22, "INT UNO", "00005INT2", "P2"); // "P2" inside "P20"
    doc(TipoPreFattura, 30, "STD MOLTI", "00006", "P1");
    doc(TipoPreFattura, 31, "INT UNO", "00006INT1", "P3");
    doc(TipoPreFattura, 40, "STD MOLTI", "00007", "P1");
    doc(TipoPreFattura, 50, "STD UNO", "00008", "P20");
    doc(TipoPreFattura, 51, "STD UNO", "00009", "P4");
    doc(TipoPreFattura, 52, "STD UNO", "00010", "");
    struct {
        int id;
        const char *nome;
        bool atteso;
    } casi[] = {
        {20, "divisa: un professionista delle interne e nell'elenco", true},
        {21, "documento interno mai", false},
        {22, "documento interno mai, anche se il professionista e nell'elenco", false},
        {30, "divisa: nessuna interna nell'elenco, il proprio non conta", false},
        {40, "divisa senza interne", false},
        {50, "codice intero nell'elenco", true},
        {51, "codice fuori elenco", false},
        {52, "senza professionista", false},
    };
    for (const auto &c : casi)
        EXPECT_EQ(testi().ValutaGenTestoPreFattureComSpe(QString::number(c.id)), c.atteso) << c.nome;
}

TEST_F(ComunicazioneTest, ImpostazioniIncomplete)
{
    doc(TipoFattura2, 10, "STD UNO", "00001", "P1");
    struct {
        const char *abilita, *elenco, *testo;
    } casi[] = {{"0", "P1", "Avviso"}, {"1", "", "Avviso"}, {"1", "P1", ""}, {"", "P1", "Avviso"}};
    for (const auto &c : casi) {
        impostazione("AbilitaComSpe", c.abilita);
        impostazione("ProfessionistiComSpe", c.elenco);
        memo("TestoComSpe", c.testo);
        EXPECT_FALSE(testi().ValutaGenTestoFattur2ComSpe("10")) << c.abilita << "/" << c.elenco << "/" << c.testo;
    }
}

} // namespace
