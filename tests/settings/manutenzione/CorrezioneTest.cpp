// The correction of internal documents without professional: the automatic
// run, one held row stopping it whole, and the manual correction through the
// restricted look-up.
#include <QTableView>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Manutenzione.h"
#include "settings/CorrIntForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class Correzione : public Manutenzione {
protected:
    std::unique_ptr<TCorrIntForm> c;

    void TearDown() override
    {
        c.reset();
        Manutenzione::TearDown();
    }
    // Three shared invoices, each with an internal document of VISORT lacking
    // its professional; beside the first, another internal document of the
    // same date and number that has one.
    void treCorreggibili()
    {
        professionisti();
        for (int n = 1; n <= 3; ++n) {
            const QString data = QString("2026-03-0%1").arg(n + 1), numero = QString("0000%1").arg(n);
            documento("FATTURE", n * 10, data, numero, "STD MOLTI", "'BIANCHI'", "VISORT", 100, 0, 100);
            documento("FATTURE", n * 10 + 1, data, numero + "INT01", "INT UNO", "NULL", "VISORT", 100, 0, 100);
        }
        documento("FATTURE", 12, "2026-03-02", "00001INT01", "INT UNO", "'NERI'", "FISIO", 0, 0, 0);
    }
    void apriCorrezione()
    {
        c = std::make_unique<TCorrIntForm>(f, f->RifDataModule);
        c->SourceInt(&f->MemTabInterne);
    }
    QStringList stati() const
    {
        QStringList s;
        for (const RigaInterna &r : f->MemTabInterne.Righe)
            s << r.S;
        return s;
    }
    QString professionista(int id)
    {
        return LeggiValore(inst.archivio, QString("SELECT CODICEPROFESSIONISTA FROM FATTURE WHERE ID=%1").arg(id))
            .toString();
    }
    void vaiA(int riga) { c->GridInt->setCurrentIndex(c->GridInt->model()->index(riga, 0)); }
};

} // namespace

// All three corrected and committed, by their own keys: the other internal
// document of the same date and number keeps its professional.
TEST_F(Correzione, AutomaticaTutte)
{
    treCorreggibili();
    ASSERT_NE(apri(), nullptr);
    verifica();
    ASSERT_EQ(stati(), QStringList({"1", "1", "1"}));
    apriCorrezione();
    copione->Messaggio("Correggere automaticamente le interne che lo consentono?", mrNo);
    c->ButtonCorrAuto->click();
    VerificaCopione();
    EXPECT_EQ(professionista(11), "");

    copione->Messaggio("Correggere automaticamente le interne che lo consentono?", mrYes)
        .Messaggio("Corrette 3 su 3 correggibili");
    c->ButtonCorrAuto->click();
    VerificaCopione();
    EXPECT_EQ(stati(), QStringList({"3", "3", "3"}));
    for (int id : {11, 21, 31})
        EXPECT_EQ(professionista(id), "BIANCHI") << id;
    EXPECT_EQ(professionista(12), "NERI");
    EXPECT_EQ(c->GridInt->currentIndex().row(), 0);
    for (int col = 0; col < 7; ++col)
        EXPECT_EQ(c->GridInt->model()->index(2, col).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));

    // nothing left to do by itself
    copione->Messaggio("Non sono state individuate interne correggibili automaticamente");
    c->ButtonCorrAuto->click();
    VerificaCopione();
}

// A row held by another workstation stops the run: nothing of the run is
// committed and no row shows as corrected; once the row is free the run
// corrects all three.
TEST_F(Correzione, AutomaticaConRigaBloccata)
{
    treCorreggibili();
    ASSERT_NE(apri(), nullptr);
    verifica();
    apriCorrezione();
    {
        LockEsterno altro(inst.archivio, "UPDATE FATTURE SET ID=ID WHERE ID=21");
        copione->Messaggio("Correggere automaticamente le interne che lo consentono?", mrYes)
            .Messaggio("Errore interno durante la correzione del documento 00002INT01 in data 03/03/2026 della linea "
                       "FATTURE");
        c->ButtonCorrAuto->click();
        VerificaCopione();
        EXPECT_EQ(stati(), QStringList({"1", "1", "1"}));
        for (int id : {11, 21, 31})
            EXPECT_EQ(professionista(id), "") << id;
    }
    // the run's first update went with the rollback: it is not committed later either
    copione->Messaggio("Correggere automaticamente le interne che lo consentono?", mrYes)
        .Messaggio("Corrette 3 su 3 correggibili");
    c->ButtonCorrAuto->click();
    VerificaCopione();
    EXPECT_EQ(stati(), QStringList({"3", "3", "3"}));
    for (int id : {11, 21, 31})
        EXPECT_EQ(professionista(id), "BIANCHI") << id;
}

