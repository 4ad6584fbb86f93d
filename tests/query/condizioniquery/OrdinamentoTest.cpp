// "&Ord./Tot." and "So&mma" on the answer of both windows: keys of one and
// several fields in both directions checked against the answer's order, the
// lines of the sort replaced and removed, the codes written, the totals
// chosen, the answer's layout kept; the sum of a column.
#include <QComboBox>
#include <QFile>
#include <QListWidget>

#include "FinestreQuery.h"
#include "foundation/KitForm.h"
#include "query/OrdinamentoTotali.h"
#include "query/StrumentiCondizioni.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The texts come back in row order, so one comparison checks both which entries a list holds and
// their order. The result is a copy, independent of the list afterwards.
QStringList voci(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// A double click on an entry, as the user gives it.
void doppioClic(QListWidget *l, const QString &voce)
{
    // The exact match keeps "C3" from also finding "C30" when the key holds many fields. The
    // assertion below leaves only this helper, so the caller carries on after a failed look-up,
    // but the missing entry is not dereferenced.
    const auto trovati = l->findItems(voce, Qt::MatchExactly);
    ASSERT_EQ(trovati.size(), 1) << voce.toStdString();
    const QRect r = l->visualItemRect(trovati[0]);
    // The first click selects the entry; the list's double click handler moves nothing when no
    // entry is selected. The rectangle is in viewport coordinates, so the clicks go to the
    // viewport and not to the list itself.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
}

// Filled by position: {{"CLIENTE"}, false, {}, true} is key, direction, totals, close. The members
// after the key have defaults, so {{"CLIENTE"}} alone means ascending, no new totals, confirmed.
struct Ordine {
    QStringList chiave; // fields moved into the key, in order
    bool decrescente = false;
    QStringList totali = {}; // fields moved to the totals
    bool chiudi = false;     // "Ch&iudi" instead of "&Aggiorna"
};

// "&Ord./Tot." with the dialog driven as the order says; the key is
// emptied first so that each order starts from the listed fields.
void ordina(CopioneDialoghi &copione, TQueryForm &f, const Ordine &o,
            const std::function<void(TOrdETotForm &)> &verifica = {})
{
    // Only queues the handler: it runs inside the click on "ButtonOrdina" at the end, while the
    // references it captures are still alive. Queuing must come before that click, because the
    // dialog is modal.
    copione.Modale("OrdETotForm", [&](QDialog *d) {
        auto *m = static_cast<TOrdETotForm *>(d);
        m->show();
        // The caller's checks run before anything is moved, so they see the dialog as it opened,
        // with the key, direction and totals left by the order before.
        if (verifica)
            verifica(*m);
        // The loop walks the copy made by voci, because each double click takes an entry out of
        // ListBox2 while the loop runs.
        for (const QString &v : voci(m->ListBox2))
            doppioClic(m->ListBox2, v);
        // Each double click adds the field at the end of the key, so the order of the list is the
        // priority of the sort.
        for (const QString &v : o.chiave)
            doppioClic(m->ListBox1, v);
        // Unlike the key, the totals are not emptied first: a field moved to ListBox4 by an
        // earlier order is still there in the next one.
        for (const QString &v : o.totali)
            doppioClic(m->ListBox3, v);
        // Clicked for both directions, so a descending order does not carry over into a later one
        // that leaves the direction at its default.
        m->RadioGroup1->Voce(o.decrescente ? 1 : 0)->click();
        (o.chiudi ? m->ButtonChiudi : m->ButtonAggiorna)->click();
        return o.chiudi ? mrCancel : mrOk;
    });
    clic(Parte<QPushButton>(f, "ButtonOrdina"));
}

// A list shorter than n comes back whole: 3 lines with n = 4 start at max(0, -1) = 0. The explicit
// qsizetype is needed because the literal 0 and size() have different types, which std::max cannot
// deduce from.
QStringList coda(const QStringList &sql, int n) { return sql.mid(std::max<qsizetype>(0, sql.size() - n)); }

} // namespace

