// Accepting a 300-row estimate into a clinical chart of 200,000 rows
// (B_ESEGUITO): the library's carry-over (the new cycle, the pending services
// raised, the other rows inserted) and the estimate's state, beside the bare
// MERGE and UPDATE of the same rows. Each round in one transaction, rolled
// back; same run, each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_clinica
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "AvvioBench.h"

#include "clinical/RibaltamentoPreventivo.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

// Times the acceptance of one estimate for one patient in two ways on the same archive, which
// installazione() builds at its first call and both benchmarks then share. Each round starts a
// transaction, sums the patient's quantities, starts the timer, does the work, reads the timer and
// lets verifica() compare the sums before the rollback. That order keeps the counting and the
// rollback out of the measure, and the rollback hands the next round the same chart.
constexpr int pazienti = 2000;
const int righeCartella = Dimensione(200000, nullptr, 2 * pazienti);
constexpr int righePreventivo = 300;
const QString Paziente = QStringLiteral("P000007");

QString codicePaziente(int n) { return QString("P%1").arg(n, 6, 10, QChar('0')); }
QString servizio(int n) { return QString("S%1").arg(n % 150, 3, 10, QChar('0')); }
// Together with servizio() this gives each n from 0 to 299 its own pair: n and n + 150 share
// service and parity, but the last term differs. So 7 gives S007 on 21, and 157 gives S007 on 22.
QString dente(int n) { return QString::number(11 + n % 2 * 10 + n / 150 % 8); }

// The archive on disk, filled by the constructor and closed again, so that each benchmark opens a
// connection of its own. The folder lasts as long as the object.
struct Installazione {
    QTemporaryDir dir;
    QString archivio;
    Installazione()
    {
        archivio = dir.path() + "/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES (:C, :D)"};
        for (int s = 0; s < 150; ++s) {
            q.SetParam("C", servizio(s));
            q.SetParam("D", "Servizio " + servizio(s));
            q.ExecSQL();
        }
        // every patient 100 rows: services on teeth, half of them still to be done
        q.SQL = {
            "INSERT INTO B_ESEGUITO (ID, CODICEPAZIENTE, CODICEPRESTAZIONE, DENTE, PREZZOPRESTAZIONE, QUANTITA, "
            "NOMEPRESTAZIONE, CICLODICURA, DATAPRESTAZIONE) VALUES (:ID, :P, :S, :D, 50, 1, 'Servizio', :C, :DATA)"};
        for (int n = 0; n < righeCartella; ++n) {
            // Patients take turns, so the rows of one patient lie 2,000 apart: n = 4007 is ID 4008
            // of P000007 with riga 2, that is S006 on tooth 11, cycle 1, no date.
            const int riga = n / pazienti;
            q.SetParam("ID", n + 1);
            q.SetParam("P", codicePaziente(n % pazienti));
            q.SetParam("S", servizio(riga * 3));
            q.SetParam("D", dente(riga * 7));
            // Twenty rows to a cycle: a patient with 100 rows has cycles 1 to 5, and the next one
            // is 6.
            q.SetParam("C", 1 + riga / 20);
            // A null date is what the bare MERGE takes as pending; the even rows get it.
            q.SetParam("DATA", riga % 2 ? QVariant(QDate(2025, 1, 1).addDays(riga)) : QVariant());
            q.ExecSQL();
        }
        q.SQL = {
            "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE) VALUES (1, '2026-05-01', '00001', :P)"};
        q.SetParam("P", Paziente);
        q.ExecSQL();
        // 300 rows, each service and tooth once (the bare MERGE refuses repeats)
        q.SQL = {"INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, CODICEPRESTAZIONE, "
                 "DENTE, LIVELLOTARIFFA, URGENTE) VALUES (1, :N, 1, 'Servizio', 60, :S, :D, '1', :U)"};
        for (int n = 0; n < righePreventivo; ++n) {
            q.SetParam("N", n + 1);
            q.SetParam("S", servizio(n));
            q.SetParam("D", dente(n));
            q.SetParam("U", n % 3 == 0 ? 1 : 0);
            q.ExecSQL();
        }
        q.Close();
        tr.Commit();
        // The chart rows took their IDs from the loop, so the generator moves to the last of them:
        // the next GEN_ID by 1 gives righeCartella + 1 and cannot clash with them.
        esegui(db, QString("SET GENERATOR ID_B_ESEGUITO_COUNTER TO %1").arg(righeCartella));
        db.Close();
    }
};

Installazione &installazione()
{
    static Installazione inst;
    return inst;
}

// The rows the round left in its transaction: every estimate row raised a
// pending row (or more) or became one of the cycle.
void verifica(benchmark::State &state, IBQuery &q, qint64 prima)
{
    // q must belong to the round's own transaction: from another one the uncommitted rows could
    // not be seen.
    q.Close();
    q.SQL = {"SELECT SUM(QUANTITA) FROM B_ESEGUITO WHERE CODICEPAZIENTE=:P"};
    q.SetParam("P", Paziente);
    q.Open();
    const qint64 dopo = q.Fields(0).AsInt64();
    q.Close();
    // A raised row adds to the sum without adding a row, so quantities are compared, not row
    // counts: 300 estimate rows of quantity 1 must add at least 300.
    if (dopo - prima < righePreventivo)
        state.SkipWithError("ribaltamento incompleto");
}

