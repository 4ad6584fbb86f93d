// A plan's lines booked into the agenda and freed again, driven from the
// lines page: the pairing dialog answered by clicks, the agenda read back.
// Other workstations are a second attachment (a booking made meanwhile) and
// another process holding an agenda row.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

#include "Installazione.h"
#include "Parti.h"
#include "agenda/AppuntamentiAgenda.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/RigheAgenda.h"
#include "clinical/TerapieFissaAppForm.h"
#include "clinical/TerapieForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/RVMGrid.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString RecordInUso = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString InUso = "Non è stato possibile liberare l'appuntamento in agenda collegato alle seguenti righe, in uso "
                      "da parte di un altro operatore: le righe restano collegate, ripetere l'operazione più tardi.\r";
const QString Attenzione = "Attenzione.\r\rper le seguenti righe non è stato possibile fissare l'appuntamento\r\r";

class Appuntamenti : public ConContesto {
protected:
    std::unique_ptr<TTerapieForm> f;

    void SetUp() override
    {
        ConContesto::SetUp();
        FormatiLibreria().ImpostaFormatiLibreria();
        // the plan's month is still to come
        TTerapieFissaAppForm::Oggi = [] { return QDate(2026, 3, 1); };
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, NOTE, TELEFONO) VALUES ('C1', 'ROSSI MARIO', 'allergico\r\nal "
                 "lattice', '0444 123')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'BIANCHI ANNA')",
                 "INSERT INTO PROFESS (CODICE) VALUES ('P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA, CODICECOLLEGAMENTO) VALUES ('FIS', "
                 "'Palestra', '1', 'P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA, CODICECOLLEGAMENTO) VALUES ('MED', "
                 "'Dott. Verdi', NULL, 'P1')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) VALUES "
                 "('P1', 'LAS', 'Laser', 30)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) VALUES "
                 "('P1', 'VIS', 'Visita', 100)",
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS, DATAINIZIALE, DATAFINALE) VALUES "
                 "(1, '2026-03-01', '00001', 'Spalla', 'C1', 1, '2026-03-01', '2026-03-31')",
                 // the FIS sheet of 2 March: two free slots, a colour-only row, a booked one
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (10, '2026-03-02', 'FIS')",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (10, '09:00', 1)",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (10, '09:30', 1)",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE) VALUES (10, '10:00', 1, '.')",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE) VALUES (10, "
                 "'10:30', 1, 'LAS', 'C2')",
                 // outside the plan's dates
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (12, '2026-05-04', 'FIS')",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (12, '09:00', 1)",
                 // the MED sheet of 3 March
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (11, '2026-03-03', 'MED')",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (11, '11:00', 2)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        f.reset();
        TTerapieFissaAppForm::Oggi = &QDate::currentDate;
        ConContesto::TearDown();
    }
    void riga(int n, const QString &data, const QString &ora, const QString &prof, const QString &prest,
              const QString &age = "NULL, NULL, NULL")
    {
        inst.SQLArchivio(QString("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, "
                                 "AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA) VALUES (1, %1, %2, %3, %4, %5, %6)")
                             .arg(n)
                             .arg(data, ora, prof, prest, age));
    }
    // Line n booked for the plan's client at this time: in the FIS sheet of
    // 2 March, or at 11:00 in the MED sheet of 3 March.
    void prenotata(int n, const QString &ora)
    {
        const bool med = ora == "11:00";
        inst.SQLArchivio(QString("UPDATE AGERIG SET CODICECLIENTE='C1', CODICEPRESTAZIONE='%1' WHERE IDSCHEDA=%2 AND "
                                 "ORA='%3'")
                             .arg(med ? "VIS" : "LAS")
                             .arg(med ? 11 : 10)
                             .arg(ora));
        riga(n, med ? "'2026-03-03'" : "'2026-03-02'", "'" + ora + "'", med ? "'MED'" : "'FIS'",
             med ? "'VIS'" : "'LAS'", QString("%1, '%2', %3").arg(med ? 11 : 10).arg(ora).arg(med ? 2 : 1));
    }
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TTerapieForm>(nullptr, contesto->CellaDataModule);
        ASSERT_TRUE(f->Localizza("ID", 1));
        Parte<QPushButton>(f, "ButtonListaTerapie1")->click();
        ASSERT_TRUE(f->ListaAperta());
    }
    QVariantList agenda(int scheda, const QString &ora)
    {
        const auto r = LeggiRighe(inst.archivio, QString("SELECT CODICECLIENTE, CODICEPRESTAZIONE, COGNOMENOME, "
                                                         "NOTE, TEL, OPERATORE FROM AGERIG WHERE IDSCHEDA=%1 AND "
                                                         "ORA='%2'")
                                                     .arg(scheda)
                                                     .arg(ora));
        return r.isEmpty() ? QVariantList() : r.first();
    }
    QVariantList collegamento(int n)
    {
        const auto r = LeggiRighe(inst.archivio, QString("SELECT AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA, DATA, ORA "
                                                         "FROM RIGHTER WHERE IDTERAPIA=1 AND NUMERORIGA=%1")
                                                     .arg(n));
        return r.isEmpty() ? QVariantList() : r.first();
    }
    // "Libera tutti" answered with its proposed choice, all the lines.
    void liberaTutti()
    {
        copione->Modale("TerapieLiberaAppForm", [](QDialog *d) {
            auto *l = static_cast<TTerapieLiberaAppForm *>(d);
            l->ButtonOk->click();
            return l->result();
        });
    }
    // The dialog driven by `azione`, then closed confirming.
    void fissa(std::function<void(TTerapieFissaAppForm *)> azione)
    {
        copione->Modale("TerapieFissaAppForm", [azione](QDialog *d) {
            auto *fa = static_cast<TTerapieFissaAppForm *>(d);
            azione(fa);
            fa->ButtonOk->click();
            return fa->result();
        });
        Parte<QPushButton>(f, "ButtonFissaAppuntamenti")->click();
    }
};

