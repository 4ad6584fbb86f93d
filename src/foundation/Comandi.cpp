#include "foundation/Comandi.h"

#include <exception>

#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {
const QString Intestazione = QStringLiteral("Errore interno durante l'esecuzione del comando:\r\n");
}

bool EseguiComando(QWidget *finestra, const std::function<void()> &comando)
{
    try {
        comando();
        return true;
    } catch (const IBError &e) {
        MessageDlg(Intestazione + e.Messaggio(), TipoMsg::Error, mbOK, finestra);
    } catch (const std::exception &e) {
        MessageDlg(Intestazione + QString::fromUtf8(e.what()), TipoMsg::Error, mbOK, finestra);
    }
    return false;
}

} // namespace curavel
