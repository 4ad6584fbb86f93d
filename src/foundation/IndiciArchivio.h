#pragma once
// The indexes of the main archive that came after its first schema: the keys
// the linked tables join on (client, professional, appointment), the big
// lists' keys descending (read backwards) and the upper-case forms the
// searches compare. A new archive has them from
// schema/archivio-indici-collegamenti.sql; one made before gets the missing
// ones when it is opened.
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

namespace curavel {

class IBDatabase;

struct IndiceArchivio {
    const char *nome;
    const char *istruzione; // its CREATE INDEX
};

std::span<const IndiceArchivio> IndiciArchivio();

// What the building of the missing indexes tells as it goes: before each
// one (fatti of totale built or found made), and again when another
// workstation is building it and this one waits for it.
struct AvanzamentoIndici {
    int fatti = 0, totale = 0;
    QString nome;
    bool attesa = false;
};
using SegnalaIndici = std::function<void(const AvanzamentoIndici &)>;

// Creates the indexes of IndiciArchivio() the archive lacks, each in a
// transaction of its own; answers the names created. An index another
// workstation is building is waited for (told to `segnala` first), and found
// made. One that cannot be made now (its table missing) waits for a later
// opening: the archive works without it, only slower.
QStringList AssicuraIndiciArchivio(IBDatabase *db, const SegnalaIndici &segnala = {});

// The user told of a build that takes long: a small progress window with a
// line of text and the busy cursor, shown at the first report and gone with
// the last copy of the function. Nothing when there are no windows.
SegnalaIndici AvanzamentoIndiciAVideo();

} // namespace curavel
