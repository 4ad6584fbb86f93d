/*
 * Ties a row lock to the life of a BloccoRiga, through a routine that takes the lock on true and
 * releases it on false. Prendi calls it once and keeps the answer; a move leaves a single guard
 * with the duty to release. BloccoDi and BloccoAgeRig bind the routine to CheckLock.
 */
#include "foundation/BloccoRiga.h"

#include <QPointer>
#include <utility>

#include "foundation/DataModuleCuravelF.h"
#include "platform/IBDatabase.h"

namespace curavel {

BloccoRiga BloccoRiga::Prendi(Routine routine, bool silenzioso)
{
    BloccoRiga b;
    const Esito esito = routine(true);
    b.tenuto_ = silenzioso ? static_cast<bool>(esito) : MostraEsito(esito);
    if (!b.tenuto_)
        b.rifiuto_ = esito;
    b.routine_ = std::move(routine);
    return b;
}

BloccoRiga::BloccoRiga(BloccoRiga &&altro) noexcept
    : routine_(std::move(altro.routine_)), tenuto_(std::exchange(altro.tenuto_, false)),
      rifiuto_(std::move(altro.rifiuto_))
{
}

BloccoRiga &BloccoRiga::operator=(BloccoRiga &&altro) noexcept
{
    if (this != &altro) {
        Rilascia();
        routine_ = std::move(altro.routine_);
        tenuto_ = std::exchange(altro.tenuto_, false);
        rifiuto_ = std::move(altro.rifiuto_);
    }
    return *this;
}

void BloccoRiga::Rilascia()
{
    if (!tenuto_)
        return;
    // Cleared before the call, so a second Rilascia or the destructor does not release again, even
    // after an error.
    tenuto_ = false;
    try {
        static_cast<void>(routine_(false));
    } catch (const IBError &) {
        // a lost connection holds nothing any more
    }
}

BloccoRiga BloccoDi(TDataModuleCuravelF *dm, Blocco tipo, const QStringList &chiave, bool silenzioso)
{
    return BloccoRiga::Prendi(
        [modulo = QPointer<TDataModuleCuravelF>(dm), tipo, chiave](bool blocca) {
            // Once the module is gone, taking fails and releasing counts as done.
            return modulo ? modulo->CheckLock(tipo, chiave, blocca) : Esito(!blocca);
        },
        silenzioso);
}

BloccoRiga BloccoAgeRig(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                        const QString &codiceStanza, bool silenzioso)
{
    return BloccoDi(dm, Blocco::AgeRig, {idScheda, ora, codiceStanza}, silenzioso);
}

} // namespace curavel
