/*
 * Edits the rows of one table in memory and writes the changes back together. Carica reads the
 * rows as text into an item model and stores the key as read on the first cell of the row. Edits,
 * new rows and deletions then set roles, fill eliminate_ and raise modificato_, without touching
 * the database. Salva turns these marks into DELETE, INSERT and UPDATE statements, with
 * valoreCella parsing the text by the column types Carica recorded, and on success reads
 * everything again. Carica therefore has to run before Salva, which the constructor sees to.
 */
#include "RVMForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/PosizioneForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel::torvik {

namespace {

// Roles on the first cell of a row.
constexpr int RuoloChiave = Qt::UserRole + 1;     // the key as read (QVariantList)
// Decides between INSERT and UPDATE in Salva, and tells Elimina that there is no stored row to
// delete.
constexpr int RuoloNuova = Qt::UserRole + 2;      // not yet in the table
constexpr int RuoloModificata = Qt::UserRole + 3; // changed since read

// Quotes a name for use in a statement, doubling inner quotes so that they cannot end it early:
// A"B becomes "A""B".
QString identificatore(QString nome) { return '"' + nome.replace('"', QStringLiteral("\"\"")) + '"'; }

// Firebird SQL types, null bit off.
enum : int {
    TipoVarchar = 448,
    TipoChar = 452,
    TipoDouble = 480,
    TipoFloat = 482,
    TipoLong = 496,
    TipoShort = 500,
    TipoTimestamp = 510,
    TipoBlob = 520,
    TipoTime = 560,
    TipoDate = 570,
    TipoInt64 = 580,
    TipoBoolean = 32764
};

} // namespace

