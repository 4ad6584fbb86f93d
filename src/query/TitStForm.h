#pragma once
// The print options of a query answer: title, note, kind of print, page
// orientation, page numbering, memos in full, lines per page, report name and
// fonts. The choices are read from the company's section of the query
// library's INI when the dialog is built and written back on OK only.
//
// The print flow shows it modally, reads its results, keeps it (hidden) while
// the print runs, since the print reads its controls, and frees it after; it
// also binds the "Font" and "Edita report" buttons, the two check boxes and
// the orientation to the window it prints.
#include <QDialog>
#include <QFont>
#include <QString>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace curavel {

class TGruppoRadio;

inline const QString MsgReportFuoriCartella =
    QStringLiteral("Attenzione: Sono ammessi report presenti nella directory ");

class TTitStForm : public QDialog {
    Q_OBJECT
public:
    enum Tipo { TipoAvanzato = 0, TipoSemplice = 1, TipoCrystal = 2 };
    // Every page has five header rows; page numbering adds two foot rows.
    static constexpr int RigheIntestazione = 5, RighePiede = 2, MassimoRighePerPagina = 9999;

    // titolo is the proposed title; titolo, numeraPagine and note are written
    // on OK only; ditta is the INI section.
    TTitStForm(QWidget *owner, QString &titolo, bool &numeraPagine, const QString &ditta, QString &note);

    QLabel *Label1, *Label2, *Label4, *Label3, *Label5;
    QLineEdit *EditTitolo, *EditNoteDefault, *EditNumeroRigheStQuery, *EditNomeReport;
    TGruppoRadio *RadioGroup1, *RadioGroup2;
    QCheckBox *CheckNumeraPagine, *CheckStampaMemoEstesi;
    QPushButton *ButtonSfoglia, *ButtonFontStampa, *ButtonEditReport, *OKBtn, *CancelBtn;
    QFileDialog *OpenDialog1;

    // 1 after OK, 2 after Cancel (or Esc), 0 when the window was closed otherwise.
    int Esito = 0;
    QString RigheStampa; // lines per page, as typed
    QString FileReport;  // report name without folder and extension
    QString MemoEstesi;  // "Si" or "No"
    QString Ditta;
    // The print font ("Font" edits it through the font dialog "FontDialog1") and its companion for the advanced kind.
    QFont FontStampa, FontBase;
    // The folder reports are browsed from (the print flow sets it): only its files are taken.
    QString CartellaReport;

    int TipoReport() const;
    int Orientamento() const;
    // The lines per page of the accepted dialog (a valid whole number).
    int RighePerPagina() const;

    void OKBtnClick();
    void CancelBtnClick();
    void FormActivate();
    void RadioGroup1Click();
    void ButtonSfogliaClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool righeValide(QString &messaggio) const;
    QString &titolo_;
    bool &numeraPagine_;
    QString &note_;
    bool chiusura_ = false;
};

} // namespace curavel
