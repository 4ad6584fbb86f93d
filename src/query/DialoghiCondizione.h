#pragma once
// The small dialogs of the query window's field grid: a range of values or
// dates (F6), a date (F10 on a date field), the condition editor (F9), the
// formulas (F7) and the menu of advanced operations. They build no condition:
// the window reads their result (Esito: 1 after OK, 2 after Cancel, 0 when
// closed otherwise) and their fields, and writes the condition itself.
#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace curavel {

class TEditData;
class TGrigliaCampi;
enum class IdStrumento;

class TRangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TRangeForm(QWidget *owner);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Edit1, *Edit2;
    TEditData *EditData1, *EditData2;
    QPushButton *OKBtn, *CancelBtn;
    // "Data" (date and date-time fields) or "Valore", set by the caller.
    QString TipoRange;
    // The field's type code: the values of a numeric field must be numbers
    // and are compared as numbers; any other field's values as texts.
    int TipoCampo = 0;
    int Esito = 0;

    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool valido();
};

class TQelDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TQelDataForm(QWidget *owner);

    QLabel *Label1;
    TEditData *EditData1;
    QPushButton *OKBtn, *CancelBtn;
    int Esito = 0;

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool chiusura_ = false;
};

class TEditCondForm : public QDialog {
    Q_OBJECT
public:
    // `lunghezza`: the longest condition the window's grid keeps.
    TEditCondForm(QWidget *owner, int lunghezza);

    QPlainTextEdit *Memo1;
    QPushButton *ButtonOk, *ButtonCancel;
    int Esito = 0;
    int LunghezzaMassima;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void limita();
};

class TFormuleForm : public QDialog {
    Q_OBJECT
public:
    // The field names offered are the grid's rows shown or hidden; `corrente`
    // is the grid's current row, whose name the list starts on.
    TFormuleForm(QWidget *owner, const TGrigliaCampi *griglia, int corrente);

    QComboBox *EditNomiCampi;
    QPushButton *ButtonAggiungiCampo;
    QLineEdit *EditFormula, *EditNomeCampoRisposta;
    QPushButton *OKBtn, *CancelBtn;
    int Esito = 2;

    void ButtonAggiungiCampoClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *e) override;
};

inline const QString MsgRangeNonValido = QStringLiteral("Impostare correttamente i valori del range");
inline const QString MsgFormulaNonImpostata = QStringLiteral("Formula non impostata!");

class TElabAvanForm : public QDialog {
    Q_OBJECT
public:
    // The state is read once here; `scelta` receives the operation chosen, none on closing.
    TElabAvanForm(QWidget *owner, const QString &ditta, std::optional<IdStrumento> *scelta, bool bloccata,
                  bool affiancata, bool successiva, int livello);

    QPushButton *ButtonCampiVisibili, *ButtonBloccaQuery, *ButtonQueryAffiancata, *ButtonTogliQueryAffiancata,
        *ButtonPassaPrecedente, *ButtonPassaSuccessiva, *ButtonEliminaSuccessiva, *ButtonChiudi;

private:
    void scegli(std::optional<IdStrumento> scelta, const QString &rifiuto = {});
    std::optional<IdStrumento> *scelta_;
    bool bloccata_, affiancata_, successiva_;
    int livello_;
};

} // namespace curavel
