/*
 * Answers whether there is anything to print for the agenda, builds the print's header and row
 * tables, and fills them from the day sheets, their rows and the weekly templates. One print gives
 * a page to each day of one professional; the other sets five professionals side by side on a grid
 * of times. The two creation functions and the fill functions must be given the same table names,
 * because the inserts name the columns created here. Every query runs on the caller's transaction,
 * and the fill functions issue no commit themselves, so the rows become permanent only when the
 * caller ends that transaction.
 */
#include "agenda/StampaAppuntamenti.h"

#include <QTime>
#include <map>
#include <vector>

#include "foundation/Calendario.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Rows of a sheet hold whole minutes, written "hh:nn" in the print.
QString oraStampa(const QVariant &v) { return v.isNull() ? QString() : Formati::OraSQL(v.toTime()); }

// Up to five professionals of the daily print (and the notes one) as bound parameters.
QString condizioneProfessionisti(const QStringList &codici, const QString &alias)
{
    // Two codes give AND((A.CODICEPROFESSIONISTA=:P1)OR(A.CODICEPROFESSIONISTA=:P2)). The text
    // starts with AND, so it must follow an existing WHERE condition, and the list needs at least
    // one code, since an empty one would leave empty parentheses in the SQL.
    QStringList parti;
    for (int i = 0; i < codici.size(); ++i)
        parti << "(" + alias + ".CODICEPROFESSIONISTA=:P" + QString::number(i + 1) + ")";
    return "AND(" + parti.join("OR") + ")";
}

// Binds the parameters that condizioneProfessionisti writes, numbered from P1 in list order; both
// must receive the same list. The grid's header insert also uses it to fill its five professional
// columns, so the position of a code in the list decides its column on the page.
void legaProfessionisti(IBQuery &q, const QStringList &codici)
{
    for (int i = 0; i < codici.size(); ++i)
        q.SetParam("P" + QString::number(i + 1), codici[i]);
}

void creaTabella(IBDatabase *db, IBTransaction *tr, const QString &tabella, const QStringList &colonne,
                 const QStringList &chiave)
{
    // The query is built on the caller's transaction so that the table is handled together with
    // the work that follows on it.
    IBQuery q(nullptr, db, tr);
    CreaTabellaStampa(q, tabella, colonne, chiave, QStringLiteral("_CHIAVE"));
}

// The text column of a mode-1 row: the phone and the notes chosen, one after the other.
QVariant testoRiga(const IBQuery &leggi, const StampaProfessionista &s)
{
    // The phone comes from the caller's decoding function when one is given, looked up by client
    // code, otherwise from the TEL column of the row itself.
    QString t;
    if (s.telefono) {
        if (s.telefonoDecodificato)
            t = s.telefonoDecodificato(leggi.FieldByName(QStringLiteral("CODICECLIENTE")).AsString());
        else
            t = leggi.FieldByName(QStringLiteral("TEL")).AsString();
    }
    for (const auto &[campo, scelto] :
         {std::pair{QStringLiteral("NOTE"), s.note}, std::pair{QStringLiteral("NOTE1"), s.note1}}) {
        const QString n = leggi.FieldByName(campo).AsString();
        // A note counts only when it was chosen and has text. The separating space is added only
        // after earlier text, so a row with no phone and one note starts directly with the note.
        if (scelto && !n.isEmpty())
            t = t.isEmpty() ? n : t + " " + n;
    }
    // The limit of 64 matches the width of TELEFONOTELNOTE in the row table; longer text loses its
    // end instead of exceeding the column. Text that ends up empty goes through TestoONull.
    return TestoONull(t.left(64));
}

