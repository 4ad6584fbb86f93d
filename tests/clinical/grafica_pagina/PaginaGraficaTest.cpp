// The dental chart page of an estimate on a real archive, driven as a user
// would: the page opened from the document form, teeth selected by clicks,
// services assigned by double click and as generic services at each price
// level (rows, totals, lock, redraw), read-only while a second workstation
// holds the document; the services search with its groups, criteria and
// preview; the catalogue's symbol preview; the clinical-chart data module.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

#include "../../document_data/documents/Documenti.h"
#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "clinical/ApritoriGrafica.h"
#include "clinical/DataModuleBrimo.h"
#include "clinical/DisDentiForm.h"
#include "clinical/FrameFattureGrafica.h"
#include "clinical/ImageForm.h"
#include "clinical/RBPrestazForm.h"
#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "documents/FrameFattureEdit1.h"
#include "foundation/DisegnoDenti.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/Dialoghi.h"
#include "registries/PrestStdForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

namespace C = ColoriDenti;

int px(double v) { return int(std::nearbyint(v)); }
QColor pixel(const QImage &i, double x, double y) { return QColor(i.pixel(px(x), px(y)) & 0xFFFFFF); }

const QSize Dimensione(900, 500);

QStringList voci(QListWidget *l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// The centre of a tooth's hit box, by the page's own measures of its boxes.
QPoint centroClick(const QString &dente)
{
    const double W = Dimensione.width(), H = Dimensione.height();
    const int q = dente.left(1).toInt(), p = dente.mid(1, 1).toInt();
    const int L = q <= 4 ? px(H / 5) : px(H / 6.2);
    const int D = q <= 4 ? px(W / 18) : px(W / 20);
    const double m = D / 2.0, S = 0.42 * W / 6.9;
    const double y = (q == 1 || q == 2)   ? 0.45 * H - L
                     : (q == 3 || q == 4) ? 0.55 * H
                     : (q == 5 || q == 6) ? 0.05 * H
                                          : 0.95 * H - L;
    double x = (q == 2 || q == 3 || q == 6 || q == 7) ? 0.54 * W + S * (p - 1) : 0.46 * W - S * (p - 1);
    x -= std::trunc(x / 100 * 2);
    const double cx = x + m / 2, cy = (q == 1 || q == 2 || q == 5 || q == 6) ? y + L - m : y + m;
    return QPoint(int(std::floor(cx)), int(std::floor(cy)));
}

// The drawn crown of a tooth on the page.
CoordinateDente drawn(const QString &dente, double &R)
{
    const bool deciduo = dente.left(1).toInt() > 4;
    const int D = deciduo ? px(0.047 * Dimensione.width()) : px(0.055 * Dimensione.width());
    const int L = deciduo ? px(0.15 * Dimensione.height()) : px(0.18 * Dimensione.height());
    R = D / 2.0;
    return TDisDentiForm::CalcolaCoordinateDente(Dimensione.height(), Dimensione.width(), L, D, 2, dente, false);
}

class PaginaGrafica : public DocumentiTest {
protected:
    std::unique_ptr<TFattureForm> f;
    TFrameFattureGrafica *g = nullptr;
    std::unique_ptr<ContestoFinestra> secondo;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('CONS', 'Conservativa')",
                 "INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('PROT', 'Protesi')",
                 "INSERT INTO B_PRESTAZ (ID, CODICE, NOMEPRESTAZIONE, GRUPPOPRESTAZIONE, DATAULTIMOAGGIORNAMENTO, "
                 "PREZZOBASE, PREZZO1, PREZZO2, PREZZO3, SIMBOLO) VALUES (1, 'OTT', 'Otturazione', 'CONS', "
                 "'2025-01-15', 90, 80, 70, 60, 'OC')",
                 "INSERT INTO B_PRESTAZ (ID, CODICE, NOMEPRESTAZIONE, GRUPPOPRESTAZIONE, DATAULTIMOAGGIORNAMENTO, "
                 "PREZZOBASE, PREZZO1, PREZZO2, PREZZO3, SIMBOLO) VALUES (2, 'PONT', 'Ponte dell´arcata', 'PROT', "
                 "'2025-02-01', 600, 550, 500, 450, 'PF')",
                 "INSERT INTO B_PRESTAZ (ID, CODICE, NOMEPRESTAZIONE, GRUPPOPRESTAZIONE, DATAULTIMOAGGIORNAMENTO, "
                 "PREZZOBASE, PREZZO1, PREZZO2, PREZZO3, SIMBOLO) VALUES (3, 'VERDE', 'Con outline', 'CONS', "
                 "'2025-02-01', 10, 10, 10, 10, 'OL,OC')",
                 "INSERT INTO B_PRESTAZ (ID, CODICE, NOMEPRESTAZIONE, GRUPPOPRESTAZIONE, PREZZOBASE, PREZZO1, "
                 "SIMBOLO) VALUES (NULL, 'BOZZA', 'Mai elencata', 'CONS', 1, 1, 'ES')",
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA) "
                 "VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 0)",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, DENTE) VALUES (1, 1, 1, 'Otturazione', 80, 80, 'OTT', '16')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, DENTE) VALUES (1, 2, 1, '+17 ponte', 550, 550, 'PONT', '14')",
                 // the third row was deleted: a number after the highest never repeats one
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, DENTE) VALUES (1, 4, 1, 'Generica', 80, 80, 'OTT', NULL)",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, DENTE) VALUES (1, 5, 1, 'Sconosciuta', 5, 5, 'XXX', '21')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, DENTE) VALUES (1, 6, 1, 'Quadrante', 80, 80, 'OTT', 'II')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, DENTE) VALUES (1, 7, 1, 'Arcata opposta', 550, 550, 'PONT', '44')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, DENTE) VALUES (1, 8, 1, '+17 altra arcata', 550, 550, 'PONT', '45')",
             })
            esegui(QString::fromUtf8(s));
        DocumentiTest::SetUp();
        InstallaApritoriGrafica();
    }
    void TearDown() override
    {
        f.reset();
        secondo.reset();
        GraficaDocumentoForm() = nullptr;
        DisegnatoreDenti() = nullptr;
        DocumentiTest::TearDown();
    }
    void apri()
    {
        f = std::make_unique<TFattureForm>(nullptr, contesto->CellaDataModule, TipoPreFattura);
        f->show();
        ASSERT_TRUE(f->Posiziona("1"));
        Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonMappaDentale->click();
        g = f->findChild<TFrameFattureGrafica *>();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 3);
        g->ImageGrafica->setFixedSize(Dimensione);
        g->CaricaGrafica();
        ASSERT_EQ(g->Immagine().size(), Dimensione);
    }
    TDataModuleCuravelF *altro()
    {
        if (!secondo)
            secondo = std::make_unique<ContestoFinestra>(1);
        return *secondo->CellaDataModule;
    }
    bool libero()
    {
        copione->Azzera();
        const bool preso = MostraEsito(altro()->CheckLock(Blocco::PreFatt, {"1"}, true));
        altro()->RilasciaLock(Blocco::PreFatt);
        copione->Azzera();
        return preso;
    }
    // "n|tooth|quantity|description|unit price|amount|service|level|group"
    QStringList righe()
    {
        QStringList r;
        for (const QVariantList &v :
             LeggiRighe(inst.archivio, "SELECT NRIGA, DENTE, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                                       "CODICEPRESTAZIONE, LIVELLOTARIFFA, CODICEGRUPPO FROM PRERIGH WHERE IDFATTURA=1 "
                                       "AND NRIGA>8 ORDER BY NRIGA")) {
            QStringList c;
            for (const QVariant &x : v)
                c << (x.isNull()                        ? QStringLiteral("NULL")
                      : x.typeId() == QMetaType::Double ? QString::number(x.toDouble(), 'f', 2)
                                                        : x.toString());
            r << c.join('|');
        }
        return r;
    }
    void clickSu(const QString &dente) { QTest::mouseClick(g->ImageGrafica, Qt::LeftButton, {}, centroClick(dente)); }
    void doppioClickSu(const QPoint &p)
    {
        QTest::mouseClick(g->ImageGrafica, Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->ImageGrafica, Qt::LeftButton, {}, p);
    }
    void codice(const QString &c)
    {
        g->EditCodPrest->setText(c);
        FaiScattare(g->TimerCodPrest);
    }
};

