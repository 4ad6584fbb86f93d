// curavel-aree: finestre (lays the stored layout on the grid's view (QTableView))
#include "foundation/AspettoGriglia.h"

#include <QTableView>
#include <algorithm>

#include "foundation/ModelloQuery.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

// Keeps the column layout of a grid in a table, one row per column, under a situation, user and
// project. Reading, replacing and deleting all take their condition from here, so they reach the
// same rows. A layout read from the table is laid on the view by field name, and a view can be
// compared with it or written back over it. TImpostazioniGriglia holds the layout and the options
// of one key in memory: Carica comes first, since its other methods work on the key it noted.
QStringList RigheChiaveAspetto(int situazione, int utente, int progetto)
{
    return {"WHERE (CodiceSituazione=" + LetteraleSQL(situazione) + ")",
            "AND (CodiceUtente=" + LetteraleSQL(utente) + ")", "AND (CodiceProgetto=" + LetteraleSQL(progetto) + ")"};
}

namespace {

// Settings are only read: a read-only read-committed transaction is the
// cheapest the engine has and never waits for a writer.
const OpzioniTransazione SoloLettura{OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                                     OpzioneTransazione::Read};

// Runs in the caller's transaction, so that Carica can read several tables in one. Without
// ordinate the rows come in whatever order the engine gives, which AspettoDiverso can't use.
std::vector<TRigaAspetto> righeAspetto(IBDatabase *db, IBTransaction *tr, const QString &tabellaSQL, int situazione,
                                       int utente, int progetto, bool ordinate)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = QStringList{"SELECT * FROM " + tabellaSQL} + RigheChiaveAspetto(situazione, utente, progetto);
    if (ordinate)
        q.SQL << QStringLiteral("ORDER BY Posizione");
    q.Open();
    std::vector<TRigaAspetto> righe;
    for (; !q.Eof(); q.Next()) {
        TRigaAspetto r;
        r.nomeCampo = q.FieldByName("NOMECAMPO").AsString();
        r.larghezza = q.FieldByName("LARGHEZZA").AsInteger();
        r.posizione = q.FieldByName("POSIZIONE").AsInteger();
        r.nomeColonna = q.FieldByName("NOMECOLONNA").AsString();
        // Kept as a QVariant so that a NULL stays apart from a stored 0, though ordina counts
        // neither as a sort.
        r.ordinamento = q.FieldByName("ORDINAMENTO").Value();
        r.visibile = q.FieldByName("VISIBILE").AsInteger();
        r.colore = q.FieldByName("COLORECOLONNA").AsInteger();
        r.origine = q.FieldByName("ORIGINE").AsString();
        righe.push_back(r);
    }
    q.Close();
    return righe;
}

// Finds the index behind the table's primary key in the engine's system tables and lists its
// fields in key order, which matters when the key has more than one. The list is empty when the
// table has no primary key.
QStringList chiavePrimaria(IBDatabase *db, IBTransaction *tr, const QString &tabella)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT B.RDB$FIELD_NAME",
             "FROM RDB$RELATION_CONSTRAINTS A LEFT JOIN",
             "RDB$INDEX_SEGMENTS B ON",
             "(A.RDB$INDEX_NAME=B.RDB$INDEX_NAME)",
             "WHERE (A.RDB$RELATION_NAME=" + LetteraleSQL(tabella) + ")",
             "AND(A.RDB$CONSTRAINT_TYPE='PRIMARY KEY')",
             "ORDER BY B.RDB$FIELD_POSITION"};
    q.Open();
    QStringList campi;
    for (; !q.Eof(); q.Next())
        campi << q.Fields(0).AsString();
    q.Close();
    return campi;
}

TOpzioniGriglia opzioniGriglia(IBDatabase *db, IBTransaction *tr, const QString &tabellaSQL, int utente, int progetto)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT * FROM " + tabellaSQL, "WHERE (CodiceUtente=" + LetteraleSQL(utente) + ")",
             "AND (CodiceProgetto=" + LetteraleSQL(progetto) + ")"};
    q.Open();
    TOpzioniGriglia o;
    // Only the first row counts. Without one, presenti is not set and the options keep their
    // initial values.
    if (!q.Eof()) {
        o.presenti = true;
        o.coloreRecord = q.FieldByName("ColoreRecordSelez").AsInteger();
        o.coloreIndicizzati = q.FieldByName("ColoreCampiIndic").AsInteger();
        o.coloreOrdinato = q.FieldByName("ColoreCampoOrd").AsInteger();
        o.timerRicerca = q.FieldByName("AbilitaTimerRic").AsInteger();
        o.ricercaSempre = q.FieldByName("AbilitaRicF5Sempre").AsInteger();
    }
    q.Close();
    return o;
}

// A sort mark that orders the grid (a stored sort).
bool ordina(const TRigaAspetto &r) { return !r.ordinamento.isNull() && r.ordinamento.toInt() != 0; }

} // namespace

