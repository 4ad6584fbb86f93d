#pragma once
// The services' catalogue (PRESTSTD) and the professionals' price lists
// (PRESTAZ) as the registries' windows read and write them, with the
// catalogue's search criteria and its day of last change. Each works in the
// caller's transaction (or on the query it is given), ends nothing and throws
// IBError on failure; codes are bound as given.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Importo.h"
#include "registries/TablePrestaz.h"

namespace curavel {

class IBQuery;
class IBTransaction;

// ---- the catalogue

// Every service of the catalogue, by code.
void PreparaCatalogoPrestazioni(IBQuery &q);
bool PrestazioneStandardEsistente(IBTransaction *tr, const QString &codice);
// A copy of the service sorgente under the code nuovo.
void DuplicaPrestazioneStandard(IBTransaction *tr, const QString &sorgente, const QString &nuovo);

// A catalogue service as a price list takes it; amounts missing when NULL.
struct VoceCatalogo {
    QString descrizione;
    std::optional<Importo> prezzoBase, prezzo1, percentualeStandard, punteggio;
    Importo prezzo2, prezzo3; // a NULL one as zero
};
std::optional<VoceCatalogo> LeggiVoceCatalogo(IBTransaction *tr, const QString &codice);

// A service whose PREZZO2 is at least a cent has a fixed price, and its
// PREZZO3 is the professional's net (when the setting PrezziFissi is on).
bool PrezzoFisso(const Importo &prezzo2);
// The net of a service with a fixed price; nothing for one without, or not in the catalogue.
std::optional<Importo> NettoPrezzoFisso(IBTransaction *tr, const QString &codice);

// ---- the price lists

// Each distinct price of the service in the price lists gets the percentage
// that leaves the professional the net; a price of zero or none gets zero.
// On the query given, the save's own.
void AggiornaPercentualiListini(IBQuery *q, const QString &codice, const Importo &netto);

// The expense types, by code: code and description.
std::vector<std::pair<QString, QString>> LeggiTipiSpesa(IBTransaction *tr);
// The professional's price list, by service code.
std::vector<TTablePrestaz::Riga> LeggiListino(IBTransaction *tr, const QString &professionista);
// The professional's price list replaced by the rows of the table: texts
// stored with "´" (an empty one as NULL), amounts exactly.
void ScriviListino(IBTransaction *tr, const QString &professionista, const TTablePrestaz &listino);

// The catalogue's search, as criteria lines and summary: the code, the
// description and the group contained in any case, the day of last change
// (shown as typed).
struct FiltroPrestazioniStandard {
    QString codice;
    std::optional<QDate> aggiornamento;
    QString aggiornamentoDigitato, descrizione, gruppo;
};
void CriteriRicercaPrestazioniStandard(const FiltroPrestazioniStandard &r, QStringList &sql, QString &sommario);
// The catalogue's day of last change, set to the engine's today by a new
// service's key row and by every save: the column and its value, and the
// save's assignment.
std::pair<QString, QString> ValoreUltimoAggiornamento();
QString AssegnazioneUltimoAggiornamento();

} // namespace curavel
