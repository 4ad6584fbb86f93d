// The migration of an older installation's therapy plans: TERAPIE.DB of
// 20,000 plans (each diagnosis a memo in the .MB file) and RIGHTER.DB of
// 300,000 treatment lines, imported by the migration window's two members
// (RIGHTER, then TERAPIE with its generator and orphan clean-up), beside the
// bare work of the same import: pxlib's read of both files (records and the
// memo file) plus the prepared INSERTs of the same rows through the Firebird
// OO API in one transaction.
// Same run and same archive; each the minimum of 5 rounds.
//
// The old tables are written once through the Paradox layer, which writes
// record by record with pxlib: a few minutes for these sizes, before the
// first round. CURAVEL_BENCH_PIANI and CURAVEL_BENCH_RIGHE_PER_PIANO give
// other sizes for a quick look (2,000 plans of 15 lines: under a minute).
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_migrazione_clinica
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "AvvioBench.h"
#include "FirebirdNudo.h"
#include "MigrazioneParadox.h"

#include "foundation/Avvio.h"
#include "migration/ImportDatiForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

extern "C" {
#include <paradox.h>
}

using namespace curavel;

namespace {

const int piani = Dimensione(20000, "CURAVEL_BENCH_PIANI");
const int righePerPiano = Dimensione(15, "CURAVEL_BENCH_RIGHE_PER_PIANO", 15);

using T = TipoCampoParadox;

struct Installazione {
    QTemporaryDir dir;
    QString archivio, terapie, righter;
    std::vector<std::vector<QVariant>> rigaTerapie, rigaRighter;
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "vecchia/Terapie/Righter"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        db.Close();

        const std::vector<CampoParadox> campiTerapie{{"Codice", T::Alfa, 10},
                                                     {"Data", T::Data, 0},
                                                     {"Numero", T::Alfa, 5},
                                                     {"Cliente", T::Alfa, 10},
                                                     {"NumeroImpegnativaA", T::Alfa, 20},
                                                     {"NumeroImpegnativaB", T::Alfa, 20},
                                                     {"DataImpegnativa", T::Data, 0},
                                                     {"Diagnosi", T::Memo, 20},
                                                     {"DataIniziale", T::Data, 0},
                                                     {"DataFinale", T::Data, 0},
                                                     {"SoloEseguito", T::Alfa, 1}};
        const std::vector<CampoParadox> campiRighter{
            {"CodiceTerapia", T::Lungo, 0},  {"NumeroRiga", T::Breve, 0},  {"Data", T::Data, 0},  {"Ora", T::Ora, 0},
            {"Professionista", T::Alfa, 10}, {"Prestazione", T::Alfa, 10}, {"Note", T::Alfa, 15}, {"PC", T::Alfa, 2}};
        const QDate base(2015, 1, 1);
        for (int p = 1; p <= piani; ++p) {
            const QDate d = base.addDays(p % 3000);
            rigaTerapie.push_back({QString::number(p), d, QString("%1").arg(p % 100000, 5, 10, QChar('0')),
                                   QString("C%1").arg(p % 5000, 6, 10, QChar('0')), QString("IMP%1").arg(p), QVariant(),
                                   d.addDays(-3),
                                   QString("Diagnosi del piano %1: lombalgia dell'anziano, cicli di fisioterapia e "
                                           "controllo a fine ciclo")
                                       .arg(p),
                                   d, d.addDays(60), QString(p % 2 ? "1" : "0")});
            for (int r = 1; r <= righePerPiano; ++r)
                rigaRighter.push_back(
                    {p, r, d.addDays(r * 2), QTime(8 + r % 10, (r * 5) % 60), QString("FIS"), QString("LAS"),
                     r % 4 == 0 ? QVariant(QString("seduta n'%1").arg(r)) : QVariant(), QString(r % 3 ? "P" : "")});
        }
        terapie = c + "vecchia/Terapie/Terapie.db";
        righter = c + "vecchia/Terapie/Righter/Righter.db";
        TabellaParadox::Crea(terapie, campiTerapie, 0, rigaTerapie);
        TabellaParadox::Crea(righter, campiRighter, 0, rigaRighter);
        PreparaUtenti(c, archivio, {{"Directory di lavoro Curavel", c + "vecchia/"}});
    }
};

Installazione &installazione()
{
    static Installazione inst;
    return inst;
}

