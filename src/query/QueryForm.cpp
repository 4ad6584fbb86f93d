/*
 * Runs the query window, which has two faces in one place: the field grid where the query is
 * composed and the grid with its answer. Derived constructors fill in the settings and hand an
 * engine to Inizializza, which loads the field grid. A command first writes the pending edit into
 * the grid, then calls the engine, and a successful run switches to the answer face. Panel
 * visibility is the record of which face is showing. Further features are functions in a shared
 * table of tools. In Paradox mode the grid, layout and single record are also copied to work
 * tables.
 */
#include "query/QueryForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/ParametriQuery.h"
#include "query/SQLParadox.h"

namespace curavel {

// ---- the answer as the grid paints it ------------------------------------------------

// The engine's answer with the window's grouping formats and titles cut to
// the fields' display widths.
class TModelloRisposta : public QIdentityProxyModel {
public:
    // testo: the visible text of an answer cell, as the window gives it.
    TModelloRisposta(TQueryForm *f, std::function<QString(int, int)> testo)
        : QIdentityProxyModel(f), f_(f), testo_(std::move(testo))
    {
    }

    // Text comes from the window, with grouping applied, while the edit role passes on the
    // engine's own display text without it.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return testo_(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return raggruppato(index.column()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                               : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
        if (role == Qt::EditRole)
            return QIdentityProxyModel::data(index, Qt::DisplayRole);
        return QIdentityProxyModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // The section is checked against the window's field list, because the model can have
        // columns the list does not cover; those fall back to the engine's header.
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(f_->CampiRisposta().size()))
            return f_->TitoloColonna(section);
        return QIdentityProxyModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Clears the editable flag whatever the engine's model says, so the answer cannot be
        // changed from the grid.
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    }

private:
    bool raggruppato(int campo) const
    {
        // Must agree with the test in TestoRisposta: cells are aligned right when they are also
        // written with grouping, that is for a numeric field whose mode is not 0.
        const auto &campi = f_->CampiRisposta();
        if (campo < 0 || campo >= int(campi.size()))
            return false;
        const auto tipo = campi[size_t(campo)].Tipo;
        const bool numero = tipo == CampoRisposta::Virgola || (!f_->Paradox() && tipo == CampoRisposta::Decimale);
        return numero && f_->RaggruppamentoCampo(campo) != 0;
    }
    TQueryForm *f_;
    std::function<QString(int, int)> testo_;
};

// RECTMP: NomeCampo and Dato of the one-record view.
class TModelloRecTmp : public QAbstractTableModel {
public:
    // Keeps a pointer to the window's vector and no copy, so the vector has to outlive the model
    // and Ricarica has to follow when its rows change.
    TModelloRecTmp(const std::vector<RigaRecord> *righe, QObject *parent) : QAbstractTableModel(parent), r_(righe) {}
    void Ricarica()
    {
        // An empty reset is enough: views drop what they know and ask again for the rows now in
        // the vector.
        beginResetModel();
        endResetModel();
    }
    // A valid parent gets 0 because this is a flat table, whose cells have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(r_->size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const RigaRecord &r = (*r_)[size_t(index.row())];
        return index.column() == 0 ? r.NomeCampo : r.Dato;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("NomeCampo") : QStringLiteral("Dato");
        return QAbstractTableModel::headerData(section, o, role);
    }

private:
    const std::vector<RigaRecord> *r_;
};

