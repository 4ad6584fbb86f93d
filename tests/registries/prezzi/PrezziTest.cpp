// A professional's price list, driven as a user would through the
// professionals registry ("&Prestazioni"): typed fields, keys on the grid,
// buttons, the look-up answered by the recording stand-in and scripted dialogs;
// the archive is read back after each save.
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "foundation/DataModuleCuravelF.h"
#include "registries/CalcPrProForm.h"
#include "registries/FrameProfessPrestazButton.h"
#include "registries/FrameProfessPrestazEdit.h"
#include "registries/ProfessForm.h"
#include "registries/RipGrPrForm.h"
#include "registries/TablePrestaz.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString CodiceInUso = "Attenzione: il codice inserito è già in uso per un'altra prestazione";
const QString ErroreSalvataggio = "Errore interno durante il salvataggio delle prestazioni";
const QString BloccoProfess = "UPDATE PROFESS SET CODICE=CODICE WHERE CODICE='0041'";
const QString BloccoPrestaz =
    "UPDATE PRESTAZ SET CODICEPROFESSIONISTA=CODICEPROFESSIONISTA WHERE CODICEPROFESSIONISTA='0041'";

class Prezzi : public ConContesto {
protected:
    std::unique_ptr<TProfessForm> f;
    std::unique_ptr<Sostituto> torvik;
    TFrameProfessPrestazEdit *e = nullptr;
    TFrameProfessPrestazButton *b = nullptr;
    TTablePrestaz *t = nullptr;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, TITOLO, RAGSOC, SPECIALITA, ISCROM) VALUES ('0041', 'Dott.', "
                 "'BIANCHI LUCA', 'Ortopedia', 'VI 4521')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('0007', 'VERDI ANNA')",
                 "INSERT INTO TIPISPESA (CODICE, DESCRIZIONE) VALUES ('SR', 'Assistenza specialistica')",
                 "INSERT INTO TIPISPESA (CODICE, DESCRIZIONE) VALUES ('SP', 'Prestazioni sanitarie')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE, PERCENTUALESTANDARD, "
                 "PUNTEGGIO) VALUES ('VISORT', 'Visita ortopedica', 120, 30, 1)",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZO1, PERCENTUALESTANDARD) "
                 "VALUES ('ECO', 'Ecografia', 70, 35)",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE, PERCENTUALESTANDARD, "
                 "PREZZO2, PREZZO3) VALUES ('FISSA', 'Seduta a prezzo fisso', 100, 10, 1, 40)",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZO1, PREZZO2, PREZZO3) "
                 "VALUES ('FISSA0', 'Fissa senza prezzo', 0, 1, 40)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
                 "PERCENTUALE, PUNTEGGIO, TIPOSPESA) VALUES ('0041', 'VISORT', 'Visita ortopedica', 120, 30, 1, 'SR')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
                 "VALUES ('0041', 'CTRORT', 'Controllo ortopedico', 80)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) "
                 "VALUES ('0007', 'VISINT', 'Visita internistica')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        torvik = std::make_unique<Sostituto>(inst, "libTorvik.so");
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    void impostazione(const QString &nome, const QString &valore)
    {
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '" + nome +
                         "', '" + valore + "')");
    }
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TProfessForm>(nullptr, contesto->CellaDataModule);
        e = f->FrameProfessPrestazEdit;
        b = f->FrameProfessPrestazButton;
        t = f->TablePrestaz;
    }
    // The professional's page through "&Prestazioni".
    void pagina(const QString &codice = "0041")
    {
        ASSERT_TRUE(f->Localizza("CODICE", codice));
        f->ButtonPrestazioni->click();
    }
    QStringList codici() const
    {
        QStringList l;
        for (int r = 0; r < t->Righe(); ++r)
            l << t->Testo(r, TTablePrestaz::CODICEPRESTAZIONE);
        return l;
    }
    QStringList archivio(const QString &professionista = "0041")
    {
        QStringList l;
        for (const QVariantList &r : LeggiRighe(inst.archivio, "SELECT CODICEPRESTAZIONE FROM PRESTAZ WHERE "
                                                               "CODICEPROFESSIONISTA='" +
                                                                   professionista + "' ORDER BY CODICEPRESTAZIONE"))
            l << r.front().toString();
        return l;
    }
    QVariant colonna(const QString &c, const QString &prestazione, const QString &professionista = "0041")
    {
        return LeggiValore(inst.archivio, "SELECT " + c + " FROM PRESTAZ WHERE CODICEPROFESSIONISTA='" +
                                              professionista + "' AND CODICEPRESTAZIONE='" + prestazione + "'");
    }
    void su(int riga, int colonna = 0) { e->VaiARiga(riga, colonna); }
    int riga(const QString &codice) const { return t->TrovaCodice(codice); }
    double valore(const QString &codice, int campo) const
    {
        return t->Numero(riga(codice), campo).value_or(Importo::DaInteri(-1)).ToDouble();
    }
    // Typing into a field as the keyboard does: in, all the text replaced, out.
    static void focus(QWidget *w, QEvent::Type tipo)
    {
        QFocusEvent ev(tipo, Qt::TabFocusReason);
        QApplication::sendEvent(w, &ev);
    }
    static void digita(QLineEdit *campo, const QString &testo)
    {
        focus(campo, QEvent::FocusIn);
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, testo);
        focus(campo, QEvent::FocusOut);
    }
    void nuovaRiga(const QString &codice)
    {
        copione->Input("Inserire codice prestazione", codice);
        b->ButtonNuovaRiga->click();
    }
    bool aperta() const { return f->PaginaPrestazioniAperta(); }
};

} // namespace

