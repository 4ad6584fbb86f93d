/*
 * Runs the SQL behind the care plans: TERAPIE holds a plan's head, RIGHTER its lines, and AGETEST
 * and AGERIG the agenda's day sheets and their slots. Lines are read and rewritten as a whole,
 * generated from booked slots, or listed beside free slots so that they can be booked. A line is
 * tied to its slot by three columns, AGE_IDSCHEDA, AGE_ORA and AGE_CODICESTANZA, which the
 * linking, moving and unlinking functions set or clear together. Most functions work in the
 * transaction they are given and leave the commit to the caller; a few reads take just the
 * database.
 */
#include "clinical/OperazioniTerapie.h"

#include <algorithm>

#include "foundation/CriteriRicerca.h"
#include "foundation/ScrittureAgenda.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Turns an empty text into NULL and passes any other through ApostrofoInAcuto. The NULL matters to
// the queries below: COALESCE falls back on the price list or the professional's description only
// for NULL, and the booking queries test PROFESSIONISTA and PRESTAZIONE with IS NOT NULL, so an
// empty string would count as a value.
QVariant testoLineaONull(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(ApostrofoInAcuto(t)); }

// An invalid QDate stands for no date throughout; ScriviRighePiano turns it back into NULL.
QDate dataONulla(const IBField &f) { return f.IsNull() ? QDate() : f.AsDate(); }

} // namespace

// ---------------------------------------------------------------- a plan

bool PianoFatturato(IBDatabase *db, qint64 id)
{
    LetturaIsolata lettura(db, {});
    IBQuery &q = lettura.Query();
    q.SQL = {QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE PIANOTERAPIE=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    // COUNT gives one row even when no invoice refers to the plan, so the field can be read
    // without testing Eof.
    return q.Fields(0).AsInt64() > 0;
}

// FIRST 1 stops at the first line found, which is enough to answer yes or no without counting a
// long plan.
bool EsistonoRighePiano(IBTransaction *tr, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT FIRST 1 IDTERAPIA FROM RIGHTER WHERE IDTERAPIA=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return !q.Eof();
}

// Changes just the number in the plan's head. The affected rows are not checked, so an id without
// a plan goes unnoticed here.
void NumeraPiano(IBTransaction *tr, qint64 id, const QString &numero)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE TERAPIE SET NUMERO=:NUMERO WHERE ID=:ID")};
    q.SetParam(QStringLiteral("NUMERO"), numero);
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

DataNumeroPiano LeggiDataNumeroPiano(IBTransaction *tr, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT DATA,NUMERO FROM TERAPIE WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return {q.FieldByName(QStringLiteral("DATA")).AsString(), q.FieldByName(QStringLiteral("NUMERO")).AsString()};
}

// The client's data as a list of texts in the order of the SELECT, none when no client has the
// code. The code is compared as given, without the apostrophe conversion that
// AggiungiRigheDaAgenda applies, so it must already be in its stored form.
std::optional<QStringList> DatiClientePiano(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,PI,CF,NUMEROLIBRETTOSANITARIO,ESENZIONE,"
                            "NUMEROASL FROM CLIENTI"),
             QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    QStringList dati;
    // Values go in by position, so callers depend on the column order: 0 is RAGSOC, 3 is CITTA, 9
    // is NUMEROASL. Add a new column at the end or their indexes shift.
    for (int i = 0; i < q.FieldCount(); ++i)
        dati << q.Fields(i).AsString();
    return dati;
}

// Sums the plan's lines, each at its own amount, else at the price list's, else at zero. For
// example, a line with 40 of its own, one without an amount but priced 25, and one with neither
// give 65. The price is found through the professional's CODICECOLLEGAMENTO plus the service code,
// and a line counts once only if that pair has at most one row in PRESTAZ.
Importo TotalePiano(IBTransaction *tr, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT SUM(COALESCE(A.IMPORTOPERS,COALESCE(C.PREZZOUNITARIO,0)))"),
             QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
             QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"), QStringLiteral("WHERE A.IDTERAPIA=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return q.Fields(0).AsImporto();
}

// The invoiced side of the plan, to set against TotalePiano: every invoice whose PIANOTERAPIE is
// this plan counts, and one without a total adds zero.
Importo TotaleFatturatoPiano(IBTransaction *tr, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT SUM(COALESCE(TOTALEFATTURA,0)) FROM FATTURE WHERE PIANOTERAPIE=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return q.Fields(0).AsImporto();
}

