// The weekly templates window driven as the practice uses it: a week built
// with its commands and carried into the agenda, and each command's checks.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "agenda/ColoriForm.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/SettBForm.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/FormCuravel.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

extern "C" int ShowSettBFormX(int utente, int finestra);

namespace {

const QString Lun = QStringLiteral("2024-03-04"), Mar = QStringLiteral("2024-03-05");

class SettB : public ConContesto {
protected:
    std::unique_ptr<TSettBForm> f;

    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('BIANCHI', 'Dott. Bianchi', 20)",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('ROSSI', 'Dott. Rossi', 30)",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('ZERO', 'Senza intervallo', 0)",
              "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (1, 'Studio A')",
              "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (2, 'Ambulatorio')",
              "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (12, 'Palestra')",
              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'Rosso')",
              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('V', 65280, 'Verde')",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'OraInizioDefault', '08:00')"})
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
        f = std::make_unique<TSettBForm>(nullptr, contesto->CellaDataModule);
        f->show();
    }
    void professionista(const QString &codice)
    {
        for (int r = 0; r < f->SourceProfApp->rowCount(); ++r)
            if (f->SourceProfApp->data(f->SourceProfApp->index(r, 0)).toString() == codice)
                f->GridProfApp->setCurrentIndex(f->SourceProfApp->index(r, 0));
        ASSERT_EQ(f->ProfessionistaCorrente(), codice);
    }
    void stanza(const QString &descrizione) { f->ComboStanza->setCurrentIndex(f->ComboStanza->findText(descrizione)); }
    void giorno(const QString &codice) { f->ComboGiorno->setCurrentIndex(f->ComboGiorno->findText(codice)); }
    // The current row of the day list by position.
    void riga(int n) { f->GridGiorno->setCurrentIndex(f->SourceGiorno->index(n, 0)); }
    void tasto(Qt::Key k) { QTest::keyRelease(f->VistaSettimanale() ? f->GridSett : f->GridGiorno, k); }
    // A professional's template of a weekday as "hh:nn/room/colour" lines.
    QStringList modello(const QString &prof, const QString &g)
    {
        QStringList l;
        for (const auto &r :
             LeggiRighe(inst.archivio, QStringLiteral("SELECT ORA, CODICESTANZA, COLORE FROM SETTB WHERE "
                                                      "CODICEPROFESSIONISTA='%1' AND GIORNO='%2' "
                                                      "ORDER BY ORA, CODICESTANZA")
                                           .arg(prof, g)))
            l << r[0].toTime().toString("hh:mm") + "/" + r[1].toString() + "/" +
                     (r[2].isNull() ? "NULL" : r[2].toString());
        return l;
    }
    QStringList righeScheda(const QString &prof, const QString &data)
    {
        QStringList l;
        for (const auto &r :
             LeggiRighe(inst.archivio, QStringLiteral("SELECT R.ORA, R.CODICESTANZA FROM AGERIG R JOIN AGETEST T "
                                                      "ON T.ID=R.IDSCHEDA WHERE T.CODICEPROFESSIONISTA='%1' "
                                                      "AND T.DATA='%2' ORDER BY R.ORA, R.CODICESTANZA")
                                           .arg(prof, data)))
            l << r[0].toTime().toString("hh:mm") + "/" + r[1].toString();
        return l;
    }
    // "Agg. Agenda" over a range, answered Ok, with the label it showed.
    QString aggiornaAgenda(const QDate &da, const QDate &a)
    {
        QString etichetta;
        copione->Modale("AggAgeForm", [&](QDialog *d) {
            auto *form = static_cast<TAggAgeForm *>(d);
            etichetta = form->LabelGiorno->text();
            form->DatePickerIniziale->setDate(da);
            form->DatePickerFinale->setDate(a);
            form->ButtonOk->click();
            return d->result();
        });
        copione->Messaggio("Aggiornamento effettuato");
        f->ButtonAggAgenda->click();
        VerificaCopione();
        return etichetta;
    }
};

} // namespace

