// The document window of the five kinds on a real archive: opened by its
// entries as the host opens it, its pages and states, the search page and the
// picker, the window of one professional and of one client, and the agenda's
// invoice that may not be closed without an amount.
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "Disegni.h"
#include "Installazione.h"
#include "Parti.h"
#include "ProprietarioContesto.h"
#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "documents/ApritoriDocumenti.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "documents/FrameFattureRicerche.h"
#include "documents/FrameFattureSegui.h"
#include "documents/TabellaTesto.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FatturazioneAgenda.h"
#include "foundation/FormRegistro.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

extern "C" int ShowFattureFormX(int utente, int finestra);
extern "C" int ShowPreFattureFormX(int utente, int finestra);
extern "C" int ShowFatture2FormX(int utente, int finestra);
extern "C" int ShowFatture3FormX(int utente, int finestra);
extern "C" int ShowFattureProfFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString SenzaImporto = "Attenzione: la fattura n° 00007 del 10/03/2025 generata dall'agenda è senza importo";

class FattureForm : public ConContesto {
protected:
    std::unique_ptr<TFattureForm> f;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'D´ANGELO LUCIA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'VERDI ANNA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'NERI LUCA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('O´K', 'APOSTROFO')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        for (int tipo = 0; tipo < 5; ++tipo) {
            const QString t = Descrittore(tipo)->Testata();
            for (const char *v : {"1,'2025-03-10','00001','C1','P1',100", "2,'2025-03-11','00002','C2','P2',80",
                                  "3,'2025-03-12','00003','C1','P2',50", "4,'2025-03-13','00004','C2','P1',20"})
                inst.SQLArchivio("INSERT INTO " + t +
                                 " (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, "
                                 "CODICEPROFESSIONISTA, TOTALEFATTURA) VALUES (" +
                                 QString::fromLatin1(v) + ")");
        }
        // new documents past the ones laid out here
        for (const DescrittoreDocumento &d : Descrittori())
            inst.SQLArchivio(QStringLiteral("SET GENERATOR %1 TO 100").arg(QLatin1String(d.generatoreId)));
        inst.SQLArchivio(
            QString::fromUtf8("INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA) "
                              "VALUES (5, '2025-03-14', '00005', 'C1', 'O´K')"));
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }

    void impostazione(const QString &nome, const QString &valore)
    {
        ASSERT_TRUE(dm->TabX()->SettaValoreTabX(nome, valore, false));
    }
    void apri(int tipo, const QString &professionista = {})
    {
        if (!contesto)
            ApriContesto();
        f.reset(TFattureForm::CreatePerProfessionista(nullptr, contesto->CellaDataModule, tipo, professionista));
        f->show();
    }
    // The identifiers the list shows, in order.
    static QStringList elenco(TFattureForm *w)
    {
        TModelloQuery *m = Parte<TRVMGrid>(w, "GridFatture")->Modello();
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList l;
        const int c = m->ColonnaPerNome("ID");
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, c)).toString();
        return l;
    }
    static TFattureForm *aperta()
    {
        for (QWidget *x : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<TFattureForm *>(x); w && w->isVisible())
                return w;
        return nullptr;
    }
    void nienteVivo()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
        EXPECT_EQ(DataModuleVivi(), 0);
    }
};

