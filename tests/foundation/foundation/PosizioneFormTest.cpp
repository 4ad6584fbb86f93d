/*
 * Checks that a window's position and size are stored in STOPOS1 and applied again, that an update
 * object's INSERT and UPDATE text is built from an open query, and that dates become month-first
 * literals. The fixture gives each test a new archive, drives the functions with real widgets,
 * then reads the table back. Those reads run in transactions of their own, so they see only what
 * was committed. The write count comes from a trigger, which also fires for rows the tests write
 * by hand.
 */
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/PosizioneForm.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

// Part of the key of a stored row. The INSERT written as text in
// CaricaApplicaIValoriComeSonoSalvati repeats 511, so the two must change together.
constexpr int progetto = 511;

// A main archive in a temporary folder; a trigger counts every write to STOPOS1,
// so that a close that must write nothing can be checked.
class PosizioneForm : public ::testing::Test {
protected:
    // Declared before db, so it is destroyed after it: the folder is removed only once the
    // database object is gone.
    QTemporaryDir dir;
    IBDatabase db;

    void SetUp() override
    {
        const QString percorso = dir.filePath("archivio.fdb");
        test::CreaDatabase(percorso, test::SchemiArchivio());
        db.DatabaseName = percorso;
        db.Params = {"user_name=SYSDBA", "lc_ctype=UTF8"};
        db.Open();
        // SET TERM moves the statement terminator to ^, otherwise the semicolon inside the trigger
        // body would cut it short. An UPDATE that stores equal values still fires the trigger, so
        // a needless write is counted; a DELETE is not.
        EseguiScriptSQL(db, "CREATE TABLE SCRITTURE (N INTEGER);\n"
                            "SET TERM ^ ;\n"
                            "CREATE TRIGGER STOPOS1_CONTA FOR STOPOS1 AFTER INSERT OR UPDATE AS\n"
                            "BEGIN INSERT INTO SCRITTURE (N) VALUES (1); END^\n"
                            "SET TERM ; ^\n");
    }

    // Returns the first column of the first row, so the query must yield one, as COUNT(*) does
    // even on an empty table.
    int Conta(const QString &sql)
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.Open();
        const int n = q.Fields(0).AsInteger();
        tr.Commit();
        return n;
    }
    int Scritture() { return Conta("SELECT COUNT(*) FROM SCRITTURE"); }
    int Righe() { return Conta("SELECT COUNT(*) FROM STOPOS1"); }

    // PosX, PosY, DimX, DimY of a row; empty when there is none.
    std::vector<int> Riga(int utente, int situazione)
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT POSX, POSY, DIMX, DIMY FROM STOPOS1",
                 "WHERE CODICEPROGETTO = :P AND CODICESITUAZIONE = :S AND CODICEUTENTE = :U"};
        q.SetParam("P", progetto);
        q.SetParam("S", situazione);
        q.SetParam("U", utente);
        q.Open();
        std::vector<int> v;
        if (!q.Eof())
            for (int i = 0; i < 4; ++i)
                v.push_back(q.Fields(i).AsInteger());
        tr.Commit();
        return v;
    }

    // Commits at once, so the functions under test find the change. Inserts and updates of STOPOS1
    // made here raise Scritture() too.
    void Esegui(const QString &sql)
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.ExecSQL();
        tr.Commit();
    }
};

using V = std::vector<int>;

} // namespace

