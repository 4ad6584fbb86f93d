// The field grid's condition dialogs driven by their keys: ranges (F6),
// values and dates (F10), the condition editor (F9), formulas (F7), years and
// months (F8), the sum with the current grouping and the advanced
// operations' menu, in both windows; each refusal leaves the grid as it was.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "FinestreQuery.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "query/DialoghiCondizione.h"
#include "query/OrdinamentoTotali.h"
#include "query/QelIn1Form.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// One F6 case: the field whose row is used, the two texts typed as lower and upper bound, and the
// full condition expected in that row. An empty text leaves its side open, so the condition has
// one comparison instead of two.
struct CasoRange {
    const char *campo, *primo, *secondo;
    const char *atteso; // nullptr: refused
};

// F6 on the row, the two values typed, OK; the row's condition after it.
void range(CopioneDialoghi &copione, TQueryForm &f, const CasoRange &c)
{
    riga(f, c.campo);
    // The handler is handed over before the key is sent, because a modal dialog holds up the code
    // that opens it and nothing placed after the key press could fill it in. It captures by
    // reference, so it has to run before the caller's case goes out of scope.
    copione.Modale("RangeForm", [&](QDialog *d) {
        auto *r = static_cast<TRangeForm *>(d);
        // A child widget reports itself visible only once its window is shown, so without this the
        // two visibility checks below would see false for both pairs.
        r->show();
        const bool data = r->TipoRange == "Data";
        EXPECT_EQ(r->EditData1->isVisible(), data);
        EXPECT_EQ(r->Edit1->isVisible(), !data);
        // Both pairs are reached through QLineEdit, so the typing below is the same whether the
        // dialog asks for dates or for plain values.
        QLineEdit *a = data ? static_cast<QLineEdit *>(r->EditData1) : r->Edit1;
        QLineEdit *b = data ? static_cast<QLineEdit *>(r->EditData2) : r->Edit2;
        a->setText(c.primo);
        b->setText(c.secondo);
        r->OKBtn->click();
        return mrOk;
    });
    // Only a refused case announces the message, and it does so before the key press, since the
    // refusal arises while that key is still being handled.
    if (!c.atteso)
        copione.Messaggio(MsgRangeNonValido);
    // The key comes last: dialog, click on OK and a possible refusal all take place inside this
    // call, so the row can be checked as soon as the function returns.
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F6);
}

// The same two texts can pass or fail by the field's type. PREZZO takes 9 to 10 because 9 is less
// than 10, while CLIENTE refuses them because as text "9" comes after "1". IMPORTO is compared as
// a number but written in quotes. Equal bounds pass, as B to B shows. Dates are padded, 1/2/2020
// becoming 01/02/2020, and an apostrophe is doubled, D'A becoming 'D''A'.
const CasoRange g_rangeFirebird[] = {
    {"DATAFATTURA", "01/01/2020", "31/12/2020", "(DATAFATTURA>='01/01/2020')AND(DATAFATTURA<='31/12/2020')"},
    {"DATAFATTURA", "", "31/12/2020", "(DATAFATTURA<='31/12/2020')"},
    {"DATAFATTURA", "1/2/2020", "", "(DATAFATTURA>='01/02/2020')"},
    // the order of two dates is the user's
    {"DATAFATTURA", "31/12/2020", "01/01/2020", "(DATAFATTURA>='31/12/2020')AND(DATAFATTURA<='01/01/2020')"},
    {"DATAFATTURA", "32/01/2020", "", nullptr},
    {"ORAREG", "01/01/2020", "", "(ORAREG>='01/01/2020')"},
    {"PREZZO", "10", "50", "(PREZZO>=10)AND(PREZZO<=50)"},
    // numbers compare as numbers
    {"PREZZO", "9", "10", "(PREZZO>=9)AND(PREZZO<=10)"},
    {"PREZZO", "10", "5", nullptr},
    {"PREZZO", "2.5", "", "(PREZZO>=2.5)"},
    {"PREZZO", "abc", "5", nullptr},
    {"NUMERO", "", "x", nullptr},
    {"NUMERO", "5", "", "(NUMERO>=5)"},
    {"QTA", "1", "2", "(QTA>=1)AND(QTA<=2)"},
    {"IMPORTO", "9", "10", "(IMPORTO>='9')AND(IMPORTO<='10')"},
    {"IMPORTO", "10", "9", nullptr},
    // texts compare as texts
    {"CLIENTE", "A", "M", "(CLIENTE>='A')AND(CLIENTE<='M')"},
    {"CLIENTE", "B", "B", "(CLIENTE>='B')AND(CLIENTE<='B')"},
    {"CLIENTE", "9", "10", nullptr},
    {"CLIENTE", "M", "A", nullptr},
    {"CLIENTE", "D'A", "", "(CLIENTE>='D''A')"},
};

} // namespace

