#pragma once
// The print of one medical report: the report is copied into two per-user
// print tables (a header row and a rows row), the report library previews,
// prints or designs "Referti1.LST" over them, and the tables are emptied
// again. The tables live from construction to close (or to the caller's
// EliminaTabelle when the form prints without being shown).
#include <QString>

#include "foundation/FormCuravel.h"

class QPushButton;

namespace curavel {

class IBQuery;
class IBTransaction;

class TStRefertiForm : public TFormCuravel {
    Q_OBJECT
public:
    TStRefertiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceReferto);
    ~TStRefertiForm() override;

    void Inizializzazione();
    void CaricaIcona();
    bool EliminaTabelle();
    void CreaTabelle();
    bool PopolaTabelle();
    void SvuotaTabelle();

    enum Azione { Anteprima, Stampa, StampaMultiOpz, Edita };

    const QString &TabellaTestate() const { return tabellaTestate_; }
    const QString &TabellaRighe() const { return tabellaRighe_; }
    const QString &ProgettoReport() const { return progetto_; }

    QPushButton *ButtonAnteprima, *ButtonStampa, *ButtonStampaMultiOpz, *ButtonEdita, *ButtonMailConPdf, *ButtonChiudi;
    IBTransaction *Transazione2;
    IBQuery *QueryAux1, *QueryAux2;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void esegui(Azione azione);

    QString codice_;
    QString tabellaTestate_, tabellaRighe_, progetto_;
    bool chiusa_ = false;
};

} // namespace curavel