// The steps build on each other: every order opens the dialog in the state left by the one before,
// and the hidden column and digit grouping persist to the end. Moving or removing a step changes
// what the later ones expect.
TEST_F(FinestraFirebird, OrdinamentoETotali)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "CLIENTE", "DATAFATTURA", "IMPORTO", "NOTE"});
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        // The statement before any sort. Later checks compare with base plus the new lines, which
        // shows that a new sort replaces the old lines instead of adding to them.
        const QStringList base = f.Motore()->SQLRisposta();
        // the user's layout: NOTE hidden
        Parte<QTableView>(f, "DBGrid2")->setCurrentIndex(Parte<QTableView>(f, "DBGrid2")->model()->index(0, 4));
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F3);

        // one key, ascending
        ordina(*copione, f, {{"DATAFATTURA"}}, [&](TOrdETotForm &m) {
            EXPECT_EQ(m.windowTitle(), "Ordinamento e Totali");
            EXPECT_EQ(voci(m.ListBox1), QStringList({"CODICE", "CLIENTE", "DATAFATTURA", "IMPORTO"}));
            EXPECT_EQ(voci(m.ListBox2), QStringList());
            EXPECT_EQ(voci(m.ListBox3), QStringList({"IMPORTO"}));
            EXPECT_EQ(m.RadioGroup1->ItemIndex(), 0);
        });
        VerificaCopione();
        // The Firebird window sorts by place in the answer, counted from 1: DATAFATTURA is the
        // third field shown, hence "3".
        EXPECT_EQ(coda(f.Motore()->SQLRisposta(), 2), QStringList({"ORDER BY", "3"}));
        // The order is by date, not by the text displayed: as text, 01/02/2021 (F3) would come
        // first instead of last.
        EXPECT_EQ(risposta(f), QStringList({"F2|VERDI|05/01/2020|20,25", "F1|ROSSI|10/03/2020|100,5",
                                            "F4|BIANCHI|31/12/2020|0,1", "F3|ROSSI|01/02/2021|5"}));
        EXPECT_TRUE(Parte<QTableView>(f, "DBGrid2")->isColumnHidden(4));

        // two keys, descending: each key is descending
        ordina(*copione, f, {{"CLIENTE", "DATAFATTURA"}, true}, [&](TOrdETotForm &m) {
            // The previous key is back in ListBox2 and no longer offered in ListBox1: a field
            // stands in one list or the other.
            EXPECT_EQ(voci(m.ListBox2), QStringList({"DATAFATTURA"}));
            EXPECT_FALSE(voci(m.ListBox1).contains("DATAFATTURA"));
        });
        // Every key has its own DESCENDING, because in SQL the word covers only the key it
        // follows; a single one at the end would leave CLIENTE ascending. Each line but the last
        // carries the comma.
        EXPECT_EQ(f.Motore()->SQLRisposta(), base + QStringList({"ORDER BY", "2 DESCENDING, ", "3 DESCENDING"}));
        // The two ROSSI rows show the second key at work: their names tie, so the later date, F3
        // of 2021, precedes F1 of 2020.
        EXPECT_EQ(risposta(f), QStringList({"F2|VERDI|05/01/2020|20,25", "F3|ROSSI|01/02/2021|5",
                                            "F1|ROSSI|10/03/2020|100,5", "F4|BIANCHI|31/12/2020|0,1"}));
        EXPECT_TRUE(f.Motore()->OrdinamentoApplicato);

        // the key of two fields, the first at place 3 of the answer, the first totalled
        ordina(*copione, f, {{"DATAFATTURA", "CODICE"}, true, {"IMPORTO"}},
               [&](TOrdETotForm &m) { EXPECT_EQ(m.RadioGroup1->ItemIndex(), 1); });
        // Codice counts columns from 0, while the statement counts places from 1: DATAFATTURA is
        // Codice(2) here and "3" in the ORDER BY. The two key fields' codes differ only in the
        // third digit, 1 for the first key and 2 for the second.
        EXPECT_EQ(CifreCodice(f.Motore()->Codice(2)), "10100");
        EXPECT_EQ(CifreCodice(f.Motore()->Codice(0)), "10200");
        EXPECT_EQ(CifreCodice(f.Motore()->Codice(3)), "00010");
        EXPECT_TRUE(f.Motore()->ControlloSuTotali(3));
        // The places follow the order of the key, not that of the columns, so 3 comes before 1.
        EXPECT_EQ(f.Motore()->SQLRisposta(), base + QStringList({"ORDER BY", "3 DESCENDING, ", "1 DESCENDING"}));
        EXPECT_EQ(risposta(f).first(), "F3|ROSSI|01/02/2021|5");

        // "Ch&iudi" changes no code and keeps the layout
        const std::vector<int> codici = f.Motore()->CodiciRaggruppa;
        // CLIENTE is moved into the key before "Ch&iudi" is pressed, so equal codes afterwards
        // prove that choices made in the dialog are dropped.
        ordina(*copione, f, {{"CLIENTE"}, false, {}, true}, [&](TOrdETotForm &m) {
            // IMPORTO, totalled by the previous order, has left ListBox3 for ListBox4.
            EXPECT_EQ(voci(m.ListBox4), QStringList({"IMPORTO"}));
            EXPECT_EQ(voci(m.ListBox3), QStringList());
        });
        EXPECT_EQ(f.Motore()->CodiciRaggruppa, codici);
        EXPECT_TRUE(Parte<QTableView>(f, "DBGrid2")->isColumnHidden(4));

        // F5 changes the digit grouping only
        Parte<QTableView>(f, "DBGrid2")->setCurrentIndex(Parte<QTableView>(f, "DBGrid2")->model()->index(0, 3));
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F5);
        // Only the last digit moves, from 00010 to 00011: the digit set when IMPORTO was totalled
        // stays, and the amount 5 is now shown as 5,00.
        EXPECT_EQ(CifreCodice(f.Motore()->Codice(3)), "00011");
        EXPECT_EQ(risposta(f).first(), "F3|ROSSI|01/02/2021|5,00");

        // an empty key: the sort's lines go, the answer is reopened unsorted
        ordina(*copione, f, {{}, false, {}});
        EXPECT_EQ(f.Motore()->SQLRisposta(), base);
        EXPECT_FALSE(f.Motore()->OrdinamentoApplicato);
        // F1 is first again as in the unsorted answer, but its amount reads 100,50: reopening
        // keeps the digit grouping chosen with F5, as it keeps the hidden column.
        EXPECT_EQ(risposta(f).first(), "F1|ROSSI|10/03/2020|100,50");
        EXPECT_TRUE(Parte<QTableView>(f, "DBGrid2")->isColumnHidden(4));
        EXPECT_FALSE(f.UltimaStampa().ProgettoReportAttuale);

        // a new run drops the sort's lines
        ordina(*copione, f, {{"CLIENTE"}});
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        // The sort on CLIENTE was still in force when the query was run again, so equality with
        // base shows the run starts from the statement without it.
        EXPECT_EQ(f.Motore()->SQLRisposta(), base);
        EXPECT_FALSE(f.Motore()->OrdinamentoApplicato);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

