#include "document_data/ScrittureDocumenti.h"

#include "document_data/TipiDocumento.h"
#include "foundation/Utilita.h"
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

void AggiungiRigaDocumento(IBTransaction *tr, int tipo, qint64 id, const RigaDaAggiungere &r)
{
    const QString tabellaRighe = descrittore(tipo).Righe();
    // the next number after the highest, so that a gap left by a deleted row is never filled twice
    IBQuery qi(nullptr, tr->DefaultDatabase(), tr);
    qi.SQL = {QStringLiteral("INSERT INTO ") + tabellaRighe + QStringLiteral("("),
              QStringLiteral("IDFATTURA,"),
              QStringLiteral("NRIGA,"),
              QStringLiteral("QUANTITA,"),
              QStringLiteral("DESCRIZIONE,"),
              QStringLiteral("PREZZOUNITARIO,"),
              QStringLiteral("IMPORTO,"),
              QStringLiteral("CODICEPRESTAZIONE,"),
              QStringLiteral("DENTE,"),
              QStringLiteral("LIVELLOTARIFFA,"),
              QStringLiteral("CODICEGRUPPO"),
              QStringLiteral(")"),
              QStringLiteral("VALUES("),
              QStringLiteral("  :ID,"),
              QStringLiteral("("),
              QStringLiteral("  SELECT"),
              QStringLiteral("    COALESCE(MAX(NRIGA), 0)+1"),
              QStringLiteral("  FROM"),
              QStringLiteral("    ") + tabellaRighe,
              QStringLiteral("  WHERE"),
              QStringLiteral("    IDFATTURA=:ID"),
              QStringLiteral("),"),
              QStringLiteral("1,"),
              QStringLiteral(":DESCRIZIONE,"),
              QStringLiteral(":PREZZO,"),
              QStringLiteral(":IMPORTO,"),
              QStringLiteral(":CODICE,"),
              QStringLiteral(":DENTE,"),
              QStringLiteral(":LIVELLO,"),
              QStringLiteral(":GRUPPO"),
              QStringLiteral(")")};
    qi.SetParam(QStringLiteral("ID"), QVariant::fromValue(id));
    qi.SetParam(QStringLiteral("DESCRIZIONE"), TestoONull(r.descrizione));
    qi.SetParam(QStringLiteral("PREZZO"), r.prezzo);
    qi.SetParam(QStringLiteral("IMPORTO"), r.importo);
    qi.SetParam(QStringLiteral("CODICE"), r.codice);
    qi.SetParam(QStringLiteral("DENTE"), TestoONull(r.dente));
    qi.SetParam(QStringLiteral("LIVELLO"), TestoONull(r.livello));
    qi.SetParam(QStringLiteral("GRUPPO"), TestoONull(r.gruppo));
    qi.ExecSQL();
}

void SegnaPreventivoAccettato(IBTransaction *tr, int tipo, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE ") + descrittore(tipo).Testata() + QStringLiteral(" SET"),
             QStringLiteral("STATODOCUMENTO='ACCETTATO'"), QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

} // namespace curavel
