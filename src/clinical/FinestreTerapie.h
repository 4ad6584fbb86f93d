#pragma once
// The windows of the therapy plans that later work installs: the plan print
// (view, print and the two configurable prints), the fixing and freeing of
// agenda appointments of the lines page and the physiotherapy synthesis.
// Until then a call says that the window is not available and does nothing.
#include <QString>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TDataModuleCuravelF;
class TTerapieForm;

// The plan's print: modo 0 view, 1 direct print, 2 and 3 the configurable prints.
using ApriStampaTerapia = Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, const QString &idTerapia, int modo)>;
// "Fissa appuntamenti" on the plan of the lines page.
using ApriFissaAppuntamenti = Apritore<void(QWidget *owner, TTerapieForm *form)>;
// The freeing of the current line's appointment (tutti: of every line).
using ApriLiberaAppuntamenti = Apritore<void(QWidget *owner, TTerapieForm *form, bool tutti)>;
// The physiotherapy synthesis of the lines page.
using ApriSintesiFisioterapia = Apritore<void(QWidget *owner, TTerapieForm *form)>;

ApriStampaTerapia &StampaTerapia();
ApriFissaAppuntamenti &FissaAppuntamentiTerapia();
ApriLiberaAppuntamenti &LiberaAppuntamentiTerapia();
ApriSintesiFisioterapia &SintesiFisioterapia();

} // namespace curavel