// Fixes the list of columns, builds the widgets and reads the rows, so an error in the first
// reading leaves through the constructor. The table description is kept by reference and must
// outlive the window.
TRVMForm::TRVMForm(QWidget *parent, IBDatabase *dati, IBDatabase *impostazioni, int utente,
                   const StrutturaTabella &struttura, CodiciRVM codici,
                   const std::vector<std::pair<QString, QString>> &campi)
    : QDialog(parent), dati_(dati), impostazioni_(impostazioni), utente_(utente), struttura_(struttura), codici_(codici)
{
    setObjectName(QStringLiteral("RVMForm"));
    setWindowTitle("Tabella " + struttura.Tabella());
    const QStringList chiave = struttura.Chiave();
    // Without a key, Salva could not tell which row an UPDATE or a DELETE is meant for.
    if (chiave.isEmpty())
        throw Errore("La tabella " + struttura.Tabella() + " non ha una chiave primaria");

    QStringList etichette;
    // Key columns that the request leaves out go in front under their own names. With key ID and a
    // request for DESCR and NOTE, the columns become ID, DESCR, NOTE.
    for (const QString &k : chiave) {
        bool richiesta = false;
        for (const auto &c : campi)
            richiesta |= struttura.Colonna(c.first) == k;
        if (!richiesta) {
            colonne_ << k;
            etichette << k;
        }
    }
    for (const auto &[nome, etichetta] : campi) {
        const QString c = struttura.Colonna(nome);
        // A column requested twice is shown once, under its first label.
        if (colonne_.contains(c))
            continue;
        colonne_ << c;
        etichette << (etichetta.isEmpty() ? c : AcutoInApostrofo(etichetta));
    }

    modello_ = new QStandardItemModel(0, int(colonne_.size()), this);
    modello_->setHorizontalHeaderLabels(etichette);
    Tabella = new QTableView(this);
    Tabella->setObjectName(QStringLiteral("Tabella"));
    Tabella->setModel(modello_);
    Tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabella->setSelectionMode(QAbstractItemView::SingleSelection);
    Tabella->horizontalHeader()->setStretchLastSection(true);

    ButtonNuovo = new QPushButton(QStringLiteral("&Nuovo"), this);
    ButtonNuovo->setObjectName(QStringLiteral("ButtonNuovo"));
    ButtonElimina = new QPushButton(QStringLiteral("&Elimina"), this);
    ButtonElimina->setObjectName(QStringLiteral("ButtonElimina"));
    ButtonSalva = new QPushButton(QStringLiteral("&Salva"), this);
    ButtonSalva->setObjectName(QStringLiteral("ButtonSalva"));
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    // In a dialog an auto-default button reacts to Enter, which would press it while the user is
    // typing in the table.
    for (QPushButton *b : {ButtonNuovo, ButtonElimina, ButtonSalva, ButtonChiudi})
        b->setAutoDefault(false);

    auto *l = new QVBoxLayout(this);
    l->addWidget(Tabella, 1);
    auto *p = new QHBoxLayout;
    p->addWidget(ButtonNuovo);
    p->addWidget(ButtonElimina);
    p->addStretch(1);
    p->addWidget(ButtonSalva);
    p->addWidget(ButtonChiudi);
    l->addLayout(p);
    resize(560, 400);

    // The model also sends this signal when code changes a cell, so the flag lets through what the
    // user typed and holds back the rest.
    connect(modello_, &QStandardItemModel::itemChanged, this, [this](QStandardItem *i) {
        if (!caricamento_)
            segnaModificata(i->row());
    });
    connect(ButtonNuovo, &QPushButton::clicked, this, [this] {
        caricamento_ = true;
        QList<QStandardItem *> riga;
        for (int c = 0; c < colonne_.size(); ++c)
            riga << new QStandardItem;
        // Marked before the row enters the model, so the row is known as new from the start.
        riga.front()->setData(true, RuoloNuova);
        modello_->appendRow(riga);
        caricamento_ = false;
        modificato_ = true;
        // The appended row is the last one; its first cell is opened for typing at once.
        const QModelIndex i = modello_->index(modello_->rowCount() - 1, 0);
        Tabella->setCurrentIndex(i);
        Tabella->edit(i);
    });
    connect(ButtonElimina, &QPushButton::clicked, this, [this] {
        const QModelIndex i = Tabella->currentIndex();
        if (!i.isValid())
            return;
        QStandardItem *primo = modello_->item(i.row(), 0);
        // A row that was never saved just disappears from the model. For a stored row the key must
        // be copied before removeRow destroys the cell that holds it.
        if (!primo->data(RuoloNuova).toBool())
            eliminate_.push_back(primo->data(RuoloChiave).toList());
        modello_->removeRow(i.row());
        modificato_ = true;
    });
    connect(ButtonSalva, &QPushButton::clicked, this, [this] { Salva(); });
    connect(ButtonChiudi, &QPushButton::clicked, this, &TRVMForm::reject);

    Carica();
    try {
        CaricaPosizioneForm(this, utente_, codici_.SituazioneForm, codici_.ProgettoForm, impostazioni_);
    } catch (const IBError &) {
        // an archive without the positions table: the window keeps its default place
    }
}

// Replaces the whole content of the model and resets the pending changes, so the window again
// matches what the query returned.
void TRVMForm::Carica()
{
    LetturaIsolata lettura(dati_, {OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                                   OpzioneTransazione::NoWait, OpzioneTransazione::Read});
    IBQuery &q = lettura.Query();
    QStringList campi, ordine;
    for (const QString &c : colonne_)
        campi << identificatore(c);
    for (const QString &k : struttura_.Chiave())
        ordine << identificatore(k);
    // Fields are selected in the order of colonne_, so one index serves the model, colonne_, tipi_
    // and scale_ alike. Ordering by the key gives the rows a stable sequence between readings.
    q.SQL = {"SELECT " + campi.join(',') + " FROM " + identificatore(struttura_.Tabella()),
             "ORDER BY " + ordine.join(',')};
    q.Open();
    tipi_.clear();
    scale_.clear();
    for (const auto &c : q.Colonne()) {
        tipi_.push_back(c.tipo);
        scale_.push_back(c.scala);
    }
    const QStringList chiave = struttura_.Chiave();
    caricamento_ = true;
    modello_->removeRows(0, modello_->rowCount());
    for (; !q.Eof(); q.Next()) {
        QList<QStandardItem *> riga;
        QVariantList k;
        for (int c = 0; c < q.FieldCount(); ++c) {
            riga << new QStandardItem(q.Fields(c).AsString());
            // The key is kept as typed values beside the displayed text, so editing a key cell
            // does not lose the value that identifies the stored row.
            if (chiave.contains(colonne_[c]))
                k << q.Fields(c).Value();
        }
        riga.front()->setData(k, RuoloChiave);
        modello_->appendRow(riga);
    }
    caricamento_ = false;
    q.Close();
    // The deletions recorded so far refer to the previous reading and must not be sent again by a
    // later Salva.
    eliminate_.clear();
    modificato_ = false;
}

