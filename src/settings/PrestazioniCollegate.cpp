/*
 * Reads, inserts and deletes the rows that tie a professional's main service to a linked one. The
 * single read and the delete share condizioniCollegata, so both address a row by the same pair of
 * professional and main service. The read uses its own isolated query, while the writes run on the
 * transaction received and leave its commit to the caller.
 */
#include "settings/PrestazioniCollegate.h"

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The row of a professional's main service.
void condizioniCollegata(IBQuery &q, const QString &professionista, const QString &principale)
{
    // Appends to the statement already in q, so the SELECT or DELETE must be set first; without
    // this condition the DELETE would empty the table.
    q.SQL << QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)")
          << QStringLiteral("AND(CODICEPRESTPRINCIPALE=:PRINCIPALE)");
    q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("PRINCIPALE"), principale);
}

} // namespace

void PreparaElencoPrestazioniCollegate(IBQuery &q) { q.SQL = {QStringLiteral("SELECT * FROM PRCOLL")}; }

std::optional<QString> PrestazioneCollegataDi(IBDatabase *db, const QString &professionista, const QString &principale)
{
    LetturaIsolata l(db);
    IBQuery &q = l.Query();
    q.SQL = {QStringLiteral("SELECT CODICEPRESTCOLLEGATA FROM PRCOLL")};
    condizioniCollegata(q, professionista, principale);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // Only the first row found is used.
    return q.Fields(0).AsString();
}

void InserisciPrestazioneCollegata(IBTransaction *tr, const PrestazioneCollegata &p)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("INSERT INTO PRCOLL (CODICEPROFESSIONISTA,"),
             QStringLiteral("CODICEPRESTPRINCIPALE,CODICEPRESTCOLLEGATA,PERCENTUALE,"),
             QStringLiteral("TESTOALTERNATIVO) VALUES("),
             QStringLiteral(":PROFESSIONISTA,:PRINCIPALE,:COLLEGATA,:PERCENTUALE,:TESTO)")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), p.professionista);
    q.SetParam(QStringLiteral("PRINCIPALE"), p.principale);
    q.SetParam(QStringLiteral("COLLEGATA"), p.collegata);
    // An absent percentage is bound as a null value, which keeps it distinct from a percentage of
    // zero.
    if (p.percentuale)
        q.SetParam(QStringLiteral("PERCENTUALE"), *p.percentuale);
    else
        q.SetParam(QStringLiteral("PERCENTUALE"), QVariant());
    q.SetParam(QStringLiteral("TESTO"), TestoONull(p.testoAlternativo));
    q.ExecSQL();
}

void EliminaPrestazioneCollegata(IBTransaction *tr, const QString &professionista, const QString &principale)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("DELETE FROM PRCOLL")};
    condizioniCollegata(q, professionista, principale);
    // Deleting a pair that has no row is not an error: the statement just affects nothing.
    q.ExecSQL();
}

} // namespace curavel
