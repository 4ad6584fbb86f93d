// The migration window's table import on big old tables: an AGERIG.DB of
// 500,000 records; a FATTURE.DB of 100,000 headers with a RIGHE.DB of
// 400,000 rows. Each run, from "&Importa" to "Elaborazione completata",
// beside pxlib's bare read of the same files and the bare prepared INSERT of
// the same rows through the Firebird OO API in one transaction. The old
// tables are written once with bare pxlib calls (appended records, no index). Same run, each the minimum of 3.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_migrazione
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "AvvioBench.h"
#include "FirebirdNudo.h"
#include "MigrazioneParadox.h"

#include "foundation/Avvio.h"
#include "migration/ImportDatiForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

// Also the number of rows the AGERIG benchmarks expect to find afterwards, in the archive or in
// the bare read.
const int righeAgenda = Dimensione(500000);
// CURAVEL_BENCH_TESTATE=n imports n headers (4n rows) instead, to see how the
// gap grows with the tables. A Paradox table has room for far fewer than 4
// million such rows: at 1,000,000 headers pxlib's RIGHE.DB reads back only
// 330,008 of them and the run stops; 250,000 (a million rows) fits.
const int testate = Dimensione(100000, "CURAVEL_BENCH_TESTATE");
// Ties the two invoice tables together: row i belongs to header i / 4 + 1 and is its line i % 4 +
// 1. The written file, the bare INSERT and the expected counts all rest on it.
constexpr int righePerTestata = 4;
constexpr qint64 kGiornoZero = 1721425; // the day before 1 January of year 1, as Paradox counts

using Campo = migrazione_bench::CampoPx;

// The position in this list is the index the writing function below uses: 13 is TipoFatt, 23 is
// Punteggio. A field added in the middle shifts all those after it, and the indices must follow.
// The last number is the width in bytes, for text the longest value that fits.
const std::vector<Campo> kTestata{{"Codice", pxfLong, 4},
                                  {"DataFattura", pxfDate, 4},
                                  {"NFattura", pxfAlpha, 12},
                                  {"CodiceCliente", pxfAlpha, 10},
                                  {"CodiceProfessionista", pxfAlpha, 10},
                                  {"CodicePrestazione", pxfAlpha, 10},
                                  {"TipoIVA", pxfShort, 2},
                                  {"TotaleImporti", pxfCurrency, 8},
                                  {"PercIVA", pxfNumber, 8},
                                  {"ImportoIVA", pxfCurrency, 8},
                                  {"TotaleFattura", pxfCurrency, 8},
                                  {"GeneratoTimbroProf", pxfShort, 2},
                                  {"GenerataPrestazione", pxfShort, 2},
                                  {"TipoFatt", pxfAlpha, 10},
                                  {"Imponibile1", pxfCurrency, 8},
                                  {"Aliquota1", pxfNumber, 8},
                                  {"Imposta1", pxfCurrency, 8},
                                  {"Imponibile2", pxfCurrency, 8},
                                  {"Aliquota2", pxfNumber, 8},
                                  {"Imposta2", pxfCurrency, 8},
                                  {"Imponibile3", pxfCurrency, 8},
                                  {"Aliquota3", pxfNumber, 8},
                                  {"Imposta3", pxfCurrency, 8},
                                  {"Punteggio", pxfShort, 2},
                                  {"Flag1", pxfNumber, 8},
                                  {"Flag2", pxfShort, 2}};

// Percentuale, index 7, is never filled, and the bare INSERT leaves its column out too.
const std::vector<Campo> kRighe{{"CodiceFattura", pxfLong, 4},       {"NRiga", pxfShort, 2},
                                {"Quantita", pxfNumber, 8},          {"Descrizione", pxfAlpha, 50},
                                {"PrezzoUnitario", pxfCurrency, 8},  {"Importo", pxfCurrency, 8},
                                {"CodicePrestazione", pxfAlpha, 10}, {"Percentuale", pxfNumber, 8},
                                {"AliquotaIVA", pxfNumber, 8}};

