#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <type_traits>

#include "AccountPersonale.h"
#include "Installazione.h"
#include "platform/CartellaBlocchi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

// A fresh database holding the tables of one test.
struct ConTabella : ::testing::Test {
    QTemporaryDir dir;
    IBDatabase db;
    TransazionePropria tr{nullptr, &db};

    void crea(const QString &ddl)
    {
        db.DatabaseName = dir.filePath("t.fdb");
        test::CreaDatabase(db.DatabaseName, {}); // without forced writes: hundreds of commits and rollbacks
        db.Open();
        EseguiScriptSQL(db, ddl);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    }
    int conta(const QString &sql)
    {
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

Importo importo(const char *testo) { return *Importo::DaTesto(QString::fromUtf8(testo)); }

// Virtual memory of the process, in kB.
long memoriaVirtuale()
{
    std::ifstream f("/proc/self/status");
    for (std::string riga; std::getline(f, riga);)
        if (riga.rfind("VmSize:", 0) == 0)
            return std::stol(riga.substr(7));
    return -1;
}

} // namespace

// ---------------------------------------------------------------- NUMERIC and DECIMAL

// Amounts go into NUMERIC(15,2) and NUMERIC(18,4) columns as doubles, as
// amounts and as SQL literals, and come back exactly: AsImporto from the
// scaled integer, Value() as the double nearest to the decimal value.
TEST_F(ConTabella, NumericLettiEScrittiEsatti)
{
    crea("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N2 NUMERIC(15,2), N4 NUMERIC(18,4), D2 DECIMAL(9,2), S2 "
         "NUMERIC(4,2));\n");
    FormatiLibreria().ImpostaFormatiLibreria();
    struct Caso {
        const char *testo; // in the library's formats
        double doppio;     // the same value as a computation gives it
        double letterale;  // the double nearest to the decimal value
        const char *sql;
    } casi[] = {
        {"0,07", 0.07, 0.07, "0.07"},         {"1234567,89", 1234567.89, 1234567.89, "1234567.89"},
        {"-0,05", -0.05, -0.05, "-0.05"},     {"59,97", 19.99 * 3, 59.97, "59.97"},
        {"0,1", 0.1 + 0.2 - 0.2, 0.1, "0.1"}, {"99,99", 99.99, 99.99, "99.99"},
    };
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO T (ID, N2, N4, D2, S2) VALUES (:ID, :N2, :N4, :D2, :S2)"};
    int id = 0;
    for (const auto &c : casi) {
        const bool piccolo = std::fabs(c.letterale) < 100;
        q.SetParam("ID", ++id);
        for (const char *campo : {"N2", "N4", "D2", "S2"})
            q.SetParam(campo, piccolo || campo[0] == 'N' ? QVariant(c.doppio) : QVariant());
        q.ExecSQL();
        q.SetParam("ID", 100 + id);
        for (const char *campo : {"N2", "N4", "D2", "S2"}) {
            if (piccolo || campo[0] == 'N')
                q.SetParam(campo, importo(c.testo));
            else
                q.SetParam(campo, QVariant());
        }
        q.ExecSQL();
        IBQuery l(nullptr, &db, &tr);
        l.SQL = {QStringLiteral("INSERT INTO T (ID, N2, N4) VALUES (%1, %2, %2)").arg(200 + id).arg(c.sql)};
        l.ExecSQL();
    }
    tr.Commit();

    IBQuery r(nullptr, &db, &tr);
    r.SQL = {"SELECT ID, N2, N4, D2, S2 FROM T ORDER BY ID"};
    r.Open();
    int righe = 0;
    for (; !r.Eof(); r.Next(), ++righe) {
        const int id = r.FieldByName("ID").AsInteger();
        const Caso &c = casi[id % 100 - 1];
        const QString dove = QStringLiteral("riga %1, valore %2").arg(id).arg(c.testo);
        for (const char *campo : {"N2", "N4", "D2", "S2"}) {
            const IBField f = r.FieldByName(campo);
            if (f.IsNull())
                continue;
            EXPECT_EQ(f.AsImporto(), importo(c.testo)) << campo << ' ' << dove.toStdString();
            EXPECT_EQ(f.Value().toDouble(), c.letterale) << campo << ' ' << dove.toStdString();
            EXPECT_EQ(f.AsFloat(), c.letterale) << campo << ' ' << dove.toStdString();
        }
        EXPECT_EQ(r.FieldByName("N2").AsString(), QString::fromUtf8(c.testo)) << dove.toStdString();
    }
    EXPECT_EQ(righe, 3 * int(std::size(casi)));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE N2 = 59.97 AND N4 = 59.97"), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE N4 = 0.07"), 3);
}

