// Row locks between two windows (two users) on one real archive, existence
// checks and the next codes of the persons registry and of the therapies.
#include <QTime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "Installazione.h"
#include "foundation/BloccoRiga.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using curavel::test::ConCopione;
using curavel::test::Installazione;
using curavel::test::Terzo;

namespace {

// Warnings that the tests script before a lock expected to be refused. The first three are for a
// held record, a document's held rows and a therapy's held rows; the last is for a key that no
// longer finds its row.
const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString AvvisoRighe = "Attenzione: il testo corrente è già in uso da parte di un altro operatore";
const QString AvvisoTerapie = "Attenzione: la lista di terapie corrente è già in uso da parte di un altro operatore";
const QString AvvisoCancellato = "Il record selezionato è già stato cancellato da un altro utente";

// One window of a user: its context object and its data module.
struct Finestra {
    // Owned raw pointer, deleted by the destructor body once the data module is gone.
    TTabXForm *tabX;
    // The data module receives the address of this member, not the pointer's value, so the member
    // has to stay in place while dm lives. A Finestra cannot be copied or moved, because of its
    // unique_ptr and its own destructor, and that keeps the address valid.
    TTabXForm *cella;
    std::unique_ptr<TDataModuleCuravelF> dm;

    // The user number is set before the data module is built, since building it already opens the
    // archive for that user. ConnettiDatabase3 comes last: it looks up the Archivio entry, which
    // the context holds by then.
    explicit Finestra(int utente)
    {
        tabX = new TTabXForm(nullptr, 0);
        tabX->SetUserPerNum(utente);
        cella = tabX;
        dm = std::make_unique<TDataModuleCuravelF>(nullptr, &cella);
        // the recommended services live on the main archive here
        EXPECT_TRUE(tabX->ConnettiDatabase3(ChiaveContesto::Archivio));
    }
    ~Finestra()
    {
        // The data module works on the databases of tabX, so it goes first. Left to the automatic
        // destruction of members, it would be destroyed after this body, when tabX is already
        // deleted.
        dm.reset();
        delete tabX;
    }
};

// Two windows of users 1 and 2 on the same archive, built anew for each test. Members are
// constructed in the order written, so inst must stay above the windows that open its archive;
// destruction runs the other way round and closes the windows first.
class DataModuleLockTest : public ConCopione {
protected:
    Installazione inst;
    Finestra mario{1};
    Finestra lucia{2};

