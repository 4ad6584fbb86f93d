// Inserting and numbering invoices in an archive that holds years of them:
// 2019 to 2024 with 15,000 invoices a year and 5,000 so far in 2025, ten rows
// each (about 950,000 rows). Each measured document is inserted and numbered
// (InserisciFattura), given ten rows on the window's transaction as the rows
// frame writes them, and totalled in three VAT groups with commit
// (CalcolaImportiTotaliFattura). Beside it, in the same run, the bare prepared
// insert of the same header (number and totals computed beforehand) and rows,
// committed per document as a document must be. Each round starts from a copy
// of the same archive, with forced writes (the engine's default: every commit
// waits for the disk) and without.
//
// Each the minimum of 3 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_documenti
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <firebird/Interface.h>
#include <ibase.h>
#include <memory>
#include <stdexcept>

#include "AvvioBench.h"

#include "document_data/DataModuleDocumenti.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

constexpr int primoAnno = 2019, ultimoAnnoPieno = 2024, perAnno = 15000, giaNelAnno = 5000;
constexpr int documenti = 2000, righePerDocumento = 10;
const QDate oggi(2025, 6, 2);

// The ten rows of a document: three VAT groups (22 %, 10 %, none).
struct Riga {
    int quantita;
    Importo prezzo, importo, aliquota;
};
const std::vector<Riga> &righe()
{
    static const std::vector<Riga> r = [] {
        std::vector<Riga> v;
        for (int n = 0; n < righePerDocumento; ++n) {
            const Importo prezzo = Importo::DaDecimillesimi(125000 + n * 3333); // 12.50, 12.8333, ...
            const int q = 1 + n % 3;
            v.push_back({q, prezzo, TDataModuleDocumenti::ImportoRiga(Importo::DaInteri(q), prezzo),
                         Importo::DaInteri(n % 3 == 0 ? 22 : n % 3 == 1 ? 10 : 0)});
        }
        return v;
    }();
    return r;
}

// The template: users database and the archive with the years of invoices,
// built once; each round copies it.
struct Modello {
    QTemporaryDir dir;
    QString cartella() const { return dir.path() + "/"; }
    Modello()
    {
        const QString c = cartella();
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        IBDatabase db;
        CreaArchivio(db, c + "dati/archivio.fdb");
        int id = 0;
        for (int anno = primoAnno; anno <= ultimoAnnoPieno + 1; ++anno) {
            const int quanti = anno <= ultimoAnnoPieno ? perAnno : giaNelAnno;
            // the year's invoices and their rows, written by the engine itself
            esegui(db, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE N INTEGER; BEGIN "
                               "WHILE (I < %1) DO BEGIN "
                               "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, OP1, "
                               "TOTALEIMPORTI, TOTALEFATTURA) VALUES (%2 + :I, DATEADD(MOD(:I, 360) DAY TO DATE "
                               "'%3-01-01'), LPAD(:I + 1, 5, '0'), 'STD UNO', 2, 1, 150, 170); "
                               "N = 1; WHILE (N <= %4) DO BEGIN "
                               "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                               "ALIQUOTAIVA) VALUES (%2 + :I, :N, 1, 'Prestazione', 15, 15, 22); N = N + 1; END "
                               "I = I + 1; END END")
                              .arg(quanti)
                              .arg(id + 1)
                              .arg(anno)
                              .arg(righePerDocumento));
            id += quanti;
        }
        esegui(db, QString("SET GENERATOR IDFATTURECOUNTER TO %1").arg(id));
        db.Close();

        IBDatabase u;
        u.DatabaseName = c + "user/user.fdb";
        u.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        u.CreateDatabase();
        EseguiScriptSQL(u, schema("utenti.sql"));
        esegui(u, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'BENCH', 'STUDIO')");
        u.Close();
    }
};
std::unique_ptr<Modello> g_modello;

// Sets the archive's forced writes, kept in its header page.
void scrittureForzate(const QString &file, bool forzate)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider *prov = master->getDispatcher();
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    try {
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&st, isc_dpb_force_write, forzate ? 1 : 0);
        const QByteArray nome = QFile::encodeName(file);
        IAttachment *att = prov->attachDatabase(&st, nome.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        att->detach(&st);
    } catch (const FbException &) {
        dpb->dispose();
        prov->release();
        st.dispose();
        throw std::runtime_error("scritture forzate non impostate");
    }
    dpb->dispose();
    prov->release();
    st.dispose();
}

