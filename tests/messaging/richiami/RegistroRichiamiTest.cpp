// The recalls register driven as a user would: Nuovo and Annulla, saves that
// complete names and contacts from the archive, each check refusing in turn,
// contacts and launch codes with apostrophes, a failed save followed by a
// good one, searches, deletions, a second workstation refused, the look-ups,
// the entry and the agenda's "Richiami" ending in the register.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "FinestraAgenda.h"
#include "Installazione.h"
#include "Parti.h"
#include "agenda/AgendaForm.h"
#include "agenda/ApritoriAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/FinestreAgenda.h"
#include "foundation/FormCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/RVMGrid.h"
#include "messaging/RichiamiForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

// Drives the recalls form through its own widgets and checks the outcome both on screen and in the
// RICHIAMI table. A fixture seeds clients, agenda professionals and services, and its helpers
// build the form, fill its fields and read one row back by ID. Expected message boxes are queued
// on copione before the click that raises them, and VerificaCopione closes the step. Many checks
// address a new row by the ID the generator is due to give, so the number of Nuovo clicks before
// them matters. The last two tests reach the form through its entry function and through the
// agenda.
extern "C" int ShowRichiamiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString RecordInUso = MessaggiEditazione::RecordInUso;

class Registro : public ConContesto {
protected:
    // Null until apri builds it. Voce and DallAgenda leave it null, because there the form is
    // created by the entry or by the agenda; richiamo still works for them since it reads the
    // archive directly.
    std::unique_ptr<TRichiamiForm> f;

    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        // The rows are chosen to differ where the checks look. C1 has a mobile, a telephone and a
        // mail address, while D´A has none. A1 leads through P1 to ECG, A2 through P2 to RX, and
        // A3 has no link at all. Giving D´A a contact or P1 a second service would change what
        // several tests expect.
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, TELCEL, TELAB, EMAIL) VALUES ('C1', 'ROSSI MARIO', "
                 "'3331112222', '0444123456', 'mario.rossi@esempio.it')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('D´A', 'D´AMICO LUCA')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('A1', 'DOTT. VERDI', 'P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('A2', 'DOTT. NERI', 'P2')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('A3', 'DOTT. BIANCHI')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P1', 'ECG', "
                 "'Elettrocardiogramma')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P2', 'RX', "
                 "'Radiografia')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    // The form is built on the context's data module cell, so it is destroyed before the base
    // class tears the context down.
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    // The context is opened here and not in SetUp, so a test can first insert its own rows and
    // move the generator. An already open context is reused.
    void apri()
    {
        if (!contesto)
            ApriContesto();
        f = std::make_unique<TRichiamiForm>(nullptr, contesto->CellaDataModule);
    }
    // The columns the edit frame writes, then DATACREAZIONE and DATAINVIO.
    QVariantList richiamo(int id)
    {
        // Tests pick columns by position, so the order of this list is fixed: 1 is TIPOINVIO, 8
        // STATUS, 9 TESTOSUGGERITO, 11 to 13 the three contacts, 14 DATACREAZIONE. A missing row
        // gives an empty list, on which mid() is harmless but an index such as [8] is out of
        // range.
        return LeggiRighe(inst.archivio,
                          QStringLiteral("SELECT DATARICHIAMO,TIPOINVIO,CODICECLIENTE,NOMECLIENTE,CODICEPROFESSIONISTA,"
                                         "NOMEPROFESSIONISTA,CODICEPRESTAZIONE,NOMEPRESTAZIONE,STATUS,TESTOSUGGERITO,"
                                         "TESTOINVIATO,NUMCELL,NUMTEL,EMAIL,DATACREAZIONE,DATAINVIO FROM RICHIAMI "
                                         "WHERE ID=%1")
                              .arg(id))
            .value(0);
    }
    // Kind 3, the letter, is the default because it needs no contact, so a test can leave the
    // contacts empty without being refused. The radio button is clicked so that its signals fire
    // as they would for a user. Names, contacts and texts are left as they were.
    void compila(const QString &data, const QString &cliente, const QString &prof, const QString &prest, int tipo = 3)
    {
        f->EditDataRichiamo2->setText(data);
        f->EditCodiceCliente2->setText(cliente);
        f->EditCodiceProfessionista2->setText(prof);
        f->EditCodicePrestazione2->setText(prest);
        f->RadioTipoInvio->Voce(tipo)->click();
    }
    // An empty string here asks the save to fetch that contact from the patient, while anything
    // else is stored as typed.
    void contatti(const QString &cell, const QString &tel, const QString &mail)
    {
        f->EditCellulare2->setText(cell);
        f->EditTelefono2->setText(tel);
        f->EditEMail2->setText(mail);
    }
    // Works like contatti: a save completes the names left empty and keeps the others.
    void nomi(const QString &cliente, const QString &prof, const QString &prest)
    {
        f->EditNomeCliente2->setText(cliente);
        f->EditNomeProfessionista2->setText(prof);
        f->EditNomePrestazione2->setText(prest);
    }
    // Reads from the current working directory. A file that cannot be opened gives an empty
    // string, so a contains() check on it fails instead of passing unnoticed.
    QString erroreSql()
    {
        QFile e(QDir::current().filePath("Errore.sql"));
        return e.open(QIODevice::ReadOnly) ? QString::fromUtf8(e.readAll()) : QString();
    }
};

} // namespace

