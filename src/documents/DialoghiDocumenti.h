#pragma once
// The small modal dialogs of the document windows: a document's new date and
// number, the search of a classification code, the professional of the
// professionals' invoices window and the VAT mode of a custom document. None
// of them writes to the archive. The payment kind, the 730 consent and the
// question after a pre-invoice transfer are filled and read by their caller.
#include <QDialog>
#include <functional>

#include "foundation/FormCuravel.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace curavel {

class IBQuery;
class TEditData;
class TGruppoRadio;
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
// After mrOk the caller reads the chosen code (CodiceScelto).
class TRClassFTForm : public TFormCuravel {
    Q_OBJECT
public:
    TRClassFTForm(QWidget *owner, const QString &tabella, TDataModuleCuravelF **rifDataModule);

    QString Tabella;
    QLineEdit *EditRicerca;
    QTableView *GridClass;
    TModelloQuery *ModelloClass;
    QPushButton *ButtonRitorna, *ButtonChiudi;
    QTimer *TimerRicerca;

    void Ricerca();
    // Ends with mrOk only on an answer of at least one row.
    void Ritorna();
    // CODICE of the answer's current row; empty on no answer.
    QString CodiceScelto() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *QueryClass;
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

    void Decodifica();
    void RicercaProfessionista();
    void ButtonOkClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *QueryAux1;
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

// "Tipo pagamento": the payment kind (PAGAMENTO) and, for "Altro" when the
// collection references are in use, the reference;
// an empty choice is proposed from the default of a document with or without
// stamp duty.
class TTipoPagForm : public QDialog {
    Q_OBJECT
public:
    explicit TTipoPagForm(QWidget *owner);

    TGruppoRadio *RadioPagamento;
    QFrame *PanelRifIncasso;
    QComboBox *ComboRifIncasso, *ComboCodRifIncasso;
    QPushButton *ButtonOk, *ButtonCancel;
    bool RifIncassoInUso = false; // the references' panel may be shown
    bool ConBollo = false;
    QString RifIncassoDefaultNoBollo, RifIncassoDefaultBollo;

    void RadioPagamentoClick();
    // The reference chosen, when its panel is in use and shown; empty otherwise.
    QString RifIncassoScelto() const;
};

// "Consenso 730": CONSENSO730 as the radio group's index.
class TConsenso730Form : public QDialog {
    Q_OBJECT
public:
    explicit TConsenso730Form(QWidget *owner);

    TGruppoRadio *RadioConsenso730;
    QPushButton *ButtonOk, *ButtonCancel;
};

// "Conferma" after a pre-invoice went into an invoice: delete it or keep it.
class TElPreFtForm : public QDialog {
    Q_OBJECT
public:
    explicit TElPreFtForm(QWidget *owner);

    QRadioButton *RadioEliminaSi, *RadioEliminaNo;
    QPushButton *ButtonOk;
};

// The stamp duty's question of its removal (VerificaEAssegnaBollo's chiedi),
// asked as a warning: true for Yes.
bool ChiediRimozioneBollo(const QString &domanda);

} // namespace curavel
