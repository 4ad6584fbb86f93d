#pragma once
// The engine's lock folder, as the start prepares it (ImpostaAmbienteFirebird,
// PreparaCartellaBlocchi): made when missing and usable by this account.
#include <QString>
#include <functional>

namespace curavel {

// Empty when the folder `cartella` is usable, else why not, telling nobody:
// it cannot be made or written, or the engine's file fb_init in it is
// another account's and closed to this one. installazione, when given, is
// the folder of libCuravelF.so whose own lock folder this is (no
// FIREBIRD_LOCK in the session): made open to every account (sticky, as
// /tmp), and refused to root (the files root's engine leaves would shut the
// staff out), whether user/dati.ini there names a server or not.
QString PreparaBlocchi(const QString &cartella, const QString &installazione);

// How a refused lock folder is told when the start prepares it: the dialogs
// service installs its error box when the library loads (Dialoghi.cpp),
// which answers false while the program has no windows yet. Without it, or
// when it answers false, the text goes to the error output.
std::function<bool(const QString &testo)> &AvvisoCartellaBlocchi();

} // namespace curavel
