// The chart of accounts on the Paradox tables of a test accounting folder:
// typed codes normalised against the chart, the sub-account search, and the
// account window that links or creates a client's sub-account, with another
// workstation creating the same sub-account at the same time.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "Contabilita.h"
#include "foundation/TabXForm.h"
#include "patients/ContoForm.h"
#include "patients/NormConForm.h"
#include "patients/RPContiForm.h"
#include "query/QelIn1Form.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The fixture for the chart of accounts tests. A test first lays down its client rows and spoils
// or removes Paradox files, then opens the context, and then builds a window on cella(). Answers
// are put into copione before the click or constructor that asks for them, and VerificaCopione()
// follows the action, so a scripted question belongs to one step. Results are read back through a
// table opened afresh on PCONTI.DB, not through the window under test.
class PianoConti : public ConContabilita {
protected:
    void clic(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Opens PCONTI.DB anew at each call and hands the table to the caller, so a check sees what
    // the window really wrote to the file. Call it after the click whose effect is being checked.
    std::unique_ptr<TabellaParadox> pconti()
    {
        auto t = std::make_unique<TabellaParadox>();
        t->Apri(contab->Percorso("PCONTI", "PCONTI.DB"));
        return t;
    }
    // The values are joined into the SQL text between single quotes, so an apostrophe in a name
    // would end the literal early. The tests here call it before ApriContesto().
    void cliente(const QString &codice, const QString &ragSoc)
    {
        inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('" + codice + "', '" + ragSoc + "')");
    }
};

// A code has parts of 2, 3 and 6 characters, so 6.1.1 becomes 06 + 001 + 000001. NormConto()
// checks them against the chart from the left and puts asterisks for the first part it can't
// match: 6.2.3 keeps 06 and 002 and gets six asterisks, 6.5 keeps 06 and gets three, and 9 ends as
// two. It still returns true in these cases, so a caller must look at the code as well as at the
// result.
TEST_F(PianoConti, NormContoControllaOgniParteSulPiano)
{
    ApriContesto();
    TNormConForm n(nullptr, cella());
    const struct {
        const char *digitato, *atteso, *descrizione;
    } casi[] = {
        {"6.1.1", "06001000001", "Rossi Mario"},
        {"06.001.000001", "06001000001", "Rossi Mario"},
        {"6 1 1", "06001000001", "Rossi Mario"},
        {"06001000001", "06001000001", "Rossi Mario"},
        {"6 1", "06001******", ""},
        {"6.2.3", "06002******", ""},   // an account without that sub-account
        {"6.1.12A", "06001******", ""}, // 12A___ is no sub-account of it
        {"6.5", "06***", ""},           // a ledger without that account
        {"6", "06***", ""},             // the ledger itself
        {"9", "**", ""},
        {"9.1.1", "**", ""},
    };
    for (const auto &c : casi) {
        // The description starts as "x" so that an expected empty text proves NormConto() cleared
        // it, not that it left it alone.
        QString codice = c.digitato, descrizione = "x";
        ASSERT_TRUE(n.NormConto(codice, descrizione));
        EXPECT_EQ(codice, QString(c.atteso)) << c.digitato;
        EXPECT_EQ(descrizione, QString(c.descrizione)) << c.digitato;
    }
    // Digits are filled with zeros on the left, while a part holding a letter is filled with
    // underscores on the right. An empty part stays empty and is not turned into zeros.
    EXPECT_EQ(TNormConForm::PaddaParte("12A", 6), QString("12A___"));
    EXPECT_EQ(TNormConForm::PaddaParte("A", 2), QString("A_"));
    EXPECT_EQ(TNormConForm::PaddaParte("7", 3), QString("007"));
    EXPECT_EQ(TNormConForm::PaddaParte("", 3), QString());

    // NormContoEuro() works on the text alone, with widths 2, 2, 2, 3, 3 and 3: six one-digit
    // parts give 15 characters. It stops at the first empty part, so 1.2..4 loses its 4 and ends
    // as 0102.
    for (const auto &[digitato, atteso] : std::vector<std::pair<QString, QString>>{
             {"1 2 3 4 5 6", "010203004005006"}, {"1.2", "0102"}, {"1.2..4", "0102"}, {"A.12.3", "A_1203"}}) {
        QString codice = digitato;
        n.NormContoEuro(codice);
        EXPECT_EQ(codice, atteso) << digitato.toStdString();
    }

    // This step comes last because the chart is gone afterwards. With no table NormConto() reports
    // the error, returns false and leaves the typed code as it was, unlike the unmatched codes
    // above.
    QFile::remove(contab->Percorso("PCONTI", "PCONTI.DB"));
    copione->Messaggio("Errore durante la connessione all'archivio dei conti");
    QString codice = "6.1.1", descrizione;
    EXPECT_FALSE(n.NormConto(codice, descrizione));
    EXPECT_EQ(codice, QString("6.1.1"));
}

TEST_F(PianoConti, RicercaSottocontiSostituisceIlFiltroDelChiamante)
{
    ApriContesto();
    TRPContiForm f(nullptr, cella());
    EXPECT_EQ(f.windowTitle(), QString("Ricerche sottoconti"));
    // the caller lists the accounts
    f.TabPConti->SetIndice("Tipo", TRPContiForm::IndiceTipo);
    // The range on type 2 leaves three accounts in the grid. The search by code must drop this
    // range, or it would find no sub-account at all.
    f.TabPConti->SetRange({2}, {2});
    f.show();
    EXPECT_EQ(f.Griglia->model()->rowCount(), 3);

    // the one-value dialog, the code normalised when the operator confirms it
    QString proposto, confermato;
    // The script acts inside the open dialog. The field is read again after the OK click because
    // the code is normalised by that click, and the dialog's own result is returned so that the
    // window sees a real confirmation.
    copione->Modale("QelIn1Form", [&](QDialog *d) {
        auto *q = static_cast<TQelIn1Form *>(d);
        proposto = q->Edit1->text();
        // Eleven characters are the full length of a code, 2 + 3 + 6.
        EXPECT_EQ(q->Edit1->maxLength(), 11);
        q->Edit1->setText("6.1.3");
        q->OKBtn->click();
        confermato = q->Edit1->text();
        return q->result();
    });
    clic(f.ButtonCodice);
    VerificaCopione();
    EXPECT_EQ(proposto, QString("06001"));
    EXPECT_EQ(confermato, QString("06001000003"));
    EXPECT_EQ(f.TabPConti->Testo("Codice"), QString("06001000003"));
    EXPECT_EQ(f.Griglia->model()->rowCount(), 2); // sub-accounts only
    EXPECT_EQ(f.MarcatoreVisibile(), 0);
    // The key just searched comes first in the grid: code then description here, and the reverse
    // after the search by description below.
    EXPECT_EQ(f.Modello->Colonne().mid(0, 2), QStringList({"Codice", "Descrizione"}));
    EXPECT_EQ(f.CampiRiga[4]->text(), QString("000003"));
    // The nature is decoded by a timer, not by the search itself. The test sets the timer off and
    // then waits up to two seconds for the text.
    FaiScattare(f.TimerNatura);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.EditNatura->text() == "Patrimoniale attivo"; }, 2000));

    // The two letters are a lower-case beginning, and the search stops at Rossi Mario, so case
    // doesn't count.
    copione->Input("Inserisci la descrizione:", "ro");
    clic(f.ButtonDescrizione);
    VerificaCopione();
    EXPECT_EQ(f.TabPConti->Testo("Codice"), QString("06001000001"));
    EXPECT_EQ(f.MarcatoreVisibile(), 1);
    EXPECT_EQ(f.Modello->Colonne().mid(0, 2), QStringList({"Descrizione", "Codice"}));

    QString r;
    // An empty code stays empty instead of becoming asterisks. For 24 1 the ledger and account are
    // found, and the missing sub-account becomes six asterisks.
    f.NormalizzaConto("", r);
    EXPECT_EQ(r, QString());
    f.NormalizzaConto("24 1", r);
    EXPECT_EQ(r, QString("24001******"));

    FinestraQuery() = [](QWidget *, const RichiestaFinestraQuery &) { return RispostaFinestraQuery{true, {}}; };
    copione->Messaggio("Attenzione: Mancano i campi chiave per poter ritornare il sottoconto selezionato!");
    clic(f.ButtonQuery);
}

