// The send page of the recalls register, driven as a user would: the filter,
// the selection by double click, F3 and "Sel. Tutto", the SMS list uploaded
// to the test FTP server with the web script called, and the e-mails sent to
// an SMTP server that asks for a login; the marks only for what left, nothing
// when a recall is held by another workstation.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../messaggi/Servizi.h"
#include "Installazione.h"
#include "Parti.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "messaging/CodificaAnsi.h"
#include "messaging/RichiamiForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Posta.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Nessuno = "Nessun richiamo selezionato";
const QString Effettuato = "Inivio effettuato";

int portaLibera()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(s, reinterpret_cast<sockaddr *>(&a), n);
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// The SMTP server that asks for a login (server_posta_auth.py), after
// STARTTLS with the test certificate, or in clear.
struct ServerSMTP {
    QTemporaryDir cartella;
    int porta = portaLibera();
    QProcess p;
    ServerSMTP(const QString &utente, const QString &password, bool cifrato = true)
    {
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList a{QStringLiteral(CURAVEL_SOURCE_DIR "/tests/messaging/richiami/server_posta_auth.py"),
                      cartella.path(), QString::number(porta), utente, password};
        if (cifrato)
            a << FileProva("dati/certificato-prova.pem") << FileProva("dati/chiave-prova.pem");
        p.start("/usr/bin/python3", a);
        if (!p.waitForStarted(10000))
            throw std::runtime_error("server SMTP non avviato");
        while (!p.canReadLine())
            if (!p.waitForReadyRead(20000))
                throw std::runtime_error("server SMTP non pronto");
    }
    ~ServerSMTP()
    {
        p.closeWriteChannel();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
        }
    }
    QList<QJsonObject> Messaggi() const
    {
        QList<QJsonObject> r;
        for (int n = 1;; ++n) {
            QFile f(cartella.path() + QStringLiteral("/%1.json").arg(n));
            if (!f.open(QIODevice::ReadOnly))
                return r;
            r << QJsonDocument::fromJson(f.readAll()).object();
        }
    }
    QStringList Accessi() const
    {
        QStringList a = QString::fromUtf8(LeggiFile(cartella.path() + "/auth.log")).split('\n');
        a.removeAll(QString());
        return a;
    }
};

