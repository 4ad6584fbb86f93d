// The chart dialog of an answer, opened by "&Grafico" and driven as a user
// drives it: the field lists, the extra value fields, every chart kind and
// orientation with its template, GRAFTMP's rows, the formulas of title and
// axes, and the messages.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "PartiQuery.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/GraficoForm.h"
#include "query/QueryForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Each test hands grafico() a lambda that runs inside the open chart dialog. SetUp prepares the
// table, the report templates and the context before that, and the checks then work on the live
// TGraficoForm, so a test never opens a dialog itself.
class Grafici : public ConContesto {
protected:
    void SetUp() override
    {
        InstallaApritoriQuery();
        // The columns cover the kinds the field lists tell apart: numbers, a date, a text and a
        // memo. The tests expect NOTE in neither list, and DATA and NOME only among the x fields.
        inst.SQLArchivio("CREATE TABLE QGRA (CODICE INTEGER NOT NULL PRIMARY KEY, DATA DATE, NOME VARCHAR(30), "
                         "IMPORTO NUMERIC(15,2), SEDUTE INTEGER, COSTO DOUBLE PRECISION, NOTE BLOB SUB_TYPE 1)");
        // The dates do not follow the keys (March, January, February) and neither do the names, so
        // a chart row that starts with this record shows record order rather than sorting by x.
        inst.SQLArchivio("INSERT INTO QGRA VALUES (1, '2024-03-01', 'ROSSI', 120.5, 3, 40, 'x')");
        inst.SQLArchivio("INSERT INTO QGRA VALUES (2, '2024-01-15', 'BIANCHI', 80, 2, 25.5, NULL)");
        inst.SQLArchivio("INSERT INTO QGRA VALUES (3, '2024-02-10', 'VERDI', 200, 5, 60, NULL)");
        // The tests work on copies under inst.bin, which lets one of them delete a template
        // without touching the source tree.
        QDir().mkpath(inst.bin + "Report");
        for (const QString &n : QDir(QStringLiteral(CURAVEL_SOURCE_DIR "/report")).entryList({"QGr*.RPT"}))
            QFile::copy(QStringLiteral(CURAVEL_SOURCE_DIR "/report/") + n, inst.bin + "Report/" + n);
        ApriContesto();
    }
    // The answer of QGRA and the chart dialog opened by its button, driven by `azione`.
    void grafico(const std::function<void(TGraficoForm &)> &azione)
    {
        // A modal dialog holds its caller until it closes, so the handler is registered before the
        // call that opens the dialog. It captures `azione` by reference and must therefore run
        // before grafico() returns.
        copione->Modale("IBLQueryForm", [&](QDialog *d) {
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            // The chart is made from the answer, so the query is run and found open before
            // ButtonGrafico is pressed.
            Parte<QPushButton>(f, "ButtonEseguiInterrogazione")->click();
            EXPECT_TRUE(f->RispostaAperta());
            // Registered from within the outer handler, just ahead of the click that opens the
            // second dialog on top of the first.
            copione->Modale("GraficoForm", [&](QDialog *g) {
                auto *form = static_cast<TGraficoForm *>(g);
                EXPECT_EQ(form->windowTitle(), "Elaborazione grafici");
                azione(*form);
                return int(QDialog::Rejected);
            });
            Parte<QPushButton>(f, "ButtonGrafico")->click();
            return mrOk;
        });
        TTabXForm *t = dm->TabX();
        ApriQueryIBConnessione("QGRA", t->IBTransaction1(), t->IBDatabase1(), inst.bin, inst.temp, inst.ditta, false,
                               {}, 0);
        VerificaCopione();
    }
};

// Keeps the order of the entries, so comparing the result checks the sequence of the fields as
// well as their presence.
QStringList voci(const QComboBox *c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// An absent text gives -1 and fails the test, but ASSERT_GE only leaves this helper: the calling
// lambda goes on with the old selection. The assertion also requires the function to return void.
void scegli(QComboBox *c, const QString &testo)
{
    const int i = c->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    c->setCurrentIndex(i);
}

// Does nothing unless CURAVEL_IMMAGINI is set. Its value is used as a directory, which must exist
// already because save() does not create it.
void salvaImmagine(QWidget *w, const QString &nome)
{
    if (qEnvironmentVariableIsSet("CURAVEL_IMMAGINI"))
        w->grab().save(qEnvironmentVariable("CURAVEL_IMMAGINI") + "/" + nome + ".png");
}

} // namespace

