// "Mail Con &PDF" of the invoice print form: the request's mail values from
// the settings and the client, the mail window of the report library sending
// the document's PDF to an SMTP server on loopback, the document marked
// printed only once the server accepted it; the desktop's mail program.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "../../messaging/posta/ServerPosta.h"
#include "../stampa_fatture/Documenti.h"
#include "platform/InterfacceLibrerie.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Fixture for the mail button: document 1 belongs to a client with an e-mail address, document 2
// to one without, so a test picks the case by the document's id. ValoriDellaRichiesta puts a
// substitute in the report library's place and reads the request it got; the other tests call
// reale() and follow the mail to a server or a program. The usual order is library, context,
// settings, form, click.
class MailFatture : public StampaFatture {
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so it is called here by hand, before the helpers
        // below use what it prepares.
        StampaFatture::SetUp();
        inst.SQLArchivio(
            "INSERT INTO CLIENTI (CODICE, RAGSOC, EMAIL) VALUES ('C1', 'ROSSI MARIO', 'mario@esempio.it')");
        // EMAIL is left out and so stays NULL: this client gives the request without an address.
        inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'BIANCHI ANNA')");
        documento(TipoFattura, 1, "CODICECLIENTE", "'C1'");
        documento(TipoFattura, 2, "CODICECLIENTE", "'C2'");
        righe(TipoFattura, 1, 2);
        righe(TipoFattura, 2, 1);
    }
    // Puts the built library and the invoice project where the installation under test looks for
    // them. The assertion ends only this helper, not the test that called it.
    void reale()
    {
        ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
        QDir().mkpath(inst.bin + "Report");
        QFile::copy(QStringLiteral(CURAVEL_SOURCE_DIR "/report/Fatt0.LST"), inst.bin + "Report/Fatt0.LST");
    }
    // Returned as a QVariant because the tests tell two states apart: an empty value for a
    // document not printed, 1 for a printed one.
    QVariant stampato(int id)
    {
        return LeggiValore(inst.archivio, QStringLiteral("SELECT STAMPATO FROM FATTURE WHERE ID=%1").arg(id));
    }
    // Fills in the mail account and the texts. It needs ApriContesto() first, since the body is
    // stored through the open context.
    void posta(int porta)
    {
        impostazione("Smtp", "127.0.0.1");
        impostazione("PortaSmtp", QString::number(porta));
        impostazione("Indirizzo", "studio@rossi.it");
        impostazione("DescrAccount", "Studio Rossi");
        // The settings hold the acute accent where the text means an apostrophe; InviataAlServer
        // expects a plain apostrophe in the window and in the message received.
        impostazione("PDFTmpFattureOggettoMail", "Fattura dell´ambulatorio");
        impostazione("PDFTmpFattureDir", "posta");
        impostazione("PDFTmpFattureFile", "fattura.pdf");
        ASSERT_TRUE(
            (*contesto->CellaTabX)
                ->SettaValoreMTabX("PDFTmpFattureCorpoMail", "Gentile cliente,\r\nl´allegato è la fattura.", false));
    }
};

} // namespace

