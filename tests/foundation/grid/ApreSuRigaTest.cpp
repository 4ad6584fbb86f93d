// The data grid opened on one row of a long list (a document found again by
// its key) and on its last row (Ctrl+End): the row current at once, only the
// rows around it read, the rows before it coming in order as the view climbs.
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <firebird/Interface.h>

#include "Ambiente.h"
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

// The engine's plan of a statement, prepared on the query's transaction.
QString piano(IBDatabase &db, IBTransaction &tr, const QString &sql)
{
    Firebird::IMaster *m = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st(m->getStatus());
    tr.Assicura();
    QString p;
    try {
        Firebird::IStatement *s = db.Attachment()->prepare(&st, tr.Handle(), 0, sql.toUtf8().constData(), 3,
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
// list (which at ten years takes seconds).
TEST_F(ApreSuRiga, OrdinataSuColonnaIndicizzataLettaPerIndice)
{
    Esegui("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('C1', 'ROSSI', 'VICENZA')");
    Esegui("INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (1, 'C1')");
    struct Caso {
        const char *tabella, *titolo;
        int clic;
        bool ultima; // Ctrl+End, else opened on the row
        const char *indice;
    };
    const Caso casi[] = {
        {"FATTURE", "CODICECLIENTE", 1, false, "FATTURE_CLIENTE_ID"},
        {"FATTURE", "CODICECLIENTE", 2, false, "FATTURE_CLIENTE_ID_DISCENDENTE"},
        {"FATTURE", "CODICECLIENTE", 1, true, "FATTURE_CLIENTE_ID_DISCENDENTE"},
        {"FATTURE", "CODICECLIENTE", 2, true, "FATTURE_CLIENTE_ID"},
        {"CLIENTI", "CITTA", 1, false, "CLIENTI_CITTA_CODICE"},
        {"CLIENTI", "CITTA", 1, true, "CLIENTI_CITTA_DISCENDENTE"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.titolo) + (c.clic == 2 ? " discendente" : "") + (c.ultima ? ", Ctrl+Fine" : ""));
        Esegui("DELETE FROM STOASP1");
        const QString tabella = QString::fromLatin1(c.tabella);
        const QStringList lista = tabella == "FATTURE"
                                      ? QStringList{"SELECT FATTURE.*, CLIENTI.RAGSOC FROM FATTURE",
                                                    "LEFT JOIN CLIENTI ON (FATTURE.CODICECLIENTE=CLIENTI.CODICE)"}
                                      : QStringList{"SELECT * FROM CLIENTI"};
        Ospite o(db, 1, lista, true, situazioneClienti, tabella);
        for (int i = 0; i < c.clic; ++i)
            o.DoppioClicTitolo(c.titolo);
        ASSERT_EQ(o.grid->CampoOrdinato(), c.titolo);
        if (c.ultima) {
            premi(o.grid, Qt::Key_End, Qt::ControlModifier);
        } else {
            o.grid->Chiudi();
            ASSERT_TRUE(o.grid->ApriSuChiave(tabella == "FATTURE" ? QVariant(1) : QVariant("C1")));
        }
        ASSERT_FALSE(o.q.IsEmpty());
        const QString p = piano(db, o.tr, o.q.TestoConValori());
        EXPECT_TRUE(QRegularExpression(QString(" ORDER %1\\b").arg(c.indice)).match(p).hasMatch())
            << p.toStdString() << "\n"
            << o.q.TestoConValori().toStdString();
        EXPECT_FALSE(p.contains("SORT")) << p.toStdString();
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
        IBTransaction tr(nullptr, &db);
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
