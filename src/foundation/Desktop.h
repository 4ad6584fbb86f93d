#pragma once
// How the program's windows behave on the desktop: the screen a window lands
// on, where a dialog centres, and Tab from control to control.
#include <QMargins>

class QScreen;
class QWidget;

namespace curavel {

// The screen a top-level window lands on: the one that holds most of its
// frame, the primary one when it lands on none.
QScreen *SchermoDi(const QWidget *finestra);

// A dialog centred on the free area of its owner's screen (its own when it
// has no owner).
void CentraSulloSchermo(QWidget *finestra, const QWidget *proprietario);

// CollocaNelloSchermo (FormCuravel.h), with `adattaTitolo` false keeping the
// window's size where it fits rather than widening it to its whole title:
// for a window at the size it was left.
void CollocaNelloSchermo(QWidget *finestra, const QMargins &cornice, bool adattaTitolo);

// Tab and Shift+Tab go from control to control through every grid of the
// program, its plain table views too, never from cell to cell (the arrows
// move among the cells; a cell's open editor still passes Tab to the next
// cell), and out of every multi-line field (a memo takes no typed tab): set
// once for the whole program, by the first window or grid made.
// Kept by the data grid (RVMGrid.cpp).
void TabFraIControlliInOgniGriglia();

} // namespace curavel
