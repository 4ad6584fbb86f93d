/*
 * Shows the standard services in a grid and lets the operator mark several of them. The choice
 * lives in scelti_, a set of service codes, and not in Qt's selection: the model holds a pointer
 * to the set and colours the rows from it, while the form changes the set and asks for a repaint.
 * Riporta closes with mrOk only when something is chosen, and the caller then reads the codes with
 * SceltiInOrdine. Every closing goes through done, which also stores the window's position.
 */
#include "registries/RipGrPrForm.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/PosizioneForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "registries/OperazioniPrestazioni.h"

namespace curavel {

// the chosen rows' colour: one fixed blue, whatever the desktop's style
const QColor TModelloRipGrPr::ColoreScelta = QColor(58, 110, 165);

// Only the two colour roles are answered here. Text is black on every row and the background is
// either ColoreScelta or white, so the look does not depend on the desktop's palette.
QVariant TModelloRipGrPr::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
        // The code is read from its own column whichever cell is being painted, so the whole row
        // takes the colour. It must be the same text that codiceRiga puts in the set, or a chosen
        // row would stay white.
        const int c = ColonnaPerNome(QStringLiteral("CODICEPRESTAZIONE"));
        const QString codice =
            c >= 0 ? TModelloQuery::data(this->index(index.row(), c), Qt::EditRole).toString() : QString();
        return scelti_->contains(codice) ? ColoreScelta : QColor(Qt::white);
    }
    return TModelloQuery::data(index, role);
}

