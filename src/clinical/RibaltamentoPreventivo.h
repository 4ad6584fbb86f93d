#pragma once
// The statements of an estimate's acceptance: the estimate's state, the rows
// worth carrying over, the new cycle of care, the rows carried into the
// clinical chart's services to be done (B_ESEGUITO); the documents'
// operations mark the estimate accepted. Each runs on the query given and its
// transaction (the caller's), leaves the query closed, commits nothing and
// throws IBError on failure; the estimate's tables are its kind's, from the
// kinds' table.
#include <QString>
#include <optional>

namespace curavel {

class IBQuery;
struct DescrittoreDocumento;

// What one acceptance carries over.
struct RichiestaRibaltamento {
    QString tabellaRighe; // the rows table of the estimate's kind
    qint64 idPreventivo = 0;
    QString codiceCliente;
    bool soloUrgenti = false;
    int ciclo = 1;
};

// The new cycle of a patient: the highest one so far plus 1.
int NuovoCicloDiCura(IBQuery &q, const QString &codiceCliente);
// Carries the estimate's rows over on q's transaction, nothing committed. Each
// estimate row raises a pending service of the same code and tooth by 1 (each
// such row once per estimate row); one without a pending service becomes a new
// row of the cycle, each on its own, even when the estimate repeats it.
void RibaltaPreventivo(IBQuery &q, const RichiestaRibaltamento &r);

// The estimate's state and whether its plan's duration and check-up period are missing.
struct StatoPreventivo {
    QString stato;
    bool senzaDurata = false, senzaPeriodo = false;
};
// None when the estimate is gone.
std::optional<StatoPreventivo> LeggiStatoPreventivo(IBQuery &q, const DescrittoreDocumento &d, qint64 id);
// How many of the estimate's rows are services of the standard list (only the urgent ones when asked).
int RigheDaRibaltare(IBQuery &q, const RichiestaRibaltamento &r);

} // namespace curavel
