// The demo's prints as the README shows them, drawn by the real report
// library into PDFs and read back: estimate 00090 adds up to its total with
// its stamp, the three prints of a therapy plan give one total, the day's
// print keeps names and codes whole and gives no room to professionals with
// nothing that day, and a query of two columns prints both on a portrait page.
#include <QAbstractButton>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <gtest/gtest.h>
#include <map>

#include "../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "PartiQuery.h"
#include "agenda/StApp1Form.h"
#include "clinical/StTerapieForm.h"
#include "document_data/TipiDocumento.h"
#include "document_output/StFattureForm.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/Importo.h"
#include "platform/InterfacceLibrerie.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/ProgettoRisposta.h"
#include "query/QueryForm.h"
#include "query/StampaListe.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The ellipsis a cell's text ends with when it is cut.
const QString Tagliato = QStringLiteral("…");

class StampeDemo : public ConCopione {
protected:
    Installazione inst;

    void SetUp() override
    {
        inst.CaricaDemo();
        FormatiLibreria().ImpostaFormatiLibreria();
        ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
        QDir().mkpath(inst.bin + "Report");
        for (const char *p : {"commt3.lst", "Terapie.LST", "Terapie2.LST", "Terapie3.LST", "StApp1Gio.LST"})
            ASSERT_TRUE(QFile::copy(FileCompilato(QString("Report/") + p), inst.bin + "Report/" + p)) << p;
    }

    // A project drawn over two print tables into a PDF: the text of each page.
    QStringList stampa(const QString &progetto, const QString &titolo, const QString &testate, const QString &righe)
    {
        const QString file = inst.temp + QFileInfo(progetto).completeBaseName() + ".pdf";
        QFile::remove(file);
        ScritturaRVM w;
        w.Apri("RVMForm")
            .Elemento("ParametroArchivio", "Archivio Curavel")
            .Elemento("NomeReport", progetto)
            .Elemento("TitoloStampa", titolo)
            .Elemento("PercorsoTemporaneo", inst.temp)
            .Elemento("NascondiOpzioniPrint", 1)
            .Elemento("TabellaTestate", testate)
            .Elemento("TabellaRighe", righe)
            .Elemento("GeneraPDFStorico", 1)
            .Elemento("FilePDFStorico", file)
            .Chiudi("RVMForm");
        {
            LibreriaPerChiamata lib(QString::fromLatin1(LibreriaStampe));
            auto chiama = reinterpret_cast<FunzShowPlevon11UniFormD>(lib.Funzione("ShowPlevon11UniFormD"));
            if (!chiama) {
                ADD_FAILURE() << "libreria non caricata";
                return {};
            }
            char errore[512] = "";
            EXPECT_EQ(chiama(1, 0, w.Testo().toUtf8().constData(), errore, sizeof errore), 0) << errore;
        }
        if (qEnvironmentVariableIsSet("CURAVEL_SCHERMATE"))
            QFile::copy(file, qEnvironmentVariable("CURAVEL_SCHERMATE") + "/" + QFileInfo(file).fileName());
        QStringList pagine = TestoPDF(file).split('\f');
        if (!pagine.isEmpty() && pagine.last().trimmed().isEmpty())
            pagine.removeLast();
        return pagine;
    }

    QStringList colonna(const QString &sql)
    {
        QStringList l;
        for (const QVariantList &r : LeggiRighe(inst.archivio, sql))
            l << r.value(0).toString();
        return l;
    }
};

Importo importo(const QVariant &v) { return v.isNull() ? Importo() : Importo::DaDouble(v.toDouble()); }

void contiene(const QString &testo, const QStringList &attesi, const QStringList &assenti = {})
{
    for (const QString &a : attesi)
        EXPECT_TRUE(testo.contains(a)) << a.toStdString() << "\n" << testo.toStdString();
    for (const QString &a : assenti)
        EXPECT_FALSE(testo.contains(a)) << a.toStdString() << "\n" << testo.toStdString();
}

} // namespace

