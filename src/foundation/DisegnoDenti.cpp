/*
 * Keeps one program-wide drawer; while it is empty, drawing returns false and leaves the image
 * untouched.
 */
#include "foundation/DisegnoDenti.h"

#include <QImage>

namespace curavel {

DisegnaDenti &DisegnatoreDenti()
{
    static DisegnaDenti f;
    return f;
}

bool DisegnaDentiSuImmagine(QImage &immagine, const RichiestaDisegnoDenti &richiesta)
{
    if (!DisegnatoreDenti())
        return false;
    DisegnatoreDenti()(immagine, richiesta);
    return true;
}

} // namespace curavel
