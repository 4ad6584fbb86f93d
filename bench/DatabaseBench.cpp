// The database layer beside the bare Firebird OO API and Qt's own Firebird
// driver (QIBASE), each way in the same run on the same file: embedded engine
// in Classic mode (the build's firebird/firebird.conf), forced writes on as a
// real archive has them, an AGERIG-shaped table (TabellaAgerig.h).
//   Inserimento: 100,000 rows in one transaction, prepared once, bound per row,
//                each round into a fresh empty table;
//   Giorni:      one day's rows (20 sheets x 30) by index out of 1,000,000,
//                fetched whole, 200 different days;
//   Ordinata:    an ordered 200,000-row query opened, its first 100 rows fetched.
// One benchmark per way (_Nostro, _Nudo, _QIBASE), each the minimum of 9
// rounds; bench/rapporti.py prints the ratios. Every way reads every column
// of each row it fetches as a Qt program holds it (QIBASE decodes them all),
// and all run in the same process environment, the one our library sets. The
// file is built once per run in a temporary folder.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_database
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "AvvioBench.h"
#include "ConnessioneQIBASE.h"
#include "FirebirdNudo.h"
#include "TabellaAgerig.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace Firebird;

namespace {

// Measures three ways of reaching one Firebird file through inserts, reads by day and the first
// rows of an ordered query. The archive is built once and shared through archivio(); each
// benchmark first calls Attacca() to leave only its own way connected, then runs its timed loop.
// The row counts are checked in every benchmark, and a wrong count or a caught error marks the
// result as skipped, so that an incomplete run gives no time. Inserts also need a new table from
// tabellaNuova() before the loop and a count by verificaInserite() after it.
const int righeArchivio = Dimensione(1000000, nullptr, 20 * agerig::RighePerGiorno);
const int righeOrdinate = Dimensione(200000);
const int righeInserite = Dimensione(100000);
constexpr int giorniLetti = 200;
constexpr int righePrime = 100;
const QString tabellaGiorni = "AGERIG_M", tabellaOrdinata = "AGERIG_G";
const QString connessioneQIBASE = "bench_database";
// Uses tabellaGiorni, so it must stay below it: these globals are initialised in the order they
// are written. Each way adds its own placeholder, :DATA or ?.
const QString giornoSQL = "SELECT * FROM " + tabellaGiorni + " WHERE DATA=";

// The way being measured; only its attachment is open while it runs.
enum class Via { Nostra, Nuda, QIBASE };

// The file, the connections of the three ways and the input data they share. Rows and days are
// prepared here once, so that making them costs nothing inside the measures and each way gets the
// same values.
struct Archivio {
    // Declared first, so it is destroyed last: the folder is removed after the members that hold
    // the file open.
    QTemporaryDir dir;
    QString file = dir.filePath("archivio.fdb");
    IBDatabase db;                       // ours
    std::unique_ptr<nudo::Attacco> nudo; // the bare OO API's
    QString erroreQIBASE;                // empty when QIBASE can connect
    std::vector<agerig::Riga> righe = agerig::RigheDaInserire(righeInserite);
    std::vector<QDate> giorni; // the days read, spread over the archive

