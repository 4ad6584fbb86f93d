/*
 * Builds and runs the edit frame of a document header: it fills the fields for a new or stored
 * document, decodes the typed codes, keeps local totals and saves. The constructor only makes and
 * places widgets; Inizializza then binds database, settings and signals, and has to run before
 * SettaPerInserimento or SettaPerEditazione. These two also record the starting date, number, flag
 * and stamp, which the save compares with the fields. Memorizza checks everything and commits the
 * header in one write unit, leaving open questions in domandaBollo_, prestazioneDovuta_ and
 * timbroDovuto_. CompletaSalvataggio then asks them and writes the automatic text in a second
 * unit, and RimozioneBollo removes the stamp in a third.
 */
#include "documents/FrameFattureEdit2.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <utility>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "documents/DecodificheDocumento.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/OperazioniTestata.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/RegistroClienti.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/ProfessForm.h"

namespace curavel {

namespace {

const QString AvvisoClienteInesistente = QStringLiteral("Attenzione: impostato un codice cliente inesistente");
// Used on leaving the field and again in Memorizza, as is the service's text below, so the
// operator reads the same words at both points.
const QString AvvisoProfessionistaInesistente =
    QStringLiteral("Attenzione: impostato un codice professionista inesistente");
const QString AvvisoPrestazioneInesistente = QStringLiteral("Attenzione: impostato un codice prestazione inesistente");
// Flags and on/off settings are held as text, and "1" is the one value read as on; an empty or
// different text counts as off.
const QString Uno = QStringLiteral("1");
// Told when the second write unit fails for a reason other than a lock conflict. The header is
// committed by then, so the text has to say that the document itself was stored.
const QString TestiNonScritti =
    QStringLiteral("Errore interno: il documento è stato memorizzato, ma il testo automatico e i totali non sono stati "
                   "aggiornati");
// Told by RimozioneBollo after a lock conflict: its unit was not confirmed, so the stamp is still
// on the document and a new save is needed to ask again.
const QString BolloConteso =
    QStringLiteral("Il documento è stato modificato da un altro operatore: il bollo non è stato rimosso. Riaprire "
                   "il documento e memorizzarlo di nuovo.");

// The caption takes the place of %1: for "Bollo" the text reads: Specificare un numero valido per
// "Bollo".
QString numeroValido(const QString &didascalia)
{
    return QStringLiteral("Specificare un numero valido per \"%1\"").arg(didascalia);
}

// An amount of a field in the library's formats; nothing when it is not one.
std::optional<Importo> importoDi(const QLineEdit *e) { return Importo::DaTesto(e->text().trimmed()); }

// The local totals count a text that is not a number as 0.
Importo importoOZero(const QLineEdit *e) { return importoDi(e).value_or(Importo()); }

// Rounds to two decimals for display. The rounding sits here so that totaleT2 can add up its rows
// first and round the sum once.
QString mostraTotale(Importo v) { return TestoBreve(v.Arrotondato(2)); }

// A pair takes two adjacent columns: the caption goes in colonna and the field in colonna + 1, so
// a call with column 3 also occupies column 4.
void inGriglia(QGridLayout *g, int riga, int colonna, QWidget *didascalia, QWidget *campo)
{
    g->addWidget(didascalia, riga, colonna);
    g->addWidget(campo, riga, colonna + 1);
}

// The label starts empty and is filled by a decoding; the minimum width keeps its place in the row
// while there is no text.
QLabel *testoDecodificato(QWidget *parent, const QString &nome)
{
    QLabel *l = Etichetta(parent, nome, QString());
    l->setMinimumWidth(60);
    return l;
}

// A read-only field as the edit frames show it: background colour, out of the Tab order.
QLineEdit *sola(QWidget *parent, const QString &nome)
{
    QLineEdit *e = CampoSolaLettura(parent, nome);
    // Takes the field out of mouse focus as well as out of the Tab order. Code can still fill it
    // with setText, which sends textChanged as usual.
    e->setFocusPolicy(Qt::NoFocus);
    e->setBackgroundRole(QPalette::Window);
    // A line edit paints its background with the Base role, so that role takes the window's
    // colour. The change is made on a copy and has effect once the copy is set back.
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
    return e;
}

QCheckBox *casellaSpunta(const char *nome, const char *testo, QWidget *parent)
{
    auto *c = new QCheckBox(QString::fromUtf8(testo), parent);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// A focus lost to another control of the window, not to a message box or another window.
bool uscitaDalCampo(QEvent *e)
{
    // The type is tested first because the cast below is valid for focus events alone.
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
    // OtherFocusReason is also what setFocus() uses by default and what uscitaCodice passes when
    // it sends the focus back. Leaving it out means a field left through such a move in code is
    // not checked, and returning the focus does not start a further check.
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && motivo != Qt::OtherFocusReason;
}

} // namespace

// -------------------------------------------------------------------- frame

TFrameFattureEdit2::TFrameFattureEdit2(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameFattureEdit2"));
    // creation order is the Tab order
    creaIntestazione();
    creaSoggetti();
    creaSpunte();
    creaPagamento();
    creaClassificazioni();
    creaPannelliIva();
    creaPannelloBasic();
    creaPulsanti();
    // The layout receives the pointers set by the steps above, so it has to follow them all; a
    // widget made later would have no place in the grid.
    disponi();
    // Needs no connection yet: the data objects are made here and get their database in
    // Inizializza.
    creaQuery();
}

// date, number, identifier
void TFrameFattureEdit2::creaIntestazione()
{
    EditDataDocumento = sola(this, QStringLiteral("EditDataDocumento"));
    EditNDocumento = sola(this, QStringLiteral("EditNDocumento"));
    ButtonDataDocumento =
        PulsanteDidascalia(this, QStringLiteral("ButtonDataDocumento"), QStringLiteral("     &Data / Numero"));
    EditNFTProf = sola(this, QStringLiteral("EditNFTProf"));
    ButtonNFTProf =
        PulsanteDidascalia(this, QStringLiteral("ButtonNFTProf"), QStringLiteral("N. Ft. Prof."), EditNFTProf);
    EditID = sola(this, QStringLiteral("EditID"));
    ButtonID = PulsanteDidascalia(this, QStringLiteral("ButtonID"), QStringLiteral("ID"), EditID);
    // Hidden unless Inizializza finds the type TipoFatturaProf, the one type for which this number
    // is also loaded and saved.
    ButtonNFTProf->hide();
    EditNFTProf->hide();
}

// client, professional, service
void TFrameFattureEdit2::creaSoggetti()
{
    EditCodiceCliente = Campo(this, QStringLiteral("EditCodiceCliente"), 10);
    ButtonCodiceCliente =
        PulsanteDidascalia(this, QStringLiteral("ButtonCodiceCliente"), QStringLiteral("&1. Cliente "));
    ButtonEditaCliente = Pulsante(this, QStringLiteral("ButtonEditaCliente"), QStringLiteral("&2. Edita cl."));
    StaticRagSocC = testoDecodificato(this, QStringLiteral("StaticRagSocC"));
    StaticIndirizzoC = testoDecodificato(this, QStringLiteral("StaticIndirizzoC"));
    StaticCapC = testoDecodificato(this, QStringLiteral("StaticCapC"));
    StaticCittaC = testoDecodificato(this, QStringLiteral("StaticCittaC"));
    StaticProvC = testoDecodificato(this, QStringLiteral("StaticProvC"));
    StaticPIC = testoDecodificato(this, QStringLiteral("StaticPIC"));
    StaticCFC = testoDecodificato(this, QStringLiteral("StaticCFC"));
    EditCodiceProfessionista = Campo(this, QStringLiteral("EditCodiceProfessionista"), 10);
    ButtonCodiceProfessionista =
        PulsanteDidascalia(this, QStringLiteral("ButtonCodiceProfessionista"), QStringLiteral("&3. Profess."));
    ButtonEditaProfessionista =
        Pulsante(this, QStringLiteral("ButtonEditaProfessionista"), QStringLiteral("&4. Edita pr."));
    StaticTitoloP = testoDecodificato(this, QStringLiteral("StaticTitoloP"));
    StaticIscrOMP = testoDecodificato(this, QStringLiteral("StaticIscrOMP"));
    StaticRagSocP = testoDecodificato(this, QStringLiteral("StaticRagSocP"));
    StaticSpecialitaP = testoDecodificato(this, QStringLiteral("StaticSpecialitaP"));
    EditCodicePrestazione = Campo(this, QStringLiteral("EditCodicePrestazione"), 10);
    ButtonCodicePrestazione =
        PulsanteDidascalia(this, QStringLiteral("ButtonCodicePrestazione"), QStringLiteral("&5. Prestaz."));
    StaticDescrPrestaz1 = testoDecodificato(this, QStringLiteral("StaticDescrPrestaz1"));
    StaticDescrPrestaz2 = testoDecodificato(this, QStringLiteral("StaticDescrPrestaz2"));
}

// flags
void TFrameFattureEdit2::creaSpunte()
{
    CheckMedicinaLavoro = casellaSpunta("CheckMedicinaLavoro", "Medicina lavoro", this);
    CheckContabilizzato = casellaSpunta("CheckContabilizzato", "Contabilizzato", this);
    CheckSegnalazione = casellaSpunta("CheckSegnalazione", "Flag segnalaz.", this);
    PanelStampato = new QFrame(this);
    PanelStampato->setObjectName(QStringLiteral("PanelStampato"));
    CheckStampato = casellaSpunta("CheckStampato", "Stampato", PanelStampato);
    (new QHBoxLayout(PanelStampato))->addWidget(CheckStampato);
    PanelStampato->layout()->setContentsMargins(0, 0, 0, 0);
    // A disabled panel disables its children, so the operator cannot tick the box by hand. Its
    // state comes from setChecked, when a stored document is loaded or the frame is emptied.
    PanelStampato->setEnabled(false);
    CheckBolloVirtuale = casellaSpunta("CheckBolloVirtuale", "Bollo assolto virt.", this);
    CheckInibizioneBollo = casellaSpunta("CheckInibizioneBollo", "Inibizione bollo", this);
}

// payment, collection reference, consent
void TFrameFattureEdit2::creaPagamento()
{
    // The position of each option is the stored value: testata writes ItemIndex, and
    // SettaPerEditazione turns PAGAMENTO back into it, so "Cassa" is 0 and "Altro" is 3.
    // Reordering the options would change the meaning of stored documents, and of the tests for
    // index 3 that govern the collection reference.
    RadioPagamento = new TGruppoRadio(
        QStringLiteral(" Pagamento "),
        {QStringLiteral("Cassa"), QStringLiteral("Elettr."), QStringLiteral("Differito"), QStringLiteral("Altro")},
        this, 4);
    RadioPagamento->setObjectName(QStringLiteral("RadioPagamento"));
    PanelRifIncasso = new QFrame(this);
    PanelRifIncasso->setObjectName(QStringLiteral("PanelRifIncasso"));
    LabelRifIncasso = Etichetta(PanelRifIncasso, QStringLiteral("LabelRifIncasso"), QStringLiteral("Rif. per incasso"));
    ComboRifIncasso = new QComboBox(PanelRifIncasso);
    ComboRifIncasso->setObjectName(QStringLiteral("ComboRifIncasso"));
    // Hidden twin of ComboRifIncasso: the same index holds the code here and its description
    // there. Both lists have to be filled together, since a choice is turned into its code by
    // position.
    ComboCodRifIncasso = new QComboBox(PanelRifIncasso);
    ComboCodRifIncasso->setObjectName(QStringLiteral("ComboCodRifIncasso"));
    ComboCodRifIncasso->hide();
    auto *rif = new QHBoxLayout(PanelRifIncasso);
    rif->setContentsMargins(0, 0, 0, 0);
    rif->addWidget(LabelRifIncasso);
    rif->addWidget(ComboRifIncasso, 1);
    PanelRifIncasso->hide();
    // As with the payment, the position is the stored value: 0 to decide, 1 consent, 2 no consent.
    // DecodificaCliente names these values in the same order.
    RadioConsenso730 = new TGruppoRadio(
        QStringLiteral(" Consenso trasmissione al Sistema Tessera Sanitaria per precompilazione 730 "),
        {QStringLiteral("Da decidere"), QStringLiteral("Acconsento"), QStringLiteral("Non acconsento")}, this, 3);
    RadioConsenso730->setObjectName(QStringLiteral("RadioConsenso730"));
    // Stays hidden unless its setting is on. The other methods read this visibility as "consent is
    // in use".
    RadioConsenso730->hide();
    LabelAvvisoConsenso730 = Etichetta(this, QStringLiteral("LabelAvvisoConsenso730"), QString());
    QPalette p = LabelAvvisoConsenso730->palette();
    p.setColor(QPalette::WindowText, QColor(0, 128, 128));
    LabelAvvisoConsenso730->setPalette(p);
}

// classifications
void TFrameFattureEdit2::creaClassificazioni()
{
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        ComboClassFT[i] = new QComboBox(this);
        ComboClassFT[i]->setObjectName("ComboClassFT" + n);
        // A fixed-width font keeps the descriptions aligned, because caricaClassificazione pads
        // the codes to ten characters.
        ComboClassFT[i]->setFont(QFont(QStringLiteral("Courier New")));
        // Hidden list of the bare codes, index for index with the visible combo, whose entries mix
        // code and description and so cannot be written as they are.
        ComboClassFTCodice[i] = new QComboBox(this);
        ComboClassFTCodice[i]->setObjectName("ComboClassFT" + n + "Codice");
        ComboClassFTCodice[i]->hide();
        ButtonClassFT[i] = PulsanteDidascalia(this, "ButtonClassFT" + n, "Class. " + n);
    }
}

// document type, VAT mode and its totals
void TFrameFattureEdit2::creaPannelliIva()
{
    EditTipoFatt = sola(this, QStringLiteral("EditTipoFatt"));
    // Read-only for the operator, but its text is the VAT mode: a change of it switches the panel
    // through EditTipoIvaChange, and tipoIva() reads it at the save.
    EditTipoIva = sola(this, QStringLiteral("EditTipoIva"));
    PanelTipoIva = new QFrame(this);
    PanelTipoIva->setObjectName(QStringLiteral("PanelTipoIva"));
    creaPannelloT0();
    creaPannelloT1();
    creaPannelloT2();
}

// Panel of VAT mode 0, with no VAT amounts. The stamp can be typed; the total comes from the
// stored document, and leaving the stamp field recomputes nothing here.
void TFrameFattureEdit2::creaPannelloT0()
{
    PanelT0 = new QFrame(PanelTipoIva);
    PanelT0->setObjectName(QStringLiteral("PanelT0"));
    EditValBolloT0 = Campo(PanelT0, QStringLiteral("EditValBolloT0"), 15);
    EditTotaleImportiT0 = sola(PanelT0, QStringLiteral("EditTotaleImportiT0"));
    ButtonValBolloT0 =
        PulsanteDidascalia(PanelT0, QStringLiteral("ButtonValBolloT0"), QStringLiteral("Bollo"), EditValBolloT0);
    ButtonTotaleImportiT0 = PulsanteDidascalia(PanelT0, QStringLiteral("ButtonTotaleImportiT0"),
                                               QStringLiteral("Tot. Importi"), EditTotaleImportiT0);
    auto *g = new QGridLayout(PanelT0);
    inGriglia(g, 0, 0, ButtonValBolloT0, EditValBolloT0);
    inGriglia(g, 1, 0, ButtonTotaleImportiT0, EditTotaleImportiT0);
}

// Panel of VAT mode 1, with a single rate. Rate and stamp can be typed, and leaving either runs
// totaliT1, which refreshes the read-only results.
void TFrameFattureEdit2::creaPannelloT1()
{
    PanelT1 = new QFrame(PanelTipoIva);
    PanelT1->setObjectName(QStringLiteral("PanelT1"));
    EditTotImportiT1 = sola(PanelT1, QStringLiteral("EditTotImportiT1"));
    EditAliquotaT1 = Campo(PanelT1, QStringLiteral("EditAliquotaT1"), 15);
    EditImportoIVAT1 = sola(PanelT1, QStringLiteral("EditImportoIVAT1"));
    EditValBolloT1 = Campo(PanelT1, QStringLiteral("EditValBolloT1"), 15);
    EditTotaleFatturaT1 = sola(PanelT1, QStringLiteral("EditTotaleFatturaT1"));
    ButtonAliquotaT1 =
        PulsanteDidascalia(PanelT1, QStringLiteral("ButtonAliquotaT1"), QStringLiteral("% IVA"), EditAliquotaT1);
    ButtonValBolloT1 =
        PulsanteDidascalia(PanelT1, QStringLiteral("ButtonValBolloT1"), QStringLiteral("Bollo"), EditValBolloT1);
    auto *g = new QGridLayout(PanelT1);
    inGriglia(g, 0, 0, Etichetta(PanelT1, QStringLiteral("LabelTotImportiT1"), QStringLiteral("Tot. Importi")),
              EditTotImportiT1);
    inGriglia(g, 1, 0, ButtonAliquotaT1, EditAliquotaT1);
    inGriglia(g, 2, 0, Etichetta(PanelT1, QStringLiteral("LabelImportoIVAT1"), QStringLiteral("Importo IVA")),
              EditImportoIVAT1);
    inGriglia(g, 3, 0, ButtonValBolloT1, EditValBolloT1);
    inGriglia(g, 4, 0, Etichetta(PanelT1, QStringLiteral("LabelTotaleFatturaT1"), QStringLiteral("Tot. Fattura")),
              EditTotaleFatturaT1);
}

// Panel of VAT mode 2, with up to three rates. The rows are read-only and come from the stored
// document; the stamp is the one field to type, and leaving it runs totaleT2.
void TFrameFattureEdit2::creaPannelloT2()
{
    PanelT2 = new QFrame(PanelTipoIva);
    PanelT2->setObjectName(QStringLiteral("PanelT2"));
    auto *g = new QGridLayout(PanelT2);
    g->addWidget(Etichetta(PanelT2, QStringLiteral("LabelAliquotaT2"), QStringLiteral("% IVA")), 0, 0);
    g->addWidget(Etichetta(PanelT2, QStringLiteral("LabelImponibileT2"), QStringLiteral("Imponibile")), 0, 1);
    g->addWidget(Etichetta(PanelT2, QStringLiteral("LabelImpostaT2"), QStringLiteral("Imposta")), 0, 2);
    // Row 0 of the grid holds the headings, so line i goes to row i + 1. The names carry the line
    // number: the first rate is EditAliquota1T2.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        EditAliquotaT2[i] = sola(PanelT2, "EditAliquota" + n + "T2");
        EditImponibileT2[i] = sola(PanelT2, "EditImponibile" + n + "T2");
        EditImpostaT2[i] = sola(PanelT2, "EditImposta" + n + "T2");
        g->addWidget(EditAliquotaT2[i], i + 1, 0);
        g->addWidget(EditImponibileT2[i], i + 1, 1);
        g->addWidget(EditImpostaT2[i], i + 1, 2);
    }
    EditValBolloT2 = Campo(PanelT2, QStringLiteral("EditValBolloT2"), 15);
    EditTotaleFatturaT2 = sola(PanelT2, QStringLiteral("EditTotaleFatturaT2"));
    ButtonValBolloT2 =
        PulsanteDidascalia(PanelT2, QStringLiteral("ButtonValBolloT2"), QStringLiteral("Bollo"), EditValBolloT2);
    g->addWidget(ButtonValBolloT2, 4, 1);
    g->addWidget(EditValBolloT2, 4, 2);
    g->addWidget(Etichetta(PanelT2, QStringLiteral("LabelTotaleFatturaT2"), QStringLiteral("Tot. Fattura")), 5, 1);
    g->addWidget(EditTotaleFatturaT2, 5, 2);
}

