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

namespace curavel {

const QStringList TRPContiForm::IndiceTipo{"Tipo"};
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
    AggiungiMarcatore("PanelRicerca1", "Codice");
    AggiungiMarcatore("PanelRicerca2", "Descrizione");
    ButtonCodice = AggiungiPulsanteRicerca("Button1", "&1.Codice       ");
    ButtonDescrizione = AggiungiPulsanteRicerca("Button2", "&2.Descrizione");
    Collega(ButtonCodice, &QPushButton::clicked, this, &TRPContiForm::CercaCodice);
    Collega(ButtonDescrizione, &QPushButton::clicked, this, &TRPContiForm::CercaDescrizione);
    if (auto *etichetta = qobject_cast<QLabel *>(LayoutCampi->labelForField(CampiRiga[4])))
        etichetta->setText("Sottoconto:");
    EditNatura = CampoSolaLettura(this, "EditNatura");
    LayoutCampi->addRow("Natura:", EditNatura);
    TimerNatura = TimerDigitazione(this, "TimerNatura");
    Collega(TimerNatura, &QTimer::timeout, this, &TRPContiForm::DecodificaNatura);

    if (ApriTabella()) {
        try {
            TabNatCont.Apri(PercorsoParadox(TabX()->GetV("ContabDir"), "INITAB\\NATCONT", "NATCONT.DB"));
        } catch (const ParadoxError &) {
            MessageDlg("Errore durante la connessione all'archivio della natura  conti", TipoMsg::Error, mbOK, this);
        }
    }
    RigaCambiata();
}

void TRPContiForm::RigaCambiata()
{
    if (!TimerNatura)
        return;
    const bool riga = Tabella.Aperta() && Tabella.RecNo() >= 0 && Tabella.RecNo() < Tabella.RecordCount();
    const QString natura = riga ? Tabella.Testo("Natura") : QString();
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
    EditNatura->setText(descrizione);
}

void TRPContiForm::NormalizzaConto(const QString &testo, QString &risultato)
{
    risultato.clear();
    if (testo.isEmpty())
        return;
    risultato = testo;
    QString descrizione;
    TNormConForm(this, RifTabX).NormConto(risultato, descrizione);
}

void TRPContiForm::CercaCodice()
{
    QString valore = Tabella.Aperta() ? Tabella.Testo("Codice") : QString();
    // TQelIn1Form: caption "RICERCA PER SOTTOCONTO", Edit1 limited to 11
    // characters and normalised when left, on Enter and on closing.
    if (!InputQuery("RICERCA PER SOTTOCONTO", "Inserisci il sottoconto:", valore, this))
        return;
    QString normalizzato;
    NormalizzaConto(valore.left(11), normalizzato);
    Posiziona("TipoCod", IndiceTipoCod, {3, normalizzato}, 0, {"Codice", "Descrizione"}, 3);
}

void TRPContiForm::CercaDescrizione()
{
    QString valore = Tabella.Aperta() ? Tabella.Testo("Descrizione") : QString();
    if (!InputQuery("RICERCA PER DESCRIZIONE", "Inserisci la descrizione:", valore, this))
        return;
    Posiziona("TipoDes", IndiceTipoDes, {3, valore}, 1, {"Descrizione", "Codice"}, 3);
}

} // namespace curavel
