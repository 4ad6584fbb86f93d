// A direct print through the real report library on a machine without a
// default printer: the user reads the library's own reason and what to do
// instead, and the document is not marked printed.
#include <QFile>
#include <QPrinterInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Documenti.h"

using namespace curavel;
using namespace curavel::test;

TEST_F(StampaFatture, StampaDirettaSenzaStampantePredefinita)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
    documento(TipoFattura, 1);
    righe(TipoFattura, 1, 3);
    apri(TipoFattura, 1);
    copione->Messaggio("Errore nell'accesso alla DLL Plevon:\r\nNessuna stampante predefinita\r\n"
                       "Usare l'anteprima di stampa, oppure stampare su un file PDF.");
    f->ButtonStampa->click();
    VerificaCopione();
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT STAMPATO FROM FATTURE WHERE ID=1").isNull());
    EXPECT_EQ(righeStampa(), 0);
}
