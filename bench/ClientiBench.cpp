// The clients registry over 200,000 clients, opened positioned on one client
// as the agenda's "F5 Ed. cliente" opens it (the window built on the agenda's
// data module, its list opened, SettaPerModalitaEsterna on the code), beside
// the bare Firebird fetch of the same statement's rows up to that client. The
// client sits three quarters down the list. Same run, each the minimum of 9
// rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_clienti
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "patients/ClientiForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

const int clienti = Dimensione(200000);
// three quarters down the registry
const QString cercato = QString::number(clienti * 3 / 4).rightJustified(7, QLatin1Char('0'));

struct Installazione {
    QTemporaryDir dir;
    QString archivio;
    QByteArray sql; // the registry's own statement, for the bare fetch
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        esegui(db, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, INDIRIZZO, CAP, CITTA, PROVINCIA, CF, "
                       "TELEFONO, TELCEL, DATANASCITA, SESSO, INVIATODA, DATIINCOMPLETI, CONSENSO1RICHIAMI, "
                       "CONSENSO2AVVISOVISITE, CONSENSO3VARIE, NOTE) VALUES (LPAD(:I, 7, '0'), 'ROSSI MARIO ' || :I, "
                       "'ROSSI', 'MARIO ' || :I, 'VIA ROMA ' || :I, '36100', 'VICENZA', 'VI', 'RSSMRA80A01L840X', "
                       "'0444 ' || :I, '333 ' || :I, DATEADD(MOD(:I, 20000) DAY TO DATE '1940-01-01'), 'M', '0', '0', "
                       "'1', '1', '0', IIF(MOD(:I, 5) = 0, 'Nota del cliente ' || :I, NULL)); I = I + 1; END END")
                       .arg(clienti));
        db.Close();
        PreparaUtenti(c, archivio);
    }
};

Installazione &installazione()
{
    static Installazione inst;
    return inst;
}

// The registry as the agenda's F5 opens it, on the agenda's (already open) data module.
void BM_RegistroPosizionato(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    auto contesto = std::make_unique<ContestoFinestra>(1);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto f = std::make_unique<TClientiForm>(nullptr, contesto->CellaDataModule);
        f->SettaPerModalitaEsterna(cercato);
        const double tempo = double(t.nsecsElapsed()) / 1e9;
        if (f->CodiceRiga() != cercato) {
            state.SkipWithError("cliente non trovato");
            break;
        }
        // the statement as it ran, its values written in: the list opens on the
        // client's row, and the bare fetch reads the same rows
        inst.sql = f->findChild<IBQuery *>(QStringLiteral("QueryClienti"))->TestoConValori().toUtf8();
        f.reset();
        state.SetIterationTime(tempo);
    }
    state.counters["clienti"] = clienti;
}
BENCHMARK(BM_RegistroPosizionato)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The bare fetch of the registry's statement, row by row up to the client, on an open attachment.
void BM_FetchNudo(benchmark::State &state)
{
    using namespace Firebird;
    Installazione &inst = installazione();
    if (inst.sql.isEmpty()) {
        state.SkipWithError("il registro non ha dato la sua istruzione");
        return;
    }
    try {
        nudo::Attacco a(inst.archivio);
        const QByteArray chiave = cercato.toLatin1();
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            ITransaction *tr = a.Inizia();
            IStatement *s = a.Prepara(tr, inst.sql.constData());
            IMessageMetadata *meta = s->getOutputMetadata(&a.st);
            std::string buf(meta->getMessageLength(&a.st), '\0');
            const unsigned offset = meta->getOffset(&a.st, 0); // CODICE, a VARCHAR: length, then text
            IResultSet *rs = s->openCursor(&a.st, tr, nullptr, nullptr, meta, 0);
            int righe = 0;
            bool trovato = false;
            while (rs->fetchNext(&a.st, buf.data()) == IStatus::RESULT_OK) {
                ++righe;
                const char *p = buf.data() + offset;
                const auto n = *reinterpret_cast<const ISC_USHORT *>(p);
                if (n == chiave.size() && std::memcmp(p + 2, chiave.constData(), n) == 0) {
                    trovato = true;
                    break;
                }
            }
            rs->close(&a.st);
            meta->release();
            s->free(&a.st);
            tr->commit(&a.st);
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            if (!trovato) {
                state.SkipWithError("cliente non trovato");
                break;
            }
            state.counters["righe"] = righe;
        }
    } catch (const FbException &e) {
        state.SkipWithError(nudo::Errore(e).c_str());
    }
}
BENCHMARK(BM_FetchNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(argc, argv, [] { installazione(); });
}