    Archivio()
    {
        QElapsedTimer t;
        t.start();
        {
            // This connection lives only in its block and is gone before the forced writes are
            // changed below.
            IBDatabase c;
            c.DatabaseName = file;
            c.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
            CreaDatabase(c);
        }
        nudo::ScrittureForzate(file, false); // laid out without, measured with
        {
            IBDatabase c;
            c.DatabaseName = file;
            c.Open();
            for (const QString &tab : {tabellaGiorni, tabellaOrdinata})
                EseguiScriptSQL(c, agerig::Crea(tab));
            EseguiScriptSQL(c, agerig::Riempi(tabellaGiorni, righeArchivio));
            EseguiScriptSQL(c, agerig::Riempi(tabellaOrdinata, righeOrdinate));
            // indexes made on empty tables keep their empty-table statistics until recomputed
            QString statistiche;
            // Three indexes on each of the two tables, for example AGERIG_M_DATA. The optimizer
            // chooses its plan from these statistics, so they are computed after the filling.
            for (const QString &tab : {tabellaGiorni, tabellaOrdinata})
                for (const QString &indice : {"PK_" + tab, tab + "_CLIENTE", tab + "_DATA"})
                    statistiche += "SET STATISTICS INDEX " + indice + ";\n";
            EseguiScriptSQL(c, statistiche);
        }
        nudo::ScrittureForzate(file, true);
        // Commits without forced writes would not wait for the disk and the times would mean
        // something else, so the run stops here rather than measure them.
        if (!nudo::ScrittureForzateAttive(file))
            throw std::runtime_error("scritture forzate non attive sull'archivio del benchmark");

        // The division drops a last incomplete day, which would fail the check on the rows per
        // day: 1,000,000 rows at 600 a day give 1,666 whole days.
        const int giorniArchivio = righeArchivio / agerig::RighePerGiorno;
        // Steps of 7919 jump about the archive instead of reading neighbouring days. With 1,666
        // days the first ones are 0, 1255, 844 and 433, and no day repeats within the 200, because
        // 7919 and 1666 have no common factor.
        for (int k = 0; k < giorniLetti; ++k)
            giorni.push_back(agerig::PrimoGiorno.addDays((k * 7919) % giorniArchivio));

        // Only the name is set; Attacca() opens the connection when its turn comes.
        db.DatabaseName = file;
        // One trial connection tells whether QIBASE can be used at all. It is closed at once but
        // stays registered under its name, so Attacca() can reopen it; on failure the text is kept
        // for the benchmarks to report.
        erroreQIBASE = qibase::Apri(connessioneQIBASE, file);
        QSqlDatabase::database(connessioneQIBASE, false).close();
        std::fprintf(stderr, "archivio del benchmark: %d + %d righe in %.1f s%s%s\n", righeArchivio, righeOrdinate,
                     t.elapsed() / 1000.0, erroreQIBASE.isEmpty() ? "" : "; ", qPrintable(erroreQIBASE));
    }

    // Only the way measured stays attached (outside the measure): in Classic
    // mode every attachment has its own page cache and page locks, and an idle
    // one holding pages is called back by the engine whenever another one
    // writes them (the header page at every transaction, for one).
    void Attacca(Via via)
    {
        // The other ways are closed first and the chosen one opened last, so that two of them are
        // not attached together.
        if (via != Via::Nostra)
            db.Close();
        if (via != Via::Nuda)
            nudo.reset();
        // A QSqlDatabase is a handle on the named connection, so closing this copy closes the
        // connection itself. The false asks for the handle without opening it.
        QSqlDatabase q = QSqlDatabase::database(connessioneQIBASE, false);
        if (via != Via::QIBASE && q.isOpen())
            q.close();
        // An attachment of the bare API or of QIBASE that is already open is kept, so repeated
        // rounds of the same way reuse it.
        if (via == Via::Nostra)
            db.Open();
        else if (via == Via::Nuda && !nudo)
            nudo = std::make_unique<nudo::Attacco>(file);
        else if (via == Via::QIBASE && erroreQIBASE.isEmpty() && !q.isOpen())
            q.open();
    }
};

// A pointer rather than a function static, so that chiudi() decides when the archive goes.
std::unique_ptr<Archivio> g_archivio;

// Builds the archive at the first call and returns the same one afterwards. If the constructor
// throws, the pointer stays empty and the next call tries again.
Archivio &archivio()
{
    if (!g_archivio)
        g_archivio = std::make_unique<Archivio>();
    return *g_archivio;
}

// The Qt connection is removed first, so that it no longer holds the file when the temporary
// folder is deleted. Qt wants no QSqlDatabase copy in use at this point; the benchmarks keep
// theirs in local variables.
void chiudi()
{
    QSqlDatabase::removeDatabase(connessioneQIBASE);
    g_archivio.reset();
}

// A fresh empty table for a round of inserts (made outside the measure): every
// round of every way starts from the same empty table, and no round pays for
// the rows of the one before.
QString tabellaNuova()
{
    // The counter is common to the three ways and the tables are not dropped, so each call needs a
    // new name: AGERIG_I1, AGERIG_I2 and so on.
    static int giro = 0;
    const QString t = QString("AGERIG_I%1").arg(++giro);
    IBDatabase db;
    db.DatabaseName = archivio().file;
    db.Open();
    EseguiScriptSQL(db, agerig::Crea(t));
    return t;
}

// The rows a round left in its table.
bool verificaInserite(benchmark::State &state, const QString &tabella)
{
    try {
        // Counts through a separate attachment, which sees only committed rows: a round that
        // failed to commit would count zero.
        const qint64 n = nudo::Attacco(archivio().file).Valore(qPrintable("SELECT COUNT(*) FROM " + tabella));
        if (n == righeInserite)
            return true;
        state.SkipWithError(qPrintable(QString("righe inserite: %1 invece di %2").arg(n).arg(righeInserite)));
    } catch (const FbException &e) {
        state.SkipWithError(nudo::Errore(e).c_str());
    }
    return false;
}

// Every column of a fetched row decoded by its type into what a Qt program
// holds (numbers, QString, QDate, QTime, a local QDateTime), as QIBASE's
// next() and our layer's values decode them.
void decodifica(const nudo::Riga &r)
{
    for (unsigned c = 0; c < r.Colonne(); ++c) {
        // A null has no value to decode.
        if (r.Nullo(c))
            continue;
        switch (r.Tipo(c)) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // A negative scale marks a decimal stored as an integer: 6000 with scale -2 stands for
            // 60.00, so it is read as a double. DoNotOptimize keeps the compiler from dropping a
            // decoding whose result is not used.
            if (r.Scala(c) < 0)
                benchmark::DoNotOptimize(r.Doppio(c));
            else
                benchmark::DoNotOptimize(r.Intero(c));
            break;
        case SQL_DOUBLE:
        case SQL_FLOAT: benchmark::DoNotOptimize(r.Doppio(c)); break;
        case SQL_TYPE_DATE: benchmark::DoNotOptimize(r.Data(c)); break;
        case SQL_TYPE_TIME: benchmark::DoNotOptimize(r.Ora(c)); break;
        case SQL_TIMESTAMP: benchmark::DoNotOptimize(r.Istante(c)); break;
        // Types not listed above, such as VARCHAR, are read as text.
        default: benchmark::DoNotOptimize(r.Stringa(c)); break;
        }
    }
}

