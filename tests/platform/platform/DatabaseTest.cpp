#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "Installazione.h"
#include "platform/IBDatabase.h"

using namespace curavel;

TEST(Database, CreaScriveLegge)
{
    QTemporaryDir dir;
    IBDatabase db;
    db.DatabaseName = dir.filePath("a.fdb");
    db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    EseguiScriptSQL(db, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), C CHAR(5), D DATE, N "
                        "NUMERIC(15,2), M BLOB SUB_TYPE 1);\n");
    TransazionePropria tr(nullptr, &db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO T (ID, NOME, C, D, N, M)", "VALUES (:ID, :NOME, :C, :D, :N, :M)"};
    for (int i = 1; i <= 3; ++i) {
        q.SetParam("ID", i);
        q.SetParam("NOME", QString("nome l'%1 è").arg(i));
        q.SetParam("C", "ab");
        q.SetParam("D", QDate(2026, 12, i));
        q.SetParam("N", 1.25 * i);
        q.SetParam("M", i == 2 ? QVariant() : QVariant(QString("memo %1").arg(i)));
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
    }
    tr.Commit();
    q.SQL = {"SELECT * FROM T ORDER BY ID"};
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NOME").AsString(), QString("nome l'1 è"));
    EXPECT_EQ(q.FieldByName("C").AsString(), QString("ab"));
    EXPECT_EQ(q.FieldByName("D").AsDate(), QDate(2026, 12, 1));
    EXPECT_EQ(q.FieldByName("N").AsString(), QString("1,25"));
    EXPECT_EQ(q.FieldByName("M").AsString(), QString("memo 1"));
    q.Next();
    EXPECT_TRUE(q.FieldByName("M").IsNull());
    q.Last();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
    q.Prior();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Locate({"NOME"}, {"NOME L'3"}, true, true));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
    EXPECT_FALSE(q.Locate({"ID"}, {99}));
    tr.Commit();
    EXPECT_FALSE(q.Active());
}

// A query read only forwards gives every row and value as the buffered one
// (exact amounts too), and refuses to go back.
TEST(Database, SoloAvantiLeggeLeStesseRighe)
{
    QTemporaryDir dir;
    IBDatabase db;
    db.DatabaseName = dir.filePath("s.fdb");
    test::CreaDatabase(db.DatabaseName, {});
    db.Open();
    EseguiScriptSQL(db, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), N NUMERIC(15,2));\n"
                        "INSERT INTO T VALUES (1, 'uno', 1.25);\nINSERT INTO T VALUES (2, NULL, 0.1);\n"
                        "INSERT INTO T VALUES (3, 'tre', NULL);\n");
    TransazionePropria tr(nullptr, &db);
    auto leggi = [&](bool soloAvanti) {
        IBQuery q(nullptr, &db, &tr);
        q.SoloAvanti = soloAvanti;
        q.SQL = {"SELECT * FROM T ORDER BY ID"};
        QStringList righe;
        for (q.Open(); !q.Eof(); q.Next())
            righe << q.Fields(0).AsString() + '|' + q.Fields(1).AsString() + '|' + q.Fields(1).Value().toString() +
                         '|' + q.Fields(2).AsImporto().Testo();
        if (soloAvanti) {
            EXPECT_FALSE(q.MoveTo(0));
            q.Prior();
            EXPECT_TRUE(q.Bof());
        }
        return righe;
    };
    const QStringList tutte = leggi(false);
    EXPECT_EQ(tutte.size(), 3);
    EXPECT_EQ(leggi(true), tutte);
}

