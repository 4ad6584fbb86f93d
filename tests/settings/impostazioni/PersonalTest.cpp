// The personalisation window: ten company parameters of the users database,
// opened, checked and saved with the main archive missing, then another entry
// opening on the repaired path.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/KitForm.h"
#include "settings/DittaForm.h"
#include "settings/PersonalForm.h"
#include "settings/SelDirForm.h"

// Drives the window through its exported entry point and checks it from outside, reading the
// stored parameters back with plain SQL. Each expected message or modal dialog is scripted on
// copione before the click or opening that raises it, and VerificaCopione() then checks the
// script. The fixture finds the open window among the application's top-level widgets and keeps it
// in f for the test to fill in and confirm. Closed windows are destroyed only when the deferred
// deletions are flushed, so a flush separates one window from the next.
extern "C" int ShowPersonalFormX(int utente, int finestra);
extern "C" int ShowDittaFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class Personal : public ConCopione {
protected:
    Installazione inst;
    // Borrowed, not owned. apri() overwrites it, with null if no window is showing, but closing
    // does not clear it, so after chiudiFinestra(f) it must not be used until the next apri().
    TPersonalForm *f = nullptr;
    // A different file from inst.archivio, so the parameters stay readable while the main archive
    // is renamed away.
    QString utenti() const { return inst.path("user/user.fdb"); }
    void TearDown() override
    {
        // An ASSERT that fails leaves the test at once, possibly with a window still open; it is
        // closed here so that the next test does not find it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormCuravel *>(w) && w->isVisible())
                w->close();
        // No event loop runs between tests, so pending deletions are carried out here, while inst
        // still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConCopione::TearDown();
    }
    // Returns the first visible window of type F, or null. Hidden ones are skipped, since a window
    // already closed can stay in the list until its deletion is flushed.
    template <class F>
    F *aperta()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<F *>(w); x && x->isVisible())
                return x;
        return nullptr;
    }
    TPersonalForm *apri()
    {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // Callers must therefore check the result for null themselves.
        EXPECT_EQ(ShowPersonalFormX(1, 7), 0);
        return f = aperta<TPersonalForm>();
    }
    QString parametro(const QString &nome)
    {
        const auto r = SQLSuFile(utenti(), "SELECT VALORE FROM TABPLIMBAR WHERE UTENTE='1' AND PARAMETRO=?", {{nome}});
        // The marker tells an absent row from one that stores an empty value.
        return r.isEmpty() ? QStringLiteral("<manca>") : r.first().first().toString();
    }
    // Only updates: a parameter without a row stays without one.
    void imposta(const QString &nome, const QString &valore)
    {
        SQLSuFile(utenti(), "UPDATE TABPLIMBAR SET VALORE=? WHERE UTENTE='1' AND PARAMETRO=?", {{valore, nome}});
    }
    void chiudiFinestra(QWidget *w)
    {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The archive moved: the data module's warning, the window open all the
// same; the archive chosen again, saved; another entry then opens on it.
TEST_F(Personal, ArchivioMancanteRiparato)
{
    const QString spostato = inst.host + "dati/spostato.fdb";
    ASSERT_TRUE(QFile::rename(inst.archivio, spostato));
    // The stored path still names the old place, where there is no file any more.
    imposta("Archivio Curavel", inst.archivio);

    // Scripted before apri(), because the warning comes up during the opening itself.
    copione->Messaggio("Attenzione: l'archivio Curavel non è stato trovato.\r\nPercorso cercato: " + inst.archivio +
                       " (il file non c'è, e il file " + inst.host + "dati/dati.ini" +
                       " non nomina un server). Controllare \"Archivio Curavel\" in Personalizzazioni, pagina "
                       "Percorsi.\r\nImpossibile procedere");
    ASSERT_NE(apri(), nullptr);
    VerificaCopione();
    EXPECT_TRUE(f->windowTitle().startsWith("Personalizzazioni - Utente: "));
    EXPECT_EQ(f->EditArchivioCuravel->text(), inst.archivio);
    // Read-only stops typing, not setText(), which is how Controlli can still put bad paths in
    // this box.
    EXPECT_TRUE(f->EditArchivioCuravel->isReadOnly());
    EXPECT_TRUE(f->ButtonOk->isDefault());
    copione->Messaggio("Attenzione: \"Archivio\" inesisente");
    f->ButtonOk->click();
    VerificaCopione();
    EXPECT_TRUE(f->isVisible());

    // The lambda runs inside the click below, so capturing locals by reference is sound. Its
    // return value is the dialog's result.
    copione->Modale("DialogApri", [&](QDialog *d) {
        auto *fd = static_cast<QFileDialog *>(d);
        EXPECT_EQ(fd->windowTitle(), "Selezione archivio");
        fd->setDirectory(inst.host + "dati");
        fd->selectFile(spostato);
        return int(mrOk);
    });
    f->ButtonArchivioCuravel->click();
    VerificaCopione();
    EXPECT_EQ(f->EditArchivioCuravel->text(), spostato);
    f->ButtonOk->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(parametro("Archivio Curavel"), spostato);
    EXPECT_EQ(parametro("Attiva contabilità"), "No");
    EXPECT_EQ(parametro("Standard Contabilità"), "PX");
    // its position went nowhere: the archive was missing when it opened
    EXPECT_EQ(ContaRighe(spostato, "SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=93"), 0);
    // The saved window is only hidden so far; this removes it before another form opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(ShowDittaFormX(1, 7), 0);
    auto *ditta = aperta<TDittaForm>();
    ASSERT_NE(ditta, nullptr);
    chiudiFinestra(ditta);
}

// The twelve checks in order, each stopping "Ok" with nothing written.
TEST_F(Personal, Controlli)
{
    // Never created. Adding ".fdb" makes a missing file of it, adding "/" a missing folder.
    const QString niente = inst.host + "niente";
    const QString fdb = inst.archivio;
    // Each row spoils one field of a freshly opened window. A null avviso means that "Ok" must go
    // through and close it.
    const struct {
        const char *caso;
        std::function<void(TPersonalForm *)> prepara;
        const char *avviso;
    } casi[] = {
        {"archivio vuoto", [](TPersonalForm *p) { p->EditArchivioCuravel->clear(); },
         "Attenzione: \"Archivio\" mancante"},
        {"archivio inesistente", [&](TPersonalForm *p) { p->EditArchivioCuravel->setText(niente + ".fdb"); },
         "Attenzione: \"Archivio\" inesisente"},
        {"contabilità inesistente", [&](TPersonalForm *p) { p->EditContabDir->setText(niente + "/"); },
         "Attenzione: \"Directory archivi contabilità\" inesistente"},
        {"bin vuota", [](TPersonalForm *p) { p->EditBinDir->clear(); }, "Attenzione: \"Directory bin\" mancante"},
        {"bin inesistente", [&](TPersonalForm *p) { p->EditBinDir->setText(niente + "/"); },
         "Attenzione: \"Directory bin\" inesistente"},
        {"temporanea vuota", [](TPersonalForm *p) { p->EditTempDir->clear(); },
         "Attenzione: \"Directory tabelle temporanee\" mancante"},
        {"temporanea inesistente", [&](TPersonalForm *p) { p->EditTempDir->setText(niente + "/"); },
         "Attenzione: \"Directory tabelle temporanee\" inesistente"},
        {"vecchi archivi inesistenti", [&](TPersonalForm *p) { p->EditLavoroDirCuravelOld->setText(niente + "/"); },
         "Attenzione: \"Directory vecchi archivi agenda inesistente"},
        {"vintrel inesistente", [&](TPersonalForm *p) { p->EditVintrelOld->setText(niente + ".fdb"); },
         "Attenzione: \"Vecchio archivio vintrel\" inesistente"},
        {"vintrel cartella", [&](TPersonalForm *p) { p->EditVintrelOld->setText(inst.bin); },
         "Attenzione: \"Vecchio archivio vintrel\" inesistente"},
        {"FB vuoto", [](TPersonalForm *p) { p->RadioStandardContabilita->SetItemIndex(1); },
         "Attenzione: \"Archivio Quarlo FB\" mancante"},
        {"FB inesistente",
         [&](TPersonalForm *p) {
             // Index 1 is the FB standard, and the FB archive is checked only under it: the same
             // missing path is accepted in the PX row that follows.
             p->RadioStandardContabilita->SetItemIndex(1);
             p->EditArchivioQuarloFB->setText(niente + ".fdb");
         },
         "Attenzione: \"Archivio Quarlo FB\" inesisente"},
        {"PX con FB inesistente", [&](TPersonalForm *p) { p->EditArchivioQuarloFB->setText(niente + ".fdb"); },
         nullptr},
        {"collegamento senza cartella", [](TPersonalForm *p) { p->CheckAttivaContabilita->setChecked(true); },
         "Attenzione: se \"Attiva collegamenti con contabilità\" è settato allora bisogna impostare anche "
         "\"Directory archivi contabilità\""},
        {"collegamento con cartella",
         [&](TPersonalForm *p) {
             p->CheckAttivaContabilita->setChecked(true);
             p->EditContabDir->setText(inst.temp);
         },
         nullptr},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        // Counted before the window opens, so a row added by the opening or by a refused "Ok"
        // makes the later comparison fail.
        const int righe = ContaRighe(utenti(), "SELECT * FROM TABPLIMBAR");
        ASSERT_NE(apri(), nullptr);
        c.prepara(f);
        if (c.avviso)
            copione->Messaggio(QString::fromUtf8(c.avviso));
        f->ButtonOk->click();
        VerificaCopione();
        // Still visible exactly when a warning was expected. Reading f after a successful "Ok"
        // works because its deletion waits for chiudiFinestra().
        EXPECT_EQ(f->isVisible(), c.avviso != nullptr);
        if (c.avviso) {
            EXPECT_EQ(ContaRighe(utenti(), "SELECT * FROM TABPLIMBAR"), righe);
        }
        chiudiFinestra(f);
        // The rows that go through save their values. Without this, the ticked link or a chosen
        // folder would carry over into the next case.
        SQLSuFile(utenti(), "DELETE FROM TABPLIMBAR WHERE UTENTE='1' AND PARAMETRO IN ('Directory contabilità', "
                            "'Directory di lavoro Curavel', 'Archivio Vintrel Old', 'Attiva contabilità', "
                            "'Attiva gestione radiografie', 'Standard Contabilità')");
        // Not in the DELETE above: if a case has saved this parameter, it is pointed at an
        // existing file, so that a missing path does not reach the next case.
        if (parametro("Archivio Quarlo FB") != "<manca>")
            imposta("Archivio Quarlo FB", fdb);
    }
}

// Values as stored: "si" in lower case is clear and saved "No"; a folder
// chosen gets its trailing separator; the page rule.
TEST_F(Personal, ValoriEPagine)
{
    // Stored before apri(), since the boxes are checked as the opening filled them.
    inst.Parametro(1, "Attiva gestione radiografie", "si");
    inst.Parametro(1, "Attiva contabilità", "Si");
    inst.Parametro(1, "Standard Contabilità", "FB");
    inst.Parametro(1, "Archivio Quarlo FB", inst.archivio);
    ASSERT_NE(apri(), nullptr);
    EXPECT_FALSE(f->CheckAttivaRadiografie->isChecked());
    EXPECT_TRUE(f->CheckAttivaContabilita->isChecked());
    EXPECT_EQ(f->RadioStandardContabilita->ItemIndex(), 1);
    EXPECT_TRUE(f->ButtonBinDir->isEnabled());
    f->TabsetPersonal->setCurrentIndex(1);
    // Each browse button is enabled only while its own page is current: these six belong to page
    // 0, the FB one to page 1.
    for (QPushButton *b : {f->ButtonArchivioCuravel, f->ButtonContabDir, f->ButtonBinDir, f->ButtonTempDir,
                           f->ButtonLavoroDirCuravelOld, f->ButtonVintrelOld})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(f->ButtonArchivioQuarloFB->isEnabled());
    f->TabsetPersonal->setCurrentIndex(0);
    EXPECT_TRUE(f->ButtonVintrelOld->isEnabled());

    // "Attiva contabilità" is on, so "Ok" needs an accounting folder, and one that exists.
    QDir().mkpath(inst.host + "contabilita");
    copione->Modale("SelDirForm", [&](QDialog *d) {
        auto *s = static_cast<TSelDirForm *>(d);
        s->ImpostaCartella(inst.host + "contabilita");
        s->ButtonOkClick();
        // Hands back the result that ButtonOkClick() itself set, so a refusal by the form would
        // not pass as a confirmation.
        return d->result();
    });
    f->ButtonContabDir->click();
    VerificaCopione();
    // Given as ".../contabilita" and shown as ".../contabilita/".
    EXPECT_EQ(f->EditContabDir->text(), inst.host + "contabilita/");
    f->ButtonOk->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(parametro("Directory contabilità"), inst.host + "contabilita/");
    EXPECT_EQ(parametro("Attiva gestione radiografie"), "No");
    EXPECT_EQ(parametro("Attiva contabilità"), "Si");
    EXPECT_EQ(parametro("Standard Contabilità"), "FB");
}

} // namespace
