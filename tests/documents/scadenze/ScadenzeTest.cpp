// A document's payment schedule through the payment-schedule library of the
// program's folder, under the document's lock, kept in the accounting
// program's SCADCLI.DB; and the check before printing that a document paid
// by bank receipt has its due dates, in both stores of the accounting
// program's clients. The accounting tables are made here with pxlib.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "../../patients/contabilita/Contabilita.h"
#include "Collegamento.h"
#include "Parti.h"
#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "foundation/Avvio.h"
#include "foundation/ScadenzeContabilita.h"
#include "foundation/TabXForm.h"
#include "platform/Paradox.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The application's own message texts, accents included, since the script and the tests expect
// them word for word.
const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString SenzaScadenze = "Attenzione: Non sono state generate le scadenze del documento";

// Fixture for the schedule tests: a form on the shared context, plus the path of the due-date
// table that the library writes and the bank-receipt check reads. The accounting link, the message
// script and the context come from the base class.
class Scadenze : public ConContabilita {
protected:
    // Built on the data module of the context, so it has to go before the context does.
    std::unique_ptr<TFattureForm> f;
    QString scadcli;

    void SetUp() override
    {
        ConContabilita::SetUp();
        // Both 1 and 2 get the link, because the tests open a second context with 2 to contend for
        // the lock.
        for (int utente : {1, 2})
            inst.Parametro(utente, "Attiva contabilità", "Si");
        // Only the path is prepared. The table is not made here, so the first test starts without
        // it and the library has to create it.
        scadcli = contab->Percorso("SCADCLI", "SCADCLI.DB");
        for (const QString &cartella : {QStringLiteral("SCADCLI"), QStringLiteral("INITAB/IMPSTAT")})
            QDir().mkpath(inst.host + "CONTAB/" + cartella);
        // One document for each of two kinds, both with ID 1 but in separate tables. The third
        // kind gets none, which the refusal test relies on. INVIATODA '0' is the value for which
        // the bank-receipt check can give its warning.
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INVIATODA) VALUES ('C1', 'ROSSI MARIO', '0')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TOTALEFATTURA) "
                 "VALUES (1, '2025-03-10', '00001', 'C1', 300)",
                 "INSERT INTO FATTUR2 (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TOTALEFATTURA) "
                 "VALUES (1, '2025-03-11', '00001/L2', 'C1', 90)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        // The form is destroyed first, while the context it was built on still exists.
        f.reset();
        ConContabilita::TearDown();
    }
    // Opens the form on one kind of document. An existing context is kept, so a test that needs a
    // new one must reset it first, and one that needs it earlier can open it itself. The new form
    // is built before the assignment destroys the previous one.
    void apri(int tipo = TipoFattura)
    {
        if (!contesto)
            ApriContesto();
        f = std::make_unique<TFattureForm>(nullptr, contesto->CellaDataModule, tipo);
        f->show();
    }
    // A failed assertion here leaves only this function, not the calling test. The copy also fails
    // if the library is already in the folder, since QFile::copy does not overwrite.
    void orlen() { ASSERT_TRUE(QFile::copy(FileCompilato("libOrlen.so"), inst.host + "libOrlen.so")); }
    // The document's instalments: "due date|amount|paid".
    QStringList rate(const QDate &data, const QString &numero)
    {
        // A missing table counts as no instalments, so callers need not tell the two apart.
        QStringList l;
        if (!QFile::exists(scadcli))
            return l;
        TabellaParadox t;
        t.Apri(scadcli);
        // Equal lower and upper bounds keep just the rows of this date, number and client. The
        // client is fixed to C1, the one client the fixture inserts.
        t.SetRange({data, numero, "C1"}, {data, numero, "C1"});
        for (t.First(); !t.Eof(); t.Next())
            l << t.Valore("DataScadenza").toDate().toString(Qt::ISODate) + "|" +
                     QString::number(t.Valore("Importo").toDouble()) + "|" + (t.Valore("Pagata").toBool() ? "1" : "0");
        return l;
    }
};

