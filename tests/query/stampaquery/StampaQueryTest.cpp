// "&Stampa" of both query windows driven as a user drives it: the print
// options dialog with and without the INI, each key written and read back,
// the browse limited to the Report folder, the lines per page refused when
// no data row fits; the paged text tables TESTATT and RIGHET checked row by
// row at the page boundaries, with and without page numbering, wide lines,
// memos over several rows, totals and an empty answer; the named-project
// question; the dual store of the window's parameters.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Installazione.h"
#include "PartiQuery.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestraQuery.h"
#include "foundation/KitForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/GenTabStForm.h"
#include "query/MotoreQuery.h"
#include "query/ParametriQuery.h"
#include "query/QueryForm.h"
#include "query/StampaListe.h"
#include "query/StampaQuery.h"
#include "query/TitStForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

void clic(QAbstractButton *b)
{
    ASSERT_TRUE(b->isVisible() || !b->window()->isVisible()) << b->objectName().toStdString();
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

void digita(QLineEdit *e, const QString &testo)
{
    e->selectAll();
    e->del();
    QTest::keyClicks(e, testo);
}

QString oggi() { return FormatiLibreria().DateToStr(QDate::currentDate()); }

// A page's rows as the tables hold them: "page/row:text".
struct Stampata {
    RichiestaStampaQuery richiesta;
    QString fileTestata, fileRighe;
    QStringList pagine; // TESTATT
    QStringList righe;  // RIGHET
    int chiamate = 0;
};

QStringList righeDi(TabellaParadox &t)
{
    QStringList out;
    t.First();
    while (!t.Eof()) {
        out << QStringLiteral("%1/%2:%3")
                   .arg(t.Valore("NumeroPagina").toInt())
                   .arg(t.Valore("NumeroRiga").toDouble())
                   .arg(t.Testo("Descrizione"));
        EXPECT_TRUE(t.Valore("TipoRiga").isNull());
        t.Next();
    }
    return out;
}

QStringList pagineDi(TabellaParadox &t)
{
    QStringList out;
    t.First();
    while (!t.Eof()) {
        out << t.Valore("NumeroPagina").toString();
        t.Next();
    }
    return out;
}

// The lines of a print, in page order, with their places.
class Pagine {
public:
    Pagine(const QStringList &testata, int righePerPagina, bool numera)
        : testata_(testata), r_(righePerPagina), piede_(numera ? 2 : 0)
    {
    }
    // Adds the page's rows: its header, the given lines, frame rows down to the foot, the foot.
    Pagine &Pagina(const QStringList &linee, bool ultima = false)
    {
        ++pagina_;
        int n = 0;
        auto riga = [&](const QString &t) {
            righe_ << QStringLiteral("%1/%2:%3").arg(pagina_).arg(++n).arg(t.left(136));
        };
        for (int i = 0; i < 5; ++i)
            riga(testata_[i]);
        for (const QString &l : linee)
            riga(l);
        if (ultima) {
            QString cornice = testata_[3];
            for (QChar &c : cornice)
                if (c != '|')
                    c = ' ';
            while (n < r_ - piede_)
                riga(cornice);
        }
        if (piede_) {
            riga(testata_[4]);
            riga(QStringLiteral("Pagina N° %1").arg(pagina_));
        }
        return *this;
    }
    const QStringList &Righe() const { return righe_; }

private:
    QStringList testata_;
    int r_, piede_, pagina_ = 0;
    QStringList righe_;
};

QString pad(const QString &s, int w) { return s.leftJustified(w, ' ', true); }

// ---------------------------------------------------------------- fixture

class StampaQuery : public ConContesto {
protected:
    void SetUp() override
    {
        InstallaApritoriQuery();
        StampaRispostaQuery() = nullptr;
        inst.SQLArchivio("CREATE TABLE QSTAMPA (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, COGNOME VARCHAR(40), "
                         "DESCRIZIONE1 VARCHAR(8), PREZZO DOUBLE PRECISION, IMPORTO NUMERIC(15,2), "
                         "QUANTITA INTEGER, NOTE BLOB SUB_TYPE 1, ALTRE BLOB SUB_TYPE 1)");
        inst.SQLArchivio("INSERT INTO QSTAMPA VALUES ('1', 'ROSSI', 'AB', 1234.5, 1234.25, 3, "
                         "'riga1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'riga2' || ASCII_CHAR(13) || ASCII_CHAR(10) "
                         "|| 'riga3', 'a1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'a2' || ASCII_CHAR(13) || "
                         "ASCII_CHAR(10) || 'a3' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'a4' || ASCII_CHAR(13) || "
                         "ASCII_CHAR(10) || 'a5')");
        inst.SQLArchivio("INSERT INTO QSTAMPA VALUES ('2', 'D''AMICO', 'CD', 0.5, 10, 4, NULL, NULL)");
        inst.SQLArchivio("CREATE TABLE QPAGINE (N INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(6))");
        for (int i = 1; i <= 44; ++i)
            inst.SQLArchivio(QStringLiteral("INSERT INTO QPAGINE VALUES (%1, 'N%1')").arg(i));
        ApriContesto();
    }
    void TearDown() override
    {
        StampaRispostaQuery() = nullptr;
        GestoreQueryGriglia() = nullptr;
        FinestraQuery() = nullptr;
        ConContesto::TearDown();
    }

    std::unique_ptr<TIBLQueryForm> finestra(const QString &tabella, int utente = 0)
    {
        auto f = std::make_unique<TIBLQueryForm>(nullptr, tabella, inst.bin, inst.temp, inst.ditta,
                                                 dm->TabX()->IBDatabase1(), utente);
        f->show();
        return f;
    }
    // The answer of the window's field grid with a condition on one field.
    void esegui(TQueryForm &f, const QString &campo = {}, const QString &condizione = {})
    {
        if (!campo.isEmpty()) {
            const int i = f.Griglia().IndiceDiNome(campo);
            ASSERT_GE(i, 0);
            f.Griglia().ImpostaCondizione(i, condizione);
        }
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
    }
    // Records what the renderer is asked, reading the tables it is handed.
    Stampata &registra()
    {
        stampata_ = Stampata();
        StampaRispostaQuery() = [this](QWidget *, const RichiestaStampaQuery &r) {
            stampata_.richiesta = r;
            ++stampata_.chiamate;
            if (r.Tabelle) {
                stampata_.fileTestata = r.Tabelle->TabTestatT.Percorso();
                stampata_.fileRighe = r.Tabelle->TabRigheT.Percorso();
                stampata_.pagine = pagineDi(r.Tabelle->TabTestatT.Tabella);
                stampata_.righe = righeDi(r.Tabelle->TabRigheT.Tabella);
            }
            return true;
        };
        return stampata_;
    }
    // Presses "&Stampa", lets `scelte` set the options and confirms them.
    void stampa(
        TQueryForm &f, const std::function<void(TTitStForm &)> &scelte,
        QAbstractButton *(*pulsante)(TTitStForm &) = [](TTitStForm &t) -> QAbstractButton * { return t.OKBtn; })
    {
        copione->Modale("TitStForm", [&](QDialog *d) {
            auto *t = static_cast<TTitStForm *>(d);
            t->show();
            scelte(*t);
            clic(pulsante(*t));
            return t->result();
        });
        clic(Parte<QPushButton>(f, "ButtonStampa"));
        VerificaCopione();
    }
    // The simple print at the given lines per page.
    void stampaTesto(TQueryForm &f, int righe, bool numera, bool memo = false, const QString &poi = {})
    {
        stampa(f, [&](TTitStForm &t) {
            if (!poi.isEmpty())
                copione->Messaggio(poi);
            clic(t.RadioGroup1->Voce(1));
            digita(t.EditNumeroRigheStQuery, QString::number(righe));
            if (t.CheckNumeraPagine->isChecked() != numera)
                clic(t.CheckNumeraPagine);
            if (t.CheckStampaMemoEstesi->isChecked() != memo)
                clic(t.CheckStampaMemoEstesi);
        });
    }
    // the account's own options file, its folder made for the tests that write it
    QString ini() const
    {
        QDir().mkpath(QFileInfo(FileIniQuery()).path());
        return FileIniQuery();
    }
    QByteArray testoIni() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Stampata stampata_;
};

// ---------------------------------------------------------------- the options dialog

// No INI: the defaults; the close box leaves the INI unwritten and prints nothing.
TEST_F(StampaQuery, OpzioniSenzaIniEChiusuraDallaCornice)
{
    auto f = finestra("QSTAMPA");
    esegui(*f);
    Stampata &s = registra();
    copione->Modale("TitStForm", [&](QDialog *d) {
        auto *t = static_cast<TTitStForm *>(d);
        t->show();
        EXPECT_EQ(t->windowTitle(), "Opzioni di stampa");
        EXPECT_EQ(t->Label1->text(), "Seleziona le opzioni di stampa:");
        EXPECT_EQ(t->EditTitolo->text(), "Ditta: " + inst.ditta + " Tabella: QSTAMPA  Data: " + oggi());
        EXPECT_EQ(t->focusWidget(), t->EditTitolo);
        EXPECT_EQ(t->RadioGroup1->ItemIndex(), 0);
        EXPECT_EQ(t->RadioGroup1->Voci(), QStringList({"Avanzato personalizzabile (tecn. Combit (R))",
                                                       "Semplice personalizzabile (tecn. Combit (R))",
                                                       "Semplice/Veloce (tecn. Cristal Report (TM))"}));
        EXPECT_EQ(t->RadioGroup2->ItemIndex(), 0);
        EXPECT_TRUE(t->RadioGroup2->isVisible());
        EXPECT_EQ(t->EditNumeroRigheStQuery->text(), "50");
        EXPECT_FALSE(t->EditNumeroRigheStQuery->isVisible());
        EXPECT_FALSE(t->Label3->isVisible());
        EXPECT_EQ(t->EditNoteDefault->text(), "");
        EXPECT_EQ(t->EditNomeReport->text(), "");
        EXPECT_FALSE(t->CheckStampaMemoEstesi->isChecked());
        EXPECT_TRUE(t->CheckNumeraPagine->isChecked());
        EXPECT_TRUE(t->ButtonEditReport->isVisible());
        EXPECT_TRUE(t->ButtonFontStampa->isVisible());
        EXPECT_EQ(t->FontStampa.family(), "Arial");
        EXPECT_EQ(t->FontStampa.pointSize(), 8);
        EXPECT_EQ(t->FontBase.family(), "Arial");
        // the Firebird window hands its own font
        EXPECT_TRUE(t->font().bold());
        EXPECT_EQ(t->CartellaReport, inst.bin + "Report");
        t->close();
        return int(mrCancel);
    });
    clic(Parte<QPushButton>(f, "ButtonStampa"));
    VerificaCopione();
    EXPECT_FALSE(QFile::exists(ini()));
    EXPECT_EQ(s.chiamate, 0);
    // the print font went to the window before and after
    EXPECT_EQ(f->UltimaStampa().FontStampa.family(), "Arial");
    EXPECT_TRUE(f->UltimaStampa().NumeraPagine);
}

// The dialog as it shows for each kind of print: the proposed title whole in
// its field (its end shown, its start still in sight), and no empty strip on
// the right beside the buttons.
TEST_F(StampaQuery, OpzioniConTitoloInteroSenzaSpazioVuoto)
{
    auto f = finestra("QSTAMPA");
    esegui(*f);
    copione->Modale("TitStForm", [&](QDialog *d) {
        auto *t = static_cast<TTitStForm *>(d);
        t->show();
        QCoreApplication::processEvents();
        for (int tipo = 0; tipo < 3; ++tipo) {
            SCOPED_TRACE(tipo);
            clic(t->RadioGroup1->Voce(tipo));
            QCoreApplication::processEvents();
            QLineEdit *e = t->EditTitolo;
            e->end(false);
            const QRect testo = e->contentsRect();
            EXPECT_EQ(e->cursorPositionAt(QPoint(testo.left() + 4, testo.center().y())), 0)
                << e->text().toStdString() << " in " << e->width() << " pixel";
            int destra = 0;
            for (QWidget *w : t->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (w->isVisible() && !w->isWindow())
                    destra = std::max(destra, w->geometry().right());
            EXPECT_GE(destra, t->width() - t->layout()->contentsMargins().right() - 2)
                << "ultimo controllo a " << destra << " in " << t->width();
        }
        t->close();
        return int(mrCancel);
    });
    clic(Parte<QPushButton>(f, "ButtonStampa"));
    VerificaCopione();
}

// Every key of the dialog written on OK in its order, and read back at the
// next opening; Cancel writes nothing and keeps the window's title.
TEST_F(StampaQuery, OgniChiaveScrittaERiletta)
{
    auto f = finestra("QSTAMPA");
    esegui(*f);
    Stampata &s = registra();
    stampa(*f, [&](TTitStForm &t) {
        clic(t.RadioGroup1->Voce(1));
        digita(t.EditNumeroRigheStQuery, "30");
        digita(t.EditNoteDefault, "Nota di prova");
        digita(t.EditNomeReport, "MIOREP");
        digita(t.EditTitolo, "Il mio titolo");
        clic(t.CheckStampaMemoEstesi);
        clic(t.CheckNumeraPagine);
    });
    const QByteArray atteso = "[" + inst.ditta.toUtf8() +
                              "]\r\nRigheStampaQuery=30\r\nReportQuery=MIOREP\r\nNoteStampaDefault=Nota di prova\r\n"
                              "StampaMemoEstesi=Si\r\nTipoStampa=1\r\nOrientamentoStampa=0\r\n\r\n";
    EXPECT_EQ(testoIni(), atteso);
    EXPECT_EQ(f->UltimaStampa().TitoloStampa, "Il mio titolo");
    EXPECT_EQ(f->UltimaStampa().NoteStampa, "Nota di prova");
    EXPECT_FALSE(f->UltimaStampa().NumeraPagine);
    EXPECT_TRUE(f->UltimaStampa().MemoEstesi);
    ASSERT_EQ(s.chiamate, 1);
    EXPECT_EQ(s.richiesta.Tipo, 1);
    EXPECT_EQ(s.richiesta.Progetto, inst.bin + "Report/MIOREP.lst");
    EXPECT_FALSE(s.richiesta.GeneraProgetto);
    EXPECT_EQ(s.righe.first(), "1/1:Il mio titolo");
    EXPECT_EQ(s.righe[1], "1/2:Nota di prova");

    // read back; Cancel leaves the file and the title as they were
    stampa(
        *f,
        [&](TTitStForm &t) {
            EXPECT_EQ(t.RadioGroup1->ItemIndex(), 1);
            EXPECT_EQ(t.EditNumeroRigheStQuery->text(), "30");
            EXPECT_TRUE(t.EditNumeroRigheStQuery->isVisible());
            EXPECT_FALSE(t.RadioGroup2->isVisible());
            EXPECT_EQ(t.EditNoteDefault->text(), "Nota di prova");
            EXPECT_EQ(t.EditNomeReport->text(), "MIOREP");
            EXPECT_TRUE(t.CheckStampaMemoEstesi->isChecked());
            // numbering is proposed at every opening
            EXPECT_TRUE(t.CheckNumeraPagine->isChecked());
            EXPECT_EQ(t.FontStampa.family(), "Courier New");
            EXPECT_EQ(t.FontStampa.pointSize(), 8);
            clic(t.RadioGroup1->Voce(0));
            clic(t.RadioGroup2->Voce(1));
            digita(t.EditNoteDefault, "altro");
        },
        [](TTitStForm &t) -> QAbstractButton * { return t.CancelBtn; });
    EXPECT_EQ(testoIni(), atteso);
    EXPECT_EQ(f->UltimaStampa().TitoloStampa, "Ditta: " + inst.ditta + " Tabella: QSTAMPA  Data: " + oggi());
    EXPECT_EQ(s.chiamate, 1);

    // the advanced kind in landscape
    stampa(*f, [&](TTitStForm &t) {
        clic(t.RadioGroup1->Voce(0));
        EXPECT_EQ(t.EditNomeReport->text(), "");
        clic(t.RadioGroup2->Voce(1));
    });
    IniFile letto(ini());
    EXPECT_EQ(letto.ReadString(inst.ditta, "TipoStampa"), "0");
    EXPECT_EQ(letto.ReadString(inst.ditta, "OrientamentoStampa"), "1");
    EXPECT_EQ(letto.ReadString(inst.ditta, "ReportQuery"), "");
    EXPECT_EQ(letto.ReadString(inst.ditta, "StampaMemoEstesi"), "Si");
    EXPECT_EQ(s.chiamate, 2);
    EXPECT_EQ(s.richiesta.Tipo, 0);
    EXPECT_EQ(s.richiesta.Tabelle, nullptr);
    stampa(
        *f,
        [&](TTitStForm &t) {
            EXPECT_EQ(t.RadioGroup2->ItemIndex(), 1);
            EXPECT_TRUE(t.RadioGroup2->isVisible());
            EXPECT_FALSE(t.EditNumeroRigheStQuery->isVisible());
        },
        [](TTitStForm &t) -> QAbstractButton * { return t.CancelBtn; });
}

// Values the file holds that the dialog does not take as they stand.
TEST_F(StampaQuery, ValoriDelFileFuoriDallaNorma)
{
    IniFile scritto(ini());
    ASSERT_TRUE(scritto.WriteString(inst.ditta, "StampaMemoEstesi", "si"));
    ASSERT_TRUE(scritto.WriteString(inst.ditta, "TipoStampa", "7"));
    ASSERT_TRUE(scritto.WriteString(inst.ditta, "OrientamentoStampa", "x"));
    ASSERT_TRUE(scritto.WriteString(inst.ditta, "ReportQuery", "VECCHIO"));
    ASSERT_TRUE(scritto.WriteString("ALTRA DITTA", "TipoStampa", "2"));
    auto f = finestra("QSTAMPA");
    esegui(*f);
    Stampata &s = registra();
    stampa(*f, [&](TTitStForm &t) {
        copione->Messaggio(MsgReportLstMancante, mrNo);
        // "si" is not "Si"; an unknown kind is the first
        EXPECT_FALSE(t.CheckStampaMemoEstesi->isChecked());
        EXPECT_EQ(t.RadioGroup1->ItemIndex(), 0);
        EXPECT_EQ(t.RadioGroup2->ItemIndex(), 0);
        // the stored name is shown whatever the kind
        EXPECT_EQ(t.EditNomeReport->text(), "VECCHIO");
    });
    EXPECT_EQ(IniFile(ini()).ReadString(inst.ditta, "StampaMemoEstesi"), "No");
    EXPECT_EQ(IniFile(ini()).ReadString("ALTRA DITTA", "TipoStampa"), "2");
    EXPECT_EQ(s.chiamate, 0);

    // the kinds switch the controls and the print font
    stampa(
        *f,
        [&](TTitStForm &t) {
            clic(t.RadioGroup1->Voce(2));
            EXPECT_EQ(t.EditNomeReport->text(), "TEXT");
            EXPECT_FALSE(t.ButtonFontStampa->isVisible());
            EXPECT_FALSE(t.ButtonEditReport->isVisible());
            EXPECT_TRUE(t.EditNumeroRigheStQuery->isVisible());
            clic(t.RadioGroup1->Voce(1));
            EXPECT_EQ(t.EditNomeReport->text(), "");
            EXPECT_TRUE(t.ButtonFontStampa->isVisible());
            EXPECT_EQ(t.FontStampa.family(), "Courier New");
            clic(t.RadioGroup1->Voce(0));
            EXPECT_EQ(t.FontStampa, t.FontBase);
            EXPECT_TRUE(t.RadioGroup2->isVisible());
            EXPECT_FALSE(t.Label3->isVisible());
        },
        [](TTitStForm &t) -> QAbstractButton * { return t.CancelBtn; });
}

// Lines per page that leave no room for a data row are refused, nothing written.
TEST_F(StampaQuery, RighePerPaginaSenzaPostoPerIDatiRifiutate)
{
    auto f = finestra("QSTAMPA");
    esegui(*f);
    Stampata &s = registra();
    const QString conNumeri = "Attenzione: il numero di righe per pagina deve essere un numero intero da 8 a 9999: "
                              "ogni pagina contiene 5 righe di intestazione, 2 righe di piè di pagina e almeno una "
                              "riga di dati.";
    const QString senzaNumeri = "Attenzione: il numero di righe per pagina deve essere un numero intero da 6 a 9999: "
                                "ogni pagina contiene 5 righe di intestazione, almeno una riga di dati.";
    struct Caso {
        const char *righe;
        bool numera;
        int tipo;
        bool accettato;
    } casi[] = {{"0", true, 1, false}, {"abc", true, 1, false}, {"7", true, 2, false},
                {"", true, 1, false},  {"5", false, 1, false},  {"10000", true, 1, false},
                {"8", true, 1, true},  {"6", false, 2, true},   {" 12 ", true, 1, true}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.righe);
        const QByteArray prima = testoIni();
        const int chiamate = s.chiamate;
        copione->Modale("TitStForm", [&](QDialog *d) {
            auto *t = static_cast<TTitStForm *>(d);
            t->show();
            clic(t->RadioGroup1->Voce(c.tipo));
            digita(t->EditNumeroRigheStQuery, c.righe);
            if (!c.numera)
                clic(t->CheckNumeraPagine);
            if (!c.accettato)
                copione->Messaggio(c.numera ? conNumeri : senzaNumeri);
            clic(t->OKBtn);
            EXPECT_EQ(t->Esito, c.accettato ? 1 : 0);
            if (!c.accettato) {
                EXPECT_TRUE(t->isVisible());
                clic(t->CancelBtn);
            }
            return t->result();
        });
        clic(Parte<QPushButton>(f, "ButtonStampa"));
        VerificaCopione();
        if (c.accettato) {
            EXPECT_EQ(s.chiamate, chiamate + 1);
            EXPECT_EQ(IniFile(ini()).ReadString(inst.ditta, "RigheStampaQuery").trimmed(), QString(c.righe).trimmed());
        } else {
            EXPECT_EQ(s.chiamate, chiamate);
            EXPECT_EQ(testoIni(), prima);
        }
    }
    // the advanced kind does not read the hidden field
    stampa(*f, [&](TTitStForm &t) {
        clic(t.RadioGroup1->Voce(1));
        digita(t.EditNumeroRigheStQuery, "x");
        clic(t.RadioGroup1->Voce(0));
    });
    EXPECT_EQ(s.richiesta.Tipo, 0);
}

// Browse takes a report of the bin folder's "Report" only.
TEST_F(StampaQuery, SfogliaSoloNellaCartellaReport)
{
    QDir().mkpath(inst.bin + "Report/sotto");
    for (const char *file : {"Report/MIO.lst", "Report/sotto/ALTRO.lst", "FUORI.lst", "Report/GRAF.rpt"}) {
        QFile q(inst.bin + file);
        ASSERT_TRUE(q.open(QIODevice::WriteOnly));
    }
    auto f = finestra("QSTAMPA");
    esegui(*f);
    auto scegli = [&](const QString &file, int esito = mrOk) {
        copione->Modale("OpenDialog1", [file, esito](QDialog *d) {
            auto *fd = static_cast<QFileDialog *>(d);
            if (esito == mrOk) {
                fd->setDirectory(QFileInfo(file).absolutePath());
                fd->selectFile(file);
            }
            return esito;
        });
    };
    stampa(
        *f,
        [&](TTitStForm &t) {
            EXPECT_EQ(t.OpenDialog1->directory().absolutePath(), QDir(inst.bin + "Report").absolutePath());
            scegli(inst.bin + "Report/MIO.lst");
            clic(t.ButtonSfoglia);
            EXPECT_EQ(t.EditNomeReport->text(), "MIO");
            EXPECT_EQ(t.FileReport, "MIO");
            EXPECT_TRUE(t.OpenDialog1->nameFilters().first().contains("*.lst"));
            for (const char *fuori : {"Report/sotto/ALTRO.lst", "FUORI.lst"}) {
                scegli(inst.bin + fuori);
                copione->Messaggio(MsgReportFuoriCartella + inst.bin + "Report");
                clic(t.ButtonSfoglia);
                EXPECT_EQ(t.EditNomeReport->text(), "MIO");
            }
            scegli({}, mrCancel);
            clic(t.ButtonSfoglia);
            EXPECT_EQ(t.EditNomeReport->text(), "MIO");
            clic(t.RadioGroup1->Voce(2));
            scegli(inst.bin + "Report/GRAF.rpt");
            clic(t.ButtonSfoglia);
            EXPECT_TRUE(t.OpenDialog1->nameFilters().first().contains("*.rpt"));
            EXPECT_EQ(t.EditNomeReport->text(), "GRAF");
        },
        [](TTitStForm &t) -> QAbstractButton * { return t.CancelBtn; });
}

// The option controls mark the generated project as stale; the font button
// changes the print font; "Edita report" goes to the renderer.
TEST_F(StampaQuery, OpzioniCheInvecchianoIlProgetto)
{
    auto f = finestra("QSTAMPA");
    esegui(*f);
    // a font chosen for the answer is the advanced print's
    QFont scelto("DejaVu Serif", 11);
    Parte<QTableView>(f, "DBGrid2")->setFont(scelto);
    stampa(
        *f,
        [&](TTitStForm &t) {
            EXPECT_EQ(t.FontBase.family(), "DejaVu Serif");
            EXPECT_EQ(t.FontStampa.family(), "DejaVu Serif");
            EXPECT_EQ(f->UltimaStampa().FontStampa.family(), "DejaVu Serif");
            for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
                     t.CheckStampaMemoEstesi, t.CheckNumeraPagine, t.RadioGroup2->Voce(1)}) {
                f->UltimaStampa().ProgettoReportAttuale = true;
                clic(b);
                EXPECT_FALSE(f->UltimaStampa().ProgettoReportAttuale) << b->objectName().toStdString();
            }
            f->UltimaStampa().ProgettoReportAttuale = true;
            copione->Modale("FontDialog1", [](QDialog *) { return int(mrCancel); });
            clic(t.ButtonFontStampa);
            EXPECT_TRUE(f->UltimaStampa().ProgettoReportAttuale);
            copione->Modale("FontDialog1", [](QDialog *d) {
                static_cast<QFontDialog *>(d)->setCurrentFont(QFont("DejaVu Sans Mono", 9));
                return int(mrOk);
            });
            clic(t.ButtonFontStampa);
            EXPECT_FALSE(f->UltimaStampa().ProgettoReportAttuale);
            EXPECT_EQ(t.FontStampa.pointSize(), 9);
            copione->Messaggio(MsgStampaNonDisponibile);
            clic(t.ButtonEditReport);
        },
        [](TTitStForm &t) -> QAbstractButton * { return t.CancelBtn; });
    EXPECT_EQ(f->UltimaStampa().FontStampa.pointSize(), 9);
}

