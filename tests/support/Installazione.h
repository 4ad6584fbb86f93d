#pragma once
// Fixtures: a fresh installation in a temporary folder, and the dialog script.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

// Reads a file of schema/ as text.
QString TestoSchema(const QString &nome);

// Creates an empty Firebird database file and runs the given schema files on it.
void CreaDatabase(const QString &percorso, const QStringList &schemi);

// A test whose dialogs are scripted: any dialog not expected fails the test.
class ConCopione : public ::testing::Test {
protected:
    std::unique_ptr<CopioneDialoghi> copione = std::make_unique<CopioneDialoghi>();
    void TearDown() override;
    // Checks and clears the script now (for tests in several steps).
    void VerificaCopione();
};

} // namespace curavel::test
