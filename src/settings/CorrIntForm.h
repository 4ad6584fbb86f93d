#pragma once
// "Correzione interne senza professionisti": gives the internal documents the
// check collected their professional, all those whose service exactly one
// professional offers at once, or one at a time by choosing among the
// professionals who offer its service. A row shows "3" only once its update
// is committed.
#include <QAbstractTableModel>

#include "foundation/FormCuravel.h"

class QPushButton;
class QTableView;

namespace curavel {

class GuardiaScrittura;
struct RigaInterna;
struct TMemTabInterne;

// The grid's view of the internal documents: every field under its own name,
// each row filled by its state.
class TModelloInterne : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModelloInterne(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void Imposta(TMemTabInterne *tabella);
    void Aggiorna();
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

private:
    TMemTabInterne *tabella_ = nullptr;
};

class TCorrIntForm : public TFormCuravel {
    Q_OBJECT
public:
    TCorrIntForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QTableView *GridInt;
    QPushButton *ButtonCorrAuto, *ButtonCorrManu, *ButtonChiudi;

    // Binds the window to the check's table.
    void SourceInt(TMemTabInterne *tabella);

    void ButtonCorrAutoClick();
    void ButtonCorrManuClick();

private:
    TMemTabInterne *tabella_ = nullptr;
    TModelloInterne *modello_;
    // The update of one internal document, by its own key; false (after the
    // message, with the caller's write rolled back) when it fails.
    bool correggi(const RigaInterna &riga, const QString &professionista, GuardiaScrittura &scrittura);
    RigaInterna *rigaCorrente();
};

} // namespace curavel
