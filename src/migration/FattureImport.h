#pragma once
// The main archive's side of the old-invoice import: the statements of the
// invoices, clients, professionals and services it writes (the migration's
// members with their own heads), the newest invoice the archive holds, the
// look-ups of an invoice or a client already there, and the count and
// deletion of the invoices of a range; the integration of the migrated
// documents with five fields of the old tables. The functions on a query run there,
// in its transaction, so that a failure leaves it holding the statement and
// its values; every function throws IBError on failure and commits nothing.
#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

#include "migration/ImportTabella.h"

namespace curavel {

class IBDatabase;
class IBQuery;

// The members the import writes with: an invoice's header under the new ID
// (":ID"), its lines under it (":IDFATTURA"), professionals and services
// written over the archive's.
MembroImport MembroTestataFatture();
MembroImport MembroRigheFatture();
MembroImport MembroProfessionistiFatture();
MembroImport MembroPrestazioniFatture();

struct UltimaFattura {
    QDate data;
    QString numero;
};
// The newest invoice by date and number, read in a snapshot of its own; none in an empty archive.
std::optional<UltimaFattura> UltimaFatturaArchivio(IBDatabase *db);

// Whether the archive holds an invoice of the date and number (stored with "´").
bool FatturaPresente(IBQuery &q, const QDate &data, const QString &numero);
// The invoices' series of the year held in q's transaction, as the numbering
// holds it, until the import's commit: another workstation's import (or
// numbering) of that year waits for it. False when another holds the series,
// or wrote it after q's transaction began: nothing held.
bool BloccaSerieFatture(IBQuery &q, int anno);
// Whether the archive holds a client of the code.
bool ClientePresente(IBQuery &q, const QString &codice);
// The older archive's client of the code opened on q; false when there is none.
bool ApriClienteVecchio(IBQuery &q, const QString &codice);

// A range of the archive's invoices: the dates, and the numbers when given
// (as typed: bound with "´").
struct IntervalloFatture {
    QDate inizio, fine;
    QString numeroInizio, numeroFine;
};
qint64 ContaFattureIntervallo(IBQuery &q, const IntervalloFatture &c);
// The lines of the range's invoices, then the invoices themselves.
void EliminaRigheFattureIntervallo(IBQuery &q, const IntervalloFatture &c);
void EliminaFattureIntervallo(IBQuery &q, const IntervalloFatture &c);

// The integration of a header table's migrated documents (FTPROF, FATTURE,
// FATTUR2, PREFATT; the window's choice): the look-up of a document by date
// and number and the update of its five columns, each prepared once on its
// query for the whole table.
void PreparaIntegrazioneFatture(IBQuery &ricerca, IBQuery &aggiorna, const QString &tabella);
// The first document of the date and number (as stored, "´" for apostrophes); none when there is none.
std::optional<qint64> DocumentoDaIntegrare(IBQuery &ricerca, const QDate &data, const QString &numero);
// PAGAMENTO, FLAG3, IDPREFT, OP1 and OP2 of the document, in this order (null for none).
using ValoriIntegrazione = std::array<QVariant, 5>;
void IntegraDocumento(IBQuery &aggiorna, qint64 id, const ValoriIntegrazione &valori);

} // namespace curavel
