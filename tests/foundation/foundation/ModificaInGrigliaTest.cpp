#include <QPushButton>
#include <gtest/gtest.h>

#include "ContestoSuArchivio.h"
#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "foundation/ModificaInGriglia.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// A table edited in a grid of user 1's window, in the edit's own transaction.
class ModificaInGrigliaTest : public ContestiSuArchivio {
protected:
    void SetUp() override
    {
        inst.SQLArchivio("CREATE TABLE GRIGLIA (CODICE INTEGER NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(20))");
        t = contesto(1);
        griglia = std::make_unique<ModificaInGriglia>(t.get());
        ds = std::make_unique<IBQuery>(nullptr, t->IBDatabase1(), griglia->Transazione());
        ds->SQL = {"SELECT CODICE, DESCRIZIONE FROM GRIGLIA ORDER BY CODICE"};
    }
    void TearDown() override
    {
        ds.reset();
        griglia.reset();
        t.reset();
        ContestiSuArchivio::TearDown();
    }
    // The rows as others see them.
    QList<int> codici()
    {
        LetturaIsolata l(t->IBDatabase1());
        IBQuery &q = l.Apri({"SELECT CODICE FROM GRIGLIA ORDER BY CODICE"});
        QList<int> v;
        for (; !q.Eof(); q.Next())
            v << q.Fields(0).AsInteger();
        return v;
    }
    QString descrizione(int codice)
    {
        return LeggiValore(inst.archivio, "SELECT DESCRIZIONE FROM GRIGLIA WHERE CODICE=" + QString::number(codice))
            .toString();
    }
    // The edit the grid posts on the window's transaction.
    void modifica(int codice, const QString &testo)
    {
        IBQuery q(nullptr, t->IBDatabase1(), griglia->Transazione());
        q.SQL = {"UPDATE GRIGLIA SET DESCRIZIONE=:D WHERE CODICE=:C"};
        q.SetParam("D", testo);
        q.SetParam("C", codice);
        q.ExecSQL();
    }
    int tasto() const { return salva.property("Tag").toInt(); }

    std::unique_ptr<TTabXForm> t;
    std::unique_ptr<ModificaInGriglia> griglia;
    std::unique_ptr<IBQuery> ds;
    QPushButton salva;
    int segno = 0;
    bool valido = false;
};

} // namespace

// A new row's key follows the largest one (1 on an empty table) or a
// generator; names that are not plain identifiers are refused before any
// statement; a row another user holds cannot be edited.
TEST_F(ModificaInGrigliaTest, ChiaviERigheDiUnaTabellaInGriglia)
{
    inst.SQLArchivio("CREATE GENERATOR GEN_GRIGLIA");
    inst.SQLArchivio("SET GENERATOR GEN_GRIGLIA TO 10");
    ds->Open();

    griglia->NuovoIntSuMax(ds.get(), segno, valido, nullptr, "GRIGLIA");
    griglia->NuovoIntSuMax(ds.get(), segno, valido, nullptr, "GRIGLIA");
    EXPECT_EQ(codici(), (QList<int>{1, 2}));
    EXPECT_THROW(griglia->NuovoIntSuMax(ds.get(), segno, valido, nullptr, "GRIGLIA; DELETE FROM TABX"), IBError);
    EXPECT_THROW(griglia->NuovoIntSuGenSQL(ds.get(), segno, valido, nullptr, "INTO GRIGLIA", "GEN_GRIGLIA,1) --"),
                 IBError);
    griglia->NuovoIntSuGenSQL(ds.get(), segno, valido, nullptr, "INTO GRIGLIA", "GEN_GRIGLIA");
    EXPECT_EQ(codici(), (QList<int>{1, 2, 11}));
    EXPECT_TRUE(griglia->CheckGeneratore(ds.get(), "GEN_GRIGLIA"));
    EXPECT_FALSE(griglia->CheckGeneratore(ds.get(), "GEN_ALTRO"));

    // another user holds the first row
    auto altro = contesto(2);
    IBQuery blocco(nullptr, altro->IBDatabase1(), altro->IBTransaction1());
    blocco.SQL = {"UPDATE GRIGLIA SET DESCRIZIONE='altro' WHERE CODICE=1"};
    blocco.ExecSQL();
    ds->First();
    copione->MessaggioCon("altri utenti stanno lavorando su questo record");
    EXPECT_FALSE(griglia->EventoBeforeEditDataSet(ds.get(), &salva, "GRIGLIA"));
    EXPECT_EQ(tasto(), 0);
    Propria(altro->IBTransaction1())->Rollback();
    ds->Next();
    EXPECT_TRUE(griglia->EventoBeforeEditDataSet(ds.get(), &salva, "GRIGLIA"));
    EXPECT_EQ(tasto(), 1);
}

