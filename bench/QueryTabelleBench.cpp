// "Aggiungi tabella" of the query window over an archive of 400 tables, in
// one run beside the bare statements of the same catalogue:
//  - ours: the dialog made on a fresh engine (nothing read before), shown,
//    "Tabella da aggiungere", the table list of the archive read and shown,
//    the table of 300 columns chosen with "Apri", the dialog set up for it
//    (its fields in the linked-field list and in the field list);
//  - the bare statements: SELECT of the tables from RDB$RELATIONS and of that
//    table's columns from RDB$RELATION_FIELDS through the bare Firebird OO
//    API, each in a transaction of its own, every row read as text;
//  - the peer window a Qt developer would write instead: the same two dialogs
//    with as many buttons, labels, edits, combo boxes, grids and radio
//    buttons, the table list in a QListWidget and the fields in the combo box
//    and in a QTableView over a QStandardItemModel, both read through Qt's
//    QIBASE driver, shown the same way.
// Goal: within 1.5x. Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_query_tabelle
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "AvvioBench.h"
#include "ConnessioneQIBASE.h"
#include "FirebirdNudo.h"

#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "query/GrigliaCampi.h"
#include "query/ListeLavoro.h"
#include "query/MotoreQuery.h"
#include "query/TabelleCollegate.h"

using namespace curavel;

