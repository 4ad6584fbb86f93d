/*
 * Looks after the table CFCODICICATASTALI: tests for it, counts it, looks codes up, and creates,
 * empties, drops and fills it. A load creates or empties the table on the caller's transaction,
 * then passes its rows to one ScritturaCodiciCatastali, whose constructor already needs the table
 * to exist. The count and the look-up open a reading of their own, so rows of a load not yet
 * committed don't show in them.
 */
#include "patients/CodiciCatastali.h"

#include "foundation/Utilita.h"

namespace curavel {

namespace {

// A statement without parameters, its text as it stands.
void eseguiSenzaParametri(IBTransaction *tr, const QStringList &sql)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The text is not searched for ":name" parameters, so a colon in it would stay as it is.
    q.ParamCheck = false;
    q.SQL = sql;
    q.ExecSQL();
}

} // namespace

bool TabellaCodiciCatastaliPresente(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // Firebird keeps unquoted names in capitals, hence the capitals in the comparison.
    q.SQL = {"SELECT RDB$RELATION_NAME", "FROM RDB$RELATIONS", "WHERE RDB$RELATION_NAME='CFCODICICATASTALI'"};
    q.Open();
    return !q.Eof();
}

std::optional<int> ContaCodiciCatastali(IBDatabase *db)
{
    LetturaIsolata lettura(db, {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
    // Tested in the same snapshot as the count, so a missing table gives nullopt and an empty one
    // gives 0.
    if (!TabellaCodiciCatastaliPresente(&lettura.Transazione()))
        return std::nullopt;
    IBQuery &q = lettura.Query();
    q.SQL = {"SELECT COUNT(*) AS TOT", "FROM CFCODICICATASTALI"};
    q.Open();
    const int tot = q.FieldByName("TOT").AsInteger();
    q.Close();
    return tot;
}

QStringList CodiciCatastaliComune(IBDatabase *db, const QString &comune, const QString &provincia)
{
    // read committed: a table loaded a moment ago is read as it now stands,
    // whatever snapshot the caller's own transaction holds
    LetturaIsolata lettura(
        db, {OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion, OpzioneTransazione::Read});
    IBQuery &q = lettura.Query();
    // Only the columns are put in capitals: a stored "Roma" is found by "ROMA", not by "Roma". The
    // casts let a text longer than its column match nothing instead of failing. Scrivi stores
    // apostrophes as "´", and the bound texts are not converted here.
    q.SQL = {"SELECT CODICECATASTALE", "FROM CFCODICICATASTALI", "WHERE (UPPER(COMUNE)=CAST(:COMUNE AS VARCHAR(255)))",
             "AND(UPPER(PROVINCIA)=CAST(:PROVINCIA AS VARCHAR(255)))"};
    q.SetParam("COMUNE", comune);
    q.SetParam("PROVINCIA", provincia);
    q.Open();
    QStringList codici;
    for (; !q.Eof() && codici.size() < 2; q.Next())
        codici << q.FieldByName("CODICECATASTALE").AsString();
    q.Close();
    return codici;
}

void CreaTabellaCodiciCatastali(IBTransaction *tr)
{
    // All three columns form the key, so one comune may hold several codes.
    eseguiSenzaParametri(tr, {"CREATE TABLE CFCODICICATASTALI(", "   COMUNE VARCHAR(100),", "   PROVINCIA VARCHAR(5),",
                              "   CODICECATASTALE VARCHAR(4),",
                              "   CONSTRAINT CFCODICICATASTALI_PK PRIMARY KEY(COMUNE,PROVINCIA,CODICECATASTALE)", ")"});
}

void EliminaTabellaCodiciCatastali(IBTransaction *tr) { eseguiSenzaParametri(tr, {"DROP TABLE CFCODICICATASTALI"}); }

void SvuotaCodiciCatastali(IBTransaction *tr) { eseguiSenzaParametri(tr, {"DELETE FROM CFCODICICATASTALI"}); }

ScritturaCodiciCatastali::ScritturaCodiciCatastali(IBTransaction *tr) : q_(nullptr, tr->DefaultDatabase(), tr)
{
    // Without a MATCHING clause the row is matched on the primary key; a row repeated in the load
    // overwrites itself instead of failing as a duplicate.
    q_.SQL = {"UPDATE OR INSERT INTO CFCODICICATASTALI(",
              "COMUNE,",
              "PROVINCIA,",
              "CODICECATASTALE",
              ")",
              "VALUES(",
              ":COMUNE,",
              ":PROVINCIA,",
              ":CODICECATASTALE",
              ")"};
    q_.Prepare();
}

void ScritturaCodiciCatastali::Scrivi(const QString &codice, const QString &provincia, const QString &comune)
{
    q_.SetParam("CODICECATASTALE", ApostrofoInAcuto(codice));
    q_.SetParam("PROVINCIA", ApostrofoInAcuto(provincia));
    q_.SetParam("COMUNE", ApostrofoInAcuto(comune));
    q_.ExecSQL();
}

} // namespace curavel
