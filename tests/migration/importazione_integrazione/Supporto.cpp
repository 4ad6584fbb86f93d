// The older installation of the migration's tests, shared with them.
#include "../importazione_tabelle/VecchiaInstallazione.cpp"