// The head with its client's name, as texts. The LEFT JOIN keeps a plan whose client is no longer
// in CLIENTI, so none means that the plan itself is missing.
std::optional<TestataPiano> LeggiTestataPiano(IBTransaction *tr, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT A.DATA,A.NUMERO,A.CLIENTE,B.RAGSOC"),
             QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON"), QStringLiteral("(A.CLIENTE=B.CODICE)"),
             QStringLiteral("WHERE A.ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return TestataPiano{q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString()};
}

// Reads what AggiungiRigheDaAgenda needs to fill a plan from the agenda: the client, the flag for
// carried out services only, and the period.
std::optional<PianoDaGenerare> LeggiPianoDaGenerare(IBTransaction *tr, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CLIENTE,SOLOESEGUITO,DATAINIZIALE,DATAFINALE FROM TERAPIE WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // Only the text 1 turns the flag on; any other content leaves it off. Missing dates come back
    // invalid, so a caller can tell an open period before it generates lines.
    return PianoDaGenerare{q.Fields(0).AsString(), q.Fields(1).AsString() == QLatin1String("1"),
                           dataONulla(q.Fields(2)), dataONulla(q.Fields(3))};
}

// ---------------------------------------------------------------- its lines

std::vector<RigaTerapia> LeggiRighePiano(IBTransaction *tr, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT NUMERORIGA,DATA,ORA,PROFESSIONISTA,PRESTAZIONE,NOTE,PC,PRESTFIS,PROFPERS,"
                            "DESCRPERS,IMPORTOPERS,AGE_IDSCHEDA,AGE_ORA,AGE_CODICESTANZA"),
             QStringLiteral("FROM RIGHTER WHERE IDTERAPIA=:ID ORDER BY NUMERORIGA")};
    q.SetParam(QStringLiteral("ID"), id);
    std::vector<RigaTerapia> righe;
    // The fields are read by position, so the indexes 0 to 13 must follow the SELECT's column
    // order.
    for (q.Open(); !q.Eof(); q.Next()) {
        RigaTerapia r;
        r.NumeroRiga = q.Fields(0).AsInteger();
        r.Data = dataONulla(q.Fields(1));
        r.Ora = q.Fields(2).IsNull() ? QTime() : q.Fields(2).AsTime();
        r.Professionista = q.Fields(3).AsString();
        r.Prestazione = q.Fields(4).AsString();
        r.Note = q.Fields(5).AsString();
        r.PC = q.Fields(6).AsString();
        r.PrestFis = q.Fields(7).AsString() == QLatin1String("1");
        r.ProfPers = q.Fields(8).AsString();
        r.DescrPers = q.Fields(9).AsString();
        // The amount stays unset for NULL instead of becoming zero: TotalePiano takes the price
        // list for an unset amount, while a stored zero is a real price of nothing.
        if (!q.Fields(10).IsNull())
            r.ImportoPers = q.Fields(10).AsImporto();
        // The three link values are kept as variants so that NULL survives reading and writing
        // back. Losing one would cut the line's tie to its slot, since a link counts only with all
        // three present.
        r.Age_IDScheda = q.Fields(11).Value();
        r.Age_Ora = q.Fields(12).IsNull() ? QVariant() : QVariant(q.Fields(12).AsTime());
        r.Age_CodiceStanza = q.Fields(13).Value();
        righe.push_back(r);
    }
    return righe;
}

