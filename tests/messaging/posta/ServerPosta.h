/*
 * Runs a Python SMTP server as a child process for the lifetime of one object and reads back what
 * it stored. The constructor picks a port, passes it with a temporary folder to the script and
 * returns once the script has printed a line. The readers then look only at numbered files in that
 * folder, never at the process.
 */
#pragma once
// The SMTP server of the tests (server_posta.py over Debian's aiosmtpd) on a
// free loopback port, and the messages it received.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace curavel::test {

// A loopback port nobody listens on right now.
inline int PortaLibera()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // Port 0, left by the zeroed address, lets the kernel choose; getsockname then reads the
    // choice back.
    bind(s, reinterpret_cast<sockaddr *>(&a), n);
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

class ServerPostaProva {
public:
    QTemporaryDir cartella;
    int porta = PortaLibera();

    ServerPostaProva()
    {
        // Only stderr is forwarded, so stdout stays readable here for the ready line awaited
        // below.
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CURAVEL_SOURCE_DIR "/tests/messaging/posta/server_posta.py"), cartella.path(),
                  QString::number(porta)});
        if (!p_.waitForStarted(10000))
            throw std::runtime_error("server SMTP non avviato");
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(20000))
                throw std::runtime_error("server SMTP non pronto");
    }
    ~ServerPostaProva()
    {
        // End of input asks the script to finish; it is waited for here, before the members'
        // destructors remove the folder.
        p_.closeWriteChannel();
        if (!p_.waitForFinished(10000)) {
            p_.kill();
            p_.waitForFinished();
        }
    }
    // The messages received, in order.
    QList<QJsonObject> Messaggi() const
    {
        QList<QJsonObject> r;
        // Numbering starts at 1 and the first file that cannot be opened ends the list: 1.json and
        // 2.json give two messages.
        for (int n = 1;; ++n) {
            QFile f(cartella.path() + QStringLiteral("/%1.json").arg(n));
            if (!f.open(QIODevice::ReadOnly))
                return r;
            r << QJsonDocument::fromJson(f.readAll()).object();
        }
    }
    QByteArray Grezzo(int n) const
    {
        QFile f(cartella.path() + QStringLiteral("/%1.eml").arg(n));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QProcess p_;
};

} // namespace curavel::test
