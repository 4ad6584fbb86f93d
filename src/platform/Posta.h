#pragma once
// Sending one e-mail through an SMTP server (libcurl): a plain-text message
// with optional attachments. The caller reads its settings and fills the two
// structures; the answer is empty when the server accepted the message, or
// the reason in Italian. Passwords are handed to libcurl only: no text this
// layer gives back or writes carries them.
#include <QString>
#include <QStringList>

namespace curavel {

struct ServerPosta {
    QString Host;
    int Porta = 25;
    // Empty: no authentication.
    QString Utente, Password;
    // STARTTLS: used when the server offers it, required, or never asked.
    enum Cifratura { SeOfferta, Obbligatoria, Nessuna };
    Cifratura TLS = SeOfferta;
    // Seconds to connect and for the whole exchange.
    int AttesaConnessione = 20, AttesaTotale = 120;
};

struct MessaggioPosta {
    QString NomeMittente;      // display name, may be empty
    QString IndirizzoMittente;
    QStringList Destinatari;   // To
    QStringList Copia;         // Cc
    QString Oggetto;
    QString Corpo;             // plain text
    QStringList Allegati;      // file paths
};

// A single address "name@domain": no spaces, angle brackets, quotes, commas,
// semicolons or control characters, one "@" with text on both sides and a dot
// in the domain.
bool IndirizzoPostaValido(const QString &indirizzo);
// The addresses of a list separated by ";" or ",", trimmed, empty ones left out.
QStringList IndirizziPosta(const QString &elenco);

// Checks the message and sends it; empty when the server accepted it.
QString InviaPosta(const ServerPosta &server, const MessaggioPosta &messaggio);

} // namespace curavel
