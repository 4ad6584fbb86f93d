#pragma once
// The room occupancy of a day, as TImpStanForm shows it: the rooms (also the
// rooms the weekly template and a sheet choose from), the times booked on the
// day's sheets and the first appointment booked in a room within a span of
// time. Reads only, each in the transaction given (a snapshot of the
// caller's own for the day's picture); each throws IBError on failure.
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace curavel {

class IBDatabase;
class IBTransaction;

struct StanzaOccupazione {
    int codice = 0;
    QString descrizione;
};
// A booked time row: its room and its time.
struct OraOccupata {
    int codiceStanza = 0;
    QTime ora;
};
struct AppuntamentoInStanza {
    QString codiceProfessionista;
    QTime ora;
};

// Every room, by description.
std::vector<StanzaOccupazione> StanzeOccupazione(IBDatabase *db, IBTransaction *tr);
// The rows of the day's sheets that hold a service; a row without a time is left out.
std::vector<OraOccupata> OreOccupate(IBDatabase *db, IBTransaction *tr, const QDate &giorno);
// The earliest booked row of the room on that day from dalle (included) to alle (excluded); none when there is none.
std::optional<AppuntamentoInStanza> PrimoAppuntamentoInStanza(IBDatabase *db, IBTransaction *tr, const QDate &giorno,
                                                              int stanza, const QTime &dalle, const QTime &alle);

} // namespace curavel