// The save button: an edit turns it red; the save commits the edit and keeps
// the window's other lists open; Annulla asks only while it is red and, on
// Yes, drops the edit and gives the row back.
TEST_F(ModificaInGrigliaTest, SalvataggioEAnnullamentoDelleModifiche)
{
    inst.SQLArchivio("INSERT INTO GRIGLIA VALUES (1, 'prima')");
    inst.SQLArchivio("INSERT INTO GRIGLIA VALUES (2, 'seconda')");
    ds->Open();
    IBQuery altraLista(nullptr, t->IBDatabase1(), griglia->Transazione());
    altraLista.SQL = {"SELECT NOME FROM TABX"};
    altraLista.Open();

    ds->Next();
    ASSERT_TRUE(griglia->EventoBeforeEditDataSet(ds.get(), &salva, "GRIGLIA"));
    modifica(2, "nuova");
    copione->Messaggio("Conferma l'annullamento delle modifiche apportate?", mrNo);
    griglia->Annulla(ds.get(), segno, valido, &salva);
    VerificaCopione();
    EXPECT_EQ(tasto(), 1);
    griglia->ChiudiTransazione(ds.get(), segno, valido, &salva);
    EXPECT_EQ(tasto(), 0);
    EXPECT_TRUE(valido);
    EXPECT_EQ(segno, 1);
    EXPECT_EQ(descrizione(2), QString("nuova"));
    EXPECT_TRUE(altraLista.Active());
    EXPECT_TRUE(ds->Active());

    ASSERT_TRUE(griglia->EventoBeforeEditDataSet(ds.get(), &salva, "GRIGLIA"));
    modifica(2, "persa");
    copione->Messaggio("Conferma l'annullamento delle modifiche apportate?", mrYes);
    griglia->Annulla(ds.get(), segno, valido, &salva);
    VerificaCopione();
    EXPECT_EQ(tasto(), 0);
    EXPECT_TRUE(ds->Active());
    // green: nothing is asked
    griglia->Annulla(ds.get(), segno, valido, &salva);
    EXPECT_TRUE(copione->Mostrati().isEmpty());
    // the row is free for another user, and holds what was saved
    auto altro = contesto(2);
    IBQuery libera(nullptr, altro->IBDatabase1(), altro->IBTransaction1());
    libera.SQL = {"UPDATE GRIGLIA SET DESCRIZIONE=DESCRIZIONE WHERE CODICE=2"};
    EXPECT_NO_THROW(libera.ExecSQL());
    Propria(altro->IBTransaction1())->Rollback();
    EXPECT_EQ(descrizione(2), QString("nuova"));
}

// Refreshing or closing with unsaved changes asks whether to save them:
// Yes keeps them, No drops them.
TEST_F(ModificaInGrigliaTest, AggiornamentoEChiusuraChiedonoDiSalvare)
{
    inst.SQLArchivio("INSERT INTO GRIGLIA VALUES (1, 'prima')");
    const QString domandaAggiorna = "Attenzione: sono state fatte delle modifiche che non sono state ancora salvate. "
                                    "Prima di aggiornare la griglia si desidera salvare gli aggiornamenti?";
    const QString domandaChiudi = "Salvare le modifiche apportate?";
    struct {
        bool chiusura;
        int risposta;
        QString scritta;
    } casi[] = {
        {false, mrYes, "aggiornata"},
        {false, mrNo, "scartata"},
        {true, mrNo, "chiusa"},
    };
    QString salvata = "prima";
    for (const auto &c : casi) {
        SCOPED_TRACE(c.scritta.toStdString());
        ds->Open();
        ASSERT_TRUE(griglia->EventoBeforeEditDataSet(ds.get(), &salva, "GRIGLIA"));
        modifica(1, c.scritta);
        copione->Messaggio(c.chiusura ? domandaChiudi : domandaAggiorna, c.risposta);
        if (c.chiusura)
            griglia->Chiudi(ds.get(), &salva);
        else
            griglia->AggiornamentoDaPulsante(ds.get(), segno, valido, &salva);
        VerificaCopione();
        if (c.risposta == mrYes)
            salvata = c.scritta;
        EXPECT_EQ(descrizione(1), salvata);
        ds->Close();
    }
}

