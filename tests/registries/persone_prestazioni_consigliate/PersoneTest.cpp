// The referring persons registry, driven as a user would: the new-code dialog
// with its refusals, saves and their checks, the fiscal code's exit rule,
// deletions refused while clients name the person, a failed first save, the
// search page and a second workstation.
#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/Formati.h"
#include "query/QelIn1Form.h"
#include "registries/PersoneForm.h"

extern "C" int ShowPersoneFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString ErroreMemorizza = "Errore interno: impossibile memorizzare le modifiche";
const QString AvvisoPartitaIva = "Attenzione: il codice fiscale è una partita iva (tab per proseguire)";

class Persone : public ConContesto {
protected:
    std::unique_ptr<TPersoneForm> f;

    void SetUp() override
    {
        for (const char *s :
             {"INSERT INTO PERSONE (CODICE, TITOLO, RAGSOC, CITTA) VALUES ('0001', 'Dott.', 'ZANELLA PAOLO', "
              "'VICENZA')",
              "INSERT INTO PERSONE (CODICE, RAGSOC) VALUES ('0002', 'DAL SANTO LAURA')",
              "INSERT INTO PERSONE (CODICE, RAGSOC) VALUES ('0003', 'BORTOLAN GIORGIO')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, INVIATODA) VALUES ('000001', 'ROSSI MARIO', '0001')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, MEDICOCURANTE) VALUES ('000002', 'BIANCHI ADA', '0002')"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TPersoneForm>(nullptr, contesto->CellaDataModule);
    }
    void su(const QString &codice) { ASSERT_TRUE(f->Localizza("CODICE", codice)) << codice.toStdString(); }
    QVariant campo(const QString &colonna, const QString &codice)
    {
        return LeggiValore(inst.archivio, "SELECT " + colonna + " FROM PERSONE WHERE CODICE='" + codice + "'");
    }
    // Nuovo with the offered code replaced by the typed one (the offer is kept in `offerto`).
    void nuovo(const QString &codice, QString *offerto = nullptr)
    {
        copione->Modale("QelIn1Form", [codice, offerto](QDialog *d) {
            auto *q = static_cast<TQelIn1Form *>(d);
            if (offerto)
                *offerto = q->Edit1->text();
            q->Edit1->setText(codice);
            q->OKBtn->click();
            return q->result();
        });
        Parte<QPushButton>(f, "ButtonNuovo")->click();
    }
    static void esci(QWidget *w)
    {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }
    QStringList codiciLista()
    {
        QStringList l;
        TModelloQuery *m = f->GridPersone->Modello();
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, m->ColonnaPerNome("CODICE"))).toString();
        return l;
    }
};

} // namespace

// The dialog offers the next code and refuses, without closing, an empty
// code, letters and a code in use; a typed 7 is stored as 7 and then sets
// the width of the next offer.
TEST_F(Persone, NuovoCodiceNelDialogo)
{
    apri();
    EXPECT_EQ(f->windowTitle().left(30), QString("Gestione persone - Utente: MAR"));
    QString offerto, titolo, etichetta;
    int massimo = 0;
    std::vector<bool> aperto;
    copione->Modale("QelIn1Form", [&](QDialog *d) {
        auto *q = static_cast<TQelIn1Form *>(d);
        offerto = q->Edit1->text();
        titolo = q->windowTitle();
        etichetta = q->Label1->text();
        massimo = q->Edit1->maxLength();
        for (const char *codice : {"", "7A", "0002", "7"}) {
            q->Edit1->setText(QString::fromLatin1(codice));
            q->OKBtn->click();
            aperto.push_back(q->Risultato == 0);
        }
        return q->result();
    });
    copione->Messaggio("Inserire un codice")
        .Messaggio("Inserire un codice numerico valido")
        .Messaggio("Il codice inserito è già in uso");
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    EXPECT_EQ(offerto, "0004");
    EXPECT_EQ(titolo, "Inserisci nuovo codice");
    EXPECT_EQ(etichetta, "Impostare un valore:");
    EXPECT_EQ(massimo, 10);
    EXPECT_EQ(aperto, (std::vector<bool>{true, true, true, false}));
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "7");
    EXPECT_EQ(conta("SELECT * FROM PERSONE WHERE CODICE='7' AND RAGSOC IS NULL"), 1);
    EXPECT_FALSE(f->GridPersone->isEnabled());

    f->EditTitolo2->setText("Dott.");
    f->EditRagSoc2->setText("D'AMICO PIA");
    f->EditCitta2->setText("SCHIO");
    f->EditDataNascita2->setText("02/03/1961");
    f->EditCf2->setText("RSSMRA80A01H501U");
    f->MemoNote2->setPlainText("Riceve l'ultimo\nmartedì");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("RAGSOC", "7").toString(), "D´AMICO PIA");
    EXPECT_EQ(campo("DATANASCITA", "7").toDate(), QDate(1961, 3, 2));
    EXPECT_EQ(campo("NOTE", "7").toString(), "Riceve l´ultimo\nmartedì");
    EXPECT_TRUE(campo("INDIRIZZO", "7").isNull());
    EXPECT_TRUE(campo("TELEFONO", "7").isNull());
    EXPECT_EQ(Parte<IBQuery>(f, "QueryPersone")->FieldByName("CODICE").AsString(), "7");
    EXPECT_EQ(f->EditDataNascita1->text(), "02/03/1961");
    EXPECT_EQ(f->MemoNote1->toPlainText(), "Riceve l´ultimo\nmartedì");

    // the highest code is now "7" as a text: the next offer is 8, one digit wide
    copione->Modale("QelIn1Form", [&](QDialog *d) {
        auto *q = static_cast<TQelIn1Form *>(d);
        offerto = q->Edit1->text();
        q->CancelBtn->click();
        return q->result();
    });
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    EXPECT_EQ(offerto, "8");
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(conta("SELECT * FROM PERSONE"), 4);
}