// Dates and times are four-byte fields here and are filled through the same setter as the long
// integers, once turned into a day number or milliseconds.
const std::vector<Campo> kAgerig{{"CodiceScheda", pxfLong, 4},     {"Ora", pxfTime, 4},
                                 {"CodiceStanza", pxfShort, 2},    {"Data", pxfDate, 4},
                                 {"Colore", pxfAlpha, 1},          {"CodicePrestazione", pxfAlpha, 10},
                                 {"CodiceCliente", pxfAlpha, 10},  {"CodiceCollegamento", pxfLong, 4},
                                 {"TipoPrestazione", pxfAlpha, 2}, {"Note", pxfAlpha, 40},
                                 {"Operatore", pxfShort, 2},       {"DataUltimaModifica", pxfDate, 4},
                                 {"CognomeNome", pxfAlpha, 64},    {"Tel", pxfAlpha, 30}};

// 1 January of year 1 gives 1, and 1 January 2000, Julian day 2451545, gives 730120.
int giorno(const QDate &d) { return int(d.toJulianDay() - kGiornoZero); }
// A hundred records a day, so 500,000 records span 5,000 days. Record 250 falls on 3 January 2010.
QDate dataAgenda(int i) { return QDate(2010, 1, 1).addDays(i / 100); }
// Slots of five minutes from 08:00, numbered within the day: record 250 is slot 50, at 12:10. The
// last, slot 99, is at 16:15, so the time never runs past midnight, and no two records share both
// date and time.
QTime oraAgenda(int i) { return QTime(8, 0).addSecs(60 * 5 * (i % 100)); }

// Holds the new archive and the three old tables in one temporary folder, which lives as long as
// this object. The tables are written once and then only read; the archive is emptied before each
// import or INSERT round.
struct Installazione {
    QTemporaryDir dir;
    QString archivio, lavoro, agerig, fattureDb, righeDb;
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "vecchia/AGETEST/AGERIG", "vecchia/FATTURE/RIGHE"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        db.Close();
        // without forced writes: on a machine shared with other builds the disk's
        // syncs would swamp the work compared, the same engine work on both sides
        nudo::ScrittureForzate(archivio, false);
        // The final slash matters, since the table paths are made by plain concatenation. The same
        // string goes to PreparaUtenti as the working directory, and the paths below must match
        // the folders created above.
        lavoro = c + "vecchia/";
        agerig = lavoro + "AGETEST/AGERIG/AGERIG.DB";
        fattureDb = lavoro + "FATTURE/FATTURE.DB";
        righeDb = lavoro + "FATTURE/RIGHE/RIGHE.DB";
        // The function is called for each record with one setter for each kind of field. The
        // fourth, for doubles, has no name because AGERIG has no such field. The values must stay
        // equal to those of BM_AgerigInsertNudo, or the two sides no longer write the same rows.
        migrazione_bench::ScriviTabella(agerig, kAgerig, righeAgenda,
                                        [](int i, auto alfa, auto lungo, auto breve, auto) {
                                            // Twenty records to a card, numbered from 1: records 0
                                            // to 19 go to card 1, and 500,000 records make 25,000
                                            // cards.
                                            lungo(0, i / 20 + 1);
                                            // Milliseconds since midnight: 08:00 is 28,800,000.
                                            lungo(1, oraAgenda(i).msecsSinceStartOfDay());
                                            breve(2, i % 5);
                                            lungo(3, giorno(dataAgenda(i)));
                                            alfa(4, "A");
                                            alfa(5, "VIS" + QByteArray::number(i % 10));
                                            alfa(6, "C" + QByteArray::number(i % 5000));
                                            lungo(7, 0);
                                            alfa(8, "P");
                                            // One record in seven has a note, starting from the
                                            // first. The others get an empty value, for which the
                                            // bare INSERT writes NULL.
                                            alfa(9, i % 7 == 0 ? QByteArray("Nota dell'agenda") : QByteArray());
                                            breve(10, 1);
                                            lungo(11, giorno(dataAgenda(i)));
                                            alfa(12, "Rossi Mario " + QByteArray::number(i % 5000));
                                            alfa(13, "0342 " + QByteArray::number(i));
                                        });
        // The fields without a setter call, such as the second and third VAT groups, are also
        // absent from the column list of the bare INSERT. The amounts fit together: 22% of 100.5
        // is 22.11, for a total of 122.61.
        migrazione_bench::ScriviTabella(fattureDb, kTestata, testate,
                                        [](int i, auto alfa, auto lungo, auto breve, auto doppio) {
                                            // Codes run from 1 without gaps, which is what lets a
                                            // row work out its header's code from its own
                                            // position.
                                            lungo(0, i + 1);
                                            // Thirty invoices a day, so 100,000 of them cover a
                                            // little over nine years.
                                            lungo(1, giorno(QDate(2000, 1, 1).addDays(i / 30)));
                                            alfa(2, QByteArray::number(i + 1));
                                            alfa(3, "C" + QByteArray::number(i % 500));
                                            alfa(4, "P" + QByteArray::number(i % 20));
                                            alfa(5, "VIS");
                                            breve(6, 1);
                                            doppio(7, 100.5);
                                            doppio(8, 22.0);
                                            doppio(9, 22.11);
                                            doppio(10, 122.61);
                                            alfa(13, "FT");
                                            doppio(14, 100.5);
                                            breve(23, 3);
                                            doppio(24, 1.0);
                                        });
        migrazione_bench::ScriviTabella(righeDb, kRighe, testate * righePerTestata,
                                        [](int i, auto alfa, auto lungo, auto breve, auto doppio) {
                                            lungo(0, i / righePerTestata + 1);
                                            breve(1, i % righePerTestata + 1);
                                            doppio(2, 1.0);
                                            alfa(3, "Prestazione dell'ambulatorio n. " + QByteArray::number(i % 97));
                                            doppio(4, 20.1);
                                            doppio(5, 20.1);
                                            alfa(6, "VIS");
                                            doppio(8, 22.0);
                                        });
        PreparaUtenti(c, archivio, {{"Directory di lavoro Curavel", lavoro}});
    }
};

