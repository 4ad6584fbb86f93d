// "Invio SMS" to one client, driven as the operator does: opened from the
// clients registry on the client's number, the text typed against its counter
// and limit, the checks in their order, and the send through the real curl
// tool to an HTTPS gateway that answers each number its own way, with the
// verdict shown and one log row per send, every value as typed.
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../messaggi/Servizi.h"
#include "Installazione.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestreCliente.h"
#include "foundation/TabXForm.h"
#include "messaging/DataModuleSMS.h"
#include "messaging/SMSSingoloForm.h"
#include "patients/ClientiForm.h"
#include "patients/FrameClientiPagina1Edit1.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Acuto(QChar(0x00B4));
const QString Conferma = QStringLiteral("Inviare SMS?");

// The gateway of the reminders' tests: each number its own reply.
struct Gateway {
    QString registro;
    std::unique_ptr<ServerProva> server;
    explicit Gateway(const QString &cartella) : registro(cartella + "gateway.log")
    {
        server = std::make_unique<ServerProva>(
            QStringLiteral("../avvisi_sms/gateway_sms.py"),
            QStringList{registro, FileProva("dati/certificato-prova.pem"), FileProva("dati/chiave-prova.pem")});
    }
    void Risposte(const QJsonObject &r) const { ScriviFile(registro + ".risposte", QJsonDocument(r).toJson()); }
    void Lento(const QString &numero, double secondi) const
    {
        ScriviFile(registro + ".lenti", QJsonDocument(QJsonObject{{numero, secondi}}).toJson());
    }
    // Each post's fields "to" and "text", decoded.
    QList<QStringList> Invii() const
    {
        QList<QStringList> r;
        for (const QByteArray &riga : LeggiFile(registro).split('\n')) {
            if (riga.isEmpty())
                continue;
            QString to, text;
            const QString corpo = QJsonDocument::fromJson(riga).object()["corpo"].toString();
            for (const QString &campo : corpo.split('&')) {
                // the gateway's bytes are the Windows code page's: Latin-1 for these texts
                const QString valore =
                    QString::fromLatin1(QByteArray::fromPercentEncoding(campo.mid(campo.indexOf('=') + 1).toLatin1()));
                if (campo.startsWith("to="))
                    to = valore;
                else if (campo.startsWith("text="))
                    text = valore;
            }
            r << QStringList{to, text};
        }
        return r;
    }
};

class SMSSingolo : public ConContesto {
protected:
    std::unique_ptr<TSMSSingoloForm> f;
    std::unique_ptr<Gateway> gateway;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CELLRICHIAMIEAVVISI, TELCEL) "
                 "VALUES ('0000001', 'ROSSI MARIO', '0331 1234567', '3470000000')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, TELCEL) VALUES ('0000002', 'D´ANGELO LUCA', '+39 333-1234567')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000003', 'BIANCHI ANNA')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (900, 'SingoloSMS', 'Studio Rossi: l" + Acuto +
                         "esito è pronto')");
        // the archive refuses the log rows of one number
        inst.SQLArchivio("CREATE EXCEPTION LOG_RIFIUTATO 'riga di log rifiutata'");
        inst.SQLArchivio("CREATE TRIGGER LOG_RIFIUTA FOR LOGSMSINVIATI BEFORE INSERT AS BEGIN "
                         "IF (NEW.DESTINATARIO = '320 999 8888') THEN EXCEPTION LOG_RIFIUTATO; END");
        ApriContesto();
    }
    void TearDown() override
    {
        f.reset();
        IndirizzoGatewaySMS() = originale_;
        qunsetenv("CURL_CA_BUNDLE");
        ConContesto::TearDown();
    }
    void imposta(Chiave k, const QString &v) { ASSERT_TRUE(Impostazione::Scrivi(dm->TabX(), k, v)); }
    // The gateway way set up in full, against the test gateway.
    void impostaGateway()
    {
        gateway = std::make_unique<Gateway>(inst.temp);
        IndirizzoGatewaySMS() = "https://127.0.0.1:" + QString::number(gateway->server->porta);
        qputenv("CURL_CA_BUNDLE", FileProva("dati/certificato-prova.pem").toLocal8Bit());
        imposta(Chiave::TipoInvioSMS, "HTTP");
        imposta(Chiave::PercorsoCurlSMS, "/usr/bin/");
        imposta(Chiave::AuthKeySMS, "chiave");
        imposta(Chiave::AuthSecretSMS, "segreto");
        imposta(Chiave::NomeMittenteSMS, "Studio D" + Acuto + "Amico");
        imposta(Chiave::PrefissoSMS, "+39");
    }
    void apri(const QString &numero)
    {
        f = std::make_unique<TSMSSingoloForm>(nullptr, contesto->CellaDataModule, numero);
        f->show();
        QApplication::setActiveWindow(f.get());
        f->MemoTesto->setFocus();
    }
    void scrivi(const QString &testo)
    {
        f->MemoTesto->selectAll();
        f->MemoTesto->insertPlainText(testo);
    }
    // The log rows, each as its texts (readable in a failure).
    QList<QStringList> log()
    {
        QList<QStringList> r;
        for (const QVariantList &riga :
             LeggiRighe(inst.archivio,
                        "SELECT PROCEDURA, MITTENTE, DESTINATARIO, TESTO, ESITO FROM LOGSMSINVIATI ORDER BY ID")) {
            QStringList testi;
            for (const QVariant &v : riga)
                testi << v.toString();
            r << testi;
        }
        return r;
    }
    QString originale_ = IndirizzoGatewaySMS();
};

} // namespace

