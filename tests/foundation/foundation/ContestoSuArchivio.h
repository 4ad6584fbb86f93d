#pragma once
// A context object of one user on the installation's main archive, as a
// workstation opens it: for the tests that play several users.
#include <gtest/gtest.h>
#include <memory>

#include "Installazione.h"
#include "foundation/TabXForm.h"

namespace curavel::test {

class ContestiSuArchivio : public ConCopione {
protected:
    Installazione inst;
    std::unique_ptr<TTabXForm> contesto(int utente)
    {
        auto t = std::make_unique<TTabXForm>(nullptr, 0);
        t->SetUserPerNum(utente);
        t->Inserisci("PLX", ChiaveContesto::Archivio, "", inst.archivio, "", "", "", "", QString::number(utente));
        EXPECT_TRUE(t->ConnettiDatabase1(ChiaveContesto::Archivio));
        return t;
    }
};

} // namespace curavel::test
