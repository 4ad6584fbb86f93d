#pragma once
// Database components over the Firebird client: one attachment (IBDatabase),
// any number of transactions on it (IBTransaction), and queries (IBQuery)
// with SQL text lines, named parameters and a buffered bidirectional cursor.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Esito.h"
#include "platform/Importo.h"
#include "platform/RifFirebird.h"

namespace curavel {

// A database error: Firebird's status text, its SQL code and the status codes.
class IBError : public std::runtime_error {
public:
    IBError(const QString &messaggio, int sqlCode, std::vector<long> codici, int erroreSistema = 0);
    const QString &Messaggio() const { return messaggio_; }
    // The operating system's error (errno) the engine reported with a failed
    // file operation, on this machine or on the server; 0 when none.
    int ErroreSistema() const { return erroreSistema_; }
    int SQLCode() const { return sqlCode_; }
    const std::vector<long> &Codici() const { return codici_; }
    bool HaCodice(long codice) const;
    // Another transaction holds the row (update conflict, deadlock, lock
    // conflict, a wait that ran out).
    bool ConflittoLock() const;
    // The server refused the user or the password.
    bool AccessoRifiutato() const;
    // No server answered: down, not listening, unknown host, connection lost.
    bool ServerNonRaggiungibile() const;
    // The statement was stopped on request (IBDatabase::AnnullaIstruzione).
    bool Annullata() const;

private:
    QString messaggio_;
    int sqlCode_;
    std::vector<long> codici_;
    int erroreSistema_ = 0;
};

// Any exception that is a database error of a server no longer answering:
// what a catch of std::exception passes on to the window's command wrapper.
bool ServerNonRaggiungibile(const std::exception &e);

// How many times a call on an open attachment of this process found its
// server gone (IBError::ServerNonRaggiungibile), caught or not: whoever runs
// a piece of work compares it before and after, to learn of a loss that a
// routine inside swallowed.
int CollegamentiPersi();

// Points the client at the installation's files unless the environment already
// names them: FIREBIRD at the folder firebird/ beside libCuravelF.so (our
// firebird.conf, Classic mode), FIREBIRD_LOCK at fblock/ beside it; the lock
// folder, ours or the session's, made when missing; TZ at the system's zone
// file, so that reading local times does not look the zone up again for each
// value. Must run before the first database
// call. False, after telling the user, when the lock folder cannot be made:
// the caller opens nothing, and the layer refuses to open any database.
bool ImpostaAmbienteFirebird();

// Makes the engine's lock folder when missing; false, after telling the user,
// when it cannot be made or written.
bool PreparaCartellaBlocchi(const QString &cartella);

// The options of a transaction, as the engine's parameter block names them.
enum class OpzioneTransazione {
    Concurrency, // snapshot
    Consistency, // snapshot, tables locked
    ReadCommitted,
    RecVersion,   // read committed: the last committed version
    NoRecVersion, // read committed: wait for (or fail on) an uncommitted version
    NoWait,       // a lock conflict fails at once
    Wait,
    Read,
    Write,
};

// The options of a transaction, in order, written with the enum
// ({OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait}): a misspelt
// option does not compile.
class OpzioniTransazione {
public:
    OpzioniTransazione() = default;
    OpzioniTransazione(std::initializer_list<OpzioneTransazione> opzioni) : opzioni_(opzioni) {}

    // The engine's name of an option, for messages.
    static QString Nome(OpzioneTransazione o);

    bool isEmpty() const { return opzioni_.empty(); }
    int size() const { return int(opzioni_.size()); }
    bool contains(OpzioneTransazione o) const;
    void clear() { opzioni_.clear(); }
    OpzioniTransazione &operator<<(OpzioneTransazione o)
    {
        opzioni_.push_back(o);
        return *this;
    }
    auto begin() const { return opzioni_.begin(); }
    auto end() const { return opzioni_.end(); }
    QStringList Nomi() const;

    friend bool operator==(const OpzioniTransazione &a, const OpzioniTransazione &b) = default;

private:
    std::vector<OpzioneTransazione> opzioni_;
};

class IBTransaction;
class IBQuery;

class IBDatabase : public QObject {
    Q_OBJECT
public:
    explicit IBDatabase(QObject *owner = nullptr);
    ~IBDatabase() override;

    QString DatabaseName; // a file path, or server:path
    QStringList Params; // user_name=..., password=..., lc_ctype=... ; for creation USER "x", PASSWORD "x", PAGE_SIZE n
    int SQLDialect = 3;
    bool LoginPrompt = false;

