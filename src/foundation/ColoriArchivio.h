#pragma once
// Colours as the archives store them ($00BBGGRR) and the sunken panel that
// shows one: the colour codes of the agenda and the rooms' standard colour.
#include <QColor>
#include <QString>
#include <QVariant>

class QFrame;
class QWidget;

namespace curavel {

// A stored colour value ($00BBGGRR) as a colour; invalid for an empty or
// unreadable value and for a system colour, which has no colour of its own here.
QColor ColoreDaValore(const QVariant &valore);
// A colour as the stored value.
int ValoreDaColore(const QColor &colore);
// The sunken panel that shows a colour, and the panel in the colour (the
// button face for an invalid one: no colour).
QFrame *PannelloColore(QWidget *parent, const QString &nome);
void DipingiPannello(QFrame *pannello, const QColor &colore);

} // namespace curavel
