#pragma once
// The export's dialogs: the two windows' export dialogs over one option
// panel, the Paradox window's folder chooser, the progress windows.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace curavel {

class TGruppoRadio;
class TQueryForm;

// "Avanzamento": a bar from 0 to 100.
class TAvanzamentoForm : public QDialog {
    Q_OBJECT
public:
    explicit TAvanzamentoForm(QWidget *owner);
    QProgressBar *ProgressBar1;
};

// A gauge drawn in red under the caption the caller gives.
class TStatBarForm : public QDialog {
    Q_OBJECT
public:
    explicit TStatBarForm(QWidget *owner);
    QProgressBar *Gauge1;
};

// The option panel both export dialogs share: the file's name, the
// separator, the folder (its first three rows), the kinds, fixed length and
// whole memos; fixed length turns a separator ";" into "|" and back.
class TEsportaDialogo : public QDialog {
    Q_OBJECT
public:
    QLineEdit *EditNomeFile, *EditSeparatore, *EditDirectory;
    QPushButton *ButtonNomeFile, *ButtonSelezPercorso;
    QCheckBox *CheckLunghezzaFissa, *CheckMemoEstesi;
    TGruppoRadio *RadioGroupTipo;
    QPushButton *OKButton = nullptr, *CancelButton = nullptr;

    int Esito = 0;
    // The folder and the name as typed, and the file they name (PercorsoEsportazione).
    QString PercorsoFile, Separatore, Cartella, NomeFile;
    bool LunghezzaFissa = false;

protected:
    TEsportaDialogo(QWidget *owner, const QString &ditta, const QStringList &tipi);
    QGridLayout *Griglia() const { return griglia_; }
    // The separator, fixed length and memo option shown and usable with the text format only.
    void OpzioniTesto(bool testo);
    // The folder and the name typed (`nome`: as the kind writes it), the path and the separator.
    void CopiaPercorso(const QString &nome);

private:
    QGridLayout *griglia_;
};

// The Firebird window's export dialog.
class TQIBEspForm : public TEsportaDialogo {
    Q_OBJECT
public:
    TQIBEspForm(QWidget *owner, TQueryForm *finestra, const QString &ditta, const QString &cartellaLavoro);

    QLineEdit *EditEseguibileExcel, *EditExcelPreimpostato, *EditTag;
    QPushButton *ButtonEseguibileExcel, *ButtonExcelPreimpostato;
    QCheckBox *CheckNoIntestazioni, *CheckRTFInChiaro;
    QLabel *LabelTag;
    QPushButton *ButtonApriExcel;

    // Results.
    QString TipoExport = QStringLiteral("Testo"), MemoEstesi = QStringLiteral("No"), Tag;
    bool NoIntestazioni = false, RTFInChiaro = false;
    QString Preimpostato;

    void CaricaImpostazioni();
    void RadioGroupTipoClick(int indice);
    void SelezPercorsoClick();
    void OKButtonClick();
    void ApriExcelClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void copiaRisultati();
    TQueryForm *finestra_;
    QString proposto_;
};

// The Paradox window's folder chooser.
class TQelGDirForm : public QDialog {
    Q_OBJECT
public:
    TQelGDirForm(QWidget *owner, const QString &ditta, const QString &cartella);
    QLabel *LabelCartella;
    QLineEdit *EditCartella;
    QPushButton *OKButton, *CancelButton;
    QString Cartella() const;

protected:
    void closeEvent(QCloseEvent *e) override;
};

// The Paradox window's export dialog.
class TQEsportaForm : public TEsportaDialogo {
    Q_OBJECT
public:
    // It proposes the account's documents folder: the window's work folder is
    // the program's own, no place to look for an export.
    TQEsportaForm(QWidget *owner, const QString &ditta, const QString &tabella);

    bool MemoEstesi = false;
    // 0 text, 1 Paradox table, 2 dBase table, 3 workbook
    int Tipo = 0;

    void RadioGroupTipoClick(int indice);
    void SelezPercorsoClick();
    void OKButtonClick();

private:
    QString ditta_, proposto_;
};

} // namespace curavel
