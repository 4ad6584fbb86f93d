/*
 * Reads and writes the rows of TABX through two kinds of key: a name with an optional user, or
 * project, situation, name and user together. The functions of the first kind work on the caller's
 * query, those of the second make their own for each call. Reads call Assicura on their
 * transaction before opening, while the writes have no such step. Values are bound as parameters,
 * and the column chosen by ColonnaTabX is the only variable part of the SQL text.
 */
#include "foundation/RigheTabX.h"

#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

QString nomeColonnaTabX(ColonnaTabX colonna)
{
    return colonna == ColonnaTabX::Memo ? QStringLiteral("MEMO") : QStringLiteral("TESTO");
}

// The text depends only on the column and on perUtente, so repeated reads of the same kind differ
// in their parameters alone.
void preparaSelezioneTabX(IBQuery &q, ColonnaTabX colonna, const QString &nome, bool perUtente, int utente)
{
    q.SQL = {QStringLiteral("SELECT %1 FROM TABX WHERE (NOME=:NOME)").arg(nomeColonnaTabX(colonna))};
    if (perUtente)
        q.SQL << "AND(UTENTE=:UTENTE)";
    q.SetParam("NOME", nome);
    // Bound only when the condition was added, since otherwise the statement has no such
    // parameter.
    if (perUtente)
        q.SetParam("UTENTE", utente);
}

} // namespace

// The statement stays prepared in `q` between calls: a window reads many
// settings one by one, and preparing is what a read costs most.
QString LeggiValoreTabX(IBQuery &q, IBTransaction *tr, ColonnaTabX colonna, const QString &nome, bool perUtente,
                        int utente)
{
    tr->Assicura();
    preparaSelezioneTabX(q, colonna, nome, perUtente, utente);
    q.Open();
    // A missing row and an empty text look the same to the caller; ValoreTabXPresente tells them
    // apart.
    const QString valore = q.Eof() ? QString() : q.Fields(0).AsString();
    q.Close();
    return valore;
}

bool ValoreTabXPresente(IBQuery &q, IBTransaction *tr, ColonnaTabX colonna, const QString &nome, bool perUtente,
                        int utente)
{
    tr->Assicura();
    preparaSelezioneTabX(q, colonna, nome, perUtente, utente);
    q.Open();
    const bool presente = !q.Eof();
    q.Close();
    return presente;
}

void InserisciValoreTabX(IBQuery &q, ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente,
                         int utente)
{
    q.SQL = {QStringLiteral("INSERT INTO TABX (CODICE,NOME,%1,UTENTE)").arg(nomeColonnaTabX(colonna)),
             "VALUES (GEN_ID(CODICETABXCOUNTER,1), :NOME, :VALORE, :UTENTE)"};
    q.SetParam("NOME", nome);
    q.SetParam("VALORE", TestoONull(valore));
    // A row for all users gets a NULL user, which no per-user condition here can match.
    q.SetParam("UTENTE", perUtente ? QVariant(utente) : QVariant());
    q.ExecSQL();
}

void AggiornaValoreTabX(IBQuery &q, ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente,
                        int utente)
{
    // Without a matching row this changes nothing and reports nothing, so a caller that is not
    // sure of the row asks ValoreTabXPresente and inserts instead.
    q.SQL = {QStringLiteral("UPDATE TABX SET %1=:VALORE WHERE (NOME=:NOME)").arg(nomeColonnaTabX(colonna))};
    if (perUtente)
        q.SQL << "AND(UTENTE=:UTENTE)";
    q.SetParam("NOME", nome);
    // Bound as given, without the TestoONull of the insert: an empty value is written as an empty
    // text.
    q.SetParam("VALORE", valore);
    if (perUtente)
        q.SetParam("UTENTE", utente);
    q.ExecSQL();
}

std::vector<std::pair<QString, QString>> LeggiValoriTabXConPrefisso(IBQuery &q, IBTransaction *tr, int utente,
                                                                    const QString &prefisso)
{
    // STARTING WITH takes the prefix literally and minds case, so "%" or "_" in it are ordinary
    // characters. Rows for all users have a NULL UTENTE and are left out.
    q.SQL = {QStringLiteral("SELECT NOME,TESTO FROM TABX"),
             QStringLiteral("WHERE (UTENTE=:UTENTE)AND(NOME STARTING WITH :PREFISSO)"),
             QStringLiteral("ORDER BY NOME")};
    tr->Assicura();
    q.SetParam(QStringLiteral("UTENTE"), utente);
    q.SetParam(QStringLiteral("PREFISSO"), prefisso);
    q.Open();
    std::vector<std::pair<QString, QString>> valori;
    for (; !q.Eof(); q.Next())
        valori.emplace_back(q.Fields(0).AsString(), q.Fields(1).AsString());
    q.Close();
    return valori;
}

// ---------------------------------------------------------------- rows of kind TBX