class Invio : public ConContesto {
protected:
    std::unique_ptr<TRichiamiForm> f;

    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        // 1 and 2 to be signalled with a mobile and a mail, 3 signalled, 4
        // to be signalled without contacts, 5 another professional's
        for (const char *s : {
                 "INSERT INTO RICHIAMI (ID, DATARICHIAMO, TIPOINVIO, STATUS, CODICECLIENTE, NOMECLIENTE, "
                 "CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, NUMCELL, EMAIL, "
                 "TESTOSUGGERITO) VALUES (1, '2027-01-10', 'SMS', 'DA SEGNALARE', 'C1', 'D´AMICO LUCA', 'A1', "
                 "'DOTT. VERDI', 'ECG', 'Elettrocardiogramma', '+39 333-1112222', 'luca@esempio.it', "
                 "'Gentile D´Amico, è l´ora del controllo')",
                 "INSERT INTO RICHIAMI (ID, DATARICHIAMO, TIPOINVIO, STATUS, CODICECLIENTE, NOMECLIENTE, "
                 "CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, NUMCELL, EMAIL, "
                 "TESTOSUGGERITO) VALUES (2, '2027-01-20', 'MAIL', 'DA SEGNALARE', 'C2', 'ROSSI MARIO', 'A1', "
                 "'DOTT. VERDI', 'ECG', 'Elettrocardiogramma', '3334445555', 'mario@esempio.it; ufficio@esempio.it', "
                 "'Caro Mario, la aspettiamo')",
                 "INSERT INTO RICHIAMI (ID, DATARICHIAMO, STATUS, NOMECLIENTE, CODICEPROFESSIONISTA, NUMCELL, EMAIL) "
                 "VALUES (3, '2027-01-15', 'SEGNALATO', 'BIANCHI ANNA', 'A1', '3330000000', 'anna@esempio.it')",
                 "INSERT INTO RICHIAMI (ID, DATARICHIAMO, STATUS, NOMECLIENTE, CODICEPROFESSIONISTA) "
                 "VALUES (4, '2027-02-01', 'DA SEGNALARE', 'NERI LUCA', 'A1')",
                 "INSERT INTO RICHIAMI (ID, DATARICHIAMO, STATUS, NOMECLIENTE, CODICEPROFESSIONISTA, "
                 "NOMEPROFESSIONISTA, NUMCELL, EMAIL) VALUES (5, '2027-03-01', 'DA SEGNALARE', 'GIALLI PIA', 'A2', "
                 "'DOTT. NERI', '3331231234', 'rifiuta@esempio.it')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
        AutoritaCertificatiPosta() = FileProva("dati/certificato-prova.pem");
    }
    void TearDown() override
    {
        f.reset();
        AutoritaCertificatiPosta().clear();
        ConContesto::TearDown();
    }
    void imposta(Chiave k, const QString &v) { ASSERT_TRUE(Impostazione::Scrivi(dm->TabX(), k, v)); }
    // The recall mails' server on loopback, with the account's login and the sender.
    void impostaServer(int porta, const QString &utente, const QString &password)
    {
        imposta(Chiave::Smtp, "127.0.0.1");
        imposta(Chiave::PortaSmtp, QString::number(porta));
        imposta(Chiave::NomeAccount, utente);
        imposta(Chiave::Password, password);
        imposta(Chiave::Indirizzo, "studio@esempio.it");
    }
    void apri()
    {
        f = std::make_unique<TRichiamiForm>(nullptr, contesto->CellaDataModule);
        // the context's main transaction may be older than the rows a test changed
        Parte<QPushButton>(f, "ButtonAggiorna")->click();
        f->ButtonInviaRichiami->click();
        ASSERT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 2);
    }
    QStringList lista()
    {
        QStringList r;
        IBQuery *q = Parte<IBQuery>(f, "QueryInviaRichiami");
        if (!q->Active())
            return r;
        for (int i = 0; i < f->GridInviaRichiami->model()->rowCount(); ++i) {
            q->MoveTo(i);
            r << q->FieldByName("ID").AsString();
        }
        return r;
    }
    // The row of the recall made current, then F3 released on the grid.
    void f3(const QString &id)
    {
        IBQuery *q = Parte<IBQuery>(f, "QueryInviaRichiami");
        ASSERT_TRUE(q->Locate({"ID"}, {id.toLongLong()}));
        f->GridInviaRichiami->setCurrentIndex(f->GridInviaRichiami->model()->index(q->RecNo() - 1, 0));
        QKeyEvent k(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(f->GridInviaRichiami, &k);
    }
    QList<QVariantList> stati()
    {
        return LeggiRighe(inst.archivio, "SELECT ID, STATUS, DATAINVIO FROM RICHIAMI ORDER BY ID");
    }
    QVariantList stato(int id, const char *status, bool oggi)
    {
        return {id, status, oggi ? QVariant(QDate::currentDate()) : QVariant()};
    }
};

} // namespace

