#pragma once
// The dental chart's drawing as other windows use it: the standard services
// preview one tooth with a service's symbols. The clinical records install
// the drawer (TDisDentiForm.DisegnaDenti on an image); until they do, the
// preview says that it is not available.
#include <QString>

#include "foundation/Apritore.h"

class QImage;

namespace curavel {

// The teeth (FDI numbers, quadrants, ranges) and their comma-separated
// symbols, drawn on the image in screen mode (0) or printer-page mode (1).
struct RichiestaDisegnoDenti {
    QString denti, simboli;
    int colore = 255;
    int sinistra = 88, alto = 50, passo = 2, scala = 1; // the chart's layout values
    int flag = 0;
    int modo = 0;
};

using DisegnaDenti = Apritore<void(QImage &immagine, const RichiestaDisegnoDenti &richiesta)>;
DisegnaDenti &DisegnatoreDenti();

} // namespace curavel
