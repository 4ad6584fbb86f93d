#pragma once
// The users database's reads and writes (user/user.fdb, beside the
// installation): the users (UTENTI), the scripts of the windows (TABSCRIPT),
// the window log (QUARLLOGFUNZ) and each user's company parameters
// (TABPLIMBAR, mirrored as text in UTENTI.PLIMBAR). Each runs on the query it
// is given, in that query's transaction, which the caller starts unless said
// otherwise; commits nothing and throws IBError on failure.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace curavel {

class IBQuery;

// TABSCRIPT is there; the table made as the first version of the program made it.
bool TabScriptPresente(IBQuery &q);
void CreaTabScript(IBQuery &q);

// The users' names, by code.
QStringList NomiUtentiPerCodice(IBQuery &q);
// The users' names and codes, by name then code.
std::vector<std::pair<QString, QString>> UtentiPerNome(IBQuery &q);

// One column of one user's row, found by name or code, in the query's
// transaction (started when it is not). Empty when the database is not
// connected, when no user has that name or code, and when the database lacks
// the table: a users database without the host's tables knows no user.
enum class DatoUtente { Nome, Password, Codice, Ditta, ProfiloSicurezza };
QVariant DatoUtentePerNome(IBQuery &q, DatoUtente dato, const QString &nome);
QVariant DatoUtentePerCodice(IBQuery &q, DatoUtente dato, int codice);
// The password stored for the user of that name; none without the user.
std::optional<QString> PasswordUtente(IBQuery &q, const QString &nome);

// The window handle written on the log's row of that window slot.
void ScriviHandleFinestra(IBQuery &q, int finestra, qint64 handle);

// A window's script row: written when missing, or when its script is empty or
// forza; true when written (dated today).
struct ChiaveScript {
    QString progetto, scriptForm, contesto, utente;
};
bool ScriviScriptForm(IBQuery &q, const ChiaveScript &chiave, const QString &script, bool forza);

// A user's company parameter (utente: the user's code as text); none without the row.
std::optional<QString> ParametroDitta(IBQuery &q, const QString &utente, const QString &ditta,
                                      const QString &parametro);
// A new parameter row, numbered after the user's last one; an empty value is stored as NULL.
void InserisciParametroDitta(IBQuery &q, const QString &utente, const QString &ditta, const QString &parametro,
                             const QString &valore);
void AggiornaParametroDitta(IBQuery &q, const QString &utente, const QString &ditta, const QString &parametro,
                            const QString &valore);
// The user's parameters written as one text on the user's row: "[company]"
// lines, each followed by its "parameter=value" lines, in the rows' order.
void AggiornaSpecchioParametri(IBQuery &q, int utente);

} // namespace curavel
