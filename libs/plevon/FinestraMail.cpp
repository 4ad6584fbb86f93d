/*
 * Lets the user correct a proposed e-mail, then sends it. The constructor fills the fields from
 * the message and keeps its own copy of both message and server settings. Invia() merges the
 * edited fields into a fresh copy, checks the recipients and hands the result to InviaPosta. Only
 * the button's handler closes the dialog, so a direct call to Invia() leaves it open.
 */
#include "FinestraMail.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/InfoElabForm.h"
#include "platform/Dialoghi.h"

namespace curavel::plevon {

TFinestraMail::TFinestraMail(const ServerPosta &server, const MessaggioPosta &messaggio, QWidget *parent)
    : QDialog(parent), server_(server), messaggio_(messaggio)
{
    setObjectName("MailPlevon");
    setWindowTitle("Invio e-mail");
    resize(600, 420);
    EditDestinatari = new QLineEdit(messaggio.Destinatari.join(';'), this);
    EditDestinatari->setObjectName("EditDestinatari");
    EditOggetto = new QLineEdit(messaggio.Oggetto, this);
    EditOggetto->setObjectName("EditOggetto");
    MemoCorpo = new QPlainTextEdit(messaggio.Corpo, this);
    MemoCorpo->setObjectName("MemoCorpo");
    // Only the first attachment's file name is shown, without its folder; with no attachments the
    // label stays empty.
    LabelAllegato =
        new QLabel(messaggio.Allegati.isEmpty() ? QString() : QFileInfo(messaggio.Allegati.first()).fileName(), this);
    LabelAllegato->setObjectName("LabelAllegato");
    auto *campi = new QFormLayout;
    campi->addRow("A:", EditDestinatari);
    campi->addRow("Oggetto:", EditOggetto);
    campi->addRow("Allegato:", LabelAllegato);
    ButtonInvia = new QPushButton("&Invia", this);
    ButtonInvia->setObjectName("ButtonInvia");
    ButtonAnnulla = new QPushButton("&Annulla", this);
    ButtonAnnulla->setObjectName("ButtonAnnulla");
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonInvia);
    pulsanti->addWidget(ButtonAnnulla);
    auto *l = new QVBoxLayout(this);
    l->addLayout(campi);
    l->addWidget(MemoCorpo);
    l->addLayout(pulsanti);
    // On false the dialog stays open with the typed text intact, so the user can correct it and
    // try again.
    connect(ButtonInvia, &QPushButton::clicked, this, [this] {
        if (Invia())
            accept();
    });
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFinestraMail::Invia()
{
    // Starting from the stored message keeps what the form does not edit, such as sender and
    // attachments; messaggio_ itself stays unchanged between attempts.
    MessaggioPosta m = messaggio_;
    m.Destinatari = IndirizziPosta(EditDestinatari->text());
    m.Oggetto = EditOggetto->text();
    m.Corpo = MemoCorpo->toPlainText();
    if (m.Destinatari.isEmpty()) {
        MessageDlg("Specificare almeno un destinatario", TipoMsg::Warning, mbOK, this);
        EditDestinatari->setFocus();
        return false;
    }
    // The first invalid address stops the send, so nothing goes out to the valid ones either.
    for (const QString &a : std::as_const(m.Destinatari))
        if (!IndirizzoPostaValido(a)) {
            MessageDlg("Indirizzo e-mail non valido: " + a, TipoMsg::Warning, mbOK, this);
            EditDestinatari->setFocus();
            return false;
        }
    // the window stays alive while the message goes, under the progress
    // window that keeps a second "Invia" away; one message: nothing to stop between
    TInfoElabForm info(this);
    // Qt applies a modality change only when a window is shown, so this must come before Mostra().
    info.setWindowModality(Qt::WindowModal);
    info.ButtonAnnulla->hide();
    info.Label1->setText(QStringLiteral("Invio dell'e-mail in corso..."));
    info.Mostra();
    const QString esito = InviaPosta(server_, m);
    info.hide();
    // An empty result means success; otherwise it holds the reason shown to the user.
    if (!esito.isEmpty()) {
        MessageDlg("Attenzione: e-mail non inviata.\r\n" + esito, TipoMsg::Error, mbOK, this);
        return false;
    }
    return true;
}

} // namespace curavel::plevon
