#pragma once
// A message for the operator that an operation returns instead of showing
// it: its exact text and whether it reads as an error, a warning or an
// information. The caller shows it through the dialogs service
// (MostraSegnalazione, Dialoghi.h), with OK alone, so the layers that read and
// write the archive need no dialog of their own.
#include <QString>

namespace curavel {

struct Segnalazione {
    enum class Genere { Errore, Avviso, Informazione };
    QString testo;
    Genere genere = Genere::Errore;
};

} // namespace curavel
