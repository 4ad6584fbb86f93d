// The two text routines of the automatic rows: cutting a text into rows of
// the 50-character description, and reading a tagged value out of a note.
#include <gtest/gtest.h>

#include "Installazione.h"
#include "document_output/DataModuleTesti.h"

using namespace curavel;

namespace {

// The separator goes only between words, never after the last, so expected rows that end in a
// blank add it by hand. Ten words "abcd" make 49 characters, 50 with that blank.
QString ripeti(const QString &parola, int volte, const QString &separatore = QStringLiteral(" "))
{
    QStringList l;
    for (int i = 0; i < volte; ++i)
        l << parola;
    return l.join(separatore);
}

// The table below fills the fields by position, so their order matters.
struct CasoRighe {
    const char *nome;
    QString testo;
    // An empty list means no rows at all, as for the empty text; a list holding one empty string
    // means one blank row, as for a lone CR LF.
    QStringList attese;
};

TEST(SuddividiInRigheTesto, CasiDiAvvolgimento)
{
    const QString a60 = QString(60, QLatin1Char('a'));
    // Twenty "cc" joined by blanks are 59 characters, 61 with the quotes: over the limit and full
    // of blanks, yet expected whole on one row.
    const QString citazione = QStringLiteral("\"") + ripeti(QStringLiteral("cc"), 20) + QStringLiteral("\"");
    // A blank, hyphen or full stop stays at the end of the row it closes, while CR and LF are
    // dropped. With 45 x, " ab-" reaches 49 characters and "cd." would make 52, so the row ends
    // after the hyphen. A stretch with no usable break, such as the 60 a, runs past 50 instead of
    // being cut.
    const CasoRighe casi[] = {
        {"testo vuoto", QString(), {}},
        {"riga corta", QStringLiteral("Visita"), {QStringLiteral("Visita")}},
        {"cinquanta caratteri esatti", QString(50, QLatin1Char('x')), {QString(50, QLatin1Char('x'))}},
        {"24 parole di quattro lettere",
         ripeti(QStringLiteral("abcd"), 24),
         {ripeti(QStringLiteral("abcd"), 10) + " ", ripeti(QStringLiteral("abcd"), 10) + " ",
          ripeti(QStringLiteral("abcd"), 4)}},
        {"parola piu lunga della riga", a60 + QStringLiteral(" bbb"), {a60 + " ", QStringLiteral("bbb")}},
        {"parola lunga in fondo", a60, {a60}},
        {"trattino e punto restano a fine riga",
         QString(45, QLatin1Char('x')) + QStringLiteral(" ab-cd.ef gh"),
         {QString(45, QLatin1Char('x')) + QStringLiteral(" ab-"), QStringLiteral("cd.ef gh")}},
        {"separatore al primo posto non conta",
         QStringLiteral(" ") + QString(55, QLatin1Char('y')) + QStringLiteral(" z"),
         {QStringLiteral(" ") + QString(55, QLatin1Char('y')) + " ", QStringLiteral("z")}},
        {"tre righe con quella di mezzo vuota",
         QStringLiteral("prima\r\n\r\nterza"),
         {QStringLiteral("prima"), QString(), QStringLiteral("terza")}},
        {"a capo finale non aggiunge righe",
         QStringLiteral("prima\r\nseconda\r\n"),
         {QStringLiteral("prima"), QStringLiteral("seconda")}},
        {"CR da solo chiude la riga", QStringLiteral("uno\rdue"), {QStringLiteral("uno"), QStringLiteral("due")}},
        {"solo un a capo", QStringLiteral("\r\n"), {QString()}},
        {"le righe dopo un a capo contano da capo",
         QStringLiteral("breve\r\n") + ripeti(QStringLiteral("abcd"), 12),
         {QStringLiteral("breve"), ripeti(QStringLiteral("abcd"), 10) + " ", ripeti(QStringLiteral("abcd"), 2)}},
        {"tratto tra virgolette mai spezzato",
         QStringLiteral("inizio ") + citazione + QStringLiteral(" fine"),
         {QStringLiteral("inizio "), citazione + " ", QStringLiteral("fine")}},
        {"apostrofo isolato e carattere comune",
         QStringLiteral("l'esame ") + ripeti(QStringLiteral("abcd"), 10),
         {QStringLiteral("l'esame ") + ripeti(QStringLiteral("abcd"), 8) + " ", ripeti(QStringLiteral("abcd"), 2)}},
    };
    for (const CasoRighe &c : casi) {
        // The list starts with a leftover entry, so a routine that appended without clearing would
        // fail every case, the empty text included.
        QStringList righe{QStringLiteral("da svuotare")};
        TDataModuleTesti::SuddividiInRigheTesto(c.testo, righe);
        // The case name identifies the failing entry, since the loop goes on after a mismatch.
        EXPECT_EQ(righe, c.attese) << c.nome;
    }
}

struct CasoNota {
    const char *nome;
    // The tag carries its colon but not the three asterisks that must precede it in the note.
    QString note, tag, atteso;
};

TEST(EstraiDatoDalleNote, CasiDiEtichetta)
{
    // The value runs from the tag to the next asterisk, or to the end of the note if there is
    // none. With two matching tags, "A" and "B", the first gives the result.
    const CasoNota casi[] = {
        {"titolo chiuso da asterisco", QStringLiteral("note varie ***TITOLO1:Dott. Rossi* altro"),
         QStringLiteral("TITOLO1:"), QStringLiteral("Dott. Rossi")},
        {"senza chiave", QStringLiteral("note senza etichetta"), QStringLiteral("TITOLO1:"), QString()},
        {"senza asterisco di chiusura: fino alla fine", QStringLiteral("x ***TITOLO1:Prof. Bianchi"),
         QStringLiteral("TITOLO1:"), QStringLiteral("Prof. Bianchi")},
        {"prima occorrenza", QStringLiteral("***TITOLO1:A*  ***TITOLO1:B*"), QStringLiteral("TITOLO1:"),
         QStringLiteral("A")},
        {"valore vuoto", QStringLiteral("***TITOLO1:*"), QStringLiteral("TITOLO1:"), QString()},
        {"etichetta diversa", QStringLiteral("***TITOLO2:X*"), QStringLiteral("TITOLO1:"), QString()},
        {"due soli asterischi non bastano", QStringLiteral("**TITOLO1:X*"), QStringLiteral("TITOLO1:"), QString()},
    };
    for (const CasoNota &c : casi) {
        // The leftover text shows that a missing tag empties the output instead of leaving it
        // untouched.
        QString valore = QStringLiteral("da svuotare");
        TDataModuleTesti::EstraiDatoDalleNote(c.note, c.tag, valore);
        // QString equality treats null and empty as the same, so an absent tag and an empty value
        // are not told apart here.
        EXPECT_EQ(valore, c.atteso) << c.nome;
    }
}

} // namespace
