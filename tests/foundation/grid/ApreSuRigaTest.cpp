// The data grid opened on one row of a long list (a document found again by
// its key) and on its last row (Ctrl+End): the row current at once, only the
// rows around it read, the rows before it coming in order as the view climbs.
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <firebird/Interface.h>

#include "AccessoMotore.h"
#include "Ambiente.h"
#include "foundation/LettureLista.h"
#include "foundation/ModelloQuery.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QStringList listaPazienti = {"SELECT * FROM \"PAZIENTI\""};

class ApreSuRiga : public Archivio {
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        // 3006 rows: 000001..000006 and 000100..003099
        EseguiScriptSQL(db, "SET TERM ^ ;\n"
                            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                            "  WHILE (I < 3000) DO BEGIN\n"
                            "    INSERT INTO PAZIENTI (CODICE, NOME) VALUES (LPAD(:I + 100, 6, '0'), 'P' || :I);\n"
                            "    I = I + 1; END END^\n"
                            "SET TERM ; ^\n");
    }
    // 410 clients on 90 names (ties), ten with no name; 1,500 documents (keys
    // 2 to 1501) written in another order than their keys', 30 with no client
    // code and some whose client is not there; the indexes' statistics as a
    // grown archive has them.
    void ClientiEFatture()
    {
        EseguiScriptSQL(db, "SET TERM ^ ;\n"
                            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                            "  WHILE (I < 410) DO BEGIN\n"
                            "    INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES (LPAD(:I, 6, '0'),\n"
                            "      IIF(:I < 10, NULL, 'N' || LPAD(MOD(:I * 37, 90), 3, '0')));\n"
                            "    I = I + 1; END\n"
                            "  I = 0;\n"
                            "  WHILE (I < 1500) DO BEGIN\n"
                            "    INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (MOD(:I * 7, 1500) + 2,\n"
                            "      IIF(MOD(:I, 50) = 0, NULL, LPAD(MOD(:I * 13, 420), 6, '0')));\n"
                            "    I = I + 1; END END^\n"
                            "SET TERM ; ^\n");
        QStringList indici;
        {
            TransazionePropria tr(nullptr, &db);
            IBQuery q(nullptr, &db, &tr);
            q.SQL = {"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN ('FATTURE', 'CLIENTI')"};
            for (q.Open(); !q.Eof(); q.Next())
                indici << q.Fields(0).AsString();
            q.Close();
            tr.Commit();
        }
        for (const QString &i : indici)
            Esegui("SET STATISTICS INDEX " + i);
    }
};

QString codiceAttuale(Ospite &o) { return o.q.FieldByName("CODICE").AsString(); }

QString codiceAllaRiga(Ospite &o, int riga)
{
    return o.grid->Modello()->data(o.grid->Modello()->index(riga, o.Colonna("CODICE"))).toString();
}

void premi(QWidget *w, int tasto, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent giu(QEvent::KeyPress, tasto, m);
    QApplication::sendEvent(w, &giu);
    QKeyEvent su(QEvent::KeyRelease, tasto, m);
    QApplication::sendEvent(w, &su);
}

// Every row of the list as the model shows it, the rows before read to its start.
QStringList codiciDellaLista(Ospite &o)
{
    while (o.grid->Modello()->PrelevaPrecedenti() > 0) {
    }
    while (o.grid->Modello()->canFetchMore({}))
        o.grid->Modello()->fetchMore({});
    QStringList codici;
    for (int r = 0; r < o.grid->Modello()->rowCount(); ++r)
        codici << codiceAllaRiga(o, r);
    return codici;
}

// Wherever the row lies, it is current at once and only the rows around it
// are read; read up to the start, the list is the one opened from its start,
// each row once, in order, its values whole (the BLOB of a row before too).
TEST_F(ApreSuRiga, ApertaSullaChiaveLeggeSoloLeRigheIntorno)
{
    QStringList intera;
    {
        Ospite o(db, 1, listaPazienti);
        intera = codiciDellaLista(o);
    }
    ASSERT_EQ(intera.size(), 3006);
    for (const QString chiave : {"000001", "000003", "000100", "001500", "003099"}) {
        SCOPED_TRACE(chiave.toStdString());
        Ospite o(db, 1, listaPazienti);
        o.grid->Chiudi();
        EXPECT_TRUE(o.grid->ApriSuChiave(chiave));
        EXPECT_EQ(codiceAttuale(o), chiave);
        EXPECT_EQ(codiceAllaRiga(o, o.grid->currentIndex().row()), chiave);
        EXPECT_LE(o.q.FetchedCount(), 3 * TModelloQuery::Blocco);
        EXPECT_EQ(codiciDellaLista(o), intera);
        // the current row followed the rows put before it
        EXPECT_EQ(codiceAttuale(o), chiave);
        EXPECT_EQ(codiceAllaRiga(o, o.grid->currentIndex().row()), chiave);
        EXPECT_EQ(o.q.ValoreRiga(2, o.q.IndiceCampo("NOTE")).toString(), "nota breve");
    }
}

// A key the list does not hold opens it on the next row; sorted on another
// column it opens from its start.
TEST_F(ApreSuRiga, ChiaveAssente)
{
    Ospite o(db, 1, listaPazienti);
    o.grid->Chiudi();
    EXPECT_TRUE(o.grid->ApriSuChiave(QString("000050")));
    EXPECT_EQ(codiceAttuale(o), "000100");
    EXPECT_EQ(codiceAllaRiga(o, o.grid->currentIndex().row() - 1), "000006");

    o.DoppioClicTitolo("NOME");
    ASSERT_EQ(o.grid->CampoOrdinato(), "NOME");
    o.grid->Chiudi();
    EXPECT_TRUE(o.grid->ApriSuChiave(QString("000050")));
    EXPECT_EQ(o.grid->currentIndex().row(), 0);
    EXPECT_FALSE(o.grid->Modello()->HaPrecedenti());
}