// Each entry opens its kind's window modeless through the shared start-up:
// caption, window log, the kind's list; closed, it stores position and grid
// layout under the kind's situations and leaves nothing alive.
TEST_F(FattureForm, VociDeiQuattroTipi)
{
    struct Caso {
        int (*voce)(int, int);
        int tipo;
        const char *titolo;
        int situazioneForm, situazioneGriglia;
    };
    const Caso casi[] = {
        {ShowFattureFormX, 0, "Gestione fatture - Utente: ", 35, 36},
        {ShowPreFattureFormX, 1, "Gestione prefatture - Utente: ", 37, 38},
        {ShowFatture2FormX, 2, "Gestione fatture linea 2 - Utente: ", 39, 40},
        {ShowFatture3FormX, 3, "Gestione fatture linea 3 - Utente: ", 133, 134},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(c.voce(1, 7), 0);
        TFattureForm *w = aperta();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Tipo()->tipo, c.tipo);
        EXPECT_TRUE(w->AperturaAutonoma);
        EXPECT_TRUE(w->windowTitle().startsWith(QString::fromUtf8(c.titolo)));
        EXPECT_TRUE(w->windowTitle().contains(" - Ditta: "));
        EXPECT_EQ(LeggiValore(inst.host + "user/user.fdb", "SELECT HANDLEFINESTRA FROM QUARLLOGFUNZ WHERE IDFINESTRA=7")
                      .toString(),
                  QString::number(qint64(w->winId())));
        EXPECT_EQ(elenco(w), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(Parte<QStackedWidget>(w, "NotebookFatture")->currentIndex(), 0);
        EXPECT_EQ(Parte<QStackedWidget>(w, "NotebookFattureEdit")->currentIndex(), 0);
        w->resize(1300 + 10 * c.tipo, 900);
        Parte<TFrameFattureEdit1>(w, "FrameFattureEdit1_1")->ButtonChiudi->click();
        nienteVivo();
        EXPECT_EQ(conta(QString("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=%1 AND CODICEUTENTE=1 AND "
                                "CODICEPROGETTO=511 AND DIMX=%2")
                            .arg(c.situazioneForm)
                            .arg(1300 + 10 * c.tipo)),
                  1);
        EXPECT_GT(
            conta(
                QString("SELECT * FROM STOASP1 WHERE CODICESITUAZIONE=%1 AND CODICEUTENTE=1").arg(c.situazioneGriglia)),
            0);
    }
    // the position comes back at the next opening
    ShowFatture2FormX(1, 22);
    ASSERT_NE(aperta(), nullptr);
    EXPECT_EQ(aperta()->width(), 1320);
    aperta()->close();
    nienteVivo();

    // estimates when pre-invoices are called so
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (900, 'PrefatturePreventivi', '1')");
    ShowPreFattureFormX(1, 21);
    ASSERT_NE(aperta(), nullptr);
    EXPECT_TRUE(aperta()->windowTitle().startsWith("Gestione preventivi - Utente: "));
    aperta()->close();
    nienteVivo();

    // without the bin folder nothing opens and nothing is left
    ASSERT_TRUE(QDir(inst.bin).removeRecursively());
    copione->Messaggio(CartellaNonTrovata(inst.bin));
    EXPECT_EQ(ShowFattureFormX(1, 20), 0);
    VerificaCopione();
    EXPECT_EQ(aperta(), nullptr);
    nienteVivo();
}

// Closed by its frame with the rows page open, the window its entry opened
// goes with its context, touching nothing of it on the way out (the rows
// page's document lock outlives the data module that held it), and the
// document is free for another workstation at once.
TEST_F(FattureForm, ChiusaSulTestoLasciaIlDocumento)
{
    ShowFattureFormX(1, 7);
    TFattureForm *w = aperta();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Posiziona("2"));
    Parte<TFrameFattureEdit1>(w, "FrameFattureEdit1_1")->ButtonTesto->click();
    ASSERT_EQ(Parte<QStackedWidget>(w, "NotebookFatture")->currentIndex(), 1);
    w->close();
    nienteVivo();
    ApriContesto();
    EXPECT_TRUE(MostraEsito(dm->CheckLock(Blocco::Fatture, {"2"}, true)));
    VerificaCopione();
}