// plan data of the estimates in basic mode
void TFrameFattureEdit2::creaPannelloBasic()
{
    PanelModalitaOpBasic = new QFrame(this);
    PanelModalitaOpBasic->setObjectName(QStringLiteral("PanelModalitaOpBasic"));
    EditTotPrezzoBase = Campo(PanelModalitaOpBasic, QStringLiteral("EditTotPrezzoBase"), 15);
    ComboStatoDocumento = new QComboBox(PanelModalitaOpBasic);
    ComboStatoDocumento->setObjectName(QStringLiteral("ComboStatoDocumento"));
    // These words are themselves the stored values: testata writes the current text and loading
    // looks it up with findText. Rewording one would leave documents stored with the old word
    // without a selection.
    ComboStatoDocumento->addItems(
        {QStringLiteral("PRESENTATO"), QStringLiteral("ACCETTATO"), QStringLiteral("RIFIUTATO")});
    // Adding entries to an empty combo selects the first one; -1 takes that away, so no status
    // appears chosen before a document sets it.
    ComboStatoDocumento->setCurrentIndex(-1);
    EditDurataPiano = Campo(PanelModalitaOpBasic, QStringLiteral("EditDurataPiano"), 9);
    EditPeriodControlli = Campo(PanelModalitaOpBasic, QStringLiteral("EditPeriodControlli"), 9);
    MemoNote = new QPlainTextEdit(PanelModalitaOpBasic);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    // Tab moves on to the next field instead of typing a tab character into the notes, as the rest
    // of the frame leads the operator to expect.
    MemoNote->setTabChangesFocus(true);
    auto *g = new QGridLayout(PanelModalitaOpBasic);
    auto *pb = PanelModalitaOpBasic;
    inGriglia(g, 0, 0,
              PulsanteDidascalia(pb, QStringLiteral("ButtonTotPrezzoBase"), QStringLiteral("Tot. Prezzo base"),
                                 EditTotPrezzoBase),
              EditTotPrezzoBase);
    inGriglia(g, 1, 0,
              PulsanteDidascalia(pb, QStringLiteral("ButtonStatoDocumento"), QStringLiteral("Stato documeto"),
                                 ComboStatoDocumento),
              ComboStatoDocumento);
    inGriglia(
        g, 2, 0,
        PulsanteDidascalia(pb, QStringLiteral("ButtonDurataPiano"), QStringLiteral("Durata piano"), EditDurataPiano),
        EditDurataPiano);
    inGriglia(g, 3, 0,
              PulsanteDidascalia(pb, QStringLiteral("ButtonPeriodControlli"), QStringLiteral("Periodicità controlli"),
                                 EditPeriodControlli),
              EditPeriodControlli);
    inGriglia(g, 4, 0, Etichetta(pb, QStringLiteral("LabelNote"), QStringLiteral("Note")), MemoNote);
    PanelModalitaOpBasic->hide();
}

