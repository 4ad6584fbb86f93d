/*
 * Repeats a locked query on further tables by appending a block of rows to the field grid, and
 * takes the last block away again. For Firebird the block is built directly as a UNION. For
 * Paradox a dialog lets the user replace tables, pick the common fields and choose the stitching
 * mode, then writes the block on confirmation. The dialog keeps its rows in two vectors and
 * mirrors them into two work tables that its grids display. A block ends with a lock row whose
 * condition holds the mode, and removal relies on that. The tools are registered with the query
 * window at the end.
 */
#include "query/QueryAffiancate.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/BloccoQuery.h"
#include "query/GrigliaCampi.h"
#include "query/QueryForm.h"

namespace curavel {

namespace {

// Takes its argument by value, so the caller's string keeps its forward slashes while the result
// has backslashes.
QString barre(QString s) { return s.replace('/', '\\'); }

// A colon or a leading slash marks a complete path. "C:/DATI/" and "\\SRV\X\" are complete, while
// "ARCH\" and "##QUERY\" still need a base folder in front.
bool intera(const QString &testo) { return testo.contains(':') || testo.startsWith('/') || testo.startsWith('\\'); }

// The first lock row; the grid's size when there is none.
int rigaBlocco(const TGrigliaCampi &g)
{
    // The search runs from the top, so with blocks already appended it still finds the main
    // query's own lock. That is why new blocks are copied from the main rows and not from an
    // earlier block.
    for (int i = 0; i < g.Conta(); ++i)
        if (g.Riga(i).Mostra == Mostra::Blocco)
            return i;
    // Returning the row count lets the callers' loops of the form i < blocco run over the whole
    // grid when there is no lock.
    return g.Conta();
}

bool modoAffiancamento(const QString &c)
{
    // The condition of a lock row tells what it closes: one of these four values means an appended
    // block, another value means the main query. EliminaUltimaQueryAffiancata decides by this
    // whether a block is left.
    return c == ModoConBuchi || c == ModoSenzaBuchi || c == ModoAppendi || c == ModoUnione;
}

// The chosen common fields stand out: the cell filled with the system's dark
// colour, its text in black two pixels in from the left and top edges.
class DelegatoCampiComuni : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        // The flag is read from column 1 whichever column is being painted, so both cells of a
        // chosen row change together.
        if (i.model()->index(i.row(), 1).data().toInt() != 1) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        // The view uses the same painter for the cells that follow, so the pen set here has to be
        // undone by the restore.
        p->save();
        p->fillRect(o.rect, o.palette.color(QPalette::Dark));
        p->setPen(Qt::black);
        p->drawText(o.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, i.data().toString());
        p->restore();
    }
};

} // namespace

QString NotazioneCartella(const QString &cartella, const QString &cartellaDati, const QString &cartellaLavoro)
{
    // The separator is added before comparing, so that a data folder C:/DATI does not claim
    // C:/DATI2 as its own. Slashes are made uniform for the same reason. With data in C:/DATI and
    // work in C:/DATI/TEMP, the folder C:/DATI/TEMP/QUERY becomes "##QUERY\" and C:/DATI/ARCH
    // becomes "ARCH\".
    QString c = ConSeparatore(cartella);
    c.replace('\\', '/');
    QString dati = ConSeparatore(cartellaDati), lavoro = ConSeparatore(cartellaLavoro);
    dati.replace('\\', '/');
    lavoro.replace('\\', '/');
    // An empty base folder must be excluded, because every string starts with an empty one and the
    // whole path would then pass for a relative one.
    const bool inDati = !dati.isEmpty() && c.startsWith(dati, Qt::CaseInsensitive);
    const bool inLavoro = !lavoro.isEmpty() && c.startsWith(lavoro, Qt::CaseInsensitive);
    // the work folder may lie inside the data folder: the nearer one names it
    if (inLavoro && (!inDati || lavoro.size() >= dati.size()))
        return QStringLiteral("##") + barre(c.mid(lavoro.size()));
    if (inDati)
        return barre(c.mid(dati.size()));
    // A folder outside both bases keeps its forward slashes. Its colon or leading slash is what
    // lets CartellaDaNotazione recognise it as complete when reading it back.
    return c;
}

QString CartellaDaNotazione(const QString &testo, const QString &cartellaDati, const QString &cartellaLavoro)
{
    // The reverse of NotazioneCartella. With the work folder C:/LAV, "##QUERY\" leads to QUERY
    // under C:/LAV. A text without a mark hangs from the data folder, so an empty text means the
    // data folder itself.
    QString c;
    if (intera(testo))
        c = testo;
    else if (testo.startsWith(QLatin1String("##")))
        c = ConSeparatore(cartellaLavoro) + testo.mid(2);
    else
        c = ConSeparatore(cartellaDati) + testo;
    return ConSeparatore(PercorsoParadox(c));
}

