// The integration of old invoice fields: an old FATTURE.DB of 100,000
// invoices completing 100,000 migrated ones through the migration window's
// "Integrazione" page (its "&Elabora", the question answered), beside the
// bare prepared SELECT and UPDATE of the same documents with the same values
// in one transaction. Same run and same archive; each the minimum of 5 rounds.
//
// The old table is written once through the Paradox layer before the first
// round (a minute or two); CURAVEL_BENCH_FATTURE gives another size.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_integrazione_fatture
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "AvvioBench.h"

#include "foundation/Avvio.h"
#include "migration/ImportDatiForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

using namespace curavel;

namespace {

const int fatture = Dimensione(100000, "CURAVEL_BENCH_FATTURE");

using T = TipoCampoParadox;

QDate dataDoc(int i) { return QDate(2015, 1, 1).addDays(i % 3000); }
QString numeroDoc(int i) { return QString("%1").arg(i % 100000, 5, 10, QChar('0')) + QString::number(i / 100000); }

struct Installazione {
    QTemporaryDir dir;
    QString archivio;
    std::vector<std::vector<QVariant>> vecchie;
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "vecchia/Fatture"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        esegui(db, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + QString::number(fatture) +
                       ") DO BEGIN INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT) VALUES (:I, "
                       "DATEADD(MOD(:I, 3000) DAY TO DATE '2015-01-01'), LPAD(MOD(:I, 100000), 5, '0') || "
                       "(:I / 100000), 'STD UNO'); I = I + 1; END END");
        db.Close();
        const std::vector<CampoParadox> campi{{"Codice", T::Lungo, 0},   {"DataFattura", T::Data, 0},
                                              {"NFattura", T::Alfa, 12}, {"Pagamento", T::Breve, 0},
                                              {"Flag3", T::Breve, 0},    {"CodiceInternoPreFT", T::Lungo, 0},
                                              {"Op1", T::Lungo, 0},      {"Op2", T::Lungo, 0}};
        for (int i = 1; i <= fatture; ++i)
            vecchie.push_back({i, dataDoc(i), numeroDoc(i), i % 5, i % 2, 50000 + i, 1 + i % 3, 2});
        TabellaParadox::Crea(c + "vecchia/Fatture/Fatture.db", campi, 0, vecchie);
        PreparaUtenti(c, archivio, {{"Directory di lavoro Curavel", c + "vecchia/"}});
    }
};

Installazione &installazione()
{
    static Installazione inst;
    return inst;
}

// The five columns back to NULL, so that every round writes the same.
void azzera(const QString &archivio)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    esegui(db, "UPDATE FATTURE SET PAGAMENTO=NULL, FLAG3=NULL, IDPREFT=NULL, OP1=NULL, OP2=NULL");
    db.Close();
}

qint64 integrate(const QString &archivio)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*) FROM FATTURE WHERE OP2 = 2"};
    q.Open();
    const qint64 n = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    db.Close();
    return n;
}

// The window's "&Elabora" of the group FATTURE, from the question to the summary.
void BM_IntegrazioneFinestra(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    const QString riepilogo = "Elaborazione completata\r\n- Analizzate " + QString::number(fatture) +
                              " fatture\r\n- Integrate " + QString::number(fatture) +
                              " fatture\r\n- Fallite 0 integrazioni";
    for (auto _ : state) {
        azzera(inst.archivio);
        auto contesto = std::make_unique<ContestoFinestra>(1);
        TImportDatiForm f(nullptr, contesto->CellaDataModule); // the list's checks, not timed
        f.TabSetImportDati->setCurrentIndex(1);
        CopioneDialoghi copione;
        copione.Messaggio(QStringLiteral("Avviare l'integrazione?"), mrYes).Messaggio(riepilogo);
        QElapsedTimer t;
        t.start();
        f.ButtonIntegrazione2->click();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!copione.Errori().isEmpty() || !copione.Esaurito())
            state.SkipWithError(qPrintable(copione.Errori().join(QStringLiteral("; "))));
    }
    if (integrate(inst.archivio) != fatture)
        state.SkipWithError("fatture non integrate");
    state.counters["fatture"] = fatture;
}
BENCHMARK(BM_IntegrazioneFinestra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<5>);

// The bare prepared SELECT of each document and UPDATE of its five columns,
// the values already read, in one transaction.
void BM_SelectUpdateNudi(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    for (auto _ : state) {
        azzera(inst.archivio);
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        QElapsedTimer t;
        t.start();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery cerca(nullptr, &db, &tr), aggiorna(nullptr, &db, &tr);
        cerca.SQL = {"SELECT ID FROM FATTURE WHERE (DATAFATTURA=:D) AND (NFATTURA=:N)"};
        aggiorna.SQL = {"UPDATE FATTURE SET ID=ID, PAGAMENTO=:P, FLAG3=:F, IDPREFT=:I, OP1=:O1, OP2=:O2 WHERE ID=:ID"};
        for (const auto &r : inst.vecchie) {
            cerca.SetParam("D", r[1]);
            cerca.SetParam("N", r[2]);
            cerca.Open();
            const qint64 id = cerca.Fields(0).AsInt64();
            cerca.Close();
            aggiorna.SetParam("P", r[3]);
            aggiorna.SetParam("F", r[4]);
            aggiorna.SetParam("I", r[5]);
            aggiorna.SetParam("O1", r[6]);
            aggiorna.SetParam("O2", r[7]);
            aggiorna.SetParam("ID", id);
            aggiorna.ExecSQL();
        }
        tr.Commit();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        db.Close();
    }
    if (integrate(inst.archivio) != fatture)
        state.SkipWithError("fatture non integrate");
}
BENCHMARK(BM_SelectUpdateNudi)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<5>);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(argc, argv, [] { installazione(); });
}
