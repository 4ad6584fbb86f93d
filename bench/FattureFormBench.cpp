// The invoices window over an archive of 200,000 invoices of 20,000 clients:
// built (its whole initialisation, the list opened), shown, then paged down 50
// times in its list as the user pages it, beside the bare SELECT of the same
// statement (the window's own, taken from its list) in a fresh transaction,
// fetching the same rows and reading every field, and beside what a Qt
// developer would use instead: QTableView + QSqlQueryModel on Qt's own
// Firebird driver (QIBASE), the same statement, a table of the list's size
// laid out as the list (its row height, its columns' widths and hidden ones,
// so that a page shows as many rows and columns), paged down as many times.
// The page step alone (one PageDown up to the frame shown, the window or the
// view opened outside the measure) is measured on each side too: the pages
// as from a key held, so the window's header panel shows the document once
// they settle, and the single PageDown that is let settle, so that the panel
// shows each page's document, its decodings included (what their timers
// would run is run at once, inside the measure; the waiting stays outside).
// Same run and same archive, forced writes on; each the minimum of 9 rounds. The window is
// freed outside the measure; its counters give the milliseconds of each step
// (built, first shown, paged).
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_fatture_form
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "AvvioBench.h"
#include "ConnessioneQIBASE.h"
#include "FirebirdNudo.h"

#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

const int fatture = Dimensione(200000);
const int clienti = Dimensione(20000);
constexpr int professionisti = 20;
constexpr int pagine = 50;
// single PageDowns, each let settle: fewer, each waits past the settling
constexpr int pagineSingole = 20;
// longer than the window's settling of a move
constexpr int attesaQuieteMs = 120;
const QString connessioneQIBASE = "bench_fatture_form";

struct Ambiente {
    QTemporaryDir dir;
    QString archivio;
    std::unique_ptr<ContestoFinestra> contesto;
    // what the window's list ran and fetched, for the bare SELECT
    QStringList sql;
    std::map<QString, QVariant> parametri;
    int righe = 0;
    QSize dimensioneLista;
    // the list's layout, so that the QIBASE view shows as many rows and
    // columns on a page: its row height, each column's width, hidden or not
    int altezzaRiga = 0;
    std::vector<int> larghezze; // 0: hidden
    QString erroreQIBASE;       // empty when QIBASE is connected
    // the least round of each side
    double minimoFinestra = 0, minimoNudo = 0, minimoQIBASE = 0;

