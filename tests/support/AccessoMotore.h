#pragma once
// The engine's objects behind the database layer, for the tests that ask the
// engine itself (a statement's plan). The code under test cannot reach them.
#include "platform/IBDatabase.h"

namespace curavel {

struct AccessoMotore {
    static Firebird::IAttachment *Attacco(const IBDatabase &db) { return db.Attachment(); }
    static Firebird::ITransaction *Transazione(const IBTransaction &tr) { return tr.Handle(); }
};

} // namespace curavel