TEST_F(FinestraParadox, OrdinamentoPerNome)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "CLIENTE", "DATAFATTURA", "IMPORTO"});
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        const QStringList base = f.Motore()->SQLRisposta();
        ordina(*copione, f, {{"CLIENTE", "DATAFATTURA"}, true});
        // The Paradox window names the fields where the Firebird one gives their places; the
        // division into lines and the commas are the same.
        EXPECT_EQ(f.Motore()->SQLRisposta(),
                  base + QStringList({"ORDER BY", "CLIENTE DESCENDING, ", "DATAFATTURA DESCENDING"}));
        EXPECT_EQ(risposta(f), QStringList({"F2|VERDI|05/01/2020|20,25", "F3|ROSSI|01/02/2021|5",
                                            "F1|ROSSI|10/03/2020|100,5", "F4|BIANCHI|31/12/2020|0,1"}));
        ordina(*copione, f, {{"IMPORTO"}});
        EXPECT_EQ(f.Motore()->SQLRisposta(), base + QStringList({"ORDER BY", "IMPORTO"}));
        EXPECT_EQ(risposta(f).first(), "F4|BIANCHI|31/12/2020|0,1");
        // The inner braces are an empty key, so ordina empties ListBox2 and puts nothing back.
        ordina(*copione, f, {{}});
        EXPECT_EQ(f.Motore()->SQLRisposta(), base);
        EXPECT_EQ(risposta(f).first(), "F1|ROSSI|10/03/2020|100,5");
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    });
}

