#pragma once
// The print of one medical report: the report is copied into two per-user
// print tables (a header row and a rows row), the report library previews,
// prints or designs "Referti1.LST" over them, and the tables are emptied
// again. The tables live from construction to close (or to the caller's
// EliminaTabelle when the form prints without being shown).
#include <QString>

#include "foundation/FormStampa.h"

namespace curavel {

class TStRefertiForm : public TFormStampa {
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

protected:
    void closeEvent(QCloseEvent *e) override;
    bool Popola() override { return PopolaTabelle(); }
    void Svuota() override { SvuotaTabelle(); }
    QString Titolo(Azione azione) override;

private:
    QString codice_;
    bool chiusa_ = false;
};

} // namespace curavel
