// Progressive sums over an answer of 500,000 rows ordered by date, in one
// run beside Firebird computing the same running sums:
//  - ours: the engine runs the field grid (ID, DATA, IMPORTO shown, IMPORTO
//    with SOMMAPROG(IMPORTO, DATA, ID)), reads the whole answer, orders it,
//    adds the column and points the answer at it; its last row read;
//  - the peer: the bare SELECT with SUM(IMPORTO) OVER (ORDER BY DATA, ID)
//    prepared and fetched whole through the bare Firebird OO API.
// Goal: within 1.1x. Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query_condizioni
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "platform/IBDatabase.h"
#include "query/MotoreQuery.h"

using namespace curavel;

namespace {

const int righeArchivio = Dimensione(500000);

QTemporaryDir *g_dir = nullptr;
IBDatabase *g_db = nullptr;
double g_totale = 0;

void prepara()
{
    g_dir = new QTemporaryDir;
    g_db = new IBDatabase;
    CreaArchivio(*g_db, g_dir->filePath("archivio.fdb"));
    esegui(*g_db, "CREATE TABLE QSPROG (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE, IMPORTO NUMERIC(15,2))");
    // dates out of the rows' order, so that the sort has work to do
    esegui(*g_db, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO QSPROG VALUES (:I, DATEADD(MOD(:I * 7919, 3650) DAY TO DATE '2015-01-01'), "
                          "MOD(:I, 300) + 0.25); I = I + 1; END END")
                      .arg(righeArchivio));
    TransazionePropria tr(nullptr, g_db);
    IBQuery q(nullptr, g_db, &tr);
    q.SQL = {"SELECT SUM(IMPORTO) FROM QSPROG"};
    q.Open();
    g_totale = q.Fields(0).AsFloat();
    q.Close();
    tr.Commit();
}

void chiudi()
{
    if (g_db)
        g_db->Close();
    delete g_db;
    delete g_dir;
}

void BM_SommaProgressiva_Nostra(benchmark::State &state)
{
    for (auto _ : state) {
        TGrigliaCampi g;
        TIBFQuerForm m(nullptr, 0, g_db, &g, "QSPROG", {}, g_dir->path() + '/');
        m.RiempiTabIntTmp(g);
        g.ImpostaCondizione(g.IndiceDiNome("IMPORTO"), "(CALC (SOMMAPROG(IMPORTO, DATA, ID)) AS PROG)");
        if (!m.EseguiInterrogazione()) {
            state.SkipWithError("la query non è stata eseguita");
            break;
        }
        const int n = m.ContaRisposta();
        const double ultimo = m.ValoreRisposta(n - 1, 3).toDouble();
        if (n != righeArchivio || std::abs(ultimo - g_totale) > 0.001) {
            state.SkipWithError(qPrintable(QString("righe %1, ultima somma %2").arg(n).arg(ultimo)));
            break;
        }
        m.ChiudiRisposta();
    }
    state.counters["righe"] = righeArchivio;
}
BENCHMARK(BM_SommaProgressiva_Nostra)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_SommaProgressiva_SumOver(benchmark::State &state)
{
    try {
        nudo::Attacco a(g_db->DatabaseName);
        for (auto _ : state) {
            Firebird::ITransaction *tr = a.Inizia();
            Firebird::IStatement *s =
                a.Prepara(tr, "SELECT ID, DATA, IMPORTO, SUM(IMPORTO) OVER (ORDER BY DATA, ID) AS PROG FROM QSPROG");
            qint64 n = 0;
            double ultimo = 0;
            {
                nudo::Riga r(a, s);
                n = nudo::Leggi(a, tr, s, nullptr, r, [&](nudo::Riga &riga) {
                    ultimo = riga.Doppio(3);
                    return true;
                });
            }
            s->free(&a.st);
            tr->commit(&a.st);
            if (n != righeArchivio || std::abs(ultimo - g_totale) > 0.001) {
                state.SkipWithError(qPrintable(QString("righe %1, ultima somma %2").arg(n).arg(ultimo)));
                break;
            }
        }
    } catch (const Firebird::FbException &e) {
        state.SkipWithError(nudo::Errore(e).c_str());
    }
    state.counters["righe"] = righeArchivio;
}
BENCHMARK(BM_SommaProgressiva_SumOver)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
