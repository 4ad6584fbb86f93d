// The SMS reminders of agenda appointments, driven as the operator does: the
// range and the consent option, the question on doubles, the preview's rows,
// colours and totals, the marks by F3, double click and the buttons, cells
// edited in the grid, and the sending by the list uploaded to the test FTP
// server with the site's script called, or message by message through the
// real curl tool to an HTTPS gateway that answers each number its own way,
// with the summary and the log.
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../messaggi/Servizi.h"
#include "Installazione.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "messaging/DataModuleSMS.h"
#include "messaging/SMSMultiForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

extern "C" int ShowSMSMultiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Acuto(QChar(0x00B4));
const QString Nessuno = "Nessun appuntamento selezionato";
const QString Modello =
    "Gentile RAGSOC, le ricordiamo l" + Acuto + "appuntamento del DATAAPPUNTAMENTO alle ORAAPPUNTAMENTO.";

// The gateway of these tests (gateway_sms.py): each number its own reply.
struct Gateway {
    QString registro;
    std::unique_ptr<ServerProva> server;
    explicit Gateway(const QString &cartella) : registro(cartella + "gateway.log")
    {
        server = std::make_unique<ServerProva>(
            QStringLiteral("../avvisi_sms/gateway_sms.py"),
            QStringList{registro, FileProva("dati/certificato-prova.pem"), FileProva("dati/chiave-prova.pem")});
    }
    // number posted ("to") -> [status, body]
    void Risposte(const QJsonObject &r) const { ScriviFile(registro + ".risposte", QJsonDocument(r).toJson()); }
    void Lento(const QString &numero, double secondi) const
    {
        ScriviFile(registro + ".lenti", QJsonDocument(QJsonObject{{numero, secondi}}).toJson());
    }
    // The slow reply goes now.
    void Via() const { ScriviFile(registro + ".via", QByteArray()); }
    // The numbers posted, in order.
    QStringList Numeri() const
    {
        QStringList n;
        for (const QByteArray &riga : LeggiFile(registro).split('\n'))
            if (!riga.isEmpty()) {
                const QString corpo = QJsonDocument::fromJson(riga).object()["corpo"].toString();
                for (const QString &campo : corpo.split('&'))
                    if (campo.startsWith("to="))
                        n << campo.mid(3);
            }
        return n;
    }
};