// Rows are kept as bytes over many blocks and made into values when read:
// every row reads back the same going forwards, backwards and by position,
// NULLs, CHAR blanks, binary bytes and exact amounts included.
TEST(Database, RigheTenuteSiRileggonoInOgniOrdine)
{
    QTemporaryDir dir;
    IBDatabase db;
    db.DatabaseName = dir.filePath("a.fdb");
    db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    EseguiScriptSQL(db, "CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY, T VARCHAR(200), C CHAR(4), "
                        "B CHAR(3) CHARACTER SET OCTETS, N NUMERIC(15,2), O TIMESTAMP);\n"
                        "SET TERM ^ ;\n"
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000) DO BEGIN "
                        "INSERT INTO R VALUES (:I, IIF(MOD(:I, 7) = 0, NULL, LPAD('', MOD(:I, 150), 'x') || :I), "
                        "IIF(MOD(:I, 2) = 0, 'a', 'bb'), 'z', :I * 0.01 + 0.01, "
                        "DATEADD(:I MINUTE TO TIMESTAMP '2026-01-01 08:00')); I = I + 1; END END^\n"
                        "SET TERM ; ^\n");
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT * FROM R ORDER BY ID"};
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3000);
    auto verifica = [&](int i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q.FieldByName("ID").AsInteger(), i);
        if (i % 7 == 0)
            EXPECT_TRUE(q.FieldByName("T").IsNull());
        else
            EXPECT_EQ(q.FieldByName("T").AsString(), QString(i % 150, 'x') + QString::number(i));
        EXPECT_EQ(q.FieldByName("C").AsString(), i % 2 ? QString("bb") : QString("a"));
        const QByteArray b = q.FieldByName("B").Value().toByteArray();
        EXPECT_EQ(b.size(), 3);
        EXPECT_EQ(b.left(1), QByteArray("z"));
        EXPECT_EQ(q.FieldByName("N").AsImporto(), Importo::DaScalato(i + 1, -2));
        EXPECT_EQ(q.FieldByName("O").AsDateTime(), QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(60 * i));
        EXPECT_EQ(q.ValoreRiga(i, 0).toInt(), i);
    };
    q.Last();
    for (int i = 2999; i >= 0; --i, q.Prior())
        verifica(i);
    for (int i : {1500, 0, 2999, 7}) {
        ASSERT_TRUE(q.MoveTo(i));
        verifica(i);
    }
    EXPECT_TRUE(q.Locate({"T"}, {"xxxxx5"}));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 5);
    tr.Commit();
}

// Two workstations on one archive: a row held by another process refuses a
// no-wait update at once, as a lock conflict; released, the update goes through.
TEST(Database, LockDiUnAltroProcessoSiVedeSubito)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("l.fdb");
    {
        IBDatabase db;
        db.DatabaseName = file;
        db.CreateDatabase();
        EseguiScriptSQL(db, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO T VALUES (1);\n");
    }
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"UPDATE T SET ID=ID WHERE ID=1"};
    {
        test::LockEsterno altro(file, "UPDATE T SET ID=ID WHERE ID=1");
        tr.StartTransaction();
        QElapsedTimer t;
        t.start();
        try {
            q.ExecSQL();
            FAIL() << "atteso un conflitto di lock";
        } catch (const IBError &e) {
            EXPECT_TRUE(e.ConflittoLock()) << e.Messaggio().toStdString();
            EXPECT_FALSE(e.Messaggio().isEmpty());
        }
        tr.Rollback();
    }
    tr.StartTransaction();
    EXPECT_NO_THROW(q.ExecSQL());
    tr.Commit();
}

TEST(Database, ErroriPortanoIlTestoDiFirebird)
{
    QTemporaryDir dir;
    IBDatabase db;
    db.DatabaseName = dir.filePath("e.fdb");
    db.CreateDatabase();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT * FROM TABELLA_CHE_NON_ESISTE"};
    try {
        q.Open();
        FAIL();
    } catch (const IBError &e) {
        EXPECT_TRUE(e.Messaggio().contains("TABELLA_CHE_NON_ESISTE")) << e.Messaggio().toStdString();
        EXPECT_EQ(e.SQLCode(), -204);
        EXPECT_FALSE(e.ConflittoLock());
    }
    QFile f("Errore.sql");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("TABELLA_CHE_NON_ESISTE"));
}

TEST(Database, AperturaDiUnFileCheNonEsisteFallisceSenzaCrearlo)
{
    QTemporaryDir dir;
    IBDatabase db;
    db.DatabaseName = dir.filePath("manca.fdb");
    const Esito aperto = db.TryOpen();
    EXPECT_FALSE(aperto);
    EXPECT_FALSE(aperto.Testo().isEmpty());
    EXPECT_FALSE(QFile::exists(db.DatabaseName));
}

// ---------------------------------------------------------------- failed statements

namespace {

// A fresh database with one table, and the text of the last "Errore.sql".
struct ConArchivio : ::testing::Test {
    QTemporaryDir dir;
    IBDatabase db;

