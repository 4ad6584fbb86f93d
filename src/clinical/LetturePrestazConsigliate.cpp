/*
 * Reads a document's date, number and client, then prepares the two lists that depend on them: the
 * client's open recommendations, and the services recorded under that date and number. The two
 * list functions set the SQL and parameters on a query the caller owns and do not open it. A
 * recommendation is open while its executing doctor, execution date and execution number are all
 * NULL. The list and the later check of chosen IDs both spell out these three conditions, so they
 * must change together.
 */
#include "clinical/LetturePrestazConsigliate.h"

#include "document_data/TipiDocumento.h"
#include "platform/IBDatabase.h"

namespace curavel {

std::optional<TestataDaAssociare> LeggiTestataDaAssociare(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The table name is joined into the text because SQL cannot bind an identifier as a parameter;
    // only the ID is bound.
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA,CODICECLIENTE"), QStringLiteral("FROM ") + d.Testata(),
             QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return TestataDaAssociare{q.Fields(0).AsDate(), q.Fields(1).AsString(), q.Fields(2).AsString()};
}

void PreparaElencoPrestazConsigliate(IBQuery &q, const QString &cliente, const QString &ditta)
{
    q.SQL = {QStringLiteral("SELECT ID,CODICEPRESTAZCONSIGLIATA,NOMEMEDICOCONSIGLIATO,"),
             QStringLiteral("CODICEMEDICOCONSIGLIATO,NOMEMEDICOINSERIMENTO"),
             QStringLiteral("FROM PRESTAZCONSIGLIATE"),
             QStringLiteral("WHERE (CODICEPAZIENTE=:CLIENTE)"),
             QStringLiteral("AND(DITTADESTINAZIONE=:DITTA)"),
             QStringLiteral("AND(CODICEMEDICOESECUZIONE IS NULL)"),
             QStringLiteral("AND(DATARIFESECUZIONE IS NULL)AND(NUMERORIFESECUZIONE IS NULL)"),
             QStringLiteral("ORDER BY ID")};
    q.SetParam(QStringLiteral("CLIENTE"), cliente);
    q.SetParam(QStringLiteral("DITTA"), ditta);
}

std::vector<qint64> PrestazConsigliateNonAperte(IBTransaction *tr, const std::vector<qint64> &id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT 1 FROM PRESTAZCONSIGLIATE"), QStringLiteral("WHERE (ID=:ID)"),
             QStringLiteral("AND(CODICEMEDICOESECUZIONE IS NULL)"),
             QStringLiteral("AND(DATARIFESECUZIONE IS NULL)AND(NUMERORIFESECUZIONE IS NULL)")};
    std::vector<qint64> chiuse;
    for (const qint64 i : id) {
        // One query serves every ID, so it is closed before the next value is bound. A deleted row
        // fails the test just like a carried out one: for 5, 7, 9 with 7 carried out and 9
        // deleted, the result is 7, 9, in input order.
        q.Close();
        q.SetParam(QStringLiteral("ID"), i);
        q.Open();
        if (q.Eof())
            chiuse.push_back(i);
    }
    q.Close();
    return chiuse;
}

void PreparaElencoPrestazioniDocumento(IBQuery &q, const DescrittoreDocumento &d, const QDate &data,
                                       const QString &numero)
{
    // The left joins keep a document that has no matching row, professional or price list entry;
    // those columns are then NULL. Only rows with the same service code as the header are joined.
    q.SQL = {QStringLiteral("SELECT A.CODICEPRESTAZIONE,B.DESCRIZIONE AS MEDICOPRESTAZIONE,"),
             QStringLiteral("B.CODICE,C.QUANTITA,C.PREZZOUNITARIO,C.IMPORTO,D.PERCENTUALE"),
             QStringLiteral("FROM ") + d.Testata() + QStringLiteral(" A LEFT JOIN PROFAPP B ON"),
             QStringLiteral("(A.CODICEPROFESSIONISTA=B.CODICECOLLEGAMENTO)"),
             QStringLiteral("LEFT JOIN ") + d.Righe() + QStringLiteral(" C ON"),
             QStringLiteral("(A.ID=C.IDFATTURA)"),
             QStringLiteral("AND(A.CODICEPRESTAZIONE=C.CODICEPRESTAZIONE)"),
             QStringLiteral("LEFT JOIN PRESTAZ D ON"),
             QStringLiteral("(A.CODICEPROFESSIONISTA=D.CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(A.CODICEPRESTAZIONE=D.CODICEPRESTAZIONE)"),
             QStringLiteral("WHERE (A.DATAFATTURA=:DATA)"),
             QStringLiteral("AND(A.NFATTURA STARTING WITH :NUMERO)"),
             QStringLiteral("AND(A.CODICEPRESTAZIONE IS NOT NULL)"),
             QStringLiteral("ORDER BY A.NFATTURA,C.NRIGA")};
    // An invalid date is bound as NULL, which equals nothing, so the list comes out empty.
    q.SetParam(QStringLiteral("DATA"), data.isValid() ? QVariant(data) : QVariant());
    q.SetParam(QStringLiteral("NUMERO"), numero);
}

} // namespace curavel