// The mode-2 print tables, filled step by step on the caller's transaction: the
// times of the day's five professionals (booked or free), 30 to a page; each
// time's cells; the notes professional's notes, each with its time and patient.
class RiversamentoGiornata {
public:
    RiversamentoGiornata(IBQuery &q, IBQuery &scrivi, const QString &tabellaTestate, const QString &tabellaRighe,
                         const QDate &giorno, const QStringList &professionisti, const QString &professionistaNote,
                         bool coloriSuSt)
        : q_(q), scrivi_(scrivi), tabellaTestate_(tabellaTestate), tabellaRighe_(tabellaRighe), giorno_(giorno),
          codiceGiorno_(CodiceGiorno(giorno)), p_(professionisti), professionistaNote_(professionistaNote),
          coloriSuSt_(coloriSuSt)
    {
        // With the letters option on, a room shows its LETTERAST and falls back to its code when
        // the letter is null or the room is not in STANZE. The expression relies on B being AGERIG
        // and C being STANZE, so each query that uses it must keep those aliases.
        stanza_ = coloriSuSt ? QStringLiteral("COALESCE(C.LETTERAST,B.CODICESTANZA) AS STANZA")
                             : QStringLiteral("B.CODICESTANZA AS STANZA");
        // The conditions on B discard sheets without rows, so the LEFT JOIN to AGERIG behaves as
        // an inner one here. A row counts as booked only when it has both a service and a client.
        // The list ends inside the WHERE clause, ready for further AND conditions.
        prenotati_ = {QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
                      QStringLiteral("(A.ID=B.IDSCHEDA)"),
                      QStringLiteral("LEFT JOIN STANZE C ON"),
                      QStringLiteral("(B.CODICESTANZA=C.CODICE)"),
                      QStringLiteral("WHERE (A.DATA=:GIORNO)"),
                      QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"),
                      QStringLiteral("AND(B.CODICECLIENTE IS NOT NULL)")};
    }

    // 1. every time of the day of the five: booked, a free row of a sheet of
    // theirs, or a slot of their weekly templates on that weekday
    std::vector<QTime> OreDellaGiornata()
    {
        std::vector<QTime> ore;
        // UNION removes duplicates, so a time found both on a sheet and in a template, or shared
        // by several professionals, gives one grid row. ORDER BY 1 sorts the merged result, and
        // that order becomes the row order of the print.
        q_.SQL = {QStringLiteral("SELECT B.ORA"),
                  QStringLiteral("FROM AGETEST A JOIN AGERIG B ON"),
                  QStringLiteral("(A.ID=B.IDSCHEDA)"),
                  QStringLiteral("WHERE (A.DATA=:GIORNO)"),
                  condizioneProfessionisti(p_, QStringLiteral("A")),
                  QStringLiteral("UNION"),
                  QStringLiteral("SELECT A.ORA FROM SETTB A"),
                  QStringLiteral("WHERE (A.GIORNO=:GIORNOSETT)"),
                  condizioneProfessionisti(p_, QStringLiteral("A")),
                  QStringLiteral("ORDER BY 1")};
        q_.SetParam(QStringLiteral("GIORNO"), giorno_);
        q_.SetParam(QStringLiteral("GIORNOSETT"), codiceGiorno_);
        legaProfessionisti(q_, p_);
        q_.Open();
        // The times are copied out completely before the query closes, because ScriviGriglia
        // reuses the same query object for its page headers.
        for (; !q_.Eof(); q_.Next())
            ore.push_back(q_.Fields(0).AsTime());
        q_.Close();
        return ore;
    }

