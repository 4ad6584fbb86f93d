/*
 * Edits the rows of a document one at a time: line edits show the current row of SourceTesto, and
 * what is typed goes back to it, a text at every key, a number when its field is left, Enter is
 * pressed or a command needs it. Until then digitato_ names the field whose number is only in its
 * edit, so the row commands start with ScriviCampoDigitato and stop when it returns false.
 * Inizializza comes before CaricaTesto, which fills the table; SalvaTesto writes the rows and the
 * totals back as one unit. Transazione2 is for reading and is restarted to see fresh data.
 */
#include "documents/FrameFattureTestoEdit.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "documents/CostiNetForm.h"
#include "documents/InsSconForm.h"
#include "documents/OperazioniTesto.h"
#include "documents/TabellaTesto.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/KitForm.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

using T = TTableTesto;
const QString Uno = QStringLiteral("1");
const QString ErroreSalvataggio = QStringLiteral("Errore interno durante il salvataggio del testo");
const QString InserirePrimaUnaRiga = QStringLiteral("Inserire prima una riga");
// IMPORTO of the rows tables
constexpr int CifreImporto = 15, DecimaliImporto = 2;

// The fields the descriptive-rows mode locks, basic ones apart.
constexpr int CampiPrestazione[] = {T::Quantita, T::CodicePrestazione, T::Percentuale, T::AliquotaIva};
// Locked and unlocked with the list above, but in basic mode alone, the mode in which the table is
// opened with these fields.
constexpr int CampiBasic[] = {T::Dente,          T::CodiceOperatore, T::PrezzoBase,
                              T::LivelloTariffa, T::CodiceGruppo,    T::Urgente};

// A focus lost to another control of the window, by the operator or by the
// program, not to a message box, another window or a popup.
bool persoNellaFinestra(QEvent *e)
{
    // The type is tested first because the cast below is valid for a focus event alone.
    if (e->type() != QEvent::FocusOut)
        return false;
    // Qt gives the first reason when the whole window loses the focus, as when a message box
    // opens, and the second when a popup menu takes it. In both cases the operator has not
    // finished with the field.
    const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
}

// ... by the operator.
bool uscitaDalCampo(QEvent *e)
{
    // Qt::OtherFocusReason is what setFocus() gives when called without a reason, so a move made
    // by the program ends here. The pending text is still written in that case, but the row's
    // amount is not worked out again.
    return persoNellaFinestra(e) && static_cast<QFocusEvent *>(e)->reason() != Qt::OtherFocusReason;
}

} // namespace