// Sca&denze: the library's window on the document, held against a second
// workstation while it is open; its instalments written into SCADCLI.DB (the
// table made when missing), read back and changed on the next opening.
TEST_F(Scadenze, ScadenzeDelDocumento)
{
    // The library is installed for this test alone; the refusal test depends on its absence.
    orlen();
    apri();
    ContestoFinestra secondo(2);
    TDataModuleCuravelF *altro = *secondo.CellaDataModule;
    // The handler has to be registered before the click on ButtonScadenze, because that click
    // returns only when the modal window is closed. Everything inside runs while the window is
    // open and the document locked.
    copione->Modale("ScadPagForm", [&](QDialog *d) {
        QDialog *s = d;
        auto *grid = s->findChild<QTableWidget *>("GridRate");
        EXPECT_EQ(grid->rowCount(), 0);
        // the document is held meanwhile
        copione->Messaggio(AvvisoRecord);
        EXPECT_FALSE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));
        s->findChild<QPushButton *>("ButtonNuova")->click();
        // Only the amount is typed; the due date stays as proposed. It is read back later as 10
        // April, one month after the document's 10 March.
        grid->item(0, 1)->setText("100,00");
        s->findChild<QPushButton *>("ButtonNuova")->click();
        EXPECT_EQ(grid->item(1, 0)->text(), "10/05/2025");
        // The second instalment is offered what is left of the total: 300 less the 100 already
        // entered gives 200.
        EXPECT_EQ(grid->item(1, 1)->text(), "200,00");
        // The check box in the third column ends up in Pagata, hence the final 1 in the text
        // expected for the May instalment.
        grid->item(1, 2)->setCheckState(Qt::Checked);
        s->findChild<QPushButton *>("ButtonOk")->click();
        return s->result();
    });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonScadenze->click();
    VerificaCopione();
    EXPECT_EQ(rate(QDate(2025, 3, 10), "00001"), (QStringList{"2025-04-10|100|0", "2025-05-10|200|1"}));
    // released once the window is closed
    EXPECT_TRUE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));
    // The lock just taken as proof must be given back, or the next opening from the form would be
    // refused.
    altro->RilasciaLock(Blocco::Fatture);

    // read back; a wrong amount is refused naming the row; one instalment removed
    copione->Modale("ScadPagForm", [&](QDialog *s) {
        auto *grid = s->findChild<QTableWidget *>("GridRate");
        EXPECT_EQ(grid->rowCount(), 2);
        // An amount that is not a number makes Ok refuse: the window stays open and its result is
        // still 0. The row with the bad amount is then the one deleted, so the second Ok goes
        // through with the May instalment alone.
        grid->item(0, 1)->setText("cento");
        copione->Messaggio("Specificare un importo valido (rata 1)");
        s->findChild<QPushButton *>("ButtonOk")->click();
        EXPECT_EQ(s->result(), 0);
        grid->setCurrentCell(0, 0);
        copione->Messaggio("Eliminare la rata selezionata?", mrYes);
        s->findChild<QPushButton *>("ButtonElimina")->click();
        s->findChild<QPushButton *>("ButtonOk")->click();
        return s->result();
    });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonScadenze->click();
    VerificaCopione();
    // The April row must be gone from the table too, not only from the grid.
    EXPECT_EQ(rate(QDate(2025, 3, 10), "00001"), QStringList{"2025-05-10|200|1"});

    // another kind through its own entry; Annulla writes nothing
    apri(TipoFattura2);
    copione->Modale("ScadPagForm", [](QDialog *s) {
        s->findChild<QPushButton *>("ButtonNuova")->click();
        s->findChild<QPushButton *>("ButtonAnnulla")->click();
        return s->result();
    });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonScadenze->click();
    VerificaCopione();
    EXPECT_TRUE(rate(QDate(2025, 3, 11), "00001/L2").isEmpty());
}

