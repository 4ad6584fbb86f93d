/*
 * Builds a search dialog and forwards what happens in it to handlers set from outside; it runs no
 * search itself. Handlers are looked up when an event arrives, so they can be assigned after
 * construction, and an unset one is skipped. Key presses in the three edit boxes go through
 * eventFilter before the boxes see them. ReagisceAlTesto silences both the text and the key
 * handlers for the search box, leaving the date boxes active.
 */
#include "foundation/RicercaGrigliaForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/Utilita.h"

namespace curavel {

TRRVMGridForm::TRRVMGridForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RRVMGridForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel(QStringLiteral("Stringa di ricerca"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditStringa = new QLineEdit(this);
    EditStringa->setObjectName(QStringLiteral("EditStringa"));
    EditData1 = new TEditData(this);
    EditData1->setObjectName(QStringLiteral("EditData1"));
    EditData2 = new TEditData(this);
    EditData2->setObjectName(QStringLiteral("EditData2"));
    Label2 = new QLabel(QStringLiteral("e (facoltativo):"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The date boxes and the label between them start hidden, so the dialog opens in its text form
    // until its user shows them.
    for (QLineEdit *d : {EditData1, EditData2}) {
        d->setMaxLength(10);
        d->hide();
    }
    Label2->hide();

    EditTipoRicerca = new TGruppoRadio(QStringLiteral(" Tipo ricerca "), {">=", "LIKE %%", "LIKE %"}, this);
    EditTipoRicerca->setObjectName(QStringLiteral("EditTipoRicerca"));
    // The index refers to the order of the captions above, so reordering them changes both the
    // default and the meaning of the index for whoever reads it.
    EditTipoRicerca->SetItemIndex(0);
    EditUpper = new QCheckBox(QStringLiteral("Upper"), this);
    EditUpper->setObjectName(QStringLiteral("EditUpper"));
    EditUpper->setChecked(true);
    EditOrdinamento = new TGruppoRadio(QStringLiteral(" Tipo ordinamento "), {"No", "Cresc.", "Decres."}, this);
    EditOrdinamento->setObjectName(QStringLiteral("EditOrdinamento"));
    EditOrdinamento->SetItemIndex(1);
    ButtonAggRete = new QPushButton(QStringLiteral("&+"), this);
    ButtonAggRete->setObjectName(QStringLiteral("ButtonAggRete"));
    EditGenerica = new QCheckBox(QStringLiteral("Generica"), this);
    EditGenerica->setObjectName(QStringLiteral("EditGenerica"));
    // Nothing in this class enables this box or "Esegui" again; that is left to the code that sets
    // the handlers.
    EditGenerica->setEnabled(false);
    ButtonEsegui = new QPushButton(QStringLiteral("Esegui"), this);
    ButtonEsegui->setObjectName(QStringLiteral("ButtonEsegui"));
    ButtonEsegui->setEnabled(false);
    // Buttons in a QDialog are auto-default, so an Enter that OnTasto does not consume could click
    // one of them. Turning this off prevents it.
    for (QPushButton *b : {ButtonAggRete, ButtonEsegui})
        b->setAutoDefault(false);

    auto *g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0, 1, 3);
    g->addWidget(EditStringa, 1, 0, 1, 2);
    g->addWidget(EditData1, 2, 0);
    g->addWidget(Label2, 2, 1);
    g->addWidget(EditData2, 2, 2);
    g->addWidget(ButtonAggRete, 1, 2);
    g->addWidget(EditTipoRicerca, 3, 0, 1, 3);
    g->addWidget(EditUpper, 4, 0);
    g->addWidget(EditGenerica, 4, 1);
    g->addWidget(ButtonEsegui, 4, 2);
    g->addWidget(EditOrdinamento, 5, 0, 1, 3);

    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QLineEdit *e : {EditStringa, static_cast<QLineEdit *>(EditData1), static_cast<QLineEdit *>(EditData2)})
        e->installEventFilter(this);
    // textChanged also fires when code sets the text. Clear ReagisceAlTesto first to change the
    // box without running the handler.
    connect(EditStringa, &QLineEdit::textChanged, this, [this] {
        if (ReagisceAlTesto && OnCambioStringa)
            OnCambioStringa();
    });
    connect(ButtonAggRete, &QPushButton::clicked, this, [this] {
        if (OnAggiungi)
            OnAggiungi();
    });
    connect(ButtonEsegui, &QPushButton::clicked, this, [this] {
        if (OnEsegui)
            OnEsegui();
    });
    // As with the text, toggled fires for setChecked as well as for a click, so a handler that
    // changes the box calls itself again.
    connect(EditGenerica, &QCheckBox::toggled, this, [this] {
        if (OnCambioGenerica)
            OnCambioGenerica();
    });
}

bool TRRVMGridForm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    auto *edit = qobject_cast<QLineEdit *>(o);
    if (!edit)
        return QDialog::eventFilter(o, e);
    // The flag matters only for the search box; Enter and Esc in a date box are offered to OnTasto
    // in either case.
    const bool reagisce = edit != EditStringa || ReagisceAlTesto;
    if (reagisce && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)) {
        // When the handler is unset or answers false, the key continues on its normal way, and an
        // Esc that reaches QDialog closes it as rejected.
        if (OnTasto && OnTasto(k->key()))
            return true;
    }
    // The stored-text convention: a typed apostrophe is kept as the acute accent.
    if (k->text() == QLatin1String("'")) {
        // insert replaces the selection and respects the maximum length, as typing would.
        // Returning true keeps the box from adding the original apostrophe as well.
        edit->insert(ApostrofoInAcuto(k->text()));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace curavel
