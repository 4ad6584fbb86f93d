// The data recovery window on a main archive and a reference archive made
// here: the reference archive, the proposed moment, the analysis and the
// synchronisation of clients, agenda and documents, and their failures.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "foundation/EditData.h"
#include "settings/SincroDatiForm.h"

extern "C" int ShowSincroDatiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// Triggers that stamp the times of the tables the moment looks at.
const char *const kTriggerTempi[] = {"CLIENTI_BI", "CLIENTI_BU", "AGETEST_BI", "AGETEST_BU", "AGERIG_BI",
                                     "AGERIG_BU",  "FATTURE_BI", "FATTURE_BU", "FTPROF_BI",  "FTPROF_BU"};

class Recupero : public ConCopione {
protected:
    Installazione inst;
    QString rif;
    TSincroDatiForm *f = nullptr;

    void SetUp() override
    {
        QDir().mkpath(inst.host + "rif");
        rif = inst.host + "rif/archivio.fdb";
        CreaDatabase(rif, SchemiArchivio());
        Ricorda(rif);
    }
    void TearDown() override
    {
        chiudi();
        Dimentica(rif);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        ConCopione::TearDown();
    }

    void uff(const QString &sql) { inst.SQLArchivio(sql); }
    void sqlRif(const QString &sql) { SQLSuFile(rif, sql); }
    void entrambi(const QString &sql)
    {
        uff(sql);
        sqlRif(sql);
    }
    QList<QVariantList> righeUff(const QString &sql) { return LeggiRighe(inst.archivio, sql); }
    QList<QVariantList> righeRif(const QString &sql) { return LeggiRighe(rif, sql); }
    QVariant valoreUff(const QString &sql) { return LeggiValore(inst.archivio, sql); }

    // Moves every time written so far a day back, in both archives: what is
    // there now is older than the moment the tests analyse from.
    void invecchia()
    {
        for (const QString &file : {inst.archivio, rif}) {
            for (const char *t : kTriggerTempi)
                SQLSuFile(file, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(t)));
            for (const char *t : {"CLIENTI", "AGETEST", "AGERIG", "FATTURE", "FTPROF"})
                SQLSuFile(file, QStringLiteral("UPDATE %1 SET DATAORACREAZIONE=DATAORACREAZIONE-1, "
                                               "DATAORAULTIMAMODIFICA=DATAORAULTIMAMODIFICA-1")
                                    .arg(QLatin1String(t)));
            SQLSuFile(file, "UPDATE LOGAGENDA SET DATAORA=DATAORA-1");
            for (const char *t : kTriggerTempi)
                SQLSuFile(file, QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(t)));
        }
    }

    void metti(const QString &nome, const QString &testo)
    {
        uff("DELETE FROM TABX WHERE NOME='" + nome + "'");
        uff("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '" + nome + "', '" + testo +
            "')");
    }

    TSincroDatiForm *apri()
    {
        f = nullptr;
        EXPECT_EQ(ShowSincroDatiFormX(1, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TSincroDatiForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    void chiudi()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TSincroDatiForm *>(w) && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
    // Picks the reference archive through the button and the file dialog.
    void scegli(const QString &file)
    {
        copione->Modale("DialogDatabaseRif", [file](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(file);
            return int(mrOk);
        });
        QTest::mouseClick(f->ButtonDatabaseRif, Qt::LeftButton);
    }
    // The window on the reference archive, analysing from an hour ago.
    TSincroDatiForm *apriSuRif()
    {
        if (!apri())
            return nullptr;
        scegli(rif);
        const QDateTime momento = QDateTime::currentDateTime().addSecs(-3600);
        f->EditDataRif->setDate(momento.date());
        f->EditOraRif->setTime(momento.time());
        return f;
    }
    void analizza()
    {
        copione->MessaggioCon("Avviare l'analisi delle modifiche effettuate a partire dalle ", mrYes)
            .Messaggio("Analisi completata");
        QTest::mouseClick(f->ButtonAnalizza, Qt::LeftButton);
        VerificaCopione();
    }
    void sincronizza(const QString &esito = "Sincronizzazione completata")
    {
        copione->Messaggio("Effettuare la sincronizzazione?", mrYes).Messaggio(esito);
        QTest::mouseClick(f->ButtonSincronizza, Qt::LeftButton);
        VerificaCopione();
    }
    QStringList log() const { return f->MemoLog->toPlainText().split('\n'); }

    // A client as the tests need it: code, name, VAT number, fiscal code.
    static QString cliente(const QString &codice, const QString &ragsoc, const QString &pi, const QString &cf,
                           const QString &telefono = QString())
    {
        auto v = [](const QString &s) { return s.isNull() ? QStringLiteral("NULL") : "'" + s + "'"; };
        return "INSERT INTO CLIENTI (CODICE, RAGSOC, PI, CF, TELEFONO) VALUES (" + v(codice) + ", " + v(ragsoc) + ", " +
               v(pi) + ", " + v(cf) + ", " + v(telefono) + ")";
    }
};

} // namespace

// ---------------------------------------------------------------- the window

// The moment proposed by an empty main archive (now) and by a filled one (the
// earliest of the tables' latest times).
TEST_F(Recupero, MomentoPropostoSuArchivioVuotoEPieno)
{
    const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_NE(apri(), nullptr);
    const QDateTime proposto(f->EditDataRif->date(), f->EditOraRif->time());
    EXPECT_GE(proposto,
              QDateTime(prima.date(), QTime(prima.time().hour(), prima.time().minute(), prima.time().second())));
    EXPECT_LE(proposto, QDateTime::currentDateTime());
    EXPECT_TRUE(f->windowTitle().startsWith("Recupero dati - Utente: "));
    chiudi();

    for (const char *t : kTriggerTempi)
        uff(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(t)));
    uff("INSERT INTO FATTURE (ID, NFATTURA, DATAORACREAZIONE) VALUES (1, '1', '2026-03-10 10:00:00')");
    uff("INSERT INTO FATTURE (ID, NFATTURA, DATAORACREAZIONE) VALUES (2, '2', '2026-02-01 10:00:00')");
    uff("INSERT INTO CLIENTI (CODICE, DATAORACREAZIONE, DATAORAULTIMAMODIFICA) "
        "VALUES ('1', '2026-03-09 09:00:07', '2026-03-11 12:00:00')");
    uff("INSERT INTO AGETEST (ID, DATAORACREAZIONE) VALUES (1, '2026-03-12 08:00:00')");
    uff("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATAORACREAZIONE, DATAORAULTIMAMODIFICA) "
        "VALUES (1, '09:00', 0, '2026-03-12 08:00:00', '2026-03-13 08:00:00')");
    for (const char *t : kTriggerTempi)
        uff(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(t)));
    ASSERT_NE(apri(), nullptr);
    EXPECT_EQ(f->EditDataRif->date(), QDate(2026, 3, 9));
    EXPECT_EQ(f->EditOraRif->time(), QTime(9, 0, 7));
}