// The page shows the header and client, draws the rows' symbols in aqua over
// the mouth, spans from "+NN" on the same arch, and lists generic and per-tooth
// services; unknown services and quadrants are neither listed nor drawn.
TEST_F(PaginaGrafica, CaricaDisegnaEdElenca)
{
    apri();
    EXPECT_EQ(g->EditNDocumento->text(), "00001");
    EXPECT_EQ(g->EditDataDocumento->text(), "10/03/2025");
    EXPECT_EQ(g->EditCodiceCliente->text(), "C1");
    EXPECT_TRUE(FaiScattare(g->TimerCliente));
    EXPECT_EQ(g->StaticRagSocC->toPlainText(), "ROSSI MARIO");
    EXPECT_EQ(g->ComboLivelloTariffa->currentIndex(), 2);
    EXPECT_EQ(g->ComboLivelloTariffa->currentText(), "1");
    EXPECT_TRUE(g->LabelSolaLettura->text().isEmpty());
    EXPECT_FALSE(libero());
    EXPECT_EQ(voci(g->ListGeneriche), QStringList({"OTT"}));
    EXPECT_EQ(voci(g->ListRiepDenti), QStringList({"16|OTT", "14|PONT", "44|PONT", "45|PONT"}));

    const QImage &i = g->Immagine();
    double R = 0;
    const CoordinateDente k16 = drawn("16", R);
    EXPECT_EQ(pixel(i, k16.CX, k16.CY), C::Aqua);
    EXPECT_EQ(pixel(i, k16.CX - R / 2, k16.CY), C::BtnFace);
    const CoordinateDente k21 = drawn("21", R);
    EXPECT_EQ(pixel(i, k21.CX, k21.CY), C::BtnFace);
    // the bracket from 14 over to 17, on the side away from the roots
    const CoordinateDente k14 = drawn("14", R), k17 = drawn("17", R);
    const double yb = k14.CY + R + 2 * R / 6;
    EXPECT_EQ(pixel(i, (k14.CX + k17.CX) / 2, yb), C::Aqua);
    // "+17" on the lower arch: over its own tooth only
    const CoordinateDente k45 = drawn("45", R), k46 = drawn("46", R);
    const double y45 = k45.CY - (R + 2 * R / 6);
    EXPECT_EQ(pixel(i, k45.CX, y45), C::Aqua);
    EXPECT_EQ(pixel(i, (k45.CX + k46.CX) / 2, y45), C::BtnFace);

    const QString file = QStringLiteral(CURAVEL_SOURCE_DIR "/tests/clinical/grafica_pagina/riferimenti/pagina.png");
    if (qEnvironmentVariableIntValue("CURAVEL_RIFERIMENTI") == 1) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(i.save(file));
    } else {
        const QImage riferimento = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(riferimento.isNull());
        EXPECT_TRUE(riferimento == i.convertToFormat(QImage::Format_RGB32));
    }
}

