/*
 * Counts and lists the CLIENTI rows that meet one shared condition, reading in the caller's
 * transaction and leaving its commit or rollback to the caller.
 */
#include "settings/ClientiSenzaNome.h"

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Shared, so count and list agree. Only NULL matches: an empty COGNOME excludes the row.
const QString SenzaNome = QStringLiteral("WHERE (COGNOME IS NULL)AND(NOME IS NULL)AND(CF IS NOT NULL)");

} // namespace

qint64 ContaClientiSenzaNome(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT FROM CLIENTI"), SenzaNome};
    q.Open();
    const qint64 totale = q.Fields(0).AsInt64();
    q.Close();
    return totale;
}

std::vector<ClienteSenzaNome> ClientiSenzaNome(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CODICE,RAGSOC,CF FROM CLIENTI"), SenzaNome};
    q.Open();
    std::vector<ClienteSenzaNome> clienti;
    for (; !q.Eof(); q.Next())
        clienti.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()});
    q.Close();
    return clienti;
}

} // namespace curavel