    void SetUp() override
    {
        db.DatabaseName = dir.filePath("e.fdb");
        test::CreaDatabase(db.DatabaseName, {});
        db.Open();
        EseguiScriptSQL(db,
                        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), D DATE, N NUMERIC(15,2));\n"
                        "INSERT INTO T (ID, NOME) VALUES (1, 'primo');\n");
        QFile::remove("Errore.sql");
    }
    static QString errore(const QString &cartella = QString())
    {
        QFile f(cartella.isEmpty() ? QStringLiteral("Errore.sql") : cartella + "/Errore.sql");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int conta(const QString &sql)
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

} // namespace

// The query itself leaves the failed statement in "Errore.sql", whether the
// engine refused to prepare it, to run it or to open it, with the values bound
// to it written in as literals; a name inside a literal or a comment stays.
TEST_F(ConArchivio, IstruzioneFallitaScrittaConIValori)
{
    struct Caso {
        const char *nome;
        QStringList sql;
        bool apri;
        const char *atteso;
    } casi[] = {
        {"preparazione",
         {"SELECT * FROM MANCA", "WHERE A=:A AND B=:B AND C=:C AND E=:E AND F=':A' -- :B"},
         true,
         "SELECT * FROM MANCA\r\nWHERE A='l''uno' AND B=12.5 AND C='10/03/2025' AND E=NULL AND F=':A' -- :B"},
        {"esecuzione",
         {"INSERT INTO T (ID, NOME, D, N)", "VALUES (:ID, :A, :C, :E)"},
         false,
         "INSERT INTO T (ID, NOME, D, N)\r\nVALUES (1, 'l''uno', '10/03/2025', NULL)"},
        // a text too long for its column, refused as the cursor opens
        {"apertura",
         {"SELECT ID FROM T", "WHERE ID=:ID AND NOME=:LUNGO"},
         true,
         "SELECT ID FROM T\r\nWHERE ID=1 AND NOME='xxxxxxxxxxxxxxxxxxxxx'"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove("Errore.sql");
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = c.sql;
        q.SetParam("ID", 1);
        q.SetParam("A", "l'uno");
        q.SetParam("B", 12.5);
        q.SetParam("C", QDate(2025, 10, 3));
        q.SetParam("E", QVariant());
        q.SetParam("LUNGO", QString(21, 'x'));
        EXPECT_THROW(c.apri ? q.Open() : q.ExecSQL(), IBError);
        EXPECT_EQ(errore(), QString::fromUtf8(c.atteso));
        EXPECT_EQ(q.TestoConValori(), QString::fromUtf8(c.atteso));
    }
}

// A text too long for its column is refused before it leaves, and is written
// like any failure; a query given its own folder writes there; a statement
// the engine took but the caller counts as failed is written on request.
TEST_F(ConArchivio, ErroreNellaCartellaDellaQueryOSuRichiesta)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"UPDATE T SET NOME=:NOME WHERE ID=:ID"};
    q.SetParam("NOME", QString(21, 'x'));
    q.SetParam("ID", 1);
    EXPECT_THROW(q.ExecSQL(), IBError);
    EXPECT_EQ(errore(), "UPDATE T SET NOME='" + QString(21, 'x') + "' WHERE ID=1");

    QFile::remove("Errore.sql");
    QTemporaryDir altrove;
    q.CartellaErrore = altrove.path();
    EXPECT_THROW(q.ExecSQL(), IBError);
    EXPECT_FALSE(QFile::exists("Errore.sql"));
    EXPECT_EQ(errore(altrove.path()), "UPDATE T SET NOME='" + QString(21, 'x') + "' WHERE ID=1");

    q.SetParam("NOME", "nuovo");
    q.SetParam("ID", 99);
    q.ExecSQL();
    ASSERT_EQ(q.RowsAffected(), 0);
    q.ScriviErrore();
    EXPECT_EQ(errore(altrove.path()), "UPDATE T SET NOME='nuovo' WHERE ID=99");
}

