#pragma once
// The agenda's small modal dialogs: a day, a date range, professionals, the
// time and day filters, the sheet status, the choice on an occupied row, the
// view of an occupied row, free text, a new series, the F7 action and the
// options of the first-free-appointment search. Each only collects or shows
// values; the caller reads them after mrOk. Lists of codes travel wrapped in
// apostrophes ('A01'), weekdays as "1" (Monday) to "7" (Sunday).
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace curavel {

class TDataModuleCuravelF;
class TGruppoScelta;
class TSelettoreData;

class TSelData1Form : public QDialog {
    Q_OBJECT
public:
    explicit TSelData1Form(QWidget *owner = nullptr);
    TSelettoreData *EditGiorno;
    QPushButton *ButtonGiorno, *ButtonOk, *ButtonCancel;
};

class TSelData2Form : public QDialog {
    Q_OBJECT
public:
    explicit TSelData2Form(QWidget *owner = nullptr);
    TSelettoreData *EditGiornoInizio, *EditGiornoFine;
    QPushButton *ButtonGiornoInizio, *ButtonGiornoFine, *ButtonGiornoFinePiuUno, *ButtonOk, *ButtonCancel;
    void ButtonGiornoFinePiuUnoClick();
};

class TSelProfForm : public QDialog {
    Q_OBJECT
public:
    TSelProfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QStringList &professionisti);
    QListWidget *CheckListProf;
    TSelettoreData *EditGiornoInizio, *EditGiornoFine;
    QPushButton *ButtonSelTutto, *ButtonDeselTutto, *ButtonGiornoFinePiuUno, *ButtonOk, *ButtonCancel;
    // The dialog's own copy; after mrOk the checked codes in list order, quoted.
    QStringList Professionisti;
    void ButtonSelTuttoClick();
    void ButtonDeselTuttoClick();
};

class TSelTuttiAppForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelTuttiAppForm(QWidget *owner = nullptr);
    TSelettoreData *EditGiornoInizio, *EditGiornoFine;
    QLineEdit *EditOraInizio, *EditOraFine;
    QPushButton *ButtonGiornoFinePiuUno, *ButtonOk, *ButtonCancel;
};

class TSelTuttiAppProfForm : public QDialog {
    Q_OBJECT
public:
    TSelTuttiAppProfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QStringList &professionisti,
                         const QStringList &giorni, const QStringList &prestazioni, const QStringList &colori);
    QListWidget *CheckListGiorniSett, *CheckListPrestazioni, *CheckListColori;
    TGruppoScelta *RadioTipoPrestazioni, *RadioTipoApp;
    QLineEdit *EditOraInizio, *EditOraFine;
    QPushButton *ButtonTuttePrestazioni, *ButtonNessunaPrestazione, *ButtonTuttiColori, *ButtonNessunColore, *ButtonOk,
        *ButtonCancel;
    // The dialog's copies: professionals read only; the other three rebuilt by Ok.
    QStringList Professionisti, Giorni, Prestazioni, Colori, CodiciColori;

    void CaricaListaPrestazioni();
    void RadioTipoPrestazioniClick() { CaricaListaPrestazioni(); }
    void ButtonTuttePrestazioniClick();
    void ButtonNessunaPrestazioneClick();
    void ButtonTuttiColoriClick();
    void ButtonNessunColoreClick();

private:
    TDataModuleCuravelF **rifDataModule_;
};

class TNuovaSelForm : public QDialog {
    Q_OBJECT
public:
    TNuovaSelForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    QLineEdit *EditOra, *EditCodiceProfessionista;
    QLabel *StaticRagSoc;
    QPushButton *ButtonOra, *ButtonCodiceProfessionista, *ButtonOk, *ButtonCancel;
    QTimer *TimerProfessionista;
    void EditCodiceProfessionistaChange();
    void TimerProfessionistaTimer();

private:
    TDataModuleCuravelF **rifDataModule_;
};

class TImpStSchForm : public QDialog {
    Q_OBJECT
public:
    explicit TImpStSchForm(QWidget *owner = nullptr);
    TGruppoScelta *RadioStatusScheda;
    QPushButton *ButtonOk, *ButtonCancel;
};

class TScelF10Form : public QDialog {
    Q_OBJECT
public:
    explicit TScelF10Form(QWidget *owner = nullptr);
    QLabel *Label1;
    TGruppoScelta *RadioSceltaOperazione;
    QPushButton *ButtonOk, *ButtonCancel;
};

class TInfoRapForm : public QDialog {
    Q_OBJECT
public:
    TInfoRapForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idScheda, const QString &ora,
                 const QString &codiceStanza);
    QLabel *Label1, *LabelTel, *LabelNote1;
    QLineEdit *EditOra, *EditStanza, *EditPrestazione, *EditTipoPrestazione, *EditCliente, *EditIncompleto,
        *EditCognomeNome, *EditNote, *EditNote1, *EditTel, *EditNumeroCiclo, *EditNomeInfortunistica,
        *EditValorePrestazione, *EditInf;
    QGroupBox *GroupInfortunistica;
    QCheckBox *CheckEffettuata, *CheckFatturata, *CheckIncassata, *CheckChiusa;
    QPushButton *ButtonOk;
};

class TEditLiberaForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditLiberaForm(QWidget *owner = nullptr);
    QLabel *LabelEditazione;
    QPlainTextEdit *MemoEditazione;
    QPushButton *ButtonOk, *ButtonCancel;
};

class TPersF7Form : public QDialog {
    Q_OBJECT
public:
    // The actions in order: invoice, delivered, came, justified, unjustified absence.
    enum { Fattura = 0, Erogata, Venuto, AssenteGiustificato, AssenteIngiustificato };
    explicit TPersF7Form(QWidget *owner = nullptr);
    QRadioButton *RadioAzione[5];
    QFrame *PanelAzione[5];
    QPushButton *ButtonOk, *ButtonCancel;
    int Azione() const;
    // The note mark of an action other than invoicing ("@@", "==", "%%", "^^").
    static QString Segno(int azione);
};

class TOpzRicAppForm : public QDialog {
    Q_OBJECT
public:
    TOpzRicAppForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceProfessionista);
    QLineEdit *EditProfessionista;
    QLabel *StaticDescrizione;
    QPushButton *ButtonProfessionista, *ButtonOk, *ButtonCancel;
    QTimer *TimerProfessionista;
    void EditProfessionistaChange();
    void TimerProfessionistaTimer();

private:
    TDataModuleCuravelF **rifDataModule_;
};

// A PROFAPP description; empty when the code is empty or unknown.
QString DescrizioneProfApp(TDataModuleCuravelF *dm, const QString &codice);

// Installs the selection dialogs above as the agenda window's dialogs
// (TAgendaForm::DialoghiSelezione): shown through ExecModal, their values
// copied back only after mrOk.
void InstallaDialoghiSelezioneAgenda();

} // namespace curavel