// Replaces all the lines of the plan with the given ones. The vector must therefore hold the
// complete plan, links to the agenda included: a line left out is deleted, and an empty vector
// empties the plan.
void ScriviRighePiano(IBTransaction *tr, qint64 id, const std::vector<RigaTerapia> &righe)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The delete comes first so that lines removed or renumbered by the caller leave nothing
    // behind and the new numbers cannot meet the old ones. Both steps share the caller's
    // transaction, so a failed insert can be rolled back together with the delete.
    q.SQL = {QStringLiteral("DELETE FROM RIGHTER WHERE IDTERAPIA=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
    q.Close();
    q.SQL = {QStringLiteral("INSERT INTO RIGHTER(IDTERAPIA,NUMERORIGA,DATA,ORA,PROFESSIONISTA,PRESTAZIONE,NOTE,PC,"
                            "PRESTFIS,PROFPERS,DESCRPERS,IMPORTOPERS,AGE_IDSCHEDA,AGE_ORA,AGE_CODICESTANZA)"),
             QStringLiteral("VALUES(:IDTERAPIA,:NUMERORIGA,:DATA,:ORA,:PROFESSIONISTA,:PRESTAZIONE,:NOTE,:PC,"
                            ":PRESTFIS,:PROFPERS,:DESCRPERS,:IMPORTOPERS,:AGE_IDSCHEDA,:AGE_ORA,:AGE_CODICESTANZA)")};
    // times to the minute, as the lines show them
    auto minuto = [](const QTime &t) { return t.isValid() ? QVariant(QTime(t.hour(), t.minute())) : QVariant(); };
    // One prepared INSERT serves all lines, so every parameter must be set on each turn, NULL
    // included; one skipped would keep the value of the line before.
    for (const RigaTerapia &r : righe) {
        q.SetParam(QStringLiteral("IDTERAPIA"), id);
        q.SetParam(QStringLiteral("NUMERORIGA"), r.NumeroRiga);
        q.SetParam(QStringLiteral("DATA"), r.Data.isValid() ? QVariant(r.Data) : QVariant());
        q.SetParam(QStringLiteral("ORA"), minuto(r.Ora));
        q.SetParam(QStringLiteral("PROFESSIONISTA"), testoLineaONull(r.Professionista));
        q.SetParam(QStringLiteral("PRESTAZIONE"), testoLineaONull(r.Prestazione));
        q.SetParam(QStringLiteral("NOTE"), testoLineaONull(r.Note));
        q.SetParam(QStringLiteral("PC"), testoLineaONull(r.PC));
        q.SetParam(QStringLiteral("PRESTFIS"), r.PrestFis ? 1 : 0);
        q.SetParam(QStringLiteral("PROFPERS"), testoLineaONull(r.ProfPers));
        q.SetParam(QStringLiteral("DESCRPERS"), testoLineaONull(r.DescrPers));
        if (r.ImportoPers)
            q.SetParam(QStringLiteral("IMPORTOPERS"), *r.ImportoPers);
        else
            q.SetParam(QStringLiteral("IMPORTOPERS"), QVariant());
        q.SetParam(QStringLiteral("AGE_IDSCHEDA"), r.Age_IDScheda);
        // Cut to the minute like ORA, so 09:30:45 is stored as 09:30. PostoAgendaPresente cuts its
        // time the same way before it compares with the agenda.
        q.SetParam(QStringLiteral("AGE_ORA"), r.Age_Ora.isNull() ? QVariant() : minuto(r.Age_Ora.toTime()));
        q.SetParam(QStringLiteral("AGE_CODICESTANZA"), r.Age_CodiceStanza);
        q.ExecSQL();
    }
    q.Close();
}

// Appends one line for each agenda slot of the plan's client within the period, both end dates
// included, taking either the physiotherapy professionals or the others. It changes only the
// vector; nothing is stored until ScriviRighePiano. Slots already present among the lines are not
// filtered out, so a second call on the same vector adds them again.
void AggiungiRigheDaAgenda(IBTransaction *tr, bool fisioterapia, const PianoDaGenerare &piano,
                           std::vector<RigaTerapia> &righe)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The condition on B.CODICECLIENTE drops sheets without slots despite the LEFT JOIN. PRESTAZ
    // stays optional, so a slot whose service has no price list entry still becomes a line,
    // without description or price. A professional with FISIOTERAPIA NULL counts as not
    // physiotherapy.
    q.SQL = {QStringLiteral("SELECT A.DATA,B.ORA,B.CODICEPRESTAZIONE,B.TIPOPRESTAZIONE,"),
             QStringLiteral("A.CODICEPROFESSIONISTA,"),
             QStringLiteral("COALESCE(D.DESCRIZIONEBREVE,D.DESCRIZIONE1) AS DESCRPREST,"),
             QStringLiteral("D.PREZZOUNITARIO,C.DESCRIZIONE AS DESCRPROF"),
             QStringLiteral(",B.IDSCHEDA,B.CODICESTANZA"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA) LEFT JOIN PROFAPP C ON"),
             QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
             QStringLiteral("LEFT JOIN PRESTAZ D ON"),
             QStringLiteral("(C.CODICECOLLEGAMENTO=D.CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(B.CODICEPRESTAZIONE=D.CODICEPRESTAZIONE)"),
             QStringLiteral("WHERE (A.DATA>=:INIZIO)"),
             QStringLiteral("AND(A.DATA<=:FINE)"),
             QStringLiteral("AND(B.CODICECLIENTE=CAST(:CLIENTE AS VARCHAR(255)))"),
             fisioterapia ? QStringLiteral("AND(C.FISIOTERAPIA='1')")
                          : QStringLiteral("AND(COALESCE(C.FISIOTERAPIA,'0')='0')")};
    // Keeps only the slots whose note contains *V1 somewhere. In LIKE only the percent sign and
    // the underscore are wildcards, so the asterisk is matched as itself.
    if (piano.soloEseguito)
        q.SQL << QStringLiteral("AND(B.NOTE LIKE '%*V1%')");
    // The order fixes the numbering, since lines are numbered as they are read: by day, then time,
    // then service code.
    q.SQL << QStringLiteral("ORDER BY A.DATA,B.ORA,B.CODICEPRESTAZIONE");
    q.SetParam(QStringLiteral("INIZIO"), piano.inizio);
    q.SetParam(QStringLiteral("FINE"), piano.fine);
    // The client's code goes through the same conversion that testoLineaONull applies to the texts
    // of the lines, so that a code with an apostrophe matches its stored form.
    q.SetParam(QStringLiteral("CLIENTE"), ApostrofoInAcuto(piano.cliente));
    int ultimo = 0;
    for (const RigaTerapia &r : righe)
        ultimo = std::max(ultimo, r.NumeroRiga);
    for (q.Open(); !q.Eof(); q.Next()) {
        RigaTerapia r;
        r.NumeroRiga = ++ultimo;
        r.Data = q.FieldByName(QStringLiteral("DATA")).AsDate();
        r.Ora = q.FieldByName(QStringLiteral("ORA")).AsTime();
        r.Prestazione = q.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString();
        r.DescrPers = q.FieldByName(QStringLiteral("DESCRPREST")).AsString();
        r.Professionista = q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
        r.ProfPers = q.FieldByName(QStringLiteral("DESCRPROF")).AsString();
        r.PC = q.FieldByName(QStringLiteral("TIPOPRESTAZIONE")).AsString();
        // The list price is copied into the line as its own amount, so later changes to the price
        // list leave the line's price alone. Without a price the amount stays unset.
        if (!q.FieldByName(QStringLiteral("PREZZOUNITARIO")).IsNull())
            r.ImportoPers = q.FieldByName(QStringLiteral("PREZZOUNITARIO")).AsImporto();
        r.PrestFis = fisioterapia;
        // The line is born linked: sheet, time and room come from the slot it was made from, so
        // LeggiDaPrenotare will not offer it for booking again.
        r.Age_IDScheda = q.FieldByName(QStringLiteral("IDSCHEDA")).Value();
        r.Age_Ora = QVariant(q.FieldByName(QStringLiteral("ORA")).AsTime());
        r.Age_CodiceStanza = q.FieldByName(QStringLiteral("CODICESTANZA")).Value();
        righe.push_back(r);
    }
}

// ---------------------------------------------------------------- lines to book into the agenda

namespace {

// The professionals with at least one line still to book, each once and in code order. Such a line
// has a professional and a service and none of the three link values.
QStringList professionistiDaPrenotare(IBQuery &q, qint64 idTerapia)
{
    q.SQL = {QStringLiteral("SELECT PROFESSIONISTA FROM RIGHTER"),
             QStringLiteral("WHERE (IDTERAPIA=:ID)"),
             QStringLiteral("AND(PROFESSIONISTA IS NOT NULL)"),
             QStringLiteral("AND(PRESTAZIONE IS NOT NULL)"),
             QStringLiteral("AND(AGE_CODICESTANZA IS NULL)"),
             QStringLiteral("AND(AGE_IDSCHEDA IS NULL)"),
             QStringLiteral("AND(AGE_ORA IS NULL)"),
             QStringLiteral("GROUP BY PROFESSIONISTA"),
             QStringLiteral("ORDER BY PROFESSIONISTA")};
    q.SetParam(QStringLiteral("ID"), idTerapia);
    QStringList professionisti;
    for (q.Open(); !q.Eof(); q.Next())
        professionisti << q.Fields(0).AsString();
    // Closed because the caller goes on to use the same query object for another SELECT.
    q.Close();
    return professionisti;
}

} // namespace