// "Errore.sql" holds clients' data: it is readable by its owner only, also
// when an older one was readable by all, and never written through a link
// or into a file that has another name too.
TEST_F(ConArchivio, ErroreSoloPerIlProprietarioMaiAttraversoUnCollegamento)
{
    QTemporaryDir cartella;
    const QString errore = cartella.filePath("Errore.sql"), bersaglio = cartella.filePath("altro.txt");
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT * FROM MANCA"};
    q.CartellaErrore = cartella.path();
    const auto permessi = [](const QString &p) {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const auto scriviFile = [](const QString &p, const char *testo, int modo) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode_t(modo)), 0);
    };

    EXPECT_THROW(q.Open(), IBError);
    EXPECT_EQ(permessi(errore), 0600);
    EXPECT_EQ(ConArchivio::errore(cartella.path()), "SELECT * FROM MANCA");

    scriviFile(errore, "un testo piu lungo dell'errore", 0644);
    EXPECT_THROW(q.Open(), IBError);
    EXPECT_EQ(permessi(errore), 0600);
    EXPECT_EQ(ConArchivio::errore(cartella.path()), "SELECT * FROM MANCA");

    const QByteArray da = QFile::encodeName(bersaglio), a = QFile::encodeName(errore);
    const struct {
        const char *nome;
        std::function<bool()> collega;
    } collegamenti[] = {
        {"simbolico", [&] { return ::symlink(da.constData(), a.constData()) == 0; }},
        {"fisico", [&] { return ::link(da.constData(), a.constData()) == 0; }},
    };
    for (const auto &c : collegamenti) {
        SCOPED_TRACE(c.nome);
        QFile::remove(errore);
        scriviFile(bersaglio, "intatto", 0644);
        ASSERT_TRUE(c.collega());
        EXPECT_THROW(q.Open(), IBError);
        QFile f(bersaglio);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("intatto"));
        EXPECT_EQ(permessi(bersaglio), 0644);
    }
}

// ---------------------------------------------------------------- private reads

// A private read sees what was committed when it began, never what another
// transaction has pending nor what is committed after it began.
TEST_F(ConArchivio, LetturaIsolataVedeSoloIlCommesso)
{
    TransazionePropria scrittura(nullptr, &db);
    IBQuery ins(nullptr, &db, &scrittura);
    ins.SQL = {"INSERT INTO T (ID, NOME) VALUES (2, 'secondo')"};
    ins.ExecSQL();
    {
        LetturaIsolata prima(&db);
        EXPECT_EQ(prima.Apri({"SELECT COUNT(*) FROM T"}).Fields(0).AsInteger(), 1);
        scrittura.Commit();
        EXPECT_EQ(prima.Apri({"SELECT COUNT(*) FROM T WHERE ID=:ID"}, {{"ID", 2}}).Fields(0).AsInteger(), 0);
    }
    LetturaIsolata dopo(&db);
    IBQuery &q = dopo.Apri({"SELECT NOME FROM T WHERE ID=:ID"}, {{"ID", 2}});
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), "secondo");
}

// The private transaction ends with the read: committed when the scope ends
// normally, rolled back when a throw leaves it; none is left open either way.
TEST_F(ConArchivio, LetturaIsolataRestituisceLaTransazione)
{
    TransazionePropria tr(nullptr, &db);
    auto transazioniAperte = [&] {
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID=CURRENT_CONNECTION"};
        q.Open();
        const int n = q.Fields(0).AsInteger();
        tr.Commit();
        return n;
    };
    const int prima = transazioniAperte();
    for (const bool lancia : {true, false}) {
        SCOPED_TRACE(lancia);
        try {
            LetturaIsolata l(&db);
            EXPECT_TRUE(l.Transazione().InTransaction());
            EXPECT_EQ(transazioniAperte(), prima + 1);
            IBQuery w(nullptr, &db, &l.Transazione());
            w.SQL = {"INSERT INTO T (ID) VALUES (:ID)"};
            w.SetParam("ID", lancia ? 10 : 11);
            w.ExecSQL();
            if (lancia)
                throw std::runtime_error("interrotta");
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(transazioniAperte(), prima);
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID=10"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID=11"), 1);
}

