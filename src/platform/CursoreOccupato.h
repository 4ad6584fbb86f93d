#pragma once
// The busy cursor, which the dialogs service keeps (Dialoghi.cpp): shown
// while one of these lives (the command wrapper holds one for each command,
// the database layer for each wait on a worker), on the application's thread
// only, lifted while the dialogs service waits for the user (AttesaUtente).
// Not a dialog: the data layer may hold one.

namespace curavel {

class CursoreOccupato {
public:
    CursoreOccupato();
    ~CursoreOccupato();
    CursoreOccupato(const CursoreOccupato &) = delete;
    CursoreOccupato &operator=(const CursoreOccupato &) = delete;
    // Whether the busy cursor shows now.
    static bool Mostrato();

private:
    bool attivo_;
};

} // namespace curavel
