// The appointment prints driven from their window: the PDF of the real report
// library read back, the temporary tables as the print fills them, the
// requests, the checks and the choices kept.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "FinestraAgenda.h"
#include "Installazione.h"
#include "agenda/AgendaForm.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/StApp1Form.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

extern "C" int ShowStApp1FormX(int utente, int finestra);

namespace {

int pagine(const QString &pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(60000);
    for (const QString &riga : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (riga.startsWith("Pages:"))
            return riga.section(':', 1).trimmed().toInt();
    return -1;
}

class StApp1 : public ConContesto {
protected:
    std::unique_ptr<TStApp1Form> f;
    int tabx = 100;

    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        QDir().mkpath(inst.bin + "Report");
        for (const char *p : {"StAppPr.LST", "StApp1Pr.LST", "StApp1Gio.LST"})
            ASSERT_TRUE(QFile::copy(FileCompilato(QString("Report/") + p), inst.bin + "Report/" + p)) << p;
        for (const char *s : {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, CODICECOLLEGAMENTO) VALUES ('ROSSI', "
                              "'Dott. Mario Rossi', 30, 'ROSSI')",
                              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES "
                              "('ROSSI', 'VIS', 'Visita specialistica')",
                              "INSERT INTO STANZE (CODICE, DESCRIZIONE, LETTERAST) VALUES (1, 'Studio A', 'A')",
                              "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (12, 'Palestra')",
                              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'Rosso')",
                              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('W', 16777215, 'Bianco')"})
            inst.SQLArchivio(QString::fromUtf8(s));
        // Rossi on Monday, Tuesday and Wednesday, booked and free rows
        scheda(1, "ROSSI", "2024-03-04");
        riga(1, "09:30", 1);
        riga(1, "09:00", 1, "000001", "ROSSI MARIO", "VIS", "Prima visita", "0444 111222", "R", 4711);
        riga(1, "09:00", 12, "000002", "VERDI LUCA", "VIS", QString(), QString(), "W");
        scheda(2, "ROSSI", "2024-03-05");
        riga(2, "10:00", 1, "000003", "BIANCHI ANNA", "VIS", "Controllo", "0445 333444");
        scheda(3, "ROSSI", "2024-03-06");
        riga(3, "11:00", 1, "000004", "NERI PAOLO", "VIS");
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    void scheda(int id, const char *prof, const char *data)
    {
        inst.SQLArchivio(
            QStringLiteral(
                "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (%1, '%2', '%3', 30)")
                .arg(id)
                .arg(data, prof));
    }
    void riga(int id, const QString &ora, int stanza, const QString &cliente = {}, const QString &nome = {},
              const QString &prestazione = {}, const QString &note = {}, const QString &tel = {},
              const QString &colore = {}, int progressivo = 0)
    {
        auto t = [](const QString &s) { return s.isEmpty() ? QString("NULL") : "'" + s + "'"; };
        inst.SQLArchivio(
            QStringLiteral(
                "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICECLIENTE, COGNOMENOME, "
                "CODICEPRESTAZIONE, NOTE, TEL, COLORE, PROGRESSIVO) VALUES (%1, '%2', %3, %4, %5, %6, %7, %8, %9, %10)")
                .arg(id)
                .arg(ora)
                .arg(stanza)
                .arg(t(cliente), t(nome), t(prestazione), t(note), t(tel), t(colore),
                     progressivo ? QString::number(progressivo) : QString("NULL")));
    }
    // A setting: written by the window's own context once it is open (its
    // reads run in its snapshot), straight into the archive before.
    void impostazione(const QString &nome, const QString &valore)
    {
        if (contesto) {
            ASSERT_TRUE((*contesto->CellaTabX)->SettaValoreTabX(nome, valore, false));
            return;
        }
        inst.SQLArchivio(QStringLiteral("DELETE FROM TABX WHERE NOME='%1'").arg(nome));
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(++tabx)
                             .arg(nome, valore));
    }
    void apri()
    {
        if (!contesto)
            ApriContesto();
        f = std::make_unique<TStApp1Form>(nullptr, contesto->CellaDataModule);
        f->show();
    }
    void intervallo(const QDate &da, const QDate &a)
    {
        for (QWidget *w :
             std::initializer_list<QWidget *>{f->RadioSingolaGiornata, f->RadioPiuGiornate, f->EditDataFinale})
            w->show();
        f->EditDataIniziale->setDate(da);
        if (a.isValid()) {
            f->RadioPiuGiornate->setChecked(true);
            f->EditDataFinale->setDate(a);
        }
    }
    int tabelleTemporanee()
    {
        return conta("SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER'");
    }
    // "&Visualizza" with the real report library: the preview's pages go to a PDF, whose text is answered.
    QString anteprima(const QString &nome = "anteprima.pdf")
    {
        if (!QFile::exists(inst.host + "libPlevon.so")) {
            EXPECT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
        }
        const QString file = inst.temp + nome;
        QFile::remove(file);
        copione->Modale("AnteprimaPlevon", [file](QDialog *d) {
            auto *anteprima = qobject_cast<QPrintPreviewDialog *>(d);
            EXPECT_NE(anteprima, nullptr);
            if (anteprima) {
                QPrinter *p = anteprima->printer();
                p->setOutputFormat(QPrinter::PdfFormat);
                p->setOutputFileName(file);
                emit anteprima->paintRequested(p);
            }
            return int(mrCancel);
        });
        f->ButtonVisualizza->click();
        VerificaCopione();
        EXPECT_EQ(tabelleTemporanee(), 0);
        return TestoPDF(file);
    }
    // Rows of a print table as the print filled them, read on the window's own connection.
    QList<QVariantList> righe(const QString &sql)
    {
        TTabXForm *t = *contesto->CellaTabX;
        TransazionePropria tr(nullptr, t->IBDatabase1());
        tr.StartTransaction();
        IBQuery q(nullptr, t->IBDatabase1(), &tr);
        q.SQL = {sql};
        q.Open();
        QList<QVariantList> r;
        for (; !q.Eof(); q.Next()) {
            QVariantList v;
            for (int i = 0; i < q.FieldCount(); ++i)
                v << q.Fields(i).Value();
            r << v;
        }
        q.Close();
        tr.Commit();
        return r;
    }
};

} // namespace

// Mode 1 over three days: a page per day, with its weekday and month names,
// the rows by time then room, free rows with an empty name; AppNum picks the
// numbered project.
TEST_F(StApp1, Modo1TreGiorniTrePagine)
{
    impostazione("RagSocDitta", "Poliambulatorio San Marco");
    impostazione("StApp1Note", "1");
    apri();
    f->EditProfessionista->setText("ROSSI");
    intervallo(QDate(2024, 3, 4), QDate(2024, 3, 6));
    const QString testo = anteprima();
    const QString file = inst.temp + "anteprima.pdf";
    EXPECT_EQ(pagine(file), 3);
    QFile::remove("/tmp/stampe_agenda_modo1.pdf");
    QFile::copy(file, "/tmp/stampe_agenda_modo1.pdf");
    const QStringList fogli = testo.split('\f');
    ASSERT_GE(fogli.size(), 3);
    const char *giorni[] = {"Lunedì 4 Marzo 2024", "Martedì 5 Marzo 2024", "Mercoledì 6 Marzo 2024"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fogli[i].contains(QString::fromUtf8(giorni[i]))) << fogli[i].toStdString();
        EXPECT_TRUE(fogli[i].contains("Dott. Mario Rossi"));
        EXPECT_TRUE(fogli[i].contains("Poliambulatorio San Marco"));
        EXPECT_TRUE(fogli[i].contains("Pagina " + QString::number(i + 1)));
    }
    const QString &lun = fogli[0];
    for (const char *atteso : {"ROSSI MARIO", "VERDI LUCA", "Visita specialistica", "Prima visita", "Note", "09:30"})
        EXPECT_TRUE(lun.contains(atteso)) << atteso << "\n" << lun.toStdString();
    // by time, then room: 09:00 room 1, 09:00 room 12, 09:30
    EXPECT_LT(lun.indexOf("ROSSI MARIO"), lun.indexOf("VERDI LUCA"));
    EXPECT_LT(lun.indexOf("VERDI LUCA"), lun.indexOf("09:30"));
    EXPECT_FALSE(lun.contains("0444 111222")); // the phone was not asked for
    EXPECT_FALSE(lun.contains("4711"));        // no numbers without AppNum
    EXPECT_TRUE(fogli[1].contains("BIANCHI ANNA") && fogli[1].contains("Controllo"));
    EXPECT_TRUE(fogli[2].contains("NERI PAOLO"));
    EXPECT_FALSE(fogli[0].contains("BIANCHI ANNA"));