// the owner's buttons and the row of the document's own buttons
void TFrameFattureEdit2::creaPulsanti()
{
    // Inizializza connects none of the buttons made in this method; here they are only placed and
    // enabled or disabled.
    PanelPulsantiC = new QFrame(this);
    PanelPulsantiC->setObjectName(QStringLiteral("PanelPulsantiC"));
    ButtonMemorizza = Pulsante(PanelPulsantiC, QStringLiteral("ButtonMemorizza"), QStringLiteral("&Memorizza"));
    ButtonAnnulla = Pulsante(PanelPulsantiC, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    auto *v = new QVBoxLayout(PanelPulsantiC);
    v->addWidget(ButtonMemorizza);
    v->addWidget(ButtonAnnulla);
    v->addStretch();
    ButtonTesto = Pulsante(this, QStringLiteral("ButtonTesto"), QStringLiteral("&Testo"));
    ButtonGeneroReferto = Pulsante(this, QStringLiteral("ButtonGeneroReferto"), QStringLiteral("&Genera referto"));
    ButtonRipartizioni = Pulsante(this, QStringLiteral("ButtonRipartizioni"), QStringLiteral("Riparti&zioni"));
    ButtonScadenze = Pulsante(this, QStringLiteral("ButtonScadenze"), QStringLiteral("Sca&denze"));
    ButtonMappaDentale = Pulsante(this, QStringLiteral("ButtonMappaDentale"), QStringLiteral("Mappa dentale"));
    ButtonMappaDentale->hide();
}

// The frame's grid: the header, the parties, the flags and options, the totals, the buttons.
void TFrameFattureEdit2::disponi()
{
    // Made without a parent because it is nested in the outer layout below, and that one is the
    // frame's own.
    auto *g = new QGridLayout;
    int r = 0;
    // r comes back as 9, the second line of the service's description. Each later block raises r
    // before placing itself, so the flags land on row 10 and a row added in between shifts what
    // follows.
    disponiSoggetti(g, r);
    {
        auto *h = new QHBoxLayout;
        // The list type is spelled out because the elements are of different classes, check boxes
        // and a frame, and no common type would be deduced.
        for (QWidget *w : std::initializer_list<QWidget *>{CheckMedicinaLavoro, CheckContabilizzato, CheckSegnalazione,
                                                           PanelStampato, CheckBolloVirtuale, CheckInibizioneBollo})
            h->addWidget(w);
        h->addStretch();
        g->addLayout(h, ++r, 0, 1, 5);
    }
    g->addWidget(RadioPagamento, ++r, 0, 1, 4);
    g->addWidget(PanelRifIncasso, ++r, 0, 1, 4);
    g->addWidget(RadioConsenso730, ++r, 0, 1, 4);
    g->addWidget(LabelAvvisoConsenso730, ++r, 0, 1, 4);
    for (int i = 0; i < 3; ++i)
        inGriglia(g, ++r, 0, ButtonClassFT[i], ComboClassFT[i]);
    {
        auto *h = new QHBoxLayout;
        h->addWidget(Etichetta(this, QStringLiteral("LabelTipoFatt"), QStringLiteral("Tipo fatt.:")));
        h->addWidget(EditTipoFatt);
        h->addWidget(Etichetta(this, QStringLiteral("LabelTipoIva"), QStringLiteral("Tipo IVA:")));
        h->addWidget(EditTipoIva);
        g->addLayout(h, ++r, 0, 1, 4);
    }
    g->addWidget(PanelTipoIva, ++r, 0, 1, 4);
    g->addWidget(PanelModalitaOpBasic, ++r, 0, 1, 4);
    {
        auto *h = new QHBoxLayout;
        for (QPushButton *b :
             {ButtonTesto, ButtonGeneroReferto, ButtonRipartizioni, ButtonScadenze, ButtonMappaDentale})
            h->addWidget(b);
        h->addStretch();
        g->addLayout(h, ++r, 0, 1, 5);
    }
    // The buttons of PanelPulsantiC stand in a column beside the grid; the stretch of 1 gives the
    // extra width to the grid.
    auto *esterno = new QHBoxLayout(this);
    esterno->addLayout(g, 1);
    esterno->addWidget(PanelPulsantiC);
}

// The rows of date and number, client, professional and service; r ends on the last of them.
void TFrameFattureEdit2::disponiSoggetti(QGridLayout *g, int &r)
{
    // Row 0 uses all five columns: date in 0 and 1, number in 2, identifier in 3 and 4. The wider
    // rows of disponi span five columns to match.
    inGriglia(g, r, 0, ButtonDataDocumento, EditDataDocumento);
    g->addWidget(EditNDocumento, r, 2);
    inGriglia(g, r, 3, ButtonID, EditID);
    // The row is kept for every document type; while its two widgets are hidden it takes up no
    // widget height.
    inGriglia(g, ++r, 0, ButtonNFTProf, EditNFTProf);
    inGriglia(g, ++r, 0, ButtonCodiceCliente, EditCodiceCliente);
    g->addWidget(StaticRagSocC, r, 2, 1, 2);
    g->addWidget(ButtonEditaCliente, r, 4);
    g->addWidget(StaticIndirizzoC, ++r, 2, 1, 2);
    auto *h = new QHBoxLayout;
    h->addWidget(StaticCapC);
    h->addWidget(StaticCittaC, 1);
    h->addWidget(StaticProvC);
    g->addLayout(h, ++r, 2, 1, 2);
    auto *f = new QHBoxLayout;
    f->addWidget(Etichetta(this, QStringLiteral("LabelPIC"), QStringLiteral("P.I.:")));
    f->addWidget(StaticPIC, 1);
    f->addWidget(Etichetta(this, QStringLiteral("LabelCFC"), QStringLiteral("C.F.:")));
    f->addWidget(StaticCFC, 1);
    g->addLayout(f, ++r, 2, 1, 2);
    inGriglia(g, ++r, 0, ButtonCodiceProfessionista, EditCodiceProfessionista);
    g->addWidget(StaticTitoloP, r, 2);
    g->addWidget(StaticRagSocP, r, 3);
    g->addWidget(ButtonEditaProfessionista, r, 4);
    g->addWidget(StaticIscrOMP, ++r, 2);
    g->addWidget(StaticSpecialitaP, r, 3);
    inGriglia(g, ++r, 0, ButtonCodicePrestazione, EditCodicePrestazione);
    g->addWidget(StaticDescrPrestaz1, r, 2, 1, 2);
    g->addWidget(StaticDescrPrestaz2, ++r, 2, 1, 2);
}

// Creates the reading side without a database: Letture for look-ups and lists, Transazione2 for
// the check on date and number, and one timer for each code field.
void TFrameFattureEdit2::creaQuery()
{
    Letture = TransazioneLista(this, nullptr);
    QueryDecod = new IBQuery(this);
    QueryDecod->setObjectName(QStringLiteral("QueryDecod"));
    Transazione2 = new TransazionePropria(this);
    Transazione2->setObjectName(QStringLiteral("Transazione2"));
    TimerCliente = TimerDigitazione(this, QStringLiteral("TimerCliente"));
    TimerProfessionista = TimerDigitazione(this, QStringLiteral("TimerProfessionista"));
    TimerPrestazione = TimerDigitazione(this, QStringLiteral("TimerPrestazione"));
}

// Nothing is freed by hand: widgets, query, transactions and timers were created with the frame or
// one of its panels as parent, and Qt deletes children with their parent.
TFrameFattureEdit2::~TFrameFattureEdit2() = default;

QString TFrameFattureEdit2::impostazione(const QString &nome) const { return Impostazione::TestoDi(tabX(), nome); }

// ------------------------------------------------------------ 1. set-up

void TFrameFattureEdit2::Inizializza()
{
    // Meant to run once for a frame: a second run would add the collection references again and
    // repeat the connections. A type without a descriptor ends the set-up here, with no database
    // bound and no signal connected.
    const DescrittoreDocumento *d = Descrittore(TipoDocumento);
    if (!d)
        return;
    TTabXForm *t = tabX();
    TabellaTestata = d->Testata();
    // The setting's name is made of the class number and the type's own word, so each document
    // type switches its three classifications on separately.
    const QString parola = QString::fromLatin1(d->parolaImpostazioni);
    for (int i = 0; i < 3; ++i)
        ClassificazioneAttiva[i] = impostazione(QStringLiteral("ClassFT%1%2").arg(i + 1).arg(parola)) == Uno;
    // basic mode is a setting of invoices and estimates only; it shows on estimates
    ModalitaOpBasic = (TipoDocumento == TipoFattura || TipoDocumento == TipoPreFattura) &&
                      impostazione(QStringLiteral("ModalitaOpBasic")) == Uno;
    RifIncassoAbilitato = impostazione(QStringLiteral("AbilitaRifIncasso")) == Uno;

    if (TipoDocumento == TipoFatturaProf) {
        ButtonNFTProf->show();
        EditNFTProf->show();
        // the professional of his own invoice is fixed by the insertion
        ButtonCodiceProfessionista->setText(QStringLiteral("Profess."));
        // The field is read-only for typing, yet SettaPerInserimento and SettaPerEditazione fill
        // it with setText, which still starts the decoding of the professional.
        EditCodiceProfessionista->setReadOnly(true);
        EditCodiceProfessionista->setFocusPolicy(Qt::NoFocus);
        QPalette p = EditCodiceProfessionista->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        EditCodiceProfessionista->setPalette(p);
        CheckSegnalazione->hide();
        RadioPagamento->hide();
    }
    if (TipoDocumento == TipoPreFattura && ModalitaOpBasic) {
        PanelModalitaOpBasic->show();
        ButtonMappaDentale->show();
    }

    Transazione2->SetDefaultDatabase(t->IBDatabase1());
    // Concurrency gives a snapshot fixed at the start of the transaction, which is why each check
    // restarts it before reading. NoWait turns a lock conflict into an immediate error instead of
    // a wait.
    Transazione2->Params = OpzioniTransazione{OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    Transazione2->StartTransaction();
    // the look-ups and lists read as committed now: a client, a code or a
    // list entry may have been saved a moment ago by a registry opened from
    // the document, in a transaction of its own; the document's edit writes
    // nothing before its save
    if (!Letture->InTransaction())
        Letture->SetDefaultDatabase(t->IBDatabase1());
    QueryDecod->SetDatabase(t->IBDatabase1());
    // Decoding goes through Letture, not Transazione2, whose fixed snapshot would miss a client
    // saved after it began.
    QueryDecod->SetTransaction(Letture);

    // The three panels share one column, and hidden widgets take no room in a layout, so the
    // visible one sits at the top whichever mode it belongs to.
    auto *pannelli = new QVBoxLayout(PanelTipoIva);
    pannelli->setContentsMargins(0, 0, 0, 0);
    for (QFrame *p : {PanelT0, PanelT1, PanelT2}) {
        pannelli->addWidget(p, 0, Qt::AlignTop);
        p->hide();
    }
    // Mode 0 is the starting panel, in line with EditTipoIvaChange, which treats an empty mode as
    // 0.
    PanelT0->show();

    // From here on, isVisibleTo(this) answers whether consent is in use. Unlike isVisible, it is
    // true even while the frame itself is not yet on the screen, as during loading.
    if (impostazione(QStringLiteral("AbilitaConsenso730")) == Uno)
        RadioConsenso730->show();

    if (RifIncassoAbilitato) {
        // Both lists begin with a blank entry, so index 0 means "no reference" and the tests on
        // the combo can use <= 0 for both blank and unselected.
        ComboCodRifIncasso->addItem(QString());
        ComboRifIncasso->addItem(QString());
        for (const VoceCodice &v : RiferimentiIncasso(t->IBDatabase1(), Letture)) {
            ComboCodRifIncasso->addItem(v.codice);
            ComboRifIncasso->addItem(v.descrizione);
        }
        // Two default codes, one for documents without a stamp and one for those with it. If the
        // one that applies is empty, Memorizza requires the operator to choose a reference.
        RifIncassoDefNoBollo = impostazione(QStringLiteral("RifIncassoDefNoBollo"));
        RifIncassoDefBollo = impostazione(QStringLiteral("RifIncassoDefBollo"));
    }

    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        ButtonClassFT[i]->setVisible(ClassificazioneAttiva[i]);
        ComboClassFT[i]->setVisible(ClassificazioneAttiva[i]);
        if (!ClassificazioneAttiva[i])
            continue;
        // A class without a title of its own gets a numbered caption; the second one would read
        // "Class. 2".
        const QString titolo = impostazione("TitoloClassFT" + n);
        ButtonClassFT[i]->setText(titolo.isEmpty() ? "Class. " + n : titolo);
        caricaClassificazione(i);
    }

    // typing a code empties its decoded texts and restarts its timer
    Collega(EditCodiceCliente, &QLineEdit::textChanged, this, [this] {
        // textChanged is sent for setText as well as for typing, so codes from searches and
        // loading take this same path. It is not sent when the new text equals the old one, a case
        // that SettaPerEditazione and EditaCliente handle themselves.
        for (QLabel *l : {StaticRagSocC, StaticIndirizzoC, StaticCapC, StaticCittaC, StaticProvC, StaticPIC, StaticCFC,
                          LabelAvvisoConsenso730})
            l->clear();
        // Starting a running QTimer restarts its interval, so the look-up waits for a pause in the
        // typing instead of running at each key.
        TimerCliente->start();
    });
    Collega(EditCodiceProfessionista, &QLineEdit::textChanged, this, [this] {
        for (QLabel *l : {StaticTitoloP, StaticIscrOMP, StaticRagSocP, StaticSpecialitaP})
            l->clear();
        TimerProfessionista->start();
    });
    Collega(EditCodicePrestazione, &QLineEdit::textChanged, this, [this] {
        StaticDescrPrestaz1->clear();
        StaticDescrPrestaz2->clear();
        TimerPrestazione->start();
    });
    Collega(TimerCliente, &QTimer::timeout, this, [this] { DecodificaCliente(); });
    Collega(TimerProfessionista, &QTimer::timeout, this, [this] { DecodificaProfessionista(); });
    Collega(TimerPrestazione, &QTimer::timeout, this, [this] { DecodificaPrestazione(); });
    // No one types in this field; the connection serves the setText calls of the two loading
    // methods, which thereby choose the VAT panel.
    Collega(EditTipoIva, &QLineEdit::textChanged, this, [this] { EditTipoIvaChange(); });

    Collega(ButtonCodiceCliente, &QPushButton::clicked, this, [this] { RicercaCliente(); });
    // For TipoFatturaProf the professional is fixed, so the button is left as a plain caption
    // without a search.
    if (TipoDocumento != TipoFatturaProf)
        Collega(ButtonCodiceProfessionista, &QPushButton::clicked, this, [this] { RicercaProfessionista(); });
    Collega(ButtonCodicePrestazione, &QPushButton::clicked, this, [this] { RicercaPrestazione(); });
    Collega(ButtonEditaCliente, &QPushButton::clicked, this, [this] { EditaCliente(); });
    Collega(ButtonEditaProfessionista, &QPushButton::clicked, this, [this] { EditaProfessionista(); });
    Collega(ButtonDataDocumento, &QPushButton::clicked, this, [this] { CambioDataNumero(); });
    // i is captured by value, so each button keeps its own number; RicercaClassificazione counts
    // from 1.
    for (int i = 0; i < 3; ++i)
        Collega(ButtonClassFT[i], &QPushButton::clicked, this, [this, i] { RicercaClassificazione(i + 1); });
    Collega(RadioPagamento, &TGruppoRadio::Scelta, this, [this] { RadioPagamentoClick(); });
    // clicked is sent for the operator's action and not for setChecked, so the loading methods
    // call MostraNascondiControlli themselves at their end.
    Collega(CheckMedicinaLavoro, &QCheckBox::clicked, this, [this] { MostraNascondiControlli(); });
    Collega(CheckStampato, &QCheckBox::clicked, this, [this] { MostraNascondiControlli(); });

    // eventFilter sees only the fields listed here. A new field needs both an entry in this list
    // and a branch there: without the branch its exit goes to uscitaCodice, which accepts any
    // object it does not know.
    for (QWidget *w :
         std::initializer_list<QWidget *>{EditCodiceCliente, EditCodiceProfessionista, EditCodicePrestazione,
                                          EditValBolloT0, EditAliquotaT1, EditValBolloT1, EditValBolloT2})
        w->installEventFilter(this);
}

// ------------------------------------------------------------ 2. a new document

void TFrameFattureEdit2::svuota()
{
    // findChildren goes down through all levels, so the fields inside the VAT and basic panels are
    // emptied too. The signals stay on: this also clears the decoded texts and restarts the
    // timers, whose decoding of the client ends at once on an empty code.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    MemoNote->clear();
    for (QCheckBox *c : findChildren<QCheckBox *>())
        c->setChecked(false);
    RadioPagamento->SetItemIndex(-1);
    RadioConsenso730->SetItemIndex(-1);
    // -1 leaves even the blank entry unselected. testata accepts an index above 0 as a choice, so
    // -1 and 0 both mean "none" for references and classes.
    for (QComboBox *c : findChildren<QComboBox *>())
        c->setCurrentIndex(-1);
}

// Fills the frame from the key row already inserted under this id. If no row is found, for
// instance because the id cannot be read and 0 is used, the header fields stay empty and just the
// defaults below are set.
void TFrameFattureEdit2::SettaPerInserimento(const QString &id)
{
    svuota();
    const bool prof = TipoDocumento == TipoFatturaProf;
    TTabXForm *t = tabX();
    // curavel-aree: contesto (the new document's key row is read where it was written, not yet committed)
    if (const std::optional<DocumentoInserito> v = LeggiDocumentoInserito(
            t->IBDatabase1(), t->IBTransaction1(), *Descrittore(TipoDocumento), IdDocumento(id).value_or(0))) {
        EditDataDocumento->setText(v->data);
        EditNDocumento->setText(v->numero);
        EditTipoFatt->setText(v->tipoFatt);
        // Setting the mode shows its panel through EditTipoIvaChange.
        EditTipoIva->setText(v->tipoIva);
        CheckMedicinaLavoro->setChecked(v->flag2 == Uno);
        CheckBolloVirtuale->setChecked(v->bolloVirtuale == Uno);
        // For the other types the professional is not taken from the row: he is typed, or set
        // below from the basic mode's default.
        if (prof) {
            EditNFTProf->setText(v->nftprof);
            EditCodiceProfessionista->setText(v->professionista);
        }
    }
    // Taken after the fields are filled, so that propagaInterne sees a change only if the operator
    // alters the date or number given by the insertion.
    dataIniziale_ = EditDataDocumento->text();
    numeroIniziale_ = EditNDocumento->text();
    segnalazioneIniziale_ = false;
    // With an empty starting stamp, any stamp typed in a new document differs from it and makes
    // the save recalculate the totals.
    bolloIniziale_.clear();
    // A new document has no amounts yet: totaliT1 works on a base of 0, so the local total of mode
    // 1 is just the stamp.
    totaleImportiIniziale_ = Importo();
    if (TipoDocumento == TipoPreFattura && ModalitaOpBasic)
        ComboStatoDocumento->setCurrentIndex(ComboStatoDocumento->findText(QStringLiteral("PRESENTATO")));
    RadioPagamento->SetItemIndex(0);
    // Called directly after setting the index, so the collection reference panel agrees with it:
    // index 0 hides the panel.
    RadioPagamentoClick();
    LabelAvvisoConsenso730->clear();
    if (TipoDocumento == TipoPreFattura && ModalitaOpBasic)
        EditCodiceProfessionista->setText(impostazione(QStringLiteral("DottoreDefaultBasic")));
    EditID->setText(id);
    // Comes last because it reads the document type and the occupational medicine flag set above.
    MostraNascondiControlli();
}

// ------------------------------------------------------------ 3. an existing document

void TFrameFattureEdit2::SettaPerEditazione()
{
    // Reads the record on which SourceFatture stands, so the owner has to place it on the document
    // first. The calls to isVisibleTo and the class flags also rely on Inizializza having run.
    IBQuery *s = SourceFatture;
    auto testo = [s](const char *nome) { return s->FieldByName(QString::fromLatin1(nome)).AsString(); };
    if (RadioConsenso730->isVisibleTo(this)) {
        const QString c = testo("CONSENSO730");
        // An empty column becomes -1, no option. DecodificaCliente may then propose the client's
        // previous consent, as it does for 0 but not for a stored 1 or 2.
        RadioConsenso730->SetItemIndex(c.isEmpty() ? -1 : c.toInt());
        LabelAvvisoConsenso730->clear();
    }
    EditDataDocumento->setText(testo("DATAFATTURA"));
    EditNDocumento->setText(testo("NFATTURA"));
    // Starting values for propagaInterne, which needs the old date and number to find the internal
    // documents after the operator has changed them.
    dataIniziale_ = EditDataDocumento->text();
    numeroIniziale_ = EditNDocumento->text();
    if (TipoDocumento == TipoFatturaProf)
        EditNFTProf->setText(testo("NFTPROF"));
    EditID->setText(testo("ID"));
    // the client is decoded even when its code is the one already shown
    {
        // With the signal blocked, the steps of the textChanged handler are done by hand below,
        // once, whether or not the code differs from the one shown.
        const QSignalBlocker b(EditCodiceCliente);
        EditCodiceCliente->setText(testo("CODICECLIENTE"));
    }
    for (QLabel *l : {StaticRagSocC, StaticIndirizzoC, StaticCapC, StaticCittaC, StaticProvC, StaticPIC, StaticCFC,
                      LabelAvvisoConsenso730})
        l->clear();
    TimerCliente->start();
    EditCodiceProfessionista->setText(testo("CODICEPROFESSIONISTA"));
    EditCodicePrestazione->setText(testo("CODICEPRESTAZIONE"));

    CheckMedicinaLavoro->setChecked(testo("FLAG2") == Uno);
    CheckStampato->setChecked(testo("STAMPATO") == Uno);
    CheckContabilizzato->setChecked(testo("PUNTEGGIO") == Uno);
    CheckBolloVirtuale->setChecked(testo("BOLLOVIRTUALE") == Uno);
    CheckInibizioneBollo->setChecked(testo("INIBIZIONEBOLLO") == Uno);
    CheckSegnalazione->setChecked(false);
    // Index 0 stands for TipoFatturaProf, whose payment and flag are not read. The other types
    // replace it below, where an empty PAGAMENTO becomes -1 and is later saved as no value.
    RadioPagamento->SetItemIndex(0);
    if (TipoDocumento != TipoFatturaProf) {
        CheckSegnalazione->setChecked(testo("FLAG3") == Uno);
        const QString p = testo("PAGAMENTO");
        RadioPagamento->SetItemIndex(p.isEmpty() ? -1 : p.toInt());
    }
    RadioPagamentoClick();
    // With payment "Altro", RadioPagamentoClick may just have put in a default reference. It is
    // cleared here, so the combo shows the stored reference or nothing; a stored code missing from
    // the list also gives -1.
    ComboRifIncasso->setCurrentIndex(-1);
    if (const QString rif = testo("RIFINCASSO"); RifIncassoAbilitato && !rif.isEmpty())
        ComboRifIncasso->setCurrentIndex(ComboCodRifIncasso->findText(rif));
    segnalazioneIniziale_ = CheckSegnalazione->isChecked();

    EditTipoFatt->setText(testo("TIPOFATT"));
    EditTipoIva->setText(testo("TIPOIVA"));
    // The fields of all three panels are emptied, not just those of the mode in use: bolloPresente
    // looks at every stamp field, and a stamp left from the previous document would count.
    for (QLineEdit *e : {EditValBolloT0, EditTotaleImportiT0, EditTotImportiT1, EditAliquotaT1, EditImportoIVAT1,
                         EditValBolloT1, EditTotaleFatturaT1, EditValBolloT2, EditTotaleFatturaT2})
        e->clear();
    for (int i = 0; i < 3; ++i)
        for (QLineEdit *e : {EditAliquotaT2[i], EditImponibileT2[i], EditImpostaT2[i]})
            e->clear();
    bolloIniziale_.clear();
    // Each mode fills its own panel, and the stamp comes from FLAG1 in all three. With a mode
    // other than 0, 1 or 2 the amounts stay empty.
    const QString modo = testo("TIPOIVA");
    if (modo == QLatin1String("0")) {
        EditValBolloT0->setText(testo("FLAG1"));
        EditTotaleImportiT0->setText(testo("TOTALEIMPORTI"));
    } else if (modo == QLatin1String("1")) {
        EditTotImportiT1->setText(testo("TOTALEIMPORTI"));
        EditAliquotaT1->setText(testo("PERCIVA"));
        EditImportoIVAT1->setText(testo("IMPORTOIVA"));
        EditValBolloT1->setText(testo("FLAG1"));
        EditTotaleFatturaT1->setText(testo("TOTALEFATTURA"));
    } else if (modo == QLatin1String("2")) {
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            EditAliquotaT2[i]->setText(s->FieldByName("ALIQUOTA" + n).AsString());
            EditImponibileT2[i]->setText(s->FieldByName("IMPONIBILE" + n).AsString());
            EditImpostaT2[i]->setText(s->FieldByName("IMPOSTA" + n).AsString());
        }
        EditValBolloT2->setText(testo("FLAG1"));
        EditTotaleFatturaT2->setText(testo("TOTALEFATTURA"));
    }
    // The stamp is remembered as the text shown, and Memorizza compares text: turning "2" into
    // "2,00" already counts as a change and recalculates the totals.
    if (QLineEdit *b = campoBollo())
        bolloIniziale_ = b->text();
    // Kept as an amount, apart from the field, because totaliT1 takes its base from here and not
    // from the displayed text. In mode 2 no field shows it at all.
    totaleImportiIniziale_ = s->FieldByName(QStringLiteral("TOTALEIMPORTI")).AsImporto();

    for (int i = 0; i < 3; ++i) {
        if (!ClassificazioneAttiva[i])
            continue;
        const QString codice = s->FieldByName(QStringLiteral("CLASSFT%1").arg(i + 1)).AsString();
        // An empty code selects the blank entry at 0. A code no longer in the list gives -1, which
        // testata also takes as no choice.
        ComboClassFT[i]->setCurrentIndex(codice.isEmpty() ? 0 : ComboClassFTCodice[i]->findText(codice));
    }
    if (TipoDocumento == TipoPreFattura && ModalitaOpBasic) {
        EditTotPrezzoBase->setText(testo("TOTALEPREZZOBASE"));
        ComboStatoDocumento->setCurrentIndex(ComboStatoDocumento->findText(testo("STATODOCUMENTO")));
        EditDurataPiano->setText(testo("DURATAPIANO"));
        EditPeriodControlli->setText(testo("PERIODCONTROLLI"));
        MemoNote->setPlainText(testo("NOTE"));
    }
    MostraNascondiControlli();
}

