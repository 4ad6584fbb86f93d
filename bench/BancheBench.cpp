// The bank look-up over a BANCHE.DB of 40,000 rows: the window opened on the
// table and a nearest search on the "AbiCab" order through its ABI/CAB dialog.
// Beside it, in the same run, pxlib's bare look-up on the same table: the
// file opened, every record fetched (PX_open_file + PX_get_record) and the
// nearest ABI/CAB key kept.
//
// Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_banche
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AvvioBench.h"

#include "foundation/Avvio.h"
#include "patients/Ins2ValForm.h"
#include "patients/RPagamenForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"

extern "C" {
#include <paradox.h>
}

using namespace curavel;

namespace {

constexpr int righe = 40000;

// Users database, main archive and the accounting folder with its bank table.
struct Installazione {
    QTemporaryDir dir;
    QString banche;
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "CONTAB/INITAB/BANCHE"})
            QDir().mkpath(c + s);
        const QString archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        db.DatabaseName = archivio;
        db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 8192"};
        CreaDatabase(db);
        EseguiScriptSQL(db, schema("archivio.sql"));
        db.Close();

        PreparaUtenti(c, archivio, {{"Directory contabilità", QString(c + "CONTAB/").replace('/', '\\')}});

        banche = c + "CONTAB/INITAB/BANCHE/BANCHE.DB";
        scriviBanche();
    }

    // The table as the accounting program keeps it, written by pxlib in key order.
    void scriviBanche() const
    {
        TabellaParadox::Crea(banche,
                             {{"Codice", TipoCampoParadox::Alfa, 5},
                              {"Conto", TipoCampoParadox::Alfa, 11},
                              {"Descrizione", TipoCampoParadox::Alfa, 40},
                              {"Agenzia", TipoCampoParadox::Alfa, 30},
                              {"CodiceBancaABI", TipoCampoParadox::Alfa, 5},
                              {"CodiceSportelloCAB", TipoCampoParadox::Alfa, 5},
                              {"NSNumContoCorrente", TipoCampoParadox::Alfa, 12}},
                             1);
        pxdoc_t *p = PX_new();
        PX_open_file(p, QFile::encodeName(banche).constData());
        const int campi = PX_get_num_fields(p);
        for (int r = 0; r < righe; ++r) {
            const QByteArray testi[7] = {QByteArray::number(r + 1).rightJustified(5, '0'),
                                         "06001" + QByteArray::number(r + 1).rightJustified(6, '0'),
                                         "Banca n. " + QByteArray::number((r * 7919) % righe) + " di Cant\xf9",
                                         "Filiale " + QByteArray::number(r % 300),
                                         QByteArray::number((r * 37) % 9000 + 1000).rightJustified(5, '0'),
                                         QByteArray::number((r * 53) % 90000 + 10000).rightJustified(5, '0'),
                                         QByteArray::number(r).rightJustified(12, '0')};
            pxval_t v[7]{};
            pxval_t *pv[7];
            for (int i = 0; i < campi; ++i) {
                v[i].type = pxfAlpha;
                v[i].value.str.val = const_cast<char *>(testi[i].constData());
                v[i].value.str.len = int(testi[i].size());
                pv[i] = &v[i];
            }
            PX_insert_record(p, pv);
        }
        PX_close(p);
        PX_delete(p);
    }
};

Installazione &installazione()
{
    static Installazione inst;
    return inst;
}

void BM_RicercaBanche(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    installazione();
    auto contesto = std::make_unique<ContestoFinestra>(1);
    QString trovato;
    for (auto _ : state) {
        CopioneDialoghi copione;
        copione.Modale("Ins2ValForm", [](QDialog *d) {
            auto *dlg = static_cast<TIns2ValForm *>(d);
            dlg->Edit1->setText("4321");
            dlg->Edit2->setText("5");
            return int(mrOk);
        });
        QElapsedTimer t;
        t.start();
        TRBancaForm f(nullptr, contesto->CellaTabX);
        f.CercaAbiCab();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        trovato = f.TabBanche->Testo("CodiceBancaABI");
        if (f.Griglia->model()->rowCount() != righe || !copione.Errori().isEmpty())
            state.SkipWithError("ricerca non eseguita");
    }
    if (trovato != "04321")
        state.SkipWithError("posizione errata");
    state.counters["righe"] = righe;
}
BENCHMARK(BM_RicercaBanche)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// pxlib alone doing the same look-up: the file opened, every record read and
// the nearest ABI/CAB kept (the first key at or after the one asked for, in
// ABI, CAB, Codice order), as a program over the table without its
// secondary index must find it.
void BM_LetturaPxlibNuda(benchmark::State &state)
{
    const QByteArray file = QFile::encodeName(installazione().banche);
    const std::string cercato = std::string("04321") + "00005";
    std::string trovato;
    int letti = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        pxdoc_t *p = PX_new();
        PX_open_file(p, file.constData());
        // where each field lies in a record
        std::vector<int> inizio{0};
        pxfield_t *campi = PX_get_fields(p);
        for (int c = 0; c < PX_get_num_fields(p); ++c)
            inizio.push_back(inizio.back() + campi[c].px_flen);
        const int abi = inizio[4], cab = inizio[5], codice = inizio[0];
        QByteArray record(PX_get_recordsize(p), '\0');
        std::string chiave, migliore;
        letti = 0;
        for (int i = 0; i < PX_get_num_records(p); ++i) {
            if (!PX_get_record(p, i, record.data()))
                continue;
            ++letti;
            const char *r = record.constData();
            chiave.assign(r + abi, 5).append(r + cab, 5).append(r + codice, 5);
            if (chiave.compare(0, cercato.size(), cercato) >= 0 && (migliore.empty() || chiave < migliore))
                migliore = chiave;
        }
        trovato = migliore.substr(0, 5);
        PX_close(p);
        PX_delete(p);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    if (letti != righe || trovato != "04321")
        state.SkipWithError("ricerca non eseguita");
    state.counters["righe"] = righe;
}
BENCHMARK(BM_LetturaPxlibNuda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv); }
