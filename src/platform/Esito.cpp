/*
 * Shows an operation's message, if any, and passes on its success.
 */
#include "platform/Esito.h"

#include "platform/Dialoghi.h"

namespace curavel {

bool MostraEsito(const Esito &esito, QWidget *parent)
{
    MostraSegnalazione(esito.Messaggio(), parent);
    return static_cast<bool>(esito);
}

} // namespace curavel