// After progressive sums the sort works on the work table.
TEST_F(FinestraFirebird, OrdinamentoDopoSommaProgressiva)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "IMPORTO", "DATAFATTURA"});
        riga(f, "DATAFATTURA");
        // PROG adds up IMPORTO in date order: F2 20,25, then F1 120,75, F4 120,85 and F3 125,85.
        // Sorted descending on PROG, the rows come out in reverse date order.
        scrivi(f, "IMPORTO", "(CALC (SOMMAPROG(IMPORTO, DATAFATTURA)) AS PROG)");
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        ordina(*copione, f, {{"PROG"}, true});
        EXPECT_EQ(risposta(f), QStringList({"F3|01/02/2021|5|125,85", "F4|31/12/2020|0,1|120,85",
                                            "F1|10/03/2020|100,5|120,75", "F2|05/01/2020|20,25|20,25"}));
        // The statement now reads the work table with SELECT *, so the place counts that table's
        // columns: CODICE, DATAFATTURA, IMPORTO, PROG, hence 4.
        EXPECT_EQ(coda(f.Motore()->SQLRisposta(), 4),
                  QStringList({"SELECT *", "FROM \"SUMPROG\"", "ORDER BY", "4 DESCENDING"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

TEST_F(FinestraParadox, OrdinamentoDopoSommaProgressiva)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "IMPORTO", "DATAFATTURA"});
        riga(f, "DATAFATTURA");
        scrivi(f, "IMPORTO", "(CALC (SOMMAPROG(IMPORTO, DATAFATTURA)) AS PROG)");
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        ordina(*copione, f, {{"PROG"}, true});
        // Same data and same running sums as in the Firebird window; here only the rows are
        // compared, not the statement.
        EXPECT_EQ(risposta(f), QStringList({"F3|01/02/2021|5|125,85", "F4|31/12/2020|0,1|120,85",
                                            "F1|10/03/2020|100,5|120,75", "F2|05/01/2020|20,25|20,25"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    });
}

// At most 31 fields in the key.
TEST_F(FinestraParadox, TroppiCampiInChiave)
{
    apri([&](TQueryForm &f) {
        CampiRisposta campi;
        // Two fields more than the key accepts: one to be refused and one never touched.
        for (int i = 0; i < 33; ++i)
            campi.emplace_back(QString("C%1").arg(i), TipoCampo::Testo);
        // Built directly on invented fields, without running a query, since the dialog takes its
        // field list as an argument.
        TOrdETotForm m(&f, campi, f.Motore());
        m.show();
        for (int i = 0; i < 31; ++i)
            doppioClic(m.ListBox1, QString("C%1").arg(i));
        EXPECT_EQ(m.ListBox2->count(), 31);
        // Announced before the double click, because the message appears while the click is being
        // handled.
        copione->Messaggio(MsgTroppiCampiChiave);
        doppioClic(m.ListBox1, "C31");
        VerificaCopione();
        EXPECT_EQ(m.ListBox2->count(), 31);
        // C31, refused, and C32: 33 - 31 = 2. A refused field stays where it was.
        EXPECT_EQ(m.ListBox1->count(), 2);
        // a double click with nothing selected moves nothing
        m.ListBox1->clearSelection();
        // The handler is called directly because a real mouse click would select an entry first.
        m.ListBox1DblClick();
        EXPECT_EQ(m.ListBox1->count(), 2);
    });
}

TEST_F(FinestraFirebird, SommaDiUnaColonna)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "CLIENTE", "NUMERO", "QTA", "PREZZO", "IMPORTO"});
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        copione->Modale("SommaForm", [&](QDialog *d) {
            auto *s = static_cast<TSommaForm *>(d);
            EXPECT_EQ(s->windowTitle(), "Calcolo somma");
            QStringList campi;
            for (int i = 0; i < s->EditCampi->count(); ++i)
                campi << s->EditCampi->itemText(i);
            // The text fields CODICE and CLIENTE are not offered, only the numeric ones.
            EXPECT_EQ(campi, QStringList({"NUMERO", "QTA", "PREZZO", "IMPORTO"}));
            EXPECT_EQ(s->EditCampi->currentText(), "NUMERO");
            // Only the first pair spells out its type: the bare braces after it give the compiler
            // nothing to deduce from. IMPORTO is 100,5 + 20,25 + 5 + 0,1 = 125,85; whole sums show
            // two decimals too.
            for (const auto &[campo, somma] :
                 {std::pair<QString, QString>{"NUMERO", "16,00"}, {"IMPORTO", "125,85"}, {"PREZZO", "2,50"}}) {
                s->EditCampi->setCurrentText(campo);
                // Queued anew for each field, since the sum is told by a message shown during the
                // click that follows.
                copione->Messaggio(somma);
                s->SpeedButton1->click();
            }
            s->BitBtn1->click();
            return mrOk;
        });
        clic(Parte<QPushButton>(f, "ButtonSomma"));
        VerificaCopione();
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));

        // a sum of nothing: an empty message
        scrivi(f, "CLIENTE", "nessuno");
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        copione->Modale("SommaForm", [&](QDialog *d) {
            auto *s = static_cast<TSommaForm *>(d);
            copione->Messaggio("");
            s->SpeedButton1->click();
            return mrOk;
        });
        clic(Parte<QPushButton>(f, "ButtonSomma"));
        VerificaCopione();
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

