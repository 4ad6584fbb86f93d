/*
 * Checks TabellaParadox, a reader and writer of Paradox tables with cursor, key seeks, ranges and
 * write sessions, using pxlib as an independent witness. Data crosses both ways: pxlib writes a
 * file and the class reads it, or the class writes and pxlib reads it back. The fixture gives each
 * test a fresh three-row bank table in its own temporary folder. Several tests open the same file
 * through more than one object, to see how rows are shared, how locks keep others out and when a
 * held copy is renewed. Blocks limit the life of tables and sessions, because closing or leaving
 * one releases what the next step needs.
 */
#include "platform/Paradox.h"

#include "ContabilitaParadox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

extern "C" {
#include <paradox.h>
}

using namespace curavel;

namespace {

// A keyed bank table written by pxlib alone, its rows deliberately out of key
// order, text in Windows-1252 bytes and one memo too long for its record.
void scriviConPxlib(const QString &percorso)
{
    // Null handlers make pxlib use its own error reporting and memory functions.
    pxdoc_t *p = PX_new2(nullptr, nullptr, nullptr, nullptr);
    // The field array and its names come from the document's allocator because pxlib takes them
    // over and frees them with the document. They stay readable until then, which the insert loop
    // relies on for the field types.
    auto *f = static_cast<pxfield_t *>(p->malloc(p, 4 * sizeof(pxfield_t), "campi"));
    f[0] = {PX_strdup(p, "Codice"), pxfAlpha, 5, 0};
    f[1] = {PX_strdup(p, "Descrizione"), pxfAlpha, 30, 0};
    f[2] = {PX_strdup(p, "CodiceBancaABI"), pxfAlpha, 5, 0};
    // A memo's width counts ten bytes of blob reference, so 15 leaves five bytes of text in the
    // record. "corta" has exactly five and fits; the note of 00030 is longer and needs the memo
    // file.
    f[3] = {PX_strdup(p, "Note"), pxfMemoBLOb, 15, 0};
    // An ASSERT macro returns from the function it stands in, which is why this helper must return
    // void.
    ASSERT_EQ(PX_create_file(p, f, 4, QFile::encodeName(percorso).constData(), pxfFileTypIndexDB), 0);
    // The key count covers the leading fields, so 1 makes Codice the key. The code page only
    // labels the file: the strings below are already bytes of 1252.
    PX_set_value(p, "numprimkeys", 1);
    PX_set_value(p, "codepage", 1252);
    const QString memo = QString(percorso).replace(".DB", ".MB");
    ASSERT_EQ(PX_set_blob_file(p, QFile::encodeName(memo).constData()), 0);
    struct Riga {
        const char *codice, *descrizione, *abi, *note;
    };
    // The literal with \xe9 is split because a hex escape takes in as many hex digits as follow,
    // and the d of "dit" would become part of it.
    const Riga righe[] = {
        {"00030", "Banca di Cant\xf9", "08430", "una nota ben pi\xf9 lunga dei cinque byte del record"},
        {"00010", "Banca d'Alba", "08530", "corta"},
        {"00020",
         "Cr\xe9"
         "dit Agricole",
         "06230", nullptr},
    };
    for (const Riga &r : righe) {
        // Zeroing the values leaves isnull at 0, so only a missing text has to be marked. The null
        // note of 00020 is what the reading test later expects to come back as a null value.
        pxval_t v[4]{};
        pxval_t *pv[4] = {&v[0], &v[1], &v[2], &v[3]};
        const char *testi[4] = {r.codice, r.descrizione, r.abi, r.note};
        for (int i = 0; i < 4; ++i) {
            v[i].type = f[i].px_ftype;
            if (!testi[i]) {
                v[i].isnull = 1;
                continue;
            }
            // The value's pointer is not const, hence the cast. The length is in bytes, without
            // the closing zero.
            v[i].value.str.val = const_cast<char *>(testi[i]);
            v[i].value.str.len = int(std::strlen(testi[i]));
        }
        ASSERT_GE(PX_insert_record(p, pv), 0);
    }
    PX_close(p);
    PX_delete(p);
}

// The codes of the table in its file's physical order, read by pxlib alone.
QStringList codiciConPxlib(const QString &percorso)
{
    // This function returns a list, so it cannot use ASSERT: a file that does not open gives an
    // empty list, and the caller's comparison then fails.
    pxdoc_t *p = PX_new2(nullptr, nullptr, nullptr, nullptr);
    QStringList codici;
    if (PX_open_file(p, QFile::encodeName(percorso).constData()) == 0) {
        QByteArray record(PX_get_recordsize(p), '\0');
        // The code is the first field, so it starts at byte 0 of the record. Shorter codes are
        // padded with zero bytes, where strnlen stops; a full five-character code has no
        // terminator, hence the limit of 5.
        for (int i = 0; i < PX_get_num_records(p); ++i)
            if (PX_get_record(p, i, record.data()))
                codici << QString::fromLatin1(
                    record.constData(),
                    int(strnlen(record.constData(), size_t(std::min<qsizetype>(5, record.size())))));
        PX_close(p);
    }
    PX_delete(p);
    return codici;
}

// Builds the surroundings of one test: a valid temporary folder, the upper-case INITAB/BANCHE path
// and the table pxlib writes there. GoogleTest makes a new object for each test, so what one test
// does to the files never reaches another, and the folder goes away with the object.
class ParadoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The lock wait belongs to the class, not to one table, so it is set here before a test
        // opens anything. Tests that expect a refusal sit through this wait.
        TabellaParadox::SetAttesaBlocco(200);
        cartella = dir.path() + "/INITAB/BANCHE";
        // The folder must exist before pxlib creates the table in it.
        QDir().mkpath(cartella);
        banche = cartella + "/BANCHE.DB";
        scriviConPxlib(banche);
    }
    // Walks the table in its current order and within its current range, so the same call checks
    // key order, secondary orders and ranges. It leaves the cursor past the last row: seek again
    // before reading a field.
    QStringList codici(TabellaParadox &t)
    {
        QStringList c;
        for (t.First(); !t.Eof(); t.Next())
            c << t.Testo("Codice");
        return c;
    }
    QTemporaryDir dir;
    QString cartella, banche;
};

