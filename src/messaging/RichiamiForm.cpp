/*
 * Builds and runs the recalls' window: a register over RICHIAMI with browse, edit and search
 * frames, and a separate page for choosing recalls to send. The constructor creates the widgets,
 * connects the buttons and hands the base class a configuration of callbacks for loading,
 * checking, saving and searching. The checks before a save depend on their order, because earlier
 * ones fill fields and the collegamento_ code that later ones read. Look-ups by code restart the
 * reading transaction first, while sending has a transaction of its own. At the end the unit
 * installs the functions through which other windows open the register or add a recall.
 */
#include "messaging/RichiamiForm.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/EditData.h"
#include "foundation/FinestreAgenda.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/RiferimentiClienti.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "messaging/InsRichiamoForm.h"
#include "messaging/LettureMessaggi.h"
#include "messaging/ScrittureRichiami.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

// These are the values stored in TIPOINVIO, in the order of the captions in VociTipo: choosing
// item 2, "Tel.", saves "TELEFONATA". An entry added or moved in one list must be added or moved
// in the other, and in the switch on the send type in controlliEditazione.
const QStringList TRichiamiForm::TipiInvio = {QStringLiteral("SMS"), QStringLiteral("MAIL"),
                                              QStringLiteral("TELEFONATA"), QStringLiteral("LETTERA")};
// The values stored in STATUS, parallel to VociStato. "DA SEGNALARE" is also written out in
// configuraRegistro and "SEGNALATO" in the statements that mark a recall, so a changed spelling
// has to change there too.
const QStringList TRichiamiForm::Stati = {QStringLiteral("DA SEGNALARE"), QStringLiteral("SEGNALATO"),
                                          QStringLiteral("VISITA PRENOTATA"), QStringLiteral("VISITA EFFETTUATA")};

namespace {

const QStringList VociTipo = {QStringLiteral("Sms"), QStringLiteral("Mail"), QStringLiteral("Tel."),
                              QStringLiteral("Lett.")};
// These captions serve two radio groups, the one in the edit frame and the filter on the send
// page.
const QStringList VociStato = {QStringLiteral("Da segnalare"), QStringLiteral("Segnalato"),
                               QStringLiteral("Visita prenotata"), QStringLiteral("Visita effettuata")};
// The selected rows are drawn in the desktop's colour.
const QColor ColoreSelezionato(58, 110, 165);

void errore(const QString &testo, QWidget *parent) { MessageDlg(testo, TipoMsg::Error, mbOK, parent); }

// The height is a ceiling, which keeps a memo from taking the room of the grid or of the other
// fields.
QPlainTextEdit *memo(QWidget *parent, const QString &nome, bool solaLettura, int altezza)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(nome);
    m->setReadOnly(solaLettura);
    m->setMaximumHeight(altezza);
    return m;
}

// A code and its name side by side.
QWidget *affianca(QWidget *parent, QWidget *codice, QWidget *nome)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // The code field is capped at 110 pixels and the name, added with stretch 1, takes the rest of
    // the row.
    codice->setMaximumWidth(110);
    h->addWidget(codice);
    h->addWidget(nome, 1);
    return w;
}

// The send list: every column of RICHIAMI, the selected rows coloured.
class ModelloInvio : public TModelloQuery {
public:
    // The model keeps a pointer to the form's list of selected IDs, not a copy. A changed
    // selection therefore shows at the next repaint without telling the model, and the list must
    // stay alive as long as a view can ask for data.
    ModelloInvio(QObject *parent, const QStringList *selezionati) : TModelloQuery(parent), selezionati_(selezionati) {}
    QVariant data(const QModelIndex &indice, int ruolo) const override
    {
        // the main transaction ended (a refresh): no row until the list opens again
        if (!Query() || !Query()->Active() || indice.row() >= rowCount())
            return {};
        // Roles other than the two colours, the displayed text among them, come from the base
        // model.
        if (ruolo != Qt::BackgroundRole && ruolo != Qt::ForegroundRole)
            return TModelloQuery::data(indice, ruolo);
        // Text and background are both fixed colours, so an unselected row stays black on white
        // whatever the desktop theme.
        if (ruolo == Qt::ForegroundRole)
            return QColor(Qt::black);
        // The column is looked up by name because the list is a SELECT * and its column order
        // depends on the table. Without an ID column no row can be recognised as selected, so the
        // background is white.
        const int id = ColonnaPerNome(QStringLiteral("ID"));
        if (id < 0 || !indice.isValid())
            return QColor(Qt::white);
        const QVariant v = Query()->ValoreRiga(indice.row(), CampoDiColonna(id));
        // This searches the whole list for each cell drawn, a cost that grows with the number of
        // selected recalls.
        return selezionati_->contains(Testo(v)) ? ColoreSelezionato : QColor(Qt::white);
    }

private:
    const QStringList *selezionati_;
};

// A text column kept as typed.
CampoRegistro comeDigitato(QLineEdit *e, const QString &colonna)
{
    // Like the other makers below, this gives three actions on one widget: clear it, fill it from
    // a row, and return the value to store. The lambdas keep the widget's pointer, so the widget
    // has to outlive the configuration that holds them.
    return CampoRegistro{colonna, [e] { e->clear(); },
                         [e, colonna](IBQuery *riga) { e->setText(riga->FieldByName(colonna).AsString()); },
                         [e]() -> QVariant { return TestoONull(e->text()); }};
}

// A radio group stored as one of its values.
CampoRegistro campoRadio(TGruppoRadio *r, const QString &colonna, const QStringList &valori)
{
    // The position in valori links the radio item to the stored text. With TipiInvio, "LETTERA" is
    // found at 3 and selects item 3; an unlisted text gives -1, raised to 0. A group with no item
    // chosen also stores the first value.
    return CampoRegistro{colonna, [r] { r->SetItemIndex(0); },
                         [r, colonna, valori](IBQuery *riga) {
                             // a value outside the list shows as the first item
                             r->SetItemIndex(std::max<int>(0, valori.indexOf(riga->FieldByName(colonna).AsString())));
                         },
                         [r, valori]() -> QVariant { return valori.value(std::max(0, r->ItemIndex())); }};
}

CampoRegistro testoMemo(QPlainTextEdit *m, const QString &colonna)
{
    return CampoRegistro{colonna, [m] { m->clear(); },
                         [m, colonna](IBQuery *riga) { m->setPlainText(riga->FieldByName(colonna).AsString()); },
                         [m]() -> QVariant {
                             const QString t = m->toPlainText();
                             // An empty memo is stored as NULL, not as an empty text.
                             // ApostrofoInAcuto is applied on the way to the database only;
                             // loading shows the column as it is.
                             return t.isEmpty() ? QVariant() : QVariant(ApostrofoInAcuto(t));
                         }};
}

} // namespace