    // 2. what each time holds, read from the day at once: the five's rows of
    // the day and their weekly templates' slots on that weekday, each by
    // room, and the other professionals' bookings
    void LeggiGiornata()
    {
        // The order by room code matters: the maps are filled with emplace, which keeps the first
        // entry for a key. If a professional has rows in rooms 1 and 2 at 09:00, the one in room 1
        // is kept.
        q_.SQL = {"SELECT A.CODICEPROFESSIONISTA,B.ORA," + stanza_ + ",",
                  QStringLiteral("B.CODICEPRESTAZIONE,B.COGNOMENOME,B.CODICECLIENTE"),
                  QStringLiteral("FROM AGETEST A JOIN AGERIG B ON"),
                  QStringLiteral("(A.ID=B.IDSCHEDA)"),
                  QStringLiteral("LEFT JOIN STANZE C ON"),
                  QStringLiteral("(B.CODICESTANZA=C.CODICE)"),
                  QStringLiteral("WHERE (A.DATA=:GIORNO)"),
                  condizioneProfessionisti(p_, QStringLiteral("A")),
                  QStringLiteral("ORDER BY B.CODICESTANZA")};
        q_.SetParam(QStringLiteral("GIORNO"), giorno_);
        legaProfessionisti(q_, p_);
        for (q_.Open(); !q_.Eof(); q_.Next()) {
            const Chiave k{q_.Fields(0).AsString(), q_.Fields(1).AsTime()};
            const QString stanza = q_.Fields(2).AsString();
            // the first room's row at a time; a booked one before any free one
            libere_.emplace(k, stanza);
            // A row missing either the service or the client stays out of the bookings and is
            // treated as a free slot. Booked rows also enter libere_, which does no harm because
            // cellaProfessionista looks at prenotate_ first.
            if (!q_.Fields(3).IsNull() && !q_.Fields(5).IsNull())
                prenotate_.emplace(k, Prenotata{stanza, q_.Fields(3).Value(), q_.Fields(4).AsString()});
        }
        q_.Close();

        // Here the template is A and STANZE is B, so the stored room expression, written for other
        // aliases, cannot be used and the choice between letter and code is repeated.
        q_.SQL = {QStringLiteral("SELECT A.CODICEPROFESSIONISTA,A.ORA,"),
                  coloriSuSt_ ? QStringLiteral("COALESCE(B.LETTERAST,A.CODICESTANZA) AS STANZA")
                              : QStringLiteral("A.CODICESTANZA AS STANZA"),
                  QStringLiteral("FROM SETTB A LEFT JOIN STANZE B ON"),
                  QStringLiteral("(A.CODICESTANZA=B.CODICE)"),
                  QStringLiteral("WHERE (A.GIORNO=:GIORNOSETT)"),
                  condizioneProfessionisti(p_, QStringLiteral("A")),
                  QStringLiteral("ORDER BY A.CODICESTANZA")};
        q_.SetParam(QStringLiteral("GIORNOSETT"), codiceGiorno_);
        legaProfessionisti(q_, p_);
        for (q_.Open(); !q_.Eof(); q_.Next())
            settimana_.emplace(Chiave{q_.Fields(0).AsString(), q_.Fields(1).AsTime()}, q_.Fields(2).AsString());
        q_.Close();

        // up to two further professionals busy at each time
        QStringList esclusi = p_;
        // The notes professional is excluded together with the five, as those notes get their own
        // row at the end. With five codes and a notes code the conditions run from :X1 to :X6, and
        // the binding loop below must cover the same list.
        if (!professionistaNote_.isEmpty())
            esclusi << professionistaNote_;
        q_.SQL = {QStringLiteral("SELECT A.CODICEPROFESSIONISTA,B.ORA,"), stanza_};
        q_.SQL << prenotati_ << QStringLiteral("AND(A.CODICEPROFESSIONISTA IS NOT NULL)");
        for (int i = 0; i < esclusi.size(); ++i)
            q_.SQL << QStringLiteral("AND(A.CODICEPROFESSIONISTA<>:X%1)").arg(i + 1);
        q_.SQL << QStringLiteral("ORDER BY A.CODICEPROFESSIONISTA,STANZA");
        q_.SetParam(QStringLiteral("GIORNO"), giorno_);
        for (int i = 0; i < esclusi.size(); ++i)
            q_.SetParam(QStringLiteral("X%1").arg(i + 1), esclusi[i]);
        // Rows arrive ordered by professional and room, so the first two bookings at a time are
        // kept and later ones are dropped. Looking the time up creates its entry, which then
        // receives that first booking at once.
        for (q_.Open(); !q_.Eof(); q_.Next())
            if (auto &a = altri_[q_.Fields(1).AsTime()]; a.size() < 2)
                a.emplace_back(q_.Fields(0).AsString(), q_.Fields(2).AsString());
        q_.Close();
    }

