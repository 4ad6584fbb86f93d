// The rooms and machines registries, driven as a user would: buttons, typed
// fields, the colour dialog and the service look-up answered by the test; the
// archive is read back after each step.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "registries/MacchinForm.h"
#include "registries/StanzeForm.h"

// Drives the rooms and machines windows through their buttons and fields and compares what they
// show with what the archive holds. The two fixtures seed the archive, build a window on the
// context of the base fixture and destroy it before that base cleans up. Dialogs are answered by
// steps queued in copione ahead of the click, and the service look-up by a substitute library.
// Other operators are played by separate connections that lock, insert or delete rows while the
// window is open. The last test goes through the two exported entries instead.
extern "C" int ShowStanzeFormX(int utente, int finestra);
extern "C" int ShowMacchinFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString AvvisoCancellato = "Il record selezionato è già stato cancellato da un altro utente";
const QString ErroreNuovo = "Errore interno: impossibile inserire un nuovo record";

// Fetches the remaining rows before reading, so the result covers the whole query and not just the
// part the grid has loaded, and keeps the order of the list.
QStringList colonna(TRVMGrid *g, const QString &nome)
{
    QStringList l;
    TModelloQuery *m = g->Modello();
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r)
        l << m->data(m->index(r, m->ColonnaPerNome(nome))).toString();
    return l;
}

class Stanze : public ConContesto {
protected:
    std::unique_ptr<TStanzeForm> f;
    void TearDown() override
    {
        // The window goes first, since it was built on the data module cell of the context that
        // the base fixture provides.
        f.reset();
        ConContesto::TearDown();
    }
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TStanzeForm>(nullptr, contesto->CellaDataModule);
    }
    // Reads from the archive and not from the window, so it shows what a save has really stored.
    // The code is an int, so it can be put into the statement as text without quoting.
    QVariant campo(const QString &c, int codice)
    {
        return LeggiValore(inst.archivio, "SELECT " + c + " FROM STANZE WHERE CODICE=" + QString::number(codice));
    }
    void su(int codice) { ASSERT_TRUE(f->Localizza("CODICE", codice)); }
    // The panels show their colour through the Window role of the palette, so it can be compared
    // without painting anything.
    QColor pannello(QFrame *p) { return p->palette().color(QPalette::Window); }
    // Taken from the style's standard palette and not written as a constant, because the button
    // face changes with the style in use.
    QColor faccia() { return f->style()->standardPalette().color(QPalette::Button); }
};

