/*
 * Builds and runs the SQL that the client card needs on CLIENTI and on its small description
 * tables. Functions handed a transaction create a short-lived query on that transaction's own
 * database and leave the commit to the caller, so several of them can form one unit of work. The
 * fiscal-code count and the shorter company-name look-up open an isolated read instead and need
 * only the database. Values travel as parameters, while column and table names are joined into the
 * text, because SQL cannot bind identifiers.
 */
#include "patients/SchedaClienti.h"

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The enum is the sole source of this name, so the text joined into the ALTER TABLE below can only
// be one of these two words.
QString colonnaNome(ColonnaNome colonna)
{
    return colonna == ColonnaNome::Cognome ? QStringLiteral("COGNOME") : QStringLiteral("NOME");
}

// A typed text as CLIENTI stores it: NULL when empty.
QVariant testoCliente(const QString &s, bool acuto = true)
{
    if (s.isEmpty())
        return QVariant();
    return acuto ? QVariant(ApostrofoInAcuto(s)) : QVariant(s);
}

} // namespace

bool ColonnaNomePresente(IBTransaction *tr, ColonnaNome colonna)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The system table holds unquoted names in capitals, so both literals must stay upper case.
    q.SQL = {"SELECT *", "FROM RDB$RELATION_FIELDS", "WHERE RDB$RELATION_NAME='CLIENTI'", "AND RDB$FIELD_NAME=:CAMPO"};
    q.SetParam("CAMPO", colonnaNome(colonna));
    q.Open();
    return !q.Eof();
}

// There is no test for an existing column, and adding it twice is an SQL error, so call
// ColonnaNomePresente first.
void AggiungiColonnaNome(IBTransaction *tr, ColonnaNome colonna)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"ALTER TABLE CLIENTI", "ADD " + colonnaNome(colonna) + " VARCHAR(64)"};
    q.ExecSQL();
}

bool ClienteEsistente(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The cast gives the parameter a width of its own. Without it the parameter would take the
    // column's width, and a longer typed code would raise a truncation error instead of matching
    // nothing.
    q.SQL = {"SELECT * FROM CLIENTI WHERE CODICE=CAST(:CODICE AS VARCHAR(255))"};
    q.SetParam("CODICE", codice);
    q.Open();
    return !q.Eof();
}

// A code that matches no row deletes nothing and raises no error; use ClienteEsistente when the
// difference matters.
void EliminaCliente(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"DELETE FROM CLIENTI", "WHERE CODICE=CAST(:CODICE AS VARCHAR(255))"};
    q.SetParam("CODICE", codice);
    q.ExecSQL();
}

// Each column name serves both as SQL text and as the name of its parameter, so names must come
// from code, never from typed input. At least one pair is required, since an empty list would
// leave SET with nothing after it.
bool AggiornaSchedaCliente(IBTransaction *tr, const QString &codice,
                           const std::vector<std::pair<QString, QVariant>> &valori,
                           const std::function<void()> &senzaRiga)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"UPDATE CLIENTI SET"};
    for (size_t i = 0; i < valori.size(); ++i)
        q.SQL << valori[i].first + "=:" + valori[i].first + (i + 1 < valori.size() ? "," : "");
    // The key's parameter is not called CODICE, so that valori may itself contain the CODICE
    // column without the two values colliding.
    q.SQL << "WHERE CODICE=:CODICE_CLIENTE";
    for (const auto &[colonna, v] : valori)
        q.SetParam(colonna, v);
    q.SetParam("CODICE_CLIENTE", codice);
    q.ExecSQL();
    // The callback is the place to create the missing row. The second run reuses the values
    // already bound, and an exception from the callback skips it.
    if (q.RowsAffected() == 0 && senzaRiga) {
        senzaRiga();
        q.ExecSQL();
    }
    if (q.RowsAffected() == 1)
        return true;
    // Returning false undoes nothing: whatever senzaRiga or the UPDATE wrote stays in the caller's
    // transaction.
    q.ScriviErrore();
    return false;
}

