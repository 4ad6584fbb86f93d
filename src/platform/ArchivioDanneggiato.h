#pragma once
// A damaged archive: the engine's answers that a page of it does not read, and
// what to do. A statement that meets such a page fails with the archive's name
// and the cure in place of the engine's text (IBDatabase.cpp).
#include <QString>

namespace curavel {

class IBError;

// A page of the archive is damaged: of the wrong kind, a bad checksum, garbage
// the engine takes for an encrypted page, its consistency check.
bool ArchivioDanneggiato(const IBError &errore);

// What to do with a damaged archive, said after its name.
QString CuraArchivioDanneggiato();

} // namespace curavel
