// The check of shared invoices over one year of 100,000 invoices, 20,000 of
// them "STD MOLTI" with three internal documents each (one in a hundred with
// an internal document that lost its professional): the maintenance window's
// "Verifica" from the click to "Elaborazione terminata", beside the bare
// SELECTs of the same documents (the count and list of each line, then the
// amounts and the missing professionals of each document, prepared once, in
// one snapshot), in the same run.
//
// Each the minimum of 5 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_manutenzione
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"

#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "settings/ManutForm.h"

using namespace curavel;

namespace {

constexpr int ogniQuante = 5, interne = 3, senzaProfessionista = 100;
// The check after the run expects fatture / 5 / 100 gaps while the data has one for each I = 0,
// 500, 1000 and so on, so the two agree when the size is a multiple of 500.
const int fatture = Dimensione(100000, nullptr, ogniQuante *senzaProfessionista * 2);

struct Archivio {
    QTemporaryDir dir;
    QString cartella() const { return dir.path() + "/"; }
    QString archivio() const { return cartella() + "dati/archivio.fdb"; }
    Archivio()
    {
        const QString c = cartella();
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        IBDatabase db;
        CreaArchivio(db, archivio());
        esegui(db, "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('BIANCHI', 'BIANCHI LUCA')");
        // This row ties the service of the internal documents to BIANCHI, so the join from PRESTAZ
        // to PROFESS can name a professional for a document that has none.
        esegui(db, "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('BIANCHI', 'VISORT')");
        // every fifth invoice shared, its amount split in three internal documents
        esegui(db,
               QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE ID INTEGER = 0; DECLARE N INTEGER; "
                       "DECLARE D DATE; DECLARE NUM VARCHAR(12); BEGIN "
                       "WHILE (I < %1) DO BEGIN "
                       "D = DATEADD(MOD(:I, 365) DAY TO DATE '2025-01-01'); NUM = LPAD(:I + 1, 6, '0'); ID = ID + 1; "
                       "IF (MOD(:I, %2) = 0) THEN BEGIN "
                       "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, CODICEPROFESSIONISTA, "
                       "CODICEPRESTAZIONE, TOTALEIMPORTI, IMPORTOIVA, TOTALEFATTURA) "
                       "VALUES (:ID, :D, :NUM, 'STD MOLTI', 'BIANCHI', 'VISORT', 300, 0, 300); "
                       "N = 1; WHILE (N <= %3) DO BEGIN ID = ID + 1; "
                       "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, CODICEPROFESSIONISTA, "
                       "CODICEPRESTAZIONE, TOTALEIMPORTI, IMPORTOIVA, TOTALEFATTURA) "
                       "VALUES (:ID, :D, :NUM || 'INT0' || :N, 'INT UNO', "
                       "IIF(:N = 1 AND MOD(:I, %2 * %4) = 0, NULL, 'BIANCHI'), 'VISORT', 100, 0, 100); "
                       "N = N + 1; END END ELSE "
                       "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, CODICEPROFESSIONISTA, "
                       "CODICEPRESTAZIONE, TOTALEIMPORTI, IMPORTOIVA, TOTALEFATTURA) "
                       "VALUES (:ID, :D, :NUM, 'STD UNO', 'BIANCHI', 'VISORT', 150, 0, 150); "
                       "I = I + 1; END END")
                   .arg(fatture)
                   .arg(ogniQuante)
                   .arg(interne)
                   .arg(senzaProfessionista));
        db.Close();
        PreparaUtenti(c, archivio());
    }
};
// Filled by the first function main passes and released by the second, so the temporary folder
// with the archive goes away there and not during static destruction.
std::unique_ptr<Archivio> g_archivio;

// Both ends are included in the search, and together they cover every date the constructor writes.
// Both benchmarks use them, so they look at the same documents.
const QDate inizio(2025, 1, 1), fine(2025, 12, 31);

void BM_Manutenzione_Verifica(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    // Without an archive there is nothing to check, so the benchmark ends here, before the form is
    // built and the loop entered.
    if (!(*contesto.CellaTabX)->IBDatabase1()->Connected()) {
        state.SkipWithError("archivio non collegato");
        return;
    }
    auto f = std::make_unique<TManutForm>(nullptr, contesto.CellaDataModule);
    f->EditDataIniziale->setText(FormatiLibreria().DateToStr(inizio));
    f->EditDataFinale->setText(FormatiLibreria().DateToStr(fine));
    for (auto _ : state) {
        CopioneDialoghi copione;
        // The answers must be lined up before the click, because click() runs the whole check,
        // dialogs included, before it returns.
        copione.Messaggio("Eseguire la verifica?", mrYes).Messaggio("Elaborazione terminata");
        QElapsedTimer t;
        t.start();
        f->ButtonVerifica->click();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // One row is expected for each document without its professional: 100000 / 5 / 100 = 200.
        // A check that stopped early or missed some is reported as an error instead of passing for
        // a fast one.
        if (!copione.Errori().isEmpty() ||
            f->MemTabInterne.Righe.size() != size_t(fatture / ogniQuante / senzaProfessionista))
            state.SkipWithError("verifica non conclusa come atteso");
    }
    state.counters["documenti"] = fatture / ogniQuante;
    f.reset();
}
// With UseManualTime the figure is the one given to SetIterationTime, so building the context and
// the form stays out of it.
BENCHMARK(BM_Manutenzione_Verifica)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<5>);