// The filter by dates, codes and names as contained text, and state; a date
// that is no date; the selection only of recalls to be signalled.
TEST_F(Invio, FiltroESelezione)
{
    apri();
    for (QPushButton *b : {Parte<QPushButton>(f, "ButtonNuovo"), Parte<QPushButton>(f, "ButtonEdit"),
                           Parte<QPushButton>(f, "ButtonAttivaSelez")})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(f->ButtonMostra->isEnabled());
    f->ButtonMostra->click();
    EXPECT_EQ(lista(), (QStringList{"1", "2", "4", "5"}));
    struct Caso {
        QLineEdit *campo;
        QString testo;
        QStringList attesi;
    } casi[] = {
        {f->EditDataIniRich, "15/01/2027", {"2", "4", "5"}},
        {f->EditDataFineRich, "20/01/2027", {"1", "2"}},
        {f->EditCodProfessionista, "2", {"5"}},
        {f->EditNomeProfessionista, "verdi", {"1", "2"}},
        {f->EditCodPrestazione, "cg", {"1", "2"}},
        {f->EditNomePrestazione, "cardio", {"1", "2"}},
        {f->EditCodPaziente, "c2", {"2"}},
        {f->EditNomePaziente, "d'amico", {"1"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo.toStdString());
        c.campo->setText(c.testo);
        f->ButtonMostra->click();
        VerificaCopione();
        EXPECT_EQ(lista(), c.attesi);
        c.campo->clear();
    }
    f->EditDataIniRich->setText("31/02/2027");
    copione->Messaggio("Impostare una data inizio valida");
    f->ButtonMostra->click();
    VerificaCopione();
    f->EditDataIniRich->clear();
    f->EditDataFineRich->setText("99/99/9999");
    copione->Messaggio("Impostare una data fine valida");
    f->ButtonMostra->click();
    VerificaCopione();
    f->EditDataFineRich->clear();

    // a signalled recall is shown, not selected
    f->RadioStatusInvio->Voce(1)->click();
    f->ButtonMostra->click();
    EXPECT_EQ(lista(), QStringList{"3"});
    copione->Messaggio("E' possibile selezionare solo richiami con status \"DA SEGNALARE\"");
    f3("3");
    VerificaCopione();
    copione->Messaggio("Nessnu richiamo selezionabile");
    f->ButtonSelTutto->click();
    VerificaCopione();
    EXPECT_TRUE(f->RichiamiSelezionati().isEmpty());

    f->RadioStatusInvio->Voce(0)->click();
    f->ButtonMostra->click();
    f->ButtonSelTutto->click();
    EXPECT_EQ(f->RichiamiSelezionati(), (QStringList{"1", "2", "4", "5"}));
    f3("4");
    EXPECT_EQ(f->RichiamiSelezionati(), (QStringList{"1", "2", "5"}));
    // the double click toggles as F3 does; the rows are coloured
    emit f->GridInviaRichiami->doubleClicked(f->GridInviaRichiami->model()->index(0, 0));
    EXPECT_EQ(f->RichiamiSelezionati(), (QStringList{"2", "5"}));
    const QModelIndex riga2 = f->GridInviaRichiami->model()->index(1, 0);
    EXPECT_NE(riga2.data(Qt::BackgroundRole), f->GridInviaRichiami->model()->index(0, 0).data(Qt::BackgroundRole));
    f->ButtonDeselTutto->click();
    EXPECT_TRUE(f->RichiamiSelezionati().isEmpty());
    copione->Messaggio(Nessuno);
    f->ButtonDeselTutto->click();
    VerificaCopione();
    // Mostra drops the selection; Chiudi keeps it
    f->ButtonSelTutto->click();
    f->ButtonChiudiInvio->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_TRUE(Parte<QPushButton>(f, "ButtonNuovo")->isEnabled());
    EXPECT_FALSE(f->ButtonMostra->isEnabled());
    f->ButtonInviaRichiami->click();
    EXPECT_EQ(f->RichiamiSelezionati().size(), 4);
    f->ButtonMostra->click();
    EXPECT_TRUE(f->RichiamiSelezionati().isEmpty());
}

// The SMS list of the selected recalls as stored, uploaded and processed,
// then the marks; nothing marked when the upload or the script fails or a
// recall is held by another workstation; a missing mobile number stops it all.
TEST_F(Invio, SMS)
{
    ServerFTP ftp(inst.temp);
    QDir().mkpath(ftp.radice + "/sms");
    ServerWeb sito(inst.temp);
    sito.Risposta("OK");
    imposta(Chiave::HostFTP, ftp.Host());
    imposta(Chiave::HostHttpFTP, sito.Host());
    imposta(Chiave::UserFTP, ServerFTP::Utente);
    imposta(Chiave::PwdFTP, ServerFTP::Password);
    imposta(Chiave::DestinazFileSMS, "sms");
    imposta(Chiave::AcqFileSMS, "www.studio.test/sms/acquisisci.php");
    imposta(Chiave::DirectoryEsportazioneSMS, inst.temp + "esporta/");
    imposta(Chiave::MittenteSMS, "studio@esempio.it");
    imposta(Chiave::OggettoSMS, "Richiamo dello studio D´Amico");
    imposta(Chiave::PrefissoSMS, "+39");
    imposta(Chiave::SuffissoHostingSMS, "studio");
    QDir().mkpath(inst.temp + "esporta");
    apri();
    const QString remota = ftp.radice + "/sms/lista.xml";

    copione->Messaggio(Nessuno);
    f->ButtonInviaSMS->click();
    VerificaCopione();

    f->ButtonMostra->click();
    f->ButtonSelTutto->click();
    copione->Messaggio("Tra i richiami selezionati ce ne sono uno o più senza numero di cellulare. Non sarà possibile "
                       "inviare i richiami");
    f->ButtonInviaSMS->click();
    VerificaCopione();
    f3("4");

    // held by another workstation: named, nothing leaves
    {
        LockEsterno altro(inst.archivio, "UPDATE RICHIAMI SET ID=ID WHERE ID=5");
        copione->Messaggio("Attenzione: il richiamo 5 è già in uso da parte di un altro operatore");
        f->ButtonInviaSMS->click();
        VerificaCopione();
    }
    EXPECT_FALSE(QFile::exists(remota));
    EXPECT_EQ(sito.Richieste().size(), 0);

    // the upload refused: nothing marked, nothing more said
    imposta(Chiave::PwdFTP, "sbagliata");
    copione->Messaggio("Confermare invio SMS?", mrYes);
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_FALSE(QFile::exists(remota));
    EXPECT_TRUE(f->MemoBuffer->toPlainText().contains("Connessione assente"));
    // the script failing: the command's error, nothing marked
    imposta(Chiave::PwdFTP, ServerFTP::Password);
    sito.Risposta("errore", 500);
    copione->Messaggio("Confermare invio SMS?", mrYes);
    copione->MessaggioCon("Errore interno durante l'esecuzione del comando");
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_TRUE(QFile::exists(remota));
    EXPECT_EQ(stati(), (QList<QVariantList>{stato(1, "DA SEGNALARE", false), stato(2, "DA SEGNALARE", false),
                                            stato(3, "SEGNALATO", false), stato(4, "DA SEGNALARE", false),
                                            stato(5, "DA SEGNALARE", false)}));
    // the recalls' editor can still take them: nothing is left held
    EXPECT_NO_THROW(LockEsterno(inst.archivio, "UPDATE RICHIAMI SET ID=ID WHERE ID=1"));

    // answered No: nothing leaves
    QFile::remove(remota);
    copione->Messaggio("Confermare invio SMS?", mrNo);
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_FALSE(QFile::exists(remota));

    sito.Risposta("OK");
    const int chiamate = int(sito.Richieste().size());
    copione->Messaggio("Confermare invio SMS?", mrYes);
    copione->Messaggio(Effettuato);
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_EQ(int(sito.Richieste().size()), chiamate + 1);
    // the list as stored: "´", the name and the number untouched; the recall of kind MAIL too
    const QString atteso =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<lista>\r\n"
        "<messaggio tipo=\"sms\" from=\"studio@esempio.it\">\r\n<oggetto>Richiamo dello studio D´Amico</oggetto>\r\n"
        "<testo>Gentile D´Amico, è l´ora del controllo</testo>\r\n"
        "<contatti prefisso=\"+39\" suffisso=\"studio\">\r\n<contatto nome=\"D´AMICO LUCA\">+39 "
        "333-1112222</contatto>\r\n"
        "</contatti>\r\n</messaggio>\r\n"
        "<messaggio tipo=\"sms\" from=\"studio@esempio.it\">\r\n<oggetto>Richiamo dello studio D´Amico</oggetto>\r\n"
        "<testo>Caro Mario, la aspettiamo</testo>\r\n"
        "<contatti prefisso=\"+39\" suffisso=\"studio\">\r\n<contatto nome=\"ROSSI MARIO\">3334445555</contatto>\r\n"
        "</contatti>\r\n</messaggio>\r\n"
        "<messaggio tipo=\"sms\" from=\"studio@esempio.it\">\r\n<oggetto>Richiamo dello studio D´Amico</oggetto>\r\n"
        "<testo></testo>\r\n"
        "<contatti prefisso=\"+39\" suffisso=\"studio\">\r\n<contatto nome=\"GIALLI PIA\">3331231234</contatto>\r\n"
        "</contatti>\r\n</messaggio>\r\n</lista>\r\n";
    EXPECT_EQ(LeggiFile(remota), TestoWindows1252(atteso));
    EXPECT_EQ(stati(), (QList<QVariantList>{stato(1, "SEGNALATO", true), stato(2, "SEGNALATO", true),
                                            stato(3, "SEGNALATO", false), stato(4, "DA SEGNALARE", false),
                                            stato(5, "SEGNALATO", true)}));
    // the sent ones leave the list, the selection is empty, the register shows the marks
    EXPECT_EQ(lista(), QStringList{"4"});
    EXPECT_TRUE(f->RichiamiSelezionati().isEmpty());
    ASSERT_TRUE(f->Localizza("ID", qint64(1)));
    EXPECT_EQ(Parte<IBQuery>(f, "QueryRichiami")->FieldByName("STATUS").AsString(), "SEGNALATO");
}

// The e-mails through the server's LOGIN, the login pair or the account's;
// one message per recall with the sender, subject and text; the marks of the
// messages that left kept when a later one is refused; no server.
TEST_F(Invio, EMail)
{
    ServerSMTP server("login.studio", "PwdLogin1");
    imposta(Chiave::Smtp, "127.0.0.1");
    imposta(Chiave::PortaSmtp, QString::number(server.porta));
    imposta(Chiave::NomeAccount, "account.studio");
    imposta(Chiave::Password, "PwdAccount");
    imposta(Chiave::UserNameAuth, "login.studio");
    imposta(Chiave::PasswordAuth, "PwdLogin1");
    imposta(Chiave::DescrAccount, "Studio D'Amico");
    imposta(Chiave::Indirizzo, "studio@esempio.it");
    imposta(Chiave::OggettoDefault, "Richiamo visita");
    apri();

    f->ButtonMostra->click();
    f->ButtonSelTutto->click();
    copione->Messaggio("Tra i richiami selezionati ce ne sono uno o più senza indirizzo mail. Non sarà possibile "
                       "inviare i richiami\r\nRichiami senza indirizzo mail: 4");
    f->ButtonInviaEMail->click();
    VerificaCopione();
    f3("4");
    f3("5");
    copione->Messaggio("Confermare invio e-mail?", mrNo);
    f->ButtonInviaEMail->click();
    VerificaCopione();
    EXPECT_TRUE(server.Messaggi().isEmpty());

    copione->Messaggio("Confermare invio e-mail?", mrYes);
    copione->Messaggio(Effettuato);
    f->ButtonInviaEMail->click();
    VerificaCopione();
    const QList<QJsonObject> m = server.Messaggi();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0]["mittente"].toString(), "studio@esempio.it");
    // the sender's name as the settings store it
    EXPECT_EQ(m[0]["From"].toString(), "Studio D´Amico <studio@esempio.it>");
    EXPECT_EQ(m[0]["Subject"].toString(), "Richiamo visita");
    EXPECT_EQ(m[0]["destinatari"].toArray(), QJsonArray{"luca@esempio.it"});
    EXPECT_EQ(m[0]["testo"].toString().trimmed(), "Gentile D´Amico, è l´ora del controllo");
    EXPECT_TRUE(m[0]["autenticato"].toBool());
    // plain text, not a multipart around it
    EXPECT_EQ(m[0]["tipo"].toString(), "text/plain");
    EXPECT_EQ(m[1]["destinatari"].toArray(), (QJsonArray{"mario@esempio.it", "ufficio@esempio.it"}));
    EXPECT_EQ(m[1]["testo"].toString().trimmed(), "Caro Mario, la aspettiamo");
    // one login for the refused sending, one for both messages on one connection
    EXPECT_EQ(server.Accessi(), (QStringList{"LOGIN login.studio", "LOGIN login.studio"}));
    EXPECT_EQ(stati().mid(0, 2), (QList<QVariantList>{stato(1, "SEGNALATO", true), stato(2, "SEGNALATO", true)}));
    EXPECT_EQ(lista(), (QStringList{"4", "5"}));

    // the account's pair without a login name; a refused recipient after a
    // message that left: that one stays marked, the refused one is named
    imposta(Chiave::UserNameAuth, "");
    imposta(Chiave::NomeAccount, "login.studio");
    imposta(Chiave::Password, "PwdLogin1");
    inst.SQLArchivio("UPDATE RICHIAMI SET STATUS='DA SEGNALARE', EMAIL='anna@esempio.it' WHERE ID=3");
    f.reset();
    apri();
    f->ButtonMostra->click();
    EXPECT_EQ(lista(), (QStringList{"3", "4", "5"}));
    f3("3");
    f3("5");
    copione->Messaggio("Confermare invio e-mail?", mrYes);
    copione->MessaggioCon("Attenzione: Errore durante l'invio dell'e-mail per il richiamo 5\r\n"
                          "Il server SMTP non ha accettato il messaggio");
    f->ButtonInviaEMail->click();
    VerificaCopione();
    EXPECT_EQ(server.Messaggi().size(), 3);
    EXPECT_EQ(server.Accessi().size(), 3);
    EXPECT_EQ(stati().mid(2), (QList<QVariantList>{stato(3, "SEGNALATO", true), stato(4, "DA SEGNALARE", false),
                                                   stato(5, "DA SEGNALARE", false)}));
    EXPECT_EQ(lista(), (QStringList{"4", "5"}));

    // a wrong password, no server at all, no server set: nothing leaves; the
    // reason, then where the server is set
    for (auto [host, porta, password, motivo] :
         {std::tuple{"127.0.0.1", server.porta, "sbagliata",
                     "Il server SMTP ha rifiutato il nome utente o la password\r\n"},
          std::tuple{"127.0.0.1", portaLibera(), "PwdLogin1", ""},
          std::tuple{"", server.porta, "PwdLogin1", "Server SMTP non impostato\r\n"}}) {
        imposta(Chiave::Smtp, host);
        imposta(Chiave::PortaSmtp, QString::number(porta));
        imposta(Chiave::Password, password);
        f.reset();
        apri();
        f->ButtonMostra->click();
        inst.SQLArchivio("UPDATE RICHIAMI SET EMAIL='gialli@esempio.it' WHERE ID=5");
        f3("5");
        copione->Messaggio("Attenzione: Impossibile connettersi al server SMTP " + QString::fromUtf8(host) + "\r\n" +
                           QString::fromUtf8(motivo) +
                           "Il server SMTP si imposta in Impostazioni varie, pagina \"Mail rich.\"");
        f->ButtonInviaEMail->click();
        VerificaCopione();
    }
    EXPECT_EQ(server.Messaggi().size(), 3);
    EXPECT_EQ(stati()[4], stato(5, "DA SEGNALARE", false));
}

