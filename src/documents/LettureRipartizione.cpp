/*
 * Reads one document's row by its ID from the table named by the kind's descriptor: the total
 * alone, or the total with the professional's code and name. Both functions return no value when
 * the document does not exist.
 */
#include "documents/LettureRipartizione.h"

#include "document_data/TipiDocumento.h"
#include "platform/IBDatabase.h"

namespace curavel {

std::optional<Importo> TotaleImportiDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                              qint64 id)
{
    IBQuery q(nullptr, db, tr);
    // A parameter cannot stand for a table name, so that goes into the text, while the ID is
    // bound.
    q.SQL = {QStringLiteral("SELECT TOTALEIMPORTI"), QStringLiteral("FROM %1").arg(d.Testata()),
             QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    tr->Assicura();
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return q.FieldByName(QStringLiteral("TOTALEIMPORTI")).AsImporto();
}

std::optional<ProfessionistaDocumento> LeggiProfessionistaDocumento(IBDatabase *db, IBTransaction *tr,
                                                                    const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    // The left join keeps a document whose professional has no row in PROFESS: code and total
    // still come back. An inner join would make that document look missing.
    q.SQL = {QStringLiteral("SELECT A.CODICEPROFESSIONISTA,B.RAGSOC,A.TOTALEIMPORTI"),
             QStringLiteral("FROM %1 A LEFT JOIN PROFESS B ON").arg(d.Testata()),
             QStringLiteral("(A.CODICEPROFESSIONISTA=B.CODICE)"), QStringLiteral("WHERE A.ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    tr->Assicura();
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return ProfessionistaDocumento{q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString(),
                                   q.FieldByName(QStringLiteral("RAGSOC")).AsString(),
                                   q.FieldByName(QStringLiteral("TOTALEIMPORTI")).AsImporto()};
}

} // namespace curavel
