/*
 * Adds the code criterion and then the name criterion to the caller's list and summary. Only the
 * code is converted and tested for emptiness here.
 */
#include "registries/LetturePersone.h"

#include "foundation/CriteriRicerca.h"
#include "foundation/Utilita.h"

namespace curavel {

void CriteriRicercaPersone(const QString &codice, const QString &ragioneSociale, QStringList &sql, QString &sommario)
{
    const QString c = ApostrofoInAcuto(codice);
    if (!c.isEmpty())
        CriterioUguale(sql, sommario, QStringLiteral("CODICE"), LetteraleSQL(c), c);
    CriterioContiene(sql, sommario, QStringLiteral("RAGSOC"), ragioneSociale);
}

} // namespace curavel