// The key row of Nuovo with its defaults, Annulla leaving nothing; a save
// completing every empty name and contact from the archive, apostrophes as
// "´"; Edit X loading the row back and a save of every kind and state.
TEST_F(Registro, NuovoAnnullaMemorizzaEdita)
{
    apri();
    EXPECT_TRUE(f->windowTitle().startsWith("Gestione richiami - Utente: "));
    EXPECT_EQ(f->Griglia()->objectName(), "GridRichiami");
    for (auto [b, m] : {std::pair{Parte<QPushButton>(f, "ButtonEdit"), MessaggiEditazione::PremereNuovo},
                        std::pair{Parte<QPushButton>(f, "ButtonElimina"), MessaggiEditazione::TabellaVuota}}) {
        copione->Messaggio(m);
        b->click();
        VerificaCopione();
    }
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "1");
    EXPECT_EQ(f->RadioTipoInvio->ItemIndex(), 0);
    EXPECT_EQ(f->RadioStatus->ItemIndex(), 0);
    EXPECT_EQ(f->EditDataCreazione2->text(), FormatiLibreria().DateToStr(QDate::currentDate()));
    // Nuovo writes its row at once, before Memorizza, with just the key, today's date and the
    // first item of each radio group. That is why Annulla has a row to remove a few steps below.
    EXPECT_EQ(LeggiRighe(inst.archivio, "SELECT ID, DATACREAZIONE, TIPOINVIO, STATUS FROM RICHIAMI"),
              (QList<QVariantList>{{1, QDate::currentDate(), "SMS", "DA SEGNALARE"}}));
    EXPECT_FALSE(f->Griglia()->isEnabled());
    copione->Messaggio(MessaggiEditazione::Chiusura);
    f->close();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(conta("SELECT * FROM RICHIAMI"), 0);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);

    // names and contacts left empty come from the patient, the agenda
    // professional and the linked professional's service
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    compila("15/01/2027", "C1", "A1", "ECG", 0);
    f->MemoTestoSuggerito2->setPlainText("Gentile paziente, è l'ora del controllo");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    // The ID is 2 although the table was empty, because Annulla removed row 1 but the generator
    // did not go back. The typed "l'ora" is stored as "l´ora" while "è" is unchanged. The text
    // sent and the sending date stay NULL.
    EXPECT_EQ(richiamo(2), (QVariantList{QDate(2027, 1, 15), "SMS", "C1", "ROSSI MARIO", "A1", "DOTT. VERDI", "ECG",
                                         "Elettrocardiogramma", "DA SEGNALARE",
                                         "Gentile paziente, è l´ora del controllo", QVariant(), "3331112222",
                                         "0444123456", "mario.rossi@esempio.it", QDate::currentDate(), QVariant()}));
    EXPECT_EQ(f->CodiceRiga(), "2");

    // edited: every field loaded back; typed names stay, emptied contacts that
    // the patient lacks are written as NULL
    Parte<QPushButton>(f, "ButtonEdit")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->EditDataRichiamo2->text(), "15/01/2027");
    EXPECT_EQ(f->EditNomeCliente2->text(), "ROSSI MARIO");
    EXPECT_EQ(f->MemoTestoSuggerito2->toPlainText(), "Gentile paziente, è l´ora del controllo");
    // The code typed with a plain apostrophe must find the client stored as D´A. The professional
    // changes together with the service, since RX belongs to P2, which only A2 is linked to.
    compila("16/01/2027", "D'A", "A2", "RX", 3);
    // Two names are typed and one is left empty, so the row read back must show "Neri" as typed,
    // not "DOTT. NERI", next to "Radiografia" taken from the archive.
    nomi("Sig. D'Amico", "Neri", "");
    contatti("", "", "");
    f->RadioStatus->Voce(2)->click();
    f->MemoTestoInviato2->setPlainText("Telefonato l'11");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(richiamo(2),
              (QVariantList{QDate(2027, 1, 16), "LETTERA", "D´A", "Sig. D´Amico", "A2", "Neri", "RX", "Radiografia",
                            "VISITA PRENOTATA", "Gentile paziente, è l´ora del controllo", "Telefonato l´11",
                            QVariant(), QVariant(), QVariant(), QDate::currentDate(), QVariant()}));

    // each kind and state stored by its word; a stored value outside the lists shows as the first item
    const QStringList tipi = {"SMS", "MAIL", "TELEFONATA", "LETTERA"};
    // Kind and state run in opposite directions, so mixing up the two groups would show: i=0
    // stores SMS with Stati[3], i=3 stores LETTERA with Stati[0]. The contacts are typed again on
    // each pass because the previous save left them NULL, client D´A has none to offer, and kinds
    // 0 to 2 would be refused without one.
    for (int i = 0; i < 4; ++i) {
        Parte<QPushButton>(f, "ButtonEdit")->click();
        contatti("333", "0444", "a@b.it");
        f->RadioTipoInvio->Voce(i)->click();
        f->RadioStatus->Voce(3 - i)->click();
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(richiamo(2).mid(1, 1), QVariantList{tipi[i]});
        EXPECT_EQ(richiamo(2)[8], TRichiamiForm::Stati[3 - i]);
    }
    inst.SQLArchivio("UPDATE RICHIAMI SET TIPOINVIO='FAX', STATUS='BOH' WHERE ID=2");
    // The row was changed behind the form's back, so the list is read again before the edit opens.
    Parte<QPushButton>(f, "ButtonAggiorna")->click();
    Parte<QPushButton>(f, "ButtonEdit")->click();
    EXPECT_EQ(f->RadioTipoInvio->ItemIndex(), 0);
    EXPECT_EQ(f->RadioStatus->ItemIndex(), 0);
    // Annulla after an edit keeps the row, unlike Annulla after Nuovo, so the count that follows
    // is 1.
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(conta("SELECT * FROM RICHIAMI"), 1);
}