TFrameFattureTestoEdit::TFrameFattureTestoEdit(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameFattureTestoEdit"));
    // Every editable field goes through here, which ties it to eventFilter and campoDigitato. The
    // signal is textEdited and not textChanged because setText does not emit it: mostraRiga can
    // fill the fields without its own text coming back as typing.
    auto dato = [this](const char *nome) {
        QLineEdit *e = Campo(this, QString::fromLatin1(nome));
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, e] { EseguiComando(window(), [&] { campoDigitato(e); }); });
        return e;
    };
    auto didascalia = [this](const char *nome, const char *testo, QWidget *campo) {
        return PulsanteDidascalia(this, QString::fromLatin1(nome), QString::fromUtf8(testo), campo);
    };

    // heading
    EditCodiceCliente = CampoSolaLettura(this, QStringLiteral("EditCodiceCliente"));
    StaticRagSoc = new QPlainTextEdit(this);
    StaticRagSoc->setObjectName(QStringLiteral("StaticRagSoc"));
    StaticRagSoc->setReadOnly(true);
    StaticRagSoc->setTabChangesFocus(true);
    StaticRagSoc->setMaximumHeight(40);
    EditDataDocumento = CampoSolaLettura(this, QStringLiteral("EditDataDocumento"));
    EditNDocumento = CampoSolaLettura(this, QStringLiteral("EditNDocumento"));
    LabelDataNumero = Etichetta(this, QStringLiteral("LabelDataNumero"), QStringLiteral("Data / Numero Fattura:"));
    LabelSolaLettura = Etichetta(this, QStringLiteral("LabelSolaLettura"), QString());
    LabelSolaLettura->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    // the current row
    EditNRiga = dato("EditNRiga");
    // mostraRiga leaves the read-only flag of this field, of the service code and of the
    // percentage alone, so what is set here lasts. The last two are changed through their buttons.
    EditNRiga->setReadOnly(true);
    EditQuantita = dato("EditQuantita");
    EditDescrizione = dato("EditDescrizione");
    EditCodicePrestazione = dato("EditCodicePrestazione");
    EditCodicePrestazione->setReadOnly(true);
    EditPercentuale = dato("EditPercentuale");
    EditPercentuale->setReadOnly(true);
    EditPrezzoUnitario = dato("EditPrezzoUnitario");
    EditImporto = dato("EditImporto");
    EditAliquotaIva = dato("EditAliquotaIva");
    ButtonNRiga = didascalia("ButtonNRiga", "N° Riga", nullptr);
    ButtonQuantita = didascalia("ButtonQuantita", "Quantità", EditQuantita);
    ButtonDescrizione = didascalia("ButtonDescrizione", "Descrizione", EditDescrizione);
    ButtonCodicePrestazione = didascalia("ButtonCodicePrestazione", "&Cod. Prestaz.", nullptr);
    ButtonPercentuale = didascalia("ButtonPercentuale", "&Perc.", nullptr);
    ButtonPrezzoUnitario = didascalia("ButtonPrezzoUnitario", "Prezzo &unitario", nullptr);
    ButtonImporto = didascalia("ButtonImporto", "Importo", EditImporto);
    ButtonAliquotaIva = didascalia("ButtonAliquotaIva", "Aliquota", EditAliquotaIva);
    Collega(ButtonCodicePrestazione, &QPushButton::clicked, this, [this] { RicercaPrestazione(); });
    Collega(ButtonPercentuale, &QPushButton::clicked, this, [this] { ImpostaPercentuale(); });
    Collega(ButtonPrezzoUnitario, &QPushButton::clicked, this, [this] { PrezzoScontato(); });

    // basic mode
    PanelModalitaOpBasic = new QFrame(this);
    PanelModalitaOpBasic->setObjectName(QStringLiteral("PanelModalitaOpBasic"));
    // The edit is made as a child of the frame and then moved into the panel, so that it hides
    // with it. The signal and the event filter set by dato stay in place.
    auto datoBasic = [&](const char *nome) {
        QLineEdit *e = dato(nome);
        e->setParent(PanelModalitaOpBasic);
        return e;
    };
    EditDente = datoBasic("EditDente");
    EditCodiceOperatore = datoBasic("EditCodiceOperatore");
    EditPrezzoBase = datoBasic("EditPrezzoBase");
    EditLivelloTariffa = datoBasic("EditLivelloTariffa");
    EditGruppo = datoBasic("EditGruppo");
    auto didBasic = [&](const char *nome, const char *testo, QWidget *campo) {
        return PulsanteDidascalia(PanelModalitaOpBasic, QString::fromLatin1(nome), QString::fromUtf8(testo), campo);
    };
    ButtonDente = didBasic("ButtonDente", "Dente", EditDente);
    ButtonCodiceOperatore = didBasic("ButtonCodiceOperatore", "Cod. Op.", EditCodiceOperatore);
    ButtonPrezzoBase = didBasic("ButtonPrezzoBase", "Prezzo base", EditPrezzoBase);
    ButtonLivelloTariffa = didBasic("ButtonLivelloTariffa", "Liv. Tar.", EditLivelloTariffa);
    ButtonGruppo = didBasic("ButtonGruppo", "Gruppo", EditGruppo);
    CheckUrgente = new QCheckBox(QStringLiteral("Urgente"), PanelModalitaOpBasic);
    CheckUrgente->setObjectName(QStringLiteral("CheckUrgente"));
    // clicked comes from the operator and not from the setChecked in mostraRiga, so showing a row
    // does not write to it. When there is no row or the value is refused the box has already
    // flipped, and mostraRiga puts it back to what the table holds.
    Collega(CheckUrgente, &QCheckBox::clicked, this, [this](bool spuntato) {
        if (SourceTesto && !SourceTesto->Vuota() && SourceTesto->Imposta(T::Urgente, spuntato ? 1 : 0))
            return;
        mostraRiga();
    });
    auto *gb = new QHBoxLayout(PanelModalitaOpBasic);
    gb->setContentsMargins(0, 0, 0, 0);
    for (auto [b, e] : {std::pair<QWidget *, QWidget *>{ButtonDente, EditDente},
                        {ButtonCodiceOperatore, EditCodiceOperatore},
                        {ButtonPrezzoBase, EditPrezzoBase},
                        {ButtonLivelloTariffa, EditLivelloTariffa},
                        {ButtonGruppo, EditGruppo}}) {
        gb->addWidget(b);
        gb->addWidget(e);
    }
    gb->addWidget(CheckUrgente);
    // Hidden until Inizializza has worked out whether basic mode applies.
    PanelModalitaOpBasic->hide();

    ButtonMain = Pulsante(this, QStringLiteral("ButtonMain"), QStringLiteral("Main"));
    ButtonMappaDentale = Pulsante(this, QStringLiteral("ButtonMappaDentale"), QStringLiteral("Mappa dentale"));
    // left alone by the read-only mode: the operator still moves between pages
    ButtonMain->setProperty("Tag", 1);
    ButtonMappaDentale->setProperty("Tag", 1);

    // The position in this list is the field's number in TTableTesto: campoDi turns an edit into
    // its field through it, and mostraRiga goes the other way. Keep the order in step with that
    // enumeration. The empty slot is for Urgente, which has a check box instead, so a loop over
    // the list must skip null entries.
    edits_ = {
        EditNRiga,       EditQuantita,    EditDescrizione, EditPrezzoUnitario,  EditImporto,    EditCodicePrestazione,
        EditPercentuale, EditAliquotaIva, EditDente,       EditCodiceOperatore, EditPrezzoBase, EditLivelloTariffa,
        EditGruppo,      nullptr};
    // A width of zero or less sets no limit.
    for (int c = 0; c < T::NumeroCampi; ++c)
        if (edits_[c] && T::Larghezza(c) > 0)
            edits_[c]->setMaxLength(T::Larghezza(c));

    auto *g = new QGridLayout;
    g->addWidget(Etichetta(this, QStringLiteral("LabelCliente"), QStringLiteral("Cliente:")), 0, 0);
    g->addWidget(EditCodiceCliente, 0, 1);
    g->addWidget(StaticRagSoc, 0, 2, 1, 3);
    g->addWidget(LabelDataNumero, 1, 0);
    g->addWidget(EditDataDocumento, 1, 1);
    g->addWidget(EditNDocumento, 1, 2);
    g->addWidget(LabelSolaLettura, 1, 3, 1, 2);
    // The heading takes grid rows 0 and 1. The eight fields below then fill rows 2 to 9, the basic
    // panel goes on row 10 and the two page buttons on row 11.
    int riga = 2;
    for (auto [b, e] : {std::pair<QWidget *, QWidget *>{ButtonNRiga, EditNRiga},
                        {ButtonQuantita, EditQuantita},
                        {ButtonDescrizione, EditDescrizione},
                        {ButtonCodicePrestazione, EditCodicePrestazione},
                        {ButtonPercentuale, EditPercentuale},
                        {ButtonPrezzoUnitario, EditPrezzoUnitario},
                        {ButtonImporto, EditImporto},
                        {ButtonAliquotaIva, EditAliquotaIva}}) {
        g->addWidget(b, riga, 0);
        // The description spans columns 1 to 4, the others column 1 alone.
        g->addWidget(e, riga, 1, 1, e == EditDescrizione ? 4 : 1);
        ++riga;
    }
    g->addWidget(PanelModalitaOpBasic, riga++, 0, 1, 5);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonMain);
    pulsanti->addWidget(ButtonMappaDentale);
    pulsanti->addStretch(1);
    g->addLayout(pulsanti, riga, 0, 1, 5);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    setTabOrder(EditQuantita, EditDescrizione);
    setTabOrder(EditDescrizione, EditPrezzoUnitario);
    setTabOrder(EditPrezzoUnitario, EditImporto);
    setTabOrder(EditImporto, EditAliquotaIva);

    // A transaction apart from the tab's, so that it can be restarted for a fresh snapshot without
    // touching the document's work still open in the other.
    Transazione2 = new TransazionePropria(this);
    Transazione2->setObjectName(QStringLiteral("Transazione2"));
}

TFrameFattureTestoEdit::~TFrameFattureTestoEdit() = default;

QString TFrameFattureTestoEdit::impostazione(const QString &nome) const { return Impostazione::TestoDi(tabX(), nome); }

// A first row still being inserted can leave the table reporting itself empty, yet there is a row
// to type in; hence the test on the state. SourceTesto must not be null here: callers that may run
// without a table test it first.
bool TFrameFattureTestoEdit::senzaRighe() const
{
    return SourceTesto->Vuota() && SourceTesto->StatoRiga() != T::Stato::Inserimento;
}

// ------------------------------------------------------------ set-up and modes

