#include "clinical/ApritoriClinica.h"

#include <memory>

#include "clinical/ApritoriGrafica.h"
#include "clinical/FinestreTerapie.h"
#include "clinical/TerapieForm.h"
#include "foundation/FinestreCliente.h"
#include "platform/Dialoghi.h"

namespace curavel {

CURAVEL_APRITORE(ApriStampaTerapia, StampaTerapia, "Stampa non disponibile")
CURAVEL_APRITORE(ApriFissaAppuntamenti, FissaAppuntamentiTerapia, "Fissa appuntamenti non disponibile")
CURAVEL_APRITORE(ApriLiberaAppuntamenti, LiberaAppuntamentiTerapia, "Liberazione appuntamenti non disponibile")
CURAVEL_APRITORE(ApriSintesiFisioterapia, SintesiFisioterapia, "Sintesi fisioterapia non disponibile")

namespace {

void terapieCliente(QWidget *owner, TDataModuleCuravelF **dm, const QString &codiceCliente)
{
    std::unique_ptr<TTerapieForm> f(new TTerapieForm(owner, dm));
    f->SettaPerConsEstCli(codiceCliente);
    ExecModal(f.get());
}

// installed when the library loads: the clients registry opens the plans however it was opened
[[maybe_unused]] const bool g_apritori = (InstallaApritoriClinica(), true);

} // namespace

void InstallaApritoriClinica()
{
    TerapieCliente() = terapieCliente;
    InstallaApritoriGrafica();
}

} // namespace curavel
