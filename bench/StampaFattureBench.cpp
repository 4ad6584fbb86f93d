// Filling and emptying the invoice print tables of a document of 2,000 rows,
// as every output action of the print form does (TStFattureForm::PopolaTabelle
// then SvuotaTabelle), in the normal layout (30 lines to a page) and in the
// basic mode's layout of service groups, beside bare prepared INSERTs of the
// very same print rows into the same tables followed by the same DELETEs, in
// the same run and on the same archive.
//
// Each the minimum of 9 rounds of 10 fills.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_stampa_fatture
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "../tests/support/ProprietarioContesto.h"
#include "AvvioBench.h"

#include "document_data/TipiDocumento.h"
#include "document_output/StFattureForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

constexpr int righe = 2000;

// The rows of one table as the fill leaves them.
struct Contenuto {
    QString tabella;
    QStringList colonne;
    std::vector<QVariantList> righe;
};

struct Ambiente {
    QTemporaryDir dir;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TStFattureForm> form[2]; // normal, basic
    std::vector<Contenuto> contenuto[2];

    Ambiente()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        const QString archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        esegui(db, "INSERT INTO CLIENTI (CODICE, RAGSOC, CAP, CITTA, PROVINCIA, CF) VALUES ('C1', 'Rossi Anna', "
                   "'20100', 'Milano', 'MI', 'RSSNNA80A41F205X')");
        esegui(db, "INSERT INTO PROFESS (CODICE, RAGSOC, NOTE) VALUES ('P1', 'Bianchi Luca', '***TITOLO1:Dott.*')");
        esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'ModalitaOpBasic', '1')");
        for (int g = 1; g <= 5; ++g)
            esegui(db,
                   QString("INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('G%1', 'Gruppo %1')").arg(g));
        for (const char *t : {"FATTURE", "PREFATT"})
            esegui(db,
                   QString("INSERT INTO %1 (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, TIPOIVA, "
                           "TOTALEFATTURA) VALUES (1, '2025-06-02', '00001', 'C1', 'P1', 0, 1000)")
                       .arg(t));
        esegui(db, QString("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= %1) DO BEGIN "
                           "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                           "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA) VALUES (1, :N, 1, 'Prestazione n. ' || :N, "
                           "12.5, 12.5, 'VIS', 30, 22); "
                           "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, IMPORTO, DENTE, URGENTE, "
                           "CODICEGRUPPO) VALUES (1, :N, 1, 'Prestazione n. ' || :N, 12.5, '11', MOD(:N, 2), "
                           "'G' || (1 + MOD(:N, 5))); N = N + 1; END END")
                       .arg(righe));
        db.Close();
        PreparaUtenti(c, archivio, {{"MaxRigheFatture", "30"}, {"MaxRighePreFatture", "30"}});

        contesto = std::make_unique<ContestoFinestra>(1);
        form[0] = std::make_unique<TStFattureForm>(nullptr, contesto->CellaDataModule, "1", TipoFattura);
        form[1] = std::make_unique<TStFattureForm>(nullptr, contesto->CellaDataModule, "1", TipoPreFattura);
        if (form[0]->ModalitaBasic() || !form[1]->ModalitaBasic())
            throw std::runtime_error("modalità delle stampe errata");
        // the print rows of one fill, for the bare inserts
        for (int i = 0; i < 2; ++i) {
            TStFattureForm &f = *form[i];
            if (!f.PopolaTabelle())
                throw std::runtime_error("riempimento fallito");
            TransazionePropria tr(nullptr, f.TabX()->IBDatabase1());
            tr.StartTransaction();
            for (const QString &t : {f.TabellaTestate(), f.TabellaRighe()}) {
                Contenuto k{t, {}, {}};
                IBQuery q(nullptr, f.TabX()->IBDatabase1(), &tr);
                q.SQL = {"SELECT * FROM " + t};
                q.Open();
                k.colonne = q.NomiCampi();
                for (; !q.Eof(); q.Next()) {
                    QVariantList v;
                    for (int c = 0; c < q.FieldCount(); ++c) {
                        const IBField campo = q.Fields(c);
                        // amounts as amounts, exactly as the fill binds them
                        v << (!campo.IsNull() && q.Colonne()[size_t(c)].scala < 0
                                  ? QVariant::fromValue(campo.AsImporto())
                                  : campo.Value());
                    }
                    k.righe.push_back(v);
                }
                contenuto[i].push_back(std::move(k));
            }
            tr.Commit();
            if (!f.SvuotaTabelle())
                throw std::runtime_error("svuotamento fallito");
        }
    }
    ~Ambiente()
    {
        for (auto &f : form) {
            f->EliminaTabelle();
            f.reset();
        }
        contesto.reset();
    }
};
std::unique_ptr<Ambiente> g_ambiente;