// A click selects the tooth under it (deciduous 7 and 8 too) and redraws it
// in yellow; a click beside every tooth clears the selection.
TEST_F(PaginaGrafica, ClickSelezionanoIDenti)
{
    apri();
    for (const char *dente : {"11", "18", "21", "28", "31", "38", "41", "48", "51", "56",
                              "57", "58", "67", "68", "77", "78", "87", "88", "65", "74"}) {
        clickSu(dente);
        EXPECT_EQ(g->DenteSelezionato, QString(dente));
    }
    clickSu("13");
    double R = 0;
    const CoordinateDente k = drawn("13", R);
    EXPECT_EQ(pixel(g->Immagine(), k.CX, k.CY - R), C::Yellow);
    QTest::mouseClick(g->ImageGrafica, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(g->DenteSelezionato.isEmpty());
    EXPECT_EQ(pixel(g->Immagine(), k.CX, k.CY - R), C::WindowText);
}

// A double click assigns the service to the tooth at the chosen level: one
// row after the highest (a gap left by a deletion repeats no number), the
// totals recomputed, the lock held again, the chart redrawn.
TEST_F(PaginaGrafica, AssegnaPerDoppioClick)
{
    apri();
    codice("PONT");
    EXPECT_EQ(g->StaticCodPrest->text(), "Ponte dell´arcata");
    copione->Messaggio("Assegnare la prestazione \"PONT\" sul dente 26 ?", mrNo);
    doppioClickSu(centroClick("26"));
    VerificaCopione();
    EXPECT_TRUE(righe().isEmpty());
    EXPECT_EQ(g->DenteSelezionato, "26");

    copione->Messaggio("Assegnare la prestazione \"PONT\" sul dente 26 ?", mrYes);
    doppioClickSu(centroClick("26"));
    VerificaCopione();
    EXPECT_EQ(righe(), QStringList({"9|26|1.00|Ponte dell´arcata|550.00|550.00|PONT|1|PROT"}));
    EXPECT_EQ(testo("SELECT TOTALEIMPORTI FROM PREFATT WHERE ID=1"), "2445.00");
    EXPECT_FALSE(libero());
    EXPECT_TRUE(voci(g->ListRiepDenti).contains("26|PONT"));
    double R = 0;
    const CoordinateDente k = drawn("26", R);
    EXPECT_EQ(pixel(g->Immagine(), k.CX, k.CY + R + 2 * R / 6), C::Aqua);

    // deciduous 7: stored with its tooth, listed among the generic services
    codice("OTT");
    copione->Messaggio("Assegnare la prestazione \"OTT\" sul dente 57 ?", mrYes);
    doppioClickSu(centroClick("57"));
    VerificaCopione();
    EXPECT_EQ(righe().last(), "10|57|1.00|Otturazione|80.00|80.00|OTT|1|CONS");
    EXPECT_EQ(voci(g->ListGeneriche), QStringList({"OTT", "OTT"}));

    // on no tooth: the selection cleared, then offered as a generic service
    copione->Messaggio("Assegnare la prestazione generica \"OTT\"?", mrYes);
    doppioClickSu(QPoint(3, 3));
    VerificaCopione();
    EXPECT_TRUE(g->DenteSelezionato.isEmpty());
    EXPECT_EQ(righe().last(), "11|NULL|1.00|Otturazione|80.00|80.00|OTT|1|CONS");
}

// "Generiche" at each price level: the first writes no level and no price.
TEST_F(PaginaGrafica, GenericheAOgniLivello)
{
    apri();
    codice("OTT");
    const struct {
        int livello;
        const char *riga;
    } casi[] = {{0, "NULL|1.00|Otturazione|0.00|0.00|OTT|NULL|CONS"},
                {1, "NULL|1.00|Otturazione|90.00|90.00|OTT|B|CONS"},
                {2, "NULL|1.00|Otturazione|80.00|80.00|OTT|1|CONS"},
                {3, "NULL|1.00|Otturazione|70.00|70.00|OTT|2|CONS"},
                {4, "NULL|1.00|Otturazione|60.00|60.00|OTT|3|CONS"}};
    int n = 9;
    for (const auto &c : casi) {
        g->ComboLivelloTariffa->setCurrentIndex(c.livello);
        copione->Messaggio("Assegnare la prestazione generica \"OTT\"?", mrYes);
        g->ButtonGeneriche->click();
        VerificaCopione();
        EXPECT_EQ(righe().last(), QString::number(n++) + "|" + c.riga);
    }
    EXPECT_EQ(testo("SELECT TOTALEIMPORTI FROM PREFATT WHERE ID=1"), "2195.00");
    EXPECT_EQ(voci(g->ListGeneriche).size(), 6);
}

// What was committed after the window's snapshot began (a save or F7 in a
// unit of its own, another workstation) is what the page reads and writes
// over: the header, the client's and the service's names, the service added;
// its row and the totals it changes are committed together, the stamp
// written meanwhile counted in them.
TEST_F(PaginaGrafica, LeggeEScriveComeOra)
{
    apri();
    g->ButtonMain->click();
    esegui("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'BIANCHI ANNA')");
    esegui("INSERT INTO B_PRESTAZ (ID, CODICE, NOMEPRESTAZIONE, GRUPPOPRESTAZIONE, PREZZOBASE, PREZZO1, SIMBOLO) "
           "VALUES (4, 'NUOVA', 'Appena registrata', 'CONS', 12, 10, 'OC')");
    esegui("UPDATE PREFATT SET NFATTURA='00002', CODICECLIENTE='C2', FLAG1=2 WHERE ID=1");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonMappaDentale->click();
    ASSERT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 3);
    EXPECT_EQ(g->EditNDocumento->text(), "00002");
    EXPECT_EQ(g->EditCodiceCliente->text(), "C2");
    EXPECT_TRUE(FaiScattare(g->TimerCliente));
    EXPECT_EQ(g->StaticRagSocC->toPlainText(), "BIANCHI ANNA");
    codice("NUOVA");
    EXPECT_EQ(g->StaticCodPrest->text(), "Appena registrata");

    copione->Messaggio("Assegnare la prestazione generica \"NUOVA\"?", mrYes);
    g->ButtonGeneriche->click();
    VerificaCopione();
    EXPECT_EQ(righe(), QStringList({"9|NULL|1.00|Appena registrata|10.00|10.00|NUOVA|1|CONS"}));
    EXPECT_EQ(testo("SELECT TOTALEIMPORTI FROM PREFATT WHERE ID=1"), "1905.00");
    EXPECT_EQ(testo("SELECT TOTALEFATTURA FROM PREFATT WHERE ID=1"), "1907.00");
    EXPECT_EQ(voci(g->ListGeneriche), QStringList({"OTT", "NUOVA"}));
    EXPECT_FALSE(libero());
}

