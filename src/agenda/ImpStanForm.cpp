/*
 * Shows which rooms are taken on one day as a grid, rooms down and half hours across, and lets the
 * user pick an appointment from it. TTabImpegno holds the cells: Struttura fixes the columns from
 * the working hours, then for each day shown Svuota, AggiungiStanza and Segna refill the rows,
 * whose flags are sized from those columns. TImpStanForm drives it: CheckTabImpegno once at
 * opening, MostraImpegnoStanze at each change of day. A double click turns the column's name back
 * into a time, looks up the room's first appointment there and closes with mrOk, after which
 * ApriImpStanForm hands day, professional and time to the caller.
 */
#include "agenda/ImpStanForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "agenda/DialoghiAgenda.h"
#include "agenda/OccupazioneStanze.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

constexpr int MezzOra = 30 * 60; // seconds

// The name is both the column's key and its time: 30600 seconds give "0830", which headerData
// shortens for display and GridImpegnoDblClick parses back. Its four-digit form must stay in step
// with both.
QString nomeCampoOra(int secondi)
{
    const QTime t = QTime(0, 0).addSecs(secondi);
    return t.toString(QStringLiteral("hhmm"));
}

// A setting that yields no time falls back to predefinita, so the grid has bounds to work with.
QTime oraImpostazione(TTabXForm *tx, Chiave chiave, const QTime &predefinita)
{
    return Impostazione::Ora(tx, chiave).value_or(predefinita);
}

} // namespace

// ---------------------------------------------------------------- TabImpegno

TTabImpegno::TTabImpegno(QObject *parent) : QAbstractTableModel(parent) {}

// Drops the rows along with the columns, since each row's flags are as many as the hour columns.
// The end hour gets a column too: 08:00 to 20:00 gives 25, "0800" to "2000". An end before the
// start leaves just the two fixed columns.
void TTabImpegno::Struttura(const QTime &inizio, const QTime &fine)
{
    beginResetModel();
    righe_.clear();
    campi_ = {QStringLiteral("CodiceStanza"), QStringLiteral("Descrizione")};
    // seconds of the day: a working day never wraps past midnight
    for (int s = QTime(0, 0).secsTo(inizio); s <= QTime(0, 0).secsTo(fine); s += MezzOra)
        campi_ << nomeCampoOra(s);
    endResetModel();
}

// Rows only: the columns keep their widths and visibility.
void TTabImpegno::Svuota()
{
    // An empty table would announce the range 0 to -1, which Qt does not accept as a removal.
    if (righe_.empty())
        return;
    beginRemoveRows({}, 0, int(righe_.size()) - 1);
    righe_.clear();
    endRemoveRows();
}

// Needs Struttura first: the flags, all false at the start, are counted from the columns present
// now.
void TTabImpegno::AggiungiStanza(int codice, const QString &descrizione)
{
    const int n = int(righe_.size());
    beginInsertRows({}, n, n);
    righe_.push_back(
        {codice, descrizione, std::vector<bool>(size_t(std::max(0, int(campi_.size()) - PrimaColonnaOra)))});
    endInsertRows();
}

// Returns the first match, or -1 for a room that is not in the grid.
int TTabImpegno::RigaStanza(int codice) const
{
    for (size_t i = 0; i < righe_.size(); ++i)
        if (righe_[i].codice == codice)
            return int(i);
    return -1;
}

// Positions outside the grid are ignored, and marking a cell twice changes nothing, so several
// appointments in the same half hour need no check by the caller.
void TTabImpegno::Segna(int riga, int colonna)
{
    if (riga < 0 || riga >= int(righe_.size()) || colonna < PrimaColonnaOra || colonna >= int(campi_.size()))
        return;
    righe_[size_t(riga)].occupata[size_t(colonna - PrimaColonnaOra)] = true;
    emit dataChanged(index(riga, colonna), index(riga, colonna));
}

// A booked half hour reads "1" and a free one is empty; data relies on that "1" to choose the
// colours.
QString TTabImpegno::Valore(int riga, int colonna) const
{
    if (riga < 0 || riga >= int(righe_.size()) || colonna < 0 || colonna >= int(campi_.size()))
        return {};
    const Riga &r = righe_[size_t(riga)];
    if (colonna == 0)
        return QString::number(r.codice);
    if (colonna == 1)
        return r.descrizione;
    return r.occupata[size_t(colonna - PrimaColonnaOra)] ? QStringLiteral("1") : QString();
}

// Returns 0 for a row outside the table.
int TTabImpegno::CodiceStanza(int riga) const
{
    return riga >= 0 && riga < int(righe_.size()) ? righe_[size_t(riga)].codice : 0;
}

