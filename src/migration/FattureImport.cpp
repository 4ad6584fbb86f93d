// curavel-aree: finestre (the migration has no data target: it runs under its window)
#include "migration/FattureImport.h"

#include <QStringList>

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The WHERE lines of a range on FATTURE, bound on q.
QStringList criteriIntervallo(IBQuery &q, const IntervalloFatture &c)
{
    // Both ends are included and the dates always apply, while each number limit is optional. With
    // only numeroFine "00020" the lines are the two dates, NFATTURA<=:NUMEROFINE and the INT
    // exclusion.
    QStringList l{QStringLiteral("WHERE (DATAFATTURA>=:DATAINIZIO)"), QStringLiteral("AND(DATAFATTURA<=:DATAFINE)")};
    if (!c.numeroInizio.isEmpty())
        l << QStringLiteral("AND(NFATTURA>=:NUMEROINIZIO)");
    if (!c.numeroFine.isEmpty())
        l << QStringLiteral("AND(NFATTURA<=:NUMEROFINE)");
    // as the numbering reads them, an internal document's number ("00016INT01")
    // is none of the invoices' series: in text order it would fall in a range
    if (!c.numeroInizio.isEmpty() || !c.numeroFine.isEmpty())
        l << QStringLiteral("AND(NFATTURA NOT CONTAINING 'INT')");
    // The callers use this function while building the text they assign to q.SQL, so the values
    // are set before the statement is: IBQuery has to keep them across that assignment.
    q.SetParam(QStringLiteral("DATAINIZIO"), c.inizio);
    q.SetParam(QStringLiteral("DATAFINE"), c.fine);
    // Same conditions as for the lines above, so a placeholder and its value are present or absent
    // together.
    if (!c.numeroInizio.isEmpty())
        q.SetParam(QStringLiteral("NUMEROINIZIO"), ApostrofoInAcuto(c.numeroInizio));
    if (!c.numeroFine.isEmpty())
        q.SetParam(QStringLiteral("NUMEROFINE"), ApostrofoInAcuto(c.numeroFine));
    return l;
}

} // namespace

MembroImport MembroTestataFatture()
{
    // A copy, so the changes below do not touch the member that the whole-table import uses.
    MembroImport m = MembroFATTURE();
    // The text stops at VALUES( and the values follow from m.colonne, so the names here must keep
    // the order of those columns.
    m.testa = QStringList{"INSERT INTO FATTURE(ID,DATAFATTURA,NFATTURA,", "CODICECLIENTE,CODICEPROFESSIONISTA,",
                          "CODICEPRESTAZIONE,TIPOIVA,TOTALEIMPORTI,",     "PERCIVA,IMPORTOIVA,TOTALEFATTURA,",
                          "GENERATOTIMBROPROF,GENERATAPRESTAZIONE,",      "TIPOFATT,IMPONIBILE1,ALIQUOTA1,IMPOSTA1,",
                          "IMPONIBILE2,ALIQUOTA2,IMPOSTA2,IMPONIBILE3,",  "ALIQUOTA3,IMPOSTA3,PUNTEGGIO,FLAG1,FLAG2,",
                          "FLAG3,PAGAMENTO,IDPREFT,OP1,OP2) VALUES("};
    // The first value is no longer read from the old table: it becomes the parameter :ID, which
    // the caller binds.
    m.colonne[0] = ColonnaImport{QString(), Regola::Fissa, QStringLiteral(":ID")};
    return m;
}

MembroImport MembroRigheFatture()
{
    MembroImport m = MembroRIGHE();
    m.testa = QStringList{"INSERT INTO RIGHE(IDFATTURA,NRIGA,", "QUANTITA,DESCRIZIONE,PREZZOUNITARIO,",
                          "IMPORTO,CODICEPRESTAZIONE,PERCENTUALE,", "ALIQUOTAIVA) VALUES("};
    // The lines hang on the header's new ID, bound by the caller as :IDFATTURA, not on a value of
    // the old line.
    m.colonne[0] = ColonnaImport{QString(), Regola::Fissa, QStringLiteral(":IDFATTURA")};
    // the line number always as written
    m.colonne[1].regola = Regola::Chiave;
    return m;
}

