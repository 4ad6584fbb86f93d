/*
 * Connects three agenda windows to function slots that code below the agenda can call without
 * knowing those windows. A static initialiser runs InstallaApritoriAgenda, which assigns the
 * openers and then calls the two functions that set up the appointment writes and the agenda's
 * references. Each opener builds its window on the stack and runs it modally.
 */
#include "agenda/ApritoriAgenda.h"

#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/FtCicloForm.h"
#include "agenda/ProfAppForm.h"
#include "clinical/SintesiFisio.h"
#include "foundation/EditData.h"
#include "foundation/FatturazioneAgenda.h"
#include "foundation/FinestreRegistri.h"
#include "platform/Dialoghi.h"

namespace curavel {

namespace {

void fatturazioneCiclo(QWidget *owner, TDataModuleCuravelF **dm, const QDate &data, const QString &cliente)
{
    TFtCicloForm f(owner, dm, data, cliente);
    ExecModal(&f);
}

void profiloAgenda(QWidget *owner, TDataModuleCuravelF **dm, const QString &codiceProfessionista)
{
    TProfAppForm profili(owner, dm);
    profili.ApriDaProfess(codiceProfessionista);
    ExecModal(&profili);
}

bool selezioneRangeDate(QWidget *owner, QDate &inizio, QDate &fine)
{
    // inizio and fine seed the two date fields and are overwritten only after OK, so a cancel
    // leaves the caller's range as it was.
    TSelData2Form d(owner);
    d.EditGiornoInizio->setDate(inizio);
    d.EditGiornoFine->setDate(fine);
    if (ExecModal(&d) != mrOk)
        return false;
    inizio = d.EditGiornoInizio->date();
    fine = d.EditGiornoFine->date();
    return true;
}

// installed when the library loads
[[maybe_unused]] const bool g_apritori = (InstallaApritoriAgenda(), true);

} // namespace

void InstallaApritoriAgenda()
{
    FatturazioneCiclo() = fatturazioneCiclo;
    ProfiloAgendaProfessionista() = profiloAgenda;
    SelezioneRangeDate() = selezioneRangeDate;
    InstallaScrittureAppuntamenti();
    RegistraRiferimentiAgenda();
}

} // namespace curavel