TRichiamiForm::TRichiamiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("RichiamiForm"))
{
    TTabXForm *tx = TabX();
    // as tall as a laptop allows: a recall's fields whole while it is edited
    resize(980, 720);
    QueryRichiami = QueryLista();
    QueryRichiami->setObjectName(QStringLiteral("QueryRichiami"));
    IBDatabase *db = tx->IBDatabase1();
    // read as committed now, the registry's own saves among them
    QueryInviaRichiami = new IBQuery(this, db, TransazioneLista(this, db));
    QueryInviaRichiami->setObjectName(QStringLiteral("QueryInviaRichiami"));
    // Sending gets its own transaction so that ending it does not end the one behind the list on
    // screen. With NoWait, a row held elsewhere is refused at once instead of blocking the window,
    // and BloccaRichiami relies on that refusal to name the recall.
    transazioneInvio_ = new TransazionePropria(this, db);
    // only the rows of this sending are held, and what others committed meanwhile is read
    transazioneInvio_->Params = {OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                                 OpzioneTransazione::NoWait};

    // The order of these calls matters. The send page needs QueryInviaRichiami for its model,
    // collegaComandi uses the buttons and grid made by the frames, and configuraRegistro stores
    // pointers to the edit and search fields, which must have been created by then.
    creaFrameConsultazione();
    creaFrameEditazione();
    creaFrameRicerche();
    creaPaginaInvio();
    collegaComandi();
    leggiServerPosta();
    configuraRegistro();
}

void TRichiamiForm::creaFrameConsultazione()
{
    auto riga1 = [this](const QString &etichetta, const QString &nome, const QString &colonna) {
        return CampoRiga(FrameConsultazione(), CampiConsultazione(), etichetta, nome, colonna);
    };
    riga1(QStringLiteral("Data richiamo"), QStringLiteral("EditDataRichiamo1"), QStringLiteral("DATARICHIAMO"));
    riga1(QStringLiteral("Tipo invio"), QStringLiteral("EditTipoInvio1"), QStringLiteral("TIPOINVIO"));
    riga1(QStringLiteral("Status"), QStringLiteral("EditStatus1"), QStringLiteral("STATUS"));
    riga1(QStringLiteral("Paziente"), QStringLiteral("EditNomeCliente1"), QStringLiteral("NOMECLIENTE"));
    riga1(QStringLiteral("Professionista"), QStringLiteral("EditNomeProfessionista1"),
          QStringLiteral("NOMEPROFESSIONISTA"));
    riga1(QStringLiteral("Prestazione"), QStringLiteral("EditNomePrestazione1"), QStringLiteral("NOMEPRESTAZIONE"));
    riga1(QStringLiteral("Testo suggerito"), QStringLiteral("EditTestoSuggerito1"), QStringLiteral("TESTOSUGGERITO"));
    ButtonRichiamiBrimo =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonRichiamiBrimo"), QStringLiteral("Richiami &Brimo"));
    ButtonInviaRichiami =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonInviaRichiami"), QStringLiteral("In&via richiami"));
    // after Elimina, before Ricerche
    PulsantiConsultazione()->insertWidget(PulsantiConsultazione()->indexOf(PulsanteRegistro(Tasto::Ricerche)),
                                          ButtonRichiamiBrimo);
    // The position is worked out again because the first insertion moved the Ricerche button. If
    // Ricerche was at 4, the first button takes 4, Ricerche becomes 5, and this one takes 5,
    // between the two.
    PulsantiConsultazione()->insertWidget(PulsantiConsultazione()->indexOf(PulsanteRegistro(Tasto::Ricerche)),
                                          ButtonInviaRichiami);
}

