/*
 * Brings into one archive (db) what a second archive (rif) recorded from a given moment on:
 * clients, agenda changes and documents with their rows. The first half analyses: it finds the
 * last-change moment, counts and lists the candidates and pairs clients by PI or CF. The second
 * half copies, through three classes that prepare their statements in the constructor and then act
 * row by row as the caller directs. The caller sits between the steps, choosing the client code
 * and ID to write, and owns the transactions: nothing here commits or rolls back.
 */
#include "settings/OperazioniRecupero.h"

#include <algorithm>

namespace curavel {

// Each entry ties a header table to its row table and to the generator that numbers the header's
// ID. The names are joined into SQL text as they stand, so they must be valid identifiers.
const LineaRecupero LineeRecupero[4] = {
    {"FATTURE", "RIGHE", "IDFATTURECOUNTER"},
    {"FATTUR2", "RIGHE2", "IDFATTUR2COUNTER"},
    {"PREFATT", "PRERIGH", "IDPREFATTCOUNTER"},
    {"FTPROF", "RFTPROF", "IDFTPROFCOUNTER"},
};

namespace {

// Keys read per statement: the server takes long lists of bound values
// badly, and a text of one term per key would outgrow its statement limit.
constexpr int kLottoRecupero = 200;

// "(:K0,:K1,...)" for a batch of keys.
QString elencoParametri(int n)
{
    // For n = 3 this gives "(:K0,:K1,:K2)". Zero would give "()", which is not a valid IN list;
    // the callers pass kLottoRecupero.
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral(":K%1").arg(i);
    return "(" + p.join(',') + ")";
}

// Binds a batch of keys from primo on; a short last batch repeats its last key.
template <class Chiavi>
void legaLotto(IBQuery &q, const Chiavi &chiavi, size_t primo)
{
    // The number of parameters is fixed so that one statement text serves every batch. With 450
    // keys and primo = 400, K0 to K49 take keys 400 to 449 and K50 to K199 repeat key 449, which
    // changes nothing in an IN list.
    for (int i = 0; i < kLottoRecupero; ++i) {
        // The list must not be empty, since size() - 1 would wrap around to a huge index. The
        // callers loop while the start is below the size, so an empty list never gets here.
        const size_t k = std::min(primo + size_t(i), size_t(chiavi.size()) - 1);
        q.SetParam(QStringLiteral("K%1").arg(i), QVariant(chiavi[k]));
    }
}

// Two stored values, compared as they are; two nulls are equal.
bool uguali(const IBField &a, const IBField &b)
{
    // If just one side is null the values differ, so a null against an empty text counts as a
    // difference, whereas SenzaValore treats the two alike.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    return a.Value() == b.Value();
}

// Binds one parameter from a column of the source's current row (indice -1:
// a column the source lacks, so null). Scaled numbers travel exact.
void lega(IBQuery &q, const QString &parametro, const IBQuery &sorgente, int indice)
{
    if (indice < 0 || sorgente.Fields(indice).IsNull()) {
        q.SetParam(parametro, QVariant());
        return;
    }
    const IBField f = sorgente.Fields(indice);
    // The scale is the negated number of decimals: a NUMERIC(15,2) column has -2. Scales from -1
    // to -4 go through AsImporto, and whatever lies outside that range is bound as its plain
    // value.
    const int scala = sorgente.Colonne()[size_t(indice)].scala;
    if (scala < 0 && scala >= -4)
        q.SetParam(parametro, f.AsImporto());
    else
        q.SetParam(parametro, f.Value());
}

// "INSERT INTO T(" (or the head given), the columns, ")", "VALUES(", and per
// column a comment line with its name and its parameter line.
QStringList istruzioneInserimento(const QString &testa, const QStringList &colonne)
{
    // Every piece is a list entry of its own because "--" comments out the rest of its line; the
    // parameter must start on the next one. For ID and CF the values part reads "--ID", ":ID",
    // ",", "--CF", ":CF". Parameters carry the column's name, which lets the callers bind by
    // looping over the column list.
    QStringList sql{testa + "("};
    for (int i = 0; i < colonne.size(); ++i) {
        if (i > 0)
            sql << QStringLiteral(",");
        sql << colonne[i];
    }
    sql << QStringLiteral(")") << QStringLiteral("VALUES(");
    for (int i = 0; i < colonne.size(); ++i) {
        if (i > 0)
            sql << QStringLiteral(",");
        sql << "--" + colonne[i] << ":" + colonne[i];
    }
    sql << QStringLiteral(")");
    return sql;
}

// Runs a statement of the copy; its failure carries the statement's text.
template <class Azione>
void esegui(IBQuery &q, Azione azione)
{
    // Only IBError is translated; other exceptions pass through unchanged. The callers put the
    // binding of parameters inside the action too, so an IBError raised there is reported with the
    // same statement.
    try {
        azione();
    } catch (const IBError &e) {
        throw IstruzioneRecuperoFallita(e.Messaggio(), q.TestoSQL());
    }
}

// The columns of a table, in its order.
QStringList colonne(IBDatabase *db, IBTransaction *tr, const QString &tabella)
{
    // Only the column names are wanted, so FIRST 1 keeps the server from sending the whole table.
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT FIRST 1 *"), "FROM " + tabella};
    esegui(q, [&] { q.Open(); });
    return q.NomiCampi();
}

const QStringList &logAgendaDa()
{
    // Shared by PerModificaAgenda and CopiaAgendaRecupero, so that analysis and copy select the
    // same entries in the same order. Changes must be replayed in sequence, and ID settles the
    // order of entries with equal DATAORA. COALESCE makes a null ELABORATO count as not yet
    // processed.
    static const QStringList sql{QStringLiteral("SELECT *"), QStringLiteral("FROM LOGAGENDA"),
                                 QStringLiteral("WHERE (DATAORA>=:MOMENTO)"),
                                 QStringLiteral("AND(COALESCE(ELABORATO,0)=0)"), QStringLiteral("ORDER BY DATAORA,ID")};
    return sql;
}

} // namespace

bool SenzaValore(const IBField &f) { return f.IsNull() || f.AsString().isEmpty(); }

// ---------------------------------------------------------------- analysis

QDateTime UltimaModificaArchivio(IBDatabase *db, IBTransaction *tr)
{
    // Takes the newest timestamp of each source and then the oldest of those. If the newest
    // invoice is from 10:00 and the newest client from 8:00, the result is 8:00: starting from the
    // earlier time repeats some rows but skips none of the later ones. An empty table yields a
    // null, which MIN ignores.
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT MIN(ULTIMAMODIFICA) AS ULTIMAMODIFICA"), QStringLiteral("FROM(")};
    // CLIENTI and AGERIG appear twice because creation and modification times are separate
    // columns, and each contributes a maximum of its own.
    const std::pair<const char *, const char *> sottoselezioni[] = {
        {"DATAORACREAZIONE", "FATTURE"}, {"DATAORACREAZIONE", "FATTUR2"}, {"DATAORACREAZIONE", "PREFATT"},
        {"DATAORACREAZIONE", "FTPROF"},  {"DATAORACREAZIONE", "CLIENTI"}, {"DATAORAULTIMAMODIFICA", "CLIENTI"},
        {"DATAORACREAZIONE", "AGETEST"}, {"DATAORACREAZIONE", "AGERIG"},  {"DATAORAULTIMAMODIFICA", "AGERIG"},
    };
    bool primo = true;
    for (const auto &[colonna, tabella] : sottoselezioni) {
        if (!primo)
            q.SQL << QStringLiteral("   UNION");
        primo = false;
        q.SQL << QStringLiteral("   SELECT MAX(%1) AS ULTIMAMODIFICA").arg(QLatin1String(colonna))
              << QStringLiteral("   FROM %1").arg(QLatin1String(tabella));
    }
    q.SQL << QStringLiteral(")");
    q.Open();
    // An invalid QDateTime tells the caller that no timestamp was found in any of the sources.
    const QDateTime momento = q.Eof() || q.Fields(0).IsNull() ? QDateTime() : q.Fields(0).AsDateTime();
    q.Close();
    return momento;
}

QHash<QString, QSet<QString>> ColonneArchivio(IBDatabase *db)
{
    QHash<QString, QSet<QString>> presenti;
    // The reference q belongs to this object, so it has to live until the loop is over.
    LetturaIsolata l(db);
    // The system tables store names in blank-padded columns; untrimmed, they would not match plain
    // names when the caller looks them up.
    IBQuery &q = l.Apri({QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME)"),
                         QStringLiteral("FROM RDB$RELATION_FIELDS")});
    for (; !q.Eof(); q.Next())
        presenti[q.Fields(0).AsString()].insert(q.Fields(1).AsString());
    return presenti;
}

int ContaModificheAgenda(IBDatabase *rif, IBTransaction *trRif, const QDateTime &momento)
{
    IBQuery q(nullptr, rif, trRif);
    // The condition has to stay the same as in logAgendaDa, otherwise the total would not agree
    // with the number of entries visited.
    q.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT"), QStringLiteral("FROM LOGAGENDA"),
             QStringLiteral("WHERE (DATAORA>=:MOMENTO)"), QStringLiteral("AND(COALESCE(ELABORATO,0)=0)")};
    q.SetParam(QStringLiteral("MOMENTO"), momento);
    q.Open();
    const int totale = q.FieldByName(QStringLiteral("TOT")).AsInteger();
    q.Close();
    return totale;
}