// The lists follow the answer's kinds; the y list leaves out the x field.
// Every kind in both orientations is drawn from GRAFTMP with its template;
// a chart of several value fields comes from the x/y/z group.
TEST_F(Grafici, OgniTipoDiGraficoConIlSuoModello)
{
    grafico([&](TGraficoForm &g) {
        EXPECT_EQ(voci(g.EditDescrizione1), QStringList({"CODICE", "DATA", "NOME", "IMPORTO", "SEDUTE", "COSTO"}));
        scegli(g.EditDescrizione1, "DATA");
        // With DATA as x, NOME is missing too: only the numeric fields are offered as values.
        EXPECT_EQ(voci(g.EditValore), QStringList({"CODICE", "IMPORTO", "SEDUTE", "COSTO"}));
        EXPECT_EQ(g.EditDescrAsseX->text(), "DATA");
        scegli(g.EditValore, "IMPORTO");
        EXPECT_EQ(g.EditDescrAsseY->text(), "IMPORTO");
        g.EditTitolo->setText("Incassi");

        // Indexed by [tipo][verso], with verso 1 the vertical form. The last two kinds name the
        // same template twice, so there only the Verticale check below tells the orientations
        // apart.
        const char *xy[][2] = {{"QGr01N.RPT", "QGr01VN.RPT"},
                               {"QGr02N3.RPT", "QGr02VN3.RPT"},
                               {"QGr03L.RPT", "QGr03VL.RPT"},
                               {"QGr04B3.RPT", "QGr04B3.RPT"},
                               {"QGr05T.RPT", "QGr05T.RPT"}};
        for (int tipo = 0; tipo < 5; ++tipo)
            for (int verso = 0; verso < 2; ++verso) {
                g.RadioGroup1->SetItemIndex(tipo);
                g.RadioGroup3->SetItemIndex(verso);
                EXPECT_EQ(g.ModelloScelto(), QString::fromLatin1(xy[tipo][verso]));
                // The expectations in the handler count only if it runs; this flag makes a click
                // that opens no chart fail. It can be a local because the handler runs during the
                // click.
                bool mostrato = false;
                copione->Modale("StampaGrafico", [&](QDialog *d) {
                    mostrato = true;
                    EXPECT_EQ(d->windowTitle(), "STAMPA GRAFICO");
                    EXPECT_TRUE(d->findChild<QWidget *>("VistaGrafico"));
                    EXPECT_EQ(g.UltimoGrafico().Titolo, "Incassi");
                    // One value field makes one series, and the three records make three
                    // categories.
                    EXPECT_EQ(g.UltimoGrafico().Serie, 1);
                    EXPECT_EQ(g.UltimoGrafico().Categorie, 3);
                    EXPECT_EQ(g.UltimoGrafico().Verticale, verso == 1);
                    salvaImmagine(d, QStringLiteral("grafico_xy_%1_%2").arg(tipo).arg(verso));
                    return int(QDialog::Accepted);
                });
                g.ButtonVisualizza->click();
                EXPECT_TRUE(mostrato) << tipo;
            }
        // one GRAFTMP row per record: the date as text, the field's name, the value
        ASSERT_EQ(g.RigheGrafico().size(), 3u);
        // The first row is the record with CODICE 1, although its date is the latest of the three.
        EXPECT_EQ(g.RigheGrafico()[0].Descrizione1, "01/03/2024");
        EXPECT_EQ(g.RigheGrafico()[0].Descrizione2, "IMPORTO");
        EXPECT_DOUBLE_EQ(g.RigheGrafico()[0].Valore, 120.5);
        // Reads the table back from its file, so the rows held by the form and those written to
        // disk are both checked. It is closed before further charts use GRAFTMP.
        TabellaParadox t;
        t.Apri(g.FileGrafTmp());
        EXPECT_EQ(t.RecordCount(), 3);
        t.Chiudi();

        // two extra value fields: the x/y/z group takes over
        g.ButtonCampiValoriAggiuntivi->click();
        // isHidden() reports the widget's own hidden state, whereas isVisible() would also depend
        // on its parents being shown.
        EXPECT_FALSE(g.ListBox2->isHidden());
        EXPECT_TRUE(g.ButtonVisualizza->isHidden());
        // Three entries fit the four numeric fields less IMPORTO, which is already the y value.
        ASSERT_EQ(g.ListBox2->count(), 3);
        g.ListBox2->item(1)->setSelected(true);
        g.ListBox2->item(2)->setSelected(true);
        g.ButtonOK->click();
        // Confirming moves the two picks to ListBox1 and swaps the active group: RadioGroup1 for a
        // single value field, RadioGroup2 for several.
        EXPECT_EQ(g.ListBox1->count(), 2);
        EXPECT_FALSE(g.RadioGroup1->isEnabled());
        EXPECT_TRUE(g.RadioGroup2->isEnabled());
        g.EditDescrAsseZ->setText("Campi");
        // Same layout as the table above, for eleven kinds. The last three use one template for
        // both orientations.
        const char *xyz[][2] = {
            {"QGr11N.RPT", "QGr11VN.RPT"},   {"QGr12N3.RPT", "QGr12VN3.RPT"}, {"QGr13P.RPT", "QGr13VP.RPT"},
            {"QGr14P3.RPT", "QGr14VP3.RPT"}, {"QGr15P.RPT", "QGr15VP.RPT"},   {"QGr16P3.RPT", "QGr16VP3.RPT"},
            {"QGr17L.RPT", "QGr17VL.RPT"},   {"QGr18A.RPT", "QGr18VA.RPT"},   {"QGr19B.RPT", "QGr19B.RPT"},
            {"QGr20TF.RPT", "QGr20TF.RPT"},  {"QGr21TP.RPT", "QGr21TP.RPT"}};
        for (int tipo = 0; tipo < 11; ++tipo)
            for (int verso = 0; verso < 2; ++verso) {
                g.RadioGroup2->SetItemIndex(tipo);
                g.RadioGroup3->SetItemIndex(verso);
                EXPECT_EQ(g.ModelloScelto(), QString::fromLatin1(xyz[tipo][verso]));
                copione->Modale("StampaGrafico", [&](QDialog *d) {
                    // The last two kinds must have a series for each of the three value fields;
                    // for the others the test asks only for at least one.
                    EXPECT_GE(g.UltimoGrafico().Serie, tipo >= 9 ? 3 : 1);
                    EXPECT_EQ(d->findChild<QLabel *>("LabelAsseZ")->text(), "Asse Z: Campi");
                    salvaImmagine(d, QStringLiteral("grafico_xyz_%1_%2").arg(tipo).arg(verso));
                    return int(QDialog::Accepted);
                });
                g.ButtonVisualizza->click();
            }
        // Three records by three value fields give nine rows. After 22 charts the count is still
        // nine, so each chart replaces the rows of the one before.
        EXPECT_EQ(g.RigheGrafico().size(), 9u);
        // The order is title, x, y, z, and each formula carries its own apostrophes as a text
        // literal.
        EXPECT_EQ(g.Formule(), QStringList({"'Incassi'", "'Asse X: DATA'", "'Asse Y: IMPORTO'", "'Asse Z: Campi'"}));

        // another x field empties the extra fields and asks for a kind again
        scegli(g.EditDescrizione1, "NOME");
        EXPECT_EQ(g.ListBox1->count(), 0);
        EXPECT_TRUE(g.RadioGroup1->isEnabled());
        EXPECT_FALSE(g.RadioGroup2->isEnabled());
        scegli(g.EditValore, "SEDUTE");
        // Index -1 clears the choice. The x and y fields are set again first, so that the missing
        // kind is what the click reports.
        g.RadioGroup1->SetItemIndex(-1);
        copione->Messaggio(MsgTipoGrafico);
        g.ButtonVisualizza->click();
    });
}