namespace {

// Shared by the lookup, the update and the text read, so that they all mean the same row. Its
// parameter names must stay in step with chiaviTBX.
const char *kDoveTBX =
    "WHERE (CODPROGETTO=:PROGETTO) AND (CODSITUAZIONE=:SITUAZIONE) AND (NOME=:NOME) AND (UTENTE=:UTENTE)";

// Also serves the insert, whose VALUES list uses the same four names.
void chiaviTBX(IBQuery &q, const ChiaveTBX &c)
{
    q.SetParam("PROGETTO", c.progetto);
    q.SetParam("SITUAZIONE", c.situazione);
    q.SetParam("NOME", c.nome);
    q.SetParam("UTENTE", c.utente);
}

// An empty text becomes an invalid QVariant, bound as NULL, so that a blank field is not stored as
// zero. A text such as "abc" throws while the parameters are being set, before anything is
// written.
QVariant numeroONull(const QString &s)
{
    if (s.isEmpty())
        return {};
    auto v = FormatiLibreria().StrToFloat(s);
    if (!v)
        throw IBError(QStringLiteral("'%1' non è un numero valido").arg(s), 0, {});
    return *v;
}

// Follows numeroONull: empty gives NULL, and an unreadable date throws before the statement runs.
QVariant dataONull(const QString &s)
{
    if (s.isEmpty())
        return {};
    auto d = FormatiLibreria().StrToDate(s);
    if (!d)
        throw IBError(QStringLiteral("'%1' non è una data valida").arg(s), 0, {});
    return *d;
}

} // namespace

bool RigaTBXPresente(IBDatabase *db, IBTransaction *tr, const ChiaveTBX &chiave)
{
    IBQuery q(nullptr, db, tr);
    tr->Assicura();
    q.SQL = {"SELECT * FROM TABX", kDoveTBX};
    chiaviTBX(q, chiave);
    q.Open();
    return !q.Eof();
}

void InserisciRigaTBX(IBDatabase *db, IBTransaction *tr, const ChiaveTBX &chiave, const ValoriTBX &valori)
{
    IBQuery q(nullptr, db, tr);
    // There is no column list, so the twelve values must follow the order of the table's columns;
    // adding or moving a column in TABX means changing this statement.
    q.SQL = {"INSERT INTO TABX VALUES(GEN_ID(CODICETABXCOUNTER,1), :PROGETTO, :SITUAZIONE, 'TBX', :NOME,",
             ":NUMERO, :TESTO, :DATA, :MEMO, :LIVELLO1, :LIVELLO2, :UTENTE)"};
    chiaviTBX(q, chiave);
    q.SetParam("NUMERO", numeroONull(valori.numero));
    // Texts are bound as given here, while AggiornaRigaTBX turns empty ones into NULL.
    q.SetParam("TESTO", valori.testo);
    q.SetParam("DATA", dataONull(valori.data));
    q.SetParam("MEMO", valori.memo);
    q.SetParam("LIVELLO1", numeroONull(valori.livello1));
    q.SetParam("LIVELLO2", numeroONull(valori.livello2));
    q.ExecSQL();
}

void AggiornaRigaTBX(IBDatabase *db, IBTransaction *tr, const ChiaveTBX &chiave, const ValoriTBX &valori)
{
    IBQuery q(nullptr, db, tr);
    // The levels are not in the statement, so valori.livello1 and valori.livello2 are ignored here
    // and are not checked as numbers either.
    q.SQL = {"UPDATE TABX SET NUMERO=:NUMERO, TESTO=:TESTO, DATA=:DATA, MEMO=:MEMO", kDoveTBX};
    chiaviTBX(q, chiave);
    q.SetParam("NUMERO", numeroONull(valori.numero));
    q.SetParam("TESTO", TestoONull(valori.testo));
    q.SetParam("DATA", dataONull(valori.data));
    q.SetParam("MEMO", TestoONull(valori.memo));
    q.ExecSQL();
}

std::optional<std::pair<QString, QString>> TestoEMemoTBX(IBDatabase *db, IBTransaction *tr, const ChiaveTBX &chiave)
{
    IBQuery q(nullptr, db, tr);
    tr->Assicura();
    q.SQL = {"SELECT TESTO, MEMO FROM TABX", kDoveTBX};
    chiaviTBX(q, chiave);
    q.Open();
    // No row gives nullopt, which the caller can tell from a row whose two texts are empty.
    if (q.Eof())
        return std::nullopt;
    return std::pair{q.FieldByName("TESTO").AsString(), q.FieldByName("MEMO").AsString()};
}

std::vector<RigaTBX> RigheTBXUtente(IBDatabase *db, IBTransaction *tr, int utente)
{
    IBQuery q(nullptr, db, tr);
    tr->Assicura();
    // The TIPO condition leaves out the user's key/value rows, which InserisciValoreTabX writes
    // without a TIPO. No order is asked for, so callers cannot count on one.
    q.SQL = {"SELECT * FROM TABX WHERE (UTENTE=:UTENTE) AND (TIPO='TBX')"};
    q.SetParam("UTENTE", utente);
    q.Open();
    std::vector<RigaTBX> righe;
    for (; !q.Eof(); q.Next()) {
        RigaTBX r;
        r.nome = q.FieldByName("NOME").AsString();
        // Keeps NULL apart from zero: the first gives an empty text, the second "0".
        r.numero = q.FieldByName("NUMERO").IsNull() ? QString() : QString::number(q.FieldByName("NUMERO").AsInt64());
        r.testo = q.FieldByName("TESTO").AsString();
        r.data = q.FieldByName("DATA").AsString();
        r.dataValore = q.FieldByName("DATA").AsDate();
        r.memo = q.FieldByName("MEMO").AsString();
        r.livello1 = q.FieldByName("LIVELLO1").AsString();
        r.livello2 = q.FieldByName("LIVELLO2").AsString();
        righe.push_back(r);
    }
    return righe;
}

} // namespace curavel