// A week built with the window's commands and carried into the agenda's sheets.
TEST_F(SettB, SettimanaCostruitaEPortataInAgenda)
{
    apri();
    EXPECT_TRUE(f->windowTitle().startsWith("Impostazione settimana base dei professionisti - Utente: "));
    EXPECT_TRUE(f->windowTitle().endsWith(" - Ditta: STUDIO ROSSI"));
    professionista("ROSSI");
    stanza("Studio A");
    // empty Monday: OraInizioDefault plus one interval, then one interval each
    for (int i = 0; i < 3; ++i)
        f->ButtonNuovo->click();
    EXPECT_EQ(modello("ROSSI", "LUN"), QStringList({"08:30/1/NULL", "09:00/1/NULL", "09:30/1/NULL"}));
    // F3: as the last time, in its room
    tasto(Qt::Key_F3);
    EXPECT_EQ(modello("ROSSI", "LUN").last(), "10:00/1/NULL");
    EXPECT_EQ(Parte<IBQuery>(f, "QueryGiorno")->FieldByName("ORA").AsTime(), QTime(10, 0));
    // Tuesday: "N&uovo + 1" on an empty day starts at OraInizioDefault in the chosen room
    f->ButtonGiornoSucc->click();
    EXPECT_EQ(f->GiornoCorrente(), "MAR");
    stanza("Palestra");
    f->ButtonNuovoPiuUno->click();
    f->ButtonNuovoPiuUno->click();
    EXPECT_EQ(modello("ROSSI", "MAR"), QStringList({"08:00/12/NULL", "08:01/12/NULL"}));
    EXPECT_EQ(f->SourceGiorno->data(f->SourceGiorno->index(0, 0)).toString(), "08:00");

    // the week view: one line per distinct time, a room per weekday that has it
    f->RadioModoVisualizzazione->SetItemIndex(1);
    QStandardItemModel *s = f->MemTabSett;
    ASSERT_EQ(s->rowCount(), 6);
    EXPECT_EQ(s->item(0, TSettBForm::ColOra)->text(), "08:00");
    EXPECT_EQ(s->item(0, 2)->text(), "12"); // MAR
    EXPECT_EQ(s->item(0, 1)->text(), "");   // LUN has no 08:00
    EXPECT_EQ(s->item(2, 1)->text(), "1");  // 08:30 on LUN
    for (int c = TSettBForm::ColPrimoColore; c < TSettBForm::ColonneSett; ++c)
        EXPECT_TRUE(f->GridSett->isColumnHidden(c));

    // "Agg. Agenda" in the week view: every weekday of the range
    EXPECT_EQ(aggiornaAgenda(QDate(2024, 3, 4), QDate(2024, 3, 10)), "TUTTI I GIORNI DELLA SETTIMANA");
    EXPECT_EQ(righeScheda("ROSSI", Lun), QStringList({"08:30/1", "09:00/1", "09:30/1", "10:00/1"}));
    EXPECT_EQ(righeScheda("ROSSI", Mar), QStringList({"08:00/12", "08:01/12"}));

    // the sheet keeps a time of its own; the day view carries only its weekday
    inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) SELECT ID, '12:00', 1, DATA FROM AGETEST "
                     "WHERE CODICEPROFESSIONISTA='ROSSI' AND DATA='" +
                     Lun + "'");
    f->RadioModoVisualizzazione->SetItemIndex(0);
    giorno("LUN");
    tasto(Qt::Key_F3);
    EXPECT_EQ(aggiornaAgenda(QDate(2024, 3, 4), QDate(2024, 3, 5)), "TUTTI I GIORNI DI TIPO: Lunedì");
    EXPECT_EQ(righeScheda("ROSSI", Lun),
              QStringList({"08:30/1", "09:00/1", "09:30/1", "10:00/1", "10:30/1", "12:00/1"}));
    EXPECT_EQ(righeScheda("ROSSI", Mar), QStringList({"08:00/12", "08:01/12"}));
    // Cancel changes nothing
    copione->Modale("AggAgeForm", [](QDialog *) { return int(mrCancel); });
    EXPECT_FALSE(f->AggiornaAgenda());
}