// ---------------------------------------------------------------- insert

void BM_Inserimento_Nostro(benchmark::State &state)
{
    Archivio &a = archivio();
    a.Attacca(Via::Nostra);
    // Made after Attacca() and before the loop, so that creating the table is not timed.
    const QString tabella = tabellaNuova();
    for (auto _ : state) {
        try {
            TransazionePropria tr(nullptr, &a.db);
            tr.StartTransaction();
            IBQuery q(nullptr, &a.db, &tr);
            // The text is set once for the whole round; the loop below changes only the
            // parameters.
            q.SQL = {agerig::InserisciSQL(tabella, true)};
            for (const agerig::Riga &r : a.righe) {
                // Names and values are matched by position, so NomiInseriti and agerig::Riga must
                // keep the same column order.
                for (int i = 0; i < agerig::ColonneInserite; ++i)
                    q.SetParam(agerig::NomiInseriti[i], r[i]);
                q.ExecSQL();
            }
            // The commit is part of the measure, because with forced writes on it is where the
            // pages must reach the disk.
            tr.Commit();
        } catch (const IBError &e) {
            state.SkipWithError(qPrintable(e.Messaggio()));
            break;
        }
    }
    // After an error the count is skipped, so that the first message is the one reported.
    if (!state.error_occurred())
        verificaInserite(state, tabella);
}
// One iteration only: a second one would insert the same rows into the same table, and the count
// would no longer equal righeInserite.
BENCHMARK(BM_Inserimento_Nostro)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(MinimoDi9);