// The answer's font button: a cancelled choice changes nothing; a confirmed
// one goes to the grid and its titles, makes the generated project stale and
// reaches the print options as the advanced print's font; a new answer starts
// again from the window's own font.
TEST_F(StampaQuery, FontDellaRispostaFinoAllaStampa)
{
    auto f = finestra("QSTAMPA");
    esegui(*f);
    const QFont iniziale = Parte<QTableView>(f, "DBGrid2")->font();
    f->UltimaStampa().ProgettoReportAttuale = true;
    copione->Modale("FontDialog", [](QDialog *) { return int(mrCancel); });
    clic(Parte<QPushButton>(f, "ButtonFont"));
    VerificaCopione();
    EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->font(), iniziale);
    EXPECT_TRUE(f->UltimaStampa().ProgettoReportAttuale);

    copione->Modale("FontDialog", [&](QDialog *d) {
        auto *dialogo = static_cast<QFontDialog *>(d);
        EXPECT_EQ(dialogo->currentFont().family(), iniziale.family());
        dialogo->setCurrentFont(QFont("DejaVu Serif", 11));
        return int(mrOk);
    });
    clic(Parte<QPushButton>(f, "ButtonFont"));
    VerificaCopione();
    EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->font().family(), "DejaVu Serif");
    EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->horizontalHeader()->font().family(), "DejaVu Serif");
    EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->font().pointSize(), 11);
    EXPECT_FALSE(f->UltimaStampa().ProgettoReportAttuale);
    stampa(
        *f,
        [&](TTitStForm &t) {
            EXPECT_EQ(t.FontBase.family(), "DejaVu Serif");
            EXPECT_EQ(t.FontStampa.family(), "DejaVu Serif");
            EXPECT_EQ(t.FontStampa.pointSize(), 11);
        },
        [](TTitStForm &t) -> QAbstractButton * { return t.CancelBtn; });

    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    esegui(*f);
    EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->font(), iniziale);
}

