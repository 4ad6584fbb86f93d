// Row locks, existence checks and the next codes of the data module.
//
// A lock is a dummy update (key set to itself) left uncommitted in one of the
// data module's no-wait lock transactions: any other transaction touching the
// row fails at once. Ending the transaction releases everything it holds.
// Keys are always bound as parameters, never written into the statement.
// Nothing is shown here: a refusal answers its warning to the caller.
#include "foundation/DataModuleCuravelF.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTime>
#include <QVariant>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/MessaggiEditazione.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString AvvisoRecord = MessaggiEditazione::RecordInUso;
const QString AvvisoRighe = QStringLiteral("Attenzione: il testo corrente è già in uso da parte di un altro operatore");
const QString AvvisoTerapie =
    QStringLiteral("Attenzione: la lista di terapie corrente è già in uso da parte di un altro operatore");
const QString AvvisoCancellato = MessaggiEditazione::GiaCancellato;

using Parametri = std::vector<std::pair<QString, QVariant>>;

// A text key compared with a code column. A bound parameter takes the column's
// length, so a key longer than the column would fail as a truncation instead of
// simply matching no row: widen it first.
QString testo(const char *parametro)
{
    return QStringLiteral("CAST(:%1 AS VARCHAR(255))").arg(QLatin1String(parametro));
}

enum class Chiave { Numero, Testo };
// A row by one key; a header with all its rows; a time row by its three keys.
enum class Forma { Chiave, ConRighe, RigaAgenda };

// One kind of lock: its table (also the name of its lock transaction), how its
// row is named, and its existence check, when the windows use one.
struct Tipo {
    Blocco blocco;
    const char *tabella;
    Forma forma;
    const char *colonna = nullptr; // the key column
    Chiave chiave = Chiave::Testo;
    // a set of rows that may be empty still locks (a price list to fill)
    bool unaRiga = true;
    const char *righe = nullptr, *colonnaRighe = nullptr;
    const QString *avvisoRighe = nullptr;
    // the existence check's statement and the names of its parameters, in the key's order
    const char *esistenza = nullptr;
    const char *parametri[2] = {};
    // a failed read of the check reaches the caller instead of answering "not there"
    bool esistenzaPropagaErrori = false;
};

