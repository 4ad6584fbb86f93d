// One SMS through the gateway: the check of the settings, what the curl tool
// is given (a recording stand-in), the real tool posting to an HTTPS server
// with the test certificate, and the log row.
#include <QByteArray>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "Servizi.h"
#include "foundation/CatalogoImpostazioni.h"
#include "messaging/DataModuleSMS.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The acute accent U+00B4 is what the archive holds where a text has an apostrophe. Settings
// written with it come back with "'" ("Studio D'Amico"), and the log row turns "Un'altra volta"
// back into the accented form.
const QString Acuto(QChar(0x00B4));

// The fields of a form body, values decoded from their code page 1252 bytes.
QList<std::pair<QString, QString>> campiModulo(const QByteArray &corpo)
{
    QList<std::pair<QString, QString>> campi;
    for (const QByteArray &c : corpo.split('&')) {
        const qsizetype uguale = c.indexOf('=');
        // The "+" becomes a space before the percent decoding, not after: "1%2B1+x" has to give
        // "1+1 x", and in the other order the decoded plus would be lost as a space.
        const QByteArray valore = QByteArray::fromPercentEncoding(c.mid(uguale + 1).replace('+', ' '));
        QString testo;
        // The cast to uchar matters because char may be signed: 0xE8 has to become U+00E8, not a
        // negative number. Byte 0x80 is the euro sign in code page 1252, so it needs its own case.
        for (const char b : valore) // the bytes of the tests are Latin-1 but for the euro sign
            testo += uchar(b) == 0x80 ? QChar(0x20AC) : QChar(uchar(b));
        campi.append({QString::fromLatin1(c.left(uguale)), testo});
    }
    return campi;
}

// Fixture for the gateway tests: an open context for the settings and the log, and a clean-up of
// the two things that outlive a test, the gateway address and the CURL_CA_BUNDLE variable. Both
// belong to the whole process, so a value left behind would steer the next test's calls.
class GatewaySMS : public ConContesto {
protected:
    void SetUp() override { ApriContesto(); }
    void TearDown() override
    {
        IndirizzoGatewaySMS() = originale_;
        qunsetenv("CURL_CA_BUNDLE");
        ConContesto::TearDown();
    }
    // ASSERT_TRUE leaves this helper only, not the test that called it: after a failed write the
    // test is marked as failed but goes on with the old setting.
    void imposta(Chiave k, const QString &v) { ASSERT_TRUE(Impostazione::Scrivi(dm->TabX(), k, v)); }
    void impostaTutto(const QString &cartellaCurl)
    {
        imposta(Chiave::PercorsoCurlSMS, cartellaCurl);
        imposta(Chiave::AuthKeySMS, "chiave");
        imposta(Chiave::AuthSecretSMS, "segreto");
        imposta(Chiave::NomeMittenteSMS, "Studio D" + Acuto + "Amico");
        imposta(Chiave::PrefissoSMS, "+39");
    }
    // Read while the fixture is being built, so before SetUp and before any test body can assign
    // another address.
    QString originale_ = IndirizzoGatewaySMS();
};