// ------------------------------------------------------------ 4. accounting-related controls

void TFrameFattureEdit2::MostraNascondiControlli()
{
    // Starts from everything hidden and shows what applies: accounting must be active and the type
    // "STD UNO" or "STD MOLTI". Occupational medicine then gets the due dates button in place of
    // the payment options, which TipoFatturaProf does not have. Hiding leaves the values alone, so
    // testata still reads the state of a hidden control.
    ButtonScadenze->hide();
    CheckContabilizzato->hide();
    RadioPagamento->hide();
    const QString tipo = EditTipoFatt->text();
    if (tabX()->GetV(ChiaveContesto::AttivaContabilita) == QLatin1String("Si") &&
        (tipo == QLatin1String("STD UNO") || tipo == QLatin1String("STD MOLTI"))) {
        CheckContabilizzato->show();
        if (CheckMedicinaLavoro->isChecked())
            ButtonScadenze->show();
        else if (TipoDocumento != TipoFatturaProf)
            RadioPagamento->show();
    }
}

// For TipoFatturaProf the professional's two buttons are left out, so they keep the state they had
// whichever value is passed.
void TFrameFattureEdit2::AbilitaControlli(bool valore)
{
    for (QPushButton *b :
         {ButtonMemorizza, ButtonAnnulla, ButtonTesto, ButtonGeneroReferto, ButtonRipartizioni, ButtonScadenze,
          ButtonDataDocumento, ButtonCodiceCliente, ButtonEditaCliente, ButtonMappaDentale, ButtonCodicePrestazione})
        b->setEnabled(valore);
    if (TipoDocumento != TipoFatturaProf) {
        ButtonCodiceProfessionista->setEnabled(valore);
        ButtonEditaProfessionista->setEnabled(valore);
    }
}