// Each benchmark starts on fresh transactions: while the context's standing
// snapshot stays open, no collection may clear the print rows deleted by the
// rounds before, and every later benchmark would insert among more of them.
void nuoveTransazioni()
{
    TransazionePropria *tr = Propria((*g_ambiente->contesto->CellaTabX)->IBTransaction1());
    if (tr->InTransaction())
        tr->Commit();
    tr->StartTransaction();
    for (auto &f : g_ambiente->form) {
        auto *propria =
            dynamic_cast<TransazionePropria *>(f->findChild<IBTransaction *>(QStringLiteral("Transazione2")));
        if (propria->InTransaction())
            propria->Commit();
    }
}

void riempie(benchmark::State &state, int basic)
{
    TStFattureForm &f = *g_ambiente->form[basic];
    nuoveTransazioni();
    for (auto _ : state) {
        if (!f.PopolaTabelle() || !f.SvuotaTabelle()) {
            state.SkipWithError("riempimento fallito");
            break;
        }
    }
    state.counters["righe"] = righe;
}

// The same print rows by bare prepared INSERTs and a commit, then the two DELETEs and a commit.
void insertNudi(benchmark::State &state, int i)
{
    TStFattureForm &f = *g_ambiente->form[i];
    IBDatabase *db = f.TabX()->IBDatabase1();
    nuoveTransazioni();
    TransazionePropria tr(nullptr, db);
    std::vector<std::unique_ptr<IBQuery>> ins;
    for (const Contenuto &k : g_ambiente->contenuto[i]) {
        auto q = std::make_unique<IBQuery>(nullptr, db, &tr);
        QStringList p;
        for (int c = 0; c < k.colonne.size(); ++c)
            p << ":C" + QString::number(c);
        q->SQL = {"INSERT INTO " + k.tabella + " (" + k.colonne.join(',') + ")", "VALUES (" + p.join(',') + ")"};
        ins.push_back(std::move(q));
    }
    IBQuery del(nullptr, db, &tr);
    for (auto _ : state) {
        tr.StartTransaction();
        for (size_t t = 0; t < ins.size(); ++t) {
            const Contenuto &k = g_ambiente->contenuto[i][t];
            for (const QVariantList &r : k.righe) {
                for (int c = 0; c < r.size(); ++c)
                    ins[t]->SetParam("C" + QString::number(c), r[c]);
                ins[t]->ExecSQL();
            }
        }
        tr.Commit();
        tr.StartTransaction();
        for (const Contenuto &k : g_ambiente->contenuto[i]) {
            del.SQL = {"DELETE FROM " + k.tabella};
            del.ExecSQL();
        }
        tr.Commit();
    }
    state.counters["righe"] = righe;
}
// One name per layout and side, so that each pair has its own ratio.
void BM_StampaFatture_Normale(benchmark::State &state) { riempie(state, 0); }
void BM_StampaFatture_Basic(benchmark::State &state) { riempie(state, 1); }
void BM_StampaFatture_NormaleNudo(benchmark::State &state) { insertNudi(state, 0); }
void BM_StampaFatture_BasicNudo(benchmark::State &state) { insertNudi(state, 1); }
BENCHMARK(BM_StampaFatture_NormaleNudo)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(MinimoDi9);
BENCHMARK(BM_StampaFatture_Normale)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(MinimoDi9);
BENCHMARK(BM_StampaFatture_BasicNudo)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(MinimoDi9);
BENCHMARK(BM_StampaFatture_Basic)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(MinimoDi9);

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
