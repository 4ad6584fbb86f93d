// The paged text tables of a query print, in one run beside pxlib:
//  - ours: "&Stampa" on the Firebird query window showing an answer of
//    20,000 rows of 8 columns (all fetched before the time), the options
//    dialog answered with the simple kind, 50 lines a page and page numbering:
//    the answer written as text lines into TESTATT and RIGHET (23,000 and
//    more rows) through the Paradox layer, the tables held exclusively,
//    written whole and released;
//  - the peer: pxlib alone writing the same rows into two bare tables of the
//    same layout with their primary indexes: no lock, no check, no text
//    rendering, the files written in place.
// Goal: within 1.5x. Each the minimum of 3 rounds (pxlib's writer costs the
// square of the rows: a round takes seconds).
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query_stampa
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <memory>

extern "C" {
#include <paradox.h>
}

#include "AvvioBench.h"

#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/InterfacceLibrerie.h"
#include "platform/Paradox.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"
#include "query/StampaQuery.h"
#include "query/TitStForm.h"

using namespace curavel;

namespace {

const int righeRisposta = Dimensione(20000);

QTemporaryDir *g_dir = nullptr;
IBDatabase *g_db = nullptr;
TIBLQueryForm *g_finestra = nullptr;
// RIGHET's rows of a print (page, line, text) and its pages, for the peer
struct RigaT {
    int pagina;
    double riga;
    QByteArray testo;
};
std::vector<RigaT> g_righe;
int g_pagine = 0;

QString lavoro() { return g_dir->path() + "/lavoro/"; }

void prepara()
{
    g_dir = new QTemporaryDir;
    g_db = new IBDatabase;
    CreaArchivio(*g_db, g_dir->filePath("archivio.fdb"));
    esegui(*g_db, "CREATE TABLE QSTAMPA (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE, COGNOME VARCHAR(30), "
                  "NOME VARCHAR(20), CITTA VARCHAR(20), PREZZO DOUBLE PRECISION, IMPORTO NUMERIC(15,2), "
                  "CODICE VARCHAR(10))");
    esegui(*g_db, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO QSTAMPA VALUES (:I, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01'), "
                          "'COGNOME ' || MOD(:I, 997), 'NOME ' || MOD(:I, 311), 'CITTA ' || MOD(:I, 101), "
                          ":I * 1.25, MOD(:I * 7, 300), 'C' || :I); I = I + 1; END END")
                      .arg(righeRisposta));
    QDir().mkpath(lavoro());
    ImpostaCartellaProgramma(g_dir->path() + '/');
    g_finestra = new TIBLQueryForm(nullptr, "QSTAMPA", g_dir->path() + "/bin/", lavoro(), "STUDIO", g_db, 0);
    g_finestra->show();
    g_finestra->findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"))->click();
    // the answer whole, every row fetched
    g_finestra->ContaRisposta();
    // the price as amounts, as a user groups it (F5)
    g_finestra->Motore()->ImpostaCodice(5, 1);
}

void chiudi()
{
    delete g_finestra;
    if (g_db)
        g_db->Close();
    delete g_db;
    delete g_dir;
}

// "&Stampa", the simple kind at 50 lines a page; the report library is not there.
void BM_TabelleTesto_Nostre(benchmark::State &state)
{
    if (!g_finestra || g_finestra->ContaRisposta() != righeRisposta) {
        state.SkipWithError("risposta mancante");
        return;
    }
    for (auto _ : state) {
        CopioneDialoghi copione;
        copione.Modale("TitStForm", [](QDialog *d) {
            auto *t = static_cast<TTitStForm *>(d);
            t->RadioGroup1->Voce(1)->click();
            t->EditNumeroRigheStQuery->setText("50");
            t->OKBtn->click();
            return int(mrOk);
        });
        // the report library is not there: its message ends the print, after the tables
        copione.MessaggioCon(QString::fromLatin1(LibreriaStampe));
        QElapsedTimer tempo;
        tempo.start();
        g_finestra->findChild<QPushButton *>(QStringLiteral("ButtonStampa"))->click();
        state.SetIterationTime(double(tempo.nsecsElapsed()) / 1e9);
        if (!copione.Errori().isEmpty() || !copione.Esaurito()) {
            state.SkipWithError(qPrintable(copione.Errori().join("; ")));
            return;
        }
    }
    // the rows written, for the peer and the check
    TabellaParadox righe, testata;
    righe.Apri(lavoro() + "STAMPE/TEXT/RIGHET/RIGHET.DB");
    testata.Apri(lavoro() + "STAMPE/TEXT/TESTATT/TESTATT.DB");
    g_righe.clear();
    for (righe.First(); !righe.Eof(); righe.Next())
        g_righe.push_back({righe.Valore("NumeroPagina").toInt(), righe.Valore("NumeroRiga").toDouble(),
                           righe.Testo("Descrizione").toLatin1()});
    g_pagine = testata.RecordCount();
    // 43 data rows a page with the header and the foot
    if (g_pagine != (righeRisposta + 42) / 43 || int(g_righe.size()) != 50 * g_pagine)
        state.SkipWithError("righe della stampa inattese");
    state.counters["righe"] = double(g_righe.size());
    state.counters["pagine"] = g_pagine;
}
BENCHMARK(BM_TabelleTesto_Nostre)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

// pxlib alone: the same pages and lines into bare tables, each with its primary index.
void BM_TabelleTesto_PxlibNudo(benchmark::State &state)
{
    if (g_righe.empty()) {
        state.SkipWithError("nessuna riga da scrivere: manca la stampa");
        return;
    }
    const QString cartella = g_dir->path() + "/nudo";
    QDir().mkpath(cartella);
    struct Campo {
        const char *nome;
        char tipo;
        int lunghezza;
    };
    // a bare table: its fields, its rows in key order, then its primary index
    auto scrivi = [](const QString &db, const std::vector<Campo> &campi, int chiavi,
                     const std::function<void(pxdoc_t *)> &righe) {
        const QString px = QString(db).replace(".DB", ".PX");
        QFile::remove(db);
        QFile::remove(px);
        pxdoc_t *p = PX_new();
        auto *f = static_cast<pxfield_t *>(p->malloc(p, campi.size() * sizeof(pxfield_t), "campi"));
        for (size_t i = 0; i < campi.size(); ++i)
            f[i] = {PX_strdup(p, campi[i].nome), campi[i].tipo, campi[i].lunghezza, 0};
        PX_create_file(p, f, int(campi.size()), QFile::encodeName(db).constData(), pxfFileTypIndexDB);
        PX_set_value(p, "numprimkeys", chiavi);
        PX_set_value(p, "codepage", 1252);
        righe(p);
        PX_close(p);
        PX_delete(p);
        pxdoc_t *d = PX_new(), *i = PX_new();
        PX_open_file(d, QFile::encodeName(db).constData());
        PX_create_file(i, nullptr, 0, QFile::encodeName(px).constData(), pxfFileTypPrimIndex);
        PX_write_primary_index(d, i);
        PX_close(i);
        PX_delete(i);
        PX_close(d);
        PX_delete(d);
    };
    for (auto _ : state) {
        QElapsedTimer tempo;
        tempo.start();
        scrivi(cartella + "/TESTATT.DB", {{"NumeroPagina", pxfShort, 2}}, 1, [](pxdoc_t *p) {
            pxval_t v;
            pxval_t *pv[1] = {&v};
            for (int pagina = 1; pagina <= g_pagine; ++pagina) {
                std::memset(&v, 0, sizeof v);
                v.type = pxfShort;
                v.value.lval = pagina;
                PX_insert_record(p, pv);
            }
        });
        scrivi(cartella + "/RIGHET.DB",
               {{"NumeroPagina", pxfShort, 2},
                {"NumeroRiga", pxfNumber, 8},
                {"TipoRiga", pxfShort, 2},
                {"Descrizione", pxfAlpha, 136}},
               2, [](pxdoc_t *p) {
                   pxval_t v[4];
                   pxval_t *pv[4] = {&v[0], &v[1], &v[2], &v[3]};
                   for (const RigaT &r : g_righe) {
                       std::memset(v, 0, sizeof v);
                       v[0].type = pxfShort;
                       v[0].value.lval = r.pagina;
                       v[1].type = pxfNumber;
                       v[1].value.dval = r.riga;
                       v[2].type = pxfShort;
                       v[2].isnull = 1;
                       v[3].type = pxfAlpha;
                       v[3].value.str.val = const_cast<char *>(r.testo.constData());
                       v[3].value.str.len = int(r.testo.size());
                       PX_insert_record(p, pv);
                   }
               });
        state.SetIterationTime(double(tempo.nsecsElapsed()) / 1e9);
    }
    state.counters["righe"] = double(g_righe.size());
    state.counters["pagine"] = g_pagine;
}
BENCHMARK(BM_TabelleTesto_PxlibNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<3>);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
