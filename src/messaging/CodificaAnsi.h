#pragma once
// Texts that leave the system for the web site and the gateway go as the
// single bytes of the Windows code page 1252, as those services read them.
#include <QByteArray>
#include <QString>

namespace curavel {

// A character the code page lacks becomes "?".
QByteArray TestoWindows1252(const QString &testo);

} // namespace curavel
