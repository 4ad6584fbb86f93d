// Sheet generation over one year: 20 agenda professionals whose weekly
// template has 30 times on each working day (Monday to Saturday), about
// 188,000 time rows and 6,260 sheets. Beside it, in the same run, the bare
// prepared insert of the same sheets and rows into the same tables in one
// transaction. Each measure starts from a fresh archive.
//
// Each the minimum of 3 rounds (a round builds a fresh archive).
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_generazione
#include "AvvioBench.h"
#include "agenda/DataModuleAgenda.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

// Both counts feed the installation's templates, the two benchmarks and righeAttese(), so a change
// here moves the expected row total along with the data.
constexpr int professionisti = 20;
constexpr int orariAlGiorno = 30;
// Must stay above fine: objects at namespace scope in one source file are initialised in order of
// definition, and fine is computed from this date. Both ends are included, so 365 days run from 1
// January to 31 December 2025.
const QDate inizio(2025, 1, 1);
// a year; a short run's week
const QDate fine = inizio.addDays(Dimensione(365, nullptr, 7) - 1);
const char *const giorni[6] = {"LUN", "MAR", "MER", "GIO", "VEN", "SAB"};

// Pads the number to two digits, so 1 gives P01 and 20 gives P20.
QString codice(int p) { return QString("P%1").arg(p, 2, 10, QChar('0')); }
// Times are 20 minutes apart. QTime wraps at midnight, so k must stay below 48 for the times to
// remain distinct and ascending.
QTime orario(int k) { return QTime(8, 0).addSecs(k * 20 * 60); } // 08:00 to 17:40

// A fresh installation: users database with the archive's path, the main
// archive with the professionals and their weekly templates.
struct Installazione {
    // Deletes the directory and the archive in it on destruction. The benchmarks declare their
    // installation before the objects that use the archive, so those are destroyed first.
    QTemporaryDir dir;
    QString archivio;
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery prof(nullptr, &db, &tr);
        prof.SQL = {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES (:C, :D, 20)"};
        IBQuery settb(nullptr, &db, &tr);
        settb.SQL = {"INSERT INTO SETTB (CODICEPROFESSIONISTA, GIORNO, ORA, CODICESTANZA, COLORE) VALUES (:C, :G, :O, "
                     ":S, :COL)"};
        // Writes 6 x 30 = 180 template rows per professional, 3,600 in all, with the same times,
        // room and colours on each of the six days.
        for (int p = 1; p <= professionisti; ++p) {
            prof.SetParam("C", codice(p));
            prof.SetParam("D", QString("Professionista %1").arg(p));
            prof.ExecSQL();
            for (const char *g : giorni)
                for (int k = 0; k < orariAlGiorno; ++k) {
                    settb.SetParam("C", codice(p));
                    settb.SetParam("G", QString::fromLatin1(g));
                    settb.SetParam("O", orario(k));
                    // Rooms run from 1 to 3 and depend on the professional alone: P01 gets 2, P02
                    // gets 3, P03 gets 1.
                    settb.SetParam("S", p % 3 + 1);
                    // Every fifth time (k = 0, 5, ... 25) has a colour, 6 out of 30; the null
                    // QVariant leaves the others NULL, so both cases are exercised.
                    settb.SetParam("COL", k % 5 == 0 ? QVariant("R") : QVariant());
                    settb.ExecSQL();
                }
        }
        // Committed before closing, because the benchmarks read these templates through
        // connections of their own.
        tr.Commit();
        db.Close();

        PreparaUtenti(c, archivio);
    }
};

// Counts the days that are not Sunday (dayOfWeek() 7) and multiplies by the rows of one day. For
// 2025 that is 313 x 20 x 30 = 187,800; for the week from 1 January, 6 x 20 x 30 = 3,600.
qint64 righeAttese()
{
    qint64 n = 0;
    for (QDate d = inizio; d <= fine; d = d.addDays(1))
        n += d.dayOfWeek() != 7;
    return n * professionisti * orariAlGiorno;
}

// Counts through a new connection, so it sees committed rows only and the writer must have
// committed before. There is no filter: the comparison with righeAttese() relies on an archive
// that held no AGERIG rows at the start.
qint64 contaRighe(const QString &archivio)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*) FROM AGERIG"};
    q.Open();
    const qint64 n = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    db.Close();
    return n;
}

