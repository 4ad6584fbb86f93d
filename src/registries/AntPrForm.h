#pragma once
// The preview of a professional's accounting profile: the supplier code, the
// kind of medicine and the six accounts it would open. The colours carry the
// meaning: red what already exists (read only), lime what "Ok" creates when
// still missing, the window colour what does not apply.
#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace curavel {

class TAntPrForm : public QDialog {
    Q_OBJECT
public:
    enum class Colore { Finestra, Rosso, Lime };

    explicit TAntPrForm(QWidget *owner);

    QLineEdit *EditCodiceProfess;
    QComboBox *ComboTipoMed;
    QGroupBox *GroupMS, *GroupML;
    QLineEdit *EditContoFornMS, *EditContoAcqFornMS, *EditContoPrestFornMS;
    QLineEdit *EditContoFornML, *EditContoAcqFornML, *EditContoPrestFornML;
    QComboBox *ComboRibaltatoSuContiPr;
    QPushButton *ButtonCodiceProfess, *ButtonTipoMed, *ButtonRibaltato;
    QPushButton *ButtonOk, *ButtonCancel;

    // Whether an account is already in the chart: such a field is shown red
    // and read only when its group applies.
    std::function<bool(const QString &)> ContoEsistente;

    static void Colora(QWidget *w, Colore c);
    static Colore ColoreDi(const QWidget *w);

    // The groups follow the kind shown (on showing and when the operator picks one).
    void FormShow();
    void ComboTipoMedSelect();
    void ButtonOkClick();
    void CaricaIcona();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void applicaGruppo(QGroupBox *gruppo, std::initializer_list<QLineEdit *> campi, bool applica);
};

} // namespace curavel