// The refusals: no service, an unknown one, and a document held by a second
// workstation, which opens the page read-only; nothing is stored.
TEST_F(PaginaGrafica, RifiutiESolaLettura)
{
    apri();
    copione->Messaggio("Specificare prima la prestazione da assegnare");
    g->ButtonGeneriche->click();
    codice("NOPE");
    EXPECT_TRUE(g->StaticCodPrest->text().isEmpty());
    copione->Messaggio("Attenzione: il codice prestazione inserito non è stato trovato");
    doppioClickSu(centroClick("11"));
    // typed text is a value, never part of the statement
    codice("X' OR '1'='1");
    copione->Messaggio("Attenzione: il codice prestazione inserito non è stato trovato");
    g->ButtonGeneriche->click();
    VerificaCopione();
    EXPECT_TRUE(righe().isEmpty());
    g->ButtonMain->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 0);

    ASSERT_TRUE(MostraEsito(altro()->CheckLock(Blocco::PreFatt, {"1"}, true)));
    copione->MessaggioCon("già in uso");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonMappaDentale->click();
    VerificaCopione();
    ASSERT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 3);
    EXPECT_EQ(g->LabelSolaLettura->text(), "DOCUMENTO OCCUPATO DA ALTRO UTENTE");
    EXPECT_TRUE(g->SolaLettura);
    codice("OTT");
    copione->Messaggio("Accesso in sola lettura");
    doppioClickSu(centroClick("11"));
    copione->Messaggio("Accesso in sola lettura");
    g->ButtonAssegnaPrest->click();
    copione->Messaggio("Accesso in sola lettura");
    g->ButtonGeneriche->click();
    VerificaCopione();
    EXPECT_TRUE(righe().isEmpty());
    copione->MessaggioCon("già in uso");
    g->ButtonTesto->click();
    VerificaCopione();
    EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(), 1);
}