    Ambiente()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        db.Close();
        nudo::ScrittureForzate(archivio, false); // laid out without, measured with
        db.Open();
        esegui(db, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, INDIRIZZO, CAP, CITTA, PROVINCIA, CF) "
                       "VALUES (LPAD(:I, 7, '0'), 'ROSSI MARIO ' || :I, 'ROSSI', 'MARIO ' || :I, 'VIA ROMA ' || :I, "
                       "'36100', 'VICENZA', 'VI', 'RSSMRA80A01L840X'); I = I + 1; END END")
                       .arg(clienti));
        esegui(db, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO PROFESS (CODICE, TITOLO, RAGSOC, SPECIALITA) VALUES ('P' || LPAD(:I, 2, '0'), "
                       "'Dott.', 'BIANCHI LUCA ' || :I, 'FISIATRIA'); K = 1; WHILE (K <= 10) DO BEGIN "
                       "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
                       "VALUES ('P' || LPAD(:I, 2, '0'), 'VIS' || :K, 'Visita n. ' || :K, 40 + :K); K = K + 1; END "
                       "I = I + 1; END END")
                       .arg(professionisti));
        // 50,000 invoices a year over four years, numbered in each year; the
        // clients scattered so that the join reads CLIENTI out of order
        esegui(db, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE A INTEGER; DECLARE K INTEGER; BEGIN "
                       "WHILE (I <= %1) DO BEGIN A = (I - 1) / 50000; K = MOD(I - 1, 50000); "
                       "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, CODICECLIENTE, CODICEPROFESSIONISTA, "
                       "CODICEPRESTAZIONE, TIPOIVA, TOTALEIMPORTI, TOTALEFATTURA, PAGAMENTO) VALUES (:I, "
                       "DATEADD(:A YEAR TO DATEADD(:K * 365 / 50000 DAY TO DATE '2021-01-01')), LPAD(:K + 1, 5, '0'), "
                       "'STD UNO', LPAD(MOD(:I * 7919, %2) + 1, 7, '0'), 'P' || LPAD(MOD(:I, %3) + 1, 2, '0'), "
                       "'VIS' || (MOD(:I, 10) + 1), 0, 40 + MOD(:I, 200) + 0.5, 42 + MOD(:I, 200) + 0.5, 0); "
                       "I = I + 1; END END")
                       .arg(fatture)
                       .arg(clienti)
                       .arg(professionisti));
        // indexes made on empty tables keep their empty-table statistics until recomputed
        QStringList indici;
        {
            TransazionePropria tr(nullptr, &db);
            IBQuery q(nullptr, &db, &tr);
            q.SQL = {"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN ('FATTURE', 'CLIENTI')"};
            for (q.Open(); !q.Eof(); q.Next())
                indici << q.Fields(0).AsString();
            q.Close();
            tr.Commit();
        }
        for (const QString &i : indici)
            esegui(db, "SET STATISTICS INDEX " + i);
        db.Close();
        nudo::ScrittureForzate(archivio, true);
        PreparaUtenti(c, archivio);
        contesto = std::make_unique<ContestoFinestra>(1);
        erroreQIBASE = qibase::Apri(connessioneQIBASE, archivio);
    }
    ~Ambiente()
    {
        contesto.reset();
        QSqlDatabase::removeDatabase(connessioneQIBASE);
    }
};

std::unique_ptr<Ambiente> g_ambiente;

// The time of each step of a round, to tell where the window's time goes.
struct Passi {
    double costruzione = 0, mostra = 0, pagine = 0;
};

// The window's grid and list, by their object names.
TRVMGrid *grigliaFatture(const TFattureForm &f) { return f.findChild<TRVMGrid *>(QStringLiteral("GridFatture")); }
IBQuery *listaFatture(const TFattureForm &f) { return f.findChild<IBQuery *>(QStringLiteral("QueryFatture")); }

