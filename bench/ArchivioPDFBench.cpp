// Registering the PDF copy of printed invoices in an archive whose DOCESTERNI
// holds 500,000 files (each with its link in DOCESTERNICOLL), spread over
// 2,000 dated folders. Each round registers 200 invoices of one day, each as
// the print window does before writing its copy (AbilitaGeneraPDF: the
// settings, the base folder, the document's date and number, the dated
// folders, the file's row and its link, one commit per document; the window
// itself made outside the measure). Beside it, in the same run, the bare
// client (Firebird OO API, statements prepared once) doing the same reads and
// writes per document: the document's date and number, the file looked up by
// folder and name, the generator, the INSERT of the row and of its link, the
// commit. The rows a round adds are deleted before the next. Forced writes
// on; each the minimum of 5 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_archivio_pdf
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "document_data/TipiDocumento.h"
#include "document_output/StFattureForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

const int fileEsistenti = Dimensione(500000);
const int cartelle = Dimensione(2000);
const int documenti = Dimensione(200);
const QDate giorno(2025, 6, 2);

struct Ambiente {
    QTemporaryDir dir;
    QString archivio, base;
    std::unique_ptr<ContestoFinestra> contesto;
    double minimoNostro = 0, minimoNudo = 0;

    Ambiente()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "pdf"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        base = c + "pdf";
        IBDatabase db;
        CreaArchivio(db, archivio);
        db.Close();
        nudo::ScrittureForzate(archivio, false); // laid out without, measured with
        db.Open();
        // the files of the 2,000 days before the measured one, 250 a day
        esegui(db, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN "
                       "D = DATEADD(-1 - MOD(:I, %2) DAY TO DATE '%3'); "
                       "INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, DATAORAINSERIMENTO, "
                       "OPERATOREINSERIMENTO, TIPO) VALUES (:I, '1', '%4/' || EXTRACT(YEAR FROM :D) || '/' || "
                       "LPAD(EXTRACT(MONTH FROM :D), 2, '0') || '/' || LPAD(EXTRACT(DAY FROM :D), 2, '0') || '/', "
                       "LPAD(:I / %2 + 1, 5, '0') || '.pdf', CAST(:D AS TIMESTAMP), 1, 2); "
                       "INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, RIFCOLLEGAMENTO) "
                       "VALUES (:I, :I, 1, 'Fatture', :I + %5); I = I + 1; END END")
                       .arg(fileEsistenti)
                       .arg(cartelle)
                       .arg(giorno.toString(Qt::ISODate), base)
                       .arg(documenti));
        esegui(db, QStringLiteral("SET GENERATOR IDDOCESTERNICOUNTER TO %1").arg(fileEsistenti));
        esegui(db, QStringLiteral("SET GENERATOR IDDOCESTERNICOLLCOUNTER TO %1").arg(fileEsistenti));
        // the measured day's invoices, not yet archived
        esegui(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOIVA) VALUES (:I, DATE '%2', "
                                  "LPAD(:I, 5, '0'), 0); I = I + 1; END END")
                       .arg(documenti)
                       .arg(giorno.toString(Qt::ISODate)));
        esegui(db, "INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (1, 'PDF', '" + base + "')");
        esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'AbilitaGenPDFFatture', '1')");
        esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (2, 'DirBasePDFFatture', '1')");
        // indexes made on empty tables keep their empty-table statistics until recomputed
        QStringList indici;
        {
            TransazionePropria tr(nullptr, &db);
            IBQuery q(nullptr, &db, &tr);
            q.SQL = {"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                     "('DOCESTERNI', 'DOCESTERNICOLL', 'FATTURE')"};
            for (q.Open(); !q.Eof(); q.Next())
                indici << q.Fields(0).AsString();
            q.Close();
            tr.Commit();
        }
        for (const QString &i : indici)
            esegui(db, "SET STATISTICS INDEX " + i);
        db.Close();
        nudo::ScrittureForzate(archivio, true);
        PreparaUtenti(c, archivio);
        contesto = std::make_unique<ContestoFinestra>(1);
    }

    IBDatabase *Db() const { return (*contesto->CellaDataModule)->TabX()->IBDatabase1(); }

    QString Cartella() const { return base + giorno.toString(QStringLiteral("/yyyy/MM/dd/")); }

    // The rows a round added, gone; the files of the day counted before.
    void Svuota()
    {
        esegui(*Db(), QStringLiteral("DELETE FROM DOCESTERNICOLL WHERE IDDOCESTERNO > %1").arg(fileEsistenti));
        esegui(*Db(), QStringLiteral("DELETE FROM DOCESTERNI WHERE ID > %1").arg(fileEsistenti));
    }

    // Every document of the round registered once, with its link.
    bool Registrati()
    {
        TransazionePropria tr(nullptr, Db());
        IBQuery q(nullptr, Db(), &tr);
        q.SQL = {"SELECT COUNT(*), COUNT(DISTINCT C.RIFCOLLEGAMENTO), MIN(F.PERCORSOPARZIALE), MAX(F.PERCORSOPARZIALE) "
                 "FROM DOCESTERNI F JOIN DOCESTERNICOLL C ON C.IDDOCESTERNO = F.ID WHERE F.ID > :N"};
        q.SetParam("N", fileEsistenti);
        q.Open();
        const bool ok = q.Fields(0).AsInteger() == documenti && q.Fields(1).AsInteger() == documenti &&
                        q.Fields(2).AsString() == Cartella() && q.Fields(3).AsString() == Cartella();
        q.Close();
        tr.Commit();
        return ok;
    }
};

std::unique_ptr<Ambiente> g_ambiente;

