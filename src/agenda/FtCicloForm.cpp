/*
 * Shows one client's appointments over a range of days and invoices the selected ones in a single
 * run. Interroga() reads the preview and selects all its rows; the selection lives in TabSel as
 * keys of sheet, time and room, which the grid's model checks through Selezionata() to colour each
 * row. GeneraFattura() turns the keys back into the rows as previewed, closes the preview, then
 * locks and invoices them one at a time, stopping at the first that fails. It ends by reading the
 * preview again, which also rebuilds the selection.
 */
#include "agenda/FtCicloForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "agenda/AppuntamentiAgenda.h"
#include "agenda/AppuntamentiCliente.h"
#include "agenda/OperazioniAgenda.h"
#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/EditData.h"
#include "foundation/FatturazioneAgenda.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

// The preview as the window paints it: the selected rows in the desktop colour.
class TModelloCiclo : public TModelloQuery {
public:
    explicit TModelloCiclo(TFtCicloForm *form) : TModelloQuery(form), form_(form) {}
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid())
            return TModelloQuery::data(index, role);
        // Text stays black on selected rows too, since only the background tells the two states
        // apart.
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
        // The colour comes from TabSel and not from the view's own selection, which is switched
        // off. A change to TabSel sends no model signal, so the methods that make one repaint the
        // viewport themselves.
        if (role == Qt::BackgroundRole)
            return QApplication::palette().color(form_->Selezionata(index.row()) ? QPalette::Highlight
                                                                                 : QPalette::Base);
        return TModelloQuery::data(index, role);
    }

private:
    TFtCicloForm *form_;
};

} // namespace