void TFrameFattureTestoEdit::Inizializza()
{
    // Basic mode needs both the pro-forma document type and the setting at 1. It is decided here,
    // before the rows are loaded, because CaricaTesto opens the table with or without the basic
    // fields according to it.
    ModalitaBasic = TipoDocumento == TipoPreFattura && impostazione(QStringLiteral("ModalitaOpBasic")) == Uno;
    PanelModalitaOpBasic->setVisible(ModalitaBasic);
    if (SourceTesto) {
        // A unique connection lets this method run again on the same table without the slot being
        // called twice for one change. Qt can recognise a duplicate because the slot is a member
        // function; with a lambda it could not.
        connect(SourceTesto, &T::CorrenteCambiata, this, &TFrameFattureTestoEdit::rigaCambiata, Qt::UniqueConnection);
        // Gives the table a way to have the pending number written; false means it was refused and
        // is still in its field. The function holds this frame's address, so it must not be called
        // once the frame is gone.
        SourceTesto->ScriviDigitato = [this] { return ScriviCampoDigitato(); };
        connect(SourceTesto, &T::ValoreRifiutato, this, &TFrameFattureTestoEdit::valoreRifiutato, Qt::UniqueConnection);
    }

    TTabXForm *t = tabX();
    // curavel-aree: fine (ended before its database and options are set again)
    if (Transazione2->InTransaction())
        Transazione2->Commit();
    Transazione2->SetDefaultDatabase(t->IBDatabase1());
    // Concurrency fixes the snapshot when the transaction starts: what others commit later stays
    // unseen until a restart, which is why the readers below call RiavviaTransazione. NoWait makes
    // a lock conflict fail at once instead of holding up the window.
    Transazione2->Params = OpzioniTransazione{OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    Transazione2->StartTransaction();
    if (impostazione(QStringLiteral("PrefatturePreventivi")) == Uno && TipoDocumento == TipoPreFattura)
        LabelDataNumero->setText(QStringLiteral("Data / Numero Preventivo:"));
    mostraRiga();
}

// Touches the buttons alone; the line edits keep their state.
void TFrameFattureTestoEdit::AbilitaControlli(bool valore)
{
    for (QPushButton *b :
         {ButtonCodicePrestazione, ButtonPercentuale, ButtonPrezzoUnitario, ButtonMain, ButtonMappaDentale})
        b->setEnabled(valore);
}

// The locks are set in the table, not on the widgets; mostraRiga then carries them to the edits,
// so callers finish with it. Passing true also frees AliquotaIva, which is why CaricaTesto sets
// that field's own lock after this call.
void TFrameFattureTestoEdit::campiPrestazioneScrivibili(bool valore)
{
    for (int c : CampiPrestazione)
        SourceTesto->SolaLetturaCampo(c, !valore);
    if (ModalitaBasic)
        for (int c : CampiBasic)
            SourceTesto->SolaLetturaCampo(c, !valore);
}

// True makes the frame editable, false read-only. In the read-only state it is the disabled
// widgets that stop the typing, since the table's service fields are unlocked in either case. For
// that reason it must run before ControlliSoloRigheDescrittive, whose locks it would otherwise
// undo.
void TFrameFattureTestoEdit::ControlliSolaLettura(bool valore)
{
    for (QLineEdit *e : std::as_const(edits_))
        if (e)
            e->setEnabled(valore);
    CheckUrgente->setEnabled(valore);
    // findChildren goes down into the basic panel too, so its buttons need no list of their own.
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->property("Tag").toInt() != 1)
            b->setEnabled(valore);
    campiPrestazioneScrivibili(true);
    mostraRiga();
}

// Leaves description, unit price and amount open and closes the fields that describe a service.
// Nothing here turns the mode off again: ControlliSolaLettura with true enables the widgets and
// lifts the locks, and CaricaTesto lifts the locks as well.
void TFrameFattureTestoEdit::ControlliSoloRigheDescrittive()
{
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonQuantita, EditQuantita, ButtonCodicePrestazione,
                                                       ButtonPercentuale, ButtonAliquotaIva, EditAliquotaIva})
        w->setEnabled(false);
    campiPrestazioneScrivibili(false);
    mostraRiga();
}

void TFrameFattureTestoEdit::PersonalizzaGridTesto(QTableView *griglia)
{
    QAbstractItemModel *m = griglia->model();
    if (!m)
        return;
    struct Titolo {
        int campo;
        const char *testo;
    };
    static const Titolo titoli[] = {{T::NRiga, "N."},
                                    {T::Quantita, "Quantità"},
                                    {T::Descrizione, "Descrizione"},
                                    {T::PrezzoUnitario, "Prezzo"},
                                    {T::Importo, "Importo"},
                                    {T::CodicePrestazione, "Prestazione"},
                                    {T::Percentuale, "Perc."},
                                    {T::AliquotaIva, "IVA"},
                                    {T::CodiceOperatore, "Op."},
                                    {T::PrezzoBase, "Prezzo base"},
                                    {T::LivelloTariffa, "Liv."},
                                    {T::CodiceGruppo, "Gruppo"}};
    // Fields from T::CampiBase on belong to basic mode; without it their titles are skipped.
    for (const Titolo &t : titoli)
        if (t.campo < T::CampiBase || ModalitaBasic)
            m->setHeaderData(t.campo, Qt::Horizontal, QString::fromUtf8(t.testo));
}

// The format is kept by the table and comes out through TestoVisualizzato. The fields already hold
// text in the old format, so they are shown again at the end.
void TFrameFattureTestoEdit::FormattaVisualizzazioneCampi()
{
    for (int c : {T::PrezzoUnitario, T::Importo, T::AliquotaIva})
        SourceTesto->FormatoImporto(c, true);
    if (ModalitaBasic)
        SourceTesto->FormatoImporto(T::PrezzoBase, true);
    mostraRiga();
}

// ------------------------------------------------------------ the data edits

int TFrameFattureTestoEdit::campoDi(const QObject *o) const
{
    // Returns the field's number, or -1 for an object that is not one of the data edits, as
    // eventFilter may ask. The null test keeps a null pointer from matching the slot without an
    // edit.
    for (int c = 0; c < edits_.size(); ++c)
        if (edits_[c] && edits_[c] == o)
            return c;
    return -1;
}

// Brings the fields in line with the table's current row. It does nothing while mostrando_ is set:
// the frame is then writing to the table itself, and the change signalled back must not overwrite
// the field under the operator's hands.
void TFrameFattureTestoEdit::mostraRiga()
{
    if (!SourceTesto || mostrando_)
        return;
    const int r = SourceTesto->Corrente();
    for (int c = 0; c < edits_.size(); ++c) {
        QLineEdit *e = edits_[c];
        // Beyond the table's field count are the basic fields of a table opened without them.
        if (!e || c >= SourceTesto->Campi())
            continue;
        // the text typed and not yet written stays as typed
        if (c != digitato_) {
            // The field with the focus gets the form meant for typing, the others the formatted
            // one. This is why eventFilter has to refresh the text when the focus enters or
            // leaves.
            const QString testo =
                e->hasFocus() ? SourceTesto->TestoModifica(r, c) : SourceTesto->TestoVisualizzato(r, c);
            // setText moves the cursor to the end and drops the selection and the undo history, so
            // a field already right is not touched.
            if (e->text() != testo)
                e->setText(testo);
        }
        // the look-up and the percentage have their buttons
        if (e != EditNRiga && e != EditCodicePrestazione && e != EditPercentuale)
            e->setReadOnly(SourceTesto->CampoSolaLettura(c));
    }
    if (SourceTesto->ConCampiBasic())
        CheckUrgente->setChecked(SourceTesto->ValoreRiga(r, T::Urgente).toInt() == 1);
}