// Gathers what is needed to match lines with slots: the professionals with lines to book, those
// lines, and each professional's free slots within the plan's period. It only reads;
// CollegaRigaAlPosto writes the link for a chosen pair.
DaPrenotare LeggiDaPrenotare(IBTransaction *tr, qint64 idTerapia, const QDate &oggi)
{
    IBDatabase *db = tr->DefaultDatabase();
    IBQuery q(nullptr, db, tr);
    DaPrenotare d;
    d.professionisti = professionistiDaPrenotare(q, idTerapia);

    q.SQL = {QStringLiteral("SELECT DATAINIZIALE,DATAFINALE FROM TERAPIE WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), idTerapia);
    q.Open();
    // Both dates come back invalid when the plan is gone, just as when they are not set, and then
    // no slots are looked for.
    const QDate inizio = q.Eof() ? QDate() : dataONulla(q.Fields(0));
    const QDate fine = q.Eof() ? QDate() : dataONulla(q.Fields(1));
    q.Close();

    IBQuery righe(nullptr, db, tr);
    // These conditions repeat those of professionistiDaPrenotare and must change together with
    // them, or a professional could be listed without lines or lines be missed. The description is
    // the line's own, else the price list's.
    righe.SQL = {QStringLiteral("SELECT A.PRESTAZIONE,COALESCE(A.DESCRPERS,C.DESCRIZIONE1) AS DESCRIZIONE,"),
                 QStringLiteral("A.NUMERORIGA,A.DATA,A.ORA"),
                 QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
                 QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
                 QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"),
                 QStringLiteral("WHERE (A.IDTERAPIA=:ID)"),
                 QStringLiteral("AND(A.PROFESSIONISTA=:PROFESSIONISTA)"),
                 QStringLiteral("AND(A.PRESTAZIONE IS NOT NULL)"),
                 QStringLiteral("AND(A.AGE_CODICESTANZA IS NULL)"),
                 QStringLiteral("AND(A.AGE_IDSCHEDA IS NULL)"),
                 QStringLiteral("AND(A.AGE_ORA IS NULL)"),
                 QStringLiteral("ORDER BY A.NUMERORIGA")};
    IBQuery liberi(nullptr, db, tr);
    // A slot is free when service, client, note and name are all NULL; a note alone makes it
    // taken. PostoAgendaLibero applies the same test. The SQL weekday runs from 0 for Sunday to 6
    // for Saturday, while QDate::dayOfWeek gives 7 for Sunday, so the two cannot be compared
    // directly.
    liberi.SQL = {QStringLiteral("SELECT EXTRACT(WEEKDAY FROM A.DATA) AS GIORNO,A.DATA,B.ORA,B.CODICESTANZA,"
                                 "A.ID AS IDSCHEDA"),
                  QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON (A.ID=B.IDSCHEDA)"),
                  QStringLiteral("WHERE (A.CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
                  QStringLiteral("AND(A.DATA>=:INIZIO)"),
                  QStringLiteral("AND(A.DATA<=:FINE)"),
                  QStringLiteral("AND(B.CODICEPRESTAZIONE IS NULL)"),
                  QStringLiteral("AND(B.CODICECLIENTE IS NULL)"),
                  QStringLiteral("AND(B.NOTE IS NULL)"),
                  QStringLiteral("AND(B.COGNOMENOME IS NULL)"),
                  QStringLiteral("ORDER BY A.DATA,B.ORA,B.CODICESTANZA")};
    // The codes come straight from RIGHTER, already as stored, and are bound without any
    // conversion.
    for (const QString &p : d.professionisti) {
        righe.SetParam(QStringLiteral("ID"), idTerapia);
        righe.SetParam(QStringLiteral("PROFESSIONISTA"), p);
        for (righe.Open(); !righe.Eof(); righe.Next())
            d.righe.push_back({righe.Fields(0).AsString(), righe.Fields(1).AsString(), righe.Fields(2).AsInteger(),
                               dataONulla(righe.Fields(3)),
                               righe.Fields(4).IsNull() ? QTime() : righe.Fields(4).AsTime(), p});
        righe.Close();
        // Checked after the lines are collected: a plan without a full period still shows what is
        // to be booked, only with no slots to offer.
        if (!inizio.isValid() || !fine.isValid())
            continue;
        liberi.SetParam(QStringLiteral("PROFESSIONISTA"), p);
        // a slot of a day gone by cannot be booked any more
        liberi.SetParam(QStringLiteral("INIZIO"), std::max(inizio, oggi));
        // For a plan from 1 to 31 March read on 10 March the range is 10 to 31 March. Once the
        // plan is over, the start falls after the end and the query finds nothing.
        liberi.SetParam(QStringLiteral("FINE"), fine);
        // The LEFT JOIN returns a sheet without any slots as one row with NULL time and room,
        // because the free test asks only for NULLs; hence the time is kept as a variant.
        for (liberi.Open(); !liberi.Eof(); liberi.Next())
            d.posti.push_back({liberi.Fields(0).AsInteger(), liberi.Fields(1).AsDate(),
                               liberi.Fields(2).IsNull() ? QVariant() : QVariant(liberi.Fields(2).AsTime()),
                               liberi.Fields(3).Value(), liberi.Fields(4).AsInteger(), p});
        liberi.Close();
    }
    return d;
}

// ---------------------------------------------------------------- the plans an invoice may be linked to

QString PianoChiusoDellaFattura(IBTransaction *tr, qint64 idFattura)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT"),
             QStringLiteral("   A.CODICECLIENTE,"),
             QStringLiteral("   A.PIANOTERAPIE,"),
             QStringLiteral("   B.STATUS"),
             QStringLiteral("FROM"),
             QStringLiteral("   FATTURE A"),
             QStringLiteral("   LEFT JOIN TERAPIE B ON"),
             QStringLiteral("   (A.PIANOTERAPIE=B.ID)"),
             QStringLiteral("WHERE"),
             QStringLiteral("   A.ID=:ID")};
    q.SetParam(QStringLiteral("ID"), idFattura);
    q.Open();
    // Gives the plan's id as text only if the linked plan has status 2, shown as CHIUSO in the
    // list below. A missing invoice, an invoice without a plan and a plan in another state all
    // give an empty string.
    if (!q.Eof() && !q.Fields(1).IsNull() && q.Fields(2).AsString().trimmed() == QLatin1String("2"))
        return q.Fields(1).AsString();
    return QString();
}

// Sets the text and the invoice, leaving the opening to the caller. The plans are those of the
// invoice's client, linked to it or not. A client without plans still yields one row, with ID NULL
// and DA DEFINIRE as status, because of the LEFT JOIN; an invoice that does not exist yields none.
void PreparaElencoPianiCliente(IBQuery &q, qint64 idFattura)
{
    q.SQL = {QStringLiteral("SELECT"),
             QStringLiteral("   B.ID,"),
             QStringLiteral("   B.DATA,"),
             QStringLiteral("   B.NUMERO,"),
             QStringLiteral("   B.DATAINIZIALE,"),
             QStringLiteral("   B.DATAFINALE,"),
             QStringLiteral("   B.TITOLO,"),
             QStringLiteral("   CASE"),
             QStringLiteral("     WHEN B.STATUS=1 THEN 'APERTO'"),
             QStringLiteral("     WHEN B.STATUS=2 THEN 'CHIUSO'"),
             QStringLiteral("     ELSE 'DA DEFINIRE'"),
             QStringLiteral("   END AS STATUS"),
             QStringLiteral("FROM"),
             QStringLiteral("   FATTURE A"),
             QStringLiteral("   LEFT JOIN TERAPIE B"),
             QStringLiteral("   ON(A.CODICECLIENTE=B.CLIENTE)"),
             QStringLiteral("WHERE"),
             QStringLiteral("   A.ID=:ID"),
             QStringLiteral("ORDER BY"),
             QStringLiteral("   B.DATA,B.NUMERO")};
    q.SetParam(QStringLiteral("ID"), idFattura);
}

// Only the SQL text is set: the caller must bind IDTERAPIA before opening, and can bind it again
// for another plan. The line's own name, description and amount win over the registry's.
// APPUNTAMENTO is SI only with all three link values present.
void PreparaElencoRighePiano(IBQuery &q)
{
    q.SQL = {QStringLiteral("SELECT"),
             QStringLiteral("   A.NUMERORIGA AS RIGA,"),
             QStringLiteral("   A.DATA,"),
             QStringLiteral("   A.ORA,"),
             QStringLiteral("   A.PROFESSIONISTA AS CODICE_PROF,"),
             QStringLiteral("   COALESCE(A.PROFPERS,B.DESCRIZIONE) AS NOME_PROF,"),
             QStringLiteral("   A.PRESTAZIONE AS CODICE_PRESTAZ,"),
             QStringLiteral("   COALESCE(A.DESCRPERS,C.DESCRIZIONE1) AS DESCRIZIONE_PRESTAZ,"),
             QStringLiteral("   COALESCE(A.IMPORTOPERS,C.PREZZOUNITARIO) AS IMPORTO,"),
             QStringLiteral("   CASE WHEN A.AGE_IDSCHEDA IS NOT NULL AND A.AGE_ORA IS NOT NULL"),
             QStringLiteral("     AND A.AGE_CODICESTANZA IS NOT NULL THEN 'SI' ELSE 'NO' END AS APPUNTAMENTO"),
             QStringLiteral("FROM"),
             QStringLiteral("   RIGHTER A"),
             QStringLiteral("   LEFT JOIN PROFAPP B ON"),
             QStringLiteral("   (A.PROFESSIONISTA=B.CODICE)"),
             QStringLiteral("   LEFT JOIN PRESTAZ C ON"),
             QStringLiteral("   (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
             QStringLiteral("   AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"),
             QStringLiteral("WHERE"),
             QStringLiteral("   A.IDTERAPIA=:IDTERAPIA"),
             QStringLiteral("ORDER BY"),
             QStringLiteral("   A.NUMERORIGA")};
}

// ---------------------------------------------------------------- the lines booked into the agenda

bool PianoConDate(IBDatabase *db, qint64 id)
{
    LetturaIsolata lettura(db);
    const IBQuery &q = lettura.Apri({QStringLiteral("SELECT DATAINIZIALE,DATAFINALE FROM TERAPIE WHERE ID=:ID")},
                                    {{QStringLiteral("ID"), id}});
    // True only with both dates set, the same condition under which LeggiDaPrenotare looks for
    // free slots. A missing plan gives false.
    return !q.Eof() && !q.Fields(0).IsNull() && !q.Fields(1).IsNull();
}

// The client's code as stored, empty when the plan is gone.
QString ClientePiano(IBDatabase *db, qint64 id)
{
    LetturaIsolata lettura(db, {});
    IBQuery &q = lettura.Query();
    q.SQL = {QStringLiteral("SELECT CLIENTE FROM TERAPIE WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// The plan's client with name, notes and both classifications with their descriptions. None means
// that the plan is gone; a plan whose client is missing still gives a record, read from NULL
// columns. The classification tables are joined on DESCRIZIONE, which serves as their code.
std::optional<ClientePrenotazione> LeggiClientePrenotazione(IBDatabase *db, qint64 id)
{
    LetturaIsolata lettura(db, {});
    IBQuery &q = lettura.Query();
    q.SQL = {QStringLiteral("SELECT B.CODICE,B.RAGSOC,B.NOTE,B.CLASSIFICAZIONE1,C.DESCRIZIONE1 AS CLCL1_DESCR1,"),
             QStringLiteral("B.CLASSIFICAZIONE2,D.DESCRIZIONE1 AS CLCL2_DESCR1"),
             QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON (A.CLIENTE=B.CODICE)"),
             QStringLiteral("LEFT JOIN CLCLI1 C ON (B.CLASSIFICAZIONE1=C.DESCRIZIONE)"),
             QStringLiteral("LEFT JOIN CLCLI2 D ON (B.CLASSIFICAZIONE2=D.DESCRIZIONE)"),
             QStringLiteral("WHERE A.ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // Filled by position, so the SELECT's column order must match the order of the struct's
    // members.
    return ClientePrenotazione{q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                               q.Fields(3).AsString(), q.Fields(4).AsString(), q.Fields(5).AsString(),
                               q.Fields(6).AsString()};
}

// Checks one slot again just before use, since someone may have filled it after LeggiDaPrenotare
// listed it.
bool PostoAgendaLibero(IBTransaction *tr, const QDate &data, const QString &professionista,
                       const QVariant &codiceStanza, const QVariant &ora)
{
    IBQuery prova(nullptr, tr->DefaultDatabase(), tr);
    // Emptiness is computed as a column rather than put in the WHERE, with the same four fields as
    // the free slots list. A NULL room or time matches no row, as an SQL comparison with NULL is
    // never true.
    prova.SQL = {QStringLiteral("SELECT IIF((B.CODICEPRESTAZIONE IS NULL)AND(B.CODICECLIENTE IS NULL)"
                                "AND(B.NOTE IS NULL)AND(B.COGNOMENOME IS NULL),1,0) AS LIBERO"),
                 QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON (A.ID=B.IDSCHEDA)"),
                 QStringLiteral("WHERE (A.DATA=:DATA)"),
                 QStringLiteral("AND(A.CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)"),
                 QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)"),
                 QStringLiteral("AND(B.ORA=:ORA)")};
    prova.SetParam(QStringLiteral("DATA"), data);
    prova.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    prova.SetParam(QStringLiteral("CODICESTANZA"), codiceStanza);
    prova.SetParam(QStringLiteral("ORA"), ora);
    prova.Open();
    // No row means that the slot does not exist, which counts as not free, so nothing gets booked
    // onto it.
    const bool libero = !prova.Eof() && prova.Fields(0).AsInteger() == 1;
    prova.Close();
    return libero;
}

// Tells whether the slot exists at all, free or taken, unlike PostoAgendaLibero. It can show
// whether a line's link still points at something.
bool PostoAgendaPresente(IBTransaction *tr, const QVariant &idScheda, const QTime &ora, const QVariant &codiceStanza)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT COUNT(*) FROM AGERIG"), QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA)"),
             QStringLiteral("AND(ORA=:ORA)"), QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")};
    q.SetParam(QStringLiteral("IDSCHEDA"), idScheda);
    // Seconds are dropped as in the stored lines: 09:30:20 looks for 09:30.
    q.SetParam(QStringLiteral("ORA"), QTime(ora.hour(), ora.minute()));
    q.SetParam(QStringLiteral("CODICESTANZA"), codiceStanza);
    q.Open();
    const bool presente = q.Fields(0).AsInteger() > 0;
    q.Close();
    return presente;
}

// Ties a plan line to a slot and moves the line's date and time to the slot's. It leaves AGERIG
// untouched, so the caller has to fill the slot itself, in the same transaction if both are to
// stand or fall together.
void CollegaRigaAlPosto(IBTransaction *tr, qint64 idTerapia, int numeroRiga, const QDate &data, const QVariant &ora,
                        int idScheda, const QVariant &codiceStanza)
{
    IBQuery riga(nullptr, tr->DefaultDatabase(), tr);
    // ORA and AGE_ORA share one parameter, so the time shown and the time of the link cannot
    // differ.
    riga.SQL = {QStringLiteral("UPDATE RIGHTER SET"),
                QStringLiteral("DATA=:DATA,"),
                QStringLiteral("ORA=:ORA,"),
                QStringLiteral("AGE_IDSCHEDA=:IDSCHEDA,"),
                QStringLiteral("AGE_ORA=:ORA,"),
                QStringLiteral("AGE_CODICESTANZA=:CODICESTANZA"),
                QStringLiteral("WHERE (IDTERAPIA=:IDTERAPIA)"),
                QStringLiteral("AND(NUMERORIGA=:NUMERORIGA)")};
    riga.SetParam(QStringLiteral("DATA"), data);
    riga.SetParam(QStringLiteral("ORA"), ora);
    riga.SetParam(QStringLiteral("IDSCHEDA"), idScheda);
    riga.SetParam(QStringLiteral("CODICESTANZA"), codiceStanza);
    riga.SetParam(QStringLiteral("IDTERAPIA"), idTerapia);
    riga.SetParam(QStringLiteral("NUMERORIGA"), numeroRiga);
    riga.ExecSQL();
    // An update that finds no line is not an SQL error, so the count is checked: the line may have
    // been deleted or renumbered since it was listed. Throwing keeps the caller from going on as
    // if the link had been made.
    if (riga.RowsAffected() != 1) {
        riga.ScriviErrore();
        throw IBError(QStringLiteral("riga del ciclo di cura non trovata"), 0, {});
    }
}

// Counts the lines with a complete link. One with only some of the three values is not counted
// here, nor does LeggiDaPrenotare offer it for booking.
int ContaRigheCollegate(IBTransaction *tr, qint64 idTerapia)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT FROM RIGHTER A WHERE (A.IDTERAPIA=:ID)"),
             QStringLiteral("AND(A.AGE_IDSCHEDA IS NOT NULL)"), QStringLiteral("AND(A.AGE_ORA IS NOT NULL)"),
             QStringLiteral("AND(A.AGE_CODICESTANZA IS NOT NULL)")};
    q.SetParam(QStringLiteral("ID"), idTerapia);
    q.Open();
    const int totale = q.Fields(0).AsInteger();
    q.Close();
    return totale;
}

// The linked lines with their slot's key, in line order. Without a value for fisioterapia both
// kinds are returned: an empty optional equals neither true nor false, so no condition is added. A
// professional missing from PROFAPP counts as not physiotherapy.
std::vector<RigaCollegata> LeggiRigheCollegate(IBTransaction *tr, qint64 idTerapia, std::optional<bool> fisioterapia)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT A.NUMERORIGA,A.AGE_IDSCHEDA,A.AGE_ORA,A.AGE_CODICESTANZA"),
             QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
             QStringLiteral("WHERE (A.IDTERAPIA=:ID)"),
             QStringLiteral("AND(A.AGE_IDSCHEDA IS NOT NULL)"),
             QStringLiteral("AND(A.AGE_ORA IS NOT NULL)"),
             QStringLiteral("AND(A.AGE_CODICESTANZA IS NOT NULL)")};
    // FISIOTERAPIA holds "1" for the physiotherapy professionals
    if (fisioterapia == true)
        q.SQL << QStringLiteral("AND(COALESCE(B.FISIOTERAPIA,'0')='1')");
    else if (fisioterapia == false)
        q.SQL << QStringLiteral("AND(COALESCE(B.FISIOTERAPIA,'0')='0')");
    q.SQL << QStringLiteral("ORDER BY A.NUMERORIGA");
    q.SetParam(QStringLiteral("ID"), idTerapia);
    std::vector<RigaCollegata> righe;
    // The time needs no NULL test here, since the WHERE has already left out lines without
    // AGE_ORA.
    for (q.Open(); !q.Eof(); q.Next())
        righe.push_back({q.Fields(0).AsInteger(), q.Fields(1).Value(), q.Fields(2).AsTime(), q.Fields(3).Value()});
    q.Close();
    return righe;
}