// Columns take the room their values need: long names push the columns
// after them past the page, and those are named before the print, with
// what to do; a print they all fit in says nothing.
TEST_F(StampaQuery, ColonneOltreLaPaginaNominate)
{
    inst.SQLArchivio("CREATE TABLE QCLI (COGNOME VARCHAR(40), NOME VARCHAR(40), CITTA VARCHAR(30), "
                     "DATANASCITA DATE)");
    inst.SQLArchivio("INSERT INTO QCLI VALUES ('ROSSI', 'MARIO', 'VICENZA', '1970-05-02')");
    // names of wide letters: forty and thirty of them nearly fill a portrait page in the print's font
    inst.SQLArchivio(QStringLiteral("INSERT INTO QCLI VALUES ('%1', '%2', 'VICENZA', '1971-06-03')")
                         .arg(QString(40, 'M'), QString(30, 'M')));
    auto f = finestra("QCLI");
    Stampata &s = registra();
    esegui(*f);
    const QString fuori = "Attenzione: le colonne CITTA, DATANASCITA non entrano nella larghezza della pagina e non "
                          "saranno stampate.\r\nPer stamparle scegliere \"Stampa Orizzontale\" oppure nascondere (F3) "
                          "le colonne che non servono.";
    struct Caso {
        const char *nome;
        bool orizzontale, senzaNome;
        QString messaggio;
    };
    const std::vector<Caso> casi = {
        {"verticale", false, false, fuori},
        {"orizzontale", true, false, {}},
        {"verticale senza NOME", false, true, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Parte<QTableView>(f, "DBGrid2")->setColumnHidden(f->IndiceCampoRisposta("NOME"), c.senzaNome);
        const int prima = s.chiamate;
        stampa(*f, [&](TTitStForm &t) {
            clic(t.RadioGroup1->Voce(0));
            clic(t.RadioGroup2->Voce(c.orizzontale ? 1 : 0));
            if (!c.messaggio.isEmpty())
                copione->Messaggio(c.messaggio);
        });
        // the print goes on with the columns that fit
        EXPECT_EQ(s.chiamate, prima + 1);
    }
    // the text lines hold all four
    Parte<QTableView>(f, "DBGrid2")->setColumnHidden(f->IndiceCampoRisposta("NOME"), false);
    stampaTesto(*f, 20, true);
    EXPECT_TRUE(s.righe.value(3).contains("|DATANASCITA|"));
}

// ---------------------------------------------------------------- the print flow

// Kind 0: the named project, the question when it is missing, the generated one.
TEST_F(StampaQuery, ProgettoConNomeEDomandaSeManca)
{
    QDir().mkpath(inst.bin + "Report");
    QFile(inst.bin + "Report/ESISTE.lst").open(QIODevice::WriteOnly);
    auto f = finestra("QSTAMPA");
    esegui(*f);
    Stampata &s = registra();
    // QSTAMPA's columns fit a portrait page: the generated project leaves none out
    auto avanzata = [&](const QString &nome, const QString &poi = {}, int risposta = mrOk) {
        stampa(*f, [&](TTitStForm &t) {
            if (!poi.isEmpty() && poi != MsgStampaNonDisponibile)
                copione->Messaggio(poi, risposta);
            if (poi == MsgStampaNonDisponibile)
                copione->Messaggio(poi, risposta);
            clic(t.RadioGroup1->Voce(0));
            digita(t.EditNomeReport, nome);
        });
    };
    avanzata("ESISTE");
    ASSERT_EQ(s.chiamate, 1);
    EXPECT_EQ(s.richiesta.Tipo, 0);
    EXPECT_EQ(s.richiesta.Progetto, inst.bin + "Report/ESISTE.lst");
    EXPECT_FALSE(s.richiesta.GeneraProgetto);
    EXPECT_EQ(s.richiesta.Finestra, f.get());
    EXPECT_NE(s.richiesta.Opzioni, nullptr);

    avanzata("MANCA", MsgReportLstMancante, mrNo);
    EXPECT_EQ(s.chiamate, 1);

    avanzata("MANCA", MsgReportLstMancante, mrYes);
    ASSERT_EQ(s.chiamate, 2);
    EXPECT_EQ(s.richiesta.Progetto, FileProgettoGenerato());
    EXPECT_TRUE(s.richiesta.GeneraProgetto);

    // without a name the generated project is written only while it is stale
    f->UltimaStampa().ProgettoReportAttuale = false;
    avanzata("");
    EXPECT_TRUE(s.richiesta.GeneraProgetto);
    f->UltimaStampa().ProgettoReportAttuale = true;
    avanzata("");
    EXPECT_FALSE(s.richiesta.GeneraProgetto);
    EXPECT_EQ(s.chiamate, 4);
    // another kind makes it stale
    stampaTesto(*f, 50, true);
    EXPECT_FALSE(f->UltimaStampa().ProgettoReportAttuale);
    EXPECT_EQ(f->UltimaStampa().TipoUltimoProgetto, 1);
    EXPECT_TRUE(s.richiesta.GeneraProgetto);
    EXPECT_EQ(s.richiesta.Progetto, FileProgettoGenerato());

    // until the renderer is there the print says so, after the tables are written
    StampaRispostaQuery() = nullptr;
    stampaTesto(*f, 50, true, false, MsgStampaNonDisponibile);
    TabellaParadox righe;
    righe.Apri(inst.temp + "STAMPE/TEXT/RIGHET/RIGHET.DB");
    EXPECT_EQ(righe.RecordCount(), 50);
    f->UltimaStampa().ProgettoReportAttuale = false;
    avanzata("", MsgStampaNonDisponibile);
    // nothing generated, nothing marked
    EXPECT_FALSE(f->UltimaStampa().ProgettoReportAttuale);
}

// An empty bin folder, or the old Windows folder, is the program's folder,
// not the folder the process happens to be in; both windows.
TEST_F(StampaQuery, CartellaBinMancanteEQuellaDelProgramma)
{
    ASSERT_NE(QDir::currentPath() + "/", CartellaProgramma());
    for (const QString &bin : {QString(), QString("C:\\WINDOWS"), QString("c:\\windows\\")}) {
        SCOPED_TRACE(bin.toStdString());
        auto f = finestra("QSTAMPA");
        esegui(*f);
        f->Impostazioni().CartellaBin = bin;
        stampa(
            *f, [&](TTitStForm &t) { EXPECT_EQ(t.CartellaReport, CartellaProgramma() + "Report"); },
            [](TTitStForm &t) -> QAbstractButton * { return t.CancelBtn; });
        EXPECT_EQ(f->Impostazioni().CartellaBin, CartellaProgramma());
    }
}

// Pages of RIGHET row by row at their boundaries, TESTATT one row a page.
TEST_F(StampaQuery, PagineConESenzaNumerazione)
{
    auto f = finestra("QPAGINE");
    Stampata &s = registra();
    // N as wide as the answer's largest number, NOME as its name (4)
    int largoN = 2;
    auto dato = [&](int i) {
        return "|" + pad(QString::number(i), largoN) + "|" + pad("N" + QString::number(i), 4) + "|";
    };
    auto dati = [&](int da, int a) {
        QStringList l;
        for (int i = da; i <= a; ++i)
            l << dato(i);
        return l;
    };
    auto titoli = [&] { return "|" + pad("N", largoN) + "|NOME|"; };
    auto testata = [&] {
        return QStringList{"Ditta: " + inst.ditta + " Tabella: QPAGINE  Data: " + oggi(), "", "", titoli(),
                           QString(titoli().size(), '-')};
    };

    // 50 lines with numbering: 43 data rows a page, the 44th opens page 2
    esegui(*f);
    stampaTesto(*f, 50, true);
    EXPECT_EQ(s.pagine, QStringList({"1", "2"}));
    EXPECT_EQ(s.righe, Pagine(testata(), 50, true).Pagina(dati(1, 43)).Pagina(dati(44, 44), true).Righe());
    EXPECT_EQ(s.righe[47], "1/48:" + dato(43));
    EXPECT_EQ(s.righe[48], "1/49:" + QString(titoli().size(), '-'));
    EXPECT_EQ(s.righe[49], "1/50:Pagina N° 1");
    EXPECT_EQ(s.righe[55], "2/6:" + dato(44));
    EXPECT_EQ(s.righe.last(), "2/50:Pagina N° 2");
    EXPECT_EQ(s.fileTestata, inst.temp + "STAMPE/TEXT/TESTATT/TESTATT.DB");
    EXPECT_EQ(s.fileRighe, inst.temp + "STAMPE/TEXT/RIGHET/RIGHET.DB");
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));

    struct Caso {
        int righe, ultimo;
        bool numera;
        std::vector<std::pair<int, int>> pagine;
    } casi[] = {
        // 8 lines with numbering: one data row a page
        {8, 2, true, {{1, 1}, {2, 2}}},
        // 10 lines: three data rows a page; a full last page keeps its foot, no frame
        {10, 12, true, {{1, 3}, {4, 6}, {7, 9}, {10, 12}}},
        {10, 13, true, {{1, 3}, {4, 6}, {7, 9}, {10, 12}, {13, 13}}},
        // without numbering a page holds its lines and no foot
        {10, 12, false, {{1, 5}, {6, 10}, {11, 12}}},
        {6, 2, false, {{1, 1}, {2, 2}}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(
            QStringLiteral("%1 righe, fino a %2, numerate %3").arg(c.righe).arg(c.ultimo).arg(c.numera).toStdString());
        esegui(*f, "N", QStringLiteral("(N <= %1)").arg(c.ultimo));
        largoN = int(QString::number(c.ultimo).size());
        stampaTesto(*f, c.righe, c.numera);
        Pagine attese(testata(), c.righe, c.numera);
        QStringList pagine;
        for (size_t p = 0; p < c.pagine.size(); ++p) {
            attese.Pagina(dati(c.pagine[p].first, c.pagine[p].second), p + 1 == c.pagine.size());
            pagine << QString::number(p + 1);
        }
        EXPECT_EQ(s.righe, attese.Righe());
        EXPECT_EQ(s.pagine, pagine);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    }
}