// Builds the window, then runs the first preview before the caller gets the form back. The
// widgets, the query and the connections must all be in place by then, because that first run
// already uses them.
TFtCicloForm::TFtCicloForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QDate &giorno,
                           const QString &codiceCliente)
    : TFormCuravel(owner, rifDataModule), CodiceCliente(codiceCliente)
{
    setObjectName(QStringLiteral("FtCicloForm"));
    setWindowTitle(QStringLiteral("FtCicloForm"));
    resize(760, 480);
    transazioneAnteprima_ = TransazioneLista(this, TabX()->IBDatabase1());
    // Created without a parent, so the destructor deletes it by hand.
    QueryAnteprima = new IBQuery(nullptr, TabX()->IBDatabase1(), transazioneAnteprima_);
    QueryAnteprima->setObjectName(QStringLiteral("QueryAnteprima"));

    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    EditDataInizio = new TSelettoreData(this, QStringLiteral("EditDataInizio"));
    EditDataFine = new TSelettoreData(this, QStringLiteral("EditDataFine"));
    g->addWidget(Etichetta(this, QStringLiteral("LabelDataInizio"), QStringLiteral("Data inizio")), 0, 0);
    g->addWidget(EditDataInizio, 0, 1);
    g->addWidget(Etichetta(this, QStringLiteral("LabelDataFine"), QStringLiteral("Data fine")), 0, 2);
    g->addWidget(EditDataFine, 0, 3);
    EditCodiceProfessionista = Campo(this, QStringLiteral("EditCodiceProfessionista"), 10);
    ButtonProfessFattura =
        PulsanteDidascalia(this, QStringLiteral("ButtonProfessFattura"), QStringLiteral("&Profess. Fattura"));
    StaticRagSocP = Etichetta(this, QStringLiteral("StaticRagSocP"), QString());
    StaticRagSocP->setMinimumWidth(220);
    g->addWidget(ButtonProfessFattura, 1, 0);
    g->addWidget(EditCodiceProfessionista, 1, 1);
    g->addWidget(StaticRagSocP, 1, 2, 1, 2);

    auto *riga = new QHBoxLayout;
    ButtonInterroga = Pulsante(this, QStringLiteral("ButtonInterroga"), QStringLiteral("&Interroga"));
    ButtonSelezTutto = Pulsante(this, QStringLiteral("ButtonSelezTutto"), QStringLiteral("&Selez. Tutto"));
    ButtonDeselezTutto = Pulsante(this, QStringLiteral("ButtonDeselezTutto"), QStringLiteral("&Deselez. Tutto"));
    for (QPushButton *b : {ButtonInterroga, ButtonSelezTutto, ButtonDeselezTutto})
        riga->addWidget(b);
    riga->addWidget(Etichetta(this, QStringLiteral("LabelSuggerimento"),
                              QStringLiteral("F3 o doppio click per selezionare/deselezionare")));
    riga->addStretch(1);
    v->addLayout(riga);

    GridAnteprima = new QTableView(this);
    GridAnteprima->setObjectName(QStringLiteral("GridAnteprima"));
    GridAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAnteprima->setSelectionMode(QAbstractItemView::NoSelection);
    GridAnteprima->verticalHeader()->setDefaultSectionSize(18);
    SourceAnteprima = new TModelloCiclo(this);
    ImpostaFormatoOra(QueryAnteprima, {QStringLiteral("ORA")});
    SourceAnteprima->SetQuery(QueryAnteprima);
    // readable titles, given again each time the preview is read
    connect(SourceAnteprima, &QAbstractItemModel::modelReset, this, [this] {
        const TModelloQuery::TitoloCampo titoli[] = {{"ID", "Id."},
                                                     {"DATA", "Data"},
                                                     {"ORA", "Ora"},
                                                     {"STANZA", "Stanza"},
                                                     {"CODICEPROFESSIONISTA", "Professionista"},
                                                     {"CODICEPRESTAZIONE", "Prestazione"}};
        SourceAnteprima->ImpostaTitoli(titoli);
    });
    GridAnteprima->setModel(SourceAnteprima);
    // Routes the grid's key events through eventFilter(), where F3 is handled.
    GridAnteprima->installEventFilter(this);
    v->addWidget(GridAnteprima, 1);

    auto *basso = new QHBoxLayout;
    basso->addStretch(1);
    ButtonGeneraFattura = Pulsante(this, QStringLiteral("ButtonGeneraFattura"), QStringLiteral("&Genera fattura"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    basso->addWidget(ButtonGeneraFattura);
    basso->addWidget(ButtonChiudi);
    v->addLayout(basso);

    TimerProfessionista = TimerDigitazione(this, QStringLiteral("TimerProfessionista"));
    // Each change to the code wipes the old name at once, so it never stands beside a different
    // code, and starts the timer again. The look-up thus waits for a pause in the typing instead
    // of running at each key.
    Collega(EditCodiceProfessionista, &QLineEdit::textChanged, this, [this] {
        StaticRagSocP->clear();
        TimerProfessionista->start();
    });
    Collega(TimerProfessionista, &QTimer::timeout, this, [this] {
        // Stopped by hand so that one pause gives one look-up; the next change to the field starts
        // it again.
        TimerProfessionista->stop();
        const QString codice = EditCodiceProfessionista->text();
        if (codice.isEmpty())
            return;
        // curavel-aree: contesto (a professional's code decoded as typed, in the context's snapshot, no read per key)
        if (const auto nome =
                NomeProfessionista(TabX()->IBDatabase1(), TabX()->IBTransaction1(), ApostrofoInAcuto(codice)))
            StaticRagSocP->setText(*nome);
    });
    Collega(ButtonProfessFattura, &QPushButton::clicked, this, [this] { ProfessFattura(); });
    Collega(ButtonInterroga, &QPushButton::clicked, this, [this] { Interroga(); });
    Collega(ButtonSelezTutto, &QPushButton::clicked, this, [this] { SelezTutto(); });
    Collega(ButtonDeselezTutto, &QPushButton::clicked, this, [this] { DeselezTutto(); });
    Collega(ButtonGeneraFattura, &QPushButton::clicked, this, [this] { GeneraFattura(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(GridAnteprima, &QTableView::doubleClicked, this, [this] { CambiaSelezioneCorrente(); });

    // Set before the command below: proponiDate() takes this day as the start of its range and as
    // the fallback for the end.
    EditDataInizio->setDate(giorno);
    CaricaIcona();
    // The order matters: Interroga() passes LetteraStanza to the query and needs both dates filled
    // in, so the setting is read and the dates are proposed before it runs.
    EseguiComando(this, [this] {
        LetteraStanza = Impostazione::Attiva(TabX(), Chiave::AttivaColoriSuSt);
        proponiDate();
        Interroga();
        CaricaPosizione();
    });
}

TFtCicloForm::~TFtCicloForm()
{
    // The model is a child of the form and outlives this body, so it must let go of the query
    // before the query is deleted.
    SourceAnteprima->SetQuery(nullptr);
    delete QueryAnteprima;
}

// Falls back to 0 when there is no data module to hold the window's saved situation.
int TFtCicloForm::SituazioneForm() const { return DataModule() ? DataModule()->Situazioni().FormFtCiclo : 0; }

void TFtCicloForm::CaricaIcona() { CaricaIconaCuravel(this); }

// The end date and the invoicing professional proposed for the client.
void TFtCicloForm::proponiDate()
{
    TTabXForm *tx = TabX();
    // as committed now: an invoice or a clearing of a unit of its own may
    // have marked the client's appointments since the caller's snapshot began
    LetturaIsolata lettura(tx->IBDatabase1());
    // With no day found the range shrinks to the start day. Starting from 3 March, a result of 28
    // March gives 3 to 28 March, while no result gives 3 to 3 March.
    const QDate fine = UltimoGiornoNonFatturato(tx->IBDatabase1(), &lettura.Transazione(), CodiceCliente)
                           .value_or(EditDataInizio->date());
    EditDataFine->setDate(fine);
    const QStringList collegamenti = CollegamentiNonFatturati(tx->IBDatabase1(), &lettura.Transazione(),
                                                              EditDataInizio->date(), fine, CodiceCliente);
    // proposed only when every appointment goes to one invoicing professional
    if (collegamenti.size() == 1)
        EditCodiceProfessionista->setText(collegamenti.front());
}

// Reads the preview for the dates in the two fields. A refused date returns before anything is
// touched, so the earlier preview and its selection stay as they were.
void TFtCicloForm::Interroga()
{
    if (!VerificaDate({EditDataInizio, EditDataFine}, this))
        return;
    // The query is closed before it is prepared with new values, and the model is reloaded after
    // the opening so that the grid follows the new rows.
    QueryAnteprima->Close();
    transazioneAnteprima_->Assicura();
    PreparaAnteprimaCiclo(*QueryAnteprima, LetteraStanza, EditDataInizio->date(), EditDataFine->date(), CodiceCliente);
    QueryAnteprima->Open();
    SourceAnteprima->Ricarica();
    // what the run compares, not shown
    const int prima = SourceAnteprima->ColonnaPerNome(QStringLiteral("CODICECLIENTE"));
    // Hides the room code wherever it stands, and CODICECLIENTE with every column after it. With
    // the room code at 3 and CODICECLIENTE at 6 of 9 columns, 3, 6, 7 and 8 are hidden. If
    // CODICECLIENTE is not found, prima is negative and just the room code is hidden. A column
    // added to the query after CODICECLIENTE therefore stays out of sight.
    const int c = SourceAnteprima->ColonnaPerNome(QStringLiteral("CODICESTANZA"));
    for (int i = 0; i < SourceAnteprima->columnCount(); ++i)
        GridAnteprima->setColumnHidden(i, i == c || (prima >= 0 && i >= prima));
    // A fresh reading starts fully selected; keys chosen in the earlier preview are dropped.
    SelezTutto();
}

// Builds the key that stands for a row in TabSel. It is made of values and not of the row number,
// so GeneraFattura() can find the row again and pass the same three values on to the lock and the
// invoice.
TFtCicloForm::Selezionato TFtCicloForm::chiaveRiga(int riga) const
{
    Selezionato k;
    k.idScheda = QueryAnteprima->ValoreRiga(riga, QueryAnteprima->IndiceCampo(QStringLiteral("ID"))).toInt();
    k.ora = QueryAnteprima->ValoreRiga(riga, QueryAnteprima->IndiceCampo(QStringLiteral("ORA"))).toTime();
    k.codiceStanza =
        QueryAnteprima->ValoreRiga(riga, QueryAnteprima->IndiceCampo(QStringLiteral("CODICESTANZA"))).toInt();
    return k;
}

bool TFtCicloForm::Selezionata(int riga) const
{
    // The model asks this while painting, which can happen with the preview closed, as during a
    // run. Such rows, and those not fetched yet, count as not selected.
    if (!QueryAnteprima->Active() || riga < 0 || riga >= QueryAnteprima->FetchedCount())
        return false;
    return std::find(TabSel.begin(), TabSel.end(), chiaveRiga(riga)) != TabSel.end();
}

// Rebuilds TabSel from scratch in preview order, which becomes the order of invoicing. With the
// query closed the selection just ends up empty.
void TFtCicloForm::SelezTutto()
{
    TabSel.clear();
    if (QueryAnteprima->Active()) {
        const int n = QueryAnteprima->RecordCount();
        for (int r = 0; r < n; ++r)
            TabSel.push_back(chiaveRiga(r));
        QueryAnteprima->First();
        // Goes to the first row but keeps the current column; with no current cell column() is -1,
        // and max() turns that into 0.
        if (n > 0)
            GridAnteprima->setCurrentIndex(
                SourceAnteprima->index(0, std::max(0, GridAnteprima->currentIndex().column())));
    }
    GridAnteprima->viewport()->update();
}

void TFtCicloForm::DeselezTutto()
{
    TabSel.clear();
    GridAnteprima->viewport()->update();
}

// Flips the current row, for F3 and the double click alike. A row selected again goes to the end
// of TabSel and is invoiced last: from A, B, C, flipping A twice leaves B, C, A.
void TFtCicloForm::CambiaSelezioneCorrente()
{
    // With no open preview, no rows or no current cell there is no key to build, so the command
    // does nothing.
    if (!QueryAnteprima->Active() || QueryAnteprima->IsEmpty() || !GridAnteprima->currentIndex().isValid())
        return;
    const Selezionato k = chiaveRiga(GridAnteprima->currentIndex().row());
    const auto it = std::find(TabSel.begin(), TabSel.end(), k);
    if (it != TabSel.end())
        TabSel.erase(it);
    else
        TabSel.push_back(k);
    GridAnteprima->viewport()->update();
}

bool TFtCicloForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == GridAnteprima && e->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Acting on the release and skipping auto-repeat makes one press flip the row once,
        // however long F3 is held down. The event is consumed, so the grid does not see it.
        if (k->key() == Qt::Key_F3 && !k->isAutoRepeat()) {
            EseguiComando(this, [this] { CambiaSelezioneCorrente(); });
            return true;
        }
    }
    return TFormCuravel::eventFilter(o, e);
}

void TFtCicloForm::ProfessFattura() { RicercaProfessionistaInCampo(DataModule(), EditCodiceProfessionista); }

// Invoices the selected rows to the professional in the field. The checks run from the cheapest
// on: a selection, a code, a code that exists, then the operator's consent. Until that consent
// nothing has been closed, locked or written, so leaving early keeps the preview and the
// selection.
void TFtCicloForm::GeneraFattura()
{
    if (TabSel.empty())
        return Avviso(QStringLiteral("Attenzione: nessun record selezionato"), this);
    // The code goes through ApostrofoInAcuto() here as it does for the name look-up and the
    // invoice, so the code checked is the one invoiced.
    const auto esiste = [this](const QString &p) {
        return DataModule()->VerificaEsistenza(Blocco::Profess, {ApostrofoInAcuto(p)});
    };
    if (!CampoRichiesto(EditCodiceProfessionista,
                        QStringLiteral("Attenzione: è necessario specificare un professionista per la fatturazione"),
                        this) ||
        !CampoEsistente(EditCodiceProfessionista, esiste,
                        QStringLiteral("Attenzione: il professionista impostato è inesistente"), this))
        return;
    const QString professionista = ApostrofoInAcuto(EditCodiceProfessionista->text());
    if (!Conferma(QStringLiteral("Avviare la fatturazione ciclo?"), this))
        return;
    // Turns false when a row cannot be locked or invoiced, and decides whether completion is
    // announced at the end.
    bool completa = true;
    // each row as the preview showed it; the preview closes, since the run
    // begins the context's snapshot again under it
    std::vector<std::pair<Selezionato, AppuntamentoVisto>> elenco;
    // For each key the fetched rows are searched for the first match. MoveTo() must succeed before
    // AppuntamentoDi() reads the query, as that takes the values from the row the query stands on.
    // A key without a match adds nothing to the run.
    for (const Selezionato &s : TabSel)
        for (int riga = 0; riga < QueryAnteprima->FetchedCount(); ++riga)
            if (chiaveRiga(riga) == s && QueryAnteprima->MoveTo(riga)) {
                elenco.emplace_back(s, AppuntamentoDi(QueryAnteprima));
                break;
            }
    // Must follow the loop above, which still reads the query; from here on the run works on the
    // copies in elenco. The reload makes the grid follow the closed query.
    QueryAnteprima->Close();
    SourceAnteprima->Ricarica();
    TTabXForm *tx = TabX();
    for (const auto &[s, prima] : elenco) {
        RichiestaFatturaAppuntamento r;
        r.idScheda = QString::number(s.idScheda);
        // Hours and minutes with leading zeros, so five past nine becomes 09:05.
        r.ora = s.ora.toString(QStringLiteral("hh:mm"));
        r.codiceStanza = QString::number(s.codiceStanza);
        r.codiceProfessionista = professionista;
        r.ciclo = true;
        // held through the invoicing, as F7 does: it lets go right before it
        // writes the row. A row another workstation changed since the preview
        // was read stops the run, told as it is now.
        BloccoRiga blocco = BloccaRigaComeOra(
            DataModule(), r.idScheda, r.ora, r.codiceStanza, prima,
            [tx, k = ChiaveAppuntamento{s.idScheda, s.ora, s.codiceStanza}] {
                return AppuntamentoComeOra(tx->IBDatabase1(), k);
            },
            this);
        if (!blocco) {
            // Ends the run without undoing the rows before it. With five rows and the third
            // refused, the first two have already been through the invoicing and the last two are
            // not tried.
            completa = false;
            break;
        }
        EsitoFatturaAppuntamento esito;
        const bool fatto = FatturazioneAppuntamento()(DataModule(), r, esito);
        // Let go before the result is looked at, so the row is freed whether the invoice was made
        // or not.
        blocco.Rilascia();
        if (!fatto) {
            completa = false;
            break;
        }
    }
    // the preview as committed now, a row changed elsewhere as it stands
    Interroga();
    // The preview is read again after a broken run too, but the completion message appears only
    // when no row stopped it.
    if (completa)
        MessageDlg(QStringLiteral("Elaborazione completata"), TipoMsg::Information, mbOK, this);
}

} // namespace curavel
