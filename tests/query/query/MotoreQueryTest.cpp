// The engine on a real archive and on Paradox tables made here: the rows
// each grid returns, the copy mode, unions, and the refusals (a statement
// that would move a generator or write, bad rows, missing tables).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "PartiQuery.h"
#include "Postazione.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"
#include "query/SQLParadox.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// A refused run: the syntax message, then the engine's reason holding `motivo`.
void rifiutata(CopioneDialoghi &copione, TMotoreQuery &motore, const QString &motivo)
{
    // The expected message is queued before the run, because the engine shows it from inside
    // EseguiInterrogazione.
    copione.MessaggioCon(MsgSintassiQuery + QStringLiteral("\r\n\r\n"));
    EXPECT_FALSE(motore.EseguiInterrogazione());
    // Calling last() on an empty list is not allowed, so the helper stops here if nothing was
    // shown.
    ASSERT_FALSE(copione.Mostrati().isEmpty());
    EXPECT_TRUE(copione.Mostrati().last().contains(motivo)) << copione.Mostrati().last().toStdString();
}

// Fixture on a real archive: the tables are created by SQL, then the context is opened and an
// engine is built over QPAZ. The tests edit griglia directly and the engine reads the same object
// through its pointer, so a changed row counts at the next run without any further call.
class MotoreFirebird : public ConContesto {
protected:
    // Declared before motore, which is given its address: members are destroyed in reverse order,
    // so the grid outlives the engine.
    TGrigliaCampi griglia;
    std::unique_ptr<TIBFQuerForm> motore;

    void SetUp() override
    {
        inst.SQLArchivio("CREATE TABLE QPROF (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, COGNOME VARCHAR(40))");
        inst.SQLArchivio("CREATE TABLE QPAZ (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, COGNOME VARCHAR(40), "
                         "NOME VARCHAR(40), DATANASCITA DATE, IMPORTO NUMERIC(15,2), CODICEPROF VARCHAR(10), "
                         "NOTE BLOB SUB_TYPE 1)");
        // A new generator stands at 0, so the tests can prove that nothing moved it by reading it
        // and expecting 0.
        inst.SQLArchivio("CREATE GENERATOR GEN_QPROVA");
        // Selecting from this procedure inserts a row with code ZZ, which makes a write hidden in
        // a query visible to a later count.
        inst.SQLArchivio("CREATE PROCEDURE QP_SCRIVE RETURNS (N INTEGER) AS BEGIN "
                         "INSERT INTO QPROF (CODICE, COGNOME) VALUES ('ZZ', 'SCRITTO'); N = 1; SUSPEND; END");
        inst.SQLArchivio("INSERT INTO QPROF VALUES ('P1', 'VERDI')");
        inst.SQLArchivio("INSERT INTO QPROF VALUES ('P2', 'NERI')");
        inst.SQLArchivio("INSERT INTO QPAZ VALUES ('1', 'ROSSI', 'MARIO', '1980-02-01', 10.50, 'P1', 'nota uno')");
        inst.SQLArchivio("INSERT INTO QPAZ VALUES ('2', 'D''AMICO', 'ROSA', '1975-05-10', 20, 'P2', NULL)");
        // NOME equals COGNOME only in this row, so the condition comparing the two fields drops it
        // and keeps rows 1 and 2. The note has an apostrophe for the memo search.
        inst.SQLArchivio("INSERT INTO QPAZ VALUES ('3', 'BIANCHI', 'BIANCHI', '1990-12-31', 5, 'P1', 'l''altra nota')");
        ApriContesto();
        apri("QPAZ");
    }
    void TearDown() override
    {
        // The engine was built on the context's database, so it goes before the context is torn
        // down.
        motore.reset();
        ConContesto::TearDown();
    }
    void apri(const QString &tabella)
    {
        // Every call starts from a new engine and a refilled grid, so conditions, linked tables
        // and copy mode set for one case do not reach the next.
        motore = std::make_unique<TIBFQuerForm>(nullptr, 1, dm->TabX()->IBDatabase1(), &griglia, tabella, QString(),
                                                inst.temp);
        motore->Operatore = InterlocutoreFinestra(nullptr);
        griglia.Svuota();
        motore->RiempiTabIntTmp(griglia);
    }
    void condizione(const QString &campo, const QString &testo)
    {
        ASSERT_TRUE(griglia.ImpostaCondizione(griglia.IndiceDiNome(campo), testo)) << campo.toStdString();
    }
    void mostra(const QStringList &campi)
    {
        // Table, join and block rows are skipped, since their Mostra value says what the row is
        // and not whether it is shown. An empty list hides every field.
        for (int i = 0; i < griglia.Conta(); ++i)
            if (RigaCampo(griglia.Riga(i).Mostra))
                griglia.ImpostaMostra(i, campi.contains(griglia.Riga(i).Nome) ? 1 : 0);
    }
    // Adds the rows in the order the grid expects: the table with its letter, the join, then the
    // shown fields. For QPROF with letter A, CODICE and CODICEPROF they are "QPROF = A",
    // "A.CODICE" with CODICEPROF as its condition, and "A.COGNOME".
    void collega(const QString &tabella, const QString &lettera, const QString &campo, const QString &altro,
                 const QStringList &campi, const QString &tipo = {}, int mostra = Mostra::TabellaLeft)
    {
        // The user may not add rows, so the program's right is taken for these calls and given
        // back at the end.
        griglia.ModificaInterna = true;
        griglia.Aggiungi(tabella + " = " + lettera, mostra, tipo);
        griglia.Aggiungi(lettera + "." + campo, Mostra::Join, altro);
        for (const QString &c : campi)
            griglia.Aggiungi(lettera + "." + c, Mostra::Mostrato);
        griglia.ModificaInterna = false;
    }
    // The answer's rows, each as its values joined by "|".
    QStringList righe() { return RigheMotore(*motore); }
};