// A list edited, saved and read back: typed texts with apostrophes stored as
// "´", a "." typed in the price as the comma, an expense type chosen from the
// list, a new row, empty values NULL; the page reopens on what was saved.
TEST_F(Prezzi, ModificaSalvataggioERiapertura)
{
    apri();
    pagina();
    VerificaCopione();
    ASSERT_TRUE(aperta());
    EXPECT_EQ(e->EditCodiceProf->text(), "0041");
    EXPECT_EQ(e->EditRagSocProf->text(), "BIANCHI LUCA");
    EXPECT_EQ(e->EditSpecialita->text(), "Ortopedia");
    EXPECT_EQ(e->EditIscrOM->text(), "VI 4521");
    EXPECT_EQ(codici(), QStringList({"CTRORT", "VISORT"}));
    EXPECT_EQ(e->EditCodice->text(), "CTRORT");
    EXPECT_EQ(e->EditPrezzo->text(), "80,00");
    EXPECT_EQ(e->ComboTipoSpesa->currentText(), "");
    EXPECT_EQ(e->ComboTipoSpesa->count(), 3);
    su(riga("VISORT"));
    EXPECT_EQ(e->ComboTipoSpesa->currentText(), "SR");
    EXPECT_EQ(e->LabelDescrTipoSpesa->text(), "Assistenza specialistica");
    copione->Messaggio("Nessuna modifica da salvare");
    b->ButtonMemorizza->click();
    VerificaCopione();

    su(riga("CTRORT"));
    e->EditDescrizione2->setFocus();
    QTest::keyClicks(e->EditDescrizione2, "dell'arto");
    digita(e->EditPrezzo, "1234.5");
    EXPECT_EQ(e->EditPrezzo->text(), "1.234,50");
    digita(e->EditPunteggio, "2");
    QTest::keyClick(e->ComboTipoSpesa, Qt::Key_Down);
    QTest::keyClick(e->ComboTipoSpesa, Qt::Key_Down);
    EXPECT_EQ(e->ComboTipoSpesa->currentText(), "SR");
    EXPECT_EQ(e->LabelDescrTipoSpesa->text(), "Assistenza specialistica");
    EXPECT_TRUE(f->PrestazModificate);

    // new rows: an empty code and a code of the list refused
    copione->Input("Inserire codice prestazione", "")
        .Messaggio("Attenzione: è necessario specificare un codice prestazione");
    b->ButtonNuovaRiga->click();
    copione->Input("Inserire codice prestazione", "VISORT").Messaggio(CodiceInUso);
    b->ButtonNuovaRiga->click();
    copione->Input("Inserire codice prestazione", "", false);
    b->ButtonNuovaRiga->click();
    VerificaCopione();
    nuovaRiga("X' OR 1=1");
    VerificaCopione();
    EXPECT_EQ(t->StatoRiga(), TTablePrestaz::Stato::Inserimento);
    EXPECT_EQ(e->EditCodice->text(), "X´ OR 1=1");
    QTest::keyClicks(e->EditDescrizione1, "Prova d'urto");
    digita(e->EditPrezzo, "12.5");

    b->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_FALSE(f->PrestazModificate);
    EXPECT_EQ(archivio(), QStringList({"CTRORT", "VISORT", "X´ OR 1=1"}));
    EXPECT_EQ(colonna("DESCRIZIONE2", "CTRORT").toString(), "dell´arto");
    EXPECT_DOUBLE_EQ(colonna("PREZZOUNITARIO", "CTRORT").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(colonna("PUNTEGGIO", "CTRORT").toDouble(), 2);
    EXPECT_EQ(colonna("TIPOSPESA", "CTRORT").toString(), "SR");
    EXPECT_TRUE(colonna("PERCENTUALE", "CTRORT").isNull());
    EXPECT_EQ(colonna("DESCRIZIONE1", "X´ OR 1=1").toString(), "Prova d´urto");
    EXPECT_DOUBLE_EQ(colonna("PREZZOUNITARIO", "X´ OR 1=1").toDouble(), 12.5);
    for (const char *c : {"DESCRIZIONE2", "DESCRIZIONEBREVE", "TIPOSPESA", "PERCENTUALE", "PUNTEGGIO"})
        EXPECT_TRUE(colonna(c, "X´ OR 1=1").isNull()) << c;
    EXPECT_EQ(archivio("0007"), QStringList({"VISINT"}));
    // the save took the list's lock back
    EXPECT_THROW(LockEsterno(inst.archivio, BloccoPrestaz), std::runtime_error);

    // "&1. Codice": the row's own code and another code of the list refused
    su(riga("CTRORT"));
    for (const char *codice : {"CTRORT", "VISORT"}) {
        copione->Input("nuovo codice prestazione", codice).Messaggio("Attenzione: il codice inserito è già in uso");
        e->ButtonCodice->click();
        VerificaCopione();
    }
    copione->Input("nuovo codice prestazione", "CTRORT2");
    e->ButtonCodice->click();
    VerificaCopione();
    EXPECT_EQ(e->EditCodice->text(), "CTRORT2");

    // Chiudi saves the modified list, lets both locks go and shows the registry again
    b->ButtonChiudi->click();
    VerificaCopione();
    EXPECT_FALSE(aperta());
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_EQ(f->CodiceRiga(), "0041");
    EXPECT_EQ(archivio(), QStringList({"CTRORT2", "VISORT", "X´ OR 1=1"}));
    EXPECT_NO_THROW(LockEsterno(inst.archivio, BloccoPrestaz));
    EXPECT_NO_THROW(LockEsterno(inst.archivio, BloccoProfess));

    // reopened: the saved values as the page shows them
    pagina();
    EXPECT_EQ(codici(), QStringList({"CTRORT2", "VISORT", "X´ OR 1=1"}));
    su(0);
    EXPECT_EQ(e->EditDescrizione2->text(), "dell´arto");
    EXPECT_EQ(e->EditPrezzo->text(), "1.234,50");
    EXPECT_EQ(e->ComboTipoSpesa->currentText(), "SR");
    EXPECT_FALSE(f->PrestazModificate);
    b->ButtonChiudi->click();
    VerificaCopione();
}

// The save is all or nothing: a row the archive refuses leaves the old list
// whole, says so, and keeps the page with what was typed; corrected, it saves.
TEST_F(Prezzi, SalvataggioTuttoONiente)
{
    inst.SQLArchivio("CREATE EXCEPTION GUASTO 'guasto'");
    inst.SQLArchivio("CREATE TRIGGER PRESTAZ_GUASTO FOR PRESTAZ BEFORE INSERT AS BEGIN "
                     "IF (NEW.CODICEPRESTAZIONE = 'GUASTO') THEN EXCEPTION GUASTO; END");
    apri();
    pagina();
    su(riga("VISORT"));
    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    b->ButtonElimina->click();
    nuovaRiga("ZETA");
    nuovaRiga("GUASTO");
    QTest::keyClicks(e->EditDescrizione1, "Da tenere");
    copione->Messaggio(ErroreSalvataggio);
    b->ButtonMemorizza->click();
    VerificaCopione();
    // nothing of the list changed in the archive, the deleted row included
    EXPECT_EQ(archivio(), QStringList({"CTRORT", "VISORT"}));
    EXPECT_TRUE(f->PrestazModificate);
    EXPECT_EQ(codici(), QStringList({"CTRORT", "ZETA", "GUASTO"}));
    EXPECT_EQ(t->Testo(riga("GUASTO"), TTablePrestaz::DESCRIZIONE1), "Da tenere");
    EXPECT_TRUE(QFile::exists("Errore.sql"));
    // still held after the failure
    EXPECT_THROW(LockEsterno(inst.archivio, BloccoPrestaz), std::runtime_error);

    // Chiudi with the failing list keeps the page
    copione->Messaggio(ErroreSalvataggio);
    b->ButtonChiudi->click();
    VerificaCopione();
    EXPECT_TRUE(aperta());

    su(riga("GUASTO"));
    copione->Input("nuovo codice prestazione", "BUONO");
    e->ButtonCodice->click();
    b->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(archivio(), QStringList({"BUONO", "CTRORT", "ZETA"}));
    EXPECT_EQ(colonna("DESCRIZIONE1", "BUONO").toString(), "Da tenere");

    // an emptied list saved deletes the professional's whole list
    copione->Messaggio("Eliminare tutte le prestazioni?", mrYes);
    b->ButtonAzzeraTutto->click();
    b->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_TRUE(archivio().isEmpty());
    EXPECT_EQ(archivio("0007"), QStringList({"VISINT"}));
}

// Another operator (another process) holding the professional or his list:
// the page opens read only, nothing on it changes the list; while the page is
// open the other operator can take neither.
TEST_F(Prezzi, DueOperatori)
{
    apri();
    for (const QString &blocco : {BloccoProfess, BloccoPrestaz}) {
        SCOPED_TRACE(blocco.toStdString());
        {
            LockEsterno altro(inst.archivio, blocco);
            copione->Messaggio(AvvisoRecord);
            pagina();
            VerificaCopione();
            ASSERT_TRUE(aperta());
            EXPECT_TRUE(e->SolaLettura());
            EXPECT_EQ(codici(), QStringList({"CTRORT", "VISORT"}));
            for (QWidget *w : std::initializer_list<QWidget *>{
                     e->EditDescrizione1, e->EditPrezzo, e->EditPercentuale, e->ComboTipoSpesa, e->ButtonCodice,
                     e->ButtonPercentuale, b->ButtonMemorizza, b->ButtonNuovaRiga, b->ButtonElimina, b->ButtonAnnulla,
                     b->ButtonRiportoGruppo, b->ButtonNuovaRigaStd, b->ButtonAzzeraTutto})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_TRUE(b->ButtonChiudi->isEnabled());
            EXPECT_FALSE(t->flags(t->index(0, TTablePrestaz::DESCRIZIONE1)) & Qt::ItemIsEditable);
            EXPECT_FALSE(t->setData(t->index(0, TTablePrestaz::DESCRIZIONE1), "cambiata"));
            // F3 on the expense column changes nothing
            su(1, TTablePrestaz::TIPOSPESA);
            QTest::keyClick(e->GridPrestaz, Qt::Key_F3);
            EXPECT_FALSE(f->PrestazModificate);
            EXPECT_EQ(t->Testo(0, TTablePrestaz::DESCRIZIONE1), "Controllo ortopedico");
            b->ButtonChiudi->click();
            VerificaCopione();
            EXPECT_FALSE(aperta());
        }
    }
    // a page held by this operator: the other cannot take the professional nor the list
    pagina();
    ASSERT_FALSE(e->SolaLettura());
    EXPECT_THROW(LockEsterno(inst.archivio, BloccoProfess), std::runtime_error);
    EXPECT_THROW(LockEsterno(inst.archivio, BloccoPrestaz), std::runtime_error);
    // a second window on a data module of its own is refused too
    {
        std::unique_ptr<TProfessForm> seconda(TProfessForm::CreateDaTabX(nullptr, contesto->CellaTabX));
        ASSERT_TRUE(seconda->Localizza("CODICE", "0041"));
        copione->Messaggio(AvvisoRecord);
        seconda->ButtonPrestazioni->click();
        VerificaCopione();
        EXPECT_TRUE(seconda->FrameProfessPrestazEdit->SolaLettura());
        copione->Messaggio(AvvisoRecord);
        seconda->FrameProfessPrestazButton->ButtonChiudi->click();
        Parte<QPushButton>(seconda, "ButtonEdit")->click();
        VerificaCopione();
        EXPECT_EQ(seconda->StatoEditazione(), StatoEdit::Consultazione);
    }
    // closing the window from the page drops the changes and the locks
    nuovaRiga("NUOVA");
    f->close();
    EXPECT_EQ(archivio(), QStringList({"CTRORT", "VISORT"}));
    EXPECT_NO_THROW(LockEsterno(inst.archivio, BloccoProfess));
    EXPECT_NO_THROW(LockEsterno(inst.archivio, BloccoPrestaz));
    // a window on a data module of its own, freed with its page open, lets both go
    {
        std::unique_ptr<TProfessForm> privata(TProfessForm::CreateDaTabX(nullptr, contesto->CellaTabX));
        ASSERT_TRUE(privata->Localizza("CODICE", "0041"));
        privata->ButtonPrestazioni->click();
        VerificaCopione();
        EXPECT_FALSE(privata->FrameProfessPrestazEdit->SolaLettura());
        EXPECT_THROW(LockEsterno(inst.archivio, BloccoPrestaz), std::runtime_error);
    }
    EXPECT_NO_THROW(LockEsterno(inst.archivio, BloccoProfess));
    EXPECT_NO_THROW(LockEsterno(inst.archivio, BloccoPrestaz));
}

// Opening the page: nothing on an empty registry, a professional deleted
// meanwhile by another operator reported.
TEST_F(Prezzi, AperturaPagina)
{
    apri();
    ASSERT_TRUE(f->Localizza("CODICE", "0007"));
    inst.SQLArchivio("DELETE FROM PROFESS WHERE CODICE='0007'");
    copione->Messaggio("Il record selezionato è già stato cancellato da un altro utente");
    f->ButtonPrestazioni->click();
    VerificaCopione();
    EXPECT_FALSE(aperta());
    inst.SQLArchivio("DELETE FROM PROFESS");
    Parte<QPushButton>(f, "ButtonAggiorna")->click();
    copione->Messaggio("Premere Nuovo per inserire un nuovo record");
    f->ButtonPrestazioni->click();
    VerificaCopione();
    EXPECT_FALSE(aperta());
}

// Fixed prices: a catalogue service with PREZZO2 set keeps the professional's
// net (PREZZO3) as the price changes; the net shown reads the formatted
// price; "&5. Costo netto" sets the percentage from a typed net.
TEST_F(Prezzi, PrezziFissi)
{
    impostazione("PrezziFissi", "1");
    inst.SQLArchivio("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO, PERCENTUALE) "
                     "VALUES ('0041', 'FISSA0', 1000, 30)");
    apri();
    EXPECT_TRUE(e->PrezziFissi);
    pagina();
    VerificaCopione();

    // the net of a row shown with thousands: 1.000,00 less 30 % is 700, not 0
    su(riga("FISSA0"));
    EXPECT_EQ(e->EditPrezzo->text(), "1.000,00");
    EXPECT_FALSE(e->EditCostoNetto->isVisibleTo(f.get()));
    FaiScattareFinoAllaQuiete(e->TimerPercentuale);
    EXPECT_TRUE(e->EditCostoNetto->isVisibleTo(f.get()));
    EXPECT_TRUE(e->ButtonCostoNetto->isVisibleTo(f.get()));
    EXPECT_EQ(e->EditCostoNetto->text(), "700");
    // a service with no fixed price shows no net
    su(riga("VISORT"));
    e->TimerPercentualeTimer();
    EXPECT_FALSE(e->EditCostoNetto->isVisibleTo(f.get()));

    // from the catalogue: price 100, net 40 gives 60; no price gives 0
    torvik->Risposta("FISSA;");
    b->ButtonNuovaRigaStd->click();
    VerificaCopione();
    EXPECT_TRUE(torvik->Richiesta(0).contains("<NomeTabella>PRESTSTD</NomeTabella>"));
    EXPECT_DOUBLE_EQ(valore("FISSA", TTablePrestaz::PREZZOUNITARIO), 100);
    EXPECT_DOUBLE_EQ(valore("FISSA", TTablePrestaz::PERCENTUALE), 60);
    EXPECT_EQ(t->Testo(riga("FISSA"), TTablePrestaz::DESCRIZIONE1), "Seduta a prezzo fisso");
    EXPECT_EQ(t->StatoRiga(), TTablePrestaz::Stato::Inserimento);
    // the same code again is refused before it can spoil the save
    copione->Messaggio(CodiceInUso);
    b->ButtonNuovaRigaStd->click();
    VerificaCopione();
    EXPECT_EQ(codici().count("FISSA"), 1);

    // the price changed to 80: leaving the field keeps the net 40 (50 %), posting keeps 50
    su(riga("FISSA"));
    digita(e->EditPrezzo, "80");
    EXPECT_DOUBLE_EQ(valore("FISSA", TTablePrestaz::PERCENTUALE), 50);
    su(riga("VISORT"));
    EXPECT_DOUBLE_EQ(valore("FISSA", TTablePrestaz::PERCENTUALE), 50);
    EXPECT_EQ(t->RigaInModifica(), -1);
    su(riga("FISSA"));
    e->TimerPercentualeTimer();
    EXPECT_EQ(e->EditCostoNetto->text(), "40");

    // "&5. Costo netto": 60 on 80 gives 25; cancelled or not a number changes nothing
    copione->Input("Inserisci il costo netto", "60");
    e->ButtonCostoNetto->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(valore("FISSA", TTablePrestaz::PERCENTUALE), 25);
    EXPECT_EQ(e->EditCostoNetto->text(), "60");
    copione->Input("Inserisci il costo netto", "1", false);
    e->ButtonCostoNetto->click();
    copione->Input("Inserisci il costo netto", "abc")
        .Messaggio("Attenzione: non è stato specificato un valore valido per il costo netto");
    e->ButtonCostoNetto->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(valore("FISSA", TTablePrestaz::PERCENTUALE), 25);
    // a typed percentage without a change of price stays at the post
    su(riga("VISORT"));
    EXPECT_DOUBLE_EQ(valore("FISSA", TTablePrestaz::PERCENTUALE), 25);
    // a net read with thousands
    su(riga("FISSA0"));
    copione->Input("Inserisci il costo netto", "600,00");
    e->ButtonCostoNetto->click();
    EXPECT_DOUBLE_EQ(valore("FISSA0", TTablePrestaz::PERCENTUALE), 40);
    // on a price of 0 nothing changes
    digita(e->EditPrezzo, "0");
    EXPECT_DOUBLE_EQ(valore("FISSA0", TTablePrestaz::PERCENTUALE), 0);
    copione->Input("Inserisci il costo netto", "10");
    e->ButtonCostoNetto->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(valore("FISSA0", TTablePrestaz::PERCENTUALE), 0);

    b->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(colonna("PERCENTUALE", "FISSA").toDouble(), 25);
    EXPECT_DOUBLE_EQ(colonna("PREZZOUNITARIO", "FISSA").toDouble(), 80);

    // a catalogue service with neither base price nor price 1
    b->ButtonChiudi->click();
    inst.SQLArchivio("DELETE FROM PRESTAZ WHERE CODICEPRESTAZIONE='FISSA0'");
    pagina();
    torvik->Risposta("FISSA0;");
    b->ButtonNuovaRigaStd->click();
    EXPECT_DOUBLE_EQ(valore("FISSA0", TTablePrestaz::PERCENTUALE), 0);
    // a cancelled look-up adds nothing
    torvik->Risposta("");
    b->ButtonNuovaRigaStd->click();
    EXPECT_EQ(codici(), QStringList({"CTRORT", "FISSA", "VISORT", "FISSA0"}));
    VerificaCopione();
}

// A fixed-price service's percentage is computed exactly from the price and
// the catalogue's net, rounded once to the cent (8,00 with a net of 4,15 is
// 48,125: 48,13), as the catalogue's window computes it: for a row taken at
// the catalogue's price (Ai) and for one whose price is typed over it (Bi).
TEST_F(Prezzi, PercentualiEsatteDalCostoNetto)
{
    const struct {
        const char *prezzo, *netto, *atteso;
    } casi[] = {
        {"8,00", "4,15", "48,13"}, {"37,12", "19,72", "46,88"}, {"50,00", "50", "0,00"},
        {"80,00", "0", "100,00"},  {"0", "7", "0,00"},
    };
    impostazione("PrezziFissi", "1");
    auto sql = [](const char *numero) { return QString::fromUtf8(numero).replace(',', '.'); };
    for (size_t i = 0; i < std::size(casi); ++i)
        for (const auto &[codice, prezzo] : {std::pair{"A" + QString::number(i), sql(casi[i].prezzo)},
                                             std::pair{"B" + QString::number(i), QStringLiteral("100")}})
            inst.SQLArchivio("INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE, PREZZO2, "
                             "PREZZO3) VALUES ('" +
                             codice + "', 'Prova', " + prezzo + ", 1, " + sql(casi[i].netto) + ")");
    apri();
    pagina();
    for (size_t i = 0; i < std::size(casi); ++i) {
        const QString n = QString::number(i);
        for (const QString &codice : {"A" + n, "B" + n}) {
            torvik->Risposta(codice + ";");
            b->ButtonNuovaRigaStd->click();
        }
        su(riga("B" + n));
        digita(e->EditPrezzo, QString::fromUtf8(casi[i].prezzo));
    }
    su(0);
    VerificaCopione();
    b->ButtonMemorizza->click();
    VerificaCopione();
    for (size_t i = 0; i < std::size(casi); ++i)
        for (const QString &codice : {"A" + QString::number(i), "B" + QString::number(i)}) {
            SCOPED_TRACE(codice.toStdString());
            EXPECT_EQ(Importo::DaDouble(colonna("PREZZOUNITARIO", codice).toDouble()).Formatta(2),
                      Importo::DaTesto(casi[i].prezzo)->Formatta(2));
            EXPECT_EQ(Importo::DaDouble(colonna("PERCENTUALE", codice).toDouble()).Formatta(2), casi[i].atteso);
        }
}

// Outside fixed prices the catalogue's percentage is copied and the net stays hidden.
TEST_F(Prezzi, SenzaPrezziFissi)
{
    apri();
    pagina();
    torvik->Risposta("FISSA;");
    b->ButtonNuovaRigaStd->click();
    EXPECT_DOUBLE_EQ(valore("FISSA", TTablePrestaz::PERCENTUALE), 10);
    digita(e->EditPrezzo, "80");
    su(0);
    EXPECT_DOUBLE_EQ(valore("FISSA", TTablePrestaz::PERCENTUALE), 10);
    su(riga("FISSA"));
    e->TimerPercentualeTimer();
    EXPECT_FALSE(e->EditCostoNetto->isVisibleTo(f.get()));
    torvik->Risposta("ECO;");
    b->ButtonNuovaRigaStd->click();
    EXPECT_DOUBLE_EQ(valore("ECO", TTablePrestaz::PREZZOUNITARIO), 70); // PREZZO1 without a base price
    EXPECT_DOUBLE_EQ(valore("ECO", TTablePrestaz::PERCENTUALE), 35);
    VerificaCopione();
    // typed in the grid's own editor: amounts in the library's formats, the code never
    const QModelIndex prezzo = t->index(riga("ECO"), TTablePrestaz::PREZZOUNITARIO);
    EXPECT_EQ(t->data(prezzo, Qt::EditRole).toString(), "70");
    for (const auto &[testo, atteso] :
         {std::pair{"1.000,00", 1000.0}, std::pair{"1000,5", 1000.5}, std::pair{"12.5", 12.5}}) {
        EXPECT_TRUE(t->setData(prezzo, QString::fromUtf8(testo))) << testo;
        EXPECT_DOUBLE_EQ(valore("ECO", TTablePrestaz::PREZZOUNITARIO), atteso) << testo;
    }
    EXPECT_FALSE(t->setData(prezzo, "abc"));
    copione->Messaggio("Attenzione: impostare un valore numerico valido per \"Prezzo un.\", per esempio 1234,50 o "
                       "1.234,50");
    QApplication::processEvents();
    VerificaCopione();
    EXPECT_EQ(t->data(prezzo).toString(), "12,50");
    EXPECT_FALSE(t->flags(t->index(0, TTablePrestaz::CODICEPRESTAZIONE)) & Qt::ItemIsEditable);
    EXPECT_TRUE(t->setData(t->index(riga("ECO"), TTablePrestaz::DESCRIZIONE2), "Addome"));
    b->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(colonna("PREZZOUNITARIO", "ECO").toDouble(), 12.5);
    EXPECT_EQ(colonna("DESCRIZIONE2", "ECO").toString(), "Addome");
}

// Prices typed into the grid's own editor: a "." is the decimal point unless
// it groups thousands (0.125 was read as 125,00); a text that is no number, a
// third decimal the list would round away, a price beyond what the documents'
// rows hold (eleven whole digits; fourteen were taken) or a percentage outside
// 0..100 is refused with a warning and the cell keeps its value.
TEST_F(Prezzi, PrezziDigitatiNellaGriglia)
{
    apri();
    pagina();
    VerificaCopione();
    e->GridPrestaz->show();
    const auto nellaGriglia = [this](int campo, const QString &testo) {
        const QModelIndex i = t->index(riga("VISORT"), campo);
        e->GridPrestaz->setCurrentIndex(i);
        e->GridPrestaz->edit(i);
        auto *editor = qobject_cast<QLineEdit *>(e->GridPrestaz->indexWidget(i));
        ASSERT_NE(editor, nullptr) << testo.toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, testo);
        QTest::keyClick(editor, Qt::Key_Return);
        // the editor commits on a posted call, and the warning of a refused
        // value comes posted after that, once the editor has closed
        QApplication::processEvents();
        QApplication::processEvents();
    };
    for (const auto &[testo, atteso] :
         {std::pair{"0.25", 0.25}, std::pair{"1.5", 1.5}, std::pair{".5", 0.5}, std::pair{"12.345", 12345.0},
          std::pair{"1.234,5", 1234.5}, std::pair{"99999999999,99", 99999999999.99}, std::pair{"80", 80.0}}) {
        nellaGriglia(TTablePrestaz::PREZZOUNITARIO, testo);
        VerificaCopione();
        EXPECT_DOUBLE_EQ(valore("VISORT", TTablePrestaz::PREZZOUNITARIO), atteso) << testo;
    }
    const QString numero = "Attenzione: impostare un valore numerico valido per \"%1\", per esempio 1234,50 o 1.234,50";
    const QString prezzi = "Valore \"%1\" non valido per Prezzo un.: sono ammessi valori da -99.999.999.999,99 a "
                           "99.999.999.999,99";
    const QString percentuali = "Valore \"%1\" non valido per Perc.: sono ammessi valori da 0 a 100";
    const struct {
        int campo;
        const char *testo;
        QString avviso;
    } rifiutati[] = {
        {TTablePrestaz::PREZZOUNITARIO, "1.23,4", numero.arg("Prezzo un.")},
        {TTablePrestaz::PREZZOUNITARIO, "0.1.5", numero.arg("Prezzo un.")},
        {TTablePrestaz::PREZZOUNITARIO, "0.125",
         "Valore \"0.125\" non valido per Prezzo un.: sono ammessi al massimo 2 decimali"},
        {TTablePrestaz::PREZZOUNITARIO, "12345678901234", prezzi.arg("12345678901234")},
        {TTablePrestaz::PREZZOUNITARIO, "100000000000", prezzi.arg("100000000000")},
        {TTablePrestaz::PERCENTUALE, "12345678901234", percentuali.arg("12345678901234")},
        {TTablePrestaz::PERCENTUALE, "150", percentuali.arg("150")},
        {TTablePrestaz::PERCENTUALE, "-50", percentuali.arg("-50")},
        {TTablePrestaz::PERCENTUALE, "99999999999,99", percentuali.arg("99999999999,99")},
    };
    for (const auto &r : rifiutati) {
        SCOPED_TRACE(r.testo);
        const QVariant prima = t->Valore(riga("VISORT"), r.campo);
        copione->Messaggio(r.avviso);
        nellaGriglia(r.campo, r.testo);
        VerificaCopione();
        EXPECT_EQ(t->Valore(riga("VISORT"), r.campo).value<Importo>(), prima.value<Importo>());
    }
    b->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(colonna("PREZZOUNITARIO", "VISORT").toDouble(), 80);

    // the price field below the grid takes any length while typing: leaving
    // it refuses what the column cannot hold, the text kept as typed, and the
    // grid stays on its row; the list keeps its price
    su(riga("CTRORT"));
    copione->Messaggio(prezzi.arg("123456789012"));
    digita(e->EditPrezzo, "123456789012");
    VerificaCopione();
    EXPECT_EQ(e->EditPrezzo->text(), "123456789012");
    EXPECT_DOUBLE_EQ(valore("CTRORT", TTablePrestaz::PREZZOUNITARIO), 80);
    su(riga("VISORT"));
    QApplication::processEvents();
    EXPECT_EQ(e->GridPrestaz->currentIndex().row(), riga("CTRORT"));
    EXPECT_EQ(e->EditPrezzo->text(), "123456789012");
    VerificaCopione();
    EXPECT_DOUBLE_EQ(colonna("PREZZOUNITARIO", "CTRORT").toDouble(), 80);
    digita(e->EditPrezzo, "99999999999");
    b->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(colonna("PREZZOUNITARIO", "CTRORT").toDouble(), 99999999999.0);
}