// An empty answer still has its page: header, frame rows and foot; with
// totals the dash row and a blank totals row.
TEST_F(StampaQuery, RispostaVuota)
{
    auto f = finestra("QPAGINE");
    Stampata &s = registra();
    esegui(*f, "N", "(N < 0)");
    // no values: each column as wide as its name
    const QString titoli = "|N|NOME|";
    const QStringList testata{"Ditta: " + inst.ditta + " Tabella: QPAGINE  Data: " + oggi(), "", "", titoli,
                              QString(titoli.size(), '-')};
    stampaTesto(*f, 10, true);
    EXPECT_EQ(s.righe, Pagine(testata, 10, true).Pagina({}, true).Righe());
    EXPECT_EQ(s.righe.size(), 10);

    f->Motore()->ImpostaCodice(0, 10); // N totalled
    stampaTesto(*f, 10, false);
    const QString vuota = "| |    |";
    EXPECT_EQ(s.righe, Pagine(testata, 10, false).Pagina({testata[4], vuota}, true).Righe());
}

// Amounts print to the cent rounded half away from zero from the value their
// column holds, cells and totals: through a double 1,005 printed 1,00, 2,675
// printed 2,67, and the total 1,005 + 1,2 + 0,1 printed 2,30; an 18-digit
// NUMERIC lost its last digits (12345678901234,565 printed ...,56) and its total drifted.
TEST_F(StampaQuery, ImportiAlCentesimo)
{
    inst.SQLArchivio("CREATE TABLE QCENT (N INTEGER NOT NULL PRIMARY KEY, AMMONTARE NUMERIC(15,3))");
    inst.SQLArchivio("CREATE TABLE QCENT4 (N INTEGER NOT NULL PRIMARY KEY, AMMONTARE NUMERIC(18,4))");
    struct Caso {
        const char *tabella, *valori, *celle, *totale, *totaleEsatto;
    };
    for (const Caso &c : {Caso{"QCENT", "1.005 1.2 0.1", "1,01 1,20 0,10", "2,31", "2,305"},
                          Caso{"QCENT", "2.675", "2,68", "2,68", "2,675"},
                          Caso{"QCENT", "-1.005 -0.2", "-1,01 -0,20", "-1,21", "-1,205"},
                          Caso{"QCENT4", "12345678901234.565 0.1 0.2 0.0049", "12.345.678.901.234,57 0,10 0,20 0,00",
                               "12.345.678.901.234,87", "12345678901234,8699"}}) {
        SCOPED_TRACE(c.valori);
        inst.SQLArchivio(QStringLiteral("DELETE FROM %1").arg(c.tabella));
        const QStringList valori = QString(c.valori).split(' ');
        for (int i = 0; i < valori.size(); ++i)
            inst.SQLArchivio(QStringLiteral("INSERT INTO %1 VALUES (%2, %3)").arg(c.tabella).arg(i + 1).arg(valori[i]));
        auto f = finestra(c.tabella);
        Stampata &s = registra();
        esegui(*f);
        f->Motore()->ImpostaCodice(f->IndiceCampoRisposta("AMMONTARE"), 11); // totalled, amounts
        stampaTesto(*f, 20, false);
        // the title line, then a line per record, the dashes and the totals
        ASSERT_GE(s.righe.size(), 5 + valori.size() + 2);
        QStringList celle;
        for (int i = 5; i < 5 + valori.size(); ++i)
            celle << s.righe[i].section(':', 1).section('|', 2, 2).trimmed();
        EXPECT_EQ(celle.join(' '), c.celle);
        EXPECT_EQ(s.righe[5 + valori.size() + 1].section(':', 1).section('|', 2, 2).trimmed(), c.totale);
        EXPECT_EQ(f->UltimaStampa().TotaliCampo[size_t(f->IndiceCampoRisposta("AMMONTARE"))],
                  *Importo::DaTesto(c.totaleEsatto));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    }
}