TEST_F(PianoConti, NuovoSottocontoDelClientePropostoECreato)
{
    cliente("0000123", "Verdi Giuseppe Maria Antonio della Rovere");
    ApriContesto();
    TContoForm f(nullptr, "0000123", "cliente", "", cella());
    EXPECT_EQ(f.MemoRagSoc->toPlainText(), QString("Verdi Giuseppe Maria Antonio della Rovere"));
    // The proposed sub-account is the client code without its first digit, since a client code has
    // seven digits and the last part of an account has six.
    EXPECT_EQ(f.EditSottoConto->text(), QString("000123"));
    // The long name is shortened to its first 28 characters here, while the memo above keeps it
    // whole.
    EXPECT_EQ(f.EditDescrizione->text(), QString("Verdi Giuseppe Maria Antonio"));
    EXPECT_EQ(f.EditNatura->text(), QString("PA"));
    EXPECT_EQ(f.EditProgrDare->text(), QString("0"));
    QStringList voci;
    for (int i = 0; i < f.ComboMastroConto->count(); ++i)
        voci << f.ComboMastroConto->itemText(i);
    EXPECT_EQ(voci, QStringList({"", "06001 - Clienti privati", "06002 - Clienti enti"})); // 06009 is not in the chart

    // The empty first entry of the combo is still selected, so there is no account to put the new
    // code under, and OK stops before its question.
    copione->Messaggio("Attenzione: dati incompleti per creare un nuovo conto associato al cliente");
    clic(f.ButtonOk);
    VerificaCopione();
    f.ComboMastroConto->setCurrentIndex(2);
    // Answering No leaves the result at 0: the window stays open and the same click can be tried
    // again, as the next step does.
    copione->Messaggio("Creo un nuovo conto e aggiorno la scheda cliente?", mrNo);
    clic(f.ButtonOk);
    VerificaCopione();
    EXPECT_EQ(f.result(), 0);
    copione->Messaggio("Creo un nuovo conto e aggiorno la scheda cliente?", mrYes);
    clic(f.ButtonOk);
    VerificaCopione();
    EXPECT_EQ(f.result(), int(mrOk));
    // The code is the chosen entry's 06002 followed by the proposed 000123, and the record must
    // carry the same three parts in separate fields.
    EXPECT_EQ(f.ContoAssociato, QString("06002000123"));
    auto t = pconti();
    ASSERT_TRUE(t->FindKey({"06002000123"}));
    EXPECT_EQ(t->Testo("Mastro"), QString("06"));
    EXPECT_EQ(t->Testo("Conto"), QString("002"));
    EXPECT_EQ(t->Testo("SottoConto"), QString("000123"));
    EXPECT_EQ(t->Valore("Tipo").toInt(), 3);
    EXPECT_EQ(t->Testo("Descrizione"), QString("Verdi Giuseppe Maria Antonio"));
    EXPECT_EQ(t->Testo("Natura"), QString("PA"));
    EXPECT_EQ(t->Valore("DataUltimoAggiornamento").toDate(), QDate::currentDate());
    EXPECT_EQ(t->Valore("SaldoAperturaAvere").toDouble(), 0.0);
}

