#pragma once
// The cycle invoicing: a client's appointments not yet invoiced between two
// dates, all selected at first; "&Genera fattura" invoices the selected ones
// in turn, in the order they were selected, through the appointment
// invoicing in its cycle mode, and stops at the first that fails.
#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

#include "foundation/FormCuravel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace curavel {

class IBQuery;
class IBTransaction;
class TModelloQuery;
class TSelettoreData;

class TFtCicloForm : public TFormCuravel {
    Q_OBJECT
public:
    TFtCicloForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QDate &giorno,
                 const QString &codiceCliente);
    ~TFtCicloForm() override;

    // One selected appointment: the key of its AGERIG row.
    struct Selezionato {
        int idScheda = 0;
        QTime ora;
        int codiceStanza = 0;
        bool operator==(const Selezionato &) const = default;
    };

    QString CodiceCliente;
    bool LetteraStanza = false; // AttivaColoriSuSt: the room's letter in the list
    std::vector<Selezionato> TabSel;

    TSelettoreData *EditDataInizio, *EditDataFine;
    QLineEdit *EditCodiceProfessionista;
    QLabel *StaticRagSocP;
    QPushButton *ButtonProfessFattura, *ButtonInterroga, *ButtonSelezTutto, *ButtonDeselezTutto, *ButtonGeneraFattura,
        *ButtonChiudi;
    QTableView *GridAnteprima;
    TModelloQuery *SourceAnteprima;
    QTimer *TimerProfessionista;

    void Interroga();
    void CaricaIcona();
    void SelezTutto();
    void DeselezTutto();
    // The current row in or out of the selection (double click or F3).
    void CambiaSelezioneCorrente();
    bool Selezionata(int riga) const;
    void GeneraFattura();
    void ProfessFattura();

protected:
    int SituazioneForm() const override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // read committed: each query of the preview shows what is committed then
    IBTransaction *transazioneAnteprima_;
    IBQuery *QueryAnteprima;
    Selezionato chiaveRiga(int riga) const;
    void proponiDate();
};

} // namespace curavel
