// The dental chart of an estimate of 300 rows: a click on the chart (the
// rows and their services read again and the whole mouth redrawn) beside the
// bare SELECTs of the same rows and services plus the same picture drawn from
// memory; the services search moved through 100 groups of a catalogue of
// 50,000 services beside the bare SELECTs of each group's services. Same
// run, each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_grafica
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

#include "AvvioBench.h"

#include "clinical/DisDentiForm.h"
#include "clinical/FrameFattureGrafica.h"
#include "clinical/ImageForm.h"
#include "clinical/RBPrestazForm.h"
#include "document_data/TipiDocumento.h"
#include "foundation/Avvio.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

// The services are dealt round-robin to the groups, so with 50,000 services and 100 groups each
// group holds 500.
constexpr int righe = 300, gruppi = 100;
const int prestazioni = Dimensione(50000, nullptr, 10 * gruppi);
// From here on this name is the picture's size and hides the function called one line above, so
// prestazioni has to be initialised before it.
const QSize Dimensione(900, 500);
// The constructor indexes this table with a literal modulus of 12, its present length: adding or
// dropping an entry means changing that number too. One entry holds two codes separated by a
// comma.
const char *const Simboli[] = {"OC", "P1", "C4", "CA", "ES", "CF", "IM", "PF", "RX", "OC,P2", "TC", "PD"};

// Zero padding makes the text order of the codes the numeric one: 7 gives G007. The insertion and
// the bare SELECT both build their codes here, so they must keep agreeing.
QString gruppo(int n) { return QString("G%1").arg(n, 3, 10, QChar('0')); }
QString servizio(int n) { return QString("S%1").arg(n, 6, 10, QChar('0')); }

// The archive lives in a temporary folder that is removed with this object, so it must outlive
// every connection the benchmarks open on it.
struct Installazione {
    QTemporaryDir dir;
    QString archivio;
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        TransazionePropria tr(nullptr, &db);
        // One transaction covers all the insertions below; nothing is visible to the benchmarks'
        // own connections until its Commit.
        tr.StartTransaction();
        IBQuery g(nullptr, &db, &tr);
        g.SQL = {"INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES (:C, :D)"};
        for (int n = 0; n < gruppi; ++n) {
            g.SetParam("C", gruppo(n));
            g.SetParam("D", "Gruppo " + QString::number(n));
            g.ExecSQL();
        }
        IBQuery p(nullptr, &db, &tr);
        p.SQL = {"INSERT INTO B_PRESTAZ (ID, CODICE, NOMEPRESTAZIONE, GRUPPOPRESTAZIONE, PREZZOBASE, PREZZO1, "
                 "PREZZO2, PREZZO3, SIMBOLO) VALUES (:ID, :C, :N, :G, 100, 90, 80, 70, :S)"};
        for (int n = 0; n < prestazioni; ++n) {
            // IDs start from 1 while codes start from 0: service S000000 has ID 1.
            p.SetParam("ID", n + 1);
            p.SetParam("C", servizio(n));
            p.SetParam("N", "Prestazione " + QString::number(n));
            p.SetParam("G", gruppo(n % gruppi));
            p.SetParam("S", QString::fromLatin1(Simboli[n % 12]));
            p.ExecSQL();
        }
        IBQuery d(nullptr, &db, &tr);
        d.SQL = {"INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA) "
                 "VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 0)"};
        d.ExecSQL();
        IBQuery r(nullptr, &db, &tr);
        r.SQL = {"INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, DENTE) VALUES (1, :N, 1, :D, 90, 90, :C, :T)"};
        for (int n = 0; n < righe; ++n) {
            // Eight quadrants in turn, the position moving on by one every eight rows and wrapping
            // at 8 in quadrants 1-4, at 6 in 5-8. Row n = 49: q = 2, 49 / 8 = 6, pos = 7, tooth
            // 27.
            const int q = 1 + n % 8, pos = 1 + (n / 8) % (q <= 4 ? 8 : 6);
            r.SetParam("N", n + 1);
            // Every seventh row names a second tooth two positions further on, held to the
            // quadrant's last: for n = 49, pos + 2 = 9 becomes 8 and the text is "+28".
            r.SetParam("D", n % 7 == 0 ? QString("+%1").arg(q * 10 + std::min(pos + 2, q <= 4 ? 8 : 6)) : "Riga");
            // With the full catalogue the largest product is 299 * 37 = 11063, so the 300 rows
            // name 300 different services; a catalogue smaller than that makes the modulus wrap.
            r.SetParam("C", servizio(n * 37 % prestazioni));
            // Rows 0, 25, 50 and so on have a null tooth, 12 of the 300; the bare drawing skips
            // them.
            r.SetParam("T", n % 25 == 0 ? QVariant() : QVariant(QString::number(q * 10 + pos)));
            r.ExecSQL();
        }
        tr.Commit();
        db.Close();
        PreparaUtenti(c, archivio);
    }
};

Installazione &installazione()
{
    // Built at the first call, so any benchmark can run alone. The callers ask for it before their
    // loops, which keeps the building out of the measured time.
    static Installazione inst;
    return inst;
}