// The steps build on each other: each writes one setting and leaves the earlier ones in place, so
// the check gets past what is already right and stops at the next thing missing. Moving a row
// changes the message expected from those after it.
TEST_F(GatewaySMS, ControlloConLeSueSeiVoci)
{
    CurlRegistra curl(inst.temp);
    const QString cartella = curl.cartella.chopped(1); // without the closing "/"
    // A folder that exists but holds no curl, to tell the message about the file from the message
    // about the path.
    QDir().mkpath(inst.temp + "vuota");
    const struct {
        Chiave chiave;
        QString valore, messaggio;
    } passi[] = {
        {Chiave::PercorsoCurlSMS, "", "Non trovato il percorso di \"curl\""},
        {Chiave::PercorsoCurlSMS, inst.temp + "manca/", "Non trovato il percorso di \"curl\""},
        {Chiave::PercorsoCurlSMS, inst.temp + "vuota", "Non trovato il file \"" + inst.temp + "vuota/curl\""},
        {Chiave::PercorsoCurlSMS, cartella, "Manca la configurazione di Auth Key"},
        {Chiave::AuthKeySMS, "chiave", "Manca la configurazione di Auth Secret"},
        {Chiave::AuthSecretSMS, "segreto", "Manca la configurazione di Mittente"},
        {Chiave::NomeMittenteSMS, "Studio D" + Acuto + "Amico", "Manca la configurazione di Prefisso"},
        // a prefix of symbols only is no prefix
        {Chiave::PrefissoSMS, "+ -", "Manca la configurazione di Prefisso"},
    };
    TParametriSMS p;
    for (const auto &passo : passi) {
        imposta(passo.chiave, passo.valore);
        // The check answers with the text of the first problem it meets; an empty string means
        // that the settings are complete.
        EXPECT_EQ(SMS(dm).VerificaGatewaySMS(p), passo.messaggio);
    }
    imposta(Chiave::PrefissoSMS, "+39");
    // ASSERT, because the fields compared below mean something only after a successful check.
    ASSERT_EQ(SMS(dm).VerificaGatewaySMS(p), QString());
    // The setting was written without its final "/", yet the parameter has it: the call can then
    // append the tool's name directly.
    EXPECT_EQ(p.PercorsoCurl, curl.cartella);
    EXPECT_EQ(p.AuthKey, "chiave");
    EXPECT_EQ(p.AuthSecret, "segreto");
    EXPECT_EQ(p.Mittente, "Studio D'Amico");
    // The prefix loses its symbols, "+39" giving "39". By the same rule "+ -" leaves nothing,
    // which is why it counted as missing in the last step.
    EXPECT_EQ(p.Prefisso, "39");
    // the folder written with its closing "/" leads to the same tool
    imposta(Chiave::PercorsoCurlSMS, curl.cartella);
    ASSERT_EQ(SMS(dm).VerificaGatewaySMS(p), QString());
    EXPECT_EQ(p.PercorsoCurl, curl.cartella);
}

TEST_F(GatewaySMS, IlProgrammaRiceveTuttoDalloStandardInputCodificato)
{
    CurlRegistra curl(inst.temp);
    ScriviFile(curl.cartella + "risposta", R"({"id":"7"})");
    IndirizzoGatewaySMS() = "https://sms.example.test";
    // Filled by hand, without VerificaGatewaySMS: path, key, secret, sender, prefix. The quote and
    // the backslash in the secret test the quoting of curl's configuration, the quotes and the "&"
    // in the sender the encoding of the form.
    TParametriSMS p{curl.cartella, "chiave", "se\"gr\\eto", "Studio \"Rossi\" & C.", "39"};
    QString risposta = "vecchia";
    // a double quote, options of the tool, "&" with a field, "+", accents, the euro sign
    SMS(dm).InvioSMSHttp(p, "3331234567", "Ciao+a \"tutti\" -o /tmp/x & to=39000 è 5€", risposta);
    EXPECT_EQ(risposta, R"({"id":"7"})");
    // nothing but fixed options on the command line: no key, no secret, no value
    EXPECT_EQ(curl.Argomenti(), (QStringList{"--disable", "--silent", "--config", "-"}));
    // Two encodings meet here. The user line is quoted for curl's configuration, so se"gr\eto gets
    // a backslash before the quote and before the backslash. The data values are percent-encoded
    // from code page 1252 bytes: "+" gives %2B, è %E8, € %80, and "&" %26, which keeps "to=39000"
    // inside the text. The number is the prefix followed by the recipient, 39 and 3331234567. The
    // write-out line makes curl add the HTTP status after the body.
    EXPECT_EQ(QString::fromLatin1(curl.Ingresso()),
              "url = \"https://sms.example.test/rest/api/sms/send\"\n"
              "proto = \"=https\"\n"
              "connect-timeout = 15.000\n"
              "max-time = 300.000\n"
              "user = \"chiave:se\\\"gr\\\\eto\"\n"
              "write-out = \"\\n#CURAVEL-HTTP:%{http_code}\"\n"
              "data = \"from=Studio%20%22Rossi%22%20%26%20C.\"\n"
              "data = \"to=393331234567\"\n"
              "data = \"text=Ciao%2Ba%20%22tutti%22%20-o%20%2Ftmp%2Fx%20%26%20to%3D39000%20%E8%205%80\"\n");
}

TEST_F(GatewaySMS, RisposteLungheSenzaBlocchi)
{
    CurlRegistra curl(inst.temp);
    TParametriSMS p{curl.cartella, "k", "s", "M", "39"};
    // beyond the pipe's buffer, and an exact multiple of 2400 bytes
    for (int lunghezza : {200000, 4800, 2400}) {
        ScriviFile(curl.cartella + "lunghezza", QByteArray::number(lunghezza));
        QString risposta;
        SMS(dm).InvioSMSHttp(p, "333", "t", risposta);
        // The length is compared apart from the content: a cut or doubled block then shows as a
        // plain number beside two very long strings.
        EXPECT_EQ(risposta.size(), lunghezza);
        EXPECT_EQ(risposta, QString(lunghezza, 'x'));
    }
}