void TRichiamiForm::creaFrameEditazione()
{
    QWidget *fe = FrameEditazione();
    auto riga2 = [this, fe](QWidget *didascalia, QWidget *campo) {
        AggiungiRiga(CampiEditazione(), didascalia, campo);
    };
    // The creation and sending dates are shown but do not appear in campiRegistro, so saving the
    // edit frame does not write them. DopoSettaggio fills both.
    EditDataCreazione2 = CampoSolaLettura(fe, QStringLiteral("EditDataCreazione2"));
    riga2(Etichetta(fe, QStringLiteral("LabelDataCreazione2"), QStringLiteral("Data creazione")), EditDataCreazione2);
    EditDataRichiamo2 = new TEditData(fe);
    EditDataRichiamo2->setObjectName(QStringLiteral("EditDataRichiamo2"));
    EditDataRichiamo2->setMaxLength(10);
    riga2(PulsanteDidascalia(fe, QStringLiteral("ButtonDataRichiamo2"), QStringLiteral("Richiamo"), EditDataRichiamo2),
          EditDataRichiamo2);
    EditDataInvio2 = CampoSolaLettura(fe, QStringLiteral("EditDataInvio2"));
    riga2(Etichetta(fe, QStringLiteral("LabelDataInvio2"), QStringLiteral("Data invio")), EditDataInvio2);
    RadioTipoInvio = new TGruppoRadio(QStringLiteral("Tipo invio"), VociTipo, fe, 2);
    RadioTipoInvio->setObjectName(QStringLiteral("RadioTipoInvio"));
    RadioStatus = new TGruppoRadio(QStringLiteral("Status"), VociStato, fe, 2);
    RadioStatus->setObjectName(QStringLiteral("RadioStatus"));
    {
        auto *radio = new QWidget(fe);
        auto *h = new QHBoxLayout(radio);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(RadioTipoInvio);
        h->addWidget(RadioStatus);
        h->addStretch(1);
        // The radio groups carry their own titles, so an empty widget fills the caption column of
        // this row.
        riga2(new QWidget(fe), radio);
    }
    // The length limits recur on the send page and, for the names, in the search frame: 10 for a
    // code, 64 for a person's name, 50 for a service. Keep them equal, or a value accepted in one
    // place could not be typed whole in another.
    EditCodiceProfessionista2 = Campo(fe, QStringLiteral("EditCodiceProfessionista2"), 10);
    EditNomeProfessionista2 = Campo(fe, QStringLiteral("EditNomeProfessionista2"), 64);
    ButtonProfessionista = Pulsante(fe, QStringLiteral("ButtonProfessionista"), QStringLiteral("&1. Professionista"));
    riga2(ButtonProfessionista, affianca(fe, EditCodiceProfessionista2, EditNomeProfessionista2));
    EditCodicePrestazione2 = Campo(fe, QStringLiteral("EditCodicePrestazione2"), 10);
    EditNomePrestazione2 = Campo(fe, QStringLiteral("EditNomePrestazione2"), 50);
    ButtonPrestazione = Pulsante(fe, QStringLiteral("ButtonPrestazione"), QStringLiteral("&2. Prestazione"));
    riga2(ButtonPrestazione, affianca(fe, EditCodicePrestazione2, EditNomePrestazione2));
    EditCodiceCliente2 = Campo(fe, QStringLiteral("EditCodiceCliente2"), 10);
    EditNomeCliente2 = Campo(fe, QStringLiteral("EditNomeCliente2"), 64);
    ButtonPaziente = Pulsante(fe, QStringLiteral("ButtonPaziente"), QStringLiteral("&3. Paziente"));
    riga2(ButtonPaziente, affianca(fe, EditCodiceCliente2, EditNomeCliente2));
    // The field is passed as a reference to the member pointer, because it is created in here and
    // its caption button needs it straight away.
    auto contatto = [&](QLineEdit *&e, const QString &nome, const QString &didascalia, int massimo) {
        e = Campo(fe, nome, massimo);
        // Cutting the first four letters turns "EditCellulare2" into "ButtonCellulare2", so nome
        // has to begin with "Edit".
        riga2(PulsanteDidascalia(fe, "Button" + nome.mid(4), didascalia, e), e);
    };
    contatto(EditCellulare2, QStringLiteral("EditCellulare2"), QStringLiteral("Cellulare"), 15);
    contatto(EditTelefono2, QStringLiteral("EditTelefono2"), QStringLiteral("Telefono"), 15);
    contatto(EditEMail2, QStringLiteral("EditEMail2"), QStringLiteral("E-Mail"), 128);
    MemoTestoSuggerito2 = memo(fe, QStringLiteral("MemoTestoSuggerito2"), false, 80);
    riga2(PulsanteDidascalia(fe, QStringLiteral("ButtonTestoSuggerito2"), QStringLiteral("Testo suggerito"),
                             MemoTestoSuggerito2),
          MemoTestoSuggerito2);
    MemoTestoInviato2 = memo(fe, QStringLiteral("MemoTestoInviato2"), false, 80);
    riga2(PulsanteDidascalia(fe, QStringLiteral("ButtonTestoInviato2"), QStringLiteral("Testo inviato"),
                             MemoTestoInviato2),
          MemoTestoInviato2);
}

void TRichiamiForm::creaFrameRicerche()
{
    // Each date criterion also goes through CriterioConInvio. The text criteria below are made by
    // CampoCriterio instead, which takes a length limit.
    auto data = [this](const QString &etichetta, const QString &nome) {
        auto *e = new TEditData(FrameRicerche());
        e->setObjectName(nome);
        e->setMaxLength(10);
        AggiungiRiga(CampiRicerche(), PulsanteDidascalia(FrameRicerche(), "Didascalia" + nome, etichetta, e), e);
        CriterioConInvio(e);
        return e;
    };
    EditDataCreazione = data(QStringLiteral("Data creaz."), QStringLiteral("EditDataCreazione"));
    EditDataRichiamo = data(QStringLiteral("Data richiamo"), QStringLiteral("EditDataRichiamo"));
    EditDataInvio = data(QStringLiteral("Data invio"), QStringLiteral("EditDataInvio"));
    EditPaziente = CampoCriterio(QStringLiteral("Paziente"), QStringLiteral("EditPaziente"), 64);
    EditProfessionista = CampoCriterio(QStringLiteral("Professionsta"), QStringLiteral("EditProfessionista"), 64);
    EditPrestazione = CampoCriterio(QStringLiteral("Prestazione"), QStringLiteral("EditPrestazione"), 50);
    EditIDLancio = CampoCriterio(QStringLiteral("ID Lancio"), QStringLiteral("EditIDLancio"), 20);
    EditTitoloLancio = CampoCriterio(QStringLiteral("Titolo Lancio"), QStringLiteral("EditTitoloLancio"), 100);
}

// The send page: the filters, the list to select from, the summary of the last sending.
void TRichiamiForm::creaPaginaInvio()
{
    PaginaInvio = new QWidget(Notebook());
    PaginaInvio->setObjectName(QStringLiteral("PaginaInvio"));
    auto *pi = new QVBoxLayout(PaginaInvio);
    pi->addWidget(Etichetta(PaginaInvio, QStringLiteral("LabelInviaRichiami"), QStringLiteral("Invia richiami")));
    FrameRichiamiInvia = new QWidget(PaginaInvio);
    FrameRichiamiInvia->setObjectName(QStringLiteral("FrameRichiamiInvia"));
    pi->addWidget(FrameRichiamiInvia);
    // The frame must already be assigned, since this call uses FrameRichiamiInvia as the parent of
    // everything it creates.
    creaFrameRichiamiInvia();
    pi->addWidget(Etichetta(PaginaInvio, QStringLiteral("LabelDoppioClick"),
                            QStringLiteral("Doppio click o F3 per selezionare/deselezionare")));
    modelloInvio_ = new ModelloInvio(this, &selezionati_);
    // The query is attached while still closed; the model returns no data until it is active.
    modelloInvio_->SetQuery(QueryInviaRichiami);
    GridInviaRichiami = new QTableView(PaginaInvio);
    GridInviaRichiami->setObjectName(QStringLiteral("GridInviaRichiami"));
    GridInviaRichiami->setModel(modelloInvio_);
    // The view's own selection is just the current row. The recalls chosen for sending are the IDs
    // in selezionati_, which the model shows as coloured rows.
    GridInviaRichiami->setSelectionMode(QAbstractItemView::SingleSelection);
    GridInviaRichiami->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridInviaRichiami->verticalHeader()->setDefaultSectionSize(20);
    GridInviaRichiami->setWordWrap(true);
    // Together with word wrap this lets a row grow to show a long suggested text whole, at the
    // price of measuring the contents of the rows.
    GridInviaRichiami->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Needed for F3, which eventFilter recognises by comparing the sender with this grid.
    GridInviaRichiami->installEventFilter(this);
    pi->addWidget(GridInviaRichiami, 1);
    pi->addWidget(Etichetta(PaginaInvio, QStringLiteral("LabelRiepilogo"), QStringLiteral("Riepilogo:")));
    MemoRiepilogo = memo(PaginaInvio, QStringLiteral("MemoRiepilogo"), true, 80);
    pi->addWidget(MemoRiepilogo);
    MemoBuffer = memo(PaginaInvio, QStringLiteral("MemoBuffer"), true, 40);
    pi->addWidget(MemoBuffer);
    // DopoCambioPagina recognises the send page by index 2, so a page inserted before it would
    // break the enabling of its buttons.
    Notebook()->addWidget(PaginaInvio);
}

