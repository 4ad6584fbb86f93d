// Row locks, existence checks and the next codes of the data module.
//
// A lock is a dummy update (key set to itself) left uncommitted in one of the
// data module's no-wait lock transactions: any other transaction touching the
// row fails at once. Ending the transaction releases everything it holds.
// Keys are always bound as parameters, never written into the statement.
#include "foundation/DataModuleCuravelF.h"

#include <QVariant>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/MessaggiEditazione.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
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

struct Istruzione {
    QString sql;
    Parametri parametri;
    // false for a set of rows that may be empty (a document's rows, a price list)
    bool unaRiga = true;
};

enum class Esito { Bloccato, Sparito, Rifiutato };

// Runs one dummy update in the lock transaction. A row that another user has
// deleted meanwhile updates nothing: that is no lock, and says so.
Esito esegui(IBTransaction *tr, const Istruzione &istr)
{
    try {
        IBQuery q(nullptr, tr->DefaultDatabase(), tr);
        q.SQL = {istr.sql};
        for (const auto &[nome, valore] : istr.parametri)
            q.SetParam(nome, valore);
        q.ExecSQL();
        return istr.unaRiga && q.RowsAffected() == 0 ? Esito::Sparito : Esito::Bloccato;
    } catch (const IBError &) {
        return Esito::Rifiutato;
    }
}

// The common steps of every lock routine: restart, release only when not
// asked to lock, header statement, then the rows statement when there is one.
bool blocca(IBTransaction *tr, bool bloccare, const Istruzione &testata, const QString &avviso,
            const Istruzione *righe = nullptr, const QString &avvisoRighe = {})
{
    try {
        RiavviaTransazione(tr);
    } catch (const IBError &) {
        // nothing can be held on a transaction that does not run
        if (!bloccare)
            return true;
        if (!avviso.isEmpty())
            MessageDlg(avviso, TipoMsg::Warning, mbOK);
        return false;
    }
    if (!bloccare)
        return true;
    if (const Esito e = esegui(tr, testata); e != Esito::Bloccato) {
        try {
            RiavviaTransazione(tr);
        } catch (const IBError &) {
        }
        if (!avviso.isEmpty())
            MessageDlg(e == Esito::Sparito ? AvvisoCancellato : avviso, TipoMsg::Warning, mbOK);
        return false;
    }
    if (righe && esegui(tr, *righe) != Esito::Bloccato) {
        // the header locked just now must not stay held
        try {
            RiavviaTransazione(tr);
        } catch (const IBError &) {
        }
        MessageDlg(avvisoRighe, TipoMsg::Warning, mbOK);
        return false;
    }
    return true;
}

enum class Chiave { Numero, Testo };

// A lock on a single-key table: UPDATE t SET c=c WHERE (c=:CHIAVE).
bool bloccaChiave(IBTransaction *tr, const QString &tabella, const QString &colonna, Chiave tipo, const QString &chiave,
                  bool bloccare, const QString &avviso = AvvisoRecord, bool unaRiga = true)
{
    const QString valore = tipo == Chiave::Testo ? testo("CHIAVE") : QStringLiteral(":CHIAVE");
    const Istruzione istr{QStringLiteral("UPDATE %1 SET %2=%2 WHERE (%2=%3)").arg(tabella, colonna, valore),
                          {{QStringLiteral("CHIAVE"), chiave}},
                          unaRiga};
    return blocca(tr, bloccare, istr, avviso);
}

// A document or therapy: the header, then all its rows in the same transaction.
bool bloccaConRighe(IBTransaction *tr, const QString &testata, const QString &righe, const QString &colonnaRighe,
                    const QString &id, bool bloccare, const QString &avvisoRighe)
{
    const Istruzione t{QStringLiteral("UPDATE %1 SET ID=ID WHERE (ID=:ID)").arg(testata), {{QStringLiteral("ID"), id}}};
    const Istruzione r{QStringLiteral("UPDATE %1 SET %2=%2 WHERE (%2=:ID)").arg(righe, colonnaRighe),
                       {{QStringLiteral("ID"), id}},
                       false};
    return blocca(tr, bloccare, t, AvvisoRecord, &r, avvisoRighe);
}

