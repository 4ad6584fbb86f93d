#pragma once
// The fixed marks that the agenda writes into an appointment's note, the
// colours they give, the visit value and the visit counter kept in the note,
// and the "PC." payment marker. Pure text routines: the callers read and write
// the row.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace curavel {

namespace SegnoNota {
inline const QString Fatturato = QStringLiteral("++");      // appointment invoiced
inline const QString Venuto = QStringLiteral("==");         // patient came
inline const QString Erogata = QStringLiteral("@@");        // service delivered
inline const QString AssenteGiust = QStringLiteral("%%");   // justified absence
inline const QString AssenteIngiust = QStringLiteral("^^"); // unjustified absence
inline const QString RxDaRegistrare = QStringLiteral("--"); // x-ray to be recorded
inline const QString RxRegistrata = QStringLiteral("##");   // x-ray recorded
inline const QString Valore = QStringLiteral("*V");         // value of the visit, followed by the number
} // namespace SegnoNota

// A mark is found anywhere in the note, appended at its end without a
// separator, and removed by deleting its first occurrence.
bool ContieneSegno(const QString &nota, const QString &segno);
QString AggiungiSegno(const QString &nota, const QString &segno);
QString TogliSegno(const QString &nota, const QString &segno);
// Invoiced: appended when missing, removed when present.
QString InvertiSegno(const QString &nota, const QString &segno);
// The four status marks exclude each other: the first occurrence of each goes,
// then the new one is appended.
QString ImpostaSegnoStatus(const QString &nota, const QString &segno);

// The mark that colours the client cell: "++", "@@", "==", "%%", "^^" in this
// order on the day-sheet grid, only "++" on the all-appointments grid; empty
// when none.
QString SegnoCliente(const QString &nota, bool grigliaScheda);
QColor ColoreSegnoCliente(const QString &segno); // invalid for none
// The x-ray mark that colours the service cell: "--" before "##".
QString SegnoPrestazione(const QString &nota);
QColor ColoreSegnoPrestazione(const QString &segno); // invalid for none

// The visit value "*V" + number (decimal comma), up to the next blank or the
// end: the old mark with its number goes, the new one is appended.
QString ImpostaValoreVisita(const QString &nota, double valore);

// The amount of the value mark as "Inserisci valore" proposes it (its first
// "," and "." as the decimal comma); empty without the mark.
QString ValoreVisitaProposto(const QString &nota);
// A typed amount: its first "," and first "." taken as the decimal comma;
// nothing when the text is no number ("1.234,5" is none).
std::optional<double> LeggiValoreVisita(const QString &testo);

// The note column's room: 40 characters typed plus the marks and values.
constexpr int LunghezzaNota = 120;

// Word wrap at a column: a line ends after the last blank, tab, "-" or "."
// outside quotes once the column is passed, the blanks after it dropped; a
// carriage return ends a line too; a line without such a character grows
// until the next one. Lines are separated by carriage returns.
QString AvvolgiTesto(const QString &testo, int colonne);
// The lines of a text split at its carriage returns: the piece after the last
// one only when not empty; an empty text is one empty line.
QStringList RigheTesto(const QString &testo);

// "3/10 ..." -> "4/10 ...": the number before the first "/" advanced by one;
// any other note unchanged.
QString IncrementaProgressivoNote(const QString &note);

// "Segna pagato": an empty marker becomes "P", any other is cleared.
QString SegnaPagato(const QString &marcatore);

// A note that became empty is written as NULL.
QVariant NotaPerScrittura(const QString &nota);

} // namespace curavel