// The registry's "SMS" opens the window modally on the client's recall
// mobile, else his mobile telephone, cleaned; the text is SingoloSMS as
// stored, and "&Invia" sends to it. A client without numbers gets an empty
// field, which "&Invia" refuses.
TEST_F(SMSSingolo, DalRegistroClientiSulNumeroDelCliente)
{
    struct Caso {
        QString cliente, numero;
    };
    const Caso casi[] = {
        {"0000001", "3311234567"},   // the trunk zero dropped
        {"0000002", "393331234567"}, // only digits of the mobile telephone
        {"0000003", ""},
    };
    impostaGateway();
    TClientiForm registro(nullptr, contesto->CellaDataModule);
    registro.show();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.cliente.toStdString());
        ASSERT_TRUE(registro.Localizza(c.cliente));
        QString numero, testo, contatore, titolo;
        copione->Modale("SMSSingoloForm", [&](QDialog *d) {
            auto *s = static_cast<TSMSSingoloForm *>(d);
            titolo = s->windowTitle();
            numero = s->EditNumero->text();
            testo = s->MemoTesto->toPlainText();
            contatore = s->LabelCaratteri->text();
            // the registry's client gets the message: sent and logged as shown
            copione->Messaggio(numero.isEmpty() ? "Inserire il numero del destinatario" : Conferma, mrYes);
            if (!numero.isEmpty())
                copione->Messaggio("invio effettuato");
            s->ButtonInvia->click();
            s->ButtonChiudi->click();
            return int(mrCancel);
        });
        registro.FrameClientiPagina1Edit1_1->ButtonSMS->click();
        VerificaCopione();
        EXPECT_EQ(titolo, "Invio SMS");
        EXPECT_EQ(numero, c.numero);
        EXPECT_EQ(testo, "Studio Rossi: l" + Acuto + "esito è pronto");
        EXPECT_EQ(contatore, "(" + QString::number(160 - testo.size()) + " car.)");
    }
    EXPECT_EQ(gateway->Invii(), (QList<QStringList>{{"393311234567", "Studio Rossi: l'esito è pronto"},
                                                    {"39393331234567", "Studio Rossi: l'esito è pronto"}}));
    EXPECT_EQ(log().size(), 2);
    EXPECT_EQ(log().value(0).value(2), "3311234567");
}

