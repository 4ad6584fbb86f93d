// The client card's two frames in a small host over CLIENTI, as the registry
// will hold them: the browse frame following the list with its decoded names,
// and the edit frame saving new and edited cards in both layouts, its exit
// checks, its look-ups through the recording stand-in and its save's checks.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/ModelloQuery.h"
#include "foundation/TabXForm.h"
#include "patients/DataModuleClienti.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "patients/FrameClientiPagina1Edit2.h"
#include "patients/ProponiCFForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Acuto = QStringLiteral("\u00B4");

// The registry's place for the frames until it holds them: a list over
// CLIENTI with the browse frame and the edit frame beside it.
struct Ospite : QDialog {
    IBQuery *query;
    TModelloQuery *modello;
    QTableView *griglia;
    TFrameClientiPagina1Edit1 *f1;
    TFrameClientiPagina1Edit2 *f2;
    Ospite(TDataModuleCuravelF **dm)
    {
        TTabXForm *t = (*dm)->TabX();
        query = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
        query->SQL = {"SELECT * FROM CLIENTI ORDER BY CODICE"};
        modello = new TModelloQuery(this);
        modello->SetQuery(query);
        griglia = new QTableView(this);
        griglia->setModel(modello);
        f1 = new TFrameClientiPagina1Edit1(this, dm);
        f2 = new TFrameClientiPagina1Edit2(this, dm);
        f1->SettaSorgenteClienti(query);
        f2->SettaSorgenteClienti(query);
        auto *h = new QHBoxLayout(this);
        h->addWidget(griglia);
        h->addWidget(f1);
        h->addWidget(f2);
        f1->Inizializza();
        f2->Inizializza();
        f1->CollegaGriglia(griglia);
        riapri();
    }
    void riapri()
    {
        query->Close();
        query->Transaction()->Assicura();
        query->Open();
        modello->Ricarica();
    }
    void vaiA(const QString &codice)
    {
        for (int r = 0; r < modello->rowCount(); ++r)
            if (modello->data(modello->index(r, 0)).toString() == codice)
                griglia->setCurrentIndex(modello->index(r, 0));
    }
};

class PaginaClienti : public ConContesto {
protected:
    std::unique_ptr<Ospite> ospite;
    int tabx_ = 300;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO PERSONE (CODICE, RAGSOC) VALUES ('01', 'Dott. Bruno Neri')",
                 "INSERT INTO PERSONE (CODICE, RAGSOC) VALUES ('02', 'Dott.ssa Elena Gallo')",
                 "INSERT INTO ASL (CODICE, DESCRIZIONE, CODICEISTAT) VALUES (6, 'ULSS 8 Berica', '050108')",
                 "INSERT INTO STATUS (CODICE, DESCRIZIONE) VALUES ('1', 'ATTIVO')",
                 "INSERT INTO STATUS (CODICE, DESCRIZIONE) VALUES ('2', 'ARCHIVIATO')",
                 "INSERT INTO MOTIVI (CODICE, DESCRIZIONE) VALUES ('1', 'CONTROLLO')",
                 "INSERT INTO AZIONE (CODICE, DESCRIZIONE) VALUES ('1', 'TELEFONARE')",
                 "INSERT INTO CLCLI1 (CODICE, DESCRIZIONE) VALUES ('1', 'SPORTIVO')",
                 "INSERT INTO CLCLI2 (CODICE, DESCRIZIONE) VALUES ('1', 'ADULTO')",
                 "INSERT INTO INFORTUNISTICA (CODICE, DESCRIZIONE) VALUES ('IN', 'INAIL')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, INVIATODA, MEDICOCURANTE, NUMEROASL, "
                 "INTESTATARIO, PERSONACOLLEGATA, STATUS, CF, SESSO, DATANASCITA, DATIINCOMPLETI, CONSENSO1RICHIAMI, "
                 "TELEFONO) VALUES ('0000001', 'ROSSI MARIO', 'ROSSI', 'MARIO', '01', '02', 6, '0000002', '0000002', "
                 "'ATTIVO', 'RSSMRA80A01H501U', 'M', '1980-01-01', '0', '1', '0444 1')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INTESTATARIO, STATUS, TELEFONO) VALUES ('0000002', "
                 "'BIANCHI ANNA', '0000002', 'SOSPESO', '0444 2')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        ospite.reset();
        ConContesto::TearDown();
    }
    void imposta(const QString &nome, const QString &valore)
    {
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(tabx_++)
                             .arg(nome, valore));
    }
    void apri()
    {
        ApriContesto();
        ospite = std::make_unique<Ospite>(contesto->CellaDataModule);
        ospite->show();
        ospite->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ospite.get()));
    }
    TFrameClientiPagina1Edit2 *f2() { return ospite->f2; }
    QList<QVariantList> riga(const QString &colonne, const QString &codice)
    {
        return LeggiRighe(inst.archivio, "SELECT " + colonne + " FROM CLIENTI WHERE CODICE = '" + codice + "'");
    }
    // A new client as the registry makes it: the key row, then the empty card.
    void nuovo(const QString &codice)
    {
        ASSERT_TRUE(Clienti(dm).InserisciChiaveCliente(codice));
        f2()->SettaPerInserimento(codice);
    }
    void edita(const QString &codice)
    {
        ospite->riapri();
        ospite->vaiA(codice);
        f2()->SettaPerEditazione();
    }
    // Leaves a field with Tab, as the operator does.
    void esci(QWidget *campo)
    {
        campo->setFocus();
        QApplication::processEvents();
        QTest::keyClick(campo, Qt::Key_Tab);
        // a field that refuses the exit takes the focus back once the exit is over (a posted call)
        QApplication::processEvents();
    }
    static void attendi(QTimer *t) { EXPECT_TRUE(FaiScattareFinoAllaQuiete(t)); }
};

