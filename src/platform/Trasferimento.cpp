/*
 * Runs FTP steps and HTTP GET requests through libcurl in the calling thread, letting Qt events
 * through while it waits. An FTP operation turns the working folder into an address and hands it,
 * with its own options, to Stato::esegui, which prepares the handle, waits in AttendiCurl and
 * throws an ErroreTrasferimento on failure. The multi handle in Stato keeps the connection between
 * steps, so Connetti comes first and Chiudi ends it. EseguiGET uses the same wait but creates and
 * frees its own handles for one request.
 */
#include "platform/Trasferimento.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace curavel {

// what() carries the text as UTF-8, while messaggio_ keeps the QString as given.
ErroreTrasferimento::ErroreTrasferimento(const QString &messaggio, Genere genere, long risposta)
    : std::runtime_error(messaggio.toStdString()), messaggio_(messaggio), genere_(genere), risposta_(risposta)
{
}

namespace {

void inizializzaCurlFTP()
{
    // Must have run before a handle is created; call_once makes threads arriving together wait for
    // the first to finish.
    static std::once_flag fatto;
    std::call_once(fatto, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool haControlli(const QString &testo)
{
    // A CR or LF inside a name, an argument or a header would end its line and begin another one
    // on the wire.
    for (const QChar c : testo)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

size_t accoda(char *dati, size_t dimensione, size_t quanti, void *destinazione)
{
    // libcurl takes a return other than the full byte count as a write error and stops the
    // transfer.
    static_cast<QByteArray *>(destinazione)->append(dati, qsizetype(dimensione * quanti));
    return dimensione * quanti;
}

size_t leggiFile(char *dati, size_t dimensione, size_t quanti, void *sorgente)
{
    // A count of 0 tells libcurl that the file has ended. A failed read gives -1, which as a
    // size_t would be a huge count, hence the abort code.
    const qint64 letti = static_cast<QFile *>(sorgente)->read(dati, qint64(dimensione * quanti));
    return letti < 0 ? CURL_READFUNC_ABORT : size_t(letti);
}

// An IPv6 address needs brackets, or its colons would run into the one before the port: "::1" with
// port 21 gives "[::1]:21".
QString testoHost(const HostPorta &h) { return h.nome.contains(':') ? "[" + h.nome + "]" : h.nome; }

// The address of a folder (and a file in it) on the FTP server: each part
// encoded, an absolute folder led by "%2F" so that libcurl changes to it from
// the root instead of the login folder.
QByteArray indirizzoFTP(const HostPorta &server, const QString &cartella, const QString &file = {})
{
    // Checked before the encoding, which would turn a line break into "%0D%0A" and so hide it in a
    // well-formed address.
    if (haControlli(cartella) || haControlli(file))
        throw ErroreTrasferimento(QStringLiteral("Nome non valido per il server FTP"));
    QByteArray percorso = "/";
    // Empty parts go, so doubled and trailing slashes do not matter. Folder "/dati/anno 1" with
    // file "f.txt" gives "/%2Fdati/anno%201/f.txt"; the relative "dati" gives "/dati/".
    const QStringList parti = cartella.split('/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parti.size(); ++i) {
        if (i == 0 && cartella.startsWith('/'))
            percorso += "%2F";
        percorso += QUrl::toPercentEncoding(parti[i]) + "/";
    }
    // The root alone has no parts, so the loop above has not written its mark.
    if (parti.isEmpty() && cartella.startsWith('/'))
        percorso += "%2F/";
    // With no file the path ends in "/", which libcurl takes as a folder: it lists it, or with
    // CURLOPT_NOBODY just changes to it.
    percorso += QUrl::toPercentEncoding(file);
    return "ftp://" + testoHost(server).toUtf8() + ":" + QByteArray::number(server.porta) + percorso;
}

} // namespace

LimitiRete &LimitiAttesaRete()
{
    // One set of limits for the whole process, handed out by reference. They are read when a step
    // or request is prepared, so a change counts from the next one.
    static LimitiRete limiti;
    return limiti;
}

// Drives one transfer to its end and returns its CURLcode as an int. The events processed here can
// call back into the program, even into the same connection, which is why Stato keeps the occupata
// flag.
int AttendiCurl(void *multiHandle, void *easyHandle, const Interruzione &interrompi)
{
    CURLM *multi = static_cast<CURLM *>(multiHandle);
    CURL *easy = static_cast<CURL *>(easyHandle);
    curl_multi_add_handle(multi, easy);
    CURLcode esito = CURLE_OK;
    for (;;) {
        int attivi = 0;
        curl_multi_perform(multi, &attivi);
        bool finito = false;
        int restanti = 0;
        // The result is copied out at once, because the message does not outlive the removal of
        // the handle below.
        while (CURLMsg *m = curl_multi_info_read(multi, &restanti))
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                esito = m->data.result;
                finito = true;
            }
        if (finito)
            break;
        // Returns early on network activity, otherwise after 50 ms, so that events and the
        // interruption are looked at many times a second even when the server is silent.
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // An interruption gets the code libcurl itself uses for a stop by callback, so callers
        // have one case to handle.
        if (interrompi && interrompi()) {
            esito = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
    }
    // Also reached on interruption: removing the handle halts a transfer still under way and
    // leaves the handle free for another.
    curl_multi_remove_handle(multi, easy);
    return esito;
}

std::optional<HostPorta> LeggiHost(const QString &testo, int portaPredefinita)
{
    // Either an address in brackets or a name without colons, then an optional port. "server:2121"
    // gives "server" and 2121, "[::1]:990" gives "::1" and 990; a bare "::1" is refused, since its
    // colons could be taken for the port's.
    static const QRegularExpression forma(
        QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([^\\s:\\[\\]/@?#]+))(?::(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = forma.match(testo.trimmed());
    if (!m.hasMatch() || haControlli(testo.trimmed()))
        return std::nullopt;
    HostPorta h;
    h.nome = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    h.porta = m.captured(3).isEmpty() ? portaPredefinita : m.captured(3).toInt();
    // Five digits can still say 99999. The default port passes through the same check, so a
    // default of 0 makes a text without a port fail.
    if (h.porta <= 0 || h.porta > 65535)
        return std::nullopt;
    return h;
}

// ---- FTP ---------------------------------------------------------------------

QString &AutoritaCertificatiFTP()
{
    // When empty, libcurl keeps its own certificate authorities. Read at each FTP step; EseguiGET
    // does not use it.
    static QString file;
    return file;
}

// What lasts from one step to the next. The multi handle owns the open connection, so resetting
// the easy handle between steps does not close it.
struct ConnessioneFTP::Stato {
    CURLM *multi = curl_multi_init();
    CURL *easy = curl_easy_init();
    bool connessa = false;
    // True while AttendiCurl runs, to turn away a second step started from an event handled during
    // the wait.
    bool occupata = false;
    // The last folder whose change succeeded. The server's own current folder is not relied on:
    // this one goes into the address of the steps that follow.
    QString cartella;
    QByteArray ultimaRisposta; // the server's last reply line
    bool attesaAllo = false;   // ALLO sent, its reply not yet come
    bool cifrata = false;      // TLS data seen on the connection
    bool senzaTLS = false;     // working actively, the server refused TLS at the login
    long rispostaAllo = 0;
    std::function<void(const QString &)> traccia;
    // libcurl keeps the pointer and writes here during the transfer, so the buffer must live as
    // long as the handle.
    char errore[CURL_ERROR_SIZE] = {};

    ~Stato()
    {
        // The easy handle goes first; cleaning up the multi handle then closes the connections it
        // still keeps.
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }

    // libcurl calls this during the transfer with the traffic of the connection. Besides feeding
    // the trace, it is the source of cifrata, ultimaRisposta and rispostaAllo. It must return 0.
    static int osserva(CURL *, curl_infotype tipo, char *dati, size_t quanti, void *io)
    {
        auto *s = static_cast<Stato *>(io);
        if (tipo == CURLINFO_SSL_DATA_OUT) {
            s->cifrata = true;
            return 0;
        }
        const QByteArray testo(dati, qsizetype(quanti));
        if (tipo == CURLINFO_HEADER_IN) {
            for (const QByteArray &r : testo.split('\n'))
                if (!r.trimmed().isEmpty()) {
                    // Overwritten line by line, so at the end of a step the last reply stands here
                    // for fallisci to quote. "200-First" has a dash in fourth place and is passed
                    // over for ALLO; "200 Done" ends the wait with 200.
                    s->ultimaRisposta = r.trimmed();
                    // the last line of a reply: three digits and a blank
                    if (s->attesaAllo && s->ultimaRisposta.size() >= 4 && s->ultimaRisposta[3] == ' ') {
                        s->attesaAllo = false;
                        s->rispostaAllo = s->ultimaRisposta.left(3).toLong();
                    }
                }
        } else if (tipo == CURLINFO_HEADER_OUT) {
            for (QByteArray riga : testo.split('\n')) {
                riga = riga.trimmed();
                if (riga.isEmpty())
                    continue;
                // Comes before the test on the trace, because the reply to ALLO is wanted even
                // when nobody is tracing.
                if (riga.left(5).toUpper() == "ALLO ")
                    s->attesaAllo = true;
                if (!s->traccia)
                    continue;
                // The password is masked before the line reaches the trace.
                if (riga.left(4).toUpper() == "PASS")
                    riga = "PASS ********";
                s->traccia(QString::fromUtf8(riga));
            }
        }
        return 0;
    }

    // One step on the connection: the shared options, the step's own, the
    // wait; a failure becomes the error, with the server's reply when it refused.
    void esegui(const ConnessioneFTP &c, const QByteArray &url, const std::function<void(CURL *)> &proprie)
    {
        // Thrown before prepara, which would otherwise reset the handle in the middle of the
        // running transfer.
        if (occupata)
            throw ErroreTrasferimento(QStringLiteral("Un trasferimento è già in corso"));
        prepara(c, url, proprie);
        occupata = true;
        CURLcode esito = CURLcode(AttendiCurl(multi, easy, c.Interrompi));
        occupata = false;
        // Happens at most once per connection, as senzaTLS stays set until the next Connetti.
        // Passive mode needs no second try: with CURLUSESSL_TRY libcurl goes on in clear by
        // itself.
        if (esito == CURLE_USE_SSL_FAILED && !c.Passivo && !senzaTLS) {
            // no TLS on offer: the login again, in clear, and so on from now
            senzaTLS = true;
            prepara(c, url, proprie);
            occupata = true;
            esito = CURLcode(AttendiCurl(multi, easy, c.Interrompi));
            occupata = false;
        }
        if (esito != CURLE_OK)
            fallisci(c, esito);
    }

    // The shared options of a step and the step's own.
    void prepara(const ConnessioneFTP &c, const QByteArray &url, const std::function<void(CURL *)> &proprie)
    {
        // Drops the options of the step before, such as an upload or a command list already freed
        // by its owner. The open connection is kept.
        curl_easy_reset(easy);
        traccia = c.Traccia;
        ultimaRisposta.clear();
        attesaAllo = false;
        rispostaAllo = 0;
        errore[0] = 0;
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        // The password never goes in clear to a server that offers TLS. Working
        // passively the files go through TLS too; working actively only the
        // commands do (this libcurl puts no TLS on a data connection the
        // server opens), asked as required and, when refused, not again.
        curl_easy_setopt(easy, CURLOPT_USE_SSL,
                         c.Passivo  ? long(CURLUSESSL_TRY)
                         : senzaTLS ? long(CURLUSESSL_NONE)
                                    : long(CURLUSESSL_CONTROL));
        if (!AutoritaCertificatiFTP().isEmpty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, QFile::encodeName(AutoritaCertificatiFTP()).constData());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errore);
        // libcurl copies string options, so these locals may end with the function.
        const QByteArray utente = c.Utente.toUtf8(), password = c.Password.toUtf8();
        curl_easy_setopt(easy, CURLOPT_USERNAME, utente.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
        // "-" asks for active mode on this machine's default address; without the option libcurl
        // works passively.
        if (!c.Passivo)
            curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         c.TimeoutConnessioneMs > 0 ? c.TimeoutConnessioneMs : LimitiAttesaRete().connessioneMs);
        // Limits the whole step, file data included, whereas the response timeout below limits the
        // wait for a single reply.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, LimitiAttesaRete().totaleMs);
        if (c.TimeoutRispostaS > 0)
            curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, c.TimeoutRispostaS);
        // Without it libcurl does not call osserva, which is needed with or without a trace.
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Stato::osserva);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
        // Last, so that a step can override a shared option.
        proprie(easy);
    }

    // A failed step as the error, with the server's reply when it refused.
    [[noreturn]] void fallisci(const ConnessioneFTP &c, CURLcode esito)
    {
        long risposta = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &risposta);
        const bool rifiutato = risposta >= 400 && risposta < 600;
        // The server's own words come first, then libcurl's detail, then its general text for the
        // code. A login answered "530 Login incorrect" gives that line, kind Accesso and 530; a
        // host that cannot be reached gives libcurl's text, kind Connessione and 0.
        const QString testo = rifiutato && !ultimaRisposta.isEmpty()
                                  ? QString::fromUtf8(ultimaRisposta)
                                  : QString::fromUtf8(errore[0] ? errore : curl_easy_strerror(esito));
        using G = ErroreTrasferimento::Genere;
        G genere = rifiutato ? G::Rifiuto : G::Altro;
        switch (esito) {
        case CURLE_ABORTED_BY_CALLBACK:
            throw ErroreTrasferimento(QStringLiteral("Trasferimento interrotto"), G::Interrotto);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_WEIRD_SERVER_REPLY: // the greeting was no welcome
            genere = G::Connessione;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            throw ErroreTrasferimento(
                QStringLiteral("Il server FTP %1 non risponde: tempo di attesa scaduto").arg(c.Server.nome),
                G::TempoScaduto);
        case CURLE_LOGIN_DENIED: genere = G::Accesso; break;
        default: break;
        }
        throw ErroreTrasferimento(testo, genere, rifiutato ? risposta : 0);
    }
};

// The comma sets the order: global initialisation first, then Stato, whose members create their
// handles as it is built.
ConnessioneFTP::ConnessioneFTP() : s_((inizializzaCurlFTP(), std::make_unique<Stato>())) {}

ConnessioneFTP::~ConnessioneFTP()
{
    // Chiudi is a full step with its wait, so destroying a connected object may take time and
    // process events.
    if (s_->connessa && !s_->occupata) {
        try {
            Chiudi();
        } catch (...) {
            // nothing leaves a destructor: the connection goes with its handle all the same
        }
    }
}

// Tells what the last Connetti or Chiudi left, without asking the server: a connection dropped
// meanwhile still reads as connected.
bool ConnessioneFTP::Connessa() const { return s_->connessa; }

bool ConnessioneFTP::Cifrata() const { return s_->cifrata; }

const QString &ConnessioneFTP::Cartella() const { return s_->cartella; }

void ConnessioneFTP::Connetti()
{
    // Cleared before the attempt, so that a failure leaves the object unconnected, and a server
    // that refused TLS earlier is asked again.
    s_->connessa = false;
    s_->cifrata = false;
    s_->senzaTLS = false;
    s_->cartella.clear();
    if (Server.nome.isEmpty())
        throw ErroreTrasferimento(QStringLiteral("Host FTP non valido"), ErroreTrasferimento::Genere::Connessione);
    // The address has no folder and NOBODY asks for no data, so the step amounts to the login.
    s_->esegui(*this, indirizzoFTP(Server, {}), [](CURL *e) { curl_easy_setopt(e, CURLOPT_NOBODY, 1L); });
    s_->connessa = true;
}

void ConnessioneFTP::CambiaCartella(const QString &cartella)
{
    s_->esegui(*this, indirizzoFTP(Server, cartella), [](CURL *e) { curl_easy_setopt(e, CURLOPT_NOBODY, 1L); });
    // Reached only on success: after a refusal the former folder stays. A relative folder counts
    // from the login folder, not from the previous one, since it replaces it whole.
    s_->cartella = cartella;
}

long ConnessioneFTP::Comando(const QString &verbo, const QString &argomento)
{
    static const QRegularExpression parola(QStringLiteral("^[A-Z]{3,4}$"));
    if (!parola.match(verbo).hasMatch() || haControlli(argomento))
        throw ErroreTrasferimento(QStringLiteral("Comando FTP non valido"));
    const QByteArray comando = (verbo + " " + argomento).toUtf8();
    // The list is not copied by libcurl, so it must last until esegui returns and is then freed on
    // both paths.
    curl_slist *lista = curl_slist_append(nullptr, comando.constData());
    try {
        // after the change to the working folder
        s_->esegui(*this, indirizzoFTP(Server, s_->cartella), [lista](CURL *e) {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(e, CURLOPT_POSTQUOTE, lista);
        });
    } catch (...) {
        curl_slist_free_all(lista);
        throw;
    }
    curl_slist_free_all(lista);
    long risposta = 0;
    // The code stays readable on the handle until the next step. Replies from 400 up have already
    // left as exceptions, so the caller gets codes such as 250 or 350.
    curl_easy_getinfo(s_->easy, CURLINFO_RESPONSE_CODE, &risposta);
    return risposta;
}

long ConnessioneFTP::Carica(const QString &fileLocale, const QString &nomeRemoto, bool allocaDimensione)
{
    // Read by leggiFile through a pointer, so it has to stay open until esegui returns.
    QFile f(fileLocale);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreTrasferimento(QStringLiteral("Impossibile aprire il file ") + fileLocale);
    const curl_off_t dimensione = f.size();
    // run by libcurl after TYPE I and before STOR; "*": a refusal does not stop the upload
    curl_slist *prima =
        allocaDimensione ? curl_slist_append(nullptr, ("*ALLO " + QByteArray::number(qint64(dimensione))).constData())
                         : nullptr;
    try {
        s_->esegui(*this, indirizzoFTP(Server, s_->cartella, nomeRemoto), [&](CURL *e) {
            curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &leggiFile);
            curl_easy_setopt(e, CURLOPT_READDATA, &f);
            curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, dimensione);
            if (prima)
                curl_easy_setopt(e, CURLOPT_PREQUOTE, prima);
        });
    } catch (...) {
        curl_slist_free_all(prima);
        throw;
    }
    curl_slist_free_all(prima);
    // Taken from osserva, because by now the handle's response code belongs to the end of the
    // upload. A refused ALLO returns its code, such as 502, with the file uploaded all the same.
    return allocaDimensione ? s_->rispostaAllo : 0;
}

