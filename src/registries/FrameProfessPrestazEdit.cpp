/*
 * Widget that edits one professional's price list: a grid over the whole list and, above it,
 * fields for the grid's current row. CaricaPrestazioni fills the shared TablePrestaz from the
 * database, grid, fields and buttons change it there, and Memorizza writes it back. Text fields
 * reach the list at every keystroke, while a typed number waits in digitato_ and rigaDigitata_
 * until ScriviCampoDigitato reads it whole, so an action that needs a settled list calls that
 * first. With PrezziFissi, set by Inizializza, a changed price also recomputes the discount
 * percentage by comparing it with PrezzoRicordato. The caller's flags pointed to by inserimento_,
 * eliminazione_ and modificato_ carry consent and the modified state.
 */
#include "registries/FrameProfessPrestazEdit.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/FormRegistro.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/CalcPrProForm.h"
#include "registries/OperazioniPrestazioni.h"
#include "registries/OperazioniProfessionisti.h"
#include "registries/PrestStdForm.h"
#include "registries/RipGrPrForm.h"

namespace curavel {

namespace {

const QString NessunaPrestazione = QStringLiteral("Nessuna prestazione presente");
const QString CodiceInUso = QStringLiteral("Attenzione: il codice inserito è già in uso per un'altra prestazione");

// A focus lost within the window (not to a message box, another window or a popup).
bool persoNellaFinestra(QEvent *e)
{
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
}

// Two texts of the price field say the same price when they read as the same number.
bool StessoPrezzo(const QString &a, const QString &b)
{
    // Compared as amounts rounded to two decimals, so 12.5 and 12.50 are the same price and a mere
    // change of format does not count as a new one.
    const auto x = Importo::DaTesto(a), y = Importo::DaTesto(b);
    if (x && y)
        return x->Arrotondato(2) == y->Arrotondato(2);
    // When neither text reads as a number, the trimmed texts decide; when just one does, the
    // prices differ.
    if (!x && !y)
        return a.trimmed() == b.trimmed();
    return false;
}

} // namespace

// The three bool pointers belong to the caller and are written through for as long as the frame
// lives, so they must outlive it. TablePrestaz must already exist, since the grid takes it as its
// model here.
TFrameProfessPrestazEdit::TFrameProfessPrestazEdit(QWidget *parent, TTabXForm **rifTabX,
                                                   TDataModuleCuravelF **rifDataModule, TTablePrestaz *tablePrestaz,
                                                   bool *inserimentoConsentito, bool *eliminazioneConsentita,
                                                   bool *modificato)
    : QWidget(parent), TablePrestaz(tablePrestaz), rifTabX_(rifTabX), rifDataModule_(rifDataModule),
      inserimento_(inserimentoConsentito), eliminazione_(eliminazioneConsentita), modificato_(modificato)
{
    setObjectName(QStringLiteral("FrameProfessPrestazEdit"));
    IBDatabase *db = tabX()->IBDatabase1();
    TransazionePrestaz = new TransazionePropria(this, db);
    TransazionePrestaz->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    // the professional
    auto *testa = new QHBoxLayout;
    v->addLayout(testa);
    testa->addWidget(Etichetta(this, QStringLiteral("LabelProfessionista"), QStringLiteral("Professionista:")));
    EditCodiceProf = CampoSolaLettura(this, QStringLiteral("EditCodiceProf"));
    EditTitoloProf = CampoSolaLettura(this, QStringLiteral("EditTitoloProf"));
    EditRagSocProf = CampoSolaLettura(this, QStringLiteral("EditRagSocProf"));
    EditCodiceProf->setMaximumWidth(90);
    EditTitoloProf->setMaximumWidth(60);
    testa->addWidget(EditCodiceProf);
    testa->addWidget(EditTitoloProf);
    testa->addWidget(EditRagSocProf, 1);
    auto *testa2 = new QHBoxLayout;
    v->addLayout(testa2);
    testa2->addWidget(Etichetta(this, QStringLiteral("LabelSpecialita"), QStringLiteral("Spacialità:")));
    EditSpecialita = CampoSolaLettura(this, QStringLiteral("EditSpecialita"));
    testa2->addWidget(EditSpecialita, 1);
    testa2->addWidget(Etichetta(this, QStringLiteral("LabelIscrOM"), QStringLiteral("Iscr. O.M.:")));
    EditIscrOM = CampoSolaLettura(this, QStringLiteral("EditIscrOM"));
    EditIscrOM->setMaximumWidth(110);
    testa2->addWidget(EditIscrOM);

    // the current row
    auto *g = new QGridLayout;
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    v->addLayout(g);
    EditCodice = CampoSolaLettura(this, QStringLiteral("EditCodice"));
    ButtonCodice = PulsanteDidascalia(this, QStringLiteral("ButtonCodice"), QStringLiteral("&1. Codice"));
    g->addWidget(ButtonCodice, 0, 0);
    g->addWidget(EditCodice, 0, 1);
    EditDescrizione1 = Campo(this, QStringLiteral("EditDescrizione1"), 50);
    EditDescrizione2 = Campo(this, QStringLiteral("EditDescrizione2"), 50);
    ButtonDescrizione =
        PulsanteDidascalia(this, QStringLiteral("ButtonDescrizione"), QStringLiteral("Descrizione"), EditDescrizione1);
    g->addWidget(ButtonDescrizione, 1, 0);
    g->addWidget(EditDescrizione1, 1, 1, 1, 3);
    g->addWidget(EditDescrizione2, 2, 1, 1, 3);
    // a number takes every key typed: its whole text is read when it is written
    EditPrezzo = Campo(this, QStringLiteral("EditPrezzo"));
    ButtonPrezzo = PulsanteDidascalia(this, QStringLiteral("ButtonPrezzo"), QStringLiteral("Prezzo un."), EditPrezzo);
    g->addWidget(ButtonPrezzo, 3, 0);
    g->addWidget(EditPrezzo, 3, 1);
    EditPercentuale = Campo(this, QStringLiteral("EditPercentuale"));
    ButtonPercentuale = PulsanteDidascalia(this, QStringLiteral("ButtonPercentuale"), QStringLiteral("&4. Perc."));
    g->addWidget(ButtonPercentuale, 3, 2);
    g->addWidget(EditPercentuale, 3, 3);
    EditPunteggio = Campo(this, QStringLiteral("EditPunteggio"));
    ButtonPunteggio =
        PulsanteDidascalia(this, QStringLiteral("ButtonPunteggio"), QStringLiteral("Punteggio"), EditPunteggio);
    g->addWidget(ButtonPunteggio, 4, 0);
    g->addWidget(EditPunteggio, 4, 1);
    EditCostoNetto = CampoSolaLettura(this, QStringLiteral("EditCostoNetto"));
    ButtonCostoNetto = PulsanteDidascalia(this, QStringLiteral("ButtonCostoNetto"), QStringLiteral("&5. Costo netto"));
    g->addWidget(ButtonCostoNetto, 4, 2);
    g->addWidget(EditCostoNetto, 4, 3);
    EditDescrBreve = Campo(this, QStringLiteral("EditDescrBreve"), 50);
    ButtonDescrBreve =
        PulsanteDidascalia(this, QStringLiteral("ButtonDescrBreve"), QStringLiteral("Descr. breve"), EditDescrBreve);
    g->addWidget(ButtonDescrBreve, 5, 0);
    g->addWidget(EditDescrBreve, 5, 1, 1, 3);
    ComboTipoSpesa = new QComboBox(this);
    ComboTipoSpesa->setObjectName(QStringLiteral("ComboTipoSpesa"));
    ButtonTipoSpesa =
        PulsanteDidascalia(this, QStringLiteral("ButtonTipoSpesa"), QStringLiteral("Tipo Spesa"), ComboTipoSpesa);
    LabelDescrTipoSpesa = Etichetta(this, QStringLiteral("LabelDescrTipoSpesa"), QString());
    g->addWidget(ButtonTipoSpesa, 6, 0);
    g->addWidget(ComboTipoSpesa, 6, 1);
    g->addWidget(LabelDescrTipoSpesa, 6, 2, 1, 2);
    // The event filter is what writes these three fields: it sees Enter, Esc and the loss of
    // focus, which textEdited does not report.
    for (QLineEdit *e : {EditPrezzo, EditPercentuale, EditPunteggio}) {
        VirgolaDecimale(e);
        e->setAlignment(Qt::AlignRight);
        e->installEventFilter(this);
    }
    // The net cost starts hidden; TimerPercentualeTimer shows it when the row's code has a fixed
    // price and both numbers can be read.
    ButtonCostoNetto->hide();
    EditCostoNetto->hide();

    GridPrestaz = new QTableView(this);
    GridPrestaz->setObjectName(QStringLiteral("GridPrestaz"));
    GridPrestaz->setModel(TablePrestaz);
    GridPrestaz->setSelectionMode(QAbstractItemView::SingleSelection);
    GridPrestaz->verticalHeader()->setDefaultSectionSize(20);
    // ControlliSolaLettura sets these same triggers again when it leaves read-only mode, so a
    // change here must be repeated there.
    GridPrestaz->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    // Needed for F3 in the expense type column, which eventFilter turns into RiempiTipoSpesa.
    GridPrestaz->installEventFilter(this);
    GridPrestaz->setColumnWidth(TTablePrestaz::TIPOSPESA, 70);
    GridPrestaz->setColumnWidth(TTablePrestaz::DESCRIZIONE1, 220);
    v->addWidget(GridPrestaz, 1);
    PersonalizzaGridPrestaz(GridPrestaz);

    TimerPercentuale = TimerDigitazione(this, QStringLiteral("TimerPercentuale"));

    collegaTabella();

    const std::pair<QLineEdit *, int> legami[] = {
        {EditDescrizione1, TTablePrestaz::DESCRIZIONE1},   {EditDescrizione2, TTablePrestaz::DESCRIZIONE2},
        {EditDescrBreve, TTablePrestaz::DESCRIZIONEBREVE}, {EditPrezzo, TTablePrestaz::PREZZOUNITARIO},
        {EditPercentuale, TTablePrestaz::PERCENTUALE},     {EditPunteggio, TTablePrestaz::PUNTEGGIO}};
    // textEdited fires for the operator's typing but not for setText, so mostraRiga can fill the
    // fields without writing the values back into the list.
    for (const auto &[e, campo] : legami)
        Collega(e, &QLineEdit::textEdited, this, [this, campo = campo](const QString &t) { campoDigitato(campo, t); });
    // a change of the shown price, percentage or score hides the net until the pause
    for (QLineEdit *e : {EditPrezzo, EditPercentuale, EditPunteggio})
        connect(e, &QLineEdit::textChanged, this, [this] {
            ButtonCostoNetto->hide();
            EditCostoNetto->hide();
            // Starting a running timer restarts it, so the lookup behind the net waits for the
            // typing to pause. textChanged also fires on setText, so moving to a row with other
            // numbers refreshes the net too.
            TimerPercentuale->start();
        });
    Collega(TimerPercentuale, &QTimer::timeout, this, [this] { TimerPercentualeTimer(); });
    // activated is emitted for the operator's choice only; the setCurrentIndex in mostraRiga does
    // not come back here and change the row.
    Collega(ComboTipoSpesa, &QComboBox::activated, this, [this](int i) {
        const int r = RigaCorrente();
        if (r < 0 || solaLettura_)
            return;
        // Item 0 is the empty type added by Inizializza, and choosing it clears the row's expense
        // type.
        const QString codice = i > 0 ? ComboTipoSpesa->itemText(i) : QString();
        TablePrestaz->Imposta(r, TTablePrestaz::TIPOSPESA, codice);
        mostraTipoSpesa(codice);
    });
    // The connection must follow setModel, because setting a model gives the view a new selection
    // model and a connection to the earlier one would stay silent.
    Collega(GridPrestaz->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &attuale) {
                // a typed text its row cannot take keeps the grid on that row
                if (digitato_ >= 0 && rigaDigitata_ != attuale.row() && !ScriviCampoDigitato()) {
                    const int riga = rigaDigitata_;
                    // Queued because the grid is still in the middle of changing row; moving it
                    // back at once would nest one change inside the other. The row left behind is
                    // not posted in this case.
                    QMetaObject::invokeMethod(
                        this, [this, riga] { VaiARiga(riga); }, Qt::QueuedConnection);
                    return;
                }
                // leaving a row posts it
                const int inModifica = TablePrestaz->RigaInModifica();
                // This runs after the typed number has been written, so the posted row includes it
                // and SourcePrestazBeforePost sees the final price.
                if (inModifica >= 0 && inModifica != attuale.row())
                    TablePrestaz->Post();
                mostraRiga();
            });
    Collega(ButtonCodice, &QPushButton::clicked, this, [this] { CambioCodice(); });
    Collega(ButtonPercentuale, &QPushButton::clicked, this, [this] { CalcoloPercentuale(); });
    Collega(ButtonCostoNetto, &QPushButton::clicked, this, [this] { CostoNetto(); });
}