// A value with more decimals than its column is rounded half away from zero,
// a double as llround(value * 10^decimals), an amount exactly so.
TEST_F(ConTabella, NumericArrotondatiAiDecimaliDellaColonna)
{
    crea("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N2 NUMERIC(15,2), N4 NUMERIC(18,4), I INTEGER);\n");
    struct Caso {
        QVariant valore;
        const char *n2, *n4;
    } casi[] = {
        {0.125, "0,13", "0,125"},
        {-0.125, "-0,13", "-0,125"},
        {1.03125, "1,03", "1,0313"},
        {-1.03125, "-1,03", "-1,0313"},
        {1.999, "2", "1,999"},
        {0.004, "0", "0,004"},
        {1.005, "1,01", "1,005"},
        {-1.005, "-1,01", "-1,005"},
        {QVariant::fromValue(importo("1,005")), "1,01", "1,005"},
        {QVariant::fromValue(importo("-1,005")), "-1,01", "-1,005"},
        {QVariant::fromValue(importo("0,0049")), "0", "0,0049"},
        {QVariant::fromValue(importo("-0,0051")), "-0,01", "-0,0051"},
    };
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO T (ID, N2, N4, I) VALUES (:ID, :N2, :N4, :I)"};
    int id = 0;
    for (const auto &c : casi) {
        q.SetParam("ID", ++id);
        q.SetParam("N2", c.valore);
        q.SetParam("N4", c.valore);
        q.SetParam("I", c.valore);
        q.ExecSQL();
    }
    q.SQL = {"SELECT N2, N4, I FROM T WHERE ID = :ID"};
    for (int i = 0; i < id; ++i) {
        q.SetParam("ID", i + 1);
        q.Open();
        const double d = casi[i].valore.toDouble();
        EXPECT_EQ(q.FieldByName("N2").AsImporto(), importo(casi[i].n2)) << "caso " << i + 1;
        EXPECT_EQ(q.FieldByName("N4").AsImporto(), importo(casi[i].n4)) << "caso " << i + 1;
        EXPECT_EQ(q.FieldByName("I").AsInteger(), int(std::llround(d))) << "caso " << i + 1;
    }
    tr.Commit();
}

// A NUMERIC or DECIMAL value reaches generic code (Value(), a grid, a sum
// over QVariants) as the exact Importo, written back as it was read: digits a
// double drops (1234567890123,45 beside 0,05; 18 digits of a NUMERIC(18,4))
// and sums a double drifts on (0,1 + 0,2) stay. A column finer than an amount
// gives its digits to AsImporto only when none lies beyond the fourth, and a
// value beyond any amount is refused by name rather than wrapped.
TEST_F(ConTabella, NumericArrivaComeImportoEsatto)
{
    crea("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N2 NUMERIC(15,2), N4 NUMERIC(18,4), D2 DECIMAL(9,2), "
         "S6 NUMERIC(18,6), G2 NUMERIC(18,2));\n"
         "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, N2 NUMERIC(15,2), N4 NUMERIC(18,4));\n");
    FormatiLibreria().ImpostaFormatiLibreria();
    struct Caso {
        const char *n2, *n4, *d2;
    } casi[] = {
        {"0.1", "0.1", "0.1"},
        {"0.2", "0.2", "0.2"},
        {"1234567890123.45", "12345678901234.5678", "1234567.89"},
        {"-9999999999999.99", "-922337203685477.5807", "-0.05"},
        {"0.05", "922337203685477.5807", "9999999.99"},
    };
    IBQuery q(nullptr, &db, &tr);
    int id = 0;
    for (const Caso &c : casi) {
        q.SQL = {
            QStringLiteral("INSERT INTO T (ID, N2, N4, D2) VALUES (%1, %2, %3, %4)").arg(++id).arg(c.n2, c.n4, c.d2)};
        q.ExecSQL();
    }
    const auto esatto = [](const char *sql) { return *Importo::DaTesto(QString::fromLatin1(sql).replace('.', ',')); };
    q.SQL = {"SELECT ID, N2, N4, D2 FROM T ORDER BY ID"};
    q.Open();
    Importo somma2, somma4;
    QVariantList letti;
    for (const Caso &c : casi) {
        ASSERT_FALSE(q.Eof());
        for (const auto &[campo, sql] : {std::pair{"N2", c.n2}, std::pair{"N4", c.n4}, std::pair{"D2", c.d2}}) {
            SCOPED_TRACE(std::string(campo) + ' ' + sql);
            const QVariant v = q.FieldByName(campo).Value();
            ASSERT_EQ(v.metaType(), QMetaType::fromType<Importo>());
            EXPECT_EQ(v.value<Importo>(), esatto(sql));
            EXPECT_EQ(q.FieldByName(campo).AsImporto(), esatto(sql));
            // the text generic code shows, all the digits
            EXPECT_EQ(Importo::DaTesto(q.FieldByName(campo).AsString()), esatto(sql));
            EXPECT_EQ(Importo::DaTesto(v.toString()), esatto(sql));
        }
        somma2 += q.FieldByName("N2").Value().value<Importo>();
        somma4 += q.FieldByName("N4").Value().value<Importo>();
        letti << q.FieldByName("N2").Value() << q.FieldByName("N4").Value();
        q.Next();
    }
    EXPECT_EQ(somma2, esatto("1234567890123.45") + esatto("-9999999999999.99") + esatto("0.35"));
    EXPECT_EQ(somma4, esatto("12345678901234.5678") + esatto("0.3"));
    // the first two rows: 0,1 + 0,2 is 0,3, not 0,30000000000000004
    EXPECT_EQ(letti[0].value<Importo>() + letti[2].value<Importo>(), esatto("0.3"));
    // a Locate on a read amount finds its row, exactly
    EXPECT_TRUE(q.Locate({"N4"}, {letti[5]}));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
    EXPECT_FALSE(q.Locate({"N4"}, {QVariant::fromValue(esatto("12345678901234.5677"))}));

    // written back from what was read, through parameters: the same digits
    IBQuery w(nullptr, &db, &tr);
    w.SQL = {"INSERT INTO C (ID, N2, N4) VALUES (:ID, :N2, :N4)"};
    for (int i = 0; i < int(std::size(casi)); ++i) {
        w.SetParam("ID", i + 1);
        w.SetParam("N2", letti[2 * i]);
        w.SetParam("N4", letti[2 * i + 1]);
        w.ExecSQL();
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM C JOIN T ON T.ID = C.ID AND T.N2 = C.N2 AND T.N4 = C.N4"),
              int(std::size(casi)));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM C WHERE N2 = 1234567890123.45 AND N4 = 12345678901234.5678"), 1);

    // finer than an amount: the double for generic code, AsImporto only when exact
    for (const char *valori : {"10, 2.5", "11, 1.123456"}) {
        q.SQL = {QStringLiteral("INSERT INTO T (ID, S6) VALUES (%1)").arg(valori)};
        q.ExecSQL();
    }
    q.SQL = {"SELECT S6 FROM T WHERE ID >= 10 ORDER BY ID"};
    q.Open();
    EXPECT_EQ(q.Fields(0).AsImporto(), esatto("2.5"));
    q.Next();
    EXPECT_EQ(q.Fields(0).Value().toDouble(), 1.123456);
    EXPECT_THROW(q.Fields(0).AsImporto(), IBError);

    // beyond an amount's range: refused, naming the field
    q.SQL = {"INSERT INTO T (ID, G2) VALUES (12, 1000000000000000.00)"};
    q.ExecSQL();
    q.SQL = {"SELECT G2 FROM T WHERE ID = 12"};
    q.Open();
    try {
        (void)q.Fields(0).Value();
        ADD_FAILURE() << "letto senza errore";
    } catch (const IBError &e) {
        EXPECT_TRUE(e.Messaggio().contains("G2")) << e.Messaggio().toStdString();
    }
    tr.Commit();
}