// A document whose rows have no dental columns: every row is generic, and an
// addition that the table refuses is said, then the totals and the lock are
// handled and the chart redrawn all the same.
TEST_F(PaginaGrafica, DocumentoSenzaColonneDentali)
{
    esegui("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA) "
           "VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 0)");
    esegui("INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
           "CODICEPRESTAZIONE) VALUES (1, 1, 1, 'Otturazione', 80, 80, 'OTT')");
    rinfresca();
    f = std::make_unique<TFattureForm>(nullptr, contesto->CellaDataModule, TipoFattura);
    f->show();
    ASSERT_TRUE(f->Posiziona("1"));
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonMappaDentale->click();
    g = f->findChild<TFrameFattureGrafica *>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->TabellaRighe, "RIGHE");
    EXPECT_EQ(voci(g->ListGeneriche), QStringList({"OTT"}));
    codice("OTT");
    copione->Messaggio("Assegnare la prestazione generica \"OTT\"?", mrYes);
    copione->MessaggioCon("Errore interno durante l'aggiunta della prestazione:\r");
    g->ButtonGeneriche->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM RIGHE WHERE IDFATTURA=1"), 1);
    EXPECT_EQ(testo("SELECT TOTALEIMPORTI FROM FATTURE WHERE ID=1"), "80.00");
    EXPECT_TRUE(erroreSql().contains("INSERT INTO RIGHE"));
    EXPECT_FALSE(g->SolaLettura);
    copione->Azzera();
    EXPECT_FALSE(MostraEsito(altro()->CheckLock(Blocco::Fatture, {"1"}, true)));
    copione->Azzera();
}

// ---------------------------------------------------------------- the services search

class RicercaPrestazioni : public PaginaGrafica {
protected:
    std::unique_ptr<TRBPrestazForm> r;
    void apriRicerca()
    {
        r = std::make_unique<TRBPrestazForm>(nullptr, contesto->CellaDataModule);
        r->show();
    }
    QStringList codici()
    {
        QStringList l;
        TModelloQuery *m = r->GridBPrestaz->Modello();
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int i = 0; i < m->rowCount(); ++i)
            l << m->data(m->index(i, m->ColonnaPerNome("CODICE"))).toString();
        l.sort();
        return l;
    }
};