// Marks the row on its first cell, whichever cell was edited. Setting the role makes the model
// signal a change in turn, and the raised flag keeps that signal from calling back here.
void TRVMForm::segnaModificata(int riga)
{
    if (QStandardItem *i = modello_->item(riga, 0)) {
        caricamento_ = true;
        i->setData(true, RuoloModificata);
        caricamento_ = false;
    }
    modificato_ = true;
}

// Converts the text of a cell to the SQL type of its column. Text that does not parse throws
// Errore, which Salva catches to undo the whole save.
QVariant TRVMForm::valoreCella(int riga, int colonna) const
{
    const QString testo = modello_->item(riga, colonna)->text();
    // An emptied cell gives an invalid QVariant whatever the type, not a zero or an empty string.
    if (testo.isEmpty())
        return {};
    const Formati &f = FormatiLibreria();
    const int tipo = tipi_[size_t(colonna)];
    // Firebird keeps NUMERIC and DECIMAL columns as integers with a negative scale: a NUMERIC(9,2)
    // arrives as TipoLong with scale -2. Such a column must accept decimals, so it falls through
    // to the floating-point parsing.
    const bool decimale = scale_[size_t(colonna)] < 0;
    // Builds the error without throwing it, naming the column and the text so that the user can
    // find the cell.
    auto nonValido = [&]() -> Errore {
        return Errore("Valore non valido nella colonna " + colonne_[colonna] + ": " + testo);
    };
    switch (tipo) {
    case TipoShort:
    case TipoLong:
    case TipoInt64:
        if (!decimale) {
            const auto v = f.StrToInt(testo);
            if (!v)
                throw nonValido();
            return QVariant::fromValue<qint64>(*v);
        }
        [[fallthrough]];
    case TipoDouble:
    case TipoFloat: {
        const auto v = f.StrToFloat(testo);
        if (!v)
            throw nonValido();
        return *v;
    }
    case TipoDate:
    case TipoTimestamp: {
        const auto v = f.StrToDate(testo.left(10));
        if (!v)
            throw nonValido();
        return tipo == TipoDate ? QVariant(*v) : QVariant(QDateTime(*v, QTime(0, 0)));
    }
    case TipoTime: {
        const auto v = f.StrToTime(testo);
        if (!v)
            throw nonValido();
        return *v;
    }
    case TipoBoolean:
        // "True" in any letter case and "1" give true; other text gives false without an error.
        return testo.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || testo == QLatin1String("1");
    default: {
        // The stored-text convention: a typed apostrophe is kept as the acute accent.
        return ApostrofoInAcuto(testo);
    }
    }
}