// ---------------------------------------------------------------- texts

// A text longer than its column is refused before the statement leaves, with
// the field's name; nothing is cut and nothing is written. Texts into a BLOB
// go whole, whatever their size.
TEST_F(ConTabella, TestoPiuLungoDellaColonnaRifiutatoPrimaDiInviarlo)
{
    crea("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, RAGSOC VARCHAR(40), SIGLA CHAR(5), NOTE BLOB SUB_TYPE "
         "TEXT);\n");
    const QString lunghissimo = QString(69990, 'z') + QString::fromUtf8("àèìòù"); // 70,000 bytes
    ASSERT_EQ(lunghissimo.toUtf8().size(), 70000);
    struct Caso {
        const char *cosa;
        QString ragsoc, sigla, errore;
    } casi[] = {
        {"40 caratteri", QString(40, 'x'), "ab", ""},
        {"41 caratteri", QString(41, 'x'), "ab",
         QString::fromUtf8("Il testo del campo RAGSOC è troppo lungo: 41 caratteri, al massimo 40.")},
        {"40 caratteri di due byte", QString(40, QChar(0xE8)), "ab", ""},
        {"41 caratteri di due byte", QString(41, QChar(0xE8)), "ab",
         QString::fromUtf8("Il testo del campo RAGSOC è troppo lungo: 41 caratteri, al massimo 40.")},
        {"CHAR(5) con 6 caratteri", "x", "abcdef",
         QString::fromUtf8("Il testo del campo SIGLA è troppo lungo: 6 caratteri, al massimo 5.")},
        {"spazi in coda oltre la colonna", "abc" + QString(60, ' '), "ab      ", ""},
        {"70.000 byte in un VARCHAR", lunghissimo, "ab",
         QString::fromUtf8("Il testo del campo RAGSOC è troppo lungo: 69995 caratteri, al massimo 40.")},
    };
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO T (ID, RAGSOC, SIGLA, NOTE) VALUES (:ID, :RAGSOC, :SIGLA, :NOTE)"};
    int id = 0;
    for (const auto &c : casi) {
        q.SetParam("ID", ++id);
        q.SetParam("RAGSOC", c.ragsoc);
        q.SetParam("SIGLA", c.sigla);
        q.SetParam("NOTE", lunghissimo);
        try {
            q.ExecSQL();
            EXPECT_TRUE(c.errore.isEmpty()) << c.cosa << ": atteso un errore";
        } catch (const IBError &e) {
            EXPECT_EQ(e.Messaggio(), c.errore) << c.cosa;
        }
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = %1").arg(id)), c.errore.isEmpty() ? 1 : 0)
            << c.cosa;
    }
    tr.Commit();

    q.SQL = {"SELECT ID, RAGSOC, SIGLA, NOTE FROM T ORDER BY ID"};
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const Caso &c = casi[q.FieldByName("ID").AsInteger() - 1];
        EXPECT_EQ(q.FieldByName("RAGSOC").AsString().trimmed(), c.ragsoc.trimmed()) << c.cosa;
        EXPECT_EQ(q.FieldByName("NOTE").AsString(), lunghissimo) << c.cosa;
    }
}

