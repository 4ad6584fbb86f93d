// The document windows' small dialogs, each driven on its own as a user
// would: typed text, keys, buttons, the decoding and search timers, scripted
// answers; the classifications and professionals of a real archive.
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "documents/DialoghiDocumenti.h"
#include "foundation/EditData.h"
#include "foundation/ModelloQuery.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class Dialoghi : public ConContesto {
protected:
    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('0041', 'BIANCHI LUCA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('O´X', 'CONTI ELENA')",
                 "INSERT INTO CLASSFT2 (ID, CODICE, DESCRIZIONE) VALUES (1, 'C3', 'Gamma')",
                 "INSERT INTO CLASSFT2 (ID, CODICE, DESCRIZIONE) VALUES (2, 'A1', 'Alfa')",
                 "INSERT INTO CLASSFT2 (ID, CODICE, DESCRIZIONE) VALUES (3, 'D4', 'Delta d´Italia')",
                 "INSERT INTO CLASSFT2 (ID, CODICE, DESCRIZIONE) VALUES (4, 'B2', 'Beta')",
                 "INSERT INTO CLASSFT1 (ID, CODICE, DESCRIZIONE) VALUES (1, 'ALTRA', 'Altra tabella')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
    }
    static void mostra(QWidget *w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static void attendi(QTimer *t) { EXPECT_TRUE(FaiScattareFinoAllaQuiete(t)); }
    static QStringList codici(TRClassFTForm &d)
    {
        QStringList l;
        if (!Parte<IBQuery>(&d, "QueryClass")->Active())
            return l;
        for (int r = 0; r < d.ModelloClass->rowCount(); ++r)
            l << d.ModelloClass->data(d.ModelloClass->index(r, 0)).toString();
        return l;
    }
};

// Date and number: the checks in their order, twelve characters at most, an
// apostrophe kept as the acute accent, and the caller's close handler that
// keeps the dialog open on a pair already in use.
TEST_F(Dialoghi, CambioDataNumero)
{
    TCambioDataNumDocForm d(nullptr);
    EXPECT_EQ(d.windowTitle(), "Cambio data e numero documento");
    int chiamate = 0;
    d.ChiusuraConsentita = [&](int esito) {
        if (esito == mrOk && ++chiamate == 1) {
            MessageDlg("Numero già usato", TipoMsg::Warning, mbOK, &d);
            return false;
        }
        return true;
    };
    mostra(&d);

    copione->Messaggio("Inserire una data");
    d.ButtonOk->click();
    VerificaCopione();
    EXPECT_TRUE(d.EditDataDoc->hasFocus());

    QTest::keyClicks(d.EditDataDoc, "310224");
    EXPECT_EQ(d.EditDataDoc->text(), "31/02/2024");
    // refused with what to type; the text stays as typed, selected
    copione->Messaggio("Specificare una data valida: giorno/mese/anno, per esempio 05/01/2027 o 05/01/27");
    d.ButtonOk->click();
    VerificaCopione();
    EXPECT_TRUE(d.EditDataDoc->hasFocus());
    EXPECT_EQ(d.EditDataDoc->selectedText(), "31/02/2024");

    d.EditDataDoc->clear();
    QTest::keyClicks(d.EditDataDoc, "290224");
    copione->Messaggio("Inserire un numero");
    d.ButtonOk->click();
    VerificaCopione();

    QTest::keyClicks(d.EditNumeroDoc, "00012'BIS/XYZW");
    EXPECT_EQ(d.EditNumeroDoc->text(), QString::fromUtf8("00012´BIS/XY"));

    // the caller refuses the first pair: the dialog stays open
    copione->Messaggio("Numero già usato");
    d.ButtonOk->click();
    VerificaCopione();
    EXPECT_TRUE(d.isVisible());
    d.ButtonOk->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(mrOk));
    EXPECT_EQ(d.EditDataDoc->text(), "29/02/2024");

    TCambioDataNumDocForm annullato(nullptr);
    mostra(&annullato);
    annullato.ButtonCancel->click();
    EXPECT_EQ(annullato.result(), int(mrCancel));
}

