/*
 * Shows two client lists, each a query on its own archive feeding a model and a grid, and lets the
 * operator choose one client. Reloads go through apri, which ends in mostraRiga, so the decode
 * panels and the read-only fields follow both queries' current rows. The "Tag" property on the
 * decode panels is the record of the chosen archive: segna writes it, ArchivioScelto reads it, and
 * CodiceScelto and ritorna rely on it. The search mode is a stored setting, not just window state;
 * SettaggioInterfaccia reads it again at the end of the constructor and after a mode switch, then
 * resets both lists.
 */
#include "patients/RClientiAltForm.h"
#include "patients/DataModuleClienti.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Parallel to TitoliDecodifica: the same index gives the column and its title, for example 1 gives
// TELAB under "Telefono:". The length 5 is repeated in decodifica_ and in the loops over it, so a
// new row must change them all.
const char *const CampiDecodifica[5] = {"RAGSOC", "TELAB", "DATANASCITA", "INDIRIZZO", "CITTA"};
const char *const TitoliDecodifica[5] = {"Rag. Soc.:", "Telefono:", "Data nascita:", "Indirizzo:", "Città:"};

// The model is set here because setModel gives the grid its selection model, and the constructor
// connects to that one; a model set later would leave that connection behind. Whole-row, single
// selection matches the rule of one current client per list.
QTableView *griglia(QWidget *parent, const QString &nome, TModelloQuery *modello)
{
    auto *g = new QTableView(parent);
    g->setObjectName(nome);
    g->setModel(modello);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

// Only the Window role changes, which a plain frame paints only when it fills its own background;
// hence setAutoFillBackground(true) on the markers and the panels.
void colora(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// A value of the query's current row as the grid shows it.
QString valore(IBQuery *q, const char *campo)
{
    // A closed query must be accepted: the first list's reload already refreshes both panels while
    // the second query has not been opened yet.
    if (!q->Active() || q->IsEmpty())
        return QString();
    const int i = q->IndiceCampo(QString::fromLatin1(campo));
    // A column the query lacks gives an empty text instead of an access to a negative field index.
    return i < 0 ? QString() : TModelloQuery::Testo(q->Fields(i).Value());
}

} // namespace

// The order matters: queries and models before the grids that show them, signals once the widgets
// exist, and SettaggioInterfaccia last, because it shows, hides and fills what was built before
// it.
TRClientiAltForm::TRClientiAltForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("RClientiAltForm"));
    TTabXForm *t = TabX();
    setWindowTitle(QStringLiteral("Ricerche Clienti con alternativi - Ditta: ") + t->Ditta());
    resize(900, 560);

    // curavel-aree: contesto (the two archives compared in the context's snapshots)
    QueryCliCorr = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
    QueryCliCorr->setObjectName(QStringLiteral("QueryCliCorr"));
    // curavel-aree: contesto (the alternative archive has one transaction, the context's)
    QueryCliAlt = new IBQuery(this, t->IBDatabase2(), t->IBTransaction2());
    QueryCliAlt->setObjectName(QStringLiteral("QueryCliAlt"));
    ModelloCliCorr = new TModelloQuery(this);
    ModelloCliCorr->SetQuery(QueryCliCorr);
    ModelloCliAlt = new TModelloQuery(this);
    ModelloCliAlt->SetQuery(QueryCliAlt);

    auto *principale = new QVBoxLayout(this);

    // ---- search by name (multiple mode) or by code and name (single mode)
    PanelNominativo = new QFrame(this);
    PanelNominativo->setObjectName(QStringLiteral("PanelNominativo"));
    {
        auto *h = new QHBoxLayout(PanelNominativo);
        h->addWidget(Etichetta(PanelNominativo, QStringLiteral("LabelNominativo"),
                               QStringLiteral("Inserire il nominativo di un paziente per ricercarlo")));
        EditNominativo = Campo(PanelNominativo, QStringLiteral("EditNominativo"), 64);
        h->addWidget(EditNominativo, 1);
    }
    principale->addWidget(PanelNominativo);

    PanelFiltro = new QFrame(this);
    PanelFiltro->setObjectName(QStringLiteral("PanelFiltro"));
    {
        auto *h = new QHBoxLayout(PanelFiltro);
        // Small yellow box that stays hidden until cercaSingola shows the one beside the field
        // last searched.
        auto marcatore = [this](const QString &nome) {
            auto *m = new QFrame(PanelFiltro);
            m->setObjectName(nome);
            m->setFixedSize(10, 10);
            m->setFrameShape(QFrame::Box);
            m->setAutoFillBackground(true);
            colora(m, Qt::yellow);
            m->hide();
            return m;
        };
        ButtonCodice = Pulsante(PanelFiltro, QStringLiteral("ButtonCodice"), QStringLiteral("&1.Codice  "));
        EditCodice = CampoSolaLettura(PanelFiltro, QStringLiteral("EditCodice"));
        MarcatoreCodice = marcatore(QStringLiteral("MarcatoreCodice"));
        ButtonRagSoc = Pulsante(PanelFiltro, QStringLiteral("ButtonRagSoc"), QStringLiteral("&2.Rag.Soc."));
        EditRagSoc = CampoSolaLettura(PanelFiltro, QStringLiteral("EditRagSoc"));
        MarcatoreRagSoc = marcatore(QStringLiteral("MarcatoreRagSoc"));
        h->addWidget(ButtonCodice);
        h->addWidget(MarcatoreCodice);
        h->addWidget(EditCodice);
        h->addWidget(ButtonRagSoc);
        h->addWidget(MarcatoreRagSoc);
        h->addWidget(EditRagSoc, 1);
    }
    principale->addWidget(PanelFiltro);

    // ---- the two lists, their titles and their decode panels
    griglie_ = new QGridLayout;
    // Each list's title can be set by the user's settings; an empty setting falls back on the
    // built-in word.
    auto titolo = [this](const QString &nome, Chiave chiave, const QString &predefinito) {
        QString testo = Impostazione::Testo(TabX(), chiave);
        if (testo.isEmpty())
            testo = predefinito;
        QLabel *l = Etichetta(this, nome, testo);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    LabelCorrenti = titolo(QStringLiteral("LabelCorrenti"), Chiave::TitoloCliCorr, QStringLiteral("Correnti"));
    LabelAlternativi = titolo(QStringLiteral("LabelAlternativi"), Chiave::TitoloCliAlt, QStringLiteral("Alternativi"));
    GridCliCorr = griglia(this, QStringLiteral("GridCliCorr"), ModelloCliCorr);
    GridCliAlt = griglia(this, QStringLiteral("GridCliAlt"), ModelloCliAlt);
    // The number passed is the Archivio value and becomes the first index of decodifica_, so
    // Corrente must stay 0 and Alternativo 1. It also keeps the object names apart: the first
    // value label is LabelDecodificaRAGSOC0 in one panel and LabelDecodificaRAGSOC1 in the other.
    auto pannello = [this](const QString &nome, int quale) {
        auto *p = new QFrame(this);
        p->setObjectName(nome);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Raised);
        p->setAutoFillBackground(true);
        p->setProperty("Tag", 0);
        auto *g = new QGridLayout(p);
        for (int i = 0; i < 5; ++i) {
            g->addWidget(Etichetta(p, QStringLiteral("LabelTitolo%1_%2").arg(quale).arg(i),
                                   QString::fromUtf8(TitoliDecodifica[i])),
                         i, 0);
            decodifica_[quale][i] = Etichetta(
                p, QStringLiteral("LabelDecodifica%1%2").arg(QLatin1String(CampiDecodifica[i])).arg(quale), QString());
            g->addWidget(decodifica_[quale][i], i, 1);
        }
        g->setColumnStretch(1, 1);
        return p;
    };
    PanelDecodificaCorrenti = pannello(QStringLiteral("PanelDecodificaCorrenti"), Corrente);
    PanelDecodificaAlternativi = pannello(QStringLiteral("PanelDecodificaAlternativi"), Alternativo);
    griglie_->addWidget(LabelCorrenti, 0, 0);
    griglie_->addWidget(LabelAlternativi, 0, 1);
    // The current archive's grid is left out of the layout here, since its cell and span depend on
    // the mode and SettaggioInterfaccia places it.
    griglie_->addWidget(GridCliAlt, 1, 1);
    griglie_->addWidget(PanelDecodificaCorrenti, 2, 0);
    griglie_->addWidget(PanelDecodificaAlternativi, 2, 1);
    griglie_->setRowStretch(1, 1);
    griglie_->setColumnStretch(0, 1);
    griglie_->setColumnStretch(1, 1);
    principale->addLayout(griglie_, 1);

    // ---- buttons
    auto *basso = new QHBoxLayout;
    ButtonRitorna = Pulsante(this, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonModalitaRicerca = Pulsante(this, QStringLiteral("ButtonModalitaRicerca"), QStringLiteral("Ric. Mult."));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    basso->addStretch(1);
    basso->addWidget(ButtonRitorna);
    basso->addWidget(ButtonModalitaRicerca);
    basso->addWidget(ButtonChiudi);
    principale->addLayout(basso);

    TimerNominativo = TimerDigitazione(this, QStringLiteral("TimerNominativo"));

    // Each change of the text restarts the timer, so both archives are searched when typing pauses
    // and not at every letter.
    Collega(EditNominativo, &QLineEdit::textChanged, this, [this] { TimerNominativo->start(); });
    Collega(TimerNominativo, &QTimer::timeout, this, [this] { cercaPerNominativo(); });
    Collega(ButtonCodice, &QPushButton::clicked, this, [this] { cercaSingola(true); });
    Collega(ButtonRagSoc, &QPushButton::clicked, this, [this] { cercaSingola(false); });
    Collega(ButtonRitorna, &QPushButton::clicked, this, [this] { ritorna(); });
    Collega(ButtonModalitaRicerca, &QPushButton::clicked, this, [this] { cambiaModalita(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { done(mrCancel); });
    for (QTableView *g : {GridCliCorr, GridCliAlt}) {
        g->installEventFilter(this);
        // The query's cursor has to follow the grid, because valore reads the query's current row
        // and not the grid's. With an invalid index or a closed query the cursor is not moved and
        // only the texts are refreshed.
        Collega(g->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, g](const QModelIndex &i) {
            IBQuery *q = g == GridCliCorr ? QueryCliCorr : QueryCliAlt;
            if (i.isValid() && q->Active())
                q->MoveTo(i.row());
            mostraRiga();
        });
    }

    SettaggioInterfaccia();
}

void TRClientiAltForm::azzera(IBQuery *q, TModelloQuery *m, QTableView *g)
{
    // Goes through the same path as a search, so a reset also puts the cursor back on the first
    // row and refreshes the panels.
    apri(q, m, g, ColonnaRicercaClienti::Codice, QString());
}

// The list reopened: all clients by code, or those whose column holds the text.
void TRClientiAltForm::apri(IBQuery *q, TModelloQuery *m, QTableView *g, ColonnaRicercaClienti colonna,
                            const QString &testo)
{
    // Closing and reloading come before the connection check, so an archive that is not connected
    // shows an empty list and not the rows of an earlier search.
    q->Close();
    m->Ricarica();
    if (!q->Database() || !q->Database()->Connected())
        return;
    PreparaElencoClientiPerColonna(*q, colonna, testo);
    // Precedes Open because the query runs inside this transaction.
    q->Transaction()->Assicura();
    q->Open();
    m->Ricarica();
    // both archives' clients read as the clients' list shows them: its stored
    // titles and widths, kept in the main archive
    if (!aspetto_)
        aspetto_ = LeggiRigheAspetto(TabX()->IBDatabase1(), QStringLiteral("STOASP1"),
                                     DataModule()->Situazioni().RVMGridClienti, TabX()->GetNumUser(),
                                     DataModule()->CodiceProgetto, false);
    ApplicaRigheAspetto(g, *aspetto_, false);
    // Query cursor and grid selection are both put on row 0, so that CodiceScelto and the
    // highlighted line name the same client.
    if (!q->IsEmpty()) {
        q->First();
        g->setCurrentIndex(m->index(0, 0));
    }
    // Needed for an empty list too: no row is selected there, and the panels could otherwise keep
    // the previous client's data.
    mostraRiga();
}

void TRClientiAltForm::SettaggioInterfaccia()
{
    // Only "M" means the two-list mode; any other value, an empty one included, gives the single
    // search.
    multipla_ = Impostazione::Testo(TabX(), Chiave::ModalitaRicercaClienti) == QLatin1String("M");
    // Taken out first because both branches add it again with a different span: one cell in
    // multiple mode, two rows by two columns in single mode.
    griglie_->removeWidget(GridCliCorr);
    if (multipla_) {
        // The button names the mode that a click leads to, not the one in force.
        ButtonModalitaRicerca->setText(QStringLiteral("Ric. Sing."));
        PanelNominativo->show();
        PanelFiltro->hide();
        griglie_->addWidget(GridCliCorr, 1, 0);
        GridCliAlt->show();
        LabelAlternativi->show();
        PanelDecodificaCorrenti->show();
        // Only the marked archive's panel is visible; this one appears when its grid takes the
        // focus.
        PanelDecodificaAlternativi->hide();
    } else {
        ButtonModalitaRicerca->setText(QStringLiteral("Ric. Mult."));
        PanelNominativo->hide();
        PanelFiltro->show();
        // over the place of the alternative list and of the decode panels
        griglie_->addWidget(GridCliCorr, 1, 0, 2, 2);
        GridCliAlt->hide();
        LabelAlternativi->hide();
        PanelDecodificaCorrenti->hide();
        PanelDecodificaAlternativi->hide();
    }
    // The choice goes back to the current archive at every change of mode. Without this, a mark
    // left on the alternative archive would survive into single mode, where its grid is hidden and
    // focus no longer moves the mark.
    segna(Corrente);
    MarcatoreCodice->hide();
    MarcatoreRagSoc->hide();
    azzera(QueryCliCorr, ModelloCliCorr, GridCliCorr);
    azzera(QueryCliAlt, ModelloCliAlt, GridCliAlt);
}

// Keeps the two tags exclusive: one panel has 1 and the other 0. The yellow is only the visible
// sign; the code reads the property.
void TRClientiAltForm::segna(Archivio a)
{
    PanelDecodificaCorrenti->setProperty("Tag", a == Corrente ? 1 : 0);
    PanelDecodificaAlternativi->setProperty("Tag", a == Alternativo ? 1 : 0);
    const QColor faccia = palette().color(QPalette::Button);
    colora(PanelDecodificaCorrenti, a == Corrente ? QColor(Qt::yellow) : faccia);
    colora(PanelDecodificaAlternativi, a == Alternativo ? QColor(Qt::yellow) : faccia);
}

TRClientiAltForm::Archivio TRClientiAltForm::ArchivioScelto() const
{
    return PanelDecodificaAlternativi->property("Tag").toInt() == 1 ? Alternativo : Corrente;
}

QString TRClientiAltForm::CodiceScelto() const
{
    return valore(ArchivioScelto() == Alternativo ? QueryCliAlt : QueryCliCorr, "CODICE");
}

void TRClientiAltForm::mostraRiga()
{
    // Both archives are refreshed whichever list moved, so callers need not say which one changed.
    for (int a : {Corrente, Alternativo}) {
        IBQuery *q = a == Corrente ? QueryCliCorr : QueryCliAlt;
        for (int i = 0; i < 5; ++i)
            decodifica_[a][i]->setText(valore(q, CampiDecodifica[i]));
    }
    // These two fields show the current archive even when the alternative one is marked;
    // cercaSingola proposes their text as the starting value.
    EditCodice->setText(valore(QueryCliCorr, "CODICE"));
    EditRagSoc->setText(valore(QueryCliCorr, "RAGSOC"));
}

void TRClientiAltForm::cercaPerNominativo()
{
    TimerNominativo->stop();
    const QString testo = EditNominativo->text();
    apri(QueryCliCorr, ModelloCliCorr, GridCliCorr, ColonnaRicercaClienti::RagioneSociale, testo);
    apri(QueryCliAlt, ModelloCliAlt, GridCliAlt, ColonnaRicercaClienti::RagioneSociale, testo);
}

void TRClientiAltForm::cercaSingola(bool perCodice)
{
    QString testo = perCodice ? EditCodice->text() : EditRagSoc->text();
    // The dialog edits the proposed text in place. Cancelling returns before the list and the
    // markers are touched, so they still describe the last search made.
    if (!InputQuery(perCodice ? QStringLiteral("RICERCA PER CODICE") : QStringLiteral("RICERCA PER RAG.SOCIALE"),
                    perCodice ? QStringLiteral("Inserisci il codice cliente:")
                              : QStringLiteral("Inserisci la ragione sociale:"),
                    testo, this))
        return;
    apri(QueryCliCorr, ModelloCliCorr, GridCliCorr,
         perCodice ? ColonnaRicercaClienti::Codice : ColonnaRicercaClienti::RagioneSociale, testo);
    MarcatoreCodice->setVisible(perCodice);
    MarcatoreRagSoc->setVisible(!perCodice);
}

void TRClientiAltForm::ritorna()
{
    // A client already in the current archive needs no copy, so the window closes without a
    // question. If that list is empty, the caller reads an empty CodiceScelto.
    if (ArchivioScelto() == Corrente) {
        done(mrOk);
        return;
    }
    // nothing to choose in an empty list: the window stays
    if (!QueryCliAlt->Active() || QueryCliAlt->IsEmpty())
        return;
    // Only Yes closes the window with mrOk; any other answer leaves it open with the same row
    // chosen, so the operator can pick another client.
    if (ChiediRibaltamento(Clienti(DataModule()).DomandaRibaltamentoPazienteDaDittaAlt(CodiceScelto()), this))
        done(mrOk);
}

void TRClientiAltForm::cambiaModalita()
{
    TTabXForm *t = TabX();
    const QString attuale = Impostazione::Testo(t, Chiave::ModalitaRicercaClienti);
    // Written before SettaggioInterfaccia, which reads the setting back. An empty setting counts
    // as single mode, so the first click writes "M" and the next one "S".
    Impostazione::Scrivi(t, Chiave::ModalitaRicercaClienti, attuale == QLatin1String("M") ? "S" : "M");
    SettaggioInterfaccia();
}

bool TRClientiAltForm::eventFilter(QObject *o, QEvent *e)
{
    // Focus chooses the archive, and the mark stays when focus moves on to a button; that is how
    // ritorna still knows which list was in use. In single mode the focus changes nothing.
    if (e->type() == QEvent::FocusIn && multipla_ && (o == GridCliCorr || o == GridCliAlt)) {
        const bool corrente = o == GridCliCorr;
        segna(corrente ? Corrente : Alternativo);
        PanelDecodificaCorrenti->setVisible(corrente);
        PanelDecodificaAlternativi->setVisible(!corrente);
    }
    // The event is passed on, not consumed, so the grid still handles its own focus.
    return TFormCuravel::eventFilter(o, e);
}

bool ChiediRibaltamento(const DomandaRibaltamento &domanda, QWidget *parent)
{
    // Closing the box or answering No both count as a refusal, since only mrYes gives true.
    return MessageDlg(domanda.testo, domanda.giaPresente ? TipoMsg::Warning : TipoMsg::Confirmation, mbYesNo, parent) ==
           mrYes;
}

} // namespace curavel
