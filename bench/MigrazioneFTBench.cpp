// The old-invoice import of a range: 5,000 invoices with their 25,000 lines
// out of an old FATTURE.DB of 200,000 records and a RIGHE.DB of 1,000,000,
// from "&Importa" to the end of its four phases (the old tables read whole,
// presence checks, one savepoint per invoice, the clients, professionals and
// services they name); beside pxlib's bare read of the same range out of both
// files and the bare prepared INSERT of the same headers and lines through
// the Firebird OO API in one transaction. The old
// tables are written once with bare pxlib calls (appended records, no index).
// Same run, each the minimum of 3 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_migrazione_ft
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "AvvioBench.h"
#include "FirebirdNudo.h"
#include "MigrazioneParadox.h"

#include "foundation/Avvio.h"
#include "foundation/EditData.h"
#include "migration/ImportFTForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

using namespace curavel;

namespace {

// The sizes hang together: the chosen range must lie inside the table, so kPrimaNelRange +
// nelRange may not pass fatture. With 100,000 and 5,000 it ends at invoice 105,000 of 200,000.
const int fatture = Dimensione(200000);
constexpr int righePerFattura = 5;
// Invoices per calendar day. The range is chosen by date, which takes whole days, so its first
// index and its length must be multiples of 50. With a length of 5,020 the last day would still
// bring in all its 50 invoices, and the final counts would not match nelRange.
constexpr int perGiorno = 50;
const int nelRange = Dimensione(5000);
const QDate kPrimoGiorno(2000, 1, 1);
constexpr qint64 kGiornoZero = 1721425; // the day before 1 January of year 1, as Paradox counts

using Campo = migrazione_bench::CampoPx;

// A field's position here is the index the writer callback below uses, so a field added in the
// middle shifts the later indexes there. Codice and DataFattura must stay the first two, 4 bytes
// each: the bare read takes them straight from offsets 0 and 4 of the record.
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

// CodiceFattura must remain first and 4 bytes long, because the bare read takes it from the start
// of the record. The other positions are the indexes used by the callback that writes the lines.
const std::vector<Campo> kRighe{{"CodiceFattura", pxfLong, 4},       {"NRiga", pxfShort, 2},
                                {"Quantita", pxfNumber, 8},          {"Descrizione", pxfAlpha, 50},
                                {"PrezzoUnitario", pxfCurrency, 8},  {"Importo", pxfCurrency, 8},
                                {"CodicePrestazione", pxfAlpha, 10}, {"Percentuale", pxfNumber, 8},
                                {"AliquotaIVA", pxfNumber, 8}};

// The index counts from 0 and the integer division gives 50 consecutive invoices the same day.
// Index 100,000 falls 2,000 days after the first day, on 23 June 2005.
QDate dataFattura(int i) { return kPrimoGiorno.addDays(i / perGiorno); }
// The number starts again from 00001 every day and reaches 00050, so it identifies an invoice only
// together with its date. Index 100,049 gives 00050, index 100,050 gives 00001 of the next day.
QString numeroFattura(int i) { return QString::number(i % perGiorno + 1).rightJustified(5, '0'); }

// Builds in its constructor all that the benchmarks share: an empty Firebird archive, the old
// tables and the user settings pointing at them. The temporary directory belongs to the object and
// is deleted with it, so the paths are good only while the instance lives.
struct Installazione {
    QTemporaryDir dir;
    QString archivio, lavoro, fattureDb, righeDb;
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s :
             {"dati", "bin", "temp", "user", "vecchia/FATTURE/RIGHE", "vecchia/CLIENTI", "vecchia/PROFESS/PRESTAZ"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        db.Close();
        // without forced writes: on a machine shared with other builds the disk's
        // syncs would swamp the work compared, the same engine work on both sides
        nudo::ScrittureForzate(archivio, false);
        // The root of the old installation. The tables go below it at fixed relative paths, and
        // the same string is registered as the working directory at the end of the constructor, so
        // the two must agree.
        lavoro = c + "vecchia/";
        fattureDb = lavoro + "FATTURE/FATTURE.DB";
        righeDb = lavoro + "FATTURE/RIGHE/RIGHE.DB";
        migrazione_bench::ScriviTabella(fattureDb, kTestata, fatture,
                                        [](int i, auto alfa, auto lungo, auto breve, auto doppio) {
                                            // Codes run from 1 to fatture, one more than the
                                            // index. The bare read relies on this to use the code
                                            // as a position in its table of chosen invoices, and
                                            // the bare INSERT writes the same i + 1 as ID.
                                            lungo(0, i + 1);
                                            // A date is stored as a day count in which 1 January
                                            // of year 1 is day 1. The first invoice day, 1 January
                                            // 2000, is Julian day 2451545 and so becomes 730120.
                                            lungo(1, int(dataFattura(i).toJulianDay() - kGiornoZero));
                                            alfa(2, numeroFattura(i).toLatin1());
                                            // The remainders match the registries written further
                                            // down: 500 clients, 20 professionals and 10 services
                                            // for each. Every code an invoice names therefore
                                            // exists there; raising a divisor here means adding
                                            // rows there.
                                            alfa(3, "C" + QByteArray::number(i % 500));
                                            alfa(4, "P" + QByteArray::number(i % 20));
                                            alfa(5, "VIS" + QByteArray::number(i % 10));
                                            breve(6, 1);
                                            // The amounts agree with each other and with the
                                            // lines: five lines of 20.10 make 100.50, 22% of that
                                            // is 22.11, and the total is 122.61. The bare INSERT
                                            // repeats these figures as literals, so a change must
                                            // be made in both places.
                                            doppio(7, 100.5);
                                            doppio(8, 22.0);
                                            doppio(9, 22.11);
                                            doppio(10, 122.61);
                                            breve(11, 0);
                                            breve(12, 1);
                                            alfa(13, "FT");
                                            doppio(14, 100.5);
                                            doppio(15, 22.0);
                                            doppio(16, 22.11);
                                            // Indexes 17 to 22, the second and third VAT groups,
                                            // are not written; the bare INSERT leaves out the same
                                            // six columns.
                                            breve(23, 3);
                                            doppio(24, 1.0);
                                            breve(25, 0);
                                        });
        migrazione_bench::ScriviTabella(righeDb, kRighe, fatture * righePerFattura,
                                        [](int i, auto alfa, auto lungo, auto breve, auto doppio) {
                                            // Lines follow the order of their invoices. Record 7
                                            // gives 7 / 5 + 1 = 2 and 7 % 5 + 1 = 3, the third
                                            // line of invoice 2.
                                            lungo(0, i / righePerFattura + 1);
                                            breve(1, i % righePerFattura + 1);
                                            doppio(2, 1.0);
                                            alfa(3, "Prestazione dell'ambulatorio n. " + QByteArray::number(i % 97));
                                            doppio(4, 20.1);
                                            doppio(5, 20.1);
                                            // The remainder is taken on the line's index, not the
                                            // invoice's: lines of invoices with an even index name
                                            // VIS0 to VIS4, those with an odd index VIS5 to VIS9.
                                            // All ten exist for every professional.
                                            alfa(6, "VIS" + QByteArray::number(i % 10));
                                            doppio(7, 0.0);
                                            doppio(8, 22.0);
                                        });
        // the registries the invoices name, small: through the layer
        using T = TipoCampoParadox;
        std::vector<CampoParadox> clienti;
        for (const char *n : {"Codice",
                              "RagSoc",
                              "Pi",
                              "Cf",
                              "Indirizzo",
                              "Cap",
                              "Citta",
                              "Provincia",
                              "Telefono",
                              "Pagamento",
                              "Banca",
                              "TelAb",
                              "TelUff",
                              "TelCel",
                              "TelFax",
                              "Note",
                              "InviatoDa",
                              "MedicoCurante",
                              "LuogoNascita",
                              "DatiIncompleti",
                              "Status",
                              "MotivoRichiamo",
                              "AzioneRichiamo",
                              "Classificazione1",
                              "Classificazione2",
                              "NumeroLibrettoSanitario",
                              "NumeroAsl",
                              "CodiceRegionaleMedico",
                              "Esenzione",
                              "Sesso"})
            clienti.push_back({QString::fromLatin1(n), T::Alfa, 20});
        // The two dates come after the thirty text columns, so Codice and RagSoc keep positions 0
        // and 1, the only ones the rows fill.
        clienti.push_back({"DataNascita", T::Data, 0});
        clienti.push_back({"DataRichiamo", T::Data, 0});
        std::vector<std::vector<QVariant>> c500;
        for (int i = 0; i < 500; ++i) {
            // Sized from the finished column list, so the columns must all be added before this
            // loop. The values not set stay invalid QVariants.
            std::vector<QVariant> r(clienti.size());
            r[0] = "C" + QString::number(i);
            r[1] = "Cliente n. " + QString::number(i);
            c500.push_back(r);
        }
        TabellaParadox::Crea(lavoro + "CLIENTI/CLIENTI.DB", clienti, 1, c500);
        std::vector<CampoParadox> profess{{"Codice", T::Alfa, 10}};
        for (const char *n : {"RagSoc", "Titolo", "Specialita", "IscrOM", "Pi", "Cf", "Indirizzo", "Cap", "Citta",
                              "Provincia", "Telefono", "TelAb", "TelUff", "TelCel", "TelFax"}) {
            // Each name adds two columns, the 20-character text and a one-character one with T in
            // front. RagSoc is thus at position 1 and TRagSoc at 2; with Codice and the last three
            // the table has 34 columns.
            profess.push_back({QString::fromLatin1(n), T::Alfa, 20});
            profess.push_back({"T" + QString::fromLatin1(n), T::Alfa, 1});
        }
        profess.push_back({"Note", T::Alfa, 20});
        profess.push_back({"DataNascita", T::Data, 0});
        profess.push_back({"LuogoNascita", T::Alfa, 20});
        std::vector<std::vector<QVariant>> p20, s200;
        for (int i = 0; i < 20; ++i) {
            std::vector<QVariant> r(profess.size());
            r[0] = "P" + QString::number(i);
            r[1] = "Dott. n. " + QString::number(i);
            p20.push_back(r);
            // Every professional receives the services VIS0 to VIS9, 200 rows in all, so any
            // pairing of professional and service in the headers or lines finds its row.
            for (int k = 0; k < 10; ++k)
                s200.push_back({r[0], "VIS" + QString::number(k), "Visita", QVariant(), 50.0, 0.0, 1});
        }
        TabellaParadox::Crea(lavoro + "PROFESS/PROFESS.DB", profess, 1, p20);
        TabellaParadox::Crea(lavoro + "PROFESS/PRESTAZ/PRESTAZ.DB",
                             {{"CodiceProfessionista", T::Alfa, 10},
                              {"CodicePrestazione", T::Alfa, 10},
                              {"Descrizione1", T::Alfa, 40},
                              {"Descrizione2", T::Alfa, 40},
                              {"PrezzoUnitario", T::Valuta, 0},
                              {"Percentuale", T::Numero, 0},
                              {"Punteggio", T::Breve, 0}},
                             2, s200);
        PreparaUtenti(c, archivio, {{"Directory di lavoro Curavel", lavoro}});
    }
};

// The instance is built by the first call and kept until the program ends; later calls return the
// same one. The benchmarks thus read the same old tables and write to the same archive, which is
// why those that write empty it first.
Installazione &installazione()
{
    static Installazione inst;
    return inst;
}

// The range: the 5,000 invoices of 100 days in the middle of the table.
const int kPrimaNelRange = Dimensione(100000);
// First day of the range, inclusive. With the default sizes it is 23 June 2005, stored in the old
// table as 732120.
QDate inizioRange() { return dataFattura(kPrimaNelRange); }
// The last invoice's index is one less than the end of the range, hence the - 1: without it the
// date would be that of the following day and 50 more invoices would be taken. Index 104,999 gives
// 30 September 2005, 99 days after the start.
QDate fineRange() { return dataFattura(kPrimaNelRange + nelRange - 1); }

// Brings the archive back to the same empty state before each round that writes. It has to run
// before the timer starts, and the registries go too, since the import fills them along with the
// invoices.
void svuota(const QString &archivio)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    for (const char *t : {"RIGHE", "FATTURE", "CLIENTI", "PROFESS", "PRESTAZ"})
        esegui(db, "DELETE FROM " + QString::fromLatin1(t));
    // the deleted rows' garbage collected now, not by the next statement that reads the table
    for (const char *t : {"RIGHE", "FATTURE", "CLIENTI", "PROFESS", "PRESTAZ"})
        esegui(db, "SELECT COUNT(*) FROM " + QString::fromLatin1(t));
    db.Close();
}