// New codes are the highest plus one; Annulla leaves no row and the number is
// offered again; a save writes every column, NULL for an empty one.
TEST_F(Stanze, CodiciNuoviESalvataggio)
{
    apri();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    // With no rooms at all the numbering starts at 1.
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "1");
    EXPECT_FALSE(Parte<QPushButton>(f, "ButtonRicerche")->isVisible());
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(conta("SELECT * FROM STANZE"), 0);

    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (2, 'Studio')");
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (5, 'Palestra')");
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    // The highest code is 5, so the new one is 6; the free numbers 1, 3 and 4 are not filled in.
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "6");
    EXPECT_EQ(pannello(f->PanelColore2), faccia());
    f->EditDescrizione2->setText("Sala dell'ecografo");
    f->EditNumeroMaxPersone2->setText("3");
    f->EditLettera2->setText("'");
    f->CheckBox2->setChecked(true);
    // The callback picks the colour on the open dialog, and its return value decides whether the
    // window takes it.
    copione->Modale("ColorDialog", [](QDialog *d) {
        static_cast<QColorDialog *>(d)->setCurrentColor(QColor(255, 0, 0));
        return int(mrOk);
    });
    f->ButtonColore->click();
    VerificaCopione();
    EXPECT_EQ(pannello(f->PanelColore2), QColor(255, 0, 0));
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("DESCRIZIONE", 6).toString(), "Sala dell´ecografo");
    EXPECT_EQ(campo("NUMEROMAXPERSONE", 6).toInt(), 3);
    // The apostrophe becomes an acute accent even when it is the whole value, as it does in the
    // description above.
    EXPECT_EQ(campo("LETTERAST", 6).toString(), "´");
    // Pure red is stored as 255, so red sits in the lowest byte; with red in the highest of the
    // three bytes it would be 16711680.
    EXPECT_EQ(campo("COLOREST", 6).toInt(), 255);
    EXPECT_EQ(campo("BOX", 6).toString(), "1");
    EXPECT_EQ(f->CodiceRiga(), "6");
    EXPECT_TRUE(f->CheckBox1->isChecked());
    EXPECT_EQ(pannello(f->PanelColore1), QColor(255, 0, 0));

    // a cancelled colour dialog keeps the colour; a bad count keeps the typed values
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->EditLettera2->text(), "´");
    // Blue is chosen but the dialog is cancelled. Had it been taken, the next save would store
    // 16711680, which the later check for 255 would reveal.
    copione->Modale("ColorDialog", [](QDialog *d) {
        static_cast<QColorDialog *>(d)->setCurrentColor(QColor(0, 0, 255));
        return int(mrCancel);
    });
    f->ButtonColore->click();
    f->EditNumeroMaxPersone2->setText("tre");
    copione->Messaggio("Attenzione: impostare un valore numerico valido per \"N° max persone\"");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->EditNumeroMaxPersone2->text(), "tre");
    // The save stopped at the bad count, so the archive still has the 3 of the first save while
    // the field keeps what was typed.
    EXPECT_EQ(campo("NUMEROMAXPERSONE", 6).toInt(), 3);

    // emptied: NULL, no colour, box "0"
    for (QLineEdit *e : {f->EditDescrizione2, f->EditNumeroMaxPersone2, f->EditLettera2})
        e->clear();
    f->CheckBox2->setChecked(false);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    for (const char *c : {"DESCRIZIONE", "NUMEROMAXPERSONE", "LETTERAST"})
        EXPECT_TRUE(campo(c, 6).isNull()) << c;
    // Clearing the fields does not touch the colour: the red of the first save is written back.
    EXPECT_EQ(campo("COLOREST", 6).toInt(), 255);
    EXPECT_EQ(campo("BOX", 6).toString(), "0");
}

// The grid paints the colour cell only, and black (0) not at all; a colour
// value that is not a colour shows the button face in the panel.
TEST_F(Stanze, ColoriInGrigliaENelPannello)
{
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE, COLOREST) VALUES (1, 'Rossa', 255)");
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE, COLOREST) VALUES (2, 'Nera', 0)");
    // A negative number lies outside 0 to 16777215, the range of three colour bytes, so it cannot
    // be read as plain red, green and blue.
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE, COLOREST) VALUES (3, 'Di sistema', -16777201)");
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (4, 'Senza')");
    apri();
    auto *delegato = static_cast<TDelegatoStanze *>(f->GridStanze->itemDelegate());
    TModelloQuery *m = f->GridStanze->Modello();
    const int colore = m->ColonnaPerNome("COLOREST"), descrizione = m->ColonnaPerNome("DESCRIZIONE");
    EXPECT_EQ(delegato->Sfondo(m->index(0, colore)), QColor(255, 0, 0));
    EXPECT_FALSE(delegato->Sfondo(m->index(0, descrizione)).isValid());
    // Rows count from 0, so these are rooms 2, 3 and 4: black, the negative value and NULL. An
    // invalid QColor means that the cell gets no background of its own.
    for (int r : {1, 2, 3})
        EXPECT_FALSE(delegato->Sfondo(m->index(r, colore)).isValid()) << r;
    su(1);
    EXPECT_EQ(pannello(f->PanelColore1), QColor(255, 0, 0));
    su(3);
    EXPECT_EQ(pannello(f->PanelColore1), faccia());
}

