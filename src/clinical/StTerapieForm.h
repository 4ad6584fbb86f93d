#pragma once
// The print of one therapy plan: the plan and its lines are copied into two
// per-user print tables in one of three layouts, and the report library
// previews, prints or designs the report over them. The tables live from
// construction to close (or to the caller's EliminaTabelle when the form
// prints without being shown) and are empty between actions.
#include <QString>
#include <QVariant>
#include <functional>

#include "foundation/FormStampa.h"

class QLabel;
class QSpinBox;

namespace curavel {

class IBTransaction;

class TStTerapieForm : public TFormStampa {
    Q_OBJECT
public:
    TStTerapieForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idTerapia);
    ~TStTerapieForm() override;

    QSpinBox *EditInterspazio;
    QLabel *LabelInterspazio;

    // 0 "Terapie.LST", layout A; 1 the project of ReportStampa2Terapie,
    // layout B or A by date; 2 the project of ReportStampa3Terapie, layout C.
    void SettaModalitaStampa(int modo);
    int ModalitaStampa() const { return modo_; }

    void Inizializzazione();
    bool EliminaTabelle();
    bool CreaTabelle();
    bool PopolaTabelleA();
    bool PopolaTabelleB();
    bool PopolaTabelleC();
    bool SvuotaTabelle();
    void ButtonAnteprimaClick();
    void ButtonStampaClick();
    void ButtonStampaMultiOpzClick();
    void ButtonEditaClick();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool Popola() override;
    void Svuota() override { SvuotaTabelle(); }
    QString Titolo(Azione) override { return QStringLiteral("Stampa terapie"); }

private:
    bool layoutB() const;
    bool riversa(const std::function<void(IBTransaction *)> &corpo);

    QString id_;
    int modo_ = 0;
    bool chiusa_ = false;
};

} // namespace curavel
