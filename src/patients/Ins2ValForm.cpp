/*
 * Lays out two caption buttons beside two edits, above a row with Ok and Cancel, and leaves
 * captions and values to the caller through the public members.
 */
#include "patients/Ins2ValForm.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"

namespace curavel {

TIns2ValForm::TIns2ValForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Ins2ValForm"));
    Edit1 = Campo(this, QStringLiteral("Edit1"));
    Edit2 = Campo(this, QStringLiteral("Edit2"));
    Button1 = PulsanteDidascalia(this, QStringLiteral("Button1"), QString(), Edit1);
    Button2 = PulsanteDidascalia(this, QStringLiteral("Button2"), QString(), Edit2);
    auto *griglia = new QGridLayout;
    griglia->addWidget(Button1, 0, 0);
    griglia->addWidget(Edit1, 0, 1);
    griglia->addWidget(Button2, 1, 0);
    griglia->addWidget(Edit2, 1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(griglia);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    // Ok ends the dialog with mrOk whatever the edits hold, empty text included, so the caller has
    // to check the values.
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    FinestraFissa(this, true);
}

} // namespace curavel