// Estimate 00090 as its print window prints it in the basic mode: each
// group's subtotal of its rows, and on the closing page the services' sum,
// the stamp and the total they make, as the archive holds them.
TEST_F(StampeDemo, PreventivoCheTornaColBollo)
{
    const QString id = LeggiValore(inst.archivio, "SELECT ID FROM PREFATT WHERE NFATTURA='00090'").toString();
    ASSERT_FALSE(id.isEmpty());
    Importo servizi;
    QStringList subtotali;
    for (const QVariantList &r : LeggiRighe(inst.archivio, "SELECT SUM(IMPORTO) FROM PRERIGH WHERE IDFATTURA=" + id +
                                                               " GROUP BY CODICEGRUPPO")) {
        servizi += importo(r[0]);
        subtotali << importo(r[0]).FormattaMigliaia(2);
    }
    const QVariantList testa =
        LeggiRighe(inst.archivio, "SELECT TOTALEIMPORTI, FLAG1, TOTALEFATTURA FROM PREFATT WHERE ID=" + id).value(0);
    ASSERT_EQ(testa.size(), 3);
    const Importo bollo = importo(testa[1]);
    // the header holds what its rows and its stamp make
    EXPECT_EQ(importo(testa[0]), servizi);
    EXPECT_GT(bollo, Importo::DaDouble(0.01));
    EXPECT_EQ(importo(testa[2]), servizi + bollo);

    ContestoFinestra contesto(1);
    TStFattureForm f(nullptr, contesto.CellaDataModule, id, TipoPreFattura);
    ASSERT_TRUE(f.ModalitaBasic());
    ASSERT_TRUE(f.PopolaTabelle());
    const QStringList pagine = stampa(f.ProgettoReport(), "Stampa preventivo", f.TabellaTestate(), f.TabellaRighe());
    f.EliminaTabelle();
    ASSERT_GE(pagine.size(), 2);
    const QString corpo = pagine.mid(0, pagine.size() - 1).join('\f');
    contiene(corpo, subtotali);
    contiene(pagine.last(),
             {"Totale prestazioni", "€ " + servizi.FormattaMigliaia(2), "Imposta di bollo",
              "€ " + bollo.FormattaMigliaia(2), "Totale preventivo", "€ " + (servizi + bollo).FormattaMigliaia(2)});
}

// The three prints of plan 00001: every line with one amount (its own, else
// its price list's), one total in all three, professionals' names and the
// referral's number whole.
TEST_F(StampeDemo, TrePianiTerapiaUnTotale)
{
    const QString totale =
        importo(LeggiValore(inst.archivio,
                            "SELECT SUM(COALESCE(A.IMPORTOPERS, C.PREZZOUNITARIO)) FROM RIGHTER A "
                            "LEFT JOIN PROFAPP B ON A.PROFESSIONISTA=B.CODICE LEFT JOIN PRESTAZ C ON "
                            "B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA AND A.PRESTAZIONE=C.CODICEPRESTAZIONE "
                            "WHERE A.IDTERAPIA=1"))
            .FormattaMigliaia(2);
    // a line without its own amount counts its list's price
    ASSERT_NE(totale, importo(LeggiValore(inst.archivio, "SELECT SUM(IMPORTOPERS) FROM RIGHTER WHERE IDTERAPIA=1"))
                          .FormattaMigliaia(2));
    const QStringList professionisti = colonna("SELECT DISTINCT B.DESCRIZIONE FROM RIGHTER A JOIN PROFAPP B ON "
                                               "A.PROFESSIONISTA=B.CODICE WHERE A.IDTERAPIA=1");
    const QStringList prestazioni = colonna("SELECT DISTINCT PRESTAZIONE FROM RIGHTER WHERE IDTERAPIA=1");
    const QString impegnativa =
        LeggiValore(inst.archivio, "SELECT NUMEROIMPEGNATIVAA FROM TERAPIE WHERE ID=1").toString();
    ContestoFinestra contesto(1);
    for (int modo = 0; modo <= 2; ++modo) {
        SCOPED_TRACE(modo);
        TStTerapieForm s(nullptr, contesto.CellaDataModule, "1");
        s.SettaModalitaStampa(modo);
        // the demo's second print is the B layout: the other visits, then the physiotherapy
        ASSERT_TRUE(modo == 0 ? s.PopolaTabelleA() : modo == 1 ? s.PopolaTabelleB() : s.PopolaTabelleC());
        const QStringList pagine = stampa(s.ProgettoReport(), "Stampa terapie", s.TabellaTestate(), s.TabellaRighe());
        ASSERT_TRUE(s.SvuotaTabelle());
        s.EliminaTabelle();
        ASSERT_EQ(pagine.size(), modo == 1 ? 2 : 1);
        const QString testo = pagine.join('\f');
        // the total on the last page, the prestations' codes in full
        contiene(pagine.last(), {totale});
        contiene(testo, prestazioni, {Tagliato});
        if (modo != 1)
            contiene(testo, professionisti);
        if (modo == 0) {
            contiene(testo, {impegnativa, "Totali", "Totale"});
            // the summary is not numbered as the lines are: the lines' numbers go 1 to 4
            EXPECT_FALSE(testo.contains(QRegularExpression("\\n\\s*5\\s"))) << testo.toStdString();
        }
    }
}

