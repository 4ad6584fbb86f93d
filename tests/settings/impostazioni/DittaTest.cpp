// The company data window: ten global keys read on opening, the two stamp
// amounts checked with the decimal comma, every key written on "Ok", a failed
// write naming its key.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "settings/DittaForm.h"

extern "C" int ShowDittaFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class Ditta : public ConCopione {
protected:
    Installazione inst;
    TDittaForm *f = nullptr;
    void TearDown() override
    {
        chiudi();
        ConCopione::TearDown();
    }
    void chiudi()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TDittaForm *>(w) && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
    TDittaForm *apri()
    {
        f = nullptr;
        EXPECT_EQ(ShowDittaFormX(1, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TDittaForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    void metti(const QString &nome, const QString &testo)
    {
        SQLSuFile(inst.archivio, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), ?, ?)",
                  {{nome, testo}});
    }
    QVariant tabx(const QString &nome)
    {
        const auto r = SQLSuFile(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME=? AND UTENTE IS NULL", {{nome}});
        return r.isEmpty() ? QVariant(QStringLiteral("<manca>")) : r.first().first();
    }
    // Replaces an edit's text as typed.
    static void digita(QLineEdit *e, const QString &testo)
    {
        e->selectAll();
        e->del();
        QTest::keyClicks(e, testo);
    }
};

// Stored values loaded (a stamp amount that is no number shows empty); typed
// values saved with the decimal comma and the acute accent, the box as "1".
TEST_F(Ditta, CaricaESalva)
{
    metti("RagSocDitta", "Studio Rossi");
    metti("MinBollo", "77.4x");
    metti("ValBollo", "2,00");
    metti("BolloObbligatorio", "1");
    ASSERT_NE(apri(), nullptr);
    EXPECT_TRUE(f->windowTitle().startsWith("Impostazioni ditta - Utente: "));
    EXPECT_TRUE(f->ButtonOk->isDefault());
    EXPECT_EQ(f->EditRagSoc->text(), "Studio Rossi");
    EXPECT_EQ(f->EditMinBollo->text(), "");
    EXPECT_EQ(f->EditValBollo->text(), "2,00");
    EXPECT_TRUE(f->CheckBolloObbligatorio->isChecked());

    digita(f->EditIndirizzo, "Via L'Aquila 3");
    digita(f->EditCap, "6712345");
    digita(f->EditProvincia, "AQX");
    digita(f->EditMinBollo, "2.58");
    EXPECT_EQ(f->EditMinBollo->text(), "2,58");
    digita(f->EditValBollo, "");
    digita(f->EditCF, "QUALSIASI TESTO");
    f->CheckBolloObbligatorio->setChecked(false);
    f->ButtonOk->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(tabx("RagSocDitta").toString(), "Studio Rossi");
    EXPECT_EQ(tabx("IndirizzoDitta").toString(), "Via L´Aquila 3");
    EXPECT_EQ(tabx("CapDitta").toString(), "67123");
    EXPECT_EQ(tabx("ProvinciaDitta").toString(), "AQ");
    EXPECT_EQ(tabx("CodiceFiscaleDitta").toString(), "QUALSIASI TESTO");
    EXPECT_EQ(tabx("MinBollo").toString(), "2,58");
    EXPECT_EQ(tabx("ValBollo").toString(), "");
    EXPECT_EQ(tabx("BolloObbligatorio").toString(), "0");
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX"), 10);
}

// The two amounts: a warning for the first wrong one, the focus on it, the
// window open and nothing written.
TEST_F(Ditta, ImportiDelBollo)
{
    const struct {
        const char *minimo, *valore, *avviso;
    } casi[] = {
        {"77,47", "2,00", nullptr},
        {"", "", nullptr},
        {"abc", "2,00", "Attenzione: impostare un valore numerico valido per Min. bollo"},
        {"abc", "xyz", "Attenzione: impostare un valore numerico valido per Min. bollo"},
        {"77,47", "2,0,0", "Attenzione: impostare un valore numerico valido per Val. bollo"},
        // an amount of the documents holds cents: a third decimal is refused, not rounded away
        {"77,47", "2,125", "Valore \"2,125\" non valido per Val. bollo: sono ammessi al massimo 2 decimali"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.minimo + std::string(" / ") + c.valore);
        SQLSuFile(inst.archivio, "DELETE FROM TABX");
        ASSERT_NE(apri(), nullptr);
        f->EditMinBollo->setText(QString::fromUtf8(c.minimo));
        f->EditValBollo->setText(QString::fromUtf8(c.valore));
        if (c.avviso)
            copione->Messaggio(QString::fromUtf8(c.avviso));
        f->ButtonOk->click();
        VerificaCopione();
        if (c.avviso) {
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX"), 0);
            EXPECT_EQ(f->focusWidget(), QString(c.avviso).endsWith("Min. bollo") ? f->EditMinBollo : f->EditValBollo);
        } else {
            EXPECT_FALSE(f->isVisible());
            EXPECT_EQ(tabx("MinBollo").toString(), QString::fromUtf8(c.minimo));
        }
        chiudi();
    }
}

// A key held by a second workstation: its message, the keys before it
// written, the window open; "Cancel" then writes nothing more.
TEST_F(Ditta, SalvataggioFermato)
{
    metti("CittaDitta", "Roma");
    metti("CapDitta", "00100");
    ASSERT_NE(apri(), nullptr);
    f->EditRagSoc->setText("Nuova");
    f->EditCap->setText("20100");
    f->EditCitta->setText("Milano");
    {
        LockEsterno altro(inst.archivio, "UPDATE TABX SET TESTO=TESTO WHERE NOME='CittaDitta'");
        copione->Messaggio("Errore durante il salvataggio del parametro Citta");
        f->ButtonOk->click();
        VerificaCopione();
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(tabx("RagSocDitta").toString(), "Nuova");
    EXPECT_EQ(tabx("CapDitta").toString(), "20100");
    EXPECT_EQ(tabx("CittaDitta").toString(), "Roma");
    EXPECT_EQ(tabx("ProvinciaDitta").toString(), "<manca>");
    f->ButtonCancel->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(tabx("CittaDitta").toString(), "Roma");
}

} // namespace
