/*
 * Shows the header of the document on which the list query stands, in display fields that mirror
 * the row. The constructor builds the widgets and a transaction for look-ups; Inizializza then
 * needs TipoDocumento, reads the settings, loads the hidden code lists and decides what is
 * visible. AggiornaRecord is the centre: it copies the row into the fields, then runs the handlers
 * that read those fields back, and starts three timers whose expiry decodes client, professional
 * and service. CollegaGriglia makes it run as the grid moves, and the two Consulta commands settle
 * a pending move before they read a code from the frame.
 */
#include "documents/FrameFattureEdit1.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "document_data/TipiDocumento.h"
#include "documents/DecodificheDocumento.h"
#include "documents/FrameFattureSegui.h"
#include "documents/OperazioniTestata.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RegistroClienti.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/ProfessForm.h"

namespace curavel {

namespace {

// The columns to which FormattaVisualizzazioneCampi gives the amount format. FLAG1 belongs here
// because AggiornaRecord shows it in the three Bollo fields, while FLAG2 and FLAG3 are tick boxes.
const char *const colonneImporti[] = {"TOTALEIMPORTI", "PERCIVA",   "IMPORTOIVA",  "TOTALEFATTURA", "IMPONIBILE1",
                                      "ALIQUOTA1",     "IMPOSTA1",  "IMPONIBILE2", "ALIQUOTA2",     "IMPOSTA2",
                                      "IMPONIBILE3",   "ALIQUOTA3", "IMPOSTA3",    "FLAG1"};

// A data-aware field: read only, in the background colour.
QLineEdit *campoDati(QWidget *p, const QString &nome)
{
    QLineEdit *e = CampoSolaLettura(p, nome);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    CorniceMemorizzata(e);
    return e;
}

// A check box that shows its field and takes no click.
QCheckBox *spunta(QWidget *p, const QString &nome, const QString &testo)
{
    auto *c = new QCheckBox(testo, p);
    c->setObjectName(nome);
    // Mouse and keyboard are shut out one by one instead of disabling the box: it keeps its normal
    // look, and setChecked from AggiornaRecord still works.
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

// Builds a display-only radio group. A button's id is the position of its caption counted from 0,
// and scegli matches the stored number against that id: PAGAMENTO 2 checks the third caption,
// "Differito". Reordering the captions would therefore change the meaning of stored data. The
// QButtonGroup comes back in gruppo and is owned by the box.
QGroupBox *gruppoRadio(QWidget *p, const QString &nome, const QString &titolo, std::initializer_list<const char *> voci,
                       QButtonGroup *&gruppo)
{
    auto *g = new QGroupBox(titolo, p);
    g->setObjectName(nome);
    // On the box this covers its child buttons too, so the loop below has only their keyboard
    // focus to switch off.
    g->setAttribute(Qt::WA_TransparentForMouseEvents);
    g->setFocusPolicy(Qt::NoFocus);
    gruppo = new QButtonGroup(g);
    // Drops the five letters of "Radio": RadioPagamento gives GruppoPagamento. A name passed here
    // must start with that prefix.
    gruppo->setObjectName("Gruppo" + nome.mid(5));
    auto *h = new QHBoxLayout(g);
    int i = 0;
    for (const char *v : voci) {
        auto *b = new QRadioButton(QString::fromUtf8(v), g);
        b->setObjectName(nome + QString::number(i));
        b->setFocusPolicy(Qt::NoFocus);
        gruppo->addButton(b, i++);
        h->addWidget(b);
    }
    return g;
}

// The item of a radio group from a field's text; none for NULL or a value out of range.
void scegli(QButtonGroup *g, const QString &testo)
{
    bool ok = false;
    // Empty or non-numeric text clears ok and ends with no button checked; a number without a
    // button, such as 7 in a group of four, ends the same way through the test on button(i) below.
    const int i = testo.toInt(&ok);
    // already shown: unchecking and checking again would only repaint the group
    if (ok ? g->button(i) && g->checkedId() == i : !g->checkedButton())
        return;
    // An exclusive group refuses to uncheck its last checked button. Without lifting the rule, a
    // row with no value would go on showing the choice of the row before it.
    g->setExclusive(false);
    for (QAbstractButton *b : g->buttons())
        b->setChecked(false);
    g->setExclusive(true);
    if (ok && g->button(i))
        g->button(i)->setChecked(true);
}

QFrame *pannello(QWidget *p, const QString &nome)
{
    auto *f = new QFrame(p);
    f->setObjectName(nome);
    return f;
}

// A total's field with its caption above it, in the panel's grid.
QLineEdit *totale(QFrame *p, QGridLayout *g, int riga, int colonna, const QString &nome, const QString &testo)
{
    QLineEdit *e = campoDati(p, nome);
    // Drops the four letters of "Edit", so EditValBolloT0 gets the caption ButtonValBolloT0. The
    // pair takes two grid rows, riga and riga + 1, and whatever is placed under it must start at
    // riga + 2.
    g->addWidget(PulsanteDidascalia(p, "Button" + nome.mid(4), testo, e), riga, colonna);
    g->addWidget(e, riga + 1, colonna);
    return e;
}

// The description at the position of the code in the twin list; empty for an
// empty code or a code not in the list.
QString descrizioneDaCodice(const QComboBox *codici, const QComboBox *descrizioni, const QString &codice)
{
    if (codice.isEmpty())
        return {};
    // The two flags together compare the whole text with its case, so code "a1" does not take the
    // description of "A1". The index found is good for the other list only because both are filled
    // in step by Inizializza; of duplicate codes the first one wins.
    const int i = codici->findText(codice, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    return i < 0 ? QString() : descrizioni->itemText(i);
}

} // namespace

// The order of the steps counts: the crea methods make the widgets that disponi places, and
// collegaSegnali comes last because it needs the timers and the two Consulta buttons. Nothing here
// depends on the kind of document; that part waits for Inizializza.
TFrameFattureEdit1::TFrameFattureEdit1(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : QFrame(parent), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX)
{
    setObjectName(QStringLiteral("FrameFattureEdit1"));
    TTabXForm *t = *RifTabX;
    // the look-ups and lists read as committed now: a client, a code or a
    // list entry may have been saved a moment ago by a registry opened from
    // the document, in a transaction of its own; the document's edit writes
    // nothing before its save
    Letture = TransazioneLista(this, t->IBDatabase1());
    // One query serves the three decodings in turn and runs on Letture, the transaction that also
    // loads the code lists, so names and lists are read under the same rules.
    QueryDecod = new IBQuery(this, t->IBDatabase1(), Letture);
    QueryDecod->setObjectName(QStringLiteral("QueryDecod"));

    creaCampiTestata();
    creaDecodifiche();
    creaSpunteEOpzioni();
    creaClassificazioni();
    creaPannelliTotali();
    creaPannelloBasic();
    creaPulsanti();
    disponi();

    // decoding after a pause, as the codes change
    TimerCliente = TimerDigitazione(this, QStringLiteral("TimerCliente"));
    // One timer per code, so that each decoding is stopped and restarted without touching the
    // other two.
    TimerProfessionista = TimerDigitazione(this, QStringLiteral("TimerProfessionista"));
    TimerPrestazione = TimerDigitazione(this, QStringLiteral("TimerPrestazione"));
    collegaSegnali();
}

// The header's data fields and their captions.
void TFrameFattureEdit1::creaCampiTestata()
{
    // The date has a widget of its own type and does not go through campoDati: AggiornaRecord
    // gives it a QVariant through SetValore, where the other fields receive text.
    EditDataDocumento = new TDBEditData(this);
    EditDataDocumento->setObjectName(QStringLiteral("EditDataDocumento"));
    EditDataDocumento->DataField = QStringLiteral("DATAFATTURA");
    EditDataDocumento->setReadOnly(true);
    CorniceMemorizzata(EditDataDocumento);
    EditNDocumento = campoDati(this, QStringLiteral("EditNDocumento"));
    EditNFTProf = campoDati(this, QStringLiteral("EditNFTProf"));
    EditID = campoDati(this, QStringLiteral("EditID"));
    EditCodiceCliente = campoDati(this, QStringLiteral("EditCodiceCliente"));
    EditCodiceProfessionista = campoDati(this, QStringLiteral("EditCodiceProfessionista"));
    EditCodicePrestazione = campoDati(this, QStringLiteral("EditCodicePrestazione"));
    EditTipoFatt = campoDati(this, QStringLiteral("EditTipoFatt"));
    EditTipoIva = campoDati(this, QStringLiteral("EditTipoIva"));
    // Kept out of sight as a mere holder of the row's code: rifIncassoCambiato reads it and shows
    // the matching description in StaticRifIncasso.
    EditRifIncasso = campoDati(this, QStringLiteral("EditRifIncasso"));
    EditRifIncasso->hide();

    ButtonDataDocumento = PulsanteDidascalia(this, QStringLiteral("ButtonDataDocumento"),
                                             QStringLiteral("     Data / Numero"), EditDataDocumento);
    ButtonNFTProf =
        PulsanteDidascalia(this, QStringLiteral("ButtonNFTProf"), QStringLiteral("N. Ft. Prof."), EditNFTProf);
    ButtonID = PulsanteDidascalia(this, QStringLiteral("ButtonID"), QStringLiteral("ID"), EditID);
    ButtonCodiceCliente =
        PulsanteDidascalia(this, QStringLiteral("ButtonCodiceCliente"), QStringLiteral("Cliente "), EditCodiceCliente);
    ButtonCodiceProfessionista = PulsanteDidascalia(this, QStringLiteral("ButtonCodiceProfessionista"),
                                                    QStringLiteral("Profess."), EditCodiceProfessionista);
    ButtonCodicePrestazione = PulsanteDidascalia(this, QStringLiteral("ButtonCodicePrestazione"),
                                                 QStringLiteral("Prestaz."), EditCodicePrestazione);
    // Hidden until Inizializza meets a kind whose descriptor has numeroProfessionista. Inizializza
    // has no step that hides them again, so a frame is meant to serve one kind.
    ButtonNFTProf->hide();
    EditNFTProf->hide();
}

// The decoded texts of client, professional and service, with the two registry buttons.
void TFrameFattureEdit1::creaDecodifiche()
{
    // These fields have no column in AggiornaRecord's table: riavvia blanks them whenever a row is
    // shown and the decodings fill them after the pause.
    StaticRagSocC = campoDati(this, QStringLiteral("StaticRagSocC"));
    StaticIndirizzoC = campoDati(this, QStringLiteral("StaticIndirizzoC"));
    StaticCapC = campoDati(this, QStringLiteral("StaticCapC"));
    StaticCittaC = campoDati(this, QStringLiteral("StaticCittaC"));
    StaticProvC = campoDati(this, QStringLiteral("StaticProvC"));
    StaticPIC = campoDati(this, QStringLiteral("StaticPIC"));
    StaticCFC = campoDati(this, QStringLiteral("StaticCFC"));
    StaticTitoloP = campoDati(this, QStringLiteral("StaticTitoloP"));
    StaticIscrOMP = campoDati(this, QStringLiteral("StaticIscrOMP"));
    StaticRagSocP = campoDati(this, QStringLiteral("StaticRagSocP"));
    StaticSpecialitaP = campoDati(this, QStringLiteral("StaticSpecialitaP"));
    StaticDescrPrestaz1 = campoDati(this, QStringLiteral("StaticDescrPrestaz1"));
    StaticDescrPrestaz2 = campoDati(this, QStringLiteral("StaticDescrPrestaz2"));
    ButtonConsultaCliente = Pulsante(this, QStringLiteral("ButtonConsultaCliente"), QStringLiteral("&2. Consulta cl."));
    ButtonConsultaProfessionista =
        Pulsante(this, QStringLiteral("ButtonConsultaProfessionista"), QStringLiteral("&4. Consulta pr."));
}

// Flags, payment, consent and the collection reference with its hidden look-up lists.
void TFrameFattureEdit1::creaSpunteEOpzioni()
{
    CheckMedicinaLavoro = spunta(this, QStringLiteral("CheckMedicinaLavoro"), QStringLiteral("Medicina lavoro"));
    CheckContabilizzato = spunta(this, QStringLiteral("CheckContabilizzato"), QStringLiteral("Contabilizzato"));
    CheckSegnalazione = spunta(this, QStringLiteral("CheckSegnalazione"), QStringLiteral("Flag segnalaz."));
    CheckBolloVirtuale = spunta(this, QStringLiteral("CheckBolloVirtuale"), QStringLiteral("Bollo assolto virt."));
    CheckStampato = spunta(this, QStringLiteral("CheckStampato"), QStringLiteral("Stampato"));
    CheckInibizioneBollo = spunta(this, QStringLiteral("CheckInibizioneBollo"), QStringLiteral("Inibizione bollo"));
    // The order is that of the stored values, 0 to 3. The last one, "Altro", is the value 3 that
    // pagamentoCambiato tests to open the collection reference.
    RadioPagamento = gruppoRadio(this, QStringLiteral("RadioPagamento"), QStringLiteral(" Pagamento "),
                                 {"Cassa", "Elettr.", "Differito", "Altro"}, GruppoPagamento);
    // CONSENSO730 holds 0, 1 or 2 in this order. A row without a value leaves all three unchecked,
    // which is not the same as a stored 0, "Da decidere".
    RadioConsenso730 =
        gruppoRadio(this, QStringLiteral("RadioConsenso730"),
                    QStringLiteral(" Consenso trasmissione al Sistema Tessera Sanitaria per precompilazione 730 "),
                    {"Da decidere", "Acconsento", "Non acconsento"}, GruppoConsenso730);
    RadioConsenso730->hide();

    // Caption and text sit in a panel of their own so that pagamentoCambiato shows or hides both
    // with one call.
    PanelRifIncasso = pannello(this, QStringLiteral("PanelRifIncasso"));
    LabelRifIncasso = Etichetta(PanelRifIncasso, QStringLiteral("LabelRifIncasso"), QStringLiteral("Rif. per incasso"));
    StaticRifIncasso = campoDati(PanelRifIncasso, QStringLiteral("StaticRifIncasso"));
    auto *hRif = new QHBoxLayout(PanelRifIncasso);
    hRif->setContentsMargins(0, 0, 0, 0);
    hRif->addWidget(LabelRifIncasso);
    hRif->addWidget(StaticRifIncasso, 1);
    PanelRifIncasso->hide();
    // Two combos used as a look-up table, not as controls: the code at one index of the first has
    // its description at the same index of the second.
    ComboCodRifIncasso = new QComboBox(this);
    ComboCodRifIncasso->setObjectName(QStringLiteral("ComboCodRifIncasso"));
    ComboDescrRifIncasso = new QComboBox(this);
    ComboDescrRifIncasso->setObjectName(QStringLiteral("ComboDescrRifIncasso"));
    // No layout takes these combos. Left visible, they would appear over the corner of the frame
    // as soon as it is shown, as children without a place do.
    ComboCodRifIncasso->hide();
    ComboDescrRifIncasso->hide();
}

// The three classifications, then the captions of the document type and VAT mode.
void TFrameFattureEdit1::creaClassificazioni()
{
    // The arrays count from 0, while object names, captions, settings and columns count from 1:
    // index 0 is EditClassFT1 and column CLASSFT1. Mixing the two would shift a classification by
    // one.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        EditClassFT[i] = campoDati(this, "EditClassFT" + n);
        StaticClassFT[i] = campoDati(this, "StaticClassFT" + n);
        ButtonClassFT[i] = PulsanteDidascalia(this, "ButtonClassFT" + n, "Class. " + n, EditClassFT[i]);
        ComboClassFTCodice[i] = new QComboBox(this);
        ComboClassFTCodice[i]->setObjectName("ComboClassFT" + n + "Codice");
        ComboClassFTDescrizione[i] = new QComboBox(this);
        ComboClassFTDescrizione[i]->setObjectName("ComboClassFT" + n + "Descrizione");
        ComboClassFTCodice[i]->hide();
        ComboClassFTDescrizione[i]->hide();
    }

    LabelTipoFatt = Etichetta(this, QStringLiteral("LabelTipoFatt"), QStringLiteral("Tipo fatt.:"));
    LabelTipoIva = Etichetta(this, QStringLiteral("LabelTipoIva"), QStringLiteral("Tipo IVA:"));
}

// totals, one panel per VAT mode
void TFrameFattureEdit1::creaPannelliTotali()
{
    // The digit in a panel's name is the TIPOIVA value for which tipoIvaCambiato shows it: T0 has
    // stamp and total of the amounts, T1 a single rate, T2 up to three rates with taxable amount
    // and tax. AggiornaRecord fills all three for each row, so a change of panel needs no further
    // reading.
    PanelTipoIva = pannello(this, QStringLiteral("PanelTipoIva"));
    PanelT0 = pannello(this, QStringLiteral("PanelT0"));
    PanelT1 = pannello(this, QStringLiteral("PanelT1"));
    PanelT2 = pannello(this, QStringLiteral("PanelT2"));
    auto *g0 = new QGridLayout(PanelT0);
    EditValBolloT0 = totale(PanelT0, g0, 0, 0, QStringLiteral("EditValBolloT0"), QStringLiteral("Bollo"));
    EditTotaleImportiT0 =
        totale(PanelT0, g0, 0, 1, QStringLiteral("EditTotaleImportiT0"), QStringLiteral("Tot. Importi"));
    auto *g1 = new QGridLayout(PanelT1);
    EditTotImportiT1 = totale(PanelT1, g1, 0, 0, QStringLiteral("EditTotImportiT1"), QStringLiteral("Tot. Importi"));
    EditAliquotaT1 = totale(PanelT1, g1, 0, 1, QStringLiteral("EditAliquotaT1"), QStringLiteral("% IVA"));
    EditImportoIVAT1 = totale(PanelT1, g1, 0, 2, QStringLiteral("EditImportoIVAT1"), QStringLiteral("Importo IVA"));
    EditValBolloT1 = totale(PanelT1, g1, 0, 3, QStringLiteral("EditValBolloT1"), QStringLiteral("Bollo"));
    EditTotaleFatturaT1 =
        totale(PanelT1, g1, 0, 4, QStringLiteral("EditTotaleFatturaT1"), QStringLiteral("Tot. Fattura"));
    auto *g2 = new QGridLayout(PanelT2);
    g2->addWidget(Etichetta(PanelT2, QStringLiteral("LabelAliquotaT2"), QStringLiteral("% IVA")), 0, 0);
    g2->addWidget(Etichetta(PanelT2, QStringLiteral("LabelImponibileT2"), QStringLiteral("Imponibile")), 0, 1);
    g2->addWidget(Etichetta(PanelT2, QStringLiteral("LabelImpostaT2"), QStringLiteral("Imposta")), 0, 2);
    // Row 0 holds the three headings, so rate i goes on row i + 1.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        EditAliquotaT2[i] = campoDati(PanelT2, "EditAliquota" + n + "T2");
        EditImponibileT2[i] = campoDati(PanelT2, "EditImponibile" + n + "T2");
        EditImpostaT2[i] = campoDati(PanelT2, "EditImposta" + n + "T2");
        g2->addWidget(EditAliquotaT2[i], i + 1, 0);
        g2->addWidget(EditImponibileT2[i], i + 1, 1);
        g2->addWidget(EditImpostaT2[i], i + 1, 2);
    }
    // The caption shares row 0 with the table's headings and the field shares row 1 with the first
    // rate; columns 3 and 4 are free because the table uses 0 to 2.
    EditValBolloT2 = totale(PanelT2, g2, 0, 3, QStringLiteral("EditValBolloT2"), QStringLiteral("Bollo"));
    EditTotaleFatturaT2 =
        totale(PanelT2, g2, 0, 4, QStringLiteral("EditTotaleFatturaT2"), QStringLiteral("Tot. Fattura"));
    // All start hidden, and the first showing of a row brings up the one that fits. Otherwise
    // three sets of totals would stand on the frame together.
    PanelT0->hide();
    PanelT1->hide();
    PanelT2->hide();
}

// kind 1 in basic mode
void TFrameFattureEdit1::creaPannelloBasic()
{
    PanelModalitaOpBasic = pannello(this, QStringLiteral("PanelModalitaOpBasic"));
    auto *gb = new QGridLayout(PanelModalitaOpBasic);
    EditTotPrezzoBase =
        totale(PanelModalitaOpBasic, gb, 0, 0, QStringLiteral("EditTotPrezzoBase"), QStringLiteral("Tot. Prezzo base"));
    EditStatoDocumento =
        totale(PanelModalitaOpBasic, gb, 0, 1, QStringLiteral("EditStatoDocumento"), QStringLiteral("Stato documeto"));
    EditDurataPiano =
        totale(PanelModalitaOpBasic, gb, 0, 2, QStringLiteral("EditDurataPiano"), QStringLiteral("Durata piano"));
    EditPeriodControlli = totale(PanelModalitaOpBasic, gb, 0, 3, QStringLiteral("EditPeriodControlli"),
                                 QStringLiteral("Periodicità controlli"));
    MemoNote = new QPlainTextEdit(PanelModalitaOpBasic);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setReadOnly(true);
    MemoNote->setTabChangesFocus(true);
    MemoNote->setMaximumHeight(60);
    // Rows 2 and 3, because the four totals above already take row 0 for captions and row 1 for
    // fields. The memo then spans their four columns.
    gb->addWidget(
        PulsanteDidascalia(PanelModalitaOpBasic, QStringLiteral("ButtonNote"), QStringLiteral("Note"), MemoNote), 2, 0);
    gb->addWidget(MemoNote, 3, 0, 1, 4);
    PanelModalitaOpBasic->hide();
}

// the browse page's buttons, then the row of the document's own buttons
void TFrameFattureEdit1::creaPulsanti()
{
    PanelPulsantiC = pannello(this, QStringLiteral("PanelPulsantiC"));
    // Makes a button and appends it to the panel's layout, so the order of the calls below is the
    // order of the column from top to bottom.
    auto pulsanteC = [this](const QString &nome, const QString &testo) {
        QPushButton *b = Pulsante(PanelPulsantiC, nome, testo);
        PanelPulsantiC->layout()->addWidget(b);
        return b;
    };
    // Creating the layout on the panel installs it there. It must come before the first call of
    // pulsanteC, which reaches it through layout() and would otherwise get null.
    new QVBoxLayout(PanelPulsantiC);
    ButtonRicerche = pulsanteC(QStringLiteral("ButtonRicerche"), QStringLiteral("&Ricerche"));
    ButtonNuovo = pulsanteC(QStringLiteral("ButtonNuovo"), QStringLiteral("&Nuovo"));
    ButtonNuovoPers = pulsanteC(QStringLiteral("ButtonNuovoPers"), QStringLiteral("Nuovo &Pers."));
    ButtonEdit = pulsanteC(QStringLiteral("ButtonEdit"), QStringLiteral("Edit &X"));
    ButtonElimina = pulsanteC(QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    ButtonStampa = pulsanteC(QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonVisualizza = pulsanteC(QStringLiteral("ButtonVisualizza"), QStringLiteral("&Visualizza"));
    ButtonPreFatture = pulsanteC(QStringLiteral("ButtonPreFatture"), QStringLiteral("Pre&-Fatt."));
    ButtonRitornaBrimo = pulsanteC(QStringLiteral("ButtonRitornaBrimo"), QStringLiteral("Ritorna"));
    ButtonAggiorna = pulsanteC(QStringLiteral("ButtonAggiorna"), QString());
    ButtonAggiorna->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ButtonChiudi = pulsanteC(QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    // layout() returns a plain QLayout, which has no addStretch, hence the cast. The stretch takes
    // the spare height and keeps the buttons together at the top.
    static_cast<QVBoxLayout *>(PanelPulsantiC->layout())->addStretch();
    // Brought up by Inizializza for kind TipoFattura when AttivaLineaPreFatture is on.
    ButtonPreFatture->hide();
    ButtonRitornaBrimo->hide();
    ButtonTesto = Pulsante(this, QStringLiteral("ButtonTesto"), QStringLiteral("&Testo"));
    ButtonGeneroReferto = Pulsante(this, QStringLiteral("ButtonGeneroReferto"), QStringLiteral("&Genera referto"));
    ButtonRipartizioni = Pulsante(this, QStringLiteral("ButtonRipartizioni"), QStringLiteral("Riparti&zioni"));
    ButtonScadenze = Pulsante(this, QStringLiteral("ButtonScadenze"), QStringLiteral("Sca&denze"));
    ButtonMappaDentale = Pulsante(this, QStringLiteral("ButtonMappaDentale"), QStringLiteral("Mappa dentale"));
    // The two depend on different things: ButtonScadenze on the row, decided again by
    // documentoCambiato at each showing, and ButtonMappaDentale on kind and mode, decided once by
    // Inizializza.
    ButtonScadenze->hide();
    ButtonMappaDentale->hide();
}

// One caption and one row of controls per line of the grid, the buttons' column beside it.
void TFrameFattureEdit1::disponi()
{
    auto *campi = new QGridLayout;
    int r = 0;
    // Takes the next line of the grid at each call, since r is captured by reference and advanced
    // here. A null caption leaves column 0 blank but still uses up a line, which sets continuation
    // lines under the fields they belong to.
    auto riga = [&](QWidget *didasc, std::initializer_list<QWidget *> w) {
        if (didasc)
            campi->addWidget(didasc, r, 0);
        auto *h = new QHBoxLayout;
        for (QWidget *x : w)
            h->addWidget(x);
        campi->addLayout(h, r++, 1);
    };
    riga(ButtonDataDocumento, {EditDataDocumento, EditNDocumento, ButtonNFTProf, EditNFTProf, ButtonID, EditID});
    riga(ButtonCodiceCliente, {EditCodiceCliente, StaticRagSocC, ButtonConsultaCliente});
    riga(nullptr, {StaticIndirizzoC, StaticCapC, StaticCittaC, StaticProvC});
    riga(nullptr, {StaticPIC, StaticCFC});
    riga(ButtonCodiceProfessionista,
         {EditCodiceProfessionista, StaticTitoloP, StaticRagSocP, ButtonConsultaProfessionista});
    riga(nullptr, {StaticIscrOMP, StaticSpecialitaP});
    riga(ButtonCodicePrestazione, {EditCodicePrestazione, StaticDescrPrestaz1});
    riga(nullptr, {StaticDescrPrestaz2});
    riga(nullptr, {CheckMedicinaLavoro, CheckContabilizzato, CheckSegnalazione, CheckBolloVirtuale, CheckStampato,
                   CheckInibizioneBollo});
    riga(nullptr, {RadioPagamento, PanelRifIncasso});
    riga(nullptr, {RadioConsenso730});
    for (int i = 0; i < 3; ++i)
        riga(ButtonClassFT[i], {EditClassFT[i], StaticClassFT[i]});
    riga(LabelTipoFatt, {EditTipoFatt, LabelTipoIva, EditTipoIva});
    // The panel gets its layout here, still empty: Inizializza reaches it through layout() to put
    // the three totals panels in it, so disponi must have run by then.
    auto *vTipoIva = new QVBoxLayout(PanelTipoIva);
    vTipoIva->setContentsMargins(0, 0, 0, 0);
    riga(nullptr, {PanelTipoIva});
    riga(nullptr, {PanelModalitaOpBasic});
    riga(nullptr, {ButtonTesto, ButtonGeneroReferto, ButtonRipartizioni, ButtonScadenze, ButtonMappaDentale});
    // r is now one past the last line used. The stretch on that empty line takes the spare height,
    // and the lines above stay close together.
    campi->setRowStretch(r, 1);
    auto *h = new QHBoxLayout(this);
    h->addLayout(campi, 1);
    h->addWidget(PanelPulsantiC);
}

// The frame answers its own timers and the two registry buttons. The other buttons carry commands
// of the document window, which links them itself.
void TFrameFattureEdit1::collegaSegnali()
{
    Collega(TimerCliente, &QTimer::timeout, this, [this] { DecodificaCliente(); });
    Collega(TimerProfessionista, &QTimer::timeout, this, [this] { DecodificaProfessionista(); });
    Collega(TimerPrestazione, &QTimer::timeout, this, [this] { DecodificaPrestazione(); });
    Collega(ButtonConsultaCliente, &QPushButton::clicked, this, [this] { ConsultaCliente(); });
    Collega(ButtonConsultaProfessionista, &QPushButton::clicked, this, [this] { ConsultaProfessionista(); });
}

// Sets the frame up for the kind in TipoDocumento, which must be assigned before the call. It must
// also come before SQLSelectColonne, which uses the descriptor and modes stored here. A kind
// without a descriptor returns at once with tipo_ null, and SQLSelectColonne then adds nothing.
void TFrameFattureEdit1::Inizializza()
{
    TTabXForm *t = *RifTabX;
    tipo_ = Descrittore(TipoDocumento);
    if (!tipo_)
        return;
    auto acceso = [t](Chiave chiave, const QStringList &parti = {}) { return Impostazione::Attiva(t, chiave, parti); };
    // The kind's own word is part of the key of the ClassFT settings, next to the number of the
    // classification. The same classification can thus be on for one kind and off for another.
    const QString parola = QString::fromLatin1(tipo_->parolaImpostazioni);
    // Reset first, because the setting is read for two kinds only; the others must end with false
    // whatever the member held before.
    ModalitaOpBasic = false;
    if (TipoDocumento == TipoFattura && acceso(Chiave::AttivaLineaPreFatture))
        ButtonPreFatture->show();
    if (TipoDocumento == TipoPreFattura && acceso(Chiave::PrefatturePreventivi))
        LabelTipoFatt->setText(QStringLiteral("Tipo prev."));
    // Read for both kinds, though the panel below and the basic option of SQLSelectColonne also
    // ask for TipoPreFattura.
    if (TipoDocumento == TipoFattura || TipoDocumento == TipoPreFattura)
        ModalitaOpBasic = acceso(Chiave::ModalitaOpBasic);
    if (tipo_->numeroProfessionista) {
        ButtonNFTProf->show();
        EditNFTProf->show();
    }
    for (int i = 0; i < 3; ++i)
        ClassFT[size_t(i)] = acceso(Chiave::ClassFT, {QString::number(i + 1), parola});

    if (TipoDocumento == TipoPreFattura && ModalitaOpBasic) {
        PanelModalitaOpBasic->show();
        ButtonMappaDentale->show();
    }

    // The database is assigned only while the transaction is idle; one that is already running
    // keeps the database on which it was started.
    if (!Letture->InTransaction())
        Letture->SetDefaultDatabase(t->IBDatabase1());
    QueryDecod->SetDatabase(t->IBDatabase1());
    QueryDecod->SetTransaction(Letture);
    // addWidget moves the panels from the frame into PanelTipoIva. A hidden widget takes no room
    // in a layout, so whichever panel is visible sits in the same place.
    for (QFrame *p : {PanelT0, PanelT1, PanelT2})
        PanelTipoIva->layout()->addWidget(p);
    static_cast<QVBoxLayout *>(PanelTipoIva->layout())->setAlignment(Qt::AlignTop);

    RadioConsenso730->setVisible(acceso(Chiave::AbilitaConsenso730));

    AbilitaRifIncasso = acceso(Chiave::AbilitaRifIncasso);
    // Fills both combos in step, which is what descrizioneDaCodice relies on: an empty entry at
    // index 0 of each, then the first code and its description at index 1, and so on. Clearing
    // first keeps a second Inizializza from doubling the entries.
    auto carica = [](QComboBox *codici, QComboBox *descrizioni, const std::vector<VoceCodice> &voci) {
        codici->clear();
        descrizioni->clear();
        codici->addItem(QString());
        descrizioni->addItem(QString());
        for (const VoceCodice &v : voci) {
            codici->addItem(v.codice);
            descrizioni->addItem(v.descrizione);
        }
    };
    // With the setting off the list is not read and the combos stay empty; rifIncassoCambiato and
    // pagamentoCambiato test the same flag.
    if (AbilitaRifIncasso)
        carica(ComboCodRifIncasso, ComboDescrRifIncasso, RiferimentiIncasso(t->IBDatabase1(), Letture));

    for (int i = 0; i < 3; ++i) {
        const bool on = ClassFT[size_t(i)];
        const QString n = QString::number(i + 1);
        ButtonClassFT[i]->setVisible(on);
        EditClassFT[i]->setVisible(on);
        StaticClassFT[i]->setVisible(on);
        // A classification that is off costs no query. Its combos stay empty, so
        // classificazioneCambiata finds no description for it.
        if (!on)
            continue;
        // A title from the settings replaces the built-in "Class. 1" to "Class. 3"; an empty one
        // leaves the built-in caption.
        const QString titolo = Impostazione::Testo(t, Chiave::TitoloClassFT, {n});
        if (!titolo.isEmpty())
            ButtonClassFT[i]->setText(titolo);
        carica(ComboClassFTCodice[i], ComboClassFTDescrizione[i], Classificazioni(t->IBDatabase1(), Letture, i + 1));
    }
    // Shows the row at once, so the panels match the settings just read. If the list is not open
    // yet, this blanks the fields and leaves panel T0 visible.
    AggiornaRecord();
}

// Switches the listed buttons as a block and leaves visibility alone: a button hidden by kind or
// by row stays hidden when enabled. ButtonPreFatture, ButtonRitornaBrimo and ButtonAggiorna are
// not in the list and keep their state.
void TFrameFattureEdit1::AbilitaControlli(bool valore)
{
    for (QPushButton *b : {ButtonNuovo, ButtonNuovoPers, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonVisualizza,
                           ButtonStampa, ButtonChiudi, ButtonTesto, ButtonGeneroReferto, ButtonRipartizioni,
                           ButtonScadenze, ButtonMappaDentale, ButtonConsultaCliente, ButtonConsultaProfessionista})
        b->setEnabled(valore);
}

void TFrameFattureEdit1::SQLSelectColonne(QStringList &sql) const
{
    if (!tipo_)
        return;
    // The options follow what the frame was set up to show: the classifications that are on and,
    // for TipoPreFattura, the basic mode. They come from members set by Inizializza, while the
    // therapy plan setting is read afresh at each call.
    OpzioniElencoDocumenti o;
    o.pianoTerapie = TipoDocumento == TipoFattura && Impostazione::Attiva((*RifTabX), Chiave::CollegamentoFtTerapie);
    o.classificazioni = ClassFT;
    o.basic = TipoDocumento == TipoPreFattura && ModalitaOpBasic;
    sql << ColonneElencoDocumenti(*tipo_, o);
}

void TFrameFattureEdit1::FormattaVisualizzazioneCampi()
{
    if (!SourceFatture)
        return;
    QStringList campi;
    for (const char *c : colonneImporti)
        campi << QString::fromLatin1(c);
    // The row is shown again afterwards because the texts already on the frame were taken from the
    // query before this format was set.
    ImpostaFormatoImporto(SourceFatture, campi, 2);
    AggiornaRecord();
}

// Gives the follower AggiornaRecord as its callback, so a move in the grid ends in a new showing
// of the row. Call it once per frame: another call would create a second follower, and segui_
// would know only the newer one.
void TFrameFattureEdit1::CollegaGriglia(QAbstractItemView *griglia)
{
    segui_ = new SeguiGriglia(this, griglia, SourceFatture, [this] { AggiornaRecord(); });
}

// Brings a pending grid move onto the frame. Commands that take a code from a field call it first,
// or they could act on the document shown before the move. Before CollegaGriglia there is no
// follower and it does nothing.
void TFrameFattureEdit1::Assesta()
{
    if (segui_)
        segui_->Assesta();
}

// The tests go from the weakest to the strongest, so an unset source is not dereferenced and a
// closed query is not asked whether it is empty. AggiornaRecord, valore and the Consulta commands
// all rest on this answer.
bool TFrameFattureEdit1::rigaCorrente() const
{
    return SourceFatture && SourceFatture->Active() && !SourceFatture->IsEmpty();
}

QString TFrameFattureEdit1::valore(const char *colonna) const
{
    if (!rigaCorrente())
        return {};
    const QString c = QString::fromLatin1(colonna);
    // The selected columns vary with the kind and the options of SQLSelectColonne, while
    // AggiornaRecord asks for the same list each time. A column that is not there gives a negative
    // index and shows as empty instead of stopping the showing.
    const int i = SourceFatture->IndiceCampo(c);
    if (i < 0)
        return {};
    return TestoCampo(SourceFatture, c, SourceFatture->Fields(i).Value());
}

// Shows the current row, or blanks the frame when there is none. The order matters: texts, ticks
// and radio groups first, then the handlers, because those read the type, payment, codes and VAT
// mode back from the widgets. Called earlier they would judge the new document by the values of
// the previous one.
void TFrameFattureEdit1::AggiornaRecord()
{
    if (segui_)
        segui_->Mostrata();
    // Asked once before the date, because FieldByName needs a row. Without one an invalid QVariant
    // goes to the date field and empties it.
    const bool riga = rigaCorrente();
    // the same date shown again only when it changes, as the other fields
    if (const QVariant data = riga ? SourceFatture->FieldByName(QStringLiteral("DATAFATTURA")).Value() : QVariant();
        EditDataDocumento->Valore() != data)
        EditDataDocumento->SetValore(data);
    // One column may feed several fields: FLAG1 goes to the Bollo field of all three VAT panels
    // and TOTALEFATTURA to two. TIPOIVA and ID are left out on purpose, as they are set further
    // down.
    const std::pair<QLineEdit *, const char *> campi[] = {
        {EditNDocumento, "NFATTURA"},
        {EditNFTProf, "NFTPROF"},
        {EditCodiceCliente, "CODICECLIENTE"},
        {EditCodiceProfessionista, "CODICEPROFESSIONISTA"},
        {EditCodicePrestazione, "CODICEPRESTAZIONE"},
        {EditTipoFatt, "TIPOFATT"},
        {EditRifIncasso, "RIFINCASSO"},
        {EditValBolloT0, "FLAG1"},
        {EditTotaleImportiT0, "TOTALEIMPORTI"},
        {EditTotImportiT1, "TOTALEIMPORTI"},
        {EditAliquotaT1, "PERCIVA"},
        {EditImportoIVAT1, "IMPORTOIVA"},
        {EditValBolloT1, "FLAG1"},
        {EditTotaleFatturaT1, "TOTALEFATTURA"},
        {EditAliquotaT2[0], "ALIQUOTA1"},
        {EditImponibileT2[0], "IMPONIBILE1"},
        {EditImpostaT2[0], "IMPOSTA1"},
        {EditAliquotaT2[1], "ALIQUOTA2"},
        {EditImponibileT2[1], "IMPONIBILE2"},
        {EditImpostaT2[1], "IMPOSTA2"},
        {EditAliquotaT2[2], "ALIQUOTA3"},
        {EditImponibileT2[2], "IMPONIBILE3"},
        {EditImpostaT2[2], "IMPOSTA3"},
        {EditValBolloT2, "FLAG1"},
        {EditTotaleFatturaT2, "TOTALEFATTURA"},
        {EditTotPrezzoBase, "TOTALEPREZZOBASE"},
        {EditStatoDocumento, "STATODOCUMENTO"},
        {EditDurataPiano, "DURATAPIANO"},
        {EditPeriodControlli, "PERIODCONTROLLI"},
        {EditClassFT[0], "CLASSFT1"},
        {EditClassFT[1], "CLASSFT2"},
        {EditClassFT[2], "CLASSFT3"},
    };
    for (const auto &[campo, colonna] : campi)
        MostraTesto(campo, valore(colonna));
    // Replacing the text puts the memo back at its start, so a row shown again with the same note
    // leaves the reader's position alone.
    if (const QString note = valore("NOTE"); MemoNote->toPlainText() != note)
        MemoNote->setPlainText(note);
    const std::pair<QCheckBox *, const char *> spunte[] = {
        {CheckMedicinaLavoro, "FLAG2"}, {CheckContabilizzato, "PUNTEGGIO"},
        {CheckSegnalazione, "FLAG3"},   {CheckBolloVirtuale, "BOLLOVIRTUALE"},
        {CheckStampato, "STAMPATO"},    {CheckInibizioneBollo, "INIBIZIONEBOLLO"},
    };
    // Only the text "1" ticks a box; 0, no value, a missing column or no row all leave it clear.
    for (const auto &[c, colonna] : spunte)
        c->setChecked(valore(colonna) == QLatin1String("1"));
    scegli(GruppoPagamento, valore("PAGAMENTO"));
    scegli(GruppoConsenso730, valore("CONSENSO730"));
    // The identifier and the VAT mode last: their change handlers read the rest.
    MostraTesto(EditTipoIva, valore("TIPOIVA"));
    MostraTesto(EditID, valore("ID"));
    // Every showing counts as a change of the data-aware fields, as it does
    // for the controls this frame stands for: the decodings run again and the
    // handlers show a document reopened under the same identifier (its type,
    // flags or payment changed) as it is now.
    riavvia(TimerCliente,
            {StaticRagSocC, StaticIndirizzoC, StaticCapC, StaticCittaC, StaticProvC, StaticPIC, StaticCFC});
    riavvia(TimerProfessionista, {StaticTitoloP, StaticIscrOMP, StaticRagSocP, StaticSpecialitaP});
    riavvia(TimerPrestazione, {StaticDescrPrestaz1, StaticDescrPrestaz2});
    documentoCambiato();
    tipoIvaCambiato();
    pagamentoCambiato();
    rifIncassoCambiato();
    for (int i = 0; i < 3; ++i)
        classificazioneCambiata(i);
}

// Blanks the decoded fields at once, so that the previous client's name does not stand beside the
// new code during the pause. Starting a running timer begins its wait again: scrolling quickly
// over ten rows decodes the one on which the grid rests, not all ten.
void TFrameFattureEdit1::riavvia(QTimer *timer, std::initializer_list<QLineEdit *> caselle)
{
    for (QLineEdit *c : caselle)
        MostraTesto(c, {});
    timer->start();
}

void TFrameFattureEdit1::documentoCambiato()
{
    // each control set once: hidden and shown again at every row, it would lay
    // the frame out anew
    const QString tipoFatt = EditTipoFatt->text();
    // Both conditions are needed: accounting switched on and one of the two STD types. For example
    // STD UNO with FLAG2 at 1 shows ButtonScadenze and hides the payment group; with FLAG2 at 0 it
    // is the other way round; with another type all four controls are hidden.
    const bool contabile = (*RifTabX)->GetV(ChiaveContesto::AttivaContabilita) == QLatin1String("Si") &&
                           (tipoFatt == QLatin1String("STD UNO") || tipoFatt == QLatin1String("STD MOLTI"));
    const bool medicinaLavoro = contabile && valore("FLAG2") == QLatin1String("1");
    CheckStampato->setVisible(contabile);
    CheckContabilizzato->setVisible(contabile);
    ButtonScadenze->setVisible(medicinaLavoro);
    RadioPagamento->setVisible(contabile && !medicinaLavoro);
}

void TFrameFattureEdit1::tipoIvaCambiato()
{
    bool ok = false;
    // Empty text, as on an empty list, counts as mode 0, so a totals panel stays in place. A
    // number outside 0 to 2 is kept as it is and leaves all three panels hidden.
    int tipoIva = EditTipoIva->text().toInt(&ok);
    if (!ok)
        tipoIva = 0;
    PanelT0->setVisible(tipoIva == 0);
    PanelT1->setVisible(tipoIva == 1);
    PanelT2->setVisible(tipoIva == 2);
}

void TFrameFattureEdit1::pagamentoCambiato()
{
    // 3 is the id of "Altro", the fourth caption. With nothing checked checkedId gives -1 and the
    // panel is hidden, so scegli must already have set the group.
    PanelRifIncasso->setVisible(AbilitaRifIncasso && GruppoPagamento->checkedId() == 3);
}

// Turns the stored code into its description through the twin lists; an empty or unlisted code
// blanks the text, so nothing is left over from the row before.
void TFrameFattureEdit1::rifIncassoCambiato()
{
    if (AbilitaRifIncasso)
        StaticRifIncasso->setText(
            descrizioneDaCodice(ComboCodRifIncasso, ComboDescrRifIncasso, EditRifIncasso->text()));
}

void TFrameFattureEdit1::classificazioneCambiata(int i)
{
    StaticClassFT[size_t(i)]->setText(descrizioneDaCodice(
        ComboClassFTCodice[size_t(i)], ComboClassFTDescrizione[size_t(i)], EditClassFT[size_t(i)]->text()));
}

// ---------------------------------------------------------------- decoding

void TFrameFattureEdit1::DecodificaCliente()
{
    // Stopped first, so that one pause gives one decoding even if the timer is of the repeating
    // sort.
    TimerCliente->stop();
    const QString codice = EditCodiceCliente->text();
    // riavvia has already blanked the fields, so a document without a client needs no query and
    // nothing more to clear.
    if (codice.isEmpty())
        return;
    // The namespace is needed: inside the method the bare name would find the method itself, which
    // takes no arguments. The result is empty for an unknown code, otherwise it must hold at least
    // the seven values read below, in that order.
    const QStringList v = curavel::DecodificaCliente(QueryDecod, codice);
    if (!v.isEmpty()) {
        StaticRagSocC->setText(v[0]);
        StaticIndirizzoC->setText(v[1]);
        StaticCapC->setText(v[2]);
        StaticCittaC->setText(v[3]);
        StaticProvC->setText(v[4]);
        // The prefixes are added only for a client that was found. An unknown code thus leaves
        // both fields blank, while a client without the number shows the bare prefix.
        StaticPIC->setText("P.I.: " + v[5]);
        StaticCFC->setText("C.F.: " + v[6]);
    }
}

// Works on the same QueryDecod as the client's decoding. The timers fire one after another in the
// event loop, so one decoding ends before the next takes the query.
void TFrameFattureEdit1::DecodificaProfessionista() { MostraProfessionista(*this, QueryDecod); }

void TFrameFattureEdit1::DecodificaPrestazione() { MostraPrestazione(*this, QueryDecod); }

// ---------------------------------------------------------------- registries

void TFrameFattureEdit1::ConsultaCliente()
{
    // the code of the document the grid stands on, even within a move not shown yet
    Assesta();
    // Tested apart from the empty code below, because the user has different things to do: choose
    // a document in the first case, press Edit and enter a client in the second.
    if (!rigaCorrente()) {
        Avviso(QStringLiteral("Nessun record selezionato"), this);
        return;
    }
    const QString codice = EditCodiceCliente->text();
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Nessun cliente specificato. Per inserire un cliente premere Edit"), this);
        return;
    }
    RichiestaRegistroClienti r;
    r.modo = RichiestaRegistroClienti::Consultazione;
    r.codice = codice;
    // The call needs somewhere to put a chosen client, but this is a consultation: the result is
    // dropped and the document keeps its client.
    ClienteScelto scelto;
    RegistroClienti()(this, RifDataModule, r, scelto);
}

void TFrameFattureEdit1::ConsultaProfessionista()
{
    // Settles the move first, so that the code read below belongs to the row on which the grid
    // stands.
    Assesta();
    if (!rigaCorrente()) {
        Avviso(QStringLiteral("Nessun record selezionato"), this);
        return;
    }
    const QString codice = EditCodiceProfessionista->text();
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Nessun professionista specificato. Per inserire un professionista premere Edit"), this);
        return;
    }
    // The window has the frame as owner, yet it is deleted on leaving the method. Otherwise each
    // consultation would leave another one alive until the frame itself goes.
    auto form = std::make_unique<TProfessForm>(this, RifDataModule);
    // A false answer means that the code is not in the registry, and the window is then not shown.
    // This is where the user learns of a code that no longer exists.
    if (form->SettaPerConsultazione(codice))
        ExecModal(form.get());
    else
        Avviso(QStringLiteral("Attenzione: codice professionista inesistente"), this);
}

} // namespace curavel