// Checks the ranges twice over: first as the text left in the row for each case of the table, then
// as a query run with one of them, so that a condition which reads well but selects the wrong rows
// is noticed too.
TEST_F(FinestraFirebird, RangeScrittiNellaGriglia)
{
    apri([&](TQueryForm &f) {
        for (const CasoRange &c : g_rangeFirebird) {
            // The checks below sit on the same lines for every case, so the trace is what tells
            // which field and bounds a failure belongs to.
            SCOPED_TRACE(std::string(c.campo) + " " + c.primo + " " + c.secondo);
            // The row starts from a known text. After a refusal it must still read "prima"; an
            // empty row could not tell a refusal from a condition that had been wiped.
            scrivi(f, c.campo, "prima");
            range(*copione, f, c);
            // Checked inside the loop, so that a dialog or message left over is reported under its
            // own case and does not spill into the next one.
            VerificaCopione();
            EXPECT_EQ(condizione(f, c.campo), c.atteso ? QString(c.atteso) : QString("prima"));
        }
        // both empty, Cancel, or the border: nothing written
        scrivi(f, "CLIENTE", "prima");
        // The expected text is "prima" and not nullptr because OK with both bounds empty is no
        // refusal: no message is announced, yet the row keeps what it had.
        range(*copione, f, {"CLIENTE", "", "", "prima"});
        for (bool annulla : {true, false}) {
            copione->Modale("RangeForm", [&](QDialog *d) {
                auto *r = static_cast<TRangeForm *>(d);
                r->show();
                r->Edit1->setText("A");
                if (annulla)
                    r->CancelBtn->click();
                else
                    r->close();
                // Esito tells the two ways out apart, 2 for the Cancel button and 0 for the
                // window's border, though neither writes to the row. The text typed above makes
                // sure there was something that could have been written.
                EXPECT_EQ(r->Esito, annulla ? 2 : 0);
                return mrCancel;
            });
            tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F6);
        }
        VerificaCopione();
        EXPECT_EQ(condizione(f, "CLIENTE"), "prima");
        scrivi(f, "CLIENTE", "");

        // a range written by F6 runs
        for (int i = 0; i < f.Griglia().Conta(); ++i)
            f.Griglia().ImpostaCondizione(i, {});
        // The loop above has emptied the conditions, so the range written next is the only filter
        // and the answer depends on it alone.
        mostra(f, {"CODICE"});
        range(*copione, f, g_rangeFirebird[0]);
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        // A failed ASSERT returns from this lambda, so the answer is not read when the query did
        // not open one.
        ASSERT_TRUE(f.RispostaAperta());
        // F3 is left out because its DATAFATTURA falls in 2021, as the years extracted in
        // AnniEMesiConF8 show; the other three lie within 2020.
        EXPECT_EQ(risposta(f), QStringList({"F1", "F2", "F4"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// A shorter table for the Paradox window, with the same rules: numbers compared by value, texts by
// character, dates padded. Here the query at the end combines the ranges of two rows.
TEST_F(FinestraParadox, RangeScrittiNellaGriglia)
{
    apri([&](TQueryForm &f) {
        const CasoRange casi[] = {
            {"DATAFATTURA", "1/1/2020", "31/12/2020", "(DATAFATTURA>='01/01/2020')AND(DATAFATTURA<='31/12/2020')"},
            {"PREZZO", "9", "10", "(PREZZO>=9)AND(PREZZO<=10)"},
            {"NUMERO", "10", "9", nullptr},
            {"QTA", "a", "", nullptr},
            {"CLIENTE", "9", "10", nullptr},
            {"CLIENTE", "A", "R", "(CLIENTE>='A')AND(CLIENTE<='R')"},
        };
        for (const CasoRange &c : casi) {
            SCOPED_TRACE(std::string(c.campo) + " " + c.primo + " " + c.secondo);
            scrivi(f, c.campo, "prima");
            range(*copione, f, c);
            VerificaCopione();
            EXPECT_EQ(condizione(f, c.campo), c.atteso ? QString(c.atteso) : QString("prima"));
            // The row is emptied after its check, so a text left by one case does not stay in the
            // grid while the following fields are tried.
            scrivi(f, c.campo, "");
        }
        // the two ranges together over the Paradox table
        for (int i = 0; i < f.Griglia().Conta(); ++i)
            f.Griglia().ImpostaCondizione(i, {});
        mostra(f, {"CODICE"});
        range(*copione, f, casi[0]);
        // The upper bound is left empty, so this adds a single comparison on a second row while
        // the date range stays in its own.
        range(*copione, f, {"PREZZO", "0", "", "(PREZZO>=0)"});
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        // A record has to satisfy the conditions of both rows to be listed, and F1 and F4 are the
        // ones that do.
        EXPECT_EQ(risposta(f), QStringList({"F1", "F4"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    });
}

// F10 picks its dialog from the type of the row's field: QelDataForm for the two date fields,
// QelIn1Form for the others tried here. Both write an equality into the row, and leaving either
// without OK keeps the earlier condition.
TEST_F(FinestraFirebird, ValoriEDateConF10)
{
    apri([&](TQueryForm &f) {
        // Whether the value is quoted depends on the field: NUMERO and PREZZO take it bare,
        // CLIENTE and IMPORTO in quotes. An apostrophe inside a quoted value is doubled, so
        // D'AMICO does not end the text early.
        const struct {
            const char *campo, *valore, *atteso;
        } casi[] = {
            {"NUMERO", "", "(NUMERO=)"},
            {"NUMERO", "3", "(NUMERO=3)"},
            {"PREZZO", "2.5", "(PREZZO=2.5)"},
            {"CLIENTE", "", "(CLIENTE='')"},
            {"CLIENTE", "D'AMICO", "(CLIENTE='D''AMICO')"},
            {"IMPORTO", "5", "(IMPORTO='5')"},
        };
        for (const auto &c : casi) {
            SCOPED_TRACE(std::string(c.campo) + " " + c.valore);
            riga(f, c.campo);
            copione->Modale("QelIn1Form", [&](QDialog *d) {
                auto *v = static_cast<TQelIn1Form *>(d);
                // The second case runs on the NUMERO row that the first has just filled, so an
                // empty box here shows that the old condition is not carried into the dialog.
                EXPECT_EQ(v->Edit1->text(), "");
                v->Edit1->setText(c.valore);
                v->OKBtn->click();
                return mrOk;
            });
            tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F10);
            VerificaCopione();
            EXPECT_EQ(condizione(f, c.campo), c.atteso);
        }
        // a date field asks a date
        for (const char *campo : {"DATAFATTURA", "ORAREG"}) {
            riga(f, campo);
            copione->Modale("QelDataForm", [&](QDialog *d) {
                auto *v = static_cast<TQelDataForm *>(d);
                v->show();
                EXPECT_EQ(v->Label1->text(), "Inserisci la data:");
                v->EditData1->setText("05/01/2020");
                v->OKBtn->click();
                // OK gives 1, against the 0 of the border and the 2 of Cancel checked further
                // down.
                EXPECT_EQ(v->Esito, 1);
                return mrOk;
            });
            tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F10);
            VerificaCopione();
            EXPECT_EQ(condizione(f, campo), QString("(%1='05/01/2020')").arg(campo));
        }
        // closed by the border or cancelled: nothing written
        riga(f, "CLIENTE");
        copione->Modale("QelIn1Form", [&](QDialog *d) {
            auto *v = static_cast<TQelIn1Form *>(d);
            v->Edit1->setText("X");
            v->close();
            // In this dialog the outcome is read from Risultato, where the date dialog uses Esito;
            // closing by the border leaves 0 in both.
            EXPECT_EQ(v->Risultato, 0);
            return mrCancel;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F10);
        riga(f, "DATAFATTURA");
        copione->Modale("QelDataForm", [&](QDialog *d) {
            auto *v = static_cast<TQelDataForm *>(d);
            v->EditData1->setText("01/01/2021");
            v->close();
            EXPECT_EQ(v->Esito, 0);
            return mrCancel;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F10);
        // No other row is chosen in between, so this F10 falls on DATAFATTURA again and tries
        // Cancel where the previous one tried the border.
        copione->Modale("QelDataForm", [&](QDialog *d) {
            auto *v = static_cast<TQelDataForm *>(d);
            v->EditData1->setText("01/01/2021");
            v->CancelBtn->click();
            EXPECT_EQ(v->Esito, 2);
            return mrCancel;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F10);
        VerificaCopione();
        // These are the conditions written by the loops above: CLIENTE was last filled by the
        // D'AMICO case and DATAFATTURA by the date 05/01/2020. The X and the 01/01/2021 typed
        // since then must not appear.
        EXPECT_EQ(condizione(f, "CLIENTE"), "(CLIENTE='D''AMICO')");
        EXPECT_EQ(condizione(f, "DATAFATTURA"), "(DATAFATTURA='05/01/2020')");

        // the values written run as they read
        for (int i = 0; i < f.Griglia().Conta(); ++i)
            f.Griglia().ImpostaCondizione(i, {});
        // With the conditions emptied first, the date written below is the only filter when the
        // query runs.
        mostra(f, {"CODICE"});
        riga(f, "DATAFATTURA");
        copione->Modale("QelDataForm", [&](QDialog *d) {
            static_cast<TQelDataForm *>(d)->EditData1->setText("05/01/2020");
            static_cast<TQelDataForm *>(d)->OKBtn->click();
            return mrOk;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F10);
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        // F2 alone is listed, so the date picked in the dialog works as an equality and not as the
        // start of a range.
        EXPECT_EQ(risposta(f), QStringList({"F2"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The editor takes the row's condition and gives it back as one line; on a
// row the user may not edit its OK changes nothing.
TEST_F(FinestraFirebird, EditorDellaCondizione)
{
    // The steps build on one another: the joined text written first is what the three ways of
    // leaving must preserve, and the long text then replaces it.
    apri([&](TQueryForm &f) {
        scrivi(f, "CLIENTE", "(CLIENTE = 'ROSSI')");
        riga(f, "CLIENTE");
        copione->Modale("EditCondForm", [&](QDialog *d) {
            auto *e = static_cast<TEditCondForm *>(d);
            e->show();
            EXPECT_EQ(e->windowTitle(), "EDITAZIONE CONDIZIONE QUERY");
            // Esito starts at 2, the value that Cancel leaves, so the dialog counts as cancelled
            // until OK is pressed.
            EXPECT_EQ(e->Esito, 2);
            EXPECT_EQ(e->Memo1->toPlainText(), "(CLIENTE = 'ROSSI')");
            // Both kinds of line break are tried. Each is dropped with nothing put in its place,
            // so the three lines come back as (CLIENTE = 'ROSSI')OR(CLIENTE = 'VERDI'), with no
            // space around OR.
            e->Memo1->setPlainText("(CLIENTE = 'ROSSI')\nOR\r\n(CLIENTE = 'VERDI')");
            e->ButtonOk->click();
            return mrOk;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F9);
        VerificaCopione();
        EXPECT_EQ(condizione(f, "CLIENTE"), "(CLIENTE = 'ROSSI')OR(CLIENTE = 'VERDI')");

        // Cancel, Esc and the border leave it
        for (int modo = 0; modo < 3; ++modo) {
            copione->Modale("EditCondForm", [&](QDialog *d) {
                auto *e = static_cast<TEditCondForm *>(d);
                e->show();
                e->Memo1->setPlainText("altro");
                if (modo == 0)
                    e->ButtonCancel->click();
                else if (modo == 1)
                    QTest::keyClick(e, Qt::Key_Escape);
                else
                    e->close();
                // Unlike the range dialog, where the border gives 0, all three ways out end with
                // the same 2, because none of them changes the starting value.
                EXPECT_EQ(e->Esito, 2);
                return mrCancel;
            });
            tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F9);
        }
        VerificaCopione();
        EXPECT_EQ(condizione(f, "CLIENTE"), "(CLIENTE = 'ROSSI')OR(CLIENTE = 'VERDI')");

        // the Firebird grid keeps 1024 characters: the editor takes as many
        copione->Modale("EditCondForm", [&](QDialog *d) {
            auto *e = static_cast<TEditCondForm *>(d);
            e->show();
            e->Memo1->setPlainText(QString(1100, 'x'));
            // The length is read before OK is pressed, which shows that the editor itself stops at
            // 1024 and that the grid has nothing left to cut.
            EXPECT_EQ(e->Memo1->toPlainText().size(), 1024);
            e->ButtonOk->click();
            return mrOk;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F9);
        EXPECT_EQ(condizione(f, "CLIENTE"), QString(1024, 'x'));

        // a join row: the editor opens, its OK is refused by the grid
        f.Griglia().ModificaInterna = true;
        // The flag is raised just while the rows are added and lowered before the key is sent, so
        // that what follows counts as the user's editing and the join row can refuse it.
        f.Griglia().Aggiungi("QFATT = A", Mostra::TabellaLeft);
        f.Griglia().Aggiungi("A.CODICE", Mostra::Join, "CODICE");
        f.Griglia().ModificaInterna = false;
        riga(f, "A.CODICE");
        copione->Modale("EditCondForm", [&](QDialog *d) {
            auto *e = static_cast<TEditCondForm *>(d);
            e->Memo1->setPlainText("NUMERO");
            e->ButtonOk->click();
            return mrOk;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F9);
        VerificaCopione();
        // NUMERO was typed and OK pressed, yet the join still points to CODICE. No message is
        // announced for this refusal, which is silent.
        EXPECT_EQ(condizione(f, "A.CODICE"), "CODICE");

        // a locked query: F7, F8 and F9 open nothing
        f.Stato().QueryBloccata = true;
        // No dialog is announced for the three keys, so one that opened would have no handler
        // waiting for it. The row chosen is an ordinary one, which leaves the lock as the reason
        // for the silence.
        riga(f, "CLIENTE");
        for (int k : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F9})
            tasto(Parte<QTableView>(f, "DBGrid1"), k);
        f.Stato().QueryBloccata = false;
        VerificaCopione();
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The Paradox grid keeps 255 characters: its editor takes no more, so what
// was typed is never cut afterwards.
TEST_F(FinestraParadox, EditorPrende255Caratteri)
{
    apri([&](TQueryForm &f) {
        riga(f, "CLIENTE");
        copione->Modale("EditCondForm", [&](QDialog *d) {
            auto *e = static_cast<TEditCondForm *>(d);
            e->show();
            // The text is typed key by key here, so the limit is tried as the user meets it; the
            // second half of the test sets a whole text at once.
            QTest::keyClicks(e->Memo1, QString(300, 'y'));
            EXPECT_EQ(e->Memo1->toPlainText().size(), 255);
            e->ButtonOk->click();
            return mrOk;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F9);
        EXPECT_EQ(condizione(f, "CLIENTE"), QString(255, 'y'));
        // a longer text handed to it is shortened before the user sees it
        scrivi(f, "CODICE", "corta");
        riga(f, "CODICE");
        copione->Modale("EditCondForm", [&](QDialog *d) {
            auto *e = static_cast<TEditCondForm *>(d);
            e->show();
            e->Memo1->setPlainText(QString(254, 'z') + "\nzz");
            // The line break counts towards the limit: 254 letters and the break make 255, so the
            // two letters after it are dropped.
            EXPECT_EQ(e->Memo1->toPlainText(), QString(254, 'z') + "\n");
            e->ButtonOk->click();
            return mrOk;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F9);
        // The break is removed when the text goes back to the grid, which leaves 254 characters
        // although the editor was full at 255.
        EXPECT_EQ(condizione(f, "CODICE"), QString(254, 'z'));
    });
}

// F7 writes a computed column into the row it is pressed on. The test checks which fields the
// dialog offers, how the name of the result changes the text, and that an empty formula or Cancel
// leaves the row as it was.
TEST_F(FinestraFirebird, FormuleConF7)
{
    apri([&](TQueryForm &f) {
        // A joined table is added so that the list of offered fields has to tell its shown field,
        // A.CLIENTE, from the row that names the table and from the join row, neither of which can
        // stand in a formula.
        f.Griglia().ModificaInterna = true;
        f.Griglia().Aggiungi("QFATT = A", Mostra::TabellaLeft);
        f.Griglia().Aggiungi("A.CODICE", Mostra::Join, "CODICE");
        f.Griglia().Aggiungi("A.CLIENTE", Mostra::Mostrato);
        f.Griglia().ModificaInterna = false;
        riga(f, "QTA");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3); // a hidden field is offered too
        riga(f, "PREZZO");
        // The name is optional and without it the AS part is left out; the formula is not, so an
        // empty one is refused even when a name is given.
        const struct {
            const char *formula, *nome;
            const char *atteso; // nullptr: refused
        } casi[] = {
            {"PREZZO*2", "DOPPIO", "(CALC (PREZZO*2) AS DOPPIO)"},
            {"PREZZO*2", "", "(CALC (PREZZO*2))"},
            {"", "VUOTA", nullptr},
        };
        for (const auto &c : casi) {
            SCOPED_TRACE(c.formula);
            scrivi(f, "PREZZO", "prima");
            copione->Modale("FormuleForm", [&](QDialog *d) {
                auto *m = static_cast<TFormuleForm *>(d);
                m->show();
                EXPECT_EQ(m->windowTitle(), "Inserisci Formule");
                EXPECT_EQ(m->Esito, 2);
                QStringList offerti;
                for (int i = 0; i < m->EditNomiCampi->count(); ++i)
                    offerti << m->EditNomiCampi->itemText(i);
                // The fields come in the grid's order, with the joined one last. QTA is still
                // among them after F3, while the rows "QFATT = A" and A.CODICE are not.
                EXPECT_EQ(offerti, QStringList({"CODICE", "CLIENTE", "DATAFATTURA", "ORAREG", "NUMERO", "QTA", "PREZZO",
                                                "IMPORTO", "NOTE", "A.CLIENTE"}));
                // The list opens on the field of the row where F7 was pressed, not on its first
                // entry.
                EXPECT_EQ(m->EditNomiCampi->currentText(), "PREZZO");
                m->EditFormula->setText(c.formula);
                m->EditNomeCampoRisposta->setText(c.nome);
                m->OKBtn->click();
                return mrOk;
            });
            if (!c.atteso)
                copione->Messaggio(MsgFormulaNonImpostata);
            tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F7);
            VerificaCopione();
            EXPECT_EQ(condizione(f, "PREZZO"), c.atteso ? QString(c.atteso) : QString("prima"));
        }
        // the field button appends the chosen name; Cancel writes nothing
        copione->Modale("FormuleForm", [&](QDialog *d) {
            auto *m = static_cast<TFormuleForm *>(d);
            m->EditFormula->setText("1+");
            m->EditNomiCampi->setCurrentText("NUMERO");
            m->ButtonAggiungiCampo->click();
            // The chosen name is added after what is already typed, so a formula can be built up
            // piece by piece.
            EXPECT_EQ(m->EditFormula->text(), "1+NUMERO");
            m->CancelBtn->click();
            return mrCancel;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F7);
        VerificaCopione();
        // The last case of the loop wrote "prima" again and was refused, so that is the text
        // Cancel has to find untouched.
        EXPECT_EQ(condizione(f, "PREZZO"), "prima");
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// F8: a date field chosen, the year or month, the answer's name; the
// expression goes into the row F8 was pressed on.
TEST_F(FinestraFirebird, AnniEMesiConF8)
{
    apri([&](TQueryForm &f) {
        riga(f, "ORAREG");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3); // hidden, still offered
        riga(f, "CLIENTE");
        // Opens the dialog with F8 on whatever row the caller has chosen, runs the caller's steps
        // while it is open and checks the script at the end. The result is taken from Esito after
        // those steps, so one helper serves both OK and Cancel.
        auto dialogo = [&](const std::function<void(TRaggMesiForm &)> &azione) {
            copione->Modale("RaggMesiForm", [&](QDialog *d) {
                auto *m = static_cast<TRaggMesiForm *>(d);
                m->show();
                azione(*m);
                return m->Esito == 1 ? mrOk : mrCancel;
            });
            tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F8);
            VerificaCopione();
        };
        dialogo([&](TRaggMesiForm &m) {
            EXPECT_EQ(m.windowTitle(), "Estrazione anni e mesi");
            QStringList offerti;
            for (int i = 0; i < m.EditNomiCampi->count(); ++i)
                offerti << m.EditNomiCampi->itemText(i);
            // Only the two date fields are offered, although F8 was pressed on CLIENTE: the row
            // decides where the expression goes, not which date it reads.
            EXPECT_EQ(offerti, QStringList({"DATAFATTURA", "ORAREG"}));
            EXPECT_EQ(m.EditNomiCampi->currentText(), "DATAFATTURA");
            EXPECT_EQ(m.EditNomeCampoRisposta->text(), "");
            // Keyboard focus needs an active window, which a test run may not be given, so the
            // check is asked only when the dialog is active.
            EXPECT_TRUE(m.OKBtn->hasFocus() || !m.isActiveWindow());
            // no choice, then no name: each message keeps the dialog open
            copione->Messaggio("Selezionare il dato da estrarre!");
            // The message was announced just before the click because it appears while the click
            // is still being handled.
            m.OKBtn->click();
            m.RadioGroup1->Voce(0)->click();
            EXPECT_EQ(m.EditNomeCampoRisposta->text(), "Anno");
            // Choosing the year has just filled in "Anno", so the name is emptied by hand to reach
            // the second refusal.
            m.EditNomeCampoRisposta->clear();
            copione->Messaggio("Impostare il nome del campo di risposta!");
            m.OKBtn->click();
            EXPECT_EQ(m.Esito, 2);
            // The name was emptied above, so choosing the month fills in "Mese". Going back to the
            // year then leaves "Mese", because a name is proposed only into an empty box.
            m.RadioGroup1->Voce(1)->click();
            EXPECT_EQ(m.EditNomeCampoRisposta->text(), "Mese");
            m.RadioGroup1->Voce(0)->click();
            EXPECT_EQ(m.EditNomeCampoRisposta->text(), "Mese"); // a name given stays
            m.EditNomeCampoRisposta->setText("Anno");
            m.OKBtn->click();
        });
        // The two refused clicks left nothing behind: the row holds the one expression accepted at
        // the end, with the name typed last.
        EXPECT_EQ(condizione(f, "CLIENTE"), "(EXTRACT (YEAR from DATAFATTURA)) AS Anno");
        riga(f, "NUMERO");
        dialogo([&](TRaggMesiForm &m) {
            m.EditNomiCampi->setCurrentText("ORAREG");
            m.RadioGroup1->Voce(1)->click();
            m.OKBtn->click();
        });
        EXPECT_EQ(condizione(f, "NUMERO"), "(EXTRACT (MONTH from ORAREG)) AS Mese");
        dialogo([&](TRaggMesiForm &m) {
            m.RadioGroup1->Voce(0)->click();
            m.CancelBtn->click();
        });
        EXPECT_EQ(condizione(f, "NUMERO"), "(EXTRACT (MONTH from ORAREG)) AS Mese");

        // both run as answer columns
        mostra(f, {"CODICE"});
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        // Firebird turns unquoted names into capitals, so the column named Anno in the condition
        // is titled ANNO. CODICE alone was marked to be shown, and the two expressions become
        // columns nevertheless.
        EXPECT_EQ(titoli(f), QStringList({"CODICE", "ANNO", "MESE"}));
        // The year comes from DATAFATTURA and the month from ORAREG, so the two numbers in a line
        // belong to different dates.
        EXPECT_EQ(risposta(f), QStringList({"F1|2020|3", "F2|2020|1", "F3|2021|2", "F4|2020|12"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

TEST_F(FinestraParadox, AnniConF8)
{
    apri([&](TQueryForm &f) {
        riga(f, "CODICE");
        copione->Modale("RaggMesiForm", [&](QDialog *d) {
            auto *m = static_cast<TRaggMesiForm *>(d);
            // A single date field is offered for this table, so the test goes straight to the year
            // and accepts the proposed name.
            EXPECT_EQ(m->EditNomiCampi->count(), 1);
            m->RadioGroup1->Voce(0)->click();
            m->OKBtn->click();
            return mrOk;
        });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F8);
        VerificaCopione();
        EXPECT_EQ(condizione(f, "CODICE"), "(EXTRACT (YEAR from DATAFATTURA)) AS Anno");
    });
}

// "Inserisci somma con raggruppamento corrente": the numeric columns of the
// table, sorted; the sum written into the chosen field's row.
TEST_F(FinestraFirebird, SommaConRaggruppamento)
{
    apri([&](TQueryForm &f) {
        riga(f, "CLIENTE");
        // The action is looked up by name and triggered below, so a missing one stops the test
        // here instead of being used as a null pointer.
        ASSERT_NE(Parte<QAction>(f, "Inseriscisommaconraggruppamentocorrente1"), nullptr);
        copione->Modale("CalcSommaForm", [&](QDialog *d) {
            auto *s = static_cast<TCalcSommaForm *>(d);
            EXPECT_EQ(s->windowTitle(), "Inserimento somma");
            QStringList campi;
            for (int i = 0; i < s->ComboCampo->count(); ++i)
                campi << s->ComboCampo->itemText(i);
            // The list is in alphabetical order, not the grid's order used by the formula dialog,
            // and IMPORTO counts as numeric here even though its ranges are written in quotes.
            EXPECT_EQ(campi, QStringList({"IMPORTO", "NUMERO", "PREZZO", "QTA"}));
            EXPECT_EQ(s->EditSomma->text(), "Tot");
            // without a title Ok does nothing
            s->EditSomma->clear();
            s->ButtonOk->click();
            // A QDialog's result stays 0 until it is accepted, so this shows that OK without a
            // title has not closed the dialog.
            EXPECT_EQ(s->result(), 0);
            s->ComboCampo->setCurrentText("IMPORTO");
            s->EditSomma->setText("TOTALE");
            s->ButtonOk->click();
            return s->result();
        });
        Parte<QAction>(f, "Inseriscisommaconraggruppamentocorrente1")->trigger();
        VerificaCopione();
        EXPECT_EQ(condizione(f, "IMPORTO"), "(Calc (Sum(IMPORTO)) as TOTALE)");
        // The cursor was on CLIENTE when the action was triggered, but the sum belongs to the row
        // of the field chosen in the dialog and CLIENTE stays empty.
        EXPECT_EQ(condizione(f, "CLIENTE"), "");

        // one sum per client
        mostra(f, {"CLIENTE"});
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        QStringList r = risposta(f);
        // The lines are sorted before the comparison, so the check does not depend on the order in
        // which the groups come back.
        r.sort();
        EXPECT_EQ(r, QStringList({"BIANCHI|0,1", "ROSSI|105,5", "VERDI|20,25"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));

        // Cancel writes nothing
        copione->Modale("CalcSommaForm", [&](QDialog *d) {
            auto *s = static_cast<TCalcSommaForm *>(d);
            s->ComboCampo->setCurrentText("QTA");
            s->ButtonCancel->click();
            return s->result();
        });
        Parte<QAction>(f, "Inseriscisommaconraggruppamentocorrente1")->trigger();
        VerificaCopione();
        EXPECT_EQ(condizione(f, "QTA"), "");
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The menu's buttons by the query's state: a refusal keeps it open with its
// message, a choice closes it and goes to the tool of that name.
TEST_F(FinestraFirebird, ElaborazioniAvanzate)
{
    // The part of the query's state that the menu's buttons look at, copied into the window before
    // each case.
    struct Stato {
        bool bloccata, affiancata, successiva;
        int livello;
    };
    const QString pre = "Attenzione: operazione non possibile, ";
    // A refused case breaks the condition named in its message. For ButtonEliminaSuccessiva the
    // first is not a following query, the second is one but at level 0, and the third is one at
    // level 2 that is locked. ButtonPassaPrecedente likewise separates a query that is not a
    // following one from a following one at level 0.
    const struct {
        const char *pulsante;
        Stato stato;
        QString rifiuto; // empty: chosen
    } casi[] = {
        {"ButtonCampiVisibili", {true, false, false, 0}, pre + "la Query è bloccata!"},
        {"ButtonCampiVisibili", {false, false, true, 1}, pre + "la Query è successiva!"},
        {"ButtonCampiVisibili", {false, false, false, 0}, {}},
        {"ButtonBloccaQuery", {true, true, false, 0}, pre + "la Query è affiancata!"},
        {"ButtonBloccaQuery", {true, false, false, 0}, {}},
        {"ButtonQueryAffiancata", {false, false, false, 0}, pre + "la Query deve essere bloccata!"},
        {"ButtonQueryAffiancata", {true, false, false, 0}, {}},
        {"ButtonTogliQueryAffiancata", {true, false, false, 0}, pre + "la Query deve avere almeno un affiancamento!"},
        {"ButtonPassaPrecedente", {false, false, false, 1}, pre + "la Query non è successiva!"},
        {"ButtonPassaPrecedente", {false, false, true, 0}, pre + "nessuna query precedente!"},
        {"ButtonPassaSuccessiva", {true, true, true, 0}, {}},
        {"ButtonEliminaSuccessiva", {false, false, false, 1}, pre + "nessuna query successiva presente!"},
        {"ButtonEliminaSuccessiva", {false, false, true, 0}, pre + "query iniziale!"},
        {"ButtonEliminaSuccessiva", {true, false, true, 2}, pre + "query bloccata!"},
    };
    apri([&](TQueryForm &f) {
        QStringList chiamati;
        const std::pair<IdStrumento, const char *> strumenti[] = {{IdStrumento::CampiVisibili, "CampiVisibili"},
                                                                  {IdStrumento::BloccaQuery, "BloccaQuery"},
                                                                  {IdStrumento::QueryAffiancata, "QueryAffiancata"},
                                                                  {IdStrumento::PassaSuccessiva, "PassaSuccessiva"}};
        for (const auto &s : strumenti)
            TQueryForm::Strumenti()[s.first] = [&chiamati, nome = s.second](TQueryForm &q) {
                chiamati << QString("%1/%2").arg(nome).arg(q.Griglia().ModificaInterna);
            };
        // Names and conditions of the rows are copied before anything is chosen, to be compared
        // with the grid at the very end.
        const QStringList prima = [&] {
            QStringList r;
            for (const RigaGriglia &x : f.Griglia().Righe())
                r << x.Nome + x.Condizione;
            return r;
        }();
        for (const auto &c : casi) {
            SCOPED_TRACE(std::string(c.pulsante) + " " + c.rifiuto.toStdString());
            f.Stato().QueryBloccata = c.stato.bloccata;
            f.Stato().QueryAffiancata = c.stato.affiancata;
            f.Stato().QuerySuccessiva = c.stato.successiva;
            f.Stato().LivelloSuccessiva = c.stato.livello;
            // History mode is on throughout the table, so that its own refusal, tried further
            // down, does not hide the outcome of the other conditions.
            f.Stato().ModalitaStorico = true;
            chiamati.clear();
            copione->Modale("ElabAvanForm", [&](QDialog *d) {
                auto *m = static_cast<TElabAvanForm *>(d);
                EXPECT_EQ(m->windowTitle(), "Elaborazioni avanzate - Ditta: " + inst.ditta);
                EXPECT_EQ(m->ButtonQueryAffiancata->text(), "Affiancamento tramite UNION");
                auto *b = m->findChild<QPushButton *>(c.pulsante);
                if (!c.rifiuto.isEmpty())
                    copione->Messaggio(c.rifiuto);
                b->click();
                // A choice closes the menu with mrOk, while a refusal leaves the result at 0. In
                // that case the menu is still open and has to be closed by its own button.
                EXPECT_EQ(m->result(), c.rifiuto.isEmpty() ? int(mrOk) : 0);
                if (!c.rifiuto.isEmpty())
                    m->ButtonChiudi->click();
                return mrOk;
            });
            Parte<QPushButton>(f, "ButtonElabAvanzate")->click();
            VerificaCopione();
            if (c.rifiuto.isEmpty()) {
                // Exactly one tool must have run, and the ASSERT also protects the reading of the
                // first entry below.
                ASSERT_EQ(chiamati.size(), 1);
                // The first six letters are "Button", so "ButtonBloccaQuery" is compared as
                // "BloccaQuery", the name its tool records.
                EXPECT_TRUE(chiamati[0].startsWith(QString(c.pulsante).mid(6)));
                // the visible fields and the lock edit the grid as the program
                const bool interna = QString(c.pulsante) == "ButtonCampiVisibili" ||
                                     QString(c.pulsante) == "ButtonBloccaQuery" ||
                                     QString(c.pulsante) == "ButtonPassaSuccessiva";
                // Of the tools chosen in the table, ButtonQueryAffiancata is the one that runs
                // with the flag down and so ends in "/0".
                EXPECT_TRUE(chiamati[0].endsWith(interna ? "/1" : "/0")) << chiamati[0].toStdString();
            } else {
                EXPECT_TRUE(chiamati.isEmpty());
            }
        }
        // The table of tools is reached through the class, not the window, and its entries refer
        // to the local list of calls. Emptying them keeps that list from being used after it is
        // gone, and prepares the case of a missing tool below.
        for (const auto &s : strumenti)
            TQueryForm::Strumenti()[s.first] = nullptr;

        // a tool not installed says so; outside history mode the history's choices are refused
        f.Stato().QueryBloccata = f.Stato().QueryAffiancata = f.Stato().QuerySuccessiva = false;
        f.Stato().LivelloSuccessiva = 0;
        f.Stato().ModalitaStorico = false;
        copione->Modale("ElabAvanForm", [&](QDialog *d) {
            static_cast<TElabAvanForm *>(d)->ButtonCampiVisibili->click();
            return mrOk;
        });
        // This message is announced after the menu, not inside its handler as the refusals above
        // are, because it comes once the choice has been made and the menu closed.
        copione->Messaggio(MsgStrumentoNonDisponibile);
        Parte<QPushButton>(f, "ButtonElabAvanzate")->click();
        copione->Modale("ElabAvanForm", [&](QDialog *d) {
            static_cast<TElabAvanForm *>(d)->ButtonPassaSuccessiva->click();
            return mrOk;
        });
        // The tool for this button is not installed either, yet the message is the one about
        // history mode, so the mode is checked before the tool is looked up.
        copione->Messaggio("Operazione possibile solo in modalità Archivio Storico");
        Parte<QPushButton>(f, "ButtonElabAvanzate")->click();
        // closing the menu, or its border, chooses nothing
        copione->Modale("ElabAvanForm", [&](QDialog *d) {
            static_cast<TElabAvanForm *>(d)->ButtonChiudi->click();
            return mrOk;
        });
        Parte<QPushButton>(f, "ButtonElabAvanzate")->click();
        copione->Modale("ElabAvanForm", [&](QDialog *d) {
            d->close();
            return mrCancel;
        });
        Parte<QPushButton>(f, "ButtonElabAvanzate")->click();
        VerificaCopione();
        QStringList dopo;
        for (const RigaGriglia &x : f.Griglia().Righe())
            dopo << x.Nome + x.Condizione;
        // This covers the whole run of the menu, from the choices and refusals of the table to the
        // two closings: the rows must read as they did before the first case.
        EXPECT_EQ(dopo, prima);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}