// The professionals' invoices: the professional asked first; cancelled or
// refused, nothing opens; chosen, the window lists that professional's
// documents only, also through a selection.
TEST_F(FattureForm, VoceProfessionista)
{
    copione->Modale("SelPrFtForm", [](QDialog *d) {
        auto *s = static_cast<TSelPrFtForm *>(d);
        s->ButtonCancel->click();
        return s->result();
    });
    EXPECT_EQ(ShowFattureProfFormX(1, 30), 0);
    VerificaCopione();
    EXPECT_EQ(aperta(), nullptr);
    nienteVivo();

    copione->Modale("SelPrFtForm", [this](QDialog *d) {
        auto *s = static_cast<TSelPrFtForm *>(d);
        s->EditCodiceProfessionista->setText("P9");
        copione->Messaggio("Attenzione: il professionista inserito è inesistente");
        s->ButtonOk->click();
        EXPECT_EQ(s->result(), 0);
        s->EditCodiceProfessionista->setText("P1");
        s->ButtonOk->click();
        return s->result();
    });
    EXPECT_EQ(ShowFattureProfFormX(1, 30), 0);
    VerificaCopione();
    TFattureForm *w = aperta();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Tipo()->tipo, 4);
    EXPECT_TRUE(w->windowTitle().startsWith("Gestione fatture professionisti - Utente: "));
    EXPECT_EQ(elenco(w), (QStringList{"1", "4"}));
    // a selection on the client keeps the professional
    Parte<TFrameFattureEdit1>(w, "FrameFattureEdit1_1")->ButtonRicerche->click();
    Parte<TFrameFattureRicerche>(w, "FrameFattureRicerche1")->EditCodiceCliente->setText("C2");
    Parte<TFrameFattureRicerche>(w, "FrameFattureRicerche1")->ButtonAttivaSel->click();
    EXPECT_EQ(elenco(w), QStringList{"4"});
    Parte<TFrameFattureRicerche>(w, "FrameFattureRicerche1")->ButtonAnnullaSel->click();
    EXPECT_EQ(elenco(w), (QStringList{"1", "4"}));
    EXPECT_EQ(w->IdCorrente(), "4");
    w->close();
    nienteVivo();
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=41 AND CODICEUTENTE=1"), 1);
    EXPECT_GT(conta("SELECT * FROM STOASP1 WHERE CODICESITUAZIONE=42 AND CODICEUTENTE=1"), 0);

    // a code with an apostrophe is a value, not SQL
    apri(TipoFatturaProf, QString::fromUtf8("O´K"));
    EXPECT_EQ(elenco(f.get()), QStringList{"5"});
    apri(TipoFatturaProf, "X') OR (1=1");
    EXPECT_TRUE(elenco(f.get()).isEmpty());
}

// The frames follow the grid: a move is shown at once, the moves close after
// it once they settle (a look-up of the panel's code first shows the row it
// stands on), and a frame out of sight while the list moves shows the
// document once its page is in sight.
TEST_F(FattureForm, IFrameSeguonoLaGriglia)
{
    apri(TipoFattura);
    auto *g = Parte<TRVMGrid>(f.get(), "GridFatture");
    TFrameFattureEdit1 *e1 = Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1");
    TFrameFattureRicerche *r = Parte<TFrameFattureRicerche>(f, "FrameFattureRicerche1");
    auto *quiete = Parte<QTimer>(e1, "TimerRiga");
    auto numero = [&] { return "0000" + f->IdCorrente(); };
    const QStringList id = elenco(f.get());
    ASSERT_EQ(id.size(), 4);
    ASSERT_TRUE(f->Posiziona(id[0]));
    ASSERT_TRUE(FaiScattareFinoAllaQuiete(quiete));

    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(e1->EditNDocumento->text(), numero());
    QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_Down);
    e1->Assesta();
    EXPECT_EQ(e1->EditNDocumento->text(), numero());
    QTest::keyClick(g, Qt::Key_Up);
    ASSERT_TRUE(FaiScattareFinoAllaQuiete(quiete));
    ASSERT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(e1->EditNDocumento->text(), numero());
    EXPECT_EQ(e1->EditID->text(), f->IdCorrente());

    // the search page's copy, out of sight, and the header, out of sight on the search page
    QTest::keyClick(g, Qt::Key_Up);
    f->CambiaPagina(2);
    EXPECT_EQ(r->EditNDocumento2->text(), numero());
    QTest::keyClick(g, Qt::Key_Up);
    ASSERT_TRUE(FaiScattareFinoAllaQuiete(Parte<QTimer>(r, "TimerRiga")));
    EXPECT_EQ(r->EditNDocumento2->text(), numero());
    f->CambiaPagina(0);
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_EQ(e1->EditNDocumento->text(), numero());
    EXPECT_EQ(e1->EditID->text(), f->IdCorrente());
}