// A line stops at 137 characters and is kept as 136; the cells beyond are
// dropped; a field named longer than its width is as wide as its name.
TEST_F(StampaQuery, RigheLargheETitoliLunghi)
{
    QString colonne, valori;
    for (int i = 1; i <= 9; ++i) {
        colonne += QStringLiteral("%1C%2 VARCHAR(20)").arg(i > 1 ? ", " : "").arg(i);
        valori += QStringLiteral("%1'%2'").arg(i > 1 ? ", " : "").arg(QString(20, QChar('a' + i)));
    }
    inst.SQLArchivio("CREATE TABLE QLARGA (" + colonne + ")");
    inst.SQLArchivio("INSERT INTO QLARGA VALUES (" + valori + ")");
    auto f = finestra("QLARGA");
    Stampata &s = registra();
    esegui(*f);
    // the user is told which columns the lines cannot hold
    stampaTesto(*f, 10, true, false,
                "Attenzione: le colonne C8, C9 non entrano nella larghezza della pagina e non saranno stampate.\r\n"
                "Per stamparle nascondere (F3) le colonne che non servono.");
    QString atteso = "|";
    for (int i = 1; i <= 6; ++i)
        atteso += QString(20, QChar('a' + i)) + "|";
    // 127 characters so far: the seventh cell gets 9 of its 20, and its "|" falls off at 136
    atteso += QString(9, QChar('a' + 7));
    ASSERT_EQ(atteso.size(), 136);
    ASSERT_GE(s.righe.size(), 6);
    EXPECT_EQ(s.righe[5], "1/6:" + atteso);
    EXPECT_EQ(s.righe[4], "1/5:" + QString(136, '-'));
    EXPECT_TRUE(s.righe[3].startsWith("1/4:|C1" + QString(18, ' ') + "|C2"));
    EXPECT_EQ(s.righe[3].size(), 4 + 136);
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
}

