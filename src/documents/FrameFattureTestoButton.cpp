/*
 * Lays out nine push buttons in a row and switches them on and off as a group. One lambda builds
 * each button and gives it its place in the bar; the constructor then copies the pointers into an
 * array, which the two enabling methods walk.
 */
#include "documents/FrameFattureTestoButton.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "foundation/KitForm.h"

namespace curavel {

TFrameFattureTestoButton::TFrameFattureTestoButton(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameFattureTestoButton"));
    auto *l = new QHBoxLayout(this);
    auto pulsante = [&](const char *nome, const char *testo) {
        QPushButton *b = Pulsante(this, QString::fromLatin1(nome), QString::fromUtf8(testo));
        l->addWidget(b);
        return b;
    };
    ButtonMemorizza = pulsante("ButtonMemorizza", "&Memorizza");
    ButtonNuovo = pulsante("ButtonNuovo", "&Nuova Riga");
    ButtonInserisci = pulsante("ButtonInserisci", "In&serisci Riga");
    ButtonAnnulla = pulsante("ButtonAnnulla", "&Annulla");
    ButtonElimina = pulsante("ButtonElimina", "&Elimina");
    ButtonAzzeraTutto = pulsante("ButtonAzzeraTutto", "A&zzera tutto");
    ButtonFrasi = pulsante("ButtonFrasi", "&Frasi");
    ButtonAggiungiTimbro = pulsante("ButtonAggiungiTimbro", "Aggiungi &Timbro");
    ButtonChiudi = pulsante("ButtonChiudi", "Ch&iudi");
    l->addStretch(1);
    // The order here carries no meaning. A button added to the bar must be added here too, with
    // pulsanti_ made as long, since the copy takes its length from this list.
    QPushButton *tutti[] = {ButtonMemorizza,   ButtonNuovo, ButtonInserisci, ButtonAnnulla,       ButtonElimina,
                            ButtonAzzeraTutto, ButtonFrasi, ButtonChiudi,    ButtonAggiungiTimbro};
    std::copy(std::begin(tutti), std::end(tutti), pulsanti_);
}

void TFrameFattureTestoButton::AbilitaControlli(bool valore)
{
    for (QPushButton *b : pulsanti_)
        b->setEnabled(valore);
}

// False is the read-only state; true turns the whole bar on.
void TFrameFattureTestoButton::ControlliSolaLettura(bool valore)
{
    for (QPushButton *b : pulsanti_)
        b->setEnabled(valore || b == ButtonChiudi);
}

} // namespace curavel
