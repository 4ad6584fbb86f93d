#include "foundation/IstruzioniAggiornamento.h"

#include <utility>

#include "platform/IBDatabase.h"

namespace curavel {

TAggiornamentoSQL IstruzioniDaCampi(const QString &tabella, const QStringList &campi)
{
    TAggiornamentoSQL agg;
    const int n = int(campi.size());
    QStringList &m = agg.ModifySQL;
    m << "UPDATE \"" + tabella + "\"" << QStringLiteral("SET");
    for (int i = 0; i < n; ++i)
        m << campi[i] + "=:" + campi[i] + (i < n - 1 ? QStringLiteral(",") : QString());
    QStringList &s = agg.InsertSQL;
    s << "INSERT INTO \"" + tabella + "\"" << QStringLiteral("(");
    for (int i = 0; i < n; ++i)
        s << campi[i] + (i < n - 1 ? QStringLiteral(",") : QString());
    s << QStringLiteral(")") << QStringLiteral("VALUES") << QStringLiteral("(");
    for (int i = 0; i < n; ++i)
        s << ":" + campi[i] + (i < n - 1 ? QStringLiteral(",") : QString());
    s << QStringLiteral(")");
    return agg;
}

void ComponiSQLAggiornamento(IBQuery *query, const QString &tabella, const QString &tipo, TAggiornamentoSQL *agg)
{
    const QString t = tipo.toUpper();
    // curavel-aree: nome (the statements of the table the caller names)
    if (t != QLatin1String("UPDATE") && t != QLatin1String("INSERT"))
        return;
    // A copy of its own, so that the caller's cursor stays where it is.
    QStringList campi;
    {
        IBQuery copia(nullptr, query->Database(), query->Transaction());
        copia.SQL = query->SQL;
        copia.Open();
        campi = copia.NomiCampi();
        copia.Close();
    }
    // curavel-aree: nome (the statements of the table the caller names)
    TAggiornamentoSQL istruzioni = IstruzioniDaCampi(tabella, campi);
    // curavel-aree: nome (the statements of the table the caller names)
    if (t == QLatin1String("UPDATE"))
        agg->ModifySQL = std::move(istruzioni.ModifySQL);
    else
        agg->InsertSQL = std::move(istruzioni.InsertSQL);
}

} // namespace curavel
