/*
 * A window that sends one text to one number through the gateway. The constructor fills the number
 * and the starting text and wires the controls; while the operator types, the counter label and
 * the key filter both measure Testo(), the form with CR LF that is also sent and logged. The send
 * runs in one method: checks, confirmation, gateway, verdict box, log row. invioInCorso_ spans all
 * of it after the confirmation and blocks both another send and closing. The registry reaches the
 * window through the opener installed when the program starts.
 */
#include "messaging/SMSSingoloForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Desktop.h"
#include "foundation/FinestreCliente.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "messaging/DataModuleSMS.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

TSMSSingoloForm::TSMSSingoloForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &numeroCellulare)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("SMSSingoloForm"));
    setWindowTitle(QStringLiteral("Invio SMS"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    EditNumero = Campo(this, QStringLiteral("EditNumero"));
    ButtonNumero = PulsanteDidascalia(this, QStringLiteral("ButtonNumero"), QStringLiteral("Numero"));
    MemoTesto = new QPlainTextEdit(this);
    MemoTesto->setObjectName(QStringLiteral("MemoTesto"));
    MemoTesto->setTabChangesFocus(true);
    MemoTesto->setMinimumSize(360, 100);
    ButtonTesto = PulsanteDidascalia(this, QStringLiteral("ButtonTesto"), QStringLiteral("Testo"));
    LabelCaratteri = Etichetta(this, QStringLiteral("LabelCaratteri"), QString());
    LabelCaratteri->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(ButtonNumero, 0, 0);
    g->addWidget(EditNumero, 0, 1);
    g->addWidget(ButtonTesto, 1, 0, Qt::AlignTop);
    g->addWidget(MemoTesto, 1, 1);
    g->addWidget(LabelCaratteri, 2, 1);
    v->addLayout(g);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    ButtonInvia = Pulsante(this, QStringLiteral("ButtonInvia"), QStringLiteral("&Invia"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    h->addWidget(ButtonInvia);
    h->addWidget(ButtonChiudi);
    v->addLayout(h);

    EditNumero->setText(TDataModuleSMS::PuliziaNumeroCell(numeroCellulare));
    // The memo holds line breaks as LF, so the setting's CR LF are reduced here; Testo() does the
    // opposite on the way out.
    QString iniziale = Impostazione::Testo(TabX(), Chiave::SingoloSMS);
    iniziale.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    MemoTesto->setPlainText(iniziale);
    // Called by hand because textChanged is connected only below, after the starting text is in.
    aggiornaContatore();

    MemoTesto->installEventFilter(this);
    connect(MemoTesto, &QPlainTextEdit::textChanged, this, [this] { aggiornaContatore(); });
    Collega(ButtonInvia, &QPushButton::clicked, this, &TSMSSingoloForm::ButtonInviaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    adjustSize();
}

QString TSMSSingoloForm::Testo() const
{
    // Works on a copy, the memo stays as it is. "a", a break and "b" are 3 characters in the memo
    // and 4 here.
    return MemoTesto->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

int TSMSSingoloForm::Caratteri() const { return int(Testo().size()); }

void TSMSSingoloForm::aggiornaContatore()
{
    // The characters left, not those used: 150 typed shows "(10 car.)". After a long paste it goes
    // below zero, 165 showing "(-5 car.)".
    LabelCaratteri->setText(QStringLiteral("(") + QString::number(MassimoCaratteri - Caratteri()) +
                            QStringLiteral(" car.)"));
    LabelCaratteri->repaint();
}

bool TSMSSingoloForm::eventFilter(QObject *o, QEvent *e)
{
    // At the limit a key that would add a character is dropped; the editing
    // keys (Backspace, Delete, arrows, Ctrl combinations) still work, and a
    // longer pasted text is left to the check of the send.
    if (o == MemoTesto && e->type() == QEvent::KeyPress && Caratteri() == MassimoCaratteri) {
        const auto *k = static_cast<QKeyEvent *>(e);
        const bool controllo = k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        // Return and Enter are tested by key, since the text they carry is a control character
        // that isPrint() refuses, yet they add a line break, worth two characters.
        const bool aggiunge = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                              (!controllo && !k->text().isEmpty() && k->text().at(0).isPrint());
        if (aggiunge)
            return true;
    }
    return TFormCuravel::eventFilter(o, e);
}

// While the gateway call runs, ButtonInviaClick is still on the stack and will touch the fields
// and buttons when it goes on, so the window has to outlive it.
bool TSMSSingoloForm::PuoChiudere() { return !invioInCorso_; }

void TSMSSingoloForm::showEvent(QShowEvent *e)
{
    TFormCuravel::showEvent(e);
    CentraSulloSchermo(this, parentWidget());
}

// Every check returns before anything leaves, and the operator's yes is asked last, when the send
// can really start. Only after that does the method change any state.
void TSMSSingoloForm::ButtonInviaClick()
{
    if (invioInCorso_)
        return;
    if (EditNumero->text().isEmpty()) {
        Avviso(QStringLiteral("Inserire il numero del destinatario"), this);
        return;
    }
    if (MemoTesto->toPlainText().isEmpty()) {
        Avviso(QStringLiteral("Inserire il testo da inviare"), this);
        return;
    }
    // Exactly 160 passes. The count is that of Testo(): 159 letters and one line break make 161
    // and are refused.
    if (Caratteri() > MassimoCaratteri) {
        Avviso(QStringLiteral("Il testo da inviare supera i 160 caratteri"), this);
        return;
    }
    if (Impostazione::Testo(TabX(), Chiave::TipoInvioSMS) != QLatin1String("HTTP")) {
        Avviso(QStringLiteral("Attenzione: l'unico tipo invio consentito è \"tramite http diretto\" (vedi sezione di "
                              "configurazione)"),
               this);
        return;
    }
    TDataModuleSMS &sms = SMS(DataModule());
    TParametriSMS parametri;
    // An empty reason means the gateway can be used. The same parametri then serve the send and
    // give the log its sender, so this check has to come first.
    if (const QString motivo = sms.VerificaGatewaySMS(parametri); !motivo.isEmpty()) {
        MessageDlg(motivo, TipoMsg::Error, mbOK, this);
        return;
    }
    if (!Conferma(QStringLiteral("Inviare SMS?"), this))
        return;

    // The window keeps serving events while the gateway answers: no second
    // send and no closing until this one has ended.
    invioInCorso_ = true;
    ButtonInvia->setEnabled(false);
    ButtonChiudi->setEnabled(false);
    // Undoes the three settings above on every way out, the rethrow below included. It lives to
    // the end of the method, so the verdict box and the log are covered too.
    struct Fine {
        TSMSSingoloForm *f;
        ~Fine()
        {
            f->invioInCorso_ = false;
            f->ButtonInvia->setEnabled(true);
            f->ButtonChiudi->setEnabled(true);
        }
    } fine{this};

    // Copied before the call: the two fields stay editable while events are served, and the log
    // must tell what was sent, not what has been typed since.
    const QString numeroScritto = EditNumero->text();
    const QString testo = Testo();
    QString risposta;
    EsitoInvioSMS esito;
    // The gateway gets the cleaned number and the text passed through AcutoInApostrofo; the log
    // row further down keeps both without these changes.
    sms.InvioSMSHttp(parametri, TDataModuleSMS::PuliziaNumeroCell(numeroScritto), AcutoInApostrofo(testo), risposta,
                     &esito);
    const QString verdetto = esito.Testo(QStringLiteral("Invio fallito"));
    switch (esito.genere) {
    case EsitoInvioSMS::NonRiconosciuto: Avviso(verdetto, this); break;
    case EsitoInvioSMS::Effettuato: MessageDlg(verdetto, TipoMsg::Information, mbOK, this); break;
    case EsitoInvioSMS::Fallito: MessageDlg(verdetto, TipoMsg::Error, mbOK, this); break;
    }
    // the number as typed, every value bound
    try {
        // curavel-aree: contesto (the sending's log, committed by its guard or a caller's open unit)
        GuardiaScrittura g(TabX()->IBTransaction1());
        sms.RegistraInvioSMS(QStringLiteral("SMSSINGOLO"), parametri.Mittente, numeroScritto, testo, verdetto);
        // Reached only when the insert has not thrown.
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // The gateway has already answered by now, so a failed log is only reported: the verdict
        // shown before still stands and nothing is sent again.
        MessageDlg(ErroreLogSMS + e.Messaggio(), TipoMsg::Error, mbOK, this);
    }
}

namespace {

void smsSingolo(QWidget *owner, TDataModuleCuravelF **dm, const QString &numero)
{
    TSMSSingoloForm f(owner, dm, numero);
    ExecModal(&f);
}

// A global whose initialisation runs the installer at program start; the comma gives it a value to
// hold, which nobody reads.
[[maybe_unused]] const bool g_apritore = (InstallaApritoreSMSSingolo(), true);

} // namespace

// Stores only a function pointer: a second call changes nothing, and no window exists until the
// opener is called.
void InstallaApritoreSMSSingolo() { SMSSingolo() = smsSingolo; }

} // namespace curavel
