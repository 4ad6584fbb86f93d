// Three workstations (processes) inserting invoices of one table at the same
// moment in process, a fourth killed in the middle of its insertion: every
// insertion succeeds, the numbers run on without a gap or a repetition.
#include "Documenti.h"

using namespace curavel::test;

TEST(DueProcessi, NessunDocumentoPersoNessunNumeroDoppio)
{
    Installazione inst;
    ProvaNumerazioneConcorrente(inst, 150, QString(), LeggiRighe);
}
