#pragma once
// Fixtures: a fresh installation in a temporary folder, and the dialog script.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Dialoghi.h"
#include "foundation/Avvio.h"
#include "platform/IBDatabase.h"

namespace curavel {
class TDataModuleCuravelF;
}

namespace curavel::test {

// Reads a file of schema/ as text.
QString TestoSchema(const QString &nome);

// Creates an empty Firebird database file and runs the given schema files on it.
void CreaDatabase(const QString &percorso, const QStringList &schemi);
// The schema files of the main archive: archivio.sql, then archivio-*.sql in name order.
QStringList SchemiArchivio();

// The first column of the first row a statement returns on a database file;
// a null value when there is no row.
QVariant LeggiValore(const QString &file, const QString &sql);
int ContaRighe(const QString &file, const QString &sql);
// Every row a statement returns, each as its values.
QList<QVariantList> LeggiRighe(const QString &file, const QString &sql);

// A fresh installation in a temporary folder: the host folder with its users
// database (two users of one company, their company parameters), the main
// archive, the bin and temporary folders. The program folder points at it,
// and the temporary folder is the current one while it lives. The databases
// are copies of a template built once per schema.
struct Installazione {
    QTemporaryDir dir;
    QString host;        // with trailing "/"
    QString archivio;    // main archive file
    QString bin, temp;   // folders with trailing "/"
    QString ditta = "STUDIO ROSSI";
    Installazione();
    ~Installazione();
    // Writes a company parameter of a user straight into TABPLIMBAR.
    void Parametro(int utente, const QString &nome, const QString &valore);
    // Runs one statement on the users database or on the main archive.
    void SQLUtenti(const QString &sql);
    void SQLArchivio(const QString &sql);
    QString path(const QString &relativo) const { return host + relativo; }
private:
    QString cartellaPrecedente;
};

// Another process (another workstation) holding a row lock with a no-wait
// dummy update until it is destroyed.
class LockEsterno {
public:
    LockEsterno(const QString &database, const QString &istruzione);
    ~LockEsterno();
private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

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
