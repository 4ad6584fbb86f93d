#pragma once
// The fixtures' own way into a database file: the engine's interface directly,
// outside the layer, so that an attachment kept open here is none of the
// layer's (IBDatabase::AttachmentAperti counts only those).
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace Firebird {
class IAttachment;
}

namespace curavel::test {

// One attachment to a database file (user SYSDBA, UTF8, dialect 3). Each call
// runs in a transaction of its own, committed at its end, so it sees whatever
// was committed before it. Failures throw IBError, as the layer's do.
class Collegamento {
public:
    explicit Collegamento(const QString &file);
    ~Collegamento();
    Collegamento(const Collegamento &) = delete;
    Collegamento &operator=(const Collegamento &) = delete;

    // Runs one statement, once per list of parameters (once without any when
    // there is none), in one transaction; the rows it returns, each as its
    // values the way IBField::Value() gives them. Parameters travel as texts
    // (NULL for a null QVariant) and the engine turns them into the column's type.
    QList<QVariantList> Esegui(const QString &sql, const QList<QVariantList> &parametri = {});

    // The file at the path is still the one attached (not deleted or replaced).
    bool Attuale() const;

private:
    QString file_;
    Firebird::IAttachment *att_ = nullptr;
    unsigned long long dispositivo_ = 0, inode_ = 0;
};

// Runs `sql` on a file: through the attachment an Installazione keeps for it,
// or through one opened for this call alone.
QList<QVariantList> SQLSuFile(const QString &file, const QString &sql, const QList<QVariantList> &parametri = {});

// The files whose attachment stays open between calls, until Dimentica.
void Ricorda(const QString &file);
void Dimentica(const QString &file); // detaches

// Off: every call attaches and detaches, as a program whose files a Firebird
// server opens needs (a Super server refuses a file another process holds).
void RiusoCollegamenti(bool attivo);

} // namespace curavel::test