// A login to a server that offers no STARTTLS: refused before the password
// goes out, with the reason and where to change the setting.
TEST_F(Invio, EMailConLoginSenzaCifratura)
{
    ServerSMTP server("utente", "PwdInChiaro", false);
    impostaServer(server.porta, "utente", "PwdInChiaro");
    apri();
    f->ButtonMostra->click();
    f3("1");
    copione->Messaggio("Attenzione: Impossibile connettersi al server SMTP 127.0.0.1\r\nIl server SMTP 127.0.0.1 non "
                       "offre una connessione cifrata (STARTTLS): la password non è stata inviata. Con "
                       "l'autenticazione serve un server che la offra, o la porta 465\r\nIl server SMTP si imposta in "
                       "Impostazioni varie, pagina \"Mail rich.\"");
    f->ButtonInviaEMail->click();
    VerificaCopione();
    EXPECT_TRUE(server.Accessi().isEmpty()) << "nessun tentativo di accesso";
    EXPECT_TRUE(server.Messaggi().isEmpty());
    EXPECT_EQ(stati()[0], stato(1, "DA SEGNALARE", false));
}

// The window keeps serving events while each message goes; "Annulla" on the
// progress window during the second of three stops before the third: the two
// that left are marked, the third is not.
TEST_F(Invio, EMailInterrottaTraUnMessaggioEIlSuccessivo)
{
    ServerSMTP server("utente", "pwd");
    impostaServer(server.porta, "utente", "pwd");
    inst.SQLArchivio("UPDATE RICHIAMI SET EMAIL='neri@esempio.it' WHERE ID=4");
    apri();
    f->ButtonMostra->click();
    for (const char *id : {"1", "2", "4"})
        f3(id);
    QTimer orologio;
    orologio.setInterval(0);
    int scatti = 0;
    QObject::connect(&orologio, &QTimer::timeout, [&] {
        ++scatti;
        auto *info = f->findChild<TInfoElabForm *>();
        if (info && info->isVisible() && info->Label2->text().contains("(2 di 3)")) {
            orologio.stop();
            info->ButtonAnnulla->click();
        }
    });
    orologio.start();
    copione->Messaggio("Confermare invio e-mail?", mrYes);
    copione->Messaggio("Annullare l'elaborazione?", mrYes);
    copione->Messaggio("Invio interrotto: e-mail inviate per 2 richiami su 3");
    f->ButtonInviaEMail->click();
    VerificaCopione();
    EXPECT_GT(scatti, 0);
    EXPECT_EQ(server.Messaggi().size(), 2);
    EXPECT_EQ(stati()[0], stato(1, "SEGNALATO", true));
    EXPECT_EQ(stati()[1], stato(2, "SEGNALATO", true));
    EXPECT_EQ(stati()[3], stato(4, "DA SEGNALARE", false));
}

