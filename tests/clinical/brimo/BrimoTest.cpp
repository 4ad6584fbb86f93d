// The clinical-chart program's clients brought into the practice's registry:
// the import of the missing ones and the regularisation of the differing
// ones, on a chart table made by the test and a real archive.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/Avvio.h"
#include "foundation/TabXForm.h"
#include "patients/RegBrimoForm.h"
#include "patients/SincCliForm.h"
#include "platform/Paradox.h"

// The tests expect 0 both when the window opens and when a broken link keeps it shut, so the
// return value does not tell whether there is a window to look for.
extern "C" int ShowRegBrimoFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TipoCampoParadox;
using Riga = QVariantMap;

// Longer than the 32 characters the registry's address keeps: the import must store it cut after
// "Secondo 12", and the comparison must take that cut form as equal.
const QString Indirizzo40 = "Via Vittorio Emanuele Secondo 1234567890"; // 40 characters

class Brimo : public ConContesto {
protected:
    QString cartella;
    void SetUp() override
    {
        TabellaParadox::SetAttesaBlocco(200);
        // The trailing slash is needed, since the table's path is made by plain concatenation.
        cartella = inst.host + "brimo/";
    }
    void TearDown() override
    {
        // a window opened by its entry frees its context when it closes
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormCuravel *>(w) && w->isVisible())
                w->close();
        // No event loop runs between tests, so the deletions posted by closing are delivered by
        // hand. This comes before the base TearDown, so that the windows and their contexts are
        // gone by then.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConContesto::TearDown();
    }
    // The chart table with its fields (the e-mail ones only when asked) and rows.
    void creaBrimo(const std::vector<Riga> &righe, bool conEMail = true, bool conMail = true)
    {
        auto a = [](const char *n, int l) { return CampoParadox{QString::fromLatin1(n), T::Alfa, l}; };
        std::vector<CampoParadox> campi{
            a("Codice", 10),         a("Cognome", 40),       a("Nome", 30),         {"DataDiNascita", T::Data, 4},
            a("LuogoDiNascita", 40), a("Indirizzo", 40),     a("Cap", 6),           a("Localita", 40),
            a("Provincia", 2),       a("CodiceFiscale", 20), a("TelAb", 15),        a("TelUff", 15),
            a("TelCel", 15),         a("TelFax", 15),        {"Note", T::Memo, 20}, a("Sesso", 1)};
        // The optional fields go at the end, so leaving one out does not move the others.
        if (conEMail)
            campi.push_back(a("EMail", 64));
        if (conMail)
            campi.push_back(a("Mail", 64));
        std::vector<std::vector<QVariant>> valori;
        for (const Riga &r : righe) {
            std::vector<QVariant> v(campi.size());
            // Values are matched by field name. A field the row does not name gets an invalid
            // QVariant, so the rows state just what their test needs; a misspelt key, or one for
            // an e-mail field left out, is dropped without an error.
            for (size_t i = 0; i < campi.size(); ++i)
                v[i] = r.value(campi[i].nome);
            valori.push_back(v);
        }
        QDir().mkpath(cartella + "STANDARD/CLIENTI");
        // A test may call this again to replace the chart's contents. A window already open has to
        // be refreshed before it works on the new rows.
        TabellaParadox::Crea(cartella + "STANDARD/CLIENTI/CLIENTI.DB", campi, 1, valori);
    }
    void collega(const QString &attiva = "1", const QString &dir = QString())
    {
        // The context has to exist before the settings can be written through it, and the settings
        // have to be there before a window is built, because its checks run on opening.
        ApriContesto();
        (*contesto->CellaTabX)->SettaValoreTabX("AttivaBrimo", attiva, false);
        (*contesto->CellaTabX)->SettaValoreTabX("DirectoryBrimo", dir.isNull() ? cartella : dir, false);
    }
    // Reads the archive itself rather than a window's fields, so it tells what was really stored.
    // Both arguments go into the SQL unescaped: pass plain column names and codes without quotes.
    QVariant campo(const QString &colonna, const QString &codice)
    {
        return LeggiValore(inst.archivio, "SELECT " + colonna + " FROM CLIENTI WHERE CODICE='" + codice + "'");
    }
    // Call collega() first, as the window works on the test's context. The caller owns the window
    // and must destroy it before that context is reset.
    std::unique_ptr<TSincCliForm> importazione()
    {
        return std::make_unique<TSincCliForm>(nullptr, contesto->CellaDataModule);
    }
};