// ------------------------------------------------------------ 5. date and number in use

bool TFrameFattureEdit2::VerificaRegolaritaDataNumeroDoc(const QString &data, const QString &numero, const QString &id)
{
    // a fresh snapshot: what other operators committed meanwhile counts
    RiavviaTransazione(Transazione2);
    // The number goes through ApostrofoInAcuto because testata stores it in that form, so like is
    // compared with like. A date that cannot be read is passed as a null QDate.
    if (DataENumeroInUso(tabX()->IBDatabase1(), Transazione2, *Descrittore(TipoDocumento),
                         FormatiLibreria().StrToDate(data).value_or(QDate()), ApostrofoInAcuto(numero),
                         IdDocumento(id).value_or(0))) {
        MessageDlg("Attenzione: esiste già un documento n° " + numero + " in data " + data, TipoMsg::Warning, mbOK,
                   this);
        return false;
    }
    return true;
}

// ------------------------------------------------------------ 6. saving

QLineEdit *TFrameFattureEdit2::campoBollo() const
{
    // Gives the stamp field of the mode in use, or null when the mode is not 0, 1 or 2; callers
    // test for null and then neither check nor write a stamp.
    switch (tipoIva()) {
    case 0: return EditValBolloT0;
    case 1: return EditValBolloT1;
    case 2: return EditValBolloT2;
    default: return nullptr;
    }
}

// Text that is not a whole number, the empty one included, gives -1, so no panel's amounts are
// checked or saved. This differs from EditTipoIvaChange, which shows the panel of mode 0 for such
// text.
int TFrameFattureEdit2::tipoIva() const
{
    bool ok = false;
    const int v = EditTipoIva->text().trimmed().toInt(&ok);
    return ok ? v : -1;
}

// Looks at all three panels whatever the mode, and at text rather than amounts: empty and "0" mean
// no stamp, while "0,00" counts as one.
bool TFrameFattureEdit2::bolloPresente() const
{
    for (const QLineEdit *e : {EditValBolloT0, EditValBolloT1, EditValBolloT2})
        if (!e->text().isEmpty() && e->text() != QLatin1String("0"))
            return true;
    return false;
}

// Finds the code in the hidden list and selects the description at the same index. An unknown or
// missing code leaves the current choice as it is.
void TFrameFattureEdit2::scegliRifIncasso(const QString &codice)
{
    const int i = ComboCodRifIncasso->findText(codice);
    if (i >= 0)
        ComboRifIncasso->setCurrentIndex(i);
}

// The flag chooses the rule, percentage or amount. Both carry the same message built on the
// caption, so the operator can tell which field of the panel was refused.
bool TFrameFattureEdit2::controllaImporto(QLineEdit *campo, const QString &didascalia, bool percentuale)
{
    // read whole and held as typed: a refused text stays for the operator to mend
    const RegolaNumero regola =
        percentuale ? RegolaNumero::Percentuale(didascalia) : RegolaNumero::Colonna(didascalia, 15, 2);
    return VerificaCampoNumero(campo, regola.ConAvviso(numeroValido(didascalia)), this);
}