TEST_F(PosizioneForm, PrimaChiusuraInserisceSecondaNonScriveSpostataAggiorna)
{
    // Never shown, so no window manager can move it or add a frame: its bounds are those set here.
    QWidget form;
    form.move(100, 120);
    form.resize(400, 300);

    SalvaPosizioneForm(&form, 1, 20, progetto, &db);
    EXPECT_EQ(Righe(), 1);
    EXPECT_EQ(Scritture(), 1);
    EXPECT_EQ(Riga(1, 20), (V{100, 120, 400, 300}));

    SalvaPosizioneForm(&form, 1, 20, progetto, &db);
    EXPECT_EQ(Scritture(), 1) << "a close at the same place writes nothing";
    EXPECT_EQ(Riga(1, 20), (V{100, 120, 400, 300}));

    // One pixel on any of the four bounds is a change.
    const struct {
        const char *cosa;
        int x, y, w, h;
    } passi[] = {
        {"left", 101, 120, 400, 300},
        {"top", 101, 119, 400, 300},
        {"width", 101, 119, 401, 300},
        {"height", 101, 119, 401, 299},
    };
    int scritture = 1;
    // The steps build on each other, each changing one bound of the previous row, for example
    // 101,120 to 101,119. The count therefore rises by one a step, from 1 to 5, while the row
    // count stays 1.
    for (const auto &p : passi) {
        form.move(p.x, p.y);
        form.resize(p.w, p.h);
        SalvaPosizioneForm(&form, 1, 20, progetto, &db);
        EXPECT_EQ(Scritture(), ++scritture) << p.cosa;
        EXPECT_EQ(Riga(1, 20), (V{p.x, p.y, p.w, p.h})) << p.cosa;
    }
    EXPECT_EQ(Righe(), 1);
}

TEST_F(PosizioneForm, AggiornamentoConservaLeAltreColonne)
{
    QWidget form;
    form.move(10, 20);
    form.resize(300, 200);
    SalvaPosizioneForm(&form, 3, 7, progetto, &db);
    // Needs no WHERE, as the table holds only the row just saved.
    Esegui("UPDATE STOPOS1 SET INFO1 = 4, INFO3 = 5, INFO4 = 6");

    form.move(11, 20);
    SalvaPosizioneForm(&form, 3, 7, progetto, &db);
    EXPECT_EQ(Riga(3, 7), (V{11, 20, 300, 200}));
    // Each column fills its own decimal place, 4 * 100 + 5 * 10 + 6 = 456, so a lost or swapped
    // value changes the result.
    EXPECT_EQ(Conta("SELECT INFO1 * 100 + INFO3 * 10 + INFO4 FROM STOPOS1"), 456);
}

TEST_F(PosizioneForm, UtentiSituazioniProgettiDistinti)
{
    QWidget a, b, c;
    a.move(10, 11);
    a.resize(200, 201);
    b.move(50, 60);
    b.resize(500, 501);
    c.move(70, 80);
    c.resize(600, 601);
    SalvaPosizioneForm(&a, 1, 20, progetto, &db);
    SalvaPosizioneForm(&b, 2, 20, progetto, &db);
    SalvaPosizioneForm(&c, 1, 21, progetto, &db);
    // Same user and situation as the first save, but project 512. Riga() filters on 511, so
    // finding the bounds of a there shows that this save did not overwrite them.
    SalvaPosizioneForm(&c, 1, 20, progetto + 1, &db);
    EXPECT_EQ(Righe(), 4);
    EXPECT_EQ(Riga(1, 20), (V{10, 11, 200, 201}));
    EXPECT_EQ(Riga(2, 20), (V{50, 60, 500, 501}));

    QWidget primo, secondo;
    CaricaPosizioneForm(&primo, 1, 20, progetto, &db);
    CaricaPosizioneForm(&secondo, 2, 20, progetto, &db);
    EXPECT_EQ(primo.geometry(), QRect(10, 11, 200, 201));
    EXPECT_EQ(secondo.geometry(), QRect(50, 60, 500, 501));
    EXPECT_EQ(QPoint(primo.x(), primo.y()), QPoint(10, 11));
}

TEST_F(PosizioneForm, CaricaSenzaRigaNonCambiaNulla)
{
    QWidget form;
    form.move(33, 44);
    form.resize(320, 240);
    CaricaPosizioneForm(&form, 9, 99, progetto, &db);
    EXPECT_EQ(form.pos(), QPoint(33, 44));
    EXPECT_EQ(form.size(), QSize(320, 240));
    // Loading without a stored row must not create one either.
    EXPECT_EQ(Scritture(), 0);
}

