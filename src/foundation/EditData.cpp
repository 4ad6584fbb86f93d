#include "foundation/EditData.h"

#include <QKeyEvent>

#include "platform/Formati.h"

namespace curavel {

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
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Left || key == Qt::Key_Right
        || key == Qt::Key_Cancel)
        return testo;
    switch (testo.size()) {
    case 2: {
        const int giorno = NumeroDaTesto(testo);
        if (giorno < 1 || giorno > 31)
            return QStringLiteral("errore1");
        return (giorno < 10 ? "0" + QString::number(giorno) : testo) + '/';
    }
    case 5: {
        const int mese = NumeroDaTesto(testo.mid(3, 2));
        if (mese < 1 || mese > 12)
            return QStringLiteral("errore2");
        return (mese > 9 ? testo : testo.left(3) + '0' + QString::number(mese)) + '/';
    }
    case 8: {
        const auto anno = FormatiLibreria().StrToInt(testo.mid(6, 2));
        if (!anno)
            return QStringLiteral("errore3");
        // 19 and 20 may be the start of a four-digit year still being typed.
        if (*anno == 19 || *anno == 20)
            return testo;
        return testo.left(6) + QString::number(*anno >= 50 ? 1900 + *anno : 2000 + *anno);
    }
    default:
        return testo;
    }
}

void TEditData::KeyUp(int key, Qt::KeyboardModifiers shift)
{
    // Shortcuts (Ctrl+A, Ctrl+C...) and their modifier keys only select or
    // copy: completing would drop the selection.
    if ((shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) || key == Qt::Key_Control
        || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return;
    const QString r = CompletaData(text(), key);
    if (r == text() && hasSelectedText())
        return;
    if (r == QLatin1String("errore1"))
        selectAll();
    else if (r == QLatin1String("errore2"))
        setSelection(3, 3);
    else if (r == QLatin1String("errore3"))
        setSelection(6, 3);
    else {
        setText(r);
        setCursorPosition(int(r.size()));
    }
}

void TEditData::keyPressEvent(QKeyEvent *e)
{
    // A slash typed where the box has just put one is that one: "22/12/26"
    // typed in full must not become "22//1" and then a month of 1.
    const QString sep(FormatiLibreria().DateSeparator);
    if (e->text() == sep && !hasSelectedText() && cursorPosition() > 0
        && text().mid(cursorPosition() - 1, 1) == sep) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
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

} // namespace curavel
