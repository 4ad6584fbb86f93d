#pragma once
// The windows that the professionals registry and the agenda profiles open on
// each other: the agenda profile of one professional (installed by the agenda,
// which stands above the registries) and the professionals registry on one
// professional (installed by the registries).
#include <QString>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TDataModuleCuravelF;

// The agenda profiles, modal, on the profile linked to the invoicing
// professional, or the offer to create one.
using ApriProfiloAgenda = Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, const QString &codiceProfessionista)>;
ApriProfiloAgenda &ProfiloAgendaProfessionista();

// The professionals registry, modal, on one professional to consult or edit
// him; false when there is no such professional.
using ApriRegistroProfessionisti = Apritore<bool(QWidget *owner, TDataModuleCuravelF **dm, const QString &codice)>;
ApriRegistroProfessionisti &RegistroProfessionisti();

} // namespace curavel