// The field grid's view: a condition being typed can be written into the grid
// before a command reads it.
class TVistaGriglia : public QTableView {
public:
    using QTableView::QTableView;
    void Posta()
    {
        // Nothing to do unless a cell editor is open. The methods that save and close an editor
        // are protected in the view, which is why a subclass is needed.
        if (state() != EditingState)
            return;
        // the cell editor is the widget with the focus while the user types
        QWidget *editor = QApplication::focusWidget();
        // The focus may be on the view itself or elsewhere in the program; only a widget inside
        // this view is taken for its editor.
        if (editor && editor != this && isAncestorOf(editor)) {
            commitData(editor);
            // The value has been committed above, and NoHint closes the editor without opening the
            // next cell.
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

// The cell editors hand the window's keys to the window, as the grid does.
class TDelegatoGriglia : public QStyledItemDelegate {
public:
    TDelegatoGriglia(QObject *filtro, QObject *parent) : QStyledItemDelegate(parent), filtro_(filtro) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // While a condition is typed the keys go to the editor and not to the grid. Filtering it
        // too lets the window's eventFilter answer F3 to F12 there as well.
        if (editor)
            editor->installEventFilter(filtro_);
        return editor;
    }

private:
    QObject *filtro_;
};

namespace {

// Firebird's SQL types of the answer's columns.
constexpr int SqlVarying = 448, SqlText = 452, SqlDouble = 480, SqlFloat = 482, SqlLong = 496, SqlShort = 500,
              SqlTimestamp = 510, SqlBlob = 520, SqlDFloat = 530, SqlTime = 560, SqlDate = 570, SqlInt64 = 580;

CampoRisposta campoFirebird(const IBQuery::Colonna &c)
{
    // Gives a column's kind and its display width in characters. Grouping, alignment and the
    // handling of memos depend on the kind; titles and column widths depend on the width.
    CampoRisposta r;
    r.Nome = c.nome;
    // Firebird sets the lowest bit of the type when a column accepts NULL: 449 is a nullable 448.
    // Clearing it brings both forms to the same case.
    const int tipo = c.tipo & ~1;
    switch (tipo) {
    case SqlVarying:
    // The length is in bytes. In character set 4, UTF8, a character is counted as four, so 40
    // bytes are 10 characters; the other sets are taken as one byte each. The result is at least
    // 1.
    case SqlText: r.Larghezza = std::max(1, c.charset == 4 ? c.lunghezza / 4 : c.lunghezza); break;
    case SqlDouble:
    case SqlFloat:
    case SqlDFloat:
        r.Tipo = CampoRisposta::Virgola;
        r.Larghezza = 10;
        break;
    case SqlShort:
    case SqlLong:
    case SqlInt64:
        // A negative scale means decimal places stored in an integer. Without one the width is
        // that of the longest value, sign included: 6 for -32768, 11 for -2147483648 and 20 for
        // the 64-bit minimum.
        if (c.scala < 0) {
            r.Tipo = CampoRisposta::Decimale;
            r.Larghezza = 18;
        } else {
            r.Larghezza = tipo == SqlShort ? 6 : tipo == SqlLong ? 11 : 20;
        }
        break;
    case SqlBlob:
        // Subtype 1 is text, which can be spread over lines as a memo.
        r.Tipo = c.sottotipo == 1 ? CampoRisposta::Memo : CampoRisposta::Blob;
        r.Larghezza = 10;
        break;
    case SqlDate: r.Larghezza = 10; break;
    case SqlTime: r.Larghezza = 10; break;
    case SqlTimestamp: r.Larghezza = 19; break; // dd/mm/yyyy hh:mm:ss
    default: r.Larghezza = 10;
    }
    return r;
}

CampoRisposta campoParadox(const QString &nome, const TabellaParadox *t, const TRispostaParadox *risposta, int indice)
{
    // A field of the main table takes its kind from that table's structure. One not found there,
    // or met while the table is closed or null, is treated as computed and judged by its values.
    CampoRisposta r;
    r.Nome = nome;
    const int i = t && t->Aperta() ? t->IndiceCampo(nome) : -1;
    if (i >= 0) {
        const CampoParadox &c = t->Campi()[size_t(i)];
        switch (c.tipo) {
        case TipoCampoParadox::Alfa: r.Larghezza = std::max(1, c.lunghezza); break;
        case TipoCampoParadox::Numero:
        case TipoCampoParadox::Valuta: r.Tipo = CampoRisposta::Virgola; break;
        case TipoCampoParadox::BCD: r.Tipo = CampoRisposta::Decimale; break;
        case TipoCampoParadox::Memo: r.Tipo = CampoRisposta::Memo; break;
        case TipoCampoParadox::Blob: r.Tipo = CampoRisposta::Blob; break;
        case TipoCampoParadox::Breve: r.Larghezza = 6; break;
        case TipoCampoParadox::Lungo:
        case TipoCampoParadox::AutoIncremento: r.Larghezza = 11; break;
        default: break;
        }
        return r;
    }
    // a computed column: its kind from its first value
    for (int riga = 0; riga < risposta->rowCount(); ++riga) {
        const QVariant v = risposta->Valore(riga, indice);
        if (v.isNull())
            continue;
        // The first value that is not null decides for the whole column. If there is none, the
        // field keeps its default kind and is not grouped.
        if (v.typeId() == QMetaType::Double || v.metaType() == QMetaType::fromType<Importo>())
            r.Tipo = CampoRisposta::Virgola;
        break;
    }
    return r;
}

bool numerico(const CampoRisposta &c, bool paradox)
{
    // Decimal fields are grouped for Firebird and not for Paradox.
    return c.Tipo == CampoRisposta::Virgola || (!paradox && c.Tipo == CampoRisposta::Decimale);
}

// Thousands separators and no decimals, "0" for zero.
QString conSeparatori(qint64 n)
{
    // FormattaIntero can give an empty text, which would leave a count with no number beside it.
    const QString f = FormattaIntero(double(n));
    return f.isEmpty() ? QStringLiteral("0") : f;
}

} // namespace

InterlocutoreMotore InterlocutoreFinestra(QWidget *finestra)
{
    // Ties the engine's questions and messages to a window. The functions keep a bare pointer to
    // it, so they must not be called after the window is gone. A question counts as answered yes
    // with OK, and closing or cancelling means no.
    InterlocutoreMotore o;
    o.Chiedi = [finestra](const QString &domanda) {
        return MessageDlg(domanda, TipoMsg::Confirmation, mbOKCancel, finestra) == mrOk;
    };
    o.Segnala = [finestra](const Segnalazione &s) { MostraSegnalazione(s, finestra); };
    return o;
}

// ---- the tools that later parts install ------------------------------------------------

TQueryForm::TabellaStrumenti &TQueryForm::Strumenti()
{
    // One table for the whole program, created at the first call. What is installed here acts on
    // each query window, and the window itself is passed as the argument.
    static TabellaStrumenti strumenti;
    return strumenti;
}

void TQueryForm::EseguiStrumento(IdStrumento id)
{
    // An id with nothing installed is an empty function. The user is told so, where calling it
    // would throw.
    const Strumento &s = Strumenti()[id];
    if (!s) {
        MessageDlg(MsgStrumentoNonDisponibile, TipoMsg::Information, mbOK, this);
        return;
    }
    s(*this);
}

// ---- construction ----------------------------------------------------------------------

TQueryForm::TQueryForm(QWidget *owner, Gemello gemello, const QString &ditta, const QString &cartellaBin,
                       const QString &cartellaLavoro)
    : QDialog(owner), gemello_(gemello)
{
    // The base constructor builds the widgets but has no engine yet: motore_ arrives with
    // Inizializza, called by the derived constructor once the table settings are known. The twin
    // is stored first because Paradox() is asked while the widgets are made.
    imp_.Ditta = ditta;
    imp_.CartellaLavoro = CartellaLavoroPropria(cartellaLavoro);
    imp_.CartellaBin = cartellaBin;
    // Closing hides the window and does not delete it, so the caller can still read from it and
    // remains responsible for destroying it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Query - Ditta: ") + imp_.Ditta);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    setFont(f);
    // a window the user may enlarge, maximise included; it opens at its usual size when the screen has room
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    // The initial height depends on the twin. On a screen with less room the size is cut to what
    // is available.
    QSize dimensione(640, Paradox() ? 473 : 480);
    if (QScreen *s = SchermoDi(parentWidget() ? parentWidget()->window() : this))
        dimensione = dimensione.boundedTo(s->availableSize());
    resize(dimensione);
    CentraSulloSchermo(this, parentWidget());
    costruisci();
}

void TQueryForm::costruisci()
{
    // The answer's tools are on top, the grids and the field tools in the middle, keys and running
    // panel at the bottom. Menu and connections come last because they refer to widgets made
    // before them.
    auto *principale = new QVBoxLayout(this);
    principale->setContentsMargins(0, 0, 0, 0);
    principale->setSpacing(0);
    creaStrumentiRisposta();
    principale->addWidget(Panel2);

    auto *centro = new QHBoxLayout;
    centro->setSpacing(0);
    principale->addLayout(centro, 1);
    creaGriglie();
    centro->addWidget(Panel5, 1);
    creaPannelloCampi();
    centro->addWidget(Panel4);

    creaTastiRisposta();
    principale->addWidget(Panel1);
    creaPannelloEsecuzione();
    principale->addWidget(PanelEsecuzione);
    // With these three hidden and Panel4 shown the window starts on the field grid.
    // SettaggioControlli reads the face from this visibility.
    Panel1->hide();
    Panel2->hide();
    PanelEsecuzione->hide();

    creaMenu();
    collegaSegnali();
}

// top: the answer's tools
void TQueryForm::creaStrumentiRisposta()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(33);
    auto *l2 = new QHBoxLayout(Panel2);
    l2->setContentsMargins(4, 0, 4, 0);
    // Paradox shows the total in a label filled after each run. Firebird has a button, so that
    // counting a big answer is left to the user's request. The member of the other twin is not
    // created, and later code tests for it.
    if (Paradox()) {
        StaticTotaleRecord = Etichetta(Panel2, QStringLiteral("StaticTotaleRecord"), QStringLiteral(".........."));
        l2->addWidget(StaticTotaleRecord);
    } else {
        ButtonNumeroRecord = Pulsante(Panel2, QStringLiteral("ButtonNumeroRecord"), QStringLiteral("N.Rec."));
        ButtonNumeroRecord->setFixedWidth(60);
        l2->addWidget(ButtonNumeroRecord);
    }
    l2->addStretch();
    Panel3 = new QWidget(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // the answer's tools in their places, within the window's 640 pixels
    l2->setSpacing(2);
    Panel3->setFixedSize(566, 33);
    l2->addWidget(Panel3);
    // The buttons are placed by hand and not by a layout, since the one-record view moves some of
    // them to other positions within the same panel.
    auto posto = [this](const QString &nome, const QString &testo, int x, int w) {
        QPushButton *b = Pulsante(Panel3, nome, testo);
        b->setGeometry(x, 4, w, 25);
        return b;
    };
    ButtonFont = posto(QStringLiteral("ButtonFont"), QStringLiteral("A"), 6, 25);
    ButtonCappotta = posto(QStringLiteral("ButtonCappotta"), QStringLiteral("1"), 31, 25);
    ButtonCappotta->setToolTip(QStringLiteral("Un record"));
    ButtonSomma = posto(QStringLiteral("ButtonSomma"), QStringLiteral("So&mma"), 58, 70);
    ButtonOrdina = posto(QStringLiteral("ButtonOrdina"), QStringLiteral("&Ord./Tot."), 130, 75);
    ButtonGrafico = posto(QStringLiteral("ButtonGrafico"), QStringLiteral("&Grafico"), 207, 70);
    ButtonStampa = posto(QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"), 278, 70);
    ButtonEsporta = posto(QStringLiteral("ButtonEsporta"), QStringLiteral("&Esporta"), 350, 70);
    // This button spans 422 to 534 and overlaps ButtonChiudi1, which starts at 493. The two are
    // therefore shown in turn: one for the answer, the other for the single record.
    ButtonRitornaQuery = posto(QStringLiteral("ButtonRitornaQuery"), QStringLiteral("&Ritorna a Query"), 422, 112);
    ButtonChiudi1 = posto(QStringLiteral("ButtonChiudi1"), QStringLiteral("&Chiudi"), 493, 70);
    ButtonChiudi1->hide();
    ButtonChiudi1->setEnabled(false);
}

// centre: the field grid and, in the same place, the answer grid
void TQueryForm::creaGriglie()
{
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *l5 = new QVBoxLayout(Panel5);
    l5->setContentsMargins(0, 0, 0, 0);
    // Both grids share one layout and are shown in turn, so the visible one takes the whole space.
    DBGrid1 = new TVistaGriglia(Panel5);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ModelloGriglia = new TModelloGriglia(&TabIntTmp, this);
    // Paradox has its own limit on the length of a condition. The methods that build conditions
    // read it back from the model and cut to it.
    if (Paradox())
        ModelloGriglia->LunghezzaCondizione = TGrigliaCampi::LunghezzaCondizioneParadox;
    DBGrid1->setModel(ModelloGriglia);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    DBGrid1->setTabKeyNavigation(true);
    // This delegate passes the keys typed in a cell editor to the window's event filter.
    DBGrid1->setItemDelegate(new TDelegatoGriglia(this, DBGrid1));
    DBGrid1->installEventFilter(this);
    DBGrid2 = new QTableView(Panel5);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // The proxy gets its texts through TestoRisposta. Its source is set later, in
    // SettaFormRisposta, when an answer exists.
    modelloRisposta_ = new TModelloRisposta(this, [this](int riga, int campo) { return TestoRisposta(riga, campo); });
    modelloRecord_ = new TModelloRecTmp(&record_, this);
    DBGrid2->setModel(modelloRisposta_);
    // The user may reorder the columns by dragging, so code that needs the order on screen has to
    // go through the header's visual indexes.
    DBGrid2->horizontalHeader()->setSectionsMovable(true);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setWordWrap(false);
    DBGrid2->installEventFilter(this);
    DBGrid2->hide();
    l5->addWidget(DBGrid1);
    l5->addWidget(DBGrid2);
}

// right: the field grid's tools and the legends
void TQueryForm::creaPannelloCampi()
{
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedWidth(150);
    auto *l4 = new QVBoxLayout(Panel4);
    l4->setContentsMargins(4, 4, 4, 4);
    l4->setSpacing(2);
    // Creates a button and adds it to the column, so the order of the calls below is the order on
    // screen.
    auto pulsante = [&](const QString &nome, const QString &testo) {
        QPushButton *b = Pulsante(Panel4, nome, testo);
        l4->addWidget(b);
        return b;
    };
    ButtonEseguiInterrogazione =
        pulsante(QStringLiteral("ButtonEseguiInterrogazione"), QStringLiteral("&Esegui Query"));
    ButtonSelezionaTutto = pulsante(QStringLiteral("ButtonSelezionaTutto"), QStringLiteral("&Seleziona Tutto"));
    ButtonDeselezionaTutto = pulsante(QStringLiteral("ButtonDeselezionaTutto"), QStringLiteral("&Deselez. Tutto"));
    ButtonAggiungiT = pulsante(QStringLiteral("ButtonAggiungiT"), QStringLiteral("&Aggiungi tabella"));
    ButtonEliminaT = pulsante(QStringLiteral("ButtonEliminaT"), QStringLiteral("E&limina tabella "));
    ButtonElabAvanzate = pulsante(QStringLiteral("ButtonElabAvanzate"), QStringLiteral("Elab. a&vanzate"));
    ButtonChiudi = pulsante(QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    int n = 0;
    // Numbers the legends Label1, Label2 and so on as they are made. The two for F11 and F12 are
    // renamed right after, because MostraF11F12 handles them separately.
    auto legenda = [&](const QString &testo, const QColor &colore = {}) {
        QLabel *l = Etichetta(Panel4, QStringLiteral("Label%1").arg(++n), testo);
        if (colore.isValid())
            l->setStyleSheet(QStringLiteral("color: %1").arg(colore.name()));
        l4->addWidget(l);
        return l;
    };
    // a condition without its opening parenthesis is a text searched in the field, so the
    // operators are shown inside one, with the field's name (F5) before them
    for (const char *t :
         {"F3 Selez/Deselez", "F4 ins.parentesi", "F5 ins.nome campo", "F6 ins. range", "F7 ins. formule",
          "F8 Estr.Anni/Mesi", "F9 Editor condiz.", "F10 Ins. valore", "OPERATORI tra ( ):", "like, IS NULL",
          "<, >, =, <>", "AND, OR, NOT", "+,-,*,/", LegendaEsempioCondizione, "FORMATO DATE:", "'gg/mm/aaaa'"})
        legenda(QString::fromUtf8(t));
    LabelF11 = legenda(QStringLiteral("F11 Prec."), QColor(255, 0, 255));
    LabelF11->setObjectName(QStringLiteral("LabelF11"));
    LabelF12 = legenda(QStringLiteral("F12 Succ."), QColor(255, 0, 255));
    LabelF12->setObjectName(QStringLiteral("LabelF12"));
    // They stay hidden until the history enables the keys and MostraF11F12 is called.
    LabelF11->hide();
    LabelF12->hide();
    l4->addStretch();
}

// bottom: the answer grid's keys
void TQueryForm::creaTastiRisposta()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *l1 = new QHBoxLayout(Panel1);
    l1->setContentsMargins(4, 2, 4, 2);
    LabelF3 = Etichetta(Panel1, QStringLiteral("LabelF3"), QStringLiteral("F3: elimina campo"));
    LabelF4 = Etichetta(Panel1, QStringLiteral("LabelF4"), QStringLiteral("F4: aspetto base"));
    LabelF5 = Etichetta(Panel1, QStringLiteral("LabelF5"), QStringLiteral("F5: raggruppa cifre"));
    LabelF6 = Etichetta(Panel1, QStringLiteral("LabelF6"), QStringLiteral("F6: stringi campo"));
    for (QLabel *l : {LabelF3, LabelF4, LabelF5, LabelF6})
        l1->addWidget(l);
    l1->addStretch();
    LabelF6->hide();
}

// bottom, while a query runs: what the window is doing and its stop
void TQueryForm::creaPannelloEsecuzione()
{
    // A panel of its own, apart from the four that are disabled during a run, so that its stop
    // button can still be pressed.
    PanelEsecuzione = new QWidget(this);
    PanelEsecuzione->setObjectName(QStringLiteral("PanelEsecuzione"));
    auto *l = new QHBoxLayout(PanelEsecuzione);
    l->setContentsMargins(4, 2, 4, 2);
    LabelEsecuzione = Etichetta(PanelEsecuzione, QStringLiteral("LabelEsecuzione"),
                                QStringLiteral("Esecuzione della query in corso... (Esc per interrompere)"));
    ButtonInterrompi = Pulsante(PanelEsecuzione, QStringLiteral("ButtonInterrompi"), QStringLiteral("&Interrompi"));
    l->addWidget(LabelEsecuzione);
    l->addStretch();
    l->addWidget(ButtonInterrompi);
}

// the window's popup menu, on the field grid
void TQueryForm::creaMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Precedente1 = PopupMenu1->addAction(QStringLiteral("Precedente"));
    Precedente1->setObjectName(QStringLiteral("Precedente1"));
    Successiva1 = PopupMenu1->addAction(QStringLiteral("Successiva"));
    Successiva1->setObjectName(QStringLiteral("Successiva1"));
    // The two shortcuts are attached for Firebird; TastoGriglia handles the same keys when the
    // field grid has the focus.
    if (!Paradox()) {
        Precedente1->setShortcut(Qt::Key_F11);
        Successiva1->setShortcut(Qt::Key_F12);
    }
    CopiaSqlnelclipboard1 = PopupMenu1->addAction(Paradox() ? QStringLiteral("Copia SQL nel Clipboard")
                                                            : QStringLiteral("Copia Sql nel clipboard"));
    CopiaSqlnelclipboard1->setObjectName(Paradox() ? QStringLiteral("CopiaSQLnelClipboard1")
                                                   : QStringLiteral("CopiaSqlnelclipboard1"));
    // The sum entry exists for Firebird alone, so collegaSegnali checks the pointer before
    // connecting it.
    if (!Paradox()) {
        Inseriscisommaconraggruppamentocorrente1 =
            PopupMenu1->addAction(QStringLiteral("Inserisci somma con raggruppamento corrente"));
        Inseriscisommaconraggruppamentocorrente1->setObjectName(
            QStringLiteral("Inseriscisommaconraggruppamentocorrente1"));
    }
    // The menu is opened by hand at the position received, which is relative to the viewport and
    // must be mapped to the screen. SettaFormRisposta switches the policy off while the answer is
    // showing.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
}

// commands
void TQueryForm::collegaSegnali()
{
    // Commands that need the engine look up motore_ when they are triggered, so they can be
    // connected here before Inizializza has supplied it.
    Collega(ButtonEseguiInterrogazione, &QPushButton::clicked, this, &TQueryForm::EseguiQuery);
    Collega(ButtonSelezionaTutto, &QPushButton::clicked, this, &TQueryForm::SelezionaTutto);
    Collega(ButtonDeselezionaTutto, &QPushButton::clicked, this, &TQueryForm::DeselezionaTutto);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &TQueryForm::Chiudi);
    Collega(ButtonChiudi1, &QPushButton::clicked, this, &TQueryForm::Chiudi);
    Collega(ButtonRitornaQuery, &QPushButton::clicked, this, &TQueryForm::RitornaAQuery);
    Collega(ButtonCappotta, &QPushButton::clicked, this, &TQueryForm::ButtonCappottaClick);
    Collega(ButtonInterrompi, &QPushButton::clicked, this, [this] { motore_->Interrompi(); });
    if (ButtonNumeroRecord)
        Collega(ButtonNumeroRecord, &QPushButton::clicked, this, &TQueryForm::NumeroRecord);
    Collega(CopiaSqlnelclipboard1, &QAction::triggered, this, &TQueryForm::CopiaSqlNelClipboard);
    using I = IdStrumento;
    const std::pair<QPushButton *, IdStrumento> strumenti[] = {{ButtonAggiungiT, I::AggiungiTabella},
                                                               {ButtonEliminaT, I::EliminaTabella},
                                                               {ButtonElabAvanzate, I::ElabAvanzate},
                                                               {ButtonFont, I::Font},
                                                               {ButtonSomma, I::Somma},
                                                               {ButtonOrdina, I::Ordina},
                                                               {ButtonGrafico, I::Grafico},
                                                               {ButtonStampa, I::Stampa},
                                                               {ButtonEsporta, I::Esporta}};
    for (const auto &[b, s] : strumenti) {
        // The pending edit is posted first, so a tool that reads the grid finds the condition just
        // typed. The id is copied under a new name because C++17 does not let a lambda capture a
        // structured binding.
        Collega(b, &QPushButton::clicked, this, [this, strumento = s] {
            postaGriglia();
            EseguiStrumento(strumento);
        });
    }
    Collega(Precedente1, &QAction::triggered, this, [this] { EseguiStrumento(IdStrumento::Precedente); });
    Collega(Successiva1, &QAction::triggered, this, [this] { EseguiStrumento(IdStrumento::Successiva); });
    if (Inseriscisommaconraggruppamentocorrente1)
        Collega(Inseriscisommaconraggruppamentocorrente1, &QAction::triggered, this,
                [this] { EseguiStrumento(IdStrumento::InserisciSomma); });
    Collega(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        // On a locked query a double click has no effect, as with F3.
        if (!stato_.QueryBloccata)
            SelezionaRigaInt();
    });
    // Moving a column makes the current report design out of date, since the design follows the
    // columns' order.
    connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { stampa_.ProgettoReportAttuale = false; });
}

