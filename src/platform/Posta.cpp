/*
 * Sends e-mail with libcurl over an SMTP connection that a session can keep for several messages.
 * A send checks the server settings and the message, then takes the libcurl handle, which is built
 * on first need and keeps the server's options. A message without attachments is written out here
 * and fed to libcurl through a read callback; one with attachments becomes a MIME tree that
 * libcurl encodes. The data of one message lives in locals, so its options are cleared from the
 * shared handle once the transfer ends. Failures come back as Italian text built from libcurl's
 * code and error buffer.
 */
#include "platform/Posta.h"
#include "platform/Trasferimento.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <vector>

namespace curavel {

namespace {

void inizializzaCurl()
{
    // curl_global_init concerns the whole process, so the flag lets it run once however many
    // sessions there are, even from several threads.
    static std::once_flag fatto;
    std::call_once(fatto, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// True for an empty text. Control characters fail too, but testoIntestazione and mittente call
// this after suUnaRiga, so there only non-ASCII characters can fail.
bool soloAscii(const QString &t)
{
    for (QChar c : t)
        if (c.unicode() > 126 || c.unicode() < 32)
            return false;
    return true;
}

// A header text on one line: breaks and other control characters become spaces,
// so that no value can add a header or a command.
QString suUnaRiga(const QString &t)
{
    QString r = t;
    for (QChar &c : r)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = ' ';
    return r.trimmed();
}

// RFC 2047 encoded words, cut between characters.
QString parolaCodificata(const QString &t)
{
    const QByteArray utf8 = t.toUtf8();
    QStringList parole;
    qsizetype i = 0;
    while (i < utf8.size()) {
        // 45 bytes give 60 base64 characters; with the 12 of the wrapper a word is 72 long, within
        // the 75 that RFC 2047 allows.
        qsizetype n = qMin<qsizetype>(45, utf8.size() - i);
        // Steps back while the next word would begin on a UTF-8 continuation byte. With a two-byte
        // letter at bytes 44 and 45, n drops from 45 to 44 and the letter moves whole to the next
        // word.
        while (i + n < utf8.size() && (uchar(utf8[i + n]) & 0xC0) == 0x80)
            --n;
        parole << "=?UTF-8?B?" + QString::fromLatin1(utf8.mid(i, n).toBase64()) + "?=";
        i += n;
    }
    // Mail readers drop the space between adjacent encoded words, so the pieces join again without
    // a gap.
    return parole.join(' ');
}

QString testoIntestazione(const QString &t)
{
    const QString r = suUnaRiga(t);
    return soloAscii(r) ? r : parolaCodificata(r);
}

QString mittente(const MessaggioPosta &m)
{
    const QString nome = suUnaRiga(m.NomeMittente);
    if (nome.isEmpty())
        return m.IndirizzoMittente;
    // A name holding one of these must be quoted. Backslashes are doubled before the quotes are
    // escaped; the other way round, the backslashes added for the quotes would be doubled too.
    static const QRegularExpression speciali(QStringLiteral("[()<>@,;:\\\\\".\\[\\]]"));
    QString n;
    // Encoded words are not decoded inside quotes, so this case comes first: a non-ASCII name with
    // a comma is encoded, which hides the comma, and is not quoted.
    if (!soloAscii(nome))
        n = parolaCodificata(nome);
    else if (nome.contains(speciali))
        n = '"' + QString(nome).replace('\\', "\\\\").replace('"', "\\\"") + '"';
    else
        n = nome;
    return n + " <" + m.IndirizzoMittente + ">";
}

QByteArray righeCRLF(const QString &t)
{
    QString r = t;
    // All breaks are first brought down to a single LF, then widened. Replacing LF directly would
    // turn an existing CRLF into CR CR LF.
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n').replace('\n', QStringLiteral("\r\n"));
    return r.toUtf8();
}

QString conDove(const QString &t) { return t + QStringLiteral("\r\n") + ImpostazioniServerPosta; }

// dettaglio is the handle's error buffer, empty when libcurl wrote nothing. Failures that point at
// the server's settings pass through conDove, which adds where to change them.
QString motivo(CURLcode c, const char *dettaglio, const QString &host)
{
    const QString d = QString::fromUtf8(dettaglio).trimmed();
    switch (c) {
    case CURLE_COULDNT_RESOLVE_HOST: return conDove("Server SMTP non trovato: " + host);
    case CURLE_COULDNT_CONNECT: return conDove("Impossibile connettersi al server SMTP " + host);
    case CURLE_OPERATION_TIMEDOUT: return conDove("Il server SMTP " + host + " non risponde: tempo di attesa scaduto");
    case CURLE_LOGIN_DENIED: return conDove(QStringLiteral("Il server SMTP ha rifiutato il nome utente o la password"));
    case CURLE_USE_SSL_FAILED:
        return conDove("Il server SMTP " + host +
                       " non offre una connessione cifrata (STARTTLS): la password non è stata inviata. "
                       "Con l'autenticazione serve un server che la offra, o la porta 465");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return conDove("Connessione cifrata con il server SMTP non riuscita" + (d.isEmpty() ? QString() : ": " + d));
    // These codes cover both a broken connection and a refused command; the three-digit reply in
    // the error text tells them apart.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        // a command the server answered with a refusal ("RCPT failed: 550")
        if (d.contains(QRegularExpression(QStringLiteral("failed: \\d{3}"))))
            return "Il server SMTP non ha accettato il messaggio: " + d;
        return "Connessione con il server SMTP " + host + " interrotta";
    case CURLE_READ_ERROR: return QStringLiteral("Impossibile leggere un allegato del messaggio");
    default:
        return "Il server SMTP non ha accettato il messaggio" +
               (d.isEmpty() ? ": " + QString::fromUtf8(curl_easy_strerror(c)) : ": " + d);
    }
}

// The text as quoted-printable lines (RFC 2045): CRLF breaks kept, soft breaks
// keep every line within 76 characters.
QByteArray quotedPrintable(const QByteArray &crlf)
{
    QByteArray r;
    const QList<QByteArray> righe = crlf.split('\n');
    for (qsizetype i = 0; i < righe.size(); ++i) {
        QByteArray riga = righe[i];
        if (riga.endsWith('\r'))
            riga.chop(1);
        int colonna = 0;
        for (qsizetype j = 0; j < riga.size(); ++j) {
            const uchar c = uchar(riga[j]);
            const bool ultimo = j == riga.size() - 1;
            QByteArray pezzo;
            // A space or tab ending a line could be stripped on the way, so there it is escaped: a
            // space becomes =20. Non-ASCII letters go byte by byte, é as =C3=A9.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !ultimo))
                pezzo = QByteArray(1, char(c));
            else
                pezzo = "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // The limit is 75 because the soft break adds its own "=". An escape is kept whole: at
            // column 73, "=3D" would reach 76, so it moves to the next line.
            if (colonna + pezzo.size() > 75) {
                r += "=\r\n";
                colonna = 0;
            }
            r += pezzo;
            colonna += int(pezzo.size());
        }
        if (i < righe.size() - 1)
            r += "\r\n";
    }
    return r;
}

struct Lettura {
    QByteArray dati;
    qsizetype posizione = 0;
};

// libcurl keeps calling this until it returns 0, which ends the message. With 100 bytes left and a
// larger buffer it copies 100, and the next call returns 0.
size_t leggiMessaggio(char *buffer, size_t dimensione, size_t numero, void *sorgente)
{
    auto *l = static_cast<Lettura *>(sorgente);
    const size_t n = qMin<size_t>(dimensione * numero, size_t(l->dati.size() - l->posizione));
    memcpy(buffer, l->dati.constData() + l->posizione, n);
    l->posizione += qsizetype(n);
    return n;
}

struct LiberaCurl {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct LiberaMime {
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};
struct LiberaLista {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

class Lista {
public:
    // curl_slist_append copies the text, so the temporary may go, and returns the list's head.
    // release() comes first because reset() would otherwise free the list just extended.
    void Aggiungi(const QString &t) { l_.reset(curl_slist_append(l_.release(), t.toUtf8().constData())); }
    curl_slist *get() const { return l_.get(); }

private:
    std::unique_ptr<curl_slist, LiberaLista> l_;
};

} // namespace

bool IndirizzoPostaValido(const QString &indirizzo)
{
    static const QRegularExpression re(
        QStringLiteral("^[^\\s@<>()\\[\\],;:\"\\\\]+@[^\\s@<>()\\[\\],;:\"\\\\]+\\.[^\\s@<>()\\[\\],;:\"\\\\.]+$"));
    if (indirizzo.size() > 254)
        return false;
    // In the pattern, $ also matches before a final line break, so an address followed by a
    // newline would pass it; this loop refuses it.
    for (QChar c : indirizzo)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    return re.match(indirizzo).hasMatch() && !indirizzo.contains(QStringLiteral(".."));
}

// One string for the whole process. handle() reads it when it builds a session's handle, so it
// must be set before that; a later change reaches a session only after Chiudi.
QString &AutoritaCertificatiPosta()
{
    static QString file;
    return file;
}

QStringList IndirizziPosta(const QString &elenco)
{
    QStringList r;
    for (const QString &p : elenco.split(QRegularExpression(QStringLiteral("[;,]"))))
        if (!p.trimmed().isEmpty())
            r << p.trimmed();
    return r;
}

namespace {

// The server's settings as libcurl would use them; empty when they can be used.
QString controlloServer(const ServerPosta &server)
{
    // The host goes into a URL as it stands, so characters with a meaning there, such as "/", "@"
    // and ":", are refused. This excludes IPv6 literals too.
    static const QRegularExpression nomeHost(QStringLiteral("^[A-Za-z0-9.-]+$"));
    if (server.Host.isEmpty())
        return conDove(QStringLiteral("Server SMTP non impostato"));
    if (!nomeHost.match(server.Host).hasMatch())
        return conDove("Nome del server SMTP non valido: " + suUnaRiga(server.Host));
    if (server.Porta <= 0 || server.Porta > 65535)
        return conDove("Porta del server SMTP non valida: " + QString::number(server.Porta));
    return {};
}

bool conNonAscii(const QString &t)
{
    for (QChar c : t)
        if (c.unicode() > 127)
            return true;
    return false;
}

QString controlloMessaggio(const MessaggioPosta &m)
{
    // the envelope carries 7-bit addresses only: without SMTPUTF8 an accented
    // address would leave as raw 8-bit bytes
    const QString nonAscii = QStringLiteral(" contiene lettere accentate o altri caratteri non ammessi: "
                                            "l'e-mail non può essere inviata");
    // Tested before the general check, which accepts accented letters, so that the reason names
    // the real cause.
    if (conNonAscii(m.IndirizzoMittente))
        return "L'indirizzo del mittente " + suUnaRiga(m.IndirizzoMittente) + nonAscii;
    if (!IndirizzoPostaValido(m.IndirizzoMittente))
        return "Indirizzo del mittente non valido: " + suUnaRiga(m.IndirizzoMittente);
    // Copia alone is not enough: at least one address must be in Destinatari.
    if (m.Destinatari.isEmpty())
        return QStringLiteral("Nessun destinatario");
    for (const QString &a : m.Destinatari + m.Copia) {
        if (conNonAscii(a))
            return "L'indirizzo e-mail " + suUnaRiga(a) + nonAscii;
        if (!IndirizzoPostaValido(a))
            return "Indirizzo e-mail non valido: " + suUnaRiga(a);
    }
    // Checked before any connection is opened. A file that becomes unreadable later surfaces as
    // CURLE_READ_ERROR during the transfer.
    for (const QString &f : m.Allegati)
        if (!QFileInfo(f).isFile() || !QFileInfo(f).isReadable())
            return "Impossibile leggere l'allegato " + f;
    return {};
}

// What the server answers to a command is not kept.
size_t scarta(char *, size_t dimensione, size_t numero, void *) { return dimensione * numero; }

} // namespace

struct LiberaMulti {
    void operator()(CURLM *m) const { curl_multi_cleanup(m); }
};

struct SessionePosta::Dati {
    ServerPosta server;
    // the connection lives in the multi handle's cache from one transfer to the next
    std::unique_ptr<CURLM, LiberaMulti> multi;
    std::unique_ptr<CURL, LiberaCurl> curl;
    // libcurl writes here through CURLOPT_ERRORBUFFER, so the buffer must stay in place as long as
    // the handle uses it.
    char errore[CURL_ERROR_SIZE] = {};
    bool connessa = false;

    // The handle with the server's options, made once.
    CURL *handle()
    {
        if (curl)
            return curl.get();
        inizializzaCurl();
        multi.reset(curl_multi_init());
        curl.reset(curl_easy_init());
        CURL *c = curl.get();
        if (!c || !multi)
            return nullptr;
        const bool login = !server.Utente.isEmpty();
        const QByteArray url =
            QStringLiteral("%1://%2:%3")
                .arg(server.Porta == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp"), server.Host)
                .arg(server.Porta)
                .toUtf8();
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errore);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, scarta);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(server.AttesaConnessione));
        // The limit counts for each transfer, so every message sent in a session gets the full
        // time again.
        curl_easy_setopt(c, CURLOPT_TIMEOUT, long(server.AttesaTotale));
        // a password never goes over a connection in clear
        const ServerPosta::Cifratura tls = login ? ServerPosta::Obbligatoria : server.TLS;
        // CURLUSESSL_TRY goes on in clear when STARTTLS is not offered; CURLUSESSL_ALL stops with
        // CURLE_USE_SSL_FAILED, which motivo explains.
        curl_easy_setopt(c, CURLOPT_USE_SSL,
                         tls == ServerPosta::Obbligatoria ? long(CURLUSESSL_ALL)
                         : tls == ServerPosta::SeOfferta  ? long(CURLUSESSL_TRY)
                                                          : long(CURLUSESSL_NONE));
        if (!AutoritaCertificatiPosta().isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(AutoritaCertificatiPosta()).constData());
        if (login) {
            // libcurl keeps its own copies of the texts
            curl_easy_setopt(c, CURLOPT_USERNAME, server.Utente.toUtf8().constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, server.Password.toUtf8().constData());
            if (!server.Meccanismo.isEmpty())
                curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, ("AUTH=" + server.Meccanismo).toUtf8().constData());
        }
        return c;
    }

    // Invia relies on the transfer being over when this returns, because the lists and buffers
    // libcurl reads are its locals.
    CURLcode esegui() { return CURLcode(AttendiCurl(multi.get(), curl.get(), nullptr)); }
};

// Copies the settings and opens nothing; the connection starts with the first Connetti or Invia.
SessionePosta::SessionePosta(const ServerPosta &server) : d_(std::make_unique<Dati>()) { d_->server = server; }

// Defined here, where Dati is complete, as unique_ptr needs to delete it.
SessionePosta::~SessionePosta() = default;

// Reports the last recorded outcome and does not probe the connection. Connetti sets it either
// way, a successful Invia sets it to true, Chiudi clears it.
bool SessionePosta::Connessa() const { return d_->connessa; }

void SessionePosta::Chiudi()
{
    // the multi handle's cleanup says QUIT on the open connection
    d_->multi.reset();
    // An empty curl makes handle() build both handles again, so the session can be used after
    // Chiudi.
    d_->curl.reset();
    d_->connessa = false;
}

QString SessionePosta::Connetti()
{
    if (const QString r = controlloServer(d_->server); !r.isEmpty())
        return r;
    CURL *c = d_->handle();
    if (!c)
        return QStringLiteral("Impossibile preparare l'invio dell'e-mail");
    // Emptied first, so that motivo cannot attach the text of an earlier failure.
    d_->errore[0] = '\0';
    // greeting, encryption and login, then a command that changes nothing
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    const CURLcode esito = d_->esegui();
    // Options outlast a transfer on this handle; clearing this one keeps NOOP out of the next.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, static_cast<char *>(nullptr));
    d_->connessa = esito == CURLE_OK;
    return d_->connessa ? QString() : motivo(esito, d_->errore, d_->server.Host);
}

QString SessionePosta::Invia(const MessaggioPosta &m)
{
    if (QString r = controlloServer(d_->server); !r.isEmpty())
        return r;
    if (QString r = controlloMessaggio(m); !r.isEmpty())
        return r;
    CURL *c = d_->handle();
    if (!c)
        return QStringLiteral("Impossibile preparare l'invio dell'e-mail");
    d_->errore[0] = '\0';

    const QByteArray da = ("<" + m.IndirizzoMittente + ">").toUtf8();
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, da.constData());
    // The envelope takes To and Cc together: two Destinatari and one Copia give three recipients.
    // libcurl keeps the pointer without copying the list, so it must outlive esegui().
    Lista destinatari;
    for (const QString &a : m.Destinatari + m.Copia)
        destinatari.Aggiungi("<" + a + ">");
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinatari.get());

