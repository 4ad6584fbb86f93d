#pragma once
// What the invoicing of an agenda appointment reads and writes beside the
// documents' own operations: the appointment, its professional and the
// latest date and document of its kind; the new document's header; the
// appointment's note marked invoiced. They show nothing: what the operator is
// to be told comes back for the invoicing to show.
#include <QDate>
#include <QString>

#include "document_data/TipiDocumento.h"
#include "foundation/ScrittureAgenda.h"
#include "platform/Esito.h"

namespace curavel {

class IBTransaction;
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
// The writes below belong to the invoicing's one unit of work, in its
// transaction tr, which they neither commit nor roll back; a failed
// statement reaches the caller as IBError.

// The new document's client, professional, service and last 730 consent
// (none below 0); false when the document is not there to write.
bool ScriviTestataAppuntamento(IBTransaction *tr, const DescrittoreDocumento &d, const DatiAppuntamento &a,
                               int consenso, qint64 chiave);
// The appointment's row taken by the unit (written as it is): from now on
// no other workstation changes it before the unit ends. False when the row
// is gone.
bool PrendiAppuntamento(IBTransaction *tr, const RigaAgenda &r);
// The appointment's note with the invoiced mark (and, when set, the
// document's total as the unit wrote it).
QString NotaAppuntamentoFatturato(TTabXForm *tx, IBTransaction *tr, const DescrittoreDocumento &d, const QString &nota,
                                  qint64 chiave);
// The appointment's note written; false when the row is gone.
bool SegnaAppuntamento(IBTransaction *tr, const RigaAgenda &r, const QString &nota);

} // namespace curavel