TEST_F(PosizioneForm, CaricaApplicaIValoriComeSonoSalvati)
{
    // Stored inside the screen: applied as stored, and saved back unchanged.
    // Stored on a second monitor that is no longer there: brought whole into
    // the screen's free area, its size kept.
    const struct {
        int x, y;
        bool dentro;
    } casi[] = {{120, 80, true}, {5000, -3000, false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.x);
        // Both cases use the same key, so the row of the previous one has to go first.
        Esegui("DELETE FROM STOPOS1");
        Esegui(QString("INSERT INTO STOPOS1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, POSX, POSY, DIMX, DIMY)"
                       " VALUES (511, 5, 1, %1, %2, 640, 480)")
                   .arg(c.x)
                   .arg(c.y));
        QWidget form;
        // Differs from the stored 640 by 480, so the size checked below can only come from the
        // row.
        form.resize(100, 100);
        CaricaPosizioneForm(&form, 1, 5, progetto, &db);
        EXPECT_EQ(form.size(), QSize(640, 480));
        if (c.dentro) {
            EXPECT_EQ(form.pos(), QPoint(c.x, c.y));
            // The INSERT above has already been counted, so the save is measured against this
            // value and not against zero.
            const int prima = Scritture();
            SalvaPosizioneForm(&form, 1, 5, progetto, &db);
            EXPECT_EQ(Scritture(), prima);
        } else {
            EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(form.geometry()))
                << form.x() << "," << form.y();
        }
    }
}

TEST_F(PosizioneForm, ErroriDelDatabaseArrivanoAlChiamante)
{
    // An archive without the table: the failure reaches the form.
    const QString prima = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the failed statement leaves Errore.sql here
    // Created without any schema, so STOPOS1 does not exist in it.
    IBDatabase vuoto;
    vuoto.DatabaseName = dir.filePath("vuoto.fdb");
    vuoto.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    vuoto.CreateDatabase();
    QWidget form;
    EXPECT_THROW(SalvaPosizioneForm(&form, 1, 1, progetto, &vuoto), IBError);
    EXPECT_THROW(CaricaPosizioneForm(&form, 1, 1, progetto, &vuoto), IBError);
    EXPECT_TRUE(QFile::exists(dir.filePath("Errore.sql")));
    // The current folder belongs to the whole process and must be restored for later tests. The
    // checks above are EXPECT, not ASSERT, so a failed one still reaches this line.
    QDir::setCurrent(prima);
}

// ---- statements of an update object ----------------------------------------