// The generation as the week command runs it, one professional after another.
void BM_GeneraSchede_Anno(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    for (auto _ : state) {
        Installazione inst;
        // Built before the timer starts, so its setup stays out of the measure.
        auto contesto = std::make_unique<ContestoFinestra>(1);
        TDataModuleCuravelF *dm = *contesto->CellaDataModule;
        QElapsedTimer t;
        t.start();
        // Sunday is requested too, but the template has no rows for it, which is why righeAttese()
        // leaves Sundays out.
        for (int p = 1; p <= professionisti; ++p)
            if (!Agenda(dm).GeneraSchede("LUN;MAR;MER;GIO;VEN;SAB;DOM", codice(p), inizio, fine,
                                         "Professionista: " + codice(p)))
                state.SkipWithError("generazione fallita");
        // Milliseconds to the seconds that manual timing expects: 12,500 becomes 12.5. Building
        // the archive and counting its rows are left out.
        state.SetIterationTime(t.elapsed() / 1000.0);
        // Released before the check opens its own connection and before the installation deletes
        // its directory.
        contesto.reset();
        if (contaRighe(inst.archivio) != righeAttese())
            state.SkipWithError("righe mancanti");
    }
    state.counters["righe"] = double(righeAttese());
}
BENCHMARK(BM_GeneraSchede_Anno)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

// The same sheets and rows by a bare prepared insert in one transaction, the
// templates read once.
void BM_InserimentoNudo_Anno(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    for (auto _ : state) {
        Installazione inst;
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        // The connection is already open here; preparing, reading the templates, inserting and
        // committing all fall within the measure.
        QElapsedTimer t;
        t.start();
        TransazionePropria tr(nullptr, &db);
        // Set before StartTransaction(). Concurrency is Firebird's snapshot isolation; with NoWait
        // a lock conflict fails at once instead of waiting.
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        tr.StartTransaction();
        IBQuery modello(nullptr, &db, &tr);
        // Monday's rows stand for all six days, since the installation writes identical ones for
        // each.
        modello.SQL = {"SELECT ORA, CODICESTANZA, COLORE FROM SETTB WHERE CODICEPROFESSIONISTA=:C AND GIORNO='LUN' "
                       "ORDER BY ORA, CODICESTANZA"};
        IBQuery scheda(nullptr, &db, &tr);
        scheda.SQL = {"INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (:ID, :DATA, :P, 20)"};
        IBQuery riga(nullptr, &db, &tr);
        riga.SQL = {
            "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE) VALUES (:ID, :ORA, :S, :DATA, :COL)"};
        IBQuery gen(nullptr, &db, &tr);
        // RDB$DATABASE holds exactly one row, so each opening advances the generator once and
        // yields one id.
        gen.SQL = {"SELECT GEN_ID(IDAGETESTCOUNTER, 1) FROM RDB$DATABASE"};
        for (int p = 1; p <= professionisti; ++p) {
            struct R {
                QTime ora;
                int stanza;
                QVariant colore;
            };
            // Kept in memory so that the template is read once per professional and reused for
            // every day.
            std::vector<R> righe;
            modello.SetParam("C", codice(p));
            for (modello.Open(); !modello.Eof(); modello.Next())
                righe.push_back({modello.Fields(0).AsTime(), modello.Fields(1).AsInteger(),
                                 modello.Fields(2).IsNull() ? QVariant() : QVariant(modello.Fields(2).AsString())});
            modello.Close();
            for (QDate d = inizio; d <= fine; d = d.addDays(1)) {
                if (d.dayOfWeek() == 7)
                    continue;
                // Reopened for each sheet to draw a new id, which the sheet and its 30 rows then
                // share.
                gen.Open();
                const qint64 id = gen.Fields(0).AsInt64();
                gen.Close();
                scheda.SetParam("ID", id);
                scheda.SetParam("DATA", d);
                scheda.SetParam("P", codice(p));
                scheda.ExecSQL();
                for (const R &r : righe) {
                    riga.SetParam("ID", id);
                    riga.SetParam("ORA", r.ora);
                    riga.SetParam("S", r.stanza);
                    riga.SetParam("DATA", d);
                    riga.SetParam("COL", r.colore);
                    riga.ExecSQL();
                }
            }
        }
        // Inside the timed span, so the cost of the commit counts; it also makes the rows visible
        // to contaRighe().
        tr.Commit();
        state.SetIterationTime(t.elapsed() / 1000.0);
        db.Close();
        if (contaRighe(inst.archivio) != righeAttese())
            state.SkipWithError("righe mancanti");
    }
    state.counters["righe"] = double(righeAttese());
}
BENCHMARK(BM_InserimentoNudo_Anno)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv); }