// The day's print of the five professionals on today's sheets: all five
// named, those without a room that day too; every patient's name and service
// code whole; every time of their sheets there, the free ones too; the notes
// professional's notes each under its time and patient.
TEST_F(StampeDemo, GiornataConNomiECodiciInteri)
{
    const QDate oggi = QDate::currentDate();
    const QString giorno = oggi.toString("yyyy-MM-dd");
    auto prenotati = [&](const QString &campo) {
        return colonna(
            QStringLiteral("SELECT DISTINCT B.%1 FROM AGETEST A JOIN AGERIG B ON B.IDSCHEDA=A.ID "
                           "WHERE A.DATA='%2' AND B.CODICECLIENTE IS NOT NULL AND B.CODICEPRESTAZIONE IS NOT "
                           "NULL AND A.CODICEPROFESSIONISTA IN (SELECT TESTO FROM TABX WHERE NOME IN "
                           "('Prof1StApp','Prof2StApp','Prof3StApp','Prof4StApp','Prof5StApp'))")
                .arg(campo, giorno));
    };
    const QStringList nomi = prenotati("COGNOMENOME"), codici = prenotati("CODICEPRESTAZIONE");
    ASSERT_FALSE(nomi.isEmpty());
    const QStringList conSchede = colonna("SELECT DISTINCT CODICEPROFESSIONISTA FROM AGETEST WHERE DATA='" + giorno +
                                          "' AND CODICEPROFESSIONISTA IN (SELECT TESTO FROM TABX WHERE NOME LIKE "
                                          "'Prof_StApp')");
    const QStringList senza = colonna("SELECT TESTO FROM TABX WHERE NOME LIKE 'Prof_StApp' AND TESTO NOT IN "
                                      "(SELECT CODICEPROFESSIONISTA FROM AGETEST WHERE DATA='" +
                                      giorno + "') AND TESTO NOT IN (SELECT CODICEPROFESSIONISTA FROM SETTB)");
    ASSERT_FALSE(senza.isEmpty());

    ContestoFinestra contesto(1);
    TStApp1Form f(nullptr, contesto.CellaDataModule);
    f.RadioModoStampa->SetItemIndex(1);
    f.EditDataIniziale->setDate(oggi);
    ASSERT_TRUE(f.ControlliPreStampa());
    ASSERT_TRUE(f.CreaTabelleStampaModo2());
    ASSERT_TRUE(f.PopolaTabelleStampaModo2());
    const QStringList pagine =
        stampa(inst.bin + "Report/StApp1Gio.LST", "Stampa appuntamenti giornata", f.TabellaTestate, f.TabellaRighe);
    f.EliminaTabelle();
    ASSERT_FALSE(pagine.isEmpty());
    const QString testo = pagine.join('\f');
    contiene(testo, nomi + codici + conSchede + senza, QStringList{Tagliato});
    // the free rows of the sheets, at times nobody else has booked too
    const QStringList libere =
        colonna("SELECT DISTINCT SUBSTRING(CAST(B.ORA AS VARCHAR(13)) FROM 1 FOR 5) FROM AGETEST A JOIN AGERIG B ON "
                "B.IDSCHEDA=A.ID WHERE A.DATA='" +
                giorno +
                "' AND B.CODICECLIENTE IS NULL AND A.CODICEPROFESSIONISTA IN (SELECT TESTO FROM TABX WHERE NOME LIKE "
                "'Prof_StApp')");
    ASSERT_FALSE(libere.isEmpty());
    contiene(testo, libere);
    const QStringList note =
        colonna("SELECT SUBSTRING(CAST(B.ORA AS VARCHAR(13)) FROM 1 FOR 5) || ' ' || TRIM(B.COGNOMENOME) || ': ' || "
                "TRIM(B.NOTE) "
                "FROM AGETEST A JOIN AGERIG B ON B.IDSCHEDA=A.ID WHERE A.DATA='" +
                giorno +
                "' AND B.NOTE IS NOT NULL AND B.CODICECLIENTE IS NOT NULL AND B.CODICEPRESTAZIONE IS NOT NULL AND "
                "A.CODICEPROFESSIONISTA = (SELECT TESTO FROM TABX WHERE NOME = 'ProfNoteStApp')");
    ASSERT_FALSE(note.isEmpty());
    contiene(testo, QStringList{"Note di FISIO1:"} + note);

    // read back from the sheet: the names as large as the times beside them,
    // the width of the professionals with nothing that day given to the
    // names, and the first sheet filled down to its foot
    double altezza = 0;
    const std::vector<Parola> parole = ParolePDF(inst.temp + "StApp1Gio.pdf", &altezza);
    ASSERT_FALSE(parole.empty());
    double ore = 0, minimoNomi = 1e9, fondo = 0, piede = 0;
    QStringList parti;
    for (const QString &n : nomi)
        parti << n.split(' ', Qt::SkipEmptyParts);
    for (const Parola &w : parole) {
        if (w.pagina != 1)
            continue;
        if (QRegularExpression("^\\d\\d:\\d\\d$").match(w.testo).hasMatch())
            ore = std::max(ore, w.box.height());
        else if (parti.contains(w.testo))
            minimoNomi = std::min(minimoNomi, w.box.height());
        if (w.testo == "Pagina")
            piede = w.box.top();
        else if (!QRegularExpression("^\\d+$").match(w.testo).hasMatch())
            fondo = std::max(fondo, w.box.bottom());
    }
    ASSERT_GT(ore, 0);
    EXPECT_GE(minimoNomi, ore - 0.05);
    // the rows end right above the page's number
    EXPECT_LT(piede - fondo, altezza * 0.08) << fondo << " " << piede;
    // a professional's names column: from his code over it to the "Pr." on its right
    const auto colonnaNomi = [&](const QString &codice) {
        for (const Parola &w : parole)
            if (w.pagina == 1 && w.testo == codice) {
                double destra = 1e9;
                for (const Parola &pr : parole)
                    if (pr.pagina == 1 && pr.testo == "Pr." && pr.box.left() > w.box.left())
                        destra = std::min(destra, pr.box.left());
                return destra - w.box.left();
            }
        return -1.0;
    };
    const QStringList conAppuntamenti =
        colonna("SELECT DISTINCT A.CODICEPROFESSIONISTA FROM AGETEST A JOIN AGERIG B ON B.IDSCHEDA=A.ID WHERE "
                "A.DATA='" +
                giorno + "' AND B.CODICECLIENTE IS NOT NULL AND B.CODICEPRESTAZIONE IS NOT NULL");
    double piuStretta = 1e9;
    for (const QString &p : conAppuntamenti)
        piuStretta = std::min(piuStretta, colonnaNomi(p));
    for (const QString &p : colonna("SELECT TESTO FROM TABX WHERE NOME LIKE 'Prof_StApp'")) {
        if (conAppuntamenti.contains(p))
            continue;
        SCOPED_TRACE(p.toStdString());
        const double larga = colonnaNomi(p);
        EXPECT_GT(larga, 0);
        EXPECT_LT(larga, piuStretta * 0.6);
    }
}

