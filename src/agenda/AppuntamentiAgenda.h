#pragma once
// One slot of the agenda (sheet ID, time "hh:mm", room) given a client, a
// room, a service or a colour, each through its picker opened over the
// window given; and the series a slot's appointment belongs to. The writes go
// through the agenda's facet, which lets go of the slot's row lock the caller
// holds right before it writes and commits; each answers false when nothing
// was written (cancelled, or the failure shown).
#include <QStringList>
#include <functional>
#include <optional>

#include "foundation/BloccoRiga.h"

class QWidget;

namespace curavel {

class IBDatabase;
class IBTransaction;
class TDataModuleCuravelF;
class IBQuery;

// An appointment as a list showed it: the columns the agenda's commands act on.
struct AppuntamentoVisto {
    QString cliente, nome, prestazione, tipo, note, note1, tel, colore;
    bool Libero() const { return cliente.isEmpty() && nome.isEmpty() && prestazione.isEmpty(); }
    bool operator==(const AppuntamentoVisto &) const = default;
};
// The current row of a list of time rows (the columns it lacks read empty).
AppuntamentoVisto AppuntamentoDi(IBQuery *lista);
// What changed in a row since the operator saw it as prima, now read as
// adesso (none: no row at that time any more), as the operator is told it;
// empty when nothing changed.
QString CambioDellaRiga(const AppuntamentoVisto &prima, const std::optional<AppuntamentoVisto> &adesso);
// The lock of a time row a window showed as prima, taken before anything is
// asked or written. Once it is held, adesso reads the row again as committed
// now (none: no row at that time any more): a read begun after the lock sees
// every change committed before it, and nobody changes the row after it. A
// row another workstation booked, changed, freed or moved since the window
// read it is told as it is now (to finestra) and not held, and so is one
// another workstation holds.
BloccoRiga BloccaRigaComeOra(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                             const QString &stanza, const AppuntamentoVisto &prima,
                             const std::function<std::optional<AppuntamentoVisto>()> &adesso,
                             QWidget *finestra = nullptr);

// The client chosen in the clients registry (opened on codiceCliente): its
// code, name and telephones, the classifications the settings carry into
// NOTE1, the operator and the day of the change.
bool EditaCliente(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                  const QString &stanza, const QString &codiceCliente);
// The client chosen in the search (or in the other archive, copied into this
// one): its code, name, telephones and classifications.
bool RicercaAssegnaCliente(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                           const QString &stanza, const QString &codiceCliente);
// The room chosen; stanza becomes it once written.
bool RicercaAssegnaStanza(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                          QString &stanza);
// The service chosen among the invoicing professional's (codiceProfColl) or
// the standard ones; an x-ray service not yet recorded marks the note.
bool RicercaAssegnaPrestazione(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                               const QString &stanza, const QString &codiceProfColl, const QString &prestazione);
// The colour chosen (the picker opened on colore), on the slot and the rest of
// its series; refused on a row after the series' first. A row without service
// given the rounds' colour (coloreGiro) gets the placeholder service.
bool RicercaAssegnaColore(QWidget *owner, TDataModuleCuravelF **rifDm, int coloreGiro, const QString &idScheda,
                          const QString &ora, const QString &stanza, const QString &prestazione, const QString &colore);

} // namespace curavel