    void SetDefaultTransaction(IBTransaction *t) { defaultTransaction_ = t; }
    IBTransaction *DefaultTransaction() const { return defaultTransaction_; }

    void Open();  // throws IBError
    void Close(); // rolls back open transactions
    bool Connected() const { return att_.get() != nullptr; }
    void CreateDatabase(); // creates DatabaseName with Params; stays connected. Throws IBError.
    // Connects; a failure answers the engine's error as an error message.
    Esito TryOpen();

    // Attachments open in this process, for the checks that nothing is left open.
    static int AttachmentAperti();

    // Stops the statement that a query waited on runs on this attachment
    // (IBQuery::OpenInAttesa): called from the waiting thread's events, a
    // stop button; the statement then fails with IBError::Annullata().
    // Nothing when no statement is waited on.
    void AnnullaIstruzione();
    bool IstruzioneInAttesa() const { return attese_ > 0; }
    // Used by the queries: `lavoro`, the engine's calls of one statement, run
    // through AttendiLavoro, AnnullaIstruzione stopping it meanwhile, and so
    // does the application quitting.
    void Attendi(const std::function<void()> &lavoro);

    // Used by the components.
    void registra(IBTransaction *t);
    void deregistra(IBTransaction *t);
    void registra(IBQuery *q);
    void deregistra(IBQuery *q);

private:
    // The engine's attachment is the layer's own: a statement run on it
    // directly would pass the guards (a COMMIT RETAIN under an open write).
    friend class IBTransaction;
    friend class IBQuery;
    friend struct AccessoMotore; // the tests' support: an engine's plan
    friend class LetturaRiusata;
    Firebird::IAttachment *Attachment() const { return att_.get(); }
    void attacca(bool crea);
    // LetturaRiusata's queries, by text: their statements are freed as the
    // attachment closes (as every query's) and prepared again at the next use.
    IBQuery &queryRiusata(const QStringList &sql);
    std::map<QString, std::unique_ptr<IBQuery>> riusate_;
    RifFirebird<Firebird::IAttachment> att_;
    IBTransaction *defaultTransaction_ = nullptr;
    std::vector<IBTransaction *> transazioni_;
    std::vector<IBQuery *> query_;
    int attese_ = 0;     // statements waited on now
    bool fermo_ = false; // a stop asked while they run
    QString valoreParametro(const QString &nome) const;
    void inviaFermo();
};

class IBTransaction : public QObject {
    Q_OBJECT
public:
    ~IBTransaction() override;

    OpzioniTransazione Params;
    // With Wait: the seconds a wait for another's lock may last (0: as long
    // as the holder lives).
    int LockTimeout = 0;
    // Called after each statement other than a read run in it (ExecSQL): the
    // tests put a failure between two writes of a unit of work.
    std::function<void()> DopoScrittura;

    void SetDefaultDatabase(IBDatabase *db);
    IBDatabase *DefaultDatabase() const { return db_; }

    bool InTransaction() const { return tra_.get() != nullptr; }
    // A GuardiaScrittura open on it: a write not yet ended.
    bool InScrittura() const { return guardie_ > 0; }
    bool Active() const { return InTransaction(); }
    // Starts the transaction when it is not running.
    void Assicura();
    // A savepoint of the running transaction; going back to it undoes what
    // came after and keeps what came before.
    void Savepoint(const char *nome);
    void RollbackToSavepoint(const char *nome);
    void ReleaseSavepoint(const char *nome);