// The rows were inserted as 00030, 00010, 00020, so getting them back ascending shows that the
// class orders them by key and does not rely on the file's order. Each FindKey moves the cursor,
// and the Testo calls after it read that row.
TEST_F(ParadoxTest, ReadsATablePxlibWroteInKeyOrderWithItsTextAndMemos)
{
    TabellaParadox t;
    t.Apri(banche);
    ASSERT_EQ(t.Campi().size(), 4u);
    EXPECT_EQ(t.NumeroChiavi(), 1);
    EXPECT_EQ(t.Codepage(), 1252);
    EXPECT_EQ(t.Campi()[3].tipo, TipoCampoParadox::Memo);
    EXPECT_EQ(codici(t), QStringList({"00010", "00020", "00030"}));

    ASSERT_TRUE(t.FindKey({"00030"}));
    // The lower-case name finds the field Descrizione: field names are matched without regard to
    // case.
    EXPECT_EQ(t.Testo("descrizione"), QString::fromUtf8("Banca di Cantù"));
    EXPECT_EQ(t.Testo("Note"), QString::fromUtf8("una nota ben più lunga dei cinque byte del record"));
    ASSERT_TRUE(t.FindKey({"00010"}));
    EXPECT_EQ(t.Testo("Descrizione"), "Banca d'Alba");
    EXPECT_EQ(t.Testo("Note"), "corta");
    ASSERT_TRUE(t.FindKey({"00020"}));
    EXPECT_EQ(t.Testo("Descrizione"), QString::fromUtf8("Crédit Agricole"));
    // A memo never filled in is null, not merely an empty text.
    EXPECT_TRUE(t.Valore("Note").isNull());
    EXPECT_THROW(t.Valore("Inesistente"), ParadoxError);
}

// Each byte of a single-byte code page is read on its own: a byte the code
// page leaves undefined becomes one U+FFFD, counted against its field, and
// the bytes after it (0x80-0xBF are characters there: € ’ ° ´ ª) stay
// whole. Written by pxlib, which copies the bytes as given.
TEST_F(ParadoxTest, EveryByteOfACodePageIsReadOnItsOwn)
{
    // One run: the bytes pxlib stores under a code page, the text they must become and how many of
    // them have no character.
    struct Caso {
        int codepage;
        QByteArray byte;
        QString atteso;
        qint64 nonDecodificati;
    };
    const QChar s(0xFFFD);
    // Code page 1252 leaves 81, 8D, 8F, 90 and 9D undefined. The first row has one of them before
    // four good bytes, so one U+FFFD; the second has four in a row, so four; the third ends with
    // 9D. Pages 850 and 437 define the same byte 81 or its neighbours, so their count is 0.
    const std::vector<Caso> casi = {
        {1252, "\x81\xb0\x80\xb4W", QString(s) + QString::fromUtf8("°€´W"), 1},
        {1252, "\x81\x8d\x8f\x90W", QString(4, s) + "W", 4},
        {1252, "\x92\x93\x94\xaa\xe0\xe8\x9d", QString::fromUtf8("’“”ªàè") + s, 1},
        {850, "\x85\x8a\x97\xf8\x81", QString::fromUtf8("àèù°ü"), 0},
        {437, "\x85\x8a\x97\xe1\x9b", QString::fromUtf8("àèùß¢"), 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.byte.toHex(' ').toStdString() + " cp" + std::to_string(c.codepage));
        // The loop variable is a reference into the vector, so the pointer difference is the
        // case's index and gives each case its own file, BYTE0.DB onwards. A copy in the loop
        // would break this.
        const QString file = cartella + QString("/BYTE%1.DB").arg(&c - casi.data());
        pxdoc_t *p = PX_new2(nullptr, nullptr, nullptr, nullptr);
        auto *f = static_cast<pxfield_t *>(p->malloc(p, 2 * sizeof(pxfield_t), "campi"));
        f[0] = {PX_strdup(p, "Codice"), pxfAlpha, 4, 0};
        f[1] = {PX_strdup(p, "RagSoc"), pxfAlpha, 20, 0};
        // Without a key the rows keep the order of insertion, so First lands on A1 and Next on A2.
        ASSERT_EQ(PX_create_file(p, f, 2, QFile::encodeName(file).constData(), pxfFileTypNonIndexDB), 0);
        PX_set_value(p, "codepage", c.codepage);
        for (const QByteArray &codice : {QByteArray("A1"), QByteArray("A2")}) {
            pxval_t v[2]{};
            pxval_t *pv[2] = {&v[0], &v[1]};
            // The second row is plain ASCII: it must read whole, and it must add nothing to the
            // count of undecoded bytes.
            QByteArray testo = codice == "A1" ? c.byte : QByteArray("abc");
            v[0].type = pxfAlpha;
            v[0].value.str.val = const_cast<char *>(codice.constData());
            v[0].value.str.len = int(codice.size());
            v[1].type = pxfAlpha;
            v[1].value.str.val = testo.data();
            v[1].value.str.len = int(testo.size());
            ASSERT_GE(PX_insert_record(p, pv), 0);
        }
        PX_close(p);
        PX_delete(p);

        TabellaParadox t;
        t.Apri(file);
        ASSERT_EQ(t.RecordCount(), 2);
        EXPECT_TRUE(t.CodepageConosciuta());
        t.First();
        EXPECT_EQ(t.Testo("RagSoc"), c.atteso);
        t.Next();
        EXPECT_EQ(t.Testo("RagSoc"), "abc");
        // The count is listed by field name, and a field without undecoded bytes is not listed at
        // all, so a clean case expects an empty list rather than a pair with 0.
        const auto atteso = c.nonDecodificati > 0
                                ? std::vector<std::pair<QString, qint64>>{{"RagSoc", c.nonDecodificati}}
                                : std::vector<std::pair<QString, qint64>>{};
        EXPECT_EQ(t.ByteNonDecodificati(), atteso);
    }
}