// Sorted on any column, one or more, either way, with equal values and NULLs
// (ETA: NULL up to 000999, then five values in turn): the list opens on the
// row at once, reading only the rows around it, and read to its start it is
// the list opened from its start, each row once. The sort ends on the key,
// so equal rows have one order, the same at every opening.
TEST_F(ApreSuRiga, OrdinataSuAltreColonneApreSullaRiga)
{
    Esegui("UPDATE PAZIENTI SET ETA = NULL WHERE CODICE < '001000'");
    Esegui("UPDATE PAZIENTI SET ETA = MOD(CAST(CODICE AS INTEGER), 5) WHERE CODICE >= '001000'");
    Esegui("UPDATE PAZIENTI SET NOME = NULL WHERE CODICE BETWEEN '000200' AND '000260'");
    struct Caso {
        const char *descrizione;
        std::vector<std::pair<const char *, Qt::KeyboardModifiers>> clic;
        QStringList ordine;
    };
    const Caso casi[] = {
        {"ETA", {{"ETA", Qt::NoModifier}}, {"ORDER BY PAZIENTI.ETA", ",PAZIENTI.CODICE"}},
        {"ETA discendente",
         {{"ETA", Qt::NoModifier}, {"ETA", Qt::NoModifier}},
         {"ORDER BY PAZIENTI.ETA DESC", ",PAZIENTI.CODICE DESC"}},
        {"NOME discendente",
         {{"NOME", Qt::NoModifier}, {"NOME", Qt::NoModifier}},
         {"ORDER BY PAZIENTI.NOME DESC", ",PAZIENTI.CODICE DESC"}},
        {"ETA, NOME discendente",
         {{"ETA", Qt::NoModifier}, {"NOME", Qt::ControlModifier}, {"NOME", Qt::ControlModifier}},
         {"ORDER BY PAZIENTI.ETA", ",PAZIENTI.NOME DESC", ",PAZIENTI.CODICE DESC"}},
        {"CODICE discendente",
         {{"CODICE", Qt::NoModifier}, {"CODICE", Qt::NoModifier}},
         {"ORDER BY PAZIENTI.CODICE DESC"}},
    };
    // NULL sort values, the first and last of an equal group, values of their own
    const QStringList chiavi = {"000001", "000006", "000100", "000230", "000999", "001000", "002003", "003099"};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.descrizione);
        Esegui("DELETE FROM STOASP1"); // each case's sort from none
        QStringList intera;
        {
            Ospite o(db, 1, listaPazienti);
            for (const auto &[titolo, tasti] : c.clic)
                o.DoppioClicTitolo(titolo, tasti);
            EXPECT_EQ(o.Aggiunte(), c.ordine);
            intera = codiciDellaLista(o);
            ASSERT_EQ(intera.size(), 3006);
            o.grid->Chiudi();
            o.grid->Apri();
            EXPECT_EQ(codiciDellaLista(o), intera);
        }
        for (const QString &chiave : chiavi) {
            SCOPED_TRACE(chiave.toStdString());
            Ospite o(db, 1, listaPazienti);
            o.grid->Chiudi();
            ASSERT_TRUE(o.grid->ApriSuChiave(chiave));
            EXPECT_EQ(codiceAttuale(o), chiave);
            EXPECT_LE(o.q.FetchedCount(), 3 * TModelloQuery::Blocco);
            EXPECT_EQ(codiciDellaLista(o), intera);
            EXPECT_EQ(codiceAttuale(o), chiave);
        }
    }
}

// A window finds a row by its key: among the rows read the list stays as it
// is; farther, sorted on another column, it opens on it; a key the list does
// not hold (a selection leaves it out) leaves it on the row it stood on.
TEST_F(ApreSuRiga, PosizionaSuChiave)
{
    const QStringList base = {"SELECT * FROM PAZIENTI WHERE CODICE <> '002500'"};
    Ospite o(db, 1, base);
    o.DoppioClicTitolo("NOME");
    o.DoppioClicTitolo("NOME"); // descending: P999 ... P0 near the end
    const QString vicina = codiceAllaRiga(o, 5);

    struct Caso {
        const char *chiave;
        bool trovata, riaperta;
        const char *dopo;
    };
    const Caso casi[] = {
        {"", true, false, ""},             // among the rows read
        {"000100", true, true, "000100"},  // P0, near the end
        {"002500", false, true, "000100"}, // left out: back where it was
        {"000003", true, true, "000003"},  // a row of its own name
    };
    for (const Caso &c : casi) {
        const QString chiave = *c.chiave ? QString(c.chiave) : vicina;
        const QString dopo = *c.dopo ? QString(c.dopo) : vicina;
        SCOPED_TRACE(chiave.toStdString());
        const int lette = o.q.FetchedCount();
        const QString primaRiga = codiceAllaRiga(o, 0);
        EXPECT_EQ(o.grid->PosizionaSuChiave("CODICE", chiave), c.trovata);
        EXPECT_EQ(codiceAttuale(o), dopo);
        EXPECT_EQ(codiceAllaRiga(o, o.grid->currentIndex().row()), dopo);
        EXPECT_LE(o.q.FetchedCount(), 3 * TModelloQuery::Blocco);
        if (!c.riaperta) {
            EXPECT_EQ(o.q.FetchedCount(), lette);
            EXPECT_EQ(codiceAllaRiga(o, 0), primaRiga);
        }
    }
}

// Rows the query read past the ones the grid shows (its count, asked by the
// generic search, reads them all): a key among them is made current, the grid
// reading up to it.
TEST_F(ApreSuRiga, PosizionaSuChiaveOltreLeRigheMostrate)
{
    Ospite o(db, 1, listaPazienti);
    ASSERT_EQ(o.q.RecordCount(), 3006);
    ASSERT_LT(o.grid->Modello()->rowCount(), 1000);
    const QString chiave = o.q.ValoreRiga(1000, o.q.IndiceCampo("CODICE")).toString();
    EXPECT_TRUE(o.grid->PosizionaSuChiave("CODICE", chiave));
    EXPECT_EQ(o.grid->currentIndex().row(), 1000);
    EXPECT_EQ(codiceAllaRiga(o, 1000), chiave);
    EXPECT_EQ(codiceAttuale(o), chiave);
}

