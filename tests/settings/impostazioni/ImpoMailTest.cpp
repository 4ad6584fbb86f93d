// The document mail window: 22 keys over five line pages and "Generiche",
// folders relative to the temporary tables folder or absolute, the checks
// before anything is written, the page's message when a write fails.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "settings/ImpoMailForm.h"
#include "settings/SelDirForm.h"

extern "C" int ShowImpoMailFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class ImpoMail : public ConCopione {
protected:
    Installazione inst;
    TImpoMailForm *f = nullptr;
    void TearDown() override
    {
        chiudi();
        ConCopione::TearDown();
    }
    void chiudi()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TImpoMailForm *>(w) && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
    TImpoMailForm *apri()
    {
        EXPECT_EQ(ShowImpoMailFormX(1, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TImpoMailForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    void metti(const QString &nome, const QString &testo, const char *colonna = "TESTO")
    {
        SQLSuFile(
            inst.archivio,
            QString("INSERT INTO TABX (CODICE, NOME, %1) VALUES (GEN_ID(CODICETABXCOUNTER, 1), ?, ?)").arg(colonna),
            {{nome, testo}});
    }
    QString tabx(const QString &nome, const char *colonna = "TESTO")
    {
        const auto r = SQLSuFile(inst.archivio, QString("SELECT %1 FROM TABX WHERE NOME=?").arg(colonna), {{nome}});
        return r.isEmpty() ? QStringLiteral("<manca>") : r.first().first().toString();
    }
    int righe() { return ContaRighe(inst.archivio, "SELECT * FROM TABX"); }
    // The folder chooser answered with `cartella`.
    void scegli(const QString &cartella, const QString &inizialeAtteso)
    {
        copione->Modale("SelDirForm", [=](QDialog *d) {
            auto *s = static_cast<TSelDirForm *>(d);
            EXPECT_EQ(s->PercorsoIniziale, inizialeAtteso);
            s->ImpostaCartella(cartella);
            s->ButtonOkClick();
            return d->result();
        });
    }
};

// Every key loaded and saved back; AppInvioMail other than "1" shows the first
// item and is saved "0"; a body of several lines whole in MEMO; the page rule.
TEST_F(ImpoMail, CaricaESalva)
{
    metti("PDFTmpFatture3OggettoMail", "Fattura n. ");
    metti("PDFTmpPreFattureCorpoMail", "Gentile cliente,\r\nin allegato il preventivo.", "MEMO");
    metti("AppInvioMail", "2");
    metti("MailPerConoscenza", "copie@studio.it");
    ASSERT_NE(apri(), nullptr);
    EXPECT_TRUE(f->windowTitle().startsWith("Impostazioni invio mail documenti - Utente: "));
    ASSERT_EQ(f->TabSetImpoMail->count(), 6);
    const QStringList pagine = {"Fatture", "Fatture 2", "Fatture 3", "Pre-Fatture", "Ft. Prof.", "Generiche"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f->TabSetImpoMail->tabText(i), pagine[i]);
    EXPECT_EQ(f->Linee[2].EditOggettoMail->text(), "Fattura n. ");
    // the memo shows each line break as one
    EXPECT_EQ(f->Linee[3].MemoCorpoMail->toPlainText(), "Gentile cliente,\nin allegato il preventivo.");
    EXPECT_EQ(f->Generiche_RadioAppInvioMail->ItemIndex(), 0);
    EXPECT_EQ(f->Generiche_EditMailPerConoscenza->text(), "copie@studio.it");
    for (int pagina : {0, 3, 5}) {
        f->TabSetImpoMail->setCurrentIndex(pagina);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(f->Linee[std::size_t(i)].ButtonPercorsoPDF->isEnabled(), i == pagina) << pagina << " " << i;
    }
    f->TabSetImpoMail->setCurrentIndex(0);
    copione->MessaggioCon(
        "Inserendo un percorso parziale verrà utilizzata come\r\nradice la directory tabelle temporanee.");
    f->findChild<QPushButton *>("Fatture_ButtonHelpPercorsoPDF")->click();
    VerificaCopione();

    f->Linee[4].EditNomePDF->setText("FtProf.pdf");
    f->Linee[0].MemoCorpoMail->setPlainText("Riga uno\nRiga due");
    f->ButtonOk->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(righe(), 22);
    EXPECT_EQ(tabx("AppInvioMail"), "0");
    EXPECT_EQ(tabx("PDFTmpFtProfFile"), "FtProf.pdf");
    EXPECT_EQ(tabx("PDFTmpFattureCorpoMail", "MEMO"), "Riga uno\nRiga due");
    EXPECT_EQ(tabx("PDFTmpPreFattureCorpoMail", "MEMO"), "Gentile cliente,\nin allegato il preventivo.");
    EXPECT_EQ(tabx("PDFTmpFatture3OggettoMail"), "Fattura n. ");
    EXPECT_EQ(tabx("MailPerConoscenza"), "copie@studio.it");
}

// The chooser: a folder under the temporary tables folder becomes relative to
// it, any other stays absolute (also one whose path merely repeats the
// temporary folder's); the chooser starts from the folder the edit means.
TEST_F(ImpoMail, CartelleRelativeEAssolute)
{
    const QString temp = QDir::cleanPath(inst.temp);
    QDir().mkpath(temp + "/pdf/fatture");
    const QString altrove = inst.host + "altro" + temp; // repeats the whole temporary path
    QDir().mkpath(altrove + "/pdf");
    ASSERT_NE(apri(), nullptr);
    QLineEdit *e = f->Linee[0].EditPercorsoPDF;

    scegli(temp + "/pdf/fatture", temp);
    f->Linee[0].ButtonPercorsoPDF->click();
    VerificaCopione();
    EXPECT_EQ(e->text(), "pdf/fatture");

    scegli(altrove + "/pdf", temp + "/pdf/fatture");
    f->Linee[0].ButtonPercorsoPDF->click();
    VerificaCopione();
    EXPECT_EQ(e->text(), altrove + "/pdf");

    scegli(temp, altrove + "/pdf");
    f->Linee[0].ButtonPercorsoPDF->click();
    VerificaCopione();
    EXPECT_EQ(e->text(), temp);

    e->setText("pdf/fatture");
    f->ButtonOk->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(tabx("PDFTmpFattureDir"), "pdf/fatture");
}

// The checks, line by line, with nothing written: a folder missing relative
// or absolute, a file name that leaves its folder.
TEST_F(ImpoMail, Controlli)
{
    QDir().mkpath(inst.temp + "pdf");
    const struct {
        int linea;
        const char *cartella, *nome, *avviso;
    } casi[] = {
        {1, "manca", "", "Il percorso file PDF (Fatture 2) impostato non esiste"},
        {3, "/non/esiste", "", "Il percorso file PDF (Pre-Fatture) impostato non esiste"},
        {4, "C:\\TMP\\PDF", "", "Il percorso file PDF (Ft. Prof.) impostato non esiste"},
        {2, "pdf", "../fattura.pdf", "Il nome file PDF (Fatture 3) non può contenere \"/\", \"\\\" o \"..\""},
        {0, "", "sotto/fattura.pdf", "Il nome file PDF (Fatture) non può contenere \"/\", \"\\\" o \"..\""},
        {0, "pdf", "fattura.pdf", nullptr},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.cartella);
        ASSERT_NE(apri(), nullptr);
        f->Linee[std::size_t(c.linea)].EditPercorsoPDF->setText(QString::fromUtf8(c.cartella));
        f->Linee[std::size_t(c.linea)].EditNomePDF->setText(QString::fromUtf8(c.nome));
        if (c.avviso)
            copione->Messaggio(QString::fromUtf8(c.avviso));
        f->ButtonOk->click();
        VerificaCopione();
        EXPECT_EQ(f->isVisible(), c.avviso != nullptr);
        EXPECT_EQ(righe(), c.avviso ? 0 : 22);
        chiudi();
    }
}

// A key held by a second workstation: the message of its page, the keys
// before it written, the window open.
TEST_F(ImpoMail, SalvataggioFermato)
{
    metti("PDFTmpPreFattureFile", "vecchio.pdf");
    ASSERT_NE(apri(), nullptr);
    f->Linee[0].EditNomePDF->setText("fattura.pdf");
    f->Linee[3].EditNomePDF->setText("prefattura.pdf");
    {
        LockEsterno altro(inst.archivio, "UPDATE TABX SET TESTO=TESTO WHERE NOME='PDFTmpPreFattureFile'");
        copione->Messaggio(
            "Errore durante il salvataggio dei parametri in Pre-Fatture\r\nControllare tutte le modifiche fatte");
        f->ButtonOk->click();
        VerificaCopione();
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(tabx("PDFTmpFattureFile"), "fattura.pdf");
    EXPECT_EQ(tabx("PDFTmpPreFattureFile"), "vecchio.pdf");
    EXPECT_EQ(tabx("AppInvioMail"), "<manca>");
}

// Which stored folders lie under the temporary tables folder, for the window
// and for the print alike: absolute ones, also written the Windows way, do not.
TEST(CartellaPDFMail, RelativaOAssoluta)
{
    const std::pair<const char *, bool> casi[] = {
        {"pdf/fatture", true},   {"pdf", true},      {"/srv/pdf", false},
        {"C:\\TMP\\PDF", false}, {"PDF\\C:", false}, {"\\\\server\\pdf", false},
        {"pdf\\fatture", true},
    };
    for (const auto &[valore, relativa] : casi)
        EXPECT_EQ(Impostazione::CartellaRelativa(QString::fromUtf8(valore)), relativa) << valore;
}

} // namespace
