// The clinical-chart clients over 50,000 rows: the regularisation's comparison
// of every chart client with the registry (the window's analysis) beside
// pxlib's bare read of the table plus a prepared SELECT by code per row; the
// import's run of 50,000 missing clients beside the bare prepared INSERT of
// the same rows in one transaction. Same run, each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_brimo
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "AvvioBench.h"

#include "foundation/Avvio.h"
#include "patients/RegBrimoForm.h"
#include "patients/SincCliForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"

extern "C" {
#include <paradox.h>
}

using namespace curavel;

namespace {

// Sets both the number of chart rows generated and the count that the benchmarks check their
// results against, so the two can't drift apart.
const int clienti = Dimensione(50000);

// Zero-padding to six digits makes text order follow numeric order up to 999999, so rows generated
// by rising n are already sorted by code. For example 42 gives "B000042", seven characters in a
// ten-character field.
QString codice(int n) { return QString("B%1").arg(n, 6, 10, QChar('0')); }

// Builds everything on disk under a temporary directory, which QTemporaryDir removes when the
// object is destroyed. CLIENTI gets no rows here; the two insert benchmarks fill it.
struct Installazione {
    QTemporaryDir dir;
    QString archivio, brimo;
    std::vector<std::vector<QVariant>> righe; // the chart's rows, for the bare insert
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "brimo/STANDARD/CLIENTI"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        // The benchmarks hand the windows no chart path, so the switch and the directory are
        // stored in the archive before any window context is created. The directory must stay the
        // parent of STANDARD/CLIENTI, where the table is written below.
        esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'AttivaBrimo', '1')");
        esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (2, 'DirectoryBrimo', '" + c + "brimo/')");
        db.Close();

        using T = TipoCampoParadox;
        auto a = [](const char *n, int l) { return CampoParadox{QString::fromLatin1(n), T::Alfa, l}; };
        // The order of these 17 fields is relied on elsewhere: the generated rows follow it,
        // BM_InsertNudo picks values by position, and BM_AnalisiNuda expects Codice at the start
        // of the raw record.
        const std::vector<CampoParadox> campi{
            a("Codice", 10),         a("Cognome", 40),       a("Nome", 30),  {"DataDiNascita", T::Data, 4},
            a("LuogoDiNascita", 40), a("Indirizzo", 40),     a("Cap", 6),    a("Localita", 40),
            a("Provincia", 2),       a("CodiceFiscale", 16), a("TelAb", 15), a("TelUff", 15),
            a("TelCel", 15),         a("TelFax", 15),        a("Note", 60),  a("Sesso", 1),
            a("EMail", 64)};
        // The remainders vary the data while keeping dates valid, since the day never passes 28.
        // Row 45 becomes D'ANGELO, born 1995-10-18, sex M, with a note because 45 is a multiple of
        // 5.
        for (int n = 0; n < clienti; ++n)
            righe.push_back({codice(n), n % 9 == 0 ? QString("D'ANGELO") : QString("ROSSI"), QString("MARIO %1").arg(n),
                             QDate(1950 + n % 60, 1 + n % 12, 1 + n % 28), QString("Sondrio"),
                             QString("Via Roma %1").arg(n), QString("23100"), QString("Sondrio"), QString("SO"),
                             QString("RSSMRA80A01I829X"), QString("0342 %1").arg(n), QVariant(),
                             QString("333 %1").arg(n), QVariant(),
                             n % 5 == 0 ? QVariant(QString("Nota dell'ambulatorio %1").arg(n)) : QVariant(),
                             QString(n % 2 ? "M" : "F"), QString("m%1@example.it").arg(n)});
        brimo = c + "brimo/STANDARD/CLIENTI/CLIENTI.DB";
        TabellaParadox::Crea(brimo, campi, 1, righe);

        PreparaUtenti(c, archivio);
    }
};

// The first caller pays for building the data and later benchmarks share the same object. Call it
// before starting a timer, or the set-up would be measured too.
Installazione &installazione()
{
    static Installazione inst;
    return inst;
}

// Counts through a connection and transaction of its own, so it sees what the benchmark committed
// and not rows still pending elsewhere.
qint64 conta(const QString &archivio)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*) FROM CLIENTI"};
    q.Open();
    const qint64 n = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    db.Close();
    return n;
}

// Runs before the timer in both insert benchmarks, so that every round starts with no clients and
// the final count reflects that round alone.
void svuota(const QString &archivio)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    esegui(db, "DELETE FROM CLIENTI");
    db.Close();
}

