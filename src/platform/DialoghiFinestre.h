#pragma once
// What the dialogs service shares with the windows' layer besides its
// dialogs: the width a title needs, and the boxes the command wrapper keeps
// quiet. Not in the data layer, as the service itself (Dialoghi.h).
#ifdef CURAVEL_STRATO_DATI
#error "Il servizio dei dialoghi appartiene alle finestre: lo strato dei dati restituisce una Segnalazione o un Esito."
#endif
#include <functional>

class QWidget;

namespace curavel {

// The width a window's title bar needs to show the whole title beside the
// window's icon and buttons, as window managers draw it.
int LarghezzaTitolo(const QWidget *finestra);

// A box of OK only is not shown while taciuti says so: the command wrapper,
// once a command met the lost server, which it says itself.
void ImpostaMessaggiTaciuti(std::function<bool()> taciuti);

} // namespace curavel