    void registra(IBQuery *q);
    void deregistra(IBQuery *q);
    void scollega(); // database closing

protected:
    explicit IBTransaction(QObject *owner, IBDatabase *db);
    // Ending a transaction is its owner's (TransazionePropria): one handed
    // out as IBTransaction * binds, reads and writes under a guard, and
    // cannot end or restart what its holder did not begin.
    void StartTransaction();
    // While a GuardiaScrittura is open on the transaction its end is the
    // guard's: a commit by hand is refused (IBError), and both dooms the
    // guard, which then only rolls back.
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();

private:
    friend class GuardiaScrittura;
    friend class IBDatabase; // closing rolls back what is still open
    friend class IBQuery;
    friend struct AccessoMotore;
    // the engine's transaction, for the layer's statements alone (see Attachment())
    Firebird::ITransaction *Handle() const { return tra_.get(); }
    void fineAMano(bool conferma);
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    void chiudiQuery();
    void istruzione(const QByteArray &sql);
    IBDatabase *db_ = nullptr;
    int guardie_ = 0;         // the write guards not yet ended on this transaction
    bool condannata_ = false; // an inner guard rolled back: the outer ones may not commit
    RifFirebird<Firebird::ITransaction> tra_;
    std::vector<IBQuery *> query_;
};

// The transaction as its owner holds it: the class that begins it declares
// this type and alone may end or restart it; others get it as IBTransaction *.
// The handle is a virtual base with no metaobject of this type, so no cast
// reaches the owner from it: static_cast (a template's, static_pointer_cast)
// cannot cast down a virtual base, and qobject_cast wants a Q_OBJECT.
class TransazionePropria final : public virtual IBTransaction {
public:
    explicit TransazionePropria(QObject *owner = nullptr, IBDatabase *db = nullptr) : IBTransaction(owner, db) {}
    using IBTransaction::Commit;
    using IBTransaction::CommitRetaining;
    using IBTransaction::Rollback;
    using IBTransaction::RollbackRetaining;
    using IBTransaction::StartTransaction;
};

class IBQuery;

// One field of the current record of an open query.
class IBField {
public:
    IBField(const IBQuery *q, int indice) : q_(q), i_(indice) {}
    QString FieldName() const;
    bool IsNull() const;
    // Null for NULL; an Importo for NUMERIC/DECIMAL up to four decimals.
    QVariant Value() const;
    QString AsString() const; // in the library's formats; empty for NULL
    int AsInteger() const;    // 0 for NULL
    qint64 AsInt64() const;
    // Measures and floating columns only: an amount reads as AsImporto.
    double AsFloat() const;
    // Exact for NUMERIC and DECIMAL columns (read from the scaled integer);
    // a zero amount for NULL. A column with more than four decimals reads
    // only when its value has none beyond the fourth (IBError otherwise).
    Importo AsImporto() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    int DataType() const; // Firebird SQL type without the null bit
    int Index() const { return i_; }

private:
    const IBQuery *q_;
    int i_;
};

class IBQuery : public QObject {
    Q_OBJECT
public:
    explicit IBQuery(QObject *owner = nullptr, IBDatabase *db = nullptr, IBTransaction *tr = nullptr);
    ~IBQuery() override;

    QStringList SQL;
    // Statements whose ":name" are procedure variables (triggers, EXECUTE BLOCK)
    // are not parsed for parameters; false turns parsing off for any text.
    bool ParamCheck = true;
    // Rows read only forwards (First, then Next), as a long read written out
    // row by row: only the current row is kept. Set before Open.
    bool SoloAvanti = false;
    // Where a failed statement leaves "Errore.sql"; empty: the current folder.
    QString CartellaErrore;
    // A list opened on a row in its middle (the data grid's ApriSuChiave):
    // a second statement over the same columns giving the rows that come
    // before the first one's, nearest first. Run, on the query's transaction
    // and with its parameters, by the first PreparaPrecedenti after Open.
    QStringList SQLPrecedenti;
    // A list read as a chain of statements over the same columns (one sorted
    // on a joined table's column, which the engine reads by an index only a
    // stretch at a time): when the rows of one end, Seguito gives the
    // statement of the next stretch with its parameters, or none at the
    // list's end. Taken by the next Open, as SQLPrecedenti; SeguitoPrecedenti
    // is the same for the rows of SQLPrecedenti.
    struct Tratto {
        QStringList sql;
        std::map<QString, QVariant> parametri;
    };
    using FnSeguito = std::function<std::optional<Tratto>()>;
    FnSeguito Seguito, SeguitoPrecedenti;

    void SetDatabase(IBDatabase *db);
    void SetTransaction(IBTransaction *tr);
    IBDatabase *Database() const { return db_; }
    IBTransaction *Transaction() const { return tr_; }

    // Parameters by name (case-insensitive); a null QVariant binds NULL.
    // A text longer than its target column is refused before the statement is
    // sent (IBError naming the parameter); texts bound to BLOBs go whole.
    // Doubles and amounts bound to NUMERIC/DECIMAL are rounded half away from
    // zero to the column's decimals.
    void SetParam(const QString &nome, const QVariant &valore);
    void SetParam(const QString &nome, const Importo &valore);
    QStringList NomiParametri();
    void ClearParams();
    // The values bound so far, by upper-case name.
    const std::map<QString, QVariant> &ValoriParametri() const { return valoriParam_; }