// Clears the three link values together, so that no half link remains. The line keeps its date and
// time, and if it has a professional and a service LeggiDaPrenotare will offer it again. The
// agenda slot is not touched.
void ScollegaRiga(IBTransaction *tr, qint64 idTerapia, int numeroRiga)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE RIGHTER SET AGE_IDSCHEDA=NULL,AGE_ORA=NULL,AGE_CODICESTANZA=NULL"),
             QStringLiteral("WHERE (IDTERAPIA=:ID)"), QStringLiteral("AND(NUMERORIGA=:NUMERORIGA)")};
    q.SetParam(QStringLiteral("ID"), idTerapia);
    q.SetParam(QStringLiteral("NUMERORIGA"), numeroRiga);
    q.ExecSQL();
}

// Follows an appointment moved from one slot to another. Lines are found by the old key alone,
// without a plan id, so whichever plan holds the link is updated; no match is normal for an
// appointment that came from no plan.
void SpostaCollegamentiRighe(IBTransaction *tr, const ChiaveAppuntamento &da, const ChiaveAppuntamento &a)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The date is taken from the new sheet, which must therefore exist before this runs; otherwise
    // the subquery finds nothing and DATA becomes NULL. Line time and link time share one
    // parameter here too.
    q.SQL = {QStringLiteral("UPDATE RIGHTER SET"),
             QStringLiteral("DATA=(SELECT DATA FROM AGETEST WHERE ID=:A_IDSCHEDA),"),
             QStringLiteral("ORA=:A_ORA,"),
             QStringLiteral("AGE_IDSCHEDA=:A_IDSCHEDA,"),
             QStringLiteral("AGE_ORA=:A_ORA,"),
             QStringLiteral("AGE_CODICESTANZA=:A_CODICESTANZA"),
             QStringLiteral("WHERE (AGE_IDSCHEDA=:DA_IDSCHEDA)"),
             QStringLiteral("AND(AGE_ORA=:DA_ORA)"),
             QStringLiteral("AND(AGE_CODICESTANZA=:DA_CODICESTANZA)")};
    q.SetParam(QStringLiteral("A_IDSCHEDA"), a.idScheda);
    q.SetParam(QStringLiteral("A_ORA"), a.ora);
    q.SetParam(QStringLiteral("A_CODICESTANZA"), a.codiceStanza);
    q.SetParam(QStringLiteral("DA_IDSCHEDA"), da.idScheda);
    q.SetParam(QStringLiteral("DA_ORA"), da.ora);
    q.SetParam(QStringLiteral("DA_CODICESTANZA"), da.codiceStanza);
    q.ExecSQL();
}

