// A write of the accounting program's clients' table stays whole: all three
// files old or all three new whatever dies when, a refused rename puts the
// old files back, a code longer than its field is refused, another Unix user
// shares the lock, and the files keep their owner and mode.
#include "TabellaClienti.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "Postazione.h"
#include "platform/Paradox.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class ScritturaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TabellaParadox::SetAttesaBlocco(2000);
        cartella = dir.path() + "/CLIENTI";
        QDir().mkpath(cartella);
        clienti = cartella + "/CLIENTI.DB";
        CreaClienti(clienti);
    }
    QStringList nomiFile() const { return QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir dir;
    QString cartella, clienti;
};

// The write of the tests: a new client with its note, another's note changed,
// a third client deleted, in one session.
void scriviSessione(TabellaParadox &t)
{
    TabellaParadox::SessioneScrittura s(t);
    t.Append();
    t.SetValore("Codice", "C000031");
    t.SetValore("RagioneSociale", "Cliente 31");
    t.SetValore("Note", NotaCliente(31));
    t.Post();
    if (!t.FindKey({"C000002"}))
        throw ParadoxError("C000002 mancante");
    t.Edit();
    t.SetValore("Note", "Nota cambiata del cliente 2, più lunga del record");
    t.Post();
    if (!t.FindKey({"C000003"}))
        throw ParadoxError("C000003 mancante");
    t.Delete();
    s.Conferma();
}

// The writing workstation: stops for ever at the numbered file call, so that
// its parent kills it there; "fine" when the write ended first.
const bool g_scrittura = RegistraModo("paradox-scrittura", [](CanalePostazione &c) {
    TabellaParadox t;
    t.Apri(c.argomenti.value(0));
    ChiamateFile::Arma(c.argomenti.value(1).toInt(), [&c](int n) {
        c.Rispondi("PASSO", QString::number(n));
        for (;;)
            ::pause();
    });
    scriviSessione(t);
    ChiamateFile::Disarma();
    c.Rispondi("PASSO", "fine");
});

TEST_F(ScritturaTest, AWriterKilledAtAnyStepLeavesTheTableAllOldOrAllNew)
{
    const QStringList vecchie = RigheClienti(clienti);
    const auto originali = ContenutoCartella(cartella);
    QStringList nuove;
    {
        // the rows the write gives, on a copy
        QTemporaryDir altra;
        QFile::copy(clienti, altra.path() + "/CLIENTI.DB");
        QFile::copy(cartella + "/CLIENTI.PX", altra.path() + "/CLIENTI.PX");
        QFile::copy(cartella + "/CLIENTI.MB", altra.path() + "/CLIENTI.MB");
        TabellaParadox t;
        t.Apri(altra.path() + "/CLIENTI.DB");
        scriviSessione(t);
        nuove = RigheClienti(altra.path() + "/CLIENTI.DB");
    }
    ASSERT_NE(nuove, vecchie);
    const std::set<QString> attesi{"CLIENTI.DB", "CLIENTI.PX", "CLIENTI.MB", "CLIENTI.DB.lock"};
    int vecchieViste = 0, nuoveViste = 0;
    for (int passo = 1;; ++passo) {
        SCOPED_TRACE(passo);
        ASSERT_LT(passo, 60);
        for (const QString &n : nomiFile())
            QFile::remove(cartella + "/" + n);
        for (const auto &[nome, byte] : originali) {
            QFile f(cartella + "/" + nome);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(byte);
        }
        Postazione p("paradox-scrittura", {clienti, QString::number(passo)});
        const QString r = p.Attendi("PASSO", 60000);
        if (r == "fine") {
            EXPECT_TRUE(p.Termina());
            EXPECT_EQ(RigheClienti(clienti), nuove);
            const QStringList n = nomiFile();
            EXPECT_EQ(std::set<QString>(n.begin(), n.end()), attesi) << n.join(" ").toStdString();
            std::cout << "passi della scrittura: " << passo - 1 << std::endl;
            break;
        }
        ASSERT_EQ(r.toInt(), passo);
        p.Uccidi();
        // the next opening finishes or undoes what the dead writer left
        const QStringList lette = RigheClienti(clienti);
        if (lette == vecchie)
            ++vecchieViste;
        else if (lette == nuove)
            ++nuoveViste;
        else
            ADD_FAILURE() << "tabella mescolata: " << lette.join(", ").toStdString();
        const QStringList n = nomiFile();
        EXPECT_EQ(std::set<QString>(n.begin(), n.end()), attesi) << n.join(" ").toStdString();
        // and the table takes the next write
        TabellaParadox t;
        t.Apri(clienti);
        t.Append();
        t.SetValore("Codice", "C000077");
        t.Post();
        EXPECT_EQ(RigheClienti(clienti).size(), lette.size() + 1);
    }
    EXPECT_GT(vecchieViste, 0);
    EXPECT_GT(nuoveViste, 0);
}