void TQueryForm::Inizializza(std::unique_ptr<TMotoreQuery> motore)
{
    // Second half of the construction, run from the derived constructors. The engine is connected
    // to the window first, then the Paradox work tables are prepared, then the engine fills the
    // field grid and its copy on disk.
    motore_ = std::move(motore);
    motore_->CambioEsecuzione = [this](bool inCorso) { mostraEsecuzione(inCorso); };
    motore_->Operatore = InterlocutoreFinestra(this);
    // Stays on for the whole initial fill and is cleared when the rows are in place.
    TabIntTmp.ModificaInterna = true;
    // the Paradox work tables: INTTMP by the engine's layout, RECTMP and ASPRTMP by the window's
    if (Paradox())
        preparaTabelleParadox();
    aspetto_.clear();
    record_.clear();
    motore_->RiempiTabIntTmp(TabIntTmp);
    // The copy is written when the work table could be opened. It may be closed, because
    // preparaTabelleParadox tolerates failure.
    if (Paradox() && inttmp_.Tabella.Aperta()) {
        try {
            TabIntTmp.ScriviParadox(inttmp_.Tabella);
        } catch (const ParadoxError &) {
            // the grid still works in memory; the file is only the window's copy
        }
    }
    TabIntTmp.ModificaInterna = false;
    DBGrid1->setColumnWidth(TModelloGriglia::ColNome, 21 * fontMetrics().averageCharWidth() + 8);
    DBGrid1->setColumnWidth(TModelloGriglia::ColMostra, fontMetrics().averageCharWidth() + 14);
    mostraLegenda(false);
    stato_.F11Abilitato = stato_.F12Abilitato = false;
    // Gives the condition column what is left after the other two have their fixed widths.
    aggiornaLarghezze();
}

void TQueryForm::preparaTabelleParadox()
{
    // Names the three work tables and opens or creates them. A failure is not reported: the table
    // is left closed, and the methods that write to it check Aperta() before doing so.
    const QString base = ConSeparatore(imp_.CartellaLavoro) + QStringLiteral("QUERY/");
    // the window's copies and answers, made again by the window
    TabellaParadox::SetCartellaDiLavoro(PercorsoParadox(base));
    inttmp_.Cartella = base + QStringLiteral("INTTMP");
    inttmp_.Nome = QStringLiteral("INTTMP.DB");
    asprtmp_.Cartella = base + QStringLiteral("RISPTMP/ASPRTMP");
    asprtmp_.Nome = QStringLiteral("ASPRTMP.DB");
    rectmp_.Cartella = base + QStringLiteral("RISPTMP/RECTMP");
    rectmp_.Nome = QStringLiteral("RECTMP.DB");
    // One row per field of the answer; ImpostaAspetto fills these columns.
    const std::vector<CampoParadox> aspetto = {{QStringLiteral("NCampo"), TipoCampoParadox::Breve, 0},
                                               {QStringLiteral("NomeCampo"), TipoCampoParadox::Alfa, 27},
                                               {QStringLiteral("Dim"), TipoCampoParadox::Breve, 0},
                                               {QStringLiteral("Vis"), TipoCampoParadox::Breve, 0},
                                               {QStringLiteral("Pos"), TipoCampoParadox::Breve, 0},
                                               {QStringLiteral("Raggruppa"), TipoCampoParadox::Breve, 0}};
    // The lengths 27 and 100 are the ones to which scriviRecTmpParadox cuts names and values.
    // Changing them here means changing the cuts as well.
    const std::vector<CampoParadox> record = {{QStringLiteral("NomeCampo"), TipoCampoParadox::Alfa, 27},
                                              {QStringLiteral("Dato"), TipoCampoParadox::Alfa, 100}};
    auto prepara = [](TabellaLavoro &t, const std::function<void(const QString &)> &crea) {
        try {
            // a free table (the standard one or a numbered one) comes back open and empty
            if (StatoTabella(t) == StatoEsisteLibera || t.Tabella.Aperta())
                return;
            QDir().mkpath(t.Cartella);
            crea(t.Percorso());
            // If another user gets hold of the new table first, it is given up and the window goes
            // on with its rows in memory.
            if (!t.Tabella.ApriEsclusivaSeLibera(t.Percorso()))
                t.Tabella.Chiudi();
        } catch (const ParadoxError &) {
            t.Tabella.Chiudi();
        }
    };
    // The grid's table is created by TGrigliaCampi itself, because ScriviParadox has to find the
    // layout it expects.
    prepara(inttmp_, [](const QString &p) { TGrigliaCampi::CreaTabellaParadox(p); });
    prepara(asprtmp_, [&](const QString &p) { TabellaParadox::Crea(p, aspetto, 0); });
    prepara(rectmp_, [&](const QString &p) { TabellaParadox::Crea(p, record, 0); });
}

