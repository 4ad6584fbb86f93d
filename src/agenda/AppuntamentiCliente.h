#pragma once
// One client's appointments: the cycle invoicing's appointments not yet
// invoiced (TFtCicloForm), the patient's list with its print header and the
// clients' look-up by name (TStAppPForm). The lists a grid shows stay the
// window's: these set their statements and parameters, the window opens them.
// Codes are bound as given (callers store typed ones with "´"); each reads in
// the transaction given and throws IBError on failure.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// ---- cycle invoicing: rows whose note lacks the invoiced mark

// The last day the client has an appointment not yet invoiced; none when no such day.
std::optional<QDate> UltimoGiornoNonFatturato(IBDatabase *db, IBTransaction *tr, const QString &cliente);
// The invoicing professionals linked to the agenda professionals of those appointments in the range,
// one each (an empty code for a profile without one).
QStringList CollegamentiNonFatturati(IBDatabase *db, IBTransaction *tr, const QDate &inizio, const QDate &fine,
                                     const QString &cliente);
// The preview: ID, DATA, ORA, STANZA (the room's letter when letteraStanza), CODICEPROFESSIONISTA,
// CODICEPRESTAZIONE, CODICESTANZA of those appointments, by day and time, then
// the appointment's columns as the agenda's lists name them (AppuntamentoDi).
void PreparaAnteprimaCiclo(IBQuery &q, bool letteraStanza, const QDate &inizio, const QDate &fine,
                           const QString &cliente);

// ---- the patient's appointments

// What the patient's list shows: the client's rows (none without a client), with one
// or two agenda professionals when given, within the days unless every day is asked.
struct FiltroAppuntamentiCliente {
    QString cliente, medico1, medico2;
    bool tuttiIGiorni = false;
    QDate dal, al;
};
// MEDICO, DATA, ORA, PRESTAZIONE, NOTE, TIPOTEMPO, ID, CODICESTANZA and SELEZ, the row's
// key as "sheet|hour|minute|room", then the appointment's columns as the
// agenda's lists name them (AppuntamentoDi), by day, time and professional.
void PreparaAppuntamentiCliente(IBQuery &q, const FiltroAppuntamentiCliente &filtro);

} // namespace curavel
