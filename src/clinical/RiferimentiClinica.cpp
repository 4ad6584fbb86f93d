// The clinical records name their patient: the reports, the radiology
// register and the clinical chart's services. A patient they still name is
// not deleted. (The agenda's history and the SMS log keep what happened, and
// the SMS log names a number, not a client: neither refuses a deletion.)
#include "clinical/ApritoriClinica.h"
#include "foundation/RiferimentiClienti.h"

namespace curavel {

void RegistraRiferimentiClinica()
{
    const RiferimentoCliente tabelle[] = {
        {QStringLiteral("REFERTI"), QStringLiteral("CODICEPAZIENTE"), QStringLiteral("nei referti")},
        {QStringLiteral("STORAD"), QStringLiteral("CODICECLIENTE"), QStringLiteral("nel registro di radiologia")},
        {QStringLiteral("B_ESEGUITO"), QStringLiteral("CODICEPAZIENTE"),
         QStringLiteral("nelle prestazioni della cartella clinica")},
    };
    for (const RiferimentoCliente &r : tabelle)
        RegistraRiferimentoCliente(r, OrdineClinica);
}

} // namespace curavel
