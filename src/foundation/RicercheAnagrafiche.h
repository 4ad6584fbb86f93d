#pragma once
// The look-ups of the registries that several windows open: professionals,
// clients and the professionals' price lists.
#include <QString>
#include <QStringList>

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

// The professionals' look-up on code and name, returning the code; positioned
// on a professional when one is given.
RichiestaRicercaRVM RicercaProfessionisti(const TDataModuleCuravelF *dm, const QString &posiziona);

// The agenda professionals' look-up (PROFAPP) on code and description,
// returning the code, positioned on the given code even when it is empty.
RichiestaRicercaRVM RicercaProfessionistiAgenda(const TDataModuleCuravelF *dm, const QString &posiziona);

// The services of the given professionals' price lists (every list when none
// is given), returning CODICEPRESTAZIONE; positioned on a service when one is
// given.
RichiestaRicercaRVM RicercaPrestazioniProfessionisti(const TDataModuleCuravelF *dm, const QStringList &professionisti,
                                                     const QString &posiziona);

} // namespace curavel