// ---------------------------------------------------------------- browse frame

TEST_F(PaginaClienti, ConsultazioneDecodifiche)
{
    imposta("TipoSchedaClienti", "1");
    apri();
    TFrameClientiPagina1Edit1 *f = ospite->f1;
    ospite->vaiA("0000001");
    EXPECT_EQ(f->EditCodice->text(), QString("0000001"));
    EXPECT_EQ(f->EditCognome->text(), QString("ROSSI"));
    EXPECT_TRUE(f->CheckConsenso1->isChecked());
    EXPECT_FALSE(f->CheckConsenso2->isChecked());
    EXPECT_EQ(f->EditDataNascita->text(), QString("01/01/1980"));
    // the names follow a moment after the move
    EXPECT_TRUE(f->StaticRagSocInviatoDa->text().isEmpty());
    EXPECT_EQ(f->TimerInviatoDa->interval(), 400);
    EXPECT_EQ(f->TimerIntestatario->interval(), 200);
    // each timer the move armed, in the order they run out
    for (QTimer *t : {f->TimerIntestatario, f->TimerPersonaCollegata, f->TimerInviatoDa, f->TimerMedico, f->TimerAsl})
        attendi(t);
    EXPECT_EQ(f->StaticRagSocInviatoDa->text(), QString("Dott. Bruno Neri"));
    EXPECT_EQ(f->StaticRagSocMedicoCurante->text(), QString("Dott.ssa Elena Gallo"));
    EXPECT_EQ(f->StaticDescrizioneAsl->text(), QString("ULSS 8 Berica"));
    EXPECT_EQ(f->StaticCodiceIstat->text(), QString("050108"));
    EXPECT_EQ(f->StaticIntestatario->text(), QString("BIANCHI ANNA"));
    EXPECT_EQ(f->StaticPersonaCollegata->text(), QString("BIANCHI ANNA"));
    // another client holds this one's card: the yellow box
    EXPECT_EQ(f->StaticIntestatario->palette().color(QPalette::Window), QColor(Qt::yellow));
    ospite->vaiA("0000002");
    for (QTimer *t : {f->TimerIntestatario, f->TimerPersonaCollegata, f->TimerInviatoDa, f->TimerMedico, f->TimerAsl})
        attendi(t);
    EXPECT_NE(f->StaticIntestatario->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(f->StaticIntestatario->text(), QString("BIANCHI ANNA"));
    EXPECT_TRUE(f->StaticRagSocInviatoDa->text().isEmpty());
    EXPECT_TRUE(f->StaticPersonaCollegata->text().isEmpty());
    // the light card: health fields hidden, surname and holder shown
    EXPECT_TRUE(f->EditLibrettoSanitario->isHidden());
    EXPECT_TRUE(f->EditAsl->isHidden());
    EXPECT_TRUE(f->EditRagSoc->isHidden());
    EXPECT_FALSE(f->EditCognome->isHidden());
    EXPECT_FALSE(f->EditIntestatario->isHidden());
    // a typed code is a value: no client is found by SQL in it
    f->EditIntestatario->setText("x' OR '1'='1");
    EXPECT_FALSE(f->DecodificaIntestatario());
    EXPECT_TRUE(f->StaticIntestatario->text().isEmpty());
    f->EditInviatoDa->setText("x' OR '1'='1");
    EXPECT_FALSE(f->DecodificaInviato());
    f->EditAsl->setText("6 OR 1=1");
    EXPECT_FALSE(f->DecodificaAsl());
}

TEST_F(PaginaClienti, ConsultazioneImpostazioni)
{
    imposta("PersEticClass1", "Sport");
    imposta("CollInfortunistica", "1");
    imposta("AttivaContabilita", "No");
    apri();
    TFrameClientiPagina1Edit1 *f = ospite->f1;
    EXPECT_EQ(f->SpeedClass1->text(), QString("Sport"));
    EXPECT_EQ(f->SpeedClass2->text(), QString("Classificazione 2"));
    EXPECT_FALSE(f->PanelInfortunistica->isHidden());
    EXPECT_TRUE(f->EditCognome->isHidden());
    EXPECT_FALSE(f->EditAsl->isHidden());
    f->AbilitaControlli(true);
    EXPECT_TRUE(f->ButtonNuovo->isEnabled());
    EXPECT_FALSE(f->ButtonPagina2->isEnabled());
    f->SettaPerConsultazione();
    EXPECT_FALSE(f->ButtonEdita->isEnabled());
    EXPECT_TRUE(f->ButtonAggRete->isHidden());
    f->AbilitaRitorno(true);
    EXPECT_FALSE(f->ButtonRitorna->isHidden());
    EXPECT_FALSE(f2()->PanelInfortunistica->isHidden());
    EXPECT_EQ(f2()->ComboInfortunistica->count(), 2);
    EXPECT_EQ(f2()->ComboStatus->itemText(0), QString());
    EXPECT_EQ(f2()->ComboStatus->itemText(1), QString("ARCHIVIATO"));
}

// ---------------------------------------------------------------- saving

TEST_F(PaginaClienti, NuovaSchedaStandard)
{
    apri();
    nuovo("0000003");
    f2()->MemoRagSoc->setPlainText("D'AMICO LUCA");
    ASSERT_TRUE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    EXPECT_EQ(riga("RAGSOC, COGNOME, NOME, INDIRIZZO, CF, DATANASCITA, SESSO, DATIINCOMPLETI, CONSENSO1RICHIAMI, "
                   "CONSENSO2AVVISOVISITE, CONSENSO3VARIE, NUMEROASL, STATUS, INTESTATARIO, PERSONACOLLEGATA, NOTE",
                   "0000003"),
              (QList<QVariantList>{{"D" + Acuto + "AMICO LUCA", QVariant(), QVariant(), QVariant(), QVariant(),
                                    QVariant(), QVariant(), "0", "0", "0", "0", QVariant(), QVariant(), QVariant(),
                                    QVariant(), QVariant()}}));
    // shown again with the stored accent
    edita("0000003");
    EXPECT_EQ(f2()->MemoRagSoc->toPlainText(), "D" + Acuto + "AMICO LUCA");
}

TEST_F(PaginaClienti, ModificaSchedaStandard)
{
    apri();
    edita("0000001");
    EXPECT_EQ(f2()->MemoRagSoc->toPlainText(), QString("ROSSI MARIO"));
    EXPECT_EQ(f2()->EditDataNascita->text(), QString("01/01/1980"));
    EXPECT_EQ(f2()->ComboSesso->currentText(), QString("M"));
    EXPECT_EQ(f2()->ComboStatus->currentText(), QString("ATTIVO"));
    EXPECT_TRUE(f2()->CheckConsenso1->isChecked());
    EXPECT_EQ(f2()->CognomeScheda(), QString("ROSSI"));
    f2()->MemoRagSoc->setPlainText("ROSSI MARIO\nDETTO MARIETTO");
    f2()->EditIndirizzo->setText("Via dell'Orto 3");
    f2()->EditDataRichiamo->setText("15/06/2025");
    f2()->CheckConsenso2->setChecked(true);
    f2()->ComboStatus->setCurrentIndex(0);
    f2()->EditAsl->clear();
    ASSERT_TRUE(f2()->Memorizza("0000001", StatoEdit::Editazione));
    EXPECT_EQ(riga("RAGSOC, COGNOME, NOME, INDIRIZZO, DATARICHIAMO, CONSENSO2AVVISOVISITE, STATUS, NUMEROASL, "
                   "INTESTATARIO, PERSONACOLLEGATA, CF",
                   "0000001"),
              (QList<QVariantList>{{"ROSSI MARIO\r\nDETTO MARIETTO", "ROSSI", "MARIO", "Via dell" + Acuto + "Orto 3",
                                    QDate(2025, 6, 15), "1", QVariant(), QVariant(), "0000002", "0000002",
                                    "RSSMRA80A01H501U"}}));
    // a stored status missing from its list shows nothing and is written as NULL
    edita("0000002");
    EXPECT_EQ(f2()->ComboStatus->currentIndex(), -1);
    ASSERT_TRUE(f2()->Memorizza("0000002", StatoEdit::Editazione));
    EXPECT_EQ(riga("STATUS, INTESTATARIO", "0000002"), (QList<QVariantList>{{QVariant(), "0000002"}}));
}

TEST_F(PaginaClienti, SchedaLeggera)
{
    imposta("TipoSchedaClienti", "1");
    apri();
    nuovo("0000003");
    // a new client is its own holder, in the normal colour
    EXPECT_EQ(f2()->EditIntestatario->text(), QString("0000003"));
    attendi(f2()->TimerIntestatario);
    EXPECT_NE(f2()->StaticIntestatario->palette().color(QPalette::Window), QColor(Qt::yellow));
    f2()->EditCognome->setText("VERDI");
    copione->Messaggio("E' necessario inserire il nome");
    EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    f2()->EditNome->setText("GIULIA");
    copione->Messaggio("E' necessario inserire il sesso");
    EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    f2()->ComboSesso->setCurrentIndex(2);
    f2()->EditCellRichiami->setText("333 1"); // the recall mobile is no telephone
    copione->Messaggio("E' necessario inserire almeno un numero di telefono");
    EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    f2()->EditTelCel->setText("333 1");
    // a holder that is another client turns the box yellow; an unknown one refuses the save
    f2()->EditIntestatario->setText("0000099");
    attendi(f2()->TimerIntestatario);
    EXPECT_EQ(f2()->StaticIntestatario->palette().color(QPalette::Window), QColor(Qt::yellow));
    copione->Messaggio("L'intestatario inserito non è stato trovato in anagrafica");
    EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    f2()->EditIntestatario->setText("x' OR '1'='1");
    copione->Messaggio("L'intestatario inserito non è stato trovato in anagrafica");
    EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    f2()->EditIntestatario->clear();
    copione->Messaggio("Attenzione: manca l'intestatario");
    EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    f2()->EditIntestatario->setText("0000001");
    f2()->EditPersonaCollegata->setText("x' OR '1'='1");
    copione->Messaggio("La persona collegata inserita non è stata trovata in anagrafica");
    EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    VerificaCopione();
    EXPECT_EQ(riga("RAGSOC, COGNOME", "0000003"), (QList<QVariantList>{{QVariant(), QVariant()}}));
    f2()->EditPersonaCollegata->clear();
    ASSERT_TRUE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    // the linked person left blank is the one empty text the card writes
    EXPECT_EQ(riga("RAGSOC, COGNOME, NOME, SESSO, INTESTATARIO, PERSONACOLLEGATA, TELCEL", "0000003"),
              (QList<QVariantList>{{"VERDI GIULIA", "VERDI", "GIULIA", "F", "0000001", "", "333 1"}}));

    // a date that is no date and an empty surname: both messages, nothing written
    edita("0000003");
    EXPECT_EQ(f2()->EditIntestatario->text(), QString("0000001"));
    f2()->EditDataNascita->setText("31/02/2001");
    f2()->EditCognome->clear();
    copione->Messaggio(AvvisoDataNonValida("Nato il")).Messaggio("E' necessario inserire il cognome");
    EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Editazione));
    VerificaCopione();
    EXPECT_EQ(riga("COGNOME", "0000003"), (QList<QVariantList>{{"VERDI"}}));
}