    Lista intestazioni;
    intestazioni.Aggiungi("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date));
    intestazioni.Aggiungi("From: " + mittente(m));
    // Addresses go in unencoded because controlloMessaggio has already refused commas, control
    // characters and non-ASCII letters in them.
    intestazioni.Aggiungi("To: " + m.Destinatari.join(QStringLiteral(", ")));
    if (!m.Copia.isEmpty())
        intestazioni.Aggiungi("Cc: " + m.Copia.join(QStringLiteral(", ")));
    intestazioni.Aggiungi("Subject: " + testoIntestazione(m.Oggetto));
    intestazioni.Aggiungi("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@" +
                          m.IndirizzoMittente.section('@', 1) + ">");
    const QByteArray corpo = righeCRLF(m.Corpo);
    // Declared outside the branches because libcurl reads this data during esegui(), after the
    // branch that filled it has ended.
    std::unique_ptr<curl_mime, LiberaMime> mime;
    std::vector<QByteArray> file;
    Lettura messaggio;
    if (m.Allegati.isEmpty()) {
        // one text/plain part: the headers and the text as they go out
        for (const curl_slist *h = intestazioni.get(); h; h = h->next)
            messaggio.dati += QByteArray(h->data) + "\r\n";
        // Here libcurl sends the bytes as given, so the MIME headers and the empty line that ends
        // the headers are written by hand.
        messaggio.dati += "MIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=UTF-8\r\n"
                          "Content-Transfer-Encoding: quoted-printable\r\n"
                          "\r\n" +
                          quotedPrintable(corpo) + "\r\n";
        curl_easy_setopt(c, CURLOPT_MIMEPOST, static_cast<curl_mime *>(nullptr));
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, leggiMessaggio);
        curl_easy_setopt(c, CURLOPT_READDATA, &messaggio);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(messaggio.dati.size()));
    } else {
        // Turns off the upload mode of the other branch: the content comes from the MIME tree, and
        // the headers go through CURLOPT_HTTPHEADER.
        curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, intestazioni.get());
        mime.reset(curl_mime_init(c));
        curl_mimepart *testo = curl_mime_addpart(mime.get());
        curl_mime_data(testo, corpo.constData(), size_t(corpo.size()));
        curl_mime_type(testo, "text/plain; charset=UTF-8");
        curl_mime_encoder(testo, "quoted-printable");
        file.reserve(size_t(m.Allegati.size()));
        for (const QString &f : m.Allegati) {
            file.push_back(QFile::encodeName(f));
            // The part holds the path, not the content: the file is read during the transfer and
            // must stay in place until then.
            curl_mimepart *p = curl_mime_addpart(mime.get());
            curl_mime_filedata(p, file.back().constData());
            curl_mime_type(p, f.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? "application/pdf"
                                                                                     : "application/octet-stream");
            curl_mime_encoder(p, "base64");
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    }

    const CURLcode esito = d_->esegui();
    // the lists and the message go now: the handle keeps nothing that points at them
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_READDATA, static_cast<void *>(nullptr));
    curl_easy_setopt(c, CURLOPT_MIMEPOST, static_cast<curl_mime *>(nullptr));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, static_cast<curl_slist *>(nullptr));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist *>(nullptr));
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, static_cast<char *>(nullptr));
    // Returns only after the options are cleared, so a failed send leaves no pointers to these
    // locals either.
    if (esito != CURLE_OK)
        return motivo(esito, d_->errore, d_->server.Host);
    // Set here too, since Invia connects by itself when Connetti was not called.
    d_->connessa = true;
    return {};
}

QString InviaPosta(const ServerPosta &server, const MessaggioPosta &m)
{
    // The session lasts for this one message, and its destructor closes the connection; several
    // messages are better sent through one SessionePosta, which logs in once.
    SessionePosta sessione(server);
    return sessione.Invia(m);
}

} // namespace curavel
