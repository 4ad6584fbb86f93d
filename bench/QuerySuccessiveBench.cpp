// A chain of three successive queries over a Paradox table of 100,000 rows,
// in one run beside the same three filters as one local SQL statement:
//  - ours: the Paradox query window in history mode, a condition on the base
//    query, "Passa a query successiva" (the answer kept as RSUCC00.DB, the
//    successive query stored), a condition there, passing on again, a third
//    condition, "&Esegui Query" and the answer shown; the history is emptied
//    before each round, outside the timing;
//  - the peer: the three conditions joined by AND in one statement over the
//    same table, through the same local SQL.
// Goal: within 2x. Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query_successive
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"

#include "platform/Dialoghi.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"
#include "query/QuerySuccessive.h"
#include "query/SQLParadox.h"
#include "query/StoricoQuery.h"

using namespace curavel;

namespace {

const int righeTabella = Dimensione(100000);

QTemporaryDir *g_dir = nullptr;
QString g_dati, g_lavoro;
int g_righeAttese = -1;

void prepara()
{
    g_dir = new QTemporaryDir;
    g_dati = g_dir->path() + "/DATI/";
    g_lavoro = g_dir->path() + "/LAVORO/";
    QDir().mkpath(g_dati);
    QDir().mkpath(g_lavoro);
    const char *nomi[] = {"ROSSI MARIO", "BIANCHI ANNA", "VERDI LUCA", "NERI PAOLA", "GIALLI UGO", "BRUNI SARA"};
    const char *citta[] = {"ROMA", "MILANO", "TORINO", "NAPOLI", "ROMAGNANO"};
    std::vector<std::vector<QVariant>> righe;
    righe.reserve(righeTabella);
    for (int i = 0; i < righeTabella; ++i)
        righe.push_back({QString("%1").arg(i, 6, 10, QChar('0')), QString(nomi[i % 6]), QString(citta[i % 5]), i % 90});
    TabellaParadox::Crea(g_dati + "CLIENTI.DB",
                         {{"CODICE", TipoCampoParadox::Alfa, 6},
                          {"NOME", TipoCampoParadox::Alfa, 20},
                          {"CITTA", TipoCampoParadox::Alfa, 20},
                          {"ETA", TipoCampoParadox::Breve, 0}},
                         1, std::move(righe));
    InstallaApritoriQuery();
}

void chiudi() { delete g_dir; }

void scrivi(TQueryForm &f, const QString &campo, const QString &condizione)
{
    f.Griglia().ImpostaCondizione(f.Griglia().IndiceDiNome(campo), condizione);
}

void BM_QuerySuccessive_Nostra(benchmark::State &state)
{
    TabellaParadox t;
    t.Apri(g_dati + "CLIENTI.DB");
    for (auto _ : state) {
        state.PauseTiming();
        CreaTabStoInt(FileStoInt(g_dati)); // emptied, as a clinic's history stands between two chains
        CreaTabStoAsp(FileStoAsp(g_dati));
        CopioneDialoghi copione;
        state.ResumeTiming();
        TQelQueryForm f(nullptr, &t, g_lavoro, g_lavoro, "STUDIO");
        f.Stato().ModalitaStorico = true;
        f.Stato().Codice1Storico = 1000;
        f.Stato().Codice2Storico = 2;
        f.Impostazioni().CartellaDati = g_dati;
        f.show();
        scrivi(f, "CITTA", "ROMA");
        PassaAQuerySuccessiva(f);
        scrivi(f, "NOME", "A");
        PassaAQuerySuccessiva(f);
        scrivi(f, "CODICE", "1");
        f.findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"))->click();
        const int righe = f.RispostaAperta() && f.Stato().LivelloSuccessiva == 2 ? f.ContaRisposta() : -1;
        if (righe != g_righeAttese) {
            state.SkipWithError(qPrintable(QString("righe: %1 invece di %2").arg(righe).arg(g_righeAttese)));
            break;
        }
    }
    state.counters["righe"] = g_righeAttese;
}

void BM_QuerySuccessive_UnaSolaSQL(benchmark::State &state)
{
    for (auto _ : state) {
        TRispostaParadox r;
        r.Cartella = g_dati;
        r.SQL = {"SELECT *", "FROM \"CLIENTI.DB\"",
                 "WHERE (UPPER(CITTA) LIKE '%ROMA%') AND (UPPER(NOME) LIKE '%A%') AND (UPPER(CODICE) LIKE '%1%')"};
        if (const Esito aperta = r.Apri(); !aperta) {
            state.SkipWithError(qPrintable(aperta.Testo()));
            break;
        }
        const int righe = r.rowCount();
        if (g_righeAttese < 0)
            g_righeAttese = righe;
        benchmark::DoNotOptimize(righe);
    }
    state.counters["righe"] = g_righeAttese;
}
// the peer first: it fixes the rows both must give
BENCHMARK(BM_QuerySuccessive_UnaSolaSQL)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);
BENCHMARK(BM_QuerySuccessive_Nostra)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
