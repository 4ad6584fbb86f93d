/*
 * Builds the SQL behind an agenda's lists and runs the small reads and writes on its sheets
 * (AGETEST) and their time rows (AGERIG). The lists are made in two steps: a text function
 * assembles the statement from the selection, then its Prepara function binds the parameters that
 * text contains, so the two must branch on the same conditions. The other functions mostly make a
 * query of their own on the transaction received, and those that address one time row share a
 * single key clause. Deletions remove just the free rows and then check what is left, so the
 * boolean they return tells the caller whether to keep or roll back the work.
 */
#include "agenda/OperazioniAgenda.h"

#include "foundation/CriteriRicerca.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/ScrittureRegistri.h"

namespace curavel {

// Removes the outer apostrophes first, then undoes the doubling, then converts what remains:
// 'D''A' becomes D'A and finally D´A. A bare item skips the first two steps, so a doubled
// apostrophe inside it is not reduced to one.
QString CodiceDaVoce(const QString &voce)
{
    QString c = voce;
    // The size test matters for a lone apostrophe, which both starts and ends with itself: without
    // it the text would be taken for an empty quoted item.
    if (c.size() >= 2 && c.startsWith(QLatin1Char('\'')) && c.endsWith(QLatin1Char('\'')))
        c = c.mid(1, c.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return ApostrofoInAcuto(c);
}

namespace {

// An item of a selection list as the dialogs hand it (between apostrophes, or
// bare), written back as an SQL literal of the stored code: a code holding an
// apostrophe cannot break the statement.
QString letteraleCodice(QString voce) { return LetteraleSQL(CodiceDaVoce(voce.remove('"'))); }

// Gives the inside of an IN list without its parentheses: items 'A01' and B2 become 'A01','B2'. An
// empty list gives an empty text, and IN () is not valid SQL, so each caller tests the list before
// adding its condition.
QString listaIn(const QStringList &lista)
{
    QStringList r;
    for (const QString &v : lista)
        r << letteraleCodice(v);
    return r.join(',');
}

// Weekdays 1 (Monday) .. 7 (Sunday) as EXTRACT(WEEKDAY) counts them (Sunday 0).
QString listaGiorni(const QStringList &lista)
{
    QStringList r;
    for (const QString &v : lista) {
        QString t = v;
        t.remove('"').remove('\'');
        // Quotes are stripped before the conversion because items may arrive between them. Text
        // that is no number, or a number outside 1 to 7, is skipped without an error: '3', 7 and 9
        // give "3,0".
        const std::optional<qint64> n = FormatiLibreria().StrToInt(t);
        if (!n || *n < 1 || *n > 7)
            continue;
        r << QString::number(*n == 7 ? 0 : *n);
    }
    return r.join(',');
}

// The always true condition on A.ID lets every later filter be appended as a plain AND. The LEFT
// JOIN keeps a sheet whose profile is not found in PROFAPP, with its description and linked code
// NULL.
QStringList testoSchede(int modo, const ValoriSelezione &s)
{
    QStringList t = {"SELECT A.DATA,A.CODICEPROFESSIONISTA,A.TIPOTEMPO,",
                     "A.FLAGCOLLEGAMENTO,A.ID,A.STATUS,",
                     "B.DESCRIZIONE AS DESCRPROFAPP,",
                     "B.CODICECOLLEGAMENTO AS CODCOLLPROF",
                     "FROM AGETEST A LEFT JOIN PROFAPP B ON",
                     "(A.CODICEPROFESSIONISTA=B.CODICE)",
                     "WHERE (A.ID IS NOT NULL)"};
    // Mode 0 compares with :DATA alone, while the others use it as the start of a range that
    // includes both ends. PreparaElencoSchede relies on this split when it binds.
    if (modo == 0) {
        t << "AND(A.DATA=:DATA)";
    } else {
        t << "AND(A.DATA>=:DATA)"
          << "AND(A.DATA<=:DATAFINE)";
        // The professionals are written into the text as literals, not bound, so they need no
        // parameter in PreparaElencoSchede. An empty list means no filter, not an empty result.
        if (modo == 2 && !s.professionisti.isEmpty())
            t << "AND(A.CODICEPROFESSIONISTA IN (" + listaIn(s.professionisti) + "))";
    }
    t << "ORDER BY A.DATA,A.CODICEPROFESSIONISTA";
    return t;
}

// Both branches name the room column STANZA, so the ORDER BY and whoever reads the list need not
// know which one was taken. CODICESTANZA is selected as well because the letter cannot stand in
// for the room code in a row's key.
QStringList testoRighe(const QString &idScheda, ColonneElenchi c)
{
    QStringList t = {"SELECT A.ORA,"};
    // COALESCE falls back to the room's code when STANZE has no matching row or no letter for it.
    // This branch uses alias D, so it needs the join added further down under the same flag.
    if (c.lettereStanze)
        t << "COALESCE(D.LETTERAST,A.CODICESTANZA) AS STANZA,D.COLOREST,";
    else
        t << "A.CODICESTANZA AS STANZA,";
    if (c.progressivo)
        t << "A.PROGRESSIVO,";
    t << "A.OPERATORE,A.CODICEPRESTAZIONE,A.TIPOPRESTAZIONE,"
      << "A.CODICECLIENTE,C.DATIINCOMPLETI,A.COGNOMENOME,A.NOTE,A.NOTE1,"
      << "A.TEL,B.COLORE,A.IDAGENDA,A.CODICESTANZA,A.DATAULTIMAMODIFICA,"
      << "A.COLORE AS CODCOLORE,A.CODICECOLLEGAMENTO"
      << ",A.INF"
      << "FROM AGERIG A LEFT JOIN COLORI B ON"
      << "(A.COLORE=B.CODICE)"
      << "LEFT JOIN CLIENTI C ON"
      << "(A.CODICECLIENTE=C.CODICE)";
    if (c.lettereStanze)
        t << "LEFT JOIN STANZE D ON"
          << "(A.CODICESTANZA=D.CODICE)";
    // The statement has no :IDSCHEDA in this branch, and PreparaElencoRighe binds none for an
    // empty ID: the two tests go together.
    if (idScheda.isEmpty())
        t << "WHERE (A.IDSCHEDA IS NULL)";
    else
        t << "WHERE (A.IDSCHEDA=:IDSCHEDA)";
    t << "ORDER BY A.ORA,STANZA";
    return t;
}

// The filters of mode 4 on the sheets, and on the rows.
void filtriSchede(QStringList &t, const ValoriSelezione &s)
{
    // The test is on the converted list, not on s.giorni: when each entry was discarded as out of
    // range nothing is left to put in the IN, and no weekday condition is added.
    const QString giorni = listaGiorni(s.giorni);
    if (!giorni.isEmpty())
        t << "AND(EXTRACT(WEEKDAY FROM A.DATA) IN (" + giorni + "))";
    if (!s.professionisti.isEmpty())
        t << "AND(A.CODICEPROFESSIONISTA IN (" + listaIn(s.professionisti) + "))";
}

// These conditions use alias B for AGERIG, as testoTuttiApp does; in testoRighe B is the colours
// table, so they cannot be reused there.
void filtriRighe(QStringList &t, const ValoriSelezione &s)
{
    if (!s.prestazioni.isEmpty())
        t << "AND(B.CODICEPRESTAZIONE IN (" + listaIn(s.prestazioni) + "))";
    if (!s.colori.isEmpty())
        t << "AND(B.COLORE IN (" + listaIn(s.colori) + "))";
    // Free or booked is judged here by the client code alone, with NULL and empty text treated
    // alike: a row that holds a name but no client code is listed as free.
    if (s.filtro == 1)
        t << "AND(COALESCE(B.CODICECLIENTE,'')='')";
    else if (s.filtro == 2)
        t << "AND(COALESCE(B.CODICECLIENTE,'')<>'')";
}

// Mode 4 is mode 3 with more conditions: both share the date and hour ranges, and just mode 4
// calls filtriSchede and filtriRighe. The aliases differ from those of testoRighe: here A is the
// sheet, B the row, C the client, D the colour, E the room and F the profile.
QStringList testoTuttiApp(int modo, const ValoriSelezione &s, ColonneElenchi c)
{
    QStringList t = {"SELECT A.DATA,B.ORA,"};
    if (c.lettereStanze)
        t << "COALESCE(E.LETTERAST,B.CODICESTANZA) AS STANZA,E.COLOREST,";
    else
        t << "B.CODICESTANZA AS STANZA,";
    if (c.progressivo)
        t << "B.PROGRESSIVO,";
    t << "B.OPERATORE,A.CODICEPROFESSIONISTA,B.CODICEPRESTAZIONE,"
      << "B.TIPOPRESTAZIONE,B.CODICECLIENTE,C.DATIINCOMPLETI,"
      << "B.COGNOMENOME,B.NOTE,B.NOTE1,B.TEL,D.COLORE,A.STATUS,"
      << "B.CODICESTANZA,A.ID,F.CODICECOLLEGAMENTO AS CODCOLLPROF,"
      << "B.COLORE AS CODCOLORE"
      << ",B.INF,B.CODICECOLLEGAMENTO"
      << "FROM AGETEST A LEFT JOIN AGERIG B ON"
      << "(A.ID=B.IDSCHEDA)"
      << "LEFT JOIN CLIENTI C ON"
      << "B.CODICECLIENTE=C.CODICE"
      << "LEFT JOIN COLORI D ON"
      << "(B.COLORE=D.CODICE)";
    if (c.lettereStanze)
        t << "LEFT JOIN STANZE E ON"
          << "(B.CODICESTANZA=E.CODICE)";
    t << "LEFT JOIN PROFAPP F ON"
      << "(A.CODICEPROFESSIONISTA=F.CODICE)"
      << "WHERE (A.ID IS NOT NULL)";
    t << "AND(A.DATA>=:DATA)"
      << "AND(A.DATA<=:DATAFINE)";
    if (modo == 4)
        filtriSchede(t, s);
    // A sheet without rows comes out of the LEFT JOIN with ORA NULL; these comparisons are then
    // not true, so such a sheet does not appear in the list.
    t << "AND(B.ORA>=:ORAINIZIO)"
      << "AND(B.ORA<=:ORAFINE)";
    if (modo == 4)
        filtriRighe(t, s);
    t << "ORDER BY A.DATA,A.CODICEPROFESSIONISTA,B.ORA,STANZA";
    return t;
}

} // namespace

void PreparaElencoSchede(IBQuery &q, int modo, const ValoriSelezione &s)
{
    q.SQL = testoSchede(modo, s);
    q.SetParam("DATA", s.dataInizio);
    // DATAFINE is in the text for modes other than 0, so this test must stay the same as the one
    // in testoSchede.
    if (modo != 0)
        q.SetParam("DATAFINE", s.dataFine);
}

void PreparaElencoRighe(IBQuery &q, const QString &idScheda, ColonneElenchi c)
{
    q.SQL = testoRighe(idScheda, c);
    if (!idScheda.isEmpty()) {
        const std::optional<qint64> id = FormatiLibreria().StrToInt(idScheda);
        // An ID that is not a number is bound as NULL. A comparison with NULL is never true, so
        // the list comes out empty instead of failing.
        q.SetParam("IDSCHEDA", id ? QVariant(*id) : QVariant());
    }
}

void PreparaElencoTuttiApp(IBQuery &q, int modo, const ValoriSelezione &s, ColonneElenchi c)
{
    q.SQL = testoTuttiApp(modo, s, c);
    q.SetParam("DATA", s.dataInizio);
    q.SetParam("DATAFINE", s.dataFine);
    // Seconds are cut from both bounds, which are inclusive: an end of 12:30:45 becomes 12:30:00
    // and still takes in a row at 12:30.
    q.SetParam("ORAINIZIO", QTime(s.oraInizio.hour(), s.oraInizio.minute()));
    q.SetParam("ORAFINE", QTime(s.oraFine.hour(), s.oraFine.minute()));
}

std::optional<QDate> UltimoGiornoSchede(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    tr->Assicura();
    q.SQL = {"SELECT DATA", "FROM AGETEST", "ORDER BY DATA DESC"};
    q.Open();
    // The descending sort puts the latest day first, so one row is read and the rest are never
    // fetched.
    if (q.Eof())
        return std::nullopt;
    return q.Fields(0).AsDate();
}

// Each code is looked up before it is added, so running this again adds nothing that is already
// there. The three codes are the ones RiportaStatusSulleRighe treats as replaceable: a new status
// service has to be added in both places.
void AssicuraPrestazioniStatus(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    for (const char *codice : {"FERIE", "INDISP", "DISPSUPP"}) {
        q.Close();
        q.SQL = {"SELECT * FROM PRESTSTD", "WHERE CODICEPRESTAZIONE=:CODICE"};
        q.SetParam("CODICE", QString::fromLatin1(codice));
        q.Open();
        const bool trovata = !q.IsEmpty();
        // The query is closed before the write, so no cursor of this function is open while the
        // guard confirms; the result is kept in trovata for that reason.
        q.Close();
        if (trovata)
            continue;
        // The guard lives for one turn of the loop, which is what makes each insertion confirmed
        // separately from the others.
        GuardiaScrittura g(tr);
        AggiungiPrestazioneStandard(tr, QString::fromLatin1(codice));
        g.Conferma();
    }
}

// ---------------------------------------------------------------- a sheet's time rows

namespace {

// The one definition of a time row's key: sheet, time and room together, since a sheet can hold
// the same time in more than one room. It begins with WHERE, so it is appended to a statement that
// has none yet.
const QStringList RigaAgendaPerChiave = {"WHERE (IDSCHEDA=:IDSCHEDA)", "AND(ORA=:ORA)",
                                         "AND(CODICESTANZA=:CODICESTANZA)"};

// Binds the three names used in RigaAgendaPerChiave; a change to one of the two needs the same
// change in the other.
void legaChiaveRiga(IBQuery &q, const ChiaveAppuntamento &k)
{
    q.SetParam("IDSCHEDA", k.idScheda);
    q.SetParam("ORA", k.ora);
    q.SetParam("CODICESTANZA", k.codiceStanza);
}

} // namespace

std::optional<UltimaRigaScheda> UltimaRigaDellaScheda(IBDatabase *db, IBTransaction *tr, qint64 idScheda,
                                                      bool conColore)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {conColore ? "SELECT ORA,CODICESTANZA,COLORE" : "SELECT ORA,CODICESTANZA", "FROM AGERIG",
             "WHERE IDSCHEDA=:IDSCHEDA", "ORDER BY ORA DESC"};
    q.SetParam("IDSCHEDA", idScheda);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    UltimaRigaScheda u;
    u.ora = q.FieldByName("ORA").AsTime();
    u.stanza = q.FieldByName("CODICESTANZA").AsString();
    // COLORE is in the SELECT just when conColore is set, so the field must not be asked for
    // otherwise; u.colore then stays empty.
    if (conColore)
        u.colore = q.FieldByName("COLORE").AsString();
    return u;
}

std::optional<AppuntamentoVisto> AppuntamentoComeOra(IBDatabase *db, const ChiaveAppuntamento &k)
{
    // The read takes no transaction from the caller, so changes the caller has not committed are
    // not seen. The query belongs to lettura, and the result is built before lettura goes out of
    // scope.
    LetturaIsolata lettura(db);
    IBQuery &q = lettura.Query();
    q.SQL = {"SELECT CODICECLIENTE,COGNOMENOME,CODICEPRESTAZIONE,TIPOPRESTAZIONE,NOTE,NOTE1,TEL,COLORE AS CODCOLORE "
             "FROM AGERIG"};
    q.SQL << RigaAgendaPerChiave;
    legaChiaveRiga(q, k);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return AppuntamentoDi(&q);
}

bool RigaAgendaPresente(IBDatabase *db, IBTransaction *tr, const ChiaveAppuntamento &k)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT * FROM AGERIG"};
    q.SQL << RigaAgendaPerChiave;
    legaChiaveRiga(q, k);
    q.Open();
    return !q.IsEmpty();
}

