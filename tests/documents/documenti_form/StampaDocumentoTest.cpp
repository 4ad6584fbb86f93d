// "&Visualizza" and "&Stampa" of the document window on a real archive, the
// report library played by the recording stand-in: each check that stops a
// print, the 730 phrase added, the copies proposed and stored by kind, the
// professional's number of the document and its internal documents only,
// and the windows of later areas reached through their openers.
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "ProprietarioContesto.h"
#include "document_data/TipiDocumento.h"
#include "document_output/StFattureForm.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "documents/FrameFattureEdit1.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class StampaDocumento : public ConContesto {
protected:
    std::unique_ptr<TFattureForm> f;
    std::unique_ptr<Sostituto> plevon;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CF) VALUES ('C1', 'ROSSI MARIO', 'RSSMRA80A01L840X')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'SENZA DATI')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, NOTE) VALUES ('P1', 'VERDI ANNA', 'copie <ncopieft 3>')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'NERI LUCA')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA, TOTALEIMPORTI, "
                 "TOTALEFATTURA, CONSENSO730) VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 0, 50, 50, 2)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                 "VALUES (1, 1, 1, 'Visita', 50, 50)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA, TOTALEIMPORTI) "
                 "VALUES (2, '2025-03-10', '00002', 'C2', 'STD UNO', 0, 10)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                 "VALUES (2, 1, 1, 'Visita', 10, 10)",
                 // a professional's invoice, its internal one, and another of the day whose number begins alike
                 "INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, NFTPROF, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "TIPOFATT, TIPOIVA, TOTALEIMPORTI) VALUES (1, '2025-03-10', '1', '7', 'C1', 'P1', 'STD MOLTI', 0, 20)",
                 "INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, NFTPROF, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "TIPOFATT) VALUES (2, '2025-03-10', '1INT01', '7', 'C1', 'P1', 'INT UNO')",
                 "INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, NFTPROF, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "TIPOFATT) VALUES (3, '2025-03-10', '10', '9', 'C1', 'P1', 'STD UNO')",
                 "INSERT INTO RFTPROF (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                 "VALUES (1, 1, 1, 'Visita', 20, 20)",
                 "INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, NFTPROF, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "TIPOFATT, TIPOIVA, TOTALEIMPORTI) VALUES (4, '2025-03-11', '00004', '8', 'C1', 'P2', 'STD UNO', 0, "
                 "20)",
                 "INSERT INTO RFTPROF (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                 "VALUES (4, 1, 1, 'Visita', 20, 20)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        plevon = std::make_unique<Sostituto>(inst, "libPlevon.so");
        ApriContesto();
    }
    void TearDown() override
    {
        f.reset();
        PrestazioniConsigliateDocumento() = nullptr;
        PianoTerapieDocumento() = nullptr;
        ProtocolloEditazione::SalvataggioIniziato = nullptr;
        ConContesto::TearDown();
    }
    void impostazione(const QString &nome, const QString &valore)
    {
        ASSERT_TRUE(dm->TabX()->SettaValoreTabX(nome, valore, false));
    }
    void apri(int tipo, const QString &professionista = {})
    {
        // what the test wrote meanwhile
        Propria(dm->TabX()->IBTransaction1())->Commit();
        Propria(dm->TabX()->IBTransaction1())->StartTransaction();
        f.reset(TFattureForm::CreatePerProfessionista(nullptr, contesto->CellaDataModule, tipo, professionista));
        f->show();
    }
    void su(const QString &id) { ASSERT_TRUE(f->Posiziona(id)) << id.toStdString(); }
    QString valore(const QString &sql) { return LeggiValore(inst.archivio, sql).toString(); }
    // The copies dialog: checks the proposal, answers with a number or Cancel.
    void copie(int proposte, int scelte, int esito = mrOk)
    {
        copione->Modale("ConfStFtForm", [=](QDialog *d) {
            auto *c = static_cast<TConfStFtForm *>(d);
            EXPECT_EQ(c->SpinNCopie->value(), proposte);
            c->SpinNCopie->setValue(scelte);
            return esito;
        });
    }
};

// The checks that stop a print, each leaving the list on the document and
// nothing sent to the report library.
TEST_F(StampaDocumento, ControlliCheFermano)
{
    impostazione("AbilitaCFPIObbligatoriInStFT", "1");
    apri(TipoFattura);
    su("2");
    copione->Messaggio("Nel cliente mancano sia il codice fiscale che la partita IVA: impossibile stampare");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonStampa->click();
    VerificaCopione();
    EXPECT_EQ(f->IdCorrente(), "2");
    EXPECT_TRUE(plevon->Chiamate().isEmpty());

    impostazione("ModalitaOpBasic", "1");
    inst.SQLArchivio("INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PERIODCONTROLLI) "
                     "VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 6)");
    inst.SQLArchivio("INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, DURATAPIANO) "
                     "VALUES (2, '2025-03-10', '00002', 'C1', 'STD UNO', 12)");
    apri(TipoPreFattura);
    for (const auto &[id, avviso] :
         {std::pair{"1", "Manca la durata piano"}, {"2", "Manca la periodicità controlli"}}) {
        su(id);
        copione->Messaggio(QString::fromUtf8(avviso));
        Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonVisualizza->click();
        VerificaCopione();
    }
    EXPECT_TRUE(plevon->Chiamate().isEmpty());
}

