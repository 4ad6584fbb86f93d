/*
 * Checks the functions that read and edit the short marks kept inside an appointment's note, such
 * as "++" or "==", and the colours and database value derived from them. A table drives one
 * parameterized test: each case holds a note, an operation from text to text and the expected
 * result. Small factories bind an operation's second argument, so functions with different
 * parameters fit the same table. The colours and the null written for an empty note have plain
 * tests of their own.
 */
#include <functional>
#include <gtest/gtest.h>

#include "agenda/SegniAgenda.h"
#include "foundation/ModelloQuery.h"
#include "platform/Formati.h"

using namespace curavel;

namespace {

// One row of the table. The name is free text, printed only when the case fails.
struct CasoNota {
    const char *nome;
    // A std::function holds both the lambdas made by the factories and plain functions such as
    // IncrementaProgressivoNote.
    std::function<QString(const QString &)> operazione;
    QString nota, atteso;
};

class SegniNota : public ::testing::TestWithParam<CasoNota> {};

TEST_P(SegniNota, Risultato)
{
    // The formats are set before the operation runs; one case expects 12.5 to be written with a
    // decimal comma, as "*V12,5".
    FormatiLibreria().ImpostaFormatiLibreria();
    const CasoNota &c = GetParam();
    EXPECT_EQ(c.operazione(c.nota), c.atteso) << c.nome;
}

// The mark is captured by value: the returned lambda runs long after the factory's parameter is
// gone.
auto aggiungi(const QString &s)
{
    return [s](const QString &n) { return AggiungiSegno(n, s); };
}
auto togli(const QString &s)
{
    return [s](const QString &n) { return TogliSegno(n, s); };
}
// The other status marks go wherever they stand and the new one ends the note: "a@@b^^c%%" with
// "==" gives "abc==". The "++" mark is not a status and stays.
auto status(const QString &s)
{
    return [s](const QString &n) { return ImpostaSegnoStatus(n, s); };
}
auto inverti(const QString &s)
{
    return [s](const QString &n) { return InvertiSegno(n, s); };
}
// The old value is cut out where it stood and the new one goes to the end. The blank after the old
// value stays, so "*V10 visita" with 12.5 gives " visita*V12,5".
auto valore(double v)
{
    return [v](const QString &n) { return ImpostaValoreVisita(n, v); };
}
// With true the cases fix which mark wins when a note has several: "++" and "@@" each beat "==",
// which beats "%%", which beats "^^". With false just "++" counts, and a note without it gives an
// empty text.
auto cliente(bool scheda)
{
    return [scheda](const QString &n) { return SegnoCliente(n, scheda); };
}

// Test names come from the position, because googletest accepts no blanks or punctuation in them.
// A case inserted in the middle therefore renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Casi, SegniNota,
    ::testing::Values(CasoNota{"aggiunto in coda senza separatore", aggiungi("++"), "visita", "visita++"},
                      CasoNota{"aggiunto a nota vuota", aggiungi("=="), "", "=="},
                      CasoNota{"tolta la prima occorrenza", togli("=="), "a==b==", "ab=="},
                      CasoNota{"tolto se assente: invariata", togli("@@"), "nota", "nota"},
                      CasoNota{"fatturato invertito: aggiunto", inverti("++"), "x", "x++"},
                      CasoNota{"fatturato invertito: tolto", inverti("++"), "x++(10,00)", "x(10,00)"},
                      CasoNota{"status sostituisce lo status finale", status("%%"), "visita==", "visita%%"},
                      CasoNota{"status ripetuto resta uno", status("%%"), "visita%%", "visita%%"},
                      CasoNota{"status toglie ciascuno degli altri", status("=="), "a@@b^^c%%", "abc=="},
                      CasoNota{"status non tocca il fatturato", status("@@"), "++==", "++@@"},
                      CasoNota{"valore sostituito, il blank resta", valore(12.5), "*V10 visita", " visita*V12,5"},
                      CasoNota{"valore aggiunto", valore(3), "nota", "nota*V3"},
                      CasoNota{"valore in fondo sostituito", valore(8), "a *V7", "a *V8"},
                      CasoNota{"progressivo avanzato", IncrementaProgressivoNote, "3/10 seduta", "4/10 seduta"},
                      CasoNota{"progressivo nove di dieci", IncrementaProgressivoNote, "9/10", "10/10"},
                      CasoNota{"progressivo con lettere: invariata", IncrementaProgressivoNote, "abc/10", "abc/10"},
                      CasoNota{"progressivo senza barra: invariata", IncrementaProgressivoNote, "senza", "senza"},
                      CasoNota{"progressivo senza numero: invariata", IncrementaProgressivoNote, "/5", "/5"},
                      CasoNota{"fatturato vince su venuto", cliente(true), "==++", "++"},
                      CasoNota{"erogata prima di venuto", cliente(true), "==@@", "@@"},
                      CasoNota{"venuto prima delle assenze", cliente(true), "^^%%==", "=="},
                      CasoNota{"giustificato prima di ingiustificato", cliente(true), "^^%%", "%%"},
                      CasoNota{"ingiustificato", cliente(true), "x^^", "^^"},
                      CasoNota{"tutti app.: solo il fatturato", cliente(false), "==@@", ""},
                      CasoNota{"tutti app.: fatturato", cliente(false), "@@++", "++"},
                      CasoNota{"radiografia da registrare prima", SegnoPrestazione, "##--", "--"},
                      CasoNota{"radiografia registrata", SegnoPrestazione, "##", "##"},
                      CasoNota{"pagato su vuoto", SegnaPagato, "", "P"},
                      CasoNota{"pagato su carattere: pulito", SegnaPagato, "X", ""},
                      CasoNota{"pagato su P: pulito", SegnaPagato, "P", ""}),
    [](const ::testing::TestParamInfo<CasoNota> &i) { return "Caso" + std::to_string(i.index); });

// Colours are compared as integers with blue in the high byte and red in the low one: 33023 is
// 0x0080FF, that is red 255, green 128, blue 0. No mark gives an invalid colour, not black.
TEST(SegniColori, ValoriDeiColori)
{
    struct Caso {
        QString segno;
        int valore; // 0x00BBGGRR
    };
    const Caso cliente[] = {{"++", 0xFFFF00}, {"@@", 0x00FF00}, {"==", 0x00FFFF}, {"%%", 33023}, {"^^", 0x0000FF}};
    for (const Caso &c : cliente)
        EXPECT_EQ(AValoreColore(ColoreSegnoCliente(c.segno)), c.valore) << c.segno.toStdString();
    EXPECT_FALSE(ColoreSegnoCliente("").isValid());
    EXPECT_EQ(AValoreColore(ColoreSegnoPrestazione("--")), 0x00FFFF);
    EXPECT_EQ(AValoreColore(ColoreSegnoPrestazione("##")), 9812223);
    EXPECT_FALSE(ColoreSegnoPrestazione("").isValid());
}

// An empty note must reach the database as NULL, while other text passes unchanged.
TEST(SegniScrittura, NotaVuotaScrittaComeNull)
{
    EXPECT_TRUE(NotaPerScrittura("").isNull());
    EXPECT_EQ(NotaPerScrittura("a").toString(), QString("a"));
    // the last mark removed leaves an empty note: NULL
    EXPECT_TRUE(NotaPerScrittura(TogliSegno("++", "++")).isNull());
}

} // namespace