// The fee calculator on its own: every pair gives the third, the net wins over
// the percentage, 0,009 counts as missing, and with 100 % and no price the
// price stays empty instead of dividing by zero.
TEST_F(Prezzi, Calcolatore)
{
    apri();
    const struct {
        const char *prezzo, *netto, *percentuale;
        const char *atteso[3]; // price, net, percentage shown
    } casi[] = {
        {"100", "", "30", {"100", "70", "30"}},
        {"100", "70", "", {"100", "70", "30"}},
        {"", "70", "30", {"100", "70", "30"}},
        {"100", "80", "30", {"100", "80", "20"}},
        {"0,01", "", "50", {"0,01", "0,01", "50"}},
        {"0,009", "70", "30", {"100", "70", "30"}},
        {"33,333", "", "10", {"33,33", "30", "10"}},
        {"8", "4,15", "", {"8", "4,15", "48,13"}},
        {"37,12", "19,72", "", {"37,12", "19,72", "46,88"}},
        {"1.000,00", "", "30", {"1000", "700", "30"}},
        {"", "70", "100", {"", "70", "100"}},
        {"abc", "abc", "30", {"0", "0", "30"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.prezzo) + "|" + c.netto + "|" + c.percentuale);
        TCalcPrProForm calc(nullptr, std::nullopt, std::nullopt);
        EXPECT_EQ(calc.windowTitle(), "Calcolo prezzi prestazioni");
        calc.EditPrezzo->setText(QString::fromUtf8(c.prezzo));
        calc.EditCostoNetto->setText(QString::fromUtf8(c.netto));
        calc.EditPercentuale->setText(QString::fromUtf8(c.percentuale));
        calc.ButtonCalcola->click();
        VerificaCopione();
        EXPECT_EQ(calc.EditPrezzo->text(), QString::fromUtf8(c.atteso[0]));
        EXPECT_EQ(calc.EditCostoNetto->text(), QString::fromUtf8(c.atteso[1]));
        EXPECT_EQ(calc.EditPercentuale->text(), QString::fromUtf8(c.atteso[2]));
    }
    {
        TCalcPrProForm calc(nullptr, Importo::DaInteri(120), Importo::DaTesto("12,5"));
        EXPECT_EQ(calc.EditPrezzo->text(), "120");
        EXPECT_EQ(calc.EditPercentuale->text(), "12,5");
        EXPECT_TRUE(calc.EditCostoNetto->text().isEmpty());
        QTest::keyClicks(calc.EditCostoNetto, "0.5");
        EXPECT_EQ(calc.EditCostoNetto->text(), "0,5");
        for (const auto &[campo, avviso] :
             {std::pair{calc.EditPrezzo,
                        "Attenzione: impostare un valore numerico valido per Prezzo unitario prestazione"},
              std::pair{calc.EditPercentuale,
                        "Attenzione: impostare un valore numerico valido per Percentuale struttura"}}) {
            const QString prima = campo->text();
            campo->setText("abc");
            copione->Messaggio(QString::fromUtf8(avviso));
            calc.ButtonOk->click();
            VerificaCopione();
            EXPECT_EQ(calc.result(), 0);
            campo->setText(prima);
        }
    }

    // through "&4. Perc." on the page: the row takes the price and percentage
    pagina();
    su(riga("VISORT"));
    copione->Modale("CalcPrProForm", [](QDialog *d) {
        auto *c = static_cast<TCalcPrProForm *>(d);
        EXPECT_EQ(c->EditPrezzo->text(), "120");
        EXPECT_EQ(c->EditPercentuale->text(), "30");
        c->EditCostoNetto->setText("90");
        c->ButtonOk->click();
        return c->result();
    });
    e->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(valore("VISORT", TTablePrestaz::PERCENTUALE), 25);
    EXPECT_EQ(e->EditPercentuale->text(), "25,00");
    // no price at 100 %: the row's price left empty
    copione->Modale("CalcPrProForm", [](QDialog *d) {
        auto *c = static_cast<TCalcPrProForm *>(d);
        c->EditPrezzo->clear();
        c->EditPercentuale->setText("100");
        c->EditCostoNetto->setText("70");
        c->ButtonOk->click();
        EXPECT_TRUE(c->EditPrezzo->text().isEmpty());
        return c->result();
    });
    e->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_FALSE(t->Numero(riga("VISORT"), TTablePrestaz::PREZZOUNITARIO));
    EXPECT_DOUBLE_EQ(valore("VISORT", TTablePrestaz::PERCENTUALE), 100);
    // cancelled: nothing changes
    copione->Modale("CalcPrProForm", [](QDialog *d) {
        static_cast<TCalcPrProForm *>(d)->ButtonCancel->click();
        return d->result();
    });
    e->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(valore("VISORT", TTablePrestaz::PERCENTUALE), 100);
    b->ButtonMemorizza->click();
    EXPECT_TRUE(colonna("PREZZOUNITARIO", "VISORT").isNull());
    EXPECT_DOUBLE_EQ(colonna("PERCENTUALE", "VISORT").toDouble(), 100);
}

