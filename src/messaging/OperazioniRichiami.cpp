/*
 * Turns a recall filter or a list of IDs into statements on RICHIAMI and leaves the transaction to
 * the caller. The criteri function builds one set of WHERE lines and values, used both for the
 * list on screen and for locking and reading the same choice. The batch functions take their IDs
 * 200 at a time, with segnaposti and lega keeping the statement text the same for each batch.
 * Locks come from an update that sets ID to itself and last until the caller ends the transaction.
 */
#include "messaging/OperazioniRichiami.h"

#include <utility>
#include <vector>

#include "foundation/CriteriRicerca.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

using Parametri = std::vector<std::pair<QString, QVariant>>;

// The WHERE lines of the filter, with their values.
QStringList criteri(const FiltroRichiami &f, Parametri &parametri)
{
    // This condition supplies the WHERE, so each later line can start with AND whichever filters
    // are filled.
    QStringList sql = {QStringLiteral("WHERE (ID IS NOT NULL)")};
    if (f.inizio) {
        sql << QStringLiteral("AND(DATARICHIAMO>=:INIZIO)");
        parametri.emplace_back(QStringLiteral("INIZIO"), *f.inizio);
    }
    if (f.fine) {
        sql << QStringLiteral("AND(DATARICHIAMO<=:FINE)");
        parametri.emplace_back(QStringLiteral("FINE"), *f.fine);
    }
    // codes are matched as contained text, like names
    const std::pair<const QString *, const char *> contiene[] = {{&f.codiceProfessionista, "CODICEPROFESSIONISTA"},
                                                                 {&f.nomeProfessionista, "NOMEPROFESSIONISTA"},
                                                                 {&f.codicePrestazione, "CODICEPRESTAZIONE"},
                                                                 {&f.nomePrestazione, "NOMEPRESTAZIONE"},
                                                                 {&f.codiceCliente, "CODICECLIENTE"},
                                                                 {&f.nomeCliente, "NOMECLIENTE"}};
    int n = 0;
    for (const auto &[testo, colonna] : contiene) {
        if (testo->isEmpty())
            continue;
        // The numbers run over the filled texts alone: with just nomeProfessionista and
        // nomeCliente set they become T0 and T1, and "rossi" is bound as "%ROSSI%".
        const QString nome = QStringLiteral("T%1").arg(n++);
        sql << "AND(UPPER(" + QString::fromLatin1(colonna) + ") LIKE :" + nome + ")";
        parametri.emplace_back(nome, "%" + ApostrofoInAcuto(testo->toUpper()) + "%");
    }
    // The status is bound even when empty, so unlike the texts it has no value that stands for
    // any.
    sql << QStringLiteral("AND(STATUS=:STATUS)");
    parametri.emplace_back(QStringLiteral("STATUS"), f.status);
    return sql;
}

void imposta(IBQuery &q, const QStringList &sql, const Parametri &parametri)
{
    q.SQL = sql;
    for (const auto &[nome, valore] : parametri)
        q.SetParam(nome, valore);
}

// The column order is a contract with letto, which puts fields 0 to 4 by position into the members
// of RichiamoDaInviare.
const QString Colonne = QStringLiteral("SELECT ID,NOMECLIENTE,NUMCELL,EMAIL,TESTOSUGGERITO FROM RICHIAMI");

RichiamoDaInviare letto(const IBQuery &q)
{
    return {q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString(),
            q.Fields(4).AsString()};
}

// Recalls locked, read and marked a batch at a time: one statement per batch,
// its IDs bound; a short batch repeats its last ID, so the statement is
// prepared once.
constexpr int Lotto = 200;

QString segnaposti()
{
    QStringList p;
    for (int i = 0; i < Lotto; ++i)
        p << QStringLiteral(":I%1").arg(i);
    return p.join(',');
}

// The batch must hold at least one ID, since last() is the filler. With 50 IDs, I0 to I49 take
// them and I50 to I199 repeat the fiftieth, which changes nothing in an IN list.
void lega(IBQuery &q, const QStringList &lotto)
{
    for (int i = 0; i < Lotto; ++i)
        q.SetParam(QStringLiteral("I%1").arg(i), lotto.value(i, lotto.last()).toLongLong());
}

} // namespace

// Sets the text and the values; opening q is left to the caller.
void PreparaElencoRichiamiDaInviare(IBQuery &q, const FiltroRichiami &f)
{
    Parametri parametri;
    const QStringList sql = criteri(f, parametri);
    imposta(q, QStringList{QStringLiteral("SELECT * FROM RICHIAMI")} + sql, parametri);
}

