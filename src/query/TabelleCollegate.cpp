/*
 * Links further tables to the query and removes them again, entirely through rows of the field
 * grid. TAggForm holds the shared add dialog, and its two subclasses supply how a table is chosen,
 * checked, read and recorded, over the main archive or over Paradox files. Choosing a table sets
 * the name field, whose change signal validates the table and fills two work lists, the join pairs
 * and the fields to bring over; ButtonRiportaClick then turns these into grid rows sharing one
 * identifier. Removal finds a table's rows by that same identifier. Both commands refuse a blocked
 * query and let the program alter the grid through a scoped flag.
 */
#include "query/TabelleCollegate.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/CampiVisibili.h"
#include "query/GrigliaCampi.h"
#include "query/ListeLavoro.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

namespace curavel {

namespace {

// Stands for "no table chosen": the Paradox file dialog leaves it in the name field when
// cancelled, and nessunaTabella treats it like an empty name.
const QString Vuoto = QStringLiteral("*.db");

bool nessunaTabella(const QString &nome) { return nome.isEmpty() || nome == Vuoto; }

// The table name of a linked-table row: its Nome less " = " and the letter.
QString tabellaDellaRiga(const RigaGriglia &r) { return r.Nome.left(r.Nome.size() - 4); }

// A folder written with a drive or from the root stays as it is.
bool cartellaAssoluta(const QString &c)
{
    // A leading slash or backslash, or a colon as second character, counts as absolute: C:\DATI
    // and /dati do, ARCH/ does not. An empty folder is relative, so CartellaCompleta turns it into
    // the data folder itself.
    return c.startsWith('/') || c.startsWith('\\') || (c.size() > 1 && c.at(1) == ':');
}

// Gives a form of the folder fit only for comparison: slashes unified, dot segments resolved, a
// closing separator, upper case. C:\dati\x\.. and c:/DATI therefore come out equal. The disk is
// not consulted.
QString normale(const QString &cartella)
{
    QString c = cartella;
    c.replace('\\', '/');
    return ConSeparatore(QDir::cleanPath(c)).toUpper();
}

// Program appends to the field grid allowed for a dialog's life.
struct ModificaInterna {
    // The destructor sets the flag to false rather than back to its earlier value, so two of these
    // on the same grid must not be nested: the inner one would end the permission of the outer.
    TGrigliaCampi &g;
    explicit ModificaInterna(TGrigliaCampi &griglia) : g(griglia) { g.ModificaInterna = true; }
    ~ModificaInterna() { g.ModificaInterna = false; }
};

} // namespace

// ---- table list --------------------------------------------------------------------------

TListTabForm::TListTabForm(QWidget *owner, const QStringList &tabelle) : QDialog(owner)
{
    setObjectName(QStringLiteral("ListTabForm"));
    setWindowTitle(QStringLiteral("ListTabForm"));
    auto *l = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(tabelle);
    l->addWidget(ListBox1);
    auto *riga = new QHBoxLayout;
    ButtonApri = Pulsante(this, QStringLiteral("ButtonApri"), QStringLiteral("Apri"));
    ButtonAnnulla = Pulsante(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("Annulla"));
    riga->addStretch();
    riga->addWidget(ButtonApri);
    riga->addWidget(ButtonAnnulla);
    l->addLayout(riga);
    resize(260, 360);
    Collega(ButtonApri, &QPushButton::clicked, this, &TListTabForm::apri);
    Collega(ListBox1, &QListWidget::itemDoubleClicked, this, &TListTabForm::apri);
    Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TListTabForm::apri()
{
    const QListWidgetItem *i = ListBox1->currentItem();
    // An item can be current without being selected, and then the dialog stays open. Scelta is set
    // before the dialog ends because the caller reads it afterwards.
    if (!i || !i->isSelected())
        return;
    Scelta = i->text();
    done(mrOk);
}

// ---- add dialog --------------------------------------------------------------------------

TAggForm::TAggForm(QWidget *owner, const QString &ditta, const QString &cartellaTemp, const QString &cartellaDati,
                   TGrigliaCampi *griglia, bool conJoin)
    : QDialog(owner), griglia_(griglia), cartellaTemp_(cartellaTemp), cartellaDati_(cartellaDati)
{
    setWindowTitle(QStringLiteral("Aggiungi tabella - Ditta: ") + ditta);
    // The join pairs: NomeCampo1 holds the field already in the grid, NomeCampo2 the field of the
    // table being added. ButtonRiportaClick relies on this order when it writes the join rows.
    tabQuTmp1_ =
        new TListaLavoro({{QStringLiteral("NomeCampo1"), TipoCampoParadox::Alfa, 27, QStringLiteral("NomeCampo1"), 27},
                          {QStringLiteral("NomeCampo2"), TipoCampoParadox::Alfa, 27, QStringLiteral("NomeCampo2"), 27}},
                         this);
    // The new table's fields, each with a Mostra mark that is 1 when the field is to be brought
    // over and 0 otherwise. Rows marked 1 are coloured like shown rows of the field grid.
    tabQuTmp2_ =
        new TListaLavoro({{QStringLiteral("NomeCampo"), TipoCampoParadox::Alfa, 27, QStringLiteral("NomeCampo"), 27},
                          {QStringLiteral("Mostra"), TipoCampoParadox::Breve, 0, QStringLiteral("M"), 1}},
                         this);
    tabQuTmp2_->Colore = [this](int riga) {
        return tabQuTmp2_->Intero(riga, QStringLiteral("Mostra")) == 1 ? ColoreRiga(Mostra::Mostrato) : QColor();
    };

    auto *l = new QVBoxLayout(this);
    auto *testa = new QGridLayout;
    ButtonNomeTabella = Pulsante(this, QStringLiteral("ButtonNomeTabella"), QStringLiteral("Tabella da aggiungere"));
    EditNomeTabella = CampoSolaLettura(this, QStringLiteral("EditNomeTabella"));
    EditPercorsoTabella = CampoSolaLettura(this, QStringLiteral("EditPercorsoTabella"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    testa->addWidget(ButtonNomeTabella, 0, 0);
    testa->addWidget(EditNomeTabella, 0, 1);
    testa->addWidget(ButtonChiudi, 0, 2);
    testa->addWidget(EditPercorsoTabella, 1, 1);
    EditNomeTabella->setMinimumWidth(260);
    l->addLayout(testa);

    PannelloJoin = new QWidget(this);
    PannelloJoin->setObjectName(QStringLiteral("PannelloJoin"));
    auto *g = new QGridLayout(PannelloJoin);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(Etichetta(PannelloJoin, QStringLiteral("Label1"), QStringLiteral("Impostazione Join")), 0, 0, 1, 2);
    g->addWidget(Etichetta(PannelloJoin, QStringLiteral("Label2"), QStringLiteral("Campi tabella principale")), 1, 0);
    g->addWidget(Etichetta(PannelloJoin, QStringLiteral("Label3"), QStringLiteral("Campi tabella collegata")), 1, 1);
    EditNomeCampiTabPrincipale = new QComboBox(PannelloJoin);
    EditNomeCampiTabPrincipale->setObjectName(QStringLiteral("EditNomeCampiTabPrincipale"));
    EditNomeCampiTabCollegata = new QComboBox(PannelloJoin);
    EditNomeCampiTabCollegata->setObjectName(QStringLiteral("EditNomeCampiTabCollegata"));
    g->addWidget(EditNomeCampiTabPrincipale, 2, 0);
    g->addWidget(EditNomeCampiTabCollegata, 2, 1);
    ButtonAggiungiAllaTab =
        Pulsante(PannelloJoin, QStringLiteral("ButtonAggiungiAllaTab"), QStringLiteral("Aggiungi alla tabella"));
    g->addWidget(ButtonAggiungiAllaTab, 2, 2);
    DBGrid1 = tabQuTmp1_->Griglia(PannelloJoin, QStringLiteral("DBGrid1"));
    DBNavigator1 = Navigatore(PannelloJoin, QStringLiteral("DBNavigator1"), DBGrid1);
    g->addWidget(DBGrid1, 3, 0, 1, 2);
    g->addWidget(DBNavigator1, 4, 0, 1, 2);
    g->addWidget(Etichetta(PannelloJoin, QStringLiteral("Label4"), QStringLiteral("Campi da riportare:")), 5, 0);
    DBGrid2 = tabQuTmp2_->Griglia(PannelloJoin, QStringLiteral("DBGrid2"));
    DBNavigator2 = Navigatore(PannelloJoin, QStringLiteral("DBNavigator2"), DBGrid2);
    g->addWidget(DBGrid2, 6, 0, 1, 2);
    g->addWidget(DBNavigator2, 7, 0, 1, 2);
    auto *comandi = new QVBoxLayout;
    ButtonRiporta = Pulsante(PannelloJoin, QStringLiteral("ButtonRiporta"), QStringLiteral("&Riporta"));
    ButtonAnnulla = Pulsante(PannelloJoin, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    ButtonSelezionaTutto =
        Pulsante(PannelloJoin, QStringLiteral("ButtonSelezionaTutto"), QStringLiteral("&Seleziona Tutto"));
    ButtonDeselezionaTutto =
        Pulsante(PannelloJoin, QStringLiteral("ButtonDeselezionaTutto"), QStringLiteral("&Deseleziona Tutto"));
    for (QPushButton *b : {ButtonRiporta, ButtonAnnulla, ButtonSelezionaTutto, ButtonDeselezionaTutto})
        comandi->addWidget(b);
    comandi->addStretch();
    g->addLayout(comandi, 6, 2);
    // The join mode controls are created only on request. TIBAggForm passes true and reads
    // RadioModalitaJoin in mostraTabella and condizioneTabella; a subclass that passes false must
    // not touch it.
    if (conJoin) {
        RadioModalitaJoin = new TGruppoRadio(QStringLiteral("Modalità Join"),
                                             {QStringLiteral("Left"), QStringLiteral("Right (con buchi)"),
                                              QStringLiteral("Left (con condizioni prima)")},
                                             PannelloJoin, 1);
        RadioModalitaJoin->setObjectName(QStringLiteral("RadioModalitaJoin"));
        RadioModalitaJoin->SetItemIndex(0);
        LabelNota = Etichetta(PannelloJoin, QStringLiteral("LabelNota"), NotaJoin);
        LabelNota->setWordWrap(true);
        g->addWidget(RadioModalitaJoin, 8, 0, 1, 2);
        g->addWidget(LabelNota, 9, 0, 1, 3);
    }
    l->addWidget(PannelloJoin);
    PannelloJoin->hide();
    FinestraFissa(this, true);

    // the main side offers the grid's fields, those of tables linked before included
    for (const RigaGriglia &r : griglia_->Righe())
        if (r.Mostra == Mostra::Nascosto || r.Mostra == Mostra::Mostrato)
            EditNomeCampiTabPrincipale->addItem(r.Nome);
    // A combo box selects its first entry as soon as it gets one. Clearing the selection makes the
    // user choose, and ButtonAggiungiAllaTabClick ignores a pair with an empty side.
    EditNomeCampiTabPrincipale->setCurrentIndex(-1);

    Collega(ButtonNomeTabella, &QPushButton::clicked, this, &TAggForm::ButtonNomeTabellaClick);
    Collega(EditNomeTabella, &QLineEdit::textChanged, this, &TAggForm::EditNomeTabellaChange);
    Collega(ButtonAggiungiAllaTab, &QPushButton::clicked, this, &TAggForm::ButtonAggiungiAllaTabClick);
    Collega(DBGrid2, &QAbstractItemView::doubleClicked, this, &TAggForm::SelezionaRigaInt);
    DBGrid2->installEventFilter(this);
    Collega(ButtonSelezionaTutto, &QPushButton::clicked, this, &TAggForm::ButtonSelezionaTuttoClick);
    Collega(ButtonDeselezionaTutto, &QPushButton::clicked, this, &TAggForm::ButtonDeselezionaTuttoClick);
    Collega(ButtonAnnulla, &QPushButton::clicked, this, &TAggForm::ButtonAnnullaClick);
    Collega(ButtonRiporta, &QPushButton::clicked, this, &TAggForm::ButtonRiportaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &TAggForm::ButtonChiudiClick);
}

TAggForm::~TAggForm() = default;

void TAggForm::done(int r) { QDialog::done(r); }

// Releasing F3 on the field list toggles the current row just as a double click does. The event is
// consumed there; other events go on to QDialog.
bool TAggForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == DBGrid2 && e->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        EseguiComando(this, [this] { SelezionaRigaInt(); });
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TAggForm::espandi(bool impostato)
{
    PannelloJoin->setVisible(impostato);
    adjustSize();
}

// The subclass's scegliTabella sets the name field, and the field's textChanged signal runs
// EditNomeTabellaChange. No direct call is needed here, and adding one would repeat the checks.
void TAggForm::ButtonNomeTabellaClick()
{
    EditNomeTabella->setFocus();
    scegliTabella();
}

// Runs on every change of the name, including those made by the program. The table must pass
// verificaTabella, must not be linked already and must have a readable structure before the join
// panel opens; a refusal at any of these steps empties the name again.
void TAggForm::EditNomeTabellaChange()
{
    EditNomeCampiTabCollegata->clear();
    const QString tabella = EditNomeTabella->text();
    if (nessunaTabella(tabella)) {
        EditNomeTabella->setFocus();
        return;
    }
    // Clearing the name fires textChanged, so this slot runs again inside the call. The nested run
    // sees an empty name, empties the linked fields and returns, which is why each use of rifiuta
    // is followed by a return. The path is cleared first so that it is already empty by then.
    auto rifiuta = [this](const QString &messaggio) {
        MessageDlg(messaggio, TipoMsg::Warning, mbOK, this);
        EditPercorsoTabella->clear();
        EditNomeTabella->clear();
    };
    if (const Esito verificata = verificaTabella(tabella); !verificata) {
        rifiuta(verificata.Testo());
        return;
    }
    // Both the table name and the row's Condizione are passed on, because only the subclass knows
    // what Condizione holds: a folder over Paradox, a join variant over the main archive.
    for (const RigaGriglia &r : griglia_->Righe())
        if (RigaTabellaCollegata(r.Mostra) && stessaTabella(tabellaDellaRiga(r), r.Condizione)) {
            rifiuta(MsgTabellaGiaPresente);
            return;
        }
    QStringList campi;
    // The fields are read into a local list before any widget or work list changes, so a Paradox
    // table that cannot be read is refused without leaving a half-filled panel.
    try {
        campi = campiTabella(tabella);
    } catch (const ParadoxError &e) {
        rifiuta(e.Messaggio());
        return;
    }
    EditNomeCampiTabCollegata->addItems(campi);
    EditNomeCampiTabCollegata->setCurrentIndex(-1);
    espandi(true);
    // The work files are prepared before the lists are written. The join pairs are then emptied,
    // since they name fields of the table chosen before, and the new fields start with Mostra 0,
    // so none is brought over until the user marks it.
    preparaLavoro();
    tabQuTmp1_->Svuota();
    std::vector<std::vector<QVariant>> righe;
    righe.reserve(size_t(campi.size()));
    for (const QString &c : campi)
        righe.push_back({c, 0});
    tabQuTmp2_->Riempi(std::move(righe));
    tabQuTmp1_->Scrivi();
    tabQuTmp2_->Scrivi();
    if (tabQuTmp2_->Conta() > 0)
        DBGrid2->setCurrentIndex(tabQuTmp2_->index(0, 0));
    impostato_ = true;
}

void TAggForm::ButtonAggiungiAllaTabClick()
{
    const QString principale = EditNomeCampiTabPrincipale->currentText();
    const QString collegato = EditNomeCampiTabCollegata->currentText();
    if (principale.isEmpty() || collegato.isEmpty())
        return;
    // An identical pair is ignored without a message. Repeating one field with a different partner
    // is allowed, which is how a join on several fields is built.
    for (int i = 0; i < tabQuTmp1_->Conta(); ++i)
        if (tabQuTmp1_->Testo(i, QStringLiteral("NomeCampo1")) == principale &&
            tabQuTmp1_->Testo(i, QStringLiteral("NomeCampo2")) == collegato)
            return;
    tabQuTmp1_->Aggiungi({principale, collegato});
    tabQuTmp1_->Scrivi();
    DBGrid1->setCurrentIndex(tabQuTmp1_->index(tabQuTmp1_->Conta() - 1, 0));
}

void TAggForm::SelezionaRigaInt()
{
    const QModelIndex i = DBGrid2->currentIndex();
    if (!i.isValid())
        return;
    // Any value other than 1 becomes 1, so the mark stays within 0 and 1.
    const int mostra = tabQuTmp2_->Intero(i.row(), QStringLiteral("Mostra"));
    tabQuTmp2_->Imposta(i.row(), QStringLiteral("Mostra"), mostra == 1 ? 0 : 1);
    tabQuTmp2_->Scrivi();
}

void TAggForm::ButtonSelezionaTuttoClick()
{
    for (int i = 0; i < tabQuTmp2_->Conta(); ++i)
        tabQuTmp2_->Imposta(i, QStringLiteral("Mostra"), 1);
    tabQuTmp2_->Scrivi();
}

void TAggForm::ButtonDeselezionaTuttoClick()
{
    for (int i = 0; i < tabQuTmp2_->Conta(); ++i)
        tabQuTmp2_->Imposta(i, QStringLiteral("Mostra"), 0);
    tabQuTmp2_->Scrivi();
}

// Only hides the panel and empties the linked fields; the dialog stays open and the field grid has
// not been touched.
void TAggForm::ButtonAnnullaClick()
{
    EditNomeCampiTabCollegata->clear();
    espandi(false);
    EditNomeTabella->setFocus();
}

// All checks come before the first append, so a refusal leaves the field grid as it was. A table,
// at least one join pair and at least one marked field are required.
void TAggForm::ButtonRiportaClick()
{
    const QString tabella = EditNomeTabella->text();
    if (nessunaTabella(tabella)) {
        MessageDlg(MsgScegliTabella, TipoMsg::Warning, mbOK, this);
        return;
    }
    if (tabQuTmp1_->Conta() == 0) {
        MessageDlg(MsgCreaCollegamento, TipoMsg::Warning, mbOK, this);
        return;
    }
    bool campo = false;
    for (int i = 0; i < tabQuTmp2_->Conta() && !campo; ++i)
        campo = tabQuTmp2_->Intero(i, QStringLiteral("Mostra")) == 1;
    if (!campo) {
        MessageDlg(MsgScegliCampo, TipoMsg::Warning, mbOK, this);
        if (tabQuTmp2_->Conta() > 0)
            DBGrid2->setCurrentIndex(tabQuTmp2_->index(0, 0));
        return;
    }
    // Taken once, so that the table row, the join rows and the field rows all carry the same
    // identifier. ButtonEliminaTClick later finds them by it.
    const QString identificatore = griglia_->ProssimoIdentificatore();
    if (identificatore.isEmpty()) {
        MessageDlg(MsgIdentificatoriEsauriti, TipoMsg::Warning, mbOK, this);
        return;
    }
    // With identifier "B.", table CLIENTI, the pair CODCLI and CODICE and the marked field NOME,
    // the rows are "CLIENTI = B", then "B.CODICE" as a join row with CODCLI in Condizione, then
    // "B.NOME" as a shown field. The four characters after the table name are what
    // tabellaDellaRiga cuts off.
    griglia_->Aggiungi(tabella + QStringLiteral(" = ") + identificatore.left(1), mostraTabella(), condizioneTabella());
    for (int i = 0; i < tabQuTmp1_->Conta(); ++i)
        griglia_->Aggiungi(identificatore + tabQuTmp1_->Testo(i, QStringLiteral("NomeCampo2")), Mostra::Join,
                           tabQuTmp1_->Testo(i, QStringLiteral("NomeCampo1")));
    for (int i = 0; i < tabQuTmp2_->Conta(); ++i)
        if (tabQuTmp2_->Intero(i, QStringLiteral("Mostra")) == 1)
            griglia_->Aggiungi(identificatore + tabQuTmp2_->Testo(i, QStringLiteral("NomeCampo")), Mostra::Mostrato);
    done(mrOk);
}

void TAggForm::ButtonChiudiClick() { done(mrCancel); }

// ---- over the main archive -----------------------------------------------------------------

TIBAggForm::TIBAggForm(QWidget *owner, const QString &ditta, const QString & /*cartellaBin*/,
                       const QString &cartellaTemp, const QString &cartellaDati, TIBFQuerForm *tabellaPrincipale,
                       TGrigliaCampi *griglia)
    : TAggForm(owner, ditta, cartellaTemp, cartellaDati, griglia, true), motore_(tabellaPrincipale)
{
    setObjectName(QStringLiteral("IBAggForm"));
}

// Cancelling the list, or closing it without a choice, leaves the name field alone, so no change
// signal fires and the current table stays.
void TIBAggForm::scegliTabella()
{
    TListTabForm lista(this, motore_->TabelleCollegabili());
    if (ExecModal(&lista) == mrOk && !lista.Scelta.isEmpty())
        EditNomeTabella->setText(lista.Scelta);
}

// The name alone decides. Here Condizione holds the join variant and not a place, so comparing it
// would let the same table in twice under different modes.
bool TIBAggForm::stessaTabella(const QString &tabella, const QString &) const
{
    return tabella == EditNomeTabella->text();
}

QStringList TIBAggForm::campiTabella(const QString &tabella)
{
    QStringList out;
    for (const auto &c : motore_->CampiTabella(tabella))
        out << c.first;
    return out;
}

// Only the second choice gives a right join. The first and third both give TabellaLeft, and
// condizioneTabella tells them apart by writing "P" in the row's Condizione for the third.
int TIBAggForm::mostraTabella() const
{
    return RadioModalitaJoin->ItemIndex() == 1 ? Mostra::TabellaRight : Mostra::TabellaLeft;
}

QString TIBAggForm::condizioneTabella() const
{
    return RadioModalitaJoin->ItemIndex() == 2 ? QStringLiteral("P") : QString();
}

// ---- over Paradox tables -------------------------------------------------------------------

TAggiungiForm::TAggiungiForm(QWidget *owner, const QString &ditta, const QString & /*cartellaBin*/,
                             const QString &cartellaTemp, const QString &cartellaDati, const QString &tabellaPrincipale,
                             TGrigliaCampi *griglia)
    : TAggForm(owner, ditta, cartellaTemp, cartellaDati, griglia, false), principale_(tabellaPrincipale)
{
    setObjectName(QStringLiteral("AggiungiForm"));
}

QString TAggiungiForm::CartellaCompleta(const QString &mostrata) const
{
    return cartellaAssoluta(mostrata) ? mostrata : ConSeparatore(cartellaDati_) + mostrata;
}

void TAggiungiForm::scegliTabella()
{
    QFileDialog d(this);
    d.setObjectName(QStringLiteral("OpenDialog1"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setNameFilter(QStringLiteral("*.DB"));
    d.setDirectory(cartellaDati_);
    // A cancelled dialog leaves the placeholder in scelta. It has no slash, so lastIndexOf gives
    // -1, the folder comes out empty and the whole text becomes the name.
    QString scelta = Vuoto;
    if (ExecModal(&d) == mrOk && !d.selectedFiles().isEmpty())
        scelta = d.selectedFiles().first();
    scelta.replace('\\', '/');
    const int barra = int(scelta.lastIndexOf('/'));
    QString cartella = scelta.left(barra + 1);
    const QString nome = scelta.mid(barra + 1);
    const QString dati = ConSeparatore(cartellaDati_);
    // A folder below the data folder is shown relative to it, ignoring case: with data in
    // C:/DATI/, a file in c:/dati/ARCH/ shows ARCH/, and one in the data folder itself shows
    // nothing. CartellaCompleta reverses this.
    if (!cartella.isEmpty() && !dati.isEmpty() && cartella.toUpper().startsWith(dati.toUpper()))
        cartella = cartella.mid(dati.size());
    // The path must be set before the name: setting the name fires EditNomeTabellaChange, whose
    // checks and structure reading take the folder from this field.
    EditPercorsoTabella->setText(cartella);
    EditNomeTabella->setText(nome);
}

// Refuses linking the main table to itself. Names are compared without regard to case and folders
// in their normale form, so a table with the same name in another folder is accepted.
Esito TAggiungiForm::verificaTabella(const QString &tabella)
{
    const int barra = int(principale_.lastIndexOf('/'));
    const QString nome = principale_.mid(barra + 1), cartella = principale_.left(barra + 1);
    if (tabella.compare(nome, Qt::CaseInsensitive) == 0 &&
        normale(CartellaCompleta(EditPercorsoTabella->text())) == normale(cartella))
        return Esito::Avviso(MsgTabellaPrincipale);
    return true;
}

// Name and folder must both match, so tables with the same name in different folders can be linked
// together. The folder compared is the text shown, which condizioneTabella stored in the row in
// the same form.
bool TAggiungiForm::stessaTabella(const QString &tabella, const QString &condizione) const
{
    return tabella == EditNomeTabella->text() && condizione == EditPercorsoTabella->text();
}

// A ParadoxError thrown while the structure is read is left to EditNomeTabellaChange, which shows
// its message and refuses the table.
QStringList TAggiungiForm::campiTabella(const QString &tabella)
{
    QStringList out;
    for (const CampoParadox &c :
         TabellaParadox::Struttura(PercorsoParadox(CartellaCompleta(EditPercorsoTabella->text()), {}, tabella)))
        out << c.nome;
    return out;
}

int TAggiungiForm::mostraTabella() const { return Mostra::TabellaLeft; }
QString TAggiungiForm::condizioneTabella() const { return EditPercorsoTabella->text(); }

void TAggiungiForm::preparaLavoro()
{
    const QString base = ConSeparatore(cartellaTemp_) + QStringLiteral("QELQSTO/");
    tabQuTmp1_->PreparaFile(base + QStringLiteral("QUTMP1"), QStringLiteral("QUTMP1.DB"));
    tabQuTmp2_->PreparaFile(base + QStringLiteral("QUTMP2"), QStringLiteral("QUTMP2.DB"));
}

// QDialog's accept and reject both end in done, so the two work files are released whichever way
// the dialog closes. ButtonRiportaClick has already copied the lists into the grid by then.
void TAggiungiForm::done(int r)
{
    tabQuTmp1_->RilasciaFile();
    tabQuTmp2_->RilasciaFile();
    TAggForm::done(r);
}

// ---- removal -------------------------------------------------------------------------------

TEliminaForm::TEliminaForm(QWidget *owner, const TGrigliaCampi *griglia) : QDialog(owner)
{
    setObjectName(QStringLiteral("EliminaForm"));
    setWindowTitle(QStringLiteral("Elimina tabella collegata"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(Etichetta(this, QStringLiteral("Label1"), QStringLiteral("Tabella da eliminare")));
    EditNomeTabella = new QComboBox(this);
    EditNomeTabella->setObjectName(QStringLiteral("EditNomeTabella"));
    // The row's whole Nome is offered, letter included, since ButtonEliminaTClick matches it
    // against the grid and takes the identifier from its last character.
    for (const RigaGriglia &r : griglia->Righe())
        if (RigaTabellaCollegata(r.Mostra))
            EditNomeTabella->addItem(r.Nome);
    EditNomeTabella->setCurrentIndex(-1);
    EditNomeTabella->setMinimumWidth(220);
    l->addWidget(EditNomeTabella);
    l->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("OK"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);
    ButtonOk->setFocus();
    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        Esito = 1;
        done(mrOk);
    });
}

// Escape and the window's close button arrive here, so Esito becomes 2 for them as well; the
// caller goes on only with 1.
void TEliminaForm::reject()
{
    Esito = 2;
    QDialog::reject();
}

// ---- the window's commands -------------------------------------------------------------------

void ButtonAggiungiTClick(TQueryForm &f)
{
    if (f.Stato().QueryBloccata) {
        MessageDlg(MsgQueryBloccata, TipoMsg::Warning, mbOK, &f);
        return;
    }
    // Tested before the dialog opens, so the user does not fill in a join that could not be given
    // an identifier. ButtonRiportaClick asks again when it needs the value.
    if (f.Griglia().ProssimoIdentificatore().isEmpty()) {
        MessageDlg(MsgIdentificatoriEsauriti, TipoMsg::Warning, mbOK, &f);
        return;
    }
    ModificaInterna m(f.Griglia());
    std::unique_ptr<TAggForm> d;
    // The kind of window picks the dialog. The static_cast in the second case relies on every
    // window that is not Paradox having a TIBFQuerForm engine; nothing checks it at run time.
    if (f.Paradox())
        d = std::make_unique<TAggiungiForm>(&f, f.Impostazioni().Ditta, f.Impostazioni().CartellaBin,
                                            f.Impostazioni().CartellaLavoro, f.Impostazioni().CartellaDati,
                                            f.Impostazioni().CartellaTabella + f.Impostazioni().NomeTabella,
                                            &f.Griglia());
    else
        d = std::make_unique<TIBAggForm>(&f, f.Impostazioni().Ditta, f.Impostazioni().CartellaBin,
                                         f.Impostazioni().CartellaLavoro, QString(),
                                         static_cast<TIBFQuerForm *>(f.Motore()), &f.Griglia());
    // The result is not needed: on confirmation the dialog has already appended its rows to the
    // grid, and on cancel it has appended none.
    ExecModal(d.get());
}

void ButtonEliminaTClick(TQueryForm &f)
{
    if (f.Stato().QueryBloccata) {
        MessageDlg(MsgQueryBloccata, TipoMsg::Warning, mbOK, &f);
        return;
    }
    // Copied out of the combo box because the dialog is destroyed at the end of the block, before
    // the grid is searched and changed.
    QString scelta;
    {
        TEliminaForm d(&f, &f.Griglia());
        ExecModal(&d);
        if (d.Esito != 1 || d.EditNomeTabella->currentIndex() < 0)
            return;
        scelta = d.EditNomeTabella->currentText();
    }
    TGrigliaCampi &g = f.Griglia();
    int indice = -1;
    for (int i = 0; i < g.Conta() && indice < 0; ++i)
        if (RigaTabellaCollegata(g.Riga(i).Mostra) && g.Riga(i).Nome == scelta)
            indice = i;
    if (indice < 0 || scelta.isEmpty())
        return;
    // The last character is the table's letter: "CLIENTI = B" gives "B.", the start of the names
    // its rows carry.
    const QString prefisso = scelta.right(1) + '.';
    // A Condizione beginning with the prefix belongs to something built on this table, such as a
    // join row "C.CODICE" whose Condizione is "B.ZONA". Removing B would leave that link pointing
    // at a missing field, so the removal is refused and the user must remove C first.
    for (const RigaGriglia &r : g.Righe())
        if (r.Condizione.startsWith(prefisso)) {
            MessageDlg(MsgCancellazioneImpossibile, TipoMsg::Warning, mbOK, &f);
            return;
        }
    if (MessageDlg(MsgConfermaElimina, TipoMsg::Confirmation, mbOKCancel, &f) != mrOk)
        return;
    ModificaInterna m(g);
    std::vector<RigaGriglia> restano;
    // Drops the table's own row and the rows whose Nome holds the prefix. Other linked-table rows
    // are exempt from the name test because a file name can contain the same characters: "CLIB.DB
    // = C" contains "B." but belongs to C.
    for (int i = 0; i < g.Conta(); ++i) {
        const RigaGriglia &r = g.Riga(i);
        if (i == indice || (!RigaTabellaCollegata(r.Mostra) && r.Nome.contains(prefisso)))
            continue;
        restano.push_back(r);
    }
    // the rows left keep their Numero: gaps are normal
    g.Imposta(std::move(restano));
}

// Each entry is assigned by its IdStrumento, so running this again just sets the same functions.
// CampiVisibili is registered here too, and the advanced elaborations dialog reaches it through
// this table.
void InstallaStrumentiTabelle()
{
    auto &s = TQueryForm::Strumenti();
    s[IdStrumento::AggiungiTabella] = ButtonAggiungiTClick;
    s[IdStrumento::EliminaTabella] = ButtonEliminaTClick;
    s[IdStrumento::CampiVisibili] = CampiVisibili;
}

} // namespace curavel
