/*
 * Forwards a query request to the one opener kept in a function-local static, or shows a message
 * over the owner.
 */
#include "foundation/FinestraQuery.h"

#include "platform/Dialoghi.h"

namespace curavel {

ApriFinestraQuery &FinestraQuery()
{
    static ApriFinestraQuery f;
    return f;
}

RispostaFinestraQuery MostraFinestraQuery(QWidget *owner, const RichiestaFinestraQuery &richiesta)
{
    if (!FinestraQuery()) {
        MessageDlg("Query non disponibile", TipoMsg::Information, mbOK, owner);
        // The struct's defaults: Ritorna false and Codice unset.
        return {};
    }
    return FinestraQuery()(owner, richiesta);
}

} // namespace curavel
