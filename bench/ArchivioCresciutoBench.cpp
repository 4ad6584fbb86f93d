// The demo archive grown to ten years of a busy clinic (the schema, the demo
// rows, then bench/archivio-cresciuto.sql: 60,000 clients, 150,000 invoices
// with 386,000 rows, 20,000 recalls), and the steps a receptionist found
// slow on it, each beside a read by the primary key of the same rows, so
// that a list that scans again shows as a ratio:
// - the invoices window coming back to a document (after F7, a print, a save,
//   "Annulla Selez."): the newest one and one in the middle of the list;
// - Ctrl+End in the invoices list;
// - the query tool's clients of one town joined with their invoices;
// - the grid's search on the fiscal code, in upper case, and the look-up's
//   surname search (UPPER(RAGSOC) STARTING WITH);
// - the invoices list sorted on another column (the client's code, the
//   client's name): the list opened (the sort's double click, a reopening),
//   back on a document, the refresh, Ctrl+End (on the name descending too,
//   where it lands among the documents with no name), each beside the bare
//   statement of the sorted list, a screen of it read (the name's order is
//   read a span of names at a time: its first span's statement beside it;
//   the documents with no name come from the codes no named client has:
//   the statement that finds those codes beside the opening);
// - sorted on its date, number, total, professional, on the total then the
//   date descending: the same steps (sorted once per opening, the keys kept,
//   where no index gives the order), beside the bare sorted statement;
// - "Edit X" beside the document read by its key; F7's newest date;
// - "Attiva Selez." on one client of the list sorted on the name, beside
//   the selection's bare sorted statement;
// - the clients registry sorted on the name and on the surname (opened,
//   Ctrl+End, "Ricerche", "Aggiorna" as the search's OK reopens it,
//   "Edita") and the recalls on the patient (opened, Ctrl+End, "Aggiorna"),
//   each beside its bare sorted statement;
// - the first opening of the archive without its later indexes, beside the
//   bare CREATE INDEX statements.
// Each the minimum of 9 rounds (the first opening: 5), on the archive with
// forced writes.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_archivio_cresciuto
//
// Growing the archive takes minutes at full size: CURAVEL_ARCHIVIO_CRESCIUTO
// names a folder that keeps the grown archive (one per size), copied by later
// runs instead of grown again (emptied by hand when the schema changes).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "documents/FattureForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IndiciArchivio.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "messaging/RichiamiForm.h"
#include "patients/ClientiForm.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

const int clienti = Dimensione(60000);
const int fatture = Dimensione(150000);
const int richiami = Dimensione(20000);
// the town of the join and the start of the searches
const QString comune = QStringLiteral("COMUNE 7");
const QString inizioCF = QStringLiteral("RSSMRA000500000");
const QString cognome = QStringLiteral("COGNOME123");

QString testoFile(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("file mancante: " + percorso.toStdString());
    return QString::fromUtf8(f.readAll());
}

// One value of the first row.
QVariant valore(IBDatabase &db, const QString &sql)
{
    LetturaIsolata l(&db);
    IBQuery &q = l.Apri({sql});
    return q.Eof() ? QVariant() : q.Fields(0).Value();
}

struct Ambiente {
    QTemporaryDir dir;
    QString archivio;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TFattureForm> finestra;
    qint64 nuova = 0, mezzo = 0; // the newest invoice and one in the middle

    Ambiente()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        const QString tenuto = archivioTenuto();
        if (!tenuto.isEmpty() && QFile::exists(tenuto)) {
            if (!QFile::copy(tenuto, archivio))
                throw std::runtime_error("copia mancata: " + tenuto.toStdString());
        } else {
            cresci();
            if (!tenuto.isEmpty() && !QFile::copy(archivio, tenuto))
                throw std::runtime_error("copia mancata: " + tenuto.toStdString());
        }
        IBDatabase db;
        db.DatabaseName = archivio;
        db.Params = {"USER \"SYSDBA\""};
        db.Open();
        nuova = valore(db, "SELECT MAX(ID) FROM FATTURE").toLongLong();
        mezzo = (valore(db, "SELECT MIN(ID) FROM FATTURE").toLongLong() + nuova) / 2;
        db.Close();
        nudo::ScrittureForzate(archivio, true);
        PreparaUtenti(c, archivio);
        contesto = std::make_unique<ContestoFinestra>(1);
        finestra = std::make_unique<TFattureForm>(nullptr, contesto->CellaDataModule, 0);
        finestra->show();
        QCoreApplication::processEvents();
    }
    ~Ambiente()
    {
        chiudiRegistri();
        finestra.reset();
        contesto.reset();
    }
    IBDatabase *db() const { return (*contesto->CellaDataModule)->TabX()->IBDatabase1(); }
    // The clients registry and the recalls, opened the first time a benchmark asks.
    TClientiForm &registroClienti() { return aperta(registro_); }
    TRichiamiForm &registroRichiami() { return aperta(richiami_); }
    void chiudiRegistri()
    {
        registro_.reset();
        richiami_.reset();
    }

