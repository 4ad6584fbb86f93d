// The foundation's services the query library relies on: the text and
// number utilities with their own examples, and the cycle of a Paradox work
// table while another workstation holds it.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Postazione.h"
#include "foundation/TabelleLavoro.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/Paradox.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Compares text, number, date and table-name helpers with a table of expected strings, then walks
// one work table through its states: absent, free, and held by another workstation. The second
// half depends on order, because the same table object and folder pass from step to step, and each
// status call may change the object's name and open its table. The lock comes from a registered
// mode that opens the file exclusively, reports back and waits, so the test can tell when the
// table is really taken.
TEST(ServiziQuery, EsempiDelleUtilita)
{
    // Must run before the table below, whose helper calls are evaluated while the array is being
    // initialised.
    FormatiLibreria().ImpostaFormatiLibreria();
    // Joins the extracted row and the count of consumed characters, so one string checks both. For
    // "uno due tre" with width 8 the row has 7 characters but 8 are consumed, the space included;
    // the next case therefore starts at 8 and yields "tre|3".
    auto riga = [](const QString &testo, int inizio, int n) {
        QString r;
        const int consumati = EstraiRigaTesto(testo, r, inizio, n);
        return r + '|' + QString::number(consumati);
    };
    const struct {
        const char *nome;
        QString ottenuto, atteso;
    } casi[] = {
        {"importo", FormattaImporto(1234567.5), "1.234.567,50"},
        {"importo zero", FormattaImporto(0), ""},
        {"importo negativo", FormattaImporto(-12.5), "-12,50"},
        {"intero", FormattaIntero(1234567), "1.234.567"},
        {"intero zero", FormattaIntero(0), ""},
        {"allinea più lungo", AllineaDestra("ABCDEF", 4), "ABCD"},
        {"allinea uguale", AllineaDestra("ABCD", 4), "ABCD"},
        {"allinea più corto", AllineaDestra("AB", 4), "  AB"},
        {"riga: parola che non entra", riga("uno due tre", 0, 8), "uno due|8"},
        {"riga: seguito", riga("uno due tre", 8, 8), "tre|3"},
        {"riga: a capo", riga("uno\r\ndue", 0, 10), "uno|5"},
        {"riga: parola più lunga", riga("abcdefghij", 0, 4), "abcd|4"},
        {"data con giorno e mese a due cifre", ConvertiDateSQL("(D = '31/12/2020')"), "(D = '12/31/2020')"},
        {"data con cifre singole e anno a due", ConvertiDateSQL("(D = '1/2/20' )"), "(D = '2/1/20' )"},
        {"due date", ConvertiDateSQL("(D >= '01/02/1980') AND (D <= '28/02/1980')"),
         "(D >= '02/01/1980') AND (D <= '02/28/1980')"},
        {"troppo vicina all'inizio", ConvertiDateSQL("'1/2/2020' "), "'1/2/2020' "},
        {"troppo vicina alla fine", ConvertiDateSQL("(D='1/2/20')"), "(D='1/2/20')"},
        {"non una data", ConvertiDateSQL("(A = '12/ab/cd')"), "(A = '12/ab/cd')"},
        {"nome successivo senza numero", NomeTabellaSuccessivo("QUTMP1.DB"), "QUTMP01.DB"},
        {"nome successivo numerato", NomeTabellaSuccessivo("QUTMP01.DB"), "QUTMP02.DB"},
        {"nome successivo lungo", NomeTabellaSuccessivo("SUMPROG.DB"), "SUMPR01.DB"},
        {"nome successivo minuscolo", NomeTabellaSuccessivo("inttmp09.db"), "INTTMP10.DB"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(c.ottenuto, c.atteso) << c.nome;
}

// The other workstation: holds the table exclusively until told to let go.
const bool g_tieniTabella = RegistraModo("tienitabella", [](CanalePostazione &c) {
    // The table object lives until the mode returns, so the exclusive opening lasts through the
    // blocking read. The reply goes out only after the opening has succeeded.
    TabellaParadox t;
    t.Apri(c.argomenti.value(0), TabellaParadox::Apertura::Esclusiva);
    c.Rispondi("PRESA");
    c.Leggi();
});

const std::vector<CampoParadox> campi = {{"Numero", TipoCampoParadox::Breve, 0}, {"Nome", TipoCampoParadox::Alfa, 20}};

// Rows are numbered from 1, so 3 gives (1, R1) to (3, R3). Callers use different counts to tell an
// emptied table from an untouched one.
void creaConRighe(const QString &percorso, int righe)
{
    std::vector<std::vector<QVariant>> r;
    for (int i = 1; i <= righe; ++i)
        r.push_back({i, QString("R%1").arg(i)});
    TabellaParadox::Crea(percorso, campi, 1, r);
}

TEST(ServiziQuery, CicloDelleTabelleDiLavoro)
{
    // Declared first, hence destroyed last, after the table objects that use files in it.
    QTemporaryDir dir;
    const QString cartella = dir.path() + '/';
    TabellaLavoro t{cartella, "QUTMP1.DB", {}};
    EXPECT_EQ(StatoTabella(t), "Non Esiste");
    EXPECT_FALSE(t.Tabella.Aperta());
    EXPECT_EQ(t.Nome, "QUTMP1.DB");

    // free: opened exclusively and emptied
    creaConRighe(cartella + "QUTMP1.DB", 3);
    EXPECT_EQ(StatoTabella(t), "Esiste Libera");
    EXPECT_TRUE(t.Tabella.Aperta());
    EXPECT_EQ(t.Tabella.RecordCount(), 0);
    EliminaTabella(t, "QUTMP1.DB"); // the standard table is left alone
    EXPECT_TRUE(t.Tabella.Aperta());
    EXPECT_TRUE(QFile::exists(cartella + "QUTMP1.DB"));
    // Releases the exclusive opening, since the same file is created again next and then opened by
    // the other workstation.
    t.Tabella.Chiudi();

    // held by another workstation: the first free numbered name
    creaConRighe(cartella + "QUTMP1.DB", 2);
    Postazione altra("tienitabella", {cartella + "QUTMP1.DB"});
    // A fatal check: without the lock in place, the occupied states expected below would mean
    // nothing.
    ASSERT_EQ(altra.Attendi("PRESA", 60000), "");
    EXPECT_EQ(StatoTabella(t), "Esiste Occupata");
    EXPECT_EQ(t.Nome, "QUTMP01.DB");
    // The name has moved on to the substitute, but no such file exists yet, so nothing is open.
    EXPECT_FALSE(t.Tabella.Aperta());
    // a substitute already there and free is taken, emptied
    t.Nome = "QUTMP1.DB";
    // Four rows make the later count of 0 proof of emptying.
    creaConRighe(cartella + "QUTMP01.DB", 4);
    EXPECT_EQ(StatoTabella(t), "Esiste Occupata");
    EXPECT_EQ(t.Nome, "QUTMP01.DB");
    ASSERT_TRUE(t.Tabella.Aperta());
    EXPECT_EQ(t.Tabella.RecordCount(), 0);
    // at the end the substitute goes, the held table stays with its rows
    EliminaTabella(t, "QUTMP1.DB");
    EXPECT_FALSE(t.Tabella.Aperta());
    EXPECT_FALSE(QFile::exists(cartella + "QUTMP01.DB"));
    EXPECT_FALSE(QFile::exists(cartella + "QUTMP01.PX"));
    // The holder has to end before the table can be reopened here; its 2 rows then show that it
    // was never emptied.
    EXPECT_TRUE(altra.Termina());
    TabellaParadox tenuta;
    tenuta.Apri(cartella + "QUTMP1.DB");
    EXPECT_EQ(tenuta.RecordCount(), 2);
}

} // namespace