// Ctrl+End makes the last row current at once, on the list's own order,
// reading only the rows at its end; climbing from it goes through the rows
// before in order; Ctrl+Home goes back to the first.
TEST_F(ApreSuRiga, CtrlFineVaAllUltimaRigaSubito)
{
    struct Caso {
        const char *titolo; // double clicks on it before, none when empty
        int clic;
        const char *ultima, *penultima, *prima;
    };
    const Caso casi[] = {
        {"", 0, "003099", "003098", "000001"}, {"CODICE", 2, "000001", "000002", "003099"}, // descending
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.ultima);
        Ospite o(db, 1, listaPazienti);
        for (int i = 0; i < c.clic; ++i)
            o.DoppioClicTitolo(c.titolo);
        premi(o.grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(codiceAttuale(o), c.ultima);
        EXPECT_LE(o.q.FetchedCount(), 3 * TModelloQuery::Blocco);
        EXPECT_FALSE(o.grid->Modello()->canFetchMore({}));
        premi(o.grid, Qt::Key_Up);
        EXPECT_EQ(codiceAttuale(o), c.penultima);
        for (int i = 0; i < 300; ++i)
            premi(o.grid, Qt::Key_Up);
        EXPECT_EQ(o.grid->currentIndex().row(), o.grid->Modello()->rowCount() - 302);
        premi(o.grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(codiceAttuale(o), c.prima);
        EXPECT_EQ(o.grid->currentIndex().row(), 0);
        EXPECT_FALSE(o.grid->Modello()->HaPrecedenti());
        // the statement of the rows before belongs to the opening that took
        // it: the list reopened by its window on other lines has none
        premi(o.grid, Qt::Key_End, Qt::ControlModifier);
        ASSERT_TRUE(o.q.HaPrecedenti());
        o.q.SQL = o.base;
        o.q.Open();
        EXPECT_FALSE(o.q.HaPrecedenti());
        o.grid->Modello()->RicaricaRighe();
    }
}

// The documents' list sorted on the client's name, a column of the joined
// table (ClientiEFatture). Whatever the way it is opened, it holds the
// rows of the whole list sorted by the engine, in the same order, each once,
// though it is read a span of names at a time (several spans here).
class ListaPerNomeCliente : public ApreSuRiga {
protected:
    const QStringList lista = {"SELECT FATTURE.ID, FATTURE.CODICECLIENTE, CLIENTI.RAGSOC FROM FATTURE",
                               "LEFT JOIN CLIENTI ON (FATTURE.CODICECLIENTE=CLIENTI.CODICE)",
                               "WHERE (FATTURE.ID IS NOT NULL)"};
    void SetUp() override
    {
        ApreSuRiga::SetUp();
        ClientiEFatture();
        // clients gone whose codes sort among the others': with the ones
        // past the last and the documents with no name, more than a block
        Esegui("DELETE FROM CLIENTI WHERE CODICE BETWEEN '000200' AND '000259'");
    }
    // The whole list as the engine sorts it in one statement.

    QStringList intera(bool discendente)
    {
        const QString d = discendente ? " DESC" : "";
        return primaColonna(lista + QStringList{"ORDER BY CLIENTI.RAGSOC" + d + ",FATTURE.ID" + d});
    }
    // The first column of every row the statement reads, in a transaction of its own.
    QStringList primaColonna(const QStringList &sql)
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = sql;
        QStringList id;
        for (q.Open(); !q.Eof(); q.Next())
            id << q.Fields(0).AsString();
        q.Close();
        tr.Commit();
        return id;
    }
};

QString idAttuale(Ospite &o) { return o.q.FieldByName("ID").AsString(); }

QStringList idDellaLista(Ospite &o)
{
    while (o.grid->Modello()->PrelevaPrecedenti() > 0) {
    }
    while (o.grid->Modello()->canFetchMore({}))
        o.grid->Modello()->fetchMore({});
    QStringList id;
    const int c = o.Colonna("ID");
    for (int r = 0; r < o.grid->Modello()->rowCount(); ++r)
        id << o.grid->Modello()->data(o.grid->Modello()->index(r, c)).toString();
    return id;
}

// Where two lists part, for the failure's message.
std::string doveDifferiscono(const QStringList &a, const QStringList &b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return QString("righe %1 e %2, diverse dalla %3: %4 | %5")
        .arg(a.size())
        .arg(b.size())
        .arg(i)
        .arg(a.mid(std::max<qsizetype>(0, i - 2), 5).join(','), b.mid(std::max<qsizetype>(0, i - 2), 5).join(','))
        .toStdString();
}

