/*
 * Makes, fills and drops the tables that hold one print's data in the main archive.
 * CreaTabelleRichiesta picks a new base name and commits the tables, RiempiTabelleRichiesta then
 * needs the same base, unica and column lists, and EliminaTabelleRichiesta drops the tables by
 * name; each works in a transaction of its own. Every table made here is marked with its
 * connection's number, by which a later print finds the tables whose connection is gone and drops
 * them. The two functions for a window's table use the window's transaction instead.
 */
#include "foundation/TabelleStampa.h"

#include <QRegularExpression>
#include <stdexcept>

#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// A print table's comment: this, then the number of the attachment that made it.
const QString MarcaTabella = QStringLiteral("Tabella di stampa, attacco ");

QString nomeColonna(const QString &definizione)
{
    // A definition such as "IMPORTO NUMERIC(15,2)" gives IMPORTO; the trim keeps a leading blank
    // from yielding an empty name.
    return definizione.trimmed().section(QRegularExpression("\\s+"), 0, 0);
}

// One prepared statement per table, reused for every row.
void riempi(IBDatabase *db, IBTransaction *tr, const QString &tabella, const QStringList &chiave,
            const QStringList &colonne, const std::vector<QVariantList> &righe)
{
    // Names and values are paired by position, so chiave may hold only NPAGINA and NRIGA, in that
    // order. With both and two columns the values are 1,:NRIGA,:P1,:P2: the page is a constant 1
    // and the row number counts from 1.
    QStringList nomi = chiave, valori;
    if (chiave.contains("NPAGINA"))
        valori << "1";
    if (chiave.contains("NRIGA"))
        valori << ":NRIGA";
    for (int i = 0; i < colonne.size(); ++i) {
        nomi << nomeColonna(colonne[i]);
        valori << ":P" + QString::number(i + 1);
    }
    IBQuery q(nullptr, db, tr);
    // curavel-aree: nome (the user's print tables, named with the user's code)
    q.SQL = {"INSERT INTO " + tabella + " (" + nomi.join(',') + ")", "VALUES (" + valori.join(',') + ")"};
    for (size_t n = 0; n < righe.size(); ++n) {
        const QVariantList &v = righe[n];
        if (v.size() > colonne.size())
            throw std::invalid_argument("troppi valori per " + tabella.toStdString());
        if (chiave.contains("NRIGA"))
            q.SetParam("NRIGA", int(n + 1));
        // Every parameter is set again for each row, since the statement is reused: a row shorter
        // than the columns gets empty values at its end, not those of the row before.
        for (int i = 0; i < colonne.size(); ++i)
            q.SetParam("P" + QString::number(i + 1), i < v.size() ? v[i] : QVariant());
        q.ExecSQL();
    }
}

} // namespace

void CreaTabellaStampa(IBQuery &q, const QString &tabella, const QStringList &colonne, const QStringList &chiave,
                       const QString &nomeChiave)
{
    q.Close();
    q.ParamCheck = false;
    q.SQL = QStringList{"CREATE TABLE " + tabella + " ("};
    for (const QString &c : colonne)
        q.SQL << c + ",";
    // Each column was added with a comma. Without a key the last one has to go, so colonne must
    // not be empty; with a key it separates the constraint, whose name includes the table's
    // because key indexes share one set of names in the archive.
    if (chiave.isEmpty())
        q.SQL.last().chop(1);
    else
        q.SQL << "CONSTRAINT " + tabella + nomeChiave + " PRIMARY KEY (" + chiave.join(',') + ")";
    q.SQL << ")";
    q.ExecSQL();
    // Marked in the transaction that creates it, so that once committed the table is not seen
    // without its mark.
    q.SQL = MarcaturaTabelleStampa({tabella});
    q.ExecSQL();
}

