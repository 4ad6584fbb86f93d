#include "agenda/ApritoriAgenda.h"

#include "agenda/DataModuleAgenda.h"
#include "agenda/FtCicloForm.h"
#include "agenda/ProfAppForm.h"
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

// installed when the library loads
[[maybe_unused]] const bool g_apritori = (InstallaApritoriAgenda(), true);

} // namespace

void InstallaApritoriAgenda()
{
    FatturazioneCiclo() = fatturazioneCiclo;
    ProfiloAgendaProfessionista() = profiloAgenda;
    InstallaScrittureAppuntamenti();
    RegistraRiferimentiAgenda();
}

} // namespace curavel
