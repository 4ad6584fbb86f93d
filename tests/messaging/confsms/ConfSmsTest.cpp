// "Configurazione sms", driven as the operator does: opened by its exported
// entry, the 25 keys loaded into their controls and saved back from them in
// their columns, the radio groups and switches as stored, a save that another
// workstation stops halfway, the connection test with the values on screen
// against the test FTP server, the curl folder through the folder chooser,
// the pages' buttons and help texts.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../messaggi/Servizi.h"
#include "Installazione.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "messaging/ConfSmsForm.h"
#include "messaging/QelWebForm.h"
#include "platform/IniFile.h"
#include "settings/SelDirForm.h"

extern "C" int ShowConfSmsFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Acuto(QChar(0x00B4));

// One key: its column, the stored value and the control's object name.
struct Voce {
    const char *nome;
    bool memo;
    QString valore;
};

// Every key with a value of its own; the three switches and the two radio
// groups are checked apart.
const QList<Voce> &Voci()
{
    static const QList<Voce> v = {
        {"MittenteSMS", false, "studio@esempio.it"},
        {"OggettoSMS", false, "Promemoria"},
        {"PrefissoSMS", false, "+39"},
        {"SuffissoHostingSMS", false, "studio"},
        {"DestinazFileSMS", true, "/sms/in"},
        {"AcqFileSMS", true, "www.esempio.it/acq.php"},
        {"PercorsoFileDestSMS", true, "/tmp/destinazione"},
        {"DirectoryEsportazioneSMS", true, "/tmp/esporta/"},
        {"TestoSMS", true, "Gentile RAGSOC, l" + Acuto + "appuntamento è il DATAAPPUNTAMENTO"},
        {"SingoloSMS", true, "Studio Rossi: "},
        {"TestoRichiamiSMS", true, "Visita NOMEVISITA con NOMEPROFESSIONISTA"},
        {"NomeMittenteSMS", false, "Studio D" + Acuto + "Amico"},
        {"PercorsoCurlSMS", false, "/usr/bin/"},
        {"AuthKeySMS", false, "chiave"},
        {"AuthSecretSMS", false, "segreto"},
        {"HostHttpFTP", false, "www.esempio.it"},
        {"HostFTP", false, "ftp.esempio.it"},
        {"UserFTP", false, "studio"},
        {"PwdFTP", false, "S3greta"},
        {"DirFTP", false, "/www"},
        {"WwwDirFTP", false, "/"},
    };
    return v;
}

class ConfSms : public ConContesto {
protected:
    TConfSmsForm *f = nullptr;

    void TearDown() override
    {
        if (f)
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConContesto::TearDown();
    }
    // The keys written straight into TABX, as another installation left them.
    void memorizza(const QList<Voce> &voci, const QString &tipoInvio, const QString &tipoFTP, const QString &passivo,
                   const QString &php)
    {
        int codice = 900;
        for (const Voce &v : voci)
            inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, %1) VALUES (%2, '%3', '%4')")
                                 .arg(v.memo ? "MEMO" : "TESTO")
                                 .arg(codice++)
                                 .arg(v.nome, v.valore));
        const QStringList altri[] = {
            {"TipoInvioSMS", tipoInvio}, {"TipoFTP", tipoFTP}, {"PassivoFTP", passivo}, {"AbilitaPHPFTP", php}};
        for (const QStringList &a : altri)
            inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                                 .arg(codice++)
                                 .arg(a[0], a[1]));
    }
    // Opened by its entry, as the host does.
    void apri()
    {
        ASSERT_EQ(ShowConfSmsFormX(1, 1), 0);
        f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<TConfSmsForm *>(w); c && c->isVisible())
                f = c;
        ASSERT_NE(f, nullptr);
        QApplication::setActiveWindow(f);
    }
    QLineEdit *edit(const char *nome) const { return f->findChild<QLineEdit *>(QStringLiteral("Edit") + nome); }
    QVariant valore(const QString &nome, bool memo)
    {
        // a password is kept out of the archive: as the store gives it to its readers
        if (Impostazione::Cerca(nome)->ambito == AmbitoImpostazione::Riservata) {
            TTabXForm t(nullptr, 0);
            t.SetUserPerNum(1);
            t.Inserisci("PLX", ChiaveContesto::Archivio, "", inst.archivio, "", "", "", "", "1");
            EXPECT_TRUE(t.ConnettiDatabase1(ChiaveContesto::Archivio));
            return memo ? QVariant() : QVariant(Impostazione::TestoDi(&t, nome));
        }
        return LeggiValore(inst.archivio, QStringLiteral("SELECT %1 FROM TABX WHERE NOME='%2' AND UTENTE IS NULL")
                                              .arg(memo ? "MEMO" : "TESTO", nome));
    }
    QString memorizzato(const QString &nome, bool memo) { return valore(nome, memo).toString(); }
    // The page that holds a field brought forward, as the operator would.
    void mostra(QWidget *w)
    {
        for (QWidget *p = w; p && p != f; p = p->parentWidget())
            if (auto *s = qobject_cast<QStackedWidget *>(p->parentWidget()))
                s->setCurrentWidget(p);
    }
    // The window's "Ok": true when it closed.
    bool ok()
    {
        f->ButtonOk->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (TFormCuravel::Vive() == 0) {
            f = nullptr;
            return true;
        }
        return false;
    }
};

} // namespace

