#pragma once
// "Configurazione sms": the SMS way (the site's list or the gateway), the
// gateway's and the list's parameters, the three message templates, and the
// FTP and HTTP access to the practice's web site, which can be tried with the
// values on screen before they are saved. 25 global keys, loaded on opening
// and written one after the other on "Ok".
#include <QString>

#include "foundation/FormCuravel.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace curavel {

class TGruppoRadio;

class TConfSmsForm : public TFormCuravel {
    Q_OBJECT
public:
    TConfSmsForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QTabBar *TabSetConfSms;
    QStackedWidget *NotebookConfSms;
    QPushButton *ButtonOk, *ButtonCancel;

    // ---- page "SMS"
    TGruppoRadio *RadioTipoInvioSMS;
    QStackedWidget *NotebookTipoInvio; // "Sito", "Http"
    QLineEdit *EditMittenteSMS, *EditOggettoSMS, *EditSuffissoHostingSMS, *EditDestinazFileSMS, *EditAcqFileSMS,
        *EditPercorsoFileDestSMS, *EditDirectoryEsportazioneSMS;
    QLineEdit *EditNomeMittenteSMS, *EditPercorsoCurlSMS, *EditAuthKeySMS, *EditAuthSecretSMS;
    QPushButton *ButtonPercorsoCurlSMS;
    QLineEdit *EditPrefissoSMS, *EditTestoSMS, *EditSingoloSMS, *EditTestoRichiamiSMS;
    QPushButton *ButtonHelpSMS;

    // ---- page "FTP"
    QLineEdit *EditHostHttpFTP, *EditHostFTP, *EditUserFTP, *EditPwdFTP, *EditDirFTP, *EditWwwDirFTP;
    TGruppoRadio *RadioTipoFTP;
    QCheckBox *CheckPassivoFTP, *CheckAbilitaPHPFTP;
    QPushButton *ButtonTestConnessione, *ButtonHelpFTP;
    // The connection test's log, never shown.
    QPlainTextEdit *MemoTest;

    void Inizializzazione();
    void CaricaDati();
    // Every key in its order; false after the message of the first that fails.
    bool SalvaDati();
    void AbilitaControlliSMS(bool abilita);
    void AbilitaControlliFTP(bool abilita);
    void CambioPagina(int pagina);
    void TestConnessione();
    void SceltaPercorsoCurl();
    void ButtonOkClick();

protected:
    int SituazioneForm() const override;
};

// Starter of ShowConfSmsFormX: the main archive is its only check.
void AvviaConfSmsForm(int utente, int finestra);

} // namespace curavel
