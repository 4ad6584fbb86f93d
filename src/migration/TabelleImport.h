#pragma once
// The target tables of the migration's table import, around its rows: how
// many rows they hold before a run, what an import reads and clears before
// its rows (the clients' incomplete-data classification, the highest code,
// a generator's value), the rows left without their document after it, and a
// generator set; the older archive's settings tables a settings import
// reads; the recommended services copied from one archive to another. Names
// of tables, columns and generators are the members' own, never typed. The functions on a query run there, in its
// transaction, so that a failure leaves it holding the statement and its values; every function throws IBError on
// failure and commits nothing.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace curavel {

class IBDatabase;
class IBQuery;

// The rows of each table, in the order given, read in one snapshot of its own.
std::vector<qint64> RigheTabelle(IBDatabase *db, const QStringList &tabelle);

// The first classification of the clients' incomplete data (CLCLI1); empty when none.
QString ClassificazioneDatiIncompleti(IBQuery &q);
// The highest value of the column; none for an empty table.
std::optional<qint64> CodicePiuAlto(IBQuery &q, const QString &tabella, const QString &colonna);
qint64 ValoreGeneratore(IBQuery &q, const QString &generatore);
void SvuotaTabella(IBQuery &q, const QString &tabella);
void ImpostaGeneratore(IBQuery &q, const QString &generatore, qint64 valore);

// What the archive keeps in a column of a target table, as its catalogue
// tells it: the engine's type code, the scale (decimals, as a negative
// number) and the length in characters of a text.
struct ColonnaArchivio {
    int tipo = 0, scala = 0, caratteri = 0;
};
// The columns of the table, by upper-case name.
std::map<QString, ColonnaArchivio> ColonneArchivio(IBQuery &q, const QString &tabella);
// Why the column cannot take the value, in words for the migration's log;
// empty when it can. Only what the database layer does not refuse by name
// itself is checked here: an amount beyond a whole-number column's range.
QString RifiutoColonna(const ColonnaArchivio &colonna, const QVariant &valore);
// How many decimals the column keeps: its scale for a whole-number type,
// 0 for one without scale, -1 when it keeps the value as it is.
int DecimaliColonna(const ColonnaArchivio &colonna);

// The rows of tabella whose link column names no ID of testata: how many,
// and the first codes (at most massimo) they name, in order.
qint64 ContaRigheOrfane(IBQuery &q, const QString &tabella, const QString &colonna, const QString &testata);
QStringList CodiciRigheOrfane(IBQuery &q, const QString &tabella, const QString &colonna, const QString &testata,
                              int massimo);

// The highest value of the column and the generator's value, read in a
// snapshot of its own; none when the statement gives no row.
std::optional<std::pair<qint64, qint64>> CodicePiuAltoEGeneratore(IBDatabase *db, const QString &tabella,
                                                                  const QString &colonna, const QString &generatore);

// The older archive's settings tables: the SMS (CONFSMS) and the transfers' (FTPPARAM).
enum class ImpostazioniVecchie { SMS, FTP };
// Every row of the table, opened on q.
void ApriImpostazioniVecchie(IBQuery &q, ImpostazioniVecchie tabella);

// The recommended services (PRESTAZCONSIGLIATE) of an origin archive appended
// to a destination: the origin's rows counted, then opened on lettura by ID
// with the insert prepared on scrittura (under the destination's generator);
// each origin row then copied with its values converted to the columns'.
qint64 ContaPrestazConsigliate(IBQuery &lettura);
// The origin's field of each column of the insert, -1 where it has none.
std::vector<int> ApriPrestazConsigliate(IBQuery &lettura, IBQuery &scrittura);
// The current origin row inserted; false when a value is none the destination
// can take (a text that is no number where one is wanted): nothing is
// inserted and the statement is written to the error file with that value
// as its text.
bool CopiaPrestazConsigliata(const IBQuery &lettura, const std::vector<int> &campi, IBQuery &scrittura);

} // namespace curavel