    // Runs the statements one by one on the main archive, outside both windows, so that neither of
    // them holds the new rows.
    void Righe(const QStringList &istruzioni)
    {
        for (const QString &s : istruzioni)
            inst.SQLArchivio(s);
    }
};

// A lock taken as the windows take it: a refusal's warning shown.
using Chiamata = std::function<Esito(TDataModuleCuravelF &, bool)>;

// One kind of lock to try between the two windows. The rows are inserted first; chiama is then
// called with true to lock and with false to release; avviso is the warning expected when the
// other window holds the record. The name also ends up in the test's name, so it must be unique
// and made of letters, digits or underscores.
struct CasoLock {
    const char *nome;
    QStringList righe;
    Chiamata chiama;
    QString avviso;
};

// Documents and therapies come with one header and one row, so their lock has both to take.
// Prestaz has two rows under the one professional 'P1', which is the whole key of that lock.
// TimbMul appears twice because its warning can be given by the caller: with the extra argument
// that text is shown, without it the usual one. The table takes its texts from the constants above
// during static initialisation, so those must stay defined before it.
const CasoLock kCasiLock[] = {
    {"AgeRig",
     {"INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (7, '09:05', 2)"},
     [](TDataModuleCuravelF &d, bool b) {
         // The parts of the key are positional: IDSCHEDA, ORA, CODICESTANZA.
         return d.CheckLock(Blocco::AgeRig, {"7", "09:05", "2"}, b);
     },
     AvvisoRecord},
    {"Fatture",
     {"INSERT INTO FATTURE (ID) VALUES (1)", "INSERT INTO RIGHE (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Fatture, {"1"}, b); },
     AvvisoRecord},
    {"Fattur2",
     {"INSERT INTO FATTUR2 (ID) VALUES (1)", "INSERT INTO RIGHE2 (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Fattur2, {"1"}, b); },
     AvvisoRecord},
    {"Fattur3",
     {"INSERT INTO FATTUR3 (ID) VALUES (1)", "INSERT INTO RIGHE3 (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Fattur3, {"1"}, b); },
     AvvisoRecord},
    {"PreFatt",
     {"INSERT INTO PREFATT (ID) VALUES (1)", "INSERT INTO PRERIGH (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::PreFatt, {"1"}, b); },
     AvvisoRecord},
    {"FtProf",
     {"INSERT INTO FTPROF (ID) VALUES (1)", "INSERT INTO RFTPROF (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::FtProf, {"1"}, b); },
     AvvisoRecord},
    {"Terapie",
     {"INSERT INTO TERAPIE (ID, NUMERO) VALUES (1, '00001')", "INSERT INTO RIGHTER (ID, IDTERAPIA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Terapie, {"1"}, b); },
     AvvisoRecord},
    {"Profess",
     {"INSERT INTO PROFESS (CODICE) VALUES ('P1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Profess, {"P1"}, b); },
     AvvisoRecord},
    {"ProfApp",
     {"INSERT INTO PROFAPP (CODICE) VALUES ('A1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::ProfApp, {"A1"}, b); },
     AvvisoRecord},
    {"Prestaz",
     {"INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('P1', 'S1')",
      "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('P1', 'S2')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Prestaz, {"P1"}, b); },
     AvvisoRecord},
    {"Stanze",
     {"INSERT INTO STANZE (CODICE) VALUES (3)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Stanze, {"3"}, b); },
     AvvisoRecord},
    {"Macchin",
     {"INSERT INTO MACCHIN (CODICE) VALUES (1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Macchin, {"1"}, b); },
     AvvisoRecord},
    {"Clienti",
     {"INSERT INTO CLIENTI (CODICE) VALUES ('C1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Clienti, {"C1"}, b); },
     AvvisoRecord},
    {"Frasi",
     {"INSERT INTO FRASI (CODICE) VALUES (1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Frasi, {"1"}, b); },
     AvvisoRecord},
    {"Colori",
     {"INSERT INTO COLORI (CODICE, COLORE) VALUES ('R', 255)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Colori, {"R"}, b); },
     AvvisoRecord},
    {"Persone",
     {"INSERT INTO PERSONE (CODICE) VALUES ('0001')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Persone, {"0001"}, b); },
     AvvisoRecord},
    {"Referti",
     {"INSERT INTO REFERTI (CODICE) VALUES ('41')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Referti, {"41"}, b); },
     AvvisoRecord},
    {"TimbMul",
     {"INSERT INTO TIMBMUL (CODICE) VALUES ('T1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::TimbMul, {"T1"}, b, "Timbratura in uso"); },
     "Timbratura in uso"},
    {"TimbMulSenzaAvviso",
     {"INSERT INTO TIMBMUL (CODICE) VALUES ('T1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::TimbMul, {"T1"}, b); },
     AvvisoRecord},
    {"PrestStd",
     {"INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('S1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::PrestStd, {"S1"}, b); },
     AvvisoRecord},
    {"Richiami",
     {"INSERT INTO RICHIAMI (ID) VALUES (4)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Richiami, {"4"}, b); },
     AvvisoRecord},
    {"PrestCons",
     {"INSERT INTO PRESTAZCONSIGLIATE (ID) VALUES (5)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::PrestCons, {"5"}, b); },
     AvvisoRecord},
};

// Joins the two-window fixture to the table's cases, so a case starts from its own installation
// object and two new windows.
class LockTraFinestre : public DataModuleLockTest, public ::testing::WithParamInterface<CasoLock> {};

} // namespace

// Passes the same record back and forth between the two windows: a locks it twice, b is refused, a
// releases, b takes it, a is refused in turn, b releases and a takes it again. Going both ways
// shows that a refused window is left able to lock later, and that a release really frees the row
// for a different connection.
TEST_P(LockTraFinestre, IlSecondoAttendeIlRilascioDelPrimo)
{
    const CasoLock &c = GetParam();
    Righe(c.righe);
    TDataModuleCuravelF &a = *mario.dm, &b = *lucia.dm;

    EXPECT_TRUE(MostraEsito(c.chiama(a, true)));
    // the same window locking again: the restart releases and takes it back
    EXPECT_TRUE(MostraEsito(c.chiama(a, true)));
    VerificaCopione();

    // The warning is scripted before the call because MostraEsito shows it during the call, not
    // afterwards.
    copione->Messaggio(c.avviso);
    EXPECT_FALSE(MostraEsito(c.chiama(b, true)));
    VerificaCopione();

    // The release goes through the same lambda with false and also reports success. The next line
    // is what proves it: b could not lock the record while a's transaction still held it.
    EXPECT_TRUE(MostraEsito(c.chiama(a, false)));
    EXPECT_TRUE(MostraEsito(c.chiama(b, true)));
    VerificaCopione();

    // now the first window is the one refused
    copione->Messaggio(c.avviso);
    // The refusal must not depend on which window was opened first, so here the roles are swapped.
    EXPECT_FALSE(MostraEsito(c.chiama(a, true)));
    VerificaCopione();
    EXPECT_TRUE(MostraEsito(c.chiama(b, false)));
    EXPECT_TRUE(MostraEsito(c.chiama(a, true)));
}

// The generator adds the case's name to the test's, giving for example
// LockRoutine/LockTraFinestre.IlSecondoAttendeIlRilascioDelPrimo/AgeRig, which can be used to run
// a single kind of lock.
INSTANTIATE_TEST_SUITE_P(LockRoutine, LockTraFinestre, ::testing::ValuesIn(kCasiLock),
                         [](const auto &info) { return std::string(info.param.nome); });

// ---- documents and therapies: rows held by someone else

namespace {

// A header table, its rows table and the column that links a row to its header. The three names
// are written into the SQL text of the test, so they must match the archive's tables; the warning
// is the one for held rows, not the one for a held header.
struct CasoRighe {
    const char *nome;
    const char *testata, *righe, *colonna;
    Chiamata chiama;
    QString avviso;
};

// The five invoice tables share one warning for their rows, while therapies have a text of their
// own. The key is 1 throughout, matching the header that the test inserts.
const CasoRighe kCasiRighe[] = {
    {"Fatture", "FATTURE", "RIGHE", "IDFATTURA",
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Fatture, {"1"}, b); }, AvvisoRighe},
    {"Fattur2", "FATTUR2", "RIGHE2", "IDFATTURA",
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Fattur2, {"1"}, b); }, AvvisoRighe},
    {"Fattur3", "FATTUR3", "RIGHE3", "IDFATTURA",
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Fattur3, {"1"}, b); }, AvvisoRighe},
    {"PreFatt", "PREFATT", "PRERIGH", "IDFATTURA",
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::PreFatt, {"1"}, b); }, AvvisoRighe},
    {"FtProf", "FTPROF", "RFTPROF", "IDFATTURA",
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::FtProf, {"1"}, b); }, AvvisoRighe},
    {"Terapie", "TERAPIE", "RIGHTER", "IDTERAPIA",
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Terapie, {"1"}, b); }, AvvisoTerapie},
};

class RigheOccupate : public DataModuleLockTest, public ::testing::WithParamInterface<CasoRighe> {};

} // namespace

// Covers a lock that succeeds on the header and then fails on the rows. It must end with the rows'
// warning and with nothing held: a header left locked would keep other users off a document that
// this window was refused.
TEST_P(RigheOccupate, AvvisoDelleRigheETestataRilasciata)
{
    const CasoRighe &c = GetParam();
    const QString testata = c.testata, righe = c.righe, colonna = c.colonna;
    // One header with two rows. For Fatture the last statement becomes INSERT INTO RIGHE (ID,
    // IDFATTURA) VALUES (2, 1).
    Righe({QString("INSERT INTO %1 (ID) VALUES (1)").arg(testata),
           QString("INSERT INTO %1 (ID, %2) VALUES (1, 1)").arg(righe, colonna),
           QString("INSERT INTO %1 (ID, %2) VALUES (2, 1)").arg(righe, colonna)});

    // another user is changing one row of the document, not its header
    Terzo altro(inst.archivio);
    // Writing a column back to its own value changes no data but holds the row until the
    // transaction ends. It is the second row that is held, so a lock that tried just the first one
    // would wrongly succeed. ASSERT is used because the steps below mean nothing unless this row
    // is held.
    ASSERT_TRUE(altro.Esegui(QString("UPDATE %1 SET %2=%2 WHERE ID=2").arg(righe, colonna)));

    copione->Messaggio(c.avviso);
    EXPECT_FALSE(MostraEsito(c.chiama(*mario.dm, true)));
    VerificaCopione();

    // the header was released: a third party takes it
    Terzo terzo(inst.archivio);
    // altro still holds row 2 here, so this update can succeed just because it touches the header
    // alone. It would run into a conflict if the refused window had kept its header lock.
    EXPECT_TRUE(terzo.Esegui(QString("UPDATE %1 SET ID=ID WHERE ID=1").arg(testata)));
}

// Produces names such as LockDocumenti/RigheOccupate.AvvisoDelleRigheETestataRilasciata/Terapie.
INSTANTIATE_TEST_SUITE_P(LockDocumenti, RigheOccupate, ::testing::ValuesIn(kCasiRighe),
                         [](const auto &info) { return std::string(info.param.nome); });

// ---- specific cases

TEST_F(DataModuleLockTest, FatturaETerzaLineaBloccateInsieme)
{
    // Both tables hold an ID 1, so the two locks differ by kind and not by key. A window can hold
    // one of each at the same time because the kinds do not share a lock transaction.
    Righe({"INSERT INTO FATTURE (ID) VALUES (1)", "INSERT INTO FATTUR3 (ID) VALUES (1)"});
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Fatture, {"1"}, true)));
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Fattur3, {"1"}, true)));

    // locking the line-3 invoice did not drop the line-1 one
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(lucia.dm->CheckLock(Blocco::Fatture, {"1"}, true)));
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(lucia.dm->CheckLock(Blocco::Fattur3, {"1"}, true)));
    VerificaCopione();

    // Ends the lock of this kind alone: lucia can now take the line-3 invoice, while the line-1
    // invoice with the same ID is still refused to her.
    EXPECT_TRUE(mario.dm->CheckLock(Blocco::Fattur3, {"1"}, false));
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::Fattur3, {"1"}, true)));
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(lucia.dm->CheckLock(Blocco::Fatture, {"1"}, true)));
}

