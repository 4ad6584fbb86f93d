#pragma once
// The rows of TABX, the main archive's settings table: the key/value rows
// (TESTO or MEMO, for all users or for one) and the rows of kind TBX (a
// parameter of a project's situation, per user). Each runs in the transaction
// it is given or the query's, which a read starts when it is not running;
// commits nothing and throws IBError on failure. Texts are stored as given:
// the caller turns a typed apostrophe into "´" (ApostrofoInAcuto) where it
// stores one.
#include <QDate>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

enum class ColonnaTabX { Testo, Memo };

// A key's value; empty without a row. perUtente: the user's row, else the
// first row of that name, whoever's. The statement stays prepared in q.
QString LeggiValoreTabX(IBQuery &q, IBTransaction *tr, ColonnaTabX colonna, const QString &nome, bool perUtente,
                        int utente);
// A row of that key (the user's when perUtente) is there.
bool ValoreTabXPresente(IBQuery &q, IBTransaction *tr, ColonnaTabX colonna, const QString &nome, bool perUtente,
                        int utente);
// A new row of that key, numbered by CODICETABXCOUNTER; an empty value is
// stored as NULL, the user only on a per-user row.
void InserisciValoreTabX(IBQuery &q, ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente,
                         int utente);
// Every row of that key (only the user's when perUtente) takes the value.
void AggiornaValoreTabX(IBQuery &q, ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente,
                        int utente);
// The user's TESTO rows whose name starts with the prefix, in name order.
std::vector<std::pair<QString, QString>> LeggiValoriTabXConPrefisso(IBQuery &q, IBTransaction *tr, int utente,
                                                                    const QString &prefisso);

// A TBX row's key and the values it stores, as typed: a number and a date in
// the library's formats (an empty one: NULL), texts already with "´".
struct ChiaveTBX {
    QString progetto, situazione, nome;
    int utente = 0;
};
struct ValoriTBX {
    QString numero, testo, data, memo, livello1, livello2;
};
// A number or a date that does not read as one throws IBError ("'x' non è un
// numero valido", "'x' non è una data valida") before the statement runs.
bool RigaTBXPresente(IBDatabase *db, IBTransaction *tr, const ChiaveTBX &chiave);
void InserisciRigaTBX(IBDatabase *db, IBTransaction *tr, const ChiaveTBX &chiave, const ValoriTBX &valori);
// NUMERO, TESTO, DATA and MEMO written (empty texts as NULL); the levels stay.
void AggiornaRigaTBX(IBDatabase *db, IBTransaction *tr, const ChiaveTBX &chiave, const ValoriTBX &valori);
// TESTO and MEMO of the row; none without it.
std::optional<std::pair<QString, QString>> TestoEMemoTBX(IBDatabase *db, IBTransaction *tr, const ChiaveTBX &chiave);

// A user's TBX row as read: the number as text (empty for NULL), the date both
// in the library's format and as a date.
struct RigaTBX {
    QString nome, numero, testo, data, memo, livello1, livello2;
    QDate dataValore;
};
std::vector<RigaTBX> RigheTBXUtente(IBDatabase *db, IBTransaction *tr, int utente);

} // namespace curavel