// The list's rules and the warnings of the values its grid refuses.
void TFrameProfessPrestazEdit::collegaTabella()
{
    // The list calls back into the frame through these functions: one remembers the price before a
    // row changes, one completes the percentage before the row is posted, and the last marks the
    // data as modified and refreshes the fields if the row is the current one.
    TablePrestaz->PrimaDellaModifica = [this](int r) { SourcePrestazBeforeEdit(r); };
    TablePrestaz->PrimaDelPost = [this](int r) { SourcePrestazBeforePost(r); };
    TablePrestaz->DopoModifica = [this](int r) {
        *modificato_ = true;
        if (r == RigaCorrente())
            mostraRiga();
    };
    // a value refused in the grid's editor is told once the editor has closed:
    // a message inside its commit would close it again
    QObject::connect(
        TablePrestaz, &TTablePrestaz::ValoreRifiutato, this,
        Comando(this, [this](int, const QString &motivo) { MessageDlg(motivo, TipoMsg::Warning, mbOK, window()); }),
        Qt::QueuedConnection);
}

// The frame has one transaction, restarted before each database read or save here; the caller then
// opens a GuardiaScrittura on it and confirms when the work is done.
void TFrameProfessPrestazEdit::nuovaTransazione() { RiavviaTransazione(TransazionePrestaz); }