// Returns true once the header's unit is confirmed; CompletaSalvataggio is the step to call next.
// False means the operator has been told why. A lost server or a lock conflict leaves as an
// exception for the caller. All checks come before the first write, so a refused field leaves the
// database as it was.
bool TFrameFattureEdit2::Memorizza(const QString &id, StatoEdit stato, IBTransaction *tr)
{
    // What the previous save left is cleared first: if this one stops early, no old question or
    // pending text can be taken up by CompletaSalvataggio.
    DocumentoRinunciato = false;
    domandaBollo_.clear();
    prestazioneDovuta_ = timbroDovuto_ = false;
    TDataModuleCuravelF *dm = dataModule();
    auto rifiuta = [this](const QString &testo, QWidget *campo) { return RifiutaCampo(campo, testo, this); };

    // The code is converted before the look-up because testata writes it converted: what is
    // checked is what will be stored.
    const QString cliente = ApostrofoInAcuto(EditCodiceCliente->text());
    if (cliente.isEmpty())
        return rifiuta(QStringLiteral("Attenzione: è necessario specificare un cliente"), EditCodiceCliente);
    if (!dm->VerificaEsistenza(Blocco::Clienti, {cliente}))
        return rifiuta(QStringLiteral("Attenzione: il cliente inserito è inesistente"), EditCodiceCliente);
    // The professional may be left empty; only a typed code has to exist.
    const QString professionista = EditCodiceProfessionista->text();
    if (!professionista.isEmpty() && !dm->VerificaEsistenza(Blocco::Profess, {professionista}))
        return rifiuta(AvvisoProfessionistaInesistente, EditCodiceProfessionista);
    const QString prestazione = EditCodicePrestazione->text();
    // A service is identified by professional and code together, so it is checked when both are
    // present.
    if (!professionista.isEmpty() && !prestazione.isEmpty() &&
        !dm->VerificaEsistenza(Blocco::Prestaz, {professionista, prestazione}))
        return rifiuta(AvvisoPrestazioneInesistente, EditCodicePrestazione);

    // every amount of the VAT mode's panel is written as a number, or not at all
    if (QLineEdit *bollo = campoBollo(); bollo && !controllaImporto(bollo, QStringLiteral("Bollo"), false))
        return false;
    if (tipoIva() == 1) {
        if (!controllaImporto(EditAliquotaT1, QStringLiteral("% IVA"), true))
            return false;
        // These totals are read-only for the operator, yet they are checked too, since testata
        // writes them and would turn a text that is no number into no value.
        if (!controllaImporto(EditTotImportiT1, QStringLiteral("Tot. Importi"), false) ||
            !controllaImporto(EditImportoIVAT1, QStringLiteral("Importo IVA"), false) ||
            !controllaImporto(EditTotaleFatturaT1, QStringLiteral("Tot. Fattura"), false))
            return false;
    } else if (tipoIva() == 2) {
        for (int i = 0; i < 3; ++i)
            if (!controllaImporto(EditAliquotaT2[i], QStringLiteral("% IVA"), true) ||
                !controllaImporto(EditImponibileT2[i], QStringLiteral("Imponibile"), false) ||
                !controllaImporto(EditImpostaT2[i], QStringLiteral("Imposta"), false))
                return false;
        if (!controllaImporto(EditTotaleFatturaT2, QStringLiteral("Tot. Fattura"), false))
            return false;
    }

    // With payment "Altro", index 3, a reference is required. The default is tried first, chosen
    // by whether a stamp is present, and the operator is stopped only when no default is set.
    if (RifIncassoAbilitato && RadioPagamento->ItemIndex() == 3 && ComboRifIncasso->currentIndex() <= 0) {
        const QString predefinito = bolloPresente() ? RifIncassoDefBollo : RifIncassoDefNoBollo;
        if (predefinito.isEmpty())
            return rifiuta(QStringLiteral("Quando si imposta pagamento \"altro\" è necessario indicare il riferimento "
                                          "per incasso"),
                           ComboRifIncasso);
        scegliRifIncasso(predefinito);
    }

    // Asked again although CambioDataNumero asks it too: another operator may have taken the same
    // date and number since the dialog closed.
    if (!VerificaRegolaritaDataNumeroDoc(EditDataDocumento->text(), EditNDocumento->text(), id))
        return false;

    // A warning, not a refusal: the save goes on afterwards. It concerns a stored consent that
    // differs from the current choice on a document already printed; an empty stored value gives
    // no warning.
    if (stato == StatoEdit::Editazione && RadioConsenso730->isVisibleTo(this) && CheckStampato->isChecked()) {
        const IBField memorizzato = SourceFatture->FieldByName(QStringLiteral("CONSENSO730"));
        if (!memorizzato.IsNull() && memorizzato.AsInteger() != RadioConsenso730->ItemIndex()) {
            QString avviso = QStringLiteral("Attenzione: la fattura è già stata stampata e lo status che stai provando "
                                            "a cambiare è già stato ufficializzato.\rSi consiglia di ristampare il "
                                            "documento dopo le modifiche.");
            // Going from 2, no consent, to 1, consent, adds the second sentence, because the
            // refusal phrase in the text is not removed here.
            if (memorizzato.AsInteger() == 2 && RadioConsenso730->ItemIndex() == 1)
                avviso += QStringLiteral("\rBisogna rimuovere manualmente la frase di non consenso alla trasmissione "
                                         "dati al sistema Tessera Sanitaria");
            MessageDlg(avviso, TipoMsg::Warning, mbOK, this);
        }
    }

    // The plan's fields may stay empty; a typed text has to be a number, otherwise testata would
    // quietly store no value in its place.
    if (TipoDocumento == TipoPreFattura && ModalitaOpBasic) {
        if (!EditTotPrezzoBase->text().trimmed().isEmpty() && !importoDi(EditTotPrezzoBase))
            return rifiuta(QStringLiteral("Inserire un valore numerico valido per \"Tot. Prezzo base\""),
                           EditTotPrezzoBase);
        const Formati &f = FormatiLibreria();
        if (!EditDurataPiano->text().trimmed().isEmpty() && !f.StrToInt(EditDurataPiano->text().trimmed()))
            return rifiuta(QStringLiteral("Inserire un valore numerico valido per \"Durata piano\""), EditDurataPiano);
        if (!EditPeriodControlli->text().trimmed().isEmpty() && !f.StrToInt(EditPeriodControlli->text().trimmed()))
            return rifiuta(QStringLiteral("Inserire un valore numerico valido per \"Periodicità controlli\""),
                           EditPeriodControlli);
    }

    TTabXForm *t = tabX();
    const QLineEdit *bollo = campoBollo();
    // Decided on the text before writing: the totals are recalculated in this unit when the stamp
    // was changed, and otherwise left as stored.
    const bool totaliDovuti = bollo && bollo->text() != bolloIniziale_;
    // The owner's hook, if set, runs after the last check, so it is reached only when a write
    // follows. It stands outside the try, so an exception of its own is not reported as a failed
    // save.
    if (PrimaDiScrivere)
        PrimaDiScrivere();
    // Carries a refusal out of the try block: the message appears after the guard has gone with
    // its unconfirmed unit, and no open write waits for the operator.
    std::optional<Esito> rifiuto;
    try {
        GuardiaScrittura g(tr);
        // The header comes first because the totals, the stamp and the checks on the automatic
        // text read the document through the same transaction.
        ScriviTestataDocumento(t->IBDatabase1(), tr, *Descrittore(TipoDocumento), IdDocumento(id).value_or(0),
                               testata());
        if (Esito esito = totaliEBollo(id, totaliDovuti, tr); !esito) {
            rifiuto = std::move(esito);
        } else {
            // Reached only when totals and stamp succeeded; the branch above leaves without
            // confirming anything.
            propagaInterne(tr);
            // the automatic rows read the header just written; they are asked
            // for once the unit is committed (CompletaSalvataggio)
            TDataModuleTesti &testi = TestiDocumenti(dm);
            const bool prestazione = testi.ValutaGenTestoPrestaz(TipoDocumento, id, tr);
            const bool timbro =
                Descrittore(TipoDocumento)->testi.timbro && testi.ValutaGenTestoTimbro(TipoDocumento, id, tr);
            g.Conferma();
            // Set after the confirmation: if that throws, both stay false and no text is asked for
            // on behalf of a save that did not happen.
            prestazioneDovuta_ = prestazione;
            timbroDovuto_ = timbro;
            return true;
        }
    } catch (const IBError &e) {
        // The two rethrown cases are a lost server and a lock conflict. Other database errors go
        // on to the message below, with the unit not confirmed.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // another operator's change: its window shows the document as it is now
        if (e.ConflittoLock())
            throw;
        // told below as a failed save; a failed statement is in "Errore.sql"
    }
    // a step that refused says why once nothing of the save stays
    if (rifiuto) {
        MostraEsito(*rifiuto, this);
        return false;
    }
    MessageDlg(MessaggiEditazione::ErroreMemorizzazione, TipoMsg::Error, mbOK, this);
    // A failed write on a new document also gives up the document itself, and DocumentoRinunciato
    // tells the owner whether that worked. After a refusal, returned above, the new document stays
    // open for correction.
    if (stato == StatoEdit::Inserimento) {
        const EsitoDocumento rinuncia = Documenti(dm).AnnullaNuovo(TipoDocumento, id);
        MostraSegnalazione(rinuncia.Messaggio(), this);
        DocumentoRinunciato = bool(rinuncia);
    }
    return false;
}

// Gathers the fields in the form in which they are stored: texts go through ApostrofoInAcuto, and
// amounts that are empty or not numbers are left without a value. It refuses nothing, so Memorizza
// has to make its checks before calling it.
TestataDocumento TFrameFattureEdit2::testata() const
{
    TestataDocumento v;
    auto testo = [](const QLineEdit *e) { return ApostrofoInAcuto(e->text()); };
    v.data = FormatiLibreria().StrToDate(EditDataDocumento->text()).value_or(QDate());
    v.numero = testo(EditNDocumento);
    if (TipoDocumento == TipoFatturaProf)
        v.nftprof = testo(EditNFTProf);
    v.cliente = testo(EditCodiceCliente);
    v.professionista = testo(EditCodiceProfessionista);
    v.prestazione = testo(EditCodicePrestazione);
    v.medicinaLavoro = CheckMedicinaLavoro->isChecked();
    v.contabilizzato = CheckContabilizzato->isChecked();
    v.segnalazione = CheckSegnalazione->isChecked();
    v.bolloVirtuale = CheckBolloVirtuale->isChecked();
    v.inibizioneBollo = CheckInibizioneBollo->isChecked();
    // a document read without a payment kind keeps none, never an index of -1
    if (const int pagamento = RadioPagamento->ItemIndex(); pagamento >= 0)
        v.pagamento = pagamento;
    const int rif = ComboRifIncasso->currentIndex();
    // The reference is kept only together with payment "Altro" and a real entry: changing the
    // payment drops it even if the hidden combo still holds a choice.
    if (RifIncassoAbilitato && rif > 0 && RadioPagamento->ItemIndex() == 3)
        v.rifIncasso = ComboCodRifIncasso->itemText(rif);
    if (const int consenso = RadioConsenso730->ItemIndex(); consenso >= 0)
        v.consenso730 = consenso;
    // the amounts of the VAT mode's panel
    v.modoIva = tipoIva();
    // In mode 0 the stamp is the one amount taken from the panel; the total shown there is not
    // handed on, so the record carries no total for that mode.
    if (const QLineEdit *bollo = campoBollo())
        v.bollo = importoDi(bollo);
    if (v.modoIva == 1) {
        v.totaleImporti = importoDi(EditTotImportiT1);
        v.percIva = importoDi(EditAliquotaT1);
        v.importoIva = importoDi(EditImportoIVAT1);
        v.totaleFattura = importoDi(EditTotaleFatturaT1);
    } else if (v.modoIva == 2) {
        for (size_t i = 0; i < 3; ++i) {
            v.aliquota[i] = importoDi(EditAliquotaT2[i]);
            v.imponibile[i] = importoDi(EditImponibileT2[i]);
            v.imposta[i] = importoDi(EditImpostaT2[i]);
        }
        v.totaleFattura = importoDi(EditTotaleFatturaT2);
    }
    v.operatore = tabX()->GetNumUser();
    for (size_t i = 0; i < 3; ++i) {
        // The flag travels with the code, so that an active class left blank can be told from a
        // class that is not in use.
        v.classificazioneAttiva[i] = ClassificazioneAttiva[i];
        if (const int scelta = ComboClassFT[i]->currentIndex(); ClassificazioneAttiva[i] && scelta > 0)
            v.classificazione[i] = ComboClassFTCodice[i]->itemText(scelta);
    }
    if (TipoDocumento == TipoPreFattura && ModalitaOpBasic) {
        const Formati &f = FormatiLibreria();
        // This part is attached for estimates in basic mode alone; for other documents v.base
        // stays unset, which marks these columns as not edited here.
        TestataDocumento::Base base;
        base.totalePrezzoBase = importoDi(EditTotPrezzoBase);
        base.statoDocumento = ApostrofoInAcuto(ComboStatoDocumento->currentText());
        base.durataPiano = f.StrToInt(EditDurataPiano->text().trimmed());
        base.periodControlli = f.StrToInt(EditPeriodControlli->text().trimmed());
        base.note = ApostrofoInAcuto(MemoNote->toPlainText());
        v.base = base;
    }
    return v;
}

// Shared by both write units, and run in the caller's transaction. The totals go first so that the
// stamp is checked after them; a failure in either comes back as the outcome, and the caller then
// does not confirm.
Esito TFrameFattureEdit2::totaliEBollo(const QString &id, bool totaliDovuti, IBTransaction *tr)
{
    if (totaliDovuti) {
        Esito totali = Documenti(dataModule()).CalcolaImportiTotali(TipoDocumento, id, tr);
        if (!totali)
            return totali;
    }
    // the stamp's removal is asked once the unit committed: no write waits on the operator
    const Domanda rinvia = [this](const QString &domanda) {
        // Keeps the question and answers no, so the stamp stays for now; RimozioneBollo later puts
        // this text to the operator.
        domandaBollo_ = domanda;
        return false;
    };
    return TestiDocumenti(dataModule()).VerificaEAssegnaBollo(TipoDocumento, id, rinvia, tr);
}