// A whole number beyond its SMALLINT or INTEGER column, an empty text or
// digits past 64 bits for a whole-number column, and a date outside the
// years 1 to 9999 are refused before the statement leaves, naming the
// parameter (the engine's own refusal names none); the limits themselves go.
TEST_F(ConTabella, InteriEDateFuoriDallaColonnaRifiutatiPrimaDiInviarli)
{
    crea("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT, D DATE);\n");
    const QString fuori = QString::fromUtf8("Il valore del campo %1 è fuori dall'intervallo consentito.");
    struct Caso {
        const char *cosa;
        QVariant s, i, b, d;
        QString errore;
    } casi[] = {
        {"limiti", 32767, 2147483647, QString("9223372036854775807"), QDate(9999, 12, 31), ""},
        {"limiti negativi", -32768, QString("-2147483648"), qint64(-9223372036854775807LL), QDate(1, 1, 1), ""},
        {"testo con spazi", QString(" 12 "), QString("+7"), 1, QVariant(), ""},
        {"70000 in SMALLINT", 70000, 1, 1, QVariant(), fuori.arg("S")},
        {"testo 3000000000 in INTEGER", 1, QString("3000000000"), 1, QVariant(), fuori.arg("I")},
        {"testo vuoto in INTEGER", 1, QString("  "), 1, QVariant(),
         QString::fromUtf8("Il valore del campo I è vuoto: serve un numero intero.")},
        {"cifre oltre 64 bit", 1, 1, QString("99999999999999999999"), QVariant(), fuori.arg("B")},
        {"anno 12000", 1, 1, 1, QDate(12000, 1, 1),
         QString::fromUtf8("La data del campo D è fuori dall'intervallo consentito (anni da 1 a 9999).")},
    };
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO T (ID, S, I, B, D) VALUES (:ID, :S, :I, :B, :D)"};
    int id = 0;
    for (const auto &c : casi) {
        q.SetParam("ID", ++id);
        q.SetParam("S", c.s);
        q.SetParam("I", c.i);
        q.SetParam("B", c.b);
        q.SetParam("D", c.d);
        try {
            q.ExecSQL();
            EXPECT_TRUE(c.errore.isEmpty()) << c.cosa << ": atteso un errore";
        } catch (const IBError &e) {
            EXPECT_EQ(e.Messaggio(), c.errore) << c.cosa;
        }
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = %1").arg(id)), c.errore.isEmpty() ? 1 : 0)
            << c.cosa;
    }
    tr.Commit();
}

// The same limits hold for a parameter compared with a column, and a refused
// text leaves the transaction and the statement usable.
TEST_F(ConTabella, TestoTroppoLungoInUnaCondizione)
{
    crea("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, RAGSOC VARCHAR(10));\nINSERT INTO T VALUES (1, 'ROSSI');\n");
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT ID FROM T WHERE RAGSOC = :CERCA"};
    q.SetParam("CERCA", QString(11, 'R'));
    try {
        q.Open();
        FAIL() << "atteso un errore";
    } catch (const IBError &e) {
        EXPECT_EQ(e.Messaggio(),
                  QString::fromUtf8("Il testo del campo CERCA è troppo lungo: 11 caratteri, al massimo 10."));
    }
    q.SetParam("CERCA", "ROSSI");
    q.Open();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
}

// ---------------------------------------------------------------- one statement, many executions

