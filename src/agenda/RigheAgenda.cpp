// Time rows of a day sheet: new rows, deletion, moves, room and colour.
#include "agenda/AgendaForm.h"

namespace curavel {

bool TAgendaForm::NuovaRiga() { return false; }
bool TAgendaForm::NuovaRigaPiuUno() { return false; }
bool TAgendaForm::NuovaRigaComeUltimo() { return false; }
bool TAgendaForm::EliminaRiga() { return false; }
bool TAgendaForm::AumentaDiUnMinuto() { return false; }
bool TAgendaForm::DiminuisciDiUnMinuto() { return false; }
bool TAgendaForm::AggiornaOrario(const QString &, const QString &, const QString &, const QString &) { return false; }
bool TAgendaForm::AssegnaOrario(const QString &, const QString &, QString &) { return false; }
void TAgendaForm::Cambiastanzadellinterascheda1Click() {}
void TAgendaForm::Cambiocoloreorario1Click() {}
void TAgendaForm::RinumerazioneAppuntamenti1Click() {}

} // namespace curavel
