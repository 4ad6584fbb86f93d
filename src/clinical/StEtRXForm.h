#pragma once
// The x-ray labels of the agenda's appointments in a date range whose service
// needs one (PETICRX): the operator selects some, then prints their labels
// through the report library, or sends them as study requests to the
// radiology system's worklist.
#include <QDate>
#include <QSet>
#include <QTime>
#include <vector>

#include "foundation/FormCuravel.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace curavel {

class TStEtRXForm : public TFormCuravel {
    Q_OBJECT
public:
    struct Riga {
        QDate Data;
        QString CodicePrestazione, CodiceCliente, CognomeNome, Citta, DescrizionePrestazione;
        QTime OraPrestazione;
        QDate DataNascita;
        QString Sesso;
        int Progressivo = 0;
        int IDScheda = 0;
    };

    TStEtRXForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QDate &data);

    QLineEdit *EditDataIniziale, *EditDataFinale;
    QTableView *GridAnteprima;
    QRadioButton *RadioRettangolari, *RadioCD;
    QCheckBox *CheckEditReport;
    QPushButton *ButtonAnteprima, *ButtonStampa, *ButtonInviaFuji, *ButtonChiudi, *ButtonSelez, *ButtonDeselez;

    std::vector<Riga> TabAnteprima;
    // the Progressivo of the selected rows
    QSet<int> Selezione;

    void CaricaAnteprima();
    void ButtonAnteprimaClick();
    void ButtonStampaClick();
    void ButtonInviaFujiClick();
    void ButtonSelezClick();
    void ButtonDeselezClick();
    // Double click or F3 on the grid's current row.
    void CambiaSelezione();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void mostra();
};

} // namespace curavel