// A reference path that is gone is never laid down as an empty archive: the
// window says so and why, forgets the path and stores it empty on closing.
TEST_F(Recupero, RiferimentoMancanteSoloAperto)
{
    const QString perso = inst.host + "rif/perso.fdb";
    metti("DatabaseRifSincroDati", perso);
    copione->Messaggio("Impossibile connettersi al database di riferimento:\r\n" + perso + ": il file non esiste.");
    ASSERT_NE(apri(), nullptr);
    VerificaCopione();
    EXPECT_TRUE(f->EditDatabaseRif->text().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(perso));

    copione->Messaggio("Database di riferimento non connesso");
    QTest::mouseClick(f->ButtonAnalizza, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(f->ButtonAnalizza->text(), "&Analizza");
    EXPECT_FALSE(f->ButtonSincronizza->isEnabled());
    chiudi();
    // the setting is every workstation's: one that cannot reach the file leaves it as it was
    EXPECT_EQ(valoreUff("SELECT TESTO FROM TABX WHERE NOME='DatabaseRifSincroDati'").toString(), perso);
    EXPECT_FALSE(QFileInfo::exists(perso));
}

// The stored reference changes only when a file picked in the window
// connects: neither one out of reach at the opening (its server down for a
// moment, here the file moved away) nor a file refused by the engine empties
// it when the window closes.
TEST_F(Recupero, RiferimentoMemorizzatoCambiaSoloConUnaSceltaRiuscita)
{
    const QString via = inst.host + "rif/via.fdb";
    const QString rotto = inst.host + "rif/rotto.fdb";
    const QString nuovo = inst.host + "rif/nuovo.fdb";
    {
        QFile f(rotto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    Dimentica(rif);
    ASSERT_TRUE(QFile::copy(rif, nuovo));
    metti("DatabaseRifSincroDati", rif);
    auto memorizzato = [this] {
        return valoreUff("SELECT TESTO FROM TABX WHERE NOME='DatabaseRifSincroDati'").toString();
    };

    ASSERT_TRUE(QFile::rename(rif, via));
    copione->MessaggioCon("Impossibile connettersi al database di riferimento:\r\n" + rif + ": ");
    ASSERT_NE(apri(), nullptr);
    VerificaCopione();
    EXPECT_TRUE(f->EditDatabaseRif->text().isEmpty());
    chiudi();
    EXPECT_EQ(memorizzato(), rif);
    ASSERT_TRUE(QFile::rename(via, rif));

    ASSERT_NE(apri(), nullptr);
    EXPECT_TRUE(Parte<IBDatabase>(f, "DatabaseRif")->Connected());
    copione
        ->Modale("DialogDatabaseRif",
                 [rotto](QDialog *d) {
                     static_cast<QFileDialog *>(d)->selectFile(rotto);
                     return int(mrOk);
                 })
        .MessaggioCon("Impossibile connettersi al database di riferimento:\r\n" + rotto + ": ");
    QTest::mouseClick(f->ButtonDatabaseRif, Qt::LeftButton);
    VerificaCopione();
    EXPECT_TRUE(f->EditDatabaseRif->text().isEmpty());
    chiudi();
    EXPECT_EQ(memorizzato(), rif);

    ASSERT_NE(apri(), nullptr);
    scegli(nuovo);
    EXPECT_TRUE(Parte<IBDatabase>(f, "DatabaseRif")->Connected());
    chiudi();
    EXPECT_EQ(memorizzato(), nuovo);
    VerificaCopione();
}

// The archive chosen in the file dialog is connected, kept on closing and
// connected again at the next opening; the help, the states of the buttons.
TEST_F(Recupero, SceltaAiutoEStati)
{
    ASSERT_NE(apri(), nullptr);
    EXPECT_FALSE(f->ButtonSincronizza->isEnabled());
    EXPECT_FALSE(f->PanelCheckSincroClienti->isEnabled());
    EXPECT_TRUE(f->CheckSincroClienti->isChecked());
    EXPECT_FALSE(f->CheckEsponiLogAgenda->isChecked());
    scegli(rif);
    VerificaCopione();
    EXPECT_EQ(f->EditDatabaseRif->text(), rif);
    EXPECT_TRUE(Parte<IBDatabase>(f, "DatabaseRif")->Connected());

    copione->MessaggioCon("Elaborazione di recupero dati\r\rQuesta elaborazione controlla le modifiche avvenute nel "
                          "database di riferimento a partire da data e ora impostate.\rLe tabelle considerate sono:\r"
                          "- AGETEST e AGERIG (Schede agenda e appuntamenti)\r");
    QTest::mouseClick(f->ButtonHelp, Qt::LeftButton);
    ASSERT_EQ(copione->Mostrati().size(), 1);
    const QString aiuto = copione->Mostrati()[0];
    EXPECT_TRUE(aiuto.contains("in quanto il codice dell'anagrafica non costituisce un criterio valido di "
                               "corrispondenza.\r\rLa sincronizzazione integra"));
    EXPECT_TRUE(aiuto.endsWith("La spunta su \"Esponi dettagli azioni agenda\" influisce significativamente sulla "
                               "velocità delle elaborazioni (analisi e sincronizzazione)."));
    VerificaCopione();

    // a refused confirmation changes nothing; the agenda details ask with a warning
    f->CheckEsponiLogAgenda->setChecked(true);
    copione->MessaggioCon("Attenzione: l'opzione \"Esponi dettagli azioni agenda\" potrebbe aumentare", mrNo);
    QTest::mouseClick(f->ButtonAnalizza, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(f->ButtonAnalizza->text(), "&Analizza");
    EXPECT_TRUE(f->EditDataRif->isEnabled());

    analizza();
    if (qEnvironmentVariableIsSet("CURAVEL_SCHERMATE"))
        f->grab().save(qEnvironmentVariable("CURAVEL_SCHERMATE") + "/recupero.png");
    EXPECT_EQ(f->ButtonAnalizza->text(), "C&lear");
    EXPECT_TRUE(f->ButtonSincronizza->isEnabled());
    EXPECT_FALSE(f->EditDataRif->isEnabled());
    EXPECT_FALSE(f->EditOraRif->isEnabled());
    EXPECT_FALSE(f->CheckSincroFatture->isEnabled());
    copione->Messaggio("Nessuna sincronizzazione da effettuare");
    QTest::mouseClick(f->ButtonSincronizza, Qt::LeftButton);
    VerificaCopione();

    QTest::mouseClick(f->ButtonAnalizza, Qt::LeftButton);
    EXPECT_EQ(f->ButtonAnalizza->text(), "&Analizza");
    EXPECT_FALSE(f->ButtonSincronizza->isEnabled());
    EXPECT_TRUE(f->EditDataRif->isEnabled());
    EXPECT_TRUE(f->MemoLog->toPlainText().isEmpty());
    chiudi();

    EXPECT_EQ(valoreUff("SELECT TESTO FROM TABX WHERE NOME='DatabaseRifSincroDati'").toString(), rif);
    ASSERT_NE(apri(), nullptr);
    EXPECT_EQ(f->EditDatabaseRif->text(), rif);
    EXPECT_TRUE(Parte<IBDatabase>(f, "DatabaseRif")->Connected());
}

// One, two, five or six phases, by the two boxes, each announced in turn.
TEST_F(Recupero, FasiDellAnalisi)
{
    struct Caso {
        bool agenda, documenti;
        QStringList passi;
    };
    const QStringList documenti = {"Verifica presenza modifiche FATTURE", "Verifica presenza modifiche FATTUR2",
                                   "Verifica presenza modifiche PREFATT", "Verifica presenza modifiche FTPROF"};
    const Caso casi[] = {
        {false, false, {"Verifica presenza modifiche CLIENTI"}},
        {true, false, {"Verifica presenza modifiche AGERIG e AGETEST", "Verifica presenza modifiche CLIENTI"}},
        {false, true, documenti + QStringList{"Verifica presenza modifiche CLIENTI"}},
        {true, true,
         QStringList{"Verifica presenza modifiche AGERIG e AGETEST"} + documenti +
             QStringList{"Verifica presenza modifiche CLIENTI"}},
    };
    ASSERT_NE(apriSuRif(), nullptr);
    for (const Caso &c : casi) {
        f->CheckSincroAppuntamenti->setChecked(c.agenda);
        f->CheckSincroFatture->setChecked(c.documenti);
        analizza();
        const QStringList righe = log();
        QStringList passi;
        for (int i = 0; i + 1 < righe.size(); ++i)
            if (righe[i].startsWith("(Fase ")) {
                EXPECT_EQ(righe[i], QStringLiteral("(Fase %1 di %2)").arg(passi.size() + 1).arg(c.passi.size()));
                passi << righe[i + 1];
            }
        EXPECT_EQ(passi, c.passi);
        QTest::mouseClick(f->ButtonAnalizza, Qt::LeftButton); // C&lear
    }
}

// ---------------------------------------------------------------- clients

// VAT number before fiscal code, the lowest code among twins, unchanged
// twins mapped but not counted; the synchronisation writes the changed and
// the new clients (consecutive new codes), and maps the rest.
TEST_F(Recupero, ClientiAbbinatiEIntegrati)
{
    // the main archive's clients, and the same in the reference
    entrambi(cliente("0000003", "ROSSI MARIO", "11111111111", "RSSMRA"));
    entrambi(cliente("0000002", "ROSSI MARIO SRL", "11111111111", QString()));
    entrambi(cliente("0000004", "VERDI LUCA", QString(), "VRDLCU"));
    entrambi(cliente("0000005", "BIANCHI ANNA", "22222222222", "BNCNNA"));
    entrambi(cliente("0000006", "NERI PIA", QString(), "NREPIA", "0511"));
    invecchia();
    // the work on the reference archive
    sqlRif("UPDATE CLIENTI SET TELEFONO='333' WHERE CODICE='0000003'");   // by VAT number: 0000002
    sqlRif("UPDATE CLIENTI SET PI='99999999999' WHERE CODICE='0000004'"); // no VAT match, fiscal code: 0000004
    sqlRif(cliente("R1", "BIANCHI A.", "22222222222", "VRDLCU"));         // VAT number wins: 0000005
    sqlRif("UPDATE CLIENTI SET TELEFONO='0512' WHERE CODICE='0000006'");  // changed, then back:
    sqlRif("UPDATE CLIENTI SET TELEFONO='0511' WHERE CODICE='0000006'");  // an unchanged twin
    sqlRif(cliente("R2", "SENZA CODICI", QString(), QString()));
    sqlRif(cliente("R3", "NUOVO UNO", QString(), "NVOUNO"));
    sqlRif(cliente("R4", "NUOVO DUE", "44444444444", QString()));
    ASSERT_NE(apriSuRif(), nullptr);
    f->CheckSincroAppuntamenti->setChecked(false);
    f->CheckSincroFatture->setChecked(false);
    analizza();

    struct Atteso {
        const char *rif, *uff;
        bool modificato, nuovo;
    };
    const Atteso attesi[] = {
        {"0000003", "0000002", true, false},
        {"0000004", "0000004", true, false},
        {"0000006", "0000006", false, false},
        {"R1", "0000005", true, false},
        {"R3", "", false, true},
        {"R4", "", false, true},
    };
    ASSERT_EQ(f->MappaClienti.size(), std::size(attesi));
    for (size_t i = 0; i < std::size(attesi); ++i) {
        EXPECT_EQ(f->MappaClienti[i].CodiceRif, attesi[i].rif);
        EXPECT_EQ(f->MappaClienti[i].CodiceUff, attesi[i].uff) << attesi[i].rif;
        EXPECT_EQ(f->MappaClienti[i].Modificato, attesi[i].modificato) << attesi[i].rif;
        EXPECT_EQ(f->MappaClienti[i].Nuovo, attesi[i].nuovo) << attesi[i].rif;
    }
    const QStringList righe = log();
    EXPECT_TRUE(righe.contains("Cliente R2 (SENZA CODICI) escluso dal monitoraggio perché sprovvisto di CF e PI"));
    EXPECT_TRUE(righe.contains("Totale clienti aggiunti/modificati: 5"));
    EXPECT_EQ(righe.filter(": Modifica cliente ").size(), 3);
    EXPECT_EQ(righe.filter(": Inserimento cliente R").size(), 2);

    sincronizza();
    EXPECT_EQ(log().mid(0, 2), (QStringList{"(Fase 1 di 1)", "Sincronizzazione e/o mappatura CLIENTI"}));
    EXPECT_TRUE(log().contains("Totale clienti integrati: 5"));
    EXPECT_TRUE(log().contains("Inserito il cliente R3 (NUOVO UNO)"));
    EXPECT_TRUE(log().contains("Modificato il cliente 0000003 (ROSSI MARIO)"));
    EXPECT_FALSE(f->ButtonSincronizza->isEnabled());
    // the reference wins in every column it holds
    EXPECT_EQ(righeUff("SELECT RAGSOC, PI, CF, TELEFONO FROM CLIENTI WHERE CODICE='0000002'"),
              (QList<QVariantList>{{"ROSSI MARIO", "11111111111", "RSSMRA", "333"}}));
    EXPECT_EQ(righeUff("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000005'"), (QList<QVariantList>{{"BIANCHI A."}}));
    EXPECT_EQ(righeUff("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000003'"), (QList<QVariantList>{{"ROSSI MARIO"}}));
    // two new clients, two consecutive codes after the highest
    EXPECT_EQ(righeUff("SELECT CODICE, RAGSOC FROM CLIENTI WHERE CODICE>'0000006' ORDER BY CODICE"),
              (QList<QVariantList>{{"0000007", "NUOVO UNO"}, {"0000008", "NUOVO DUE"}}));
    EXPECT_EQ(f->MappaClienti[4].CodiceUff, "0000007");
    EXPECT_EQ(f->MappaClienti[5].CodiceUff, "0000008");
    EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM CLIENTI WHERE RAGSOC='SENZA CODICI'").toInt(), 0);
}

// A column the reference archive lacks (an older schema, a column the main
// archive added later) keeps the main archive's value on a changed client.
TEST_F(Recupero, ColonnaAssenteNelRiferimentoConservata)
{
    entrambi(cliente("0000001", "ROSSI MARIO", "11111111111", QString()));
    uff("ALTER TABLE CLIENTI ADD PROFESSIONE VARCHAR(64)");
    uff("UPDATE CLIENTI SET PROFESSIONE='MEDICO', EMAIL='a@b.it' WHERE CODICE='0000001'");
    sqlRif("UPDATE CLIENTI SET EMAIL='a@b.it' WHERE CODICE='0000001'");
    invecchia();
    sqlRif("UPDATE CLIENTI SET TELEFONO='051' WHERE CODICE='0000001'");
    ASSERT_NE(apriSuRif(), nullptr);
    f->CheckSincroAppuntamenti->setChecked(false);
    f->CheckSincroFatture->setChecked(false);
    analizza();
    ASSERT_EQ(f->MappaClienti.size(), 1u);
    EXPECT_TRUE(f->MappaClienti[0].Modificato);
    sincronizza();
    EXPECT_EQ(righeUff("SELECT TELEFONO, EMAIL, PROFESSIONE FROM CLIENTI WHERE CODICE='0000001'"),
              (QList<QVariantList>{{"051", "a@b.it", "MEDICO"}}));
}

// ---------------------------------------------------------------- agenda

namespace {

// Two sheets of P1 in both archives (main 11 and 13, reference 1 and 3)
// with their rows; the main archive's sheet counter at 100.
class RecuperoAgenda : public Recupero {
protected:
    void schede()
    {
        uff("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (11, '2026-05-04', 'P1')");
        uff("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (13, '2026-05-05', 'P1')");
        sqlRif("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, '2026-05-04', 'P1')");
        sqlRif("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (3, '2026-05-05', 'P1')");
        for (const char *ora : {"08:00", "09:00", "10:00"}) {
            uff(QStringLiteral(
                    "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (11, '%1', 0, '2026-05-04')")
                    .arg(QLatin1String(ora)));
            sqlRif(QStringLiteral(
                       "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '%1', 0, '2026-05-04')")
                       .arg(QLatin1String(ora)));
        }
        uff("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (13, '09:00', 0, '2026-05-05')");
        sqlRif("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (3, '09:00', 0, '2026-05-05')");
        uff("SET GENERATOR IDAGETESTCOUNTER TO 100");
        sqlRif("SET GENERATOR IDAGETESTCOUNTER TO 3");
    }
    QList<QVariantList> righe(int scheda)
    {
        return righeUff(QStringLiteral("SELECT ORA, CODICECLIENTE, NOTE, PROGRESSIVO FROM AGERIG WHERE IDSCHEDA=%1 "
                                       "ORDER BY ORA")
                            .arg(scheda));
    }
    int pendenti()
    {
        return ContaRighe(rif,
                          "SELECT * FROM LOGAGENDA WHERE COALESCE(ELABORATO,0)=0 AND DATAORA>CURRENT_TIMESTAMP-0.5");
    }
};

} // namespace

// NUOVO then MODIFICA in order, a sheet made once for two new rows, an
// ELIMINA of a row the main archive lacks left pending, a client translated
// to its new code and one that cannot be, renumbering of the sheets that got
// new rows only.
TEST_F(RecuperoAgenda, RiproduzioneDelLog)
{
    schede();
    uff("UPDATE AGERIG SET NOTE='solo qui' WHERE IDSCHEDA=11 AND ORA='10:00'");
    invecchia();
    metti("AppNum", "1");
    uff("DELETE FROM AGERIG WHERE IDSCHEDA=11 AND ORA='08:00'");
    sqlRif(cliente("R3", "NUOVO UNO", QString(), "NVOUNO"));
    sqlRif(cliente("R2", "SENZA CODICI", QString(), QString()));
    sqlRif("UPDATE AGERIG SET CODICECLIENTE='R3', COGNOMENOME='NUOVO UNO' WHERE IDSCHEDA=1 AND ORA='09:00'");
    sqlRif("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE) VALUES (1, '11:00', 0, '2026-05-04', "
           "'R3')");
    sqlRif("UPDATE AGERIG SET ORA='11:30', NOTE='spostato' WHERE IDSCHEDA=1 AND ORA='11:00'");
    sqlRif("DELETE FROM AGERIG WHERE IDSCHEDA=1 AND ORA='08:00'");
    sqlRif("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (2, '2026-05-06', 'P2')");
    sqlRif("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (2, '09:30', 1, '2026-05-06')");
    sqlRif("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (2, '09:00', 1, '2026-05-06')");
    sqlRif("UPDATE AGERIG SET NOTE='nota' WHERE IDSCHEDA=3 AND ORA='09:00'");
    sqlRif("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE) VALUES (1, '12:00', 0, '2026-05-04', "
           "'R2')");
    ASSERT_EQ(pendenti(), 8);

    ASSERT_NE(apriSuRif(), nullptr);
    f->CheckSincroFatture->setChecked(false);
    f->CheckEsponiLogAgenda->setChecked(true);
    copione->MessaggioCon("Attenzione: l'opzione \"Esponi dettagli azioni agenda\"", mrYes)
        .Messaggio("Analisi completata");
    QTest::mouseClick(f->ButtonAnalizza, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(f->TotaleRecordAgenda, 8);
    QStringList righeLog = log();
    EXPECT_EQ(
        righeLog.filter(": Inserimento record nella griglia oraria di P1, data 04/05/2026, ore 11:00:00, stanza 0")
            .size(),
        1);
    EXPECT_EQ(
        righeLog.filter(": Modifica record nella griglia oraria di P1, data 04/05/2026, ore 11:00:00, stanza 0").size(),
        1);
    EXPECT_EQ(
        righeLog.filter(": Eliminazione record dalla griglia oraria di P1, data 04/05/2026, ore 08:00:00, stanza 0")
            .size(),
        1);
    EXPECT_TRUE(righeLog.contains("Totale record agenda inseriti/modificati/eliminati: 8"));
    ASSERT_EQ(f->MappaClienti.size(), 1u);
    EXPECT_TRUE(f->MappaClienti[0].Nuovo);

    copione
        ->Messaggio("Effettuare la sincronizzazione?\rAttenzione: l'opzione \"Esponi dettagli azioni agenda\" potrebbe "
                    "aumentare significativamente il tempo di elaborazione.",
                    mrYes)
        .Messaggio("Sincronizzazione completata");
    QTest::mouseClick(f->ButtonSincronizza, Qt::LeftButton);
    VerificaCopione();
    righeLog = log();
    EXPECT_EQ(righeLog.mid(0, 2), (QStringList{"(Fase 1 di 2)", "Sincronizzazione e/o mappatura CLIENTI"}));
    EXPECT_TRUE(righeLog.contains("(Fase 2 di 2)"));
    EXPECT_TRUE(righeLog.contains("Anomalia: non trovato il record nella griglia oraria di P1, data 04/05/2026, ore "
                                  "08:00:00, stanza 0 da eliminare"));
    EXPECT_TRUE(
        righeLog.contains("Impossibile assegnare correttamente il codice cliente al record nella griglia oraria "
                          "di P1, data 04/05/2026, ore 12:00:00, stanza 0"));
    EXPECT_TRUE(
        righeLog.contains("Inserito il record nella griglia oraria di P1 il 04/05/2026, ore 11:00:00, stanza 0"));
    EXPECT_TRUE(
        righeLog.contains("Modificato record nella griglia oraria di P1 il 04/05/2026, ore 11:00:00, stanza 0"));
    EXPECT_TRUE(righeLog.contains("Totale record agenda inseriti/modificati/eliminati: 7"));
    EXPECT_TRUE(righeLog.contains("Rinumerazione appuntamenti"));

    // the changes replayed on the main archive's sheet, the new rows numbered
    const QVariant nessuno;
    EXPECT_EQ(righe(11), (QList<QVariantList>{{QTime(9, 0), "0000001", nessuno, 1},
                                              {QTime(10, 0), nessuno, "solo qui", 2},
                                              {QTime(11, 30), "0000001", "spostato", 3},
                                              {QTime(12, 0), nessuno, nessuno, 4}}));
    // one sheet made for the new professional's day, from the main archive's counter
    EXPECT_EQ(righeUff("SELECT ID FROM AGETEST WHERE DATA='2026-05-06' AND CODICEPROFESSIONISTA='P2'"),
              (QList<QVariantList>{{101}}));
    EXPECT_EQ(righe(101),
              (QList<QVariantList>{{QTime(9, 0), nessuno, nessuno, 1}, {QTime(9, 30), nessuno, nessuno, 2}}));
    // a sheet with a change only keeps its numbers
    EXPECT_EQ(righe(13), (QList<QVariantList>{{QTime(9, 0), nessuno, "nota", nessuno}}));
    EXPECT_EQ(valoreUff("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000001'").toString(), "NUOVO UNO");

    // marked, but the anomaly: the next analysis offers it again
    EXPECT_EQ(pendenti(), 1);
    EXPECT_EQ(ContaRighe(rif, "SELECT * FROM LOGAGENDA WHERE ELABORATO=1"), 7);
    QTest::mouseClick(f->ButtonAnalizza, Qt::LeftButton); // C&lear
    f->CheckEsponiLogAgenda->setChecked(false);
    analizza();
    EXPECT_EQ(f->TotaleRecordAgenda, 1);
}

// Without AppNum no sheet is renumbered.
TEST_F(RecuperoAgenda, SenzaNumerazioneNessunaRinumerazione)
{
    schede();
    invecchia();
    sqlRif("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '11:00', 0, '2026-05-04')");
    ASSERT_NE(apriSuRif(), nullptr);
    f->CheckSincroFatture->setChecked(false);
    analizza();
    sincronizza();
    EXPECT_FALSE(log().contains("Rinumerazione appuntamenti"));
    EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM AGERIG WHERE IDSCHEDA=11 AND PROGRESSIVO IS NOT NULL").toInt(), 0);
    EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM AGERIG WHERE IDSCHEDA=11").toInt(), 4);
}

// ---------------------------------------------------------------- failures

// A failing statement of the last phase, a row a second workstation holds,
// a change onto an occupied time: the log tells the statement, both archives
// stay as they were, the findings stay for a second try, which then succeeds.
TEST_F(RecuperoAgenda, FallimentoLasciaEntrambiGliArchivi)
{
    schede();
    invecchia();
    // the documents: the number 7 of 2026 the main archive gave to another document
    uff("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, ANNONUMERO) VALUES (1, '2026-05-01', '7', 2026)");
    uff("SET GENERATOR IDFATTURECOUNTER TO 10");
    sqlRif(cliente("R3", "NUOVO UNO", QString(), "NVOUNO"));
    sqlRif("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE) VALUES (1, '11:00', 0, '2026-05-04', "
           "'R3')");
    sqlRif("UPDATE AGERIG SET NOTE='cambiata' WHERE IDSCHEDA=1 AND ORA='09:00'");
    sqlRif("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, ANNONUMERO, CODICECLIENTE) VALUES (5, '2026-05-04', '7', "
           "2026, 'R3')");
    sqlRif("INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE, IMPORTO) VALUES (5, 1, 'VISITA', 80.50)");
    sqlRif("INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE, IMPORTO) VALUES (5, 2, 'ESAME', 19.25)");
    ASSERT_NE(apriSuRif(), nullptr);
    analizza();
    ASSERT_EQ(f->IdFattureMancanti, std::vector<qint32>{5});
    const int pendentiPrima = pendenti();
    ASSERT_EQ(pendentiPrima, 2);
    auto invariati = [&] {
        EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM CLIENTI").toInt(), 0);
        EXPECT_EQ(righe(11), (QList<QVariantList>{{QTime(8, 0), QVariant(), QVariant(), QVariant()},
                                                  {QTime(9, 0), QVariant(), QVariant(), QVariant()},
                                                  {QTime(10, 0), QVariant(), QVariant(), QVariant()}}));
        EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM FATTURE").toInt(), 1);
        EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM RIGHE").toInt(), 0);
        EXPECT_EQ(pendenti(), pendentiPrima);
        EXPECT_TRUE(f->ButtonSincronizza->isEnabled());
        ASSERT_EQ(f->MappaClienti.size(), 1u);
        EXPECT_TRUE(f->MappaClienti[0].CodiceUff.isEmpty());
        EXPECT_EQ(f->IdFattureMancanti, std::vector<qint32>{5});
    };

    sincronizza("Elaborazione interrotta");
    QStringList righeLog = log();
    int errore = int(righeLog.indexOf("Errore SQL:"));
    ASSERT_GE(errore, 0);
    EXPECT_TRUE(righeLog[errore + 1].contains("FATTURE_NUMERO_UNICO")) << righeLog[errore + 1].toStdString();
    EXPECT_GT(righeLog.indexOf("INSERT INTO FATTURE(", errore), errore);
    EXPECT_TRUE(righeLog.contains("(Fase 3 di 3)"));
    invariati();

    // a second workstation holds a row the agenda phase changes
    uff("DELETE FROM FATTURE");
    {
        LockEsterno altro(inst.archivio, "UPDATE AGERIG SET ORA=ORA WHERE IDSCHEDA=11 AND ORA='09:00'");
        sincronizza("Elaborazione interrotta");
        righeLog = log();
        errore = int(righeLog.indexOf("Errore SQL:"));
        ASSERT_GE(errore, 0);
        EXPECT_GT(righeLog.indexOf("UPDATE AGERIG SET", errore), errore);
        EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM FATTURE").toInt(), 0);
        EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM CLIENTI").toInt(), 0);
        EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM AGERIG WHERE IDSCHEDA=11").toInt(), 3);
        EXPECT_EQ(pendenti(), pendentiPrima);
        EXPECT_TRUE(f->ButtonSincronizza->isEnabled());
    }

    // the holder gone, the same findings go through
    sincronizza();
    EXPECT_EQ(pendenti(), 0);
    EXPECT_EQ(valoreUff("SELECT CODICE FROM CLIENTI").toString(), "0000001");
    EXPECT_EQ(righeUff("SELECT NOTE, CODICECLIENTE FROM AGERIG WHERE IDSCHEDA=11 AND ORA>='09:00' ORDER BY ORA"),
              (QList<QVariantList>{{"cambiata", QVariant()}, {QVariant(), QVariant()}, {QVariant(), "0000001"}}));
    const QList<QVariantList> documento = righeUff("SELECT ID, DATAFATTURA, NFATTURA, CODICECLIENTE FROM FATTURE");
    ASSERT_EQ(documento.size(), 1);
    EXPECT_GT(documento[0][0].toInt(), 10);
    EXPECT_EQ(documento[0].mid(1), (QVariantList{QDate(2026, 5, 4), "7", "0000001"}));
    EXPECT_EQ(righeUff(QStringLiteral("SELECT NRIGA, DESCRIZIONE, CAST(IMPORTO*100 AS INTEGER) FROM RIGHE WHERE "
                                      "IDFATTURA=%1 ORDER BY NRIGA")
                           .arg(documento[0][0].toInt())),
              (QList<QVariantList>{{1, "VISITA", 8050}, {2, "ESAME", 1925}}));
}

// A change that moves a row onto a time the main archive's sheet already
// holds breaks the row key: the run stops and writes nothing.
TEST_F(RecuperoAgenda, ModificaSuPostoOccupato)
{
    schede();
    invecchia();
    uff("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (11, '12:00', 0, '2026-05-04')");
    sqlRif("UPDATE AGERIG SET ORA='12:00' WHERE IDSCHEDA=1 AND ORA='09:00'");
    ASSERT_NE(apriSuRif(), nullptr);
    f->CheckSincroFatture->setChecked(false);
    analizza();
    sincronizza("Elaborazione interrotta");
    const QStringList righeLog = log();
    const int errore = int(righeLog.indexOf("Errore SQL:"));
    ASSERT_GE(errore, 0);
    EXPECT_GT(righeLog.indexOf("UPDATE AGERIG SET", errore), errore);
    EXPECT_EQ(valoreUff("SELECT COUNT(*) FROM AGERIG WHERE IDSCHEDA=11 AND ORA IN ('09:00', '12:00')").toInt(), 2);
    EXPECT_EQ(pendenti(), 1);
    EXPECT_TRUE(f->ButtonSincronizza->isEnabled());
}

// A reference archive of another schema: what it lacks for the steps chosen
// is named before any step runs, and there is nothing to synchronise.
TEST_F(Recupero, RiferimentoDiAltroSchema)
{
    sqlRif("DROP TRIGGER AGERIG_LOG");
    sqlRif("DROP TRIGGER AGERIG_BU");
    sqlRif("DROP TABLE LOGAGENDA");
    sqlRif("DROP TRIGGER FTPROF_BU");
    sqlRif("DROP INDEX FTPROF_CLIENTE");
    sqlRif("DROP INDEX FTPROF_CLIENTE_ID");
    sqlRif("DROP INDEX FTPROF_CLIENTE_ID_DISCENDENTE");
    sqlRif("ALTER TABLE FTPROF DROP CODICECLIENTE");
    sqlRif("DROP TABLE RFTPROF");
    ASSERT_NE(apriSuRif(), nullptr);
    const QString avviso = "Il database di riferimento non contiene: tabella LOGAGENDA, colonna FTPROF.CODICECLIENTE, "
                           "tabella RFTPROF\r"
                           "Analisi non possibile: nessuna sincronizzazione da effettuare";
    copione->Messaggio(avviso);
    QTest::mouseClick(f->ButtonAnalizza, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(log().mid(0, 2), (QStringList{"Il database di riferimento non contiene: tabella LOGAGENDA, colonna "
                                            "FTPROF.CODICECLIENTE, tabella RFTPROF",
                                            "Analisi non possibile: nessuna sincronizzazione da effettuare"}));
    EXPECT_EQ(f->ButtonAnalizza->text(), "&Analizza");
    EXPECT_FALSE(f->ButtonSincronizza->isEnabled());
    EXPECT_TRUE(f->CheckSincroAppuntamenti->isEnabled());

    // without the agenda and the documents, the clients alone are analysed
    f->CheckSincroAppuntamenti->setChecked(false);
    f->CheckSincroFatture->setChecked(false);
    analizza();
    EXPECT_EQ(log().mid(0, 2), (QStringList{"(Fase 1 di 1)", "Verifica presenza modifiche CLIENTI"}));
    EXPECT_TRUE(f->ButtonSincronizza->isEnabled());
}

// ---------------------------------------------------------------- documents

// Documents found by date and number together: one the main archive lacks is
// copied under a new identifier with its rows in order and its client
// translated; one with the same date and number is not, whatever it holds;
// a document without client stands for one empty client in the analysis.
TEST_F(Recupero, DocumentiMancantiCopiati)
{
    entrambi(cliente("0000001", "ROSSI MARIO", "11111111111", QString()));
    entrambi("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE) VALUES (1, '2026-05-01', '1', '0000001')");
    uff("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (2, '2025-06-01', '2')");
    invecchia();
    uff("SET GENERATOR IDFATTURECOUNTER TO 50");
    uff("SET GENERATOR IDFTPROFCOUNTER TO 70");
    sqlRif("UPDATE FATTURE SET TOTALEFATTURA=99 WHERE ID=1"); // made before the moment: not reported
    sqlRif("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TOTALEFATTURA) "
           "VALUES (7, '2026-05-02', '2', '0000001', 120.35)");
    for (int r : {3, 1, 2})
        sqlRif(QStringLiteral("INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE, PREZZOUNITARIO) "
                              "VALUES (7, %1, 'RIGA %1', %1.1234)")
                   .arg(r));
    sqlRif("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TOTALEFATTURA) VALUES (8, '2026-05-01', '1', 5)");
    sqlRif("INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA) VALUES (3, '2026-05-03', '1')");
    sqlRif("INSERT INTO RFTPROF (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (3, 1, 'ONORARIO')");
    ASSERT_NE(apriSuRif(), nullptr);
    f->CheckSincroAppuntamenti->setChecked(false);
    analizza();
    EXPECT_EQ(f->IdFattureMancanti, std::vector<qint32>{7});
    EXPECT_EQ(f->IdFtProfMancanti, std::vector<qint32>{3});
    EXPECT_TRUE(f->IdFattur2Mancanti.empty());
    QStringList righeLog = log();
    EXPECT_EQ(righeLog.filter(": Inserimento documento linea FATTURE, n° 2 del 02/05/2026").size(), 1);
    EXPECT_TRUE(righeLog.contains("Totale documenti aggiunti linea FATTURE: 1"));
    EXPECT_TRUE(righeLog.contains("Totale documenti aggiunti linea FATTUR2: 0"));
    EXPECT_TRUE(righeLog.contains("Cliente  () escluso dal monitoraggio perché sprovvisto di CF e PI"));
    ASSERT_EQ(f->MappaClienti.size(), 1u);
    EXPECT_EQ(f->MappaClienti[0].CodiceUff, "0000001");
    EXPECT_FALSE(f->MappaClienti[0].Modificato);
    EXPECT_TRUE(righeLog.contains("Totale clienti aggiunti/modificati: 0"));

    sincronizza();
    righeLog = log();
    EXPECT_TRUE(righeLog.contains("(Fase 3 di 3)"));
    EXPECT_FALSE(righeLog.filter("Totale clienti integrati").size());
    EXPECT_TRUE(righeLog.contains("Inserito documento linea FATTURE n° 2 del 02/05/2026"));
    EXPECT_TRUE(righeLog.contains("Totale documenti aggiunti linea FTPROF: 1"));
    EXPECT_EQ(
        righeUff("SELECT ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CAST(TOTALEFATTURA*100 AS INTEGER) FROM FATTURE "
                 "ORDER BY ID"),
        (QList<QVariantList>{{1, QDate(2026, 5, 1), "1", "0000001", QVariant()},
                             {2, QDate(2025, 6, 1), "2", QVariant(), QVariant()},
                             {51, QDate(2026, 5, 2), "2", "0000001", 12035}}));
    EXPECT_EQ(
        righeUff(
            "SELECT IDFATTURA, NRIGA, DESCRIZIONE, CAST(PREZZOUNITARIO*10000 AS INTEGER) FROM RIGHE ORDER BY NRIGA"),
        (QList<QVariantList>{{51, 1, "RIGA 1", 11234}, {51, 2, "RIGA 2", 21234}, {51, 3, "RIGA 3", 31234}}));
    EXPECT_EQ(righeUff("SELECT F.ID, F.CODICECLIENTE, R.DESCRIZIONE FROM FTPROF F JOIN RFTPROF R ON R.IDFATTURA=F.ID"),
              (QList<QVariantList>{{71, QVariant(), "ONORARIO"}}));
}

// Thousands of missing documents: their identifiers travel bound, a batch at
// a time, and the copies keep the order of date and number.
TEST_F(Recupero, MoltiDocumentiInLotti)
{
    sqlRif("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3500) DO BEGIN "
           "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (:I + 1000, DATEADD(MOD(:I * 7, 300) DAY TO DATE "
           "'2026-01-01'), LPAD(:I, 5, '0')); I = I + 1; END END");
    ASSERT_NE(apriSuRif(), nullptr);
    f->CheckSincroAppuntamenti->setChecked(false);
    f->CheckEsponiLogFatture->setChecked(false);
    analizza();
    ASSERT_EQ(f->IdFattureMancanti.size(), 3500u);
    sincronizza();
    EXPECT_TRUE(log().contains("Totale documenti aggiunti linea FATTURE: 3500"));
    QStringList attesi, copiati;
    for (const QVariantList &r : righeRif("SELECT NFATTURA FROM FATTURE ORDER BY DATAFATTURA, NFATTURA"))
        attesi << r[0].toString();
    for (const QVariantList &r : righeUff("SELECT NFATTURA FROM FATTURE ORDER BY ID"))
        copiati << r[0].toString();
    EXPECT_EQ(copiati, attesi);
}

// A main archive whose highest client code is no number gives no new code:
// the run stops instead of writing a client under an empty code.
TEST_F(Recupero, CodiceNuovoImpossibileFermaLaSincronizzazione)
{
    uff(cliente("ZZZ", "CODICE A MANO", QString(), "ZZZCF"));
    sqlRif(cliente("R3", "NUOVO UNO", QString(), "NVOUNO"));
    ASSERT_NE(apriSuRif(), nullptr);
    f->CheckSincroAppuntamenti->setChecked(false);
    f->CheckSincroFatture->setChecked(false);
    analizza();
    ASSERT_EQ(f->MappaClienti.size(), 1u);
    copione->Messaggio("Effettuare la sincronizzazione?", mrYes)
        .Messaggio("Problemi nell'autoincremento codice")
        .Messaggio("Elaborazione interrotta");
    QTest::mouseClick(f->ButtonSincronizza, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(righeUff("SELECT CODICE FROM CLIENTI"), (QList<QVariantList>{{"ZZZ"}}));
    EXPECT_TRUE(f->ButtonSincronizza->isEnabled());
}
