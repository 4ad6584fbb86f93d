// Printing an answer of 10,000 rows and 8 columns with totals to PDF, in one
// run beside what a Qt developer would write instead:
//  - ours: the generated project written, then the record-by-record print
//    through the report library (fields declared per record, pages laid
//    out, the PDF drawn) chosen as a PDF file in its options dialog;
//  - the peer: QPdfWriter drawing the same rows as a plain framed table,
//    8 cells a row, paged by hand, with the totals row at the end.
// Goal: within 2x. Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query_report
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "AvvioBench.h"

#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"
#include "query/StampaListe.h"

using namespace curavel;

namespace {

const int righeArchivio = Dimensione(10000);

QTemporaryDir *g_dir = nullptr;
IBDatabase *g_db = nullptr;

void prepara()
{
    g_dir = new QTemporaryDir;
    g_db = new IBDatabase;
    CreaArchivio(*g_db, g_dir->filePath("archivio.fdb"));
    esegui(*g_db, "CREATE TABLE QSTA (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE, COGNOME VARCHAR(30), "
                  "NOME VARCHAR(20), CODICEPROF VARCHAR(10), IMPORTO NUMERIC(15,2), SEDUTE INTEGER, NOTE VARCHAR(20))");
    esegui(*g_db, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO QSTA VALUES (:I, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01'), "
                          "'COGNOME ' || MOD(:I, 997), 'NOME ' || MOD(:I, 31), 'P' || MOD(:I, 100), "
                          "MOD(:I * 7, 300) + 0.25, MOD(:I, 9), 'NOTA ' || :I); I = I + 1; END END")
                      .arg(righeArchivio));
    // the report library beside the program
    const QString bin = QStringLiteral(CURAVEL_BUILD_DIR) + "/";
    ImpostaCartellaProgramma(bin);
}

void chiudi()
{
    if (g_db)
        g_db->Close();
    delete g_db;
    delete g_dir;
}

void BM_StampaRisposta_Nostra(benchmark::State &state)
{
    TransazionePropria chiamante(nullptr, g_db);
    chiamante.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    const QString cartella = g_dir->path() + '/';
    const QString pdf = cartella + "nostra.pdf";
    for (auto _ : state) {
        CopioneDialoghi copione;
        copione.Modale("IBLQueryForm", [&](QDialog *d) {
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            f->findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"))->click();
            f->Motore()->ImpostaCodice(f->IndiceCampoRisposta("IMPORTO"), 11);
            f->Motore()->ImpostaCodice(f->IndiceCampoRisposta("SEDUTE"), 10);
            f->UltimaStampa().ProgettoReportAttuale = false;
            const QString progetto = FileProgettoGenerato();
            CreaFileLSTAvanzato(*f, progetto, true, FontStampa{});
            OpzioniStampaLista o;
            o.Titolo = "Elenco";
            o.Orizzontale = true;
            copione.Modale("OpzioniStampaLista", [&](QDialog *op) {
                op->findChild<QRadioButton *>("RadioPDF")->setChecked(true);
                op->findChild<QLineEdit *>("EditFilePDF")->setText(pdf);
                return int(QDialog::Accepted);
            });
            StampaReportLstAvanzato(*f, 512, progetto, o);
            f->findChild<QPushButton *>(QStringLiteral("ButtonRitornaQuery"))->click();
            f->findChild<QPushButton *>(QStringLiteral("ButtonChiudi"))->click();
            return int(mrOk);
        });
        ApriQueryIBConnessione("QSTA", &chiamante, g_db, cartella, cartella, "STUDIO", false, {}, 0);
        if (QFileInfo(pdf).size() == 0) {
            state.SkipWithError("PDF non scritto");
            break;
        }
    }
    state.counters["righe"] = righeArchivio;
}
BENCHMARK(BM_StampaRisposta_Nostra)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same rows read with a bare SELECT and drawn by QPdfWriter as a framed table.
void BM_StampaRisposta_QPdfWriter(benchmark::State &state)
{
    const QString pdf = g_dir->path() + "/peer.pdf";
    for (auto _ : state) {
        TransazionePropria tr(nullptr, g_db);
        IBQuery q(nullptr, g_db, &tr);
        q.SQL = {"SELECT * FROM QSTA"};
        q.Open();
        QPdfWriter w(pdf);
        w.setResolution(300);
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                    QPageLayout::Millimeter));
        QPainter p(&w);
        p.setFont(QFont("Arial", 12));
        const double mm = w.resolution() / 25.4;
        const double alto = 6 * mm, largo = 30 * mm;
        const double fondo = w.height();
        double y = 0, totale = 0, sedute = 0;
        for (; !q.Eof(); q.Next()) {
            if (y + alto > fondo) {
                w.newPage();
                y = 0;
            }
            for (int c = 0; c < 8; ++c) {
                const QRectF r(c * largo, y, largo, alto);
                p.drawRect(r);
                p.drawText(r.adjusted(mm, 0, -mm, 0), Qt::AlignVCenter, q.Fields(c).AsString());
            }
            totale += q.Fields(5).AsFloat();
            sedute += q.Fields(6).AsFloat();
            y += alto;
        }
        p.drawText(QRectF(5 * largo, y, largo, alto), FormatiLibreria().FormatImporto(totale));
        p.drawText(QRectF(6 * largo, y, largo, alto), FormatiLibreria().FormatImporto(sedute, 0));
        p.end();
        tr.Commit();
    }
    state.counters["righe"] = righeArchivio;
}
BENCHMARK(BM_StampaRisposta_QPdfWriter)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