TEST_F(GatewaySMS, UnProgrammaCheNonParteDaRispostaVuota)
{
    CurlRegistra curl(inst.temp);
    ScriviFile(curl.cartella + "risposta", "{}");
    // The file is still there but has lost its execute permission, so starting it fails although
    // "risposta" holds a reply ready to be given.
    QFile(curl.cartella + "curl").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TParametriSMS p{curl.cartella, "k", "s", "M", "39"};
    QString risposta = "vecchia";
    SMS(dm).InvioSMSHttp(p, "333", "t", risposta);
    EXPECT_EQ(risposta, QString());
    // An empty reply is read as an unknown outcome, neither success nor failure, when the verdict
    // is taken from the body alone.
    EXPECT_EQ(TDataModuleSMS::EsitoInvio(risposta).Testo(), "Esito invio non riconosciuto");
    p.PercorsoCurl = inst.temp + "manca/";
    SMS(dm).InvioSMSHttp(p, "333", "t", risposta);
    EXPECT_EQ(risposta, QString());
}

TEST_F(GatewaySMS, IlVeroCurlPostaAlGatewayHttps)
{
    ServerWeb gateway(inst.temp, true);
    IndirizzoGatewaySMS() = "https://127.0.0.1:" + QString::number(gateway.server->porta);
    // curl inherits the environment of the tests, so this variable makes it accept the test
    // server's certificate. It has to be set before the call that starts the tool.
    qputenv("CURL_CA_BUNDLE", FileProva("dati/certificato-prova.pem").toLocal8Bit());
    // The colon in the secret is deliberate test data: Basic authentication separates user and
    // password at the first colon, so the later one has to arrive as part of the secret.
    TParametriSMS p{"/usr/bin/", "chiave", "segreto:con&segni", "Studio D'Amico", "39"};
    const QString testo = "Gentile D'Amico, 1+1=2 & to=390000 \"ok\" è";

    gateway.Risposta(R"({"id":"42","status":"queued"})");
    QString risposta;
    SMS(dm).InvioSMSHttp(p, "3331234567", testo, risposta);
    EXPECT_EQ(risposta, R"({"id":"42","status":"queued"})");
    EXPECT_EQ(TDataModuleSMS::EsitoInvio(risposta).Testo(), "invio effettuato");

    gateway.Risposta(R"({"errorMsg":"Numero non valido"})", 400);
    SMS(dm).InvioSMSHttp(p, "12", "x", risposta);
    // The argument of Testo replaces the opening words of a failure; the reason found in errorMsg
    // follows in brackets. Only the body is passed here, so the status 400 does not appear.
    EXPECT_EQ(TDataModuleSMS::EsitoInvio(risposta).Testo("Invio fallito"), R"(Invio fallito ("Numero non valido"))");

    const QList<QJsonObject> r = gateway.Richieste();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0]["metodo"].toString(), "POST");
    EXPECT_EQ(r[0]["percorso"].toString(), "/rest/api/sms/send");
    const QJsonObject h = r[0]["intestazioni"].toObject();
    EXPECT_EQ(h["Authorization"].toString(), "Basic " + QByteArray("chiave:segreto:con&segni").toBase64());
    EXPECT_EQ(h["Content-Type"].toString(), "application/x-www-form-urlencoded");
    const auto campi = campiModulo(r[0]["corpo"].toString().toLatin1());
    // Three fields, although the text itself contains "& to=390000": had its "&" travelled
    // unencoded, a fourth field with a second recipient would be counted here.
    ASSERT_EQ(campi.size(), 3);
    EXPECT_EQ(campi[0], std::make_pair(QString("from"), QString("Studio D'Amico")));
    EXPECT_EQ(campi[1], std::make_pair(QString("to"), QString("393331234567")));
    EXPECT_EQ(campi[2], std::make_pair(QString("text"), testo));
}