// Reads the fixed price setting and the expense types. Until it has run, the combo has no items
// and the fixed price steps have no setting from here to go by.
void TFrameProfessPrestazEdit::Inizializza()
{
    PrezziFissi = Impostazione::Attiva(tabX(), Chiave::PrezziFissi);
    ComboTipoSpesa->clear();
    // The empty item must come first: the combo's handler and mostraRiga both take index 0 to mean
    // no expense type.
    ComboTipoSpesa->addItem(QString());
    TipiSpesa.clear();
    try {
        nuovaTransazione();
        GuardiaScrittura g(TransazionePrestaz, GuardiaScrittura::Fine::Chiudendo);
        for (const auto &[codice, descrizione] : LeggiTipiSpesa(TransazionePrestaz)) {
            ComboTipoSpesa->addItem(codice);
            TipiSpesa.insert(codice, descrizione);
        }
        g.Conferma();
    } catch (const IBError &e) {
        // without the table the list offers only the empty type
        qWarning().noquote() << "Prestazioni dei professionisti: tipi di spesa non letti:" << e.Messaggio();
    }
}

// Returns -1 when the grid has no current cell or its row is no longer in the list. Callers either
// test for that or, once they know the list is not empty, fall back to row 0.
int TFrameProfessPrestazEdit::RigaCorrente() const
{
    const int r = GridPrestaz->currentIndex().row();
    return r >= 0 && r < TablePrestaz->Righe() ? r : -1;
}

// A row outside the list moves nothing and just refreshes the fields, which lets callers pass -1
// for an empty list. A negative column keeps the grid's current column, or takes the first when
// there is none.
void TFrameProfessPrestazEdit::VaiARiga(int riga, int colonna)
{
    if (riga < 0 || riga >= TablePrestaz->Righe()) {
        mostraRiga();
        return;
    }
    if (colonna < 0)
        colonna = std::max(0, GridPrestaz->currentIndex().column());
    GridPrestaz->setCurrentIndex(TablePrestaz->index(riga, colonna));
    // Called explicitly because currentRowChanged is not emitted when the row stays the same, as
    // when returning to a row whose content has changed.
    mostraRiga();
}

// Maps a list column to its text field. A column without one, such as the expense type shown in
// the combo, gives nullptr, and mostraRiga skips it.
QLineEdit *TFrameProfessPrestazEdit::campoDi(int campo) const
{
    switch (campo) {
    case TTablePrestaz::CODICEPRESTAZIONE: return EditCodice;
    case TTablePrestaz::DESCRIZIONE1: return EditDescrizione1;
    case TTablePrestaz::DESCRIZIONE2: return EditDescrizione2;
    case TTablePrestaz::DESCRIZIONEBREVE: return EditDescrBreve;
    case TTablePrestaz::PREZZOUNITARIO: return EditPrezzo;
    case TTablePrestaz::PERCENTUALE: return EditPercentuale;
    case TTablePrestaz::PUNTEGGIO: return EditPunteggio;
    default: return nullptr;
    }
}

// Copies the current row into the fields. It can run at any moment, even from inside a write to
// the list, so it must leave alone what the operator is typing.
void TFrameProfessPrestazEdit::mostraRiga()
{
    const int r = RigaCorrente();
    for (int campo = 0; campo < TTablePrestaz::NumeroCampi; ++campo) {
        QLineEdit *e = campoDi(campo);
        // Skips the text field whose keystroke is being stored and the number field whose text is
        // not yet written; refreshing either would replace the typed text with the list's value.
        if (!e || campo == inDigitazione_ || campo == digitato_)
            continue;
        const QVariant v = TablePrestaz->Valore(r, campo);
        QString testo;
        if (TTablePrestaz::Decimale(campo))
            // the field being edited shows "0.##", the others ",0.00"
            testo = (campo == TTablePrestaz::PREZZOUNITARIO && NelPrezzo) ? TTablePrestaz::TestoModifica(v)
                                                                          : TTablePrestaz::TestoVisualizzato(v);
        else
            testo = v.toString();
        // setText moves the cursor to the end and clears the selection and undo history, so it is
        // called only when the text really differs.
        if (e->text() != testo)
            e->setText(testo);
    }
    const QString tipo = TablePrestaz->Testo(r, TTablePrestaz::TIPOSPESA);
    // A type that the combo does not offer is shown as the empty item, but the row keeps its code.
    const int i = tipo.isEmpty() ? 0 : ComboTipoSpesa->findText(tipo, Qt::MatchExactly);
    ComboTipoSpesa->setCurrentIndex(i >= 0 ? i : 0);
    mostraTipoSpesa(tipo);
}