qint64 quantita(IBQuery &q)
{
    q.Close();
    q.SQL = {"SELECT SUM(QUANTITA) FROM B_ESEGUITO WHERE CODICEPAZIENTE=:P"};
    q.SetParam("P", Paziente);
    q.Open();
    const qint64 n = q.Fields(0).AsInt64();
    q.Close();
    return n;
}

// The library's acceptance: the new cycle, the carry-over and the state.
void BM_AccettaPreventivo(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    IBDatabase db;
    db.DatabaseName = inst.archivio;
    db.Open();
    for (auto _ : state) {
        TransazionePropria tr(nullptr, &db);
        // A snapshot that fails at once on a lock conflict instead of waiting, so that no wait can
        // enter the measure. The options are set before the transaction starts.
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        const qint64 prima = quantita(q);
        QElapsedTimer t;
        t.start();
        RichiestaRibaltamento r;
        r.tabellaRighe = "PRERIGH";
        r.idPreventivo = 1;
        r.codiceCliente = Paziente;
        // The cycle is needed in the request, so it is worked out before the carry-over, and
        // inside the measure as in the bare way.
        r.ciclo = NuovoCicloDiCura(q, Paziente);
        RibaltaPreventivo(q, r);
        q.SQL = {"UPDATE PREFATT SET", "STATODOCUMENTO='ACCETTATO'", "WHERE", "  ID=:ID"};
        q.SetParam("ID", 1);
        q.ExecSQL();
        q.Close();
        // Manual time is in seconds: 5,000,000 ns become 0.005, reported as 5 ms.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        verifica(state, q, prima);
        tr.Rollback();
    }
    db.Close();
    state.counters["righe"] = righePreventivo;
}
BENCHMARK(BM_AccettaPreventivo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The bare statements: the cycle's MAX, one MERGE of the estimate's rows and
// the UPDATE of its state.
void BM_MergeNudo(benchmark::State &state)
{
    Installazione &inst = installazione();
    IBDatabase db;
    db.DatabaseName = inst.archivio;
    db.Open();
    for (auto _ : state) {
        TransazionePropria tr(nullptr, &db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        const qint64 prima = quantita(q);
        QElapsedTimer t;
        t.start();
        q.SQL = {"SELECT MAX(CICLODICURA) FROM B_ESEGUITO WHERE CODICEPAZIENTE=:P"};
        q.SetParam("P", Paziente);
        q.Open();
        // The highest cycle plus one, as a separate timed query: 5 gives 6.
        const int ciclo = q.Fields(0).AsInteger() + 1;
        q.Close();
        // With the full chart, 22 of the 300 rows find a pending row and raise it by 1, and the
        // other 278 are inserted. For example estimate row n = 222 (S072 on 12) meets the chart's
        // riga 24. IS NOT DISTINCT FROM lets two null teeth match, which a plain equality would
        // not.
        q.SQL = {"MERGE INTO B_ESEGUITO A",
                 "USING(SELECT A1.CODICEPRESTAZIONE, A1.DENTE, A1.PREZZOUNITARIO, A1.QUANTITA, A1.DESCRIZIONE,",
                 "  A1.LIVELLOTARIFFA FROM PRERIGH A1 INNER JOIN PRESTSTD B1 ON",
                 "  A1.CODICEPRESTAZIONE=B1.CODICEPRESTAZIONE WHERE A1.IDFATTURA=:ID ORDER BY A1.NRIGA) B",
                 "ON A.CODICEPAZIENTE=:P AND A.DATAPRESTAZIONE IS NULL AND A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE",
                 "  AND A.DENTE IS NOT DISTINCT FROM B.DENTE",
                 "WHEN MATCHED THEN UPDATE SET A.QUANTITA=COALESCE(A.QUANTITA,0)+1",
                 "WHEN NOT MATCHED THEN INSERT(ID, CODICEPAZIENTE, CODICEPRESTAZIONE, DENTE, PREZZOPRESTAZIONE,",
                 "  QUANTITA, NOMEPRESTAZIONE, LIVELLOTARIFFA, CODICEPREVENTIVO, CICLODICURA)",
                 "  VALUES(GEN_ID(ID_B_ESEGUITO_COUNTER,1), :P2, B.CODICEPRESTAZIONE, B.DENTE, B.PREZZOUNITARIO,",
                 "  B.QUANTITA, B.DESCRIZIONE, B.LIVELLOTARIFFA, :ID2, :CICLO)"};
        q.SetParam("ID", 1);
        q.SetParam("ID2", 1);
        q.SetParam("P", Paziente);
        q.SetParam("P2", Paziente);
        q.SetParam("CICLO", ciclo);
        q.ExecSQL();
        q.Close();
        q.SQL = {"UPDATE PREFATT SET STATODOCUMENTO='ACCETTATO' WHERE ID=:ID"};
        q.SetParam("ID", 1);
        q.ExecSQL();
        q.Close();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        verifica(state, q, prima);
        // If the rows stayed, the next MERGE would find all 300 pending and insert none. The
        // generator is not rolled back, so IDs keep growing from round to round.
        tr.Rollback();
    }
    db.Close();
    state.counters["righe"] = righePreventivo;
}
BENCHMARK(BM_MergeNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv); }