QStringList ConnessioneFTP::Elenco(bool soloNomi)
{
    QByteArray testo;
    s_->esegui(*this, indirizzoFTP(Server, s_->cartella), [&](CURL *e) {
        // Names alone (NLST) or the server's full lines (LIST), whose layout is left to the
        // caller.
        curl_easy_setopt(e, CURLOPT_DIRLISTONLY, soloNomi ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &accoda);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &testo);
    });
    QStringList righe;
    for (const QByteArray &r : testo.split('\n')) {
        // Lines may end in CRLF or LF: "a.txt\r\nb.txt\r\n" gives two names, the empty piece after
        // the last break being skipped.
        const QByteArray riga = r.endsWith('\r') ? r.chopped(1) : r;
        if (!riga.isEmpty())
            righe << QString::fromUtf8(riga);
    }
    return righe;
}

void ConnessioneFTP::Chiudi()
{
    if (!s_->connessa)
        return;
    // Cleared before the step, so that even if it fails the object counts as closed and a second
    // call does nothing.
    s_->connessa = false;
    // a last step on the working folder, whose connection is then not kept:
    // libcurl says QUIT and closes it
    s_->esegui(*this, indirizzoFTP(Server, s_->cartella), [](CURL *e) {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    });
}

// ---- HTTP --------------------------------------------------------------------