// Deletes the row whether free or booked and does not report whether one was found: a key without
// a row is no error. A caller that must protect a booking has to check before calling.
void EliminaRigaAgenda(IBDatabase *db, IBTransaction *tr, const ChiaveAppuntamento &k)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"DELETE FROM AGERIG"};
    q.SQL << RigaAgendaPerChiave;
    legaChiaveRiga(q, k);
    q.ExecSQL();
}

bool SchedaConAppuntamenti(IBDatabase *db, IBTransaction *tr, qint64 idScheda)
{
    IBQuery q(nullptr, db, tr);
    // Empty text counts as no appointment here, unlike in SchedaConClientiONomi, where any value
    // that is not NULL counts. COUNT gives one row even for a sheet without rows, so the field can
    // be read without testing for the end.
    q.SQL = {"SELECT COUNT(*) AS TOT", "FROM AGERIG", "WHERE (IDSCHEDA=:IDSCHEDA)",
             "AND((COALESCE(CODICECLIENTE,'')<>'')OR(COALESCE(COGNOMENOME,'')<>''))"};
    q.SetParam("IDSCHEDA", idScheda);
    q.Open();
    return q.Fields(0).AsInt64() > 0;
}

std::vector<std::pair<QTime, int>> OrariDellaScheda(IBDatabase *db, IBTransaction *tr, qint64 idScheda)
{
    std::vector<std::pair<QTime, int>> righe;
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT ORA,CODICESTANZA", "FROM AGERIG", "WHERE IDSCHEDA=:IDSCHEDA", "ORDER BY ORA,CODICESTANZA"};
    q.SetParam("IDSCHEDA", idScheda);
    for (q.Open(); !q.Eof(); q.Next())
        righe.emplace_back(q.Fields(0).AsTime(), q.Fields(1).AsInteger());
    return righe;
}

