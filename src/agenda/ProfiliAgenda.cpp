/*
 * Read-only queries about the agenda profiles, run on the database and transaction the caller
 * supplies: two gather a column into an ordered list, and two tell whether rows in other tables
 * depend on a profile.
 */
#include "agenda/ProfiliAgenda.h"

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The statement must call its parameter CHIAVE, the name bound here. Asking whether the opened
// query is empty settles the matter without walking through its rows.
bool righeDelProfilo(IBDatabase *db, IBTransaction *tr, const QString &sql, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {sql};
    q.SetParam(QStringLiteral("CHIAVE"), codice);
    q.Open();
    return !q.IsEmpty();
}

} // namespace

QStringList ClassificazioniProfiliAgenda(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT DESCRIZIONE"), QStringLiteral("FROM C1PAPP"),
             QStringLiteral("ORDER BY DESCRIZIONE")};
    QStringList descrizioni;
    for (q.Open(); !q.Eof(); q.Next())
        descrizioni << q.Fields(0).AsString();
    return descrizioni;
}

QStringList CodiciProfiliAgenda(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT CODICE FROM PROFAPP"), QStringLiteral("ORDER BY CODICE")};
    QStringList codici;
    for (q.Open(); !q.Eof(); q.Next())
        codici << q.Fields(0).AsString();
    return codici;
}

bool ProfiloConSettimanaBase(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    // SETTB holds the profile's code in CODICEPROFESSIONISTA, while PROFCOL below holds it in
    // CODICE.
    return righeDelProfilo(db, tr, QStringLiteral("SELECT * FROM SETTB WHERE CODICEPROFESSIONISTA=:CHIAVE"), codice);
}

bool ProfiloConProfessionistiCollegati(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    return righeDelProfilo(db, tr, QStringLiteral("SELECT * FROM PROFCOL WHERE CODICE=:CHIAVE"), codice);
}

} // namespace curavel
