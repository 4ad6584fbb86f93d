/*
 * Routes the agenda's invoicing calls through openers that other code installs at run time. Each
 * accessor returns a reference to its own static object, so an opener installed through that
 * reference is the one the matching call finds later. The calls test it first and return early
 * with a message when it is empty.
 */
#include "foundation/FatturazioneAgenda.h"

#include "platform/Dialoghi.h"

namespace curavel {

FatturaAppuntamento &FatturazioneAppuntamento()
{
    // Built on the first call, so an opener can be installed even while another source file's
    // statics are being initialised.
    static FatturaAppuntamento f;
    return f;
}

ApriDocumentoDaAgenda &DocumentoDaAgenda()
{
    static ApriDocumentoDaAgenda f;
    return f;
}

ApriFatturazioneCiclo &FatturazioneCiclo()
{
    static ApriFatturazioneCiclo f;
    return f;
}

bool FatturaAppuntamentoAgenda(TDataModuleCuravelF *dm, const RichiestaFatturaAppuntamento &r,
                               EsitoFatturaAppuntamento &esito)
{
    if (!FatturazioneAppuntamento()) {
        MessageDlg(QStringLiteral("Fatturazione appuntamenti non disponibile"), TipoMsg::Information, mbOK);
        // esito stays as the caller passed it, and false alone does not tell a missing opener from
        // one that answered false.
        return false;
    }
    return FatturazioneAppuntamento()(dm, r, esito);
}

void MostraDocumentoDaAgenda(QWidget *owner, TDataModuleCuravelF **dm, int tipo, const QString &codiceProfessionista,
                             const QString &idDocumento)
{
    if (!DocumentoDaAgenda()) {
        MessageDlg(QStringLiteral("Gestione documenti non disponibile"), TipoMsg::Information, mbOK);
        return;
    }
    DocumentoDaAgenda()(owner, dm, tipo, codiceProfessionista, idDocumento);
}

void MostraFatturazioneCiclo(QWidget *owner, TDataModuleCuravelF **dm, const QDate &data,
                             const QString &codiceCliente)
{
    if (!FatturazioneCiclo()) {
        MessageDlg(QStringLiteral("Fatturazione ciclo non disponibile"), TipoMsg::Information, mbOK);
        return;
    }
    FatturazioneCiclo()(owner, dm, data, codiceCliente);
}

} // namespace curavel
