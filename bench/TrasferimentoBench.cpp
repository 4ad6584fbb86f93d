// The transfer of an invoice of 500 rows, with its client, into an accounting
// archive holding 100,000 documents (TDataModuleFatturaElettronica::
// TrasferisciInQuarlo: settings and transcoding, the main archive's reads, the
// look-up of the accounting document, client, header, old rows deleted, the
// rows through one prepared statement, one commit), beside the bare work of
// the same writes: one transaction, the client and the header as bound
// UPDATE OR INSERT, the deletion and 500 prepared inserts, one commit. Same
// run, same archives, forced writes on; each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_trasferimento
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "document_data/TipiDocumento.h"
#include "document_output/FatturaElettronica.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

using namespace curavel;

namespace {

constexpr int righe = 500;
// Highest generated document ID too: the generator is set to it, and the bare transfer places its
// own document 1,000 above.
const int documentiContabili = Dimensione(100000);

// Holds two archives, the main one with the invoice and the accounting one that receives it. As
// contesto is declared after dir, it is destroyed first, before the directory with both files
// goes.
struct Ambiente {
    QTemporaryDir dir;
    QString archivio, contabilita;
    std::unique_ptr<ContestoFinestra> contesto;

    Ambiente()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "CONTAB"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        contabilita = c + "dati/contabilita.fdb";
        {
            // The block ends the first connection before the accounting archive is made; both
            // files are closed when forced writes are set.
            IBDatabase db;
            CreaArchivio(db, archivio);
            esegui(db, "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, CF, COGNOME, NOME) "
                       "VALUES ('0000001', 'ROSSI MARIO', 'VIA ROMA 1', '36100', 'VICENZA', 'VI', 'RSSMRA80A01L840X', "
                       "'ROSSI', 'MARIO')");
            // The amounts add up: 500 rows of 60 make 30,000, split into 20,000 at 22%, which
            // gives 4,400 of tax, and 10,000 without tax, for a total of 34,400. The bare transfer
            // writes the same figures.
            esegui(db, "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOIVA, TOTALEIMPORTI, "
                       "IMPONIBILE1, ALIQUOTA1, IMPOSTA1, IMPONIBILE2, TOTALEFATTURA) VALUES (1, '2025-05-02', "
                       "'00001', '0000001', 2, 30000, 20000, 22, 4400, 10000, 34400)");
            // Every third row has a NULL rate, 166 of the 500; the bare inserts give the same rows
            // the code E1 and the others 22.
            esegui(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, "
                                      "IMPORTO, CODICEPRESTAZIONE, ALIQUOTAIVA) VALUES (1, :I, 1, 'Seduta di "
                                      "fisioterapia n. ' || :I, 60, 60, 'FISIO', IIF(MOD(:I, 3) = 0, NULL, 22)); "
                                      "I = I + 1; END END")
                           .arg(righe));
            int codice = 1;
            // Settings for the transfer, numbered from 1 through codice. The values L1, 22, E1 and
            // FT return as literals in the bare statements, so a change here has to be made there
            // as well.
            for (const auto &[nome, valore] : std::vector<std::pair<QString, QString>>{{"FTE_AliquotaIVA1", "22"},
                                                                                       {"FTE_CodIVAQuarlo1", "22"},
                                                                                       {"FTE_CodIVAQuarloEs", "E1"},
                                                                                       {"FTE_LineaFatture", "L1"},
                                                                                       {"FTE_TipoDoc1Fatture", "FT"},
                                                                                       {"FTE_TipoDoc2Fatture", "FTML"}})
                esegui(db, QString("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                               .arg(codice++)
                               .arg(nome, valore));
            db.Close();
        }
        {
            IBDatabase db;
            db.DatabaseName = contabilita;
            db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 8192"};
            CreaDatabase(db);
            EseguiScriptSQL(db, schema("contabilita.sql"));
            // The code named by FTE_CodIVAQuarloEs, with the description that the bare header
            // writes in ESENZIONE2.
            esegui(db, "INSERT INTO CODIVA (CODICE, DESCRIZIONERIDOTTA) VALUES ('E1', 'Esente art. 10')");
            esegui(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO FATTURE (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TIPODOCUMENTO, "
                                      "CODICECLIENTE, TOTALEDOCUMENTO, LIVELLOINVIOESTERNO, STATUSGENINVFTELETTRONICA) "
                                      "VALUES (:I, 'L1', DATEADD(-MOD(:I, 1500) DAY TO DATE '2025-01-01'), "
                                      "LPAD(:I, 5, '0'), 'FT', '0000001', 100, 1, 'XML_GENERATO'); I = I + 1; END END")
                           .arg(documentiContabili));
            // The documents were inserted with explicit IDs; without this the generator would hand
            // out numbers already taken.
            esegui(db, QStringLiteral("SET GENERATOR IDFATTURECOUNTER TO %1").arg(documentiContabili));
            // Recomputed after the fill, since the optimiser would otherwise plan look-ups on
            // figures from the empty table.
            esegui(db, "SET STATISTICS INDEX FATTURE_DOCUMENTO");
            db.Close();
        }
        for (const QString &f : {archivio, contabilita})
            nudo::ScrittureForzate(f, true);
        PreparaUtenti(c, archivio,
                      {{"Attiva contabilità", "Si"},
                       {"Directory contabilità", c + "CONTAB/"},
                       {"Standard Contabilità", "FB"},
                       {"Archivio Quarlo FB", contabilita}});
        contesto = std::make_unique<ContestoFinestra>(1);
        TDataModuleCuravelF *dm = *contesto->CellaDataModule;
        // Links the accounting archive, which the benchmarks reach through IBDatabase5. Throwing
        // here stops the set-up before anything is measured without it.
        if (!dm->VerificaCollContabilita())
            throw std::runtime_error("archivio contabile non collegato");
    }
};