// With UPDATE OR INSERT and no MATCHING, Firebird compares the primary key: a professional already
// there is updated instead of failing as a duplicate, and columns not listed keep their values.
MembroImport MembroProfessionistiFatture()
{
    MembroImport m = MembroPROFESS();
    m.testa =
        QStringList{"UPDATE OR INSERT INTO PROFESS (CODICE,RAGSOC,", "TRAGSOC,TITOLO,TTITOLO,SPECIALITA,TSPECIALITA,",
                    "ISCROM,TISCROM,PI,TPI,CF,TCF,INDIRIZZO,",       "TINDIRIZZO,CAP,TCAP,CITTA,TCITTA,PROVINCIA,",
                    "TPROVINCIA,TELEFONO,TTELEFONO,TELAB,TTELAB,",   "TELUFF,TTELUFF,TELCEL,TTELCEL,TELFAX,TTELFAX,",
                    "NOTE,DATANASCITA,LUOGONASCITA) VALUES("};
    return m;
}

MembroImport MembroPrestazioniFatture()
{
    MembroImport m = MembroPRESTAZ();
    m.testa = QStringList{"UPDATE OR INSERT INTO PRESTAZ", "(CODICEPROFESSIONISTA,CODICEPRESTAZIONE,",
                          "DESCRIZIONE1,DESCRIZIONE2,PREZZOUNITARIO,", "PERCENTUALE,PUNTEGGIO) VALUES("};
    return m;
}

// The latest date wins and the number only decides within that date: 00005 of 10 January comes
// before 00007 of 9 January. An archive without invoices gives nullopt.
std::optional<UltimaFattura> UltimaFatturaArchivio(IBDatabase *db)
{
    LetturaIsolata l(db);
    IBQuery &q = l.Apri({"SELECT DATAFATTURA,NFATTURA", "FROM FATTURE", "ORDER BY DATAFATTURA DESC,NFATTURA DESC"}, {});
    if (q.Eof())
        return std::nullopt;
    return UltimaFattura{q.Fields(0).AsDate(), q.Fields(1).AsString()};
}

// Date and number must both match. It replaces q's statement and leaves q closed, ready for
// another use.
bool FatturaPresente(IBQuery &q, const QDate &data, const QString &numero)
{
    q.SQL = QStringList{"SELECT * FROM FATTURE", "WHERE (DATAFATTURA=:DATA)", "AND(NFATTURA=:NUMERO)"};
    q.SetParam(QStringLiteral("DATA"), data);
    q.SetParam(QStringLiteral("NUMERO"), ApostrofoInAcuto(numero));
    q.Open();
    const bool presente = !q.Eof();
    q.Close();
    return presente;
}

// Reserves the invoice series of a year through its row in NUMERAZIONI, held until q's transaction
// ends. False means that another transaction has it, and the caller may try again.
bool BloccaSerieFatture(IBQuery &q, int anno)
{
    constexpr long chiaveDoppia = 335544665;
    try {
        // an update that sets a column to itself: the row's lock, nothing changed
        q.SQL = QStringList{"UPDATE NUMERAZIONI SET ANNO=ANNO", "WHERE TABELLA='FATTURE' AND ANNO=:ANNO"};
        q.SetParam(QStringLiteral("ANNO"), anno);
        q.ExecSQL();
        // No row updated means that the year has none yet; the insert below creates it, and the
        // new row then holds the series.
        if (q.RowsAffected() == 1)
            return true;
        q.SQL = QStringList{"INSERT INTO NUMERAZIONI (TABELLA,ANNO) VALUES ('FATTURE',:ANNO)"};
        q.SetParam(QStringLiteral("ANNO"), anno);
        q.ExecSQL();
        return true;
    } catch (const IBError &e) {
        // Two sessions can both find the year missing and both insert: the second meets a lock
        // conflict or a duplicate key, and either means the series is taken. Other errors go up.
        if (e.ConflittoLock() || e.HaCodice(chiaveDoppia))
            return false;
        throw;
    }
}

bool ClientePresente(IBQuery &q, const QString &codice)
{
    q.SQL = QStringList{"SELECT * FROM CLIENTI", "WHERE CODICE=:CODICE"};
    q.SetParam(QStringLiteral("CODICE"), ApostrofoInAcuto(codice));
    q.Open();
    const bool presente = !q.Eof();
    q.Close();
    return presente;
}

