#pragma once
// Windows that the document form opens and later areas build: the medical
// report made from a document (clinical records), the recommended services
// of a document and the link of an invoice to a therapy plan. Those areas
// install the openers; until they do, each call says that its window is not
// available and does nothing.
#include <QString>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TDataModuleCuravelF;

// A window on one document (ID and kind).
using ApriFinestraDocumento =
    Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, const QString &idDocumento, int tipo)>;

// Makes the report of the document and, when it was made, shows the reports window on it.
ApriFinestraDocumento &RefertoDaDocumento();
// The client's recommended services for the document, shown when there are any.
ApriFinestraDocumento &PrestazioniConsigliateDocumento();
// The invoice's link to the client's closed therapy plan.
ApriFinestraDocumento &PianoTerapieDocumento();

} // namespace curavel