QString FileRispostaCollegata(const QString &cartellaLavoro, double codice)
{
    // four digits name the answer: a longer code would name another query's
    if (codice < 0 || codice >= 10000)
        return {};
    // The cast drops a fraction and the number is padded with zeros to four places, so 7 gives
    // "0007.DB" and 9999 is the highest code that gets a file.
    return PercorsoParadox(ConSeparatore(cartellaLavoro) + QStringLiteral("QUERY/RISPTMP/QCOLLEG/"), {},
                           QStringLiteral("%1.DB").arg(qint64(codice), 4, 10, QLatin1Char('0')));
}

ProduttoreRisposta &ProduciRispostaCollegata()
{
    // One shared function object, handed out by reference so that the installer can assign to it.
    // It starts empty, and calling an empty std::function throws, so SelezionaQueryCollegata tests
    // it first.
    static ProduttoreRisposta p;
    return p;
}

// ---- Firebird ----------------------------------------------------------------

bool AggiungiUnioneQuery(TQueryForm &f)
{
    TGrigliaCampi &g = f.Griglia();
    bool mostrato = false;
    for (const RigaGriglia &r : g.Righe())
        mostrato = mostrato || r.Mostra == Mostra::Mostrato;
    if (!mostrato) {
        Avviso(QStringLiteral("Selezionare almeno un campo da visualizzare!"), &f);
        return false;
    }
    // The rows are copied before the main ones are changed. A field that was Mostrato becomes
    // Comune in the main query but stays Mostrato in the appended block.
    const std::vector<RigaGriglia> copia = g.Righe();
    const int blocco = rigaBlocco(g);
    // The second bound is needed when there is no lock, because blocco then equals the row count
    // and i <= blocco would step past the end.
    for (int i = 0; i <= blocco && i < g.Conta(); ++i)
        if (g.Riga(i).Mostra == Mostra::Mostrato) {
            RigaGriglia r = g.Riga(i);
            r.Mostra = Mostra::Comune;
            g.SostituisciRiga(i, r);
        }
    // The block opens with a table row naming the main table, with UNION in the place where a
    // Paradox block has the table's folder.
    g.Aggiungi(f.Impostazioni().NomeTabella, Mostra::TabellaLeft, ModoUnione);
    // Rows from the lock onwards are left out, so a second union repeats the main query and not
    // the first union. Linked table rows are replaced by a row named UNION, the others are
    // repeated as they were.
    for (int i = 0; i < blocco && i < int(copia.size()); ++i) {
        const RigaGriglia &r = copia[size_t(i)];
        if (r.Mostra == Mostra::TabellaLeft)
            g.Aggiungi(ModoUnione, Mostra::TabellaLeft);
        else
            g.Aggiungi(r.Nome, r.Mostra, r.Condizione);
    }
    // The closing lock row carries UNION in its condition, by which EliminaUltimaQueryAffiancata
    // later knows it from the main query's lock.
    g.Aggiungi(NomeRigaBlocco, Mostra::Blocco, ModoUnione);
    return true;
}

void EliminaUltimaQueryAffiancata(TQueryForm &f)
{
    // Needs the main query's lock above the block, since that row stops the removal. For the rows
    // NOME, lock, table, NOME, lock UNION the last lock goes first, then NOME and the table, and
    // the walk halts at the first lock.
    TGrigliaCampi &g = f.Griglia();
    // Going from the bottom up, a deletion does not shift the rows still to be visited.
    for (int i = g.Conta() - 1; i >= 0; --i)
        if (g.Riga(i).Mostra == Mostra::Blocco) {
            g.Elimina(i);
            break;
        }
    int i = g.Conta() - 1;
    // Successiva rows met on the way are kept, because they do not belong to the block being
    // removed.
    for (; i >= 0 && g.Riga(i).Mostra != Mostra::Blocco; --i)
        if (g.Riga(i).Mostra != Mostra::Successiva)
            g.Elimina(i);
    // If the lock reached closes another appended block, the query is still side by side, so the
    // flag and the common fields must stay as they are.
    if (i >= 0 && modoAffiancamento(g.Riga(i).Condizione))
        return;
    // The last block is gone: the flag is cleared and the Comune fields go back to Mostrato,
    // undoing the marking done when the block was added.
    f.Stato().QueryAffiancata = false;
    for (int k = 0; k < g.Conta(); ++k)
        if (g.Riga(k).Mostra == Mostra::Comune) {
            RigaGriglia r = g.Riga(k);
            r.Mostra = Mostra::Mostrato;
            g.SostituisciRiga(k, r);
        }
}

// ---- Paradox: the dialog -----------------------------------------------------

