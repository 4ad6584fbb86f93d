// The passwords of the settings against the query engine: a query over every
// field of TABX shows none of them, neither the ones saved now nor the clear
// copy an older version left there, while the senders still read them.
#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "PartiQuery.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "messaging/DataModuleSMS.h"
#include "platform/IBDatabase.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class QueryImpostazioniRiservate : public ConContesto {
protected:
    TGrigliaCampi griglia;
    std::unique_ptr<TIBFQuerForm> motore;

    void TearDown() override
    {
        motore.reset();
        ConContesto::TearDown();
    }
    // Every field of TABX, every row: the answer as its values joined by "|".
    QStringList tuttaTabX()
    {
        motore = std::make_unique<TIBFQuerForm>(nullptr, 1, dm->TabX()->IBDatabase1(), &griglia, "TABX", QString(),
                                                inst.temp);
        motore->Operatore = InterlocutoreFinestra(nullptr);
        griglia.Svuota();
        motore->RiempiTabIntTmp(griglia);
        for (int i = 0; i < griglia.Conta(); ++i)
            if (RigaCampo(griglia.Riga(i).Mostra))
                griglia.ImpostaMostra(i, Mostra::Mostrato);
        EXPECT_TRUE(motore->EseguiInterrogazione());
        return RigheMotore(*motore);
    }
};

} // namespace

TEST_F(QueryImpostazioniRiservate, LaQuerySuTABXNonLiMostraIlMittenteLiLegge)
{
    // an archive of an older version: the gateway's secret in clear
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                     "(GEN_ID(CODICETABXCOUNTER, 1), 'AuthSecretSMS', 'gw-Segreto9')");
    ApriContesto();
    TTabXForm *t = dm->TabX();
    // the SMTP and FTP passwords saved as the settings windows save them
    const std::pair<Chiave, QString> salvate[] = {
        {Chiave::Password, "pop-Segreto1"}, {Chiave::PasswordAuth, "smtp-Segreto2"}, {Chiave::PwdFTP, "ftp-Segreto3"}};
    for (const auto &[k, v] : salvate)
        ASSERT_TRUE(Impostazione::Scrivi(t, k, v));
    QDir().mkpath(inst.temp + "curl");
    QFile(inst.temp + "curl/curl").open(QIODevice::WriteOnly);
    for (const auto &[k, v] : std::vector<std::pair<Chiave, QString>>{{Chiave::PercorsoCurlSMS, inst.temp + "curl"},
                                                                      {Chiave::AuthKeySMS, "chiave-gateway"},
                                                                      {Chiave::NomeMittenteSMS, "Studio"},
                                                                      {Chiave::PrefissoSMS, "+39"}})
        ASSERT_TRUE(Impostazione::Scrivi(t, k, v));

    // the gateway's sender finds its secret where it always asked for it
    TParametriSMS p;
    ASSERT_EQ(SMS(dm).VerificaGatewaySMS(p), QString());
    EXPECT_EQ(p.AuthSecret, "gw-Segreto9");
    for (const auto &[k, v] : salvate)
        EXPECT_EQ(Impostazione::Testo(t, k), v) << Impostazione::Nome(k).toStdString();

    // the query reads the settings (the gateway's key is there) but no secret, nor its name
    const QStringList righe = tuttaTabX();
    EXPECT_TRUE(righe.filter("chiave-gateway").size() == 1) << righe.join('\n').toStdString();
    EXPECT_TRUE(righe.filter("Segreto").isEmpty()) << righe.join('\n').toStdString();
    for (const char *nome : {"|Password|", "|PasswordAuth|", "|PwdFTP|", "|AuthSecretSMS|"})
        EXPECT_TRUE(righe.filter(nome).isEmpty()) << nome;
}

// A freshly laid-out demo, and an archive of an older version with the
// agenda's two service passwords in clear: from the first opening of a
// window, the query window's own reader (the user that may only read) finds
// none of the secrets in TABX, while the senders and the agenda still read
// them.
TEST_F(QueryImpostazioniRiservate, DallaPrimaAperturaNessunSegretoPerIlLettoreDellaQuery)
{
    inst.CaricaDemo();
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                     "(GEN_ID(CODICETABXCOUNTER, 1), 'PasswordOpzioniAgenda', 'agenda-Segreto5')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                     "(GEN_ID(CODICETABXCOUNTER, 1), 'PasswordEliminazioneAppInBlocco', 'elimina-Segreto6')");
    ApriContesto();
    TTabXForm *t = dm->TabX();

    // the reader, on its own attachment, before any sender has read a secret
    QStringList tabx;
    QString lettore;
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        auto *f = static_cast<TIBLQueryForm *>(d);
        lettore = static_cast<TIBFQuerForm *>(f->Motore())->UtenteArchivio();
        // every field of TABX, as the window's own run reads it
        f->show();
        f->EseguiQuery();
        EXPECT_TRUE(f->RispostaAperta());
        const int nome = f->IndiceCampoRisposta("NOME"), testo = f->IndiceCampoRisposta("TESTO");
        for (int r = 0; r < f->ContaRisposta(); ++r)
            tabx << f->ValoreCella(r, nome).toString() + "=" + f->ValoreCella(r, testo).toString();
        return int(mrOk);
    });
    ApriQueryIBConnessione("TABX", t->IBTransaction1(), t->IBDatabase1(), inst.bin, inst.temp, inst.ditta, false, {},
                           0);
    VerificaCopione();
    EXPECT_EQ(lettore, UtenteLetturaQuery);
    EXPECT_FALSE(tabx.filter("AuthKeySMS=studiodemo-demo").isEmpty()) << "la TABX della demo si legge";
    for (const char *segreto : {"AuthSecretSMS=", "PwdFTP=", "PasswordOpzioniAgenda=",
                                "PasswordEliminazioneAppInBlocco=", "segreto-demo", "password-demo", "Segreto"})
        EXPECT_TRUE(tabx.filter(segreto).isEmpty()) << segreto << "\n" << tabx.join('\n').toStdString();

    // where they are asked for, they are
    const std::pair<Chiave, QString> attesi[] = {{Chiave::AuthSecretSMS, "segreto-demo"},
                                                 {Chiave::PwdFTP, "password-demo"},
                                                 {Chiave::PasswordOpzioniAgenda, "agenda-Segreto5"},
                                                 {Chiave::PasswordEliminazioneAppInBlocco, "elimina-Segreto6"}};
    for (const auto &[k, v] : attesi)
        EXPECT_EQ(Impostazione::Testo(t, k), v) << Impostazione::Nome(k).toStdString();
    QDir().mkpath(inst.temp + "curl");
    QFile(inst.temp + "curl/curl").open(QIODevice::WriteOnly);
    ASSERT_TRUE(Impostazione::Scrivi(t, Chiave::PercorsoCurlSMS, inst.temp + "curl"));
    ASSERT_TRUE(Impostazione::Scrivi(t, Chiave::PrefissoSMS, "+39"));
    TParametriSMS p;
    ASSERT_EQ(SMS(dm).VerificaGatewaySMS(p), QString());
    EXPECT_EQ(p.AuthSecret, "segreto-demo");
}
