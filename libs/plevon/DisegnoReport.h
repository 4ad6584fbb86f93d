#pragma once
// The report library's drawing of a project (platform/ProgettoReport.h) on a
// page device: printer, PDF, preview.
#include <QString>
#include <utility>
#include <vector>

#include "platform/ProgettoReport.h"

class QPagedPaintDevice;

namespace curavel::plevon {

// Fills the {FIELD} places of a text from a head row.
QString Componi(const QString &testo, const std::vector<std::pair<QString, QString>> &testata);

// Draws the report on the device, page after page; titoloStampa is used when
// the project has no title of its own.
void Disegna(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
             QPagedPaintDevice *dispositivo);

} // namespace curavel::plevon
