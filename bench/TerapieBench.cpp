// The therapy plans over an archive of 100,000 plans and an agenda of
// 1,000,000 time rows (20 agenda professionals, half of them physiotherapy,
// five years of day sheets, 5,000 clients):
// - the plans window built and shown, beside the bare SELECT of its own list
//   statement fetching the same rows and reading every field, and beside the
//   window a Qt developer would write instead: as many line edits, labels,
//   buttons, check boxes, combo boxes, text boxes and grids, the list in a
//   QTableView over QSqlQueryModel on QIBASE;
// - "Gen. List. &Terapie" on a six-month plan whose client has three
//   physiotherapy appointments a week (the lines read from the agenda and
//   saved at once), beside the bare SELECT of the same appointments plus the
//   prepared deletion and INSERTs of the same lines in one transaction.
// Same run and same archive, forced writes on; each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_terapie
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "AvvioBench.h"
#include "ConnessioneQIBASE.h"
#include "FirebirdNudo.h"

#include "clinical/TerapieForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

// The fill block numbers its plans from 1 to this value, and idPiano takes the next number.
const int piani = Dimensione(100000);
// a short run's sheets have one row each: its rows still reach the plan's months
const int righePerScheda = Dimensione(32, nullptr, 1);
const int righeAgenda = Dimensione(1000000, nullptr, 20 * 1500);
// Also the modulus that spreads agenda rows and generated plans over the codes 000001 to 005000.
// The measured plan's client, PIANO, lies outside that range, so the spread cannot give it further
// appointments.
constexpr int clienti = 5000;
// First ID after the generated plans: the measured plan can be emptied and counted without
// touching the lines of the others.
const int idPiano = piani + 1;
// BM_Terapie_Genera gives this text to the dialog script with the answer mrYes, so it has to
// follow the wording of the form's question.
const QString domanda = QStringLiteral("Effettuare la generazione automatica delle terapie?");

// State shared by the benchmarks: the archive, the window context and the results one benchmark
// leaves for another or for the final report. Members are destroyed in reverse order, so contesto
// goes before dir, and the context is gone by the time the temporary directory is removed with the
// archive in it.
struct Ambiente {
    QTemporaryDir dir;
    QString archivio;
    QDate inizio, fine; // the six-month plan
    std::unique_ptr<ContestoFinestra> contesto;
    // what the window's list ran and fetched
    QStringList sql;
    // Names are kept without the leading colon: SetParam takes them as they are, while the peer
    // window adds the colon for QSqlQuery.
    std::map<QString, QVariant> parametri;
    // Doubles as the row limit of the bare SELECT, which stops after as many rows as the window
    // had fetched.
    int righeLista = 0;
    int righeGenerate = 0;
    // Best times in seconds. They live here because they must outlast a single benchmark call; 0
    // means not measured, and both the minimum updates and the final report rely on that.
    double minimoFinestra = 0, minimoLista = 0, minimoGenera = 0, minimoGeneraNudo = 0, minimoPari = 0;