void TFrameProfessPrestazEdit::mostraTipoSpesa(const QString &codice)
{
    // An unknown or empty code has no entry in TipiSpesa and gives an empty description.
    LabelDescrTipoSpesa->setText(TipiSpesa.value(codice));
}

void TFrameProfessPrestazEdit::FormattaVisualizzazioneCampi() { mostraRiga(); }

// Takes each keystroke of the bound fields. Descriptions go straight into the list; a number is
// only marked as pending with its row, and ScriviCampoDigitato reads the field's text later.
void TFrameProfessPrestazEdit::campoDigitato(int campo, const QString &testo)
{
    const int r = RigaCorrente();
    if (r < 0 || solaLettura_)
        return;
    if (TTablePrestaz::Decimale(campo)) {
        // a number is written whole when its field is left: the list never
        // holds the part typed so far
        rifiutoDetto_ = false;
        // At most one number is pending at a time, so one left in another field is written before
        // this field takes its place.
        if (digitato_ == campo || !ScriviCampoDigitato())
            return;
        digitato_ = campo;
        rigaDigitata_ = r;
        *modificato_ = true;
        return;
    }
    // Marks the field while the list changes, so that a mostraRiga triggered by the change does
    // not reset the text and cursor under the operator's hands.
    inDigitazione_ = campo;
    TablePrestaz->Imposta(r, campo, testo);
    inDigitazione_ = -1;
}

// Writes the pending number into its row. True means nothing is left pending, whether written,
// dropped or never there; false means the text was refused and stays in its field, and the caller
// must give up its own action.
bool TFrameProfessPrestazEdit::ScriviCampoDigitato()
{
    if (digitato_ < 0)
        return true;
    const int campo = digitato_, r = rigaDigitata_;
    QLineEdit *e = campoDi(campo);
    // The row has gone or the frame has become read-only: the text has nowhere to go, so it is
    // dropped and the caller may proceed.
    if (r < 0 || r >= TablePrestaz->Righe() || solaLettura_) {
        AnnullaCampoDigitato();
        return true;
    }
    // One action can lead here more than once, for example by a focus loss and then a button's own
    // call. The refusal has already been told, so it is repeated only as a result, without a
    // second message.
    if (rifiutoDetto_)
        return false;
    const LetturaNumero l = LeggiNumeroDigitato(e->text(), TTablePrestaz::Regola(campo));
    if (!l.Valida()) {
        // the list keeps its value, the field the text typed
        rifiutoDetto_ = true;
        return RifiutaTesto(e, l.avviso, window());
    }
    // The marks are cleared before the list is changed, so that the refresh which follows the
    // change no longer skips this field and shows the stored value in its usual format.
    digitato_ = -1;
    rigaDigitata_ = -1;
    TablePrestaz->Imposta(r, campo, l.valore);
    return true;
}

// The marks go first, because mostraRiga leaves a pending field untouched; after that it replaces
// the typed text with the list's value.
void TFrameProfessPrestazEdit::AnnullaCampoDigitato()
{
    digitato_ = -1;
    rigaDigitata_ = -1;
    rifiutoDetto_ = false;
    mostraRiga();
}

