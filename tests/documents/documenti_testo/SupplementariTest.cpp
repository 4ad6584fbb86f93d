// Supplementary rows, the 730 consent phrase, the writers chained as their
// two callers chain them, and writers that fail: a refused INSERT leaves none
// of the writer's rows, and another workstation's row taken meanwhile is
// never overwritten.
#include "ProprietarioContesto.h"
#include "Testi.h"
#include "documents/DialoghiDocumenti.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class SupplementariTest : public TestiTest {
protected:
    void conDueRighe(int tipo, int id, const QString &prof = "P1")
    {
        documento(tipo, id, "CODICEPROFESSIONISTA, TIPOFATT", LetteraleSQL(prof) + ", 'STD UNO'");
        riga(tipo, id, 1, "Visita", "50");
        riga(tipo, id, 2, "Controllo", "30");
    }
    bool totali(int tipo, const QString &id) { return bool(doc().CalcolaImportiTotali(tipo, id, true)); }
};

TEST_F(SupplementariTest, RigaSupplementareDiCicloEAgenda)
{
    impostazioneGrezza("RigaPersAge", "TESTO", "Arrivederci all'anno prossimo");
    impostazione("RigaPersCiclo", "Ciclo di sedute concluso");
    struct {
        int tipo;
        bool ciclo;
        const char *filtro;
        const char *prof;
        QStringList attese;
    } casi[] = {
        {0, false, "", "P1", {"Visita", "Controllo", Nullo, "Arrivederci all'anno prossimo"}},
        {4, false, "", "P1", {"Visita", "Controllo", Nullo, "Arrivederci all'anno prossimo"}},
        {0, false, "P1", "P1", {"Visita", "Controllo", Nullo, "Arrivederci all'anno prossimo"}},
        {4, false, "P1", "P10", {"Visita", "Controllo"}},
        {0, false, "P1", "p1", {"Visita", "Controllo"}},
        {0, true, "P1", "P2", {"Visita", "Controllo", Nullo, "Ciclo di sedute concluso"}},
        {4, true, "", "P2", {"Visita", "Controllo", Nullo, "Ciclo di sedute concluso"}},
    };
    int id = 100;
    for (const auto &c : casi) {
        impostazione("ProfessRigaPersAge", c.filtro);
        conDueRighe(c.tipo, ++id, c.prof);
        const Esito scritte = testi().ValutaAggiuntaRigaPers(c.tipo, c.ciclo, QString::number(id), true);
        EXPECT_TRUE(scritte);
        EXPECT_FALSE(scritte.Messaggio());
        EXPECT_EQ(descrizioni(c.tipo, id), c.attese) << id;
    }
    // the members of the two kinds; an empty sentence adds nothing
    impostazione("RigaPersCiclo", "");
    conDueRighe(TipoFattura, 200);
    QString errore;
    EXPECT_TRUE(testi().ValutaAggiuntaRigaPersCicloFatture("200", true, errore));
    EXPECT_EQ(numeri(TipoFattura, 200), (QList<int>{1, 2}));
    impostazione("ProfessRigaPersAge", "");
    conDueRighe(TipoFatturaProf, 201);
    EXPECT_TRUE(testi().ValutaAggiuntaRigaPersAgeFtProf("201", true, errore));
    EXPECT_EQ(numeri(TipoFatturaProf, 201), (QList<int>{1, 2, 3, 4}));
}

TEST_F(SupplementariTest, FraseConsenso730PerOgniTipo)
{
    impostazioneGrezza("FraseConsenso730_0", "MEMO",
                       "Il paziente non acconsente all'invio\r\ndei dati al Sistema \"TS\"");
    for (int tipo = 0; tipo <= 4; ++tipo) {
        const int id = 10 + tipo;
        conDueRighe(tipo, id);
        EXPECT_FALSE(testi().VerificaPresenzaTestoFattureConsenso730(QString::number(id), tipo));
        QString errore;
        ASSERT_TRUE(testi().GeneraTestoFattureConsenso730(QString::number(id), tipo, true, errore));
        EXPECT_EQ(descrizioni(tipo, id),
                  (QStringList{"Visita", "Controllo", Nullo, "Il paziente non acconsente all'invio",
                               "dei dati al Sistema \"TS\""}))
            << nomeTipo(tipo).toStdString();
        EXPECT_TRUE(testi().VerificaPresenzaTestoFattureConsenso730(QString::number(id), tipo));
    }
    // an empty phrase: nothing written, and never present
    memo("FraseConsenso730_0", "");
    QString errore;
    EXPECT_TRUE(testi().GeneraTestoFattureConsenso730("10", TipoFattura, true, errore));
    EXPECT_EQ(numeri(TipoFattura, 10).size(), 5);
    EXPECT_FALSE(testi().VerificaPresenzaTestoFattureConsenso730("10", TipoFattura));
}