// ---------------------------------------------------------------- the physiotherapy synthesis

namespace {

// The professional's physiotherapy lines of the plan.
const QString RigheFisio = QStringLiteral("WHERE (IDTERAPIA=:ID) AND (PRESTFIS=1) AND (PROFESSIONISTA=:PROF)");

// Binds the two parameters that RigheFisio names, so every query using that fragment must call
// this. The professional's code is converted as the stored lines are, unlike the codes read back
// from RIGHTER.
void parametriFisio(IBQuery &q, qint64 id, const QString &professionista)
{
    q.SetParam(QStringLiteral("ID"), id);
    q.SetParam(QStringLiteral("PROF"), ApostrofoInAcuto(professionista));
}

// Line numbers for an IN list: 2, 5 and 9 give 2,5,9. Only integers enter the SQL text this way.
// An empty vector gives an empty list, which IN does not accept, so callers must pass at least one
// number.
QString elencoRighe(const std::vector<int> &numeri)
{
    QStringList l;
    for (int n : numeri)
        l << QString::number(n);
    return l.join(QLatin1Char(','));
}

} // namespace

// How many physiotherapy lines the professional has in the plan on that day; more than one makes
// the day a candidate for synthesis, as in LeggiRigheFisioDaSintetizzare.
int ContaRigheFisioDelGiorno(IBTransaction *tr, qint64 idTerapia, const QString &professionista, const QDate &data)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT COUNT(*) FROM RIGHTER"), RigheFisio, QStringLiteral("AND (DATA=:DATA)")};
    parametriFisio(q, idTerapia, professionista);
    q.SetParam(QStringLiteral("DATA"), data);
    q.Open();
    const int n = q.Fields(0).AsInteger();
    q.Close();
    return n;
}

