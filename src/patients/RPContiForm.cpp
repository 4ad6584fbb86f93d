/*
 * Lets the operator find a sub-account in the PCONTI table, on top of the window, row fields and
 * positioning of TRicercaContabForm. A row change reaches RigaCambiata, which keeps the nature
 * code in natura_ and starts a timer; when it fires, DecodificaNatura looks the code up in
 * TabNatCont and fills EditNatura. The two searches ask for a text and pass it to Posiziona with
 * an index that begins with Tipo; the code search normalises the text first.
 */
#include "patients/RPContiForm.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "foundation/Comandi.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "patients/NormConForm.h"
#include "platform/Dialoghi.h"
#include "query/QelIn1Form.h"

namespace curavel {

const QStringList TRPContiForm::IndiceTipo{"Tipo"};
// The field order must match the key values given to Posiziona: in {3, code} the 3 goes to Tipo
// and the text to Codice.
const QStringList TRPContiForm::IndiceTipoCod{"Tipo", "Codice"};
const QStringList TRPContiForm::IndiceTipoDes{"Tipo", "Descrizione"};

TRPContiForm::TRPContiForm(QWidget *owner, TTabXForm **rifTabX)
    : TRicercaContabForm(owner, rifTabX,
                         {"RPContiForm",
                          "Ricerche sottoconti",
                          "PCONTI",
                          "PCONTI.DB",
                          "Errore durante la connessione all'archivio dei conti",
                          "Attenzione: Mancano i campi chiave per poter ritornare il sottoconto selezionato!",
                          {"Codice", "Descrizione", "Mastro", "Conto", "SottoConto"},
                          {}}),
      TabPConti(&Tabella)
{
    // The descriptor's last list is empty, so markers and buttons are added by hand; the code
    // search needs a dialog of its own that normalises what is typed.
    AggiungiMarcatore("PanelRicerca1", "Codice");
    AggiungiMarcatore("PanelRicerca2", "Descrizione");
    ButtonCodice = AggiungiPulsanteRicerca("Button1", "&1.Codice       ");
    ButtonDescrizione = AggiungiPulsanteRicerca("Button2", "&2.Descrizione");
    Collega(ButtonCodice, &QPushButton::clicked, this, &TRPContiForm::CercaCodice);
    Collega(ButtonDescrizione, &QPushButton::clicked, this, &TRPContiForm::CercaDescrizione);
    // Index 4 is the fifth field of the descriptor, SottoConto. The layout may have no label for
    // it, hence the check.
    if (auto *etichetta = qobject_cast<QLabel *>(LayoutCampi->labelForField(CampiRiga[4])))
        etichetta->setText("Sottoconto:");
    EditNatura = CampoSolaLettura(this, "EditNatura");
    LayoutCampi->addRow("Natura:", EditNatura);
    TimerNatura = TimerDigitazione(this, "TimerNatura");
    Collega(TimerNatura, &QTimer::timeout, this, &TRPContiForm::DecodificaNatura);

    if (ApriTabella()) {
        try {
            // Tried only when the chart itself opened. A failure here is reported but does not
            // stop the look-up: the nature just stays empty.
            TabNatCont.Apri(PercorsoParadox(TabX()->GetV(ChiaveContesto::ContabDir), "INITAB\\NATCONT", "NATCONT.DB"));
        } catch (const ParadoxError &) {
            MessageDlg("Errore durante la connessione all'archivio della natura  conti", TipoMsg::Error, mbOK, this);
        }
    }
    // Gives the first row its nature without waiting for the operator to move.
    RigaCambiata();
}

void TRPContiForm::RigaCambiata()
{
    // The pointer is null until the constructor makes the timer, so an earlier row change is
    // ignored.
    if (!TimerNatura)
        return;
    // Record numbers count from 0: with 10 records, 0 to 9 are rows, and -1 or 10 give an empty
    // nature.
    const bool riga = Tabella.Aperta() && Tabella.RecNo() >= 0 && Tabella.RecNo() < Tabella.RecordCount();
    const QString natura = riga ? Tabella.Testo("Natura") : QString();
    // Moving between accounts of the same nature starts no new look-up, unless the field is still
    // empty.
    if (natura != natura_ || EditNatura->text().isEmpty()) {
        natura_ = natura;
        TimerNatura->start();
    }
}

void TRPContiForm::DecodificaNatura()
{
    QString descrizione;
    if (TabNatCont.Aperta() && !natura_.isEmpty() && TabNatCont.FindKey({natura_}))
        descrizione = TabNatCont.Testo("Descrizione");
    // Written even when nothing was found, so the previous account's description does not remain.
    EditNatura->setText(descrizione);
}

void TRPContiForm::NormalizzaConto(const QString &testo, QString &risultato)
{
    // The result is cleared before the text is read, so the two arguments must be different
    // strings; the same one passed twice would always come out empty.
    risultato.clear();
    if (testo.isEmpty())
        return;
    risultato = testo;
    QString descrizione;
    TNormConForm(this, RifTabX).NormConto(risultato, descrizione);
}

void TRPContiForm::CercaCodice()
{
    TQelIn1Form dlg(this);
    dlg.setWindowTitle(QStringLiteral("RICERCA PER SOTTOCONTO"));
    dlg.Label1->setText(QStringLiteral("Inserisci il sottoconto:"));
    dlg.Edit1->setMaxLength(11);
    dlg.Edit1->setText(Tabella.Aperta() ? Tabella.Testo("Codice") : QString());
    // the typed code is normalised as soon as the operator leaves it
    auto normalizza = [this, &dlg] {
        QString risultato;
        NormalizzaConto(dlg.Edit1->text(), risultato);
        dlg.Edit1->setText(risultato);
    };
    // Leaving the field, pressing Enter and closing the dialog all normalise, so the search gets a
    // normalised code whichever way the operator confirms. The same text can pass through more
    // than once, so NormalizzaConto must accept its own result.
    dlg.Edit1Exit = normalizza;
    dlg.Edit1KeyDown = [normalizza](int &tasto, Qt::KeyboardModifiers) {
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter)
            normalizza();
    };
    dlg.OnClose = [normalizza] {
        normalizza();
        return true;
    };
    ExecModal(&dlg);
    if (dlg.Risultato != 1)
        return;
    Posiziona("TipoCod", IndiceTipoCod, {3, dlg.Edit1->text()}, 0, {"Codice", "Descrizione"}, 3);
}

void TRPContiForm::CercaDescrizione()
{
    QString valore = Tabella.Aperta() ? Tabella.Testo("Descrizione") : QString();
    if (!InputQuery("RICERCA PER DESCRIZIONE", "Inserisci la descrizione:", valore, this))
        return;
    // Unlike the code, the description goes into the key as typed.
    Posiziona("TipoDes", IndiceTipoDes, {3, valore}, 1, {"Descrizione", "Codice"}, 3);
}

} // namespace curavel