std::unique_ptr<Ambiente> g_ambiente;

// Transfers the same invoice on every pass, timed by the library itself, then counts outside the
// loop the rows stored for it.
void BM_Trasferimento_Nostro(benchmark::State &state)
{
    TDataModuleCuravelF *dm = *g_ambiente->contesto->CellaDataModule;
    for (auto _ : state) {
        try {
            FattureElettroniche(dm).TrasferisciInQuarlo(TipoFattura, QStringLiteral("1"));
        } catch (const std::exception &e) {
            // An exception becomes a benchmark error, so a failed transfer is not reported as a
            // fast one.
            state.SkipWithError(e.what());
            break;
        }
    }
    // what the accounting archive holds of the document
    TTabXForm *t = dm->TabX();
    TransazionePropria tr(nullptr, t->IBDatabase5());
    IBQuery q(nullptr, t->IBDatabase5(), &tr);
    // Generated document 1 also has number 00001 and line L1, but no rows, so the join leaves it
    // out. A count of 500 after several passes shows that the rows were replaced and not added
    // again.
    q.SQL = {"SELECT COUNT(*) FROM RIGHE R JOIN FATTURE F ON F.ID=R.CODICEFATTURA WHERE F.NDOCUMENTO='00001' "
             "AND F.LINEA='L1'"};
    tr.StartTransaction();
    q.Open();
    state.counters["righe"] = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
}
BENCHMARK(BM_Trasferimento_Nostro)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same writes, bare, on a document of its own: the values already at
// hand, one transaction.
void BM_Trasferimento_Nudo(benchmark::State &state)
{
    TTabXForm *t = (*g_ambiente->contesto->CellaDataModule)->TabX();
    IBDatabase *db = t->IBDatabase5();
    const Importo prezzo = Importo::DaInteri(60);
    for (auto _ : state) {
        // A transaction per pass, started and committed inside the measured loop.
        TransazionePropria tr(nullptr, db);
        tr.StartTransaction();
        IBQuery q(nullptr, db, &tr);
        // Without a MATCHING clause Firebird compares the primary key, so repeated passes update
        // the same client.
        q.SQL = {"UPDATE OR INSERT INTO CLIENTI (CODICE, RAGSOC, DESCRIZIONESINTETICA, INDIRIZZO, CAP, CITTA, "
                 "PROVINCIA, CF, PFCOGNOME, PFNOME) VALUES (:C, :R, :D, :I, :CAP, :CI, :P, :CF, :CO, :N)"};
        const QVariantList cliente = {"0000001", "ROSSI MARIO", "ROSSI MARIO",      "VIA ROMA 1", "36100",
                                      "VICENZA", "VI",          "RSSMRA80A01L840X", "ROSSI",      "MARIO"};
        // Matched by position with cliente: a name and its value must be moved together.
        const QStringList nomi = {"C", "R", "D", "I", "CAP", "CI", "P", "CF", "CO", "N"};
        for (int i = 0; i < nomi.size(); ++i)
            q.SetParam(nomi[i], cliente[i]);
        q.ExecSQL();
        q.Close();
        q.SQL = {"UPDATE OR INSERT INTO FATTURE (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TIPODOCUMENTO, CODICECLIENTE, "
                 "TOTALEMERCE, IMPONIBILE1, CODIVA1, PERCIVA1, IMPOSTA1, IMPONIBILE2, CODIVA2, PERCIVA2, ESENZIONE2, "
                 "TOTALEIVA, TOTALEDOCUMENTO, LIVELLOINVIOESTERNO) VALUES (:ID, 'L1', :D, '00002', 'FT', '0000001', "
                 ":T, :I1, '22', 22, :IV, :I2, 'E1', 0, 'Esente art. 10', :IV, :TD, 1)"};
        // The same query object runs three statements and names recur with other meanings: D was
        // the client's description and is now a date.
        q.ClearParams();
        // In a full run ID 101,000, clear of the generated documents. The first pass inserts the
        // header and later ones update it.
        q.SetParam("ID", documentiContabili + 1000);
        q.SetParam("D", QDate(2025, 5, 2));
        q.SetParam("T", Importo::DaInteri(30000));
        q.SetParam("I1", Importo::DaInteri(20000));
        q.SetParam("IV", Importo::DaInteri(4400));
        q.SetParam("I2", Importo::DaInteri(10000));
        q.SetParam("TD", Importo::DaInteri(34400));
        q.ExecSQL();
        q.Close();
        // On the first pass there is nothing to delete; later passes remove the 500 rows of the
        // one before, so the inserts below do not pile up.
        q.SQL = {"DELETE FROM RIGHE WHERE CODICEFATTURA=:ID"};
        q.ClearParams();
        q.SetParam("ID", documentiContabili + 1000);
        q.ExecSQL();
        IBQuery ins(nullptr, db, &tr);
        ins.SQL = {"INSERT INTO RIGHE(CODICEFATTURA, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITA, PREZZOUNITARIO, "
                   "IMPORTO, CODIVA) VALUES (:ID, :N, 'FISIO', :DE, 1, :P, :P, :CI)"};
        // Prepared once before the loop; the 500 executions change parameters and nothing else.
        ins.Prepare();
        for (int r = 1; r <= righe; ++r) {
            ins.SetParam("ID", documentiContabili + 1000);
            ins.SetParam("N", r);
            ins.SetParam("DE", "Seduta di fisioterapia n. " + QString::number(r));
            // With quantity 1 the unit price and the amount are equal, so one parameter serves
            // both columns.
            ins.SetParam("P", prezzo);
            ins.SetParam("CI", r % 3 == 0 ? QStringLiteral("E1") : QStringLiteral("22"));
            ins.ExecSQL();
        }
        tr.Commit();
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_Trasferimento_Nudo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            // If the constructor throws, g_ambiente stays empty.
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] { g_ambiente.reset(); });
}