// Writes what the operator agreed to, inside the caller's unit. The first step that fails returns
// at once and the caller leaves the unit unconfirmed, so the text is not left half written.
Esito TFrameFattureEdit2::scriviTesti(const QString &id, bool prestazione, bool timbro, bool comSpe, IBTransaction *tr)
{
    TDataModuleTesti &testi = TestiDocumenti(dataModule());
    // read again in the unit: rows another workstation wrote meanwhile are not written twice
    prestazione = prestazione && testi.ValutaGenTestoPrestaz(TipoDocumento, id, tr);
    timbro = timbro && testi.ValutaGenTestoTimbro(TipoDocumento, id, tr);
    if (prestazione) {
        if (Esito scritte = testi.GeneraTestoPrestaz(TipoDocumento, id, false, tr); !scritte)
            return scritte;
    }
    if (timbro) {
        if (Esito scritte = testi.GeneraTestoTimbro(TipoDocumento, id, false, tr); !scritte)
            return scritte;
    }
    // Judged after the two steps above, so the rows just written count. CompletaSalvataggio
    // foresaw the same by telling its own check that agreed rows are to be taken as present.
    if (comSpe && testi.ValutaGenTestoComSpe(TipoDocumento, id, tr)) {
        if (Esito scritte = testi.GeneraTestoComSpe(TipoDocumento, id, false, tr); !scritte)
            return scritte;
    }
    // The totals are recalculated only if service rows were written here; the professional's stamp
    // text and the special notice do not ask for it. The stamp duty is checked in each case.
    return totaliEBollo(id, prestazione, tr);
}

// Second stage of the save, to be called after Memorizza has returned true. The questions are
// asked with no write open; the writing follows in a unit of its own, so a failure here cannot
// undo the header.
void TFrameFattureEdit2::CompletaSalvataggio(const QString &id, IBTransaction *tr)
{
    // Reading and clearing in one step means that a second call asks nothing again.
    const bool prestazione = std::exchange(prestazioneDovuta_, false);
    const bool timbro = std::exchange(timbroDovuto_, false);
    // the header's unit is committed: a loss from here leaves the rest undone
    const QString numero = EditNDocumento->text().trimmed();
    // Held in an optional so that it can be ended by hand before the stamp question, when its
    // statement about missing text and totals would no longer be right.
    std::optional<NotaSullaPerdita> nota;
    // For number 12 the note reads: Il documento n. 12 è stato memorizzato (numero e testata), ma
    // il testo automatico e i totali non sono stati aggiornati.
    nota.emplace((numero.isEmpty()
                      ? QStringLiteral("Il documento è stato memorizzato")
                      : QStringLiteral("Il documento n. %1 è stato memorizzato (numero e testata)").arg(numero)) +
                 QStringLiteral(", ma il testo automatico e i totali non sono stati aggiornati."));
    // Each message box of this method goes through here, so the owner's hook, if set, runs before
    // every one of them.
    auto chiedi = [this](const QString &testo, TipoMsg tipo, unsigned pulsanti) {
        if (PrimaDiChiedere)
            PrimaDiChiedere();
        return MessageDlg(testo, tipo, pulsanti, this);
    };
    bool generaPrestazione = false, generaTimbro = false;
    // One question covers both texts. If both are due it reads: Generare nel testo la descrizione
    // della prestazione e il timbro? A yes generates the ones that were due, anything else
    // neither.
    if (prestazione || timbro) {
        const QString domanda = prestazione
                                    ? QStringLiteral("Generare nel testo la descrizione della prestazione") +
                                          (timbro ? QStringLiteral(" e il timbro") : QString()) + QStringLiteral("?")
                                    : QStringLiteral("Generare nel testo il timbro?");
        if (chiedi(domanda, TipoMsg::Confirmation, mbYesNo) == mrYes) {
            generaPrestazione = prestazione;
            generaTimbro = timbro;
        }
    }
    // in a snapshot of its own, the rows just agreed to counting as there
    const bool comSpe = TestiDocumenti(dataModule())
                            .ValutaGenTestoComSpe(TipoDocumento, id, nullptr, generaPrestazione || generaTimbro);
    // An announcement without a choice: the notice is added whenever it is due, even if the
    // operator has refused the other texts.
    if (comSpe)
        chiedi(QStringLiteral("Attenzione: procedo all'integrazione di una comunicazione speciale nel testo del "
                              "documento"),
               TipoMsg::Information, mbOK);

    if (generaPrestazione || generaTimbro || comSpe) {
        // the save's stamp question stands only if this unit changes nothing
        const QString domandaSalvataggio = std::exchange(domandaBollo_, QString());
        // Starts as a success, so that the test after the block finds a failure only if
        // scriviTesti returned one or an exception set it.
        Esito esito = true;
        bool conteso = false;
        try {
            GuardiaScrittura g(tr);
            esito = scriviTesti(id, generaPrestazione, generaTimbro, comSpe, tr);
            if (esito)
                g.Conferma();
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            // A conflict means that someone else has changed the document, and it gets a warning
            // of its own; other errors are reported as text and totals not updated.
            conteso = e.ConflittoLock();
            // a failed statement is in "Errore.sql"
            esito = conteso ? Esito::Avviso(MessaggiEditazione::ModificatoDaAltri) : Esito::Errore(TestiNonScritti);
        }
        // After an ordinary failure the question left by the first unit is valid again, since that
        // unit still stands. After a conflict it is dropped: it was about a document that has
        // changed in the meantime.
        if (!esito) {
            // the header stays saved, its rows, totals and stamp as the save left them
            domandaBollo_ = conteso ? QString() : domandaSalvataggio;
            MostraEsito(esito, this);
        }
    }
    // Ended before the stamp question: from here on the work on text and totals is over, and a
    // lost connection must not be explained by that note.
    nota.reset();
    RimozioneBollo(id, tr);
}

// Third and last unit. It has work only if a stamp check kept a question in domandaBollo_; taking
// the question also clears it, so it is asked once.
void TFrameFattureEdit2::RimozioneBollo(const QString &id, IBTransaction *tr)
{
    const QString domanda = std::exchange(domandaBollo_, QString());
    if (domanda.isEmpty())
        return;
    if (PrimaDiChiedere)
        PrimaDiChiedere();
    // On a no the document stays as saved, stamp included.
    if (!ChiediRimozioneBollo(domanda))
        return;
    TDataModuleTesti &testi = TestiDocumenti(dataModule());
    try {
        GuardiaScrittura g(tr);
        // The operator has just agreed, so the repeated check gets a yes without asking again, and
        // this time it may remove the stamp.
        const Domanda rimossa = [](const QString &) { return true; };
        // The check runs anew in this unit instead of relying on the earlier result, and the unit
        // is confirmed only if it succeeds.
        if (MostraEsito(testi.VerificaEAssegnaBollo(TipoDocumento, id, rimossa, tr), this))
            g.Conferma();
        return;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // Only a lock conflict is told here, by the message at the end; the other errors leave to
        // the caller, unlike in Memorizza, which reports them itself.
        if (!e.ConflittoLock())
            throw;
    }
    MessageDlg(BolloConteso, TipoMsg::Warning, mbOK, this);
}

// Brings date, number and flag to the internal documents tied to a "STD MOLTI" document. The old
// date and number find them and the new ones replace these; with nothing changed, or another type,
// there is nothing to do. For TipoFatturaProf the flag is left out of the comparison.
void TFrameFattureEdit2::propagaInterne(IBTransaction *tr)
{
    const bool cambiati = EditDataDocumento->text() != dataIniziale_ || EditNDocumento->text() != numeroIniziale_ ||
                          (TipoDocumento != TipoFatturaProf && CheckSegnalazione->isChecked() != segnalazioneIniziale_);
    if (!cambiati || EditTipoFatt->text() != QLatin1String("STD MOLTI"))
        return;
    TTabXForm *t = tabX();
    const Formati &f = FormatiLibreria();
    // in the save: a failure ends it whole, the internal documents never left behind
    PropagaAlleInterne(t->IBDatabase1(), tr, *Descrittore(TipoDocumento), f.StrToDate(dataIniziale_).value_or(QDate()),
                       ApostrofoInAcuto(numeroIniziale_), f.StrToDate(EditDataDocumento->text()).value_or(QDate()),
                       ApostrofoInAcuto(EditNDocumento->text()), CheckSegnalazione->isChecked());
}

// ------------------------------------------------------------ 7. decoding while typing

void TFrameFattureEdit2::DecodificaCliente()
{
    // EditaCliente also calls this directly, so the pending timer is stopped to avoid decoding the
    // same code twice.
    TimerCliente->stop();
    const QString codice = EditCodiceCliente->text();
    if (codice.isEmpty())
        return;
    const QStringList cliente = curavel::DecodificaCliente(QueryDecod, codice);
    // An unknown code gives an empty list and the labels stay blank, as the change of text left
    // them; the warning comes on leaving the field.
    if (!cliente.isEmpty()) {
        int i = 0;
        // The look-up's texts are taken by position, so the order of the labels has to follow that
        // of the list, which must hold seven texts.
        for (QLabel *l : {StaticRagSocC, StaticIndirizzoC, StaticCapC, StaticCittaC, StaticProvC, StaticPIC, StaticCFC})
            l->setText(cliente[i++]);
    }
    if (!RadioConsenso730->isVisibleTo(this))
        return;
    const int v =
        Documenti(dataModule()).DeterminaUltimoConsenso730(ApostrofoInAcuto(codice), EditID->text(), TipoDocumento);
    // Indexed by the stored consent, in the same order as the options of RadioConsenso730.
    static const char *const nomi[] = {"DA DECIDERE", "ACCONSENTO", "NON ACCONSENTO"};
    // A value outside 0 to 2 cannot index the names, and it leaves label and choice untouched.
    if (v < 0 || v > 2)
        return;
    LabelAvvisoConsenso730->setText(QStringLiteral("Tipo consenso fattura prec.:") + " " +
                                    QString::fromLatin1(nomi[v]));
    // The previous consent is proposed only over no choice (-1) or "Da decidere" (0). With a
    // previous 2, a current 0 becomes 2, while a current 1 stays 1.
    if (RadioConsenso730->ItemIndex() <= 0)
        RadioConsenso730->SetItemIndex(v);
}

void TFrameFattureEdit2::DecodificaProfessionista() { MostraProfessionista(*this, QueryDecod); }

void TFrameFattureEdit2::DecodificaPrestazione() { MostraPrestazione(*this, QueryDecod); }

// Checks the code field just left; true means that it is empty, exists, or is no code field at
// all. An empty client passes here and is refused only by Memorizza, so the operator can move
// about freely. A service is checked only when there is a professional to look it up under.
bool TFrameFattureEdit2::uscitaCodice(QObject *o)
{
    TDataModuleCuravelF *dm = dataModule();
    QLineEdit *campo = nullptr;
    QString avviso;
    if (o == EditCodiceCliente && !EditCodiceCliente->text().isEmpty() &&
        !dm->VerificaEsistenza(Blocco::Clienti, {ApostrofoInAcuto(EditCodiceCliente->text())})) {
        campo = EditCodiceCliente;
        avviso = AvvisoClienteInesistente;
    } else if (o == EditCodiceProfessionista && !EditCodiceProfessionista->text().isEmpty() &&
               !dm->VerificaEsistenza(Blocco::Profess, {EditCodiceProfessionista->text()})) {
        campo = EditCodiceProfessionista;
        avviso = AvvisoProfessionistaInesistente;
    } else if (o == EditCodicePrestazione && !EditCodicePrestazione->text().isEmpty() &&
               !EditCodiceProfessionista->text().isEmpty() &&
               !dm->VerificaEsistenza(Blocco::Prestaz,
                                      {EditCodiceProfessionista->text(), EditCodicePrestazione->text()})) {
        campo = EditCodicePrestazione;
        avviso = AvvisoPrestazioneInesistente;
    }
    if (!campo)
        return true;
    // The box is closed before the focus is sent back. The field is also the context of the
    // delayed call, so nothing is called if it has been destroyed meanwhile.
    MessageDlg(avviso, TipoMsg::Warning, mbOK, this);
    // back to the field once the focus has finished moving
    QTimer::singleShot(0, campo, [campo] { campo->setFocus(Qt::OtherFocusReason); });
    return false;
}