// An empty table offers 0001.
TEST_F(Persone, PrimoCodice)
{
    inst.SQLArchivio("DELETE FROM PERSONE");
    apri();
    QString offerto;
    nuovo("0001", &offerto);
    VerificaCopione();
    EXPECT_EQ(offerto, "0001");
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
}

// The birth date typed is the date stored: a year in four digits as typed
// (01/01/1899 was stored 2018-01-01: the field's ten characters dropped the
// digits after the completed year); a year left at three digits, a month that
// does not exist and a day to come are refused with what to type.
TEST_F(Persone, DataDiNascitaComeDigitata)
{
    apri();
    su("0003");
    const auto digita = [this](const QString &tasti) {
        if (f->StatoEditazione() != StatoEdit::Editazione)
            Parte<QPushButton>(f, "ButtonEdit")->click();
        TEditData *e = f->EditDataNascita2;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, tasti);
    };
    for (const auto &[tasti, atteso] :
         {std::pair{"01/01/1899", QDate(1899, 1, 1)}, std::pair{"15/08/1850", QDate(1850, 8, 15)},
          std::pair{"31/12/1900", QDate(1900, 12, 31)}, std::pair{"150385", QDate(1985, 3, 15)}}) {
        digita(tasti);
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione) << tasti;
        EXPECT_EQ(campo("DATANASCITA", "0003").toDate(), atteso) << tasti;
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
          std::pair{futura.toString("ddMMyy"), aVenire}, std::pair{futura.toString("dd/MM/yyyy"), aVenire}}) {
        digita(tasti);
        const QString testo = f->EditDataNascita2->text();
        copione->Messaggio(avviso);
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione) << tasti.toStdString();
        EXPECT_EQ(f->EditDataNascita2->selectedText(), testo) << tasti.toStdString();
        EXPECT_EQ(campo("DATANASCITA", "0003").toDate(), QDate(1985, 3, 15)) << tasti.toStdString();
    }
}

// A wrong birth date or fiscal code stops the save and writes nothing; a VAT
// number in the fiscal code's place is saved. Annulla right after Nuovo takes
// the key row away; closing is refused meanwhile.
TEST_F(Persone, ControlliAnnullaEChiusura)
{
    apri();
    su("0003");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->EditRagSoc2->text(), "BORTOLAN GIORGIO");
    f->EditRagSoc2->setText("BORTOLAN G.");
    f->EditDataNascita2->setText("31/02/2020");
    copione->Messaggio(AvvisoDataNonValida("Nato il"));
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // the text stays as typed, selected for the next typing
    EXPECT_EQ(f->EditDataNascita2->selectedText(), "31/02/2020");
    EXPECT_EQ(campo("RAGSOC", "0003").toString(), "BORTOLAN GIORGIO");
    f->EditDataNascita2->clear();

    f->EditCf2->setText("XYZ");
    copione->Messaggio("Errore: il codice fiscale ha lunghezza diversa da 16 caratteri");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(campo("RAGSOC", "0003").toString(), "BORTOLAN GIORGIO");

    f->EditCf2->setText("02345670240");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("CF", "0003").toString(), "02345670240");
    EXPECT_EQ(campo("RAGSOC", "0003").toString(), "BORTOLAN G.");

    nuovo("0010");
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    copione->Messaggio(TFormRegistro::AvvisoChiusura);
    f->close();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PERSONE WHERE CODICE='0010'"), 1);
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(conta("SELECT * FROM PERSONE WHERE CODICE='0010'"), 0);
}