void PerModificaAgenda(IBDatabase *rif, IBTransaction *trRif, const QDateTime &momento,
                       const std::function<void()> &aperte, const std::function<void(const IBQuery &riga)> &azione)
{
    IBQuery q(nullptr, rif, trRif);
    q.SQL = logAgendaDa();
    q.SetParam(QStringLiteral("MOMENTO"), momento);
    q.Open();
    // Called once after the query has opened and before the first entry, even when the log has
    // none.
    aperte();
    // The action gets the live cursor, so what it wants to keep of a row must be read before it
    // returns.
    for (; !q.Eof(); q.Next())
        azione(q);
}

DocumentiRecupero::DocumentiRecupero(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif,
                                     const QString &tabella, const QDateTime &momento)
    : rif_(rif), trRif_(trRif), tabella_(tabella), momento_(momento), ufficiale_(nullptr, db, tr)
{
    // A document is recognised by date and number, not by ID, because IDs come from each archive's
    // own generator and the copy assigns new ones.
    ufficiale_.SQL = {QStringLiteral("SELECT ID"), "FROM " + tabella,
                      QStringLiteral("WHERE (DATAFATTURA=:DATAFATTURA)"), QStringLiteral("AND(NFATTURA=:NFATTURA)")};
    ufficiale_.Prepare();
}

