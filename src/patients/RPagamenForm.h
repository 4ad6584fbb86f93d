#pragma once
// The look-ups of the accounting program's payment terms, banks and legal
// natures: members of the accounting look-up family. After mrOk the caller
// reads the fields of the current row of the window's table.
#include "patients/RicercaContabForm.h"

class QLineEdit;
class QPushButton;

namespace curavel {

class TRPagamenForm : public TRicercaContabForm {
    Q_OBJECT
public:
    TRPagamenForm(QWidget *owner, TTabXForm **rifTabX);
    TabellaParadox *TabPagament;
};

class TRNatGiuForm : public TRicercaContabForm {
    Q_OBJECT
public:
    TRNatGiuForm(QWidget *owner, TTabXForm **rifTabX);
    TabellaParadox *TabNatGiu;
};

// The bank look-up: besides code, account and description, the search by ABI and CAB.
class TRBancaForm : public TRicercaContabForm {
    Q_OBJECT
public:
    TRBancaForm(QWidget *owner, TTabXForm **rifTabX);
    TabellaParadox *TabBanche;
    QPushButton *ButtonAbiCab;

    // The bank table's secondary indexes.
    static const QStringList IndiceConto, IndiceDescrizione, IndiceAbiCab;
    // A code of the ABI/CAB key: cut or blank-padded on the left to 5
    // characters, every blank a "0"; empty stays empty.
    static QString ParteAbiCab(const QString &valore);

    void CercaAbiCab();
};

} // namespace curavel