void TRichiamiForm::creaFrameRichiamiInvia()
{
    QWidget *fi = FrameRichiamiInvia;
    auto *g = new QGridLayout(fi);
    g->setColumnStretch(1, 1);
    auto dataInvio = [fi, g](TEditData *&e, const QString &nome, const QString &didascalia) {
        e = new TEditData(fi);
        e->setObjectName(nome);
        e->setMaxLength(10);
        e->setMaximumWidth(110);
        // The row number is read once, before anything is added: the button makes the layout grow,
        // and asking again would put the field one row lower. Qt counts one row even in an empty
        // layout, so the first pair goes to row 1.
        const int r = g->rowCount();
        g->addWidget(PulsanteDidascalia(fi, "Button" + nome.mid(4), didascalia, e), r, 0);
        g->addWidget(e, r, 1, Qt::AlignLeft);
    };
    dataInvio(EditDataIniRich, QStringLiteral("EditDataIniRich"), QStringLiteral("Inizio rich."));
    dataInvio(EditDataFineRich, QStringLiteral("EditDataFineRich"), QStringLiteral("Fine rich."));
    auto coppia = [fi, g](QPushButton *&b, const QString &nomeB, const QString &testo, QLineEdit *&codice,
                          const QString &nomeC, QLineEdit *&nome, const QString &nomeN, int massimo) {
        b = Pulsante(fi, nomeB, testo);
        codice = Campo(fi, nomeC, 10);
        nome = Campo(fi, nomeN, massimo);
        // As in dataInvio, the number is kept in a variable so that the button and its two fields
        // share one row.
        const int r = g->rowCount();
        g->addWidget(b, r, 0);
        g->addWidget(affianca(fi, codice, nome), r, 1);
    };
    coppia(ButtonProfessionistaInvio, QStringLiteral("ButtonProfessionistaInvio"), QStringLiteral("&1.Professionista"),
           EditCodProfessionista, QStringLiteral("EditCodProfessionista"), EditNomeProfessionista,
           QStringLiteral("EditNomeProfessionista"), 64);
    coppia(ButtonPrestazioneInvio, QStringLiteral("ButtonPrestazioneInvio"), QStringLiteral("&2.Prestazione"),
           EditCodPrestazione, QStringLiteral("EditCodPrestazione"), EditNomePrestazione,
           QStringLiteral("EditNomePrestazione"), 50);
    coppia(ButtonPazienteInvio, QStringLiteral("ButtonPazienteInvio"), QStringLiteral("&3.Paziente"), EditCodPaziente,
           QStringLiteral("EditCodPaziente"), EditNomePaziente, QStringLiteral("EditNomePaziente"), 64);
    RadioStatusInvio = new TGruppoRadio(QStringLiteral("Status"), VociStato, fi, 4);
    RadioStatusInvio->setObjectName(QStringLiteral("RadioStatusInvio"));
    // The page starts on "Da segnalare", the recalls still to be sent.
    RadioStatusInvio->SetItemIndex(0);
    g->addWidget(RadioStatusInvio, g->rowCount(), 0, 1, 2);
    auto *h = new QHBoxLayout;
    ButtonMostra = Pulsante(fi, QStringLiteral("ButtonMostra"), QStringLiteral("&Mostra"));
    ButtonSelTutto = Pulsante(fi, QStringLiteral("ButtonSelTutto"), QStringLiteral("&Sel. Tutto"));
    ButtonDeselTutto = Pulsante(fi, QStringLiteral("ButtonDeselTutto"), QStringLiteral("&Desel. Tutto"));
    ButtonInviaSMS = Pulsante(fi, QStringLiteral("ButtonInviaSMS"), QStringLiteral("&Invia SMS"));
    ButtonInviaEMail = Pulsante(fi, QStringLiteral("ButtonInviaEMail"), QStringLiteral("Invia &E-Mail"));
    ButtonChiudiInvio = Pulsante(fi, QStringLiteral("ButtonChiudiInvio"), QStringLiteral("&Chiudi"));
    for (QPushButton *b :
         {ButtonMostra, ButtonSelTutto, ButtonDeselTutto, ButtonInviaSMS, ButtonInviaEMail, ButtonChiudiInvio})
        h->addWidget(b);
    h->addStretch(1);
    g->addLayout(h, g->rowCount(), 0, 1, 2);
}

// The look-up methods are shared by the edit frame and the send page, and the lambdas decide which
// fields each button reads and fills. When adding a button, pass fields of the same page, or the
// result lands where the operator cannot see it.
void TRichiamiForm::collegaComandi()
{
    Collega(ButtonInviaRichiami, &QPushButton::clicked, this, [this] { InviaRichiami(); });
    Collega(ButtonProfessionista, &QPushButton::clicked, this,
            [this] { RicercaProfessionista(EditCodiceProfessionista2, EditNomeProfessionista2); });
    // The professional's code goes along because the services offered depend on it;
    // RicercaPrestazione refuses to open without one.
    Collega(ButtonPrestazione, &QPushButton::clicked, this,
            [this] { RicercaPrestazione(EditCodiceProfessionista2, EditCodicePrestazione2, EditNomePrestazione2); });
    // With true the look-up also fills the name and the contacts of the edit frame. The send page
    // passes false and receives the name alone.
    Collega(ButtonPaziente, &QPushButton::clicked, this, [this] { RicercaPaziente(EditCodiceCliente2, true); });
    Collega(ButtonProfessionistaInvio, &QPushButton::clicked, this,
            [this] { RicercaProfessionista(EditCodProfessionista, EditNomeProfessionista); });
    Collega(ButtonPrestazioneInvio, &QPushButton::clicked, this,
            [this] { RicercaPrestazione(EditCodProfessionista, EditCodPrestazione, EditNomePrestazione); });
    Collega(ButtonPazienteInvio, &QPushButton::clicked, this, [this] { RicercaPaziente(EditCodPaziente, false); });
    Collega(ButtonMostra, &QPushButton::clicked, this, [this] { MostraRichiami(); });
    Collega(ButtonSelTutto, &QPushButton::clicked, this, [this] { SelezionaTutto(); });
    Collega(ButtonDeselTutto, &QPushButton::clicked, this, [this] { DeselezionaTutto(); });
    Collega(ButtonInviaSMS, &QPushButton::clicked, this, [this] { InvioSMS(); });
    Collega(ButtonInviaEMail, &QPushButton::clicked, this, [this] { InvioEMail(); });
    Collega(ButtonChiudiInvio, &QPushButton::clicked, this, [this] { ChiudiInvio(); });
    Collega(GridInviaRichiami, &QAbstractItemView::doubleClicked, this, &TRichiamiForm::selezionaCliccato);
    // the refresh ended the main transaction, and with it the send list
    Collega(PulsanteRegistro(Tasto::Aggiorna), &QPushButton::clicked, this, [this] { modelloInvio_->Ricarica(); });
}

