// The stamp presets window on a real archive, opened for one document as the
// document window opens it: the temporary preset "0" emptied and opened for
// editing, new, edit, delete and the search page driven through their buttons,
// another workstation holding a preset, and the check of a preset against the
// document before Ritorna gives it back.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "ProprietarioContesto.h"
#include "documents/FrameTimbMulEdit1.h"
#include "documents/FrameTimbMulEdit2.h"
#include "documents/FrameTimbMulRicerche.h"
#include "documents/TimbMulForm.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Chiusura = MessaggiEditazione::Chiusura;
const QString RecordInUso = MessaggiEditazione::RecordInUso;
const QString DatiCorretti = QStringLiteral("Dati inseriti correttamente");

class TimbMulForm : public ConContesto {
protected:
    void SetUp() override
    {
        for (
            const char *s : {
                "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'ROSSI MARIO')",
                "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'VERDI ANNA')",
                "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P3', 'NERI LUCA')",
                "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('VIS')",
                "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('ECO')",
                "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('TAC')",
                "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('LAB')",
                "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('RX')",
                "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P1', 'VIS', "
                "40)",
                "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P1', 'ECO', "
                "40)",
                "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P1', 'TAC', "
                "90)",
                "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P1', 'LAB', "
                "10)",
                "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P2', 'VIS', "
                "45)",
                "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P3', 'VIS', "
                "50)",
                "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P3', 'RX', 30)",
                // the document of the window: an invoice of P1 with a rate per row; a pre-invoice of P2
                "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICEPROFESSIONISTA, TIPOFATT, TIPOIVA) "
                "VALUES (1, '2025-03-10', '00001', 'P1', 'STD UNO', 2)",
                "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICEPROFESSIONISTA, TIPOFATT, TIPOIVA) "
                "VALUES (1, '2025-03-10', '00001', 'P2', 'STD UNO', 2)",
                "INSERT INTO TIMBMUL (CODICE, TITOLO, MEDICO1, TIMBRO1, TIMBRO2, TIMBRO3, PRESTAZIONE1, QTP1, "
                "PERCP1M1) "
                "VALUES ('1', 'Visita dell´anca', 'P1', '1', '0', '0', 'VIS', 1, 100)",
                "INSERT INTO TIMBMUL (CODICE, TITOLO, MEDICO1, MEDICO2, TIMBRO1, TIMBRO2, TIMBRO3, PRESTAZIONE1, QTP1, "
                "PERCP1M1, PERCP1M2) VALUES ('2', 'Visita a due', 'P1', 'P2', '1', '1', '0', 'VIS', 1, 50, 50)",
                "SET GENERATOR CODICETIMBMULCOUNTER TO 2",
                // a title the archive refuses: a save that fails
                "ALTER TABLE TIMBMUL ADD CONSTRAINT TIMBMUL_RIFIUTO CHECK (TITOLO IS NULL OR TITOLO <> 'RIFIUTATO')",
            })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }

    // The preset "0" as the document window's popup leaves it, with an old content.
    void presetTemporaneo()
    {
        inst.SQLArchivio(
            "INSERT INTO TIMBMUL (CODICE, TITOLO, MEDICO1, MEDICO2, TIMBRO1, PRESTAZIONE1, QTP1, PERCP1M1, "
            "PERCP1M2, PERCIVAP1, PREZZOP1, PRESTAZIONE7, PERCP7M3) "
            "VALUES ('0', 'Temporaneo personalizzato', 'P2', 'P3', '1', 'VIS', 2, 40, 60, 22, 45, 'RX', 5)");
    }
    void apri(const QString &id = "1", int tipo = 0)
    {
        if (!contesto)
            ApriContesto();
        f = std::make_unique<TTimbMulForm>(nullptr, contesto->CellaDataModule, id, tipo);
        f->show();
        e1 = f->FrameTimbMulEdit1_1;
        e2 = f->FrameTimbMulEdit2_1;
        r = f->FrameTimbMulRicerche1;
    }
    // The codes the list shows, in order.
    QStringList codici()
    {
        TModelloQuery *m = f->GridTimbMul->Modello();
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList l;
        const int c = m->ColonnaPerNome("CODICE");
        for (int i = 0; i < m->rowCount(); ++i)
            l << m->data(m->index(i, c)).toString();
        return l;
    }
    QVariant valore(const QString &sql) { return LeggiValore(inst.archivio, sql); }
    QString colonna(const QString &codice, const QString &c)
    {
        return valore("SELECT " + c + " FROM TIMBMUL WHERE CODICE='" + codice + "'").toString();
    }
    // A statement on the window's own connection, committed: the window sees it at once.
    void esegui(const QString &sql)
    {
        TTabXForm *t = dm->TabX();
        IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
        t->IBTransaction1()->Assicura();
        q.SQL = {sql};
        q.ExecSQL();
        Propria(t->IBTransaction1())->CommitRetaining();
    }
    void clickConMessaggio(QPushButton *b, const QString &testo, int risposta = mrOk)
    {
        copione->Messaggio(testo, risposta);
        b->click();
        VerificaCopione();
    }

