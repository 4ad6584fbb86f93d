/*
 * Runs a modal search window with two linked grids, groups above and the services of the current
 * group below, with criteria and a drawn preview of the current service's symbol. Moving in the
 * groups writes the group's code into the hidden EditGRPrest; a change there closes the services
 * and starts a 200 ms timer, whose timeout opens them again for that code. The current service
 * fills the read-only fields, and a change of its code redraws the preview. AttivaSelezione()
 * rebuilds both lists from the criteria at once, without waiting for the timer.
 */
#include "clinical/RBPrestazForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "clinical/DataModuleBrimo.h"
#include "clinical/DisDentiForm.h"
#include "clinical/ImageForm.h"
#include "clinical/OperazioniGrafica.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Set as the label's fixed size, so anteprima() gets 96 by 120 from ImageSimbolo->size() even
// while the constructor runs, before the window is laid out.
const QSize DimensioneAnteprima(96, 120);

} // namespace

// Inizializzazione() comes last because it hands the queries to the grids and opens both lists at
// once: the fields, timer and connections its handlers use have to exist by then. It also reads
// the project code and the Situazione entries of brimo_.
TRBPrestazForm::TRBPrestazForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("RBPrestazForm"));
    QFont carattere(QStringLiteral("Tahoma"));
    carattere.setPixelSize(11);
    setFont(carattere);
    brimo_ = new TDataModuleBrimo(this, RifTabX);
    MostraEsito(brimo_->Apertura());

    auto *v = new QVBoxLayout(this);
    LabelGruppi = Etichetta(this, QStringLiteral("LabelGruppi"), QStringLiteral("Gruppi:"));
    v->addWidget(LabelGruppi);
    GridGruppi = new TRVMGrid(this);
    GridGruppi->setObjectName(QStringLiteral("GridGruppi"));
    v->addWidget(GridGruppi, 1);
    LabelPrestazioni = Etichetta(this, QStringLiteral("LabelPrestazioni"), QStringLiteral("Prestazioni:"));
    v->addWidget(LabelPrestazioni);
    GridBPrestaz = new TRVMGrid(this);
    GridBPrestaz->setObjectName(QStringLiteral("GridBPrestaz"));
    v->addWidget(GridBPrestaz, 2);

    // the criteria and the current service, the symbol's preview beside them
    auto *basso = new QHBoxLayout;
    auto *criteri = new QGridLayout;
    EditCodice = Campo(this, QStringLiteral("EditCodice"));
    EditNomePrestaz = Campo(this, QStringLiteral("EditNomePrestaz"));
    EditGruppo = Campo(this, QStringLiteral("EditGruppo"));
    EditUltimoAgg = new TEditData(this);
    EditUltimoAgg->setObjectName(QStringLiteral("EditUltimoAgg"));
    ButtonCodice = PulsanteDidascalia(this, QStringLiteral("ButtonCodice"), QStringLiteral("Codice"), EditCodice);
    ButtonNomePrestaz =
        PulsanteDidascalia(this, QStringLiteral("ButtonNomePrestaz"), QStringLiteral("Nome prestaz."), EditNomePrestaz);
    ButtonGruppo = PulsanteDidascalia(this, QStringLiteral("ButtonGruppo"), QStringLiteral("Gruppo"), EditGruppo);
    ButtonUltimoAgg =
        PulsanteDidascalia(this, QStringLiteral("ButtonUltimoAgg"), QStringLiteral("Ultimo agg."), EditUltimoAgg);
    EditCodice2 = CampoSolaLettura(this, QStringLiteral("EditCodice2"));
    EditNomePrestaz2 = CampoSolaLettura(this, QStringLiteral("EditNomePrestaz2"));
    EditGruppo2 = CampoSolaLettura(this, QStringLiteral("EditGruppo2"));
    EditUltimoAgg2 = CampoSolaLettura(this, QStringLiteral("EditUltimoAgg2"));
    EditGRPrest = CampoSolaLettura(this, QStringLiteral("EditGRPrest"));
    EditGRPrest->hide();
    const struct {
        QPushButton *didascalia;
        QWidget *criterio, *corrente;
    } righe[] = {{ButtonCodice, EditCodice, EditCodice2},
                 {ButtonNomePrestaz, EditNomePrestaz, EditNomePrestaz2},
                 {ButtonGruppo, EditGruppo, EditGruppo2},
                 {ButtonUltimoAgg, EditUltimoAgg, EditUltimoAgg2}};
    int r = 0;
    for (const auto &x : righe) {
        criteri->addWidget(x.didascalia, r, 0);
        criteri->addWidget(x.criterio, r, 1);
        criteri->addWidget(x.corrente, r, 2);
        ++r;
    }
    criteri->setColumnStretch(2, 1);
    basso->addLayout(criteri, 1);
    ImageSimbolo = new QLabel(this);
    ImageSimbolo->setObjectName(QStringLiteral("ImageSimbolo"));
    ImageSimbolo->setFixedSize(DimensioneAnteprima);
    ImageSimbolo->setAlignment(Qt::AlignCenter);
    basso->addWidget(ImageSimbolo);
    auto *pulsanti = new QVBoxLayout;
    ButtonAttivaSel = Pulsante(this, QStringLiteral("ButtonAttivaSel"), QStringLiteral("Attiva &Selez."));
    ButtonAnnullaSel = Pulsante(this, QStringLiteral("ButtonAnnullaSel"), QStringLiteral("&Annulla Selez."));
    ButtonRitorna = Pulsante(this, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    for (QPushButton *b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        pulsanti->addWidget(b);
    basso->addLayout(pulsanti);
    v->addLayout(basso);
    // a laptop's screen holds the window with its title bar
    resize(1024, 700);

    TimerGRPrest = new QTimer(this);
    TimerGRPrest->setObjectName(QStringLiteral("TimerGRPrest"));
    TimerGRPrest->setSingleShot(true);
    TimerGRPrest->setInterval(200);

    TTabXForm *t = TabX();
    // curavel-aree: contesto (the services picked for the document read in the snapshot it is edited in)
    QueryGruppi = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
    QueryGruppi->setObjectName(QStringLiteral("QueryGruppi"));
    // curavel-aree: contesto (the services picked for the document read in the snapshot it is edited in)
    QueryBPrestaz = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
    QueryBPrestaz->setObjectName(QStringLiteral("QueryBPrestaz"));

    Collega(ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSelezione(); });
    Collega(ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSelezione(); });
    // A result needs a service: with the list closed or empty the window stays open with a notice.
    // The grids' looks are saved before done() ends the window, as closeEvent() does for a plain
    // close.
    Collega(ButtonRitorna, &QPushButton::clicked, this, [this] {
        if (QueryBPrestaz->Active() && !QueryBPrestaz->IsEmpty()) {
            salvaAspetti();
            done(mrOk);
        } else
            Avviso(QStringLiteral("Nessuna prestazione selezionata"), this);
    });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    for (QLineEdit *e : {EditCodice, EditNomePrestaz, EditGruppo, static_cast<QLineEdit *>(EditUltimoAgg)})
        Collega(e, &QLineEdit::returnPressed, this, [this] { AttivaSelezione(); });
    // The services of the previous group are closed and their fields emptied at once, and each
    // change starts the 200 ms wait again: crossing five groups in quick steps opens the services
    // once, for the last one.
    Collega(EditGRPrest, &QLineEdit::textChanged, this, [this] {
        TimerGRPrest->stop();
        GridBPrestaz->Chiudi();
        servizioCorrente();
        TimerGRPrest->start();
    });
    Collega(TimerGRPrest, &QTimer::timeout, this, [this] {
        TimerGRPrest->stop();
        QueryBPrestaz->Transaction()->Assicura();
        GridBPrestaz->Apri();
        servizioCorrente();
    });
    Collega(EditCodice2, &QLineEdit::textChanged, this, [this] { anteprima(); });
    Inizializzazione();
}