// A room another user edits cannot be edited nor deleted; a room deleted
// meanwhile is reported; a deletion goes after the question.
TEST_F(Stanze, BlocchiEdEliminazione)
{
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (1, 'Studio A')");
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (2, 'Studio B')");
    apri();
    {
        // The update changes nothing but holds room 1 until the end of the block, so both Edit and
        // Elimina must stop with the message and leave the two rows alone.
        LockEsterno altro(inst.archivio, "UPDATE STANZE SET CODICE=CODICE WHERE CODICE=1");
        su(1);
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonEdit")->click();
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        EXPECT_EQ(conta("SELECT * FROM STANZE"), 2);
    }
    // The list was read before this deletion, so it still shows room 2 and the window can stand on
    // a row that is gone. ButtonAggiorna then brings the list up to date.
    inst.SQLArchivio("DELETE FROM STANZE WHERE CODICE=2");
    su(2);
    copione->Messaggio(AvvisoCancellato);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAggiorna")->click();
    su(1);
    // The same question is asked twice: No must leave the row in place and Yes must delete it,
    // which empties the table for the last two messages.
    copione->Messaggio("Eliminare il record selezionato?", mrNo);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    EXPECT_EQ(conta("SELECT * FROM STANZE"), 1);
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM STANZE"), 0);
    copione->Messaggio("La tabella è vuota");
    Parte<QPushButton>(f, "ButtonElimina")->click();
    copione->Messaggio("Premere Nuovo per inserire un nuovo record");
    Parte<QPushButton>(f, "ButtonEdit")->click();
}

// After a deletion the list stays on the row that took the deleted one's
// place, past the rows the list read at its opening too; the last row's
// deletion lands on the one before it.
TEST_F(Stanze, EliminazioneOltreLeRigheLette)
{
    // One block inserts all 300 rooms on the server in a single statement instead of 300 separate
    // calls.
    inst.SQLArchivio("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300) DO BEGIN "
                     "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (:I, 'Studio ' || :I); I = I + 1; END END");
    apri();
    // Deleting 281 moves to 282, the row after it. Room 300 is still the last one then and has no
    // successor, so the list goes back to 299.
    for (const auto &[eliminata, dopo] : {std::pair{281, "282"}, std::pair{300, "299"}}) {
        su(eliminata);
        copione->Messaggio("Eliminare il record selezionato?", mrYes);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
        EXPECT_EQ(f->CodiceRiga(), dopo);
        EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceConsultazione")->text(), dopo);
        TModelloQuery *m = f->Griglia()->Modello();
        // The query, the consultation panel and the grid's current row each have a position to
        // show; all three must name the same room.
        EXPECT_EQ(m->data(m->index(f->Griglia()->currentIndex().row(), m->ColonnaPerNome("CODICE"))).toString(), dopo);
    }
}

// Two operators pressing Nuovo together compute the same code: the second
// insertion fails with its message and leaves the first one's row alone.
TEST_F(Stanze, DueNuoviInsieme)
{
    inst.SQLArchivio("INSERT INTO STANZE (CODICE) VALUES (1)");
    apri();
    Terzo altro(inst.archivio);
    // The other operator's room 2 is not committed yet, so the window cannot see it: it finds 1 as
    // the highest code, also computes 2, and its insertion collides on the key.
    ASSERT_TRUE(altro.Esegui("INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (2, 'Altrui')"));
    copione->Messaggio(ErroreNuovo);
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    // Committed before the read below, which runs outside this transaction and would not find the
    // row otherwise. From here on the highest code is 2, and the next Nuovo offers 3.
    altro.tr.Commit();
    EXPECT_EQ(campo("DESCRIZIONE", 2).toString(), "Altrui");
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "3");
}

class Macchine : public ConContesto {
protected:
    std::unique_ptr<TMacchinForm> f;
    std::unique_ptr<Sostituto> torvik;
    void SetUp() override
    {
        // The link from machine 1 to OLD has no matching row in PRESTSTD; it is the case of a
        // service that has since been removed.
        for (const char *s :
             {"INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('ECO', 'Ecografia')",
              "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('TEC', 'Tecarterapia')",
              "INSERT INTO MACCHIN (CODICE, DESCRIZIONE) VALUES (1, 'Ecografo')",
              "INSERT INTO MACCHIN (CODICE, DESCRIZIONE) VALUES (2, 'Tecar')",
              "INSERT INTO MACPRES (CODICEMACCHINA, CODICEPRESTAZIONE) VALUES (1, 'ECO')",
              "INSERT INTO MACPRES (CODICEMACCHINA, CODICEPRESTAZIONE) VALUES (1, 'OLD')",
              "INSERT INTO MACPRES (CODICEMACCHINA, CODICEPRESTAZIONE) VALUES (2, 'TEC')"})
            inst.SQLArchivio(QString::fromUtf8(s));
        // Takes the place of the library that answers the service look-up, so the test decides
        // which code comes back and can read the request that was sent.
        torvik = std::make_unique<Sostituto>(inst, "libTorvik.so");
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TMacchinForm>(nullptr, contesto->CellaDataModule);
    }
    void su(int codice)
    {
        ASSERT_TRUE(f->Localizza("CODICE", codice));
        // Called directly so that the tests need not wait for the timer. If the machine is not
        // found, the assertion above returns first and the linked list is not opened.
        f->ApriPrestazioni(); // what the timer does once the moving stops
    }
    QStringList collegate() { return colonna(f->GridPrestazioni, "CODICEPRESTAZIONE"); }
};