// clang-format off
const Tipo kTipi[] = {
    {Blocco::AgeRig, "AGERIG", Forma::RigaAgenda},
    {Blocco::Fatture, "FATTURE", Forma::ConRighe, "ID", Chiave::Numero, true, "RIGHE", "IDFATTURA", &AvvisoRighe,
     "SELECT * FROM FATTURE WHERE ID=:ID", {"ID"}},
    {Blocco::Fattur2, "FATTUR2", Forma::ConRighe, "ID", Chiave::Numero, true, "RIGHE2", "IDFATTURA", &AvvisoRighe,
     "SELECT * FROM FATTUR2 WHERE ID=:ID", {"ID"}},
    {Blocco::Fattur3, "FATTUR3", Forma::ConRighe, "ID", Chiave::Numero, true, "RIGHE3", "IDFATTURA", &AvvisoRighe,
     "SELECT * FROM FATTUR3 WHERE ID=:ID", {"ID"}},
    {Blocco::PreFatt, "PREFATT", Forma::ConRighe, "ID", Chiave::Numero, true, "PRERIGH", "IDFATTURA", &AvvisoRighe,
     "SELECT * FROM PREFATT WHERE ID=:ID", {"ID"}},
    {Blocco::FtProf, "FTPROF", Forma::ConRighe, "ID", Chiave::Numero, true, "RFTPROF", "IDFATTURA", &AvvisoRighe,
     "SELECT * FROM FTPROF WHERE ID=:ID", {"ID"}},
    {Blocco::Terapie, "TERAPIE", Forma::ConRighe, "ID", Chiave::Numero, true, "RIGHTER", "IDTERAPIA", &AvvisoTerapie},
    {Blocco::Profess, "PROFESS", Forma::Chiave, "CODICE", Chiave::Testo, true, nullptr, nullptr, nullptr,
     "SELECT * FROM PROFESS WHERE CODICE=CAST(:CODICE AS VARCHAR(255))", {"CODICE"}},
    {Blocco::ProfApp, "PROFAPP", Forma::Chiave, "CODICE", Chiave::Testo, true, nullptr, nullptr, nullptr,
     "SELECT * FROM PROFAPP WHERE CODICE=CAST(:CODICE AS VARCHAR(255))", {"CODICE"}},
    // a professional without services yet still gets the list to fill
    {Blocco::Prestaz, "PRESTAZ", Forma::Chiave, "CODICEPROFESSIONISTA", Chiave::Testo, false, nullptr, nullptr, nullptr,
     "SELECT * FROM PRESTAZ WHERE (CODICEPROFESSIONISTA=CAST(:PROFESSIONISTA AS VARCHAR(255))) "
     "AND(CODICEPRESTAZIONE=CAST(:PRESTAZIONE AS VARCHAR(255)))", {"PROFESSIONISTA", "PRESTAZIONE"}},
    {Blocco::Stanze, "STANZE", Forma::Chiave, "CODICE", Chiave::Numero, true, nullptr, nullptr, nullptr,
     "SELECT * FROM STANZE WHERE CODICE=:CODICE", {"CODICE"}},
    {Blocco::Macchin, "MACCHIN", Forma::Chiave, "CODICE", Chiave::Numero, true, nullptr, nullptr, nullptr,
     "SELECT * FROM MACCHIN WHERE CODICE=:CODICE", {"CODICE"}},
    {Blocco::Clienti, "CLIENTI", Forma::Chiave, "CODICE", Chiave::Testo, true, nullptr, nullptr, nullptr,
     "SELECT * FROM CLIENTI WHERE CODICE=CAST(:CODICE AS VARCHAR(255))", {"CODICE"}},
    {Blocco::Frasi, "FRASI", Forma::Chiave, "CODICE"},
    {Blocco::Colori, "COLORI", Forma::Chiave, "CODICE", Chiave::Testo, true, nullptr, nullptr, nullptr,
     "SELECT * FROM COLORI WHERE CODICE=CAST(:CODICE AS VARCHAR(255))", {"CODICE"}, true},
    {Blocco::Persone, "PERSONE", Forma::Chiave, "CODICE"},
    {Blocco::Referti, "REFERTI", Forma::Chiave, "CODICE"},
    {Blocco::TimbMul, "TIMBMUL", Forma::Chiave, "CODICE"},
    {Blocco::PrestStd, "PRESTSTD", Forma::Chiave, "CODICEPRESTAZIONE"},
    {Blocco::Richiami, "RICHIAMI", Forma::Chiave, "ID", Chiave::Numero},
    {Blocco::PrestCons, "PRESTAZCONSIGLIATE", Forma::Chiave, "ID", Chiave::Numero},
};
// clang-format on

const Tipo &tipoDi(Blocco b)
{
    for (const Tipo &t : kTipi)
        if (t.blocco == b)
            return t;
    throw std::logic_error("tipo di blocco sconosciuto");
}

QString chiaveN(const QStringList &chiave, qsizetype i) { return i < chiave.size() ? chiave[i] : QString(); }

struct Istruzione {
    QString sql;
    Parametri parametri;
    // false for a set of rows that may be empty (a document's rows, a price list)
    bool unaRiga = true;
};

enum class Risposta { Bloccato, Sparito, Rifiutato };