    std::unique_ptr<TTimbMulForm> f;
    TFrameTimbMulEdit1 *e1 = nullptr;
    TFrameTimbMulEdit2 *e2 = nullptr;
    TFrameTimbMulRicerche *r = nullptr;
};

// Without a preset "0" nothing is emptied and the window browses: the list in
// key order on its first row, the browse frame showing it with the doctors'
// names after their pause, the grid and window under their situations.
TEST_F(TimbMulForm, AperturaSenzaTemporaneo)
{
    apri();
    EXPECT_EQ(f->objectName(), "TimbMulForm");
    EXPECT_EQ(f->windowTitle(), "Timbi multipli");
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(f->GridTimbMul->Situazione, 89);
    EXPECT_EQ(f->NotebookTimbMul->currentIndex(), 0);
    EXPECT_EQ(f->NotebookEdit->currentIndex(), 0);
    EXPECT_EQ(codici(), QStringList({"1", "2"}));
    EXPECT_EQ(e1->EditCodice->text(), "1");
    EXPECT_EQ(e1->EditTitolo->text(), QString::fromUtf8("Visita dell´anca"));
    EXPECT_EQ(e1->EditPrestazione[0]->text(), "VIS");
    EXPECT_EQ(e1->EditPercP[0][0]->text(), "100");
    EXPECT_TRUE(e1->CheckTimbro[0]->isChecked());
    FaiScattare(e1->TimerMedico[0]);
    EXPECT_EQ(e1->StaticMedico[0]->text(), "ROSSI MARIO");
    for (QPushButton *b : {e1->ButtonNuovo, e1->ButtonEdit, e1->ButtonElimina, e1->ButtonRitorna})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(e2->ButtonMemorizza->isEnabled());

    // the next row: the names follow
    f->Localizza("2");
    EXPECT_EQ(e1->EditMedico[1]->text(), "P2");
    EXPECT_TRUE(e1->StaticMedico[1]->text().isEmpty());
    EXPECT_TRUE(FaiScattare(e1->TimerMedico[1]));
    FaiScattare(e1->TimerMedico[0]);
    EXPECT_EQ(e1->StaticMedico[1]->text(), "VERDI ANNA");
    EXPECT_EQ(e1->StaticMedico[0]->text(), "ROSSI MARIO");
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL"), 2);
}

// A professional saved after the context's snapshot began (by the registry
// opened from the window, in a transaction of its own) is decoded by both
// frames, the browse one and the edit one whose check refuses unknown doctors.
TEST_F(TimbMulForm, ProfessionistaRegistratoUnMomentoPrima)
{
    apri();
    dm->TabX()->IBTransaction1()->Assicura();
    inst.SQLArchivio("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P9', 'GIALLI EVA')");
    QString r1, r2;
    EXPECT_TRUE(e1->DecodificaProfess("P9", r1));
    EXPECT_EQ(r1, "GIALLI EVA");
    EXPECT_TRUE(e2->DecodificaProfess("P9", r2));
    EXPECT_EQ(r2, "GIALLI EVA");
}