    void Prepare();
    // The engine's plan of the statement, prepared when needed.
    QString Piano();
    void Open();    // SELECT (or a statement returning rows)
    void ExecSQL(); // anything else; the transaction is started when needed
    void Close();
    // Open with the engine's work, the execution and the fetch of the first
    // `righe` rows, in a worker while this thread processes its events
    // (AttendiLavoro): the window stays alive, and the database's
    // AnnullaIstruzione stops the statement. Nothing else may use this query,
    // its transaction or its database until it returns.
    void OpenInAttesa(int righe = 0);
    // The rows still to come fetched the same way, all of them.
    void PrelevaTuttoInAttesa();
    bool Active() const { return aperta_; }
    // The rows the last ExecSQL touched. An error of the engine met asking
    // (the connection lost since) is thrown, at each ask, never read as 0.
    qint64 RowsAffected() const;
    QString TestoSQL() const { return SQL.join("\r\n"); }
    // The text with the values bound so far written in as literals, as the
    // statement would read had it been built as text; unbound names stay.
    QString TestoConValori() const;
    // Writes TestoConValori() to "Errore.sql". A statement that fails to
    // prepare, open or execute writes it by itself; this is for a statement
    // the caller counts as failed though the engine took it (no row touched).
    void ScriviErrore() const;

    // Cursor.
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    void First();
    void Next();
    void Prior();
    void Last();
    int RecNo() const { return pos_ + 1; } // 1-based; 0 on an empty set
    bool MoveTo(int riga);                 // 0-based; false past the end
    int RecordCount();                     // fetches every row
    int FetchedCount() const { return nRighe_; }
    bool FetchedAll() const { return !cursore_ && !seguito_; }
    // Whether SQLPrecedenti may still give rows.
    bool HaPrecedenti() const { return !precedentiFiniti_; }
    // Reads up to `righe` rows of SQLPrecedenti and keeps them aside;
    // answers how many are aside (fewer at the list's start).
    int PreparaPrecedenti(int righe);
    // Puts the rows kept aside before the rows held, in the list's order:
    // the number of every row held, the current one's too, grows by as many.
    void InserisciPrecedenti();
    // The held row `riga` replaced by the current row of `da`, a statement
    // of the same columns (the row read again by its key); false when their
    // columns differ.
    bool SostituisciRiga(int riga, const IBQuery &da);
    // Finds the first row whose fields equal the values; case-insensitive and
    // partial (prefix) matching when asked. Moves there when found.
    bool Locate(const QStringList &campi, const QVariantList &valori, bool caseInsensitive = false,
                bool parziale = false);

    int FieldCount() const { return int(colonne_.size()); }
    IBField Fields(int i) const { return IBField(this, i); }
    IBField FieldByName(const QString &nome) const; // throws IBError when absent
    int IndiceCampo(const QString &nome) const;     // -1 when absent
    QStringList NomiCampi() const;

    // Value of any fetched row (for table models).
    QVariant ValoreRiga(int riga, int colonna);

    struct Colonna {
        QString nome;
        QString relazione;
        int tipo = 0, sottotipo = 0, scala = 0, lunghezza = 0, charset = 0;
        unsigned offset = 0, offsetNull = 0;
        unsigned posto = 0; // where the value lies in a kept row
    };
    const std::vector<Colonna> &Colonne() const { return colonne_; }
    const QVariant &valoreCorrente(int i) const;
    // A text column's bytes in the current row, as read (UTF-8, a CHAR's
    // blanks dropped), for whoever copies many texts without making each a
    // QString; none when NULL, binary or not a text.
    std::optional<QByteArrayView> TestoCorrente(int i) const;