// Counts on a connection and in a transaction of its own, opened after the work has ended, so it
// sees only committed rows: work left uncommitted shows up as missing rows.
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

// The window's run: "&Importa" on the range, answered Yes, to its last message.
void BM_ImportaFinestra(benchmark::State &state)
{
    // Set before the range's dates are turned into text for the window's edit boxes.
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    for (auto _ : state) {
        svuota(inst.archivio);
        // Declared outside the inner block so that it outlives the form, which is built on its
        // data module. Within the block the dialog script comes before the form for the same
        // reason: the form is destroyed first.
        auto contesto = std::make_unique<ContestoFinestra>(1);
        {
            CopioneDialoghi copione;
            // no older archive: the clients come from CLIENTI.DB
            TImportFTForm f(nullptr, contesto->CellaDataModule);
            f.EditDataInizio->setText(FormatiLibreria().DateToStr(inizioRange()));
            f.EditDataFine->setText(FormatiLibreria().DateToStr(fineRange()));
            // With both number boxes empty the range is given by the dates alone, as in the bare
            // read.
            f.EditNumeroInizio->clear();
            f.EditNumeroFine->clear();
            // The answers must be in place before the click, which runs the whole import before
            // returning. The text also checks the selection: it holds the expected number of
            // invoices, so a different count gives a different question.
            copione.Messaggio("Importare le " + QString::number(nelRange) + " fatture individuate?", mrYes);
            copione.Messaggio("Elaborazione completata");
            // Only the click is timed; emptying the archive, building the form and checking the
            // script stay outside.
            QElapsedTimer t;
            t.start();
            f.ButtonImportaClick();
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            if (!copione.Esaurito() || !copione.Errori().isEmpty())
                state.SkipWithError(qPrintable("dialoghi: " + copione.Errori().join("; ")));
        }
    }
    // Possible after the loop because the archive is emptied at the start of a round, not at its
    // end: the rows of the last round are still there.
    if (conta(inst.archivio, "FATTURE") != nelRange || conta(inst.archivio, "RIGHE") != nelRange * righePerFattura)
        state.SkipWithError("fatture o righe mancanti");
    state.counters["fatture"] = nelRange;
    state.counters["righe"] = nelRange * righePerFattura;
}
// With manual time the figure reported is the one passed to SetIterationTime, so the preparation
// inside the loop does not count. One iteration per round keeps the library from repeating the
// import to fill its minimum time.
BENCHMARK(BM_ImportaFinestra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

// pxlib's bare read of the same range: as the import does, and as any program
// must over tables without an index, every header visited and the range's
// invoices picked by their date, then every line visited and the range's
// lines picked by their invoice code; the records reached block by block
// (ScorriRecord), their fields read by pxlib.
void BM_LetturaNuda(benchmark::State &state)
{
    Installazione &inst = installazione();
    // Both ends are converted to the table's own day count, so the records' dates are compared as
    // plain integers: 732120 to 732219, both included, for the default range.
    const long da = long(inizioRange().toJulianDay() - kGiornoZero), a = long(fineRange().toJulianDay() - kGiornoZero);
    qint64 testate = 0, linee = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // One flag for each code, with one extra place because codes start from 1. It is made anew
        // each round, within the timed part, so no choice carries over from the round before.
        std::vector<bool> scelte(size_t(fatture) + 1);
        testate = linee = 0;
        migrazione_bench::ScorriRecord(inst.fattureDb, [&](pxdoc_t *p, char *r) {
            long codice = 0, data = 0;
            // Codice (4 bytes) then DataFattura (4 bytes)
            if (PX_get_data_long(p, r, 4, &codice) > 0 && PX_get_data_long(p, r + 4, 4, &data) > 0 && data >= da &&
                data <= a && codice > 0 && codice <= fatture) {
                // The index is within bounds because the condition above has already limited the
                // code to 1..fatture. The flags must be complete before the lines are read, so the
                // two passes cannot be swapped or merged.
                scelte[size_t(codice)] = true;
                ++testate;
            }
        });
        migrazione_bench::ScorriRecord(inst.righeDb, [&](pxdoc_t *p, char *r) {
            long codice = 0; // CodiceFattura, the first field
            // The order of the tests matters: the flag is looked up only once the field has been
            // read and the code is known to be within the table.
            if (PX_get_data_long(p, r, 4, &codice) > 0 && codice > 0 && codice <= fatture && scelte[size_t(codice)])
                ++linee;
        });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    // Checks the last round's totals, since both counters restart in each: 5,000 headers and
    // 25,000 lines by default.
    if (testate != nelRange || linee != qint64(nelRange) * righePerFattura)
        state.SkipWithError(qPrintable(QString("fatture %1, righe %2").arg(testate).arg(linee)));
}
BENCHMARK(BM_LetturaNuda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

// The bare prepared INSERT of the same headers and lines through the Firebird
// OO API, one transaction.
void BM_InsertNudo(benchmark::State &state)
{
    Installazione &inst = installazione();
    for (auto _ : state) {
        svuota(inst.archivio);
        try {
            // The connection is opened before the timer starts; starting the transaction,
            // preparing the two statements and committing are all timed.
            nudo::Attacco att(inst.archivio);
            QElapsedTimer t;
            t.start();
            Firebird::ITransaction *tr = att.Inizia();
            // Only the six values that vary between invoices are parameters, numbered 0 to 5 in
            // the order of the question marks; the literals take no index.
            Firebird::IStatement *h = att.Prepara(
                tr, "INSERT INTO FATTURE(ID,DATAFATTURA,NFATTURA,CODICECLIENTE,CODICEPROFESSIONISTA,CODICEPRESTAZIONE,"
                    "TIPOIVA,TOTALEIMPORTI,PERCIVA,IMPORTOIVA,TOTALEFATTURA,GENERATOTIMBROPROF,GENERATAPRESTAZIONE,"
                    "TIPOFATT,IMPONIBILE1,ALIQUOTA1,IMPOSTA1,PUNTEGGIO,FLAG1,FLAG2) "
                    "VALUES(?,?,?,?,?,?,1,100.5,22,22.11,122.61,0,1,'FT',100.5,22,22.11,3,1,0)");
            Firebird::IStatement *r = att.Prepara(
                tr, "INSERT INTO RIGHE(IDFATTURA,NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,"
                    "PERCENTUALE,ALIQUOTAIVA) VALUES(?,?,1,?,20.1,20.1,?,0,22)");
            {
                // The inner block ends the life of both messages before their statements are freed
                // below. Each message is reused for all its rows, so every parameter is set again
                // before each execute.
                nudo::Messaggio mh(att, h), mr(att, r);
                for (int i = kPrimaNelRange; i < kPrimaNelRange + nelRange; ++i) {
                    mh.Intero(0, i + 1);
                    mh.Data(1, dataFattura(i));
                    mh.Testo(2, numeroFattura(i).toUtf8());
                    mh.Testo(3, "C" + QByteArray::number(i % 500));
                    mh.Testo(4, "P" + QByteArray::number(i % 20));
                    mh.Testo(5, "VIS" + QByteArray::number(i % 10));
                    h->execute(&att.st, tr, mh.Meta(), mh.Dati(), nullptr, nullptr);
                    for (int k = 0; k < righePerFattura; ++k) {
                        // The line's index in the whole old table, so that description and service
                        // follow the same remainders as there. Invoice index 100,000 with k = 3
                        // gives 500,003, hence number 65 and VIS3.
                        const int l = i * righePerFattura + k;
                        mr.Intero(0, i + 1);
                        mr.Intero(1, k + 1);
                        mr.Testo(2, QByteArray("Prestazione dell´ambulatorio n. ") + QByteArray::number(l % 97));
                        mr.Testo(3, "VIS" + QByteArray::number(l % 10));
                        r->execute(&att.st, tr, mr.Meta(), mr.Dati(), nullptr, nullptr);
                    }
                }
            }
            h->free(&att.st);
            r->free(&att.st);
            // The commit falls inside the timed part, so the cost of closing the one large
            // transaction is counted with the inserts.
            tr->commit(&att.st);
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        } catch (const Firebird::FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
    }
    if (conta(inst.archivio, "RIGHE") != nelRange * righePerFattura)
        state.SkipWithError("righe mancanti");
}
BENCHMARK(BM_InsertNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

} // namespace

// Passes the construction of the shared tables as a callback. Each benchmark also calls
// installazione() before starting its timer, so the long writing of the tables never enters a
// measured time.
int main(int argc, char **argv)
{
    return EseguiBenchmark(argc, argv, [] { installazione(); });
}