// The entry opens the window modeless with its caption on the first page;
// every key shows as stored ("´" included), the secret and the password
// masked; the inner page follows the way.
TEST_F(ConfSms, CaricaOgniChiaveComeMemorizzata)
{
    memorizza(Voci(), "HTTP", "1", "1", "1");
    apri();
    EXPECT_FALSE(f->isModal());
    EXPECT_TRUE(f->AperturaAutonoma);
    EXPECT_TRUE(f->windowTitle().startsWith("Configurazione sms - Utente: ")) << f->windowTitle().toStdString();
    EXPECT_TRUE(f->windowTitle().endsWith(" - Ditta: " + inst.ditta)) << f->windowTitle().toStdString();
    EXPECT_EQ(f->NotebookConfSms->currentIndex(), 0);
    for (const Voce &v : Voci()) {
        ASSERT_NE(edit(v.nome), nullptr) << v.nome;
        EXPECT_EQ(edit(v.nome)->text(), v.valore) << v.nome;
    }
    for (const char *segreto : {"AuthSecretSMS", "PwdFTP"})
        EXPECT_EQ(edit(segreto)->echoMode(), QLineEdit::Password) << segreto;
    EXPECT_EQ(edit("AuthKeySMS")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(f->RadioTipoInvioSMS->ItemIndex(), 1);
    EXPECT_EQ(f->NotebookTipoInvio->currentWidget()->objectName(), "PaginaHttp");
    EXPECT_EQ(f->RadioTipoFTP->ItemIndex(), 1);
    EXPECT_TRUE(f->CheckPassivoFTP->isChecked());
    EXPECT_TRUE(f->CheckAbilitaPHPFTP->isChecked());
    // the way chosen by the operator turns the inner page
    f->RadioTipoInvioSMS->Voce(0)->click();
    EXPECT_EQ(f->NotebookTipoInvio->currentWidget()->objectName(), "PaginaSito");
    // Cancel keeps what was stored
    edit("MittenteSMS")->setText("altro@esempio.it");
    f->ButtonCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = nullptr;
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(memorizzato("MittenteSMS", false), "studio@esempio.it");
}

// The radio groups and switches read as stored and are written back as the
// window knows them: only "HTTP" is the gateway, only "1" the second engine
// or a ticked switch; an old "2" engine is saved as "0".
TEST_F(ConfSms, ScelteEInterruttoriComeMemorizzati)
{
    struct Caso {
        QString tipoInvio, tipoFTP, passivo, php;
        int invio, ftp;
        bool passivoSpuntato, phpSpuntato;
        QString salvatoInvio, salvatoFTP;
    };
    const Caso casi[] = {
        {"HTTP", "1", "1", "0", 1, 1, true, false, "HTTP", "1"},
        {"SITO", "0", "0", "1", 0, 0, false, true, "SITO", "0"},
        {"http", "2", "S", "", 0, 0, false, false, "SITO", "0"},
        {"", "", "", "si", 0, 0, false, false, "SITO", "0"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipoInvio.toStdString() + "/" + c.tipoFTP.toStdString());
        inst.SQLArchivio("DELETE FROM TABX");
        memorizza({}, c.tipoInvio, c.tipoFTP, c.passivo, c.php);
        apri();
        EXPECT_EQ(f->RadioTipoInvioSMS->ItemIndex(), c.invio);
        EXPECT_EQ(f->NotebookTipoInvio->currentIndex(), c.invio);
        EXPECT_EQ(f->RadioTipoFTP->ItemIndex(), c.ftp);
        EXPECT_EQ(f->CheckPassivoFTP->isChecked(), c.passivoSpuntato);
        EXPECT_EQ(f->CheckAbilitaPHPFTP->isChecked(), c.phpSpuntato);
        ASSERT_TRUE(ok());
        EXPECT_EQ(memorizzato("TipoInvioSMS", false), c.salvatoInvio);
        EXPECT_EQ(memorizzato("TipoFTP", false), c.salvatoFTP);
        EXPECT_EQ(memorizzato("PassivoFTP", false), c.passivoSpuntato ? "1" : "0");
        EXPECT_EQ(memorizzato("AbilitaPHPFTP", false), c.phpSpuntato ? "1" : "0");
    }
}

// Typed values are saved on "Ok" into their columns (the templates and the
// list's folders as MEMO), a typed apostrophe as "´", shown back so on
// reopening; the typing limits hold.
TEST_F(ConfSms, SalvaCioCheEScrittoENeiLimiti)
{
    apri();
    for (const Voce &v : Voci()) {
        QLineEdit *e = edit(v.nome);
        e->setText(QString(v.valore).replace(Acuto, "'"));
    }
    f->RadioTipoInvioSMS->Voce(1)->click();
    f->RadioTipoFTP->Voce(1)->click();
    f->CheckPassivoFTP->click();
    ASSERT_TRUE(ok());
    for (const Voce &v : Voci()) {
        EXPECT_EQ(memorizzato(v.nome, v.memo), v.valore) << v.nome;
        EXPECT_TRUE(valore(v.nome, !v.memo).isNull()) << v.nome;
    }
    EXPECT_EQ(memorizzato("TipoInvioSMS", false), "HTTP");
    EXPECT_EQ(memorizzato("TipoFTP", false), "1");
    EXPECT_EQ(memorizzato("PassivoFTP", false), "1");
    EXPECT_EQ(memorizzato("AbilitaPHPFTP", false), "0");

    apri();
    EXPECT_EQ(edit("TestoSMS")->text(), Voci()[8].valore);
    EXPECT_EQ(edit("NomeMittenteSMS")->text(), "Studio D" + Acuto + "Amico");
    // the typing limits of the table, the recalls' template at 255
    struct Limite {
        const char *nome;
        int massimo;
    };
    for (const Limite &l :
         {Limite{"PrefissoSMS", 10}, Limite{"TestoSMS", 160}, Limite{"SingoloSMS", 160},
          Limite{"TestoRichiamiSMS", 255}, Limite{"PwdFTP", 30}, Limite{"DirFTP", 80}, Limite{"MittenteSMS", 60}}) {
        QLineEdit *e = edit(l.nome);
        mostra(e);
        e->clear();
        QTest::keyClicks(e, QString(l.massimo + 5, 'k'));
        EXPECT_EQ(e->text().size(), l.massimo) << l.nome;
    }
    EXPECT_TRUE(edit("AuthKeySMS")->validator() == nullptr) << "nessun limite";
}

// Another workstation holds one key's row: the save stops at it with its
// page's message, the keys before it saved, those after it as they were;
// the window stays open with the values typed.
TEST_F(ConfSms, UnSalvataggioCheSiFermaAMeta)
{
    struct Caso {
        const char *bloccata;
        QString messaggio;
        QStringList salvate, intatte;
    };
    const QString inSMS = "Errore durante il salvataggio dei parametri in SMS\r\nControllare tutte le modifiche fatte";
    const QString inFTP = "Errore durante il salvataggio dei parametri in FTP\r\nControllare tutte le modifiche fatte";
    const Caso casi[] = {
        {"HostFTP",
         inFTP,
         {"MittenteSMS", "TestoRichiamiSMS", "AuthSecretSMS", "HostHttpFTP"},
         {"HostFTP", "UserFTP", "PwdFTP", "DirFTP"}},
        {"TestoSMS",
         inSMS,
         {"MittenteSMS", "SuffissoHostingSMS", "DirectoryEsportazioneSMS"},
         {"TestoSMS", "SingoloSMS", "NomeMittenteSMS", "HostHttpFTP"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.bloccata);
        inst.SQLArchivio("DELETE FROM TABX");
        memorizza(Voci(), "SITO", "0", "0", "0");
        apri();
        for (const Voce &v : Voci())
            edit(v.nome)->setText(v.valore + "2");
        Terzo altro(inst.archivio);
        ASSERT_TRUE(altro.Esegui(QStringLiteral("UPDATE TABX SET CODICE=CODICE WHERE NOME='%1'").arg(c.bloccata)));
        copione->Messaggio(c.messaggio);
        EXPECT_FALSE(ok());
        VerificaCopione();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(edit(c.bloccata)->text(), [&] {
            for (const Voce &v : Voci())
                if (QLatin1String(v.nome) == QLatin1String(c.bloccata))
                    return v.valore + "2";
            return QString();
        }());
        for (const Voce &v : Voci()) {
            if (c.salvate.contains(v.nome)) {
                EXPECT_EQ(memorizzato(v.nome, v.memo), v.valore + "2") << v.nome;
            }
            if (c.intatte.contains(v.nome)) {
                EXPECT_EQ(memorizzato(v.nome, v.memo), v.valore) << v.nome;
            }
        }
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
}

// The connection test shows its progress window, then uses the values on
// screen, saved or not: both
// engines reach the test FTP server with the right password, a wrong one
// is refused; the second engine takes the passive switch as ticked. The
// test saves nothing.
TEST_F(ConfSms, TestConnessioneConIValoriASchermo)
{
    memorizza({{"HostFTP", false, "127.0.0.1:1"}, {"UserFTP", false, "nessuno"}}, "SITO", "0", "0", "0");
    ServerFTP ftp(inst.temp);
    apri();
    f->TabSetConfSms->setCurrentIndex(1);
    EXPECT_FALSE(f->ButtonHelpSMS->isEnabled());
    EXPECT_TRUE(f->ButtonTestConnessione->isEnabled());
    EXPECT_TRUE(f->ButtonHelpFTP->isEnabled());
    f->EditHostFTP->setText(ftp.Host());
    f->EditUserFTP->setText(ServerFTP::Utente);
    struct Caso {
        int motore;
        bool passivo;
        QString password, messaggio;
    };
    const QString riuscita = "Connessione avvenuta correttamente";
    const QString fallita = "Impossibile effettuare la connessione. Verificare i parametri.";
    const Caso casi[] = {
        {0, false, ServerFTP::Password, riuscita},
        {1, true, ServerFTP::Password, riuscita},
        {1, false, "sbagliata", fallita},
        {0, false, "sbagliata", fallita},
    };
    int prove = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(prove);
        f->RadioTipoFTP->Voce(c.motore)->click();
        if (f->CheckPassivoFTP->isChecked() != c.passivo)
            f->CheckPassivoFTP->click();
        f->EditPwdFTP->setText(c.password);
        copione->Messaggio(c.messaggio);
        // the progress window while the first engine connects
        QString avanzamento = "non mostrata";
        QTimer::singleShot(0, f, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *i = qobject_cast<TInfoElabForm *>(w); i && i->isVisible())
                    avanzamento =
                        QStringList{i->windowTitle(), i->Label2->text(), i->BarraProgresso->isVisible() ? "barra" : "",
                                    i->ButtonAnnulla->isVisible() ? "annulla" : ""}
                            .join('|');
        });
        f->ButtonTestConnessione->click();
        VerificaCopione();
        if (c.motore == 0) {
            EXPECT_EQ(avanzamento, "Comunicazione applicazione|Connessione in corso...||");
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TInfoElabForm *>(w) && w->isVisible()) << "chiusa alla fine";
        ++prove;
        const QList<TQelWebForm *> web = f->findChildren<TQelWebForm *>();
        ASSERT_EQ(web.size(), prove) << "ogni prova resta fino alla chiusura";
        const TQelWebForm *w = web.last();
        EXPECT_EQ(w->HostFTP, ftp.Host());
        EXPECT_EQ(w->UserFTP, ServerFTP::Utente);
        EXPECT_EQ(w->TipoFTP, c.motore);
        EXPECT_EQ(w->Passivo, c.passivo);
    }
    EXPECT_TRUE(ftp.Comandi().contains("USER studio")) << ftp.Comandi().join('|').toStdString();
    EXPECT_FALSE(f->MemoTest->isVisible());
    EXPECT_FALSE(f->MemoTest->toPlainText().contains(ServerFTP::Password));
    EXPECT_EQ(memorizzato("HostFTP", false), "127.0.0.1:1");
    EXPECT_EQ(memorizzato("PassivoFTP", false), "0");
}

