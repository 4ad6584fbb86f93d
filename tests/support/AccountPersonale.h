#pragma once
// A member of staff's own Unix account, made for a test with useradd (root
// only) and removed, home folder included, when the fixture ends. Its home is
// a folder of the test's temporary folder, the account's own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace curavel::test {

class AccountPersonale {
public:
    AccountPersonale()
    {
        const QString useradd = QStandardPaths::findExecutable(QStringLiteral("useradd"),
                                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (::geteuid() != 0 || useradd.isEmpty() || !radice_.isValid()) {
            motivo_ = QStringLiteral("serve root e useradd per creare un account del personale");
            return;
        }
        // searchable by every user: the home folder lies below it
        QFile::setPermissions(radice_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
        static std::atomic<int> contatore{0};
        nome_ = QStringLiteral("cvprova%1x%2").arg(::getpid()).arg(++contatore);
        casa_ = radice_.path() + "/" + nome_;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(useradd, {"-M", "-U", "-d", casa_, "-s", "/bin/sh", nome_});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            motivo_ = "useradd non riuscito: " + QString::fromLocal8Bit(p.readAll());
            nome_.clear();
            return;
        }
        const passwd *pw = ::getpwnam(nome_.toLocal8Bit().constData());
        if (!pw) {
            motivo_ = QStringLiteral("account creato ma non trovato");
            return;
        }
        uid_ = pw->pw_uid;
        gid_ = pw->pw_gid;
        QDir().mkpath(casa_);
        Dai(casa_);
        QFile::setPermissions(casa_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ~AccountPersonale()
    {
        if (nome_.isEmpty())
            return;
        // its processes are the test's children, ended by then
        const QString userdel = QStandardPaths::findExecutable(QStringLiteral("userdel"),
                                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        QProcess::execute(userdel, {nome_});
        QDir(casa_).removeRecursively();
    }

    AccountPersonale(const AccountPersonale &) = delete;
    AccountPersonale &operator=(const AccountPersonale &) = delete;

    bool Valido() const { return uid_ != 0; }
    QString Motivo() const { return motivo_; }
    QString Nome() const { return nome_; }
    QString Casa() const { return casa_; }
    uid_t Uid() const { return uid_; }
    gid_t Gid() const { return gid_; }

    // Gives a file or folder to the account.
    bool Dai(const QString &percorso) const
    {
        return ::chown(QFile::encodeName(percorso).constData(), uid_, gid_) == 0;
    }
    // Gives a folder and everything under it to the account.
    void DaiTutto(const QString &cartella) const
    {
        Dai(cartella);
        for (const QFileInfo &f :
             QDir(cartella).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (f.isDir() && !f.isSymLink())
                DaiTutto(f.absoluteFilePath());
            else
                Dai(f.absoluteFilePath());
        }
    }
    // A session of the account: its own HOME, USER and LOGNAME over the environment given.
    QProcessEnvironment Sessione(QProcessEnvironment ambiente) const
    {
        ambiente.insert(QStringLiteral("HOME"), casa_);
        ambiente.insert(QStringLiteral("USER"), nome_);
        ambiente.insert(QStringLiteral("LOGNAME"), nome_);
        return ambiente;
    }
    // Becomes the account: for a child process, after fork and before exec.
    // False when the process is still root.
    bool Diventa() const { return ::setgroups(0, nullptr) == 0 && ::setgid(gid_) == 0 && ::setuid(uid_) == 0; }

private:
    QTemporaryDir radice_{QDir::tempPath() + "/curavel-account-XXXXXX"};
    QString nome_, casa_, motivo_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

} // namespace curavel::test