// Follows one cursor through key seeks, a secondary order and a range. A failed FindKey returns
// false, while FindNearest settles on the first row at or above the key: 00015 is not there, so it
// stops on 00020.
TEST_F(ParadoxTest, SeeksExactNearestAndOnSecondaryOrdersWithRanges)
{
    TabellaParadox t;
    t.Apri(banche);
    EXPECT_FALSE(t.FindKey({"00015"}));
    t.FindNearest({"00015"});
    EXPECT_EQ(t.Testo("Codice"), "00020");
    t.FindNearest({"99999"}); // past the end: the last row
    EXPECT_EQ(t.Testo("Codice"), "00030");

    // By bank code the rows run 06230 (00020), 08430 (00030), 08530 (00010), a different order
    // from the key's, so a seek or walk still using the key would show.
    t.SetIndice("AbiCab", {"CodiceBancaABI"});
    EXPECT_EQ(codici(t), QStringList({"00020", "00030", "00010"}));
    t.FindNearest({"08000"});
    EXPECT_EQ(t.Testo("CodiceBancaABI"), "08430");
    // Both bounds count in the current order, not the key's. 08430 and 08530 fall inside 08000 to
    // 08999 and 06230 does not, so RecordCount gives 2 until the range is cancelled.
    t.SetRange({"08000"}, {"08999"});
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(codici(t), QStringList({"00030", "00010"}));
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 3);
    // Without arguments the table goes back to the order of its key.
    t.SetIndice();
    EXPECT_EQ(codici(t), QStringList({"00010", "00020", "00030"}));

    // The model reads through the open table, so its rows follow the table's order: row 2 is
    // 00030. The first list names the fields, the second the headings shown for them.
    ModelloParadox m(&t);
    m.SetColonne({"Codice", "Descrizione"}, {"Codice", "Banca"});
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), QString::fromUtf8("Banca di Cantù"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Banca");
}

// Makes an insert, an edit, a delete and a refused duplicate, then checks the file twice, through
// pxlib and through a new table. The first block ends before those readings, so they meet the file
// and not rows still held by the writer.
TEST_F(ParadoxTest, WritesKeepTheFileInKeyOrderWithItsIndexAndSurviveReopening)
{
    {
        TabellaParadox t;
        t.Apri(banche);
        t.Append();
        t.SetValore("Codice", "00015");
        // This text has 33 characters and the field 30, so the last three, "ata", are lost when it
        // is read back below.
        t.SetValore("Descrizione", QString::fromUtf8("Banca dell'Alto Adige è, troncata"));
        t.SetValore("Note", QString("lunga ").repeated(20));
        t.Post();
        // After Post the cursor is on the posted row, though it sorts between 00010 and 00020 and
        // not at the end.
        EXPECT_EQ(t.Testo("Codice"), "00015");
        ASSERT_TRUE(t.FindKey({"00020"}));
        t.Edit();
        t.SetValore("CodiceBancaABI", "06231");
        // An empty text set on a memo is stored as a blank, so the reopened table gives null for
        // it.
        t.SetValore("Note", "");
        t.Post();
        ASSERT_TRUE(t.FindKey({"00010"}));
        t.Delete();
        t.Append();
        t.SetValore("Codice", "00030");
        EXPECT_THROW(t.Post(), ParadoxError); // the key is taken
        // A refused Post leaves the new row pending; Cancel drops it.
        t.Cancel();
    }
    // pxlib alone sees the rows in key order and the primary index beside them
    EXPECT_EQ(codiciConPxlib(banche), QStringList({"00015", "00020", "00030"}));
    EXPECT_TRUE(QFile::exists(cartella + "/BANCHE.PX"));
    {
        pxdoc_t *db = PX_new2(nullptr, nullptr, nullptr, nullptr);
        pxdoc_t *px = PX_new2(nullptr, nullptr, nullptr, nullptr);
        // The index file is a Paradox file of its own, so it gets its own pxlib document. Reading
        // it as a primary index checks that it is well formed, which its mere presence would not
        // show.
        ASSERT_EQ(PX_open_file(db, QFile::encodeName(banche).constData()), 0);
        ASSERT_EQ(PX_open_file(px, QFile::encodeName(cartella + "/BANCHE.PX").constData()), 0);
        EXPECT_EQ(PX_read_primary_index(px), 0);
        EXPECT_EQ(db->px_head->px_doscodepage, 1252);
        PX_close(px);
        PX_delete(px);
        PX_close(db);
        PX_delete(db);
    }
    TabellaParadox t;
    t.Apri(banche);
    ASSERT_TRUE(t.FindKey({"00015"}));
    // cut to the field's 30 characters, as a string field of that size keeps it
    EXPECT_EQ(t.Testo("Descrizione"), QString::fromUtf8("Banca dell'Alto Adige è, tronc"));
    EXPECT_EQ(t.Testo("Note"), QString("lunga ").repeated(20));
    ASSERT_TRUE(t.FindKey({"00020"}));
    EXPECT_EQ(t.Testo("CodiceBancaABI"), "06231");
    EXPECT_TRUE(t.Valore("Note").isNull());
    // This row was not touched, yet its long memo must survive the rewriting of the rows around
    // it.
    ASSERT_TRUE(t.FindKey({"00030"}));
    EXPECT_EQ(t.Testo("Note"), QString::fromUtf8("una nota ben più lunga dei cinque byte del record"));
}

