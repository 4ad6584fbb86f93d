#pragma once
// Marks and values of one slot of the agenda (sheet ID, time "hh:mm", room):
// invoiced, paid, the visit's value, the payment code, the status, a
// progressive in front of the note; and the slot's hand-off to invoicing.
// Each writes one column through the agenda's facet, which lets go of the
// slot's row lock the caller holds right before the UPDATE and commits; the
// failure is shown. A note that would outgrow its column is refused first.
#include <QString>
#include <optional>

class QWidget;

namespace curavel {

class TDataModuleCuravelF;

// The invoiced mark put on or taken off the note. The write's outcome; none
// when refused before writing.
std::optional<bool> SettaTogliFatturato(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                                        const QString &stanza, const QString &nota);
// The paid mark put on or taken off the payment code. The write's outcome.
std::optional<bool> SettaTogliPagato(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                                     const QString &stanza, const QString &tipoPrestazione);
// The visit's value asked (over owner) and put in the note. The write's
// outcome; none when cancelled or refused before writing.
std::optional<bool> InserisciValore(QWidget *owner, TDataModuleCuravelF *dm, const QString &idScheda,
                                    const QString &ora, const QString &stanza, const QString &nota);
// A character typed in the payment code's column: a Latin letter (upper case),
// digit or sign.
bool AssegnaValorePC(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora, const QString &stanza,
                     const QString &carattere);
// status 0 came, 1 delivered, 2 justified absence, 3 unjustified absence
bool SettaStatusAppuntamento(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                             const QString &stanza, const QString &nota, int status);
// valore put in front of the note as the row holds it now (read in the lists' transaction).
bool SettaProgressivoNote(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora, const QString &stanza,
                          const QString &valore);
// The slot invoiced under its lock, then the document opened (over owner) for
// the invoicing professional codiceProfColl; false when nothing was invoiced.
bool AvviaFatturazione(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                       const QString &stanza, const QString &codiceProfColl);

} // namespace curavel