// The 730 consent: "Non acconsento" adds its phrase once; "Acconsento" with
// the phrase still in the text stops the print.
TEST_F(StampaDocumento, FraseConsenso730)
{
    impostazione("AbilitaConsenso730", "1");
    ASSERT_TRUE(
        dm->TabX()->SettaValoreMTabX("FraseConsenso730_0", "Il paziente non acconsente alla trasmissione", false));
    apri(TipoFattura);
    su("1");
    copione->Modale("StFattureForm", [](QDialog *d) {
        EXPECT_TRUE(static_cast<TStFattureForm *>(d)->UnaSolaCopia);
        return int(mrCancel);
    });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonVisualizza->click();
    VerificaCopione();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=1 AND DESCRIZIONE STARTING WITH 'Il paziente non'"),
              "1");
    // the print form's tables went with it
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER'"), "0");
    // a second print adds nothing
    copione->Modale("StFattureForm", [](QDialog *) { return int(mrCancel); });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonVisualizza->click();
    VerificaCopione();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=1 AND DESCRIZIONE STARTING WITH 'Il paziente non'"),
              "1");
    inst.SQLArchivio("UPDATE FATTURE SET CONSENSO730=1 WHERE ID=1");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
    su("1");
    copione->Messaggio("Attenzione: bisogna rimuovere dal testo la frase di non consenso alla trasmissione dati al "
                       "sistema Tessera Sanitaria");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonStampa->click();
    VerificaCopione();
}

// "&Stampa": the copies of the kind's setting proposed and the choice
// stored; Cancel prints nothing; the document marked printed once the
// library produced it.
TEST_F(StampaDocumento, CopieDelTipo)
{
    // the company's settings are read when the window's context is made
    inst.Parametro(1, "NCopieFatture", "3");
    inst.Parametro(1, "NCopieFatture2", "tre");
    contesto.reset();
    ApriContesto();
    apri(TipoFattura);
    su("1");
    copie(3, 2, mrCancel);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonStampa->click();
    VerificaCopione();
    EXPECT_TRUE(plevon->Chiamate().isEmpty());
    copie(3, 2);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonStampa->click();
    VerificaCopione();
    EXPECT_EQ(dm->TabX()->CaricaParametro("NCopieFatture"), "2");
    EXPECT_EQ(plevon->Chiamate().size(), 2);
    EXPECT_EQ(valore("SELECT STAMPATO FROM FATTURE WHERE ID=1"), "1");
    EXPECT_EQ(f->IdCorrente(), "1");
    // a setting that is not a number proposes one copy
    inst.SQLArchivio("INSERT INTO FATTUR2 (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA) "
                     "VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 0)");
    apri(TipoFattura2);
    copie(1, 1, mrCancel);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonStampa->click();
    VerificaCopione();
}

// Kind 4: the professional's number asked and written on the document and
// its internal documents only; the copies of the professional's notes
// proposed and not stored, the others' setting otherwise.
TEST_F(StampaDocumento, FatturaProfessionista)
{
    inst.Parametro(1, "NCopieFattureProf", "2");
    contesto.reset();
    ApriContesto();
    apri(TipoFatturaProf, "P1");
    su("1");
    copione->Input("Inserire il numero", "0042");
    copie(3, 1);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonStampa->click();
    VerificaCopione();
    EXPECT_EQ(valore("SELECT LIST(ID || ':' || NFTPROF) FROM (SELECT ID, NFTPROF FROM FTPROF ORDER BY ID)"),
              "1:0042,2:0042,3:9,4:8");
    EXPECT_EQ(dm->TabX()->CaricaParametro("NCopieFattureProf"), "2");
    EXPECT_EQ(plevon->Chiamate().size(), 1);

    apri(TipoFatturaProf, "P2");
    su("4");
    copione->Input("Inserire il numero", "8");
    copie(2, 4);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonStampa->click();
    VerificaCopione();
    EXPECT_EQ(dm->TabX()->CaricaParametro("NCopieFattureProf"), "4");
}