// Handles the grid's F3 and the life of the three number fields. The order matters: keys come
// first, then the price's entry, then the write on leaving, and last the price's own exit, which
// needs the number already in the list.
bool TFrameProfessPrestazEdit::eventFilter(QObject *o, QEvent *e)
{
    if (o == GridPrestaz && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        if (GridPrestaz->currentIndex().column() == TTablePrestaz::TIPOSPESA) {
            EseguiComando(this, [this] { RiempiTipoSpesa(); });
            return true;
        }
    }
    int campo = -1;
    if (o == EditPrezzo)
        campo = TTablePrestaz::PREZZOUNITARIO;
    else if (o == EditPercentuale)
        campo = TTablePrestaz::PERCENTUALE;
    else if (o == EditPunteggio)
        campo = TTablePrestaz::PUNTEGGIO;
    // ShortcutOverride reaches the focused field before a key is tried as a shortcut, so a refusal
    // is told again also when the key ends up pressing one of the buttons.
    if (campo >= 0 && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride))
        // a new action of the operator: a refusal is said again
        rifiutoDetto_ = false;
    if (campo >= 0 && campo == digitato_ && e->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(e)->key();
        // Enter writes what is typed; Esc gives it up
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            // A refused Enter is consumed here so that it triggers nothing else; after a
            // successful write it goes on to the field as usual.
            bool scritto = true;
            EseguiComando(this, [&] { scritto = ScriviCampoDigitato(); });
            if (!scritto)
                return true;
        } else if (tasto == Qt::Key_Escape) {
            // Esc is consumed only while a number is pending, so it undoes the typing without also
            // reaching the window. With nothing pending it passes through.
            AnnullaCampoDigitato();
            return true;
        }
    }
    if (o == EditPrezzo && e->type() == QEvent::FocusIn) {
        // While this is set, mostraRiga shows the price in its editing format, for example 1000
        // instead of 1.000,00.
        NelPrezzo = true;
        // back on a refused text: it stays as typed, and so does the price remembered
        if (digitato_ != TTablePrestaz::PREZZOUNITARIO) {
            const int r = RigaCorrente();
            if (r >= 0)
                EditPrezzo->setText(
                    TTablePrestaz::TestoModifica(TablePrestaz->Valore(r, TTablePrestaz::PREZZOUNITARIO)));
            // The starting point for UscitaPrezzo, which compares the price against it on leaving
            // to tell whether it has changed.
            PrezzoRicordato = EditPrezzo->text();
        }
    }
    // inUscita_ blocks re-entry: the message for a refused text and the return of the focus can
    // cause further focus losses while this one is still being handled.
    if (campo >= 0 && persoNellaFinestra(e) && !inUscita_) {
        inUscita_ = true;
        // A plain setFocus() from code carries OtherFocusReason, while Tab or a mouse click is a
        // new act of the operator. Only the latter makes an already told refusal be told again.
        if (static_cast<QFocusEvent *>(e)->reason() != Qt::OtherFocusReason)
            rifiutoDetto_ = false;
        bool scritto = true;
        EseguiComando(this, [&] { scritto = ScriviCampoDigitato(); });
        inUscita_ = false;
        // refused, the field keeps the focus: it has not been left
        if (!scritto)
            return QWidget::eventFilter(o, e);
    }
    // A price still pending does not count as left, for example when the operator switches to
    // another window, so NelPrezzo and the remembered price stay as they are.
    if (o == EditPrezzo && e->type() == QEvent::FocusOut && NelPrezzo && digitato_ != TTablePrestaz::PREZZOUNITARIO) {
        // Cleared before mostraRiga runs, so that the price goes back to the display format with
        // thousands and two decimals.
        NelPrezzo = false;
        EseguiComando(this, [this] { UscitaPrezzo(); });
        mostraRiga();
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------- fixed prices

std::optional<Importo> TFrameProfessPrestazEdit::nettoPrezzoFisso(const QString &codice)
{
    // Looks up the net of a code in its own short transaction. An empty result means that no fixed
    // price applies, and callers then leave the percentage alone or hide the net.
    nuovaTransazione();
    GuardiaScrittura g(TransazionePrestaz, GuardiaScrittura::Fine::Chiudendo);
    const std::optional<Importo> netto = NettoPrezzoFisso(TransazionePrestaz, codice);
    g.Conferma();
    return netto;
}

// Keeps the price as it was before the row is changed, in the same editing format in which the
// later comparisons read it.
void TFrameProfessPrestazEdit::SourcePrestazBeforeEdit(int riga)
{
    PrezzoRicordato = TTablePrestaz::TestoModifica(TablePrestaz->Valore(riga, TTablePrestaz::PREZZOUNITARIO));
}

// Before a row is posted with a changed price, recomputes its percentage from the net found by
// nettoPrezzoFisso. It works from that looked-up net, whereas UscitaPrezzo works from the net the
// row had at the remembered price.
void TFrameProfessPrestazEdit::SourcePrestazBeforePost(int riga)
{
    if (!PrezziFissi)
        return;
    const QVariant prezzo = TablePrestaz->Valore(riga, TTablePrestaz::PREZZOUNITARIO);
    // An unchanged price keeps the percentage as it is, so one entered by hand is not overwritten.
    if (StessoPrezzo(TTablePrestaz::TestoModifica(prezzo), PrezzoRicordato))
        return;
    const std::optional<Importo> prezzo3 =
        nettoPrezzoFisso(TablePrestaz->Testo(riga, TTablePrestaz::CODICEPRESTAZIONE));
    if (!prezzo3)
        return;
    const Importo p = TablePrestaz->Numero(riga, TTablePrestaz::PREZZOUNITARIO).value_or(Importo());
    // With a price of 100 and a net of 80 the percentage becomes 20, which is the discount that
    // leads from the price to the net.
    TablePrestaz->Imposta(riga, TTablePrestaz::PERCENTUALE, PercentualeSconto(p, *prezzo3, 2));
}

// Runs when the price field is left and adjusts the percentage so that the net amount stays the
// same under the new price. It does nothing unless the current row is being edited and its price
// has really changed.
void TFrameProfessPrestazEdit::UscitaPrezzo()
{
    const int r = RigaCorrente();
    // the price the list holds: what was typed, once written
    const QString prezzo = TTablePrestaz::TestoModifica(TablePrestaz->Valore(r, TTablePrestaz::PREZZOUNITARIO));
    if (!PrezziFissi || r < 0 || TablePrestaz->RigaInModifica() != r || StessoPrezzo(prezzo, PrezzoRicordato))
        return;
    // The looked-up amount is not used here; the call only establishes that the code has a fixed
    // price.
    if (!nettoPrezzoFisso(TablePrestaz->Testo(r, TTablePrestaz::CODICEPRESTAZIONE)))
        return;
    // the professional keeps the net he had at the remembered price
    const Importo ricordato = Importo::DaTesto(PrezzoRicordato).value_or(Importo());
    const Importo percentuale = TablePrestaz->Numero(r, TTablePrestaz::PERCENTUALE).value_or(Importo());
    // Remembered price 100 with percentage 20 gives a net of 80; a new price of 160 then needs a
    // percentage of 50. The net keeps the full decimals of Importo and only the percentage is
    // rounded to two, so rounding does not build up. A remembered price below one cent gives no
    // net, and the percentage becomes zero.
    const Importo netto =
        ricordato < UnCentesimo
            ? Importo()
            : PercentualeArrotondata(ricordato, Importo::DaInteri(100) - percentuale, Importo::Decimali);
    const Importo nuovo = TablePrestaz->Numero(r, TTablePrestaz::PREZZOUNITARIO).value_or(Importo());
    TablePrestaz->Imposta(r, TTablePrestaz::PERCENTUALE,
                          netto < UnCentesimo ? Importo() : PercentualeSconto(nuovo, netto, 2));
}

// Shows or hides the net cost for the current row. It runs when the typing pauses, and CostoNetto
// also calls it directly.
void TFrameProfessPrestazEdit::TimerPercentualeTimer()
{
    TimerPercentuale->stop();
    const int r = RigaCorrente();
    bool mostra = false;
    // The database is asked only when fixed prices are on and a row is current.
    if (PrezziFissi && r >= 0)
        mostra = nettoPrezzoFisso(TablePrestaz->Testo(r, TTablePrestaz::CODICEPRESTAZIONE)).has_value();
    if (mostra) {
        // the texts shown, typed or formatted with thousands ("1.000,00"); a
        // text the list cannot take has no net cost
        const LetturaNumero prezzo =
            LeggiNumeroDigitato(EditPrezzo->text(), TTablePrestaz::Regola(TTablePrestaz::PREZZOUNITARIO));
        const LetturaNumero percentuale =
            LeggiNumeroDigitato(EditPercentuale->text(), TTablePrestaz::Regola(TTablePrestaz::PERCENTUALE));
        // Both texts must be valid; an empty one that the rule accepts counts as zero. A price of
        // 1.000,00 with percentage 20 shows a net of 800. EditCostoNetto is not among the fields
        // that restart the timer, so filling it does not start another round.
        mostra = prezzo.Valida() && percentuale.Valida();
        if (mostra)
            EditCostoNetto->setText(
                TestoBreve(PercentualeArrotondata(prezzo.valore.value_or(Importo()),
                                                  Importo::DaInteri(100) - percentuale.valore.value_or(Importo()), 2)));
    }
    ButtonCostoNetto->setVisible(mostra);
    EditCostoNetto->setVisible(mostra);
}

// ---------------------------------------------------------------- loading and saving

bool TFrameProfessPrestazEdit::CaricaPrestazioni(const QString &codice)
{
    // A number still pending belongs to the rows about to be replaced, so it is forgotten rather
    // than written.
    digitato_ = rigaDigitata_ = -1;
    rifiutoDetto_ = false;
    // Remembered so that AnnullaModifiche can load the same list again.
    CodiceCaricato = codice;
    TablePrestaz->Svuota();
    EditCodiceProf->setText(codice);
    // The rows are collected here and handed to the list only after the read has been confirmed,
    // so a failed read leaves the list empty and not half filled.
    std::vector<TTablePrestaz::Riga> righe;
    try {
        nuovaTransazione();
        GuardiaScrittura g(TransazionePrestaz, GuardiaScrittura::Fine::Chiudendo);
        // no such professional: an empty heading
        const DatiProfessionista p = Professionista(TransazionePrestaz->DefaultDatabase(), TransazionePrestaz, codice)
                                         .value_or(DatiProfessionista{});
        EditRagSocProf->setText(p.ragioneSociale);
        EditTitoloProf->setText(p.titolo);
        EditSpecialita->setText(p.specialita);
        EditIscrOM->setText(p.iscrizioneOrdine);
        righe = LeggiListino(TransazionePrestaz, codice);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante la lettura delle prestazioni"), TipoMsg::Error, mbOK, this);
        return false;
    }
    // the load is the one insertion that no button asked for
    *inserimento_ = true;
    // Must be taken before the vector is moved into the list, because its content cannot be relied
    // on afterwards.
    const bool vuote = righe.empty();
    TablePrestaz->Carica(std::move(righe));
    *inserimento_ = false;
    *modificato_ = false;
    // An empty list passes -1, which selects nothing and only refreshes the fields.
    VaiARiga(vuote ? -1 : 0, 0);
    return true;
}

// The order is fixed: write the pending number, post the row, which may still recompute its
// percentage, then check all the values and only then save. False means that nothing was
// confirmed. A successful save does not itself reset the modified flag.
bool TFrameProfessPrestazEdit::Memorizza(const QString &codice)
{
    if (!ScriviCampoDigitato())
        return false;
    TablePrestaz->Post();
    // what the fields below the grid let through: a value its column cannot
    // hold is refused as the grid refuses it, on its row and field
    for (int r = 0; r < TablePrestaz->Righe(); ++r)
        for (int campo = 0; campo < TTablePrestaz::NumeroCampi; ++campo)
            if (const auto v = TablePrestaz->Numero(r, campo); v && TTablePrestaz::Decimale(campo))
                if (const QString avviso = TTablePrestaz::FuoriColonna(campo, *v); !avviso.isEmpty()) {
                    // Goes to the offending cell before the message, so that the operator sees
                    // which value is meant.
                    VaiARiga(r, campo);
                    MessageDlg(avviso, TipoMsg::Warning, mbOK, this);
                    return false;
                }
    try {
        nuovaTransazione();
        GuardiaScrittura g(TransazionePrestaz, GuardiaScrittura::Fine::Chiudendo);
        // The list is written under the code passed in, which need not be the one it was loaded
        // with.
        ScriviListino(TransazionePrestaz, codice, *TablePrestaz);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante il salvataggio delle prestazioni"), TipoMsg::Error, mbOK,
                   this);
        return false;
    }
}

