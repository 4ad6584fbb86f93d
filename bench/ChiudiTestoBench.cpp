// Leaving the rows page of a document of 2,000 rows after one edit, as
// "Ch&iudi" does it (every row walked and its amount computed, the rows
// stored with the totals, the linked services, the internal documents and the
// stamp duty checked, the list opened again on the document), beside the bare
// prepared DELETE and INSERTs of the same rows with one commit, in the same
// run and on the same archive. The page is opened and the row edited outside
// the timed part.
//
// Each the minimum of 9 rounds of 5 closings.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_chiudi_testo
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"

#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureTestoButton.h"
#include "documents/TabellaTesto.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

using namespace curavel;

namespace {

constexpr int righe = 2000;

struct Ambiente {
    QTemporaryDir dir;
    QString archivio;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TFattureForm> form;

    Ambiente()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        esegui(db, "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'VERDI ANNA')");
        esegui(db, "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, CODICEPROFESSIONISTA) "
                   "VALUES (1, '2025-06-02', '00001', 'STD UNO', 0, 'P1')");
        // descriptions, and two services: their internal documents are checked
        esegui(db, QString("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= %1) DO BEGIN "
                           "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                           "CODICEPRESTAZIONE, PERCENTUALE) VALUES (1, :N, IIF(MOD(:N, 1000) = 0, 1, NULL), "
                           "'Riga n. ' || :N, IIF(MOD(:N, 1000) = 0, 10, NULL), IIF(MOD(:N, 1000) = 0, 10, NULL), "
                           "IIF(MOD(:N, 1000) = 0, 'VIS', NULL), 30); N = N + 1; END END")
                       .arg(righe));
        // internal documents are numbered past the document
        esegui(db,
               QStringLiteral("SET GENERATOR %1 TO 100").arg(QLatin1String(Descrittore(TipoFattura)->generatoreId)));
        db.Close();
        PreparaUtenti(c, archivio);
        contesto = std::make_unique<ContestoFinestra>(1);
        form = std::make_unique<TFattureForm>(nullptr, contesto->CellaDataModule, TipoFattura);
        form->Posiziona(QStringLiteral("1"));
    }
    ~Ambiente()
    {
        form.reset();
        contesto.reset();
    }
};
std::unique_ptr<Ambiente> g_ambiente;

// The window's parts by their object names: the rows page's way in and out,
// its rows and its pages.
struct PartiFattura {
    explicit PartiFattura(TFattureForm &f)
        : testo(f.findChild<TFrameFattureEdit1 *>(QStringLiteral("FrameFattureEdit1_1"))->ButtonTesto),
          chiudi(f.findChild<TFrameFattureTestoButton *>(QStringLiteral("FrameFattureTestoButton1"))->ButtonChiudi),
          righe(f.findChild<TTableTesto *>(QStringLiteral("TableTesto"))),
          pagine(f.findChild<QStackedWidget *>(QStringLiteral("NotebookFatture")))
    {
    }
    QPushButton *testo, *chiudi;
    TTableTesto *righe;
    QStackedWidget *pagine;
};

void BM_ChiudiTesto(benchmark::State &state)
{
    TFattureForm &f = *g_ambiente->form;
    const PartiFattura p(f);
    for (auto _ : state) {
        state.PauseTiming();
        f.Posiziona(QStringLiteral("1"));
        p.testo->click();
        p.righe->Vai(righe / 2);
        p.righe->Imposta(TTableTesto::Descrizione, QStringLiteral("cambiata"));
        state.ResumeTiming();
        p.chiudi->click();
        if (p.pagine->currentIndex() != 0) {
            state.SkipWithError("pagina rimasta aperta");
            break;
        }
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_ChiudiTesto)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(MinimoDi9);

// The same rows by a bare prepared DELETE and INSERT, one commit.
void BM_ChiudiTestoNudo(benchmark::State &state)
{
    TFattureForm &f = *g_ambiente->form;
    const PartiFattura p(f);
    // the rows as the page loaded them, the page left (and the document free)
    f.Posiziona(QStringLiteral("1"));
    p.testo->click();
    p.chiudi->click();
    const TTabXForm *tx = (*g_ambiente->contesto->CellaDataModule)->TabX();
    // a snapshot taken after the page's save, which wrote in a unit of its own
    TransazionePropria scrittura(nullptr, tx->IBDatabase1());
    scrittura.StartTransaction();
    IBQuery del(nullptr, tx->IBDatabase1(), &scrittura);
    del.SQL = {"DELETE FROM RIGHE WHERE IDFATTURA=:ID"};
    IBQuery ins(nullptr, tx->IBDatabase1(), &scrittura);
    ins.SQL = {"INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
               "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA) VALUES (:ID, :N, :Q, :D, :P, :I, :C, :PE, :A)"};
    const TTableTesto &t = *p.righe;
    auto importo = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant::fromValue(v.value<Importo>()); };
    for (auto _ : state) {
        del.SetParam("ID", 1);
        del.ExecSQL();
        for (int r = 0; r < t.Righe(); ++r) {
            ins.SetParam("ID", 1);
            ins.SetParam("N", t.ValoreRiga(r, TTableTesto::NRiga));
            const QVariant q = t.ValoreRiga(r, TTableTesto::Quantita);
            ins.SetParam("Q", q.isNull() ? QVariant() : QVariant::fromValue(Importo::DaInteri(q.toInt())));
            ins.SetParam("D", t.ValoreRiga(r, TTableTesto::Descrizione));
            ins.SetParam("P", importo(t.ValoreRiga(r, TTableTesto::PrezzoUnitario)));
            ins.SetParam("I", importo(t.ValoreRiga(r, TTableTesto::Importo)));
            ins.SetParam("C", t.ValoreRiga(r, TTableTesto::CodicePrestazione));
            ins.SetParam("PE", importo(t.ValoreRiga(r, TTableTesto::Percentuale)));
            ins.SetParam("A", importo(t.ValoreRiga(r, TTableTesto::AliquotaIva)));
            ins.ExecSQL();
        }
        scrittura.CommitRetaining();
    }
    scrittura.Commit();
    state.counters["righe"] = righe;
}
BENCHMARK(BM_ChiudiTestoNudo)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] { g_ambiente.reset(); });
}