void TFrameFattureTestoEdit::rigaCambiata()
{
    // the row changed under the fields (another row, taken back, emptied):
    // typing starts afresh; a change the frame makes itself keeps it
    if (!mostrando_) {
        // The value kept for a restore belongs to the row just left. If it stayed,
        // CalcolaImportoRiga could put one row's quantity into another.
        prima_.reset();
        digitato_ = -1;
        rifiutoDetto_ = false;
    }
    mostraRiga();
}

// Follows the operator's typing. With no row to receive it the text is wiped by showing the empty
// table again. A text field is written at once, while a number waits in its edit, where it may be
// incomplete between one key and the next.
void TFrameFattureTestoEdit::campoDigitato(QLineEdit *e)
{
    const int c = campoDi(e);
    if (c < 0 || !SourceTesto)
        return;
    if (senzaRighe()) {
        mostraRiga();
        return;
    }
    rifiutoDetto_ = false;
    // Typing 12 in the quantity: the 1 goes through to the end, marks the field as pending and
    // puts the row in edit; the 2 stops here. The table gets 12 in one go when the field is left.
    if (digitato_ == c)
        return;
    // digitato_ can name one field at a time, so a number pending elsewhere has to be written
    // before this field takes its place.
    if (!ScriviCampoDigitato())
        return;
    if (!T::Decimale(c) && !T::Intero(c)) {
        // a text is what is typed, at every key
        mostrando_ = true;
        SourceTesto->Imposta(c, e->text());
        mostrando_ = false;
        return;
    }
    // From here on mostraRiga leaves this field's text alone and ScriviCampoDigitato has something
    // to write.
    digitato_ = c;
    // the row is being changed from the first key, as its edit is; what is
    // typed is written when the field is left
    mostrando_ = true;
    SourceTesto->Modifica();
    mostrando_ = false;
}

// Writes the pending number, if there is one, to the current row. True means that nothing is left
// pending and the caller may go on: there was nothing to write, the value was accepted, or the
// text was dropped because the row is gone or the field locked. When the value is refused with a
// reason, the text stays in the field and digitato_ still names it.
bool TFrameFattureTestoEdit::ScriviCampoDigitato()
{
    if (digitato_ < 0 || !SourceTesto)
        return true;
    const int c = digitato_;
    QLineEdit *e = edits_[c];
    if (senzaRighe() || SourceTesto->CampoSolaLettura(c)) {
        AnnullaCampoDigitato();
        return true;
    }
    // The refusal has already been told. Until the operator types, presses a key or leaves the
    // field, further attempts fail without a second message.
    if (rifiutoDetto_)
        return false;
    // Read before the write, so that CalcolaImportoRiga can put it back if the new quantity or
    // price makes an amount too large to store.
    prima_ = ValorePrima{c, SourceTesto->Valore(c)};
    mostrando_ = true;
    // While this is set valoreRifiutato stores the reason instead of showing it; an empty rifiuto_
    // after the call therefore means that no refusal was signalled. mostrando_ keeps the change
    // from clearing prima_ and digitato_ through rigaCambiata.
    scrivendo_ = true;
    rifiuto_.clear();
    const bool scritto = SourceTesto->Imposta(c, e->text());
    scrivendo_ = false;
    mostrando_ = false;
    // A write that fails without a reason counts as settled: the field goes back to the table's
    // value and nobody is stopped.
    if (scritto || rifiuto_.isEmpty()) {
        digitato_ = -1;
        if (!scritto)
            mostraRiga();
        return true;
    }
    // the row keeps its value, the field the text typed
    rifiutoDetto_ = true;
    // rifiutoDetto_ is set before this call, so if a focus change during it leads back into this
    // method, the operator does not get the message twice.
    return RifiutaTesto(e, rifiuto_, window());
}

void TFrameFattureTestoEdit::AnnullaCampoDigitato()
{
    // Cleared before the refresh, because mostraRiga skips the field that digitato_ names and
    // would leave the abandoned text in place.
    digitato_ = -1;
    rifiutoDetto_ = false;
    mostraRiga();
}

// A refusal reaches the operator by two routes. During ScriviCampoDigitato the reason is handed to
// that method, which ties the message to the field; for a write made elsewhere it is shown here at
// once.
void TFrameFattureTestoEdit::valoreRifiutato(int campo, const QString &motivo)
{
    Q_UNUSED(campo);
    if (scrivendo_) {
        rifiuto_ = motivo;
        return;
    }
    MessageDlg(motivo, TipoMsg::Warning, mbOK, window());
}

// Sees the events of the data edits before the edits do; returning true keeps an event from them.
// The steps run in this order: reset of a told refusal, decimal point, Enter and Esc on a pending
// number, then focus in and focus out.
bool TFrameFattureTestoEdit::eventFilter(QObject *o, QEvent *e)
{
    const int campo = campoDi(o);
    if (campo >= 0 && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride))
        // a new action of the operator: a refusal is said again
        rifiutoDetto_ = false;
    // in the price and amount edits a typed point is the decimal comma
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->text() == QLatin1String(".") &&
        (o == EditPrezzoUnitario || o == EditImporto || o == EditAliquotaIva || o == EditPrezzoBase)) {
        auto *edit = static_cast<QLineEdit *>(o);
        // Read-only stops the operator's typing, not a call to insert(), hence the test. In a
        // read-only field the point is swallowed without effect.
        if (!edit->isReadOnly()) {
            // Replaces a selection as a typed key would: 12.5 from the numeric pad ends up as
            // 12,5. Without the return of true below the point would be typed as well.
            edit->insert(QString(FormatiLibreria().DecimalSeparator));
            emit edit->textEdited(edit->text());
        }
        return true;
    }
    // Applies to a field with a pending number alone; in the others Enter and Esc take their usual
    // way. An accepted Enter also goes on to the edit, while a refused one stops here.
    if (e->type() == QEvent::KeyPress && campo >= 0 && campo == digitato_) {
        const int tasto = static_cast<QKeyEvent *>(e)->key();
        // Enter writes what is typed; Esc gives it up
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            bool scritto = true;
            EseguiComando(window(), [&] { scritto = ScriviCampoDigitato(); });
            if (!scritto)
                return true;
        } else if (tasto == Qt::Key_Escape) {
            AnnullaCampoDigitato();
            // Esc has done its work by giving up the text, so it is kept from going any further,
            // for instance to a dialog that would close on it.
            return true;
        }
    }
    // Changes the formatted text to the form for typing. A field still pending, such as one that
    // got the focus back after a refusal, keeps what was typed.
    if (e->type() == QEvent::FocusIn && campo >= 0 && campo != digitato_ && SourceTesto) {
        auto *edit = static_cast<QLineEdit *>(o);
        const QString t = SourceTesto->TestoModifica(SourceTesto->Corrente(), campo);
        if (edit->text() != t)
            edit->setText(t);
    }
    // Messages shown during the write can move the focus and bring another FocusOut here;
    // inUscita_ keeps that one from starting a second write inside the first.
    if (campo >= 0 && persoNellaFinestra(e) && !inUscita_ && SourceTesto) {
        inUscita_ = true;
        const bool uscita = uscitaDalCampo(e);
        if (uscita)
            rifiutoDetto_ = false;
        EseguiComando(window(), [&] {
            // a refused text takes the focus back, and its field is not left
            if (ScriviCampoDigitato() && uscita && (o == EditQuantita || o == EditPrezzoUnitario || o == EditImporto))
                CalcolaImportoRiga();
        });
        inUscita_ = false;
        // Queued so that it runs when the focus has settled: hasFocus() then picks the right form
        // for the field left and for the one entered. With this frame as context, the call is
        // dropped if the frame is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { mostraRiga(); }, Qt::QueuedConnection);
    }
    return QFrame::eventFilter(o, e);
}

