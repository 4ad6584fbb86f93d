// The therapy plans and their lines, driven as a user would: buttons, typed
// fields, scripted answers to the messages and the look-ups; the archive is
// read back after each step. A second workstation is another process holding
// the plan lock.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "clinical/StTerapieForm.h"
#include "clinical/TerapieForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/FinestreCliente.h"
#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

// Declared by hand rather than through a header. With C linkage the symbol carries no parameter
// types, so the linker cannot notice a mismatch: this line has to be kept equal to the definition.
extern "C" int ShowTerapieFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// The messages are compared as whole texts, accents and punctuation included, so a change of
// wording in the window has to be repeated here.
const QString Chiusura = "Memorizzare o annullare le modifiche in corso prima di chiudere la finestra";
const QString RecordInUso = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString GiaCancellato = "Il record selezionato è già stato cancellato da un altro utente";
const QString Collegata = "Il piano terapia selezionato è collegato ad una fattura: per modificarlo è necessario "
                          "effettuare prima la dissociazione (da gestione fatture)";
const QString CollegataEliminazione = "Il piano terapia selezionato è collegato ad una fattura: per eliminarlo è "
                                      "necessario effettuare prima la dissociazione (da gestione fatture)";
// Sets the identifier to itself: no data changes, but Firebird holds the row for the transaction
// that wrote it. LockEsterno runs this from outside the window, and throws std::runtime_error when
// the window already holds the plan; that is how the tests below tell a held lock from a free one.
const QString Blocco = "UPDATE TERAPIE SET ID=ID WHERE ID=1";

// A date as the window's fields write it, so the tests type and compare dates in the format in
// force and not in a fixed one.
QString data(const QDate &d) { return FormatiLibreria().DateToStr(d); }

// The texts of one grid column, in the grid's order.
QStringList colonna(TRVMGrid *g, const QString &nome)
{
    QStringList l;
    TModelloQuery *m = g->Modello();
    // The model loads its rows in blocks and rowCount() counts the loaded ones, so the rest is
    // fetched first. Without this loop a long list would be compared by its first block alone.
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r)
        l << m->data(m->index(r, m->ColonnaPerNome(nome))).toString();
    return l;
}

// The pause after typing passed: every running timer of the timer's window
// fires (a firing may start another).
void pausa(QTimer *t)
{
    // Any timer of the window will do as a starting point: the climb through the parents ends at
    // the topmost object, and the timers are searched from there down.
    QObject *finestra = t;
    while (finestra->parent())
        finestra = finestra->parent();
    // Passes are repeated until one fires nothing, because a timer that fires may start another
    // already gone by in the same pass. A timer that started itself again at each firing would
    // keep this loop going forever.
    for (bool scattato = true; scattato;) {
        scattato = false;
        // FaiScattare stands on the left of the || on purpose: on the right it would be skipped as
        // soon as one timer had fired.
        for (QTimer *x : finestra->findChildren<QTimer *>())
            scattato = FaiScattare(x) || scattato;
    }
}

// Fixture for the plans window. SetUp writes a small archive, plan 1 with two lines and plan 2
// with none, and puts a substitute in place of the look-up library. Tests open the window with
// apri, move with su or lista, press its buttons by object name, and check both the window's state
// and the archive. Messages are scripted before the click that raises them, and VerificaCopione
// then checks the script.
class Terapie : public ConContesto {
protected:
    std::unique_ptr<TTerapieForm> f;
    std::unique_ptr<Sostituto> torvik;

    void SetUp() override
    {
        ConContesto::SetUp();
        // The rows differ where the window has to choose. FIS is physiotherapy and MED is not,
        // both on price list P1; LIB has no list. LAS has no short description while VIS has one.
        // One client's code already contains the acute accent, and plan 2 has a status outside the
        // known ones. The counter is left at 2, the highest identifier in use, so the first new
        // plan is expected to be 3.
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CITTA, CF, NUMEROLIBRETTOSANITARIO) VALUES "
                 "('C1', 'ROSSI MARIO', 'Via Roma 1', 'VICENZA', 'RSSMRA58C14L840X', 'LIB1')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'BIANCHI ANNA')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('D´A', 'D´AMICO LUCA')",
                 "INSERT INTO PROFESS (CODICE) VALUES ('P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA, CODICECOLLEGAMENTO) VALUES ('FIS', "
                 "'Palestra', '1', 'P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA, CODICECOLLEGAMENTO) VALUES ('MED', "
                 "'Dott. Verdi', NULL, 'P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA) VALUES ('LIB', 'Senza listino', '0')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2, "
                 "DESCRIZIONEBREVE, PREZZOUNITARIO) VALUES ('P1', 'LAS', 'Laser', 'seduta', NULL, 30)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2, "
                 "DESCRIZIONEBREVE, PREZZOUNITARIO) VALUES ('P1', 'VIS', 'Visita', 'specialistica', 'Vis.', 100)",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('STD', 'Standard')",
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS) VALUES (1, '2026-01-10', '00001', "
                 "'Spalla', 'C1', 1)",
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS) VALUES (2, '2026-02-10', '00002', "
                 "'Schiena', 'C2', 7)",
                 "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, PRESTFIS, "
                 "IMPORTOPERS) VALUES (1, 1, '2026-01-11', '09:00', 'FIS', 'LAS', 1, 1000.50)",
                 "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, PRESTFIS, "
                 "NOTE) VALUES (1, 2, '2026-01-12', '09:30', 'FIS', 'LAS', 1, 'seconda')",
                 "ALTER SEQUENCE IDTERAPIECOUNTER RESTART WITH 2",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        torvik = std::make_unique<Sostituto>(inst, "libTorvik.so");
    }
    void TearDown() override
    {
        // The window goes before the context it was built over, whatever state the test left it
        // in.
        f.reset();
        ConContesto::TearDown();
    }
    // Writes the setting that ties plans to invoices, 1 for on and 0 for off. Both tests that use
    // it call it before apri, so the window opens with the setting already in the archive.
    void collega(bool attiva)
    {
        inst.SQLArchivio(QString("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                                 "'CollegamentoFtTerapie', '%1')")
                             .arg(attiva ? "1" : "0"));
    }
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TTerapieForm>(nullptr, contesto->CellaDataModule);
    }
    void su(int id) { ASSERT_TRUE(f->Localizza("ID", id)); }
    // Reads the archive and not the window's fields, so a test can tell what was really written
    // from what is just shown. The column name is joined into the SQL as it is.
    QVariant campo(const QString &c, int id)
    {
        return LeggiValore(inst.archivio, "SELECT " + c + " FROM TERAPIE WHERE ID=" + QString::number(id));
    }
    // The tests use the columns by position: 0 number, 1 date, 2 time, 3 professional, 4 service,
    // 5 note, 6 PC, 7 the physiotherapy mark, 8 and 9 the line's own descriptions, 10 its own
    // amount, 11 to 13 the agenda slot. A column added in the middle would shift these indexes, so
    // new ones belong at the end.
    QList<QVariantList> righe(int id)
    {
        return LeggiRighe(inst.archivio, "SELECT NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, NOTE, PC, "
                                         "PRESTFIS, PROFPERS, DESCRPERS, IMPORTOPERS, AGE_IDSCHEDA, AGE_ORA, "
                                         "AGE_CODICESTANZA FROM RIGHTER WHERE IDTERAPIA=" +
                                             QString::number(id) + " ORDER BY NUMERORIGA");
    }
    // The numbers of the lines in the window's memory, saved or not; righe gives the ones in the
    // archive.
    QStringList numeri()
    {
        QStringList l;
        for (const RigaTerapia &r : f->Righe())
            l << QString::number(r.NumeroRiga);
        return l;
    }
    // Opens the lines of a plan from the consultation side, which also takes the plan's lock when
    // it is free.
    void lista(int id)
    {
        su(id);
        Parte<QPushButton>(f, "ButtonListaTerapie1")->click();
        ASSERT_TRUE(f->ListaAperta());
    }
    static void attendi(QTimer *t) { pausa(t); }
};

