#pragma once
// The one row-lock guard: a lock taken through the data module's CheckLock
// stays held for the guard's scope and is released on every way out of it
// (return, error, exception). A refused lock's warning is shown here.
// Each kind holds its rows in one transaction, which taking a row restarts:
// release a guard still held of the same kind before taking the next, never
// after (releasing then would let go of the new row).
#include <QString>
#include <QStringList>
#include <functional>

#include "foundation/Blocchi.h"
#include "platform/Esito.h"

namespace curavel {

class TDataModuleCuravelF;

class BloccoRiga {
public:
    // routine: CheckLock bound to its kind and keys; true takes, false releases.
    using Routine = std::function<Esito(bool blocca)>;

    BloccoRiga() = default;
    // Takes the lock now; the guard holds it when the routine said yes, and
    // shows the refusal's warning unless silenzioso.
    static BloccoRiga Prendi(Routine routine, bool silenzioso = false);
    ~BloccoRiga() { Rilascia(); }
    BloccoRiga(BloccoRiga &&altro) noexcept;
    BloccoRiga &operator=(BloccoRiga &&altro) noexcept;
    BloccoRiga(const BloccoRiga &) = delete;
    BloccoRiga &operator=(const BloccoRiga &) = delete;

    bool Tenuto() const { return tenuto_; }
    explicit operator bool() const { return tenuto_; }
    // A refused lock's warning (the holder named where the server knows
    // him), for a silent guard's caller to show; none when held.
    const Esito &Rifiuto() const { return rifiuto_; }
    // Releases before the scope ends (a routine that writes after releasing).
    void Rilascia();

private:
    Routine routine_;
    bool tenuto_ = false;
    Esito rifiuto_;
};

// The lock of one row of a kind, taken through the data module's CheckLock.
// A guard that outlives its data module (a window's member, when the window
// that owns its context has closed) releases nothing: the module's end let
// its rows go.
BloccoRiga BloccoDi(TDataModuleCuravelF *dm, Blocco tipo, const QStringList &chiave, bool silenzioso = false);

// The lock of one time row of the agenda, with the data module's warning; a
// silent one for loops that list the rows refused.
BloccoRiga BloccoAgeRig(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                        const QString &codiceStanza, bool silenzioso = false);

} // namespace curavel
