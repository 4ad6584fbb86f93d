#pragma once
// The older Vintrel archive named by ArchivioVintrelOld, on the context's
// second connection. It is only opened: a missing file is never laid down as
// an empty archive ("Errore apertura archivio" tells it).
#include "platform/Esito.h"
#include "platform/Paradox.h"

class QString;
class QWidget;

namespace curavel {

class IBDatabase;
class TTabXForm;

bool ApriArchivioVecchio(TTabXForm *tabX, QWidget *parent);

// The checks of both migration windows: an old Paradox table opened into t
// (closed when missing or unreadable), and a table present in an archive
// (false when the archive is not connected or cannot answer). A table that
// cannot be opened fails telling why.
Esito ApriTabellaVecchia(TabellaParadox &t, const QString &cartella, const QString &file);
// The same, t holding only the rows `tieni` keeps, read-only (ApriScelte).
Esito ApriTabellaVecchia(TabellaParadox &t, const QString &cartella, const QString &file, const QStringList &campi,
                         const TabellaParadox::SceltaRighe &tieni);
bool TabellaPresente(IBDatabase *db, const QString &tabella);

} // namespace curavel
