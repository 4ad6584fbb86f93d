// The older installation of the migration's tests, shared with them.
#include "../migrazione/VecchiaInstallazione.cpp"