// The import's run: the clients the analysis found, written in one transaction.
void BM_ImportazioneFinestra(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    for (auto _ : state) {
        // The table must be emptied before the window is constructed: its analysis looks for
        // missing clients, and a full registry would leave the import nothing to write.
        svuota(inst.archivio);
        auto contesto = std::make_unique<ContestoFinestra>(1);
        {
            TSincCliForm f(nullptr, contesto->CellaDataModule); // the analysis, not timed
            QElapsedTimer t;
            t.start();
            f.RiversaBufferClienti();
            // UseManualTime reports this value, in seconds, instead of the loop's own clock. It is
            // taken before the window is destroyed, so teardown is left out.
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        }
    }
    if (conta(inst.archivio) != clienti)
        state.SkipWithError("clienti mancanti");
    state.counters["clienti"] = clienti;
}
BENCHMARK(BM_ImportazioneFinestra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The bare prepared INSERT of the same rows, one transaction.
void BM_InsertNudo(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    // Kept parallel to the chart fields, but one position shorter because surname and name merge
    // into RAGSOC. From index 2 on, column i takes row value i + 1: DATANASCITA (2) reads r[3] and
    // EMAIL (15) reads r[16].
    const char *colonne[] = {"CODICE", "RAGSOC",    "DATANASCITA", "LUOGONASCITA", "INDIRIZZO", "CAP",
                             "CITTA",  "PROVINCIA", "CF",          "TELAB",        "TELUFF",    "TELCEL",
                             "TELFAX", "NOTE",      "SESSO",       "EMAIL"};
    for (auto _ : state) {
        svuota(inst.archivio);
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        QElapsedTimer t;
        t.start();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"INSERT INTO CLIENTI (CODICE,RAGSOC,DATANASCITA,LUOGONASCITA,INDIRIZZO,CAP,CITTA,PROVINCIA,CF,"
                 "TELAB,TELUFF,TELCEL,TELFAX,NOTE,SESSO,EMAIL)",
                 "VALUES(:CODICE,:RAGSOC,:DATANASCITA,:LUOGONASCITA,:INDIRIZZO,:CAP,:CITTA,:PROVINCIA,:CF,:TELAB,"
                 ":TELUFF,:TELCEL,:TELFAX,:NOTE,:SESSO,:EMAIL)"};
        for (const auto &r : inst.righe) {
            q.SetParam("CODICE", r[0]);
            q.SetParam("RAGSOC", r[1].toString() + " " + r[2].toString());
            for (int i = 2; i < 16; ++i)
                q.SetParam(QString::fromLatin1(colonne[i]), r[size_t(i + 1)]);
            q.ExecSQL();
        }
        q.Close();
        // The commit falls inside the timed part, so its cost counts along with the inserts;
        // opening and closing the connection does not.
        tr.Commit();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        db.Close();
    }
    if (conta(inst.archivio) != clienti)
        state.SkipWithError("clienti mancanti");
    state.counters["clienti"] = clienti;
}
BENCHMARK(BM_InsertNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The regularisation's analysis: the window opened on the chart table and
// every client compared with the registry (all present after the imports).
void BM_AnalisiFinestra(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    // Called for its side effect: the archive and chart must exist before the context opens. This
    // benchmark doesn't fill CLIENTI, so it depends on an insert benchmark having run earlier in
    // the same process.
    installazione();
    // Starts at -1 because 0 is the passing result; a loop that never ran can't be taken for a
    // clean comparison.
    int righe = -1;
    for (auto _ : state) {
        auto contesto = std::make_unique<ContestoFinestra>(1);
        QElapsedTimer t;
        // Started before the window is constructed, unlike in the import benchmark, because
        // opening it on the chart is part of what is measured.
        t.start();
        {
            TRegBrimoForm f(nullptr, contesto->CellaDataModule);
            f.CalcolaAnteprima();
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            righe = f.TabAnteprima->rowCount();
        }
    }
    // the names with an apostrophe were stored with "´" and are no difference
    if (righe != 0)
        state.SkipWithError("differenze inattese");
    state.counters["clienti"] = clienti;
}
BENCHMARK(BM_AnalisiFinestra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// pxlib's bare read of the chart table and a prepared SELECT by code per row.
void BM_AnalisiNuda(benchmark::State &state)
{
    Installazione &inst = installazione();
    IBDatabase db;
    db.DatabaseName = inst.archivio;
    db.Open();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        pxdoc_t *p = PX_new();
        PX_open_file(p, QFile::encodeName(inst.brimo).constData());
        // One buffer, sized from the table's header, is reused for every record, so it can be
        // allocated only after the file is opened.
        QByteArray record(PX_get_recordsize(p), '\0');
        TransazionePropria tr(nullptr, &db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT RAGSOC,DATANASCITA,LUOGONASCITA,INDIRIZZO,CAP,CITTA,PROVINCIA,CF,TELAB,TELUFF,TELCEL,"
                 "TELFAX,NOTE,SESSO,EMAIL FROM CLIENTI WHERE CODICE=:CODICE"};
        // Prepared once outside the loop; each row then changes just the parameter.
        q.Prepare();
        int trovati = 0;
        const int n = PX_get_num_records(p);
        for (int i = 0; i < n; ++i) {
            PX_get_record(p, i, record.data());
            // Ends the cursor of the previous code so that Open runs the SELECT again for the new
            // one.
            q.Close();
            // Codice occupies the first 10 bytes, padded with zero bytes and unterminated when
            // full, hence the bounded length: "B000042" yields 7.
            q.SetParam("CODICE", QString::fromLatin1(record.constData(), int(strnlen(record.constData(), 10))));
            q.Open();
            // Adds 1 when the code has a row. The total must equal the client count, so this too
            // needs CLIENTI filled by an earlier benchmark.
            trovati += !q.Eof();
        }
        q.Close();
        tr.Commit();
        PX_close(p);
        PX_delete(p);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (trovati != clienti)
            state.SkipWithError("clienti non trovati");
    }
    db.Close();
    state.counters["clienti"] = clienti;
}
BENCHMARK(BM_AnalisiNuda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

} // namespace

// No set-up callback is passed, so the installation is built by whichever benchmark runs first.
int main(int argc, char **argv) { return EseguiBenchmark(argc, argv); }
