// The check of the "STD MOLTI" documents: its summary lines and the internal
// documents it collects, the dates it refuses, and the correction button.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Manutenzione.h"
#include "foundation/InfoElabForm.h"
#include "platform/Importo.h"
#include "settings/CorrIntForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class Verifica : public Manutenzione {
protected:
    // One case per document, in the four lines the check examines and the
    // one it leaves out.
    void casi()
    {
        professionisti();
        // regular: 110 + 90 against 200
        documento("FATTURE", 1, "2026-03-02", "00001", "STD MOLTI", "'VERDI'", "VISINT", 200, 0, 200);
        documento("FATTURE", 2, "2026-03-02", "00001INT01", "INT UNO", "'VERDI'", "VISINT", 110, 0, 110);
        documento("FATTURE", 3, "2026-03-02", "00001INT02", "INT UNO", "'BIANCHI'", "ECO", 90, 0, 90);
        // no internal document
        documento("FATTURE", 4, "2026-03-03", "00002", "STD MOLTI", "'VERDI'", "VISINT", 80, 0, 80);
        // one cent apart: regular
        documento("FATTURE", 5, "2026-03-04", "00003", "STD MOLTI", "'VERDI'", "VISINT", 100, 0, 100);
        documento("FATTURE", 6, "2026-03-04", "00003INT01", "INT UNO", "'VERDI'", "VISINT", 100.01, 0, 100.01);
        // two cents apart, VAT counted: irregular
        documento("FATTURE", 7, "2026-03-05", "00004", "STD MOLTI", "'VERDI'", "VISINT", 100, 22, 122);
        documento("FATTURE", 8, "2026-03-05", "00004INT01", "INT UNO", "'VERDI'", "VISINT", 100.02, 22, 122.02);
        // two internal documents without professional: one summary line, two rows
        documento("FATTURE", 9, "2026-03-06", "00005", "STD MOLTI", "'BIANCHI'", "VISORT", 150, 0, 150);
        documento("FATTURE", 10, "2026-03-06", "00005INT01", "INT UNO", "NULL", "VISORT", 100, 0, 100);
        documento("FATTURE", 11, "2026-03-06", "00005INT02", "INT UNO", "NULL", "ECO", 50, 0, 50);
        // services offered by nobody, and by a professional the registry lacks
        documento("FATTURE", 12, "2026-03-07", "00006", "STD MOLTI", "'BIANCHI'", "NESSUNA", 30, 0, 30);
        documento("FATTURE", 13, "2026-03-07", "00006INT01", "INT UNO", "NULL", "NESSUNA", 30, 0, 30);
        documento("FATTURE", 14, "2026-03-08", "00007", "STD MOLTI", "'BIANCHI'", "ORFANA", 40, 0, 40);
        documento("FATTURE", 15, "2026-03-08", "00007INT01", "INT UNO", "NULL", "ORFANA", 40, 0, 40);
        // outside the range, and not shared: not examined
        documento("FATTURE", 16, "2026-04-01", "00008", "STD MOLTI", "'VERDI'", "VISINT", 10, 0, 10);
        documento("FATTURE", 17, "2026-03-09", "00009", "STD UNO", "'VERDI'", "VISINT", 10, 0, 10);
        // numbers holding a pattern character or an apostrophe are matched as they stand
        documento("FATTURE", 18, "2026-03-12", "A_1", "STD MOLTI", "'VERDI'", "VISINT", 20, 0, 20);
        documento("FATTURE", 19, "2026-03-12", "AB1INT01", "INT UNO", "'VERDI'", "VISINT", 20, 0, 20);
        documento("FATTURE", 20, "2026-03-12", "D''1", "STD MOLTI", "'VERDI'", "VISINT", 20, 0, 20);
        documento("FATTURE", 21, "2026-03-12", "D''1INT01", "INT UNO", "'VERDI'", "VISINT", 20, 0, 20);
        // a long number: with INT after it the prefix is longer than any number
        documento("FATTURE", 22, "2026-03-13", "2026/000123", "STD MOLTI", "'VERDI'", "VISINT", 20, 0, 20);
        // line 2: one regular document
        documento("FATTUR2", 1, "2026-03-10", "00001", "STD MOLTI", "'VERDI'", "VISINT", 50, 0, 50);
        documento("FATTUR2", 2, "2026-03-10", "00001INT01", "INT UNO", "'VERDI'", "VISINT", 50, 0, 50);
        // line 3 is never examined
        documento("FATTUR3", 1, "2026-03-10", "00001", "STD MOLTI", "'VERDI'", "VISINT", 50, 0, 50);
        // professionals' invoices: amounts only, a missing professional is no finding
        documento("FTPROF", 1, "2026-03-11", "00001", "STD MOLTI", "'VERDI'", "VISINT", 100, 0, 100);
        documento("FTPROF", 2, "2026-03-11", "00001INT01", "INT UNO", "NULL", "VISORT", 90, 0, 90);
    }
    QStringList righe() const { return f->MemoRiep->toPlainText().split('\n'); }
};

} // namespace

