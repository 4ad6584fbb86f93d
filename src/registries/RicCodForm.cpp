/*
 * Looks up clients by part of their name. Typing empties the list and restarts a timer; its tick
 * calls ApriQuery, which reopens the grid, and the grid's BeforeOpen hook builds the SQL from the
 * text typed so far. The labels under the grid mirror the query's current row through mostraRiga,
 * called again after every step that can move or empty that row. GridRicCod and QueryRicCod are
 * shared by all of these, so both must exist before Inizializzazione ties them together.
 */
#include "registries/RicCodForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "patients/ElenchiClienti.h"
#include "platform/IBDatabase.h"

namespace curavel {

TRicCodForm::TRicCodForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("RicCodForm"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(
        Etichetta(this, QStringLiteral("LabelNominativo"), QStringLiteral("Inserire il nominativo di un cliente")));
    EditNominativo = Campo(this, QStringLiteral("EditNominativo"));
    v->addWidget(EditNominativo);
    GridRicCod = new TRVMGrid(this);
    GridRicCod->setObjectName(QStringLiteral("GridRicCod"));
    v->addWidget(GridRicCod, 1);

    auto *dati = new QGridLayout;
    dati->setColumnStretch(1, 1);
    // The row number is taken before either widget is added, so caption and value share a row. An
    // empty QGridLayout already counts one row, so the first call gets row 1 and the five labels
    // fill rows 1 to 5.
    auto riga = [&](const QString &nome, const QString &didascalia) {
        auto *l = new QLabel(this);
        l->setObjectName(nome);
        // Lets the operator select the code or the address with the mouse and copy it.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const int r = dati->rowCount();
        dati->addWidget(Etichetta(this, nome + QStringLiteral("Didascalia"), didascalia), r, 0);
        dati->addWidget(l, r, 1);
        return l;
    };
    LabelCodice = riga(QStringLiteral("LabelCodice"), QStringLiteral("Codice:"));
    LabelRagSoc = riga(QStringLiteral("LabelRagSoc"), QStringLiteral("Rag. Soc:"));
    LabelDataNascita = riga(QStringLiteral("LabelDataNascita"), QStringLiteral("Data nascita:"));
    LabelIndirizzo = riga(QStringLiteral("LabelIndirizzo"), QStringLiteral("Indirizzo:"));
    LabelCitta = riga(QStringLiteral("LabelCitta"), QStringLiteral("Citta:"));
    v->addLayout(dati);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    pulsanti->addWidget(ButtonChiudi);
    v->addLayout(pulsanti);
    resize(640, 480);

    TimerRicCod = TimerDigitazione(this, QStringLiteral("TimerRicCod"));
    TTabXForm *t = TabX();
    // curavel-aree: contesto (the code search reads in the context's snapshot)
    QueryRicCod = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
    QueryRicCod->setObjectName(QStringLiteral("QueryRicCod"));

    // Each keystroke closes the old list at once, so the rows of an earlier text never stand
    // beside the new one. Calling start on a running QTimer begins its interval again, so the
    // query waits for a pause in the typing.
    Collega(EditNominativo, &QLineEdit::textChanged, this, [this] {
        GridRicCod->Chiudi();
        mostraRiga();
        TimerRicCod->start();
    });
    Collega(TimerRicCod, &QTimer::timeout, this, [this] { ApriQuery(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    // Comes last because it hands the grid its query and connects signals that end in mostraRiga,
    // which uses the query and all five labels.
    Inizializzazione();
}

TRicCodForm::~TRicCodForm() = default;

int TRicCodForm::SituazioneForm() const { return DataModule()->Situazioni().FormRicCod; }

void TRicCodForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Ricerca codice cliente"));
    TDataModuleCuravelF *dm = DataModule();
    TTabXForm *t = TabX();
    GridRicCod->CodiceProgetto = dm->CodiceProgetto;
    GridRicCod->Situazione = dm->Situazioni().RVMGridRicCod;
    GridRicCod->Utente = t->GetNumUser();
    GridRicCod->NomeTabella = QStringLiteral("CLIENTI");
    GridRicCod->TabellaPiccola = true;
    GridRicCod->DirectoryBin = t->GetV(ChiaveContesto::BinDir);
    GridRicCod->NomeDitta = t->Ditta();
    GridRicCod->AbilitaRicerca = true;
    // Tag is 1 between OnInizioRicerca and OnFineRicerca. An opening made in that span must keep
    // the SQL it has; rebuilding it from the typed name would undo the grid's own search.
    GridRicCod->BeforeOpen = [this] {
        if (GridRicCod->Tag == 1)
            return;
        PreparaElencoClientiPerNominativo(*QueryRicCod, EditNominativo->text());
        GridRicCod->SQLIniziale = QueryRicCod->SQL;
    };
    // The layout is saved only for a list that was really open, and neither during a grid search
    // nor while the grid is restoring a layout.
    GridRicCod->BeforeClose = [this] {
        if (GridRicCod->Tag != 1 && QueryRicCod->Active() && !GridRicCod->RipristinoInCorso())
            GridRicCod->SalvaAspettoGriglia();
    };
    GridRicCod->OnInizioRicerca = [this] { GridRicCod->Tag = 1; };
    GridRicCod->OnFineRicerca = [this] { GridRicCod->Tag = 0; };
    GridRicCod->SetSorgenteDati(QueryRicCod);
    // Connected after SetSorgenteDati because a Qt view gets a new selection model when its model
    // is set, and a connection to the earlier one would hear nothing.
    Collega(GridRicCod->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { mostraRiga(); });
    // A model reset clears the current row without emitting currentChanged, so the labels need
    // this second signal to follow it.
    Collega(GridRicCod->Modello(), &QAbstractItemModel::modelReset, this, [this] { mostraRiga(); });
    // the list stays empty until the operator types
    // curavel-aree: contesto (the position read in the snapshot the window opened in)
    CaricaPosizione(t->IBTransaction1());
}

// Stopping the timer keeps a pending tick from running the same search again. The transaction is
// made ready before Apri, because that is where BeforeOpen prepares the SQL and the query reads.
void TRicCodForm::ApriQuery()
{
    TimerRicCod->stop();
    GridRicCod->Chiudi();
    QueryRicCod->Transaction()->Assicura();
    GridRicCod->Apri();
    mostraRiga();
}

void TRicCodForm::mostraRiga()
{
    // Without a current row (query closed, no match, or past the last one) all five labels are
    // blanked instead of keeping the previous client.
    const bool riga = QueryRicCod->Active() && !QueryRicCod->IsEmpty() && !QueryRicCod->Eof();
    // These names must be columns of the SELECT that PreparaElencoClientiPerNominativo writes; a
    // column renamed there must be renamed here.
    const struct {
        QLabel *etichetta;
        const char *colonna;
    } campi[] = {{LabelCodice, "CODICE"},
                 {LabelRagSoc, "RAGSOC"},
                 {LabelDataNascita, "DATANASCITA"},
                 {LabelIndirizzo, "INDIRIZZO"},
                 {LabelCitta, "CITTA"}};
    for (const auto &c : campi)
        c.etichetta->setText(riga ? QueryRicCod->FieldByName(QString::fromLatin1(c.colonna)).AsString() : QString());
}

void AvviaRicCodForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TRicCodForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
