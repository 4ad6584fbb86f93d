// Inserting and numbering invoices in an archive that holds years of them:
// 2019 to 2024 with 15,000 invoices a year and 5,000 so far in 2025, ten rows
// each (about 950,000 rows). Each measured document is opened, numbered and
// inserted under its series' lock (ApriDocumento), given ten rows on the
// window's transaction as the rows frame writes them, totalled in three VAT
// groups and committed once (ChiudiDocumento). Beside it, in the same run, the
// bare peer through the Firebird client's OO API: the year's highest number
// read under the same index, the totals worked out from the rows, header and
// rows inserted, one commit per document. Each round starts from a copy of the
// same archive, with forced writes (the engine's default: every commit waits
// for the disk) and without.
//
// Each the minimum of 3 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_documenti
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <utility>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "document_data/DataModuleDocumenti.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "platform/CalcoliImporto.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

constexpr int primoAnno = 2019, ultimoAnnoPieno = 2024, righePerDocumento = 10;
const int perAnno = Dimensione(15000), giaNelAnno = Dimensione(5000), documenti = Dimensione(2000);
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
                         Importo::DaInteri(n % 3 == 0   ? 22
                                           : n % 3 == 1 ? 10
                                                        : 0)});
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
        CreaDatabase(u);
        EseguiScriptSQL(u, schema("utenti.sql"));
        esegui(u, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'BENCH', 'STUDIO')");
        u.Close();
    }
};
std::unique_ptr<Modello> g_modello;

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
        nudo::ScrittureForzate(archivio, forzate);
        IBDatabase u;
        u.DatabaseName = c + "user/user.fdb";
        u.Open();
        const std::pair<const char *, QString> parametri[] = {{"Archivio Curavel", archivio},
                                                              {"Directory bin", c + "bin/"},
                                                              {"Directory tabelle temporanee", c + "temp/"}};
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
    TransazionePropria tr(nullptr, &db);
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
        IBQuery riga(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
        riga.SQL = {"INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                    "ALIQUOTAIVA) VALUES (:ID, :N, :Q, :D, :P, :I, :A)"};
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < documenti; ++k) {
            QString id;
            if (!d.ApriDocumento(TipoFattura, id, 2, oggi)) {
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
            // totals and one commit for header, rows and totals
            if (!d.ChiudiDocumento(true)) {
                state.SkipWithError("totali o salvataggio falliti");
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

// The same documents by the bare Firebird OO API, as a competent program
// writes them: in one transaction per document, the identifier from the
// generator, the year's highest number read under the same index as ours, the
// totals of the rows worked out in the loop (three VAT groups, the largest
// first, as ours stores them), the header with its totals and its rows
// inserted by prepared statements, one commit.
void BM_Documenti_InserimentoNudo(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    using namespace Firebird;
    const QByteArray anno = QByteArray::number(oggi.year());
    for (auto _ : state) {
        Installazione inst(state.range(0) != 0);
        try {
            nudo::Attacco a(inst.archivio);
            ThrowStatusWrapper &st = a.st;
            const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                         isc_tpb_nowait};
            ITransaction *tr = a.att->startTransaction(&st, sizeof tpb, tpb);
            IStatement *gen = a.Prepara(tr, "SELECT GEN_ID(IDFATTURECOUNTER, 1) FROM RDB$DATABASE");
            IStatement *massimo =
                a.Prepara(tr, "SELECT FIRST 1 NFATTURA FROM FATTURE WHERE "
                              "(COALESCE(ANNONUMERO,EXTRACT(YEAR FROM DATAFATTURA))||NFATTURA STARTING WITH ?) "
                              "ORDER BY COALESCE(ANNONUMERO,EXTRACT(YEAR FROM DATAFATTURA))||NFATTURA DESC");
            IStatement *testata = a.Prepara(
                tr, "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, PUNTEGGIO, FLAG2, FLAG3, OP1, "
                    "PAGAMENTO, BOLLOVIRTUALE, ANNONUMERO, TOTALEIMPORTI, TOTALEFATTURA, IMPORTOIVA, IMPONIBILE1, "
                    "IMPONIBILE2, IMPONIBILE3, ALIQUOTA1, ALIQUOTA2, ALIQUOTA3, IMPOSTA1, IMPOSTA2, IMPOSTA3) "
                    "VALUES (?, ?, ?, 'STD UNO', 2, 0, 0, 0, 1, 0, 0, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            IStatement *riga = a.Prepara(tr, "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, "
                                             "PREZZOUNITARIO, IMPORTO, ALIQUOTAIVA) VALUES (?, ?, ?, ?, ?, ?, ?)");
            tr->commit(&st);
            {
                nudo::Riga id(a, gen), piuAlto(a, massimo);
                nudo::Messaggio pm(a, massimo), pt(a, testata), pr(a, riga);
                pm.Testo(0, anno);
                auto importo = [](nudo::Messaggio &p, unsigned i, Importo v) { p.Intero(i, v.Scalato(p.Scala(i))); };
                auto positivo = [&](nudo::Messaggio &p, unsigned i, Importo v) {
                    if (v > Importo())
                        importo(p, i, v);
                    else
                        p.Nullo(i);
                };
                QElapsedTimer t;
                t.start();
                for (int k = 0; k < documenti; ++k) {
                    tr = a.att->startTransaction(&st, sizeof tpb, tpb);
                    nudo::Leggi(a, tr, gen, nullptr, id, [](nudo::Riga &) { return false; });
                    const qint64 chiave = id.Intero(0);
                    // the next number: the highest's five digits plus one
                    int numero = 1;
                    if (nudo::Leggi(a, tr, massimo, &pm, piuAlto, [](nudo::Riga &) { return false; }) == 1)
                        numero = piuAlto.Testo(0).left(5).toInt() + 1;
                    // the totals of the rows by VAT rate, the largest group first
                    struct Gruppo {
                        Importo aliquota, imponibile;
                    } gruppi[3];
                    int nGruppi = 0;
                    Importo somma;
                    for (const Riga &r : righe()) {
                        int g = 0;
                        while (g < nGruppi && gruppi[g].aliquota != r.aliquota)
                            ++g;
                        if (g == nGruppi)
                            gruppi[nGruppi++] = {r.aliquota, Importo()};
                        gruppi[g].imponibile += r.importo;
                        somma += r.importo;
                    }
                    for (int i = 1; i < nGruppi; ++i)
                        for (int j = i; j > 0 && gruppi[j].imponibile > gruppi[j - 1].imponibile; --j)
                            std::swap(gruppi[j], gruppi[j - 1]);
                    Importo totale;
                    pt.Intero(0, chiave);
                    pt.Data(1, oggi);
                    pt.Testo(2, QByteArray::number(numero).rightJustified(5, '0'));
                    pt.Intero(3, oggi.year());
                    for (int g = 0; g < 3; ++g) {
                        const Importo imponibile = g < nGruppi ? gruppi[g].imponibile : Importo();
                        const Importo aliquota = g < nGruppi ? gruppi[g].aliquota : Importo();
                        const Importo imposta = PercentualeArrotondata(imponibile, aliquota, 2);
                        totale += imponibile + imposta;
                        positivo(pt, 6 + unsigned(g), imponibile.Arrotondato(2));
                        positivo(pt, 9 + unsigned(g), aliquota.Arrotondato(2));
                        positivo(pt, 12 + unsigned(g), imposta);
                    }
                    importo(pt, 4, somma.Arrotondato(2));
                    importo(pt, 5, totale.Arrotondato(2));
                    testata->execute(&st, tr, pt.Meta(), pt.Dati(), nullptr, nullptr);
                    int n = 0;
                    for (const Riga &r : righe()) {
                        pr.Intero(0, chiave);
                        pr.Intero(1, ++n);
                        importo(pr, 2, Importo::DaInteri(r.quantita));
                        pr.Testo(3, "Prestazione");
                        importo(pr, 4, r.prezzo);
                        importo(pr, 5, r.importo);
                        importo(pr, 6, r.aliquota);
                        riga->execute(&st, tr, pr.Meta(), pr.Dati(), nullptr, nullptr);
                    }
                    tr->commit(&st);
                }
                state.SetIterationTime(t.elapsed() / 1000.0);
            }
            for (IStatement *s : {gen, massimo, testata, riga})
                s->free(&st);
        } catch (const FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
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
    return EseguiBenchmark(
        argc, argv, [] { g_modello = std::make_unique<Modello>(); }, [] { g_modello.reset(); });
}
