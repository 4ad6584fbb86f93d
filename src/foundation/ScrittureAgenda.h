#pragma once
// The writes of the agenda's appointments that other areas need: the invoice
// mark, booking, freeing, a note and a mark of one time row, and the same
// within the caller's transaction. The agenda implements them and installs
// them when the library loads; until then every call is refused with "Agenda
// non disponibile" and writes nothing.
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/Esito.h"

namespace curavel {

class IBTransaction;
class TDataModuleCuravelF;

// One time row (AGERIG) by its key: sheet, time as text, room.
struct RigaAgenda {
    QString idScheda, ora, codiceStanza;
};

// A column's new value: bound, or, when espressione is set, an expression over
// the row's own columns (e.g. "COALESCE(NOTE,'')||'--'").
struct ValoreAppuntamento {
    QString colonna;
    QVariant valore;
    QString espressione;
};
using ValoriAppuntamento = std::vector<ValoreAppuntamento>;

// One time row's key bound as the caller holds it (numbers, the time a QTime).
struct ChiaveAppuntamento {
    QVariant idScheda, ora, codiceStanza;
};

// Every operation releases the agenda's row lock of the caller first (the
// write takes the row itself), writes in the data module's IBTransaction1 and
// commits retaining; refused when nothing was written, with the message the
// caller shows (MostraEsito).
class ScrittureAgenda {
public:
    virtual ~ScrittureAgenda() = default;
    // The appointment's note becomes nota (the invoice mark); on failure rolled
    // back and refused silently: the invoicing reports it with its own.
    virtual Esito SegnaFatturato(TDataModuleCuravelF *dm, const RigaAgenda &r, const QString &nota) = 0;
    // The appointment's columns written as a booking, in the history when it is on;
    // refused with errore on failure.
    virtual Esito Prenota(TDataModuleCuravelF *dm, const RigaAgenda &r, const ValoriAppuntamento &valori,
                          const QString &errore) = 0;
    // Every appointment column emptied (the colour too when azzeraColore), in the history.
    virtual Esito Libera(TDataModuleCuravelF *dm, const RigaAgenda &r, bool azzeraColore) = 0;
    // One text or mark column written; refused with errore on failure.
    virtual Esito ScriviNota(TDataModuleCuravelF *dm, const RigaAgenda &r, const QString &colonna,
                             const QVariant &testo, const QString &errore) = 0;
    virtual Esito Segna(TDataModuleCuravelF *dm, const RigaAgenda &r, const QString &colonna, const QVariant &valore,
                        const QString &errore) = 0;

    // Within the caller's transaction tr: no lock released, no history, nothing
    // committed, no message; the rows written. Throw IBError (its text
    // "Agenda non disponibile" while the agenda has not installed them).
    // The appointment's columns written.
    virtual qint64 AggiornaInTransazione(IBTransaction *tr, const ChiaveAppuntamento &k,
                                         const ValoriAppuntamento &valori) = 0;
    // Every appointment column emptied (not the colour), only while the row still names cliente.
    virtual qint64 LiberaInTransazione(IBTransaction *tr, const ChiaveAppuntamento &k, const QString &cliente) = 0;
};

// Installed by the agenda when the library loads.
void InstallaScrittureAgenda(std::unique_ptr<ScrittureAgenda> s);
// The installed writes, or the stand-in that refuses every call.
ScrittureAgenda &ScrittureAppuntamenti();

} // namespace curavel