    void transazioneChiusa(); // the transaction ended: cursor gone
    void databaseChiuso();
    void databaseDistrutto();

private:
    friend class IBField;
    // What the statement expects of one parameter, read once when prepared.
    struct InfoParametro {
        unsigned tipo = 0, lunghezza = 0, charset = 0;
        int scala = 0;
    };
    // How one parameter travels in the message this execution sends.
    struct FormaParametro {
        unsigned tipo = 0, lunghezza = 0, charset = 0;
        int scala = 0;
        friend bool operator==(const FormaParametro &, const FormaParametro &) = default;
    };
    // What one parameter sends, worked out before the message is written.
    struct ValoreParametro {
        const QVariant *valore = nullptr;
        qint64 intero = 0;
        double doppio = 0;
        QByteArray testo;
    };
    void preparaSeServe();
    void apri(bool inAttesa, int righe);
    // A copy of the current row of `da` (a statement of the same columns) in this query's blocks.
    unsigned char *copiaRiga(const IBQuery &da);
    void rilascia();
    void senzaTransazione() const;
    Firebird::IMessageMetadata *bindParametri();
    void formaParametro(size_t i);
    void costruisciMessaggio();
    void scriviParametro(size_t i);
    bool prelevaRiga();
    // The next row of the chain's statements (Seguito), after the rows held.
    bool prelevaDalSeguito();
    // Whether `altra`'s rows lie as this query's do (a row copied as it is).
    bool stessaForma(const IBQuery &altra) const;
    // Room for a new row of a query read only forwards: the last row goes.
    void soloLUltima();
    void aggiungiRiga();
    unsigned char *spazioRiga(size_t dim);
    void svuotaRighe();
    // A NUMERIC/DECIMAL column's scaled integer in the current row; none when NULL or not scaled.
    std::optional<qint64> scalatoCorrente(int i) const;
    void leggiColonne();
    void leggiParametri();
    [[noreturn]] void fallito(const IBError &e);

    IBDatabase *db_ = nullptr;
    IBTransaction *tr_ = nullptr;
    RifFirebird<Firebird::IStatement> stmt_;
    RifFirebird<Firebird::IResultSet> cursore_;
    RifFirebird<Firebird::IMessageMetadata> outMeta_;
    QStringList sqlPreparato_; // the text as prepared, compared on each execution
    bool paramCheckPreparato_ = true;
    std::vector<QString> nomiParam_;          // by position
    std::map<QString, QVariant> valoriParam_; // by upper-case name
    // The input message is built once and reused while the parameters keep their forms.
    RifFirebird<Firebird::IMessageMetadata> inMetaOrig_;
    std::vector<InfoParametro> infoParam_;
    RifFirebird<Firebird::IMessageMetadata> inMeta_;
    std::vector<FormaParametro> formaMessaggio_, formaNuova_;
    std::vector<unsigned> offsetIn_, offsetNullIn_;
    std::vector<unsigned char> bufferIngresso_;
    std::vector<ValoreParametro> pronti_;
    std::vector<Colonna> colonne_;
    std::vector<unsigned char> bufferUscita_;
    // Fetched rows are kept as the engine's bytes, not as values: a value is
    // made when someone reads it, so a row nobody reads costs one copy. A kept
    // row starts with a null flag per column, then each fixed-size value at its
    // column's `posto`, each text as its start and length there and its bytes
    // after the fixed part; BLOBs are read at the fetch (their transaction may
    // not outlive the row) and kept in blob_, the row holding the index.
    // Rows lie in blocks that never move, righe_ pointing at each.
    unsigned fisso_ = 0;              // bytes of a row's fixed part
    std::vector<unsigned> variabili_; // the text columns
    std::vector<unsigned char *> righe_;
    std::vector<std::unique_ptr<unsigned char[]>> blocchi_;
    size_t liberoBlocco_ = 0, dimBlocco_ = 0;
    std::deque<QVariant> blob_;
    int nRighe_ = 0;
    // SQLPrecedenti's statement, its rows read one at a time, and the rows
    // copied from it not yet put before the others (nearest first)
    std::unique_ptr<IBQuery> precedenti_;
    // the chain this opening took, and the statement of its stretch now read
    FnSeguito seguito_;
    std::unique_ptr<IBQuery> seguente_;
    std::vector<unsigned char *> inAttesa_;
    bool precedentiFiniti_ = true;
    // The values of the current row made so far, for IBField's references.
    mutable std::vector<QVariant> correnti_;
    mutable std::vector<bool> fatti_;
    mutable int rigaCorrenti_ = -1;
    unsigned tipoIstruzione_ = 0;
    int pos_ = -1;
    bool eof_ = true, bof_ = true, aperta_ = false;
    // Asked of the engine only when someone wants it.
    mutable qint64 righeToccate_ = 0;
    mutable bool righeDaChiedere_ = false;
    mutable std::optional<IBError> erroreRighe_;
    void chiediRighe() const;
    size_t posto(int riga) const { return SoloAvanti ? 0 : size_t(riga); }
    QVariant valore(int riga, int colonna) const;
};

// A read in a snapshot of its own: a private transaction (by default
// concurrency, no wait), started here, and a query on it. The snapshot ends
// with the object, committed, or rolled back when a throw leaves the scope:
// no transaction stays open behind a read.
class LetturaIsolata {
public:
    using Parametri = std::vector<std::pair<QString, QVariant>>;
    explicit LetturaIsolata(IBDatabase *db,
                            OpzioniTransazione opzioni = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
    ~LetturaIsolata();
    LetturaIsolata(const LetturaIsolata &) = delete;
    LetturaIsolata &operator=(const LetturaIsolata &) = delete;

    // Sets the query's text and parameters and opens it; the query, to read.
    IBQuery &Apri(const QStringList &sql, const Parametri &parametri = {});
    IBQuery &Query() { return q_; }
    IBTransaction &Transazione() { return tr_; }

private:
    TransazionePropria tr_;
    IBQuery q_;
    int eccezioni_;
};

// A look-up run at every move (a decoding beside a code): its statement is
// prepared once per attachment and text and kept, since an attachment's
// statement runs in any of its transactions; each read runs in the
// transaction given, so it sees what is committed then as a new statement
// would. The query is closed and leaves the transaction with the object.
class LetturaRiusata {
public:
    LetturaRiusata(IBDatabase *db, IBTransaction *tr, const QStringList &sql);
    ~LetturaRiusata();
    LetturaRiusata(const LetturaRiusata &) = delete;
    LetturaRiusata &operator=(const LetturaRiusata &) = delete;

