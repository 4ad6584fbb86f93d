// Report projects as a program that prepares prints writes them: the text
// written reads back as the same project, a text that breaks the format is
// refused with its line, and a project fits only data that has its fields.
#include <gtest/gtest.h>

#include "platform/ProgettoReport.h"

using namespace curavel;

// Exercises the two directions of the project's text form, then the match between a project and
// its data. The first test fills a project with varied entries, writes it with Testo(), reads that
// text back with Leggi() and hands the result to Compatibile(), so each step works on the output
// of the one before. The second feeds Leggi() malformed texts and compares the reason in the
// returned Esito.
TEST(ProgettoReport, ScrittoERiletto)
{
    ProgettoReport p;
    p.titolo = "Incassi del giorno";
    p.orizzontale = true;
    p.saltoPagina = true;
    p.griglia = true;
    p.intestazioni = {{"Sala {SALA}", 'G', 'C'}};
    p.testate = {{"PROFESSIONISTA", "Professionista"}};
    p.colonne = {{"ORA", "Ora", 8, false, {}}, {"IMPORTO", "Importo", 12, true, "MOSTRAIMPORTI"}};
    p.totali = {{"IMPORTO", "Totale"}};
    p.evidenze = {{"STATO", "1", {"ORA"}}};
    p.nota = "NOTE";
    p.etichettaNota = "Note";
    p.stiliRiga = {{"TIPORIGA", "4", "GL", {"IMPORTO"}}};
    p.modulo = true;
    p.elementi = {{false, 0, 0, 120, 0, "FATTURA {NFATTURA}", 'T', 'S', "ULTIMAPAGINA=1&FLAG1>0"},
                  {true, 0, 14, 186, 0, {}, 'N', 'S', {}}};
    p.tabella = ProgettoReport::Area{0, 20, 186, 150.5, {}};

    const QString testo = p.Testo();
    ProgettoReport letto;
    const Esito lettura = ProgettoReport::Leggi(testo, letto);
    ASSERT_TRUE(lettura) << lettura.Testo().toStdString() << "\n" << testo.toStdString();
    // Writing the read project again compares whatever Testo() puts out in one go. A field that
    // Testo() left out would be missing from both texts and pass unseen, which is why some values
    // are also compared directly below.
    EXPECT_EQ(letto.Testo(), testo);
    EXPECT_EQ(letto.titolo, p.titolo);
    ASSERT_EQ(letto.colonne.size(), 2u);
    EXPECT_TRUE(letto.colonne[1].destra);
    EXPECT_EQ(letto.colonne[1].condizione, "MOSTRAIMPORTI");
    ASSERT_TRUE(letto.tabella);
    EXPECT_DOUBLE_EQ(letto.tabella->altezza, 150.5);

    DatiReport dati;
    dati.colonne = {
        {"ORA", false, 0}, {"IMPORTO", true, 2}, {"STATO", false, 0}, {"NOTE", false, 0}, {"TIPORIGA", false, 0}};
    const Esito compatibile = letto.Compatibile(dati);
    EXPECT_TRUE(compatibile) << compatibile.Testo().toStdString();
    // Takes away TIPORIGA, the last column, which in this project is named by the row style alone.
    // The refusal therefore has to come from checking stiliRiga, not the columns or totals.
    dati.colonne.pop_back();
    const Esito manca = letto.Compatibile(dati);
    EXPECT_FALSE(manca);
    EXPECT_EQ(manca.Testo(), "campo TIPORIGA assente");
}

TEST(ProgettoReport, TestoFuoriFormato)
{
    const struct {
        const char *testo, *motivo;
    } casi[] = {
        {"", "riga 1: progetto vuoto"},
        {"PLEVON 2\n", "riga 1: manca PLEVON 1"},
        {"PLEVON 1\nTITOLO|x\n", "riga 3: nessuna colonna"},
        {"PLEVON 1\n# nota\nCOLONNA|A|a|zero\n", "riga 3: larghezza non valida"},
        {"PLEVON 1\nCOLONNA|A|a\nTESTO|0|0|50|x|N|S|A>>1\n", "riga 3: condizione non valida"},
        {"PLEVON 1\nCOLONNA|A|a\nSOMMA|A\n", "riga 3: istruzione non riconosciuta"},
    };
    for (const auto &c : casi) {
        ProgettoReport p;
        const Esito letto = ProgettoReport::Leggi(QString::fromUtf8(c.testo), p);
        EXPECT_FALSE(letto) << c.testo;
        EXPECT_EQ(letto.Testo(), QString::fromUtf8(c.motivo)) << c.testo;
    }
}
