// The corrections of a stored document from the browse frame's popup menu.
#include "documents/FattureForm.h"

namespace curavel {

void TFattureForm::collegaComandiPopup() {}
void TFattureForm::CambiaFlag(const QString &) {}
void TFattureForm::CambiaTipoPagamento() {}
void TFattureForm::CambiaCliente() {}
void TFattureForm::EditaAnagraficaCliente() {}
void TFattureForm::CambiaConsenso730() {}
void TFattureForm::PianiTerapieCollegati() {}
bool TFattureForm::scriviDocumento(const QString &, const QVariantMap &, bool, const QString &) { return false; }

} // namespace curavel
