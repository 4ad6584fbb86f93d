/*
 * Compares the Brimo clients, read from a Paradox table, with the clients of the practice's
 * database and brings the chosen ones into line. CalcolaAnteprima walks the table and fills
 * TabAnteprima with the missing and differing clients, the operator toggles the mark in the hidden
 * column S, and RegolarizzaAnomalie writes the rows marked "1" under one guard, after which the
 * comparison runs again. The comparison and the write share TabBrimo and its one cursor, so each
 * positions it for itself. Inizializzazione has to open that table before either can work.
 */
#include "patients/RegBrimoForm.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "patients/ClientiBrimo.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"

namespace curavel {

// The mark is read from column S of the same row, so the cells of a row take one colour. Only "1"
// counts as selected: "0" and the empty text both give the base colour.
void TDelegatoAnteprima::initStyleOption(QStyleOptionViewItem *opzione, const QModelIndex &indice) const
{
    // The base call comes first because it fills the option from the model and would overwrite the
    // colours set below.
    QStyledItemDelegate::initStyleOption(opzione, indice);
    const bool selezionata = indice.sibling(indice.row(), TRegBrimoForm::ColS).data().toString() == QLatin1String("1");
    opzione->backgroundBrush = selezionata ? QBrush(Qt::yellow) : opzione->palette.brush(QPalette::Base);
    opzione->palette.setColor(QPalette::Text, Qt::black);
    // Black is set for highlighted text too, so that the current row stays readable on yellow.
    opzione->palette.setColor(QPalette::HighlightedText, Qt::black);
}

TRegBrimoForm::TRegBrimoForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("RegBrimoForm"));
    auto *v = new QVBoxLayout(this);
    auto *alto = new QHBoxLayout;
    alto->addWidget(
        Etichetta(this, QStringLiteral("LabelBrimo"), QStringLiteral("Totale clienti Brimo da controllare:")));
    LabelTotaleBrimo = Etichetta(this, QStringLiteral("LabelTotaleBrimo"), QStringLiteral("0"));
    alto->addWidget(LabelTotaleBrimo);
    alto->addSpacing(20);
    alto->addWidget(Etichetta(this, QStringLiteral("LabelIrregolari"), QStringLiteral("Totale clienti irregolari:")));
    LabelTotaleIrregolari = Etichetta(this, QStringLiteral("LabelTotaleIrregolari"), QStringLiteral("0"));
    alto->addWidget(LabelTotaleIrregolari);
    alto->addStretch(1);
    ButtonTrovaAnomalie = Pulsante(this, QStringLiteral("ButtonTrovaAnomalie"), QStringLiteral("&Trova anomalie"));
    ButtonRegolarizzaAnomalie =
        Pulsante(this, QStringLiteral("ButtonRegolarizzaAnomalie"), QStringLiteral("&Regolarizza"));
    alto->addWidget(ButtonTrovaAnomalie);
    alto->addWidget(ButtonRegolarizzaAnomalie);
    v->addLayout(alto);
    v->addWidget(Etichetta(this, QStringLiteral("LabelSuggerimento"),
                           QStringLiteral("F3 o doppio click per selezionare/deselezionare")));

    // The five columns follow the enum in the header (ColCodice = 0 to ColS = 4); aggiungiRiga
    // fills them in the same order, so a new column has to be added in the three places.
    TabAnteprima = new QStandardItemModel(0, 5, this);
    TabAnteprima->setObjectName(QStringLiteral("TabAnteprima"));
    TabAnteprima->setHorizontalHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Rag. Soc."),
                                             QStringLiteral("Status"), QStringLiteral("Irregolarità"),
                                             QStringLiteral("S")});
    GridAnteprima = new QTableView(this);
    GridAnteprima->setObjectName(QStringLiteral("GridAnteprima"));
    GridAnteprima->setModel(TabAnteprima);
    GridAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAnteprima->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate, hence the grid as its parent.
    GridAnteprima->setItemDelegate(new TDelegatoAnteprima(GridAnteprima));
    // Hidden only in the view: the model keeps the column, where the delegate and the selection
    // methods find the mark. The stretch set below then goes to the irregularities, the last
    // visible column.
    GridAnteprima->setColumnHidden(ColS, true);
    GridAnteprima->setColumnWidth(ColCodice, 80);
    GridAnteprima->setColumnWidth(ColRagSoc, 220);
    GridAnteprima->setColumnWidth(ColStatus, 90);
    GridAnteprima->horizontalHeader()->setStretchLastSection(true);
    GridAnteprima->installEventFilter(this);
    v->addWidget(GridAnteprima, 1);

    auto *basso = new QHBoxLayout;
    ButtonSelezionaTutto = Pulsante(this, QStringLiteral("ButtonSelezionaTutto"), QStringLiteral("&Sel. Tutto"));
    ButtonDeselezionaTutto = Pulsante(this, QStringLiteral("ButtonDeselezionaTutto"), QStringLiteral("&Desel. Tutto"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    basso->addWidget(ButtonSelezionaTutto);
    basso->addWidget(ButtonDeselezionaTutto);
    basso->addStretch(1);
    basso->addWidget(ButtonChiudi);
    v->addLayout(basso);
    resize(760, 520);

    Collega(ButtonTrovaAnomalie, &QPushButton::clicked, this, [this] { ButtonTrovaAnomalieClick(); });
    Collega(ButtonRegolarizzaAnomalie, &QPushButton::clicked, this, [this] { ButtonRegolarizzaAnomalieClick(); });
    Collega(ButtonSelezionaTutto, &QPushButton::clicked, this, [this] { SelezionaDeselezionaTutto(true); });
    Collega(ButtonDeselezionaTutto, &QPushButton::clicked, this, [this] { SelezionaDeselezionaTutto(false); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(GridAnteprima, &QTableView::doubleClicked, this, [this] { SelezionaDeseleziona(); });
    // Comes last because it writes to LabelTotaleBrimo, which must exist by then.
    Inizializzazione();
}

// Defined here because the header only forward-declares TabellaParadox, and the unique_ptr needs
// the complete type to delete it.
TRegBrimoForm::~TRegBrimoForm() = default;

int TRegBrimoForm::SituazioneForm() const { return DataModule()->Situazioni().FormRegBrimo; }

// A table that can't be opened gives a warning but doesn't stop the window: TabBrimo then exists
// without being open, a state CalcolaAnteprima tests before reading.
void TRegBrimoForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Regolarizzazione clienti Brimo"));
    TabBrimo = std::make_unique<TabellaParadox>();
    try {
        TabBrimo->Apri(PercorsoClientiBrimo(TabX()));
        LabelTotaleBrimo->setText(QString::number(TabBrimo->RecordCount()));
    } catch (const ParadoxError &e) {
        MessageDlg("Impossibile accedere alla tabella clienti Brimo\r" + e.Messaggio(), TipoMsg::Warning, mbOK, this);
    }
    CaricaPosizione();
}

bool TRegBrimoForm::eventFilter(QObject *o, QEvent *e)
{
    // Acts on the release of F3 while the grid has the event; returning true keeps the key from
    // the grid's own handling.
    if (o == GridAnteprima && e->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        SelezionaDeseleziona();
        return true;
    }
    return TFormCuravel::eventFilter(o, e);
}

// New rows start with the mark "1", so after a comparison the whole list is selected and the
// operator takes out what must not be written. The model owns the items once the row is appended.
void TRegBrimoForm::aggiungiRiga(const QString &codice, const QString &ragSoc, const QString &status,
                                 const QString &irregolarita)
{
    QList<QStandardItem *> riga;
    for (const QString &s : {codice, ragSoc, status, irregolarita, QStringLiteral("1")})
        riga << new QStandardItem(s);
    TabAnteprima->appendRow(riga);
}

// Makes a row current. A row out of range, including the -1 of a grid without a current row,
// becomes row 0; an empty preview is left alone.
void TRegBrimoForm::posiziona(int riga)
{
    if (TabAnteprima->rowCount() == 0)
        return;
    if (riga < 0 || riga >= TabAnteprima->rowCount())
        riga = 0;
    GridAnteprima->setCurrentIndex(TabAnteprima->index(riga, ColCodice));
}

void TRegBrimoForm::ButtonTrovaAnomalieClick()
{
    if (MessageDlg(
            QStringLiteral("Eseguire il confronto tra l'anagrafica clienti Brimo e l'anagrafica clienti Agenda?"),
            TipoMsg::Confirmation, mbYesNo, this) != mrYes)
        return;
    CalcolaAnteprima();
    // The rows are tested rather than the irregular total, because a missing client has a row but
    // is not in that total.
    if (TabAnteprima->rowCount() == 0)
        MessageDlg(QStringLiteral("Nessun cliente irregolare"), TipoMsg::Information, mbOK, this);
}

// Rebuilds the preview from nothing, so marks changed by the operator are lost. The query is
// prepared once and opened again for each client code. A cancellation ends the loop but keeps the
// rows found so far.
void TRegBrimoForm::CalcolaAnteprima()
{
    TabAnteprima->removeRows(0, TabAnteprima->rowCount());
    if (!TabBrimo || !TabBrimo->Aperta())
        return;
    TInfoElabForm info(this);
    info.Label1->setText(QStringLiteral("Analisi"));
    info.BarraProgresso->setValue(0);
    info.Mostra();

    TTabXForm *t = TabX();
    int irregolari = 0;
    try {
        LetturaIsolata lettura(t->IBDatabase1());
        IBQuery &q = lettura.Query();
        PreparaLetturaClienteBrimo(q);
        q.Prepare();
        const int totale = TabBrimo->RecordCount();
        int n = 0;
        QElapsedTimer tempo;
        tempo.start();
        // With -1 the first client always refreshes the window, even at 0 percent.
        int percento = -1;
        for (TabBrimo->First(); !TabBrimo->Eof() && !info.Annullato; TabBrimo->Next()) {
            ++n;
            const QString codice = TabBrimo->Testo(QStringLiteral("Codice"));
            // the window is pumped as the bar moves, so that a cancellation is seen
            const int ora = totale > 0 ? n * 100 / totale : 100;
            // Refreshes when the whole percentage changes or 100 ms have passed. With 250 clients,
            // n = 1 and 2 give 0 and n = 3 gives 300 / 250 = 1, so the second client refreshes
            // only if the time has run out.
            if (ora != percento || tempo.elapsed() >= 100) {
                percento = ora;
                tempo.restart();
                info.Label2->setText("Cliente " + codice);
                info.Avanzamento(n, totale);
            }
            ApriClienteBrimo(q, codice);
            const QString cognome = TabBrimo->Testo(QStringLiteral("Cognome"));
            const QString nome = TabBrimo->Testo(QStringLiteral("Nome"));
            const QString ragSoc = cognome + QLatin1Char(' ') + nome;
            // An empty result means the practice has no client with this code; there is nothing to
            // compare, and continue still moves the table on through the loop's Next.
            if (q.Eof()) {
                aggiungiRiga(codice, ragSoc, QStringLiteral("MANCANTE"), QString());
                continue;
            }
            const QStringList diverse = DifferenzeBrimo(*TabBrimo, q);
            if (!diverse.isEmpty()) {
                aggiungiRiga(codice, ragSoc, QStringLiteral("IRREGOLARE"), diverse.join(QLatin1Char(',')));
                // Only differing clients are counted here; the missing ones show in the list but
                // not in the label.
                ++irregolari;
            }
        }
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg("Errore interno durante il confronto:\r" + e.Messaggio(), TipoMsg::Error, mbOK, this);
    }
    LabelTotaleIrregolari->setText(QString::number(irregolari));
    posiziona(0);
    info.close();
}

// Toggles the current row: "1" becomes "0", while "0" or the empty text left by a general
// deselection becomes "1".
void TRegBrimoForm::SelezionaDeseleziona()
{
    const QModelIndex i = GridAnteprima->currentIndex();
    if (!i.isValid())
        return;
    QStandardItem *s = TabAnteprima->item(i.row(), ColS);
    s->setText(s->text() == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    // The changed cell is in the hidden column, so the visible cells of the row need an explicit
    // repaint to take the new colour.
    GridAnteprima->viewport()->update();
}

void TRegBrimoForm::SelezionaDeselezionaTutto(bool seleziona)
{
    // Without a current row this is -1, which posiziona turns into the first row.
    const int corrente = GridAnteprima->currentIndex().row();
    for (int r = 0; r < TabAnteprima->rowCount(); ++r)
        TabAnteprima->item(r, ColS)->setText(seleziona ? QStringLiteral("1") : QString());
    posiziona(corrente);
    GridAnteprima->viewport()->update();
}

void TRegBrimoForm::ButtonRegolarizzaAnomalieClick()
{
    // The scan stops at the first marked row, since one is enough to go on.
    bool scelte = false;
    for (int r = 0; r < TabAnteprima->rowCount() && !scelte; ++r)
        scelte = TabAnteprima->item(r, ColS)->text() == QLatin1String("1");
    if (!scelte) {
        MessageDlg(QStringLiteral("Nessuna anomalia selezionata"), TipoMsg::Warning, mbOK, this);
        return;
    }
    if (MessageDlg(QStringLiteral("Regolarizzare le anomalie selezionate?"), TipoMsg::Confirmation, mbYesNo, this) !=
        mrYes)
        return;
    // On failure the preview stays as it was, marks included, so the operator can try again.
    if (!RegolarizzaAnomalie())
        return;
    // Compares again so that the list shows what the database holds after the write, not what was
    // asked for.
    CalcolaAnteprima();
    MessageDlg(QStringLiteral("Regolarizzazione completata"), TipoMsg::Information, mbOK, this);
}

// Writes the marked rows and returns true only after a successful commit. The preview gives just
// the client code; the values come from the Brimo row that FindKey reaches. One client not found
// stops the loop and undoes the rows already written.
bool TRegBrimoForm::RegolarizzaAnomalie()
{
    TInfoElabForm info(this);
    // The loop doesn't look at a cancellation, so the button for it is not offered.
    info.ButtonAnnulla->hide();
    info.Label1->setText(QStringLiteral("Analisi"));
    info.Mostra();
    TTabXForm *t = TabX();
    // curavel-aree: contesto (the corrections are one write under one guard on the context, all or none)
    IBTransaction *tr = t->IBTransaction1();
    IBQuery q(nullptr, t->IBDatabase1(), tr);
    q.CartellaErrore = CartellaLavoroPropria(t->GetV(ChiaveContesto::BinDir)); // the bin folder may be shared
    PreparaScritturaBrimo(q, true);
    // Optional because opening the guard can itself fail: it is created inside the try, and stays
    // empty if that throws.
    std::optional<GuardiaScrittura> g;
    bool esito = true;
    try {
        g.emplace(tr);
        const int totale = TabAnteprima->rowCount();
        for (int r = 0; r < totale && esito; ++r) {
            const QString codice = TabAnteprima->item(r, ColCodice)->text();
            info.Label2->setText("Cliente " + codice);
            info.Avanzamento(r + 1, totale);
            if (TabAnteprima->item(r, ColS)->text() != QLatin1String("1"))
                continue;
            // The search is by client code, so the index is set back to the default before each
            // FindKey.
            TabBrimo->SetIndice();
            if (!TabBrimo->FindKey({codice})) {
                MessageDlg("Impossibile trovare il cliente " + codice + " nell'anagrafica " + "Brimo", TipoMsg::Error,
                           mbOK, this);
                esito = false;
                break;
            }
            ImpostaValoriBrimo(q, ValoriBrimo(*TabBrimo, QStringLiteral("Mail")));
            q.ExecSQL();
        }
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg("Errore interno: \r" + e.Messaggio(), TipoMsg::Error, mbOK, this);
        esito = false;
    }
    // the selected rows are written all together, or none of them
    try {
        // esito can still be true only if emplace succeeded, so g is filled on this path. The
        // other path has to test it, as the failure may have come from emplace. A commit that
        // fails also turns the result to false.
        if (esito)
            g->Conferma();
        else if (g)
            g->Annulla();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg("Errore interno: \r" + e.Messaggio(), TipoMsg::Error, mbOK, this);
        esito = false;
    }
    info.close();
    return esito;
}

// Only collects the settings: the check of the link to Brimo and the creation of the form are
// functions handed to AvviaFinestra, and neither runs before that call.
void AvviaRegBrimoForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    a.condizione = [](TDataModuleCuravelF *dm) { return MostraEsito(VerificaCollegamentoBrimo(dm->TabX())); };
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TRegBrimoForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