// "Originale" numbers the x texts per value field; an apostrophe in the title
// stays inside the formula's literal; empty texts give the blank formulas.
TEST_F(Grafici, OrdineOriginaleEFormule)
{
    grafico([&](TGraficoForm &g) {
        scegli(g.EditDescrizione1, "NOME");
        scegli(g.EditValore, "COSTO");
        // Choosing a field writes its name into the axis text, so the texts are cleared only after
        // both choices.
        g.EditDescrAsseX->clear();
        g.EditDescrAsseY->clear();
        g.RadioGroup1->SetItemIndex(0);
        // Index 1 is the "Originale" order.
        g.RadioGroup4->SetItemIndex(1);
        copione->Modale("StampaGrafico", [&](QDialog *d) {
            EXPECT_TRUE(d->findChild<QWidget *>("VistaGrafico"));
            EXPECT_EQ(g.UltimoGrafico().Titolo, "Senza titolo");
            return int(QDialog::Accepted);
        });
        g.ButtonVisualizza->click();
        // The formula of an empty title ends in a blank that the drawn title does not have, and an
        // empty axis becomes a single blank between apostrophes.
        EXPECT_EQ(g.Formule(), QStringList({"'Senza titolo '", "' '", "' '", "' '"}));
        ASSERT_EQ(g.RigheGrafico().size(), 3u);
        // The number has two digits and follows the record order: ROSSI gets 01, though BIANCHI
        // comes first alphabetically.
        EXPECT_EQ(g.RigheGrafico()[0].Descrizione1, "01.ROSSI");
        EXPECT_EQ(g.RigheGrafico()[2].Descrizione1, "03.VERDI");

        g.EditTitolo->setText("Costi dell'anno");
        copione->Modale("StampaGrafico", [&](QDialog *d) {
            EXPECT_TRUE(d);
            EXPECT_EQ(g.UltimoGrafico().Titolo, "Costi dell'anno");
            return int(QDialog::Accepted);
        });
        g.ButtonVisualizza->click();
        // Only the formula doubles the apostrophe; the title drawn on the chart keeps the typed
        // text.
        EXPECT_EQ(g.Formule().value(0), "'Costi dell''anno'");

        // a title longer than the formula's room is cut
        g.EditTitolo->setText(QString(200, 'a'));
        copione->Modale("StampaGrafico", [&](QDialog *) { return int(QDialog::Accepted); });
        g.ButtonVisualizza->click();
        // The 128 characters include the enclosing apostrophes, so 126 of the 200 letters remain.
        // The cut has to come before the closing apostrophe, or the literal would stay open.
        EXPECT_EQ(g.Formule().value(0).size(), 128);
        EXPECT_TRUE(g.Formule().value(0).endsWith(QLatin1Char('\'')));
    });
}

TEST_F(Grafici, MessaggiDelDialogo)
{
    // The steps build on each other: each one supplies what the previous message asked for, so the
    // next click gets as far as the next check.
    grafico([&](TGraficoForm &g) {
        copione->Messaggio(MsgDatiGraficoInsufficienti);
        g.ButtonVisualizza->click();
        // Extra value fields need x and y first; without them the list stays hidden.
        copione->Messaggio(MsgCampiXY);
        g.ButtonCampiValoriAggiuntivi->click();
        EXPECT_TRUE(g.ListBox2->isHidden());
        scegli(g.EditDescrizione1, "NOME");
        scegli(g.EditValore, "IMPORTO");
        // No kind has been chosen since the dialog opened, so with both fields set this is the
        // check that stops the chart.
        copione->Messaggio(MsgTipoGrafico);
        g.ButtonVisualizza->click();
        // a missing template: told, no chart
        QFile::remove(inst.bin + "Report/QGr03L.RPT");
        // Index 2 with the orientation left untouched leads to QGr03L.RPT, the copy just removed.
        g.RadioGroup1->SetItemIndex(2);
        copione->Messaggio(MsgBinCrw);
        g.ButtonVisualizza->click();
    });
}