// The update runs first, so the rows it took are read when no other transaction can change them
// any more. One query serves both statements, and the values are bound again because the text is
// replaced.
QHash<QString, RichiamoDaInviare> BloccaRichiamiFiltro(IBTransaction *tr, const FiltroRichiami &f)
{
    Parametri parametri;
    const QStringList sql = criteri(f, parametri);
    IBQuery tutte(nullptr, tr->DefaultDatabase(), tr);
    imposta(tutte, QStringList{QStringLiteral("UPDATE RICHIAMI SET ID=ID")} + sql, parametri);
    tutte.ExecSQL();
    tutte.Close();
    imposta(tutte, QStringList{Colonne} + sql, parametri);
    QHash<QString, RichiamoDaInviare> letti;
    for (tutte.Open(); !tutte.Eof(); tutte.Next())
        letti.insert(tutte.Fields(0).AsString(), letto(tutte));
    return letti;
}

// Recalls read in earlier batches stay in letti when a later batch is refused, so look at the
// returned ID before using letti. An empty ID list runs no statement and returns an empty string.
QString BloccaRichiami(IBTransaction *tr, const QStringList &id, QHash<QString, RichiamoDaInviare> &letti)
{
    IBQuery blocca(nullptr, tr->DefaultDatabase(), tr);
    blocca.SQL = {"UPDATE RICHIAMI SET ID=ID WHERE ID IN (" + segnaposti() + ")"};
    IBQuery leggi(nullptr, tr->DefaultDatabase(), tr);
    leggi.SQL = {Colonne, "WHERE ID IN (" + segnaposti() + ")"};
    // With 450 IDs the batches start at 0, 200 and 400, and the last one holds 50.
    for (qsizetype inizio = 0; inizio < id.size(); inizio += Lotto) {
        const QStringList lotto = id.mid(inizio, Lotto);
        try {
            lega(blocca, lotto);
            blocca.ExecSQL();
        } catch (const IBError &) {
            // the failed statement changed nothing: each of the batch, to name the one held
            QString tenuto = lotto.first();
            IBQuery prova(nullptr, tr->DefaultDatabase(), tr);
            prova.SQL = {QStringLiteral("UPDATE RICHIAMI SET ID=ID WHERE ID=:ID")};
            // The rows that succeed here stay locked in the same transaction until the caller ends
            // it.
            for (const QString &uno : lotto) {
                try {
                    prova.SetParam(QStringLiteral("ID"), uno.toLongLong());
                    prova.ExecSQL();
                } catch (const IBError &) {
                    tenuto = uno;
                    break;
                }
            }
            return tenuto;
        }
        leggi.Close();
        lega(leggi, lotto);
        for (leggi.Open(); !leggi.Eof(); leggi.Next())
            letti.insert(leggi.Fields(0).AsString(), letto(leggi));
        leggi.Close();
    }
    return {};
}

void SegnaRichiamiSegnalati(IBTransaction *tr, const QStringList &id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE RICHIAMI SET"), QStringLiteral("STATUS='SEGNALATO',"),
             QStringLiteral("DATAINVIO=:OGGI"), "WHERE ID IN (" + segnaposti() + ")"};
    for (qsizetype inizio = 0; inizio < id.size(); inizio += Lotto) {
        // The day comes from the workstation's clock, not from the server as CURRENT_DATE would.
        q.SetParam(QStringLiteral("OGGI"), QDate::currentDate());
        lega(q, id.mid(inizio, Lotto));
        q.ExecSQL();
    }
}

void SegnaRichiamoSegnalato(IBTransaction *tr, const QString &id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE RICHIAMI SET"), QStringLiteral("STATUS='SEGNALATO',"),
             QStringLiteral("DATAINVIO=:OGGI"), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("OGGI"), QDate::currentDate());
    q.SetParam(QStringLiteral("ID"), id.toLongLong());
    q.ExecSQL();
}

void CriteriRicercaRichiami(const RicercaRichiami &r, QStringList &sql, QString &sommario)
{
    const std::pair<const RicercaRichiami::Giorno *, QString> giorni[] = {
        {&r.creazione, QStringLiteral("DATACREAZIONE")},
        {&r.richiamo, QStringLiteral("DATARICHIAMO")},
        {&r.invio, QStringLiteral("DATAINVIO")}};
    // Both the text and the parsed day are needed: the condition uses the day, the summary the
    // text as typed. A text such as "domani" gives no day and adds neither.
    for (const auto &[giorno, colonna] : giorni)
        if (!giorno->digitato.isEmpty() && giorno->data)
            CriterioUguale(sql, sommario, colonna, LetteraleSQLData(*giorno->data), giorno->digitato);
    CriterioContiene(sql, sommario, QStringLiteral("NOMECLIENTE"), r.paziente);
    CriterioContiene(sql, sommario, QStringLiteral("NOMEPROFESSIONISTA"), r.professionista);
    CriterioContiene(sql, sommario, QStringLiteral("NOMEPRESTAZIONE"), r.prestazione);
    // compared as typed, written as a literal
    if (!r.idLancio.isEmpty())
        CriterioUguale(sql, sommario, QStringLiteral("IDLANCIO"), LetteraleSQL(r.idLancio), r.idLancio);
    CriterioContiene(sql, sommario, QStringLiteral("TITOLOLANCIO"), r.titoloLancio);
}

} // namespace curavel
