/*
 * Builds the SQL for the agenda's insurance cases and runs the two lookups that go with it. The
 * interrogation is prepared on the caller's query and left closed, so the caller opens it and
 * keeps the rows; the agency list and the last cycle use a local query that ends with the call.
 * Detail and summaries pass through the same shared conditions, so a change there alters the three
 * answers alike.
 */
#include "agenda/Infortunistica.h"

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The conditions every interrogation shares: insurance cases with the executed mark.
void condizioniInfortunistica(QStringList &sql, const QString &rientro, bool agenzia)
{
    // COALESCE turns a missing cycle number into 0, so a row with NULL or 0 stays out and a row
    // with cycle 3 stays in.
    sql << rientro + QStringLiteral("(COALESCE(B.NUMEROCICLOTERAPIA,0)>0)")
        << rientro + QStringLiteral("AND(B.EFFETTUATA=1)");
    // This condition brings in the :AGENZIA parameter; PreparaInterrogazioneInfortunistica binds
    // it under the same test, and the two must change together.
    if (agenzia)
        sql << rientro + QStringLiteral("AND(B.NOMEINFORTUNISTICA=CAST(:AGENZIA AS VARCHAR(255)))");
}

} // namespace

std::vector<AgenziaInfortunistica> AgenzieInfortunistica(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT DESCRIZIONE,CODICE"), QStringLiteral("FROM INFORTUNISTICA"),
             QStringLiteral("ORDER BY DESCRIZIONE")};
    q.Open();
    std::vector<AgenziaInfortunistica> agenzie;
    // Fields are read by position: 0 is DESCRIZIONE and 1 is CODICE, in the order of the SELECT
    // above.
    for (; !q.Eof(); q.Next())
        agenzie.push_back({q.Fields(0).AsString(), q.Fields(1).AsString()});
    return agenzie;
}

void PreparaInterrogazioneInfortunistica(IBQuery &q, InterrogazioneInfortunistica tipo, const QString &agenzia)
{
    QStringList &s = q.SQL;
    s.clear();
    if (tipo == InterrogazioneInfortunistica::Dettaglio) {
        s << QStringLiteral("SELECT") << QStringLiteral("A.DATA,") << QStringLiteral("B.ORA,")
          << QStringLiteral("B.CODICEPRESTAZIONE AS CODPREST,") << QStringLiteral("B.INF,")
          << QStringLiteral("B.CODICECLIENTE AS CODCLI,") << QStringLiteral("B.COGNOMENOME,")
          << QStringLiteral("B.NOTE") << QStringLiteral("FROM") << QStringLiteral("AGETEST A LEFT JOIN AGERIG B ON")
          << QStringLiteral("(A.ID=B.IDSCHEDA)") << QStringLiteral("WHERE");
        condizioniInfortunistica(s, QString(), !agenzia.isEmpty());
        s << QStringLiteral("ORDER BY") << QStringLiteral("B.COGNOMENOME");
    } else {
        // One pass over the rows: the invoiced and collected parts are sums of
        // the same group, not a fresh scan of the archive for every group.
        const bool pazienti = tipo == InterrogazioneInfortunistica::RiepilogoPazienti;
        s << QStringLiteral("SELECT");
        if (pazienti)
            s << QStringLiteral("   CAST(B.CODICECLIENTE AS VARCHAR(10)) AS CODCLI,")
              << QStringLiteral("   CAST(B.COGNOMENOME AS VARCHAR(64)) AS COGNOMENOME,");
        // rows without an agency, NULL or empty, make one group
        s << QStringLiteral("   CAST(COALESCE(B.NOMEINFORTUNISTICA,'') AS VARCHAR(20)) AS INFORTUNISTICA,")
          << QStringLiteral("   CAST(SUM(COALESCE(B.VALOREPRESTAZIONE,0)) AS DECIMAL(15,2)) AS VALORE,")
          << QStringLiteral("   CAST(SUM(CASE WHEN B.FATTURATA=1 THEN COALESCE(B.VALOREPRESTAZIONE,0) ELSE 0 END) AS "
                            "DECIMAL(15,2)) AS VALFATT,")
          << QStringLiteral("   CAST(SUM(CASE WHEN B.INCASSATA=1 THEN COALESCE(B.VALOREPRESTAZIONE,0) ELSE 0 END) AS "
                            "DECIMAL(15,2)) AS VALPAG")
          << QStringLiteral("FROM") << QStringLiteral("   AGETEST A JOIN AGERIG B ON")
          << QStringLiteral("   (A.ID=B.IDSCHEDA)") << QStringLiteral("WHERE");
        condizioniInfortunistica(s, QStringLiteral("   "), !agenzia.isEmpty());
        // Both GROUP BY lists must hold the non-aggregated columns of the SELECT above; a patient
        // column added there is needed here too.
        if (pazienti)
            s << QStringLiteral("GROUP BY B.CODICECLIENTE,B.COGNOMENOME,COALESCE(B.NOMEINFORTUNISTICA,'')")
              << QStringLiteral("ORDER BY B.COGNOMENOME,B.CODICECLIENTE,COALESCE(B.NOMEINFORTUNISTICA,'')");
        else
            s << QStringLiteral("GROUP BY COALESCE(B.NOMEINFORTUNISTICA,'')")
              << QStringLiteral("ORDER BY COALESCE(B.NOMEINFORTUNISTICA,'')");
    }
    // Bound after the text is complete, because without an agency the statement has no such
    // parameter.
    if (!agenzia.isEmpty())
        q.SetParam(QStringLiteral("AGENZIA"), agenzia);
}

std::optional<qint64> UltimoCicloTerapia(IBDatabase *db, IBTransaction *tr, const QString &cliente)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT MAX(NUMEROCICLOTERAPIA) AS MAX_N_CICLO"), QStringLiteral("FROM AGERIG"),
             QStringLiteral("WHERE (CODICECLIENTE=CAST(:CODICE AS VARCHAR(255)))"),
             QStringLiteral("AND(NUMEROCICLOTERAPIA IS NOT NULL)")};
    q.SetParam(QStringLiteral("CODICE"), cliente);
    q.Open();
    // MAX without GROUP BY answers one row even when no row matches, holding NULL; the IsNull test
    // is what catches a client without cycles.
    if (q.Eof() || q.Fields(0).IsNull())
        return std::nullopt;
    return q.Fields(0).AsInt64();
}

} // namespace curavel