// The summary line by line and the rows collected, with their states.
TEST_F(Verifica, CasiDelControllo)
{
    casi();
    ASSERT_NE(apri(), nullptr);
    EXPECT_TRUE(f->windowTitle().startsWith("Manutenzioni - Utente: "));
    EXPECT_TRUE(f->windowTitle().endsWith(" - Ditta: " + inst.ditta));
    f->MemoRiep->setPlainText("resto di una verifica precedente");
    // the dates typed as a user does: the edits add the slashes
    f->EditDataIniziale->setFocus();
    QTest::keyClicks(f->EditDataIniziale, "010326");
    QTest::keyClicks(f->EditDataFinale, "310326");
    EXPECT_EQ(f->EditDataIniziale->text(), "01/03/2026");
    EXPECT_EQ(f->EditDataFinale->text(), "31/03/2026");
    // the progress window as it shows once the check has started
    QStringList progresso;
    QTimer::singleShot(0, f, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *i = qobject_cast<TInfoElabForm *>(w); i && i->isVisible())
                progresso << i->Label1->text() << i->Label2->text() << QString::number(i->ButtonAnnulla->isVisible());
    });
    verifica(f->EditDataIniziale->text(), f->EditDataFinale->text());
    EXPECT_EQ(progresso, QStringList({"Verifica in corso", "Fatture (fase 1 di 4)", "0"}));
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TInfoElabForm *>(w) && w->isVisible());
    EXPECT_EQ(righe(), QStringList({
                           "--- Inizio controllo regolarità fatture ---",
                           "La fattura del 03/03/2026 n° 00002 non ha interne collegate",
                           "La fattura del 05/03/2026 n° 00004 ha le interne con importi irregolari",
                           "La fattura del 06/03/2026 n° 00005 ha almeno un'interna senza professionista",
                           "La fattura del 07/03/2026 n° 00006 ha almeno un'interna senza professionista",
                           "La fattura del 08/03/2026 n° 00007 ha almeno un'interna senza professionista",
                           "La fattura del 12/03/2026 n° A_1 non ha interne collegate",
                           "La fattura del 13/03/2026 n° 2026/000123 non ha interne collegate",
                           "--- Inizio controllo regolarità prefatture ---",
                           "Non sono state trovate prefatture da analizzare nel periodo indicato",
                           "--- Inizio controllo regolarità fatture 2 ---",
                           "Non sono state trovate fatture 2 irregolari",
                           "--- Inizio controllo regolarità fatture professionisti ---",
                           "La fattura professionista del 11/03/2026 n° 00001 ha le interne con importi irregolari",
                       }));
    ASSERT_TRUE(f->MemTabInterne.Aperta);
    struct Atteso {
        qint64 id;
        const char *numero, *prestazione, *professionista, *ragSoc, *stato;
    };
    const Atteso attesi[] = {
        {10, "00005INT01", "VISORT", "BIANCHI", "BIANCHI LUCA", "1"},
        {11, "00005INT02", "ECO", "", "", "2"},
        {13, "00006INT01", "NESSUNA", "", "", "2"},
        {15, "00007INT01", "ORFANA", "", "", "2"},
    };
    ASSERT_EQ(f->MemTabInterne.Righe.size(), std::size(attesi));
    for (size_t i = 0; i < std::size(attesi); ++i) {
        const RigaInterna &r = f->MemTabInterne.Righe[i];
        const Atteso &a = attesi[i];
        EXPECT_EQ(r.Id, a.id);
        EXPECT_EQ(r.Linea, "FATTURE");
        EXPECT_EQ(r.NFattura, a.numero);
        EXPECT_EQ(r.CodicePrestazione, a.prestazione);
        EXPECT_EQ(r.CodiceProfessionista, a.professionista) << a.numero;
        EXPECT_EQ(r.RagSoc, a.ragSoc) << a.numero;
        EXPECT_EQ(r.S, a.stato) << a.numero;
    }
    EXPECT_EQ(f->MemTabInterne.Righe[0].DataFattura, QDate(2026, 3, 6));

    // the check reads only: a second run finds the same, the table emptied first
    verifica();
    EXPECT_EQ(f->MemTabInterne.Righe.size(), std::size(attesi));
    EXPECT_EQ(conta("SELECT * FROM FATTURE WHERE CODICEPROFESSIONISTA IS NULL"), 4);

    // a range with nothing shared: each line's no-documents line, no no-findings line
    verifica("01/01/2025", "31/12/2025");
    EXPECT_EQ(righe(), QStringList({
                           "--- Inizio controllo regolarità fatture ---",
                           "Non sono state trovate fatture da analizzare nel periodo indicato",
                           "--- Inizio controllo regolarità prefatture ---",
                           "Non sono state trovate prefatture da analizzare nel periodo indicato",
                           "--- Inizio controllo regolarità fatture 2 ---",
                           "Non sono state trovate fatture 2 da analizzare nel periodo indicato",
                           "--- Inizio controllo regolarità fatture professionisti ---",
                           "Non sono state trovate fatture professionisti da analizzare nel periodo indicato",
                       }));
    EXPECT_TRUE(f->MemTabInterne.Aperta);
    EXPECT_TRUE(f->MemTabInterne.Righe.empty());
}

