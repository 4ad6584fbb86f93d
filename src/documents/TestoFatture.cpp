// The rows page of the document form and its chart page.
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"

namespace curavel {

void TFattureForm::collegaComandiTesto() {}
void TFattureForm::VaiAlTesto() {}
bool TFattureForm::MemorizzazioneTesto() { return false; }
void TFattureForm::ChiudiTesto() {}
void TFattureForm::AnnullaTesto() {}
void TFattureForm::EliminaRiga() {}
void TFattureForm::AzzeraTutto() {}
void TFattureForm::Frasi() {}
void TFattureForm::AggiungiTimbro() {}
void TFattureForm::InserisciScontoPercentuale() {}
void TFattureForm::VaiAGrafica() {}
void TFattureForm::ChiudiGrafica() {}

} // namespace curavel