RispostaHTTP EseguiGET(const RichiestaHTTP &richiesta)
{
    inizializzaCurlFTP();
    if (haControlli(richiesta.indirizzo))
        throw ErroreTrasferimento(QStringLiteral("Indirizzo non valido: ") + richiesta.indirizzo.simplified());
    // Parsed just to check it, before the transfer handles exist. With no flags an address lacking
    // its scheme is refused instead of guessed.
    CURLU *u = curl_url();
    const QByteArray indirizzo = richiesta.indirizzo.toUtf8();
    const CURLUcode letto = curl_url_set(u, CURLUPART_URL, indirizzo.constData(), 0);
    curl_url_cleanup(u);
    if (letto != CURLUE_OK)
        throw ErroreTrasferimento(QStringLiteral("Indirizzo non valido: ") + richiesta.indirizzo);

    CURLM *multi = curl_multi_init();
    CURL *e = curl_easy_init();
    curl_slist *intestazioni = nullptr, *verso = nullptr;
    char errore[CURL_ERROR_SIZE] = {};
    RispostaHTTP r;
    curl_easy_setopt(e, CURLOPT_URL, indirizzo.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errore);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &accoda);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r.corpo);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &accoda);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &r.intestazione);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, LimitiAttesaRete().connessioneMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, LimitiAttesaRete().totaleMs);
    // A header with control characters is left out without an error; the request goes on with the
    // others.
    for (const QString &h : richiesta.intestazioni)
        if (!haControlli(h))
            intestazioni = curl_slist_append(intestazioni, h.toUtf8().constData());
    if (intestazioni)
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, intestazioni);
    const QByteArray agente = richiesta.agente.toUtf8();
    if (!agente.isEmpty() && !haControlli(richiesta.agente))
        curl_easy_setopt(e, CURLOPT_USERAGENT, agente.constData());
    // Server "prova" with port 8080 gives "::prova:8080", the two empty fields matching any host
    // and port. The Host header and the TLS name remain those of the address.
    if (richiesta.server) {
        // any host and port of the address go to this server
        verso = curl_slist_append(verso,
                                  ("::" + testoHost(*richiesta.server) + ":" + QString::number(richiesta.server->porta))
                                      .toUtf8()
                                      .constData());
        curl_easy_setopt(e, CURLOPT_CONNECT_TO, verso);
    }
    const CURLcode esito = CURLcode(AttendiCurl(multi, e, richiesta.interrompi));
    // Must be read before the cleanup. The lists are freed after the handle that points to them,
    // and all of it before the throws below, so no failure leaks them.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.stato);
    curl_easy_cleanup(e);
    curl_multi_cleanup(multi);
    curl_slist_free_all(intestazioni);
    curl_slist_free_all(verso);
    using G = ErroreTrasferimento::Genere;
    if (esito == CURLE_ABORTED_BY_CALLBACK)
        throw ErroreTrasferimento(QStringLiteral("Trasferimento interrotto"), G::Interrotto);
    if (esito == CURLE_OPERATION_TIMEDOUT)
        throw ErroreTrasferimento("Il server di " + richiesta.indirizzo.section('/', 0, 2) +
                                      " non risponde: tempo di attesa scaduto",
                                  G::TempoScaduto);
    if (esito != CURLE_OK) {
        const bool connessione = esito == CURLE_COULDNT_RESOLVE_HOST || esito == CURLE_COULDNT_CONNECT;
        throw ErroreTrasferimento(QString::fromUtf8(errore[0] ? errore : curl_easy_strerror(esito)),
                                  connessione ? G::Connessione : G::Altro);
    }
    // Redirects are not followed, so a 3xx answer is returned like a success, and the caller has
    // to look at stato.
    if (r.stato >= 400) {
        // the status line of the last answer
        QByteArray stato;
        // The header text can hold more than one answer, an interim "100 Continue" for instance,
        // so the last status line wins. With none found the message is built from the code, such
        // as "HTTP 404".
        for (const QByteArray &riga : r.intestazione.split('\n'))
            if (riga.startsWith("HTTP/"))
                stato = riga.trimmed();
        throw ErroreTrasferimento(QString::fromUtf8(stato.isEmpty() ? "HTTP " + QByteArray::number(r.stato) : stato),
                                  G::Rifiuto, r.stato);
    }
    return r;
}

} // namespace curavel