int TTabImpegno::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(righe_.size()); }
int TTabImpegno::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(campi_.size()); }

QVariant TTabImpegno::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QString v = Valore(index.row(), index.column());
    // The column test matters: the room whose code is 1 also reads "1" in column 0, without being
    // a booking.
    const bool blu = index.column() >= PrimaColonnaOra && v == QLatin1String("1");
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return v;
    case Qt::BackgroundRole: return blu ? QColor(Qt::blue) : QApplication::palette().color(QPalette::Base);
    case Qt::ForegroundRole:
        // blue on blue: a booked half hour shows as a solid cell
        return blu ? QColor(Qt::blue) : QColor(Qt::black);
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignTop);
    default: return {};
    }
}

QVariant TTabImpegno::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(campi_.size()))
        return QAbstractTableModel::headerData(section, o, role);
    // Third character of the name is the tens of the minutes: "0800" shows "08", "0830" shows a
    // blank.
    const QString &nome = campi_[section];
    if (section < PrimaColonnaOra)
        return nome;
    // the hour over its first half, a blank over the half at minute 30
    return nome.at(2) == QLatin1Char('3') ? QStringLiteral(" ") : nome.left(2);
}

// ---------------------------------------------------------------- the window

TImpStanForm::TImpStanForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QDate &giorno)
    : TFormCuravel(owner, rifDataModule), Giorno(giorno)
{
    setObjectName(QStringLiteral("ImpStanForm"));
    setWindowTitle(QStringLiteral("Impegno stanze"));
    resize(900, 420);
    auto *v = new QVBoxLayout(this);
    auto *riga = new QHBoxLayout;
    riga->addWidget(Etichetta(this, QStringLiteral("LabelTitoloGiorno"), QStringLiteral("Giorno:")));
    LabelGiorno = Etichetta(this, QStringLiteral("LabelGiorno"), QString());
    riga->addWidget(LabelGiorno);
    ButtonGiornoPrec = Pulsante(this, QStringLiteral("ButtonGiornoPrec"), QStringLiteral("Giorno prec."));
    ButtonGiornoSucc = Pulsante(this, QStringLiteral("ButtonGiornoSucc"), QStringLiteral("Giorno succ."));
    ButtonData = Pulsante(this, QStringLiteral("ButtonData"), QStringLiteral("Data"));
    for (QPushButton *b : {ButtonGiornoPrec, ButtonGiornoSucc, ButtonData})
        riga->addWidget(b);
    riga->addStretch(1);
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    riga->addWidget(ButtonChiudi);
    v->addLayout(riga);

    GridImpegno = new QTableView(this);
    GridImpegno->setObjectName(QStringLiteral("GridImpegno"));
    GridImpegno->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridImpegno->setSelectionMode(QAbstractItemView::SingleSelection);
    GridImpegno->verticalHeader()->hide();
    GridImpegno->verticalHeader()->setDefaultSectionSize(18);
    GridImpegno->setShowGrid(true);
    TabImpegno = new TTabImpegno(this);
    GridImpegno->setModel(TabImpegno);
    v->addWidget(GridImpegno, 1);

    Collega(ButtonGiornoPrec, &QPushButton::clicked, this, [this] {
        Giorno = Giorno.addDays(-1);
        MostraImpegnoStanze(Giorno);
    });
    Collega(ButtonGiornoSucc, &QPushButton::clicked, this, [this] {
        Giorno = Giorno.addDays(1);
        MostraImpegnoStanze(Giorno);
    });
    Collega(ButtonData, &QPushButton::clicked, this, [this] { ButtonDataClick(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(GridImpegno, &QTableView::doubleClicked, this, [this] { GridImpegnoDblClick(); });

    CaricaIcona();
    // Columns come before rows here, because AggiungiStanza sizes each row from them.
    EseguiComando(this, [this] {
        CheckTabImpegno();
        MostraImpegnoStanze(Giorno);
        CaricaPosizione();
    });
}

int TImpStanForm::SituazioneForm() const { return DataModule() ? DataModule()->Situazioni().FormImpStan : 0; }

void TImpStanForm::CaricaIcona() { CaricaIconaCuravel(this); }

void TImpStanForm::leggiOrari()
{
    inizio_ = oraImpostazione(TabX(), Chiave::OraInizioDefault, QTime(8, 0));
    fine_ = oraImpostazione(TabX(), Chiave::OraFineDefault, QTime(20, 0));
}

// Hiding and widths follow Struttura because they apply to columns that must already exist. The
// code column stays in the model, hidden, for the double click's look-up.
void TImpStanForm::CheckTabImpegno()
{
    leggiOrari();
    TabImpegno->Struttura(inizio_, fine_);
    GridImpegno->setColumnHidden(0, true);
    GridImpegno->setColumnWidth(1, 160);
    // two characters wide
    const int stretta = GridImpegno->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 6;
    for (int c = TTabImpegno::PrimaColonnaOra; c < TabImpegno->columnCount(); ++c)
        GridImpegno->setColumnWidth(c, stretta);
}

void TImpStanForm::MostraImpegnoStanze(const QDate &giorno)
{
    LabelGiorno->setText(FormatiLibreria().DateToStr(giorno));
    leggiOrari();
    TabImpegno->Svuota();

    // a fill of its own: what others had committed when the day was shown
    IBDatabase *db = TabX()->IBDatabase1();
    LetturaIsolata lettura(db);
    for (const StanzaOccupazione &s : StanzeOccupazione(db, &lettura.Transazione()))
        TabImpegno->AggiungiStanza(s.codice, s.descrizione);
    const int inizio = QTime(0, 0).secsTo(inizio_), fine = QTime(0, 0).secsTo(fine_);
    // The rooms are already in the grid at this point, so an hour whose room was not listed finds
    // no row and is skipped.
    for (const OraOccupata &o : OreOccupate(db, &lettura.Transazione(), giorno)) {
        const int riga = TabImpegno->RigaStanza(o.codiceStanza);
        if (riga < 0)
            continue;
        const int ora = QTime(0, 0).secsTo(o.ora);
        // Must precede the division, which truncates towards zero: with a start of 08:00, 07:45
        // would give -900 / 1800 = 0 and mark the first half hour.
        if (ora < inizio)
            continue;
        // Rounds down to the half hour that contains the time: from 08:00, 09:45 is 6300 seconds
        // in, step 3, column "0930". With an end of 20:00, step 23 (19:30) still fits, while step
        // 24 would end at 20:30 and is dropped, so the closing hour's column stays blank.
        const int passo = (ora - inizio) / MezzOra;
        // only a half hour that ends within the working day
        if (inizio + (passo + 1) * MezzOra > fine)
            continue;
        TabImpegno->Segna(riga, TTabImpegno::PrimaColonnaOra + passo);
    }
    GridImpegno->setColumnHidden(0, true);
}

void TImpStanForm::GridImpegnoDblClick()
{
    const QModelIndex i = GridImpegno->currentIndex();
    if (TabImpegno->rowCount() == 0 || !i.isValid())
        return;
    // the room name has no half hour
    if (i.column() < TTabImpegno::PrimaColonnaOra)
        return;
    // "0830" becomes 08:30, and the search below covers the half hour from there to 09:00.
    const QString nome = TabImpegno->Campi().value(i.column());
    const QTime t(nome.left(2).toInt(), nome.mid(2, 2).toInt());
    // curavel-aree: contesto (the agenda's writes begun for the room's first appointment, which the agenda opens)
    TabX()->IBTransaction1()->Assicura();
    // curavel-aree: contesto (the room's first appointment read as the agenda's writes see it, to open it there)
    const auto primo = PrimoAppuntamentoInStanza(TabX()->IBDatabase1(), TabX()->IBTransaction1(), Giorno,
                                                 TabImpegno->CodiceStanza(i.row()), t, t.addSecs(MezzOra));
    // A free half hour leaves the window open.
    if (!primo)
        return;
    // Filled in before closing, as ApriImpStanForm reads them once the dialog returns mrOk.
    CodiceProfessionista = primo->codiceProfessionista;
    Ora = primo->ora;
    setResult(mrOk);
    close();
}

void TImpStanForm::ButtonDataClick()
{
    TSelData1Form d(this);
    d.EditGiorno->setDate(Giorno);
    // Cancelling keeps both the day and the grid as they were.
    if (ExecModal(&d) != mrOk)
        return;
    Giorno = d.EditGiorno->date();
    MostraImpegnoStanze(Giorno);
}

// giorno goes in as the day to show and comes out as the day of the chosen appointment. On false
// the three references are untouched, even if the user browsed to other days, because the window
// moves its own copy.
bool ApriImpStanForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, QDate &giorno, QString &professionista,
                     QTime &ora)
{
    TImpStanForm f(owner, rifDataModule, giorno);
    if (ExecModal(&f) != mrOk)
        return false;
    giorno = f.Giorno;
    professionista = f.CodiceProfessionista;
    ora = f.Ora;
    return true;
}

} // namespace curavel
