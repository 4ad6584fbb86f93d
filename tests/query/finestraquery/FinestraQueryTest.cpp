// The query windows driven as a user drives them: opened by F8 on the data
// grids, by the clients' "Stampa" and by the accounting look-ups' buttons;
// the field grid's keys and buttons, a run, the answer's keys, the
// one-record view, the record count and the SQL copy; the caller's data set
// and row lock after the window; the Paradox twin on tables made here, two
// windows in one work folder.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "../../patients/contabilita/Contabilita.h"
#include "Installazione.h"
#include "PartiQuery.h"
#include "agenda/ColoriForm.h"
#include "foundation/BloccoRiga.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestraQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ClientiForm.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "patients/RPagamenForm.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/ParametriQuery.h"
#include "query/QueryForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The tools installed at load set aside while a test checks the window without
// them, then given back to the tests that follow.
struct StrumentiSospesi {
    TQueryForm::TabellaStrumenti salvati = TQueryForm::Strumenti();
    StrumentiSospesi() { TQueryForm::Strumenti() = {}; }
    ~StrumentiSospesi() { TQueryForm::Strumenti() = salvati; }
};

void clic(QPushButton *b)
{
    ASSERT_TRUE(b->isVisible() || !b->window()->isVisible()) << b->objectName().toStdString();
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

// The field grid's rows as "Nome/Mostra/Condizione".
QStringList righe(const TQueryForm &f)
{
    QStringList out;
    for (const RigaGriglia &r : f.Griglia().Righe())
        out << QStringLiteral("%1/%2/%3").arg(r.Nome).arg(r.Mostra).arg(r.Condizione);
    return out;
}

// The answer as the grid shows it, row by row, the visible columns joined by "|".
QStringList risposta(TQueryForm &f)
{
    QStringList out;
    QAbstractItemModel *m = Parte<QTableView>(f, "DBGrid2")->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList riga;
        for (int v = 0; v < m->columnCount(); ++v) {
            const int c = Parte<QTableView>(f, "DBGrid2")->horizontalHeader()->logicalIndex(v);
            if (!Parte<QTableView>(f, "DBGrid2")->isColumnHidden(c))
                riga << m->index(r, c).data().toString();
        }
        out << riga.join('|');
    }
    return out;
}

QStringList titoli(TQueryForm &f)
{
    QStringList out;
    for (int c = 0; c < Parte<QTableView>(f, "DBGrid2")->model()->columnCount(); ++c)
        if (!Parte<QTableView>(f, "DBGrid2")->isColumnHidden(c))
            out << Parte<QTableView>(f, "DBGrid2")->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

void tasto(QWidget *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), m); }