// The frames of the panels' fields, drawn once and copied: the same pixels as
// the style draws, for every look a field takes (a stale copy would show).
TEST(CorniceMemorizzata, GliStessiPixelDelloStile)
{
    QWidget w;
    auto *h = new QHBoxLayout(&w);
    auto *altro = new QLineEdit(&w);
    auto *e = new QLineEdit(QStringLiteral("ROSSI MARIO"), &w);
    h->addWidget(altro);
    h->addWidget(e);
    e->setReadOnly(true);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    e->setFixedSize(180, 24);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // the field as copied, then as the style draws it
    auto pixel = [e](bool copiato) {
        if (copiato)
            CorniceMemorizzata(e);
        else
            e->setStyle(QApplication::style());
        return e->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const std::function<void()> casi[] = {
        [] {},
        [e] { e->setFixedSize(240, 30); },
        [e] { e->setEnabled(false); },
        [e] { e->setEnabled(true); },
        [&w, e] {
            w.activateWindow();
            e->setFocus();
            EXPECT_TRUE(e->hasFocus());
        },
        [altro] { altro->setFocus(); },
        [e] {
            QPalette giallo = e->palette();
            giallo.setColor(QPalette::Base, Qt::yellow);
            giallo.setColor(QPalette::Window, Qt::darkBlue);
            e->setPalette(giallo);
        },
        [e] { e->setLayoutDirection(Qt::RightToLeft); },
        [e] { e->setText(QString()); },
    };
    int caso = 0;
    for (const auto &cambia : casi) {
        cambia();
        QCoreApplication::processEvents();
        const QImage stile = pixel(false);
        // drawn into the copy, then copied
        EXPECT_EQ(pixel(true), stile) << "caso " << caso;
        EXPECT_EQ(pixel(true), stile) << "caso " << caso;
        ++caso;
    }
}

// A field whose frame is copied, over a plain colour, draws itself alone as its
// text changes, with the pixels of the window drawn whole; over a panel that
// draws, the panel draws under it again.
TEST(CorniceMemorizzata, SopraUnColoreSiRidisegnaDaSola)
{
    QWidget w;
    auto *v = new QVBoxLayout(&w);
    auto *pannello = new QFrame(&w);
    v->addWidget(pannello);
    auto *h = new QHBoxLayout(pannello);
    auto *e = new QLineEdit(QStringLiteral("ROSSI MARIO"), pannello);
    h->addWidget(new QLineEdit(pannello));
    h->addWidget(e);
    e->setReadOnly(true);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto finestra = [&](bool copiata) {
        if (copiata)
            CorniceMemorizzata(e);
        else
            e->setStyle(QApplication::style());
        // drawn once as any field, then as it stays
        e->repaint();
        e->repaint();
        return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const std::function<void()> casi[] = {
        [] {},
        // a panel of its own colour under the field
        [&] {
            QPalette giallo = pannello->palette();
            giallo.setColor(QPalette::Window, Qt::yellow);
            pannello->setPalette(giallo);
            pannello->setAutoFillBackground(true);
        },
        // a panel that draws its frame: the field is drawn over it as any field
        [&] { pannello->setFrameShape(QFrame::Box); },
    };
    for (size_t caso = 0; caso < std::size(casi); ++caso) {
        casi[caso]();
        QCoreApplication::processEvents();
        const QImage comeLoStile = finestra(false);
        EXPECT_EQ(finestra(true), comeLoStile) << "caso " << caso;
        // its text changed: the field drawn, the panel under it only when it draws
        ContaDisegni sotto(pannello), campo(e);
        e->setText(e->text() + QStringLiteral(" X"));
        QCoreApplication::processEvents();
        EXPECT_GT(campo.disegni, 0) << "caso " << caso;
        EXPECT_EQ(sotto.disegni > 0, caso == 2) << "caso " << caso;
        EXPECT_EQ(w.grab().toImage().convertToFormat(QImage::Format_ARGB32), finestra(false)) << "caso " << caso;
    }
}

// The header panel's fields drawn alone look as drawn over the window: the
// window's pixels the same when every field is drawn as any field.
TEST_F(FattureForm, PannelloDaSoloComeSullaFinestra)
{
    apri(TipoFattura);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    TFrameFattureEdit1 *e1 = Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1");
    QTest::keyClick(Parte<TRVMGrid>(f.get(), "GridFatture"), Qt::Key_Down);
    ASSERT_TRUE(FaiScattareFinoAllaQuiete(Parte<QTimer>(e1, "TimerRiga")));
    e1->DecodificaCliente();
    e1->DecodificaProfessionista();
    QCoreApplication::processEvents();
    int daSoli = 0;
    for (QLineEdit *c : e1->findChildren<QLineEdit *>())
        daSoli += c->isVisible() && c->testAttribute(Qt::WA_OpaquePaintEvent);
    EXPECT_GT(daSoli, 10);
    const QImage soli = f->grab().toImage();
    // drawn over the window as any field, this once
    for (QLineEdit *c : e1->findChildren<QLineEdit *>())
        c->setAttribute(Qt::WA_OpaquePaintEvent, false);
    EXPECT_EQ(f->grab().toImage(), soli);
}

// The search page: a selection shown in the bottom panel, cancelled back to
// the whole list on the same document; Ritorna on an empty list; Chiudi.
TEST_F(FattureForm, PaginaRicerche)
{
    apri(TipoFattura);
    TFrameFattureRicerche *r = Parte<TFrameFattureRicerche>(f, "FrameFattureRicerche1");
    ASSERT_TRUE(f->Posiziona("3"));
    EXPECT_EQ(Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->EditID->text(), "3");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRicerche->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 2);
    EXPECT_EQ(Parte<TRVMGrid>(f, "GridFatture")->parentWidget(), Parte<QFrame>(f, "PanelFattureGridRicerche"));
    EXPECT_TRUE(r->ButtonAttivaSel->isEnabled());
    EXPECT_FALSE(Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo->isEnabled());

    r->EditCodiceCliente->setText("C1");
    r->ButtonAttivaSel->click();
    EXPECT_FALSE(Parte<QWidget>(f, "PanelSelezione")->isHidden());
    EXPECT_FALSE(Parte<QLineEdit>(f, "EditSelezione")->text().isEmpty());
    EXPECT_EQ(elenco(f.get()), (QStringList{"1", "3"}));
    // the grid's own search works on the selection's statement
    EXPECT_TRUE(Parte<TRVMGrid>(f, "GridFatture")->SQLIniziale.join(' ').contains("%C1%"));

    // Ritorna: back to the header page on the chosen document
    f->Posiziona("3");
    r->ButtonRitorna->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 0);
    EXPECT_EQ(Parte<TRVMGrid>(f, "GridFatture")->parentWidget(), Parte<QFrame>(f, "PanelFattureGridPagina1"));
    EXPECT_EQ(f->IdCorrente(), "3");
    EXPECT_FALSE(Parte<QWidget>(f, "PanelSelezione")->isHidden());

    // the bottom panel's button cancels it, staying on the document
    Parte<QPushButton>(f, "ButtonAnnullaSelez")->click();
    EXPECT_TRUE(Parte<QWidget>(f, "PanelSelezione")->isHidden());
    EXPECT_TRUE(Parte<QLineEdit>(f, "EditSelezione")->text().isEmpty());
    EXPECT_EQ(elenco(f.get()), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(f->IdCorrente(), "3");

    // nothing found: Ritorna says so and stays
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRicerche->click();
    r->EditCodiceCliente->setText("NESSUNO");
    r->ButtonAttivaSel->click();
    EXPECT_TRUE(elenco(f.get()).isEmpty());
    copione->Messaggio("Nessun record trovato");
    r->ButtonRitorna->click();
    VerificaCopione();
    EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 2);
    // Chiudi cancels the selection and goes back
    r->ButtonChiudi->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 0);
    EXPECT_TRUE(Parte<QWidget>(f, "PanelSelezione")->isHidden());
    EXPECT_EQ(elenco(f.get()).size(), 4);

    // the grid's keys while it has the focus
    QApplication::setActiveWindow(f.get());
    Parte<TRVMGrid>(f, "GridFatture")->setFocus();
    const int colonna = Parte<TRVMGrid>(f, "GridFatture")->currentIndex().column();
    const int larghezza = Parte<TRVMGrid>(f, "GridFatture")->columnWidth(colonna);
    QTest::keyClick(Parte<TRVMGrid>(f, "GridFatture"), Qt::Key_F9);
    EXPECT_EQ(Parte<TRVMGrid>(f, "GridFatture")->columnWidth(colonna), larghezza / 2);
}

