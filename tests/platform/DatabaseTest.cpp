/*
 * Runs the database layer against real Firebird files, with every test working in its own
 * temporary directory. A database object is opened or created first, then a transaction bound to
 * it, then a query bound to both; parameters and SQL go in through the query, and rows or an
 * IBError come back out. The tests cover a round trip of column types, a lock conflict with a
 * second process, the content of an error, and a failed open.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "platform/IBDatabase.h"

using namespace curavel;

TEST(Database, CreaScriveLegge)
{
    // Declared before db, so it is destroyed after it: the connection object is gone before the
    // directory is removed.
    QTemporaryDir dir;
    IBDatabase db;
    db.DatabaseName = dir.filePath("a.fdb");
    db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    EseguiScriptSQL(db, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), C CHAR(5), D DATE, N NUMERIC(15,2), M BLOB SUB_TYPE 1);\n");
    IBTransaction tr(nullptr, &db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO T (ID, NOME, C, D, N, M)", "VALUES (:ID, :NOME, :C, :D, :N, :M)"};
    for (int i = 1; i <= 3; ++i) {
        q.SetParam("ID", i);
        q.SetParam("NOME", QString("nome l'%1 è").arg(i));
        q.SetParam("C", "ab");
        q.SetParam("D", QDate(2026, 12, i));
        q.SetParam("N", 1.25 * i);
        // Row 2 gets a null memo, which the IsNull check after the first Next() relies on.
        q.SetParam("M", i == 2 ? QVariant() : QVariant(QString("memo %1").arg(i)));
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
    }
    tr.Commit();
    q.SQL = {"SELECT * FROM T ORDER BY ID"};
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NOME").AsString(), QString("nome l'1 è"));
    // CHAR(5) is blank-padded by the engine, yet the text must come back as the two characters
    // written.
    EXPECT_EQ(q.FieldByName("C").AsString(), QString("ab"));
    EXPECT_EQ(q.FieldByName("D").AsDate(), QDate(2026, 12, 1));
    // 1.25 * 1 is stored with scale 2 and must read back as text with a decimal comma.
    EXPECT_EQ(q.FieldByName("N").AsString(), QString("1,25"));
    EXPECT_EQ(q.FieldByName("M").AsString(), QString("memo 1"));
    q.Next();
    EXPECT_TRUE(q.FieldByName("M").IsNull());
    q.Last();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
    q.Prior();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(q.RecordCount(), 3);
    // The stored value is "nome l'3 è", so this matches only if both case and the missing tail are
    // ignored.
    EXPECT_TRUE(q.Locate({"NOME"}, {"NOME L'3"}, true, true));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
    EXPECT_FALSE(q.Locate({"ID"}, {99}));
    // Ending the transaction must also close the query that was reading in it.
    tr.Commit();
    EXPECT_FALSE(q.Active());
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
    IBTransaction tr(nullptr, &db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"UPDATE T SET ID=ID WHERE ID=1"};
    {
        test::LockEsterno altro(file, "UPDATE T SET ID=ID WHERE ID=1");
        // Started while the other process already holds the row, so the update below meets the
        // lock.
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
    // The block has ended and altro is destroyed, so this new transaction finds the row free.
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
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT * FROM TABELLA_CHE_NON_ESISTE"};
    try {
        q.Open();
        FAIL();
    } catch (const IBError &e) {
        EXPECT_TRUE(e.Messaggio().contains("TABELLA_CHE_NON_ESISTE")) << e.Messaggio().toStdString();
        // -204 is Firebird's SQLCODE for an unknown table.
        EXPECT_EQ(e.SQLCode(), -204);
        EXPECT_FALSE(e.ConflittoLock());
    }
    // A relative name, so the failed statement is looked for in the working directory.
    QFile f("Errore.sql");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("TABELLA_CHE_NON_ESISTE"));
}

TEST(Database, AperturaDiUnFileCheNonEsisteFallisceSenzaCrearlo)
{
    QTemporaryDir dir;
    IBDatabase db;
    db.DatabaseName = dir.filePath("manca.fdb");
    QString errore;
    // Failure arrives as false plus a text, not as an exception.
    EXPECT_FALSE(db.TryOpen(&errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(QFile::exists(db.DatabaseName));
}
