#pragma once
// The older Vintrel archive named by ArchivioVintrelOld, on the context's
// second connection. It is only opened: a missing file is never laid down as
// an empty archive ("Errore apertura archivio" tells it).
class QWidget;

namespace curavel {

class TTabXForm;

bool ApriArchivioVecchio(TTabXForm *tabX, QWidget *parent);

} // namespace curavel
