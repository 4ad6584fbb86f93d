#pragma once
// Tests over a real Firebird server: the private server of this test program
// (scripts/server-firebird.sh on a loopback port, started before the first
// test and stopped after the last), installations whose folders name it in
// dati.ini and reads through it. The other workstations (Postazione.h)
// attach through it too.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "Installazione.h"
#include "Postazione.h"
#include "platform/IniFile.h"

namespace curavel::test {

// A server started by the script in a folder of its own.
struct ServerPrivato {
    QString cartella;
    int porta = 0;
    qint64 pid = 0;
    QString Nome() const { return QStringLiteral("127.0.0.1/%1").arg(porta); }
    QString NomeDatabase(const QString &percorso) const { return Nome() + ":" + percorso; }
};

struct EsitoScript {
    int codice = -1;
    QString uscita; // standard output and error together
};

// Runs scripts/server-firebird.sh with the arguments; password, when given,
// goes in ISC_PASSWORD, passwordUtente in PASSWORD_UTENTE.
EsitoScript EseguiScript(const QStringList &argomenti, const QString &password = QString(),
                         const QString &passwordUtente = QString());
// Starts a server in cartella; it stops by itself when process legatoA ends.
// With a user, the server has that user too (the clinic's own); with a port,
// on that port (a restart: the same name for its clients). Throws
// std::runtime_error when it does not start.
ServerPrivato AvviaServer(const QString &cartella, const QString &password, qint64 legatoA,
                          const QString &utente = QString(), const QString &passwordUtente = QString(), int porta = 0);
// Stops it; true when no process of it is left.
bool FermaServer(const ServerPrivato &s);
// Alive and not a zombie.
bool ProcessoVivo(qint64 pid);

// The test program's server, null when it could not start (then the reason).
const ServerPrivato *Server();
QString MotivoSenzaServer();
// The tests attach as the clinic's own user, never as the administrator: its
// name and password are the settings the library reads (ISC_USER,
// ISC_PASSWORD). The administrator's password served only to create it.
QString UtenteServer();
QString PasswordServer();
// The administrator's password on it, which no test attachment sends.
QString PasswordAmministratore();
// A server name on this machine where nobody listens.
QString ServerSpento();

// Runs the statements on a file in this process, in one transaction: the
// rows a test starts from, before the server serves the file.
void EseguiSuFile(const QString &file, const QStringList &istruzioni);

// Writes [CONFIG] "Nome Server" into the dati.ini of cartella.
void NominaServer(const QString &cartella, const QString &server);

// The rows a statement returns on a file, read through the test server.
QList<QVariantList> RigheServer(const QString &file, const QString &sql);
QVariant ValoreServer(const QString &file, const QString &sql);

// Waits, running events, until the condition holds; false after ms.
bool AttendiFinche(const std::function<bool()> &condizione, int ms = 10000);

// The program folder of a test, given back at the end.
struct CartellaProgrammaDi {
    explicit CartellaProgrammaDi(const QString &c) { ImpostaCartellaProgramma(c); }
    ~CartellaProgrammaDi() { ImpostaCartellaProgramma(QString()); }
};

// A test over the program's server, skipped (with the reason) without one.
class ConServer : public ConCopione {
protected:
    void SetUp() override;
    const ServerPrivato &srv() const { return *Server(); }
    // Both folders of the installation name the server in their dati.ini.
    void ServiInstallazione(const Installazione &inst);
};

} // namespace curavel::test