// Fills the engine's input message by hand: the layout is read once from the statement's metadata,
// then each row is written into one buffer at the given offsets and executed.
void BM_Inserimento_Nudo(benchmark::State &state)
{
    Archivio &a = archivio();
    a.Attacca(Via::Nuda);
    nudo::Attacco &n = *a.nudo;
    IUtil *util = nudo::Master()->getUtilInterface();
    const QString tabella = tabellaNuova();
    const QByteArray sql = agerig::InserisciSQL(tabella, false).toUtf8();
    for (auto _ : state) {
        try {
            ITransaction *tr = n.Inizia();
            IStatement *s = n.Prepara(tr, sql.constData());
            IMessageMetadata *meta = s->getInputMetadata(&n.st);
            // The layout of one parameter, copied out of the metadata so that the row loop makes
            // no interface calls for it.
            struct Param {
                unsigned tipo, lunghezza, offset, offsetNull;
                int scala;
            };
            std::vector<Param> par;
            // The lowest bit of a Firebird type only says that nulls are allowed. Clearing it lets
            // one case serve both forms: 449 becomes 448, SQL_VARYING.
            for (unsigned i = 0; i < meta->getCount(&n.st); ++i)
                par.push_back({meta->getType(&n.st, i) & ~1u, meta->getLength(&n.st, i), meta->getOffset(&n.st, i),
                               meta->getNullOffset(&n.st, i), meta->getScale(&n.st, i)});
            // One buffer for all the rows. Each row sets every null flag again and overwrites the
            // values that are not null.
            std::vector<unsigned char> buf(meta->getMessageLength(&n.st));
            for (const agerig::Riga &r : a.righe) {
                for (size_t i = 0; i < par.size(); ++i) {
                    const Param &p = par[i];
                    const QVariant &v = r[i];
                    *reinterpret_cast<ISC_SHORT *>(&buf[p.offsetNull]) = v.isNull() ? -1 : 0;
                    // With the flag at -1 the engine ignores the value, so the bytes left by an
                    // earlier row do no harm.
                    if (v.isNull())
                        continue;
                    unsigned char *dove = &buf[p.offset];
                    switch (p.tipo) {
                    case SQL_SHORT: *reinterpret_cast<ISC_SHORT *>(dove) = ISC_SHORT(v.toInt()); break;
                    case SQL_LONG: *reinterpret_cast<ISC_LONG *>(dove) = v.toInt(); break;
                    // The scale is zero or negative: 0.29 with scale -2 is multiplied by 100 and
                    // stored as 29. Rounding is needed, since the product in floating point is
                    // just under 29 and a plain cast would give 28.
                    case SQL_INT64:
                        *reinterpret_cast<ISC_INT64 *>(dove) = std::llround(v.toDouble() * std::pow(10.0, -p.scala));
                        break;
                    case SQL_TYPE_DATE: {
                        const QDate d = v.toDate();
                        *reinterpret_cast<ISC_DATE *>(dove) = util->encodeDate(d.year(), d.month(), d.day());
                        break;
                    }
                    // Firebird counts fractions in ten-thousandths of a second, hence msec * 10:
                    // 250 ms become 2500.
                    case SQL_TYPE_TIME: {
                        const QTime o = v.toTime();
                        *reinterpret_cast<ISC_TIME *>(dove) =
                            util->encodeTime(o.hour(), o.minute(), o.second(), o.msec() * 10);
                        break;
                    }
                    case SQL_TIMESTAMP: {
                        const QDateTime dt = v.toDateTime();
                        const QDate d = dt.date();
                        const QTime o = dt.time();
                        auto *ts = reinterpret_cast<ISC_TIMESTAMP *>(dove);
                        ts->timestamp_date = util->encodeDate(d.year(), d.month(), d.day());
                        ts->timestamp_time = util->encodeTime(o.hour(), o.minute(), o.second(), o.msec() * 10);
                        break;
                    }
                    // A VARYING is a two-byte length followed by the bytes. The length counts
                    // UTF-8 bytes, not characters, and is limited to the declared size so that the
                    // copy cannot run into the next column.
                    case SQL_VARYING: {
                        const QByteArray b = v.toString().toUtf8();
                        const unsigned l = std::min<unsigned>(unsigned(b.size()), p.lunghezza);
                        *reinterpret_cast<ISC_USHORT *>(dove) = ISC_USHORT(l);
                        std::memcpy(dove + sizeof(ISC_USHORT), b.constData(), l);
                        break;
                    }
                    // Caught below as a std::exception, which turns an unknown column type into a
                    // skipped benchmark.
                    default: throw std::runtime_error("tipo di parametro inatteso");
                    }
                }
                // An INSERT returns no row, so the output metadata and buffer are null.
                s->execute(&n.st, tr, meta, buf.data(), nullptr, nullptr);
            }
            meta->release();
            s->free(&n.st);
            tr->commit(&n.st);
        } catch (const FbException &e) {
            // FbException does not derive from std::exception, so each needs its own handler.
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    if (!state.error_occurred())
        verificaInserite(state, tabella);
}
BENCHMARK(BM_Inserimento_Nudo)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(MinimoDi9);

void BM_Inserimento_QIBASE(benchmark::State &state)
{
    Archivio &a = archivio();
    a.Attacca(Via::QIBASE);
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessioneQIBASE, a.erroreQIBASE, db))
        return;
    const QString tabella = tabellaNuova();
    const QString sql = agerig::InserisciSQL(tabella, false);
    for (auto _ : state) {
        // Qt reports failures by return value, so the first error text is kept here and also stops
        // the row loop.
        QString errore;
        db.transaction();
        {
            // The block ends the query before the commit or rollback that follows.
            QSqlQuery q(db);
            if (!q.prepare(sql))
                errore = q.lastError().text();
            for (size_t k = 0; k < a.righe.size() && errore.isEmpty(); ++k) {
                const agerig::Riga &r = a.righe[k];
                for (int i = 0; i < agerig::ColonneInserite; ++i)
                    q.bindValue(i, r[i]);
                if (!q.exec())
                    errore = q.lastError().text();
            }
        }
        // With an error already noted the commit is not tried. If only the commit fails, the text
        // comes from the connection instead of the query.
        if (!errore.isEmpty() || !db.commit()) {
            state.SkipWithError(qPrintable(errore.isEmpty() ? db.lastError().text() : errore));
            db.rollback();
            break;
        }
    }
    if (!state.error_occurred())
        verificaInserite(state, tabella);
}
BENCHMARK(BM_Inserimento_QIBASE)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(MinimoDi9);