// Each broken link is told in the import window's line, which keeps
// "Sincronizza" off, and keeps the regularisation window from opening.
TEST_F(Brimo, CollegamentoControllato)
{
    // An empty but present table, so that the first case is refused for the switch alone and not
    // for a missing file.
    creaBrimo({});
    struct Caso {
        QString attiva, dir, testo;
    };
    // Each case gets further than the one before: the link switched on, then a directory given,
    // then one that exists but has no STANDARD/CLIENTI below it.
    const Caso casi[] = {{"0", QString(), "Collegamento Brimo non attivo"},
                         {"1", "", "Directory Brimo non settata"},
                         {"1", "/non/esiste/", "Directory Brimo non valida"},
                         {"1", "/tmp/", "Tabella clienti Brimo non esistente"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo.toStdString());
        contesto.reset();
        collega(c.attiva, c.dir);
        auto f = importazione();
        EXPECT_EQ(f->EditInfo->text(), c.testo);
        EXPECT_FALSE(f->ButtonSincronizza->isEnabled());
        f.reset();
        // The test's own context must go as well, or the count of living contexts at the end of
        // the case could not be 0.
        contesto.reset();
        // The expected message is put in the script before the call, because it is shown and
        // answered while the entry is still running.
        copione->Messaggio(c.testo);
        EXPECT_EQ(ShowRegBrimoFormX(1, 7), 0);
        VerificaCopione();
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
    }
}

// The missing clients are copied, with the registry's conventions; a client
// stored by another operator after the analysis undoes the whole run.
TEST_F(Brimo, Importazione)
{
    // Same code as a chart row but another name: a client counts as missing by its code, so B3 is
    // neither imported nor renamed.
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('B3', 'GIÀ PRESENTE')");
    // B1 carries the conversions: apostrophes, texts over the registry's length and both e-mail
    // fields filled. B2 has nothing but a surname, to show what becomes of empty fields.
    creaBrimo({{{"Codice", "B1"},
                {"Cognome", "D'Angelo"},
                {"Nome", "Maria"},
                {"DataDiNascita", QDate(1980, 2, 29)},
                {"LuogoDiNascita", "Sant'Angelo Lodigiano con un nome molto lungo"},
                {"Indirizzo", Indirizzo40},
                {"Cap", "20079"},
                {"Localita", "Milano"},
                {"Provincia", "MI"},
                {"CodiceFiscale", "DNGMRA80B69H224X"},
                {"Note", "Allergica all'ibuprofene, porta sempre con sé il referto del 2019"},
                {"Sesso", "F"},
                {"EMail", "maria@example.it"},
                {"Mail", "altra@example.it"}},
               {{"Codice", "B2"}, {"Cognome", "Ferri"}},
               {{"Codice", "B3"}, {"Cognome", "Presente"}}},
              true, true);
    collega();
    auto f = importazione();
    // Three chart rows less B3, already in the registry.
    EXPECT_EQ(f->EditInfo->text(), "Clienti da riversare: 2");
    ASSERT_TRUE(f->ButtonSincronizza->isEnabled());
    {
        TabellaParadox buffer;
        EXPECT_THROW(buffer.Apri(inst.temp + "BUFFCLI/CLIENTI.DB"), ParadoxError); // held exclusively
    }
    copione->Messaggio("Procedo con la sincronizzazione dei clienti?", mrYes).Messaggio("Elaborazione effettuata");
    f->ButtonSincronizza->click();
    VerificaCopione();
    EXPECT_EQ(f->EditInfo->text(), "Sincronizzazione effettuata");
    EXPECT_FALSE(f->ButtonSincronizza->isEnabled());
    EXPECT_EQ(campo("RAGSOC", "B1").toString(), "D´Angelo Maria");
    EXPECT_EQ(campo("DATANASCITA", "B1").toDate(), QDate(1980, 2, 29));
    // The typographic accent replaces the apostrophe one for one, and the 32 characters end inside
    // "nome", leaving "nom".
    EXPECT_EQ(campo("LUOGONASCITA", "B1").toString(), "Sant´Angelo Lodigiano con un nom");
    EXPECT_EQ(campo("INDIRIZZO", "B1").toString(), Indirizzo40.left(32));
    EXPECT_EQ(campo("NOTE", "B1").toString(), "Allergica all´ibuprofene, porta sempre con sé il referto del 2019");
    // With both fields filled, EMail wins over Mail.
    EXPECT_EQ(campo("EMAIL", "B1").toString(), "maria@example.it");
    // the surname alone, as the comparison reads it
    EXPECT_EQ(campo("RAGSOC", "B2").toString(), "Ferri");
    // Empty chart fields must arrive as NULL, not as empty strings.
    for (const char *c : {"DATANASCITA", "CAP", "EMAIL", "SESSO"})
        EXPECT_TRUE(campo(c, "B2").isNull()) << c;
    EXPECT_EQ(campo("RAGSOC", "B3").toString(), "GIÀ PRESENTE");
    f->ButtonAggiorna->click();
    EXPECT_EQ(f->EditInfo->text(), "Nessun cliente da riversare");

    // a second analysis, then another operator stores one of its clients
    creaBrimo({{{"Codice", "C1"}, {"Cognome", "Primo"}},
               {{"Codice", "C2"}, {"Cognome", "Secondo"}},
               {{"Codice", "C3"}, {"Cognome", "Terzo"}}});
    f->ButtonAggiorna->click();
    ASSERT_EQ(f->EditInfo->text(), "Clienti da riversare: 3");
    // The window still holds its analysis of three clients, so it will try to insert C2 although
    // the code is now taken.
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'ALTRO OPERATORE')");
    // The closing message also follows a run that failed; the outcome is to be read in EditInfo.
    copione->Messaggio("Procedo con la sincronizzazione dei clienti?", mrYes)
        .MessaggioCon("Errore interno: \r")
        .Messaggio("Elaborazione effettuata");
    f->ButtonSincronizza->click();
    VerificaCopione();
    EXPECT_EQ(f->EditInfo->text(), "Errore durante la sincronizzazione");
    // C1 is listed before the clash and C3 after it. Finding neither shows that the run was undone
    // as a whole, not stopped halfway or continued past the refused row.
    EXPECT_EQ(conta("SELECT * FROM CLIENTI WHERE CODICE IN ('C1','C3')"), 0);
    EXPECT_TRUE(QFile::exists(inst.bin + "Errore.sql"));

    // a second import on the same temporary folder cannot take the work table
    auto g = importazione();
    // The first window, f, is still alive and holds the work table, which is what this check
    // depends on.
    EXPECT_TRUE(g->EditInfo->text().startsWith("Tabella temporanea non accessibile"));
    EXPECT_FALSE(g->ButtonSincronizza->isEnabled());
}

