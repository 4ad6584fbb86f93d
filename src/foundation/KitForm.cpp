/*
 * Builds the common pieces of the program's windows and checks what is typed in them. The makers
 * give each widget an object name and a parent that owns it, and leave most wiring to the caller.
 * The checks answer true when the user may go on; otherwise they put the focus back on the field,
 * show a warning and answer false, so they can be chained with ||. For numbers, a RegolaNumero
 * describes what is allowed, LeggiNumeroDigitato judges the text without touching any widget, and
 * VerificaCampoNumero and ControlloNumero bring its verdict to a field.
 */
#include "foundation/KitForm.h"

#include <QButtonGroup>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include "foundation/EditData.h"
#include "foundation/FormCuravel.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"

namespace curavel {

namespace {
// A button that gives up an edit: "Annulla", or a dialog's Cancel.
bool PulsanteDiAnnullamento(const QString &nome, const QString &testo)
{
    // The mnemonic mark is dropped first, so "&Annulla" matches too; a longer caption such as
    // "Annulla Selez." does not.
    return QString(testo).remove('&').trimmed() == QLatin1String("Annulla") || nome == QLatin1String("ButtonCancel");
}

// What a field with a typing limit says, in its tip and beside it when a key is refused.
QString LimiteCaratteri(int massimo) { return QStringLiteral("Al massimo %1 caratteri").arg(massimo); }
} // namespace

// One that gives up an edit takes no focus at all: the field it throws away
// is never left for it, so no check of the field's text runs and refuses,
// taking the click; its mnemonic and Escape still reach it.
QPushButton *Pulsante(QWidget *parent, const QString &nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    // In a dialog a button is auto-default from the start, and Enter in a field could press it;
    // RigaOkCancel turns this on again for its OK.
    b->setAutoDefault(false);
    if (PulsanteDiAnnullamento(nome, testo))
        b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton *PulsanteDidascalia(QWidget *parent, const QString &nome, const QString &testo, QWidget *campo)
{
    QPushButton *b = Pulsante(parent, nome, testo);
    b->setFocusPolicy(Qt::NoFocus);
    if (campo) {
        // The field is the connection's context, so the connection ends with it if the field is
        // destroyed before the button.
        QObject::connect(b, &QPushButton::clicked, campo, qOverload<>(&QWidget::setFocus));
        // a caption, no command of its window
        b->setProperty("didascalia", true);
    }
    return b;
}

Lunghezza::Lunghezza(QLineEdit *campo, int massimo)
    : QValidator(campo), campo_(campo), massimo_(massimo), prima_(int(campo->text().size()))
{
    connect(campo, &QLineEdit::textChanged, this, [this](const QString &t) { prima_ = int(t.size()); });
}

QValidator::State Lunghezza::validate(QString &testo, int &) const
{
    // A text set by the program clears the field's undo history: it passes
    // whole. Refused, it would leave the field unchecked, and the next key
    // would lengthen it.
    if (!campo_->isUndoAvailable())
        return Acceptable;
    // A text already too long may shrink but not grow. With a limit of 10 and 14 characters
    // loaded, cutting to 13 passes and prima_ becomes 13; typing back to 14 is then refused.
    if (testo.size() <= massimo_ || testo.size() <= prima_)
        return Acceptable;
    // a key refused says why, beside the field
    QToolTip::showText(campo_->mapToGlobal(QPoint(0, campo_->height())), LimiteCaratteri(massimo_),
                       const_cast<QLineEdit *>(campo_));
    return Invalid;
}

QLineEdit *Campo(QWidget *parent, const QString &nome, int massimo)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    if (massimo > 0) {
        // A validator, not setMaxLength, which would cut a longer text set by the program. The
        // field owns it.
        e->setValidator(new Lunghezza(e, massimo));
        e->setToolTip(LimiteCaratteri(massimo));
    }
    return e;
}

QLineEdit *CampoEditData(QWidget *parent, const QString &nome)
{
    auto *e = new TEditData(parent);
    e->setObjectName(nome);
    return e;
}

QLineEdit *CampoSolaLettura(QWidget *parent, const QString &nome)
{
    QLineEdit *e = Campo(parent, nome);
    e->setReadOnly(true);
    return e;
}

BarraSelezione CreaBarraSelezione(QWidget *parent, const QString &nomePulsante)
{
    BarraSelezione b;
    b.pannello = new QWidget(parent);
    b.pannello->setObjectName(QStringLiteral("PanelSelezione"));
    auto *l = new QHBoxLayout(b.pannello);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(Etichetta(b.pannello, QStringLiteral("LabelSelezione"), QStringLiteral("SELEZIONE ATTIVA:")));
    b.descrizione = CampoSolaLettura(b.pannello, QStringLiteral("EditSelezione"));
    l->addWidget(b.descrizione, 1);
    b.annulla = Pulsante(b.pannello, nomePulsante, QStringLiteral("Annulla Selez."));
    l->addWidget(b.annulla);
    b.pannello->hide();
    return b;
}

QIcon IconaStile(const QWidget *w, QStyle::StandardPixmap icona)
{
    // kept on the style itself, which goes with the application
    QStyle *stile = w->style();
    const QByteArray nome = "curavelIcona" + QByteArray::number(int(icona));
    // A property not yet set gives an invalid variant, so the type test tells it from a stored
    // icon. Even a null icon is stored as a QIcon and not asked for again.
    const QVariant tenuta = stile->property(nome.constData());
    if (tenuta.typeId() == QMetaType::QIcon)
        return tenuta.value<QIcon>();
    const QIcon nuova = stile->standardIcon(icona, nullptr, w);
    stile->setProperty(nome.constData(), QVariant::fromValue(nuova));
    return nuova;
}

namespace {

// The fields' area asks for the room its fields take as they are now, all of
// it: QScrollArea keeps the size it first measured, before a window adds its
// fields, and asks for no more than 24 lines. A window short of room gives it
// less, and the fields scroll.
class AreaCampi : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const int cornice = 2 * frameWidth();
        // Leaves room for the vertical bar even when it is hidden, so its appearing does not
        // squeeze the fields. Fields of 300 by 200 with no frame and a 16 pixel bar ask for 316 by
        // 200.
        return widget()->sizeHint() + QSize(cornice + verticalScrollBar()->sizeHint().width(), cornice);
    }

protected:
    // fields added, shown or hidden: the layouts above ask again, also for
    // the fields a window added before showing them
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // QScrollArea filters its widget's events itself once setWidget has run, so no
        // installEventFilter is needed; the base class must still get the event to resize the
        // contents.
        if (o == widget() && e->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(o, e);
    }
    void showEvent(QShowEvent *e) override
    {
        QScrollArea::showEvent(e);
        updateGeometry();
    }
};

} // namespace

