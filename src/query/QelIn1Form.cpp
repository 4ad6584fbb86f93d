/*
 * Asks the user for one value in a small modal dialog and records how it was closed. The buttons
 * and Esc go through chiudi, the frame's close box through closeEvent; both set Risultato before
 * asking OnClose, and a refusal keeps the dialog open. Key presses and loss of focus in Edit1
 * reach the caller's handlers through the event filter.
 */
#include "query/QelIn1Form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "platform/Dialoghi.h"

namespace curavel {

// Fixed positions rather than layouts: callers resize the label to their prompt.
TQelIn1Form::TQelIn1Form(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("QelIn1Form"));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(384, 110);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 281, 94);

    Label1 = new QLabel(QStringLiteral("Inserisci il valore:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 24, 257, 16);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(20, 56, 257, 21);
    // Lets eventFilter see the field's events before the field does.
    Edit1->installEventFilter(this);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(300, 8, 75, 25);
    // Enter in the field presses this button.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(300, 38, 75, 25);

    Collega(OKBtn, &QPushButton::clicked, this, [this] { chiudi(1, mrOk); });
    Collega(CancelBtn, &QPushButton::clicked, this, [this] { chiudi(2, mrCancel); });
}

void TQelIn1Form::chiudi(int risultato, int esito)
{
    // Set before OnClose runs, because the handler may read it to learn which button asked.
    Risultato = risultato;
    // a refused closing leaves no answer behind: the dialog is still open
    if (OnClose && !OnClose()) {
        Risultato = 0;
        return;
    }
    done(esito);
}

void TQelIn1Form::reject()
{
    // Esc is Cancel; the frame's close box comes through closeEvent
    if (chiusura_)
        done(mrCancel);
    else
        chiudi(2, mrCancel);
}

void TQelIn1Form::closeEvent(QCloseEvent *e)
{
    Risultato = 0;
    if (OnClose && !OnClose()) {
        e->ignore();
        return;
    }
    // QDialog::closeEvent calls reject(). Without this flag, reject() would ask OnClose a second
    // time and turn Risultato from 0 into 2.
    chiusura_ = true;
    QDialog::closeEvent(e);
    chiusura_ = false;
}

bool TQelIn1Form::eventFilter(QObject *o, QEvent *e)
{
    if (o == Edit1) {
        // The event is passed on afterwards, so the field still handles its own loss of focus.
        if (e->type() == QEvent::FocusOut && Edit1Exit) {
            EseguiComando(this, [this] { Edit1Exit(); });
        } else if (e->type() == QEvent::KeyPress && Edit1KeyDown) {
            auto *k = static_cast<QKeyEvent *>(e);
            int tasto = k->key();
            // The handler gets tasto by reference; a 0 left in it stops the key press here.
            EseguiComando(this, [&] { Edit1KeyDown(tasto, k->modifiers()); });
            if (tasto == 0)
                return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TQelIn1Form::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // With an owner, Qt's own placement stands.
    if (!parentWidget())
        CentraSulloSchermo(this, parentWidget());
    Edit1->setFocus();
}

} // namespace curavel
