/*
 * Runs one of three accident-insurance queries, shows the answer in a grid and passes the same
 * rows to the report library. The constructor builds the widgets and then fills the agencies'
 * combo through Inizializzazione. Each query button calls Interroga, which reopens the one shared
 * query and reloads the model over it. Tipo and that open query are what ButtonStampaClick works
 * from later, so printing needs a successful Interroga with at least one row before it.
 */
#include "agenda/IntInfForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "agenda/Infortunistica.h"
#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The progress window of a step, closed on every way out.
std::unique_ptr<TInfoElabForm> avanzamento(QWidget *owner, const QString &testo)
{
    auto f = std::make_unique<TInfoElabForm>(owner);
    f->Label1->setText(testo);
    f->Label1->setAlignment(Qt::AlignCenter);
    // The steps shown here neither report how far they are nor can be interrupted, so the button
    // and the bar have no use.
    f->ButtonAnnulla->hide();
    f->BarraProgresso->hide();
    f->Mostra();
    return f;
}

// The column of the print table for one field of the answer.
QString definizioneColonna(const IBQuery::Colonna &c)
{
    // The cases are the SQL type codes of the database client. A type without a case of its own is
    // told apart by its scale below.
    switch (c.tipo) {
    case 448:
    case 452: { // VARCHAR, CHAR: the length is in bytes of the field's character set
        // The division turns bytes into characters: with charset 4 a length of 120 gives
        // VARCHAR(30), with charset 3 it gives VARCHAR(40). The max keeps the result from ever
        // being VARCHAR(0).
        const int perCarattere = c.charset == 4 ? 4 : c.charset == 3 ? 3 : 1;
        return QStringLiteral("%1 VARCHAR(%2)").arg(c.nome).arg(std::max(1, c.lunghezza / perCarattere));
    }
    case 570: return c.nome + QStringLiteral(" DATE");
    case 560: return c.nome + QStringLiteral(" TIME");
    case 510: return c.nome + QStringLiteral(" TIMESTAMP");
    default:
        // A negative scale marks a number with decimals. Whatever its scale, it goes to the print
        // table with two.
        if (c.scala < 0)
            return c.nome + QStringLiteral(" DECIMAL(15,2)");
        return c.nome + (c.tipo == 580 ? QStringLiteral(" BIGINT") : QStringLiteral(" INTEGER"));
    }
}

// The answer as the grid shows it: the values with two decimals and thousands.
class TModelloInterrogazione : public TModelloQuery {
public:
    using TModelloQuery::TModelloQuery;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        // Only the displayed text is changed; the other roles still give the value as the base
        // model has it.
        if (role == Qt::DisplayRole && index.isValid()) {
            const QString nome = NomeCampo(index.column()).toUpper();
            if (nome == QLatin1String("VALORE") || nome == QLatin1String("VALFATT") ||
                nome == QLatin1String("VALPAG")) {
                // The edit role is read to get the value rather than a text already made for
                // display. What can't be read as an amount is shown blank.
                const QVariant v = TModelloQuery::data(index, Qt::EditRole);
                const auto importo = Importo::DaValore(v);
                return importo ? importo->FormattaMigliaia(2) : QString();
            }
        }
        return TModelloQuery::data(index, role);
    }
};

} // namespace

