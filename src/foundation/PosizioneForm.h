#pragma once
// Where each main window was last left: a form's bounds stored on closing and
// restored on opening (the store is PosizioniFinestre.h); the builders of the
// statements of an update object (IstruzioniAggiornamento.h); the SQL date
// literal.
#include <QDate>
#include <QString>

#include "foundation/IstruzioniAggiornamento.h"
#include "foundation/PosizioniFinestre.h"

class QWidget;

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// The date as an SQL literal, apostrophes included: "'mm/dd/yyyy'".
QString DataSQL(const QDate &data);
QString DataSQLScript(const QDate &data);

// Stores the form's bounds when they changed; restores them. Database errors
// reach the caller (IBError).
void SalvaPosizioneForm(QWidget *form, int utente, int situazione, int progetto, IBDatabase *db);
// CaricaPosizioneForm reads in `transazione` (on db) when given, else in a
// transaction of its own; with `tenuta`, a statement on db the caller keeps
// prepared between windows.
void CaricaPosizioneForm(QWidget *controllo, int utente, int situazione, int progetto, IBDatabase *db,
                         IBTransaction *transazione = nullptr, IBQuery *tenuta = nullptr);

} // namespace curavel
