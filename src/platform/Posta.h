#pragma once
// Sending one e-mail through an SMTP server (libcurl): a plain-text message
// with optional attachments. The caller reads its settings and fills the two
// structures; the answer is empty when the server accepted the message, or
// the reason in Italian. Passwords are handed to libcurl only: no text this
// layer gives back or writes carries them.
#include <QString>
#include <QStringList>
#include <memory>

namespace curavel {

struct ServerPosta {
    QString Host;
    int Porta = 25;
    // Empty: no authentication.
    QString Utente, Password;
    // STARTTLS: used when the server offers it, required, or never asked.
    // With a login it is always required (port 465: TLS from the start), so
    // that no password goes out in clear.
    enum Cifratura { SeOfferta, Obbligatoria, Nessuna };
    Cifratura TLS = SeOfferta;
    // The one authentication mechanism to use ("LOGIN"); empty: the best one
    // that both sides know.
    QString Meccanismo;
    // Seconds to connect and for the whole exchange.
    int AttesaConnessione = 20, AttesaTotale = 120;
};

struct MessaggioPosta {
    QString NomeMittente; // display name, may be empty
    QString IndirizzoMittente;
    QStringList Destinatari; // To
    QStringList Copia;       // Cc
    QString Oggetto;
    QString Corpo;        // plain text: without attachments the message is one text/plain part
    QStringList Allegati; // file paths
};

// Where the operator sets the SMTP server: added to every failure that the
// server's settings cause.
inline const QString ImpostazioniServerPosta =
    QStringLiteral("Il server SMTP si imposta in Impostazioni varie, pagina \"Mail rich.\"");

// The certificate authorities that the SMTP layer trusts, a PEM file; empty:
// the system's. Tests point it at their own.
QString &AutoritaCertificatiPosta();

// A single address "name@domain": no spaces, angle brackets, quotes, commas,
// semicolons or control characters, one "@" with text on both sides and a dot
// in the domain.
bool IndirizzoPostaValido(const QString &indirizzo);
// The addresses of a list separated by ";" or ",", trimmed, empty ones left out.
QStringList IndirizziPosta(const QString &elenco);

// Checks the message and sends it; empty when the server accepted it.
QString InviaPosta(const ServerPosta &server, const MessaggioPosta &messaggio);

// One connection to the server for several messages: Connetti greets it (and
// authenticates) once, each Invia sends one message on it (connecting again
// only when the server has dropped it), Chiudi or the destructor says QUIT.
// Every wait runs on libcurl's multi interface with window messages processed
// between its steps (AttendiCurl), within the server's time limits.
class SessionePosta {
public:
    explicit SessionePosta(const ServerPosta &server);
    ~SessionePosta();
    SessionePosta(const SessionePosta &) = delete;
    SessionePosta &operator=(const SessionePosta &) = delete;

    // Empty when the server answered the greeting and the login; else the reason.
    QString Connetti();
    bool Connessa() const;
    // Checks the message and sends it; empty when the server accepted it.
    QString Invia(const MessaggioPosta &messaggio);
    void Chiudi();

private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace curavel
