/*
 * Shows one client's appointments in a preview list, prints them, frees them in bulk behind a
 * password, and writes insurance marks and values on the rows picked. EseguiRicerca fills the list
 * from the client, doctor and period fields, and a single preview grid moves between the print
 * page and the insurance page. The picked rows live in Selezione as SELEZ keys, which the model
 * paints and ApplicaModifiche turns into batched updates. The lists are read in a transaction
 * apart from those that write, so after a change the preview has to be read again.
 * RefreshAnteprima does that and puts back the selection and the current row, which a plain search
 * drops.
 */
#include "agenda/StAppPForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "agenda/AppuntamentiAgenda.h"
#include "agenda/AppuntamentiCliente.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/ElAppInBloccoForm.h"
#include "agenda/Infortunistica.h"
#include "agenda/OperazioniAgenda.h"
#include "documents/DecodificheDocumento.h"
#include "foundation/BloccoRiga.h"
#include "foundation/Calendario.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/RVMGrid.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ElenchiClienti.h"
#include "patients/SchedaClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

const char *const TStAppPForm::ChiavePasswordElimina = "PasswordEliminazioneAppInBlocco";

namespace {

// Shared by the insurance actions, which show it before putting any question or dialog when
// Selezione is empty.
const QString NessunoSelezionato = QStringLiteral("Nessun appuntamento selezionato");
const QString Effettuata = QStringLiteral("Operazione effettuata");
// Keys per statement of the insurance page: far below the engine's limits on
// statement size and parameter count, whatever the selection.
constexpr int ChiaviPerIstruzione = 100;

// The key of one agenda row held in SELEZ: sheet|hour|minute|room.
struct ChiaveSelez {
    qint64 idScheda = 0;
    QTime ora;
    int stanza = 0;
};

// Splits a SELEZ key back into its parts, or gives nothing when the text is not a whole key.
// "1520|9|30|2" gives sheet 1520, 09:30 and room 2; "1520|9|30" is refused for having three parts,
// and "1520|25|0|2" because 25:00 is not a time.
std::optional<ChiaveSelez> leggiSelez(const QString &selez)
{
    const QStringList p = selez.split(QLatin1Char('|'));
    if (p.size() != 4)
        return std::nullopt;
    bool a = false, b = false, c = false, d = false;
    ChiaveSelez k;
    k.idScheda = p[0].toLongLong(&a);
    const int h = p[1].toInt(&b), m = p[2].toInt(&c);
    k.stanza = p[3].toInt(&d);
    k.ora = QTime(h, m);
    // A failed conversion leaves 0, which would pass for midnight or room 0, so the four flags are
    // checked as well as the time.
    if (!a || !b || !c || !d || !k.ora.isValid())
        return std::nullopt;
    return k;
}

// The preview as the window paints it: the selected rows on the insurance
// page, the service coloured by the appointment's first mark on the print page.
class TModelloAnteprima : public TModelloQuery {
public:
    TModelloAnteprima(TStAppPForm *form) : TModelloQuery(form), form_(form) {}
    // Answers just the two colour roles itself and leaves the rest to the query model. The
    // background depends on the page shown at that moment, so whoever changes the page or
    // Selezione has to repaint the grid's viewport: the model sends no signal for either.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || (role != Qt::BackgroundRole && role != Qt::ForegroundRole))
            return TModelloQuery::data(index, role);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
        const bool infortunistica = form_->NotebookStAppP->currentIndex() == 1;
        if (infortunistica) {
            // The selection is matched by key and not by row number, so it still falls on the same
            // appointments after the list has been read again in another order.
            const int c = ColonnaPerNome(QStringLiteral("SELEZ"));
            if (c >= 0 && form_->Selezione.contains(valore(index.row(), c)))
                return QApplication::palette().color(QPalette::Highlight);
            return QApplication::palette().color(QPalette::Base);
        }
        if (NomeCampo(index.column()).compare(QLatin1String("PRESTAZIONE"), Qt::CaseInsensitive) == 0) {
            const int c = ColonnaPerNome(QStringLiteral("NOTE"));
            const QString note = c >= 0 ? valore(index.row(), c) : QString();
            // The order of this table decides, not the position of the marks in the note: a note
            // reading "^^ ++" is painted cyan, because "++" is tried before "^^". Moving an entry
            // changes the colour of notes that carry more than one mark.
            static const std::pair<const char *, QColor> segni[] = {{"++", QColor(0, 255, 255)},
                                                                    {"@@", QColor(0, 255, 0)},
                                                                    {"==", QColor(255, 255, 0)},
                                                                    {"%%", QColor(255, 128, 0)},
                                                                    {"^^", QColor(255, 0, 0)}};
            for (const auto &[segno, colore] : segni)
                if (note.contains(QLatin1String(segno)))
                    return colore;
        }
        return QApplication::palette().color(QPalette::Base);
    }

private:
    QString valore(int riga, int colonna) const
    {
        // Calls the base class by name, with the edit role, to get the field's value without
        // passing through the colouring above.
        return TModelloQuery::data(index(riga, colonna), Qt::EditRole).toString();
    }
    TStAppPForm *form_;
};

QLabel *statico(QWidget *parent, const QString &nome)
{
    // The sunken frame and the minimum width keep the box visible while it has no text, as it is
    // until a code is decoded.
    QLabel *l = Etichetta(parent, nome, QString());
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(60);
    return l;
}

} // namespace

// ---------------------------------------------------------------- TApplicaInfortForm

