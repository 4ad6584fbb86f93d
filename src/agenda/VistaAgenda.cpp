// How the agenda's row grids look: the patient name hidden by the menu or by
// the timer, the popup items that the settings switch off, the decoded
// telephones.
#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTimer>

#include "agenda/AgendaForm.h"
#include "agenda/OperazioniAgenda.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/TabXForm.h"
#include "patients/DataModuleClienti.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

// ---------------------------------------------------------------- the patient name

void TAgendaForm::NascondiNomePaziente(bool mostra)
{
    // Modes up to 2 work on page 1 and its grid, the higher ones on page 2. Grid and model must be
    // chosen together, since the column index comes from the model.
    const bool pagina1 = modo_ <= 2;
    QTableView *g = pagina1 ? GridDettagli : GridTuttiApp;
    TModelloAgenda *m = pagina1 ? SourceDettagli : SourceTuttiApp;
    const int c = m->ColonnaPerNome(QStringLiteral("COGNOMENOME"));
    if (c < 0)
        return;
    // The width is stored before hiding: a hidden section has size zero in Qt, so afterwards there
    // would be no width to keep.
    if (!mostra)
        larghezze_.ConservaColonna(g, m, !pagina1, c);
    ImpostaVisibileColonna(g, c, mostra);
}

// Toggles the name. The flag, the menu text and the column change together, and the text names the
// next action, not the present state.
void TAgendaForm::NascondiMostranomepaziente1Click()
{
    if (!nomeNascosto_) {
        // The name is being hidden by hand, so a pending automatic hiding has nothing left to do.
        TimerNascondiNomePazienteAuto->stop();
        NascondiNomePaziente(false);
        nomeNascosto_ = true;
        NascondiMostranomepaziente1->setText(QStringLiteral("Mostra nome paziente"));
    } else {
        NascondiNomePaziente(true);
        nomeNascosto_ = false;
        NascondiMostranomepaziente1->setText(QStringLiteral("Nascondi nome paziente"));
    }
}

// ---------------------------------------------------------------- popup items

void TAgendaForm::PersonalizzaVisualizzazioneVociPopUp()
{
    TTabXForm *tx = TabX();
    if (Impostazione::Attiva(tx, Chiave::AbilitaGestVociPopup)) {
        IBQuery *q = QueryAux1;
        q->Close();
        // These are object names of actions, not their titles, so renaming an action in code would
        // detach it from its setting.
        const QStringList spente = VociPopupSpente(q->Database(), q->Transaction());
        for (QAction *a : PopupMenuDettagli->actions())
            if (!a->isSeparator() && spente.contains(a->objectName())) {
                // Disabled as well as hidden, so that a keyboard shortcut cannot trigger it.
                // Nothing here turns an item on again.
                a->setEnabled(false);
                a->setVisible(false);
            }
    }
    // Keeps the title in step with Editazioneestesa1Click, which reads the same setting.
    if (Editazioneestesa1->isVisible() && Impostazione::Attiva(tx, Chiave::EditazioneRapida))
        Editazioneestesa1->setText(QStringLiteral("Editazione rapida"));
}

// ---------------------------------------------------------------- decoded telephones

QString TAgendaForm::TelefonoDecodificatoDi(const QString &codiceCliente)
{
    // Decodes once per client and then answers from telefoni_. An empty result is stored too, so
    // clients without a telephone are not looked up at every call. An empty code is answered
    // before the cache.
    if (codiceCliente.isEmpty())
        return {};
    const auto it = telefoni_.constFind(codiceCliente);
    if (it != telefoni_.cend())
        return it.value();
    QString testo;
    Clienti(DataModule()).DecodificaTelefonoNote(codiceCliente, testo);
    telefoni_.insert(codiceCliente, testo);
    return testo;
}

} // namespace curavel
