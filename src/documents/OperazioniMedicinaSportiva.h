#pragma once
// The writes of a sports-medicine visit's one-row invoice, made without the
// document window: the host's codes checked, then the document numbered,
// completed, given its row, its professional's stamp, its totals and its
// stamp duty as one unit of work in a transaction of its own, committed
// once or rolled back whole, its number given back. What the operator is to
// be told comes back for the caller to show.
#include <QString>
#include <optional>

#include "document_data/EsitoDocumento.h"
#include "platform/Importo.h"

namespace curavel {

class TDataModuleCuravelF;

// What the host gives of the visit, its texts as the archive keeps them.
struct DatiVisita {
    int pagamento = 0;
    QString professionista, cliente, prestazione, descrizione;
    std::optional<Importo> importo, percentuale;
};

class FatturaVisita {
public:
    // tipo: TipoFattura or TipoFatturaProf.
    FatturaVisita(TDataModuleCuravelF *dm, int tipo) : dm_(dm), tipo_(tipo) {}

    // The codes the archive holds and amounts that are numbers; the warning otherwise.
    Esito Controlla(const DatiVisita &v);
    // The document written whole (a checked visit) and committed; its
    // identifier in id. A failure leaves no document and no gap.
    Esito Emetti(const DatiVisita &v, QString &id);

private:
    TDataModuleCuravelF *dm_;
    int tipo_;
};

} // namespace curavel
