#pragma once
// The agenda window's own statements: its three lists (the day sheets, one
// sheet's time rows, the rows of many sheets), built from the selection in
// force; the latest sheet's day; the status services made sure of at start;
// the reads and writes of its commands on sheets and time rows, of its slot
// routines and of its dialogs; the colours registry's search criteria. The
// lists are the window's: these set their SQL text and parameters, the window
// opens and shows them. The others run in the transaction given and commit
// nothing (except where said); a failure throws IBError.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <utility>
#include <vector>

#include "agenda/AppuntamentiAgenda.h"
#include "foundation/ScrittureAgenda.h"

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

// ---- a sheet's time rows, for the window's row commands (RigheAgenda.cpp).
// Each runs in the transaction given and commits nothing.

// The latest row of a sheet; its colour read only when conColore.
struct UltimaRigaScheda {
    QTime ora;
    QString stanza, colore;
};
std::optional<UltimaRigaScheda> UltimaRigaDellaScheda(IBDatabase *db, IBTransaction *tr, qint64 idScheda,
                                                      bool conColore);
// The row's appointment as committed now, read by its key in a snapshot of
// its own begun here; none when no row has that key.
std::optional<AppuntamentoVisto> AppuntamentoComeOra(IBDatabase *db, const ChiaveAppuntamento &k);
// One row by its key (values bound as given).
bool RigaAgendaPresente(IBDatabase *db, IBTransaction *tr, const ChiaveAppuntamento &k);
void EliminaRigaAgenda(IBDatabase *db, IBTransaction *tr, const ChiaveAppuntamento &k);
// The sheet has a row with a client code or a name.
bool SchedaConAppuntamenti(IBDatabase *db, IBTransaction *tr, qint64 idScheda);
// Every row of a sheet (time, room), by time and room.
std::vector<std::pair<QTime, int>> OrariDellaScheda(IBDatabase *db, IBTransaction *tr, qint64 idScheda);

// ---- whole sheets, for the window's sheet commands (SchedeAgenda.cpp); the
// sheet's ID bound as given

void ScriviStatusScheda(IBDatabase *db, IBTransaction *tr, const QString &idScheda, int status);
// The invoicing professional of the sheet's profile; empty without one.
QString ProfessionistaFatturanteScheda(IBDatabase *db, IBTransaction *tr, const QString &idScheda);
// The status's colour and pseudo-service (NULL when empty) on the rows with
// none or with another status's; rows with a real service keep it.
void RiportaStatusSulleRighe(IBDatabase *db, IBTransaction *tr, const QString &idScheda, const QString &colore,
                             const QString &prestazione);
// The sheet has a row with a client code or a name (NULL is none, empty is one).
bool SchedaConClientiONomi(IBDatabase *db, IBTransaction *tr, const QString &idScheda);
// Every row of the sheet; false, the booked rows kept, when one holds a client
// code or a name (one booked since the caller's check too): the caller rolls
// back what was deleted.
bool EliminaRigheScheda(IBDatabase *db, IBTransaction *tr, const QString &idScheda);

// ---- a professional's sheets of a period (the sheets' dialogs, DialoghiSchede.cpp)

// Sheets of the period; with conAppuntamenti, only a row with a client or a
// name counts (an empty text is none).
bool SchedeNelPeriodo(IBDatabase *db, IBTransaction *tr, const QString &professionista, const QDate &inizio,
                      const QDate &fine, bool conAppuntamenti);
// The period's sheets and their rows, the rows first; false, the sheets kept,
// when a row holds an appointment (one booked since the caller's check too):
// the caller rolls back what was deleted.
bool EliminaSchedeNelPeriodo(IBDatabase *db, IBTransaction *tr, const QString &professionista, const QDate &inizio,
                             const QDate &fine);

// ---- the agenda's dialogs (DialoghiAgenda.cpp)