    // The steps depend on each other: tables are filled before the sequences and index statistics
    // are brought up to date, the connection is closed before the write mode changes, and the
    // window context comes last, when the archive is complete.
    Ambiente()
    {
        const QString c = dir.path() + "/";
        // The directories must exist before CreaArchivio puts the archive file in dati.
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        db.Close();
        nudo::ScrittureForzate(archivio, false); // laid out without, measured with
        db.Open();
        // generated rows are not operators' changes: no log, no timestamps
        esegui(db, "ALTER TRIGGER AGERIG_LOG INACTIVE");
        esegui(db, "ALTER TRIGGER AGERIG_BI INACTIVE");
        // The plan ends 30 days ago and starts six months earlier, well inside the agenda, which
        // begins four years ago. Moving these dates outside the agenda would leave the generation
        // without appointments to read.
        fine = QDate::currentDate().addDays(-30);
        inizio = fine.addMonths(-6);
        // The codes tie the tables together for the generation's joins: P01 in PROFAPP points
        // through CODICECOLLEGAMENTO to L01, whose FIS row in PRESTAZ holds description and price.
        // P01 to P10 carry FISIOTERAPIA '1' and P11 to P20 '0', so the plan's appointments must
        // sit with one of the first ten.
        esegui(db, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES (LPAD(:I, 6, '0'), 'CLIENTE ' || :I); "
                       "I = I + 1; END "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('PIANO', 'ROSSI MARIO'); "
                       "I = 1; WHILE (I <= 20) DO BEGIN "
                       "INSERT INTO PROFESS (CODICE) VALUES ('L' || LPAD(:I, 2, '0')); "
                       "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
                       "VALUES ('L' || LPAD(:I, 2, '0'), 'FIS', 'Seduta di fisioterapia', 30); "
                       "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, FISIOTERAPIA, CODICECOLLEGAMENTO) VALUES "
                       "('P' || LPAD(:I, 2, '0'), 'Professionista ' || :I, 15, IIF(:I <= 10, '1', '0'), "
                       "'L' || LPAD(:I, 2, '0')); I = I + 1; END END")
                       .arg(clienti));
        // 20 sheets a working day, 32 rows a sheet, 60% booked; the plan's
        // client at 8:00 with the first professional on Mondays, Wednesdays
        // and Fridays of the plan's six months
        esegui(db, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE INIZIO DATE = DATE '%3'; DECLARE PINI DATE = DATE '%4'; "
                       "DECLARE PFIN DATE = DATE '%5'; DECLARE D DATE; DECLARE P INTEGER; DECLARE K INTEGER; DECLARE "
                       "ID INTEGER = 0; "
                       "DECLARE N INTEGER = 0; DECLARE CL VARCHAR(10); BEGIN D = INIZIO; "
                       "WHILE (N < %1) DO BEGIN IF (EXTRACT(WEEKDAY FROM D) <> 0) THEN BEGIN P = 1; "
                       "WHILE (P <= 20 AND N < %1) DO BEGIN ID = ID + 1; "
                       "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO, STATUS) "
                       "VALUES (:ID, :D, 'P' || LPAD(:P, 2, '0'), 15, 0); K = 0; "
                       "WHILE (K < %6 AND N < %1) DO BEGIN "
                       "IF (P = 1 AND K = 0 AND D >= PINI AND D <= PFIN AND EXTRACT(WEEKDAY FROM D) IN (1, 3, 5)) "
                       "THEN CL = 'PIANO'; ELSE IF (MOD(N * 7, 10) < 6) THEN "
                       "CL = LPAD(MOD(N * 7919, %2) + 1, 6, '0'); ELSE CL = NULL; "
                       "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, "
                       "COGNOMENOME, OPERATORE) VALUES (:ID, DATEADD(:K * 15 MINUTE TO TIME '08:00'), 0, :D, "
                       "IIF(:CL IS NULL, NULL, 'FIS'), :CL, IIF(:CL IS NULL, NULL, 'CLIENTE ' || :CL), 1); "
                       "K = K + 1; N = N + 1; END P = P + 1; END END D = D + 1; END END")
                       .arg(righeAgenda)
                       .arg(clienti)
                       .arg(iso(QDate::currentDate().addYears(-4)), iso(inizio), iso(fine))
                       .arg(righePerScheda));
        {
            // The block above assigned the sheet IDs itself, without the sequence. Their maximum
            // is read here so that the sequence can be moved up to it; the reading transaction is
            // committed before the ALTER.
            TransazionePropria tr(nullptr, &db);
            IBQuery q(nullptr, &db, &tr);
            q.SQL = {"SELECT MAX(ID) FROM AGETEST"};
            q.Open();
            const qint64 schede = q.Fields(0).AsInt64();
            q.Close();
            tr.Commit();
            esegui(db, QStringLiteral("ALTER SEQUENCE IDAGETESTCOUNTER RESTART WITH %1").arg(schede));
        }
        // 100,000 plans of two lines each, then the six-month plan without lines
        esegui(db,
               QStringLiteral(
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                   "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS, DATAINIZIALE, DATAFINALE) "
                   "VALUES (:I, DATEADD(-MOD(:I, 1500) DAY TO CURRENT_DATE), LPAD(MOD(:I, 100000), 5, '0'), "
                   "'Piano ' || :I, LPAD(MOD(:I * 7919, %2) + 1, 6, '0'), 1, "
                   "DATEADD(-MOD(:I, 1500) DAY TO CURRENT_DATE), DATEADD(60 - MOD(:I, 1500) DAY TO CURRENT_DATE)); "
                   "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, PROFESSIONISTA, PRESTAZIONE, PRESTFIS, IMPORTOPERS) "
                   "VALUES (:I, 1, 'P01', 'FIS', 1, 30); "
                   "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, PROFESSIONISTA, PRESTAZIONE, PRESTFIS) "
                   "VALUES (:I, 2, 'P11', 'FIS', 0); I = I + 1; END END")
                   .arg(piani)
                   .arg(clienti));
        // CLIENTE 'PIANO' and the two dates are what link this plan to the Monday, Wednesday and
        // Friday appointments. In a full run generated plan 99,999 has the same NUMERO, so the
        // plan has to be located by ID and not by number.
        esegui(db,
               QStringLiteral(
                   "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS, DATAINIZIALE, "
                   "DATAFINALE) VALUES (%1, CURRENT_DATE, '99999', 'Fisioterapia', 'PIANO', 1, DATE '%2', DATE '%3')")
                   .arg(idPiano)
                   .arg(iso(inizio), iso(fine)));
        // The plan IDs were written explicitly too, so this sequence is brought level with the
        // highest one.
        esegui(db, QStringLiteral("ALTER SEQUENCE IDTERAPIECOUNTER RESTART WITH %1").arg(idPiano));
        // The triggers were off for the fill alone; the measured work meets the schema with both
        // active.
        esegui(db, "ALTER TRIGGER AGERIG_LOG ACTIVE");
        esegui(db, "ALTER TRIGGER AGERIG_BI ACTIVE");
        // indexes made on empty tables keep their empty-table statistics until recomputed
        QStringList indici;
        {
            TransazionePropria tr(nullptr, &db);
            IBQuery q(nullptr, &db, &tr);
            // System tables store the name padded with blanks, hence the TRIM before it is used in
            // a statement.
            q.SQL = {"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                     "('AGETEST', 'AGERIG', 'TERAPIE', 'RIGHTER', 'CLIENTI', 'PROFAPP', 'PRESTAZ', 'FATTURE')"};
            // The names are collected first and the cursor closed, so the SET STATISTICS
            // statements run after the reading transaction has ended.
            for (q.Open(); !q.Eof(); q.Next())
                indici << q.Fields(0).AsString();
            q.Close();
            tr.Commit();
        }
        for (const QString &i : indici)
            esegui(db, "SET STATISTICS INDEX " + i);
        // The fill connection is closed before forced writes are switched back on; from here on a
        // commit pays for its disk writes, which is what the generation benchmarks compare.
        db.Close();
        nudo::ScrittureForzate(archivio, true);
        PreparaUtenti(c, archivio);
        contesto = std::make_unique<ContestoFinestra>(1);
    }

    static QString iso(const QDate &d) { return d.toString(Qt::ISODate); }

    // The connection of the window context's own data module. The bare statements go through it,
    // so both sides of those comparisons use the same connection; it needs contesto to be set.
    IBDatabase *Db() const { return (*contesto->CellaDataModule)->TabX()->IBDatabase1(); }
};

