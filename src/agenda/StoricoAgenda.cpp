// The appointment history: a copy of a time row taken just before it changes,
// completed afterwards with what the change wrote.
#include <QDate>
#include <QTime>
#include <map>
#include <optional>

#include "agenda/DataModuleAgenda.h"
#include "foundation/CatalogoImpostazioni.h"
#include "platform/Formati.h"

namespace curavel {

namespace {

// Shared lead text of the failures this unit reports. Engine messages are appended to it, while a
// bad key, an unknown operation code or a missing row shows it alone.
const QString ErroreStorico = QStringLiteral("Errore interno durante la storicizzazione delle modifiche");

// Builds a failed result: an empty detail gives the fixed sentence alone, otherwise the detail
// follows after a blank line.
Esito erroreStorico(const QString &dettaglio)
{
    return Esito::Errore(dettaglio.isEmpty() ? ErroreStorico : ErroreStorico + QStringLiteral("\r\n\r\n") + dettaglio);
}

// the engine's text told; a lost server is the window's command wrapper's to say
Esito erroreStorico(const IBError &e)
{
    // The handlers below call this from their catch blocks, so a lost server leaves the calling
    // method as an exception and not as an Esito. Callers have to be ready for both outcomes.
    if (e.ServerNonRaggiungibile())
        throw e;
    return erroreStorico(e.Messaggio());
}

// Text stored in STOAGE.OPERAZIONE, or null for an unknown code, which both history methods reject
// before they run a query. The insert casts it to VARCHAR(10), and CAMBIO ORA already takes all 10
// characters, so a longer text would not fit. The completion step also compares the stored text
// with NUOVO.
const char *testoOperazione(quint8 operazione)
{
    switch (operazione) {
    case TDataModuleAgenda::StoNuovo: return "NUOVO";
    case TDataModuleAgenda::StoEdita: return "EDITA";
    case TDataModuleAgenda::StoElimina: return "ELIMINA";
    case TDataModuleAgenda::StoCambioOra: return "CAMBIO ORA";
    default: return nullptr;
    }
}

// The key of a time row as the callers give it, read into typed values.
struct ChiaveRiga {
    qint64 idScheda = 0;
    QTime ora;
    int stanza = 0;
};

// Turns the three texts into typed values after trimming them. One part that does not parse makes
// the whole key invalid. Seconds are dropped: a time read as 09:30:45 becomes 09:30, so that it
// equals the stored one.
std::optional<ChiaveRiga> leggiChiave(const QString &idScheda, const QString &ora, const QString &codiceStanza)
{
    const Formati &f = FormatiLibreria();
    const auto id = f.StrToInt(idScheda.trimmed());
    const auto t = f.StrToTime(ora.trimmed());
    const auto s = f.StrToInt(codiceStanza.trimmed());
    if (!id || !t || !s)
        return std::nullopt;
    // rows are kept to the minute
    return ChiaveRiga{*id, QTime(t->hour(), t->minute()), int(*s)};
}

// Appends the FROM and WHERE shared by the insert and the reread, then binds the key. The SELECT
// list must already be in q.SQL, since assigning SQL afterwards would discard these lines, and its
// columns must use the aliases A and B. The conditions on B cancel the outer join's effect: a
// sheet without a matching time row yields no row, not a row of nulls.
void filtroRiga(IBQuery &q, const ChiaveRiga &k)
{
    q.SQL << QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON") << QStringLiteral("(A.ID=B.IDSCHEDA)")
          << QStringLiteral("WHERE (A.ID=:IDSCHEDA)") << QStringLiteral("AND(B.ORA=:ORA)")
          << QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)");
    q.SetParam(QStringLiteral("IDSCHEDA"), k.idScheda);
    q.SetParam(QStringLiteral("ORA"), k.ora);
    q.SetParam(QStringLiteral("CODICESTANZA"), k.stanza);
}

// The columns rewritten when a booking is made and moved in one save. The names must exist in both
// AGERIG and STOAGE, because one name serves to read the current value and to set the history
// column.
const char *const ColonneAppuntamento[] = {"CODICEPRESTAZIONE",
                                           "CODICECLIENTE",
                                           "CODICECOLLEGAMENTO",
                                           "TIPOPRESTAZIONE",
                                           "NOTE",
                                           "DATAULTIMAMODIFICA",
                                           "COGNOMENOME",
                                           "TEL"};

} // namespace

