/*
 * Shows and stores the settings for sending text messages and for the FTP connection, on two pages
 * switched by a tab bar. The constructor builds the widgets, connects them and only then loads the
 * stored values, since the loading writes into those widgets. Ok sends the fields of both pages
 * through Impostazione and closes the window only when every write succeeds; Cancel closes it with
 * nothing written. The connection test and the folder choice work on the values on screen, without
 * storing them.
 */
#include "messaging/ConfSmsForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "messaging/DataModuleSMS.h"
#include "messaging/QelWebForm.h"
#include "platform/Dialoghi.h"
#include "settings/SelDirForm.h"

namespace curavel {

namespace {

const QString AiutoSMS = QStringLiteral(
    "Tag riconosciuti nelle frasi predefinite per autocomposizione messaggi.\r\n\r\nSms avvisi\r\n- RAGSOC\r\n"
    "- DATAAPPUNTAMENTO\r\n- ORAAPPUNTAMENTO\r\n\r\nRichiami\r\n- NOMEVISITA\r\n- NOMEPROFESSIONISTA");
const QString AiutoFTP = QStringLiteral(
    "VERIFICA CONNESSIONE\r\nPremendo questo pulsante viene effettuato un test di connessione al sito FTP.\r\n\r\n"
    "DIRECTORY FTP\r\nE' la cartella root contente il sito nella quale vanno salvati i files\r\n\r\n"
    "DIRECTORY HTTP\r\nE' la cartella root partendo dalla quale si lanciano i file php.\r\n\r\n"
    "FILE UTENTI\r\nIl file utenti viene salvato nella cartella segnata come DIRECTORY FTP e viene\r\n"
    "lanciato un file php a partire dalla DIRECTORY HTTP");

// The stored form of the check boxes and of the FTP access type. Loading compares with "1" alone,
// so a missing or different value reads as off and is written back as "0" at the next Ok.
const QString Acceso = QStringLiteral("1");
const QString Spento = QStringLiteral("0");

// A captioned edit on a row of a grid: the caption button focuses it.
QLineEdit *riga(QWidget *pagina, QGridLayout *g, int r, const QString &chiave, const QString &didascalia,
                int massimo = 0)
{
    // One key names both widgets: "HostFTP" gives EditHostFTP and ButtonHostFTP. The edit is made
    // before its caption button because the button receives it as the target of the focus.
    QLineEdit *e = Campo(pagina, "Edit" + chiave, massimo);
    g->addWidget(PulsanteDidascalia(pagina, "Button" + chiave, didascalia, e), r, 0);
    g->addWidget(e, r, 1);
    return e;
}

} // namespace

TConfSmsForm::TConfSmsForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ConfSmsForm"));
    auto *v = new QVBoxLayout(this);
    // The outer stack, one page per tab. CambioPagina uses the tab's index as the page's index, so
    // pages must be added here in the same order as the tabs below.
    NotebookConfSms = new QStackedWidget(this);
    NotebookConfSms->setObjectName(QStringLiteral("NotebookConfSms"));
    v->addWidget(NotebookConfSms, 1);