// Benchmark functions receive just a State, so the environment is reached through this global. The
// first callback in main fills it and the second one empties it.
std::unique_ptr<Ambiente> g_ambiente;

// Seconds as a double, the unit SetIterationTime expects.
double secondi(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// ---------------------------------------------------------------- opening

void BM_Terapie_ApreFinestra(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The timed part is construction, show and one round of events, so the list query and the
        // first layout and painting count. Reading the query and closing the window come after the
        // clock is read.
        auto f = std::make_unique<TTerapieForm>(nullptr, a.contesto->CellaDataModule);
        f->show();
        QCoreApplication::processEvents();
        const double tempo = secondi(t);
        // The query is found by its object name and belongs to the form. Row count, statement and
        // parameters are therefore copied into Ambiente before f.reset() destroys it.
        IBQuery *lista = f->findChild<IBQuery *>(QStringLiteral("QueryTerapie"));
        a.righeLista = lista->FetchedCount();
        a.sql = lista->SQL;
        a.parametri = lista->ValoriParametri();
        f.reset();
        // Events left over from closing are handled here, outside the measured time, and do not
        // weigh on the next round.
        QCoreApplication::processEvents();
        state.SetIterationTime(tempo);
        state.counters["righe"] = a.righeLista;
        // With Iterations(1) a call makes one pass, so the minimum over the rounds has to be kept
        // outside the function.
        if (a.minimoFinestra == 0 || tempo < a.minimoFinestra)
            a.minimoFinestra = tempo;
    }
    state.counters["piani"] = piani;
}
// UseManualTime makes the library take the value given to SetIterationTime, which leaves out the
// closing of the window.
BENCHMARK(BM_Terapie_ApreFinestra)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The window's list statement with its parameters in a fresh transaction:
// the same rows fetched, every field read.
void BM_Terapie_SelectListaNuda(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    // When a filter skips the window benchmark there is no statement to replay yet. A form is
    // built once, before the loop and untimed, to supply statement, parameters and row count.
    if (a.sql.isEmpty()) {
        TTerapieForm f(nullptr, a.contesto->CellaDataModule);
        IBQuery *lista = f.findChild<IBQuery *>(QStringLiteral("QueryTerapie"));
        a.righeLista = lista->FetchedCount();
        a.sql = lista->SQL;
        a.parametri = lista->ValoriParametri();
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Transaction start, preparation, fetch and commit are all inside the timed part.
        TransazionePropria tr(nullptr, a.Db());
        IBQuery q(nullptr, a.Db(), &tr);
        q.SQL = a.sql;
        for (const auto &[nome, valore] : a.parametri)
            q.SetParam(nome, valore);
        q.Open();
        int righe = 0;
        // The limit keeps the comparison fair: if the window had fetched 50 rows of 100,000, the
        // loop reads 50 and leaves the rest. A shorter result ends the loop through Eof.
        for (; righe < a.righeLista && !q.Eof(); ++righe, q.Next())
            for (int c = 0; c < q.FieldCount(); ++c)
                benchmark::DoNotOptimize(q.Fields(c).Value());
        q.Close();
        tr.Commit();
        const double tempo = secondi(t);
        state.SetIterationTime(tempo);
        state.counters["righe"] = righe;
        if (a.minimoLista == 0 || tempo < a.minimoLista)
            a.minimoLista = tempo;
    }
}
BENCHMARK(BM_Terapie_SelectListaNuda)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<9>);