bool TDataModuleAgenda::StoricoAgendaAttivo() { return Impostazione::Attiva(TabX(), Chiave::AbStoricoAge); }

Esito TDataModuleAgenda::RiversaRecordInStorico(const QString &idScheda, const QString &ora,
                                                const QString &codiceStanza, quint8 operazione, QString &idStorico,
                                                IBTransaction *tr)
{
    // Cleared first so that a failed call cannot leave the caller holding the id of an earlier
    // copy.
    idStorico.clear();
    TTabXForm *tx = TabX();
    const auto chiave = leggiChiave(idScheda, ora, codiceStanza);
    const char *op = testoOperazione(operazione);
    if (!chiave || !op) {
        return erroreStorico(QString());
    }
    try {
        const QString id = tx->ValoreGeneratore(QStringLiteral("IDSTOAGECOUNTER"));
        // Read once for both columns: two readings around midnight could pair the old date with
        // the new day's 00:00.
        const QDateTime adesso = QDateTime::currentDateTime();
        // inside the caller's write, its commit is the caller's
        if (!tr)
            // curavel-aree: contesto (no caller's transaction: the history row goes in the agenda's writes)
            tr = tx->IBTransaction1();
        // Every early return or exception below leaves the guard unconfirmed.
        GuardiaScrittura g(tr);
        IBQuery q(nullptr, tr->DefaultDatabase(), tr);
        // INSERT from SELECT lets the engine copy the row as it stands, so this has to run before
        // the change is written. The two lists are matched by position: a column added to one
        // needs its counterpart at the same place in the other. The parameters are cast because a
        // bare parameter in a select list gives the engine no type to work with.
        q.SQL = {QStringLiteral("INSERT INTO STOAGE("),
                 QStringLiteral("ID,"),
                 QStringLiteral("DATAMODIFICA,"),
                 QStringLiteral("ORAMODIFICA,"),
                 QStringLiteral("OPERAZIONE,"),
                 QStringLiteral("DATA,"),
                 QStringLiteral("CODICEPROFESSIONISTA,"),
                 QStringLiteral("ORA,"),
                 QStringLiteral("CODICESTANZA,"),
                 QStringLiteral("COLORE,"),
                 QStringLiteral("CODICEPRESTAZIONE,"),
                 QStringLiteral("CODICECLIENTE,"),
                 QStringLiteral("CODICECOLLEGAMENTO,"),
                 QStringLiteral("TIPOPRESTAZIONE,"),
                 QStringLiteral("NOTE,"),
                 QStringLiteral("OPERATORE,"),
                 QStringLiteral("DATAULTIMAMODIFICA,"),
                 QStringLiteral("COGNOMENOME,"),
                 QStringLiteral("TEL)"),
                 QStringLiteral("SELECT"),
                 QStringLiteral("CAST(:ID AS INTEGER) AS ID,"),
                 QStringLiteral("CAST(:DATAMODIFICA AS DATE) AS DATAMODIFICA,"),
                 QStringLiteral("CAST(:ORAMODIFICA AS TIME) AS ORAMODIFICA,"),
                 QStringLiteral("CAST(:OPERAZIONE AS VARCHAR(10)) AS OPERAZIONE,"),
                 QStringLiteral("A.DATA,"),
                 QStringLiteral("A.CODICEPROFESSIONISTA,"),
                 QStringLiteral("B.ORA,"),
                 QStringLiteral("B.CODICESTANZA,"),
                 QStringLiteral("B.COLORE,"),
                 QStringLiteral("B.CODICEPRESTAZIONE,"),
                 QStringLiteral("B.CODICECLIENTE,"),
                 QStringLiteral("B.CODICECOLLEGAMENTO,"),
                 QStringLiteral("B.TIPOPRESTAZIONE,"),
                 QStringLiteral("B.NOTE,"),
                 QStringLiteral("CAST(:OPERATORE AS INTEGER) AS OPERATORE,"),
                 QStringLiteral("B.DATAULTIMAMODIFICA,"),
                 QStringLiteral("B.COGNOMENOME,"),
                 QStringLiteral("B.TEL")};
        filtroRiga(q, *chiave);
        q.SetParam(QStringLiteral("ID"), id.toLongLong());
        q.SetParam(QStringLiteral("DATAMODIFICA"), adesso.date());
        // Kept to the minute like the row times: 14:05:37 is stored as 14:05.
        q.SetParam(QStringLiteral("ORAMODIFICA"), QTime(adesso.time().hour(), adesso.time().minute()));
        q.SetParam(QStringLiteral("OPERAZIONE"), QString::fromLatin1(op));
        q.SetParam(QStringLiteral("OPERATORE"), tx->NumUser());
        q.ExecSQL();
        // a row deleted meanwhile leaves nothing to record: the change must not go ahead
        if (q.RowsAffected() == 0) {
            return erroreStorico(QString());
        }
        // Confirmed before the id is handed out, so idStorico is filled only when the copy
        // succeeded.
        g.Conferma();
        idStorico = id;
        return true;
    } catch (const IBError &e) {
        return erroreStorico(e);
    }
}