int DocumentiRecupero::Conta()
{
    IBQuery q(nullptr, rif_, trRif_);
    // Same condition as in PerDocumento, so the total equals the number of calls made there.
    q.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT"), "FROM " + tabella_,
             QStringLiteral("WHERE DATAORACREAZIONE>=:MOMENTO")};
    q.SetParam(QStringLiteral("MOMENTO"), momento_);
    q.Open();
    const int totale = q.FieldByName(QStringLiteral("TOT")).AsInteger();
    q.Close();
    return totale;
}

void DocumentiRecupero::PerDocumento(const std::function<void()> &aperti,
                                     const std::function<void(const IBQuery &riga, bool presente)> &azione)
{
    IBQuery q(nullptr, rif_, trRif_);
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA,ID,DATAORACREAZIONE"), "FROM " + tabella_,
             QStringLiteral("WHERE DATAORACREAZIONE>=:MOMENTO"), QStringLiteral("ORDER BY DATAFATTURA,NFATTURA")};
    q.SetParam(QStringLiteral("MOMENTO"), momento_);
    q.Open();
    aperti();
    // The fields are fetched once and read again after each Next: they follow the cursor and do
    // not hold the first row's values.
    const IBField data = q.FieldByName(QStringLiteral("DATAFATTURA"));
    const IBField numero = q.FieldByName(QStringLiteral("NFATTURA"));
    for (; !q.Eof(); q.Next()) {
        // A null date is bound as null, and "=" is never true for null in SQL, so such a document
        // is reported as not present.
        ufficiale_.SetParam(QStringLiteral("DATAFATTURA"), data.IsNull() ? QVariant() : QVariant(data.AsDate()));
        ufficiale_.SetParam(QStringLiteral("NFATTURA"), numero.Value());
        ufficiale_.Open();
        const bool presente = !ufficiale_.Eof();
        // Closed on every turn, because the prepared query is opened again with the next
        // document's values.
        ufficiale_.Close();
        azione(q, presente);
    }
}

