/*
 * Opens a client's therapy plans or a single SMS through openers held in function-local statics,
 * with a message over the owner when one is empty.
 */
#include "foundation/FinestreCliente.h"

#include "platform/Dialoghi.h"

namespace curavel {

ApriTerapieCliente &TerapieCliente()
{
    static ApriTerapieCliente f;
    return f;
}

ApriSMSSingolo &SMSSingolo()
{
    static ApriSMSSingolo f;
    return f;
}

void MostraTerapieCliente(QWidget *owner, TDataModuleCuravelF **dm, const QString &codiceCliente)
{
    if (!TerapieCliente()) {
        MessageDlg(QStringLiteral("Gestione terapie non disponibile"), TipoMsg::Information, mbOK, owner);
        return;
    }
    // dm goes on as the pointer to the caller's cell, so the window works on the same data module.
    TerapieCliente()(owner, dm, codiceCliente);
}

void MostraSMSSingolo(QWidget *owner, TDataModuleCuravelF **dm, const QString &numero)
{
    if (!SMSSingolo()) {
        MessageDlg(QStringLiteral("Invio SMS non disponibile"), TipoMsg::Information, mbOK, owner);
        return;
    }
    SMSSingolo()(owner, dm, numero);
}

} // namespace curavel