// One PageDown on `w`, up to the frame shown.
void paginaGiu(QWidget *w)
{
    QKeyEvent giu(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(w, &giu);
    QKeyEvent su(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(w, &su);
    QCoreApplication::processEvents();
}

// The window built and shown, its list paged down; answers the time and
// leaves the window to the caller.
double apriEScorri(Ambiente &a, std::unique_ptr<TFattureForm> &f, Passi *passi = nullptr)
{
    QElapsedTimer t;
    t.start();
    f.reset(new TFattureForm(nullptr, a.contesto->CellaDataModule, 0));
    const qint64 costruita = t.nsecsElapsed();
    f->show();
    QCoreApplication::processEvents();
    const qint64 mostrata = t.nsecsElapsed();
    for (int p = 0; p < pagine; ++p)
        paginaGiu(grigliaFatture(*f));
    const qint64 fine = t.nsecsElapsed();
    if (passi)
        *passi = {costruita / 1e6, (mostrata - costruita) / 1e6, (fine - mostrata) / 1e6};
    return fine / 1e9;
}

// What the list ran and fetched, for the bare SELECT.
void ricordaLista(Ambiente &a, const TFattureForm &f)
{
    a.righe = listaFatture(f)->FetchedCount();
    a.dimensioneLista = grigliaFatture(f)->size();
    a.altezzaRiga = grigliaFatture(f)->verticalHeader()->defaultSectionSize();
    a.larghezze.clear();
    for (int c = 0; c < grigliaFatture(f)->Modello()->columnCount(); ++c)
        a.larghezze.push_back(grigliaFatture(f)->isColumnHidden(c) ? 0 : grigliaFatture(f)->columnWidth(c));
    a.sql = listaFatture(f)->SQL;
    a.parametri = listaFatture(f)->ValoriParametri();
}

void chiudiFinestra(std::unique_ptr<TFattureForm> &f)
{
    f.reset();
    QCoreApplication::processEvents();
}

// The window's statement and layout, when no round of the window gave them yet.
void assicuraLista(Ambiente &a)
{
    if (!a.sql.isEmpty())
        return;
    std::unique_ptr<TFattureForm> f;
    apriEScorri(a, f);
    ricordaLista(a, *f);
    chiudiFinestra(f);
}

void BM_Fatture_ApreEScorre(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    for (auto _ : state) {
        std::unique_ptr<TFattureForm> f;
        Passi passi;
        double tempo = 0;
        try {
            tempo = apriEScorri(a, f, &passi);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        const int mostrate = grigliaFatture(*f)->Modello()->rowCount();
        ricordaLista(a, *f);
        state.counters["righe"] = a.righe;
        state.counters["righeGriglia"] = mostrate;
        // milliseconds of each step
        state.counters["costruzione"] = passi.costruzione;
        state.counters["mostra"] = passi.mostra;
        state.counters["pagine"] = passi.pagine;
        chiudiFinestra(f);
        state.SetIterationTime(tempo);
        if (a.minimoFinestra == 0 || tempo < a.minimoFinestra)
            a.minimoFinestra = tempo;
        if (mostrate <= pagine) {
            state.SkipWithError("la lista non ha seguito le pagine");
            break;
        }
    }
    state.counters["fatture"] = fatture;
}
BENCHMARK(BM_Fatture_ApreEScorre)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The window's statement with its parameters, opened in a fresh transaction
// on the window's attachment; the same rows fetched, every field read.
double selectNuda(const Ambiente &a, IBDatabase *db, int &righe)
{
    QElapsedTimer t;
    t.start();
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    q.SQL = a.sql;
    for (const auto &[nome, valore] : a.parametri)
        q.SetParam(nome, valore);
    q.Open();
    for (righe = 0; righe < a.righe && !q.Eof(); ++righe, q.Next())
        for (int c = 0; c < q.FieldCount(); ++c)
            benchmark::DoNotOptimize(q.Fields(c).Value());
    q.Close();
    tr.Commit();
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_Fatture_SelectNuda(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    // the window not measured in this run: one opening gives its statement and rows
    assicuraLista(a);
    IBDatabase *db = (*a.contesto->CellaDataModule)->TabX()->IBDatabase1();
    for (auto _ : state) {
        int righe = 0;
        double tempo = 0;
        try {
            tempo = selectNuda(a, db, righe);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        state.SetIterationTime(tempo);
        if (a.minimoNudo == 0 || tempo < a.minimoNudo)
            a.minimoNudo = tempo;
        state.counters["righe"] = righe;
        if (righe != a.righe) {
            state.SkipWithError("meno righe della finestra");
            break;
        }
    }
}
BENCHMARK(BM_Fatture_SelectNuda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The same statement in QTableView + QSqlQueryModel on QIBASE, the table laid
// out as the list, shown and painted.
std::unique_ptr<QTableView> vistaQIBASE(const Ambiente &a, QSqlDatabase &db, QSqlQueryModel *&modello)
{
    auto vista = std::make_unique<QTableView>();
    modello = new QSqlQueryModel(vista.get());
    modello->setQuery(a.sql.join("\n"), db);
    vista->setModel(modello);
    vista->verticalHeader()->setDefaultSectionSize(a.altezzaRiga);
    for (int c = 0; c < int(a.larghezze.size()); ++c) {
        if (a.larghezze[size_t(c)] == 0)
            vista->setColumnHidden(c, true);
        else
            vista->setColumnWidth(c, a.larghezze[size_t(c)]);
    }
    vista->resize(a.dimensioneLista);
    vista->show();
    QCoreApplication::processEvents();
    return vista;
}

// The same statement in QTableView + QSqlQueryModel on QIBASE, the table of the
// list's size, shown and paged down as many times; rows fetched as it pages.
void BM_Fatture_QIBASE(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessioneQIBASE, a.erroreQIBASE, db))
        return;
    assicuraLista(a);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QSqlQueryModel *modello = nullptr;
        std::unique_ptr<QTableView> vista = vistaQIBASE(a, db, modello);
        for (int p = 0; p < pagine; ++p)
            paginaGiu(vista.get());
        const double tempo = t.nsecsElapsed() / 1e9;
        const int righe = modello->rowCount();
        const QString errore = modello->lastError().text();
        modello->clear();
        vista.reset();
        db.commit();
        state.SetIterationTime(tempo);
        state.counters["righe"] = righe;
        if (a.minimoQIBASE == 0 || tempo < a.minimoQIBASE)
            a.minimoQIBASE = tempo;
        if (righe <= pagine) {
            state.SkipWithError(qPrintable("righe della vista mancanti: " + errore));
            break;
        }
    }
}
BENCHMARK(BM_Fatture_QIBASE)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The window's header panel, which follows the grid.
TFrameFattureEdit1 *pannelloFatture(const TFattureForm &f)
{
    return f.findChild<TFrameFattureEdit1 *>(QStringLiteral("FrameFattureEdit1_1"));
}

// The decodings the panel's timers are due to run, run now, and their fields painted.
void decodificheDovute(TFrameFattureEdit1 *e)
{
    if (e->TimerCliente->isActive())
        e->DecodificaCliente();
    if (e->TimerProfessionista->isActive())
        e->DecodificaProfessionista();
    if (e->TimerPrestazione->isActive())
        e->DecodificaPrestazione();
    QCoreApplication::processEvents();
}

// The measured step of a single PageDown: the page and, in the window, its
// panel shown with the decodings. Not inlined, so that a profile can collect
// this alone (valgrind --toggle-collect='*paginaGiuMostrata*').
[[gnu::noinline]] void paginaGiuMostrata(QWidget *griglia, TFrameFattureEdit1 *pannello)
{
    paginaGiu(griglia);
    if (pannello)
        decodificheDovute(pannello);
}

// Waits, unmeasured, until a move is let settle: past the settling delay,
// the events processed.
void attendiQuiete()
{
    QThread::msleep(attesaQuieteMs);
    QCoreApplication::processEvents();
}

// The page step alone: the window opened and shown outside the measure, then
// paged down as many times; the time of one PageDown up to the frame shown.
void BM_Fatture_PaginaGiu(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    for (auto _ : state) {
        std::unique_ptr<TFattureForm> f(new TFattureForm(nullptr, a.contesto->CellaDataModule, 0));
        f->show();
        QCoreApplication::processEvents();
        const int prima = grigliaFatture(*f)->currentIndex().row();
        QElapsedTimer t;
        t.start();
        for (int p = 0; p < pagine; ++p)
            paginaGiu(grigliaFatture(*f));
        const double tempo = t.nsecsElapsed() / 1e9 / pagine;
        const int dopo = grigliaFatture(*f)->currentIndex().row();
        chiudiFinestra(f);
        state.SetIterationTime(tempo);
        state.counters["righeScese"] = dopo - prima;
        if (dopo - prima <= pagine) {
            state.SkipWithError("la lista non ha seguito le pagine");
            break;
        }
    }
}
BENCHMARK(BM_Fatture_PaginaGiu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The same page step in the QIBASE view, opened and shown outside the measure:
// `n` pages, each let settle first (unmeasured) when `assestate`.
void pagineQIBASE(benchmark::State &state, int n, bool assestate)
{
    Ambiente &a = *g_ambiente;
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessioneQIBASE, a.erroreQIBASE, db))
        return;
    assicuraLista(a);
    for (auto _ : state) {
        QSqlQueryModel *modello = nullptr;
        std::unique_ptr<QTableView> vista = vistaQIBASE(a, db, modello);
        const int prima = vista->currentIndex().row();
        qint64 misurato = 0;
        for (int p = 0; p < n; ++p) {
            if (assestate)
                attendiQuiete();
            QElapsedTimer t;
            t.start();
            paginaGiuMostrata(vista.get(), nullptr);
            misurato += t.nsecsElapsed();
        }
        const double tempo = misurato / 1e9 / n;
        const int dopo = vista->currentIndex().row();
        modello->clear();
        vista.reset();
        db.commit();
        state.SetIterationTime(tempo);
        state.counters["righeScese"] = dopo - prima;
        if (dopo - prima <= n) {
            state.SkipWithError("la vista non ha seguito le pagine");
            break;
        }
    }
}

void BM_Fatture_PaginaGiuQIBASE(benchmark::State &state) { pagineQIBASE(state, pagine, false); }
BENCHMARK(BM_Fatture_PaginaGiuQIBASE)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<9>);

// One PageDown pressed once and let settle, the panel showing its document
// with the decodings; the mean over the pages.
void BM_Fatture_PaginaGiuSingola(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    for (auto _ : state) {
        std::unique_ptr<TFattureForm> f(new TFattureForm(nullptr, a.contesto->CellaDataModule, 0));
        f->show();
        QCoreApplication::processEvents();
        TFrameFattureEdit1 *e = pannelloFatture(*f);
        decodificheDovute(e);
        const int prima = grigliaFatture(*f)->currentIndex().row();
        qint64 misurato = 0;
        int mostrati = 0;
        for (int p = 0; p < pagineSingole; ++p) {
            attendiQuiete();
            const QString id = e->EditID->text();
            QElapsedTimer t;
            t.start();
            paginaGiuMostrata(grigliaFatture(*f), e);
            misurato += t.nsecsElapsed();
            // the panel showed the page's document, its client decoded
            mostrati += e->EditID->text() != id && !e->StaticRagSocC->text().isEmpty();
        }
        const double tempo = misurato / 1e9 / pagineSingole;
        const int dopo = grigliaFatture(*f)->currentIndex().row();
        chiudiFinestra(f);
        state.SetIterationTime(tempo);
        state.counters["righeScese"] = dopo - prima;
        if (dopo - prima <= pagineSingole || mostrati != pagineSingole) {
            state.SkipWithError("il pannello non ha seguito le pagine");
            break;
        }
    }
}
BENCHMARK(BM_Fatture_PaginaGiuSingola)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<9>);

// The same single PageDown in the QIBASE view, let settle as long.
void BM_Fatture_PaginaGiuSingolaQIBASE(benchmark::State &state) { pagineQIBASE(state, pagineSingole, true); }
BENCHMARK(BM_Fatture_PaginaGiuSingolaQIBASE)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<9>);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] {
            const Ambiente &a = *g_ambiente;
            if (a.minimoFinestra > 0 && a.minimoNudo > 0)
                std::printf("finestra / SELECT nuda: %.2f (%.1f ms / %.1f ms, %d righe)\n",
                            a.minimoFinestra / a.minimoNudo, a.minimoFinestra * 1e3, a.minimoNudo * 1e3, a.righe);
            if (a.minimoFinestra > 0 && a.minimoQIBASE > 0)
                std::printf("finestra / QTableView su QIBASE: %.2f (%.1f ms / %.1f ms)\n",
                            a.minimoFinestra / a.minimoQIBASE, a.minimoFinestra * 1e3, a.minimoQIBASE * 1e3);
            g_ambiente.reset();
        });
}
