// The x-ray register entry opened as the agenda opens it on an appointment:
// fields typed, the exam type decoded after the pause, the projections'
// question answered; the register row and the appointment's note read back.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "clinical/RipRadForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestreAgenda.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Ricalcolo = "Il numero delle proiezioni è cambiato: ricalcolo il DAP?";

class Radiografia : public ConContesto {
protected:
    void SetUp() override
    {
        ConContesto::SetUp();
        FormatiLibreria().ImpostaFormatiLibreria();
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, NUMEROLIBRETTOSANITARIO, "
                 "SESSO, DATANASCITA) VALUES ('C1', 'ROSSI ANNA', 'Via Roma 1', '36100', 'VICENZA', 'VI', 'LIB1', "
                 "'F', '1980-05-10')",
                 "INSERT INTO NOMIRAD (CODICELISTINO, CODICE, DESCRIZIONE, TEMPOSCOPIA, DAP) VALUES ('RX1', 'TOR', "
                 "'Torace', 5, 2.5)",
                 "INSERT INTO NOMIRAD (CODICELISTINO, CODICE, DESCRIZIONE, TEMPOSCOPIA, DAP) VALUES ('RX2', 'RACH', "
                 "'Rachide', 7, 3)",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (10, '2026-03-02', 'RAD')",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE, NOTE) VALUES "
                 "(10, '09:00', 1, 'RX1', 'C1', 'rx -- torace --')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
    }
    bool registra(std::function<void(TRipRadForm *)> azione)
    {
        copione->Modale("RipRadForm", [azione](QDialog *d) {
            auto *r = static_cast<TRipRadForm *>(d);
            azione(r);
            return r->result();
        });
        return RegistrazioneRadiografia()(nullptr, contesto->CellaDataModule, "10", "09:00", "1");
    }
    QList<QVariantList> registro()
    {
        return LeggiRighe(inst.archivio, "SELECT DATAPRESTAZIONE, CODICECLIENTE, RAGSOC, CITTA, LIBRETTOSANITARIO, "
                                         "SESSO, ETA, TIPORADIOGRAFIA, NUMEROPROIEZIONI, TEMPOSCOPIA, DAP FROM STORAD");
    }
    QString nota() { return LeggiValore(inst.archivio, "SELECT NOTE FROM AGERIG WHERE IDSCHEDA=10").toString(); }
};

// The appointment's patient and exam type; the total DAP recomputed for three
// projections (7,5 to the even 8) after the question; both marks rewritten
// and the register row written with them.
TEST_F(Radiografia, Registrazione)
{
    EXPECT_TRUE(registra([this](TRipRadForm *r) {
        EXPECT_TRUE(r->windowTitle().startsWith("Riporta radiografia nello storico - Utente: "));
        EXPECT_EQ(r->EditDataPrestazione->text(), "02/03/2026");
        EXPECT_EQ(r->StaticRagSoc->text(), "ROSSI ANNA");
        EXPECT_EQ(r->ComboSesso->currentText(), "F");
        EXPECT_EQ(r->EditEta->text(), QString::number(TRipRadForm::Eta(QDate(1980, 5, 10), QDate::currentDate())));
        EXPECT_EQ(r->EditTipoRad->text(), "TOR");
        FaiScattare(r->TimerTipoRad);
        EXPECT_EQ(r->StaticDescrRad->text(), "Torace");
        EXPECT_EQ(r->EditTempoScopia->text(), "5");
        EXPECT_EQ(r->EditDAPUnitario->text(), "2,5");
        EXPECT_EQ(r->EditDAP->text(), "2,5");
        // a unit dose with decimals is not a total
        copione->Messaggio("Valore \"2,5\" non valido per DAP Tot.(mGy): sono ammessi solo numeri interi");
        r->ButtonOk->click();
        VerificaCopione();
        r->EditNProiezioniEnter();
        r->EditNProiezioni->setText("3");
        copione->Messaggio(Ricalcolo, mrYes);
        r->EditNProiezioniExit();
        VerificaCopione();
        EXPECT_EQ(r->EditDAP->text(), "8");
        // another exam type: one projection's dose, no question
        r->EditTipoRad->setText("RACH");
        FaiScattare(r->TimerTipoRad);
        EXPECT_EQ(r->EditDAP->text(), "3");
        r->EditDAP->setText("9");
        r->ButtonOk->click();
    }));
    VerificaCopione();
    const auto righe = registro();
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0][0].toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(righe[0][1].toString(), "C1");
    EXPECT_EQ(righe[0][3].toString(), "VICENZA");
    EXPECT_EQ(righe[0][4].toString(), "LIB1");
    EXPECT_EQ(righe[0][5].toString(), "F");
    EXPECT_EQ(righe[0][7].toString(), "RACH");
    EXPECT_EQ(righe[0][8].toInt(), 3);
    EXPECT_EQ(righe[0][9].toInt(), 7);
    EXPECT_EQ(righe[0][10].toInt(), 9);
    EXPECT_EQ(nota(), "rx ## torace ##");
}