// The request's mail elements: the client's address then the copy one, none
// without a client address; the attachment's path from the folder and file
// settings (absolute, under the temporary folder, the folder alone).
TEST_F(MailFatture, ValoriDellaRichiesta)
{
    // The substitute records each request, so the values are read from there and no PDF or mail is
    // made.
    Sostituto plevon(inst, "libPlevon.so");
    plevon.Risposta("!nessunauscita");
    ApriContesto();
    impostazione("MailPerConoscenza", "copia@studio.it");
    impostazione("AppInvioMail", "0");
    impostazione("PDFTmpFattureOggettoMail", "Fattura <n> & co");
    // One pair of folder and file settings with the expected path: "pdf" and "fattura.pdf" give
    // the temporary folder plus "pdf/fattura.pdf", "/out" is taken as it is, an empty file name
    // leaves "pdf/", and an empty folder leaves the whole path empty.
    struct Caso {
        int id;
        const char *cartella, *file;
        QString indirizzi, allegato;
        bool conIndirizzi;
    } casi[] = {
        {1, "pdf", "fattura.pdf", "mario@esempio.it;copia@studio.it", inst.temp + "pdf/fattura.pdf", true},
        {2, "/out", "fattura.pdf", "", "/out/fattura.pdf", false},
        {1, "pdf", "", "mario@esempio.it;copia@studio.it", "pdf/", true},
        {1, "", "fattura.pdf", "mario@esempio.it;copia@studio.it", "", true},
    };
    // The recorded calls add up over the cases, so n is both the expected count and, less one, the
    // index of the latest request.
    int n = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.cartella);
        impostazione("PDFTmpFattureDir", c.cartella);
        impostazione("PDFTmpFattureFile", c.file);
        apri(TipoFattura, c.id);
        f->ButtonMailConPdf->click();
        ASSERT_EQ(plevon.Chiamate().size(), ++n);
        NodoRVM r;
        ASSERT_TRUE(LeggiRVM(plevon.Richiesta(n - 1), r));
        // The angle brackets and the ampersand must come back unchanged once the request is
        // parsed.
        EXPECT_EQ(r.ValoreDi("OggettoMail"), "Fattura <n> & co");
        // Presence is checked apart from the value, because without a client address the element
        // must be missing and not merely empty.
        EXPECT_EQ(r.Presente("IndirizzoMail"), c.conIndirizzi);
        EXPECT_EQ(r.ValoreDi("IndirizzoMail"), c.indirizzi);
        EXPECT_EQ(r.ValoreDi("UsaApplicativoMailDiDefault"), "0");
        EXPECT_EQ(r.ValoreDi("FileExport"), c.allegato);
        EXPECT_EQ(r.ValoreDi("TabXInizializzato"), "1");
        EXPECT_EQ(r.ValoreDi("MailConPDFDiretta"), "1");
        EXPECT_FALSE(r.Presente("GeneraPDFStorico"));
        // nothing sent: not printed
        EXPECT_EQ(stampato(c.id), QVariant());
        chiudi();
    }
    // a temporary folder open to every account, as the clinic's: the attachment is the account's own
    ASSERT_TRUE(QFile::setPermissions(inst.temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    // The last case left the folder setting empty, so both settings are put back to those of the
    // first case; only the folder's permissions differ now.
    impostazione("PDFTmpFattureDir", "pdf");
    impostazione("PDFTmpFattureFile", "fattura.pdf");
    apri(TipoFattura, 1);
    f->ButtonMailConPdf->click();
    ASSERT_EQ(plevon.Chiamate().size(), ++n);
    NodoRVM r;
    ASSERT_TRUE(LeggiRVM(plevon.Richiesta(n - 1), r));
    EXPECT_EQ(r.ValoreDi("FileExport"), inst.cacheAccount + "/curavel/pdf/fattura.pdf");
    chiudi();
}

// The mail window proposes the client's address, the subject and text with
// their apostrophes back; the server receives them with the document's PDF;
// then the document is printed.
TEST_F(MailFatture, InviataAlServer)
{
    reale();
    // Created before posta(), which writes this server's port into the settings.
    ServerPostaProva server;
    ApriContesto();
    posta(server.porta);
    apri(TipoFattura, 1);
    // The answer to the window is set up before the click, because the modal window opens while
    // click() is still running.
    copione->Modale("MailPlevon", [](QDialog *d) {
        EXPECT_EQ(d->findChild<QLineEdit *>("EditDestinatari")->text(), "mario@esempio.it");
        EXPECT_EQ(d->findChild<QLineEdit *>("EditOggetto")->text(), "Fattura dell'ambulatorio");
        d->findChild<QPushButton *>("ButtonInvia")->click();
        return d->result();
    });
    f->ButtonMailConPdf->click();
    VerificaCopione();
    const auto messaggi = server.Messaggi();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0]["destinatari"].toArray().toVariantList(), QVariantList{"mario@esempio.it"});
    EXPECT_EQ(messaggi[0]["From"].toString(), "Studio Rossi <studio@rossi.it>");
    EXPECT_EQ(messaggi[0]["Subject"].toString(), "Fattura dell'ambulatorio");
    // Line ends and outer blanks are evened out first, so that only the text itself is compared.
    EXPECT_EQ(messaggi[0]["testo"].toString().replace("\r\n", "\n").trimmed(),
              "Gentile cliente,\nl'allegato è la fattura.");
    const QJsonArray allegati = messaggi[0]["allegati"].toArray();
    ASSERT_EQ(allegati.size(), 1);
    EXPECT_EQ(allegati[0]["nome"].toString(), "fattura.pdf");
    EXPECT_TRUE(TestoPDF(allegati[0]["file"].toString()).contains("Riga 2"));
    EXPECT_EQ(stampato(1), QVariant(1));
    EXPECT_EQ(righeStampa(), 0);
}