// Who holds the row: the engine names the other transaction in its conflict
// ("concurrent transaction number is N"), and the monitoring tables name the
// user and the machine of its attachment. Empty when any of it is unknown
// (an embedded attachment has neither): the warning then stays as it is.
QString titolare(IBDatabase *db, const IBError &e)
{
    static const QRegularExpression numero(QStringLiteral("concurrent transaction number is (\\d+)"));
    const QRegularExpressionMatch m = numero.match(e.Messaggio());
    if (!m.hasMatch())
        return {};
    try {
        LetturaIsolata lettura(db);
        IBQuery &q = lettura.Apri(
            {QStringLiteral("SELECT TRIM(A.MON$REMOTE_OS_USER), TRIM(A.MON$REMOTE_HOST) FROM MON$TRANSACTIONS T "
                            "JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID=T.MON$ATTACHMENT_ID "
                            "WHERE T.MON$TRANSACTION_ID=:N")},
            {{QStringLiteral("N"), m.captured(1).toLongLong()}});
        if (q.IsEmpty())
            return {};
        const QString utente = q.Fields(0).AsString(), postazione = q.Fields(1).AsString();
        if (!utente.isEmpty() && !postazione.isEmpty())
            return QStringLiteral("%1 su %2").arg(utente, postazione);
        if (!utente.isEmpty())
            return utente;
        return postazione.isEmpty() ? QString() : QStringLiteral("postazione %1").arg(postazione);
    } catch (const IBError &errore) {
        if (errore.ServerNonRaggiungibile())
            throw;
        return {}; // the warning without the name is still true
    }
}

// The warning of a row in use, with its holder when known.
QString conTitolare(const QString &avviso, const QString &chi)
{
    return chi.isEmpty() ? avviso : QStringLiteral("%1 (%2)").arg(avviso, chi);
}

// Runs one dummy update in the lock transaction. A row that another user has
// deleted meanwhile updates nothing: that is no lock, and says so. A refusal
// by another's lock names its holder in chi, when known.
Risposta esegui(TransazionePropria *tr, const Istruzione &istr, QString *chi = nullptr)
{
    try {
        IBQuery q(nullptr, tr->DefaultDatabase(), tr);
        q.SQL = {istr.sql};
        for (const auto &[nome, valore] : istr.parametri)
            q.SetParam(nome, valore);
        q.ExecSQL();
        return istr.unaRiga && q.RowsAffected() == 0 ? Risposta::Sparito : Risposta::Bloccato;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // told as a row in use; any other reason goes to the log
        if (!e.ConflittoLock())
            qWarning().noquote() << "Blocco di un record non preso:" << e.Messaggio();
        else if (chi)
            *chi = titolare(tr->DefaultDatabase(), e);
        return Risposta::Rifiutato;
    }
}

void riavviaSenzaErrori(TransazionePropria *tr)
{
    try {
        RiavviaTransazione(tr);
    } catch (const IBError &) {
        // a transaction that does not run holds nothing; the next lock starts it again
    }
}

// The common steps of every lock: restart, release only when not asked to
// lock, header statement, then the rows statement when there is one.
Esito blocca(TransazionePropria *tr, bool bloccare, const Istruzione &testata, const QString &avviso,
             const Istruzione *righe = nullptr, const QString &avvisoRighe = {})
{
    try {
        RiavviaTransazione(tr);
    } catch (const IBError &e) {
        // a lock asked of a lost server is no row in use: the window's command wrapper says it
        if (bloccare && e.ServerNonRaggiungibile())
            throw;
        // nothing can be held on a transaction that does not run
        return bloccare ? Esito::Avviso(avviso) : Esito();
    }
    if (!bloccare)
        return {};
    QString chi;
    if (const Risposta r = esegui(tr, testata, &chi); r != Risposta::Bloccato) {
        riavviaSenzaErrori(tr);
        return Esito::Avviso(r == Risposta::Sparito ? AvvisoCancellato : conTitolare(avviso, chi));
    }
    if (righe && esegui(tr, *righe, &chi) != Risposta::Bloccato) {
        // the header locked just now must not stay held
        riavviaSenzaErrori(tr);
        return Esito::Avviso(conTitolare(avvisoRighe, chi));
    }
    return {};
}

