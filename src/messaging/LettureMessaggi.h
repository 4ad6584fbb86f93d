#pragma once
// The archive's reads of the recalls' and reminders' windows: a client's
// contacts for a recall, and the appointments of a range that the SMS
// reminders come from. Each throws IBError on failure and ends nothing: the
// contacts are read in the caller's transaction, the appointments in the
// caller's snapshot, which stays open between the two reads.
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace curavel {

class IBDatabase;
class IBTransaction;
class LetturaIsolata;

// A client's company name and contacts (TELCEL, TELAB, EMAIL); nothing when
// there is no such client. The code is bound as given.
struct RecapitiCliente {
    QString ragioneSociale, cellulare, telefono, email;
};
std::optional<RecapitiCliente> LeggiRecapitiCliente(IBDatabase *db, IBTransaction *tr, const QString &codice);

// The recipient of a reminder is the client's recall mobile, or his mobile
// when that is missing or empty. The client-days of the range with more than
// one agenda row whose client has a recipient (and, with soloConsensi, agreed
// to visit notices).
int GiorniClienteDoppi(LetturaIsolata &lettura, const QDate &inizio, const QDate &fine, bool soloConsensi);

// An agenda row of the range with a client, by day, client and time.
struct AppuntamentoDaAvvisare {
    QDate data;
    QString cliente, nome, professionista;
    QTime ora;
    QString recapito, consenso; // consenso: the client's CONSENSO2AVVISOVISITE
};
std::vector<AppuntamentoDaAvvisare> AppuntamentiDaAvvisare(LetturaIsolata &lettura, const QDate &inizio,
                                                           const QDate &fine);

} // namespace curavel
