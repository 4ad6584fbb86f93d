#include "agenda/EditazioneRapida.h"

namespace curavel {

TEditazioneRapida::TEditazioneRapida(QWidget *padre) : QLineEdit(padre)
{
    setObjectName("EditEditazioneRapida");
    setFrame(false);
    hide();
}

bool TEditazioneRapida::Blocca(BloccoRiga blocco)
{
    blocco_ = std::move(blocco);
    return blocco_.Tenuto();
}

void TEditazioneRapida::Apri(int colonna, int limite, const QString &testo, const QRect &cella)
{
    setMaxLength(limite);
    colonna_ = colonna;
    setText(testo);
    setGeometry(cella);
    show();
    setFocus();
}

void TEditazioneRapida::Chiudi()
{
    blocco_.Rilascia();
    // no field first: hiding takes the focus away, and the box's exit then has nothing to close
    colonna_ = -1;
    if (isVisible())
        hide();
}

} // namespace curavel