// Compares the row as it now stands with the copy taken before, and builds an UPDATE of the copy
// column by column. The time passed must be the one the row has after the change. DATA, ORA,
// CODICESTANZA, CODICEPROFESSIONISTA and COLORE are not in the UPDATE, so the history keeps their
// earlier values, including the old time of a moved appointment.
Esito TDataModuleAgenda::AggiornaRecordInStorico(const QString &idScheda, const QString &ora,
                                                 const QString &codiceStanza, quint8 operazione,
                                                 const QString &idStorico, IBTransaction *tr)
{
    TTabXForm *tx = TabX();
    const auto chiave = leggiChiave(idScheda, ora, codiceStanza);
    const auto id = FormatiLibreria().StrToInt(idStorico.trimmed());
    // Here the operation's text serves just to check the code; the switch below works on the
    // number.
    if (!chiave || !id || !testoOperazione(operazione)) {
        return erroreStorico(QString());
    }
    if (!tr)
        // curavel-aree: contesto (no caller's transaction: the history row is completed in the agenda's writes)
        tr = tx->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        IBQuery attuale(nullptr, tr->DefaultDatabase(), tr);
        attuale.SQL = {QStringLiteral("SELECT A.DATA,A.CODICEPROFESSIONISTA,B.ORA,B.COLORE,"),
                       QStringLiteral("B.CODICEPRESTAZIONE,B.CODICECLIENTE,B.CODICECOLLEGAMENTO,"),
                       QStringLiteral("B.TIPOPRESTAZIONE,B.NOTE,B.DATAULTIMAMODIFICA,B.COGNOMENOME,"),
                       QStringLiteral("B.TEL")};
        filtroRiga(attuale, *chiave);
        attuale.Open();
        IBQuery storico(nullptr, tr->DefaultDatabase(), tr);
        storico.SQL = {QStringLiteral("SELECT OPERAZIONE,DATA,CODICEPROFESSIONISTA,ORA,"),
                       QStringLiteral("CODICEPRESTAZIONE,CODICECLIENTE,CODICECOLLEGAMENTO,"),
                       QStringLiteral("TIPOPRESTAZIONE,NOTE,DATAULTIMAMODIFICA,COGNOMENOME,TEL"),
                       QStringLiteral("FROM STOAGE"), QStringLiteral("WHERE (ID=:ID)")};
        storico.SetParam(QStringLiteral("ID"), *id);
        storico.Open();

        // values compared as the texts the two reads give; a read without a row gives empties
        auto testo = [](const IBQuery &q, const char *c) {
            return q.Eof() ? QString() : q.FieldByName(QString::fromLatin1(c)).AsString();
        };
        // A null and an empty text count alike, since both read as an empty string.
        auto vuoto = [&](const char *c) { return testo(attuale, c).isEmpty(); };
        auto uguale = [&](const char *c) { return testo(attuale, c) == testo(storico, c); };

        IBQuery agg(nullptr, tr->DefaultDatabase(), tr);
        agg.SQL = {QStringLiteral("UPDATE STOAGE SET")};
        // Values wait here until the statement's text is complete, and they outlive the closing of
        // the query they came from.
        std::map<QString, QVariant> valori;
        // Records the current value of a column, or NULL when it is empty. The SQL fragment and
        // the map entry are added together, so each placeholder gets its value. Each fragment ends
        // with a comma, which relies on the OPERATORE assignment closing the list.
        auto nuovo = [&](const char *c) {
            const QString col = QString::fromLatin1(c);
            if (vuoto(c)) {
                agg.SQL << col + QStringLiteral("=NULL,");
            } else {
                agg.SQL << col + QStringLiteral("=:") + col + QStringLiteral(",");
                valori[col] = attuale.FieldByName(col).Value();
            }
        };
        // Records a column only if the change touched it. A phone going from 111 to 222 is stored
        // as 222, while one still at 111 becomes NULL. NULL therefore covers both a column left
        // alone and one that was emptied.
        auto cambiato = [&](const char *c) {
            if (uguale(c))
                agg.SQL << QString::fromLatin1(c) + QStringLiteral("=NULL,");
            else
                nuovo(c);
        };
        // Puts a fixed marker in place of the note. A branch calls either this or one of the two
        // helpers above for NOTE, because the column may appear just once in the SET list.
        auto nota = [&](const char *marcatore) {
            agg.SQL << QStringLiteral("NOTE=:NOTE,");
            valori[QStringLiteral("NOTE")] = QString::fromLatin1(marcatore);
        };

        switch (operazione) {
        // The copy was taken before the booking was written, so the columns are filled from the
        // current row without comparing.
        case StoNuovo:
            for (const char *c : {"CODICEPRESTAZIONE", "CODICECLIENTE", "CODICECOLLEGAMENTO", "TIPOPRESTAZIONE"})
                nuovo(c);
            // A booking counts as empty when service, note, client and name are all missing; a
            // phone or a type alone does not make it a real one.
            if (vuoto("CODICEPRESTAZIONE") && vuoto("NOTE") && vuoto("CODICECLIENTE") && vuoto("COGNOMENOME"))
                nota("OPERAZIONE CON NESSUN INSERIMENTO");
            else
                nuovo("NOTE");
            for (const char *c : {"DATAULTIMAMODIFICA", "COGNOMENOME", "TEL"})
                nuovo(c);
            break;
        // Unchanged columns are blanked, leaving the new values of what was edited. If only the
        // note changed, the marker takes its place and the new note is not recorded.
        case StoEdita:
            for (const char *c : {"CODICEPRESTAZIONE", "CODICECLIENTE", "CODICECOLLEGAMENTO", "TIPOPRESTAZIONE"})
                cambiato(c);
            // the note alone does not make a change
            if (uguale("CODICEPRESTAZIONE") && uguale("CODICECLIENTE") && uguale("COGNOMENOME"))
                nota("OPERAZIONE CON NESSUN CAMBIAMENTO");
            else
                cambiato("NOTE");
            for (const char *c : {"DATAULTIMAMODIFICA", "COGNOMENOME", "TEL"})
                cambiato(c);
            break;
        case StoCambioOra:
            // The copy may have been taken under another operation, so its label is replaced. The
            // test below still sees the former label, because storico was opened before this
            // update runs.
            agg.SQL << QStringLiteral("OPERAZIONE='CAMBIO ORA',");
            if (testo(storico, "OPERAZIONE") == QLatin1String("NUOVO")) {
                // booked and moved in the same save: everything written is new
                for (const char *c : ColonneAppuntamento)
                    nuovo(c);
            } else {
                for (const char *c : {"CODICEPRESTAZIONE", "CODICECLIENTE", "CODICECOLLEGAMENTO", "TIPOPRESTAZIONE"})
                    cambiato(c);
                // The copy holds the time before the move and the current row the time after. With
                // 09:30 and 10:00 they differ and the note is treated as usual; with 09:30 in
                // both, the marker says that no move took place.
                if (uguale("ORA"))
                    nota("CAMBIO ORA NON EFFETTUATO");
                else
                    cambiato("NOTE");
                for (const char *c : {"DATAULTIMAMODIFICA", "COGNOMENOME", "TEL"})
                    cambiato(c);
            }
            break;
        default: // a removal keeps the copy as it was
            break;
        }
        // Closes the SET list without a comma. It is also what keeps the statement valid for a
        // removal, where no other column is assigned.
        agg.SQL << QStringLiteral("OPERATORE=:OPERATORE") << QStringLiteral("WHERE (ID=:ID)");
        attuale.Close();
        storico.Close();
        for (const auto &[nome, valore] : valori)
            agg.SetParam(nome, valore);
        agg.SetParam(QStringLiteral("OPERATORE"), tx->NumUser());
        agg.SetParam(QStringLiteral("ID"), *id);
        agg.ExecSQL();
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        return erroreStorico(e);
    }
}

