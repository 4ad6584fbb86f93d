#include "foundation/Comandi.h"

#include <exception>

#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {
const QString Intestazione = QStringLiteral("Errore interno durante l'esecuzione del comando:\r\n");
// The window's attachments died with the connection (a server restarted, the
// network down): nothing of it works again until it is opened anew.
const QString CollegamentoPerso =
    QStringLiteral("Il collegamento con il server degli archivi si è interrotto (il server è stato riavviato o la "
                   "rete non risponde).\r\nChiudere questa finestra e riaprirla.");
} // namespace

bool EseguiComando(QWidget *finestra, const std::function<void()> &comando)
{
    try {
        comando();
        return true;
    } catch (const IBError &e) {
        MessageDlg(e.ServerNonRaggiungibile() ? CollegamentoPerso : Intestazione + e.Messaggio(), TipoMsg::Error, mbOK,
                   finestra);
    } catch (const std::exception &e) {
        MessageDlg(Intestazione + QString::fromUtf8(e.what()), TipoMsg::Error, mbOK, finestra);
    }
    return false;
}

} // namespace curavel
