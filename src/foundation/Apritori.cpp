// The openers the foundation declares, each with what a call says until the
// area above installs it.
#include "foundation/Apritore.h"

#include "foundation/DisegnoDenti.h"
#include "foundation/FatturazioneAgenda.h"
#include "foundation/FinestraQuery.h"
#include "foundation/FinestreAgenda.h"
#include "foundation/FinestreCliente.h"
#include "foundation/FinestreRegistri.h"
#include "foundation/RVMGrid.h"
#include "foundation/RegistroClienti.h"
#include "platform/Dialoghi.h"

namespace curavel {

// Every opener below is one object for the whole program, built the first time its getter is
// called and kept as a function's static. The area above assigns its function through the same
// getter that callers use, so both reach the same object whichever comes first. A call made before
// the installation, or after a nullptr is assigned, comes here with the opener's text and, as the
// box's owner, its first argument when that is a QWidget pointer, else null. The box only informs:
// the opener then answers its result's default value.
void ApritoreNonDisponibile(const QString &testo, QWidget *owner)
{
    MessageDlg(testo, TipoMsg::Information, mbOK, owner);
}

// Equal texts don't join two openers: installing the function of RegistroClienti leaves
// RicercaClientiAlt without one.
CURAVEL_APRITORE(ApriRegistroClienti, RegistroClienti, "Anagrafica clienti non disponibile")
CURAVEL_APRITORE(ApriRicercaClientiAlt, RicercaClientiAlt, "Anagrafica clienti non disponibile")
CURAVEL_APRITORE(ApriTerapieCliente, TerapieCliente, "Gestione terapie non disponibile")
CURAVEL_APRITORE(ApriSMSSingolo, SMSSingolo, "Invio SMS non disponibile")
CURAVEL_APRITORE(ApriQueryGriglia, GestoreQueryGriglia, "Query non disponibile")
CURAVEL_APRITORE(ApriFinestraQuery, FinestraQuery, "Query non disponibile")

CURAVEL_APRITORE(ApriRegistrazioneRadiografia, RegistrazioneRadiografia, "Registro radiografie non disponibile")
CURAVEL_APRITORE(ApriEtichetteRadiografie, EtichetteRadiografie, "Stampa etichette radiografie non disponibile")
CURAVEL_APRITORE(ApriInserimentoRichiamo, InserimentoRichiamo, "Inserimento richiamo non disponibile")
CURAVEL_APRITORE(ApriRegistroRichiami, RegistroRichiami, "Registro richiami non disponibile")
CURAVEL_APRITORE(ScriviNuovoRichiamo, ScritturaRichiamo, "Inserimento richiamo non disponibile")

CURAVEL_APRITORE(FatturaAppuntamento, FatturazioneAppuntamento, "Fatturazione appuntamenti non disponibile")
CURAVEL_APRITORE(ApriDocumentoDaAgenda, DocumentoDaAgenda, "Gestione documenti non disponibile")
CURAVEL_APRITORE(ApriFatturazioneCiclo, FatturazioneCiclo, "Fatturazione ciclo non disponibile")

CURAVEL_APRITORE(ApriProfiloAgenda, ProfiloAgendaProfessionista, "Profili agenda non disponibile")
CURAVEL_APRITORE(ApriRegistroProfessionisti, RegistroProfessionisti, "Anagrafica professionisti non disponibile")

// the standard services' preview shows its own "Anteprima non disponibile"
CURAVEL_APRITORE(DisegnaDenti, DisegnatoreDenti, "Disegno dei denti non disponibile")

} // namespace curavel
