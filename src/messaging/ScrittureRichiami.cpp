/*
 * Writes one recall as a row of RICHIAMI, inside a transaction that the caller opens and ends, so
 * that the recall stands or falls with the caller's other changes.
 */
#include "messaging/ScrittureRichiami.h"

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

void InserisciRichiamo(IBTransaction *tr, const NuovoRichiamo &r)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // Two columns take no value from r: TIPOINVIO is 'SMS' and STATUS starts as 'DA SEGNALARE'.
    // The others are bound by name, so a new column needs its placeholder here and its SetParam
    // below.
    q.SQL = {QStringLiteral("INSERT INTO RICHIAMI (ID,DATACREAZIONE,DATARICHIAMO,"),
             QStringLiteral("TIPOINVIO,CODICECLIENTE,NOMECLIENTE,"),
             QStringLiteral("CODICEPROFESSIONISTA,NOMEPROFESSIONISTA,"),
             QStringLiteral("CODICEPRESTAZIONE,NOMEPRESTAZIONE,STATUS,"),
             QStringLiteral("TESTOSUGGERITO,NUMCELL) VALUES("),
             QStringLiteral(":ID,:DATACREAZIONE,:DATARICHIAMO,'SMS',:CODICECLIENTE,:NOMECLIENTE,"),
             QStringLiteral(":CODICEPROFESSIONISTA,:NOMEPROFESSIONISTA,:CODICEPRESTAZIONE,:NOMEPRESTAZIONE,"),
             QStringLiteral("'DA SEGNALARE',:TESTOSUGGERITO,:NUMCELL)")};
    // The caller supplies the ID; none is drawn here.
    q.SetParam(QStringLiteral("ID"), r.id);
    q.SetParam(QStringLiteral("DATACREAZIONE"), r.dataCreazione);
    q.SetParam(QStringLiteral("DATARICHIAMO"), r.dataRichiamo);
    q.SetParam(QStringLiteral("CODICECLIENTE"), r.codiceCliente);
    // The two other names and the number also go through TestoONull, while codes and suggested
    // text are bound as they come.
    q.SetParam(QStringLiteral("NOMECLIENTE"), TestoONull(r.nomeCliente));
    q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), r.codiceProfessionista);
    q.SetParam(QStringLiteral("NOMEPROFESSIONISTA"), TestoONull(r.nomeProfessionista));
    q.SetParam(QStringLiteral("CODICEPRESTAZIONE"), r.codicePrestazione);
    q.SetParam(QStringLiteral("NOMEPRESTAZIONE"), TestoONull(r.nomePrestazione));
    q.SetParam(QStringLiteral("TESTOSUGGERITO"), r.testoSuggerito);
    q.SetParam(QStringLiteral("NUMCELL"), TestoONull(r.numCell));
    q.ExecSQL();
}

} // namespace curavel
