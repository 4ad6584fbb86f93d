// Accepting an estimate from the estimates' window restricted to a client of
// the clinical chart: "Ritorna", the choice, the carry-over into B_ESEGUITO
// and the estimate's state, together or not at all.
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "clinical/ApritoriClinica4.h"
#include "clinical/RitornaPrevBrimoForm.h"
#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString GiaAccettato = "Attenzione: il preventivo risulta già accettato";
const QString NienteDaRibaltare = "Attenzione: non sono stati rilevati dati utili per il ribaltamento";

class AccettaPreventivo : public ConContesto {
protected:
    std::unique_ptr<TFattureForm> f;

    void SetUp() override
    {
        ConContesto::SetUp();
        InstallaApritoriClinica4();
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'BIANCHI ANNA')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('OTT', 'Otturazione')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('IGI', 'Igiene')",
                 // the patient's chart: cycles 1 to 3, a pending filling on 11 and a done one on 12
                 "INSERT INTO B_ESEGUITO (ID, CODICEPAZIENTE, CODICEPRESTAZIONE, DENTE, QUANTITA, CICLODICURA) "
                 "VALUES (1, 'C1', 'OTT', '11', 2, 1)",
                 "INSERT INTO B_ESEGUITO (ID, CODICEPAZIENTE, CODICEPRESTAZIONE, DENTE, QUANTITA, CICLODICURA, "
                 "DATAPRESTAZIONE) VALUES (2, 'C1', 'OTT', '12', 1, 3, '2026-01-01')",
                 "SET GENERATOR ID_B_ESEGUITO_COUNTER TO 100",
                 // estimate 20: the filling on 11 twice, one on 12, cleaning twice without tooth, a service
                 // outside the standard list; urgent only the one on 12
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE) VALUES (20, '2026-05-01', '00020', "
                 "'C1')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, CODICEPRESTAZIONE, "
                 "DENTE, LIVELLOTARIFFA) VALUES (20, 1, 3, 'Otturazione', 80, 'OTT', '11', '1')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, CODICEPRESTAZIONE, "
                 "DENTE, LIVELLOTARIFFA) VALUES (20, 2, 1, 'Otturazione', 80, 'OTT', '11', '1')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, CODICEPRESTAZIONE, "
                 "DENTE, LIVELLOTARIFFA, URGENTE) VALUES (20, 3, 1, 'Otturazione 12', 90, 'OTT', '12', '2', 1)",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, CODICEPRESTAZIONE) "
                 "VALUES (20, 4, 1, 'Igiene', 50, 'IGI')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, CODICEPRESTAZIONE) "
                 "VALUES (20, 5, 2, 'Igiene bis', 40, 'IGI')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, CODICEPRESTAZIONE) "
                 "VALUES (20, 6, 1, 'Altro', 'XXX')",
                 // estimate 21: nothing of the standard list
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE) VALUES (21, '2026-05-02', '00021', "
                 "'C1')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, CODICEPRESTAZIONE) "
                 "VALUES (21, 1, 1, 'Altro', 'XXX')",
                 // estimate 23: no patient
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA) VALUES (23, '2026-05-04', '00023')",
                 // estimate 22: a patient without chart rows
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE) VALUES (22, '2026-05-03', '00022', "
                 "'C2')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, CODICEPRESTAZIONE, "
                 "DENTE) VALUES (22, 1, 1, 'Otturazione', 80, 'OTT', '11')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    void apri(const QString &cliente, const QString &id)
    {
        f.reset(TFattureForm::CreatePerProfessionista(nullptr, contesto->CellaDataModule, TipoPreFattura, {}));
        f->show();
        f->ImpostaClienteDaBrimo(cliente);
        ASSERT_TRUE(f->Posiziona(id));
    }
    // "Ritorna", the choice answered with esito
    void ritorna(int scelta, int esito = mrOk, const QStringList &dopo = {})
    {
        copione->Modale("RitornaPrevBrimoForm", [scelta, esito](QDialog *d) {
            auto *dlg = static_cast<TRitornaPrevBrimoForm *>(d);
            EXPECT_EQ(dlg->windowTitle(), "Accetta preventivo");
            EXPECT_EQ(dlg->ItemIndex(), 0);
            dlg->RadioTipoScelta->button(scelta)->click();
            (esito == mrOk ? dlg->ButtonOk : dlg->ButtonCancel)->click();
            return dlg->result();
        });
        for (const QString &m : dopo)
            copione->MessaggioCon(m);
        Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRitornaBrimo->click();
    }
    QList<QVariantList> cartella(const QString &cliente)
    {
        return LeggiRighe(inst.archivio, "SELECT CODICEPRESTAZIONE, DENTE, QUANTITA, CICLODICURA, CODICEPREVENTIVO, "
                                         "NOMEPRESTAZIONE, LIVELLOTARIFFA FROM B_ESEGUITO WHERE CODICEPAZIENTE='" +
                                             cliente + "' ORDER BY ID");
    }
    QVariant stato(int id)
    {
        return LeggiValore(inst.archivio, QString("SELECT STATODOCUMENTO FROM PREFATT WHERE ID=%1").arg(id));
    }
};