TRBPrestazForm::~TRBPrestazForm() = default;

// Reads the row the services' query stands on, so the caller has to take the code while this
// window and its open query still exist. A closed query or one at its end gives an empty string.
QString TRBPrestazForm::CodiceScelto() const
{
    if (!QueryBPrestaz->Active() || QueryBPrestaz->Eof())
        return QString();
    return QueryBPrestaz->FieldByName(QStringLiteral("CODICE")).AsString();
}

// The folder gets a closing slash only when it has none, so /app and /app/ both lead to
// /app/Grafica/BRIMO1.ICO. Without the file the window keeps the icon it had.
void TRBPrestazForm::CaricaIcona()
{
    QString cartella = QCoreApplication::applicationDirPath();
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    const QString icona = cartella + QStringLiteral("Grafica/BRIMO1.ICO");
    if (QFileInfo::exists(icona))
        setWindowIcon(QIcon(icona));
}

// Called at the end of the constructor; a second call would connect the model signals again. The
// grids' handlers are set before AttivaSelezione() opens anything, because BeforeOpen supplies the
// statement of each list.
void TRBPrestazForm::Inizializzazione()
{
    CaricaIcona();
    TTabXForm *t = TabX();
    setWindowTitle(QStringLiteral("Ricerche Prestazioni - Ditta: ") + t->Ditta() + QStringLiteral(" - Utente: ") +
                   t->GetNomeUser());
    struct Griglia {
        TRVMGrid *griglia;
        IBQuery *query;
        int situazione;
        const char *tabella;
    };
    const Griglia griglie[] = {{GridGruppi, QueryGruppi, 12, "GRPREST"},
                               {GridBPrestaz, QueryBPrestaz, 13, "B_PRESTAZ"}};
    for (const Griglia &g : griglie) {
        TRVMGrid *grid = g.griglia;
        grid->CodiceProgetto = brimo_->CodiceProgetto;
        grid->Utente = t->GetNumUser();
        grid->Situazione = brimo_->Situazione[size_t(g.situazione)];
        grid->NomeTabella = QString::fromLatin1(g.tabella);
        grid->TabellaPiccola = true;
        grid->DirectoryBin = t->GetV(ChiaveContesto::BinDir);
        grid->NomeDitta = t->Ditta();
        grid->AbilitaRicerca = true;
        // Tag is 1 from the start to the end of a grid's own search. Meanwhile the BeforeOpen
        // handlers leave the statement alone, so the search is not overwritten by the criteria,
        // and BeforeClose saves no look.
        grid->OnInizioRicerca = [grid] { grid->Tag = 1; };
        grid->OnFineRicerca = [grid] { grid->Tag = 0; };
        // The query is copied into the handler as q, since the loop variable g is gone by the time
        // the grid closes.
        grid->BeforeClose = [grid, q = g.query] {
            if (grid->Tag != 1 && q->Active() && !grid->RipristinoInCorso())
                grid->SalvaAspettoGriglia();
        };
    }
    // the statements stay text for the grids' own searches: values as literals
    GridGruppi->BeforeOpen = [this] {
        if (GridGruppi->Tag == 1)
            return;
        PreparaElencoGruppiGrafica(*QueryGruppi, ApostrofoInAcuto(EditGruppo->text()));
        GridGruppi->SQLIniziale = QueryGruppi->SQL;
    };
    GridBPrestaz->BeforeOpen = [this] {
        if (GridBPrestaz->Tag == 1)
            return;
        FiltroPrestazioniGrafica f;
        f.codice = EditCodice->text();
        f.nome = ApostrofoInAcuto(EditNomePrestaz->text());
        // The services follow the hidden code of the current group, not EditGruppo: the text typed
        // there narrows only the groups' list.
        f.gruppo = EditGRPrest->text();
        f.aggiornamento = FormatiLibreria().StrToDate(EditUltimoAgg->text());
        PreparaElencoPrestazioniGrafica(*QueryBPrestaz, f);
        GridBPrestaz->SQLIniziale = QueryBPrestaz->SQL;
    };
    GridGruppi->AfterOpen = [this] {
        static const TModelloQuery::TitoloCampo titoli[] = {{"CODICEGRUPPO", "Gruppo"},
                                                            {"DESCRIZIONEGRUPPO", "Descrizione"}};
        GridGruppi->Modello()->ImpostaTitoli(titoli);
    };
    GridBPrestaz->AfterOpen = [this] {
        static const TModelloQuery::TitoloCampo titoli[] = {
            {"ID", "Id."},
            {"CODICE", "Codice"},
            {"NOMEPRESTAZIONE", "Nome prestaz."},
            {"GRUPPOPRESTAZIONE", "Gruppo"},
            {"DATAULTIMOAGGIORNAMENTO", "Ultimo agg."},
            {"PREZZOBASE", "Prezzo base"},
            {"PREZZO1", "Prezzo 1"},
            {"PREZZO2", "Prezzo 2"},
            {"PREZZO3", "Prezzo 3"},
            {"SIMBOLO", "Simbolo"},
        };
        GridBPrestaz->Modello()->ImpostaTitoli(titoli);
    };
    GridGruppi->SetSorgenteDati(QueryGruppi);
    GridBPrestaz->SetSorgenteDati(QueryBPrestaz);
    // Both signals are needed: a reset of the model drops the current index without emitting
    // currentChanged, so after a reset only modelReset tells that the current row is another.
    Collega(GridGruppi->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { gruppoCorrente(); });
    Collega(GridGruppi->Modello(), &QAbstractItemModel::modelReset, this, [this] { gruppoCorrente(); });
    Collega(GridBPrestaz->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { servizioCorrente(); });
    Collega(GridBPrestaz->Modello(), &QAbstractItemModel::modelReset, this, [this] { servizioCorrente(); });
    AttivaSelezione();
}

