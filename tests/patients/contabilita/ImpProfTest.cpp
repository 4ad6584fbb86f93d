// The professionals' accounting settings: eight global keys, the accounts
// checked against the chart, stored all together or not at all.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Contabilita.h"
#include "foundation/TabXForm.h"
#include "patients/ImpProfForm.h"
#include "patients/RPContiForm.h"

extern "C" int ShowImpProfFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class ImpProf : public ConContabilita {
protected:
    TImpProfForm *f = nullptr;
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TImpProfForm *>(w) && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConContabilita::TearDown();
    }
    void apri()
    {
        EXPECT_EQ(ShowImpProfFormX(1, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TImpProfForm *>(w); x && x->isVisible())
                f = x;
    }
    QString tabx(const QString &nome)
    {
        return LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='" + nome + "' AND UTENTE IS NULL")
            .toString();
    }
};

TEST_F(ImpProf, RifiutataSenzaContabilita)
{
    inst.Parametro(1, "Attiva contabilità", "No");
    copione->Messaggio("Questa finestra è disponibile solo se è attivo il collegamento con la contabilità");
    apri();
    VerificaCopione();
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(ContestiVivi(), 0);
}

// Unknown accounts stop the save in their order; a sub-account typed by hand
// and empty fields pass; the eight keys are stored as typed.
TEST_F(ImpProf, ControlloESalvataggio)
{
    inst.Parametro(1, "Attiva contabilità", "Si");
    inst.SQLArchivio(
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ContoFornMedicoMS', '24001')");
    apri();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->windowTitle().startsWith("Impostazioni professionisti - Utente: "));
    EXPECT_EQ(f->Campo("ContoFornMedicoMS")->text(), "24001");
    EXPECT_EQ(f->findChild<QLineEdit *>("StaticContoFornMedicoMS")->text(), "Fornitori");

    // the description follows the typing once it stops
    QLineEdit *acquisti = f->Campo("ContoAcqDaFornMedMS");
    QTest::keyClicks(acquisti, "06002");
    auto *timer = f->findChild<QTimer *>("TimerContoAcqDaFornMedMS");
    EXPECT_TRUE(timer->isActive());
    FaiScattareFinoAllaQuiete(timer);
    EXPECT_EQ(f->findChild<QLineEdit *>("StaticContoAcqDaFornMedMS")->text(), "Clienti enti");

    f->Campo("ContoPrestMedicheMS")->setText("99999");
    f->Campo("ContoPrestMedicheML")->setText("88888");
    copione->Messaggio("Attenzione: E' stato impostato un Conto prest. mediche MS inesistente");
    f->ButtonOk->click();
    VerificaCopione();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(tabx("ContoAcqDaFornMedMS"), "");

    f->Campo("ContoPrestMedicheMS")->setText("06001000001"); // a sub-account passes
    f->Campo("ContoPrestMedicheML")->clear();
    f->Campo("PrefDescrConAcq")->setText("Acquisti da");
    f->ButtonOk->click();
    VerificaCopione();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(tabx("ContoFornMedicoMS"), "24001");
    EXPECT_EQ(tabx("ContoAcqDaFornMedMS"), "06002");
    EXPECT_EQ(tabx("ContoPrestMedicheMS"), "06001000001");
    EXPECT_EQ(tabx("PrefDescrConAcq"), "Acquisti da");
    EXPECT_EQ(conta("SELECT * FROM TABX WHERE NOME='PrefDescrConPres'"), 1);
}

// A key another workstation holds: nothing of the eight is stored, the
// message names that field, the window keeps the typed values.
TEST_F(ImpProf, TuttoONiente)
{
    inst.Parametro(1, "Attiva contabilità", "Si");
    inst.SQLArchivio(
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'PrefDescrConAcq', 'Vecchio')");
    apri();
    ASSERT_NE(f, nullptr);
    f->Campo("ContoFornMedicoMS")->setText("24001");
    f->Campo("PrefDescrConAcq")->setText("Nuovo");
    {
        LockEsterno altro(inst.archivio, "UPDATE TABX SET TESTO=TESTO WHERE NOME='PrefDescrConAcq'");
        copione->Messaggio("Errore durante il salvataggio del parametro Prefisso Descr Conto Acq.");
        f->ButtonOk->click();
        VerificaCopione();
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(conta("SELECT * FROM TABX WHERE NOME='ContoFornMedicoMS'"), 0);
    EXPECT_EQ(tabx("PrefDescrConAcq"), "Vecchio");
    EXPECT_EQ(f->Campo("PrefDescrConAcq")->text(), "Nuovo");
    f->ButtonOk->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(tabx("PrefDescrConAcq"), "Nuovo");
}

// The account button opens the search over the accounts; a cancelled second
// search keeps the first choice.
TEST_F(ImpProf, RicercaConto)
{
    inst.Parametro(1, "Attiva contabilità", "Si");
    apri();
    ASSERT_NE(f, nullptr);
    int righe = -1;
    copione->Modale("RPContiForm", [&](QDialog *d) {
        auto *r = static_cast<TRPContiForm *>(d);
        righe = r->TabPConti->RecordCount();
        r->TabPConti->Last();
        return int(mrOk);
    });
    f->findChild<QPushButton *>("ButtonContoFornMedicoML")->click();
    VerificaCopione();
    EXPECT_EQ(righe, 3); // the three accounts of the chart, no ledger nor sub-account
    EXPECT_EQ(f->Campo("ContoFornMedicoML")->text(), "24001");
    copione->Modale("RPContiForm", [](QDialog *) { return int(mrCancel); });
    f->findChild<QPushButton *>("ButtonContoFornMedicoML")->click();
    VerificaCopione();
    EXPECT_EQ(f->Campo("ContoFornMedicoML")->text(), "24001");
    f->ButtonCancel->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(conta("SELECT * FROM TABX WHERE NOME='ContoFornMedicoML'"), 0);
}

} // namespace