// The same lines that ContaRigheFisioDelGiorno counts, with their amounts. An unset amount stays
// apart from zero, so that a day without amounts can be told from one priced at nothing. No order
// is asked for, so callers cannot rely on one.
std::vector<RigaFisio> LeggiRigheFisioDelGiorno(IBTransaction *tr, qint64 idTerapia, const QString &professionista,
                                                const QDate &data)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT NUMERORIGA,IMPORTOPERS FROM RIGHTER"), RigheFisio,
             QStringLiteral("AND (DATA=:DATA)")};
    parametriFisio(q, idTerapia, professionista);
    q.SetParam(QStringLiteral("DATA"), data);
    std::vector<RigaFisio> righe;
    for (q.Open(); !q.Eof(); q.Next())
        righe.push_back({q.Fields(0).AsInteger(),
                         q.Fields(1).IsNull() ? std::nullopt : std::optional<Importo>(q.Fields(1).AsImporto())});
    q.Close();
    return righe;
}

// Lists the lines of the days that have something to merge, sorted so that each day's lines come
// one after the other. With two lines on 3 March and one on 4 March, only the two of 3 March are
// returned.
std::vector<GiornoRigaFisio> LeggiRigheFisioDaSintetizzare(IBTransaction *tr, qint64 idTerapia,
                                                           const QString &professionista, const QDate &inizio,
                                                           const QDate &fine)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The fragment and the period stand in both the outer query and the subquery, so that the
    // count covers exactly the lines that can be returned. Each named parameter is bound once for
    // both places.
    q.SQL = {QStringLiteral("SELECT DATA,NUMERORIGA FROM RIGHTER"),
             RigheFisio,
             QStringLiteral("AND (DATA>=:INIZIO) AND (DATA<=:FINE)"),
             QStringLiteral("AND DATA IN (SELECT DATA FROM RIGHTER"),
             RigheFisio,
             QStringLiteral("  AND (DATA>=:INIZIO) AND (DATA<=:FINE) GROUP BY DATA HAVING COUNT(*)>1)"),
             QStringLiteral("ORDER BY DATA,NUMERORIGA")};
    parametriFisio(q, idTerapia, professionista);
    q.SetParam(QStringLiteral("INIZIO"), inizio);
    q.SetParam(QStringLiteral("FINE"), fine);
    std::vector<GiornoRigaFisio> righe;
    for (q.Open(); !q.Eof(); q.Next())
        righe.push_back({q.Fields(0).AsDate(), q.Fields(1).AsInteger()});
    q.Close();
    return righe;
}

