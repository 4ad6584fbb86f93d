// Sending mail to an SMTP server started on loopback: what arrives (envelope,
// headers, text, the attachment), what is refused before anything is sent,
// and the reasons given when the server refuses or is not there.
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "ServerPosta.h"
#include "platform/Posta.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class Posta : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ServerPostaProva server;
    ServerPosta impostazioni;
    MessaggioPosta m;

    void SetUp() override
    {
        impostazioni.Host = QStringLiteral("127.0.0.1");
        impostazioni.Porta = server.porta;
        m.NomeMittente = QStringLiteral("Studio Rossi");
        m.IndirizzoMittente = QStringLiteral("studio@rossi.it");
        m.Destinatari = {QStringLiteral("mario@esempio.it")};
        m.Oggetto = QStringLiteral("Fattura");
        m.Corpo = QStringLiteral("Buongiorno");
    }
    QString pdf(const QString &testo)
    {
        const QString file = dir.path() + "/fattura 00042.pdf";
        QPdfWriter w(file);
        QPainter p(&w);
        p.drawText(QRect(0, 0, 4000, 400), testo);
        p.end();
        return file;
    }
};

} // namespace

// A message with Italian texts, recipients in copy and a PDF: the envelope,
// the decoded headers, the text line by line (a lone "." too) and the PDF as
// it was written, readable.
TEST_F(Posta, MessaggioCompleto)
{
    m.NomeMittente = QStringLiteral("Studio Medico Città");
    m.Destinatari = {QStringLiteral("mario@esempio.it"), QStringLiteral("anna@esempio.it")};
    m.Copia = {QStringLiteral("copia@studio.it")};
    m.Oggetto = QStringLiteral("Fattura n° 00042 dell'anno: perché pagarla");
    m.Corpo = QStringLiteral("Gentile cliente,\nin allegato la fattura.\n.\nDistinti saluti\nL'amministrazione è qui");
    const QString file = pdf(QStringLiteral("FATTURA DI PROVA 00042"));
    m.Allegati = {file};
    ASSERT_EQ(InviaPosta(impostazioni, m), QString());

    const auto messaggi = server.Messaggi();
    ASSERT_EQ(messaggi.size(), 1);
    const QJsonObject r = messaggi[0];
    EXPECT_EQ(r["mittente"].toString(), "studio@rossi.it");
    EXPECT_EQ(r["destinatari"].toArray().toVariantList(),
              (QVariantList{"mario@esempio.it", "anna@esempio.it", "copia@studio.it"}));
    EXPECT_EQ(r["From"].toString(), "Studio Medico Città <studio@rossi.it>");
    EXPECT_EQ(r["To"].toString(), "mario@esempio.it, anna@esempio.it");
    EXPECT_EQ(r["Cc"].toString(), "copia@studio.it");
    EXPECT_EQ(r["Subject"].toString(), m.Oggetto);
    EXPECT_EQ(r["testo"].toString().replace("\r\n", "\n").trimmed(), m.Corpo);
    EXPECT_EQ(r["tipo"].toString(), "multipart/mixed");
    const QJsonArray allegati = r["allegati"].toArray();
    ASSERT_EQ(allegati.size(), 1);
    EXPECT_EQ(allegati[0]["nome"].toString(), "fattura 00042.pdf");
    EXPECT_EQ(allegati[0]["tipo"].toString(), "application/pdf");
    QFile arrivato(allegati[0]["file"].toString()), originale(file);
    ASSERT_TRUE(arrivato.open(QIODevice::ReadOnly) && originale.open(QIODevice::ReadOnly));
    EXPECT_EQ(arrivato.readAll(), originale.readAll());
    EXPECT_TRUE(TestoPDF(allegati[0]["file"].toString()).contains("FATTURA DI PROVA 00042"));
}

// Texts that try to add headers, recipients or commands: line breaks in the
// subject and the sender's name stay inside their header; a malformed address
// is refused before anything reaches the server.
TEST_F(Posta, NessunaIniezione)
{
    m.Oggetto = QStringLiteral("Fattura\r\nBcc: spia@esempio.it\r\n\r\nTesto finto");
    m.NomeMittente = QStringLiteral("Studio\r\nBcc: spia2@esempio.it");
    ASSERT_EQ(InviaPosta(impostazioni, m), QString());
    auto messaggi = server.Messaggi();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0]["destinatari"].toArray().toVariantList(), QVariantList{"mario@esempio.it"});
    EXPECT_EQ(messaggi[0]["Bcc"].toString(), QString());
    EXPECT_FALSE(messaggi[0]["intestazioni"].toArray().contains(QJsonValue("Bcc")));
    EXPECT_EQ(messaggi[0]["Subject"].toString(), "Fattura  Bcc: spia@esempio.it    Testo finto");
    EXPECT_EQ(messaggi[0]["testo"].toString().trimmed(), "Buongiorno");

    struct Caso {
        QString destinatario, mittente, motivo;
    } casi[] = {
        {"mario@esempio.it>\r\nRCPT TO:<spia@esempio.it", "studio@rossi.it", "Indirizzo e-mail non valido"},
        {"mario@esempio.it\nDATA", "studio@rossi.it", "Indirizzo e-mail non valido"},
        {"Mario <mario@esempio.it>", "studio@rossi.it", "Indirizzo e-mail non valido"},
        {"mario@esempio.it", "studio@rossi.it>\r\nRCPT TO:<spia@esempio.it", "Indirizzo del mittente non valido"},
        {"mario", "studio@rossi.it", "Indirizzo e-mail non valido"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.destinatario.toStdString());
        m.Destinatari = {c.destinatario};
        m.IndirizzoMittente = c.mittente;
        const QString esito = InviaPosta(impostazioni, m);
        EXPECT_TRUE(esito.startsWith(c.motivo)) << esito.toStdString();
        EXPECT_FALSE(esito.contains('\n'));
    }
    m.Destinatari.clear();
    m.IndirizzoMittente = "studio@rossi.it";
    EXPECT_EQ(InviaPosta(impostazioni, m), "Nessun destinatario");
    m.Destinatari = {"mario@esempio.it"};
    m.Allegati = {dir.path() + "/manca.pdf"};
    EXPECT_EQ(InviaPosta(impostazioni, m), "Impossibile leggere l'allegato " + dir.path() + "/manca.pdf");
    EXPECT_EQ(server.Messaggi().size(), 1);
}