// One prepared statement executed again and again with values of changing
// types (NULL, integers for a text, texts for a number, short and full-length
// texts, amounts and doubles, dates and times): each row comes back as it was
// bound, whatever was bound before it.
TEST_F(ConTabella, TipiDiversiTraUnEsecuzioneEAltra)
{
    crea("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), VAL NUMERIC(15,2), "
         "GIORNO DATE, MOMENTO TIMESTAMP, ORA TIME);\n");
    const QDateTime momento(QDate(2026, 3, 29), QTime(10, 30, 15, 250));
    struct Caso {
        const char *cosa;
        QVariant nome, val, giorno, momento, ora;
        QString nomeLetto, valLetto;
    } casi[] = {
        {"tutto NULL", {}, {}, {}, {}, {}, "", ""},
        {"valori", "Rossi", 12.375, QDate(2026, 1, 31), momento, QTime(8, 15), "Rossi", "12,38"},
        {"un intero per il testo, un testo per il numero", 42, "7.5", QDate(2026, 2, 1), momento.addDays(1),
         QTime(23, 59, 59), "42", "7,50"},
        {"testo della lunghezza della colonna",
         QString(20, QChar(0xE0)),
         QVariant::fromValue(*Importo::DaTesto("0,01")),
         {},
         {},
         {},
         QString(20, QChar(0xE0)),
         "0,01"},
        {"di nuovo NULL", {}, 3, QDate(2000, 2, 29), {}, QTime(0, 0), "", "3,00"},
        {"testo corto dopo uno lungo", "B", -2.5, {}, momento, {}, "B", "-2,50"},
    };
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO T (ID, NOME, VAL, GIORNO, MOMENTO, ORA) VALUES (:ID, :NOME, :VAL, :GIORNO, :MOMENTO, :ORA)"};
    int id = 0;
    for (const auto &c : casi) {
        q.SetParam("id", ++id);
        q.SetParam("NOME", c.nome);
        q.SetParam("Val", c.val);
        q.SetParam("GIORNO", c.giorno);
        q.SetParam("MOMENTO", c.momento);
        q.SetParam("ORA", c.ora);
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1) << c.cosa;
    }
    // a refused text in between leaves the statement usable
    q.SetParam("ID", 99);
    q.SetParam("NOME", QString(21, 'x'));
    EXPECT_THROW(q.ExecSQL(), IBError);
    tr.Commit();

    IBQuery l(nullptr, &db, &tr);
    l.SQL = {"SELECT * FROM T WHERE ID = :ID"};
    FormatiLibreria().DecimalSeparator = ',';
    for (int i = 0; i < id; ++i) {
        const Caso &c = casi[i];
        l.SetParam("ID", i + 1);
        l.Open();
        ASSERT_FALSE(l.Eof()) << c.cosa;
        EXPECT_EQ(l.FieldByName("NOME").AsString(), c.nomeLetto) << c.cosa;
        EXPECT_EQ(l.FieldByName("VAL").IsNull() ? QString() : l.FieldByName("VAL").AsImporto().Testo(), c.valLetto)
            << c.cosa;
        EXPECT_EQ(l.FieldByName("GIORNO").Value(), c.giorno.isNull() ? QVariant() : QVariant(c.giorno.toDate()))
            << c.cosa;
        EXPECT_EQ(l.FieldByName("MOMENTO").AsDateTime(), c.momento.toDateTime()) << c.cosa;
        EXPECT_EQ(l.FieldByName("ORA").AsTime(), c.ora.toTime()) << c.cosa;
    }

    // the text changed in place is prepared again; RowsAffected counts the last execution
    q.SQL = {"UPDATE T SET VAL = :VAL WHERE ID <= :ID"};
    q.SetParam("VAL", 1);
    q.SetParam("ID", 3);
    q.ExecSQL();
    q.SQL[0] = "UPDATE T SET VAL = :VAL WHERE ID >= :ID";
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 4);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T WHERE VAL = 1"), 6);
}

// ---------------------------------------------------------------- transaction options

TEST(OpzioniTransazione, NomiDelMotore)
{
    struct Caso {
        const char *nome;
        OpzioneTransazione opzione;
    } casi[] = {
        {"concurrency", OpzioneTransazione::Concurrency},
        {"consistency", OpzioneTransazione::Consistency},
        {"read_committed", OpzioneTransazione::ReadCommitted},
        {"rec_version", OpzioneTransazione::RecVersion},
        {"no_rec_version", OpzioneTransazione::NoRecVersion},
        {"nowait", OpzioneTransazione::NoWait},
        {"wait", OpzioneTransazione::Wait},
        {"read", OpzioneTransazione::Read},
        {"write", OpzioneTransazione::Write},
    };
    for (const auto &c : casi)
        EXPECT_EQ(OpzioniTransazione::Nome(c.opzione), QString::fromUtf8(c.nome)) << c.nome;
    TransazionePropria tr;
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    EXPECT_EQ(tr.Params, (OpzioniTransazione{OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait}));
    EXPECT_EQ(tr.Params.Nomi(), (QStringList{"concurrency", "nowait"}));
    EXPECT_NE(tr.Params, (OpzioniTransazione{OpzioneTransazione::NoWait, OpzioneTransazione::Concurrency}));
}

// Options are written only with the enum: a misspelt name cannot reach a
// transaction, since no text makes an option.
static_assert(!std::is_constructible_v<OpzioniTransazione, QStringList>);
static_assert(!std::is_constructible_v<OpzioniTransazione, std::initializer_list<QString>>);
static_assert(!std::is_convertible_v<std::initializer_list<const char *>, OpzioniTransazione>);