// True when the statement returns at least one row; read in a private
// no-wait transaction so that nothing is left open.
bool esiste(IBDatabase *db, const QString &sql, const Parametri &parametri)
{
    try {
        LetturaIsolata lettura(db);
        IBQuery &q = lettura.Query();
        q.SQL = {sql};
        for (const auto &[nome, valore] : parametri)
            q.SetParam(nome, valore);
        q.Open();
        return !q.IsEmpty();
    } catch (const IBError &) {
        return false;
    }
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

// ---- row locks

namespace {
bool lockAgeRig(IBTransaction *tr, const QString &idScheda, const QString &ora, const QString &codiceStanza,
                bool bloccaRiga, const QString &avviso)
{
    if (!bloccaRiga)
        return blocca(tr, false, {}, avviso);
    const std::optional<QTime> t = FormatiLibreria().StrToTime(ora);
    if (!t) {
        // an unreadable time cannot name a row: release and refuse as a conflict
        try {
            RiavviaTransazione(tr);
        } catch (const IBError &) {
        }
        if (!avviso.isEmpty())
            MessageDlg(avviso, TipoMsg::Warning, mbOK);
        return false;
    }
    // the sheet rows hold hours and minutes only
    const Istruzione istr{
        QStringLiteral(
            "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE (IDSCHEDA=:IDSCHEDA) AND(ORA=:ORA) AND(CODICESTANZA=:STANZA)"),
        {{QStringLiteral("IDSCHEDA"), idScheda},
         {QStringLiteral("ORA"), QTime(t->hour(), t->minute())},
         {QStringLiteral("STANZA"), codiceStanza}}};
    return blocca(tr, true, istr, avviso);
}
} // namespace

bool TDataModuleCuravelF::CheckLockAgeRig(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                                          bool bloccaRiga)
{
    return lockAgeRig(TransactionLockAgeRig, idScheda, ora, codiceStanza, bloccaRiga, AvvisoRecord);
}

bool TDataModuleCuravelF::ProvaLockAgeRig(const QString &idScheda, const QString &ora, const QString &codiceStanza)
{
    return lockAgeRig(TransactionLockAgeRig, idScheda, ora, codiceStanza, true, QString());
}

bool TDataModuleCuravelF::CheckLockFatture(const QString &id, bool bloccaRiga)
{
    return bloccaConRighe(TransactionLockFatture, "FATTURE", "RIGHE", "IDFATTURA", id, bloccaRiga, AvvisoRighe);
}

bool TDataModuleCuravelF::CheckLockFattur2(const QString &id, bool bloccaRiga)
{
    return bloccaConRighe(TransactionLockFattur2, "FATTUR2", "RIGHE2", "IDFATTURA", id, bloccaRiga, AvvisoRighe);
}

// Its own transaction, so that a line-3 invoice does not release a line-1 one.
bool TDataModuleCuravelF::CheckLockFattur3(const QString &id, bool bloccaRiga)
{
    return bloccaConRighe(TransactionLockFattur3, "FATTUR3", "RIGHE3", "IDFATTURA", id, bloccaRiga, AvvisoRighe);
}

bool TDataModuleCuravelF::CheckLockPreFatt(const QString &id, bool bloccaRiga)
{
    return bloccaConRighe(TransactionLockPreFatt, "PREFATT", "PRERIGH", "IDFATTURA", id, bloccaRiga, AvvisoRighe);
}

bool TDataModuleCuravelF::CheckLockFtProf(const QString &id, bool bloccaRiga)
{
    return bloccaConRighe(TransactionLockFtProf, "FTPROF", "RFTPROF", "IDFATTURA", id, bloccaRiga, AvvisoRighe);
}

bool TDataModuleCuravelF::CheckLockTerapie(const QString &id, bool bloccaRiga)
{
    return bloccaConRighe(TransactionLockTerapie, "TERAPIE", "RIGHTER", "IDTERAPIA", id, bloccaRiga, AvvisoTerapie);
}

bool TDataModuleCuravelF::CheckLockProfess(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockProfess, "PROFESS", "CODICE", Chiave::Testo, codice, bloccaRiga);
}