TAffiancQForm::TAffiancQForm(TQueryForm *owner, TGrigliaCampi *griglia, const QString &tabella,
                             const QString &cartellaTabella, const QString &cartellaDati, const QString &cartellaLavoro,
                             const QString &cartellaBin, const QString &ditta, bool *affiancata, int codice1Storico,
                             double codice2Storico, TMotoreQuery *motore)
    : QDialog(owner), finestra_(owner), griglia_(griglia), dati_(cartellaDati), lavoro_(cartellaLavoro),
      bin_(cartellaBin), ditta_(ditta), affiancata_(affiancata), codice1_(codice1Storico), codice2_(codice2Storico),
      motore_(motore)
{
    // The constructor works in a fixed order: widgets, work tables, their rows, then the models
    // that show them. The models take the address of the tables held by this dialog, so the tables
    // have to be open and filled before the grids look at them.
    setObjectName(QStringLiteral("AffiancQForm"));
    setWindowTitle(QStringLiteral("Elaborazione Affiancamento Query - Ditta: ") + ditta);
    resize(640, 420);
    auto *l = new QGridLayout(this);
    l->addWidget(Etichetta(this, QStringLiteral("Label1"), QStringLiteral("TABELLE QUERY:")), 0, 0);
    l->addWidget(Etichetta(this, QStringLiteral("Label2"), QStringLiteral("F4: Selezione tabella sostituente")), 1, 0);
    LabelF5a = Etichetta(this, QStringLiteral("LabelF5a"), QStringLiteral("F5: Selezione query che genera tabella "));
    LabelF5b = Etichetta(this, QStringLiteral("LabelF5b"), QStringLiteral("sostituente"));
    l->addWidget(LabelF5a, 2, 0);
    l->addWidget(LabelF5b, 3, 0);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    l->addWidget(DBGrid1, 4, 0);
    l->addWidget(Etichetta(this, QStringLiteral("Label3"), QStringLiteral("CAMPI COMUNI:")), 0, 1);
    l->addWidget(Etichetta(this, QStringLiteral("Label4"), QStringLiteral("F3: sel./desel. campi comuni ")), 1, 1);
    l->addWidget(Etichetta(this, QStringLiteral("Label5"), QStringLiteral("con query principale")), 2, 1);
    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    l->addWidget(DBGrid2, 4, 1);
    RadioGroup1 = new TGruppoRadio(
        QStringLiteral("Modalità di affiancamento"),
        {QStringLiteral("Cuci con buchi"), QStringLiteral("Cuci senza buchi"), QStringLiteral("Appendi")}, this, 1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetItemIndex(0);
    l->addWidget(RadioGroup1, 5, 0);
    auto *b = new QHBoxLayout;
    ButtonHelp = Pulsante(this, QStringLiteral("ButtonHelp"), QStringLiteral("F1: Help tipo cuci "));
    ButtonAggiorna = Pulsante(this, QStringLiteral("ButtonAggiorna"), QStringLiteral("&Aggiorna e chiudi"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Annulla e ch&iudi"));
    b->addWidget(ButtonHelp);
    b->addStretch();
    b->addWidget(ButtonAggiorna);
    b->addWidget(ButtonChiudi);
    l->addLayout(b, 6, 0, 1, 2);
    // Both grids are read-only and select whole rows. Changes come through the keys caught by the
    // event filter or through a double click.
    for (QTableView *v : {DBGrid1, DBGrid2}) {
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->installEventFilter(this);
    }

    // The tables must be open before the two fills below, which write into them. No model exists
    // yet at that point, and the writing methods test for that before reloading.
    creaTabelle();
    riempiTabQATmp1(tabella, cartellaTabella);
    riempiTabQATmp2();
    modello1_ = new ModelloParadox(&TabQATmp1.Tabella, this);
    modello1_->SetColonne({QStringLiteral("NomeTabella"), QStringLiteral("Lettera"), QStringLiteral("PercorsoTabella")},
                          {QStringLiteral("NomeTabella"), QStringLiteral("L"), QStringLiteral("PercorsoTabella")});
    DBGrid1->setModel(modello1_);
    DBGrid1->setColumnWidth(1, DBGrid1->fontMetrics().horizontalAdvance('W') * 2);
    DBGrid1->setColumnWidth(2, DBGrid1->fontMetrics().horizontalAdvance('W') * 25);
    modello2_ = new ModelloParadox(&TabQATmp2.Tabella, this);
    modello2_->SetColonne({QStringLiteral("NomeCampo"), QStringLiteral("Selezione")},
                          {QStringLiteral("NomeCampo"), QStringLiteral("S")});
    DBGrid2->setModel(modello2_);
    DBGrid2->setItemDelegate(new DelegatoCampiComuni(DBGrid2));
    DBGrid2->setColumnWidth(1, DBGrid2->fontMetrics().horizontalAdvance('W') * 2);
    if (modello1_->rowCount() > 0)
        DBGrid1->setCurrentIndex(modello1_->index(0, 0));
    if (modello2_->rowCount() > 0)
        DBGrid2->setCurrentIndex(modello2_->index(0, 0));

    if (*affiancata_ && griglia_->Conta() > 0) {
        // a further block keeps the mode and the common fields of those before it
        const QString modo = griglia_->Riga(griglia_->Conta() - 1).Condizione;
        // The last grid row is taken as the previous block's lock, with the mode in its condition.
        // A mode other than the two tested here selects the first entry, which is ModoConBuchi.
        RadioGroup1->SetItemIndex(modo == ModoSenzaBuchi ? 1 : modo == ModoAppendi ? 2 : 0);
        RadioGroup1->setEnabled(false);
        DBGrid2->setEnabled(false);
    }
    // A zero codice2_ makes SelezionaQueryCollegata return at once, so the text that offers F5 is
    // hidden in that case.
    LabelF5a->setVisible(codice2_ != 0);
    LabelF5b->setVisible(codice2_ != 0);

    // A double click does the same as F4 on the tables and F3 on the fields.
    connect(DBGrid1, &QTableView::doubleClicked, this, Comando(this, &TAffiancQForm::SelezionaTabella));
    connect(DBGrid2, &QTableView::doubleClicked, this, Comando(this, &TAffiancQForm::SelezionaRigaComune));
    Collega(ButtonAggiorna, &QPushButton::clicked, this, &TAffiancQForm::ButtonAggiornaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { done(mrCancel); });
    Collega(ButtonHelp, &QPushButton::clicked, this, &TAffiancQForm::ButtonHelpClick);
    // the pop-up's "Help", also on F1
    Help1 = new QAction(QStringLiteral("Help"), this);
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->setShortcut(Qt::Key_F1);
    // The action has to belong to the dialog both for its shortcut to work and for the
    // ActionsContextMenu policy to list it in the pop-up.
    addAction(Help1);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    Collega(Help1, &QAction::triggered, this, &TAffiancQForm::ButtonHelpClick);
}

// Covers a dialog destroyed without having been closed: its work tables are still released. After
// a normal close chiusa_ is set and the cleanup is skipped.
TAffiancQForm::~TAffiancQForm() { done(mrCancel); }

void TAffiancQForm::creaTabelle()
{
    // The array holds pointers to the two members, so the folders and names assigned below are
    // seen by the loop. The widths bound what can be stored: 255 for the path is also the limit
    // applied to a stored query's text.
    const std::pair<TabellaLavoro *, std::vector<CampoParadox>> tabelle[] = {
        {&TabQATmp1,
         {{QStringLiteral("NomeTabella"), TipoCampoParadox::Alfa, 12},
          {QStringLiteral("Lettera"), TipoCampoParadox::Alfa, 1},
          {QStringLiteral("PercorsoTabella"), TipoCampoParadox::Alfa, 255}}},
        {&TabQATmp2,
         {{QStringLiteral("NomeCampo"), TipoCampoParadox::Alfa, 27},
          {QStringLiteral("Selezione"), TipoCampoParadox::Breve, 0}}},
    };
    // Folder and name have to be set before StatoTabella is asked, because the state it reports is
    // that of the table they name.
    TabQATmp1.Cartella = ConSeparatore(lavoro_) + QStringLiteral("QELQSTO/QATMP1");
    TabQATmp1.Nome = QStringLiteral("QATMP1.DB");
    TabQATmp2.Cartella = ConSeparatore(lavoro_) + QStringLiteral("QELQSTO/QATMP2");
    TabQATmp2.Nome = QStringLiteral("QATMP2.DB");
    for (const auto &[t, campi] : tabelle) {
        // a free table comes back open and empty; a missing one (or a numbered one) is made
        if (StatoTabella(*t) == StatoEsisteLibera || t->Tabella.Aperta())
            continue;
        QDir().mkpath(t->Cartella);
        TabellaParadox::Crea(t->Percorso(), campi, 0);
        t->Tabella.Apri(t->Percorso(), TabellaParadox::Apertura::Esclusiva);
    }
}

void TAffiancQForm::riempiTabQATmp1(const QString &tabella, const QString &cartellaTabella)
{
    // Row 0 is the main table, with an empty letter. After it come the linked tables in grid
    // order, an order that ButtonAggiornaClick relies on to pair them with the copied rows.
    tabelle_.clear();
    tabelle_.push_back({tabella, QString(), NotazioneCartella(cartellaTabella, dati_, lavoro_)});
    const int blocco = rigaBlocco(*griglia_);
    for (int i = 0; i < blocco; ++i) {
        // A linked table's row has the form "CLIENTI.DB = A": the part before " =" is the file,
        // the last character is the letter, and the condition holds the folder in its short
        // notation.
        const RigaGriglia &r = griglia_->Riga(i);
        if (r.Mostra == Mostra::TabellaLeft)
            tabelle_.push_back({r.Nome.left(r.Nome.indexOf(QLatin1String(" ="))), r.Nome.right(1), r.Condizione});
    }
    scriviTabQATmp1();
}

void TAffiancQForm::riempiTabQATmp2()
{
    // Offers the main query's shown fields. Those already Comune start selected, so for a further
    // block, where the user cannot change them, the earlier choice is carried over.
    campi_.clear();
    const int blocco = rigaBlocco(*griglia_);
    for (int i = 0; i < blocco; ++i) {
        const RigaGriglia &r = griglia_->Riga(i);
        if (RigaMostrata(r.Mostra))
            campi_.push_back({r.Nome, r.Mostra == Mostra::Comune ? 1 : 0});
    }
    scriviTabQATmp2();
}

void TAffiancQForm::scriviTabQATmp1()
{
    TabellaParadox &t = TabQATmp1.Tabella;
    TabellaParadox::SessioneScrittura s(t);
    // The table is emptied and refilled in vector order, so that row n of the grid stays entry n
    // of tabelle_. The selection methods index the vector with the grid row and depend on this.
    t.Svuota();
    for (const RigaTabella &r : tabelle_) {
        t.Append();
        t.SetValore(QStringLiteral("NomeTabella"), r.NomeTabella);
        t.SetValore(QStringLiteral("Lettera"), r.Lettera);
        t.SetValore(QStringLiteral("PercorsoTabella"), r.PercorsoTabella);
        t.Post();
    }
    s.Conferma();
    // During the constructor's first fill the model has not been made yet, hence the test.
    if (modello1_)
        modello1_->Ricarica();
}

void TAffiancQForm::scriviTabQATmp2()
{
    TabellaParadox &t = TabQATmp2.Tabella;
    TabellaParadox::SessioneScrittura s(t);
    // Same scheme as for the tables: row n of the field grid must remain entry n of campi_.
    t.Svuota();
    for (const RigaCampoComune &r : campi_) {
        t.Append();
        t.SetValore(QStringLiteral("NomeCampo"), r.NomeCampo);
        t.SetValore(QStringLiteral("Selezione"), r.Selezione);
        t.Post();
    }
    s.Conferma();
    if (modello2_)
        modello2_->Ricarica();
}

int TAffiancQForm::rigaCorrente(QTableView *v) const
{
    // An invalid index has row -1, so no selection and an out-of-range row both end as -1. The
    // callers test for a negative value before indexing their vectors.
    const int r = v->currentIndex().row();
    return r >= 0 && r < v->model()->rowCount() ? r : -1;
}

QString TAffiancQForm::cartella(const QString &notazione) const
{
    return CartellaDaNotazione(notazione, dati_, lavoro_);
}

bool TAffiancQForm::eventFilter(QObject *o, QEvent *e)
{
    // The keys act on release and depend on the grid that has the focus: F4 and F5 on the tables,
    // F3 on the fields. The event is then passed on, so the grid still does its own handling.
    if (e->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (o == DBGrid1 && k == Qt::Key_F4)
            EseguiComando(this, [this] { SelezionaTabella(); });
        else if (o == DBGrid1 && k == Qt::Key_F5)
            EseguiComando(this, [this] { SelezionaQueryCollegata(); });
        else if (o == DBGrid2 && k == Qt::Key_F3)
            EseguiComando(this, [this] { SelezionaRigaComune(); });
    }
    return QDialog::eventFilter(o, e);
}

void TAffiancQForm::SelezionaTabella()
{
    const int riga = rigaCorrente(DBGrid1);
    if (riga < 0)
        return;
    // For a stored query the path column holds the code and the title, as in "0012 Vendite". Its
    // first four characters give 12 and so the file 0012.DB; for an ordinary table the column is a
    // folder.
    const QString nome = tabelle_[size_t(riga)].NomeTabella, percorso = tabelle_[size_t(riga)].PercorsoTabella;
    // the present table: a stored query's answer, or a table in its folder
    const QString presente = nome == NomeQueryMemorizzata ? FileRispostaCollegata(lavoro_, percorso.left(4).toDouble())
                                                          : PercorsoParadox(cartella(percorso), {}, nome);

    QFileDialog d(this);
    d.setObjectName(QStringLiteral("OpenDialog1"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setNameFilter(QStringLiteral("*.DB"));
    d.setDirectory(nome == NomeQueryMemorizzata ? QFileInfo(presente).path() : cartella(percorso));
    // The pattern is left in the name box. Confirming it untouched would hand back "*.db" as the
    // file, which is refused further down.
    d.selectFile(QStringLiteral("*.db"));
    if (ExecModal(&d) != mrOk || d.selectedFiles().isEmpty())
        return;
    QString scelta = d.selectedFiles().first();
    // Slashes are unified so that one search finds the last separator. With data in C:/DATI, the
    // choice C:/DATI/ARCH/CLI.DB splits into the file CLI.DB and the folder "ARCH\".
    scelta.replace('\\', '/');
    const int barra = int(scelta.lastIndexOf('/'));
    const QString file = scelta.mid(barra + 1);
    QString nuova = scelta.left(barra + 1);
    const QString dati = ConSeparatore(dati_);
    if (!dati.isEmpty() && nuova.startsWith(dati, Qt::CaseInsensitive))
        nuova = barre(nuova.mid(dati.size()));
    if (file.isEmpty() || file.compare(QLatin1String("*.db"), Qt::CaseInsensitive) == 0)
        return;
    // The folders are compared after being resolved, because the same folder can be written in
    // relative form in one place and whole in the other.
    if (file.compare(nome, Qt::CaseInsensitive) == 0 &&
        cartella(nuova).compare(cartella(percorso), Qt::CaseInsensitive) == 0) {
        Avviso(QStringLiteral("Attenzione: La tabella selezionata è la stessa tabella presente nella query"), this);
        return;
    }
    // The replacement has to match the structure of the present table, since the copied rows go on
    // using its field names. The callback lets the comparison put a question to the user.
    if (!ConfrontaTracciati(presente, PercorsoParadox(cartella(nuova), {}, file), InterlocutoreFinestra(this).Chiedi)) {
        Avviso(QStringLiteral("Impossibile operare: la tabella selezionata non e compatibile con la tabella da "
                              "sostituire"),
               this);
        return;
    }
    // The vector is touched after the last check has passed, so a refusal leaves the row as it
    // was. The grid's current row is set again because the table and its model are reloaded.
    tabelle_[size_t(riga)].NomeTabella = file;
    tabelle_[size_t(riga)].PercorsoTabella = nuova;
    scriviTabQATmp1();
    DBGrid1->setCurrentIndex(modello1_->index(riga, 0));
}

void TAffiancQForm::SelezionaQueryCollegata()
{
    const int riga = rigaCorrente(DBGrid1);
    if (riga < 0 || codice2_ == 0)
        return;
    // A stored answer may replace the main table, the row without a letter. Linked tables can be
    // replaced by another file through F4.
    if (!tabelle_[size_t(riga)].Lettera.isEmpty())
        return;
    const QString nome = tabelle_[size_t(riga)].NomeTabella, percorso = tabelle_[size_t(riga)].PercorsoTabella;
    TRQueryForm q(this, dati_, lavoro_, bin_, ditta_, codice1_, codice2_);
    ExecModal(&q);
    if (q.Risultato != 1)
        return;
    const QString file = FileRispostaCollegata(lavoro_, q.Codice);
    // An empty name means the code does not fit in four digits, for example 10000.
    if (file.isEmpty()) {
        Avviso(QStringLiteral("Attenzione: la query %1 ha un codice di oltre quattro cifre, la sua risposta non può "
                              "essere collegata")
                   .arg(qint64(q.Codice)),
               this);
        return;
    }
    if (!TabellaParadox::Esiste(file)) {
        // The answer is missing and has to be produced now. Three things must hold to go on: a
        // producer is installed, it reports success, and the file is really there afterwards.
        QDir().mkpath(QFileInfo(file).path());
        const VoceRQuery voce{q.Codice, q.Titolo, q.Tabella, q.Percorso};
        if (!ProduciRispostaCollegata() || !ProduciRispostaCollegata()(*finestra_, voce, file) ||
            !TabellaParadox::Esiste(file))
            return;
    }
    const QString presente = nome == NomeQueryMemorizzata ? FileRispostaCollegata(lavoro_, percorso.left(4).toDouble())
                                                          : PercorsoParadox(cartella(percorso), {}, nome);
    if (!ConfrontaTracciati(presente, file, InterlocutoreFinestra(this).Chiedi)) {
        Avviso(QStringLiteral("Attenzione le tabelle da affiancare non sono compatibili"), this);
        return;
    }
    tabelle_[size_t(riga)].NomeTabella = NomeQueryMemorizzata;
    // The path column becomes the code in four digits, a blank and the title, cut to the column's
    // 255 characters. The code must stay in front, because it is read back from the first four
    // characters.
    tabelle_[size_t(riga)].PercorsoTabella =
        QStringLiteral("%1 %2").arg(qint64(q.Codice), 4, 10, QLatin1Char('0')).arg(q.Titolo).left(255);
    scriviTabQATmp1();
    DBGrid1->setCurrentIndex(modello1_->index(riga, 0));
}

void TAffiancQForm::SelezionaRigaComune()
{
    // The grid is disabled when an earlier block has already fixed the common fields, and the
    // double click handler must respect that too.
    const int riga = rigaCorrente(DBGrid2);
    if (riga < 0 || !DBGrid2->isEnabled())
        return;
    int &sel = campi_[size_t(riga)].Selezione;
    sel = sel == 1 ? 0 : 1;
    scriviTabQATmp2();
    DBGrid2->setCurrentIndex(modello2_->index(riga, 0));
}

bool TAffiancQForm::CampoComune(const QString &nome) const
{
    // The name has to match exactly, upper and lower case included, and the field must be marked
    // with 1.
    for (const RigaCampoComune &c : campi_)
        if (c.NomeCampo == nome && c.Selezione == 1)
            return true;
    return false;
}

void TAffiancQForm::ButtonAggiornaClick()
{
    // Without a common field there is nothing to line the answers up by, so the grid is left
    // untouched and the dialog stays open.
    bool scelto = false;
    for (const RigaCampoComune &c : campi_)
        scelto = scelto || c.Selezione == 1;
    if (!scelto) {
        Avviso(QStringLiteral("Selezionare almeno un campo che sia comune per poter proseguire!"), this);
        return;
    }
    // The flag's earlier value is put back at the end, because the tool that opened the dialog has
    // set it too and restores its own value later.
    const bool prima = griglia_->ModificaInterna;
    griglia_->ModificaInterna = true;
    const int blocco = rigaBlocco(*griglia_);
    // The main rows are marked before they are copied, so the chosen fields are Comune in the
    // appended block as well. The Firebird union copies first and differs in this.
    for (int i = 0; i < blocco; ++i) {
        RigaGriglia r = griglia_->Riga(i);
        if (RigaCampo(r.Mostra) && CampoComune(r.Nome)) {
            r.Mostra = Mostra::Comune;
            griglia_->SostituisciRiga(i, r);
        }
    }
    // A real copy is needed: Aggiungi extends the grid's rows while this loop would still be
    // reading them.
    const std::vector<RigaGriglia> copia(griglia_->Righe().begin(), griglia_->Righe().begin() + blocco);
    griglia_->Aggiungi(tabelle_[0].NomeTabella, Mostra::TabellaLeft, tabelle_[0].PercorsoTabella);
    // Entry 0 has just been written as the head of the block, so the linked tables start from 1.
    // They are paired by position, the second TabellaLeft row of the copy taking entry 2.
    size_t prossima = 1;
    for (const RigaGriglia &r : copia) {
        if (r.Mostra == Mostra::TabellaLeft && prossima < tabelle_.size()) {
            const RigaTabella &t = tabelle_[prossima];
            // Rebuilds the "name = letter" form that riempiTabQATmp1 takes apart, with the
            // replaced file but the same letter, so conditions that use the letter keep their
            // meaning.
            griglia_->Aggiungi(t.NomeTabella + QStringLiteral(" = ") + t.Lettera, Mostra::TabellaLeft,
                               t.PercorsoTabella);
            ++prossima;
        } else {
            griglia_->Aggiungi(r.Nome, r.Mostra, r.Condizione);
        }
    }
    const QString modi[] = {ModoConBuchi, ModoSenzaBuchi, ModoAppendi};
    // The clamp turns an index of -1, no button chosen, into the first mode. The mode is stored in
    // the lock row, where a later block and the removal look for it.
    griglia_->Aggiungi(NomeRigaBlocco, Mostra::Blocco, modi[std::clamp(RadioGroup1->ItemIndex(), 0, 2)]);
    griglia_->ModificaInterna = prima;
    *affiancata_ = true;
    done(mrOk);
}

void TAffiancQForm::ButtonHelpClick()
{
    THelpCuciForm h(this);
    ExecModal(&h);
}

void TAffiancQForm::done(int r)
{
    // The tables are released once, whichever path comes first: a button, Esc or the destructor.
    if (!chiusa_) {
        chiusa_ = true;
        const std::pair<TabellaLavoro *, QString> tabelle[] = {{&TabQATmp1, QStringLiteral("QATMP1.DB")},
                                                               {&TabQATmp2, QStringLiteral("QATMP2.DB")}};
        for (const auto &[t, standard] : tabelle) {
            // The try is inside the loop so that trouble with one table does not keep the other
            // from being closed and deleted.
            try {
                t->Tabella.Chiudi();
                EliminaTabella(*t, standard);
            } catch (const ParadoxError &) {
                // a substitute that cannot be deleted now is emptied by the next dialog that takes it
            }
        }
    }
    // A dialog that is not on screen, as when it is being destroyed, just records the result and
    // skips what QDialog::done does on closing.
    if (isVisible())
        QDialog::done(r);
    else
        setResult(r);
}

THelpCuciForm::THelpCuciForm(QWidget *owner) : QDialog(owner)
{
    // The explanation is laid out as one label per line, followed by the OK button.
    setObjectName(QStringLiteral("HelpCuciForm"));
    setWindowTitle(QStringLiteral("Help Tipo Cuci"));
    auto *l = new QVBoxLayout(this);
    const char *righe[] = {
        "Ipotesi:",
        "Disponiamo di due query Q1 e Q2 che danno come risposta la",
        "stessa tabella con due campi: NOME e VALORE.",
        "Eseguendo Q1 e Q2 separatamente le risposte sono:",
        "Q1:",
        "NOME       VALORE",
        "ROSSI      10",
        "VERDI      20",
        "BIANCHI    30",
        " Q2:",
        "NOME       VALORE",
        "VERDI      5",
        "NERI       7",
        "ROSSI      8",
        "Eseguendo Q1 e Q2 affiancate con CAMPO COMUNE=NOME e ",
        "MODALITA'=CUCI CON BUCHI la risposta è:",
        "NOME      VALORE    A.VALORE",
        "ROSSI     10        8",
        "VERDI     20        5",
        "BIANCHI   30        -",
        "NERI      -         7",
        "Eseguendo Q1 e Q2 affiancate con CAMPO COMUNE=NOME e ",
        "MODALITA' CUCI SENZA BUCHI la risposta è:",
        "NOME      VALORE    A.VALORE",
        "ROSSI     10        8",
        "VERDI     20        5",
    };
    // The sample tables are aligned with blanks, which needs a fixed-pitch font. The style hint
    // asks for another one if Courier New is not there.
    QFont fisso(QStringLiteral("Courier New"));
    fisso.setStyleHint(QFont::Monospace);
    int n = 0;
    for (const char *r : righe) {
        QLabel *e = Etichetta(this, QStringLiteral("Label%1").arg(++n), QString::fromUtf8(r));
        e->setFont(fisso);
        l->addWidget(e);
    }
    BitBtn1 = Pulsante(this, QStringLiteral("BitBtn1"), QStringLiteral("OK"));
    l->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    CentraSulloSchermo(this, parentWidget());
    Collega(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
}

// ---- the window's tools ------------------------------------------------------

void InstallaStrumentiAffiancate()
{
    InstallaStrumentiBlocco();
    // a stored query's missing answer: its chain run from the history
    ProduciRispostaCollegata() = [](TQueryForm &f, const VoceRQuery &voce, const QString &file) {
        try {
            auto catena =
                OttieniUltimaRisposta(InterlocutoreFinestra(&f), f.Impostazioni().CartellaDati,
                                      f.Impostazioni().CartellaLavoro, voce.Tabella, voce.Percorso, voce.Codice);
            // No chain means the answer could not be obtained: the caller gets false and leaves
            // the table row unchanged.
            if (!catena)
                return false;
            catena->Motore->CopiaRisposta(file);
            return true;
        } catch (const ParadoxError &e) {
            // Paradox errors are shown here and turned into false, so they do not travel up into
            // the dialog that asked for the answer.
            Avviso(e.Messaggio(), &f);
            Avviso(MsgErroreQueryCollegata, &f);
            return false;
        }
    };
    auto &s = TQueryForm::Strumenti();
    s[IdStrumento::QueryAffiancata] = [](TQueryForm &f) {
        // The current row is noted first, since appending rows and disabling the grids may move
        // it.
        const int riga = f.RigaCorrente();
        {
            // Holds both grids disabled until the inner block ends. They are therefore enabled
            // again before VaiARiga sets the current row.
            const TQueryForm::GriglieFerme ferme(f);
            const bool prima = f.Griglia().ModificaInterna;
            f.Griglia().ModificaInterna = true;
            if (!f.Paradox()) {
                // Here the flag is set by the tool after a successful append. In the Paradox
                // branch the dialog sets it through the pointer it receives.
                if (AggiungiUnioneQuery(f))
                    f.Stato().QueryAffiancata = true;
            } else {
                // at a successive level the main table is the previous level's answer
                QString tabella = f.Impostazioni().NomeTabella, cartella = f.Impostazioni().CartellaTabella;
                if (f.Stato().LivelloSuccessiva > 0) {
                    // Levels count from 1 and the files from 0: at level 3 the previous answer is
                    // RSUCC02.DB.
                    tabella =
                        QStringLiteral("RSUCC%1.DB").arg(f.Stato().LivelloSuccessiva - 1, 2, 10, QLatin1Char('0'));
                    cartella =
                        ConSeparatore(f.Impostazioni().CartellaLavoro) + QStringLiteral("QUERY/RISPTMP/RISPSUCC/");
                }
                TAffiancQForm d(&f, &f.Griglia(), tabella, cartella, f.Impostazioni().CartellaDati,
                                f.Impostazioni().CartellaLavoro, f.Impostazioni().CartellaBin, f.Impostazioni().Ditta,
                                &f.Stato().QueryAffiancata, f.Stato().Codice1Storico, f.Stato().Codice2Storico,
                                f.Motore());
                ExecModal(&d);
            }
            f.Griglia().ModificaInterna = prima;
        }
        // The noted row may lie beyond the end if the grid has become shorter, so it is limited to
        // the last one.
        if (riga >= 0)
            f.VaiARiga(std::min(riga, f.Griglia().Conta() - 1));
    };
    s[IdStrumento::TogliQueryAffiancata] = [](TQueryForm &f) {
        const bool prima = f.Griglia().ModificaInterna;
        f.Griglia().ModificaInterna = true;
        // The removal changes several rows in turn, so the flag is held on around the whole of it
        // and then returned to its earlier value.
        EliminaUltimaQueryAffiancata(f);
        f.Griglia().ModificaInterna = prima;
    };
}

} // namespace curavel
