#include "foundation/BloccoRiga.h"

#include <utility>

#include "foundation/DataModuleCuravelF.h"
#include "platform/IBDatabase.h"

namespace curavel {

BloccoRiga BloccoRiga::Prendi(Routine routine)
{
    BloccoRiga b;
    b.tenuto_ = routine(true);
    b.routine_ = std::move(routine);
    return b;
}

BloccoRiga::BloccoRiga(BloccoRiga &&altro) noexcept
    : routine_(std::move(altro.routine_)), tenuto_(std::exchange(altro.tenuto_, false))
{
}

BloccoRiga &BloccoRiga::operator=(BloccoRiga &&altro) noexcept
{
    if (this != &altro) {
        Rilascia();
        routine_ = std::move(altro.routine_);
        tenuto_ = std::exchange(altro.tenuto_, false);
    }
    return *this;
}

void BloccoRiga::Rilascia()
{
    if (!tenuto_)
        return;
    tenuto_ = false;
    try {
        routine_(false);
    } catch (const IBError &) {
        // a lost connection holds nothing any more
    }
}

BloccoRiga BloccoAgeRig(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                        const QString &codiceStanza, bool silenzioso)
{
    return BloccoRiga::Prendi([=](bool blocca) {
        if (!blocca)
            return dm->CheckLockAgeRig(QString(), QString(), QString(), false);
        return silenzioso ? dm->ProvaLockAgeRig(idScheda, ora, codiceStanza)
                          : dm->CheckLockAgeRig(idScheda, ora, codiceStanza, true);
    });
}

} // namespace curavel