// Groups, their services 200 ms after the last move, the criteria (typed text
// as values), the preview of the current service's symbol and "&Ritorna".
TEST_F(RicercaPrestazioni, GruppiCriteriEAnteprima)
{
    apriRicerca();
    EXPECT_TRUE(r->windowTitle().startsWith("Ricerche Prestazioni - Ditta: "));
    EXPECT_TRUE(r->windowTitle().contains(" - Utente: "));
    EXPECT_EQ(r->DataModuleBrimo()->CodiceProgetto, 522);
    EXPECT_EQ(r->GridGruppi->Situazione, 12);
    EXPECT_EQ(r->GridBPrestaz->Situazione, 13);
    EXPECT_EQ(r->GridGruppi->CodiceProgetto, 522);
    // the first group's services
    EXPECT_EQ(r->EditGRPrest->text(), "CONS");
    EXPECT_EQ(codici(), QStringList({"OTT", "VERDE"}));

    // the next group: the services follow when the timer ticks
    r->GridGruppi->setCurrentIndex(r->GridGruppi->Modello()->index(1, 0));
    EXPECT_EQ(r->EditGRPrest->text(), "PROT");
    EXPECT_TRUE(r->TimerGRPrest->isActive());
    EXPECT_TRUE(FaiScattare(r->TimerGRPrest));
    EXPECT_EQ(codici(), QStringList({"PONT"}));
    EXPECT_EQ(r->CodiceScelto(), "PONT");
    EXPECT_EQ(r->EditNomePrestaz2->text(), "Ponte dell´arcata");

    // a name with an apostrophe as typed, a code that would break a statement
    r->EditGruppo->setText("PROT");
    r->EditNomePrestaz->setText("dell'arc");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(codici(), QStringList({"PONT"}));
    r->EditCodice->setText("X' OR '1'='1");
    QTest::keyClick(r->EditCodice, Qt::Key_Return);
    EXPECT_TRUE(codici().isEmpty());
    copione->Messaggio("Nessuna prestazione selezionata");
    r->ButtonRitorna->click();
    VerificaCopione();
    EXPECT_TRUE(r->isVisible());
    // tooth 11 without symbol
    const QImage vuota = r->Anteprima();
    int colorati = 0;
    for (int y = 0; y < vuota.height(); ++y)
        for (int x = 0; x < vuota.width(); ++x)
            colorati += QColor(vuota.pixel(x, y) & 0xFFFFFF) == C::Red;
    EXPECT_EQ(colorati, 0);

    r->ButtonAnnullaSel->click();
    EXPECT_TRUE(r->EditCodice->text().isEmpty());
    EXPECT_EQ(codici(), QStringList({"OTT", "VERDE"}));
    // the date of the last update, when it is one
    r->EditUltimoAgg->setText("01/02/2025");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(codici(), QStringList({"VERDE"}));
    r->EditUltimoAgg->setText("31/02/2025");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(codici(), QStringList({"OTT", "VERDE"}));
    // "OL,OC": the inner disc green in the preview
    for (int i = 0; i < r->GridBPrestaz->Modello()->rowCount(); ++i) {
        r->GridBPrestaz->setCurrentIndex(r->GridBPrestaz->Modello()->index(i, 0));
        if (r->CodiceScelto() == "VERDE")
            break;
    }
    ASSERT_EQ(r->CodiceScelto(), "VERDE");
    const CoordinateDente k =
        TDisDentiForm::CalcolaCoordinateDente(r->Anteprima().height(), r->Anteprima().width(), 44, 25, 2, "11", true);
    EXPECT_EQ(pixel(r->Anteprima(), k.CX, k.CY), C::Green);
    r->ButtonRitorna->click();
    EXPECT_EQ(r->result(), int(mrOk));
}

// An empty group table leaves the services unfiltered by group; drafts
// without an identifier are never listed.
TEST_F(RicercaPrestazioni, SenzaGruppi)
{
    esegui("DELETE FROM GRPREST");
    rinfresca();
    apriRicerca();
    EXPECT_TRUE(r->EditGRPrest->text().isEmpty());
    EXPECT_EQ(codici(), QStringList({"OTT", "PONT", "VERDE"}));
    // closing keeps both grids' layouts under the clinical-chart link's project
    r->ButtonChiudi->click();
    EXPECT_GT(conta("SELECT * FROM STOASP1 WHERE CODICEPROGETTO=522 AND CODICESITUAZIONE=12"), 0);
    EXPECT_GT(conta("SELECT * FROM STOASP1 WHERE CODICEPROGETTO=522 AND CODICESITUAZIONE=13"), 0);
}