TApplicaInfortForm::TApplicaInfortForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : QDialog(owner)
{
    // The dialog collects the therapy cycle number, the agency's name and its code, and writes
    // nothing itself: applicaInfortunistica reads the fields after the dialog has closed with
    // mrOk.
    setObjectName(QStringLiteral("ApplicaInfortForm"));
    setWindowTitle(QStringLiteral("Applica infortunistica"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    // a number takes every key typed: Ok reads the whole text
    EditNCicloTerapia = Campo(this, QStringLiteral("EditNCicloTerapia"));
    ComboNomeInfortunistica = new QComboBox(this);
    ComboNomeInfortunistica->setObjectName(QStringLiteral("ComboNomeInfortunistica"));
    EditInf = Campo(this, QStringLiteral("EditInf"), 3);
    ButtonNCicloTerapia = PulsanteDidascalia(this, QStringLiteral("ButtonNCicloTerapia"),
                                             QStringLiteral("N° ciclo ter."), EditNCicloTerapia);
    ButtonNomeInfortunistica = PulsanteDidascalia(this, QStringLiteral("ButtonNomeInfortunistica"),
                                                  QStringLiteral("Nome infortunistica"), ComboNomeInfortunistica);
    ButtonInf = PulsanteDidascalia(this, QStringLiteral("ButtonInf"), QStringLiteral("Inf."), EditInf);
    g->addWidget(ButtonNCicloTerapia, 0, 0);
    g->addWidget(EditNCicloTerapia, 1, 0);
    g->addWidget(ButtonNomeInfortunistica, 0, 1);
    g->addWidget(ComboNomeInfortunistica, 1, 1);
    g->addWidget(ButtonInf, 0, 2);
    g->addWidget(EditInf, 1, 2);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Annulla")));
    FinestraFissa(this, true);

    // The combo and CodiciInfortunistica run in parallel, so entry i of one must belong to entry i
    // of the other. Both start with an empty entry: it is what the combo shows at first, and ok()
    // refuses it, which makes the user choose an agency.
    ComboNomeInfortunistica->addItem(QString());
    CodiciInfortunistica << QString();
    TTabXForm *tx = (*rifDataModule)->TabX();
    // curavel-aree: contesto (the context's writes begun for the agencies' combo, where its changes are written)
    tx->IBTransaction1()->Assicura();
    // curavel-aree: contesto (the agencies' combo loaded in the snapshot the window's changes are written in)
    for (const AgenziaInfortunistica &a : AgenzieInfortunistica(tx->IBDatabase1(), tx->IBTransaction1())) {
        // The description and the code are added together to keep the two lists aligned; sorting
        // the combo, or adding to one list alone, would give an agency the code of another.
        ComboNomeInfortunistica->addItem(a.descrizione);
        CodiciInfortunistica << a.codice;
    }
    // The activated signal comes from a choice made by the user, not from code. The code it puts
    // in EditInf can still be overwritten by hand, and the empty entry clears it.
    Collega(ComboNomeInfortunistica, &QComboBox::activated, this,
            [this](int i) { EditInf->setText(CodiciInfortunistica.value(i)); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ok(); });
}

// Lets the dialog close with mrOk only when the cycle is a whole number within 32 bits and an
// agency is chosen. EditInf is not checked, so the code may be left blank.
void TApplicaInfortForm::ok()
{
    // a number, NUMEROCICLOTERAPIA's INTEGER
    RegolaNumero ciclo =
        RegolaNumero::Intero(QStringLiteral("N° ciclo terapia"), INT32_MIN, INT32_MAX)
            .ConAvviso(QStringLiteral("Specificare un valore numerico valido per il N° ciclo terapia"));
    // An empty number must be refused here, because applicaInfortunistica converts the text and
    // uses the result without testing it again.
    ciclo.vuotoAmmesso = false;
    if (!VerificaCampoNumero(EditNCicloTerapia, ciclo, this))
        return;
    if (ComboNomeInfortunistica->currentText().isEmpty()) {
        RifiutaCampo(ComboNomeInfortunistica, QStringLiteral("Indicare il nome di una infortunistica"), this);
        return;
    }
    done(mrOk);
}

// ---------------------------------------------------------------- TStAppPForm

TStAppPForm::TStAppPForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceCliente,
                         const QDate &dataIniziale, const QDate &dataFinale)
    : TFormCuravel(owner, rifDataModule)
{
    // The widgets have to exist before the fields are filled. Setting a text from code does not
    // emit textEdited, so none of the typing timers starts here, and the client is decoded by the
    // explicit call below.
    costruisci();
    EditDataIniziale->setDate(dataIniziale);
    EditDataFinale->setDate(dataFinale);
    EditCodiceCliente->setText(codiceCliente);
    EseguiComando(this, [&] {
        decodificaCliente();
        // The box was ticked before its signal was connected, so abilitaPeriodo has not run yet
        // and the starting state of the period fields is set by hand.
        const bool tutti = CheckTuttiApp->isChecked();
        for (QWidget *w :
             std::initializer_list<QWidget *>{EditDataIniziale, EditDataFinale, ButtonDataIniziale, ButtonDataFinale})
            w->setEnabled(!tutti);
        // The grid gets its project, situation, user and table name before apriClienti opens it
        // for the first time.
        GridClienti->CodiceProgetto = DataModule()->CodiceProgetto;
        GridClienti->Situazione = DataModule()->Situazioni().RVMGridStAppP;
        GridClienti->Utente = TabX()->NumUser();
        GridClienti->NomeTabella = QStringLiteral("CLIENTI");
        GridClienti->TabellaPiccola = true;
        GridClienti->DirectoryBin = TabX()->GetV(ChiaveContesto::BinDir);
        GridClienti->NomeDitta = TabX()->Ditta();
        GridClienti->AbilitaRicerca = false;
        apriClienti();
        EseguiRicerca();
        // The notebook is already on page 0 and so emits no change; the call serves to bring the
        // buttons to the state of that page.
        pagina(0);
        // The way to the insurance page is offered only where the setting is active. The page
        // itself is built in any case, so the rest of the code can rely on its widgets.
        ButtonModoInfortunistica->setVisible(Impostazione::Attiva(TabX(), Chiave::CollInfortunistica));
    });
    ImpostaTitolo(QStringLiteral("Stampa appuntamenti paziente"));
    CaricaPosizione();
}

TStAppPForm::~TStAppPForm()
{
    // A timer running out during destruction would start a lookup on a window being taken apart,
    // so the four are stopped first.
    for (QTimer *t : {TimerRagSoc, TimerCodiceCliente, TimerMedico1, TimerMedico2})
        t->stop();
    // The queries have no Qt parent and are deleted here by hand. The model and the grid are
    // children of the window and outlive this body, so they must let go of the queries before
    // these are deleted.
    SourceAnteprima->SetQuery(nullptr);
    GridClienti->SetSorgenteDati(nullptr);
    delete QueryAnteprima;
    delete QueryClienti;
}

int TStAppPForm::SituazioneForm() const { return DataModule() ? DataModule()->Situazioni().FormStAppP : 0; }

// Builds the window in an order that matters: the queries first, since the grids are tied to them,
// then the two pages, then the preview, which needs the print page's layout, and the signals and
// event filters last, when all the widgets they touch exist.
void TStAppPForm::costruisci()
{
    setObjectName(QStringLiteral("StAppPForm"));
    resize(820, 560);
    TTabXForm *tx = TabX();
    // the lists read in a transaction of their own: what is committed at each
    // opening, the caller's snapshot never ended under it
    TransazionePropria *lista = TransazioneLista(this, tx->IBDatabase1());
    QueryAnteprima = new IBQuery(nullptr, tx->IBDatabase1(), lista);
    QueryAnteprima->setObjectName(QStringLiteral("QueryAnteprima"));
    // the times as the agenda shows them, without seconds
    ImpostaFormatoOra(QueryAnteprima, {QStringLiteral("ORA")});
    // Shares the list transaction with the preview query, so the clients' list and the
    // appointments are both read apart from the transaction that writes.
    QueryClienti = new IBQuery(nullptr, tx->IBDatabase1(), lista);
    QueryClienti->setObjectName(QStringLiteral("QueryClienti"));

    auto *v = new QVBoxLayout(this);
    NotebookStAppP = new QStackedWidget(this);
    NotebookStAppP->setObjectName(QStringLiteral("NotebookStAppP"));
    v->addWidget(NotebookStAppP, 1);

    creaPaginaStampa();
    NotebookStAppP->addWidget(PaginaStampa);
    creaPaginaInfortunistica();
    NotebookStAppP->addWidget(PaginaInfortunistica);
    creaAnteprima();

    TimerRagSoc = TimerDigitazione(this, QStringLiteral("TimerRagSoc"));
    TimerCodiceCliente = TimerDigitazione(this, QStringLiteral("TimerCodiceCliente"));
    TimerMedico1 = TimerDigitazione(this, QStringLiteral("TimerMedico1"));
    TimerMedico2 = TimerDigitazione(this, QStringLiteral("TimerMedico2"));

    // Connected after the pages were added: a stacked widget announces its first page as soon as
    // it gets it, and spostaAnteprima would then run before the preview grid exists.
    collegaSegnali();

    // These three need the raw events: F3 on the preview, and the focus and arrow keys that make
    // the name field and the clients' grid work like a drop-down list.
    GridAnteprima->installEventFilter(this);
    MemoRagSoc->installEventFilter(this);
    GridClienti->installEventFilter(this);
}

// Page "Stampa": the period, the client, the two doctors, the clients' grid,
// the room of the preview and the buttons.
void TStAppPForm::creaPaginaStampa()
{
    PaginaStampa = new QWidget;
    PaginaStampa->setObjectName(QStringLiteral("PaginaStampa"));
    auto *ps = new QVBoxLayout(PaginaStampa);
    auto *g = new QGridLayout;
    ps->addLayout(g);
    EditDataIniziale = new TSelettoreData(PaginaStampa, QStringLiteral("EditDataIniziale"));
    EditDataFinale = new TSelettoreData(PaginaStampa, QStringLiteral("EditDataFinale"));
    ButtonDataIniziale = PulsanteDidascalia(PaginaStampa, QStringLiteral("ButtonDataIniziale"),
                                            QStringLiteral("Data iniziale"), EditDataIniziale);
    ButtonDataFinale = PulsanteDidascalia(PaginaStampa, QStringLiteral("ButtonDataFinale"),
                                          QStringLiteral("Data finale"), EditDataFinale);
    CheckTuttiApp = new QCheckBox(QStringLiteral("Tutti app."), PaginaStampa);
    CheckTuttiApp->setObjectName(QStringLiteral("CheckTuttiApp"));
    // The window starts on all the appointments, so the dates it is opened with are a proposal
    // that counts once the box is unticked.
    CheckTuttiApp->setChecked(true);
    g->addWidget(ButtonDataIniziale, 0, 0);
    g->addWidget(EditDataIniziale, 0, 1);
    g->addWidget(ButtonDataFinale, 0, 2);
    g->addWidget(EditDataFinale, 0, 3);
    g->addWidget(CheckTuttiApp, 0, 4);

    EditCodiceCliente = Campo(PaginaStampa, QStringLiteral("EditCodiceCliente"), 10);
    ButtonCliente = Pulsante(PaginaStampa, QStringLiteral("ButtonCliente"), QStringLiteral("&Cliente"));
    MemoRagSoc = Campo(PaginaStampa, QStringLiteral("MemoRagSoc"), 64);
    g->addWidget(ButtonCliente, 1, 0);
    g->addWidget(EditCodiceCliente, 1, 1);
    g->addWidget(MemoRagSoc, 1, 2, 1, 3);
    StaticIndirizzo = statico(PaginaStampa, QStringLiteral("StaticIndirizzo"));
    StaticCap = statico(PaginaStampa, QStringLiteral("StaticCap"));
    StaticCitta = statico(PaginaStampa, QStringLiteral("StaticCitta"));
    StaticProv = statico(PaginaStampa, QStringLiteral("StaticProv"));
    g->addWidget(StaticIndirizzo, 2, 1, 1, 2);
    g->addWidget(StaticCap, 2, 3);
    g->addWidget(StaticCitta, 3, 1, 1, 2);
    g->addWidget(StaticProv, 3, 3);

    EditMedico1 = Campo(PaginaStampa, QStringLiteral("EditMedico1"), 10);
    EditMedico2 = Campo(PaginaStampa, QStringLiteral("EditMedico2"), 10);
    ButtonMedico1 = Pulsante(PaginaStampa, QStringLiteral("ButtonMedico1"), QStringLiteral("Medico &1"));
    ButtonMedico2 = Pulsante(PaginaStampa, QStringLiteral("ButtonMedico2"), QStringLiteral("Medico &2"));
    StaticDescrizioneMedico1 = statico(PaginaStampa, QStringLiteral("StaticDescrizioneMedico1"));
    StaticDescrizioneMedico2 = statico(PaginaStampa, QStringLiteral("StaticDescrizioneMedico2"));
    g->addWidget(ButtonMedico1, 4, 0);
    g->addWidget(EditMedico1, 4, 1);
    g->addWidget(StaticDescrizioneMedico1, 4, 2, 1, 3);
    g->addWidget(ButtonMedico2, 5, 0);
    g->addWidget(EditMedico2, 5, 1);
    g->addWidget(StaticDescrizioneMedico2, 5, 2, 1, 3);

    GridClienti = new TRVMGrid(PaginaStampa);
    GridClienti->setObjectName(QStringLiteral("GridClienti"));
    GridClienti->SetSorgenteDati(QueryClienti);
    // Hidden until the name field takes the focus; eventFilter shows it and hides it again.
    GridClienti->hide();
    ps->addWidget(GridClienti, 1);

    // An empty layout that marks the preview's place on this page. creaAnteprima puts the grid
    // here and spostaAnteprima brings it back from the insurance page.
    pannelloStampa_ = new QVBoxLayout;
    pannelloStampa_->setObjectName(QStringLiteral("PanelGrigliaStampa"));
    ps->addLayout(pannelloStampa_, 2);

    creaPulsantiStampa(ps);
}

void TStAppPForm::creaPulsantiStampa(QVBoxLayout *ps)
{
    // Read at the moment of printing, where it opens the report for design in place of the
    // preview.
    CheckEditaReport = new QCheckBox(QStringLiteral("Edita report"), PaginaStampa);
    CheckEditaReport->setObjectName(QStringLiteral("CheckEditaReport"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(CheckEditaReport);
    pulsanti->addStretch(1);
    ButtonEseguiRicerca =
        Pulsante(PaginaStampa, QStringLiteral("ButtonEseguiRicerca"), QStringLiteral("Esegui &ricerca"));
    ButtonStampa = Pulsante(PaginaStampa, QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonEliminaApp = Pulsante(PaginaStampa, QStringLiteral("ButtonEliminaApp"), QStringLiteral("&Elimina app."));
    ButtonModoInfortunistica =
        Pulsante(PaginaStampa, QStringLiteral("ButtonModoInfortunistica"), QStringLiteral("&Modo infortunistica"));
    ButtonChiudi = Pulsante(PaginaStampa, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    for (QPushButton *b : {ButtonEseguiRicerca, ButtonStampa, ButtonEliminaApp, ButtonModoInfortunistica, ButtonChiudi})
        pulsanti->addWidget(b);
    ps->addLayout(pulsanti);
}

// Page "Infortunistica": the room of the preview above two rows of buttons.
void TStAppPForm::creaPaginaInfortunistica()
{
    PaginaInfortunistica = new QWidget;
    PaginaInfortunistica->setObjectName(QStringLiteral("PaginaInfortunistica"));
    auto *pi = new QVBoxLayout(PaginaInfortunistica);
    LabelSelezione = Etichetta(PaginaInfortunistica, QStringLiteral("LabelSelezione"),
                               QStringLiteral("F3 o doppio click per selezionare/deselezionare"));
    pi->addWidget(LabelSelezione);
    pannelloInf_ = new QVBoxLayout;
    pi->addLayout(pannelloInf_, 1);
    auto *gi = new QGridLayout;
    pi->addLayout(gi);
    // Creates a button and puts it at row r and column c. From column 1 on, row 0 holds an action
    // and row 1, in the same column, the one that undoes it.
    auto pulsante = [&](const char *nome, const char *testo, int r, int c) {
        QPushButton *b = Pulsante(PaginaInfortunistica, QString::fromLatin1(nome), QString::fromUtf8(testo));
        gi->addWidget(b, r, c);
        return b;
    };
    ButtonIndietro_Infortunistica = pulsante("ButtonIndietro_Infortunistica", "&Indietro", 0, 0);
    ButtonSelez_Infortunistica = pulsante("ButtonSelez_Infortunistica", "Selez. Tutto", 0, 1);
    ButtonDeselez_Infortunistica = pulsante("ButtonDeselez_Infortunistica", "Deselez. Tutto", 1, 1);
    ButtonApplicaInfort_Infortunistica = pulsante("ButtonApplicaInfort_Infortunistica", "Applica infort.", 0, 2);
    ButtonTogliInfort_Infortunistica = pulsante("ButtonTogliInfort_Infortunistica", "Togli infort.", 1, 2);
    ButtonAssegnaValore_Infortunistica = pulsante("ButtonAssegnaValore_Infortunistica", "Assegna valore", 0, 3);
    ButtonTogliValore_Infortunistica = pulsante("ButtonTogliValore_Infortunistica", "Togli valore", 1, 3);
    ButtonSegnaEseguito_Infortunistica = pulsante("ButtonSegnaEseguito_Infortunistica", "Segna eseguito", 0, 4);
    ButtonTogliEseguito_Infortunistica = pulsante("ButtonTogliEseguito_Infortunistica", "Togli eseguito", 1, 4);
    ButtonSegnaFatturato_Infortunistica = pulsante("ButtonSegnaFatturato_Infortunistica", "Segna fatturato", 0, 5);
    ButtonTogliFatturato_Infortunistica = pulsante("ButtonTogliFatturato_Infortunistica", "Togli fatturato", 1, 5);
    ButtonSegnaIncassato_Infortunistica = pulsante("ButtonSegnaIncassato_Infortunistica", "Segna incassato", 0, 6);
    ButtonTogliIncassato_Infortunistica = pulsante("ButtonTogliIncassato_Infortunistica", "Togli incassato", 1, 6);
    ButtonSegnaChiuso_Infortunistica = pulsante("ButtonSegnaChiuso_Infortunistica", "Segna chiuso", 0, 7);
    ButtonTogliChiuso_Infortunistica = pulsante("ButtonTogliChiuso_Infortunistica", "Togli chiuso", 1, 7);
}

// The preview, moved between the pages; it starts on the print page.
void TStAppPForm::creaAnteprima()
{
    GridAnteprima = new QTableView(PaginaStampa);
    GridAnteprima->setObjectName(QStringLiteral("GridAnteprima"));
    GridAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAnteprima->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view's own selection just follows the current row. Picking several appointments goes
    // through Selezione, which the model paints and the view knows nothing about.
    GridAnteprima->setSelectionMode(QAbstractItemView::SingleSelection);
    GridAnteprima->verticalHeader()->setDefaultSectionSize(18);
    SourceAnteprima = new TModelloAnteprima(this);
    SourceAnteprima->SetQuery(QueryAnteprima);
    // readable titles, given again each time the preview is read
    connect(SourceAnteprima, &QAbstractItemModel::modelReset, this, &TStAppPForm::titoliAnteprima);
    GridAnteprima->setModel(SourceAnteprima);
    pannelloStampa_->addWidget(GridAnteprima);
}

// Gives the shown columns their headings by field name, so the order of the fields in the query
// does not matter. It runs at each model reset, as the headings have to be given again after a new
// read.
void TStAppPForm::titoliAnteprima()
{
    const TModelloQuery::TitoloCampo titoli[] = {{"MEDICO", "Medico"}, {"DATA", "Data"},
                                                 {"ORA", "Ora"},       {"PRESTAZIONE", "Prestazione"},
                                                 {"NOTE", "Note"},     {"TIPOTEMPO", "Intervallo"}};
    SourceAnteprima->ImpostaTitoli(titoli);
}

// Adding the grid to one layout takes it out of the other and changes its parent, so one grid,
// with its model and current row, serves both pages. The repaint is needed because the model
// colours the rows by page.
void TStAppPForm::spostaAnteprima(int paginaCorrente)
{
    (paginaCorrente == 0 ? pannelloStampa_ : pannelloInf_)->addWidget(GridAnteprima);
    GridAnteprima->viewport()->update();
}

// Ties the widgets to their handlers. The text fields use textEdited, which comes from the user's
// typing alone, so code that fills a field with setText must decode it, or start its timer, by
// itself.
void TStAppPForm::collegaSegnali()
{
    connect(NotebookStAppP, &QStackedWidget::currentChanged, this, &TStAppPForm::spostaAnteprima);
    Collega(CheckTuttiApp, &QCheckBox::toggled, this, &TStAppPForm::abilitaPeriodo);
    Collega(EditCodiceCliente, &QLineEdit::textEdited, this, &TStAppPForm::codiceClienteDigitato);
    Collega(TimerCodiceCliente, &QTimer::timeout, this, &TStAppPForm::codiceClienteScaduto);
    // Each key starts the timer again, so the clients' list is read once the typing pauses and not
    // at every letter.
    Collega(MemoRagSoc, &QLineEdit::textEdited, this, [this] { TimerRagSoc->start(); });
    Collega(TimerRagSoc, &QTimer::timeout, this, [this] { apriClienti(); });
    Collega(EditMedico1, &QLineEdit::textEdited, this, [this] { medicoDigitato(1); });
    Collega(EditMedico2, &QLineEdit::textEdited, this, [this] { medicoDigitato(2); });
    Collega(TimerMedico1, &QTimer::timeout, this, [this] { decodificaMedico(1); });
    Collega(TimerMedico2, &QTimer::timeout, this, [this] { decodificaMedico(2); });
    Collega(GridClienti, &QTableView::doubleClicked, this, [this] { prendiCliente(); });
    Collega(ButtonCliente, &QPushButton::clicked, this, [this] { ButtonClienteClick(); });
    Collega(ButtonMedico1, &QPushButton::clicked, this, [this] { ButtonMedicoClick(1); });
    Collega(ButtonMedico2, &QPushButton::clicked, this, [this] { ButtonMedicoClick(2); });
    Collega(ButtonEseguiRicerca, &QPushButton::clicked, this, [this] { EseguiRicerca(); });
    Collega(ButtonStampa, &QPushButton::clicked, this, [this] { ButtonStampaClick(); });
    Collega(ButtonEliminaApp, &QPushButton::clicked, this, [this] { ButtonEliminaAppClick(); });
    Collega(ButtonModoInfortunistica, &QPushButton::clicked, this, [this] { pagina(1); });
    Collega(ButtonIndietro_Infortunistica, &QPushButton::clicked, this, [this] { pagina(0); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    // Connected on both pages, since the grid is the same; SelezionaRigaCorrente does nothing on
    // the print page.
    Collega(GridAnteprima, &QTableView::doubleClicked, this, [this] { SelezionaRigaCorrente(); });
    collegaInfortunistica();
}

void TStAppPForm::collegaInfortunistica()
{
    Collega(ButtonSelez_Infortunistica, &QPushButton::clicked, this, &TStAppPForm::selezionaTutto);
    Collega(ButtonDeselez_Infortunistica, &QPushButton::clicked, this, &TStAppPForm::deselezionaTutto);
    Collega(ButtonApplicaInfort_Infortunistica, &QPushButton::clicked, this, [this] { applicaInfortunistica(); });
    Collega(ButtonTogliInfort_Infortunistica, &QPushButton::clicked, this, &TStAppPForm::togliInfortunistica);
    Collega(ButtonAssegnaValore_Infortunistica, &QPushButton::clicked, this, [this] { assegnaValore(); });
    Collega(ButtonTogliValore_Infortunistica, &QPushButton::clicked, this, &TStAppPForm::togliValore);
    // One entry for each pair of buttons that sets or clears a flag column. A further flag takes
    // one more entry, as long as its column can hold 1 or be emptied.
    struct Segno {
        QPushButton *segna, *togli;
        const char *colonna, *domandaSegna, *domandaTogli;
    };
    for (const Segno &s :
         std::initializer_list<Segno>{{ButtonSegnaEseguito_Infortunistica, ButtonTogliEseguito_Infortunistica,
                                       "EFFETTUATA", "Segnare \"eseguito\" negli appuntamenti selezionati?",
                                       "Togliere \"eseguito\" negli appuntamenti selezionati?"},
                                      {ButtonSegnaFatturato_Infortunistica, ButtonTogliFatturato_Infortunistica,
                                       "FATTURATA", "Segnare \"fatturato\" negli appuntamenti selezionati?",
                                       "Togliere \"fatturato\" negli appuntamenti selezionati?"},
                                      {ButtonSegnaIncassato_Infortunistica, ButtonTogliIncassato_Infortunistica,
                                       "INCASSATA", "Segnare \"incassata\" negli appuntamenti selezionati?",
                                       "Togliere \"incassato\" negli appuntamenti selezionati?"},
                                      {ButtonSegnaChiuso_Infortunistica, ButtonTogliChiuso_Infortunistica, "CHIUSA",
                                       "Segnare \"chiusa\" negli appuntamenti selezionati?",
                                       "Togliere \"chiuso\" negli appuntamenti selezionati?"}}) {
        // Copied into strings that the handlers capture by value, since s and the list it belongs
        // to are gone when a button is pressed.
        const QString colonna = QString::fromLatin1(s.colonna);
        const QString domandaSegna = QString::fromUtf8(s.domandaSegna),
                      domandaTogli = QString::fromUtf8(s.domandaTogli);
        // Setting writes 1 and undoing writes an empty value, not 0. For "eseguito" this means
        // EFFETTUATA = 1 in the first case and EFFETTUATA emptied in the second.
        Collega(s.segna, &QPushButton::clicked, this,
                [this, colonna, domandaSegna] { azione(domandaSegna, {colonna}, {1}); });
        Collega(s.togli, &QPushButton::clicked, this,
                [this, colonna, domandaTogli] { azione(domandaTogli, {colonna}, {QVariant()}); });
    }
}

// "Tutti app." leaves the period aside.
void TStAppPForm::abilitaPeriodo(bool tutti)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{EditDataIniziale, EditDataFinale, ButtonDataIniziale, ButtonDataFinale})
        w->setEnabled(!tutti);
}

// The name and address go blank at the first key, so that those of the previous client never stand
// beside a code being typed; decodificaCliente fills them when the timer runs out. Clearing the
// name from code emits no textEdited and so does not reopen the clients' list.
void TStAppPForm::codiceClienteDigitato()
{
    TimerCodiceCliente->stop();
    for (QLabel *l : {StaticIndirizzo, StaticCap, StaticCitta, StaticProv})
        l->clear();
    MemoRagSoc->clear();
    TimerCodiceCliente->start();
}

void TStAppPForm::codiceClienteScaduto()
{
    TimerCodiceCliente->stop();
    decodificaCliente();
}

// The old description is cleared at once, since it no longer belongs to the code in the field, and
// the new one is looked up when the typing pauses.
void TStAppPForm::medicoDigitato(int quale)
{
    (quale == 1 ? StaticDescrizioneMedico1 : StaticDescrizioneMedico2)->clear();
    (quale == 1 ? TimerMedico1 : TimerMedico2)->start();
}

// Replaces the selection with the keys of all the rows of the list. They are taken from the query
// and not from the grid, so rows out of sight are picked too; clearing first keeps a key from
// being there twice.
void TStAppPForm::selezionaTutto()
{
    Selezione.clear();
    if (QueryAnteprima->Active()) {
        const int c = QueryAnteprima->IndiceCampo(QStringLiteral("SELEZ"));
        const int n = QueryAnteprima->RecordCount();
        for (int r = 0; r < n; ++r)
            Selezione << QueryAnteprima->ValoreRiga(r, c).toString();
        // The reload may drop the current row, so the grid is put back on the first one, which F3
        // needs in order to have a row to act on.
        SourceAnteprima->Ricarica();
        if (SourceAnteprima->rowCount() > 0)
            GridAnteprima->setCurrentIndex(SourceAnteprima->index(0, 0));
    }
    // Selezione is a plain list and tells the view nothing when it changes, so the new colours
    // show after this repaint.
    GridAnteprima->viewport()->update();
}

void TStAppPForm::deselezionaTutto()
{
    Selezione.clear();
    GridAnteprima->viewport()->update();
}

// Empties the same three columns that applicaInfortunistica fills. Fields and values are matched
// by position, so both lists must have the same length and order.
void TStAppPForm::togliInfortunistica()
{
    azione(QStringLiteral("Togliere l'infortunistica negli appuntamenti selezionati?"),
           {QStringLiteral("NUMEROCICLOTERAPIA"), QStringLiteral("NOMEINFORTUNISTICA"), QStringLiteral("INF")},
           {QVariant(), QVariant(), QVariant()});
}

void TStAppPForm::togliValore()
{
    azione(QStringLiteral("Togliere il valore negli appuntamenti selezionati?"), {QStringLiteral("VALOREPRESTAZIONE")},
           {QVariant()});
}

// Changing the index moves the preview through currentChanged, which comes only when the page
// really changes. The print page's buttons are enabled just while that page is in front.
void TStAppPForm::pagina(int indice)
{
    NotebookStAppP->setCurrentIndex(indice);
    for (QPushButton *b : {ButtonCliente, ButtonMedico1, ButtonMedico2, ButtonEseguiRicerca, ButtonStampa,
                           ButtonEliminaApp, ButtonModoInfortunistica, ButtonChiudi})
        b->setEnabled(indice == 0);
}

// Makes the name field and the clients' grid act together as a drop-down list: focus opens it, the
// arrows move in it without leaving the field, and Enter takes the client. F3 on the preview
// toggles the current row. Commands run through EseguiComando, since an event filter is not
// covered by the wrapping the connected signals get from Collega.
bool TStAppPForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == GridAnteprima && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        EseguiComando(this, [this] { SelezionaRigaCorrente(); });
        return true;
    }
    if (o == MemoRagSoc) {
        if (e->type() == QEvent::FocusIn) {
            // The list is read again each time the field takes the focus, so it matches the text
            // now in it, including a name put there by decodificaCliente.
            EseguiComando(this, [this] { apriClienti(); });
            GridClienti->show();
        } else if (e->type() == QEvent::FocusOut) {
            // While the focus is leaving, the widget that will receive it does not have it yet.
            // Waiting for the next turn of the event loop lets the test see where it went, and the
            // grid stays open when the focus passes from the field to the grid.
            QTimer::singleShot(0, this, [this] {
                if (!GridClienti->hasFocus() && !MemoRagSoc->hasFocus())
                    GridClienti->hide();
            });
        } else if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            if ((k == Qt::Key_Down || k == Qt::Key_Up) && QueryClienti->Active()) {
                const QModelIndex i = GridClienti->currentIndex();
                // With no current row the start is -1, so Down goes to row 0; Up from row 0 gives
                // -1 and is held at 0, and in a list of 10 Down from row 9 gives 10 and is held at
                // 9. The inner max keeps the upper bound from falling to -1 on an empty list,
                // where std::clamp would have its bounds reversed.
                const int riga = std::clamp((i.isValid() ? i.row() : -1) + (k == Qt::Key_Down ? 1 : -1), 0,
                                            std::max(0, GridClienti->model()->rowCount() - 1));
                if (GridClienti->model()->rowCount() > 0)
                    GridClienti->setCurrentIndex(GridClienti->model()->index(riga, std::max(0, i.column())));
                // The key is kept from the text field, and is taken even when the list is empty.
                return true;
            }
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                EseguiComando(this, [this] { prendiCliente(); });
                return true;
            }
        }
    }
    // The same deferred test for the focus leaving the grid, which stays open if the focus goes
    // back to the name field. The event is not consumed and still reaches the base class.
    if (o == GridClienti && e->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, [this] {
            if (!GridClienti->hasFocus() && !MemoRagSoc->hasFocus())
                GridClienti->hide();
        });
    return TFormCuravel::eventFilter(o, e);
}

void TStAppPForm::closeEvent(QCloseEvent *e)
{
    try {
        // The layout is stored only if the clients' list is open.
        if (QueryClienti->Active())
            GridClienti->SalvaAspettoGriglia();
    } catch (const IBError &e) {
        // the window closes also when its layout cannot be stored
        qWarning().noquote() << "Aspetto della griglia della finestra" << objectName()
                             << "non salvato:" << e.Messaggio();
    }
    // Here e is the close event again: the error of the same name exists only inside the catch.
    TFormCuravel::closeEvent(e);
}

// ---------------------------------------------------------------- client and professionals

void TStAppPForm::decodificaCliente()
{
    // Fills the name and address from the code. An empty or unknown code changes nothing: when the
    // code was typed, codiceClienteDigitato has already blanked the fields, so they stay blank.
    const QString codice = EditCodiceCliente->text().trimmed();
    if (codice.isEmpty())
        return;
    // as committed now: the client card this window was opened from saves in a transaction of its own
    LetturaIsolata lettura(TabX()->IBDatabase1());
    const QStringList c = DecodificaCliente(&lettura.Query(), codice);
    if (c.isEmpty())
        return;
    // The lookup gives its values in a fixed order: name, address, postal code, city, province.
    MemoRagSoc->setText(c[0]);
    StaticIndirizzo->setText(c[1]);
    StaticCap->setText(c[2]);
    StaticCitta->setText(c[3]);
    StaticProv->setText(c[4]);
}

// Looks up the description of doctor 1 or 2. The code gets the same apostrophe conversion as in
// EseguiRicerca, so the description shown is that of the code the list is filtered by. An unknown
// code leaves the label as it is.
void TStAppPForm::decodificaMedico(int quale)
{
    (quale == 1 ? TimerMedico1 : TimerMedico2)->stop();
    const QString codice = (quale == 1 ? EditMedico1 : EditMedico2)->text().trimmed();
    if (codice.isEmpty())
        return;
    // as committed now: a profile the registry has just saved among them
    LetturaIsolata lettura(TabX()->IBDatabase1());
    if (const auto d =
            DescrizioneProfiloAgenda(TabX()->IBDatabase1(), &lettura.Transazione(), ApostrofoInAcuto(codice)))
        (quale == 1 ? StaticDescrizioneMedico1 : StaticDescrizioneMedico2)->setText(*d);
}

// Reads the clients' list again for the text in the name field. The pending timer is stopped first
// so that the same read does not follow a moment later, and the grid is closed before the
// statement of its query is replaced.
void TStAppPForm::apriClienti()
{
    TimerRagSoc->stop();
    GridClienti->Chiudi();
    PreparaElencoClientiPerNominativo(*QueryClienti, MemoRagSoc->text().trimmed());
    // the grid keeps the text for its sorts
    GridClienti->SQLIniziale = QueryClienti->SQL;
    // The list transaction may have ended since the last read, so it is made sure of before the
    // grid opens its query.
    QueryClienti->Transaction()->Assicura();
    GridClienti->Apri();
}

// Takes the client on the current row of the list. The code is set from program code, which emits
// no textEdited, so the timer is started by hand and the name and address arrive through
// codiceClienteScaduto.
void TStAppPForm::prendiCliente()
{
    if (!QueryClienti->Active() || !GridClienti->currentIndex().isValid())
        return;
    const int c = QueryClienti->IndiceCampo(QStringLiteral("CODICE"));
    const QString codice = QueryClienti->ValoreRiga(GridClienti->currentIndex().row(), c).toString();
    // The focus moves before the grid is hidden: Qt passes on the focus of a widget hidden while
    // it has it, and it could land elsewhere.
    EditCodiceCliente->setFocus();
    EditCodiceCliente->setText(codice);
    GridClienti->hide();
    TimerCodiceCliente->start();
}

void TStAppPForm::ButtonClienteClick()
{
    const RichiestaRicercaRVM r = RicercaClienti(DataModule(), EditCodiceCliente->text());
    // The answer may hold several fields divided by semicolons and the code is the first:
    // "125;x;y" gives "125". An empty answer leaves the client as it was.
    const QString risposta =
        EseguiRicercaRVM(TabX()->NumUser(), this, r.Testo()).section(QLatin1Char(';'), 0, 0).trimmed();
    if (risposta.isEmpty())
        return;
    EditCodiceCliente->setFocus();
    EditCodiceCliente->setText(risposta);
    decodificaCliente();
}

// The description is cleared before the lookup because decodificaMedico does not touch the label
// when it finds nothing, and the old one would remain beside the new code.
void TStAppPForm::ButtonMedicoClick(int quale)
{
    QLineEdit *e = quale == 1 ? EditMedico1 : EditMedico2;
    const QString risposta = RicercaProfApp(DataModule(), e->text(), true);
    e->setFocus();
    if (risposta.isEmpty())
        return;
    e->setText(risposta);
    (quale == 1 ? StaticDescrizioneMedico1 : StaticDescrizioneMedico2)->clear();
    decodificaMedico(quale);
}

// ---------------------------------------------------------------- the list

void TStAppPForm::EseguiRicerca()
{
    // the period only where "Tutti app." leaves it enabled
    if (!VerificaDate({EditDataIniziale, EditDataFinale}, this))
        return;
    // A search may bring other appointments, so the selection starts empty; RefreshAnteprima,
    // which must keep it, saves it before calling. Nothing has been touched yet if the dates were
    // refused above.
    Selezione.clear();
    QueryAnteprima->Close();
    // The filter is taken from the fields as they stand now, so a code typed but not yet decoded
    // counts as well. The two dates are passed in any case, together with the flag that says
    // whether all days are wanted.
    FiltroAppuntamentiCliente filtro;
    filtro.cliente = ApostrofoInAcuto(EditCodiceCliente->text().trimmed());
    filtro.medico1 = ApostrofoInAcuto(EditMedico1->text().trimmed());
    filtro.medico2 = ApostrofoInAcuto(EditMedico2->text().trimmed());
    filtro.tuttiIGiorni = CheckTuttiApp->isChecked();
    filtro.dal = EditDataIniziale->date();
    filtro.al = EditDataFinale->date();
    PreparaAppuntamentiCliente(*QueryAnteprima, filtro);
    QueryAnteprima->Transaction()->Assicura();
    try {
        QueryAnteprima->Open();
    } catch (...) {
        // The query is closed at this point, so the model is reloaded to drop the rows of the
        // previous search before the error goes on to the caller.
        SourceAnteprima->Ricarica();
        throw;
    }
    SourceAnteprima->Ricarica();
    // the key and, from SELEZ on, what the clearing compares: not shown
    const int selez = SourceAnteprima->ColonnaPerNome(QStringLiteral("SELEZ"));
    for (int i = 0; i < SourceAnteprima->columnCount(); ++i)
        GridAnteprima->setColumnHidden(i, (selez >= 0 && i >= selez) || i == SourceAnteprima->ColonnaPerNome("ID") ||
                                              i == SourceAnteprima->ColonnaPerNome("CODICESTANZA"));
    // each column as wide as the rows in sight need: a service's name whole while the grid has room
    GridAnteprima->resizeColumnsToContents();
    if (SourceAnteprima->rowCount() > 0)
        GridAnteprima->setCurrentIndex(SourceAnteprima->index(0, 0));
}

// The key of the current row, or an empty text when the list is closed or has no current row;
// callers take the empty text as nothing to do.
QString TStAppPForm::selezCorrente() const
{
    const QModelIndex i = GridAnteprima->currentIndex();
    if (!QueryAnteprima->Active() || !i.isValid())
        return {};
    return QueryAnteprima->ValoreRiga(i.row(), QueryAnteprima->IndiceCampo(QStringLiteral("SELEZ"))).toString();
}

// Reads the list again after a change without losing the user's place. EseguiRicerca empties
// Selezione and goes to the first row, so both are saved beforehand; if the current appointment is
// no longer in the list, the first row stays current.
void TStAppPForm::RefreshAnteprima()
{
    const QString corrente = selezCorrente();
    const QStringList selezione = Selezione;
    EseguiRicerca();
    Selezione = selezione;
    if (!corrente.isEmpty() && QueryAnteprima->Locate({QStringLiteral("SELEZ")}, {corrente})) {
        // RecNo counts from 1 and the model from 0, so record 5 is row 4.
        const int riga = QueryAnteprima->RecNo() - 1;
        // The model takes its rows in as they are needed, so it is brought up to this row before
        // an index is asked for it.
        SourceAnteprima->PrelevaFino(riga);
        GridAnteprima->setCurrentIndex(
            SourceAnteprima->index(riga, std::max(0, GridAnteprima->currentIndex().column())));
    }
    GridAnteprima->viewport()->update();
}

// Adds the current row's key to the selection or takes it away. It acts on the insurance page
// alone, the one where the selection is painted and used.
void TStAppPForm::SelezionaRigaCorrente()
{
    if (NotebookStAppP->currentIndex() != 1)
        return;
    const QString s = selezCorrente();
    if (s.isEmpty())
        return;
    if (Selezione.contains(s))
        Selezione.removeAll(s);
    else
        Selezione << s;
    GridAnteprima->viewport()->update();
}

// ---------------------------------------------------------------- print

void TStAppPForm::ButtonStampaClick()
{
    // What gets printed is the list as last read, not the fields above it: a client or period
    // changed without a new search does not enter the rows.
    if (!QueryAnteprima->Active() || QueryAnteprima->IsEmpty()) {
        MessageDlg(QStringLiteral("Nessun appuntamento da stampare"), TipoMsg::Warning, mbOK, this);
        return;
    }
    TTabXForm *tx = TabX();
    LetturaIsolata lettura(tx->IBDatabase1());
    // The name is read by the code and not taken from the name field, where the user may have
    // typed a search text. An unknown code gives an empty name and the print goes on.
    const QString ragSoc = RagioneSocialeCliente(tx->IBDatabase1(), &lettura.Transazione(),
                                                 ApostrofoInAcuto(EditCodiceCliente->text().trimmed()))
                               .value_or(QString());
    TRichiestaStampa s(tx);
    s.NomeFileReport = QStringLiteral("STAPPP.LST");
    s.TitoloStampa = QStringLiteral("Stampa appuntamenti paziente");
    s.Modo = CheckEditaReport->isChecked() ? TRichiestaStampa::Progettazione : TRichiestaStampa::Anteprima;
    s.ColonneTestate = {QStringLiteral("RAGSOC VARCHAR(64)"), QStringLiteral("NOMEDITTA VARCHAR(64)")};
    // NOTE as long as the agenda's own: the marks it appends would not fit in 40
    s.ColonneRighe = {QStringLiteral("GIORNO VARCHAR(3)"),    QStringLiteral("DATA DATE"),
                      QStringLiteral("ORAINIZIO VARCHAR(5)"), QStringLiteral("ORAFINE VARCHAR(5)"),
                      QStringLiteral("MEDICO VARCHAR(10)"),   QStringLiteral("PRESTAZIONE VARCHAR(50)"),
                      QStringLiteral("NOTE VARCHAR(120)")};
    // Cut to the 64 characters of NOMEDITTA, as the setting may be longer than the column.
    s.Testata = {ragSoc, Impostazione::Testo(tx, Chiave::RagSocDitta).left(64)};
    const int n = QueryAnteprima->RecordCount();
    const auto campo = [&](int r, const char *nome) {
        return QueryAnteprima->ValoreRiga(r, QueryAnteprima->IndiceCampo(QString::fromLatin1(nome)));
    };
    const auto testoONull = [](const QVariant &v) { return TestoONull(v.toString()); };
    for (int r = 0; r < n; ++r) {
        const QDate data = campo(r, "DATA").toDate();
        const QTime ora = campo(r, "ORA").toTime();
        // TIPOTEMPO is the length in minutes: 09:30 with 45 adds 2700 seconds and ends at 10:15.
        // QTime wraps at midnight, so 23:45 with 30 ends at 00:15.
        const QTime fine = ora.addSecs(campo(r, "TIPOTEMPO").toInt() * 60);
        s.Righe.push_back({CodiceGiorno(data), data, ora.toString(QStringLiteral("hh:mm")),
                           fine.toString(QStringLiteral("hh:mm")), testoONull(campo(r, "MEDICO")),
                           testoONull(campo(r, "PRESTAZIONE")), testoONull(campo(r, "NOTE"))});
    }
    s.Esegui();
}

// ---------------------------------------------------------------- block clearing

void TStAppPForm::ButtonEliminaAppClick()
{
    // Frees all the appointments of the list, not just those in Selezione. The steps are:
    // password, a copy of the rows as shown, a check of every row, then the writing with its
    // history in one transaction, so that either all the rows are freed or none.
    TTabXForm *tx = TabX();
    const QString password = Impostazione::Testo(tx, Chiave::PasswordEliminazioneAppInBlocco);
    // Without a password set the command is refused outright and does not fall back to a run
    // without one.
    if (password.isEmpty()) {
        MessageDlg(QStringLiteral("Attenzione: la password per l'eliminazione in blocco degli appuntamenti non è "
                                  "impostata.\r\nImpossibile procedere"),
                   TipoMsg::Warning, mbOK, this);
        return;
    }
    {
        TElAppInBloccoForm dlg(this, password);
        if (ExecModal(&dlg) != mrOk)
            return;
    }

    // righe and viste are filled together, one entry each per row, so that index r means the same
    // appointment in both; the check and the writing below rely on it.
    std::vector<TDataModuleAgenda::RigaAgenda> righe;
    // each row as the preview showed it, by its key
    std::vector<std::pair<ChiaveAppuntamento, AppuntamentoVisto>> viste;
    if (QueryAnteprima->Active()) {
        const int n = QueryAnteprima->RecordCount();
        const int cId = QueryAnteprima->IndiceCampo(QStringLiteral("ID"));
        const int cOra = QueryAnteprima->IndiceCampo(QStringLiteral("ORA"));
        const int cStanza = QueryAnteprima->IndiceCampo(QStringLiteral("CODICESTANZA"));
        for (int r = 0; r < n; ++r) {
            const QVariant id = QueryAnteprima->ValoreRiga(r, cId), ora = QueryAnteprima->ValoreRiga(r, cOra),
                           stanza = QueryAnteprima->ValoreRiga(r, cStanza);
            // The row's time is cut to its first five characters, hours and minutes.
            righe.push_back({id.toString(), FormatiLibreria().TimeToStr(ora.toTime()).left(5), stanza.toString()});
            // ValoreRiga takes a row number, but AppuntamentoDi is given just the query, so the
            // query has to stand on row r first.
            QueryAnteprima->MoveTo(r);
            viste.emplace_back(ChiaveAppuntamento{id, ora, stanza}, AppuntamentoDi(QueryAnteprima));
        }
    }
    if (righe.empty()) {
        close();
        return;
    }

    // the clearing is a unit of its own, which sees what the others
    // committed, begun before the rows are checked: a row another workstation
    // changes after the check makes its write fail rather than clear the change
    // curavel-aree: contesto (names the database of a unit of work of its own, which it does not end)
    const UnitaDiLavoro lavoro(tx->IBTransaction1(), true);
    IBTransaction *tr = lavoro.Transazione();
    if (ProtocolloEditazione::SalvataggioIniziato)
        ProtocolloEditazione::SalvataggioIniziato(*tr);
    // The transaction must be running before the first row is checked, since it is what makes a
    // later change by others clash with the write.
    tr->Assicura();
    TDataModuleCuravelF *dm = DataModule();
    // every row must be free, and as the preview showed it, before any is
    // touched: one held by another operator, or booked, changed, freed or
    // moved by another workstation since the preview was read, stops it all
    for (size_t i = 0; i < righe.size(); ++i) {
        const TDataModuleAgenda::RigaAgenda &r = righe[i];
        const auto &[chiave, prima] = viste[i];
        if (!BloccaRigaComeOra(
                dm, r.idScheda, r.ora, r.codiceStanza, prima,
                [tx, k = chiave] { return AppuntamentoComeOra(tx->IBDatabase1(), k); }, this)) {
            // The list is read again so that the user sees what changed. No row has been written
            // at this point.
            EseguiRicerca();
            return;
        }
    }

    // its statements do not wait, so a row taken meanwhile undoes the whole run
    TDataModuleAgenda &agenda = Agenda(dm);
    // Freeing is an update: these values are written over the appointment and the agenda row stays
    // in place.
    const ValoriAppuntamento libera = TDataModuleAgenda::ValoriLiberazione(false);
    // Counts the rows handed to the callback and is the index into viste: the third call uses
    // viste[2]. It holds because the rows come one by one, in the order of righe.
    size_t scritte = 0;
    const bool fatto = MostraEsito(agenda.ScriviRigheConStorico(
        righe, TDataModuleAgenda::StoElimina,
        [&](const TDataModuleAgenda::RigaAgenda &) {
            try {
                // the rows come in their order: each by the key the preview read;
                // one another workstation moved or deleted meanwhile undoes the run
                if (AggiornaAppuntamentoInTransazione(tr, viste[scritte++].first, libera) == 0) {
                    // Zero rows updated means that the key no longer exists. Returning false stops
                    // the run, and the rows already freed are undone with it.
                    MessageDlg(RigaContesa, TipoMsg::Warning, mbOK, this);
                    return false;
                }
                return true;
            } catch (const IBError &e) {
                if (e.ServerNonRaggiungibile())
                    throw; // the window's command wrapper says it
                // A lock conflict means another workstation holds the row, an ordinary event told
                // as a warning; other database errors are shown with their text.
                MessageDlg(e.ConflittoLock()
                               ? RigaContesa
                               : QStringLiteral("Errore interno durante l'eliminazione degli appuntamenti:\r\n") +
                                     e.Messaggio(),
                           e.ConflittoLock() ? TipoMsg::Warning : TipoMsg::Error, mbOK, this);
                return false;
            }
        },
        tr));
    if (fatto) {
        close();
        return;
    }
    // After a failed run the window stays open with the list read again, so the user can see the
    // present state and retry.
    EseguiRicerca();
}

// ---------------------------------------------------------------- insurance page

void TStAppPForm::azione(const QString &domanda, const QStringList &campi, const QVariantList &valori)
{
    // The common path of the insurance buttons that need a plain confirmation. On failure
    // ApplicaModifiche has already told the user, so nothing more is said, and the list and the
    // selection stay as they are for another try.
    if (Selezione.isEmpty()) {
        MessageDlg(NessunoSelezionato, TipoMsg::Warning, mbOK, this);
        return;
    }
    if (!Conferma(domanda, this))
        return;
    if (ApplicaModifiche(campi, valori)) {
        RefreshAnteprima();
        MessageDlg(Effettuata, TipoMsg::Information, mbOK, this);
    }
}

void TStAppPForm::applicaInfortunistica()
{
    if (Selezione.isEmpty()) {
        MessageDlg(NessunoSelezionato, TipoMsg::Warning, mbOK, this);
        return;
    }
    // The dialog is opened after the selection has been checked, so the user does not fill it in
    // for nothing.
    TApplicaInfortForm dlg(this, RifDataModule);
    if (ExecModal(&dlg) != mrOk)
        return;
    // The code is optional and gets the apostrophe conversion; the agency's name is written as the
    // combo shows it.
    const QString inf = ApostrofoInAcuto(dlg.EditInf->text().trimmed());
    if (ApplicaModifiche(
            {QStringLiteral("NUMEROCICLOTERAPIA"), QStringLiteral("NOMEINFORTUNISTICA"), QStringLiteral("INF")},
            {Importo::DaTesto(dlg.EditNCicloTerapia->text())->Scalato(0), // checked by the dialog
             dlg.ComboNomeInfortunistica->currentText(), TestoONull(inf)})) {
        RefreshAnteprima();
        MessageDlg(Effettuata, TipoMsg::Information, mbOK, this);
    }
}

void TStAppPForm::assegnaValore()
{
    if (Selezione.isEmpty()) {
        MessageDlg(NessunoSelezionato, TipoMsg::Warning, mbOK, this);
        return;
    }
    QString testo;
    if (!InputQuery(QStringLiteral("Assegna valore"), QStringLiteral("Inserire un valore"), testo, this))
        return;
    testo = testo.trimmed();
    // Stays empty when the user confirms a blank text, and that empties VALOREPRESTAZIONE just as
    // togliValore does. Cancelling the question instead changes nothing, and text that is not an
    // amount is refused.
    QVariant valore;
    if (!testo.isEmpty()) {
        const auto v = Importo::DaTesto(testo);
        if (!v) {
            MessageDlg(QStringLiteral("Inserire un valore valido"), TipoMsg::Warning, mbOK, this);
            return;
        }
        valore = QVariant::fromValue(*v);
    }
    if (ApplicaModifiche({QStringLiteral("VALOREPRESTAZIONE")}, {valore})) {
        RefreshAnteprima();
        MessageDlg(Effettuata, TipoMsg::Information, mbOK, this);
    }
}

// Writes the same values into the given columns of all the selected rows and returns true once
// everything is confirmed. Errors are shown here, except an unreachable server, which is passed
// on.
bool TStAppPForm::ApplicaModifiche(const QStringList &campi, const QVariantList &valori)
{
    // curavel-aree: contesto (the selection's changes in the context's writes, under one guard, all or none)
    IBTransaction *tr = TabX()->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        // With 250 keys selected, i takes the values 0, 100 and 200 and the batches hold 100, 100
        // and 50 keys, since mid stops at the end of the list.
        for (int i = 0; i < Selezione.size(); i += ChiaviPerIstruzione)
            if (!aggiornaSelezione(Selezione.mid(i, ChiaviPerIstruzione), campi, valori))
                return false;
        // Confirmed after the last batch and not after each: a failure in the third batch leaves
        // the function before this line, and the first two are not kept.
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante l'applicazione delle modifiche\r\n") + e.Messaggio(),
                   TipoMsg::Error, mbOK, this);
        return false;
    }
}

