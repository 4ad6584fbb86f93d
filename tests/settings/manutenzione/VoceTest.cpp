// The entry of the maintenance window: its checks, its window and its position.
#include <QDir>
#include <QTableView>
#include <gtest/gtest.h>

#include "Manutenzione.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormCuravel.h"
#include "settings/CorrIntForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {
class Voce : public Manutenzione {};
} // namespace

// Without the bin or temporary folder nothing opens and nothing stays alive.
TEST_F(Voce, CartelleMancanti)
{
    QDir(inst.bin).removeRecursively();
    copione->Messaggio(CartellaNonTrovata(inst.bin));
    EXPECT_EQ(apri(), nullptr);
    VerificaCopione();
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(DataModuleVivi(), 0);
    QDir().mkpath(inst.bin);
    QDir(inst.temp).removeRecursively();
    copione->Messaggio(CartellaNonTrovata(inst.temp, true));
    EXPECT_EQ(apri(), nullptr);
    VerificaCopione();
}

// The window opens with its rows in the kinds' order, records its handle,
// keeps its position on close and frees its context; a look at it and at the
// correction window under the offscreen platform.
TEST_F(Voce, FinestraEFoto)
{
    professionisti();
    documento("FATTURE", 1, "2026-03-06", "00005", "STD MOLTI", "'BIANCHI'", "VISORT", 150, 0, 150);
    documento("FATTURE", 2, "2026-03-06", "00005INT01", "INT UNO", "NULL", "VISORT", 100, 0, 100);
    documento("FATTURE", 3, "2026-03-06", "00005INT02", "INT UNO", "NULL", "ECO", 40, 0, 40);
    ASSERT_NE(apri(), nullptr);
    EXPECT_EQ(f->windowTitle(), "Manutenzioni - Utente: " + f->TabX()->GetNomeUser() + " - Ditta: " + inst.ditta);
    const QWidget *prima = nullptr;
    for (QWidget *w : {static_cast<QWidget *>(f->ButtonIDFatture), static_cast<QWidget *>(f->ButtonIDPreFatt),
                       static_cast<QWidget *>(f->ButtonIDFattur2), static_cast<QWidget *>(f->ButtonIDFattur3),
                       static_cast<QWidget *>(f->ButtonIDFtProf)}) {
        if (prima) {
            EXPECT_GT(w->geometry().top(), prima->geometry().top()) << w->objectName().toStdString();
        }
        prima = w;
    }
    EXPECT_EQ(f->ButtonIDFtProf->text(), "ID FATTURA PROF.");
    verifica();

    const QString cartella = QStringLiteral(CURAVEL_BUILD_DIR) + "/foto-manutenzione";
    QDir().mkpath(cartella);
    EXPECT_TRUE(f->grab().save(cartella + "/ManutForm.png"));
    {
        TCorrIntForm c(f, f->RifDataModule);
        c.SourceInt(&f->MemTabInterne);
        c.show();
        EXPECT_TRUE(c.grab().save(cartella + "/CorrIntForm.png"));
        c.close();
    }

    f->move(40, 50);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = nullptr;
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=114"), 1);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(DataModuleVivi(), 0);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
}