private:
    std::unique_ptr<TClientiForm> registro_;
    std::unique_ptr<TRichiamiForm> richiami_;
    template <typename Finestra>
    Finestra &aperta(std::unique_ptr<Finestra> &f)
    {
        if (!f) {
            f = std::make_unique<Finestra>(nullptr, contesto->CellaDataModule);
            f->show();
            QCoreApplication::processEvents();
        }
        return *f;
    }
    static QString archivioTenuto()
    {
        const QString cartella = qEnvironmentVariable("CURAVEL_ARCHIVIO_CRESCIUTO");
        if (cartella.isEmpty())
            return {};
        QDir().mkpath(cartella);
        return cartella + QStringLiteral("/cresciuto-%1-%2-%3.fdb").arg(clienti).arg(fatture).arg(richiami);
    }

    // The schema, the demo rows and the growth, laid out without forced writes.
    void cresci()
    {
        IBDatabase db;
        CreaArchivio(db, archivio);
        db.Close();
        nudo::ScrittureForzate(archivio, false); // laid out without, measured with
        db.Open();
        for (const QString &s :
             QDir(QStringLiteral(CURAVEL_SCHEMA_DIR)).entryList({"demo*.sql"}, QDir::Files, QDir::Name))
            EseguiScriptSQL(db, schema(s));
        QString crescita = testoFile(QStringLiteral(CURAVEL_BENCH_DIR) + "/archivio-cresciuto.sql");
        crescita.replace("%CLIENTI%", QString::number(clienti))
            .replace("%FATTURE%", QString::number(fatture))
            .replace("%RICHIAMI%", QString::number(richiami));
        EseguiScriptSQL(db, crescita);
        // indexes made on empty tables keep their empty-table statistics until recomputed
        QStringList indici;
        {
            LetturaIsolata l(&db);
            IBQuery &q = l.Apri({"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                                 "('FATTURE', 'CLIENTI', 'RIGHE', 'RICHIAMI')"});
            for (; !q.Eof(); q.Next())
                indici << q.Fields(0).AsString();
        }
        for (const QString &i : indici)
            esegui(db, "SET STATISTICS INDEX " + i);
        db.Close();
    }
};

std::unique_ptr<Ambiente> g_ambiente;

TRVMGrid *grigliaFatture(const TFattureForm &f) { return f.findChild<TRVMGrid *>(QStringLiteral("GridFatture")); }
IBQuery *listaFatture(const TFattureForm &f) { return f.findChild<IBQuery *>(QStringLiteral("QueryFatture")); }

// The IDs (or codes) of the rows a list holds now, as its key column gives them.
std::vector<QVariant> chiaviTenute(IBQuery &q, const QString &colonna)
{
    std::vector<QVariant> chiavi;
    const int c = q.IndiceCampo(colonna);
    for (int r = 0; r < q.FetchedCount(); ++r)
        chiavi.push_back(q.ValoreRiga(r, c));
    return chiavi;
}

// The same rows read one by one by their primary key, every field read: the
// reference a list that finds its rows by their keys keeps close to.
double letturaPerChiave(IBDatabase *db, const QStringList &sql, const std::vector<QVariant> &chiavi)
{
    QElapsedTimer t;
    t.start();
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    q.SQL = sql;
    int lette = 0;
    for (const QVariant &k : chiavi) {
        q.SetParam(QStringLiteral("K"), k);
        for (q.Open(); !q.Eof(); q.Next(), ++lette)
            for (int c = 0; c < q.FieldCount(); ++c)
                benchmark::DoNotOptimize(q.Fields(c).Value());
    }
    q.Close();
    tr.Commit();
    if (lette != int(chiavi.size()))
        throw std::runtime_error("righe lette per chiave mancanti");
    return t.nsecsElapsed() / 1e9;
}

// The list's own statement for one invoice by its key.
QStringList fatturaPerChiave()
{
    return {"SELECT FATTURE.*, CLIENTI.RAGSOC FROM FATTURE LEFT JOIN CLIENTI ON (FATTURE.CODICECLIENTE=CLIENTI.CODICE)",
            "WHERE FATTURE.ID = :K"};
}

void tasto(QWidget *w, int tasto, Qt::KeyboardModifiers m)
{
    QKeyEvent giu(QEvent::KeyPress, tasto, m);
    QApplication::sendEvent(w, &giu);
    QKeyEvent su(QEvent::KeyRelease, tasto, m);
    QApplication::sendEvent(w, &su);
    QCoreApplication::processEvents();
}

// Arg 0: the newest invoice; 1: one in the middle of the list.
qint64 fatturaDelCaso(const benchmark::State &state)
{
    return state.range(0) == 0 ? g_ambiente->nuova : g_ambiente->mezzo;
}

// The window, its list opened from the start, back on a document as after
// F7, a print, a save or "Annulla Selez.".
void BM_Cresciuto_FatturaRitrovata(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    const qint64 id = fatturaDelCaso(state);
    for (auto _ : state) {
        state.PauseTiming();
        grigliaFatture(*a.finestra)->Chiudi();
        grigliaFatture(*a.finestra)->Apri();
        state.ResumeTiming();
        const bool trovata = a.finestra->Posiziona(QString::number(id));
        state.PauseTiming();
        if (!trovata || listaFatture(*a.finestra)->FieldByName("ID").AsInt64() != id) {
            state.SkipWithError("documento non ritrovato");
            break;
        }
        state.counters["righeLette"] = listaFatture(*a.finestra)->FetchedCount();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Cresciuto_FatturaRitrovata)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The rows the window held after coming back to the document, each read by its key.
void BM_Cresciuto_FatturaPerChiave(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    a.finestra->Posiziona(QString::number(fatturaDelCaso(state)));
    const std::vector<QVariant> chiavi = chiaviTenute(*listaFatture(*a.finestra), QStringLiteral("ID"));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(letturaPerChiave(a.db(), fatturaPerChiave(), chiavi));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["righe"] = double(chiavi.size());
}
BENCHMARK(BM_Cresciuto_FatturaPerChiave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// Ctrl+End in the invoices list opened from its start.
void BM_Cresciuto_CtrlFine(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    TRVMGrid *g = grigliaFatture(*a.finestra);
    for (auto _ : state) {
        state.PauseTiming();
        g->Chiudi();
        g->Apri();
        g->setFocus();
        state.ResumeTiming();
        tasto(g, Qt::Key_End, Qt::ControlModifier);
        state.PauseTiming();
        if (listaFatture(*a.finestra)->FieldByName("ID").AsInt64() != a.nuova) {
            state.SkipWithError("Ctrl+Fine non sull'ultima fattura");
            break;
        }
        state.counters["righeLette"] = listaFatture(*a.finestra)->FetchedCount();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Cresciuto_CtrlFine)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Cresciuto_CtrlFinePerChiave(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    TRVMGrid *g = grigliaFatture(*a.finestra);
    g->Chiudi();
    g->Apri();
    tasto(g, Qt::Key_End, Qt::ControlModifier);
    const std::vector<QVariant> chiavi = chiaviTenute(*listaFatture(*a.finestra), QStringLiteral("ID"));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(letturaPerChiave(a.db(), fatturaPerChiave(), chiavi));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["righe"] = double(chiavi.size());
}
BENCHMARK(BM_Cresciuto_CtrlFinePerChiave)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// A statement run and read whole, every field read; answers its rows' keys (column 0).
std::vector<QVariant> leggiTutta(IBDatabase *db, const QStringList &sql, int righeMassime = 0)
{
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    q.SQL = sql;
    std::vector<QVariant> chiavi;
    for (q.Open(); !q.Eof() && (righeMassime == 0 || int(chiavi.size()) < righeMassime); q.Next()) {
        chiavi.push_back(q.Fields(0).Value());
        for (int c = 1; c < q.FieldCount(); ++c)
            benchmark::DoNotOptimize(q.Fields(c).Value());
    }
    q.Close();
    tr.Commit();
    return chiavi;
}

// A statement as a window writes it, read (up to a screen when righe is
// given) and, as its reference, the same rows read one by one by their key.
struct Ricerca {
    QStringList sql, perChiave;
    int righe = 0;
};

Ricerca ricerca(int caso)
{
    switch (caso) {
    case 0: // the query tool: one town's clients with their invoices
        return {{"SELECT A.ID, XX.CODICE, XX.RAGSOC, A.NFATTURA, A.DATAFATTURA, A.TOTALEFATTURA",
                 "FROM CLIENTI XX LEFT JOIN FATTURE A ON (XX.CODICE = A.CODICECLIENTE)",
                 "WHERE (XX.CITTA = '" + comune + "') AND A.ID IS NOT NULL"},
                {"SELECT A.ID, XX.CODICE, XX.RAGSOC, A.NFATTURA, A.DATAFATTURA, A.TOTALEFATTURA",
                 "FROM FATTURE A JOIN CLIENTI XX ON (XX.CODICE = A.CODICECLIENTE) WHERE A.ID = :K"},
                0};
    case 1: // the grid's search on the fiscal code, in upper case, a screen of it
        return {{"SELECT CLIENTI.CODICE, CLIENTI.RAGSOC, CLIENTI.CF FROM CLIENTI",
                 "WHERE (UPPER(CLIENTI.CF) >= '" + inizioCF + "')", "ORDER BY UPPER(CLIENTI.CF)"},
                {"SELECT CODICE, RAGSOC, CF FROM CLIENTI WHERE CODICE = :K"},
                TModelloQuery::Blocco};
    default: // the look-up's surname search, a screen of it
        return {
            {"SELECT CODICE, RAGSOC, CF FROM CLIENTI", "WHERE (UPPER(RAGSOC) STARTING WITH UPPER('" + cognome + "'))"},
            {"SELECT CODICE, RAGSOC, CF FROM CLIENTI WHERE CODICE = :K"},
            TModelloQuery::Blocco};
    }
}

// Arg 0: the join; 1: the fiscal code; 2: the surname.
void BM_Cresciuto_Ricerca(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    const Ricerca r = ricerca(int(state.range(0)));
    size_t righe = 0;
    for (auto _ : state)
        righe = leggiTutta(a.db(), r.sql, r.righe).size();
    state.counters["righe"] = double(righe);
    if (righe == 0)
        state.SkipWithError("nessuna riga");
}
BENCHMARK(BM_Cresciuto_Ricerca)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Cresciuto_RicercaPerChiave(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    const Ricerca r = ricerca(int(state.range(0)));
    const std::vector<QVariant> chiavi = leggiTutta(a.db(), r.sql, r.righe);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(letturaPerChiave(a.db(), r.perChiave, chiavi));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["righe"] = double(chiavi.size());
}
BENCHMARK(BM_Cresciuto_RicercaPerChiave)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// ---------------------------------------------------------------- a list sorted on another column

// The invoices list sorted on one of its columns as a double click on its
// title leaves it. Arg 0: 0 the client's code (indexed), 1 the client's name
// (of the joined table), 2 the date and 3 the number (indexed with the key),
// 4 the total and 5 the professional (no index: sorted once per opening,
// the keys kept), 6 the total then the date descending (Ctrl+double click).
constexpr int Multipla = 6;
QString colonnaOrdinata(const benchmark::State &state)
{
    static const char *const colonne[] = {
        "CODICECLIENTE", "RAGSOC", "DATAFATTURA", "NFATTURA", "TOTALEFATTURA", "CODICEPROFESSIONISTA", "TOTALEFATTURA"};
    return QString::fromLatin1(colonne[state.range(0)]);
}

// Direction 1 ascending, 2 descending (a second double click).
void ordinaFatture(Ambiente &a, const QString &colonna, int direzione = 1)
{
    TRVMGrid *g = grigliaFatture(*a.finestra);
    if (!listaFatture(*a.finestra)->Active())
        g->Apri();
    const auto ordinata = [&] {
        return g->CampoOrdinato() == colonna && g->DirezioneOrdinamento() == direzione && g->ModoOrdinamento() == 1;
    };
    for (int clic = 0; clic < 3 && !ordinata(); ++clic)
        g->OrdinaSuColonna(g->Modello()->ColonnaPerNome(colonna), Qt::NoModifier);
    if (!ordinata())
        throw std::runtime_error("lista non ordinata");
}

// The case's sort: Multipla adds the date descending to the total's.
void ordinaCaso(Ambiente &a, const benchmark::State &state, int direzione = 1)
{
    ordinaFatture(a, colonnaOrdinata(state), direzione);
    if (state.range(0) != Multipla)
        return;
    TRVMGrid *g = grigliaFatture(*a.finestra);
    const auto ordinata = [&] {
        const auto &k = g->ChiaviOrdinamento();
        return g->ModoOrdinamento() == 2 && k.size() == 2 && k[1].nome == QLatin1String("DATAFATTURA") &&
               k[1].direzione == 2;
    };
    for (int clic = 0; clic < 3 && !ordinata(); ++clic)
        g->OrdinaSuColonna(g->Modello()->ColonnaPerNome(QStringLiteral("DATAFATTURA")), Qt::ControlModifier);
    if (!ordinata())
        throw std::runtime_error("lista non ordinata su due colonne");
}

// A few iterations of a round: each begins with the list opened from its
// start, untimed, which sorted on the client's name first finds the
// documents with no name (the first of the list) from every code.
void TreIterazioni(benchmark::internal::Benchmark *b)
{
    MinimoDi9(b);
    if (!BenchBreve())
        b->Iterations(3);
}

// ordinaCaso, its failure the benchmark's error: false then.
bool ordinaOSalta(Ambiente &a, benchmark::State &state, int direzione = 1)
{
    try {
        ordinaCaso(a, state, direzione);
        return true;
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return false;
    }
}

// Arg 1: 0 the newest invoice, 1 one in the middle.
qint64 fatturaOrdinata(const benchmark::State &state)
{
    return state.range(1) == 0 ? g_ambiente->nuova : g_ambiente->mezzo;
}

// Sorted, the list opened from its start, back on a document (F7, a print,
// a save, "Annulla Selez." all end so).
void BM_Cresciuto_OrdinataRitrovata(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    const qint64 id = fatturaOrdinata(state);
    if (!ordinaOSalta(a, state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        grigliaFatture(*a.finestra)->Chiudi();
        grigliaFatture(*a.finestra)->Apri();
        state.ResumeTiming();
        const bool trovata = a.finestra->Posiziona(QString::number(id));
        state.PauseTiming();
        if (!trovata || listaFatture(*a.finestra)->FieldByName("ID").AsInt64() != id) {
            state.SkipWithError("documento non ritrovato");
            break;
        }
        state.counters["righeLette"] = listaFatture(*a.finestra)->FetchedCount();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Cresciuto_OrdinataRitrovata)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, Multipla}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Apply(TreIterazioni);

// Sorted: the refresh ("Aggiorna") on a document in the middle.
void BM_Cresciuto_OrdinataAggiorna(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    if (!ordinaOSalta(a, state))
        return;
    a.finestra->Posiziona(QString::number(a.mezzo));
    auto *aggiorna = a.finestra->findChild<QPushButton *>(QStringLiteral("ButtonAggiorna"));
    if (!aggiorna) {
        state.SkipWithError("pulsante Aggiorna mancante");
        return;
    }
    for (auto _ : state) {
        aggiorna->click();
        state.PauseTiming();
        if (listaFatture(*a.finestra)->FieldByName("ID").AsInt64() != a.mezzo) {
            state.SkipWithError("documento perso nell'aggiornamento");
            break;
        }
        state.counters["righeLette"] = listaFatture(*a.finestra)->FetchedCount();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Cresciuto_OrdinataAggiorna)->DenseRange(0, Multipla)->Unit(benchmark::kMillisecond)->Apply(TreIterazioni);

// Sorted: the list opened from its start (the double click that sorts it, a reopening).
void BM_Cresciuto_OrdinataAperta(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    TRVMGrid *g = grigliaFatture(*a.finestra);
    if (!ordinaOSalta(a, state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        g->Chiudi();
        state.ResumeTiming();
        g->Apri();
        state.PauseTiming();
        if (listaFatture(*a.finestra)->IsEmpty()) {
            state.SkipWithError("lista vuota");
            break;
        }
        state.counters["righeLette"] = listaFatture(*a.finestra)->FetchedCount();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Cresciuto_OrdinataAperta)->DenseRange(0, Multipla)->Unit(benchmark::kMillisecond)->Apply(TreIterazioni);

// Sorted: Ctrl+End in the list opened from its start.
void ctrlFineOrdinata(benchmark::State &state, int direzione)
{
    Ambiente &a = *g_ambiente;
    TRVMGrid *g = grigliaFatture(*a.finestra);
    if (!ordinaOSalta(a, state, direzione))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        g->Chiudi();
        g->Apri();
        g->setFocus();
        state.ResumeTiming();
        tasto(g, Qt::Key_End, Qt::ControlModifier);
        state.PauseTiming();
        if (g->Modello()->canFetchMore({}) || listaFatture(*a.finestra)->Eof()) {
            state.SkipWithError("Ctrl+Fine non sull'ultima fattura");
            break;
        }
        state.counters["righeLette"] = listaFatture(*a.finestra)->FetchedCount();
        state.ResumeTiming();
    }
}
void BM_Cresciuto_OrdinataCtrlFine(benchmark::State &state) { ctrlFineOrdinata(state, 1); }
BENCHMARK(BM_Cresciuto_OrdinataCtrlFine)->DenseRange(0, Multipla)->Unit(benchmark::kMillisecond)->Apply(TreIterazioni);

// Descending on the client's name, Ctrl+End lands among the documents with
// no name (no client, a client gone or with no name), the list's last.
void BM_Cresciuto_OrdinataCtrlFineDiscendente(benchmark::State &state) { ctrlFineOrdinata(state, 2); }
BENCHMARK(BM_Cresciuto_OrdinataCtrlFineDiscendente)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(TreIterazioni);

// A screen of the statement read at each round.
void schermataNuda(benchmark::State &state, const QStringList &sql)
{
    size_t righe = 0;
    for (auto _ : state)
        righe = leggiTutta(g_ambiente->db(), sql, TModelloQuery::Blocco).size();
    state.counters["righe"] = double(righe);
}

// The bare statement each sorted step needs at least: the list's own
// statement in its order, ended on the key, a screen of it read. Arg 0 as
// above; 2: the client's name, the statement of one span of names (64
// clients by their name's index from a name in the middle, their invoices,
// sorted), the step the name's order repeats as the view goes; 3: the
// client's name, the codes the documents name that no client with a name
// has, the two tables' codes read whole and grouped (the documents with no
// name, the first of the list ascending and the last descending, are found
// from them: no index gives them).
void BM_Cresciuto_OrdinataNuda(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    TRVMGrid *g = grigliaFatture(*a.finestra);
    QStringList sql;
    try {
        ordinaFatture(a, state.range(0) == 0 ? QStringLiteral("CODICECLIENTE") : QStringLiteral("RAGSOC"));
        g->Chiudi();
        g->Apri();
        sql = g->SQLIniziale;
        if (state.range(0) == 3) {
            sql = QStringList{"SELECT C FROM (SELECT CODICECLIENTE C, 1 T FROM FATTURE",
                              "UNION ALL SELECT CODICE, 2 FROM CLIENTI WHERE RAGSOC IS NOT NULL)",
                              "GROUP BY C HAVING MAX(T) = 1"};
        } else if (state.range(0) == 0) {
            sql << QStringLiteral("ORDER BY FATTURE.CODICECLIENTE,FATTURE.ID");
        } else if (state.range(0) == 1) {
            sql << QStringLiteral("ORDER BY CLIENTI.RAGSOC,FATTURE.ID");
        } else {
            const QString inizio = valore(*a.db(), "SELECT FIRST 1 SKIP 30000 RAGSOC FROM CLIENTI ORDER BY RAGSOC")
                                       .toString()
                                       .replace('\'', QStringLiteral("''"));
            const QString fine = valore(*a.db(), "SELECT FIRST 1 SKIP 64 RAGSOC FROM CLIENTI WHERE RAGSOC > '" +
                                                     inizio + "' ORDER BY RAGSOC")
                                     .toString()
                                     .replace('\'', QStringLiteral("''"));
            sql = QStringList{
                g->SQLIniziale.join('\n').replace(QStringLiteral("LEFT JOIN CLIENTI"), QStringLiteral("JOIN CLIENTI")),
                "AND CLIENTI.RAGSOC > '" + inizio + "' AND CLIENTI.RAGSOC <= '" + fine + "'",
                QStringLiteral("ORDER BY CLIENTI.RAGSOC,FATTURE.ID")};
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    schermataNuda(state, sql);
}
BENCHMARK(BM_Cresciuto_OrdinataNuda)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The bare statement of a sort on the list's own columns (Arg 0 from 2 as
// above): the list's statement in its order, ended on the key, a screen of
// it read (what every step cost when each opening sorted).
void BM_Cresciuto_OrdinataNudaColonna(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    if (!ordinaOSalta(a, state))
        return;
    const QString ordine =
        state.range(0) == Multipla
            ? QStringLiteral("ORDER BY FATTURE.TOTALEFATTURA,FATTURE.DATAFATTURA DESC,FATTURE.ID DESC")
            : "ORDER BY FATTURE." + colonnaOrdinata(state) + ",FATTURE.ID";
    schermataNuda(state, grigliaFatture(*a.finestra)->SQLIniziale + QStringList{ordine});
}
BENCHMARK(BM_Cresciuto_OrdinataNudaColonna)->DenseRange(2, Multipla)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// "Edit X" on a document in the middle of the list sorted on the total: the
// lock taken and the document read again as committed now (then "Annulla",
// untimed).
void BM_Cresciuto_Edita(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    try {
        ordinaFatture(a, QStringLiteral("TOTALEFATTURA"));
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    auto pulsante = [&](const char *frame, const char *nome) {
        QWidget *f = a.finestra->findChild<QWidget *>(QLatin1String(frame));
        return f ? f->findChild<QPushButton *>(QLatin1String(nome)) : nullptr;
    };
    QPushButton *edita = pulsante("FrameFattureEdit1_1", "ButtonEdit");
    QPushButton *annulla = pulsante("FrameFattureEdit2_1", "ButtonAnnulla");
    if (!edita || !annulla) {
        state.SkipWithError("pulsanti Edit X e Annulla mancanti");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!a.finestra->Posiziona(QString::number(a.mezzo))) {
            state.SkipWithError("documento non trovato");
            break;
        }
        state.ResumeTiming();
        edita->click();
        state.PauseTiming();
        const bool inEdita = a.finestra->StatoEditazione() == StatoEdit::Editazione;
        annulla->click();
        state.ResumeTiming();
        if (!inEdita)
            state.SkipWithError("documento non in modifica");
    }
}
BENCHMARK(BM_Cresciuto_Edita)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// Its bare reads: the document read by its key.
void BM_Cresciuto_EditaPerChiave(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    for (auto _ : state)
        benchmark::DoNotOptimize(letturaPerChiave(a.db(), fatturaPerChiave(), {QVariant(a.mezzo)}));
}
BENCHMARK(BM_Cresciuto_EditaPerChiave)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// F7's date of the newest invoice (the numbering's check), beside one date
// read by the key.
void BM_Cresciuto_UltimaData(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    const QStringList sql = state.range(0) == 0
                                ? QStringList{"SELECT MAX(DATAFATTURA) AS MAX_DATA FROM FATTURE"}
                                : QStringList{"SELECT DATAFATTURA FROM FATTURE WHERE ID = " + QString::number(a.mezzo)};
    for (auto _ : state)
        benchmark::DoNotOptimize(leggiTutta(a.db(), sql));
}
BENCHMARK(BM_Cresciuto_UltimaData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// ---------------------------------------------------------------- "Attiva Selez." on the name's order

// The invoices window on its search page, sorted on the client's name, the
// client of the document in the middle typed as the criterion: its code
// field and its two buttons; false (the benchmark's error) when missing.
struct Selezione {
    QLineEdit *codice = nullptr;
    QPushButton *attiva = nullptr, *annulla = nullptr;
    QString cliente;
};
bool selezione(benchmark::State &state, Selezione &s)
{
    Ambiente &a = *g_ambiente;
    try {
        ordinaFatture(a, QStringLiteral("RAGSOC"));
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return false;
    }
    s.cliente = valore(*a.db(), "SELECT CODICECLIENTE FROM FATTURE WHERE ID = " + QString::number(a.mezzo)).toString();
    QWidget *criteri = a.finestra->findChild<QWidget *>(QStringLiteral("FrameFattureRicerche1"));
    s.codice = criteri ? criteri->findChild<QLineEdit *>(QStringLiteral("EditCodiceCliente")) : nullptr;
    s.attiva = criteri ? criteri->findChild<QPushButton *>(QStringLiteral("ButtonAttivaSel")) : nullptr;
    s.annulla = criteri ? criteri->findChild<QPushButton *>(QStringLiteral("ButtonAnnullaSel")) : nullptr;
    if (!s.codice || !s.attiva || !s.annulla) {
        state.SkipWithError("criteri di selezione mancanti");
        return false;
    }
    // the search page, where the criteria are typed
    a.finestra->CambiaPagina(2);
    s.codice->setText(s.cliente);
    return true;
}

// "Attiva Selez." on the client (its few documents, sorted whole once),
// then "Annulla Selez." (untimed).
void BM_Cresciuto_SelezioneCliente(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    Selezione s;
    if (!selezione(state, s))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        s.codice->setText(s.cliente);
        state.ResumeTiming();
        s.attiva->click();
        state.PauseTiming();
        IBQuery *q = listaFatture(*a.finestra);
        if (q->IsEmpty() || q->FieldByName("CODICECLIENTE").AsString() != s.cliente) {
            state.SkipWithError("selezione vuota");
            break;
        }
        state.counters["righeLette"] = q->FetchedCount();
        s.annulla->click();
        state.ResumeTiming();
    }
    a.finestra->CambiaPagina(0);
}
BENCHMARK(BM_Cresciuto_SelezioneCliente)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// Its bare statement: the selection's own (its criterion, a LIKE on the
// code, reads every document) sorted on the name, then the key.
void BM_Cresciuto_SelezioneClienteNuda(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    Selezione s;
    if (!selezione(state, s))
        return;
    s.attiva->click();
    const QStringList sql = grigliaFatture(*a.finestra)->SQLIniziale;
    s.annulla->click();
    a.finestra->CambiaPagina(0);
    schermataNuda(state, sql + QStringList{"ORDER BY CLIENTI.RAGSOC,FATTURE.ID"});
}
BENCHMARK(BM_Cresciuto_SelezioneClienteNuda)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// ---------------------------------------------------------------- clients and recalls sorted by name

// Arg 0 of the clients' steps: 0 the name (RAGSOC), 1 the surname (COGNOME).
QString colonnaClienti(const benchmark::State &state)
{
    return state.range(0) == 0 ? QStringLiteral("RAGSOC") : QStringLiteral("COGNOME");
}

// A grid sorted ascending on one column, as double clicks on its title leave it.
void ordinaGriglia(TRVMGrid *g, const QString &colonna)
{
    for (int clic = 0;
         clic < 3 && !(g->CampoOrdinato() == colonna && g->DirezioneOrdinamento() == 1 && g->ModoOrdinamento() == 1);
         ++clic)
        g->OrdinaSuColonna(g->Modello()->ColonnaPerNome(colonna), Qt::NoModifier);
    if (g->CampoOrdinato() != colonna || g->DirezioneOrdinamento() != 1)
        throw std::runtime_error("lista non ordinata");
}

// The client in the middle of the codes.
QString clienteDiMezzo() { return "G" + QString::number(clienti / 2).rightJustified(6, QLatin1Char('0')); }

// The registry sorted on the case's column, on the client in the middle;
// false (the benchmark's error) when it cannot be.
bool registroOrdinato(benchmark::State &state)
{
    TClientiForm &f = g_ambiente->registroClienti();
    try {
        ordinaGriglia(f.GridClienti, colonnaClienti(state));
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return false;
    }
    if (!f.Localizza(clienteDiMezzo())) {
        state.SkipWithError("cliente non trovato");
        return false;
    }
    return true;
}

// One timed step of a list sorted as a benchmark wants: 0 the list opened,
// 1 Ctrl+End (the list closed, or opened from its start, first); another
// runs `passoProprio`, the window's own, on the row `posiziona` makes
// current first, judged by `riuscito`; `dopo` ends it (all untimed but the step).
struct PassoLista {
    std::function<void()> posiziona, passoProprio, dopo;
    std::function<bool()> riuscito;
};
void passoLista(benchmark::State &state, TRVMGrid *g, int passo, const PassoLista &p)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (passo <= 1) {
            g->Chiudi();
            if (passo == 1) {
                g->Apri();
                g->setFocus();
            }
        } else {
            p.posiziona();
        }
        state.ResumeTiming();
        if (passo == 0)
            g->Apri();
        else if (passo == 1)
            tasto(g, Qt::Key_End, Qt::ControlModifier);
        else
            p.passoProprio();
        state.PauseTiming();
        IBQuery *q = g->SorgenteDati();
        const bool giusto = passo == 0   ? !q->IsEmpty()
                            : passo == 1 ? !g->Modello()->canFetchMore({}) && !q->Eof()
                                         : p.riuscito();
        if (p.dopo)
            p.dopo();
        if (!giusto) {
            state.SkipWithError("passo non riuscito");
            break;
        }
        state.counters["righeLette"] = q->FetchedCount();
        state.ResumeTiming();
    }
}

// The registry's steps, sorted on the name or the surname. Arg 1: 0 the
// list opened (the sort's double click, a reopening); 1 Ctrl+End; 2
// "Ricerche" (its grid search cancelled and the client found again; the
// look-up library absent here, it answers nothing); 3 "Aggiorna", the
// reopening that the search's OK makes too, back on the client; 4 "Edita"
// (then "Annulla", untimed).
void BM_Cresciuto_Clienti(benchmark::State &state)
{
    if (!registroOrdinato(state))
        return;
    TClientiForm &f = g_ambiente->registroClienti();
    const QString cliente = clienteDiMezzo();
    const int passo = int(state.range(1));
    PassoLista p;
    p.posiziona = [&] {
        if (f.CodiceRiga() != cliente)
            f.Localizza(cliente);
    };
    p.passoProprio = [&] {
        switch (passo) {
        case 2: f.Ricerche(); break;
        case 3: f.Aggiorna(); break;
        default: f.Edita(); break;
        }
    };
    p.riuscito = [&] { return passo == 4 ? f.StatoEditazione() == StatoEdit::Editazione : f.CodiceRiga() == cliente; };
    if (passo == 4)
        p.dopo = [&] { f.Annulla(); };
    passoLista(state, f.GridClienti, passo, p);
}
BENCHMARK(BM_Cresciuto_Clienti)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Apply(TreIterazioni);

// Their bare statement: the clients sorted on the column, then the code, a screen read.
void BM_Cresciuto_ClientiNudo(benchmark::State &state)
{
    schermataNuda(state, {"SELECT * FROM CLIENTI", "ORDER BY CLIENTI." + colonnaClienti(state) + ",CLIENTI.CODICE"});
}
BENCHMARK(BM_Cresciuto_ClientiNudo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The recalls sorted on the patient. Arg 0: 0 the list opened, 1 Ctrl+End,
// 2 "Aggiorna" on a recall in the middle.
void BM_Cresciuto_RichiamiPerPaziente(benchmark::State &state)
{
    TRichiamiForm &f = g_ambiente->registroRichiami();
    TRVMGrid *g = f.Griglia();
    const QVariant mezzo = valore(*g_ambiente->db(), "SELECT (MIN(ID) + MAX(ID)) / 2 FROM RICHIAMI");
    try {
        ordinaGriglia(g, QStringLiteral("NOMECLIENTE"));
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    PassoLista p;
    p.posiziona = [&] { f.Localizza(QStringLiteral("ID"), mezzo); };
    p.passoProprio = [&] { f.Aggiorna(); };
    p.riuscito = [&] { return g->SorgenteDati()->FieldByName("ID").AsString() == mezzo.toString(); };
    passoLista(state, g, int(state.range(0)), p);
}
BENCHMARK(BM_Cresciuto_RichiamiPerPaziente)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Apply(TreIterazioni);

// Its bare statement.
void BM_Cresciuto_RichiamiNudo(benchmark::State &state)
{
    schermataNuda(state, {"SELECT * FROM RICHIAMI", "ORDER BY RICHIAMI.NOMECLIENTE,RICHIAMI.ID"});
}
BENCHMARK(BM_Cresciuto_RichiamiNudo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// ---------------------------------------------------------------- the first opening without the indexes

void MinimoDi5(benchmark::internal::Benchmark *b) { MinimoDi<5>(b->UseRealTime()); }

void togliIndici(IBDatabase *db)
{
    TransazionePropria tr(nullptr, db);
    for (const IndiceArchivio &i : IndiciArchivio()) {
        IBQuery q(nullptr, db, &tr);
        q.SQL = {"DROP INDEX " + QString::fromLatin1(i.nome)};
        q.ExecSQL();
    }
    tr.Commit();
}

// The invoices window goes first: its lists keep their statements prepared
// on the indexes (a list read in stretches too), and a DROP INDEX waits on them.
void senzaFinestra(Ambiente &a)
{
    a.chiudiRegistri();
    a.finestra.reset();
}

// The opening's build of the indexes an older archive lacks, told on screen.
void BM_Cresciuto_PrimaApertura(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    senzaFinestra(a);
    IBDatabase db;
    db.DatabaseName = a.archivio;
    db.Params = a.db()->Params;
    db.Open();
    for (auto _ : state) {
        state.PauseTiming();
        togliIndici(&db);
        state.ResumeTiming();
        const QStringList creati = AssicuraIndiciArchivio(&db, AvanzamentoIndiciAVideo());
        state.PauseTiming();
        if (creati.size() != qsizetype(IndiciArchivio().size())) {
            state.SkipWithError("indici non creati");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Cresciuto_PrimaApertura)->Unit(benchmark::kMillisecond)->Apply(MinimoDi5);

// The same CREATE INDEX statements, bare, each committed.
void BM_Cresciuto_PrimaAperturaNuda(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    senzaFinestra(a);
    IBDatabase db;
    db.DatabaseName = a.archivio;
    db.Params = a.db()->Params;
    db.Open();
    for (auto _ : state) {
        state.PauseTiming();
        togliIndici(&db);
        state.ResumeTiming();
        for (const IndiceArchivio &i : IndiciArchivio()) {
            TransazionePropria tr(nullptr, &db);
            IBQuery q(nullptr, &db, &tr);
            q.ParamCheck = false;
            q.SQL = {QString::fromLatin1(i.istruzione)};
            q.ExecSQL();
            tr.Commit();
        }
    }
}
BENCHMARK(BM_Cresciuto_PrimaAperturaNuda)->Unit(benchmark::kMillisecond)->Apply(MinimoDi5);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv, [] { g_ambiente = std::make_unique<Ambiente>(); }, [] { g_ambiente.reset(); });
}
