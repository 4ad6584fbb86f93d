#include "foundation/IstruzioniAggiornamento.h"

#include "platform/IBDatabase.h"

namespace curavel {

void ComponiSQLAggiornamento(IBQuery *query, const QString &tabella, const QString &tipo, TAggiornamentoSQL *agg)
{
    const QString t = tipo.toUpper();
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
    const int n = int(campi.size());
    if (t == QLatin1String("UPDATE")) {
        QStringList &s = agg->ModifySQL;
        s.clear();
        s << "UPDATE \"" + tabella + "\"" << QStringLiteral("SET");
        for (int i = 0; i < n; ++i)
            s << campi[i] + "=:" + campi[i] + (i < n - 1 ? QStringLiteral(",") : QString());
    } else {
        QStringList &s = agg->InsertSQL;
        s.clear();
        s << "INSERT INTO \"" + tabella + "\"" << QStringLiteral("(");
        for (int i = 0; i < n; ++i)
            s << campi[i] + (i < n - 1 ? QStringLiteral(",") : QString());
        s << QStringLiteral(")") << QStringLiteral("VALUES") << QStringLiteral("(");
        for (int i = 0; i < n; ++i)
            s << ":" + campi[i] + (i < n - 1 ? QStringLiteral(",") : QString());
        s << QStringLiteral(")");
    }
}

} // namespace curavel