// New plans take the generator's identifier and the next number; Annulla
// leaves no row and the number is given again; a save writes every field.
TEST_F(Terapie, NuovoAnnullaEMemorizza)
{
    apri();
    EXPECT_TRUE(f->windowTitle().startsWith("Gestione terapie - Utente: "));
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "3");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditNumero2")->text(), "00003");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditData2")->text(), data(QDate::currentDate()));
    EXPECT_EQ(Parte<QComboBox>(f, "ComboStatus2")->currentText(), "DA DEFINIRE");
    // The new plan's row is already in the archive while it is being typed. This is what keeps its
    // number taken, and why Annulla has to delete it again.
    EXPECT_EQ(campo("NUMERO", 3).toString(), "00003");
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(conta("SELECT * FROM TERAPIE WHERE ID=3"), 0);

    Parte<QPushButton>(f, "ButtonNuovo")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    // The identifier goes on to 4 because a generator does not step back, while the number is
    // again 00003 because the row that held it is gone.
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "4");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditNumero2")->text(), "00003");
    // Apostrophes typed in the title, the referral and the diagnosis come back from the archive as
    // acute accents; the line break in the diagnosis is kept.
    Parte<QLineEdit>(f, "EditTitolo2")->setText("Ginocchio dell'atleta");
    Parte<QComboBox>(f, "ComboStatus2")->setCurrentIndex(2);
    Parte<QLineEdit>(f, "EditCliente2")->setText("C1");
    // The client's name and booklet are filled in by a timer after the typing, so the timers are
    // fired by hand instead of waiting.
    attendi(Parte<QTimer>(f, "TimerCliente2"));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditRagSoc2")->text(), "ROSSI MARIO");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditLibretto2")->text(), "LIB1");
    Parte<QLineEdit>(f, "EditImpegnativaA2")->setText("05'00");
    Parte<QLineEdit>(f, "EditDataImpegnativa2")->setText(data(QDate(2026, 3, 1)));
    Parte<QLineEdit>(f, "EditDataIniziale2")->setText(data(QDate(2026, 3, 2)));
    Parte<QLineEdit>(f, "EditDataFinale2")->setText(data(QDate(2026, 4, 2)));
    Parte<QPlainTextEdit>(f, "MemoDiagnosi2")->setPlainText("Distorsione l'anno scorso\nrecidiva");
    Parte<QCheckBox>(f, "CheckSoloEseguito2")->setChecked(true);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(f->CodiceRiga(), "4");
    EXPECT_EQ(campo("TITOLO", 4).toString(), "Ginocchio dell´atleta");
    EXPECT_EQ(campo("STATUS", 4).toInt(), 2);
    EXPECT_EQ(campo("CLIENTE", 4).toString(), "C1");
    EXPECT_EQ(campo("NUMEROIMPEGNATIVAA", 4).toString(), "05´00");
    // The second referral was left empty, and an empty field is written as NULL rather than as an
    // empty text.
    EXPECT_TRUE(campo("NUMEROIMPEGNATIVAB", 4).isNull());
    EXPECT_EQ(campo("DATAIMPEGNATIVA", 4).toDate(), QDate(2026, 3, 1));
    EXPECT_EQ(campo("DATAFINALE", 4).toDate(), QDate(2026, 4, 2));
    EXPECT_EQ(campo("DIAGNOSI", 4).toString(), "Distorsione l´anno scorso\nrecidiva");
    EXPECT_EQ(campo("SOLOESEGUITO", 4).toString(), "1");
    EXPECT_EQ(campo("NUMERO", 4).toString(), "00003");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditStatus1")->text(), "CHIUSO");
    EXPECT_TRUE(Parte<QCheckBox>(f, "CheckSoloEseguito1")->isChecked());

    // an unknown status reads as to be defined, and is saved as such
    su(2);
    // Plan 2 has status 7, which the window does not know. It is shown as the first entry of the
    // combo, index 0, and a save without touching it writes 0 over the 7.
    EXPECT_EQ(Parte<QLineEdit>(f, "EditStatus1")->text(), "DA DEFINIRE");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(Parte<QComboBox>(f, "ComboStatus2")->currentIndex(), 0);
    EXPECT_EQ(Parte<QLineEdit>(f, "EditNumero2")->text(), "00002");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(campo("STATUS", 2).toInt(), 0);
    EXPECT_EQ(campo("NUMERO", 2).toString(), "00002");
}

