#pragma once
// The answer's sort key and totals, the sum of one answer column, the sum
// with the current grouping written into the field grid, and the years and
// months extraction (F8). The sort and totals live in the engine's grouping
// codes; the window turns them into ORDER BY lines.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace curavel {

class TGruppoRadio;
class TMotoreQuery;
class TIBFQuerForm;

inline const QString MsgTroppiCampiChiave = QStringLiteral("Attenzione: Troppi campi in Chiave di ordinamento");

// The answer's columns as the dialogs list them: name and type code.
using CampiRisposta = std::vector<std::pair<QString, int>>;

class TOrdETotForm : public QDialog {
    Q_OBJECT
public:
    // `campi`: the answer's columns in order; `motore` holds their codes.
    TOrdETotForm(QWidget *owner, const CampiRisposta &campi, TMotoreQuery *motore);

    QListWidget *ListBox1, *ListBox2, *ListBox3, *ListBox4;
    TGruppoRadio *RadioGroup1;
    QPushButton *ButtonAggiorna, *ButtonChiudi;
    int Esito = 2;

    void ButtonAggiornaClick();
    void ButtonChiudiClick();
    void ListBox1DblClick();
    void ListBox2DblClick();
    void ListBox3DblClick();
    void ListBox4DblClick();
    // The column's code rewritten: its place in the key and direction, its total.
    void AggiornaRaggruppa(const QString &nome, const QString &direzione, int campo);

private:
    CampiRisposta campi_;
    TMotoreQuery *motore_;
};

class TSommaForm : public QDialog {
    Q_OBJECT
public:
    TSommaForm(QWidget *owner, const CampiRisposta &campi, TMotoreQuery *motore);

    QComboBox *EditCampi;
    QPushButton *SpeedButton1, *BitBtn1;

    void SpeedButton1Click();

private:
    CampiRisposta campi_;
    TMotoreQuery *motore_;
};

class TCalcSommaForm : public QDialog {
    Q_OBJECT
public:
    TCalcSommaForm(QWidget *owner, const QString &tabella, TIBFQuerForm *motore);

    QPushButton *ButtonCampo, *ButtonSomma, *ButtonOk, *ButtonCancel;
    QComboBox *ComboCampo;
    QLineEdit *EditSomma;
    QLabel *Label1;

    void ButtonOkClick();
};

class TRaggMesiForm : public QDialog {
    Q_OBJECT
public:
    TRaggMesiForm(QWidget *owner, const QStringList &nomi);

    QPushButton *ButtonAggiungiCampo, *OKBtn, *CancelBtn;
    QComboBox *EditNomiCampi;
    TGruppoRadio *RadioGroup1;
    QLineEdit *EditNomeCampoRisposta;
    int Esito = 2;
    QString Espressione;

    void OKBtnClick();
    void RadioGroup1Click(int indice);

protected:
    void showEvent(QShowEvent *e) override;
};

// The numeric columns that can be summed and totalled.
bool CampoSommabile(int tipo);

} // namespace curavel