// Within one kind a window holds one key at a time, because taking a new lock restarts the kind's
// transaction and so drops the previous row. Code that needs two clients held together cannot get
// there with two CheckLock calls on the same data module.
TEST_F(DataModuleLockTest, LockDiUnaSolaRigaPerTransazione)
{
    Righe({"INSERT INTO CLIENTI (CODICE) VALUES ('C1')", "INSERT INTO CLIENTI (CODICE) VALUES ('C2')"});
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Clienti, {"C2"}, true)));
    // C1 was released by locking C2
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
    // lucia is refused by mario's hold on C2, the row he moved to, and not by anything she holds
    // herself.
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"C2"}, true)));
}

// A row that another user has deleted cannot be locked: the lock says so
// instead of reporting success and letting the later write fail.
TEST_F(DataModuleLockTest, RigaCancellataDaAltriNonSiBlocca)
{
    // One row for each form of lock tried below: a record with a single key, a document with its
    // header, and a time row with a three-part key.
    Righe({"INSERT INTO CLIENTI (CODICE) VALUES ('C1')", "INSERT INTO FATTURE (ID) VALUES (5)",
           "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (7, '09:05', 2)"});
    Terzo altro(inst.archivio);
    ASSERT_TRUE(altro.Esegui("DELETE FROM CLIENTI WHERE CODICE='C1'"));
    ASSERT_TRUE(altro.Esegui("DELETE FROM FATTURE WHERE ID=5"));
    ASSERT_TRUE(altro.Esegui("DELETE FROM AGERIG WHERE IDSCHEDA=7"));
    // The commit matters. While uncommitted, the deletes would still hold the rows and the locks
    // below would be refused as conflicts, with AvvisoRecord instead of AvvisoCancellato.
    altro.tr.Commit();

    // The key NESSUNO was never inserted, yet it gets the same warning as the deleted rows: the
    // answer depends on finding no row, not on knowing that there once was one.
    const std::tuple<const char *, Blocco, QStringList> casi[] = {
        {"client", Blocco::Clienti, {"C1"}},
        {"never there", Blocco::Clienti, {"NESSUNO"}},
        {"document header", Blocco::Fatture, {"5"}},
        {"time row", Blocco::AgeRig, {"7", "09:05", "2"}},
    };
    for (const auto &[nome, tipo, chiave] : casi) {
        SCOPED_TRACE(nome);
        copione->Messaggio(AvvisoCancellato);
        EXPECT_FALSE(MostraEsito(mario.dm->CheckLock(tipo, chiave, true)));
        VerificaCopione();
    }
    // the silent guard used by loops refuses without a word
    EXPECT_FALSE(BloccoAgeRig(mario.dm.get(), "7", "09:05", "2", true));

    // sets that may be empty still lock: a document without rows, a price list to fill
    Righe({"INSERT INTO FATTURE (ID) VALUES (6)"});
    // Finding no rows is accepted here, unlike above. Invoice 6 has its header and lacks just the
    // rows in RIGHE; for Prestaz the key names a set of rows, and the professional NUOVO has none
    // yet.
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Fatture, {"6"}, true)));
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Prestaz, {"NUOVO"}, true)));
}