// A round's installation: a copy of the template, its company parameters
// naming the copy.
struct Installazione {
    QTemporaryDir dir;
    QString archivio;
    explicit Installazione(bool forzate)
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        QFile::copy(g_modello->cartella() + "dati/archivio.fdb", archivio);
        QFile::copy(g_modello->cartella() + "user/user.fdb", c + "user/user.fdb");
        scrittureForzate(archivio, forzate);
        IBDatabase u;
        u.DatabaseName = c + "user/user.fdb";
        u.Open();
        const std::pair<const char *, QString> parametri[] = {
            {"Archivio Curavel", archivio}, {"Directory bin", c + "bin/"}, {"Directory tabelle temporanee", c + "temp/"}};
        int n = 1;
        for (const auto &[nome, valore] : parametri)
            esegui(u, QString("INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                              "VALUES ('1', 'STUDIO', '%1', '%2', %3)")
                          .arg(QString::fromUtf8(nome), valore)
                          .arg(n++));
        u.Close();
        ImpostaCartellaProgramma(c);
    }
};

// The year's documents are numbered 00001 to the last without a hole.
bool numerazioneCompleta(const QString &archivio)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*), COUNT(DISTINCT NFATTURA), MAX(NFATTURA), SUM(TOTALEFATTURA) FROM FATTURE "
             "WHERE EXTRACT(YEAR FROM DATAFATTURA)=2025"};
    q.Open();
    const int n = giaNelAnno + documenti;
    const bool ok = q.Fields(0).AsInteger() == n && q.Fields(1).AsInteger() == n &&
                    q.Fields(2).AsString() == QString::number(n).rightJustified(5, '0');
    q.Close();
    q.SQL = {"SELECT COUNT(*) FROM RIGHE"};
    q.Open();
    const bool righeOk =
        q.Fields(0).AsInt64() == qint64(perAnno * (ultimoAnnoPieno - primoAnno + 1) + n) * righePerDocumento;
    q.Close();
    tr.Commit();
    db.Close();
    return ok && righeOk;
}

// Through the data module, as the document form and its rows frame run it.
void BM_Documenti_InserimentoNumerazioneTotali(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    for (auto _ : state) {
        Installazione inst(state.range(0) != 0);
        auto contesto = std::make_unique<ContestoFinestra>(1);
        TDataModuleCuravelF *dm = *contesto->CellaDataModule;
        TTabXForm *tx = dm->TabX();
        TDataModuleDocumenti &d = Documenti(dm);
        d.Oggi = [] { return oggi; };
        IBQuery riga(nullptr, tx->IBDatabase1, tx->IBTransaction1);
        riga.SQL = {"INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                    "ALIQUOTAIVA) VALUES (:ID, :N, :Q, :D, :P, :I, :A)"};
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < documenti; ++k) {
            QString id, errore;
            if (!d.InserisciFattura(id, 2, oggi)) {
                state.SkipWithError("inserimento fallito");
                break;
            }
            int n = 0;
            for (const Riga &r : righe()) {
                riga.SetParam("ID", id.toLongLong());
                riga.SetParam("N", ++n);
                riga.SetParam("Q", r.quantita);
                riga.SetParam("D", QStringLiteral("Prestazione"));
                riga.SetParam("P", r.prezzo);
                riga.SetParam("I", r.importo);
                riga.SetParam("A", r.aliquota);
                riga.ExecSQL();
            }
            if (!d.CalcolaImportiTotaliFattura(id, true, errore)) {
                state.SkipWithError("totali falliti");
                break;
            }
        }
        state.SetIterationTime(t.elapsed() / 1000.0);
        contesto.reset();
        if (!numerazioneCompleta(inst.archivio))
            state.SkipWithError("documenti o numeri mancanti");
    }
    state.counters["documenti"] = documenti;
}
BENCHMARK(BM_Documenti_InserimentoNumerazioneTotali)
    ->ArgName("scrittureForzate")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<3>);

