#pragma once
// "Associazione prestazioni consigliate": a patient's open recommendations for
// the user's company beside the services of a document (and of its internal
// documents). Recommendations are associated with services automatically
// (same service and professional, not dissociable) or by hand; the
// confirmation marks every associated recommendation as executed by the
// document, all of them or none, in a unit of its own: one another
// workstation associated meanwhile is dropped (said, the list read again)
// and the next confirmation writes the others.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "foundation/FormCuravel.h"
#include "platform/Importo.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace curavel {

class IBQuery;
class TRVMGrid;

class TAssPrestazConsForm : public TFormCuravel {
    Q_OBJECT
public:
    TAssPrestazConsForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idDocumento,
                        int tipoDocumento);
    ~TAssPrestazConsForm() override;

    // One association, until the confirmation writes it.
    struct Associazione {
        qint64 ID = 0;
        QString PrestazConsigliata, MedicoConsigliato, MedicoInserimento, PrestazEsecuzione, MedicoEsecuzione,
            CodiceMedicoEsecuzione;
        std::optional<qint64> Quantita;
        std::optional<Importo> ValoreUnitario, ValoreTotale, Percentuale;
        QString S; // "1" found automatically, "2" made by hand
    };
    std::vector<Associazione> MemTabAss;

    QLabel *LabelPrestazCons, *LabelPrestazFT, *LabelAss;
    TRVMGrid *GridPrestazCons, *GridPrestazFT;
    QTableView *GridAss;
    QPushButton *ButtonAssocia, *ButtonDissocia, *ButtonConferma, *ButtonAnnulla;

    // Rows of the open recommendations (the caller shows the dialog only with some).
    int PrestazioniConsigliate();

    void Inizializzazione();
    void ButtonAssociaClick();
    void ButtonDissociaClick();
    void ButtonConfermaClick();
    void ButtonAnnullaClick();

private:
    IBQuery *QueryPrestazCons, *QueryPrestazFT;
    Associazione dallaCorrente(const QString &s) const;
    void mostraAssociazioni();
    QString idDocumento_;
    int tipo_;
    QDate data_;
    QString numero_, cliente_;
    QStandardItemModel *modelloAss_;
};

} // namespace curavel