// ------------------------------------------------------------ load and save

void TFrameFattureTestoEdit::CaricaTesto(const QString &idDocumento)
{
    // The table is opened first because the number of fields read below depends on it. An
    // identifier that does not convert is looked up as 0.
    SourceTesto->Apri(ModalitaBasic);
    campiPrestazioneScrivibili(true);
    const qint64 id = IdDocumento(idDocumento).value_or(0);

    TTabXForm *t = tabX();
    // The result is used without a test, so TipoDocumento must already hold a type that has a
    // descriptor.
    const DescrittoreDocumento &d = *Descrittore(TipoDocumento);
    // as committed now: the saves of a window on its caller's context run in
    // transactions of their own, which the caller's snapshot does not see
    RiavviaTransazione(Transazione2);
    const IntestazioneTesto intestazione = LeggiIntestazioneTesto(t->IBDatabase1(), Transazione2, d, id);
    EditCodiceCliente->setText(intestazione.cliente);
    StaticRagSoc->setPlainText(intestazione.ragioneSociale);
    EditDataDocumento->setText(intestazione.data);
    EditNDocumento->setText(intestazione.numero);
    // Type 2 is the one in which each row carries its own VAT rate; with the others the rate's
    // field and button are disabled.
    IvaPerRiga = intestazione.tipoIva == QLatin1String("2");
    ButtonAliquotaIva->setEnabled(IvaPerRiga);
    EditAliquotaIva->setEnabled(IvaPerRiga);
    // For this document type the code already in CodiceProfessionista is kept instead of being
    // replaced from the heading.
    if (TipoDocumento != TipoFatturaProf)
        CodiceProfessionista = intestazione.professionista;

    const int campi = SourceTesto->Campi();
    const std::vector<T::Riga> righe = LeggiRigheTesto(t->IBDatabase1(), Transazione2, d, id, campi);
    // Rows are loaded through the same Imposta the operator's typing uses, so the two fields that
    // may be locked have to be open until the loop is over. They are locked again right after it.
    SourceTesto->SolaLetturaCampo(T::NRiga, false);
    SourceTesto->SolaLetturaCampo(T::AliquotaIva, false);
    for (const T::Riga &r : righe) {
        if (!SourceTesto->Accoda())
            break;
        // Null values are not written: the field stays as Accoda made it.
        for (int c = 0; c < campi; ++c)
            if (!r[size_t(c)].isNull())
                SourceTesto->Imposta(c, r[size_t(c)]);
        SourceTesto->Post();
    }
    SourceTesto->SolaLetturaCampo(T::NRiga, true);
    // Must follow both the loop and the campiPrestazioneScrivibili call above, since each needs or
    // leaves this field open.
    SourceTesto->SolaLetturaCampo(T::AliquotaIva, !IvaPerRiga);
    SourceTesto->Primo();
    mostraRiga();
}

// Goes from checks that write nothing to one guarded write of rows and totals. It returns false
// when the operator has been told what is wrong, and throws for a lost server or a lock conflict,
// which the caller's wrapper deals with. The table is not reloaded here.
bool TFrameFattureTestoEdit::SalvaTesto(const QString &idDocumento, IBTransaction *tr)
{
    // a typed text refused keeps the rows unsaved, on its field
    if (!SourceTesto->Post())
        return false;
    // an amount the archive would keep wrong stops the save before anything is written
    for (int r = 0; r < SourceTesto->Righe(); ++r) {
        const QString motivo = importoNonMemorizzabile(r);
        if (!motivo.isEmpty()) {
            MessageDlg(motivo, TipoMsg::Warning, mbOK, this);
            return false;
        }
    }
    TDataModuleDocumenti &documenti = Documenti(dataModule());
    const qint64 id = IdDocumento(idDocumento).value_or(0);
    documenti.RilasciaLockDocumento(TipoDocumento);

    // the rows and the totals they make: one unit of work, committed once
    try {
        GuardiaScrittura g(tr);
        ScriviRigheTesto(tr, *Descrittore(TipoDocumento), id, *SourceTesto, ModalitaBasic);
        // the totals' failure is told as they tell it; the save only takes its work back
        const EsitoDocumento totali = documenti.CalcolaImportiTotali(TipoDocumento, idDocumento, tr);
        // Shown before the outcome is tested, so that a message that comes with a success is not
        // lost. On failure the return leaves the guard without Conferma, and the rows just written
        // are taken back with the totals.
        MostraSegnalazione(totali.Messaggio(), this);
        if (!totali)
            return false;
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // another operator's change: the window shows the document as it is now
        if (e.ConflittoLock())
            throw;
    }
    // Reached by the database errors not thrown again above; they share one general message.
    MessageDlg(ErroreSalvataggio, TipoMsg::Error, mbOK, this);
    return false;
}

// Saves, then runs the check on internal invoices, which basic mode skips. A false from that check
// does not mean the rows were lost: SalvaTesto has already confirmed them by then. The check puts
// its questions to the operator through the function passed to it.
bool TFrameFattureTestoEdit::Memorizza(const QString &idDocumento, IBTransaction *tr)
{
    if (!SalvaTesto(idDocumento, tr))
        return false;
    if (ModalitaBasic)
        return true;
    const EsitoDocumento interne =
        Documenti(dataModule()).CheckFattureInterne(tr, idDocumento, TipoDocumento, [this](const QString &domanda) {
            return Conferma(domanda, this);
        });
    MostraSegnalazione(interne.Messaggio(), this);
    return bool(interne);
}

// ------------------------------------------------------------ rows

std::optional<Importo> TFrameFattureTestoEdit::prodottoRiga(int riga) const
{
    // An empty quantity or price counts as zero, so a purely descriptive row gives a zero amount
    // and not a failure. No result means that the product is too large, either for the column or
    // for Importo itself, which signals it with overflow_error.
    auto numero = [&](int campo) {
        const QVariant v = SourceTesto->ValoreRiga(riga, campo);
        return v.isNull() ? Importo() : T::Decimale(campo) ? v.value<Importo>() : Importo::DaInteri(v.toLongLong());
    };
    try {
        const Importo p = TDataModuleDocumenti::ImportoRiga(numero(T::Quantita), numero(T::PrezzoUnitario));
        if (EntroNumerico(p, CifreImporto, DecimaliImporto))
            return p;
    } catch (const std::overflow_error &) {
        // beyond any amount: told as one that cannot be stored
    }
    return std::nullopt;
}