TEST_F(ListaPerNomeCliente, StesseRigheNelloStessoOrdine)
{
    // the list's documents: no client code, a client not there, a client
    // with no name, one of a tie of names, the list's first and last
    for (const bool discendente : {false, true}) {
        SCOPED_TRACE(discendente ? "discendente" : "ascendente");
        Esegui("DELETE FROM STOASP1");
        const QStringList attesa = intera(discendente);
        ASSERT_EQ(attesa.size(), 1500);
        Ospite o(db, 1, lista, true, situazioneClienti, "FATTURE");
        o.DoppioClicTitolo("RAGSOC");
        if (discendente)
            o.DoppioClicTitolo("RAGSOC");
        ASSERT_EQ(o.grid->CampoOrdinato(), "RAGSOC");
        // opened from its start
        {
            const QStringList lette = idDellaLista(o);
            EXPECT_EQ(lette, attesa) << doveDifferiscono(lette, attesa);
        }

        const auto chiaveDi = [&](const char *sql) { return Valore(sql).toString(); };
        const QStringList chiavi = {
            chiaveDi("SELECT MIN(ID) FROM FATTURE WHERE CODICECLIENTE IS NULL"),
            chiaveDi("SELECT MAX(ID) FROM FATTURE WHERE CODICECLIENTE >= '000410'"),
            chiaveDi("SELECT MIN(ID) FROM FATTURE WHERE CODICECLIENTE = '000003'"),
            chiaveDi("SELECT MAX(ID) FROM FATTURE WHERE CODICECLIENTE = '000230'"),
            chiaveDi("SELECT MAX(F.ID) FROM FATTURE F JOIN CLIENTI C ON C.CODICE = F.CODICECLIENTE "
                     "WHERE C.RAGSOC = 'N045'"),
            attesa.first(),
            attesa[700],
            attesa.last(),
        };
        for (const QString &chiave : chiavi) {
            SCOPED_TRACE(chiave.toStdString());
            o.grid->Chiudi();
            o.tr.Assicura();
            ASSERT_TRUE(o.grid->ApriSuChiave(chiave.toInt()));
            EXPECT_EQ(idAttuale(o), chiave);
            EXPECT_LE(o.q.FetchedCount(), 3 * TModelloQuery::Blocco);
            {
                const QStringList lette = idDellaLista(o);
                EXPECT_EQ(lette, attesa) << doveDifferiscono(lette, attesa);
            }
            EXPECT_EQ(idAttuale(o), chiave);
        }

        // Ctrl+End: the last row at once, the rows before it in order
        premi(o.grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(idAttuale(o), attesa.last());
        EXPECT_FALSE(o.grid->Modello()->canFetchMore({}));
        {
            const QStringList lette = idDellaLista(o);
            EXPECT_EQ(lette, attesa) << doveDifferiscono(lette, attesa);
        }
        // Ctrl+Home: from its start again
        premi(o.grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(idAttuale(o), attesa.first());
        {
            const QStringList lette = idDellaLista(o);
            EXPECT_EQ(lette, attesa) << doveDifferiscono(lette, attesa);
        }

        // the refresh: closed, and the document found again by its key
        const QString ultimaDellaPrima = attesa[TModelloQuery::Blocco * 2];
        o.grid->Chiudi();
        o.tr.Commit();
        o.tr.StartTransaction();
        o.grid->Apri();
        EXPECT_TRUE(o.grid->PosizionaSuChiave("ID", ultimaDellaPrima.toInt()));
        EXPECT_EQ(idAttuale(o), ultimaDellaPrima);
        {
            const QStringList lette = idDellaLista(o);
            EXPECT_EQ(lette, attesa) << doveDifferiscono(lette, attesa);
        }
    }
}

// The rows with no name joined, read from the codes with no named client:
// the same rows as the LEFT JOIN's, whatever way the join is written; a
// join of another shape is left to the LEFT JOIN.
TEST_F(ListaPerNomeCliente, DaiNonGiuntiLeStesseRighe)
{
    const auto idDi = [&](const QString &sql) { return primaColonna({sql, QStringLiteral("ORDER BY 1")}); };
    const QStringList attesa =
        idDi("SELECT FATTURE.ID FROM FATTURE LEFT JOIN CLIENTI ON (FATTURE.CODICECLIENTE=CLIENTI.CODICE) "
             "WHERE CLIENTI.RAGSOC IS NULL");
    ASSERT_GT(attesa.size(), TModelloQuery::Blocco);
    struct Caso {
        const char *testo;
        bool letta; // read from the codes, else refused
    };
    const Caso casi[] = {
        {"SELECT FATTURE.ID FROM FATTURE LEFT JOIN CLIENTI ON (FATTURE.CODICECLIENTE=CLIENTI.CODICE)", true},
        {"SELECT F.ID, CLIENTI.RAGSOC FROM FATTURE F\nleft outer join CLIENTI on CLIENTI.CODICE = F.CODICECLIENTE",
         true},
        {"SELECT FATTURE.ID FROM FATTURE LEFT JOIN CLIENTI ON (FATTURE.CODICECLIENTE=CLIENTI.CODICE)\n"
         "WHERE FATTURE.ID > 0 OR FATTURE.ID IS NULL",
         true},
        {"SELECT FATTURE.ID FROM FATTURE LEFT JOIN CLIENTI ON (FATTURE.CODICECLIENTE=CLIENTI.CODICE AND "
         "CLIENTI.CITTA IS NULL)",
         false},
        {"SELECT FATTURE.ID FROM FATTURE LEFT JOIN CLIENTI ON FATTURE.CODICECLIENTE=CLIENTI.CODICE OR 1 = 1", false},
        {"SELECT FATTURE.ID FROM FATTURE LEFT JOIN CLIENTI ON (FATTURE.CODICEPROFESSIONISTA=FATTURE.CODICECLIENTE)",
         false},
        {"SELECT FATTURE.ID FROM FATTURE JOIN RIGHE ON (RIGHE.IDFATTURA=FATTURE.ID) LEFT JOIN CLIENTI ON "
         "(FATTURE.CODICECLIENTE=CLIENTI.CODICE)",
         false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        const QString letta =
            DaiNonGiunti(QString::fromUtf8(c.testo), QStringLiteral("CLIENTI"), QStringLiteral("RAGSOC"));
        ASSERT_EQ(letta.isEmpty(), !c.letta) << letta.toStdString();
        if (c.letta) {
            EXPECT_EQ(idDi(ConCondizione({letta}, QStringLiteral("CLIENTI.RAGSOC IS NULL"))), attesa);
        }
    }
}

// Only the statement's own LEFT JOIN of the table becomes an inner join: not
// one in a sub-select, a text or another table's, nor one of two.
TEST(ConGiunzioneInterna, SoloLaGiunzioneDellaLista)
{
    struct Caso {
        const char *testo, *tabella, *atteso;
    };
    const Caso casi[] = {
        {"SELECT * FROM F LEFT JOIN CLIENTI ON (F.C=CLIENTI.CODICE) WHERE F.ID > 0", "CLIENTI",
         "SELECT * FROM F JOIN CLIENTI ON (F.C=CLIENTI.CODICE) WHERE F.ID > 0"},
        {"SELECT * FROM F left outer join clienti ON (F.C=CLIENTI.CODICE)", "CLIENTI",
         "SELECT * FROM F JOIN clienti ON (F.C=CLIENTI.CODICE)"},
        {"SELECT * FROM F LEFT JOIN CLIENTI2 ON (F.C=CLIENTI2.CODICE)", "CLIENTI", ""},
        {"SELECT * FROM F WHERE EXISTS (SELECT 1 FROM G LEFT JOIN CLIENTI ON (G.C=CLIENTI.CODICE))", "CLIENTI", ""},
        {"SELECT 'LEFT JOIN CLIENTI' FROM F", "CLIENTI", ""},
        {"SELECT * FROM F LEFT JOIN CLIENTI ON (F.C=CLIENTI.CODICE) LEFT JOIN CLIENTI ON (F.D=CLIENTI.CODICE)",
         "CLIENTI", ""},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ConGiunzioneInterna(QString::fromUtf8(c.testo), QString::fromUtf8(c.tabella)),
                  QString::fromUtf8(c.atteso))
            << c.testo;
}

// The engine's plan of a statement, prepared on the query's transaction.
QString piano(IBDatabase &db, IBTransaction &tr, const QString &sql)
{
    Firebird::IMaster *m = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st(m->getStatus());
    tr.Assicura();
    QString p;
    try {
        Firebird::IStatement *s =
            AccessoMotore::Attacco(db)->prepare(&st, AccessoMotore::Transazione(tr), 0, sql.toUtf8().constData(), 3,
                                                Firebird::IStatement::PREPARE_PREFETCH_LEGACY_PLAN);
        p = QString::fromUtf8(s->getPlan(&st, false));
        s->free(&st);
    } catch (const Firebird::FbException &) {
        p = QStringLiteral("(non preparata)");
    }
    st.dispose();
    return p;
}

// A big list sorted on a column of its own table that has an index with the
// key, either way: opened on a row, or on its last row (Ctrl+End), the
// engine reads it by that index from the row on, with no sort of the whole
// list (which at ten years takes seconds); sorted on a joined table's
// column, by that table's index a span at a time; on a column no index
// follows, by the key, the order kept from the opening's one sort.
TEST_F(ApreSuRiga, OrdinataSuColonnaIndicizzataLettaPerIndice)
{
    Esegui("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('C1', 'ROSSI', 'VICENZA')");
    Esegui("INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (1, 'C1')");
    ClientiEFatture();
    ASSERT_TRUE(Valore("SELECT CODICECLIENTE FROM FATTURE WHERE ID = 2").isNull());
    struct Caso {
        const char *tabella, *titolo;
        int clic;
        bool ultima;       // Ctrl+End, else opened on the row
        const char *piano; // what the plan must hold
        int documento = 1; // the row opened on (2: one with no client)
    };
    // Sorted on the client's name, a column of the joined table, the list is
    // read a span of names at a time: the clients by their name's index, their
    // documents by the client's, and only the span's rows sorted.
    const char *perNome = "SORT \\(JOIN \\(CLIENTI INDEX \\(CLIENTI_RAGSOC(_DISCENDENTE)?\\), FATTURE INDEX "
                          "\\(FATTURE_CLIENTE(_ID)?(_DISCENDENTE)?\\)\\)\\)";
    const QRegularExpression codiciLettiInteri(QStringLiteral("RVMGRID_NON_GIUNTE RVMGRID_CHIAVI \\w+ NATURAL"));
    // Ctrl+End: the last row found, then read alone by its key
    const char *ultimaPerChiave = "PLAN JOIN \\(FATTURE INDEX \\((RDB\\$PRIMARY\\d+|PK_FATTURE)\\), CLIENTI INDEX";
    const char *clientePerChiave = "PLAN \\(CLIENTI INDEX \\((RDB\\$PRIMARY\\d+|PK_CLIENTI)\\)\\)";
    const Caso casi[] = {
        {"FATTURE", "CODICECLIENTE", 1, false, " ORDER FATTURE_CLIENTE_ID\\b"},
        {"FATTURE", "CODICECLIENTE", 2, false, " ORDER FATTURE_CLIENTE_ID_DISCENDENTE\\b"},
        {"FATTURE", "CODICECLIENTE", 1, true, " ORDER FATTURE_CLIENTE_ID_DISCENDENTE\\b"},
        {"FATTURE", "CODICECLIENTE", 2, true, " ORDER FATTURE_CLIENTE_ID\\b"},
        {"FATTURE", "DATAFATTURA", 1, false, " ORDER FATTURE_DATA_ID\\b"},
        {"FATTURE", "DATAFATTURA", 2, false, " ORDER FATTURE_DATA_ID_DISCENDENTE\\b"},
        {"FATTURE", "DATAFATTURA", 1, true, " ORDER FATTURE_DATA_ID_DISCENDENTE\\b"},
        {"FATTURE", "NFATTURA", 1, false, " ORDER FATTURE_NUMERO_ID\\b"},
        {"FATTURE", "NFATTURA", 2, true, " ORDER FATTURE_NUMERO_ID\\b"},
        // no index gives the order: sorted by the opening, then read by the key
        {"FATTURE", "TOTALEFATTURA", 1, false, ultimaPerChiave},
        {"FATTURE", "TOTALEFATTURA", 2, true, ultimaPerChiave},
        {"CLIENTI", "CITTA", 1, false, " ORDER CLIENTI_CITTA_CODICE\\b"},
        {"CLIENTI", "CITTA", 1, true, " ORDER CLIENTI_CITTA_DISCENDENTE\\b"},
        {"FATTURE", "RAGSOC", 1, false, perNome},
        {"FATTURE", "RAGSOC", 2, false, perNome},
        // the documents with no name by their keys, found once per opening
        {"FATTURE", "RAGSOC", 1, false, ultimaPerChiave, 2},
        {"FATTURE", "RAGSOC", 2, false, ultimaPerChiave, 2},
        {"FATTURE", "RAGSOC", 1, true, ultimaPerChiave},
        {"FATTURE", "RAGSOC", 2, true, ultimaPerChiave},
        // the clients' name and surname: no index ends on the code, so
        // sorted by the opening, then read by the code
        {"CLIENTI", "RAGSOC", 1, false, clientePerChiave},
        {"CLIENTI", "RAGSOC", 2, true, clientePerChiave},
        {"CLIENTI", "COGNOME", 1, false, clientePerChiave},
        {"CLIENTI", "COGNOME", 1, true, clientePerChiave},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.titolo) + (c.clic == 2 ? " discendente" : "") + (c.ultima ? ", Ctrl+Fine" : "") +
                     (c.documento == 2 ? ", senza cliente" : ""));
        Esegui("DELETE FROM STOASP1");
        const QString tabella = QString::fromLatin1(c.tabella);
        const QStringList lista = tabella == "FATTURE"
                                      ? QStringList{"SELECT FATTURE.*, CLIENTI.RAGSOC FROM FATTURE",
                                                    "LEFT JOIN CLIENTI ON (FATTURE.CODICECLIENTE=CLIENTI.CODICE)"}
                                      : QStringList{"SELECT * FROM CLIENTI"};
        Ospite o(db, 1, lista, true, situazioneClienti, tabella);
        o.grid->SogliaChiaviTenute = 0; // its keys kept however short
        for (int i = 0; i < c.clic; ++i)
            o.DoppioClicTitolo(c.titolo);
        ASSERT_EQ(o.grid->CampoOrdinato(), c.titolo);
        if (c.ultima) {
            premi(o.grid, Qt::Key_End, Qt::ControlModifier);
        } else {
            o.grid->Chiudi();
            ASSERT_TRUE(o.grid->ApriSuChiave(tabella == "FATTURE" ? QVariant(c.documento) : QVariant("C1")));
        }
        ASSERT_FALSE(o.q.IsEmpty());
        const QString p = piano(db, o.tr, o.q.TestoConValori());
        EXPECT_TRUE(QRegularExpression(c.piano).match(p).hasMatch()) << p.toStdString() << "\n"
                                                                     << o.q.TestoConValori().toStdString();
        if (c.piano != perNome) {
            EXPECT_FALSE(p.contains("SORT")) << p.toStdString();
        }
        EXPECT_FALSE(QString(p).remove(codiciLettiInteri).contains("NATURAL")) << p.toStdString();
    }
}

// A selection of few documents ("Attiva Selez." on a client) sorted on the
// client's name is sorted whole once, not read a span of names at a time
// (which would walk every client's name for them): the same rows in the
// same order, each read by its key.
TEST_F(ListaPerNomeCliente, SelezionePiccolaOrdinataUnaVolta)
{
    const QStringList selezione = {lista[0], lista[1],
                                   "WHERE FATTURE.CODICECLIENTE IN ('000050', '000051', '000003') OR "
                                   "FATTURE.CODICECLIENTE IS NULL"};
    for (const bool discendente : {false, true}) {
        SCOPED_TRACE(discendente ? "discendente" : "ascendente");
        Esegui("DELETE FROM STOASP1");
        Ospite o(db, 1, selezione, true, situazioneClienti, "FATTURE");
        o.grid->SogliaChiaviTenute = 0;
        o.DoppioClicTitolo("RAGSOC");
        if (discendente)
            o.DoppioClicTitolo("RAGSOC");
        const QString d = discendente ? " DESC" : "";
        const QStringList attesa =
            primaColonna(selezione + QStringList{"ORDER BY CLIENTI.RAGSOC" + d + ",FATTURE.ID" + d});
        ASSERT_GT(attesa.size(), 10);
        const QString p = piano(db, o.tr, o.q.TestoConValori());
        EXPECT_FALSE(p.contains("CLIENTI_RAGSOC")) << p.toStdString();
        EXPECT_FALSE(p.contains("SORT")) << p.toStdString();
        premi(o.grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(idAttuale(o), attesa.last());
        const QStringList lette = idDellaLista(o);
        EXPECT_EQ(lette, attesa) << doveDifferiscono(lette, attesa);
    }
}

// The documents' list sorted on columns no index follows (the total, the
// total then the client's name the other way): sorted once per opening, its
// keys kept, then read row by row by the key from any place of it; a
// document saved, added or gone takes its place among them without a new
// sort, what others add shows at the refresh.
class ListaSenzaIndice : public ListaPerNomeCliente {
protected:
    const QStringList documenti = {"SELECT FATTURE.ID, FATTURE.TOTALEFATTURA, CLIENTI.RAGSOC FROM FATTURE",
                                   "LEFT JOIN CLIENTI ON (FATTURE.CODICECLIENTE=CLIENTI.CODICE)"};
    void SetUp() override
    {
        ListaPerNomeCliente::SetUp();
        // totals in ties, some NULL
        Esegui("UPDATE FATTURE SET TOTALEFATTURA = IIF(MOD(ID, 97) = 0, NULL, MOD(ID * 7, 40))");
    }
    QString pianoLista(Ospite &o) { return piano(db, o.tr, o.q.TestoConValori()); }
    // The list read as committed at each statement, as a window's list is.
    static void letturaCorrente(Ospite &o)
    {
        o.grid->Chiudi();
        o.tr.Commit();
        o.tr.Params = OpzioniTransazione{OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                                         OpzioneTransazione::Read, OpzioneTransazione::NoWait};
        o.tr.StartTransaction();
        o.grid->Apri();
    }
};

TEST_F(ListaSenzaIndice, OrdinataUnaVoltaELettaPerChiave)
{
    struct Caso {
        const char *descrizione;
        std::vector<std::pair<const char *, Qt::KeyboardModifiers>> clic;
        const char *ordine; // the same sort in one statement
    };
    const Caso casi[] = {
        {"totale", {{"TOTALEFATTURA", Qt::NoModifier}}, "ORDER BY FATTURE.TOTALEFATTURA,FATTURE.ID"},
        {"totale discendente",
         {{"TOTALEFATTURA", Qt::NoModifier}, {"TOTALEFATTURA", Qt::NoModifier}},
         "ORDER BY FATTURE.TOTALEFATTURA DESC,FATTURE.ID DESC"},
        {"totale, nome discendente",
         {{"TOTALEFATTURA", Qt::NoModifier}, {"RAGSOC", Qt::ControlModifier}, {"RAGSOC", Qt::ControlModifier}},
         "ORDER BY FATTURE.TOTALEFATTURA,CLIENTI.RAGSOC DESC,FATTURE.ID DESC"},
    };
    const QRegularExpression perChiave(
        QStringLiteral("PLAN JOIN \\(FATTURE INDEX \\((RDB\\$PRIMARY\\d+|PK_FATTURE)\\)"));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.descrizione);
        Esegui("DELETE FROM STOASP1");
        Ospite o(db, 1, documenti, true, situazioneClienti, "FATTURE");
        o.grid->SogliaChiaviTenute = 0;
        for (const auto &[titolo, tasti] : c.clic)
            o.DoppioClicTitolo(titolo, tasti);
        letturaCorrente(o);
        auto attesa = [&] { return primaColonna(documenti + QStringList{QString::fromLatin1(c.ordine)}); };
        QStringList intera = attesa();
        ASSERT_GT(intera.size(), 1000);
        // read by the key: no sort after the opening's
        EXPECT_TRUE(perChiave.match(pianoLista(o)).hasMatch()) << pianoLista(o).toStdString();
        {
            const QStringList lette = idDellaLista(o);
            EXPECT_EQ(lette, intera) << doveDifferiscono(lette, intera);
        }
        for (const QString &chiave : {intera.first(), intera[700], intera.last()}) {
            SCOPED_TRACE(chiave.toStdString());
            o.grid->Chiudi();
            ASSERT_TRUE(o.grid->ApriSuChiave(chiave.toInt()));
            EXPECT_EQ(idAttuale(o), chiave);
            // the last row shown with the rows above it, never alone
            EXPECT_GT(o.grid->Modello()->rowCount(), 1);
            EXPECT_LE(o.q.FetchedCount(), 3 * TModelloQuery::Blocco);
            EXPECT_FALSE(pianoLista(o).contains("SORT")) << pianoLista(o).toStdString();
            const QStringList lette = idDellaLista(o);
            EXPECT_EQ(lette, intera) << doveDifferiscono(lette, intera);
            EXPECT_EQ(idAttuale(o), chiave);
        }
        premi(o.grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(idAttuale(o), intera.last());
        EXPECT_FALSE(pianoLista(o).contains("SORT")) << pianoLista(o).toStdString();
        premi(o.grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(idAttuale(o), intera.first());

        // a document saved with another total, one added, one gone: each in
        // its place when the list is opened on it
        const QString spostato = intera[300];
        Esegui("UPDATE FATTURE SET TOTALEFATTURA = 17 WHERE ID = " + spostato);
        Esegui("INSERT INTO FATTURE (ID, CODICECLIENTE, TOTALEFATTURA) VALUES (5000, '000050', 3)");
        Esegui("DELETE FROM FATTURE WHERE ID = " + intera[900]);
        for (const QString &chiave : {spostato, QString("5000")}) {
            SCOPED_TRACE("salvato " + chiave.toStdString());
            o.grid->Chiudi();
            ASSERT_TRUE(o.grid->ApriSuChiave(chiave.toInt()));
            EXPECT_EQ(idAttuale(o), chiave);
        }
        intera = attesa();
        {
            const QStringList lette = idDellaLista(o);
            EXPECT_EQ(lette, intera) << doveDifferiscono(lette, intera);
        }
        // added by another workstation: not in the kept keys until the refresh
        Esegui("INSERT INTO FATTURE (ID, CODICECLIENTE, TOTALEFATTURA) VALUES (5001, '000051', 5)");
        o.grid->Chiudi();
        ASSERT_TRUE(o.grid->ApriSuChiave(spostato.toInt()));
        EXPECT_FALSE(idDellaLista(o).contains("5001"));
        o.grid->Chiudi();
        o.grid->DimenticaOrdine();
        ASSERT_TRUE(o.grid->ApriSuChiave(spostato.toInt()));
        intera = attesa();
        {
            const QStringList lette = idDellaLista(o);
            EXPECT_EQ(lette, intera) << doveDifferiscono(lette, intera);
        }
        Esegui("DELETE FROM FATTURE WHERE ID >= 5000");
    }
}

// "Edit X": the document alone read again by its key, as committed now,
// the list's other rows as they are; a document the list does not hold,
// or gone meanwhile, is not read so.
TEST_F(ListaSenzaIndice, RileggiRigaSoloIlDocumento)
{
    Ospite o(db, 1, documenti, true, situazioneClienti, "FATTURE");
    o.grid->SogliaChiaviTenute = 0;
    o.DoppioClicTitolo("TOTALEFATTURA");
    letturaCorrente(o);
    const int lette = o.q.FetchedCount();
    const int riga = 10;
    const QString id = o.q.ValoreRiga(riga, o.q.IndiceCampo("ID")).toString();
    const QString prima = o.q.ValoreRiga(riga + 1, o.q.IndiceCampo("ID")).toString();
    Esegui("UPDATE FATTURE SET TOTALEFATTURA = 1234 WHERE ID = " + id);
    EXPECT_TRUE(o.grid->RileggiRiga("ID", id.toInt()));
    EXPECT_EQ(o.q.FetchedCount(), lette);
    const QModelIndex cella = o.grid->Modello()->index(riga, o.Colonna("TOTALEFATTURA"));
    EXPECT_EQ(o.grid->Modello()->data(cella).toString(),
              TModelloQuery::Testo(Valore("SELECT TOTALEFATTURA FROM FATTURE WHERE ID = " + id)));
    EXPECT_EQ(o.q.ValoreRiga(riga + 1, o.q.IndiceCampo("ID")).toString(), prima);
    EXPECT_FALSE(o.grid->RileggiRiga("ID", 999999));
    EXPECT_FALSE(o.grid->RileggiRiga("TOTALEFATTURA", 1234));
    Esegui("DELETE FROM FATTURE WHERE ID = " + id);
    EXPECT_FALSE(o.grid->RileggiRiga("ID", id.toInt()));
}

// A list short at its opening is sorted by the engine at each step of it;
// grown past the limit meanwhile, its next opening (a refresh) counts it
// again, sorts it once and keeps its keys.
TEST_F(ListaSenzaIndice, CresciutaOltreLaSogliaTenutaAllaRiapertura)
{
    Ospite o(db, 1, documenti, true, situazioneClienti, "FATTURE");
    o.grid->SogliaChiaviTenute = 1600;
    o.DoppioClicTitolo("TOTALEFATTURA");
    letturaCorrente(o);
    EXPECT_TRUE(pianoLista(o).contains("SORT")) << pianoLista(o).toStdString();
    EseguiScriptSQL(db, "SET TERM ^ ;\n"
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                        "  WHILE (I < 200) DO BEGIN\n"
                        "    INSERT INTO FATTURE (ID, CODICECLIENTE, TOTALEFATTURA) VALUES (5000 + :I, '000050',\n"
                        "      MOD(:I, 40));\n"
                        "    I = I + 1; END END^\n"
                        "SET TERM ; ^\n");
    o.grid->Chiudi();
    o.grid->Apri();
    EXPECT_FALSE(pianoLista(o).contains("SORT")) << pianoLista(o).toStdString();
    const QStringList attesa = primaColonna(documenti + QStringList{"ORDER BY FATTURE.TOTALEFATTURA,FATTURE.ID"});
    ASSERT_GT(attesa.size(), 1600);
    premi(o.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(idAttuale(o), attesa.last());
    const QStringList lette = idDellaLista(o);
    EXPECT_EQ(lette, attesa) << doveDifferiscono(lette, attesa);
    Esegui("DELETE FROM FATTURE WHERE ID >= 5000");
}

// The keys read in the list's order leave out the joins nothing else names.
TEST(SenzaGiunzioniInutili, SoloLeGiunzioniNonNominate)
{
    struct Caso {
        const char *testo, *atteso;
    };
    const Caso casi[] = {
        {"SELECT F.ID FROM F LEFT JOIN CLIENTI ON (F.C=CLIENTI.CODICE) ORDER BY F.T",
         "SELECT F.ID FROM F  ORDER BY F.T"},
        {"SELECT F.ID FROM F left outer join CLIENTI C on (F.C=C.CODICE AND (C.X = ')')) WHERE F.ID > 0",
         "SELECT F.ID FROM F  WHERE F.ID > 0"},
        {"SELECT F.ID FROM F LEFT JOIN CLIENTI ON (F.C=CLIENTI.CODICE) ORDER BY CLIENTI.RAGSOC", ""},
        {"SELECT F.ID FROM F LEFT JOIN CLIENTI C ON (F.C=C.CODICE) WHERE C .CITTA = 'X'", ""},
        {"SELECT F.ID FROM F LEFT JOIN CLIENTI ON F.C=CLIENTI.CODICE", ""},
        {"SELECT F.ID FROM F WHERE EXISTS (SELECT 1 FROM G LEFT JOIN CLIENTI ON (G.C=CLIENTI.CODICE))", ""},
        {"SELECT F.ID FROM F LEFT JOIN A ON (F.A=A.ID) LEFT JOIN B ON (F.B=B.ID) WHERE B.X = 1",
         "SELECT F.ID FROM F  LEFT JOIN B ON (F.B=B.ID) WHERE B.X = 1"},
    };
    for (const Caso &c : casi) {
        const QString testo = QString::fromUtf8(c.testo);
        EXPECT_EQ(SenzaGiunzioniInutili(testo), *c.atteso ? QString::fromUtf8(c.atteso) : testo) << c.testo;
    }
}

// The view scrolled to its top reads the rows before, the rows on screen staying in place.
TEST_F(ApreSuRiga, ScorrereInCimaLeggeLeRighePrecedenti)
{
    Ospite o(db, 1, listaPazienti);
    o.grid->Chiudi();
    ASSERT_TRUE(o.grid->ApriSuChiave(QString("002000")));
    const int prima = o.grid->Modello()->rowCount();
    o.grid->verticalScrollBar()->setValue(o.grid->verticalScrollBar()->minimum());
    EXPECT_GT(o.grid->Modello()->rowCount(), prima);
    EXPECT_GT(o.grid->verticalScrollBar()->value(), o.grid->verticalScrollBar()->minimum());
    EXPECT_EQ(codiceAttuale(o), "002000");
}

// A plain view over the model, straight or through a proxy (as the query
// window shows its answer): Ctrl+End lands on the list's last row at once,
// not on the last row read so far; Ctrl+Home goes back to the first.
TEST_F(ApreSuRiga, CtrlFineSuUnaVistaSempliceVaAllUltimaRiga)
{
    for (const bool traProxy : {false, true}) {
        SCOPED_TRACE(traProxy ? "proxy" : "diretta");
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = QStringList{"SELECT CODICE, NOME FROM PAZIENTI ORDER BY CODICE"};
        q.Open();
        QWidget form;
        auto *l = new QVBoxLayout(&form);
        auto *vista = new QTableView(&form);
        l->addWidget(vista);
        auto *modello = new TModelloQuery(&form);
        modello->SetQuery(&q);
        modello->Ricarica();
        auto *proxy = new QIdentityProxyModel(&form);
        proxy->setSourceModel(modello);
        vista->setModel(traProxy ? static_cast<QAbstractItemModel *>(proxy) : modello);
        form.resize(600, 400);
        form.show();
        vista->setFocus();
        vista->setCurrentIndex(vista->model()->index(0, 1));
        ASSERT_EQ(modello->rowCount(), TModelloQuery::Blocco);

        premi(vista, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(modello->rowCount(), 3006);
        EXPECT_FALSE(modello->canFetchMore({}));
        EXPECT_EQ(vista->currentIndex().row(), 3005);
        EXPECT_EQ(vista->currentIndex().column(), 1);
        EXPECT_EQ(vista->currentIndex().siblingAtColumn(0).data().toString(), "003099");
        premi(vista, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(vista->currentIndex().row(), 0);
        EXPECT_EQ(vista->currentIndex().siblingAtColumn(0).data().toString(), "000001");
        q.Close();
        tr.Commit();
    }
}

} // namespace
