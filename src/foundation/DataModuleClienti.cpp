// The data module's client routines.
#include "foundation/DataModuleCuravelF.h"

namespace curavel {

// Both code routines answer an empty text, so a value the caller's variable held before does not
// survive the call.
void TDataModuleCuravelF::NuovoCodiceCliente(QString &codice) { codice.clear(); }
void TDataModuleCuravelF::NuovoCodiceClienteDittaAlt(QString &codice) { codice.clear(); }
void TDataModuleCuravelF::DecodificaTelefonoNote(const QString &, QString &testo) { testo.clear(); }
void TDataModuleCuravelF::DecodificaDescr1ClCli(int, const QString &, QString &testo) { testo.clear(); }
// The answer is no for any code, in step with the transfer below, which clears the new code.
bool TDataModuleCuravelF::VerificaRibaltabilitaPazienteDaDittaAlt(const QString &) { return false; }
bool TDataModuleCuravelF::RibaltamentoPazienteDaDittaAlt(const QString &, QString &nuovoCodice)
{
    nuovoCodice.clear();
    return false;
}

} // namespace curavel