// A look-up kept prepared is one statement of the attachment, run in each
// read's transaction: it reads what that transaction sees as it runs (a
// rename committed a moment ago, in a read-committed one), never a value
// kept. Its statement goes as the attachment closes and is prepared again
// at the next read after reopening; with no attachment the read fails.
TEST_F(ConArchivio, LetturaRiusataUnaIstruzioneInOgniTransazione)
{
    const QStringList sql = {"SELECT NOME FROM T", "WHERE ID=CAST(:ID AS INTEGER)"};
    const auto nome = [&](IBTransaction *tr, int id) {
        LetturaRiusata l(&db, tr, sql);
        const IBQuery &q = l.Apri({{"ID", id}});
        return q.Eof() ? QStringLiteral("-") : q.Fields(0).AsString();
    };
    // the attachment's prepared statements of that text, as the engine lists them
    const auto istruzioni = [&] {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT LIST(MON$STATEMENT_ID) FROM MON$STATEMENTS",
                 "WHERE MON$ATTACHMENT_ID=CURRENT_CONNECTION AND MON$SQL_TEXT STARTING WITH 'SELECT NOME FROM T'"};
        q.Open();
        return q.Fields(0).AsString();
    };
    const auto scrivi = [&](const QString &testo) {
        TransazionePropria w(nullptr, &db);
        IBQuery q(nullptr, &db, &w);
        q.SQL = {testo};
        q.ExecSQL();
        w.Commit();
    };
    std::unique_ptr<TransazionePropria> lista(TransazioneLista(nullptr, &db));
    lista->Assicura();
    TransazionePropria istantanea(nullptr, &db);
    istantanea.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    istantanea.StartTransaction();
    EXPECT_EQ(nome(lista.get(), 1), "primo");
    EXPECT_EQ(nome(&istantanea, 1), "primo");
    const QString una = istruzioni();
    EXPECT_FALSE(una.isEmpty());
    EXPECT_FALSE(una.contains(','));

    scrivi("UPDATE T SET NOME='rinominato' WHERE ID=1");
    scrivi("INSERT INTO T (ID, NOME) VALUES (2, 'secondo')");
    EXPECT_EQ(nome(lista.get(), 1), "rinominato");
    EXPECT_EQ(nome(lista.get(), 2), "secondo");
    EXPECT_EQ(nome(&istantanea, 1), "primo");
    EXPECT_EQ(nome(&istantanea, 2), "-");
    {
        TransazionePropria nuova(nullptr, &db);
        EXPECT_EQ(nome(&nuova, 2), "secondo");
    }
    EXPECT_EQ(istruzioni(), una);

    lista.reset();
    db.Close();
    EXPECT_THROW(nome(&istantanea, 1), IBError);
    db.Open();
    TransazionePropria dopo(nullptr, &db);
    EXPECT_EQ(nome(&dopo, 1), "rinominato");
}

// ---------------------------------------------------------------- guarded writes

// A guarded write is kept only when confirmed: a throw or an early return
// rolls it back. A retaining guard leaves the transaction running for the
// window's datasets; a closing one ends it either way.
TEST_F(ConArchivio, GuardiaScritturaConfermaOAnnulla)
{
    struct Caso {
        const char *nome;
        GuardiaScrittura::Fine fine;
        enum { Conferma, Eccezione, Ritorno } uscita;
        bool resta;
        bool inTransazione;
    };
    const Caso casi[] = {
        {"trattenendo, confermata", GuardiaScrittura::Fine::Trattenendo, Caso::Conferma, true, true},
        {"trattenendo, eccezione", GuardiaScrittura::Fine::Trattenendo, Caso::Eccezione, false, true},
        {"trattenendo, ritorno", GuardiaScrittura::Fine::Trattenendo, Caso::Ritorno, false, true},
        {"chiudendo, confermata", GuardiaScrittura::Fine::Chiudendo, Caso::Conferma, true, false},
        {"chiudendo, eccezione", GuardiaScrittura::Fine::Chiudendo, Caso::Eccezione, false, false},
    };
    int id = 100;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        TransazionePropria tr(nullptr, &db);
        IBQuery w(nullptr, &db, &tr);
        w.SQL = {"INSERT INTO T (ID) VALUES (:ID)"};
        ++id;
        auto scrivi = [&] {
            GuardiaScrittura g(&tr, c.fine);
            EXPECT_TRUE(tr.InTransaction());
            w.SetParam("ID", id);
            w.ExecSQL();
            if (c.uscita == Caso::Eccezione)
                throw std::runtime_error("interrotta");
            if (c.uscita == Caso::Ritorno)
                return;
            g.Conferma();
        };
        try {
            scrivi();
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(tr.InTransaction(), c.inTransazione);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID=%1").arg(id)), c.resta ? 1 : 0);
    }
}

// The rollback of a guard left by an error of the engine itself (a refused
// insert) leaves the transaction usable for the next write.
TEST_F(ConArchivio, GuardiaScritturaDopoUnErroreDelMotore)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery w(nullptr, &db, &tr);
    w.SQL = {"INSERT INTO T (ID) VALUES (:ID)"};
    try {
        GuardiaScrittura g(&tr);
        w.SetParam("ID", 50);
        w.ExecSQL();
        w.SetParam("ID", 1); // the key is taken
        w.ExecSQL();
        g.Conferma();
        ADD_FAILURE() << "la chiave doppia passa";
    } catch (const IBError &) {
    }
    {
        GuardiaScrittura g(&tr);
        w.SetParam("ID", 51);
        w.ExecSQL();
        g.Conferma();
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID IN (50, 51)"), 1);
}