TEST_F(MotoreFirebird, OgniGrigliaDaLeSueRighe)
{
    // A bare word is searched for without regard to case, while text in parentheses is used as an
    // expression. Dates are read day first, as '31/12/1990' shows. CALC and EXTRACT add a column
    // even though their field is hidden: CODICE with CALC(COUNT(*)) gives "2|P1", because two rows
    // have P1, and EXTRACT leaves all three rows in.
    const struct {
        const char *nome;
        QStringList campi;
        std::vector<std::pair<QString, QString>> condizioni;
        QStringList attese;
    } casi[] = {
        {"testo", {"CODICE", "COGNOME"}, {{"COGNOME", "rossi"}}, {"1|ROSSI"}},
        {"testo con apostrofo", {"CODICE"}, {{"COGNOME", "d'amico"}}, {"2"}},
        {"un campo con un altro", {"CODICE"}, {{"NOME", "(nome <> cognome)"}}, {"1", "2"}},
        {"intervallo di date",
         {"CODICE"},
         {{"DATANASCITA", "(DATANASCITA >= '01/02/1980') AND (DATANASCITA <= '31/12/1990')"}},
         {"1", "3"}},
        {"memo", {"CODICE"}, {{"NOTE", "nota"}}, {"1", "3"}},
        {"memo con apostrofo", {"CODICE"}, {{"NOTE", "l'altra"}}, {"3"}},
        {"apostrofo raddoppiato", {"CODICE"}, {{"COGNOME", "(COGNOME = 'D''AMICO')"}}, {"2"}},
        {"testo tra Q'..'", {"CODICE"}, {{"COGNOME", "(COGNOME = Q'{D'AMICO}' OR COGNOME = q'!ROSSI!')"}}, {"1", "2"}},
        {"nomi e generatori dentro il testo",
         {"CODICE"},
         {{"NOME", "(NOME = Q'[GEN_ID(GEN_QPROVA, 1)]' OR NOME = 'NEXT VALUE FOR GEN_QPROVA' OR NOME = 'ROSA')"}},
         {"2"}},
        {"decimale", {"CODICE"}, {{"IMPORTO", "(IMPORTO > 7.5)"}}, {"1", "2"}},
        {"raggruppamento", {"CODICEPROF"}, {{"CODICE", "CALC(COUNT(*))"}}, {"1|P2", "2|P1"}},
        {"EXTRACT senza filtro",
         {"CODICE"},
         {{"DATANASCITA", "EXTRACT(YEAR FROM DATANASCITA)"}},
         {"1|1980", "2|1975", "3|1990"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // Reopening refills the grid, which still holds the conditions of the case before.
        apri("QPAZ");
        mostra(c.campi);
        for (const auto &[campo, testo] : c.condizioni)
            condizione(campo, testo);
        ASSERT_TRUE(motore->EseguiInterrogazione());
        QStringList r = righe();
        // The grids ask for no order and SQL promises none, so both sides are compared sorted as
        // text.
        r.sort();
        EXPECT_EQ(r, c.attese) << motore->SQLRisposta().join('\n').toStdString();
    }
}

TEST_F(MotoreFirebird, TabelleCollegateEUnione)
{
    // two linked tables, the second on the first, a range and a text condition
    mostra({"CODICE"});
    // Keeps rows 1 (1980) and 3 (1990) and drops row 2 (1975).
    condizione("DATANASCITA", "(DATANASCITA >= '01/01/1978')");
    collega("QPROF", "A", "CODICE", "CODICEPROF", {"COGNOME"});
    // B is joined through A.CODICE, so the rows of A have to come first in the grid.
    collega("QPROF", "B", "CODICE", "A.CODICE", {"CODICE"});
    // "ver" finds VERDI, the surname of P1, which rows 1 and 3 both point to.
    condizione("A.COGNOME", "ver");
    ASSERT_TRUE(motore->EseguiInterrogazione());
    QStringList r = righe();
    r.sort();
    EXPECT_EQ(r, QStringList({"1|VERDI|P1", "3|VERDI|P1"}));
    // With two links the first table sits inside a parenthesis. The check depends on its place in
    // the list, so a change in how the statement is split into lines moves it.
    EXPECT_TRUE(motore->SQLRisposta().at(5).startsWith("(\"QPAZ\" XX"))
        << motore->SQLRisposta().join('\n').toStdString();

    // kind "P": the linked table's condition joins, it does not filter
    apri("QPAZ");
    mostra({"CODICE"});
    collega("QPROF", "A", "CODICE", "CODICEPROF", {"COGNOME"}, "P");
    // Only P2 matches "ner". As a filter this would leave row 2 alone; as part of the join it
    // keeps rows 1 and 3 with an empty surname.
    condizione("A.COGNOME", "ner");
    ASSERT_TRUE(motore->EseguiInterrogazione());
    r = righe();
    r.sort();
    EXPECT_EQ(r, QStringList({"1|", "2|NERI", "3|"}));

    // two parts joined by UNION
    apri("QPAZ");
    mostra({"CODICE"});
    condizione("COGNOME", "rossi");
    // Each part ends with a block row. The second part names its own table, "QPAZ = U", and then
    // lists its fields without a prefix; its hidden COGNOME row carries the condition that finds
    // row 3.
    griglia.ModificaInterna = true;
    griglia.Aggiungi("FINE", Mostra::Blocco);
    griglia.Aggiungi("QPAZ = U", Mostra::TabellaLeft);
    griglia.Aggiungi("CODICE", Mostra::Mostrato);
    griglia.Aggiungi("COGNOME", Mostra::Nascosto, "bianchi");
    griglia.Aggiungi("FINE", Mostra::Blocco);
    griglia.ModificaInterna = false;
    ASSERT_TRUE(motore->EseguiInterrogazione(true));
    r = righe();
    r.sort();
    EXPECT_EQ(r, QStringList({"1", "3"}));
    // Counting in a string list matches whole elements, so this asks for exactly one line that is
    // just UNION.
    EXPECT_EQ(motore->SQLRisposta().count("UNION"), 1);
}

TEST_F(MotoreFirebird, ModoCopiaNonEseguiNulla)
{
    mostra({"CODICE"});
    condizione("NOME", "(NOME = 'MARIO')");
    // An ordinary run refuses this condition because of GEN_ID. Copy mode only composes the text,
    // so the call succeeds and the generator must still be at 0.
    condizione("CODICE", "(CODICE <> CAST(GEN_ID(GEN_QPROVA, 1) AS VARCHAR(10)))");
    motore->ModoCopiaSql = true;
    ASSERT_TRUE(motore->EseguiInterrogazione());
    EXPECT_FALSE(motore->RispostaAperta());
    // The copied text has the field prefixed with XX and every apostrophe of this literal doubled.
    EXPECT_TRUE(motore->TestoCopia.contains("(XX.NOME = ''MARIO'')"));
    // GEN_ID with a step of 0 returns the current value without moving it.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT GEN_ID(GEN_QPROVA, 0) FROM RDB$DATABASE").toLongLong(), 0);
}

// A query only reads: a statement that could move a generator, run a
// routine of the archive or that cannot be read with certainty is refused
// before the archive sees it, however its literals hide it from a simpler
// reading, and the statement is in "Errore.sql".
TEST_F(MotoreFirebird, UnaQueryNonScriveNellArchivio)
{
    // An autonomous transaction commits on its own, so rolling back the query would not undo this
    // insert; the refusal has to come before the statement runs.
    inst.SQLArchivio("CREATE PROCEDURE QP_AUTONOMA RETURNS (N INTEGER) AS BEGIN IN AUTONOMOUS TRANSACTION DO "
                     "INSERT INTO QPROF (CODICE, COGNOME) VALUES ('ZZ', 'AUTONOMA'); N = 1; SUSPEND; END");
    inst.SQLArchivio("CREATE FUNCTION QF_GENERA RETURNS INTEGER AS BEGIN RETURN GEN_ID(GEN_QPROVA, 1); END");
    // Several cases upset a reader that merely pairs apostrophes. Q'{'}' holds three of them, so
    // such a reader would take the third as an opening quote and see the following GEN_ID as text.
    // The comment holding a single apostrophe has the same effect. Where the end of a literal is
    // in doubt, the expected answer is the unreadable message, not a guess.
    const struct {
        const char *nome;
        QString condizione;
        QString messaggio;
    } casi[] = {
        {"GEN_ID", "(CODICE <> CAST(GEN_ID(GEN_QPROVA, 1) AS VARCHAR(10)))", MsgGeneratoreQuery},
        {"NEXT VALUE FOR", "(CODICE <> CAST(NEXT VALUE FOR GEN_QPROVA AS VARCHAR(10)))", MsgGeneratoreQuery},
        {"GEN_ID tra due Q'..'", "(CODICE = Q'{'}' OR CAST(GEN_ID(GEN_QPROVA, 1) AS VARCHAR(10)) = 'x' OR Q'{'}' = '')",
         MsgGeneratoreQuery},
        {"GEN_ID dopo un apostrofo raddoppiato", "(CODICE = 'A''' OR GEN_ID(GEN_QPROVA, 1) > 0 OR CODICE = '''')",
         MsgGeneratoreQuery},
        {"GEN_ID dopo un commento", "(CODICE = '1' /* ' */ OR GEN_ID(GEN_QPROVA, 1) > 0)", MsgGeneratoreQuery},
        {"procedura che scrive", "(CODICE IN (SELECT CAST(N AS VARCHAR(10)) FROM QP_SCRIVE))", MsgRoutineQuery},
        {"procedura tra virgolette", "(CODICE IN (SELECT CAST(N AS VARCHAR(10)) FROM \"QP_SCRIVE\"))", MsgRoutineQuery},
        {"transazione autonoma", "(CODICE IN (SELECT CAST(N AS VARCHAR(10)) FROM QP_AUTONOMA))", MsgRoutineQuery},
        {"funzione che muove un generatore", "(CODICE <> CAST(QF_GENERA() AS VARCHAR(10)))", MsgRoutineQuery},
        {"EXECUTE BLOCK", "(CODICE IN (EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END))",
         MsgRoutineQuery},
        {"testo non chiuso", "(CODICE = 'x) OR GEN_ID(GEN_QPROVA, 1) > 0", MsgIlleggibileQuery},
        {"numero attaccato a un Q'..'", "(CODICE = 1E1Q'{'}' OR GEN_ID(GEN_QPROVA, 1) > 0 OR CODICE = Q'{'}')",
         MsgIlleggibileQuery},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // Removed first, so the file read at the end of the case can only come from this run.
        QFile::remove("Errore.sql");
        apri("QPAZ");
        condizione("CODICE", c.condizione);
        copione->Messaggio(c.messaggio);
        EXPECT_FALSE(motore->EseguiInterrogazione());
        VerificaCopione();
        // Read from the archive apart from the engine under test, so the check does not rely on
        // the engine's own report.
        EXPECT_EQ(LeggiValore(inst.archivio, "SELECT GEN_ID(GEN_QPROVA, 0) FROM RDB$DATABASE").toLongLong(), 0);
        EXPECT_EQ(conta("SELECT * FROM QPROF WHERE CODICE = 'ZZ'"), 0);
        QFile f("Errore.sql");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("FROM \r\n\"QPAZ\" XX")) << c.nome;
    }
    // the read-only answer does not hold the caller back
    EXPECT_TRUE(motore->OpzioniLettura().contains(OpzioneTransazione::Read));
}

// The quoted forms as the engine itself reads them: each statement is one
// literal for the query's reading too, with the text the engine gives back.
TEST_F(MotoreFirebird, TestiLettiComeLiLeggeIlMotore)
{
    // In the Q form the literal ends at the closing delimiter followed by an apostrophe, so in
    // Q'(A)B)' the first parenthesis is plain text. Q''X'' uses the apostrophe itself as
    // delimiter, and X'4142' is the bytes 41 and 42 in hexadecimal, which read as AB.
    const struct {
        const char *letterale, *testo;
    } casi[] = {
        {"Q'!'!'", "'"},
        {"Q'{}'", ""},
        {"Q'(A)B)'", "A)B"},
        {"q'<<>>'", "<>"},
        {"Q''X''", "X"},
        {"'A''B'", "A'B"},
        {"Q'{GEN_ID(GEN_QPROVA, 1)}'", "GEN_ID(GEN_QPROVA, 1)"},
        {"X'4142'", "AB"},
    };
    for (const auto &c : casi) {
        const QString sql = QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(c.letterale);
        // Both readings must agree: no risk found here, and the same text from the archive on the
        // next line. GEN_ID inside a literal is therefore not a reason to refuse.
        EXPECT_EQ(RischioScrittura(sql), RischioSQL::Nessuno) << c.letterale;
        EXPECT_EQ(LeggiValore(inst.archivio, sql).toString(), c.testo) << c.letterale;
    }
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT GEN_ID(GEN_QPROVA, 0) FROM RDB$DATABASE").toLongLong(), 0);
}

TEST_F(MotoreFirebird, IngressiSbagliati)
{
    // every field hidden
    mostra({});
    // With no field shown the select list is empty, and the archive itself rejects the statement.
    rifiutata(*copione, *motore, "Token unknown");
    VerificaCopione();
    // a condition that does not parse
    apri("QPAZ");
    condizione("IMPORTO", "(IMPORTO >>> 3)");
    rifiutata(*copione, *motore, "Token unknown");
    VerificaCopione();
    EXPECT_FALSE(motore->RispostaAperta());
    // a field the table does not have (a grid stored earlier)
    apri("QPAZ");
    griglia.ModificaInterna = true;
    // Added with the program's right, as the user cannot add rows. The name has no letter, so it
    // is looked for in the main table and the reason shows it as XX.SPARITO.
    griglia.Aggiungi("SPARITO", Mostra::Mostrato);
    griglia.ModificaInterna = false;
    rifiutata(*copione, *motore, "XX.SPARITO");
    VerificaCopione();
    // a linked table that is not there
    apri("QPAZ");
    collega("QNESSUNA", "A", "CODICE", "CODICEPROF", {"COGNOME"});
    rifiutata(*copione, *motore, "QNESSUNA");
    VerificaCopione();
    // the table itself
    apri("QNESSUNA");
    // A missing table leaves the grid empty instead of failing at opening; the refusal comes at
    // the run, with a message of its own in place of the syntax one.
    EXPECT_EQ(griglia.Conta(), 0);
    copione->Messaggio("La tabella QNESSUNA non esiste nell'archivio.");
    EXPECT_FALSE(motore->EseguiInterrogazione());
}

// The engine shows nothing itself: its warnings go to the operator its caller
// gives, and with none nothing is shown.
TEST_F(MotoreFirebird, AvvisiAllOperatoreDelChiamante)
{
    QList<Segnalazione> avvisi;
    motore->Operatore.Chiedi = nullptr;
    // The lambda refers to the local list, and the engine outlives this test body; the operator is
    // replaced below before the list goes away.
    motore->Operatore.Segnala = [&](const Segnalazione &s) { avvisi << s; };
    condizione("IMPORTO", "(IMPORTO >>> 3)");
    EXPECT_FALSE(motore->EseguiInterrogazione());
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].testo.startsWith(MsgSintassiQuery)) << avvisi[0].testo.toStdString();
    EXPECT_EQ(avvisi[0].genere, Segnalazione::Genere::Avviso);
    EXPECT_TRUE(copione->Mostrati().isEmpty());

    motore->Operatore = {};
    EXPECT_FALSE(motore->EseguiInterrogazione());
    EXPECT_TRUE(copione->Mostrati().isEmpty());
    // With nobody to ask, a question counts as answered no.
    EXPECT_FALSE(motore->Operatore.chiedi("domanda"));
}

