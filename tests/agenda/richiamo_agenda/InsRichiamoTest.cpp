// The agenda's "Richiami" through the real recall dialog, driven as the
// operator does: the months chosen by their buttons or typed, the mobile
// number typed for a client without one or shown read-only, the suggested text
// composed with the professional's name, Ok's checks in their order, Cancel
// writing nothing, and the register opened on the new recall.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "agenda/AgendaForm.h"
#include "agenda/ApritoriAgenda.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestreAgenda.h"
#include "foundation/ModelloQuery.h"
#include "messaging/InsRichiamoForm.h"
#include "messaging/RichiamiForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Acuto(QChar(0x00B4));
const QDate Giorno(2025, 10, 15);

// What the operator does in the dialog before it closes; answers its result.
using Azione = std::function<void(TInsRichiamoForm *)>;

// ROSSI (invoicing professional P1, whose name PROFESS keeps under ROSSI too)
// has the sheet of 15 October 2025; BIANCHI (no invoicing professional, no
// PROFESS row) a sheet of 31 January 2025.
class InsRichiamo : public ConCopione {
protected:
    Installazione inst;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TAgendaForm> f;
    QString cartellaPrima;
    QList<int> registro; // the recalls the register was opened on

    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        cartellaPrima = QDir::currentPath();
        QDir::setCurrent(inst.dir.path());
        InstallaApritoriAgenda();
        InstallaApritoriRichiami();
        for (
            const char *s : {
                "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Dott. Rossi', 'P1')",
                "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('BIANCHI', 'Dott. Bianchi')",
                "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'Dott. Mario Rossi')",
                "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('ROSSI', 'Dott. Mario D´Urso Rossi')",
                "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) "
                "VALUES ('P1', 'VIS', 'Visita fisiatrica')",
                "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('VIS', 'Visita')",
                "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'D´AMICO ANNA')",
                "INSERT INTO CLIENTI (CODICE, RAGSOC, CELLRICHIAMIEAVVISI) VALUES ('C2', 'VERDI GINO', '3401112223')",
                "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) "
                "VALUES (1, '2025-10-15', 'ROSSI', 0, 10)",
                "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) "
                "VALUES (2, '2025-01-31', 'BIANCHI', 0, 10)",
                "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
                "VALUES (1, '09:00', 0, '2025-10-15', 'VIS', 'C1', 'D´AMICO ANNA')",
                "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
                "VALUES (1, '09:10', 0, '2025-10-15', 'VIS', 'C2', 'VERDI GINO')",
                "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
                "VALUES (2, '08:00', 0, '2025-01-31', 'VIS', 'C2', 'VERDI GINO')",
                "INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (900, 'TestoRichiamiSMS', "
                "'È l´ora della NOMEVISITA con NOMEPROFESSIONISTA (NOMEVISITA, NOMEPROFESSIONISTA)')",
            })
            inst.SQLArchivio(QString::fromUtf8(s));
        RegistroRichiami() = [this](QWidget *, TDataModuleCuravelF **, int id) { registro << id; };
        contesto = std::make_unique<ContestoFinestra>(1);
        f = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
        // as its entry opens it: the window its context was made for
        f->ProprietarioDelContesto = true;
        f->show();
        QApplication::setActiveWindow(f.get());
    }

    void TearDown() override
    {
        InstallaApritoriRichiami();
        f.reset();
        contesto.reset();
        QDir::setCurrent(cartellaPrima);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
        ConCopione::TearDown();
    }

    // The row of a time of the day shown made current.
    void cella(const QDate &giorno, const char *ora)
    {
        f->ApplicaData(giorno);
        IBQuery *q = ListaRighe(f);
        ASSERT_TRUE(q->Locate({"ORA"}, {QTime::fromString(ora, "hh:mm")})) << ora;
        GrigliaRighe(f)->setCurrentIndex(ModelloRighe(f)->index(q->RecNo() - 1, 0));
    }
    // "Richiami" on that row, with the dialog driven by `azione` and closed by Ok.
    void richiamo(const QDate &giorno, const char *ora, const Azione &azione, bool ok = true)
    {
        cella(giorno, ora);
        copione->Modale("InsRichiamoForm", [azione, ok](QDialog *d) {
            auto *r = qobject_cast<TInsRichiamoForm *>(d);
            EXPECT_NE(r, nullptr);
            if (!r)
                return int(mrCancel);
            r->show();
            QApplication::setActiveWindow(r);
            azione(r);
            (ok ? r->ButtonOk : r->ButtonCancel)->click();
            const int esito = r->result();
            r->hide();
            return esito;
        });
        VoceAgenda(f, "Richiami1")->trigger();
        VerificaCopione();
    }
    static void scrivi(QLineEdit *e, const QString &testo)
    {
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, testo);
    }
    QVariantList riga(int id)
    {
        return LeggiRighe(inst.archivio,
                          QStringLiteral("SELECT DATARICHIAMO,NOMECLIENTE,NOMEPROFESSIONISTA,NOMEPRESTAZIONE,STATUS,"
                                         "TIPOINVIO,TESTOSUGGERITO,NUMCELL FROM RICHIAMI WHERE ID=%1")
                              .arg(id))
            .value(0);
    }
    QVariant cellulare(const char *cliente)
    {
        return LeggiValore(inst.archivio,
                           QStringLiteral("SELECT CELLRICHIAMIEAVVISI FROM CLIENTI WHERE CODICE='%1'").arg(cliente));
    }
    int richiami() { return ContaRighe(inst.archivio, "SELECT * FROM RICHIAMI"); }
};

} // namespace

