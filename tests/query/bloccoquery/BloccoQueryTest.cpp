// The query lock from the advanced menu, with and without a key, and the
// chooser of stored queries.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>

#include "FinestreQuery.h"
#include "query/BloccoQuery.h"
#include "query/DialoghiCondizione.h"
#include "query/StoricoQuery.h"

namespace curavel::test {
namespace {

// Drives the query window's lock dialog by scripted clicks, then the key scramble by itself and
// the chooser of stored queries. The expected dialogs and messages are queued on `copione` before
// the click that brings them up, so the order of queueing follows the order on screen. A lock
// shows in two places, a grid row of kind Mostra::Blocco and the flag Stato().QueryBloccata, and
// the tests look at both. Some tests set the flag or edit the rows by hand to reach a starting
// state.
const QString MsgChiaveNonValida = "Impossibile proseguire: Chiave non valida";

struct Riga {
    QString nome;
    int mostra;
    QString condizione;
};

// Returns copies, so a snapshot taken before an operation stays as it was while the grid changes.
std::vector<Riga> righe(const TQueryForm &f)
{
    std::vector<Riga> out;
    for (const RigaGriglia &r : f.Griglia().Righe())
        out.push_back({r.Nome, r.Mostra, r.Condizione});
    return out;
}

// Lists the lock rows as Numero:Nome:Condizione. A simple lock with Numero 12 gives "12:QUERY
// BLOCCATA:", with nothing after the last colon, and an empty list means that the grid holds no
// lock.
QStringList blocchi(const TQueryForm &f)
{
    QStringList out;
    for (const RigaGriglia &r : f.Griglia().Righe())
        if (r.Mostra == Mostra::Blocco)
            out << QString("%1:%2:%3").arg(r.Numero).arg(r.Nome, r.Condizione);
    return out;
}

// Goes through click() instead of setChecked(), so the box reacts as it does to a user. Both
// assertions come first because click() does nothing on a disabled button. A failed ASSERT leaves
// this helper but not its caller.
void spunta(QCheckBox *c, bool voluto)
{
    ASSERT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    // isHidden() looks at the box's own state, so it does not depend on whether the parent is on
    // screen.
    ASSERT_FALSE(c->isHidden()) << c->objectName().toStdString();
    if (c->isChecked() != voluto)
        c->click();
}

class Blocco : public FinestraFirebird {
protected:
    // "&Blocca Query" from the advanced menu; `azione` drives the lock dialog.
    void blocca(TQueryForm &f, const std::function<void(TBloccaQForm &)> &azione)
    {
        // Both dialogs are queued before the click on ButtonElabAvanzate below, since that one
        // click leads through the menu and on to the lock dialog.
        copione->Modale("ElabAvanForm", [](QDialog *d) {
            static_cast<TElabAvanForm *>(d)->ButtonBloccaQuery->click();
            return mrOk;
        });
        copione->Modale("BloccaQForm", [&](QDialog *d) {
            auto *b = static_cast<TBloccaQForm *>(d);
            EXPECT_EQ(b->windowTitle(), "Elaborazione Blocco/Sblocco query - Ditta: " + inst.ditta);
            // While the dialog is open the window marks the grid as being edited internally and
            // disables its view. Both must be undone afterwards whichever way the dialog ends,
            // which the checks after the click confirm.
            EXPECT_TRUE(f.Griglia().ModificaInterna);
            EXPECT_FALSE(Parte<QTableView>(f, "DBGrid1")->isEnabled());
            azione(*b);
            // Passes on the result that the dialog's own buttons set, so OK and Cancel lead the
            // window down the same paths as for a user.
            return b->result();
        });
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_FALSE(f.Griglia().ModificaInterna);
        EXPECT_TRUE(Parte<QTableView>(f, "DBGrid1")->isEnabled());
        // The window ends on the last row, even after Cancel: with 10 rows the current one is
        // index 9.
        EXPECT_EQ(f.RigaCorrente(), f.Griglia().Conta() - 1);
    }
    void semplice(TQueryForm &f)
    {
        blocca(f, [](TBloccaQForm &b) {
            spunta(b.ButtonQueryBloccata, true);
            b.ButtonOK->click();
        });
    }
    // The key must be one the dialog takes, six characters that are not all equal, because no
    // refusal message is queued here.
    void conChiave(TQueryForm &f, const QString &chiave)
    {
        blocca(f, [&](TBloccaQForm &b) {
            // This box comes first: the one for the key stays hidden until it is ticked, and
            // spunta() fails on a hidden box.
            spunta(b.ButtonQueryBloccata, true);
            spunta(b.ButtonBloccoConChiave, true);
            b.EditChiave->setText(chiave);
            b.ButtonOK->click();
        });
    }
};

// Every transition between none, simple and with key, as the user sets the
// boxes: what the grid holds afterwards and the window's flag.
TEST_F(Blocco, Transizioni)
{
    // The lock row holds the scrambled key, not the typed one, so expected rows are compared with
    // `codice`.
    const QString chiave = "abcdef", codice = CriptaChiave("abcdef");
    enum Inizio { Nessuno, Semplice, ConChiave };
    const struct Caso {
        const char *nome;
        Inizio inizio;
        // The script is passed along so that an action can queue a message at the very point where
        // it expects it.
        std::function<void(TBloccaQForm &, CopioneDialoghi &)> azione;
        // An empty text is a simple lock, whose row has no condition; that is why having no row
        // needs a mark of its own.
        QString condizione; // of the lock row afterwards; "-" none
        QStringList messaggi;
    } casi[] = {
        {"nessuno -> semplice",
         Nessuno,
         [](TBloccaQForm &b, CopioneDialoghi &) {
             spunta(b.ButtonQueryBloccata, true);
             EXPECT_FALSE(b.ButtonBloccoConChiave->isHidden());
             b.ButtonOK->click();
         },
         "",
         {}},
        {"nessuno -> con chiave",
         Nessuno,
         [&](TBloccaQForm &b, CopioneDialoghi &) {
             spunta(b.ButtonQueryBloccata, true);
             spunta(b.ButtonBloccoConChiave, true);
             EXPECT_FALSE(b.Panel2->isHidden());
             // With the key box ticked the first box is locked on, so a keyed lock cannot be
             // dropped in a single step.
             EXPECT_FALSE(b.ButtonQueryBloccata->isEnabled());
             b.EditChiave->setText(chiave);
             b.ButtonOK->click();
         },
         codice,
         {}},
        {"nessuno -> con chiave tutta uguale",
         Nessuno,
         [](TBloccaQForm &b, CopioneDialoghi &) {
             spunta(b.ButtonQueryBloccata, true);
             spunta(b.ButtonBloccoConChiave, true);
             // Six characters, so the length is right and the refusal comes from their being all
             // equal.
             b.EditChiave->setText("zzzzzz");
             b.ButtonOK->click();
         },
         "-",
         {MsgChiaveNonValida}},
        {"nessuno -> con chiave corta",
         Nessuno,
         [](TBloccaQForm &b, CopioneDialoghi &) {
             spunta(b.ButtonQueryBloccata, true);
             spunta(b.ButtonBloccoConChiave, true);
             b.EditChiave->setText("abc");
             b.ButtonOK->click();
         },
         "-",
         {MsgChiaveNonValida}},
        {"semplice -> nessuno",
         Semplice,
         [](TBloccaQForm &b, CopioneDialoghi &) {
             EXPECT_TRUE(b.ButtonQueryBloccata->isChecked());
             EXPECT_FALSE(b.ButtonBloccoConChiave->isChecked());
             EXPECT_TRUE(b.Panel2->isHidden());
             spunta(b.ButtonQueryBloccata, false);
             EXPECT_TRUE(b.ButtonBloccoConChiave->isHidden());
             b.ButtonOK->click();
         },
         "-",
         {}},
        {"semplice -> con chiave",
         Semplice,
         [&](TBloccaQForm &b, CopioneDialoghi &) {
             spunta(b.ButtonBloccoConChiave, true);
             b.EditChiave->setText(chiave);
             b.ButtonOK->click();
         },
         codice,
         {}},
        {"semplice -> con chiave non valida",
         Semplice,
         [](TBloccaQForm &b, CopioneDialoghi &) {
             spunta(b.ButtonBloccoConChiave, true);
             // OK with the key field left empty is refused, and the simple lock that stood before
             // must survive with its empty condition.
             b.ButtonOK->click();
         },
         "",
         {MsgChiaveNonValida}},
        {"con chiave -> semplice",
         ConChiave,
         [&](TBloccaQForm &b, CopioneDialoghi &) {
             // On a stored keyed lock both boxes start disabled; they can change once the right
             // key has been accepted.
             EXPECT_FALSE(b.ButtonQueryBloccata->isEnabled());
             EXPECT_FALSE(b.ButtonBloccoConChiave->isEnabled());
             EXPECT_FALSE(b.Panel2->isHidden());
             b.EditChiave->setText(chiave);
             b.ButtonAccettaChiave->click();
             // An accepted key is frozen: the field turns read-only and the button is disabled.
             EXPECT_TRUE(b.EditChiave->isReadOnly());
             EXPECT_FALSE(b.ButtonAccettaChiave->isEnabled());
             spunta(b.ButtonBloccoConChiave, false);
             b.ButtonOK->click();
         },
         "",
         {}},
        {"con chiave -> nessuno",
         ConChiave,
         [&](TBloccaQForm &b, CopioneDialoghi &) {
             b.EditChiave->setText(chiave);
             b.ButtonAccettaChiave->click();
             // The key box has to go first, since the simple one is disabled as long as it is
             // ticked.
             spunta(b.ButtonBloccoConChiave, false);
             spunta(b.ButtonQueryBloccata, false);
             b.ButtonOK->click();
         },
         "-",
         {}},
        // a wrong key keeps every box as it was: OK sees the kind unchanged
        {"con chiave errata",
         ConChiave,
         [](TBloccaQForm &b, CopioneDialoghi &c) {
             c.Messaggio("Chiave Errata");
             // Differs from the stored "abcdef" in the last character alone, so a near miss must
             // be refused as well.
             b.EditChiave->setText("abcdeg");
             b.ButtonAccettaChiave->click();
             EXPECT_FALSE(b.ButtonBloccoConChiave->isEnabled());
             EXPECT_FALSE(b.EditChiave->isReadOnly());
             b.ButtonOK->click();
         },
         codice,
         {}},
        {"annullato",
         Semplice,
         [](TBloccaQForm &b, CopioneDialoghi &) {
             spunta(b.ButtonQueryBloccata, false);
             b.ButtonCancel->click();
         },
         "",
         {}},
    };
    // All the cases run in one window, so each has to leave the grid and the flag as it found
    // them.
    apri([&](TQueryForm &f) {
        const auto query = righe(f);
        for (const Caso &c : casi) {
            SCOPED_TRACE(c.nome);
            if (c.inizio == Semplice)
                semplice(f);
            else if (c.inizio == ConChiave)
                conChiave(f, chiave);
            ASSERT_EQ(f.Stato().QueryBloccata, c.inizio != Nessuno);
            // Counted after the starting lock is in place. From 10 query rows, a first lock makes
            // 11, while changing the kind of a standing lock stays at 11 because its row is
            // replaced or rewritten, not added to.
            const int n = f.Griglia().Conta();
            blocca(f, [&](TBloccaQForm &b) {
                // Queued once the lock dialog is already open, before the action whose clicks
                // bring these messages up.
                for (const QString &m : c.messaggi)
                    copione->Messaggio(m);
                c.azione(b, *copione);
            });
            if (c.condizione == "-") {
                EXPECT_TRUE(blocchi(f).isEmpty()) << blocchi(f).join(' ').toStdString();
                EXPECT_FALSE(f.Stato().QueryBloccata);
            } else {
                ASSERT_EQ(blocchi(f).size(), 1);
                const RigaGriglia &u = f.Griglia().Riga(f.Griglia().Conta() - 1);
                EXPECT_EQ(u.Nome, "QUERY BLOCCATA");
                // Pins the number itself; blocchi() filters by the name Mostra::Blocco and would
                // not notice a change of its value.
                EXPECT_EQ(u.Mostra, 7);
                EXPECT_EQ(u.Condizione, c.condizione);
                // The lock takes the Numero that follows the one of the row above it.
                EXPECT_EQ(u.Numero, f.Griglia().Riga(f.Griglia().Conta() - 2).Numero + 1);
                EXPECT_EQ(f.Griglia().Conta(), c.inizio == Nessuno ? n + 1 : n);
                EXPECT_TRUE(f.Stato().QueryBloccata);
            }
            // back to the query alone
            f.Griglia().ModificaInterna = true;
            // Runs from the end so that removing a row does not shift the ones still to be
            // visited.
            for (int i = f.Griglia().Conta() - 1; i >= 0; --i)
                if (f.Griglia().Riga(i).Mostra == Mostra::Blocco)
                    f.Griglia().Elimina(i);
            f.Griglia().ModificaInterna = false;
            // The rows were removed without the dialog, so the flag is cleared by hand to agree
            // with them; the next case checks it at its start.
            f.Stato().QueryBloccata = false;
            ASSERT_EQ(righe(f).size(), query.size());
        }
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// "&Accetta chiave": its checks in order, for a new key and for the stored one.
TEST_F(Blocco, AccettaChiave)
{
    // The order shows in which message wins: an empty key is asked for, not called too short, and
    // "abcde" fails on length. Against the stored key case counts, so "QWERTY" is wrong. A good
    // new key is confirmed by a message, while the right stored key is accepted silently.
    const struct {
        bool bloccata; // a lock with key "qwerty" stands
        QString chiave, messaggio;
        bool accettata;
    } casi[] = {
        {false, "", "Inserire una chiave", false},
        {false, "abcde", "La chiave inserita deve essere composta da sei caratteri!", false},
        {false, "aaaaaa", "Impossibile inserire una chiave con tutti i caratteri uguali!", false},
        {false, "aaaaab", "Nuova chiave corretta", true},
        {true, "qwertz", "Chiave Errata", false},
        {true, "QWERTY", "Chiave Errata", false},
        {true, "qwerty", "", true},
        {true, "", "Inserire una chiave", false},
    };
    apri([&](TQueryForm &f) {
        // This lock row stays in the grid for the whole test; the cases turn the flag alone on and
        // off.
        conChiave(f, "qwerty");
        for (const auto &c : casi) {
            SCOPED_TRACE(c.chiave.toStdString());
            f.Stato().QueryBloccata = c.bloccata; // without the flag the dialog sees no lock
            blocca(f, [&](TBloccaQForm &b) {
                // Without a lock the key controls appear after both boxes are ticked. With a keyed
                // lock they are shown from the start and the boxes are disabled, so spunta() would
                // fail on them.
                if (!c.bloccata) {
                    spunta(b.ButtonQueryBloccata, true);
                    spunta(b.ButtonBloccoConChiave, true);
                }
                b.EditChiave->setText(c.chiave);
                if (!c.messaggio.isEmpty())
                    copione->Messaggio(c.messaggio);
                b.ButtonAccettaChiave->click();
                // Acceptance can be read from the key box just for a stored lock, where the box
                // starts disabled. For a new key it was enabled already in order to be ticked.
                if (c.bloccata) {
                    EXPECT_EQ(b.ButtonBloccoConChiave->isEnabled(), c.accettata);
                }
                // Cancel keeps an accepted key out of the grid, so the next case still meets
                // "qwerty".
                b.ButtonCancel->click();
            });
        }
        // Leaves the flag in agreement with the lock row still in the grid before the window
        // closes.
        f.Stato().QueryBloccata = true;
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The scramble: one number per character, each a byte, the same key the same
// text, keys differing in one place differ, and never the key as typed.
TEST(CriptaChiave, Forma)
{
    const QString a = CriptaChiave("abcdef");
    EXPECT_EQ(a.split(' ').size(), 6);
    EXPECT_EQ(a.count(' '), 5);
    // Six numbers of at most three digits and five spaces: 6 * 3 + 5 = 23.
    EXPECT_LE(a.size(), 23);
    for (const QString &n : a.split(' ')) {
        bool ok = false;
        const int v = n.toInt(&ok);
        // An empty piece, as a doubled or trailing space would leave, fails here too because
        // toInt() sets ok to false.
        EXPECT_TRUE(ok && v >= 0 && v <= 255) << n.toStdString();
    }
    EXPECT_EQ(CriptaChiave("abcdef"), a);
    // Changes in turn the last, the first and the third character, then the case of all six.
    for (const char *altra : {"abcdeg", "bbcdef", "abddef", "ABCDEF"})
        EXPECT_NE(CriptaChiave(altra), a) << altra;
    EXPECT_FALSE(a.contains("abcdef"));
}

// A lock made in the dialog is what the window's refusals follow, and
// removing it lifts them.
TEST_F(Blocco, RifiutiSeguonoIlBlocco)
{
    apri([&](TQueryForm &f) {
        semplice(f);
        ASSERT_TRUE(f.Stato().QueryBloccata);
        // Compared in size after the three refused operations, none of which may add or remove a
        // row.
        const auto prima = righe(f);
        copione->Messaggio(MsgQueryBloccata);
        clic(Parte<QPushButton>(f, "ButtonSelezionaTutto"));
        copione->Messaggio(MsgQueryBloccata);
        clic(Parte<QPushButton>(f, "ButtonDeselezionaTutto"));
        // The refused command sits inside the advanced dialog, so its message is queued after the
        // dialog and appears while that is still open; the script then closes the dialog itself.
        copione->Modale("ElabAvanForm", [](QDialog *d) {
            auto *m = static_cast<TElabAvanForm *>(d);
            m->ButtonCampiVisibili->click();
            m->ButtonChiudi->click();
            return mrOk;
        });
        copione->Messaggio("Attenzione: operazione non possibile, la Query è bloccata!");
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_EQ(righe(f).size(), prima.size());

        blocca(f, [](TBloccaQForm &b) {
            spunta(b.ButtonQueryBloccata, false);
            b.ButtonOK->click();
        });
        EXPECT_FALSE(f.Stato().QueryBloccata);
        // The same button as before, now with no message queued: it must do its work instead of
        // refusing.
        clic(Parte<QPushButton>(f, "ButtonSelezionaTutto"));
        VerificaCopione();
        // Select all concerns field rows; rows of other kinds, which RigaCampo() leaves out, are
        // not checked.
        for (const RigaGriglia &r : f.Griglia().Righe())
            if (RigaCampo(r.Mostra)) {
                EXPECT_EQ(r.Mostra, Mostra::Mostrato) << r.Nome.toStdString();
            }
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// Removing a simple lock leaves its Numero unused when rows follow it; a lock
// that is not the last row (a forward link after it) is not turned into the
// other kind.
TEST_F(Blocco, BloccoNonUltimaRiga)
{
    apri([&](TQueryForm &f) {
        semplice(f);
        // Kept as the base for the numbers below. If the lock has 12, the link added after it
        // takes 13.
        const int numeroBlocco = f.Griglia().Riga(f.Griglia().Conta() - 1).Numero;
        // Marks the change as internal while the test adds a row to a locked query by hand.
        f.Griglia().ModificaInterna = true;
        f.Griglia().Aggiungi("QUERY SUCCESSIVA", Mostra::Successiva, "2001");
        f.Griglia().ModificaInterna = false;
        // Asks for a change to a keyed lock with a valid key. As the lock is not the last row, it
        // must stay simple, with the same Numero and an empty condition.
        blocca(f, [](TBloccaQForm &b) {
            spunta(b.ButtonBloccoConChiave, true);
            b.EditChiave->setText("abcdef");
            b.ButtonOK->click();
        });
        EXPECT_EQ(blocchi(f), QStringList{QString("%1:QUERY BLOCCATA:").arg(numeroBlocco)});
        blocca(f, [](TBloccaQForm &b) {
            spunta(b.ButtonQueryBloccata, false);
            b.ButtonOK->click();
        });
        EXPECT_TRUE(blocchi(f).isEmpty());
        semplice(f);
        // With the lock at 12 and the link at 13, the new lock gets 14: numbering goes on from the
        // last row, and the freed 12 is not given out again, so looking it up yields -1.
        EXPECT_EQ(blocchi(f), QStringList{QString("%1:QUERY BLOCCATA:").arg(numeroBlocco + 2)});
        EXPECT_EQ(f.Griglia().IndiceDiNumero(numeroBlocco), -1);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// In history mode the lock is stored with the interrogation: the window opened
// again on the key is locked, with the same key.
class BloccoStorico : public FinestraParadox {};

TEST_F(BloccoStorico, BloccoConservato)
{
    // Builds a new window at each call over the same folder and the same pair of codes, 0 and 5.
    // It is destroyed on return, so the second window can know of the lock only through what the
    // first one stored.
    auto finestra = [&](const std::function<void(TQueryForm &)> &azione) {
        TQelQueryForm f(nullptr, &fatture, lavoro(), cartella, "DITTA PROVA");
        f.Impostazioni().CartellaDati = cartella;
        // History mode and its codes are set before show(), so that the window already has them
        // when it appears.
        f.Stato().ModalitaStorico = true;
        f.Stato().Codice1Storico = 0;
        f.Stato().Codice2Storico = 5;
        f.show();
        azione(f);
        VerificaCopione();
    };
    // Like the fixture's helper of the same name above, which this fixture does not inherit, but
    // without the checks on the grid.
    auto blocca = [&](TQueryForm &f, const std::function<void(TBloccaQForm &)> &azione) {
        copione->Modale("ElabAvanForm", [](QDialog *d) {
            static_cast<TElabAvanForm *>(d)->ButtonBloccaQuery->click();
            return mrOk;
        });
        copione->Modale("BloccaQForm", [&](QDialog *d) {
            auto *b = static_cast<TBloccaQForm *>(d);
            azione(*b);
            return b->result();
        });
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
    };
    finestra([&](TQueryForm &f) {
        EXPECT_FALSE(f.Stato().QueryBloccata);
        blocca(f, [](TBloccaQForm &b) {
            spunta(b.ButtonQueryBloccata, true);
            spunta(b.ButtonBloccoConChiave, true);
            b.EditChiave->setText("chiave");
            b.ButtonOK->click();
        });
        // Closing after a change asks whether to update the history, and mrOk agrees. The second
        // window queues no such question, since its dialog is cancelled and nothing has changed.
        copione->Messaggio(MsgAggiornareStorico, mrOk);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
    finestra([&](TQueryForm &f) {
        EXPECT_TRUE(f.Stato().QueryBloccata);
        blocca(f, [](TBloccaQForm &b) {
            // The kind and the key are both read from the reopened dialog, so a lock stored
            // without its key would fail here.
            EXPECT_EQ(b.TipoCorrente(), TBloccaQForm::Tipo::ConChiave);
            EXPECT_TRUE(b.ValidaChiave("chiave"));
            b.ButtonCancel->click();
        });
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// ---- the chooser of stored queries

class SceltaQuery : public ConCopione {
protected:
    QTemporaryDir dir;
    // Ends with a slash, because relative folders from the table are appended to it directly.
    QString dati() const { return dir.path() + "/DATI/"; }
    void SetUp() override
    {
        const QString file = FileStoQuer(dati());
        // The table's folder does not exist yet in the fresh temporary directory, so it is made
        // before the file.
        QDir().mkpath(QFileInfo(file).path());
        TabellaParadox::Crea(file,
                             {{"Codice", TipoCampoParadox::Numero, 0},
                              {"Titolo", TipoCampoParadox::Alfa, 60},
                              {"Tabella", TipoCampoParadox::Alfa, 30},
                              {"Percorso", TipoCampoParadox::Alfa, 120}},
                             1,
                             {{3.0, "Banche attive", "BANCHE.DB", "INITAB\\BANCHE\\"},
                              {7.0, "Fatture", "FATTURE.DB", "C:\\CONTAB\\"},
                              {9.0, "Clienti", "CLIENTI.DB", "ANAG\\"}});
    }
};

TEST_F(SceltaQuery, SceltaERifiuto)
{
    const struct {
        int riga;
        double codice;
        QString titolo, tabella, percorso;
    } casi[] = {
        {0, 3, "Banche attive", "BANCHE.DB", "INITAB\\BANCHE\\"},
        {1, 7, "Fatture", "FATTURE.DB", "C:\\CONTAB\\"}, // a drive: the folder unchanged
    };
    for (const auto &c : casi) {
        // The closing 9 is the code of the window's own query, which matches the "Clienti" row;
        // these two cases pick other rows.
        TRQueryForm q(nullptr, dati(), "", "", "DITTA PROVA", 0, 9);
        EXPECT_EQ(q.windowTitle(), "Selezione Query che generano risposte da collegare - Ditta: DITTA PROVA");
        EXPECT_EQ(q.DBGrid1->model()->columnCount(), 4);
        // Risultato starts at 2, nothing chosen, and turns to 1 when a row is taken.
        EXPECT_EQ(q.Risultato, 2);
        // Starts from the first row wherever the chooser opened, so `riga` steps forward land on
        // row `riga`.
        clic(q.ButtonFirst);
        for (int i = 0; i < c.riga; ++i)
            clic(q.ButtonNext);
        clic(q.ButtonRitorna);
        EXPECT_EQ(q.Risultato, 1);
        EXPECT_EQ(q.Codice, c.codice);
        EXPECT_EQ(q.Titolo, c.titolo);
        EXPECT_EQ(q.Tabella, c.tabella);
        // "INITAB\BANCHE\" has no drive and comes back with dati() in front; "C:\CONTAB\" comes
        // back as stored.
        EXPECT_EQ(q.Percorso, c.riga == 0 ? dati() + c.percorso : c.percorso);
    }
    // the window's own query is refused and the chooser stays; "Ch&iudi" chooses nothing
    TRQueryForm q(nullptr, dati(), "", "", "DITTA PROVA", 0, 9);
    // Shown here, unlike in the loop, because the checks below tell a chooser that stays open from
    // one that has closed.
    q.show();
    // The last row is code 9, the query the chooser was opened from.
    clic(q.ButtonLast);
    copione->Messaggio("Attenzione: non è possibile collegare la query di partenza");
    clic(q.ButtonRitorna);
    VerificaCopione();
    EXPECT_TRUE(q.isVisible());
    EXPECT_EQ(q.Risultato, 2);
    clic(q.ButtonChiudi);
    EXPECT_FALSE(q.isVisible());
    EXPECT_EQ(q.Risultato, 2);
    // After the refusal and the closing nothing of the row may remain: the code is 0 and the texts
    // are empty, not those of "Clienti".
    EXPECT_EQ(q.Codice, 0);
    EXPECT_TRUE(q.Titolo.isEmpty() && q.Percorso.isEmpty());
}

} // namespace
} // namespace curavel::test
