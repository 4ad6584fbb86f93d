/*
 * Builds the statements on MACPRES, where a row ties a machine to a service. The look-up, the
 * insert and the single deletion create their own query on the transaction received. The other two
 * use a query passed in: the list is only prepared, its opening left to the caller, while the
 * deletion of a machine's links is executed at once.
 */
#include "registries/OperazioniMacchine.h"

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// A statement on one link of MACPRES, its two keys bound.
void suLegame(IBQuery &q, const QString &inizio, const QString &macchina, const QString &prestazione)
{
    // Both keys are in the condition, so a DELETE given as the beginning touches just the one
    // link.
    q.SQL = {inizio, QStringLiteral("WHERE (CODICEMACCHINA=:MACCHINA)"),
             QStringLiteral("AND(CODICEPRESTAZIONE=:PRESTAZIONE)")};
    q.SetParam(QStringLiteral("MACCHINA"), macchina);
    q.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
}

} // namespace

void PreparaPrestazioniMacchina(IBQuery &q, const QString &macchina)
{
    // The LEFT JOIN keeps a link whose service is no longer in PRESTSTD; it is listed with a null
    // description.
    q.SQL = {QStringLiteral("SELECT A.CODICEPRESTAZIONE,B.DESCRIZIONEPRESTAZIONE"),
             QStringLiteral("FROM MACPRES A LEFT JOIN PRESTSTD B ON"),
             QStringLiteral("(A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE)"),
             macchina.isEmpty() ? QStringLiteral("WHERE (A.CODICEMACCHINA IS NULL)")
                                : QStringLiteral("WHERE (A.CODICEMACCHINA=:MACCHINA)"),
             QStringLiteral("ORDER BY A.CODICEPRESTAZIONE")};
    // Bound under the same test that chose the condition: the text for an empty code has no such
    // parameter.
    if (!macchina.isEmpty())
        q.SetParam(QStringLiteral("MACCHINA"), macchina);
}

bool PrestazioneCollegata(IBTransaction *tr, const QString &macchina, const QString &prestazione)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    suLegame(q, QStringLiteral("SELECT * FROM MACPRES"), macchina, prestazione);
    q.Open();
    return !q.Eof();
}

void CollegaPrestazione(IBTransaction *tr, const QString &macchina, const QString &prestazione)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("INSERT INTO MACPRES(CODICEMACCHINA,"), QStringLiteral("CODICEPRESTAZIONE) VALUES("),
             QStringLiteral(":MACCHINA,"), QStringLiteral(":PRESTAZIONE)")};
    q.SetParam(QStringLiteral("MACCHINA"), macchina);
    q.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
    q.ExecSQL();
}

void ScollegaPrestazione(IBTransaction *tr, const QString &macchina, const QString &prestazione)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    suLegame(q, QStringLiteral("DELETE FROM MACPRES"), macchina, prestazione);
    q.ExecSQL();
}

void EliminaPrestazioniMacchina(IBQuery *q, const QString &macchina)
{
    // The query comes from the caller and may still be open, so it is closed before its text
    // changes.
    q->Close();
    q->SQL = {QStringLiteral("DELETE FROM MACPRES"), QStringLiteral("WHERE (CODICEMACCHINA=:CHIAVE)")};
    q->SetParam(QStringLiteral("CHIAVE"), macchina);
    q->ExecSQL();
}

} // namespace curavel