// ---------------------------------------------------------------- actions

bool TFrameProfessPrestazEdit::vuota()
{
    // Tells the operator that the list is empty as well as answering, so callers simply return
    // when this is true.
    if (TablePrestaz->Righe() > 0)
        return false;
    Avviso(NessunaPrestazione, this);
    return true;
}

// Adds a row with the insertion flag raised only for the length of the call, so that outside it
// the list keeps refusing rows no command asked for. The new row is the last one and becomes the
// current one.
void TFrameProfessPrestazEdit::aggiungiConConsenso(const TTablePrestaz::Riga &riga)
{
    *inserimento_ = true;
    TablePrestaz->Aggiungi(riga);
    *inserimento_ = false;
    *modificato_ = true;
    VaiARiga(TablePrestaz->Righe() - 1);
}

void TFrameProfessPrestazEdit::NuovaRiga()
{
    if (!ScriviCampoDigitato())
        return;
    QString codice;
    if (!InputQuery(QStringLiteral("Nuova riga"), QStringLiteral("Inserire codice prestazione"), codice, this))
        return;
    // Normalised before the checks, so that the code is compared in the same form in which it will
    // be stored, and a code of blanks alone counts as empty.
    codice = ApostrofoInAcuto(codice.trimmed());
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Attenzione: è necessario specificare un codice prestazione"), this);
        return;
    }
    if (TablePrestaz->TrovaCodice(codice) >= 0) {
        Avviso(CodiceInUso, this);
        return;
    }
    // Posts the row being edited before another is added, while PrezzoRicordato still refers to
    // it.
    TablePrestaz->Post();
    TTablePrestaz::Riga riga;
    riga[TTablePrestaz::CODICEPRESTAZIONE] = codice;
    // The new row has no price yet, so any price entered later differs from this empty text and
    // counts as a change.
    PrezzoRicordato.clear();
    aggiungiConConsenso(riga);
}

