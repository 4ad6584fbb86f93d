#pragma once
// The dialogs service's font dialog (implemented with the others in
// Dialoghi.cpp): shown through ExecModal, so a test's script answers it as a
// modal window of the given name.
#include <QString>

class QFont;
class QWidget;

namespace curavel {

// True when confirmed; font in and out.
bool ScegliFont(QFont &font, const QString &nome, QWidget *parent = nullptr);

} // namespace curavel