// The clicked row is made current first, so that a double click ends in the same command as F3.
void TRichiamiForm::selezionaCliccato(const QModelIndex &i)
{
    GridInviaRichiami->setCurrentIndex(i);
    SelezionaCorrente();
}

// The SMTP client, as the settings stand when the window opens.
void TRichiamiForm::leggiServerPosta()
{
    TTabXForm *tx = TabX();
    server_.Host = Impostazione::Testo(tx, Chiave::Smtp).trimmed();
    // A missing setting gives 25, and so does a number that is no port: 0 or 70000 become 25,
    // while 587 is kept.
    server_.Porta = Impostazione::Intero(tx, Chiave::PortaSmtp).value_or(25);
    if (server_.Porta <= 0 || server_.Porta > 65535)
        server_.Porta = 25;
    // User and password are taken as a pair. If the separate authentication login is filled, its
    // own password goes with it, even an empty one; otherwise both come from the mail account, so
    // the two sources are not mixed.
    const QString login = Impostazione::Testo(tx, Chiave::UserNameAuth);
    server_.Utente = login.isEmpty() ? Impostazione::Testo(tx, Chiave::NomeAccount) : login;
    server_.Password =
        login.isEmpty() ? Impostazione::Testo(tx, Chiave::Password) : Impostazione::Testo(tx, Chiave::PasswordAuth);
    server_.Meccanismo = QStringLiteral("LOGIN");
    server_.TLS = ServerPosta::SeOfferta;
}

// The registry: the recall's columns, the checks before a save, the search.
void TRichiamiForm::configuraRegistro()
{
    TDataModuleCuravelF *dm = DataModule();
    TTabXForm *tx = TabX();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione richiami");
    c.Tabella = QStringLiteral("RICHIAMI");
    c.ColonnaChiave = QStringLiteral("ID");
    c.SituazioneForm = dm->Situazioni().FormRichiami;
    c.SituazioneGriglia = dm->Situazioni().RVMGridRichiami;
    // The new ID comes from a database generator. A database error is shown here and an empty
    // string returned in place of a code, except when the server cannot be reached, which is
    // passed on so that it is reported once.
    c.CalcolaCodice = [this, tx] {
        try {
            return tx->ValoreGeneratore(QStringLiteral("IDRICHIAMICOUNTER"));
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            // The text is read from the stored configuration when the error happens, because the
            // local c has been moved away by then.
            errore(Configurazione().ErroreInserimento, this);
            return QString();
        }
    };
    // The right-hand texts are SQL expressions, not plain values: this is why 'SMS' carries its
    // own quotes and CURRENT_DATE is left for the server to evaluate. The type and status match
    // the first item of each radio group.
    c.ValoriRigaChiave = {{QStringLiteral("DATACREAZIONE"), QStringLiteral("CURRENT_DATE")},
                          {QStringLiteral("TIPOINVIO"), QStringLiteral("'SMS'")},
                          {QStringLiteral("STATUS"), QStringLiteral("'DA SEGNALARE'")}};
    c.ErroreInserimento = QStringLiteral("Errore interno di inserimento nuovo record.");
    c.Esiste = [this](const QString &id) { return RigaPresente(id); };
    c.Lock = [dm](const QString &id, bool blocca) { return dm->CheckLock(Blocco::Richiami, {id}, blocca); };
    c.Campi = campiRegistro();
    // The list is ordered and must stay so; see controlliEditazione for what each check leaves to
    // the next.
    c.Controlli = controlliEditazione();
    c.CriteriRicerca = [this](QStringList &sql, QString &sommario) { criteriRicerca(sql, sommario); };
    c.AnnullaCriteri = [this] {
        // The casts give the list one element type: TEditData and QLineEdit pointers could not be
        // deduced together.
        for (QLineEdit *e : {static_cast<QLineEdit *>(EditDataCreazione), static_cast<QLineEdit *>(EditDataRichiamo),
                             static_cast<QLineEdit *>(EditDataInvio), EditPaziente, EditProfessionista, EditPrestazione,
                             EditIDLancio, EditTitoloLancio})
            e->clear();
    };
    c.PulsanteAggiorna = true;
    Configura(std::move(c));
}

std::vector<CampoRegistro> TRichiamiForm::campiRegistro()
{
    return {
        {QStringLiteral("DATARICHIAMO"), [this] { EditDataRichiamo2->clear(); },
         [this](IBQuery *riga) {
             // A NULL date shows as an empty field; any other goes through the library's date
             // format, the same one used to read it back.
             const IBField f = riga->FieldByName(QStringLiteral("DATARICHIAMO"));
             EditDataRichiamo2->setText(f.IsNull() ? QString() : FormatiLibreria().DateToStr(f.AsDate()));
         },
         [this]() -> QVariant {
             // A text that is no date would be stored as NULL. The first two checks in
             // controlliEditazione parse the same trimmed text and refuse it before a save gets
             // that far.
             const auto d = FormatiLibreria().StrToDate(EditDataRichiamo2->text().trimmed());
             return d ? QVariant(*d) : QVariant();
         }},
        campoRadio(RadioTipoInvio, QStringLiteral("TIPOINVIO"), TipiInvio),
        CampoTesto(EditCodiceCliente2, QStringLiteral("CODICECLIENTE")),
        CampoTesto(EditNomeCliente2, QStringLiteral("NOMECLIENTE")),
        CampoTesto(EditCodiceProfessionista2, QStringLiteral("CODICEPROFESSIONISTA")),
        CampoTesto(EditNomeProfessionista2, QStringLiteral("NOMEPROFESSIONISTA")),
        CampoTesto(EditCodicePrestazione2, QStringLiteral("CODICEPRESTAZIONE")),
        CampoTesto(EditNomePrestazione2, QStringLiteral("NOMEPRESTAZIONE")),
        campoRadio(RadioStatus, QStringLiteral("STATUS"), Stati),
        testoMemo(MemoTestoSuggerito2, QStringLiteral("TESTOSUGGERITO")),
        testoMemo(MemoTestoInviato2, QStringLiteral("TESTOINVIATO")),
        // contacts as typed: they leave the system as they are
        comeDigitato(EditCellulare2, QStringLiteral("NUMCELL")),
        comeDigitato(EditTelefono2, QStringLiteral("NUMTEL")),
        comeDigitato(EditEMail2, QStringLiteral("EMAIL")),
    };
}

