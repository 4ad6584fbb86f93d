/*
 * Builds the statements that list clients, whole or filtered, and counts the clients that refer to
 * a person. The two searches prepare the typed text alike, in capitals, with its apostrophes
 * converted and "%" at both ends, so it matches anywhere in the column. The list functions only
 * fill the query; the count opens its own.
 */
#include "patients/ElenchiClienti.h"

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

void PreparaElencoClienti(IBQuery &q) { q.SQL = {QStringLiteral("SELECT * FROM CLIENTI")}; }

void PreparaElencoClientiPerColonna(IBQuery &q, ColonnaRicercaClienti colonna, const QString &testo)
{
    const QString nome = colonna == ColonnaRicercaClienti::Codice ? QStringLiteral("CODICE") : QStringLiteral("RAGSOC");
    q.SQL = {QStringLiteral("SELECT * FROM CLIENTI")};
    if (!testo.isEmpty()) {
        // The column name comes from the enum, so only the typed text has to travel as a
        // parameter: "ab" is sent as "%AB%".
        q.SQL << QStringLiteral("WHERE %1 LIKE CAST(:FILTRO AS VARCHAR(255))").arg(nome);
        q.SetParam(QStringLiteral("FILTRO"), QLatin1Char('%') + ApostrofoInAcuto(testo.toUpper()) + QLatin1Char('%'));
    }
    q.SQL << QStringLiteral("ORDER BY ") + nome;
}

void PreparaElencoClientiPerNominativo(IBQuery &q, const QString &testo)
{
    QStringList sql = {QStringLiteral("SELECT * FROM CLIENTI")};
    if (!testo.isEmpty())
        sql << "WHERE UPPER(RAGSOC) LIKE " + LetteraleSQL("%" + ApostrofoInAcuto(testo.toUpper()) + "%");
    q.SQL = sql;
}

int ClientiDellaPersona(IBTransaction *tr, const QString &persona)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT COUNT(*) FROM CLIENTI"),
             QStringLiteral("WHERE (INVIATODA=:INVIATODA) OR (MEDICOCURANTE=:MEDICOCURANTE)")};
    // One person fills both parameters; a client naming them in both columns is still one row and
    // counts once.
    q.SetParam(QStringLiteral("INVIATODA"), persona);
    q.SetParam(QStringLiteral("MEDICOCURANTE"), persona);
    q.Open();
    return int(q.Fields(0).AsInt64());
}

} // namespace curavel