// Builds a complete row from the catalogue entry. It returns false and leaves riga untouched when
// the code has no entry.
bool TFrameProfessPrestazEdit::leggiCatalogo(const QString &codice, TTablePrestaz::Riga &riga)
{
    nuovaTransazione();
    GuardiaScrittura g(TransazionePrestaz, GuardiaScrittura::Fine::Chiudendo);
    const std::optional<VoceCatalogo> voce = LeggiVoceCatalogo(TransazionePrestaz, codice);
    g.Conferma();
    if (!voce)
        return false;
    // A missing amount becomes an empty QVariant and not a zero, so the column stays empty.
    auto numero = [](const std::optional<Importo> &v) { return v ? QVariant::fromValue(*v) : QVariant(); };
    riga = {};
    riga[TTablePrestaz::CODICEPRESTAZIONE] = codice;
    riga[TTablePrestaz::DESCRIZIONE1] = voce->descrizione;
    for (int campo : {TTablePrestaz::TIPOSPESA, TTablePrestaz::DESCRIZIONE2, TTablePrestaz::DESCRIZIONEBREVE})
        riga[campo] = QString();
    // The base price wins; prezzo1 is used only when there is no base price.
    const std::optional<Importo> prezzo = voce->prezzoBase ? voce->prezzoBase : voce->prezzo1;
    riga[TTablePrestaz::PREZZOUNITARIO] = numero(prezzo);
    riga[TTablePrestaz::PERCENTUALE] = numero(voce->percentualeStandard);
    riga[TTablePrestaz::PUNTEGGIO] = numero(voce->punteggio);
    // For a fixed price the standard percentage is replaced by the one that brings the price down
    // to prezzo3: price 100 and prezzo3 80 give 20.
    if (PrezziFissi && PrezzoFisso(voce->prezzo2))
        riga[TTablePrestaz::PERCENTUALE] =
            QVariant::fromValue(PercentualeSconto(prezzo.value_or(Importo()), voce->prezzo3, 2));
    return true;
}

void TFrameProfessPrestazEdit::RicerchePrestazioniStandard()
{
    if (!ScriviCampoDigitato())
        return;
    const QString risposta = EseguiRicercaRVM(tabX()->GetNumUser(), this,
                                              RicercaPrestazioniStandard(dataModule()).Testo(), MancanzaLibreria::Taci);
    const QString codice = EstraiElementoW(risposta, 1, QLatin1Char(';'));
    // Without a code in the answer there is nothing to add, and the action ends without a message.
    if (codice.isEmpty())
        return;
    if (TablePrestaz->TrovaCodice(codice) >= 0) {
        Avviso(CodiceInUso, this);
        return;
    }
    TTablePrestaz::Riga riga;
    if (!leggiCatalogo(codice, riga))
        return;
    // Posted only once the catalogue entry has been read, so a code that is not found leaves the
    // current row's edit as it was.
    TablePrestaz->Post();
    aggiungiConConsenso(riga);
    // The price just inserted becomes the remembered one, so posting the row sees no change and
    // keeps the percentage that leggiCatalogo worked out.
    PrezzoRicordato = TTablePrestaz::TestoModifica(riga[TTablePrestaz::PREZZOUNITARIO]);
}

void TFrameProfessPrestazEdit::RiportoGruppoPrestStd()
{
    if (!ScriviCampoDigitato())
        return;
    TRipGrPrForm dialogo(this, rifDataModule_);
    if (ExecModal(&dialogo) != mrOk)
        return;
    TablePrestaz->Post();
    const QStringList codici = dialogo.SceltiInOrdine();
    bool doppi = false;
    for (const QString &codice : codici) {
        // a code the list holds would make the whole save fail: it stays out
        if (TablePrestaz->TrovaCodice(codice) >= 0) {
            doppi = true;
            continue;
        }
        TTablePrestaz::Riga riga;
        // A chosen code without a catalogue entry is passed over, and the rest of the group is
        // still added.
        if (!leggiCatalogo(codice, riga))
            continue;
        aggiungiConConsenso(riga);
        PrezzoRicordato = TTablePrestaz::TestoModifica(riga[TTablePrestaz::PREZZOUNITARIO]);
        // Each row is posted before the next is added, and after PrezzoRicordato holds its own
        // price, so that its percentage is not recomputed.
        TablePrestaz->Post();
    }
    // One notice covers the whole group, however many codes were left out.
    if (doppi)
        Avviso(CodiceInUso, this);
}

void TFrameProfessPrestazEdit::EliminaRiga()
{
    if (vuota())
        return;
    if (!Conferma(QStringLiteral("Eliminare la riga selezionata?"), this))
        return;
    // the row goes: what was typed in it and not yet written goes with it
    digitato_ = rigaDigitata_ = -1;
    TablePrestaz->Post();
    // The list is known to have rows here, so with no current cell the first row is the one
    // deleted.
    const int r = std::max(0, RigaCorrente());
    *eliminazione_ = true;
    TablePrestaz->Elimina(r);
    *eliminazione_ = false;
    *modificato_ = true;
    // The selection stays at the same position, on the row that moved up. Deleting index 2 of
    // three rows goes to index 1, and deleting the only row gives -1, which just refreshes the
    // fields.
    VaiARiga(std::min(r, TablePrestaz->Righe() - 1));
}

void TFrameProfessPrestazEdit::AzzeraTutto()
{
    if (vuota())
        return;
    if (!Conferma(QStringLiteral("Eliminare tutte le prestazioni?"), this))
        return;
    // Cleared first, so that the final mostraRiga also resets the field in which a number was
    // pending.
    digitato_ = rigaDigitata_ = -1;
    TablePrestaz->Svuota();
    *modificato_ = true;
    mostraRiga();
}

// Undoes by reading the list again from the database under the code last loaded; a number typed
// but not yet written is lost with the other changes.
void TFrameProfessPrestazEdit::AnnullaModifiche()
{
    if (!*modificato_) {
        Avviso(QStringLiteral("Nessuna modifica da annullare"), this);
        return;
    }
    if (!Conferma(QStringLiteral("Annullare le modifiche apportate?"), this))
        return;
    CaricaPrestazioni(CodiceCaricato);
    *modificato_ = false;
}

void TFrameProfessPrestazEdit::CambioCodice()
{
    if (!ScriviCampoDigitato())
        return;
    if (vuota())
        return;
    const int r = std::max(0, RigaCorrente());
    QString codice = TablePrestaz->Testo(r, TTablePrestaz::CODICEPRESTAZIONE);
    if (!InputQuery(QStringLiteral("Cambio codice"), QStringLiteral("nuovo codice prestazione"), codice, this))
        return;
    // The same normalisation as in NuovaRiga, so that both ways of entering a code store it in one
    // form.
    codice = ApostrofoInAcuto(codice.trimmed());
    if (TablePrestaz->TrovaCodice(codice) >= 0) {
        Avviso(QStringLiteral("Attenzione: il codice inserito è già in uso"), this);
        return;
    }
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Attenzione: è necessario specificare un codice prestazione"), this);
        return;
    }
    TablePrestaz->Imposta(r, TTablePrestaz::CODICEPRESTAZIONE, codice);
    *modificato_ = true;
}