// The checks refuse in their order with their messages, the edit kept open;
// each kind needs its contact, which the patient may give; a letter none.
TEST_F(Registro, Controlli)
{
    apri();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    // Each case spoils one thing and leaves valid what the earlier checks look at, so the expected
    // message can only come from the check under test. Kind 3 keeps the contact checks out of the
    // way until the last three cases, which combine kinds 0, 1 and 2 with D'A, the client without
    // contacts.
    struct Caso {
        const char *data, *cliente, *prof, *prest;
        int tipo;
        QString messaggio;
    } casi[] = {
        {"", "C1", "A1", "ECG", 3, "Specificare la data richiamo"},
        {"31/02/2027", "C1", "A1", "ECG", 3, "Specificare una data valida per \"Richiamo\""},
        {"01/02/2027", "", "A1", "ECG", 3, "Specificare il paziente"},
        {"01/02/2027", "X9", "A1", "ECG", 3, "Attenzione: paziente non trovato."},
        {"01/02/2027", "C1", "", "ECG", 3, "Specificare il medico"},
        {"01/02/2027", "C1", "ZZ", "ECG", 3, "Attenzione: medico non trovato."},
        {"01/02/2027", "C1", "A1", "", 3, "Specificare la prestazione"},
        // RX is a service of P2 only; A3 has no invoicing professional
        {"01/02/2027", "C1", "A1", "RX", 3, "Attenzione: prestazione non trovata."},
        {"01/02/2027", "C1", "A3", "ECG", 3, "Attenzione: prestazione non trovata."},
        {"01/02/2027", "D'A", "A1", "ECG", 0, "Specificare un numero di cellulare."},
        {"01/02/2027", "D'A", "A1", "ECG", 1, "Specificare un indirizzo mail."},
        {"01/02/2027", "D'A", "A1", "ECG", 2, "Specificare un numero di telefono."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.messaggio.toStdString());
        compila(c.data, c.cliente, c.prof, c.prest, c.tipo);
        nomi("", "", "");
        // Emptied for each case, so that a contact left in the fields cannot satisfy the check
        // that is meant to refuse.
        contatti("", "", "");
        copione->Messaggio(c.messaggio);
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    }
    EXPECT_EQ(f->EditDataRichiamo2->text(), "01/02/2027");
    compila("31/02/2027", "C1", "A1", "ECG", 3);
    copione->Messaggio("Specificare una data valida per \"Richiamo\"");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    // refused, the date keeps its text to be corrected
    EXPECT_EQ(f->EditDataRichiamo2->text(), "31/02/2027");

    // each kind with its contact from the patient; a letter with none
    for (int tipo : {0, 1, 2}) {
        compila("01/02/2027", "C1", "A1", "ECG", tipo);
        contatti("", "", "");
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        // The first pass saves the insertion that the refusals above left open, so the row is ID
        // 1, and Edit reopens that same row for the next kind. If a save were refused, the
        // following click on Edit would no longer mean the same thing, hence the ASSERT. After the
        // last pass the form is left in edit for the letter.
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        Parte<QPushButton>(f, "ButtonEdit")->click();
    }
    compila("01/02/2027", "D'A", "A1", "ECG", 3);
    // The reopened row carries the name of C1, and a save keeps names that are not empty. Clearing
    // them makes the save look up D´AMICO LUCA for the new code.
    nomi("", "", "");
    contatti("", "", "");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(richiamo(1).mid(1, 4), (QVariantList{"LETTERA", "D´A", "D´AMICO LUCA", "A1"}));
}

