#pragma once
// "Impostazioni invio mail documenti": for each of the five document lines the
// folder and name of the PDF sent by mail, the subject and body of the mail;
// for all of them the program that sends it and an address for copies. 22
// global keys read on opening, checked and written one at a time on "Ok".
#include <vector>

#include "foundation/FormCuravel.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace curavel {

class TGruppoRadio;

class TImpoMailForm : public TFormCuravel {
    Q_OBJECT
public:
    TImpoMailForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QTabBar *TabSetImpoMail;
    QStackedWidget *NotebookImpoMail;
    QWidget *PanelImpoMail;
    QPushButton *ButtonOk, *ButtonCancel;
    TGruppoRadio *Generiche_RadioAppInvioMail;
    QLineEdit *Generiche_EditMailPerConoscenza;

    // The controls of one document line's page.
    struct Linea {
        QString nome, pagina; // in key names; the tab's caption
        QLineEdit *EditPercorsoPDF, *EditNomePDF, *EditOggettoMail;
        QPlainTextEdit *MemoCorpoMail;
        QPushButton *ButtonPercorsoPDF;
    };
    std::vector<Linea> Linee;

    void Inizializzazione();
    void CaricaDati();
    bool ControllaDati();
    bool SalvaDati();
    void SelezionePercorsoPDF(QLineEdit *campo);
    void Help();
    void NotebookImpoMailPageChanged();
    void ButtonOkClick();

protected:
    int SituazioneForm() const override;
};

// Starter of ShowImpoMailFormX.
void AvviaImpoMailForm(int utente, int finestra);

} // namespace curavel