Installazione &installazione()
{
    // Built at the first call and shared by all the benchmarks. Since main makes that call
    // beforehand, the minutes or seconds of writing do not fall within a benchmark; the folder is
    // removed when the program exits.
    static Installazione inst;
    return inst;
}

// Counts through a connection and a transaction of its own, so it sees what the import or the
// INSERT committed and not what was merely sent.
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

// Run before each timed round. Without it a second round would add to the first, and the final
// count would be 1,000,000 AGERIG rows instead of 500,000. The tables are emptied in the order
// given.
void svuota(const QString &archivio, const QStringList &tabelle)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    for (const QString &t : tabelle)
        esegui(db, "DELETE FROM " + t);
    // the deleted rows' garbage collected now, not by the next statement that reads the table
    for (const QString &t : tabelle)
        esegui(db, "SELECT COUNT(*) FROM " + t);
    db.Close();
}

// The migration window with only the named rows chosen, "&Importa" answered Yes.
void importa(benchmark::State &state, const QStringList &nomi, const QString &domanda)
{
    auto contesto = std::make_unique<ContestoFinestra>(1);
    CopioneDialoghi copione;
    TImportDatiForm f(nullptr, contesto->CellaDataModule);
    // Everything is deselected first, so that whatever the window proposes by itself does not join
    // the import and change both the work measured and the question asked.
    f.ButtonDeselTuttoClick();
    // A row whose S is -1 is left alone even when its name matches. The import would then cover
    // fewer tables than the caller meant, which the callers' row counts bring out.
    for (RigaTabelle &r : f.TabTabelle)
        if (nomi.contains(r.Nome) && r.S != -1)
            r.S = 1;
    // The wording depends on how many tables are chosen, one or two, so domanda must agree with
    // nomi.
    copione.Messaggio(domanda, mrYes);
    copione.Messaggio("Elaborazione completata");
    QElapsedTimer t;
    t.start();
    // The handler is called directly and returns when the import is over, so the timer covers the
    // question, the import and the closing message but not the building of the form.
    f.ButtonImportaClick();
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    // Esaurito tells that both messages were really shown; an import that ended before the closing
    // one is thus an error and not a good time.
    if (!copione.Esaurito() || !copione.Errori().isEmpty())
        state.SkipWithError(qPrintable("dialoghi: " + copione.Errori().join("; ")));
}