// A click on the chart: the tooth selected, the rows read again, the mouth redrawn.
void BM_ClickGrafica(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    installazione();
    // Declared before the frame that is given its data module, so it is destroyed after it.
    auto contesto = std::make_unique<ContestoFinestra>(1);
    TFrameFattureGrafica f(nullptr, contesto->CellaDataModule, TipoPreFattura);
    f.ImageGrafica->setFixedSize(Dimensione);
    f.Carica("1", false, QString());
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The click handler takes no position, so the press carrying the point comes first. Within
        // one call x goes 100, 160, 220, 280, 340 and back to 100.
        f.ImageGraficaMouseDown(100 + (n++ % 5) * 60, 200);
        f.ImageGraficaClick();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["generiche"] = f.ListGeneriche->count();
    state.counters["denti"] = f.ListRiepDenti->count();
}
// Manual time counts just what the loop passes to SetIterationTime, leaving out the building of
// the frame and the first Carica.
BENCHMARK(BM_ClickGrafica)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The bare prepared SELECTs of the same rows and services, then the same
// picture drawn from what was read.
void BM_ClickNudo(benchmark::State &state)
{
    Installazione &inst = installazione();
    IBDatabase db;
    db.DatabaseName = inst.archivio;
    db.Open();
    QImage immagine(Dimensione, QImage::Format_RGB32);
    QImage *cella = &immagine;
    const int W = Dimensione.width(), H = Dimensione.height();
    // Rounds to the nearest integer. At 900 x 500 quadrants 1-4 get 90 by 50 and quadrants 5-8 get
    // 75 by 42 (from 42.3).
    auto misura = [](double v) { return int(std::nearbyint(v)); };
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery r(nullptr, &db, &tr), s(nullptr, &db, &tr);
        r.SQL = {"SELECT * FROM PRERIGH WHERE IDFATTURA=:ID"};
        r.SetParam("ID", 1);
        r.Open();
        // The text is set once and only the parameter changes from row to row, so one statement
        // serves all 300 reads.
        s.SQL = {"SELECT * FROM B_PRESTAZ WHERE CODICE=:CODICE"};
        std::vector<std::pair<QString, QString>> denti;
        for (; !r.Eof(); r.Next()) {
            s.SetParam("CODICE", r.FieldByName("CODICEPRESTAZIONE").AsString());
            s.Open();
            // A row whose service is not found is left out of the drawing; of several matches the
            // first counts.
            if (!s.Eof())
                denti.emplace_back(r.FieldByName("DENTE").AsString(), s.FieldByName("SIMBOLO").AsString());
            s.Close();
        }
        tr.Commit();
        immagine.fill(ColoriDenti::BtnFace);
        TDisDentiForm d("STUDIO", &cella, 0);
        // The whole mouth first, 4 * 8 + 4 * 6 = 56 teeth with no symbol; the rows' teeth are then
        // drawn over it.
        for (int q = 1; q <= 8; ++q)
            for (int p = 1; p <= (q <= 4 ? 8 : 6); ++p)
                d.DisegnaDenti(QString::number(q * 10 + p), QString(), ColoriDenti::Red,
                               misura((q <= 4 ? 0.18 : 0.15) * H), misura((q <= 4 ? 0.055 : 0.047) * W), 2, false, true,
                               nullptr);
        // The first digit of the tooth chooses the size, above 4 the smaller one; the empty test
        // must come before at(0). A tooth named by several rows is drawn once for each.
        for (const auto &[dente, simbolo] : denti)
            if (!dente.isEmpty())
                d.DisegnaDenti(dente, simbolo, ColoriDenti::Aqua,
                               misura((dente.at(0) > QLatin1Char('4') ? 0.15 : 0.18) * H),
                               misura((dente.at(0) > QLatin1Char('4') ? 0.047 : 0.055) * W), 2, false, true, nullptr);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    db.Close();
}
BENCHMARK(BM_ClickNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The rows the search showed of each group, for the bare reads to fetch as many.
std::vector<int> g_righeMostrate(gruppi, -1);

// The search moved through the 100 groups, each group's services shown when its timer ticks.
void BM_RicercaGruppi(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    installazione();
    auto contesto = std::make_unique<ContestoFinestra>(1);
    TRBPrestazForm f(nullptr, contesto->CellaDataModule);
    // No waiting interval, so the measure holds the work of the tick and not the delay before it.
    f.TimerGRPrest->setInterval(0);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int n = 0; n < gruppi; ++n) {
            f.GridGruppi->setCurrentIndex(f.GridGruppi->Modello()->index(n, 0));
            // The services are loaded by the timer's tick, so events are run until it has stopped;
            // counting the rows earlier could read the previous group's.
            while (f.TimerGRPrest->isActive())
                QCoreApplication::processEvents();
            g_righeMostrate[size_t(n)] = f.GridBPrestaz->Modello()->rowCount();
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Back to the first group once the time is taken, with its tick run to the end so that
        // none is left pending for the next pass or the form's destruction.
        f.GridGruppi->setCurrentIndex(f.GridGruppi->Modello()->index(0, 0));
        while (f.TimerGRPrest->isActive())
            QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RicercaGruppi)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The bare SELECT of each group's services, fetching the rows the search showed.
void BM_RicercaNuda(benchmark::State &state)
{
    Installazione &inst = installazione();
    IBDatabase db;
    db.DatabaseName = inst.archivio;
    db.Open();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT * FROM B_PRESTAZ WHERE ID IS NOT NULL AND GRUPPOPRESTAZIONE=:G"};
        for (int n = 0; n < gruppi; ++n) {
            q.SetParam("G", gruppo(n));
            q.Open();
            // A count of -1 means the search has not run, as when it is filtered out, and the
            // whole group is read; otherwise Next is called at most that many times.
            for (int i = 0; !q.Eof() && (g_righeMostrate[size_t(n)] < 0 || i < g_righeMostrate[size_t(n)]); ++i)
                q.Next();
            q.Close();
        }
        tr.Commit();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    db.Close();
}
// Registered after BM_RicercaGruppi, whose row counts it uses: in the default order they are
// filled by now.
BENCHMARK(BM_RicercaNuda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv); }