// Every colour: code and description, by code.
std::vector<std::pair<QString, QString>> ColoriAgenda(IBDatabase *db, IBTransaction *tr);
// The services a selection offers: the standard ones, or those of the price
// lists linked to the profiles given (none without profiles), by code.
QStringList PrestazioniSelezionabili(IBDatabase *db, IBTransaction *tr, bool standard, const QStringList &profili);
// What the box of an already booked slot shows of it; the room by its letter when lettereStanze.
struct DettaglioAppuntamento {
    QTime ora;
    QString stanza, prestazione, tipoPrestazione, cliente, cognomeNome, note, note1, tel, numeroCiclo,
        nomeInfortunistica, valorePrestazione, inf;
    bool datiIncompleti = false, effettuata = false, fatturata = false, incassata = false, chiusa = false;
};
std::optional<DettaglioAppuntamento> LeggiDettaglioAppuntamento(IBDatabase *db, IBTransaction *tr, qint64 idScheda,
                                                                const QTime &ora, qint64 stanza, bool lettereStanze);

// ---- the window's links and settings (CollegamentiAgenda.cpp, TestiAgenda.cpp, VistaAgenda.cpp)

// The first free time of the professional from the day dal on: a row without
// service, client, note or name.
std::optional<std::pair<QDate, QTime>> PrimoOrarioLibero(IBDatabase *db, IBTransaction *tr,
                                                         const QString &professionista, const QDate &dal);
// The client's mobile number for recalls; empty without one.
QString CellulareRichiamiCliente(IBDatabase *db, IBTransaction *tr, const QString &codice);
// A new row of the sheet holding a line of text in colonna, one of the rows'
// text columns (NULL when empty, as its colour); no date when data is not valid.
// Any other colonna is refused with IBError before a statement is made.
void InserisciRigaConTesto(IBDatabase *db, IBTransaction *tr, const ChiaveAppuntamento &k, const QDate &data,
                           const QString &colore, const QString &colonna, const QString &testo);
// The names of the popup items the settings turn off.
QStringList VociPopupSpente(IBDatabase *db, IBTransaction *tr);

// ---- one slot's reads, for the window's slot routines (AppuntamentiAgenda.cpp, MarcheAgenda.cpp)

// NOTE of one row; none when the row is not there.
std::optional<QString> NotaRigaAgenda(IBDatabase *db, IBTransaction *tr, const ChiaveAppuntamento &k);
// What a booking copies of the client.
struct ClienteDellAppuntamento {
    QString ragioneSociale, classificazione1, classificazione2;
};
std::optional<ClienteDellAppuntamento> ClientePerAppuntamento(IBDatabase *db, IBTransaction *tr, const QString &codice);
// The series of the slot's appointment: the rows of its sheet and room with
// its colour, service, client, name, telephone and payment code. True when an
// earlier row belongs to it; else false, with the later rows' times in orari.
// Reads in tr.
bool CheckAppuntamentiAdiacenti(IBDatabase *db, IBTransaction *tr, const QString &idScheda, const QString &ora,
                                const QString &stanza, QStringList &orari);

// The x-ray mark "--" appended to a time row's note, over the note the row
// holds when it is written.
ValoreAppuntamento SegnoRadiografiaNota();

// The colours registry's search, as the registry form's criteria lines and
// summary: the code compared exactly ("a" and "A" are two codes), the colour
// chosen (named in the summary), the text the description contains; an empty
// value or no colour is no criterion.
struct RicercaColori {
    QString codice;
    std::optional<int> colore;
    QString nomeColore, descrizione;
};
void CriteriRicercaColori(const RicercaColori &r, QStringList &sql, QString &sommario);

// The code an item of a list names, as it is stored: the item's apostrophes
// taken off ('A01', or an SQL literal with its apostrophes doubled); an
// apostrophe inside the code is a typed one and becomes "´".
QString CodiceDaVoce(const QString &voce);

} // namespace curavel
