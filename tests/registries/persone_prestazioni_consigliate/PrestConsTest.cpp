// The recommended-services register over three archives (the main one, the
// second company's and the register's own), driven as a user would: the entry
// and its setting, new rows saved to each company with their checks, the
// destination frozen, the typing searches over both companies with the copy
// offered, the executing doctor's look-up and a second workstation.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "../../patients/ribaltamento/DueDitte.h"
#include "Parti.h"
#include "ProprietarioContesto.h"
#include "foundation/EditData.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "registries/PrestConsForm.h"

extern "C" int ShowPrestConsFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";

class PrestCons : public DueDitte {
protected:
    QString consigliate;
    std::unique_ptr<TPrestConsForm> f;

    void SetUp() override
    {
        DueDitte::SetUp();
        consigliate = inst.ArchivioPrestazConsigliate();
        Imposta("AbilitaPrestazConsigliate", "1");
        Imposta("NomeDittaAlt", "FILIALE");
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('BIANCHI', 'Dott. Bianchi', 'PB')",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('VERDI', 'Dott.ssa Verdi', 'PV')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('PB', 'VISORT')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('PV', 'ECG')"})
            inst.SQLArchivio(QString::fromUtf8(s));
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('BIANCHI', 'Bianchi filiale', "
              "'PB')",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('NERI', 'Dott. Neri', 'PN')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('PB', 'INFILT')"})
            EseguiSu(alt, QString::fromUtf8(s));
        Cliente(false, "'0000001', 'ROSSI MARIO', '1970-05-12', 'VICENZA'");
        Cliente(false, "'0000002', 'D´ANGELO LUCA', NULL, 'SCHIO'");
        Cliente(true, "'0000001', 'VERDI PIA', '1980-01-02', 'PADOVA'");
    }
    void TearDown() override
    {
        f.reset();
        DueDitte::TearDown();
    }
    void apri(bool archivioProprio = true)
    {
        if (archivioProprio)
            Imposta("ArchivioPrestazConsigliate", consigliate);
        ApriContesto();
        f = std::make_unique<TPrestConsForm>(nullptr, contesto->CellaDataModule);
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    }
    int contaIn(const QString &file, const QString &sql) { return ContaRighe(file, sql); }
    QVariant valore(const QString &colonna, int id)
    {
        return LeggiValore(consigliate, QString("SELECT %1 FROM PRESTAZCONSIGLIATE WHERE ID=%2").arg(colonna).arg(id));
    }
    // Every field a save needs, the doctors and the service of the company given.
    void compila(const QString &paziente, const QString &medico, const QString &prestazione)
    {
        f->EditCodicePaziente->setText(paziente);
        f->EditCodiceMedicoInserimento->setText("BIANCHI");
        f->EditCodiceMedicoConsigliato->setText(medico);
        f->EditCodicePrestazConsigliata->setText(prestazione);
    }
    // Typing into a field that has the focus: its list follows once the timer runs out.
    void digita(QLineEdit *campo, QTimer *timer, const QString &testo)
    {
        campo->setFocus();
        QTest::keyClicks(campo, testo);
        ASSERT_TRUE(timer->isActive());
        ASSERT_TRUE(FaiScattareFinoAllaQuiete(timer));
    }
    static QStringList colonna(TRVMGrid *g, const char *nome)
    {
        QStringList l;
        TModelloQuery *m = g->Modello();
        const int c = m->ColonnaPerNome(QString::fromLatin1(nome));
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, c)).toString();
        return l;
    }
};

} // namespace

