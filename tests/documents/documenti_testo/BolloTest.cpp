// Stamp duty on a real archive: which kinds and VAT modes are checked, the
// amount compared with the minimum, the stamp added, removed after Yes and
// kept after No (scripted answers), the totals recomputed after a change,
// and settings that are not numbers.
#include "Testi.h"
#include "documents/DialoghiDocumenti.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Domanda =
    "Attenzione: l'importo del documento non raggiunge il minimo per il bollo (77,47). Rimuovere il bollo?";

class BolloTest : public TestiTest {
protected:
    void SetUp() override
    {
        TestiTest::SetUp();
        impostazione("BolloObbligatorio", "1");
        impostazione("MinBollo", "77,47");
        impostazione("ValBollo", "2");
    }
    // A document of the VAT mode with stamp FLAG1 and rows of the amounts at the
    // rates ("NULL" for none), its totals computed as the documents do.
    void conRighe(int tipo, int id, int tipoIva, const QString &bollo,
                  const QList<std::pair<QString, QString>> &importi)
    {
        documento(tipo, id, "TIPOIVA, PERCIVA, FLAG1", QString::number(tipoIva) + ", 22, " + bollo);
        int n = 0;
        for (const auto &[importo, aliquota] : importi)
            esegui(QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA, IMPORTO, ALIQUOTAIVA) VALUES (%2, %3, %4, %5)")
                       .arg(tabellaRighe(tipo))
                       .arg(id)
                       .arg(++n)
                       .arg(importo, aliquota));
        rinfresca();
        ASSERT_TRUE(doc().CalcolaImportiTotali(tipo, QString::number(id), true));
    }
    QString bollo(int tipo, int id) { return colonna(tipo, id, "FLAG1"); }
    QString totale(int tipo, int id) { return colonna(tipo, id, "TOTALEFATTURA"); }
};

// kind x VAT mode: the stamp added (with the totals) or the document left alone.
TEST_F(BolloTest, TipiEModiIvaControllati)
{
    struct {
        int tipo, tipoIva;
        bool bollato;
    } casi[] = {
        {0, 0, true},  {1, 0, true},  {2, 0, true},  {3, 0, true},  {4, 0, true},
        {0, 1, false}, {1, 1, false}, {2, 1, false}, {3, 1, false}, {4, 1, false},
        {0, 2, false}, {1, 2, false}, {2, 2, true},  {3, 2, true},  {4, 2, false},
    };
    int id = 100;
    for (const auto &c : casi) {
        // with a rate per row the exempt rows reach the minimum on their own
        conRighe(c.tipo, ++id, c.tipoIva, "NULL", {{"100", "22"}, {"80", "NULL"}});
        const QString prima = totale(c.tipo, id);
        const EsitoDocumento esito = testi().VerificaEAssegnaBollo(c.tipo, QString::number(id), ChiediRimozioneBollo);
        EXPECT_TRUE(esito);
        EXPECT_TRUE(esito.Testo().isEmpty());
        const QString caso = nomeTipo(c.tipo) + " TIPOIVA " + QString::number(c.tipoIva);
        EXPECT_EQ(bollo(c.tipo, id), c.bollato ? "2.00" : Nullo) << caso.toStdString();
        const double atteso = prima.toDouble() + (c.bollato ? 2.0 : 0.0);
        EXPECT_EQ(totale(c.tipo, id), QString::number(atteso, 'f', 2)) << caso.toStdString();
    }
}

TEST_F(BolloTest, ImportoConfrontatoColMinimo)
{
    struct {
        const char *nome;
        int tipo, tipoIva;
        QString bolloPrima;
        QList<std::pair<QString, QString>> righe;
        const char *bolloDopo;
    } casi[] = {
        {"pari al minimo", 0, 0, "NULL", {{"77.47", "NULL"}}, "2.00"},
        {"un centesimo sotto", 0, 0, "NULL", {{"77.46", "NULL"}}, "-"},
        {"0,01 vale nessun bollo", 4, 0, "0.01", {{"100", "NULL"}}, "2.00"},
        {"bollo di altro importo lasciato", 1, 0, "1.50", {{"100", "NULL"}}, "1.50"},
        {"aliquota per riga: imponibile esente sotto il minimo", 2, 2, "NULL", {{"500", "22"}, {"50", "0"}}, "-"},
        {"aliquota per riga: esente nel secondo gruppo",
         3,
         2,
         "NULL",
         {{"500", "22"}, {"100", "NULL"}, {"10", "10"}},
         "2.00"},
        {"aliquota per riga senza righe esenti", 2, 2, "NULL", {{"500", "22"}, {"100", "10"}}, "-"},
    };
    int id = 200;
    for (const auto &c : casi) {
        conRighe(c.tipo, ++id, c.tipoIva, c.bolloPrima, c.righe);
        EXPECT_TRUE(testi().VerificaEAssegnaBollo(c.tipo, QString::number(id), ChiediRimozioneBollo)) << c.nome;
        EXPECT_EQ(bollo(c.tipo, id), c.bolloDopo) << c.nome;
    }
}

