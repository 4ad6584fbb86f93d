// The old-invoice import of a range: 5,000 invoices with their 25,000 lines
// out of an old FATTURE.DB of 200,000 records and a RIGHE.DB of 1,000,000,
// from "&Importa" to the end of its four phases (the old tables read whole,
// presence checks, one savepoint per invoice, the clients, professionals and
// services they name); beside pxlib's bare read of both files and the bare
// prepared INSERT of the same headers and lines in one transaction. The old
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

constexpr int fatture = 200000;
constexpr int righePerFattura = 5;
constexpr int perGiorno = 50;
constexpr int nelRange = 5000;
const QDate kPrimoGiorno(2000, 1, 1);
constexpr qint64 kGiornoZero = 1721425; // the day before 1 January of year 1, as Paradox counts

using Campo = migrazione_bench::CampoPx;

const std::vector<Campo> kTestata{
    {"Codice", pxfLong, 4},       {"DataFattura", pxfDate, 4},    {"NFattura", pxfAlpha, 12},
    {"CodiceCliente", pxfAlpha, 10}, {"CodiceProfessionista", pxfAlpha, 10}, {"CodicePrestazione", pxfAlpha, 10},
    {"TipoIVA", pxfShort, 2},      {"TotaleImporti", pxfCurrency, 8}, {"PercIVA", pxfNumber, 8},
    {"ImportoIVA", pxfCurrency, 8}, {"TotaleFattura", pxfCurrency, 8}, {"GeneratoTimbroProf", pxfShort, 2},
    {"GenerataPrestazione", pxfShort, 2}, {"TipoFatt", pxfAlpha, 10}, {"Imponibile1", pxfCurrency, 8},
    {"Aliquota1", pxfNumber, 8},   {"Imposta1", pxfCurrency, 8},   {"Imponibile2", pxfCurrency, 8},
    {"Aliquota2", pxfNumber, 8},   {"Imposta2", pxfCurrency, 8},   {"Imponibile3", pxfCurrency, 8},
    {"Aliquota3", pxfNumber, 8},   {"Imposta3", pxfCurrency, 8},   {"Punteggio", pxfShort, 2},
    {"Flag1", pxfNumber, 8},       {"Flag2", pxfShort, 2}};

const std::vector<Campo> kRighe{{"CodiceFattura", pxfLong, 4},    {"NRiga", pxfShort, 2},
                                {"Quantita", pxfNumber, 8},       {"Descrizione", pxfAlpha, 50},
                                {"PrezzoUnitario", pxfCurrency, 8}, {"Importo", pxfCurrency, 8},
                                {"CodicePrestazione", pxfAlpha, 10}, {"Percentuale", pxfNumber, 8},
                                {"AliquotaIVA", pxfNumber, 8}};

QDate dataFattura(int i) { return kPrimoGiorno.addDays(i / perGiorno); }
QString numeroFattura(int i) { return QString::number(i % perGiorno + 1).rightJustified(5, '0'); }