QStringList MarcaturaTabelleStampa(const QStringList &tabelle)
{
    // the number is the engine's own, written by itself into the comment
    QStringList sql{QStringLiteral("EXECUTE BLOCK AS BEGIN")};
    // COMMENT ON accepts only a literal, so the block assembles the statement as a string, with
    // the quotes doubled. For table T1 on connection 345 it runs: COMMENT ON TABLE T1 IS 'Tabella
    // di stampa, attacco 345'.
    for (const QString &tabella : tabelle)
        sql << "EXECUTE STATEMENT 'COMMENT ON TABLE " + tabella + " IS ''" + MarcaTabella +
                   "' || CURRENT_CONNECTION || '''';";
    sql << QStringLiteral("END");
    return sql;
}

void EliminaTabelleStampaAbbandonate(IBDatabase *db)
{
    // MON$ATTACHMENTS shows a user its own attachments only: the tables of
    // this user alone are judged. The monitoring is read only when a
    // candidate is there.
    QStringList abbandonate;
    // a sweep, not the print's work: a list that cannot be read leaves the tables
    try {
        LetturaIsolata lettura(db);
        // Takes the user's own tables, not views, in two cases. One without a comment is taken
        // only when the user has no other connection; a marked one when no listed connection has
        // its number. The pattern ends with the number and has the text before it, so connection
        // 12 does not match a mark of 123 or 312. That text must stay equal to the end of
        // MarcaTabella.
        IBQuery &q = lettura.Apri(
            {QStringLiteral("SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R"),
             QStringLiteral("WHERE R.RDB$RELATION_NAME STARTING WITH :PREFISSO AND R.RDB$OWNER_NAME=CURRENT_USER"),
             QStringLiteral("AND R.RDB$VIEW_BLR IS NULL AND ((R.RDB$DESCRIPTION IS NULL AND NOT EXISTS"),
             QStringLiteral("(SELECT 1 FROM MON$ATTACHMENTS A WHERE A.MON$USER=CURRENT_USER"),
             QStringLiteral("AND A.MON$ATTACHMENT_ID<>CURRENT_CONNECTION)) OR"),
             QStringLiteral("(CAST(R.RDB$DESCRIPTION AS VARCHAR(100)) LIKE '%, attacco %' AND NOT EXISTS"),
             QStringLiteral("(SELECT 1 FROM MON$ATTACHMENTS A WHERE"),
             QStringLiteral("CAST(R.RDB$DESCRIPTION AS VARCHAR(100)) LIKE '%, attacco ' || A.MON$ATTACHMENT_ID)))")},
            {{QStringLiteral("PREFISSO"), PrefissoTabelleStampa}});
        for (; !q.Eof(); q.Next())
            abbandonate << q.Fields(0).AsString();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;
        return;
    }
    for (const QString &tabella : std::as_const(abbandonate)) {
        // One transaction for each table, so that one which cannot be dropped does not hold back
        // the rest; NoWait makes a lock fail at once instead of delaying the print.
        TransazionePropria tr(nullptr, db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        IBQuery q(nullptr, db, &tr);
        try {
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            EliminaTabellaStampa(q, tabella);
            g.Conferma();
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw;
            // dropped by another meanwhile, or still read by someone
        }
    }
}

QString NuoveTabelleStampa(TTabXForm *tabX)
{
    EliminaTabelleStampaAbbandonate(tabX->IBDatabase1());
    // User 7 with counter 120 gives the prefix followed by 7_120; the underscore keeps user 1 with
    // 23 apart from user 12 with 3.
    return PrefissoTabelleStampa + QString::number(tabX->GetNumUser()) + "_" +
           tabX->ValoreGeneratore(QStringLiteral("PLEVONCOUNTER"));
}

void EliminaTabellaStampa(IBQuery &q, const QString &tabella)
{
    q.Close();
    // The catalogue is asked first, so that a table already gone is no error. The name is compared
    // as text, so its case must be the catalogue's.
    q.SQL = {QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NOME")};
    q.SetParam(QStringLiteral("NOME"), tabella);
    q.Open();
    const bool esiste = !q.Eof();
    q.Close();
    if (!esiste)
        return;
    q.ParamCheck = false;
    q.SQL = {"DROP TABLE " + tabella};
    q.ExecSQL();
}

QString SelezioneTabellaStampa(const QString &tabella) { return "SELECT * FROM " + tabella; }

Esito CreaTabelleRichiesta(TTabXForm *tabX, bool unica, const QStringList &colonneTestate,
                           const QStringList &colonneRighe, QString &base)
{
    TransazionePropria tr(nullptr, tabX->IBDatabase1());
    try {
        base = NuoveTabelleStampa(tabX);
        auto crea = [&](const QString &tabella, const QStringList &chiave, const QStringList &colonne) {
            IBQuery q(nullptr, tabX->IBDatabase1(), &tr);
            QStringList definite;
            for (const QString &k : chiave)
                definite << k + " INTEGER NOT NULL";
            // Each table is committed by itself before any row is written, because the filling
            // runs in another transaction and must find it there.
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            CreaTabellaStampa(q, tabella, definite + colonne, chiave, QStringLiteral("_PK"));
            g.Conferma();
        };
        if (unica)
            crea(base, {}, colonneRighe);
        else {
            crea(base + "_T", {"NPAGINA"}, colonneTestate);
            crea(base + "_R", {"NPAGINA", "NRIGA"}, colonneRighe);
        }
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it; the next print drops what was made
        return Esito::Errore("Errore interno durante la creazione delle tabelle di appoggio per la stampa");
    }
}

Esito RiempiTabelleRichiesta(TTabXForm *tabX, const QString &base, bool unica, const QStringList &colonneTestate,
                             const QStringList &colonneRighe, const QVariantList &testata,
                             const std::vector<QVariantList> &righe)
{
    TransazionePropria tr(nullptr, tabX->IBDatabase1());
    try {
        // One guard covers both tables, so header and lines are committed together or not at all.
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        if (unica)
            riempi(tabX->IBDatabase1(), &tr, base, {}, colonneRighe, righe);
        else {
            riempi(tabX->IBDatabase1(), &tr, base + "_T", {"NPAGINA"}, colonneTestate, {testata});
            riempi(tabX->IBDatabase1(), &tr, base + "_R", {"NPAGINA", "NRIGA"}, colonneRighe, righe);
        }
        g.Conferma();
        return true;
    } catch (const std::exception &e) {
        // The catch is wider than IBError because riempi throws invalid_argument for a row with
        // too many values.
        if (ServerNonRaggiungibile(e))
            throw;
        return Esito::Errore("Errore interno durante il riversamento dati nelle tabelle di appoggio per la stampa");
    }
}

Esito EliminaTabelleRichiesta(TTabXForm *tabX, const QStringList &tabelle)
{
    TransazionePropria tr(nullptr, tabX->IBDatabase1());
    try {
        for (const QString &t : tabelle) {
            // A guard for each table: those dropped before a failure stay dropped.
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            {
                // The inner block destroys the query before the commit, where the engine carries
                // out the drop and would refuse it for a table still in use.
                IBQuery q(nullptr, tabX->IBDatabase1(), &tr);
                EliminaTabellaStampa(q, t);
            }
            g.Conferma();
        }
        return true;
    } catch (const IBError &) {
        return Esito::Errore("Errore interno durante l'eliminazione delle tabelle di appoggio per la stampa");
    }
}

Esito EliminaTabellaFinestra(TTabXForm *tabX, IBTransaction *tr, const QString &tabella, const QString &messaggio)
{
    IBQuery q(nullptr, tabX->IBDatabase1(), tr);
    try {
        // The guard's default ending is used here, not Chiudendo, because the transaction belongs
        // to the window and its open lists depend on it.
        GuardiaScrittura g(tr);
        EliminaTabellaStampa(q, tabella);
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return Esito::Errore(messaggio);
    }
}

Esito SvuotaTabellaFinestra(TTabXForm *tabX, IBTransaction *tr, const QString &tabella, const QString &messaggio)
{
    IBQuery q(nullptr, tabX->IBDatabase1(), tr);
    q.ParamCheck = false;
    // curavel-aree: nome (the user's print tables, named with the user's code)
    q.SQL = {"DELETE FROM " + tabella};
    try {
        GuardiaScrittura g(tr);
        q.ExecSQL();
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return Esito::Errore(messaggio);
    }
}

} // namespace curavel
