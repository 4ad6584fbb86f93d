/*
 * Provides the windows the document form can open on clinical data, and the physiotherapy
 * synthesis, by assigning functions to slots declared elsewhere. Two of them build a modal form
 * around a document's identifier and the other two pass the call on to existing functions.
 */
#include "clinical/ApritoriClinica4.h"

#include <memory>

#include "clinical/AssPrestazConsForm.h"
#include "clinical/FatturePianoTerapieForm.h"
#include "clinical/FinestreTerapie.h"
#include "clinical/RitornaPrevBrimoForm.h"
#include "clinical/SintesiFisio.h"
#include "documents/FinestreDocumento.h"
#include "platform/Dialoghi.h"

namespace curavel {

namespace {

// The document type is part of the slot's signature but has no use here, hence the unnamed
// parameter.
void pianoTerapieDocumento(QWidget *owner, TDataModuleCuravelF **dm, const QString &idDocumento, int)
{
    std::unique_ptr<TFatturePianoTerapieForm> f(new TFatturePianoTerapieForm(owner, dm, idDocumento));
    ExecModal(f.get());
}

// shown only when the patient has open recommendations for the company
void prestazioniConsigliate(QWidget *owner, TDataModuleCuravelF **dm, const QString &idDocumento, int tipo)
{
    // The form loads its lists while being constructed, so the count can be asked before anything
    // is shown. With none it is destroyed unseen.
    std::unique_ptr<TAssPrestazConsForm> f(new TAssPrestazConsForm(owner, dm, idDocumento, tipo));
    if (f->PrestazioniConsigliate() > 0)
        ExecModal(f.get());
}

} // namespace

void InstallaApritoriClinica4()
{
    PianoTerapieDocumento() = pianoTerapieDocumento;
    PrestazioniConsigliateDocumento() = prestazioniConsigliate;
    RitornaPreventivoBrimo() = AccettaPreventivoBrimo;
    SintesiFisioterapia() = [](QWidget *owner, TTerapieForm *form) { PopupSintesiFisioterapia(owner, form); };
}

} // namespace curavel