// A refusing server, no server, a malformed address: the reason shown, the
// window left open until cancelled, nothing marked printed.
TEST_F(MailFatture, NonInviata)
{
    reale();
    ServerPostaProva server;
    ApriContesto();
    posta(server.porta);
    // A recipient typed into the window and the message it must cause. The third holds a closing
    // bracket followed by SMTP command text, the fourth an accented letter.
    struct Caso {
        const char *nome, *destinatari;
        bool assente;
        QString messaggio;
    } casi[] = {
        {"rifiutata", "rifiuta@esempio.it", false, "Il server SMTP non ha accettato il messaggio"},
        {"nessun server", "mario@esempio.it", true, "Impossibile connettersi al server SMTP 127.0.0.1"},
        {"indirizzo malformato", "mario@esempio.it> RCPT TO:<spia@esempio.it", false,
         "Indirizzo e-mail non valido: mario@esempio.it>"},
        {"indirizzo accentato", "mariò@esempio.it", false, "L'indirizzo e-mail mariò@esempio.it contiene"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The port is not put back afterwards, so the two address cases that follow have no server
        // either; they still expect the message about the address and not the one about the
        // connection.
        if (c.assente)
            impostazione("PortaSmtp", QString::number(PortaLibera()));
        apri(TipoFattura, 1);
        copione->Modale("MailPlevon", [&](QDialog *d) {
            d->findChild<QLineEdit *>("EditDestinatari")->setText(c.destinatari);
            d->findChild<QPushButton *>("ButtonInvia")->click();
            EXPECT_NE(d->result(), int(QDialog::Accepted));
            // Since the failed sending leaves the window open, it has to be cancelled here for the
            // button's click to return.
            d->findChild<QPushButton *>("ButtonAnnulla")->click();
            return d->result();
        });
        copione->MessaggioCon(c.messaggio);
        f->ButtonMailConPdf->click();
        VerificaCopione();
        // One server serves the whole loop, so zero here covers the earlier cases as well.
        EXPECT_EQ(server.Messaggi().size(), 0);
        EXPECT_EQ(stampato(1), QVariant());
        chiudi();
    }
}

// With AppInvioMail "1" the desktop's mail program gets the texts as
// arguments, no shell between.
TEST_F(MailFatture, ProgrammaDiPosta)
{
    reale();
    // This folder goes to the front of PATH, so that the script below is found before an installed
    // program of the same name.
    const QString cartella = inst.host + "bin-posta/";
    QDir().mkpath(cartella);
    const QString registro = inst.host + "xdg.txt";
    {
        // The inner scope closes the file, so the script is written out in full before anything
        // runs it.
        QFile s(cartella + "xdg-email");
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        // the log appears whole: written aside, then renamed
        s.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + registro + ".tmp'; done\nmv '" +
                 registro + ".tmp' '" + registro + "'\n")
                    .toUtf8());
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Kept so that PATH can be put back right after the click, before the first assertion that
    // could leave the test.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", cartella.toUtf8() + ":" + path);
    ApriContesto();
    posta(25);
    impostazione("AppInvioMail", "1");
    // Shell syntax on purpose: a shell would run both commands and change the text, while the test
    // expects it back character for character.
    impostazione("PDFTmpFattureOggettoMail", "Fattura $(touch /tmp/x); `id`");
    apri(TipoFattura, 1);
    f->ButtonMailConPdf->click();
    qputenv("PATH", path);
    QFile r(registro);
    // The program may finish after the click has returned, so its log is awaited for up to 1000
    // steps of 5 ms, about 5 seconds.
    for (int i = 0; i < 1000 && !r.exists(); ++i)
        QThread::msleep(5);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    // The script writes one argument per line, so contains() on the list asks for a whole argument
    // and not for part of one.
    const QStringList argomenti = QString::fromUtf8(r.readAll()).split('\n');
    EXPECT_TRUE(argomenti.contains("Fattura $(touch /tmp/x); `id`"));
    EXPECT_TRUE(argomenti.contains("mario@esempio.it"));
    EXPECT_TRUE(argomenti.contains(inst.temp + "posta/fattura.pdf"));
    EXPECT_TRUE(TestoPDF(inst.temp + "posta/fattura.pdf").contains("Riga 1"));
    // On this way no server answers: handing the mail to the program is enough to mark the
    // document printed.
    EXPECT_EQ(stampato(1), QVariant(1));
}