// The archive stores hours as two-digit text, while callers may pass the hour in other spellings.
// The lock has to bring them to the stored form first: compared as plain text, '9:05' would find
// no row and the call would end with the deleted-record warning.
TEST_F(DataModuleLockTest, OraSenzaZeroInizialeBloccaLaRigaDiDueCifre)
{
    // The second and third rows each differ from the first in one part of the key, the hour or the
    // room, to show that the lock takes no more than the row asked for.
    Righe({"INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (7, '09:05', 2)",
           "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (7, '09:10', 2)",
           "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (7, '09:05', 3)"});
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::AgeRig, {"7", "9:05", "2"}, true)));

    // The three spellings all stand for the stored '09:05'. Getting the conflict warning, and not
    // the deleted one, shows that each of them reached the row that mario holds.
    for (const char *ora : {"09:05", "9:05", "09:05:00"}) {
        SCOPED_TRACE(ora);
        copione->Messaggio(AvvisoRecord);
        EXPECT_FALSE(MostraEsito(lucia.dm->CheckLock(Blocco::AgeRig, {"7", ora, "2"}, true)));
        VerificaCopione();
    }
    // the other time and the other room stay free
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::AgeRig, {"7", "09:10", "2"}, true)));
    // Differs from mario's row in the room alone, and the short spelling of the hour works for
    // this row too.
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::AgeRig, {"7", "9:05", "3"}, true)));
}

