/*
 * Turns the text typed in a search field into a parametrised query over clients, doctors or
 * services, and answers small lookups: a new ID, the operators' names, a patient, a doctor, a
 * service in a price list. The ID and the names are read in the caller's transaction, so an
 * IBError reaches the caller. The last four functions go through inIsolamento, which opens its own
 * snapshot and turns an IBError into an empty answer. Their callers therefore can't tell a missing
 * row from a failed read, except by the warning in the log.
 */
#include "registries/OperazioniPrestazioniConsigliate.h"

#include <QDebug>
#include <QStringList>
#include <utility>
#include <vector>

#include "foundation/Utilita.h"
#include "patients/SchedaClienti.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// A typed text as the searches compare it: letters a to z raised, apostrophes as "´".
QString testoRicerca(const QString &t)
{
    // Only plain a to z are raised, so an accented letter stays as typed: "d'angelo" becomes
    // "D´ANGELO", while the "è" of "caffè" is left alone.
    QString s = ApostrofoInAcuto(t);
    for (QChar &c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

// A text bound against a code column, widened so that a longer text simply matches nothing.
QString largo(const char *parametro)
{
    return QStringLiteral("CAST(:%1 AS VARCHAR(255))").arg(QLatin1String(parametro));
}

// A decoding in a fresh private snapshot of the archive; nothing when the read fails.
template <typename Lettura>
auto inIsolamento(IBDatabase *db, Lettura leggi) -> decltype(leggi(static_cast<IBTransaction *>(nullptr)))
{
    try {
        // The snapshot lives until the return has built its value, so leggi must return data of
        // its own and nothing that still points into the transaction.
        LetturaIsolata lettura(db);
        return leggi(&lettura.Transazione());
    } catch (const IBError &e) {
        qWarning().noquote() << "Prestazioni consigliate: decodifica non letta:" << e.Messaggio();
        return std::nullopt;
    }
}

} // namespace

QString NuovoIdPrestazioneConsigliata(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // A generator moves on outside transaction control: an ID taken here is not given back by a
    // rollback, so gaps in the numbering are normal. RDB$DATABASE serves as the table with exactly
    // one row.
    q.SQL = {QStringLiteral("SELECT GEN_ID(IDPRESTAZCONSIGLIATECOUNTER,1) AS IDPRESTCONS"),
             QStringLiteral("FROM RDB$DATABASE")};
    q.Open();
    return q.Fields(0).AsString();
}

std::map<QString, QString> NomiOperatori(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CODICE,NOMEUTENTE FROM UTENTI"), QStringLiteral("ORDER BY CODICE")};
    std::map<QString, QString> nomi;
    for (q.Open(); !q.Eof(); q.Next())
        nomi[q.Fields(0).AsString()] = q.Fields(1).AsString();
    return nomi;
}

void PreparaRicercaConsigliate(IBQuery &q, const RicercaConsigliate &r)
{
    using Campo = RicercaConsigliate::Campo;
    QStringList sql;
    QString ordine, filtro;
    // An empty text counts as no filter, even while a field holds the focus.
    const bool conTesto = r.campo != Campo::Nessuno && !r.testo.isEmpty();
    // Adds the condition and sets the pattern and the order together. A filled filtro therefore
    // also means that :TESTO is in the SQL, which the binding at the end relies on.
    auto condizione = [&](const QString &colonna) {
        sql << "AND(UPPER(" + colonna + ") LIKE " + largo("TESTO") + ")";
        filtro = "%" + testoRicerca(r.testo) + "%";
        ordine = "ORDER BY " + colonna;
    };
    QString professionista;
    switch (r.elenco) {
    case RicercaConsigliate::Elenco::Clienti:
        sql = {QStringLiteral("SELECT * FROM CLIENTI"), QStringLiteral("WHERE (CODICE IS NOT NULL)")};
        ordine = QStringLiteral("ORDER BY CODICE");
        // A focused name field with no text still changes the order to RAGSOC, without narrowing
        // the rows.
        if (r.campo == Campo::Codice && conTesto)
            condizione(QStringLiteral("CODICE"));
        else if (r.campo == Campo::Nome && conTesto)
            condizione(QStringLiteral("RAGSOC"));
        else if (r.campo == Campo::Nome)
            ordine = QStringLiteral("ORDER BY RAGSOC");
        break;
    case RicercaConsigliate::Elenco::Medici:
        sql = {QStringLiteral("SELECT * FROM PROFAPP WHERE (CODICE IS NOT NULL)")};
        ordine = QStringLiteral("ORDER BY CODICE");
        if (conTesto)
            condizione(r.campo == Campo::Codice ? QStringLiteral("CODICE") : QStringLiteral("DESCRIZIONE"));
        break;
    case RicercaConsigliate::Elenco::Prestazioni:
        sql = {QStringLiteral("SELECT * FROM PRESTAZ"), QStringLiteral("WHERE (CODICEPROFESSIONISTA IS NOT NULL)")};
        // Copied only for this list, so that :PROFESSIONISTA is never bound for clients or
        // doctors, whose SQL lacks it.
        professionista = r.professionista;
        if (!professionista.isEmpty())
            sql << "AND(CODICEPROFESSIONISTA=" + largo("PROFESSIONISTA") + ")";
        if (r.campo == Campo::Codice && conTesto)
            condizione(QStringLiteral("CODICEPRESTAZIONE"));
        // Set after condizione on purpose: it replaces the order by service code alone that
        // condizione has just chosen.
        ordine = QStringLiteral("ORDER BY CODICEPROFESSIONISTA,CODICEPRESTAZIONE");
        break;
    }
    sql << ordine;
    q.SQL = sql;
    if (!filtro.isEmpty())
        q.SetParam(QStringLiteral("TESTO"), filtro);
    if (!professionista.isEmpty())
        q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
}

std::optional<QString> CollegamentoMedico(IBDatabase *db, const QString &medico)
{
    // Nothing means no doctor was read; a doctor read with no link gives a present but empty text.
    const auto p = MedicoConsigliate(db, medico);
    return p ? std::optional<QString>(p->codiceCollegamento) : std::nullopt;
}

std::optional<QString> NomePaziente(IBDatabase *db, const QString &codice)
{
    return inIsolamento(db, [&](IBTransaction *tr) { return RagioneSocialeCliente(db, tr, codice); });
}

std::optional<DatiProfiloAgenda> MedicoConsigliate(IBDatabase *db, const QString &codice)
{
    return inIsolamento(db, [&](IBTransaction *tr) { return ProfiloAgenda(db, tr, codice); });
}

bool PrestazioneNelListino(IBDatabase *db, const QString &professionista, const QString &prestazione)
{
    // The description itself is dropped, its presence is the answer. A failed read also gives
    // false.
    return inIsolamento(db,
                        [&](IBTransaction *tr) { return DescrizionePrestazione(db, tr, professionista, prestazione); })
        .has_value();
}

} // namespace curavel