// While a guard is open its transaction is ended only by it: a commit by
// hand is refused and commits nothing, a rollback by hand dooms the guard, so
// that what it wrote before or after is never committed; the guard's own
// Conferma then throws, and the transaction serves the next write. Without a
// guard the hand ends work as always.
TEST_F(ConArchivio, FineAManoDentroUnaGuardia)
{
    struct Caso {
        const char *nome;
        void (*fine)(TransazionePropria &);
        bool rifiutata;
    } casi[] = {{"Commit", [](TransazionePropria &t) { t.Commit(); }, true},
                {"CommitRetaining", [](TransazionePropria &t) { t.CommitRetaining(); }, true},
                {"Rollback", [](TransazionePropria &t) { t.Rollback(); }, false},
                {"RollbackRetaining", [](TransazionePropria &t) { t.RollbackRetaining(); }, false}};
    int id = 300;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        TransazionePropria tr(nullptr, &db);
        IBQuery w(nullptr, &db, &tr);
        w.SQL = {"INSERT INTO T (ID) VALUES (:ID)"};
        const int primo = ++id, secondo = ++id;
        {
            GuardiaScrittura g(&tr);
            EXPECT_TRUE(tr.InScrittura());
            w.SetParam("ID", primo);
            w.ExecSQL();
            if (c.rifiutata)
                EXPECT_THROW(c.fine(tr), IBError);
            else
                c.fine(tr);
            tr.Assicura();
            w.SetParam("ID", secondo);
            w.ExecSQL();
            EXPECT_THROW(g.Conferma(), IBError);
        }
        EXPECT_FALSE(tr.InScrittura());
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID IN (%1, %2)").arg(primo).arg(secondo)), 0);
        // the guard's scope over, the transaction writes and ends as before
        tr.Assicura();
        w.SetParam("ID", primo);
        w.ExecSQL();
        c.fine(tr);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID=%1").arg(primo)), c.rifiutata ? 1 : 0);
        GuardiaScrittura g(&tr);
        w.SetParam("ID", secondo);
        w.ExecSQL();
        g.Conferma();
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID=%1").arg(secondo)), 1);
    }
}