QWidget *CampiScorrevoli(QWidget *parent, const QString &nome, QLayout *campi)
{
    auto *area = new AreaCampi(parent);
    area->setObjectName(nome);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *contenuto = new QWidget(area);
    contenuto->setObjectName(nome + QStringLiteral("Contenuto"));
    campi->setContentsMargins(0, 0, 0, 0);
    // The layout is in place before setWidget, as QScrollArea requires, and belongs to contenuto
    // from here on.
    contenuto->setLayout(campi);
    area->setWidget(contenuto);
    return area;
}

// Widens each widget to its size hint, never narrowing, and pushes the later ones right by the
// width added so far, which keeps the gaps. The list must run left to right. If the first is at 0,
// 50 wide and needs 70, a second at 60, 40 wide and large enough, moves to 80 and the answer is
// 120, the row's new right edge. An empty list gives 0.
int AllargaInRiga(const QList<QWidget *> &riga)
{
    int spinta = 0, destra = 0;
    for (QWidget *w : riga) {
        QRect g = w->geometry().translated(spinta, 0);
        // the style's metrics and the inherited font count only once polished
        w->ensurePolished();
        const int serve = w->sizeHint().width();
        if (g.width() < serve) {
            spinta += serve - g.width();
            g.setWidth(serve);
        }
        w->setGeometry(g);
        destra = g.right() + 1;
    }
    return destra;
}

