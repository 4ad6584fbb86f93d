#pragma once
// The registries' writes that other areas need: the status services the agenda
// adds to the catalogue and to a professional's price list, and the execution
// of the recommended services a document carries out. Each writes in the
// caller's transaction, commits nothing and throws IBError on failure.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "platform/Importo.h"

namespace curavel {

class IBTransaction;

// A standard service with nothing but its code.
void AggiungiPrestazioneStandard(IBTransaction *tr, const QString &codicePrestazione);
// A service with nothing but its code in a professional's price list.
void AggiungiPrestazioneProfessionista(IBTransaction *tr, const QString &codiceProfessionista,
                                       const QString &codicePrestazione);

// One recommendation carried out by an invoice's row; what the row leaves empty is stored as NULL.
struct EsecuzioneConsigliata {
    qint64 id = 0;
    QString prestazione, medico;
    std::optional<qint64> quantita;
    std::optional<Importo> valoreUnitario, valoreTotale, percentuale;
};
// The recommendations marked as carried out by the invoice of that date (none: NULL) and number,
// one statement prepared once; the first failure stops the rest.
void SegnaEsecuzioniConsigliate(IBTransaction *tr, const QDate &data, const QString &numero,
                                const std::vector<EsecuzioneConsigliata> &righe);

} // namespace curavel
