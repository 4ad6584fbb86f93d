#pragma once
// The agenda window's own statements: its three lists (the day sheets, one
// sheet's time rows, the rows of many sheets), built from the selection in
// force; the latest sheet's day; the status services made sure of at start.
// The lists are the window's: these set their SQL text and parameters, the
// window opens and shows them. The reads run in the transaction given; a
// failure throws IBError.
#include <QDate>
#include <QStringList>
#include <QTime>
#include <optional>

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// What a selection dialog opens with and, on mrOk, answers; with the mode, the
// selection the lists are read by.
struct ValoriSelezione {
    QDate dataInizio, dataFine;
    QTime oraInizio, oraFine;
    QStringList professionisti; // codes between apostrophes
    QStringList giorni;         // 1 (Monday) to 7 (Sunday)
    QStringList prestazioni;    // codes between apostrophes
    QStringList colori;         // colour codes
    int filtro = 0;             // 0 every row, 1 only free, 2 only booked
};

// The columns the row lists show beyond their own: the room's letter and
// colour, the appointments' number.
struct ColonneElenchi {
    bool lettereStanze = false;
    bool progressivo = false;
};

// The modes: 0 a day, 1 a range of days, 2 some professionals (page 1's
// sheets); 3 every appointment, 4 by professional, weekday, service, colour
// and free or booked (page 2's rows).

// The day sheets of the selection (modes 0 to 2), with their professional's
// description and invoicing professional.
void PreparaElencoSchede(IBQuery &q, int modo, const ValoriSelezione &s);
// The time rows of one sheet; an empty ID finds none.
void PreparaElencoRighe(IBQuery &q, const QString &idScheda, ColonneElenchi c);
// The time rows of every sheet of the selection (modes 3 and 4) within its hours.
void PreparaElencoTuttiApp(IBQuery &q, int modo, const ValoriSelezione &s, ColonneElenchi c);

// The latest sheet's day; none on an empty agenda. Starts tr when it is not running.
std::optional<QDate> UltimoGiornoSchede(IBDatabase *db, IBTransaction *tr);

// The pseudo-services of the sheet status (FERIE, INDISP, DISPSUPP) added to
// the standard services where missing, each committed (retaining) on its own:
// a failure keeps those added before it.
void AssicuraPrestazioniStatus(IBDatabase *db, IBTransaction *tr);

} // namespace curavel