// The options reach the engine: a read-only transaction refuses to write.
TEST_F(ConTabella, OpzioniArrivanoAlMotore)
{
    crea("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO T (ID) VALUES (1)"};
    tr.Params = {OpzioneTransazione::Read, OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                 OpzioneTransazione::NoWait};
    EXPECT_THROW(q.ExecSQL(), IBError);
    tr.Rollback();
    tr.Params = {OpzioneTransazione::ReadCommitted, OpzioneTransazione::Write};
    q.ExecSQL();
    tr.Commit();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T"), 1);
}

// ---------------------------------------------------------------- no leaks

// A failed statement (a key violation, a lock conflict held by another
// attachment, a failed statement run by Open) gives back every object it
// took from the client: the process does not grow with the failures.
TEST_F(ConTabella, IstruzioniFalliteNonTrattengonoMemoria)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's quarantine keeps every freed block mapped, so the
    // process grows with what is allocated, not with what is kept: the
    // measure holds in the plain build, which runs this test too
    GTEST_SKIP() << "misura della memoria trattenuta solo senza AddressSanitizer";
#endif
    crea("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(20));\nINSERT INTO T VALUES (1, 'a');\n");
    IBDatabase altro;
    altro.DatabaseName = db.DatabaseName;
    altro.Open();
    TransazionePropria trAltro(nullptr, &altro);
    trAltro.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery blocco(nullptr, &altro, &trAltro);
    blocco.SQL = {"UPDATE T SET N = N WHERE ID = 1"};
    blocco.ExecSQL();

    IBQuery doppio(nullptr, &db, &tr), conRitorno(nullptr, &db, &tr), conflitto(nullptr, &db, &tr);
    doppio.SQL = {"INSERT INTO T (ID, N) VALUES (:ID, :N)"};
    conRitorno.SQL = {"INSERT INTO T (ID, N) VALUES (:ID, :N) RETURNING ID"};
    conflitto.SQL = {"UPDATE T SET N = :N WHERE ID = :ID"};
    for (IBQuery *q : {&doppio, &conRitorno, &conflitto}) {
        q->SetParam("ID", 1);
        q->SetParam("N", "x");
    }
    auto giri = [&](int n) {
        for (int i = 0; i < n; ++i) {
            EXPECT_THROW(doppio.ExecSQL(), IBError);
            EXPECT_THROW(conRitorno.Open(), IBError);
            if (i % 4 == 0) {
                try {
                    conflitto.ExecSQL();
                    ADD_FAILURE() << "atteso un conflitto";
                } catch (const IBError &e) {
                    EXPECT_TRUE(e.ConflittoLock());
                }
                tr.Rollback();
            }
        }
    };
    giri(200); // the client's pools and caches settle
    const long prima = memoriaVirtuale();
    giri(1200);
    // each failure used to keep about 0.75 kB: 3,000 of them about 2 MB
    EXPECT_LT(memoriaVirtuale() - prima, 512) << "kB in più dopo 2.700 istruzioni fallite";
    trAltro.Rollback();
}

// ---------------------------------------------------------------- environment

namespace {
struct CartellaBlocchi : test::ConCopione {};
} // namespace

// The lock folder is made when missing; when it cannot be made (a file in its
// place, or in place of a folder above it) the user is told and nothing goes on.
TEST_F(CartellaBlocchi, CreataQuandoManca_ErroreQuandoNonSiPuo)
{
    QTemporaryDir d;
    const QString nuova = d.filePath("installazione/fblock");
    EXPECT_TRUE(PreparaCartellaBlocchi(nuova));
    EXPECT_TRUE(QFileInfo(nuova).isDir());
    EXPECT_TRUE(PreparaCartellaBlocchi(nuova)); // already there

    QFile(d.filePath("file")).open(QIODevice::WriteOnly);
    for (const QString &cartella : {d.filePath("file"), d.filePath("file/fblock")}) {
        copione->Messaggio(
            QStringLiteral("Impossibile creare la cartella dei blocchi del database:\r\n%1\r\nAl posto di una "
                           "cartella del percorso c'è il file %2: toglierlo di lì oppure indicare nella variabile "
                           "FIREBIRD_LOCK della sessione un'altra cartella (in ~/.profile la riga export "
                           "FIREBIRD_LOCK=\"$HOME/.curavel/blocchi\").")
                .arg(cartella, d.filePath("file")));
        EXPECT_FALSE(PreparaCartellaBlocchi(cartella)) << cartella.toStdString();
        VerificaCopione();
    }
    EXPECT_TRUE(QFileInfo(d.filePath("file")).isFile());
}