    // ---- page "SMS"
    {
        // Made without a parent; addWidget at the end of this block hands it to the stack, which
        // then owns it and deletes it.
        auto *pagina = new QWidget;
        pagina->setObjectName(QStringLiteral("PaginaSMS"));
        auto *pv = new QVBoxLayout(pagina);
        // The order of the two captions is a rule: index 0 shows the first page of
        // NotebookTipoInvio (the site) and index 1 the second (direct http), and CaricaDati and
        // SalvaDati tie index 1 to the stored "HTTP".
        RadioTipoInvioSMS =
            new TGruppoRadio(QStringLiteral(" Tipo invio "),
                             {QStringLiteral("Tramite sito RVM"), QStringLiteral("Tramite http diretto")}, pagina, 2);
        RadioTipoInvioSMS->setObjectName(QStringLiteral("RadioTipoInvioSMS"));
        pv->addWidget(RadioTipoInvioSMS);
        NotebookTipoInvio = new QStackedWidget(pagina);
        NotebookTipoInvio->setObjectName(QStringLiteral("NotebookTipoInvio"));

        auto *sito = new QWidget;
        sito->setObjectName(QStringLiteral("PaginaSito"));
        auto *gs = new QGridLayout(sito);
        // All spare width goes to the edits in column 1, leaving the caption buttons as narrow as
        // their texts allow.
        gs->setColumnStretch(1, 1);
        EditMittenteSMS = riga(sito, gs, 0, QStringLiteral("MittenteSMS"), QStringLiteral("Mail mittente Sms"), 60);
        EditOggettoSMS =
            riga(sito, gs, 1, QStringLiteral("OggettoSMS"), QStringLiteral("Oggetto sms (non visibile in sms)"), 50);
        EditSuffissoHostingSMS =
            riga(sito, gs, 2, QStringLiteral("SuffissoHostingSMS"), QStringLiteral("Suffisso hosting sms"), 60);
        EditDestinazFileSMS =
            riga(sito, gs, 3, QStringLiteral("DestinazFileSMS"), QStringLiteral("Destinazione file su Web"), 255);
        EditAcqFileSMS =
            riga(sito, gs, 4, QStringLiteral("AcqFileSMS"), QStringLiteral("File php su web di elaborazione"), 255);
        EditPercorsoFileDestSMS = riga(sito, gs, 5, QStringLiteral("PercorsoFileDestSMS"),
                                       QStringLiteral("Percorso File x invio sms da file"), 255);
        EditDirectoryEsportazioneSMS = riga(sito, gs, 6, QStringLiteral("DirectoryEsportazioneSMS"),
                                            QStringLiteral("Directory esportazione"), 255);
        // Row 7 is empty; it takes the spare height so that rows 0 to 6 stay together at the top.
        gs->setRowStretch(7, 1);
        NotebookTipoInvio->addWidget(sito);

        auto *http = new QWidget;
        http->setObjectName(QStringLiteral("PaginaHttp"));
        auto *gh = new QGridLayout(http);
        gh->setColumnStretch(1, 1);
        EditNomeMittenteSMS = riga(http, gh, 0, QStringLiteral("NomeMittenteSMS"), QStringLiteral("Mittente"));
        // Built by hand instead of through riga, whose caption button would only move the focus.
        EditPercorsoCurlSMS = Campo(http, QStringLiteral("EditPercorsoCurlSMS"));
        // the caption button chooses the folder
        ButtonPercorsoCurlSMS = Pulsante(http, QStringLiteral("ButtonPercorsoCurlSMS"),
                                         QStringLiteral("Percorso \"%1\"").arg(ProgrammaCurl));
        gh->addWidget(ButtonPercorsoCurlSMS, 1, 0);
        gh->addWidget(EditPercorsoCurlSMS, 1, 1);
        EditAuthKeySMS = riga(http, gh, 2, QStringLiteral("AuthKeySMS"), QStringLiteral("Auth Key"));
        EditAuthSecretSMS = riga(http, gh, 3, QStringLiteral("AuthSecretSMS"), QStringLiteral("Auth Secret"));
        // a secret is not for whoever stands behind the operator
        EditAuthSecretSMS->setEchoMode(QLineEdit::Password);
        // Again an empty row below the fields, here the fifth, taking up the spare height.
        gh->setRowStretch(4, 1);
        NotebookTipoInvio->addWidget(http);
        pv->addWidget(NotebookTipoInvio);

        // These fields sit on the page itself, under the inner stack, so they stay visible
        // whichever way of sending is chosen.
        auto *comuni = new QGridLayout;
        comuni->setColumnStretch(1, 1);
        EditPrefissoSMS = riga(pagina, comuni, 0, QStringLiteral("PrefissoSMS"), QStringLiteral("Prefisso"), 10);
        EditPrefissoSMS->setMaximumWidth(100);
        EditTestoSMS =
            riga(pagina, comuni, 1, QStringLiteral("TestoSMS"), QStringLiteral("Testo sms da file (max 160)"), 160);
        EditSingoloSMS = riga(pagina, comuni, 2, QStringLiteral("SingoloSMS"),
                              QStringLiteral("Testo sms da singoli (max 160)"), 160);
        EditTestoRichiamiSMS = riga(pagina, comuni, 3, QStringLiteral("TestoRichiamiSMS"),
                                    QStringLiteral("Testo richiami (max 160)"), 255);
        pv->addLayout(comuni);
        auto *h = new QHBoxLayout;
        h->addStretch(1);
        ButtonHelpSMS = Pulsante(pagina, QStringLiteral("ButtonHelpSMS"), QStringLiteral("&Help"));
        h->addWidget(ButtonHelpSMS);
        pv->addLayout(h);
        NotebookConfSms->addWidget(pagina);
    }