double secondi(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// ---------------------------------------------------------------- ours

void BM_ArchivioPDF_Registra(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    for (auto _ : state) {
        a.Svuota();
        // each document's window made and closed outside the measure: it lays
        // out its print tables
        bool ok = true;
        double tempo = 0;
        for (int k = 1; k <= documenti; ++k) {
            auto f =
                std::make_unique<TStFattureForm>(nullptr, a.contesto->CellaDataModule, QString::number(k), TipoFattura);
            QString percorso;
            QElapsedTimer t;
            t.start();
            ok = f->AbilitaGeneraPDF(percorso) && ok;
            tempo += secondi(t);
            f->EliminaTabelle();
        }
        if (!ok || !a.Registrati()) {
            state.SkipWithError("documenti non registrati");
            break;
        }
        state.SetIterationTime(tempo);
        if (a.minimoNostro == 0 || tempo < a.minimoNostro)
            a.minimoNostro = tempo;
    }
    state.counters["documenti"] = documenti;
}
BENCHMARK(BM_ArchivioPDF_Registra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<5>);

// ---------------------------------------------------------------- bare

// Whether a statement's single row came; the row read into `r`.
bool leggi(nudo::Attacco &a, Firebird::ITransaction *tr, Firebird::IStatement *s, nudo::Messaggio &m, nudo::Riga &r)
{
    Firebird::IResultSet *rs = s->openCursor(&a.st, tr, m.Meta(), m.Dati(), r.Meta(), 0);
    const bool c = rs->fetchNext(&a.st, r.Dati()) == Firebird::IStatus::RESULT_OK;
    rs->close(&a.st);
    return c;
}

void BM_ArchivioPDF_RegistraNudo(benchmark::State &state)
{
    using namespace Firebird;
    Ambiente &a = *g_ambiente;
    const QByteArray cartella = a.Cartella().toUtf8();
    for (auto _ : state) {
        a.Svuota();
        double tempo = 0;
        try {
            nudo::Attacco att(a.archivio);
            ITransaction *prep = att.Inizia();
            IStatement *doc = att.Prepara(prep, "SELECT DATAFATTURA, NFATTURA FROM FATTURE WHERE ID = ?");
            IStatement *cerca =
                att.Prepara(prep, "SELECT ID FROM DOCESTERNI WHERE PERCORSOPARZIALE = ? AND NOMEFILE = ?");
            IStatement *gen = att.Prepara(prep, "SELECT GEN_ID(IDDOCESTERNICOUNTER, 1) FROM RDB$DATABASE");
            IStatement *file =
                att.Prepara(prep, "INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, "
                                  "DATAORAINSERIMENTO, OPERATOREINSERIMENTO, TIPO) VALUES (?, ?, ?, ?, ?, ?, 2)");
            IStatement *coll =
                att.Prepara(prep, "INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, "
                                  "RIFCOLLEGAMENTO) VALUES (GEN_ID(IDDOCESTERNICOLLCOUNTER, 1), ?, 1, ?, ?)");
            prep->commit(&att.st);
            nudo::Messaggio mDoc(att, doc), mCerca(att, cerca), mGen(att, gen), mFile(att, file), mColl(att, coll);
            nudo::Riga rDoc(att, doc), rCerca(att, cerca), rGen(att, gen);
            QElapsedTimer t;
            t.start();
            for (int k = 1; k <= documenti; ++k) {
                ITransaction *tr = att.Inizia();
                mDoc.Intero(0, k);
                if (!leggi(att, tr, doc, mDoc, rDoc) || rDoc.Data(0) != giorno)
                    throw std::runtime_error("documento mancante");
                const QByteArray nome = rDoc.Testo(1).trimmed() + ".pdf";
                mCerca.Testo(0, cartella);
                mCerca.Testo(1, nome);
                if (leggi(att, tr, cerca, mCerca, rCerca))
                    throw std::runtime_error("file già registrato");
                leggi(att, tr, gen, mGen, rGen);
                const qint64 id = rGen.Intero(0);
                mFile.Intero(0, id);
                mFile.Testo(1, "1");
                mFile.Testo(2, cartella);
                mFile.Testo(3, nome);
                mFile.Istante(4, QDateTime::currentDateTime());
                mFile.Intero(5, 1);
                file->execute(&att.st, tr, mFile.Meta(), mFile.Dati(), nullptr, nullptr);
                mColl.Intero(0, id);
                mColl.Testo(1, "Fatture");
                mColl.Testo(2, QByteArray::number(k));
                coll->execute(&att.st, tr, mColl.Meta(), mColl.Dati(), nullptr, nullptr);
                tr->commit(&att.st);
            }
            tempo = secondi(t);
            for (IStatement *s : {doc, cerca, gen, file, coll})
                s->free(&att.st);
        } catch (const FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        if (!a.Registrati()) {
            state.SkipWithError("documenti non registrati");
            break;
        }
        state.SetIterationTime(tempo);
        if (a.minimoNudo == 0 || tempo < a.minimoNudo)
            a.minimoNudo = tempo;
    }
    state.counters["documenti"] = documenti;
}
BENCHMARK(BM_ArchivioPDF_RegistraNudo)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<5>);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] {
            const Ambiente &a = *g_ambiente;
            if (a.minimoNostro > 0 && a.minimoNudo > 0)
                std::printf("registrazione / SELECT e INSERT nudi: %.2f (%.1f ms / %.1f ms, %d documenti su %d file)\n",
                            a.minimoNostro / a.minimoNudo, a.minimoNostro * 1e3, a.minimoNudo * 1e3, documenti,
                            fileEsistenti);
            g_ambiente.reset();
        });
}