// A chart table without e-mail fields imports with EMAIL NULL.
TEST_F(Brimo, TabellaSenzaPosta)
{
    creaBrimo({{{"Codice", "E1"}, {"Cognome", "Senza"}, {"Nome", "Posta"}}}, false, false);
    collega();
    auto f = importazione();
    copione->Messaggio("Procedo con la sincronizzazione dei clienti?", mrYes).Messaggio("Elaborazione effettuata");
    f->ButtonSincronizza->click();
    VerificaCopione();
    EXPECT_EQ(campo("RAGSOC", "E1").toString(), "Senza Posta");
    EXPECT_TRUE(campo("EMAIL", "E1").isNull());
}

class Regolarizzazione : public Brimo {
protected:
    // Not owned by the test: the window was created by the entry and is freed when it closes, so
    // it must not be deleted here, nor used after closing.
    TRegBrimoForm *f = nullptr;
    void SetUp() override
    {
        Brimo::SetUp();
        // R1 is written as the import would leave it, with "´" and the address cut to 32
        // characters, so it must not be reported. R2 differs by a blank after the postcode and by
        // its e-mail, R3 by the missing sex; R4 is left out on purpose.
        for (const char *s :
             {"INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, NOTE) VALUES ('R1', 'D´ANGELO MARIA', "
              "'Via Vittorio Emanuele Secondo 12', '20079', 'nota')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, CAP, EMAIL) VALUES ('R2', 'FERRI', '20100 ', 'f@example.it')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, CAP) VALUES ('R3', 'BASSI', '20100')"})
            inst.SQLArchivio(QString::fromUtf8(s));
        creaBrimo({{{"Codice", "R1"},
                    {"Cognome", "D'ANGELO"},
                    {"Nome", "MARIA"},
                    {"Indirizzo", Indirizzo40},
                    {"Cap", "20079"},
                    {"Note", "nota"}},
                   {{"Codice", "R2"}, {"Cognome", "FERRI"}, {"Cap", "20100"}, {"Mail", "nuova@example.it"}},
                   {{"Codice", "R3"}, {"Cognome", "BASSI"}, {"Cap", "20100"}, {"Sesso", "F"}},
                   {{"Codice", "R4"}, {"Cognome", "NUOVA"}, {"Nome", "ANNA"}}},
                  false, true);
        collega();
        // The test's context served to store the settings; the window opened by the entry makes
        // its own.
        contesto.reset();
        EXPECT_EQ(ShowRegBrimoFormX(1, 7), 0);
        // The entry does not hand back the window, so it is looked up among the top-level ones.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<TRegBrimoForm *>(w))
                f = r;
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override { Brimo::TearDown(); }
    // One line per anomaly as code, state and differing labels, for instance
    // "R2|IRREGOLARE|Cap,Mail"; the selection mark is left out and is checked apart, through ColS.
    QStringList anteprima()
    {
        QStringList l;
        for (int r = 0; r < f->TabAnteprima->rowCount(); ++r)
            l << f->TabAnteprima->item(r, 0)->text() + "|" + f->TabAnteprima->item(r, 2)->text() + "|" +
                     f->TabAnteprima->item(r, 3)->text();
        return l;
    }
};

// The comparison reports what differs by label, "´" and apostrophes equal,
// trailing blanks of a postcode not; only the selected rows are written, all
// together, and the analysis then runs again.
TEST_F(Regolarizzazione, AnalisiESelezione)
{
    EXPECT_EQ(f->LabelTotaleBrimo->text(), "4");
    copione->Messaggio("Eseguire il confronto tra l'anagrafica clienti Brimo e l'anagrafica clienti Agenda?", mrYes);
    f->ButtonTrovaAnomalie->click();
    VerificaCopione();
    EXPECT_EQ(anteprima(), QStringList({"R2|IRREGOLARE|Cap,Mail", "R3|IRREGOLARE|Sesso", "R4|MANCANTE|"}));
    // R2 and R3; the missing R4 is not counted among the irregular ones.
    EXPECT_EQ(f->LabelTotaleIrregolari->text(), "2");

    // F3 on the current row, then nothing selected at all
    f->GridAnteprima->setCurrentIndex(f->TabAnteprima->index(1, 0));
    QTest::keyClick(f->GridAnteprima, Qt::Key_F3);
    // The analysis leaves its rows selected, so one F3 on R3 turns its mark to 0.
    EXPECT_EQ(f->TabAnteprima->item(1, TRegBrimoForm::ColS)->text(), "0");
    f->ButtonDeselezionaTutto->click();
    copione->Messaggio("Nessuna anomalia selezionata");
    f->ButtonRegolarizzaAnomalie->click();
    VerificaCopione();

    f->ButtonSelezionaTutto->click();
    f->GridAnteprima->setCurrentIndex(f->TabAnteprima->index(1, 0));
    // Takes R3 out again after everything was selected, leaving R2 and R4 to be written.
    f->SelezionaDeseleziona();
    copione->Messaggio("Regolarizzare le anomalie selezionate?", mrYes).Messaggio("Regolarizzazione completata");
    f->ButtonRegolarizzaAnomalie->click();
    VerificaCopione();
    EXPECT_EQ(campo("CAP", "R2").toString(), "20100");
    EXPECT_EQ(campo("EMAIL", "R2").toString(), "nuova@example.it");
    EXPECT_TRUE(campo("SESSO", "R3").isNull()); // not selected
    EXPECT_EQ(campo("RAGSOC", "R4").toString(), "NUOVA ANNA");
    // The list has been worked out again: R2 and R4 are settled, while R3, left out of the run, is
    // still there.
    EXPECT_EQ(anteprima(), QStringList({"R3|IRREGOLARE|Sesso"}));
}

// A statement the archive refuses undoes every row of the run.
TEST_F(Regolarizzazione, TuttoONiente)
{
    // R2 is a correction the archive accepts, as the test above shows; R3's twenty-character tax
    // code fits the chart's field but makes the archive refuse the statement.
    creaBrimo({{{"Codice", "R2"}, {"Cognome", "FERRI"}, {"Cap", "20100"}},
               {{"Codice", "R3"}, {"Cognome", "BASSI"}, {"Cap", "20100"}, {"CodiceFiscale", "12345678901234567890"}}},
              false, true);
    // The window's table must be refreshed before the comparison, which is called directly here
    // and so asks no question.
    f->TabBrimo->Aggiorna();
    f->CalcolaAnteprima();
    // R1 is now in the registry alone and is not listed: the comparison starts from the chart's
    // clients.
    ASSERT_EQ(f->TabAnteprima->rowCount(), 2);
    copione->Messaggio("Regolarizzare le anomalie selezionate?", mrYes).MessaggioCon("Errore interno: \r");
    f->ButtonRegolarizzaAnomalie->click();
    VerificaCopione();
    // The trailing blank is back, so R2's valid correction was undone together with R3's.
    EXPECT_EQ(campo("CAP", "R2").toString(), "20100 ");
    EXPECT_TRUE(QFile::exists(inst.bin + "Errore.sql"));
}

} // namespace