// Preset "0" at the head of the list: emptied (its title kept), locked and
// opened for editing with the document's professional as doctor 1; stored,
// it is what Ritorna gives back.
TEST_F(TimbMulForm, AperturaSulTemporaneo)
{
    presetTemporaneo();
    apri();
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='0' AND TITOLO='Temporaneo personalizzato' AND MEDICO1 IS NULL "
                    "AND MEDICO2 IS NULL AND TIMBRO1 IS NULL AND PRESTAZIONE1 IS NULL AND QTP1 IS NULL "
                    "AND PERCP1M1 IS NULL AND PERCP1M2 IS NULL AND PERCIVAP1 IS NULL AND PREZZOP1 IS NULL "
                    "AND PRESTAZIONE7 IS NULL AND PERCP7M3 IS NULL"),
              1);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->CodiceCorrente(), "0");
    EXPECT_EQ(f->NotebookEdit->currentIndex(), 1);
    EXPECT_FALSE(f->GridTimbMul->isEnabled());
    EXPECT_TRUE(e2->ButtonMemorizza->isEnabled());
    EXPECT_FALSE(e1->ButtonNuovo->isEnabled());
    EXPECT_EQ(e2->EditCodice->text(), "0");
    EXPECT_EQ(e2->EditTitolo->text(), "Temporaneo personalizzato");
    EXPECT_EQ(e2->EditMedico[0]->text(), "P1");
    EXPECT_TRUE(e2->EditMedico[1]->text().isEmpty());
    EXPECT_TRUE(e2->EditPrestazione[0]->text().isEmpty());
    {
        Terzo altro(inst.archivio);
        EXPECT_FALSE(altro.Esegui("UPDATE TIMBMUL SET TITOLO='altro' WHERE CODICE='0'"));
    }
    // closing now would leave the lock: refused
    copione->Messaggio(Chiusura);
    f->close();
    VerificaCopione();
    EXPECT_TRUE(f->isVisible());

    e2->EditPrestazione[0]->setText("VIS");
    e2->EditQtP[0]->setText("1");
    e2->EditPercP[0][0]->setText("100");
    e2->ButtonMemorizza->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(colonna("0", "MEDICO1 || '/' || PRESTAZIONE1"), "P1/VIS");
    EXPECT_EQ(f->CodiceRiga(), "0");
    {
        Terzo altro(inst.archivio);
        EXPECT_TRUE(altro.Esegui("UPDATE TIMBMUL SET TITOLO=TITOLO WHERE CODICE='0'"));
    }

    // the document window shows it modally and reads the chosen code on mrOk
    auto *w = f.get();
    copione->Modale("TimbMulForm", [](QDialog *d) {
        static_cast<TTimbMulForm *>(d)->FrameTimbMulEdit1_1->ButtonRitorna->click();
        return d->result();
    });
    EXPECT_EQ(ExecModal(w), mrOk);
    EXPECT_EQ(Parte<IBQuery>(w, "QueryTimbMul")->FieldByName("CODICE").AsString(), "0");
}

// The professional comes from the table of the document's kind; an edit of
// the preset "0" given up leaves it there.
TEST_F(TimbMulForm, ProfessionistaDelTipo)
{
    presetTemporaneo();
    apri("1", 1);
    EXPECT_EQ(e2->EditMedico[0]->text(), "P2");
    e2->ButtonAnnulla->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='0'"), 1);
}

// Another workstation filling the preset "0": emptying it fails with its
// error, the edit is refused with the lock's warning and the window browses
// on the old content.
TEST_F(TimbMulForm, TemporaneoInUsoAltrove)
{
    presetTemporaneo();
    ApriContesto();
    LockEsterno lock(inst.archivio, "UPDATE TIMBMUL SET CODICE=CODICE WHERE CODICE='0'");
    copione->Messaggio("Errore interno durante l'azzeramento del timbro 0").Messaggio(RecordInUso);
    apri();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(colonna("0", "MEDICO1"), "P2");
    EXPECT_EQ(e1->EditMedico[0]->text(), "P2");
}

// Nuovo commits the key row under the generator's code; closing is refused
// while it is open; Annulla removes it; a second Nuovo stored through the
// edit frame lands in the list and the window browses on it; a code already
// taken is refused.
TEST_F(TimbMulForm, NuovoAnnullaMemorizza)
{
    apri();
    e1->ButtonNuovo->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(f->CodiceCorrente(), "3");
    EXPECT_EQ(e2->EditCodice->text(), "3");
    EXPECT_TRUE(e2->EditTitolo->text().isEmpty());
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='3' AND TIMBRO1='0' AND TIMBRO2='0' AND TIMBRO3='0'"), 1);
    // the bare key row is not listed
    EXPECT_EQ(codici(), QStringList({"1", "2"}));

    copione->Messaggio(Chiusura);
    f->close();
    VerificaCopione();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='3'"), 1);

    e2->ButtonAnnulla->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='3'"), 0);
    EXPECT_TRUE(e1->ButtonNuovo->isEnabled());

    e1->ButtonNuovo->click();
    EXPECT_EQ(f->CodiceCorrente(), "4");
    e2->EditTitolo->setText("Ecografia");
    e2->EditMedico[0]->setText("P1");
    e2->ButtonMemorizza->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(codici(), QStringList({"1", "2", "4"}));
    EXPECT_EQ(f->CodiceRiga(), "4");
    EXPECT_EQ(e1->EditTitolo->text(), "Ecografia");
    EXPECT_EQ(colonna("4", "TITOLO || '/' || MEDICO1"), "Ecografia/P1");

    // a code already taken: the error, still browsing
    esegui("SET GENERATOR CODICETIMBMULCOUNTER TO 0");
    clickConMessaggio(e1->ButtonNuovo, MessaggiEditazione::ErroreInserimento);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_TRUE(e1->ButtonNuovo->isEnabled());
    EXPECT_EQ(colonna("1", "TITOLO"), QString::fromUtf8("Visita dell´anca"));
}

