/*
 * Lets a user edit how a grid's columns look, with one table row per column, and supplies a
 * separate warning box about losing those settings. The rows are loaded from a query into the
 * table widget, and from then on the widget holds the working copy: an edited cell or a newly
 * chosen colour posts its whole row to the database at once. The posts gather in a transaction
 * owned by the dialog, which closing commits and Abbandona() rolls back. Because the widget also
 * signals changes made by code, the caricamento_ flag must be set around them to prevent unwanted
 * posts.
 */
#include "foundation/PersonalizzaGrigliaForm.h"
#include "foundation/Comandi.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/ModelloQuery.h"
#include "foundation/PersonalizzazioneAspetto.h"
#include "platform/Dialoghi.h"

namespace curavel {

// The signals are connected before the transaction and query exist, which works because the table
// has no items until CaricaGriglia(), called last, fills it.
TPRVMGridForm::TPRVMGridForm(QWidget *owner, IBDatabase *db, int situazione, int utente, int progetto,
                             const QString &tabella)
    : QDialog(owner), db_(db), situazione_(situazione), utente_(utente), progetto_(progetto), tabella_(tabella)
{
    setObjectName(QStringLiteral("PRVMGridForm"));
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnCount(5);
    DBGrid1->setHorizontalHeaderLabels({"NOMECAMPO", "NOMECOLONNA", "COLORECOLONNA", "VISIBILE", "POSIZIONE"});
    // The position is hidden but still stored in the table, because scriviRiga() sends back the
    // complete row and takes it from there.
    DBGrid1->setColumnHidden(ColPosizione, true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    ButtonCambiaColore = new QPushButton(QStringLiteral("Cambia Colore"), this);
    ButtonCambiaColore->setObjectName(QStringLiteral("ButtonCambiaColore"));
    ButtonColoreDefault = new QPushButton(QStringLiteral("Colore Default"), this);
    ButtonColoreDefault->setObjectName(QStringLiteral("ButtonColoreDefault"));
    ButtonAspettoBase = new QPushButton(QStringLiteral("Aspetto Base"), this);
    ButtonAspettoBase->setObjectName(QStringLiteral("ButtonAspettoBase"));
    ButtonChiudi = new QPushButton(QStringLiteral("Ch&iudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));

    auto *l = new QVBoxLayout(this);
    l->addWidget(DBGrid1);
    auto *b = new QHBoxLayout;
    for (QPushButton *p : {ButtonCambiaColore, ButtonColoreDefault, ButtonAspettoBase, ButtonChiudi}) {
        // Push buttons in a QDialog are auto-default, so without this the Enter key could press
        // one of them while the user works in the table.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    l->addLayout(b);
    resize(520, 360);

    Collega(ButtonCambiaColore, &QPushButton::clicked, this, &TPRVMGridForm::CambiaColore);
    Collega(ButtonColoreDefault, &QPushButton::clicked, this, &TPRVMGridForm::ColoreDefault);
    // The reset itself is left to whoever opens the dialog; without a handler the button does
    // nothing.
    Collega(ButtonAspettoBase, &QPushButton::clicked, this, [this] {
        if (OnAspettoBase)
            OnAspettoBase();
    });
    Collega(ButtonChiudi, &QPushButton::clicked, this, &TPRVMGridForm::Chiudi);
    // Handles the user's own edits, a column title or the visible check box. Changes made by code
    // arrive here too and are ignored while caricamento_ is set.
    Collega(DBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (!caricamento_)
            scriviRiga(it->row());
    });

    IBTransaction1 = new TransazionePropria(this, db);
    IBQuery1 = new IBQuery(this, db, IBTransaction1);
    CaricaGriglia();
}

// Chiudi(), reject() and Abbandona() have already ended the transaction; it is still active here
// only if the dialog is destroyed without any of them, and then the posted edits are dropped.
TPRVMGridForm::~TPRVMGridForm()
{
    // curavel-aree: fine (the window's session: edits kept or dropped when it closes)
    if (IBTransaction1->Active())
        IBTransaction1->Rollback();
}

void TPRVMGridForm::CaricaGriglia()
{
    IBQuery1->Close();
    // The same IBUpdateSQL1 is later handed to ScriviRigaPersonalizzata, so this call has to come
    // before any row is posted.
    PreparaRighePersonalizzazione(*IBQuery1, IBUpdateSQL1, tabella_, situazione_, utente_, progetto_);
    IBQuery1->Open();

    // setItem() emits itemChanged, so without the flag each insertion would call scriviRiga() on a
    // row whose other cells are still null pointers.
    caricamento_ = true;
    DBGrid1->setRowCount(0);
    for (; !IBQuery1->Eof(); IBQuery1->Next()) {
        const int r = DBGrid1->rowCount();
        DBGrid1->insertRow(r);
        auto *campo = new QTableWidgetItem(IBQuery1->FieldByName("NOMECAMPO").AsString());
        campo->setFlags(campo->flags() & ~Qt::ItemIsEditable);
        DBGrid1->setItem(r, ColNomeCampo, campo);
        DBGrid1->setItem(r, ColNomeColonna, new QTableWidgetItem(IBQuery1->FieldByName("NOMECOLONNA").AsString()));
        auto *colore = new QTableWidgetItem;
        colore->setFlags(colore->flags() & ~Qt::ItemIsEditable);
        // The raw field value is kept in the item's user data, not as text, so an unset colour
        // goes back unset when another cell of the row is edited.
        colore->setData(Qt::UserRole, IBQuery1->FieldByName("COLORECOLONNA").Value());
        DBGrid1->setItem(r, ColColore, colore);
        auto *vis = new QTableWidgetItem;
        vis->setFlags((vis->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        vis->setCheckState(IBQuery1->FieldByName("VISIBILE").AsInteger() != 0 ? Qt::Checked : Qt::Unchecked);
        DBGrid1->setItem(r, ColVisibile, vis);
        DBGrid1->setItem(r, ColPosizione,
                         new QTableWidgetItem(QString::number(IBQuery1->FieldByName("POSIZIONE").AsInteger())));
        mostraColore(r);
    }
    caricamento_ = false;
    // Selecting the first row gives the colour buttons a row to act on. In an empty table
    // currentRow() stays -1 and they return at once.
    if (DBGrid1->rowCount() > 0)
        DBGrid1->setCurrentCell(0, ColNomeColonna);
}

// Paints the cell from its stored value; 0 and an unset value both read as 0 and show the normal
// background.
void TPRVMGridForm::mostraColore(int riga)
{
    QTableWidgetItem *it = DBGrid1->item(riga, ColColore);
    const int v = it->data(Qt::UserRole).toInt();
    const QColor c = v == 0 ? palette().color(QPalette::Base) : DaValoreColore(v);
    // The earlier flag value is restored instead of false, because CaricaGriglia() calls this
    // halfway through loading and still needs the flag set afterwards.
    const bool prima = caricamento_;
    caricamento_ = true;
    it->setBackground(c);
    caricamento_ = prima;
}

// Posts one row: every column of the row goes back through the modify statement.
void TPRVMGridForm::scriviRiga(int riga)
{
    // item() returns null outside the table, and the lines below use its result without a test.
    if (riga < 0 || riga >= DBGrid1->rowCount())
        return;
    RigaPersonalizzata r;
    r.nomeCampo = DBGrid1->item(riga, ColNomeCampo)->text();
    r.nomeColonna = DBGrid1->item(riga, ColNomeColonna)->text();
    r.colore = DBGrid1->item(riga, ColColore)->data(Qt::UserRole);
    r.visibile = DBGrid1->item(riga, ColVisibile)->checkState() == Qt::Checked;
    r.posizione = DBGrid1->item(riga, ColPosizione)->text().toInt();
    ScriviRigaPersonalizzata(db_, IBTransaction1, IBUpdateSQL1, r);
}

void TPRVMGridForm::CambiaColore()
{
    const int r = DBGrid1->currentRow();
    if (r < 0)
        return;
    QColorDialog dlg(this);
    dlg.setObjectName(QStringLiteral("ColorDialog1"));
    const int v = DBGrid1->item(r, ColColore)->data(Qt::UserRole).toInt();
    if (v != 0)
        dlg.setCurrentColor(DaValoreColore(v));
    if (ExecModal(&dlg) != mrOk)
        return;
    // selectedColor() is valid only once the colour dialog has been accepted in its own way;
    // otherwise the colour currently shown in it is taken.
    const QColor scelto = dlg.selectedColor().isValid() ? dlg.selectedColor() : dlg.currentColor();
    // Storing the value would fire itemChanged and post the row at this point; with the flag set,
    // the row is posted once, by the explicit call below.
    caricamento_ = true;
    DBGrid1->item(r, ColColore)->setData(Qt::UserRole, AValoreColore(scelto));
    caricamento_ = false;
    mostraColore(r);
    scriviRiga(r);
}

void TPRVMGridForm::ColoreDefault()
{
    const int r = DBGrid1->currentRow();
    if (r < 0)
        return;
    caricamento_ = true;
    // An empty QVariant, not a colour number, marks the default: mostraColore() reads it as 0 and
    // scriviRiga() passes it on as it is.
    DBGrid1->item(r, ColColore)->setData(Qt::UserRole, QVariant());
    caricamento_ = false;
    mostraColore(r);
    scriviRiga(r);
}

// Drops the edits but does not close the dialog. With the transaction ended, a later Chiudi() or
// reject() finds nothing to commit.
void TPRVMGridForm::Abbandona()
{
    IBQuery1->Close();
    // curavel-aree: fine (the window's session: edits kept or dropped when it closes)
    if (IBTransaction1->Active())
        IBTransaction1->Rollback();
}

void TPRVMGridForm::Chiudi()
{
    // curavel-aree: fine (the window's session: edits kept or dropped when it closes)
    if (IBTransaction1->Active())
        IBTransaction1->Commit();
    accept();
}

// Every edit is posted as it is made: closing the window keeps them, as "Chiudi" does.
void TPRVMGridForm::reject()
{
    // curavel-aree: fine (the window's session: edits kept or dropped when it closes)
    if (IBTransaction1->Active())
        IBTransaction1->Commit();
    // Esc and the title-bar close button both arrive here through QDialog, so the commit above
    // covers them; the dialog's result is still Rejected.
    QDialog::reject();
}

// The answer comes back both as the dialog's result and in Esito, which is set to 1 only by OK.
// Cancel and Esc leave Esito untouched.
TAvRVMGrForm::TAvRVMGrForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AvRVMGrForm"));
    setWindowTitle(QStringLiteral("Avviso"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    Label1 = new QLabel(QStringLiteral("ATTENZIONE CON QUESTA OPERAZIONE SI PERDONO TUTTE LE PERSONALIZZAZIONI "
                                       "DELL'ASPETTO DELLA GRIGLIA.\r\nPREMERE CANCEL SE NON SI STA CAPENDO COSA SI "
                                       "STA FACENDO"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *l = new QVBoxLayout(this);
    auto *t = new QHBoxLayout;
    t->addWidget(Image1);
    t->addWidget(Label1, 1);
    l->addLayout(t);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(OKBtn);
    b->addWidget(CancelBtn);
    l->addLayout(b);
    Collega(OKBtn, &QPushButton::clicked, this, [this] {
        // Set before done(), which ends the modal loop, so the caller finds it already written.
        Esito = 1;
        done(mrOk);
    });
    Collega(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

} // namespace curavel
