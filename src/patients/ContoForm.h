#pragma once
// The ledger sub-account of a client (or another person) in the accounting
// program's chart of accounts: shows the linked account, or proposes a new
// sub-account under one of the company's client (supplier) accounts, and
// creates it. After mrOk the caller links ContoAssociato.
#include <QDialog>

#include "platform/Paradox.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace curavel {

class TTabXForm;

class TContoForm : public QDialog {
    Q_OBJECT
public:
    TContoForm(QWidget *owner, const QString &codicePersona, const QString &tipoSoggetto, const QString &contoAttuale,
               TTabXForm **rifTabX);

    TTabXForm **RifTabX;
    TTabXForm *TabX() const { return *RifTabX; }

    QString CodicePersona, TipoSoggetto, ContoAssociato;
    TabellaParadox TabPConti;

    QLineEdit *EditPersona;
    QPlainTextEdit *MemoRagSoc;
    QComboBox *ComboMastroConto;
    QLineEdit *EditSottoConto, *EditDescrizione, *EditNatura, *EditDataUltimoAggiornamento;
    QLineEdit *EditProgrDare, *EditProgrAvere, *EditTotaleAPDare, *EditTotaleAPAvere, *EditSaldoAperturaDare,
        *EditSaldoAperturaAvere;
    QPushButton *ButtonMastroConto, *ButtonSottoConto, *ButtonDescrizione, *ButtonOk, *ButtonCancel;

    // The Codice of the chart row shown; empty while a new sub-account is proposed.
    QString CodiceMostrato() const { return codiceMostrato_; }
    void Ok();

private:
    void caricaCombo();
    void mostraConto(const QString &codice);
    void proponiNuovo(const QString &contoAttuale);
    bool esiste(const QString &codice);
    // "impossibile creare": Yes loads the existing account and links it.
    void offriEsistente(const QString &codice);
    // Appends the sub-account; false after the message when it cannot be
    // written (an existing code is offered as such).
    bool crea(const QString &codice);
    bool aggiornaMostrato();

    QString codiceMostrato_;
    QString natura_;
};

} // namespace curavel