// A first save the archive refuses takes the new preset's key row away; the
// next save writes it again instead of updating nothing and calling it stored.
TEST_F(TimbMulForm, SalvataggioDopoUnRifiuto)
{
    apri();
    e1->ButtonNuovo->click();
    e2->EditTitolo->setText("RIFIUTATO");
    copione->Messaggio(MessaggiEditazione::ErroreMemorizzazione);
    e2->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='3'"), 0);

    e2->EditTitolo->setText("Buono");
    e2->ButtonMemorizza->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(colonna("3", "TITOLO || TIMBRO1"), "Buono0");
    EXPECT_EQ(codici(), QStringList({"1", "2", "3"}));

    // given up after a refusal: nothing left behind
    e1->ButtonNuovo->click();
    e2->EditTitolo->setText("RIFIUTATO");
    copione->Messaggio(MessaggiEditazione::ErroreMemorizzazione);
    e2->ButtonMemorizza->click();
    VerificaCopione();
    e2->ButtonAnnulla->click();
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='4'"), 0);
}

// Edit X and Elimina while another workstation holds the preset: refused with
// the lock's warning. Edit X free: the preset held against the others until
// Annulla; closing refused meanwhile.
TEST_F(TimbMulForm, EditConPresetBloccato)
{
    apri();
    {
        LockEsterno lock(inst.archivio, "UPDATE TIMBMUL SET CODICE=CODICE WHERE CODICE='1'");
        clickConMessaggio(e1->ButtonEdit, RecordInUso);
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        clickConMessaggio(e1->ButtonElimina, RecordInUso);
        EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='1'"), 1);
    }
    e1->ButtonEdit->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(e2->EditTitolo->text(), QString::fromUtf8("Visita dell´anca"));
    EXPECT_EQ(e2->EditPercP[0][0]->text(), "100");
    {
        Terzo altro(inst.archivio);
        EXPECT_FALSE(altro.Esegui("UPDATE TIMBMUL SET TITOLO='altro' WHERE CODICE='1'"));
    }
    copione->Messaggio(Chiusura);
    f->close();
    VerificaCopione();
    e2->ButtonAnnulla->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    Terzo altro(inst.archivio);
    EXPECT_TRUE(altro.Esegui("UPDATE TIMBMUL SET TITOLO=TITOLO WHERE CODICE='1'"));
}

// Elimina asks; No keeps the preset; Yes deletes it and the list stays at its
// place; an empty list answers each command with its message.
TEST_F(TimbMulForm, Elimina)
{
    inst.SQLArchivio("INSERT INTO TIMBMUL (CODICE, TITOLO) VALUES ('3', 'Terzo')");
    apri();
    f->Localizza("2");
    clickConMessaggio(e1->ButtonElimina, MessaggiEditazione::DomandaEliminazione, mrNo);
    EXPECT_EQ(codici(), QStringList({"1", "2", "3"}));
    clickConMessaggio(e1->ButtonElimina, MessaggiEditazione::DomandaEliminazione, mrYes);
    EXPECT_EQ(codici(), QStringList({"1", "3"}));
    EXPECT_EQ(f->CodiceRiga(), "3");
    EXPECT_EQ(e1->EditTitolo->text(), "Terzo");
    for (int i = 0; i < 2; ++i)
        clickConMessaggio(e1->ButtonElimina, MessaggiEditazione::DomandaEliminazione, mrYes);
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL"), 0);
    EXPECT_TRUE(codici().isEmpty());

    clickConMessaggio(e1->ButtonElimina, MessaggiEditazione::TabellaVuota);
    clickConMessaggio(e1->ButtonEdit, MessaggiEditazione::PremereNuovo);
    clickConMessaggio(e1->ButtonVerifica, MessaggiEditazione::PremereNuovo);
    clickConMessaggio(e1->ButtonRitorna, MessaggiEditazione::PremereNuovo);
    EXPECT_TRUE(f->isVisible());
}