// Contacts are written as typed and bound: an apostrophe in them changes no
// other column and no other row; a save refused by the archive deletes the
// key row, leaves the statement with its values in "Errore.sql", and the
// next save writes the recall again.
TEST_F(Registro, ApostrofiNeiContattiESalvataggioFallito)
{
    // Row 50 is the bystander that must come through unchanged, and moving the generator to 50
    // makes the next recall 51.
    inst.SQLArchivio("INSERT INTO RICHIAMI (ID, STATUS, NUMCELL) VALUES (50, 'DA SEGNALARE', '3330000000')");
    inst.SQLArchivio("SET GENERATOR IDRICHIAMICOUNTER TO 50");
    apri();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    compila("01/03/2027", "C1", "A1", "ECG", 1);
    // Each contact holds a piece of SQL that would show if it were joined into the statement: the
    // first would set NUMTEL, the second would turn the update to row 50, the third would change
    // STATUS. The checks below expect the three texts back letter for letter and STATUS still at
    // its default.
    contatti("1',NUMTEL='2", "0' WHERE ID=50", "a@b.it',STATUS='SEGNALATO");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(richiamo(51).mid(8, 1), QVariantList{"DA SEGNALARE"});
    EXPECT_EQ(richiamo(51).mid(11, 3), (QVariantList{"1',NUMTEL='2", "0' WHERE ID=50", "a@b.it',STATUS='SEGNALATO"}));
    EXPECT_EQ(LeggiRighe(inst.archivio, "SELECT STATUS, NUMCELL, NUMTEL FROM RICHIAMI WHERE ID=50"),
              (QList<QVariantList>{{"DA SEGNALARE", "3330000000", QVariant()}}));

    // refused by the archive
    inst.SQLArchivio("CREATE EXCEPTION GUASTO 'guasto'");
    // The trigger fires on updates only, so the insert made by Nuovo passes and the failure falls
    // on Memorizza. It depends on the text being exactly GUASTO, so typing another text is enough
    // for the next save to succeed.
    inst.SQLArchivio("CREATE TRIGGER RICHIAMI_GUASTO FOR RICHIAMI BEFORE UPDATE AS BEGIN "
                     "IF (NEW.TESTOSUGGERITO = 'GUASTO') THEN EXCEPTION GUASTO; END");
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "52");
    compila("02/03/2027", "C1", "A1", "ECG", 0);
    f->MemoTestoSuggerito2->setPlainText("GUASTO");
    copione->Messaggio(MessaggiEditazione::ErroreMemorizzazione);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    // The form still shows an insertion although its key row is gone. The next save therefore has
    // to create row 52 again under the same number, with its creation date, before it can fill in
    // the rest.
    EXPECT_EQ(conta("SELECT * FROM RICHIAMI WHERE ID=52"), 0);
    EXPECT_TRUE(erroreSql().contains("UPDATE RICHIAMI SET")) << erroreSql().toStdString();
    EXPECT_TRUE(erroreSql().contains("'GUASTO'")) << erroreSql().toStdString();
    // the second save writes the recall, key row and all
    f->MemoTestoSuggerito2->setPlainText("Controllo");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(richiamo(52).mid(0, 10), (QVariantList{QDate(2027, 3, 2), "SMS", "C1", "ROSSI MARIO", "A1", "DOTT. VERDI",
                                                     "ECG", "Elettrocardiogramma", "DA SEGNALARE", "Controllo"}));
    EXPECT_EQ(richiamo(52)[14], QDate::currentDate());
    EXPECT_EQ(f->CodiceRiga(), "52");

    // failed again, then given up: nothing stays
    Parte<QPushButton>(f, "ButtonEdit")->click();
    f->MemoTestoSuggerito2->setPlainText("GUASTO");
    copione->Messaggio(MessaggiEditazione::ErroreMemorizzazione);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // This time the row existed before the edit. After the failure and Annulla it must still be
    // there with the text of the last good save.
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(richiamo(52)[9], "Controllo");
}