// Sends deletions first, then new and changed rows in display order, all in one transaction. On
// failure the model, its marks and eliminate_ stay as they are, so the user can correct a cell and
// save again.
bool TRVMForm::Salva()
{
    Tabella->setFocus(); // closes an open editor, so its text reaches the model
    const QStringList chiave = struttura_.Chiave();
    const QString tabella = identificatore(struttura_.Tabella());
    QStringList condizione;
    // K parameters carry the key as read and P parameters the values now in the cells. They need
    // separate names because a key can itself be edited: changing ID from 5 to 7 gives SET "ID" =
    // :P0 with 7 and WHERE "ID" = :K0 with 5.
    for (int i = 0; i < chiave.size(); ++i)
        condizione << identificatore(chiave[i]) + " = :K" + QString::number(i);
    QStringList campi, parametri, assegnazioni;
    for (int c = 0; c < colonne_.size(); ++c) {
        campi << identificatore(colonne_[c]);
        parametri << ":P" + QString::number(c);
        assegnazioni << identificatore(colonne_[c]) + " = :P" + QString::number(c);
    }

    TransazionePropria tr(nullptr, dati_);
    // With NoWait, a row locked by another user raises an error at once instead of freezing the
    // window until the lock is released.
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    QString errore;
    try {
        IBQuery q(nullptr, dati_, &tr);
        q.SQL = {"DELETE FROM " + tabella + " WHERE " + condizione.join(" AND ")};
        // Deleting first frees the keys: a user can drop the row with key 5 and add a new one with
        // key 5 in the same save.
        for (const QVariantList &k : eliminate_) {
            for (int i = 0; i < chiave.size(); ++i)
                q.SetParam("K" + QString::number(i), k.value(i));
            q.ExecSQL();
        }
        IBQuery ins(nullptr, dati_, &tr);
        ins.SQL = {"INSERT INTO " + tabella + " (" + campi.join(',') + ")", "VALUES (" + parametri.join(',') + ")"};
        IBQuery upd(nullptr, dati_, &tr);
        upd.SQL = {"UPDATE " + tabella + " SET " + assegnazioni.join(','), "WHERE " + condizione.join(" AND ")};
        for (int r = 0; r < modello_->rowCount(); ++r) {
            QStandardItem *primo = modello_->item(r, 0);
            const bool nuova = primo->data(RuoloNuova).toBool();
            // Rows as read are skipped. A new row that was then edited carries both marks, and
            // being new decides, so it is inserted.
            if (!nuova && !primo->data(RuoloModificata).toBool())
                continue;
            IBQuery &s = nuova ? ins : upd;
            // An UPDATE writes all the shown columns of the row, not just the edited one, which
            // lets one prepared text serve every changed row.
            for (int c = 0; c < colonne_.size(); ++c)
                s.SetParam("P" + QString::number(c), valoreCella(r, c));
            if (!nuova) {
                const QVariantList k = primo->data(RuoloChiave).toList();
                for (int i = 0; i < chiave.size(); ++i)
                    s.SetParam("K" + QString::number(i), k.value(i));
            }
            s.ExecSQL();
        }
        tr.Commit();
    } catch (const IBError &e) {
        errore = e.Messaggio();
    } catch (const Errore &e) {
        errore = QString::fromUtf8(e.what());
    }
    if (!errore.isEmpty()) {
        // Undoes the statements that ran before the failing one, such as deletions sent before a
        // cell failed to parse. This comes before the message, so no locks are held while the box
        // waits for the user.
        if (tr.Active())
            tr.Rollback();
        MessageDlg("Impossibile salvare le modifiche:\r\n" + errore, TipoMsg::Error, mbOK, this);
        return false;
    }
    // The new rows need the key as read, and the marks must go, before the next round of edits.
    Carica();
    return true;
}

// Uses the same two codes as the restore in the constructor, so that the next opening finds the
// place.
void TRVMForm::SalvaPosizione()
{
    try {
        SalvaPosizioneForm(this, utente_, codici_.SituazioneForm, codici_.ProgettoForm, impostazioni_);
    } catch (const IBError &) {
        // a convenience only
    }
}

// Qt also sends Escape and the title bar's close button here, so every such way out asks about
// unsaved changes. Cancel, or a save that fails after Yes, keeps the window open; No closes it and
// drops the changes.
void TRVMForm::reject()
{
    if (modificato_) {
        const int r = MessageDlg(QStringLiteral("Salvare le modifiche?"), TipoMsg::Confirmation, mbYesNoCancel, this);
        if (r == mrCancel || (r == mrYes && !Salva()))
            return;
    }
    QDialog::reject();
}

} // namespace curavel::torvik