// An hour that cannot be read is refused with the conflict warning, not with the one for a deleted
// row, and no exception reaches the caller. Among the values, 25:00 is out of range, 9.05 has the
// wrong separator and nove is a word.
TEST_F(DataModuleLockTest, OraIlleggibileRifiutataComeConflitto)
{
    Righe({"INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (7, '09:05', 2)"});
    // Taken first so that the end of the test can tell whether the refused calls kept this row or
    // let it go.
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::AgeRig, {"7", "09:05", "2"}, true)));
    for (const char *ora : {"", "25:00", "9.05", "nove"}) {
        SCOPED_TRACE(ora);
        copione->Messaggio(AvvisoRecord);
        EXPECT_FALSE(MostraEsito(mario.dm->CheckLock(Blocco::AgeRig, {"7", ora, "2"}, true)));
        VerificaCopione();
    }
    // the refused call released what the window held
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::AgeRig, {"7", "09:05", "2"}, true)));
    // A release does not need a readable hour: it succeeds with a key that a lock would refuse.
    EXPECT_TRUE(mario.dm->CheckLock(Blocco::AgeRig, {"7", "nove", "2"}, false));
}

// Keys reach the database as values and not as part of the statement's text, so callers pass them
// as they are, without doubling quotes.
TEST_F(DataModuleLockTest, ChiaviConApostrofoNonCambianoLIstruzione)
{
    // The doubled quote is SQL's way of writing one inside a literal; the stored code is O'Neil,
    // which is how the calls below pass it.
    Righe({"INSERT INTO CLIENTI (CODICE) VALUES ('O''Neil')", "INSERT INTO CLIENTI (CODICE) VALUES ('C2')",
           "INSERT INTO FATTURE (ID) VALUES (1)"});

    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Clienti, {"O'Neil"}, true)));
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"O'Neil"}, true)));
    VerificaCopione();

    // the text matches no key: nothing is locked
    copione->Messaggio(AvvisoCancellato);
    // Written into the statement's text, this key would turn the condition into CODICE='' OR
    // '1'='1', which is true for both clients. As a value it simply equals no code, hence the
    // deleted-record warning. This attempt also restarts mario's transaction, which is why lucia
    // can take O'Neil below.
    EXPECT_FALSE(MostraEsito(mario.dm->CheckLock(Blocco::Clienti, {"' OR '1'='1"}, true)));
    VerificaCopione();
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"C2"}, true)));
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"O'Neil"}, true)));

    // on a numeric key the text is no number: refused like a conflict, nothing held
    copione->Messaggio(AvvisoRecord);
    // The ID column is numeric, so this text fails on conversion before any row can be compared.
    // That is an error and not an empty result, and it therefore gets the conflict warning where
    // the text key above got the deleted one.
    EXPECT_FALSE(MostraEsito(mario.dm->CheckLock(Blocco::Fatture, {"1' OR '1'='1"}, true)));
    VerificaCopione();
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::Fatture, {"1"}, true)));
}

// Failures that have nothing to do with another user, such as a closed database or a missing
// table, come back as an ordinary refusal with the conflict warning. Callers can thus test one
// result here, but must not read that warning as proof that someone else holds the record.
TEST_F(DataModuleLockTest, ErroreDiversoDalConflittoRiferitoComeConflitto)
{
    // the recommended-services archive is not connected in this window
    mario.tabX->IBDatabase3()->Close();
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(mario.dm->CheckLock(Blocco::PrestCons, {"5"}, true)));
    VerificaCopione();
    // A release reports success even though the database is closed, so a window that lost its
    // connection can still go through its usual closing steps.
    EXPECT_TRUE(mario.dm->CheckLock(Blocco::PrestCons, {"5"}, false));

    // a table that is not there
    inst.SQLArchivio("DROP TABLE REFERTI");
    // A different failure from the one above: the database is connected, but the statement names a
    // table that no longer exists.
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(mario.dm->CheckLock(Blocco::Referti, {"41"}, true)));
}