// The checks of a save, in order; each keeps the edit open, a bad date is emptied.
TEST_F(Terapie, ControlliDelSalvataggio)
{
    // One refused save: the texts typed in the client and in the three dates, the message
    // expected, and the date field that is refused, or null when it is the client that is wrong.
    struct Caso {
        const char *cliente, *impegnativa, *inizio, *fine, *messaggio;
        const char *rifiutato; // keeps its text
    };
    // Some cases contain two errors, and that is what proves the order. With client ZZ and
    // 31/02/2026 the client is reported; with 31/02/2026 and a start date of x the referral date
    // is reported; the start date comes up only once the referral date is empty.
    const Caso casi[] = {
        {"", "", "", "", "Attenzione: è necessario specificare un cliente", nullptr},
        {"ZZ", "31/02/2026", "", "", "Attenzione: il cliente inserito è inesistente", nullptr},
        {"C2", "31/02/2026", "x", "", "Impostare una data valida per \"Data impegn.\"", "EditDataImpegnativa2"},
        {"C2", "", "x", "", "Impostare una data valida per \"Data inizio\"", "EditDataIniziale2"},
        {"C2", "", "", "1/13/2026", "Impostare una data valida per \"Data fine\"", "EditDataFinale2"},
    };
    apri();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.messaggio);
        su(2);
        Parte<QPushButton>(f, "ButtonEdit")->click();
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        Parte<QLineEdit>(f, "EditCliente2")->setText(c.cliente);
        Parte<QLineEdit>(f, "EditDataImpegnativa2")->setText(c.impegnativa);
        Parte<QLineEdit>(f, "EditDataIniziale2")->setText(c.inizio);
        Parte<QLineEdit>(f, "EditDataFinale2")->setText(c.fine);
        copione->Messaggio(c.messaggio);
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        if (c.rifiutato) {
            QLineEdit *e = Parte<QLineEdit>(f, c.rifiutato);
            // Picks from the case the text typed in the refused field. The field keeps it
            // unchanged, with all of it selected, so that the next key typed replaces it.
            EXPECT_EQ(e->text(), e == Parte<QLineEdit>(f, "EditDataImpegnativa2") ? c.impegnativa
                                 : e == Parte<QLineEdit>(f, "EditDataIniziale2")  ? c.inizio
                                                                                  : c.fine);
            EXPECT_EQ(e->selectedText(), e->text());
        }
        // Leaves the edit before the next case, which opens the same plan again, and shows that
        // the refused save wrote nothing: the client is still C2.
        Parte<QPushButton>(f, "ButtonAnnulla")->click();
        EXPECT_EQ(campo("CLIENTE", 2).toString(), "C2");
    }
    // a client code with an apostrophe is stored with the acute accent
    Parte<QPushButton>(f, "ButtonEdit")->click();
    // The client is stored under a code with the acute accent. Typed with a plain apostrophe it
    // must still be found, or the save would be refused as an unknown client.
    Parte<QLineEdit>(f, "EditCliente2")->setText("D'A");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("CLIENTE", 2).toString(), "D´A");

    // a new plan refused at its start date keeps its key row while inserting
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    Parte<QLineEdit>(f, "EditCliente2")->setText("C1");
    Parte<QLineEdit>(f, "EditDataIniziale2")->setText("32/01/2026");
    copione->Messaggio("Impostare una data valida per \"Data inizio\"");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    // The key row stays because the insertion is still open: the operator can correct the date and
    // save, or give up with Annulla, which removes the row.
    EXPECT_EQ(conta("SELECT * FROM TERAPIE WHERE ID=3"), 1);
}

// Closing from the title bar while inserting or editing is refused: the bare
// key row and the lock are not left behind. Once closed, position and layout
// are stored.
TEST_F(Terapie, VoceEChiusura)
{
    ApriContesto();
    // The fixture's own context is released before the window is opened through its entry point,
    // which makes one for itself. Otherwise the count of live contexts at the end could not reach
    // 0.
    contesto.reset();
    EXPECT_EQ(ShowTerapieFormX(1, 7), 0);
    TTerapieForm *w = nullptr;
    // The call gives back a return code and not the window, so the window is looked for among the
    // application's top-level widgets.
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TTerapieForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->AperturaAutonoma);
    EXPECT_EQ(colonna(Parte<TRVMGrid>(w, "GridTerapie"), "NUMERO"), QStringList({"00001", "00002"}));

    Parte<QPushButton>(w, "ButtonNuovo")->click();
    copione->Messaggio(Chiusura);
    w->close();
    VerificaCopione();
    EXPECT_TRUE(w->isVisible());
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    // Two plans again: Annulla has removed the key row that closing the window would have left
    // behind.
    EXPECT_EQ(conta("SELECT * FROM TERAPIE"), 2);

    w->Localizza("ID", 1);
    Parte<QPushButton>(w, "ButtonEdit")->click();
    copione->Messaggio(Chiusura);
    w->close();
    VerificaCopione();
    EXPECT_TRUE(w->isVisible());
    // The refused close must not have let go of the plan: an attempt from outside to take the same
    // row still fails.
    EXPECT_THROW(LockEsterno(inst.archivio, Blocco), std::runtime_error);
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    Parte<QPushButton>(w, "ButtonChiudi")->click();
    // A window deleted with deleteLater goes away only when its event is handled, and no event
    // loop runs here, so the event is delivered by hand. From this point on w must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=84 AND CODICEUTENTE=1"), 1);
    // Constructing the lock without an exception shows that the closed window no longer holds the
    // plan.
    EXPECT_NO_THROW(LockEsterno(inst.archivio, Blocco));
}

// A plan an invoice bills is neither edited nor deleted while plans are linked,
// and its lines open read-only; without the link it is an ordinary plan.
TEST_F(Terapie, PianoCollegatoAFattura)
{
    // Two invoices bill the same plan, so the total has to be a sum: 1234.50 + 10 = 1244.50, shown
    // as 1.244,50. The plan's own total is 0,00 because plan 2 has no lines.
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, PIANOTERAPIE, TOTALEFATTURA) VALUES "
                     "(100, '2026-02-20', '00010', 2, 1234.5)");
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, PIANOTERAPIE, TOTALEFATTURA) VALUES "
                     "(101, '2026-02-21', '00011', 2, 10)");
    collega(true);
    apri();
    su(2);
    // The window is never shown in this test, so isVisible() would be false for any field.
    // isVisibleTo asks whether the field would appear if the window were shown.
    EXPECT_TRUE(Parte<QLineEdit>(f, "EditTotaleFatturato")->isVisibleTo(f.get()));
    attendi(Parte<QTimer>(f, "TimerTotali"));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditTotaleFatturato")->text(), "1.244,50");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditTotalePiano")->text(), "0,00");
    copione->Messaggio(Collegata);
    Parte<QPushButton>(f, "ButtonEdit")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    // the invoice would bill a plan that is gone
    copione->Messaggio(CollegataEliminazione);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM TERAPIE WHERE ID=2"), 1);

    Parte<QPushButton>(f, "ButtonListaTerapie1")->click();
    ASSERT_TRUE(f->ListaAperta());
    // The lines are read-only here because of the invoice and not because of a lock; the label
    // gives the reason, and it differs from the one for a list held by another user. The close
    // button has to stay enabled, or there would be no way back.
    EXPECT_TRUE(f->ListaSolaLettura());
    EXPECT_EQ(Parte<QLabel>(f, "LabelSolaLettura")->text(), "PIANO TERAPIA COLLEGATO A FATTURA");
    EXPECT_FALSE(Parte<QPushButton>(f, "ButtonNuovaRiga")->isEnabled());
    EXPECT_FALSE(Parte<QPushButton>(f, "ButtonGenTerapie")->isEnabled());
    EXPECT_TRUE(Parte<QPushButton>(f, "ButtonChiudiLista")->isEnabled());
    Parte<QPushButton>(f, "ButtonChiudiLista")->click();
    EXPECT_FALSE(f->ListaAperta());
}

