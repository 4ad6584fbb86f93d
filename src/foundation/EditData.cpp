#include "foundation/EditData.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>

#include "foundation/KitForm.h"
#include "platform/Formati.h"

namespace curavel {

namespace {

bool cifra(QChar c) { return c >= u'0' && c <= u'9'; }

// A day or a month as the box takes it: two digits, or one and the slash.
bool parteInCifre(const QString &parte)
{
    return parte.size() == 2 && cifra(parte[0]) && (cifra(parte[1]) || parte[1] == u'/');
}

} // namespace

TEditData::TEditData(QWidget *parent) : QLineEdit(parent) {}

int TEditData::NumeroDaTesto(const QString &testo)
{
    int n = 0;
    for (QChar c : testo)
        if (c >= '0' && c <= '9')
            n = n * 10 + (c.unicode() - '0');
    return n;
}

QString TEditData::CompletaData(const QString &testo, int key)
{
    // Editing and moving keys leave the text alone, so that deleting never adds characters back.
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Left || key == Qt::Key_Right ||
        key == Qt::Key_Cancel)
        return testo;
    // A day or month is written in digits: "/1" or "a1" is no day 1, or a
    // slash typed over a refused month would make a month the user never typed.
    switch (testo.size()) {
    case 2: {
        const int giorno = NumeroDaTesto(testo);
        if (!parteInCifre(testo) || giorno < 1 || giorno > 31)
            return QStringLiteral("errore1");
        return (giorno < 10 ? "0" + QString::number(giorno) : testo) + '/';
    }
    case 5: {
        const int mese = NumeroDaTesto(testo.mid(3, 2));
        if (!parteInCifre(testo.mid(3, 2)) || mese < 1 || mese > 12)
            return QStringLiteral("errore2");
        return (mese > 9 ? testo : testo.left(3) + '0' + QString::number(mese)) + '/';
    }
    case 8: {
        if (!cifra(testo[6]) || !cifra(testo[7]))
            return QStringLiteral("errore3");
        const int anno = NumeroDaTesto(testo.mid(6, 2));
        // 19 and 20 may be the start of a four-digit year still being typed.
        if (anno == 19 || anno == 20)
            return testo;
        return testo.left(6) + QString::number(anno >= 50 ? 1900 + anno : 2000 + anno);
    }
    default: return testo;
    }
}

void TEditData::KeyUp(int key, Qt::KeyboardModifiers shift)
{
    // Shortcuts (Ctrl+A, Ctrl+C...) and their modifier keys only select or
    // copy: completing would drop the selection.
    if ((shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) || key == Qt::Key_Control ||
        key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return;
    const QString prima = text();
    const QString r = CompletaData(prima, key);
    // nothing to complete: the caret stays where the user put it, so that a
    // day or month is typed over in the middle of a whole date
    if (r == prima)
        return;
    if (r == QLatin1String("errore1"))
        selectAll();
    else if (r == QLatin1String("errore2"))
        setSelection(3, 3);
    else if (r == QLatin1String("errore3"))
        setSelection(6, 3);
    else {
        if (prima.size() == 8 && r.size() == 10) {
            annoDigitato_ = prima;
            annoCompletato_ = r;
        }
        setText(r);
        setCursorPosition(int(r.size()));
    }
}

void TEditData::keyPressEvent(QKeyEvent *e)
{
    // A slash typed where the box has just put one is that one: "22/12/26"
    // typed in full must not become "22//1" and then a month of 1.
    const QString sep(FormatiLibreria().DateSeparator);
    if (e->text() == sep && !hasSelectedText() && cursorPosition() > 0 && text().mid(cursorPosition() - 1, 1) == sep) {
        e->accept();
        return;
    }
    // A digit typed right after a completed two-digit year goes on the year
    // as typed: "01/01/18" shows 2018, and "1899" typed in full is 1899.
    const bool comando = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!annoCompletato_.isEmpty() && !comando && e->text().size() == 1 && cifra(e->text()[0]) &&
        text() == annoCompletato_ && !hasSelectedText() && cursorPosition() == text().size()) {
        const QString t = annoDigitato_ + e->text();
        annoDigitato_.clear();
        annoCompletato_.clear();
        setText(t);
        setCursorPosition(int(t.size()));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TEditData::focusOutEvent(QFocusEvent *e)
{
    // back in the field later, a digit after the year is typed after it
    annoDigitato_.clear();
    annoCompletato_.clear();
    QLineEdit::focusOutEvent(e);
}

void TEditData::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    KeyUp(e->key(), e->modifiers());
}

TDBEditData::TDBEditData(QWidget *parent) : TEditData(parent) {}

void TDBEditData::SetValore(const QVariant &valore)
{
    if (valore.isNull())
        clear();
    else if (valore.typeId() == QMetaType::QDate || valore.typeId() == QMetaType::QDateTime)
        setText(FormatiLibreria().DateToStr(valore.toDate()));
    else
        setText(valore.toString());
}

QVariant TDBEditData::Valore() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return {};
    if (auto d = FormatiLibreria().StrToDate(t))
        return *d;
    return t;
}