QLabel *Etichetta(QWidget *parent, const QString &nome, const QString &testo)
{
    auto *l = new QLabel(testo, parent);
    l->setObjectName(nome);
    return l;
}

QTimer *TimerDigitazione(QObject *parent, const QString &nome)
{
    auto *t = new QTimer(parent);
    t->setObjectName(nome);
    t->setSingleShot(true);
    // Calling start() again within the 400 ms begins the wait anew, so a timer restarted at each
    // key fires once, after a pause.
    t->setInterval(400);
    return t;
}

QHBoxLayout *RigaOkCancel(QDialog *d, QPushButton *&ok, QPushButton *&cancel, const QString &testoOk,
                          const QString &testoCancel)
{
    auto *riga = new QHBoxLayout;
    ok = Pulsante(d, QStringLiteral("ButtonOk"), testoOk);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel = Pulsante(d, QStringLiteral("ButtonCancel"), testoCancel);
    riga->addStretch();
    riga->addWidget(ok);
    riga->addWidget(cancel);
    // Calls done() directly, so a reject() overridden by the dialog is not run by this button. OK
    // is left unconnected for the caller.
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(mrCancel); });
    return riga;
}

void FinestraFissa(QDialog *d, bool conChiusura)
{
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (conChiusura)
        f |= Qt::WindowCloseButtonHint;
    // Changing the flags hides a window already shown, so this belongs before show(). The dialog
    // must already have its layout, which the next line uses unchecked and which then dictates the
    // size.
    d->setWindowFlags(f);
    d->layout()->setSizeConstraint(QLayout::SetFixedSize);
    TitoloInteroNellaCornice(d);
}

void Avviso(const QString &testo, QWidget *parent) { MessageDlg(testo, TipoMsg::Warning, mbOK, parent); }

bool Conferma(const QString &testo, QWidget *parent)
{
    return MessageDlg(testo, TipoMsg::Confirmation, mbYesNo, parent) == mrYes;
}

bool RifiutaCampo(QWidget *campo, const QString &avviso, QWidget *parent)
{
    // The focus moves first, so the field already has it when the message opens. The answer is
    // always false, for use as the last term of an ||.
    campo->setFocus();
    Avviso(avviso, parent);
    return false;
}

bool CampoRichiesto(QLineEdit *campo, const QString &avviso, QWidget *parent)
{
    return !campo->text().isEmpty() || RifiutaCampo(campo, avviso, parent);
}

bool CampoEsistente(QLineEdit *campo, const std::function<bool(const QString &)> &esiste, const QString &avviso,
                    QWidget *parent)
{
    const QString testo = campo->text();
    // An empty text passes without esiste being called; a field that must also be filled needs
    // CampoRichiesto as well.
    return testo.isEmpty() || esiste(testo) || RifiutaCampo(campo, avviso, parent);
}

bool RifiutaTesto(QLineEdit *campo, const QString &avviso, QWidget *parent)
{
    // Focus first, then the selection: the setFocus() inside RifiutaCampo finds the field already
    // focused and leaves the text selected, ready to be typed over.
    campo->setFocus(Qt::OtherFocusReason);
    campo->selectAll();
    return RifiutaCampo(campo, avviso, parent);
}

// ---------------------------------------------------------------- typed numbers

RegolaNumero RegolaNumero::Colonna(const QString &didascalia, int cifre, int decimali)
{
    RegolaNumero r;
    r.didascalia = didascalia;
    r.decimali = decimali;
    r.massimo = MassimoNumerico(cifre, decimali);
    r.minimo = -r.massimo;
    return r;
}