// Each months button, and custom numbers, from the sheet's own date; the
// custom field shown only while its button is chosen, emptied when another is.
TEST_F(InsRichiamo, MesiDaiPulsantiOScritti)
{
    const struct {
        const char *pulsante;
        QString mesi;
        QDate attesa;
    } casi[] = {
        {"RadioMesiRichiamo1", "", QDate(2025, 11, 15)},
        {"RadioMesiRichiamo3", "", QDate(2026, 1, 15)},
        {"RadioMesiRichiamo6", "", QDate(2026, 4, 15)},
        {"RadioMesiRichiamo9", "", QDate(2026, 7, 15)},
        {"RadioMesiRichiamo12", "", QDate(2026, 10, 15)},
        {"RadioMesiRichiamoPersonalizzato", "0", QDate(2025, 10, 15)},
        {"RadioMesiRichiamoPersonalizzato", "27", QDate(2028, 1, 15)},
        {"RadioMesiRichiamoPersonalizzato", " -2", QDate(2025, 8, 15)},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.pulsante) + " " + c.mesi.toStdString());
        richiamo(Giorno, "09:10", [&c](TInsRichiamoForm *d) {
            // "1" chosen at opening, the custom field hidden and empty
            EXPECT_TRUE(d->RadioMesiRichiamo1->isChecked());
            EXPECT_FALSE(d->EditPersonalizzato->isVisible());
            d->RadioMesiRichiamoPersonalizzato->click();
            EXPECT_TRUE(d->EditPersonalizzato->isVisible());
            scrivi(d->EditPersonalizzato, "5");
            d->findChild<QRadioButton *>(c.pulsante)->click();
            // a custom number typed before is gone, whichever button comes next
            EXPECT_EQ(d->EditPersonalizzato->text(), "");
            EXPECT_EQ(d->EditPersonalizzato->isVisible(), d->RadioMesiRichiamoPersonalizzato->isChecked());
            if (!c.mesi.isEmpty())
                scrivi(d->EditPersonalizzato, c.mesi);
        });
        ASSERT_FALSE(registro.isEmpty());
        EXPECT_EQ(riga(registro.last()).value(0).toDate(), c.attesa);
    }
    EXPECT_EQ(richiami(), int(std::size(casi)));
}