QStringList righeGriglia(QTableView *g, int colonna)
{
    QStringList l;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        l << g->model()->index(r, colonna).data().toString();
    return l;
}

// A line that kept its date and time finds its slot again; another is paired
// by hand; lines without service, without professional or already booked are
// not offered; busy, colour-only and out-of-range slots are not free. The
// pairs are booked with the client's data and the lines take the slots.
TEST_F(Appuntamenti, AbbinaEFissa)
{
    riga(1, "'2026-03-02'", "'09:00'", "'FIS'", "'LAS'");
    riga(2, "NULL", "NULL", "'FIS'", "'LAS'");
    riga(3, "NULL", "NULL", "'FIS'", "NULL");
    riga(4, "NULL", "NULL", "NULL", "'LAS'");
    riga(5, "NULL", "NULL", "'MED'", "'VIS'", "11, '11:00', 2");
    apri();
    fissa([](TTerapieFissaAppForm *d) {
        EXPECT_TRUE(d->windowTitle().startsWith("Fissa appuntamenti del ciclo di cura - Utente: "));
        EXPECT_EQ(d->ComboProfessionista->count(), 1);
        EXPECT_EQ(d->ComboProfessionista->currentText(), "FIS");
        EXPECT_EQ(righeGriglia(d->GridPrestazioni, 4), QStringList({"1", "2"}));
        EXPECT_EQ(righeGriglia(d->GridAppuntamenti, 2), QStringList({"09:00", "09:30"}));
        EXPECT_EQ(righeGriglia(d->GridAppuntamenti, 0), QStringList({"LUN", "LUN"}));
        // paired as soon as it opens
        ASSERT_EQ(d->MemTabRiepilogo.size(), 1u);
        EXPECT_EQ(d->MemTabRiepilogo[0].NumeroRiga, 1);
        EXPECT_EQ(d->MemTabAppuntamenti[0].NumeroRiga, 1);
        d->VaiAPrestazione(1);
        d->VaiAdAppuntamento(1);
        d->ButtonAssocia->click();
        ASSERT_EQ(d->MemTabRiepilogo.size(), 2u);
        EXPECT_EQ(righeGriglia(d->GridRiepilogo, 2), QStringList({"09:00", "09:30"}));
    });
    VerificaCopione();
    const QVariantList a1 = agenda(10, "09:00"), a2 = agenda(10, "09:30");
    EXPECT_EQ(a1.value(0).toString(), "C1");
    EXPECT_EQ(a1.value(1).toString(), "LAS");
    EXPECT_EQ(a1.value(2).toString(), "ROSSI MARIO");
    EXPECT_EQ(a1.value(3).toString(), "allergico  al lattice");
    EXPECT_FALSE(a1.value(4).toString().isEmpty());
    EXPECT_EQ(a1.value(5).toInt(), 1);
    EXPECT_EQ(a2.value(0).toString(), "C1");
    EXPECT_EQ(collegamento(1), QVariantList({10, QTime(9, 0), 1, QDate(2026, 3, 2), QTime(9, 0)}));
    EXPECT_EQ(collegamento(2), QVariantList({10, QTime(9, 30), 1, QDate(2026, 3, 2), QTime(9, 30)}));
    EXPECT_TRUE(collegamento(3).value(0).isNull());
    // the page shows the lines again, under the plan's lock
    EXPECT_EQ(f->Righe().size(), 5u);
    EXPECT_EQ(f->Righe()[1].Age_Ora.toTime(), QTime(9, 30));
    EXPECT_THROW(LockEsterno(inst.archivio, "UPDATE TERAPIE SET ID=ID WHERE ID=1"), std::runtime_error);
}