    // numbered: the other project, with the appointment's number
    impostazione("AppNum", "1");
    f->RadioPiuGiornate->setChecked(false);
    f->RadioSingolaGiornata->setChecked(true);
    const QString numerato = anteprima();
    EXPECT_EQ(pagine(file), 1);
    EXPECT_TRUE(numerato.contains("4711")) << numerato.toStdString();
    EXPECT_TRUE(numerato.contains("N."));
}

// What mode 1 writes into its tables: heads per page, the text column, the
// highlight and the number switch.
TEST_F(StApp1, Modo1Tabelle)
{
    impostazione("AppNum", "1");
    impostazione("AttivaColoriSuSt", "1");
    apri();
    f->EditProfessionista->setText("ROSSI");
    intervallo(QDate(2024, 3, 4), QDate(2024, 3, 5));
    f->RadioGroupTelefono->SetItemIndex(1);
    f->RadioGroupNote->SetItemIndex(1);
    ASSERT_TRUE(f->ControlliPreStampa());
    ASSERT_TRUE(f->CreaTabelleStampaModo1());
    ASSERT_TRUE(f->PopolaTabelleStampaModo1());
    const auto testate =
        righe("SELECT NPAGINA, GIORNODELLASETTIMANA, GIORNODELMESE, MESE, ANNO, DESCRIZIONEPROFESSIONISTA, "
              "TELEFONOVISIBILE, NOMECOLONNATELEFONOTELNOTE, APPNUM, NOMEDITTA FROM " +
              f->TabellaTestate + " ORDER BY NPAGINA");
    ASSERT_EQ(testate.size(), 2);
    EXPECT_EQ(testate[0], QVariantList({1, QString::fromUtf8("Lunedì"), 4, "Marzo", 2024, "Dott. Mario Rossi", 1,
                                        "Note", 1, QVariant()}));
    EXPECT_EQ(testate[1][1].toString(), QString::fromUtf8("Martedì"));
    const auto r =
        righe("SELECT NPAGINA, NRIGA, ORA, STANZA, PROGRESSIVO, COGNOMENOME, TELEFONOTELNOTE, EVIDENZIA FROM " +
              f->TabellaRighe + " ORDER BY NPAGINA, NRIGA");
    ASSERT_EQ(r.size(), 4);
    // the room letter with AttivaColoriSuSt; phone then notes; white is no highlight
    // ordered by time, then by the room as printed: "12" before "A"
    EXPECT_EQ(r[0], QVariantList({1, 1, "09:00", "12", QVariant(), "VERDI LUCA", QVariant(), 0}));
    EXPECT_EQ(r[1], QVariantList({1, 2, "09:00", "A", 4711, "ROSSI MARIO", "0444 111222 Prima visita", 1}));
    EXPECT_EQ(r[2], QVariantList({1, 3, "09:30", "A", QVariant(), QVariant(), QVariant(), 0}));
    EXPECT_EQ(r[3][0], 2);
    EXPECT_EQ(r[3][1], 1);
    EXPECT_TRUE(f->EliminaTabelle());
    EXPECT_EQ(tabelleTemporanee(), 0);
}