TEST_F(FinestraParadox, SommaDiUnaColonna)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "IMPORTO"});
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        copione->Modale("SommaForm", [&](QDialog *d) {
            auto *s = static_cast<TSommaForm *>(d);
            EXPECT_EQ(s->EditCampi->count(), 1);
            copione->Messaggio("125,85");
            s->SpeedButton1->click();
            return mrOk;
        });
        clic(Parte<QPushButton>(f, "ButtonSomma"));
        VerificaCopione();
        // an answer without numbers: nothing to add up
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        // Replaces the fields shown instead of adding to them: IMPORTO is gone, so no numeric
        // column remains.
        mostra(f, {"CODICE"});
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        copione->Modale("SommaForm", [&](QDialog *d) {
            auto *s = static_cast<TSommaForm *>(d);
            EXPECT_EQ(s->EditCampi->count(), 0);
            EXPECT_FALSE(s->SpeedButton1->isEnabled());
            return mrOk;
        });
        clic(Parte<QPushButton>(f, "ButtonSomma"));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    });
}

TEST(Ordinamento, RimozioneDelleRighe)
{
    // Everything from the ORDER BY line to the end goes, however many key lines follow it.
    EXPECT_EQ(TogliOrdinamento({"SELECT", "A", "FROM", "T", "ORDER BY", "1, ", "2"}),
              QStringList({"SELECT", "A", "FROM", "T"}));
    // Pins the case without a sort: a lone "SELECT *" gives an empty list, not the line itself.
    EXPECT_EQ(TogliOrdinamento({"SELECT *"}), QStringList());
}

// The sort dialog and the formula dialog as the user sees them, kept as
// pictures beside the build.
TEST_F(FinestraFirebird, ImmaginiDeiDialoghi)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "CLIENTE", "DATAFATTURA", "IMPORTO"});
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        copione->Modale("OrdETotForm", [&](QDialog *d) {
            auto *m = static_cast<TOrdETotForm *>(d);
            m->show();
            // One field is moved first so that the picture shows a key already chosen.
            doppioClic(m->ListBox1, "DATAFATTURA");
            const QString file = QDir(CURAVEL_BUILD_DIR).filePath("condizioniquery-ordinamento.png");
            EXPECT_TRUE(m->grab().toImage().save(file));
            // The picture is not compared with a reference: the check only asks that more than
            // 2000 bytes were written.
            EXPECT_GT(QFile(file).size(), 2000);
            // Closed without confirming, so the answer is not sorted.
            m->ButtonChiudi->click();
            return mrCancel;
        });
        clic(Parte<QPushButton>(f, "ButtonOrdina"));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        riga(f, "PREZZO");
        // Must be queued before F7 is sent to the field grid, which opens this dialog from the
        // grid.
        copione->Modale("FormuleForm", [&](QDialog *d) {
            d->show();
            const QString file = QDir(CURAVEL_BUILD_DIR).filePath("condizioniquery-formule.png");
            EXPECT_TRUE(d->grab().toImage().save(file));
            EXPECT_GT(QFile(file).size(), 2000);
            return mrCancel;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F7);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}
