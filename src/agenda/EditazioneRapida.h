#pragma once
// The quick-edit box drawn over a cell of the agenda's day rows: while it is
// open it holds the slot's row lock and knows the field it edits.
#include <QLineEdit>

#include "foundation/BloccoRiga.h"

namespace curavel {

class TEditazioneRapida : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditazioneRapida(QWidget *padre);

    // The field being edited (its index in the row list); -1 when none.
    int Colonna() const { return colonna_; }
    // Holds the slot's lock for the editing to come; false when it was refused.
    bool Blocca(BloccoRiga blocco);
    // The box shown over the cell and focused, on the field's text.
    void Apri(int colonna, int limite, const QString &testo, const QRect &cella);
    // The lock let go, before the text is written.
    void Rilascia() { blocco_.Rilascia(); }
    // The editing over: the lock let go, no field, the box hidden.
    void Chiudi();

private:
    int colonna_ = -1;
    BloccoRiga blocco_;
};

} // namespace curavel
