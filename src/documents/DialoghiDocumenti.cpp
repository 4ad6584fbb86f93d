/*
 * Small modal dialogs that collect one decision each around a document: its date and number, a
 * classification, a professional, the VAT kind, the payment, the 730 consent and the deletion of a
 * pre-invoice. They write no document data themselves: each closes with a result code and leaves
 * the choice in its widgets or in an accessor for the caller to read. The two dialogs that query
 * the database wait on a typing timer before searching, and clear the old result as soon as the
 * text changes, so a stale result is not shown beside a new code.
 */
#include "documents/DialoghiDocumenti.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "documents/OperazioniTestata.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/Desktop.h"
#include "foundation/EditData.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

const QString AvvisoProfessionistaInesistente = QStringLiteral("Attenzione: il professionista inserito è inesistente");

void Centra(QWidget *w) { CentraSulloSchermo(w, w->parentWidget()); }

bool TastoInvio(QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // accepted.
    const int k = static_cast<QKeyEvent *>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

// A focus lost to another control of the window, not to a message box or
// another window.
bool UscitaDalCampo(QEvent *e)
{
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
    // OtherFocusReason is what setFocus() passes by default, so focus moved by code does not count
    // as leaving the field; Tab and mouse clicks do.
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && motivo != Qt::OtherFocusReason;
}

} // namespace

// ------------------------------------------------------------ date and number

TCambioDataNumDocForm::TCambioDataNumDocForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CambioDataNumDocForm"));
    setWindowTitle(QStringLiteral("Cambio data e numero documento"));
    CaricaIconaCuravel(this);
    EditDataDoc = new TEditData(this);
    EditDataDoc->setObjectName(QStringLiteral("EditDataDoc"));
    EditNumeroDoc = Campo(this, QStringLiteral("EditNumeroDoc"), 12);
    ButtonData = PulsanteDidascalia(this, QStringLiteral("ButtonData"), QStringLiteral("Data"), EditDataDoc);
    ButtonNumero = PulsanteDidascalia(this, QStringLiteral("ButtonNumero"), QStringLiteral("Numero"), EditNumeroDoc);
    auto *griglia = new QGridLayout;
    griglia->addWidget(ButtonData, 0, 0);
    griglia->addWidget(EditDataDoc, 0, 1);
    griglia->addWidget(ButtonNumero, 1, 0);
    griglia->addWidget(EditNumeroDoc, 1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(griglia);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    EditNumeroDoc->installEventFilter(this);
    FinestraFissa(this, false);
    Centra(this);
}

