#pragma once
// Where each main window was last left: its bounds in STOPOS1 of the main
// archive, one row per project, situation and user; and the writer of a row of
// such a position table, which the data grid's search dialog shares. The
// reads and writes throw IBError on failure.
#include <QString>
#include <QVariantMap>
#include <optional>

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// A window's bounds as stored.
struct LimitiFinestra {
    int x = 0, y = 0, larghezza = 0, altezza = 0;
};

// Writes the row of project, situation and user of the position table read by
// letta (all its columns): inserted when letta found none, else every column
// written back as read; valori replaces the columns it names. In tr,
// committing nothing.
void ScriviRigaPosizioni(IBQuery &letta, IBTransaction &tr, const QString &tabella, int progetto, int situazione,
                         int utente, const QVariantMap &valori);

// Stores the bounds when they differ from the stored ones or none are stored,
// in a transaction of its own, committed.
void ScriviPosizioneFinestra(IBDatabase *db, int utente, int situazione, int progetto, const LimitiFinestra &limiti);

// The stored bounds; none without a row. Reads in `transazione` (on db) when
// given, else in a transaction of its own; with `tenuta`, on a statement on db
// the caller keeps prepared between windows, left without a transaction.
std::optional<LimitiFinestra> LeggiPosizioneFinestra(IBDatabase *db, int utente, int situazione, int progetto,
                                                     IBTransaction *transazione = nullptr, IBQuery *tenuta = nullptr);

} // namespace curavel