// Picker: the search page on the given document, or on the first one;
// Ritorna answers mrOk with the document current, Chiudi mrCancel; layout
// and position are stored either way.
TEST_F(FattureForm, Picker)
{
    apri(TipoFattura);
    f->hide();
    f->SettaPerRicerca("2");
    EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 2);
    EXPECT_EQ(f->IdCorrente(), "2");
    Parte<TFrameFattureRicerche>(f, "FrameFattureRicerche1")->ButtonRitorna->click();
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_EQ(Parte<IBQuery>(f, "QueryFatture")->FieldByName("ID").AsString(), "2");
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=35 AND CODICEUTENTE=1"), 1);

    apri(TipoFattura);
    f->SettaPerRicerca("");
    EXPECT_EQ(f->IdCorrente(), "1");
    Parte<TFrameFattureRicerche>(f, "FrameFattureRicerche1")->ButtonChiudi->click();
    EXPECT_EQ(f->result(), mrCancel);
}

// A window restricted to one client: the client criterion fixed, kept after
// cancelling the selection, written into new documents; "Ritorna" of the
// browse page only for estimates.
TEST_F(FattureForm, ClienteFisso)
{
    apri(TipoPreFattura);
    f->ImpostaClienteDaBrimo("C2");
    EXPECT_FALSE(Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRitornaBrimo->isHidden());
    EXPECT_FALSE(Parte<TFrameFattureRicerche>(f, "FrameFattureRicerche1")->EditCodiceCliente->isEnabled());
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRicerche->click();
    Parte<TFrameFattureRicerche>(f, "FrameFattureRicerche1")->ButtonAttivaSel->click();
    EXPECT_EQ(elenco(f.get()), (QStringList{"2", "4"}));
    Parte<TFrameFattureRicerche>(f, "FrameFattureRicerche1")->ButtonAnnullaSel->click();
    EXPECT_FALSE(Parte<QWidget>(f, "PanelSelezione")->isHidden());
    EXPECT_EQ(elenco(f.get()), (QStringList{"2", "4"}));
    Parte<QPushButton>(f, "ButtonAnnullaSelez")->click();
    EXPECT_EQ(elenco(f.get()), (QStringList{"2", "4"}));

    // a new document starts with the client
    f->CambiaPagina(0);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->EditCodiceCliente->text(), "C2");
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonAnnulla->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);

    apri(TipoFattura);
    f->ImpostaClienteDaBrimo("C1");
    EXPECT_TRUE(Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRitornaBrimo->isHidden());
}

