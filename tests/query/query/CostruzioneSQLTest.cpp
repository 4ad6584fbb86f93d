// The statement a field grid becomes, line by line (trailing blanks
// included), for both dialects; no database needed.
#include <gtest/gtest.h>

#include "Installazione.h"
#include "query/CostruzioneSQL.h"

using namespace curavel;

namespace {

// Types of the fields the cases name.
int tipi(const QString &nome)
{
    // The match is exact, so a qualified name such as A.COGNOME falls through to text, as does
    // every name not listed here.
    if (nome == "NOTE")
        return TipoCampo::Memo;
    if (nome == "DATANASCITA")
        return TipoCampo::Data;
    if (nome == "IMPORTO")
        return TipoCampo::Decimale;
    return TipoCampo::Testo;
}

// Builds the whole grid as one part, from the first row's Numero to the last one's. The grid must
// not be empty, because front() and back() need an element, and it must be valid, because an error
// fails the test.
QStringList sql(const std::vector<RigaGriglia> &r, const QString &tabella = "QPAZ", Dialetto d = Dialetto::Firebird,
                const QString &cartella = {})
{
    const SQLInterrogazione s = CostruisciSQL(d, r, r.front().Numero, r.back().Numero, tabella, cartella, tipi);
    EXPECT_EQ(s.Errore, "");
    return s.Righe;
}

TEST(CostruzioneSQL, RigheDelleQuery)
{
    // A row holds its number, a name, a code and a condition. In these cases code 1 shows a field,
    // 0 hides it but keeps its condition, 9 joins a table to the left, 3 to the right, and 8 gives
    // the link of the joined table, with the other field as its condition.
    const struct {
        const char *nome;
        // A hidden field still filters: COGNOME with code 0 and "ros" is absent from SELECT but
        // present in WHERE. In the Paradox case the last table row has no link row after it, and
        // no join is expected for it.
        std::vector<RigaGriglia> righe;
        // Some rules to trace here: dates turn from day/month to month/day, so '01/02/1980'
        // becomes '02/01/1980'. Three joins open two parentheses before the first table, and every
        // join but the last closes one. With "P" on the table row, A's condition goes into ON,
        // while B's, without it, goes into WHERE. Searched text is upper-cased for the main table
        // in Firebird, but "ver" on the joined table and "rossi" in Paradox keep their case.
        QStringList attese;
        // The default lets the Firebird cases omit the last member; only the Paradox case names
        // its dialect.
        Dialetto dialetto = Dialetto::Firebird;
    } casi[] = {
        {"una tabella, una ricerca di testo",
         {{1, "CODICE", 1, ""}, {2, "COGNOME", 1, "rossi"}, {3, "NOME", 0, ""}},
         {"SELECT", "XX.CODICE,", "XX.COGNOME", "FROM ", "\"QPAZ\" XX ", "WHERE ",
          "((UPPER (CAST(XX.COGNOME AS CHARACTER(256)) ) LIKE UPPER('%ROSSI%')))"}},
        {"intervallo di date e testo",
         {{1, "CODICE", 1, ""},
          {2, "DATANASCITA", 1, "(DATANASCITA >= '01/02/1980') and (DATANASCITA <= '31/12/1990')"},
          {3, "COGNOME", 0, "ros"}},
         {"SELECT", "XX.CODICE,", "XX.DATANASCITA", "FROM ", "\"QPAZ\" XX ", "WHERE ",
          "((XX.DATANASCITA >= '02/01/1980') AND (XX.DATANASCITA <= '12/31/1990')) and",
          "((UPPER (CAST(XX.COGNOME AS CHARACTER(256)) ) LIKE UPPER('%ROS%')))"}},
        {"decimale: né maiuscole né XX.",
         {{1, "IMPORTO", 1, "(importo > 10.5)"}},
         {"SELECT", "XX.IMPORTO", "FROM ", "\"QPAZ\" XX ", "WHERE ", "((importo > 10.5))"}},
        {"ricerca nel memo",
         {{1, "CODICE", 1, ""}, {2, "NOTE", 0, "uno"}},
         {"SELECT", "XX.CODICE", "FROM ", "\"QPAZ\" XX ", "WHERE ", "((UPPER(XX.NOTE) LIKE ('%UNO%')))"}},
        {"tutti nascosti", {{1, "CODICE", 0, ""}, {2, "COGNOME", 0, ""}}, {"SELECT", "FROM ", "\"QPAZ\" XX "}},
        {"una tabella collegata",
         {{1, "CODICE", 1, ""},
          {2, "CODICEPROF", 0, ""},
          {3, "QPROF = A", 9, ""},
          {4, "A.CODICE", 8, "CODICEPROF"},
          {5, "A.COGNOME", 1, ""}},
         {"SELECT", "XX.CODICE,", "A.COGNOME", "FROM ", "\"QPAZ\" XX ", "LEFT JOIN \"QPROF\"  A",
          "ON ((A.CODICE=XX.CODICEPROF))"}},
        {"tre tabelle, tipo P, join a destra, condizioni di B in WHERE",
         {{1, "CODICE", 1, ""},
          {2, "CODICEPROF", 0, ""},
          {3, "QPROF = A", 9, "P"},
          {4, "A.CODICE", 8, "CODICEPROF"},
          {5, "A.COGNOME", 1, "ver"},
          {6, "QPROF = B", 9, ""},
          {7, "B.CODICE", 8, "A.CODICE"},
          {8, "B.COGNOME", 1, "(B.COGNOME <> 'X')"},
          {9, "QPAZ = C", 3, ""},
          {10, "C.CODICE", 8, "CODICE"},
          {11, "C.NOME", 1, ""}},
         {"SELECT", "XX.CODICE,", "A.COGNOME,", "B.COGNOME,", "C.NOME", "FROM ", "((\"QPAZ\" XX ",
          "LEFT JOIN \"QPROF\"  A",
          "ON ((A.CODICE=XX.CODICEPROF) AND ((UPPER (CAST(A.COGNOME AS CHARACTER(256)) ) LIKE UPPER('%ver%')))))",
          "LEFT JOIN \"QPROF\"  B", "ON ((B.CODICE=A.CODICE)))", "RIGHT JOIN \"QPAZ\"  C", "ON ((C.CODICE=XX.CODICE))",
          "WHERE ", "((B.COGNOME <> 'X'))"}},
        {"raggruppamento da CALC",
         {{1, "CODICEPROF", 1, ""}, {2, "IMPORTO", 1, "CALC(SUM(IMPORTO))"}},
         {"SELECT", "XX.CODICEPROF,", "XX.IMPORTO,", "(SUM(IMPORTO))", "FROM ", "\"QPAZ\" XX ", "GROUP BY",
          "XX.CODICEPROF,", "XX.IMPORTO"}},
        {"EXTRACT su un campo nascosto, senza filtro",
         {{1, "DATANASCITA", 0, "extract(year from datanascita)"}, {2, "COGNOME", 1, ""}},
         {"SELECT", "EXTRACT(YEAR FROM DATANASCITA),", "XX.COGNOME", "FROM ", "\"QPAZ\" XX "}},
        {"EXTRACT(MINUTE ...) attiva GROUP BY (MIN)",
         {{1, "COGNOME", 1, ""}, {2, "DATANASCITA", 0, "EXTRACT(MINUTE FROM DATANASCITA)"}},
         {"SELECT", "XX.COGNOME,", "EXTRACT(MINUTE FROM DATANASCITA)", "FROM ", "\"QPAZ\" XX ", "GROUP BY",
          "XX.COGNOME"}},
        {"CALC con nome e (Set)",
         {{1, "IMPORTO", 0, "(CALC (IMPORTO*2) AS DOPPIO)"}, {2, "CODICE", 1, "calc((Set))"}},
         {"SELECT", " (IMPORTO*2) AS DOPPIO,", "XX.CODICE,", "((\"QPAZ\".\"Set\"))", "FROM ", "\"QPAZ\" XX "}},
        {"Paradox: tabella per nome, join senza alias XX",
         {{1, "CODICE", 1, ""},
          {2, "RAGSOC", 1, "rossi"},
          {3, "CODBANCA", 0, ""},
          {4, "BANCHE = A", 9, "INITAB\\"},
          {5, "A.CODICE", 8, "CODBANCA"},
          {6, "A.DESCRIZIONE", 1, ""},
          {7, "CAUSALI = B", 3, ""}},
         {"SELECT", "\"CLIENTI.DB\".\"CODICE\",", "\"CLIENTI.DB\".\"RAGSOC\",", "A.DESCRIZIONE", "FROM ",
          "\"CLIENTI.DB\"", "LEFT JOIN \"/dati/INITAB\\BANCHE\"  A", "ON (A.CODICE=CODBANCA)", "WHERE",
          "((UPPER (CAST(RAGSOC AS CHARACTER(256)) ) LIKE UPPER('%rossi%')))"},
         Dialetto::Paradox},
    };
    for (const auto &c : casi) {
        // Adds the case's name to any failure, including one raised inside sql().
        SCOPED_TRACE(c.nome);
        // Paradox gets a file name as its table and a folder, which is put in front of the joined
        // table's own: "/dati/" and "INITAB\" give "/dati/INITAB\BANCHE".
        const bool paradox = c.dialetto == Dialetto::Paradox;
        EXPECT_EQ(sql(c.righe, paradox ? "CLIENTI.DB" : "QPAZ", c.dialetto, paradox ? "/dati/" : ""), c.attese);
    }
}

// Unions: each part ends at its end row, a later part starts after the
// linked-table row that introduces it; the parts' statements joined by UNION.
TEST(CostruzioneSQL, PartiEUnione)
{
    // Code 7 closes a part. Row 4 introduces the second part but belongs to neither, so the parts
    // are rows 1 to 3 and 5 to 7.
    const std::vector<RigaGriglia> r = {{1, "CODICE", 1, ""},   {2, "COGNOME", 1, "rossi"}, {3, "FINE", 7, ""},
                                        {4, "QPAZ = Z", 9, ""}, {5, "CODICE", 1, ""},       {6, "COGNOME", 1, "verdi"},
                                        {7, "FINE", 7, ""}};
    const auto parti = PartiGriglia(r);
    // Stops the test here if the count is wrong, since the next lines index both parts.
    ASSERT_EQ(parti.size(), 2u);
    EXPECT_EQ(parti[0], std::make_pair(1, 3));
    EXPECT_EQ(parti[1], std::make_pair(5, 7));
    std::vector<QStringList> testi;
    // The bounds are row numbers counted from 1 with both ends included, not positions in the
    // vector. The table passed is the same for both parts, and the alias Z of row 4 does not show
    // up in the result.
    for (const auto &[a, b] : parti)
        testi.push_back(CostruisciSQL(Dialetto::Firebird, r, a, b, "QPAZ", {}, tipi).Righe);
    // UNION takes a line of its own between the two statements, and neither part changes its text
    // when joined.
    EXPECT_EQ(UnisciParti(testi),
              QStringList({"SELECT", "XX.CODICE,", "XX.COGNOME", "FROM ", "\"QPAZ\" XX ", "WHERE ",
                           "((UPPER (CAST(XX.COGNOME AS CHARACTER(256)) ) LIKE UPPER('%ROSSI%')))", "UNION", "SELECT",
                           "XX.CODICE,", "XX.COGNOME", "FROM ", "\"QPAZ\" XX ", "WHERE ",
                           "((UPPER (CAST(XX.COGNOME AS CHARACTER(256)) ) LIKE UPPER('%VERDI%')))"}));
    // the copy for the clipboard doubles every apostrophe
    EXPECT_EQ(RaddoppiaApostrofi({"(NOME = 'ROSSI')"}), QStringList{"(NOME = ''ROSSI'')"});
}

// What the user types stays a value: an apostrophe in a searched text is
// doubled, a field's own name is qualified only as a whole name outside
// quoted text, and a searched text is never rewritten as a name.
TEST(CostruzioneSQL, ValoriDigitatiRestanoValori)
{
    // Traced: "d'amico" becomes '%D''AMICO%', and "x') or (1=1" stays inside one literal because
    // its apostrophe is doubled. In the last case only the standalone "nome" becomes XX.NOME;
    // "cognomenome" merely contains it and 'nome' is quoted, so both are just upper-cased.
    const struct {
        const char *nome;
        RigaGriglia riga;
        // The condition without the outer pair of parentheses, which the check below adds.
        QString attesa;
    } casi[] = {
        {"apostrofo nel testo",
         {1, "COGNOME", 1, "d'amico"},
         "(UPPER (CAST(XX.COGNOME AS CHARACTER(256)) ) LIKE UPPER('%D''AMICO%'))"},
        {"apostrofo che chiuderebbe la stringa",
         {1, "COGNOME", 1, "x') or (1=1"},
         "(UPPER (CAST(XX.COGNOME AS CHARACTER(256)) ) LIKE UPPER('%X'') OR (1=1%'))"},
        {"apostrofo nel memo", {1, "NOTE", 1, "l'ho"}, "(UPPER(XX.NOTE) LIKE ('%L''HO%'))"},
        {"il nome del campo nel testo cercato",
         {1, "NOME", 1, "nome"},
         "(UPPER (CAST(XX.NOME AS CHARACTER(256)) ) LIKE UPPER('%NOME%'))"},
        {"un nome più lungo e un testo fra apici",
         {1, "NOME", 1, "(nome <> cognome) and (cognomenome <> 'nome')"},
         "(XX.NOME <> COGNOME) AND (COGNOMENOME <> 'NOME')"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QStringList r = sql({c.riga});
        // One shown field with one condition gives six lines: SELECT, the field, FROM, the table,
        // WHERE and the condition at index 5. The size is asserted first so that the index is
        // valid.
        ASSERT_EQ(r.size(), 6);
        EXPECT_EQ(r[5], '(' + c.attesa + ')');
    }
}

// Names come from the grid's catalogue only: a row whose name or link is not
// a name is refused by row, and no statement is built.
TEST(CostruzioneSQL, RigheNonValideRifiutate)
{
    // The bad text sits in a different place each time: the field name in row 1, the joined
    // table's name in row 2, and the field on the other side of the link in row 3. The rows before
    // it are valid.
    const struct {
        const char *nome;
        std::vector<RigaGriglia> righe;
    } casi[] = {
        {"campo", {{1, "CODICE FROM RDB$DATABASE--", 1, ""}}},
        {"tabella collegata", {{1, "CODICE", 1, ""}, {2, "QPROF\" X, \"Y = A", 9, ""}, {3, "A.CODICE", 8, "CODICE"}}},
        {"campo del collegamento", {{1, "CODICE", 1, ""}, {2, "QPROF = A", 9, ""}, {3, "A.CODICE", 8, "1=1) OR (1"}}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // Calls CostruisciSQL directly because sql() expects an empty error. The rows are numbered
        // from 1 without gaps, so the size is also the last row's number.
        const SQLInterrogazione s =
            CostruisciSQL(Dialetto::Firebird, c.righe, 1, int(c.righe.size()), "QPAZ", {}, tipi);
        EXPECT_TRUE(s.Righe.isEmpty());
        // Only the start of the message is compared, not the row number that follows.
        EXPECT_TRUE(s.Errore.startsWith("La riga ")) << s.Errore.toStdString();
    }
}

// Every form of quoted text the engine knows hides what it holds, and only
// that: a quote inside another form of literal does not end it.
TEST(CostruzioneSQL, RischioLettoComeLoLeggeIlMotore)
{
    // The two names test letter case. Unquoted names are read in upper case, so qp_scrive matches
    // QP_SCRIVE but MISTA does not match "Mista"; a quoted name must match exactly.
    const QSet<QString> routine{"QP_SCRIVE", "Mista"};
    const struct {
        // In Q'{'}' the literal ends at }' and holds one apostrophe. A reader that paired plain
        // apostrophes would take the text up to the next one as quoted and miss the GEN_ID in it.
        // A line comment ends at \n, also after \r, but not at a lone \r.
        const char *sql;
        // Generatore stands for GEN_ID or NEXT VALUE FOR, Routine for a name in the set or EXECUTE
        // BLOCK, and Nessuno for text with neither outside quotes and comments. Illeggibile covers
        // text that cannot be split with certainty, such as an unclosed literal or comment, and it
        // is the answer even when GEN_ID appears in that text.
        RischioSQL rischio;
    } casi[] = {
        {"SELECT GEN_ID(G, 1) FROM T", RischioSQL::Generatore},
        {"SELECT gen_id (G,1) FROM T", RischioSQL::Generatore},
        {"SELECT NEXT VALUE FOR G FROM T", RischioSQL::Generatore},
        {"SELECT next\n  value/* x */for G FROM T", RischioSQL::Generatore},
        {"(CODICE = Q'{'}' OR CAST(GEN_ID(G, 1) AS VARCHAR(10)) = 'x' OR Q'{'}' = '')", RischioSQL::Generatore},
        {"(A = q'!'!' OR GEN_ID(G,1) = 1)", RischioSQL::Generatore},
        {"(A = Q'('')' OR GEN_ID(G,1) = 1)", RischioSQL::Generatore},
        {"(A = Q'<x>' OR GEN_ID(G,1) = 1 OR A = '>')", RischioSQL::Generatore},
        {"(A = 'it''s' OR GEN_ID(G,1) = 1 OR A = 'x')", RischioSQL::Generatore},
        {"(\"A\"\"B\" = GEN_ID(G,1))", RischioSQL::Generatore},
        {"(A = X'4A' OR GEN_ID(G,1) = 1)", RischioSQL::Generatore},
        {"(A = Q'{abc' OR GEN_ID(G,1) = 1 OR A = 'x')", RischioSQL::Generatore}, // no closing: Q is a name
        {"(A = 5 -- commento\nOR GEN_ID(G,1) = 1)", RischioSQL::Generatore},
        {"(A = 1.5E+3 OR 7=GEN_ID(G,1))", RischioSQL::Generatore},
        {"(A = 1E+Q OR GEN_ID(G,1) = 1)", RischioSQL::Generatore},
        {"(A = _GEN_ID(G,1))", RischioSQL::Generatore},
        {"(A = 1 -- commento\r\nOR GEN_ID(G,1) = 1)", RischioSQL::Generatore},
        {"(A = 1 -- commento\rOR GEN_ID(G,1) = 1)", RischioSQL::Illeggibile},
        {"SELECT N FROM qp_scrive", RischioSQL::Routine},
        {"SELECT N FROM \"QP_SCRIVE\"", RischioSQL::Routine},
        {"(A = \"Mista\"(1))", RischioSQL::Routine},
        {"EXECUTE BLOCK AS BEGIN END", RischioSQL::Routine},
        {"SELECT X FROM T WHERE (A = 'GEN_ID(G,1)')", RischioSQL::Nessuno},
        {"SELECT X FROM T WHERE (A = 'NEXT VALUE FOR G')", RischioSQL::Nessuno},
        {"SELECT MY_GEN_ID, GEN_IDX, NEXT_VALUE FROM T", RischioSQL::Nessuno},
        {"SELECT \"GEN_ID\" FROM T", RischioSQL::Nessuno},
        {"(A = Q'{GEN_ID(G,1)}')", RischioSQL::Nessuno},
        {"(A = q'!it's GEN_ID(G,1)!')", RischioSQL::Nessuno},
        {"(A = Q'['']' OR A = 'x')", RischioSQL::Nessuno},
        {"(A = 'l''altra GEN_ID(G,1)')", RischioSQL::Nessuno},
        {"(A = 'QP_SCRIVE' OR A = MISTA)", RischioSQL::Nessuno},
        {"-- GEN_ID(G,1)\n(A = 1)", RischioSQL::Nessuno},
        {"/* GEN_ID(G,1) */ (A = 1.5E3 OR A = .5 OR A = 0x1F OR A = X'41')", RischioSQL::Nessuno},
        {"(NOME = 'perché GEN_ID') -- GEN_ID", RischioSQL::Nessuno},
        {"(A = 'abc", RischioSQL::Illeggibile},
        {"(A = \"abc", RischioSQL::Illeggibile},
        {"(A = 1) /* GEN_ID(G,1)", RischioSQL::Illeggibile},
        {"(A = 1 OR B\u00a7 = 2)", RischioSQL::Illeggibile},
        {"(A = Q'\u00e9abc\u00e9')", RischioSQL::Illeggibile},
        {"(A = 1E5Q'{'}' OR GEN_ID(G,1) = 1 OR A = Q'{'}')", RischioSQL::Illeggibile},
        {"(A = 0x11111111111111111Q'{'}')", RischioSQL::Illeggibile},
        {"(A = 1\x01)", RischioSQL::Illeggibile},
    };
    // The literals hold a few non-ASCII characters, so they are decoded as UTF-8 before the check.
    for (const auto &c : casi)
        EXPECT_EQ(RischioScrittura(QString::fromUtf8(c.sql), routine), c.rischio) << c.sql;
}

TEST(CostruzioneSQL, CalcExtractEGruppi)
{
    // With a parenthesis before CALC, the matching one at the end is dropped and the blank after
    // CALC stays. Without it, as in the next line, the argument keeps its own parentheses.
    EXPECT_EQ(EstraiCalc("(CALC (PREZZO*2) AS DOPPIO)"), " (PREZZO*2) AS DOPPIO");
    EXPECT_EQ(EstraiCalc("CALC(SUM(IMPORTO))"), "(SUM(IMPORTO))");
    // Text without CALC gives an empty result, which tells a plain search from a calculated
    // column.
    EXPECT_EQ(EstraiCalc("rossi"), "");
    EXPECT_EQ(EstraiExtract("extract(year from x)"), "EXTRACT(YEAR FROM X)");
    // MINUTE counts as a grouping function because it contains MIN; YEAR contains no such name.
    EXPECT_TRUE(TestGroupBy("EXTRACT(MINUTE FROM ORA)"));
    EXPECT_FALSE(TestGroupBy("EXTRACT(YEAR FROM ORA)"));
}

} // namespace
