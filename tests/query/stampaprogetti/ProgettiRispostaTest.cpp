// The report projects written for an answer, compared with golden files:
// portrait and landscape, columns cut at the usable width, the one-record
// view, number formats by kind and decimals, the font with its colour.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "query/CostruzioneSQL.h"
#include "query/ProgettoRisposta.h"

using namespace curavel;

namespace {

QString attesi(const QString &nome)
{
    QFile f(QStringLiteral(CURAVEL_SOURCE_DIR "/tests/query/stampaprogetti/attesi/") + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Set CURAVEL_RISCRIVI_ATTESI to write the golden files again after a deliberate change.
void confronta(const QString &testo, const QString &nome)
{
    if (qEnvironmentVariableIsSet("CURAVEL_RISCRIVI_ATTESI")) {
        QFile f(QStringLiteral(CURAVEL_SOURCE_DIR "/tests/query/stampaprogetti/attesi/") + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo.toUtf8());
        return;
    }
    EXPECT_EQ(testo, attesi(nome)) << nome.toStdString();
}

CampoStampa campo(const QString &nome, int tipo, int larghezza, bool totale = false, int raggr = 0, int dec = 0)
{
    return {nome, tipo, larghezza, true, totale, raggr, dec};
}

DescrizioneStampa clienti()
{
    DescrizioneStampa d;
    d.Campi = {campo("CODICE", TipoCampo::Testo, 6),         campo("COGNOME", TipoCampo::Testo, 30),
               campo("SESSO", TipoCampo::Testo, 1),          campo("IMPORTO", TipoCampo::Decimale, 18, true, 1, 2),
               campo("SEDUTE", TipoCampo::Intero, 11, true), campo("NOTE", TipoCampo::Memo, 10)};
    d.Griglia = {0, 1, 2, 3, 4, 5};
    return d;
}

} // namespace

TEST(ProgettiRisposta, VerticaleEOrizzontaleConTotali)
{
    DescrizioneStampa d = clienti();
    confronta(TestoProgettoAvanzato(d), "verticale.lst");
    d.Orizzontale = true;
    d.NumeraPagine = false;
    d.MemoEstesi = true;
    confronta(TestoProgettoAvanzato(d), "orizzontale.lst");
}

// 12 + 60 + 20 + 36 + 22 + 20 = 170 mm fit in portrait; a 30-character field
// more reaches 230 mm: it and all after it leave the data and totals lines,
// while the frames cover every column. The header follows the grid's display
// order, so a different column (SEDUTE) is cut there.
TEST(ProgettiRisposta, ColonneTagliateAllaLarghezzaUtile)
{
    DescrizioneStampa d = clienti();
    d.Campi.push_back(campo("INDIRIZZO", TipoCampo::Testo, 30));
    d.Campi.push_back(campo("CAP", TipoCampo::Testo, 5));
    d.Campi[2].Visibile = false; // SESSO hidden: 150 mm, INDIRIZZO reaches 210
    d.Griglia = {7, 6, 0, 1, 3, 4, 5};
    confronta(TestoProgettoAvanzato(d), "tagliate.lst");
    EXPECT_TRUE(TotaliPresenti(d));
    d.Orizzontale = true; // 257.8 mm: INDIRIZZO and CAP fit
    const QString o = TestoProgettoAvanzato(d);
    EXPECT_TRUE(o.contains("CELLA|60|S|INDIRIZZO\nCELLA|10|S|CAP\nCORNICI|7\nRIGA|TOTALI")) << o.toStdString();
}

TEST(ProgettiRisposta, UnRecordSenzaRigaTotali)
{
    DescrizioneStampa d;
    d.UnRecord = true;
    d.Campi = {campo("NomeCampo", TipoCampo::Testo, 27), campo("Dato", TipoCampo::Testo, 45)};
    d.Griglia = {0, 1};
    EXPECT_FALSE(TotaliPresenti(d));
    confronta(TestoProgettoAvanzato(d), "unrecord.lst");
}

TEST(ProgettiRisposta, FormatiNumericiPerTipoEDecimali)
{
    struct Caso {
        int tipo, raggr, dec;
        const char *atteso;
    } casi[] = {
        {TipoCampo::Decimale, 0, 3, "Fstr$(X,\"---,---,---,--&.###\",1)"},
        {TipoCampo::Decimale, 1, 3, "Fstr$(X,\"---,---,---,--&.##\",1)"},
        {TipoCampo::Decimale, 0, 1, "Fstr$(X,\"---,---,---,--&.#\",1)"},
        {TipoCampo::Decimale, 0, 4, "Fstr$(X,\"---,---,---,--&.####\",1)"},
        {TipoCampo::Decimale, 0, 5, "Fstr$(X,\"---,---,---,--&.#####\",1)"},
        {TipoCampo::Decimale, 0, 6, "Fstr$(X,\"---,---,---,--&.######\",1)"},
        {TipoCampo::Decimale, 0, 2, "Fstr$(X,\"---,---,---,--&.##\",1)"},
        {TipoCampo::Decimale, 0, 9, "Fstr$(X,\"---,---,---,--&.##\",1)"},
        {TipoCampo::Virgola, 0, 0, "Fstr$(X,\"---,---,---,--&.######\",1)"},
        {TipoCampo::Virgola, 2, 0, "Fstr$(X,\"---,---,---,---\",1)"},
        {TipoCampo::Intero, 0, 0, "X"},
        {TipoCampo::Breve, 1, 0, "Fstr$(X,\"---,---,---,--&.##\",1)"},
        {TipoCampo::Valuta, 0, 0, "X"},
        {TipoCampo::Testo, 1, 0, "X"},
        {TipoCampo::Data, 2, 0, "X"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(FormattazioneCampoReportLSTAvanzato(campo("X", c.tipo, 10, true, c.raggr, c.dec), "DETTAGLI"),
                  QString::fromUtf8(c.atteso))
            << c.tipo << "/" << c.raggr << "/" << c.dec;
    EXPECT_EQ(FormattazioneCampoReportLSTAvanzato(campo("X", TipoCampo::Virgola, 10, true, 1), "TOTALI"),
              QStringLiteral("Fstr$(Totale.X,\"---,---,---,--&.##\",1)"));
}

// The font's face, size, styles and colour; the window's text colour is black
// on paper, and the totals line is bold.
TEST(ProgettiRisposta, CarattereEColore)
{
    DescrizioneStampa d = clienti();
    d.Font = {"Courier New", 9, false, true, true, true, QColor(200, 10, 30), false};
    confronta(TestoProgettoAvanzato(d), "carattere.lst");
    d.Font.ColoreTestoFinestra = true;
    d.Font.Colore = QColor(8, 0, 0);
    const QString t = TestoProgettoAvanzato(d);
    EXPECT_TRUE(t.contains("CARATTERE|Courier New|9|CSB|0,0,0\n")) << t.toStdString();
    EXPECT_TRUE(t.contains("CARATTERERIGA|Courier New|9|GCSB|0,0,0\n")) << t.toStdString();
    confronta(TestoProgettoStandard(d.Font), "semplice.lst");
}
