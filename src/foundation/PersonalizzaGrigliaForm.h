#pragma once
// The personalisation dialog of a data grid's stored layout (titles, colours,
// visibility of its columns) and the warning shown before the reset to the base
// look.
#include <QDialog>
#include <functional>

#include "foundation/IstruzioniAggiornamento.h"
#include "platform/IBDatabase.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace curavel {

class TPRVMGridForm : public QDialog {
    Q_OBJECT
public:
    TPRVMGridForm(QWidget *owner, IBDatabase *db, int situazione, int utente, int progetto, const QString &tabella);
    ~TPRVMGridForm() override;

    // Columns of DBGrid1.
    enum { ColNomeCampo, ColNomeColonna, ColColore, ColVisibile, ColPosizione };

    QTableWidget *DBGrid1;
    TAggiornamentoSQL IBUpdateSQL1;
    QPushButton *ButtonCambiaColore, *ButtonColoreDefault, *ButtonAspettoBase, *ButtonChiudi;
    std::function<void()> OnAspettoBase;

    void CaricaGriglia();
    // "Aspetto Base": the rows are about to be rewritten under the dialog.
    void Abbandona();
    void CambiaColore();
    void ColoreDefault();
    void Chiudi();

    void reject() override;

private:
    TransazionePropria *IBTransaction1;
    IBQuery *IBQuery1;
    void scriviRiga(int riga);
    void mostraColore(int riga);
    IBDatabase *db_;
    int situazione_, utente_, progetto_;
    QString tabella_;
    bool caricamento_ = false;
};

class TAvRVMGrForm : public QDialog {
    Q_OBJECT
public:
    explicit TAvRVMGrForm(QWidget *owner = nullptr);
    QLabel *Image1, *Label1;
    QPushButton *OKBtn, *CancelBtn;
    int Esito = 2; // 1 after "OK"
};

} // namespace curavel