ClientiCoinvolti LeggiClientiCoinvolti(IBDatabase *rif, IBTransaction *trRif,
                                       const std::vector<std::pair<QString, std::vector<qint32>>> &documenti,
                                       bool agenda, const QDateTime &momento)
{
    ClientiCoinvolti c;
    IBQuery q(nullptr, rif, trRif);
    auto raccogli = [&](IBQuery &r) {
        for (; !r.Eof(); r.Next()) {
            // A null code comes from the LEFT JOINs below, when a document or log entry has no
            // matching row in CLIENTI. It is noted in a flag, since there is no code to collect.
            if (r.Fields(0).IsNull())
                c.clienteVuoto = true;
            else
                c.codici.insert(r.Fields(0).AsString());
        }
        r.Close();
    };
    for (const auto &[testata, ids] : documenti) {
        if (ids.empty())
            continue;
        // The LEFT JOIN keeps documents whose client is missing or unknown; an inner join would
        // drop them silently and clienteVuoto would never be set by them.
        q.SQL = {QStringLiteral("SELECT B.CODICE"), QStringLiteral("FROM %1 A LEFT JOIN CLIENTI B ON").arg(testata),
                 QStringLiteral("(A.CODICECLIENTE=B.CODICE)"), "WHERE A.ID IN " + elencoParametri(kLottoRecupero)};
        for (size_t i = 0; i < ids.size(); i += kLottoRecupero) {
            legaLotto(q, ids, i);
            q.Open();
            raccogli(q);
        }
    }
    if (agenda) {
        // Entries without a new client are filtered out here, so on this path a null means a code
        // that CLIENTI does not hold.
        q.SQL = {
            QStringLiteral("SELECT DISTINCT B.CODICE"),         QStringLiteral("FROM LOGAGENDA A LEFT JOIN CLIENTI B"),
            QStringLiteral("ON(A.NEW_CODICECLIENTE=B.CODICE)"), QStringLiteral("WHERE (A.DATAORA>=:MOMENTO)"),
            QStringLiteral("AND(COALESCE(A.ELABORATO,0)=0)"),   QStringLiteral("AND(A.NEW_CODICECLIENTE IS NOT NULL)")};
        q.SetParam(QStringLiteral("MOMENTO"), momento);
        q.Open();
        raccogli(q);
    }
    // Clients created or changed since the moment count as involved even if no document or agenda
    // entry mentions them.
    q.SQL = {QStringLiteral("SELECT CODICE"), QStringLiteral("FROM CLIENTI"),
             QStringLiteral("WHERE (DATAORACREAZIONE>=:MOMENTO)"),
             QStringLiteral("OR(DATAORAULTIMAMODIFICA>=:MOMENTO)")};
    q.SetParam(QStringLiteral("MOMENTO"), momento);
    q.Open();
    raccogli(q);
    return c;
}

void PerClienteRiferimento(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif,
                           const QStringList &codici, const std::function<void(const AbbinamentoCliente &)> &azione)
{
    // Pairs each rif client with one in db, trying PI first and then CF. Several db clients may
    // share a value; ORDER BY CODICE with FIRST 1 then settles on the lowest code, so repeated
    // runs give the same pair.
    IBQuery perPI(nullptr, db, tr);
    perPI.SQL = {QStringLiteral("SELECT FIRST 1 *"), QStringLiteral("FROM CLIENTI"), QStringLiteral("WHERE PI=:PI"),
                 QStringLiteral("ORDER BY CODICE")};
    IBQuery perCF(nullptr, db, tr);
    perCF.SQL = {QStringLiteral("SELECT FIRST 1 *"), QStringLiteral("FROM CLIENTI"), QStringLiteral("WHERE CF=:CF"),
                 QStringLiteral("ORDER BY CODICE")};
    IBQuery q(nullptr, rif, trRif);
    q.SQL = {QStringLiteral("SELECT *"), QStringLiteral("FROM CLIENTI"),
             "WHERE CODICE IN " + elencoParametri(kLottoRecupero), QStringLiteral("ORDER BY CODICE")};
    // These columns may differ for the same client, as each archive has its own codes and
    // timestamps, so they must not mark the client as changed.
    const QStringList saltate = {QStringLiteral("CODICE"), QStringLiteral("DATAORACREAZIONE"),
                                 QStringLiteral("DATAORAULTIMAMODIFICA")};
    // Rows are sorted by code within a batch, while the batches follow the order of codici. The
    // action sees one overall order only if codici is sorted already.
    for (qsizetype i = 0; i < codici.size(); i += kLottoRecupero) {
        legaLotto(q, codici, size_t(i));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            AbbinamentoCliente a(q);
            const IBField pi = q.FieldByName(QStringLiteral("PI"));
            const IBField cf = q.FieldByName(QStringLiteral("CF"));
            // With neither PI nor CF there is nothing to match on, so the client is reported as
            // such. The look-up queries have not been opened for it, which is why the closing
            // calls can be skipped.
            if (SenzaValore(pi) && SenzaValore(cf)) {
                a.senzaCodici = true;
                azione(a);
                continue;
            }
            IBQuery *trovato = nullptr;
            if (!SenzaValore(pi)) {
                perPI.SetParam(QStringLiteral("PI"), pi.Value());
                perPI.Open();
                if (!perPI.Eof())
                    trovato = &perPI;
            }
            // CF is tried when PI is empty and also when PI is filled but unknown in db. A match
            // on PI wins, and CF is then not consulted.
            if (!trovato && !SenzaValore(cf)) {
                perCF.SetParam(QStringLiteral("CF"), cf.Value());
                perCF.Open();
                if (!perCF.Eof())
                    trovato = &perCF;
            }
            if (trovato) {
                a.codiceUfficiale = trovato->FieldByName(QStringLiteral("CODICE")).AsString();
                for (int c = 0; c < trovato->FieldCount(); ++c) {
                    const QString nome = trovato->Fields(c).FieldName();
                    // Columns are paired by name, since the two archives may order them
                    // differently. One that rif lacks is passed over and does not count as a
                    // change.
                    const int r = q.IndiceCampo(nome);
                    if (r < 0 || saltate.contains(nome))
                        continue;
                    if (!uguali(trovato->Fields(c), q.Fields(r))) {
                        a.modificato = true;
                        break;
                    }
                }
            }
            // The action is also called when no match was found; codiceUfficiale then keeps the
            // value it was constructed with.
            azione(a);
            perPI.Close();
            perCF.Close();
        }
        q.Close();
    }
}