// With nothing in the environment the client is pointed at the installation
// beside the library itself: firebird/ with our firebird.conf, and fblock/.
// What the environment names already is kept, and the lock folder it names
// is made: the engine would only fail on it, in English.
TEST_F(CartellaBlocchi, AmbienteAccantoAllaLibreria)
{
    const QByteArray fb = qgetenv("FIREBIRD"), lock = qgetenv("FIREBIRD_LOCK");
    qunsetenv("FIREBIRD");
    qunsetenv("FIREBIRD_LOCK");
    const bool root = ::geteuid() == 0;
    const QString propria = QFileInfo(QStringLiteral(CURAVEL_BUILD_DIR) + "/fblock").absoluteFilePath();
    const bool eraLi = QFileInfo::exists(propria);
    // root's start is refused on the installation's own folder (said once, in a window)
    if (root)
        copione->Messaggio(QStringLiteral("Il programma non va avviato come root: la cartella dei blocchi del database "
                                          "%1 e i file che il motore vi lascia resterebbero di root, chiusi agli "
                                          "utenti del personale. Avviarlo dall'account di chi lo usa.")
                               .arg(propria));
    const bool ok = ImpostaAmbienteFirebird();
    const QString cartella = QFile::decodeName(qgetenv("FIREBIRD"));
    const QString blocchi = QFile::decodeName(qgetenv("FIREBIRD_LOCK"));
    QTemporaryDir sessione;
    const QString nominata = sessione.filePath(".curavel/blocchi");
    qputenv("FIREBIRD", "/una/cartella/nostra");
    qputenv("FIREBIRD_LOCK", QFile::encodeName(nominata));
    const bool ancora = ImpostaAmbienteFirebird();
    const QByteArray tenuto = qgetenv("FIREBIRD"), tenutoLock = qgetenv("FIREBIRD_LOCK");
    qputenv("FIREBIRD", fb);
    qputenv("FIREBIRD_LOCK", lock);

    EXPECT_EQ(ok, !root);
    ASSERT_FALSE(cartella.isEmpty());
    const QDir libreria(cartella + "/..");
    EXPECT_EQ(QFileInfo(cartella).fileName(), "firebird");
    EXPECT_TRUE(libreria.exists("libCuravelF.so")) << cartella.toStdString();
    EXPECT_TRUE(QFileInfo::exists(cartella + "/firebird.conf"));
    if (root) {
        EXPECT_TRUE(blocchi.isEmpty()) << blocchi.toStdString();
        EXPECT_EQ(QFileInfo::exists(propria), eraLi);
    } else {
        EXPECT_EQ(QFileInfo(blocchi).canonicalFilePath(), QFileInfo(libreria.filePath("fblock")).canonicalFilePath());
        EXPECT_TRUE(QFileInfo(blocchi).isDir());
    }
    VerificaCopione();

    EXPECT_TRUE(ancora);
    EXPECT_EQ(tenuto, "/una/cartella/nostra");
    EXPECT_EQ(QFile::decodeName(tenutoLock), nominata);
    EXPECT_TRUE(QFileInfo(nominata).isDir());
}

// Run by the test below as a member of staff, in a process of its own: the
// engine reads its lock folder once, when a process first opens a database.
TEST(DISABLED_SessioneDelPersonale, ApreUnArchivioSuQuestoComputer)
{
    CopioneDialoghi copione; // a window about the lock folder would wait for an answer
    IBDatabase db;
    db.DatabaseName = QDir::homePath() + "/prova.fdb";
    db.Params = {"PAGE_SIZE 4096"};
    db.CreateDatabase();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*) FROM RDB$DATABASE"};
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    EXPECT_TRUE(copione.Mostrati().isEmpty()) << copione.Mostrati().join(" | ").toStdString();
}

// The lock folder of a member of staff's session (FIREBIRD_LOCK in
// ~/.profile, the program installed by root) is made at the start, and the
// engine opens archives of this machine; one that cannot be made stops the
// start with why and what to do, in Italian, and nothing is opened.
TEST(CartellaBlocchiSessione, CreataPerIlPersonale)
{
    test::AccountPersonale account;
    if (!account.Valido())
        GTEST_SKIP() << account.Motivo().toStdString();
    const QString diRoot = QFileInfo(account.Casa()).path(); // the account may not write there
    struct Caso {
        QString blocchi;
        bool creata;
    };
    const Caso casi[] = {{account.Casa() + "/.curavel/blocchi", true},
                         {diRoot + "/blocchi-comuni/" + account.Nome(), false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.blocchi.toStdString());
        QProcessEnvironment ambiente = account.Sessione(QProcessEnvironment::systemEnvironment());
        ambiente.insert("FIREBIRD_LOCK", c.blocchi);
        ambiente.insert("TMPDIR", "/tmp");
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setChildProcessModifier([&account] {
            if (!account.Diventa())
                ::_exit(127);
        });
        p.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_SessioneDelPersonale.*"});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString uscita = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode() == 0, c.creata) << uscita.toStdString();
        EXPECT_EQ(QFileInfo(c.blocchi).isDir(), c.creata);
        EXPECT_FALSE(uscita.contains("lock files")) << uscita.toStdString();
        if (c.creata) {
            EXPECT_EQ(QFileInfo(c.blocchi).ownerId(), account.Uid());
        } else {
            EXPECT_TRUE(uscita.contains(
                QStringLiteral("Impossibile creare la cartella dei blocchi del database:\r\n%1\r\nL'utente %2 non "
                               "può creare cartelle in %3: crearla aperta a tutti gli utenti del programma (come "
                               "amministratore, install -d -m 2775 -g firebird \"%1\" (o chgrp firebird e chmod 2775 "
                               "se c'è già) e ogni utente del programma nel gruppo firebird (adduser %2 firebird, poi "
                               "un nuovo accesso)), oppure, se gli archivi sono tutti sul server, indicare nella "
                               "variabile FIREBIRD_LOCK della sessione una cartella che può creare (in ~/.profile la "
                               "riga export FIREBIRD_LOCK=\"$HOME/.curavel/blocchi\").")
                    .arg(c.blocchi, account.Nome(), diRoot)))
                << uscita.toStdString();
        }
    }
}

