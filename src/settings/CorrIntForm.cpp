/*
 * Shows the internal documents that lack a professional and writes the missing code, for all the
 * rows that allow it or for one at a time. The caller passes the table through SourceInt; the
 * model and the window keep only a pointer to it, and the state S of each row decides its colour
 * and which button accepts it. Both buttons go through correggi under a GuardiaScrittura, and a
 * row turns "3" only after the commit. The automatic run uses the professional already in the row,
 * the manual one asks for it in a search window.
 */
#include "settings/CorrIntForm.h"

#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "document_data/ScrittureDocumenti.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "settings/LettureInterne.h"
#include "settings/ManutForm.h"

namespace curavel {

namespace {

// The headers, in the same order as the cases of data(). A new column needs an entry here, a case
// there and a higher count in columnCount and headerData.
const char *const Campi[] = {"Linea", "DataFattura", "NFattura", "CodicePrestazione", "CodiceProfessionista", "RagSoc",
                             "S"};

// The rows' colours by state: correctable at once, by hand only, corrected.
const QColor Lime(0x00, 0xFF, 0x00), Rosso(0xFF, 0x00, 0x00), Acqua(0x00, 0xFF, 0xFF);

QVariant coloreStato(const QString &s)
{
    if (s == QLatin1String("1"))
        return Lime;
    if (s == QLatin1String("2"))
        return Rosso;
    if (s == QLatin1String("3"))
        return Acqua;
    // Any other state gives an invalid value, which leaves the cell its normal background.
    return {};
}

QFrame *riquadro(QWidget *parent, const QColor &colore)
{
    auto *f = new QFrame(parent);
    f->setFixedSize(14, 14);
    f->setFrameShape(QFrame::Box);
    // Without this a child widget does not fill itself with its palette's Window colour, and the
    // legend square would show no colour.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colore);
    f->setPalette(p);
    return f;
}

// Each cell keeps its row's colour when the row is the current one, which a
// frame marks instead.
class DelegatoStato : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opzione, const QModelIndex &indice) const override
    {
        QStyleOptionViewItem o(opzione);
        const bool scelta = o.state & QStyle::State_Selected;
        // With the flag removed the base paints the cell as unselected; otherwise the highlight
        // would cover the colour of the state.
        o.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(p, o, indice);
        if (scelta) {
            p->save();
            p->setPen(QPen(Qt::black, 1, Qt::DotLine));
            // A one-pixel outline covers one pixel more than the rectangle's width and height: on
            // a 100 by 20 cell it would take 101 by 21. The reduction keeps it inside the cell.
            p->drawRect(o.rect.adjusted(0, 0, -1, -1));
            p->restore();
        }
    }
};

// Only the header tables that the check lists can be named by a row.
bool lineaCorreggibile(const QString &linea)
{
    // Linea is handed to the update as it stands, so only these exact names, in capitals, go
    // through; with any other, correggi reports a failure and runs no update.
    return linea == QLatin1String("FATTURE") || linea == QLatin1String("PREFATT") || linea == QLatin1String("FATTUR2");
}

} // namespace

// ---------------------------------------------------------------- grid model

void TModelloInterne::Imposta(TMemTabInterne *tabella)
{
    // The reset makes the view forget its current row, which is why SourceInt selects one
    // afterwards. The table is not copied: it must outlive its use here, and its rows must not be
    // added or removed without another reset.
    beginResetModel();
    tabella_ = tabella;
    endResetModel();
}

void TModelloInterne::Aggiorna()
{
    // the rows stay the same: only their states change, and the current row stays
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TModelloInterne::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !tabella_ ? 0 : int(tabella_->Righe.size());
}

int TModelloInterne::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 7; }

QVariant TModelloInterne::data(const QModelIndex &indice, int ruolo) const
{
    // Before SourceInt there is no table, and the model is simply empty.
    if (!tabella_ || !indice.isValid() || indice.row() >= int(tabella_->Righe.size()))
        return {};
    const RigaInterna &r = tabella_->Righe[size_t(indice.row())];
    switch (ruolo) {
    case Qt::DisplayRole:
        switch (indice.column()) {
        case 0: return r.Linea;
        case 1: return FormatiLibreria().DateToStr(r.DataFattura);
        case 2: return r.NFattura;
        case 3: return r.CodicePrestazione;
        case 4: return r.CodiceProfessionista;
        case 5: return r.RagSoc;
        case 6: return r.S;
        default: return {};
        }
    case Qt::BackgroundRole: return coloreStato(r.S);
    case Qt::ForegroundRole: return QColor(Qt::black);
    default: return {};
    }
}

QVariant TModelloInterne::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento == Qt::Horizontal && ruolo == Qt::DisplayRole && sezione >= 0 && sezione < 7)
        return QString::fromLatin1(Campi[sezione]);
    return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
}

// ---------------------------------------------------------------- window

