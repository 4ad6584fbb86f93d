// The other workstation of the two-user tests: one process per test program,
// started with the first lock and kept until the tests end (starting one per
// lock cost a program start and an engine start-up each time). Each lock is
// an attachment and a no-wait transaction of its own in that process.
//
// Commands, one a line: "LOCK <id> <database> <statement>" (both in Base64),
// answered "PRONTO", "RIFIUTATO <text>" (a lock conflict) or "ERRORE <text>";
// "RILASCIA <id>", answered "RILASCIATO". Whatever happens, the process
// rolls back and detaches: one that aborted would leave its entries in the
// lock table until the engine's deadlock timeout, and every other process
// would wait for them. The end of its input (the tests done, or the test
// program gone) lets go of everything and ends it with 0.
#include "Installazione.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>
#include <map>
#include <string>

namespace curavel::test {

namespace {

// The test program's side: the process, started when first needed.
class ServizioLock {
public:
    // Sends one command; the answer line.
    QByteArray Comando(const QByteArray &riga)
    {
        if (!p_) {
            p_ = std::make_unique<QProcess>();
            // its messages go straight to the test's output
            p_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p_->start(QCoreApplication::applicationFilePath(), {"--tieni-lock"});
            if (!p_->waitForStarted(10000)) {
                p_.reset();
                throw std::runtime_error("processo del lock non avviato");
            }
        }
        p_->write(riga + '\n');
        while (!p_->canReadLine())
            if (!p_->waitForReadyRead(20000)) {
                // gone or stuck: the next command starts another
                p_.reset();
                throw std::runtime_error("processo del lock fallito");
            }
        return p_->readLine().trimmed();
    }

    // Closes its input: it lets go of everything and ends.
    void Chiudi()
    {
        if (!p_)
            return;
        p_->closeWriteChannel();
        if (!p_->waitForFinished(10000))
            p_->kill();
        p_.reset();
    }

private:
    std::unique_ptr<QProcess> p_;
};

ServizioLock &servizio()
{
    static ServizioLock s;
    return s;
}

// One lock held in the other process.
struct Blocco {
    IBDatabase db;
    TransazionePropria tr{nullptr, &db};
    IBQuery q{nullptr, &db, &tr};

    // Rolls back and detaches; false (with the reason on the error output) when that failed.
    bool Rilascia() noexcept
    {
        try {
            q.Close();
            if (tr.Active())
                tr.Rollback();
            db.Close();
            return true;
        } catch (const std::exception &e) {
            std::cerr << "lock non rilasciato: " << e.what() << std::endl;
            return false;
        }
    }
};

void rispondi(const QByteArray &riga) { std::cout << riga.toStdString() << std::endl; }

} // namespace

LockEsterno::LockEsterno(const QString &database, const QString &istruzione)
{
    static int ultimo = 0;
    id_ = QByteArray::number(++ultimo);
    const QByteArray risposta =
        servizio().Comando("LOCK " + id_ + ' ' + database.toUtf8().toBase64() + ' ' + istruzione.toUtf8().toBase64());
    if (risposta != "PRONTO")
        throw std::runtime_error(("processo del lock: " + risposta).toStdString());
}

LockEsterno::~LockEsterno()
{
    try {
        servizio().Comando("RILASCIA " + id_);
    } catch (const std::exception &e) {
        std::cerr << e.what() << std::endl;
    }
}

void ChiudiServizioLock() { servizio().Chiudi(); }

int EseguiServizioLock()
{
    // a refused statement writes Errore.sql in the current folder: one of its own
    QTemporaryDir cartella(QDir::tempPath() + "/curavel-lock-XXXXXX");
    if (cartella.isValid())
        QDir::setCurrent(cartella.path());
    std::map<QByteArray, std::unique_ptr<Blocco>> tenuti;
    int esito = 0;
    std::string riga;
    while (std::getline(std::cin, riga)) {
        const QList<QByteArray> parti = QByteArray::fromStdString(riga).split(' ');
        if (parti.size() == 4 && parti[0] == "LOCK") {
            auto b = std::make_unique<Blocco>();
            b->tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
            try {
                b->db.DatabaseName = QString::fromUtf8(QByteArray::fromBase64(parti[2]));
                b->db.Open();
                b->q.SQL = {QString::fromUtf8(QByteArray::fromBase64(parti[3]))};
                b->q.ExecSQL();
                tenuti[parti[1]] = std::move(b);
                rispondi("PRONTO");
            } catch (const IBError &e) {
                b->Rilascia();
                rispondi((e.ConflittoLock() ? "RIFIUTATO " : "ERRORE ") + e.Messaggio().simplified().toUtf8());
            } catch (const std::exception &e) {
                b->Rilascia();
                rispondi(QByteArray("ERRORE ") + e.what());
            }
        } else if (parti.size() == 2 && parti[0] == "RILASCIA") {
            auto it = tenuti.find(parti[1]);
            if (it != tenuti.end()) {
                if (!it->second->Rilascia())
                    esito = 1;
                tenuti.erase(it);
            }
            rispondi("RILASCIATO");
        } else {
            rispondi("ERRORE comando sconosciuto");
        }
    }
    for (auto &[id, b] : tenuti)
        if (!b->Rilascia())
            esito = 1;
    tenuti.clear();
    QDir::setCurrent(QDir::tempPath());
    return esito;
}

} // namespace curavel::test