// ---------------------------------------------------------------- the peer window

// The standard widgets of the plans window, by kind, visible or not once shown;
// a composite's own parts (scroll bars, headers, viewports) are its own.
enum Tipo { Edit, Etichetta, Pulsante, Spunta, Combo, Testo, Griglia, Tipi };
// Indexed by Tipo, so the names must stay in the order of the enumerators; Tipi is the number of
// kinds.
const char *const classi[Tipi] = {"QLineEdit", "QLabel",         "QAbstractButton", "QCheckBox",
                                  "QComboBox", "QPlainTextEdit", "QTableView"};

// What the peer window needs to match the real one: widgets per kind, shown or hidden, and the
// window size. The arrays start at zero, so a kind not found is simply not built.
struct Censimento {
    int visibili[Tipi] = {}, nascosti[Tipi] = {};
    QSize dimensione;
};

// Opens the real window once, sorts its named descendants into kinds and closes it again. The
// caller runs it before the loop, so its cost is not measured.
Censimento censisci()
{
    Ambiente &a = *g_ambiente;
    auto f = std::make_unique<TTerapieForm>(nullptr, a.contesto->CellaDataModule);
    f->show();
    QCoreApplication::processEvents();
    Censimento c;
    c.dimensione = f->size();
    for (QWidget *w : f->findChildren<QWidget *>()) {
        // Qt gives internal parts names starting with qt_, such as a scroll area's viewport, or no
        // name. Skipping both keeps the count to the widgets the form itself names.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // the most specific kind first: a check box is a button too
        for (int t : {int(Spunta), int(Pulsante), int(Edit), int(Etichetta), int(Combo), int(Testo), int(Griglia)})
            if (w->inherits(classi[t])) {
                // isVisibleTo asks whether the widget would show when the form does, so one on a
                // hidden page counts as hidden. The conditional picks the array, then t picks the
                // kind.
                ++(w->isVisibleTo(f.get()) ? c.visibili : c.nascosti)[t];
                // One widget, one kind: going on would count a QCheckBox a second time as a
                // QAbstractButton.
                break;
            }
    }
    f.reset();
    QCoreApplication::processEvents();
    return c;
}

