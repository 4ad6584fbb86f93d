#pragma once
// The accident-insurance queries: the executed treatments of insurance cases,
// their value per patient and agency and per agency, with the invoiced and
// collected parts, each restricted to one agency when asked and printed
// through the report library.
#include <QString>
#include <QStringList>

#include "agenda/Infortunistica.h"
#include "foundation/FormCuravel.h"

class QComboBox;
class QPushButton;
class QTableView;

namespace curavel {

class IBQuery;
class IBTransaction;
class TModelloQuery;

class TIntInfForm : public TFormCuravel {
    Q_OBJECT
public:
    TIntInfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TIntInfForm() override;

    QPushButton *ButtonAgenzia, *ButtonDettaglio, *ButtonRiepilogoPazienti, *ButtonRiepilogoAgenzie, *ButtonStampa,
        *ButtonChiudi;
    QComboBox *ComboAgenzia;
    QTableView *GridAnteprima;
    TModelloQuery *SourceAnteprima;

    // The kind of the last query run (an InterrogazioneInfortunistica), -1
    // before the first: it chooses the print project.
    int Tipo = -1;

    void Inizializzazione();
    // Runs one query; false after the message when the database refused it.
    bool Interroga(InterrogazioneInfortunistica tipo);
    void ButtonStampaClick();

    // The project of a kind, under the program's Report folder.
    static QString ProgettoStampa(InterrogazioneInfortunistica tipo);

protected:
    int SituazioneForm() const override;

private:
    IBQuery *QueryAnteprima;
    // read committed: each query shows what is committed then
    IBTransaction *transazioneAnteprima_;
};

// The starter of ShowIntInfFormX.
void AvviaIntInfForm(int utente, int finestra);

} // namespace curavel