// The same reads without the window: one snapshot, each statement prepared
// once, every row fetched.
void BM_Manutenzione_SelectNude(benchmark::State &state)
{
    IBDatabase db;
    db.DatabaseName = g_archivio->archivio();
    db.Open();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TransazionePropria tr(nullptr, &db);
        // The parameters have to be set before StartTransaction. Concurrency is Firebird's
        // snapshot: the four tables are read as they stood at one moment, whatever others commit
        // meanwhile.
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait, OpzioneTransazione::Read};
        tr.StartTransaction();
        qint64 letti = 0;
        for (const char *tabella : {"FATTURE", "PREFATT", "FATTUR2", "FTPROF"}) {
            // Inside this loop t is the table's name and hides the timer, which is visible again
            // after the loop, where the time is taken.
            const QString t = QString::fromLatin1(tabella);
            // The type keeps out the internal documents, which are 'INT UNO', so the list holds
            // only the shared headers.
            const QString condizioni = "WHERE TIPOFATT='STD MOLTI' AND DATAFATTURA>=:I AND DATAFATTURA<=:F";
            IBQuery conta(nullptr, &db, &tr);
            conta.SQL = {"SELECT COUNT(*) FROM " + t + " " + condizioni};
            conta.SetParam("I", inizio);
            conta.SetParam("F", fine);
            conta.Open();
            IBQuery elenco(nullptr, &db, &tr);
            elenco.SQL = {"SELECT DATAFATTURA,NFATTURA,TOTALEIMPORTI FROM " + t + " " + condizioni};
            elenco.SetParam("I", inizio);
            elenco.SetParam("F", fine);
            elenco.Open();
            // Declared outside the loop on the documents, so that one prepared statement serves
            // all 20,000 and only the parameters change. A table name cannot be a parameter, hence
            // a new set for each table.
            IBQuery importi(nullptr, &db, &tr), mancanti(nullptr, &db, &tr), servizio(nullptr, &db, &tr);
            importi.SQL = {"SELECT COUNT(*),SUM(TOTALEFATTURA),SUM(IMPORTOIVA) FROM " + t +
                           " WHERE DATAFATTURA=:D AND NFATTURA STARTING WITH :P"};
            mancanti.SQL = {"SELECT ID,DATAFATTURA,NFATTURA,CODICEPRESTAZIONE FROM " + t +
                            " WHERE DATAFATTURA=:D AND NFATTURA STARTING WITH :P AND CODICEPROFESSIONISTA IS NULL"};
            servizio.SQL = {"SELECT A.CODICEPRESTAZIONE,B.CODICE,B.RAGSOC FROM PRESTAZ A LEFT JOIN PROFESS B "
                            "ON A.CODICEPROFESSIONISTA=B.CODICE WHERE A.CODICEPRESTAZIONE=:S"};
            for (; !elenco.Eof(); elenco.Next()) {
                const QDate d = elenco.Fields(0).AsDate();
                // For invoice 000001 the prefix is 000001INT: it matches 000001INT01 to
                // 000001INT03 but not the header itself, so the count is 3 and the sum 300.
                const QString p = elenco.Fields(1).AsString() + "INT";
                importi.SetParam("D", d);
                importi.SetParam("P", p);
                importi.Open();
                letti += importi.Fields(0).AsInteger();
                importi.Close();
                // FTPROF gets only the totals; the continue still passes through elenco.Next().
                if (t == QLatin1String("FTPROF"))
                    continue;
                mancanti.SetParam("D", d);
                mancanti.SetParam("P", p);
                mancanti.Open();
                for (; !mancanti.Eof(); mancanti.Next()) {
                    servizio.SetParam("S", mancanti.Fields(3).AsString());
                    servizio.Open();
                    letti += servizio.RecordCount();
                    servizio.Close();
                }
                mancanti.Close();
            }
        }
        // Nothing was written, so a rollback is enough to end the snapshot; it falls within the
        // measured time, like the start.
        tr.Rollback();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Keeps the compiler from dropping a total that nothing else uses.
        benchmark::DoNotOptimize(letti);
    }
    db.Close();
}
BENCHMARK(BM_Manutenzione_SelectNude)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<5>);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv, [] { g_archivio = std::make_unique<Archivio>(); }, [] { g_archivio.reset(); });
}