// A duplicated line is another visit: the agenda slot stays with the original.
TEST_F(Appuntamenti, DuplicataSenzaAppuntamento)
{
    riga(1, "'2026-03-03'", "'11:00'", "'MED'", "'VIS'", "11, '11:00', 2");
    apri();
    f->VaiARiga(0);
    copione->Input("Inserire una data", FormatiLibreria().DateToStr(QDate(2026, 3, 10)));
    Parte<QPushButton>(f, "ButtonDuplica")->click();
    VerificaCopione();
    ASSERT_EQ(f->Righe().size(), 2u);
    EXPECT_EQ(f->Righe()[0].Age_IDScheda.toInt(), 11);
    EXPECT_EQ(f->Righe()[0].Age_Ora.toTime(), QTime(11, 0));
    const RigaTerapia &copia = f->Righe()[1];
    EXPECT_EQ(copia.Data, QDate(2026, 3, 10));
    EXPECT_EQ(copia.Professionista, "MED");
    EXPECT_TRUE(copia.Age_IDScheda.isNull());
    EXPECT_TRUE(copia.Age_Ora.isNull());
    EXPECT_TRUE(copia.Age_CodiceStanza.isNull());
}

// The pairing dialog's refusals, by hand, by double click and by F3; closing
// without slots or cancelling books nothing.
TEST_F(Appuntamenti, DialogoDiAbbinamento)
{
    riga(1, "NULL", "NULL", "'FIS'", "'LAS'");
    riga(2, "NULL", "NULL", "'FIS'", "'LAS'");
    apri();
    copione->Modale("TerapieFissaAppForm", [this](QDialog *d) {
        auto *fa = static_cast<TTerapieFissaAppForm *>(d);
        struct Caso {
            std::function<void()> azione;
            const char *messaggio;
        };
        const Caso casi[] = {
            {[fa] { fa->ButtonDissocia->click(); }, "Questa riga prestazione non è associata"},
            {[fa] { fa->ButtonAssocia->click(); }, nullptr},
            {[fa] { fa->ButtonAssocia->click(); }, "Questa riga prestazione è già associata"},
            {[fa] {
                 fa->VaiAPrestazione(1);
                 fa->ButtonAssocia->click();
             },
             "Questo appuntamento è già associato"},
            {[fa] { fa->ButtonDissocia->click(); }, "Questa riga prestazione non è associata"},
        };
        for (const Caso &c : casi) {
            if (c.messaggio)
                copione->Messaggio(c.messaggio);
            c.azione();
            VerificaCopione();
        }
        EXPECT_EQ(fa->MemTabRiepilogo.size(), 1u);
        // a double click on the paired slot dissociates it, on a free one pairs it
        fa->VaiAdAppuntamento(0);
        fa->GridAppuntamentiDblClick();
        EXPECT_TRUE(fa->MemTabRiepilogo.empty());
        EXPECT_EQ(fa->MemTabPrestazioni[0].Associa, "0");
        fa->VaiAPrestazione(1);
        fa->VaiAdAppuntamento(1);
        QKeyEvent f3(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(fa->GridAppuntamenti, &f3);
        EXPECT_EQ(fa->MemTabRiepilogo.size(), 1u);
        if (!fa->MemTabRiepilogo.empty()) {
            EXPECT_EQ(fa->MemTabRiepilogo[0].NumeroRiga, 2);
        }
        fa->ButtonCancel->click();
        return fa->result();
    });
    Parte<QPushButton>(f, "ButtonFissaAppuntamenti")->click();
    VerificaCopione();
    EXPECT_TRUE(agenda(10, "09:30").value(0).isNull());
    EXPECT_TRUE(collegamento(2).value(0).isNull());

    // no free slot: confirming closes as cancelled
    inst.SQLArchivio("UPDATE AGERIG SET NOTE='chiuso' WHERE IDSCHEDA=10");
    fissa([](TTerapieFissaAppForm *d) { EXPECT_TRUE(d->MemTabAppuntamenti.empty()); });
    VerificaCopione();
    EXPECT_TRUE(collegamento(1).value(0).isNull());

    // a plan without dates
    Parte<QPushButton>(f, "ButtonChiudiLista")->click();
    inst.SQLArchivio("UPDATE TERAPIE SET DATAFINALE=NULL WHERE ID=1");
    Parte<QPushButton>(f, "ButtonListaTerapie1")->click();
    copione->Messaggio("E' necessario specificare prima un range date per il ciclo di cura");
    Parte<QPushButton>(f, "ButtonFissaAppuntamenti")->click();
    VerificaCopione();
}

// Slots of days gone by are not offered, today's are.
TEST_F(Appuntamenti, NessunPostoNelPassato)
{
    riga(1, "NULL", "NULL", "'FIS'", "'LAS'");
    riga(2, "NULL", "NULL", "'MED'", "'VIS'");
    TTerapieFissaAppForm::Oggi = [] { return QDate(2026, 3, 3); };
    apri();
    copione->Modale("TerapieFissaAppForm", [](QDialog *d) {
        auto *fa = static_cast<TTerapieFissaAppForm *>(d);
        EXPECT_EQ(fa->MemTabAppuntamenti.size(), 1u);
        for (const auto &a : fa->MemTabAppuntamenti)
            EXPECT_EQ(a.Data, QDate(2026, 3, 3));
        fa->ButtonCancel->click();
        return fa->result();
    });
    Parte<QPushButton>(f, "ButtonFissaAppuntamenti")->click();
    VerificaCopione();
}

// A slot booked by another workstation after the dialog was filled, a slot
// whose row an agenda user holds (waited for a few seconds, then given up),
// and a line that cannot take its slot: each pair reported, nothing of it
// written; the other pairs are booked.
TEST_F(Appuntamenti, CoppieNonFissate)
{
    riga(1, "'2026-03-02'", "'09:00'", "'FIS'", "'LAS'");
    riga(2, "'2026-03-02'", "'09:30'", "'FIS'", "'LAS'");
    riga(3, "'2026-03-03'", "'11:00'", "'MED'", "'VIS'");
    // the line update of line 3 fails after its slot is booked
    inst.SQLArchivio("CREATE EXCEPTION RIGA_BLOCCATA 'riga bloccata'");
    inst.SQLArchivio("CREATE TRIGGER RIGHTER_PROVA FOR RIGHTER BEFORE UPDATE AS BEGIN "
                     "IF (NEW.NUMERORIGA = 3 AND NEW.AGE_IDSCHEDA IS NOT NULL) THEN EXCEPTION RIGA_BLOCCATA; END");
    apri();
    // the agenda user holds 09:00 throughout: the write gives up after a short wait
    struct Pazienza {
        const int prima = std::exchange(TTerapieForm::AttesaMassimaBloccoMs, 200);
        ~Pazienza() { TTerapieForm::AttesaMassimaBloccoMs = prima; }
    } pazienza;
    std::unique_ptr<LockEsterno> agendaAperta;
    copione->Modale("TerapieFissaAppForm", [&](QDialog *d) {
        auto *fa = static_cast<TTerapieFissaAppForm *>(d);
        EXPECT_EQ(fa->MemTabRiepilogo.size(), 3u);
        // meanwhile: 09:30 booked elsewhere, 09:00 held by an agenda user
        inst.SQLArchivio("UPDATE AGERIG SET CODICECLIENTE='C2' WHERE IDSCHEDA=10 AND ORA='09:30'");
        agendaAperta = std::make_unique<LockEsterno>(
            inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=10 AND ORA='09:00'");
        fa->ButtonOk->click();
        return fa->result();
    });
    copione->Messaggio(Attenzione +
                       "\"Riga 1 : appuntamento alle ore 09:00:00 del 02/03/2026 (stanza 1) errore interno durante "
                       "l'assegnazione (riga appuntamento)\"\r"
                       "\"Riga 2 : appuntamento alle ore 09:30:00 del 02/03/2026 (stanza 1) non trovato o non più "
                       "disponibile\"\r"
                       "\"Riga 3 : appuntamento alle ore 11:00:00 del 03/03/2026 (stanza 2) errore interno durante "
                       "l'assegnazione (riga ciclo di cura)\"");
    QElapsedTimer t;
    t.start();
    Parte<QPushButton>(f, "ButtonFissaAppuntamenti")->click();
    EXPECT_LT(t.elapsed(), 15000);
    VerificaCopione();
    agendaAperta.reset();
    for (int n : {1, 2, 3})
        EXPECT_TRUE(collegamento(n).value(0).isNull()) << n;
    EXPECT_TRUE(agenda(10, "09:00").value(0).isNull());
    EXPECT_EQ(agenda(10, "09:30").value(0).toString(), "C2");
    // the booking of line 3 went with its line
    EXPECT_TRUE(agenda(11, "11:00").value(0).isNull());
}

// A booking the archive refuses at its commit is named with the others that
// failed, and nothing of it stays: the slot free, the line unlinked.
TEST_F(Appuntamenti, PrenotazioneRifiutataAlCommit)
{
    riga(1, "'2026-03-02'", "'09:00'", "'FIS'", "'LAS'");
    inst.SQLArchivio("CREATE EXCEPTION COMMIT_RIFIUTATO 'commit rifiutato'");
    inst.SQLArchivio("CREATE TRIGGER RIGHTER_SEGNA FOR RIGHTER BEFORE UPDATE AS DECLARE X INTEGER; BEGIN "
                     "IF (NEW.AGE_IDSCHEDA IS NOT NULL) THEN X = RDB$SET_CONTEXT('USER_TRANSACTION', 'RIFIUTA', 1); "
                     "END");
    inst.SQLArchivio("CREATE TRIGGER RIFIUTA_COMMIT ON TRANSACTION COMMIT AS BEGIN "
                     "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'RIFIUTA') = '1') THEN EXCEPTION COMMIT_RIFIUTATO; END");
    apri();
    copione->Modale("TerapieFissaAppForm", [](QDialog *d) {
        auto *fa = static_cast<TTerapieFissaAppForm *>(d);
        EXPECT_EQ(fa->MemTabRiepilogo.size(), 1u);
        fa->ButtonOk->click();
        return fa->result();
    });
    copione->Messaggio(Attenzione +
                       "\"Riga 1 : appuntamento alle ore 09:00:00 del 02/03/2026 (stanza 1) errore interno durante "
                       "l'assegnazione (riga appuntamento)\"");
    Parte<QPushButton>(f, "ButtonFissaAppuntamenti")->click();
    VerificaCopione();
    EXPECT_TRUE(collegamento(1).value(0).isNull());
    EXPECT_TRUE(agenda(10, "09:00").value(0).isNull());
}

// Freeing all slots of one kind frees only the plan's client's ones: a slot
// re-booked for another patient is left alone, its line loses the stale link
// and is named; a slot that an agenda user holds is refused; one slot freed
// alone.
TEST_F(Appuntamenti, Liberazione)
{
    inst.SQLArchivio("UPDATE AGERIG SET CODICECLIENTE='C1', CODICEPRESTAZIONE='LAS', COGNOMENOME='ROSSI MARIO', "
                     "NOTE='x', TEL='1', OPERATORE=1, EFFETTUATA=1 WHERE IDSCHEDA=10 AND ORA='09:00'");
    inst.SQLArchivio("UPDATE AGERIG SET CODICECLIENTE='C1', CODICEPRESTAZIONE='VIS' WHERE IDSCHEDA=11");
    riga(1, "'2026-03-02'", "'09:00'", "'FIS'", "'LAS'", "10, '09:00', 1");
    // its slot was moved in the agenda and re-booked for another patient
    riga(2, "'2026-03-02'", "'10:30'", "'FIS'", "'LAS'", "10, '10:30', 1");
    riga(3, "'2026-03-03'", "'11:00'", "'MED'", "'VIS'", "11, '11:00', 2");
    riga(4, "NULL", "NULL", "'FIS'", "'LAS'");
    apri();
    copione->Modale("TerapieLiberaAppForm", [](QDialog *d) {
        auto *l = static_cast<TTerapieLiberaAppForm *>(d);
        EXPECT_EQ(l->RadioOpzioni->ItemIndex(), 2);
        l->RadioOpzioni->SetItemIndex(0);
        l->ButtonOk->click();
        return l->result();
    });
    copione->MessaggioCon("Riga 2");
    copione->Messaggio("Appuntamenti liberati");
    Parte<QPushButton>(f, "ButtonLiberaTutti")->click();
    VerificaCopione();
    const QVariantList a = agenda(10, "09:00");
    for (const QVariant &v : a)
        EXPECT_TRUE(v.isNull());
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COUNT(*) FROM AGERIG WHERE IDSCHEDA=10 AND ORA='09:00' AND "
                                         "EFFETTUATA IS NULL")
                  .toInt(),
              1);
    EXPECT_EQ(agenda(10, "10:30").value(0).toString(), "C2");
    EXPECT_TRUE(collegamento(1).value(0).isNull());
    EXPECT_TRUE(collegamento(2).value(0).isNull());
    EXPECT_EQ(collegamento(3).value(0).toInt(), 11);
    EXPECT_EQ(agenda(11, "11:00").value(0).toString(), "C1");

    // nothing of the kind left
    copione->Modale("TerapieLiberaAppForm", [](QDialog *d) {
        auto *l = static_cast<TTerapieLiberaAppForm *>(d);
        l->RadioOpzioni->SetItemIndex(0);
        l->ButtonOk->click();
        return l->result();
    });
    copione->Messaggio("Nessun appuntamento di tipo fisioterapia collegato alle righe del ciclo di cura");
    Parte<QPushButton>(f, "ButtonLiberaTutti")->click();
    VerificaCopione();

    // one slot, held by an agenda user, then free
    f->VaiARiga(2);
    {
        LockEsterno altro(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=11");
        copione->Messaggio("Liberare l'appuntamento corrente?", mrYes);
        copione->Messaggio(RecordInUso);
        Parte<QPushButton>(f, "ButtonLiberaApp")->click();
        VerificaCopione();
    }
    EXPECT_EQ(agenda(11, "11:00").value(0).toString(), "C1");
    copione->Messaggio("Liberare l'appuntamento corrente?", mrYes);
    copione->Messaggio("Appuntamento liberato");
    Parte<QPushButton>(f, "ButtonLiberaApp")->click();
    VerificaCopione();
    EXPECT_TRUE(agenda(11, "11:00").value(0).isNull());
    EXPECT_TRUE(collegamento(3).value(0).isNull());

    f->VaiARiga(3);
    copione->Messaggio("La riga selezionata non è collegata ad appuntamenti");
    Parte<QPushButton>(f, "ButtonLiberaApp")->click();
    copione->Messaggio("Nessun appuntamento collegato alle righe del ciclo di cura");
    Parte<QPushButton>(f, "ButtonLiberaTutti")->click();
    VerificaCopione();
}

// Lines that another workstation saved while this window was open (the page
// closed, so the plan free) are saved over again from here, not refused.
TEST_F(Appuntamenti, RigheSalvateAltrove)
{
    riga(1, "'2026-03-02'", "'09:00'", "'FIS'", "'LAS'");
    apri();
    Parte<QPushButton>(f, "ButtonChiudiLista")->click();
    inst.SQLArchivio("UPDATE RIGHTER SET NOTE='altrove' WHERE IDTERAPIA=1");
    Parte<QPushButton>(f, "ButtonListaTerapie1")->click();
    ASSERT_EQ(f->Righe().size(), 1u);
    EXPECT_EQ(f->Righe()[0].Note, "altrove");
    Parte<QLineEdit>(f, "EditNoteRiga")->setText("qui");
    Parte<QPushButton>(f, "ButtonMemorizzaLista")->click();
    VerificaCopione();
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT NOTE FROM RIGHTER WHERE IDTERAPIA=1").toString(), "qui");
}

// Every agenda command that moves a booked slot (F8, a typed time, another
// room, the quick edit's new time) takes the plan line's link along, and the
// line the slot's new time; "Libera tutti" then frees each slot where it went.
TEST_F(Appuntamenti, SpostamentiInAgendaPortanoIlCollegamento)
{
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (1, 'Ambulatorio')");
    inst.SQLArchivio("INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (2, 'Palestra')");
    struct Caso {
        const char *nome, *ora;
        std::function<void()> sposta;
        QTime dopo;
        int stanza;
    };
    const Caso casi[] = {
        {"F8", "15:00", [this] { EXPECT_TRUE(AggiornaOrario(dm, "10", "15:00", "1", "15:01")); }, QTime(15, 1), 1},
        {"nuova ora", "15:10",
         [this] {
             QString ora = "15:10";
             copione->Input("inserire la nuova ora", "15:40");
             EXPECT_TRUE(AssegnaOrario(nullptr, dm, "10", "1", ora));
         },
         QTime(15, 40), 1},
        {"stanza", "15:20",
         [this] {
             QString stanza = "1";
             copione->Modale("RStanzeForm", [](QDialog *d) {
                 auto *s = static_cast<TRStanzeForm *>(d);
                 s->ComboStanza->setCurrentIndex(2);
                 s->ButtonOk->click();
                 return d->result();
             });
             EXPECT_TRUE(RicercaAssegnaStanza(nullptr, &dm, "10", "15:20", stanza));
         },
         QTime(15, 20), 2},
        {"modifica rapida", "15:30",
         [this] {
             EXPECT_TRUE(Agenda(dm).ScriviAppuntamentoConStorico({"10", "15:30", "1"}, {{"ORA", QTime(15, 50), {}}},
                                                                 TDataModuleAgenda::StoEdita, "15:50",
                                                                 TDataModuleAgenda::StoCambioOra, "errore", true));
         },
         QTime(15, 50), 1},
    };
    int n = 0;
    for (const Caso &c : casi) {
        ++n;
        inst.SQLArchivio(QString("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICECLIENTE, CODICEPRESTAZIONE) "
                                 "VALUES (10, '%1', 1, 'C1', 'LAS')")
                             .arg(c.ora));
        riga(n, "'2026-03-02'", QString("'%1'").arg(c.ora), "'FIS'", "'LAS'", QString("10, '%1', 1").arg(c.ora));
    }
    ApriContesto();
    n = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ++n;
        c.sposta();
        VerificaCopione();
        EXPECT_EQ(collegamento(n), QVariantList({10, c.dopo, c.stanza, QDate(2026, 3, 2), c.dopo}));
    }
    apri();
    liberaTutti();
    copione->Messaggio("Appuntamenti liberati");
    Parte<QPushButton>(f, "ButtonLiberaTutti")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE CODICECLIENTE='C1'"), 0);
    EXPECT_EQ(conta("SELECT * FROM RIGHTER WHERE AGE_IDSCHEDA IS NOT NULL"), 0);
}