// Mode 2 with more times than a page holds, the three statuses, the two
// further professionals, a two-digit room and the notes row, each note under
// its time and patient; on paper a long name and code whole, and all five
// professionals, those with nothing that day too.
TEST_F(StApp1, Modo2GrigliaDellaGiornata)
{
    const char *prof[] = {"A1", "A2", "A3", "A4", "A5", "NT", "X1", "X2", "X3"};
    for (int i = 0; i < 9; ++i) {
        inst.SQLArchivio(
            QStringLiteral("INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('%1', 'Prof. %1', 10)")
                .arg(prof[i]));
        scheda(10 + i, prof[i], "2024-03-11");
    }
    for (int n = 1; n <= 5; ++n)
        impostazione(QStringLiteral("Prof%1StApp").arg(n), prof[n - 1]);
    impostazione("ProfNoteStApp", "NT");
    // A1 booked at 31 times from 08:00, ten minutes apart
    for (int i = 0; i < 31; ++i)
        riga(10, QTime(8, 0).addSecs(600 * i).toString("hh:mm"), 1, "00000" + QString::number(i % 9 + 1),
             "PAZIENTE " + QString::number(i + 1), "VIS");
    riga(11, "08:00", 12, "000002", "VERDI LUCA", "ECO");                         // A2 in a two-digit room
    inst.SQLArchivio("INSERT INTO SETTB VALUES ('A3', 'LUN', '08:10', 3, NULL)"); // A3 works at 08:10, free
    riga(12, "08:20", 3, "000006", "ESPOSITO GIULIANA MARIA", "ECOADDOME");
    for (int i = 0; i < 3; ++i)
        riga(16 + i, "08:00", 20 + i, "000003", "ALTRO " + QString::number(i), "VIS");
    riga(15, "08:00", 5, "000004", "X", "VIS", "Chiamare il laboratorio");
    riga(15, "08:20", 5, "000005", "Y", "VIS", "Portare i referti");
    apri();
    f->RadioModoStampa->SetItemIndex(1);
    EXPECT_FALSE(f->EditProfessionista->isEnabled());
    EXPECT_FALSE(f->RadioGroupTelefono->isEnabled());
    EXPECT_TRUE(f->RadioGroupNote->isEnabled());
    f->EditDataIniziale->setDate(QDate(2024, 3, 11));

    ASSERT_TRUE(f->ControlliPreStampa());
    ASSERT_TRUE(f->CreaTabelleStampaModo2());
    ASSERT_TRUE(f->PopolaTabelleStampaModo2());
    const auto testate =
        righe("SELECT NPAGINA, DATA, PROFESSIONISTA1, PROFESSIONISTA5 FROM " + f->TabellaTestate + " ORDER BY 1");
    ASSERT_EQ(testate.size(), 2);
    EXPECT_EQ(testate[1], QVariantList({2, QDate(2024, 3, 11), "A1", "A5"}));
    const auto r =
        righe("SELECT NPAGINA, NRIGA, ORA, STANZA1, PAZIENTE1, STATUS1, STANZA2, PAZIENTE2, PRESTAZIONE2, STATUS2, "
              "STANZA3, STATUS3, STATUS4, PROFESSIONISTA6, STANZA6, PROFESSIONISTA7, STANZA7, NOTE FROM " +
              f->TabellaRighe + " ORDER BY NPAGINA, NRIGA");
    ASSERT_EQ(r.size(), 32);
    EXPECT_EQ(r[0].mid(0, 17), QVariantList({1, 1, "08:00", "1", "PAZIENTE 1", 1, "12", "VERDI LUCA", "ECO", 1,
                                             QVariant(), 3, 3, "X1", "20", "X2", "21"}));
    EXPECT_EQ(r[1].mid(2, 11),
              QVariantList({"08:10", "1", "PAZIENTE 2", 1, QVariant(), QVariant(), QVariant(), 3, "3", 2, 3}));
    EXPECT_EQ(r[29][1], 30);
    EXPECT_EQ(r[30].mid(0, 3), QVariantList({2, 1, "13:00"}));
    // the notes: one more row of the last page, each note after a carriage return
    EXPECT_EQ(r[31].mid(0, 3), QVariantList({2, 2, QVariant()}));
    EXPECT_EQ(QString::fromUtf8(r[31][17].toByteArray()),
              "\rNote di NT:\r08:00 X: Chiamare il laboratorio\r08:20 Y: Portare i referti");
    EXPECT_TRUE(f->EliminaTabelle());

    // the same day on paper: landscape pages under the codes of the five, the
    // second page of times on a sheet of its own; a long name goes on over a
    // second line of its row rather than being cut
    const QString testo = anteprima("giornata.pdf");
    QStringList fogli = testo.split('\f');
    if (!fogli.isEmpty() && fogli.last().trimmed().isEmpty())
        fogli.removeLast();
    ASSERT_GE(fogli.size(), 2);
    for (const QString &foglio : fogli) {
        EXPECT_TRUE(foglio.contains(QString::fromUtf8("Lunedì 11 Marzo 2024"))) << foglio.toStdString();
        for (const char *p : {"A1", "A2", "A3", "A4", "A5"})
            EXPECT_TRUE(foglio.contains(p)) << p;
    }
    for (const char *atteso :
         {"08:00", "PAZIENTE 1", "VERDI LUCA", "ECO", "X1", "X2", "ESPOSITO", "GIULIANA", "MARIA", "ECOADDOME"})
        EXPECT_TRUE(fogli[0].contains(atteso)) << atteso << "\n" << fogli[0].toStdString();
    EXPECT_FALSE(testo.contains(QString::fromUtf8("…"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains("ALTRO"));
    EXPECT_FALSE(fogli.mid(0, fogli.size() - 1).join('\f').contains("PAZIENTE 31"));
    for (const char *atteso :
         {"PAZIENTE 31", "13:00", "Note di NT:", "08:00 X: Chiamare il laboratorio", "08:20 Y: Portare i referti"})
        EXPECT_TRUE(fogli.last().contains(atteso)) << atteso << "\n" << fogli.last().toStdString();
}

// A busy day whose names wrap: each page of times is one landscape sheet,
// under the title, read back from the PDF: two sheets, the first with the
// first thirty times, the second with the others; nothing runs over onto a
// sheet of its own.
TEST_F(StApp1, Modo2UnFoglioPerPagina)
{
    const char *prof[] = {"A1", "A2", "A3", "A4", "A5"};
    for (int i = 0; i < 5; ++i) {
        inst.SQLArchivio(
            QStringLiteral("INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('%1', 'Prof. %1', 10)")
                .arg(prof[i]));
        scheda(20 + i, prof[i], "2024-03-11");
        impostazione(QStringLiteral("Prof%1StApp").arg(i + 1), prof[i]);
    }
    // sixty times from 08:00, ten minutes apart, each of the five booked; every
    // other name too long for its column, on two lines
    for (int i = 0; i < 60; ++i)
        for (int k = 0; k < 5; ++k)
            riga(20 + k, QTime(8, 0).addSecs(600 * i).toString("hh:mm"), 1, "000001",
                 (i % 2 ? QStringLiteral("ROSSI %1") : QStringLiteral("DELLA ROVERE BONAVENTURA %1")).arg(i + 1),
                 "ECOADDOME");
    apri();
    f->RadioModoStampa->SetItemIndex(1);
    f->EditDataIniziale->setDate(QDate(2024, 3, 11));

    const QString testo = anteprima("giornata_piena.pdf");
    EXPECT_EQ(pagine(inst.temp + "giornata_piena.pdf"), 2);
    QStringList fogli = testo.split('\f');
    if (!fogli.isEmpty() && fogli.last().trimmed().isEmpty())
        fogli.removeLast();
    ASSERT_EQ(fogli.size(), 2) << testo.toStdString();
    static const QRegularExpression ora(QStringLiteral("\\b([01]\\d|2[0-3]):[0-5]\\d\\b"));
    const struct {
        const char *prima, *ultima;
    } attese[] = {{"08:00", "12:50"}, {"13:00", "17:50"}};
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_TRUE(fogli[n].contains("Agenda della giornata")) << fogli[n].toStdString();
        QStringList ore;
        for (auto it = ora.globalMatch(fogli[n]); it.hasNext();)
            ore << it.next().captured();
        ASSERT_FALSE(ore.isEmpty());
        EXPECT_EQ(ore.first(), attese[n].prima);
        EXPECT_EQ(ore.last(), attese[n].ultima);
        EXPECT_TRUE(fogli[n].contains(QStringLiteral("ROSSI %1").arg(n * 30 + 30))) << fogli[n].toStdString();
    }
}

// Mode 2 lays out every time of the five, not only the booked ones: a free
// row of a professional's sheet and a slot of a weekly template bring their
// time, where each professional's cell tells booked (1), a free slot with its
// room (2) or not working (3).
TEST_F(StApp1, Modo2OreLibereDeiCinque)
{
    const char *prof[] = {"A1", "A2", "A3", "A4", "A5"};
    for (int i = 0; i < 5; ++i) {
        inst.SQLArchivio(
            QStringLiteral("INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('%1', 'Prof. %1', 10)")
                .arg(prof[i]));
        impostazione(QStringLiteral("Prof%1StApp").arg(i + 1), prof[i]);
    }
    scheda(20, "A1", "2024-03-11");
    scheda(21, "A2", "2024-03-11");
    riga(20, "09:00", 1, "000001", "ROSSI MARIO", "VIS");
    riga(20, "09:20", 1);                                                         // A1 free on his sheet
    riga(21, "09:40", 3);                                                         // A2 free on his sheet
    inst.SQLArchivio("INSERT INTO SETTB VALUES ('A3', 'LUN', '10:00', 5, NULL)"); // A3's template, no sheet
    apri();
    f->RadioModoStampa->SetItemIndex(1);
    f->EditDataIniziale->setDate(QDate(2024, 3, 11));
    ASSERT_TRUE(f->ControlliPreStampa());
    ASSERT_TRUE(f->CreaTabelleStampaModo2());
    ASSERT_TRUE(f->PopolaTabelleStampaModo2());
    const auto r = righe("SELECT ORA, STANZA1, PAZIENTE1, STATUS1, STANZA2, STATUS2, STANZA3, STATUS3, STATUS4, "
                         "STATUS5 FROM " +
                         f->TabellaRighe + " ORDER BY NPAGINA, NRIGA");
    const QVariant n;
    const QList<QVariantList> attese = {
        {"09:00", "1", "ROSSI MARIO", 1, n, 3, n, 3, 3, 3},
        {"09:20", "1", n, 2, n, 3, n, 3, 3, 3},
        {"09:40", n, n, 3, "3", 2, n, 3, 3, 3},
        {"10:00", n, n, 3, n, 3, "5", 2, 3, 3},
    };
    EXPECT_EQ(r, attese);
    EXPECT_TRUE(f->EliminaTabelle());
}

// The checks, each with its message; nothing is created and nothing called.
TEST_F(StApp1, Controlli)
{
    Sostituto plevon(inst, "libPlevon.so");
    for (int n = 1; n <= 5; ++n)
        inst.SQLArchivio(QStringLiteral("INSERT INTO PROFAPP (CODICE, TEMPO) VALUES ('P%1', 10)").arg(n));
    apri();
    struct Caso {
        const char *nome;
        int modo;
        const char *prof;
        QDate da, a;
        std::function<void()> prepara;
        const char *messaggio;
    } casi[] = {
        {"senza professionista", 0, "", QDate(2024, 3, 4), {}, {}, "Selezionare un professionista"},
        {"professionista inesistente",
         0,
         "NESSUNO",
         QDate(2024, 3, 4),
         {},
         {},
         "Selezionare un professionista esistente"},
        {"giorno senza scheda", 0, "ROSSI", QDate(2024, 3, 7), {}, {}, "Nessun dato da stampare"},
        {"fine prima dell'inizio", 0, "ROSSI", QDate(2024, 3, 6), QDate(2024, 3, 4), {}, "Nessun dato da stampare"},
        {"manca il terzo",
         1,
         "",
         QDate(2024, 3, 4),
         {},
         [&] {
             for (int n : {1, 2, 4, 5})
                 impostazione(QStringLiteral("Prof%1StApp").arg(n), QStringLiteral("P%1").arg(n));
         },
         "Manca il professionista 3 per la stampa giornaliera nelle impostazioni varie"},
        {"terzo inesistente",
         1,
         "",
         QDate(2024, 3, 4),
         {},
         [&] { impostazione("Prof3StApp", "ZZ"); },
         "Il professionista 3 per la stampa giornaliera parametrizzato nelle impostazioni varie è inesistente"},
        {"note inesistente",
         1,
         "",
         QDate(2024, 3, 4),
         {},
         [&] {
             impostazione("Prof3StApp", "P3");
             impostazione("ProfNoteStApp", "ZZ");
         },
         "Il professionista note per la stampa giornaliera parametrizzato nelle impostazioni varie è inesistente"},
        {"giornata vuota",
         1,
         "",
         QDate(2024, 3, 4),
         {},
         [&] { impostazione("ProfNoteStApp", ""); },
         "Nessun dato da stampare"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.prepara)
            c.prepara();
        f->RadioModoStampa->SetItemIndex(c.modo);
        f->EditProfessionista->setText(QString::fromUtf8(c.prof));
        intervallo(c.da, c.a);
        if (!c.a.isValid())
            f->RadioSingolaGiornata->setChecked(true);
        copione->Messaggio(QString::fromUtf8(c.messaggio));
        f->ButtonVisualizza->click();
        VerificaCopione();
    }
    EXPECT_EQ(f->EditProfessionista->text(), ""); // the missing professional was emptied
    EXPECT_TRUE(plevon.Chiamate().isEmpty());
    EXPECT_EQ(tabelleTemporanee(), 0);
}

// The requests of the three buttons; the question's No calls nothing; a
// failing library is reported and the tables still go.
TEST_F(StApp1, RichiesteEGuasti)
{
    Sostituto plevon(inst, "libPlevon.so");
    apri();
    f->EditProfessionista->setText("ROSSI");
    f->EditDataIniziale->setDate(QDate(2024, 3, 4));
    copione->Messaggio("Avviare la stampa?", mrNo);
    f->ButtonStampa->click();
    copione->Messaggio("Editare il report?", mrNo);
    f->ButtonEditaReport->click();
    VerificaCopione();
    EXPECT_TRUE(plevon.Chiamate().isEmpty());

    copione->Messaggio("Avviare la stampa?", mrYes);
    f->ButtonStampa->click();
    copione->Messaggio("Editare il report?", mrYes);
    f->ButtonEditaReport->click();
    VerificaCopione();
    ASSERT_EQ(plevon.Chiamate().size(), 2);
    const QString stampa = plevon.Richiesta(0);
    EXPECT_TRUE(stampa.contains("<NomeReport>" + inst.bin + "Report/StAppPr.LST</NomeReport>")) << stampa.toStdString();
    EXPECT_TRUE(stampa.contains("<TitoloStampa>Stampa appuntamenti professionista</TitoloStampa>"));
    EXPECT_TRUE(stampa.contains("<NascondiOpzioniPrint>1</NascondiOpzioniPrint>"));
    EXPECT_TRUE(stampa.contains("<StampaDiretta>1</StampaDiretta>"));
    EXPECT_TRUE(stampa.contains("<TabellaTestate>TMP_ST_USER1_"));
    EXPECT_TRUE(plevon.Richiesta(1).contains("<EditaReportDiretto>1</EditaReportDiretto>"));
    EXPECT_NE(stampa.section("<TabellaRighe>", 1).section("<", 0, 0),
              plevon.Richiesta(1).section("<TabellaRighe>", 1).section("<", 0, 0)); // a fresh name per print
    EXPECT_EQ(tabelleTemporanee(), 0);

    plevon.Risposta("!errore");
    copione->Messaggio("Errore nell'accesso alla DLL Plevon");
    f->ButtonVisualizza->click();
    plevon.Risposta("!eccezione");
    copione->Messaggio("Errore nell'accesso alla DLL Plevon");
    f->ButtonVisualizza->click();
    VerificaCopione();
    EXPECT_EQ(tabelleTemporanee(), 0);
}

// The choices are kept per installation and preset the next time; the
// settings rename and show the phone and notes-1 choices.
TEST_F(StApp1, SceltePreimpostateEConservate)
{
    impostazione("TelefonoDecodificato", "1");
    impostazione("AbilitaNote1", "1");
    impostazione("StApp1Tel", "1");
    apri();
    EXPECT_EQ(f->RadioGroupTelefono->title(), " Tel.-Info ");
    EXPECT_FALSE(f->RadioGroupNote1->isHidden());
    EXPECT_EQ(f->RadioGroupTelefono->ItemIndex(), 1);
    EXPECT_EQ(f->RadioGroupNote->ItemIndex(), 0);
    EXPECT_EQ(f->windowTitle().left(20), "Stampa appuntamenti ");
    f->RadioGroupTelefono->SetItemIndex(0);
    f->RadioGroupNote->SetItemIndex(1);
    f->RadioGroupNote1->SetItemIndex(1);
    f->ButtonChiudi->click();
    f.reset();
    auto valore = [&](const char *n) {
        return LeggiValore(inst.archivio, QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='%1'").arg(n)).toString();
    };
    EXPECT_EQ(valore("StApp1Tel"), "0");
    EXPECT_EQ(valore("StApp1Note"), "1");
    EXPECT_EQ(valore("StApp1Note1"), "1");
    apri();
    EXPECT_EQ(f->RadioGroupNote->ItemIndex(), 1);
    EXPECT_EQ(f->RadioGroupNote1->ItemIndex(), 1);
    // the professional's description while typing; the range only when asked for
    EXPECT_TRUE(f->RadioPiuGiornate->isHidden());
    QString descrizione;
    EXPECT_TRUE(f->DecodificaProfessionista("ROSSI", descrizione));
    EXPECT_EQ(descrizione, "Dott. Mario Rossi");
    EXPECT_FALSE(f->DecodificaProfessionista("", descrizione));
}

// The agenda's "&Stampa" opens the window on its day and current professional.
TEST_F(StApp1, DallAgenda)
{
    ApriContesto();
    TAgendaForm agenda(nullptr, contesto->CellaDataModule, "05/03/2024", "ROSSI", "10:00");
    bool vista = false;
    copione->Modale("StApp1Form", [&](QDialog *d) {
        auto *s = static_cast<TStApp1Form *>(d);
        vista = true;
        EXPECT_EQ(s->EditProfessionista->text(), "ROSSI");
        EXPECT_EQ(s->StaticDescrizione->text(), "Dott. Mario Rossi");
        EXPECT_EQ(s->EditDataIniziale->date(), QDate(2024, 3, 5));
        EXPECT_TRUE(s->RadioPiuGiornate->isHidden()); // one day: mode 0 of the agenda
        return int(mrCancel);
    });
    BottoneAgenda(&agenda, "ButtonStampa")->click();
    VerificaCopione();
    EXPECT_TRUE(vista);
}

// The exported entry opens the window modeless; closing it frees everything.
TEST_F(StApp1, VoceApreLaFinestra)
{
    EXPECT_EQ(ShowStApp1FormX(1, 7), 0);
    TStApp1Form *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TStApp1Form *>(x))
            w = s;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(w->AperturaAutonoma);
    EXPECT_EQ(w->EditDataIniziale->date(), QDate::currentDate());
    w->ButtonChiudi->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
}