// Tables of many data blocks, each way between this layer and pxlib: the rows
// pxlib inserted (with a hole its deletes left, filled again) come back in its
// own record order; the rows written here read back through pxlib alone, with
// their automatic numbers and primary index; a file cut short is
// reported as damaged.
TEST_F(ParadoxTest, TablesOfManyBlocksCrossBetweenThisLayerAndPxlib)
{
    const QString libera = dir.path() + "/LIBERA.DB";
    {
        pxdoc_t *p = PX_new2(nullptr, nullptr, nullptr, nullptr);
        auto *f = static_cast<pxfield_t *>(p->malloc(p, 2 * sizeof(pxfield_t), "campi"));
        f[0] = {PX_strdup(p, "Nome"), pxfAlpha, 40, 0};
        f[1] = {PX_strdup(p, "Numero"), pxfLong, 4, 0};
        ASSERT_EQ(PX_create_file(p, f, 2, QFile::encodeName(libera).constData(), pxfFileTypNonIndexDB), 0);
        // The ASSERT inside returns from the lambda only; the count of 399 below would then show
        // the missing row.
        auto inserisci = [&](int n) {
            const QByteArray nome = "RIGA " + QByteArray::number(n);
            pxval_t v[2]{};
            pxval_t *pv[2] = {&v[0], &v[1]};
            v[0].type = pxfAlpha;
            v[0].value.str.val = const_cast<char *>(nome.constData());
            v[0].value.str.len = int(nome.size());
            v[1].type = pxfLong;
            v[1].value.lval = n;
            ASSERT_GE(PX_insert_record(p, pv), 0);
        };
        for (int n = 0; n < 400; ++n)
            inserisci(n);
        // Two of the 400 rows go and one comes back, so 399 remain.
        ASSERT_GE(PX_delete_record(p, 5), 0);
        ASSERT_GE(PX_delete_record(p, 130), 0);
        inserisci(1000);
        PX_close(p);
        PX_delete(p);
    }
    QStringList attesi;
    {
        pxdoc_t *p = PX_new2(nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(PX_open_file(p, QFile::encodeName(libera).constData()), 0);
        // The test is about rows spread over several blocks, so it first makes sure the table
        // really has more than five.
        ASSERT_GT(p->px_head->px_fileblocks, 5u);
        QByteArray record(PX_get_recordsize(p), '\0');
        for (int i = 0; i < PX_get_num_records(p); ++i)
            if (PX_get_record(p, i, record.data()))
                attesi << QString::fromLatin1(
                    record.constData(),
                    int(strnlen(record.constData(), size_t(std::min<qsizetype>(40, record.size())))));
        PX_close(p);
        PX_delete(p);
    }
    ASSERT_EQ(attesi.size(), 399);
    {
        TabellaParadox t;
        t.Apri(libera);
        QStringList letti;
        for (t.First(); !t.Eof(); t.Next())
            letti << t.Testo("Nome");
        EXPECT_EQ(letti, attesi);
    }

    const QString grande = dir.path() + "/GRANDE.DB";
    std::vector<std::vector<QVariant>> righe;
    // Row 7, for example, is 00007, "Città 7", a memo of 330 characters, no number, 3.5, 8 January
    // 2026 and false. Ten of the thousand rows carry such a memo; the others leave it null.
    for (int n = 0; n < 1000; ++n)
        righe.push_back({QString("%1").arg(n, 5, 10, QChar('0')), QString::fromUtf8("Città %1").arg(n),
                         n % 100 == 7 ? QVariant(QString("memo lungo ").repeated(30)) : QVariant(), QVariant(), n * 0.5,
                         QDate(2026, 1, 1).addDays(n), n % 2 == 0});
    // PROGR is given as null so that the table numbers the rows itself: row n gets n + 1, and the
    // header's counter ends at 1000. Types of fixed width take size 0.
    TabellaParadox::Crea(grande,
                         {{"CODICE", TipoCampoParadox::Alfa, 5},
                          {"CITTA", TipoCampoParadox::Alfa, 20},
                          {"NOTE", TipoCampoParadox::Memo, 10},
                          {"PROGR", TipoCampoParadox::AutoIncremento, 0},
                          {"IMPORTO", TipoCampoParadox::Numero, 0},
                          {"DATA", TipoCampoParadox::Data, 0},
                          {"ATTIVO", TipoCampoParadox::Logico, 0}},
                         1, righe);
    {
        pxdoc_t *db = PX_new2(nullptr, nullptr, nullptr, nullptr);
        pxdoc_t *px = PX_new2(nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(PX_open_file(db, QFile::encodeName(grande).constData()), 0);
        ASSERT_EQ(PX_get_num_records(db), 1000);
        EXPECT_GT(db->px_head->px_fileblocks, 10u);
        EXPECT_EQ(db->px_head->px_autoinc, 1000);
        ASSERT_EQ(PX_open_file(px, QFile::encodeName(dir.path() + "/GRANDE.PX").constData()), 0);
        ASSERT_EQ(PX_read_primary_index(px), 0);
        // First and last row, plus two with a memo, 7 and 507, far enough apart to lie in
        // different parts of the file.
        for (int n : {0, 7, 507, 999}) {
            pxval_t **v = PX_retrieve_record(db, n);
            ASSERT_TRUE(v) << n;
            EXPECT_EQ(QByteArray(v[0]->value.str.val), QString("%1").arg(n, 5, 10, QChar('0')).toLatin1());
            EXPECT_EQ(QByteArray(v[1]->value.str.val), "Citt\xe0 " + QByteArray::number(n));
            // the long memos are read back below: pxlib cannot read memo files
            EXPECT_EQ(bool(v[2]->isnull), n % 100 != 7);
            EXPECT_EQ(v[3]->value.lval, n + 1);
            EXPECT_EQ(v[4]->value.dval, n * 0.5);
            EXPECT_EQ(v[6]->value.lval, n % 2 == 0 ? 1 : 0);
            for (int i = 0; i < 7; ++i) {
                // The value is a union, so only the text fields, 0 to 2, hold a pointer to free;
                // in the others the same bytes are a number. The string goes first, then its
                // value, then the array, since each is reached through the next.
                if (!v[i]->isnull && i <= 2 && v[i]->value.str.val)
                    db->free(db, v[i]->value.str.val);
                db->free(db, v[i]);
            }
            db->free(db, v);
        }
        PX_close(px);
        PX_delete(px);
        PX_close(db);
        PX_delete(db);
    }
    {
        TabellaParadox t;
        t.Apri(grande);
        ASSERT_EQ(t.RecordCount(), 1000);
        // Row 507 tests the memo, the automatic number 508 and the date, 507 days after 1 January
        // 2026, that is 23 May 2027.
        ASSERT_TRUE(t.FindKey({"00507"}));
        EXPECT_EQ(t.Testo("NOTE"), QString("memo lungo ").repeated(30));
        EXPECT_EQ(t.Valore("PROGR").toInt(), 508);
        EXPECT_EQ(t.Valore("DATA").toDate(), QDate(2026, 1, 1).addDays(507));
        t.Last();
        EXPECT_EQ(t.Testo("CITTA"), QString::fromUtf8("Città 999"));
    }

    // The tables above are closed by now, so the cut file has to be read from the disk. Half its
    // blocks are gone while the header still describes the whole.
    QFile file(grande);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    TabellaParadox t;
    // A try block instead of EXPECT_THROW, because the message must be looked at too.
    try {
        t.Apri(grande);
        FAIL() << "aperta una tabella tagliata";
    } catch (const ParadoxError &e) {
        EXPECT_TRUE(e.Messaggio().contains("danneggiata")) << e.Messaggio().toStdString();
    }
}

// A table opened while another one holds it takes that one's rows only as
// they stand on the disk: never the text a writer holds and its code page
// could not keep, never rows the file no longer has.
TEST_F(ParadoxTest, ASecondOpenSharesOnlyRowsAsTheyStandOnTheDisk)
{
    // The writer stays open through the test. Code page 1252 has no Ω, so the file gets "?" while
    // the writer was given the real letter; the later opens must show what the file has.
    TabellaParadox primo;
    primo.Apri(banche);
    primo.Append();
    primo.SetValore("Codice", "00040");
    primo.SetValore("Descrizione", QString::fromUtf8("Banca Ω"));
    primo.Post();
    TabellaParadox dopo;
    dopo.Apri(banche);
    EXPECT_EQ(codici(dopo), QStringList({"00010", "00020", "00030", "00040"}));
    ASSERT_TRUE(dopo.FindKey({"00040"}));
    EXPECT_EQ(dopo.Testo("Descrizione"), "Banca ?");
    TabellaParadox terzo; // the rows of one that read them
    terzo.Apri(banche);
    ASSERT_TRUE(terzo.FindKey({"00040"}));
    EXPECT_EQ(terzo.Testo("Descrizione"), "Banca ?");

    scriviConPxlib(banche); // another program rewrites the file under both
    TabellaParadox riscritta;
    riscritta.Apri(banche);
    EXPECT_EQ(codici(riscritta), QStringList({"00010", "00020", "00030"}));
    // The structure is read from the path alone, without a table object.
    EXPECT_EQ(TabellaParadox::Struttura(banche).size(), 4u);
    EXPECT_EQ(TabellaParadox::Struttura(banche)[1].nome, "Descrizione");
}

// Only the rows chosen on some fields are held, whole, read-only; a full open
// of the same file is never handed the part, and a rewrite is chosen again.
TEST_F(ParadoxTest, AnOpeningOfChosenRowsHoldsThemWholeAndWritesNothing)
{
    TabellaParadox intera;
    intera.Apri(banche);
    TabellaParadox scelte;
    std::vector<std::vector<QVariant>> viste;
    // The function is called once for each row with the values of the named fields, in the order
    // named, and returns true to keep the row. It refers to viste, which must live as long as
    // scelte may choose again.
    scelte.ApriScelte(banche, {"CodiceBancaABI", "Manca"}, [&](const std::vector<QVariant> &v) {
        viste.push_back(v);
        return v[0].toString() != "08530";
    });
    ASSERT_EQ(viste.size(), 3u);
    EXPECT_FALSE(viste[0][1].isValid()); // a field the table lacks
    EXPECT_EQ(codici(scelte), QStringList({"00020", "00030"}));
    ASSERT_TRUE(scelte.FindKey({"00030"}));
    EXPECT_EQ(scelte.Testo("Note"), QString::fromUtf8("una nota ben più lunga dei cinque byte del record"));
    // The ways of changing a table, opening a session included; each must be refused, because
    // writing back a part would lose the rows left out.
    const std::vector<std::function<void()>> scritture{[&] { scelte.Append(); }, [&] { scelte.Edit(); },
                                                       [&] { scelte.Delete(); }, [&] { scelte.Svuota(); },
                                                       [&] { TabellaParadox::SessioneScrittura s(scelte); }};
    for (const auto &scrivi : scritture)
        EXPECT_THROW(scrivi(), ParadoxError);
    EXPECT_EQ(codici(scelte), QStringList({"00020", "00030"}));

    TabellaParadox dopo; // opened whole beside the part and the whole
    dopo.Apri(banche);
    EXPECT_EQ(codici(dopo), QStringList({"00010", "00020", "00030"}));
    // With the two full tables closed, only the part is still held, so a full open now has nothing
    // but the file to take its rows from.
    intera.Chiudi();
    dopo.Chiudi();
    TabellaParadox ultima; // beside the part alone
    ultima.Apri(banche);
    EXPECT_EQ(codici(ultima), QStringList({"00010", "00020", "00030"}));

    ultima.Append();
    ultima.SetValore("Codice", "00040");
    ultima.SetValore("CodiceBancaABI", "01005");
    ultima.Post();
    // The choice is made again on the new file: 00040 has bank code 01005 and comes in, while
    // 00010 with 08530 stays out.
    scelte.Aggiorna();
    EXPECT_EQ(codici(scelte), QStringList({"00020", "00030", "00040"}));
    scelte.Apri(banche); // an ordinary opening writes again
    scelte.Append();
    scelte.SetValore("Codice", "00050");
    EXPECT_NO_THROW(scelte.Post());
}

// A table made and left open holds exactly what a later reading of its file
// gives, value and type, whether it kept the rows it was given or read them.
TEST_F(ParadoxTest, ATableMadeAndLeftOpenHoldsTheRowsAsTheFileGivesThemBack)
{
    const std::vector<CampoParadox> campi = {{"Testo", TipoCampoParadox::Alfa, 6},
                                             {"Breve", TipoCampoParadox::Breve, 0},
                                             {"Lungo", TipoCampoParadox::Lungo, 0},
                                             {"Numero", TipoCampoParadox::Numero, 0},
                                             {"Valuta", TipoCampoParadox::Valuta, 0}};
    const std::vector<QVariant> semplice = {QString("ROMA"), qint64(7), qint64(-40000), -2.5, 0.0};
    struct Caso {
        const char *nome;
        std::vector<QVariant> riga;
    };
    // Each row tries one way in which a value can differ from what the file keeps: 70000 exceeds a
    // short, 5000000000 a long, and ROMAGNANO a field of 6. Paradox stores a short with its sign
    // bit flipped and a blank as zero bytes, so -32768 has the same bytes as a blank; the lowest
    // long behaves alike. NaN is unequal even to itself, so it passes only if both sides give
    // something else.
    const Caso casi[] = {
        {"plain values", semplice},
        {"blanks of every kind", {QString(), QVariant(), QString(""), QVariant(), QVariant()}},
        {"trailing blanks and limits", {QString("AB  "), qint64(32767), qint64(2147483647), 1e300, -0.0}},
        {"numbers given as text", {QString("X"), QString("12"), QString("-3"), QString("4.5"), qint64(3)}},
        {"numbers beyond their field", {QString("X"), qint64(70000), qint64(5000000000), 1.0, 1.0}},
        {"text too long", {QString("ROMAGNANO"), qint64(1), qint64(1), 1.0, 1.0}},
        {"text beyond ASCII", {QString::fromUtf8("Città"), qint64(1), qint64(1), 1.0, 1.0}},
        {"the lowest short", {QString("X"), qint64(-32768), qint64(1), 1.0, 1.0}},
        {"the lowest long", {QString("X"), qint64(1), qint64(std::numeric_limits<int>::min()), 1.0, 1.0}},
        {"not a number", {QString("X"), qint64(1), qint64(1), std::nan(""), 1.0}},
    };
    const QString percorso = dir.path() + "/RSUCC00.DB";
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The row under test stands between two plain ones, so a value that disturbed its
        // neighbours would show as well.
        const std::vector<std::vector<QVariant>> righe = {semplice, caso.riga, semplice};
        // Kept outside the block, because the values must outlive the table they came from.
        std::vector<std::vector<QVariant>> tenute;
        {
            TabellaParadox fatta;
            fatta.CreaEApri(percorso, campi, righe);
            ASSERT_TRUE(fatta.Aperta());
            ASSERT_EQ(fatta.RecordCount(), 3);
            for (int r = 0; r < 3; ++r) {
                tenute.emplace_back();
                for (int c = 0; c < int(campi.size()); ++c)
                    tenute.back().push_back(fatta.ValoreRiga(r, c));
            }
        }
        TabellaParadox letta; // the other one closed: read from the file
        letta.Apri(percorso);
        ASSERT_EQ(letta.RecordCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < int(campi.size()); ++c) {
                const QVariant &a = tenute[size_t(r)][size_t(c)];
                const QVariant b = letta.ValoreRiga(r, c);
                // The types are compared on their own because QVariant's equality converts between
                // numbers: a long 3 equals a double 3.0.
                EXPECT_TRUE(a.metaType() == b.metaType() && a == b)
                    << "row " << r << " field " << c << ": " << a.typeName() << " " << qPrintable(a.toString())
                    << " against " << b.typeName() << " " << qPrintable(b.toString());
            }
    }
}

// Whatever was written, a second user of a table made and left open reads
// what another program put in the file since.
TEST_F(ParadoxTest, ATableMadeAndLeftOpenFollowsItsFile)
{
    const QString percorso = dir.path() + "/RSUCC00.DB";
    const std::vector<CampoParadox> campi = {{"Codice", TipoCampoParadox::Alfa, 5}};
    TabellaParadox fatta;
    // This table stays open while the same path is made anew below, so the rows it holds, 00001
    // and 00002, are no longer those of the file.
    fatta.CreaEApri(percorso, campi, {{QString("00001")}, {QString("00002")}});
    TabellaParadox::Crea(percorso, campi, {{QString("00009")}});
    TabellaParadox letta;
    letta.Apri(percorso);
    EXPECT_EQ(codici(letta), QStringList({"00009"}));
    // The holder itself changes over only when it is told to refresh.
    fatta.Aggiorna();
    EXPECT_EQ(codici(fatta), QStringList({"00009"}));
}

// Plays two users on one file, each with its own copy of the rows, then a third who wants it
// alone. The changes are made in an order that leaves one user's copy behind the file at the
// moment it writes.
TEST_F(ParadoxTest, TwoUsersOfOneTableLoseNoWriteAndAnExclusiveOpenKeepsOthersOut)
{
    TabellaParadox primo, secondo;
    primo.Apri(banche);
    secondo.Apri(banche);

    primo.Append();
    primo.SetValore("Codice", "00040");
    primo.Post();
    // the second read the table before: its write keeps the first one's row
    secondo.Append();
    secondo.SetValore("Codice", "00050");
    secondo.Post();
    secondo.Append();
    secondo.SetValore("Codice", "00040");
    // 00040 is in the file through the first user, so the key check must look at the file's
    // current rows and not at those read on opening.
    EXPECT_THROW(secondo.Post(), ParadoxError);
    secondo.Cancel();
    EXPECT_EQ(codici(secondo), QStringList({"00010", "00020", "00030", "00040", "00050"}));

    // a row the other one deleted meanwhile is not written back
    ASSERT_TRUE(primo.FindKey({"00010"}));
    // The refresh gives the second user 00010 to stand on before the first one deletes it; its
    // Edit then works on a row that is gone from the file by the time of Post.
    secondo.Aggiorna();
    ASSERT_TRUE(secondo.FindKey({"00010"}));
    primo.Delete();
    secondo.Edit();
    secondo.SetValore("Descrizione", "modificata");
    EXPECT_THROW(secondo.Post(), ParadoxError);
    secondo.Cancel();
    secondo.Aggiorna();
    EXPECT_EQ(codici(secondo), QStringList({"00020", "00030", "00040", "00050"}));

    TabellaParadox esclusiva;
    // Two ordinary tables are still open here and do not prevent the exclusive opening. From then
    // on new opens and their writes fail, though the first can still seek among its rows.
    esclusiva.Apri(banche, TabellaParadox::Apertura::Esclusiva);
    TabellaParadox terzo;
    EXPECT_THROW(terzo.Apri(banche), ParadoxError);
    ASSERT_TRUE(primo.FindKey({"00020"}));
    primo.Edit();
    primo.SetValore("Descrizione", "nel frattempo");
    EXPECT_THROW(primo.Post(), ParadoxError);
    primo.Cancel();
    esclusiva.Chiudi();
    terzo.Apri(banche);
    // 00020, 00030, 00040 and 00050: neither the refused edit nor the refused open left anything
    // behind.
    EXPECT_EQ(terzo.RecordCount(), 4);
}

// The table's three files as bytes, to see that nothing was written.
QList<QByteArray> file(const QString &cartella)
{
    QList<QByteArray> f;
    for (const char *n : {"/BANCHE.DB", "/BANCHE.PX", "/BANCHE.MB"}) {
        QFile q(cartella + n);
        // A file that cannot be opened counts as empty, so one missing both before and after
        // compares equal, and one created in between does not.
        f << (q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray());
    }
    return f;
}

// A session appends, edits and deletes many rows: nothing reaches the files
// before Conferma, then pxlib and another user see them all in key order.
TEST_F(ParadoxTest, ASessionWritesManyChangesOnceForPxlibAndOtherUsers)
{
    TabellaParadox t, altro;
    t.Apri(banche);
    altro.Apri(banche);
    const QList<QByteArray> prima = file(cartella);
    QStringList attesi{"00020", "00030"};
    {
        TabellaParadox::SessioneScrittura sessione(t);
        // The codes run from 30005 down to 00105, so each new row sorts before the session's
        // earlier ones.
        for (int i = 300; i >= 1; --i) { // against the key order
            t.Append();
            t.SetValore("Codice", QString::number(i * 100 + 5).rightJustified(5, '0'));
            t.SetValore("Descrizione", "Banca " + QString::number(i));
            t.Post();
            attesi << t.Testo("Codice");
        }
        ASSERT_TRUE(t.FindKey({"00020"}));
        t.Edit();
        t.SetValore("Descrizione", "modificata");
        t.Post();
        ASSERT_TRUE(t.FindKey({"00010"}));
        t.Delete();
        t.Append();
        t.SetValore("Codice", "00505");
        EXPECT_THROW(t.Post(), ParadoxError); // the session's own row holds the key
        t.Cancel();
        // Three rows, plus 300, less 00010; the refused 00505, already made with i = 5, does not
        // count.
        EXPECT_EQ(t.RecordCount(), 302);
        EXPECT_EQ(file(cartella), prima);
        sessione.Conferma();
    }
    // The codes are all five digits wide, so sorting them as text gives the key order.
    attesi.sort();
    EXPECT_EQ(codiciConPxlib(banche), attesi);
    altro.Aggiorna();
    EXPECT_EQ(codici(altro), attesi);
    ASSERT_TRUE(altro.FindKey({"00020"}));
    EXPECT_EQ(altro.Testo("Descrizione"), "modificata");
    ASSERT_TRUE(altro.FindKey({"30005"}));
    EXPECT_EQ(altro.Testo("Descrizione"), "Banca 300");
    ASSERT_TRUE(altro.FindKey({"00030"}));
    EXPECT_EQ(altro.Testo("Note"), QString::fromUtf8("una nota ben più lunga dei cinque byte del record"));
    // the lock went with the session: the other user writes at once
    altro.Append();
    altro.SetValore("Codice", "99999");
    altro.Post();
    EXPECT_EQ(codiciConPxlib(banche).size(), attesi.size() + 1);
}

// A session ended by a throw, by a failing change left to escape or by
// closing the table writes nothing and gives the rows back; the table is
// free for the next writer.
TEST_F(ParadoxTest, ASessionEndedWithoutConfermaLeavesTheFilesAsBefore)
{
    // How a session ends early: fine runs after the changes and before Conferma, and gets the
    // table so that it can act on it.
    struct Caso {
        const char *nome;
        std::function<void(TabellaParadox &)> fine;
    } casi[] = {
        {"eccezione del chiamante", [](TabellaParadox &) { throw std::runtime_error("interrotta"); }},
        {"chiave duplicata",
         [](TabellaParadox &t) {
             t.Append();
             t.SetValore("Codice", "00030");
             t.Post();
         }},
        {"tabella chiusa", [](TabellaParadox &t) { t.Chiudi(); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Taken anew for each case, since the user at the end of the previous one has written to
        // the files.
        const QList<QByteArray> prima = file(cartella);
        TabellaParadox t;
        t.Apri(banche);
        try {
            // The session is declared inside the try block so that it is gone before the files are
            // compared, while the table outside lives on to show its restored rows.
            TabellaParadox::SessioneScrittura sessione(t);
            for (int i = 0; i < 50; ++i) {
                t.Append();
                t.SetValore("Codice", QString::number(50000 + i));
                t.Post();
            }
            ASSERT_TRUE(t.FindKey({"00010"}));
            t.Delete();
            ASSERT_TRUE(t.FindKey({"00020"}));
            t.Edit();
            t.SetValore("Descrizione", "mai scritta");
            t.Post();
            c.fine(t);
            sessione.Conferma();
        } catch (const std::exception &) {
        }
        EXPECT_EQ(file(cartella), prima);
        if (t.Aperta()) {
            // The duplicate key case leaves its new row pending, and this drops it. The case that
            // closed the table has no rows to look at and skips this part.
            t.Cancel();
            EXPECT_EQ(codici(t), QStringList({"00010", "00020", "00030"}));
            ASSERT_TRUE(t.FindKey({"00020"}));
            EXPECT_EQ(t.Testo("Descrizione"), QString::fromUtf8("Crédit Agricole"));
        }
        TabellaParadox altro;
        altro.Apri(banche);
        altro.Append();
        altro.SetValore("Codice", "77777");
        altro.Post(); // written at once: no lock left behind
        EXPECT_EQ(codiciConPxlib(banche), QStringList({"00010", "00020", "00030", "77777"}));
        // The cursor is still on 77777; deleting it brings the table back to its three rows for
        // the next case.
        altro.Delete();
    }
}

// Another workstation's lock: an exclusive user keeps a session from
// starting; a session keeps the others' writes and opens out until it ends,
// and starts from what another user wrote before it.
TEST_F(ParadoxTest, ASessionAndAnotherWorkstationsLock)
{
    TabellaParadox t, altro;
    t.Apri(banche);
    altro.Apri(banche);
    {
        TabellaParadox esclusiva;
        esclusiva.Apri(banche, TabellaParadox::Apertura::Esclusiva);
        // The exclusive table lives only in this block: once it is closed, the write that follows
        // can go through.
        EXPECT_THROW(TabellaParadox::SessioneScrittura s(t), ParadoxError);
    }
    altro.Append();
    altro.SetValore("Codice", "00040");
    altro.Post();
    {
        TabellaParadox::SessioneScrittura sessione(t);
        EXPECT_TRUE(t.FindKey({"00040"})); // read once as the session began
        t.Append();
        t.SetValore("Codice", "00050");
        t.Post();
        altro.Append();
        altro.SetValore("Codice", "00060");
        EXPECT_THROW(altro.Post(), ParadoxError);
        altro.Cancel();
        TabellaParadox terzo;
        EXPECT_THROW(terzo.Apri(banche), ParadoxError);
        // A table takes one session at a time, even from the same user.
        EXPECT_THROW(TabellaParadox::SessioneScrittura seconda(t), ParadoxError);
        sessione.Conferma();
    }
    // The same row refused during the session is accepted now, and the list that follows includes
    // 00050, so the write started from what the session had put in the file.
    altro.Append();
    altro.SetValore("Codice", "00060");
    altro.Post();
    EXPECT_EQ(codici(altro), QStringList({"00010", "00020", "00030", "00040", "00050", "00060"}));
    EXPECT_EQ(codiciConPxlib(banche), codici(altro));
}

TEST_F(ParadoxTest, WindowsPathsMissingAndDamagedTablesAreReportedNotFatal)
{
    const QString contab = dir.path() + "\\";
    // Lower-case names with backslashes lead to the upper-case folder and file on the disk. In the
    // next check the folder does not exist, so the names stay as given with only the separators
    // changed.
    EXPECT_EQ(PercorsoParadox(contab, "initab\\banche", "banche.db"), banche);
    EXPECT_EQ(PercorsoParadox(contab, "INITAB\\PAGAMENT", "PAGAMENT.DB"), dir.path() + "/INITAB/PAGAMENT/PAGAMENT.DB");

    TabellaParadox t;
    EXPECT_THROW(t.Apri(dir.path() + "/INITAB/PAGAMENT/PAGAMENT.DB"), ParadoxError);
    // A failed opening leaves the table closed and the object usable, as the later attempts with
    // the same one rely on.
    EXPECT_FALSE(t.Aperta());

    QFile rotta(dir.path() + "/ROTTA.DB");
    ASSERT_TRUE(rotta.open(QIODevice::WriteOnly));
    // 3000 equal bytes: long enough to hold a header, but with nothing meaningful in it. The
    // message must name the file at fault.
    rotta.write(QByteArray(3000, '\x7f'));
    rotta.close();
    try {
        t.Apri(rotta.fileName());
        FAIL() << "aperta una tabella danneggiata";
    } catch (const ParadoxError &e) {
        EXPECT_TRUE(e.Messaggio().contains("ROTTA.DB")) << e.Messaggio().toStdString();
    }

    // the long memo lives in the memo file: without it the table is reported
    ASSERT_TRUE(QFile::remove(cartella + "/BANCHE.MB"));
    EXPECT_THROW(t.Apri(banche), ParadoxError);
}

// Runs the class on the test accounting folder: a two-field order with a range, blank values
// against zeros, and a table with a two-field key.
TEST_F(ParadoxTest, TheTestAccountingFolderHoldsEveryTableTheProgramOpens)
{
    test::ContabilitaParadox contab(dir.path() + "/CONTAB/");
    contab.RigheDiProva();
    TabellaParadox t;
    t.Apri(PercorsoParadox(contab.Cartella(), "PCONTI", "PCONTI.DB"));
    ASSERT_TRUE(t.FindKey({"06001000001"}));
    EXPECT_EQ(t.Valore("Tipo").toInt(), 3);
    t.SetIndice("TipoDes", {"Tipo", "Descrizione"});
    // The bounds give only the first of the order's two fields, so they take in the rows of type 3
    // whatever their description. Inside that range the seek on 3 and "Bi" stops at the first
    // description from there on.
    t.SetRange({3}, {3});
    EXPECT_EQ(t.RecordCount(), 2);
    t.FindNearest({3, "Bi"});
    EXPECT_EQ(t.Testo("Descrizione"), "Bianchi Lucia");
    // blank dates, numbers and short integers stay blank, never a zero or day zero
    t.SetIndice();
    t.Append();
    // Only the key is set, so the other fields are written as blanks.
    t.SetValore("Codice", "09");
    t.Post();
    ASSERT_TRUE(t.FindKey({"09"}));
    for (const char *campo : {"DataUltimoAggiornamento", "ProgrDare", "Tipo"})
        EXPECT_TRUE(t.Valore(campo).isNull()) << campo;
    ASSERT_TRUE(t.FindKey({"06"}));
    EXPECT_EQ(t.Valore("DataUltimoAggiornamento").toDate(), QDate(2026, 1, 2));
    // The counterpart of the blanks above: a zero that was really stored comes back as 0.0 and not
    // as null.
    EXPECT_EQ(t.Valore("ProgrDare").toDouble(), 0.0);
    EXPECT_FALSE(t.Valore("ProgrDare").isNull());
    // The same object moves on to another table without being closed first.
    t.Apri(PercorsoParadox(contab.Cartella(), "PNOTA\\PNOTAMOV", "PNOTAMOV.DB"));
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.NumeroChiavi(), 2);
}

} // namespace
