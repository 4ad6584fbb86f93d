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
// Set on a window once its connection was found lost; "in chiusura" while the
// wrapper closes it, so that the closing's own commands still run.
const char *const Perso = "curavelCollegamentoPerso";
const char *const InChiusura = "curavelChiusuraDopoCollegamentoPerso";
} // namespace

bool EseguiComando(QWidget *finestra, const std::function<void()> &comando)
{
    // A command of a window whose connection died would find its lists
    // emptied and its locks gone, and end doing nothing: each says so again,
    // and the window is closed, its own "Chiudi" included. What runs while it
    // is hidden or going (focus leaving its fields) is no user's command.
    if (finestra && finestra->property(Perso).toBool() && finestra->isVisible() &&
        !finestra->property(InChiusura).toBool()) {
        MessageDlg(CollegamentoPerso, TipoMsg::Error, mbOK, finestra);
        finestra->setProperty(InChiusura, true);
        finestra->close(); // a window that frees itself on closing goes later, not here
        finestra->setProperty(InChiusura, false);
        return false;
    }
    try {
        const CursoreOccupato occupato;
        comando();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile() && finestra)
            finestra->setProperty(Perso, true);
        MessageDlg(e.ServerNonRaggiungibile() ? CollegamentoPerso : Intestazione + e.Messaggio(), TipoMsg::Error, mbOK,
                   finestra);
    } catch (const std::exception &e) {
        MessageDlg(Intestazione + QString::fromUtf8(e.what()), TipoMsg::Error, mbOK, finestra);
    }
    return false;
}

} // namespace curavel
