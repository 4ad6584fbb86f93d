/*
 * Carries agenda appointments into two destinations, the x-ray register STORAD and the table
 * WORKLIST. For the register, one read supplies the patient and the exam type's code, another that
 * type's details, and a single insert stores the row the caller has filled in. For the worklist,
 * the appointments of a date range are listed, the modality is looked up from the service, and the
 * study is inserted. The worklist insert does not look for an existing study itself, so a caller
 * that wants no duplicates asks StudioInWorklist first, in the same transaction.
 */
#include "clinical/OperazioniRadiologia.h"

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Turns an absent value into a null variant, which is bound as NULL. Presence is what counts, not
// the value: an age of 0 is stored as 0, and only a missing age becomes NULL.
template <typename T>
QVariant valoreRegistroONull(const std::optional<T> &v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace

// ---------------------------------------------------------------- the x-ray register

std::optional<AppuntamentoRadiografia> LeggiAppuntamentoRadiografia(IBTransaction *tr, std::optional<qint64> idScheda,
                                                                    std::optional<QTime> ora,
                                                                    std::optional<int> codiceStanza)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The appointment is identified by sheet, time and room together. The conditions on B.ORA and
    // B.CODICESTANZA drop sheets without a matching agenda row, in spite of the left join. The
    // joins to NOMIRAD and CLIENTI stay optional, so an appointment with an unlisted service or
    // client is still returned.
    q.SQL = {QStringLiteral("SELECT A.DATA,B.CODICECLIENTE,B.NOTE,D.RAGSOC,D.INDIRIZZO,"),
             QStringLiteral("D.CAP,D.CITTA,D.PROVINCIA,D.NUMEROLIBRETTOSANITARIO,"),
             QStringLiteral("D.SESSO,D.DATANASCITA,C.CODICE AS TIPORAD"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON (A.ID=B.IDSCHEDA)"),
             QStringLiteral("LEFT JOIN NOMIRAD C ON (B.CODICEPRESTAZIONE=C.CODICELISTINO)"),
             QStringLiteral("LEFT JOIN CLIENTI D ON (B.CODICECLIENTE=D.CODICE)"),
             QStringLiteral("WHERE (A.ID=:IDSCHEDA)"),
             QStringLiteral("AND(B.ORA=:ORA)"),
             QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)")};
    // A missing key part is bound as NULL, and a comparison with NULL is never true, so no special
    // case is needed to find nothing.
    q.SetParam(QStringLiteral("IDSCHEDA"), valoreRegistroONull(idScheda));
    q.SetParam(QStringLiteral("ORA"), valoreRegistroONull(ora));
    q.SetParam(QStringLiteral("CODICESTANZA"), valoreRegistroONull(codiceStanza));
    q.Open();
    if (q.Eof())
        return std::nullopt;
    AppuntamentoRadiografia a;
    // The fields are read by position, so the numbers below must follow the order of the SELECT
    // list; a column added in the middle shifts all those after it.
    a.data = q.Fields(0).AsDate();
    a.cliente = q.Fields(1).AsString();
    a.note = q.Fields(2).AsString();
    a.ragioneSociale = q.Fields(3).AsString();
    a.indirizzo = q.Fields(4).AsString();
    a.cap = q.Fields(5).AsString();
    a.citta = q.Fields(6).AsString();
    a.provincia = q.Fields(7).AsString();
    a.libretto = q.Fields(8).AsString();
    a.sesso = q.Fields(9).AsString();
    // A NULL birth date leaves the member as constructed, an invalid QDate, which callers can tell
    // from a real date.
    if (!q.Fields(10).IsNull())
        a.nascita = q.Fields(10).AsDate();
    a.tipo = q.Fields(11).AsString();
    return a;
}

std::optional<TipoRadiografia> LeggiTipoRadiografia(IBDatabase *db, const QString &codice)
{
    LetturaIsolata lettura(db, {});
    IBQuery &q = lettura.Query();
    q.SQL = {QStringLiteral("SELECT DESCRIZIONE,TEMPOSCOPIA,DAP FROM NOMIRAD"),
             QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // A NULL DAP becomes an empty optional, so that a type without a DAP is not confused with one
    // whose DAP is zero.
    return TipoRadiografia{q.Fields(0).AsString(), q.Fields(1).AsString(),
                           q.Fields(2).IsNull() ? std::nullopt : std::optional<Importo>(q.Fields(2).AsImporto())};
}

void RegistraRadiografia(IBTransaction *tr, const RadiografiaDaRegistrare &r)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The ID comes from the generator inside the insert. Generators work outside transactions, so
    // a rollback leaves a gap in the numbers and never gives the same one twice.
    q.SQL = {
        QStringLiteral("INSERT INTO STORAD(ID,DATAPRESTAZIONE,CODICECLIENTE,RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,"),
        QStringLiteral("LIBRETTOSANITARIO,SESSO,ETA,TIPORADIOGRAFIA,NUMEROPROIEZIONI,TEMPOSCOPIA,DAP) VALUES("),
        QStringLiteral("GEN_ID(IDSTORADCOUNTER,1),:DATAPRESTAZIONE,:CODICECLIENTE,:RAGSOC,:INDIRIZZO,:CAP,"),
        QStringLiteral(":CITTA,:PROVINCIA,:LIBRETTOSANITARIO,:SESSO,:ETA,:TIPORADIOGRAFIA,:NUMEROPROIEZIONI,"),
        QStringLiteral(":TEMPOSCOPIA,:DAP)")};
    q.SetParam(QStringLiteral("DATAPRESTAZIONE"), valoreRegistroONull(r.data));
    q.SetParam(QStringLiteral("CODICECLIENTE"), TestoONull(r.cliente));
    q.SetParam(QStringLiteral("RAGSOC"), TestoONull(r.ragioneSociale));
    q.SetParam(QStringLiteral("INDIRIZZO"), TestoONull(r.indirizzo));
    q.SetParam(QStringLiteral("CAP"), TestoONull(r.cap));
    q.SetParam(QStringLiteral("CITTA"), TestoONull(r.citta));
    q.SetParam(QStringLiteral("PROVINCIA"), TestoONull(r.provincia));
    q.SetParam(QStringLiteral("LIBRETTOSANITARIO"), TestoONull(r.libretto));
    q.SetParam(QStringLiteral("SESSO"), TestoONull(r.sesso));
    q.SetParam(QStringLiteral("ETA"), valoreRegistroONull(r.eta));
    q.SetParam(QStringLiteral("TIPORADIOGRAFIA"), TestoONull(r.tipo));
    q.SetParam(QStringLiteral("NUMEROPROIEZIONI"), valoreRegistroONull(r.proiezioni));
    // Fluoroscopy time and DAP are whole numbers here, whereas LeggiTipoRadiografia returns them
    // as text and as an Importo; the caller has to convert them before filling the structure.
    q.SetParam(QStringLiteral("TEMPOSCOPIA"), valoreRegistroONull(r.tempoScopia));
    q.SetParam(QStringLiteral("DAP"), valoreRegistroONull(r.dap));
    q.ExecSQL();
}

// ---------------------------------------------------------------- the x-ray labels and the worklist

std::vector<AppuntamentoRX> LeggiAppuntamentiRX(IBDatabase *db, std::optional<QDate> inizio, std::optional<QDate> fine)
{
    LetturaIsolata lettura(db, {});
    IBQuery &q = lettura.Query();
    // The test on D.CODICEPRESTAZIONE makes PETICRX the list of services that count: an
    // appointment whose service is not in it is left out. PETICRX also has first say on the
    // description, and PRESTSTD's is used only where that one is NULL.
    q.SQL = {QStringLiteral("SELECT A.DATA,B.CODICEPRESTAZIONE,B.COGNOMENOME,B.CODICECLIENTE,"),
             QStringLiteral("COALESCE(D.DESCRIZIONEPRESTAZIONE,C.DESCRIZIONEPRESTAZIONE) AS DESCRPREST,"),
             QStringLiteral("B.ORA,E.DATANASCITA,E.SESSO,E.CITTA,A.ID"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON (A.ID=B.IDSCHEDA)"),
             QStringLiteral("LEFT JOIN PRESTSTD C ON (B.CODICEPRESTAZIONE=C.CODICEPRESTAZIONE)"),
             QStringLiteral("LEFT JOIN PETICRX D ON (B.CODICEPRESTAZIONE=D.CODICEPRESTAZIONE)"),
             QStringLiteral("LEFT JOIN CLIENTI E ON (B.CODICECLIENTE=E.CODICE)"),
             QStringLiteral("WHERE (A.DATA>=:INIZIO)"),
             QStringLiteral("AND(A.DATA<=:FINE)"),
             QStringLiteral("AND(D.CODICEPRESTAZIONE IS NOT NULL)"),
             QStringLiteral("ORDER BY A.DATA,B.ORA,B.COGNOMENOME")};
    // Both ends of the range are included, so the same date given twice reads that one day.
    q.SetParam(QStringLiteral("INIZIO"), valoreRegistroONull(inizio));
    q.SetParam(QStringLiteral("FINE"), valoreRegistroONull(fine));
    std::vector<AppuntamentoRX> appuntamenti;
    for (q.Open(); !q.Eof(); q.Next()) {
        AppuntamentoRX a;
        a.data = q.Fields(0).AsDate();
        a.codicePrestazione = q.Fields(1).AsString();
        a.cognomeNome = q.Fields(2).AsString();
        a.codiceCliente = q.Fields(3).AsString();
        a.descrizionePrestazione = q.Fields(4).AsString();
        // NULL times and birth dates are turned into invalid values explicitly, so they can be
        // recognised with isValid() rather than read as a real midnight or date.
        a.ora = q.Fields(5).IsNull() ? QTime() : q.Fields(5).AsTime();
        a.nascita = q.Fields(6).IsNull() ? QDate() : q.Fields(6).AsDate();
        a.sesso = q.Fields(7).AsString();
        a.citta = q.Fields(8).AsString();
        a.idScheda = q.Fields(9).AsInteger();
        appuntamenti.push_back(a);
    }
    q.Close();
    return appuntamenti;
}

QString ModalitaStudio(IBTransaction *tr, const QString &codicePrestazione)
{
    QString modalita = QStringLiteral("CR");
    // Without a service code there is nothing to look up, so the default is returned and no query
    // is run.
    if (codicePrestazione.isEmpty())
        return modalita;
    IBQuery m(nullptr, tr->DefaultDatabase(), tr);
    m.SQL = {QStringLiteral("SELECT MODALITA FROM ECOMAMMOFUJI"),
             QStringLiteral("WHERE CODICEPRESTAZIONE=CAST(:CODICE AS VARCHAR(255))")};
    m.SetParam(QStringLiteral("CODICE"), codicePrestazione);
    m.Open();
    // Both a service without a row and a row whose modality is NULL keep CR; only a stored value
    // replaces it.
    if (!m.Eof() && !m.Fields(0).IsNull())
        modalita = m.Fields(0).AsString();
    m.Close();
    return modalita;
}

bool StudioInWorklist(IBTransaction *tr, const StudioWorklist &s)
{
    // the same four values the insert writes, NULL matching NULL
    IBQuery c(nullptr, tr->DefaultDatabase(), tr);
    // With a plain equals sign a study with, say, no description would never match its own stored
    // copy, and the check would report it as absent each time. The casts give the parameters a
    // definite type; they also set the limits, 8 characters for the date and 6 for the time.
    c.SQL = {QStringLiteral("SELECT CODICE FROM WORKLIST WHERE"),
             QStringLiteral("(DATA_STUDIO IS NOT DISTINCT FROM CAST(:DATA AS VARCHAR(8)))AND"),
             QStringLiteral("(ORA_STUDIO IS NOT DISTINCT FROM CAST(:ORA AS VARCHAR(6)))AND"),
             QStringLiteral("(ID_PAZIENTE IS NOT DISTINCT FROM CAST(:PAZIENTE AS VARCHAR(255)))AND"),
             QStringLiteral("(DESCRIZIONE_STUDIO IS NOT DISTINCT FROM CAST(:DESCRIZIONE AS VARCHAR(255)))")};
    // The variants are bound untouched, so a null one arrives as NULL. Replacing it with empty
    // text would make it differ from the stored NULL.
    c.SetParam(QStringLiteral("DATA"), s.dataStudio);
    c.SetParam(QStringLiteral("ORA"), s.oraStudio);
    c.SetParam(QStringLiteral("PAZIENTE"), s.idPaziente);
    c.SetParam(QStringLiteral("DESCRIZIONE"), s.descrizione);
    c.Open();
    const bool presente = !c.Eof();
    c.Close();
    return presente;
}

void InserisciInWorklist(IBTransaction *tr, const StudioWorklist &s)
{
    IBQuery i(nullptr, tr->DefaultDatabase(), tr);
    // The insert names no columns, so the values go in by position: the generated identifier, then
    // ten values in the table's own order. Adding, removing or moving a column of WORKLIST means
    // changing this list too.
    i.SQL = {QStringLiteral("INSERT INTO WORKLIST VALUES(GEN_ID(GENERATOREWORKLIST,1),"),
             QStringLiteral(":STAZIONE,:DATA,:ORA,:MODALITA,:DESCRIZIONE,:NOME,:PAZIENTE,:NASCITA,:SESSO,"
                            ":STUDIO)")};
    i.SetParam(QStringLiteral("STAZIONE"), s.stazione);
    i.SetParam(QStringLiteral("DATA"), s.dataStudio);
    i.SetParam(QStringLiteral("ORA"), s.oraStudio);
    i.SetParam(QStringLiteral("MODALITA"), s.modalita);
    i.SetParam(QStringLiteral("DESCRIZIONE"), s.descrizione);
    // NOME takes the patient's name from paziente, while PAZIENTE takes the identifier from
    // idPaziente, the value StudioInWorklist compares.
    i.SetParam(QStringLiteral("NOME"), s.paziente);
    i.SetParam(QStringLiteral("PAZIENTE"), s.idPaziente);
    i.SetParam(QStringLiteral("NASCITA"), s.dataNascita);
    i.SetParam(QStringLiteral("SESSO"), s.sesso);
    i.SetParam(QStringLiteral("STUDIO"), s.idStudio);
    i.ExecSQL();
}

} // namespace curavel