bool TCambioDataNumDocForm::eventFilter(QObject *o, QEvent *e)
{
    // the stored-text convention: a typed apostrophe is kept as the acute accent
    if (o == EditNumeroDoc && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->text() == QLatin1String("'")) {
        // insert() replaces any selected text and works at the cursor, as normal typing does.
        // Returning true then stops the key event, otherwise the apostrophe would be added as
        // well.
        EditNumeroDoc->insert(QString(CarattereAcuto));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TCambioDataNumDocForm::ButtonOkClick()
{
    const QString data = EditDataDoc->text().trimmed();
    // The checks run in screen order and stop at the first failure. An empty date is handled here
    // with its own message, so the validity check that follows sees only text that was really
    // entered.
    if (data.isEmpty()) {
        RifiutaCampo(EditDataDoc, QStringLiteral("Inserire una data"), this);
        return;
    }
    if (!VerificaCampoData(EditDataDoc, {}, this))
        return;
    if (!CampoRichiesto(EditNumeroDoc, QStringLiteral("Inserire un numero"), this))
        return;
    done(mrOk);
}

void TCambioDataNumDocForm::done(int esito)
{
    // QDialog sends Ok, Cancel, Esc and the title bar's close button through done(), so this one
    // test covers them all. The hook receives the result code and can tell a confirmation from a
    // cancellation. When it refuses, the dialog stays open with its fields as typed; with no hook
    // set, closing is always allowed.
    if (ChiusuraConsentita && !ChiusuraConsentita(esito))
        return;
    QDialog::done(esito);
}

// ------------------------------------------------------ classification search

TRClassFTForm::TRClassFTForm(QWidget *owner, const QString &tabella, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule), Tabella(tabella)
{
    setObjectName(QStringLiteral("RClassFTForm"));
    setWindowTitle(QStringLiteral("Ricerca classificazione"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(520, 420);
    TTabXForm *t = TabX();
    // as committed now: an entry may have been registered a moment ago
    QueryClass = new IBQuery(this, t->IBDatabase1(), TransazioneLista(this, t->IBDatabase1()));
    QueryClass->setObjectName(QStringLiteral("QueryClass"));
    ModelloClass = new TModelloQuery(this);
    ModelloClass->SetQuery(QueryClass);

    EditRicerca = Campo(this, QStringLiteral("EditRicerca"), 100);
    GridClass = new QTableView(this);
    GridClass->setObjectName(QStringLiteral("GridClass"));
    GridClass->setModel(ModelloClass);
    GridClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridClass->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridClass->setSelectionMode(QAbstractItemView::SingleSelection);
    GridClass->verticalHeader()->hide();
    GridClass->horizontalHeader()->setStretchLastSection(true);
    ButtonRitorna = Pulsante(this, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    TimerRicerca = TimerDigitazione(this, QStringLiteral("TimerRicerca"));

    auto *v = new QVBoxLayout(this);
    v->addWidget(EditRicerca);
    v->addWidget(GridClass);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonRitorna);
    pulsanti->addWidget(ButtonChiudi);
    v->addLayout(pulsanti);

    // The query is closed at the first keystroke, not when the timer fires. Until the new search
    // has run the grid is empty and Ritorna does nothing, so a row of the previous search cannot
    // be returned for the new text.
    Collega(EditRicerca, &QLineEdit::textChanged, this, [this] {
        QueryClass->Close();
        ModelloClass->Ricarica();
        TimerRicerca->start();
    });
    Collega(TimerRicerca, &QTimer::timeout, this, [this] { Ricerca(); });
    // Keeps the query's current record on the grid's selected row, which is where CodiceScelto
    // reads the code. The selection model belongs to the model set above: setModel creates a new
    // one, so connecting before that call would listen to the wrong object.
    Collega(GridClass->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        if (i.isValid() && QueryClass->Active())
            QueryClass->MoveTo(i.row());
    });
    Collega(ButtonRitorna, &QPushButton::clicked, this, [this] { Ritorna(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Enter anywhere in the window returns
    for (QWidget *w : std::initializer_list<QWidget *>{EditRicerca, GridClass, ButtonRitorna, ButtonChiudi})
        w->installEventFilter(this);
    Centra(this);
    // The first search runs with the field still empty, so the window opens with a list already in
    // it.
    EseguiComando(this, [this] { Ricerca(); });
}

// Runs one search from start to end: stop the timer, close the old result, open the new one,
// refresh the grid and select the first row. Stopping the timer first avoids a second run for the
// same text when the search is started directly.
void TRClassFTForm::Ricerca()
{
    TimerRicerca->stop();
    QueryClass->Close();
    // only the three classifications
    static const QStringList tabelle{QStringLiteral("CLASSFT1"), QStringLiteral("CLASSFT2"),
                                     QStringLiteral("CLASSFT3")};
    if (tabelle.contains(Tabella)) {
        const QString testo = EditRicerca->text();
        // The classification number is the position in the list plus one: CLASSFT2 is at index 1
        // and gives 2. The text is made uppercase and its apostrophes become acute accents, the
        // form in which codes and names are stored; an empty field passes an empty string.
        PreparaRicercaClassificazione(*QueryClass, int(tabelle.indexOf(Tabella)) + 1,
                                      testo.isEmpty() ? QString() : ApostrofoInAcuto(testo.toUpper()));
        QueryClass->Transaction()->Assicura();
        QueryClass->Open();
    }
    // The refresh is outside the test above, so a table name that is not in the list leaves an
    // empty grid and a closed query.
    ModelloClass->Ricarica();
    if (QueryClass->Active() && !QueryClass->IsEmpty()) {
        // Query and grid are placed on the first row together, so pressing Enter right after a
        // search returns that row without touching the grid.
        QueryClass->First();
        GridClass->setCurrentIndex(ModelloClass->index(0, 0));
    }
}

void TRClassFTForm::Ritorna()
{
    // With no row to return the request is ignored and the window stays open, so a result of mrOk
    // means that a record was current.
    if (QueryClass->Active() && !QueryClass->IsEmpty())
        done(mrOk);
}

QString TRClassFTForm::CodiceScelto() const
{
    // Reads the record the query stands on, which is still there after the window has closed,
    // because done() does not close the query. The guard covers a search that found nothing or is
    // still waiting for the timer.
    if (!QueryClass->Active() || QueryClass->IsEmpty())
        return {};
    return QueryClass->FieldByName(QStringLiteral("CODICE")).AsString();
}

bool TRClassFTForm::eventFilter(QObject *o, QEvent *e)
{
    // The key is consumed for each watched widget, ButtonChiudi included, so Enter there also
    // returns the row instead of cancelling. Other events go on to the base class.
    if (TastoInvio(e)) {
        EseguiComando(this, [this] { Ritorna(); });
        return true;
    }
    return TFormCuravel::eventFilter(o, e);
}

// ------------------------------------------------------ professional's choice

TSelPrFtForm::TSelPrFtForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("SelPrFtForm"));
    setWindowTitle(QStringLiteral("Selezione professionista fatture"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TTabXForm *t = TabX();
    // as committed now: the professional may have been registered a moment ago
    QueryAux1 = new IBQuery(this, t->IBDatabase1(), TransazioneLista(this, t->IBDatabase1()));
    QueryAux1->setObjectName(QStringLiteral("QueryAux1"));

    EditCodiceProfessionista = Campo(this, QStringLiteral("EditCodiceProfessionista"), 10);
    ButtonCodiceProfessionista =
        PulsanteDidascalia(this, QStringLiteral("ButtonCodiceProfessionista"), QStringLiteral("Cod. &Profess."));
    StaticRagSoc = new QPlainTextEdit(this);
    StaticRagSoc->setObjectName(QStringLiteral("StaticRagSoc"));
    StaticRagSoc->setReadOnly(true);
    StaticRagSoc->setTabChangesFocus(true);
    StaticRagSoc->setFocusPolicy(Qt::NoFocus);
    StaticRagSoc->setMaximumHeight(50);
    TimerProfessionista = TimerDigitazione(this, QStringLiteral("TimerProfessionista"));

    auto *griglia = new QGridLayout;
    griglia->addWidget(ButtonCodiceProfessionista, 0, 0);
    griglia->addWidget(EditCodiceProfessionista, 0, 1);
    griglia->addWidget(StaticRagSoc, 1, 0, 1, 2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(griglia);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    v->setSizeConstraint(QLayout::SetFixedSize);

    // The name is cleared at once and looked up only when typing pauses, so the name of the
    // previous code never stands beside a new one.
    Collega(EditCodiceProfessionista, &QLineEdit::textChanged, this, [this] {
        StaticRagSoc->clear();
        TimerProfessionista->start();
    });
    Collega(TimerProfessionista, &QTimer::timeout, this, [this] { Decodifica(); });
    Collega(ButtonCodiceProfessionista, &QPushButton::clicked, this, [this] { RicercaProfessionista(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    EditCodiceProfessionista->installEventFilter(this);
    Centra(this);
}

// Shows the name for the typed code, or nothing when the code is empty or unknown. It gives no
// warning: the checks on leaving the field and on Ok do that.
void TSelPrFtForm::Decodifica()
{
    TimerProfessionista->stop();
    StaticRagSoc->clear();
    const QString codice = EditCodiceProfessionista->text();
    if (codice.isEmpty())
        return;
    if (const auto nome = NomeProfessionista(QueryAux1->Database(), QueryAux1->Transaction(), ApostrofoInAcuto(codice)))
        StaticRagSoc->setPlainText(*nome);
}

// A code written into the field by the search raises textChanged like a typed one, so its name is
// decoded by the same timer.
void TSelPrFtForm::RicercaProfessionista() { RicercaProfessionistaInCampo(DataModule(), EditCodiceProfessionista); }

void TSelPrFtForm::ButtonOkClick()
{
    // The order matters: the empty field is refused first, so the existence check runs only on a
    // real code. Each check shows its own message, and the dialog closes only when both pass.
    if (CampoRichiesto(EditCodiceProfessionista,
                       QStringLiteral("Attenzione: è necessario inserire il codice professionista"), this) &&
        CampoEsistente(
            EditCodiceProfessionista,
            [this](const QString &c) { return DataModule()->VerificaEsistenza(Blocco::Profess, {c}); },
            AvvisoProfessionistaInesistente, this))
        done(mrOk);
}

bool TSelPrFtForm::eventFilter(QObject *o, QEvent *e)
{
    // An empty code is let through here, so the operator can move to the search button or to
    // Cancel before choosing; only Ok requires one. The event still reaches the base class, so the
    // field handles its loss of focus normally.
    if (o == EditCodiceProfessionista && UscitaDalCampo(e) && !EditCodiceProfessionista->text().isEmpty()) {
        EseguiComando(this, [this] {
            CampoEsistente(
                EditCodiceProfessionista,
                [this](const QString &c) { return DataModule()->VerificaEsistenza(Blocco::Profess, {c}); },
                AvvisoProfessionistaInesistente, this);
        });
    }
    return TFormCuravel::eventFilter(o, e);
}

// ------------------------------------------------------------ custom document

TPersFattForm::TPersFattForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PersFattForm"));
    setWindowTitle(QStringLiteral("Personalizzazione fattura"));
    CaricaIconaCuravel(this);
    auto *gruppo = new QGroupBox(QStringLiteral(" Tipo IVA "), this);
    gruppo->setObjectName(QStringLiteral("GroupTipoIva"));
    RadioTipoIva = new QButtonGroup(this);
    RadioTipoIva->setObjectName(QStringLiteral("RadioTipoIva"));
    auto *voci = new QVBoxLayout(gruppo);
    // The button ids follow the order of the texts: 0 exempt, 1 single rate, 2 multiple rates.
    // ItemIndex returns these ids, so reordering the texts changes what callers receive.
    int i = 0;
    for (const char *testo : {"Esente IVA", "Aliquota UNICA", "Aliquota MULTIPLA"}) {
        auto *b = new QRadioButton(QString::fromLatin1(testo), gruppo);
        b->setObjectName("RadioTipoIva" + QString::number(i));
        RadioTipoIva->addButton(b, i++);
        voci->addWidget(b);
    }
    // One button is checked from the start, and an exclusive group cannot be emptied by clicking,
    // so ItemIndex does not give the -1 that checkedId returns for no choice.
    RadioTipoIva->button(0)->setChecked(true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(gruppo);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    FinestraFissa(this, false);
    Centra(this);
}

int TPersFattForm::ItemIndex() const { return RadioTipoIva->checkedId(); }

// ------------------------------------------------------------ payment kind

TTipoPagForm::TTipoPagForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TipoPagForm"));
    setWindowTitle(QStringLiteral("Tipo pagamento"));
    CaricaIconaCuravel(this);
    RadioPagamento = new TGruppoRadio(
        QStringLiteral(" Pagamento "),
        {QStringLiteral("Cassa"), QStringLiteral("Elettr."), QStringLiteral("Differito"), QStringLiteral("Altro")},
        this, 4);
    RadioPagamento->setObjectName(QStringLiteral("RadioPagamento"));
    // Set before the Scelta connection is made, so the initial value does not run
    // RadioPagamentoClick.
    RadioPagamento->SetItemIndex(0);
    PanelRifIncasso = new QFrame(this);
    PanelRifIncasso->setObjectName(QStringLiteral("PanelRifIncasso"));
    ComboRifIncasso = new QComboBox(PanelRifIncasso);
    ComboRifIncasso->setObjectName(QStringLiteral("ComboRifIncasso"));
    // A hidden companion of the visible combo: the entry at a given index here is the code for the
    // entry at the same index there. Whoever fills them must add to both in the same order, since
    // only the index links them.
    ComboCodRifIncasso = new QComboBox(this);
    ComboCodRifIncasso->setObjectName(QStringLiteral("ComboCodRifIncasso"));
    ComboCodRifIncasso->hide();
    auto *h = new QHBoxLayout(PanelRifIncasso);
    h->addWidget(new QLabel(QStringLiteral("Rif. per incasso"), PanelRifIncasso));
    h->addWidget(ComboRifIncasso, 1);
    PanelRifIncasso->hide();
    auto *v = new QVBoxLayout(this);
    v->addWidget(RadioPagamento);
    v->addWidget(PanelRifIncasso);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    Collega(RadioPagamento, &TGruppoRadio::Scelta, this, [this] { RadioPagamentoClick(); });
    FinestraFissa(this, false);
    Centra(this);
}

void TTipoPagForm::RadioPagamentoClick()
{
    // Index 3 is "Altro", the last entry of the group, and the only kind for which the reference
    // is shown.
    PanelRifIncasso->setVisible(RifIncassoInUso && RadioPagamento->ItemIndex() == 3);
    // a choice already shown, the document's own included, is never replaced
    if (ComboRifIncasso->currentIndex() >= 0)
        return;
    const QString proposto = ConBollo ? RifIncassoDefaultBollo : RifIncassoDefaultNoBollo;
    if (proposto.isEmpty())
        return;
    // The default is a code, so it is searched among the codes and the index found is applied to
    // the visible combo. If it is not there, findText gives -1 and the combo stays without a
    // choice. This runs for whichever kind is chosen, but RifIncassoScelto returns nothing while
    // the panel is hidden.
    ComboRifIncasso->setCurrentIndex(ComboCodRifIncasso->findText(proposto, Qt::MatchExactly));
}

QString TTipoPagForm::RifIncassoScelto() const
{
    // isHidden() tells whether the panel itself was hidden, while isVisible() would also be false
    // once the dialog has closed, and the choice would be lost for a caller reading it after Ok.
    if (!RifIncassoInUso || PanelRifIncasso->isHidden())
        return {};
    const int i = ComboRifIncasso->currentIndex();
    return i >= 0 ? ComboCodRifIncasso->itemText(i) : QString();
}

// ------------------------------------------------------------ 730 consent

TConsenso730Form::TConsenso730Form(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Consenso730Form"));
    setWindowTitle(QStringLiteral("Consenso 730"));
    CaricaIconaCuravel(this);
    RadioConsenso730 = new TGruppoRadio(
        QStringLiteral(" Consenso trasmissione al Sistema Tessera Sanitaria per precompilazione 730 "),
        {QStringLiteral("Da decidere"), QStringLiteral("Acconsento"), QStringLiteral("Non acconsento")}, this, 3);
    RadioConsenso730->setObjectName(QStringLiteral("RadioConsenso730"));
    // No entry is selected at first, which keeps "not answered" (-1) distinct from "Da decidere",
    // which is index 0.
    RadioConsenso730->SetItemIndex(-1);
    auto *v = new QVBoxLayout(this);
    v->addWidget(RadioConsenso730);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    FinestraFissa(this, false);
    Centra(this);
}

// ------------------------------------------------------------ pre-invoice deletion

TElPreFtForm::TElPreFtForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ElPreFtForm"));
    setWindowTitle(QStringLiteral("Conferma"));
    auto *testo =
        new QLabel(QStringLiteral("Operazione effettuata.\r\n\r\nEliminare la prefattura che è stata riportata "
                                  "e le eventuali prefatture interne collegate?"),
                   this);
    testo->setWordWrap(true);
    RadioEliminaSi = new QRadioButton(QStringLiteral("Si, elimina"), this);
    RadioEliminaSi->setObjectName(QStringLiteral("RadioEliminaSi"));
    RadioEliminaNo = new QRadioButton(QStringLiteral("No, non eliminare"), this);
    RadioEliminaNo->setObjectName(QStringLiteral("RadioEliminaNo"));
    // Deletion is preselected and Ok is the default button, so pressing Enter straight away
    // confirms the deletion.
    RadioEliminaSi->setChecked(true);
    ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("Ok"));
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    auto *v = new QVBoxLayout(this);
    v->addWidget(testo);
    v->addWidget(RadioEliminaSi);
    v->addWidget(RadioEliminaNo);
    v->addWidget(ButtonOk, 0, Qt::AlignHCenter);
    // The operation is already done when this window appears, so there is nothing to cancel: the
    // close button is removed and the answer is read from the radio buttons. The flags are changed
    // before the window is shown, because setWindowFlags hides a visible one.
    setWindowFlags(windowFlags() & ~(Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint));
    Centra(this);
}

// Only an explicit Yes gives true; any other way out of the message counts as a no.
bool ChiediRimozioneBollo(const QString &domanda) { return MessageDlg(domanda, TipoMsg::Warning, mbYesNo) == mrYes; }

} // namespace curavel