// The criteria as literals with their summary; a date that is no date left
// out; the launch compared as typed, an apostrophe in it only a character.
TEST_F(Registro, Ricerche)
{
    for (const char *s : {
             "INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, NOMECLIENTE, NOMEPROFESSIONISTA, "
             "NOMEPRESTAZIONE, IDLANCIO, TITOLOLANCIO) VALUES (1, '2026-01-10', '2026-07-10', 'ROSSI MARIO', "
             "'DOTT. VERDI', 'Elettrocardiogramma', 'L''1', 'Campagna d´estate')",
             "INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, DATAINVIO, NOMECLIENTE, NOMEPROFESSIONISTA, "
             "NOMEPRESTAZIONE, IDLANCIO) VALUES (2, '2026-01-10', '2026-08-01', '2026-07-20', 'D´AMICO LUCA', "
             "'DOTT. NERI', 'Radiografia', 'L1')",
             "INSERT INTO RICHIAMI (ID, DATACREAZIONE, NOMECLIENTE) VALUES (3, '2026-02-01', 'BIANCHI ANNA')",
         })
        inst.SQLArchivio(QString::fromUtf8(s));
    apri();
    // Walks the form's own query, so the result is what the list holds under the current
    // selection. It leaves the query past its last row, and sorts the IDs so that the order of the
    // list does not matter to the comparison.
    const auto trovati = [&] {
        QStringList r;
        IBQuery *richiami = Parte<IBQuery>(f, "QueryRichiami");
        for (richiami->First(); !richiami->Eof(); richiami->Next())
            r << richiami->FieldByName("ID").AsString();
        r.sort();
        return r;
    };
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 1);
    // Attesi holds the IDs expected for one criterion, out of three rows. The text "d'amico" must
    // match the stored "D´AMICO", and the summary shows it in capitals with the plain apostrophe.
    // "L'1" must find row 1 and leave out row 2, whose launch is "L1". The impossible date adds no
    // criterion, so the three rows stay and the summary is empty.
    struct Caso {
        QLineEdit *campo;
        QString testo;
        QStringList attesi;
        QString sommario;
    } casi[] = {
        {f->EditDataCreazione, "10/01/2026", {"1", "2"}, "DATACREAZIONE=10/01/2026;"},
        {f->EditDataRichiamo, "01/08/2026", {"2"}, "DATARICHIAMO=01/08/2026;"},
        {f->EditDataInvio, "20/07/2026", {"2"}, "DATAINVIO=20/07/2026;"},
        {f->EditDataRichiamo, "32/13/2026", {"1", "2", "3"}, ""},
        {f->EditPaziente, "d'amico", {"2"}, "UPPER(NOMECLIENTE) LIKE %D'AMICO%;"},
        {f->EditProfessionista, "verdi", {"1"}, "UPPER(NOMEPROFESSIONISTA) LIKE %VERDI%;"},
        {f->EditPrestazione, "grafia", {"2"}, "UPPER(NOMEPRESTAZIONE) LIKE %GRAFIA%;"},
        {f->EditIDLancio, "L'1", {"1"}, "IDLANCIO=L'1;"},
        {f->EditIDLancio, "x') OR (1=1", {}, "IDLANCIO=x') OR (1=1;"},
        {f->EditTitoloLancio, "d'estate", {"1"}, "UPPER(TITOLOLANCIO) LIKE %D'ESTATE%;"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo.toStdString());
        c.campo->setText(c.testo);
        // Enter in the field runs the selection
        QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the selection has already run when the
        // checks below read it.
        QApplication::sendEvent(c.campo, &invio);
        VerificaCopione();
        // apri does not show the form, so isVisible() would be false here; isVisibleTo asks
        // whether the panel would appear if the form did.
        EXPECT_TRUE(Parte<QWidget>(f, "PanelSelezione")->isVisibleTo(f.get()));
        EXPECT_EQ(trovati(), c.attesi);
        EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), c.sommario);
        // Clearing the selection must also empty the field, otherwise this criterion would be
        // added to the one of the next case.
        Parte<QPushButton>(f, "ButtonAnnullaSelez")->click();
        EXPECT_TRUE(c.campo->text().isEmpty());
        EXPECT_EQ(trovati().size(), 3);
    }
    // two criteria together, Ritorna keeps the selection on the browse page
    f->EditDataCreazione->setText("10/01/2026");
    f->EditPaziente->setText("rossi");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    // The date alone would give rows 1 and 2, and the name narrows them to row 1, so the criteria
    // are joined with AND.
    EXPECT_EQ(trovati(), QStringList{"1"});
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_EQ(trovati(), QStringList{"1"});
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    f->EditPaziente->setText("nessuno");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    // Queued after the selection has run, because an empty result is reported by Ritorna and not
    // by ButtonAttivaSelez.
    copione->Messaggio("Nessun record trovato");
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonChiudiRicerche")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_FALSE(Parte<QWidget>(f, "PanelSelezione")->isVisibleTo(f.get()));
    EXPECT_EQ(trovati().size(), 3);
}

