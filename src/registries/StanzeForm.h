#pragma once
// The practice's rooms (STANZE): number, name, capacity, the letter the agenda
// shows for the room, its colour and whether it is a box. Codes are the
// highest plus one.
#include <QStyledItemDelegate>

#include "foundation/FormRegistro.h"

class QCheckBox;
class QFrame;

namespace curavel {

// The grid's cells: a COLOREST cell in its colour (0, black, stays
// unpainted, as the agenda treats it), every other cell in the window colour.
class TDelegatoStanze : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Invalid for a cell that keeps the window colour.
    QColor Sfondo(const QModelIndex &indice) const;

protected:
    void initStyleOption(QStyleOptionViewItem *opzione, const QModelIndex &indice) const override;
};

class TStanzeForm : public TFormRegistro {
    Q_OBJECT
public:
    TStanzeForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    TRVMGrid *GridStanze;
    // browse frame
    QLineEdit *EditDescrizione1, *EditNumeroMaxPersone1, *EditLettera1;
    QFrame *PanelColore1;
    QCheckBox *CheckBox1;
    // edit frame
    QLineEdit *EditDescrizione2, *EditNumeroMaxPersone2, *EditLettera2;
    QFrame *PanelColore2;
    QCheckBox *CheckBox2;
    QPushButton *ButtonColore;

    // The colour the edit frame will store; invalid: none.
    QColor ColoreScelto() const { return colore_; }

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    void DopoSettaggio(StatoEdit stato) override;

private:
    IBQuery *QueryStanze;
    void scegliColore();
    void impostaColore(const QColor &c);
    QColor colore_;
};

// Starter of ShowStanzeFormX.
void AvviaStanzeForm(int utente, int finestra);

} // namespace curavel
