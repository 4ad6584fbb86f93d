#include "foundation/PosizioneForm.h"

#include <QWidget>

#include "foundation/Utilita.h"

namespace curavel {

QString DataSQL(const QDate &data) { return LetteraleSQLData(data); }

QString DataSQLScript(const QDate &data) { return LetteraleSQLData(data); }

void SalvaPosizioneForm(QWidget *form, int utente, int situazione, int progetto, IBDatabase *db)
{
    ScriviPosizioneFinestra(db, utente, situazione, progetto, {form->x(), form->y(), form->width(), form->height()});
}

void CaricaPosizioneForm(QWidget *controllo, int utente, int situazione, int progetto, IBDatabase *db,
                         IBTransaction *transazione, IBQuery *tenuta)
{
    const std::optional<LimitiFinestra> limiti =
        LeggiPosizioneFinestra(db, utente, situazione, progetto, transazione, tenuta);
    if (!limiti)
        return;
    // Applied as stored: a monitor that is gone leaves the window out of sight.
    controllo->move(limiti->x, controllo->y());
    controllo->move(controllo->x(), limiti->y);
    controllo->resize(limiti->larghezza, controllo->height());
    controllo->resize(controllo->width(), limiti->altezza);
}

} // namespace curavel