    // ---- page "FTP"
    {
        // Like the first page, it gets its owner from addWidget at the end of the block.
        auto *pagina = new QWidget;
        pagina->setObjectName(QStringLiteral("PaginaFTP"));
        auto *pv = new QVBoxLayout(pagina);
        auto *gruppo = new QGroupBox(QStringLiteral(" Parametri connessione al web "), pagina);
        gruppo->setObjectName(QStringLiteral("GroupParametriWeb"));
        auto *g = new QGridLayout(gruppo);
        g->setColumnStretch(1, 1);
        EditHostHttpFTP = riga(gruppo, g, 0, QStringLiteral("HostHttpFTP"), QStringLiteral("Host HTTP"), 60);
        EditHostFTP = riga(gruppo, g, 1, QStringLiteral("HostFTP"), QStringLiteral("Host FTP"), 60);
        EditUserFTP = riga(gruppo, g, 2, QStringLiteral("UserFTP"), QStringLiteral("Nome Utente"), 50);
        EditPwdFTP = riga(gruppo, g, 3, QStringLiteral("PwdFTP"), QStringLiteral("Password"), 30);
        EditPwdFTP->setEchoMode(QLineEdit::Password);
        // The index is the stored value: 0 is saved as "0" and 1 as "1", so swapping or inserting
        // captions would change the meaning of settings already saved.
        RadioTipoFTP = new TGruppoRadio(QStringLiteral(" Tipo accesso "),
                                        {QStringLiteral("NMFtp"), QStringLiteral("Indy")}, gruppo, 2);
        RadioTipoFTP->setObjectName(QStringLiteral("RadioTipoFTP"));
        g->addWidget(RadioTipoFTP, 4, 0, 1, 2);
        // It can be ticked under either access type, but the connection test heeds it only with
        // the second one.
        CheckPassivoFTP = new QCheckBox(QStringLiteral("FTP Passivo"), gruppo);
        CheckPassivoFTP->setObjectName(QStringLiteral("CheckPassivoFTP"));
        g->addWidget(CheckPassivoFTP, 5, 1);
        EditDirFTP = riga(gruppo, g, 6, QStringLiteral("DirFTP"), QStringLiteral("Directory FTP"), 80);
        EditWwwDirFTP = riga(gruppo, g, 7, QStringLiteral("WwwDirFTP"), QStringLiteral("Directory HTTP"), 80);
        CheckAbilitaPHPFTP = new QCheckBox(QStringLiteral("Abilitazione PHP"), gruppo);
        CheckAbilitaPHPFTP->setObjectName(QStringLiteral("CheckAbilitaPHPFTP"));
        g->addWidget(CheckAbilitaPHPFTP, 8, 1);
        pv->addWidget(gruppo);
        pv->addStretch(1);
        auto *h = new QHBoxLayout;
        h->addStretch(1);
        ButtonTestConnessione =
            Pulsante(pagina, QStringLiteral("ButtonTestConnessione"), QStringLiteral("&Test conness."));
        ButtonHelpFTP = Pulsante(pagina, QStringLiteral("ButtonHelpFTP"), QStringLiteral("&Help"));
        h->addWidget(ButtonTestConnessione);
        h->addWidget(ButtonHelpFTP);
        pv->addLayout(h);
        // Hidden and placed in no layout: TestConnessione passes it to Connetti and Disconnetti,
        // and the operator never sees it in this window.
        MemoTest = new QPlainTextEdit(pagina);
        MemoTest->setObjectName(QStringLiteral("MemoTest"));
        MemoTest->hide();
        NotebookConfSms->addWidget(pagina);
    }

