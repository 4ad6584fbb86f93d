#pragma once
// The cadastral codes of the fiscal-code proposal: CFCODICICATASTALI of the
// main archive, which the proposal creates and loads itself. The load's steps
// work in the caller's transaction, end nothing and throw IBError on failure;
// the reads take a snapshot of their own.
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/IBDatabase.h"

namespace curavel {

// The rows of the table, in a read-only snapshot; nothing when the table is missing.
std::optional<int> ContaCodiciCatastali(IBDatabase *db);
// The codes of a birthplace, compared in capitals with comune and provincia as
// bound, read committed: at most two, enough to tell one from many.
QStringList CodiciCatastaliComune(IBDatabase *db, const QString &comune, const QString &provincia);

// The load's steps.
bool TabellaCodiciCatastaliPresente(IBTransaction *tr);
void CreaTabellaCodiciCatastali(IBTransaction *tr);
void EliminaTabellaCodiciCatastali(IBTransaction *tr);
void SvuotaCodiciCatastali(IBTransaction *tr);

// The rows of a load, one statement prepared once: each written (or
// overwritten) with its texts stored with "´".
class ScritturaCodiciCatastali {
public:
    explicit ScritturaCodiciCatastali(IBTransaction *tr);
    void Scrivi(const QString &codice, const QString &provincia, const QString &comune);
    void Chiudi() { q_.Close(); }

private:
    IBQuery q_;
};

} // namespace curavel