// The curl folder: the chooser starts on the field's folder when it exists,
// otherwise on none; Ok puts the chosen folder with its separator, Cancel
// changes nothing; the focus is back on the field.
TEST_F(ConfSms, CartellaDiCurlDalSelettore)
{
    const QString scelta = inst.temp + "curl";
    QDir().mkpath(scelta);
    apri();
    f->RadioTipoInvioSMS->Voce(1)->click();
    struct Caso {
        QString testo, iniziale;
        bool conferma;
        QString risultato;
    };
    // the chooser opens on the program's folder when it is given none
    const QString programma = QDir::cleanPath(CartellaProgramma());
    const Caso casi[] = {
        {scelta + "/", scelta, true, scelta + "/"},
        {"/manca/del/tutto/", programma, true, scelta + "/"},
        {"", programma, false, ""},
        {inst.bin, QDir::cleanPath(inst.bin), false, inst.bin},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo.toStdString());
        f->EditPercorsoCurlSMS->setText(c.testo);
        QString iniziale = "?";
        copione->Modale("SelDirForm", [&](QDialog *d) {
            auto *s = static_cast<TSelDirForm *>(d);
            iniziale = s->PercorsoIniziale;
            if (!c.conferma)
                return int(mrCancel);
            s->ImpostaCartella(scelta);
            s->ButtonOkClick();
            return s->result();
        });
        f->ButtonPercorsoCurlSMS->click();
        VerificaCopione();
        EXPECT_EQ(iniziale, c.iniziale);
        EXPECT_EQ(f->EditPercorsoCurlSMS->text(), c.risultato);
        EXPECT_EQ(QApplication::focusWidget(), f->EditPercorsoCurlSMS);
    }
}

