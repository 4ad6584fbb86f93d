#pragma once
// The indexes of the main archive that came after its first schema: the keys
// the linked tables join on (client, professional, appointment), the big
// lists' keys descending (read backwards) and the upper-case forms the
// searches compare. A new archive has them from
// schema/archivio-indici-collegamenti.sql; one made before gets the missing
// ones when it is opened.
#include <QStringList>
#include <span>

namespace curavel {

class IBDatabase;

struct IndiceArchivio {
    const char *nome;
    const char *istruzione; // its CREATE INDEX
};

std::span<const IndiceArchivio> IndiciArchivio();

// Creates the indexes of IndiciArchivio() the archive lacks, each in a
// transaction of its own; answers the names created. One that cannot be made
// now (its table missing, or in use by another workstation) waits for a later
// opening: the archive works without it, only slower.
QStringList AssicuraIndiciArchivio(IBDatabase *db);

} // namespace curavel