// The birth date typed in the card is the date stored: a year in four digits
// as typed (01/01/1899 once became 01/01/201899 and "Errore interno"); a year
// left at three digits, a month that does not exist and a day to come (a
// two-digit year read forward) are refused with what to type, and the text
// stays as typed.
TEST_F(PaginaClienti, DataDiNascitaComeDigitata)
{
    apri();
    const auto digita = [this](const QString &tasti) {
        TEditData *e = f2()->EditDataNascita;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, tasti);
    };
    for (const auto &[tasti, atteso] :
         {std::pair{"01/01/1899", QDate(1899, 1, 1)}, std::pair{"15/08/1850", QDate(1850, 8, 15)},
          std::pair{"01011899", QDate(1899, 1, 1)}, std::pair{"150385", QDate(1985, 3, 15)}}) {
        edita("0000001");
        digita(tasti);
        EXPECT_TRUE(f2()->Memorizza("0000001", StatoEdit::Editazione)) << tasti;
        VerificaCopione();
        EXPECT_EQ(riga("DATANASCITA", "0000001"), (QList<QVariantList>{{atteso}})) << tasti;
    }
    const QString nonValida =
        "Specificare una data valida per \"Nato il\": giorno/mese/anno, per esempio 05/01/2027 o 05/01/27";
    const QDate futura = QDate::currentDate().addYears(4);
    const QString aVenire =
        "Specificare per \"Nato il\" una data non successiva a oggi: " + FormatiLibreria().DateToStr(futura) +
        " è nel futuro; scrivere l'anno con quattro cifre, per esempio " +
        FormatiLibreria().DateToStr(futura.addYears(-100));
    for (const auto &[tasti, avviso] :
         {std::pair{QString("01/01/202"), nonValida}, std::pair{QString("05/13/1970"), nonValida},
          std::pair{futura.toString("ddMMyy"), aVenire}}) {
        edita("0000001");
        digita(tasti);
        const QString testo = f2()->EditDataNascita->text();
        copione->Messaggio(avviso);
        EXPECT_FALSE(f2()->Memorizza("0000001", StatoEdit::Editazione)) << tasti.toStdString();
        VerificaCopione();
        EXPECT_TRUE(f2()->EditDataNascita->hasFocus());
        EXPECT_EQ(f2()->EditDataNascita->selectedText(), testo);
        EXPECT_EQ(riga("DATANASCITA", "0000001"), (QList<QVariantList>{{QDate(1985, 3, 15)}})) << tasti.toStdString();
    }
}