std::vector<TRigaAspetto> LeggiRigheAspetto(IBDatabase *db, const QString &tabellaSQL, int situazione, int utente,
                                            int progetto, bool ordinate)
{
    LetturaIsolata lettura(db, SoloLettura);
    return righeAspetto(db, &lettura.Transazione(), tabellaSQL, situazione, utente, progetto, ordinate);
}

// Rows and columns are compared index by index, so the rows must come in order of position, from 0
// without gaps: positions 0, 2, 3 on a grid of three columns differ at the second. Only name,
// position and width count; a changed title, colour, visibility or sort is not noticed.
bool AspettoDiverso(const QTableView *vista, const std::vector<TRigaAspetto> &righe)
{
    auto *m = qobject_cast<TModelloQuery *>(vista->model());
    if (!m || int(righe.size()) != m->columnCount())
        return true;
    for (int i = 0; i < m->columnCount(); ++i) {
        const TRigaAspetto &r = righe[size_t(i)];
        // The name gets the same upper case and 31-character cut as when it is written; otherwise
        // a longer name would differ every time.
        if (r.nomeCampo != m->NomeCampo(i).toUpper().left(31) || r.posizione != i ||
            r.larghezza != LarghezzaColonna(vista, i))
            return true;
    }
    return false;
}

void ApplicaRigheAspetto(QTableView *vista, const std::vector<TRigaAspetto> &righe, bool coloreZeroAzzera)
{
    auto *m = qobject_cast<TModelloQuery *>(vista->model());
    if (!m)
        return;
    const int n = m->columnCount();
    for (const TRigaAspetto &r : righe) {
        const int c = m->ColonnaPerNome(r.nomeCampo);
        // A row for a field the grid lacks, or placed beyond its columns, is skipped whole here
        // and in the second pass: with three columns, position 3 changes neither order, width nor
        // title.
        if (c < 0 || r.posizione < 0 || r.posizione >= n)
            continue;
        SpostaColonna(vista, c, r.posizione);
    }
    // A second pass, once every move is done: the column is looked up by name again because a move
    // can change its index.
    for (const TRigaAspetto &r : righe) {
        const int c = m->ColonnaPerNome(r.nomeCampo);
        if (c < 0 || r.posizione < 0 || r.posizione >= n)
            continue;
        ImpostaLarghezzaColonna(vista, c, r.larghezza);
        m->ImpostaTitolo(c, r.nomeColonna);
        // A stored 0 means no colour of its own: coloreZeroAzzera chooses between clearing the
        // column's colour and leaving the one it has.
        if (r.colore != 0)
            m->ImpostaColore(c, DaValoreColore(r.colore));
        else if (coloreZeroAzzera)
            m->ImpostaColore(c, QColor());
        ImpostaVisibileColonna(vista, c, r.visibile != 0);
    }
}

// Replaces the whole layout with the view's present one and returns the rows as written, cuts
// included, in order of position. With a model of another type it returns an empty list and leaves
// the table alone.
std::vector<TRigaAspetto> ScriviRigheAspetto(IBDatabase *db, const QString &tabellaSQL, int situazione, int utente,
                                             int progetto, QTableView *vista,
                                             const std::function<QVariant(int)> &ordinamento, int lunghezzaTitolo)
{
    auto *m = qobject_cast<TModelloQuery *>(vista->model());
    if (!m)
        return {};
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    // Declared after the transaction and the query, so it is destroyed before them, while both
    // still exist.
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    // curavel-aree: nome (the grids' layouts, in the table the layout's archive names)
    q.SQL = QStringList{"DELETE FROM " + tabellaSQL} + RigheChiaveAspetto(situazione, utente, progetto);
    // The old rows go first because the loop only inserts; this also drops the rows of fields the
    // query no longer has.
    q.ExecSQL();
    // curavel-aree: nome (the grids' layouts, in the table the layout's archive names)
    q.SQL = {"INSERT INTO " + tabellaSQL +
                 " (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO, LARGHEZZA, POSIZIONE, NOMECOLONNA,"
                 " ORDINAMENTO, VISIBILE, COLORECOLONNA, ORIGINE)",
             "VALUES (:CODICEPROGETTO, :CODICESITUAZIONE, :CODICEUTENTE, :NOMECAMPO, :LARGHEZZA, :POSIZIONE,"
             " :NOMECOLONNA, :ORDINAMENTO, :VISIBILE, :COLORECOLONNA, :ORIGINE)"};
    std::vector<TRigaAspetto> righe;
    for (int c = 0; c < m->columnCount(); ++c) {
        TRigaAspetto r;
        r.nomeCampo = m->NomeCampo(c).toUpper().left(31);
        r.larghezza = LarghezzaColonna(vista, c);
        r.posizione = c;
        // The cut title is what a later load puts on the column: with lunghezzaTitolo 5, "Cognome"
        // comes back as "Cogno".
        r.nomeColonna = m->Titolo(c).left(lunghezzaTitolo);
        // Without a function the sort is written as NULL, which ordina reads as no stored sort.
        r.ordinamento = ordinamento ? ordinamento(c) : QVariant();
        // Hidden columns are written too: AspettoDiverso expects as many rows as the model has
        // columns.
        r.visibile = vista->isColumnHidden(c) ? 0 : 1;
        r.colore = AValoreColore(m->Colore(c));
        r.origine = m->Origine(c).left(70);
        q.SetParam("CODICEPROGETTO", progetto);
        q.SetParam("CODICESITUAZIONE", situazione);
        q.SetParam("CODICEUTENTE", utente);
        q.SetParam("NOMECAMPO", r.nomeCampo);
        q.SetParam("LARGHEZZA", r.larghezza);
        q.SetParam("POSIZIONE", r.posizione);
        q.SetParam("NOMECOLONNA", r.nomeColonna);
        q.SetParam("ORDINAMENTO", r.ordinamento);
        q.SetParam("VISIBILE", r.visibile);
        q.SetParam("COLORECOLONNA", r.colore);
        q.SetParam("ORIGINE", r.origine);
        q.ExecSQL();
        righe.push_back(r);
    }
    // Reached only after the last insert: an exception on the way skips the confirmation of the
    // delete as well.
    g.Conferma();
    return righe;
}