TEST_F(Terapie, SenzaCollegamentoIlPianoFatturatoSiModifica)
{
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, PIANOTERAPIE) VALUES (100, '2026-02-20', "
                     "'00010', 2)");
    collega(false);
    apri();
    // Same invoice on the same plan, with the setting off: the invoiced total is hidden, and both
    // the edit and the deletion go through.
    EXPECT_FALSE(Parte<QLineEdit>(f, "EditTotaleFatturato")->isVisibleTo(f.get()));
    su(2);
    Parte<QPushButton>(f, "ButtonEdit")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // The edit is left first, so that the deletion is tried from the consultation state.
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM TERAPIE WHERE ID=2"), 0);
}

// Deletion: only a plan without lines, not one held by another workstation,
// not one deleted meanwhile.
TEST_F(Terapie, Eliminazione)
{
    apri();
    su(1);
    // The message comes in place of the question, not after it: no answer to "Eliminare" is
    // scripted here, so a question would be out of script.
    copione->Messaggio("La terapia selezionata contiene una lista");
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM TERAPIE WHERE ID=1"), 1);

    su(2);
    {
        // The lock lasts as long as this object. The block ends it before the next click, which
        // has to reach the question; while it is held the window reports the record in use without
        // asking.
        LockEsterno altro(inst.archivio, "UPDATE TERAPIE SET ID=ID WHERE ID=2");
        copione->Messaggio(RecordInUso);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
    }
    copione->Messaggio("Eliminare il record selezionato?", mrNo);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM TERAPIE WHERE ID=2"), 1);

    // Deleted behind the window's back, so the plan is still in the grid and still selected. Both
    // the deletion and the opening of the lines have to notice that the row is gone.
    inst.SQLArchivio("DELETE FROM TERAPIE WHERE ID=2");
    copione->Messaggio(GiaCancellato);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    copione->Messaggio(GiaCancellato);
    Parte<QPushButton>(f, "ButtonListaTerapie1")->click();
    VerificaCopione();
    EXPECT_FALSE(f->ListaAperta());
}

// Search criteria go into the list as literals; an invalid date and a
// non-numeric identifier add nothing.
TEST_F(Terapie, Ricerche)
{
    inst.SQLArchivio("INSERT INTO TERAPIE (ID, DATA, NUMERO, CLIENTE) VALUES (12, '2026-02-10', '01234', 'C1')");
    inst.SQLArchivio("INSERT INTO TERAPIE (ID, DATA, NUMERO, CLIENTE) VALUES (13, '2026-02-11', '00012', 'C1')");
    apri();
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    // The number is searched anywhere in the text: 12 finds 01234 and 00012, the plans 12 and 13.
    // The identifier abc and the date 99/99/2026 are typed along with it and leave no trace in the
    // selection's text.
    Parte<QLineEdit>(f, "EditNumeroRic")->setText("12");
    Parte<QLineEdit>(f, "EditIDRic")->setText("abc");
    Parte<QLineEdit>(f, "EditDataRic")->setText("99/99/2026");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    EXPECT_EQ(colonna(Parte<TRVMGrid>(f, "GridTerapie"), "ID"), QStringList({"12", "13"}));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), "UPPER(NUMERO) LIKE %12%;");
    // A quote in the search text must be searched as a character. Here it finds nothing, where an
    // unescaped one would break the query.
    Parte<QLineEdit>(f, "EditNumeroRic")->setText("1'");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    EXPECT_TRUE(colonna(Parte<TRVMGrid>(f, "GridTerapie"), "ID").isEmpty());
    // Going back with an empty result is answered with a message, so the search is then changed to
    // one that finds a row.
    copione->Messaggio("Nessun record trovato");
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    VerificaCopione();
    Parte<QLineEdit>(f, "EditNumeroRic")->clear();
    Parte<QLineEdit>(f, "EditIDRic")->setText("13");
    Parte<QLineEdit>(f, "EditDataRic")->setText(data(QDate(2026, 2, 11)));
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    EXPECT_EQ(colonna(Parte<TRVMGrid>(f, "GridTerapie"), "ID"), QStringList({"13"}));
    Parte<QPushButton>(f, "ButtonAnnullaSelez")->click();
    // Without the criteria the four plans 1, 2, 12 and 13 are listed again, and the selected row
    // is still the one found by the search.
    EXPECT_EQ(colonna(Parte<TRVMGrid>(f, "GridTerapie"), "ID").size(), 4);
    EXPECT_EQ(f->CodiceRiga(), "13");
}

// A window for one client lists only that client's plans; its client windows
// stay disabled; a new plan is not preset and, saved for another client, leaves the list.
TEST_F(Terapie, RistrettoAUnCliente)
{
    apri();
    f->SettaPerConsEstCli("C1");
    EXPECT_EQ(colonna(Parte<TRVMGrid>(f, "GridTerapie"), "ID"), QStringList({"1"}));
    EXPECT_FALSE(Parte<QPushButton>(f, "ButtonConsultaCliente")->isEnabled());
    // A refresh runs the list's query again; the restriction to the client has to survive it, as
    // it does the save and the opening and closing of the search further on.
    Parte<QPushButton>(f, "ButtonAggiorna")->click();
    EXPECT_EQ(colonna(Parte<TRVMGrid>(f, "GridTerapie"), "ID"), QStringList({"1"}));
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    EXPECT_TRUE(Parte<QLineEdit>(f, "EditCliente2")->text().isEmpty());
    EXPECT_FALSE(Parte<QPushButton>(f, "ButtonEditaCliente")->isEnabled());
    EXPECT_TRUE(Parte<QPushButton>(f, "ButtonCliente2")->isEnabled());
    // The answer of the look-up is queued before the click, because the substitute library returns
    // it during the call. It is the chosen code followed by a semicolon.
    torvik->Risposta("C2;");
    Parte<QPushButton>(f, "ButtonCliente2")->click();
    EXPECT_TRUE(torvik->Richiesta(0).contains("CLIENTI"));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCliente2")->text(), "C2");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(colonna(Parte<TRVMGrid>(f, "GridTerapie"), "ID"), QStringList({"1"}));
    // The plan has left the list but not the archive: it was saved, for a client that this window
    // does not show.
    EXPECT_EQ(campo("CLIENTE", 3).toString(), "C2");
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    Parte<QPushButton>(f, "ButtonChiudiRicerche")->click();
    EXPECT_EQ(colonna(Parte<TRVMGrid>(f, "GridTerapie"), "ID"), QStringList({"1"}));
}

