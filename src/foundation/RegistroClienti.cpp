/*
 * Reaches the client-choice dialogs through two replaceable openers held here; each entry point
 * calls its opener, or tells the user the register is unavailable and returns false.
 */
#include "foundation/RegistroClienti.h"

#include "platform/Dialoghi.h"

namespace curavel {

ApriRegistroClienti &RegistroClienti()
{
    // Built on the first call, so an opener can be installed even during static initialisation.
    static ApriRegistroClienti f;
    return f;
}

ApriRicercaClientiAlt &RicercaClientiAlt()
{
    static ApriRicercaClientiAlt f;
    return f;
}

namespace {
void nonDisponibile() { MessageDlg("Anagrafica clienti non disponibile", TipoMsg::Information, mbOK); }
} // namespace

// With no opener installed, `scelto` is left untouched.
bool ScegliClienteDaRegistro(QWidget *owner, TDataModuleCuravelF **dm, const RichiestaRegistroClienti &r,
                             ClienteScelto &scelto)
{
    if (!RegistroClienti()) {
        nonDisponibile();
        return false;
    }
    return RegistroClienti()(owner, dm, r, scelto);
}

bool ScegliClienteDueArchivi(QWidget *owner, TDataModuleCuravelF **dm, SceltaClientiAlt &scelta)
{
    if (!RicercaClientiAlt()) {
        nonDisponibile();
        return false;
    }
    return RicercaClientiAlt()(owner, dm, scelta);
}

} // namespace curavel
