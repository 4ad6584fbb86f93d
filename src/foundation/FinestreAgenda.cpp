/*
 * Connects the agenda to the x-ray and recall windows without depending on the code that builds
 * them. Each accessor exposes one static opener by reference, shared by whoever installs it and by
 * the call that uses it. Every call checks its opener before invoking it, and an empty one ends in
 * the common message.
 */
#include "foundation/FinestreAgenda.h"

#include "platform/Dialoghi.h"

namespace curavel {

ApriRegistrazioneRadiografia &RegistrazioneRadiografia()
{
    static ApriRegistrazioneRadiografia f;
    return f;
}

ApriEtichetteRadiografie &EtichetteRadiografie()
{
    static ApriEtichetteRadiografie f;
    return f;
}

ApriInserimentoRichiamo &InserimentoRichiamo()
{
    static ApriInserimentoRichiamo f;
    return f;
}

ApriRegistroRichiami &RegistroRichiami()
{
    static ApriRegistroRichiami f;
    return f;
}

namespace {
// Takes only the window's name and appends the rest, so " non disponibile" must not be part of the
// argument.
void nonDisponibile(const QString &finestra)
{
    MessageDlg(finestra + QStringLiteral(" non disponibile"), TipoMsg::Information, mbOK);
}
} // namespace

bool RegistraRadiografiaDaAgenda(QWidget *owner, TDataModuleCuravelF **dm, const QString &idScheda,
                                 const QString &ora, const QString &codiceStanza)
{
    if (!RegistrazioneRadiografia()) {
        nonDisponibile(QStringLiteral("Registro radiografie"));
        return false;
    }
    return RegistrazioneRadiografia()(owner, dm, idScheda, ora, codiceStanza);
}

void MostraEtichetteRadiografie(QWidget *owner, TDataModuleCuravelF **dm, const QDate &giorno)
{
    // Returning the void call shows the message and leaves at once, so the empty opener below is
    // not invoked.
    if (!EtichetteRadiografie())
        return nonDisponibile(QStringLiteral("Stampa etichette radiografie"));
    EtichetteRadiografie()(owner, dm, giorno);
}

bool ChiediRichiamo(QWidget *owner, TDataModuleCuravelF **dm, const DatiRichiamo &dati, RispostaRichiamo &risposta)
{
    if (!InserimentoRichiamo()) {
        nonDisponibile(QStringLiteral("Inserimento richiamo"));
        // risposta is untouched here, so its fields are meaningful only after true.
        return false;
    }
    return InserimentoRichiamo()(owner, dm, dati, risposta);
}

void MostraRegistroRichiami(QWidget *owner, TDataModuleCuravelF **dm, int idRichiamo)
{
    if (!RegistroRichiami())
        return nonDisponibile(QStringLiteral("Registro richiami"));
    RegistroRichiami()(owner, dm, idRichiamo);
}

} // namespace curavel
