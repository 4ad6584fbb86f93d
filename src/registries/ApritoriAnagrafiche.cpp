#include "registries/ApritoriAnagrafiche.h"

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/FinestreRegistri.h"
#include "foundation/RiferimentiClienti.h"
#include "platform/Dialoghi.h"
#include "registries/ProfessForm.h"

namespace curavel {

namespace {

bool registroProfessionisti(QWidget *owner, TDataModuleCuravelF **dm, const QString &codice)
{
    TProfessForm f(owner, dm);
    f.DisabilitaRefresh();
    if (!f.SettaPerEditazione(codice))
        return false;
    ExecModal(&f);
    return true;
}

// installed when the library loads: the profiles reach the registry however they were opened
[[maybe_unused]] const bool g_apritori = (InstallaApritoriAnagrafiche(), true);

} // namespace

void InstallaApritoriAnagrafiche()
{
    RegistroProfessionisti() = registroProfessionisti;
    // the register names its patient, in the archive the register opens
    RegistraRiferimentoCliente(
        {QStringLiteral("PRESTAZCONSIGLIATE"), QStringLiteral("CODICEPAZIENTE"),
         QStringLiteral("nelle prestazioni consigliate"),
         [](TTabXForm *t) { return Impostazione::Testo(t, Chiave::ArchivioPrestazConsigliate); }},
        OrdineRegistri);
}

} // namespace curavel
