#pragma once
// Windows that the document form opens and later areas build: the medical
// report made from a document (clinical records), the recommended services
// of a document, the link of an invoice to a therapy plan and the dental
// chart of an estimate. Those areas install the openers; until they do, each
// call says that its window is not available and does nothing.
#include <QString>
#include <functional>
#include <memory>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TDataModuleCuravelF;
class TFattureForm;

// A window on one document (ID and kind).
using ApriFinestraDocumento =
    Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, const QString &idDocumento, int tipo)>;

// Makes the report of the document and, when it was made, shows the reports window on it.
ApriFinestraDocumento &RefertoDaDocumento();
// The client's recommended services for the document, shown when there are any.
ApriFinestraDocumento &PrestazioniConsigliateDocumento();
// The invoice's link to the client's closed therapy plan.
ApriFinestraDocumento &PianoTerapieDocumento();

// "Ritorna" of the browse frame: the current estimate accepted into the
// clinical chart.
using ApriRitornaBrimo = Apritore<void(TFattureForm *form)>;
ApriRitornaBrimo &RitornaPreventivoBrimo();

// The dental chart of a document on the document form's "Grafica" page.
class GraficaDocumento {
public:
    virtual ~GraficaDocumento() = default;
    // The frame, put on the page by the form.
    virtual QWidget *Frame() = 0;
    // Shows the document: read-only with the reason in its label, no service
    // selected, the chart drawn, the third price level chosen.
    virtual void Carica(const QString &idDocumento, bool solaLettura, const QString &motivo) = 0;
    // Ends a pending edit before the page is left.
    virtual void Concludi() = 0;
    virtual void AbilitaControlli(bool valore) = 0;
    // Its "Main" and "Testo" buttons, handled by the form.
    std::function<void()> Main, Testo;
};
using ApriGraficaDocumento =
    Apritore<std::unique_ptr<GraficaDocumento>(QWidget *pagina, TDataModuleCuravelF **dm, int tipo)>;
// Made once per document form, when installed.
ApriGraficaDocumento &GraficaDocumentoForm();

} // namespace curavel
