#pragma once
// What the invoicing of an agenda appointment reads and writes beside the
// documents' own operations: the appointment, its professional and the
// latest date and document of its kind; the new document's header; the
// appointment's note marked invoiced. They show nothing: what the operator is
// to be told comes back for the invoicing to show.
#include <QDate>
#include <QString>

#include "document_data/TipiDocumento.h"
#include "foundation/Esito.h"

namespace curavel {

class TTabXForm;

// What the invoicing reads of the appointment, its professional and the table of its kind.
struct DatiAppuntamento {
    QDate dataAppuntamento, ultimaData;
    QString cliente, prestazione, nota, professionista, esistente;
    bool testoAutomatico = true;
    int tipo = TipoFattura;
    // The note already carries the invoiced mark.
    bool Fatturato() const;
};

// The reads, in a snapshot of their own: the warning for an appointment
// without a client.
Esito LeggiAppuntamentoDaFatturare(TTabXForm *tx, const QString &idScheda, const QString &ora,
                                   const QString &codiceStanza, const QString &codiceProfessionista,
                                   DatiAppuntamento &a);
// The new document's client, professional, service and last 730 consent
// (none below 0); false when the write failed.
bool ScriviTestataAppuntamento(TTabXForm *tx, const DescrittoreDocumento &d, const DatiAppuntamento &a, int consenso,
                               qint64 chiave);
// The appointment's note with the invoiced mark (and, when set, the document's total).
QString NotaAppuntamentoFatturato(TTabXForm *tx, const DescrittoreDocumento &d, const QString &nota, qint64 chiave);

} // namespace curavel
