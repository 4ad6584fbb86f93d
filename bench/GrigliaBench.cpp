// The data grid over a table of 200,000 rows: opening to the first paint, a
// sort by a title, a search on an indexed column; each beside the bare query
// that gives the same first screen (open + fetch of the visible rows).
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_griglia
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include "AvvioBench.h"

#include "foundation/RVMGrid.h"
#include "foundation/RicercaGrigliaForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

constexpr int righeTabella = 200000;
constexpr int righeSchermo = 40;
const QStringList baseSQL = {"SELECT * FROM \"CLIENTI_B\""};

QString schema(const QString &nome)
{
    QFile f(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/" + nome);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// One archive for the whole run.
struct Archivio {
    QTemporaryDir dir;
    IBDatabase db;
    Archivio()
    {
        db.DatabaseName = dir.filePath("bench.fdb");
        db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        db.CreateDatabase();
        EseguiScriptSQL(db, schema("archivio.sql"));
        EseguiScriptSQL(db, schema("archivio-griglia.sql"));
        EseguiScriptSQL(db, QStringLiteral(
            "CREATE TABLE CLIENTI_B (CODICE INTEGER NOT NULL, NOME VARCHAR(40), CITTA VARCHAR(30), ETA INTEGER,\n"
            "  CONSTRAINT PK_CLIENTI_B PRIMARY KEY (CODICE));\n"
            "SET TERM ^ ;\n"
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
            "  WHILE (I < %1) DO BEGIN\n"
            "    INSERT INTO CLIENTI_B VALUES (:I, 'N' || LPAD(MOD(:I * 7919, %1), 6, '0'),\n"
            "      'CITTA ' || MOD(:I, 97), MOD(:I, 90));\n"
            "    I = I + 1; END END^\n"
            "SET TERM ; ^\n"
            "CREATE INDEX CLIENTI_B_NOME ON CLIENTI_B (NOME);\n").arg(righeTabella));
    }
};

Archivio &archivio()
{
    static Archivio a;
    return a;
}

// The bare query: open and fetch the first screen.
void queryNuda(const QStringList &sql)
{
    IBDatabase &db = archivio().db;
    IBTransaction tr(nullptr, &db);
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
    IBTransaction tr;
    IBQuery q;
    Form() : tr(nullptr, &archivio().db), q(nullptr, &archivio().db, &tr)
    {
        auto *l = new QVBoxLayout(&w);
        grid = new TRVMGrid(&w);
        l->addWidget(grid);
        grid->CodiceProgetto = 511;
        grid->Situazione = 1;
        grid->Utente = 1;
        grid->NomeTabella = "CLIENTI_B";
        grid->SetSorgenteDati(&q);
        grid->CampiIndicizzati = "CODICE;NOME";
        grid->BeforeOpen = [this] {
            if (grid->Tag != 1) {
                q.SQL = baseSQL;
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
BENCHMARK(BM_QueryNuda_Apertura)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Griglia_AperturaPrimoDisegno)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Griglia_SoloDisegno)->Unit(benchmark::kMillisecond);

void BM_QueryNuda_Ordinamento(benchmark::State &state)
{
    bool disc = false;
    for (auto _ : state) {
        queryNuda({"SELECT * FROM \"CLIENTI_B\"", disc ? "ORDER BY CLIENTI_B.NOME DESC" : "ORDER BY CLIENTI_B.NOME"});
        disc = !disc;
    }
}
BENCHMARK(BM_QueryNuda_Ordinamento)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Griglia_Ordinamento)->Unit(benchmark::kMillisecond);

const QStringList prefissi = {"N012", "N157", "N099", "N180", "N003", "N071"};

void BM_QueryNuda_Ricerca(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        queryNuda({"SELECT * FROM \"CLIENTI_B\"", "WHERE(CLIENTI_B.NOME LIKE " + LetteraleSQL(prefissi[i++ % prefissi.size()] + "%") + ")",
                   "ORDER BY CLIENTI_B.NOME"});
    }
}
BENCHMARK(BM_QueryNuda_Ricerca)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Griglia_RicercaIndicizzata)->Unit(benchmark::kMillisecond);

void BM_Griglia_RicercaUpper(benchmark::State &state) { ricercaGriglia(state, true); }
BENCHMARK(BM_Griglia_RicercaUpper)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, [] { archivio(); }); }