// Without attachments the message is one text/plain part: accents, "=", a
// lone ".", a line beyond 76 characters and blanks at a line's end arrive as
// written. The window's events are served while it goes.
TEST_F(Posta, SoloTestoSenzaAllegati)
{
    m.Corpo = "Gentile cliente,\n.\nla visita è fissata: 1+1=2 \n" + QString(120, 'x') + " fine\n\nL'ambulatorio";
    bool servita = false;
    QTimer::singleShot(0, [&] { servita = true; });
    ASSERT_EQ(InviaPosta(impostazioni, m), QString());
    EXPECT_TRUE(servita);
    const auto messaggi = server.Messaggi();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0]["tipo"].toString(), "text/plain");
    EXPECT_EQ(messaggi[0]["Subject"].toString(), "Fattura");
    EXPECT_EQ(messaggi[0]["testo"].toString().replace("\r\n", "\n"), m.Corpo + "\n");
    EXPECT_TRUE(messaggi[0]["allegati"].toArray().isEmpty());
    for (const QByteArray &riga : server.Grezzo(1).split('\n'))
        EXPECT_LE(riga.size(), 78) << riga.constData();
}

// An address with accented letters would go as raw 8-bit bytes: refused,
// named, nothing sent.
TEST_F(Posta, IndirizziNonAscii)
{
    struct Caso {
        QString mittente, destinatario, copia, motivo;
    } casi[] = {
        {"studio@rossi.it", "mariò@esempio.it", "", "L'indirizzo e-mail mariò@esempio.it contiene"},
        {"studio@rossi.it", "mario@esempio.it", "anna@città.it", "L'indirizzo e-mail anna@città.it contiene"},
        {"segreteria.città@rossi.it", "mario@esempio.it", "",
         "L'indirizzo del mittente segreteria.città@rossi.it contiene"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.motivo.toStdString());
        m.IndirizzoMittente = c.mittente;
        m.Destinatari = {c.destinatario};
        m.Copia = c.copia.isEmpty() ? QStringList() : QStringList{c.copia};
        const QString esito = InviaPosta(impostazioni, m);
        EXPECT_TRUE(esito.startsWith(c.motivo)) << esito.toStdString();
        EXPECT_TRUE(esito.endsWith("l'e-mail non può essere inviata")) << esito.toStdString();
    }
    EXPECT_TRUE(server.Messaggi().isEmpty());
}

TEST(IndirizziPosta, Validita)
{
    struct Caso {
        const char *indirizzo;
        bool valido;
    } casi[] = {
        {"mario.rossi@esempio.it", true},
        {"a+b@sub.esempio.com", true},
        {"mario@esempio", false},
        {"@esempio.it", false},
        {"mario@", false},
        {"ma rio@esempio.it", false},
        {"mario@@esempio.it", false},
        {"mario@esempio..it", false},
        {"<mario@esempio.it>", false},
        {"mario@esempio.it;", false},
        {"", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(IndirizzoPostaValido(c.indirizzo), c.valido) << c.indirizzo;
    EXPECT_EQ(IndirizziPosta(" a@b.it; c@d.it,,e@f.it ;"), (QStringList{"a@b.it", "c@d.it", "e@f.it"}));
}

// A server that refuses a recipient, and no server at all: the reason in
// Italian, nothing delivered, no password in any text given back.
TEST_F(Posta, ServerCheRifiutaOAssente)
{
    m.Destinatari = {QStringLiteral("rifiuta@esempio.it")};
    const QString rifiuto = InviaPosta(impostazioni, m);
    EXPECT_TRUE(rifiuto.startsWith("Il server SMTP non ha accettato il messaggio")) << rifiuto.toStdString();
    EXPECT_EQ(server.Messaggi().size(), 0);

    ServerPosta assente = impostazioni;
    assente.Porta = PortaLibera();
    assente.Utente = QStringLiteral("studio");
    assente.Password = QStringLiteral("segretissima");
    m.Destinatari = {QStringLiteral("mario@esempio.it")};
    const QString esito = InviaPosta(assente, m);
    EXPECT_EQ(esito, "Impossibile connettersi al server SMTP 127.0.0.1\r\n" + ImpostazioniServerPosta);
    EXPECT_FALSE(esito.contains("segretissima"));

    assente.Host = QStringLiteral("127.0.0.1\r\nQUIT");
    EXPECT_TRUE(InviaPosta(assente, m).startsWith("Nome del server SMTP non valido"));
    assente.Host.clear();
    EXPECT_EQ(InviaPosta(assente, m), "Server SMTP non impostato\r\n" + ImpostazioniServerPosta);
}