// The whole estimate: the pending filling raised once per estimate row, the
// other rows new rows of cycle 4 each, repeated ones too; the estimate
// accepted and the window closed; a second acceptance refused.
TEST_F(AccettaPreventivo, TuttoEPoiRifiutato)
{
    apri("C1", "20");
    ritorna(TRitornaPrevBrimoForm::AccettaTutte);
    VerificaCopione();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(stato(20), QVariant("ACCETTATO"));
    const QList<QVariantList> attese = {
        {"OTT", "11", 4, 1, QVariant(), QVariant(), QVariant()},
        {"OTT", "12", 1, 3, QVariant(), QVariant(), QVariant()},
        {"OTT", "12", 1, 4, 20, "Otturazione 12", "2"},
        {"IGI", QVariant(), 1, 4, 20, "Igiene", QVariant()},
        {"IGI", QVariant(), 2, 4, 20, "Igiene bis", QVariant()},
    };
    const QList<QVariantList> righe = cartella("C1");
    ASSERT_EQ(righe.size(), attese.size());
    for (int i = 0; i < righe.size(); ++i)
        for (int c = 0; c < attese[i].size(); ++c)
            EXPECT_EQ(righe[i][c].toString(), attese[i][c].toString()) << "row " << i << " column " << c;

    apri("C1", "20");
    ritorna(TRitornaPrevBrimoForm::AccettaUrgenti, mrOk, {GiaAccettato});
    VerificaCopione();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(cartella("C1").size(), attese.size());
}

// Urgent services only, then the whole estimate refused; a patient without
// chart rows gets cycle 1; an estimate of non-standard services carries nothing.
TEST_F(AccettaPreventivo, UrgentiPrimoCicloENienteDaRibaltare)
{
    apri("C1", "20");
    ritorna(TRitornaPrevBrimoForm::AccettaUrgenti);
    VerificaCopione();
    EXPECT_EQ(stato(20), QVariant("ACCETTATO"));
    const QList<QVariantList> righe = cartella("C1");
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[2][1].toString(), "12");
    EXPECT_EQ(righe[2][3].toInt(), 4);
    EXPECT_EQ(righe[0][2].toInt(), 2) << "the pending filling is not urgent";
    apri("C1", "20");
    ritorna(TRitornaPrevBrimoForm::AccettaTutte, mrOk, {GiaAccettato});
    VerificaCopione();

    apri("C2", "22");
    ritorna(TRitornaPrevBrimoForm::AccettaTutte);
    VerificaCopione();
    ASSERT_EQ(cartella("C2").size(), 1);
    EXPECT_EQ(cartella("C2")[0][3].toInt(), 1);

    apri("C1", "21");
    ritorna(TRitornaPrevBrimoForm::AccettaTutte, mrOk, {NienteDaRibaltare});
    VerificaCopione();
    EXPECT_TRUE(stato(21).isNull());
}

// Cancel and "Rimani" leave the window as it is, "Chiudi" closes it, none writes.
TEST_F(AccettaPreventivo, SceltaSenzaEffetti)
{
    apri("C1", "20");
    ritorna(TRitornaPrevBrimoForm::AccettaTutte, mrCancel);
    ritorna(TRitornaPrevBrimoForm::Rimani);
    VerificaCopione();
    EXPECT_TRUE(f->isVisible());
    ritorna(TRitornaPrevBrimoForm::Chiudi);
    VerificaCopione();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(stato(20).isNull());
    EXPECT_EQ(cartella("C1").size(), 2);
}

// Another workstation holds the estimate: its warning, then the state change
// fails and the carry-over goes with it; the window stays open.
TEST_F(AccettaPreventivo, PreventivoInUsoAnnullaTutto)
{
    apri("C1", "20");
    {
        LockEsterno lock(inst.archivio, "UPDATE PREFATT SET ID=ID WHERE ID=20");
        copione->Messaggio(MessaggiEditazione::RecordInUso);
        ritorna(TRitornaPrevBrimoForm::AccettaTutte, mrOk, {"Errore interno durante il ribaltamento:\r"});
        VerificaCopione();
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(stato(20).isNull());
    const QList<QVariantList> righe = cartella("C1");
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0][2].toInt(), 2);
}

// The checks before the choice in basic mode: the plan's length and the controls' period.
TEST_F(AccettaPreventivo, Controlli)
{
    apri("C1", "20");
    ASSERT_TRUE(dm->TabX()->SettaValoreTabX("ModalitaOpBasic", "1", false));
    copione->Messaggio("Manca la durata piano");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRitornaBrimo->click();
    VerificaCopione();
    inst.SQLArchivio("UPDATE PREFATT SET DURATAPIANO=12 WHERE ID=20");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
    ASSERT_TRUE(f->Posiziona("20"));
    copione->Messaggio("Manca la periodicità controlli");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRitornaBrimo->click();
    VerificaCopione();
    EXPECT_TRUE(stato(20).isNull());
    EXPECT_EQ(cartella("C1").size(), 2);

    // an estimate without patient is refused before anything is read
    apri("", "23");
    copione->Messaggio("Il documento non è intestato");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRitornaBrimo->click();
    VerificaCopione();
    EXPECT_TRUE(stato(23).isNull());
}

} // namespace