// Five clients: C1 with a recall mobile written with its trunk zero; C2 whose
// recall mobile is an empty text and whose mobile telephone has a prefix; C3
// with a mobile telephone and no consent; C4 with no number; C5 with a recall
// mobile and no consent given. On 10 March 2027 C1 is booked twice with A1
// (two consecutive slots) and once with A2, C2 with both, C3, C4 and C5 with
// A1; on the 11th C1 with A1; on 1 April C1 again, outside the range.
class AvvisiSMS : public ConContesto {
protected:
    std::unique_ptr<TSMSMultiForm> f;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('A1', 'Dott. Uno')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('A2', 'Dott. Due')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CELLRICHIAMIEAVVISI, TELCEL, CONSENSO2AVVISOVISITE) "
                 "VALUES ('C1', 'ROSSI MARIO', '0333 1112222', '3470000000', '1')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CELLRICHIAMIEAVVISI, TELCEL, CONSENSO2AVVISOVISITE) "
                 "VALUES ('C2', 'D´AMICO LUCA', '', '+39 340-5556666', '1')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, TELCEL, CONSENSO2AVVISOVISITE) "
                 "VALUES ('C3', 'BIANCHI ANNA', '3471231234', '0')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CONSENSO2AVVISOVISITE) VALUES ('C4', 'NERI PIA', '1')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CELLRICHIAMIEAVVISI) VALUES ('C5', 'VERDI GINO', '3209998888')",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) VALUES (1, '2027-03-10', "
                 "'A1', 0, 10)",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) VALUES (2, '2027-03-10', "
                 "'A2', 0, 10)",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) VALUES (3, '2027-03-11', "
                 "'A1', 0, 10)",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) VALUES (4, '2027-04-01', "
                 "'A1', 0, 10)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        riga(1, "09:00", "C1", "ROSSI MARIO");
        riga(1, "09:20", "C1", "ROSSI MARIO");
        riga(1, "10:00", "C2", "D´AMICO LUCA");
        riga(1, "11:00", "C3", "BIANCHI ANNA");
        riga(1, "11:30", "C4", "NERI PIA");
        riga(1, "12:00", "C5", "VERDI GINO");
        riga(1, "12:30", nullptr, nullptr);
        riga(2, "08:30", "C2", "D´AMICO LUCA");
        riga(2, "15:00", "C1", "ROSSI MARIO");
        riga(3, "09:00", "C1", "ROSSI MARIO");
        riga(4, "09:00", "C1", "ROSSI MARIO");
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (900, 'TestoSMS', '" + Modello + "')");
        // the archive refuses C5's log rows
        inst.SQLArchivio("CREATE EXCEPTION LOG_RIFIUTATO 'riga di log rifiutata'");
        inst.SQLArchivio("CREATE TRIGGER LOG_RIFIUTA FOR LOGSMSINVIATI BEFORE INSERT AS BEGIN "
                         "IF (NEW.DESTINATARIO = '3209998888') THEN EXCEPTION LOG_RIFIUTATO; END");
        ApriContesto();
    }
    void TearDown() override
    {
        f.reset();
        IndirizzoGatewaySMS() = originale_;
        qunsetenv("CURL_CA_BUNDLE");
        ConContesto::TearDown();
    }
    void riga(int scheda, const char *ora, const char *cliente, const char *nome)
    {
        const auto v = [](const char *t) { return t ? "'" + QString::fromUtf8(t) + "'" : QStringLiteral("NULL"); };
        inst.SQLArchivio(QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, "
                                        "CODICECLIENTE, COGNOMENOME) SELECT %1, '%2', 0, DATA, 'VIS', %3, %4 "
                                        "FROM AGETEST WHERE ID=%1")
                             .arg(scheda)
                             .arg(ora)
                             .arg(v(cliente), v(nome)));
    }
    void imposta(Chiave k, const QString &v) { ASSERT_TRUE(Impostazione::Scrivi(dm->TabX(), k, v)); }
    void apri()
    {
        f = std::make_unique<TSMSMultiForm>(nullptr, contesto->CellaDataModule);
        f->show();
        QApplication::setActiveWindow(f.get());
    }
    // The range typed, the option chosen, "Anteprima"; `doppi` answers the question on doubles.
    void anteprima(const QString &inizio = "10/03/2027", const QString &fine = "11/03/2027", int consensi = 0,
                   int doppi = mrNo)
    {
        f->EditDataIniziale->setText(inizio);
        f->EditDataFinale->setText(fine);
        f->RadioOpzioneConsensi->Voce(consensi)->click();
        if (doppi != mrNone)
            copione->Messaggio("Trovati 2 richiami doppi per appuntamenti con più professionisti. Mandare un avviso "
                               "unico?",
                               doppi);
        f->ButtonAnteprima->click();
        VerificaCopione();
        // the progress window took the activation while it was shown
        QApplication::setActiveWindow(f.get());
    }
    // Each preview row as "code date time professional number".
    QStringList righe() const
    {
        QStringList r;
        for (const RigaAnteprima &a : f->TabAnteprima->Righe())
            r << QStringList{a.CodCli, a.Data.toString("dd/MM/yyyy"), a.Ora, a.Professionista, a.Cell}.join(' ');
        return r;
    }
    QList<int> segni() const
    {
        QList<int> s;
        for (const RigaAnteprima &a : f->TabAnteprima->Righe())
            s << a.S;
        return s;
    }
    QModelIndex indice(int riga, int colonna = 0) const { return f->TabAnteprima->index(riga, colonna); }
    void f3(int riga)
    {
        f->GridAnteprima->setCurrentIndex(indice(riga));
        QKeyEvent k(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(f->GridAnteprima, &k);
    }
    void doppioClic(int riga)
    {
        const QPoint p = f->GridAnteprima->visualRect(indice(riga, 1)).center();
        QTest::mouseClick(f->GridAnteprima->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(f->GridAnteprima->viewport(), Qt::LeftButton, {}, p);
    }
    // A cell typed over in the grid and confirmed with Enter.
    void modifica(int riga, int colonna, const QString &testo)
    {
        QApplication::setActiveWindow(f.get());
        f->GridAnteprima->setFocus();
        f->GridAnteprima->setCurrentIndex(indice(riga, colonna));
        QTest::keyClick(f->GridAnteprima, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, testo);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    void impostaSito(const ServerFTP &ftp, const ServerWeb &sito)
    {
        QDir().mkpath(ftp.radice + "/sms");
        QDir().mkpath(inst.temp + "esporta");
        imposta(Chiave::TipoInvioSMS, "SITO");
        imposta(Chiave::HostFTP, ftp.Host());
        imposta(Chiave::HostHttpFTP, sito.Host());
        imposta(Chiave::UserFTP, ServerFTP::Utente);
        imposta(Chiave::PwdFTP, ServerFTP::Password);
        imposta(Chiave::DestinazFileSMS, "sms");
        imposta(Chiave::AcqFileSMS, "www.studio.test/sms/acquisisci.php");
        imposta(Chiave::DirectoryEsportazioneSMS, inst.temp + "esporta/");
        imposta(Chiave::MittenteSMS, "studio@esempio.it");
        imposta(Chiave::OggettoSMS, "Promemoria");
        imposta(Chiave::PrefissoSMS, "+39");
        imposta(Chiave::SuffissoHostingSMS, "studio");
    }
    void impostaGateway(const Gateway &g)
    {
        IndirizzoGatewaySMS() = "https://127.0.0.1:" + QString::number(g.server->porta);
        qputenv("CURL_CA_BUNDLE", FileProva("dati/certificato-prova.pem").toLocal8Bit());
        imposta(Chiave::TipoInvioSMS, "HTTP");
        imposta(Chiave::PercorsoCurlSMS, "/usr/bin/");
        imposta(Chiave::AuthKeySMS, "chiave");
        imposta(Chiave::AuthSecretSMS, "segreto");
        imposta(Chiave::NomeMittenteSMS, "Studio D" + Acuto + "Amico");
        imposta(Chiave::PrefissoSMS, "+39");
    }
    QList<QVariantList> log()
    {
        return LeggiRighe(inst.archivio,
                          "SELECT PROCEDURA, MITTENTE, DESTINATARIO, TESTO, ESITO FROM LOGSMSINVIATI ORDER BY ID");
    }
    QStringList riepilogo() const { return f->MemoRiepilogo->toPlainText().split('\n'); }

    QString originale_ = IndirizzoGatewaySMS();
};

} // namespace

// The preview of both options, doubles joined or kept: the rows in date,
// client and time order, the earlier time kept; a recall mobile that is an
// empty text falls back on the mobile telephone; the totals, the texts, the
// professionals met; no question when there are no doubles.
TEST_F(AvvisiSMS, AnteprimaConConsensiOTuttiDoppiUnitiOTenuti)
{
    apri();
    EXPECT_TRUE(f->windowTitle().startsWith("Invio SMS - Utente: "));
    EXPECT_TRUE(f->windowTitle().endsWith(" - Ditta: " + inst.ditta));
    EXPECT_EQ(f->RadioOpzioneConsensi->ItemIndex(), 0);
    EXPECT_TRUE(f->GridAnteprima->isColumnHidden(TTabAnteprima::S));
    const QString c1 = "3331112222", c2 = "393405556666";
    const struct {
        int consensi;
        int doppi;
        QStringList attese;
    } casi[] = {
        {0,
         mrNo,
         {"C1 10/03/2027 09:00 A1 " + c1, "C1 10/03/2027 09:20 A1 " + c1, "C1 10/03/2027 15:00 A2 " + c1,
          "C2 10/03/2027 08:30 A2 " + c2, "C2 10/03/2027 10:00 A1 " + c2, "C1 11/03/2027 09:00 A1 " + c1}},
        {0, mrYes, {"C1 10/03/2027 09:00 A1 " + c1, "C2 10/03/2027 08:30 A2 " + c2, "C1 11/03/2027 09:00 A1 " + c1}},
        {1,
         mrNo,
         {"C1 10/03/2027 09:00 A1 " + c1, "C1 10/03/2027 09:20 A1 " + c1, "C1 10/03/2027 15:00 A2 " + c1,
          "C2 10/03/2027 08:30 A2 " + c2, "C2 10/03/2027 10:00 A1 " + c2, "C3 10/03/2027 11:00 A1 3471231234",
          "C5 10/03/2027 12:00 A1 3209998888", "C1 11/03/2027 09:00 A1 " + c1}},
        {1,
         mrYes,
         {"C1 10/03/2027 09:00 A1 " + c1, "C2 10/03/2027 08:30 A2 " + c2, "C3 10/03/2027 11:00 A1 3471231234",
          "C5 10/03/2027 12:00 A1 3209998888", "C1 11/03/2027 09:00 A1 " + c1}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::to_string(c.consensi) + " " + std::to_string(c.doppi));
        anteprima("10/03/2027", "11/03/2027", c.consensi, c.doppi);
        EXPECT_EQ(righe(), c.attese);
        EXPECT_EQ(segni(), QList<int>(c.attese.size(), 1));
        // every agenda row with a client, whatever its number and consent
        EXPECT_EQ(f->StaticTotApp->text(), "9");
        EXPECT_EQ(f->StaticTotAppConCell->text(), QString::number(c.attese.size()));
        EXPECT_EQ(f->GridAnteprima->currentIndex().row(), 0);
    }
    const RigaAnteprima &r = f->TabAnteprima->Righe()[1];
    EXPECT_EQ(r.RagSoc, "D" + Acuto + "AMICO LUCA");
    EXPECT_EQ(r.Testo, "Gentile D'AMICO LUCA, le ricordiamo l'appuntamento del 10/03/2027 alle 08:30.");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(f->MemoRiepilogo->toPlainText(), "");
    EXPECT_EQ(f->ComboSelProf->count(), 2);
    EXPECT_EQ(f->ComboSelProf->itemText(0), "A1");
    EXPECT_EQ(f->ComboSelProf->itemText(1), "A2");

    // one day without doubles: no question; a range with no appointment: empty
    anteprima("11/03/2027", "11/03/2027", 0, mrNone);
    EXPECT_EQ(righe(), QStringList{"C1 11/03/2027 09:00 A1 " + c1});
    anteprima("12/03/2027", "31/03/2027", 0, mrNone);
    EXPECT_TRUE(righe().isEmpty());
    EXPECT_EQ(f->StaticTotApp->text(), "0");
    EXPECT_EQ(f->StaticTotAppConCell->text(), "0");
    // the professionals met stay in the list
    EXPECT_EQ(f->ComboSelProf->count(), 2);
}

// Missing or invalid dates: said, the focus on the field, the preview as it was.
TEST_F(AvvisiSMS, RangeDiDateMancanteONonValido)
{
    apri();
    anteprima("11/03/2027", "11/03/2027", 0, mrNone);
    ASSERT_EQ(righe().size(), 1);
    const struct {
        QString inizio, fine, messaggio;
        QLineEdit *campo;
    } casi[] = {
        {"", "11/03/2027", "E' necessario specificare un range date", f->EditDataIniziale},
        {"10/03/2027", "", "E' necessario specificare un range date", f->EditDataFinale},
        {"", "", "E' necessario specificare un range date", f->EditDataFinale},
        {"31/02/2027", "11/03/2027", "Impostare una data iniziale valida", f->EditDataIniziale},
        {"10/03/2027", "99/99/9999", "Impostare una data finale valida", f->EditDataFinale},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.messaggio.toStdString() + " " + c.inizio.toStdString() + "-" + c.fine.toStdString());
        f->EditDataIniziale->setText(c.inizio);
        f->EditDataFinale->setText(c.fine);
        QApplication::setActiveWindow(f.get());
        f->ButtonAnteprima->setFocus();
        copione->Messaggio(c.messaggio);
        f->ButtonAnteprima->click();
        VerificaCopione();
        EXPECT_TRUE(c.campo->hasFocus());
        EXPECT_EQ(righe().size(), 1);
    }
}

