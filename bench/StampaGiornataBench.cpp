// The day print's tables (mode 2: the times of five professionals, each
// professional's cell at each time, two more professionals busy then, the
// notes professional's notes) filled over the agenda's archive of 1,000,000
// time rows (ArchivioAgenda.h), beside the bare SELECT of the same day's rows:
// - a full day: the five professionals' sheets, most rows booked;
// - a day without sheets, its times from the five's weekly templates only (the
//   demo's empty day): every cell looked for and not found.
// The tables are made before and dropped after each round, outside the time.
// Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_stampa_giornata
#include <QElapsedTimer>
#include <QTime>

#include "ArchivioAgenda.h"
#include "AvvioBench.h"

#include "agenda/StampaAppuntamenti.h"
#include "foundation/Calendario.h"
#include "foundation/TabelleStampa.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

using namespace archivio_agenda;

const QStringList Cinque = {"P01", "P02", "P03", "P04", "P05"};

// The Sunday after the measured Monday: no sheets; the five's weekly
// templates give it thirty times each.
QDate GiornoVuoto() { return GiornoMisurato().addDays(6); }

struct Archivio {
    IBDatabase db;
    Archivio()
    {
        db.DatabaseName = archivio_agenda::Archivio();
        db.Open();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT COUNT(*) FROM SETTB WHERE GIORNO = :G"};
        q.SetParam("G", CodiceGiorno(GiornoVuoto()));
        q.Open();
        const bool fatto = q.Fields(0).AsInteger() > 0;
        q.Close();
        if (!fatto) {
            q.SQL = {"INSERT INTO SETTB (CODICEPROFESSIONISTA, GIORNO, ORA, CODICESTANZA) VALUES (:P, :G, :O, 0)"};
            for (const QString &p : Cinque)
                for (int k = 0; k < 30; ++k) {
                    q.SetParam("P", p);
                    q.SetParam("G", CodiceGiorno(GiornoVuoto()));
                    q.SetParam("O", QTime(8, 0).addSecs(k * 15 * 60));
                    q.ExecSQL();
                }
        }
        tr.Commit();
    }
};

Archivio &archivio()
{
    static Archivio a;
    return a;
}

// One fill of the day's tables, timed; the tables made before and dropped after.
double Riempi(const QDate &giorno)
{
    IBDatabase &db = archivio().db;
    const TabelleStampaAppuntamenti t{QStringLiteral("TMP_ST_BENCH_T"), QStringLiteral("TMP_ST_BENCH_R")};
    {
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        CreaTestateStampaAppuntamenti(&db, &tr, ModoStampaAppuntamenti::Giornata, t.testate);
        CreaRigheStampaAppuntamenti(&db, &tr, ModoStampaAppuntamenti::Giornata, t.righe);
        tr.Commit();
    }
    QElapsedTimer tempo;
    tempo.start();
    {
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        RiversaStampaGiornata(&db, &tr, t, {giorno, Cinque, QStringLiteral("P06"), false});
        tr.Commit();
    }
    const double secondi = double(tempo.nsecsElapsed()) / 1e9;
    TransazionePropria tr(nullptr, &db);
    tr.StartTransaction();
    for (const QString &tabella : {t.testate, t.righe}) {
        IBQuery q(nullptr, &db, &tr);
        EliminaTabellaStampa(q, tabella);
    }
    tr.Commit();
    return secondi;
}

void BM_StampaGiornata_Piena(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(Riempi(GiornoMisurato()));
}
BENCHMARK(BM_StampaGiornata_Piena)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(MinimoDi<9>);

void BM_StampaGiornata_SoloSettimana(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(Riempi(GiornoVuoto()));
}
BENCHMARK(BM_StampaGiornata_SoloSettimana)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(MinimoDi<9>);

// The bare read of the full day's rows of the five, their rooms joined.
void BM_StampaGiornata_SelectNuda(benchmark::State &state)
{
    IBDatabase &db = archivio().db;
    for (auto _ : state) {
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT A.CODICEPROFESSIONISTA, B.ORA, B.CODICESTANZA, B.CODICEPRESTAZIONE, B.COGNOMENOME",
                 "FROM AGETEST A JOIN AGERIG B ON A.ID = B.IDSCHEDA LEFT JOIN STANZE C ON B.CODICESTANZA = C.CODICE",
                 "WHERE A.DATA = :G AND A.CODICEPROFESSIONISTA IN ('P01', 'P02', 'P03', 'P04', 'P05')"};
        q.SetParam("G", GiornoMisurato());
        int n = 0;
        for (q.Open(); !q.Eof(); q.Next())
            ++n;
        benchmark::DoNotOptimize(n);
        q.Close();
        tr.Commit();
    }
}
BENCHMARK(BM_StampaGiornata_SelectNuda)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv, [] { archivio(); },
        [] {
            archivio().db.Close();
            Rimuovi();
        });
}