// Leaving the fiscal code: a VAT number warns on every second exit, a code
// that is neither brings the focus back every time; entering the edit again
// starts from the warning.
TEST_F(Persone, UscitaDalCodiceFiscale)
{
    apri();
    su("0002");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    f->EditCf2->setText("02345670240");
    for (int giro = 0; giro < 2; ++giro) {
        copione->Messaggio(AvvisoPartitaIva);
        esci(f->EditCf2);
        VerificaCopione();
        EXPECT_TRUE(f->AvvisoPartitaIva);
        esci(f->EditCf2);
        VerificaCopione();
        EXPECT_FALSE(f->AvvisoPartitaIva);
    }
    copione->Messaggio(AvvisoPartitaIva);
    esci(f->EditCf2);
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    Parte<QPushButton>(f, "ButtonEdit")->click();
    EXPECT_FALSE(f->AvvisoPartitaIva);
    f->EditCf2->setText("XYZ");
    for (int i = 0; i < 2; ++i) {
        copione->MessaggioCon("Errore: il codice fiscale");
        esci(f->EditCf2);
        VerificaCopione();
    }
    f->EditCf2->setText("RSSMRA80A01H501U");
    esci(f->EditCf2);
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
}

// A person named by a client as sent by or family doctor is not deleted;
// one no client names is, after the question; a row another workstation
// holds or has deleted is refused.
TEST_F(Persone, Eliminazione)
{
    apri();
    for (const char *codice : {"0001", "0002"}) {
        su(codice);
        copione->Messaggio("Attenzione: impossibile eliminare la persona selezionata, indicata come \"inviato da\" o "
                           "come medico curante in 1 schede clienti");
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
        EXPECT_EQ(conta(QString("SELECT * FROM PERSONE WHERE CODICE='%1'").arg(codice)), 1);
    }
    su("0003");
    {
        LockEsterno altro(inst.archivio, "UPDATE PERSONE SET CODICE=CODICE WHERE CODICE='0003'");
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
    }
    copione->Messaggio("Eliminare il record selezionato?", mrNo);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PERSONE WHERE CODICE='0003'"), 1);
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PERSONE WHERE CODICE='0003'"), 0);
    EXPECT_EQ(codiciLista(), QStringList({"0001", "0002"}));

    // once no client names it any more, the person goes
    inst.SQLArchivio("UPDATE CLIENTI SET MEDICOCURANTE=NULL");
    su("0002");
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PERSONE WHERE CODICE='0002'"), 0);

    // named again by a client on another workstation while the question is shown: it stays
    su("0001");
    inst.SQLArchivio("UPDATE CLIENTI SET INVIATODA=NULL");
    copione->Messaggio("Eliminare il record selezionato?", mrYes,
                       [&] { inst.SQLArchivio("UPDATE CLIENTI SET MEDICOCURANTE='0001' WHERE CODICE='000001'"); });
    copione->Messaggio("Attenzione: impossibile eliminare la persona selezionata, indicata come \"inviato da\" o "
                       "come medico curante in 1 schede clienti");
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PERSONE WHERE CODICE='0001'"), 1);

    inst.SQLArchivio("UPDATE CLIENTI SET MEDICOCURANTE=NULL");
    inst.SQLArchivio("DELETE FROM PERSONE WHERE CODICE='0001'");
    copione->Messaggio("Il record selezionato è già stato cancellato da un altro utente");
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
}