    // 3. the grid of times, 30 to a page, each row written once with its cells
    void ScriviGriglia(const std::vector<QTime> &ore)
    {
        // These names serve both as columns and as parameters of the insert, so the two cannot
        // drift apart. Positions 1 to 5 have room, patient, service and status; positions 6 and 7
        // only room and professional. A name added here must also exist in
        // CreaRigheStampaAppuntamenti.
        QStringList colonne{QStringLiteral("NPAGINA"), QStringLiteral("NRIGA"), QStringLiteral("ORA")};
        for (int n = 1; n <= 7; ++n)
            colonne << QStringLiteral("STANZA%1").arg(n)
                    << (n <= 5 ? QStringList{QStringLiteral("PAZIENTE%1").arg(n),
                                             QStringLiteral("PRESTAZIONE%1").arg(n), QStringLiteral("STATUS%1").arg(n)}
                               : QStringList{QStringLiteral("PROFESSIONISTA%1").arg(n)});
        // curavel-aree: nome (the user's print tables, named with the user's code)
        scrivi_.SQL = {"INSERT INTO " + tabellaRighe_ + " (" + colonne.join(',') + ")",
                       "VALUES(:" + colonne.join(QStringLiteral(",:")) + ")"};
        for (const QTime &esatta : ore) {
            // The counter starts at 31, so the first time opens page 1 and no header is written
            // when there are no times. With 31 times, rows 1 to 30 go on page 1, the counter
            // reaches 31, and the last time opens page 2 as row 1.
            if (contatore_ > 30) {
                contatore_ = 1;
                ++pagina_;
                // curavel-aree: nome (the user's print tables, named with the user's code)
                q_.SQL = {"INSERT INTO " + tabellaTestate_ + " (NPAGINA,DATA,",
                          QStringLiteral("PROFESSIONISTA1,PROFESSIONISTA2,PROFESSIONISTA3,"),
                          QStringLiteral("PROFESSIONISTA4,PROFESSIONISTA5) VALUES("),
                          QStringLiteral(":NPAGINA,:DATA,:P1,:P2,:P3,:P4,:P5)")};
                q_.SetParam(QStringLiteral("NPAGINA"), pagina_);
                q_.SetParam(QStringLiteral("DATA"), giorno_);
                // The header has exactly the parameters P1 to P5, so the list of professionals
                // must hold five entries; cellaProfessionista indexes the same five positions.
                legaProfessionisti(q_, p_);
                q_.ExecSQL();
            }
            // the print's rows hold whole minutes: the cells are those of that minute
            const QTime ora(esatta.hour(), esatta.minute());
            // The insert is reused for every row, so all parameters are first set to null. Without
            // this, a cell left unset, such as the patient of a free slot, would keep the value of
            // the row before.
            for (const QString &c : colonne)
                scrivi_.SetParam(c, QVariant());
            scrivi_.SetParam(QStringLiteral("NPAGINA"), pagina_);
            scrivi_.SetParam(QStringLiteral("NRIGA"), contatore_);
            scrivi_.SetParam(QStringLiteral("ORA"), Formati::OraSQL(ora));
            for (int n = 1; n <= 5; ++n)
                cellaProfessionista(ora, n);
            const auto a = altri_.find(ora);
            for (size_t i = 0; a != altri_.end() && i < a->second.size(); ++i) {
                // The first further professional goes to PROFESSIONISTA6 and STANZA6, the second
                // to PROFESSIONISTA7 and STANZA7. With none at this time, the columns stay null.
                const QString d = QString::number(6 + int(i));
                scrivi_.SetParam("PROFESSIONISTA" + d, a->second[i].first);
                scrivi_.SetParam("STANZA" + d, a->second[i].second);
            }
            scrivi_.ExecSQL();
            ++contatore_;
        }
    }

    // 4. the notes professional's notes, as one more row of the last page
    void ScriviNote()
    {
        // Page 0 means the grid wrote no times, so there is no page to attach the notes to. This
        // is why the grid must be written first.
        if (professionistaNote_.isEmpty() || pagina_ <= 0)
            return;
        // The subquery reads the grid rows just inserted, turning their hh:nn text back into a
        // time, so notes at times absent from the print are left out. It needs the same
        // transaction as the inserts, which are not yet committed.
        q_.SQL = {QStringLiteral("SELECT B.NOTE,B.ORA,B.COGNOMENOME"),
                  QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
                  QStringLiteral("(A.ID=B.IDSCHEDA)"),
                  QStringLiteral("WHERE (A.DATA=:GIORNO)"),
                  QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"),
                  QStringLiteral("AND(B.CODICECLIENTE IS NOT NULL)"),
                  QStringLiteral("AND(B.NOTE IS NOT NULL)"),
                  QStringLiteral("AND(A.CODICEPROFESSIONISTA=:CODICE)"),
                  "AND(B.ORA IN (SELECT CAST(ORA AS TIME) FROM " + tabellaRighe_ + " WHERE ORA IS NOT NULL))",
                  QStringLiteral("ORDER BY B.ORA")};
        q_.SetParam(QStringLiteral("GIORNO"), giorno_);
        q_.SetParam(QStringLiteral("CODICE"), professionistaNote_);
        q_.Open();
        // each note under the time and patient it belongs to, after the professional's name
        QString testo;
        // Each note begins with a carriage return and becomes a line such as 09:30, the patient's
        // name, a colon and the note. The title is put in front only if at least one note was
        // found, so no empty notes row is written.
        for (; !q_.Eof(); q_.Next())
            testo +=
                "\r" + oraStampa(q_.Fields(1).Value()) + " " + q_.Fields(2).AsString() + ": " + q_.Fields(0).AsString();
        q_.Close();
        if (!testo.isEmpty()) {
            testo.prepend("\rNote di " + professionistaNote_ + ":");
            // curavel-aree: nome (the user's print tables, named with the user's code)
            scrivi_.SQL = {"INSERT INTO " + tabellaRighe_ + " (NPAGINA,NRIGA,NOTE) VALUES(",
                           QStringLiteral(":NPAGINA,:NRIGA,:NOTE)")};
            scrivi_.SetParam(QStringLiteral("NPAGINA"), pagina_);
            // The counter already points past the last grid row, so the key of page and row stays
            // unique. After a full page the notes take row 31 of that page and open no new one.
            scrivi_.SetParam(QStringLiteral("NRIGA"), contatore_);
            scrivi_.SetParam(QStringLiteral("NOTE"), testo);
            scrivi_.ExecSQL();
        }
    }

private:
    // The n-th professional's cell at a time: booked (status 1), a free slot
    // (2: a free row of the day's sheet, or of the weekly template on that
    // weekday), or neither (3).
    void cellaProfessionista(const QTime &ora, int n)
    {
        const QString d = QString::number(n);
        const Chiave k{p_[n - 1], ora};
        // The order of the tests is the priority: a booking wins over a free sheet row, and a
        // sheet row over a template slot. A time free on both the sheet and the template therefore
        // shows the sheet's room.
        if (const auto b = prenotate_.find(k); b != prenotate_.end()) {
            scrivi_.SetParam("STANZA" + d, b->second.stanza);
            if (!b->second.paziente.isEmpty())
                scrivi_.SetParam("PAZIENTE" + d, b->second.paziente);
            scrivi_.SetParam("PRESTAZIONE" + d, b->second.prestazione);
            scrivi_.SetParam("STATUS" + d, 1);
        } else if (const auto l = libere_.find(k); l != libere_.end()) {
            scrivi_.SetParam("STANZA" + d, l->second);
            scrivi_.SetParam("STATUS" + d, 2);
        } else if (const auto s = settimana_.find(k); s != settimana_.end()) {
            scrivi_.SetParam("STANZA" + d, s->second);
            scrivi_.SetParam("STATUS" + d, 2);
        } else {
            // Only the status is set; room, patient and service stay null from the clearing done
            // by ScriviGriglia.
            scrivi_.SetParam("STATUS" + d, 3);
        }
    }

