/*
 * Reads and writes the users database through one query object lent by the caller. A routine sets
 * the SQL, binds values by name and runs it; a read copies its rows into Qt values before closing
 * the cursor, so the query can be reused at once. The single-column lookups share a private helper
 * that starts the transaction when needed and turns a database error into an empty value, while
 * elsewhere IBError reaches the caller. Parameter rows and their text mirror are written
 * separately, so a change to the rows must be followed by a rebuild of the mirror.
 */
#include "foundation/OperazioniUtenti.h"

#include <QDate>
#include <QDebug>

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

// Firebird's catalogue holds unquoted names in upper case, hence the capitals in the literal.
// Asking the catalogue avoids the error that a statement on a missing TABSCRIPT would raise.
bool TabScriptPresente(IBQuery &q)
{
    q.SQL = {"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS", "WHERE RDB$RELATION_NAME='TABSCRIPT'"};
    q.Open();
    const bool manca = q.Eof();
    q.Close();
    return !manca;
}

// Creating a table that exists is an error, so TabScriptPresente has to be asked first. The
// four-column primary key allows one row per combination, which is why ScriviScriptForm looks at
// the first row only.
void CreaTabScript(IBQuery &q)
{
    q.SQL = {"CREATE TABLE TABSCRIPT(",
             "PROGETTO VARCHAR(15) NOT NULL,",
             "SCRIPTFORM VARCHAR(15) NOT NULL,",
             "CONTESTO SMALLINT NOT NULL,",
             "UTENTE VARCHAR(15) NOT NULL,",
             "DESCRIZIONESITUAZIONE BLOB,",
             "SCRIPT BLOB,",
             "MODIFICATODAUTENTE SMALLINT,",
             "DATAULTIMAMODIFICA DATE,",
             "STATUS SMALLINT,",
             "CONSTRAINT QELTAB_CHIAVEPRIMARIA PRIMARY KEY (PROGETTO, SCRIPTFORM, CONTESTO, UTENTE))"};
    q.ExecSQL();
}

QStringList NomiUtentiPerCodice(IBQuery &q)
{
    q.SQL = {"SELECT NOMEUTENTE FROM UTENTI ORDER BY CODICE"};
    q.Open();
    QStringList nomi;
    for (; !q.Eof(); q.Next())
        nomi << q.Fields(0).AsString();
    q.Close();
    return nomi;
}

std::vector<std::pair<QString, QString>> UtentiPerNome(IBQuery &q)
{
    q.SQL = {QStringLiteral("SELECT NOMEUTENTE,CODICE FROM UTENTI ORDER BY NOMEUTENTE,CODICE")};
    q.Open();
    std::vector<std::pair<QString, QString>> utenti;
    for (; !q.Eof(); q.Next())
        utenti.emplace_back(q.Fields(0).AsString(), q.Fields(1).AsString());
    q.Close();
    return utenti;
}

namespace {

// A column name cannot be bound as a parameter, so it is picked here from a fixed list and placed
// in the statement's text. A new DatoUtente value needs its case here, or the SELECT would have no
// column.
QString colonnaUtente(DatoUtente dato)
{
    switch (dato) {
    case DatoUtente::Nome: return QStringLiteral("NOMEUTENTE");
    case DatoUtente::Password: return QStringLiteral("PWDUTENTE");
    case DatoUtente::Codice: return QStringLiteral("CODICE");
    case DatoUtente::Ditta: return QStringLiteral("DITTA");
    case DatoUtente::ProfiloSicurezza: return QStringLiteral("PROFILOSICUREZZA");
    }
    return {};
}

// An empty result covers a closed database, a missing user and a failed read alike; only the
// failed read leaves a trace, in the log. Callers that must tell these apart cannot do it from the
// value.
QVariant datoUtente(IBQuery &q, DatoUtente dato, const QString &chiave, const QVariant &valore)
{
    if (!q.Database()->Connected())
        return {};
    try {
        q.Transaction()->Assicura();
        q.SQL = {QStringLiteral("SELECT %1 FROM UTENTI WHERE (%2=:CHIAVE)").arg(colonnaUtente(dato), chiave)};
        q.SetParam("CHIAVE", valore);
        q.Open();
        // The value is copied before Close(), while the cursor is still on the row.
        QVariant r = q.Eof() ? QVariant() : q.Fields(0).Value();
        q.Close();
        return r;
    } catch (const IBError &e) {
        qWarning().noquote() << "Dato dell'utente non letto:" << e.Messaggio();
        return {};
    }
}

} // namespace