// New times: their checks, and the existence check "&Nuovo" lacked.
TEST_F(SettB, NuoviOrariEControlli)
{
    inst.SQLArchivio("INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '23:50', 1, 'V')");
    inst.SQLArchivio("INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '00:00', 1, NULL)");
    inst.SQLArchivio("INSERT INTO SETTB VALUES ('BIANCHI', 'MER', '12:40', 1, NULL)");
    apri();
    // no room chosen
    professionista("ROSSI");
    copione->Messaggio("Selezionare una stanza valida");
    EXPECT_FALSE(f->Nuovo());
    giorno("MAR");
    copione->Messaggio("Selezionare una stanza valida");
    EXPECT_FALSE(f->NuovoPiuUno());
    // no interval
    professionista("ZERO");
    stanza("Studio A");
    copione->Messaggio("Attenzione: il professionista selezionato non ha un intervallo di tempo impostato");
    EXPECT_FALSE(f->Nuovo());
    copione->Messaggio("Nessun orario presente");
    tasto(Qt::Key_F3);
    VerificaCopione();

    // past midnight the next time is one already there: said, nothing written
    professionista("ROSSI");
    giorno("LUN");
    copione->Messaggio("L'orario 00:00 è già presente per la stanza 1");
    EXPECT_FALSE(f->Nuovo());
    EXPECT_EQ(modello("ROSSI", "LUN"), QStringList({"00:00/1/NULL", "23:50/1/V"}));
    // the same in another room is a new slot
    stanza("Ambulatorio");
    EXPECT_TRUE(f->Nuovo());
    EXPECT_EQ(modello("ROSSI", "LUN").first(), "00:00/1/NULL");
    EXPECT_TRUE(modello("ROSSI", "LUN").contains("00:00/2/NULL"));
    // "N&uovo + 1" copies the current row's room and colour; a time shown refuses
    riga(2); // 23:50
    EXPECT_TRUE(f->NuovoPiuUno());
    EXPECT_TRUE(modello("ROSSI", "LUN").contains("23:51/1/V"));
    riga(0); // 00:00 room 1: 00:01 ok, then again refused from the list
    EXPECT_TRUE(f->NuovoPiuUno());
    riga(0);
    copione->Messaggio("L'orario 00:01 è già presente per la stanza 1");
    EXPECT_FALSE(f->NuovoPiuUno());
    VerificaCopione();

    // F3 takes the last time's room and colour: no colour is NULL, not an empty text
    professionista("BIANCHI");
    giorno("MER");
    tasto(Qt::Key_F3);
    EXPECT_EQ(modello("BIANCHI", "MER"), QStringList({"12:40/1/NULL", "13:00/1/NULL"}));
    EXPECT_EQ(conta("SELECT * FROM SETTB WHERE COLORE=''"), 0);
    // F5 on the new time, then F3 carries its colour
    copione->Modale("ColoriForm", [](QDialog *d) {
        auto *c = static_cast<TColoriForm *>(d);
        Parte<IBQuery>(c, "QueryColori")->Locate({"CODICE"}, {"R"});
        Parte<QPushButton>(c, "ButtonRitorna")->click();
        return d->result();
    });
    tasto(Qt::Key_F5);
    VerificaCopione();
    tasto(Qt::Key_F3);
    EXPECT_EQ(modello("BIANCHI", "MER").last(), "13:20/1/R");
}