// One professional's day (mod. 1) with phone and notes asked for: no room for
// a "PC" column none of the rows fills, and each row's phone and notes whole,
// on more lines where they need them.
TEST_F(StampeDemo, GiornataDiUnProfessionistaConNoteIntere)
{
    ASSERT_TRUE(QFile::copy(FileCompilato("Report/StAppPr.LST"), inst.bin + "Report/StAppPr.LST"));
    const QDate oggi = QDate::currentDate();
    const QString giorno = oggi.toString("yyyy-MM-dd");
    // a long note, as a receptionist writes one
    inst.SQLArchivio("UPDATE AGERIG B SET NOTE = 'Portare gli esami precedenti e la lettera del medico curante' "
                     "WHERE B.IDSCHEDA = (SELECT ID FROM AGETEST WHERE DATA='" +
                     giorno + "' AND CODICEPROFESSIONISTA='VERDI') AND B.CODICECLIENTE IS NOT NULL");
    inst.SQLArchivio("UPDATE AGERIG SET TIPOPRESTAZIONE = NULL");
    ContestoFinestra contesto(1);
    TStApp1Form f(nullptr, contesto.CellaDataModule);
    f.EditProfessionista->setText("VERDI");
    f.EditDataIniziale->setDate(oggi);
    f.RadioGroupTelefono->SetItemIndex(1);
    f.RadioGroupNote->SetItemIndex(1);
    ASSERT_TRUE(f.ControlliPreStampa());
    ASSERT_TRUE(f.CreaTabelleStampaModo1());
    ASSERT_TRUE(f.PopolaTabelleStampaModo1());
    const QStringList pagine =
        stampa(inst.bin + "Report/StAppPr.LST", "Stampa appuntamenti professionista", f.TabellaTestate, f.TabellaRighe);
    f.EliminaTabelle();
    ASSERT_FALSE(pagine.isEmpty());
    const QString testo = pagine.join('\f');
    // the words of the note, in order, wherever its lines break
    const QString parole = QString(testo).replace(QRegularExpression("\\s+"), " ");
    contiene(parole, {"Portare gli esami precedenti e la lettera"}, {Tagliato});
    EXPECT_FALSE(testo.contains(QRegularExpression("\\bPC\\b"))) << testo.toStdString();
}

