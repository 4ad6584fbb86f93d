/*
 * Converts stored colour numbers to QColor and back, and builds and paints the panel that shows
 * one; an invalid colour stands for "none" between the two halves.
 */
#include "foundation/ColoriArchivio.h"

#include <QFrame>
#include <QStyle>

namespace curavel {

QColor ColoreDaValore(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    // The upper bound leaves just the three colour bytes.
    if (!ok || n < 0 || n > 0xFFFFFF)
        return {};
    const unsigned c = unsigned(n);
    // Red is the lowest byte: 255 gives pure red, 16711680 pure blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// An invalid colour gives 0, the same as black.
int ValoreDaColore(const QColor &c) { return c.red() | c.green() << 8 | c.blue() << 16; }

QFrame *PannelloColore(QWidget *parent, const QString &nome)
{
    auto *p = new QFrame(parent);
    p->setObjectName(nome);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setMinimumSize(60, 20);
    // Without this the palette's Window colour would not be painted.
    p->setAutoFillBackground(true);
    return p;
}

void DipingiPannello(QFrame *p, const QColor &c)
{
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, c.isValid() ? c : p->style()->standardPalette().color(QPalette::Button));
    p->setPalette(pal);
}

} // namespace curavel