// On true q stays open on the client's row for the caller to read, hence the Close() at the start
// of the next call. Unlike in ClientePresente, the code is bound unchanged.
bool ApriClienteVecchio(IBQuery &q, const QString &codice)
{
    q.Close();
    q.SQL = QStringList{"SELECT * FROM CLIENTI", "WHERE CODICE=:CODICE"};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    return !q.Eof();
}

qint64 ContaFattureIntervallo(IBQuery &q, const IntervalloFatture &c)
{
    q.Close();
    q.SQL = QStringList{QStringLiteral("SELECT COUNT(*) AS TOT FROM FATTURE")} + criteriIntervallo(q, c);
    q.Open();
    const qint64 totale = q.Eof() ? 0 : q.Fields(0).AsInt64();
    q.Close();
    return totale;
}

// Has to run before EliminaFattureIntervallo: the lines are found through their headers, and once
// those are gone the subquery returns no ID.
void EliminaRigheFattureIntervallo(IBQuery &q, const IntervalloFatture &c)
{
    q.SQL =
        QStringList{QStringLiteral("DELETE FROM RIGHE WHERE IDFATTURA IN("), QStringLiteral("SELECT ID FROM FATTURE")} +
        criteriIntervallo(q, c) + QStringList{QStringLiteral(")")};
    q.ExecSQL();
}

// Uses the same criteria as ContaFattureIntervallo, so on unchanged data it deletes as many
// invoices as were counted.
void EliminaFattureIntervallo(IBQuery &q, const IntervalloFatture &c)
{
    q.SQL = QStringList{QStringLiteral("DELETE FROM FATTURE")} + criteriIntervallo(q, c);
    q.ExecSQL();
}

namespace {
// The position matters: IntegraDocumento gives the value at index i to the name at index i, so
// this list and ValoriIntegrazione must change together.
const char *const ColonneIntegrate[] = {"PAGAMENTO", "FLAG3", "IDPREFT", "OP1", "OP2"};
} // namespace

// Sets the two statements once; they are then run for each document with new values. tabella
// becomes part of the SQL text, so it must be a plain table name.
void PreparaIntegrazioneFatture(IBQuery &ricerca, IBQuery &aggiorna, const QString &tabella)
{
    ricerca.SQL = {"SELECT ID FROM " + tabella, QStringLiteral("WHERE (DATAFATTURA=:DATAFATTURA)"),
                   QStringLiteral("AND(NFATTURA=:NFATTURA)")};
    // curavel-aree: nome (the migration loads whole tables of every area)
    QStringList sql{"UPDATE " + tabella + " SET", QStringLiteral("ID=ID")};
    // The ID=ID before these changes nothing and lets each column start with a comma: SET ID=ID
    // ,PAGAMENTO=:PAGAMENTO ,FLAG3=:FLAG3 and so on.
    for (const char *c : ColonneIntegrate)
        sql << QStringLiteral(",%1=:%1").arg(QLatin1String(c));
    sql << QStringLiteral("WHERE ID=:ID");
    aggiorna.SQL = sql;
}

// Needs ricerca as PreparaIntegrazioneFatture left it, and closes it on both ways out so that the
// next document can be looked up.
std::optional<qint64> DocumentoDaIntegrare(IBQuery &ricerca, const QDate &data, const QString &numero)
{
    ricerca.SetParam(QStringLiteral("DATAFATTURA"), data);
    ricerca.SetParam(QStringLiteral("NFATTURA"), numero);
    ricerca.Open();
    if (ricerca.Eof()) {
        ricerca.Close();
        return std::nullopt;
    }
    const qint64 id = ricerca.Fields(0).AsInt64();
    ricerca.Close();
    return id;
}

void IntegraDocumento(IBQuery &aggiorna, qint64 id, const ValoriIntegrazione &valori)
{
    // Every column is bound again at each call, so nothing of the previous document remains in the
    // reused statement.
    for (size_t i = 0; i < valori.size(); ++i)
        aggiorna.SetParam(QLatin1String(ColonneIntegrate[i]), valori[i]);
    aggiorna.SetParam(QStringLiteral("ID"), id);
    aggiorna.ExecSQL();
}

} // namespace curavel