// Returns the warning for the operator, or an empty string when the row can be stored. The product
// of quantity and price is checked first, then the amount actually in the row, which need not be
// that product because it can be loaded or set on its own.
QString TFrameFattureTestoEdit::importoNonMemorizzabile(int riga) const
{
    const QString massimo = MassimoNumerico(CifreImporto, DecimaliImporto).FormattaMigliaia(2);
    const QString nriga = SourceTesto->ValoreRiga(riga, T::NRiga).toString();
    if (!prodottoRiga(riga)) {
        const QVariant q = SourceTesto->ValoreRiga(riga, T::Quantita);
        return QStringLiteral("Attenzione: nella riga %1 l'importo (quantità %2 per prezzo unitario %3) supera il "
                              "massimo memorizzabile di %4. Correggere la quantità o il prezzo")
            .arg(nriga, Importo::DaInteri(q.toLongLong()).FormattaMigliaia(0),
                 SourceTesto->ValoreRiga(riga, T::PrezzoUnitario).value<Importo>().FormattaMigliaia(2), massimo);
    }
    const QVariant importo = SourceTesto->ValoreRiga(riga, T::Importo);
    if (!importo.isNull() && !EntroNumerico(importo.value<Importo>(), CifreImporto, DecimaliImporto))
        return QStringLiteral("Attenzione: nella riga %1 l'importo %2 supera il massimo memorizzabile di %3. "
                              "Correggere l'importo")
            .arg(nriga, importo.value<Importo>().FormattaMigliaia(2), massimo);
    return {};
}

// Sets the amount of the current row to quantity times unit price, so 3 at 12,50 gives 37,50. The
// row is left in edit, not posted. It relies on prima_, which ScriviCampoDigitato fills just
// before when the operator leaves a field.
void TFrameFattureTestoEdit::CalcolaImportoRiga()
{
    if (!SourceTesto || senzaRighe())
        return;
    const int r = SourceTesto->Corrente();
    // Starts from zero, which is what a document type without a descriptor gets.
    std::optional<Importo> importo = Importo();
    if (Descrittore(TipoDocumento)) {
        importo = prodottoRiga(r);
        if (!importo) {
            MessageDlg(importoNonMemorizzabile(r), TipoMsg::Warning, mbOK, window());
            // the quantity or price just typed is refused: the field gets back
            // what it held; otherwise the row is left without an amount
            if (prima_ && (prima_->campo == T::Quantita || prima_->campo == T::PrezzoUnitario)) {
                // If 2 was replaced by a quantity too large for the price, the row gets the 2 back
                // and the amount is worked out from it. Should that fail as well, the amount below
                // becomes null.
                SourceTesto->Imposta(prima_->campo, prima_->valore);
                importo = prodottoRiga(r);
            }
        }
    }
    SourceTesto->Modifica();
    SourceTesto->Imposta(T::Importo, importo ? QVariant::fromValue(*importo) : QVariant());
}

// Adds a row at the end, numbered one past the count: after four rows it gets 5. The row stays
// current and unposted for the caller to fill. If the pending number is refused no row is added.
void TFrameFattureTestoEdit::NuovaRiga()
{
    if (!ScriviCampoDigitato())
        return;
    // Paired with the call that passes false at the end, so no early return may come between the
    // two.
    insertoAbilitato(true);
    // Posted before the count is taken, so that a row still being inserted is part of it.
    SourceTesto->Post();
    const int n = SourceTesto->Righe() + 1;
    if (SourceTesto->Accoda()) {
        // The row number is locked against typing; the lock is lifted for this one write and set
        // again straight after.
        SourceTesto->SolaLetturaCampo(T::NRiga, false);
        SourceTesto->Imposta(T::NRiga, n);
        SourceTesto->SolaLetturaCampo(T::NRiga, true);
        segnaModificato();
    }
    insertoAbilitato(false);
}

// Puts a row before the current one, gives it that row's number and moves the following numbers up
// by one. With rows 1, 2, 3 and the second current, the new row is 2 and the old 2 and 3 become 3
// and 4. Unlike NuovaRiga it leaves the new row already posted.
void TFrameFattureTestoEdit::InserimentoRiga()
{
    if (!ScriviCampoDigitato())
        return;
    insertoAbilitato(true);
    SourceTesto->Post();
    // Read before the insertion, while the row that gives its number is still current. An empty
    // table, or a number missing or below 1, gives 1.
    const int n = SourceTesto->Vuota() ? 1 : std::max(SourceTesto->Valore(T::NRiga).toInt(), 1);
    if (SourceTesto->Inserisci()) {
        SourceTesto->SolaLetturaCampo(T::NRiga, false);
        SourceTesto->Imposta(T::NRiga, n);
        SourceTesto->Post();
        const int inserita = SourceTesto->Corrente();
        for (int r = inserita + 1; r < SourceTesto->Righe(); ++r) {
            SourceTesto->Vai(r);
            SourceTesto->Imposta(T::NRiga, SourceTesto->Valore(T::NRiga).toInt() + 1);
            SourceTesto->Post();
        }
        SourceTesto->SolaLetturaCampo(T::NRiga, true);
        segnaModificato();
        // The renumbering has moved to the last row. Callers fill the row through the current
        // position or read Corrente() to find it, so it must be the new one again.
        SourceTesto->Vai(inserita);
    }
    insertoAbilitato(false);
}

// The caller writes the pending number first: NuovaRiga adds nothing if that is refused, and the
// description would have no new row to go to.
void TFrameFattureTestoEdit::appendiRiga(const QString &descrizione)
{
    NuovaRiga();
    SourceTesto->Imposta(T::Descrizione, descrizione);
    SourceTesto->Post();
}

// ------------------------------------------------------------ look-up and prices

