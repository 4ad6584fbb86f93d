#pragma once
// The servers of the messaging tests, started on free loopback ports: the
// site's FTP server (pyftpdlib), a web server for the scripts and the SMS
// gateway (Python's http.server, HTTPS with the test certificate), and a
// stand-in of the curl tool that records what it was given.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "Installazione.h"
#include "platform/Trasferimento.h"

namespace curavel::test {

inline QString FileProva(const QString &nome)
{
    return QStringLiteral(CURAVEL_SOURCE_DIR "/tests/messaging/messaggi/") + nome;
}

inline QByteArray LeggiFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void ScriviFile(const QString &file, const QByteArray &dati)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size())
        throw std::runtime_error("file di prova non scritto");
}

// Network time limits short enough for a silent server, while the object lives.
struct LimitiBrevi {
    LimitiRete prima = LimitiAttesaRete();
    LimitiBrevi() { LimitiAttesaRete() = {300, 1000}; }
    ~LimitiBrevi() { LimitiAttesaRete() = prima; }
};

// A loopback port nobody listens on: taken from the system, then let go, so
// that a connection to it is refused.
inline int PortaChiusa()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &l) != 0)
        throw std::runtime_error("porta di prova non trovata");
    ::close(s);
    return ntohs(a.sin_port);
}

// A Python server of this folder; it prints its port first. Ended with the object.
struct ServerProva {
    QProcess p;
    int porta = 0;
    ServerProva(const QString &script, const QStringList &argomenti)
    {
        // Debian's interpreter, which carries pyftpdlib; its stderr goes
        // straight to the test's, as a pipe read only while the events are
        // served would fill up and stop the server
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{FileProva(script)} + argomenti);
        if (!p.waitForStarted(10000))
            throw std::runtime_error("server di prova non avviato");
        while (!p.canReadLine())
            if (!p.waitForReadyRead(10000))
                throw std::runtime_error("server di prova muto"); // its stderr tells why
        porta = p.readLine().trimmed().toInt();
    }
    ~ServerProva()
    {
        p.kill();
        p.waitForFinished(5000);
    }
    QString Indirizzo() const { return QStringLiteral("127.0.0.1:") + QString::number(porta); }
};

// The FTP server over a folder of the installation, user "studio".
struct ServerFTP {
    QString radice, registro;
    std::unique_ptr<ServerProva> server;
    static inline const QString Utente = QStringLiteral("studio");
    static inline const QString Password = QStringLiteral("S3greta!Pwd");
    enum Modo { Normale, Muto, TLS };
    ServerFTP(const QString &cartella, bool muto = false) : ServerFTP(cartella, muto ? Muto : Normale) {}
    // TLS: explicit TLS offered with the test certificate.
    ServerFTP(const QString &cartella, Modo modo) : radice(cartella + "sito"), registro(cartella + "ftp.log")
    {
        QDir().mkpath(radice + "/sola");
        QStringList a{modo == Muto  ? QStringLiteral("muto")
                      : modo == TLS ? QStringLiteral("tls")
                                    : QStringLiteral("normale"),
                      radice, Utente, Password, registro};
        if (modo == TLS)
            a << FileProva("dati/certificato-prova.pem") << FileProva("dati/chiave-prova.pem");
        server = std::make_unique<ServerProva>(QStringLiteral("server_ftp.py"), a);
    }
    QString Host() const { return server->Indirizzo(); }
    // The commands received, one a line.
    QStringList Comandi() const
    {
        QStringList c = QString::fromUtf8(LeggiFile(registro)).split('\n');
        c.removeAll(QString());
        return c;
    }
};

// The web server; with tls the gateway's HTTPS.
struct ServerWeb {
    QString registro;
    std::unique_ptr<ServerProva> server;
    ServerWeb(const QString &cartella, bool tls = false) : registro(cartella + (tls ? "https.log" : "http.log"))
    {
        QStringList a{registro};
        if (tls)
            a << FileProva("dati/certificato-prova.pem") << FileProva("dati/chiave-prova.pem");
        server = std::make_unique<ServerProva>(QStringLiteral("server_http.py"), a);
    }
    QString Host() const { return server->Indirizzo(); }
    void Risposta(const QByteArray &corpo, int stato = 200) const
    {
        ScriviFile(registro + ".risposta", corpo);
        ScriviFile(registro + ".stato", QByteArray::number(stato));
    }
    QList<QJsonObject> Richieste() const
    {
        QList<QJsonObject> r;
        for (const QByteArray &riga : LeggiFile(registro).split('\n'))
            if (!riga.isEmpty())
                r << QJsonDocument::fromJson(riga).object();
        return r;
    }
};

// The curl stand-in as "curl" in a folder of its own.
struct CurlRegistra {
    QString cartella;
    explicit CurlRegistra(const QString &base) : cartella(base + "curlprova/")
    {
        QDir().mkpath(cartella);
        ScriviFile(cartella + "curl", LeggiFile(FileProva("curl_registra.sh")));
        QFile(cartella + "curl")
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    }
    QStringList Argomenti() const
    {
        QStringList a = QString::fromUtf8(LeggiFile(cartella + "argomenti")).split('\n');
        a.removeAll(QString());
        return a;
    }
    QByteArray Ingresso() const { return LeggiFile(cartella + "ingresso"); }
};

} // namespace curavel::test