TCorrIntForm::TCorrIntForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("CorrIntForm"));
    ImpostaTitolo(QStringLiteral("Correzione interne senza professionisti"));
    auto *v = new QVBoxLayout(this);
    GridInt = new QTableView(this);
    GridInt->setObjectName(QStringLiteral("GridInt"));
    GridInt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridInt->setSelectionMode(QAbstractItemView::SingleSelection);
    GridInt->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridInt->verticalHeader()->hide();
    modello_ = new TModelloInterne(this);
    GridInt->setModel(modello_);
    // The grid is the delegate's parent because setItemDelegate does not take ownership.
    GridInt->setItemDelegate(new DelegatoStato(GridInt));
    v->addWidget(GridInt);

    auto *legenda = new QGridLayout;
    const std::pair<QColor, const char *> voci[] = {{Lime, ": Interne correggibili in automatico"},
                                                    {Rosso, ": Interne correggibili solo manualmente"},
                                                    {Acqua, ": Interne corrette"}};
    int n = 0;
    for (const auto &[colore, testo] : voci) {
        legenda->addWidget(riquadro(this, colore), n, 0);
        legenda->addWidget(new QLabel(QString::fromUtf8(testo), this), n, 1);
        ++n;
    }
    legenda->setColumnStretch(1, 1);
    v->addLayout(legenda);
    v->addWidget(Etichetta(this, QStringLiteral("LabelNota"),
                           QStringLiteral("La correzione automatica agisce su tutte le interne, la correzione manuale "
                                          "agisce su una \r\nsingola interna")));

    auto *pulsanti = new QHBoxLayout;
    ButtonCorrAuto = Pulsante(this, QStringLiteral("ButtonCorrAuto"), QStringLiteral("Correggi &Automatico"));
    ButtonCorrManu = Pulsante(this, QStringLiteral("ButtonCorrManu"), QStringLiteral("Correggi &Manuale"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    pulsanti->addWidget(ButtonCorrAuto);
    pulsanti->addWidget(ButtonCorrManu);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonChiudi);
    v->addLayout(pulsanti);

    Collega(ButtonCorrAuto, &QPushButton::clicked, this, &TCorrIntForm::ButtonCorrAutoClick);
    Collega(ButtonCorrManu, &QPushButton::clicked, this, &TCorrIntForm::ButtonCorrManuClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    resize(760, 420);
}

// To be called before the buttons can do anything: without a table both return at once. The
// corrections write the new state into the caller's own rows, so the caller sees the result there.
void TCorrIntForm::SourceInt(TMemTabInterne *tabella)
{
    tabella_ = tabella;
    modello_->Imposta(tabella);
    GridInt->resizeColumnsToContents();
    // A current row from the start lets the manual correction work without a click on the grid
    // first.
    if (modello_->rowCount() > 0)
        GridInt->setCurrentIndex(modello_->index(0, 0));
}

RigaInterna *TCorrIntForm::rigaCorrente()
{
    const QModelIndex i = GridInt->currentIndex();
    if (!tabella_ || !i.isValid() || i.row() >= int(tabella_->Righe.size()))
        return nullptr;
    // Points into the vector itself, so that the caller can change the state; it holds only as
    // long as no row is added or removed.
    return &tabella_->Righe[size_t(i.row())];
}

// On true the update is written but not committed, and the caller must still call Conferma. On
// false everything under the guard has already been undone and the user told, so the caller has
// only to stop.
bool TCorrIntForm::correggi(const RigaInterna &riga, const QString &professionista, GuardiaScrittura &scrittura)
{
    // curavel-aree: contesto (the corrections are one write under one guard on the context, all or none)
    IBTransaction *tr = TabX()->IBTransaction1();
    bool riuscita = false;
    if (lineaCorreggibile(riga.Linea)) {
        // by the internal document's own key: its date and number may be shared;
        // a document deleted since the check is not corrected
        try {
            riuscita = CorreggiProfessionistaDocumento(tr, riga.Linea, riga.Id, professionista);
        } catch (const IBError &) {
            // told below as a failed correction; a failed statement is in "Errore.sql"
        }
    }
    if (riuscita)
        return true;
    // Undone before the message, so that no uncommitted write waits while the user reads it.
    scrittura.Annulla();
    MessageDlg("Errore interno durante la correzione del documento " + riga.NFattura + " in data " +
                   FormatiLibreria().DateToStr(riga.DataFattura) + " della linea " + riga.Linea,
               TipoMsg::Warning, mbOK, this);
    return false;
}

void TCorrIntForm::ButtonCorrAutoClick()
{
    if (!tabella_)
        return;
    int correggibili = 0;
    // Adds 1 for each row in state "1". The total decides whether there is anything to do and
    // appears in the final message.
    for (const RigaInterna &r : tabella_->Righe)
        correggibili += r.S == QLatin1String("1");
    if (correggibili == 0) {
        Avviso(QStringLiteral("Non sono state individuate interne correggibili automaticamente"), this);
        return;
    }
    // Asked before the guard is created, so no write is open while the question waits for an
    // answer.
    if (!Conferma(QStringLiteral("Correggere automaticamente le interne che lo consentono?"), this))
        return;

    // the run's updates are committed together or not at all: a row turns
    // "3" only once its update is committed
    // curavel-aree: contesto (the corrections are one write under one guard on the context, all or none)
    GuardiaScrittura g(TabX()->IBTransaction1());
    // Pointers into the table's rows, valid because nothing adds or removes rows during the run.
    std::vector<RigaInterna *> corrette;
    bool riuscita = true;
    // From here on each way out must pass through riprendi, or the grid would stay frozen.
    GridInt->setUpdatesEnabled(false);
    for (RigaInterna &r : tabella_->Righe) {
        if (r.S != QLatin1String("1"))
            continue;
        if (!correggi(r, r.CodiceProfessionista, g)) {
            riuscita = false;
            // The first failure ends the run. If the third of five rows fails, correggi has undone
            // the first two as well, and none of the five changes state.
            break;
        }
        corrette.push_back(&r);
    }
    // Used after success and failure alike: refreshes the colours, goes back to the first row and
    // only then lets the grid repaint, once.
    auto riprendi = [&] {
        modello_->Aggiorna();
        if (modello_->rowCount() > 0)
            GridInt->setCurrentIndex(modello_->index(0, 0));
        GridInt->setUpdatesEnabled(true);
    };
    if (riuscita) {
        try {
            g.Conferma();
        } catch (const IBError &) {
            // A failed commit is undone and the grid released before the exception goes on; the
            // rows keep state "1" and can be tried again.
            g.Annulla();
            riprendi();
            throw;
        }
        for (RigaInterna *r : corrette)
            r->S = QStringLiteral("3");
    }
    riprendi();
    // After a failure nothing more is said, as correggi has already shown its warning. On success
    // the two numbers are equal, since a single failed row stops the run.
    if (riuscita)
        MessageDlg("Corrette " + QString::number(corrette.size()) + " su " + QString::number(correggibili) +
                       " correggibili",
                   TipoMsg::Information, mbOK, this);
}

void TCorrIntForm::ButtonCorrManuClick()
{
    RigaInterna *r = rigaCorrente();
    if (!r)
        return;
    // Each state but "2" ends here with its own message. A row in state "1" is sent to the
    // automatic correction, which already has its professional.
    if (r->S == QLatin1String("1")) {
        Avviso(QStringLiteral("La fattura selezionata è correggibile automaticamente"), this);
        return;
    }
    if (r->S == QLatin1String("3")) {
        Avviso(QStringLiteral("La fattura selezionata è già stata corretta"), this);
        return;
    }
    if (r->S != QLatin1String("2")) {
        Avviso(QStringLiteral("La fattura selezionata non è correggibile"), this);
        return;
    }

    TTabXForm *t = TabX();
    // The professionals that match this row's service. With none there is nobody to choose from,
    // so the search is not opened.
    const QStringList codici = ProfessionistiPrestazione(t->IBDatabase1(), r->CodicePrestazione);
    if (codici.isEmpty()) {
        Avviso(QStringLiteral("La prestazione indicata da questa interna non ha corrispondenze con nessuna prestazione "
                              "di nessun medico"),
               this);
        return;
    }

    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM req;
    req.NomeTabella = QStringLiteral("PROFESS");
    req.CodiceProgettoForm = dm->CodiceProgetto;
    req.SituazioneForm = dm->Situazioni().FormRicProfess;
    req.CodiceProgetto = dm->CodiceProgetto;
    req.SituazioneRVMGrid = dm->Situazioni().RVMGridRicProfess;
    req.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                    {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}};
    req.FocusIniziale = QStringLiteral("RAGSOC");
    req.CampiRitorno = {QStringLiteral("CODICE")};
    // Limits the search to the codes found above, so the user cannot pick a professional unrelated
    // to the service.
    req.FiltroValori = codici;
    req.CampoFiltro = QStringLiteral("CODICE");
    const QString scelto = EseguiRicercaRVM(t->GetNumUser(), this, req.Testo());
    // Nothing chosen: the window returns before a guard exists, and the row stays as it was.
    if (scelto.isEmpty())
        return;
    // curavel-aree: contesto (the corrections are one write under one guard on the context, all or none)
    GuardiaScrittura g(t->IBTransaction1());
    // The guard is already undone and the warning shown; the row keeps state "2" and can be tried
    // again.
    if (!correggi(*r, scelto, g))
        return;
    // If the commit throws, the two lines below are skipped, so the row is not shown as corrected.
    g.Conferma();
    r->S = QStringLiteral("3");
    modello_->Aggiorna();
}

} // namespace curavel
