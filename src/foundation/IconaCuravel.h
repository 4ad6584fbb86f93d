#pragma once
// The system's icon, "Grafica/CURAVEL.ICO" of the program's folder, on a
// window; nothing when the file is missing.
class QWidget;

namespace curavel {

void CaricaIconaCuravel(QWidget *finestra);

} // namespace curavel