// The popup's temporary preset: inserted once with its title and shown;
// a second time refused.
TEST_F(TimbMulForm, InserimentoTemporaneo)
{
    apri();
    f->InseriscitimbrotemporaneopersonalizzatoCodice01->trigger();
    EXPECT_EQ(colonna("0", "TITOLO"), "Temporaneo personalizzato");
    EXPECT_EQ(codici(), QStringList({"0", "1", "2"}));
    EXPECT_EQ(f->CodiceRiga(), "0");
    EXPECT_EQ(e1->EditTitolo->text(), "Temporaneo personalizzato");
    copione->Messaggio("Attenzione: timbro temporaneo personalizzato già esistente");
    f->InseriscitimbrotemporaneopersonalizzatoCodice01->trigger();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='0'"), 1);
}

// The search page: a code that is not a number adds nothing; a code and a
// title with an apostrophe (stored as "´") select; Annulla Selez. comes back
// on the same preset; Ritorna with no rows says so.
TEST_F(TimbMulForm, Ricerche)
{
    inst.SQLArchivio("INSERT INTO TIMBMUL (CODICE, TITOLO) VALUES ('3', 'Ecografia')");
    apri();
    e1->ButtonRicerche->click();
    EXPECT_EQ(f->NotebookTimbMul->currentIndex(), 1);

    r->EditCodice->setText("abc");
    r->ButtonAttivaSel->click();
    EXPECT_FALSE(f->PanelSelezione->isHidden());
    EXPECT_TRUE(f->EditSelezione->text().isEmpty());
    EXPECT_EQ(codici(), QStringList({"1", "2", "3"}));

    r->EditCodice->setText("2");
    QTest::keyClick(r->EditCodice, Qt::Key_Return);
    EXPECT_EQ(codici(), QStringList({"2"}));
    EXPECT_EQ(f->EditSelezione->text(), "CODICE=2;");
    EXPECT_EQ(r->EditTitolo2->text(), "Visita a due");

    r->EditCodice->clear();
    r->EditTitolo->setText("dell'anca");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(codici(), QStringList({"1"}));
    EXPECT_EQ(f->EditSelezione->text(), "UPPER(TITOLO) LIKE %DELL'ANCA%;");

    r->EditTitolo->setText("x' OR '1'='1");
    r->ButtonAttivaSel->click();
    EXPECT_TRUE(codici().isEmpty());
    clickConMessaggio(r->ButtonRitorna, "Nessun record trovato");
    EXPECT_EQ(f->NotebookTimbMul->currentIndex(), 1);

    r->EditTitolo->setText("ECO");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(codici(), QStringList({"3"}));
    f->ButtonAnnullaSelez->click();
    EXPECT_TRUE(f->PanelSelezione->isHidden());
    EXPECT_TRUE(r->EditTitolo->text().isEmpty());
    EXPECT_EQ(codici(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(f->CodiceRiga(), "3");

    r->ButtonRitorna->click();
    EXPECT_EQ(f->NotebookTimbMul->currentIndex(), 0);
    EXPECT_EQ(f->CodiceCorrente(), "3");
    EXPECT_EQ(e1->EditTitolo->text(), "Ecografia");

    // Ch&iudi drops the selection
    e1->ButtonRicerche->click();
    r->EditCodice->setText("1");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(codici(), QStringList({"1"}));
    r->ButtonChiudi->click();
    EXPECT_EQ(f->NotebookTimbMul->currentIndex(), 0);
    EXPECT_TRUE(f->PanelSelezione->isHidden());
    EXPECT_EQ(codici(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(f->CodiceRiga(), "1");
}

// Ritorna ends the modal window with mrOk only for a preset that suits the
// document; Ch&iudi ends it with mrCancel.
TEST_F(TimbMulForm, RitornaEChiudi)
{
    apri();
    esegui("UPDATE TIMBMUL SET QTP1=NULL WHERE CODICE='2'");
    f->ApriLista();
    f->Localizza("2");
    auto *w = f.get();
    copione
        ->Modale("TimbMulForm",
                 [](QDialog *d) {
                     auto *t = static_cast<TTimbMulForm *>(d);
                     t->FrameTimbMulEdit1_1->ButtonRitorna->click();
                     EXPECT_EQ(d->result(), 0);
                     t->Localizza("1");
                     t->FrameTimbMulEdit1_1->ButtonRitorna->click();
                     return d->result();
                 })
        .Messaggio(QString::fromUtf8("Attenzione: ad ogni prestazione inserita bisogna associare una quantità"));
    EXPECT_EQ(ExecModal(w), mrOk);
    VerificaCopione();
    EXPECT_EQ(Parte<IBQuery>(w, "QueryTimbMul")->FieldByName("CODICE").AsString(), "1");

    w->setResult(0);
    copione->Modale("TimbMulForm", [](QDialog *d) {
        static_cast<TTimbMulForm *>(d)->FrameTimbMulEdit1_1->ButtonChiudi->click();
        return d->result();
    });
    EXPECT_EQ(ExecModal(w), mrCancel);
}

// The check of a preset against its document, case by case, through
// "&Verifica": the first rule it breaks, or the confirmation.
TEST_F(TimbMulForm, VerificaDatiInseriti)
{
    struct Caso {
        const char *nome;
        QString preset;    // assignments on an empty preset "1"
        QString documento; // assignments on the invoice (P1, "STD UNO", rate per row)
        QString esito;
    };
    const QString medico1 = "MEDICO1='P1'";
    const QString vis = "PRESTAZIONE1='VIS',QTP1=1,";
    const QString quote = QStringLiteral("Attenzione: inserimento percentuali errato");
    const QString riferimento =
        QStringLiteral("Attenzione: le percentuali inserite devono avere un riferimento a medico e prestazione");
    const QString compatibilita =
        QString::fromUtf8("Attenzione: Errore di compatibilità tra il Tipo Iva del documento e le aliquote inserite");
    const QString quantita =
        QString::fromUtf8("Attenzione: ad ogni prestazione inserita bisogna associare una quantità");
    const QString ripetuta =
        QStringLiteral("Attenzione: errore di assegnazione percentuali a prestazioni inserite piu volte");
    const QString tre = "MEDICO1='P1',MEDICO2='P2',MEDICO3='P3'," + vis;
    const std::vector<Caso> casi = {
        // 1, 2: doctors
        {"nessun medico", "PRESTAZIONE1='VIS',QTP1=1,PERCP1M1=100", "", "Nessun medico inserito"},
        {"solo il professionista, nessuna prestazione", medico1, "", DatiCorretti},
        {"medico unico diverso", "MEDICO2='P2'", "",
         "Attenzione: il medico (2) inserito deve corrispondere al professionista principale della fattura"},
        {"medico unico diverso, documento a più medici", "MEDICO2='P2'", "TIPOFATT='STD MOLTI'", DatiCorretti},
        // 3: shares need their service and doctor
        {"quota senza prestazione", medico1 + ",PERCP2M1=100", "", riferimento},
        {"quota senza medico", medico1 + "," + vis + "PERCP1M1=50,PERCP1M2=50", "", riferimento},
        {"un centesimo non conta", medico1 + "," + vis + "PERCP1M1=99.99,PERCP1M2=0.01", "", DatiCorretti},
        // 4: sums, exactly
        {"16,75 + 52,01 + 31,24", tre + "PERCP1M1=16.75,PERCP1M2=52.01,PERCP1M3=31.24", "", DatiCorretti},
        {"33,33 x 3", tre + "PERCP1M1=33.33,PERCP1M2=33.33,PERCP1M3=33.33", "", DatiCorretti},
        {"33,33 + 33,33 + 33,34", tre + "PERCP1M1=33.33,PERCP1M2=33.33,PERCP1M3=33.34", "", DatiCorretti},
        {"33,33 + 33,33 + 33,30", tre + "PERCP1M1=33.33,PERCP1M2=33.33,PERCP1M3=33.30", "", quote},
        {"50 + 50", "MEDICO1='P1',MEDICO2='P2'," + vis + "PERCP1M1=50,PERCP1M2=50", "", DatiCorretti},
        {"60 + 30", "MEDICO1='P1',MEDICO2='P2'," + vis + "PERCP1M1=60,PERCP1M2=30", "", quote},
        {"prestazione senza quote", medico1 + "," + vis + "PERCP1M1=NULL", "", quote},
        // 5: price lists
        {"prestazione fuori listino", "MEDICO1='P1',MEDICO2='P2',PRESTAZIONE1='ECO',QTP1=1,PERCP1M2=100", "",
         "Attenzione: Prestazione ECO collegata al professionista P2 non trovata"},
        // 6, 7: VAT rates
        {"tre aliquote",
         medico1 + ",PRESTAZIONE1='VIS',QTP1=1,PERCP1M1=100,PERCIVAP1=22,PRESTAZIONE2='ECO',QTP2=1,PERCP2M1=100,"
                   "PERCIVAP2=10,PRESTAZIONE3='TAC',QTP3=1,PERCP3M1=100,PERCIVAP3=4",
         "", DatiCorretti},
        {"quattro aliquote",
         medico1 + ",PRESTAZIONE1='VIS',QTP1=1,PERCP1M1=100,PERCIVAP1=22,PRESTAZIONE2='ECO',QTP2=1,PERCP2M1=100,"
                   "PERCIVAP2=10,PRESTAZIONE3='TAC',QTP3=1,PERCP3M1=100,PERCIVAP3=4,PRESTAZIONE4='LAB',QTP4=1,"
                   "PERCP4M1=100,PERCIVAP4=5",
         "", "Attenzione: troppe aliquote in gioco"},
        {"aliquote 0 e 22, iva unica",
         medico1 + ",PRESTAZIONE1='VIS',QTP1=1,PERCP1M1=100,PERCIVAP1=0,PRESTAZIONE2='ECO',QTP2=1,PERCP2M1=100,"
                   "PERCIVAP2=22",
         "TIPOIVA=1", compatibilita},
        {"aliquota 22, esente", medico1 + "," + vis + "PERCP1M1=100,PERCIVAP1=22", "TIPOIVA=0", compatibilita},
        {"tutte 0, iva unica",
         medico1 + ",PRESTAZIONE1='VIS',QTP1=1,PERCP1M1=100,PERCIVAP1=0,PRESTAZIONE2='ECO',QTP2=1,PERCP2M1=100",
         "TIPOIVA=1", DatiCorretti},
        {"aliquota 22, tipo iva assente", medico1 + "," + vis + "PERCP1M1=100,PERCIVAP1=22", "TIPOIVA=NULL",
         DatiCorretti},
        // 8: quantities
        {"quantità 0,01", medico1 + ",PRESTAZIONE1='VIS',QTP1=0.01,PERCP1M1=100", "", DatiCorretti},
        {"quantità 0", medico1 + ",PRESTAZIONE1='VIS',QTP1=0,PERCP1M1=100", "", quantita},
        {"quantità assente", medico1 + ",PRESTAZIONE1='VIS',PERCP1M1=100", "", quantita},
        // 9: a service twice
        {"due righe, un medico per riga",
         "MEDICO1='P1',MEDICO2='P2'," + vis + "PERCP1M1=100,PRESTAZIONE2='VIS',QTP2=1,PERCP2M2=100", "", DatiCorretti},
        {"due righe, lo stesso medico", medico1 + "," + vis + "PERCP1M1=100,PRESTAZIONE2='VIS',QTP2=1,PERCP2M1=100", "",
         ripetuta},
        // the order: the rates before the quantities
        {"aliquote prima delle quantità", medico1 + ",PRESTAZIONE1='VIS',PERCP1M1=100,PERCIVAP1=22", "TIPOIVA=1",
         compatibilita},
    };
    inst.SQLArchivio("DELETE FROM TIMBMUL WHERE CODICE='2'");
    apri();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        esegui("DELETE FROM TIMBMUL WHERE CODICE='1'");
        esegui("INSERT INTO TIMBMUL (CODICE) VALUES ('1')");
        esegui("UPDATE TIMBMUL SET " + c.preset + " WHERE CODICE='1'");
        esegui("UPDATE FATTURE SET TIPOFATT='STD UNO',CODICEPROFESSIONISTA='P1',TIPOIVA=2 WHERE ID=1");
        if (!c.documento.isEmpty())
            esegui("UPDATE FATTURE SET " + c.documento + " WHERE ID=1");
        f->ApriLista();
        ASSERT_EQ(f->CodiceRiga(), "1");
        clickConMessaggio(e1->ButtonVerifica, c.esito);
    }
}

} // namespace
