/*
 * Builds a fixed-size modal prompt with two text boxes, and supplies the callbacks that use it to
 * ask for a server name and a drive letter. Each way out of the dialog ends in done(), but the
 * answer travels in Esito, which callers read once the modal loop returns. The callbacks in
 * DialoghiApertura create the dialog on demand, relabel it and copy its texts out only after OK.
 */
#include "foundation/QelIn2Form.h"
#include "foundation/Comandi.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "foundation/ApriDatabase.h"
#include "foundation/Desktop.h"
#include "platform/Dialoghi.h"

namespace curavel {

// Fixed positions rather than layouts: callers move the label to fit their text.
TQelIn2Form::TQelIn2Form(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("QelIn2Form"));
    setWindowTitle(QStringLiteral("QelIn2Form"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(450, 140);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 350, 124);

    Label1 = new QLabel(QStringLiteral("Inserisci data e numero:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 28, 326, 16);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(20, 64, 326, 21);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(20, 96, 326, 21);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(366, 8, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(366, 38, 75, 25);

    // Esito is set before done() ends the modal loop. done() does not pass through reject(), so
    // the value set here stands.
    Collega(OKBtn, &QPushButton::clicked, this, [this] {
        Esito = 1;
        done(mrOk);
    });
    Collega(CancelBtn, &QPushButton::clicked, this, [this] {
        Esito = 2;
        done(mrCancel);
    });
}

void TQelIn2Form::reject()
{
    // Esc means Cancel; closing the window by its frame leaves no answer.
    if (!chiusura_)
        Esito = 2;
    done(mrCancel);
}

void TQelIn2Form::closeEvent(QCloseEvent *e)
{
    // QDialog::closeEvent calls reject() before it returns, so the flag needs to be up only around
    // that call. With it raised, reject() leaves Esito at 0 instead of 2.
    chiusura_ = true;
    QDialog::closeEvent(e);
    chiusura_ = false;
}

void TQelIn2Form::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only a dialog with no parent is centred here; QDialog places the others over their parent.
    if (!parentWidget())
        CentraSulloSchermo(this, parentWidget());
    Edit1->setFocus();
}

bool TQelIn2Form::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Edit1->setFocus();
    return QDialog::event(e);
}

// The opening of an archive from a window: its messages in plain boxes, and
// the server asked for in this form when nothing else works.
DialoghiApertura::DialoghiApertura(QWidget *proprietario)
{
    Informa = [proprietario](const QString &testo) { ShowMessage(testo, proprietario); };
    // Returns false and leaves server and lettera untouched unless OK was pressed. The owner
    // pointer is captured as it is, so the window must outlive these callbacks.
    ChiediServer = [proprietario](QString &server, QString &lettera) {
        TQelIn2Form dlg(proprietario);
        dlg.setWindowTitle(QStringLiteral("Non trovato dati.ini"));
        dlg.Label1->setText(QStringLiteral("Inserire il nome del computer e la lettera della sua\r\nunità disco "
                                           "dove risulta ospitato (o sarà ospitato) il database"));
        dlg.Label1->setFont(QFont(QStringLiteral("Arial"), 8, QFont::Normal));
        dlg.Label1->adjustSize();
        // The two-line text needs more height above Edit1, which starts at y 64: the label goes
        // from y 28 to 18.
        dlg.Label1->move(dlg.Label1->x(), dlg.Label1->y() - 10);
        dlg.Edit1->clear();
        ExecModal(&dlg);
        if (dlg.Esito != 1)
            return false;
        server = dlg.Edit1->text();
        lettera = dlg.Edit2->text();
        return true;
    };
}

} // namespace curavel
