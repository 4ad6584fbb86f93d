// Page 3 of the settings window over 50,000 linked-service rules, beside what
// a Qt developer would use instead, QTableView + QSqlQueryModel on Qt's own
// Firebird driver (QIBASE), on the statement the grid sends, same run:
//   PrColl_Pagina3           the entry until page 3 is shown and painted: the
//                            whole window, its keys and the rules' list;
//   PrColl_Elenco            the rules' list alone in the open window: its box
//                            cleared and ticked again (the query closed,
//                            reopened, laid out) and painted;
//   PrColl_Elenco_QIBASE     QTableView + QSqlQueryModel on the same statement,
//                            shown and painted;
//   PrColl_Inserimento       "&Nuovo": the dialog's checks, the rule inserted
//                            and committed, the list reopened and positioned
//                            on the new rule (fetched up to it);
//   PrColl_Inserimento_QIBASE  the same INSERT committed, the model queried
//                            again and fetched up to the new rule.
// The rule inserted is deleted again outside the measure. Forced writes are on
// while measuring. Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_impostazioni_prcoll
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

#include "AvvioBench.h"
#include "ConnessioneQIBASE.h"
#include "FirebirdNudo.h"

#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "settings/ImpVarForm.h"
#include "settings/NPrCollForm.h"

// Builds one temporary installation with a filled PRCOLL table and times the settings window on it
// against Qt's own model and view. Order matters: BM_PrColl_Pagina3 stores the grid's SQL in
// g_istruzioneGriglia, and the two QIBASE benchmarks stop with an error while that is empty. They
// all share the archive of g_inst, so an inserted rule is deleted within its own round, before the
// checks that may end the loop. Windows are closed at the end of each benchmark that opened them,
// and SoloQIBASE holds the QIBASE connection open only for the benchmarks that use it.
extern "C" int ShowImpVarFormX(int utente, int finestra);

using namespace curavel;

namespace {

constexpr int finestra = 7;
// Computed at start-up, so it need not be 50,000 in every run. Only the fill uses it; the checks
// ask for a list that is not empty, or for the new rule.
const int regole = Dimensione(50000, nullptr, 1000);
constexpr int professionisti = 500; // 100 main services each
// The key of the connection in Qt's registry: opening, closing and removing it must all use this
// same name.
const QString connessioneQIBASE = "bench_prcoll";
// the new rule: after every other in the key's order
const QString nuovoProfessionista = "ZZZ", nuovaPrincipale = "VIS", nuovaCollegata = "ENPAM";

struct Installazione {
    // Must stay the first member: the paths below are built from it, and it is destroyed after
    // them.
    QTemporaryDir dir;
    QString host = dir.path() + "/programma/";
    QString archivio = host + "dati/archivio.fdb";
    QString cartellaPrecedente = QDir::currentPath();
    // Empty when the QIBASE connection opened in the constructor. Otherwise it holds the reason,
    // which the QIBASE benchmarks pass to qibase::Connessione.
    QString erroreQIBASE;