// Below the minimum a stamp is offered for removal: Yes takes it off and
// recomputes the total, No keeps both.
TEST_F(BolloTest, RimozioneChiestaSiENo)
{
    conRighe(TipoFattura, 10, 0, "2", {{"50", "NULL"}});
    conRighe(TipoFattura3, 11, 2, "2", {{"500", "22"}, {"10", "10"}});
    EXPECT_EQ(totale(TipoFattura, 10), "52.00");

    copione->Messaggio(Domanda, mrNo);
    EXPECT_TRUE(testi().VerificaEAssegnaBolloFatture("10", ChiediRimozioneBollo));
    VerificaCopione();
    EXPECT_EQ(bollo(TipoFattura, 10), "2.00");
    EXPECT_EQ(totale(TipoFattura, 10), "52.00");

    copione->Messaggio(Domanda, mrYes);
    EXPECT_TRUE(testi().VerificaEAssegnaBolloFatture("10", ChiediRimozioneBollo));
    VerificaCopione();
    EXPECT_EQ(bollo(TipoFattura, 10), "0.00");
    EXPECT_EQ(totale(TipoFattura, 10), "50.00");

    // kind 3 without exempt rows compares 0
    copione->Messaggio(Domanda, mrYes);
    EXPECT_TRUE(testi().VerificaEAssegnaBolloFattur3("11", ChiediRimozioneBollo));
    VerificaCopione();
    EXPECT_EQ(bollo(TipoFattura3, 11), "0.00");
    EXPECT_EQ(totale(TipoFattura3, 11), "621.00");

    // the minimum as a plain number without trailing zeros
    impostazione("MinBollo", "77,50");
    conRighe(TipoPreFattura, 12, 0, "2", {{"10", "NULL"}});
    copione->Messaggio("Attenzione: l'importo del documento non raggiunge il minimo per il bollo (77,5). "
                       "Rimuovere il bollo?",
                       mrNo);
    EXPECT_TRUE(testi().VerificaEAssegnaBolloPreFatture("12", ChiediRimozioneBollo));
}

// Settings that are off, empty or no numbers, and a document that refuses the
// stamp: nothing happens and the answer is true.
TEST_F(BolloTest, NienteDaFare)
{
    conRighe(TipoFattura2, 10, 0, "NULL", {{"100", "NULL"}});
    conRighe(TipoFattura2, 11, 0, "2", {{"10", "NULL"}});
    struct {
        const char *obbligatorio, *minimo, *valore;
    } casi[] = {{"0", "77,47", "2"}, {"", "77,47", "2"},  {"1", "", "2"},       {"1", "abc", "2"},
                {"1", "77,47", ""},  {"1", "77,47", "x"}, {"1", "77.47.1", "2"}};
    for (const auto &c : casi) {
        impostazione("BolloObbligatorio", c.obbligatorio);
        impostazione("MinBollo", c.minimo);
        impostazione("ValBollo", c.valore);
        for (const char *id : {"10", "11"}) {
            EXPECT_TRUE(testi().VerificaEAssegnaBolloFattur2(id, ChiediRimozioneBollo));
        }
        EXPECT_EQ(bollo(TipoFattura2, 10), Nullo) << c.obbligatorio << "/" << c.minimo << "/" << c.valore;
        EXPECT_EQ(bollo(TipoFattura2, 11), "2.00");
    }
    impostazione("BolloObbligatorio", "1");
    impostazione("MinBollo", "77,47");
    impostazione("ValBollo", "2");
    esegui("UPDATE FATTUR2 SET INIBIZIONEBOLLO = 1");
    rinfresca();
    EXPECT_TRUE(testi().VerificaEAssegnaBolloFattur2("10", ChiediRimozioneBollo));
    EXPECT_TRUE(testi().VerificaEAssegnaBolloFattur2("11", ChiediRimozioneBollo));
    EXPECT_EQ(bollo(TipoFattura2, 10), Nullo);
    EXPECT_EQ(bollo(TipoFattura2, 11), "2.00");
}

// A stamp that cannot be written: the reason, "Errore.sql", and the document as it was.
TEST_F(BolloTest, ScritturaRifiutata)
{
    conRighe(TipoFatturaProf, 10, 0, "NULL", {{"100", "NULL"}});
    esegui("CREATE EXCEPTION BOLLO_VIETATO 'bollo vietato'");
    esegui("CREATE TRIGGER FTPROF_NO_BOLLO FOR FTPROF BEFORE UPDATE AS BEGIN "
           "IF (NEW.FLAG1 IS DISTINCT FROM OLD.FLAG1) THEN EXCEPTION BOLLO_VIETATO; END");
    rinfresca();
    const EsitoDocumento esito = testi().VerificaEAssegnaBolloFtProf("10", ChiediRimozioneBollo);
    EXPECT_FALSE(esito);
    EXPECT_EQ(esito.Testo(), ErroreBollo);
    EXPECT_TRUE(erroreSql().contains("UPDATE FTPROF SET"));
    EXPECT_EQ(bollo(TipoFatturaProf, 10), Nullo);
    EXPECT_EQ(totale(TipoFatturaProf, 10), "100.00");
}

} // namespace