// Ok refuses, in order: custom months missing, not a whole number (or so many
// that the recall would fall outside the calendar), no mobile number; the
// dialog stays open on each. Cancel then writes nothing, the typed number
// included.
TEST_F(InsRichiamo, ControlliDiOkEAnnulla)
{
    richiamo(
        Giorno, "09:00",
        [this](TInsRichiamoForm *d) {
            EXPECT_TRUE(d->EditCellulare->text().isEmpty());
            d->RadioMesiRichiamoPersonalizzato->click();
            const std::pair<QString, QString> casi[] = {
                {"", "Specificare un numero di mesi"},
                {"  ", "Specificare un numero di mesi"},
                {"tre", "Specificare un numero di mesi valido"},
                {"1.5", "Specificare un numero di mesi valido"},
                {"3 6", "Specificare un numero di mesi valido"},
                {"99999", "Specificare un numero di mesi valido"},
                // a valid number: the missing mobile comes next
                {"4", "Specificare un numero di cellulare"},
            };
            for (const auto &[mesi, messaggio] : casi) {
                SCOPED_TRACE(mesi.toStdString());
                scrivi(d->EditPersonalizzato, mesi);
                copione->Messaggio(messaggio);
                d->ButtonOk->click();
                EXPECT_EQ(d->result(), 0);
                EXPECT_TRUE(d->isVisible());
            }
            // the months typed stay; a number of blanks is no number
            scrivi(d->EditCellulare, "   ");
            copione->Messaggio("Specificare un numero di cellulare");
            d->ButtonOk->click();
            EXPECT_EQ(d->result(), 0);
            scrivi(d->EditCellulare, "333 1234567");
            d->ButtonCompAuto->click();
        },
        false);
    EXPECT_EQ(richiami(), 0);
    EXPECT_TRUE(cellulare("C1").isNull());
    EXPECT_TRUE(registro.isEmpty());
}

// A client without a recall mobile: the field is editable, in the Tab order,
// at most 15 characters; the number typed goes to the client and the recall.
// A client with one: shown read-only, out of the Tab order, coloured; the
// recall takes it and the client stays as it was.
TEST_F(InsRichiamo, CellulareDaScrivereODelCliente)
{
    richiamo(Giorno, "09:00", [](TInsRichiamoForm *d) {
        EXPECT_EQ(d->windowTitle(), "Inserimento richiamo");
        EXPECT_EQ(d->LabelPaziente->text(), QString("D" + Acuto + "AMICO ANNA"));
        EXPECT_EQ(d->LabelMedico->text(), "ROSSI");
        EXPECT_EQ(d->DescrizioneVisita, "Visita fisiatrica");
        EXPECT_FALSE(d->EditCellulare->isReadOnly());
        EXPECT_EQ(d->EditCellulare->focusPolicy(), Qt::StrongFocus);
        d->ButtonCellulare->click();
        EXPECT_TRUE(d->EditCellulare->hasFocus());
        QTest::keyClicks(d->EditCellulare, "+39 333 1234567 890");
        EXPECT_EQ(d->EditCellulare->text(), "+39 333 1234567");
        d->MemoTesto->setPlainText("Controllo dell'anno");
        d->RadioMesiRichiamo6->click();
    });
    ASSERT_EQ(registro.size(), 1);
    EXPECT_EQ(cellulare("C1").toString(), "+39 333 1234567");
    EXPECT_EQ(riga(registro[0]),
              (QVariantList{QDate(2026, 4, 15), "D" + Acuto + "AMICO ANNA", "Dott. Mario D" + Acuto + "Urso Rossi",
                            "Visita fisiatrica", "DA SEGNALARE", "SMS", "Controllo dell" + Acuto + "anno",
                            "+39 333 1234567"}));

    QColor sfondo;
    richiamo(Giorno, "09:10", [&sfondo](TInsRichiamoForm *d) {
        EXPECT_EQ(d->EditCellulare->text(), "3401112223");
        EXPECT_TRUE(d->EditCellulare->isReadOnly());
        EXPECT_FALSE(d->EditCellulare->focusPolicy() & Qt::TabFocus);
        sfondo = d->EditCellulare->palette().color(QPalette::Base);
        d->MemoTesto->setPlainText("x");
    });
    EXPECT_NE(sfondo, QColor(Qt::white));
    ASSERT_EQ(registro.size(), 2);
    EXPECT_EQ(riga(registro[1]).value(7).toString(), "3401112223");
    EXPECT_EQ(cellulare("C2").toString(), "3401112223");
}