    Installazione()
    {
        for (const char *c : {"user", "bin", "temp", "dati"})
            QDir().mkpath(host + c);
        {
            IBDatabase db;
            CreaArchivio(db, archivio);
            db.Close();
            // The archive is closed around both changes of this setting and reopened for the fill
            // in between.
            nudo::ScrittureForzate(archivio, false); // laid out without, measured with
            db.Open();
            // SET TERM makes ^ the terminator, since the block's body has semicolons of its own.
            // Rule I = 1234 gets professional P0234 (1234 mod 500), main service S0002 (1234 / 500
            // in whole numbers), percentage 14 and no text, as 1234 is not a multiple of 3.
            // Remainder and quotient together differ for every I, so no pair of professional and
            // main service comes twice.
            EseguiScriptSQL(
                db, QStringLiteral(
                        "SET TERM ^ ;\n"
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                        "  WHILE (I < %1) DO BEGIN\n"
                        "    INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, CODICEPRESTCOLLEGATA,\n"
                        "      PERCENTUALE, TESTOALTERNATIVO)\n"
                        "    VALUES ('P' || LPAD(MOD(:I, %2), 4, '0'), 'S' || LPAD(:I / %2, 4, '0'), 'ENPAM',\n"
                        "      MOD(:I, 20), IIF(MOD(:I, 3) = 0, 'Contributo previdenziale ' || :I, NULL));\n"
                        "    I = I + 1; END END^\n"
                        "SET TERM ; ^\n")
                        .arg(regole)
                        .arg(professionisti));
            // The fill writes rules only, so the professional and the two services of the new rule
            // are entered here in their own tables. The last row stores the AbGestPrestColl
            // setting as 1.
            for (const QString &s : {
                     "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('" + nuovoProfessionista + "', 'Dott. Zeta')",
                     "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('" +
                         nuovoProfessionista + "', '" + nuovaPrincipale + "', 'Visita')",
                     "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('" +
                         nuovoProfessionista + "', '" + nuovaCollegata + "', 'Contributo')",
                     QString("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                             "'AbGestPrestColl', '1')"),
                 })
                esegui(db, s);
            db.Close();
            nudo::ScrittureForzate(archivio, true);
        }
        PreparaUtenti(host, archivio);
        {
            IBDatabase u;
            u.DatabaseName = host + "user/user.fdb";
            u.Open();
            // Registers the same window number that pagina3 passes to ShowImpVarFormX.
            esegui(u, QString("INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (%1, 'Impostazioni varie')")
                          .arg(finestra));
        }
        // a failed statement writes Errore.sql in the current folder: this one's
        QDir::setCurrent(dir.path());
        erroreQIBASE = qibase::Apri(connessioneQIBASE, archivio);
        // Opened just to learn whether the driver works, then closed so that it is not attached
        // during the window's benchmarks. The false argument gets the connection without opening
        // it again.
        QSqlDatabase::database(connessioneQIBASE, false).close();
    }
    ~Installazione()
    {
        // Runs before the members are destroyed, so the process has left the temporary folder by
        // the time QTemporaryDir deletes it.
        QDir::setCurrent(cartellaPrecedente);
        ImpostaCartellaProgramma(QString());
    }
};

std::unique_ptr<Installazione> g_inst;

TImpVarForm *aperta()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TImpVarForm *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Closes the visible windows, has their deferred deletions carried out, and tells whether the
// counts of live forms and of open attachments are both back to zero. BM_PrColl_Pagina3 requires
// that, so that each of its rounds starts from nothing.
bool chiudi()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible())
            f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return TFormCuravel::Vive() == 0 && IBDatabase::AttachmentAperti() == 0;
}

// The window open on page 3, its list shown.
TImpVarForm *pagina3()
{
    ShowImpVarFormX(1, finestra);
    TImpVarForm *f = aperta();
    if (f) {
        // Pages are counted from 0, so index 2 is page 3.
        f->TabSetImpVar->setCurrentIndex(2);
        QCoreApplication::processEvents();
        // grab() paints the grid at once into a pixmap, so painting is part of the time whatever
        // the platform does with the window; DoNotOptimize keeps the result in use.
        benchmark::DoNotOptimize(f->GridPrColl->grab());
    }
    return f;
}

// Turns any error recorded by the script into a failed benchmark. On false the caller has to leave
// its loop, since SkipWithError does not do that by itself.
bool senzaDialoghi(benchmark::State &state, const CopioneDialoghi &copione)
{
    if (copione.Errori().isEmpty())
        return true;
    state.SkipWithError(qPrintable("dialogo inatteso: " + copione.Errori().join("; ")));
    return false;
}

// The statement the grid sent, for the peer.
QString g_istruzioneGriglia;