// Deleting asks, keeps the position (the last row's deletion stands on the
// new last), and says so for a recall deleted meanwhile; a second
// workstation's edit refuses both edit and delete here.
TEST_F(Registro, EliminazioneEBlocchi)
{
    for (int id : {1, 2, 3})
        inst.SQLArchivio(QStringLiteral("INSERT INTO RICHIAMI (ID, STATUS) VALUES (%1, 'DA SEGNALARE')").arg(id));
    apri();
    // Starting from the middle row shows both ways the position can move: deleting 2 stands on 3,
    // which follows it, and deleting 3, now the last, stands on 1.
    ASSERT_TRUE(f->Localizza("ID", qint64(2)));
    copione->Messaggio(MessaggiEditazione::DomandaEliminazione, mrNo);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM RICHIAMI"), 3);
    copione->Messaggio(MessaggiEditazione::DomandaEliminazione, mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM RICHIAMI WHERE ID=2"), 0);
    EXPECT_EQ(f->CodiceRiga(), "3");
    copione->Messaggio(MessaggiEditazione::DomandaEliminazione, mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(f->CodiceRiga(), "1");

    // another workstation edits recall 1
    {
        // Setting ID to itself takes the row without changing it. The lock lasts as long as this
        // object, so the closing brace frees the row and the edit that follows can succeed.
        LockEsterno altro(inst.archivio, "UPDATE RICHIAMI SET ID=ID WHERE ID=1");
        copione->Messaggio(RecordInUso);
        Parte<QPushButton>(f, "ButtonEdit")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        // Only the refusal is queued, not the question, so the lock has to be tried before the
        // user is asked to confirm.
        copione->Messaggio(RecordInUso);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
        EXPECT_EQ(conta("SELECT * FROM RICHIAMI"), 1);
    }
    // ... and this one edits it: the other is refused
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_THROW(LockEsterno(inst.archivio, "UPDATE RICHIAMI SET ID=ID WHERE ID=1"), std::runtime_error);
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    // The same statement that was refused during the edit now passes, which shows that Annulla
    // gave the row back. The unnamed object releases it again at the end of the line.
    EXPECT_NO_THROW(LockEsterno(inst.archivio, "UPDATE RICHIAMI SET ID=ID WHERE ID=1"));

    // deleted by another user since the list was read
    inst.SQLArchivio("DELETE FROM RICHIAMI WHERE ID=1");
    copione->Messaggio(MessaggiEditazione::GiaCancellato);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAggiorna")->click();
    EXPECT_TRUE(f->ListaVuota());
}

// The look-up buttons: their requests, the codes they give back and the
// names and contacts filled after them.
TEST_F(Registro, Ricerche_Anagrafiche)
{
    Sostituto torvik(inst, "libTorvik.so");
    apri();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    f->EditCodiceProfessionista2->setText("A1");
    // The answer has to be queued before the click, and the request it met is read afterwards by
    // number, counting from 0.
    torvik.Risposta("A2");
    f->ButtonProfessionista->click();
    EXPECT_EQ(f->EditCodiceProfessionista2->text(), "A2");
    EXPECT_EQ(f->EditNomeProfessionista2->text(), "DOTT. NERI");
    const QString r0 = torvik.Richiesta(0);
    for (const char *parte :
         {"<NomeTabella>PROFAPP</NomeTabella>", "<ParametroArchivio>Archivio Curavel</ParametroArchivio>",
          "<CodiceProgettoForm>511</CodiceProgettoForm>", "<SituazioneForm>25</SituazioneForm>",
          "<SituazioneRVMGrid>26</SituazioneRVMGrid>", "<FocusIniziale>CODICE</FocusIniziale>",
          "<NomeCampo>CODICE</NomeCampo><ValoreCampo>A1</ValoreCampo>"})
        EXPECT_TRUE(r0.contains(QString::fromUtf8(parte))) << parte << "\n" << r0.toStdString();

    // the services of the linked professional, positioned on the typed code
    f->EditCodicePrestazione2->setText("R'X");
    torvik.Risposta("RX");
    f->ButtonPrestazione->click();
    EXPECT_EQ(f->EditCodicePrestazione2->text(), "RX");
    EXPECT_EQ(f->EditNomePrestazione2->text(), "Radiografia");
    // The filter carries P2, the code linked to A2, and not the agenda code itself. Apostrophes
    // travel in the request as "´", both around the filter value and inside the typed "R'X".
    const QString r1 = torvik.Richiesta(1);
    for (const char *parte :
         {"<NomeTabella>PRESTAZ</NomeTabella>", "<SituazioneForm>33</SituazioneForm>",
          "<Query>´P2´</Query><CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro>", "<ValoreCampo>R´X</ValoreCampo>"})
        EXPECT_TRUE(r1.contains(QString::fromUtf8(parte))) << parte << "\n" << r1.toStdString();

    // a patient chosen overwrites name and contacts
    nomi("altro", "", "");
    // Filled on purpose: a save would keep these values, while choosing a patient has to replace
    // them.
    contatti("1", "2", "x@y.it");
    torvik.Risposta("C1");
    f->ButtonPaziente->click();
    EXPECT_EQ(f->EditCodiceCliente2->text(), "C1");
    EXPECT_EQ(f->EditNomeCliente2->text(), "ROSSI MARIO");
    EXPECT_EQ(f->EditCellulare2->text(), "3331112222");
    EXPECT_EQ(f->EditTelefono2->text(), "0444123456");
    EXPECT_EQ(f->EditEMail2->text(), "mario.rossi@esempio.it");
    EXPECT_TRUE(torvik.Richiesta(2).contains("<FocusIniziale>RAGSOC</FocusIniziale>"));
    // No patient code had been entered yet, so the request carries no starting position, unlike
    // the two before it.
    EXPECT_FALSE(torvik.Richiesta(2).contains("PosizionaCampo"));

    // nothing chosen: the fields stay
    torvik.Risposta("");
    f->ButtonPaziente->click();
    EXPECT_EQ(f->EditCodiceCliente2->text(), "C1");

    // the service needs a professional, an existing one
    for (auto [codice, avviso] : {std::pair{"", "E' necessario specificare prima il professionista"},
                                  std::pair{"ZZ", "Specificare un professionista esistente"}}) {
        f->EditCodiceProfessionista2->setText(codice);
        copione->Messaggio(avviso);
        f->ButtonPrestazione->click();
        VerificaCopione();
    }
    // The four calls are the professional, the service, the patient and the choice left empty. The
    // two refusals above stopped before reaching the library, so they add none.
    EXPECT_EQ(torvik.Chiamate().size(), 4);
    torvik.Risposta("!eccezione");
    f->EditCodiceProfessionista2->setText("A1");
    copione->Messaggio("Errore nell'accesso alla DLL Torvik\r\nguasto simulato");
    f->ButtonProfessionista->click();
    VerificaCopione();
    EXPECT_EQ(f->EditCodiceProfessionista2->text(), "A1");
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
}

// The entry opens the register modeless on its own context; it cannot close
// while a recall is being inserted.
TEST_F(Registro, Voce)
{
    inst.SQLArchivio("INSERT INTO RICHIAMI (ID, STATUS) VALUES (7, 'DA SEGNALARE')");
    EXPECT_EQ(ShowRichiamiFormX(1, 7), 0);
    TRichiamiForm *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TRichiamiForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(w->AperturaAutonoma);
    EXPECT_EQ(w->CodiceRiga(), "7");
    Parte<QPushButton>(w, "ButtonNuovo")->click();
    copione->Messaggio(MessaggiEditazione::Chiusura);
    w->close();
    VerificaCopione();
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    Parte<QPushButton>(w, "ButtonChiudi")->click();
    // Deferred deletions wait for an event loop, which is not running here. They are delivered by
    // hand, otherwise the closed form and its context would still be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
}

// The agenda's "Richiami" inserts the recall and opens the register, modal,
// on the agenda's data module and on the new recall.
TEST_F(Registro, DallAgenda)
{
    InstallaApritoriAgenda();
    InstallaApritoriRichiami();
    const QDate oggi = QDate::currentDate();
    inst.SQLArchivio("INSERT INTO RICHIAMI (ID, STATUS) VALUES (1, 'DA SEGNALARE')");
    inst.SQLArchivio("INSERT INTO RICHIAMI (ID, STATUS) VALUES (2, 'DA SEGNALARE')");
    // The next recall will be 41. Rows 1 and 2 are already there so that opening on 41 shows a
    // real positioning and not just the first row.
    inst.SQLArchivio("SET GENERATOR IDRICHIAMICOUNTER TO 40");
    inst.SQLArchivio(QStringLiteral("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) "
                                    "VALUES (1, '%1', 'A1', 0, 10)")
                         .arg(oggi.toString(Qt::ISODate)));
    inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, "
                     "COGNOMENOME) SELECT 1, '09:00', 0, DATA, 'ECG', 'C1', 'ROSSI MARIO' FROM AGETEST WHERE ID=1");
    // Takes the place of the insertion dialog with a fixed answer. The 3 comes back below as a
    // recall date three months from today, and "3331112222" is the mobile number.
    InserimentoRichiamo() = [](QWidget *, TDataModuleCuravelF **, const DatiRichiamo &, RispostaRichiamo &r) {
        r = RispostaRichiamo{3, "3331112222", "Controllo"};
        return true;
    };
    ApriContesto();
    auto agenda = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
    // as its entry opens it: the window its context was made for
    agenda->ProprietarioDelContesto = true;
    agenda->show();
    ASSERT_TRUE(ListaRighe(agenda)->Locate({"ORA"}, {QTime(9, 0)}));
    // RecNo counts from 1 and the model's rows from 0, hence the minus one. The grid's current row
    // is set as well as the query's, so both stand on the nine o'clock appointment.
    GrigliaRighe(agenda)->setCurrentIndex(GrigliaRighe(agenda)->model()->index(ListaRighe(agenda)->RecNo() - 1, 0));
    QString visto;
    TDataModuleCuravelF *suo = nullptr;
    // Runs while the register is open. What the checks need is copied out here, because the form
    // should not be used once the modal call has returned.
    copione->Modale("RichiamiForm", [&](QDialog *d) {
        auto *r = qobject_cast<TRichiamiForm *>(d);
        visto = r->CodiceRiga();
        suo = r->DataModule();
        return int(mrCancel);
    });
    VoceAgenda(agenda, "Richiami1")->trigger();
    VerificaCopione();
    EXPECT_EQ(visto, "41");
    EXPECT_EQ(suo, dm);
    EXPECT_EQ(richiamo(41).mid(0, 3), (QVariantList{oggi.addMonths(3), "SMS", "C1"}));
    // The hook outlives the test, so it is cleared to keep later tests from receiving this fixed
    // answer. The agenda is then destroyed while the context it uses is still open.
    InserimentoRichiamo() = nullptr;
    agenda.reset();
}
