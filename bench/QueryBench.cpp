// The query engine beside the bare reads of the same data, in one run:
//  - a query over 1,000,000 rows with two linked tables, a date range and a
//    text condition, built from its field grid and opened, its first 200
//    rows reached (its list fetches a whole first block); beside the same
//    statement prepared and as many rows fetched through the bare Firebird
//    OO API (goal: within 1.1x);
//  - a query over a Paradox table of 100,000 rows (every row, one text
//    condition) through the in-memory SQLite run; beside a bare read of
//    every record, each field decoded by pxlib.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

extern "C" {
#include <paradox.h>
}

#include "AvvioBench.h"
#include "FirebirdNudo.h"
#include "MigrazioneParadox.h"

#include "platform/IBDatabase.h"
#include "platform/Paradox.h"
#include "query/MotoreQuery.h"
#include "query/SQLParadox.h"

using namespace curavel;

namespace {

const int righeArchivio = Dimensione(1000000);
const int righeParadox = Dimensione(100000);
constexpr int righeLette = 200;
// what the engine's answer fetched to reach them: the bare peer fetches as many
int g_righeMotore = 0;

QTemporaryDir *g_dir = nullptr;
IBDatabase *g_db = nullptr;
QString g_paradox;

void archivio()
{
    g_db = new IBDatabase;
    CreaArchivio(*g_db, g_dir->filePath("archivio.fdb"));
    esegui(*g_db, "CREATE TABLE QBPROF (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, COGNOME VARCHAR(40))");
    esegui(*g_db, "CREATE TABLE QBCLI (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, CITTA VARCHAR(40))");
    esegui(*g_db, "CREATE TABLE QBAPP (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE, COGNOME VARCHAR(40), "
                  "CODICEPROF VARCHAR(10), CODICECLIENTE VARCHAR(10), IMPORTO NUMERIC(15,2))");
    esegui(*g_db, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN "
                  "INSERT INTO QBPROF VALUES ('P' || :I, 'MEDICO ' || :I); "
                  "INSERT INTO QBCLI VALUES ('C' || :I, 'CITTA ' || MOD(:I, 50)); I = I + 1; END END");
    esegui(*g_db, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO QBAPP VALUES (:I, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01'), "
                          "'COGNOME ' || MOD(:I, 997), 'P' || MOD(:I, 1000), 'C' || MOD(:I, 1000), MOD(:I, 300)); "
                          "I = I + 1; END END")
                      .arg(righeArchivio));
    esegui(*g_db, "CREATE INDEX QBAPP_DATA ON QBAPP (DATA)");
}

void paradox()
{
    g_paradox = g_dir->filePath("PAZ.DB");
    pxdoc_t *p = PX_new();
    const char *nomi[] = {"CODICE", "RAGSOC", "CITTA"};
    const int lunghezze[] = {10, 40, 30};
    auto *f = static_cast<pxfield_t *>(p->malloc(p, 3 * sizeof(pxfield_t), const_cast<char *>("campi")));
    for (int i = 0; i < 3; ++i)
        f[i] = {PX_strdup(p, nomi[i]), pxfAlpha, lunghezze[i], 0};
    PX_create_file(p, f, 3, QFile::encodeName(g_paradox).constData(), pxfFileTypNonIndexDB);
    PX_set_value(p, "codepage", 1252);
    pxval_t v[3];
    pxval_t *pv[3] = {&v[0], &v[1], &v[2]};
    for (int r = 0; r < righeParadox; ++r) {
        const QByteArray testi[3] = {QByteArray::number(r), "RAGIONE SOCIALE " + QByteArray::number(r % 997),
                                     "CITTA " + QByteArray::number(r % 50)};
        for (int i = 0; i < 3; ++i) {
            std::memset(&v[i], 0, sizeof v[i]);
            v[i].type = pxfAlpha;
            v[i].value.str.val = const_cast<char *>(testi[i].constData());
            v[i].value.str.len = int(testi[i].size());
        }
        PX_insert_record(p, pv);
    }
    PX_close(p);
    PX_delete(p);
}

void prepara()
{
    g_dir = new QTemporaryDir;
    archivio();
    paradox();
}

void chiudi()
{
    if (g_db)
        g_db->Close();
    delete g_db;
    delete g_dir;
}

// The query as a user builds it: a range on the date, a text on the name,
// two tables linked on their codes.
void grigliaArchivio(TGrigliaCampi &g, TIBFQuerForm &m)
{
    m.RiempiTabIntTmp(g);
    g.ImpostaCondizione(g.IndiceDiNome("DATA"), "(DATA >= '01/03/2016') AND (DATA <= '30/06/2017')");
    g.ImpostaCondizione(g.IndiceDiNome("COGNOME"), "cognome 1");
    g.ModificaInterna = true;
    g.Aggiungi("QBPROF = A", Mostra::TabellaLeft);
    g.Aggiungi("A.CODICE", Mostra::Join, "CODICEPROF");
    g.Aggiungi("A.COGNOME", Mostra::Mostrato);
    g.Aggiungi("QBCLI = B", Mostra::TabellaLeft);
    g.Aggiungi("B.CODICE", Mostra::Join, "CODICECLIENTE");
    g.Aggiungi("B.CITTA", Mostra::Mostrato);
    g.ModificaInterna = false;
}

void BM_QueryArchivio_Motore(benchmark::State &state)
{
    // the window attaches the archive on its own, as the bare peer does, and
    // builds its grid once; each run builds the statement again
    IBDatabase db;
    db.DatabaseName = g_dir->filePath("archivio.fdb");
    db.Open();
    TGrigliaCampi g;
    TIBFQuerForm m(nullptr, 1, &db, &g, "QBAPP", {}, g_dir->path() + '/');
    grigliaArchivio(g, m);
    for (auto _ : state) {
        // the answer read down to its row righeLette, as a grid scrolled there
        const bool eseguita = m.EseguiInterrogazione();
        if (eseguita)
            m.ValoreRisposta(righeLette - 1, 0);
        if (!eseguita || m.RigheLette() < righeLette)
            state.SkipWithError("query non eseguita");
        g_righeMotore = m.RigheLette();
        m.ChiudiRisposta();
    }
    state.counters["righe"] = g_righeMotore;
}
BENCHMARK(BM_QueryArchivio_Motore)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_QueryArchivio_Nuda(benchmark::State &state)
{
    QByteArray sql;
    {
        TGrigliaCampi g;
        TIBFQuerForm m(nullptr, 1, g_db, &g, "QBAPP", {}, g_dir->path() + '/');
        grigliaArchivio(g, m);
        m.ModoCopiaSql = true;
        m.EseguiInterrogazione();
        sql = m.SQLRisposta().join('\n').toUtf8();
    }
    const int righe = std::max(g_righeMotore, righeLette);
    try {
        nudo::Attacco a(g_dir->filePath("archivio.fdb"));
        for (auto _ : state) {
            Firebird::ITransaction *tr = a.Inizia();
            Firebird::IStatement *s = a.Prepara(tr, sql.constData());
            int lette = 0;
            {
                nudo::Riga r(a, s);
                nudo::Leggi(a, tr, s, nullptr, r, [&](nudo::Riga &) { return ++lette < righe; });
            }
            s->free(&a.st);
            tr->commit(&a.st);
            if (lette < righe) {
                state.SkipWithError("righe mancanti");
                break;
            }
        }
    } catch (const Firebird::FbException &e) {
        state.SkipWithError(nudo::Errore(e).c_str());
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_QueryArchivio_Nuda)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_QueryParadox_Motore(benchmark::State &state)
{
    // the window holds its table open; each run reads what the statement names
    TabellaParadox t;
    t.Apri(g_paradox);
    TGrigliaCampi g;
    TFunzQuerForm m(nullptr, &g, &t, g_dir->path() + '/', g_dir->path() + '/');
    m.RiempiTabIntTmp(g);
    g.ImpostaCondizione(g.IndiceDiNome("CITTA"), "citta");
    for (auto _ : state) {
        if (!m.EseguiInterrogazione() || m.Risposta()->rowCount() != righeParadox)
            state.SkipWithError("query non eseguita");
        m.ChiudiRisposta();
    }
}
BENCHMARK(BM_QueryParadox_Motore)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// Every record read and every field decoded by a bare reader walking the data
// blocks (pxlib's per-record look-up walks the block list from the start).
void BM_QueryParadox_PxlibNudo(benchmark::State &state)
{
    for (auto _ : state) {
        if (migrazione_bench::LeggiTabellaNuda(g_paradox) != righeParadox) {
            state.SkipWithError("record non letti");
            break;
        }
    }
}
BENCHMARK(BM_QueryParadox_PxlibNudo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