// Each check returns true to let the next one run, or the result of a refusal that points to the
// field. Their order carries data: the patient's check fills the contacts that the last check
// requires, and the professional's check sets collegamento_, which the service's check uses.
// Moving either one later would refuse recalls that are complete.
std::vector<ControlloRegistro> TRichiamiForm::controlliEditazione()
{
    return {
        [this] {
            return !EditDataRichiamo2->text().trimmed().isEmpty() ||
                   RifiutaCampo(EditDataRichiamo2, QStringLiteral("Specificare la data richiamo"), this);
        },
        [this] {
            if (FormatiLibreria().StrToDate(EditDataRichiamo2->text().trimmed()))
                return true;
            // the text stays as typed, to be corrected
            return RifiutaTesto(EditDataRichiamo2, QStringLiteral("Specificare una data valida per \"Richiamo\""),
                                this);
        },
        [this] { return CampoRichiesto(EditCodiceCliente2, QStringLiteral("Specificare il paziente"), this); },
        [this] {
            QString ragSoc, cellulare, telefono, email;
            if (!AgganciaCliente(EditCodiceCliente2->text(), ragSoc, cellulare, telefono, email))
                return RifiutaCampo(EditCodiceCliente2, QStringLiteral("Attenzione: paziente non trovato."), this);
            // what the operator left empty comes from the patient
            const std::pair<QLineEdit *, QString> completa[] = {{EditNomeCliente2, ragSoc},
                                                                {EditCellulare2, cellulare},
                                                                {EditTelefono2, telefono},
                                                                {EditEMail2, email}};
            // The values go into the widgets, which campiRegistro reads afterwards, so they are
            // saved with the rest. A mobile number already typed is kept while an empty e-mail is
            // filled in. A field holding just spaces counts as typed.
            for (const auto &[campo, valore] : completa)
                if (campo->text().isEmpty())
                    campo->setText(valore);
            return true;
        },
        [this] { return CampoRichiesto(EditCodiceProfessionista2, QStringLiteral("Specificare il medico"), this); },
        [this] {
            QString descrizione;
            // Besides validating the code, this fills collegamento_ for the service's check. A
            // code that is not found leaves it empty.
            if (!AgganciaProfApp(EditCodiceProfessionista2->text(), descrizione, collegamento_))
                return RifiutaCampo(EditCodiceProfessionista2, QStringLiteral("Attenzione: medico non trovato."), this);
            if (EditNomeProfessionista2->text().isEmpty())
                EditNomeProfessionista2->setText(descrizione);
            return true;
        },
        [this] { return CampoRichiesto(EditCodicePrestazione2, QStringLiteral("Specificare la prestazione"), this); },
        [this] {
            // the services are those of the invoicing professional linked to the agenda's
            QString descrizione;
            // The search uses collegamento_, not the code shown in the professional's field; with
            // an empty link AgganciaPrestaz answers false without reading the database.
            if (!AgganciaPrestaz(EditCodicePrestazione2->text(), collegamento_, descrizione))
                return RifiutaCampo(EditCodicePrestazione2, QStringLiteral("Attenzione: prestazione non trovata."),
                                    this);
            if (EditNomePrestazione2->text().isEmpty())
                EditNomePrestazione2->setText(descrizione);
            return true;
        },
        [this] {
            // The cases follow the order of TipiInvio: SMS needs a mobile number, MAIL an address,
            // TELEFONATA a telephone number. LETTERA, item 3, falls to the default and needs no
            // contact. By now the patient's own contacts have been filled in, so a refusal means
            // neither the operator nor the patient's record gave one.
            switch (RadioTipoInvio->ItemIndex()) {
            case 0: return CampoRichiesto(EditCellulare2, QStringLiteral("Specificare un numero di cellulare."), this);
            case 1: return CampoRichiesto(EditEMail2, QStringLiteral("Specificare un indirizzo mail."), this);
            case 2: return CampoRichiesto(EditTelefono2, QStringLiteral("Specificare un numero di telefono."), this);
            default: return true;
            }
        },
    };
}

void TRichiamiForm::criteriRicerca(QStringList &sql, QString &sommario)
{
    // The day is parsed from the trimmed text, while the text itself goes along as typed for the
    // summary. Text that is no date still arrives, with no day, and is left out by
    // CriteriRicercaRichiami.
    const auto giorno = [](const TEditData *campo) {
        return RicercaRichiami::Giorno{FormatiLibreria().StrToDate(campo->text().trimmed()), campo->text()};
    };
    // The values are matched to the members of RicercaRichiami by position. The three days share
    // one type and the five texts another, so two swapped arguments would compile and search the
    // wrong column.
    CriteriRicercaRichiami({giorno(EditDataCreazione), giorno(EditDataRichiamo), giorno(EditDataInvio),
                            EditPaziente->text(), EditProfessionista->text(), EditPrestazione->text(),
                            EditIDLancio->text(), EditTitoloLancio->text()},
                           sql, sommario);
}

TRichiamiForm::~TRichiamiForm()
{
    // The view is detached from the model, and the model from its query, before the members and
    // child objects are destroyed. The selected IDs are a member and go before the child widgets,
    // so a late request from the grid would otherwise read a destroyed list.
    GridInviaRichiami->setModel(nullptr);
    modelloInvio_->SetQuery(nullptr);
}

