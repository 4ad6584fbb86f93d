#pragma once
// Windows of other areas that the clients registry opens on one client: the
// client's therapy plans (installed by the clinical records) and the single
// SMS to the client's mobile number (installed by the messaging area). Until
// an area installs its opener, a call says that the window is not available
// and does nothing. The query window over CLIENTI of the registry's "Stampa"
// is the data grid's own opener (GestoreQueryGriglia, src/foundation/RVMGrid.h).
#include <QString>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TDataModuleCuravelF;

// The therapy plans of one client, modal, on the caller's data module.
using ApriTerapieCliente = Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, const QString &codiceCliente)>;
// "Invio SMS" on a mobile number, modal, on the caller's data module.
using ApriSMSSingolo = Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, const QString &numero)>;

ApriTerapieCliente &TerapieCliente();
ApriSMSSingolo &SMSSingolo();

} // namespace curavel
