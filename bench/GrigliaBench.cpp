// The data grid over a table of 200,000 rows: opening to the first paint, a
// sort by a title, a search on an indexed column; each beside the bare query
// that gives the same first screen (open + fetch of the visible rows). And over
// 200,000 AGERIG-shaped rows (TabellaAgerig.h): built, shown and painted once,
// beside what a Qt developer would use instead, QTableView + QSqlQueryModel on
// Qt's own Firebird driver (QIBASE), on the same ordered query. Forced writes
// are on while measuring, as a real archive has them. Each the minimum of 9
// rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_griglia
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

#include "AvvioBench.h"
#include "ConnessioneQIBASE.h"
#include "FirebirdNudo.h"
#include "TabellaAgerig.h"

#include "foundation/RVMGrid.h"
#include "foundation/RicercaGrigliaForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

const int righeTabella = Dimensione(200000);
constexpr int righeSchermo = 40;
const QString tabellaAgerig = "AGERIG_G";
const QString connessioneQIBASE = "bench_griglia";

// One archive for the whole run.
struct Archivio {
    QTemporaryDir dir;
    QString file = dir.filePath("bench.fdb");
    IBDatabase db;
    QString erroreQIBASE; // empty when QIBASE is connected
    Archivio()
    {
        db.DatabaseName = file;
        db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        CreaDatabase(db);
        db.Close();
        nudo::ScrittureForzate(file, false); // laid out without, measured with
        db.Open();
        EseguiScriptSQL(db, schema("archivio.sql"));
        EseguiScriptSQL(db, schema("archivio-griglia.sql"));
        EseguiScriptSQL(
            db,
            QStringLiteral(
                "CREATE TABLE CLIENTI_B (CODICE INTEGER NOT NULL, NOME VARCHAR(40), CITTA VARCHAR(30), ETA INTEGER,\n"
                "  CONSTRAINT PK_CLIENTI_B PRIMARY KEY (CODICE));\n"
                "SET TERM ^ ;\n"
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                "  WHILE (I < %1) DO BEGIN\n"
                "    INSERT INTO CLIENTI_B VALUES (:I, 'N' || LPAD(MOD(:I * 7919, %1), 6, '0'),\n"
                "      'CITTA ' || MOD(:I, 97), MOD(:I, 90));\n"
                "    I = I + 1; END END^\n"
                "SET TERM ; ^\n"
                "CREATE INDEX CLIENTI_B_NOME ON CLIENTI_B (NOME);\n")
                .arg(righeTabella));
        EseguiScriptSQL(db, agerig::Crea(tabellaAgerig));
        EseguiScriptSQL(db, agerig::Riempi(tabellaAgerig, righeTabella));
        // indexes made on empty tables keep their empty-table statistics until recomputed
        EseguiScriptSQL(db, QStringLiteral("SET STATISTICS INDEX PK_%1;\nSET STATISTICS INDEX %1_CLIENTE;\n"
                                           "SET STATISTICS INDEX %1_DATA;\n")
                                .arg(tabellaAgerig));
        db.Close();
        nudo::ScrittureForzate(file, true);
        db.Open();
        erroreQIBASE = qibase::Apri(connessioneQIBASE, file);
        QSqlDatabase::database(connessioneQIBASE, false).close();
    }
};

std::unique_ptr<Archivio> g_archivio;

Archivio &archivio()
{
    if (!g_archivio)
        g_archivio = std::make_unique<Archivio>();
    return *g_archivio;
}

void chiudi()
{
    QSqlDatabase::removeDatabase(connessioneQIBASE);
    g_archivio.reset();
}

// While QIBASE is measured it is the only attachment, and ours the only one
// otherwise: in Classic mode an idle attachment holding pages is called back
// by the engine whenever another one writes them.
class SoloQIBASE {
public:
    SoloQIBASE()
    {
        archivio().db.Close();
        if (archivio().erroreQIBASE.isEmpty())
            QSqlDatabase::database(connessioneQIBASE, false).open();
    }
    ~SoloQIBASE()
    {
        QSqlDatabase::database(connessioneQIBASE, false).close();
        archivio().db.Open();
    }
    SoloQIBASE(const SoloQIBASE &) = delete;
    SoloQIBASE &operator=(const SoloQIBASE &) = delete;
};