void TFrameProfessPrestazEdit::CalcoloPercentuale()
{
    if (!ScriviCampoDigitato())
        return;
    if (vuota())
        return;
    // Posting first lets SourcePrestazBeforePost settle the percentage, so the dialog opens on the
    // row's final values.
    TablePrestaz->Post();
    const int r = std::max(0, RigaCorrente());
    TCalcPrProForm calcolo(this, TablePrestaz->Numero(r, TTablePrestaz::PREZZOUNITARIO),
                           TablePrestaz->Numero(r, TTablePrestaz::PERCENTUALE));
    if (ExecModal(&calcolo) == mrOk) {
        TablePrestaz->Imposta(r, TTablePrestaz::PREZZOUNITARIO, calcolo.Prezzo());
        TablePrestaz->Imposta(r, TTablePrestaz::PERCENTUALE, calcolo.Percentuale());
    }
    // The focus goes to the percentage whether the dialog was confirmed or cancelled.
    EditPercentuale->setFocus();
}

// Works backwards from the TimerPercentualeTimer display: the operator gives the net, and the
// percentage that produces it is written into the row.
void TFrameProfessPrestazEdit::CostoNetto()
{
    if (!ScriviCampoDigitato())
        return;
    if (vuota())
        return;
    const int r = std::max(0, RigaCorrente());
    QString testo = EditCostoNetto->text();
    if (!InputQuery(QStringLiteral("Lettura costo netto"), QStringLiteral("Inserisci il costo netto"), testo, this))
        return;
    // the net is a share of the price: from nothing to all of it, so that
    // the percentage stays between 100 and 0
    const Importo prezzo = TablePrestaz->Numero(r, TTablePrestaz::PREZZOUNITARIO).value_or(Importo());
    RegolaNumero regola = RegolaNumero::Colonna(QStringLiteral("Costo netto"), 13, 2);
    regola.minimo = Importo();
    // A negative price would put the maximum below the minimum, so the upper limit does not go
    // below zero.
    regola.massimo = std::max(prezzo, Importo());
    regola.vuotoAmmesso = false;
    regola.avvisoNonNumero = QStringLiteral("Attenzione: non è stato specificato un valore valido per il costo netto");
    const LetturaNumero netto = LeggiNumeroDigitato(testo, regola);
    // Text that is not a number is reported at once. A number outside the range is reported only
    // further down, after the price check, because without a price of at least one cent no
    // percentage can be worked out and the command ends silently.
    if (!netto.Valida() && !FormatiLibreria().LeggiNumero(testo.trimmed())) {
        Avviso(netto.avviso, this);
        return;
    }
    if (prezzo < UnCentesimo)
        return;
    if (!netto.Valida()) {
        Avviso(netto.avviso, this);
        return;
    }
    // Dereferencing is possible because the rule does not allow an empty text, so a valid reading
    // has a value. With price 100 and net 80 the percentage becomes 20.
    TablePrestaz->Imposta(r, TTablePrestaz::PERCENTUALE, PercentualeSconto(prezzo, *netto.valore, 2));
    // Called directly so that the net is updated at once; it also stops the timer that the
    // refreshed percentage field may have started.
    TimerPercentualeTimer();
}

// Copies the expense type from the row above into the current one. The first row has none above it
// and is left alone, and a type already present is not overwritten.
void TFrameProfessPrestazEdit::RiempiTipoSpesa()
{
    if (!ScriviCampoDigitato())
        return;
    const int r = RigaCorrente();
    if (solaLettura_ || r <= 0)
        return;
    if (!TablePrestaz->Testo(r, TTablePrestaz::TIPOSPESA).isEmpty()) {
        Avviso(QStringLiteral("Tipo spesa già assegnata per questa prestazione"), this);
        return;
    }
    const QString sopra = TablePrestaz->Testo(r - 1, TTablePrestaz::TIPOSPESA);
    if (sopra.isEmpty()) {
        Avviso(QStringLiteral("Tipo spesa mancante nella riga sopra"), this);
        return;
    }
    TablePrestaz->Imposta(r, TTablePrestaz::TIPOSPESA, sopra);
    // Moving down lets the operator press F3 again and again to fill the column, and the change of
    // row posts the row just filled. On the last row no such change happens, so it is posted here.
    if (r + 1 < TablePrestaz->Righe())
        VaiARiga(r + 1, TTablePrestaz::TIPOSPESA);
    else
        TablePrestaz->Post();
}

// ---------------------------------------------------------------- states

void TFrameProfessPrestazEdit::AbilitaControlli(bool abilita)
{
    // Covers only the buttons that open a dialog; ControlliSolaLettura handles the fields and
    // their caption buttons itself.
    for (QPushButton *b : {ButtonCodice, ButtonPercentuale, ButtonCostoNetto})
        b->setEnabled(abilita);
}

// Read-only is enforced in several places that must agree: solaLettura_ stops the field handlers,
// the list has its own flag, the widgets are disabled, and the grid loses its edit triggers.
void TFrameProfessPrestazEdit::ControlliSolaLettura(bool solaLettura)
{
    solaLettura_ = solaLettura;
    TablePrestaz->SolaLettura = solaLettura;
    for (QWidget *w : std::initializer_list<QWidget *>{
             EditDescrizione1, EditDescrizione2, EditPrezzo, EditPercentuale, EditPunteggio, EditDescrBreve,
             ComboTipoSpesa, ButtonDescrizione, ButtonPrezzo, ButtonPunteggio, ButtonDescrBreve, ButtonTipoSpesa})
        w->setEnabled(!solaLettura);
    AbilitaControlli(!solaLettura);
    GridPrestaz->setEditTriggers(solaLettura ? QAbstractItemView::NoEditTriggers
                                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                   QAbstractItemView::AnyKeyPressed);
}

} // namespace curavel
