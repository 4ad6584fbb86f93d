/*
 * Shows and edits the instalments of one document in a grid, which is the only working copy
 * between opening and Ok. The constructor builds the widgets and then fills the rows from the
 * table, selecting them by document date, number and client. Adding and removing instalments
 * touches the grid alone. Ok reads the grid back, checks it and replaces the stored rows of that
 * document, while Annulla leaves the table as it was.
 */
#include "ScadPagForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/KitForm.h"
#include "foundation/ScadenzeContabilita.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/Importo.h"
#include "platform/Paradox.h"

namespace curavel::orlen {

namespace {
// The order is that of the header labels set in the constructor; NumeroColonne, being last, gives
// the column count, 3.
enum Colonna { ColScadenza, ColImporto, ColPagata, NumeroColonne };
}

TScadPagForm::TScadPagForm(QWidget *owner, TTabXForm *tabX, const DocumentoScadenze &documento)
    : QDialog(owner), tabX_(tabX), doc_(documento)
{
    setObjectName(QStringLiteral("ScadPagForm"));
    setWindowTitle(QStringLiteral("Scadenze di pagamento"));
    const Formati &f = FormatiLibreria();
    LabelDocumento = new QLabel(this);
    LabelDocumento->setText("Documento n° " + doc_.numero + " del " + f.DateToStr(doc_.data) + " - " + doc_.cliente +
                            " " + doc_.ragioneSociale + " - Totale " + doc_.totale.FormattaMigliaia());
    GridRate = new QTableWidget(0, NumeroColonne, this);
    GridRate->setObjectName(QStringLiteral("GridRate"));
    GridRate->setHorizontalHeaderLabels(
        {QStringLiteral("Scadenza"), QStringLiteral("Importo"), QStringLiteral("Pagata")});
    GridRate->horizontalHeader()->setStretchLastSection(true);
    ButtonNuova = Pulsante(this, QStringLiteral("ButtonNuova"), QStringLiteral("&Nuova rata"));
    ButtonElimina = Pulsante(this, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina rata"));
    ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("Ok"));
    ButtonAnnulla = Pulsante(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("Annulla"));
    auto *pulsanti = new QHBoxLayout;
    for (QPushButton *b : {ButtonNuova, ButtonElimina})
        pulsanti->addWidget(b);
    pulsanti->addStretch(1);
    for (QPushButton *b : {ButtonOk, ButtonAnnulla})
        pulsanti->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->addWidget(LabelDocumento);
    v->addWidget(GridRate, 1);
    v->addLayout(pulsanti);
    connect(ButtonNuova, &QPushButton::clicked, this, [this] { NuovaRata(); });
    connect(ButtonElimina, &QPushButton::clicked, this, [this] { EliminaRata(); });
    // When Salva() returns false the dialog stays open with the rows as typed, so they can be
    // corrected and tried again.
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        if (Salva())
            done(mrOk);
    });
    connect(ButtonAnnulla, &QPushButton::clicked, this, [this] { done(mrCancel); });
    resize(520, 360);
    // Last, because it adds rows to GridRate. It has no handler of its own: a std::exception
    // raised while reading leaves the constructor and is reported by scadenze().
    carica();
}

// With no table on disk yet the grid simply starts empty; Salva() is what creates the table.
void TScadPagForm::carica()
{
    const QString percorso = PercorsoScadCli(tabX_);
    if (!QFileInfo::exists(percorso))
        return;
    TabellaParadox t;
    t.Apri(percorso);
    // Both ends of the range are the same three values, so the loop meets only this document's
    // instalments.
    t.SetRange({doc_.data, doc_.numero, doc_.cliente}, {doc_.data, doc_.numero, doc_.cliente});
    const Formati &f = FormatiLibreria();
    for (t.First(); !t.Eof(); t.Next()) {
        const int r = GridRate->rowCount();
        GridRate->insertRow(r);
        GridRate->setItem(r, ColScadenza,
                          new QTableWidgetItem(f.DateToStr(t.Valore(QStringLiteral("DataScadenza")).toDate())));
        GridRate->setItem(
            r, ColImporto,
            new QTableWidgetItem(Importo::DaDouble(t.Valore(QStringLiteral("Importo")).toDouble()).Formatta()));
        auto *pagata = new QTableWidgetItem;
        // The paid flag lives in the item's check state, not in its text; Salva() reads it back
        // from there.
        pagata->setCheckState(t.Valore(QStringLiteral("Pagata")).toBool() ? Qt::Checked : Qt::Unchecked);
        GridRate->setItem(r, ColPagata, pagata);
    }
    t.Chiudi();
}

