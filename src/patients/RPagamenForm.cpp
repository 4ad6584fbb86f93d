/*
 * Defines three look-up windows, for payments, legal natures and banks, mainly as data: each
 * constructor hands TRicercaContabForm a descriptor with the titles, the table, the messages, the
 * fields and the searches, and then opens the table. Only the bank window adds behaviour, a search
 * on the ABI and CAB codes together. It asks for both in one dialog, brings each to five
 * characters and positions the table on the pair.
 */
#include "patients/RPagamenForm.h"

#include <QLineEdit>
#include <QPushButton>

#include "foundation/Comandi.h"
#include "patients/Ins2ValForm.h"
#include "platform/Dialoghi.h"

namespace curavel {

// TabPagament points at the base class's own Tabella, so moving one moves the other; there is no
// second open table. The search entry names no index and no index fields, unlike the bank's
// searches by Conto and Descrizione.
TRPagamenForm::TRPagamenForm(QWidget *owner, TTabXForm **rifTabX)
    : TRicercaContabForm(owner, rifTabX,
                         {"RPagamenForm",
                          "Ricerca pagamento",
                          "INITAB\\PAGAMENT",
                          "PAGAMENT.DB",
                          "Errore durante la connessione all'archivio dei pagamenti",
                          "Attenzione: Mancano i campi chiave per poter ritornare il pagamento selezionato!",
                          {"Codice", "Descrizione"},
                          {{"Button1",
                            "&1.Codice     ",
                            "RICERCA PER CODICE",
                            "Inserisci il codice pagamento:",
                            QString(),
                            {},
                            {"Codice"}}}}),
      TabPagament(&Tabella)
{
    ApriTabella();
}

// Built like the payment window, with one search and no index named. The button and the prompt
// speak of the reduced description, while the field listed for the search is Codice; go by the
// list, not the caption, when changing it.
TRNatGiuForm::TRNatGiuForm(QWidget *owner, TTabXForm **rifTabX)
    : TRicercaContabForm(owner, rifTabX,
                         {"RNatGiuForm",
                          "Ricerca natura giuridica",
                          "INITAB\\NATGIU",
                          "NATGIU.DB",
                          "Errore durante la connessione all'archivio della natura  giuridica",
                          "Attenzione: Mancano i campi chiave per poter ritornare la natura giuridica selezionata!",
                          {"Codice", "Descrizione"},
                          {{"Button1",
                            "&1.Des.Ridotta",
                            "RICERCA PER DESCR.RIDOTTA",
                            "Inserisci la descrizione ridotta:",
                            QString(),
                            {},
                            {"Codice"}}}}),
      TabNatGiu(&Tabella)
{
    ApriTabella();
}

// These lists are copied into the bank descriptor when a window is built, so no TRBancaForm may be
// created while static objects are still being initialised.
const QStringList TRBancaForm::IndiceConto{"Conto"};
const QStringList TRBancaForm::IndiceDescrizione{"Descrizione"};
// ABI comes first and CAB second, the order in which CercaAbiCab gives the two key values.
const QStringList TRBancaForm::IndiceAbiCab{"CodiceBancaABI", "CodiceSportelloCAB"};

// The three searches in the descriptor take one typed value each. The ABI/CAB search needs two, so
// it is added in the body with its own handler.
TRBancaForm::TRBancaForm(QWidget *owner, TTabXForm **rifTabX)
    : TRicercaContabForm(owner, rifTabX,
                         {"RBancaForm",
                          "Ricerca banca",
                          "INITAB\\BANCHE",
                          "BANCHE.DB",
                          "Errore durante la connessione all'archivio delle banche",
                          "Attenzione: Mancano i campi chiave per poter ritornare la banca selezionata!",
                          {"Codice", "Conto", "Descrizione", "CodiceBancaABI", "CodiceSportelloCAB"},
                          {{"Button1",
                            "&1.Codice     ",
                            "RICERCA PER CODICE",
                            "Inserisci il codice della banca:",
                            QString(),
                            {},
                            {"Codice", "Conto", "Descrizione"}},
                           {"Button2",
                            "&2.Conto      ",
                            "RICERCA PER CONTO",
                            "Inserisci il conto della banca:",
                            "Conto",
                            IndiceConto,
                            {"Conto", "Codice", "Descrizione"}},
                           {"Button3",
                            "&3.Descrizione",
                            "RICERCA PER DESCRIZIONE",
                            "Inserisci la descrizione della banca:",
                            "Descrizione",
                            IndiceDescrizione,
                            {"Descrizione", "Codice", "Conto"}}}}),
      TabBanche(&Tabella)
{
    // Fourth marker, after those of the descriptor's three searches; CercaAbiCab refers to it as
    // 3, counting from 0.
    AggiungiMarcatore("PanelRicerca4", "Codice Abi/Cab");
    ButtonAbiCab = AggiungiPulsanteRicerca("Button4", "&4.Codice Abi/Cab");
    Collega(ButtonAbiCab, &QPushButton::clicked, this, &TRBancaForm::CercaAbiCab);
    // Comes last, so the fourth button and its marker exist before the table is opened.
    ApriTabella();
}

QString TRBancaForm::ParteAbiCab(const QString &valore)
{
    if (valore.isEmpty())
        return {};
    // Cuts to five characters, pads on the left and turns spaces into zeros: "123" becomes "00123"
    // and "1234567" becomes "12345". Spaces inside the text change as well, so "12 4" gives
    // "01204". An empty text never gets here and stays empty instead of becoming "00000".
    return valore.left(5).rightJustified(5, QLatin1Char(' ')).replace(QLatin1Char(' '), QLatin1Char('0'));
}

void TRBancaForm::CercaAbiCab()
{
    TIns2ValForm dlg(this);
    dlg.setWindowTitle("RICERCA PER CODICE ABI/CAB");
    dlg.Button1->setText("Codice ABI");
    dlg.Button2->setText("Codice CAB");
    // The dialog starts from the current bank's codes, so searching for another branch of the same
    // bank means changing only the CAB.
    if (Tabella.Aperta()) {
        dlg.Edit1->setText(Tabella.Testo("CodiceBancaABI"));
        dlg.Edit2->setText(Tabella.Testo("CodiceSportelloCAB"));
    }
    if (ExecModal(&dlg) != mrOk)
        return;
    // Each part is padded on its own. With ABI "123" and no CAB the key is "00123" and an empty
    // text, in the order of IndiceAbiCab; a change to that list must be repeated here.
    Posiziona("AbiCab", IndiceAbiCab, {ParteAbiCab(dlg.Edit1->text()), ParteAbiCab(dlg.Edit2->text())}, 3,
              {"CodiceBancaABI", "CodiceSportelloCAB", "Codice", "Conto", "Descrizione"});
}

} // namespace curavel