    // The bar goes into the layout after the stack, so it lies below the pages; RoundedSouth draws
    // the tabs to suit that side.
    TabSetConfSms = new QTabBar(this);
    TabSetConfSms->setObjectName(QStringLiteral("TabSetConfSms"));
    TabSetConfSms->setShape(QTabBar::RoundedSouth);
    // Index 0 must stay the SMS page and index 1 the FTP page, matching the stack and the test on
    // 0 in CambioPagina.
    TabSetConfSms->addTab(QStringLiteral("SMS"));
    TabSetConfSms->addTab(QStringLiteral("FTP"));
    v->addWidget(TabSetConfSms);
    {
        auto *h = new QHBoxLayout;
        h->addStretch(1);
        ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("Ok"));
        ButtonOk->setDefault(true);
        ButtonCancel = Pulsante(this, QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));
        h->addWidget(ButtonOk);
        h->addWidget(ButtonCancel);
        v->addLayout(h);
    }

    // Connected after the tabs were added: the first addTab already makes tab 0 current and
    // signals it, which goes unheard here. Inizializzazione therefore sets up the first page
    // itself.
    Collega(TabSetConfSms, &QTabBar::currentChanged, this, [this](int i) { CambioPagina(i); });
    // A choice by the operator turns the inner page at once; the stored setting changes only at
    // Ok.
    Collega(RadioTipoInvioSMS, &TGruppoRadio::Scelta, this, [this](int i) { NotebookTipoInvio->setCurrentIndex(i); });
    Collega(ButtonPercorsoCurlSMS, &QPushButton::clicked, this, &TConfSmsForm::SceltaPercorsoCurl);
    Collega(ButtonHelpSMS, &QPushButton::clicked, this,
            [this] { MessageDlg(AiutoSMS, TipoMsg::Information, mbOK, this); });
    Collega(ButtonHelpFTP, &QPushButton::clicked, this,
            [this] { MessageDlg(AiutoFTP, TipoMsg::Information, mbOK, this); });
    Collega(ButtonTestConnessione, &QPushButton::clicked, this, &TConfSmsForm::TestConnessione);
    Collega(ButtonOk, &QPushButton::clicked, this, &TConfSmsForm::ButtonOkClick);
    // Nothing needs undoing, because the fields are written to the settings only by SalvaDati.
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { close(); });
    resize(620, 480);
    // Must stay last: it goes through the tab bar, both stacks, the buttons and every edit, all of
    // which must exist by now.
    Inizializzazione();
}

int TConfSmsForm::SituazioneForm() const { return DataModule()->Situazioni().FormConfSms; }

void TConfSmsForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Configurazione sms"));
    TabSetConfSms->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) on a bar already at 0 emits no signal. Without
    // this line the buttons of both pages would stay enabled until the first change of tab.
    CambioPagina(0);
    CaricaDati();
    CaricaPosizione();
}

void TConfSmsForm::CambioPagina(int pagina)
{
    // Both groups of buttons are switched off before the one of the page shown is switched on, so
    // never more than one is active. Any index other than 0 counts as the FTP page; a third tab
    // would need its own case here.
    NotebookConfSms->setCurrentIndex(pagina);
    AbilitaControlliSMS(false);
    AbilitaControlliFTP(false);
    if (pagina == 0)
        AbilitaControlliSMS(true);
    else
        AbilitaControlliFTP(true);
}

void TConfSmsForm::AbilitaControlliSMS(bool abilita) { ButtonHelpSMS->setEnabled(abilita); }

void TConfSmsForm::AbilitaControlliFTP(bool abilita)
{
    ButtonTestConnessione->setEnabled(abilita);
    ButtonHelpFTP->setEnabled(abilita);
}

