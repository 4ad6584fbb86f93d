#include "foundation/PosizioneForm.h"

#include <QWidget>

#include "foundation/Desktop.h"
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
    controllo->move(limiti->x, limiti->y);
    controllo->resize(limiti->larghezza, limiti->altezza);
    // a place left on a monitor that is gone, or on a larger one, is brought
    // whole into the screen it lands on; the frame is judged again once the
    // window manager has drawn it (TFormCuravel)
    if (controllo->isWindow())
        CollocaNelloSchermo(controllo, QMargins(), false);
}

} // namespace curavel