// An internal document deleted since the check is not reported as corrected:
// the run stops with its warning and commits nothing.
TEST_F(Correzione, InternaEliminataDopoLaVerifica)
{
    treCorreggibili();
    ASSERT_NE(apri(), nullptr);
    verifica();
    apriCorrezione();
    inst.SQLArchivio("DELETE FROM FATTURE WHERE ID=31");
    copione->Messaggio("Correggere automaticamente le interne che lo consentono?", mrYes)
        .Messaggio(
            "Errore interno durante la correzione del documento 00003INT01 in data 04/03/2026 della linea FATTURE");
    c->ButtonCorrAuto->click();
    VerificaCopione();
    EXPECT_EQ(stati(), QStringList({"1", "1", "1"}));
    EXPECT_EQ(professionista(11), "");
    EXPECT_EQ(professionista(21), "");
}

// By hand, on the grid's current row: the state's warnings without any query
// or look-up, the look-up restricted to the professionals offering the
// service, a cancelled look-up, a held document, the correction.
TEST_F(Correzione, Manuale)
{
    professionisti();
    documento("FATTURE", 1, "2026-03-06", "00005", "STD MOLTI", "'BIANCHI'", "VISORT", 150, 0, 150);
    documento("FATTURE", 2, "2026-03-06", "00005INT01", "INT UNO", "NULL", "VISORT", 100, 0, 100);
    documento("FATTURE", 3, "2026-03-06", "00005INT02", "INT UNO", "NULL", "ECO", 50, 0, 50);
    documento("PREFATT", 4, "2026-03-07", "00006", "STD MOLTI", "'BIANCHI'", "NESSUNA", 30, 0, 30);
    documento("PREFATT", 5, "2026-03-07", "00006INT01", "INT UNO", "NULL", "NESSUNA", 30, 0, 30);
    Sostituto torvik(inst, "libTorvik.so");
    ASSERT_NE(apri(), nullptr);
    verifica();
    ASSERT_EQ(stati(), QStringList({"1", "2", "2"}));
    apriCorrezione();

    vaiA(0);
    copione->Messaggio("La fattura selezionata è correggibile automaticamente");
    c->ButtonCorrManu->click();
    VerificaCopione();

    vaiA(2);
    copione->Messaggio(
        "La prestazione indicata da questa interna non ha corrispondenze con nessuna prestazione di nessun medico");
    c->ButtonCorrManu->click();
    VerificaCopione();
    EXPECT_TRUE(torvik.Chiamate().isEmpty());

    vaiA(1);
    torvik.Risposta("");
    c->ButtonCorrManu->click();
    ASSERT_EQ(torvik.Chiamate().size(), 1);
    EXPECT_EQ(torvik.Richiesta(0),
              "<RVMForm><NomeTabella>PROFESS</NomeTabella><ParametroArchivio>Archivio Curavel</ParametroArchivio>"
              "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>61</SituazioneForm>"
              "<CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>62</SituazioneRVMGrid>"
              "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta></CampoRic>"
              "<CampoRic><Nome>RAGSOC</Nome><Etichetta>Rag. Soc.</Etichetta></CampoRic></CampiRic>"
              "<FocusIniziale>RAGSOC</FocusIniziale><CampiRitorno><CampoRitorno>CODICE</CampoRitorno></CampiRitorno>"
              "<Filtro><Query>´BIANCHI´,´VERDI´</Query><CampoFiltro>CODICE</CampoFiltro></Filtro></RVMForm>");
    EXPECT_EQ(stati(), QStringList({"1", "2", "2"}));
    EXPECT_EQ(professionista(3), "");

    torvik.Risposta("VERDI");
    {
        LockEsterno altro(inst.archivio, "UPDATE FATTURE SET ID=ID WHERE ID=3");
        copione->Messaggio(
            "Errore interno durante la correzione del documento 00005INT02 in data 06/03/2026 della linea FATTURE");
        c->ButtonCorrManu->click();
        VerificaCopione();
        EXPECT_EQ(stati(), QStringList({"1", "2", "2"}));
    }
    EXPECT_EQ(professionista(3), "");

    c->ButtonCorrManu->click();
    VerificaCopione();
    EXPECT_EQ(stati(), QStringList({"1", "3", "2"}));
    EXPECT_EQ(professionista(3), "VERDI");
    EXPECT_EQ(c->GridInt->currentIndex().row(), 1);

    const int chiamate = int(torvik.Chiamate().size());
    copione->Messaggio("La fattura selezionata è già stata corretta");
    c->ButtonCorrManu->click();
    VerificaCopione();
    EXPECT_EQ(torvik.Chiamate().size(), chiamate);

    // a state the check never sets
    f->MemTabInterne.Righe[2].S = "9";
    vaiA(2);
    copione->Messaggio("La fattura selezionata non è correggibile");
    c->ButtonCorrManu->click();
    VerificaCopione();

    // the remaining red row is not for the automatic run
    f->MemTabInterne.Righe[0].S = "2";
    f->MemTabInterne.Righe[2].S = "2";
    copione->Messaggio("Non sono state individuate interne correggibili automaticamente");
    c->ButtonCorrAuto->click();
    VerificaCopione();
    EXPECT_EQ(professionista(2), "");
}