// A transaction statement typed as SQL text is refused before it runs, however
// written: inside a guard it would commit the guard's earlier writes (and
// leave the guard ending a transaction that is gone). The guard's write is
// untouched and commits with it; a savepoint, which ends nothing, still runs.
TEST_F(ConArchivio, TransazioneComeTestoRifiutata)
{
    const char *testi[] = {
        "COMMIT", "commit work", "COMMIT WORK RETAIN", "/* fine */ ROLLBACK", "rollback retain",
        "SET TRANSACTION READ COMMITTED", "\n  Set Transaction Snapshot",
        // an autonomous transaction commits its own write under the guard
        "EXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO INSERT INTO T (ID) VALUES (499); END",
        "execute block as begin in /* x */ autonomous\n transaction do insert into T (ID) values (498); end",
        "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'INSERT INTO T (ID) VALUES (497)' "
        "WITH AUTONOMOUS TRANSACTION; END"};
    int id = 400;
    for (const char *testo : testi) {
        SCOPED_TRACE(testo);
        TransazionePropria tr(nullptr, &db);
        IBQuery w(nullptr, &db, &tr), fine(nullptr, &db, &tr);
        w.SQL = {"INSERT INTO T (ID) VALUES (:ID)"};
        fine.SQL = {QString::fromUtf8(testo)};
        GuardiaScrittura g(&tr);
        w.SetParam("ID", ++id);
        w.ExecSQL();
        try {
            fine.ExecSQL();
            ADD_FAILURE() << "eseguita";
        } catch (const IBError &e) {
            EXPECT_TRUE(e.Messaggio().startsWith("Istruzione rifiutata: una transazione non si apre né si chiude "
                                                 "con un testo SQL"))
                << e.Messaggio().toStdString();
        }
        EXPECT_TRUE(tr.InScrittura());
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID=%1").arg(id)), 0);
        g.Conferma();
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID=%1").arg(id)), 1);
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID BETWEEN 497 AND 499")), 0);
    TransazionePropria tr(nullptr, &db);
    IBQuery punto(nullptr, &db, &tr);
    punto.SQL = {"SAVEPOINT P1"};
    EXPECT_NO_THROW(punto.ExecSQL());
    // the words in a literal or a comment are no autonomous transaction
    IBQuery blocco(nullptr, &db, &tr);
    blocco.SQL = {"EXECUTE BLOCK AS DECLARE S VARCHAR(40) = 'IN AUTONOMOUS TRANSACTION'; BEGIN "
                  "/* WITH AUTONOMOUS TRANSACTION */ END"};
    EXPECT_NO_THROW(blocco.ExecSQL());
}

// A guard inside another on the same transaction joins it: its Conferma
// commits nothing, the outer one's commits both writes; a guard already
// ended is no outer guard. An inner rollback ends the whole and dooms the
// outer: what the outer writes after it is not committed either, its
// Conferma throws, and the transaction serves the next write.
TEST_F(ConArchivio, GuardiaScritturaAnnidataSiUnisceAllEsterna)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery w(nullptr, &db, &tr);
    w.SQL = {"INSERT INTO T (ID) VALUES (:ID)"};
    auto scrivi = [&](int id) {
        w.SetParam("ID", id);
        w.ExecSQL();
    };
    {
        GuardiaScrittura esterna(&tr);
        EXPECT_FALSE(esterna.Interna());
        scrivi(60);
        {
            GuardiaScrittura interna(&tr);
            EXPECT_TRUE(interna.Interna());
            scrivi(61);
            interna.Conferma();
        }
        EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID IN (60, 61)"), 0) << "l'interna ha confermato";
        esterna.Conferma();
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID IN (60, 61)"), 2);
    {
        GuardiaScrittura prima(&tr);
        prima.Conferma();
        GuardiaScrittura seconda(&tr);
        EXPECT_FALSE(seconda.Interna());
        scrivi(62);
        seconda.Conferma();
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID=62"), 1);
    struct Caso {
        const char *nome;
        std::function<void(GuardiaScrittura &)> fineInterna;
    } casi[] = {{"uscita senza conferma", [](GuardiaScrittura &) {}},
                {"annullata", [](GuardiaScrittura &g) { g.Annulla(); }}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        {
            GuardiaScrittura esterna(&tr);
            scrivi(80);
            {
                GuardiaScrittura interna(&tr);
                scrivi(81);
                c.fineInterna(interna);
            }
            scrivi(82);
            EXPECT_THROW(esterna.Conferma(), IBError);
        }
        EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID IN (80, 81, 82)"), 0);
        // a later write of the transaction is its own
        GuardiaScrittura g(&tr);
        scrivi(83);
        g.Conferma();
        EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID=83"), 1);
        GuardiaScrittura pulizia(&tr);
        w.SQL = {"DELETE FROM T WHERE ID=83"};
        w.ExecSQL();
        pulizia.Conferma();
        w.SQL = {"INSERT INTO T (ID) VALUES (:ID)"};
    }
}

// Back to a savepoint: what came after it goes, what came before stays; the
// transaction goes on.
TEST_F(ConArchivio, SavepointTogliePoiTieneIlPrima)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery w(nullptr, &db, &tr);
    w.SQL = {"INSERT INTO T (ID) VALUES (:ID)"};
    GuardiaScrittura g(&tr);
    w.SetParam("ID", 70);
    w.ExecSQL();
    tr.Savepoint("PROVA");
    w.SetParam("ID", 71);
    w.ExecSQL();
    tr.RollbackToSavepoint("PROVA");
    w.SetParam("ID", 72);
    w.ExecSQL();
    tr.ReleaseSavepoint("PROVA");
    g.Conferma();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID IN (70, 72)"), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE ID=71"), 0);
    EXPECT_THROW(tr.RollbackToSavepoint("NESSUNO"), IBError);
}

// ---------------------------------------------------------------- statements waited on

