#pragma once
// The linked services (PRCOLL): the service a professional's main service
// brings along, with its percentage and alternative text. The writes go in
// the caller's transaction and commit nothing; every function throws IBError
// on failure. Codes are bound as given (callers store typed ones with "´").
#include <QString>
#include <optional>

#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

struct PrestazioneCollegata {
    QString professionista, principale, collegata;
    std::optional<Importo> percentuale; // none: NULL
    QString testoAlternativo;           // empty: NULL
};

// The grid's list of every linked service.
void PreparaElencoPrestazioniCollegate(IBQuery &q);
// The service linked to the professional's main service, read in a snapshot of
// its own; none when the main service has no row.
std::optional<QString> PrestazioneCollegataDi(IBDatabase *db, const QString &professionista, const QString &principale);
void InserisciPrestazioneCollegata(IBTransaction *tr, const PrestazioneCollegata &p);
void EliminaPrestazioneCollegata(IBTransaction *tr, const QString &professionista, const QString &principale);

} // namespace curavel