bool TDataModuleCuravelF::CheckLockProfApp(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockProfApp, "PROFAPP", "CODICE", Chiave::Testo, codice, bloccaRiga);
}

// Every service of the professional at once.
bool TDataModuleCuravelF::CheckLockPrestaz(const QString &codiceProfessionista, bool bloccaRiga)
{
    // a professional without services yet still gets the list to fill
    return bloccaChiave(TransactionLockPrestaz, "PRESTAZ", "CODICEPROFESSIONISTA", Chiave::Testo, codiceProfessionista,
                        bloccaRiga, AvvisoRecord, false);
}

bool TDataModuleCuravelF::CheckLockStanze(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockStanze, "STANZE", "CODICE", Chiave::Numero, codice, bloccaRiga);
}

bool TDataModuleCuravelF::CheckLockMacchin(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockMacchin, "MACCHIN", "CODICE", Chiave::Numero, codice, bloccaRiga);
}

bool TDataModuleCuravelF::CheckLockClienti(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockClienti, "CLIENTI", "CODICE", Chiave::Testo, codice, bloccaRiga);
}

bool TDataModuleCuravelF::CheckLockFrasi(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockFrasi, "FRASI", "CODICE", Chiave::Testo, codice, bloccaRiga);
}

bool TDataModuleCuravelF::CheckLockColori(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockColori, "COLORI", "CODICE", Chiave::Testo, codice, bloccaRiga);
}

bool TDataModuleCuravelF::CheckLockPersone(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockPersone, "PERSONE", "CODICE", Chiave::Testo, codice, bloccaRiga);
}

bool TDataModuleCuravelF::CheckLockReferti(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockReferti, "REFERTI", "CODICE", Chiave::Testo, codice, bloccaRiga);
}

bool TDataModuleCuravelF::CheckLockTimbMul(const QString &codice, const QString &avviso, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockTimbMul, "TIMBMUL", "CODICE", Chiave::Testo, codice, bloccaRiga,
                        avviso.isEmpty() ? AvvisoRecord : avviso);
}

bool TDataModuleCuravelF::CheckLockPrestStd(const QString &codice, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockPrestStd, "PRESTSTD", "CODICEPRESTAZIONE", Chiave::Testo, codice, bloccaRiga);
}

bool TDataModuleCuravelF::CheckLockRichiami(const QString &id, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockRichiami, "RICHIAMI", "ID", Chiave::Numero, id, bloccaRiga);
}

// On the recommended-services archive (the transaction's own database).
bool TDataModuleCuravelF::CheckLockPrestCons(const QString &id, bool bloccaRiga)
{
    return bloccaChiave(TransactionLockPrestCons, "PRESTAZCONSIGLIATE", "ID", Chiave::Numero, id, bloccaRiga);
}

// ---- existence checks

bool TDataModuleCuravelF::VerificaEsistenzaCliente(const QString &codice)
{
    return esiste(TabX()->IBDatabase1, "SELECT * FROM CLIENTI WHERE CODICE=" + testo("CODICE"), {{"CODICE", codice}});
}

bool TDataModuleCuravelF::VerificaEsistenzaProfess(const QString &codice)
{
    return esiste(TabX()->IBDatabase1, "SELECT * FROM PROFESS WHERE CODICE=" + testo("CODICE"), {{"CODICE", codice}});
}