// ---------------------------------------------------------------- a day's rows, 200 days

void BM_Giorni_Nostro(benchmark::State &state)
{
    Archivio &a = archivio();
    a.Attacca(Via::Nostra);
    for (auto _ : state) {
        TransazionePropria tr(nullptr, &a.db);
        tr.StartTransaction();
        IBQuery q(nullptr, &a.db, &tr);
        // One statement for the 200 days: each day sets the parameter, opens, reads to the end and
        // closes before the next.
        q.SQL = {giornoSQL + ":DATA"};
        for (const QDate &g : a.giorni) {
            q.SetParam("DATA", g);
            q.Open();
            int righe = 0;
            for (; !q.Eof(); q.Next(), ++righe)
                for (int c = 0; c < q.FieldCount(); ++c)
                    benchmark::DoNotOptimize(q.Fields(c).Value());
            // Checked day by day, so a day with too many rows cannot make up for one with too few.
            if (righe != agerig::RighePerGiorno) {
                state.SkipWithError("righe del giorno mancanti");
                return;
            }
            q.Close();
        }
        tr.Commit();
    }
}
// Reading leaves the tables as they were, so the number of iterations is left to the benchmark
// library.
BENCHMARK(BM_Giorni_Nostro)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Giorni_Nudo(benchmark::State &state)
{
    Archivio &a = archivio();
    a.Attacca(Via::Nuda);
    nudo::Attacco &n = *a.nudo;
    const QByteArray sql = (giornoSQL + "?").toUtf8();
    for (auto _ : state) {
        try {
            ITransaction *tr = n.Inizia();
            IStatement *s = n.Prepara(tr, sql.constData());
            qint64 righe = 0;
            {
                // The message and the row are built on the statement, so this block ends them
                // before the statement is freed.
                nudo::Messaggio m(n, s);
                nudo::Riga r(n, s);
                for (const QDate &g : a.giorni) {
                    m.Data(0, g);
                    // The callback's result says whether to go on reading. Here it is true until
                    // the day is finished, and the returned row counts are added up.
                    righe += nudo::Leggi(n, tr, s, &m, r, [](const nudo::Riga &riga) {
                        decodifica(riga);
                        return true;
                    });
                }
            }
            s->free(&n.st);
            tr->commit(&n.st);
            // A total over all the days: 200 days of 600 rows make 120,000.
            if (righe != giorniLetti * agerig::RighePerGiorno) {
                state.SkipWithError("righe del giorno mancanti");
                break;
            }
        } catch (const FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
    }
}
BENCHMARK(BM_Giorni_Nudo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Giorni_QIBASE(benchmark::State &state)
{
    Archivio &a = archivio();
    a.Attacca(Via::QIBASE);
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessioneQIBASE, a.erroreQIBASE, db))
        return;
    for (auto _ : state) {
        db.transaction();
        int righe = 0;
        {
            QSqlQuery q(db);
            q.prepare(giornoSQL + "?");
            for (const QDate &g : a.giorni) {
                q.bindValue(0, g);
                q.exec();
                // The columns are known only after the execution; their number is read once per
                // day, outside the row loop.
                const int colonne = q.record().count();
                for (; q.next(); ++righe)
                    for (int c = 0; c < colonne; ++c)
                        benchmark::DoNotOptimize(q.value(c));
            }
        }
        db.commit();
        // The results of prepare and exec are not tested above: a failed one yields no rows, and
        // the total shows it here.
        if (righe != giorniLetti * agerig::RighePerGiorno) {
            state.SkipWithError("righe del giorno mancanti");
            break;
        }
    }
}
BENCHMARK(BM_Giorni_QIBASE)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// ---------------------------------------------------------------- ordered query, first rows