// The classification search: the whole table in code order at opening, the
// typed text (apostrophe included) looked for in codes and descriptions once
// the typing stops, Ritorna and Enter only on an answer with rows.
TEST_F(Dialoghi, RicercaClassificazione)
{
    TRClassFTForm d(nullptr, "CLASSFT2", contesto->CellaDataModule);
    EXPECT_EQ(d.windowTitle(), "Ricerca classificazione");
    mostra(&d);
    EXPECT_FALSE(d.TimerRicerca->isActive());
    EXPECT_EQ(codici(d), QStringList({"A1", "B2", "C3", "D4"}));

    QTest::keyClicks(d.EditRicerca, "d'it");
    EXPECT_FALSE(Parte<IBQuery>(&d, "QueryClass")->Active());
    EXPECT_TRUE(d.TimerRicerca->isActive());
    attendi(d.TimerRicerca);
    EXPECT_EQ(codici(d), QStringList({"D4"}));

    // in the description as well as in the code
    d.EditRicerca->selectAll();
    QTest::keyClicks(d.EditRicerca, "a");
    attendi(d.TimerRicerca);
    EXPECT_EQ(codici(d), QStringList({"A1", "B2", "C3", "D4"}));
    d.EditRicerca->selectAll();
    QTest::keyClicks(d.EditRicerca, "b");
    attendi(d.TimerRicerca);
    EXPECT_EQ(codici(d), QStringList({"B2"}));

    // nothing found: neither Ritorna nor Enter closes
    d.EditRicerca->selectAll();
    QTest::keyClicks(d.EditRicerca, "%'zz");
    attendi(d.TimerRicerca);
    EXPECT_TRUE(codici(d).isEmpty());
    d.ButtonRitorna->click();
    QTest::keyClick(d.EditRicerca, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.CodiceScelto().isEmpty());

    // the row chosen in the grid is what the caller reads
    d.EditRicerca->clear();
    attendi(d.TimerRicerca);
    d.GridClass->setCurrentIndex(d.ModelloClass->index(2, 0));
    QTest::keyClick(d.GridClass, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(mrOk));
    EXPECT_EQ(d.CodiceScelto(), "C3");

    TRClassFTForm altra(nullptr, "CLASSFT1", contesto->CellaDataModule);
    mostra(&altra);
    EXPECT_EQ(codici(altra), QStringList({"ALTRA"}));
    altra.ButtonChiudi->click();
    EXPECT_EQ(altra.result(), int(mrCancel));
}

// The professional's choice: the name decoded once the typing stops (the
// code bound, an apostrophe as the acute accent), the look-up, an empty or
// unknown code refused on leaving the field and on Ok.
TEST_F(Dialoghi, SelezioneProfessionista)
{
    Sostituto torvik(inst, "libTorvik.so");
    TSelPrFtForm d(nullptr, contesto->CellaDataModule);
    EXPECT_EQ(d.windowTitle(), "Selezione professionista fatture");
    mostra(&d);

    copione->Messaggio("Attenzione: è necessario inserire il codice professionista");
    d.ButtonOk->click();
    VerificaCopione();

    d.EditCodiceProfessionista->setFocus();
    QTest::keyClicks(d.EditCodiceProfessionista, "O'X");
    EXPECT_TRUE(d.TimerProfessionista->isActive());
    attendi(d.TimerProfessionista);
    EXPECT_EQ(d.StaticRagSoc->toPlainText(), "CONTI ELENA");

    d.EditCodiceProfessionista->selectAll();
    QTest::keyClicks(d.EditCodiceProfessionista, "9999");
    EXPECT_TRUE(d.StaticRagSoc->toPlainText().isEmpty());
    copione->Messaggio("Attenzione: il professionista inserito è inesistente");
    QTest::keyClick(d.EditCodiceProfessionista, Qt::Key_Tab);
    QCoreApplication::processEvents();
    VerificaCopione();
    EXPECT_TRUE(d.EditCodiceProfessionista->hasFocus());
    copione->Messaggio("Attenzione: il professionista inserito è inesistente");
    d.ButtonOk->click();
    VerificaCopione();
    EXPECT_TRUE(d.isVisible());

    // the look-up: a cancelled one leaves the code, a chosen one replaces it
    torvik.Risposta("");
    d.ButtonCodiceProfessionista->click();
    EXPECT_EQ(d.EditCodiceProfessionista->text(), "9999");
    EXPECT_TRUE(torvik.Richiesta(0).contains("PROFESS"));
    torvik.Risposta("0041;");
    d.ButtonCodiceProfessionista->click();
    EXPECT_EQ(d.EditCodiceProfessionista->text(), "0041");
    attendi(d.TimerProfessionista);
    EXPECT_EQ(d.StaticRagSoc->toPlainText(), "BIANCHI LUCA");
    torvik.Risposta("!eccezione");
    copione->Messaggio("Errore nell'accesso alla DLL Torvik\r\nguasto simulato");
    d.ButtonCodiceProfessionista->click();
    VerificaCopione();
    EXPECT_EQ(d.EditCodiceProfessionista->text(), "0041");

    d.ButtonOk->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(mrOk));

    TSelPrFtForm annullato(nullptr, contesto->CellaDataModule);
    mostra(&annullato);
    annullato.ButtonCancel->click();
    EXPECT_EQ(annullato.result(), int(mrCancel));
}

// The custom document's VAT mode: Esente IVA when untouched, the item chosen otherwise.
TEST_F(Dialoghi, PersonalizzazioneFattura)
{
    TPersFattForm d(nullptr);
    EXPECT_EQ(d.windowTitle(), "Personalizzazione fattura");
    mostra(&d);
    d.ButtonOk->click();
    EXPECT_EQ(d.result(), int(mrOk));
    EXPECT_EQ(d.ItemIndex(), 0);

    TPersFattForm multipla(nullptr);
    mostra(&multipla);
    QTest::mouseClick(multipla.RadioTipoIva->button(2), Qt::LeftButton);
    multipla.ButtonOk->click();
    EXPECT_EQ(multipla.ItemIndex(), 2);

    TPersFattForm annullato(nullptr);
    mostra(&annullato);
    annullato.ButtonCancel->click();
    EXPECT_EQ(annullato.result(), int(mrCancel));
}

} // namespace
