#pragma once
// The windows of the therapy plans that later work installs: the plan print
// (view, print and the two configurable prints) and the physiotherapy
// synthesis of the lines page.
// Until then a call says that the window is not available and does nothing.
#include <QString>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TDataModuleCuravelF;
class TTerapieForm;

// The plan's print: modo 0 view, 1 direct print, 2 and 3 the configurable prints.
using ApriStampaTerapia = Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, const QString &idTerapia, int modo)>;
// The physiotherapy synthesis of the lines page.
using ApriSintesiFisioterapia = Apritore<void(QWidget *owner, TTerapieForm *form)>;

ApriStampaTerapia &StampaTerapia();
ApriSintesiFisioterapia &SintesiFisioterapia();

} // namespace curavel
