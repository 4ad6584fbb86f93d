/*
 * Runs a dialog that lists the plans of an invoice's client, shows the lines of the current one
 * and keeps the chosen link in piano_. A change of row puts the plan's ID in the hidden
 * EditIDTerapia, whose change closes the lines and restarts a timer, and the timeout opens them
 * again for that ID. The associate and dissociate buttons change just piano_ and repaint, and the
 * confirming button writes it in a unit of work of its own.
 */
#include "clinical/FatturePianoTerapieForm.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "clinical/OperazioniTerapie.h"
#include "document_data/ScrittureDocumenti.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

TFatturePianoTerapieForm::TFatturePianoTerapieForm(QWidget *owner, TDataModuleCuravelF **rifDataModule,
                                                   const QString &idDocumento)
    : TFormCuravel(owner, rifDataModule), idDocumento_(idDocumento)
{
    setObjectName(QStringLiteral("FatturePianoTerapieForm"));
    CaricaIconaCuravel(this);
    TTabXForm *t = TabX();
    setWindowTitle(QStringLiteral("Piani terapie collegati al paziente - Utente: ") + t->GetNomeUser() +
                   QStringLiteral(" - Ditta: ") + t->Ditta());

    auto *v = new QVBoxLayout(this);
    LabelTerapie =
        Etichetta(this, QStringLiteral("LabelTerapie"), QStringLiteral("Piani terapie collegati al paziente:"));
    v->addWidget(LabelTerapie);
    GridTerapie = new TRVMGrid(this);
    GridTerapie->setObjectName(QStringLiteral("GridTerapie"));
    v->addWidget(GridTerapie, 1);
    auto *h1 = new QHBoxLayout;
    ButtonAssocia = Pulsante(this, QStringLiteral("ButtonAssocia"), QStringLiteral("Associa piano a fattura"));
    ButtonDissocia = Pulsante(this, QStringLiteral("ButtonDissocia"), QStringLiteral("Dissocia piano da fattura"));
    h1->addWidget(ButtonAssocia);
    h1->addWidget(ButtonDissocia);
    h1->addStretch();
    v->addLayout(h1);
    LabelPrestazioni =
        Etichetta(this, QStringLiteral("LabelPrestazioni"), QStringLiteral("Prestazioni piano terapie:"));
    v->addWidget(LabelPrestazioni);
    GridPrestazioni = new TRVMGrid(this);
    GridPrestazioni->setObjectName(QStringLiteral("GridPrestazioni"));
    v->addWidget(GridPrestazioni, 1);
    auto *h2 = new QHBoxLayout;
    ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("Chiudi confermando associazioni"));
    ButtonCancel = Pulsante(this, QStringLiteral("ButtonCancel"), QStringLiteral("Chiudi annullando associazioni"));
    h2->addStretch();
    h2->addWidget(ButtonOk);
    h2->addWidget(ButtonCancel);
    v->addLayout(h2);
    // This hidden field carries the current plan's ID. QLineEdit signals only a real change of
    // text, so setting the same ID again does not reload the lines.
    EditIDTerapia = new QLineEdit(this);
    EditIDTerapia->setObjectName(QStringLiteral("EditIDTerapia"));
    EditIDTerapia->hide();
    for (TRVMGrid *g : {GridTerapie, GridPrestazioni}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->AbilitaRicerca = false;
    }
    resize(800, 600);

    TimerPrestazioni = new QTimer(this);
    TimerPrestazioni->setObjectName(QStringLiteral("TimerPrestazioni"));
    // Moving quickly through the plans restarts the 400 ms wait, so the lines are read just for
    // the plan where the user stops.
    TimerPrestazioni->setSingleShot(true);
    TimerPrestazioni->setInterval(400);

    // read as committed now: the invoice may have been saved a moment ago by a
    // unit of work of its own (F7, the document's save), after the caller's snapshot began
    TransazionePropria *lista = TransazioneLista(this, t->IBDatabase1());
    QueryTerapie = new IBQuery(this, t->IBDatabase1(), lista);
    QueryTerapie->setObjectName(QStringLiteral("QueryTerapie"));
    QueryPrestazioni = new IBQuery(this, t->IBDatabase1(), lista);
    QueryPrestazioni->setObjectName(QStringLiteral("QueryPrestazioni"));
    // The IDTERAPIA parameter is filled in later by TimerPrestazioniTimer, so this query must not
    // be opened before that.
    PreparaElencoRighePiano(*QueryPrestazioni);

    ImpostaFormatoImporto(QueryPrestazioni, {QStringLiteral("IMPORTO")}, 2);
    ImpostaFormatoOra(QueryPrestazioni, {QStringLiteral("ORA")});

    Collega(ButtonAssocia, &QPushButton::clicked, this, [this] { ButtonAssociaClick(); });
    Collega(ButtonDissocia, &QPushButton::clicked, this, [this] { ButtonDissociaClick(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    Collega(EditIDTerapia, &QLineEdit::textChanged, this, [this] { EditIDTerapiaChange(); });
    Collega(TimerPrestazioni, &QTimer::timeout, this, [this] { TimerPrestazioniTimer(); });

    // the invoice's link counts only while its plan is closed
    lista->Assicura();
    // Read before the grid opens, so that the linked plan is already known when its rows are first
    // coloured.
    piano_ = PianoChiusoDellaFattura(lista, idDocumento_.toLongLong());
    PreparaElencoPianiCliente(*QueryTerapie, idDocumento_.toLongLong());
    GridTerapie->SetSorgenteDati(QueryTerapie);
    GridPrestazioni->SetSorgenteDati(QueryPrestazioni);
    // the plan linked to the invoice stands out in lime
    GridTerapie->Modello()->ImpostaColoreRiga([this](int riga) {
        // Reads piano_ at the moment of painting, which is why the buttons need only refresh the
        // viewport after changing it. The invalid QColor stands for a row without a colour of its
        // own.
        return !piano_.isEmpty() && QueryTerapie->ValoreRiga(riga, 0).toString() == piano_ ? QColor(Qt::green)
                                                                                           : QColor();
    });
    GridTerapie->Apri();
    // The view gets a new selection model whenever its model is set, so this link has to follow
    // SetSorgenteDati.
    Collega(GridTerapie->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { pianoCorrente(); });
    // A model reset clears the current row without a currentChanged signal, so it needs a link of
    // its own.
    Collega(GridTerapie->Modello(), &QAbstractItemModel::modelReset, this, [this] { pianoCorrente(); });
    // Neither link existed while Apri ran, so the first plan is taken over by hand.
    pianoCorrente();
}

TFatturePianoTerapieForm::~TFatturePianoTerapieForm() = default;

// Takes the ID from the query's current record, not from the grid's index, so it relies on the two
// standing on the same row. An empty list clears the field, which in turn closes the lines.
void TFatturePianoTerapieForm::pianoCorrente()
{
    const bool riga = QueryTerapie->Active() && !QueryTerapie->Eof();
    EditIDTerapia->setText(riga ? QueryTerapie->FieldByName(QStringLiteral("ID")).AsString() : QString());
}

void TFatturePianoTerapieForm::EditIDTerapiaChange()
{
    TimerPrestazioni->stop();
    // Closed at once and not at the timeout, or the lines of the former plan would stand under the
    // new one during the wait.
    GridPrestazioni->Chiudi();
    TimerPrestazioni->start();
}

void TFatturePianoTerapieForm::TimerPrestazioniTimer()
{
    TimerPrestazioni->stop();
    const QString id = EditIDTerapia->text();
    if (id.isEmpty())
        return;
    // The parameter must be set before the grid opens the query, which reads the lines of this
    // plan.
    QueryPrestazioni->SetParam(QStringLiteral("IDTERAPIA"), id.toLongLong());
    GridPrestazioni->Apri();
}

// Checks in turn that there is a plan, that none is linked yet and that this one is closed, so
// changing a link takes a dissociation first.
void TFatturePianoTerapieForm::ButtonAssociaClick()
{
    if (!QueryTerapie->Active() || QueryTerapie->IsEmpty()) {
        Avviso(QStringLiteral("Nessun piano terapia selezionato"), this);
        return;
    }
    if (!piano_.isEmpty()) {
        Avviso(QStringLiteral("Attenzione: è già associato un piano terapia.\rEffettuare prima la dissociazione"),
               this);
        return;
    }
    if (QueryTerapie->FieldByName(QStringLiteral("STATUS")).AsString().trimmed() != QLatin1String("CHIUSO")) {
        Avviso(QStringLiteral("Attenzione: è possibile associare solo piani terapia chiusi"), this);
        return;
    }
    // Taken as text from the ID field, the form the row colouring compares with.
    piano_ = QueryTerapie->FieldByName(QStringLiteral("ID")).AsString();
    GridTerapie->viewport()->update();
}

void TFatturePianoTerapieForm::ButtonDissociaClick()
{
    if (piano_.isEmpty()) {
        Avviso(QStringLiteral("Nessun piano associato"), this);
        return;
    }
    // An empty piano_ is what ButtonOkClick turns into a removal of the link.
    piano_.clear();
    GridTerapie->viewport()->update();
}

void TFatturePianoTerapieForm::ButtonOkClick()
{
    TTabXForm *t = TabX();
    try {
        // a unit of its own, committed now: the caller's snapshot may not see the invoice
        // curavel-aree: contesto (names the database of a unit of work of its own, which it does not end)
        const UnitaDiLavoro lavoro(t->IBTransaction1(), true);
        GuardiaScrittura g(lavoro.Transazione(), GuardiaScrittura::Fine::Chiudendo);
        // Writes the state as it stands, changed or not: nullopt when no plan is linked, otherwise
        // the plan's ID. An exception here skips Conferma.
        AssociaPianoTerapie(lavoro.Transazione(), idDocumento_.toLongLong(),
                            piano_.isEmpty() ? std::nullopt : std::optional<qint64>(piano_.toLongLong()));
        g.Conferma();
    } catch (const IBError &e) {
        // Rethrowing also skips done below, so the dialog does not close here and piano_ keeps the
        // user's choice for another try.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante il salvataggio delle modifiche:\r") + e.Messaggio(),
                   TipoMsg::Error, mbOK, this);
    }
    done(mrOk);
}

void TFatturePianoTerapieForm::ButtonCancelClick() { done(mrCancel); }

} // namespace curavel
