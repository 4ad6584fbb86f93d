/*
 * Three read queries behind the room occupancy picture, run on the caller's database and
 * transaction. Each function builds its own IBQuery, binds the parameters before Open, and copies
 * the rows into plain structs, so the results do not depend on the query once it returns. Fields
 * are read by position, so the order of a SELECT list and the Fields indexes below it must change
 * together.
 */
#include "agenda/OccupazioneStanze.h"

#include "platform/IBDatabase.h"

namespace curavel {

std::vector<StanzaOccupazione> StanzeOccupazione(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT CODICE,DESCRIZIONE FROM STANZE"), QStringLiteral("ORDER BY DESCRIZIONE")};
    q.Open();
    std::vector<StanzaOccupazione> stanze;
    for (; !q.Eof(); q.Next())
        stanze.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsString()});
    return stanze;
}

std::vector<OraOccupata> OreOccupate(IBDatabase *db, IBTransaction *tr, const QDate &giorno)
{
    IBQuery q(nullptr, db, tr);
    // The test on CODICEPRESTAZIONE also drops the sheets without rows that the LEFT JOIN keeps,
    // as their B columns are null. No order is asked for, so callers must not count on one.
    q.SQL = {QStringLiteral("SELECT B.CODICESTANZA,B.ORA"), QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA)"), QStringLiteral("WHERE (A.DATA=:GIORNO)"),
             QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)")};
    q.SetParam(QStringLiteral("GIORNO"), giorno);
    q.Open();
    std::vector<OraOccupata> ore;
    for (; !q.Eof(); q.Next())
        if (!q.Fields(1).IsNull())
            ore.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsTime()});
    return ore;
}

// With dalle 09:00 and alle 10:00, a row at 10:00 belongs to the next span, so adjoining spans
// never share a row. A row without a time fails both comparisons and is not found.
std::optional<AppuntamentoInStanza> PrimoAppuntamentoInStanza(IBDatabase *db, IBTransaction *tr, const QDate &giorno,
                                                              int stanza, const QTime &dalle, const QTime &alle)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT A.CODICEPROFESSIONISTA,B.ORA"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA)"),
             QStringLiteral("WHERE (A.DATA=:GIORNO)"),
             QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"),
             QStringLiteral("AND(B.CODICESTANZA=:STANZA)"),
             QStringLiteral("AND(B.ORA>=:DALLE)"),
             QStringLiteral("AND(B.ORA<:ALLE)"),
             QStringLiteral("ORDER BY B.ORA")};
    q.SetParam(QStringLiteral("GIORNO"), giorno);
    q.SetParam(QStringLiteral("STANZA"), stanza);
    q.SetParam(QStringLiteral("DALLE"), dalle);
    q.SetParam(QStringLiteral("ALLE"), alle);
    q.Open();
    // Only the first row is read, so the ORDER BY is what makes it the earliest; between rows at
    // the same time the query sets no preference.
    if (q.Eof())
        return std::nullopt;
    return AppuntamentoInStanza{q.Fields(0).AsString(), q.Fields(1).AsTime()};
}

} // namespace curavel