// "Assegna prest." on the page: the search picks the code the page then decodes.
TEST_F(RicercaPrestazioni, DallaPagina)
{
    apri();
    copione->Modale("RBPrestazForm", [](QDialog *d) {
        auto *s = static_cast<TRBPrestazForm *>(d);
        s->EditCodice->setText("PONT");
        s->EditGruppo->setText("PROT");
        s->ButtonAttivaSel->click();
        s->ButtonRitorna->click();
        return d->result();
    });
    g->ButtonAssegnaPrest->click();
    VerificaCopione();
    EXPECT_EQ(g->EditCodPrest->text(), "PONT");
    EXPECT_TRUE(FaiScattare(g->TimerCodPrest));
    EXPECT_EQ(g->StaticCodPrest->text(), "Ponte dell´arcata");
}

// ---------------------------------------------------------------- the catalogue's preview

TEST_F(PaginaGrafica, AnteprimaDelCatalogo)
{
    QImage i(120, 160, QImage::Format_RGB32);
    i.fill(C::BtnFace);
    RichiestaDisegnoDenti r;
    r.denti = "11";
    r.simboli = "OC,ES";
    ASSERT_TRUE(bool(DisegnatoreDenti()));
    DisegnatoreDenti()(i, r);
    const CoordinateDente k = TDisDentiForm::CalcolaCoordinateDente(160, 120, 88, 50, 2, "11", true);
    EXPECT_EQ(pixel(i, k.CX, k.CY), C::Red);
    // R 25: a point of the extraction's diagonal from the crown box's corner
    EXPECT_EQ(pixel(i, k.CX - 25 - 50 / 12.0 + 6, k.CY - 25 - 0.04 * 88 + 6), C::Red);
    EXPECT_EQ(pixel(i, 2, 2), C::BtnFace);
}

// The standard services registry previews the current service's symbols through the chart.
TEST_F(PaginaGrafica, AnteprimaNelCatalogo)
{
    esegui(
        "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, SIMBOLO) VALUES ('VIS', 'Visita', 'P2,OC')");
    impostazione("ModalitaOpBasic", "1");
    rinfresca();
    TPrestStdForm p(nullptr, contesto->CellaDataModule);
    ASSERT_TRUE(p.Localizza("CODICEPRESTAZIONE", "VIS"));
    const QImage i = p.ImmagineSimbolo1->pixmap().toImage();
    ASSERT_FALSE(i.isNull());
    const CoordinateDente k = TDisDentiForm::CalcolaCoordinateDente(i.height(), i.width(), 88, 50, 2, "11", true);
    EXPECT_EQ(pixel(i, k.CX, k.CY), C::Red);
    EXPECT_EQ(pixel(i, k.CX + 25 / 2.0, k.CY), C::Red);
    EXPECT_NE(pixel(i, k.CX - 25 / 2.0, k.CY), C::Red);
}

// ---------------------------------------------------------------- the clinical-chart data module