// The bare query: open and fetch the first screen.
void queryNuda(const QStringList &sql)
{
    IBDatabase &db = archivio().db;
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = sql;
    q.Open();
    benchmark::DoNotOptimize(q.ValoreRiga(righeSchermo - 1, 0));
    q.Close();
    tr.Commit();
}

// A form showing the grid as the system's forms do.
struct Form {
    QWidget w;
    TRVMGrid *grid;
    TransazionePropria tr;
    IBQuery q;
    explicit Form(const QString &tabella = "CLIENTI_B", const QString &indicizzati = "CODICE;NOME", int situazione = 1)
        : tr(nullptr, &archivio().db), q(nullptr, &archivio().db, &tr)
    {
        auto *l = new QVBoxLayout(&w);
        grid = new TRVMGrid(&w);
        l->addWidget(grid);
        grid->CodiceProgetto = 511;
        grid->Situazione = situazione;
        grid->Utente = 1;
        grid->NomeTabella = tabella;
        grid->SetSorgenteDati(&q);
        grid->CampiIndicizzati = indicizzati;
        grid->BeforeOpen = [this, tabella] {
            if (grid->Tag != 1) {
                q.SQL = {"SELECT * FROM \"" + tabella + "\""};
                grid->SQLIniziale = q.SQL;
                grid->CaricaAspettoGriglia();
            }
        };
        grid->OnInizioRicerca = [this] { grid->Tag = 1; };
        grid->OnFineRicerca = [this] { grid->Tag = 0; };
        w.resize(900, 700);
        w.show();
    }
    void Disegna()
    {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid->grab());
    }
};