const QString connessionePari = QStringLiteral("bench_terapie_pari");

void BM_Terapie_Pari(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    const Censimento c = censisci();
    // Same fallback as in the bare SELECT, since the peer's list needs the window's statement and
    // parameters.
    if (a.sql.isEmpty()) {
        TTerapieForm f(nullptr, a.contesto->CellaDataModule);
        IBQuery *lista = f.findChild<IBQuery *>(QStringLiteral("QueryTerapie"));
        a.righeLista = lista->FetchedCount();
        a.sql = lista->SQL;
        a.parametri = lista->ValoriParametri();
    }
    // The peer reads through its own QIBASE connection, opened before the loop; like the window,
    // it does not pay for connecting in its timed part.
    const QString errore = qibase::Apri(connessionePari, a.archivio);
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessionePari, errore, db))
        return;
    int righe = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<QWidget>();
        w->resize(c.dimensione);
        auto *g = new QGridLayout(w.get());
        // Parent of the widgets the real window keeps hidden. They cost their construction and a
        // place in a layout, but are not shown because this parent is hidden before w is shown.
        auto *nascosto = new QWidget(w.get());
        auto *gn = new QGridLayout(nascosto);
        int n = 0, nn = 0;
        QTableView *lista = nullptr;
        for (int tipo = 0; tipo < Tipi; ++tipo)
            for (const bool visibile : {true, false})
                for (int i = 0; i < (visibile ? c.visibili : c.nascosti)[tipo]; ++i) {
                    QWidget *x = nullptr;
                    QWidget *padre = visibile ? w.get() : nascosto;
                    switch (tipo) {
                    case Edit: x = new QLineEdit(QStringLiteral("Valore"), padre); break;
                    case Etichetta: x = new QLabel(QStringLiteral("Etichetta"), padre); break;
                    // The census counts every kind of QAbstractButton other than check boxes here,
                    // and the peer stands a plain push button in for each.
                    case Pulsante: x = new QPushButton(QStringLiteral("Pulsante"), padre); break;
                    case Spunta: x = new QCheckBox(QStringLiteral("Spunta"), padre); break;
                    case Combo: x = new QComboBox(padre); break;
                    case Testo: x = new QPlainTextEdit(padre); break;
                    default: {
                        auto *v = new QTableView(padre);
                        // The first visible grid takes the list; further grids stay without a
                        // model.
                        if (!lista && visibile)
                            lista = v;
                        x = v;
                    }
                    }
                    if (visibile)
                        g->addWidget(x, n / 6, n % 6), ++n;
                    else
                        gn->addWidget(x, nn / 6, nn % 6), ++nn;
                }
        nascosto->hide();
        if (lista) {
            // The view is the model's parent, so model and query go when w is destroyed, which
            // must happen before the connection is removed.
            auto *modello = new QSqlQueryModel(lista);
            QSqlQuery q(db);
            q.prepare(a.sql.join('\n'));
            for (const auto &[nome, valore] : a.parametri)
                q.bindValue(QLatin1Char(':') + nome, valore);
            // The query is executed before it is handed over, because setQuery expects an active
            // one; it is moved since the model takes it over.
            q.exec();
            modello->setQuery(std::move(q));
            lista->setModel(modello);
            // Rows the model holds at this point; QSqlQueryModel loads further ones on demand when
            // the driver cannot report the result size.
            righe = modello->rowCount();
        }
        w->show();
        QCoreApplication::processEvents();
        const double tempo = secondi(t);
        w.reset();
        QCoreApplication::processEvents();
        state.SetIterationTime(tempo);
        if (a.minimoPari == 0 || tempo < a.minimoPari)
            a.minimoPari = tempo;
    }
    int visibili = 0, nascosti = 0;
    for (int t = 0; t < Tipi; ++t)
        visibili += c.visibili[t], nascosti += c.nascosti[t];
    state.counters["righe"] = righe;
    state.counters["widget_visibili"] = visibili;
    state.counters["widget_nascosti"] = nascosti;
    // Qt wants no QSqlDatabase copy left in use when a connection is removed, so the local one is
    // cleared first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connessionePari);
}
BENCHMARK(BM_Terapie_Pari)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// ---------------------------------------------------------------- generation

