#pragma once
// The writes of a sports-medicine visit's one-row invoice, made without the
// document window: the host's codes checked, the document inserted, its
// header completed, the visit's row, and an incomplete document removed.
// Each write goes on the archive's default transaction and is committed at
// once, where the data module's routines that follow read it; what the
// operator is to be told comes back for the caller to show.
#include <QString>
#include <optional>

#include "document_data/EsitoDocumento.h"
#include "platform/Importo.h"

namespace curavel {

class IBQuery;
class TDataModuleCuravelF;
struct DescrittoreDocumento;

class FatturaVisita {
public:
    // tipo: TipoFattura or TipoFatturaProf.
    FatturaVisita(TDataModuleCuravelF *dm, int tipo);

    // The codes the archive holds and amounts that are numbers; the warning otherwise.
    Esito Controlla(const QString &professionista, const QString &cliente, const QString &prestazione,
                    const std::optional<Importo> &importo, const std::optional<Importo> &percentuale);
    // The new document, numbered as the documents insert it; its identifier in id.
    Esito Inserisci(QString &id, const QString &professionista);
    // The header's professional (a professional's invoice has it from the
    // insertion), client, service and payment.
    Esito Completa(qint64 id, int pagamento, const QString &professionista, const QString &cliente,
                   const QString &prestazione);
    // The visit's row.
    Esito Riga(qint64 id, const QString &descrizione, Importo importo, const QString &prestazione, Importo percentuale);
    // The incomplete document goes with its rows; when it cannot, the error
    // names the document the operator is to remove.
    Esito Rimuovi(qint64 id);

private:
    template <class F>
    bool scrivi(F &&f);

    TDataModuleCuravelF *dm_;
    int tipo_;
    const DescrittoreDocumento &d_;
};

} // namespace curavel
