#pragma once
// The time of one slot of the agenda (sheet ID, time, room) changed, the
// slot's row lock held while the new time is checked and let go right before
// the agenda's facet writes and commits; false when nothing was written.
#include <QString>

class QWidget;

namespace curavel {

class TDataModuleCuravelF;

// To nuovaOra, refused when the sheet has a row there in the room.
bool AggiornaOrario(TDataModuleCuravelF *dm, const QString &idScheda, const QString &vecchiaOra, const QString &stanza,
                    const QString &nuovaOra);
// To the time asked over owner, refused when a row is there by now (in a
// snapshot of its own); ora becomes it as typed once written. The box opens
// with the key typed on the list that asked it (digitato), else with ora.
bool AssegnaOrario(QWidget *owner, TDataModuleCuravelF *dm, const QString &idScheda, const QString &stanza,
                   QString &ora, const QString &digitato = {});

} // namespace curavel