// The same refusal when the row is held from outside the two windows, through the helper
// LockEsterno instead of a data module.
TEST_F(DataModuleLockTest, AltroProcessoTieneIlLock)
{
    Righe({"INSERT INTO CLIENTI (CODICE) VALUES ('C1')"});
    {
        // Holds C1 until the end of this block. The braces are needed: the last lock of the test
        // can succeed only after this object has been destroyed.
        curavel::test::LockEsterno altro(inst.archivio, "UPDATE CLIENTI SET CODICE=CODICE WHERE CODICE='C1'");
        copione->Messaggio(AvvisoRecord);
        EXPECT_FALSE(MostraEsito(mario.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
        VerificaCopione();
    }
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
}

// Closing a window is enough to free what it held; the test never calls CheckLock with false.
TEST_F(DataModuleLockTest, FinestraChiusaRilasciaILock)
{
    Righe({"INSERT INTO CLIENTI (CODICE) VALUES ('C1')"});
    {
        // A second window for user 1, next to mario's. It lives in its own block so that its
        // destructor, which frees the data module and then the context object, runs before lucia
        // tries again.
        Finestra terza(1);
        EXPECT_TRUE(MostraEsito(terza.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
        copione->Messaggio(AvvisoRecord);
        EXPECT_FALSE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
        VerificaCopione();
    }
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
}

// ---- existence checks

namespace {

// One existence check. riga is the insert that makes the key presente exist, assente is a key that
// must still be missing after it, and verifica passes the varying part of the key to the check.
struct CasoEsistenza {
    const char *nome;
    const char *riga;
    std::function<bool(TDataModuleCuravelF &, const QString &)> verifica;
    QString presente, assente;
};

// Some missing keys are chosen to contain quotes: as values they match nothing, while written into
// the statement's text they would make its condition true. ProfApp goes the other way, with a
// stored code A'1 that must be found and A1 that must not. For Fattur2 the key is no number, and
// the check has to answer false instead of failing.
const CasoEsistenza kCasiEsistenza[] = {
    {"Cliente", "INSERT INTO CLIENTI (CODICE) VALUES ('C1')",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::Clienti, {k}); }, "C1", "C2"},
    {"Profess", "INSERT INTO PROFESS (CODICE) VALUES ('P1')",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::Profess, {k}); }, "P1",
     "' OR '1'='1"},
    {"ProfApp", "INSERT INTO PROFAPP (CODICE) VALUES ('A''1')",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::ProfApp, {k}); }, "A'1", "A1"},
    {"Prestaz", "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('P1', 'S1')",
     [](TDataModuleCuravelF &d, const QString &k) {
         // The key is the pair of professional and service. Here the professional is fixed and the
         // service varies; the next case does the opposite, so that a check ignoring either part
         // would be caught.
         return d.VerificaEsistenza(Blocco::Prestaz, {"P1", k});
     },
     "S1", "S2"},
    {"PrestazAltroProfessionista", "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('P1', 'S1')",
     [](TDataModuleCuravelF &d, const QString &k) {
         return d.VerificaEsistenza(Blocco::Prestaz, {k, "S1"});
     },
     "P1", "P2"},
    {"Stanza", "INSERT INTO STANZE (CODICE) VALUES (3)",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::Stanze, {k}); }, "3", "4"},
    {"Macchina", "INSERT INTO MACCHIN (CODICE) VALUES (1)",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::Macchin, {k}); }, "1", "2"},
    {"Colore", "INSERT INTO COLORI (CODICE, COLORE) VALUES ('R', 255)",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::Colori, {k}); }, "R",
     "' OR '1'='1"},
    {"Fattura", "INSERT INTO FATTURE (ID) VALUES (3)",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::Fatture, {k}); }, "3", "4"},
    {"Fattur2", "INSERT INTO FATTUR2 (ID) VALUES (3)",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::Fattur2, {k}); }, "3",
     "3' OR '1'='1"},
    {"Fattur3", "INSERT INTO FATTUR3 (ID) VALUES (3)",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::Fattur3, {k}); }, "3", "4"},
    {"PreFatt", "INSERT INTO PREFATT (ID) VALUES (3)",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::PreFatt, {k}); }, "3", "4"},
    {"FtProf", "INSERT INTO FTPROF (ID) VALUES (3)",
     [](TDataModuleCuravelF &d, const QString &k) { return d.VerificaEsistenza(Blocco::FtProf, {k}); }, "3", ""},
};

class Esistenza : public DataModuleLockTest, public ::testing::WithParamInterface<CasoEsistenza> {};

} // namespace

// The first check runs before the insert and the second after it, on the same data module. The
// answer has to change from false to true, so the check may not reuse an answer or an old view of
// the table from the earlier call.
TEST_P(Esistenza, VeroSoloPerLaChiavePresente)
{
    const CasoEsistenza &c = GetParam();
    EXPECT_FALSE(c.verifica(*mario.dm, c.presente));
    inst.SQLArchivio(c.riga);
    EXPECT_TRUE(c.verifica(*mario.dm, c.presente));
    EXPECT_FALSE(c.verifica(*mario.dm, c.assente));
}