struct Installazione {
    QTemporaryDir dir;
    QString archivio, lavoro, fattureDb, righeDb;
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "vecchia/FATTURE/RIGHE", "vecchia/CLIENTI",
                              "vecchia/PROFESS/PRESTAZ"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        db.Close();
        // without forced writes: on a machine shared with other builds the disk's
        // syncs would swamp the work compared, the same engine work on both sides
        nudo::ScrittureForzate(archivio, false);
        lavoro = c + "vecchia/";
        fattureDb = lavoro + "FATTURE/FATTURE.DB";
        righeDb = lavoro + "FATTURE/RIGHE/RIGHE.DB";
        migrazione_bench::ScriviTabella(fattureDb, kTestata, fatture, [](int i, auto alfa, auto lungo, auto breve, auto doppio) {
            lungo(0, i + 1);
            lungo(1, int(dataFattura(i).toJulianDay() - kGiornoZero));
            alfa(2, numeroFattura(i).toLatin1());
            alfa(3, "C" + QByteArray::number(i % 500));
            alfa(4, "P" + QByteArray::number(i % 20));
            alfa(5, "VIS" + QByteArray::number(i % 10));
            breve(6, 1);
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
            breve(23, 3);
            doppio(24, 1.0);
            breve(25, 0);
        });
        migrazione_bench::ScriviTabella(righeDb, kRighe, fatture * righePerFattura, [](int i, auto alfa, auto lungo, auto breve, auto doppio) {
            lungo(0, i / righePerFattura + 1);
            breve(1, i % righePerFattura + 1);
            doppio(2, 1.0);
            alfa(3, "Prestazione dell'ambulatorio n. " + QByteArray::number(i % 97));
            doppio(4, 20.1);
            doppio(5, 20.1);
            alfa(6, "VIS" + QByteArray::number(i % 10));
            doppio(7, 0.0);
            doppio(8, 22.0);
        });
        // the registries the invoices name, small: through the layer
        using T = TipoCampoParadox;
        std::vector<CampoParadox> clienti;
        for (const char *n : {"Codice", "RagSoc", "Pi", "Cf", "Indirizzo", "Cap", "Citta", "Provincia", "Telefono",
                              "Pagamento", "Banca", "TelAb", "TelUff", "TelCel", "TelFax", "Note", "InviatoDa",
                              "MedicoCurante", "LuogoNascita", "DatiIncompleti", "Status", "MotivoRichiamo",
                              "AzioneRichiamo", "Classificazione1", "Classificazione2", "NumeroLibrettoSanitario",
                              "NumeroAsl", "CodiceRegionaleMedico", "Esenzione", "Sesso"})
            clienti.push_back({QString::fromLatin1(n), T::Alfa, 20});
        clienti.push_back({"DataNascita", T::Data, 0});
        clienti.push_back({"DataRichiamo", T::Data, 0});
        std::vector<std::vector<QVariant>> c500;
        for (int i = 0; i < 500; ++i) {
            std::vector<QVariant> r(clienti.size());
            r[0] = "C" + QString::number(i);
            r[1] = "Cliente n. " + QString::number(i);
            c500.push_back(r);
        }
        TabellaParadox::Crea(lavoro + "CLIENTI/CLIENTI.DB", clienti, 1, c500);
        std::vector<CampoParadox> profess{{"Codice", T::Alfa, 10}};
        for (const char *n : {"RagSoc", "Titolo", "Specialita", "IscrOM", "Pi", "Cf", "Indirizzo", "Cap", "Citta",
                              "Provincia", "Telefono", "TelAb", "TelUff", "TelCel", "TelFax"}) {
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
            for (int k = 0; k < 10; ++k)
                s200.push_back({r[0], "VIS" + QString::number(k), "Visita", QVariant(), 50.0, 0.0, 1});
        }
        TabellaParadox::Crea(lavoro + "PROFESS/PROFESS.DB", profess, 1, p20);
        TabellaParadox::Crea(lavoro + "PROFESS/PRESTAZ/PRESTAZ.DB",
                             {{"CodiceProfessionista", T::Alfa, 10}, {"CodicePrestazione", T::Alfa, 10},
                              {"Descrizione1", T::Alfa, 40}, {"Descrizione2", T::Alfa, 40},
                              {"PrezzoUnitario", T::Valuta, 0}, {"Percentuale", T::Numero, 0}, {"Punteggio", T::Breve, 0}},
                             2, s200);
        PreparaUtenti(c, archivio, {{"Directory di lavoro Curavel", lavoro}});
    }
};

Installazione &installazione()
{
    static Installazione inst;
    return inst;
}

// The range: the 5,000 invoices of 100 days in the middle of the table.
constexpr int kPrimaNelRange = 100000;
QDate inizioRange() { return dataFattura(kPrimaNelRange); }
QDate fineRange() { return dataFattura(kPrimaNelRange + nelRange - 1); }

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

