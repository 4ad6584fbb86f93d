#pragma once
// The small modal dialogs around sheet generation: new sheets, sheet deletion,
// the Monday of the week to generate, the room choice and the range over which
// the weekly template is carried into the agenda. Each only collects values
// (the deletion dialog also deletes); the caller reads them after mrOk.
#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TDataModuleCuravelF;
class TSelettoreData;
class TTabXForm;

// A titled group of radio buttons addressed by index, the first checked.
class TGruppoScelta : public QGroupBox {
    Q_OBJECT
public:
    TGruppoScelta(const QString &titolo, const QStringList &voci, QWidget *parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int i);
    QRadioButton *Voce(int i) const { return voci_.at(size_t(i)); }
    int Conta() const { return int(voci_.size()); }

signals:
    void Cambiato(int indice);

private:
    std::vector<QRadioButton *> voci_;
};

// The look-up of agenda professionals (PROFAPP) in the look-up library, positioned
// on posizione when asked; the chosen code, empty when none.
QString RicercaProfApp(TDataModuleCuravelF *dm, const QString &posizione, bool posiziona);

// The sheets of one professional: the common part of the new-sheet and the
// sheet-deletion dialogs.
class TSchedeProfForm : public QDialog {
    Q_OBJECT
public:
    QLineEdit *EditProfessionista;
    TSelettoreData *DatePickerIniziale, *DatePickerFinale;
    TGruppoScelta *RadioTipoGenerazione;
    QPushButton *ButtonProfessionista, *ButtonDataIniziale, *ButtonGiornoPrecIniziale, *ButtonGiornoSuccIniziale,
        *ButtonDataFinale, *ButtonGiornoPrecFinale, *ButtonGiornoSuccFinale, *ButtonOk, *ButtonCancel;

    // What the caller reads after mrOk.
    QString Professionista() const;
    QDate DataIniziale() const;
    QDate DataFinale() const;
    int Tipo() const;

protected:
    // The typed dates the kind uses (the final one only where it is shown),
    // each refused until it is a date.
    bool DateValide();
    TSchedeProfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &titolo,
                    const QString &titoloTipo, const QStringList &tipi, int tipoConDataFinale);
    virtual void OkClick() = 0;
    void ButtonProfessionistaClick();
    void AggiornaDataFinale();
    TDataModuleCuravelF *DM() const { return *rifDataModule_; }
    TTabXForm *TabX() const;

private:
    TDataModuleCuravelF **rifDataModule_;
    int tipoConDataFinale_;
};

class TNuovaScForm : public TSchedeProfForm {
    Q_OBJECT
public:
    // Kinds of generation.
    enum { GiornoSingolo = 0, SettimanaCompleta = 1, DaDataAData = 2 };
    TNuovaScForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

protected:
    void OkClick() override;
};

class TEliminaScForm : public TSchedeProfForm {
    Q_OBJECT
public:
    enum { SchedaCorrente = 0, SchedeDaDataAData = 1 };
    TEliminaScForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TEliminaScForm() override;

protected:
    void OkClick() override;

private:
    TransazionePropria *Transazione2, *TransazioneEliminazione;
    IBQuery *QueryAux1, *QueryAux2;
};

class TGenSettForm : public QDialog {
    Q_OBJECT
public:
    explicit TGenSettForm(QWidget *owner = nullptr);
    TSelettoreData *EditGiorno;
    QPushButton *ButtonGiorno, *ButtonOk, *ButtonCancel;
};

class TRStanzeForm : public QDialog {
    Q_OBJECT
public:
    TRStanzeForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceStanza);
    QComboBox *ComboStanza, *ComboCodStanza;
    QPushButton *ButtonStanza, *ButtonOk, *ButtonCancel;
    // The room to preselect; after mrOk the chosen room's code.
    QString CodiceStanza;
};

class TAggAgeForm : public QDialog {
    Q_OBJECT
public:
    explicit TAggAgeForm(QWidget *owner = nullptr);
    QLabel *LabelGiorno;
    TSelettoreData *DatePickerIniziale, *DatePickerFinale;
    QPushButton *ButtonDataIniziale, *ButtonDataFinale, *ButtonOk, *ButtonCancel;
};

// ---- the agenda's and the weekly-template window's commands: dialog and work

// The values of a sheet dialog after mrOk.
struct EsitoSchede {
    bool ok = false; // mrOk and (new sheets) generation succeeded
    QString professionista;
    QDate dataIniziale, dataFinale;
    int tipo = 0;
};
// "Nuova sc&heda": the dialog preset with the professional and day, then the generation.
EsitoSchede NuovaScheda(TDataModuleCuravelF **rifDataModule, QWidget *owner, const QString &professionista,
                        const QDate &giorno);
// "E&limina scheda": the dialog preset with the professional and dates; it deletes on Ok.
EsitoSchede EliminaScheda(TDataModuleCuravelF **rifDataModule, QWidget *owner, const QString &professionista,
                          const QDate &inizio, const QDate &fine);
// "&Genera sett.": the Monday asked (in: the proposal; out: the chosen day), then
// every professional's week. -1 cancelled, 0 a generation failed, 1 done.
int GeneraSettimana(TDataModuleCuravelF **rifDataModule, QWidget *owner, QDate &lunedi);
// The room dialog: true after mrOk with the chosen room in codice (in: the room to preselect).
bool ScegliStanza(TDataModuleCuravelF **rifDataModule, QWidget *owner, QString &codice);
// "Agg&. Agenda" of the weekly templates: the range asked, then the generation for
// one weekday code, or the whole week when empty; "Aggiornamento effettuato" on success.
bool AggiornaAgenda(TDataModuleCuravelF **rifDataModule, QWidget *owner, const QString &professionista,
                    const QString &giorno);

// ---- what the commands above run after the dialogs' mrOk

// A day the weekly template leaves empty: asked whether it gets one row, then
// its time (the default start time proposed); none when declined, cancelled or
// not a time (told).
std::optional<QString> ChiediOraRigaSingola(TTabXForm *tx);

// "Nuova sc&heda": the generation of the kind chosen in the dialog.
bool GeneraDaNuovaScheda(TDataModuleCuravelF *dm, const TNuovaScForm &form);
// "&Genera sett.": the week from the Monday chosen, for every professional with
// a weekly template, stopping at the first failure.
bool GeneraSettimanaTutti(TDataModuleCuravelF *dm, const QDate &lunedi);
// The weekday set of the weekly-template window's "Agg&. Agenda": one code, or
// the seven joined by commas when codice is empty (week view).
QString GiorniAggiornamentoAgenda(const QString &codice);

// The caption of TAggAgeForm's LabelGiorno for a weekday code, or the whole week when empty.
QString TestoGiornoAggiornamento(const QString &codice);

} // namespace curavel