// All eight columns are overwritten at each call, so a field left empty in dati erases the stored
// value.
void ScriviDatiFiscali(IBTransaction *tr, const QString &codice, const DatiFiscaliCliente &dati)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"UPDATE CLIENTI SET",
             "RAGSOC=:RAGSOC,",
             "COGNOME=:COGNOME,",
             "NOME=:NOME,",
             "SESSO=:SESSO,",
             "DATANASCITA=:DATANASCITA,",
             "LUOGONASCITA=:LUOGONASCITA,",
             "PROVINCIADINASCITA=:PROVINCIADINASCITA,",
             "CF=:CF",
             "WHERE CODICE=CAST(:CODICE AS VARCHAR(255))"};
    q.SetParam("RAGSOC", testoCliente(dati.ragioneSociale));
    q.SetParam("COGNOME", testoCliente(dati.cognome));
    q.SetParam("NOME", testoCliente(dati.nome));
    q.SetParam("SESSO", testoCliente(dati.sesso, false));
    q.SetParam("DATANASCITA", dati.nascita ? QVariant(*dati.nascita) : QVariant());
    q.SetParam("LUOGONASCITA", testoCliente(dati.luogoNascita));
    q.SetParam("PROVINCIADINASCITA", testoCliente(dati.provinciaNascita));
    q.SetParam("CF", testoCliente(dati.codiceFiscale, false));
    q.SetParam("CODICE", codice);
    q.ExecSQL();
}

int ClientiConCodiceFiscale(IBDatabase *db, const QString &codiceFiscale, const QString &codiceEscluso)
{
    LetturaIsolata lettura(db, {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
    IBQuery &q = lettura.Query();
    q.SQL = {"SELECT",
             "   COUNT(*) AS TOT",
             "FROM",
             "   CLIENTI",
             "WHERE",
             "   (CF=CAST(:CF AS VARCHAR(255)))",
             "   AND(CODICE<>CAST(:CODICE AS VARCHAR(255)))"};
    q.SetParam("CF", codiceFiscale);
    q.SetParam("CODICE", codiceEscluso);
    q.Open();
    // COUNT(*) yields one row even when nothing matches, so no Eof test is needed.
    const int tot = q.FieldByName("TOT").AsInteger();
    q.Close();
    return tot;
}

std::optional<QString> RagioneSocialeCliente(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    tr->Assicura();
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT RAGSOC FROM CLIENTI", "WHERE CODICE=CAST(:CODICE AS VARCHAR(255))"};
    q.SetParam("CODICE", codice);
    q.Open();
    // Only a missing row gives nullopt; a client whose RAGSOC is NULL still gives a value.
    if (q.Eof())
        return std::nullopt;
    return q.FieldByName("RAGSOC").AsString();
}

std::optional<QString> RagioneSocialeCliente(IBDatabase *db, const QString &codice)
{
    LetturaIsolata lettura(db, {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
    return RagioneSocialeCliente(db, &lettura.Transazione(), codice);
}

QStringList VociElencoScheda(IBTransaction *tr, ElencoScheda elenco)
{
    // Indexed by the value of ElencoScheda, so the order must match the enum: Azioni is 2 and
    // picks AZIONE, Classificazione1 is 3 and picks CLCLI1. A new enumerator needs its table at
    // the same position.
    static const char *const tabelle[] = {"STATUS", "MOTIVI", "AZIONE", "CLCLI1", "CLCLI2", "INFORTUNISTICA"};
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"SELECT DESCRIZIONE FROM " + QString::fromLatin1(tabelle[int(elenco)]), "ORDER BY DESCRIZIONE"};
    q.Open();
    QStringList voci;
    for (; !q.Eof(); q.Next())
        voci << q.Fields(0).AsString();
    return voci;
}

} // namespace curavel