// ---------------------------------------------------------------- copy

IstruzioneRecuperoFallita::IstruzioneRecuperoFallita(const QString &messaggio, const QString &istruzione)
    : std::runtime_error(messaggio.toStdString()), messaggio_(messaggio), istruzione_(istruzione)
{
}

CopiaClientiRecupero::CopiaClientiRecupero(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif)
    : rif_(rif), trRif_(trRif), scrivi_(nullptr, db, tr)
{
    // Only columns present in both archives are written. One that exists in db alone stays out of
    // the statement, so an update leaves its value untouched.
    const QStringList daRif = colonne(rif, trRif, QStringLiteral("CLIENTI"));
    for (const QString &c : colonne(db, tr, QStringLiteral("CLIENTI")))
        if (daRif.contains(c))
            scritte_ << c;
    // Without a MATCHING clause Firebird compares by primary key, so the table must have one: a
    // row with the same key is overwritten, otherwise a new one is inserted.
    scrivi_.SQL = istruzioneInserimento(QStringLiteral("UPDATE OR INSERT INTO CLIENTI"), scritte_);
    esegui(scrivi_, [&] { scrivi_.Prepare(); });
}

void CopiaClientiRecupero::PerCliente(const QStringList &codici, const std::function<void(const IBQuery &riga)> &azione)
{
    IBQuery q(nullptr, rif_, trRif_);
    q.SQL = {QStringLiteral("SELECT *"), QStringLiteral("FROM CLIENTI"),
             "WHERE CODICE IN " + elencoParametri(kLottoRecupero), QStringLiteral("ORDER BY CODICE")};
    for (qsizetype i = 0; i < codici.size(); i += kLottoRecupero) {
        legaLotto(q, codici, size_t(i));
        esegui(q, [&] { q.Open(); });
        // Positions of the written columns in the SELECT, found once when the first batch is open.
        // Scrivi reads them, so it has to be called with rows handed out by PerCliente.
        if (sorgente_.empty())
            for (const QString &c : scritte_)
                sorgente_.push_back(q.IndiceCampo(c));
        for (; !q.Eof(); q.Next())
            azione(q);
        q.Close();
    }
}

void CopiaClientiRecupero::Scrivi(const IBQuery &riga, const QString &codice)
{
    // The caller's codice decides which db client is written, whatever code the row has in rif.
    // Both timestamps are bound as null, so the times recorded in rif are not carried over.
    esegui(scrivi_, [&] {
        for (int c = 0; c < scritte_.size(); ++c) {
            const QString &nome = scritte_[c];
            if (nome == QLatin1String("CODICE"))
                scrivi_.SetParam(nome, codice);
            else if (nome == QLatin1String("DATAORACREAZIONE") || nome == QLatin1String("DATAORAULTIMAMODIFICA"))
                scrivi_.SetParam(nome, QVariant());
            else
                lega(scrivi_, nome, riga, sorgente_[size_t(c)]);
        }
        scrivi_.ExecSQL();
    });
}

