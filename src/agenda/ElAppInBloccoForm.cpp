/*
 * Asks the operator to confirm a mass deletion by typing a password and reports the answer as the
 * dialog's result. The constructor lays out the red warning, the prompt, the field and the two
 * buttons; ok() compares the typed text with the password handed in and ends the dialog with mrOk
 * on a match. Nothing is deleted here: that is left to whoever opened the dialog.
 */
#include "agenda/ElAppInBloccoForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"

namespace curavel {

TElAppInBloccoForm::TElAppInBloccoForm(QWidget *owner, const QString &password) : QDialog(owner), password_(password)
{
    setObjectName(QStringLiteral("ElAppInBloccoForm"));
    setWindowTitle(QStringLiteral("Eliminazione appuntamenti paziente"));
    if (owner)
        setWindowIcon(owner->windowIcon());
    auto *v = new QVBoxLayout(this);
    LabelAvviso = Etichetta(this, QStringLiteral("LabelAvviso"),
                            QStringLiteral("Attenzione: tutti gli appuntamenti correntemente visualizzati verranno "
                                           "fisicamente eliminati dall'agenda."));
    LabelAvviso->setWordWrap(true);
    LabelAvviso->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    v->addWidget(LabelAvviso);
    LabelPassword =
        Etichetta(this, QStringLiteral("LabelPassword"), QStringLiteral("Per proseguire inserire la password"));
    v->addWidget(LabelPassword);
    EditPassword = Campo(this, QStringLiteral("EditPassword"));
    v->addWidget(EditPassword);
    // Fills in ButtonOk and ButtonCancel, so it has to come before the connection that uses
    // ButtonOk.
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Annulla")));
    FinestraFissa(this, true);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ok(); });
}

void TElAppInBloccoForm::ok()
{
    // an empty password never opens the clearing, whatever the setting says
    if (password_.isEmpty() || EditPassword->text() != password_) {
        // Returning without done() keeps the dialog open with the typed text still in place for
        // another try.
        MessageDlg(QStringLiteral("Password errata: impossibile continuare"), TipoMsg::Error, mbOK, this);
        return;
    }
    done(mrOk);
}

} // namespace curavel