// ---------------------------------------------------------------- TSelettoreData

TSelettoreData::TSelettoreData(QWidget *parent, const QString &nome) : TEditData(parent)
{
    if (!nome.isEmpty())
        setObjectName(nome);
    setDate(QDate::currentDate());
    QAction *apri = addAction(IconaStile(this, QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    apri->setObjectName(QStringLiteral("ApriCalendario"));
    apri->setToolTip(QStringLiteral("Calendario (Alt+Giù)"));
    connect(apri, &QAction::triggered, this, &TSelettoreData::ApriCalendario);
}

QDate TSelettoreData::date() const { return FormatiLibreria().StrToDate(text()).value_or(QDate()); }

void TSelettoreData::setDate(const QDate &d)
{
    if (!d.isValid())
        return;
    setText(FormatiLibreria().DateToStr(d));
    setCursorPosition(int(text().size()));
}

bool TSelettoreData::SpostaGiorni(int giorni)
{
    if (!VerificaDate({this}, window()))
        return false;
    setDate(date().addDays(giorni));
    return true;
}

void TSelettoreData::ApriCalendario()
{
    if (!calendario_) {
        calendario_ = new QCalendarWidget(this);
        calendario_->setObjectName(QStringLiteral("Calendario"));
        calendario_->setWindowFlags(Qt::Popup);
        const auto scelto = [this](QDate d) {
            calendario_->hide();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
        };
        connect(calendario_, &QCalendarWidget::clicked, this, scelto);
        connect(calendario_, &QCalendarWidget::activated, this, scelto);
    }
    const QDate d = date();
    calendario_->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    calendario_->adjustSize();
    calendario_->move(mapToGlobal(QPoint(0, height())));
    calendario_->show();
    calendario_->setFocus(Qt::PopupFocusReason);
}

QCalendarWidget *TSelettoreData::Calendario() const
{
    return calendario_ && calendario_->isVisible() ? calendario_ : nullptr;
}

void TSelettoreData::keyPressEvent(QKeyEvent *e)
{
    const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && m == Qt::AltModifier)) {
        ApriCalendario();
        e->accept();
        return;
    }
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && m == Qt::NoModifier) {
        SpostaGiorni(e->key() == Qt::Key_Up ? 1 : -1);
        e->accept();
        return;
    }
    TEditData::keyPressEvent(e);
}

// ---------------------------------------------------------------- the checks

QString AvvisoDataNonValida(const QString &didascalia)
{
    const QString per = didascalia.isEmpty() ? QString() : QStringLiteral(" per \"%1\"").arg(didascalia);
    return QStringLiteral("Specificare una data valida%1: giorno/mese/anno, per esempio 05/01/2027 o 05/01/27")
        .arg(per);
}

namespace {

// A day after today: what it would be with the year of four digits in the
// century before, the likely meaning of a two-digit year read forward.
QString avvisoDataFutura(const QString &didascalia, const QDate &d)
{
    QDate esempio = d;
    while (esempio > QDate::currentDate())
        esempio = esempio.addYears(-100);
    const QString per = didascalia.isEmpty() ? QString() : QStringLiteral(" per \"%1\"").arg(didascalia);
    return QStringLiteral("Specificare%1 una data non successiva a oggi: %2 è nel futuro; scrivere l'anno con "
                          "quattro cifre, per esempio %3")
        .arg(per, FormatiLibreria().DateToStr(d), FormatiLibreria().DateToStr(esempio));
}

} // namespace

bool VerificaCampoData(QLineEdit *campo, const RegolaData &regola, QWidget *parent)
{
    const QString testo = campo->text().trimmed();
    if (testo.isEmpty() && regola.vuotoAmmesso)
        return true;
    const std::optional<QDate> d = FormatiLibreria().StrToDate(testo);
    QString avviso;
    if (!d)
        avviso = AvvisoDataNonValida(regola.didascalia);
    else if (regola.finoAOggi && *d > QDate::currentDate())
        avviso = avvisoDataFutura(regola.didascalia, *d);
    else
        return true;
    return RifiutaTesto(campo, avviso, parent);
}

bool VerificaDate(std::initializer_list<TSelettoreData *> campi, QWidget *parent)
{
    for (TSelettoreData *c : campi)
        if (c->isEnabled() && !VerificaCampoData(c, {}, parent))
            return false;
    return true;
}

} // namespace curavel