void svuotaPiano(Ambiente &a)
{
    // Committed at once, so the next generation starts from a plan without lines, whatever the
    // previous round left.
    TransazionePropria tr(nullptr, a.Db());
    IBQuery q(nullptr, a.Db(), &tr);
    q.SQL = {"DELETE FROM RIGHTER WHERE IDTERAPIA=:ID"};
    q.SetParam("ID", idPiano);
    q.ExecSQL();
    tr.Commit();
}

// Counts in a fresh transaction what is stored in the archive, which shows that the lines were
// saved and not merely displayed.
int righePiano(Ambiente &a)
{
    TransazionePropria tr(nullptr, a.Db());
    IBQuery q(nullptr, a.Db(), &tr);
    q.SQL = {"SELECT COUNT(*) FROM RIGHTER WHERE IDTERAPIA=:ID"};
    q.SetParam("ID", idPiano);
    q.Open();
    const int n = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    return n;
}

// Presses the form's own buttons: the list page is opened untimed, the generation is timed up to
// the end of its events, then the lines are counted and the page closed. Opening the form and
// finding the plan also stay outside the time.
void BM_Terapie_Genera(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    auto f = std::make_unique<TTerapieForm>(nullptr, a.contesto->CellaDataModule);
    f->show();
    if (!f->Localizza("ID", idPiano)) {
        state.SkipWithError("piano non trovato");
        return;
    }
    // The buttons are looked up by object name, so these strings must follow the form's names.
    auto *lista = f->findChild<QPushButton *>(QStringLiteral("ButtonListaTerapie1"));
    auto *genera = f->findChild<QPushButton *>(QStringLiteral("ButtonGenTerapie"));
    auto *chiudi = f->findChild<QPushButton *>(QStringLiteral("ButtonChiudiLista"));
    for (auto _ : state) {
        svuotaPiano(a);
        lista->click();
        QCoreApplication::processEvents();
        double tempo = 0;
        {
            // The script has to be alive while click() runs, since the question comes up inside
            // that call; the braces end it before the next script begins.
            CopioneDialoghi copione;
            copione.Messaggio(domanda, mrYes);
            QElapsedTimer t;
            t.start();
            genera->click();
            QCoreApplication::processEvents();
            tempo = secondi(t);
            // A dialog that did not go by the script makes the time meaningless, so the round is
            // reported as an error.
            if (!copione.Errori().isEmpty()) {
                state.SkipWithError(qPrintable(copione.Errori().join("; ")));
                break;
            }
        }
        a.righeGenerate = righePiano(a);
        {
            // leaving the page: the list was saved already
            CopioneDialoghi copione;
            chiudi->click();
        }
        state.SetIterationTime(tempo);
        state.counters["righe"] = a.righeGenerate;
        if (a.minimoGenera == 0 || tempo < a.minimoGenera)
            a.minimoGenera = tempo;
        // Three appointments a week over six months give roughly 78 lines; none at all means the
        // agenda and the plan's dates or client no longer match.
        if (a.righeGenerate == 0) {
            state.SkipWithError("nessuna riga generata");
            break;
        }
    }
    f.reset();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_Terapie_Genera)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