QVariant DatoUtentePerNome(IBQuery &q, DatoUtente dato, const QString &nome)
{
    return datoUtente(q, dato, QStringLiteral("NOMEUTENTE"), nome);
}

QVariant DatoUtentePerCodice(IBQuery &q, DatoUtente dato, int codice)
{
    return datoUtente(q, dato, QStringLiteral("CODICE"), codice);
}

// Unlike DatoUtentePerNome, this neither starts the transaction nor catches IBError. The optional
// separates an unknown user (no value) from a user whose stored text is empty (a value holding an
// empty string).
std::optional<QString> PasswordUtente(IBQuery &q, const QString &nome)
{
    q.SQL = {"SELECT PWDUTENTE FROM UTENTI WHERE (NOMEUTENTE=:NOME)"};
    q.SetParam("NOME", nome);
    q.Open();
    std::optional<QString> memorizzata;
    if (!q.Eof())
        memorizzata = q.Fields(0).AsString();
    q.Close();
    return memorizzata;
}

// Both numbers are bound as text. When no log row has this IDFINESTRA the UPDATE changes nothing
// and the caller is not told.
void ScriviHandleFinestra(IBQuery &q, int finestra, qint64 handle)
{
    q.SQL = {"UPDATE QUARLLOGFUNZ SET HANDLEFINESTRA=:HANDLE WHERE IDFINESTRA=:FINESTRA"};
    q.SetParam("HANDLE", QString::number(handle));
    q.SetParam("FINESTRA", QString::number(finestra));
    q.ExecSQL();
}

bool ScriviScriptForm(IBQuery &q, const ChiaveScript &chiave, const QString &script, bool forza)
{
    // The same four key values are bound for the SELECT, the INSERT and the UPDATE, so the row
    // that is tested is the row that is written.
    auto chiavi = [&] {
        q.SetParam("PROGETTO", chiave.progetto);
        q.SetParam("SCRIPTFORM", chiave.scriptForm);
        q.SetParam("CONTESTO", chiave.contesto);
        q.SetParam("UTENTE", chiave.utente);
    };
    const QString dove =
        "WHERE (PROGETTO=:PROGETTO) AND (SCRIPTFORM=:SCRIPTFORM) AND (CONTESTO=:CONTESTO) AND (UTENTE=:UTENTE)";
    q.SQL = {"SELECT SCRIPT FROM TABSCRIPT", dove};
    chiavi();
    q.Open();
    if (q.Eof()) {
        q.Close();
        q.SQL = {"INSERT INTO TABSCRIPT (PROGETTO, SCRIPTFORM, CONTESTO, UTENTE, DESCRIZIONESITUAZIONE, SCRIPT,",
                 "MODIFICATODAUTENTE, DATAULTIMAMODIFICA, STATUS)",
                 "VALUES (:PROGETTO, :SCRIPTFORM, :CONTESTO, :UTENTE, NULL, :SCRIPT, NULL, :DATA, NULL)"};
        chiavi();
        q.SetParam("SCRIPT", script);
        q.SetParam("DATA", QDate::currentDate());
        q.ExecSQL();
        return true;
    }
    // The script is read before Close() ends the cursor. An existing text with forza false stops
    // here and stays as it is; an empty one, or forza true, goes on to the UPDATE, which touches
    // only the script and its date.
    const bool vuoto = q.Fields(0).AsString().isEmpty();
    q.Close();
    if (!vuoto && !forza)
        return false;
    q.SQL = {"UPDATE TABSCRIPT SET SCRIPT=:SCRIPT, DATAULTIMAMODIFICA=:DATA", dove};
    chiavi();
    q.SetParam("SCRIPT", script);
    q.SetParam("DATA", QDate::currentDate());
    q.ExecSQL();
    return true;
}

