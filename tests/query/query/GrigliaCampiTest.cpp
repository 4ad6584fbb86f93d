// The field grid's editing rules: what the user may change, what only the
// program may, numbering and identifiers, and the widths of the stored grid.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "platform/Paradox.h"
#include "query/GrigliaCampi.h"

using namespace curavel;

namespace {

// Builds nine rows covering kinds 0, 1, 4, 5, 6, 7, 8 and 9, with 1 twice, so a walk over the grid
// meets both editable and locked rows. It returns with ModificaInterna off, so the caller starts
// with the user's rights.
TGrigliaCampi grigliaDiProva()
{
    TGrigliaCampi g;
    // Aggiungi returns false and adds nothing while this flag is off, so it must be on before the
    // first row goes in.
    g.ModificaInterna = true;
    g.Aggiungi("CODICE", 1);
    g.Aggiungi("COGNOME", 0);
    g.Aggiungi("PROFESS = A", 9);
    g.Aggiungi("A.CODICE", 8, "CODICEPROF");
    g.Aggiungi("A.COGNOME", 1);
    g.Aggiungi("BLOCCO", 7, "123");
    g.Aggiungi("QUERY SUCCESSIVA", 4, "5");
    g.Aggiungi("COMUNE", 6);
    g.Aggiungi("STORICO", 5);
    g.ModificaInterna = false;
    return g;
}

TEST(GrigliaCampi, SoloLeRigheDeiCampiSonoModificabili)
{
    TGrigliaCampi g = grigliaDiProva();
    TModelloGriglia m(&g);
    for (int i = 0; i < g.Conta(); ++i) {
        const int mostra = g.Riga(i).Mostra;
        // By this rule rows 0, 1, 4, 7 and 8 take a condition; the table, join, block and
        // next-query rows do not.
        const bool campo = mostra == 0 || mostra == 1 || mostra == 5 || mostra == 6;
        SCOPED_TRACE(g.Riga(i).Nome.toStdString());
        // Read before setData, so a refused row is compared with its own old text, such as
        // "CODICEPROF" on row 3.
        const QString prima = g.Riga(i).Condizione;
        EXPECT_EQ(m.flags(m.index(i, TModelloGriglia::ColCondizione)).testFlag(Qt::ItemIsEditable), campo);
        EXPECT_FALSE(m.flags(m.index(i, TModelloGriglia::ColNome)).testFlag(Qt::ItemIsEditable));
        EXPECT_FALSE(m.flags(m.index(i, TModelloGriglia::ColMostra)).testFlag(Qt::ItemIsEditable));
        // The flags only guide a view; code can call setData directly, so the refusal is checked
        // there as well.
        EXPECT_EQ(m.setData(m.index(i, TModelloGriglia::ColCondizione), "X"), campo);
        EXPECT_EQ(g.Riga(i).Condizione, campo ? QString("X") : prima);
        EXPECT_FALSE(m.setData(m.index(i, TModelloGriglia::ColNome), "Y"));
        // shown and hidden: rows 0 and 1 only
        EXPECT_EQ(g.ImpostaMostra(i, mostra == 1 ? 0 : 1), mostra == 0 || mostra == 1);
    }
    // no row is added or removed by the user
    EXPECT_FALSE(g.Aggiungi("NUOVO", 1));
    EXPECT_FALSE(g.Elimina(0));
    EXPECT_EQ(g.Conta(), 9);
    // a condition longer than the grid holds is not taken
    EXPECT_FALSE(m.setData(m.index(0, TModelloGriglia::ColCondizione), QString(1025, 'x')));
    EXPECT_TRUE(m.setData(m.index(0, TModelloGriglia::ColCondizione), QString(1024, 'x')));
    // the program may
    g.ModificaInterna = true;
    // Row 3 is the join row whose condition setData refused in the loop.
    EXPECT_TRUE(g.ImpostaCondizione(3, "CODICE"));
    EXPECT_TRUE(g.Elimina(8));
}

TEST(GrigliaCampi, NumeriIdentificatoriEColori)
{
    TGrigliaCampi g;
    EXPECT_EQ(g.GeneraNumero(), 1);
    EXPECT_EQ(g.ProssimoIdentificatore(), "A.");
    // The rows are given as 3, 1, 2, yet row 0 must be CODICE, the one numbered 1.
    g.Imposta({{3, "NOME", 1, ""}, {1, "CODICE", 1, ""}, {2, "COGNOME", 1, ""}});
    EXPECT_EQ(g.Riga(0).Nome, "CODICE");
    // The highest number in the grid is 3, so the next is 4; plain fields use up no letter.
    EXPECT_EQ(g.GeneraNumero(), 4);
    EXPECT_EQ(g.ProssimoIdentificatore(), "A.");
    g.ModificaInterna = true;
    g.Aggiungi("PROFESS = A", 9);
    EXPECT_EQ(g.ProssimoIdentificatore(), "B.");
    g.Aggiungi("A.CODICE", 8, "CODICEPROF");
    g.Aggiungi("A.COGNOME", 1);
    // PROFESS took 4 and A.CODICE 5, which leaves 6 here. Rows that merely carry the prefix "A."
    // do not move the next letter on from B.
    EXPECT_EQ(g.Riga(g.Conta() - 1).Numero, 6);
    EXPECT_EQ(g.ProssimoIdentificatore(), "B.");
    TModelloGriglia m(&g);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "M");
    // Row 3 is the linked table (kind 9) and row 4 its join (kind 8).
    EXPECT_EQ(m.data(m.index(3, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(m.data(m.index(4, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    g.ModificaInterna = false;
    // Hiding is open to the user, and a hidden field has no background colour at all.
    ASSERT_TRUE(g.ImpostaMostra(0, 0));
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::BackgroundRole).isValid());
}

// The Paradox grid holds 27 and 255 characters: a longer row is refused by
// name and the table keeps what it held, never a cut condition.
TEST(GrigliaCampi, LaGrigliaParadoxRifiutaRigheTroppoLunghe)
{
    QTemporaryDir dir;
    const QString percorso = dir.filePath("INTTMP.DB");
    TGrigliaCampi::CreaTabellaParadox(percorso);
    TabellaParadox t;
    t.Apri(percorso);
    TGrigliaCampi g;
    g.Imposta({{1, "CODICE", 1, "(CODICE = '1')"}, {2, "COGNOME", 0, ""}});
    // This good grid is what the table must still hold after each refused write below.
    g.ScriviParadox(t);
    TGrigliaCampi letta;
    letta.LeggiParadox(t);
    EXPECT_EQ(letta.Righe(), g.Righe());

    const struct {
        const char *nome;
        RigaGriglia riga;
        QString messaggio;
    } casi[] = {
        {"condizione",
         {2, "COGNOME", 1, QString(256, 'x')},
         "La condizione della riga 2 (COGNOME) supera i 255 caratteri ammessi: accorciarla prima di salvare la "
         "griglia."},
        {"nome",
         {2, QString(28, 'N'), 1, ""},
         "Il nome della riga 2 (" + QString(28, 'N') +
             ") supera i 27 caratteri ammessi: la griglia non può essere salvata."},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        TGrigliaCampi lunga;
        // The bad row comes second on purpose: if rows were written before all were checked, the
        // valid first row with condition "A" would show up in the table.
        lunga.Imposta({{1, "CODICE", 1, "A"}, c.riga});
        try {
            lunga.ScriviParadox(t);
            // Records the failure without leaving the loop, so the table's content is still
            // compared.
            ADD_FAILURE() << "scritta";
        } catch (const ParadoxError &e) {
            EXPECT_EQ(e.Messaggio(), c.messaggio);
        }
        t.Aggiorna();
        letta.LeggiParadox(t);
        EXPECT_EQ(letta.Righe(), g.Righe());
    }
}

} // namespace
