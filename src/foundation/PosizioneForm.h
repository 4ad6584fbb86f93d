#pragma once
// Where each main window was last left: its bounds in STOPOS1 of the main
// archive, one row per project, situation and user. Also the builders of the
// modify and insert statements of an update object, and the SQL date literal.
#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QStringList>

class QWidget;

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// The statements of an update object.
struct TAggiornamentoSQL {
    QStringList ModifySQL, InsertSQL;
};

// Fills the modify (tipo "UPDATE") or insert (tipo "INSERT") statement of `agg`
// from the fields of `query`, for `tabella`; any other kind changes nothing.
// The caller appends the WHERE lines of the modify statement.
void ComponiSQLAggiornamento(IBQuery *query, const QString &tabella, const QString &tipo, TAggiornamentoSQL *agg);

// The date as an SQL literal, apostrophes included: "'mm/dd/yyyy'".
QString DataSQL(const QDate &data);
QString DataSQLScript(const QDate &data);

// Stores the form's bounds when they changed; restores them. Database errors
// reach the caller (IBError).
// Writes a row of the position table read by letta (all its columns, on the
// key lines): inserted when letta found none, else every column written back
// as read; valori replaces the columns it names.
void ScriviRigaPosizioni(IBQuery &letta, IBTransaction &tr, const QString &tabella, const QStringList &righeChiave,
                         int progetto, int situazione, int utente, const QVariantMap &valori);

void SalvaPosizioneForm(QWidget *form, int utente, int situazione, int progetto, IBDatabase *db);
// CaricaPosizioneForm reads in `transazione` (on db) when given, else in a
// transaction of its own; with `tenuta`, a statement on db the caller keeps
// prepared between windows.
void CaricaPosizioneForm(QWidget *controllo, int utente, int situazione, int progetto, IBDatabase *db,
                         IBTransaction *transazione = nullptr, IBQuery *tenuta = nullptr);

} // namespace curavel