void BM_PrColl_Pagina3(benchmark::State &state)
{
    // No answer is prepared, so a dialog that appears here counts as an error.
    CopioneDialoghi copione;
    for (auto _ : state) {
        TImpVarForm *f = pagina3();
        state.PauseTiming();
        // Row count and SQL are read before chiudi, which deletes the window and its query; f must
        // not be used after that.
        const bool piena = f && f->GridPrColl->Modello()->rowCount() > 0;
        if (f)
            g_istruzioneGriglia = f->findChild<IBQuery *>(QStringLiteral("QueryPrColl"))->SQL.join('\n');
        const bool chiusa = chiudi();
        if (!senzaDialoghi(state, copione))
            break;
        if (!piena || !chiusa) {
            state.SkipWithError("pagina non aperta o finestra non liberata");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrColl_Pagina3)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_PrColl_Elenco(benchmark::State &state)
{
    CopioneDialoghi copione;
    TImpVarForm *f = pagina3();
    if (!f) {
        state.SkipWithError("finestra non aperta");
        return;
    }
    auto *casella = f->Cerca<QCheckBox>(QStringLiteral("CheckAbGestPrestColl"));
    for (auto _ : state) {
        // Two clicks bring the box back to its starting state, so every round does the same work:
        // first clear, then tick.
        casella->click();
        casella->click();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(f->GridPrColl->grab());
        state.PauseTiming();
        const bool piena = f->GridPrColl->Modello()->rowCount() > 0;
        state.ResumeTiming();
        if (!piena) {
            state.SkipWithError("elenco vuoto");
            break;
        }
    }
    chiudi();
    // Checked after closing, so that a dialog raised by the close is reported too.
    senzaDialoghi(state, copione);
}
BENCHMARK(BM_PrColl_Elenco)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// While QIBASE is measured it is the only attachment (Classic mode calls an
// idle attachment's pages back whenever another one writes them).
class SoloQIBASE {
public:
    // Does nothing if the first opening failed. Declare it before the QSqlDatabase handle and the
    // view, so that they are gone when its destructor closes the connection.
    SoloQIBASE()
    {
        if (g_inst->erroreQIBASE.isEmpty())
            QSqlDatabase::database(connessioneQIBASE, false).open();
    }
    ~SoloQIBASE() { QSqlDatabase::database(connessioneQIBASE, false).close(); }
    // A copy would close the connection in its own destructor while the original still needs it.
    SoloQIBASE(const SoloQIBASE &) = delete;
    SoloQIBASE &operator=(const SoloQIBASE &) = delete;
};

// The list as a plain Qt program would show it: a view over a query model.
struct VistaQIBASE {
    // Parent of the view and the model, so it must be declared first; deleting it deletes both,
    // which is why they are plain pointers.
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QTableView *vista = new QTableView(w.get());
    QSqlQueryModel *modello = new QSqlQueryModel(w.get());
    VistaQIBASE(const QSqlDatabase &db)
    {
        auto *l = new QVBoxLayout(w.get());
        l->addWidget(vista);
        modello->setQuery(g_istruzioneGriglia, db);
        vista->setModel(modello);
        w->resize(900, 640);
        w->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(vista->grab());
    }
};

void BM_PrColl_Elenco_QIBASE(benchmark::State &state)
{
    SoloQIBASE solo;
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessioneQIBASE, g_inst->erroreQIBASE, db))
        return;
    if (g_istruzioneGriglia.isEmpty()) {
        state.SkipWithError("istruzione della griglia sconosciuta: eseguire prima PrColl_Pagina3");
        return;
    }
    for (auto _ : state) {
        auto v = std::make_unique<VistaQIBASE>(db);
        state.PauseTiming();
        // Row count and error text are taken first because v.reset() destroys the model that holds
        // them.
        const bool piena = v->modello->rowCount() > 0;
        const QString errore = v->modello->lastError().text();
        v.reset();
        db.commit();
        if (!piena) {
            state.SkipWithError(qPrintable("righe della vista mancanti: " + errore));
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrColl_Elenco_QIBASE)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void eliminaNuova(IBDatabase &db)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    // The professional alone is enough to find the rule: the codes written by the fill all start
    // with P, so none of them is ZZZ.
    q.SQL = {"DELETE FROM PRCOLL WHERE CODICEPROFESSIONISTA=:P"};
    q.SetParam("P", nuovoProfessionista);
    q.ExecSQL();
    tr.Commit();
}

void BM_PrColl_Inserimento(benchmark::State &state)
{
    CopioneDialoghi copione;
    TImpVarForm *f = pagina3();
    if (!f) {
        state.SkipWithError("finestra non aperta");
        return;
    }
    // Opened only for the deletion, with the timer paused, and closed again, so no idle attachment
    // is left during the measured insert.
    IBDatabase db;
    db.DatabaseName = g_inst->archivio;
    for (auto _ : state) {
        // The answer is registered again in every round, before the click that opens the dialog.
        // It presses the dialog's own button, so the checks run as for a user, and returns the
        // result the dialog has set.
        copione.Modale(QStringLiteral("NPrCollForm"), [](QDialog *d) {
            auto *n = static_cast<TNPrCollForm *>(d);
            n->EditCodiceProfessionista->setText(nuovoProfessionista);
            n->EditCodicePrestPrincipale->setText(nuovaPrincipale);
            n->EditCodicePrestCollegata->setText(nuovaCollegata);
            n->EditPercentuale->setText(QStringLiteral("12,5"));
            n->ButtonOk->click();
            return n->result();
        });
        f->ButtonNuovo->click();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(f->GridPrColl->grab());
        state.PauseTiming();
        const IBQuery *lista = f->findChild<IBQuery *>(QStringLiteral("QueryPrColl"));
        // RecNo counts from 1 and grid rows from 0: a new rule that is record 50,001 must be on
        // row 50,000. Both the query and the grid's current row have to stand on it.
        const bool posizionata =
            lista->FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString() == nuovoProfessionista &&
            f->GridPrColl->currentIndex().row() == lista->RecNo() - 1;
        db.Open();
        eliminaNuova(db);
        db.Close();
        if (!senzaDialoghi(state, copione))
            break;
        if (!posizionata) {
            state.SkipWithError("regola non inserita o elenco non posizionato");
            break;
        }
        state.ResumeTiming();
    }
    chiudi();
}
BENCHMARK(BM_PrColl_Inserimento)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_PrColl_Inserimento_QIBASE(benchmark::State &state)
{
    SoloQIBASE solo;
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessioneQIBASE, g_inst->erroreQIBASE, db))
        return;
    if (g_istruzioneGriglia.isEmpty()) {
        state.SkipWithError("istruzione della griglia sconosciuta: eseguire prima PrColl_Pagina3");
        return;
    }
    // Built once outside the loop, as the window is in BM_PrColl_Inserimento; the rounds only
    // query its model again.
    VistaQIBASE v(db);
    for (auto _ : state) {
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, CODICEPRESTCOLLEGATA, PERCENTUALE, "
                  "TESTOALTERNATIVO) VALUES (?, ?, ?, ?, ?)");
        // Values are bound by position, so their order must follow the column list. The empty
        // QVariant at the end stores NULL as the text.
        q.addBindValue(nuovoProfessionista);
        q.addBindValue(nuovaPrincipale);
        q.addBindValue(nuovaCollegata);
        q.addBindValue(12.5);
        q.addBindValue(QVariant());
        const bool inserita = q.exec();
        db.commit();
        v.modello->setQuery(g_istruzioneGriglia, db);
        int riga = -1;
        // Walks the rows and loads more only when i reaches the end of those present: with rows 0
        // to 299 loaded, i = 300 triggers a fetch. If nothing more can be fetched the loop ends
        // with riga still -1, reported below as a rule not found.
        for (int i = 0; riga < 0; ++i) {
            while (i >= v.modello->rowCount() && v.modello->canFetchMore())
                v.modello->fetchMore();
            if (i >= v.modello->rowCount())
                break;
            const QSqlRecord r = v.modello->record(i);
            // Relies on the grid's statement selecting the professional first and the main service
            // second.
            if (r.value(0).toString() == nuovoProfessionista && r.value(1).toString() == nuovaPrincipale)
                riga = i;
        }
        if (riga >= 0)
            v.vista->setCurrentIndex(v.modello->index(riga, 0));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(v.vista->grab());
        state.PauseTiming();
        const QString errore = q.lastError().text();
        QSqlQuery d(db);
        d.exec("DELETE FROM PRCOLL WHERE CODICEPROFESSIONISTA='" + nuovoProfessionista + "'");
        db.commit();
        if (!inserita || riga < 0) {
            state.SkipWithError(qPrintable("regola non inserita o non trovata: " + errore));
            break;
        }
        state.ResumeTiming();
    }
    // Releases the model's SELECT before the final commit and before the connection is closed.
    v.modello->clear();
    db.commit();
}
BENCHMARK(BM_PrColl_Inserimento_QIBASE)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv, [] { g_inst = std::make_unique<Installazione>(); },
        [] {
            // The connection is removed before the installation, whose temporary folder holds the
            // file it points to. No QSqlDatabase handle may still be alive here; those of the
            // benchmarks are local to them.
            QSqlDatabase::removeDatabase(connessioneQIBASE);
            g_inst.reset();
        });
}