// Without the setting the entry only says so; with it the register opens on its page of rows.
TEST_F(PrestCons, VoceESuaImpostazione)
{
    inst.SQLArchivio("DELETE FROM TABX WHERE NOME='AbilitaPrestazConsigliate'");
    copione->Messaggio("Gestione prestazioni consigliate non abilitata");
    EXPECT_EQ(ShowPrestConsFormX(1, 7), 0);
    VerificaCopione();
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);

    Imposta("AbilitaPrestazConsigliate", "1");
    Imposta("ArchivioPrestazConsigliate", consigliate);
    EXPECT_EQ(ShowPrestConsFormX(1, 7), 0);
    TPrestConsForm *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TPrestConsForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith("Prestazioni consigliate - Utente: MARIO"));
    EXPECT_EQ(Parte<QStackedWidget>(w, "Notebook")->currentIndex(), 1);
    EXPECT_TRUE(w->ButtonInserimento->isEnabled());
    w->ButtonInserimento->click();
    Parte<QPushButton>(w, "ButtonNuovo")->click();
    ASSERT_EQ(w->StatoEditazione(), StatoEdit::Inserimento);
    // closing while a row is inserted is refused: the bare row would stay behind
    copione->Messaggio(TFormRegistro::AvvisoChiusura);
    w->close();
    VerificaCopione();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(contaIn(consigliate, "SELECT * FROM PRESTAZCONSIGLIATE"), 1);
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    EXPECT_EQ(contaIn(consigliate, "SELECT * FROM PRESTAZCONSIGLIATE"), 0);
    Parte<QPushButton>(w, "ButtonChiudi")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    // position and layout stay in the main archive
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=77 AND CODICEUTENTE=1"), 1);
}