// Several catalogue services at once: chosen by F3 and double click or all of
// them, copied in code order; a code the list holds stays out with the warning.
TEST_F(Prezzi, RiportoGruppo)
{
    apri();
    pagina();
    copione->Modale("RipGrPrForm", [this](QDialog *d) {
        auto *r = static_cast<TRipGrPrForm *>(d);
        EXPECT_TRUE(r->windowTitle().startsWith("Riporta gruppo prestazioni standard - Utente: "));
        // nothing chosen: the warning, and the dialog stays
        copione->Messaggio("E' necessario selezionare almeno una prestazione standard");
        r->ButtonRiporta->click();
        EXPECT_EQ(r->result(), 0);
        r->GridPrestStd->setCurrentIndex(r->SourcePrestStd->index(0, 0)); // ECO
        QTest::keyClick(r->GridPrestStd, Qt::Key_F3);
        emit r->GridPrestStd->doubleClicked(r->SourcePrestStd->index(1, 0)); // FISSA
        emit r->GridPrestStd->doubleClicked(r->SourcePrestStd->index(1, 0)); // given up again
        emit r->GridPrestStd->doubleClicked(r->SourcePrestStd->index(2, 0)); // FISSA0
        EXPECT_EQ(r->Scelti(), QSet<QString>({"ECO", "FISSA0"}));
        EXPECT_EQ(r->SourcePrestStd->data(r->SourcePrestStd->index(0, 1), Qt::BackgroundRole).value<QColor>(),
                  TModelloRipGrPr::ColoreScelta);
        EXPECT_EQ(r->SourcePrestStd->data(r->SourcePrestStd->index(1, 1), Qt::BackgroundRole).value<QColor>(),
                  QColor(Qt::white));
        r->ButtonRiporta->click();
        return r->result();
    });
    b->ButtonRiportoGruppo->click();
    VerificaCopione();
    EXPECT_EQ(codici(), QStringList({"CTRORT", "VISORT", "ECO", "FISSA0"}));
    EXPECT_DOUBLE_EQ(valore("ECO", TTablePrestaz::PREZZOUNITARIO), 70);
    EXPECT_EQ(t->RigaInModifica(), -1);
    EXPECT_TRUE(f->PrestazModificate);

    // everything: the codes the list holds stay out, the others come in code order
    copione->Modale("RipGrPrForm", [](QDialog *d) {
        auto *r = static_cast<TRipGrPrForm *>(d);
        r->ButtonSelezTutto->click();
        EXPECT_EQ(r->Scelti().size(), 4);
        r->ButtonDeselezTutto->click();
        EXPECT_TRUE(r->Scelti().isEmpty());
        r->ButtonSelezTutto->click();
        r->ButtonRiporta->click();
        return r->result();
    });
    copione->Messaggio(CodiceInUso);
    b->ButtonRiportoGruppo->click();
    VerificaCopione();
    EXPECT_EQ(codici(), QStringList({"CTRORT", "VISORT", "ECO", "FISSA0", "FISSA"}));
    // Chiudi of the dialog adds nothing
    copione->Modale("RipGrPrForm", [](QDialog *d) {
        auto *r = static_cast<TRipGrPrForm *>(d);
        r->ButtonSelezTutto->click();
        r->ButtonChiudi->click();
        return r->result();
    });
    b->ButtonRiportoGruppo->click();
    VerificaCopione();
    EXPECT_EQ(codici().size(), 5);
    // the whole list saves
    b->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(archivio(), QStringList({"CTRORT", "ECO", "FISSA", "FISSA0", "VISORT"}));
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=64 AND CODICEUTENTE=1"), 1);
}