// The window opened on the data module of the window that opens it (the
// agenda's invoice): refreshing its list ("Aggiorna", as after a print) ends
// none of the opener's lists, which read in the archive's transaction (the
// agenda's client card showed its name and address empty after it: its list
// was closed under it, the client itself untouched); the list still shows
// what another workstation committed meanwhile.
TEST_F(FattureForm, AggiornaNonChiudeLeListeDiChiLHaAperta)
{
    apri(TipoFattura);
    IBQuery scheda(nullptr, dm->TabX()->IBDatabase1(), dm->TabX()->IBTransaction1());
    scheda.SQL = {"SELECT RAGSOC FROM CLIENTI WHERE CODICE = 'C1'"};
    scheda.Open();
    ASSERT_FALSE(scheda.Eof());
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                     "TOTALEFATTURA) VALUES (9, '2025-03-20', '00009', 'C1', 'P1', 10)");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
    EXPECT_TRUE(scheda.Active());
    EXPECT_EQ(scheda.FieldByName("RAGSOC").AsString(), "ROSSI MARIO");
    EXPECT_EQ(elenco(f.get()), (QStringList{"1", "2", "3", "4", "9"}));
    // and it came back to the document it stood on
    f->Posiziona("3");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
    EXPECT_EQ(Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->EditID->text(), "3");
    EXPECT_TRUE(scheda.Active());
}