// The pages' help texts, each on its own page's button.
TEST_F(ConfSms, TestiDiAiuto)
{
    apri();
    copione->MessaggioCon("Tag riconosciuti nelle frasi predefinite per autocomposizione messaggi.\r\n\r\nSms avvisi");
    f->ButtonHelpSMS->click();
    VerificaCopione();
    EXPECT_FALSE(f->ButtonTestConnessione->isEnabled());
    f->TabSetConfSms->setCurrentIndex(1);
    EXPECT_EQ(f->NotebookConfSms->currentIndex(), 1);
    copione->MessaggioCon("VERIFICA CONNESSIONE\r\nPremendo questo pulsante");
    f->ButtonHelpFTP->click();
    VerificaCopione();
}

// The entry needs the main archive only: without it nothing opens and
// nothing is left alive; a missing bin folder does not stop it.
TEST_F(ConfSms, LaVoceControllaSoloLArchivio)
{
    const auto parametro = [&](const QString &nome, const QString &valore) {
        inst.SQLUtenti("UPDATE TABPLIMBAR SET VALORE='" + valore + "' WHERE PARAMETRO='" + nome + "'");
    };
    parametro("Directory bin", inst.host + "non/esiste/");
    apri();
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = nullptr;

    parametro("Archivio Curavel", inst.host + "dati/manca.fdb");
    copione->Messaggio("Attenzione: l'archivio Curavel non è stato trovato.\r\nPercorso cercato: " + inst.host +
                       "dati/manca.fdb" + " (il file non c'è, e il file " + inst.host + "dati/dati.ini" +
                       " non nomina un server). Controllare \"Archivio Curavel\" in Personalizzazioni, pagina "
                       "Percorsi.\r\nImpossibile procedere");
    EXPECT_EQ(ShowConfSmsFormX(1, 1), 0);
    VerificaCopione();
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(DataModuleVivi(), 0);
}
