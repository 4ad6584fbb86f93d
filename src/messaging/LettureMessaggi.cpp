/*
 * Runs the SELECTs that the recall and reminder windows need and turns their rows into plain
 * values. The client read builds its own query in the transaction it is given. The two agenda
 * reads go through the one query of the caller's LetturaIsolata, so each takes its results out and
 * closes it before returning. Both join day, row and client alike, but only the count drops
 * clients without a recipient.
 */
#include "messaging/LettureMessaggi.h"

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The reminder's recipient: the recall mobile, or the mobile telephone when
// that is missing or an empty text.
const QString Recapito = QStringLiteral("COALESCE(NULLIF(C.CELLRICHIAMIEAVVISI,''),NULLIF(C.TELCEL,''))");

// Both bounds are included by the queries, so the same date twice reads one day. The names must
// match :INIZIO and :FINE in the SQL.
LetturaIsolata::Parametri intervallo(const QDate &inizio, const QDate &fine)
{
    return {{QStringLiteral("INIZIO"), inizio}, {QStringLiteral("FINE"), fine}};
}

} // namespace

std::optional<RecapitiCliente> LeggiRecapitiCliente(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    // The cast types the parameter by itself, not by the width of the CODICE column.
    q.SQL = {QStringLiteral("SELECT RAGSOC,TELCEL,TELAB,EMAIL FROM CLIENTI"),
             QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // Fields are taken by position: the SELECT's order must stay that of the struct's members.
    return RecapitiCliente{q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                           q.Fields(3).AsString()};
}

// The inner query keeps one row per day and client with several appointments, and the outer one
// counts those rows: three appointments on Monday and two on Tuesday for one client give 2, not 5.
int GiorniClienteDoppi(LetturaIsolata &lettura, const QDate &inizio, const QDate &fine, bool soloConsensi)
{
    QStringList conta = {QStringLiteral("SELECT COUNT(*) AS TOT FROM("),
                         QStringLiteral("SELECT A.DATA,B.CODICECLIENTE"),
                         QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
                         QStringLiteral("(A.ID=B.IDSCHEDA)"),
                         QStringLiteral("LEFT JOIN CLIENTI C ON"),
                         QStringLiteral("(B.CODICECLIENTE=C.CODICE)"),
                         QStringLiteral("WHERE (A.DATA>=:INIZIO)"),
                         QStringLiteral("AND(A.DATA<=:FINE)"),
                         QStringLiteral("AND(B.CODICECLIENTE IS NOT NULL)"),
                         "AND(" + Recapito + " IS NOT NULL)"};
    // Still part of the WHERE, so it must come before GROUP BY; a null consent fails the
    // comparison too.
    if (soloConsensi)
        conta << QStringLiteral("AND(C.CONSENSO2AVVISOVISITE='1')");
    conta << QStringLiteral("GROUP BY A.DATA,B.CODICECLIENTE") << QStringLiteral("HAVING COUNT(*)>1)");
    // A COUNT without grouping returns one row even for an empty range, hence no Eof test.
    const int doppi = lettura.Apri(conta, intervallo(inizio, fine)).Fields(0).AsInteger();
    lettura.Query().Close();
    return doppi;
}

// Rows lacking a recipient or consent are returned as well, so the caller has to tell them apart.
std::vector<AppuntamentoDaAvvisare> AppuntamentiDaAvvisare(LetturaIsolata &lettura, const QDate &inizio,
                                                           const QDate &fine)
{
    IBQuery &q =
        lettura.Apri({QStringLiteral("SELECT A.DATA,B.CODICECLIENTE,B.COGNOMENOME,"),
                      QStringLiteral("A.CODICEPROFESSIONISTA,B.ORA,"), Recapito + QStringLiteral(" AS RECAPITO,"),
                      QStringLiteral("C.CONSENSO2AVVISOVISITE"), QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
                      QStringLiteral("(A.ID=B.IDSCHEDA)"), QStringLiteral("LEFT JOIN CLIENTI C ON"),
                      QStringLiteral("(B.CODICECLIENTE=C.CODICE)"), QStringLiteral("WHERE (A.DATA>=:INIZIO)"),
                      QStringLiteral("AND(A.DATA<=:FINE)"), QStringLiteral("AND(B.CODICECLIENTE IS NOT NULL)"),
                      QStringLiteral("ORDER BY A.DATA,B.CODICECLIENTE,B.ORA")},
                     intervallo(inizio, fine));
    std::vector<AppuntamentoDaAvvisare> righe;
    for (; !q.Eof(); q.Next())
        righe.push_back({q.Fields(0).AsDate(), q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString(),
                         q.Fields(4).AsTime(), q.Fields(5).AsString(), q.Fields(6).AsString()});
    q.Close();
    return righe;
}

} // namespace curavel