// A practice with one company, the usual case: no second archive is set or
// connected. The window opens from its entry, lists the register, searches
// the current clients only, takes one without offering a copy and saves.
TEST_F(PrestCons, UnaSolaDitta)
{
    inst.SQLArchivio("DELETE FROM TABX WHERE NOME IN ('AbilitaArchiviAlt', 'ArchivioAlt')");
    Imposta("ArchivioPrestazConsigliate", consigliate);
    EseguiSu(consigliate, "INSERT INTO PRESTAZCONSIGLIATE (ID, OPERATORE, DITTA, DITTADESTINAZIONE, CODICEPAZIENTE) "
                          "VALUES (5, 2, 'STUDIO ROSSI', 'STUDIO ROSSI', '0000002')");
    EXPECT_EQ(ShowPrestConsFormX(1, 7), 0);
    VerificaCopione();
    TPrestConsForm *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TPrestConsForm *>(x); c && c->isVisible())
            w = c;
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_FALSE(w->TabX()->IBDatabase2()->Connected());
    EXPECT_EQ(colonna(w->GridPrestCons, "CODICEPAZIENTE"), QStringList({"0000002"}));

    w->ButtonInserimento->click();
    Parte<QPushButton>(w, "ButtonNuovo")->click();
    ASSERT_EQ(w->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(w->ComboDittaDestinazione->count(), 1);
    digita(w->EditNomePaziente, w->TimerClienti, "rossi");
    EXPECT_EQ(colonna(w->GridRicerca, "RAGSOC"), QStringList({"ROSSI MARIO"}));
    EXPECT_FALSE(w->GridClientiAlt->isVisible());
    EXPECT_FALSE(w->ButtonRibalta->isVisible());
    // taken without a copy offered: there is no other archive to copy into
    emit w->GridRicerca->doubleClicked(w->GridRicerca->Modello()->index(0, 0));
    VerificaCopione();
    EXPECT_EQ(w->EditCodicePaziente->text(), "0000001");
    digita(w->EditNomeMedicoConsigliato, w->TimerMedCons, "verdi");
    QTest::keyClick(w->EditNomeMedicoConsigliato, Qt::Key_Return);
    EXPECT_EQ(w->EditCodiceCollegamento->text(), "PV");
    w->EditCodiceMedicoInserimento->setText("BIANCHI");
    w->EditCodicePrestazConsigliata->setText("ECG");
    Parte<QPushButton>(w, "ButtonMemorizza")->click();
    VerificaCopione();
    ASSERT_EQ(w->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(valore("NOMEPAZIENTE", 1).toString(), "ROSSI MARIO");
    EXPECT_EQ(valore("NOMEMEDICOCONSIGLIATO", 1).toString(), "Dott.ssa Verdi");
    EXPECT_EQ(valore("DITTADESTINAZIONE", 1).toString(), "STUDIO ROSSI");
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
}

// A recommendation for the current company: the key row in the register's
// archive with its operator and company, each check with its message and
// nothing written, then the save with the names filled in from the archive.
TEST_F(PrestCons, SalvataggioNellaDittaCorrente)
{
    apri();
    f->ButtonInserimento->click();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(f->EditId2->text(), "1");
    EXPECT_EQ(f->EditNomeOperatore2->text(), "MARIO");
    EXPECT_EQ(f->ComboDittaDestinazione->currentText(), "STUDIO ROSSI");
    EXPECT_EQ(f->ComboDittaDestinazione->itemText(1), "FILIALE");
    EXPECT_EQ(valore("OPERATORE", 1).toInt(), 1);
    EXPECT_EQ(valore("DITTA", 1).toString(), "STUDIO ROSSI");
    EXPECT_EQ(contaIn(inst.archivio, "SELECT * FROM PRESTAZCONSIGLIATE"), 0);

    struct Caso {
        const char *paziente, *medico, *prestazione, *avviso;
    };
    const Caso casi[] = {
        {"", "VERDI", "ECG", "Specificare il paziente"},
        {"0000009", "VERDI", "ECG", "Attenzione: paziente non trovato."},
        {"0000001", "", "ECG", "Specificare il medico consigliato per la prestazione"},
        {"0000001", "NERI", "ECG", "Attenzione: medico consigliato non trovato."},
        {"0000001", "VERDI", "", "Specificare la prestazione consigliata"},
        {"0000001", "VERDI", "VISORT", "Attenzione: prestazione consigliata non trovata."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.avviso);
        compila(c.paziente, c.medico, c.prestazione);
        copione->Messaggio(QString::fromUtf8(c.avviso));
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
        EXPECT_TRUE(valore("CODICEPAZIENTE", 1).isNull());
    }
    compila("0000001", "VERDI", "ECG");
    f->EditCodiceMedicoInserimento->clear();
    copione->Messaggio("Specificare il medico che ha consigliato la prestazione");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    compila("0000001", "VERDI", "ECG");
    f->EditDataRifInserimento->setText("31/02/2020");
    copione->Messaggio("'31/02/2020' non è una data valida");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_TRUE(valore("CODICEPAZIENTE", 1).isNull());

    f->EditDataRifInserimento->setText("01/03/2024");
    f->EditDataInserimento->setText("02/03/2024");
    f->EditTipoRifInserimento->setText("FATT'");
    f->EditNumeroRifInserimento->setText("00012");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(valore("NOMEPAZIENTE", 1).toString(), "ROSSI MARIO");
    EXPECT_EQ(valore("NOMEMEDICOCONSIGLIATO", 1).toString(), "Dott.ssa Verdi");
    EXPECT_EQ(valore("NOMEMEDICOINSERIMENTO", 1).toString(), "Dott. Bianchi");
    EXPECT_EQ(valore("DITTADESTINAZIONE", 1).toString(), "STUDIO ROSSI");
    EXPECT_EQ(valore("DATARIFINSERIMENTO", 1).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(valore("DATAINSERIMENTO", 1).toDate(), QDate(2024, 3, 2));
    EXPECT_EQ(valore("TIPORIFINSERIMENTO", 1).toString(), "FATT´");
    EXPECT_TRUE(valore("CODICEMEDICOESECUZIONE", 1).isNull());
    EXPECT_EQ(f->EditNomeOperatore1->text(), "MARIO");

    // edited again: the destination shown as stored, the lock held on the register's archive
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->EditNomePaziente->text(), "ROSSI MARIO");
    EXPECT_EQ(f->EditDataRifInserimento->text(), "01/03/2024");
    EXPECT_FALSE(f->ComboDittaDestinazione->isEnabled());
    EXPECT_THROW(LockEsterno(consigliate, "UPDATE PRESTAZCONSIGLIATE SET ID=ID WHERE ID=1"), std::runtime_error);
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_NO_THROW(LockEsterno(consigliate, "UPDATE PRESTAZCONSIGLIATE SET ID=ID WHERE ID=1"));
}

// The second company as destination: chosen first, frozen once a patient or
// recommended doctor is typed and free again when they are cleared; patient,
// doctors and service are checked in its archive, where a service that the
// current company lacks is accepted.
TEST_F(PrestCons, SalvataggioNellaSecondaDitta)
{
    apri();
    f->ButtonInserimento->click();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    EXPECT_TRUE(f->ComboDittaDestinazione->isEnabled());
    f->ComboDittaDestinazione->setCurrentIndex(1);
    EXPECT_EQ(f->PanelAlternativi->property("Tag").toInt(), 1);
    EXPECT_EQ(f->PanelCorrenti->property("Tag").toInt(), 0);
    f->EditNomePaziente->setText("x");
    EXPECT_FALSE(f->ComboDittaDestinazione->isEnabled());
    f->EditNomePaziente->clear();
    EXPECT_TRUE(f->ComboDittaDestinazione->isEnabled());
    f->EditCodiceMedicoConsigliato->setText("B");
    EXPECT_FALSE(f->ComboDittaDestinazione->isEnabled());

    compila("0000001", "BIANCHI", "INFILT");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(valore("DITTADESTINAZIONE", 1).toString(), "FILIALE");
    EXPECT_EQ(valore("NOMEPAZIENTE", 1).toString(), "VERDI PIA");
    EXPECT_EQ(valore("NOMEMEDICOCONSIGLIATO", 1).toString(), "Bianchi filiale");

    // the same service for the current company is not there
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    EXPECT_EQ(f->EditId2->text(), "2");
    compila("0000001", "BIANCHI", "INFILT");
    copione->Messaggio("Attenzione: prestazione consigliata non trovata.");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    // a doctor only the second company has is not found for the current one
    compila("0000001", "NERI", "VISORT");
    copione->Messaggio("Attenzione: medico consigliato non trovato.");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(contaIn(consigliate, "SELECT * FROM PRESTAZCONSIGLIATE"), 1);
}

// Typing a patient lists the clients of both companies; a current client
// taken by double click is copied and then offered for the second company's
// archive; Ribalta asks first; the other company's list warns. Doctors and
// services are searched in the destination company and taken with Enter.
TEST_F(PrestCons, RicercheDuranteLaDigitazione)
{
    apri();
    f->ButtonInserimento->click();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    digita(f->EditNomePaziente, f->TimerClienti, "d'an");
    EXPECT_EQ(f->RicercaCorrente(), TPrestConsForm::Ricerca::Clienti);
    EXPECT_EQ(colonna(f->GridRicerca, "RAGSOC"), QStringList({"D´ANGELO LUCA"}));
    EXPECT_TRUE(f->GridClientiAlt->isVisible());
    EXPECT_EQ(colonna(f->GridClientiAlt, "RAGSOC"), QStringList());

    f->EditNomePaziente->clear();
    digita(f->EditCodicePaziente, f->TimerClienti, "01");
    EXPECT_EQ(colonna(f->GridRicerca, "RAGSOC"), QStringList({"ROSSI MARIO"}));
    EXPECT_EQ(colonna(f->GridClientiAlt, "RAGSOC"), QStringList({"VERDI PIA"}));

    // the second company's client belongs to the other destination
    copione->Messaggio("Selezionare un paziente dalla ditta Correnti");
    emit f->GridClientiAlt->doubleClicked(f->GridClientiAlt->Modello()->index(0, 0));
    VerificaCopione();

    const QString domanda =
        "Confermare il ribaltamento del paziente selezionato dagli archivi correnti agli archivi alternativi?";
    copione->Messaggio(domanda, mrYes);
    emit f->GridRicerca->doubleClicked(f->GridRicerca->Modello()->index(0, 0));
    VerificaCopione();
    EXPECT_EQ(f->EditCodicePaziente->text(), "0000001");
    EXPECT_EQ(f->EditNomePaziente->text(), "ROSSI MARIO");
    EXPECT_FALSE(f->ComboDittaDestinazione->isEnabled());
    EXPECT_EQ(contaIn(alt, "SELECT * FROM CLIENTI WHERE RAGSOC='ROSSI MARIO'"), 1);

    // Ribalta: a duplicate is asked about; declined, the copy is not needed
    copione
        ->Messaggio("Attenzione: il paziente che si vuole ribaltare risulta già presente negli archivi alternativi. "
                    "Effettuare comunque il ribaltamento?",
                    mrNo)
        .Messaggio("Ribaltamento non necessario");
    f->ButtonRibalta->click();
    VerificaCopione();
    EXPECT_EQ(contaIn(alt, "SELECT * FROM CLIENTI WHERE RAGSOC='ROSSI MARIO'"), 1);

    // doctors: typed, taken with Enter, with the invoicing professional of the recommended one
    digita(f->EditNomeMedicoConsigliato, f->TimerMedCons, "verdi");
    EXPECT_FALSE(f->GridClientiAlt->isVisible());
    EXPECT_EQ(colonna(f->GridRicerca, "CODICE"), QStringList({"VERDI"}));
    QTest::keyClick(f->EditNomeMedicoConsigliato, Qt::Key_Return);
    EXPECT_EQ(f->EditCodiceMedicoConsigliato->text(), "VERDI");
    EXPECT_EQ(f->EditNomeMedicoConsigliato->text(), "Dott.ssa Verdi");
    EXPECT_EQ(f->EditCodiceCollegamento->text(), "PV");
    // the services of that professional only
    digita(f->EditCodicePrestazConsigliata, f->TimerPrestaz, "e");
    EXPECT_EQ(colonna(f->GridRicerca, "CODICEPRESTAZIONE"), QStringList({"ECG"}));
    QTest::keyClick(f->EditCodicePrestazConsigliata, Qt::Key_Return);
    EXPECT_EQ(f->EditCodicePrestazConsigliata->text(), "ECG");
    f->EditTipoRifInserimento->setFocus();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    VerificaCopione();

    // with nobody recommended, the service search asks for a doctor first
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    copione->Messaggio("E' necessario specificare un medico consigliato per poter ricercare una prestazione");
    f->EditCodicePrestazConsigliata->setFocus();
    VerificaCopione();
    f->EditCodiceMedicoConsigliato->setText("NESSUNO");
    copione->Messaggio("E' necessario specificare un medico valido per ricercare una prestazione");
    f->EditCodicePrestazConsigliata->setFocus();
    VerificaCopione();
    f->EditTipoRifInserimento->setFocus();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    copione->Messaggio("Nessun cliente selezionato");
    f->ButtonRibalta->click();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
}

// A client registered after the window opened (by another window of the
// program, in a transaction of its own): found by the search as it types.
TEST_F(PrestCons, ClienteRegistratoDopoLApertura)
{
    apri();
    f->ButtonInserimento->click();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    digita(f->EditNomePaziente, f->TimerClienti, "d'an");
    EXPECT_EQ(colonna(f->GridRicerca, "RAGSOC"), QStringList({"D´ANGELO LUCA"}));
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000009', 'D´ANNUNZIO ADA')");
    f->EditNomePaziente->clear();
    digita(f->EditNomePaziente, f->TimerClienti, "d'an");
    EXPECT_EQ(colonna(f->GridRicerca, "RAGSOC"), QStringList({"D´ANGELO LUCA", "D´ANNUNZIO ADA"}));
    f->EditTipoRifInserimento->setFocus();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
}

// "Cod. Medico" asks the look-up library for the agenda's professionals and takes the answer.
TEST_F(PrestCons, CodiceMedicoEsecuzione)
{
    Sostituto torvik(inst, "libTorvik.so");
    apri();
    f->ButtonInserimento->click();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    f->EditCodiceMedicoEsecuzione->setText("D'A");
    torvik.Risposta("VERDI;");
    f->ButtonCodMedico->click();
    EXPECT_EQ(f->EditCodiceMedicoEsecuzione->text(), "VERDI");
    const QString r = torvik.Richiesta(0);
    EXPECT_TRUE(r.contains("<NomeTabella>PROFAPP</NomeTabella>")) << r.toStdString();
    EXPECT_TRUE(r.contains("<SituazioneForm>25</SituazioneForm>")) << r.toStdString();
    EXPECT_TRUE(r.contains("D´A")) << r.toStdString();
    torvik.Risposta("");
    f->ButtonCodMedico->click();
    EXPECT_EQ(f->EditCodiceMedicoEsecuzione->text(), "VERDI");
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
}

// Two workstations on the register's archive: a row held there can be neither
// edited nor deleted here; deleted here once free.
TEST_F(PrestCons, DuePostazioni)
{
    EseguiSu(consigliate, "INSERT INTO PRESTAZCONSIGLIATE (ID, OPERATORE, DITTA, DITTADESTINAZIONE, CODICEPAZIENTE) "
                          "VALUES (5, 2, 'STUDIO ROSSI', 'STUDIO ROSSI', '0000001')");
    apri();
    f->ButtonInserimento->click();
    EXPECT_EQ(f->EditNomeOperatore1->text(), "LUCIA");
    {
        LockEsterno altro(consigliate, "UPDATE PRESTAZCONSIGLIATE SET ID=ID WHERE ID=5");
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonEdit")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
    }
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(contaIn(consigliate, "SELECT * FROM PRESTAZCONSIGLIATE"), 0);
    copione->Messaggio("La tabella è vuota");
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
}

// Without an archive of its own the register lives in the main archive.
TEST_F(PrestCons, NellArchivioPrincipale)
{
    apri(false);
    f->ButtonInserimento->click();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    compila("0000002", "VERDI", "ECG");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(contaIn(inst.archivio, "SELECT * FROM PRESTAZCONSIGLIATE WHERE NOMEPAZIENTE='D´ANGELO LUCA'"), 1);
    EXPECT_EQ(contaIn(consigliate, "SELECT * FROM PRESTAZCONSIGLIATE"), 0);
}

// Settings that cannot be read when the register opens are said: it opens on
// the main archive, not on the register's own.
TEST_F(PrestCons, ImpostazioniIlleggibili)
{
    Imposta("ArchivioPrestazConsigliate", consigliate);
    ApriContesto();
    TTabXForm *t = *contesto->CellaTabX;
    // the settings' table held by another workstation, read with the table locked
    LockEsterno altraPostazione(inst.archivio, "UPDATE TABX SET TESTO=TESTO");
    Propria(t->IBTransaction1())->Commit();
    t->IBTransaction1()->Params = {OpzioneTransazione::Consistency, OpzioneTransazione::NoWait};
    copione->MessaggioCon("Impossibile leggere le impostazioni delle prestazioni consigliate: si apre l'archivio "
                          "principale.");
    f = std::make_unique<TPrestConsForm>(nullptr, contesto->CellaDataModule);
    VerificaCopione();
    EXPECT_TRUE(t->IBDatabase3()->Connected());
    EXPECT_NE(t->IBDatabase3()->DatabaseName, consigliate);
}