// The client buttons: a plan without client has nothing to consult; the
// edit frame's "Lista terapie" saves first and opens the lines only after a save.
TEST_F(Terapie, PulsantiClienteEListaDallEditazione)
{
    inst.SQLArchivio("INSERT INTO TERAPIE (ID, NUMERO) VALUES (5, '00005')");
    apri();
    su(5);
    copione->Messaggio("Nessun cliente specificato. Per inserire un cliente premere Edit");
    Parte<QPushButton>(f, "ButtonConsultaCliente")->click();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // The button saves before it opens the lines. With the client still missing the save is
    // refused, so the lines must stay closed; once a client is typed the same click does both.
    copione->Messaggio("Attenzione: è necessario specificare un cliente");
    Parte<QPushButton>(f, "ButtonListaTerapie2")->click();
    VerificaCopione();
    EXPECT_FALSE(f->ListaAperta());
    Parte<QLineEdit>(f, "EditCliente2")->setText("C2");
    Parte<QPushButton>(f, "ButtonListaTerapie2")->click();
    ASSERT_TRUE(f->ListaAperta());
    EXPECT_EQ(f->IDTerapia(), "5");
    EXPECT_EQ(campo("CLIENTE", 5).toString(), "C2");
    EXPECT_TRUE(Parte<QLabel>(f, "LabelCliente")->text().contains("BIANCHI ANNA"));
    Parte<QPushButton>(f, "ButtonChiudiLista")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
}

// The clients registry's therapies button opens the plans of its client, modal.
TEST_F(Terapie, ApritoreDelRegistroClienti)
{
    ApriContesto();
    // Set inside the scripted window and checked after it. The cast gives null if the window is of
    // another class, and then visto stays false instead of the test reading a wrong object.
    bool visto = false;
    copione->Modale("TerapieForm", [&](QDialog *d) {
        auto *w = qobject_cast<TTerapieForm *>(d);
        visto = w && colonna(Parte<TRVMGrid>(w, "GridTerapie"), "ID") == QStringList({"2"});
        return int(mrCancel);
    });
    // TerapieCliente() returns the function that opens the window, and the second pair of
    // parentheses calls it for client C2. Plan 2 is the only one of that client.
    TerapieCliente()(nullptr, contesto->CellaDataModule, "C2");
    VerificaCopione();
    EXPECT_TRUE(visto);
}

// The plan total counts each line's own amount, else its price-list price,
// else nothing; the client's data are decoded after a pause.
TEST_F(Terapie, TotaliEDatiCliente)
{
    inst.SQLArchivio("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, PROFESSIONISTA, PRESTAZIONE) VALUES (1, 3, 'LIB', "
                     "'LAS')");
    apri();
    su(1);
    attendi(Parte<QTimer>(f, "TimerTotali"));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditTotalePiano")->text(), "1.030,50");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditRagSoc1")->text(), "ROSSI MARIO");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCF1")->text(), "RSSMRA58C14L840X");
    // The total and the client's data must change with the selected plan and not stay those of the
    // one before; a plan without lines shows 0,00.
    su(2);
    attendi(Parte<QTimer>(f, "TimerTotali"));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditTotalePiano")->text(), "0,00");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditRagSoc1")->text(), "BIANCHI ANNA");
    // the view opens the plan's print window
    copione->Modale("StTerapieForm", [](QDialog *d) {
        auto *s = static_cast<TStTerapieForm *>(d);
        s->ButtonChiudi->click();
        return s->result();
    });
    Parte<QPushButton>(f, "ButtonVisualizza")->click();
    VerificaCopione();
}