// The linked list follows the machine once the moving stops; a link whose
// service is gone shows no description; linking the same service twice warns.
TEST_F(Macchine, PrestazioniCollegate)
{
    apri();
    su(1);
    EXPECT_EQ(collegate(), QStringList({"ECO", "OLD"}));
    EXPECT_EQ(colonna(f->GridPrestazioni, "DESCRIZIONEPRESTAZIONE"), QStringList({"Ecografia", ""}));

    // two quick moves: the list is closed and reloaded once, after the pause
    ASSERT_TRUE(f->Localizza("CODICE", 2));
    ASSERT_TRUE(f->Localizza("CODICE", 1));
    // Between the move and the reload the query is closed, so the links of the previous machine
    // are not shown under the new one.
    EXPECT_FALSE(Parte<IBQuery>(f, "QueryPrestazioni")->Active());
    EXPECT_TRUE(f->TimerPrestazioni->isActive());
    FaiScattareFinoAllaQuiete(f->TimerPrestazioni);
    EXPECT_EQ(collegate(), QStringList({"ECO", "OLD"}));

    // The answer carries a semicolon after the code, which the window has to strip: the link is
    // stored and listed as TEC.
    torvik->Risposta("TEC;");
    f->ButtonNuovaPrestazione->click();
    EXPECT_EQ(collegate(), QStringList({"ECO", "OLD", "TEC"}));
    EXPECT_TRUE(torvik->Richiesta(0).contains("PRESTSTD"));
    EXPECT_EQ(Parte<IBQuery>(f, "QueryPrestazioni")->FieldByName("CODICEPRESTAZIONE").AsString(), "TEC");
    copione->Messaggio("Attenzione: la prestazione scelta è già collegata alla macchina corrente");
    // The substitute has been given no new answer and returns TEC again, which is now linked; the
    // window warns and the table keeps a single such row.
    f->ButtonNuovaPrestazione->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM MACPRES WHERE CODICEMACCHINA=1 AND CODICEPRESTAZIONE='TEC'"), 1);
    // a cancelled look-up adds nothing
    torvik->Risposta("");
    f->ButtonNuovaPrestazione->click();
    EXPECT_EQ(conta("SELECT * FROM MACPRES WHERE CODICEMACCHINA=1"), 3);

    // Row 1 of ECO, OLD, TEC is the link to OLD. The grid and the query are both placed on it, and
    // the deletion must remove that row and keep its neighbours.
    f->GridPrestazioni->setCurrentIndex(f->GridPrestazioni->Modello()->index(1, 0));
    Parte<IBQuery>(f, "QueryPrestazioni")->MoveTo(1);
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    f->ButtonEliminaPrestazione->click();
    VerificaCopione();
    EXPECT_EQ(collegate(), QStringList({"ECO", "TEC"}));
}