// What stops the schedule: no document, one deleted meanwhile, one held
// elsewhere, no library, a library without the entry; the lock is given back
// on every path. From the edit page the header is saved first.
TEST_F(Scadenze, ScadenzeRifiutate)
{
    // No document of this kind was inserted, so there is nothing selected to schedule.
    apri(TipoFattura3);
    copione->Messaggio("Premere Nuovo per inserire un nuovo record");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonScadenze->click();
    VerificaCopione();

    apri();
    ContestoFinestra secondo(2);
    TDataModuleCuravelF *altro = *secondo.CellaDataModule;
    // This time the second workstation takes the lock first, and the form must stop at the
    // warning.
    ASSERT_TRUE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));
    copione->Messaggio(AvvisoRecord);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonScadenze->click();
    VerificaCopione();
    altro->RilasciaLock(Blocco::Fatture);

    // With the lock free again the attempt gets as far as loading the library, which this test has
    // not installed. The second workstation can then lock the document only if the form released
    // it after the failure.
    copione->Messaggio("DLL Orlen non trovata");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonScadenze->click();
    VerificaCopione();
    EXPECT_TRUE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));
    altro->RilasciaLock(Blocco::Fatture);

    // A library with the right name but without the expected entry. The object lives until the
    // test ends, so the last step below meets the same error.
    Sostituto senzaVoci(inst, "libOrlen.so");
    copione->Messaggio("Errore nell'accesso alla DLL Orlen");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonScadenze->click();
    VerificaCopione();
    EXPECT_TRUE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));
    altro->RilasciaLock(Blocco::Fatture);

    // The row is deleted behind the open form, which still has it selected, so the deletion is
    // discovered only on the click.
    inst.SQLArchivio("DELETE FROM FATTURE WHERE ID=1");
    copione->Messaggio("Il record selezionato è stato cancellato da un altro utente");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonScadenze->click();
    VerificaCopione();

    // from the edit page: No stays, Yes saves and then opens the schedule
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT) "
                     "VALUES (2, '2025-03-12', '00002', 'C1', 'STD UNO')");
    // The new row was inserted directly in the archive, so the list is reloaded before positioning
    // on it.
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
    ASSERT_TRUE(f->Posiziona("2"));
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonEdit->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    const QString domanda = "Attenzione: per passare alla scadenze è necessario salvare prima le modifiche. Procedere?";
    copione->Messaggio(domanda, mrNo);
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonScadenze->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // Two messages in this order: the question, then the library error. The error shows that the
    // schedule was attempted after saving, and the form is left in consultation even though the
    // schedule could not open.
    copione->Messaggio(domanda, mrYes).Messaggio("Errore nell'accesso alla DLL Orlen");
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonScadenze->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
}