// ---------------------------------------------------------------- whole sheets

void ScriviStatusScheda(IBDatabase *db, IBTransaction *tr, const QString &idScheda, int status)
{
    // Changes the sheet alone; the colour and service of its rows are brought into line by
    // RiportaStatusSulleRighe.
    IBQuery q(nullptr, db, tr);
    q.SQL = {"UPDATE AGETEST SET", "STATUS=:STATUS", "WHERE ID=:ID"};
    q.SetParam("STATUS", status);
    q.SetParam("ID", idScheda);
    q.ExecSQL();
}

// An empty result can mean that the sheet does not exist, that its profile is missing from
// PROFAPP, or that the profile has no linked code: the caller cannot tell these apart.
QString ProfessionistaFatturanteScheda(IBDatabase *db, IBTransaction *tr, const QString &idScheda)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT B.CODICECOLLEGAMENTO", "FROM AGETEST A LEFT JOIN PROFAPP B ON",
             "(A.CODICEPROFESSIONISTA=B.CODICE)", "WHERE A.ID=:ID"};
    q.SetParam("ID", idScheda);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

void RiportaStatusSulleRighe(IBDatabase *db, IBTransaction *tr, const QString &idScheda, const QString &colore,
                             const QString &prestazione)
{
    IBQuery q(nullptr, db, tr);
    // Moving from FERIE to INDISP rewrites the rows marked FERIE and those without a service,
    // while a row with service A01 keeps both its service and its colour. With both texts empty
    // the same statement clears the old status from the rows.
    q.SQL = {"UPDATE AGERIG SET",
             "COLORE=:COLORE,",
             "CODICEPRESTAZIONE=:PRESTAZIONE",
             "WHERE (IDSCHEDA=:ID)",
             "AND((CODICEPRESTAZIONE IS NULL)OR",
             "(CODICEPRESTAZIONE='FERIE')OR",
             "(CODICEPRESTAZIONE='INDISP')OR",
             "(CODICEPRESTAZIONE='DISPSUPP'))"};
    q.SetParam("COLORE", TestoONull(colore));
    q.SetParam("PRESTAZIONE", TestoONull(prestazione));
    q.SetParam("ID", idScheda);
    q.ExecSQL();
}