// While a machine is edited its links can be looked at, not changed; another
// user's edit stops an unlink; a machine without links says so.
TEST_F(Macchine, StatiEBlocchi)
{
    inst.SQLArchivio("INSERT INTO MACCHIN (CODICE, DESCRIZIONE) VALUES (3, 'Laser')");
    apri();
    su(1);
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // The grid stays enabled during an edit so that the links can be scrolled; only the two
    // buttons that would change them are off. During an insertion, further down, the grid is off
    // as well.
    EXPECT_TRUE(f->GridPrestazioni->isEnabled());
    EXPECT_FALSE(f->ButtonNuovaPrestazione->isEnabled());
    EXPECT_FALSE(f->ButtonEliminaPrestazione->isEnabled());
    f->EditNumeroMacchine2->setText("2,5");
    copione->Messaggio("Valore \"2,5\" non valido per N° Macc. Dotaz.: sono ammessi solo numeri interi");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    // Cleared, the count is no longer a bad number: the save goes through and stores NULL.
    f->EditNumeroMacchine2->clear();
    f->EditDescrizione2->setText("Ecografo d'urgenza");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT DESCRIZIONE FROM MACCHIN WHERE CODICE=1").toString(),
              "Ecografo d´urgenza");
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT NUMEROMACCHINEINDOTAZ FROM MACCHIN WHERE CODICE=1").isNull());
    EXPECT_TRUE(f->ButtonNuovaPrestazione->isEnabled());

    Parte<QPushButton>(f, "ButtonNuovo")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "4");
    EXPECT_FALSE(f->GridPrestazioni->isEnabled());
    Parte<QPushButton>(f, "ButtonAnnulla")->click();

    {
        // The lock is on the machine's own row and not on the link. Unlinking must respect it all
        // the same, so the machine's row guards its links as well.
        LockEsterno altro(inst.archivio, "UPDATE MACCHIN SET CODICE=CODICE WHERE CODICE=1");
        su(1);
        copione->Messaggio(AvvisoRecord);
        f->ButtonEliminaPrestazione->click();
        VerificaCopione();
        EXPECT_EQ(conta("SELECT * FROM MACPRES WHERE CODICEMACCHINA=1"), 2);
    }
    su(3);
    copione->Messaggio("Nessuna prestazione collegata alla macchina corrente");
    f->ButtonEliminaPrestazione->click();
}

// A machine's links go with it: the next machine given its code starts with none.
TEST_F(Macchine, EliminazioneConCollegamenti)
{
    apri();
    su(2);
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM MACPRES WHERE CODICEMACCHINA=2"), 0);
    EXPECT_EQ(conta("SELECT * FROM MACPRES WHERE CODICEMACCHINA=1"), 2);
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    // Machine 2 had the highest code, so with it gone the new one is 1 plus 1, again 2. A link
    // left behind in MACPRES would now show up under this unrelated machine.
    ASSERT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "2");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    su(2);
    EXPECT_TRUE(collegate().isEmpty());
}

// Each entry opens its window modeless on its own context; closing is refused
// while a row is edited, and once closed the window frees its context.
TEST_F(Stanze, VociEChiusura)
{
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (1, 'Studio')");
    inst.SQLArchivio("INSERT INTO MACCHIN (CODICE, DESCRIZIONE) VALUES (1, 'Ecografo')");
    struct Voce {
        // Both entries have the same signature, so one loop can put the two windows through
        // identical steps.
        int (*apri)(int, int);
        const char *titolo;
    };
    for (const Voce &v : {Voce{&ShowStanzeFormX, "Gestione stanze - Utente: "},
                          Voce{&ShowMacchinFormX, "Gestione macchine - Utente: "}}) {
        SCOPED_TRACE(v.titolo);
        EXPECT_EQ(v.apri(1, 7), 0);
        TFormRegistro *w = nullptr;
        // The entry returns only a status, so the window is found through its common base type.
        // The visibility test passes over a window that is closed but not yet destroyed.
        for (QWidget *x : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<TFormRegistro *>(x); r && r->isVisible())
                w = r;
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->AperturaAutonoma);
        EXPECT_TRUE(w->windowTitle().startsWith(v.titolo));
        Parte<QPushButton>(w, "ButtonEdit")->click();
        // Queued after the edit has begun: the message belongs to the refused close, and the
        // window must still be visible afterwards.
        copione->Messaggio("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra");
        w->close();
        VerificaCopione();
        EXPECT_TRUE(w->isVisible());
        Parte<QPushButton>(w, "ButtonAnnulla")->click();
        Parte<QPushButton>(w, "ButtonChiudi")->click();
        // Without a running event loop the deferred deletion has to be delivered by hand; only
        // then can the counts of live windows and contexts drop to zero, ready for the next entry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
    }
}

} // namespace
