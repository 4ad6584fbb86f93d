/*
 * Builds the icon's path from the program folder and tests the file first, so a missing one leaves
 * the window's current icon.
 */
#include "foundation/IconaCuravel.h"

#include <QFileInfo>
#include <QIcon>
#include <QWidget>

#include "platform/IniFile.h"

namespace curavel {

void CaricaIconaCuravel(QWidget *finestra)
{
    const QString icona = ConSeparatore(CartellaProgramma()) + QStringLiteral("Grafica/CURAVEL.ICO");
    if (QFileInfo::exists(icona))
        finestra->setWindowIcon(QIcon(icona));
}

} // namespace curavel