void TQueryForm::chiudiTabelleParadox()
{
    if (!Paradox())
        return;
    const std::pair<TabellaLavoro *, const char *> tabelle[] = {
        {&inttmp_, "INTTMP.DB"}, {&asprtmp_, "ASPRTMP.DB"}, {&rectmp_, "RECTMP.DB"}};
    for (const auto &[t, standard] : tabelle) {
        // An empty name means the table was never prepared, so there is nothing to close or
        // delete.
        if (t->Nome.isEmpty())
            continue;
        // One try per table, so that a failure on the first does not leave the others open.
        try {
            t->Tabella.Chiudi();
            EliminaTabella(*t, QString::fromLatin1(standard));
        } catch (const ParadoxError &) {
            // a substitute that cannot be deleted now is emptied by the next window that takes it
        }
    }
}

// A window destroyed without being closed still releases its answer and tables here.
TQueryForm::~TQueryForm() { applicaChiusura(); }

void TQueryForm::applicaChiusura()
{
    if (chiusa_)
        return;
    // The flag is set before the work starts, so that a second call from done, closeEvent or the
    // destructor returns at once. The engine's answer is closed first, then the work tables are
    // removed, and the private context goes last.
    chiusa_ = true;
    if (motore_)
        motore_->ChiudiRisposta();
    chiudiTabelleParadox();
    contestoPrivato_.reset();
}

void TQueryForm::done(int r)
{
    // Esc, or a close, while a query runs stops the query: the window stays and says so
    if (motore_ && motore_->InEsecuzione()) {
        // The request to stop does not wait for the run to end, which is why the window must stay:
        // closing now would release tables the engine is still using. The user closes again
        // afterwards.
        motore_->Interrompi();
        return;
    }
    applicaChiusura();
    QDialog::done(r);
}

void TQueryForm::closeEvent(QCloseEvent *e)
{
    if (motore_ && motore_->InEsecuzione()) {
        // Without ignoring the event the window would disappear while the engine is still running.
        e->ignore();
        motore_->Interrompi();
        return;
    }
    // the border's close skips the closing checks
    applicaChiusura();
    // The base class goes through reject and so through done, where applicaChiusura finds its work
    // already done.
    QDialog::closeEvent(e);
}

TIBLQueryForm::TIBLQueryForm(QWidget *owner, const QString &tabella, const QString &cartellaBin,
                             const QString &cartellaLavoro, const QString &ditta, IBDatabase *db, int utente,
                             const QStringList &parametriScrittura)
    : TQueryForm(owner, Gemello::Firebird, ditta, cartellaBin, cartellaLavoro), db_(db),
      parametriScrittura_(parametriScrittura)
{
    // The table name is stored before Inizializza, as the settings must be complete when the
    // engine fills the grid. User 0 means no private context, and ParametroUtente then answers
    // with an empty text.
    setObjectName(QStringLiteral("IBLQueryForm"));
    Impostazioni().NomeTabella = tabella;
    Inizializza(std::make_unique<TIBFQuerForm>(this, utente, db, &Griglia(), tabella, Impostazioni().CartellaDati,
                                               Impostazioni().CartellaLavoro, Impostazioni().Ditta,
                                               Impostazioni().CartellaBin));
    if (utente != 0)
        CreaContestoPrivato(utente);
}

void TIBLQueryForm::PreparaScrittura(IBDatabase &archivio) const
{
    // Sets up a second connection to the same database for writing. Its own parameters are used if
    // some were given, otherwise those of the reading connection, and no login box appears.
    archivio.DatabaseName = db_->DatabaseName;
    archivio.Params = parametriScrittura_.isEmpty() ? db_->Params : parametriScrittura_;
    archivio.SQLDialect = db_->SQLDialect;
    archivio.LoginPrompt = false;
}

void TQueryForm::CreaContestoPrivato(int utente)
{
    // The context is opened before the user is set on it, and a problem while opening is shown
    // without stopping the window.
    contestoPrivato_ = std::make_unique<TTabXForm>();
    MostraEsito(contestoPrivato_->Apertura());
    contestoPrivato_->SetUserPerNum(utente);
}

QString TQueryForm::ParametroUtente(const QString &chiave) const
{
    // Without a context the result is an empty text, which a caller cannot tell from a parameter
    // stored empty.
    return contestoPrivato_ ? contestoPrivato_->CaricaParametro(chiave) : QString();
}

Esito TQueryForm::ScriviParametroUtente(const QString &chiave, const QString &valore) const
{
    // Without a context nothing is written and a default Esito is returned, the same as for a call
    // with nothing to report.
    if (!contestoPrivato_)
        return {};
    return contestoPrivato_->ScriviParametroPlimbar(contestoPrivato_->Ditta(), chiave, valore);
}

TQelQueryForm::TQelQueryForm(QWidget *owner, TabellaParadox *tabella, const QString &cartellaTemp,
                             const QString &cartellaBin, const QString &ditta)
    : TQueryForm(owner, Gemello::Paradox, ditta, cartellaBin, cartellaTemp)
{
    // The table has to be known before Inizializza, because the answer's fields are later looked
    // up in it.
    setObjectName(QStringLiteral("QelQueryForm"));
    ImpostaTabellaParadox(tabella);
    // From C:/DATI/CLI.DB come the name CLI.DB and the folder C:/DATI/, the slash being added
    // since path() leaves it out. With a null or closed table both settings stay unset.
    if (tabella && tabella->Aperta()) {
        const QFileInfo fi(tabella->Percorso());
        Impostazioni().NomeTabella = fi.fileName();
        Impostazioni().CartellaTabella = fi.path() + '/';
    }
    Inizializza(std::make_unique<TFunzQuerForm>(this, &Griglia(), tabella, Impostazioni().CartellaDati,
                                                Impostazioni().CartellaLavoro, Impostazioni().Ditta,
                                                Impostazioni().CartellaBin));
}

// ---- activation --------------------------------------------------------------------------

void TQueryForm::showEvent(QShowEvent *e)
{
    // The first activation is run on showing, when the window has its size. Later ones come
    // through changeEvent, which waits for attivata_ so that the two do not overlap.
    QDialog::showEvent(e);
    if (!attivata_)
        FormActivate();
}

void TQueryForm::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && attivata_)
        FormActivate();
}

void TQueryForm::FormActivate()
{
    // For Firebird the activation can be held back through AttivazioneSospesa.
    if (!Paradox() && stato_.AttivazioneSospesa)
        return;
    SettaggioControlli();
    if (Paradox()) {
        // Linked tables and advanced work need a data folder to choose from. Without one the three
        // buttons are hidden, and with one they are enabled when the field grid is the visible
        // face.
        const bool dati = !imp_.CartellaDati.isEmpty();
        for (QPushButton *b : {ButtonAggiungiT, ButtonEliminaT, ButtonElabAvanzate}) {
            b->setVisible(dati);
            b->setEnabled(dati && Panel4->isVisibleTo(this));
        }
    }
    if (attivata_)
        return;
    // the presets act once: a later activation (a dialog of the window closing) leaves the view alone
    attivata_ = true;
    motore_->CartellaDati = imp_.CartellaDati;
    if (stato_.ModalitaStorico) {
        if (const Strumento &s = Strumenti()[IdStrumento::CheckArchiviStorico])
            s(*this);
    }
    // The caller can name a field by its number and give it a condition. It is cut to the length
    // the grid accepts, and a number not found in the grid is ignored.
    if (imp_.NumeroCampoCondizione > 0 && !imp_.CondizioneIniziale.isEmpty()) {
        const int i = TabIntTmp.IndiceDiNumero(imp_.NumeroCampoCondizione);
        if (i >= 0) {
            TabIntTmp.ModificaInterna = true;
            TabIntTmp.ImpostaCondizione(i, imp_.CondizioneIniziale.left(ModelloGriglia->LunghezzaCondizione));
            TabIntTmp.ModificaInterna = false;
        }
    }
    if (imp_.EseguiAllApertura) {
        // More than one part means a multi-part query, and the engine is told so. The face changes
        // if the run gives an answer; otherwise the field grid stays.
        if (motore_->EseguiInterrogazione(PartiGriglia(TabIntTmp.Righe()).size() > 1))
            SettaFormRisposta();
        // without an answer there is no record to show
        if (imp_.ApriSuUnRecord && RispostaAperta())
            MostraUnRecord();
    }
}

void TQueryForm::SettaggioControlli()
{
    // Asks whether the panel would be visible with the window, which also works before the window
    // is shown. It has to be called after the panels have been switched, or it enables the buttons
    // of the wrong face.
    const bool risposta = Panel2->isVisibleTo(this);
    for (QPushButton *b : {ButtonSomma, ButtonOrdina, ButtonGrafico, ButtonStampa, ButtonEsporta, ButtonCappotta,
                           ButtonChiudi1, ButtonRitornaQuery})
        b->setEnabled(risposta);
    const bool griglia = Panel4->isVisibleTo(this);
    for (QPushButton *b : {ButtonEseguiInterrogazione, ButtonSelezionaTutto, ButtonDeselezionaTutto, ButtonAggiungiT,
                           ButtonEliminaT, ButtonElabAvanzate, ButtonChiudi})
        b->setEnabled(griglia);
    // Repeats the Paradox rule on the three buttons, because the loop above has just enabled them
    // along with the others.
    if (Paradox() && imp_.CartellaDati.isEmpty())
        for (QPushButton *b : {ButtonAggiungiT, ButtonEliminaT, ButtonElabAvanzate})
            b->setEnabled(false);
}

void TQueryForm::MostraF11F12()
{
    // The flags live in the window's state and are changed by the tools; the legends follow when
    // this is called.
    LabelF11->setVisible(stato_.F11Abilitato);
    LabelF12->setVisible(stato_.F12Abilitato);
}

