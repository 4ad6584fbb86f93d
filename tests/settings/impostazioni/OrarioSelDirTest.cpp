// The working hours window, the agenda options dialog and the folder chooser.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "platform/IniFile.h"
#include "settings/OrarioLForm.h"
#include "settings/SelDirForm.h"

// Tests three small dialogs: one for default working hours, one for agenda options and a folder
// chooser. The hours window is opened through its C entry point and found among the top-level
// widgets, while the other two are mostly built directly on the stack. Stored values are seeded in
// TABX before opening and read back from the database after the click. Dialogs raised by the code
// under test are answered by handlers queued on the script object beforehand.
extern "C" int ShowOrarioLFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// The helpers mirror the life of the window: apri sets f, chiudi clears it, and TearDown closes
// what a failed test left open.
class Orario : public ConContesto {
protected:
    TOrarioLForm *f = nullptr;
    void TearDown() override
    {
        chiudi();
        ConContesto::TearDown();
    }
    // Deferred deletions are flushed by hand because no event loop runs between the cases of a
    // table.
    void chiudi()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TOrarioLForm *>(w) && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
    // Returns null when no visible window of this type is found, since f is cleared before the
    // search.
    TOrarioLForm *apri()
    {
        f = nullptr;
        EXPECT_EQ(ShowOrarioLFormX(1, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TOrarioLForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    // Replaces the value: deleting first keeps one row per name, so the loops below can seed the
    // same key again and again.
    void metti(const QString &nome, const QString &testo)
    {
        inst.SQLArchivio("DELETE FROM TABX WHERE NOME='" + nome + "'");
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '" + nome +
                         "', '" + testo + "')");
    }
    // Reads the global row. A missing or NULL value turns into an empty string through toString,
    // which the tables below compare with "".
    QVariant tabx(const QString &nome)
    {
        return LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='" + nome + "' AND UTENTE IS NULL");
    }
};

} // namespace

// What opens for a stored value, and what a typed pair stores.
TEST_F(Orario, OrariComeTabellaDiCasi)
{
    struct Apertura {
        const char *inizio, *fine, *mostraInizio, *mostraFine;
    };
    // "8:5" is padded to 08:05. Text that is not a time, an hour of 25 and a point instead of a
    // colon fall back to 08:00 for the start or 20:00 for the end.
    const Apertura aperture[] = {
        {"8:5", "19:0", "08:05", "19:00"},
        {"mattina", "", "08:00", "20:00"},
        {"25:00", "8.30", "08:00", "20:00"},
    };
    for (const Apertura &a : aperture) {
        metti("OraInizioDefault", a.inizio);
        metti("OraFineDefault", a.fine);
        ASSERT_NE(apri(), nullptr);
        EXPECT_TRUE(f->windowTitle().startsWith("Impostazione orario generico di lavoro - Utente: "));
        EXPECT_EQ(f->EditOraInizio->text(), a.mostraInizio) << a.inizio;
        EXPECT_EQ(f->EditOraFine->text(), a.mostraFine) << a.fine;
        chiudi();
    }

    // An empty avviso marks a pair that must be accepted; otherwise it is the warning that must
    // stop the save.
    struct Salvataggio {
        const char *inizio, *fine, *avviso, *salvatoInizio, *salvatoFine;
    };
    // In the last two rows the start 08:00 is valid, yet it must not be stored either: both times
    // are checked before the first one is written.
    const Salvataggio casi[] = {
        {"7:30", "19:00", "", "07:30", "19:00"},
        {"21:00", "06:15", "", "21:00", "06:15"}, // an end before the start is stored
        {"25:00", "19:00", "Impostare un orario inizio valido", "", ""},
        {"8.30", "19:00", "Impostare un orario inizio valido", "", ""},
        {"", "19:00", "Impostare un orario inizio valido", "", ""},
        {"08:00", "", "Impostare un orario fine valido", "", ""},
        {"08:00", "24:10", "Impostare un orario fine valido", "", ""},
    };
    for (const Salvataggio &c : casi) {
        // Emptying both keys keeps one case's saved times from passing for the next one's, and
        // makes "" the expected result after a refusal.
        metti("OraInizioDefault", "");
        metti("OraFineDefault", "");
        ASSERT_NE(apri(), nullptr);
        f->EditOraInizio->setText(c.inizio);
        f->EditOraFine->setText(c.fine);
        if (*c.avviso)
            copione->Messaggio(c.avviso);
        f->ButtonOk->click();
        VerificaCopione();
        // The window stays open exactly when a warning was expected.
        EXPECT_EQ(f->isVisible(), *c.avviso != 0) << c.inizio << " " << c.fine;
        EXPECT_EQ(tabx("OraInizioDefault").toString(), c.salvatoInizio) << c.inizio;
        EXPECT_EQ(tabx("OraFineDefault").toString(), c.salvatoFine) << c.fine;
        chiudi();
    }
}

// "Cancel" stores nothing but keeps the position, which is never read back.
TEST_F(Orario, AnnullaEPosizione)
{
    ASSERT_NE(apri(), nullptr);
    f->EditOraInizio->setText("09:00");
    f->ButtonCancel->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(conta("SELECT * FROM TABX"), 0);
    // The position goes to its own table, so the empty TABX above and this single row do not
    // contradict each other.
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=3"), 1);
}

// The agenda options: loaded exactly "1", both written on "Ok".
TEST_F(Orario, OpzioniAgenda)
{
    // "si" is seeded to show that a value other than "1" opens unchecked.
    metti("AbBloccoAge", "1");
    metti("AbStoricoAge", "si");
    ApriContesto();
    TOpzAgeForm opzioni(nullptr, contesto->CellaDataModule);
    EXPECT_EQ(opzioni.windowTitle(), "Opzioni agenda");
    EXPECT_TRUE(opzioni.CheckAbBloccoAge->isChecked());
    EXPECT_FALSE(opzioni.CheckAbStoricoAge->isChecked());
    opzioni.CheckAbBloccoAge->setChecked(false);
    // The dialog is never shown: the click alone runs the save and sets the result.
    opzioni.ButtonOk->click();
    EXPECT_EQ(opzioni.result(), int(mrOk));
    EXPECT_EQ(tabx("AbBloccoAge").toString(), "0");
    // This box was not touched, yet "si" becomes "0", because saving writes the state of both
    // boxes.
    EXPECT_EQ(tabx("AbStoricoAge").toString(), "0");
}

// The chooser: a missing folder opens on the program's folder; the selection
// has no trailing separator but for a root; a refusing close check keeps it
// open and brings it back to its initial folder.
TEST_F(Orario, SceltaCartella)
{
    const QString programma = QDir::cleanPath(CartellaProgramma());
    {
        // The folder "manca" is not created, so both paths must fall back to the program's folder,
        // as they must for the empty path below.
        TSelDirForm s(nullptr, inst.host + "manca");
        EXPECT_EQ(s.windowTitle(), "Selezione percorso");
        EXPECT_EQ(s.PercorsoIniziale, programma);
        EXPECT_EQ(s.PercorsoSelezionato, programma);
        EXPECT_GT(s.DirveComboBoxSelDir->count(), 0);
    }
    {
        TSelDirForm s(nullptr, QString());
        EXPECT_EQ(s.PercorsoIniziale, programma);
    }
    QDir().mkpath(inst.host + "a/b");
    TSelDirForm s(nullptr, inst.host + "a/");
    const QString a = QDir::cleanPath(inst.host + "a");
    EXPECT_EQ(s.PercorsoSelezionato, a);
    int rifiuti = 0;
    // The check receives the dialog and decides whether "Ok" may close it. It turns down folders
    // ending in "/b", moves the dialog back to its starting folder, and counts its refusals so the
    // test can tell that it ran once.
    s.ControlloChiusura = [&](TSelDirForm *d) {
        if (d->PercorsoSelezionato.endsWith("/b")) {
            ++rifiuti;
            d->SettaSuPercorsoIni();
            return false;
        }
        return true;
    };
    s.ImpostaCartella(a + "/b");
    s.ButtonOk->click();
    EXPECT_EQ(rifiuti, 1);
    // A result of 0 means that the dialog was not accepted.
    EXPECT_EQ(s.result(), 0);
    EXPECT_EQ(s.CartellaCorrente(), a);
    // The root does not end in "/b", so the check lets it pass, and it keeps its separator because
    // the separator is the whole path.
    s.ImpostaCartella("/");
    s.ButtonOk->click();
    EXPECT_EQ(s.result(), int(mrOk));
    EXPECT_EQ(s.PercorsoSelezionato, "/");
}

// The callers' common use: the field's folder as the start, a trailing "/"
// added, nothing on "Cancel".
TEST_F(Orario, UsoComuneDelChooser)
{
    QDir().mkpath(inst.host + "brimo/dati");
    // The handler stands in for the user while ScegliCartella runs the dialog, and the value it
    // returns is the dialog's outcome.
    copione->Modale("SelDirForm", [&](QDialog *d) {
        auto *s = static_cast<TSelDirForm *>(d);
        EXPECT_EQ(s->PercorsoIniziale, QDir::cleanPath(inst.host + "brimo"));
        s->ImpostaCartella(inst.host + "brimo/dati");
        s->ButtonOkClick();
        return s->result();
    });
    // The start is given with a trailing "/" that the dialog drops, and the result gets one added:
    // "brimo/" opens on "brimo", and choosing "brimo/dati" returns "brimo/dati/".
    EXPECT_EQ(ScegliCartella(nullptr, inst.host + "brimo/"), inst.host + "brimo/dati/");
    copione->Modale("SelDirForm", [](QDialog *) { return int(mrCancel); });
    // Callers can recognise a cancelled choice by the empty string, because a chosen folder comes
    // back with at least its "/".
    EXPECT_EQ(ScegliCartella(nullptr, inst.host + "brimo/"), QString());
    VerificaCopione();
}
