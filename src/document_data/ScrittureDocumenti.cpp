#include "document_data/ScrittureDocumenti.h"

#include "document_data/TipiDocumento.h"
#include "platform/IBDatabase.h"

namespace curavel {

void AssociaPianoTerapie(IBTransaction *tr, qint64 idFattura, std::optional<qint64> piano)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE FATTURE SET"), QStringLiteral("   PIANOTERAPIE=:PIANO"), QStringLiteral("WHERE"),
             QStringLiteral("   ID=:ID")};
    q.SetParam(QStringLiteral("PIANO"), piano ? QVariant(*piano) : QVariant());
    q.SetParam(QStringLiteral("ID"), idFattura);
    q.ExecSQL();
}

namespace {

const DescrittoreDocumento &descrittore(int tipo)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (!d)
        throw IBError(QStringLiteral("Errore interno: tipo documento non valido (%1)").arg(tipo), 0, {});
    return *d;
}

// An update or deletion by a document's key, with the rows it touched; a
// correction that touched none leaves its statement in "Errore.sql".
qint64 perChiave(IBTransaction *tr, const QStringList &sql, qint64 id, const QString &professionista = {})
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = sql;
    q.SetParam(QStringLiteral("ID"), id);
    if (!professionista.isNull())
        q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.ExecSQL();
    const qint64 righe = q.RowsAffected();
    if (righe == 0 && !professionista.isNull())
        q.ScriviErrore();
    return righe;
}

} // namespace

void EliminaRigheDocumento(IBTransaction *tr, int tipo, qint64 id)
{
    perChiave(tr,
              {QStringLiteral("DELETE FROM %1").arg(descrittore(tipo).Righe()), QStringLiteral("WHERE IDFATTURA=:ID")},
              id);
}

bool EliminaTestataDocumento(IBTransaction *tr, int tipo, qint64 id)
{
    return perChiave(
               tr, {QStringLiteral("DELETE FROM %1").arg(descrittore(tipo).Testata()), QStringLiteral("WHERE ID=:ID")},
               id) == 1;
}

bool CorreggiProfessionistaDocumento(IBTransaction *tr, const QString &testata, qint64 id,
                                     const QString &professionista)
{
    for (int tipo = 0; Descrittore(tipo); ++tipo)
        if (Descrittore(tipo)->Testata() == testata)
            return perChiave(tr,
                             {QStringLiteral("UPDATE %1 SET").arg(testata),
                              QStringLiteral("CODICEPROFESSIONISTA=:PROFESSIONISTA"), QStringLiteral("WHERE (ID=:ID)")},
                             id, professionista) == 1;
    throw IBError(QStringLiteral("Errore interno: %1 non è una tabella di documenti").arg(testata), 0, {});
}

} // namespace curavel