void BM_AgerigFinestra(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    for (auto _ : state) {
        svuota(inst.archivio, {"AGERIG"});
        importa(state, {"AGERIG.DB"}, "Avviare l'importazione della tabella selezionata?");
    }
    // The dialogs alone do not prove that the rows arrived, so the archive is asked, outside the
    // measured time.
    if (conta(inst.archivio, "AGERIG") != righeAgenda)
        state.SkipWithError("righe mancanti");
    state.counters["righe"] = righeAgenda;
}
BENCHMARK(BM_AgerigFinestra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

// pxlib's bare read: every record of the files, every field decoded.
void leggiNudo(benchmark::State &state, const QStringList &file, qint64 attesi)
{
    // No archive is involved: the time is that of the files alone, the part of the import that
    // cannot be avoided on the reading side. The total over all the files must equal attesi.
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qint64 letti = 0;
        for (const QString &f : file)
            letti += migrazione_bench::LeggiTabellaNuda(f);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (letti != attesi)
            state.SkipWithError("record non letti");
    }
}

void BM_AgerigLetturaNuda(benchmark::State &state) { leggiNudo(state, {installazione().agerig}, righeAgenda); }
BENCHMARK(BM_AgerigLetturaNuda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

// The bare prepared INSERT of the same rows through the Firebird OO API.
void BM_AgerigInsertNudo(benchmark::State &state)
{
    Installazione &inst = installazione();
    for (auto _ : state) {
        svuota(inst.archivio, {"AGERIG"});
        try {
            // The connection is opened before the timer starts, as the window's context is in
            // importa. Preparing the statement and committing are timed.
            nudo::Attacco att(inst.archivio);
            QElapsedTimer t;
            t.start();
            Firebird::ITransaction *tr = att.Inizia();
            // The setters of the message count the question marks and not the columns: COLORE,
            // CODICECOLLEGAMENTO, TIPOPRESTAZIONE and OPERATORE are constants, so
            // CODICEPRESTAZIONE is 4 and NOTE is 6.
            Firebird::IStatement *q = att.Prepara(
                tr, "INSERT INTO AGERIG(IDSCHEDA,ORA,CODICESTANZA,DATA,COLORE,CODICEPRESTAZIONE,CODICECLIENTE,"
                    "CODICECOLLEGAMENTO,TIPOPRESTAZIONE,NOTE,OPERATORE,DATAULTIMAMODIFICA,COGNOMENOME,TEL) "
                    "VALUES(?,?,?,?,'A',?,?,0,'P',?,1,?,?,?)");
            {
                // One message is refilled for every row, so each parameter must be set every time;
                // without the Nullo branch a note would carry over to the six records that follow.
                // The inner block ends its life before the statement is freed.
                nudo::Messaggio m(att, q);
                for (int i = 0; i < righeAgenda; ++i) {
                    m.Intero(0, i / 20 + 1);
                    m.Ora(1, oraAgenda(i));
                    m.Intero(2, i % 5);
                    m.Data(3, dataAgenda(i));
                    m.Testo(4, "VIS" + QByteArray::number(i % 10));
                    m.Testo(5, "C" + QByteArray::number(i % 5000));
                    if (i % 7 == 0)
                        m.Testo(6, QByteArray("Nota dell´agenda"));
                    else
                        m.Nullo(6);
                    m.Data(7, dataAgenda(i));
                    m.Testo(8, "Rossi Mario " + QByteArray::number(i % 5000));
                    m.Testo(9, "0342 " + QByteArray::number(i));
                    q->execute(&att.st, tr, m.Meta(), m.Dati(), nullptr, nullptr);
                }
            }
            // In the Firebird API a successful free or commit also releases the interface, so
            // neither pointer may be used after its call.
            q->free(&att.st);
            tr->commit(&att.st);
            // Taken after the commit, so that the cost of making the rows permanent is included.
            // An exception skips it and ends the loop with the error.
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        } catch (const Firebird::FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
    }
    if (conta(inst.archivio, "AGERIG") != righeAgenda)
        state.SkipWithError("righe mancanti");
}
BENCHMARK(BM_AgerigInsertNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

void BM_FattureFinestra(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    for (auto _ : state) {
        // The rows go before the headers they refer to.
        svuota(inst.archivio, {"RIGHE", "FATTURE"});
        importa(state, {"FATTURE.DB", "RIGHE.DB"}, "Avviare l'importazione delle 2 tabelle selezionate?");
    }
    if (conta(inst.archivio, "FATTURE") != testate || conta(inst.archivio, "RIGHE") != testate * righePerTestata)
        state.SkipWithError("fatture o righe mancanti");
    state.counters["testate"] = testate;
    state.counters["righe"] = testate * righePerTestata;
}
BENCHMARK(BM_FattureFinestra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

void BM_FattureLetturaNuda(benchmark::State &state)
{
    // 100,000 headers and 400,000 rows make 500,000 records. The conversion comes before the
    // product, so a large size is multiplied in 64 bits.
    leggiNudo(state, {installazione().fattureDb, installazione().righeDb}, qint64(testate) * (1 + righePerTestata));
}
BENCHMARK(BM_FattureLetturaNuda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

// The bare prepared INSERT of the same headers and rows through the Firebird OO API.
void BM_FattureInsertNudo(benchmark::State &state)
{
    Installazione &inst = installazione();
    for (auto _ : state) {
        svuota(inst.archivio, {"RIGHE", "FATTURE"});
        try {
            nudo::Attacco att(inst.archivio);
            QElapsedTimer t;
            t.start();
            Firebird::ITransaction *tr = att.Inizia();
            // Five parameters only; what is equal in every header is written in the statement.
            // Those constants repeat the values given to the old table and must change together
            // with them.
            Firebird::IStatement *h = att.Prepara(
                tr, "INSERT INTO FATTURE(ID,DATAFATTURA,NFATTURA,CODICECLIENTE,CODICEPROFESSIONISTA,CODICEPRESTAZIONE,"
                    "TIPOIVA,TOTALEIMPORTI,PERCIVA,IMPORTOIVA,TOTALEFATTURA,TIPOFATT,IMPONIBILE1,PUNTEGGIO,FLAG1) "
                    "VALUES(?,?,?,?,?,'VIS',1,100.5,22,22.11,122.61,'FT',100.5,3,1)");
            Firebird::IStatement *r = att.Prepara(
                tr, "INSERT INTO RIGHE(IDFATTURA,NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,"
                    "ALIQUOTAIVA) VALUES(?,?,1,?,20.1,20.1,'VIS',22)");
            {
                // Two messages, one for each statement, both gone before the statements are freed.
                nudo::Messaggio mh(att, h), mr(att, r);
                // All the headers go in before the first row, so the header a row names is already
                // there, in the same transaction.
                for (int i = 0; i < testate; ++i) {
                    mh.Intero(0, i + 1);
                    mh.Data(1, QDate(2000, 1, 1).addDays(i / 30));
                    mh.Testo(2, QByteArray::number(i + 1));
                    mh.Testo(3, "C" + QByteArray::number(i % 500));
                    mh.Testo(4, "P" + QByteArray::number(i % 20));
                    h->execute(&att.st, tr, mh.Meta(), mh.Dati(), nullptr, nullptr);
                }
                // One loop over all the rows instead of four for each header: l / 4 + 1 finds the
                // header, from 1 up to testate, and l % 4 + 1 the line, from 1 to 4.
                for (int l = 0; l < testate * righePerTestata; ++l) {
                    mr.Intero(0, l / righePerTestata + 1);
                    mr.Intero(1, l % righePerTestata + 1);
                    mr.Testo(2, QByteArray("Prestazione dell´ambulatorio n. ") + QByteArray::number(l % 97));
                    r->execute(&att.st, tr, mr.Meta(), mr.Dati(), nullptr, nullptr);
                }
            }
            h->free(&att.st);
            r->free(&att.st);
            // A single commit for headers and rows together: with the default sizes, 500,000
            // inserts in one transaction.
            tr->commit(&att.st);
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        } catch (const Firebird::FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
    }
    if (conta(inst.archivio, "RIGHE") != testate * righePerTestata)
        state.SkipWithError("righe mancanti");
}
BENCHMARK(BM_FattureInsertNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

} // namespace

// The call has no use for the result: it makes the static object exist before the benchmarks run,
// whichever of them is chosen.
int main(int argc, char **argv)
{
    return EseguiBenchmark(argc, argv, [] { installazione(); });
}