bool SchedaConClientiONomi(IBDatabase *db, IBTransaction *tr, const QString &idScheda)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT * FROM AGERIG", "WHERE (IDSCHEDA=:ID)", "AND((CODICECLIENTE IS NOT NULL)",
             "OR(COGNOMENOME IS NOT NULL))"};
    q.SetParam("ID", idScheda);
    q.Open();
    return !q.IsEmpty();
}

// The DELETE condition is the exact opposite of the one in SchedaConClientiONomi, so the final
// check is true just when no row of the sheet is left. Both test for NULL: a row whose name is an
// empty text is kept and makes the result false. Change the two conditions together.
bool EliminaRigheScheda(IBDatabase *db, IBTransaction *tr, const QString &idScheda)
{
    // the free rows only: a booking committed since the check stays
    IBQuery q(nullptr, db, tr);
    q.SQL = {"DELETE FROM AGERIG", "WHERE IDSCHEDA=:ID", "AND(CODICECLIENTE IS NULL)AND(COGNOMENOME IS NULL)"};
    q.SetParam("ID", idScheda);
    q.ExecSQL();
    return !SchedaConClientiONomi(db, tr, idScheda);
}

// ---------------------------------------------------------------- a professional's sheets of a period

namespace {

// Binds the parameter names shared by the period statements. The SQL text is replaced between
// steps in EliminaSchedeNelPeriodo, so this is called again after each new text.
void legaPeriodo(IBQuery &q, const QString &professionista, const QDate &inizio, const QDate &fine)
{
    q.SetParam("DATAINIZIO", inizio);
    q.SetParam("DATAFINE", fine);
    q.SetParam("CODICE", professionista);
}

} // namespace

