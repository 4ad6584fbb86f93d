// The query window over a table of 1,000,000 rows, in one run beside what a
// Qt developer would use instead:
//  - ours: the window opened through its entry (private attachment, field
//    grid filled from the table), two conditions written, "&Esegui Query",
//    the answer shown and scrolled to its last row;
//  - the peer: a fresh QIBASE connection, QSqlQueryModel on the same
//    statement, a QTableView shown and scrolled to its last row.
// Goal: within 1.5x. Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query_finestra
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"
#include "ConnessioneQIBASE.h"

#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

using namespace curavel;

namespace {

const int righeArchivio = Dimensione(1000000);
const QString connessioneQIBASE = "bench_query_finestra";

QTemporaryDir *g_dir = nullptr;
IBDatabase *g_db = nullptr;
QString g_erroreQIBASE;
QStringList g_sql;
int g_righeAttese = 0;

// The two conditions a user writes: one year of dates and the small amounts.
void condizioni(TQueryForm &f)
{
    TGrigliaCampi &g = f.Griglia();
    g.ImpostaCondizione(g.IndiceDiNome("DATA"), "(DATA >= '01/01/2018') AND (DATA <= '31/12/2018')");
    g.ImpostaCondizione(g.IndiceDiNome("IMPORTO"), "(IMPORTO < 30)");
}

// Every row fetched, the view at its last row and painted.
void scorriInFondo(QTableView *vista)
{
    QAbstractItemModel *m = vista->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    vista->scrollToBottom();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(vista->grab());
}

void prepara()
{
    g_dir = new QTemporaryDir;
    g_db = new IBDatabase;
    CreaArchivio(*g_db, g_dir->filePath("archivio.fdb"));
    esegui(*g_db, "CREATE TABLE QFAPP (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE, COGNOME VARCHAR(40), "
                  "CODICEPROF VARCHAR(10), IMPORTO NUMERIC(15,2), NOTE VARCHAR(60))");
    esegui(*g_db, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO QFAPP VALUES (:I, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01'), "
                          "'COGNOME ' || MOD(:I, 997), 'P' || MOD(:I, 1000), MOD(:I * 7, 300), 'NOTA ' || :I); "
                          "I = I + 1; END END")
                      .arg(righeArchivio));
    esegui(*g_db, "CREATE INDEX QFAPP_DATA ON QFAPP (DATA)");
    // the statement the window builds, for the peer
    TGrigliaCampi g;
    TIBFQuerForm m(nullptr, 0, g_db, &g, "QFAPP", {}, g_dir->path() + '/');
    m.RiempiTabIntTmp(g);
    g.ImpostaCondizione(g.IndiceDiNome("DATA"), "(DATA >= '01/01/2018') AND (DATA <= '31/12/2018')");
    g.ImpostaCondizione(g.IndiceDiNome("IMPORTO"), "(IMPORTO < 30)");
    m.EseguiInterrogazione();
    g_sql = m.SQLRisposta();
    g_righeAttese = m.ContaRisposta();
    m.ChiudiRisposta();
    ImpostaCartellaProgramma(g_dir->path() + '/');
    g_erroreQIBASE = qibase::Apri(connessioneQIBASE, g_db->DatabaseName);
    QSqlDatabase::database(connessioneQIBASE, false).close();
}

void chiudi()
{
    QSqlDatabase::removeDatabase(connessioneQIBASE);
    if (g_db)
        g_db->Close();
    delete g_db;
    delete g_dir;
}

void BM_FinestraQuery_Nostra(benchmark::State &state)
{
    TransazionePropria chiamante(nullptr, g_db);
    chiamante.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    for (auto _ : state) {
        CopioneDialoghi copione;
        int righe = -1;
        copione.Modale("IBLQueryForm", [&](QDialog *d) {
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            condizioni(*f);
            f->findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"))->click();
            if (f->RispostaAperta()) {
                scorriInFondo(f->findChild<QTableView *>(QStringLiteral("DBGrid2")));
                righe = f->findChild<QTableView *>(QStringLiteral("DBGrid2"))->model()->rowCount();
            }
            f->findChild<QPushButton *>(QStringLiteral("ButtonRitornaQuery"))->click();
            f->findChild<QPushButton *>(QStringLiteral("ButtonChiudi"))->click();
            return int(mrOk);
        });
        ApriQueryIBConnessione("QFAPP", &chiamante, g_db, g_dir->path() + '/', g_dir->path() + '/', "STUDIO", false, {},
                               0);
        if (righe != g_righeAttese) {
            state.SkipWithError(
                qPrintable(QString("righe della risposta: %1 invece di %2").arg(righe).arg(g_righeAttese)));
            break;
        }
    }
    state.counters["righe"] = g_righeAttese;
}
BENCHMARK(BM_FinestraQuery_Nostra)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// QTableView + QSqlQueryModel on QIBASE, on its own connection as our window
// takes its own, on the same statement.
void BM_FinestraQuery_QIBASE(benchmark::State &state)
{
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessioneQIBASE, g_erroreQIBASE, db))
        return;
    const QString sql = g_sql.join("\n");
    for (auto _ : state) {
        db.open();
        auto vista = std::make_unique<QTableView>();
        auto *modello = new QSqlQueryModel(vista.get());
        modello->setQuery(sql, db);
        vista->setModel(modello);
        vista->resize(640, 480);
        vista->show();
        scorriInFondo(vista.get());
        const int righe = modello->rowCount();
        modello->clear();
        vista.reset();
        db.close();
        if (righe != g_righeAttese) {
            state.SkipWithError(
                qPrintable(QString("righe della vista: %1 invece di %2").arg(righe).arg(g_righeAttese)));
            break;
        }
    }
}
BENCHMARK(BM_FinestraQuery_QIBASE)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