// The log and the statement that marks its entries work on rif; the other queries work on db. The
// log stays open as the object's cursor, and the methods below act on its current entry.
CopiaAgendaRecupero::CopiaAgendaRecupero(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif,
                                         const QDateTime &momento)
    : log_(nullptr, rif, trRif), scheda_(nullptr, db, tr), riga_(nullptr, db, tr), nuovaScheda_(nullptr, db, tr),
      inserisci_(nullptr, db, tr), modifica_(nullptr, db, tr), elimina_(nullptr, db, tr), marca_(nullptr, rif, trRif),
      generatore_(nullptr, db, tr)
{
    log_.SQL = logAgendaDa();
    log_.SetParam(QStringLiteral("MOMENTO"), momento);
    // The log must be open before the rest is set up, because the column positions and field
    // handles further down are taken from it.
    esegui(log_, [&] { log_.Open(); });
    totale_ = log_.RecordCount();
    // Returns to the first entry after the count, so that the caller starts from the beginning.
    log_.First();

    colonneRighe_ = colonne(db, tr, QStringLiteral("AGERIG"));
    colonneSchede_ = colonne(db, tr, QStringLiteral("AGETEST"));
    auto indiceLog = [&](const QString &nome) { return log_.IndiceCampo(nome); };
    scheda_.SQL = {QStringLiteral("SELECT ID"), QStringLiteral("FROM AGETEST"), QStringLiteral("WHERE"),
                   QStringLiteral("(DATA=:DATA)"), QStringLiteral("AND(CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)")};
    riga_.SQL = {QStringLiteral("SELECT IDSCHEDA,ORA,CODICESTANZA"),
                 QStringLiteral("FROM AGERIG"),
                 QStringLiteral("WHERE"),
                 QStringLiteral("(IDSCHEDA=:IDSCHEDA)"),
                 QStringLiteral("AND(ORA=:ORA)"),
                 QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")};
    nuovaScheda_.SQL = istruzioneInserimento(QStringLiteral("INSERT INTO AGETEST"), colonneSchede_);
    inserisci_.SQL = istruzioneInserimento(QStringLiteral("INSERT INTO AGERIG"), colonneRighe_);
    // a change writes the columns the log carries: one it lacks keeps its value
    for (const QString &c : colonneRighe_)
        if (c != QLatin1String("IDSCHEDA") && indiceLog("NEW_" + c) >= 0)
            modificate_ << c;
    // The key parameters get a RIF_ prefix because ORA and CODICESTANZA can occur twice with
    // different values. For an appointment moved from 9:00 to 10:00, :ORA is bound to 10:00 and
    // :RIF_ORA to 9:00; with one shared name the old row would not be found.
    modifica_.SQL = {QStringLiteral("UPDATE AGERIG SET")};
    for (int i = 0; i < modificate_.size(); ++i) {
        if (i > 0)
            modifica_.SQL << QStringLiteral(",");
        modifica_.SQL << modificate_[i] + "=:" + modificate_[i];
    }
    modifica_.SQL << QStringLiteral("WHERE") << QStringLiteral("(IDSCHEDA=:RIF_IDSCHEDA)")
                  << QStringLiteral("AND(ORA=:RIF_ORA)") << QStringLiteral("AND(CODICESTANZA=:RIF_CODICESTANZA)");
    elimina_.SQL = {QStringLiteral("DELETE FROM AGERIG"), QStringLiteral("WHERE"),
                    QStringLiteral("(IDSCHEDA=:IDSCHEDA)"), QStringLiteral("AND(ORA=:ORA)"),
                    QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")};
    generatore_.SQL = {QStringLiteral("SELECT GEN_ID(IDAGETESTCOUNTER,1) FROM RDB$DATABASE")};
    marca_.SQL = {QStringLiteral("UPDATE LOGAGENDA SET"), QStringLiteral("ELABORATO=1"),
                  QStringLiteral("WHERE ID=:ID")};
    for (IBQuery *p : {&scheda_, &riga_, &nuovaScheda_, &inserisci_, &modifica_, &elimina_, &marca_, &generatore_})
        esegui(*p, [p] { p->Prepare(); });

    // The three position lists run parallel to their column lists. A column missing from the log
    // gets a negative position, which lega turns into null; daModifica_ has none of these, because
    // modificate_ was filtered beforehand.
    for (const QString &c : colonneSchede_)
        daSchede_.push_back(indiceLog(c));
    for (const QString &c : colonneRighe_)
        daRighe_.push_back(indiceLog("NEW_" + c));
    for (const QString &c : modificate_)
        daModifica_.push_back(indiceLog("NEW_" + c));
    campi_.id = log_.FieldByName(QStringLiteral("ID"));
    campi_.operazione = log_.FieldByName(QStringLiteral("OPERAZIONE"));
    campi_.data = log_.FieldByName(QStringLiteral("DATA"));
    campi_.professionista = log_.FieldByName(QStringLiteral("CODICEPROFESSIONISTA"));
    campi_.vecchiaOra = log_.FieldByName(QStringLiteral("OLD_ORA"));
    campi_.vecchiaStanza = log_.FieldByName(QStringLiteral("OLD_CODICESTANZA"));
    campi_.nuovaOra = log_.FieldByName(QStringLiteral("NEW_ORA"));
    campi_.nuovaStanza = log_.FieldByName(QStringLiteral("NEW_CODICESTANZA"));
    campi_.cliente = log_.FieldByName(QStringLiteral("NEW_CODICECLIENTE"));
}

QVariant CopiaAgendaRecupero::CercaScheda()
{
    // Stays an invalid QVariant when db has no AGETEST row for that date and professional.
    QVariant id;
    esegui(scheda_, [&] {
        scheda_.SetParam(QStringLiteral("DATA"), campi_.data.Value());
        scheda_.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), campi_.professionista.Value());
        scheda_.Open();
        if (!scheda_.Eof())
            id = scheda_.Fields(0).Value();
        scheda_.Close();
    });
    return id;
}