bool TDataModuleCuravelF::VerificaEsistenzaStanza(const QString &codice)
{
    return esiste(TabX()->IBDatabase1, QStringLiteral("SELECT * FROM STANZE WHERE CODICE=:CODICE"),
                  {{"CODICE", codice}});
}

bool TDataModuleCuravelF::VerificaEsistenzaMacchina(const QString &codice)
{
    return esiste(TabX()->IBDatabase1, QStringLiteral("SELECT * FROM MACCHIN WHERE CODICE=:CODICE"),
                  {{"CODICE", codice}});
}

bool TDataModuleCuravelF::VerificaEsistenzaProfApp(const QString &codice)
{
    return esiste(TabX()->IBDatabase1, "SELECT * FROM PROFAPP WHERE CODICE=" + testo("CODICE"), {{"CODICE", codice}});
}

bool TDataModuleCuravelF::VerificaEsistenzaPrestaz(const QString &codiceProfessionista,
                                                   const QString &codicePrestazione)
{
    if (codiceProfessionista.isEmpty())
        return false;
    return esiste(TabX()->IBDatabase1,
                  "SELECT * FROM PRESTAZ WHERE (CODICEPROFESSIONISTA=" + testo("PROFESSIONISTA") +
                      ") AND(CODICEPRESTAZIONE=" + testo("PRESTAZIONE") + ")",
                  {{"PROFESSIONISTA", codiceProfessionista}, {"PRESTAZIONE", codicePrestazione}});
}

bool TDataModuleCuravelF::VerificaEsistenzaFattura(const QString &id)
{
    return esiste(TabX()->IBDatabase1, "SELECT * FROM FATTURE WHERE ID=:ID", {{"ID", id}});
}

bool TDataModuleCuravelF::VerificaEsistenzaFattur2(const QString &id)
{
    return esiste(TabX()->IBDatabase1, "SELECT * FROM FATTUR2 WHERE ID=:ID", {{"ID", id}});
}

bool TDataModuleCuravelF::VerificaEsistenzaFattur3(const QString &id)
{
    return esiste(TabX()->IBDatabase1, "SELECT * FROM FATTUR3 WHERE ID=:ID", {{"ID", id}});
}

bool TDataModuleCuravelF::VerificaEsistenzaPreFatt(const QString &id)
{
    return esiste(TabX()->IBDatabase1, "SELECT * FROM PREFATT WHERE ID=:ID", {{"ID", id}});
}

bool TDataModuleCuravelF::VerificaEsistenzaFtProf(const QString &id)
{
    return esiste(TabX()->IBDatabase1, "SELECT * FROM FTPROF WHERE ID=:ID", {{"ID", id}});
}

// ---- next codes: read, not reserved

void TDataModuleCuravelF::NuovoCodicePersone(QString &codice)
{
    codice = QStringLiteral("1");
    int larghezza = 4;
    QString max;
    bool letto = true;
    try {
        max = massimo(TabX()->IBDatabase1, "SELECT MAX(CODICE) AS MAX_CODICE FROM PERSONE");
    } catch (const IBError &) {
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
            MessageDlg(QStringLiteral("Problemi nell'autoincremento codice"), TipoMsg::Error, mbOK);
        }
    }
    codice = zeriASinistra(codice, larghezza);
}

// A highest number that is not an integer (and a failed read) reach the caller as exceptions.
void TDataModuleCuravelF::NumeroTerapia(QString &numero)
{
    numero = QStringLiteral("00001");
    const QString max = massimo(TabX()->IBDatabase1, "SELECT MAX(NUMERO) AS MAX_NUM FROM TERAPIE");
    if (max.isEmpty())
        return;
    const std::optional<qint64> n = FormatiLibreria().StrToInt(max);
    if (!n)
        throw std::invalid_argument(QStringLiteral("'%1' non è un valore intero valido").arg(max).toStdString());
    numero = zeriASinistra(QString::number(*n + 1), 5);
}

} // namespace curavel