// One statement over a batch of selected rows, by the agenda's row writer.
bool TStAppPForm::aggiornaSelezione(const QStringList &chiavi, const QStringList &campi, const QVariantList &valori)
{
    // Puts the keys in the textual form the row writer takes: "1520|9|5|2" becomes sheet "1520",
    // time "09:05" and room "2", with the zeros that the key lacks.
    std::vector<TDataModuleAgenda::RigaAgenda> righe;
    for (const QString &c : chiavi)
        if (const auto k = leggiSelez(c))
            righe.push_back(
                {QString::number(k->idScheda), k->ora.toString(QStringLiteral("hh:mm")), QString::number(k->stanza)});
    ValoriAppuntamento v;
    // Columns and values go in pairs by position; a value missing at the end of the list counts as
    // empty.
    for (int i = 0; i < campi.size(); ++i)
        v.push_back({campi[i], valori.value(i), {}});
    Agenda(DataModule()).AggiornaAppuntamenti(righe, v);
    return true;
}

void ApriStAppPForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceCliente,
                    const QDate &data)
{
    // The one date fills both ends of the period, but the window opens with all the appointments
    // ticked, so the first list is not limited to that day. The window lives on the stack and is
    // destroyed when the modal run ends.
    TStAppPForm f(owner, rifDataModule, codiceCliente, data, data);
    ExecModal(&f);
}

} // namespace curavel
