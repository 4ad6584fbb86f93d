// Loading a cadastral-code file of 8,000 lines into CFCODICICATASTALI as the
// fiscal-code dialog does (the progress window shown, the table emptied and
// every line written by UPDATE OR INSERT in one transaction of its own).
// Beside it, in the same run, the bare prepared UPDATE OR INSERT of the same
// rows in one transaction, the file read beforehand. Both start from a table
// that holds the same 8,000 rows, so each replaces a full table.
//
// Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_catastali
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <vector>

#include "AvvioBench.h"

#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "patients/ProponiCFForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

const int righe = Dimensione(8000);

// The line of municipality n: code, province, name (some with an apostrophe or an accent).
QString riga(int n)
{
    return QString("%1%2;%3;%4 %5")
        .arg(QChar('A' + n % 26))
        .arg(n % 1000, 3, 10, QChar('0'))
        .arg(QString("P%1").arg(n % 107, 2, 10, QChar('0')))
        .arg(n % 5 == 0   ? QString("SANT'ANGELO")
             : n % 7 == 0 ? QString::fromUtf8("CITTÀ")
                          : QString("COMUNE"))
        .arg(n);
}

// Users database, main archive with the table already loaded, and the file.
struct Installazione {
    QTemporaryDir dir;
    QString archivio, file;
    Installazione()
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        esegui(db, "CREATE TABLE CFCODICICATASTALI(COMUNE VARCHAR(100), PROVINCIA VARCHAR(5), "
                   "CODICECATASTALE VARCHAR(4), CONSTRAINT CFCODICICATASTALI_PK PRIMARY KEY(COMUNE,PROVINCIA,"
                   "CODICECATASTALE))");
        db.Close();

        file = c + "temp/catastali.txt";
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray testo = "Codice;Provincia;Comune\r\n";
        for (int n = 0; n < righe; ++n)
            testo += riga(n).toUtf8() + "\r\n";
        f.write(testo);
        f.close();

        PreparaUtenti(c, archivio);
    }
};

Installazione &installazione()
{
    static Installazione inst;
    return inst;
}

qint64 contaRighe(const QString &archivio)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*) FROM CFCODICICATASTALI"};
    q.Open();
    const qint64 n = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    db.Close();
    return n;
}

void BM_CaricoDialogo(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    auto contesto = std::make_unique<ContestoFinestra>(1);
    TProponiCFForm dlg(nullptr, contesto->CellaDataModule);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        dlg.CaricaCodiciCatastali(inst.file);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    if (contaRighe(inst.archivio) != righe)
        state.SkipWithError("righe mancanti");
    state.counters["righe"] = righe;
}
BENCHMARK(BM_CaricoDialogo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The bare statement: the same rows, prepared once, one transaction.
void BM_UpdateOrInsertNudo(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    Installazione &inst = installazione();
    std::vector<std::array<QString, 3>> valori;
    for (int n = 0; n < righe; ++n) {
        const QStringList c = riga(n).split(';');
        QString comune = c[2];
        valori.push_back({c[0], c[1], comune.replace('\'', QChar(0xB4))});
    }
    IBDatabase db;
    db.DatabaseName = inst.archivio;
    db.Open();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TransazionePropria tr(nullptr, &db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        tr.StartTransaction();
        IBQuery svuota(nullptr, &db, &tr);
        svuota.SQL = {"DELETE FROM CFCODICICATASTALI"};
        svuota.ExecSQL();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"UPDATE OR INSERT INTO CFCODICICATASTALI(COMUNE,PROVINCIA,CODICECATASTALE)",
                 "VALUES(:COMUNE,:PROVINCIA,:CODICECATASTALE)"};
        for (const auto &v : valori) {
            q.SetParam("CODICECATASTALE", v[0]);
            q.SetParam("PROVINCIA", v[1]);
            q.SetParam("COMUNE", v[2]);
            q.ExecSQL();
        }
        q.Close();
        tr.Commit();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    db.Close();
    if (contaRighe(inst.archivio) != righe)
        state.SkipWithError("righe mancanti");
    state.counters["righe"] = righe;
}
BENCHMARK(BM_UpdateOrInsertNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv); }