// Elimina re-reads the table, asks, and deletes the row it was on for
// everyone; an empty table, a No, a row another user holds or one that
// another table still uses delete nothing, each told as it is.
TEST_F(ModificaInGrigliaTest, EliminazioneDiUnaRiga)
{
    struct {
        const char *caso;
        bool righe, bloccata, usata;
        int risposta;
        QString messaggio;
        bool eliminata;
    } casi[] = {
        {"tabella vuota", false, false, false, mrNone, "La tabella è vuota", false},
        {"risposta no", true, false, false, mrNo, "", false},
        {"riga di un altro", true, true, false, mrYes,
         "Impossibile cancellare questo record, altri utenti stanno lavorando su questo record.", false},
        {"riga usata da un'altra tabella", true, false, true, mrYes,
         "Impossibile cancellare questo record: è collegato ad altri dati dell'archivio, che lo usano ancora.", false},
        {"eliminata", true, false, false, mrYes, "", true},
    };
    inst.SQLArchivio("CREATE TABLE FIGLIA (ID INTEGER NOT NULL PRIMARY KEY, CODICE INTEGER REFERENCES GRIGLIA)");
    auto altro = contesto(2);
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        inst.SQLArchivio("DELETE FROM FIGLIA");
        inst.SQLArchivio("DELETE FROM GRIGLIA");
        if (c.righe)
            for (int codice : {1, 2, 3})
                inst.SQLArchivio(QStringLiteral("INSERT INTO GRIGLIA VALUES (%1, 'riga')").arg(codice));
        if (c.usata)
            inst.SQLArchivio("INSERT INTO FIGLIA VALUES (1, 2)");
        griglia->AggiornaTabella(ds.get(), 0, false);
        IBQuery blocco(nullptr, altro->IBDatabase1(), altro->IBTransaction1());
        if (c.bloccata) {
            blocco.SQL = {"UPDATE GRIGLIA SET DESCRIZIONE='altro' WHERE CODICE=2"};
            blocco.ExecSQL();
        }
        ds->Locate({"CODICE"}, {2});
        if (c.risposta != mrNone)
            copione->Messaggio("Conferma la cacellazione del record?", c.risposta);
        if (!c.messaggio.isEmpty())
            copione->Messaggio(c.messaggio);
        EXPECT_EQ(griglia->Elimina(ds.get(), segno, valido, &salva), c.eliminata);
        VerificaCopione();
        Propria(altro->IBTransaction1())->Rollback();
        const QList<int> restano = !c.righe ? QList<int>{} : c.eliminata ? QList<int>{1, 3} : QList<int>{1, 2, 3};
        EXPECT_EQ(codici(), restano);
        EXPECT_TRUE(ds->Active());
        ds->Close();
    }
}

// Azzera empties the table for everyone after a Yes; a row another user
// holds leaves it whole, told.
TEST_F(ModificaInGrigliaTest, AzzeramentoDellaTabella)
{
    const QString domanda = "Confermare l'azzeramento della tabella?";
    struct {
        const char *caso;
        int risposta;
        bool bloccata;
        QList<int> restano;
    } casi[] = {
        {"risposta no", mrNo, false, {1, 2}},
        {"riga di un altro", mrYes, true, {1, 2}},
        {"azzerata", mrYes, false, {}},
    };
    inst.SQLArchivio("INSERT INTO GRIGLIA VALUES (1, 'uno')");
    inst.SQLArchivio("INSERT INTO GRIGLIA VALUES (2, 'due')");
    auto altro = contesto(2);
    ds->Open();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        IBQuery blocco(nullptr, altro->IBDatabase1(), altro->IBTransaction1());
        if (c.bloccata) {
            blocco.SQL = {"UPDATE GRIGLIA SET DESCRIZIONE='altro' WHERE CODICE=1"};
            blocco.ExecSQL();
        }
        copione->Messaggio(domanda, c.risposta);
        if (c.bloccata)
            copione->Messaggio("Impossibile azzerare la tabella!");
        griglia->Azzera(ds.get(), segno, valido, &salva, "GRIGLIA");
        VerificaCopione();
        Propria(altro->IBTransaction1())->Rollback();
        EXPECT_EQ(codici(), c.restano);
    }
}
