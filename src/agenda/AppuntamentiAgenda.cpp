// Booking and editing one slot of the agenda.
#include "agenda/AgendaForm.h"

namespace curavel {

bool TAgendaForm::InserimentoAppuntamento(const QString &, const QString &, const QString &) { return true; }
bool TAgendaForm::ModificaAppuntamento(const QString &, const QString &, const QString &) { return true; }
bool TAgendaForm::EliminaAppuntamento(const QString &, const QString &, const QString &, bool) { return false; }
bool TAgendaForm::EditaCliente(const QString &, const QString &, const QString &, const QString &) { return false; }
bool TAgendaForm::RicercaAssegnaStanza(const QString &, const QString &, QString &) { return false; }
bool TAgendaForm::RicercaAssegnaPrestazione(const QString &, const QString &, const QString &, const QString &,
                                            const QString &)
{
    return false;
}
bool TAgendaForm::RicercaAssegnaCliente(const QString &, const QString &, const QString &, const QString &)
{
    return false;
}
bool TAgendaForm::RicercaAssegnaColore(const QString &, const QString &, const QString &, const QString &,
                                       const QString &)
{
    return false;
}
bool TAgendaForm::CheckAppuntamentiAdiacenti(const QString &, const QString &, const QString &, QStringList &)
{
    return false;
}
void TAgendaForm::ButtonRicercheF4_Pagina1Click() {}
void TAgendaForm::ButtonRicercheF4_Pagina2Click() {}
void TAgendaForm::ButtonEditaClienteF5_Pagina1Click() {}
void TAgendaForm::ButtonEditaClienteF5_Pagina2Click() {}
void TAgendaForm::Liberarigadaapp1Click() {}
void TAgendaForm::Liberarigadaappuntamento1Click() {}
void TAgendaForm::Assegnacoloreapp1Click() {}
void TAgendaForm::Inserimentoappuntamento1Click() {}

} // namespace curavel