// Memos over several rows (extended memos on), their tags otherwise; the
// numbers by their grouping and the totals added once a record.
TEST_F(StampaQuery, MemoSuPiuRigheETotali)
{
    auto f = finestra("QSTAMPA");
    Stampata &s = registra();
    esegui(*f);
    TMotoreQuery *m = f->Motore();
    m->ImpostaCodice(f->IndiceCampoRisposta("PREZZO"), 11);   // totalled, amounts
    m->ImpostaCodice(f->IndiceCampoRisposta("IMPORTO"), 10);  // totalled, plain
    m->ImpostaCodice(f->IndiceCampoRisposta("QUANTITA"), 12); // totalled, grouped without decimals
    // CODICE, COGNOME and DESCRIZIONE1 hidden: the rest fits in a line
    for (const char *campo : {"CODICE", "COGNOME"})
        Parte<QTableView>(f, "DBGrid2")->setColumnHidden(f->IndiceCampoRisposta(campo), true);
    // widths by what the columns show, not by the fields: DESCRIZIONE1 12, IMPORTO 7 and QUANTITA 8 (their
    // names), PREZZO 8 (its amounts); NOTE 10 and ALTRE 10, the memos' fields, at which they wrap.
    // QUANTITA is an integer: its grouping does not format it
    const QString vuote = "|" + pad("", 12) + "|" + pad("", 8) + "|" + pad("", 7) + "|" + pad("", 8) + "|";
    stampaTesto(*f, 20, true, true);
    ASSERT_EQ(s.righe.size(), 20);
    QString cornice = s.righe[3].section(':', 1);
    for (QChar &c : cornice)
        if (c != '|')
            c = ' ';
    QStringList corpo;
    for (int i = 5; i < 15; ++i)
        corpo << s.righe[i].section(':', 1);
    EXPECT_EQ(corpo, QStringList({
                         "|" + pad("AB", 12) + "|" + pad("1.234,50", 8) + "|" + pad("1234,25", 7) + "|" + pad("3", 8) +
                             "|" + pad("riga1", 10) + "|" + pad("a1", 10) + "|",
                         vuote + pad("riga2", 10) + "|" + pad("a2", 10) + "|",
                         vuote + pad("riga3", 10) + "|" + pad("a3", 10) + "|",
                         vuote + pad("", 10) + "|" + pad("a4", 10) + "|",
                         vuote + pad("", 10) + "|" + pad("a5", 10) + "|",
                         "|" + pad("CD", 12) + "|" + pad("    0,50", 8) + "|" + pad("10", 7) + "|" + pad("4", 8) + "|" +
                             pad("", 10) + "|" + pad("", 10) + "|",
                         QString(s.righe[4].section(':', 1)),
                         // the totals: amounts right-aligned, the others whole numbers
                         "|" + pad("", 12) + "|" + pad("1.235,00", 8) + "|" + pad("1.244", 7) + "|" + pad("7", 8) +
                             "|" + pad("", 10) + "|" + pad("", 10) + "|",
                         cornice,
                         cornice,
                     }));
    EXPECT_EQ(f->UltimaStampa().TotaliCampo[size_t(f->IndiceCampoRisposta("PREZZO"))], Importo::DaInteri(1235));
    EXPECT_EQ(f->UltimaStampa().TotaliCampo[size_t(f->IndiceCampoRisposta("QUANTITA"))], Importo::DaInteri(7));

    // memos off: one row a record, the tag in capitals when the memo holds text
    stampaTesto(*f, 20, true, false);
    ASSERT_GE(s.righe.size(), 7);
    EXPECT_TRUE(s.righe[5].endsWith("|" + pad("(MEMO)", 10) + "|" + pad("(MEMO)", 10) + "|"))
        << s.righe[5].toStdString();
    EXPECT_TRUE(s.righe[6].endsWith("|" + pad("(Memo)", 10) + "|" + pad("(Memo)", 10) + "|"))
        << s.righe[6].toStdString();
    EXPECT_EQ(s.righe[7], "1/8:" + s.righe[4].section(':', 1));
}