TEST_F(MotoreFirebird, TipiDeiCampi)
{
    collega("QPROF", "A", "CODICE", "CODICEPROF", {"COGNOME"});
    // The code follows the column's type: 1 for VARCHAR, 9 for DATE, 16 for the text BLOB, 8 for
    // NUMERIC. A field not found gives 0, with or without a table letter.
    const struct {
        const char *campo;
        int tipo;
    } casi[] = {{"CODICE", 1},    {"DATANASCITA", 9}, {"NOTE", 16},  {"IMPORTO", 8},
                {"A.COGNOME", 1}, {"A.NESSUNO", 0},   {"NESSUNO", 0}};
    for (const auto &c : casi)
        EXPECT_EQ(motore->DeterminaTipoCampo(c.campo), c.tipo) << c.campo;
}

// ---- Paradox ----------------------------------------------------------------------

const bool g_tieniBanche = RegistraModo("tienibanche", [](CanalePostazione &c) {
    // Body of the second workstation: it opens the table named by its first argument for exclusive
    // use and reports PRESA only once it has it.
    TabellaParadox t;
    t.Apri(c.argomenti.value(0), TabellaParadox::Apertura::Esclusiva);
    c.Rispondi("PRESA");
    // Waits for input while t is still in scope, which keeps the table held; returning destroys t.
    c.Leggi();
});