// Deleting one time, clearing a template, and the weekday buttons at the ends.
TEST_F(SettB, EliminaEAzzera)
{
    for (const char *s : {"INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:00', 1, NULL)",
                          "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:30', 1, NULL)",
                          "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '10:00', 1, NULL)",
                          "INSERT INTO SETTB VALUES ('ROSSI', 'VEN', '10:00', 2, NULL)",
                          "INSERT INTO SETTB VALUES ('BIANCHI', 'LUN', '10:00', 2, NULL)"})
        inst.SQLArchivio(QString::fromUtf8(s));
    apri();
    professionista("ROSSI");
    riga(1);
    copione->Messaggio("Eliminare il record selezionato?", mrNo);
    EXPECT_FALSE(f->Elimina());
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    f->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(modello("ROSSI", "LUN"), QStringList({"09:00/1/NULL", "10:00/1/NULL"}));
    // the cursor stays on the row that took the deleted one's place
    EXPECT_EQ(Parte<IBQuery>(f, "QueryGiorno")->FieldByName("ORA").AsTime(), QTime(10, 0));

    // the weekday buttons stop at the ends
    f->ButtonGiornoPrec->click();
    EXPECT_EQ(f->GiornoCorrente(), "LUN");
    giorno("DOM");
    f->ButtonGiornoSucc->click();
    EXPECT_EQ(f->GiornoCorrente(), "DOM");
    // clearing needs rows on the weekday shown, even when others hold some
    copione->Messaggio("Nessun orario presente per il professionista selezionato");
    f->ButtonAzzera->click();
    VerificaCopione();
    giorno("LUN");
    copione->Messaggio("Azzerare la settimana base del professionista?", mrNo);
    EXPECT_FALSE(f->AzzeraSettimana());
    copione->Messaggio("Azzerare la settimana base del professionista?", mrYes);
    EXPECT_TRUE(f->AzzeraSettimana());
    EXPECT_EQ(conta("SELECT * FROM SETTB WHERE CODICEPROFESSIONISTA='ROSSI'"), 0);
    EXPECT_EQ(conta("SELECT * FROM SETTB WHERE CODICEPROFESSIONISTA='BIANCHI'"), 1);
    EXPECT_EQ(f->SourceGiorno->rowCount(), 0);

    // a time another user deleted meanwhile
    professionista("BIANCHI");
    inst.SQLArchivio("DELETE FROM SETTB WHERE CODICEPROFESSIONISTA='BIANCHI'");
    copione->Messaggio("Il record selezionato è già stato cancellato da un altro utente");
    EXPECT_FALSE(f->Elimina());
}

