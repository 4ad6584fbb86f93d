// Every write of an appointment's columns: one statement builder, the lock
// released before it, the commit, the history where the change is a booking,
// an edit or a removal; installed for the other areas as ScrittureAppuntamenti().
#include <QTime>
#include <optional>

#include "agenda/DataModuleAgenda.h"
#include "clinical/OperazioniTerapie.h"
#include "foundation/RiferimentiClienti.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The rows hold hours and minutes; an unreadable time is bound as typed, so
// that the statement fails instead of naming another row.
QVariant oraRiga(const QString &ora)
{
    std::optional<QTime> t = FormatiLibreria().StrToTime(ora.trimmed());
    // a time the agenda wrote itself ("hh:mm") whatever the library's separator
    if (!t && QTime::fromString(ora.trimmed(), QStringLiteral("hh:mm")).isValid())
        t = QTime::fromString(ora.trimmed(), QStringLiteral("hh:mm"));
    return t ? QVariant(QTime(t->hour(), t->minute())) : QVariant(ora);
}

// "UPDATE AGERIG SET" and the columns; the names come from the code of the
// areas, never typed; values are bound (legaValori)
QString testaAggiornamento(const ValoriAppuntamento &valori)
{
    QStringList set;
    for (const ValoreAppuntamento &v : valori)
        set << v.colonna + QLatin1Char('=') +
                   (v.espressione.isEmpty() ? QStringLiteral(":V_") + v.colonna : v.espressione);
    return QStringLiteral("UPDATE AGERIG SET ") + set.join(QLatin1Char(','));
}

void legaValori(IBQuery &q, const ValoriAppuntamento &valori)
{
    for (const ValoreAppuntamento &v : valori)
        if (v.espressione.isEmpty())
            q.SetParam(QStringLiteral("V_") + v.colonna, v.valore);
}

// The key the row takes when the values move it (a new time, room or sheet).
std::optional<ChiaveAppuntamento> chiaveDopo(const ChiaveAppuntamento &k, const ValoriAppuntamento &valori)
{
    ChiaveAppuntamento dopo = k;
    bool spostata = false;
    for (const ValoreAppuntamento &v : valori) {
        QVariant *campo = v.colonna == QLatin1String("IDSCHEDA")       ? &dopo.idScheda
                          : v.colonna == QLatin1String("ORA")          ? &dopo.ora
                          : v.colonna == QLatin1String("CODICESTANZA") ? &dopo.codiceStanza
                                                                       : nullptr;
        if (!campo)
            continue;
        *campo = v.colonna == QLatin1String("ORA") && v.valore.typeId() == QMetaType::QString
                     ? oraRiga(v.valore.toString())
                     : v.valore;
        spostata = true;
    }
    return spostata ? std::optional(dopo) : std::nullopt;
}

// The plan lines hold the slot's key: held by a plan's open lines page they
// refuse the move, said as such.
class PianoInUso : public IBError {
public:
    explicit PianoInUso(const IBError &e) : IBError(e) {}
};

qint64 aggiornaRiga(IBTransaction *tr, const ChiaveAppuntamento &k, const ValoriAppuntamento &valori,
                    const QString *cliente)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {testaAggiornamento(valori), QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA)"), QStringLiteral("AND(ORA=:ORA)"),
             QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")};
    // a row that now holds somebody else is left as it is
    if (cliente)
        q.SQL << QStringLiteral("AND(CODICECLIENTE=CAST(:CLIENTE AS VARCHAR(255)))");
    legaValori(q, valori);
    q.SetParam(QStringLiteral("IDSCHEDA"), k.idScheda);
    q.SetParam(QStringLiteral("ORA"), k.ora);
    q.SetParam(QStringLiteral("CODICESTANZA"), k.codiceStanza);
    if (cliente)
        q.SetParam(QStringLiteral("CLIENTE"), *cliente);
    q.ExecSQL();
    return q.RowsAffected();
}

// One row written; a moved row takes the plan lines linked to it along, the
// two undone together when either fails.
qint64 aggiornaConCollegamenti(IBTransaction *tr, const ChiaveAppuntamento &k, const ValoriAppuntamento &valori,
                               const QString *cliente)
{
    const std::optional<ChiaveAppuntamento> dopo = chiaveDopo(k, valori);
    if (!dopo)
        return aggiornaRiga(tr, k, valori, cliente);
    tr->Assicura();
    tr->Savepoint("SPOSTAMENTO");
    try {
        const qint64 n = aggiornaRiga(tr, k, valori, cliente);
        if (n > 0) {
            try {
                SpostaCollegamentiRighe(tr, k, *dopo);
            } catch (const IBError &e) {
                if (e.ConflittoLock())
                    throw PianoInUso(e);
                throw;
            }
        }
        tr->ReleaseSavepoint("SPOSTAMENTO");
        return n;
    } catch (const IBError &) {
        try {
            tr->RollbackToSavepoint("SPOSTAMENTO");
        } catch (const IBError &) {
            // a transaction that cannot go back is rolled back whole by the caller's guard
        }
        throw;
    }
}

