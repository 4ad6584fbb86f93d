#pragma once
// "Scadenze di pagamento": the instalments of one document (due date, amount,
// paid) kept in the accounting program's SCADCLI.DB under the document's
// date, number and client. Ok rewrites the document's instalments at once.
#include <QDate>
#include <QDialog>
#include <QString>

#include "platform/Importo.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace curavel {

class TTabXForm;

namespace orlen {

struct DocumentoScadenze {
    QDate data;
    QString numero, cliente, ragioneSociale;
    Importo totale;
};

class TScadPagForm : public QDialog {
    Q_OBJECT
public:
    TScadPagForm(QWidget *owner, TTabXForm *tabX, const DocumentoScadenze &documento);

    QLabel *LabelDocumento;
    QTableWidget *GridRate;
    QPushButton *ButtonNuova, *ButtonElimina, *ButtonOk, *ButtonAnnulla;

    // A new instalment a month after the last one, for what is still to pay.
    void NuovaRata();
    void EliminaRata();
    // Checks every row and rewrites the document's instalments; false after
    // the warning that names the row.
    bool Salva();

private:
    void carica();
    TTabXForm *tabX_;
    DocumentoScadenze doc_;
};

} // namespace orlen
} // namespace curavel