bool SchedeNelPeriodo(IBDatabase *db, IBTransaction *tr, const QString &professionista, const QDate &inizio,
                      const QDate &fine, bool conAppuntamenti)
{
    IBQuery q(nullptr, db, tr);
    // The CAST gives the parameter a width of its own instead of the column's, so a code longer
    // than the column matches nothing rather than failing as too long.
    q.SQL = {"SELECT *",
             "FROM AGETEST A LEFT JOIN AGERIG B ON",
             "(A.ID=B.IDSCHEDA)",
             "WHERE (A.DATA>=:DATAINIZIO)",
             "AND(A.DATA<=:DATAFINE)",
             "AND(A.CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255)))"};
    // Without this filter the LEFT JOIN lets a sheet with no rows count as found. With it such a
    // sheet drops out, because its NULL client and name are turned into empty texts.
    if (conAppuntamenti)
        q.SQL << "AND((COALESCE(B.CODICECLIENTE,'')<>'')"
              << "OR(COALESCE(B.COGNOMENOME,'')<>''))";
    legaPeriodo(q, professionista, inizio, fine);
    q.Open();
    return !q.IsEmpty();
}

// The order is fixed: free rows go first, then whatever remains is counted, and the sheets are
// deleted last. With three sheets and one booked row the count is 1, so no sheet is deleted, but
// the free rows are already gone within the transaction.
bool EliminaSchedeNelPeriodo(IBDatabase *db, IBTransaction *tr, const QString &professionista, const QDate &inizio,
                             const QDate &fine)
{
    // One text serves both the deletion and the count, so they cover the same sheets. It is a bare
    // condition that follows WHERE.
    const QStringList schede = {"IDSCHEDA IN(",
                                "SELECT ID FROM AGETEST",
                                "WHERE (DATA>=:DATAINIZIO)",
                                "AND(DATA<=:DATAFINE)",
                                "AND(CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255)))",
                                ")"};
    // only the rows without an appointment: a booking committed since the
    // check stays, and so do its sheets
    IBQuery q(nullptr, db, tr);
    q.SQL = QStringList{"DELETE FROM AGERIG WHERE"} + schede +
            QStringList{"AND(COALESCE(CODICECLIENTE,'')='')", "AND(COALESCE(COGNOMENOME,'')='')"};
    legaPeriodo(q, professionista, inizio, fine);
    q.ExecSQL();
    // No test for appointments is needed here: the rows without one have just been deleted, so any
    // row still found holds a client or a name.
    q.SQL = QStringList{"SELECT COUNT(*) FROM AGERIG WHERE"} + schede;
    legaPeriodo(q, professionista, inizio, fine);
    q.Open();
    const bool prenotate = q.Fields(0).AsInteger() > 0;
    q.Close();
    if (prenotate)
        return false;
    q.SQL = {"DELETE FROM AGETEST", "WHERE (DATA>=:DATAINIZIO)", "AND(DATA<=:DATAFINE)",
             "AND(CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255)))"};
    legaPeriodo(q, professionista, inizio, fine);
    q.ExecSQL();
    return true;
}

// ---------------------------------------------------------------- the agenda's dialogs

std::vector<std::pair<QString, QString>> ColoriAgenda(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT CODICE,DESCRIZIONE FROM COLORI", "ORDER BY CODICE"};
    std::vector<std::pair<QString, QString>> colori;
    for (q.Open(); !q.Eof(); q.Next())
        colori.emplace_back(q.Fields(0).AsString(), q.Fields(1).AsString());
    return colori;
}

QStringList PrestazioniSelezionabili(IBDatabase *db, IBTransaction *tr, bool standard, const QStringList &profili)
{
    QStringList codici;
    // Without profiles the IN list would be empty, which is not valid SQL, so the function returns
    // before a query is made.
    if (!standard && profili.isEmpty())
        return codici;
    IBQuery q(nullptr, db, tr);
    if (standard) {
        q.SQL = {"SELECT CODICEPRESTAZIONE", "FROM PRESTSTD", "ORDER BY CODICEPRESTAZIONE"};
    } else {
        // one bound parameter per profile
        QStringList segnaposti;
        // Two profiles give CAST(:P0 AS VARCHAR(255)),CAST(:P1 AS VARCHAR(255)). The binding loop
        // below rebuilds the same names from the same index.
        for (int i = 0; i < profili.size(); ++i)
            segnaposti << QStringLiteral("CAST(:P%1 AS VARCHAR(255))").arg(i);
        // The query starts from the sheets, so a profile without any sheet contributes no
        // services. GROUP BY reduces the repetitions, one for each sheet and profile sharing a
        // service, to a single line.
        q.SQL = {"SELECT C.CODICEPRESTAZIONE",
                 "FROM AGETEST A LEFT JOIN PROFAPP B ON",
                 "(A.CODICEPROFESSIONISTA=B.CODICE) LEFT JOIN PRESTAZ C ON",
                 "(B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)",
                 "WHERE (B.CODICE IN (" + segnaposti.join(',') + "))",
                 "GROUP BY C.CODICEPRESTAZIONE",
                 "ORDER BY C.CODICEPRESTAZIONE"};
        for (int i = 0; i < profili.size(); ++i)
            q.SetParam(QStringLiteral("P%1").arg(i), profili[i]);
    }
    // A profile with no price list linked yields a NULL service through the LEFT JOIN; it is left
    // out so that the selection shows no blank item.
    for (q.Open(); !q.Eof(); q.Next())
        if (!q.Fields(0).IsNull())
            codici << q.Fields(0).AsString();
    return codici;
}