RegolaNumero RegolaNumero::Percentuale(const QString &didascalia)
{
    RegolaNumero r;
    r.didascalia = didascalia;
    r.massimo = Importo::DaInteri(100);
    return r;
}

RegolaNumero RegolaNumero::Intero(const QString &didascalia, qint64 minimo, qint64 massimo)
{
    RegolaNumero r;
    r.didascalia = didascalia;
    r.decimali = 0;
    r.minimo = Importo::DaInteri(minimo);
    r.massimo = Importo::DaInteri(massimo);
    return r;
}

namespace {

// An end of a range as it is read: thousands grouped, only the decimals it holds.
QString estremo(Importo v)
{
    // Drops one decimal for each power of ten that divides the value. If Decimali is 4, 2.5 is
    // held as 25000, which 10, 100 and 1000 divide but 10000 does not: one decimal is left.
    int decimali = Importo::Decimali;
    for (qint64 passo = 10; decimali > 0 && v.Decimillesimi() % passo == 0; passo *= 10)
        --decimali;
    return v.FormattaMigliaia(decimali);
}

QString esempio(const RegolaNumero &r) { return r.decimali > 0 ? QStringLiteral("1234,50") : QStringLiteral("12"); }

} // namespace

LetturaNumero LeggiNumeroDigitato(const QString &testo, const RegolaNumero &regola)
{
    LetturaNumero l;
    const QString t = testo.trimmed();
    // The three texts go in with a single arg() call, so a "%2" typed by the user is shown as it
    // is and not replaced.
    const auto rifiuto = [&](const QString &motivo) {
        l.avviso = QStringLiteral("Valore \"%1\" non valido per %2: %3").arg(t, regola.didascalia, motivo);
        return l;
    };
    // An empty text that is allowed comes back with neither a warning nor a value, so callers must
    // tell it from zero.
    if (t.isEmpty()) {
        if (!regola.vuotoAmmesso)
            l.avviso = !regola.avvisoNonNumero.isEmpty()
                           ? regola.avvisoNonNumero
                           : QStringLiteral("Specificare un valore per %1: scrivere un numero, per esempio %2")
                                 .arg(regola.didascalia, esempio(regola));
        return l;
    }
    const std::optional<Formati::NumeroLetto> n = FormatiLibreria().LeggiNumero(t);
    if (!n) {
        // The rule's own warning replaces the built one for empty or unreadable text only; too
        // many decimals and values out of range keep theirs.
        if (!regola.avvisoNonNumero.isEmpty()) {
            l.avviso = regola.avvisoNonNumero;
            return l;
        }
        return rifiuto(QStringLiteral("scrivere un numero, per esempio %1").arg(esempio(regola)));
    }
    // the decimals written, trailing zeros apart: "2,50" holds one
    QString decimali = n->decimali;
    while (decimali.endsWith(u'0'))
        decimali.chop(1);
    if (decimali.size() > regola.decimali)
        return rifiuto(regola.decimali == 0 ? QStringLiteral("sono ammessi solo numeri interi")
                       : regola.decimali == 1
                           ? QStringLiteral("è ammesso al massimo un decimale")
                           : QStringLiteral("sono ammessi al massimo %1 decimali").arg(regola.decimali));
    // beyond any amount is beyond the range too
    const std::optional<Importo> v = Importo::DaTesto(t);
    if (!v || *v < regola.minimo || *v > regola.massimo)
        return rifiuto(
            QStringLiteral("sono ammessi valori da %1 a %2").arg(estremo(regola.minimo), estremo(regola.massimo)));
    l.valore = v;
    return l;
}