std::optional<QString> ParametroDitta(IBQuery &q, const QString &utente, const QString &ditta, const QString &parametro)
{
    q.SQL = {
        "SELECT VALORE FROM TABPLIMBAR WHERE (UTENTE=:UTENTE) AND (INTESTAZIONE=:DITTA) AND (PARAMETRO=:PARAMETRO)"};
    q.SetParam("UTENTE", utente);
    q.SetParam("DITTA", ditta);
    q.SetParam("PARAMETRO", parametro);
    q.Open();
    std::optional<QString> valore;
    if (!q.Eof())
        valore = q.Fields(0).AsString();
    q.Close();
    return valore;
}

void InserisciParametroDitta(IBQuery &q, const QString &utente, const QString &ditta, const QString &parametro,
                             const QString &valore)
{
    q.SQL = {"SELECT MAX(PROGRESSIVO) FROM TABPLIMBAR WHERE (UTENTE=:UTENTE)"};
    q.SetParam("UTENTE", utente);
    q.Open();
    // MAX over no rows still returns one row, holding NULL, so no Eof() test is needed: a user
    // without parameters starts at 1, and one whose highest number is 7 gets 8.
    const int progressivo = q.Fields(0).IsNull() ? 1 : q.Fields(0).AsInteger() + 1;
    q.Close();
    q.SQL = {"INSERT INTO TABPLIMBAR (UTENTE,INTESTAZIONE,PARAMETRO,VALORE,PROGRESSIVO)",
             "VALUES (:UTENTE, :DITTA, :PARAMETRO, :VALORE, :PROGRESSIVO)"};
    q.SetParam("DITTA", ditta);
    q.SetParam("PARAMETRO", parametro);
    q.SetParam("PROGRESSIVO", progressivo);
    q.SetParam("VALORE", TestoONull(valore));
    q.ExecSQL();
}

// Changes existing rows only: with no match nothing is written, so a missing parameter has to go
// through InserisciParametroDitta. PROGRESSIVO is untouched, which keeps the row's place in the
// mirror.
void AggiornaParametroDitta(IBQuery &q, const QString &utente, const QString &ditta, const QString &parametro,
                            const QString &valore)
{
    q.SQL = {"UPDATE TABPLIMBAR SET VALORE=:VALORE",
             "WHERE (UTENTE=:UTENTE) AND (INTESTAZIONE=:DITTA) AND (PARAMETRO=:PARAMETRO)"};
    q.SetParam("UTENTE", utente);
    q.SetParam("DITTA", ditta);
    q.SetParam("PARAMETRO", parametro);
    q.SetParam("VALORE", TestoONull(valore));
    q.ExecSQL();
}

// Rebuilds the whole text from the rows rather than patching it, so it must run after the row
// changes and in a transaction that sees them. The user's code is matched as text in TABPLIMBAR
// but as a number in UTENTI.
void AggiornaSpecchioParametri(IBQuery &q, int utente)
{
    // Sorting by company first keeps its rows together; the loop writes a heading whenever the
    // company changes, so unsorted rows would repeat headings.
    q.SQL = {"SELECT INTESTAZIONE, PARAMETRO, VALORE FROM TABPLIMBAR",
             "WHERE (UTENTE=:UTENTE) AND (INTESTAZIONE IS NOT NULL)", "ORDER BY INTESTAZIONE, PROGRESSIVO, UTENTE"};
    q.SetParam("UTENTE", QString::number(utente));
    q.Open();
    QString testo, ditta;
    // Rows (A, x, 1), (A, y, 2), (B, z, 3) give "[A]", "x=1", "y=2", "[B]", "z=3", one per line. A
    // row without a parameter name adds no "name=value" text, though its heading is still written.
    for (; !q.Eof(); q.Next()) {
        const QString d = q.Fields(0).AsString();
        QString riga;
        if (d != ditta) {
            if (d.isEmpty())
                continue;
            riga = "[" + d + "]\n";
            ditta = d;
        }
        const QString parametro = q.Fields(1).AsString();
        if (!parametro.isEmpty())
            riga += parametro + "=" + q.Fields(2).AsString();
        testo += riga + "\n";
    }
    q.Close();
    q.SQL = {"UPDATE UTENTI SET PLIMBAR=:TESTO WHERE CODICE=:CODICE"};
    q.SetParam("TESTO", TestoONull(testo));
    q.SetParam("CODICE", utente);
    q.ExecSQL();
}

} // namespace curavel