// F4, F5, F6, F8 and F9 on the day list, and F4/F5 on the week table.
TEST_F(SettB, StanzaColoreEOrario)
{
    for (const char *s : {"INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:00', 1, NULL)",
                          "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:30', 1, NULL)",
                          "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:30', 2, NULL)",
                          "INSERT INTO SETTB VALUES ('ROSSI', 'GIO', '11:00', 1, NULL)"})
        inst.SQLArchivio(QString::fromUtf8(s));
    apri();
    professionista("ROSSI");
    auto sceltaStanza = [&](const QString &descrizione) {
        copione->Modale("RStanzeForm", [descrizione](QDialog *d) {
            auto *form = static_cast<TRStanzeForm *>(d);
            form->ComboStanza->setCurrentIndex(form->ComboStanza->findText(descrizione));
            form->ButtonOk->click();
            return d->result();
        });
    };
    // F4: a room already used at that time is refused, a free one taken
    riga(0);
    sceltaStanza("Studio A");
    copione->Messaggio("Alle 09:00 è già assegnata la stanza 1");
    tasto(Qt::Key_F4);
    sceltaStanza("Palestra");
    tasto(Qt::Key_F4);
    VerificaCopione();
    EXPECT_EQ(modello("ROSSI", "LUN").first(), "09:00/12/NULL");
    EXPECT_EQ(Parte<IBQuery>(f, "QueryGiorno")->FieldByName("CODICESTANZA").AsInteger(), 12);

    // F5: the colour chosen in the colours registry
    copione->Modale("ColoriForm", [](QDialog *d) {
        auto *c = static_cast<TColoriForm *>(d);
        EXPECT_TRUE(c->ModalitaRitorno());
        Parte<IBQuery>(c, "QueryColori")->Locate({"CODICE"}, {"R"});
        Parte<QPushButton>(c, "ButtonRitorna")->click();
        return d->result();
    });
    tasto(Qt::Key_F5);
    VerificaCopione();
    EXPECT_EQ(modello("ROSSI", "LUN").first(), "09:00/12/R");
    // the time cell of the day list is painted with it
    EXPECT_EQ(f->SourceGiorno->data(f->SourceGiorno->index(0, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(255, 0, 0));

    // F6: checks, then the new time
    struct Caso {
        const char *testo;
        const char *messaggio; // nullptr: accepted
    } casi[] = {
        {"", "Specificare un'ora"},
        {"25:99", "Specificare un'ora valida"},
        {"09:30", nullptr}, // 09:30 is taken in rooms 1 and 2, not in 12
        {"09:30", "Attenzione: l'ora inserita è già presente"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        riga(0);
        copione->Input("Inserire la nuova ora", QString::fromUtf8(c.testo));
        if (c.messaggio)
            copione->Messaggio(QString::fromUtf8(c.messaggio));
        tasto(Qt::Key_F6);
        VerificaCopione();
    }
    EXPECT_EQ(modello("ROSSI", "LUN"), QStringList({"09:30/1/NULL", "09:30/2/NULL", "09:30/12/R"}));
    copione->Input("Inserire la nuova ora", "10:00", false);
    EXPECT_FALSE(f->ModificaOrario());

    // F8/F9 move the current time by a minute; a time already there is refused
    f->MostraGiorno("LUN", "ROSSI");
    riga(1); // 09:30 room 2
    tasto(Qt::Key_F8);
    EXPECT_TRUE(modello("ROSSI", "LUN").contains("09:31/2/NULL"));
    EXPECT_EQ(Parte<IBQuery>(f, "QueryGiorno")->FieldByName("ORA").AsTime(), QTime(9, 31));
    tasto(Qt::Key_F9);
    copione->Messaggio("L'orario 09:29 è già presente per la stanza 2", mrOk);
    inst.SQLArchivio("INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:29', 2, NULL)");
    tasto(Qt::Key_F9);
    VerificaCopione();

    // week view: F4/F5 need a weekday cell that holds a room; F3, F6, F8, F9 are day-view keys
    f->RadioModoVisualizzazione->SetItemIndex(1);
    const int righe = f->MemTabSett->rowCount();
    ASSERT_GT(righe, 0);
    f->GridSett->setCurrentIndex(f->MemTabSett->index(0, TSettBForm::ColOra));
    copione->Messaggio("Selezionare un giorno");
    tasto(Qt::Key_F4);
    f->GridSett->setCurrentIndex(f->MemTabSett->index(0, 2)); // MAR: nothing
    copione->Messaggio("Non sono previsti appuntamenti per il professionista corrente nell'ora selezionata per il "
                       "giorno scelto");
    tasto(Qt::Key_F5);
    copione->Messaggio("Operazione non disponibile per la vista settimanale");
    tasto(Qt::Key_F6);
    tasto(Qt::Key_F3);
    tasto(Qt::Key_F8);
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM SETTB"), 5);
    // Thursday 11:00 moved to the gym from the week table, which keeps its cell
    int riga11 = -1;
    for (int r = 0; r < righe; ++r)
        if (f->MemTabSett->item(r, 0)->text() == "11:00")
            riga11 = r;
    ASSERT_GE(riga11, 0);
    f->GridSett->setCurrentIndex(f->MemTabSett->index(riga11, 4));
    sceltaStanza("Palestra");
    tasto(Qt::Key_F4);
    VerificaCopione();
    EXPECT_EQ(modello("ROSSI", "GIO"), QStringList({"11:00/12/NULL"}));
    EXPECT_EQ(f->GridSett->currentIndex(), f->MemTabSett->index(riga11, 4));
    EXPECT_EQ(f->MemTabSett->item(riga11, 4)->text(), "12");
}

// No professional: every command says so and changes nothing.
TEST_F(SettB, SenzaProfessionisti)
{
    inst.SQLArchivio("DELETE FROM PROFAPP");
    apri();
    for (auto comando : {&TSettBForm::Nuovo, &TSettBForm::NuovoPiuUno, &TSettBForm::Elimina,
                         &TSettBForm::AzzeraSettimana, &TSettBForm::AssegnaStanza, &TSettBForm::AggiornaAgenda}) {
        copione->Messaggio("Nessun professionista selezionato");
        EXPECT_FALSE(((*f).*comando)());
    }
}

// The exported entry opens the window modeless; closing it frees everything.
TEST_F(SettB, VoceApreLaFinestra)
{
    EXPECT_EQ(ShowSettBFormX(1, 7), 0);
    TSettBForm *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TSettBForm *>(x))
            w = s;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(w->AperturaAutonoma);
    EXPECT_EQ(w->ProfessionistaCorrente(), "BIANCHI");
    w->ButtonChiudi->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=29 AND CODICEUTENTE=1"), 1);
}
