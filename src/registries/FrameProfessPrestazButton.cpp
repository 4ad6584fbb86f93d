/*
 * Lays out eight buttons and a hint line for a price-list page and switches the buttons on and off
 * together. No click is connected here: the owner reaches the buttons through the public pointers.
 * ControlliSolaLettura builds on AbilitaControlli and then makes its one exception.
 */
#include "registries/FrameProfessPrestazButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "foundation/KitForm.h"

namespace curavel {

TFrameProfessPrestazButton::TFrameProfessPrestazButton(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameProfessPrestazButton"));
    auto *g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    ButtonMemorizza = Pulsante(this, QStringLiteral("ButtonMemorizzaPrestaz"), QStringLiteral("&Memorizza"));
    ButtonNuovaRiga = Pulsante(this, QStringLiteral("ButtonNuovaRiga"), QStringLiteral("&Nuova Riga"));
    ButtonElimina = Pulsante(this, QStringLiteral("ButtonEliminaPrestaz"), QStringLiteral("&Elimina"));
    ButtonAnnulla = Pulsante(this, QStringLiteral("ButtonAnnullaPrestaz"), QStringLiteral("&Annulla"));
    ButtonRiportoGruppo =
        Pulsante(this, QStringLiteral("ButtonRiportoGruppo"), QStringLiteral("Riporto gruppo prestaz. std."));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudiPrestaz"), QStringLiteral("Ch&iudi"));
    ButtonNuovaRigaStd =
        Pulsante(this, QStringLiteral("ButtonNuovaRigaStd"), QStringLiteral("Nuova riga prestaz. std."));
    ButtonAzzeraTutto = Pulsante(this, QStringLiteral("ButtonAzzeraTutto"), QStringLiteral("&Azzera tutto"));
    LabelSuggerimento = Etichetta(this, QStringLiteral("LabelSuggerimentoF3"),
                                  QStringLiteral("F3: Su TIPOSPESA, riempie come riga sopra"));
    g->addWidget(ButtonMemorizza, 0, 0);
    g->addWidget(ButtonNuovaRiga, 0, 1);
    g->addWidget(ButtonElimina, 0, 2);
    g->addWidget(ButtonAnnulla, 0, 3);
    g->addWidget(ButtonChiudi, 0, 5);
    g->addWidget(ButtonNuovaRigaStd, 1, 0, 1, 2);
    g->addWidget(ButtonRiportoGruppo, 1, 2, 1, 2);
    g->addWidget(ButtonAzzeraTutto, 1, 5);
    g->addWidget(LabelSuggerimento, 2, 0, 1, 6);
    // Column 4 holds no widget and takes all the spare width, which pushes "Ch&iudi" and "&Azzera
    // tutto" in column 5 to the right edge.
    g->setColumnStretch(4, 1);
}

// Sets all eight buttons alike, the closing one included, so a call with false also blocks
// "Ch&iudi".
void TFrameProfessPrestazButton::AbilitaControlli(bool abilita)
{
    for (QPushButton *b : {ButtonMemorizza, ButtonNuovaRiga, ButtonElimina, ButtonAnnulla, ButtonRiportoGruppo,
                           ButtonChiudi, ButtonNuovaRigaStd, ButtonAzzeraTutto})
        b->setEnabled(abilita);
}

void TFrameProfessPrestazButton::ControlliSolaLettura(bool solaLettura)
{
    AbilitaControlli(!solaLettura);
    // Must come after AbilitaControlli, which has just disabled this button too when solaLettura
    // is true; without it a read-only page would lose its own way to close. With solaLettura false
    // it changes nothing.
    ButtonChiudi->setEnabled(true);
}

} // namespace curavel