// The counter follows every change, a line break counting two; at exactly
// 160 characters a further letter or a line break is not taken, while
// Backspace, Delete and a paste still work; a longer pasted text shows a
// negative count and is refused by "&Invia".
TEST_F(SMSSingolo, ContatoreELimiteDiBattitura)
{
    apri("3331234567");
    scrivi("ab");
    QTest::keyClick(f->MemoTesto, Qt::Key_Return);
    QTest::keyClicks(f->MemoTesto, "cd");
    EXPECT_EQ(f->MemoTesto->toPlainText(), "ab\ncd");
    EXPECT_EQ(f->LabelCaratteri->text(), "(154 car.)");

    scrivi(QString(159, 'x'));
    QTest::keyClick(f->MemoTesto, Qt::Key_Y);
    EXPECT_EQ(f->Caratteri(), 160);
    EXPECT_EQ(f->LabelCaratteri->text(), "(0 car.)");
    for (const auto tasto : {Qt::Key_Z, Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(f->MemoTesto, tasto);
        EXPECT_EQ(f->Caratteri(), 160) << tasto;
    }
    EXPECT_TRUE(f->MemoTesto->toPlainText().endsWith("xy"));
    QTest::keyClick(f->MemoTesto, Qt::Key_Backspace);
    EXPECT_EQ(f->LabelCaratteri->text(), "(1 car.)");
    QTest::keyClick(f->MemoTesto, Qt::Key_Z);
    QTest::keyClick(f->MemoTesto, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(f->MemoTesto, Qt::Key_Delete);
    EXPECT_EQ(f->Caratteri(), 159);
    EXPECT_TRUE(f->MemoTesto->toPlainText().endsWith("xz"));

    // a paste past the limit, and typing beyond it
    QTest::keyClick(f->MemoTesto, Qt::Key_End, Qt::ControlModifier);
    QApplication::clipboard()->setText("123456");
    QTest::keyClick(f->MemoTesto, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f->LabelCaratteri->text(), "(-5 car.)");
    QTest::keyClick(f->MemoTesto, Qt::Key_7);
    EXPECT_EQ(f->LabelCaratteri->text(), "(-6 car.)");
    copione->Messaggio("Il testo da inviare supera i 160 caratteri");
    f->ButtonInvia->click();
    VerificaCopione();
}

// The checks in their order, each with its message, nothing sent or logged:
// the number, the text, the length, the way (only the gateway), the gateway's
// settings, then the question, whose No ends the attempt.
TEST_F(SMSSingolo, ControlliPrimaDellInvio)
{
    impostaGateway();
    struct Caso {
        const char *descrizione;
        std::function<void()> prepara;
        QStringList messaggi;
    };
    const QString soloHttp = "Attenzione: l'unico tipo invio consentito è \"tramite http diretto\" (vedi sezione di "
                             "configurazione)";
    const Caso casi[] = {
        {"nessun numero", [&] { f->EditNumero->clear(); }, {"Inserire il numero del destinatario"}},
        {"nessun testo", [&] { f->MemoTesto->clear(); }, {"Inserire il testo da inviare"}},
        {"161 caratteri", [&] { scrivi(QString(160, 'a') + "\n"); }, {"Il testo da inviare supera i 160 caratteri"}},
        {"per sito", [&] { imposta(Chiave::TipoInvioSMS, "SITO"); }, {soloHttp}},
        {"vuoto", [&] { imposta(Chiave::TipoInvioSMS, ""); }, {soloHttp}},
        {"senza chiave", [&] { imposta(Chiave::AuthKeySMS, ""); }, {"Manca la configurazione di Auth Key"}},
        {"prefisso di soli simboli",
         [&] { imposta(Chiave::PrefissoSMS, "+ "); },
         {"Manca la configurazione di Prefisso"}},
        {"risposta No", [] {}, {Conferma}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.descrizione);
        impostaGateway();
        apri("333 1234567");
        c.prepara();
        for (const QString &m : c.messaggi)
            copione->Messaggio(m, m == Conferma ? mrNo : mrOk);
        f->ButtonInvia->click();
        VerificaCopione();
        EXPECT_TRUE(f->ButtonInvia->isEnabled());
    }
    EXPECT_TRUE(gateway->Invii().isEmpty());
    EXPECT_TRUE(log().isEmpty());
}

// Each verdict shown as its box says it and logged: sent, failed with the
// gateway's words, not recognised. The number goes cleaned after the prefix
// and is logged as typed (an apostrophe in it included: every value is bound);
// the text goes with apostrophes and is logged with "´". The window stays
// open with number and text. A log row the archive refuses is said after the
// verdict; the message has gone all the same.
TEST_F(SMSSingolo, InvioTramiteGatewayPerOgniEsito)
{
    impostaGateway();
    gateway->Risposte(QJsonObject{{"39393331234567", QJsonArray{200, R"({"id":"7","status":"queued"})"}},
                                  {"393331112222", QJsonArray{400, R"({"errorMsg":"Credito l'esaurito"})"}},
                                  {"393470000000", QJsonArray{200, "non json"}},
                                  {"393209998888", QJsonArray{200, "{}"}}});
    const QString mittente = "Studio D" + Acuto + "Amico";
    const QString modello = "Studio Rossi: l" + Acuto + "esito è pronto";
    struct Caso {
        QString numero, testo, messaggio;
        bool rifiutato = false;
    };
    const Caso casi[] = {
        {"+39 333 1234567", modello, "invio effettuato"},
        {"0333 111'2222", "Domani alle 9 c'è posto", "Invio fallito (HTTP 400 \"Credito l'esaurito\")"},
        {"347'0000000", "Riga uno\nriga due", "Esito invio non riconosciuto"},
        {"320 999 8888", "Ultimo", "invio effettuato", true},
    };
    apri(QString());
    for (const Caso &c : casi) {
        f->EditNumero->setText(c.numero);
        scrivi(c.testo);
        copione->Messaggio(Conferma, mrYes).Messaggio(c.messaggio);
        if (c.rifiutato)
            copione->MessaggioCon("Errore interno durante l'aggiornamento del log:\r");
        f->ButtonInvia->click();
        VerificaCopione();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->EditNumero->text(), c.numero);
        EXPECT_EQ(f->MemoTesto->toPlainText(), c.testo);
    }
    EXPECT_EQ(gateway->Invii(), (QList<QStringList>{{"39393331234567", "Studio Rossi: l'esito è pronto"},
                                                    {"393331112222", "Domani alle 9 c'è posto"},
                                                    {"393470000000", "Riga uno\r\nriga due"},
                                                    {"393209998888", "Ultimo"}}));
    EXPECT_EQ(log(),
              (QList<QStringList>{
                  {"SMSSINGOLO", mittente, "+39 333 1234567", modello, "invio effettuato"},
                  {"SMSSINGOLO", mittente, "0333 111'2222", "Domani alle 9 c" + Acuto + "è posto",
                   "Invio fallito (HTTP 400 \"Credito l" + Acuto + "esaurito\")"},
                  {"SMSSINGOLO", mittente, "347'0000000", "Riga uno\r\nriga due", "Esito invio non riconosciuto"},
              }));
}

// While the gateway answers, the window keeps serving events but "&Invia"
// and "&Chiudi" wait for the end: a second click sends nothing twice and the
// window cannot be closed under the send.
TEST_F(SMSSingolo, UnSecondoClicDuranteLInvioNonRimanda)
{
    impostaGateway();
    gateway->Lento("393331234567", 0.3);
    apri("333 1234567");
    bool provato = false, abilitati = true, visibile = false;
    QTimer::singleShot(0, f.get(), [&] {
        provato = true;
        abilitati = f->ButtonInvia->isEnabled() || f->ButtonChiudi->isEnabled();
        f->ButtonInvia->click();
        f->ButtonChiudi->click();
        f->close();
        visibile = f->isVisible();
    });
    copione->Messaggio(Conferma, mrYes).Messaggio("invio effettuato");
    f->ButtonInvia->click();
    VerificaCopione();
    EXPECT_TRUE(provato);
    EXPECT_FALSE(abilitati);
    EXPECT_TRUE(visibile);
    EXPECT_EQ(gateway->Invii().size(), 1);
    EXPECT_EQ(log().size(), 1);
    EXPECT_TRUE(f->ButtonInvia->isEnabled());
    EXPECT_TRUE(f->ButtonChiudi->isEnabled());
}

// A failing HTTP status is a failure that names it, in the box and in the
// log; a gateway that refuses the connection got nothing, and the box says so.
TEST_F(SMSSingolo, StatoHttpDiErroreEConnessioneRifiutata)
{
    impostaGateway();
    gateway->Risposte(QJsonObject{{"393331234567", QJsonArray{401, R"({"message":"Unauthorized"})"}}});
    apri("333 1234567");
    scrivi("Promemoria");
    const QString non = R"(Invio fallito (HTTP 401 "Unauthorized"))";
    copione->Messaggio(Conferma, mrYes).Messaggio(non);
    f->ButtonInvia->click();
    VerificaCopione();

    IndirizzoGatewaySMS() = "https://127.0.0.1:" + QString::number(PortaChiusa());
    const QString rifiutata = "Connessione al gateway SMS rifiutata: SMS non inviato";
    copione->Messaggio(Conferma, mrYes).Messaggio(rifiutata);
    f->ButtonInvia->click();
    VerificaCopione();
    EXPECT_EQ(gateway->Invii().size(), 1);
    const QList<QStringList> righe = log();
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].last(), non);
    EXPECT_EQ(righe[1].last(), rifiutata);
}
