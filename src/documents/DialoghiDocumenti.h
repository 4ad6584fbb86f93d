#pragma once
// The small modal dialogs of the document windows: a document's new date and
// number, the search of a classification code, the professional of the
// professionals' invoices window and the VAT mode of a custom document. None
// of them writes to the archive.
#include <QDialog>
#include <functional>

#include "foundation/FormCuravel.h"

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace curavel {

class IBQuery;
class TEditData;
class TModelloQuery;

// "Cambio data e numero documento": the caller fills both fields, may refuse
// the closing (ChiusuraConsentita, asked with the result the dialog would end
// with: false keeps it open) and reads both fields after mrOk.
class TCambioDataNumDocForm : public QDialog {
    Q_OBJECT
public:
    explicit TCambioDataNumDocForm(QWidget *owner);

    TEditData *EditDataDoc;
    QLineEdit *EditNumeroDoc;
    QPushButton *ButtonData, *ButtonNumero, *ButtonOk, *ButtonCancel;
    std::function<bool(int esito)> ChiusuraConsentita;

    void ButtonOkClick();
    void done(int esito) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// "Ricerca classificazione" over CLASSFT1, CLASSFT2 or CLASSFT3: the typed
// text is looked for in codes and descriptions 400 ms after the typing stops.
// After mrOk the caller reads CODICE of QueryClass.
class TRClassFTForm : public TFormCuravel {
    Q_OBJECT
public:
    TRClassFTForm(QWidget *owner, const QString &tabella, TDataModuleCuravelF **rifDataModule);

    QString Tabella;
    QLineEdit *EditRicerca;
    QTableView *GridClass;
    IBQuery *QueryClass;
    TModelloQuery *ModelloClass;
    QPushButton *ButtonRitorna, *ButtonChiudi;
    QTimer *TimerRicerca;

    void Ricerca();
    // Ends with mrOk only on an answer of at least one row.
    void Ritorna();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// "Selezione professionista fatture": the professional whose invoices the
// window opens; after mrOk the caller reads EditCodiceProfessionista.
class TSelPrFtForm : public TFormCuravel {
    Q_OBJECT
public:
    TSelPrFtForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QLineEdit *EditCodiceProfessionista;
    QPlainTextEdit *StaticRagSoc;
    QPushButton *ButtonCodiceProfessionista, *ButtonOk, *ButtonCancel;
    QTimer *TimerProfessionista;
    IBQuery *QueryAux1;

    void Decodifica();
    void RicercaProfessionista();
    void ButtonOkClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// "Personalizzazione fattura": after mrOk the chosen item is the VAT mode
// (TIPOIVA 0, 1, 2) of the document the caller inserts.
class TPersFattForm : public QDialog {
    Q_OBJECT
public:
    explicit TPersFattForm(QWidget *owner);

    QButtonGroup *RadioTipoIva;
    QPushButton *ButtonOk, *ButtonCancel;
    int ItemIndex() const;
};

} // namespace curavel
