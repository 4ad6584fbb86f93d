// Test main: offscreen Qt application and the project's Firebird set-up.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/IBDatabase.h"

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("FIREBIRD"))
        qputenv("FIREBIRD", CURAVEL_FIREBIRD_DIR);
    curavel::ImpostaAmbienteFirebird();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