// A row the write names and no longer finds, moved or deleted by another
// workstation since this one read it: the write is refused, never told as done.
class RigaSparita : public IBError {
public:
    RigaSparita() : IBError(QStringLiteral("Riga dell'agenda spostata o eliminata nel frattempo"), 0, {}) {}
};

// Another workstation's row, held, changed or gone: no fault of this one.
bool conflitto(const IBError &e) { return e.ConflittoLock() || dynamic_cast<const RigaSparita *>(&e); }

// How a refused write is told: another workstation's row, or a plan's lines.
Esito esitoConflitto(const IBError &e)
{
    return Esito::Avviso(dynamic_cast<const PianoInUso *>(&e) ? PianoAperto : RigaContesa);
}

} // namespace

void TDataModuleAgenda::AggiornaAppuntamento(const RigaAgenda &r, const ValoriAppuntamento &valori)
{
    AggiornaAppuntamenti({r}, valori);
}

void TDataModuleAgenda::AggiornaAppuntamenti(const std::vector<RigaAgenda> &righe, const ValoriAppuntamento &valori)
{
    if (righe.empty())
        return;
    TTabXForm *tx = TabX();
    // curavel-aree: contesto (an appointment's update in the agenda's writes, under the caller's guard)
    IBQuery q(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
    if (chiaveDopo({}, valori)) {
        // a move, row by row: each takes its plan lines along
        for (const RigaAgenda &r : righe)
            if (aggiornaConCollegamenti(q.Transaction(), {r.idScheda, oraRiga(r.ora), r.codiceStanza}, valori,
                                        nullptr) == 0)
                throw RigaSparita();
        return;
    }
    q.SQL = {testaAggiornamento(valori), QStringLiteral("WHERE")};
    for (std::size_t i = 0; i < righe.size(); ++i)
        q.SQL << (i > 0 ? QStringLiteral("OR") : QString()) +
                     QStringLiteral("((IDSCHEDA=:I%1) AND(ORA=:O%1) AND(CODICESTANZA=:S%1))").arg(i);
    legaValori(q, valori);
    for (std::size_t i = 0; i < righe.size(); ++i) {
        q.SetParam(QStringLiteral("I%1").arg(i), righe[i].idScheda);
        q.SetParam(QStringLiteral("O%1").arg(i), oraRiga(righe[i].ora));
        q.SetParam(QStringLiteral("S%1").arg(i), righe[i].codiceStanza);
    }
    q.ExecSQL();
    if (q.RowsAffected() < qint64(righe.size()))
        throw RigaSparita();
}

qint64 AggiornaAppuntamentoInTransazione(IBTransaction *tr, const ChiaveAppuntamento &k,
                                         const ValoriAppuntamento &valori, const QString *cliente)
{
    return aggiornaConCollegamenti(tr, k, valori, cliente);
}

Esito TDataModuleAgenda::ScriviAppuntamento(const RigaAgenda &r, const ValoriAppuntamento &valori,
                                            const QString &errore)
{
    return ScriviAppuntamenti({r}, valori, errore);
}

Esito TDataModuleAgenda::ScriviAppuntamenti(const std::vector<RigaAgenda> &righe, const ValoriAppuntamento &valori,
                                            const QString &errore)
{
    if (righe.empty())
        return {};
    // the caller's lock on the first row would collide with this very update
    dm_->RilasciaLock(Blocco::AgeRig);
    try {
        // curavel-aree: contesto (the appointments' write: the agenda's writes, a caller's open unit joined)
        GuardiaScrittura g(TabX()->IBTransaction1());
        AggiornaAppuntamenti(righe, valori);
        g.Conferma();
        return {};
    } catch (const IBError &e) {
        if (errore.isEmpty())
            return Esito(false);
        return conflitto(e) ? esitoConflitto(e) : Esito::Errore(errore);
    }
}

Esito TDataModuleAgenda::ScriviAppuntamentoConStorico(const RigaAgenda &r, const ValoriAppuntamento &valori,
                                                      quint8 operazione, const QString &oraDopo, quint8 operazioneDopo,
                                                      const QString &errore, bool dettaglio, bool *tentata)
{
    dm_->RilasciaLock(Blocco::AgeRig);
    if (tentata)
        *tentata = false;
    // a failed write is refused with errore, a failed history step with its own reason
    Esito esito(false);
    const Esito scritta =
        ScriviRigaConStorico(r.idScheda, r.ora, r.codiceStanza, operazione, oraDopo, operazioneDopo, [&] {
            if (tentata)
                *tentata = true;
            try {
                AggiornaAppuntamento(r, valori);
                return true;
            } catch (const IBError &e) {
                // another workstation's row is no fault of this one: said plainly, never as an internal error
                if (conflitto(e))
                    esito = esitoConflitto(e);
                else
                    esito = Esito::Errore(dettaglio ? errore + QStringLiteral("\r\n\r\n") + e.Messaggio() : errore);
                return false;
            }
        });
    if (scritta)
        return Esito();
    return scritta.Messaggio() ? scritta : esito;
}

Esito TDataModuleAgenda::Prenota(const RigaAgenda &r, const ValoriAppuntamento &valori, const QString &errore)
{
    return ScriviAppuntamentoConStorico(r, valori, StoNuovo, r.ora, StoNuovo, errore, false);
}

ValoriAppuntamento TDataModuleAgenda::ValoriLiberazione(bool azzeraColore)
{
    const QVariant nulla;
    ValoriAppuntamento v;
    for (const char *c : {"CODICEPRESTAZIONE", "CODICECLIENTE", "CODICECOLLEGAMENTO", "TIPOPRESTAZIONE", "NOTE",
                          "NOTE1", "OPERATORE", "COGNOMENOME", "TEL", "IDAGENDA"})
        v.push_back({QString::fromLatin1(c), nulla, {}});
    if (azzeraColore)
        v.push_back({QStringLiteral("COLORE"), nulla, {}});
    for (const char *c : {"NUMEROCICLOTERAPIA", "NOMEINFORTUNISTICA", "EFFETTUATA", "FATTURATA", "INCASSATA",
                          "VALOREPRESTAZIONE", "CHIUSA", "INF"})
        v.push_back({QString::fromLatin1(c), nulla, {}});
    return v;
}

Esito TDataModuleAgenda::Libera(const RigaAgenda &r, bool azzeraColore, bool *tentata)
{
    return ScriviAppuntamentoConStorico(r, ValoriLiberazione(azzeraColore), StoElimina, QString(), StoElimina,
                                        QStringLiteral("Errore interno durante l'eliminazione dell'appuntamento"), true,
                                        tentata);
}

Esito TDataModuleAgenda::ScriviNota(const RigaAgenda &r, const QString &colonna, const QVariant &testo,
                                    const QString &errore)
{
    return ScriviAppuntamento(r, {{colonna, testo, {}}}, errore);
}

Esito TDataModuleAgenda::Segna(const RigaAgenda &r, const QString &colonna, const QVariant &valore,
                               const QString &errore)
{
    return ScriviAppuntamento(r, {{colonna, valore, {}}}, errore);
}

Esito TDataModuleAgenda::SegnaFatturato(const RigaAgenda &r, const QString &nota)
{
    return ScriviAppuntamento(r, {{QStringLiteral("NOTE"), nota, {}}}, QString());
}

// ---------------------------------------------------------------- for the other areas

namespace {

class ScrittureDaAgenda final : public ScrittureAgenda {
public:
    Esito SegnaFatturato(TDataModuleCuravelF *dm, const RigaAgenda &r, const QString &nota) override
    {
        return Agenda(dm).SegnaFatturato(r, nota);
    }
    Esito Prenota(TDataModuleCuravelF *dm, const RigaAgenda &r, const ValoriAppuntamento &valori,
                  const QString &errore) override
    {
        return Agenda(dm).Prenota(r, valori, errore);
    }
    Esito Libera(TDataModuleCuravelF *dm, const RigaAgenda &r, bool azzeraColore) override
    {
        return Agenda(dm).Libera(r, azzeraColore);
    }
    Esito ScriviNota(TDataModuleCuravelF *dm, const RigaAgenda &r, const QString &colonna, const QVariant &testo,
                     const QString &errore) override
    {
        return Agenda(dm).ScriviNota(r, colonna, testo, errore);
    }
    Esito Segna(TDataModuleCuravelF *dm, const RigaAgenda &r, const QString &colonna, const QVariant &valore,
                const QString &errore) override
    {
        return Agenda(dm).Segna(r, colonna, valore, errore);
    }
    qint64 AggiornaInTransazione(IBTransaction *tr, const ChiaveAppuntamento &k,
                                 const ValoriAppuntamento &valori) override
    {
        return AggiornaAppuntamentoInTransazione(tr, k, valori);
    }
    qint64 LiberaInTransazione(IBTransaction *tr, const ChiaveAppuntamento &k, const QString &cliente) override
    {
        return AggiornaAppuntamentoInTransazione(tr, k, TDataModuleAgenda::ValoriLiberazione(false), &cliente);
    }
};

} // namespace

void InstallaScrittureAppuntamenti() { InstallaScrittureAgenda(std::make_unique<ScrittureDaAgenda>()); }

void RegistraRiferimentiAgenda()
{
    // a booked time row names its client: the clients registry keeps that client
    RegistraRiferimentoCliente(
        {QStringLiteral("AGERIG"), QStringLiteral("CODICECLIENTE"), QStringLiteral("negli appuntamenti dell'agenda")},
        OrdineAgenda);
}

} // namespace curavel
