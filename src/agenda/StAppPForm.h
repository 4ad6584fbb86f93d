#pragma once
// A patient's appointments: the list of one client's appointments over a date
// range (or all of them) with one or two agenda professionals, its print, the
// clearing of every listed appointment at once, and the accident-insurance
// page that marks the selected appointments.
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "foundation/FormCuravel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace curavel {

class IBQuery;
class TModelloQuery;
class TRVMGrid;
class TSelettoreData;

// "Applica infortunistica": cycle number, agency and its code.
class TApplicaInfortForm : public QDialog {
    Q_OBJECT
public:
    TApplicaInfortForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QLineEdit *EditNCicloTerapia, *EditInf;
    QComboBox *ComboNomeInfortunistica;
    QStringList CodiciInfortunistica; // the agencies' codes, at the positions of the names
    QPushButton *ButtonNCicloTerapia, *ButtonNomeInfortunistica, *ButtonInf, *ButtonOk, *ButtonCancel;

private:
    void ok();
};

class TStAppPForm : public TFormCuravel {
    Q_OBJECT
public:
    TStAppPForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceCliente,
                const QDate &dataIniziale, const QDate &dataFinale);
    ~TStAppPForm() override;

    // ---- page "Stampa"
    QStackedWidget *NotebookStAppP;
    QWidget *PaginaStampa, *PaginaInfortunistica;
    TSelettoreData *EditDataIniziale, *EditDataFinale;
    QPushButton *ButtonDataIniziale, *ButtonDataFinale;
    QCheckBox *CheckTuttiApp, *CheckEditaReport;
    QLineEdit *EditCodiceCliente, *MemoRagSoc, *EditMedico1, *EditMedico2;
    QLabel *StaticIndirizzo, *StaticCap, *StaticCitta, *StaticProv, *StaticDescrizioneMedico1,
        *StaticDescrizioneMedico2;
    QPushButton *ButtonCliente, *ButtonMedico1, *ButtonMedico2, *ButtonEseguiRicerca, *ButtonStampa, *ButtonEliminaApp,
        *ButtonModoInfortunistica, *ButtonChiudi;
    TRVMGrid *GridClienti;
    QTableView *GridAnteprima;
    QTimer *TimerRagSoc, *TimerCodiceCliente, *TimerMedico1, *TimerMedico2;

    // ---- page "Infortunistica"
    QLabel *LabelSelezione;
    QPushButton *ButtonIndietro_Infortunistica, *ButtonSelez_Infortunistica, *ButtonDeselez_Infortunistica,
        *ButtonApplicaInfort_Infortunistica, *ButtonTogliInfort_Infortunistica, *ButtonAssegnaValore_Infortunistica,
        *ButtonTogliValore_Infortunistica, *ButtonSegnaEseguito_Infortunistica, *ButtonTogliEseguito_Infortunistica,
        *ButtonSegnaFatturato_Infortunistica, *ButtonTogliFatturato_Infortunistica,
        *ButtonSegnaIncassato_Infortunistica, *ButtonTogliIncassato_Infortunistica, *ButtonSegnaChiuso_Infortunistica,
        *ButtonTogliChiuso_Infortunistica;

    TModelloQuery *SourceAnteprima;

    // The SELEZ keys of the rows chosen on the insurance page.
    QStringList Selezione;

    void EseguiRicerca();
    // Reopens the list and returns to the row that was current, when it is still there.
    void RefreshAnteprima();
    // One change of the selected rows: columns and values (a null value writes NULL),
    // committed together; false after the message.
    bool ApplicaModifiche(const QStringList &campi, const QVariantList &valori);

    void ButtonStampaClick();
    void ButtonEliminaAppClick();
    void ButtonClienteClick();
    void ButtonMedicoClick(int quale);
    void SelezionaRigaCorrente();

    // The global setting that holds the block-clearing password.
    static const char *const ChiavePasswordElimina;

protected:
    int SituazioneForm() const override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    IBQuery *QueryAnteprima, *QueryClienti;
    void costruisci();
    void creaPaginaStampa();
    void creaPulsantiStampa(QVBoxLayout *ps);
    void creaPaginaInfortunistica();
    void creaAnteprima();
    void titoliAnteprima();
    void spostaAnteprima(int paginaCorrente);
    void collegaSegnali();
    void collegaInfortunistica();
    void abilitaPeriodo(bool tutti);
    void codiceClienteDigitato();
    void codiceClienteScaduto();
    void medicoDigitato(int quale);
    void selezionaTutto();
    void deselezionaTutto();
    void togliInfortunistica();
    void togliValore();
    void pagina(int indice);
    void decodificaCliente();
    void decodificaMedico(int quale);
    void apriClienti();
    void prendiCliente();
    QString selezCorrente() const;
    void azione(const QString &domanda, const QStringList &campi, const QVariantList &valori);
    void applicaInfortunistica();
    void assegnaValore();
    bool aggiornaSelezione(const QStringList &chiavi, const QStringList &campi, const QVariantList &valori);

    // Where the preview goes on each page.
    QVBoxLayout *pannelloStampa_ = nullptr, *pannelloInf_ = nullptr;
};

// The agenda's way in: the window modal on a client and a day, freed when closed.
void ApriStAppPForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceCliente,
                    const QDate &data);

} // namespace curavel
