#pragma once
// The SQL of a query, built from the rows of its field grid: a pure function
// of the rows, the table and the field types, with one dialect for the main
// archive (Firebird, main table aliased XX) and one for the accounting
// program's Paradox tables. Lines as the statement is shown and run.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "query/GrigliaCampi.h"

namespace curavel {

enum class Dialetto { Firebird, Paradox };

// Field type codes, as the condition dialogs and the months grouping compare them.
namespace TipoCampo {
inline constexpr int NonTrovato = 0;
inline constexpr int Testo = 1;
inline constexpr int Breve = 2;
inline constexpr int Intero = 3;
inline constexpr int Logico = 5;
inline constexpr int Virgola = 6;
inline constexpr int Valuta = 7;
inline constexpr int Decimale = 8;
inline constexpr int Data = 9;
inline constexpr int Ora = 10;
inline constexpr int DataOra = 11;
inline constexpr int Blob = 15;
inline constexpr int Memo = 16;
inline constexpr int Lungo = 25;
} // namespace TipoCampo

// The type code of a field named as the grid names it ("COGNOME", "A.CODICE").
using FonteTipiCampo = std::function<int(const QString &nome)>;
// The total of a SUMNOGROUP: runs the lines given (one SUM over the query's
// tables and filters) and answers it as a number with a point; none when it
// failed, the column then left out.
using FonteTotale = std::function<std::optional<QString>(const QStringList &sql)>;

struct SQLInterrogazione {
    QStringList Righe;
    bool Raggruppa = false; // GROUP BY written
    bool SommaProg = false; // a CALC asks for progressive sums
    bool Intero = false;    // a CALC asks for integer parts
    QString Errore;         // a row that cannot become SQL; Righe then empty
};

// The grid rows whose Numero lies from `primo` to `ultimo`, over `tabella`.
// `cartellaDati`: the folder of the Paradox linked tables named relatively.
// A CALC holding SUMNOGROUP(x) has it replaced by the total that `totale`
// gives (without one, the column is left out).
SQLInterrogazione CostruisciSQL(Dialetto dialetto, const std::vector<RigaGriglia> &righe, int primo, int ultimo,
                                const QString &tabella, const QString &cartellaDati, const FonteTipiCampo &tipo,
                                const FonteTotale &totale = {});

// The parts of a grid of several parts, as (first, last) Numero pairs.
std::vector<std::pair<int, int>> PartiGriglia(const std::vector<RigaGriglia> &righe);
// Parts' statements one after the other with "UNION" between them.
QStringList UnisciParti(const std::vector<QStringList> &parti);

// Computed columns in a condition.
QString EstraiCalc(const QString &testo);
QString EstraiExtract(const QString &testo);
bool TestGroupBy(const QString &testo);

// Every whole occurrence of the field name outside quoted text gets "XX.".
QString QualificaCampo(const QString &condizione, const QString &nome);

// What a statement could change in the archive, read token by token as
// Firebird 3 reads it: quoted text of every form ('..' and "..", doubled
// quotes, Q'<c>..<c>' with any delimiter, X'..'), both comment forms and
// numbers. GEN_ID and NEXT VALUE FOR move a generator whatever the
// transaction; EXECUTE, or a name of the archive's procedures, functions
// and packages (`routine`, as the catalogue keeps them), may write.
// Text the reading cannot be sure of (an unclosed quote or comment, a
// character outside ASCII or a control character outside quotes, a
// delimiter outside ASCII, a number glued to a name or a quote) is
// Illeggibile: a query is refused rather than guessed at.
enum class RischioSQL { Nessuno, Generatore, Routine, Illeggibile };
RischioSQL RischioScrittura(const QString &sql, const QSet<QString> &routine = {});

// The copy of a statement as the clipboard gets it: every apostrophe doubled.
QStringList RaddoppiaApostrofi(const QStringList &righe);

} // namespace curavel
