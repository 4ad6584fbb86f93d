// Row locks between two workstations, each its own process attached through
// the server: every kind of lock of the data module is refused to the second
// while the first holds it, and is free again once the first commits, rolls
// back, or dies (kill -9). The refusal names the holder's user and machine.
#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "ServerFirebird.h"
#include "foundation/BloccoRiga.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// TimbMul is the one kind that passes a text of its own; every other kind expects this one. A
// refusal appends the holder to it, so the test compares it with Titolare() added.
const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";

using Chiamata = std::function<Esito(TDataModuleCuravelF &, bool)>;

// One kind of lock: its row, the routine, the warning of a refusal, and the
// same row's update by a third party (free once it goes through).
struct Tipo {
    const char *nome;
    // Written to the archive before the server is named, and matching the key that chiama asks
    // for: a lock needs an existing row.
    QStringList righe;
    // Called with true to take the lock and with false to give it up; BloccoRiga drives it the
    // same way.
    Chiamata chiama;
    QString avviso;
    // Sets a column to its own value: no data changes, yet the update needs the row for itself, so
    // it fails while another transaction holds it. For kinds with a header and lines, such as
    // Fatture, it touches the line and not the header.
    QString sonda;
};

// Both processes walk this table: the first takes all the kinds together, the second tries them
// one by one. A new kind needs rows that clash with no other entry, since all are inserted into
// one archive.
const Tipo kTipi[] = {
    {"AgeRig",
     {"INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (7, '09:05', 2)"},
     [](TDataModuleCuravelF &d, bool b) {
         // The key has three parts, in the order IDSCHEDA, ORA, CODICESTANZA of the inserted row.
         // The probe below can do with IDSCHEDA alone because the table gets a single row.
         return d.CheckLock(Blocco::AgeRig, {"7", "09:05", "2"}, b);
     },
     AvvisoRecord,
     "UPDATE AGERIG SET NOTE=NOTE WHERE IDSCHEDA=7"},
    {"Fatture",
     {"INSERT INTO FATTURE (ID) VALUES (1)", "INSERT INTO RIGHE (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Fatture, {"1"}, b); },
     AvvisoRecord,
     "UPDATE RIGHE SET ID=ID WHERE IDFATTURA=1"},
    {"Fattur2",
     {"INSERT INTO FATTUR2 (ID) VALUES (1)", "INSERT INTO RIGHE2 (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Fattur2, {"1"}, b); },
     AvvisoRecord,
     "UPDATE RIGHE2 SET ID=ID WHERE IDFATTURA=1"},
    {"Fattur3",
     {"INSERT INTO FATTUR3 (ID) VALUES (1)", "INSERT INTO RIGHE3 (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Fattur3, {"1"}, b); },
     AvvisoRecord,
     "UPDATE RIGHE3 SET ID=ID WHERE IDFATTURA=1"},
    {"PreFatt",
     {"INSERT INTO PREFATT (ID) VALUES (1)", "INSERT INTO PRERIGH (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::PreFatt, {"1"}, b); },
     AvvisoRecord,
     "UPDATE PRERIGH SET ID=ID WHERE IDFATTURA=1"},
    {"FtProf",
     {"INSERT INTO FTPROF (ID) VALUES (1)", "INSERT INTO RFTPROF (ID, IDFATTURA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::FtProf, {"1"}, b); },
     AvvisoRecord,
     "UPDATE RFTPROF SET ID=ID WHERE IDFATTURA=1"},
    {"Terapie",
     {"INSERT INTO TERAPIE (ID, NUMERO) VALUES (1, '00001')", "INSERT INTO RIGHTER (ID, IDTERAPIA) VALUES (1, 1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Terapie, {"1"}, b); },
     AvvisoRecord,
     "UPDATE RIGHTER SET ID=ID WHERE IDTERAPIA=1"},
    {"Profess",
     {"INSERT INTO PROFESS (CODICE) VALUES ('P1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Profess, {"P1"}, b); },
     AvvisoRecord,
     "UPDATE PROFESS SET CODICE=CODICE WHERE CODICE='P1'"},
    {"ProfApp",
     {"INSERT INTO PROFAPP (CODICE) VALUES ('A1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::ProfApp, {"A1"}, b); },
     AvvisoRecord,
     "UPDATE PROFAPP SET CODICE=CODICE WHERE CODICE='A1'"},
    {"Prestaz",
     {"INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('P1', 'S1')",
      "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('P1', 'S2')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Prestaz, {"P1"}, b); },
     AvvisoRecord,
     "UPDATE PRESTAZ SET CODICEPRESTAZIONE=CODICEPRESTAZIONE WHERE CODICEPROFESSIONISTA='P1'"},
    {"Stanze",
     {"INSERT INTO STANZE (CODICE) VALUES (3)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Stanze, {"3"}, b); },
     AvvisoRecord,
     "UPDATE STANZE SET CODICE=CODICE WHERE CODICE=3"},
    {"Macchin",
     {"INSERT INTO MACCHIN (CODICE) VALUES (1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Macchin, {"1"}, b); },
     AvvisoRecord,
     "UPDATE MACCHIN SET CODICE=CODICE WHERE CODICE=1"},
    {"Clienti",
     {"INSERT INTO CLIENTI (CODICE) VALUES ('C1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Clienti, {"C1"}, b); },
     AvvisoRecord,
     "UPDATE CLIENTI SET CODICE=CODICE WHERE CODICE='C1'"},
    {"Frasi",
     {"INSERT INTO FRASI (CODICE) VALUES (1)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Frasi, {"1"}, b); },
     AvvisoRecord,
     "UPDATE FRASI SET CODICE=CODICE WHERE CODICE=1"},
    {"Colori",
     {"INSERT INTO COLORI (CODICE, COLORE) VALUES ('R', 255)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Colori, {"R"}, b); },
     AvvisoRecord,
     "UPDATE COLORI SET CODICE=CODICE WHERE CODICE='R'"},
    {"Persone",
     {"INSERT INTO PERSONE (CODICE) VALUES ('0001')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Persone, {"0001"}, b); },
     AvvisoRecord,
     "UPDATE PERSONE SET CODICE=CODICE WHERE CODICE='0001'"},
    {"Referti",
     {"INSERT INTO REFERTI (CODICE) VALUES ('41')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Referti, {"41"}, b); },
     AvvisoRecord,
     "UPDATE REFERTI SET CODICE=CODICE WHERE CODICE='41'"},
    {"TimbMul",
     {"INSERT INTO TIMBMUL (CODICE) VALUES ('T1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::TimbMul, {"T1"}, b, "Timbratura in uso"); },
     "Timbratura in uso",
     "UPDATE TIMBMUL SET CODICE=CODICE WHERE CODICE='T1'"},
    {"PrestStd",
     {"INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('S1')"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::PrestStd, {"S1"}, b); },
     AvvisoRecord,
     "UPDATE PRESTSTD SET CODICEPRESTAZIONE=CODICEPRESTAZIONE WHERE CODICEPRESTAZIONE='S1'"},
    {"Richiami",
     {"INSERT INTO RICHIAMI (ID) VALUES (4)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::Richiami, {"4"}, b); },
     AvvisoRecord,
     "UPDATE RICHIAMI SET ID=ID WHERE ID=4"},
    {"PrestCons",
     {"INSERT INTO PRESTAZCONSIGLIATE (ID) VALUES (5)"},
     [](TDataModuleCuravelF &d, bool b) { return d.CheckLock(Blocco::PrestCons, {"5"}, b); },
     AvvisoRecord,
     "UPDATE PRESTAZCONSIGLIATE SET ID=ID WHERE ID=5"},
};

// One window of a user: its context object and its data module.
struct Finestra {
    TTabXForm *tabX;
    // The data module is given the address of this cell, not the pointer in it, so the cell must
    // stay in place as long as dm lives. The unique_ptr and the declared destructor keep a
    // Finestra from being copied or moved.
    TTabXForm *cella;
    std::unique_ptr<TDataModuleCuravelF> dm;

    explicit Finestra(int utente)
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        tabX = new TTabXForm(nullptr, 0);
        tabX->SetUserPerNum(utente);
        cella = tabX;
        dm = std::make_unique<TDataModuleCuravelF>(nullptr, &cella);
        // the recommended services live on the main archive here
        EXPECT_TRUE(tabX->ConnettiDatabase3(ChiaveContesto::Archivio));
    }
    ~Finestra()
    {
        // The data module goes first because it refers to the context through cella. Left to the
        // member's own destruction, it would go after the body, when tabX is already deleted.
        dm.reset();
        delete tabX;
    }
};

// The first workstation: takes every kind of lock, each held by its guard,
// then commits or rolls back when told, and ends with its input.
const bool g_blocchi = RegistraModo("blocchi", [](CanalePostazione &c) {
    // The argument is the installation's host folder, passed by the test. It must be set before
    // the Finestra is built, since the context finds its databases from the program folder.
    ImpostaCartellaProgramma(c.argomenti.value(0));
    Finestra f(2);
    // Locks taken over any other protocol would not test two workstations on one server, so the
    // mode stops here. IBDatabase3 is checked too, because the recommended services are reached
    // through it.
    if (!f.tabX->IBDatabase1()->Connected() || Protocollo(f.tabX->IBDatabase1()) != "TCPv4" ||
        Protocollo(f.tabX->IBDatabase3()) != "TCPv4") {
        c.Rispondi("ERRORE", "archivi non raggiunti attraverso il server");
        return;
    }
    // Declared after f, so on every way out the guards are destroyed before the data module their
    // callbacks point to.
    std::vector<BloccoRiga> presi;
    for (const Tipo &t : kTipi) {
        // Keeping t by reference is sound because kTipi has static storage; the guard outlives
        // this loop and calls back when it releases.
        presi.push_back(BloccoRiga::Prendi([dm = f.dm.get(), &t](bool b) { return t.chiama(*dm, b); }));
        if (!presi.back()) {
            c.Rispondi("ERRORE", QStringLiteral("lock %1 non preso").arg(QString::fromLatin1(t.nome)));
            return;
        }
    }
    // Sent only once all the locks are held together. The test waits for this count, 21 with the
    // present table, before it tries any lock itself.
    c.Rispondi("PRESI", QString::number(presi.size()));
    for (QString comando = c.Leggi(); !comando.isEmpty(); comando = c.Leggi()) {
        // Commits the module's open transactions directly, not through the guards, which stay in
        // presi until the mode ends. This shows that the commit alone frees the rows.
        if (comando == "COMMIT") {
            for (IBTransaction *t : f.dm->findChildren<IBTransaction *>())
                if (auto *tr = dynamic_cast<TransazionePropria *>(t); tr && tr->InTransaction())
                    tr->Commit();
        } else if (comando == "ROLLBACK") {
            // Destroying the guards is what gives the locks up; no transaction is addressed here.
            presi.clear();
        }
        // Answered after the work is done, so a test that has read it knows the locks are already
        // released.
        c.Rispondi("FATTO");
    }
});

enum class Rilascio { Commit, Rollback, Kill9 };

struct CasoRilascio {
    const char *nome;
    Rilascio modo;
};

const CasoRilascio kRilasci[] = {
    {"Commit", Rilascio::Commit}, {"Rollback", Rilascio::Rollback}, {"Kill9", Rilascio::Kill9}};

// GoogleTest finds this by its name and prints the case's label instead of the bytes of the
// struct.
void PrintTo(const CasoRilascio &c, std::ostream *os) { *os << c.nome; }

class BlocchiTraPostazioni : public ConServer, public ::testing::WithParamInterface<CasoRilascio> {
protected:
    // True when a third party's no-wait update of every locked row goes through.
    bool tuttiLiberi(IBDatabase &terzo)
    {
        // A transaction of its own, so that the probes neither share nor disturb those of the two
        // workstations.
        TransazionePropria tr(nullptr, &terzo);
        // NoWait makes a held row fail at once; a waiting transaction would block the poll until
        // the holder ended. The parameters must be set before StartTransaction.
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        tr.StartTransaction();
        bool liberi = true;
        for (const Tipo &t : kTipi) {
            try {
                IBQuery q(nullptr, &terzo, &tr);
                q.SQL = {t.sonda};
                q.ExecSQL();
            } catch (const IBError &) {
                // One refusal settles the answer. Any IBError counts as a held row, so a probe
                // with wrong SQL would look like a lock that is never released.
                liberi = false;
                break;
            }
        }
        // Undoes the probes even when all went through; otherwise their own updates would keep the
        // rows from the second workstation.
        tr.Rollback();
        return liberi;
    }
};

// The holder as the second workstation is told it: both processes run here,
// as this user.
QString Titolare()
{
    // The effective user of the operating system, not the server's login. An unknown one gives an
    // empty name.
    const passwd *pw = ::getpwuid(::geteuid());
    // Starts with a space because it is joined straight to the warning, as in "Timbratura in uso
    // (utente su macchina)".
    return QStringLiteral(" (%1 su %2)")
        .arg(QString::fromLocal8Bit(pw ? pw->pw_name : ""), QSysInfo::machineHostName());
}

} // namespace

// Runs once for each way of releasing. The first workstation holds every kind while the second is
// refused each in turn; then the first lets go, and the second must get them all.
TEST_P(BlocchiTraPostazioni, IlSecondoRifiutatoFinoAlRilascio)
{
    Installazione inst;
    QStringList righe;
    for (const Tipo &t : kTipi)
        righe << t.righe;
    // The rows go in before the server takes over the archive, as this process's own engine is
    // refused a file that the server holds.
    EseguiSuFile(inst.archivio, righe);
    ServiInstallazione(inst);

    Postazione prima("blocchi", {inst.host});
    ASSERT_EQ(prima.Attendi("PRESI"), QString::number(std::size(kTipi)));

    Finestra seconda(1);
    ASSERT_EQ(Protocollo(seconda.tabX->IBDatabase1()), "TCPv4");
    for (const Tipo &t : kTipi) {
        SCOPED_TRACE(t.nome);
        // The expected message is queued before the call that shows it, and checked for each kind,
        // so a missing or different warning is traced to its kind.
        copione->Messaggio(t.avviso + Titolare());
        EXPECT_FALSE(MostraEsito(t.chiama(*seconda.dm, true)));
        VerificaCopione();
    }
    // The same lock through its free function. The result is not passed to MostraEsito, so no
    // message is queued for it.
    EXPECT_FALSE(BloccoAgeRig(seconda.dm.get(), "7", "09:05", "2", true));

    switch (GetParam().modo) {
    case Rilascio::Commit:
        prima.Scrivi("COMMIT");
        EXPECT_EQ(prima.Attendi("FATTO"), "");
        break;
    case Rilascio::Rollback:
        prima.Scrivi("ROLLBACK");
        EXPECT_EQ(prima.Attendi("FATTO"), "");
        break;
    case Rilascio::Kill9: {
        // The process gets no chance to run its guards or to answer, so there is no FATTO to wait
        // for.
        prima.Uccidi();
        // the server notices the connection is gone and rolls its work back
        IBDatabase terzo;
        terzo.DatabaseName = srv().NomeDatabase(inst.archivio);
        terzo.Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
        terzo.Open();
        // The server may notice the lost connection only after a while, so the probes are repeated
        // until all pass. Only then does the second workstation try again.
        EXPECT_TRUE(AttendiFinche([&] { return tuttiLiberi(terzo); }));
        break;
    }
    }

    for (const Tipo &t : kTipi) {
        SCOPED_TRACE(t.nome);
        EXPECT_TRUE(MostraEsito(t.chiama(*seconda.dm, true)));
        // Releases at once, so the second workstation never piles up locks while it goes through
        // the table.
        EXPECT_TRUE(t.chiama(*seconda.dm, false));
    }
    // A killed process has no orderly end to check.
    if (GetParam().modo != Rilascio::Kill9) {
        EXPECT_TRUE(prima.Termina());
    }
    EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();
}

// The label becomes the end of the test's name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rilasci, BlocchiTraPostazioni, ::testing::ValuesIn(kRilasci),
                         [](const auto &info) { return std::string(info.param.nome); });