// Types a condition into a row's cell, as the user's edit reaches the grid.
void scrivi(TQueryForm &f, const QString &nome, const QString &condizione)
{
    const int i = f.Griglia().IndiceDiNome(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    f.VaiARiga(i);
    ASSERT_TRUE(ModelloCampi(f)->setData(ModelloCampi(f)->index(i, TModelloGriglia::ColCondizione), condizione));
}

void riga(TQueryForm &f, const QString &nome)
{
    const int i = f.Griglia().IndiceDiNome(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    f.VaiARiga(i);
}

void colonna(TQueryForm &f, const QString &nome)
{
    const int c = f.IndiceCampoRisposta(nome);
    ASSERT_GE(c, 0) << nome.toStdString();
    Parte<QTableView>(f, "DBGrid2")->setCurrentIndex(Parte<QTableView>(f, "DBGrid2")->model()->index(0, c));
}

// ---------------------------------------------------------------- Firebird window

class FinestraFirebird : public ConContesto {
protected:
    void SetUp() override
    {
        InstallaApritoriQuery();
        inst.SQLArchivio("CREATE TABLE QPAZ (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, COGNOME VARCHAR(40), "
                         "DESCRIZIONE1 VARCHAR(8), PREZZO DOUBLE PRECISION, IMPORTO NUMERIC(15,2), "
                         "NOTE BLOB SUB_TYPE 1)");
        QString lunga;
        for (int i = 0; i < 25; ++i)
            lunga += QStringLiteral("parola%1 ").arg(i, 3, 10, QChar('0'));
        inst.SQLArchivio("INSERT INTO QPAZ VALUES ('1', 'ROSSI', 'AB', 1234.25, 1234.25, '" + lunga.trimmed() + "')");
        inst.SQLArchivio("INSERT INTO QPAZ VALUES ('2', 'D''AMICO', 'CD', 0, 0, NULL)");
        inst.SQLArchivio("INSERT INTO QPAZ VALUES ('3', 'BIANCHI', 'EF', 7, 7, 'breve')");
        ApriContesto();
    }
    void TearDown() override
    {
        GestoreQueryGriglia() = nullptr;
        FinestraQuery() = nullptr;
        ConContesto::TearDown();
    }
    // Opens the window on a table through the full entry, driving it with `azione`.
    void apri(const QString &tabella, const std::function<void(TIBLQueryForm &)> &azione, int utente = 0,
              const QString &lavoro = {})
    {
        bool aperta = false;
        copione->Modale("IBLQueryForm", [&](QDialog *d) {
            aperta = true;
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            azione(*f);
            return mrOk;
        });
        TTabXForm *t = dm->TabX();
        ApriQueryIBConnessione(tabella, t->IBTransaction1(), t->IBDatabase1(), inst.bin, lavoro, inst.ditta, false, {},
                               utente);
        EXPECT_TRUE(aperta);
        VerificaCopione();
    }
};

TEST_F(FinestraFirebird, GrigliaDeiCampiTastiEPulsanti)
{
    apri("QPAZ", [&](TIBLQueryForm &f) {
        EXPECT_EQ(f.windowTitle(), "Query - Ditta: " + inst.ditta);
        EXPECT_EQ(f.size(), QSize(640, 480));
        EXPECT_TRUE(f.font().bold());
        EXPECT_EQ(righe(f),
                  QStringList({"CODICE/1/", "COGNOME/1/", "DESCRIZIONE1/1/", "PREZZO/1/", "IMPORTO/1/", "NOTE/1/"}));
        EXPECT_TRUE(Parte<QWidget>(f, "Panel4")->isVisible());
        EXPECT_FALSE(Parte<QWidget>(f, "Panel2")->isVisible());
        EXPECT_FALSE(Parte<QTableView>(f, "DBGrid2")->isVisible());
        EXPECT_FALSE(Parte<QLabel>(f, "LabelF3")->isVisible());

        // a linked table's rows keep their codes through both buttons
        f.Griglia().ModificaInterna = true;
        f.Griglia().Aggiungi("QPAZ = A", Mostra::TabellaLeft);
        f.Griglia().Aggiungi("A.CODICE", Mostra::Join, "CODICE");
        f.Griglia().ModificaInterna = false;
        clic(Parte<QPushButton>(f, "ButtonDeselezionaTutto"));
        EXPECT_EQ(righe(f).mid(0, 2), QStringList({"CODICE/0/", "COGNOME/0/"}));
        EXPECT_EQ(righe(f).mid(6), QStringList({"QPAZ = A/9/", "A.CODICE/8/CODICE"}));
        EXPECT_EQ(f.RigaCorrente(), 0);
        clic(Parte<QPushButton>(f, "ButtonSelezionaTutto"));
        EXPECT_EQ(righe(f).mid(0, 2), QStringList({"CODICE/1/", "COGNOME/1/"}));
        EXPECT_EQ(righe(f).mid(6), QStringList({"QPAZ = A/9/", "A.CODICE/8/CODICE"}));

        // F3 and the double click switch a field row; on a join row nothing happens
        riga(f, "COGNOME");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        EXPECT_EQ(f.Griglia().Riga(1).Mostra, 0);
        const QPoint punto = Parte<QTableView>(f, "DBGrid1")->visualRect(ModelloCampi(f)->index(1, 0)).center();
        QTest::mousePress(Parte<QTableView>(f, "DBGrid1")->viewport(), Qt::LeftButton, {}, punto);
        QTest::mouseDClick(Parte<QTableView>(f, "DBGrid1")->viewport(), Qt::LeftButton, {}, punto);
        EXPECT_EQ(f.Griglia().Riga(1).Mostra, 1);
        riga(f, "A.CODICE");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F4);
        EXPECT_EQ(righe(f).last(), "A.CODICE/8/CODICE");

        // F4 three times, F4 on a condition, F5
        riga(f, "COGNOME");
        for (const char *atteso : {"(", "()", "())"}) {
            tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F4);
            EXPECT_EQ(f.Griglia().Riga(1).Condizione, QString(atteso));
        }
        scrivi(f, "PREZZO", "X=1");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F4);
        EXPECT_EQ(f.Griglia().Riga(3).Condizione, "(X=1");
        scrivi(f, "CODICE", "CODICE=");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F5);
        EXPECT_EQ(f.Griglia().Riga(0).Condizione, "CODICE=CODICE");

        // the locked query refuses both buttons and F3
        f.Stato().QueryBloccata = true;
        copione->Messaggio(MsgQueryBloccata).Messaggio(MsgQueryBloccata);
        clic(Parte<QPushButton>(f, "ButtonSelezionaTutto"));
        clic(Parte<QPushButton>(f, "ButtonDeselezionaTutto"));
        riga(f, "CODICE");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        EXPECT_EQ(f.Griglia().Riga(0).Mostra, 1);
        f.Stato().QueryBloccata = false;

        // the later tools say so and change nothing
        const QStringList prima = righe(f);
        {
            const StrumentiSospesi sospesi;
            for (int k : {Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10}) {
                copione->Messaggio(MsgStrumentoNonDisponibile);
                tasto(Parte<QTableView>(f, "DBGrid1"), k);
            }
            copione->Messaggio(MsgStrumentoNonDisponibile);
            clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        }
        // the linked tables' dialog, closed without a table, changes nothing either
        copione->Modale("IBAggForm", [](QDialog *) { return int(mrCancel); });
        clic(Parte<QPushButton>(f, "ButtonAggiungiT"));
        EXPECT_EQ(righe(f), prima);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// A condition typed into its cell and not yet left reaches the run and the keys.
TEST_F(FinestraFirebird, CondizioneDigitataNellaCella)
{
    apri("QPAZ", [&](TIBLQueryForm &f) {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Parte<QTableView>(f, "DBGrid1")->setFocus();
        riga(f, "CODICE");
        QTest::keyClicks(Parte<QTableView>(f, "DBGrid1"), "2");
        ASSERT_NE(QApplication::focusWidget(), Parte<QTableView>(f, "DBGrid1")); // the cell editor
        clic(Parte<QPushButton>(f, "ButtonDeselezionaTutto"));
        riga(f, "COGNOME");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        EXPECT_EQ(risposta(f), QStringList({"D'AMICO"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));

        // F4 opens the editor on "(", the typed text and a second F4 close it
        riga(f, "PREZZO");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F4);
        ASSERT_NE(QApplication::focusWidget(), Parte<QTableView>(f, "DBGrid1"));
        QTest::keyClicks(QApplication::focusWidget(), "PREZZO>5");
        tasto(QApplication::focusWidget(), Qt::Key_F4);
        EXPECT_EQ(f.Griglia().Riga(3).Condizione, "(PREZZO>5");
        // the editor is open again on the new text: F4 closes the bracket
        tasto(QApplication::focusWidget(), Qt::Key_F4);
        EXPECT_EQ(f.Griglia().Riga(3).Condizione, "(PREZZO>5)");
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The legend shows an operator inside parentheses, after the field's name.
// Written so, the operators it lists filter the row's field; a text that only
// begins with one stays a text searched in the field, as any plain text does.
TEST_F(FinestraFirebird, OperatoriScrittiComeMostraLaLegenda)
{
    apri("QPAZ", [&](TIBLQueryForm &f) {
        const QString esempio = QString::fromUtf8(LegendaEsempioCondizione);
        bool mostrato = false;
        for (QLabel *l : Parte<QWidget>(f, "Panel4")->findChildren<QLabel *>()) {
            mostrato = mostrato || (l->text() == esempio && l->isVisible());
            // every line of the legend is whole within its panel
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                << l->text().toStdString();
        }
        EXPECT_TRUE(mostrato);
        struct Caso {
            QString condizione;
            QStringList cognomi;
        };
        const std::vector<Caso> casi = {
            {QString(esempio).replace("CAMPO", "COGNOME").replace("'A%'", "'B%'"), {"BIANCHI"}},
            {"(COGNOME < 'C')", {"BIANCHI"}},
            {"(COGNOME > 'C' AND COGNOME <> 'ROSSI')", {"D'AMICO"}},
            {"(COGNOME = 'ROSSI' OR COGNOME IS NULL)", {"ROSSI"}},
            {"(NOT COGNOME like '%I')", {"D'AMICO"}},
            {"like 'B%'", {}},
        };
        clic(Parte<QPushButton>(f, "ButtonDeselezionaTutto"));
        riga(f, "COGNOME");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        for (const Caso &c : casi) {
            SCOPED_TRACE(c.condizione.toStdString());
            scrivi(f, "COGNOME", c.condizione);
            clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
            ASSERT_TRUE(f.RispostaAperta());
            EXPECT_EQ(risposta(f), c.cognomi);
            clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        }
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The window opens at its usual size, may be maximised or enlarged, and its
// grids take the room it gains.
TEST_F(FinestraFirebird, FinestraIngrandibile)
{
    apri("QPAZ", [&](TIBLQueryForm &f) {
        EXPECT_EQ(f.size(), QSize(640, 480));
        EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(f.isSizeGripEnabled());
        f.layout()->activate();
        const QSize campi = Parte<QTableView>(f, "DBGrid1")->size();
        f.resize(1040, 780);
        f.layout()->activate();
        EXPECT_GE(Parte<QTableView>(f, "DBGrid1")->width(), campi.width() + 400);
        EXPECT_GE(Parte<QTableView>(f, "DBGrid1")->height(), campi.height() + 300);
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        f.layout()->activate();
        EXPECT_GE(Parte<QTableView>(f, "DBGrid2")->width(), 1000);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// Ctrl+Delete removes a field row after the confirmation; the rows that hold
// the query together (linked table, join) are never removed.
TEST_F(FinestraFirebird, CtrlCancRimuoveSoloLeRigheDeiCampi)
{
    apri("QPAZ", [&](TIBLQueryForm &f) {
        f.Griglia().ModificaInterna = true;
        f.Griglia().Aggiungi("QPAZ = A", Mostra::TabellaLeft);
        f.Griglia().Aggiungi("A.CODICE", Mostra::Join, "CODICE");
        f.Griglia().Aggiungi("A.COGNOME", Mostra::Mostrato);
        f.Griglia().ModificaInterna = false;
        for (const char *nome : {"QPAZ = A", "A.CODICE"}) {
            riga(f, nome);
            tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_Delete, Qt::ControlModifier);
        }
        EXPECT_EQ(f.Griglia().Conta(), 9);
        // the query still runs with its link whole
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        EXPECT_TRUE(f.RispostaAperta());
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));

        riga(f, "A.COGNOME");
        copione->Messaggio("Eliminare il record?", mrCancel);
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(f.Griglia().Conta(), 9);
        copione->Messaggio("Eliminare il record?");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(f.Griglia().IndiceDiNome("A.COGNOME"), -1);
        EXPECT_EQ(f.Griglia().Conta(), 8);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

TEST_F(FinestraFirebird, RispostaTastiUnRecordNumeroRecord)
{
    apri("QPAZ", [&](TIBLQueryForm &f) {
        scrivi(f, "CODICE", "(CODICE <> '9')");
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        EXPECT_FALSE(Parte<QWidget>(f, "Panel4")->isVisible());
        EXPECT_TRUE(Parte<QWidget>(f, "Panel1")->isVisible());
        EXPECT_TRUE(Parte<QWidget>(f, "Panel2")->isVisible());
        EXPECT_TRUE(Parte<QTableView>(f, "DBGrid2")->isVisible());
        EXPECT_FALSE(Parte<QTableView>(f, "DBGrid1")->isVisible());
        EXPECT_TRUE(Parte<QLabel>(f, "LabelF3")->isVisible());
        EXPECT_FALSE(Parte<QLabel>(f, "LabelF6")->isVisible());
        EXPECT_TRUE(Parte<QPushButton>(f, "ButtonStampa")->isEnabled());
        EXPECT_FALSE(Parte<QPushButton>(f, "ButtonEseguiInterrogazione")->isEnabled());
        EXPECT_FALSE(Parte<QPushButton>(f, "ButtonChiudi1")->isVisible());
        // the 12-character name in an 8-character column
        EXPECT_EQ(titoli(f), QStringList({"CODICE", "COGNOME", "DESCRIZI", "PREZZO", "IMPORTO", "NOTE"}));

        // F5 cycles the grouping of a float and of a decimal column; zero is painted empty
        for (const char *campo : {"PREZZO", "IMPORTO"}) {
            SCOPED_TRACE(campo);
            colonna(f, campo);
            const int c = f.IndiceCampoRisposta(campo);
            EXPECT_EQ(TestoMostrato(f, 0, c), "1234,25");
            tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F5);
            EXPECT_EQ(TestoMostrato(f, 0, c), "1.234,25");
            EXPECT_EQ(TestoMostrato(f, 1, c), "");
            EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->model()->index(0, c).data(Qt::TextAlignmentRole).toInt() &
                          Qt::AlignRight,
                      Qt::AlignRight);
            tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F5);
            EXPECT_EQ(TestoMostrato(f, 0, c), "1.234");
            tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F5);
            EXPECT_EQ(TestoMostrato(f, 0, c), "1234,25");
        }
        // on a text column the mode changes, the text does not
        colonna(f, "COGNOME");
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F5);
        EXPECT_EQ(f.RaggruppamentoCampo(1), 1);
        EXPECT_EQ(TestoMostrato(f, 0, 1), "ROSSI");

        // F3 hides down to the last visible column; F4 shows them all again
        f.UltimaStampa().ProgettoReportAttuale = true;
        for (int i = 0; i < 7; ++i) {
            // the first visible column
            int prima = 0;
            for (int v = 5; v >= 0; --v) {
                const int c = Parte<QTableView>(f, "DBGrid2")->horizontalHeader()->logicalIndex(v);
                if (!Parte<QTableView>(f, "DBGrid2")->isColumnHidden(c))
                    prima = c;
            }
            Parte<QTableView>(f, "DBGrid2")->setCurrentIndex(Parte<QTableView>(f, "DBGrid2")->model()->index(0, prima));
            tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F3);
        }
        EXPECT_EQ(titoli(f), QStringList({"NOTE"}));
        EXPECT_FALSE(f.UltimaStampa().ProgettoReportAttuale);
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F4);
        EXPECT_EQ(titoli(f).size(), 6);
        EXPECT_EQ(risposta(f).size(), 3);

        // the record count
        copione->Messaggio("Numero record presenti: 3");
        clic(Parte<QPushButton>(f, "ButtonNumeroRecord"));

        // F7: the first record as a list; the long memo in lines of at most 100 at blanks
        colonna(f, "CODICE");
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F7);
        ASSERT_TRUE(f.VistaUnRecord());
        const auto &rec = f.TabRecTmp();
        QStringList nomi;
        for (const RigaRecord &r : rec)
            nomi << r.NomeCampo;
        EXPECT_GE(nomi.count("NOTE"), 3);
        for (const RigaRecord &r : rec)
            if (r.NomeCampo == "NOTE") {
                EXPECT_LE(r.Dato.size(), 100);
                // broken at blanks: every word whole
                for (const QString &parola : r.Dato.split(' ', Qt::SkipEmptyParts))
                    EXPECT_TRUE(QRegularExpression("^parola\\d{3}$").match(parola).hasMatch()) << r.Dato.toStdString();
            }
        EXPECT_EQ(rec.front().NomeCampo, "CODICE");
        EXPECT_EQ(rec.front().Dato, "1");
        EXPECT_EQ(rec[2].Dato, "AB");
        EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->model()->rowCount(), int(rec.size()));
        EXPECT_FALSE(Parte<QPushButton>(f, "ButtonRitornaQuery")->isVisible());
        EXPECT_FALSE(Parte<QPushButton>(f, "ButtonSomma")->isVisible());
        EXPECT_TRUE(Parte<QPushButton>(f, "ButtonChiudi1")->isVisible());
        EXPECT_EQ(Parte<QPushButton>(f, "ButtonChiudi1")->geometry(), QRect(493, 4, 70, 25));
        EXPECT_EQ(Parte<QPushButton>(f, "ButtonStampa")->x(), 419);
        EXPECT_FALSE(Parte<QLabel>(f, "LabelF3")->isVisible());
        EXPECT_GT(f.DeterminaNumeroMassimoRighe(), 2);
        // the record button toggles back
        clic(Parte<QPushButton>(f, "ButtonCappotta"));
        EXPECT_FALSE(f.VistaUnRecord());
        EXPECT_TRUE(Parte<QPushButton>(f, "ButtonRitornaQuery")->isVisible());
        EXPECT_EQ(Parte<QPushButton>(f, "ButtonStampa")->x(), 278);
        EXPECT_FALSE(Parte<QPushButton>(f, "ButtonChiudi1")->isVisible());

        // an empty memo gives one empty row
        Parte<QTableView>(f, "DBGrid2")->setCurrentIndex(Parte<QTableView>(f, "DBGrid2")->model()->index(1, 0));
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F7);
        int note = 0;
        for (const RigaRecord &r : f.TabRecTmp())
            if (r.NomeCampo == "NOTE") {
                ++note;
                EXPECT_EQ(r.Dato, "");
            }
        EXPECT_EQ(note, 1);
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F7);

        // the later tools of the answer
        {
            const StrumentiSospesi sospesi;
            for (QPushButton *b : {Parte<QPushButton>(f, "ButtonSomma"), Parte<QPushButton>(f, "ButtonStampa"),
                                   Parte<QPushButton>(f, "ButtonEsporta"), Parte<QPushButton>(f, "ButtonGrafico"),
                                   Parte<QPushButton>(f, "ButtonOrdina")}) {
                copione->Messaggio(MsgStrumentoNonDisponibile);
                clic(b);
            }
        }

        // back to the grid, which still holds the condition
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        EXPECT_TRUE(Parte<QWidget>(f, "Panel4")->isVisible());
        EXPECT_TRUE(Parte<QTableView>(f, "DBGrid1")->isVisible());
        EXPECT_FALSE(Parte<QTableView>(f, "DBGrid2")->isVisible());
        EXPECT_EQ(f.Griglia().Riga(0).Condizione, "(CODICE <> '9')");
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

TEST_F(FinestraFirebird, CopiaSqlEConsultazioneSenzaScritture)
{
    QApplication::clipboard()->clear();
    apri("QPAZ", [&](TIBLQueryForm &f) {
        scrivi(f, "COGNOME", "(COGNOME = 'D''AMICO')");
        // closed without "Ok": nothing copied, nothing said
        copione->Modale("IBFQuerForm", [](QDialog *) { return mrCancel; });
        Parte<QAction>(f, "CopiaSqlnelclipboard1")->trigger();
        VerificaCopione();
        EXPECT_EQ(QApplication::clipboard()->text(), "");

        QString memo;
        copione->Modale("IBFQuerForm", [&](QDialog *d) {
            memo = d->findChild<QPlainTextEdit *>("MemoPerClipboard")->toPlainText();
            d->findChild<QPushButton *>("ButtonOk")->click();
            return mrOk;
        });
        copione->Messaggio(MsgSqlCopiato);
        Parte<QAction>(f, "CopiaSqlnelclipboard1")->trigger();
        VerificaCopione();
        EXPECT_TRUE(memo.contains("(XX.COGNOME = ''D''''AMICO'')")) << memo.toStdString();
        EXPECT_EQ(QApplication::clipboard()->text(), memo);
        EXPECT_FALSE(f.RispostaAperta());

        // the run afterwards leaves the copy mode
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        EXPECT_EQ(risposta(f).size(), 1);
        EXPECT_FALSE(f.Motore()->ModoCopiaSql);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));

        // a failing condition: the engine's message, the window stays on the grid
        scrivi(f, "COGNOME", "(COGNOME = )");
        copione->MessaggioCon(MsgSintassiQuery + "\r\n\r\nDynamic SQL Error");
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        EXPECT_TRUE(Parte<QWidget>(f, "Panel4")->isVisible());
        EXPECT_FALSE(Parte<QTableView>(f, "DBGrid2")->isVisible());
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// With the engine of this process the window's own attachment reads as a
// user that may only read: a statement that got past every check could
// still not write a row, move a generator or run a routine as that user;
// the tables made since the last window are readable too.
TEST_F(FinestraFirebird, AttaccoDellaFinestraSoloInLettura)
{
    inst.SQLArchivio("CREATE GENERATOR GEN_QPROVA");
    inst.SQLArchivio("CREATE PROCEDURE QP_SCRIVE RETURNS (N INTEGER) AS BEGIN "
                     "INSERT INTO QPAZ (CODICE, COGNOME) VALUES ('ZZ', 'SCRITTO'); N = 1; SUSPEND; END");
    inst.SQLArchivio("GRANT INSERT ON QPAZ TO PROCEDURE QP_SCRIVE");
    // the window's run reads every row of its table; back to the field grid
    auto righeLette = [](TIBLQueryForm &f) {
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        EXPECT_TRUE(f.RispostaAperta());
        const int righe = f.ContaRisposta();
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        return righe;
    };
    apri("QPAZ", [&](TIBLQueryForm &f) {
        EXPECT_EQ(static_cast<TIBFQuerForm *>(f.Motore())->UtenteArchivio(), UtenteLetturaQuery);
        EXPECT_EQ(righeLette(f), 3);
        // an attachment of that user, with the grants the window's opening gave it
        IBDatabase lettore;
        lettore.DatabaseName = dm->TabX()->IBDatabase1()->DatabaseName;
        lettore.Params = QStringList{"user_name=" + UtenteLetturaQuery};
        lettore.Open();
        IBDatabase *db = &lettore;
        {
            LetturaIsolata l(db,
                             {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
            EXPECT_EQ(l.Apri({"SELECT COUNT(*) FROM QPAZ"}).Fields(0).AsInteger(), 3);
        }
        const QString vietati[] = {
            "SELECT GEN_ID(GEN_QPROVA, 1) FROM RDB$DATABASE",
            "SELECT NEXT VALUE FOR GEN_QPROVA FROM RDB$DATABASE",
            "SELECT N FROM QP_SCRIVE",
            "INSERT INTO QPAZ (CODICE) VALUES ('ZZ')",
            "EXECUTE BLOCK AS BEGIN INSERT INTO QPAZ (CODICE) VALUES ('ZZ'); END",
            "CREATE TABLE QNUOVA (A INTEGER)",
        };
        for (const QString &sql : vietati) {
            SCOPED_TRACE(sql.toStdString());
            TransazionePropria tr(nullptr, db);
            tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::Write, OpzioneTransazione::NoWait};
            tr.StartTransaction();
            IBQuery q(nullptr, db, &tr);
            q.ParamCheck = false;
            q.SQL = QStringList{sql};
            if (sql.startsWith("SELECT"))
                EXPECT_THROW(q.Open(), IBError);
            else
                EXPECT_THROW(q.ExecSQL(), IBError);
            tr.Rollback();
        }
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT GEN_ID(GEN_QPROVA, 0) FROM RDB$DATABASE").toLongLong(), 0);
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM QPAZ"), 3);

    // a table made afterwards, in the next window
    inst.SQLArchivio("CREATE TABLE QDOPO (A INTEGER)");
    inst.SQLArchivio("INSERT INTO QDOPO VALUES (1)");
    apri("QDOPO", [&](TIBLQueryForm &f) {
        EXPECT_EQ(righeLette(f), 1);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The answer as the user sees it, kept as a picture beside the build.
TEST_F(FinestraFirebird, ImmagineDellaRisposta)
{
    apri("QPAZ", [&](TIBLQueryForm &f) {
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        colonna(f, "PREZZO");
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F5);
        EXPECT_EQ(f.size(), QSize(640, 480));
        const QImage img = f.grab().toImage();
        EXPECT_EQ(img.size(), f.size() * img.devicePixelRatio());
        const QString file = QDir(CURAVEL_BUILD_DIR).filePath("finestraquery-risposta.png");
        EXPECT_TRUE(img.save(file));
        // the painted answer is more than a blank
        EXPECT_GT(QFile(file).size(), 2000);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// Empty folders come from the INI (the Windows folder mapped to the program's;
// the program folder's plimbar.ini read as the installation's preset), with the
// account's own folder when the INI names none; the company parameters come from the
// private context when a user is given, else from the INI.
TEST_F(FinestraFirebird, CartelleDaIniEParametri)
{
    apri("QPAZ", [&](TIBLQueryForm &f) {
        EXPECT_EQ(f.Impostazioni().CartellaLavoro, CartellaPropriaAccount());
        EXPECT_EQ(f.Impostazioni().CartellaBin, inst.bin);
        EXPECT_FALSE(f.ParametriUtente());
        EXPECT_EQ(LeggiParametroQuery(f, "StampaMemoEstesi"), "");
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
    IniFile ini(CartellaProgramma() + "plimbar.ini");
    ASSERT_TRUE(ini.WriteString(inst.ditta, "Directory di lavoro", "C:\\WINDOWS\\LAVORO QUERY\\"));
    ASSERT_TRUE(ini.WriteString(inst.ditta, "Parametro Query", "dal file"));
    bool aperta = false;
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        aperta = true;
        auto *f = static_cast<TIBLQueryForm *>(d);
        EXPECT_EQ(f->Impostazioni().CartellaLavoro, CartellaProgramma() + "LAVORO QUERY/");
        EXPECT_EQ(LeggiParametroQuery(*f, "Parametro Query"), "dal file");
        EXPECT_EQ(f->Impostazioni().FileIni, IniQueryPredefinito);
        return mrOk;
    });
    ApriQueryIB("QPAZ", dm->TabX()->IBTransaction1(), dm->TabX()->IBDatabase1(), inst.bin, {}, inst.ditta, false);
    EXPECT_TRUE(aperta);
    VerificaCopione();

    inst.Parametro(1, "Parametro Query", "dal database");
    apri(
        "QPAZ",
        [&](TIBLQueryForm &f) {
            ASSERT_TRUE(f.ParametriUtente());
            EXPECT_EQ(LeggiParametroQuery(f, "Parametro Query"), "dal database");
            clic(Parte<QPushButton>(f, "ButtonChiudi"));
        },
        1);
}

TEST_F(FinestraFirebird, TabellaMancanteOVuota)
{
    // a table that is not there: a message, no window
    copione->Messaggio("Attenzione: la tabella SPARITA non esiste nell'archivio: impossibile aprire la Query.");
    ApriQueryIBConnessione("SPARITA", dm->TabX()->IBTransaction1(), dm->TabX()->IBDatabase1(), inst.bin, inst.temp,
                           inst.ditta, false, {}, 0);
    VerificaCopione();

    // an empty table runs to an empty answer
    inst.SQLArchivio("CREATE TABLE QVUOTA (CODICE VARCHAR(10))");
    apri("QVUOTA", [&](TIBLQueryForm &f) {
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        EXPECT_EQ(risposta(f), QStringList());
        copione->Messaggio("Numero record presenti: 0");
        clic(Parte<QPushButton>(f, "ButtonNumeroRecord"));
        // no record to show: the view lists nothing
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F7);
        EXPECT_TRUE(f.TabRecTmp().empty());
        tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F7);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        // the table dropped while the window is open: the engine says so
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// ---------------------------------------------------------------- the callers

class Chiamanti : public FinestraFirebird {
protected:
    void SetUp() override
    {
        InstallaApritoriQuery();
        for (const char *s : {"INSERT INTO CLIENTI (CODICE, RAGSOC, INVIATODA) VALUES ('0000001', 'ROSSI MARIO', '0')",
                              "INSERT INTO CLIENTI (CODICE, RAGSOC, INVIATODA) VALUES ('0000002', 'VERDI LUCA', '0')",
                              "INSERT INTO CLIENTI (CODICE, RAGSOC, INVIATODA) VALUES ('0000003', 'BIANCHI ANNA', '0')",
                              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'Urgenze')",
                              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('A', 16776960, 'Prima')"})
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
    }
    // Runs a query on RAGSOC in the window, checks the answer and closes.
    void consulta(TIBLQueryForm &f, const QString &campo, const QString &condizione, const QStringList &attese)
    {
        clic(Parte<QPushButton>(f, "ButtonDeselezionaTutto"));
        riga(f, campo);
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        scrivi(f, campo, condizione);
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        EXPECT_EQ(risposta(f), attese);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    }
};

TEST_F(Chiamanti, F8DalRegistroClientiLasciaListaELock)
{
    TClientiForm c(nullptr, contesto->CellaDataModule);
    c.show();
    ASSERT_TRUE(c.Localizza("0000002"));
    IBQuery *q = Parte<IBQuery>(c, "QueryClienti");
    const int posizione = q->RecNo();
    IBTransaction *tr = q->Transaction();
    // the caller holds the row as an edit does
    BloccoRiga blocco = BloccoRiga::Prendi([&](bool b) { return dm->CheckLock(Blocco::Clienti, {"0000002"}, b); });
    ASSERT_TRUE(blocco.Tenuto());

    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        auto *f = static_cast<TIBLQueryForm *>(d);
        f->show();
        EXPECT_EQ(f->windowTitle(), "Query - Ditta: " + dm->TabX()->Ditta());
        EXPECT_EQ(f->Impostazioni().NomeTabella, "CLIENTI");
        // an attachment of its own: the archive knows it by another user than the caller's
        EXPECT_EQ(static_cast<TIBFQuerForm *>(f->Motore())->UtenteArchivio(), UtenteLetturaQuery);
        EXPECT_TRUE(f->ParametriUtente()); // the grid hands its user
        consulta(*f, "RAGSOC", "rossi", {"ROSSI MARIO"});
        return mrOk;
    });
    c.GridClienti->setFocus();
    tasto(c.GridClienti, Qt::Key_F8);
    VerificaCopione();

    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->RecNo(), posizione);
    EXPECT_EQ(q->Transaction(), tr);
    EXPECT_TRUE(tr->InTransaction());
    EXPECT_EQ(c.CodiceRiga(), "0000002");
    Terzo altro(inst.archivio);
    EXPECT_FALSE(altro.Esegui("UPDATE CLIENTI SET CODICE=CODICE WHERE CODICE='0000002'"));
}

// F8 opens the window on its press; its release, which reaches the window's
// field grid, is no key of the window's own (there F8 extracts years and
// months), while a key pressed and released inside it still acts.
TEST_F(Chiamanti, RilascioDiF8DallaGrigliaNonAgisceNellaFinestra)
{
    TClientiForm c(nullptr, contesto->CellaDataModule);
    c.show();
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        auto *f = static_cast<TIBLQueryForm *>(d);
        f->show();
        riga(*f, "CODICE");
        QTest::keyRelease(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F8);
        EXPECT_EQ(copione->Mostrati(), QStringList({"IBLQueryForm"}));
        copione->Modale("RaggMesiForm", [](QDialog *) { return int(mrCancel); });
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F8);
        consulta(*f, "RAGSOC", "rossi", {"ROSSI MARIO"});
        return mrOk;
    });
    QTest::keyPress(c.GridClienti, Qt::Key_F8);
    VerificaCopione();
}

TEST_F(Chiamanti, StampaDelRegistroClienti)
{
    TClientiForm c(nullptr, contesto->CellaDataModule);
    c.show();
    ASSERT_TRUE(c.Localizza("0000003"));
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        auto *f = static_cast<TIBLQueryForm *>(d);
        f->show();
        EXPECT_EQ(f->Impostazioni().NomeTabella, "CLIENTI");
        EXPECT_FALSE(f->ParametriUtente());
        EXPECT_EQ(f->Impostazioni().FileIni, IniQueryPredefinito);
        EXPECT_EQ(f->Impostazioni().CartellaLavoro, dm->TabX()->GetV(ChiaveContesto::TabTempDir));
        consulta(*f, "RAGSOC", "(RAGSOC STARTING WITH 'B')", {"BIANCHI ANNA"});
        return mrOk;
    });
    clic(c.FrameClientiPagina1Edit1_1->ButtonStampa);
    VerificaCopione();
    EXPECT_EQ(c.CodiceRiga(), "0000003");
}

TEST_F(Chiamanti, F8DaUnaGrigliaDellAgenda)
{
    TColoriForm c(nullptr, contesto->CellaDataModule);
    c.show();
    IBQuery *q = c.GridColori->SorgenteDati();
    ASSERT_TRUE(q && q->Active());
    const int n = q->RecordCount();
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        auto *f = static_cast<TIBLQueryForm *>(d);
        f->show();
        EXPECT_EQ(f->Impostazioni().NomeTabella, "COLORI");
        consulta(*f, "DESCRIZIONE", "urg", {"Urgenze"});
        return mrOk;
    });
    c.GridColori->setFocus();
    tasto(c.GridColori, Qt::Key_F8);
    VerificaCopione();
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), n);
}

// ---------------------------------------------------------------- Paradox window

class FinestraParadox : public ConContabilita {
protected:
    void SetUp() override
    {
        ConContabilita::SetUp();
        InstallaApritoriQuery();
    }
    void TearDown() override
    {
        FinestraQuery() = nullptr;
        ConContabilita::TearDown();
    }
    QString lavoro() const { return inst.temp; }
};

TEST_F(FinestraParadox, PulsanteQueryRitornaIlCodice)
{
    ApriContesto();
    TRBancaForm b(nullptr, cella());
    ASSERT_TRUE(b.TabBanche->Aperta());
    copione->Modale("QelQueryForm", [&](QDialog *d) {
        auto *f = static_cast<TQelQueryForm *>(d);
        f->show();
        EXPECT_EQ(f->windowTitle(), "Query - Ditta: " + b.TabX()->Ditta());
        EXPECT_EQ(f->size(), QSize(640, 473));
        EXPECT_EQ(Parte<QPushButton>(f, "ButtonRitornaQuery")->text(), "S&trutt.");
        EXPECT_EQ(Parte<QPushButton>(f, "ButtonRitornaQuery")->width(), 67);
        auto *ritorna = Parte<QWidget>(f, "Panel3")->findChild<QPushButton *>("ButtonRitorna");
        EXPECT_NE(ritorna, nullptr);
        if (!ritorna)
            return mrCancel;
        EXPECT_EQ(ritorna->geometry(), QRect(Parte<QPushButton>(f, "ButtonRitornaQuery")->x() +
                                                 Parte<QPushButton>(f, "ButtonRitornaQuery")->width(),
                                             4, 67, 25));
        EXPECT_EQ(ritorna->text(), "&Ritorna");
        // without a data folder the table tools are hidden
        EXPECT_FALSE(Parte<QPushButton>(f, "ButtonAggiungiT")->isVisible());
        EXPECT_EQ(righe(*f).mid(0, 3), QStringList({"Codice/1/", "Conto/1/", "Descrizione/1/"}));
        scrivi(*f, "Descrizione", "(Descrizione LIKE '%Intesa%' OR Descrizione LIKE '%Valtellinese%')");
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        EXPECT_TRUE(f->RispostaAperta());
        EXPECT_EQ(Parte<QLabel>(f, "StaticTotaleRecord")->text(), "2");
        // the user moves to the second row and hands it back
        Parte<QTableView>(f, "DBGrid2")->setCurrentIndex(Parte<QTableView>(f, "DBGrid2")->model()->index(1, 0));
        const QString scelto = f->ValoreRisposta("Codice")->toString();
        EXPECT_TRUE(scelto == "00002" || scelto == "00003");
        clic(ritorna);
        return mrOk;
    });
    QTest::mouseClick(b.ButtonQuery, Qt::LeftButton);
    VerificaCopione();
    const QString codice = b.TabBanche->Testo("Codice");
    EXPECT_TRUE(codice == "00002" || codice == "00003") << codice.toStdString();

    // an answer without Codice: the look-up's warning
    copione->Modale("QelQueryForm", [&](QDialog *d) {
        auto *f = static_cast<TQelQueryForm *>(d);
        f->show();
        riga(*f, "Codice");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        EXPECT_EQ(f->IndiceCampoRisposta("Codice"), -1);
        clic(Parte<QWidget>(f, "Panel3")->findChild<QPushButton *>("ButtonRitorna"));
        return mrOk;
    });
    copione->Messaggio("Attenzione: Mancano i campi chiave per poter ritornare la banca selezionata!");
    QTest::mouseClick(b.ButtonQuery, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(b.TabBanche->Testo("Codice"), codice);
}

// The record button: the condition on the current code, a run at once, the
// one record; a code holding an apostrophe runs as well.
TEST_F(FinestraParadox, PulsanteRecordApreSuUnRecord)
{
    contab->Aggiungi("INITAB\\BANCHE", "BANCHE.DB", {{{"Codice", "D'A"}, {"Descrizione", "Banca d'Alba"}}});
    ApriContesto();
    TRBancaForm b(nullptr, cella());
    for (const QString &codice : {QString("00003"), QString("D'A")}) {
        SCOPED_TRACE(codice.toStdString());
        b.TabBanche->SetIndice();
        ASSERT_TRUE(b.TabBanche->FindKey({codice}));
        QString fileRecord;
        int righeRecord = 0;
        copione->Modale("QelQueryForm", [&](QDialog *d) {
            auto *f = static_cast<TQelQueryForm *>(d);
            f->show();
            EXPECT_EQ(f->size(), QSize(800, 600));
            EXPECT_TRUE(f->Stato().ModalitaStorico);
            EXPECT_EQ(f->Stato().Codice1Storico, 1000);
            EXPECT_EQ(f->Griglia().Riga(0).Condizione, "(Codice = " + LetteraleSQL(codice) + ")");
            EXPECT_TRUE(f->VistaUnRecord());
            // with the data folder the table tools are shown
            EXPECT_FALSE(Parte<QPushButton>(f, "ButtonAggiungiT")->isHidden());
            EXPECT_EQ(Parte<QLabel>(f, "StaticTotaleRecord")->text(), "1");
            EXPECT_FALSE(f->TabRecTmp().empty());
            if (f->TabRecTmp().empty())
                return mrCancel;
            EXPECT_EQ(f->TabRecTmp().front().NomeCampo, "Codice");
            EXPECT_EQ(f->TabRecTmp().front().Dato, codice);
            fileRecord = f->FileRecTmp();
            righeRecord = int(f->TabRecTmp().size());
            // the record button goes back to the grid; the next run opens on the record
            clic(Parte<QPushButton>(f, "ButtonCappotta"));
            EXPECT_TRUE(Parte<QWidget>(f, "Panel4")->isVisible());
            EXPECT_FALSE(f->VistaUnRecord());
            clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
            EXPECT_TRUE(f->VistaUnRecord());
            copione->Messaggio("Aggiornare lo storico interrogazioni?", mrCancel);
            clic(Parte<QPushButton>(f, "ButtonChiudi1"));
            return mrOk;
        });
        QTest::mouseClick(b.ButtonCappotta, Qt::LeftButton);
        VerificaCopione();
        // RECTMP is a file of the work folder, left for the next window
        EXPECT_EQ(fileRecord,
                  ConSeparatore(b.TabX()->GetV(ChiaveContesto::TabTempDir)) + "QUERY/RISPTMP/RECTMP/RECTMP.DB");
        if (fileRecord.isEmpty())
            continue;
        TabellaParadox rec;
        rec.Apri(fileRecord);
        EXPECT_EQ(rec.RecordCount(), righeRecord);
        rec.First();
        EXPECT_EQ(rec.Testo("Dato"), codice);
    }
}

// Two windows in one work folder: the second takes numbered work tables and
// deletes them when it closes; the standard files stay for the next window.
TEST_F(FinestraParadox, DueFinestreInUnaCartella)
{
    TabellaParadox t;
    t.Apri(contab->Percorso("INITAB\\BANCHE", "BANCHE.DB"));
    const QString base = lavoro() + "QUERY/";
    auto uno = std::make_unique<TQelQueryForm>(nullptr, &t, lavoro(), inst.bin, inst.ditta);
    EXPECT_EQ(uno->FileIntTmp(), base + "INTTMP/INTTMP.DB");
    EXPECT_EQ(uno->FileAspRTmp(), base + "RISPTMP/ASPRTMP/ASPRTMP.DB");
    EXPECT_EQ(uno->FileRecTmp(), base + "RISPTMP/RECTMP/RECTMP.DB");
    auto due = std::make_unique<TQelQueryForm>(nullptr, &t, lavoro(), inst.bin, inst.ditta);
    EXPECT_EQ(due->FileIntTmp(), base + "INTTMP/INTTM01.DB");
    EXPECT_EQ(due->FileAspRTmp(), base + "RISPTMP/ASPRTMP/ASPRT01.DB");
    EXPECT_EQ(due->FileRecTmp(), base + "RISPTMP/RECTMP/RECTM01.DB");
    for (const QString &f : {due->FileIntTmp(), due->FileAspRTmp(), due->FileRecTmp()})
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    // both run on their own tables
    due->show();
    clic(Parte<QPushButton>(due, "ButtonEseguiInterrogazione"));
    EXPECT_EQ(Parte<QLabel>(due, "StaticTotaleRecord")->text(), "3");
    const QStringList numerate = {due->FileIntTmp(), due->FileAspRTmp(), due->FileRecTmp()};
    clic(Parte<QPushButton>(due, "ButtonRitornaQuery"));
    clic(Parte<QPushButton>(due, "ButtonChiudi"));
    due.reset();
    for (const QString &f : numerate)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    const int campi = uno->Griglia().Conta();
    uno.reset();
    EXPECT_TRUE(QFile::exists(base + "INTTMP/INTTMP.DB"));
    {
        // the field grid as the first window wrote it
        TabellaParadox g;
        g.Apri(base + "INTTMP/INTTMP.DB");
        EXPECT_EQ(g.RecordCount(), campi);
    }
    EXPECT_TRUE(QFile::exists(base + "RISPTMP/RECTMP/RECTMP.DB"));
    // the next window takes the standard files again
    TQelQueryForm tre(nullptr, &t, lavoro(), inst.bin, inst.ditta);
    EXPECT_EQ(tre.FileIntTmp(), base + "INTTMP/INTTMP.DB");
}

// In the Paradox window a memo is expanded only when the INI asks for it.
TEST_F(FinestraParadox, MemoEstesiSoloDaIni)
{
    TabellaParadox t;
    t.Apri(contab->Percorso("INITAB\\PAGAMENT", "PAGAMENT.DB"));
    TQelQueryForm f(nullptr, &t, lavoro(), inst.bin, inst.ditta);
    f.show();
    scrivi(f, "Codice", "B2");
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(f.RispostaAperta());
    colonna(f, "Codice");
    tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F7);
    QStringList note;
    for (const RigaRecord &r : f.TabRecTmp())
        if (r.NomeCampo == "Note")
            note << r.Dato;
    EXPECT_EQ(note, QStringList({"Scadenza a fine mese, salvo accordi"}));
    tasto(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F7);
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    // an empty answer leaves the count label empty
    scrivi(f, "Codice", "ZZZ");
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(f.RispostaAperta());
    EXPECT_EQ(Parte<QLabel>(f, "StaticTotaleRecord")->text(), "");
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    clic(Parte<QPushButton>(f, "ButtonChiudi"));
}

} // namespace