void TFrameFattureTestoEdit::RicercaPrestazione()
{
    // Lets the operator pick a service of the professional and fills the row from the price list.
    // Whatever the row held in quantity, description, price and percentage is replaced, with empty
    // values if the list has no such entry.
    if (!ScriviCampoDigitato())
        return;
    if (senzaRighe()) {
        MessageDlg(InserirePrimaUnaRiga, TipoMsg::Warning, mbOK, this);
        return;
    }
    if (CodiceProfessionista.isEmpty()) {
        MessageDlg(QStringLiteral("E' necessario specificare prima il professionista nella testata"), TipoMsg::Warning,
                   mbOK, this);
        return;
    }
    const RichiestaRicercaRVM r =
        RicercaPrestazioniProfessionisti(dataModule(), {CodiceProfessionista}, EditCodicePrestazione->text());
    const QString codice = EstraiElementoW(EseguiRicercaRVM(tabX()->GetNumUser(), nullptr, r.Testo()), 1, ';');
    // No code came back from the search, so the row is left untouched.
    if (codice.isEmpty())
        return;
    SourceTesto->Modifica();
    SourceTesto->Imposta(T::CodicePrestazione, codice);

    RiavviaTransazione(Transazione2);
    // a service missing from the list leaves its fields empty
    const PrestazioneListino listino =
        LeggiPrestazioneListino(tabX()->IBDatabase1(), Transazione2, CodiceProfessionista, codice)
            .value_or(PrestazioneListino());
    auto importo = [](const std::optional<Importo> &v) { return v ? QVariant::fromValue(*v) : QVariant(); };
    SourceTesto->Imposta(T::Quantita, 1);
    SourceTesto->Imposta(T::Descrizione, listino.descrizione1);
    SourceTesto->Imposta(T::PrezzoUnitario, importo(listino.prezzoUnitario));
    SourceTesto->Imposta(T::Percentuale, importo(listino.percentuale));
    const QString descrizione2 = listino.descrizione2;
    SourceTesto->Post();
    // Called after the post, with the quantity at 1, so the amount starts equal to the unit price.
    CalcolaImportoRiga();

    if (!descrizione2.isEmpty()) {
        // The second description goes on the row right below. Insertion works before the current
        // row, so the cursor first steps down: for a service on row 2 of 4 the new row becomes 3,
        // and the old 3 and 4 become 4 and 5. Under the last row there is nothing to insert
        // before, and a row is appended.
        if (SourceTesto->Corrente() < SourceTesto->Righe() - 1) {
            SourceTesto->Successivo();
            InserimentoRiga();
        } else {
            NuovaRiga();
        }
        SourceTesto->Imposta(T::Descrizione, descrizione2);
        SourceTesto->Post();
    }
    EditQuantita->setFocus();
}

// Offers one of two ways to set the percentage. When prices are not fixed and the code is in the
// standard catalogue the operator types it directly; otherwise the net costs dialog works from the
// present percentage and price. The amount is not recalculated, as the percentage does not enter
// it.
void TFrameFattureTestoEdit::ImpostaPercentuale()
{
    if (!ScriviCampoDigitato())
        return;
    if (senzaRighe()) {
        MessageDlg(InserirePrimaUnaRiga, TipoMsg::Warning, mbOK, this);
        return;
    }
    const QString codice = SourceTesto->Testo(T::CodicePrestazione);
    if (codice.isEmpty()) {
        MessageDlg(QStringLiteral("Impostare la prestazione"), TipoMsg::Information, mbOK, this);
        return;
    }
    // the row's values: the edits show thousands separators that no number reads
    Importo p = SourceTesto->Numero(T::Percentuale);
    const Importo prezzo = SourceTesto->Numero(T::PrezzoUnitario);

    bool diretta = false;
    // a fresh snapshot: the catalogue may have been saved a moment ago by a
    // registry opened from the document
    if (impostazione(QStringLiteral("PrezziFissi")) != Uno) {
        RiavviaTransazione(Transazione2);
        diretta = DescrizionePrestazioneStandard(tabX()->IBDatabase1(), Transazione2, codice).has_value();
    }
    if (diretta) {
        QString testo = TestoBreve(p);
        if (!InputQuery(QStringLiteral("Impostazione percentuale"), QStringLiteral("Inserire la percentuale"), testo,
                        this))
            return;
        // Starts from the field's own rule, so the limits are those of typing in the table, and
        // tightens it: an empty answer is refused here.
        RegolaNumero regola = T::Regola(T::Percentuale);
        regola.vuotoAmmesso = false;
        regola.avvisoNonNumero = QStringLiteral("Attenzione: impostare un valore numerico valido per la percentuale");
        const LetturaNumero l = LeggiNumeroDigitato(testo, regola);
        if (!l.Valida()) {
            MessageDlg(l.avviso, TipoMsg::Warning, mbOK, this);
            return;
        }
        p = *l.valore;
    } else {
        // Two levels of optional: the outer one is empty when the dialog was cancelled, the inner
        // one when it was confirmed without a percentage.
        const std::optional<std::optional<Importo>> scelta = dialogoCostiNetti(p, prezzo);
        // an empty percentage confirmed leaves the row's as it was
        if (!scelta || !*scelta)
            return;
        p = **scelta;
    }
    SourceTesto->Modifica();
    SourceTesto->Imposta(T::Percentuale, QVariant::fromValue(p.Arrotondato(2)));
    SourceTesto->Post();
}

// Replaces the unit price with the one from the discount dialog, rounded to two decimals, then
// works the amount out again. Cancelling leaves the row as it was.
void TFrameFattureTestoEdit::PrezzoScontato()
{
    if (!ScriviCampoDigitato())
        return;
    if (senzaRighe()) {
        MessageDlg(InserirePrimaUnaRiga, TipoMsg::Warning, mbOK, this);
        return;
    }
    const std::optional<Importo> scontato = dialogoPrezzoScontato(SourceTesto->Numero(T::PrezzoUnitario));
    if (!scontato)
        return;
    SourceTesto->Modifica();
    SourceTesto->Imposta(T::PrezzoUnitario, QVariant::fromValue(scontato->Arrotondato(2)));
    // The old amount belongs to the old price; zero holds its place until CalcolaImportoRiga sets
    // the new product.
    SourceTesto->Imposta(T::Importo, QVariant::fromValue(Importo()));
    SourceTesto->Post();
    CalcolaImportoRiga();
}

std::optional<std::optional<Importo>> TFrameFattureTestoEdit::dialogoCostiNetti(Importo percentuale, Importo prezzo)
{
    TCostiNetForm f(this, percentuale, prezzo);
    if (ExecModal(&f) != mrOk)
        return std::nullopt;
    return std::optional<std::optional<Importo>>(f.Percentuale());
}

// No value means that the dialog was cancelled.
std::optional<Importo> TFrameFattureTestoEdit::dialogoPrezzoScontato(Importo prezzo)
{
    TInsSconForm f(this, prezzo);
    if (ExecModal(&f) != mrOk)
        return std::nullopt;
    return f.ImportoScontato();
}

// ------------------------------------------------------------ phrases, linked services, stamp

void TFrameFattureTestoEdit::RiportaFrase(const QString &codiceFrase, bool accoda)
{
    // Brings a stored phrase into the document, one row for each line it is split into. With
    // accoda the rows go to the end, otherwise below the current one.
    if (!ScriviCampoDigitato())
        return;
    // a fresh snapshot: the phrase may have been saved a moment ago in the
    // phrases' registry
    RiavviaTransazione(Transazione2);
    const QString testo = TestoFrase(tabX()->IBDatabase1(), Transazione2, codiceFrase);
    QStringList righe;
    TDataModuleTesti::SuddividiInRigheTesto(testo, righe);
    for (const QString &riga : std::as_const(righe)) {
        if (accoda) {
            NuovaRiga();
        } else {
            // InserimentoRiga leaves the new row current, so stepping on from it keeps the lines
            // in order: from row 2 of 5, the first line becomes row 3 and the second row 4.
            SourceTesto->Successivo();
            InserimentoRiga();
        }
        SourceTesto->Modifica();
        SourceTesto->Imposta(T::Descrizione, riga);
        SourceTesto->Post();
    }
}