TEST_F(PaginaGrafica, DataModuleBrimo)
{
    esegui("INSERT INTO B_ESEGUITO (ID, CODICEPAZIENTE) VALUES (1, 'C1')");
    esegui("INSERT INTO B_RATE (ID) VALUES (7)");
    TDataModuleBrimo b(nullptr, contesto->CellaTabX);
    EXPECT_EQ(b.CodiceProgetto, 522);
    EXPECT_EQ(b.Situazione[12], 12);
    EXPECT_EQ(b.Situazione[19], 19);
    EXPECT_TRUE(b.CheckLockRate(QString(), false));
    // a missing row locks: nobody else holds it either
    EXPECT_TRUE(b.CheckLockEseguito("999", true));
    EXPECT_FALSE(b.CheckLockEseguito("1 OR 1=1", true));
    EXPECT_TRUE(b.CheckLockEseguito("1", true));
    {
        Terzo t(inst.archivio);
        EXPECT_FALSE(t.Esegui("UPDATE B_ESEGUITO SET ID=ID WHERE ID=1"));
    }
    EXPECT_TRUE(b.CheckLockEseguito(QString(), false));
    {
        Terzo t(inst.archivio);
        EXPECT_TRUE(t.Esegui("UPDATE B_RATE SET ID=ID WHERE ID=7"));
        EXPECT_FALSE(b.CheckLockRate("7", true));
        EXPECT_TRUE(b.CheckLockBPrestaz("1", true));
    }
    EXPECT_TRUE(b.CheckLockRate("7", true));

    // the look-ups through the look-up library, and its absence said
    copione->Messaggio("Attenzione: file \"libTorvik.so\" mancante");
    QString scelto = "x";
    b.RicercaProfessionista("P1", scelto);
    VerificaCopione();
    EXPECT_TRUE(scelto.isEmpty());
    Sostituto torvik(inst, "libTorvik.so");
    torvik.Risposta("P2");
    b.RicercaProfessionista("P'1", scelto);
    EXPECT_EQ(scelto, "P2");
    EXPECT_EQ(torvik.Richiesta(),
              "<RVMForm><NomeTabella>PROFESS</NomeTabella><ParametroArchivio>Archivio Curavel</ParametroArchivio>"
              "<CodiceProgettoForm>522</CodiceProgettoForm><SituazioneForm>8</SituazioneForm>"
              "<CodiceProgetto>522</CodiceProgetto><SituazioneRVMGrid>9</SituazioneRVMGrid><CampiRic><CampoRic>"
              "<Nome>CODICE</Nome><Etichetta>&amp;1. Codice</Etichetta></CampoRic><CampoRic><Nome>RAGSOC</Nome>"
              "<Etichetta>&amp;2. Rag. Soc.</Etichetta></CampoRic></CampiRic><FocusIniziale>CODICE</FocusIniziale>"
              "<CampiRitorno><CampoRitorno>CODICE</CampoRitorno></CampiRitorno><PosizionaCampo><Campo><NomeCampo>"
              "CODICE</NomeCampo><ValoreCampo>P´1</ValoreCampo></Campo></PosizionaCampo></RVMForm>");
    b.RicercaPrestaz("P1", QString(), scelto);
    EXPECT_TRUE(torvik.Richiesta(1).contains("<SituazioneForm>14</SituazioneForm>"));
    EXPECT_TRUE(torvik.Richiesta(1).contains(
        "<Filtro><Query>´P1´</Query><CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro></Filtro>"));
    EXPECT_FALSE(torvik.Richiesta(1).contains("PosizionaCampo"));
    b.RicercaPagamento("RB", scelto);
    EXPECT_TRUE(torvik.Richiesta(2).contains("<ParametroArchivio>Archivio Quarlo FB</ParametroArchivio>"));
    EXPECT_TRUE(torvik.Richiesta(2).contains("<NomeTabella>PAGAMENT</NomeTabella>"));

    // the accounting link, each refusal in its order
    TTabXForm *t = *contesto->CellaTabX;
    copione->Messaggio("Collegamento con la contabilità non abilitato");
    EXPECT_FALSE(MostraEsito(b.CheckCollegamentoContabilita()));
    t->SetV(ChiaveContesto::AttivaContabilita, "Si");
    t->SetV(ChiaveContesto::ContabDir, inst.dir.path() + "/manca/");
    copione->Messaggio("La directory contabilità non è stata trovata");
    EXPECT_FALSE(MostraEsito(b.CheckCollegamentoContabilita()));
    t->SetV(ChiaveContesto::ContabDir, inst.temp);
    t->SetV(ChiaveContesto::StandardContabilita, "PX");
    copione->Messaggio("Lo standard contabilità impostato non è FB. Le fatture sono accessibili solo in modalità FB");
    EXPECT_FALSE(MostraEsito(b.CheckCollegamentoContabilita()));
    t->SetV(ChiaveContesto::StandardContabilita, "FB");
    t->SetV(ChiaveContesto::ContabArchivioFB, inst.dir.path() + "/manca.fdb");
    copione->Messaggio("L'archivio Quarlo FB non è stato trovato");
    EXPECT_FALSE(MostraEsito(b.CheckCollegamentoContabilita()));
    // a file that opens as no archive: the failed connection is no link
    {
        QFile finto(inst.temp + "finto.fdb");
        ASSERT_TRUE(finto.open(QIODevice::WriteOnly));
        finto.write("non un archivio");
    }
    t->SetV(ChiaveContesto::ContabArchivioFB, inst.temp + "finto.fdb");
    copione->Messaggio("Errore apertura archivio:\r\n" + inst.temp +
                       "finto.fdb: il file non è un archivio Firebird (è di altro tipo, o danneggiato).");
    EXPECT_FALSE(MostraEsito(b.CheckCollegamentoContabilita()));
    VerificaCopione();
    t->SetV(ChiaveContesto::ContabArchivioFB, inst.ArchivioContabilita());
    EXPECT_TRUE(MostraEsito(b.CheckCollegamentoContabilita()));
    EXPECT_TRUE(t->IBDatabase5()->Connected());
    VerificaCopione();
}

} // namespace