// "&Elimina", "&Azzera tutto" and "&Annulla": each asks, each changes only
// the memory copy; on an empty list they say so.
TEST_F(Prezzi, EliminaAzzeraAnnulla)
{
    apri();
    pagina();
    copione->Messaggio("Nessuna modifica da annullare");
    b->ButtonAnnulla->click();
    VerificaCopione();
    su(riga("VISORT"));
    copione->Messaggio("Eliminare la riga selezionata?", mrNo);
    b->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(codici(), QStringList({"CTRORT", "VISORT"}));
    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    b->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(codici(), QStringList({"CTRORT"}));
    EXPECT_TRUE(f->PrestazModificate);
    // the list refuses a deletion no action allowed
    EXPECT_FALSE(t->Elimina(0));
    TTablePrestaz::Riga r{};
    EXPECT_FALSE(t->Aggiungi(r));

    copione->Messaggio("Eliminare tutte le prestazioni?", mrNo);
    b->ButtonAzzeraTutto->click();
    VerificaCopione();
    EXPECT_EQ(t->Righe(), 1);
    copione->Messaggio("Eliminare tutte le prestazioni?", mrYes);
    b->ButtonAzzeraTutto->click();
    VerificaCopione();
    EXPECT_EQ(t->Righe(), 0);
    for (QPushButton *p : {b->ButtonElimina, b->ButtonAzzeraTutto, e->ButtonCodice, e->ButtonPercentuale}) {
        copione->Messaggio("Nessuna prestazione presente");
        p->click();
        VerificaCopione();
    }
    EXPECT_EQ(archivio(), QStringList({"CTRORT", "VISORT"}));

    copione->Messaggio("Annullare le modifiche apportate?", mrNo);
    b->ButtonAnnulla->click();
    VerificaCopione();
    EXPECT_EQ(t->Righe(), 0);
    // another operator's saved change is what Annulla brings back
    copione->Messaggio("Annullare le modifiche apportate?", mrYes);
    b->ButtonAnnulla->click();
    VerificaCopione();
    EXPECT_EQ(codici(), QStringList({"CTRORT", "VISORT"}));
    EXPECT_FALSE(f->PrestazModificate);
    EXPECT_EQ(e->EditCodice->text(), "CTRORT");
    b->ButtonChiudi->click();
    VerificaCopione();
    EXPECT_EQ(archivio(), QStringList({"CTRORT", "VISORT"}));
}