TEST_F(PaginaClienti, SchedaStandardLasciaIntestatario)
{
    apri();
    edita("0000001");
    ASSERT_TRUE(f2()->Memorizza("0000001", StatoEdit::Editazione));
    EXPECT_EQ(riga("INTESTATARIO, PERSONACOLLEGATA", "0000001"), (QList<QVariantList>{{"0000002", "0000002"}}));
}

TEST_F(PaginaClienti, ControlliDelSalvataggio)
{
    apri();
    edita("0000002");
    const struct {
        QLineEdit *campo;
        const char *valore;
        QString messaggio;
    } casi[] = {
        {f2()->EditDataNascita, "30/02/1990", AvvisoDataNonValida("Nato il")},
        {f2()->EditDataRichiamo, "1/13/2025", AvvisoDataNonValida("Data richiamo")},
        {f2()->EditAsl, "6A", "Specificare un numero valido per \"Asl\""},
        {f2()->EditCf, "RSSMRA80A01H501X", "Errore: c'è un carattere errato nel codice fiscale"},
        {f2()->EditCf, "ABC", "Errore: il codice fiscale ha lunghezza diversa da 16 caratteri"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.messaggio.toStdString());
        c.campo->setText(c.valore);
        copione->Messaggio(c.messaggio);
        EXPECT_FALSE(f2()->Memorizza("0000002", StatoEdit::Editazione));
        VerificaCopione();
        c.campo->clear();
    }
    EXPECT_EQ(riga("RAGSOC, CF, DATANASCITA", "0000002"),
              (QList<QVariantList>{{"BIANCHI ANNA", QVariant(), QVariant()}}));
    // a code used by another client: warned, saved
    f2()->EditCf->setText("RSSMRA80A01H501U");
    copione->Messaggio("Attenzione: codice fiscale già presente");
    EXPECT_TRUE(f2()->Memorizza("0000002", StatoEdit::Editazione));
    // a VAT number in its place is accepted
    f2()->EditCf->setText("00743110157");
    EXPECT_TRUE(f2()->Memorizza("0000002", StatoEdit::Editazione));
    EXPECT_EQ(riga("CF", "0000002"), (QList<QVariantList>{{"00743110157"}}));
}

