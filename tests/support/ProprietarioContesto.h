#pragma once
// The context's transactions as their owner holds them, for the tests that
// play the owner: a commit that shows another connection what was written, a
// rollback that gives a fresh snapshot. The code under test gets only the
// handles (IBTransaction *), which cannot end them.
#include <stdexcept>

#include "foundation/TabXForm.h"

namespace curavel {

struct ProprietarioContesto {
    // `tr` is one of the handles of the context that made it.
    static TransazionePropria *Di(IBTransaction *tr)
    {
        const auto *contesto = qobject_cast<const TTabXForm *>(tr->parent());
        TransazionePropria *p = contesto ? contesto->propria(tr) : nullptr;
        if (!p)
            throw std::logic_error("transazione non di un contesto");
        return p;
    }
};

inline TransazionePropria *Propria(IBTransaction *tr) { return ProprietarioContesto::Di(tr); }

} // namespace curavel
