#pragma once
// The report library's drawing of a project (platform/ProgettoReport.h) on a
// page device: printer, PDF, preview.
#include <QString>
#include <utility>
#include <vector>

#include "platform/ProgettoReport.h"

class QPagedPaintDevice;
class QPrinter;

namespace curavel::plevon {

// Fills the {FIELD} places of a text from a head row.
QString Componi(const QString &testo, const std::vector<std::pair<QString, QString>> &testata);

// Draws the report on the device, page after page; titoloStampa is used when
// the project has no title of its own.
void Disegna(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
             QPagedPaintDevice *dispositivo);

// Without a printer installed: the library's reason, then what the user can do instead.
inline const QString MsgNessunaStampante =
    QStringLiteral("Nessuna stampante predefinita\r\n"
                   "Usare l'anteprima di stampa, oppure stampare su un file PDF.");

// Whether this machine has a printer to print to.
bool StampantePresente();

// The printer of a preview. Without a printer its print is a PDF file, which
// is proposed in the user's documents folder under the title's name rather
// than in the program's working folder.
void PreparaStampanteAnteprima(QPrinter &printer, const QString &titolo);

} // namespace curavel::plevon