// Sorted on the client's name (documents 2, 4 of D´ANGELO, then 1, 3 of
// ROSSI), "Aggiorna" on the last one opens the list on it, with the rows
// before it the view has room for (never the row alone above a blank grid),
// and read to its start the list keeps its order.
TEST_F(FattureForm, AggiornaSullaListaOrdinataApreSulDocumento)
{
    apri(TipoFattura);
    auto *g = Parte<TRVMGrid>(f.get(), "GridFatture");
    g->OrdinaSuColonna(g->Modello()->ColonnaPerNome("RAGSOC"), Qt::NoModifier);
    ASSERT_EQ(g->CampoOrdinato(), "RAGSOC");
    ASSERT_TRUE(f->Posiziona("3"));
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
    EXPECT_EQ(Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->EditID->text(), "3");
    EXPECT_EQ(f->IdCorrente(), "3");
    EXPECT_GT(g->Modello()->rowCount(), 1);
    EXPECT_EQ(g->currentIndex().row(), g->Modello()->rowCount() - 1);
    while (g->Modello()->PrelevaPrecedenti() > 0) {
    }
    EXPECT_EQ(elenco(f.get()), (QStringList{"2", "4", "1", "3"}));
}

// States and pages: the header pages follow the state; the window is not
// closed while a document is inserted or edited; the rows page makes the rows
// grid editable; estimates in basic mode carry the dental columns.
TEST_F(FattureForm, StatiPagineEChiusura)
{
    ApriContesto();
    impostazione("ModalitaOpBasic", "1");
    apri(TipoPreFattura);
    EXPECT_EQ(Parte<TTableTesto>(f, "TableTesto")->Campi(), int(TTableTesto::NumeroCampi));
    QString id;
    ASSERT_TRUE(Documenti(dm).InserisciDocumento(TipoPreFattura, id, 0, QDate(2025, 4, 1), QString()));
    TFrameFattureEdit1 *e1 = Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1");
    TFrameFattureEdit2 *e2 = Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1");
    for (StatoEdit stato : {StatoEdit::Inserimento, StatoEdit::Editazione}) {
        SCOPED_TRACE(int(stato));
        if (stato == StatoEdit::Inserimento) {
            e1->ButtonNuovo->click();
        } else {
            e1->ButtonAggiorna->click();
            ASSERT_TRUE(f->Posiziona(id));
            e1->ButtonEdit->click();
        }
        ASSERT_EQ(f->StatoEditazione(), stato);
        EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookFattureEdit")->currentIndex(), 1);
        EXPECT_FALSE(Parte<TRVMGrid>(f, "GridFatture")->isEnabled());
        EXPECT_TRUE(Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonMemorizza->isEnabled());
        copione->Messaggio(TFormRegistro::AvvisoChiusura);
        f->close();
        VerificaCopione();
        EXPECT_TRUE(f->isVisible());
        e2->ButtonAnnulla->click();
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookFattureEdit")->currentIndex(), 0);
        EXPECT_TRUE(Parte<TRVMGrid>(f, "GridFatture")->isEnabled());
    }
    f->CambiaPagina(1);
    EXPECT_NE(Parte<QTableView>(f, "GridTesto")->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo->isEnabled());
    f->CambiaPagina(0);
    EXPECT_EQ(Parte<QTableView>(f, "GridTesto")->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo->isEnabled());
    f->close();
    EXPECT_FALSE(f->isVisible());

    // other kinds: no dental columns
    apri(TipoFattura2);
    EXPECT_EQ(Parte<TTableTesto>(f, "TableTesto")->Campi(), int(TTableTesto::CampiBase));
}

