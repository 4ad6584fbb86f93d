#pragma once
// A window's context on a fresh installation whose accounting folder holds
// the accounting program's Paradox tables with a few rows; ContabDir is
// written the Windows way, ending with "\".
#include <QHeaderView>
#include <QTableView>
#include <memory>

#include "ContabilitaParadox.h"
#include "Installazione.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestraQuery.h"
#include "platform/Paradox.h"

namespace curavel::test {

class ConContabilita : public ConContesto {
protected:
    std::unique_ptr<ContabilitaParadox> contab;

    void SetUp() override
    {
        TabellaParadox::SetAttesaBlocco(200);
        contab = std::make_unique<ContabilitaParadox>(inst.host + "CONTAB/");
        contab->RigheDiProva();
        inst.Parametro(1, "Directory contabilità", QString(inst.host + "CONTAB/").replace('/', '\\'));
    }
    void TearDown() override
    {
        FinestraQuery() = nullptr;
        ConContesto::TearDown();
    }
    TTabXForm **cella() { return contesto->CellaTabX; }
};

} // namespace curavel::test