// Each key read here has its counterpart in SalvaDati. A setting added to only one of the two
// would either show up and never be saved, or be overwritten at Ok with whatever its empty field
// holds.
void TConfSmsForm::CaricaDati()
{
    TTabXForm *tx = TabX();
    // Captures tx by value, so TabX() is asked once for the whole load.
    const auto testo = [tx](Chiave k) { return Impostazione::Testo(tx, k); };
    EditMittenteSMS->setText(testo(Chiave::MittenteSMS));
    EditOggettoSMS->setText(testo(Chiave::OggettoSMS));
    EditPrefissoSMS->setText(testo(Chiave::PrefissoSMS));
    EditSuffissoHostingSMS->setText(testo(Chiave::SuffissoHostingSMS));
    EditDestinazFileSMS->setText(testo(Chiave::DestinazFileSMS));
    EditAcqFileSMS->setText(testo(Chiave::AcqFileSMS));
    EditPercorsoFileDestSMS->setText(testo(Chiave::PercorsoFileDestSMS));
    EditDirectoryEsportazioneSMS->setText(testo(Chiave::DirectoryEsportazioneSMS));
    EditTestoSMS->setText(testo(Chiave::TestoSMS));
    EditSingoloSMS->setText(testo(Chiave::SingoloSMS));
    EditTestoRichiamiSMS->setText(testo(Chiave::TestoRichiamiSMS));
    // Only the exact text "HTTP" selects direct sending; a missing or unknown value falls back to
    // the site, and the next Ok stores it as "SITO".
    RadioTipoInvioSMS->SetItemIndex(testo(Chiave::TipoInvioSMS) == QLatin1String("HTTP") ? 1 : 0);
    // Sets the inner page directly, so it agrees with the radio group even if setting the index
    // from code raises no Scelta.
    NotebookTipoInvio->setCurrentIndex(RadioTipoInvioSMS->ItemIndex());
    EditNomeMittenteSMS->setText(testo(Chiave::NomeMittenteSMS));
    EditPercorsoCurlSMS->setText(testo(Chiave::PercorsoCurlSMS));
    EditAuthKeySMS->setText(testo(Chiave::AuthKeySMS));
    EditAuthSecretSMS->setText(testo(Chiave::AuthSecretSMS));
    EditHostHttpFTP->setText(testo(Chiave::HostHttpFTP));
    EditHostFTP->setText(testo(Chiave::HostFTP));
    EditUserFTP->setText(testo(Chiave::UserFTP));
    EditPwdFTP->setText(testo(Chiave::PwdFTP));
    RadioTipoFTP->SetItemIndex(testo(Chiave::TipoFTP) == Acceso ? 1 : 0);
    CheckPassivoFTP->setChecked(testo(Chiave::PassivoFTP) == Acceso);
    EditDirFTP->setText(testo(Chiave::DirFTP));
    EditWwwDirFTP->setText(testo(Chiave::WwwDirFTP));
    CheckAbilitaPHPFTP->setChecked(testo(Chiave::AbilitaPHPFTP) == Acceso);
    // a long template shows from its beginning
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->setCursorPosition(0);
}

bool TConfSmsForm::SalvaDati()
{
    // One write after the other, each committed: a failure keeps the ones
    // before it and names the page of the one that failed.
    const std::vector<std::pair<Chiave, QString>> sms = {
        {Chiave::MittenteSMS, EditMittenteSMS->text()},
        {Chiave::OggettoSMS, EditOggettoSMS->text()},
        {Chiave::PrefissoSMS, EditPrefissoSMS->text()},
        {Chiave::SuffissoHostingSMS, EditSuffissoHostingSMS->text()},
        {Chiave::DestinazFileSMS, EditDestinazFileSMS->text()},
        {Chiave::AcqFileSMS, EditAcqFileSMS->text()},
        {Chiave::PercorsoFileDestSMS, EditPercorsoFileDestSMS->text()},
        {Chiave::DirectoryEsportazioneSMS, EditDirectoryEsportazioneSMS->text()},
        {Chiave::TestoSMS, EditTestoSMS->text()},
        {Chiave::SingoloSMS, EditSingoloSMS->text()},
        {Chiave::TestoRichiamiSMS, EditTestoRichiamiSMS->text()},
        {Chiave::TipoInvioSMS, RadioTipoInvioSMS->ItemIndex() == 1 ? QStringLiteral("HTTP") : QStringLiteral("SITO")},
        {Chiave::NomeMittenteSMS, EditNomeMittenteSMS->text()},
        {Chiave::PercorsoCurlSMS, EditPercorsoCurlSMS->text()},
        {Chiave::AuthKeySMS, EditAuthKeySMS->text()},
        {Chiave::AuthSecretSMS, EditAuthSecretSMS->text()},
    };
    // Check boxes and the radio group are turned into "1" or "0", the same form CaricaDati
    // compares with. The passive flag is saved as ticked even when the first access type is
    // chosen, so the tick is still there after switching back.
    const std::vector<std::pair<Chiave, QString>> ftp = {
        {Chiave::HostHttpFTP, EditHostHttpFTP->text()},
        {Chiave::HostFTP, EditHostFTP->text()},
        {Chiave::UserFTP, EditUserFTP->text()},
        {Chiave::PwdFTP, EditPwdFTP->text()},
        {Chiave::TipoFTP, RadioTipoFTP->ItemIndex() == 1 ? Acceso : Spento},
        {Chiave::PassivoFTP, CheckPassivoFTP->isChecked() ? Acceso : Spento},
        {Chiave::DirFTP, EditDirFTP->text()},
        {Chiave::WwwDirFTP, EditWwwDirFTP->text()},
        {Chiave::AbilitaPHPFTP, CheckAbilitaPHPFTP->isChecked() ? Acceso : Spento},
    };
    TTabXForm *tx = TabX();
    const auto scrivi = [this, tx](const std::vector<std::pair<Chiave, QString>> &chiavi, const QString &pagina) {
        // The loop follows the order of the list and stops at the first failure. If TestoSMS, the
        // ninth SMS entry, fails, the eight before it are already stored and the seven after it
        // are not tried.
        for (const auto &[chiave, valore] : chiavi)
            if (!Impostazione::Scrivi(tx, chiave, valore)) {
                // The message names the page and not the field, and asks the operator to check all
                // the changes, because part of them may already be stored.
                MessageDlg("Errore durante il salvataggio dei parametri in " + pagina +
                               "\r\nControllare tutte le modifiche fatte",
                           TipoMsg::Error, mbOK, this);
                return false;
            }
        return true;
    };
    // The && matters: after a failure on the SMS page no FTP setting is written and no second
    // message appears. True means that every key of both lists went through.
    return scrivi(sms, QStringLiteral("SMS")) && scrivi(ftp, QStringLiteral("FTP"));
}