void TQueryForm::mostraLegenda(bool visibili)
{
    for (QLabel *l : {LabelF3, LabelF4, LabelF5})
        l->setVisible(visibili);
}

void TQueryForm::mostraEsecuzione(bool inCorso)
{
    // while the answer is read the window repaints and takes events, but only the stop acts
    for (QWidget *w : {Panel1, Panel2, Panel4, Panel5})
        w->setEnabled(!inCorso);
    // The busy cursor exists as long as this optional holds a value. A second start while it is
    // set does not add another cursor.
    if (!inCorso)
        occupato_.reset();
    else if (!occupato_)
        occupato_.emplace();
    if (inCorso) {
        QWidget *fuoco = QApplication::focusWidget();
        // A widget of another window is not remembered, so ending the run does not pull the focus
        // away from there.
        fuocoPrima_ = fuoco && isAncestorOf(fuoco) ? fuoco : nullptr;
        PanelEsecuzione->show();
        ButtonInterrompi->setFocus();
        return;
    }
    PanelEsecuzione->hide();
    // The remembered widget may be hidden or disabled by now, and it gets the focus back if it is
    // neither.
    if (fuocoPrima_ && fuocoPrima_->isVisible() && fuocoPrima_->isEnabled())
        fuocoPrima_->setFocus();
}

// ---- the field grid ------------------------------------------------------------------------

int TQueryForm::RigaCorrente() const
{
    // Gives -1 without a selection or with a row beyond the grid. The commands test for it before
    // reading the row.
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() && i.row() < TabIntTmp.Conta() ? i.row() : -1;
}

void TQueryForm::VaiARiga(int indice)
{
    // A row out of range is ignored, so callers can pass Conta() - 1 on an empty grid. The cursor
    // lands on the condition, the column the user types in.
    if (indice >= 0 && indice < TabIntTmp.Conta())
        DBGrid1->setCurrentIndex(ModelloGriglia->index(indice, TModelloGriglia::ColCondizione));
}

int TQueryForm::LunghezzaCondizione() const { return ModelloGriglia->LunghezzaCondizione; }

// The field tools are shown together with the field grid, so their panel tells which face is
// active, even before the window appears.
bool TQueryForm::GrigliaCampiMostrata() const { return Panel4->isVisibleTo(this); }
bool TQueryForm::F11Mostrato() const { return LabelF11->isVisibleTo(this); }
bool TQueryForm::F12Mostrato() const { return LabelF12->isVisibleTo(this); }

TQueryForm::DisegnoSospeso::DisegnoSospeso(TQueryForm &f)
    : f_(f), griglia_(f.DBGrid1->updatesEnabled()), risposta_(f.DBGrid2->updatesEnabled())
{
    // The earlier states were saved in the initialiser list. Nested use therefore works: the inner
    // object finds drawing off and leaves it off when it ends.
    f_.DBGrid1->setUpdatesEnabled(false);
    f_.DBGrid2->setUpdatesEnabled(false);
}

TQueryForm::DisegnoSospeso::~DisegnoSospeso()
{
    // Puts back what was found and does not simply turn drawing on, which would end an outer
    // suspension too early.
    f_.DBGrid1->setUpdatesEnabled(griglia_);
    f_.DBGrid2->setUpdatesEnabled(risposta_);
}

TQueryForm::GriglieFerme::GriglieFerme(TQueryForm &f)
    : f_(f), griglia_(f.DBGrid1->isEnabled()), risposta_(f.DBGrid2->isEnabled())
{
    // Same scheme as DisegnoSospeso, with the grids enabled or not. A tool creates one on the
    // stack for the time it changes the rows.
    f_.DBGrid1->setEnabled(false);
    f_.DBGrid2->setEnabled(false);
}

TQueryForm::GriglieFerme::~GriglieFerme()
{
    // Returns the grids to the state they were in, so a grid that was already disabled stays so.
    f_.DBGrid1->setEnabled(griglia_);
    f_.DBGrid2->setEnabled(risposta_);
}

void TQueryForm::postaGriglia()
{
    // a condition being typed is written into the grid
    static_cast<TVistaGriglia *>(DBGrid1)->Posta();
    // After the edit is in memory the Paradox copy is brought up to date as well. Commands call
    // this method before they read the grid, otherwise a condition still in its editor would be
    // missed.
    if (Paradox() && inttmp_.Tabella.Aperta()) {
        try {
            TabIntTmp.ScriviParadox(inttmp_.Tabella);
        } catch (const ParadoxError &) {
            // the grid still works in memory; the file is only the window's copy
        }
    }
}

void TQueryForm::SelezionaRigaInt()
{
    // Posting comes first, since it can change the row about to be read.
    postaGriglia();
    const int i = RigaCorrente();
    if (i < 0)
        return;
    const int m = TabIntTmp.Riga(i).Mostra;
    // Switches between shown and hidden. Rows of another kind, such as common fields and linked
    // tables, have neither value and stay as they are.
    if (m == Mostra::Mostrato)
        TabIntTmp.ImpostaMostra(i, Mostra::Nascosto);
    else if (m == Mostra::Nascosto)
        TabIntTmp.ImpostaMostra(i, Mostra::Mostrato);
    VaiARiga(i);
}

void TQueryForm::MettiParentesi()
{
    postaGriglia();
    const int i = RigaCorrente();
    if (i < 0)
        return;
    // Three cases: an empty condition becomes "(", "A > 3" becomes "(A > 3", and "(A > 3" is
    // closed as "(A > 3)". In the first two the user still has something to type, so the editor is
    // opened again.
    const QString c = TabIntTmp.Riga(i).Condizione;
    bool edita = true;
    QString nuova;
    if (c.isEmpty()) {
        nuova = QStringLiteral("(");
    } else if (c.startsWith('(')) {
        nuova = c + ')';
        edita = false;
    } else {
        nuova = '(' + c;
    }
    // The cut can drop the parenthesis just added when the condition already has the greatest
    // length.
    TabIntTmp.ImpostaCondizione(i, nuova.left(ModelloGriglia->LunghezzaCondizione));
    VaiARiga(i);
    // An editor is not opened when another window is active, where it would not receive the
    // typing.
    if (edita && isActiveWindow())
        DBGrid1->edit(ModelloGriglia->index(i, TModelloGriglia::ColCondizione));
}

void TQueryForm::InserisciNomeCampo()
{
    postaGriglia();
    const int i = RigaCorrente();
    if (i < 0)
        return;
    const RigaGriglia &r = TabIntTmp.Riga(i);
    // The name is added at the end: with "(" and the field VALORE the condition becomes "(VALORE",
    // ready for an operator.
    TabIntTmp.ImpostaCondizione(i, (r.Condizione + r.Nome).left(ModelloGriglia->LunghezzaCondizione));
    VaiARiga(i);
}

void TQueryForm::SelezionaTutto()
{
    // A locked query has fixed columns, so choosing or clearing them is refused with a message
    // before anything is posted.
    if (stato_.QueryBloccata) {
        MessageDlg(MsgQueryBloccata, TipoMsg::Warning, mbOK, this);
        return;
    }
    postaGriglia();
    // Hidden rows are switched and the rest skipped, so common fields and linked tables keep their
    // role.
    for (int i = 0; i < TabIntTmp.Conta(); ++i)
        if (TabIntTmp.Riga(i).Mostra == Mostra::Nascosto)
            TabIntTmp.ImpostaMostra(i, Mostra::Mostrato);
    VaiARiga(TabIntTmp.Conta() - 1);
}

void TQueryForm::DeselezionaTutto()
{
    if (stato_.QueryBloccata) {
        MessageDlg(MsgQueryBloccata, TipoMsg::Warning, mbOK, this);
        return;
    }
    postaGriglia();
    // The counterpart of SelezionaTutto: shown rows become hidden, other kinds are left alone.
    for (int i = 0; i < TabIntTmp.Conta(); ++i)
        if (TabIntTmp.Riga(i).Mostra == Mostra::Mostrato)
            TabIntTmp.ImpostaMostra(i, Mostra::Nascosto);
    VaiARiga(0);
}

void TQueryForm::EliminaRigaCorrente()
{
    const int i = RigaCorrente();
    if (i < 0)
        return;
    // linked tables, joins, locks and links hold the query together: only field rows go
    if (!RigaModificabile(TabIntTmp.Riga(i).Mostra))
        return;
    if (MessageDlg(QStringLiteral("Eliminare il record?"), TipoMsg::Confirmation, mbOK | mbCancel, this) != mrOk)
        return;
    // The flag is on for the deletion alone and not while the user is being asked.
    TabIntTmp.ModificaInterna = true;
    TabIntTmp.Elimina(i);
    TabIntTmp.ModificaInterna = false;
    // Called after the deletion to bring the Paradox copy in line with the grid.
    postaGriglia();
    // After deleting row 5 of 0 to 5 the last one is 4, and min picks it. On a grid left empty the
    // result is -1, which VaiARiga ignores.
    VaiARiga(std::min(i, TabIntTmp.Conta() - 1));
}

void TQueryForm::TastoGriglia(int tasto)
{
    const int i = RigaCorrente();
    // F9, F11 and F12 are dealt with before the row is checked, because they can act without a
    // field row being selected.
    if (tasto == Qt::Key_F9) {
        if (!stato_.QueryBloccata)
            EseguiStrumento(IdStrumento::EditorCondizione);
        return;
    }
    // outside the history (always so in the archive's window) F12 runs and F11 closes
    if (tasto == Qt::Key_F11 || tasto == Qt::Key_F12) {
        EseguiStrumento(tasto == Qt::Key_F11 ? IdStrumento::Precedente : IdStrumento::Successiva);
        return;
    }
    // The remaining keys change a row, so they need one that may be changed; a lock or a linked
    // table ignores them.
    if (i < 0 || !RigaModificabile(TabIntTmp.Riga(i).Mostra))
        return;
    // On a locked query F3, F7 and F8 are blocked, as they would alter its columns. F4, F5, F6 and
    // F10 work on the condition and stay available.
    switch (tasto) {
    case Qt::Key_F3:
        if (!stato_.QueryBloccata)
            SelezionaRigaInt();
        break;
    case Qt::Key_F4: MettiParentesi(); break;
    case Qt::Key_F5: InserisciNomeCampo(); break;
    case Qt::Key_F6: EseguiStrumento(IdStrumento::InserisciRange); break;
    case Qt::Key_F7:
        if (!stato_.QueryBloccata)
            EseguiStrumento(IdStrumento::InserisciFormule);
        break;
    case Qt::Key_F8:
        if (!stato_.QueryBloccata)
            EseguiStrumento(IdStrumento::RaggruppaMesi);
        break;
    case Qt::Key_F10: EseguiStrumento(IdStrumento::InserisciValore); break;
    default: break;
    }
}

