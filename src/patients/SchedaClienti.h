#pragma once
// The clients registry's reads and writes of a card: the name columns an old
// archive lacks, a code looked for afresh, the card's save, the deletion, the
// fiscal-code dialog's values written back, the fiscal code shared by
// another card and the lists the card's combos offer. Each works in the
// caller's transaction, ends nothing and throws IBError on failure, unless
// its comment says it reads in a snapshot of its own. Codes and values are
// bound as given, but where a comment says otherwise.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace curavel {

class IBDatabase;
class IBTransaction;

// The surname and first-name columns, which an archive from before the light card lacks.
enum class ColonnaNome { Cognome, Nome };
bool ColonnaNomePresente(IBTransaction *tr, ColonnaNome colonna);
// Adds the column (VARCHAR(64)): a change of the table, which only a commit makes visible.
void AggiungiColonnaNome(IBTransaction *tr, ColonnaNome colonna);

// A client of that code is stored.
bool ClienteEsistente(IBTransaction *tr, const QString &codice);
void EliminaCliente(IBTransaction *tr, const QString &codice);

// The card's columns, in the order given, written with one UPDATE of the
// client. When it touches no row and senzaRiga is given, senzaRiga runs and
// the UPDATE runs once more. True when exactly one row was written;
// otherwise the statement is written to "Errore.sql".
bool AggiornaSchedaCliente(IBTransaction *tr, const QString &codice,
                           const std::vector<std::pair<QString, QVariant>> &valori,
                           const std::function<void()> &senzaRiga = {});

// What the fiscal-code dialog gives back, as typed: each empty text is
// stored as NULL, the others with "´" but the sex and the fiscal code.
struct DatiFiscaliCliente {
    QString ragioneSociale, cognome, nome, sesso;
    std::optional<QDate> nascita;
    QString luogoNascita, provinciaNascita, codiceFiscale;
};
void ScriviDatiFiscali(IBTransaction *tr, const QString &codice, const DatiFiscaliCliente &dati);

// The other clients that hold the fiscal code, in a read-only snapshot of its own.
int ClientiConCodiceFiscale(IBDatabase *db, const QString &codiceFiscale, const QString &codiceEscluso);
// The client's company name, read in the transaction given (started when it is
// not); nothing when no client has the code, however long it is.
std::optional<QString> RagioneSocialeCliente(IBDatabase *db, IBTransaction *tr, const QString &codice);
// The same in a read-only snapshot of its own.
std::optional<QString> RagioneSocialeCliente(IBDatabase *db, const QString &codice);

// The tables of descriptions a card's combo offers.
enum class ElencoScheda { Status, Motivi, Azioni, Classificazione1, Classificazione2, Infortunistica };
// The descriptions of the table, in their order.
QStringList VociElencoScheda(IBTransaction *tr, ElencoScheda elenco);

} // namespace curavel
