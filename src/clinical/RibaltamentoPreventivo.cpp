/*
 * Turns an accepted estimate into clinical services to be done, as SQL on one query passed from
 * call to call. The caller reads the state, counts the usable rows, asks for the next cycle number
 * and stores it in the request, then carries the rows over. The carry is two statements in a fixed
 * order: an UPDATE raises the pending services that match, then an INSERT adds the estimate rows
 * that matched none. Count and carry apply the same conditions to the estimate's rows, so they
 * have to change together.
 */
#include "clinical/RibaltamentoPreventivo.h"

#include "document_data/TipiDocumento.h"
#include "platform/IBDatabase.h"

namespace curavel {

// The maximum is taken over all the patient's rows, done and pending alike, so the number returned
// is above any cycle in use: with cycles 1, 2 and 4 it gives 5.
int NuovoCicloDiCura(IBQuery &q, const QString &codiceCliente)
{
    q.Close();
    q.SQL = {QStringLiteral("SELECT"), QStringLiteral("  MAX(CICLODICURA) AS CICLO"),
             QStringLiteral("FROM"),   QStringLiteral("  B_ESEGUITO"),
             QStringLiteral("WHERE"),  QStringLiteral("  CODICEPAZIENTE=:CLIENTE")};
    q.SetParam(QStringLiteral("CLIENTE"), codiceCliente);
    q.Open();
    const int ciclo = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return ciclo + 1;
}

void RibaltaPreventivo(IBQuery &q, const RichiestaRibaltamento &r)
{
    // the estimate's rows that are services of the standard list
    auto righe = [&r](const QString &alias) {
        // Used under three aliases, R, E and B; the list's table takes the alias plus S, such as
        // RS, so the copies inside one statement don't clash. The fragment ends inside its WHERE,
        // so callers can only append AND conditions.
        QStringList s = {QStringLiteral("    ") + r.tabellaRighe + " " + alias,
                         QStringLiteral("    INNER JOIN PRESTSTD %1S ON").arg(alias),
                         QStringLiteral("    %1.CODICEPRESTAZIONE=%1S.CODICEPRESTAZIONE").arg(alias),
                         QStringLiteral("  WHERE"), QStringLiteral("    %1.IDFATTURA=:ID").arg(alias)};
        if (r.soloUrgenti)
            s << QStringLiteral("    AND") << QStringLiteral("    %1.URGENTE=1").arg(alias);
        return s;
    };
    // Pending services first, counting every estimate row of theirs: the rows
    // inserted next are pending too and must not be raised.
    q.Close();
    // A pending service with quantity 2 that three estimate rows repeat goes to 5: rows are
    // counted, their own QUANTITA is not added. Without the EXISTS every other pending service of
    // the patient would be rewritten too, a null quantity becoming 0. IS NOT DISTINCT FROM lets
    // services without a tooth match each other, which = would not do for nulls.
    q.SQL =
        QStringList{QStringLiteral("UPDATE B_ESEGUITO A SET"), QStringLiteral("  A.QUANTITA=COALESCE(A.QUANTITA,0)+("),
                    QStringLiteral("  SELECT COUNT(*) FROM")} +
        righe(QStringLiteral("R")) +
        QStringList{QStringLiteral("    AND R.CODICEPRESTAZIONE=A.CODICEPRESTAZIONE"),
                    QStringLiteral("    AND R.DENTE IS NOT DISTINCT FROM A.DENTE)"),
                    QStringLiteral("WHERE"),
                    QStringLiteral("  A.CODICEPAZIENTE=:CLIENTE"),
                    QStringLiteral("  AND"),
                    QStringLiteral("  A.DATAPRESTAZIONE IS NULL"),
                    QStringLiteral("  AND EXISTS("),
                    QStringLiteral("  SELECT 1 FROM")} +
        righe(QStringLiteral("E")) +
        QStringList{QStringLiteral("    AND E.CODICEPRESTAZIONE=A.CODICEPRESTAZIONE"),
                    QStringLiteral("    AND E.DENTE IS NOT DISTINCT FROM A.DENTE)")};
    q.SetParam(QStringLiteral("ID"), r.idPreventivo);
    q.SetParam(QStringLiteral("CLIENTE"), r.codiceCliente);
    q.ExecSQL();
    q.Close();
    // The others become rows of the new cycle; rows of that cycle are this
    // statement's own, so a repeated service is inserted each time.
    q.SQL = QStringList{QStringLiteral("INSERT INTO B_ESEGUITO("),
                        QStringLiteral("  ID,CODICEPAZIENTE,CODICEPRESTAZIONE,DENTE,PREZZOPRESTAZIONE,QUANTITA,"),
                        QStringLiteral("  NOMEPRESTAZIONE,LIVELLOTARIFFA,CODICEPREVENTIVO,CICLODICURA)"),
                        QStringLiteral("SELECT"),
                        QStringLiteral("  GEN_ID(ID_B_ESEGUITO_COUNTER,1),CAST(:CLIENTE AS VARCHAR(10)),"),
                        QStringLiteral("  B.CODICEPRESTAZIONE,B.DENTE,B.PREZZOUNITARIO,B.QUANTITA,B.DESCRIZIONE,"),
                        QStringLiteral("  B.LIVELLOTARIFFA,CAST(:ID2 AS INTEGER),CAST(:CICLO AS INTEGER)"),
                        QStringLiteral("FROM(SELECT"),
                        QStringLiteral("    B.CODICEPRESTAZIONE,B.DENTE,B.PREZZOUNITARIO,B.QUANTITA,B.DESCRIZIONE,"),
                        QStringLiteral("    B.LIVELLOTARIFFA,B.NRIGA"),
                        QStringLiteral("  FROM")} +
            righe(QStringLiteral("B")) +
            QStringList{QStringLiteral("    AND NOT EXISTS("),
                        QStringLiteral("      SELECT 1 FROM B_ESEGUITO A"),
                        QStringLiteral("      WHERE A.CODICEPAZIENTE=:CLIENTE2"),
                        QStringLiteral("      AND A.DATAPRESTAZIONE IS NULL"),
                        QStringLiteral("      AND A.CICLODICURA IS DISTINCT FROM :CICLO2"),
                        QStringLiteral("      AND A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE"),
                        QStringLiteral("      AND A.DENTE IS NOT DISTINCT FROM B.DENTE)"),
                        QStringLiteral("  ) B"),
                        QStringLiteral("ORDER BY B.NRIGA")};
    // The cycle has to be a new one: the UPDATE raises pending rows of any cycle, but the NOT
    // EXISTS skips those of this cycle, so with a number already in use a service could be both
    // raised and inserted. Rows with a null cycle count as another cycle. The CASTs give a type to
    // parameters that stand alone in the select list, where Firebird can't infer one.
    q.SetParam(QStringLiteral("ID"), r.idPreventivo);
    q.SetParam(QStringLiteral("ID2"), r.idPreventivo);
    q.SetParam(QStringLiteral("CLIENTE"), r.codiceCliente);
    q.SetParam(QStringLiteral("CLIENTE2"), r.codiceCliente);
    q.SetParam(QStringLiteral("CICLO"), r.ciclo);
    q.SetParam(QStringLiteral("CICLO2"), r.ciclo);
    q.ExecSQL();
    q.Close();
}

std::optional<StatoPreventivo> LeggiStatoPreventivo(IBQuery &q, const DescrittoreDocumento &d, qint64 id)
{
    q.Close();
    q.SQL = {QStringLiteral("SELECT"), QStringLiteral("  STATODOCUMENTO,DURATAPIANO,PERIODCONTROLLI"),
             QStringLiteral("FROM"),   QStringLiteral("  ") + d.Testata(),
             QStringLiteral("WHERE"),  QStringLiteral("  ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    std::optional<StatoPreventivo> stato;
    // Only NULL counts as missing: a duration or period of 0 is present.
    if (!q.Eof())
        stato = StatoPreventivo{q.Fields(0).AsString(), q.Fields(1).IsNull(), q.Fields(2).IsNull()};
    q.Close();
    return stato;
}

// COUNT gives one row even when nothing matches, so the field is read without testing Eof. A
// result of 0 means RibaltaPreventivo would neither raise nor insert anything.
int RigheDaRibaltare(IBQuery &q, const RichiestaRibaltamento &r)
{
    q.Close();
    q.SQL = {QStringLiteral("SELECT"),
             QStringLiteral("  COUNT(*) AS TOT"),
             QStringLiteral("FROM"),
             QStringLiteral("  ") + r.tabellaRighe + QStringLiteral(" A"),
             QStringLiteral("  INNER JOIN PRESTSTD B ON"),
             QStringLiteral("  A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE"),
             QStringLiteral("WHERE"),
             QStringLiteral("  A.IDFATTURA=:ID")};
    if (r.soloUrgenti)
        q.SQL << QStringLiteral("  AND") << QStringLiteral("  A.URGENTE=1");
    q.SetParam(QStringLiteral("ID"), r.idPreventivo);
    q.Open();
    const int utili = q.Fields(0).AsInteger();
    q.Close();
    return utili;
}

} // namespace curavel
