#pragma once
// "Regolarizzazione clienti Brimo": compares every client of the
// clinical-chart program with the practice's client of the same code, lists
// the missing and differing ones and writes the selected ones, all together
// or none.
#include <QStyledItemDelegate>
#include <memory>

#include "foundation/FormCuravel.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace curavel {

class TabellaParadox;

// The preview's rows: selected ones on yellow, the others on the window colour.
class TDelegatoAnteprima : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *opzione, const QModelIndex &indice) const override;
};

class TRegBrimoForm : public TFormCuravel {
    Q_OBJECT
public:
    // Columns of the preview.
    enum { ColCodice, ColRagSoc, ColStatus, ColIrregolarita, ColS };

    TRegBrimoForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TRegBrimoForm() override;

    void Inizializzazione();
    void CalcolaAnteprima();
    bool RegolarizzaAnomalie();
    void SelezionaDeseleziona();
    void SelezionaDeselezionaTutto(bool seleziona);
    void ButtonTrovaAnomalieClick();
    void ButtonRegolarizzaAnomalieClick();

    QLabel *LabelTotaleBrimo, *LabelTotaleIrregolari;
    QPushButton *ButtonTrovaAnomalie, *ButtonRegolarizzaAnomalie;
    QPushButton *ButtonSelezionaTutto, *ButtonDeselezionaTutto, *ButtonChiudi;
    QStandardItemModel *TabAnteprima;
    QTableView *GridAnteprima;
    std::unique_ptr<TabellaParadox> TabBrimo;

protected:
    int SituazioneForm() const override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void aggiungiRiga(const QString &codice, const QString &ragSoc, const QString &status, const QString &irregolarita);
    void posiziona(int riga);
};

// Starter of ShowRegBrimoFormX.
void AvviaRegBrimoForm(int utente, int finestra);

} // namespace curavel