// Copies the current group's code into EditGRPrest, which drives the services' list. Without a
// current row the text becomes empty; writing the same code again emits no textChanged, so the
// open services stay as they are.
void TRBPrestazForm::gruppoCorrente()
{
    const bool riga = QueryGruppi->Active() && !QueryGruppi->IsEmpty() && !QueryGruppi->Eof();
    EditGRPrest->setText(riga ? QueryGruppi->FieldByName(QStringLiteral("CODICEGRUPPO")).AsString() : QString());
}

void TRBPrestazForm::servizioCorrente()
{
    const bool riga = QueryBPrestaz->Active() && !QueryBPrestaz->IsEmpty() && !QueryBPrestaz->Eof();
    auto campo = [&](const char *c) {
        return riga ? QueryBPrestaz->FieldByName(QString::fromLatin1(c)).AsString() : QString();
    };
    EditNomePrestaz2->setText(campo("NOMEPRESTAZIONE"));
    EditGruppo2->setText(campo("GRUPPOPRESTAZIONE"));
    EditUltimoAgg2->setText(campo("DATAULTIMOAGGIORNAMENTO"));
    const QString codice = campo("CODICE");
    // A different code emits textChanged, and the connection on EditCodice2 draws the preview; an
    // equal one emits nothing, so the other branch has to draw it directly.
    if (EditCodice2->text() != codice)
        EditCodice2->setText(codice);
    else
        anteprima(); // another service with the same code may carry another symbol
}

