/*
 * Supplies the functions that open the clinical windows and puts them into slots which code
 * elsewhere calls without knowing the window classes. Each opener builds its form on the spot,
 * runs it and destroys it on return. The installer fills the slots of this file and then runs the
 * other clinical installers. A static initialiser calls it at load time, so no explicit call is
 * needed.
 */
#include "clinical/ApritoriClinica.h"

#include <memory>

#include "clinical/ApritoriClinica4.h"
#include "clinical/ApritoriGrafica.h"
#include "clinical/FinestreTerapie.h"
#include "clinical/RefertiForm.h"
#include "clinical/RipRadForm.h"
#include "clinical/StEtRXForm.h"
#include "clinical/StTerapieForm.h"
#include "clinical/TerapieForm.h"
#include "foundation/FinestreAgenda.h"
#include "foundation/FinestreCliente.h"
#include "platform/Dialoghi.h"

namespace curavel {

CURAVEL_APRITORE(ApriStampaTerapia, StampaTerapia, "Stampa non disponibile")
CURAVEL_APRITORE(ApriSintesiFisioterapia, SintesiFisioterapia, "Sintesi fisioterapia non disponibile")

namespace {

// The client is set before the dialog runs, so the window opens already limited to that client's
// plans.
void terapieCliente(QWidget *owner, TDataModuleCuravelF **dm, const QString &codiceCliente)
{
    std::unique_ptr<TTerapieForm> f(new TTerapieForm(owner, dm));
    f->SettaPerConsEstCli(codiceCliente);
    ExecModal(f.get());
}

// modo 0 view, 1 direct print, 2 and 3 the configurable prints
void stampaTerapia(QWidget *owner, TDataModuleCuravelF **dm, const QString &idTerapia, int modo)
{
    std::unique_ptr<TStTerapieForm> f(new TStTerapieForm(owner, dm, idTerapia));
    // Direct print never shows the form: it runs the print button's handler and then has the
    // form's tables removed by an explicit call.
    if (modo == 1) {
        f->ButtonStampaClick();
        f->EliminaTabelle();
        return;
    }
    // The caller's numbers are shifted for the form: 2 becomes 1, 3 becomes 2, and everything else
    // is the plain view, 0.
    f->SettaModalitaStampa(modo == 2 ? 1 : modo == 3 ? 2 : 0);
    ExecModal(f.get());
}

// True only when the window was confirmed, so the caller can tell a registration from a cancelled
// one.
bool registrazioneRadiografia(QWidget *owner, TDataModuleCuravelF **dm, const QString &idScheda, const QString &ora,
                              const QString &codiceStanza)
{
    TRipRadForm f(owner, dm, idScheda, ora, codiceStanza);
    return ExecModal(&f) == mrOk;
}

void etichetteRadiografie(QWidget *owner, TDataModuleCuravelF **dm, const QDate &giorno)
{
    TStEtRXForm f(owner, dm, giorno);
    ExecModal(&f);
}

// installed when the library loads: the clients registry opens the plans however it was opened
[[maybe_unused]] const bool g_apritori = (InstallaApritoriClinica(), true);

} // namespace

void InstallaApritoriClinica()
{
    TerapieCliente() = terapieCliente;
    StampaTerapia() = stampaTerapia;
    RegistrazioneRadiografia() = registrazioneRadiografia;
    EtichetteRadiografie() = etichetteRadiografie;
    InstallaApritoriGrafica();
    InstallaApritoriReferti();
    InstallaApritoriClinica4();
    RegistraRiferimentiClinica();
}

} // namespace curavel