bool TQueryForm::eventFilter(QObject *o, QEvent *e)
{
    // the columns follow the grids' own width, which the window's layout
    // gives them after the window's first resize
    if ((o == DBGrid1 || o == DBGrid2) && e->type() == QEvent::Resize)
        aggiornaLarghezze();
    if (e->type() == QEvent::KeyRelease || e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const int tasto = k->key();
        const bool funzione = tasto >= Qt::Key_F3 && tasto <= Qt::Key_F12;
        auto *w = qobject_cast<QWidget *>(o);
        // Recognises a cell editor by its place inside the field grid. TDelegatoGriglia has
        // installed this filter on it.
        const bool editor = w && w != DBGrid1 && DBGrid1->isAncestorOf(w);
        // The keys act when released, and only when pressed here too: the F8 that
        // opened the window from a data grid is released inside it.
        auto rilasciato = [&] {
            // Repeats sent while a key is held down are skipped, so holding F4 adds one
            // parenthesis and not a row of them.
            if (!funzione || k->isAutoRepeat())
                return false;
            if (e->type() == QEvent::KeyPress) {
                tastiPremuti_.insert(tasto);
                return false;
            }
            // Removing gives true when the press was recorded here, and it also clears the record
            // for the next time.
            return tastiPremuti_.remove(tasto);
        };
        if (o == DBGrid1 || editor) {
            // Ctrl+Delete works on the grid itself. Inside an editor it must remain the usual
            // command on the text.
            if (!editor && e->type() == QEvent::KeyPress && tasto == Qt::Key_Delete &&
                (k->modifiers() & Qt::ControlModifier)) {
                EseguiComando(this, [this] { EliminaRigaCorrente(); });
                return true;
            }
            if (rilasciato())
                EseguiComando(this, [this, tasto] { TastoGriglia(tasto); });
            // Function keys are consumed on both press and release, so that the grid does not also
            // use them, for example to start an edit.
            if (funzione)
                return true;
        } else if (o == DBGrid2) {
            if (rilasciato())
                EseguiComando(this, [this, tasto] { TastoRisposta(tasto); });
            if (funzione)
                return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

QString TQueryForm::EliminaInvio2(const QString &testo)
{
    // The line breaks are removed without a blank in their place: "A", break, "B" becomes "AB".
    QString s = testo;
    s.remove('\r');
    s.remove('\n');
    return s;
}

// ---- running ----------------------------------------------------------------------------------

void TQueryForm::EseguiQuery()
{
    // the user waits on the run, its stop aside; a box asking something takes the cursor away
    const CursoreOccupato occupato;
    // The order matters: pending edit, copy mode off, data folder, linked queries, then the run.
    // The copy mode has to be reset here because CopiaSqlNelClipboard leaves it on.
    postaGriglia();
    motore_->ModoCopiaSql = false;
    motore_->CartellaDati = imp_.CartellaDati;
    if (!motore_->TestQueryCollegate())
        return;
    if (motore_->EseguiInterrogazione(PartiGriglia(TabIntTmp.Righe()).size() > 1))
        SettaFormRisposta();
    // Set by ButtonCappottaClick when the user left from the one-record view, so that the next run
    // opens on it again. It is used once.
    if (unRecordDopoEsecuzione_) {
        unRecordDopoEsecuzione_ = false;
        if (RispostaAperta())
            MostraUnRecord();
    }
}

void TQueryForm::RitornaAQuery()
{
    // The layout is saved before the panels change, while the answer grid still has its columns.
    // It applies to the history, with code 1000 left out.
    if (stato_.ModalitaStorico && stato_.Codice1Storico != 1000) {
        if (const Strumento &s = Strumenti()[IdStrumento::SalvaAspetto])
            s(*this);
    }
    mostraLegenda(false);
    Panel1->hide();
    Panel2->hide();
    Panel4->show();
    // Has to follow the panel changes above, which it reads to decide which buttons to enable.
    SettaggioControlli();
    if (Paradox())
        FormActivate();
    DBGrid1->show();
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    aggiornaLarghezze();
    DBGrid2->hide();
    DBGrid1->setFocus();
    // The counterpart of the save above: the history's tool is run again if there is a layout to
    // work on.
    if (stato_.ModalitaStorico && stato_.Codice1Storico != 1000 && !aspetto_.empty()) {
        if (const Strumento &s = Strumenti()[IdStrumento::StoricoAspetto])
            s(*this);
    }
}

void TQueryForm::Chiudi()
{
    // the history's checks may keep the window open; without them it leaves at once
    if (stato_.ModalitaStorico) {
        if (const Strumento &s = Strumenti()[IdStrumento::ChiusuraStorico]) {
            // The permission is given before the tool runs and the tool may take it back, for
            // example after the user cancels. A tool that does not touch it lets the window close.
            stato_.ProseguiChiusura = true;
            s(*this);
            if (!stato_.ProseguiChiusura)
                return;
        }
    }
    // At a successive level closing means going back to the previous query, and the window itself
    // stays open.
    if (stato_.LivelloSuccessiva > 0) {
        EseguiStrumento(IdStrumento::PassaAQueryPrecedente);
        return;
    }
    uscita();
}

void TQueryForm::uscita() { done(mrOk); }

void TQueryForm::AggiungiRitorna(const QString &testoRitornaQuery, const std::function<void()> &ritorna)
{
    // Makes room for a second button: the present one is narrowed to 67 pixels, from 422 to 489,
    // and the new one takes 489 to 556, within the panel's 566.
    ButtonRitornaQuery->setText(testoRitornaQuery);
    ButtonRitornaQuery->resize(67, ButtonRitornaQuery->height());
    QPushButton *b = Pulsante(Panel3, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    b->setGeometry(ButtonRitornaQuery->x() + ButtonRitornaQuery->width(), 4, 67, 25);
    Collega(b, &QPushButton::clicked, this, ritorna);
}

QString TQueryForm::CaricaParametro(const QString &nome) { return LeggiParametroQuery(*this, nome); }

// ---- the answer face ---------------------------------------------------------------------------

QAbstractItemModel *TQueryForm::TabRispTmp() const { return motore_ ? motore_->ModelloRisposta() : nullptr; }
bool TQueryForm::RispostaAperta() const { return motore_ && motore_->RispostaAperta(); }

int TQueryForm::RigaCorrenteRisposta() const
{
    if (!RispostaAperta())
        return -1;
    // In the one-record view the grid's rows are fields, so its cursor says nothing about the
    // answer. The record saved on entering the view is used.
    if (vistaUnRecord_)
        return rigaUnRecord_;
    const QModelIndex i = DBGrid2->currentIndex();
    if (i.isValid() && DBGrid2->model() == modelloRisposta_)
        return i.row();
    // Without a cursor the first record stands in, and -1 is left for an empty answer.
    return TabRispTmp()->rowCount() > 0 ? 0 : -1;
}

void TQueryForm::VaiARigaRisposta(int riga, int colonna)
{
    QAbstractItemModel *m = DBGrid2->model();
    // A negative column means staying in the present one. With no current cell that would be -1
    // again, so it is raised to 0.
    if (colonna < 0)
        colonna = std::max(0, DBGrid2->currentIndex().column());
    if (m && riga >= 0 && riga < m->rowCount())
        DBGrid2->setCurrentIndex(m->index(riga, colonna));
}

TQueryForm::AspettoConservato::AspettoConservato(TQueryForm &f)
    : f_(f), stato_(f.DBGrid2->horizontalHeader()->saveState())
{
}

TQueryForm::AspettoConservato::~AspettoConservato()
{
    // Used around an operation that resets the answer: order, widths and hidden columns come back
    // when the object goes out of scope. If the reset has lost the cursor, it is put on the first
    // cell.
    QTableView *g = f_.DBGrid2;
    g->horizontalHeader()->restoreState(stato_);
    g->viewport()->update();
    if (g->model() && g->model()->rowCount() > 0 && !g->currentIndex().isValid())
        g->setCurrentIndex(g->model()->index(0, 0));
}

std::vector<int> TQueryForm::ColonneMostrate() const
{
    std::vector<int> colonne;
    const QHeaderView *h = DBGrid2->horizontalHeader();
    // Goes through the positions on screen and collects the field numbers. With fields 0, 1, 2,
    // the last dragged to the front and field 1 hidden, the result is 2, 0.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (c >= 0 && c < int(campi_.size()) && !DBGrid2->isColumnHidden(c))
            colonne.push_back(c);
    }
    return colonne;
}

QString TQueryForm::TitoloColonna(int campo) const
{
    if (campo < 0 || campo >= int(campi_.size()))
        return {};
    const CampoRisposta &c = campi_[size_t(campo)];
    // A name longer than its field is cut: with a width of 6, "DESCRIZIONE" is shown as "DESCRI".
    return c.Larghezza < c.Nome.size() ? c.Nome.left(c.Larghezza) : c.Nome;
}

QFont TQueryForm::FontRisposta() const { return DBGrid2->font(); }

void TQueryForm::ImpostaFontRisposta(const QFont &font)
{
    DBGrid2->setFont(font);
    DBGrid2->horizontalHeader()->setFont(font);
    // rows as tall as the new font needs
    QHeaderView *righe = DBGrid2->verticalHeader();
    // The height gets 6 pixels of margin but does not go below the header's minimum.
    righe->setDefaultSectionSize(std::max(righe->minimumSectionSize(), QFontMetrics(font).height() + 6));
}

std::vector<RigaAspetto> TQueryForm::AspettoGriglia() const
{
    std::vector<RigaAspetto> righe;
    const QHeaderView *h = DBGrid2->horizontalHeader();
    for (int i = 0; i < int(campi_.size()); ++i) {
        // The row number is the field's own place in the answer, and Pos is where the user has
        // moved it. Dim is the field's width in characters and not the present width in pixels.
        RigaAspetto r;
        r.NCampo = i;
        r.NomeCampo = campi_[size_t(i)].Nome;
        r.Dim = campi_[size_t(i)].Larghezza;
        r.Vis = DBGrid2->isColumnHidden(i) ? 0 : 1;
        r.Pos = h->visualIndex(i);
        righe.push_back(r);
    }
    return righe;
}

int TQueryForm::IndiceCampoRisposta(const QString &nome) const
{
    // Upper and lower case do not count. If two fields have the same name the first one is found.
    for (size_t i = 0; i < campi_.size(); ++i)
        if (campi_[i].Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

std::optional<QVariant> TQueryForm::ValoreRisposta(const QString &campo) const
{
    const int c = IndiceCampoRisposta(campo);
    const int r = RigaCorrenteRisposta();
    // An empty optional says that the field or the record is missing. A null value in an existing
    // record comes back as a null QVariant, so the two cases can be told apart.
    if (c < 0 || r < 0)
        return std::nullopt;
    return valore(r, c);
}

QVariant TQueryForm::valore(int riga, int campo) const
{
    return motore_ ? motore_->ValoreRisposta(riga, campo) : QVariant();
}

int TQueryForm::RaggruppamentoCampo(int campo) const { return motore_->TipoRaggruppamento(campo); }

QString TQueryForm::TestoRisposta(int riga, int campo) const
{
    if (campo < 0 || campo >= int(campi_.size()))
        return {};
    const QVariant v = valore(riga, campo);
    const CampoRisposta &c = campi_[size_t(campo)];
    // Mode 1 formats as an amount and mode 2 as a whole number. Mode 0, null values and fields
    // that are not numeric go on to the plain text.
    if (numerico(c, Paradox()) && !v.isNull()) {
        const int modo = RaggruppamentoCampo(campo);
        if (modo == 1)
            return FormattaImporto(v);
        if (modo == 2)
            return FormattaIntero(v);
    }
    return TModelloQuery::Testo(v);
}

int TQueryForm::ContaRisposta() { return motore_ ? motore_->ContaRisposta() : 0; }

void TQueryForm::leggiCampiRisposta()
{
    // The list must follow the order of the answer's columns, since it is indexed by column
    // number. The source depends on the engine: Firebird describes its columns, Paradox gives
    // names that are looked up in the main table.
    campi_.clear();
    if (auto *fb = dynamic_cast<TIBFQuerForm *>(motore_.get())) {
        for (const IBQuery::Colonna &c : fb->ColonneRisposta())
            campi_.push_back(campoFirebird(c));
    } else if (auto *px = dynamic_cast<TFunzQuerForm *>(motore_.get())) {
        const QStringList nomi = px->Risposta()->NomiCampi();
        for (int i = 0; i < nomi.size(); ++i)
            campi_.push_back(campoParadox(nomi[i], tabellaParadox_, px->Risposta(), i));
    }
}

void TQueryForm::SettaFormRisposta()
{
    // Turns the window to the answer. Panels come first, because SettaggioControlli reads them,
    // and the field list must be ready before the grid gets the model, which asks for titles and
    // alignment.
    Panel4->hide();
    Panel1->show();
    Panel2->show();
    SettaggioControlli();
    mostraLegenda(true);
    DBGrid1->hide();
    DBGrid1->setContextMenuPolicy(Qt::NoContextMenu);
    // A new answer starts with fresh print settings, since a design made for the previous one may
    // name other columns.
    stampa_.ProgettoReportAttuale = false;
    stampa_.MemoEstesi = false;
    stampa_.NumeraPagine = true;
    stampa_.TipoUltimoProgetto = 1;
    // the answer in its base aspect
    leggiCampiRisposta();
    modelloRisposta_->setSourceModel(TabRispTmp());
    DBGrid2->setModel(modelloRisposta_);
    aspettoBase();
    // the layout the engine recalled from the history, once
    for (const LayoutCampo &l : motore_->LayoutRichiamato) {
        // A field of the recalled layout that is missing from this answer is skipped.
        const int c = IndiceCampoRisposta(l.NomeCampo);
        if (c < 0)
            continue;
        // Width in characters turned into pixels plus 10 of margin: 12 characters of 7 pixels give
        // 94. A width of 0 or less counts as 1.
        DBGrid2->setColumnWidth(c, std::max(l.Dim, 1) * DBGrid2->fontMetrics().averageCharWidth() + 10);
        DBGrid2->setColumnHidden(c, l.Vis != 1);
        QHeaderView *h = DBGrid2->horizontalHeader();
        // moveSection wants positions on screen, so the field's present position is looked up
        // first. A position outside the header is ignored.
        if (l.Pos >= 0 && l.Pos < h->count())
            h->moveSection(h->visualIndex(c), l.Pos);
    }
    // Cleared so that the next run starts from the base aspect and does not apply the old layout
    // again.
    motore_->LayoutRichiamato.clear();
    DBGrid2->setFont(font());
    DBGrid2->horizontalHeader()->setFont(font());
    DBGrid2->show();
    vistaUnRecord_ = false;
    // The label exists for Paradox only; for Firebird the pointer is null.
    if (StaticTotaleRecord)
        StaticTotaleRecord->setText(FormattaIntero(ContaRisposta()));
    if (modelloRisposta_->rowCount() > 0)
        DBGrid2->setCurrentIndex(modelloRisposta_->index(0, 0));
    DBGrid2->setFocus();
}

void TQueryForm::aspettoBase()
{
    QHeaderView *h = DBGrid2->horizontalHeader();
    // Blocks the header's sectionMoved, which would otherwise reach the handler in collegaSegnali
    // at each step.
    const QSignalBlocker blocco(h);
    // Fills the places from the left, so those already settled are not disturbed. From the order
    // 2, 0, 1 the first move gives 0, 2, 1 and the second 0, 1, 2.
    for (int c = 0; c < h->count(); ++c)
        if (h->visualIndex(c) != c)
            h->moveSection(h->visualIndex(c), c);
    const int car = DBGrid2->fontMetrics().averageCharWidth();
    for (int c = 0; c < modelloRisposta_->columnCount(); ++c) {
        DBGrid2->setColumnHidden(c, false);
        // Widths are kept between 4 and 60 characters, so a 2-character code can still be read and
        // a 200-character text does not take the whole window.
        const int larghezza = c < int(campi_.size()) ? std::max(campi_[size_t(c)].Larghezza, 4) : 10;
        DBGrid2->setColumnWidth(c, std::min(larghezza, 60) * car + 10);
    }
}

void TQueryForm::TastoRisposta(int tasto)
{
    // in the one-record view the keys act on the answer's field at the selected column's position
    const int colonna = DBGrid2->currentIndex().isValid() ? DBGrid2->currentIndex().column() : 0;
    switch (tasto) {
    case Qt::Key_F3: {
        int visibili = 0;
        for (int c = 0; c < int(campi_.size()); ++c)
            if (!DBGrid2->isColumnHidden(c) || vistaUnRecord_)
                ++visibili;
        // The last visible column cannot be hidden, or no column would be left to put the cursor
        // on. In the one-record view F3 hides nothing.
        if (!vistaUnRecord_ && visibili > 1 && colonna < int(campi_.size())) {
            DBGrid2->setColumnHidden(colonna, true);
            // the cursor goes to the next visible column
            for (int v = 0; v < DBGrid2->horizontalHeader()->count(); ++v) {
                const int c = DBGrid2->horizontalHeader()->logicalIndex(v);
                if (!DBGrid2->isColumnHidden(c)) {
                    DBGrid2->setCurrentIndex(modelloRisposta_->index(std::max(0, RigaCorrenteRisposta()), c));
                    break;
                }
            }
        }
        stampa_.ProgettoReportAttuale = false;
        break;
    }
    case Qt::Key_F4:
        if (!vistaUnRecord_)
            aspettoBase();
        stampa_.ProgettoReportAttuale = false;
        break;
    case Qt::Key_F5:
        if (colonna >= 0 && colonna < int(campi_.size())) {
            // Goes round the modes 0, 1, 2 and back to 0. The engine keeps the mode, and the grid
            // has to be repainted because the model does not signal a change.
            const int modo = (RaggruppamentoCampo(colonna) + 1) % 3;
            motore_->AggTipoRaggruppamento(colonna, QString::number(modo));
            DBGrid2->viewport()->update();
        }
        stampa_.ProgettoReportAttuale = false;
        break;
    case Qt::Key_F7: MostraUnRecord(); break;
    default: break;
    }
}

bool TQueryForm::memoEstesi()
{
    // Firebird expands memos in every case. For Paradox it is a setting of the company that is off
    // unless "Si" is written.
    if (!Paradox())
        return true;
    return LeggiIni(IniQueryPredefinito, imp_.Ditta, QStringLiteral("StampaMemoEstesi"), QStringLiteral("No"))
               .compare(QStringLiteral("Si"), Qt::CaseInsensitive) == 0;
}

void TQueryForm::rimettiStrumentiRisposta(bool visibili)
{
    // These five make sense for the whole answer and are taken away while a single record is
    // showing.
    for (QPushButton *b : {ButtonSomma, ButtonOrdina, ButtonEsporta, ButtonGrafico, ButtonRitornaQuery}) {
        b->setVisible(visibili);
        b->setEnabled(visibili);
    }
}

void TQueryForm::posizioniUnRecord(bool unRecord)
{
    // In the one-record view the three buttons stand side by side at 368, 393 and 419, so they end
    // just before ButtonChiudi1 at 493.
    ButtonStampa->move(unRecord ? 419 : 278, 4);
    ButtonCappotta->move(unRecord ? 393 : 31, 4);
    ButtonFont->move(unRecord ? 368 : 6, 4);
}

void TQueryForm::MostraUnRecord()
{
    // The method is a switch: called while the record is showing, it goes back to the answer and
    // returns.
    if (vistaUnRecord_) {
        rimettiStrumentiRisposta(true);
        Panel1->show();
        Panel2->show();
        SettaggioControlli();
        // The model goes back before the header's state, since the saved state describes the
        // answer's columns and not the two of the record view.
        DBGrid2->setModel(modelloRisposta_);
        // the answer's aspect as it was before the view
        DBGrid2->horizontalHeader()->restoreState(statoRisposta_);
        if (rigaUnRecord_ >= 0 && rigaUnRecord_ < modelloRisposta_->rowCount())
            DBGrid2->setCurrentIndex(modelloRisposta_->index(rigaUnRecord_, 0));
        vistaUnRecord_ = false;
        mostraLegenda(true);
        ButtonChiudi1->hide();
        ButtonChiudi1->setEnabled(false);
        posizioniUnRecord(false);
        return;
    }
    // Read before vistaUnRecord_ is set, while the grid's cursor still points to a record of the
    // answer.
    const int riga = RigaCorrenteRisposta();
    record_.clear();
    stampa_.LunghezzaMassimaDato = 0;
    const bool memo = memoEstesi();
    if (riga >= 0) {
        // the visible fields in the answer's order
        QHeaderView *h = DBGrid2->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (c < 0 || c >= int(campi_.size()) || DBGrid2->isColumnHidden(c))
                continue;
            const CampoRisposta &campo = campi_[size_t(c)];
            const QVariant val = valore(riga, c);
            QString ultimo;
            // Text blobs of Firebird are already memos; its other blobs are treated the same way,
            // and read as UTF-8 below.
            const bool espandi = campo.Tipo == CampoRisposta::Memo || (!Paradox() && campo.Tipo == CampoRisposta::Blob);
            if (espandi && memo) {
                const QString testo =
                    val.typeId() == QMetaType::QByteArray ? QString::fromUtf8(val.toByteArray()) : val.toString();
                if (testo.isEmpty()) {
                    record_.push_back({campo.Nome, QString()});
                } else {
                    int inizio = 0;
                    // A long text becomes several rows with the same field name, each holding up
                    // to 100 characters. If nothing is consumed the loop stops, otherwise it would
                    // go on forever.
                    while (inizio < testo.size()) {
                        QString linea;
                        const int consumati = EstraiRigaTesto(testo, linea, inizio, 100);
                        if (consumati <= 0)
                            break;
                        inizio += consumati;
                        record_.push_back({campo.Nome, linea});
                        ultimo = linea;
                    }
                }
            } else {
                // Other values take one row, cut to the 100 characters of the Dato column, with
                // line breaks replaced so that the row stays on one line.
                ultimo = SostituisciACapo(TestoRisposta(riga, c).left(100));
                record_.push_back({campo.Nome, ultimo});
            }
            stampa_.LunghezzaMassimaDato = std::max(stampa_.LunghezzaMassimaDato, int(ultimo.size()));
        }
    }
    rigaUnRecord_ = riga;
    // Saved while the answer's model is still in the grid. After the switch the header would
    // describe the record view.
    statoRisposta_ = DBGrid2->horizontalHeader()->saveState();
    scriviRecTmpParadox();
    modelloRecord_->Ricarica();
    DBGrid2->setModel(modelloRecord_);
    vistaUnRecord_ = true;
    // The panel is rearranged for the record view: the answer's tools go, ButtonChiudi1 takes the
    // place that ButtonRitornaQuery leaves free, and the others move next to it.
    rimettiStrumentiRisposta(false);
    Panel1->show();
    Panel2->show();
    SettaggioControlli();
    mostraLegenda(false);
    ButtonChiudi1->setGeometry(493, 4, 70, 25);
    ButtonChiudi1->show();
    ButtonChiudi1->setEnabled(true);
    posizioniUnRecord(true);
    // Runs after vistaUnRecord_ is set, as that flag makes it size the two columns of the record
    // too.
    aggiornaLarghezze();
    if (modelloRecord_->rowCount() > 0)
        DBGrid2->setCurrentIndex(modelloRecord_->index(0, 0));
}

void TQueryForm::scriviRecTmpParadox()
{
    // The file is an optional copy: without it, or if writing fails, the view still works from
    // record_.
    if (!Paradox() || !rectmp_.Tabella.Aperta())
        return;
    try {
        TabellaParadox::SessioneScrittura sessione(rectmp_.Tabella);
        rectmp_.Tabella.Svuota();
        for (const RigaRecord &r : record_) {
            rectmp_.Tabella.Append();
            // Name and value are cut to the lengths of the table's columns.
            rectmp_.Tabella.SetValore(QStringLiteral("NomeCampo"), r.NomeCampo.left(27));
            rectmp_.Tabella.SetValore(QStringLiteral("Dato"), r.Dato.left(100));
            rectmp_.Tabella.Post();
        }
        sessione.Conferma();
    } catch (const ParadoxError &) {
        // the view shows the rows in memory all the same
    }
}

void TQueryForm::ImpostaAspetto(std::vector<RigaAspetto> righe)
{
    // The layout in memory is replaced first and is valid for both twins; the table follows for
    // Paradox when it is open. A ParadoxError while writing goes to the caller, with aspetto_
    // already changed.
    aspetto_ = std::move(righe);
    if (!Paradox() || !asprtmp_.Tabella.Aperta())
        return;
    TabellaParadox::SessioneScrittura sessione(asprtmp_.Tabella);
    asprtmp_.Tabella.Svuota();
    for (const RigaAspetto &r : aspetto_) {
        asprtmp_.Tabella.Append();
        asprtmp_.Tabella.SetValore(QStringLiteral("NCampo"), r.NCampo);
        asprtmp_.Tabella.SetValore(QStringLiteral("NomeCampo"), r.NomeCampo.left(27));
        asprtmp_.Tabella.SetValore(QStringLiteral("Dim"), r.Dim);
        asprtmp_.Tabella.SetValore(QStringLiteral("Vis"), r.Vis);
        asprtmp_.Tabella.SetValore(QStringLiteral("Pos"), r.Pos);
        asprtmp_.Tabella.SetValore(QStringLiteral("Raggruppa"), r.Raggruppa);
        asprtmp_.Tabella.Post();
    }
    sessione.Conferma();
}

void TQueryForm::ButtonCappottaClick()
{
    stampa_.ProgettoReportAttuale = false;
    // Normally the button just switches the view. If the window was opened on a single record, the
    // button leads back to the query, and the next run is asked to open on the record again.
    if (!imp_.ApriSuUnRecord) {
        MostraUnRecord();
        return;
    }
    unRecordDopoEsecuzione_ = true;
    MostraUnRecord();
    RitornaAQuery();
}

void TQueryForm::NumeroRecord()
{
    // a big answer is counted in the worker, stoppable, as its run
    const std::optional<int> righe = motore_ ? motore_->ContaRispostaTutta() : std::optional<int>(0);
    // An empty result means the count was not completed, and no number is shown then.
    if (righe)
        MessageDlg(QStringLiteral("Numero record presenti: ") + conSeparatori(*righe), TipoMsg::Information, mbOK,
                   this);
}

void TQueryForm::CopiaSqlNelClipboard()
{
    // In this mode the engine leaves the statement in TestoCopia and the window stays on the field
    // grid. The mode remains on until EseguiQuery turns it off.
    motore_->ModoCopiaSql = true;
    postaGriglia();
    motore_->CartellaDati = imp_.CartellaDati;
    if (!motore_->TestQueryCollegate())
        return;
    if (!motore_->EseguiInterrogazione(PartiGriglia(TabIntTmp.Righe()).size() > 1))
        return;
    // the statement in a memo to read; Ok copies it
    QDialog d(this);
    d.setObjectName(Paradox() ? QStringLiteral("FunzQuerForm") : QStringLiteral("IBFQuerForm"));
    d.setWindowTitle(QStringLiteral("Form di appoggio per funzioni query"));
    auto *l = new QVBoxLayout(&d);
    auto *memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("MemoPerClipboard"));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(motore_->TestoCopia);
    auto *ok = new QPushButton(Paradox() ? QStringLiteral("OK") : QStringLiteral("Ok"), &d);
    ok->setObjectName(Paradox() ? QStringLiteral("ButtonOK") : QStringLiteral("ButtonOk"));
    l->addWidget(memo);
    l->addWidget(ok, 0, Qt::AlignHCenter);
    Collega(ok, &QPushButton::clicked, &d, [&d, memo] {
        // Selecting shows the user what is taken; the clipboard receives the whole text of the
        // memo.
        memo->selectAll();
        QApplication::clipboard()->setText(memo->toPlainText());
        d.done(mrOk);
    });
    if (ExecModal(&d) == mrOk)
        MessageDlg(MsgSqlCopiato, TipoMsg::Information, mbOK, this);
}

int TQueryForm::DeterminaNumeroMassimoRighe() { return DeterminaNumeroMassimoRighe(RigaCorrenteRisposta()); }

int TQueryForm::DeterminaNumeroMassimoRighe(int riga)
{
    // Without a record there are no lines to count.
    if (riga < 0)
        return 0;
    int massimo = 0;
    for (int c = 0; c < int(campi_.size()); ++c) {
        const CampoRisposta &campo = campi_[size_t(c)];
        // Counts memo fields, and for Firebird the other blobs too. Other kinds are skipped, so an
        // answer without such fields gives 0.
        if (!(campo.Tipo == CampoRisposta::Memo || (!Paradox() && campo.Tipo == CampoRisposta::Blob)))
            continue;
        int larghezza = vistaUnRecord_ && c == 1 ? stampa_.LunghezzaMassimaDato : campo.Larghezza;
        // A column is as wide as the longer of its field and its title, within 1 and 255. A field
        // of 10 under a title of 14 characters is broken at 14.
        larghezza = std::clamp(std::max(larghezza, int(campo.Nome.size())), 1, 255);
        const QVariant v = valore(riga, c);
        const QString testo = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        int righe = 0, inizio = 0;
        while (inizio < testo.size()) {
            QString linea;
            const int consumati = EstraiRigaTesto(testo, linea, inizio, larghezza);
            // Guards against a step that makes no progress, as in MostraUnRecord.
            if (consumati <= 0)
                break;
            inizio += consumati;
            // Blank lines are not counted, so the result can be lower than the number of lines in
            // the text.
            if (!linea.isEmpty())
                ++righe;
        }
        massimo = std::max(massimo, righe);
    }
    return massimo;
}

void TQueryForm::aggiornaLarghezze()
{
    const int car = std::max(1, fontMetrics().averageCharWidth());
    // Takes 230 pixels off for the other columns and reckons 8 pixels per character. A grid of 490
    // gives 260 / 8 + 1 = 33 characters, and in a narrow window the width does not go below 10.
    const int condizione = (DBGrid1->width() - 230) / 8 + 1;
    DBGrid1->setColumnWidth(TModelloGriglia::ColCondizione, std::max(condizione, 10) * car);
    // The record view has its own two columns: the name gets the 27 characters a field name may
    // have, the value gets the rest.
    if (vistaUnRecord_) {
        const int dato = (DBGrid2->width() - 270) / 8 + 1;
        DBGrid2->setColumnWidth(0, 27 * car);
        DBGrid2->setColumnWidth(1, std::max(dato, 10) * car);
    }
}

void TQueryForm::resizeEvent(QResizeEvent *e)
{
    // The base class handles the event first, then the columns are fitted to the grids' widths.
    QDialog::resizeEvent(e);
    aggiornaLarghezze();
}

} // namespace curavel
