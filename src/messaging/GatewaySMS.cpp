// One SMS through the REST gateway: the check of its settings, the post by the
// curl tool within the network time limits, the verdict on the reply and the
// log of the send.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <nlohmann/json.hpp>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Utilita.h"
#include "messaging/CodificaAnsi.h"
#include "messaging/DataModuleSMS.h"
#include "platform/IBDatabase.h"
#include "platform/Trasferimento.h"

namespace curavel {

QString &IndirizzoGatewaySMS()
{
    static QString indirizzo = QStringLiteral("https://gateway.curavel.it");
    return indirizzo;
}

namespace {

// A value inside double quotes of the tool's configuration text.
QByteArray virgolettato(const QByteArray &valore)
{
    QByteArray r = "\"";
    for (const char c : valore) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '"': r += "\\\""; break;
        case '\t': r += "\\t"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\v': r += "\\v"; break;
        default: r += c;
        }
    }
    return r + "\"";
}

// A form field with its value encoded, so that no "&", "=" or "+" of the value
// adds or changes a field.
QByteArray campo(const char *nome, const QString &valore)
{
    return QByteArray("data = ") + virgolettato(nome + QByteArray("=") + TestoWindows1252(valore).toPercentEncoding());
}

// The mark before the HTTP status that the tool prints after the body.
const QByteArray SegnoStato = "\n#CURAVEL-HTTP:";

// The tool's exit codes of a call that never reached the gateway: nothing was sent.
QString nonInviato(int codice)
{
    switch (codice) {
    case 1: // a protocol other than https: refused before any connection
        return QStringLiteral("Indirizzo del gateway SMS non sicuro (%1): è ammesso solo https. SMS non inviato")
            .arg(IndirizzoGatewaySMS());
    case 3: // the address cannot be read as one
        return QStringLiteral("Indirizzo del gateway SMS non valido (%1): SMS non inviato").arg(IndirizzoGatewaySMS());
    case 6: // host not resolved
        return QStringLiteral("Gateway SMS non trovato: SMS non inviato");
    case 7: // connection refused, or no route
        return QStringLiteral("Connessione al gateway SMS rifiutata: SMS non inviato");
    case 35: // TLS handshake
    case 60: // the gateway's certificate not trusted
    case 77: // the trusted authorities unreadable
        return QStringLiteral("Connessione sicura al gateway SMS non riuscita: SMS non inviato");
    default: return {};
    }
}

// The gateway's words beside a failing status: its "errorMsg", else its "message".
QString paroleGateway(const QString &risposta)
{
    const nlohmann::json j = nlohmann::json::parse(risposta.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return {};
    for (const char *membro : {"errorMsg", "message"})
        if (const auto m = j.find(membro); m != j.end())
            return QString::fromStdString(m->is_string() ? m->get<std::string>() : m->dump());
    return {};
}

} // namespace

QString TDataModuleSMS::VerificaGatewaySMS(TParametriSMS &p)
{
    TTabXForm *tx = dm_->TabX();
    const QString cartella = Impostazione::Testo(tx, Chiave::PercorsoCurlSMS);
    p.PercorsoCurl = cartella.endsWith('/') ? cartella : cartella + '/';
    if (cartella.isEmpty() || !QFileInfo(p.PercorsoCurl).isDir())
        return QStringLiteral("Non trovato il percorso di \"%1\"").arg(ProgrammaCurl);
    if (!QFileInfo(p.PercorsoCurl + ProgrammaCurl).isFile())
        return QStringLiteral("Non trovato il file \"%1%2\"").arg(p.PercorsoCurl, ProgrammaCurl);
    p.AuthKey = Impostazione::Testo(tx, Chiave::AuthKeySMS);
    if (p.AuthKey.isEmpty())
        return QStringLiteral("Manca la configurazione di Auth Key");
    p.AuthSecret = Impostazione::Testo(tx, Chiave::AuthSecretSMS);
    if (p.AuthSecret.isEmpty())
        return QStringLiteral("Manca la configurazione di Auth Secret");
    p.Mittente = AcutoInApostrofo(Impostazione::Testo(tx, Chiave::NomeMittenteSMS));
    if (p.Mittente.isEmpty())
        return QStringLiteral("Manca la configurazione di Mittente");
    p.Prefisso = PuliziaPrefissoCell(Impostazione::Testo(tx, Chiave::PrefissoSMS));
    if (p.Prefisso.isEmpty())
        return QStringLiteral("Manca la configurazione di Prefisso");
    return {};
}

QString TDataModuleSMS::InvioSMSHttp(const TParametriSMS &p, const QString &numero, const QString &testo,
                                     QString &risposta, EsitoInvioSMS *esito)
{
    risposta.clear();
    int stato = 0;
    const QString motivo = chiamaGateway(p, numero, testo, risposta, stato);
    if (esito) {
        if (!motivo.isEmpty()) {
            *esito = {};
            esito->motivo = motivo;
            // nothing sent is a failure; a time limit leaves the outcome unknown
            if (stato < 0)
                esito->genere = EsitoInvioSMS::Fallito;
        } else if (stato >= 200 && stato < 300) {
            *esito = EsitoInvio(risposta);
        } else if (stato > 0) {
            *esito = {};
            esito->genere = EsitoInvioSMS::Fallito;
            esito->statoHttp = stato;
            esito->errore = paroleGateway(risposta);
        } else {
            *esito = {}; // no status read: the tool did not run, or said nothing
        }
    }
    return motivo;
}

