#pragma once
// Picks several services of the standard catalogue at once, for the price
// list of a professional: a double click or F3 chooses a row or gives it up.
#include <QSet>
#include <QString>
#include <QStringList>

#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"

class QLabel;
class QPushButton;
class QTableView;

namespace curavel {

class IBQuery;

// The catalogue as its grid paints it: chosen rows on their own colour.
class TModelloRipGrPr : public TModelloQuery {
public:
    TModelloRipGrPr(const QSet<QString> *scelti, QObject *parent) : TModelloQuery(parent), scelti_(scelti) {}
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    static const QColor ColoreScelta;

private:
    const QSet<QString> *scelti_;
};

class TRipGrPrForm : public TFormCuravel {
    Q_OBJECT
public:
    TRipGrPrForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TRipGrPrForm() override;

    // The chosen codes.
    const QSet<QString> &Scelti() const { return scelti_; }
    // The chosen codes in the catalogue's order (by code); read on mrOk.
    QStringList SceltiInOrdine() const;
    void Inverti(int riga);
    void SelezionaTutto();
    void DeselezionaTutto();
    void Riporta();

    TModelloRipGrPr *SourcePrestStd;
    QTableView *GridPrestStd;
    QLabel *LabelSuggerimento;
    QPushButton *ButtonSelezTutto, *ButtonDeselezTutto, *ButtonRiporta, *ButtonChiudi;

    void done(int esito) override;

protected:
    int SituazioneForm() const override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *QueryPrestStd; // the catalogue, in code order
    QString codiceRiga(int riga) const;
    QSet<QString> scelti_;
};

} // namespace curavel