void TRichiamiForm::TitoliRichiami(TModelloQuery *modello)
{
    // Titles are matched by column name, so the same table suits any query on RICHIAMI whatever
    // the order of its columns.
    static const TModelloQuery::TitoloCampo titoli[] = {
        {"ID", "Id."},
        {"DATACREAZIONE", "Data creaz."},
        {"DATARICHIAMO", "Data richiamo"},
        {"DATAINVIO", "Data invio"},
        {"TIPOINVIO", "Tipo invio"},
        {"CODICECLIENTE", "Cod. paziente"},
        {"NOMECLIENTE", "Paziente"},
        {"CODICEPROFESSIONISTA", "Cod. prof."},
        {"NOMEPROFESSIONISTA", "Professionista"},
        {"CODICEPRESTAZIONE", "Cod. prest."},
        {"NOMEPRESTAZIONE", "Prestazione"},
        {"STATUS", "Status"},
        {"TESTOSUGGERITO", "Testo suggerito"},
        {"TESTOINVIATO", "Testo inviato"},
        {"NUMCELL", "Cellulare"},
        {"NUMTEL", "Telefono"},
        {"EMAIL", "E-Mail"},
        {"IDLANCIO", "ID Lancio"},
        {"TITOLOLANCIO", "Titolo lancio"},
    };
    modello->ImpostaTitoli(titoli);
}

void TRichiamiForm::DopoApertura() { TitoliRichiami(Griglia()->Modello()); }

void TRichiamiForm::DopoSettaggio(StatoEdit stato)
{
    // The link belongs to the record edited before. It is emptied here and set again by the
    // professional's check at the next save, so a service is not checked against another record's
    // professional.
    collegamento_.clear();
    if (stato == StatoEdit::Inserimento) {
        // This is the workstation's day, for display; the stored creation date is the CURRENT_DATE
        // set by the server when the row is created.
        EditDataCreazione2->setText(FormatiLibreria().DateToStr(QDate::currentDate()));
        EditDataInvio2->clear();
        return;
    }
    auto data = [this](const char *colonna) {
        // Reads the row on which the register's list currently stands, with NULL shown as empty
        // text.
        const IBField f = QueryRichiami->FieldByName(QString::fromLatin1(colonna));
        return f.IsNull() ? QString() : FormatiLibreria().DateToStr(f.AsDate());
    };
    EditDataCreazione2->setText(data("DATACREAZIONE"));
    EditDataInvio2->setText(data("DATAINVIO"));
}

