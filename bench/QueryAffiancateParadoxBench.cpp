// A side-by-side query of three parts over Paradox tables of 300,000 rows
// each, "AFFIANCA SENZA BUCHI" on their common code, in one run beside one
// local SQL statement joining the same three tables:
//  - ours: the Paradox query window on the first table, its field grid
//    holding the query, the lock row and two blocks that replace the table by
//    the second and the third ("&Esegui Query": each part's answer kept,
//    then stitched into the answer, shown);
//  - the peer: the first table LEFT JOINed to the other two on the code,
//    through the same local SQL.
// Goal: within 2x. Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query_affiancate_paradox
#include <QPushButton>
#include <QTemporaryDir>

#include "AvvioBench.h"

#include "platform/Dialoghi.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/CatenaRisposte.h"
#include "query/GrigliaCampi.h"
#include "query/QueryForm.h"
#include "query/SQLParadox.h"

using namespace curavel;

namespace {

const int righeTabella = Dimensione(300000);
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
    for (int p = 1; p <= 3; ++p) {
        std::vector<std::vector<QVariant>> righe;
        righe.reserve(righeTabella);
        for (int i = 0; i < righeTabella; ++i)
            righe.push_back({QString("%1").arg(i, 6, 10, QChar('0')), QString(nomi[(i + p) % 6]), (i * p) % 1000});
        TabellaParadox::Crea(g_dati + QString("P%1.DB").arg(p),
                             {{"CODICE", TipoCampoParadox::Alfa, 6},
                              {"NOME", TipoCampoParadox::Alfa, 20},
                              {"NUMERO", TipoCampoParadox::Breve, 0}},
                             1, std::move(righe));
    }
    InstallaApritoriQuery();
}

void chiudi() { delete g_dir; }

void BM_Affiancate_JoinLocale(benchmark::State &state)
{
    for (auto _ : state) {
        TRispostaParadox r;
        r.Cartella = g_dati;
        r.SQL = {"SELECT A.CODICE, A.NOME, A.NUMERO, B.NOME, B.NUMERO, C.NOME, C.NUMERO", "FROM \"P1.DB\" A",
                 "LEFT JOIN \"P2.DB\" B ON B.CODICE = A.CODICE", "LEFT JOIN \"P3.DB\" C ON C.CODICE = A.CODICE"};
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

void BM_Affiancate_Nostra(benchmark::State &state)
{
    TabellaParadox t;
    t.Apri(g_dati + "P1.DB");
    const std::vector<RigaGriglia> query = {{1, "CODICE", Mostra::Comune, ""},
                                            {2, "NOME", Mostra::Mostrato, ""},
                                            {3, "NUMERO", Mostra::Mostrato, ""},
                                            {4, "QUERY BLOCCATA", Mostra::Blocco, ""}};
    std::vector<RigaGriglia> griglia = query;
    int n = 4;
    for (const char *tabella : {"P2.DB", "P3.DB"}) {
        griglia.push_back({++n, tabella, Mostra::TabellaLeft, ""});
        for (size_t i = 0; i + 1 < query.size(); ++i)
            griglia.push_back({++n, query[i].Nome, query[i].Mostra, ""});
        griglia.push_back({++n, "QUERY BLOCCATA", Mostra::Blocco, ModoSenzaBuchi});
    }
    for (auto _ : state) {
        state.PauseTiming();
        CopioneDialoghi copione;
        state.ResumeTiming();
        TQelQueryForm f(nullptr, &t, g_lavoro, g_dati, "STUDIO");
        f.Impostazioni().CartellaDati = g_dati;
        f.Griglia().ModificaInterna = true;
        f.Griglia().Imposta(griglia);
        f.Griglia().ModificaInterna = false;
        f.Stato().QueryBloccata = f.Stato().QueryAffiancata = true;
        f.show();
        f.findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"))->click();
        const int righe = f.RispostaAperta() ? f.ContaRisposta() : -1;
        if (righe != g_righeAttese || !copione.Errori().isEmpty()) {
            state.SkipWithError(qPrintable(
                QString("righe: %1 invece di %2 %3").arg(righe).arg(g_righeAttese).arg(copione.Errori().join("; "))));
            break;
        }
    }
    state.counters["righe"] = g_righeAttese;
}

// the peer first: it fixes the rows both must give
BENCHMARK(BM_Affiancate_JoinLocale)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);
BENCHMARK(BM_Affiancate_Nostra)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