TEST_F(PosizioneForm, ComponiSQLAggiornamento)
{
    EseguiScriptSQL(db, "CREATE TABLE T (A INTEGER, B VARCHAR(10), C DATE);\n"
                        "INSERT INTO T (A, B, C) VALUES (1, 'uno', '03/05/2024');\n"
                        "INSERT INTO T (A, B, C) VALUES (2, 'due', NULL);\n");
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT A, B, C FROM T", "ORDER BY A"};
    q.Open();
    // Moves to the row with A = 2, so that a cursor sent back to the start would show up as 1 in
    // the check further down.
    q.Next();

    const QStringList modifica = {"UPDATE \"T\"", "SET", "A=:A,", "B=:B,", "C=:C"};
    const QStringList inserimento = {
        "INSERT INTO \"T\"", "(", "A,", "B,", "C", ")", "VALUES", "(", ":A,", ":B,", ":C", ")"};
    // The kind is matched in any letter case. The old line must be replaced, not added to, and the
    // other list stays empty.
    for (const char *tipo : {"UPDATE", "update", "Update"}) {
        TAggiornamentoSQL agg;
        agg.ModifySQL = {"vecchia riga"};
        ComponiSQLAggiornamento(&q, "T", tipo, &agg);
        EXPECT_EQ(agg.ModifySQL, modifica) << tipo;
        EXPECT_TRUE(agg.InsertSQL.isEmpty()) << tipo;
    }
    for (const char *tipo : {"INSERT", "insert"}) {
        TAggiornamentoSQL agg;
        agg.InsertSQL = {"vecchia riga"};
        ComponiSQLAggiornamento(&q, "T", tipo, &agg);
        EXPECT_EQ(agg.InsertSQL, inserimento) << tipo;
        EXPECT_TRUE(agg.ModifySQL.isEmpty()) << tipo;
    }
    // An unknown kind leaves both lists untouched. "UPDATES" shows that the whole word has to
    // match, not just its beginning.
    for (const char *tipo : {"DELETE", "", "UPDATES"}) {
        TAggiornamentoSQL agg;
        agg.ModifySQL = {"m"};
        agg.InsertSQL = {"i"};
        ComponiSQLAggiornamento(&q, "T", tipo, &agg);
        EXPECT_EQ(agg.ModifySQL, QStringList{"m"}) << tipo;
        EXPECT_EQ(agg.InsertSQL, QStringList{"i"}) << tipo;
    }
    // The caller's cursor stays where it was.
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName("A").AsInteger(), 2);

    // The statements run as built, with the WHERE lines the caller appends.
    TAggiornamentoSQL agg;
    // Two calls on one object fill both lists, as each call leaves the other statement alone.
    ComponiSQLAggiornamento(&q, "T", "UPDATE", &agg);
    ComponiSQLAggiornamento(&q, "T", "INSERT", &agg);
    q.Close();
    IBQuery s(nullptr, &db, &tr);
    // The built UPDATE has no WHERE of its own and would change both rows; with this line it
    // affects one.
    s.SQL = agg.ModifySQL + QStringList{"WHERE (A=2)"};
    s.SetParam("A", 2);
    // As a parameter the apostrophe needs no doubling, unlike in the literal of the check below.
    s.SetParam("B", "l'altro");
    s.SetParam("C", QDate(2024, 3, 6));
    s.ExecSQL();
    EXPECT_EQ(s.RowsAffected(), 1);
    s.SQL = agg.InsertSQL;
    s.SetParam("A", 3);
    s.SetParam("B", "tre");
    s.SetParam("C", QVariant());
    s.ExecSQL();
    // Conta() reads in another transaction and would not see these rows before the commit.
    tr.Commit();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM T WHERE B = 'l''altro' AND C = '03/06/2024'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM T"), 3);
}

TEST_F(PosizioneForm, ComponiSQLAggiornamentoDiSTOPOS1)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    // The new table is empty, so the text must come from the query's columns, not from its data.
    q.SQL = {"SELECT * FROM \"STOPOS1\"", "WHERE (CodiceSituazione=1)"};
    q.Open();
    TAggiornamentoSQL agg;
    ComponiSQLAggiornamento(&q, "STOPOS1", "UPDATE", &agg);
    // Twelve lines are the UPDATE line, SET and ten columns. ASSERT stops the test here, since the
    // checks below index into the list.
    ASSERT_EQ(agg.ModifySQL.size(), 12);
    EXPECT_EQ(agg.ModifySQL.first(), QString("UPDATE \"STOPOS1\""));
    EXPECT_EQ(agg.ModifySQL[2], QString("CODICEPROGETTO=:CODICEPROGETTO,"));
    EXPECT_EQ(agg.ModifySQL.last(), QString("INFO4=:INFO4"));
}

TEST(DataSQL, LetteraleConApostrofi)
{
    // 5 March tells the order apart: day first would give 05/03. Both functions must give the same
    // quoted, zero-padded text.
    EXPECT_EQ(DataSQL(QDate(2024, 3, 5)), QString("'03/05/2024'"));
    EXPECT_EQ(DataSQLScript(QDate(2024, 3, 5)), QString("'03/05/2024'"));
    EXPECT_EQ(DataSQL(QDate(1999, 12, 31)), QString("'12/31/1999'"));
    EXPECT_EQ(DataSQLScript(QDate(2000, 1, 2)), QString("'01/02/2000'"));
}