// Writes one row and its history together. ora finds the row before the write and oraDopo after
// it: moving 09:30 to 10:00 passes those two in that order. The room code is used for both
// lookups, so the write must leave it unchanged. The two operation codes may differ, as when a
// copy taken as an edit is completed as a change of time.
Esito TDataModuleAgenda::ScriviRigaConStorico(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                                              quint8 operazione, const QString &oraDopo, quint8 operazioneDopo,
                                              const std::function<bool()> &scrittura)
{
    // Read once, so that copy and completion agree. Were the setting switched on in between, the
    // completion would get an empty id.
    const bool storico = StoricoAgendaAttivo();
    // the history's copy, the write and the copy's completion in one commit:
    // a step that fails (or throws) takes back the others
    // curavel-aree: contesto (the history's copy and the row's write in one commit of the agenda's writes)
    GuardiaScrittura g(TabX()->IBTransaction1());
    QString idStorico;
    if (storico) {
        // No transaction is passed, so the copy falls back on IBTransaction1, the same one the
        // guard above holds.
        Esito copia = RiversaRecordInStorico(idScheda, ora, codiceStanza, operazione, idStorico);
        if (!copia)
            return copia;
    }
    // The callback's refusal comes back as a bare false, with no text added here, and the guard is
    // left unconfirmed.
    if (!scrittura())
        return false;
    // After a removal there is no row to reread, and the copy already holds the full row and the
    // operator.
    if (storico && operazioneDopo != StoElimina) {
        Esito completamento = AggiornaRecordInStorico(idScheda, oraDopo, codiceStanza, operazioneDopo, idStorico);
        if (!completamento)
            return completamento;
    }
    try {
        g.Conferma();
    } catch (const IBError &e) {
        return erroreStorico(e);
    }
    return true;
}