// Handles two things for the fields registered in Inizializza: the decimal point while typing, and
// the check or recalculation on leaving.
bool TFrameFattureEdit2::eventFilter(QObject *o, QEvent *e)
{
    // in the decimal fields a typed point is the decimal comma
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->text() == QLatin1String(".") &&
        (o == EditValBolloT0 || o == EditAliquotaT1 || o == EditValBolloT1 || o == EditValBolloT2)) {
        // insert puts the separator at the cursor, replacing any selection. Returning true
        // consumes the key, otherwise the point itself would be typed as well: "2" and then "."
        // gives "2,".
        static_cast<QLineEdit *>(o)->insert(QString(FormatiLibreria().DecimalSeparator));
        return true;
    }
    if (uscitaDalCampo(e) && !inUscita_) {
        // A message box opened by the check moves the focus again, and the flag keeps that from
        // starting a second check inside the first. While it is set no exit is handled, so it has
        // to be cleared once the command is over.
        inUscita_ = true;
        EseguiComando(window(), [&] {
            // Leaving the rate rewrites both VAT and total; leaving the stamp of mode 1 rewrites
            // the total and keeps the VAT as shown. The stamp of mode 0 falls through to
            // uscitaCodice, which does nothing for it.
            if (o == EditAliquotaT1)
                totaliT1(true);
            else if (o == EditValBolloT1)
                totaliT1(false);
            else if (o == EditValBolloT2)
                totaleT2();
            else
                uscitaCodice(o);
        });
        inUscita_ = false;
    }
    // The focus event is passed on, not consumed: the field still has to handle losing the focus
    // itself.
    return QFrame::eventFilter(o, e);
}

// ------------------------------------------------------------ 8. look-ups, registries, dialogs

void TFrameFattureEdit2::RicercaCliente()
{
    const RichiestaRicercaRVM r = RicercaClienti(dataModule(), EditCodiceCliente->text());
    const QString scelta = EseguiRicercaRVM(tabX()->GetNumUser(), nullptr, r.Testo());
    // The answer is a list separated by semicolons with the code first. If that element is empty
    // the field keeps its text; otherwise setText starts the decoding.
    const QString codice = EstraiElementoW(scelta, 1, QLatin1Char(';'));
    if (!codice.isEmpty())
        EditCodiceCliente->setText(codice);
}

void TFrameFattureEdit2::RicercaProfessionista()
{
    RichiestaRicercaRVM r = RicercaProfessionisti(dataModule(), {});
    // positioned on the typed code even when it is empty
    r.Posiziona = {{QStringLiteral("CODICE"), ValoreRVM(EditCodiceProfessionista->text())}};
    // For TipoFattura2 a setting narrows the list to professionals whose SPECIALITA matches
    // "LAVORO".
    if (TipoDocumento == TipoFattura2 && impostazione(QStringLiteral("RicercaProfessMedLavFatt2")) == Uno) {
        r.FiltroContenuto = QStringLiteral("LAVORO");
        r.CampoFiltro = QStringLiteral("SPECIALITA");
    }
    const QString scelta = EseguiRicercaRVM(tabX()->GetNumUser(), nullptr, r.Testo());
    // The focus goes to the field even when nothing was chosen, so the operator can go on typing
    // there.
    EditCodiceProfessionista->setFocus();
    const QString codice = EstraiElementoW(scelta, 1, QLatin1Char(';'));
    if (!codice.isEmpty())
        EditCodiceProfessionista->setText(codice);
}

void TFrameFattureEdit2::RicercaPrestazione()
{
    const QString professionista = EditCodiceProfessionista->text();
    // Services are listed for one professional, so without him there is nothing to search: the
    // operator is sent to that field instead.
    if (professionista.isEmpty()) {
        RifiutaCampo(EditCodiceProfessionista, QStringLiteral("E' necessario specificare prima il professionista"),
                     this);
        return;
    }
    const RichiestaRicercaRVM r =
        RicercaPrestazioniProfessionisti(dataModule(), {professionista}, EditCodicePrestazione->text());
    const QString scelta = EseguiRicercaRVM(tabX()->GetNumUser(), nullptr, r.Testo());
    const QString codice = EstraiElementoW(scelta, 1, QLatin1Char(';'));
    if (codice.isEmpty())
        return;
    EditCodicePrestazione->setFocus();
    EditCodicePrestazione->setText(codice);
}

void TFrameFattureEdit2::EditaCliente()
{
    RichiestaRegistroClienti r;
    r.modo = RichiestaRegistroClienti::Editazione;
    r.codice = ApostrofoInAcuto(EditCodiceCliente->text());
    ClienteScelto scelto;
    // False means that no client came back from the registry, and the field stays as it was.
    if (!RegistroClienti()(this, RifDataModule, r, scelto))
        return;
    EditCodiceCliente->setFocus();
    EditCodiceCliente->setText(scelto.codice);
    // Decodes at once: if the client was edited under the same code, setText sends no signal, and
    // the labels would keep the old name and address.
    DecodificaCliente();
}

void TFrameFattureEdit2::EditaProfessionista()
{
    // Held by a smart pointer so that the form is destroyed on leaving the method, after the modal
    // run.
    const std::unique_ptr<TProfessForm> f(TProfessForm::CreateDaTabX(this, RifTabX));
    f->DisabilitaRefresh();
    const QString codice = EditCodiceProfessionista->text();
    // An unknown code gets a warning, but the registry opens all the same; with an empty code it
    // opens without loading anyone.
    if (!codice.isEmpty() && !f->SettaPerEditazione(codice))
        MessageDlg(QStringLiteral("Attenzione: codice professionista inesistente"), TipoMsg::Warning, mbOK, this);
    // the registry never ends with a choice: nothing to read back
    ExecModal(f.get());
}

void TFrameFattureEdit2::CambioDataNumero()
{
    TCambioDataNumDocForm d(this);
    d.EditDataDoc->setText(EditDataDocumento->text());
    d.EditNumeroDoc->setText(EditNDocumento->text());
    // Asked by the dialog when it closes: Cancel passes, OK passes only if date and number are
    // free, so a pair in use leaves the dialog open for correction. Capturing d by reference works
    // because d lives until the end of this method.
    d.ChiusuraConsentita = [this, &d](int esito) {
        return esito != mrOk ||
               VerificaRegolaritaDataNumeroDoc(d.EditDataDoc->text(), d.EditNumeroDoc->text(), EditID->text());
    };
    if (ExecModal(&d) != mrOk)
        return;
    // Changes the fields alone. The new values reach the database with Memorizza, and the starting
    // values stay as loaded so that propagaInterne can see the difference.
    EditDataDocumento->setText(d.EditDataDoc->text());
    EditNDocumento->setText(d.EditNumeroDoc->text());
}

// Refills the two lists in step, with the blank entry at 0 in both. i counts from 0 while the
// classes are numbered from 1. Clearing loses the current selection, so a caller that reloads has
// to select again.
void TFrameFattureEdit2::caricaClassificazione(int i)
{
    ComboClassFT[i]->clear();
    ComboClassFTCodice[i]->clear();
    ComboClassFT[i]->addItem(QString());
    ComboClassFTCodice[i]->addItem(QString());
    for (const VoceCodice &v : Classificazioni(tabX()->IBDatabase1(), Letture, i + 1)) {
        // The code is padded or cut to ten characters: "AB" gets eight spaces before the " - ".
        // The cut touches the display only, as the hidden list keeps the whole code.
        ComboClassFT[i]->addItem(v.codice.leftJustified(10, QLatin1Char(' '), true) + " - " + v.descrizione);
        ComboClassFTCodice[i]->addItem(v.codice);
    }
}

// n counts from 1, the arrays from 0. Cancelling the search leaves the selection as it was.
void TFrameFattureEdit2::RicercaClassificazione(int n)
{
    QComboBox *combo = ComboClassFT[n - 1];
    combo->setFocus();
    TRClassFTForm d(this, QStringLiteral("CLASSFT%1").arg(n), RifDataModule);
    if (ExecModal(&d) != mrOk)
        return;
    int i = ComboClassFTCodice[n - 1]->findText(d.CodiceScelto());
    if (i < 0) {
        // registered from the search a moment ago: the list read again
        caricaClassificazione(n - 1);
        i = ComboClassFTCodice[n - 1]->findText(d.CodiceScelto());
    }
    // If the code is still missing after the reload, i is -1 and the combo ends with no selection.
    combo->setCurrentIndex(i);
}

// ------------------------------------------------------------ 9-11. payment, VAT panel, local totals

void TFrameFattureEdit2::RadioPagamentoClick()
{
    // The panel belongs to payment "Altro" alone, and only where references are in use. A
    // reference already chosen is kept; the default for the document's stamp state fills in when
    // the choice is blank or missing.
    PanelRifIncasso->hide();
    if (!RifIncassoAbilitato || RadioPagamento->ItemIndex() != 3)
        return;
    PanelRifIncasso->show();
    if (ComboRifIncasso->currentIndex() <= 0)
        scegliRifIncasso(bolloPresente() ? RifIncassoDefBollo : RifIncassoDefNoBollo);
}

void TFrameFattureEdit2::EditTipoIvaChange()
{
    for (QFrame *p : {PanelT0, PanelT1, PanelT2})
        p->hide();
    bool ok = false;
    // A text that is no number shows the panel of mode 0; a number other than 0, 1 or 2 shows
    // none.
    int modo = EditTipoIva->text().trimmed().toInt(&ok);
    if (!ok)
        modo = 0;
    if (modo == 0)
        PanelT0->show();
    else if (modo == 1)
        PanelT1->show();
    else if (modo == 2)
        PanelT2->show();
    // Pending events, timers included, run before setText on EditTipoIva returns. A decoding can
    // therefore take place in the middle of a loading method, with the later fields not yet
    // filled.
    QCoreApplication::processEvents();
}

// Works on the total of amounts loaded with the document, which cannot be edited here. With a base
// of 100, a rate of 22 and a stamp of 2, the VAT is 22 and the total 124. The VAT is rounded to
// two decimals before it is added, so the total agrees with the VAT shown.
void TFrameFattureEdit2::totaliT1(bool daAliquota)
{
    const Importo base = totaleImportiIniziale_;
    const Importo iva = PercentualeArrotondata(base, importoOZero(EditAliquotaT1), 2);
    // When the stamp was the field left, the VAT text stays as it is, although the total below
    // still uses the VAT computed from the rate.
    if (daAliquota)
        EditImportoIVAT1->setText(mostraTotale(iva));
    EditTotaleFatturaT1->setText(mostraTotale(iva + base + importoOZero(EditValBolloT1)));
}

// Starts from the stamp and adds each row's taxable amount with its tax, computed from the rate
// and not taken from the tax field. With 100 at 22, 50 at 10 and a stamp of 2 the total is 122 +
// 55 + 2 = 179. The rows themselves are not rewritten.
void TFrameFattureEdit2::totaleT2()
{
    Importo totale = importoOZero(EditValBolloT2);
    for (int i = 0; i < 3; ++i) {
        const Importo imponibile = importoOZero(EditImponibileT2[i]);
        // 100 ten-thousandths are 0,01: a row counts only above one cent, so empty rows, which
        // read as 0, and negative ones are passed over.
        if (imponibile > Importo::DaDecimillesimi(100))
            totale += imponibile + imponibile.Percentuale(importoOZero(EditAliquotaT2[i]));
    }
    EditTotaleFatturaT2->setText(mostraTotale(totale));
}

} // namespace curavel