void SintetizzaRigheFisio(IBTransaction *tr, qint64 idTerapia, const std::vector<int> &tenute,
                          const std::vector<int> &eliminate, const SintesiRighe &s)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // Without a service the line no longer matches the price list, so its amount is the one
    // written here or, if unset, zero in TotalePiano. It also drops out of the lines to book. The
    // links are cleared too, as a summary stands for no single slot.
    q.SQL = {QStringLiteral("UPDATE RIGHTER SET"), QStringLiteral("PRESTAZIONE=NULL,")};
    if (s.conProfPers)
        q.SQL << QStringLiteral("PROFPERS=:PROFPERS,");
    q.SQL << QStringLiteral("DESCRPERS=:DESCRPERS,") << QStringLiteral("IMPORTOPERS=:IMPORTOPERS,")
          << QStringLiteral("AGE_IDSCHEDA=NULL,") << QStringLiteral("AGE_ORA=NULL,")
          << QStringLiteral("AGE_CODICESTANZA=NULL")
          << QStringLiteral("WHERE (IDTERAPIA=:ID) AND (NUMERORIGA IN (%1))").arg(elencoRighe(tenute));
    q.SetParam(QStringLiteral("ID"), idTerapia);
    // Bound under the same condition that put PROFPERS in the text; otherwise the statement has no
    // such parameter, and the name already on the lines stays as it is.
    if (s.conProfPers)
        q.SetParam(QStringLiteral("PROFPERS"), TestoONull(s.profPers));
    q.SetParam(QStringLiteral("DESCRPERS"), TestoONull(s.descrPers));
    // a day without amounts keeps none
    if (s.importo)
        q.SetParam(QStringLiteral("IMPORTOPERS"), *s.importo);
    else
        q.SetParam(QStringLiteral("IMPORTOPERS"), QVariant());
    q.ExecSQL();
    q.Close();
    // With nothing to remove the delete is skipped, as an empty IN list would not be valid SQL.
    if (!eliminate.empty()) {
        q.SQL = {QStringLiteral("DELETE FROM RIGHTER"),
                 QStringLiteral("WHERE (IDTERAPIA=:ID) AND (NUMERORIGA IN (%1))").arg(elencoRighe(eliminate))};
        q.SetParam(QStringLiteral("ID"), idTerapia);
        q.ExecSQL();
        q.Close();
    }
}

// Adds the search's conditions to the caller's lines and describes them in the summary. Date and
// id go into the SQL as literals made from the parsed value, while the summary shows what the user
// typed.
void CriteriRicercaTerapie(const RicercaTerapie &r, QStringList &sql, QString &sommario)
{
    if (r.data)
        CriterioUguale(sql, sommario, QStringLiteral("DATA"), LetteraleSQLData(*r.data), r.dataDigitata);
    // Unlike date and id, the number is passed on without a test here, empty or not, and it is
    // searched as a contained text.
    CriterioContiene(sql, sommario, QStringLiteral("NUMERO"), r.numero);
    if (r.id)
        CriterioUguale(sql, sommario, QStringLiteral("ID"), LetteraleSQL(*r.id), r.idDigitato);
}

QString CriterioClienteTerapie(const QString &cliente)
{
    // The condition begins with AND, so it has to follow a WHERE that already holds another
    // condition. The code is converted as elsewhere before it becomes a literal.
    return "AND(CLIENTE=" + LetteraleSQL(ApostrofoInAcuto(cliente)) + ")";
}

} // namespace curavel