// A rename refused (a file held open elsewhere): an error, the old three
// files as they were and nothing left behind; the write then goes through.
TEST_F(ScritturaTest, ARefusedRenamePutsTheOldFilesBack)
{
    for (const char *file : {"CLIENTI.MB", "CLIENTI.PX", "CLIENTI.DB"}) {
        SCOPED_TRACE(file);
        QDir(cartella).removeRecursively();
        QDir().mkpath(cartella);
        CreaClienti(clienti);
        const auto prima = FileCartella(cartella);
        const QStringList vecchie = RigheClienti(clienti);
        TabellaParadox t;
        t.Apri(clienti);
        ChiamateFile::Rifiuta(QStringLiteral("/") + file);
        try {
            scriviSessione(t);
            ADD_FAILURE() << "scritta";
        } catch (const ParadoxError &e) {
            EXPECT_TRUE(e.Messaggio().contains("CLIENTI.DB")) << e.Messaggio().toStdString();
            EXPECT_TRUE(e.Messaggio().contains(QString("impossibile sostituire"))) << e.Messaggio().toStdString();
        }
        ChiamateFile::Disarma();
        EXPECT_EQ(FileCartella(cartella), prima);
        EXPECT_EQ(RigheClienti(clienti), vecchie);
        EXPECT_EQ(t.RecordCount(), 30);
        scriviSessione(t);
        const QStringList dopo = RigheClienti(clienti);
        EXPECT_TRUE(dopo.contains("C000031=" + NotaCliente(31)));
        EXPECT_TRUE(dopo.contains("C000004=" + NotaCliente(4)));
        EXPECT_EQ(dopo.size(), 30);
    }
}

// Codes longer than the key field: refused by name, never cut into another
// client's code; blanks beyond a field are dropped.
TEST_F(ScritturaTest, ACodeLongerThanItsKeyFieldIsRefusedByName)
{
    const auto prima = FileCartella(cartella);
    TabellaParadox t;
    t.Apri(clienti);
    for (const char *codice : {"C000000001", "C000000002", "C000000001"}) {
        SCOPED_TRACE(codice);
        t.Append();
        t.SetValore("Codice", codice);
        try {
            t.Post();
            ADD_FAILURE() << "scritto";
        } catch (const ParadoxError &e) {
            EXPECT_EQ(e.Messaggio(), QString::fromUtf8("Il testo del campo Codice della tabella CLIENTI.DB è troppo "
                                                       "lungo: 10 caratteri, al massimo 7."));
        }
        t.Cancel();
    }
    EXPECT_FALSE(t.FindKey({"C000000"}));
    EXPECT_EQ(t.RecordCount(), 30);
    EXPECT_EQ(FileCartella(cartella), prima);
    {
        // in a session the other changes stay and are written
        TabellaParadox::SessioneScrittura s(t);
        t.Append();
        t.SetValore("Codice", "C000040");
        t.SetValore("Codice", "C000040     ");
        t.SetValore("RagioneSociale", QString::fromUtf8("Società Cooperativa Sanitaria Valtellinese"));
        t.Post();
        t.Append();
        t.SetValore("Codice", "C0000400");
        EXPECT_THROW(t.Post(), ParadoxError);
        t.Cancel();
        s.Conferma();
    }
    // any other text is cut to its field, in the row held as in the file
    ASSERT_TRUE(t.FindKey({"C000040"}));
    EXPECT_EQ(t.Testo("RagioneSociale"), QString::fromUtf8("Società Cooperativa Sanitaria "));
    EXPECT_EQ(RigheClienti(clienti).size(), 31);
    TabellaParadox riletta;
    riletta.Apri(clienti);
    ASSERT_TRUE(riletta.FindKey({"C000040"}));
    EXPECT_EQ(riletta.Testo("RagioneSociale"), QString::fromUtf8("Società Cooperativa Sanitaria "));
    // nor does a new table take one
    EXPECT_THROW(
        TabellaParadox::Crea(cartella + "/NUOVA.DB", {{"Codice", TipoCampoParadox::Alfa, 3}}, 1, {{QVariant("ABCD")}}),
        ParadoxError);
    EXPECT_FALSE(QFile::exists(cartella + "/NUOVA.DB"));
}

mode_t modo(const QString &f)
{
    struct stat st {};
    ::stat(QFile::encodeName(f).constData(), &st);
    return st.st_mode & 07777;
}

uid_t proprietario(const QString &f)
{
    struct stat st {};
    ::stat(QFile::encodeName(f).constData(), &st);
    return st.st_uid;
}