// The bank-receipt check on the accounting program's Paradox tables: which
// clients, which payment codes, and the due dates of the document.
TEST_F(Scadenze, ControlloRibaParadox)
{
    // The codes are lists separated by semicolons over two fields. The cases below expect R4, from
    // the second field, to count, but not R3, which follows an empty entry in the first.
    TabellaParadox::Crea(contab->Percorso("INITAB\\IMPSTAT", "IMPSTAT.DB"),
                         {{"Ditta", TipoCampoParadox::Alfa, 3},
                          {"CodiciPagRiBa", TipoCampoParadox::Alfa, 60},
                          {"CodiciPagRiBa2", TipoCampoParadox::Alfa, 60}},
                         1, {{"001", "R1;R2;;R3", "R4"}});
    TabellaParadox::Crea(scadcli, CampiScadCli(), ChiaviScadCli);
    // One client and document situation. A null pagamento means that the client has no record in
    // the accounting table; scadenze tells whether the document has a due date there.
    struct Caso {
        const char *inviatoDa, *pagamento;
        bool scadenze, avviso;
    };
    // The warning needs all three conditions: INVIATODA '0', a listed payment code and no due
    // dates. The first two cases meet them; each of the others breaks one.
    const Caso casi[] = {
        {"0", "R1", false, true}, {"0", "R4", false, true}, {"0", "R3", false, false}, {"0", "A1", false, false},
        {"0", "R1", true, false}, {"", "R1", false, false}, {"1", "R1", false, false}, {"0", nullptr, false, false},
    };
    apri();
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.inviatoDa) + "/" + (c.pagamento ? c.pagamento : "-"));
        inst.SQLArchivio(QString("UPDATE CLIENTI SET INVIATODA='%1' WHERE CODICE='C1'").arg(c.inviatoDa));
        {
            // The record left by the previous case is removed before a new one is added under the
            // same code. The inner block ends the exclusive opening before Aggiungi works on the
            // same file.
            TabellaParadox clienti;
            clienti.Apri(contab->Percorso("CLIENTI", "CLIENTI.DB"), TabellaParadox::Apertura::Esclusiva);
            if (clienti.FindKey({"C1"}))
                clienti.Delete();
        }
        if (c.pagamento)
            contab->Aggiungi("CLIENTI", "CLIENTI.DB", {{{"Codice", "C1"}, {"CodicePagamento", c.pagamento}}});
        // Written anew for each case, with one due date or none, so that the fifth case's
        // instalment does not silence a later one.
        TabellaParadox::Crea(scadcli, CampiScadCli(), ChiaviScadCli,
                             c.scadenze ? std::vector<std::vector<QVariant>>{{QDate(2025, 3, 10), "00001", "C1", 1,
                                                                              QDate(2025, 4, 10), 300.0, false}}
                                        : std::vector<std::vector<QVariant>>{});
        Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
        // The message is announced only where it is expected; the other cases must pass in
        // silence.
        if (c.avviso)
            copione->Messaggio(SenzaScadenze);
        f->ControlloScadenzeRiba();
        VerificaCopione();
    }
    // without the link nothing is read
    inst.Parametro(1, "Attiva contabilità", "No");
    apri();
    // With the table gone, the call below must simply return: an exception would fail the test.
    ASSERT_TRUE(QFile::remove(contab->Percorso("INITAB\\IMPSTAT", "IMPSTAT.DB")));
    f->ControlloScadenzeRiba();
    // with it, a missing table is named
    inst.Parametro(1, "Attiva contabilità", "Si");
    // The last case left the client without an accounting record, so one with a listed code is put
    // back to make the check go as far as IMPSTAT.DB.
    contab->Aggiungi("CLIENTI", "CLIENTI.DB", {{{"Codice", "C1"}, {"CodicePagamento", "R1"}}});
    // Dropping the context makes apri open a new one, after the parameter has been changed.
    contesto.reset();
    apri();
    inst.SQLArchivio("UPDATE CLIENTI SET INVIATODA='0' WHERE CODICE='C1'");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
    try {
        f->ControlloScadenzeRiba();
        // Reached only if the check did not throw.
        ADD_FAILURE() << "nessun errore";
    } catch (const std::exception &e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).startsWith("Impossibile leggere la tabella IMPSTAT.DB della contabilità"));
    }
}

// The client's payment code from the accounting program's Firebird archive.
TEST_F(Scadenze, ControlloRibaFirebird)
{
    const QString fb = inst.ArchivioContabilita();
    inst.Parametro(1, "Standard Contabilità", "FB");
    // R2 is the second entry of the list written below, so the list has to be split for it to
    // match.
    SQLSuFile(fb, "INSERT INTO CLIENTI (CODICE, CODICEPAGAMENTO) VALUES ('C1', 'R2')");
    TabellaParadox::Crea(contab->Percorso("INITAB\\IMPSTAT", "IMPSTAT.DB"),
                         {{"Ditta", TipoCampoParadox::Alfa, 3},
                          {"CodiciPagRiBa", TipoCampoParadox::Alfa, 60},
                          {"CodiciPagRiBa2", TipoCampoParadox::Alfa, 60}},
                         1, {{"001", "R1;R2", ""}});
    TabellaParadox::Crea(scadcli, CampiScadCli(), ChiaviScadCli);
    // Opened here rather than by apri, because the accounting link is verified on the data module
    // before the form exists. The Firebird parameter is already set by then.
    ApriContesto();
    ASSERT_TRUE(dm->VerificaCollContabilita());
    apri();
    // The code is listed and SCADCLI.DB is empty, so the same warning is due as with the Paradox
    // client table.
    copione->Messaggio(SenzaScadenze);
    f->ControlloScadenzeRiba();
    VerificaCopione();
}

} // namespace
