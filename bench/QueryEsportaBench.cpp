// The export of a 200,000-row, 10-column answer from the Firebird query
// window ("&Esporta", the dialog confirmed, up to the end message): as a
// separated text file and as a workbook. Beside each, the bare SELECT of the
// same rows written with plain file writes, and with libxlsxwriter's own loop.
// Same run; each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_query_esporta
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>
#include <xlsxwriter.h>

#include "AvvioBench.h"

#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "query/EsportaQuery.h"
#include "query/QueryForm.h"

using namespace curavel;

namespace {

constexpr int righe = 200000;

struct Ambiente {
    QTemporaryDir dir;
    QString cartella, archivio;
    IBDatabase db;
    IBTransaction tr{nullptr, &db};
    std::unique_ptr<TIBLQueryForm> finestra;

    Ambiente()
    {
        cartella = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "esporta"})
            QDir().mkpath(cartella + s);
        archivio = cartella + "dati/archivio.fdb";
        {
            IBDatabase crea;
            CreaArchivio(crea, archivio);
            esegui(crea, "CREATE TABLE BENCHESP (ID INTEGER NOT NULL PRIMARY KEY, CODICE VARCHAR(10), "
                         "COGNOME VARCHAR(40), NOME VARCHAR(30), CITTA VARCHAR(30), PROV CHAR(2), "
                         "DATANASCITA DATE, IMPORTO DOUBLE PRECISION, QUANTITA INTEGER, NOTE VARCHAR(60))");
            IBTransaction t(nullptr, &crea);
            IBQuery q(nullptr, &crea, &t);
            q.SQL = {"INSERT INTO BENCHESP VALUES (:ID, :CODICE, :COGNOME, :NOME, :CITTA, 'MI', :DATA, :IMPORTO, "
                     ":QUANTITA, :NOTE)"};
            for (int i = 1; i <= righe; ++i) {
                q.SetParam("ID", i);
                q.SetParam("CODICE", QStringLiteral("C%1").arg(i, 8, 10, QChar('0')));
                q.SetParam("COGNOME", QStringLiteral("COGNOME %1").arg(i));
                q.SetParam("NOME", QStringLiteral("NOME %1").arg(i % 997));
                q.SetParam("CITTA", QStringLiteral("MILANO"));
                q.SetParam("DATA", QDate(1950, 1, 1).addDays(i % 20000));
                q.SetParam("IMPORTO", (i % 10000) / 4.0);
                q.SetParam("QUANTITA", i % 50);
                q.SetParam("NOTE", QStringLiteral("nota della riga %1").arg(i));
                q.ExecSQL();
            }
            t.Commit();
            crea.Close();
        }
        PreparaUtenti(cartella, archivio);
        db.DatabaseName = archivio;
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::Read, OpzioneTransazione::NoWait};
        db.SetDefaultTransaction(&tr);
        db.Open();
        finestra = std::make_unique<TIBLQueryForm>(nullptr, "BENCHESP", cartella + "bin/", cartella + "temp/",
                                                   "STUDIO", &db, 0);
        InstallaStrumentiEsporta();
        finestra->show();
        finestra->ButtonEseguiInterrogazione->click();
    }
    ~Ambiente()
    {
        finestra.reset();
        db.Close();
    }
};

std::unique_ptr<Ambiente> g_ambiente;

void esporta(benchmark::State &state, int tipo, const QString &nome, const QString &fine)
{
    TIBLQueryForm *f = g_ambiente->finestra.get();
    const QString file = g_ambiente->cartella + "esporta/" + nome;
    for (auto _ : state) {
        CopioneDialoghi copione;
        copione.Modale("QIBEspForm", [&](QDialog *d) {
            auto *e = static_cast<TQIBEspForm *>(d);
            e->RadioGroupTipo->Voce(tipo)->click();
            e->EditDirectory->setText(g_ambiente->cartella + "esporta/");
            e->EditNomeFile->setText(nome);
            e->OKButton->click();
            return e->Esito;
        });
        copione.Messaggio(fine);
        f->ButtonEsporta->click();
        if (!copione.Errori().isEmpty() || !QFile::exists(file)) {
            state.SkipWithError(("export non riuscito: " + copione.Errori().join("; ")).toStdString().c_str());
            break;
        }
    }
    state.counters["righe"] = righe;
}

void BM_Esporta_Testo(benchmark::State &state) { esporta(state, 0, "ESPORTA.TXT", MsgExportFileTerminato); }
BENCHMARK(BM_Esporta_Testo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same SELECT, its values joined by ";" and written to a plain file.
void BM_Esporta_TestoNudo(benchmark::State &state)
{
    const QString file = g_ambiente->cartella + "esporta/nudo.txt";
    for (auto _ : state) {
        IBTransaction tr(nullptr, &g_ambiente->db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::Read, OpzioneTransazione::NoWait};
        IBQuery q(nullptr, &g_ambiente->db, &tr);
        q.SQL = {"SELECT * FROM BENCHESP"};
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("file non scritto");
            break;
        }
        QByteArray buffer;
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList valori;
            for (int c = 0; c < q.FieldCount(); ++c)
                valori << TModelloQuery::Testo(q.Fields(c).Value());
            buffer += valori.join(';').toLatin1() + "\r\n";
            if (buffer.size() > (1 << 16)) {
                out.write(buffer);
                buffer.clear();
            }
        }
        out.write(buffer);
        q.Close();
        tr.Commit();
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_Esporta_TestoNudo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Esporta_Cartella(benchmark::State &state) { esporta(state, 3, "ESPORTA.xlsx", MsgExportExcelTerminato); }
BENCHMARK(BM_Esporta_Cartella)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same SELECT written by libxlsxwriter's own loop.
void BM_Esporta_CartellaNuda(benchmark::State &state)
{
    const QByteArray file = QFile::encodeName(g_ambiente->cartella + "esporta/nudo.xlsx");
    for (auto _ : state) {
        IBTransaction tr(nullptr, &g_ambiente->db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::Read, OpzioneTransazione::NoWait};
        IBQuery q(nullptr, &g_ambiente->db, &tr);
        q.SQL = {"SELECT * FROM BENCHESP"};
        lxw_workbook_options opzioni{};
        opzioni.constant_memory = LXW_TRUE;
        lxw_workbook *wb = workbook_new_opt(file.constData(), &opzioni);
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        q.Open();
        for (int c = 0; c < q.FieldCount(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), q.Fields(c).FieldName().toUtf8().constData(), nullptr);
        lxw_row_t r = 1;
        for (; !q.Eof(); q.Next(), ++r)
            for (int c = 0; c < q.FieldCount(); ++c) {
                const QVariant v = q.Fields(c).Value();
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                    worksheet_write_number(ws, r, lxw_col_t(c), v.toDouble(), nullptr);
                else
                    worksheet_write_string(ws, r, lxw_col_t(c), TModelloQuery::Testo(v).toUtf8().constData(),
                                           nullptr);
            }
        workbook_close(wb);
        q.Close();
        tr.Commit();
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_Esporta_CartellaNuda)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] { g_ambiente.reset(); });
}
