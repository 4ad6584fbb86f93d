#include "query/SQLParadox.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <utility>

#include "foundation/ModelloQuery.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

namespace {

struct ChiudiDb {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct ChiudiStmt {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, ChiudiDb>;
using Stmt = std::unique_ptr<sqlite3_stmt, ChiudiStmt>;

QString erroreSqlite(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// A typed query only reads: its tables, SQLite's functions, a recursive
// WITH. Anything else (ATTACH and VACUUM INTO writing files anywhere, a
// pragma, a write, a new table, a library loaded by load_extension) is
// refused while it is compiled. What was refused is kept in the int given,
// so that the reason is ours: a pragma's table (pragma_journal_mode('wal'))
// fails to compile with SQLite's own "not authorized", and load_extension
// would fail only when it runs, with the same words.
enum Negata { Niente, Scrittura, Estensione };

int soloLettura(void *negata, int azione, const char *, const char *nome, const char *, const char *)
{
    switch (azione) {
    case SQLITE_FUNCTION:
        if (nome && sqlite3_stricmp(nome, "load_extension") == 0) {
            *static_cast<int *>(negata) = Estensione;
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    default:
        if (*static_cast<int *>(negata) == Niente)
            *static_cast<int *>(negata) = Scrittura;
        return SQLITE_DENY;
    }
}

// The typed statement compiled under soloLettura; null, with the reason, when
// it is refused, does not compile or is followed by another statement (never
// left out unseen: the whole text runs, or nothing).
Stmt preparaLettura(sqlite3 *db, const QByteArray &sql, QString &errore)
{
    int negata = Niente;
    sqlite3_set_authorizer(db, soloLettura, &negata);
    sqlite3_stmt *s = nullptr;
    const char *coda = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &s, &coda);
    Stmt st(s);
    bool rifiutata = rc == SQLITE_AUTH || (rc != SQLITE_OK && negata != Niente);
    bool altra = false;
    // what follows may be only blanks, semicolons and comments, which compile to no statement
    while (rc == SQLITE_OK && st && coda && *coda && !altra) {
        sqlite3_stmt *dopo = nullptr;
        const int rcDopo = sqlite3_prepare_v2(db, coda, -1, &dopo, &coda);
        altra = rcDopo != SQLITE_OK || dopo;
        rifiutata = rcDopo == SQLITE_AUTH || (rcDopo != SQLITE_OK && negata != Niente) ||
                    (dopo && !sqlite3_stmt_readonly(dopo));
        sqlite3_finalize(dopo);
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    // VACUUM, which writes a file of its own with INTO, is never shown to the authorizer:
    // a statement that writes says so too
    rifiutata = rifiutata || (rc == SQLITE_OK && st && !sqlite3_stmt_readonly(st.get()));
    if (rifiutata)
        errore = negata == Estensione ? MsgEstensioneParadox : MsgScritturaParadox;
    else if (rc != SQLITE_OK || !st)
        errore = erroreSqlite(db);
    else if (altra)
        errore = MsgPiuIstruzioniParadox;
    else
        return st;
    return {};
}

// Each Paradox type declares a name of its own, which keeps SQLite's
// affinity and lets the answer tell its columns' types again.
const std::pair<TipoCampoParadox, const char *> g_tipi[] = {
    {TipoCampoParadox::Alfa, "TEXT"},         {TipoCampoParadox::Memo, "MEMO_TEXT"},
    {TipoCampoParadox::Data, "DATE"},         {TipoCampoParadox::DataOra, "TIMESTAMP"},
    {TipoCampoParadox::Ora, "TIME"},          {TipoCampoParadox::Breve, "SMALLINT"},
    {TipoCampoParadox::Lungo, "INTEGER"},     {TipoCampoParadox::AutoIncremento, "AUTOINC_INTEGER"},
    {TipoCampoParadox::Byte, "BYTE_INTEGER"}, {TipoCampoParadox::Logico, "LOGICAL_INTEGER"},
    {TipoCampoParadox::Valuta, "MONEY_REAL"}, {TipoCampoParadox::Numero, "REAL"},
    {TipoCampoParadox::BCD, "BCD_REAL"},      {TipoCampoParadox::Blob, "BLOB"}};

QString tipoSqlite(TipoCampoParadox t)
{
    for (const auto &[tipo, nome] : g_tipi)
        if (tipo == t)
            return QString::fromLatin1(nome);
    return QStringLiteral("TEXT");
}

void lega(sqlite3_stmt *s, int i, const QVariant &v, TipoCampoParadox t)
{
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(s, i);
        return;
    }
    switch (t) {
    case TipoCampoParadox::Data: {
        const QByteArray b = v.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case TipoCampoParadox::DataOra: {
        const QByteArray b = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case TipoCampoParadox::Ora: {
        const QByteArray b = v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case TipoCampoParadox::Breve:
    case TipoCampoParadox::Lungo:
    case TipoCampoParadox::AutoIncremento:
    case TipoCampoParadox::Byte:
    case TipoCampoParadox::Logico: sqlite3_bind_int64(s, i, v.toLongLong()); return;
    case TipoCampoParadox::Valuta:
    case TipoCampoParadox::Numero: sqlite3_bind_double(s, i, v.toDouble()); return;
    case TipoCampoParadox::BCD: {
        // an exact decimal (a Paradox BCD's text, a NUMERIC's Importo) goes in
        // as its digits: SQLite reads them into the column as it reads a
        // typed number, and no double of ours stands between
        const QByteArray b =
            (v.metaType() == QMetaType::fromType<Importo>() ? v.value<Importo>().NumeroSQL() : v.toString().trimmed())
                .toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case TipoCampoParadox::Blob: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

void esegui(sqlite3 *db, const QString &sql)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        const QString e = QString::fromUtf8(msg ? msg : "");
        sqlite3_free(msg);
        throw ParadoxError(e);
    }
}

// Copies rows into the SQLite table `nome`.
void caricaRighe(sqlite3 *db, const QString &nome, const QStringList &campi, const std::vector<TipoCampoParadox> &tipi,
                 int righe, const std::function<const QVariant &(int riga, int campo)> &valore)
{
    QStringList colonne, segnaposto;
    for (int c = 0; c < campi.size(); ++c) {
        colonne << '"' + QString(campi[c]).replace('"', QStringLiteral("\"\"")) + QStringLiteral("\" ") +
                       tipoSqlite(tipi[size_t(c)]);
        segnaposto << QStringLiteral("?");
    }
    esegui(db, QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(nome, colonne.join(QStringLiteral(", "))));
    sqlite3_stmt *grezzo = nullptr;
    // curavel-aree: sql (the query tool's local SQL over Paradox tables)
    const QByteArray ins = QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(nome, segnaposto.join(',')).toUtf8();
    if (sqlite3_prepare_v2(db, ins.constData(), -1, &grezzo, nullptr) != SQLITE_OK)
        throw ParadoxError(erroreSqlite(db));
    Stmt s(grezzo);
    esegui(db, QStringLiteral("BEGIN"));
    for (int r = 0; r < righe; ++r) {
        for (int c = 0; c < campi.size(); ++c)
            lega(s.get(), c + 1, valore(r, c), tipi[size_t(c)]);
        if (sqlite3_step(s.get()) != SQLITE_DONE)
            throw ParadoxError(erroreSqlite(db));
        sqlite3_reset(s.get());
    }
    // curavel-aree: fine (SQLite's own transaction around a local table's load)
    esegui(db, QStringLiteral("COMMIT"));
}

// Copies a Paradox table into the SQLite table `nome`.
void carica(sqlite3 *db, const QString &percorso, const QString &nome)
{
    TabellaParadox::LeggiRighe(percorso, [&](const std::vector<CampoParadox> &campiTabella, const auto &righe) {
        QStringList campi;
        std::vector<TipoCampoParadox> tipi;
        for (const CampoParadox &c : campiTabella) {
            campi << c.nome;
            tipi.push_back(c.tipo);
        }
        caricaRighe(db, nome, campi, tipi, int(righe.size()),
                    [&](int r, int c) -> const QVariant & { return righe[size_t(r)][size_t(c)]; });
    });
}

QString percorsoTabella(const QString &riferimento, const QString &cartella)
{
    const QString &r = riferimento;
    const bool assoluto = r.startsWith('/') || r.startsWith('\\') || r.contains(':');
    QString p = assoluto ? PercorsoParadox(r) : PercorsoParadox(cartella, QString(), r);
    if (QFileInfo(p).isFile())
        return p;
    p = assoluto ? PercorsoParadox(r + QStringLiteral(".DB"))
                 : PercorsoParadox(cartella, QString(), r + QStringLiteral(".DB"));
    return QFileInfo(p).isFile() ? p : QString();
}

// 'mm/dd/yyyy' (or a two-digit year) as 'yyyy-mm-dd'; anything else unchanged.
QString dataIso(const QString &letterale)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const auto m = re.match(letterale);
    if (!m.hasMatch())
        return {};
    int anno = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        anno += anno < 50 ? 2000 : 1900;
    const QDate d(anno, m.captured(1).toInt(), m.captured(2).toInt());
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// The end of a quoted text starting at i (the index after its closing quote).
int dopoVirgolette(const QString &s, int i)
{
    const int f = s.indexOf(s.at(i), i + 1);
    return f < 0 ? int(s.size()) : f + 1;
}

// EXTRACT(part FROM x), which the local SQL knows and SQLite does not, as
// the number strftime gives for the part.
QString traduciExtract(const QString &s)
{
    static const std::pair<const char *, const char *> parti[] = {{"YEAR", "%Y"},   {"MONTH", "%m"},  {"DAY", "%d"},
                                                                  {"HOUR", "%H"},   {"MINUTE", "%M"}, {"SECOND", "%S"},
                                                                  {"WEEKDAY", "%w"}};
    QString out;
    for (int i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (c == '\'' || c == '"') {
            const int f = dopoVirgolette(s, i);
            out += s.mid(i, f - i);
            i = f;
            continue;
        }
        const bool inizioParola = c.isLetter() && (i == 0 || !(s.at(i - 1).isLetterOrNumber() || s.at(i - 1) == '_'));
        if (inizioParola && s.mid(i, 7).compare(QLatin1String("EXTRACT"), Qt::CaseInsensitive) == 0 &&
            (i + 7 >= s.size() || !(s.at(i + 7).isLetterOrNumber() || s.at(i + 7) == '_'))) {
            static const QRegularExpression testa(QStringLiteral("^EXTRACT\\s*\\(\\s*([A-Za-z]+)\\s+FROM\\s"),
                                                  QRegularExpression::CaseInsensitiveOption);
            const auto m = testa.match(s.mid(i));
            const char *formato = nullptr;
            if (m.hasMatch())
                for (const auto &[parte, f] : parti)
                    if (m.captured(1).compare(QLatin1String(parte), Qt::CaseInsensitive) == 0)
                        formato = f;
            if (formato) {
                // the expression runs to the parenthesis that closes EXTRACT(
                int k = i + int(m.capturedLength());
                const int inizio = k;
                int profondita = 0;
                while (k < s.size()) {
                    const QChar x = s.at(k);
                    if (x == '\'' || x == '"') {
                        k = dopoVirgolette(s, k);
                        continue;
                    }
                    if (x == '(')
                        ++profondita;
                    else if (x == ')' && profondita-- == 0)
                        break;
                    ++k;
                }
                if (k < s.size()) {
                    out += QStringLiteral("CAST(strftime('") + QLatin1String(formato) + QStringLiteral("', ") +
                           traduciExtract(s.mid(inizio, k - inizio)) + QStringLiteral(") AS INTEGER)");
                    i = k + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

bool precedutoDaTabella(const QString &s, int i)
{
    // FROM or JOIN before it, opening parentheses and blanks between
    int k = i - 1;
    while (k >= 0 && (s.at(k).isSpace() || s.at(k) == '('))
        --k;
    const int fine = k + 1;
    while (k >= 0 && s.at(k).isLetter())
        --k;
    const QString parola = s.mid(k + 1, fine - k - 1).toUpper();
    return parola == QLatin1String("FROM") || parola == QLatin1String("JOIN");
}

QString identificatoreSql(const QString &nome)
{
    return '"' + QString(nome).replace('"', QStringLiteral("\"\"")) + '"';
}

// A statement joining selections (UNION, INTERSECT, EXCEPT): its columns take
// the declared type of the first selection while the others' values keep
// theirs, so a table declared like its columns would change them.
bool sqlComposta(const QString &s)
{
    for (int i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (c == '\'' || c == '"' || c == '`') {
            i = dopoVirgolette(s, i);
            continue;
        }
        if (c == '[') {
            const int f = s.indexOf(']', i);
            i = f < 0 ? int(s.size()) : f + 1;
            continue;
        }
        if (c.isLetter() || c == '_') {
            int f = i;
            while (f < s.size() && (s.at(f).isLetterOrNumber() || s.at(f) == '_'))
                ++f;
            const QString parola = s.mid(i, f - i).toUpper();
            if (parola == QLatin1String("UNION") || parola == QLatin1String("INTERSECT") ||
                parola == QLatin1String("EXCEPT"))
                return true;
            i = f;
            continue;
        }
        ++i;
    }
    return false;
}

// Whether the statement reads the table at `percorso` (a clean path), as the
// rewriting of Apri finds the tables it names.
bool leggeTabella(const QString &testo, const QString &percorso, const QString &cartella,
                  const std::map<QString, TRispostaParadox::TabellaMemoria> &memoria)
{
    const QString file = QFileInfo(percorso).fileName();
    for (int i = 0; i < testo.size();) {
        const QChar c = testo.at(i);
        if (c == '\'') {
            const int f = testo.indexOf('\'', i + 1);
            i = f < 0 ? int(testo.size()) : f + 1;
            continue;
        }
        if (c != '"') {
            ++i;
            continue;
        }
        const int f = testo.indexOf('"', i + 1);
        if (f < 0)
            return false;
        const QString dentro = testo.mid(i + 1, f - i - 1);
        const QString nome = dentro.section('/', -1).section('\\', -1);
        const bool tabella = (f + 1 < testo.size() && testo.at(f + 1) == '.') || precedutoDaTabella(testo, i);
        if (tabella && memoria.find(dentro.toUpper()) == memoria.end() &&
            (nome.compare(file, Qt::CaseInsensitive) == 0 ||
             (nome + QStringLiteral(".DB")).compare(file, Qt::CaseInsensitive) == 0) &&
            QDir::cleanPath(percorsoTabella(dentro, cartella)) == percorso)
            return true;
        i = f + 1;
    }
    return false;
}

// The kept answer's table and its columns' names, which no field of a table
// written from it takes (a field's name is 25 characters at most).
const QString g_tabellaConservata = QStringLiteral("risposta_conservata");
QString colonnaConservata(int c) { return QStringLiteral("colonna_della_risposta_conservata_%1").arg(c + 1); }

} // namespace

// The database of a run whose answer is kept as the table g_tabellaConservata,
// and once linked the table written from it.
struct TRispostaParadox::Conservata {
    sqlite3 *db = nullptr;
    std::vector<QByteArray> dichiarati; // each column's type as the statement declared it (empty: none)
    quint64 generazione = 0;
    QString percorso; // empty until linked
    QByteArray impronta;
    QStringList campi;
    Conservata() = default;
    Conservata(const Conservata &) = delete;
    Conservata &operator=(const Conservata &) = delete;
    ~Conservata() { sqlite3_close(db); }
};

TRispostaParadox::TRispostaParadox(QObject *parent) : QAbstractTableModel(parent) {}
TRispostaParadox::~TRispostaParadox() = default;

void TRispostaParadox::Chiudi()
{
    beginResetModel();
    ++generazione_;
    attiva_ = false;
    campi_.clear();
    tipi_.clear();
    righe_.clear();
    endResetModel();
}

namespace {

// A kept answer's database serving another run: the tables of the last run go, the answer stays.
void eliminaTabelleLette(sqlite3 *db)
{
    QStringList altre;
    {
        sqlite3_stmt *elenco = nullptr;
        // curavel-aree: sql (the query tool's local SQL over Paradox tables)
        const QByteArray q = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> %1")
                                 .arg('\'' + g_tabellaConservata + '\'')
                                 .toUtf8();
        if (sqlite3_prepare_v2(db, q.constData(), -1, &elenco, nullptr) != SQLITE_OK)
            throw ParadoxError(erroreSqlite(db));
        Stmt e(elenco);
        while (sqlite3_step(elenco) == SQLITE_ROW)
            altre << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(elenco, 0)));
    }
    for (const QString &t : altre)
        esegui(db, QStringLiteral("DROP TABLE ") + identificatoreSql(t));
}

// The statement that stores the answer of `s` in a table whose columns are
// declared as the statement's; none when that table cannot be made.
Stmt preparaConservazione(sqlite3 *db, sqlite3_stmt *s, const std::vector<QByteArray> &dichiarati)
{
    Stmt inserimento;
    QStringList colonne;
    for (size_t c = 0; c < dichiarati.size(); ++c)
        colonne << identificatoreSql(colonnaConservata(int(c))) +
                       (dichiarati[c].isEmpty() ? QString() : ' ' + QString::fromUtf8(dichiarati[c]));
    const QByteArray crea = QStringLiteral("CREATE TABLE %1 (%2)")
                                .arg(identificatoreSql(g_tabellaConservata), colonne.join(QStringLiteral(", ")))
                                .toUtf8();
    // curavel-aree: nome (the Paradox tables the query tool writes, named by the query)
    // curavel-aree: sql (the query tool's local SQL over Paradox tables)
    const QByteArray inserisci =
        "INSERT INTO " + identificatoreSql(g_tabellaConservata).toUtf8() + ' ' + QByteArray(sqlite3_sql(s));
    sqlite3_stmt *i = nullptr;
    if (sqlite3_exec(db, crea.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        if (sqlite3_prepare_v2(db, inserisci.constData(), -1, &i, nullptr) == SQLITE_OK && i)
            inserimento.reset(i);
        else
            sqlite3_finalize(i);
    }
    if (!inserimento)
        sqlite3_exec(db, ("DROP TABLE IF EXISTS " + identificatoreSql(g_tabellaConservata)).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
    return inserimento;
}

// The rows of `s`, each column's text read as its declared type asks; `rc`
// is the last step's result (SQLITE_DONE when all were read).
std::vector<std::vector<QVariant>> leggiRisposta(sqlite3_stmt *s, int n, const std::vector<QString> &tipi, int &rc)
{
    // what each column's text means, settled once rather than for every value
    enum class Testo { Testo, Data, DataOra, Ora };
    std::vector<Testo> letture;
    for (const QString &t : tipi)
        letture.push_back(t == QLatin1String("DATE")        ? Testo::Data
                          : t == QLatin1String("TIMESTAMP") ? Testo::DataOra
                          : t == QLatin1String("TIME")      ? Testo::Ora
                                                            : Testo::Testo);
    std::vector<std::vector<QVariant>> righe;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::vector<QVariant> r(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: r[size_t(c)] = qint64(sqlite3_column_int64(s, c)); break;
            case SQLITE_FLOAT: r[size_t(c)] = sqlite3_column_double(s, c); break;
            case SQLITE_BLOB:
                r[size_t(c)] =
                    QByteArray(static_cast<const char *>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c));
                break;
            default: {
                const QString v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                                    sqlite3_column_bytes(s, c));
                switch (letture[size_t(c)]) {
                case Testo::Data: r[size_t(c)] = QDate::fromString(v, Qt::ISODate); break;
                case Testo::DataOra:
                    r[size_t(c)] = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    break;
                case Testo::Ora: r[size_t(c)] = QTime::fromString(v, QStringLiteral("HH:mm:ss")); break;
                case Testo::Testo: r[size_t(c)] = v; break;
                }
            }
            }
        }
        righe.push_back(std::move(r));
    }
    return righe;
}

} // namespace

Esito TRispostaParadox::Apri() { return apri(false); }

Esito TRispostaParadox::ApriInAttesa() { return apri(true); }

void TRispostaParadox::Interrompi()
{
    if (inCorso_)
        fermo_ = true;
}

Esito TRispostaParadox::apri(bool inAttesa)
{
    Chiudi();
    tabelle_.clear();
    riusata_ = false;
    const QString testo = traduciExtract(SQL.join('\n'));
    // the answer kept by the last run, linked to a table this run reads whose file is as it was
    // written: its database serves the run, the kept answer standing for that table; else a fresh one
    std::unique_ptr<Conservata> prima = std::move(conservata_);
    if (prima && (prima->percorso.isEmpty() || TabellaParadox::Impronta(prima->percorso) != prima->impronta ||
                  !leggeTabella(testo, prima->percorso, Cartella, memoria_)))
        prima.reset();
    Db db;
    if (prima) {
        db.reset(std::exchange(prima->db, nullptr));
    } else {
        sqlite3 *grezzo = nullptr;
        if (sqlite3_open(":memory:", &grezzo) != SQLITE_OK) {
            sqlite3_close(grezzo);
            return Esito::Errore(QStringLiteral("Impossibile preparare l'esecuzione della query"));
        }
        db.reset(grezzo);
    }
    std::map<QString, QString> nomi; // path -> SQLite table
    QString riscritto;
    try {
        if (prima)
            eliminaTabelleLette(db.get());
        riscritto = riscriviSql(db.get(), testo, prima.get(), nomi);
        if (prima && !riusata_)
            esegui(db.get(), QStringLiteral("DROP TABLE ") + identificatoreSql(g_tabellaConservata));
    } catch (const ParadoxError &e) {
        return Esito::Errore(e.Messaggio());
    }
    QString rifiuto;
    Stmt st = preparaLettura(db.get(), riscritto.toUtf8(), rifiuto);
    if (!st)
        return Esito::Errore(rifiuto);
    sqlite3_stmt *s = st.get();
    const int n = sqlite3_column_count(s);
    QStringList campi;
    std::vector<QString> tipi;
    std::vector<QByteArray> dichiarati;
    for (int c = 0; c < n; ++c) {
        campi << QString::fromUtf8(sqlite3_column_name(s, c));
        const char *t = sqlite3_column_decltype(s, c);
        tipi.push_back(t ? QString::fromUtf8(t).toUpper() : QString());
        dichiarati.push_back(t ? QByteArray(t) : QByteArray());
    }
    // Kept: the answer stored in a table whose columns are declared as the
    // statement's, the rows then read from it in their order. A column so
    // declared reads a table's column, whose values already have its type.
    Stmt inserimento, lettura;
    if (ConservaInSql && n > 0 && sqlite3_stmt_readonly(s) && !sqlComposta(QString::fromUtf8(sqlite3_sql(s))))
        inserimento = preparaConservazione(db.get(), s, dichiarati);
    if (inserimento) {
        // the kept table exists from here on: its reading is prepared before it is filled
        sqlite3_stmt *l = nullptr;
        // curavel-aree: sql (the query tool's local SQL over Paradox tables)
        const QByteArray leggi =
            ("SELECT * FROM " + identificatoreSql(g_tabellaConservata) + " ORDER BY rowid").toUtf8();
        if (sqlite3_prepare_v2(db.get(), leggi.constData(), -1, &l, nullptr) != SQLITE_OK || !l) {
            const QString errore = erroreSqlite(db.get());
            sqlite3_finalize(l);
            return Esito::Errore(errore);
        }
        lettura.reset(l);
    }
    // SQLite's steps only: in a worker when waited on, sqlite3_interrupt stopping them
    int rc = SQLITE_DONE;
    std::vector<std::vector<QVariant>> righe;
    auto esegui = [&, letta = lettura ? lettura.get() : s] {
        if (inserimento && (rc = sqlite3_step(inserimento.get())) != SQLITE_DONE)
            return;
        righe = leggiRisposta(letta, n, tipi, rc);
    };
    if (inAttesa) {
        // SQLite asks every thousand steps whether to stop: a stop given
        // before the statement began counts too, where sqlite3_interrupt's
        // would be forgotten
        fermo_ = false;
        inCorso_ = db.get();
        sqlite3_progress_handler(
            inCorso_, 1000, [](void *fermo) { return static_cast<std::atomic<bool> *>(fermo)->load() ? 1 : 0; },
            &fermo_);
        auto fine = [&] {
            sqlite3_progress_handler(inCorso_, 0, nullptr, nullptr);
            inCorso_ = nullptr;
        };
        try {
            AttendiLavoro(esegui, [this] { fermo_ = true; });
        } catch (...) {
            fine();
            throw;
        }
        fine();
    } else {
        esegui();
    }
    if (rc != SQLITE_DONE)
        return Esito::Errore(erroreSqlite(db.get()));
    if (inserimento) {
        // only the answer stays: the tables read for it go
        st.reset();
        inserimento.reset();
        lettura.reset();
        bool lasciate = true;
        for (const auto &[percorso, nome] : nomi)
            lasciate =
                lasciate && sqlite3_exec(db.get(), ("DROP TABLE " + identificatoreSql(nome)).toUtf8().constData(),
                                         nullptr, nullptr, nullptr) == SQLITE_OK;
        if (lasciate) {
            conservata_ = std::make_unique<Conservata>();
            conservata_->db = db.release();
            conservata_->dichiarati = std::move(dichiarati);
        }
    }
    beginResetModel();
    campi_ = campi;
    tipi_ = std::move(tipi);
    righe_ = std::move(righe);
    attiva_ = true;
    endResetModel();
    if (conservata_)
        conservata_->generazione = generazione_;
    return true;
}

// The statement with each table it names in double quotes loaded into `db`
// and named as loaded there, quoted dates as ISO dates, ASCENDING and
// DESCENDING as ASC and DESC.
QString TRispostaParadox::riscriviSql(sqlite3 *db, const QString &testo, const Conservata *prima,
                                      std::map<QString, QString> &nomi)
{
    QString riscritto;
    for (int i = 0; i < testo.size();) {
        const QChar c = testo.at(i);
        if (c == '\'') {
            const int f = testo.indexOf('\'', i + 1);
            const QString dentro = f < 0 ? testo.mid(i + 1) : testo.mid(i + 1, f - i - 1);
            const QString iso = dataIso(dentro);
            riscritto += iso.isEmpty() ? testo.mid(i, f < 0 ? -1 : f - i + 1) : '\'' + iso + '\'';
            i = f < 0 ? int(testo.size()) : f + 1;
            continue;
        }
        if (c == '"') {
            const int f = testo.indexOf('"', i + 1);
            if (f < 0) {
                riscritto += testo.mid(i);
                break;
            }
            const QString dentro = testo.mid(i + 1, f - i - 1);
            const bool qualificatore = f + 1 < testo.size() && testo.at(f + 1) == '.';
            QString percorso;
            const auto mem = memoria_.find(dentro.toUpper());
            const bool tabella = qualificatore || precedutoDaTabella(testo, i);
            if (tabella && mem != memoria_.end()) {
                percorso = QStringLiteral(":memoria:") + mem->first;
            } else if (tabella) {
                percorso = percorsoTabella(dentro, Cartella);
                if (percorso.isEmpty() && precedutoDaTabella(testo, i))
                    throw ParadoxError(QStringLiteral("La tabella %1 non esiste").arg(dentro));
            }
            if (!percorso.isEmpty()) {
                const TabellaMemoria *m = mem != memoria_.end() && tabella ? &mem->second : nullptr;
                riscritto += '"' + tabellaCaricata(db, percorso, m, prima, nomi) + '"';
            } else {
                riscritto += testo.mid(i, f - i + 1);
            }
            i = f + 1;
            continue;
        }
        if (c.isLetter() || c == '_') {
            int f = i;
            while (f < testo.size() && (testo.at(f).isLetterOrNumber() || testo.at(f) == '_'))
                ++f;
            const QString parola = testo.mid(i, f - i);
            const QString su = parola.toUpper();
            riscritto += su == QLatin1String("DESCENDING")  ? QStringLiteral("DESC")
                         : su == QLatin1String("ASCENDING") ? QStringLiteral("ASC")
                                                            : parola;
            i = f;
            continue;
        }
        riscritto += c;
        ++i;
    }
    return riscritto;
}

// The SQLite table of a table the statement reads, loaded at its first
// mention: from memory, the kept answer standing for it, or the file.
QString TRispostaParadox::tabellaCaricata(sqlite3 *db, const QString &percorso, const TabellaMemoria *m,
                                          const Conservata *prima, std::map<QString, QString> &nomi)
{
    auto it = nomi.find(percorso);
    if (it == nomi.end()) {
        const QString nome = QStringLiteral("t%1").arg(nomi.size() + 1);
        if (m) {
            caricaRighe(db, nome, m->campi, m->tipi, int(m->righe.size()),
                        [&](int r, int c) -> const QVariant & { return m->righe[size_t(r)][size_t(c)]; });
        } else if (prima && !riusata_ && QDir::cleanPath(percorso) == prima->percorso) {
            // the kept answer named and declared as loading the file would make it
            esegui(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                           .arg(identificatoreSql(g_tabellaConservata), identificatoreSql(nome)));
            for (int k = 0; k < prima->campi.size(); ++k)
                esegui(db, QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                               .arg(identificatoreSql(nome), identificatoreSql(colonnaConservata(k)),
                                    identificatoreSql(prima->campi[k])));
            riusata_ = true;
        } else {
            carica(db, percorso, nome);
        }
        tabelle_ << percorso;
        it = nomi.emplace(percorso, nome).first;
    }
    return it->second;
}

void TRispostaParadox::LegaTabella(const QString &percorso, const std::vector<CampoParadox> &campi,
                                   const QByteArray &impronta)
{
    std::unique_ptr<Conservata> k = std::move(conservata_);
    if (!k || k->generazione != generazione_ || !attiva_ || impronta.isEmpty() ||
        campi.size() != size_t(campi_.size()) || k->dichiarati.size() != campi.size())
        return;
    for (size_t c = 0; c < campi.size(); ++c) {
        const TipoCampoParadox tipo = campi[c].tipo;
        const bool noto = tipo == TipoCampoParadox::Alfa || tipo == TipoCampoParadox::Breve ||
                          tipo == TipoCampoParadox::Lungo || tipo == TipoCampoParadox::Numero ||
                          tipo == TipoCampoParadox::Valuta;
        if (!noto || k->dichiarati[c] != tipoSqlite(tipo).toUtf8())
            return;
        for (int j = 0; j < int(campi.size()); ++j)
            if (campi[c].nome.compare(colonnaConservata(j), Qt::CaseInsensitive) == 0)
                return;
    }
    // each value one that the file gives back and loading binds as the kept table holds it
    // (the values are the answer's own: NULL is an empty variant)
    std::vector<char> conVuoti(campi.size(), 0); // empty texts, which the file gives back as blanks
    for (const auto &r : righe_) {
        for (size_t c = 0; c < campi.size(); ++c) {
            const QVariant &v = r[c];
            const int t = v.typeId();
            if (t == QMetaType::UnknownType)
                continue;
            switch (campi[c].tipo) {
            case TipoCampoParadox::Alfa:
                if (t != QMetaType::QString)
                    return;
                if (static_cast<const QString *>(v.constData())->isEmpty())
                    conVuoti[c] = 1;
                break;
            case TipoCampoParadox::Breve:
            case TipoCampoParadox::Lungo: {
                if (t != QMetaType::LongLong)
                    return;
                // the smallest value of each is the file's blank
                const qint64 x = *static_cast<const qint64 *>(v.constData());
                const qint64 massimo = campi[c].tipo == TipoCampoParadox::Breve ? 32767 : INT_MAX;
                if (x < -massimo || x > massimo)
                    return;
                break;
            }
            default:
                if (t != QMetaType::Double || std::isnan(*static_cast<const double *>(v.constData())))
                    return;
                break;
            }
        }
    }
    for (size_t c = 0; c < campi.size(); ++c) {
        if (!conVuoti[c])
            continue;
        // curavel-aree: nome (the Paradox tables the query tool writes, named by the query)
        // curavel-aree: sql (the query tool's local SQL over Paradox tables)
        const QByteArray q =
            QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = ''")
                .arg(identificatoreSql(g_tabellaConservata), identificatoreSql(colonnaConservata(int(c))))
                .toUtf8();
        if (sqlite3_exec(k->db, q.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
    }
    k->percorso = QDir::cleanPath(percorso);
    k->impronta = impronta;
    k->campi.clear();
    for (const CampoParadox &c : campi)
        k->campi << c.nome;
    conservata_ = std::move(k);
}

void TRispostaParadox::ImpostaTabella(const QString &nome, const QStringList &campi,
                                      const std::vector<TipoCampoParadox> &tipi,
                                      std::vector<std::vector<QVariant>> righe)
{
    beginResetModel();
    ++generazione_;
    conservata_.reset();
    TabellaMemoria &m = memoria_[nome.toUpper()];
    m.campi = campi;
    m.tipi = tipi;
    m.righe = std::move(righe);
    // curavel-aree: sql (the query tool's local SQL over Paradox tables)
    SQL = QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM \"") + nome + '"'};
    campi_ = campi;
    tipi_.clear();
    for (TipoCampoParadox t : tipi)
        tipi_.push_back(tipoSqlite(t));
    righe_ = m.righe;
    tabelle_ = QStringList{QStringLiteral(":memoria:") + nome.toUpper()};
    attiva_ = true;
    endResetModel();
}

TipoCampoParadox TRispostaParadox::TipoColonna(int colonna) const
{
    if (colonna >= 0 && size_t(colonna) < tipi_.size())
        for (const auto &[tipo, nome] : g_tipi)
            if (tipi_[size_t(colonna)] == QLatin1String(nome))
                return tipo;
    for (const auto &r : righe_) {
        const QVariant &v = r[size_t(colonna)];
        if (v.isNull() || !v.isValid())
            continue;
        if (v.metaType() == QMetaType::fromType<Importo>())
            return TipoCampoParadox::BCD; // a NUMERIC of the Firebird answer
        switch (v.typeId()) {
        case QMetaType::Double: return TipoCampoParadox::Numero;
        case QMetaType::LongLong:
        case QMetaType::Int: return TipoCampoParadox::Lungo;
        case QMetaType::QDate: return TipoCampoParadox::Data;
        case QMetaType::QDateTime: return TipoCampoParadox::DataOra;
        case QMetaType::QTime: return TipoCampoParadox::Ora;
        case QMetaType::QByteArray: return TipoCampoParadox::Blob;
        default: return TipoCampoParadox::Alfa;
        }
    }
    return TipoCampoParadox::Alfa;
}

QVariant TRispostaParadox::Valore(int riga, int colonna) const
{
    if (riga < 0 || size_t(riga) >= righe_.size() || colonna < 0 || colonna >= campi_.size())
        return {};
    return righe_[size_t(riga)][size_t(colonna)];
}

int TRispostaParadox::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(righe_.size()); }
int TRispostaParadox::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(campi_.size()); }

QVariant TRispostaParadox::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant v = Valore(index.row(), index.column());
    if (role == Qt::DisplayRole)
        return TModelloQuery::Testo(v);
    if (role == Qt::EditRole)
        return v;
    return {};
}

QVariant TRispostaParadox::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < campi_.size())
        return campi_[section];
    return QAbstractTableModel::headerData(section, o, role);
}

} // namespace curavel