INSTANTIATE_TEST_SUITE_P(LockEsistenza, Esistenza, ::testing::ValuesIn(kCasiEsistenza),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(DataModuleLockTest, PrestazioneSenzaProfessionistaNonEsiste)
{
    // even a row with an empty professional is not looked for
    inst.SQLArchivio("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('', 'S1')");
    EXPECT_FALSE(mario.dm->VerificaEsistenza(Blocco::Prestaz, {"", "S1"}));
}

// A read that fails answers "not there", but for the colours, whose check lets
// the failure reach the command's wrapper.
TEST_F(DataModuleLockTest, LetturaFallitaDellaVerifica)
{
    inst.SQLArchivio("DROP TABLE STANZE");
    inst.SQLArchivio("DROP TABLE COLORI");
    // For STANZE a failed read cannot be told apart from a code that is not there. Code that
    // checks a colour has to be ready for an IBError instead.
    EXPECT_FALSE(mario.dm->VerificaEsistenza(Blocco::Stanze, {"3"}));
    EXPECT_THROW(mario.dm->VerificaEsistenza(Blocco::Colori, {"R"}), IBError);
}

// A reader is not stopped by another user's pending update: Firebird lets it read the last
// committed version of the row. The existence check can therefore be used on records that someone
// is editing.
TEST_F(DataModuleLockTest, VerificaNonDisturbataDaUnLock)
{
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE) VALUES ('C1')");
    ASSERT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
    EXPECT_TRUE(mario.dm->VerificaEsistenza(Blocco::Clienti, {"C1"}));
    // the check holds nothing afterwards
    EXPECT_TRUE(lucia.dm->CheckLock(Blocco::Clienti, {"C1"}, false));
    EXPECT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
}

// ---- next codes

TEST_F(DataModuleLockTest, NuovoCodicePersone)
{
    // A starting value that is no code, so that the assertion below shows the call replaced it.
    // With no person registered the first code is 0001.
    QString codice = "x";
    MostraEsito(mario.dm->NuovoCodicePersone(codice));
    EXPECT_EQ(codice, "0001");

    inst.SQLArchivio("INSERT INTO PERSONE (CODICE) VALUES ('0041')");
    inst.SQLArchivio("INSERT INTO PERSONE (CODICE) VALUES ('0007')");
    MostraEsito(mario.dm->NuovoCodicePersone(codice));
    // The highest code is 0041, although 0007 was inserted later; 41 plus 1 is 42, padded with
    // zeros to the four characters of 0041.
    EXPECT_EQ(codice, "0042");

    // the width is the highest code's
    inst.SQLArchivio("INSERT INTO PERSONE (CODICE) VALUES ('000123')");
    // Codes are compared as text, where '0041' comes after '000123'. The older codes have to go
    // for the six-character one to be the highest; then 123 plus 1 gives 124, padded to six.
    inst.SQLArchivio("DELETE FROM PERSONE WHERE CODICE<>'000123'");
    MostraEsito(mario.dm->NuovoCodicePersone(codice));
    EXPECT_EQ(codice, "000124");

    // a highest code that is no number: refused with an error
    inst.SQLArchivio("INSERT INTO PERSONE (CODICE) VALUES ('AB12X')");
    // AB12X sorts after 000123 as text, so it becomes the highest code and cannot be incremented.
    // The output argument is overwritten all the same, with as many zeros as that code has
    // characters, so a caller must look at the result before using the code.
    const Esito e = mario.dm->NuovoCodicePersone(codice);
    EXPECT_FALSE(e);
    EXPECT_EQ(e.Testo(), "Problemi nell'autoincremento codice");
    // ASSERT and not EXPECT, because the next line dereferences the message.
    ASSERT_TRUE(e.Messaggio());
    EXPECT_EQ(e.Messaggio()->genere, Segnalazione::Genere::Errore);
    EXPECT_EQ(codice, "00000");
}

TEST_F(DataModuleLockTest, NuovoCodicePersoneOltreLaLarghezzaVieneTagliato)
{
    inst.SQLArchivio("INSERT INTO PERSONE (CODICE) VALUES ('9999')");
    QString codice;
    MostraEsito(mario.dm->NuovoCodicePersone(codice));
    // 9999 plus 1 is 10000, five characters against the four of the highest code; the first four
    // are kept, which gives 1000.
    EXPECT_EQ(codice, "1000");
}