// The post itself: the body into risposta, the HTTP status into stato (0 when
// none came, -1 when nothing was sent); the reason when no reply came.
QString TDataModuleSMS::chiamaGateway(const TParametriSMS &p, const QString &numero, const QString &testo,
                                      QString &risposta, int &stato)
{
    auto secondi = [](long ms) { return QByteArray::number(double(ms) / 1000.0, 'f', 3); };
    // Everything goes on the tool's standard input: the key and the secret
    // never stand in the process list, and no value becomes an option.
    const QByteArray configurazione =
        "url = " + virgolettato((IndirizzoGatewaySMS() + QStringLiteral("/rest/api/sms/send")).toUtf8()) + "\n" +
        "proto = \"=https\"\n" +
        // a gateway that does not answer never holds the window longer
        "connect-timeout = " + secondi(LimitiAttesaRete().connessioneMs) + "\n" +
        "max-time = " + secondi(LimitiAttesaRete().totaleMs) + "\n" +
        "user = " + virgolettato(TestoWindows1252(p.AuthKey + ':' + p.AuthSecret)) + "\n" +
        // the reply's status after its body, behind a mark of its own
        "write-out = " + virgolettato(SegnoStato + "%{http_code}") + "\n" + campo("from", p.Mittente) + "\n" +
        campo("to", p.Prefisso + numero) + "\n" + campo("text", testo) + "\n";

    QProcess curl;
    curl.setProcessChannelMode(QProcess::MergedChannels);
    // no configuration file of the user's: only these options count
    curl.start(p.PercorsoCurl + ProgrammaCurl, {QStringLiteral("--disable"), QStringLiteral("--silent"),
                                                QStringLiteral("--config"), QStringLiteral("-")});
    if (!curl.waitForStarted())
        return {};
    curl.write(configurazione);
    curl.closeWriteChannel();
    // The output is read while the tool runs, so that a long reply never
    // fills the pipe; the window is served between the steps.
    QByteArray uscita;
    while (curl.state() != QProcess::NotRunning) {
        curl.waitForFinished(100);
        uscita += curl.readAll();
        QCoreApplication::processEvents();
    }
    uscita += curl.readAll();
    if (const qsizetype segno = uscita.lastIndexOf(SegnoStato); segno >= 0) {
        stato = uscita.mid(segno + SegnoStato.size()).trimmed().toInt();
        uscita.truncate(segno);
    }
    risposta = QString::fromUtf8(uscita);
    if (curl.exitStatus() != QProcess::NormalExit)
        return {};
    // the tool's code for a time limit reached, on the connection or the whole call
    if (curl.exitCode() == 28)
        return QStringLiteral("Il gateway SMS non risponde: tempo di attesa scaduto. Esito invio non noto");
    if (const QString motivo = nonInviato(curl.exitCode()); !motivo.isEmpty()) {
        stato = -1;
        return motivo;
    }
    return {};
}

QString EsitoInvioSMS::Testo(const QString &fallito) const
{
    if (!motivo.isEmpty())
        return motivo;
    switch (genere) {
    case Effettuato: return QStringLiteral("invio effettuato");
    case Fallito:
        if (statoHttp != 0)
            return fallito + QStringLiteral(" (HTTP ") + QString::number(statoHttp) +
                   (errore.isEmpty() ? QString() : QStringLiteral(" \"") + errore + QLatin1Char('"')) +
                   QLatin1Char(')');
        return fallito + QStringLiteral(" (\"") + errore + QStringLiteral("\")");
    case NonRiconosciuto: break;
    }
    return QStringLiteral("Esito invio non riconosciuto");
}

EsitoInvioSMS TDataModuleSMS::EsitoInvio(const QString &risposta)
{
    EsitoInvioSMS e;
    const nlohmann::json j = nlohmann::json::parse(risposta.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return e; // empty, no JSON, or JSON that is no object
    const auto membro = j.find("errorMsg");
    if (membro == j.end()) {
        e.genere = EsitoInvioSMS::Effettuato;
        return e;
    }
    // any errorMsg tells a failure; one that is no text is shown as JSON
    e.genere = EsitoInvioSMS::Fallito;
    e.errore = QString::fromStdString(membro->is_string() ? membro->get<std::string>() : membro->dump());
    return e;
}

void TDataModuleSMS::RegistraInvioSMS(const QString &procedura, const QString &mittente, const QString &destinatario,
                                      const QString &testo, const QString &esito)
{
    TTabXForm *tx = dm_->TabX();
    if (!log_) {
        // curavel-aree: contesto (the sent message's log row joins the sender's guard on the context)
        log_ = std::make_unique<IBQuery>(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
        log_->SQL = {QStringLiteral("INSERT INTO LOGSMSINVIATI"),
                     QStringLiteral("(ID,DATAORA,PROCEDURA,MITTENTE,DESTINATARIO,TESTO,ESITO)"),
                     QStringLiteral("VALUES (GEN_ID(IDLOGSMSINVIATICOUNTER,1),CURRENT_TIMESTAMP,"),
                     QStringLiteral(":PROCEDURA,:MITTENTE,:DESTINATARIO,:TESTO,:ESITO)")};
    }
    log_->SetParam(QStringLiteral("PROCEDURA"), procedura);
    log_->SetParam(QStringLiteral("MITTENTE"), ApostrofoInAcuto(mittente));
    log_->SetParam(QStringLiteral("DESTINATARIO"), destinatario);
    log_->SetParam(QStringLiteral("TESTO"), ApostrofoInAcuto(testo));
    log_->SetParam(QStringLiteral("ESITO"), ApostrofoInAcuto(esito));
    log_->ExecSQL();
}

} // namespace curavel
