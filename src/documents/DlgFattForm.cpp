/*
 * Builds a modal question with a line for the caller to fill and three buttons. The two buttons
 * that go on store their word in Risultato before ending the dialog, so the caller reads the
 * choice from there once the modal run returns.
 */
#include "documents/DlgFattForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"

namespace curavel {

TDlgFattForm::TDlgFattForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DlgFattForm"));
    setWindowTitle(QStringLiteral("Conferma"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(Etichetta(this, QStringLiteral("Label1"),
                           QStringLiteral("Attenzione: è presente un altro documento relativo al cliente:")));
    // Empty here: the invoicing of an appointment writes the client and the date into it before
    // showing the dialog.
    LabelDlgFatt = Etichetta(this, QStringLiteral("LabelDlgFatt"), QString());
    v->addWidget(LabelDlgFatt);
    auto *riga = new QHBoxLayout;
    ButtonGeneraNuovo = Pulsante(this, QStringLiteral("ButtonGeneraNuovo"), QStringLiteral("&Gen. nuovo doc."));
    ButtonCaricaPresente = Pulsante(this, QStringLiteral("ButtonCaricaPresente"), QStringLiteral("&Carica doc."));
    ButtonAnnulla = Pulsante(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    riga->addWidget(ButtonGeneraNuovo);
    riga->addWidget(ButtonCaricaPresente);
    riga->addWidget(ButtonAnnulla);
    v->addLayout(riga);
    FinestraFissa(this, true);
    Collega(ButtonGeneraNuovo, &QPushButton::clicked, this, [this] {
        Risultato = QStringLiteral("NUOVA");
        done(mrOk);
    });
    Collega(ButtonCaricaPresente, &QPushButton::clicked, this, [this] {
        Risultato = QStringLiteral("CARICA");
        done(mrOk);
    });
    // Risultato stays at its initial ANNULLA, so this button and a window closed otherwise read
    // the same to the caller.
    Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

} // namespace curavel