    // A professional's time.
    using Chiave = std::pair<QString, QTime>;
    // The service is kept as a variant so that it goes to the insert just as it was read, without
    // passing through text.
    struct Prenotata {
        QString stanza;
        QVariant prestazione;
        QString paziente;
    };

    // Both queries belong to the caller and must outlive this object. q_ is used in turn for each
    // read and for the page headers, so a result must be finished with before the next step;
    // scrivi_ carries the row inserts.
    IBQuery &q_, &scrivi_;
    const QString tabellaTestate_, tabellaRighe_;
    const QDate giorno_;
    const QString codiceGiorno_;
    const QStringList p_;
    const QString professionistaNote_;
    const bool coloriSuSt_;
    QString stanza_;
    QStringList prenotati_;
    // Filled by LeggiGiornata and only read afterwards. The key joins professional and time, so
    // each of the five has at most one entry per time in each map.
    std::map<Chiave, Prenotata> prenotate_;
    std::map<Chiave, QString> libere_, settimana_;                    // the room of each
    std::map<QTime, std::vector<std::pair<QString, QString>>> altri_; // professional and room
    int pagina_ = 0, contatore_ = 31;                                 // the page being written and its next row
};

} // namespace

// True when the professional has at least one sheet on the day, or between the two dates with both
// ends included. A sheet counts even if it has no rows, unlike in AppuntamentiDaStampare.
bool SchedeDaStampare(IBDatabase *db, IBTransaction *tr, const QString &professionista, const QDate &inizio,
                      const std::optional<QDate> &fine)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT * FROM AGETEST")};
    if (fine)
        q.SQL << QStringLiteral("WHERE (DATA>=:INIZIO)") << QStringLiteral("AND(DATA<=:FINE)");
    else
        q.SQL << QStringLiteral("WHERE (DATA=:INIZIO)");
    q.SQL << QStringLiteral("AND(CODICEPROFESSIONISTA=:CODICE)");
    q.SetParam(QStringLiteral("INIZIO"), inizio);
    // FINE is bound only when the SQL above contains it; the two tests must stay in step.
    if (fine)
        q.SetParam(QStringLiteral("FINE"), *fine);
    q.SetParam(QStringLiteral("CODICE"), professionista);
    q.Open();
    return !q.Eof();
}

// True when at least one of the given professionals has a row with both service and client on that
// day. Sheets with only free rows do not count, although the grid would still show their times.
bool AppuntamentiDaStampare(IBDatabase *db, IBTransaction *tr, const QDate &giorno, const QStringList &professionisti)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT A.ID"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA)"),
             QStringLiteral("WHERE (A.DATA=:GIORNO)"),
             QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"),
             QStringLiteral("AND(B.CODICECLIENTE IS NOT NULL)"),
             condizioneProfessionisti(professionisti, QStringLiteral("A"))};
    q.SetParam(QStringLiteral("GIORNO"), giorno);
    legaProfessionisti(q, professionisti);
    q.Open();
    return !q.Eof();
}