void TConfSmsForm::ButtonOkClick()
{
    // On a failure the window stays open with the values as typed. Another Ok writes all the keys
    // again from the first, which does no harm to those already stored, as they get the same
    // values.
    if (SalvaDati())
        close();
}

void TConfSmsForm::TestConnessione()
{
    // A local object, so the waiting window is gone by the end of this method on every path.
    TInfoElabForm info(this);
    info.setWindowIcon(windowIcon());
    info.setWindowTitle(QStringLiteral("Comunicazione applicazione"));
    info.Label2->setText(QStringLiteral("Connessione in corso..."));
    info.Label2->setAlignment(Qt::AlignCenter);
    // The bar and the cancel button are hidden because nothing here would move the one or answer
    // the other while the connection is tried.
    info.BarraProgresso->hide();
    info.ButtonAnnulla->hide();
    info.Mostra();

    // the values on screen, saved or not; the form lives as long as the window
    auto *web = new TQelWebForm(this);
    // The parameters must be set before Connetti is called. They come from the edits, so new
    // values can be tried before deciding whether to store them with Ok.
    web->UserFTP = EditUserFTP->text();
    web->PwdFTP = EditPwdFTP->text();
    web->HostHttpFTP = EditHostHttpFTP->text();
    web->HostFTP = EditHostFTP->text();
    // With no choice made in the group the index is not 1, so the first type is used.
    web->TipoFTP = RadioTipoFTP->ItemIndex() == 1 ? 1 : 0;
    // Passive mode counts only with type 1: with type 0 a ticked box gives false here. TipoFTP
    // must therefore be assigned before this line.
    web->Passivo = web->TipoFTP == 1 && CheckPassivoFTP->isChecked();
    // Success is what Connetti answers; only then is there a connection to end. A successful test
    // leaves none open, since it disconnects before telling the operator.
    if (web->Connetti(MemoTest)) {
        web->Disconnetti(MemoTest);
        // Closed before the message, so "Connessione in corso..." is not still on screen next to
        // the outcome; the failure branch does the same.
        info.close();
        MessageDlg(QStringLiteral("Connessione avvenuta correttamente"), TipoMsg::Information, mbOK, this);
    } else {
        info.close();
        Avviso(QStringLiteral("Impossibile effettuare la connessione. Verificare i parametri."), this);
    }
}

void TConfSmsForm::SceltaPercorsoCurl()
{
    // The current text of the field is passed along as the second argument. An empty answer means
    // no folder was chosen, and the path stays as it was.
    const QString cartella = ScegliCartella(this, EditPercorsoCurlSMS->text());
    if (!cartella.isEmpty())
        EditPercorsoCurlSMS->setText(cartella);
    // The focus goes to the field in both cases, so the operator can correct the path by hand. The
    // new path is stored only at Ok.
    EditPercorsoCurlSMS->setFocus();
}

void AvviaConfSmsForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    // The form gets no owner widget, and the data module pointer comes from whoever calls this
    // function. It captures nothing, so it does not depend on the locals of AvviaConfSmsForm.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TConfSmsForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