// The same documents by bare prepared statements with the commits the
// numbering needs: the header inserted, the guard generator bumped, the year's
// highest number read in a snapshot of its own (started and committed), the
// number written and committed with the header, the guard read again; then the
// rows, the sums by VAT group read back and the totals written, committed.
void BM_Documenti_NudoConNumerazione(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    for (auto _ : state) {
        Installazione inst(state.range(0) != 0);
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        IBTransaction tr(nullptr, &db), lettura(nullptr, &db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        lettura.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait, OpzioneTransazione::Read};
        IBQuery gen(nullptr, &db, &tr), guardia(nullptr, &db, &tr), guardiaLeggi(nullptr, &db, &tr);
        gen.SQL = {"SELECT GEN_ID(IDFATTURECOUNTER, 1) FROM RDB$DATABASE"};
        guardia.SQL = {"SELECT GEN_ID(GENSUPPFATTURE, 1) FROM RDB$DATABASE"};
        guardiaLeggi.SQL = {"SELECT GEN_ID(GENSUPPFATTURE, 0) FROM RDB$DATABASE"};
        IBQuery testata(nullptr, &db, &tr);
        testata.SQL = {"INSERT INTO FATTURE (ID, DATAFATTURA, TIPOFATT, TIPOIVA, PUNTEGGIO, FLAG2, FLAG3, OP1, "
                       "PAGAMENTO, BOLLOVIRTUALE, ANNONUMERO) VALUES (:ID, :DATA, 'STD UNO', 2, 0, 0, 0, 1, 0, 0, "
                       ":ANNO)"};
        IBQuery piuAlto(nullptr, &db, &lettura);
        piuAlto.SQL = {"SELECT FIRST 1 DATAFATTURA,NFATTURA FROM FATTURE "
                       "WHERE (COALESCE(ANNONUMERO,EXTRACT(YEAR FROM DATAFATTURA))||NFATTURA STARTING WITH :ANNO) "
                       "ORDER BY COALESCE(ANNONUMERO,EXTRACT(YEAR FROM DATAFATTURA))||NFATTURA DESC"};
        IBQuery numero(nullptr, &db, &tr);
        numero.SQL = {"UPDATE FATTURE SET NFATTURA=:N WHERE ID=:ID"};
        IBQuery riga(nullptr, &db, &tr);
        riga.SQL = {"INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                    "ALIQUOTAIVA) VALUES (:ID, :N, :Q, :D, :P, :I, :A)"};
        IBQuery gruppi(nullptr, &db, &tr);
        gruppi.SQL = {"SELECT COALESCE(ALIQUOTAIVA,0) AS PERCIVA, SUM(COALESCE(IMPORTO,0)) AS IMPONIBILE FROM RIGHE "
                      "WHERE (IDFATTURA=:ID) GROUP BY COALESCE(ALIQUOTAIVA,0) ORDER BY IMPONIBILE DESC"};
        IBQuery totali(nullptr, &db, &tr);
        totali.SQL = {"UPDATE FATTURE SET TOTALEIMPORTI=:SOMMA, TOTALEFATTURA=:TOTALE, IMPONIBILE1=:I1, "
                      "IMPONIBILE2=:I2, IMPONIBILE3=:I3, ALIQUOTA1=:A1, ALIQUOTA2=:A2, ALIQUOTA3=:A3, IMPOSTA1=:T1, "
                      "IMPOSTA2=:T2, IMPOSTA3=:T3 WHERE ID=:ID"};
        tr.StartTransaction();
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < documenti; ++k) {
            gen.Open();
            const qint64 id = gen.Fields(0).AsInt64();
            gen.Close();
            testata.SetParam("ID", id);
            testata.SetParam("DATA", oggi);
            testata.SetParam("ANNO", oggi.year());
            testata.ExecSQL();
            guardia.Open();
            const qint64 prima = guardia.Fields(0).AsInt64();
            guardia.Close();
            lettura.StartTransaction();
            piuAlto.SetParam("ANNO", QString::number(oggi.year()));
            piuAlto.Open();
            const int alto = piuAlto.Eof() ? 0 : piuAlto.Fields(1).AsString().left(5).toInt();
            piuAlto.Close();
            lettura.Commit();
            numero.SetParam("N", QString::number(alto + 1).rightJustified(5, '0'));
            numero.SetParam("ID", id);
            numero.ExecSQL();
            tr.CommitRetaining();
            guardiaLeggi.Open();
            benchmark::DoNotOptimize(guardiaLeggi.Fields(0).AsInt64() == prima);
            guardiaLeggi.Close();
            int n = 0;
            for (const Riga &r : righe()) {
                riga.SetParam("ID", id);
                riga.SetParam("N", ++n);
                riga.SetParam("Q", r.quantita);
                riga.SetParam("D", QStringLiteral("Prestazione"));
                riga.SetParam("P", r.prezzo);
                riga.SetParam("I", r.importo);
                riga.SetParam("A", r.aliquota);
                riga.ExecSQL();
            }
            Importo imponibile[3], aliquota[3], imposta[3], somma, totale;
            gruppi.SetParam("ID", id);
            int g = 0;
            for (gruppi.Open(); !gruppi.Eof() && g < 3; gruppi.Next(), ++g) {
                aliquota[g] = gruppi.Fields(0).AsImporto();
                imponibile[g] = gruppi.Fields(1).AsImporto();
                imposta[g] = imponibile[g].Percentuale(aliquota[g]).Arrotondato(2);
                somma += imponibile[g];
                totale += imponibile[g] + imposta[g];
            }
            gruppi.Close();
            totali.SetParam("ID", id);
            totali.SetParam("SOMMA", somma);
            totali.SetParam("TOTALE", totale);
            for (int i = 0; i < 3; ++i) {
                totali.SetParam(QStringLiteral("I%1").arg(i + 1), imponibile[i]);
                totali.SetParam(QStringLiteral("A%1").arg(i + 1), aliquota[i]);
                totali.SetParam(QStringLiteral("T%1").arg(i + 1), imposta[i]);
            }
            totali.ExecSQL();
            tr.CommitRetaining();
        }
        state.SetIterationTime(t.elapsed() / 1000.0);
        tr.Commit();
        db.Close();
        if (!numerazioneCompleta(inst.archivio))
            state.SkipWithError("documenti o numeri mancanti");
    }
    state.counters["documenti"] = documenti;
}
BENCHMARK(BM_Documenti_NudoConNumerazione)
    ->ArgName("scrittureForzate")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<3>);

