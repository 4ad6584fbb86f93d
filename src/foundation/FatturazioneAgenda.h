#pragma once
// The agenda's hand-off to invoicing: the appointment invoicing of one slot,
// the document form opened on its result and the cycle invoicing form. The
// areas that build them install the openers; until they do, the calls say
// that the invoicing is not available and write nothing.
#include <QDate>
#include <QString>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TDataModuleCuravelF;

// The slot to invoice. The agenda holds the slot's row lock during the call:
// the invoicing releases it as its writes begin, holding the row in their
// own transaction until the invoice and the mark are committed together.
struct RichiestaFatturaAppuntamento {
    QString idScheda, ora, codiceStanza;
    QString codiceProfessionista; // empty: the invoicing professional of the sheet
    bool ciclo = false;
};

// What the invoicing made: the document and whether it is a professional's own invoice.
struct EsitoFatturaAppuntamento {
    QString idDocumento;
    bool fatturaProfessionista = false;
};

// True when the document was made (or the client's document of that day taken);
// its questions and messages are its own.
using FatturaAppuntamento =
    Apritore<bool(TDataModuleCuravelF *dm, const RichiestaFatturaAppuntamento &, EsitoFatturaAppuntamento &)>;
// The document form, modal, on one document: kind 4 (a professional's own
// invoices, with that professional) or 0 (invoices).
using ApriDocumentoDaAgenda = Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, int tipo,
                                            const QString &codiceProfessionista, const QString &idDocumento)>;
// The cycle invoicing form, modal, on a day and a client.
using ApriFatturazioneCiclo =
    Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, const QDate &data, const QString &codiceCliente)>;

FatturaAppuntamento &FatturazioneAppuntamento();
ApriDocumentoDaAgenda &DocumentoDaAgenda();
ApriFatturazioneCiclo &FatturazioneCiclo();

} // namespace curavel