bool VerificaCampoNumero(QLineEdit *campo, const RegolaNumero &regola, QWidget *parent, std::optional<Importo> *valore)
{
    const LetturaNumero l = LeggiNumeroDigitato(campo->text(), regola);
    if (!l.Valida())
        return RifiutaTesto(campo, l.avviso, parent);
    // Written only after the check has passed, so a refusal leaves the caller's value as it was;
    // an allowed empty text clears it.
    if (valore)
        *valore = l.valore;
    return true;
}

std::function<bool()> ControlloNumero(QLineEdit *campo, RegolaNumero regola)
{
    // The rule is copied into the function but the field is only pointed to, so the function must
    // not be called after the field is gone.
    return [campo, regola = std::move(regola)] { return VerificaCampoNumero(campo, regola, campo->window()); };
}

bool UscitaCodiceFiscale(const QString &codice, bool &avvisoPartitaIva, QWidget *parent)
{
    QString messaggio, comePartitaIva;
    if (codice.isEmpty() || VerificaCodiceFiscale(codice, true, messaggio))
        return true;
    if (!VerificaPartitaIva(codice, comePartitaIva)) {
        MessageDlg(messaggio, TipoMsg::Warning, mbOK, parent);
        return false;
    }
    // The caller keeps the flag between calls. The first exit with a partita iva sets it, warns
    // and answers false; the second, with the flag set, clears it and lets the user leave.
    if (avvisoPartitaIva) {
        avvisoPartitaIva = false;
        return true;
    }
    avvisoPartitaIva = true;
    MessageDlg(QStringLiteral("Attenzione: il codice fiscale è una partita iva (tab per proseguire)"), TipoMsg::Warning,
               mbOK, parent);
    return false;
}

TGruppoRadio::TGruppoRadio(const QString &titolo, const QStringList &voci, QWidget *parent, int colonne)
    : QGroupBox(titolo, parent), gruppo_(new QButtonGroup(this)), colonne_(colonne)
{
    new QGridLayout(this);
    // idClicked comes from the user's clicks, not from setChecked(), so SetItemIndex does not emit
    // Scelta.
    connect(gruppo_, &QButtonGroup::idClicked, this, &TGruppoRadio::Scelta);
    ImpostaVoci(voci);
}

void TGruppoRadio::ImpostaVoci(const QStringList &voci)
{
    // The choice is kept by position, not by text. If item 2 was chosen and only two items come,
    // SetItemIndex finds no button 2 and none is checked.
    const int scelta = ItemIndex();
    for (QAbstractButton *b : gruppo_->buttons()) {
        gruppo_->removeButton(b);
        delete b;
    }
    voci_ = voci;
    auto *g = static_cast<QGridLayout *>(layout());
    for (int i = 0; i < voci.size(); ++i) {
        auto *r = new QRadioButton(voci[i], this);
        r->setObjectName(QStringLiteral("Voce%1").arg(i));
        // The position is the button's id, which is what lets ItemIndex return checkedId(), -1
        // when nothing is chosen.
        gruppo_->addButton(r, i);
        // With 2 columns item 3 goes to row 1, column 1; with none given, all items share one row.
        if (colonne_ > 0)
            g->addWidget(r, i / colonne_, i % colonne_);
        else
            g->addWidget(r, 0, i);
    }
    SetItemIndex(scelta);
}

int TGruppoRadio::ItemIndex() const { return gruppo_->checkedId(); }

void TGruppoRadio::SetItemIndex(int indice)
{
    // An index past the last item changes nothing; a negative one finds no button either and
    // clears the choice below.
    if (QAbstractButton *b = gruppo_->button(indice)) {
        b->setChecked(true);
        return;
    }
    if (indice >= 0)
        return;
    // no item: an exclusive group cannot uncheck its last button
    gruppo_->setExclusive(false);
    for (QAbstractButton *b : gruppo_->buttons())
        b->setChecked(false);
    gruppo_->setExclusive(true);
}

QRadioButton *TGruppoRadio::Voce(int indice) const { return qobject_cast<QRadioButton *>(gruppo_->button(indice)); }

} // namespace curavel