// The lines: typed, inserted, duplicated, deleted, cleared, discarded, saved
// and read back unchanged.
TEST_F(Terapie, RigheDellaLista)
{
    apri();
    lista(1);
    EXPECT_FALSE(f->ListaSolaLettura());
    EXPECT_EQ(Parte<QLabel>(f, "LabelSolaLettura")->text(), "");
    EXPECT_EQ(numeri(), QStringList({"1", "2"}));
    // The field of the line writes the amount without a thousands separator, while the plan's
    // total is shown with one.
    EXPECT_EQ(Parte<QLineEdit>(f, "EditImportoPers")->text(), "1000,50");
    EXPECT_TRUE(Parte<QLabel>(f, "LabelCliente")->text().contains("ROSSI MARIO"));
    // the plan and its lines are held
    EXPECT_THROW(LockEsterno(inst.archivio, "UPDATE RIGHTER SET IDTERAPIA=IDTERAPIA WHERE IDTERAPIA=1"),
                 std::runtime_error);

    copione->Messaggio("Nessuna modifica da salvare");
    Parte<QPushButton>(f, "ButtonMemorizzaLista")->click();
    VerificaCopione();

    Parte<QPushButton>(f, "ButtonNuovaRiga")->click();
    EXPECT_EQ(numeri(), QStringList({"1", "2", "3"}));
    // RigaCorrente counts from 0 and NumeroRiga from 1: the new line is number 3 at index 2.
    // VaiARiga takes the index too.
    EXPECT_EQ(f->RigaCorrente(), 2);
    Parte<QLineEdit>(f, "EditDataRiga")->setText(data(QDate(2026, 1, 20)));
    // The seconds are typed to show that they are dropped: the archive gets 08:30.
    Parte<QLineEdit>(f, "EditOraRiga")->setText("08:30:45");
    Parte<QLineEdit>(f, "EditNoteRiga")->setText("nota d'ultima");
    Parte<QLineEdit>(f, "EditProfessionista")->setText("MED");
    Parte<QLineEdit>(f, "EditPrestazione")->setText("VIS");
    Parte<QLineEdit>(f, "EditPC")->setText("C");
    Parte<QLineEdit>(f, "EditImportoPers")->setText("1.000,50");
    Parte<QLineEdit>(f, "EditDescrPers")->setText("Visita d'ingresso");
    attendi(Parte<QTimer>(f, "TimerPrestazione"));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditDescrProf")->text(), "Dott. Verdi");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditDescrPrest1")->text(), "Visita");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditDescrPrest2")->text(), "specialistica");
    EXPECT_TRUE(f->ListaModificata());

    // inserted before line 2: 1, 2 (new), 3, 4
    f->VaiARiga(1);
    Parte<QPushButton>(f, "ButtonInsRiga")->click();
    // The lines after the inserted one move on by one number, and the deletion below brings them
    // back, so the numbers stay 1, 2, 3 with no gap. The line "seconda" is again at index 1.
    EXPECT_EQ(numeri(), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(f->RigaCorrente(), 1);
    EXPECT_TRUE(f->Righe()[1].Professionista.isEmpty());
    // deleted again: 1, 2, 3
    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    Parte<QPushButton>(f, "ButtonEliminaRiga")->click();
    VerificaCopione();
    EXPECT_EQ(numeri(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(f->Righe()[1].Note, "seconda");

    // duplication asks a date (the agenda slot stays with the original: AppuntamentiTest)
    f->VaiARiga(2);
    // An empty date and an impossible one end the duplication with two different messages, and add
    // no line: after the third attempt there are four lines, not six.
    copione->Input("Inserire una data", "");
    copione->Messaggio("Per la duplicazione è necessario specificare una data");
    Parte<QPushButton>(f, "ButtonDuplica")->click();
    copione->Input("Inserire una data", "31/02/2026");
    copione->Messaggio("Data indicata non valida");
    Parte<QPushButton>(f, "ButtonDuplica")->click();
    copione->Input("Inserire una data", data(QDate(2026, 1, 27)));
    Parte<QPushButton>(f, "ButtonDuplica")->click();
    VerificaCopione();
    ASSERT_EQ(numeri(), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(f->Righe()[3].Data, QDate(2026, 1, 27));
    EXPECT_EQ(f->Righe()[3].Note, "nota d'ultima");
    // The copy has the new date and the note of the original, and no agenda appointment of its
    // own.
    EXPECT_TRUE(f->Righe()[3].Age_IDScheda.isNull());

    copione->Messaggio("Eliminare tutte le righe?", mrNo);
    Parte<QPushButton>(f, "ButtonAzzera")->click();
    VerificaCopione();
    EXPECT_EQ(numeri().size(), 4);

    Parte<QPushButton>(f, "ButtonMemorizzaLista")->click();
    EXPECT_FALSE(f->ListaModificata());
    const QList<QVariantList> scritte = righe(1);
    ASSERT_EQ(scritte.size(), 4);
    EXPECT_EQ(scritte[2][2].toTime(), QTime(8, 30));
    EXPECT_EQ(scritte[2][5].toString(), "nota d´ultima");
    EXPECT_EQ(scritte[2][9].toString(), "Visita d´ingresso");
    EXPECT_EQ(scritte[2][10].toString(), "1000.5");
    EXPECT_EQ(scritte[0][10].toString(), "1000.5");
    EXPECT_TRUE(scritte[1][10].isNull());
    // the lock is held again after the save
    EXPECT_THROW(LockEsterno(inst.archivio, Blocco), std::runtime_error);

    // read back: the same lines
    const std::vector<RigaTerapia> prima = f->Righe();
    Parte<QPushButton>(f, "ButtonChiudiLista")->click();
    lista(1);
    ASSERT_EQ(f->Righe().size(), prima.size());
    for (size_t i = 0; i < prima.size(); ++i) {
        EXPECT_EQ(f->Righe()[i].NumeroRiga, prima[i].NumeroRiga);
        EXPECT_EQ(f->Righe()[i].Data, prima[i].Data);
        EXPECT_EQ(f->Righe()[i].Note, i == 2 || i == 3 ? "nota d´ultima" : prima[i].Note);
        EXPECT_EQ(f->Righe()[i].ImportoPers.has_value(), prima[i].ImportoPers.has_value());
    }
    EXPECT_EQ(f->Righe()[2].Ora, QTime(8, 30));

    // discarded changes come back from the archive
    copione->Messaggio("Nessuna modifica da annullare");
    Parte<QPushButton>(f, "ButtonAnnullaLista")->click();
    copione->Messaggio("Eliminare tutte le righe?", mrYes);
    Parte<QPushButton>(f, "ButtonAzzera")->click();
    EXPECT_TRUE(f->Righe().empty());
    copione->Messaggio("Nessuna riga presente");
    Parte<QPushButton>(f, "ButtonEliminaRiga")->click();
    // The list was emptied in memory only. The archive still has the four lines saved before, and
    // discarding the changes reads them again.
    copione->Messaggio("Annullare le modifiche apportate?", mrYes);
    Parte<QPushButton>(f, "ButtonAnnullaLista")->click();
    VerificaCopione();
    EXPECT_EQ(f->Righe().size(), 4u);

    // unsaved lines are not dropped by closing the window
    Parte<QPushButton>(f, "ButtonNuovaRiga")->click();
    copione->Messaggio(Chiusura);
    f->close();
    VerificaCopione();
    // Chiudi saves a changed list; an empty list deletes every line
    copione->Messaggio("Eliminare tutte le righe?", mrYes);
    Parte<QPushButton>(f, "ButtonAzzera")->click();
    VerificaCopione();
    // Chiudi saves a changed list without asking, and the list has just been emptied, so the four
    // lines are deleted from the archive. Closing also frees the plan, as the last check shows.
    Parte<QPushButton>(f, "ButtonChiudiLista")->click();
    EXPECT_FALSE(f->ListaAperta());
    EXPECT_EQ(conta("SELECT * FROM RIGHTER WHERE IDTERAPIA=1"), 0);
    EXPECT_EQ(f->CodiceRiga(), "1");
    EXPECT_NO_THROW(LockEsterno(inst.archivio, Blocco));
}

// A line's amount or date typed key by key holds what the whole text reads,
// or its value before the typing: never the part typed so far ("1.234,56"
// typed as "1,234,56" kept 1,234; "01/01/20266" kept 01/01/2026). Saving the
// lines (or leaving the field) refuses such a text with what to type, kept as
// typed; nothing is written.
TEST_F(Terapie, ValoriDellaRigaLettiInteri)
{
    apri();
    lista(1);
    f->VaiARiga(0);
    // Copies taken before any typing: the line as the window holds it and the lines as the archive
    // holds them. Each case is compared with the first, and the archive with the second at the
    // end.
    const RigaTerapia prima = f->Righe()[0];
    const QList<QVariantList> archivio = righe(1);
    const struct {
        QLineEdit *campo;
        // The keys pressed and the text they leave in the field, which are not the same. In the
        // amount the dot key writes a comma, so 1.234,56 becomes 1,234,56; in the date the slashes
        // come by themselves, so 010120266 becomes 01/01/20266.
        const char *tasti, *testo;
        QString avviso;
    } casi[] = {
        {Parte<QLineEdit>(f, "EditImportoPers"), "1.234,56", "1,234,56",
         "Valore \"1,234,56\" non valido per Importo Pers.: scrivere un numero, per esempio 1234,50"},
        {Parte<QLineEdit>(f, "EditImportoPers"), "0.125", "0,125",
         "Valore \"0,125\" non valido per Importo Pers.: sono ammessi al massimo 2 decimali"},
        {Parte<QLineEdit>(f, "EditDataRiga"), "010120266", "01/01/20266", AvvisoDataNonValida("Data")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.tasti);
        c.campo->setFocus();
        c.campo->selectAll();
        // The text is removed and typed with key events, because setText would put it in whole and
        // skip the handling of each key, which is what this test is about.
        QTest::keyClick(c.campo, Qt::Key_Delete);
        QTest::keyClicks(c.campo, QString::fromUtf8(c.tasti));
        EXPECT_EQ(c.campo->text(), QString::fromUtf8(c.testo));
        // The beginnings of these texts are valid values, such as 1,23 or 01/01/2026. The line
        // must not have taken one of them on the way: it still has 1000.50 and its first date.
        EXPECT_EQ(f->Righe()[0].ImportoPers, prima.ImportoPers);
        EXPECT_EQ(f->Righe()[0].Data, prima.Data);
        copione->Messaggio(c.avviso);
        Parte<QPushButton>(f, "ButtonMemorizzaLista")->click();
        VerificaCopione();
        EXPECT_EQ(c.campo->text(), QString::fromUtf8(c.testo));
        EXPECT_EQ(c.campo->selectedText(), c.campo->text());
        // Goes back to the line between one case and the next, so that an amount refused before
        // does not get in the way of the date case.
        f->VaiARiga(0);
    }
    EXPECT_EQ(righe(1), archivio);
}

// The look-ups of a line: the professional, then the service in the linked
// price list, or in the standard services without a link.
TEST_F(Terapie, RicercheDellaRiga)
{
    apri();
    lista(2);
    Parte<QPushButton>(f, "ButtonNuovaRiga")->click();
    // The service is searched in the professional's list, so without a professional, or with an
    // unknown one, the search stops at a message and the library is not called.
    copione->Messaggio("E' necessario specificare prima il professionista");
    Parte<QPushButton>(f, "ButtonRicPrestazione")->click();
    VerificaCopione();
    Parte<QLineEdit>(f, "EditProfessionista")->setText("NN");
    copione->Messaggio("Specificare un professionista esistente");
    Parte<QPushButton>(f, "ButtonRicPrestazione")->click();
    VerificaCopione();
    torvik->Risposta("FIS;");
    Parte<QPushButton>(f, "ButtonRicProfessionista")->click();
    EXPECT_EQ(Parte<QLineEdit>(f, "EditProfessionista")->text(), "FIS");
    EXPECT_EQ(f->Righe()[0].Professionista, "FIS");
    torvik->Risposta("LAS;");
    Parte<QPushButton>(f, "ButtonRicPrestazione")->click();
    EXPECT_EQ(f->Righe()[0].Prestazione, "LAS");
    // Requests are counted from 0, and the first is the one for the professional: the two refused
    // searches above sent none.
    EXPECT_TRUE(torvik->Richiesta(0).contains("PROFAPP"));
    EXPECT_TRUE(torvik->Richiesta(1).contains("PRESTAZ"));
    // The request names P1, the price list FIS is linked to.
    EXPECT_TRUE(torvik->Richiesta(1).contains("P1"));
    // LIB has no linked list, so the search moves to the standard services, and the description is
    // decoded from there too.
    Parte<QLineEdit>(f, "EditProfessionista")->setText("LIB");
    torvik->Risposta("STD;");
    Parte<QPushButton>(f, "ButtonRicPrestazione")->click();
    EXPECT_TRUE(torvik->Richiesta(2).contains("PRESTSTD"));
    attendi(Parte<QTimer>(f, "TimerPrestazione"));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditDescrPrest1")->text(), "Standard");
    // a cancelled look-up keeps the code
    torvik->Risposta("");
    Parte<QPushButton>(f, "ButtonRicPrestazione")->click();
    EXPECT_EQ(f->Righe()[0].Prestazione, "STD");
}

// Generation from the agenda: physiotherapy and other visits, with and without
// "*V1", appended and saved at once; twice appends twice; without dates nothing.
TEST_F(Terapie, GenerazioneDallAgenda)
{
    // Each appointment tests one filter for plan 2, of client C2, from 1 to 31 March. LAS at 09:00
    // and XX at 10:00 are its physiotherapy; the one at 11:00 belongs to C1; the visit with MED is
    // not physiotherapy; the one of 3 May is past the final date. Of the two that pass, LAS alone
    // has *V1 in its note.
    for (const char *s : {
             "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (10, '2026-03-02', 'FIS')",
             "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (11, '2026-03-03', 'MED')",
             "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (12, '2026-05-03', 'FIS')",
             "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, TIPOPRESTAZIONE, CODICECLIENTE, "
             "NOTE) VALUES (10, '09:00', 2, 'LAS', 'P', 'C2', 'fatto *V1')",
             "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE) VALUES (10, '10:00', "
             "2, 'XX', 'C2')",
             "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE) VALUES (10, '11:00', "
             "2, 'LAS', 'C1')",
             "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE, NOTE) VALUES (11, "
             "'09:00', 1, 'VIS', 'C2', '*V1')",
             "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE) VALUES (12, '09:00', "
             "1, 'LAS', 'C2')",
         })
        inst.SQLArchivio(QString::fromUtf8(s));
    apri();
    lista(2);
    copione->Messaggio("Per effettuare la generazione automatica delle terapie è necessario specificare una data "
                       "iniziale");
    Parte<QPushButton>(f, "ButtonGenTerapie")->click();
    VerificaCopione();
    // the plan's own header, changed while its lines are closed (they hold its lock)
    auto intestazione = [&](const QString &sql) {
        Parte<QPushButton>(f, "ButtonChiudiLista")->click();
        inst.SQLArchivio(sql);
        lista(2);
    };
    intestazione("UPDATE TERAPIE SET DATAINIZIALE='2026-03-01' WHERE ID=2");
    copione->Messaggio("Per effettuare la generazione automatica delle altre visite è necessario specificare una "
                       "data finale");
    Parte<QPushButton>(f, "ButtonGenVisite")->click();
    VerificaCopione();
    intestazione("UPDATE TERAPIE SET DATAFINALE='2026-03-31' WHERE ID=2");
    copione->Messaggio("Effettuare la generazione automatica delle terapie?", mrNo);
    Parte<QPushButton>(f, "ButtonGenTerapie")->click();
    VerificaCopione();
    EXPECT_TRUE(f->Righe().empty());

    copione->Messaggio("Effettuare la generazione automatica delle terapie?", mrYes);
    Parte<QPushButton>(f, "ButtonGenTerapie")->click();
    VerificaCopione();
    QList<QVariantList> r = righe(2);
    // Two lines, LAS and XX, are already in the archive without a press of the save button: the
    // generation saves by itself.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0][1].toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(r[0][3].toString(), "FIS");
    EXPECT_EQ(r[0][4].toString(), "LAS");
    EXPECT_EQ(r[0][6].toString(), "P");
    EXPECT_EQ(r[0][7].toInt(), 1);
    EXPECT_EQ(r[0][8].toString(), "Palestra");
    // LAS has no short description, so the first description is used. VIS has one, and its line
    // further on gets Vis. instead of Visita.
    EXPECT_EQ(r[0][9].toString(), "Laser");
    EXPECT_EQ(r[0][10].toString(), "30");
    // The last three columns tie the line to its appointment: the agenda sheet, the time and the
    // room.
    EXPECT_EQ(r[0][11].toInt(), 10);
    EXPECT_EQ(r[0][12].toTime(), QTime(9, 0));
    EXPECT_EQ(r[0][13].toInt(), 2);
    // a service missing from the price list: no description, no amount
    EXPECT_EQ(r[1][4].toString(), "XX");
    EXPECT_TRUE(r[1][10].isNull());
    // The lines are in the archive and the list still counts as changed. The plan also stays
    // locked, so the operator can go on working on it.
    EXPECT_TRUE(f->ListaModificata());
    EXPECT_THROW(LockEsterno(inst.archivio, "UPDATE TERAPIE SET ID=ID WHERE ID=2"), std::runtime_error);

    copione->Messaggio("Effettuare la generazione automatica delle altre visite?", mrYes);
    Parte<QPushButton>(f, "ButtonGenVisite")->click();
    VerificaCopione();
    r = righe(2);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[2][3].toString(), "MED");
    EXPECT_EQ(r[2][9].toString(), "Vis.");
    EXPECT_EQ(r[2][7].toInt(), 0);

    // only performed appointments; a second generation appends them again
    intestazione("UPDATE TERAPIE SET SOLOESEGUITO='1' WHERE ID=2");
    copione->Messaggio("Effettuare la generazione automatica delle terapie?", mrYes);
    Parte<QPushButton>(f, "ButtonGenTerapie")->click();
    VerificaCopione();
    r = righe(2);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[3][4].toString(), "LAS");
    EXPECT_EQ(r[3][0].toInt(), 4);
}

// A second workstation that holds the plan sees its lines read-only and may not edit it.
TEST_F(Terapie, SecondaPostazione)
{
    apri();
    // Held until the end of the test, so each step below meets a plan in use. The window was
    // opened before, which shows that the plan is checked at the click and not when the list is
    // loaded.
    LockEsterno altro(inst.archivio, Blocco);
    su(1);
    copione->Messaggio(RecordInUso);
    Parte<QPushButton>(f, "ButtonEdit")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    copione->Messaggio(RecordInUso);
    Parte<QPushButton>(f, "ButtonListaTerapie1")->click();
    VerificaCopione();
    // Unlike the edit, the lines do open after the message, for reading: both are shown and the
    // buttons that would change them are disabled.
    ASSERT_TRUE(f->ListaAperta());
    EXPECT_TRUE(f->ListaSolaLettura());
    EXPECT_EQ(Parte<QLabel>(f, "LabelSolaLettura")->text(), "LISTA OCCUPATA DA UN ALTRO UTENTE");
    EXPECT_EQ(f->Righe().size(), 2u);
    for (QPushButton *b : {Parte<QPushButton>(f, "ButtonMemorizzaLista"), Parte<QPushButton>(f, "ButtonNuovaRiga"),
                           Parte<QPushButton>(f, "ButtonInsRiga"), Parte<QPushButton>(f, "ButtonDuplica"),
                           Parte<QPushButton>(f, "ButtonEliminaRiga"), Parte<QPushButton>(f, "ButtonAnnullaLista"),
                           Parte<QPushButton>(f, "ButtonAzzera"), Parte<QPushButton>(f, "ButtonGenTerapie"),
                           Parte<QPushButton>(f, "ButtonRicProfessionista")})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(Parte<QLineEdit>(f, "EditNoteRiga")->isReadOnly());
    // setText works on a read-only field as well, since read-only stops just the user's typing.
    // The window itself has to ignore the change and leave the list unmodified.
    Parte<QLineEdit>(f, "EditNoteRiga")->setText("x");
    EXPECT_FALSE(f->ListaModificata());
    Parte<QPushButton>(f, "ButtonChiudiLista")->click();
    EXPECT_FALSE(f->ListaAperta());
    EXPECT_EQ(righe(1).size(), 2);
}

} // namespace