bool CopiaAgendaRecupero::EsisteRiga(const QVariant &scheda, const IBField &ora, const IBField &stanza)
{
    // Hour and room come in as arguments, so the same check serves for the old position of an
    // entry as well as for the new one.
    bool esiste = false;
    esegui(riga_, [&] {
        riga_.SetParam(QStringLiteral("IDSCHEDA"), scheda);
        riga_.SetParam(QStringLiteral("ORA"), ora.Value());
        riga_.SetParam(QStringLiteral("CODICESTANZA"), stanza.Value());
        riga_.Open();
        esiste = !riga_.Eof();
        riga_.Close();
    });
    return esiste;
}

void CopiaAgendaRecupero::Elimina(const QVariant &scheda)
{
    // The row is identified by its position before the logged change. If it is not there, nothing
    // is deleted and no error is raised.
    esegui(elimina_, [&] {
        elimina_.SetParam(QStringLiteral("IDSCHEDA"), scheda);
        elimina_.SetParam(QStringLiteral("ORA"), campi_.vecchiaOra.Value());
        elimina_.SetParam(QStringLiteral("CODICESTANZA"), campi_.vecchiaStanza.Value());
        elimina_.ExecSQL();
    });
}

QVariant CopiaAgendaRecupero::NuovaScheda()
{
    QVariant id;
    // The ID is drawn first because the insert needs it and the caller gets it back for the rows.
    // Generators stand outside transactions, so a rollback leaves a gap in the numbers.
    esegui(generatore_, [&] {
        generatore_.Open();
        id = generatore_.Fields(0).Value();
        generatore_.Close();
    });
    // The values come from log columns with the same name as the AGETEST column, without the NEW_
    // prefix used for the rows.
    esegui(nuovaScheda_, [&] {
        for (int c = 0; c < colonneSchede_.size(); ++c) {
            const QString &nome = colonneSchede_[c];
            if (nome == QLatin1String("ID"))
                nuovaScheda_.SetParam(nome, id);
            else if (nome == QLatin1String("DATAORACREAZIONE"))
                nuovaScheda_.SetParam(nome, QVariant());
            else
                lega(nuovaScheda_, nome, log_, daSchede_[size_t(c)]);
        }
        nuovaScheda_.ExecSQL();
    });
    return id;
}

void CopiaAgendaRecupero::Inserisci(const QVariant &scheda, const QVariant &cliente)
{
    // The client is taken from the argument and not from NEW_CODICECLIENTE, since the same client
    // may have another code in db. The remaining columns come from the log's NEW_ values.
    esegui(inserisci_, [&] {
        for (int c = 0; c < colonneRighe_.size(); ++c) {
            const QString &nome = colonneRighe_[c];
            if (nome == QLatin1String("IDSCHEDA"))
                inserisci_.SetParam(nome, scheda);
            else if (nome == QLatin1String("CODICECLIENTE"))
                inserisci_.SetParam(nome, cliente);
            else
                lega(inserisci_, nome, log_, daRighe_[size_t(c)]);
        }
        inserisci_.ExecSQL();
    });
}

void CopiaAgendaRecupero::Modifica(const QVariant &scheda, const QVariant &cliente)
{
    // New values go into the SET part and the old hour and room into the key. IDSCHEDA is not
    // among the written columns, so a changed row stays in the same AGETEST record.
    esegui(modifica_, [&] {
        for (int c = 0; c < modificate_.size(); ++c) {
            const QString &nome = modificate_[c];
            if (nome == QLatin1String("CODICECLIENTE"))
                modifica_.SetParam(nome, cliente);
            else
                lega(modifica_, nome, log_, daModifica_[size_t(c)]);
        }
        modifica_.SetParam(QStringLiteral("RIF_IDSCHEDA"), scheda);
        modifica_.SetParam(QStringLiteral("RIF_ORA"), campi_.vecchiaOra.Value());
        modifica_.SetParam(QStringLiteral("RIF_CODICESTANZA"), campi_.vecchiaStanza.Value());
        modifica_.ExecSQL();
    });
}

void CopiaAgendaRecupero::Segna()
{
    // Written to rif, which takes the entry out of what logAgendaDa selects next time. The copied
    // row belongs to the db transaction, so the caller has to settle both together: a mark kept
    // without its copy would lose the change.
    esegui(marca_, [&] {
        marca_.SetParam(QStringLiteral("ID"), campi_.id.Value());
        marca_.ExecSQL();
    });
}