// Days / 365.25 truncated, and the total DAP to the nearest integer, halves to even.
TEST_F(Radiografia, EtaEDAP)
{
    EXPECT_EQ(TRipRadForm::Eta(QDate(2016, 3, 2), QDate(2026, 3, 2)), 9);
    EXPECT_EQ(TRipRadForm::Eta(QDate(2016, 3, 2), QDate(2026, 3, 3)), 10);
    EXPECT_EQ(TRipRadForm::Eta(QDate(2026, 3, 2), QDate(2016, 3, 3)), 9);
    const std::tuple<const char *, int, const char *> casi[] = {
        {"2,5", 3, "8"},  {"2,5", 1, "2"}, {"3,5", 1, "4"}, {"0,5", 1, "0"},
        {"1,25", 2, "2"}, {"2,6", 1, "3"}, {"x", 2, ""},
    };
    for (const auto &[unitario, proiezioni, totale] : casi)
        EXPECT_EQ(TRipRadForm::DAPTotale(unitario, proiezioni), totale) << unitario << " x " << proiezioni;
}

// Each field that is not a whole number keeps the dialog open on it; empty
// fields are stored as NULL; "No" to the question keeps the total.
TEST_F(Radiografia, ControlliECampiVuoti)
{
    EXPECT_TRUE(registra([this](TRipRadForm *r) {
        FaiScattare(r->TimerTipoRad);
        // no number: the window's warning; a number beyond the digits the
        // field had (an age of 1000 was cut to 100), or with decimals: what to type
        const std::tuple<QLineEdit *, const char *, QString> casi[] = {
            {r->EditEta, "x", "Specificare un'età valida"},
            {r->EditEta, "1000", "Valore \"1000\" non valido per Età: sono ammessi valori da 0 a 999"},
            {r->EditNProiezioni, "y", "Specificare un numero di proiezioni valido"},
            {r->EditNProiezioni, "1,5", "Valore \"1,5\" non valido per N. proiezioni: sono ammessi solo numeri interi"},
            {r->EditTempoScopia, "z", "Specificare un tempo scopia valido"},
            {r->EditDAP, "w", "Specificare un valore valido per DAP"},
            {r->EditDAP, "-1", "Valore \"-1\" non valido per DAP Tot.(mGy): sono ammessi valori da 0 a 999.999.999"},
        };
        r->EditDAP->setText("4");
        for (const auto &[campo, testo, messaggio] : casi) {
            const QString prima = campo->text();
            campo->setText(QString::fromUtf8(testo));
            copione->Messaggio(messaggio);
            r->ButtonOk->click();
            VerificaCopione();
            EXPECT_EQ(r->result(), 0);
            campo->setText(prima);
        }
        r->EditNProiezioniEnter();
        r->EditNProiezioni->setText("2");
        copione->Messaggio(Ricalcolo, mrNo);
        r->EditNProiezioniExit();
        VerificaCopione();
        EXPECT_EQ(r->EditDAP->text(), "4");
        for (QLineEdit *e : {r->EditEta, r->EditNProiezioni, r->EditTempoScopia, r->EditDAP})
            e->clear();
        r->ComboSesso->setCurrentIndex(0);
        r->ButtonOk->click();
    }));
    const auto righe = registro();
    ASSERT_EQ(righe.size(), 1);
    for (int c : {5, 6, 8, 9, 10})
        EXPECT_TRUE(righe[0][c].isNull()) << c;
}

// A note that cannot be written takes the register row back with it, and
// "Ok" can be pressed again; Cancel writes nothing.
TEST_F(Radiografia, NotaNonScrittaNessunaRiga)
{
    inst.SQLArchivio("CREATE EXCEPTION NOTA_BLOCCATA 'nota bloccata'");
    inst.SQLArchivio("CREATE TRIGGER AGERIG_PROVA FOR AGERIG BEFORE UPDATE AS BEGIN "
                     "IF (NEW.NOTE STARTING WITH 'rx ##') THEN EXCEPTION NOTA_BLOCCATA; END");
    EXPECT_FALSE(registra([this](TRipRadForm *r) {
        r->EditDAP->setText("3");
        copione->Messaggio("Errore interno durante l'aggiornamento delle note");
        r->ButtonOk->click();
        VerificaCopione();
        EXPECT_EQ(conta("SELECT 1 FROM STORAD"), 0);
        r->ButtonCancel->click();
    }));
    EXPECT_EQ(conta("SELECT 1 FROM STORAD"), 0);
    EXPECT_EQ(nota(), "rx -- torace --");
}

} // namespace
