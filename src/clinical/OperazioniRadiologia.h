#pragma once
// The radiology's reads and writes: the appointment an x-ray register entry
// is made from, the exam types, the register (STORAD), the appointments that
// need an x-ray label, and the radiology system's worklist with the studies'
// modalities. Each works in the caller's transaction (those that read in a
// snapshot of their own say so), commits nothing and throws IBError on
// failure; codes are bound as given.
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>
#include <vector>

#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBTransaction;

// ---- the x-ray register

// The appointment's patient as the registry holds it now, and the exam type
// of its service; a missing birth date is an invalid date.
struct AppuntamentoRadiografia {
    QDate data;
    QString cliente, note, ragioneSociale, indirizzo, cap, citta, provincia, libretto, sesso;
    QDate nascita;
    QString tipo;
};
// None when the agenda no longer has the appointment (a key part missing finds none).
std::optional<AppuntamentoRadiografia> LeggiAppuntamentoRadiografia(IBTransaction *tr, std::optional<qint64> idScheda,
                                                                    std::optional<QTime> ora,
                                                                    std::optional<int> codiceStanza);
// An exam type's description, fluoroscopy time (as text) and DAP per
// projection, in a snapshot of its own; none for an unknown code.
struct TipoRadiografia {
    QString descrizione, tempoScopia;
    std::optional<Importo> dap;
};
std::optional<TipoRadiografia> LeggiTipoRadiografia(IBDatabase *db, const QString &codice);
// A register row, numbered by its generator; empty texts and missing numbers stored as NULL.
struct RadiografiaDaRegistrare {
    std::optional<QDate> data;
    QString cliente, ragioneSociale, indirizzo, cap, citta, provincia, libretto, sesso, tipo;
    std::optional<int> eta, proiezioni, tempoScopia, dap;
};
void RegistraRadiografia(IBTransaction *tr, const RadiografiaDaRegistrare &r);

// ---- the x-ray labels and the worklist

// An appointment of a service that needs an x-ray label; a missing time or
// birth date is invalid.
struct AppuntamentoRX {
    QDate data;
    QString codicePrestazione, cognomeNome, codiceCliente, descrizionePrestazione;
    QTime ora;
    QDate nascita;
    QString sesso, citta;
    int idScheda = 0;
};
// Those of the date range (a bound missing finds none), by date, time and
// name, in a snapshot of their own.
std::vector<AppuntamentoRX> LeggiAppuntamentiRX(IBDatabase *db, std::optional<QDate> inizio, std::optional<QDate> fine);
// The modality of a service's study: the one set for the service, else CR.
QString ModalitaStudio(IBTransaction *tr, const QString &codicePrestazione);
// A study request of the worklist, by position after its identifier; NULL where null.
struct StudioWorklist {
    QVariant stazione, dataStudio, oraStudio, modalita, descrizione, paziente, idPaziente, dataNascita, sesso, idStudio;
};
// Whether the worklist holds a study of the same date, time, patient and description (NULL matching NULL).
bool StudioInWorklist(IBTransaction *tr, const StudioWorklist &s);
void InserisciInWorklist(IBTransaction *tr, const StudioWorklist &s);

} // namespace curavel