std::optional<DettaglioAppuntamento> LeggiDettaglioAppuntamento(IBDatabase *db, IBTransaction *tr, qint64 idScheda,
                                                                const QTime &ora, qint64 stanza, bool lettereStanze)
{
    IBQuery q(nullptr, db, tr);
    // The room's letter needs alias E, which is joined further down under the same lettereStanze:
    // the two tests must agree or the statement is not valid. STANZA is the name read back in
    // either case.
    q.SQL = {"SELECT B.ORA,",
             lettereStanze ? "COALESCE(E.LETTERAST,B.CODICESTANZA) AS STANZA," : "B.CODICESTANZA AS STANZA,",
             "B.CODICEPRESTAZIONE,B.TIPOPRESTAZIONE,B.CODICECLIENTE,",
             "C.DATIINCOMPLETI,B.COGNOMENOME,B.NOTE,B.NOTE1,B.TEL,",
             "B.NUMEROCICLOTERAPIA,B.NOMEINFORTUNISTICA,B.EFFETTUATA,",
             "B.FATTURATA,B.INCASSATA,B.VALOREPRESTAZIONE,B.CHIUSA,B.INF",
             "FROM AGETEST A LEFT JOIN AGERIG B ON",
             "(A.ID=B.IDSCHEDA)",
             "LEFT JOIN CLIENTI C ON",
             "B.CODICECLIENTE=C.CODICE"};
    if (lettereStanze)
        q.SQL << "LEFT JOIN STANZE E ON"
              << "(B.CODICESTANZA=E.CODICE)";
    // The key is tested on B, so although the joins are LEFT a sheet without that row gives no
    // result. The client stays optional: a row without one is returned with DATIINCOMPLETI NULL.
    q.SQL << "WHERE (B.IDSCHEDA=:IDSCHEDA)"
          << "AND(B.ORA=:ORA)"
          << "AND(B.CODICESTANZA=:CODICESTANZA)";
    q.SetParam("IDSCHEDA", idScheda);
    q.SetParam("ORA", ora);
    q.SetParam("CODICESTANZA", stanza);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    auto s = [&](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    DettaglioAppuntamento d;
    d.ora = q.FieldByName("ORA").AsTime();
    d.stanza = s("STANZA");
    d.prestazione = s("CODICEPRESTAZIONE");
    d.tipoPrestazione = s("TIPOPRESTAZIONE");
    d.cliente = s("CODICECLIENTE");
    // The flags are compared as text with "1", so NULL or any other value reads as false.
    d.datiIncompleti = s("DATIINCOMPLETI") == QLatin1String("1");
    d.cognomeNome = s("COGNOMENOME");
    d.note = s("NOTE");
    d.note1 = s("NOTE1");
    d.tel = s("TEL");
    d.numeroCiclo = s("NUMEROCICLOTERAPIA");
    d.inf = s("INF");
    d.nomeInfortunistica = s("NOMEINFORTUNISTICA");
    d.valorePrestazione = s("VALOREPRESTAZIONE");
    d.effettuata = s("EFFETTUATA") == QLatin1String("1");
    d.fatturata = s("FATTURATA") == QLatin1String("1");
    d.incassata = s("INCASSATA") == QLatin1String("1");
    d.chiusa = s("CHIUSA") == QLatin1String("1");
    return d;
}

// ---------------------------------------------------------------- links and settings

std::optional<std::pair<QDate, QTime>> PrimoOrarioLibero(IBDatabase *db, IBTransaction *tr,
                                                         const QString &professionista, const QDate &dal)
{
    // free: no service, no client, no note and no name; a sheet without rows has no free time
    IBQuery q(nullptr, db, tr);
    // Rows are tested with IS NULL, so an empty text makes a time taken, and so does a status
    // service such as FERIE. The inner JOIN drops sheets without rows, and the sort must stay for
    // FIRST 1 to pick the earliest. The day dal is included from its first row, whatever the
    // present hour.
    q.SQL = {QStringLiteral("SELECT FIRST 1 A.DATA,B.ORA"),
             QStringLiteral("FROM AGETEST A JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA)"),
             QStringLiteral("WHERE A.CODICEPROFESSIONISTA=:PROFESSIONISTA"),
             QStringLiteral("AND(A.DATA>=:DATA)"),
             QStringLiteral("AND(B.CODICEPRESTAZIONE IS NULL)"),
             QStringLiteral("AND(B.CODICECLIENTE IS NULL)"),
             QStringLiteral("AND(B.NOTE IS NULL)"),
             QStringLiteral("AND(B.COGNOMENOME IS NULL)"),
             QStringLiteral("ORDER BY A.DATA,B.ORA")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("DATA"), dal);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return std::pair{q.Fields(0).AsDate(), q.Fields(1).AsTime()};
}

QString CellulareRichiamiCliente(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT CELLRICHIAMIEAVVISI FROM CLIENTI", "WHERE CODICE=:CODICE"};
    q.SetParam("CODICE", codice);
    q.Open();
    // An unknown client and a client without a number both give an empty text.
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

void InserisciRigaConTesto(IBDatabase *db, IBTransaction *tr, const ChiaveAppuntamento &k, const QDate &data,
                           const QString &colore, const QString &colonna, const QString &testo)
{
    // the column names the statement: only the rows' text columns, never other text
    static const QStringList colonneTesto = {"COGNOMENOME", "NOTE", "NOTE1", "TEL", "INF"};
    // A column name cannot be a bound parameter and is joined into the statement below, so this
    // test has to come before it. The comparison is case sensitive: "note" is refused, "NOTE" is
    // accepted.
    if (!colonneTesto.contains(colonna))
        throw IBError(QStringLiteral("Colonna non consentita: %1").arg(colonna), 0, {});
    IBQuery q(nullptr, db, tr);
    // Just the column's name becomes part of the statement; the text itself is bound as :TESTO.
    // The row's other text columns are not listed.
    q.SQL = {"INSERT INTO AGERIG (IDSCHEDA,ORA,CODICESTANZA,DATA,COLORE," + colonna + ")",
             "VALUES(:IDSCHEDA,:ORA,:CODICESTANZA,:DATA,:COLORE,:TESTO)"};
    q.SetParam("DATA", data.isValid() ? QVariant(data) : QVariant());
    q.SetParam("COLORE", TestoONull(colore));
    q.SetParam("IDSCHEDA", k.idScheda);
    q.SetParam("ORA", k.ora);
    q.SetParam("CODICESTANZA", k.codiceStanza);
    q.SetParam("TESTO", TestoONull(testo));
    q.ExecSQL();
}

QStringList VociPopupSpente(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    // A setting named VocePopupX gives the item X. A NULL value is read as "0" and so turns the
    // item off, whereas an item without a line in TABX is not returned and counts as on.
    q.SQL = {"SELECT TRIM(LEADING 'VocePopup' FROM NOME) AS VOCE,", "COALESCE(TESTO,'0') AS VALORE", "FROM TABX",
             "WHERE NOME LIKE 'VocePopup%'"};
    QStringList spente;
    for (q.Open(); !q.Eof(); q.Next())
        if (q.Fields(1).AsString() == QLatin1String("0"))
            spente << q.Fields(0).AsString();
    return spente;
}

// ---------------------------------------------------------------- one slot

std::optional<QString> NotaRigaAgenda(IBDatabase *db, IBTransaction *tr, const ChiaveAppuntamento &k)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT NOTE FROM AGERIG"};
    q.SQL << RigaAgendaPerChiave;
    legaChiaveRiga(q, k);
    q.Open();
    // A row that exists without a note still gives a value, so the caller can tell it from a row
    // that is not there.
    if (q.Eof())
        return std::nullopt;
    return q.Fields(0).AsString();
}

std::optional<ClienteDellAppuntamento> ClientePerAppuntamento(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT RAGSOC,CLASSIFICAZIONE1,CLASSIFICAZIONE2", "FROM CLIENTI",
             "WHERE CODICE=CAST(:CODICE AS VARCHAR(255))"};
    q.SetParam("CODICE", codice);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return ClienteDellAppuntamento{q.FieldByName("RAGSOC").AsString(), q.FieldByName("CLASSIFICAZIONE1").AsString(),
                                   q.FieldByName("CLASSIFICAZIONE2").AsString()};
}