// A client stored with a fiscal code the checks refuse (as the migration
// brings it): leaving the field passes, and every save of the card goes on,
// the code kept and flagged each time; a code typed in its place is refused
// as ever, and one cleared or mended is saved as typed.
TEST_F(PaginaClienti, CodiceFiscaleMigratoSegnalatoNonBloccato)
{
    inst.SQLArchivio("UPDATE CLIENTI SET CF = 'RSSMRA80A01H501X' WHERE CODICE = '0000002'");
    apri();
    edita("0000002");
    const QString segnalato = "Attenzione: il codice fiscale registrato per il cliente (RSSMRA80A01H501X) non è "
                              "corretto.\r\nErrore: c'è un carattere errato nel codice fiscale\r\nIl cliente viene "
                              "memorizzato lo stesso: correggere il codice appena possibile.";
    esci(f2()->EditCf);
    EXPECT_FALSE(f2()->EditCf->hasFocus());
    f2()->EditIndirizzo->setText("VIA ROMA 2");
    copione->Messaggio(segnalato);
    EXPECT_TRUE(f2()->Memorizza("0000002", StatoEdit::Editazione));
    VerificaCopione();
    EXPECT_EQ(riga("INDIRIZZO, CF", "0000002"), (QList<QVariantList>{{"VIA ROMA 2", "RSSMRA80A01H501X"}}));

    edita("0000002");
    const struct {
        const char *cf;
        QString messaggio; // empty: none
        bool salva;
        QVariant salvato;
    } casi[] = {
        {"RSSMRA80A01H501X", segnalato, true, "RSSMRA80A01H501X"},
        {"RSSMRA80A01H501Z", "Errore: c'è un carattere errato nel codice fiscale", false, "RSSMRA80A01H501X"},
        {"ABC", "Errore: il codice fiscale ha lunghezza diversa da 16 caratteri", false, "RSSMRA80A01H501X"},
        {"", QString(), true, QVariant()},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.cf);
        f2()->EditCf->setText(c.cf);
        if (!c.messaggio.isEmpty())
            copione->Messaggio(c.messaggio);
        EXPECT_EQ(f2()->Memorizza("0000002", StatoEdit::Editazione), c.salva);
        VerificaCopione();
        EXPECT_EQ(riga("CF", "0000002"), (QList<QVariantList>{{c.salvato}}));
    }
    // typed in a new edit, a wrong code is refused on leaving the field
    edita("0000002");
    f2()->EditCf->setText("RSSMRA80A01H501X");
    copione->Messaggio("Errore: c'è un carattere errato nel codice fiscale");
    esci(f2()->EditCf);
    VerificaCopione();
    EXPECT_TRUE(f2()->EditCf->hasFocus());
}

