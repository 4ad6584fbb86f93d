#pragma once
// The medical report made from a document, in the clinical records' window.
// The clinical records install the opener; until they do, the call says that
// the reports are not available and makes nothing.
#include <QString>
#include <functional>

class QWidget;

namespace curavel {

class TDataModuleCuravelF;

// Makes the report of the document (ID and kind) and, when it was made, shows
// the reports window modally on it.
using ApriRefertoDaDocumento =
    std::function<void(QWidget *owner, TDataModuleCuravelF **dm, const QString &idDocumento, int tipo)>;

ApriRefertoDaDocumento &RefertoDaDocumento();
void MostraRefertoDaDocumento(QWidget *owner, TDataModuleCuravelF **dm, const QString &idDocumento, int tipo);

} // namespace curavel