// A failed first save takes the key row away; the next save writes the key
// row again together with its data. A key row deleted meanwhile by another
// workstation is no save either, and comes back at the next one.
TEST_F(Persone, PrimoSalvataggioFallito)
{
    inst.SQLArchivio("CREATE EXCEPTION GUASTO 'guasto'");
    inst.SQLArchivio("CREATE TRIGGER PERSONE_GUASTO FOR PERSONE BEFORE UPDATE AS BEGIN "
                     "IF (NEW.RAGSOC = 'guasto') THEN EXCEPTION GUASTO; END");
    apri();
    QFile::remove("Errore.sql");
    nuovo("0020");
    f->EditRagSoc2->setText("guasto");
    copione->Messaggio(ErroreMemorizza);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(conta("SELECT * FROM PERSONE WHERE CODICE='0020'"), 0);
    EXPECT_TRUE(QFile::exists("Errore.sql"));
    // refused again: still nothing, not even the key row
    copione->Messaggio(ErroreMemorizza);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PERSONE WHERE CODICE='0020'"), 0);
    f->EditRagSoc2->setText("VALIDA ANNA");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("RAGSOC", "0020").toString(), "VALIDA ANNA");

    nuovo("0021");
    inst.SQLArchivio("DELETE FROM PERSONE WHERE CODICE='0021'");
    f->EditRagSoc2->setText("SECONDA ANNA");
    copione->Messaggio(ErroreMemorizza);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("RAGSOC", "0021").toString(), "SECONDA ANNA");
}

// The search page: the code compared exactly, the name contained in any case
// (a typed apostrophe finds the stored accent), the summary in the bar; Enter
// in the name selects; Ritorna and Annulla Selez.
TEST_F(Persone, Ricerche)
{
    inst.SQLArchivio("INSERT INTO PERSONE (CODICE, RAGSOC) VALUES ('0004', 'D´ANGELO LUCA')");
    apri();
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 1);
    f->EditRagSocRic->setText("d'an");
    QTest::keyClick(f->EditRagSocRic, Qt::Key_Return);
    EXPECT_EQ(codiciLista(), QStringList({"0004"}));
    EXPECT_TRUE(Parte<QWidget>(f, "PanelSelezione")->isVisibleTo(f.get()));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), "UPPER(RAGSOC) LIKE %D'AN%;");
    f->EditRagSocRic->clear();
    f->EditCodiceRic->setText("0002");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    EXPECT_EQ(codiciLista(), QStringList({"0002"}));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), "CODICE=0002;");
    f->EditCodiceRic->setText("000");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    copione->Messaggio("Nessun record trovato");
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    VerificaCopione();
    f->EditCodiceRic->setText("0003");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_EQ(f->EditRagSoc1->text(), "BORTOLAN GIORGIO");
    Parte<QPushButton>(f, "ButtonAnnullaSelezBarra")->click();
    EXPECT_EQ(codiciLista(), QStringList({"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(Parte<IBQuery>(f, "QueryPersone")->FieldByName("CODICE").AsString(), "0003");
    EXPECT_FALSE(Parte<QWidget>(f, "PanelSelezione")->isVisibleTo(f.get()));
}

// Two workstations: the row edited here cannot be taken there, and a row held
// there can be neither edited nor deleted here; Memorizza lets it go.
TEST_F(Persone, DuePostazioni)
{
    apri();
    const QString blocco = "UPDATE PERSONE SET CODICE=CODICE WHERE CODICE='0002'";
    su("0002");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_THROW(LockEsterno(inst.archivio, blocco), std::runtime_error);
    f->EditTelefono2->setText("0444 1");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(campo("TELEFONO", "0002").toString(), "0444 1");
    EXPECT_NO_THROW(LockEsterno(inst.archivio, blocco));
    {
        LockEsterno altro(inst.archivio, blocco);
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonEdit")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    }
}

// The entry opens the registry; closing is refused while a row is edited;
// once closed, the window's position and grid layout are stored.
TEST_F(Persone, Voce)
{
    EXPECT_EQ(ShowPersoneFormX(1, 7), 0);
    TPersoneForm *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TPersoneForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->AperturaAutonoma);
    Parte<QPushButton>(w, "ButtonEdit")->click();
    copione->Messaggio(TFormRegistro::AvvisoChiusura);
    w->close();
    VerificaCopione();
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    Parte<QPushButton>(w, "ButtonChiudi")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=73 AND CODICEUTENTE=1"), 1);
    EXPECT_GT(conta("SELECT * FROM STOASP1 WHERE CODICESITUAZIONE=74 AND CODICEUTENTE=1"), 0);
}