// The same appointments read by the same statement, then the plan's lines
// deleted and the same lines inserted by a prepared INSERT, one commit.
void BM_Terapie_GeneraNudo(benchmark::State &state)
{
    Ambiente &a = *g_ambiente;
    for (auto _ : state) {
        // Emptied before the clock starts, as for the window, so the timed DELETE below runs but
        // finds no lines on either side.
        svuotaPiano(a);
        QElapsedTimer t;
        t.start();
        TransazionePropria tr(nullptr, a.Db());
        IBQuery q(nullptr, a.Db(), &tr);
        // The column order is a contract with the INSERT, which takes the values by position, r[0]
        // to r[9]. The conditions on B and C also discard the rows that the LEFT JOINs would fill
        // with NULL.
        q.SQL = {"SELECT A.DATA,B.ORA,B.CODICEPRESTAZIONE,B.TIPOPRESTAZIONE,A.CODICEPROFESSIONISTA,",
                 "COALESCE(D.DESCRIZIONEBREVE,D.DESCRIZIONE1) AS DESCRPREST,",
                 "D.PREZZOUNITARIO,C.DESCRIZIONE AS DESCRPROF,B.IDSCHEDA,B.CODICESTANZA",
                 "FROM AGETEST A LEFT JOIN AGERIG B ON (A.ID=B.IDSCHEDA) LEFT JOIN PROFAPP C ON",
                 "(A.CODICEPROFESSIONISTA=C.CODICE) LEFT JOIN PRESTAZ D ON",
                 "(C.CODICECOLLEGAMENTO=D.CODICEPROFESSIONISTA) AND(B.CODICEPRESTAZIONE=D.CODICEPRESTAZIONE)",
                 "WHERE (A.DATA>=:INIZIO) AND(A.DATA<=:FINE) AND(B.CODICECLIENTE=CAST(:CLIENTE AS VARCHAR(255)))",
                 "AND(C.FISIOTERAPIA='1') ORDER BY A.DATA,B.ORA,B.CODICEPRESTAZIONE"};
        q.SetParam("INIZIO", a.inizio);
        q.SetParam("FINE", a.fine);
        q.SetParam("CLIENTE", QStringLiteral("PIANO"));
        // The whole result is held in memory, so the cursor is closed before the lines are
        // written.
        std::vector<QVariantList> righe;
        for (q.Open(); !q.Eof(); q.Next()) {
            QVariantList r;
            for (int c = 0; c < q.FieldCount(); ++c)
                r << q.Fields(c).Value();
            righe.push_back(r);
        }
        q.Close();
        IBQuery d(nullptr, a.Db(), &tr);
        d.SQL = {"DELETE FROM RIGHTER WHERE IDTERAPIA=:ID"};
        d.SetParam("ID", idPiano);
        d.ExecSQL();
        IBQuery i(nullptr, a.Db(), &tr);
        // One statement for the whole loop: just the parameters change from line to line, so it
        // need not be built again.
        i.SQL = {"INSERT INTO RIGHTER(IDTERAPIA,NUMERORIGA,DATA,ORA,PROFESSIONISTA,PRESTAZIONE,NOTE,PC,PRESTFIS,",
                 "PROFPERS,DESCRPERS,IMPORTOPERS,AGE_IDSCHEDA,AGE_ORA,AGE_CODICESTANZA) VALUES(:IDTERAPIA,:NUMERORIGA,",
                 ":DATA,:ORA,:PROFESSIONISTA,:PRESTAZIONE,NULL,:PC,1,:PROFPERS,:DESCRPERS,:IMPORTOPERS,:AGE_IDSCHEDA,",
                 ":AGE_ORA,:AGE_CODICESTANZA)"};
        int n = 0;
        for (const QVariantList &r : righe) {
            i.SetParam("IDTERAPIA", idPiano);
            // Line numbers start at 1 and follow the order of the SELECT: date, time, service.
            i.SetParam("NUMERORIGA", ++n);
            i.SetParam("DATA", r[0]);
            i.SetParam("ORA", r[1]);
            i.SetParam("PRESTAZIONE", r[2]);
            i.SetParam("PC", r[3]);
            i.SetParam("PROFESSIONISTA", r[4]);
            // The positions cross here: r[5] is the service description and r[7] the
            // professional's. The time r[1] is used twice, for ORA and AGE_ORA.
            i.SetParam("DESCRPERS", r[5]);
            i.SetParam("IMPORTOPERS", r[6]);
            i.SetParam("PROFPERS", r[7]);
            i.SetParam("AGE_IDSCHEDA", r[8]);
            i.SetParam("AGE_ORA", r[1]);
            i.SetParam("AGE_CODICESTANZA", r[9]);
            i.ExecSQL();
        }
        // Inside the timed part, because with forced writes on the commit is a real share of the
        // cost.
        tr.Commit();
        const double tempo = secondi(t);
        state.SetIterationTime(tempo);
        state.counters["righe"] = n;
        if (a.minimoGeneraNudo == 0 || tempo < a.minimoGeneraNudo)
            a.minimoGeneraNudo = tempo;
    }
}
BENCHMARK(BM_Terapie_GeneraNudo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<9>);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            // Library formats are set before the environment, and with it the window context, is
            // built.
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] {
            const Ambiente &a = *g_ambiente;
            // A filtered run leaves some minima at 0; the test avoids a division by zero and a
            // meaningless line. Example: 0.030 s against 0.010 s prints 3.00 (30.0 ms / 10.0 ms).
            if (a.minimoFinestra > 0 && a.minimoLista > 0)
                std::printf("finestra / SELECT nuda: %.2f (%.1f ms / %.1f ms, %d righe)\n",
                            a.minimoFinestra / a.minimoLista, a.minimoFinestra * 1e3, a.minimoLista * 1e3,
                            a.righeLista);
            if (a.minimoFinestra > 0 && a.minimoPari > 0)
                std::printf("finestra / finestra pari su QIBASE: %.2f (%.1f ms / %.1f ms)\n",
                            a.minimoFinestra / a.minimoPari, a.minimoFinestra * 1e3, a.minimoPari * 1e3);
            if (a.minimoGenera > 0 && a.minimoGeneraNudo > 0)
                std::printf("generazione / SELECT e INSERT nudi: %.2f (%.1f ms / %.1f ms, %d righe)\n",
                            a.minimoGenera / a.minimoGeneraNudo, a.minimoGenera * 1e3, a.minimoGeneraNudo * 1e3,
                            a.righeGenerate);
            // Released here and not at static destruction; a refers to the object, so this has to
            // stay the last statement.
            g_ambiente.reset();
        });
}