// The installation's own lock folder (no FIREBIRD_LOCK in the session) is
// every account's: root's start is refused there, the set-up's folder stays
// open to the staff. The file the
// engine keeps there between runs, made by root's run, shuts a staff account
// out until removed: the start says so, whose it is and what to do, instead
// of the engine's English at every archive. Where the users database is on a
// server, root is refused before anything is made.
TEST(CartellaBlocchiPropria, RootNonLaChiudeAlPersonale)
{
    test::AccountPersonale account;
    if (!account.Valido())
        GTEST_SKIP() << account.Motivo().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
    const QString installazione = dir.filePath("curavel");
    const QString blocchi = installazione + "/fblock";
    QDir().mkpath(installazione);
    // root is refused on a machine of its own too, before anything is made
    ASSERT_EQ(PreparaBlocchi(blocchi, installazione),
              QStringLiteral("Il programma non va avviato come root: la cartella dei blocchi del database %1 e i file "
                             "che il motore vi lascia resterebbero di root, chiusi agli utenti del personale. "
                             "Avviarlo dall'account di chi lo usa.")
                  .arg(blocchi));
    ASSERT_FALSE(QFileInfo::exists(blocchi));
    // the folder as the set-up makes it, open to every account
    ASSERT_TRUE(QDir().mkpath(blocchi));
    ASSERT_EQ(::chmod(QFile::encodeName(blocchi).constData(), 01777), 0);
    const QString casaRoot = dir.filePath("root");
    QDir().mkpath(casaRoot);
    // the engine run on that folder by root, or by the account, in a process of its own
    auto avvia = [&](bool comeAccount) {
        QProcessEnvironment ambiente = comeAccount ? account.Sessione(QProcessEnvironment::systemEnvironment())
                                                   : QProcessEnvironment::systemEnvironment();
        if (!comeAccount)
            ambiente.insert("HOME", casaRoot);
        ambiente.insert("FIREBIRD_LOCK", blocchi);
        ambiente.insert("TMPDIR", "/tmp");
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (comeAccount)
            p.setChildProcessModifier([&account] {
                if (!account.Diventa())
                    ::_exit(127);
            });
        p.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_SessioneDelPersonale.*"});
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::make_pair(p.exitCode(), QString::fromLocal8Bit(p.readAll()));
    };

    const auto [esitoRoot, uscitaRoot] = avvia(false);
    ASSERT_EQ(esitoRoot, 0) << uscitaRoot.toStdString();
    const QString init = blocchi + "/fb_init";
    ASSERT_TRUE(QFileInfo::exists(init));
    const QFileInfo infoInit(init);
    const auto [esito, uscita] = avvia(true);
    EXPECT_NE(esito, 0);
    EXPECT_TRUE(uscita.contains(QStringLiteral("Il file %1 della cartella dei blocchi del database è dell'utente %2 "
                                               "(gruppo %3), e l'utente %4 non può usarlo: finché c'è, nessun archivio "
                                               "si apre.")
                                    .arg(init, infoInit.owner(), infoInit.group(), account.Nome())))
        << uscita.toStdString();
    EXPECT_FALSE(uscita.contains("lock files")) << uscita.toStdString();

    // removed as the message says: the folder root made lets the account in
    ASSERT_TRUE(QFile::remove(init));
    const auto [dopo, uscitaDopo] = avvia(true);
    EXPECT_EQ(dopo, 0) << uscitaDopo.toStdString();

    // the users database on a server: root is refused, and nothing is made
    const QString sulServer = dir.filePath("postazione");
    QDir().mkpath(sulServer + "/user");
    IniFile(sulServer + "/user/dati.ini").WriteString("CONFIG", "Nome Server", "server-studio");
    EXPECT_EQ(PreparaBlocchi(sulServer + "/fblock", sulServer),
              QStringLiteral("Il programma non va avviato come root: il file %1 nomina il server degli archivi "
                             "server-studio, e la cartella dei blocchi del database %2 e i file che il motore vi "
                             "lascia resterebbero di root, chiusi agli utenti del personale. Avviarlo dall'account di "
                             "chi lo usa.")
                  .arg(sulServer + "/user/dati.ini", sulServer + "/fblock"));
    EXPECT_FALSE(QFileInfo::exists(sulServer + "/fblock"));
    // named by the session, the folder is that session's own: made as asked
    EXPECT_EQ(PreparaBlocchi(sulServer + "/fblock", QString()), QString());
}