// Draws the symbol into anteprima_ and shows a copy in the label. The image is made anew and
// filled first, so nothing of the previous symbol stays. cellaAnteprima_ points at the member,
// whose address does not change with the assignment, so the chart reaches the new image.
void TRBPrestazForm::anteprima()
{
    const bool riga = QueryBPrestaz->Active() && !QueryBPrestaz->IsEmpty() && !QueryBPrestaz->Eof();
    const QString simbolo = riga ? QueryBPrestaz->FieldByName(QStringLiteral("SIMBOLO")).AsString() : QString();
    anteprima_ = QImage(ImageSimbolo->size(), QImage::Format_RGB32);
    anteprima_.fill(ColoriDenti::BtnFace);
    {
        TDisDentiForm chart(TabX()->Ditta(), &cellaAnteprima_, 0);
        chart.DisegnaDenti(QStringLiteral("11"), simbolo, ColoriDenti::Red, 44, 25, 2, true, false, nullptr);
    }
    ImageSimbolo->setPixmap(QPixmap::fromImage(anteprima_));
}

// The groups are opened first because the services' statement needs the current group's code.
// gruppoCorrente() brings EditGRPrest up to date before the services open; a change of its text
// starts the timer, which is stopped again at the end, or the same list would be opened twice.
void TRBPrestazForm::AttivaSelezione()
{
    GridGruppi->Chiudi();
    QueryGruppi->Transaction()->Assicura();
    GridGruppi->Apri();
    TimerGRPrest->stop();
    gruppoCorrente();
    GridBPrestaz->Chiudi();
    GridBPrestaz->Apri();
    // the reopened services follow the current group at once
    TimerGRPrest->stop();
    servizioCorrente();
}

// clear() emits no returnPressed, so the lists are reopened once, by the call below, and not once
// for each field.
void TRBPrestazForm::AnnullaSelezione()
{
    for (QLineEdit *e : {EditCodice, EditNomePrestaz, EditGruppo, static_cast<QLineEdit *>(EditUltimoAgg)})
        e->clear();
    AttivaSelezione();
}

// Runs before the window goes away by either route. Grids without a source, with a closed query or
// still restoring their look are skipped, so a look is saved only from a list that is open and
// settled.
void TRBPrestazForm::salvaAspetti()
{
    for (TRVMGrid *g : {GridGruppi, GridBPrestaz})
        if (g->SorgenteDati() && g->SorgenteDati()->Active() && !g->RipristinoInCorso())
            g->SalvaAspettoGriglia();
}

void TRBPrestazForm::closeEvent(QCloseEvent *e)
{
    salvaAspetti();
    TFormCuravel::closeEvent(e);
}

} // namespace curavel