TEST_F(GatewaySMS, LaVerificaDelCertificatoResta)
{
    ServerWeb gateway(inst.temp, true);
    gateway.Risposta("{}");
    IndirizzoGatewaySMS() = "https://127.0.0.1:" + QString::number(gateway.server->porta);
    // With a certificate file that does not exist curl cannot verify the server, so it gives up
    // before any request is sent. The server is up and has a reply ready, which makes the empty
    // list of requests below meaningful.
    qputenv("CURL_CA_BUNDLE", "/nonesiste.pem");
    TParametriSMS p{"/usr/bin/", "chiave", "segreto", "M", "39"};
    QString risposta;
    SMS(dm).InvioSMSHttp(p, "333", "t", risposta);
    EXPECT_EQ(TDataModuleSMS::EsitoInvio(risposta).Testo(), "Esito invio non riconosciuto");
    EXPECT_TRUE(gateway.Richieste().isEmpty());
    // no gateway at all: the same
    IndirizzoGatewaySMS() = "https://127.0.0.1:1";
    SMS(dm).InvioSMSHttp(p, "333", "t", risposta);
    EXPECT_EQ(risposta, QString());
}

// The reply's HTTP status decides first: the JSON's verdict stands only for a
// success (2xx); any other status is a failure that names it, whatever the
// body says. A gateway that refuses the connection got nothing: the verdict
// says so, a failure, not an unknown outcome.
TEST_F(GatewaySMS, LoStatoHttpPrimaDelCorpo)
{
    ServerWeb gateway(inst.temp, true);
    IndirizzoGatewaySMS() = "https://127.0.0.1:" + QString::number(gateway.server->porta);
    qputenv("CURL_CA_BUNDLE", FileProva("dati/certificato-prova.pem").toLocal8Bit());
    TParametriSMS p{"/usr/bin/", "chiave", "segreto", "M", "39"};
    const struct {
        int stato;
        QByteArray corpo;
        EsitoInvioSMS::Genere genere;
        QString testo;
    } casi[] = {
        {200, R"({"id":"42","status":"queued"})", EsitoInvioSMS::Effettuato, "invio effettuato"},
        {202, "{}", EsitoInvioSMS::Effettuato, "invio effettuato"},
        {200, R"({"errorMsg":"Numero non valido"})", EsitoInvioSMS::Fallito, R"(invio fallito ("Numero non valido"))"},
        {401, R"({"message":"Unauthorized"})", EsitoInvioSMS::Fallito, R"(invio fallito (HTTP 401 "Unauthorized"))"},
        {500, R"({"status":"error"})", EsitoInvioSMS::Fallito, "invio fallito (HTTP 500)"},
        {400, R"({"errorMsg":"Credito esaurito"})", EsitoInvioSMS::Fallito,
         R"(invio fallito (HTTP 400 "Credito esaurito"))"},
        {503, "", EsitoInvioSMS::Fallito, "invio fallito (HTTP 503)"},
        {302, "non json", EsitoInvioSMS::Fallito, "invio fallito (HTTP 302)"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.stato);
        gateway.Risposta(c.corpo, c.stato);
        QString risposta;
        EsitoInvioSMS esito;
        // The returned string is the reason why no reply came. It stays empty for every status in
        // the table, 503 included, because the gateway did answer; the verdict is in esito.
        EXPECT_EQ(SMS(dm).InvioSMSHttp(p, "333", "t", risposta, &esito), QString());
        EXPECT_EQ(risposta, QString::fromUtf8(c.corpo)) << "il corpo senza lo stato";
        EXPECT_EQ(esito.genere, c.genere);
        EXPECT_EQ(esito.Testo(), c.testo);
    }
    // One request for each case: a failed status is not tried again, and the 302 is not followed.
    EXPECT_EQ(gateway.Richieste().size(), int(std::size(casi)));

    // nobody listening: nothing sent
    IndirizzoGatewaySMS() = "https://127.0.0.1:" + QString::number(PortaChiusa());
    QString risposta = "vecchia";
    EsitoInvioSMS esito;
    const QString rifiutata = "Connessione al gateway SMS rifiutata: SMS non inviato";
    // The same sentence is returned and kept in the verdict, so a caller may use either. A refused
    // connection is a certain failure, unlike the timeout in GatewayMutoEntroITempiLimite, where
    // the outcome stays unknown.
    EXPECT_EQ(SMS(dm).InvioSMSHttp(p, "333", "t", risposta, &esito), rifiutata);
    EXPECT_EQ(risposta, QString());
    EXPECT_EQ(esito.genere, EsitoInvioSMS::Fallito);
    EXPECT_EQ(esito.Testo(), rifiutata);
}

