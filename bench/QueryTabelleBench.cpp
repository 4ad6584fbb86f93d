// "Aggiungi tabella" of the query window over an archive of 400 tables, in
// one run beside the bare statements of the same catalogue:
//  - ours: the dialog made on a fresh engine (nothing read before), shown,
//    "Tabella da aggiungere", the table list of the archive read and shown,
//    the table of 300 columns chosen with "Apri", the dialog set up for it
//    (its fields in the linked-field list and in the field list);
//  - the peer: SELECT of the tables from RDB$RELATIONS and of that table's
//    columns from RDB$RELATION_FIELDS, each in a transaction of its own, every
//    row read as text.
// Goal: within 1.5x. Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query_tabelle
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "AvvioBench.h"

#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "query/GrigliaCampi.h"
#include "query/ListeLavoro.h"
#include "query/MotoreQuery.h"
#include "query/TabelleCollegate.h"

using namespace curavel;

namespace {

constexpr int tabelle = 400, colonne = 300;
const QString larga = "TABELLA_LARGA";

QTemporaryDir *g_dir = nullptr;
IBDatabase *g_db = nullptr;

void prepara()
{
    g_dir = new QTemporaryDir;
    g_db = new IBDatabase;
    g_db->DatabaseName = g_dir->filePath("archivio.fdb");
    g_db->Params = {"USER \"SYSDBA\"", "PAGE_SIZE 8192"};
    g_db->CreateDatabase();
    esegui(*g_db, "CREATE TABLE PAZ (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, COGNOME VARCHAR(40), CODPROF VARCHAR(10))");
    QStringList campi;
    for (int c = 1; c <= colonne; ++c)
        campi << QString("CAMPO%1 VARCHAR(20)").arg(c, 3, 10, QChar('0'));
    esegui(*g_db, "CREATE TABLE " + larga + " (" + campi.join(", ") + ")");
    for (int t = 3; t <= tabelle; ++t)
        esegui(*g_db, QString("CREATE TABLE T%1 (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(40), "
                              "IMPORTO NUMERIC(15,2))")
                          .arg(t, 3, 10, QChar('0')));
}

void chiudi()
{
    if (g_db)
        g_db->Close();
    delete g_db;
    delete g_dir;
}

void BM_AggiungiTabella_Nostra(benchmark::State &state)
{
    int campi = 0, voci = 0;
    for (auto _ : state) {
        TGrigliaCampi griglia;
        griglia.Imposta({{1, "CODICE", 1, {}}, {2, "COGNOME", 1, {}}, {3, "CODPROF", 1, {}}});
        TIBFQuerForm motore(nullptr, 0, g_db, &griglia, "PAZ", {}, g_dir->path() + '/');
        CopioneDialoghi copione;
        copione.Modale("ListTabForm", [&](QDialog *d) {
            auto *l = static_cast<TListTabForm *>(d);
            l->show();
            voci = l->ListBox1->count();
            l->ListBox1->setCurrentItem(l->ListBox1->findItems(larga, Qt::MatchExactly).value(0));
            l->ButtonApri->click();
            return l->result();
        });
        TIBAggForm a(nullptr, "STUDIO", {}, g_dir->path() + '/', {}, &motore, &griglia);
        a.show();
        a.ButtonNomeTabella->click();
        QCoreApplication::processEvents();
        campi = a.TabQuTmp2()->Conta();
        if (campi != colonne || voci != tabelle) {
            state.SkipWithError(qPrintable(QString("tabelle %1, campi %2").arg(voci).arg(campi)));
            break;
        }
    }
    state.counters["tabelle"] = voci;
    state.counters["campi"] = campi;
}
BENCHMARK(BM_AggiungiTabella_Nostra)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_AggiungiTabella_SelectNude(benchmark::State &state)
{
    for (auto _ : state) {
        QStringList nomi, campi;
        {
            IBTransaction tr(nullptr, g_db);
            tr.Params = {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
            IBQuery q(nullptr, g_db, &tr);
            q.SQL = {"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND RDB$SYSTEM_FLAG = 0 "
                     "ORDER BY RDB$RELATION_NAME"};
            tr.StartTransaction();
            for (q.Open(); !q.Eof(); q.Next())
                nomi << q.Fields(0).AsString();
            tr.Commit();
        }
        {
            IBTransaction tr(nullptr, g_db);
            tr.Params = {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
            IBQuery q(nullptr, g_db, &tr);
            q.SQL = {"SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELLA "
                     "ORDER BY RDB$FIELD_POSITION"};
            q.SetParam("TABELLA", QVariant(larga));
            tr.StartTransaction();
            for (q.Open(); !q.Eof(); q.Next())
                campi << q.Fields(0).AsString();
            tr.Commit();
        }
        if (nomi.size() != tabelle || campi.size() != colonne) {
            state.SkipWithError(qPrintable(QString("tabelle %1, campi %2").arg(nomi.size()).arg(campi.size())));
            break;
        }
    }
}
BENCHMARK(BM_AggiungiTabella_SelectNude)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