void TRichiamiForm::DopoCambioPagina(int pagina)
{
    // the frame not shown takes no height: the browse frame leaves the grid the room the edit frame needs
    const bool inEdit = FrameEditazioneAperto();
    FrameEditazione()->setSizePolicy(QSizePolicy::Preferred, inEdit ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    FrameConsultazione()->setSizePolicy(QSizePolicy::Preferred, inEdit ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    // The three groups of buttons exclude one another. On page 0 with the edit frame open, the
    // three look-up buttons work while the sending button and those of the send page are off; on
    // page 2 just the send page's own are on. Edit and send buttons share the mnemonics 1, 2 and
    // 3.
    const bool consultazione = pagina == 0 && !FrameEditazioneAperto();
    const bool editazione = pagina == 0 && FrameEditazioneAperto();
    for (QPushButton *b : {ButtonRichiamiBrimo, ButtonInviaRichiami})
        b->setEnabled(consultazione);
    for (QPushButton *b : {ButtonProfessionista, ButtonPrestazione, ButtonPaziente})
        b->setEnabled(editazione);
    for (QPushButton *b : {ButtonMostra, ButtonSelTutto, ButtonDeselTutto, ButtonInviaSMS, ButtonInviaEMail,
                           ButtonChiudiInvio, ButtonProfessionistaInvio, ButtonPrestazioneInvio, ButtonPazienteInvio})
        b->setEnabled(pagina == 2);
    // the send page is no search page
    if (pagina == 2)
        for (Tasto t : {Tasto::AttivaSelez, Tasto::AnnullaSelez, Tasto::Ritorna, Tasto::ChiudiRicerche})
            PulsanteRegistro(t)->setEnabled(false);
}

bool TRichiamiForm::eventFilter(QObject *o, QEvent *e)
{
    // The command runs when the key is released, and returning true keeps that event from the
    // grid. Other keys, and events of other objects, must still reach the base class, which has
    // filters of its own to apply.
    if (o == GridInviaRichiami && e->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        EseguiComando(this, [this] { SelezionaCorrente(); });
        return true;
    }
    return TFormRegistro::eventFilter(o, e);
}

// ---------------------------------------------------------------- look-ups of names

void TRichiamiForm::riavviaLettura()
{
    // a fresh snapshot: what others saved meanwhile is found
    RiavviaTransazione(Transazione2());
}

// Both results are emptied before anything can fail, so after false the caller holds no remains of
// an earlier look-up. For the same reason neither result may be the string passed as codice, which
// would be emptied before being read. An empty code is answered without touching the transaction.
bool TRichiamiForm::AgganciaProfApp(const QString &codice, QString &descrizione, QString &codiceCollegamento)
{
    descrizione.clear();
    codiceCollegamento.clear();
    if (codice.isEmpty())
        return false;
    riavviaLettura();
    // The code gets the ApostrofoInAcuto conversion before the search, as the texts bound by the
    // send filter do.
    const auto p = ProfiloAgenda(TabX()->IBDatabase1(), Transazione2(), ApostrofoInAcuto(codice));
    if (!p)
        return false;
    descrizione = p->descrizione;
    codiceCollegamento = p->codiceCollegamento;
    return true;
}

// Works like AgganciaProfApp, with four results emptied first. True means the patient exists; a
// single contact can still be empty, which is why the last check before a save looks at the field
// itself.
bool TRichiamiForm::AgganciaCliente(const QString &codice, QString &ragSoc, QString &cellulare, QString &telefono,
                                    QString &email)
{
    ragSoc.clear();
    cellulare.clear();
    telefono.clear();
    email.clear();
    if (codice.isEmpty())
        return false;
    riavviaLettura();
    const auto r = LeggiRecapitiCliente(TabX()->IBDatabase1(), Transazione2(), ApostrofoInAcuto(codice));
    if (!r)
        return false;
    ragSoc = r->ragioneSociale;
    cellulare = r->cellulare;
    telefono = r->telefono;
    email = r->email;
    return true;
}

// The parameter codiceProfessionista wants the linked code that AgganciaProfApp returns, not the
// agenda's code typed in the form. Both codes are required, and either one empty gives false with
// no read.
bool TRichiamiForm::AgganciaPrestaz(const QString &codicePrestazione, const QString &codiceProfessionista,
                                    QString &descrizione)
{
    descrizione.clear();
    if (codicePrestazione.isEmpty() || codiceProfessionista.isEmpty())
        return false;
    riavviaLettura();
    const auto d = DescrizionePrestazione(TabX()->IBDatabase1(), Transazione2(), ApostrofoInAcuto(codiceProfessionista),
                                          ApostrofoInAcuto(codicePrestazione));
    if (!d)
        return false;
    descrizione = d->descrizione1;
    return true;
}

// ---------------------------------------------------------------- look-up buttons

void TRichiamiForm::RicercaProfessionista(QLineEdit *codice, QLineEdit *nome)
{
    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PROFAPP");
    r.SituazioneForm = dm->Situazioni().FormRicProfApp;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicProfApp;
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                  {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")}};
    r.FocusIniziale = QStringLiteral("CODICE");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    r.Posiziona = {{QStringLiteral("CODICE"), codice->text()}};
    // The search window answers with one text separated by semicolons; its first element is the
    // code, the sole field asked for in CampiRitorno. An empty answer means nothing was chosen,
    // and the fields stay as they were.
    const QString scelto = EstraiElementoW(EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, r.Testo()), 1, ';');
    if (scelto.isEmpty())
        return;
    codice->setFocus();
    codice->setText(scelto);
    QString descrizione, collegamento;
    // The name is replaced only when the chosen code is found again; otherwise the earlier name
    // remains beside the new code.
    if (AgganciaProfApp(scelto, descrizione, collegamento))
        nome->setText(descrizione);
}

void TRichiamiForm::RicercaPrestazione(QLineEdit *codiceProfessionista, QLineEdit *codice, QLineEdit *nome)
{
    if (!CampoRichiesto(codiceProfessionista, QStringLiteral("E' necessario specificare prima il professionista"),
                        this))
        return;
    QString descrizione, collegamento;
    // The professional is looked up again here, because the operator may have typed the code by
    // hand. This also yields the linked code that restricts the search below.
    if (!AgganciaProfApp(codiceProfessionista->text(), descrizione, collegamento)) {
        RifiutaCampo(codiceProfessionista, QStringLiteral("Specificare un professionista esistente"), this);
        return;
    }
    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PRESTAZ");
    r.SituazioneForm = dm->Situazioni().FormRicPrestaz;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicPrestaz;
    r.CampiRic = {{QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice")},
                  {QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione 1")},
                  {QStringLiteral("DESCRIZIONE2"), QStringLiteral("Descrizione 2")}};
    r.FocusIniziale = QStringLiteral("CODICEPRESTAZIONE");
    r.CampiRitorno = {QStringLiteral("CODICEPRESTAZIONE")};
    // Only the services of the linked professional are offered. The same link is used to read the
    // description afterwards, so a service picked from this list is searched under the
    // professional it was listed for.
    r.FiltroValori = {collegamento};
    r.CampoFiltro = QStringLiteral("CODICEPROFESSIONISTA");
    // Opens the search on the service already entered, if there is one.
    if (!codice->text().isEmpty())
        r.Posiziona = {{QStringLiteral("CODICEPRESTAZIONE"), codice->text()}};
    const QString scelto = EstraiElementoW(EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, r.Testo()), 1, ';');
    if (scelto.isEmpty())
        return;
    codice->setFocus();
    codice->setText(scelto);
    if (AgganciaPrestaz(scelto, collegamento, descrizione))
        nome->setText(descrizione);
}

void TRichiamiForm::RicercaPaziente(QLineEdit *codice, bool tuttiIDati)
{
    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("CLIENTI");
    r.SituazioneForm = dm->Situazioni().FormRicClienti;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicClienti;
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                  {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}};
    // Patients are searched by name, unlike professionals and services, whose search starts on the
    // code.
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    if (!codice->text().isEmpty())
        r.Posiziona = {{QStringLiteral("CODICE"), codice->text()}};
    const QString scelto = EstraiElementoW(EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, r.Testo()), 1, ';');
    if (scelto.isEmpty())
        return;
    codice->setFocus();
    codice->setText(scelto);
    QString ragSoc, cellulare, telefono, email;
    // If the chosen patient cannot be read, the new code stays in its field and the name and
    // contacts are left untouched.
    if (!AgganciaCliente(scelto, ragSoc, cellulare, telefono, email))
        return;
    // In this branch the name goes to the send page's own field whatever codice is, so false is
    // right only together with EditCodPaziente.
    if (!tuttiIDati) {
        EditNomePaziente->setText(ragSoc);
        return;
    }
    // a patient chosen here brings all four, over what was typed
    EditNomeCliente2->setText(ragSoc);
    EditCellulare2->setText(cellulare);
    EditTelefono2->setText(telefono);
    EditEMail2->setText(email);
}

// ---------------------------------------------------------------- starters

void AvviaRichiamiForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    // The starter receives a function that builds the window, not a window, and supplies the data
    // module's pointer when it calls it. The form has no owner widget here.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TRichiamiForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

namespace {

// The agenda's "Richiami": the register on the caller's data module, on the new recall, modal.
void registroRichiami(QWidget *owner, TDataModuleCuravelF **dm, int idRichiamo)
{
    // The form lives on the stack for the length of the modal run and is destroyed on return,
    // before the caller's data module can go. The recall is located before the window is shown.
    TRichiamiForm f(owner, dm);
    f.Localizza(QStringLiteral("ID"), qint64(idRichiamo));
    ExecModal(&f);
}

// The comma expression runs the installer while the program's globals are being set up, before
// main. The order among source files is not defined at that point, so what the installer calls
// must not rely on another file's globals being ready.
[[maybe_unused]] const bool g_apritori = (InstallaApritoriRichiami(), true);

} // namespace

void InstallaApritoriRichiami()
{
    // The accessor returns a reference to a stored function, so a window can open the register by
    // calling it without including this form.
    RegistroRichiami() = registroRichiami;
    InstallaApritoreInserimentoRichiamo();
    // The recall is inserted in the transaction the caller passes, and committing is left to that
    // caller. The answer is true whenever InserisciRichiamo returns, so a failure reaches the
    // caller as an exception, not as false.
    ScritturaRichiamo() = [](IBTransaction *tr, const NuovoRichiamo &r) {
        InserisciRichiamo(tr, r);
        return true;
    };
    // a recall names its patient
    RegistraRiferimentoCliente(
        {QStringLiteral("RICHIAMI"), QStringLiteral("CODICECLIENTE"), QStringLiteral("nei richiami")}, OrdineMessaggi);
}

} // namespace curavel