// Does the same for a list of rows under one guard: the first failure ends the loop and leaves the
// earlier rows unconfirmed too. Each row is looked up before and after the write with the same
// key, so the callback must not change its time or room. An empty list writes nothing and succeeds
// if the confirmation does.
Esito TDataModuleAgenda::ScriviRigheConStorico(const std::vector<RigaAgenda> &righe, quint8 operazione,
                                               const std::function<bool(const RigaAgenda &)> &scrittura,
                                               IBTransaction *tr)
{
    const bool storico = StoricoAgendaAttivo();
    if (!tr)
        // curavel-aree: contesto (no caller's transaction: rows and history copies in one commit, the agenda's writes)
        tr = TabX()->IBTransaction1();
    GuardiaScrittura g(tr);
    for (const RigaAgenda &r : righe) {
        QString idStorico;
        if (storico) {
            // The transaction is passed on here, because the caller's may not be IBTransaction1
            // and a copy made elsewhere would not share the fate of the row's write.
            Esito copia = RiversaRecordInStorico(r.idScheda, r.ora, r.codiceStanza, operazione, idStorico, tr);
            if (!copia)
                return copia;
        }
        if (!scrittura(r))
            return false;
        if (storico && operazione != StoElimina) {
            Esito completamento = AggiornaRecordInStorico(r.idScheda, r.ora, r.codiceStanza, operazione, idStorico, tr);
            if (!completamento)
                return completamento;
        }
    }
    // Only the confirmation is covered by this handler; an exception thrown by the callback goes
    // straight to the caller.
    try {
        g.Conferma();
    } catch (const IBError &e) {
        return erroreStorico(e);
    }
    return true;
}

} // namespace curavel