// Therapy numbers are five characters wide: 00001 for an empty table, and 00041 plus 1 gives
// 00042. After 99999 the sum 100000 keeps its first five characters, 10000. Unlike the persons'
// codes, a highest number that cannot be read is reported by an exception and not by an Esito.
TEST_F(DataModuleLockTest, NumeroTerapia)
{
    QString numero;
    mario.dm->NumeroTerapia(numero);
    EXPECT_EQ(numero, "00001");

    inst.SQLArchivio("INSERT INTO TERAPIE (ID, NUMERO) VALUES (1, '00001')");
    inst.SQLArchivio("INSERT INTO TERAPIE (ID, NUMERO) VALUES (2, '00041')");
    mario.dm->NumeroTerapia(numero);
    EXPECT_EQ(numero, "00042");

    inst.SQLArchivio("INSERT INTO TERAPIE (ID, NUMERO) VALUES (3, '99999')");
    mario.dm->NumeroTerapia(numero);
    EXPECT_EQ(numero, "10000");

    // As text 'A' sorts after '99999', so it is taken as the highest number and its conversion
    // fails.
    inst.SQLArchivio("INSERT INTO TERAPIE (ID, NUMERO) VALUES (4, 'A')");
    EXPECT_THROW(mario.dm->NumeroTerapia(numero), std::invalid_argument);
}

namespace {
// An area's facet as an area declares it, in its own files.
struct FacciataProva : EstensioneDataModule {
    // Estensione builds the facet and hands it its own data module; the test checks that pointer.
    explicit FacciataProva(TDataModuleCuravelF *dm) : dm(dm) { ++vive; }
    ~FacciataProva() override { --vive; }
    TDataModuleCuravelF *dm;
    // State kept inside the facet: finding it unchanged on a later request shows that the same
    // object was returned.
    int chiamate = 0;
    // Counts the living facets across the whole test program, so it has to be back at zero once
    // the data module that made them is gone.
    static inline int vive = 0;
};
} // namespace

// Facets are made on first use, kept, and freed with the data module; lock
// transactions of an area's own tables are made by name, no-wait, one each.
TEST_F(DataModuleLockTest, FacceDelleAreeETransazioniDiLockPerNome)
{
    {
        // The window is local to this block so that its end can be observed from outside, both in
        // the facet counter and in the row's lock.
        Finestra f(1);
        // Opening a window makes no facet; the first request for one does.
        EXPECT_EQ(FacciataProva::vive, 0);
        FacciataProva &a = f.dm->Estensione<FacciataProva>();
        ++a.chiamate;
        EXPECT_EQ(a.dm, f.dm.get());
        EXPECT_EQ(&f.dm->Estensione<FacciataProva>(), &a);
        EXPECT_EQ(f.dm->Estensione<FacciataProva>().chiamate, 1);
        EXPECT_EQ(FacciataProva::vive, 1);

        // The same name gives back the same transaction and a different name gives another, so an
        // area can ask for it again instead of storing the pointer.
        TransazionePropria *t = f.dm->TransazioneLock("TABELLA");
        EXPECT_EQ(f.dm->TransazioneLock("TABELLA"), t);
        EXPECT_NE(f.dm->TransazioneLock("ALTRA"), t);
        Righe({"INSERT INTO CLIENTI (CODICE) VALUES ('C1')"});
        // The caller starts this transaction itself and writes through its own query. The query is
        // declared after the window, so it is destroyed first, before the transaction it uses.
        t->StartTransaction();
        IBQuery q(nullptr, t->DefaultDatabase(), t);
        q.SQL = {"UPDATE CLIENTI SET CODICE=CODICE WHERE CODICE='C1'"};
        q.ExecSQL();
        // The transaction is named TABELLA but the row belongs to CLIENTI, and lucia is refused
        // all the same: the hold is on the row in the database, and the name just selects which
        // transaction owns it.
        copione->Messaggio(AvvisoRecord);
        EXPECT_FALSE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"C1"}, true))); // held, and refused at once
    }
    EXPECT_EQ(FacciataProva::vive, 0);
    EXPECT_TRUE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"C1"}, true))); // freed with its data module
}

// An area's lock transaction named as a kind's table is its own: restarting it
// to take the area's lock leaves the kind's row held.
TEST_F(DataModuleLockTest, TransazioneDiUnAreaDistintaDaQuellaDelTipo)
{
    Righe({"INSERT INTO CLIENTI (CODICE) VALUES ('C1')"});
    ASSERT_TRUE(MostraEsito(mario.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
    // The overload taking a text and the one taking a Blocco must not lead to the same object,
    // even when the text equals the table of that kind.
    TransazionePropria *area = mario.dm->TransazioneLock("CLIENTI");
    EXPECT_NE(area, mario.dm->TransazioneLock(Blocco::Clienti));
    // Restarting drops what a transaction holds. Were the two shared, mario would lose C1 at this
    // point and lucia's attempt below would succeed.
    RiavviaTransazione(area);
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(lucia.dm->CheckLock(Blocco::Clienti, {"C1"}, true)));
}