namespace {

// These are also the expected results: the benchmarks compare the tables and columns they read
// with these two numbers, so prepara() must create exactly that many.
const int tabelle = Dimensione(400, nullptr, 10), colonne = Dimensione(300, nullptr, 10);
// Kept in capitals because CREATE TABLE receives it unquoted and Firebird stores unquoted names in
// upper case; the list lookups and the catalogue query compare with the stored form.
const QString larga = "TABELLA_LARGA";

QTemporaryDir *g_dir = nullptr;
IBDatabase *g_db = nullptr;

void prepara()
{
    g_dir = new QTemporaryDir;
    g_db = new IBDatabase;
    g_db->DatabaseName = g_dir->filePath("archivio.fdb");
    g_db->Params = {"USER \"SYSDBA\"", "PAGE_SIZE 8192"};
    CreaDatabase(*g_db);
    esegui(*g_db,
           "CREATE TABLE PAZ (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, COGNOME VARCHAR(40), CODPROF VARCHAR(10))");
    QStringList campi;
    // Numbers are padded to three digits, so 300 columns run from CAMPO001 to CAMPO300.
    for (int c = 1; c <= colonne; ++c)
        campi << QString("CAMPO%1 VARCHAR(20)").arg(c, 3, 10, QChar('0'));
    esegui(*g_db, "CREATE TABLE " + larga + " (" + campi.join(", ") + ")");
    // PAZ and the wide table are the first two, so counting starts at 3: with 400 tables this
    // makes T003 to T400, 398 more. Another CREATE TABLE in prepara() would need a higher start,
    // or the count checks fail.
    for (int t = 3; t <= tabelle; ++t)
        esegui(*g_db, QString("CREATE TABLE T%1 (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(40), "
                              "IMPORTO NUMERIC(15,2))")
                          .arg(t, 3, 10, QChar('0')));
}

// Undoes prepara() from the outside in: connections first, then the directory, whose destructor
// deletes the database file inside it.
void chiudi()
{
    // The literal repeats connessionePari, which is declared further down; the two must stay
    // equal. If the peer window never ran, no such connection exists and the call does nothing.
    QSqlDatabase::removeDatabase(QStringLiteral("bench_query_tabelle_pari"));
    if (g_db)
        g_db->Close();
    delete g_db;
    delete g_dir;
}

// Nothing in the loop is paused, so building and destroying the engine and the dialogs is timed
// too. The two counts live outside the loop because the counters report them after the last round.
void BM_AggiungiTabella_Nostra(benchmark::State &state)
{
    int campi = 0, voci = 0;
    for (auto _ : state) {
        // Grid and engine are new in each round, so neither carries over a catalogue already read.
        // The grid comes first because the engine and the dialog receive its address, and locals
        // are destroyed in reverse order. Its three fields match the columns of PAZ, the main
        // table.
        TGrigliaCampi griglia;
        griglia.Imposta({{1, "CODICE", 1, {}}, {2, "COGNOME", 1, {}}, {3, "CODPROF", 1, {}}});
        TIBFQuerForm motore(nullptr, 0, g_db, &griglia, "PAZ", {}, g_dir->path() + '/');
        CopioneDialoghi copione;
        // The answer to the list dialog is registered before the click that opens it. The handler
        // picks the wide table, presses "Apri" and passes on the result the dialog itself set, not
        // a fixed code.
        copione.Modale("ListTabForm", [&](QDialog *d) {
            auto *l = static_cast<TListTabForm *>(d);
            l->show();
            voci = l->ListBox1->count();
            // value(0) gives a null pointer for an empty match, so a missing name leaves no
            // current item instead of reading past the end of the list.
            l->ListBox1->setCurrentItem(l->ListBox1->findItems(larga, Qt::MatchExactly).value(0));
            l->ButtonApri->click();
            return l->result();
        });
        TIBAggForm a(nullptr, "STUDIO", {}, g_dir->path() + '/', {}, &motore, &griglia);
        a.show();
        a.ButtonNomeTabella->click();
        // Lets events queued by showing the dialog be handled inside the measured time; the peer
        // window does the same.
        QCoreApplication::processEvents();
        campi = a.TabQuTmp2()->Conta();
        // Guards against timing a dialog that read too little. SkipWithError does not leave the
        // loop by itself, hence the break.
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
    const QByteArray tabella = larga.toUtf8();
    try {
        // The attachment is opened before the loop, so connecting is not timed; only transactions,
        // statements and reading are.
        nudo::Attacco a(g_db->DatabaseName);
        for (auto _ : state) {
            QList<QByteArray> nomi, campi;
            // Runs one statement in its own transaction and appends the first column of its rows
            // to testi. A null parametro means the statement takes no input.
            auto leggi = [&](const char *sql, const QByteArray *parametro, QList<QByteArray> &testi) {
                Firebird::ITransaction *tr = a.Inizia();
                Firebird::IStatement *s = a.Prepara(tr, sql);
                {
                    // Message and row are built from the statement, so the inner braces end both
                    // before it is freed below.
                    nudo::Messaggio m(a, s);
                    if (parametro)
                        m.Testo(0, *parametro);
                    nudo::Riga r(a, s);
                    nudo::Leggi(a, tr, s, parametro ? &m : nullptr, r, [&](nudo::Riga &riga) {
                        // Catalogue names are fixed-width CHAR values padded with blanks, hence
                        // the trimming.
                        testi << riga.Testo(0).trimmed();
                        return true;
                    });
                }
                s->free(&a.st);
                tr->commit(&a.st);
            };
            // The two conditions leave out views and system tables, so the count must equal the
            // tables prepara() created.
            leggi("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND RDB$SYSTEM_FLAG = 0 "
                  "ORDER BY RDB$RELATION_NAME",
                  nullptr, nomi);
            leggi("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                  "ORDER BY RDB$FIELD_POSITION",
                  &tabella, campi);
            if (nomi.size() != tabelle || campi.size() != colonne) {
                state.SkipWithError(qPrintable(QString("tabelle %1, campi %2").arg(nomi.size()).arg(campi.size())));
                break;
            }
        }
    } catch (const Firebird::FbException &e) {
        // A failure to attach or to read marks only this benchmark as skipped, and the run can go
        // on with the others.
        state.SkipWithError(nudo::Errore(e).c_str());
    }
}
BENCHMARK(BM_AggiungiTabella_SelectNude)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The peer dialogs, as plain Qt.
QPushButton *pulsante(QWidget *p, const QString &testo, QLayout *l)
{
    // The button gets its parent here, not from the layout, because some callers pass a layout
    // that is not yet attached to any widget.
    auto *b = new QPushButton(testo, p);
    l->addWidget(b);
    return b;
}

// Its four buttons are connected to nothing: they add only the cost of being built, laid out and
// shown.
QWidget *navigatore(QWidget *p)
{
    auto *n = new QWidget(p);
    auto *l = new QHBoxLayout(n);
    l->setContentsMargins(0, 0, 0, 0);
    for (const char *t : {"|<", "<", ">", ">|"})
        pulsante(n, QString::fromLatin1(t), l)->setFixedWidth(28);
    return n;
}

const QString connessionePari = QStringLiteral("bench_query_tabelle_pari");

void BM_AggiungiTabella_FinestraPari(benchmark::State &state)
{
    // Static, so the connection is opened once even though the library may call this function
    // several times; the text of that first attempt is kept for the later calls.
    static const QString errore = qibase::Apri(connessionePari, g_db->DatabaseName);
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessionePari, errore, db))
        return;
    int voci = 0, campi = 0;
    for (auto _ : state) {
        // The dialog lives on the stack of the round, so deleting its whole widget tree is part of
        // the time.
        QDialog agg;
        agg.setWindowTitle(QStringLiteral("Aggiungi tabella - Ditta: STUDIO"));
        auto *l = new QVBoxLayout(&agg);
        auto *testa = new QGridLayout;
        auto *nomeTabella = new QPushButton(QStringLiteral("Tabella da aggiungere"), &agg);
        auto *editNome = new QLineEdit(&agg);
        auto *editPercorso = new QLineEdit(&agg);
        editNome->setReadOnly(true);
        editPercorso->setReadOnly(true);
        testa->addWidget(nomeTabella, 0, 0);
        testa->addWidget(editNome, 0, 1);
        testa->addWidget(new QPushButton(QStringLiteral("Ch&iudi"), &agg), 0, 2);
        testa->addWidget(editPercorso, 1, 1);
        l->addLayout(testa);
        auto *pannello = new QWidget(&agg);
        auto *g = new QGridLayout(pannello);
        g->addWidget(new QLabel(QStringLiteral("Impostazione Join"), pannello), 0, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Campi tabella principale"), pannello), 1, 0);
        g->addWidget(new QLabel(QStringLiteral("Campi tabella collegata"), pannello), 1, 1);
        auto *principale = new QComboBox(pannello);
        auto *collegata = new QComboBox(pannello);
        g->addWidget(principale, 2, 0);
        g->addWidget(collegata, 2, 1);
        g->addWidget(new QPushButton(QStringLiteral("Aggiungi alla tabella"), pannello), 2, 2);
        // The models are children of the panel because setModel() does not take ownership; they go
        // away with the dialog.
        auto *join = new QStandardItemModel(0, 2, pannello);
        auto *riporta = new QStandardItemModel(0, 2, pannello);
        auto *griglia1 = new QTableView(pannello);
        griglia1->setModel(join);
        auto *griglia2 = new QTableView(pannello);
        griglia2->setModel(riporta);
        g->addWidget(griglia1, 3, 0, 1, 2);
        g->addWidget(navigatore(pannello), 4, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Campi da riportare:"), pannello), 5, 0);
        g->addWidget(griglia2, 6, 0, 1, 2);
        g->addWidget(navigatore(pannello), 7, 0, 1, 2);
        auto *comandi = new QVBoxLayout;
        for (const char *t : {"&Riporta", "&Annulla", "&Seleziona Tutto", "&Deseleziona Tutto"})
            pulsante(pannello, QString::fromLatin1(t), comandi);
        g->addLayout(comandi, 6, 2);
        auto *modalita = new QWidget(pannello);
        auto *lm = new QVBoxLayout(modalita);
        for (const char *t : {"Left", "Right (con buchi)", "Left (con condizioni prima)"})
            lm->addWidget(new QRadioButton(QString::fromLatin1(t), modalita));
        g->addWidget(modalita, 8, 0, 1, 2);
        auto *nota = new QLabel(QStringLiteral("Nota"), pannello);
        nota->setWordWrap(true);
        g->addWidget(nota, 9, 0, 1, 3);
        l->addWidget(pannello);
        // Stays hidden until a table is chosen; the textChanged handler below shows it once the
        // fields are read.
        pannello->hide();
        for (const char *c : {"CODICE", "COGNOME", "CODPROF"})
            principale->addItem(QString::fromLatin1(c));
        agg.show();

        // The list is opened with show(), not exec(), so nothing blocks: the click on "Apri" calls
        // accept() directly, and result() is already set when it is read. Setting the name then
        // fires textChanged, which loads the fields within the same click.
        QObject::connect(nomeTabella, &QPushButton::clicked, &agg, [&] {
            QDialog lista(&agg);
            auto *ll = new QVBoxLayout(&lista);
            auto *voce = new QListWidget(&lista);
            ll->addWidget(voce);
            auto *riga = new QHBoxLayout;
            auto *apri = pulsante(&lista, QStringLiteral("Apri"), riga);
            pulsante(&lista, QStringLiteral("Annulla"), riga);
            ll->addLayout(riga);
            QObject::connect(apri, &QPushButton::clicked, &lista, &QDialog::accept);
            db.transaction();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("Select RDB$RELATION_NAME from RDB$RELATIONS where RDB$VIEW_BLR is NULL and "
                                  "RDB$SYSTEM_FLAG = 0 ORDER BY RDB$RELATION_NAME"));
            QStringList nomi;
            // The exact match on the wide table's name below needs the names without their blank
            // padding.
            while (q.next())
                nomi << q.value(0).toString().trimmed();
            q.finish();
            db.commit();
            voce->addItems(nomi);
            lista.resize(260, 360);
            lista.show();
            voci = voce->count();
            voce->setCurrentItem(voce->findItems(larga, Qt::MatchExactly).value(0));
            apri->click();
            if (lista.result() == QDialog::Accepted)
                editNome->setText(voce->currentItem()->text());
        });
        // Fires once a round, since the edit is new and empty each time. It is connected before
        // the click that starts the chain; otherwise the fields would never load.
        QObject::connect(editNome, &QLineEdit::textChanged, &agg, [&](const QString &tabella) {
            db.transaction();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // The join also fetches each column's type, subtype and scale; only the name is used
            // afterwards.
            q.prepare(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                                     "F.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS RF "
                                     "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                     "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
            q.addBindValue(tabella);
            q.exec();
            QStringList nomi;
            while (q.next())
                nomi << q.value(0).toString();
            q.finish();
            db.commit();
            collegata->addItems(nomi);
            // Adding items to an empty combo box selects the first one; -1 leaves the linked field
            // unchosen.
            collegata->setCurrentIndex(-1);
            pannello->show();
            // Sizing the model once avoids a row insertion for each field. With 300 columns the
            // loop then places 600 items, which the model owns.
            riporta->setRowCount(int(nomi.size()));
            for (int r = 0; r < nomi.size(); ++r) {
                riporta->setItem(r, 0, new QStandardItem(nomi[r]));
                riporta->setItem(r, 1, new QStandardItem(QStringLiteral("0")));
            }
        });
        // Both handlers run inside this call, so the field rows are complete when it returns;
        // processEvents() then handles what showing the widgets left queued.
        nomeTabella->click();
        QCoreApplication::processEvents();
        campi = riporta->rowCount();
        if (campi != colonne || voci != tabelle) {
            state.SkipWithError(qPrintable(QString("tabelle %1, campi %2").arg(voci).arg(campi)));
            break;
        }
    }
}
BENCHMARK(BM_AggiungiTabella_FinestraPari)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

// The benchmarks use g_db and g_dir unchecked, so prepara must have run before any of them and
// chiudi only after the last.
int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, chiudi); }
