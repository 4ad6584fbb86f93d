// The surname and name filler opened through its entry: the clients split by
// the letters of their fiscal code, as a table of cases, every log line, one
// transaction for the run.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/FormCuravel.h"
#include "foundation/TabXForm.h"
#include "settings/PopolaNomiForm.h"

// Checks the window that splits a client's name into surname and name, from the entry call down to
// the rows left in the archive. A test seeds CLIENTI, opens the window with apri(), queues the
// expected dialogs with their answers, presses the button, then reads the log box and the table.
// The fixture holds the installation and a pointer to the open window, which apri() must set
// before elabora() or memo() use it. The two functions that cut a name into words and match
// letters are tested alone, without a window.
extern "C" int ShowPopolaNomiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class PopolaNomi : public ConCopione {
protected:
    Installazione inst;
    TPopolaNomiForm *f = nullptr;

    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormCuravel *>(w) && w->isVisible())
                w->close();
        // Delivers the deletions that closing may have deferred, since no event loop runs here to
        // do it, and does so before the base class tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConCopione::TearDown();
    }
    TPopolaNomiForm *apri()
    {
        f = nullptr;
        EXPECT_EQ(ShowPopolaNomiFormX(1, 7), 0);
        // The entry returns only a status, so the window is looked for among the visible top-level
        // widgets. The result stays null when none is shown, which the tests assert before going
        // on.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TPopolaNomiForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    void cliente(const QString &codice, const QString &ragSoc, const QVariant &cf)
    {
        // Apostrophes in the name are doubled for the SQL literal, so D'ANGELO is stored as
        // written; the code and the fiscal code go in as they are. A null cf becomes SQL NULL, not
        // an empty text.
        inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC, CF) VALUES ('" + codice + "', '" +
                         QString(ragSoc).replace("'", "''") + "', " +
                         (cf.isNull() ? QStringLiteral("NULL") : "'" + cf.toString() + "'") + ")");
    }
    QStringList memo() const { return f->MemoRiepilogo->toPlainText().split('\n'); }
    // "&Elabora", answering Yes, with the messages that follow.
    void elabora(const QString &domanda, const QStringList &poi)
    {
        // The answers are queued before the click, because the dialogs open and must be answered
        // while the click is still running.
        copione->Messaggio(domanda, mrYes);
        for (const QString &m : poi)
            copione->Messaggio(m);
        f->ButtonElabora->click();
        VerificaCopione();
    }
};

TEST(ParoleRagioneSociale, SpaziComeSeparatori)
{
    EXPECT_EQ(ParoleRagioneSociale("ROSSI MARIO"), (QStringList{"ROSSI", "MARIO"}));
    // A doubled space leaves an empty word and so does a leading one, but a trailing one leaves
    // none; an empty text gives no words at all, not one empty word.
    EXPECT_EQ(ParoleRagioneSociale("ROSSI  MARIO"), (QStringList{"ROSSI", "", "MARIO"}));
    EXPECT_EQ(ParoleRagioneSociale(" ROSSI MARIO "), (QStringList{"", "ROSSI", "MARIO"}));
    EXPECT_EQ(ParoleRagioneSociale(""), QStringList{});
    // The letters need not be adjacent: M, G and Z are found within MARIAGRAZIA. Case counts, so
    // the small s letters of Rossi do not satisfy RSS, and case C04 below fails for that reason.
    EXPECT_TRUE(ContieneLettere("MARIAGRAZIA", "MGZ"));
    EXPECT_TRUE(ContieneLettere("ROSSI", "RSS"));
    EXPECT_FALSE(ContieneLettere("Rossi", "RSS"));
}

