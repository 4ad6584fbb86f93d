#pragma once
// The appointment prints' tables (TStApp1Form): whether there is anything to
// print, and the two tables of a print, headers (a row per page) and rows,
// made and filled from the agenda for the report library. The tables are
// made per user and named by the caller at run time; dropping them is the
// caller's. Each works in the transaction given, commits nothing and throws
// IBError on failure.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace curavel {

class IBDatabase;
class IBTransaction;

// Mode 1: one professional's rows, a page per day; mode 2: one day as a grid of
// times by the five professionals of the daily print.
enum class ModoStampaAppuntamenti { Professionista, Giornata };

struct TabelleStampaAppuntamenti {
    QString testate, righe;
};

// Whether the professional (as stored) has a sheet on the day, or from inizio to fine when fine is given.
bool SchedeDaStampare(IBDatabase *db, IBTransaction *tr, const QString &professionista, const QDate &inizio,
                      const std::optional<QDate> &fine);
// Whether one of the professionals (up to five) has a booked appointment on the day.
bool AppuntamentiDaStampare(IBDatabase *db, IBTransaction *tr, const QDate &giorno, const QStringList &professionisti);

// The headers' and the rows' table of a mode, each keyed by page (and row).
void CreaTestateStampaAppuntamenti(IBDatabase *db, IBTransaction *tr, ModoStampaAppuntamenti modo,
                                   const QString &tabella);
void CreaRigheStampaAppuntamenti(IBDatabase *db, IBTransaction *tr, ModoStampaAppuntamenti modo,
                                 const QString &tabella);

// What mode 1 prints: the professional's rows from inizio (to fine when given), a page
// per day, and in the text column the phone and the notes chosen.
struct StampaProfessionista {
    QString professionista; // as stored
    QDate inizio;
    std::optional<QDate> fine;
    bool letteraStanza = false; // rooms shown by their letter
    bool telefono = false, note = false, note1 = false;
    // The client's phone as the practice decodes it; unset, the row's own.
    std::function<QString(const QString &codiceCliente)> telefonoDecodificato;
    bool appuntamentiNumerati = false;
    QString ditta;
};
void RiversaStampaProfessionista(IBDatabase *db, IBTransaction *tr, const TabelleStampaAppuntamenti &tabelle,
                                 const StampaProfessionista &stampa);

// What mode 2 prints: the times at which the five professionals have appointments, 30 to a
// page, each professional's room, patient and service (or whether they work then), two
// more professionals busy at that time and the notes professional's notes.
struct StampaGiornata {
    QDate giorno;
    QStringList professionisti;
    QString professionistaNote;
    bool letteraStanza = false;
};
void RiversaStampaGiornata(IBDatabase *db, IBTransaction *tr, const TabelleStampaAppuntamenti &tabelle,
                           const StampaGiornata &stampa);

} // namespace curavel
