/*
 * Builds the two reads of STOAGE for one professional and a range of days: a count that runs at
 * once, and a preview query that is only prepared and left for the caller to open. Both take their
 * filter from criteriStorico, so the count matches the previewed rows.
 */
#include "settings/LettureStorico.h"

#include <QStringList>

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The history of the professional asked for, in the range.
QStringList criteriStorico(IBQuery &q, const QDate &inizio, const QDate &fine, const QString &professionista)
{
    // This runs while the caller is still composing the text, so the values are set before q.SQL
    // is assigned.
    q.SetParam(QStringLiteral("DATAINIZIO"), inizio);
    q.SetParam(QStringLiteral("DATAFINE"), fine);
    q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    return {QStringLiteral("WHERE (DATA>=:DATAINIZIO)"), QStringLiteral("AND(DATA<=:DATAFINE)"),
            QStringLiteral("AND(CODICEPROFESSIONISTA=:PROFESSIONISTA)")};
}

} // namespace

qint64 ContaStoricoAgenda(IBTransaction *tr, const QDate &inizio, const QDate &fine, const QString &professionista)
{
    IBQuery conta(nullptr, tr->DefaultDatabase(), tr);
    conta.SQL = QStringList{QStringLiteral("SELECT COUNT(*) AS TOT FROM STOAGE")} +
                criteriStorico(conta, inizio, fine, professionista);
    conta.Open();
    const qint64 totale = conta.Fields(0).AsInt64();
    conta.Close();
    return totale;
}

void PreparaAnteprimaStorico(IBQuery &q, const QDate &inizio, const QDate &fine, const QString &professionista)
{
    q.SQL = QStringList{QStringLiteral("SELECT * FROM STOAGE")} + criteriStorico(q, inizio, fine, professionista) +
            QStringList{QStringLiteral("ORDER BY DATA,CODICEPROFESSIONISTA")};
}

} // namespace curavel