void BM_Ordinata_Nostro(benchmark::State &state)
{
    Archivio &a = archivio();
    a.Attacca(Via::Nostra);
    for (auto _ : state) {
        TransazionePropria tr(nullptr, &a.db);
        tr.StartTransaction();
        IBQuery q(nullptr, &a.db, &tr);
        q.SQL = agerig::Ordinata(tabellaOrdinata);
        q.Open();
        int righe = 0;
        for (; !q.Eof() && righe < righePrime; ++righe) {
            for (int c = 0; c < q.FieldCount(); ++c)
                benchmark::DoNotOptimize(q.Fields(c).Value());
            // Next() is called only if another row is wanted: after the hundredth, 100 < 100 is
            // false and no further row is requested.
            if (righe + 1 < righePrime)
                q.Next();
        }
        // FetchedCount() confirms that the layer itself took exactly 100 rows from the engine;
        // reading ahead would make the comparison with the other ways uneven.
        if (righe != righePrime || q.FetchedCount() != righePrime) {
            state.SkipWithError("prime righe mancanti");
            break;
        }
        // Closing gives up the rest of the result, which is not read.
        q.Close();
        tr.Commit();
    }
}
BENCHMARK(BM_Ordinata_Nostro)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Ordinata_Nudo(benchmark::State &state)
{
    Archivio &a = archivio();
    a.Attacca(Via::Nuda);
    nudo::Attacco &n = *a.nudo;
    // The same query text as in the library's way, its lines joined into one string.
    const QByteArray sql = agerig::Ordinata(tabellaOrdinata).join("\n").toUtf8();
    for (auto _ : state) {
        try {
            ITransaction *tr = n.Inizia();
            IStatement *s = n.Prepara(tr, sql.constData());
            qint64 righe = 0;
            {
                nudo::Riga r(n, s);
                // The query has no parameters, hence the null message. The counter starts from 0
                // with each new lambda, and the hundredth row returns false, which ends the
                // reading.
                righe = nudo::Leggi(n, tr, s, nullptr, r, [lette = 0](const nudo::Riga &riga) mutable {
                    decodifica(riga);
                    return ++lette < righePrime;
                });
            }
            s->free(&n.st);
            tr->commit(&n.st);
            if (righe != righePrime) {
                state.SkipWithError("prime righe mancanti");
                break;
            }
        } catch (const FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
    }
}
BENCHMARK(BM_Ordinata_Nudo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Ordinata_QIBASE(benchmark::State &state)
{
    Archivio &a = archivio();
    a.Attacca(Via::QIBASE);
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessioneQIBASE, a.erroreQIBASE, db))
        return;
    const QString sql = agerig::Ordinata(tabellaOrdinata).join("\n");
    for (auto _ : state) {
        db.transaction();
        int righe = 0;
        {
            QSqlQuery q(db);
            q.exec(sql);
            const int colonne = q.record().count();
            // The limit is tested before next(), so a hundred and first row is not requested.
            for (; righe < righePrime && q.next(); ++righe)
                for (int c = 0; c < colonne; ++c)
                    benchmark::DoNotOptimize(q.value(c));
        }
        db.commit();
        if (righe != righePrime) {
            state.SkipWithError("prime righe mancanti");
            break;
        }
    }
}
BENCHMARK(BM_Ordinata_QIBASE)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

// Passes archivio() as the preparation, so that the long filling is not left to the first
// benchmark, and chiudi as the closing step.
int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv, [] { archivio(); }, chiudi);
}