// The agenda's invoice: the window opened modally on it through the opener;
// closing is refused while its total is below one cent (none at all, zero,
// negative) unless the setting excludes the check.
TEST_F(FattureForm, FatturaDaAgendaSenzaImporto)
{
    ApriContesto();
    struct Caso {
        const char *totale;
        const char *escludi;
        bool chiude;
    };
    const Caso casi[] = {
        {"NULL", nullptr, false}, {"0", nullptr, false}, {"-5", nullptr, false},
        {"0.01", nullptr, true},  {"0", "1", true},      {"0", "0", false},
    };
    InstallaApritoriDocumenti();
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.totale) + "/" + (c.escludi ? c.escludi : "-"));
        inst.SQLArchivio(QString("DELETE FROM FATTURE WHERE ID=7"));
        inst.SQLArchivio(QString("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TOTALEFATTURA) "
                                 "VALUES (7, '2025-03-10', '00007', 'C1', %1)")
                             .arg(c.totale));
        if (c.escludi)
            impostazione("EscludiBloccoFattDaAge0", c.escludi);
        Propria(dm->TabX()->IBTransaction1())->Commit();
        Propria(dm->TabX()->IBTransaction1())->StartTransaction();
        bool visto = false;
        copione->Modale("FattureForm", [&](QDialog *d) {
            auto *w = static_cast<TFattureForm *>(d);
            visto = true;
            EXPECT_EQ(w->IdCorrente(), "7");
            EXPECT_TRUE(Parte<TFrameFattureEdit1>(w, "FrameFattureEdit1_1")->ButtonAggiorna->isHidden());
            w->show();
            if (!c.chiude)
                copione->Messaggio(SenzaImporto);
            w->close();
            EXPECT_EQ(w->isVisible(), !c.chiude);
            if (!c.chiude) {
                // given an amount meanwhile, it closes
                inst.SQLArchivio("UPDATE FATTURE SET TOTALEFATTURA=12 WHERE ID=7");
                Propria(w->TabX()->IBTransaction1())->Commit();
                Propria(w->TabX()->IBTransaction1())->StartTransaction();
                w->close();
                EXPECT_FALSE(w->isVisible());
            }
            return w->result();
        });
        DocumentoDaAgenda()(nullptr, contesto->CellaDataModule, TipoFattura, QString(), "7");
        VerificaCopione();
        EXPECT_TRUE(visto);
    }
    // kind 4: the professional's window on his invoice
    copione->Modale("FattureForm", [](QDialog *d) {
        auto *w = static_cast<TFattureForm *>(d);
        EXPECT_EQ(w->Tipo()->tipo, 4);
        EXPECT_EQ(elenco(w), (QStringList{"2", "3"}));
        EXPECT_EQ(w->IdCorrente(), "3");
        return int(mrCancel);
    });
    DocumentoDaAgenda()(nullptr, contesto->CellaDataModule, TipoFatturaProf, "P2", "3");
    VerificaCopione();
    EXPECT_EQ(TFormCuravel::Vive(), 0);
}

} // namespace
