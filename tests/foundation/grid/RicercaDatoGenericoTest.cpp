#include <QLabel>
#include <QPlainTextEdit>

#include "Ambiente.h"
#include "foundation/RicercaDatoGenerico.h"

using namespace curavel;
using namespace curavel::test;

// The free-text search walks the shown rows column after column, goes on from
// where it stopped, and says when nothing more is found.
TEST_F(Archivio, RicercaDatoGenericoTrovaEProsegue)
{
    Ospite o(db, 1, {"SELECT CODICE, NOME, ETA, NOTE FROM PAZIENTI"});
    QLabel totale, record;
    QPlainTextEdit memo;
    QString testo;
    int contatore = 0, colonna = 0;

    copione->Input("Inserisci il dato generico:", "ross");
    ASSERT_TRUE(RicercaDatoGenerico(o.grid, testo, &totale, &record, &memo, "INIZIALE", contatore, colonna, false));
    EXPECT_EQ(testo, QString("ross"));
    EXPECT_EQ(totale.text(), QString::number(o.Righe()));
    EXPECT_EQ(o.Campo(colonna), QString("NOME"));
    EXPECT_EQ(o.grid->currentIndex().row(), 0); // ROSSI MARIO
    EXPECT_EQ(record.text(), QString("1"));

    ASSERT_TRUE(RicercaDatoGenerico(o.grid, testo, &totale, &record, &memo, "SUCCESSIVA", contatore, colonna, false));
    EXPECT_EQ(o.grid->currentIndex().row(), 1); // rossini anna
    EXPECT_EQ(o.Campo(colonna), QString("NOME"));

    copione->Messaggio("ross non trovato");
    EXPECT_FALSE(RicercaDatoGenerico(o.grid, testo, &totale, &record, &memo, "SUCCESSIVA", contatore, colonna, false));
    EXPECT_TRUE(o.grid->isEnabled());

    // memo fields only when asked
    copione->Input("Inserisci il dato generico:", "nota").Messaggio("nota non trovato");
    EXPECT_FALSE(RicercaDatoGenerico(o.grid, testo, &totale, &record, &memo, "INIZIALE", contatore, colonna, false));
    copione->Input("Inserisci il dato generico:", "NOTA");
    ASSERT_TRUE(RicercaDatoGenerico(o.grid, testo, &totale, &record, &memo, "INIZIALE", contatore, colonna, true));
    EXPECT_EQ(o.Campo(colonna), QString("NOTE"));
    EXPECT_EQ(o.grid->currentIndex().row(), 1); // 000002, "altra NOTA"

    // an empty answer searches nothing
    copione->Input("Inserisci il dato generico:", "", false);
    EXPECT_FALSE(RicercaDatoGenerico(o.grid, testo, &totale, &record, &memo, "INIZIALE", contatore, colonna, false));
    EXPECT_EQ(record.text(), QString("    "));
}
