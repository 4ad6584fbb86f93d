#pragma once
// The SMS reminders of agenda appointments: the operator chooses a date range,
// previews one message per appointment of a client with a mobile number (by
// default only of those who consented), marks and edits the rows and sends
// the marked messages as one list through the web site or one by one through
// the gateway, as TipoInvioSMS says. A summary tells what happened.
#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>

#include "foundation/FormCuravel.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace curavel {

class TEditData;
class TGruppoRadio;

// One message of the preview.
struct RigaAnteprima {
    QString CodCli;         // the client's code
    QString RagSoc;         // the name as the agenda row has it
    QString Professionista; // the sheet's agenda professional
    QString Cell;           // the cleaned number, without prefix
    QString Testo;          // the message
    int Status = 0;         // 1: longer than an SMS
    QDate Data;
    QString Ora; // "hh:mm"
    int S = 1;   // 1 marked for sending
};

// The preview table: one row per message, every field editable, each text
// cut to its field's size.
class TTabAnteprima : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna { CodCli, RagSoc, Professionista, Cell, Testo, Status, Data, Ora, S, NumeroColonne };
    // The size of each text field.
    static int Dimensione(int colonna);
    // The longest message an SMS holds.
    static constexpr int LunghezzaSMS = 160;

    explicit TTabAnteprima(QObject *parent = nullptr);

    const QList<RigaAnteprima> &Righe() const { return righe_; }
    void Sostituisci(QList<RigaAnteprima> righe);
    void Svuota() { Sostituisci({}); }
    void Elimina(int riga);
    void Segna(int riga, int s);
    void SegnaTutte(const std::function<int(const RigaAnteprima &)> &s);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &indice, const QVariant &valore, int ruolo = Qt::EditRole) override;
    QVariant headerData(int sezione, Qt::Orientation o, int ruolo = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;

private:
    QList<RigaAnteprima> righe_;
};

class TSMSMultiForm : public TFormCuravel {
    Q_OBJECT
public:
    TSMSMultiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TSMSMultiForm() override;

    TEditData *EditDataIniziale, *EditDataFinale;
    QPushButton *ButtonDataIniziale, *ButtonDataFinale;
    TGruppoRadio *RadioOpzioneConsensi;
    QPushButton *ButtonAnteprima, *ButtonInviaSMS, *ButtonChiudi;
    QPushButton *ButtonSceltaProf, *ButtonSelProf, *ButtonSelTutto, *ButtonDeselTutto;
    QComboBox *ComboSelProf;
    QTableView *GridAnteprima;
    TTabAnteprima *TabAnteprima;
    QLineEdit *StaticTotApp, *StaticTotAppConCell;
    QPlainTextEdit *MemoRiepilogo;

    void Anteprima();
    void InviaSMS();
    // Marks every row (or none); with a professional, only his rows.
    void SelezionaDeselezionaTutto(bool seleziona, const QString &professionista = {});
    void SelezionaCorrente();       // F3, double click
    void SelezionaProfessionista(); // "Sel. App. Prof. Corr."
    // lista.xml of the marked rows.
    void GeneraXMLInvio();

protected:
    int SituazioneForm() const override;
    bool PuoChiudere() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // While a preview or a sending runs, no command of the window starts.
    struct Occupato;
    void abilitaComandi(bool abilita);
    void eliminaCorrente();
    void adattaTesti();
    bool occupato_ = false;
};

// Starter of the exported entry: the window, modeless.
void AvviaSMSMultiForm(int utente, int finestra);

} // namespace curavel