// Fixture for the Paradox engine, with the tables made in a temporary folder. The engine gets
// pointers to both griglia and clienti, so these are declared before it and outlive it.
class MotoreParadox : public ConCopione {
protected:
    QTemporaryDir dir;
    QString cartella;
    TabellaParadox clienti;
    TGrigliaCampi griglia;
    std::unique_ptr<TFunzQuerForm> motore;

    void SetUp() override
    {
        cartella = dir.path() + '/';
        QDir().mkpath(cartella + "INITAB");
        TabellaParadox::Crea(cartella + "CLIENTI.DB",
                             {{"CODICE", TipoCampoParadox::Alfa, 10},
                              {"RAGSOC", TipoCampoParadox::Alfa, 40},
                              {"DATANASC", TipoCampoParadox::Data, 0},
                              {"IMPORTO", TipoCampoParadox::Numero, 0},
                              {"CODBANCA", TipoCampoParadox::Alfa, 5},
                              {"NOTE", TipoCampoParadox::Memo, 10}},
                             1,
                             {{"C1", "ROSSI MARIO", QDate(1980, 2, 1), 10.5, "B1", "nota uno"},
                              {"C2", "D'AMICO ROSA", QDate(1975, 5, 10), 20.0, "B2", QVariant()},
                              {"C3", "BIANCHI", QDate(1990, 12, 31), 5.0, "B1", "altra nota"}});
        // Lives in a subfolder, so a grid row that links it must also say where it is.
        TabellaParadox::Crea(cartella + "INITAB/BANCHE.DB",
                             {{"CODICE", TipoCampoParadox::Alfa, 5}, {"DESCRIZIONE", TipoCampoParadox::Alfa, 30}}, 1,
                             {{"B1", "BANCA UNO"}, {"B2", "BANCA DUE"}});
        TabellaParadox::Crea(cartella + "VUOTA.DB", {{"CODICE", TipoCampoParadox::Alfa, 10}}, 1);
        apri("CLIENTI.DB");
    }
    void apri(const QString &tabella)
    {
        // The old engine points to clienti, so it is dropped before that table is opened on
        // another file.
        motore.reset();
        clienti.Apri(cartella + tabella);
        motore = std::make_unique<TFunzQuerForm>(nullptr, &griglia, &clienti, cartella, cartella + "TMP/");
        motore->Operatore = InterlocutoreFinestra(nullptr);
        griglia.Svuota();
        motore->RiempiTabIntTmp(griglia);
    }
    void mostra(const QStringList &campi)
    {
        for (int i = 0; i < griglia.Conta(); ++i)
            if (RigaCampo(griglia.Riga(i).Mostra))
                griglia.ImpostaMostra(i, campi.contains(griglia.Riga(i).Nome) ? 1 : 0);
    }
    void collegaBanche()
    {
        griglia.ModificaInterna = true;
        // For a linked Paradox table the third value is its subfolder, with a backslash, relative
        // to the main folder.
        griglia.Aggiungi("BANCHE = A", Mostra::TabellaLeft, "INITAB\\");
        griglia.Aggiungi("A.CODICE", Mostra::Join, "CODBANCA");
        griglia.Aggiungi("A.DESCRIZIONE", Mostra::Mostrato);
        griglia.ModificaInterna = false;
    }
    QStringList righe()
    {
        QStringList out;
        TRispostaParadox *r = motore->Risposta();
        // A closed answer gives a marker row, so it cannot be mistaken for a query that found
        // nothing.
        if (!r->Attiva())
            return {"(chiusa)"};
        for (int i = 0; i < r->rowCount(); ++i) {
            QStringList v;
            for (int c = 0; c < r->columnCount(); ++c)
                v << r->data(r->index(i, c)).toString();
            out << v.join('|');
        }
        out.sort();
        return out;
    }
};