// F3 on the expense column fills it downwards from the row above, with its two messages.
TEST_F(Prezzi, F3TipoSpesa)
{
    for (const char *s : {"INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('0041', 'D1')",
                          "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('0041', 'D2')",
                          "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, TIPOSPESA) "
                          "VALUES ('0041', 'D3', 'SP')"})
        inst.SQLArchivio(s);
    apri();
    pagina();
    // CTRORT (none), D1, D2, D3 (SP), VISORT (SR)
    ASSERT_EQ(codici(), QStringList({"CTRORT", "D1", "D2", "D3", "VISORT"}));
    auto f3 = [this](int r) {
        su(r, TTablePrestaz::TIPOSPESA);
        QTest::keyClick(e->GridPrestaz, Qt::Key_F3);
    };
    auto tipi = [this] {
        QStringList l;
        for (int r = 0; r < t->Righe(); ++r)
            l << t->Testo(r, TTablePrestaz::TIPOSPESA);
        return l;
    };
    f3(0); // the first row: nothing
    VerificaCopione();
    copione->Messaggio("Tipo spesa mancante nella riga sopra");
    f3(1);
    VerificaCopione();
    copione->Messaggio("Tipo spesa già assegnata per questa prestazione");
    f3(3);
    VerificaCopione();
    EXPECT_FALSE(f->PrestazModificate);
    // F3 on another column is not this key's
    su(2, TTablePrestaz::DESCRIZIONE1);
    QTest::keyClick(e->GridPrestaz, Qt::Key_F3);
    VerificaCopione();
    // a type chosen on the first row, then F3 twice fills downwards, the cursor moving on
    su(0);
    QTest::keyClick(e->ComboTipoSpesa, Qt::Key_Down);
    f3(1);
    EXPECT_EQ(e->GridPrestaz->currentIndex().row(), 2);
    EXPECT_EQ(e->GridPrestaz->currentIndex().column(), int(TTablePrestaz::TIPOSPESA));
    QTest::keyClick(e->GridPrestaz, Qt::Key_F3);
    EXPECT_EQ(e->GridPrestaz->currentIndex().row(), 3);
    EXPECT_EQ(tipi(), QStringList({"SP", "SP", "SP", "SP", "SR"}));
    EXPECT_EQ(e->ComboTipoSpesa->currentText(), "SP");
    EXPECT_EQ(e->LabelDescrTipoSpesa->text(), "Prestazioni sanitarie");
    b->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(LeggiRighe(inst.archivio, "SELECT TIPOSPESA FROM PRESTAZ WHERE CODICEPROFESSIONISTA='0041' "
                                        "ORDER BY CODICEPRESTAZIONE")
                  .size(),
              5);
    EXPECT_EQ(colonna("TIPOSPESA", "D2").toString(), "SP");
}