void BM_QueryNuda_Apertura(benchmark::State &state)
{
    for (auto _ : state)
        queryNuda({"SELECT * FROM \"CLIENTI_B\"", "ORDER BY CLIENTI_B.CODICE"});
}
BENCHMARK(BM_QueryNuda_Apertura)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Griglia_AperturaPrimoDisegno(benchmark::State &state)
{
    for (auto _ : state) {
        Form f;
        f.grid->Apri();
        f.Disegna();
        state.PauseTiming();
        f.grid->Chiudi();
        f.tr.Commit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Griglia_AperturaPrimoDisegno)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same ordered query in both: the grid's own (sorted by the primary key)
// and QSqlQueryModel's; a statement that differs skips the grid's benchmark.
QString testoUniforme(const QStringList &sql) { return sql.join(' ').simplified(); }

void BM_GrigliaAgerig_Nostro(benchmark::State &state)
{
    for (auto _ : state) {
        auto f = std::make_unique<Form>(tabellaAgerig, "IDSCHEDA;ORA;CODICESTANZA;CODICECLIENTE;DATA", 2);
        f->grid->Apri();
        f->Disegna();
        state.PauseTiming();
        const QString sql = testoUniforme(f->q.SQL);
        const bool righe = f->q.FetchedCount() >= righeSchermo;
        f->grid->Chiudi();
        f->tr.Commit();
        f.reset();
        if (sql != testoUniforme(agerig::Ordinata(tabellaAgerig))) {
            state.SkipWithError(qPrintable("la griglia ha mandato un'altra istruzione: " + sql));
            break;
        }
        if (!righe) {
            state.SkipWithError("righe della griglia mancanti");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GrigliaAgerig_Nostro)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// QTableView + QSqlQueryModel on QIBASE, laid out and shown as the grid's form.
void BM_GrigliaAgerig_QIBASE(benchmark::State &state)
{
    SoloQIBASE solo;
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessioneQIBASE, archivio().erroreQIBASE, db))
        return;
    const QString sql = agerig::Ordinata(tabellaAgerig).join("\n");
    for (auto _ : state) {
        auto w = std::make_unique<QWidget>();
        auto *l = new QVBoxLayout(w.get());
        auto *vista = new QTableView(w.get());
        l->addWidget(vista);
        auto *modello = new QSqlQueryModel(w.get());
        modello->setQuery(sql, db);
        vista->setModel(modello);
        w->resize(900, 700);
        w->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(vista->grab());
        state.PauseTiming();
        const bool righe = modello->rowCount() >= righeSchermo;
        const QString errore = modello->lastError().text();
        modello->clear();
        w.reset();
        if (!righe) {
            state.SkipWithError(qPrintable("righe della vista mancanti: " + errore));
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GrigliaAgerig_QIBASE)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The paint alone, to tell it from the database work above.
void BM_Griglia_SoloDisegno(benchmark::State &state)
{
    Form f;
    f.grid->Apri();
    f.Disegna();
    for (auto _ : state) {
        f.grid->viewport()->update();
        f.Disegna();
    }
    f.grid->Chiudi();
    f.tr.Commit();
}
BENCHMARK(BM_Griglia_SoloDisegno)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_QueryNuda_Ordinamento(benchmark::State &state)
{
    bool disc = false;
    for (auto _ : state) {
        queryNuda({"SELECT * FROM \"CLIENTI_B\"", disc ? "ORDER BY CLIENTI_B.NOME DESC" : "ORDER BY CLIENTI_B.NOME"});
        disc = !disc;
    }
}
BENCHMARK(BM_QueryNuda_Ordinamento)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// A double click on the title of NOME: store the layout, re-open, repaint.
void BM_Griglia_Ordinamento(benchmark::State &state)
{
    Form f;
    f.grid->Apri();
    f.Disegna();
    const int colonna = f.grid->Modello()->ColonnaPerNome("NOME");
    for (auto _ : state) {
        f.grid->OrdinaSuColonna(colonna, Qt::NoModifier);
        f.Disegna();
    }
    f.grid->Chiudi();
    f.tr.Commit();
}
BENCHMARK(BM_Griglia_Ordinamento)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

const QStringList prefissi = {"N012", "N157", "N099", "N180", "N003", "N071"};

void BM_QueryNuda_Ricerca(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        queryNuda({"SELECT * FROM \"CLIENTI_B\"",
                   "WHERE(CLIENTI_B.NOME LIKE " + LetteraleSQL(prefissi[i++ % prefissi.size()] + "%") + ")",
                   "ORDER BY CLIENTI_B.NOME"});
    }
}
BENCHMARK(BM_QueryNuda_Ricerca)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// One search of the dialog (as the timer's tick runs it) and the repaint;
// `upper` compares in upper case, which the plain index cannot serve.
void ricercaGriglia(benchmark::State &state, bool upper)
{
    Form f;
    f.grid->Apri();
    f.Disegna();
    f.grid->setCurrentIndex(f.grid->Modello()->index(0, f.grid->Modello()->ColonnaPerNome("NOME")));
    CopioneDialoghi copione;
    copione.Modale("RRVMGridForm", [&](QDialog *d) {
        auto *dlg = static_cast<TRRVMGridForm *>(d);
        dlg->EditTipoRicerca->SetItemIndex(2);
        dlg->EditUpper->setChecked(upper);
        dlg->EditOrdinamento->SetItemIndex(1);
        dlg->ReagisceAlTesto = false;
        int i = 0;
        for (auto _ : state) {
            dlg->EditStringa->setText(prefissi[i++ % prefissi.size()]);
            f.grid->EseguiRicerca();
            f.Disegna();
        }
        return int(mrOk);
    });
    f.grid->RicercaSuCampoCorrente();
    f.grid->Chiudi();
    f.tr.Commit();
}

void BM_Griglia_RicercaIndicizzata(benchmark::State &state) { ricercaGriglia(state, false); }
BENCHMARK(BM_Griglia_RicercaIndicizzata)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Griglia_RicercaUpper(benchmark::State &state) { ricercaGriglia(state, true); }
BENCHMARK(BM_Griglia_RicercaUpper)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv, [] { archivio(); }, chiudi);
}