// The replaced files keep the owner, group and mode of the files they
// replace; the lock file is open to every user whatever the umask.
TEST_F(ScritturaTest, ReplacedFilesKeepTheirOwnerAndModeAndTheLockIsShared)
{
    const bool root = ::geteuid() == 0;
    const uid_t nessuno = 65534;
    QDir(cartella).removeRecursively();
    QDir().mkpath(cartella);
    const mode_t umaskPrima = ::umask(022);
    CreaClienti(clienti);
    for (const char *f : {"/CLIENTI.DB", "/CLIENTI.PX", "/CLIENTI.MB"}) {
        ::chmod(QFile::encodeName(cartella + f).constData(), 0666);
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(cartella + f).constData(), nessuno, gid_t(-1)), 0);
        }
    }
    QFile::remove(clienti + ".lock");
    TabellaParadox t;
    t.Apri(clienti);
    t.Append();
    t.SetValore("Codice", "C000031");
    t.SetValore("Note", NotaCliente(31));
    t.Post();
    ::umask(umaskPrima);
    for (const char *f : {"/CLIENTI.DB", "/CLIENTI.PX", "/CLIENTI.MB"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(modo(cartella + f), mode_t(0666));
        if (root) {
            EXPECT_EQ(proprietario(cartella + f), nessuno);
        }
    }
    EXPECT_EQ(modo(clienti + ".lock"), mode_t(0666));
}

// The second user's workstation, run as that user by runuser.
// A new table's files hold only what the layer and pxlib wrote: the heap
// left dirty with two different patterns before each creation, the files
// come out the same byte for byte, but for the table's update time, which
// pxlib stamps with the clock (the two creations may fall in two seconds).
// Small blocks freed last are the next ones handed out, so the header pxlib
// builds in memory is made from them.
TEST_F(ScritturaTest, ANewTableCarriesNoBytesOfTheHeap)
{
    auto crea = [&](unsigned char sporco) {
        for (size_t dim = 8; dim <= 1024; dim += 8) {
            void *blocchi[7];
            for (void *&b : blocchi) {
                b = std::malloc(dim);
                std::memset(b, sporco, dim);
            }
            for (void *b : blocchi)
                std::free(b);
        }
        for (const QString &f : nomiFile())
            QFile::remove(cartella + "/" + f);
        CreaClienti(clienti);
        QByteArray byte;
        for (const QString &f : nomiFile()) {
            QFile file(cartella + "/" + f);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
            QByteArray contenuto = file.readAll();
            // the data header's update time, after the 0x58 bytes of the main header
            constexpr qsizetype kOraAggiornamento = 0x58 + 8;
            if (f.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive) && contenuto.size() >= kOraAggiornamento + 4)
                contenuto.replace(kOraAggiornamento, 4, QByteArray(4, '\0'));
            byte += f.toLatin1() + ":" + contenuto;
        }
        return byte;
    };
    const QByteArray primo = crea(0x11);
    const QByteArray secondo = crea(0xEE);
    ASSERT_EQ(primo.size(), secondo.size());
    for (qsizetype i = 0; i < primo.size(); ++i)
        ASSERT_EQ(primo[i], secondo[i]) << "byte " << i;
}

TEST(DISABLED_SecondoUtente, Scrive)
{
    const QString percorso = qEnvironmentVariable("CURAVEL_PARADOX_SECONDO");
    ASSERT_FALSE(percorso.isEmpty());
    TabellaParadox::SetAttesaBlocco(5000);
    TabellaParadox t;
    t.Apri(percorso);
    t.Append();
    t.SetValore("Codice", "C000041");
    t.SetValore("Note", NotaCliente(41));
    t.Post();
    TabellaParadox::SessioneScrittura s(t);
    ASSERT_TRUE(t.FindKey({"C000002"}));
    t.Delete();
    s.Conferma();
}

// root locks and writes first, then another Unix user, then root again.
TEST_F(ScritturaTest, ASecondUnixUserLocksAndWritesAfterRoot)
{
    const QString runuser = QStandardPaths::findExecutable("runuser");
    if (::geteuid() != 0 || runuser.isEmpty())
        GTEST_SKIP() << "serve root e runuser";
    QTemporaryDir comune(QDir::tempPath() + "/paradox-utenti-XXXXXX");
    ASSERT_TRUE(comune.isValid());
    ::chmod(QFile::encodeName(comune.path()).constData(), 0777);
    const QString tabella = comune.path() + "/CLIENTI.DB";
    const mode_t umaskPrima = ::umask(022);
    CreaClienti(tabella);
    {
        TabellaParadox t;
        t.Apri(tabella);
        t.Append();
        t.SetValore("Codice", "C000031");
        t.Post();
    }
    ::umask(umaskPrima);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(runuser, {"-u", "nobody", "--", "env", "CURAVEL_PARADOX_SECONDO=" + tabella, "TMPDIR=/tmp",
                      QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
                      "--gtest_filter=DISABLED_SecondoUtente.Scrive"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    QStringList righe = RigheClienti(tabella);
    EXPECT_TRUE(righe.contains("C000041=" + NotaCliente(41)));
    EXPECT_FALSE(righe.contains("C000002=" + NotaCliente(2)));
    TabellaParadox t;
    t.Apri(tabella);
    t.Append();
    t.SetValore("Codice", "C000042");
    t.Post();
    EXPECT_EQ(RigheClienti(tabella).size(), 32);
}

} // namespace