TEST_F(PianoConti, ContoEsistenteAggiornatoOAbbandonato)
{
    cliente("0000001", "Rossi Mario");
    ApriContesto();
    {
        TContoForm f(nullptr, "0000001", "cliente", "6.1.1", cella());
        // The window shows the normalised code, but ContoAssociato keeps the text it was given, as
        // the checks after the No answer show.
        EXPECT_EQ(f.CodiceMostrato(), QString("06001000001"));
        EXPECT_EQ(f.ComboMastroConto->currentText(), QString("06001 - Clienti privati"));
        EXPECT_EQ(f.EditSottoConto->text(), QString("000001"));
        // answering No keeps the old account and closes
        f.EditSottoConto->setText("777");
        // The question quotes the old code as it was passed in, and the new one as built from the
        // combo and the padded 777.
        copione->Messaggio("Abbandono il conto 6.1.1 e creo il 06001000777 a cui collegare il cliente?", mrNo);
        clic(f.ButtonOk);
        VerificaCopione();
        EXPECT_EQ(f.result(), int(mrOk));
        EXPECT_EQ(f.ContoAssociato, QString("6.1.1"));
        EXPECT_FALSE(pconti()->FindKey({"06001000777"}));
    }
    {
        TContoForm f(nullptr, "0000001", "cliente", "06001000001", cella());
        // With the code unchanged there is no question: OK updates the description of the same
        // record and closes.
        f.EditDescrizione->setText("Rossi Mario Luigi");
        clic(f.ButtonOk);
        EXPECT_EQ(f.result(), int(mrOk));
        auto t = pconti();
        ASSERT_TRUE(t->FindKey({"06001000001"}));
        EXPECT_EQ(t->Testo("Descrizione"), QString("Rossi Mario Luigi"));
        EXPECT_EQ(t->Valore("DataUltimoAggiornamento").toDate(), QDate::currentDate());
    }
    {
        // abandoning for a code that exists: offered, loaded, the window stays
        TContoForm f(nullptr, "0000001", "cliente", "06001000001", cella());
        f.EditSottoConto->setText("3");
        // The two answers are used in this order: first leaving the old account, then loading the
        // one that already exists. After the second Yes the window holds 06001000003 but stays
        // open, so the operator still has to confirm it.
        copione->Messaggio("Abbandono il conto 06001000001 e creo il 06001000003 a cui collegare il cliente?", mrYes)
            .Messaggio("Attenzione: impossibile creare il conto impostato perchè esistente. Carico il conto esistente?",
                       mrYes);
        clic(f.ButtonOk);
        VerificaCopione();
        EXPECT_EQ(f.result(), 0);
        EXPECT_EQ(f.ContoAssociato, QString("06001000003"));
        EXPECT_EQ(f.EditDescrizione->text(), QString("Bianchi Lucia"));
    }
}