    // Binds the parameters and opens the query; the query, to read.
    IBQuery &Apri(const LetturaIsolata::Parametri &parametri);

private:
    IBQuery &q_;
};

// The transaction of a window's list of its own, read committed and read
// only: each opening of the list reads what is committed then, another
// workstation's changes among them, and restarting it (RiavviaTransazione)
// ends no list of another window on the same connection, the caller's of a
// window opened on its caller's context among them.
TransazionePropria *TransazioneLista(QObject *owner, IBDatabase *db);

// A write on a transaction the caller holds, ended on every path: Conferma()
// commits it; leaving the scope without Conferma() (an exception, an early
// return) rolls it back, and a rollback that fails is swallowed, since a lost
// connection may be why the scope is left. Retaining ends keep the
// transaction open, as a window's datasets need; closing ends end it.
// A guard made while another, not yet ended, guards the same transaction
// joins it: its Conferma commits nothing, the outermost's commits the whole.
// Its rollback ends the whole transaction's work, as any rollback does, and
// dooms the guards around it: their Conferma rolls back whatever they wrote
// since and throws, so that no part of a write is committed without the rest.
//
//     GuardiaScrittura g(tr);
//     q->ExecSQL();
//     g.Conferma();
class GuardiaScrittura {
public:
    enum class Fine { Trattenendo, Chiudendo };
    // Starts the transaction when it is not running.
    explicit GuardiaScrittura(IBTransaction *tr, Fine fine = Fine::Trattenendo);
    ~GuardiaScrittura();
    GuardiaScrittura(const GuardiaScrittura &) = delete;
    GuardiaScrittura &operator=(const GuardiaScrittura &) = delete;

    void Conferma();
    // Rolls back now, for a write refused without an exception.
    void Annulla();
    IBTransaction *Transazione() const { return tr_; }
    // Joined to an outer guard of the same transaction.
    bool Interna() const { return interna_; }

private:
    void finisci();
    IBTransaction *tr_;
    Fine fine_;
    bool finita_ = false;
    bool interna_;
};

// Ends the transaction, giving up what it held (its locks, its snapshot), and
// starts it again: the new snapshot sees what others have committed.
void RiavviaTransazione(TransazionePropria *tr);

// Runs `lavoro` in a worker thread of its own while this thread runs its event
// loop, so that a window waiting on a long statement repaints and takes its
// events (a stop among them); the work's exception is thrown here once it
// ends. The work only waits on an engine: it touches no widget and nothing
// that this thread may use meanwhile, and the caller keeps its window from
// starting anything else on what the work uses until this returns. Without
// an application the work runs here. When the application quits meanwhile
// (its exit leaves this loop too) `ferma` stops the work, called again until
// the work ends; without it the wait lasts as long as the work.
void AttendiLavoro(const std::function<void()> &lavoro, const std::function<void()> &ferma = {});

// Runs a DDL script: statements end with ";" (or the terminator set by SET TERM),
// comments are skipped; each statement commits on its own.
void EseguiScriptSQL(IBDatabase &db, const QString &testo);

} // namespace curavel
