#pragma once
// The standard messages of the edit protocol (browse, new, edit, save,
// cancel, delete), shared by every window that edits a table of codes.
#include <QString>

namespace curavel::MessaggiEditazione {

inline const QString Chiusura =
    QStringLiteral("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra");
inline const QString ErroreMemorizzazione = QStringLiteral("Errore interno: impossibile memorizzare le modifiche");
inline const QString ErroreInserimento = QStringLiteral("Errore interno: impossibile inserire un nuovo record");
inline const QString ErroreEliminazione = QStringLiteral("Errore interno: impossibile eliminare il record selezionato");
// a row gone when the window acts on it
inline const QString GiaCancellato = QStringLiteral("Il record selezionato è già stato cancellato da un altro utente");
// a row gone when the window opens its edit
inline const QString Cancellato = QStringLiteral("Il record selezionato è stato cancellato da un altro utente");
// a save that met another operator's change: the row is shown as it is now
inline const QString ModificatoDaAltri =
    QStringLiteral("Il record è stato modificato da un altro operatore mentre lo si modificava: ora è mostrato "
                   "com'è adesso. Ripetere le modifiche e memorizzare di nuovo.");
// a row lock another workstation holds
inline const QString RecordInUso =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");
inline const QString PremereNuovo = QStringLiteral("Premere Nuovo per inserire un nuovo record");
inline const QString TabellaVuota = QStringLiteral("La tabella è vuota");
inline const QString DomandaEliminazione = QStringLiteral("Eliminare il record selezionato?");

// A key row that neither a save nor its undoing could remove: it stays, as
// any other row the registry can delete (inUso: another workstation holds it).
inline QString RigaChiaveRimasta(const QString &colonna, const QString &codice, bool inUso)
{
    return "Il record con " + colonna + " " + codice + " resta in archivio: " +
           (inUso ? QStringLiteral("un altro operatore lo sta modificando")
                  : QStringLiteral("non è stato possibile eliminarlo"));
}

} // namespace curavel::MessaggiEditazione