// The same headers and rows by bare prepared inserts: identifiers from the
// generator, numbers and totals worked out beforehand, one commit per document.
void BM_Documenti_InserimentoNudo(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    // the totals of the ten rows, as the data module writes them
    Importo imponibile[3], imposta[3], somma;
    for (const Riga &r : righe()) {
        const int g = r.aliquota == Importo::DaInteri(22) ? 0 : r.aliquota == Importo::DaInteri(10) ? 1 : 2;
        imponibile[g] += r.importo;
        somma += r.importo;
    }
    Importo totale = somma;
    for (int g = 0; g < 2; ++g) {
        imposta[g] = imponibile[g].Percentuale(g == 0 ? Importo::DaInteri(22) : Importo::DaInteri(10)).Arrotondato(2);
        totale += imposta[g];
    }
    for (auto _ : state) {
        Installazione inst(state.range(0) != 0);
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        IBTransaction tr(nullptr, &db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        IBQuery gen(nullptr, &db, &tr);
        gen.SQL = {"SELECT GEN_ID(IDFATTURECOUNTER, 1) FROM RDB$DATABASE"};
        IBQuery testata(nullptr, &db, &tr);
        testata.SQL = {"INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, PUNTEGGIO, FLAG2, FLAG3, OP1, "
                       "PAGAMENTO, BOLLOVIRTUALE, TOTALEIMPORTI, TOTALEFATTURA, IMPONIBILE1, IMPONIBILE2, "
                       "IMPONIBILE3, ALIQUOTA1, ALIQUOTA2, IMPOSTA1, IMPOSTA2) VALUES (:ID, :DATA, :N, 'STD UNO', 2, "
                       "0, 0, 0, 1, 0, 0, :SOMMA, :TOTALE, :I1, :I2, :I3, 22, 10, :T1, :T2)"};
        IBQuery riga(nullptr, &db, &tr);
        riga.SQL = {"INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                    "ALIQUOTAIVA) VALUES (:ID, :N, :Q, :D, :P, :I, :A)"};
        tr.StartTransaction();
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < documenti; ++k) {
            gen.Open();
            const qint64 id = gen.Fields(0).AsInt64();
            gen.Close();
            testata.SetParam("ID", id);
            testata.SetParam("DATA", oggi);
            testata.SetParam("N", QString::number(giaNelAnno + k + 1).rightJustified(5, '0'));
            testata.SetParam("SOMMA", somma);
            testata.SetParam("TOTALE", totale);
            testata.SetParam("I1", imponibile[0]);
            testata.SetParam("I2", imponibile[1]);
            testata.SetParam("I3", imponibile[2]);
            testata.SetParam("T1", imposta[0]);
            testata.SetParam("T2", imposta[1]);
            testata.ExecSQL();
            int n = 0;
            for (const Riga &r : righe()) {
                riga.SetParam("ID", id);
                riga.SetParam("N", ++n);
                riga.SetParam("Q", r.quantita);
                riga.SetParam("D", QStringLiteral("Prestazione"));
                riga.SetParam("P", r.prezzo);
                riga.SetParam("I", r.importo);
                riga.SetParam("A", r.aliquota);
                riga.ExecSQL();
            }
            tr.CommitRetaining();
        }
        state.SetIterationTime(t.elapsed() / 1000.0);
        tr.Commit();
        db.Close();
        if (!numerazioneCompleta(inst.archivio))
            state.SkipWithError("documenti o numeri mancanti");
    }
    state.counters["documenti"] = documenti;
}
BENCHMARK(BM_Documenti_InserimentoNudo)
    ->ArgName("scrittureForzate")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<3>);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(argc, argv, [] { g_modello = std::make_unique<Modello>(); }, [] { g_modello.reset(); });
}
