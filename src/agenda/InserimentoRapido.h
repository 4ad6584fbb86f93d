#pragma once
// The quick entry's reads (TInsRapForm): the time row it edits, the lists
// searched while typing (the professional's services, the clients of either
// archive: the window's grids show them, these set their statements and
// parameters) and the checks made before the row is written back. Codes are
// bound as given (callers store typed ones with "´"); a typed search text is
// made a pattern here. Each reads in the transaction given and throws IBError
// on failure.
#include <QString>
#include <QTime>
#include <optional>

#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// One time row with what the entry shows beside it: the client's incomplete-data
// flag and the invoicing professional linked to the sheet's agenda professional.
struct RigaInserimentoRapido {
    QTime ora;
    QString stanza; // the room's letter when the rooms are shown by letter
    QString codicePrestazione, tipoPrestazione, codiceCliente, cognomeNome, note, note1, tel, codiceCollegamento,
        numeroCicloTerapia, nomeInfortunistica, inf;
    std::optional<Importo> valorePrestazione; // none when the row has none
    bool datiIncompleti = false, effettuata = false, fatturata = false, incassata = false, chiusa = false;
};
std::optional<RigaInserimentoRapido> LeggiRigaInserimentoRapido(IBDatabase *db, IBTransaction *tr,
                                                                const QString &idScheda, const QTime &ora,
                                                                const QString &stanza, bool letteraStanza);

// CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, PUNTEGGIO, PERCENTUALE of a professional's
// price list (without a professional, the rows that have none) whose code starts with the
// typed text, by code.
void PreparaPrestazioniInserimentoRapido(IBQuery &q, const QString &professionista, const QString &inizioCodice);

// The clients' search: by name or by code, filtered by the typed text found anywhere in
// it; in the practice's archive (corrente) by fiscal code first when one is given, and with
// the client's insurer.
struct RicercaClientiRapida {
    bool perNome = false, corrente = true;
    QString codiceFiscale, codice, nome;
};
void PreparaClientiInserimentoRapido(IBQuery &q, const RicercaClientiRapida &ricerca);

// Whether a client has that code and that name.
bool ClienteConNome(IBDatabase *db, IBTransaction *tr, const QString &codice, const QString &ragioneSociale);

} // namespace curavel