// Works from the grid as it stands, unsaved edits included. With a total of 300,00 and two rows of
// 100,00, the later due on 31 January, it adds 100,00 due on the last day of February, since
// addMonths() shortens the day to fit the month.
void TScadPagForm::NuovaRata()
{
    const Formati &f = FormatiLibreria();
    // Starting from the document date gives the first instalment a due date one month after it.
    // Later ones follow the latest date found, whatever the order of the rows.
    QDate ultima = doc_.data;
    Importo assegnato;
    for (int r = 0; r < GridRate->rowCount(); ++r) {
        const QDate d = f.StrToDate(GridRate->item(r, ColScadenza)->text()).value_or(QDate());
        if (d.isValid() && d > ultima)
            ultima = d;
        // A text that does not read as an amount counts as zero here, so the proposed rest still
        // includes it; Salva() is where such a row is refused.
        assegnato += Importo::DaTesto(GridRate->item(r, ColImporto)->text()).value_or(Importo());
    }
    const Importo resto = doc_.totale - assegnato;
    const int r = GridRate->rowCount();
    GridRate->insertRow(r);
    GridRate->setItem(r, ColScadenza, new QTableWidgetItem(f.DateToStr(ultima.addMonths(1))));
    // Never proposes a negative amount: with a total of 100,00 and 120,00 already assigned, the
    // new row gets zero.
    GridRate->setItem(r, ColImporto, new QTableWidgetItem((resto > Importo() ? resto : Importo()).Formatta()));
    auto *pagata = new QTableWidgetItem;
    pagata->setCheckState(Qt::Unchecked);
    GridRate->setItem(r, ColPagata, pagata);
    GridRate->setCurrentCell(r, ColScadenza);
}

void TScadPagForm::EliminaRata()
{
    const int r = GridRate->currentRow();
    // The current row is -1 when no cell is current, for instance in an empty grid.
    if (r < 0)
        return;
    if (Conferma(QStringLiteral("Eliminare la rata selezionata?"), this))
        GridRate->removeRow(r);
}

// Runs in two passes: every row is first read into rate, and the table is opened only if all of
// them are valid. An empty grid passes the checks and so removes the document's stored
// instalments.
bool TScadPagForm::Salva()
{
    const Formati &f = FormatiLibreria();
    struct Rata {
        QDate scadenza;
        Importo importo;
        bool pagata;
    };
    std::vector<Rata> rate;
    for (int r = 0; r < GridRate->rowCount(); ++r) {
        const QDate d = f.StrToDate(GridRate->item(r, ColScadenza)->text()).value_or(QDate());
        const std::optional<Importo> i = Importo::DaTesto(GridRate->item(r, ColImporto)->text());
        if (!d.isValid()) {
            // Rows count from 0 in the grid and from 1 in the message; the current cell then moves
            // to the value to correct.
            Avviso("Specificare una data di scadenza valida (rata " + QString::number(r + 1) + ")", this);
            GridRate->setCurrentCell(r, ColScadenza);
            return false;
        }
        if (!i) {
            Avviso("Specificare un importo valido (rata " + QString::number(r + 1) + ")", this);
            GridRate->setCurrentCell(r, ColImporto);
            return false;
        }
        rate.push_back({d, *i, GridRate->item(r, ColPagata)->checkState() == Qt::Checked});
    }
    const QString percorso = PercorsoScadCli(tabX_);
    try {
        // the table is the accounting program's: made here only when it is missing
        if (!QFileInfo::exists(percorso)) {
            QDir().mkpath(QFileInfo(percorso).path());
            TabellaParadox::Crea(percorso, CampiScadCli(), ChiaviScadCli);
        }
        TabellaParadox t;
        t.Apri(percorso, TabellaParadox::Apertura::Esclusiva);
        // the document's instalments replaced in one write, or not at all
        TabellaParadox::SessioneScrittura sessione(t);
        t.SetRange({doc_.data, doc_.numero, doc_.cliente}, {doc_.data, doc_.numero, doc_.cliente});
        // Each deletion shrinks the range, so the loop goes back to its first record until none is
        // left. The range has to be in force here, as it is what keeps the other documents'
        // instalments out of the deletion.
        while (t.RecordCount() > 0) {
            t.First();
            t.Delete();
        }
        t.CancelRange();
        int n = 0;
        for (const Rata &r : rate) {
            t.Append();
            t.SetValore(QStringLiteral("DataDocumento"), doc_.data);
            t.SetValore(QStringLiteral("NumeroDocumento"), doc_.numero);
            t.SetValore(QStringLiteral("CodiceCliente"), doc_.cliente);
            // Numbers are given afresh in grid order: if the second of three rows was removed, the
            // remaining two are stored as 1 and 2.
            t.SetValore(QStringLiteral("NumeroRata"), ++n);
            t.SetValore(QStringLiteral("DataScadenza"), r.scadenza);
            t.SetValore(QStringLiteral("Importo"), r.importo.ToDouble());
            t.SetValore(QStringLiteral("Pagata"), r.pagata);
            t.Post();
        }
        // Must follow the last Post(): an exception before this point skips it and leaves the
        // replacement unconfirmed.
        sessione.Conferma();
        t.Chiudi();
    } catch (const std::exception &e) {
        MessageDlg("Impossibile salvare le scadenze nella tabella SCADCLI.DB: " + QString::fromUtf8(e.what()),
                   TipoMsg::Error, mbOK, this);
        return false;
    }
    return true;
}

} // namespace curavel::orlen