namespace {

// The demo installation opens on real plans of its patients, with their lines.
class DemoTerapie : public ConContesto {};

TEST_F(DemoTerapie, PianiDeiPazienti)
{
    inst.CaricaDemo();
    ApriContesto();
    // A local object, destroyed at the end of the test body and so before the fixture closes the
    // context; no TearDown is needed for it.
    TTerapieForm f(nullptr, contesto->CellaDataModule);
    EXPECT_EQ(colonna(Parte<TRVMGrid>(f, "GridTerapie"), "NUMERO"), QStringList({"00001", "00002", "00003"}));
    ASSERT_TRUE(f.Localizza("ID", 1));
    pausa(Parte<QTimer>(f, "TimerTotali"));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditRagSoc1")->text(), "ROSSI MARIO");
    // three amounts of their own and the posture session at its list price
    EXPECT_EQ(Parte<QLineEdit>(f, "EditTotalePiano")->text(), "205,00");
    // the window as the operator sees it, kept for a look
    f.resize(1000, 720);
    f.show();
    // Lets the pending layout and paint events run, so that the picture shows the window at its
    // new size.
    QApplication::processEvents();
    const QImage immagine = f.grab().toImage();
    immagine.save(QDir::tempPath() + "/curavel-demo-terapie.png");
    EXPECT_FALSE(immagine.isNull());
    Parte<QPushButton>(f, "ButtonListaTerapie1")->click();
    ASSERT_TRUE(f.ListaAperta());
    EXPECT_EQ(f.Righe().size(), 4u);
    QApplication::processEvents();
    f.grab().save(QDir::tempPath() + "/curavel-demo-terapie-righe.png");
    Parte<QPushButton>(f, "ButtonChiudiLista")->click();
    // the next plan follows the demo's
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "4");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditNumero2")->text(), "00004");
    // Removes the row of the plan just started and leaves the demo with its three.
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
}

} // namespace
