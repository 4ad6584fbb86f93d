// 1,000 rows added to a Paradox table of 20,000 rows, their keys spread over
// the whole table: one Post at a time, each rewriting the table under its
// lock, beside one write session that rewrites it once. Each round starts
// from a copy of the same table, made outside the time. The minimum of 3
// rounds one Post at a time (each round rewrites the table 1,000 times), of
// 9 in one session.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_paradox
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "AvvioBench.h"

#include "platform/Paradox.h"

using namespace curavel;

namespace {

constexpr int righe = 20000;
constexpr int nuove = 1000;

QString codice(int n) { return QString::number(n).rightJustified(6, QLatin1Char('0')); }

// The table laid out once (even codes); each round copies it.
struct Tabelle {
    QTemporaryDir dir;
    QString modello, lavoro;
    Tabelle()
    {
        modello = dir.path() + "/MODELLO/BANCHE.DB";
        lavoro = dir.path() + "/LAVORO/BANCHE.DB";
        QDir().mkpath(dir.path() + "/MODELLO");
        QDir().mkpath(dir.path() + "/LAVORO");
        std::vector<std::vector<QVariant>> r;
        r.reserve(righe);
        for (int i = 0; i < righe; ++i)
            r.push_back({codice(2 * i), "Banca n. " + QString::number((i * 7919) % righe),
                         "Filiale " + QString::number(i % 300), codice(i % 9000).right(5),
                         codice((i * 53) % 90000).right(5), QString::number(i).rightJustified(12, '0')});
        TabellaParadox::Crea(modello,
                             {{"Codice", TipoCampoParadox::Alfa, 6}, {"Descrizione", TipoCampoParadox::Alfa, 40},
                              {"Agenzia", TipoCampoParadox::Alfa, 30}, {"CodiceBancaABI", TipoCampoParadox::Alfa, 5},
                              {"CodiceSportelloCAB", TipoCampoParadox::Alfa, 5},
                              {"NSNumContoCorrente", TipoCampoParadox::Alfa, 12}},
                             1, std::move(r));
    }
    void copia() const
    {
        for (const char *e : {".DB", ".PX"}) {
            const QString da = QString(modello).replace(".DB", e), a = QString(lavoro).replace(".DB", e);
            QFile::remove(a);
            QFile::copy(da, a);
        }
    }
};

Tabelle &tabelle()
{
    static Tabelle t;
    return t;
}

// The new rows (odd codes) spread over the whole table.
void aggiungi(TabellaParadox &t)
{
    for (int i = 0; i < nuove; ++i) {
        t.Append();
        t.SetValore("Codice", codice(2 * (i * (righe / nuove)) + 1));
        t.SetValore("Descrizione", "Nuova banca " + QString::number(i));
        t.SetValore("Agenzia", "Sede");
        t.Post();
    }
}

// Each round from the same table; the rows checked after the last.
void aggiunte(benchmark::State &state, bool inSessione)
{
    for (auto _ : state) {
        tabelle().copia();
        QElapsedTimer tempo;
        tempo.start();
        TabellaParadox t;
        t.Apri(tabelle().lavoro);
        std::optional<TabellaParadox::SessioneScrittura> sessione;
        if (inSessione)
            sessione.emplace(t);
        aggiungi(t);
        if (sessione)
            sessione->Conferma();
        state.SetIterationTime(double(tempo.nsecsElapsed()) / 1e9);
    }
    TabellaParadox t;
    t.Apri(tabelle().lavoro);
    if (t.RecordCount() != righe + nuove)
        state.SkipWithError("righe mancanti");
    state.counters["righe"] = righe;
    state.counters["nuove"] = nuove;
}

void BM_UnPostAllaVolta(benchmark::State &state) { aggiunte(state, false); }
BENCHMARK(BM_UnPostAllaVolta)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

void BM_UnaSessione(benchmark::State &state) { aggiunte(state, true); }
BENCHMARK(BM_UnaSessione)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, [] { tabelle(); }); }