// A statement waited on runs while this thread takes its events: a timer
// fires meanwhile and stops it; it fails as stopped, leaves no "Errore.sql",
// and the query, its transaction and the attachment serve the next one.
namespace {

// A table G of 2000 numbers, whose copies joined make statements as long as wanted.
void creaNumeri(IBDatabase &db)
{
    EseguiScriptSQL(db, "CREATE TABLE G (N INTEGER);\n");
    TransazionePropria tr(nullptr, &db);
    IBQuery w(nullptr, &db, &tr);
    w.SQL = {"INSERT INTO G VALUES (:N)"};
    for (int i = 0; i < 2000; ++i) {
        w.SetParam("N", i);
        w.ExecSQL();
    }
    tr.Commit();
}

} // namespace

TEST_F(ConArchivio, IstruzioneInAttesaFermataDagliEventi)
{
    creaNumeri(db);
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    // billions of combinations: it ends only when stopped
    q.SQL = {"SELECT COUNT(*) FROM G A, G B, G C WHERE A.N + B.N + C.N >= 0"};
    bool fermata = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!db.IstruzioneInAttesa())
            return;
        timer.stop();
        fermata = true;
        db.AnnullaIstruzione();
    });
    timer.start();
    try {
        q.OpenInAttesa();
        ADD_FAILURE() << "the statement ended by itself";
    } catch (const IBError &e) {
        EXPECT_TRUE(e.Annullata()) << e.Messaggio().toStdString();
    }
    EXPECT_TRUE(fermata);
    EXPECT_FALSE(db.IstruzioneInAttesa());
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(errore(), "");
    q.SQL = {"SELECT COUNT(*) FROM G"};
    q.OpenInAttesa();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2000);
}

// A stop that reaches the engine after the statement ended, before the wait
// did, is not kept for the attachment's next statement, however long.
TEST_F(ConArchivio, FermoTardivoNonFermaLaProssima)
{
    creaNumeri(db);
    std::promise<void> fermo;
    std::future<void> dato = fermo.get_future();
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!db.IstruzioneInAttesa())
            return;
        timer.stop();
        db.AnnullaIstruzione();
        fermo.set_value();
    });
    timer.start();
    // the engine idle while the stop arrives
    db.Attendi([&] { dato.wait(); });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM G A, G B WHERE A.N + B.N >= 0"), 4000000);
}

// A stop given before the statement reaches the engine, which would drop it
// there, still stops the statement.
TEST_F(ConArchivio, FermoPrimaDellInizioFermaLIstruzione)
{
    creaNumeri(db);
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*) FROM G A, G B, G C WHERE A.N + B.N + C.N >= 0"};
    q.Prepare();
    std::promise<void> fermo;
    std::future<void> dato = fermo.get_future();
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!db.IstruzioneInAttesa())
            return;
        timer.stop();
        db.AnnullaIstruzione();
        fermo.set_value();
    });
    timer.start();
    try {
        db.Attendi([&] {
            dato.wait();
            q.Open();
        });
        ADD_FAILURE() << "the statement ended by itself";
    } catch (const IBError &e) {
        EXPECT_TRUE(e.Annullata()) << e.Messaggio().toStdString();
    }
}

// The application quitting while a statement is waited on (its exit leaves
// the wait's loop, and no timer fires any more) stops the statement: the
// wait ends at once, failed as stopped, instead of when the statement would.
TEST_F(ConArchivio, UscitaDalProgrammaFermaLIstruzioneInAttesa)
{
    creaNumeri(db);
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*) FROM G A, G B, G C WHERE A.N + B.N + C.N >= 0"};
    bool uscito = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!db.IstruzioneInAttesa())
            return;
        timer.stop();
        uscito = true;
        QCoreApplication::exit(3);
    });
    timer.start();
    try {
        q.OpenInAttesa();
        ADD_FAILURE() << "the statement ended by itself";
    } catch (const IBError &e) {
        EXPECT_TRUE(e.Annullata()) << e.Messaggio().toStdString();
    }
    EXPECT_TRUE(uscito);
    EXPECT_FALSE(db.IstruzioneInAttesa());
    EXPECT_EQ(errore(), "");
    // the application's own loop ends the quit, as the host's would: the
    // thread's loops run again for what comes after
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    q.SQL = {"SELECT COUNT(*) FROM G"};
    q.OpenInAttesa();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2000);
}

// The worker's failure comes back to the waiting thread as it was thrown.
TEST(Attesa, EccezioneDelLavoroTornaAChiAttende)
{
    EXPECT_THROW(AttendiLavoro([] { throw std::invalid_argument("lavoro"); }), std::invalid_argument);
    int fatto = 0;
    AttendiLavoro([&] { fatto = 1; });
    EXPECT_EQ(fatto, 1);
}