// The README's first query: the clients' name and town only, printed on a
// portrait page through the generated project: both columns there, every
// name and town whole.
TEST_F(StampeDemo, QueryDiDueColonneSuPaginaVerticale)
{
    InstallaApritoriQuery();
    const QStringList nomi = colonna("SELECT RAGSOC FROM CLIENTI WHERE RAGSOC IS NOT NULL");
    const QStringList citta = colonna("SELECT DISTINCT CITTA FROM CLIENTI WHERE CITTA IS NOT NULL");
    const QString pdf = inst.temp + "query.pdf";
    ContestoFinestra contesto(1);
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        auto *f = static_cast<TIBLQueryForm *>(d);
        f->show();
        Parte<QPushButton>(f, "ButtonEseguiInterrogazione")->click();
        EXPECT_TRUE(f->RispostaAperta());
        for (int i = 0; i < int(f->CampiRisposta().size()); ++i) {
            const QString nome = f->CampiRisposta()[size_t(i)].Nome;
            Parte<QTableView>(f, "DBGrid2")->setColumnHidden(i, nome != "RAGSOC" && nome != "CITTA");
        }
        // nothing is left out of the page
        EXPECT_TRUE(ColonneFuoriPagina(DescriviStampa(*f, false, FontStampa{})).isEmpty());
        const QString progetto = FileProgettoGenerato();
        EXPECT_TRUE(CreaFileLSTAvanzato(*f, progetto, false, FontStampa{}));
        copione->Modale("OpzioniStampaLista", [&](QDialog *o) {
            o->findChild<QRadioButton *>("RadioPDF")->setChecked(true);
            o->findChild<QLineEdit *>("EditFilePDF")->setText(pdf);
            return int(QDialog::Accepted);
        });
        OpzioniStampaLista o;
        o.Titolo = QStringLiteral("Clienti");
        StampaReportLstAvanzato(*f, 512, progetto, o);
        return mrOk;
    });
    TTabXForm *t = *contesto.CellaTabX;
    ApriQueryIBConnessione("CLIENTI", t->IBTransaction1(), t->IBDatabase1(), inst.bin, inst.temp, inst.ditta, false, {},
                           0);
    VerificaCopione();
    ASSERT_TRUE(QFile::exists(pdf));
    contiene(TestoPDF(pdf), QStringList{"RAGSOC", "CITTA"} + nomi + citta);
}
