// Two workstations (two processes) inserting invoices of one table at the
// same moment in process: every document is there and numbered, no number is
// given twice.
#include "Documenti.h"

using namespace curavel::test;

TEST(DueProcessi, NessunDocumentoPersoNessunNumeroDoppio)
{
    Installazione inst;
    ProvaNumerazioneConcorrente(inst, 150, QString(), LeggiRighe);
}