// A message over 160 characters: red, its Status 1, a line of the summary;
// 160 exactly is an SMS.
TEST_F(AvvisiSMS, TestoOltreUnSMSInRosso)
{
    // "Gentile " 8 + name + ", " 2 + the rest; ROSSI MARIO is 11 characters
    const QString coda = QString(160 - 8 - 11 - 2, 'x');
    imposta(Chiave::TestoSMS, "Gentile RAGSOC, " + coda);
    apri();
    anteprima("11/03/2027", "11/03/2027", 0, mrNone);
    ASSERT_EQ(f->TabAnteprima->Righe()[0].Testo.size(), 160);
    EXPECT_EQ(f->TabAnteprima->Righe()[0].Status, 0);
    EXPECT_EQ(indice(0, TTabAnteprima::Status).data().toString(), "");
    EXPECT_EQ(f->MemoRiepilogo->toPlainText(), "");

    imposta(Chiave::TestoSMS, "Gentile RAGSOC, " + coda + "!");
    anteprima("11/03/2027", "11/03/2027", 0, mrNone);
    EXPECT_EQ(f->TabAnteprima->Righe()[0].Status, 1);
    EXPECT_EQ(indice(0, TTabAnteprima::Status).data().toString(), "1");
    EXPECT_EQ(indice(0, TTabAnteprima::Testo).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(f->MemoRiepilogo->toPlainText(),
              QString::fromUtf8("Il messaggio appuntamento del cliente C1 supera i 160 caratteri e, se inviato, "
                                "risulterà incompleto sul cellulare del destinatario."));
    // still marked: the operator decides
    EXPECT_EQ(segni(), QList<int>{1});
}

// F3 and the double click toggle one row; the buttons mark all, none, or a
// professional's rows only (also those unmarked by hand; an empty choice
// marks all); marked rows are coloured; Ctrl+Del deletes a row after the
// question.
TEST_F(AvvisiSMS, SegniEColori)
{
    apri();
    anteprima();
    ASSERT_EQ(righe().size(), 6);
    // the professionals met are offered, none chosen: every row is marked
    EXPECT_EQ(f->ComboSelProf->currentText(), "");
    f->ButtonDeselTutto->click();
    f->ButtonSelProf->click();
    EXPECT_EQ(segni(), (QList<int>{1, 1, 1, 1, 1, 1}));
    const QColor bianco(Qt::white);
    const QColor segnata = indice(0).data(Qt::BackgroundRole).value<QColor>();
    EXPECT_NE(segnata, bianco);
    f3(1);
    EXPECT_EQ(segni(), (QList<int>{1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(indice(1, TTabAnteprima::Cell).data(Qt::BackgroundRole).value<QColor>(), bianco);
    EXPECT_EQ(indice(1, TTabAnteprima::Cell).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    f3(1);
    EXPECT_EQ(segni(), (QList<int>{1, 1, 1, 1, 1, 1}));
    doppioClic(3);
    EXPECT_EQ(segni(), (QList<int>{1, 1, 1, 0, 1, 1}));
    EXPECT_EQ(f->GridAnteprima->currentIndex().row(), 3);

    f->ButtonDeselTutto->click();
    EXPECT_EQ(segni(), (QList<int>{0, 0, 0, 0, 0, 0}));
    f->ButtonSelTutto->click();
    EXPECT_EQ(segni(), (QList<int>{1, 1, 1, 1, 1, 1}));
    // rows 2 and 3 are A2's; one of them unmarked by hand comes back
    f3(2);
    f->ComboSelProf->setCurrentIndex(1);
    f->ButtonSelProf->click();
    EXPECT_EQ(segni(), (QList<int>{0, 0, 1, 1, 0, 0}));
    f->ComboSelProf->setEditText("");
    f->ButtonSelProf->click();
    EXPECT_EQ(segni(), (QList<int>{1, 1, 1, 1, 1, 1}));
    // "Scegli profess." takes the operator to the list
    f->ButtonSceltaProf->click();
    EXPECT_TRUE(f->ComboSelProf->hasFocus() || f->ComboSelProf->lineEdit()->hasFocus());

    f->GridAnteprima->setFocus();
    f->GridAnteprima->setCurrentIndex(indice(4, 1));
    copione->Messaggio("Eliminare il record?", mrNo);
    QTest::keyClick(f->GridAnteprima, Qt::Key_Delete, Qt::ControlModifier);
    VerificaCopione();
    EXPECT_EQ(righe().size(), 6);
    copione->Messaggio("Eliminare il record?", mrYes);
    QTest::keyClick(f->GridAnteprima, Qt::Key_Delete, Qt::ControlModifier);
    VerificaCopione();
    EXPECT_EQ(righe().size(), 5);
    EXPECT_FALSE(righe().contains("C2 10/03/2027 10:00 A1 393405556666"));
}

// The list through the web site: nothing marked only warns; No sends
// nothing; a refused FTP login shows the transfer's lines and no message;
// then the marked rows, with cells edited in the grid (the number cleaned as
// the preview's own), become lista.xml on the server, the script is called
// and nothing is logged.
TEST_F(AvvisiSMS, InvioConLaListaDelSito)
{
    ServerFTP ftp(inst.temp);
    ServerWeb sito(inst.temp);
    sito.Risposta("OK");
    impostaSito(ftp, sito);
    apri();
    const QString remota = ftp.radice + "/sms/lista.xml";

    copione->Messaggio(Nessuno);
    f->ButtonInviaSMS->click();
    VerificaCopione();
    anteprima();
    f->ButtonDeselTutto->click();
    copione->Messaggio(Nessuno);
    f->ButtonInviaSMS->click();
    VerificaCopione();
    f->ButtonSelTutto->click();

    // rows 0 and 1 unmarked; row 3 with a number and a text typed over
    f3(0);
    f3(1);
    modifica(3, TTabAnteprima::Cell, "0347 111-22.33");
    modifica(3, TTabAnteprima::Testo, "Domani & dopodomani: <ore> 8:30 dall'\"ortopedico\"");
    EXPECT_EQ(f->TabAnteprima->Righe()[3].Cell, "3471112233");

    copione->Messaggio("Inviare gli SMS?", mrNo);
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_FALSE(QFile::exists(remota));

    imposta(Chiave::PwdFTP, "sbagliata");
    copione->Messaggio("Inviare gli SMS?", mrYes);
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_FALSE(QFile::exists(remota));
    EXPECT_TRUE(f->MemoRiepilogo->toPlainText().contains("Connessione assente"));
    EXPECT_TRUE(sito.Richieste().isEmpty());

    imposta(Chiave::PwdFTP, ServerFTP::Password);
    copione->Messaggio("Inviare gli SMS?", mrYes).Messaggio("Invio effettuato");
    f->ButtonInviaSMS->click();
    VerificaCopione();
    ASSERT_TRUE(QFile::exists(remota));
    const QString lista = QString::fromLatin1(LeggiFile(remota));
    const QStringList linee = lista.split("\r\n", Qt::SkipEmptyParts);
    // 4 messages of 7 lines, the declaration and the list's two
    EXPECT_EQ(linee.size(), 4 * 7 + 3);
    QStringList contatti, testi;
    for (const QString &l : linee) {
        if (l.startsWith("<contatto "))
            contatti << l;
        if (l.startsWith("<testo>"))
            testi << l;
    }
    EXPECT_EQ(contatti, (QStringList{"<contatto nome=\"ROSSI MARIO\">3331112222</contatto>",
                                     "<contatto nome=\"D'AMICO LUCA\">3471112233</contatto>",
                                     "<contatto nome=\"D'AMICO LUCA\">393405556666</contatto>",
                                     "<contatto nome=\"ROSSI MARIO\">3331112222</contatto>"}));
    EXPECT_EQ(testi[1], "<testo>Domani &amp; dopodomani: &lt;ore&gt; 8:30 dall'&quot;ortopedico&quot;</testo>");
    EXPECT_EQ(testi[0], "<testo>Gentile ROSSI MARIO, le ricordiamo l'appuntamento del 10/03/2027 alle 15:00.</testo>");
    ASSERT_EQ(sito.Richieste().size(), 1);
    EXPECT_EQ(sito.Richieste()[0]["metodo"].toString(), "GET");
    EXPECT_EQ(conta("SELECT * FROM LOGSMSINVIATI"), 0);
    EXPECT_EQ(f->GridAnteprima->currentIndex().row(), 0);
}

// The gateway: its check first (nothing sent when it fails); then every
// marked row in table order through the real curl tool, each reply judged,
// one summary line each and the counts; one log row per message with the
// reply as it came (a failing status: the failure naming it), written even
// for a failure and an unknown reply; a log
// row the archive refuses is said in the summary and the next message still
// goes. A text over 160 characters is sent all the same.
TEST_F(AvvisiSMS, InvioMessaggioPerMessaggioTramiteGateway)
{
    Gateway g(inst.temp);
    g.Risposte(QJsonObject{{"393331112222", QJsonArray{200, R"({"id":"1","status":"queued"})"}},
                           {"39393405556666", QJsonArray{400, R"({"errorMsg":"Numero l'inesistente"})"}},
                           {"393471231234", QJsonArray{200, "non json"}},
                           {"393209998888", QJsonArray{200, "{}"}}});
    impostaGateway(g);
    imposta(Chiave::PercorsoCurlSMS, "");
    apri();
    anteprima("10/03/2027", "10/03/2027", 1, mrYes);
    ASSERT_EQ(righe(), (QStringList{"C1 10/03/2027 09:00 A1 3331112222", "C2 10/03/2027 08:30 A2 393405556666",
                                    "C3 10/03/2027 11:00 A1 3471231234", "C5 10/03/2027 12:00 A1 3209998888"}));
    // the check stops before the question
    copione->Messaggio("Non trovato il percorso di \"curl\"");
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_TRUE(g.Numeri().isEmpty());
    imposta(Chiave::PercorsoCurlSMS, "/usr/bin/");

    // a long text on the first row, typed in the grid, still goes
    const QString lungo = QString(200, 'a');
    modifica(0, TTabAnteprima::Testo, lungo);
    copione->Messaggio("Inviare gli SMS?", mrYes).Messaggio("Elaborazione completata");
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_EQ(g.Numeri(), (QStringList{"393331112222", "39393405556666", "393471231234", "393209998888"}));
    const QStringList attese = {
        "Inizio invio SMS",
        "> Appuntamento di ROSSI MARIO del 10/03/2027 alle 09:00: invio effettuato",
        "> Appuntamento di D" + Acuto +
            "AMICO LUCA del 10/03/2027 alle 08:30: invio fallito (HTTP 400 \"Numero l'inesistente\")",
        "> Appuntamento di BIANCHI ANNA del 10/03/2027 alle 11:00: Esito invio non riconosciuto",
        "> Appuntamento di VERDI GINO del 10/03/2027 alle 12:00: invio effettuato",
    };
    const QStringList r = riepilogo();
    ASSERT_GE(r.size(), 12);
    EXPECT_EQ(r.mid(0, 5), attese);
    EXPECT_TRUE(r[5].startsWith("Errore interno durante l'aggiornamento del log:"));
    EXPECT_TRUE(f->MemoRiepilogo->toPlainText().contains("riga di log rifiutata"));
    EXPECT_EQ(r.mid(r.size() - 5), (QStringList{"Invio SMS terminato", "", "- Invii riusciti: 2", "- Invii falliti: 1",
                                                "- Invii dall'esito non definito: 1"}));
    const QString mittente = "Studio D" + Acuto + "Amico";
    EXPECT_EQ(
        log(),
        (QList<QVariantList>{
            {"SMSMULTI", mittente, "3331112222", lungo, R"({"id":"1","status":"queued"})"},
            {"SMSMULTI", mittente, "393405556666",
             "Gentile D" + Acuto + "AMICO LUCA, le ricordiamo l" + Acuto + "appuntamento del 10/03/2027 alle 08:30.",
             "invio fallito (HTTP 400 \"Numero l" + Acuto + "inesistente\")"},
            {"SMSMULTI", mittente, "3471231234",
             "Gentile BIANCHI ANNA, le ricordiamo l" + Acuto + "appuntamento del 10/03/2027 alle 11:00.", "non json"},
        }));

    // three marked rows of four: three messages, the log rows the archive takes
    f3(1);
    copione->Messaggio("Inviare gli SMS?", mrYes).Messaggio("Elaborazione completata");
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_EQ(g.Numeri().size(), 7);
    EXPECT_EQ(log().size(), 5);
    EXPECT_EQ(riepilogo().mid(riepilogo().size() - 3),
              (QStringList{"- Invii riusciti: 2", "- Invii falliti: 0", "- Invii dall'esito non definito: 1"}));
}

// A gateway that answers with a failing HTTP status has not taken the
// message, whatever its body says: each such row is a failure naming the
// status, in the summary, in the counts and in the log.
TEST_F(AvvisiSMS, UnoStatoHttpDiErroreEUnInvioFallito)
{
    Gateway g(inst.temp);
    g.Risposte(QJsonObject{{"393331112222", QJsonArray{401, R"({"message":"Unauthorized"})"}},
                           {"39393405556666", QJsonArray{500, R"({"status":"error"})"}}});
    impostaGateway(g);
    apri();
    anteprima("10/03/2027", "10/03/2027", 0, mrYes);
    ASSERT_EQ(righe().size(), 2);
    copione->Messaggio("Inviare gli SMS?", mrYes).Messaggio("Elaborazione completata");
    f->ButtonInviaSMS->click();
    VerificaCopione();
    const QString non = R"(invio fallito (HTTP 401 "Unauthorized"))", errore = "invio fallito (HTTP 500)";
    EXPECT_EQ(riepilogo(),
              (QStringList{"Inizio invio SMS", "> Appuntamento di ROSSI MARIO del 10/03/2027 alle 09:00: " + non,
                           "> Appuntamento di D" + Acuto + "AMICO LUCA del 10/03/2027 alle 08:30: " + errore,
                           "Invio SMS terminato", "", "- Invii riusciti: 0", "- Invii falliti: 2",
                           "- Invii dall'esito non definito: 0"}));
    const QList<QVariantList> righeLog = log();
    ASSERT_EQ(righeLog.size(), 2);
    EXPECT_EQ(righeLog[0][4].toString(), non);
    EXPECT_EQ(righeLog[1][4].toString(), errore);
}

// While the gateway sends, the window keeps serving events: a second
// "Invia SMS", a new preview or closing the window wait for the end, so
// nothing goes twice and the window's data module outlives the sending.
TEST_F(AvvisiSMS, UnSecondoClicDuranteLInvioNonRimandaNulla)
{
    Gateway g(inst.temp);
    g.Lento("393331112222", 0.6);
    impostaGateway(g);
    apri();
    anteprima("10/03/2027", "10/03/2027", 0, mrYes);
    ASSERT_EQ(righe().size(), 2);
    bool provato = false, abilitati = true, visibile = false;
    QTimer::singleShot(150, f.get(), [&] {
        provato = true;
        abilitati = f->ButtonInviaSMS->isEnabled() || f->ButtonAnteprima->isEnabled() || f->ButtonChiudi->isEnabled() ||
                    f->GridAnteprima->isEnabled();
        f->ButtonInviaSMS->click();
        f->ButtonAnteprima->click();
        f->ButtonChiudi->click();
        f->close();
        visibile = f->isVisible();
        g.Via();
    });
    copione->Messaggio("Inviare gli SMS?", mrYes).Messaggio("Elaborazione completata");
    f->ButtonInviaSMS->click();
    VerificaCopione();
    EXPECT_TRUE(provato);
    EXPECT_FALSE(abilitati);
    EXPECT_TRUE(visibile);
    EXPECT_EQ(g.Numeri(), (QStringList{"393331112222", "39393405556666"}));
    EXPECT_EQ(log().size(), 2);
    EXPECT_TRUE(f->ButtonInviaSMS->isEnabled());
    EXPECT_TRUE(f->GridAnteprima->isEnabled());
}

// The exported entry opens the window modeless, owning its context; Chiudi
// frees everything.
TEST_F(AvvisiSMS, VoceEsportata)
{
    EXPECT_EQ(ShowSMSMultiFormX(1, 1), 0);
    TSMSMultiForm *w = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TSMSMultiForm *>(t); s && s->isVisible())
            w = s;
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(w->AperturaAutonoma);
    EXPECT_TRUE(w->windowTitle().startsWith("Invio SMS - Utente: "));
    w->EditDataIniziale->setText("10/03/2027");
    w->EditDataFinale->setText("11/03/2027");
    copione->MessaggioCon("richiami doppi", mrNo);
    w->ButtonAnteprima->click();
    VerificaCopione();
    EXPECT_EQ(w->TabAnteprima->rowCount(), 6);
    w->ButtonChiudi->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 1); // the fixture's own
}