// The first save of a new card fails: its key row goes; a further save puts
// it back in the same transaction as the card, and a save that finds no row is
// a failure, never a success.
TEST_F(PaginaClienti, SalvataggioFallitoENuovoTentativo)
{
    apri();
    nuovo("0000003");
    f2()->MemoRagSoc->setPlainText("GIALLI PIERO");
    // a text longer than its column (set, not typed): the engine is never asked
    f2()->EditCap->setText("3610000");
    copione->Messaggio("Errore interno: impossibile memorizzare le modifiche");
    EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM CLIENTI WHERE CODICE = '0000003'"), 0);
    EXPECT_EQ(f2()->MemoRagSoc->toPlainText(), QString("GIALLI PIERO"));
    f2()->EditCap->setText("36100");
    ASSERT_TRUE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
    EXPECT_EQ(riga("RAGSOC, CAP, DATIINCOMPLETI", "0000003"), (QList<QVariantList>{{"GIALLI PIERO", "36100", "0"}}));

    {
        // another workstation holds the row: the save fails at once, and the
        // key row it cannot delete either is named for the operator
        LockEsterno lock(inst.archivio, "UPDATE CLIENTI SET CODICE = CODICE WHERE CODICE = '0000003'");
        copione->Messaggio("Errore interno: impossibile memorizzare le modifiche")
            .Messaggio("Il record con CODICE 0000003 resta in archivio: un altro operatore lo sta modificando");
        EXPECT_FALSE(f2()->Memorizza("0000003", StatoEdit::Inserimento));
        VerificaCopione();
    }
    EXPECT_EQ(riga("RAGSOC", "0000003"), (QList<QVariantList>{{"GIALLI PIERO"}}));

    // an edited client deleted meanwhile by another operator: the conflict
    // goes up to the window, which shows the client as it is now
    edita("0000002");
    inst.SQLArchivio("DELETE FROM CLIENTI WHERE CODICE = '0000002'");
    try {
        f2()->Memorizza("0000002", StatoEdit::Editazione);
        ADD_FAILURE() << "salvataggio riuscito su un cliente cancellato";
    } catch (const IBError &e) {
        EXPECT_TRUE(e.ConflittoLock()) << e.Messaggio().toStdString();
    }
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM CLIENTI WHERE CODICE = '0000002'"), 0);
}