// An address that is no https one: the real tool sends nothing (a plain http
// gateway listening there receives no request), and the verdict is a failure
// that says why, never an unknown outcome.
TEST_F(GatewaySMS, IndirizzoNonHttpsNonInvia)
{
    // The second argument false gives a plain http server. It really listens at the first address
    // of the table, so a request sent in clear would be recorded.
    ServerWeb gateway(inst.temp, false);
    gateway.Risposta(R"({"id":"1"})");
    TParametriSMS p{"/usr/bin/", "chiave", "segreto", "M", "39"};
    const QString inChiaro = "http://127.0.0.1:" + QString::number(gateway.server->porta);
    // Two different reasons are told apart: a well-formed address with another scheme, and an
    // https address that cannot be read because its bracket is not closed.
    const struct {
        QString indirizzo, motivo;
    } casi[] = {
        {inChiaro, "Indirizzo del gateway SMS non sicuro (" + inChiaro + "): è ammesso solo https. SMS non inviato"},
        {"ftp://127.0.0.1:1", "Indirizzo del gateway SMS non sicuro (ftp://127.0.0.1:1): è ammesso solo https. SMS "
                              "non inviato"},
        {"https://[::1", "Indirizzo del gateway SMS non valido (https://[::1): SMS non inviato"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.indirizzo.toStdString());
        IndirizzoGatewaySMS() = c.indirizzo;
        QString risposta = "vecchia";
        EsitoInvioSMS esito;
        EXPECT_EQ(SMS(dm).InvioSMSHttp(p, "333", "t", risposta, &esito), c.motivo);
        EXPECT_EQ(risposta, QString());
        EXPECT_EQ(esito.genere, EsitoInvioSMS::Fallito);
        EXPECT_EQ(esito.Testo(), c.motivo);
    }
    EXPECT_TRUE(gateway.Richieste().isEmpty());
}

// A gateway that takes the connection and never answers: the real tool gives
// up within the time limits and the reason says so; nothing else reported.
TEST_F(GatewaySMS, GatewayMutoEntroITempiLimite)
{
    // It needs a name: a temporary would be destroyed at the end of this line, before the call it
    // is meant for.
    const LimitiBrevi limiti;
    // The mute FTP server serves as gateway because it accepts the connection and then says
    // nothing, so the TLS handshake never gets an answer.
    ServerFTP muto(inst.temp, true);
    IndirizzoGatewaySMS() = "https://" + muto.Host();
    TParametriSMS p{"/usr/bin/", "chiave", "segreto", "M", "39"};
    QString risposta = "vecchia";
    EXPECT_EQ(SMS(dm).InvioSMSHttp(p, "333", "t", risposta),
              "Il gateway SMS non risponde: tempo di attesa scaduto. Esito invio non noto");
    EXPECT_EQ(risposta, QString());
    // Without this check a refused connection could be taken for the silence the test is about.
    EXPECT_TRUE(QFile::exists(muto.registro + ".accettate")) << "la connessione era stata accettata";
}

TEST_F(GatewaySMS, RigaDelLog)
{
    // A long outcome, to show that the log column gives back the whole text, with nothing cut.
    const QString esito(5000, 'e');
    SMS(dm).RegistraInvioSMS("SMSSINGOLO", "Studio D'Amico", "+39 333 1234567", "Un'altra volta", "invio effettuato");
    SMS(dm).RegistraInvioSMS("SMSMULTI", "Studio D'Amico", "3331234567", "Testo",
                             "{\"errorMsg\":\"l'errore\"}" + esito);
    // The rows are read back through the archive's path, apart from the module's own transaction,
    // so they have to be committed first.
    Propria(dm->TabX()->IBTransaction1())->CommitRetaining();
    const auto righe = LeggiRighe(inst.archivio, "SELECT ID, PROCEDURA, MITTENTE, DESTINATARIO, TESTO, ESITO, "
                                                 "DATAORA FROM LOGSMSINVIATI ORDER BY ID");
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0][0].toInt(), 1);
    EXPECT_EQ(righe[0][1].toString(), "SMSSINGOLO");
    EXPECT_EQ(righe[0][2].toString(), "Studio D" + Acuto + "Amico");
    // The recipient is logged as it was given, with its plus and spaces, not in the form sent to
    // the gateway.
    EXPECT_EQ(righe[0][3].toString(), "+39 333 1234567");
    EXPECT_EQ(righe[0][4].toString(), "Un" + Acuto + "altra volta");
    EXPECT_EQ(righe[0][5].toString(), "invio effettuato");
    // The caller passes no date: the time of sending is filled in by RegistraInvioSMS.
    EXPECT_FALSE(righe[0][6].isNull());
    EXPECT_EQ(righe[1][0].toInt(), 2);
    EXPECT_EQ(righe[1][5].toString(), "{\"errorMsg\":\"l" + Acuto + "errore\"}" + esito);
}

} // namespace