qint64 conta(const QString &archivio, const QString &tabella)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    IBTransaction tr(nullptr, &db);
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
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    for (auto _ : state) {
        svuota(inst.archivio);
        auto contesto = std::make_unique<ContestoFinestra>(1);
        {
            CopioneDialoghi copione;
            // no older archive: the clients come from CLIENTI.DB
            TImportFTForm f(nullptr, contesto->CellaDataModule);
            f.EditDataInizio->setText(FormatiLibreria().DateToStr(inizioRange()));
            f.EditDataFine->setText(FormatiLibreria().DateToStr(fineRange()));
            f.EditNumeroInizio->clear();
            f.EditNumeroFine->clear();
            copione.Messaggio("Importare le " + QString::number(nelRange) + " fatture individuate?", mrYes);
            copione.Messaggio("Elaborazione completata");
            QElapsedTimer t;
            t.start();
            f.ButtonImportaClick();
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            if (!copione.Esaurito() || !copione.Errori().isEmpty())
                state.SkipWithError(qPrintable("dialoghi: " + copione.Errori().join("; ")));
        }
    }
    if (conta(inst.archivio, "FATTURE") != nelRange || conta(inst.archivio, "RIGHE") != nelRange * righePerFattura)
        state.SkipWithError("fatture o righe mancanti");
    state.counters["fatture"] = nelRange;
    state.counters["righe"] = nelRange * righePerFattura;
}
BENCHMARK(BM_ImportaFinestra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

// pxlib's bare read of both old tables, every record.
void BM_LetturaNuda(benchmark::State &state)
{
    Installazione &inst = installazione();
    qint64 letti = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        letti = 0;
        for (const QString &file : {inst.fattureDb, inst.righeDb}) {
            pxdoc_t *p = PX_new();
            PX_open_file(p, QFile::encodeName(file).constData());
            QByteArray record(PX_get_recordsize(p), '\0');
            const int n = PX_get_num_records(p);
            for (int i = 0; i < n; ++i)
                letti += PX_get_record(p, i, record.data()) != nullptr;
            PX_close(p);
            PX_delete(p);
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    if (letti != qint64(fatture) * (1 + righePerFattura))
        state.SkipWithError("record non letti");
}
BENCHMARK(BM_LetturaNuda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

// The bare prepared INSERT of the same headers and lines, one transaction.
void BM_InsertNudo(benchmark::State &state)
{
    Installazione &inst = installazione();
    for (auto _ : state) {
        svuota(inst.archivio);
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        QElapsedTimer t;
        t.start();
        IBTransaction tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery h(nullptr, &db, &tr), r(nullptr, &db, &tr);
        h.SQL = {"INSERT INTO FATTURE(ID,DATAFATTURA,NFATTURA,CODICECLIENTE,CODICEPROFESSIONISTA,CODICEPRESTAZIONE,"
                 "TIPOIVA,TOTALEIMPORTI,PERCIVA,IMPORTOIVA,TOTALEFATTURA,GENERATOTIMBROPROF,GENERATAPRESTAZIONE,"
                 "TIPOFATT,IMPONIBILE1,ALIQUOTA1,IMPOSTA1,PUNTEGGIO,FLAG1,FLAG2)",
                 "VALUES(:ID,:D,:N,:C,:P,:S,1,100.5,22,22.11,122.61,0,1,'FT',100.5,22,22.11,3,1,0)"};
        r.SQL = {"INSERT INTO RIGHE(IDFATTURA,NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,"
                 "PERCENTUALE,ALIQUOTAIVA)",
                 "VALUES(:ID,:NR,1,:DESCR,20.1,20.1,:S,0,22)"};
        for (int i = kPrimaNelRange; i < kPrimaNelRange + nelRange; ++i) {
            h.SetParam("ID", i + 1);
            h.SetParam("D", dataFattura(i));
            h.SetParam("N", numeroFattura(i));
            h.SetParam("C", "C" + QString::number(i % 500));
            h.SetParam("P", "P" + QString::number(i % 20));
            h.SetParam("S", "VIS" + QString::number(i % 10));
            h.ExecSQL();
            for (int k = 0; k < righePerFattura; ++k) {
                const int l = i * righePerFattura + k;
                r.SetParam("ID", i + 1);
                r.SetParam("NR", k + 1);
                r.SetParam("DESCR", "Prestazione dell´ambulatorio n. " + QString::number(l % 97));
                r.SetParam("S", "VIS" + QString::number(l % 10));
                r.ExecSQL();
            }
        }
        h.Close();
        r.Close();
        tr.Commit();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        db.Close();
    }
    if (conta(inst.archivio, "RIGHE") != nelRange * righePerFattura)
        state.SkipWithError("righe mancanti");
}
BENCHMARK(BM_InsertNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, [] { installazione(); }); }