// The one-record view prints its rows: field names and values.
TEST_F(StampaQuery, VistaUnRecord)
{
    auto f = finestra("QSTAMPA");
    Stampata &s = registra();
    esegui(*f, "CODICE", "(CODICE = '2')");
    clic(Parte<QPushButton>(f, "ButtonCappotta"));
    ASSERT_TRUE(f->VistaUnRecord());
    stampaTesto(*f, 30, false);
    // the value column at least 45 wide
    EXPECT_EQ(f->UltimaStampa().LunghezzaMassimaDato, 45);
    ASSERT_GE(s.righe.size(), 8);
    EXPECT_EQ(s.righe[3], "1/4:|" + pad("NomeCampo", 27) + "|" + pad("Dato", 45) + "|");
    EXPECT_EQ(s.righe[5], "1/6:|" + pad("CODICE", 27) + "|" + pad("2", 45) + "|");
    EXPECT_EQ(s.righe[6], "1/7:|" + pad("COGNOME", 27) + "|" + pad("D'AMICO", 45) + "|");
    clic(Parte<QPushButton>(f, "ButtonChiudi1"));
}

// A work table another window holds: the print takes a numbered copy and
// deletes it at its end; a folder that cannot be made stops the print whole.
TEST_F(StampaQuery, TabelleOccupateOCartellaImpossibile)
{
    auto f = finestra("QPAGINE");
    Stampata &s = registra();
    esegui(*f);
    stampaTesto(*f, 50, true);
    const QString testata = inst.temp + "STAMPE/TEXT/TESTATT/TESTATT.DB";
    {
        TabellaParadox altra;
        ASSERT_TRUE(altra.ApriEsclusivaSeLibera(testata));
        stampaTesto(*f, 10, true);
        EXPECT_EQ(s.fileTestata, inst.temp + "STAMPE/TEXT/TESTATT/TESTA01.DB");
        EXPECT_EQ(s.fileRighe, inst.temp + "STAMPE/TEXT/RIGHET/RIGHET.DB");
        EXPECT_EQ(s.pagine.size(), 15);
        EXPECT_FALSE(QFile::exists(s.fileTestata));
        // the standard table kept the last print's pages
        EXPECT_EQ(altra.RecordCount(), 2);
    }
    TabellaParadox righe;
    righe.Apri(inst.temp + "STAMPE/TEXT/RIGHET/RIGHET.DB");
    EXPECT_EQ(righe.RecordCount(), 150);
    righe.Chiudi();

    // STAMPE a file: no table can be made; the renderer is not asked
    ASSERT_TRUE(QDir(inst.temp + "STAMPE").removeRecursively());
    QFile(inst.temp + "STAMPE").open(QIODevice::WriteOnly);
    const int chiamate = s.chiamate;
    stampa(*f, [&](TTitStForm &t) {
        copione->MessaggioCon("Impossibile scrivere le tabelle di stampa:\r\n");
        clic(t.RadioGroup1->Voce(2));
    });
    EXPECT_EQ(s.chiamate, chiamate);
}

// The window's parameters: the company parameters of its user when it holds
// a context of its own, else the INI; keys with blanks as written. The print
// options always go to the INI.
TEST_F(StampaQuery, DoppioArchivioDeiParametri)
{
    {
        auto f = finestra("QSTAMPA");
        ASSERT_FALSE(f->ParametriUtente());
        EXPECT_EQ(LeggiParametroQuery(*f, IniQuery::StampaMemoEstesi), "No");
        EXPECT_EQ(LeggiParametroQuery(*f, IniQuery::DirectoryExportQuery), "");
        EXPECT_TRUE(ScriviParametroQuery(*f, IniQuery::DirectoryExportQuery.Nome, "/export query/"));
        EXPECT_TRUE(ScriviParametroQuery(*f, IniQuery::StampaMemoEstesiTag.Nome, "<BR>"));
        EXPECT_EQ(LeggiParametroQuery(*f, IniQuery::DirectoryExportQuery), "/export query/");
        EXPECT_EQ(LeggiParametroQuery(*f, "Directory export Query"), "/export query/");
        EXPECT_TRUE(testoIni().contains("\r\nDirectory export Query=/export query/\r\nStampaMemoEstesiTag=<BR>\r\n"));
    }
    const QString utenti = inst.host + "user/user.fdb";
    auto conta = [&](const QString &parametro) {
        return ContaRighe(utenti, "SELECT * FROM TABPLIMBAR WHERE UTENTE='1' AND INTESTAZIONE='" + dm->TabX()->Ditta() +
                                      "' AND PARAMETRO='" + parametro + "'");
    };
    auto f = finestra("QSTAMPA", 1);
    ASSERT_TRUE(f->ParametriUtente());
    // the context's parameters, not the INI's
    EXPECT_EQ(LeggiParametroQuery(*f, IniQuery::DirectoryExportQuery), "");
    EXPECT_EQ(LeggiParametroQuery(*f, IniQuery::DirectoryBin), inst.bin);
    const QByteArray prima = testoIni();
    ScriviParametroQuery(*f, IniQuery::ProgrammaRiferimentoExcel.Nome, "/usr/bin/foglio");
    ScriviParametroQuery(*f, IniQuery::ProgrammaRiferimentoExcel.Nome, "/usr/bin/altro foglio");
    EXPECT_EQ(conta("Programma riferimento Excel"), 1);
    EXPECT_EQ(LeggiParametroQuery(*f, IniQuery::ProgrammaRiferimentoExcel), "/usr/bin/altro foglio");
    EXPECT_EQ(LeggiParametroQuery(*f, "Programma riferimento Excel"), "/usr/bin/altro foglio");
    EXPECT_EQ(testoIni(), prima);

    // the print options of this window go to the INI all the same
    esegui(*f);
    registra();
    stampaTesto(*f, 40, true);
    EXPECT_EQ(IniFile(ini()).ReadString(inst.ditta, "RigheStampaQuery"), "40");
    EXPECT_EQ(conta("RigheStampaQuery"), 0);
}

// An INI that cannot be written is told; the print goes on with the options given.
TEST_F(StampaQuery, IniNonScrivibile)
{
    ASSERT_TRUE(QDir().mkpath(ini())); // a folder where the file should be
    auto f = finestra("QPAGINE");
    Stampata &s = registra();
    esegui(*f, "N", "(N <= 3)");
    stampa(*f, [&](TTitStForm &t) {
        copione->Messaggio("Attenzione: impossibile salvare le opzioni di stampa nel file " + ini());
        clic(t.RadioGroup1->Voce(1));
        digita(t.EditNumeroRigheStQuery, "9");
    });
    ASSERT_EQ(s.chiamate, 1);
    // 9 lines a page: two data rows each
    EXPECT_EQ(s.pagine, QStringList({"1", "2"}));
    EXPECT_EQ(s.righe.size(), 18);
}

// The window opened through its entry for a user prints as well: its "&Stampa"
// runs the whole flow.
TEST_F(StampaQuery, DallaFinestraApertaDallaVoce)
{
    Stampata &s = registra();
    bool aperta = false;
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        aperta = true;
        auto *f = static_cast<TIBLQueryForm *>(d);
        f->show();
        EXPECT_TRUE(f->ParametriUtente());
        esegui(*f, "N", "(N = 7)");
        stampa(*f, [&](TTitStForm &t) {
            clic(t.RadioGroup1->Voce(2));
            digita(t.EditNumeroRigheStQuery, "8");
        });
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
        return int(mrOk);
    });
    ApriQueryIBConnessione("QPAGINE", dm->TabX()->IBTransaction1(), dm->TabX()->IBDatabase1(), inst.bin, inst.temp,
                           inst.ditta, false, {}, 1);
    EXPECT_TRUE(aperta);
    ASSERT_EQ(s.chiamate, 1);
    EXPECT_EQ(s.richiesta.Tipo, 2);
    EXPECT_EQ(s.richiesta.Progetto, inst.bin + "report/TEXT.rpt");
    EXPECT_EQ(s.righe.size(), 8);
    // N as wide as its name and value, NOME as its name
    EXPECT_EQ(s.righe[5], "1/6:|7|" + pad("N7", 4) + "|");
}

