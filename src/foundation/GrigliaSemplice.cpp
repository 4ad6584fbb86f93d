/*
 * Saves and restores a grid's columns through the shared STOASP1 row functions, keyed by user,
 * project and situation. Both directions first pass through modelloAperto and do nothing without
 * an open query. Saving reads the stored rows and writes only on a difference, while loading
 * applies what it reads.
 */
#include "foundation/GrigliaSemplice.h"

#include <QTableView>

#include "foundation/AspettoGriglia.h"
#include "foundation/ModelloQuery.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {
TModelloQuery *modelloAperto(QTableView *griglia)
{
    auto *m = griglia ? qobject_cast<TModelloQuery *>(griglia->model()) : nullptr;
    // A null grid, a model of another type, a missing query and a closed one all give null, so
    // callers need one test.
    return m && m->Query() && m->Query()->Active() ? m : nullptr;
}
} // namespace

void SalvaLayoutGriglia(IBDatabase *db, int utente, int progetto, int situazione, QTableView *griglia)
{
    TModelloQuery *m = modelloAperto(griglia);
    if (!m)
        return;
    const auto righe = LeggiRigheAspetto(db, QStringLiteral("STOASP1"), situazione, utente, progetto, true);
    if (!AspettoDiverso(griglia, righe))
        return;
    ScriviRigheAspetto(db, QStringLiteral("STOASP1"), situazione, utente, progetto, griglia);
}

void CaricaLayoutGriglia(IBDatabase *db, int utente, int progetto, int situazione, QTableView *griglia)
{
    if (!modelloAperto(griglia))
        return;
    ApplicaRigheAspetto(griglia, LeggiRigheAspetto(db, QStringLiteral("STOASP1"), situazione, utente, progetto, false),
                        false);
}

} // namespace curavel
