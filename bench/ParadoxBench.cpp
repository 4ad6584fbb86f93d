// Rows added to a Paradox table, their keys spread over the whole table: one
// write session adds 1,000 to a table of 20,000 and rewrites it once (its
// three files made beside the old ones, then put in their place as one);
// 100 Posts one at a time, each rewriting the table under its lock, add to a
// table of 2,000 (pxlib's writer costs the square of the rows: one rewrite of
// 21,000 takes seconds). Beside each, pxlib's bare write of as many rows with
// their primary index (what one rewrite cannot do without). Each round starts from a copy of the
// same table, made outside the time. The minimum of 3 rounds each (one
// round of the session takes about 11 s).
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_paradox
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

extern "C" {
#include <paradox.h>
}

#include "AvvioBench.h"

#include "platform/Paradox.h"

using namespace curavel;

namespace {

const int righe = Dimensione(20000);
const int nuove = Dimensione(1000);
const int righePiccola = Dimensione(2000);
const int nuoveUnaAllaVolta = Dimensione(100);

QString codice(int n) { return QString::number(n).rightJustified(6, QLatin1Char('0')); }

// The table laid out once (even codes); each round copies it.
struct Tabelle {
    QTemporaryDir dir;
    QString modello, lavoro;
    explicit Tabelle(int righe)
    {
        const QString n = QString::number(righe);
        modello = dir.path() + "/MODELLO" + n + "/BANCHE.DB";
        lavoro = dir.path() + "/LAVORO" + n + "/BANCHE.DB";
        QDir().mkpath(dir.path() + "/MODELLO" + n);
        QDir().mkpath(dir.path() + "/LAVORO" + n);
        std::vector<std::vector<QVariant>> r;
        r.reserve(size_t(righe));
        for (int i = 0; i < righe; ++i)
            r.push_back({codice(2 * i), "Banca n. " + QString::number((i * 7919) % righe),
                         "Filiale " + QString::number(i % 300), codice(i % 9000).right(5),
                         codice((i * 53) % 90000).right(5), QString::number(i).rightJustified(12, '0')});
        TabellaParadox::Crea(modello,
                             {{"Codice", TipoCampoParadox::Alfa, 6},
                              {"Descrizione", TipoCampoParadox::Alfa, 40},
                              {"Agenzia", TipoCampoParadox::Alfa, 30},
                              {"CodiceBancaABI", TipoCampoParadox::Alfa, 5},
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

Tabelle &tabelle(bool piccola = false)
{
    static Tabelle grande(righe), piccolaT(righePiccola);
    return piccola ? piccolaT : grande;
}

// The new rows (odd codes) spread over the whole table.
void aggiungi(TabellaParadox &t, int righeTabella, int quante)
{
    for (int i = 0; i < quante; ++i) {
        t.Append();
        t.SetValore("Codice", codice(2 * (i * (righeTabella / quante)) + 1));
        t.SetValore("Descrizione", "Nuova banca " + QString::number(i));
        t.SetValore("Agenzia", "Sede");
        t.Post();
    }
}

// Each round from the same table; the rows checked after the last.
void aggiunte(benchmark::State &state, bool inSessione)
{
    const int quante = inSessione ? nuove : nuoveUnaAllaVolta;
    const int righeTabella = inSessione ? righe : righePiccola;
    Tabelle &tab = tabelle(!inSessione);
    for (auto _ : state) {
        tab.copia();
        QElapsedTimer tempo;
        tempo.start();
        TabellaParadox t;
        t.Apri(tab.lavoro);
        std::optional<TabellaParadox::SessioneScrittura> sessione;
        if (inSessione)
            sessione.emplace(t);
        aggiungi(t, righeTabella, quante);
        if (sessione)
            sessione->Conferma();
        state.SetIterationTime(double(tempo.nsecsElapsed()) / 1e9);
    }
    TabellaParadox t;
    t.Apri(tab.lavoro);
    if (t.RecordCount() != righeTabella + quante)
        state.SkipWithError("righe mancanti");
    state.counters["righe"] = righeTabella;
    state.counters["nuove"] = quante;
    state.counters["riscritture"] = inSessione ? 1 : quante;
}

// pxlib alone writes as many rows of the same shape as the table written
// above (state.range(0)), in key order and in the code page, and their
// primary index: no lock, no check, the files written in place.
void BM_PxlibNudo(benchmark::State &state)
{
    const int tutte = int(state.range(0));
    std::vector<std::array<QByteArray, 6>> testi;
    for (int i = 0; i < tutte; ++i) {
        const bool nuova = i % 21 == 1;
        const int n = i;
        testi.push_back({codice(n).toLatin1(), (nuova ? "Nuova banca " : "Banca n. ") + QByteArray::number(n),
                         "Filiale " + QByteArray::number(n % 300), codice(n % 9000).right(5).toLatin1(),
                         codice((n * 53) % 90000).right(5).toLatin1(), QByteArray::number(n).rightJustified(12, '0')});
    }
    const int lunghezze[6] = {6, 40, 30, 5, 5, 12};
    const char *nomi[6] = {"Codice",         "Descrizione",        "Agenzia",
                           "CodiceBancaABI", "CodiceSportelloCAB", "NSNumContoCorrente"};
    const QString cartella = tabelle().dir.path() + "/NUDO" + QString::number(tutte);
    const QString db = cartella + "/BANCHE.DB", px = cartella + "/BANCHE.PX";
    QDir().mkpath(cartella);
    for (auto _ : state) {
        QFile::remove(db);
        QFile::remove(px);
        QElapsedTimer tempo;
        tempo.start();
        pxdoc_t *p = PX_new();
        auto *f = static_cast<pxfield_t *>(p->malloc(p, 6 * sizeof(pxfield_t), "campi"));
        for (int i = 0; i < 6; ++i)
            f[i] = {PX_strdup(p, nomi[i]), pxfAlpha, lunghezze[i], 0};
        PX_create_file(p, f, 6, QFile::encodeName(db).constData(), pxfFileTypIndexDB);
        PX_set_value(p, "numprimkeys", 1);
        PX_set_value(p, "codepage", 1252);
        pxval_t v[6];
        pxval_t *pv[6] = {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]};
        for (const auto &r : testi) {
            for (int i = 0; i < 6; ++i) {
                std::memset(&v[i], 0, sizeof v[i]);
                v[i].type = pxfAlpha;
                v[i].value.str.val = const_cast<char *>(r[size_t(i)].constData());
                v[i].value.str.len = int(r[size_t(i)].size());
            }
            PX_insert_record(p, pv);
        }
        PX_close(p);
        PX_delete(p);
        pxdoc_t *d = PX_new(), *i = PX_new();
        PX_open_file(d, QFile::encodeName(db).constData());
        PX_create_file(i, nullptr, 0, QFile::encodeName(px).constData(), pxfFileTypPrimIndex);
        PX_write_primary_index(d, i);
        PX_close(i);
        PX_delete(i);
        PX_close(d);
        PX_delete(d);
        state.SetIterationTime(double(tempo.nsecsElapsed()) / 1e9);
    }
    state.counters["righe"] = tutte;
}

void BM_UnPostAllaVolta(benchmark::State &state) { aggiunte(state, false); }
BENCHMARK(BM_UnPostAllaVolta)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

void BM_UnaSessione(benchmark::State &state) { aggiunte(state, true); }
BENCHMARK(BM_UnaSessione)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

BENCHMARK(BM_PxlibNudo)
    ->Arg(righe + nuove)
    ->Arg(righePiccola + nuoveUnaAllaVolta)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<3>);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(argc, argv, [] { tabelle(); });
}