// Looks from the current row down for services that have a linked one and adds the rows for it,
// with a warning for each. True means the check was carried out, even if it added nothing; false
// that a pending number was refused, the setting is off or the document number contains INT.
bool TFrameFattureTestoEdit::CheckPrestazioniCollegate(const QString &idDocumento)
{
    if (!ScriviCampoDigitato())
        return false;
    if (impostazione(QStringLiteral("AbGestPrestColl")) != Uno)
        return false;
    IBDatabase *db = tabX()->IBDatabase1();
    // curavel-aree: contesto (the linked services checked against the document's rows, not yet committed)
    IBTransaction *tr = tabX()->IBTransaction1();
    const NumeroEProfessionista documento =
        LeggiNumeroEProfessionista(db, tr, *Descrittore(TipoDocumento), IdDocumento(idDocumento).value_or(0));
    const QString &numero = documento.numero;
    const QString &professionista = documento.professionista;
    if (numero.contains(QStringLiteral("INT")))
        return false;

    // The service code stands for the whole group, since AliquotaIva may be locked for a reason of
    // its own. The locks are lifted for the run and set again at the end, so the loop must not
    // return early.
    const bool bloccati = SourceTesto->CampoSolaLettura(T::CodicePrestazione);
    if (bloccati)
        for (int c : CampiPrestazione)
            SourceTesto->SolaLetturaCampo(c, false);

    T &t = *SourceTesto;
    auto codice = [&t](int r) { return t.ValoreRiga(r, T::CodicePrestazione).toString(); };
    // Blank means no code, no description and a null quantity; a price or an amount alone does not
    // count.
    auto vuota = [&t, &codice](int r) {
        return codice(r).isEmpty() && t.ValoreRiga(r, T::Descrizione).toString().isEmpty() &&
               t.ValoreRiga(r, T::Quantita).isNull();
    };
    int r = std::max(t.Corrente(), 0);
    while (r < t.Righe()) {
        const QString servizio = codice(r);
        if (servizio.isEmpty()) {
            ++r;
            continue;
        }
        const std::optional<PrestazioneCollegata> legame = LeggiPrestazioneCollegata(db, tr, professionista, servizio);
        if (!legame) {
            ++r;
            continue;
        }
        const QString collegata = legame->codice;
        const QString alternativo = legame->testoAlternativo;
        const Importo perc = legame->percentuale;
        // Vai makes the service's row current, and the quantity on the next statement is read from
        // that same row, so the order of the two matters.
        const Importo prezzo = t.Vai(r) ? t.Numero(T::PrezzoUnitario) : Importo();
        const int quantita = t.Valore(T::Quantita).toInt();

        // where the linked row goes
        int riga = -1;
        // Each branch makes room for the linked row with a blank row under it, and leaves its
        // position in riga. After a last row S the calls give S, blank, linked, blank: two rows
        // appended, then one inserted before the second of them.
        if (r == t.Righe() - 1) {
            NuovaRiga();
            NuovaRiga();
            InserimentoRiga();
            riga = t.Corrente();
        } else if (codice(r + 1) == collegata) {
            // the linked row follows the service directly: a second run adds nothing
            r += 2;
            continue;
        } else if (vuota(r + 1)) {
            if (r + 2 < t.Righe() && codice(r + 2) == collegata) {
                r += 3;
                continue;
            }
            // From S, blank, X the two insertions before X give S, blank, linked, blank, X. If the
            // blank row is the last one, they go before it and the linked row comes straight after
            // S.
            t.Vai(r + 2 < t.Righe() ? r + 2 : r + 1);
            InserimentoRiga();
            InserimentoRiga();
            riga = t.Corrente();
        } else {
            // Three rows go in between S and X, and the last one inserted is the topmost. The
            // linked row is the middle one, hence the + 1.
            t.Vai(r + 1);
            InserimentoRiga();
            InserimentoRiga();
            InserimentoRiga();
            riga = t.Corrente() + 1;
        }

        const std::optional<DatiPrestazioneStandard> standard = LeggiPrestazioneStandard(db, tr, collegata);
        QString testo = alternativo;
        // The text set on the link wins over the catalogue's description.
        if (testo.isEmpty() && standard)
            testo = standard->descrizione;
        const Importo prezzoBase = standard ? standard->prezzoBase : Importo();
        testo.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        QStringList righe;
        TDataModuleTesti::SuddividiInRigheTesto(SostituisciACapo(testo), righe);
        // a linked service without any text still gets its row, with no description
        if (righe.isEmpty())
            righe << QString();
        // A percentage above 0,01 takes that share of the service's own price: 10 on 200,00 makes
        // 20,00. Up to 0,01 it counts as not set and the catalogue's base price is used, which is
        // zero for a code not found there.
        const Importo prezzoCollegato =
            perc > Importo::DaDecimillesimi(100) ? PercentualeArrotondata(prezzo, perc, 2) : prezzoBase;

        t.Vai(riga);
        t.Modifica();
        t.Imposta(T::CodicePrestazione, collegata);
        t.Imposta(T::Quantita, quantita);
        t.Imposta(T::PrezzoUnitario, QVariant::fromValue(prezzoCollegato));
        t.Imposta(T::Importo, QVariant::fromValue(prezzoCollegato * quantita));
        t.Imposta(T::Descrizione, righe.first());
        t.Post();
        int ultima = riga;
        for (int i = 1; i < righe.size(); ++i) {
            // The blank row left under the linked one guarantees that there is a row here to
            // insert before. The further lines carry the description alone, so quantity and price
            // are not counted twice.
            t.Vai(ultima + 1);
            InserimentoRiga();
            ultima = t.Corrente();
            t.Imposta(T::Descrizione, righe[i]);
            t.Post();
        }
        MessageDlg(QStringLiteral("Attenzione: alla prestazione ") + servizio +
                       QStringLiteral(" risulta collegata la prestazione ") + collegata +
                       QStringLiteral(" che comporta un ulteriore adddebito di ") +
                       TestoBreve((prezzoCollegato * quantita).Arrotondato(2)) + QStringLiteral(" euro."),
                   TipoMsg::Warning, mbOK, this);
        // Goes on below the rows just added. The linked service is not examined in its turn, so
        // two services linked to each other cannot keep adding rows.
        r = ultima + 1;
    }
    if (bloccati)
        for (int c : CampiPrestazione)
            SourceTesto->SolaLetturaCampo(c, true);
    return true;
}

// Appends the professional's stamp at the end of the document, one row per line. The code comes
// from the caller and is not checked against CodiceProfessionista. With no lines found nothing is
// added.
void TFrameFattureTestoEdit::AggiungiTimbroProfess(const QString &codiceProfessionista)
{
    if (!ScriviCampoDigitato())
        return;
    RiavviaTransazione(Transazione2);
    const QStringList righe = RigheTimbroProfessionista(tabX()->IBDatabase1(), Transazione2, codiceProfessionista);
    for (const QString &r : righe)
        appendiRiga(r);
}

} // namespace curavel