// The windows of later areas: said not available while their setting asks
// for them, reached through their openers once installed.
TEST_F(StampaDocumento, PrestazioniConsigliateEPianiTerapie)
{
    impostazione("AbilitaPrestazConsigliate", "1");
    impostazione("CollegamentoFtTerapie", "1");
    inst.SQLArchivio("INSERT INTO TERAPIE (ID, CLIENTE, STATUS) VALUES (1, 'C1', 2)");
    apri(TipoFattura);
    su("1");
    copione->Messaggio("Prestazioni consigliate non disponibili")
        .Messaggio("Collegamento ai piani terapie non disponibile")
        .Modale("StFattureForm", [](QDialog *) { return int(mrCancel); });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonVisualizza->click();
    VerificaCopione();

    QStringList chiamate;
    PrestazioniConsigliateDocumento() = [&](QWidget *, TDataModuleCuravelF **, const QString &id, int tipo) {
        chiamate << "consigliate " + id + "/" + QString::number(tipo);
    };
    PianoTerapieDocumento() = [&](QWidget *, TDataModuleCuravelF **, const QString &id, int) {
        chiamate << "piano " + id;
    };
    copione->Modale("StFattureForm", [](QDialog *) { return int(mrCancel); });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonVisualizza->click();
    VerificaCopione();
    EXPECT_EQ(chiamate, (QStringList{"consigliate 1/0", "piano 1"}));
    // a document linked to a plan is not offered one again
    inst.SQLArchivio("UPDATE FATTURE SET PIANOTERAPIE=1 WHERE ID=1");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
    chiamate.clear();
    copione->Modale("StFattureForm", [](QDialog *) { return int(mrCancel); });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonVisualizza->click();
    VerificaCopione();
    EXPECT_EQ(chiamate, QStringList{"consigliate 1/0"});
}

// On its caller's context the window writes the texts of a print (the
// special communication, the 730 phrase) in a unit of its own, committed
// before the print reads them: the caller's pending write stays pending in
// its transaction. A failure at any write of the unit leaves neither text
// and stops the print, saying why.
TEST_F(StampaDocumento, TestiDellaStampaInUnaUnitaPropria)
{
    impostazione("AbilitaConsenso730", "1");
    ASSERT_TRUE(
        dm->TabX()->SettaValoreMTabX("FraseConsenso730_0", "Il paziente non acconsente alla trasmissione", false));
    impostazione("AbilitaComSpe", "1");
    impostazione("ProfessionistiComSpe", "P1");
    ASSERT_TRUE(dm->TabX()->SettaValoreMTabX("TestoComSpe", "Comunicazione ai pazienti", false));
    inst.SQLArchivio("UPDATE FATTURE SET CODICEPROFESSIONISTA='P1' WHERE ID=1");
    const QString notizia =
        "Attenzione: procedo all'integrazione di una comunicazione speciale nel testo del documento";
    apri(TipoFattura);
    su("1");

    // the caller's own work, not committed
    IBTransaction *chiamante = dm->TabX()->IBTransaction1();
    {
        IBQuery q(nullptr, dm->TabX()->IBDatabase1(), chiamante);
        q.SQL = {QStringLiteral("UPDATE CLIENTI SET RAGSOC='IN CORSO' WHERE CODICE='C2'")};
        q.ExecSQL();
    }
    const auto testi = [this] {
        return valore("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=1 AND DESCRIZIONE='Comunicazione ai pazienti'") +
               " " +
               valore("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=1 AND DESCRIZIONE STARTING WITH 'Il paziente non'");
    };
    int scritte = 0, guasto = 0;
    ProtocolloEditazione::SalvataggioIniziato = [&](IBTransaction &tr) {
        EXPECT_NE(&tr, chiamante);
        tr.DopoScrittura = [&] {
            if (++scritte == guasto)
                throw IBError(QStringLiteral("guasto simulato"), -901, {});
        };
    };
    const auto visualizza = [&](int n) {
        inst.SQLArchivio("DELETE FROM RIGHE WHERE IDFATTURA=1 AND NRIGA>1");
        scritte = 0;
        guasto = n;
        Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonVisualizza->click();
        VerificaCopione();
    };

    copione->Messaggio(notizia).Modale("StFattureForm", [this](QDialog *) {
        // committed before the print reads them
        EXPECT_EQ(valore("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=1"), "4");
        return int(mrCancel);
    });
    visualizza(0);
    const int tutte = scritte;
    EXPECT_EQ(testi(), "1 1");
    ASSERT_GE(tutte, 2) << "a row of each text at least";
    for (int n = 1; n <= tutte; ++n) {
        SCOPED_TRACE(n);
        copione->Messaggio(notizia).MessaggioCon("Errore interno");
        visualizza(n);
        EXPECT_EQ(testi(), "0 0");
    }
    EXPECT_TRUE(plevon->Chiamate().isEmpty());

    // the caller's write is still its own, pending in its transaction
    EXPECT_TRUE(chiamante->InTransaction());
    EXPECT_EQ(valore("SELECT RAGSOC FROM CLIENTI WHERE CODICE='C2'"), "SENZA DATI");
    IBQuery q(nullptr, dm->TabX()->IBDatabase1(), chiamante);
    q.SQL = {QStringLiteral("SELECT RAGSOC FROM CLIENTI WHERE CODICE='C2'")};
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("RAGSOC")).AsString(), "IN CORSO");
    q.Close();
    RiavviaTransazione(Propria(chiamante));
}

} // namespace
