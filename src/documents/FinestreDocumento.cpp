/*
 * Keeps one process-wide slot for each of three windows that other areas install, and opens them
 * on a document. Each public call passes its slot and its own notice to one helper, which runs the
 * opener or shows the notice, so callers need no check.
 */
#include "documents/FinestreDocumento.h"

#include "platform/Dialoghi.h"

namespace curavel {

namespace {

void mostra(const ApriFinestraDocumento &apri, const char *nonDisponibile, QWidget *owner, TDataModuleCuravelF **dm,
            const QString &id, int tipo)
{
    if (!apri) {
        MessageDlg(QString::fromUtf8(nonDisponibile), TipoMsg::Information, mbOK, owner);
        return;
    }
    apri(owner, dm, id, tipo);
}

} // namespace

ApriFinestraDocumento &RefertoDaDocumento()
{
    // Built on the first call and returned by reference: whatever an area assigns to it stays for
    // later calls, whichever source file's start-up code comes first.
    static ApriFinestraDocumento apri;
    return apri;
}

ApriFinestraDocumento &PrestazioniConsigliateDocumento()
{
    static ApriFinestraDocumento apri;
    return apri;
}

ApriFinestraDocumento &PianoTerapieDocumento()
{
    static ApriFinestraDocumento apri;
    return apri;
}

void MostraRefertoDaDocumento(QWidget *owner, TDataModuleCuravelF **dm, const QString &id, int tipo)
{
    mostra(RefertoDaDocumento(), "Gestione referti non disponibile", owner, dm, id, tipo);
}

void MostraPrestazioniConsigliate(QWidget *owner, TDataModuleCuravelF **dm, const QString &id, int tipo)
{
    mostra(PrestazioniConsigliateDocumento(), "Prestazioni consigliate non disponibili", owner, dm, id, tipo);
}

void MostraPianoTerapieDocumento(QWidget *owner, TDataModuleCuravelF **dm, const QString &id, int tipo)
{
    mostra(PianoTerapieDocumento(), "Collegamento ai piani terapie non disponibile", owner, dm, id, tipo);
}

} // namespace curavel