// The cases of the clients, all in one run: the filled ones with their
// columns, the others NULL with their line; "Valorizzati 6 clienti su 13".
TEST_F(PopolaNomi, TabellaDeiCasi)
{
    const QString r = " utilizzando il suo codice fiscale: ";
    // The first three letters of the code belong to the surname and the next three to the name:
    // DLCNNA gives DLC for DE LUCA and NNA for ANNA. C09 keeps the empty word of its double space,
    // so its name comes out with a leading space. C12 matches its surname but not its name, and
    // then neither column is written.
    const struct Caso {
        const char *codice, *ragSoc, *cf;
        QVariant cognome, nome;
        QString riga; // empty: filled without a line
    } casi[] = {
        {"C01", "ROSSI MARIO", "RSSMRA80A01L840X", "ROSSI", "MARIO", {}},
        {"C02", "DE LUCA ANNA", "DLCNNA70B41L840Y", "DE LUCA", "ANNA", {}},
        {"C03", "ROSSI MARIA GRAZIA", "RSSMGZ75C50L840Z", "ROSSI", "MARIA GRAZIA", {}},
        {"C04",
         "Rossi Mario",
         "RSSMRA80A01L840X",
         {},
         {},
         "Non è possibile individuare il cognome per il cliente C04 (Rossi Mario)" + r + "RSSMRA80A01L840X"},
        {"C05", "D´ANGELO LUCA", "DNGLCU60D10L840W", "D´ANGELO", "LUCA", {}},
        {"C06", "D'ANGELO LUCA", "DNGLCU60D10L840W", "D'ANGELO", "LUCA", {}},
        {"C07",
         "GALLO",
         "GLLMRC75E10L840W",
         {},
         {},
         "Il cliente C07 (GALLO) ha meno di due parole nella ragione sociale: cognome e nome non valorizzati"},
        {"C08",
         "LI WEI",
         "LIXWEI80A01Z210X",
         {},
         {},
         "Non è possibile individuare il cognome per il cliente C08 (LI WEI)" + r + "LIXWEI80A01Z210X"},
        {"C09", "ROSSI  MARIO", "RSSMRA80A01L840X", "ROSSI", " MARIO", {}},
        {"C10",
         "STUDIO ALFA SRL",
         "01234567890",
         {},
         {},
         "Il codice fiscale del cliente C10 non è utilizzabile per la separazione di cognome e nome (01234567890)"},
        {"C11",
         "DI MARCO ANNA MARIA",
         "DMRNMR70A41L840X",
         {},
         {},
         "Il cliente C11 contiene troppe parole nella ragione sociale per la separazione cognome nome automatica. "
         "Unire parole del nome o del cognome con trattino"},
        {"C12",
         "ROSSI MARIO",
         "RSSXYZ80A01L840X",
         {},
         {},
         "Non è possibile individuare il nome per il cliente C12 (ROSSI MARIO)" + r + "RSSXYZ80A01L840X"},
        {"C13",
         "ROSSI MARIO",
         "RSS",
         {},
         {},
         "Il codice fiscale del cliente C13 non è utilizzabile per la separazione di cognome e nome (RSS)"},
    };
    // The names are decoded as UTF-8 because C05 holds an acute accent in place of the apostrophe;
    // the codes are plain ASCII.
    for (const Caso &c : casi)
        cliente(c.codice, QString::fromUtf8(c.ragSoc), QString::fromLatin1(c.cf));
    // not candidates: without fiscal code, or with a surname already
    cliente("N01", "BIANCHI ANNA", QVariant());
    inst.SQLArchivio(
        "INSERT INTO CLIENTI (CODICE, RAGSOC, CF, COGNOME) VALUES ('N02', 'VERDI LUCA', 'VRDLCU', 'VERDI')");

    ASSERT_NE(apri(), nullptr);
    EXPECT_EQ(f->windowTitle(),
              "Popola cognome e nome - Utente: " + f->TabX()->GetNomeUser() + " - Ditta: " + inst.ditta);
    EXPECT_EQ(f->Label1->text(), "Questa elaborazione valorizza i campi COGNOME e NOME dell'anagrafica clienti");
    elabora("Avviare l'elaborazione per i 13 clienti con codice fiscale?", {"Elaborazione completata"});

    const QStringList m = memo();
    EXPECT_EQ(m.first(), "Inizio popolamento cognome e nome");
    EXPECT_EQ(m.mid(m.size() - 2), (QStringList{"Elaborazione terminata", "Valorizzati 6 clienti su 13"}));
    // The opening line, the two closing lines and one line for each of the seven clients not
    // filled: C04, C07, C08, C10, C11, C12 and C13.
    EXPECT_EQ(m.size(), 3 + 7);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(
            LeggiRighe(inst.archivio, QString("SELECT COGNOME, NOME FROM CLIENTI WHERE CODICE='%1'").arg(c.codice)),
            (QList<QVariantList>{{c.cognome, c.nome}}));
        if (!c.riga.isEmpty()) {
            EXPECT_TRUE(m.contains(c.riga)) << m.join('\n').toStdString();
        }
    }
    // N02 has a fiscal code and no name, yet the surname it already holds keeps it out of the run.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT NOME FROM CLIENTI WHERE CODICE='N02'"), QVariant());

    // the clients left are offered again; none of them can be filled
    elabora("Avviare l'elaborazione per i 7 clienti con codice fiscale?", {"Elaborazione completata"});
    EXPECT_EQ(memo().last(), "Valorizzati 0 clienti su 7");
}

