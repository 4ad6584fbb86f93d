#pragma once
// The dental chart's reads: a document's rows with the symbols of their
// services in the clinical chart's catalogue (B_PRESTAZ), a service of that
// catalogue to be added as a row, the client's and the service's names, and
// the catalogue's two lists (groups, services) that the services' search
// shows, prepared here from the operator's choices and opened by the window.
// Each works in the caller's transaction (started when it is not; those that
// read in snapshots of their own say so), commits nothing and throws IBError
// on failure; codes are bound as given.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// ---- the chart of a document (its header read with the association's)

// A row of the document with its service's symbol; the tooth is empty in a
// rows table without teeth, the symbol none for a service the catalogue lacks.
struct RigaGrafica {
    QString dente, codice, descrizione;
    int quantita = 0;
    std::optional<QString> simbolo;
};
// The document's rows from its rows table, in snapshots of their own.
std::vector<RigaGrafica> LeggiRigheGrafica(IBDatabase *db, const QString &tabellaRighe, qint64 id);

// ---- a service added to the document (its row written by the documents' operations)

// A catalogue service's name, group and price at a level (1 base, 2 to 4
// the three others; nothing for another level); none for an unknown code.
struct PrestazioneGrafica {
    QString nome, gruppo;
    Importo prezzo;
};
std::optional<PrestazioneGrafica> LeggiPrestazioneGrafica(IBTransaction *tr, const QString &codice, int livello);

// ---- the names beside the codes

std::optional<QString> NomePrestazioneGrafica(IBTransaction *tr, const QString &codice);

// ---- the catalogue's search lists (values written as literals, for the grids' own searches)

// The groups, only the one given when not empty.
void PreparaElencoGruppiGrafica(IBQuery &q, const QString &gruppo);
// The services that match every filter given (the name contained).
struct FiltroPrestazioniGrafica {
    QString codice, nome, gruppo;
    std::optional<QDate> aggiornamento;
};
void PreparaElencoPrestazioniGrafica(IBQuery &q, const FiltroPrestazioniGrafica &f);

} // namespace curavel