// The key is the page number, so each page has exactly one header. The columns must agree with the
// inserts in RiversaStampaProfessionista for one mode and in RiversamentoGiornata for the other.
void CreaTestateStampaAppuntamenti(IBDatabase *db, IBTransaction *tr, ModoStampaAppuntamenti modo,
                                   const QString &tabella)
{
    if (modo == ModoStampaAppuntamenti::Professionista)
        creaTabella(db, tr, tabella,
                    {"NPAGINA INTEGER NOT NULL", "GIORNODELLASETTIMANA VARCHAR(10)", "GIORNODELMESE SMALLINT",
                     "MESE VARCHAR(10)", "ANNO SMALLINT", "DESCRIZIONEPROFESSIONISTA VARCHAR(30)",
                     "TELEFONOVISIBILE SMALLINT", "NOMECOLONNATELEFONOTELNOTE VARCHAR(10)", "APPNUM SMALLINT",
                     "NOMEDITTA VARCHAR(64)"},
                    {QStringLiteral("NPAGINA")});
    else
        creaTabella(db, tr, tabella,
                    {"NPAGINA INTEGER NOT NULL", "DATA DATE", "PROFESSIONISTA1 VARCHAR(10)",
                     "PROFESSIONISTA2 VARCHAR(10)", "PROFESSIONISTA3 VARCHAR(10)", "PROFESSIONISTA4 VARCHAR(10)",
                     "PROFESSIONISTA5 VARCHAR(10)"},
                    {QStringLiteral("NPAGINA")});
}

// Rows are keyed by page and row number, so numbering may restart on each page. ORA holds five
// characters, enough for hh:nn, and NOTE exists only in the grid layout, for the closing notes
// row.
void CreaRigheStampaAppuntamenti(IBDatabase *db, IBTransaction *tr, ModoStampaAppuntamenti modo, const QString &tabella)
{
    QStringList righe;
    if (modo == ModoStampaAppuntamenti::Professionista) {
        righe = {"NPAGINA INTEGER NOT NULL",
                 "NRIGA INTEGER NOT NULL",
                 "ORA VARCHAR(5)",
                 "STANZA VARCHAR(10)",
                 "PROGRESSIVO INTEGER",
                 "PC VARCHAR(2)",
                 "CODICEPRESTAZIONE VARCHAR(10)",
                 "DESCRIZIONEPRESTAZIONE VARCHAR(50)",
                 "COGNOMENOME VARCHAR(64)",
                 "TELEFONOTELNOTE VARCHAR(64)",
                 "EVIDENZIA SMALLINT"};
    } else {
        righe = {"NPAGINA INTEGER NOT NULL", "NRIGA INTEGER NOT NULL", "ORA VARCHAR(5)"};
        // every room column as wide as the room designation: a two-digit room code must fit
        for (int n = 1; n <= 5; ++n)
            righe << QStringLiteral("STANZA%1 VARCHAR(10)").arg(n) << QStringLiteral("PAZIENTE%1 VARCHAR(64)").arg(n)
                  << QStringLiteral("PRESTAZIONE%1 VARCHAR(10)").arg(n) << QStringLiteral("STATUS%1 SMALLINT").arg(n);
        righe << "STANZA6 VARCHAR(10)"
              << "PROFESSIONISTA6 VARCHAR(10)"
              << "STANZA7 VARCHAR(10)"
              << "PROFESSIONISTA7 VARCHAR(10)"
              << "NOTE BLOB";
    }
    creaTabella(db, tr, tabella, righe, {QStringLiteral("NPAGINA"), QStringLiteral("NRIGA")});
}

