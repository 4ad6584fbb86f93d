/*
 * Runs the client windows modally for callers that hold only a function slot, and hands back what
 * the operator picked. Each opener builds its window on the stack, executes it, and copies the
 * choice into the caller's structure before the window is destroyed. That structure is written
 * only after mrOk; on false it is left as it was. The installer fills the slots and runs during
 * static initialisation, so it must not rely on a window or an open database.
 */
#include "patients/ApritoriClienti.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "foundation/KitForm.h"
#include "foundation/RegistroClienti.h"
#include "patients/ClientiForm.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "patients/FrameClientiPagina1Edit2.h"
#include "patients/RClientiAltForm.h"
#include "patients/ScrittureClienti.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

bool registroClienti(QWidget *owner, TDataModuleCuravelF **dm, const RichiestaRegistroClienti &r, ClienteScelto &scelto)
{
    const QString inesistente = QStringLiteral("Attenzione: codice cliente inesistente");
    TClientiForm f(owner, dm);
    switch (r.modo) {
    case RichiestaRegistroClienti::Consultazione:
        // An unknown code ends here without showing the window, so the caller gets the same false
        // as for a cancelled one.
        if (!f.SettaPerConsultazione(r.codice)) {
            Avviso(inesistente, owner);
            return false;
        }
        break;
    case RichiestaRegistroClienti::Editazione:
        f.AbilitaRitorno(true);
        f.DisabilitaRefresh();
        // Unlike consultation, an empty or unknown code still opens the window, on the list, where
        // the operator can pick or add a client.
        if (!r.codice.isEmpty() && !f.SettaPerEditazione(r.codice))
            Avviso(inesistente, owner);
        break;
    case RichiestaRegistroClienti::Scelta:
        f.SettaPerModalitaEsterna(r.nuovo ? QString() : r.codice);
        if (r.nuovo) {
            // the code dialog comes up at once; the card gets the name and phone typed in the agenda
            f.FrameClientiPagina1Edit1_1->ButtonNuovo->click();
            // click() returns once the code dialog has closed and Nuovo has switched the card to
            // insertion, so these texts go on a card already prepared.
            f.FrameClientiPagina1Edit2_1->MemoRagSoc->setPlainText(r.nome);
            f.FrameClientiPagina1Edit2_1->EditTelefono->setText(r.telefono);
        }
        break;
    }
    if (ExecModal(&f) != mrOk)
        return false;
    scelto.codice = f.valoreRiga("CODICE");
    scelto.ragSoc = f.valoreRiga("RAGSOC");
    scelto.classificazione1 = f.valoreRiga("CLASSIFICAZIONE1");
    scelto.classificazione2 = f.valoreRiga("CLASSIFICAZIONE2");
    return true;
}

bool ricercaClientiAlt(QWidget *owner, TDataModuleCuravelF **dm, SceltaClientiAlt &scelta)
{
    TRClientiAltForm f(owner, dm);
    if (ExecModal(&f) != mrOk)
        return false;
    scelta.archivio = f.ArchivioScelto() == TRClientiAltForm::Alternativo ? SceltaClientiAlt::Alternativo
                                                                          : SceltaClientiAlt::Corrente;
    scelta.codice = f.CodiceScelto();
    return true;
}

// installed when the library loads: the other areas reach the registry however they were opened
[[maybe_unused]] const bool g_apritori = (InstallaApritoriClienti(), true);

} // namespace

void InstallaApritoriClienti()
{
    RegistroClienti() = registroClienti;
    RicercaClientiAlt() = ricercaClientiAlt;
    RegistraRiferimentiTerapie();
}

} // namespace curavel
