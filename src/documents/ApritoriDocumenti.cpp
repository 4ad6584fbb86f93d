/*
 * Connects the agenda to the documents through replaceable function hooks, so that the agenda can
 * invoice an appointment and show the resulting document. Initialising g_apritori runs the
 * installer, which fills both hooks and registers the documents' client columns. The invoicing
 * function forwards the request to the documents module and passes back the id of the document
 * made; the other function shows such a document in a modal form.
 */
#include "documents/ApritoriDocumenti.h"

#include <memory>

#include "document_data/DataModuleDocumenti.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "foundation/FatturazioneAgenda.h"
#include "platform/Dialoghi.h"

namespace curavel {

// the document form's windows that later areas install
CURAVEL_APRITORE(ApriFinestraDocumento, RefertoDaDocumento, "Gestione referti non disponibile")
CURAVEL_APRITORE(ApriFinestraDocumento, PrestazioniConsigliateDocumento, "Prestazioni consigliate non disponibili")
CURAVEL_APRITORE(ApriFinestraDocumento, PianoTerapieDocumento, "Collegamento ai piani terapie non disponibile")
CURAVEL_APRITORE(ApriRitornaBrimo, RitornaPreventivoBrimo, "Accettazione preventivo non disponibile")
CURAVEL_APRITORE(ApriGraficaDocumento, GraficaDocumentoForm, "Mappa dentale non disponibile")

namespace {

bool fatturaAppuntamento(TDataModuleCuravelF *dm, const RichiestaFatturaAppuntamento &r,
                         EsitoFatturaAppuntamento &esito)
{
    return Documenti(dm).FatturaAppuntamentoAgenda(r.idScheda, r.ora, r.codiceStanza, r.codiceProfessionista, r.ciclo,
                                                   esito.fatturaProfessionista, esito.idDocumento);
}

// Only TipoFatturaProf uses the professional; any other tipo opens the form as TipoFattura and
// ignores both values. The form is owned here and destroyed when the modal run ends.
void documentoDaAgenda(QWidget *owner, TDataModuleCuravelF **dm, int tipo, const QString &professionista,
                       const QString &idDocumento)
{
    std::unique_ptr<TFattureForm> f(tipo == TipoFatturaProf
                                        ? TFattureForm::CreatePerProfessionista(owner, dm, tipo, professionista)
                                        : new TFattureForm(owner, dm, TipoFattura));
    // The document must be chosen first, because ExecModal does not return until the form is
    // closed.
    f->SettaPerVisDaAgenda(idDocumento);
    ExecModal(f.get());
}

// installed when the library loads: F7 invoices however the agenda was opened
[[maybe_unused]] const bool g_apritori = (InstallaApritoriDocumenti(), true);

} // namespace

void InstallaApritoriDocumenti()
{
    FatturazioneAppuntamento() = fatturaAppuntamento;
    DocumentoDaAgenda() = documentoDaAgenda;
    RegistraRiferimentiDocumenti();
}

} // namespace curavel