// A recall held by another workstation stops the e-mails before the first
// one, whether part of the list or all of it is selected; what another
// workstation changed meanwhile is what leaves.
TEST_F(Invio, EMailConRichiamoInUso)
{
    ServerSMTP server("utente", "pwd");
    impostaServer(server.porta, "utente", "pwd");
    apri();
    f->EditNomeProfessionista->setText("verdi");
    f->ButtonMostra->click();
    ASSERT_EQ(lista(), (QStringList{"1", "2"}));
    for (bool tutti : {false, true}) {
        SCOPED_TRACE(tutti);
        if (tutti) {
            f->ButtonSelTutto->click();
        } else {
            f3("1");
            f3("2");
        }
        LockEsterno altro(inst.archivio, "UPDATE RICHIAMI SET ID=ID WHERE ID=2");
        copione->Messaggio("Attenzione: il richiamo 2 è già in uso da parte di un altro operatore");
        f->ButtonInviaEMail->click();
        VerificaCopione();
        EXPECT_TRUE(server.Messaggi().isEmpty());
        EXPECT_EQ(stati()[0], stato(1, "DA SEGNALARE", false));
        f->ButtonDeselTutto->click();
    }
    // the whole list sent; the text another workstation saved after the list was read
    inst.SQLArchivio("UPDATE RICHIAMI SET TESTOSUGGERITO='Testo nuovo' WHERE ID=2");
    f->ButtonSelTutto->click();
    copione->Messaggio("Confermare invio e-mail?", mrYes);
    copione->Messaggio(Effettuato);
    f->ButtonInviaEMail->click();
    VerificaCopione();
    ASSERT_EQ(server.Messaggi().size(), 2);
    EXPECT_EQ(server.Messaggi()[1]["testo"].toString().trimmed(), "Testo nuovo");
    EXPECT_EQ(stati().mid(0, 2), (QList<QVariantList>{stato(1, "SEGNALATO", true), stato(2, "SEGNALATO", true)}));
    // deleted meanwhile: named, nothing leaves
    f->EditNomeProfessionista->clear();
    f->ButtonMostra->click();
    f->ButtonSelTutto->click();
    inst.SQLArchivio("UPDATE RICHIAMI SET EMAIL='neri@esempio.it' WHERE ID=4");
    inst.SQLArchivio("DELETE FROM RICHIAMI WHERE ID=5");
    copione->Messaggio("Attenzione: il richiamo 5 è stato cancellato da un altro utente");
    f->ButtonInviaEMail->click();
    VerificaCopione();
    EXPECT_EQ(server.Messaggi().size(), 2);
}