TEST_F(MotoreParadox, LeStesseGriglieSulleTabelleParadox)
{
    // The conditions follow the same rules as on the archive. In the linked case "i" occurs in all
    // three names despite their capitals, so every client stays and gets its bank: C1 has B1 and
    // shows BANCA UNO.
    const struct {
        const char *nome;
        QStringList campi;
        std::vector<std::pair<QString, QString>> condizioni;
        bool banche;
        QStringList attese;
    } casi[] = {
        {"tutti i campi", {"CODICE", "RAGSOC"}, {}, false, {"C1|ROSSI MARIO", "C2|D'AMICO ROSA", "C3|BIANCHI"}},
        {"testo", {"CODICE"}, {{"RAGSOC", "rossi"}}, false, {"C1"}},
        {"testo con apostrofo", {"CODICE"}, {{"RAGSOC", "d'amico"}}, false, {"C2"}},
        {"intervallo di date",
         {"CODICE"},
         {{"DATANASC", "(DATANASC >= '01/02/1980') AND (DATANASC <= '31/12/1990')"}},
         false,
         {"C1", "C3"}},
        {"numero", {"CODICE"}, {{"IMPORTO", "(IMPORTO > 7.5)"}}, false, {"C1", "C2"}},
        {"memo", {"CODICE"}, {{"NOTE", "nota"}}, false, {"C1", "C3"}},
        {"tabella collegata", {"CODICE"}, {{"RAGSOC", "i"}}, true, {"C1|BANCA UNO", "C2|BANCA DUE", "C3|BANCA UNO"}},
        {"raggruppamento", {"CODBANCA"}, {{"CODICE", "CALC(COUNT(*))"}}, false, {"1|B2", "2|B1"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        apri("CLIENTI.DB");
        mostra(c.campi);
        for (const auto &[campo, testo] : c.condizioni)
            ASSERT_TRUE(griglia.ImpostaCondizione(griglia.IndiceDiNome(campo), testo));
        if (c.banche)
            collegaBanche();
        ASSERT_TRUE(motore->EseguiInterrogazione());
        EXPECT_EQ(righe(), c.attese) << motore->SQLRisposta().join('\n').toStdString();
    }
    // an empty table answers no rows
    apri("VUOTA.DB");
    ASSERT_TRUE(motore->EseguiInterrogazione());
    EXPECT_EQ(motore->Risposta()->rowCount(), 0);
    // Nothing was shown or hidden by the test, so the one column comes from the grid as
    // RiempiTabIntTmp fills it.
    EXPECT_EQ(motore->Risposta()->columnCount(), 1);
}

TEST_F(MotoreParadox, IngressiSbagliati)
{
    // The wait is a static setting shared by all Paradox tables of the process; it is lowered so
    // the held table is refused quickly, and set again at the end.
    TabellaParadox::SetAttesaBlocco(100);
    // a linked table another workstation holds
    collegaBanche();
    {
        Postazione altra("tienibanche", {cartella + "INITAB/BANCHE.DB"});
        // The run must not start before the other process has the table, or it could succeed.
        ASSERT_EQ(altra.Attendi("PRESA", 60000), "");
        QFile::remove("Errore.sql");
        rifiutata(*copione, *motore, "La tabella BANCHE.DB è in uso esclusivo da un altro utente");
        VerificaCopione();
        EXPECT_TRUE(QFile::exists("Errore.sql"));
        // The other workstation ends inside this block, so the table is free again for the cases
        // that follow.
        EXPECT_TRUE(altra.Termina());
    }
    // a linked table that is not there, a condition that does not parse
    const struct {
        const char *nome;
        // A function and not ready-made rows, because apri refills the grid and the change must
        // come after it.
        std::function<void()> prepara;
        const char *motivo;
    } casi[] = {
        {"tabella mancante",
         [&] {
             griglia.ModificaInterna = true;
             griglia.Aggiungi("NESSUNA = A", Mostra::TabellaLeft, "INITAB\\");
             griglia.Aggiungi("A.CODICE", Mostra::Join, "CODBANCA");
             griglia.Aggiungi("A.DESCRIZIONE", Mostra::Mostrato);
             griglia.ModificaInterna = false;
         },
         "NESSUNA non esiste"},
        {"sintassi", [&] { griglia.ImpostaCondizione(0, "(CODICE >>> 1)"); }, "syntax error"},
        {"tutti nascosti", [&] { mostra({}); }, "syntax error"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        apri("CLIENTI.DB");
        c.prepara();
        rifiutata(*copione, *motore, QString::fromUtf8(c.motivo));
        VerificaCopione();
        EXPECT_FALSE(motore->RispostaAperta());
    }
    TabellaParadox::SetAttesaBlocco(5000);
}

TEST_F(MotoreParadox, ModoCopiaETipi)
{
    collegaBanche();
    griglia.ImpostaCondizione(griglia.IndiceDiNome("RAGSOC"), "(RAGSOC = 'X')");
    motore->ModoCopiaSql = true;
    ASSERT_TRUE(motore->EseguiInterrogazione());
    EXPECT_FALSE(motore->RispostaAperta());
    const QStringList memo = motore->TestoCopia.split('\n');
    EXPECT_EQ(memo.at(1), "\"CLIENTI.DB\".\"CODICE\",");
    // The match is on a whole line, two spaces included. The folder from the grid row is joined to
    // the table name, which here has no extension.
    EXPECT_TRUE(memo.contains("LEFT JOIN \"INITAB\\BANCHE\"  A")) << memo.join('\n').toStdString();
    // The same codes as on the archive: 9 for a date, 16 for a memo, 1 for text, 0 for a field
    // that is not there.
    EXPECT_EQ(motore->DeterminaTipoCampo("DATANASC"), 9);
    EXPECT_EQ(motore->DeterminaTipoCampo("NOTE"), 16);
    EXPECT_EQ(motore->DeterminaTipoCampo("A.DESCRIZIONE"), 1);
    EXPECT_EQ(motore->DeterminaTipoCampo("A.NESSUNO"), 0);
}

} // namespace