qint64 conta(const QString &archivio, const QString &tabella)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*) FROM " + tabella};
    q.Open();
    const qint64 n = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    db.Close();
    return n;
}

void svuota(const QString &archivio)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    esegui(db, "DELETE FROM RIGHTER");
    esegui(db, "DELETE FROM TERAPIE");
    // the deleted rows' garbage collected now, not by the next statement that
    // reads the tables: the import empties its targets first and would pay for
    // it, with forced writes, where the bare inserts never read them
    esegui(db, "SELECT COUNT(*) FROM RIGHTER");
    esegui(db, "SELECT COUNT(*) FROM TERAPIE");
    db.Close();
}

// The migration window's two members, RIGHTER then TERAPIE, as a run calls them.
void BM_ImportazioneFinestra(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    for (auto _ : state) {
        svuota(inst.archivio);
        auto contesto = std::make_unique<ContestoFinestra>(1);
        TImportDatiForm f(nullptr, contesto->CellaDataModule); // the list's checks, not timed
        RigaTabelle righter, terapie;
        for (const RigaTabelle &r : f.TabTabelle) {
            if (r.Nome == QLatin1String("RIGHTER.DB"))
                righter = r;
            if (r.Nome == QLatin1String("TERAPIE.DB"))
                terapie = r;
        }
        QElapsedTimer t;
        t.start();
        const bool ok = f.Importa(righter) && f.Importa(terapie);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!ok)
            state.SkipWithError("importazione fallita");
    }
    if (conta(inst.archivio, "TERAPIE") != piani || conta(inst.archivio, "RIGHTER") != qint64(piani) * righePerPiano)
        state.SkipWithError("righe mancanti");
    state.counters["piani"] = piani;
    state.counters["righe"] = double(piani) * righePerPiano;
}
BENCHMARK(BM_ImportazioneFinestra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<5>);

// pxlib's bare read of both tables: every record and field, and the memo file read whole.
void BM_LetturaNuda(benchmark::State &state)
{
    Installazione &inst = installazione();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qint64 letti = 0;
        for (const QString &file : {inst.terapie, inst.righter})
            letti += migrazione_bench::LeggiTabellaNuda(file);
        QFile mb(inst.terapie.left(inst.terapie.size() - 3) + ".mb");
        mb.open(QIODevice::ReadOnly);
        const QByteArray memo = mb.readAll();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (letti != piani + qint64(piani) * righePerPiano || memo.isEmpty())
            state.SkipWithError("lettura incompleta");
    }
}
BENCHMARK(BM_LetturaNuda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<5>);

// The bare prepared INSERTs of the same rows, already converted, through the
// Firebird OO API in one transaction.
void BM_InsertNudo(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    for (auto _ : state) {
        svuota(inst.archivio);
        try {
            nudo::Attacco att(inst.archivio);
            QElapsedTimer t;
            t.start();
            Firebird::ITransaction *tr = att.Inizia();
            auto inserisci = [&](const char *sql, const std::vector<std::vector<QVariant>> &righe) {
                Firebird::IStatement *q = att.Prepara(tr, sql);
                {
                    nudo::Messaggio m(att, q);
                    for (const auto &r : righe) {
                        for (unsigned i = 0; i < m.Colonne(); ++i)
                            m.Valore(i, r[i], tr);
                        q->execute(&att.st, tr, m.Meta(), m.Dati(), nullptr, nullptr);
                    }
                }
                q->free(&att.st);
            };
            inserisci("INSERT INTO RIGHTER(IDTERAPIA,NUMERORIGA,DATA,ORA,PROFESSIONISTA,PRESTAZIONE,NOTE,PC) "
                      "VALUES(?,?,?,?,?,?,?,?)",
                      inst.rigaRighter);
            inserisci(
                "INSERT INTO TERAPIE(ID,DATA,NUMERO,CLIENTE,NUMEROIMPEGNATIVAA,NUMEROIMPEGNATIVAB,DATAIMPEGNATIVA,"
                "DIAGNOSI,DATAINIZIALE,DATAFINALE,SOLOESEGUITO) VALUES(?,?,?,?,?,?,?,?,?,?,?)",
                inst.rigaTerapie);
            tr->commit(&att.st);
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        } catch (const Firebird::FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
    }
    if (conta(inst.archivio, "RIGHTER") != qint64(piani) * righePerPiano)
        state.SkipWithError("righe mancanti");
}
BENCHMARK(BM_InsertNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<5>);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(argc, argv, [] { installazione(); });
}