// ---------------------------------------------------------------- the Paradox window

class StampaParadox : public StampaQuery {
protected:
    void SetUp() override
    {
        StampaQuery::SetUp();
        TabellaParadox::SetAttesaBlocco(200);
        cartella_ = inst.host + "PX/";
        QDir().mkpath(cartella_);
        std::vector<std::vector<QVariant>> righe;
        righe.push_back({"A1", "Prima", 10.5, 2, "uno due tre quattro cinque sei", QVariant()});
        righe.push_back({"A2", "Seconda", 1.25, 3, QVariant(), QVariant()});
        TabellaParadox::Crea(cartella_ + "PXSTAMPA.DB",
                             {{"Codice", TipoCampoParadox::Alfa, 5},
                              {"Descrizione", TipoCampoParadox::Alfa, 20},
                              {"Importo", TipoCampoParadox::Numero, 0},
                              {"Quantita", TipoCampoParadox::Breve, 0},
                              {"Note", TipoCampoParadox::Memo, 10},
                              {"Dati", TipoCampoParadox::Blob, 10}},
                             1, righe);
        tabella_.Apri(cartella_ + "PXSTAMPA.DB");
    }
    QString cartella_;
    TabellaParadox tabella_;
};

// The Paradox window prints its memo in full and its blob as a tag; its
// dialog keeps its own font; its bin folder falls back the same way.
TEST_F(StampaParadox, MemoEBlobEFontDelDialogo)
{
    TQelQueryForm f(nullptr, &tabella_, inst.temp, inst.bin, inst.ditta);
    f.show();
    Stampata &s = registra();
    esegui(f);
    f.Motore()->ImpostaCodice(f.IndiceCampoRisposta("Importo"), 11);
    f.Motore()->ImpostaCodice(f.IndiceCampoRisposta("Quantita"), 10);
    stampa(f, [&](TTitStForm &t) {
        EXPECT_FALSE(t.font().bold());
        EXPECT_EQ(t.EditTitolo->text(), "Ditta: " + inst.ditta + " Tabella: PXSTAMPA.DB  Data: " + oggi());
        clic(t.RadioGroup1->Voce(2));
        digita(t.EditNumeroRigheStQuery, "20");
        clic(t.CheckStampaMemoEstesi);
    });
    ASSERT_EQ(s.chiamate, 1);
    EXPECT_EQ(s.richiesta.Tipo, 2);
    EXPECT_EQ(s.richiesta.Progetto, inst.bin + "report/TEXT.rpt");
    // each column as wide as its name or its texts: Codice 6, Descrizione 11, Importo 7, Quantita 8 (their
    // names), Dati 6 (its tag); Note 10, the memo's field, at which it wraps
    const QString vuote = "|" + pad("", 6) + "|" + pad("", 11) + "|" + pad("", 7) + "|" + pad("", 8) + "|";
    QStringList corpo;
    for (int i = 5; i < 12 && i < s.righe.size(); ++i)
        corpo << s.righe[i].section(':', 1);
    EXPECT_EQ(corpo, QStringList({
                         "|" + pad("A1", 6) + "|" + pad("Prima", 11) + "|" + pad("  10,50", 7) + "|" + pad("2", 8) +
                             "|" + pad("uno due", 10) + "|" + pad("(Blob)", 6) + "|",
                         vuote + pad("tre", 10) + "|" + pad("", 6) + "|",
                         vuote + pad("quattro", 10) + "|" + pad("", 6) + "|",
                         vuote + pad("cinque sei", 10) + "|" + pad("", 6) + "|",
                         "|" + pad("A2", 6) + "|" + pad("Seconda", 11) + "|" + pad("   1,25", 7) + "|" + pad("3", 8) +
                             "|" + pad("", 10) + "|" + pad("(Blob)", 6) + "|",
                         QString(s.righe[4].section(':', 1)),
                         "|" + pad("", 6) + "|" + pad("", 11) + "|" + pad("  11,75", 7) + "|" + pad("5", 8) + "|" +
                             pad("", 10) + "|" + pad("", 6) + "|",
                     }));

    // an empty bin folder is the program's here too
    f.Impostazioni().CartellaBin.clear();
    stampa(
        f, [&](TTitStForm &t) { EXPECT_EQ(t.CartellaReport, CartellaProgramma() + "Report"); },
        [](TTitStForm &t) -> QAbstractButton * { return t.CancelBtn; });
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    clic(Parte<QPushButton>(f, "ButtonChiudi"));
}

} // namespace

// ---------------------------------------------------------------- the staff's own files

// Two members of staff print the same query on one machine, each with a home
// of their own, from a program folder made read-only, a bin folder and a
// temporary folder shared by all (open to all, as the clinic's): each keeps
// its print options, the generated project and the text print's tables in its
// own folders, and nothing is written in the program's folder nor in the
// shared ones, where one account's file would be in the way of the other's.
TEST_F(StampaQuery, DueAccountConCartellaProgrammaInSolaLettura)
{
    // the print library in the program's folder, as installed
    ASSERT_TRUE(QFile::copy(QStringLiteral(CURAVEL_BUILD_DIR) + "/libPlevon.so", inst.host + "libPlevon.so"));
    const QString bin = inst.bin + "comune/";
    ASSERT_TRUE(QDir().mkpath(bin + "Report"));
    const QString temporanea = inst.temp + "comune/";
    ASSERT_TRUE(QDir().mkpath(temporanea));
    ASSERT_EQ(::chmod(QFile::encodeName(temporanea).constData(), 01777), 0);
    const QDir::Filters tutto = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    const QStringList programma = QDir(inst.host).entryList(tutto);
    ASSERT_TRUE(QFile::setPermissions(inst.host, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME"), cache = qgetenv("XDG_CACHE_HOME");
    for (const char *account : {"anna", "luca"}) {
        SCOPED_TRACE(account);
        // the account's session: its home, no folder of its own named
        const QString casa = inst.dir.path() + "/home/" + account;
        ASSERT_TRUE(QDir().mkpath(casa));
        qputenv("HOME", QFile::encodeName(casa));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
        const QString pdf = casa + "/query.pdf";
        InstallaStampaRispostaQuery();
        auto f = std::make_unique<TIBLQueryForm>(nullptr, "QPAGINE", bin, temporanea, inst.ditta,
                                                 dm->TabX()->IBDatabase1(), 0);
        f->show();
        esegui(*f);
        stampa(*f, [&](TTitStForm &t) {
            EXPECT_EQ(t.TipoReport(), int(TTitStForm::TipoAvanzato));
            copione->Modale("OpzioniStampaLista", [&](QDialog *o) {
                o->findChild<QRadioButton *>("RadioPDF")->setChecked(true);
                o->findChild<QLineEdit *>("EditFilePDF")->setText(pdf);
                return int(QDialog::Accepted);
            });
        });
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(QFile::exists(casa + "/.config/curavel/plimbar.ini"));
        EXPECT_EQ(IniFile(casa + "/.config/curavel/plimbar.ini").ReadString(inst.ditta, "TipoStampa"), "0");
        EXPECT_TRUE(QFile::exists(casa + "/.cache/curavel/RVMTemp.lst"));
        // the text print's tables
        Stampata &testo = registra();
        stampaTesto(*f, 50, true);
        EXPECT_TRUE(testo.fileTestata.startsWith(casa + "/.cache/curavel/")) << testo.fileTestata.toStdString();
        EXPECT_TRUE(testo.fileRighe.startsWith(casa + "/.cache/curavel/")) << testo.fileRighe.toStdString();
        f.reset();
    }
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_CACHE_HOME", cache);
    QFile::setPermissions(inst.host, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(inst.host).entryList(tutto), programma);
    EXPECT_EQ(QDir(bin + "Report").entryList(tutto), QStringList());
    EXPECT_EQ(QDir(temporanea).entryList(tutto), QStringList());
}
