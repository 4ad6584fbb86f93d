// A side-by-side query of three parts in the archive's query window: the
// query locked, two union blocks appended by "Affiancamento tramite UNION",
// each part's condition picking 300,000 rows of a 900,000-row table; run by
// "&Esegui Query" and every answer row fetched. Beside it, in the same run,
// the bare UNION statement the window built, prepared and read to its last
// row through the bare Firebird OO API. Goal: within 1.1x. Each the minimum of 9
// rounds.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query_affiancate
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "query/ApriQuery.h"
#include "query/CostruzioneSQL.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

using namespace curavel;

namespace {

const int righePerParte = Dimensione(300000);
constexpr int parti = 3;

QTemporaryDir *g_dir = nullptr;
IBDatabase *g_db = nullptr;
QStringList g_sql;
int g_righeAttese = 0;

// The lock, two union blocks, and each part's own year.
void affianca(TQueryForm &f)
{
    TGrigliaCampi &g = f.Griglia();
    for (int i = 0; i < g.Conta(); ++i)
        g.ImpostaMostra(i, Mostra::Mostrato);
    g.ModificaInterna = true;
    g.Aggiungi("QUERY BLOCCATA", Mostra::Blocco);
    g.ModificaInterna = false;
    f.Stato().QueryBloccata = true;
    for (int b = 1; b < parti; ++b)
        f.EseguiStrumento(IdStrumento::QueryAffiancata);
    int parte = 0;
    for (int i = 0; i < g.Conta(); ++i)
        if (g.Riga(i).Nome == "ANNO")
            g.ImpostaCondizione(i, QString("(ANNO = %1)").arg(++parte));
}

int leggiTutte(QAbstractItemModel *m)
{
    while (m->canFetchMore({}))
        m->fetchMore({});
    return m->rowCount();
}

void prepara()
{
    g_dir = new QTemporaryDir;
    g_db = new IBDatabase;
    CreaArchivio(*g_db, g_dir->filePath("archivio.fdb"));
    esegui(*g_db, "CREATE TABLE QAFF (ID INTEGER NOT NULL PRIMARY KEY, ANNO INTEGER, COGNOME VARCHAR(40), "
                  "IMPORTO NUMERIC(15,2))");
    esegui(*g_db, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO QAFF VALUES (:I, 1 + MOD(:I, %2), 'COGNOME ' || MOD(:I, 997), "
                          "MOD(:I * 7, 300)); I = I + 1; END END")
                      .arg(righePerParte * parti)
                      .arg(parti));
    esegui(*g_db, "CREATE INDEX QAFF_ANNO ON QAFF (ANNO)");
    ImpostaCartellaProgramma(g_dir->path() + '/');
    InstallaApritoriQuery();
    // the statement the window builds, for the bare run
    TransazionePropria chiamante(nullptr, g_db);
    chiamante.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    CopioneDialoghi copione;
    copione.Modale("IBLQueryForm", [&](QDialog *d) {
        auto *f = static_cast<TIBLQueryForm *>(d);
        affianca(*f);
        f->Motore()->EseguiInterrogazione(true);
        g_sql = f->Motore()->SQLRisposta();
        f->Motore()->ChiudiRisposta();
        f->findChild<QPushButton *>(QStringLiteral("ButtonChiudi"))->click();
        return int(mrOk);
    });
    ApriQueryIBConnessione("QAFF", &chiamante, g_db, g_dir->path() + '/', g_dir->path() + '/', "STUDIO", false, {}, 0);
    g_righeAttese = righePerParte * parti;
}

void chiudi()
{
    if (g_db)
        g_db->Close();
    delete g_db;
    delete g_dir;
}

void BM_QueryAffiancata_Nostra(benchmark::State &state)
{
    TransazionePropria chiamante(nullptr, g_db);
    chiamante.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    for (auto _ : state) {
        CopioneDialoghi copione;
        int righe = -1;
        copione.Modale("IBLQueryForm", [&](QDialog *d) {
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            affianca(*f);
            f->findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"))->click();
            if (f->RispostaAperta())
                righe = leggiTutte(f->findChild<QTableView *>(QStringLiteral("DBGrid2"))->model());
            f->findChild<QPushButton *>(QStringLiteral("ButtonRitornaQuery"))->click();
            f->findChild<QPushButton *>(QStringLiteral("ButtonChiudi"))->click();
            return int(mrOk);
        });
        ApriQueryIBConnessione("QAFF", &chiamante, g_db, g_dir->path() + '/', g_dir->path() + '/', "STUDIO", false, {},
                               0);
        if (righe != g_righeAttese) {
            state.SkipWithError(
                qPrintable(QString("righe della risposta: %1 invece di %2").arg(righe).arg(g_righeAttese)));
            break;
        }
    }
    state.counters["righe"] = g_righeAttese;
}
BENCHMARK(BM_QueryAffiancata_Nostra)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same UNION statement, prepared and read to its end through the bare
// Firebird OO API on an attachment of its own.
void BM_QueryAffiancata_UnionNuda(benchmark::State &state)
{
    const QByteArray sql = g_sql.join('\n').toUtf8();
    for (auto _ : state) {
        qint64 righe = 0;
        try {
            nudo::Attacco a(g_db->DatabaseName);
            Firebird::ITransaction *tr = a.Inizia();
            Firebird::IStatement *s = a.Prepara(tr, sql.constData());
            {
                nudo::Riga r(a, s);
                righe = nudo::Leggi(a, tr, s, nullptr, r, [](nudo::Riga &) { return true; });
            }
            s->free(&a.st);
            tr->commit(&a.st);
        } catch (const Firebird::FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
        if (righe != g_righeAttese) {
            state.SkipWithError(qPrintable(QString("righe: %1 invece di %2").arg(righe).arg(g_righeAttese)));
            break;
        }
    }
}
BENCHMARK(BM_QueryAffiancata_UnionNuda)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