// A time row: the sheet rows hold hours and minutes only.
Esito bloccaRigaAgenda(TransazionePropria *tr, const QStringList &chiave, bool bloccare, const QString &avviso)
{
    if (!bloccare)
        return blocca(tr, false, {}, avviso);
    const std::optional<QTime> t = FormatiLibreria().StrToTime(chiaveN(chiave, 1));
    if (!t) {
        // an unreadable time cannot name a row: release and refuse as a conflict
        riavviaSenzaErrori(tr);
        return Esito::Avviso(avviso);
    }
    const Istruzione istr{
        QStringLiteral(
            "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE (IDSCHEDA=:IDSCHEDA) AND(ORA=:ORA) AND(CODICESTANZA=:STANZA)"),
        {{QStringLiteral("IDSCHEDA"), chiaveN(chiave, 0)},
         {QStringLiteral("ORA"), QTime(t->hour(), t->minute())},
         {QStringLiteral("STANZA"), chiaveN(chiave, 2)}}};
    return blocca(tr, true, istr, avviso);
}

// A row by its key: UPDATE t SET c=c WHERE (c=:CHIAVE); a header, then all its
// rows in the same transaction.
Esito bloccaTipo(TransazionePropria *tr, const Tipo &t, const QString &chiave, bool bloccare, const QString &avviso)
{
    const QString tabella = QLatin1String(t.tabella), colonna = QLatin1String(t.colonna);
    if (t.forma == Forma::ConRighe) {
        // curavel-aree: nome (the row locks, by the table of the record guarded)
        const Istruzione testata{QStringLiteral("UPDATE %1 SET ID=ID WHERE (ID=:ID)").arg(tabella),
                                 {{QStringLiteral("ID"), chiave}}};
        // curavel-aree: nome (the row locks, by the table of the record guarded)
        const Istruzione righe{QStringLiteral("UPDATE %1 SET %2=%2 WHERE (%2=:ID)")
                                   .arg(QLatin1String(t.righe), QLatin1String(t.colonnaRighe)),
                               {{QStringLiteral("ID"), chiave}},
                               false};
        return blocca(tr, bloccare, testata, avviso, &righe, *t.avvisoRighe);
    }
    const QString valore = t.chiave == Chiave::Testo ? testo("CHIAVE") : QStringLiteral(":CHIAVE");
    // curavel-aree: nome (the row locks, by the table of the record guarded)
    const Istruzione istr{QStringLiteral("UPDATE %1 SET %2=%2 WHERE (%2=%3)").arg(tabella, colonna, valore),
                          {{QStringLiteral("CHIAVE"), chiave}},
                          t.unaRiga};
    return blocca(tr, bloccare, istr, avviso);
}

// True when the statement returns at least one row; read in a private
// no-wait transaction so that nothing is left open.
bool esiste(IBDatabase *db, const QString &sql, const Parametri &parametri)
{
    LetturaIsolata lettura(db);
    IBQuery &q = lettura.Query();
    q.SQL = {sql};
    for (const auto &[nome, valore] : parametri)
        q.SetParam(nome, valore);
    q.Open();
    return !q.IsEmpty();
}

// The highest value of a column, read in a private no-wait transaction; empty for NULL.
QString massimo(IBDatabase *db, const QString &sql)
{
    LetturaIsolata lettura(db);
    IBQuery &q = lettura.Query();
    q.SQL = {sql};
    q.Open();
    if (q.IsEmpty())
        return {};
    return q.Fields(0).AsString();
}

QString zeriASinistra(const QString &codice, int larghezza)
{
    QString s = AllineaDestra(codice, larghezza);
    s.replace(QLatin1Char(' '), QLatin1Char('0'));
    return s;
}

} // namespace

// ---- the lock transactions

void TDataModuleCuravelF::creaTransazioniLock()
{
    for (const Tipo &t : kTipi)
        transazioniLock_[QLatin1String(t.tabella)] = new TransazionePropria(this);
}

void TDataModuleCuravelF::preparaTransazioniLock()
{
    for (const Tipo &t : kTipi) {
        TransazionePropria *tr = transazioniLock_[QLatin1String(t.tabella)];
        tr->SetDefaultDatabase(t.blocco == Blocco::PrestCons ? TabX()->IBDatabase3() : TabX()->IBDatabase1());
        tr->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    }
}

