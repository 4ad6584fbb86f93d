#pragma once
// TRBPrestazForm ("Ricerche Prestazioni"): the modal search over the
// clinical-chart program's service catalogue, by group: the groups' grid
// above the services of the current group, the criteria, and a preview of the
// current service's treatment symbol on tooth 11. The caller reads the chosen
// service's CODICE after an OK.
#include <QImage>

#include "foundation/FormCuravel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace curavel {

class IBQuery;
class TDataModuleBrimo;
class TEditData;
class TRVMGrid;

class TRBPrestazForm : public TFormCuravel {
    Q_OBJECT
public:
    TRBPrestazForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TRBPrestazForm() override;

    // The clinical-chart link's own data module, freed with the window.
    TDataModuleBrimo *DataModuleBrimo() const { return brimo_; }
    // The current service's code (QueryBPrestaz's CODICE), empty without one.
    QString CodiceScelto() const;

    void Inizializzazione();
    void CaricaIcona();
    // "Attiva Selez.": both lists again with the criteria.
    void AttivaSelezione();
    void AnnullaSelezione();

    TRVMGrid *GridGruppi, *GridBPrestaz;
    QLineEdit *EditCodice, *EditNomePrestaz, *EditGruppo;
    TEditData *EditUltimoAgg;
    QPushButton *ButtonCodice, *ButtonNomePrestaz, *ButtonGruppo, *ButtonUltimoAgg;
    // the current service and group
    QLineEdit *EditCodice2, *EditNomePrestaz2, *EditGruppo2, *EditUltimoAgg2, *EditGRPrest;
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;
    QLabel *ImageSimbolo, *LabelGruppi, *LabelPrestazioni;
    QTimer *TimerGRPrest;

    // The preview as drawn now.
    const QImage &Anteprima() const { return anteprima_; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    IBQuery *QueryGruppi, *QueryBPrestaz;
    void gruppoCorrente();
    void servizioCorrente();
    void anteprima();
    void salvaAspetti();

    TDataModuleBrimo *brimo_ = nullptr;
    QImage anteprima_;
    QImage *cellaAnteprima_ = &anteprima_;
};

} // namespace curavel