// ---------------------------------------------------------------- leaving fields

TEST_F(PaginaClienti, UscitaDaiCampi)
{
    apri();
    edita("0000002");
    const struct {
        QLineEdit *campo;
        const char *valore, *messaggio;
    } casi[] = {
        {f2()->EditInviatoDa, "99", "Attenzione: impostato codice inviato inesistente"},
        {f2()->EditMedicoCurante, "x' OR '1'='1", "Attenzione: impostato medico curante inesistente"},
        {f2()->EditAsl, "7", "Attenzione: impostata asl inesistente"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.messaggio);
        c.campo->setText(c.valore);
        copione->Messaggio(c.messaggio);
        esci(c.campo);
        VerificaCopione();
        EXPECT_TRUE(c.campo->text().isEmpty());
        EXPECT_TRUE(c.campo->hasFocus());
    }
    f2()->EditInviatoDa->setText("01");
    esci(f2()->EditInviatoDa);
    EXPECT_FALSE(f2()->EditInviatoDa->hasFocus());
    EXPECT_EQ(f2()->StaticRagSocInviatoDa->text(), QString("Dott. Bruno Neri"));

    // a VAT number as fiscal code: warned on every other exit
    const QString avviso = "Attenzione: il codice fiscale è una partita iva (tab per proseguire)";
    f2()->EditCf->setText("00743110157");
    copione->Messaggio(avviso);
    esci(f2()->EditCf);
    EXPECT_TRUE(f2()->EditCf->hasFocus());
    esci(f2()->EditCf);
    EXPECT_FALSE(f2()->EditCf->hasFocus());
    copione->Messaggio(avviso);
    esci(f2()->EditCf);
    EXPECT_TRUE(f2()->EditCf->hasFocus());
    VerificaCopione();
    // a valid fiscal code passes; a wrong one keeps the focus
    f2()->EditCf->setText("RSSMRA80A01H501U");
    esci(f2()->EditCf);
    EXPECT_FALSE(f2()->EditCf->hasFocus());
    f2()->EditCf->setText("RSSMRA80");
    copione->Messaggio("Errore: il codice fiscale ha lunghezza diversa da 16 caratteri");
    esci(f2()->EditCf);
    VerificaCopione();
    // the warning given before the other codes still counts: this exit passes
    f2()->EditCf->setText("00743110157");
    esci(f2()->EditCf);
    EXPECT_FALSE(f2()->EditCf->hasFocus());
    // a new edit starts without the warning given
    copione->Messaggio(avviso);
    esci(f2()->EditCf);
    VerificaCopione();
    edita("0000002");
    f2()->EditCf->setText("00743110157");
    copione->Messaggio(avviso);
    esci(f2()->EditCf);
    VerificaCopione();
}

// ---------------------------------------------------------------- look-ups and the proposal