// Two workstations create one sub-account at once: the second write finds the
// code taken under the table's lock, writes nothing and offers the existing one.
TEST_F(PianoConti, DuePostazioniCreanoLoStessoSottoconto)
{
    cliente("0000123", "Verdi Giuseppe");
    ApriContesto();
    TContoForm f(nullptr, "0000123", "cliente", "", cella());
    // Entry 1 is 06001, so together with the proposed 000123 the window is about to create
    // 06001000123, the very code written below.
    f.ComboMastroConto->setCurrentIndex(1);

    TabellaParadox altra; // the other workstation, between this window's check and its write
    altra.Apri(contab->Percorso("PCONTI", "PCONTI.DB"));
    altra.Append();
    altra.SetValore("Codice", "06001000123");
    altra.SetValore("Tipo", 3);
    altra.SetValore("Descrizione", "Creato dall'altra postazione");
    altra.Post();

    // The window still asks whether to create, because its earlier check found the code free. The
    // clash shows up at the write, and No to the second question leaves no account linked.
    copione->Messaggio("Creo un nuovo conto e aggiorno la scheda cliente?", mrYes)
        .Messaggio("Attenzione: impossibile creare il conto impostato perchè esistente. Carico il conto esistente?",
                   mrNo);
    clic(f.ButtonOk);
    VerificaCopione();
    EXPECT_EQ(f.result(), 0);
    EXPECT_EQ(f.ContoAssociato, QString());
    auto t = pconti();
    // Eight records include the one added by the other workstation and none from this window.
    EXPECT_EQ(t->RecordCount(), 8);
    ASSERT_TRUE(t->FindKey({"06001000123"}));
    EXPECT_EQ(t->Testo("Descrizione"), QString("Creato dall'altra postazione"));

    // a table another workstation holds exclusively is reported, not written
    TabellaParadox esclusiva;
    // The exclusive table stays open until the test ends, so it is held while the window tries to
    // write 06001000124.
    esclusiva.Apri(contab->Percorso("PCONTI", "PCONTI.DB"), TabellaParadox::Apertura::Esclusiva);
    f.EditSottoConto->setText("124");
    copione->Messaggio("Creo un nuovo conto e aggiorno la scheda cliente?", mrYes)
        .MessaggioCon("Errore durante la creazione del conto 06001000124");
    clic(f.ButtonOk);
    VerificaCopione();
    EXPECT_EQ(f.result(), 0);
}

TEST_F(PianoConti, FinestraDelContoSenzaPianoOImpostazioni)
{
    // The file goes before the context and the window are opened. Without the firm's settings the
    // account combo stays empty, but the window still opens and proposes a nature.
    QFile::remove(contab->Percorso("INITAB\\DITTE", "DITTE.DB"));
    ApriContesto();
    // The message comes from the constructor, so it must be scripted before the window is built.
    copione->Messaggio("Errore durante la connessione all'archivio delle impostazioni ditta");
    TContoForm f(nullptr, "0000123", "fornitore", "", cella());
    VerificaCopione();
    EXPECT_EQ(f.ComboMastroConto->count(), 0);
    // A supplier gets PP where the client in the earlier test gets PA.
    EXPECT_EQ(f.EditNatura->text(), QString("PP"));
    QFile::remove(contab->Percorso("PCONTI", "PCONTI.DB"));
    // With both tables missing the chart is reported first and the settings second, and the script
    // expects that order.
    copione->Messaggio("Errore durante la connessione all'archivio dei conti")
        .Messaggio("Errore durante la connessione all'archivio delle impostazioni ditta");
    TContoForm g(nullptr, "0000123", "cliente", "", cella());
}

} // namespace
