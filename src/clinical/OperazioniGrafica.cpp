/*
 * Reads a document's rows for the dental chart, giving each the symbol its service has in
 * B_PRESTAZ, and looks up single services there by code. The chart read goes through two isolated
 * reads on the database, while the single lookups use the caller's transaction and call Assicura
 * on it before opening. The two search functions only assemble the SQL text and leave the opening
 * to the caller.
 */
#include "clinical/OperazioniGrafica.h"

#include <QStringList>

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The one field of the first row, started transaction and all; none without a row.
std::optional<QString> primoCampo(IBTransaction *tr, const QStringList &sql, const QString &codice, const QString &nome)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = sql;
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Transaction()->Assicura();
    q.Open();
    // The two outcomes stay apart: no row gives an empty optional, while a row whose field is NULL
    // still gives an optional with a value in it.
    return q.Eof() ? std::nullopt : std::optional<QString>(q.FieldByName(nome).AsString());
}

} // namespace

// ---------------------------------------------------------------- the chart of a document

std::vector<RigaGrafica> LeggiRigheGrafica(IBDatabase *db, const QString &tabellaRighe, qint64 id)
{
    LetturaIsolata righe(db, {});
    IBQuery &qr =
        righe.Apri({QStringLiteral("SELECT"), QStringLiteral("  *"), QStringLiteral("FROM"),
                    QStringLiteral("  ") + tabellaRighe, QStringLiteral("WHERE"), QStringLiteral("  IDFATTURA=:ID")},
                   {{QStringLiteral("ID"), id}});
    // The services have a query of their own because it is closed and reopened inside the loop
    // that is still walking the rows. It is prepared once here and run again with each row's code.
    LetturaIsolata servizi(db, {});
    IBQuery &qs = servizi.Query();
    qs.SQL = {QStringLiteral("SELECT"),      QStringLiteral("  *"),   QStringLiteral("FROM"),
              QStringLiteral("  B_PRESTAZ"), QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")};
    qs.Prepare();

    // The rows table varies by document and is read with SELECT *, so the tooth column may be
    // absent. It is looked for once, before the loop, because asking for it by name is only valid
    // where it exists.
    const bool conDente = qr.IndiceCampo(QStringLiteral("DENTE")) >= 0;
    std::vector<RigaGrafica> letti;
    for (qr.First(); !qr.Eof(); qr.Next()) {
        RigaGrafica r;
        r.dente = conDente ? qr.FieldByName(QStringLiteral("DENTE")).AsString() : QString();
        r.codice = qr.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString();
        r.descrizione = qr.FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
        r.quantita = qr.FieldByName(QStringLiteral("QUANTITA")).AsInteger();
        // Closed before the new code is bound, or the query would still stand on the previous
        // row's service.
        qs.Close();
        qs.SetParam(QStringLiteral("CODICE"), r.codice);
        qs.Open();
        // With no catalogue entry the symbol stays an empty optional, but the row is still added,
        // so the result has as many entries as the document has rows.
        if (!qs.Eof())
            r.simbolo = qs.FieldByName(QStringLiteral("SIMBOLO")).AsString();
        letti.push_back(r);
    }
    qs.Close();
    return letti;
}

// ---------------------------------------------------------------- a service added to the document

std::optional<PrestazioneGrafica> LeggiPrestazioneGrafica(IBTransaction *tr, const QString &codice, int livello)
{
    IBQuery qp(nullptr, tr->DefaultDatabase(), tr);
    // The cast gives the parameter a width of its own instead of the column's, so a code longer
    // than the column finds no row rather than failing when bound.
    qp.SQL = {QStringLiteral("SELECT"), QStringLiteral("  *"),
              QStringLiteral("FROM"),   QStringLiteral("  B_PRESTAZ"),
              QStringLiteral("WHERE"),  QStringLiteral("  CODICE=CAST(:CODICE AS VARCHAR(255))")};
    qp.SetParam(QStringLiteral("CODICE"), codice);
    qp.Transaction()->Assicura();
    qp.Open();
    if (qp.Eof())
        return std::nullopt;
    PrestazioneGrafica p;
    p.nome = qp.FieldByName(QStringLiteral("NOMEPRESTAZIONE")).AsString();
    p.gruppo = qp.FieldByName(QStringLiteral("GRUPPOPRESTAZIONE")).AsString();
    // The array is indexed directly by level, with a null placeholder at 0: level 1 reads
    // PREZZOBASE and level 2 reads PREZZO1. The range test below keeps the placeholder and any
    // index past 4 from being used; such a level leaves the price at its default while name and
    // group are still returned.
    static const char *const colonnePrezzo[] = {nullptr, "PREZZOBASE", "PREZZO1", "PREZZO2", "PREZZO3"};
    if (livello >= 1 && livello <= 4)
        p.prezzo = qp.FieldByName(QString::fromLatin1(colonnePrezzo[livello])).AsImporto();
    qp.Close();
    return p;
}

// ---------------------------------------------------------------- the names beside the codes

std::optional<QString> NomePrestazioneGrafica(IBTransaction *tr, const QString &codice)
{
    return primoCampo(tr,
                      {QStringLiteral("SELECT"), QStringLiteral("  NOMEPRESTAZIONE"), QStringLiteral("FROM"),
                       QStringLiteral("  B_PRESTAZ"), QStringLiteral("WHERE"),
                       QStringLiteral("  CODICE=CAST(:CODICE AS VARCHAR(255))")},
                      codice, QStringLiteral("NOMEPRESTAZIONE"));
}

// ---------------------------------------------------------------- the catalogue's search lists

void PreparaElencoGruppiGrafica(IBQuery &q, const QString &gruppo)
{
    // The condition on CODICEGRUPPO is there even without a filter, so the optional one can be
    // added with a plain AND.
    QStringList sql = {QStringLiteral("SELECT"), QStringLiteral("  *"),
                       QStringLiteral("FROM"),   QStringLiteral("  GRPREST"),
                       QStringLiteral("WHERE"),  QStringLiteral("  CODICEGRUPPO IS NOT NULL")};
    if (!gruppo.isEmpty())
        sql << QStringLiteral("  AND") << QStringLiteral("  CODICEGRUPPO=") + LetteraleSQL(gruppo);
    q.SQL = sql;
}

void PreparaElencoPrestazioniGrafica(IBQuery &q, const FiltroPrestazioniGrafica &f)
{
    QStringList sql = {QStringLiteral("SELECT"),      QStringLiteral("  *"),   QStringLiteral("FROM"),
                       QStringLiteral("  B_PRESTAZ"), QStringLiteral("WHERE"), QStringLiteral("  ID IS NOT NULL")};
    // Appends one condition, with its AND in front. This works for any combination of filters
    // because the base text already ends in a condition: a code and a name give ID IS NOT NULL AND
    // CODICE=... AND NOMEPRESTAZIONE CONTAINING ..., and no filter at all lists every service with
    // an ID.
    auto e = [&sql](const QString &condizione) { sql << QStringLiteral("  AND") << QStringLiteral("  ") + condizione; };
    if (!f.codice.isEmpty())
        e(QStringLiteral("CODICE=") + LetteraleSQL(f.codice));
    // CONTAINING finds the text anywhere in the name and ignores case, unlike the exact
    // comparisons used for code and group.
    if (!f.nome.isEmpty())
        e(QStringLiteral("NOMEPRESTAZIONE CONTAINING ") + LetteraleSQL(f.nome));
    if (!f.gruppo.isEmpty())
        e(QStringLiteral("GRUPPOPRESTAZIONE=") + LetteraleSQL(f.gruppo));
    if (f.aggiornamento)
        e(QStringLiteral("DATAULTIMOAGGIORNAMENTO=") + LetteraleSQLData(*f.aggiornamento));
    q.SQL = sql;
}

} // namespace curavel
