/*
 * Lets the operator pick one of 24 dental symbols from a grid of buttons, each with a small
 * drawing made in code. The table SimboliDentali drives everything: its codes name the buttons and
 * select the drawings, its descriptions feed the tooltips and the confirmation. A click leads to
 * scegli, which stores the code and closes with mrOk only after the operator confirms.
 */
#include "registries/SimboloForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "platform/Dialoghi.h"

namespace curavel {

// The order here is the order on screen, eight to a row. The constructor's loop repeats the count
// 24, so the two must change together, and a new code also needs its own branch in disegnoSimbolo
// to get a symbol.
const SimboloDentale SimboliDentali[24] = {
    {"C1", "Cervicale 1"},        {"C2", "Cervicale 2"}, {"C3", "Cervicale 3"},        {"C4", "Cervicale 4"},
    {"P1", "Prossimo 1"},         {"P2", "Prossimo 2"},  {"P3", "Prossimo 3"},         {"P4", "Prossimo 4"},
    {"OC", "Occlusale"},          {"ES", "Estrazione"},  {"CF", "Corona fissa"},       {"RX", "Radiografia"},
    {"CP", "Corona provvisoria"}, {"PE", "Perno"},       {"TC", "Tenere controllato"}, {"CA", "Canalare"},
    {"IM", "Impianto"},           {"CH", "Chirurgia"},   {"AP", "Apilectomia"},        {"PF", "Protesi fissa"},
    {"PM", "Protesi mobile"},     {"CE", "Cerchio"},     {"PD", "Punto di domanda"},   {"PG", "Prestazione generica"},
};

namespace {

// A tooth seen from the front (crown above, root below) with the symbol on it.
QPixmap disegnoSimbolo(const QString &codice)
{
    // The pixmap is as large as the icon size set on the buttons, 52 by 56, so it needs no
    // scaling. All coordinates below are in its pixels.
    QPixmap p(52, 56);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QRectF corona(12, 4, 28, 22);
    QPainterPath dente;
    dente.addRoundedRect(corona, 6, 6);
    // The root starts at y 26, where the crown ends (4 + 22). It is left open at the top, since
    // the crown's lower edge already closes it.
    dente.moveTo(16, 26);
    dente.lineTo(22, 52);
    dente.lineTo(30, 52);
    dente.lineTo(36, 26);
    g.setPen(QPen(Qt::gray, 1));
    g.drawPath(dente);
    const QColor rosso(255, 0, 0);
    g.setPen(QPen(rosso, 2));
    g.setBrush(Qt::NoBrush);
    const QString tipo = codice.left(1);
    // toInt gives 0 when the rest is not a number, so CF or PE fail the range test and go on to
    // their own branches, although they begin with C or P.
    const int n = codice.mid(1).toInt();
    if (tipo == "C" && n >= 1 && n <= 4) {
        // cervical: a band near the neck, on the quarter the number names
        const QRectF quarto(12 + (n - 1) * 7, 20, 7, 6);
        g.fillRect(quarto, rosso);
    } else if (tipo == "P" && n >= 1 && n <= 4) {
        // proximal: one side of the crown
        const bool sinistra = n % 2 == 1;
        const qreal y = n <= 2 ? 6 : 15;
        g.fillRect(QRectF(sinistra ? 12 : 34, y, 6, 9), rosso);
    } else if (codice == "OC") {
        g.fillRect(QRectF(18, 4, 16, 5), rosso);
    } else if (codice == "ES") {
        g.drawLine(QPointF(8, 4), QPointF(44, 52));
        g.drawLine(QPointF(44, 4), QPointF(8, 52));
    } else if (codice == "CF" || codice == "CP") {
        // The fixed and the provisional crown share one outline, slightly larger than the tooth's
        // own; only the dashed pen tells them apart.
        if (codice == "CP")
            g.setPen(QPen(rosso, 2, Qt::DashLine));
        g.drawRoundedRect(corona.adjusted(-3, -2, 3, 2), 6, 6);
    } else if (codice == "RX") {
        g.setFont(QFont(QStringLiteral("Sans"), 9, QFont::Bold));
        g.drawText(QRectF(0, 28, 52, 20), Qt::AlignCenter, QStringLiteral("RX"));
    } else if (codice == "PE") {
        g.drawLine(QPointF(26, 12), QPointF(26, 46));
    } else if (codice == "TC") {
        g.drawEllipse(QRectF(20, 8, 12, 12));
        g.drawPoint(QPointF(26, 14));
    } else if (codice == "CA") {
        g.drawLine(QPointF(24, 26), QPointF(24, 50));
        g.drawLine(QPointF(28, 26), QPointF(28, 50));
    } else if (codice == "IM") {
        for (int y = 30; y <= 48; y += 6)
            g.drawLine(QPointF(20, y), QPointF(32, y));
        g.drawLine(QPointF(26, 28), QPointF(26, 52));
    } else if (codice == "CH") {
        // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock. From 0
        // for 180 * 16 this is the upper half of the ellipse; PM below starts at 180 * 16 and so
        // draws the lower half.
        g.drawArc(QRectF(10, 34, 32, 16), 0, 180 * 16);
    } else if (codice == "AP") {
        g.drawEllipse(QRectF(21, 46, 10, 8));
    } else if (codice == "PF") {
        g.drawLine(QPointF(2, 6), QPointF(50, 6));
        g.drawRoundedRect(corona, 6, 6);
    } else if (codice == "PM") {
        g.drawLine(QPointF(2, 6), QPointF(50, 6));
        g.drawArc(QRectF(6, 2, 40, 20), 180 * 16, 180 * 16);
    } else if (codice == "CE") {
        g.drawEllipse(QRectF(6, 2, 40, 52));
    } else if (codice == "PD") {
        g.setFont(QFont(QStringLiteral("Sans"), 16, QFont::Bold));
        g.drawText(QRectF(0, 0, 52, 30), Qt::AlignCenter, QStringLiteral("?"));
    } else if (codice == "PG") {
        g.setBrush(rosso);
        g.drawEllipse(QRectF(22, 11, 8, 8));
    }
    // A code that matches no branch gives the plain tooth rather than an error.
    return p;
}

} // namespace

TSimboloForm::TSimboloForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SimboloForm"));
    setWindowTitle(QStringLiteral("Selezione del simbolo"));
    auto *v = new QVBoxLayout(this);
    auto *griglia = new QGridLayout;
    griglia->setSpacing(2);
    for (int i = 0; i < 24; ++i) {
        const QString codice = QString::fromLatin1(SimboliDentali[i].codice);
        auto *b = new QPushButton(codice, this);
        // This object name is what Pulsante searches for, so the prefix must stay the same in both
        // places.
        b->setObjectName("Button" + codice);
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter
        // could click a symbol by accident.
        b->setAutoDefault(false);
        b->setFixedSize(71, 91);
        b->setIcon(QIcon(disegnoSimbolo(codice)));
        b->setIconSize(QSize(52, 56));
        b->setToolTip(QString::fromUtf8(SimboliDentali[i].significato));
        // Division gives the row and remainder the column: CF, at index 10, goes to row 1, column
        // 2.
        griglia->addWidget(b, i / 8, i % 8);
        Collega(b, &QPushButton::clicked, this, [this, i] { scegli(i); });
    }
    v->addLayout(griglia);
    auto *basso = new QHBoxLayout;
    basso->addStretch(1);
    ButtonAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    ButtonAnnulla->setAutoDefault(false);
    ButtonAnnulla->setFixedSize(71, 28);
    basso->addWidget(ButtonAnnulla);
    v->addLayout(basso);
    // The window keeps the size its layout asks for and cannot be resized.
    v->setSizeConstraint(QLayout::SetFixedSize);
    Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Returns null when no button has that code.
QPushButton *TSimboloForm::Pulsante(const QString &codice) const { return findChild<QPushButton *>("Button" + codice); }

// Refusing the confirmation leaves the dialog open and scelto_ unchanged, so another symbol can be
// tried. The code is stored before done, so it is already in place when the dialog ends with mrOk.
void TSimboloForm::scegli(int indice)
{
    const SimboloDentale &s = SimboliDentali[indice];
    if (MessageDlg("Confermi scelta di " + QString::fromUtf8(s.significato) + "?", TipoMsg::Confirmation, mbOKCancel,
                   this) != mrOk)
        return;
    scelto_ = QString::fromLatin1(s.codice);
    done(mrOk);
}

} // namespace curavel
