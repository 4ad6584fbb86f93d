// The upload of the SMS list and the call of the site's script, with the
// settings in the archive, against the test FTP and web servers.
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Servizi.h"
#include "foundation/CatalogoImpostazioni.h"
#include "messaging/DataModuleSMS.h"
#include "messaging/QelWebForm.h"
#include "platform/Trasferimento.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Fixture for the whole path of a list: the settings in the archive lead InvioSMS to a test FTP
// server for the file and to a test web server for the script. The tests then change single
// settings and look at the log, the server's folder and the number of calls.
class InvioSMS : public ConContesto {
protected:
    std::unique_ptr<ServerFTP> ftp;
    std::unique_ptr<ServerWeb> sito;
    QPlainTextEdit log;

    void SetUp() override
    {
        ApriContesto();
        // The servers start before the settings are written, because their Host() goes into them.
        ftp = std::make_unique<ServerFTP>(inst.temp);
        QDir().mkpath(ftp->radice + "/sms");
        sito = std::make_unique<ServerWeb>(inst.temp);
        sito->Risposta("OK");
        imposta(Chiave::HostFTP, ftp->Host());
        imposta(Chiave::HostHttpFTP, sito->Host());
        imposta(Chiave::UserFTP, ServerFTP::Utente);
        imposta(Chiave::PwdFTP, ServerFTP::Password);
        imposta(Chiave::DestinazFileSMS, "sms");
        imposta(Chiave::AcqFileSMS, "www.studio.test/sms/acquisisci.php");
        imposta(Chiave::DirectoryEsportazioneSMS, inst.temp + "esporta/");
        imposta(Chiave::PrefissoSMS, "+39");
        QDir().mkpath(inst.temp + "esporta");
        // Writes the lista.xml that the tests upload. It needs the export folder, both as a
        // setting and on disk, so it comes last.
        SMS(dm).GeneraXMLInvio({{"Ciao", "Rossi", "3331234567"}}, TDataModuleSMS::TestiLista::Restituiti);
    }
    void imposta(Chiave k, const QString &v) { ASSERT_TRUE(Impostazione::Scrivi(dm->TabX(), k, v)); }
    QStringList righe() const { return log.toPlainText().split('\n'); }
    // Counts the calls since SetUp, so a test with several uploads sees the number grow.
    int chiamate() const { return int(sito->Richieste().size()); }
};

TEST_F(InvioSMS, ListaCaricataEScriptChiamato)
{
    EXPECT_TRUE(SMS(dm).InvioSMS(&log, "Lista.xml"));
    EXPECT_EQ(LeggiFile(ftp->radice + "/sms/lista.xml"), LeggiFile(inst.temp + "esporta/lista.xml"));
    EXPECT_EQ(righe(),
              (QStringList{"Connessione in corso...", "Connesso", "Connessione effettuata", PasswordFTPInChiaro,
                           "Trasferimento lista.xml", "Trasferimento lista.xml effettuato", "Disconnected"}));
    ASSERT_EQ(chiamate(), 1);
    EXPECT_EQ(sito->Richieste()[0]["percorso"].toString(), "/sms/acquisisci.php");

    // engine 1, passive as the settings say
    imposta(Chiave::TipoFTP, "1");
    imposta(Chiave::PassivoFTP, "1");
    // The copy from the first upload has to go, or the check below would pass without a second
    // one.
    QFile::remove(ftp->radice + "/sms/lista.xml");
    log.clear();
    EXPECT_TRUE(SMS(dm).InvioSMS(&log, "Lista.xml"));
    EXPECT_TRUE(QFile::exists(ftp->radice + "/sms/lista.xml"));
    EXPECT_TRUE(righe().contains("PASS ********"));
    EXPECT_FALSE(righe().filter(QRegularExpression("^(EPSV|PASV)")).isEmpty());
    EXPECT_FALSE(log.toPlainText().contains(ServerFTP::Password));
    EXPECT_EQ(chiamate(), 2);
}

// A failed login ends the run early: no upload is tried and the script is not called, since there
// is no new list to fetch.
TEST_F(InvioSMS, PasswordErrataNienteCaricatoNienteChiamato)
{
    imposta(Chiave::PwdFTP, "sbagliata");
    EXPECT_FALSE(SMS(dm).InvioSMS(&log, "Lista.xml"));
    EXPECT_TRUE(righe().contains("Connessione assente"));
    EXPECT_FALSE(QFile::exists(ftp->radice + "/sms/lista.xml"));
    EXPECT_EQ(chiamate(), 0);
}

TEST_F(InvioSMS, VeroSoloSeTuttoERiuscito)
{
    // a refused upload: logged, the script still called, but no success
    imposta(Chiave::DestinazFileSMS, "sola");
    EXPECT_FALSE(SMS(dm).InvioSMS(&log, "Lista.xml"));
    EXPECT_TRUE(righe().contains("Upload failed"));
    // The script is called even after the refused upload; the failure shows in the returned value
    // and in the log.
    EXPECT_EQ(chiamate(), 1);
    // a folder engine 0 cannot enter: the list lands where the site does not look
    imposta(Chiave::DestinazFileSMS, "manca");
    log.clear();
    EXPECT_FALSE(SMS(dm).InvioSMS(&log, "Lista.xml"));
    EXPECT_TRUE(righe().contains("ChangeDir failed"));
    EXPECT_TRUE(QFile::exists(ftp->radice + "/lista.xml"));
    // the script's failure reaches the window
    imposta(Chiave::DestinazFileSMS, "sms");
    sito->Risposta("errore", 500);
    EXPECT_THROW(SMS(dm).InvioSMS(&log, "Lista.xml"), ErroreTrasferimento);
    // engine 1 stops at the refused folder
    sito->Risposta("OK");
    imposta(Chiave::TipoFTP, "1");
    imposta(Chiave::DestinazFileSMS, "manca");
    // Earlier steps already called the script, so only the difference from this number tells
    // whether engine 1 went on.
    const int prima = chiamate();
    EXPECT_THROW(SMS(dm).InvioSMS(&log, "Lista.xml"), ErroreTrasferimento);
    EXPECT_EQ(chiamate(), prima);
}

// No matching file is not an error: the result is true, nothing is transferred, and the script is
// still called once.
TEST_F(InvioSMS, NessunFileCorrispondente)
{
    EXPECT_TRUE(SMS(dm).InvioSMS(&log, "manca.xml"));
    EXPECT_FALSE(righe().filter("Trasferimento").size());
    EXPECT_EQ(chiamate(), 1);
}

} // namespace
