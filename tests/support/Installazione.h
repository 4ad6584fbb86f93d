#pragma once
// Fixtures: a fresh installation in a temporary folder, and the dialog script.
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "Collegamento.h"
#include "foundation/Avvio.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

// Texts in test failures read as texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace curavel {
class TDataModuleCuravelF;
}

namespace curavel::test {

// Reads a file of schema/ as text.
QString TestoSchema(const QString &nome);

// Creates a Firebird database file holding the given schema files, without
// forced writes: a copy of a template for no schema, for the main
// archive's and for the accounting archive's, built statement by statement
// for any other. Never overwrites.
void CreaDatabase(const QString &percorso, const QStringList &schemi);
// The schema files of the main archive: archivio.sql, then archivio-*.sql in name order.
QStringList SchemiArchivio();
// The schema of the accounting program's Firebird archive.
QStringList SchemiContabilita();
// The schema of the recommended-services archive.
QStringList SchemiPrestazConsigliate();

// The first column of the first row a statement returns on a database file;
// a null value when there is no row. These, and an Installazione's own calls,
// go through the fixtures' attachments (Collegamento.h): one kept per
// database of a live Installazione, a fresh one for any other file.
QVariant LeggiValore(const QString &file, const QString &sql);
int ContaRighe(const QString &file, const QString &sql);
// Every row a statement returns, each as its values.
QList<QVariantList> LeggiRighe(const QString &file, const QString &sql);
// The protocol of an open connection: "TCPv4" through a server, empty in-process.
QString Protocollo(IBDatabase *db);

// The warning of the bin folder (or, with temporanee, of the temporary
// folder) missing at the path given.
inline QString CartellaNonTrovata(const QString &percorso, bool temporanee = false)
{
    return QStringLiteral("Attenzione: la directory %1 non è stata trovata.\r\nPercorso cercato: %2 (impostazione "
                          "\"%3\" in Personalizzazioni, pagina Percorsi).\r\nImpossibile procedere")
        .arg(temporanee ? "tabelle temporanee" : "bin", percorso,
             temporanee ? "Directory tabelle temporanee" : "Directory bin");
}

// A fresh installation in a temporary folder: the host folder with its users
// database (two users of one company, their company parameters), the main
// archive, the bin and temporary folders. The program folder points at it,
// and the temporary folder is the current one while it lives. The databases
// are copies of a template built once per schema, without forced writes; the
// fixtures' attachment to each is closed when the installation ends.
struct Installazione {
    QTemporaryDir dir;
    QString host;      // with trailing "/"
    QString archivio;  // main archive file
    QString bin, temp; // folders with trailing "/"
    QString ditta = "STUDIO ROSSI";
    // the running account's own folders (XDG_CONFIG_HOME, XDG_CACHE_HOME)
    // while it lives: the query options and generated projects are its own
    QString configAccount, cacheAccount;
    Installazione();
    ~Installazione();
    // Writes a company parameter of a user straight into TABPLIMBAR.
    void Parametro(int utente, const QString &nome, const QString &valore);
    // Runs one statement on the users database or on the main archive.
    void SQLUtenti(const QString &sql);
    void SQLArchivio(const QString &sql);
    // The main archive laid out again with the demo rows (schema/demo*.sql,
    // in name order): a copy of today's demo template, which replaces the
    // archive, so it comes before anything a test writes there.
    void CaricaDemo();
    // The accounting program's Firebird archive (a copy of its template),
    // made on the first call and named by both users' "Archivio Quarlo FB".
    QString ArchivioContabilita();
    // The recommended-services archive (a copy of its template), made on the
    // first call; the caller names it in the setting ArchivioPrestazConsigliate.
    QString ArchivioPrestazConsigliate();
    QString path(const QString &relativo) const { return host + relativo; }

private:
    QByteArray configPrecedente_, cachePrecedente_;
    QString cartellaPrecedente;
    QString contabilita_, prestazConsigliate_;
    QString utenti() const { return host + "user/user.fdb"; }
};

// Another process (another workstation) holding a row lock with a no-wait
// dummy update, in an attachment of its own, until it is destroyed. Throws
// std::runtime_error when that process cannot take the lock (another holds
// it); it has then let go of that attachment.
class LockEsterno {
public:
    LockEsterno(const QString &database, const QString &istruzione);
    ~LockEsterno();
    LockEsterno(const LockEsterno &) = delete;
    LockEsterno &operator=(const LockEsterno &) = delete;

private:
    QByteArray id_;
};

// The test main's part in LockEsterno: the body of the other process
// (option --tieni-lock), and its end once the tests are done.
int EseguiServizioLock();
void ChiudiServizioLock();

// Another workstation on the archive, in this process: its own attachment and
// a no-wait snapshot transaction, left open until it is destroyed.
struct Terzo {
    IBDatabase db;
    TransazionePropria tr{nullptr, &db};
    explicit Terzo(const QString &archivio);
    // Runs one statement in the open transaction; false when the engine refuses it.
    bool Esegui(const QString &sql);
};

// A running timer made to fire now, as if its interval had passed: tests
// drive the typing timers instead of waiting on the clock. False when the
// timer was not running.
bool FaiScattare(QTimer *timer);
// The timer fired until it rests, as its intervals running out one after the
// other would (a look-up may arm it again). True when it rests.
bool FaiScattareFinoAllaQuiete(QTimer *timer);

// A test whose dialogs are scripted: any dialog not expected fails the test.
class ConCopione : public ::testing::Test {
protected:
    std::unique_ptr<CopioneDialoghi> copione = std::make_unique<CopioneDialoghi>();
    void TearDown() override;
    // Checks and clears the script now (for tests in several steps).
    void VerificaCopione();
};

// A window's context (context object and data module of user 1) on a fresh
// installation, opened by ApriContesto once the archive holds its rows.
class ConContesto : public ConCopione {
protected:
    Installazione inst;
    std::unique_ptr<ContestoFinestra> contesto;
    TDataModuleCuravelF *dm = nullptr;

    void ApriContesto(int utente = 1);
    void TearDown() override;
    int conta(const QString &sql) { return ContaRighe(inst.archivio, sql); }
};

} // namespace curavel::test
