#include "clinical/ApritoriGrafica.h"

#include <QImage>
#include <memory>

#include "clinical/DisDentiForm.h"
#include "clinical/FrameFattureGrafica.h"
#include "clinical/ImageForm.h"
#include "documents/FinestreDocumento.h"
#include "foundation/DisegnoDenti.h"

namespace curavel {

namespace {

std::unique_ptr<GraficaDocumento> graficaDocumento(QWidget *pagina, TDataModuleCuravelF **dm, int tipo)
{
    return std::make_unique<TFrameFattureGrafica>(pagina, dm, tipo);
}

// The request's layout values are, in order, the tooth's length, the crown's
// diameter, the layout, one tooth alone and the numbers.
void disegnaDenti(QImage &immagine, const RichiestaDisegnoDenti &r)
{
    QImage *cella = &immagine;
    TDisDentiForm chart(QString(), &cella, r.modo);
    chart.DisegnaDenti(r.denti, r.simboli, ColoriDenti::DaNumero(r.colore), r.sinistra, r.alto, r.passo, r.scala != 0,
                       r.flag != 0, nullptr);
}

} // namespace

void InstallaApritoriGrafica()
{
    GraficaDocumentoForm() = graficaDocumento;
    DisegnatoreDenti() = disegnaDenti;
}

} // namespace curavel