TIntInfForm::TIntInfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("IntInfForm"));
    resize(900, 520);
    transazioneAnteprima_ = TransazioneLista(this, TabX()->IBDatabase1());
    // The query has no owner, so the destructor has to delete it; the model below is a child of
    // the window and goes later.
    QueryAnteprima = new IBQuery(nullptr, TabX()->IBDatabase1(), transazioneAnteprima_);
    QueryAnteprima->setObjectName(QStringLiteral("QueryAnteprima"));

    auto *v = new QVBoxLayout(this);
    auto *riga = new QHBoxLayout;
    v->addLayout(riga);
    ComboAgenzia = new QComboBox(this);
    ComboAgenzia->setObjectName(QStringLiteral("ComboAgenzia"));
    ComboAgenzia->setMinimumWidth(200);
    ButtonAgenzia = PulsanteDidascalia(this, QStringLiteral("ButtonAgenzia"), QStringLiteral("Agenzia"), ComboAgenzia);
    riga->addWidget(ButtonAgenzia);
    riga->addWidget(ComboAgenzia);
    ButtonDettaglio = Pulsante(this, QStringLiteral("ButtonDettaglio"), QStringLiteral("Mostra dettaglio"));
    ButtonRiepilogoPazienti =
        Pulsante(this, QStringLiteral("ButtonRiepilogoPazienti"), QStringLiteral("Riepilogo pazienti"));
    ButtonRiepilogoAgenzie =
        Pulsante(this, QStringLiteral("ButtonRiepilogoAgenzie"), QStringLiteral("Riepilogo agenzie"));
    for (QPushButton *b : {ButtonDettaglio, ButtonRiepilogoPazienti, ButtonRiepilogoAgenzie})
        riga->addWidget(b);
    riga->addStretch(1);

    GridAnteprima = new QTableView(this);
    GridAnteprima->setObjectName(QStringLiteral("GridAnteprima"));
    GridAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAnteprima->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAnteprima->verticalHeader()->setDefaultSectionSize(18);
    SourceAnteprima = new TModelloInterrogazione(this);
    SourceAnteprima->SetQuery(QueryAnteprima);
    GridAnteprima->setModel(SourceAnteprima);
    v->addWidget(GridAnteprima, 1);

    auto *basso = new QHBoxLayout;
    basso->addStretch(1);
    ButtonStampa = Pulsante(this, QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    basso->addWidget(ButtonStampa);
    basso->addWidget(ButtonChiudi);
    v->addLayout(basso);

    Collega(ButtonDettaglio, &QPushButton::clicked, this,
            [this] { Interroga(InterrogazioneInfortunistica::Dettaglio); });
    Collega(ButtonRiepilogoPazienti, &QPushButton::clicked, this,
            [this] { Interroga(InterrogazioneInfortunistica::RiepilogoPazienti); });
    Collega(ButtonRiepilogoAgenzie, &QPushButton::clicked, this,
            [this] { Interroga(InterrogazioneInfortunistica::RiepilogoAgenzie); });
    Collega(ButtonStampa, &QPushButton::clicked, this, [this] { ButtonStampaClick(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });

    // Comes last because it fills the combo made above. The command wrapper is there to report a
    // database error met while loading.
    EseguiComando(this, [this] { Inizializzazione(); });
}

TIntInfForm::~TIntInfForm()
{
    // The model outlives this body, being destroyed with the window's children, so it must let go
    // of the query before the query is deleted.
    SourceAnteprima->SetQuery(nullptr);
    delete QueryAnteprima;
}

int TIntInfForm::SituazioneForm() const { return DataModule() ? DataModule()->Situazioni().FormIntInf : 0; }

void TIntInfForm::Inizializzazione()
{
    AperturaAutonoma = false;
    ImpostaTitolo(QStringLiteral("Interrogazioni infortunistica"));
    CaricaPosizione();
    ComboAgenzia->clear();
    // The blank first entry lets the user leave the agency out: Interroga then passes an empty
    // text.
    ComboAgenzia->addItem(QString());
    // curavel-aree: contesto (the context's writes begun for the agencies' combo, loaded once at opening)
    TabX()->IBTransaction1()->Assicura();
    // curavel-aree: contesto (the agencies' combo loaded once at opening, in the context's snapshot)
    for (const AgenziaInfortunistica &a : AgenzieInfortunistica(TabX()->IBDatabase1(), TabX()->IBTransaction1()))
        ComboAgenzia->addItem(a.descrizione);
}

// One print project for each kind of query, as their columns differ; an unknown kind gives an
// empty name.
QString TIntInfForm::ProgettoStampa(InterrogazioneInfortunistica tipo)
{
    switch (tipo) {
    case InterrogazioneInfortunistica::Dettaglio: return QStringLiteral("StIntInf1.LST");
    case InterrogazioneInfortunistica::RiepilogoPazienti: return QStringLiteral("StIntInf2.LST");
    case InterrogazioneInfortunistica::RiepilogoAgenzie: return QStringLiteral("StIntInf3.LST");
    default: return {};
    }
}

bool TIntInfForm::Interroga(InterrogazioneInfortunistica tipo)
{
    // Set before the query runs, so it also changes when the query fails; the print then relies on
    // its check that the query is open.
    Tipo = static_cast<int>(tipo);
    auto info = avanzamento(this, QStringLiteral("Interrogazione in corso"));
    try {
        // The old answer is closed before the text is replaced. The transaction must be running
        // before the query is prepared and opened.
        QueryAnteprima->Close();
        transazioneAnteprima_->Assicura();
        PreparaInterrogazioneInfortunistica(*QueryAnteprima, tipo, ComboAgenzia->currentText());
        QueryAnteprima->Open();
    } catch (const IBError &e) {
        // Thrown on from here, the error also closes the progress window, since info is destroyed
        // on the way out.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // nothing written: the answer is simply empty
        SourceAnteprima->Ricarica();
        // The progress window goes first, so that it doesn't stay up beside the message while that
        // waits for an answer.
        info.reset();
        MessageDlg(QStringLiteral("Errore interno durante l'interrogazione:\r\n") + e.Messaggio(), TipoMsg::Error, mbOK,
                   this);
        return false;
    }
    info.reset();
    SourceAnteprima->Ricarica();
    // The base widths are set for the whole grid, so the fixed ones below must follow to prevail.
    LarghezzeBase(GridAnteprima);
    const struct {
        const char *nome;
        int larghezza;
    } larghezze[] = {{"COGNOMENOME", 250}, {"NOTE", 200}, {"VALORE", 80}, {"VALFATT", 80}, {"VALPAG", 80}};
    for (const auto &l : larghezze) {
        // The three queries don't share all these columns; a negative index means this answer
        // lacks the column, and it is skipped.
        const int c = SourceAnteprima->ColonnaPerNome(QString::fromLatin1(l.nome));
        if (c >= 0)
            GridAnteprima->setColumnWidth(c, l.larghezza);
    }
    return true;
}

void TIntInfForm::ButtonStampaClick()
{
    // Covers the window before its first query, a query that failed and an answer without rows.
    if (Tipo < 0 || !QueryAnteprima->Active() || QueryAnteprima->IsEmpty()) {
        MessageDlg(QStringLiteral("Effettuare prima un'interrogazione"), TipoMsg::Warning, mbOK, this);
        return;
    }
    if (!Conferma(QStringLiteral("Effettuare la stampa?"), this))
        return;
    TRichiestaStampa s(TabX());
    s.TabellaUnica = true;
    s.NomeFileReport = ProgettoStampa(static_cast<InterrogazioneInfortunistica>(Tipo));
    s.TitoloStampa = QStringLiteral("Stampa interrogazione infortunistica");
    // the choice of output is the report library's
    s.Modo = TRichiestaStampa::Nessuna;
    s.NascondiOpzioniPrint = false;
    s.DettaglioErrore = true;
    // Definitions are added in the order of the answer's fields, the same order in which each
    // row's values are added below: the two match by position only.
    for (const IBQuery::Colonna &c : QueryAnteprima->Colonne())
        s.ColonneRighe << definizioneColonna(c);
    {
        // The inner block ends the progress window before Esegui, which lets the user choose the
        // output.
        auto info = avanzamento(this, QStringLiteral("Preparazione stampa in corso"));
        const int n = QueryAnteprima->RecordCount();
        for (int r = 0; r < n; ++r) {
            QVariantList riga;
            // Values come from the query, not from the grid's model, so amounts reach the print
            // table as numbers and not as formatted text.
            for (int c = 0; c < QueryAnteprima->FieldCount(); ++c)
                riga << QueryAnteprima->ValoreRiga(r, c);
            s.Righe.push_back(riga);
        }
    }
    s.Esegui();
}

void AvviaIntInfForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    // The starter creates the window through this function, handing it the data module; the window
    // has no owner widget.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TIntInfForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