void CancellaRigheAspetto(IBDatabase *db, const QString &tabellaSQL, int situazione, int utente, int progetto)
{
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    // curavel-aree: nome (the grids' layouts, in the table the layout's archive names)
    q.SQL = QStringList{"DELETE FROM " + tabellaSQL} + RigheChiaveAspetto(situazione, utente, progetto);
    q.ExecSQL();
    g.Conferma();
}

// ---------------------------------------------------------------- one grid's settings

void TImpostazioniGriglia::Carica(const TChiaveImpostazioni &chiave)
{
    // The same key again reads nothing, so a change made to the tables from elsewhere is not seen
    // by this call.
    if (caricate_ && chiave == chiave_)
        return;
    // Cleared before reading, so that if a read throws, the next call with the same key starts
    // over instead of keeping members only partly replaced.
    caricate_ = false;
    IBDatabase *db = chiave.database;
    {
        LetturaIsolata lettura(db, SoloLettura);
        IBTransaction *tr = &lettura.Transazione();
        opzioni_ = opzioniGriglia(db, tr, chiave.tabellaOpzioni, chiave.utente, chiave.progetto);
        righe_ = righeAspetto(db, tr, chiave.tabellaAspetto, chiave.situazione, chiave.utente, chiave.progetto, true);
        // The previous table's key must not answer for the new one. It is read at once only when
        // it lies in this same database, the one the transaction belongs to, and no row has a
        // sort: a single ordinamento of 1 leaves it to ChiavePrimaria.
        chiavePrimaria_.reset();
        // the key orders the grid only when no stored sort does
        if (!chiave.tabellaChiave.isEmpty() && chiave.databaseChiave == db &&
            std::none_of(righe_.begin(), righe_.end(), ordina))
            chiavePrimaria_ = chiavePrimaria(db, tr, chiave.tabellaChiave);
    }
    chiave_ = chiave;
    caricate_ = true;
}

// Reads the key on first request when Carica did not, then keeps it until the next load. An empty
// list is kept too, so a table without a primary key is queried once.
QStringList TImpostazioniGriglia::ChiavePrimaria()
{
    if (chiavePrimaria_)
        return *chiavePrimaria_;
    if (chiave_.tabellaChiave.isEmpty() || !chiave_.databaseChiave)
        return {};
    {
        // A transaction of its own, on the key's database, which may not be the layout's.
        LetturaIsolata lettura(chiave_.databaseChiave, SoloLettura);
        chiavePrimaria_ = chiavePrimaria(chiave_.databaseChiave, &lettura.Transazione(), chiave_.tabellaChiave);
    }
    return *chiavePrimaria_;
}

void TImpostazioniGriglia::ScriviAspetto(QTableView *vista, const std::function<QVariant(int)> &ordinamento,
                                         int lunghezzaTitolo)
{
    // ScriviRigheAspetto would return an empty list here, and righe_ would lose a layout the table
    // still holds.
    if (!qobject_cast<TModelloQuery *>(vista->model()))
        return; // nothing is written
    // The rows written take the place of those loaded, so the next Carica with this key needs no
    // reading to be up to date with them.
    righe_ = ScriviRigheAspetto(chiave_.database, chiave_.tabellaAspetto, chiave_.situazione, chiave_.utente,
                                chiave_.progetto, vista, ordinamento, lunghezzaTitolo);
}

void TImpostazioniGriglia::CancellaAspetto()
{
    CancellaRigheAspetto(chiave_.database, chiave_.tabellaAspetto, chiave_.situazione, chiave_.utente,
                         chiave_.progetto);
    // Emptied only after the delete has gone through; the key stays loaded, so Carica with the
    // same key keeps the empty layout.
    righe_.clear();
}

} // namespace curavel