// While the plan's lines page is open, its lines are held: a move of a slot
// they are linked to is refused as such, nothing moved; a slot nobody links moves.
TEST_F(Appuntamenti, SpostamentoConListaAperta)
{
    inst.SQLArchivio("UPDATE AGERIG SET CODICECLIENTE='C1', CODICEPRESTAZIONE='LAS' WHERE IDSCHEDA=10 AND ORA='09:00'");
    riga(1, "'2026-03-02'", "'09:00'", "'FIS'", "'LAS'", "10, '09:00', 1");
    apri();
    copione->Messaggio(PianoAperto);
    EXPECT_FALSE(AggiornaOrario(dm, "10", "09:00", "1", "09:01"));
    VerificaCopione();
    EXPECT_EQ(agenda(10, "09:00").value(0).toString(), "C1");
    EXPECT_EQ(collegamento(1).value(1).toTime(), QTime(9, 0));
    EXPECT_TRUE(AggiornaOrario(dm, "10", "09:30", "1", "09:31"));
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE IDSCHEDA=10 AND ORA='09:31'"), 1);
}

// "Libera tutti" goes on past a line it cannot free: a slot an agenda user
// holds is named at the end and stays linked, a slot the agenda no longer
// has is unlinked, the others are freed.
TEST_F(Appuntamenti, LiberaTuttiNonSiFermaSuUnaRiga)
{
    // its slot was moved before the link followed moves
    riga(1, "'2026-03-02'", "'08:30'", "'FIS'", "'LAS'", "10, '08:30', 1");
    prenotata(2, "09:00");
    prenotata(3, "09:30");
    prenotata(4, "11:00");
    apri();
    LockEsterno altro(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=10 AND ORA='09:00'");
    liberaTutti();
    copione->MessaggioCon("non esiste più");
    copione->Messaggio(InUso + "Riga 2");
    Parte<QPushButton>(f, "ButtonLiberaTutti")->click();
    VerificaCopione();
    EXPECT_TRUE(collegamento(1).value(0).isNull());
    EXPECT_EQ(collegamento(2).value(0).toInt(), 10);
    EXPECT_EQ(agenda(10, "09:00").value(0).toString(), "C1");
    EXPECT_TRUE(collegamento(3).value(0).isNull());
    EXPECT_TRUE(agenda(10, "09:30").value(0).isNull());
    EXPECT_TRUE(collegamento(4).value(0).isNull());
    EXPECT_TRUE(agenda(11, "11:00").value(0).isNull());
}

// A slot or a line the engine refuses to write is not somebody else's use:
// "Libera tutti" and the line deletion tell it as an error with the engine's
// reason, naming the lines, apart from a slot an agenda user holds; nothing
// of a refused line is written, the others are freed.
TEST_F(Appuntamenti, RifiutoDelMotoreNonEUnUsoAltrui)
{
    for (const auto &[n, ora] : {std::pair{1, "09:00"}, {2, "09:30"}, {3, "11:00"}, {4, "10:00"}})
        prenotata(n, ora);
    // the slot of line 1 cannot be freed, line 2 cannot lose its link
    inst.SQLArchivio("CREATE EXCEPTION POSTO_PROTETTO 'posto protetto'");
    inst.SQLArchivio("CREATE TRIGGER AGERIG_PROVA FOR AGERIG BEFORE UPDATE AS BEGIN IF (OLD.IDSCHEDA = 10 AND "
                     "OLD.ORA = '09:00' AND NEW.CODICECLIENTE IS NULL) THEN EXCEPTION POSTO_PROTETTO; END");
    inst.SQLArchivio("CREATE EXCEPTION RIGA_PROTETTA 'riga protetta'");
    inst.SQLArchivio("CREATE TRIGGER RIGHTER_PROVA FOR RIGHTER BEFORE UPDATE AS BEGIN IF (OLD.NUMERORIGA = 2 AND "
                     "NEW.AGE_IDSCHEDA IS NULL) THEN EXCEPTION RIGA_PROTETTA; END");
    apri();
    const QString errore = "Errore interno durante la liberazione dell'appuntamento:\r";
    // the last message shown, read before the script is checked
    auto ultimo = [this] { return copione->Mostrati().value(copione->Mostrati().size() - 1); };
    QString detto;
    {
        LockEsterno altro(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=11");
        liberaTutti();
        copione->Messaggio(InUso + "Riga 3");
        copione->MessaggioCon(errore);
        Parte<QPushButton>(f, "ButtonLiberaTutti")->click();
        detto = ultimo();
        VerificaCopione();
    }
    EXPECT_TRUE(detto.startsWith(errore)) << detto.toStdString();
    EXPECT_TRUE(detto.contains("posto protetto")) << detto.toStdString();
    EXPECT_TRUE(detto.contains("riga protetta")) << detto.toStdString();
    EXPECT_TRUE(detto.contains("\rRiga 1")) << detto.toStdString();
    EXPECT_TRUE(detto.contains("\rRiga 2")) << detto.toStdString();
    EXPECT_FALSE(detto.contains("Riga 3")) << detto.toStdString();
    EXPECT_FALSE(detto.contains("Riga 4")) << detto.toStdString();
    // the refused lines keep their booked slot and their link, together
    for (const auto &[n, ora] : {std::pair{1, "09:00"}, std::pair{2, "09:30"}}) {
        EXPECT_EQ(collegamento(n).value(0).toInt(), 10) << n;
        EXPECT_EQ(agenda(10, ora).value(0).toString(), "C1") << n;
    }
    EXPECT_EQ(collegamento(3).value(0).toInt(), 11);
    EXPECT_TRUE(collegamento(4).value(0).isNull());
    EXPECT_TRUE(agenda(10, "10:00").value(0).isNull());

    // deleting line 1 frees nothing and keeps the line, told the same way
    f->VaiARiga(0);
    copione->Messaggio("La riga selezionata è collegata ad un appuntamento in agenda, che verrà liberato. Eliminare "
                       "la riga?",
                       mrYes);
    copione->MessaggioCon(errore);
    Parte<QPushButton>(f, "ButtonEliminaRiga")->click();
    const QString eliminazione = ultimo();
    VerificaCopione();
    EXPECT_TRUE(eliminazione.contains("posto protetto")) << eliminazione.toStdString();
    EXPECT_TRUE(eliminazione.endsWith("\rRiga 1")) << eliminazione.toStdString();
    EXPECT_EQ(f->Righe().size(), 4u);
    EXPECT_EQ(conta("SELECT * FROM RIGHTER WHERE IDTERAPIA=1"), 4);
    EXPECT_EQ(collegamento(1).value(0).toInt(), 10);
    EXPECT_EQ(agenda(10, "09:00").value(0).toString(), "C1");
}

// Lines whose deletion the archive then refuses to save: their slots were
// freed before the save, and no line stays linked to a freed slot.
TEST_F(Appuntamenti, EliminazioneNonSalvataNonLasciaCollegamenti)
{
    prenotata(1, "09:00");
    prenotata(2, "09:30");
    riga(3, "NULL", "NULL", "'FIS'", "'LAS'");
    inst.SQLArchivio("CREATE EXCEPTION RIGHE_PROTETTE 'righe protette'");
    inst.SQLArchivio("CREATE TRIGGER RIGHTER_PROVA FOR RIGHTER BEFORE DELETE AS BEGIN EXCEPTION RIGHE_PROTETTE; END");
    apri();
    const QString liberiCollegati = "SELECT R.NUMERORIGA FROM RIGHTER R JOIN AGERIG A ON A.IDSCHEDA=R.AGE_IDSCHEDA "
                                    "AND A.ORA=R.AGE_ORA AND A.CODICESTANZA=R.AGE_CODICESTANZA WHERE "
                                    "A.CODICECLIENTE IS NULL";
    struct Caso {
        const char *nome, *pulsante, *domanda;
        int riga;
    };
    const Caso casi[] = {
        {"una riga", "ButtonEliminaRiga",
         "La riga selezionata è collegata ad un appuntamento in agenda, che verrà liberato. Eliminare la riga?", 0},
        {"tutte", "ButtonAzzera",
         "Alcune righe sono collegate ad appuntamenti in agenda, che verranno liberati. Eliminare tutte le righe?", 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        f->VaiARiga(c.riga);
        copione->Messaggio(c.domanda, mrYes);
        copione->Messaggio("Errore interno durante il salvataggio del testo");
        Parte<QPushButton>(f, c.pulsante)->click();
        VerificaCopione();
        EXPECT_EQ(conta("SELECT * FROM RIGHTER WHERE IDTERAPIA=1"), 3);
        EXPECT_EQ(conta(liberiCollegati), 0);
        // the unsaved deletion is given up: the lines come back as the archive holds them
        copione->Messaggio("Annullare le modifiche apportate?", mrYes);
        Parte<QPushButton>(f, "ButtonAnnullaLista")->click();
        VerificaCopione();
    }
    EXPECT_TRUE(agenda(10, "09:00").value(0).isNull());
    EXPECT_TRUE(agenda(10, "09:30").value(0).isNull());
    EXPECT_EQ(conta("SELECT * FROM RIGHTER WHERE AGE_IDSCHEDA IS NOT NULL"), 0);
}

// Deleting a line booked in the agenda asks, then frees its slot with it; a
// slot in use keeps the line. "Azzera tutto" frees every booked slot.
TEST_F(Appuntamenti, EliminazioneRigheLiberaGliAppuntamenti)
{
    prenotata(1, "09:00");
    prenotata(2, "09:30");
    riga(3, "NULL", "NULL", "'FIS'", "'LAS'");
    prenotata(4, "11:00");
    apri();
    const QString domanda = "La riga selezionata è collegata ad un appuntamento in agenda, che verrà liberato. "
                            "Eliminare la riga?";
    // answered No: nothing changes
    f->VaiARiga(0);
    copione->Messaggio(domanda, mrNo);
    Parte<QPushButton>(f, "ButtonEliminaRiga")->click();
    VerificaCopione();
    EXPECT_EQ(f->Righe().size(), 4u);
    EXPECT_EQ(agenda(10, "09:00").value(0).toString(), "C1");
    // in use in the agenda: the line stays
    {
        LockEsterno altro(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=10 AND ORA='09:00'");
        copione->Messaggio(domanda, mrYes);
        copione->MessaggioCon("Riga 1");
        Parte<QPushButton>(f, "ButtonEliminaRiga")->click();
        VerificaCopione();
    }
    EXPECT_EQ(f->Righe().size(), 4u);
    EXPECT_EQ(conta("SELECT * FROM RIGHTER WHERE IDTERAPIA=1"), 4);
    copione->Messaggio(domanda, mrYes);
    Parte<QPushButton>(f, "ButtonEliminaRiga")->click();
    VerificaCopione();
    EXPECT_TRUE(agenda(10, "09:00").value(0).isNull());
    EXPECT_EQ(conta("SELECT * FROM RIGHTER WHERE IDTERAPIA=1"), 3);
    EXPECT_EQ(collegamento(1).value(1).toTime(), QTime(9, 30));

    copione->Messaggio("Alcune righe sono collegate ad appuntamenti in agenda, che verranno liberati. Eliminare tutte "
                       "le righe?",
                       mrYes);
    Parte<QPushButton>(f, "ButtonAzzera")->click();
    VerificaCopione();
    EXPECT_TRUE(f->Righe().empty());
    EXPECT_EQ(conta("SELECT * FROM RIGHTER WHERE IDTERAPIA=1"), 0);
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE CODICECLIENTE='C1'"), 0);
}

} // namespace