TransazionePropria *TDataModuleCuravelF::TransazioneLock(const QString &nome)
{
    TransazionePropria *&tr = transazioniAree_[nome];
    if (!tr) {
        tr = new TransazionePropria(this);
        tr->SetDefaultDatabase(TabX()->IBDatabase1());
        tr->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    }
    return tr;
}

IBTransaction *TDataModuleCuravelF::TransazioneLock(Blocco tipo)
{
    return transazioniLock_.at(QLatin1String(tipoDi(tipo).tabella));
}

// ---- row locks

Esito TDataModuleCuravelF::CheckLock(Blocco tipo, const QStringList &chiave, bool bloccaRiga,
                                     const QString &avvisoInUso)
{
    const Tipo &t = tipoDi(tipo);
    TransazionePropria *tr = transazioniLock_.at(QLatin1String(t.tabella));
    const QString avviso = avvisoInUso.isEmpty() ? AvvisoRecord : avvisoInUso;
    if (t.forma == Forma::RigaAgenda)
        return bloccaRigaAgenda(tr, chiave, bloccaRiga, avviso);
    return bloccaTipo(tr, t, chiaveN(chiave, 0), bloccaRiga, avviso);
}

void TDataModuleCuravelF::RilasciaLock(Blocco tipo) { static_cast<void>(CheckLock(tipo, {}, false)); }

// ---- existence checks

bool TDataModuleCuravelF::VerificaEsistenza(Blocco tipo, const QStringList &chiave)
{
    const Tipo &t = tipoDi(tipo);
    if (!t.esistenza)
        throw std::logic_error("verifica di esistenza non prevista");
    // a service is looked for only under a professional
    if (tipo == Blocco::Prestaz && chiaveN(chiave, 0).isEmpty())
        return false;
    Parametri parametri;
    for (qsizetype i = 0; i < qsizetype(std::size(t.parametri)) && t.parametri[i]; ++i)
        parametri.emplace_back(QLatin1String(t.parametri[i]), chiaveN(chiave, i));
    try {
        return esiste(TabX()->IBDatabase1(), QLatin1String(t.esistenza), parametri);
    } catch (const IBError &e) {
        if (t.esistenzaPropagaErrori || e.ServerNonRaggiungibile())
            throw;
        return false;
    }
}

// ---- next codes: read, not reserved

Esito TDataModuleCuravelF::NuovoCodicePersone(QString &codice)
{
    codice = QStringLiteral("1");
    int larghezza = 4;
    QString max;
    bool letto = true;
    Esito esito;
    try {
        max = massimo(TabX()->IBDatabase1(), "SELECT MAX(CODICE) AS MAX_CODICE FROM PERSONE");
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;     // the window's command wrapper says it
        letto = false; // answered like a code that is not a number: no proposal
    }
    if (!letto || !max.isEmpty()) {
        if (letto)
            larghezza = int(max.size());
        const std::optional<qint64> n = letto ? FormatiLibreria().StrToInt(max) : std::nullopt;
        if (n) {
            codice = QString::number(*n + 1);
        } else {
            codice.clear();
            esito = Esito::Errore(QStringLiteral("Problemi nell'autoincremento codice"));
        }
    }
    codice = zeriASinistra(codice, larghezza);
    return esito;
}

// A highest number that is not an integer (and a failed read) reach the caller as exceptions.
void TDataModuleCuravelF::NumeroTerapia(QString &numero)
{
    numero = QStringLiteral("00001");
    const QString max = massimo(TabX()->IBDatabase1(), "SELECT MAX(NUMERO) AS MAX_NUM FROM TERAPIE");
    if (max.isEmpty())
        return;
    const std::optional<qint64> n = FormatiLibreria().StrToInt(max);
    if (!n)
        throw std::invalid_argument(QStringLiteral("'%1' non è un valore intero valido").arg(max).toStdString());
    numero = zeriASinistra(QString::number(*n + 1), 5);
}

} // namespace curavel