// "Comp. auto." writes the professional's name, not the agenda's code, into
// every tag, keeps the template's accent, and replaces what was written; the
// text is what the recall stores. A sheet professional with no PROFESS row
// gives an empty name, as the recall's; an empty template empties the text.
TEST_F(InsRichiamo, ComposizioneAutomaticaColNomeDelProfessionista)
{
    QString composto;
    richiamo(Giorno, "09:10", [&composto](TInsRichiamoForm *d) {
        d->MemoTesto->setPlainText("da sostituire");
        d->ButtonCompAuto->click();
        composto = d->MemoTesto->toPlainText();
    });
    EXPECT_EQ(composto, QString::fromUtf8("È l") + Acuto + "ora della Visita fisiatrica con Dott. Mario D" + Acuto +
                            "Urso Rossi (Visita fisiatrica, Dott. Mario D" + Acuto + "Urso Rossi)");
    ASSERT_EQ(registro.size(), 1);
    EXPECT_EQ(riga(registro[0]).value(6).toString(), composto);
    EXPECT_EQ(riga(registro[0]).value(2).toString(), "Dott. Mario D" + Acuto + "Urso Rossi");

    // BIANCHI: no invoicing professional, no name
    richiamo(QDate(2025, 1, 31), "08:00", [&composto](TInsRichiamoForm *d) {
        EXPECT_EQ(d->LabelMedico->text(), "BIANCHI");
        EXPECT_EQ(d->DescrizioneVisita, "Visita");
        d->ButtonCompAuto->click();
        composto = d->MemoTesto->toPlainText();
    });
    EXPECT_EQ(composto, QString::fromUtf8("È l") + Acuto + "ora della Visita con  (Visita, )");
    ASSERT_EQ(registro.size(), 2);
    EXPECT_TRUE(riga(registro[1]).value(2).isNull());
    // a month without its 31st: the month's last day
    EXPECT_EQ(riga(registro[1]).value(0).toDate(), QDate(2025, 2, 28));

    ASSERT_TRUE(Impostazione::Scrivi(*contesto->CellaTabX, Chiave::TestoRichiamiSMS, ""));
    richiamo(Giorno, "09:10", [&composto](TInsRichiamoForm *d) {
        d->MemoTesto->setPlainText("scritto a mano");
        d->ButtonCompAuto->click();
        composto = d->MemoTesto->toPlainText();
    });
    EXPECT_EQ(composto, "");
}

// The whole road with the real register: opened modally on the new recall,
// on the agenda's data module.
TEST_F(InsRichiamo, IlRegistroSiApreSulNuovoRichiamo)
{
    InstallaApritoriRichiami();
    inst.SQLArchivio("SET GENERATOR IDRICHIAMICOUNTER TO 70");
    QString visto;
    TDataModuleCuravelF *suo = nullptr;
    cella(Giorno, "09:10");
    copione->Modale("InsRichiamoForm", [](QDialog *d) {
        static_cast<TInsRichiamoForm *>(d)->RadioMesiRichiamo3->click();
        static_cast<TInsRichiamoForm *>(d)->ButtonOk->click();
        return d->result();
    });
    copione->Modale("RichiamiForm", [&](QDialog *d) {
        auto *r = qobject_cast<TRichiamiForm *>(d);
        visto = r->CodiceRiga();
        suo = r->DataModule();
        return int(mrCancel);
    });
    VoceAgenda(f, "Richiami1")->trigger();
    VerificaCopione();
    EXPECT_EQ(visto, "71");
    EXPECT_EQ(suo, *contesto->CellaDataModule);
    EXPECT_EQ(riga(71).value(0).toDate(), QDate(2026, 1, 15));
}