// The tolerance of one cent, on exact amounts.
TEST(ImportiInterne, TolleranzaDiUnCentesimo)
{
    struct Caso {
        qint64 interne, importi, iva; // ten-thousandths
        bool irregolare;
    };
    const Caso casi[] = {
        {2000000, 2000000, 0, false},     {1000100, 1000000, 0, false}, // 0.01
        {1000110, 1000000, 0, true},                                    // 0.011
        {999900, 1000000, 0, false},                                    // -0.01
        {999890, 1000000, 0, true},                                     // -0.011
        {1220200, 1000000, 220000, true}, {1220100, 1000000, 220000, false}, {0, 0, 0, false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ImportiInterneIrregolari(Importo::DaDecimillesimi(c.interne), Importo::DaDecimillesimi(c.importi),
                                           Importo::DaDecimillesimi(c.iva)),
                  c.irregolare)
            << c.interne << " " << c.importi << " " << c.iva;
}

// Missing or invalid dates and a No stop after the summary was emptied, before anything is read.
TEST_F(Verifica, DateRifiutate)
{
    casi();
    ASSERT_NE(apri(), nullptr);
    struct Caso {
        const char *inizio, *fine, *avviso;
    };
    const Caso casi[] = {
        {"", "31/03/2026", "Si prega di impostare un range di date"},
        {"01/03/2026", "", "Si prega di impostare un range di date"},
        {"", "", "Si prega di impostare un range di date"},
        {"32/03/2026", "31/03/2026", "Si prega di impostare un range di date valido"},
        {"01/03/2026", "31/02/2026", "Si prega di impostare un range di date valido"},
        {"01/03/2026", "marzo", "Si prega di impostare un range di date valido"},
    };
    for (const Caso &c : casi) {
        f->MemoRiep->setPlainText("vecchio riepilogo");
        f->EditDataIniziale->setText(c.inizio);
        f->EditDataFinale->setText(c.fine);
        copione->Messaggio(c.avviso);
        f->ButtonVerifica->click();
        VerificaCopione();
        EXPECT_TRUE(f->MemoRiep->toPlainText().isEmpty()) << c.inizio << " " << c.fine;
    }
    f->MemoRiep->setPlainText("vecchio riepilogo");
    f->EditDataIniziale->setText("01/03/2026");
    f->EditDataFinale->setText("31/03/2026");
    copione->Messaggio("Eseguire la verifica?", mrNo);
    f->ButtonVerifica->click();
    VerificaCopione();
    EXPECT_TRUE(f->MemoRiep->toPlainText().isEmpty());
    EXPECT_FALSE(f->MemTabInterne.Aperta);
}

// The correction button: before a check, after a check without findings, and
// the correction window opened modally on the check's rows, whose states stay
// in the table until the next check.
TEST_F(Verifica, PulsanteCorrezione)
{
    casi();
    ASSERT_NE(apri(), nullptr);
    copione->Messaggio("Si prega di effettuare prima la verifica");
    f->ButtonCorreggi->click();
    VerificaCopione();

    verifica("01/01/2025", "31/12/2025");
    copione->Messaggio("La correzione è possibile solo se è stata eseguita la verifica e se sono state individuate "
                       "delle interne con professionista mancante");
    f->ButtonCorreggi->click();
    VerificaCopione();

    verifica();
    copione->Messaggio("Avviare la correzione delle interne?", mrNo);
    f->ButtonCorreggi->click();
    VerificaCopione();

    copione->Messaggio("Avviare la correzione delle interne?", mrYes).Modale("CorrIntForm", [this](QDialog *d) {
        auto *c = qobject_cast<TCorrIntForm *>(d);
        EXPECT_NE(c, nullptr);
        if (!c)
            return int(mrCancel);
        EXPECT_TRUE(c->windowTitle().startsWith("Correzione interne senza professionisti - Utente: "));
        QAbstractItemModel *m = c->GridInt->model();
        EXPECT_EQ(m->rowCount(), 4);
        EXPECT_EQ(m->columnCount(), 7);
        QStringList titoli;
        for (int i = 0; i < m->columnCount(); ++i)
            titoli << m->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(titoli, QStringList({"Linea", "DataFattura", "NFattura", "CodicePrestazione", "CodiceProfessionista",
                                       "RagSoc", "S"}));
        EXPECT_EQ(m->index(0, 1).data().toString(), "06/03/2026");
        EXPECT_EQ(m->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
        EXPECT_EQ(m->index(1, 6).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        copione->Messaggio("Correggere automaticamente le interne che lo consentono?", mrYes)
            .Messaggio("Corrette 1 su 1 correggibili");
        c->ButtonCorrAuto->click();
        EXPECT_EQ(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
        c->ButtonChiudi->click();
        return int(mrCancel);
    });
    f->ButtonCorreggi->click();
    VerificaCopione();
    EXPECT_EQ(f->MemTabInterne.Righe[0].S, "3");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT CODICEPROFESSIONISTA FROM FATTURE WHERE ID=10").toString(), "BIANCHI");

    // a second opening shows the corrected row; a new check forgets it
    copione->Messaggio("Avviare la correzione delle interne?", mrYes).Modale("CorrIntForm", [](QDialog *d) {
        auto *c = qobject_cast<TCorrIntForm *>(d);
        EXPECT_EQ(c->GridInt->model()->index(0, 6).data().toString(), "3");
        return int(mrCancel);
    });
    f->ButtonCorreggi->click();
    VerificaCopione();
    verifica();
    EXPECT_EQ(f->MemTabInterne.Righe.size(), 3u);
}

// The check lets pending events run: closing the window meanwhile is refused
// and the check ends normally; afterwards the window closes.
TEST_F(Verifica, ChiusuraDuranteLaVerifica)
{
    casi();
    ASSERT_NE(apri(), nullptr);
    bool visibile = false;
    QTimer::singleShot(0, f, [&] {
        f->close();
        visibile = f->isVisible();
    });
    verifica();
    EXPECT_TRUE(visibile);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->MemTabInterne.Righe.size(), 4u);
    f->close();
    EXPECT_FALSE(f->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = nullptr;
}