// The clients are counted at each click, not when the window opens: the one added between the two
// clicks is offered by the second.
TEST_F(PopolaNomi, NessunClienteERispostaNo)
{
    ASSERT_NE(apri(), nullptr);
    copione->Messaggio("Nessun cliente da elaborare");
    f->ButtonElabora->click();
    VerificaCopione();
    cliente("C01", "ROSSI MARIO", "RSSMRA80A01L840X");
    copione->Messaggio("Avviare l'elaborazione per i 1 clienti con codice fiscale?", mrNo);
    f->ButtonElabora->click();
    VerificaCopione();
    // Even the opening line of the log waits for the Yes.
    EXPECT_TRUE(f->MemoRiepilogo->toPlainText().isEmpty());
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COGNOME FROM CLIENTI WHERE CODICE='C01'"), QVariant());
}

// A client held by another workstation (another run, or its card in edit)
// refuses its update, said as such: the run is one transaction, so the
// clients filled before it are NULL again, and a later run succeeds.
TEST_F(PopolaNomi, AggiornamentoRifiutatoAnnullaLaCorsa)
{
    // All five can be filled, as C01 in the table of cases shows, so the row held below is the
    // only reason for the run to fail.
    for (int i = 1; i <= 5; ++i)
        cliente(QString("C%1").arg(i), "ROSSI MARIO", "RSSMRA80A01L840X");
    ASSERT_NE(apri(), nullptr);
    Terzo altro(inst.archivio);
    // Setting the code to itself changes no value, but the update left uncommitted holds the row
    // until the rollback further down.
    ASSERT_TRUE(altro.Esegui("UPDATE CLIENTI SET CODICE=CODICE WHERE CODICE='C5'"));
    const QString conteso = "Attenzione: il cliente C5 è in uso da parte di un'altra postazione (un altro popolamento "
                            "in corso, o la scheda del cliente in modifica): nessun cognome e nome è stato salvato. "
                            "Ripetere l'elaborazione più tardi";
    elabora("Avviare l'elaborazione per i 5 clienti con codice fiscale?", {conteso});
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COUNT(*) FROM CLIENTI WHERE COGNOME IS NOT NULL").toInt(), 0);
    const QStringList m = memo();
    // The conflict is logged in its own words, without the general SQL error heading, and the
    // closing line of a finished run must be missing.
    EXPECT_TRUE(m.contains(conteso));
    EXPECT_FALSE(m.contains("Errore interno SQL:"));
    EXPECT_FALSE(m.contains("Elaborazione terminata"));
    // Lets go of C5. The same window, not reopened, then finds all five clients still without a
    // surname and fills them.
    altro.tr.Rollback();
    elabora("Avviare l'elaborazione per i 5 clienti con codice fiscale?", {"Elaborazione completata"});
    EXPECT_EQ(memo().last(), "Valorizzati 5 clienti su 5");
}

} // namespace