CopiaDocumentiRecupero::CopiaDocumentiRecupero(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif,
                                               const LineaRecupero &linea)
    : rif_(rif), trRif_(trRif), tabella_(QString::fromLatin1(linea.testata)), testata_(nullptr, db, tr),
      riga_(nullptr, db, tr), nuovoId_(nullptr, db, tr), righeRif_(nullptr, rif, trRif)
{
    const QString righe = QString::fromLatin1(linea.righe);
    // The columns are those of db. One that rif lacks is still listed in the insert and is bound
    // as null, unlike in CopiaClientiRecupero, which leaves it out.
    colonneTestata_ = colonne(db, tr, tabella_);
    colonneRighe_ = colonne(db, tr, righe);
    // curavel-aree: nome (the data recovery loads whole tables of every area)
    testata_.SQL = istruzioneInserimento("INSERT INTO " + tabella_, colonneTestata_);
    // curavel-aree: nome (the data recovery loads whole tables of every area)
    riga_.SQL = istruzioneInserimento("INSERT INTO " + righe, colonneRighe_);
    nuovoId_.SQL = {"SELECT GEN_ID(" + QString::fromLatin1(linea.generatore) + ",1) FROM RDB$DATABASE"};
    righeRif_.SQL = {QStringLiteral("SELECT *"), "FROM " + righe, QStringLiteral("WHERE IDFATTURA=:IDFATTURA"),
                     QStringLiteral("ORDER BY NRIGA")};
    for (IBQuery *p : {&testata_, &riga_, &nuovoId_, &righeRif_})
        esegui(*p, [p] { p->Prepare(); });
}

void CopiaDocumentiRecupero::PerDocumento(const std::vector<qint32> &ids,
                                          const std::function<void(const IBQuery &testata)> &azione)
{
    IBQuery q(nullptr, rif_, trRif_);
    q.SQL = {QStringLiteral("SELECT *"), "FROM " + tabella_, "WHERE ID IN " + elencoParametri(kLottoRecupero),
             QStringLiteral("ORDER BY DATAFATTURA,NFATTURA")};
    // the ID list is in date and number order: batches read in turn keep it
    for (size_t i = 0; i < ids.size(); i += kLottoRecupero) {
        legaLotto(q, ids, i);
        esegui(q, [&] { q.Open(); });
        // Filled when the first batch opens and reused afterwards, as the statement does not
        // change. Copia depends on it, so the header passed there must come from this loop.
        if (daTestata_.empty())
            for (const QString &c : colonneTestata_)
                daTestata_.push_back(q.IndiceCampo(c));
        for (; !q.Eof(); q.Next())
            azione(q);
        q.Close();
    }
}

QVariant CopiaDocumentiRecupero::NuovoId()
{
    QVariant id;
    // Kept apart from Copia so that the caller knows the new ID before the document is written.
    esegui(nuovoId_, [&] {
        nuovoId_.Open();
        id = nuovoId_.Fields(0).Value();
        nuovoId_.Close();
    });
    return id;
}

void CopiaDocumentiRecupero::Copia(const IBQuery &testata, const QVariant &id, const QVariant &cliente)
{
    // The header goes in before its rows, which refer to it through IDFATTURA. ID and client come
    // from the caller, and the creation time is bound as null and not carried over.
    esegui(testata_, [&] {
        for (int c = 0; c < colonneTestata_.size(); ++c) {
            const QString &nome = colonneTestata_[c];
            if (nome == QLatin1String("ID"))
                testata_.SetParam(nome, id);
            else if (nome == QLatin1String("CODICECLIENTE"))
                testata_.SetParam(nome, cliente);
            else if (nome == QLatin1String("DATAORACREAZIONE"))
                testata_.SetParam(nome, QVariant());
            else
                lega(testata_, nome, testata, daTestata_[size_t(c)]);
        }
        testata_.ExecSQL();
    });
    // Rows are read with the old ID and written with the new one: if document 57 becomes 812, the
    // query selects IDFATTURA = 57 and the inserts bind 812.
    righeRif_.SetParam(QStringLiteral("IDFATTURA"), testata.FieldByName(QStringLiteral("ID")).Value());
    esegui(righeRif_, [&] { righeRif_.Open(); });
    if (daRighe_.empty())
        for (const QString &c : colonneRighe_)
            daRighe_.push_back(righeRif_.IndiceCampo(c));
    // Each row runs in its own esegui, so a failure carries the text of the row insert. The header
    // and the rows written before it remain in the transaction, and undoing them is up to the
    // caller.
    for (; !righeRif_.Eof(); righeRif_.Next())
        esegui(riga_, [&] {
            for (int c = 0; c < colonneRighe_.size(); ++c) {
                const QString &nome = colonneRighe_[c];
                if (nome == QLatin1String("IDFATTURA"))
                    riga_.SetParam(nome, id);
                else
                    lega(riga_, nome, righeRif_, daRighe_[size_t(c)]);
            }
            riga_.ExecSQL();
        });
    righeRif_.Close();
}

} // namespace curavel