// The phrase written without the commit flag is seen by the presence test of
// the same workstation, before the caller commits.
TEST_F(SupplementariTest, Presenza730VedeLeRigheNonConfermate)
{
    memo("FraseConsenso730_0", "Non acconsento");
    conDueRighe(TipoFattura, 10);
    QString errore;
    ASSERT_TRUE(testi().GeneraTestoFattureConsenso730("10", TipoFattura, false, errore));
    EXPECT_EQ(numeri(TipoFattura, 10).size(), 2) << "non ancora confermate";
    EXPECT_TRUE(testi().VerificaPresenzaTestoFattureConsenso730("10", TipoFattura));
    Propria(tx()->IBTransaction1())->CommitRetaining();
    EXPECT_EQ(numeri(TipoFattura, 10).size(), 4);
}

// Saving a new document from its header: service rows with the linked one,
// the stamp, the special communication, the totals and the stamp duty.
TEST_F(SupplementariTest, CatenaDelSalvataggioDellaTestata)
{
    impostazione("AbGestPrestColl", "1");
    impostazione("AbilitaComSpe", "1");
    impostazione("ProfessionistiComSpe", "P1");
    memo("TestoComSpe", "Avviso ai pazienti");
    impostazione("BolloObbligatorio", "1");
    impostazione("MinBollo", "77,47");
    impostazione("ValBollo", "2");
    esegui("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2, PREZZOUNITARIO) "
           "VALUES ('P1', 'VIS', 'Visita', 'cardiologica', 100)");
    esegui("INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE) VALUES ('ECG', 'Ecg', 20)");
    esegui("INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, CODICEPRESTCOLLEGATA) "
           "VALUES ('P1', 'VIS', 'ECG')");
    professionista("P1", "RAGSOC,TRAGSOC", "'Rossi','1'");
    for (int tipo = 0; tipo <= 4; ++tipo) {
        const int id = 10 + tipo;
        const QString numero = QString::number(id);
        documento(tipo, id, "CODICEPRESTAZIONE, CODICEPROFESSIONISTA, TIPOFATT, TIPOIVA", "'VIS', 'P1', 'STD UNO', 0");
        // both predicates before anything is written
        const bool prestazione = testi().ValutaGenTestoPrestaz(tipo, numero);
        const bool timbro = tipo != TipoFatturaProf && testi().ValutaGenTestoTimbro(tipo, numero);
        ASSERT_TRUE(prestazione);
        ASSERT_EQ(timbro, tipo != TipoFatturaProf);
        ASSERT_TRUE(testi().GeneraTestoPrestaz(tipo, numero, true));
        if (timbro) {
            ASSERT_TRUE(testi().GeneraTestoTimbro(tipo, numero, true));
        }
        ASSERT_TRUE(testi().ValutaGenTestoComSpe(tipo, numero));
        ASSERT_TRUE(testi().GeneraTestoComSpe(tipo, numero, true));
        ASSERT_TRUE(totali(tipo, numero));
        ASSERT_TRUE(testi().VerificaEAssegnaBollo(tipo, numero, ChiediRimozioneBollo));

        QStringList attese = {"Visita", "cardiologica", Nullo, "Ecg"};
        if (timbro)
            attese << Nullo << "Prestazione effettuata da:"
                   << "Rossi" << Nullo;
        attese << "Avviso ai pazienti";
        EXPECT_EQ(descrizioni(tipo, id), attese) << nomeTipo(tipo).toStdString();
        EXPECT_EQ(numeri(tipo, id).last(), attese.size());
        EXPECT_EQ(colonna(tipo, id, "TOTALEIMPORTI"), "120.00");
        EXPECT_EQ(colonna(tipo, id, "FLAG1"), "2.00");
        EXPECT_EQ(colonna(tipo, id, "TOTALEFATTURA"), "122.00");
    }
}

