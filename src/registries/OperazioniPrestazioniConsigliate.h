#pragma once
// What the recommended services' window reads besides its own table: the
// next ID, the operators' names, the searches of its typed fields and the
// checks of a save. The first two read in the caller's transaction and throw
// IBError on failure; the checks read in a fresh snapshot of their own and
// answer nothing when there is no row or the read fails. Codes are bound as
// given, widened so that a longer text simply matches nothing.
#include <QString>
#include <map>
#include <optional>

#include "foundation/Decodifiche.h"

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// The next ID from the generator of the recommendations' archive.
QString NuovoIdPrestazioneConsigliata(IBTransaction *tr);
// The operators' names by number, from the users' archive.
std::map<QString, QString> NomiOperatori(IBTransaction *tr);

// A search of the typed fields: the list it shows, the field that holds the
// focus and its text, and (for the services) the invoicing professional.
struct RicercaConsigliate {
    enum class Elenco { Clienti, Medici, Prestazioni };
    enum class Campo { Nessuno, Codice, Nome };
    Elenco elenco = Elenco::Clienti;
    Campo campo = Campo::Nessuno;
    QString testo;
    QString professionista; // empty: every professional's services
};
// The rows whose column of the focused field holds its text (letters a to z
// raised, apostrophes as "´"), ordered by it; clients by code, or by name
// while the name field holds the focus; doctors by code; services by
// professional and code.
void PreparaRicercaConsigliate(IBQuery &q, const RicercaConsigliate &r);

// The recommended doctor's invoicing professional (PROFAPP's CODICECOLLEGAMENTO).
std::optional<QString> CollegamentoMedico(IBDatabase *db, const QString &medico);
// The patient's company name.
std::optional<QString> NomePaziente(IBDatabase *db, const QString &codice);
// The doctor's description and invoicing professional.
std::optional<DatiProfiloAgenda> MedicoConsigliate(IBDatabase *db, const QString &codice);
// The service is in the professional's price list.
bool PrestazioneNelListino(IBDatabase *db, const QString &professionista, const QString &prestazione);

} // namespace curavel
