#pragma once
// The look-ups of the registries that several windows open: professionals
// and clients.
#include <QString>

#include "foundation/RichiestaRicerca.h"

class QLineEdit;

namespace curavel {

class TDataModuleCuravelF;

// Positioned on the field's code; the focus goes back to the field, which
// takes the chosen code (left as it was when nothing is chosen).
void RicercaProfessionistaInCampo(TDataModuleCuravelF *dm, QLineEdit *campo);

// The clients' look-up on code, name and fiscal code, returning the code;
// positioned on a client when one is given.
RichiestaRicercaRVM RicercaClienti(const TDataModuleCuravelF *dm, const QString &posiziona);

} // namespace curavel
