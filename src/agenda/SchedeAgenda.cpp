// Whole day sheets: status, the F10 dispatcher, clearing, new series.
#include "agenda/AgendaForm.h"

namespace curavel {

bool TAgendaForm::ImpostaStatusScheda(const QString &, int) { return false; }
void TAgendaForm::GestioneStatusScheda_Pagina1() {}
void TAgendaForm::GestioneStatusScheda_Pagina2() {}
void TAgendaForm::SettaStatusScheda_Pagina1(int) {}
void TAgendaForm::SettaStatusScheda_Pagina2(int) {}
bool TAgendaForm::GestioneScheda() { return false; }
bool TAgendaForm::ModificaOrario(const QString &, const QString &, const QString &) { return false; }
void TAgendaForm::NuovaSerie() {}
void TAgendaForm::Impostazionistatusscheda1Click() {}
void TAgendaForm::ButtonAzzeraSchedaClick() {}
void TAgendaForm::ButtonNuovaSerieClick() {}

} // namespace curavel