// Works in three steps: it checks that the slot holds a complete appointment, then looks for
// earlier rows of the same series, then collects the later ones. False with orari empty can mean
// an unreadable key, a missing or incomplete row, or an appointment on a single row.
bool CheckAppuntamentiAdiacenti(IBDatabase *db, IBTransaction *tr, const QString &idScheda, const QString &ora,
                                const QString &stanza, QStringList &orari)
{
    orari.clear();
    const Formati &f = FormatiLibreria();
    // The parsed values are needed later as well: the blocks below are written from them, not from
    // the texts received.
    const std::optional<qint64> id = f.StrToInt(idScheda.trimmed());
    const std::optional<QTime> t = f.StrToTime(ora.trimmed());
    const std::optional<qint64> st = f.StrToInt(stanza.trimmed());
    if (!id || !t || !st)
        return false;

    IBQuery q(nullptr, db, tr);
    // a row lacking colour, service, client or name belongs to no series
    q.SQL = {QStringLiteral("SELECT COLORE,CODICEPRESTAZIONE,CODICECLIENTE,COGNOMENOME FROM AGERIG")};
    q.SQL << RigaAgendaPerChiave;
    // The time is cut to the minute here and again in leggiSlot, so that both look for the same
    // row.
    legaChiaveRiga(q, {idScheda, QTime(t->hour(), t->minute()), stanza});
    q.Open();
    if (q.Eof())
        return false;
    // The four fields are tested in the order of the SELECT, so a column added there must go after
    // them or the count must change.
    for (int i = 0; i < 4; ++i)
        if (q.Fields(i).AsString().isEmpty())
            return false;
    // The key's parameters are dropped before the query is reused, since the blocks that follow
    // have none to bind.
    q.Close();
    q.ClearParams();

    // the block's own ":VARIABLES" are no parameters: the key goes in as
    // literals written from the values read above
    q.ParamCheck = false;
    // The variables receive the slot's values, against which the other rows are compared. A value
    // longer than its variable makes the block fail, so widening one of these columns in AGERIG
    // means widening it here too.
    const QStringList variabili = {QStringLiteral("DECLARE VARIABLE IDSCHEDA INTEGER;"),
                                   QStringLiteral("DECLARE VARIABLE ORA TIME;"),
                                   QStringLiteral("DECLARE VARIABLE CODICESTANZA SMALLINT;"),
                                   QStringLiteral("DECLARE VARIABLE COLORE VARCHAR(1);"),
                                   QStringLiteral("DECLARE VARIABLE CODICEPRESTAZIONE VARCHAR(10);"),
                                   QStringLiteral("DECLARE VARIABLE CODICECLIENTE VARCHAR(10);"),
                                   QStringLiteral("DECLARE VARIABLE TIPOPRESTAZIONE VARCHAR(2);"),
                                   QStringLiteral("DECLARE VARIABLE COGNOMENOME VARCHAR(64);"),
                                   QStringLiteral("DECLARE VARIABLE TEL VARCHAR(30);")};
    // Both blocks read the slot again with this text. Columns and variables share their names:
    // inside the statement ORA is the column and :ORA the variable, so the colon cannot be left
    // out.
    const QStringList leggiSlot = {
        QStringLiteral("SELECT IDSCHEDA,ORA,CODICESTANZA,COLORE,CODICEPRESTAZIONE,CODICECLIENTE,"),
        QStringLiteral("TIPOPRESTAZIONE,COGNOMENOME,TEL"),
        QStringLiteral("FROM AGERIG"),
        QStringLiteral("WHERE (IDSCHEDA=") + LetteraleSQL(*id) + QStringLiteral(")"),
        QStringLiteral("AND(ORA=") + LetteraleSQL(QTime(t->hour(), t->minute()).toString(QStringLiteral("hh:mm:ss"))) +
            QStringLiteral(")"),
        QStringLiteral("AND(CODICESTANZA=") + LetteraleSQL(*st) + QStringLiteral(")"),
        QStringLiteral("INTO :IDSCHEDA,:ORA,:CODICESTANZA,:COLORE,:CODICEPRESTAZIONE,:CODICECLIENTE,"),
        QStringLiteral(":TIPOPRESTAZIONE,:COGNOMENOME,:TEL;")};
    // The two blocks differ just in the time comparison passed in, so earlier and later rows are
    // held to the same rule. Type and telephone may be missing, NULL matching empty text. Nothing
    // requires the rows to follow one another: 09:00 and 11:00 form one series even when 10:00
    // belongs to someone else.
    const auto serie = [](const char *ora) {
        return QStringList{QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA)"),
                           QStringLiteral("AND(") + QString::fromLatin1(ora) + QStringLiteral(")"),
                           QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)"),
                           QStringLiteral("AND(COLORE=:COLORE)"),
                           QStringLiteral("AND(COALESCE(CODICEPRESTAZIONE,'')=COALESCE(:CODICEPRESTAZIONE,''))"),
                           QStringLiteral("AND(COALESCE(CODICECLIENTE,'')=COALESCE(:CODICECLIENTE,''))"),
                           QStringLiteral("AND(COALESCE(TIPOPRESTAZIONE,'')=COALESCE(:TIPOPRESTAZIONE,''))"),
                           QStringLiteral("AND(COALESCE(COGNOMENOME,'')=COALESCE(:COGNOMENOME,''))"),
                           QStringLiteral("AND(COALESCE(TEL,'')=COALESCE(:TEL,''))"),
                           QStringLiteral("AND(CODICEPRESTAZIONE IS NOT NULL)"),
                           QStringLiteral("AND(CODICECLIENTE IS NOT NULL)"),
                           QStringLiteral("AND(COGNOMENOME IS NOT NULL)")};
    };

    // an earlier row of the series: this is not its first
    q.SQL = QStringList{QStringLiteral("EXECUTE BLOCK"), QStringLiteral("RETURNS (APPUNTAMENTI VARCHAR(1))"),
                        QStringLiteral("AS")} +
            variabili + QStringList{QStringLiteral("DECLARE VARIABLE TOT SMALLINT;"), QStringLiteral("BEGIN")} +
            leggiSlot + QStringList{QStringLiteral("SELECT COUNT(*) FROM AGERIG")} + serie("ORA<:ORA") +
            QStringList{
                QStringLiteral("INTO :TOT;"), QStringLiteral("IF (TOT>0) THEN"),   QStringLiteral("APPUNTAMENTI='1';"),
                QStringLiteral("ELSE"),       QStringLiteral("APPUNTAMENTI='0';"), QStringLiteral("SUSPEND;"),
                QStringLiteral("END")};
    q.Open();
    // SUSPEND is what hands the block's single line to the query, so the answer arrives as an
    // ordinary field holding "1" or "0".
    const bool precedenti = !q.Eof() && q.Fields(0).AsString() == QLatin1String("1");
    q.Close();
    if (precedenti)
        return true;

    // the later rows of the series
    q.SQL =
        QStringList{QStringLiteral("EXECUTE BLOCK"), QStringLiteral("RETURNS (ORARIO TIME)"), QStringLiteral("AS")} +
        variabili + QStringList{QStringLiteral("BEGIN")} + leggiSlot +
        QStringList{QStringLiteral("FOR SELECT ORA FROM AGERIG")} + serie("ORA>:ORA") +
        QStringList{QStringLiteral("INTO :ORARIO"), QStringLiteral("DO"), QStringLiteral("SUSPEND;"),
                    QStringLiteral("END")};
    // With the same appointment at 09:00, 09:15 and 09:30, a call on 09:00 returns false with
    // 09:15 and 09:30 in orari, while a call on 09:15 has already returned true above with orari
    // empty.
    for (q.Open(); !q.Eof(); q.Next())
        orari << q.Fields(0).AsTime().toString(QStringLiteral("hh:mm"));
    q.Close();
    return false;
}

ValoreAppuntamento SegnoRadiografiaNota()
{
    // The third value is an SQL expression worked out by the server, not a text to store. COALESCE
    // is needed because NULL joined to '--' gives NULL: a row without a note gets "--", and a note
    // "abc" becomes "abc--". Applied twice, it adds the mark twice.
    return {QStringLiteral("NOTE"), {}, QStringLiteral("COALESCE(NOTE,'')||'--'")};
}

void CriteriRicercaColori(const RicercaColori &r, QStringList &sql, QString &sommario)
{
    if (!r.codice.isEmpty())
        CriterioUguale(sql, sommario, QStringLiteral("CODICE"), LetteraleSQL(r.codice), r.codice);
    // The test is whether a colour was chosen, not its value, so colour 0 is a criterion too. The
    // SQL gets the number while the summary gets the name.
    if (r.colore)
        CriterioUguale(sql, sommario, QStringLiteral("COLORE"), LetteraleSQL(QString::number(*r.colore)), r.nomeColore);
    CriterioContiene(sql, sommario, QStringLiteral("DESCRIZIONE"), r.descrizione);
}

} // namespace curavel