TEST_F(PaginaClienti, Ricerche)
{
    apri();
    edita("0000002");
    copione->Messaggio("Errore nell'accesso alla DLL Torvik");
    QTest::mouseClick(f2()->ButtonInviatoDa, Qt::LeftButton);
    VerificaCopione();

    Sostituto torvik(inst, "libTorvik.so");
    torvik.Risposta("02");
    f2()->EditInviatoDa->setText("D'");
    QTest::mouseClick(f2()->ButtonInviatoDa, Qt::LeftButton);
    EXPECT_EQ(torvik.Richiesta(0),
              QString("<RVMForm><NomeTabella>PERSONE</NomeTabella><ParametroArchivio>Archivio Curavel"
                      "</ParametroArchivio><CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>21"
                      "</SituazioneForm><CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>22</SituazioneRVMGrid>"
                      "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta></CampoRic><CampoRic>"
                      "<Nome>RAGSOC</Nome><Etichetta>Rag. Soc.</Etichetta></CampoRic></CampiRic><FocusIniziale>"
                      "RAGSOC</FocusIniziale><CampiRitorno><CampoRitorno>CODICE</CampoRitorno></CampiRitorno>"
                      "<PosizionaCampo><Campo><NomeCampo>CODICE</NomeCampo><ValoreCampo>D´</ValoreCampo></Campo>"
                      "</PosizionaCampo></RVMForm>"));
    EXPECT_EQ(f2()->EditInviatoDa->text(), QString("02"));
    attendi(f2()->TimerInviatoDa);
    EXPECT_EQ(f2()->StaticRagSocInviatoDa->text(), QString("Dott.ssa Elena Gallo"));

    // the health authority: sent also when empty
    torvik.Risposta("6");
    f2()->EditAsl->clear();
    QTest::mouseClick(f2()->ButtonAsl, Qt::LeftButton);
    EXPECT_TRUE(torvik.Richiesta(1).contains("<SituazioneForm>23</SituazioneForm>"));
    EXPECT_TRUE(torvik.Richiesta(1).contains("<SituazioneRVMGrid>24</SituazioneRVMGrid>"));
    EXPECT_TRUE(torvik.Richiesta(1).contains(
        "<PosizionaCampo><Campo><NomeCampo>CODICE</NomeCampo><ValoreCampo></ValoreCampo></Campo></PosizionaCampo>"));
    attendi(f2()->TimerAsl);
    EXPECT_EQ(f2()->StaticDescrizioneAsl->text(), QString("ULSS 8 Berica"));

    // the holder (light card): positioned only on a typed code
    f2()->EditIntestatario->clear();
    torvik.Risposta("");
    f2()->ButtonIntestatario->click(); // hidden in the standard card; the look-up is the same
    EXPECT_TRUE(torvik.Richiesta(2).contains("<NomeTabella>CLIENTI</NomeTabella>"));
    EXPECT_TRUE(torvik.Richiesta(2).contains("<Nome>CF</Nome><Etichetta>Cod. Fiscale</Etichetta>"));
    EXPECT_FALSE(torvik.Richiesta(2).contains("PosizionaCampo"));
    EXPECT_TRUE(f2()->EditIntestatario->text().isEmpty());
}

TEST_F(PaginaClienti, ProponiDallaScheda)
{
    apri();
    edita("0000002");
    // no cadastral table: the operator is asked for the file, and may cancel
    copione->Messaggio("Tabella dei codici catastali mancante:\rè necessario acquisire il file dei codici catastali")
        .Modale("DialogoFileCodiciCatastali", [](QDialog *) { return int(mrCancel); });
    QTest::mouseClick(f2()->ButtonProponiCF, Qt::LeftButton);
    VerificaCopione();

    const QString file = inst.temp + "catasto.txt";
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("Codice;Provincia;Comune\nL840;VI;VICENZA\n");
    }
    f2()->ComboSesso->setCurrentIndex(2);
    f2()->EditDataNascita->setText("05/03/1985");
    f2()->EditLuogoNascita->setText("Vicenza");
    f2()->EditProvinciaNascita->setText("vi");
    QString proposto;
    copione->Messaggio("Tabella dei codici catastali mancante:\rè necessario acquisire il file dei codici catastali")
        .Modale("DialogoFileCodiciCatastali",
                [file](QDialog *d) {
                    static_cast<QFileDialog *>(d)->selectFile(file);
                    return int(mrOk);
                })
        .Modale("ProponiCFForm", [&proposto](QDialog *d) {
            auto *p = static_cast<TProponiCFForm *>(d);
            // the standard card's name split into surname and first name
            EXPECT_EQ(p->EditCognome->text(), QString("BIANCHI"));
            EXPECT_EQ(p->EditNome->text(), QString("ANNA"));
            proposto = p->EditCF->text();
            p->EditNome->setText("ANNA MARIA");
            return int(mrOk);
        });
    QTest::mouseClick(f2()->ButtonProponiCF, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(proposto, TProponiCFForm::CodiceFiscale("BIANCHI", "ANNA", "F", {1985, 3, 5}, "L840"));
    EXPECT_EQ(f2()->EditCf->text(), proposto);
    EXPECT_EQ(f2()->NomeScheda(), QString("ANNA MARIA"));
    // nothing is written until the card is saved
    EXPECT_EQ(riga("CF, NOME", "0000002"), (QList<QVariantList>{{QVariant(), QVariant()}}));
    ASSERT_TRUE(f2()->Memorizza("0000002", StatoEdit::Editazione));
    EXPECT_EQ(riga("CF, COGNOME, NOME", "0000002"), (QList<QVariantList>{{proposto, "BIANCHI", "ANNA MARIA"}}));
}

} // namespace
