#pragma once
// The recalls' writes that other areas need: the recall the agenda makes from
// an appointment, installed as ScritturaRichiamo() (foundation/FinestreAgenda.h)
// by InstallaApritoriRichiami().
#include "foundation/FinestreAgenda.h"

namespace curavel {

// Inserts r in the caller's transaction tr, nothing committed; throws IBError.
void InserisciRichiamo(IBTransaction *tr, const NuovoRichiamo &r);

} // namespace curavel