TRipGrPrForm::TRipGrPrForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("RipGrPrForm"));
    ImpostaTitolo(QStringLiteral("Riporta gruppo prestazioni standard"));
    resize(640, 480);
    TTabXForm *t = TabX();
    QueryPrestStd = new IBQuery(this, t->IBDatabase1(), t->IBDatabase1()->DefaultTransaction());
    QueryPrestStd->setObjectName(QStringLiteral("QueryPrestStd"));

    auto *v = new QVBoxLayout(this);
    LabelSuggerimento = Etichetta(this, QStringLiteral("LabelSuggerimento"),
                                  QStringLiteral("F3 o doppio click per selezionare / deselezionare"));
    v->addWidget(LabelSuggerimento);
    GridPrestStd = new QTableView(this);
    GridPrestStd->setObjectName(QStringLiteral("GridPrestStd"));
    GridPrestStd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's selection is off so that it cannot be confused with the chosen rows. The current cell
    // still moves, and F3 relies on it.
    GridPrestStd->setSelectionMode(QAbstractItemView::NoSelection);
    GridPrestStd->verticalHeader()->setDefaultSectionSize(18);
    GridPrestStd->installEventFilter(this);
    // The model keeps the address of scelti_, not a copy, so a change of the set shows at the next
    // repaint.
    SourcePrestStd = new TModelloRipGrPr(&scelti_, this);
    SourcePrestStd->SetQuery(QueryPrestStd);
    GridPrestStd->setModel(SourcePrestStd);
    v->addWidget(GridPrestStd, 1);
    auto *h = new QHBoxLayout;
    ButtonSelezTutto = Pulsante(this, QStringLiteral("ButtonSelezTutto"), QStringLiteral("&Selez. Tutto"));
    ButtonDeselezTutto = Pulsante(this, QStringLiteral("ButtonDeselezTutto"), QStringLiteral("&Deselez. Tutto"));
    ButtonRiporta = Pulsante(this, QStringLiteral("ButtonRiporta"), QStringLiteral("&Riporta"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    h->addWidget(ButtonSelezTutto);
    h->addWidget(ButtonDeselezTutto);
    h->addStretch(1);
    h->addWidget(ButtonRiporta);
    h->addWidget(ButtonChiudi);
    v->addLayout(h);

    Collega(GridPrestStd, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { Inverti(i.row()); });
    Collega(ButtonSelezTutto, &QPushButton::clicked, this, [this] { SelezionaTutto(); });
    Collega(ButtonDeselezTutto, &QPushButton::clicked, this, [this] { DeselezionaTutto(); });
    Collega(ButtonRiporta, &QPushButton::clicked, this, [this] { Riporta(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { done(mrCancel); });

    PreparaCatalogoPrestazioni(*QueryPrestStd);
    // A failed opening is reported and the window still appears, with an empty grid. The methods
    // that read rows test Active first, so the buttons then find nothing to choose.
    try {
        QueryPrestStd->Transaction()->Assicura();
        QueryPrestStd->Open();
    } catch (const IBError &) {
        MessageDlg(QStringLiteral("Errore interno durante l'apertura delle prestazioni standard"), TipoMsg::Error, mbOK,
                   this);
    }
    // The model was given the query before it was opened, so it has to be told to read the rows
    // now.
    SourcePrestStd->Ricarica();
    LarghezzeBase(GridPrestStd);
    CaricaPosizione();
}

// The query and the model are children of the form, deleted by the base destructor after scelti_
// is already gone. Detaching the query first leaves the model nothing to read in between.
TRipGrPrForm::~TRipGrPrForm() { SourcePrestStd->SetQuery(nullptr); }

int TRipGrPrForm::SituazioneForm() const { return DataModule()->Situazioni().FormRipGrPr; }

// An empty string means "no such row": the query is closed or the row is negative, as when the
// grid has no current cell.
QString TRipGrPrForm::codiceRiga(int riga) const
{
    if (!QueryPrestStd->Active() || riga < 0)
        return {};
    const int c = QueryPrestStd->IndiceCampo(QStringLiteral("CODICEPRESTAZIONE"));
    return QueryPrestStd->ValoreRiga(riga, c).toString();
}

void TRipGrPrForm::Inverti(int riga)
{
    const QString codice = codiceRiga(riga);
    if (codice.isEmpty())
        return;
    // QSet::remove tells whether the code was there, so one call both tests and removes. With A
    // chosen, Inverti on A removes it and stops; a second call finds nothing to remove and inserts
    // it again.
    if (!scelti_.remove(codice))
        scelti_.insert(codice);
    // The set is not part of the model's data, so no signal reports the change and the repaint
    // must be requested.
    GridPrestStd->viewport()->update();
}

void TRipGrPrForm::SelezionaTutto()
{
    if (!QueryPrestStd->Active())
        return;
    const int n = QueryPrestStd->RecordCount();
    for (int r = 0; r < n; ++r)
        scelti_.insert(codiceRiga(r));
    GridPrestStd->viewport()->update();
}

// A QSet has no order of its own, so the rows are walked and the chosen codes picked as they come.
// If the catalogue reads A, B, C and the operator marked C and then A, the result is A, C.
QStringList TRipGrPrForm::SceltiInOrdine() const
{
    QStringList codici;
    if (!QueryPrestStd->Active())
        return codici;
    const int n = QueryPrestStd->RecordCount();
    for (int r = 0; r < n; ++r) {
        const QString codice = codiceRiga(r);
        if (scelti_.contains(codice))
            codici << codice;
    }
    return codici;
}

void TRipGrPrForm::DeselezionaTutto()
{
    scelti_.clear();
    GridPrestStd->viewport()->update();
}

void TRipGrPrForm::Riporta()
{
    // With nothing chosen the dialog stays open, so mrOk from this button means at least one code.
    if (scelti_.isEmpty()) {
        Avviso(QStringLiteral("E' necessario selezionare almeno una prestazione standard"), this);
        return;
    }
    done(mrOk);
}

// QDialog's accept and reject both end here, so Esc and the title bar's close button store the
// position just as the form's own buttons do. The base call comes last and is reached even when
// saving fails with an IBError.
void TRipGrPrForm::done(int esito)
{
    if (TabX()->IBDatabase1()->Connected()) {
        try {
            SalvaPosizioneForm(this, TabX()->GetNumUser(), SituazioneForm(), DataModule()->CodiceProgetto,
                               TabX()->IBDatabase1());
        } catch (const IBError &e) {
            // the dialog still closes when its position cannot be stored
            // a lost server is said once, by the command that met it
            if (!e.ServerNonRaggiungibile())
                qWarning().noquote() << "Posizione della finestra" << objectName() << "non salvata:" << e.Messaggio();
        }
    }
    QDialog::done(esito);
}

bool TRipGrPrForm::eventFilter(QObject *o, QEvent *e)
{
    // F3 is consumed so that the table does not handle it as well. With no current cell the row is
    // -1, which Inverti ignores.
    if (o == GridPrestStd && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        const int riga = GridPrestStd->currentIndex().row();
        EseguiComando(this, [this, riga] { Inverti(riga); });
        return true;
    }
    return TFormCuravel::eventFilter(o, e);
}

} // namespace curavel