void RiversaStampaProfessionista(IBDatabase *db, IBTransaction *tr, const TabelleStampaAppuntamenti &tabelle,
                                 const StampaProfessionista &s)
{
    // Three separate queries, because the appointments are still being read while headers and rows
    // are inserted.
    IBQuery leggi(nullptr, db, tr);
    IBQuery testata(nullptr, db, tr);
    IBQuery riga(nullptr, db, tr);
    // A sheet without rows still comes out once, with the appointment columns null, and so gets a
    // page with one blank row. The service description is found through the professional's
    // CODICECOLLEGAMENTO together with the service code, not through the agenda code. DISTINCT
    // merges identical result rows.
    leggi.SQL = {QStringLiteral("SELECT DISTINCT A.DATA,A.CODICEPROFESSIONISTA,"),
                 QStringLiteral("B.DESCRIZIONE AS DESCRPROF,C.ORA,"),
                 s.letteraStanza ? QStringLiteral("COALESCE(D.LETTERAST,C.CODICESTANZA) AS STANZA,")
                                 : QStringLiteral("C.CODICESTANZA AS STANZA,"),
                 QStringLiteral("C.PROGRESSIVO,C.TIPOPRESTAZIONE,C.CODICEPRESTAZIONE,"),
                 QStringLiteral("E.DESCRIZIONE1 AS DESCRPRESTAZ,C.CODICECLIENTE,C.COGNOMENOME,"),
                 QStringLiteral("C.TEL,C.NOTE,C.NOTE1,F.COLORE"),
                 QStringLiteral("FROM AGETEST A LEFT JOIN PROFAPP B ON"),
                 QStringLiteral("(A.CODICEPROFESSIONISTA=B.CODICE)"),
                 QStringLiteral("LEFT JOIN AGERIG C ON"),
                 QStringLiteral("(A.ID=C.IDSCHEDA)"),
                 QStringLiteral("LEFT JOIN STANZE D ON"),
                 QStringLiteral("(C.CODICESTANZA=D.CODICE)"),
                 QStringLiteral("LEFT JOIN PRESTAZ E ON"),
                 QStringLiteral("(B.CODICECOLLEGAMENTO=E.CODICEPROFESSIONISTA)"),
                 QStringLiteral("AND(C.CODICEPRESTAZIONE=E.CODICEPRESTAZIONE)"),
                 QStringLiteral("LEFT JOIN COLORI F ON"),
                 QStringLiteral("(C.COLORE=F.CODICE)")};
    if (s.fine)
        leggi.SQL << QStringLiteral("WHERE (A.DATA>=:INIZIO)") << QStringLiteral("AND(A.DATA<=:FINE)");
    else
        leggi.SQL << QStringLiteral("WHERE (A.DATA=:INIZIO)");
    // The order by date keeps each day's rows together, which the page change below depends on;
    // otherwise a day could be split over several pages.
    leggi.SQL << QStringLiteral("AND(A.CODICEPROFESSIONISTA=:CODICE)")
              << QStringLiteral("ORDER BY A.DATA,DESCRPROF,C.ORA,STANZA");
    leggi.SetParam(QStringLiteral("INIZIO"), s.inizio);
    if (s.fine)
        leggi.SetParam(QStringLiteral("FINE"), *s.fine);
    leggi.SetParam(QStringLiteral("CODICE"), s.professionista);
    leggi.Open();

    // curavel-aree: nome (the user's print tables, named with the user's code)
    testata.SQL = {"INSERT INTO " + tabelle.testate + " (NPAGINA,",
                   QStringLiteral("GIORNODELLASETTIMANA,GIORNODELMESE,MESE,ANNO,"),
                   QStringLiteral("DESCRIZIONEPROFESSIONISTA,TELEFONOVISIBILE,"),
                   QStringLiteral("NOMECOLONNATELEFONOTELNOTE,APPNUM,NOMEDITTA)"),
                   QStringLiteral("VALUES(:NPAGINA,:GIORNO,:GIORNOMESE,:MESE,:ANNO,:DESCRIZIONE,:TELEFONOVISIBILE,"),
                   QStringLiteral(":NOMECOLONNA,:APPNUM,:NOMEDITTA)")};
    // curavel-aree: nome (the user's print tables, named with the user's code)
    riga.SQL = {"INSERT INTO " + tabelle.righe + " (NPAGINA,NRIGA,ORA,",
                QStringLiteral("STANZA,PROGRESSIVO,PC,CODICEPRESTAZIONE,"),
                QStringLiteral("DESCRIZIONEPRESTAZIONE,COGNOMENOME,"),
                QStringLiteral("TELEFONOTELNOTE,EVIDENZIA) VALUES("),
                QStringLiteral(":NPAGINA,:NRIGA,:ORA,:STANZA,:PROGRESSIVO,:PC,:CODICEPRESTAZIONE,"),
                QStringLiteral(":DESCRIZIONEPRESTAZIONE,:COGNOMENOME,:TELEFONOTELNOTE,:EVIDENZIA)")};

    // One choice among phone and the two notes is enough to fill the text column. The same flag
    // goes into the page header, so header and rows agree.
    const bool testoVisibile = s.telefono || s.note || s.note1;
    int pagina = 0, numero = 1;
    QDate dataPrecedente;
    QString profPrecedente;
    bool primo = true;
    for (; !leggi.Eof(); leggi.Next()) {
        const QDate data = leggi.FieldByName(QStringLiteral("DATA")).AsDate();
        const QString prof = leggi.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
        // The query returns a single professional, so after the first row it is the date that
        // opens a new page. There is no row limit: a day with 45 rows stays on one page, numbered
        // 1 to 45, and the next day starts again from 1.
        if (primo || data != dataPrecedente || prof != profPrecedente) {
            primo = false;
            ++pagina;
            numero = 1;
            dataPrecedente = data;
            profPrecedente = prof;
            testata.SetParam(QStringLiteral("NPAGINA"), pagina);
            testata.SetParam(QStringLiteral("GIORNO"), NomeGiorno(data));
            testata.SetParam(QStringLiteral("GIORNOMESE"), data.day());
            testata.SetParam(QStringLiteral("MESE"), NomeMese(data.month()));
            testata.SetParam(QStringLiteral("ANNO"), data.year());
            testata.SetParam(QStringLiteral("DESCRIZIONE"), leggi.FieldByName(QStringLiteral("DESCRPROF")).Value());
            testata.SetParam(QStringLiteral("TELEFONOVISIBILE"), testoVisibile ? 1 : 0);
            testata.SetParam(QStringLiteral("NOMECOLONNA"), QStringLiteral("Note"));
            testata.SetParam(QStringLiteral("APPNUM"), s.appuntamentiNumerati ? 1 : 0);
            testata.SetParam(QStringLiteral("NOMEDITTA"), TestoONull(s.ditta));
            // The header is written once, when its page opens and before the page's rows.
            testata.ExecSQL();
        }
        const QVariant testo = testoVisibile ? testoRiga(leggi, s) : QVariant();
        const QVariant colore = leggi.FieldByName(QStringLiteral("COLORE")).Value();
        // A row is highlighted when it has a colour other than 16777215. A missing or empty colour
        // gives 0, 16777215 gives 0, and 255 gives 1.
        const bool evidenzia = !colore.isNull() && !colore.toString().isEmpty() && colore.toInt() != 16777215;
        riga.SetParam(QStringLiteral("NPAGINA"), pagina);
        riga.SetParam(QStringLiteral("NRIGA"), numero);
        riga.SetParam(QStringLiteral("ORA"), TestoONull(oraStampa(leggi.FieldByName(QStringLiteral("ORA")).Value())));
        riga.SetParam(QStringLiteral("STANZA"), leggi.FieldByName(QStringLiteral("STANZA")).AsString());
        riga.SetParam(QStringLiteral("PROGRESSIVO"), leggi.FieldByName(QStringLiteral("PROGRESSIVO")).Value());
        riga.SetParam(QStringLiteral("PC"), leggi.FieldByName(QStringLiteral("TIPOPRESTAZIONE")).Value());
        riga.SetParam(QStringLiteral("CODICEPRESTAZIONE"),
                      leggi.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).Value());
        riga.SetParam(QStringLiteral("DESCRIZIONEPRESTAZIONE"),
                      leggi.FieldByName(QStringLiteral("DESCRPRESTAZ")).Value());
        riga.SetParam(QStringLiteral("COGNOMENOME"), leggi.FieldByName(QStringLiteral("COGNOMENOME")).Value());
        riga.SetParam(QStringLiteral("TELEFONOTELNOTE"), testo);
        riga.SetParam(QStringLiteral("EVIDENZIA"), evidenzia ? 1 : 0);
        riga.ExecSQL();
        ++numero;
    }
}

// Needs exactly five entries in the list of professionals, and both tables already created on this
// transaction.
void RiversaStampaGiornata(IBDatabase *db, IBTransaction *tr, const TabelleStampaAppuntamenti &tabelle,
                           const StampaGiornata &s)
{
    IBQuery q(nullptr, db, tr);
    IBQuery scrivi(nullptr, db, tr);
    RiversamentoGiornata r(q, scrivi, tabelle.testate, tabelle.righe, s.giorno, s.professionisti, s.professionistaNote,
                           s.letteraStanza);
    // The day is read first because the grid takes its cells from the maps filled here. The list
    // of times is an argument of ScriviGriglia, so it is complete before the grid starts reusing
    // the query. The notes come last, since they need the written rows, the last page and its next
    // row number.
    r.LeggiGiornata();
    r.ScriviGriglia(r.OreDellaGiornata());
    r.ScriviNote();
}

} // namespace curavel