// Invoicing an appointment: the stamp asked first, the service rows, the
// agenda's supplementary row, the stamp rows, the totals and the stamp duty.
TEST_F(SupplementariTest, CatenaDellaFatturazioneDaAgenda)
{
    impostazione("RigaPersAge", "Grazie");
    esegui("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
           "VALUES ('P1', 'VIS', 'Visita', 40)");
    professionista("P1", "RAGSOC,TRAGSOC", "'Rossi','1'");
    for (const int tipo : {int(TipoFattura), int(TipoFatturaProf)}) {
        const int id = 10 + tipo;
        const QString numero = QString::number(id);
        documento(tipo, id, "CODICEPRESTAZIONE, CODICEPROFESSIONISTA, TIPOFATT, TIPOIVA", "'VIS', 'P1', 'STD UNO', 0");
        const bool timbro = tipo == TipoFattura && testi().ValutaGenTestoTimbro(tipo, numero);
        if (testi().ValutaGenTestoPrestaz(tipo, numero)) {
            ASSERT_TRUE(testi().GeneraTestoPrestaz(tipo, numero, true));
        }
        ASSERT_TRUE(testi().ValutaAggiuntaRigaPers(tipo, false, numero, true));
        if (timbro) {
            ASSERT_TRUE(testi().GeneraTestoTimbro(tipo, numero, true));
        }
        ASSERT_TRUE(totali(tipo, numero));
        ASSERT_TRUE(testi().VerificaEAssegnaBollo(tipo, numero, ChiediRimozioneBollo));
        QStringList attese = {"Visita", Nullo, "Grazie"};
        if (tipo == TipoFattura)
            attese << Nullo << "Prestazione effettuata da:"
                   << "Rossi" << Nullo;
        EXPECT_EQ(descrizioni(tipo, id), attese) << nomeTipo(tipo).toStdString();
        EXPECT_EQ(colonna(tipo, id, "TOTALEFATTURA"), "40.00");
    }
}

// A row that the description column refuses: the writer's own message,
// "Errore.sql", and none of its rows; without the commit flag the caller's
// pending work stays as it was.
TEST_F(SupplementariTest, InserimentoRifiutatoNonLasciaRighe)
{
    const QString lunga = QString(60, 'x');
    impostazione("RigaPersAge", lunga);
    conDueRighe(TipoFattura, 10);
    QString errore;
    EXPECT_FALSE(testi().ValutaAggiuntaRigaPersAgeFatture("10", true, errore));
    EXPECT_EQ(errore, ErroreAgenda);
    EXPECT_EQ(numeri(TipoFattura, 10), (QList<int>{1, 2}));
    EXPECT_TRUE(erroreSql().contains("INSERT INTO RIGHE"));
    EXPECT_TRUE(erroreSql().contains(lunga));

    // the caller's own pending change survives the writer's failure
    impostazione("RigaPersCiclo", lunga);
    tx()->IBTransaction1()->Assicura();
    {
        IBQuery q(nullptr, tx()->IBDatabase1(), tx()->IBTransaction1());
        q.SQL = QStringList{"UPDATE FATTURE SET NFATTURA = '00042' WHERE ID = 10"};
        q.ExecSQL();
    }
    EXPECT_FALSE(testi().ValutaAggiuntaRigaPersCicloFatture("10", false, errore));
    EXPECT_EQ(errore, ErroreCiclo);
    Propria(tx()->IBTransaction1())->CommitRetaining();
    EXPECT_EQ(numeri(TipoFattura, 10), (QList<int>{1, 2}));
    EXPECT_EQ(colonna(TipoFattura, 10, "NFATTURA"), "00042");

    // a notice row too long: the same for the special communication
    impostazione("AbilitaComSpe", "1");
    impostazione("ProfessionistiComSpe", "P1");
    memo("TestoComSpe", "Avviso\r\n" + QString(55, 'n'));
    errore = "intatto";
    EXPECT_FALSE(testi().GeneraTestoFattureComSpe("10", true, errore));
    EXPECT_EQ(errore, ErroreComSpe);
    EXPECT_EQ(numeri(TipoFattura, 10), (QList<int>{1, 2}));
}

// Another workstation appends its row between this writer's numbering and its
// INSERT: the key refuses the second row, nothing is overwritten.
TEST_F(SupplementariTest, DueScrittoriSulloStessoDocumento)
{
    memo("FraseConsenso730_0", "Non acconsento");
    impostazione("RigaPersAge", "Grazie");
    conDueRighe(TipoFatturaProf, 10);
    testi().DopoNumerazione = [this] {
        esegui("INSERT INTO RFTPROF (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (10, 3, 'scritta da un altro')");
    };
    QString errore;
    EXPECT_FALSE(testi().GeneraTestoFattureConsenso730("10", TipoFatturaProf, true, errore));
    EXPECT_EQ(errore, Errore730);
    testi().DopoNumerazione = nullptr;
    EXPECT_EQ(descrizioni(TipoFatturaProf, 10), (QStringList{"Visita", "Controllo", "scritta da un altro"}));

    // the next writer numbers after the other's committed row
    EXPECT_TRUE(testi().ValutaAggiuntaRigaPersAgeFtProf("10", true, errore));
    EXPECT_EQ(numeri(TipoFatturaProf, 10), (QList<int>{1, 2, 3, 4, 5}));
}

} // namespace
