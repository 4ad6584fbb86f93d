#pragma once
// FTP and HTTP transfers over libcurl, for the windows that put files on the
// practice's web site and call its scripts. Every wait keeps the window alive:
// a transfer runs on libcurl's multi interface and pending window messages are
// processed between its steps. Values that come from outside (hosts, folders,
// file names, addresses) travel only inside URLs that libcurl's parser checks,
// or as the one argument of a command, refused when it holds a control
// character, so that none of them can add a command or change a path.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace curavel {

// A transfer step that failed: libcurl's or the server's text, what kind of
// failure it was, and the reply code of a server that answered with a refusal.
class ErroreTrasferimento : public std::runtime_error {
public:
    enum class Genere {
        Connessione,  // no usable connection: a host not found, refused, timed out, a greeting refused
        Accesso,      // the server refused the user name or the password
        Rifiuto,      // the server refused a command (FTP 400-599) or answered an HTTP error
        Interrotto,   // the caller abandoned the step
        TempoScaduto, // the server did not answer within the time limits
        Altro,        // anything else: a broken connection, a bad argument, a local file
    };
    explicit ErroreTrasferimento(const QString &messaggio, Genere genere = Genere::Altro, long risposta = 0);
    const QString &Messaggio() const { return messaggio_; }
    Genere Tipo() const { return genere_; }
    long Risposta() const { return risposta_; }
    bool Rifiuto() const { return genere_ == Genere::Rifiuto; }

private:
    QString messaggio_;
    Genere genere_;
    long risposta_;
};

// A host as the settings hold it: "name", "name:port", "[v6]" or "[v6]:port".
struct HostPorta {
    QString nome;
    int porta = 0;
};
// Nothing for an empty text, a bad port or a name with blanks or controls.
std::optional<HostPorta> LeggiHost(const QString &testo, int portaPredefinita);

// Asked between the steps of a wait: true abandons the step under way.
using Interruzione = std::function<bool()>;

// The time limits of every network step (FTP, HTTP, the SMS gateway): to get a
// connection (greeting and login included) and for the whole step. A silent
// server never holds a window longer. Tests shorten them.
struct LimitiRete {
    long connessioneMs = 15000;
    long totaleMs = 300000;
};
LimitiRete &LimitiAttesaRete();

// Runs one libcurl transfer (an easy handle) on a multi handle, processing
// window messages between its steps; answers its CURLcode, or
// CURLE_ABORTED_BY_CALLBACK when interrompi asked to abandon it. The one wait
// of every libcurl transfer of the system.
int AttendiCurl(void *multi, void *easy, const Interruzione &interrompi);

// The certificate authorities that the FTP layer trusts, a PEM file; empty:
// the system's. Tests point it at their own.
QString &AutoritaCertificatiFTP();

// One FTP connection, held from Connetti to Chiudi. TLS is asked for on every
// step (explicit FTPS, AUTH TLS) and used whenever the server offers it; a
// server that offers it with a certificate that cannot be trusted is refused. The working folder is kept
// here and named in every transfer's address, so libcurl changes to it on
// each step, also after it reconnected on its own.
class ConnessioneFTP {
public:
    ConnessioneFTP();
    ~ConnessioneFTP();
    ConnessioneFTP(const ConnessioneFTP &) = delete;
    ConnessioneFTP &operator=(const ConnessioneFTP &) = delete;

    // Settings, before Connetti.
    HostPorta Server;
    QString Utente, Password;
    bool Passivo = true;
    long TimeoutConnessioneMs = 0; // connection and login; 0: LimitiAttesaRete's
    long TimeoutRispostaS = 0;     // each reply of the server; 0: libcurl's own
    // Every step also ends at LimitiAttesaRete's total.
    // Every command line sent on the command connection, the password masked.
    std::function<void(const QString &)> Traccia;
    Interruzione Interrompi;

    // Connects and logs in. Throws ErroreTrasferimento.
    void Connetti();
    bool Connessa() const;
    // Whether the login went over TLS; false: user and password went in clear.
    bool Cifrata() const;

    // The working folder: relative to the login folder, or absolute with a
    // leading "/"; throws when the server refuses it (the folder stays).
    void CambiaCartella(const QString &cartella);
    const QString &Cartella() const;
    // One command with one argument in the working folder (MKD, RMD, DELE);
    // answers the reply code, throws when refused.
    long Comando(const QString &verbo, const QString &argomento);
    // STOR of a local file under a remote name into the working folder, in
    // binary. With allocaDimensione the file's size is announced first (ALLO,
    // after TYPE I); the answer is then ALLO's reply code, else 0. A refused
    // ALLO does not stop the upload.
    long Carica(const QString &fileLocale, const QString &nomeRemoto, bool allocaDimensione = false);
    // The working folder's listing: names only (NLST), or LIST lines.
    QStringList Elenco(bool soloNomi);
    // QUIT and close, when connected.
    void Chiudi();

private:
    struct Stato;
    std::unique_ptr<Stato> s_;
};

struct RispostaHTTP {
    long stato = 0;
    QByteArray intestazione, corpo;
};

struct RichiestaHTTP {
    QString indirizzo;               // the whole URL
    std::optional<HostPorta> server; // connect here instead of the address's host
    QStringList intestazioni;        // further request headers, "Name: value"
    QString agente;                  // User-Agent, when not empty
    Interruzione interrompi;
};

// An HTTP GET. Throws ErroreTrasferimento when no answer came or the answer
// is an HTTP error (400 and above).
RispostaHTTP EseguiGET(const RichiestaHTTP &richiesta);

} // namespace curavel
