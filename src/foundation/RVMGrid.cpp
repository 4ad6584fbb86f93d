#include "foundation/RVMGrid.h"
#include "foundation/Comandi.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <ibase.h>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/AspettoGriglia.h"
#include "foundation/Desktop.h"
#include "foundation/LettureLista.h"
#include "foundation/PersonalizzaGrigliaForm.h"
#include "foundation/PosizioneForm.h"
#include "foundation/RicercaGrigliaForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString msgNonIndicizzato = QStringLiteral(
    "Attenzione: Non è possibile eseguire la ricerca su un campo non indicizzato di una tabella di grandi dimensioni");

// The titles of the second and later keys of a multi-column sort.
const QColor coloreSecondaChiave(243, 180, 180);
const QColor coloreAltreChiavi(255, 164, 119);

// Only the letters a to z, as the comparison in the database expects.
QString maiuscoleAZ(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return r;
}

QString tra(const QString &nome) { return "\"" + nome + "\""; }

// The grid's column titles. A title is drawn highlighted while the selection
// crosses its column and sunk while it holds the whole column; QHeaderView
// draws again the span of every selection that changes, all the titles at
// each move of a row selection, though none of them looks different. Here only
// the titles whose look changes are drawn again.
class TitoliGriglia : public QHeaderView {
public:
    explicit TitoliGriglia(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // as QTableView makes its own
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void paintSection(QPainter *p, const QRect &r, int sezione) const override
    {
        QHeaderView::paintSection(p, r, sezione);
        if (sezione < 0)
            return;
        if (size_t(sezione) >= disegnati_.size())
            disegnati_.resize(size_t(sezione) + 1, -1);
        disegnati_[size_t(sezione)] = aspetto(sezione);
    }

    void selectionChanged(const QItemSelection &selezionate, const QItemSelection &deselezionate) override
    {
        if (!highlightSections() || !selectionModel()) {
            QHeaderView::selectionChanged(selezionate, deselezionate);
            return;
        }
        if (!isVisible() || !updatesEnabled())
            return;
        // the titles of the columns the change touches, and of their
        // neighbours, whose look tells whether these are held whole
        std::vector<int> toccate;
        for (const QItemSelection *s : {&selezionate, &deselezionate})
            for (const QItemSelectionRange &r : *s)
                if (r.isValid() && r.parent() == rootIndex())
                    for (int c = r.left(); c <= r.right(); ++c)
                        for (int d : {-1, 0, 1})
                            if (const int t = logicalIndex(visualIndex(c) + d); t >= 0)
                                toccate.push_back(t);
        std::sort(toccate.begin(), toccate.end());
        toccate.erase(std::unique(toccate.begin(), toccate.end()), toccate.end());
        QRegion cambiate;
        for (int c : toccate)
            if (size_t(c) >= disegnati_.size() || disegnati_[size_t(c)] != aspetto(c))
                cambiate += QRect(sectionViewportPosition(c), 0, sectionSize(c), viewport()->height());
        if (!cambiate.isEmpty())
            viewport()->update(cambiate);
    }

private:
    // What a title's drawing takes from the selection: its column crossed,
    // held whole, and its neighbours held whole.
    int aspetto(int sezione) const
    {
        const QItemSelectionModel *s = selectionModel();
        const auto intera = [&](int visuale) {
            const int c = logicalIndex(visuale);
            return c >= 0 && s->isColumnSelected(c, rootIndex());
        };
        const int v = visualIndex(sezione);
        return (s->columnIntersectsSelection(sezione, rootIndex()) ? 1 : 0) | (intera(v) ? 2 : 0) |
               (intera(v - 1) ? 4 : 0) | (intera(v + 1) ? 8 : 0);
    }

    // the look each title was drawn with, by section; -1 never drawn
    mutable std::vector<int> disegnati_;
};

// Takes the cell-to-cell Tab from every table view, and the typed tab from
// every multi-line field, as each is first shown.
class TabFraIControlli : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Polish)
            return false;
        if (auto *v = qobject_cast<QAbstractItemView *>(o))
            v->setTabKeyNavigation(false);
        else if (auto *t = qobject_cast<QPlainTextEdit *>(o))
            t->setTabChangesFocus(true);
        else if (auto *t = qobject_cast<QTextEdit *>(o))
            t->setTabChangesFocus(true);
        return false;
    }
};

} // namespace

void TabFraIControlliInOgniGriglia()
{
    static QPointer<TabFraIControlli> filtro;
    if (filtro || !QCoreApplication::instance())
        return;
    filtro = new TabFraIControlli(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filtro);
}

QString EstraiNomeTabella(const QStringList &sql)
{
    const QString t = sql.join("\r\n");
    const int from = t.indexOf(QLatin1String("FROM"), 0, Qt::CaseInsensitive);
    if (from < 0)
        return {};
    const int a = t.indexOf('"', from);
    if (a < 0)
        return {};
    const int b = t.indexOf('"', a + 1);
    if (b < 0)
        return {};
    return t.mid(a + 1, b - a - 1);
}

// ---------------------------------------------------------------- construction

TRVMGrid::TRVMGrid(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new TitoliGriglia(this));
    modello_ = new TModelloQuery(this);
    setModel(modello_);
    setTabKeyNavigation(false);
    TabFraIControlliInOgniGriglia();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    // a list opened on a row: the rows before come as the view reaches its top
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int valore) {
        if (valore == verticalScrollBar()->minimum() && query_ && query_->Active())
            righePrecedenti();
    });
    Collega(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int sezione) { rieseguiSicuro([&] { OrdinaSuColonna(sezione, modificatoriTitolo_); }); });
    // A column dragged to another place moves its field, as the stored layouts expect.
    Collega(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int da, int a) {
        if (spostamentoInCorso_)
            return;
        spostamentoInCorso_ = true;
        horizontalHeader()->moveSection(a, da);
        SpostaColonna(this, da, a);
        spostamentoInCorso_ = false;
        coloraTitoli();
    });

    menuProprio_ = new QMenu(this);
    menuProprio_->setObjectName(QStringLiteral("MenuGriglia"));
    menu_ = menuProprio_;
    auto voce = [this](const QString &testo, const QString &nome, const QKeySequence &tasto, auto azione) {
        auto *a = new QAction(testo, this);
        a->setObjectName(nome);
        if (!tasto.isEmpty())
            a->setShortcut(tasto);
        a->setShortcutContext(Qt::WidgetShortcut);
        Collega(a, &QAction::triggered, this, [this, azione] { rieseguiSicuro([&] { (this->*azione)(); }); });
        return a;
    };
    aRicerca_ =
        voce("Ricerca su campo Corrente", "VoceRicerca", QKeySequence(Qt::Key_F5), &TRVMGrid::RicercaSuCampoCorrente);
    aAnnulla_ = voce("Annulla ricerca", "VoceAnnulla", QKeySequence(Qt::Key_F6), &TRVMGrid::AnnullaRicerca);
    aChiave_ = new QAction(QStringLiteral("Ricerca su chiave "), this);
    aChiave_->setObjectName(QStringLiteral("VoceChiave"));
    aChiave_->setShortcut(QKeySequence(Qt::Key_F7));
    aChiave_->setShortcutContext(Qt::WidgetShortcut);
    aChiave_->setVisible(false);
    aChiave_->setEnabled(false);
    aQuery_ = voce("Query", "VoceQuery", QKeySequence(Qt::Key_F8), &TRVMGrid::ApriQueryDaGriglia);
    aDimezza_ =
        voce("Dimezza larghezza colonna", "VoceDimezza", QKeySequence(Qt::Key_F9), &TRVMGrid::DimezzaLarghezzaColonna);
    aPersonalizza_ = voce("Personalizza Griglia", "VocePersonalizza", QKeySequence(), &TRVMGrid::PersonalizzaGriglia);
    for (QAction *a : {aRicerca_, aAnnulla_, aChiave_, aQuery_, aDimezza_, aPersonalizza_})
        menu_->addAction(a);
    Collega(menu_, &QMenu::aboutToShow, this, &TRVMGrid::AbilitaVociMenu);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerRicerca"));
    timer_->setSingleShot(true);
    timer_->setInterval(1000);
    Collega(timer_, &QTimer::timeout, this, [this] { rieseguiSicuro([this] { EseguiRicerca(); }); });

    coloreRecord_ = palette().color(QPalette::Highlight);
    coloreIndicizzati_ = Qt::yellow;
    coloreOrdinato_ = Qt::red;
}

TRVMGrid::~TRVMGrid() = default;

// Errors of a user's action on the grid reach the user as a message, as the
// data set's exceptions would.
void TRVMGrid::rieseguiSicuro(const std::function<void()> &f) { EseguiComando(this, f); }

void TRVMGrid::ImpostaMenuForm(QMenu *menu)
{
    if (!menu || menu == menu_)
        return;
    menu->addSeparator();
    for (QAction *a : {aRicerca_, aAnnulla_, aChiave_, aQuery_, aDimezza_, aPersonalizza_}) {
        menu_->removeAction(a);
        menu->addAction(a);
    }
    menu_ = menu;
    Collega(menu_, &QMenu::aboutToShow, this, &TRVMGrid::AbilitaVociMenu);
}

IBDatabase *TRVMGrid::DatabaseEffettivo() const
{
    if (DatabaseImpostazioni)
        return DatabaseImpostazioni;
    return query_ ? query_->Database() : nullptr;
}

QStringList TRVMGrid::righeChiave() const { return RigheChiaveAspetto(Situazione, Utente, CodiceProgetto); }

QString TRVMGrid::espressioneDi(const QString &nome, const QString &origine) const
{
    const int i = CampiPersonalizzati.indexOf(nome.toUpper());
    if (i >= 0 && i < CampiPersonalizzatiDecodifica.size())
        return CampiPersonalizzatiDecodifica[i];
    if (!origine.isEmpty())
        return origine.toUpper();
    return nome;
}

bool TRVMGrid::inCampiIndicizzati(const QString &nome) const
{
    const QStringList campi = CampiIndicizzati.split(';');
    for (const QString &c : campi)
        if (TogliSpazi(c).compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- binding

void TRVMGrid::SetSorgenteDati(IBQuery *q)
{
    if (q)
        query_ = q;
    if (!query_)
        return;
    TipoTabella = 0;
    modello_->SetQuery(query_);
    if (TabellaAspettoGriglia.isEmpty())
        TabellaAspettoGriglia = QStringLiteral("STOASP1");
    if (TabellaPosizioneFinestre.isEmpty())
        TabellaPosizioneFinestre = QStringLiteral("STOPOS1");
    if (TabellaAspettoGriglie.isEmpty())
        TabellaAspettoGriglie = QStringLiteral("SETGRID");
    leggiOpzioni();
}

TImpostazioniGriglia &TRVMGrid::impostazioni()
{
    TChiaveImpostazioni k;
    k.database = DatabaseEffettivo();
    k.tabellaAspetto = tra(NomeTabellaAspetto());
    k.tabellaOpzioni = tra(NomeTabellaOpzioni());
    k.situazione = Situazione;
    k.utente = Utente;
    k.progetto = CodiceProgetto;
    if (OrdinaPerChiave && query_) {
        k.databaseChiave = query_->Database();
        k.tabellaChiave = NomeTabella;
    }
    impostazioni_.Carica(k);
    return impostazioni_;
}

void TRVMGrid::leggiOpzioni()
{
    coloreRecord_ = palette().color(QPalette::Highlight);
    coloreIndicizzati_ = Qt::yellow;
    coloreOrdinato_ = Qt::red;
    timerRic_ = true;
    ricF5Sempre_ = false;
    if (!DatabaseEffettivo())
        return;
    const TOpzioniGriglia &o = impostazioni().Opzioni();
    if (!o.presenti)
        return;
    auto colore = [](int v, const QColor &base) { return v == 0 ? base : DaValoreColore(v); };
    coloreRecord_ = colore(o.coloreRecord, coloreRecord_);
    coloreIndicizzati_ = colore(o.coloreIndicizzati, coloreIndicizzati_);
    coloreOrdinato_ = colore(o.coloreOrdinato, coloreOrdinato_);
    timerRic_ = o.timerRicerca == 1;
    ricF5Sempre_ = o.ricercaSempre == 1;
}

// ---------------------------------------------------------------- opening

void TRVMGrid::Apri()
{
    if (!query_)
        return;
    query_->SQLPrecedenti.clear();
    primaAperturaDati();
    // an opening reads anew what it keeps
    DimenticaOrdine();
    if (!tabellaGiunta().isEmpty()) {
        impostaTratti(*query_, senzaOrdine(), false, nullptr, false);
    } else if (aChiaviTenute()) {
        chiaviTenute();
        apriSuTenute(0, Posto::Inizio);
        return;
    }
    apriPreparata(Posto::Inizio);
}

void TRVMGrid::Chiudi()
{
    if (!query_)
        return;
    if (query_->Active()) {
        if (BeforeClose)
            BeforeClose();
        query_->Close();
    }
    modello_->Ricarica();
}

QStringList TRVMGrid::originiSQLIniziale()
{
    const QString testo = SQLIniziale.join("\n");
    if (testo == sqlOrigini_ && !origini_.isEmpty())
        return origini_;
    origini_.clear();
    // the copy runs in the query's own transaction, which its opening starts anyway
    std::unique_ptr<TransazionePropria> propria;
    std::optional<GuardiaScrittura> finePropria;
    IBTransaction *tr = query_->Transaction();
    if (!tr) {
        propria = std::make_unique<TransazionePropria>(nullptr, query_->Database());
        tr = propria.get();
        finePropria.emplace(tr, GuardiaScrittura::Fine::Chiudendo);
    }
    IBQuery copia(nullptr, query_->Database(), tr);
    copia.SQL = SQLIniziale;
    copia.Open();
    for (const auto &c : copia.Colonne())
        origini_ << (c.relazione.isEmpty() ? QString() : (c.relazione + "." + c.nome).toUpper());
    copia.Close();
    if (finePropria)
        finePropria->Conferma();
    sqlOrigini_ = testo;
    return origini_;
}

void TRVMGrid::primaAperturaDati()
{
    if (BeforeOpen)
        BeforeOpen();
    IBDatabase *db = DatabaseEffettivo();
    if (!db)
        return;
    // The stored sort marks, as the store keeps them in position order.
    const std::vector<TRigaAspetto> &righe = impostazioni().Righe();
    auto segnata = [](const TRigaAspetto &r) { return !r.ordinamento.isNull(); };
    if (modo_ == 0)
        modo_ = std::any_of(righe.begin(), righe.end(),
                            [&](const TRigaAspetto &r) { return segnata(r) && std::abs(r.ordinamento.toInt()) > 2; })
                    ? 2
                    : 1;
    if (modo_ == 1) {
        const auto r = std::find_if(righe.begin(), righe.end(), segnata);
        if (r == righe.end()) {
            nomeOrd_.clear();
            esprOrd_.clear();
            indiceOrd_ = -1;
            direzione_ = 1;
        } else if (r->ordinamento.toInt() != 0) {
            direzione_ = r->ordinamento.toInt();
            nomeOrd_ = r->nomeCampo;
            esprOrd_ = espressioneDi(nomeOrd_, r->origine);
            indiceOrd_ = r->posizione;
        }
    } else {
        std::vector<const TRigaAspetto *> segnate;
        for (const TRigaAspetto &r : righe)
            if (segnata(r))
                segnate.push_back(&r);
        std::stable_sort(segnate.begin(), segnate.end(), [](const TRigaAspetto *a, const TRigaAspetto *b) {
            return std::abs(a->ordinamento.toInt()) < std::abs(b->ordinamento.toInt());
        });
        chiavi_.clear();
        for (const TRigaAspetto *r : segnate) {
            const int segno = r->ordinamento.toInt();
            if (segno == 0)
                continue;
            ChiaveOrdinamento k;
            k.nome = r->nomeCampo;
            k.espressione = espressioneDi(k.nome, r->origine);
            k.indice = r->posizione;
            k.direzione = segno < 1 ? 2 : 1;
            chiavi_.push_back(k);
        }
    }

    ordine_.clear();
    colonnaChiave_.clear();
    senzaOrdine_ = query_->SQL;
    if (dialogo_) {
        // a search under way sorts as its dialog says, ending on the key too
        for (const TermineOrdine &t : ordineRicerca_)
            aggiungiTermine(t);
        if (OrderBy)
            ordineFinoAllaChiave();
        return;
    }
    if (!OrderBy)
        return;
    const bool ordinato = (modo_ == 1 && !nomeOrd_.isEmpty()) || (modo_ == 2 && !chiavi_.empty());
    if (ordinato) {
        const QStringList origini = originiSQLIniziale();
        auto valida = [&](const QString &nome, const QString &espr) {
            return CampiPersonalizzati.contains(nome) || (!espr.isEmpty() && origini.contains(espr));
        };
        if (modo_ == 1) {
            if (valida(nomeOrd_, esprOrd_))
                aggiungiTermine({esprOrd_, direzione_ == 2});
        } else {
            for (const auto &k : chiavi_)
                if (valida(k.nome, k.espressione))
                    aggiungiTermine({k.espressione, k.direzione == 2});
        }
    }
    ordineFinoAllaChiave();
}

void TRVMGrid::aggiungiTermine(const TermineOrdine &t)
{
    query_->SQL << (ordine_.empty() ? QStringLiteral("ORDER BY ") : QStringLiteral(",")) + t.espressione +
                       (t.discendente ? QStringLiteral(" DESC") : QString());
    ordine_.push_back(t);
}

// ---------------------------------------------------------------- a list opened on a row

namespace {

QString parametroOrdine(size_t i) { return QStringLiteral("RVMGRID_ORDINE_%1").arg(i + 1); }

// The parameters of the list that a statement of its own names.
void parametriDellaLista(IBQuery &q, const IBQuery &lista)
{
    const QStringList nomi = q.NomiParametri();
    for (const auto &[nome, valore] : lista.ValoriParametri())
        if (nomi.contains(nome, Qt::CaseInsensitive))
            q.SetParam(nome, valore);
}

bool stessaChiave(const QVariant &a, const QVariant &b) { return !a.isNull() && a.toString() == b.toString(); }

} // namespace

void TRVMGrid::ordineFinoAllaChiave()
{
    if (!OrdinaPerChiave || NomeTabella.isEmpty())
        return;
    QStringList colonne;
    for (const QString &campo : impostazioni().ChiavePrimaria())
        colonne << NomeTabella + "." + TogliSpazi(campo);
    auto presente = [&](const QString &c) {
        return std::any_of(ordine_.begin(), ordine_.end(),
                           [&](const TermineOrdine &t) { return t.espressione.compare(c, Qt::CaseInsensitive) == 0; });
    };
    QStringList aggiunte;
    for (const QString &c : colonne)
        if (!presente(c))
            aggiunte << c;
    // the key the same way as the term before it: one index of the column
    // and the key reads the list either way, a mixed order no index gives
    const bool discendente = !ordine_.empty() && ordine_.back().discendente;
    const QString verso = discendente ? QStringLiteral(" DESC") : QString();
    if (!aggiunte.isEmpty() && ordine_.empty())
        query_->SQL << "ORDER BY " + aggiunte.join(',');
    else
        for (const QString &c : aggiunte)
            query_->SQL << "," + c + verso;
    for (const QString &c : aggiunte)
        ordine_.push_back({c, discendente});
    if (colonne.size() == 1)
        colonnaChiave_ = colonne.first();
}

QString TRVMGrid::condizioneOrdine(bool precedenti, const QVariantList &valori) const
{
    // the engine sorts NULL below every value, in either direction
    QStringList alternative, uguali;
    for (size_t i = 0; i < ordine_.size(); ++i) {
        const TermineOrdine &t = ordine_[i];
        const QString e = t.espressione, p = ':' + parametroOrdine(i);
        const bool nullo = valori[int(i)].isNull();
        // the row itself with the rows after it: the last term (the key) as
        // one range, which the key's index reads from the row on
        const bool dalla = !precedenti && !nullo && i + 1 == ordine_.size();
        QString oltre; // past the row's value, towards the rows asked for
        if (dalla)
            oltre = e + (t.discendente ? " <= " : " >= ") + p;
        else if (precedenti == t.discendente)
            oltre = nullo ? e + " IS NOT NULL" : e + " > " + p;
        else if (!nullo)
            oltre = "(" + e + " < " + p + " OR " + e + " IS NULL)";
        if (!oltre.isEmpty())
            alternative << "(" + (uguali + QStringList{oltre}).join(" AND ") + ")";
        uguali << (nullo ? e + " IS NULL" : e + " = " + p);
    }
    if (!precedenti && !ordine_.empty() && valori[int(ordine_.size() - 1)].isNull())
        alternative << "(" + uguali.join(" AND ") + ")";
    return alternative.isEmpty() ? QStringLiteral("(1 = 0)") : "(" + alternative.join("\nOR ") + ")";
}

std::optional<QVariantList> TRVMGrid::valoriOrdineDi(const QStringList &base, const QVariant &chiave)
{
    QStringList espressioni;
    for (const TermineOrdine &t : ordine_)
        espressioni << t.espressione;
    const QString sql = ConCondizione(base, colonnaChiave_ + " = :RVMGRID_CHIAVE");
    IBQuery q(nullptr, query_->Database(), query_->Transaction());
    q.SQL = QStringList{ConValori(sql, espressioni)};
    for (const auto &[nome, valore] : query_->ValoriParametri())
        q.SetParam(nome, valore);
    q.SetParam(QStringLiteral("RVMGRID_CHIAVE"), chiave);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    QVariantList valori;
    for (int i = 0; i < q.FieldCount(); ++i)
        valori << q.Fields(i).Value();
    return valori;
}

QStringList TRVMGrid::senzaOrdine() const { return senzaOrdine_; }

QString TRVMGrid::tabellaGiunta() const
{
    if (ordine_.size() != 2 || colonnaChiave_.isEmpty() ||
        ordine_[1].espressione.compare(colonnaChiave_, Qt::CaseInsensitive) != 0 ||
        ordine_[0].discendente != ordine_[1].discendente)
        return {};
    static const QRegularExpression tabellaColonna(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_$]*)\\.([A-Za-z_][A-Za-z0-9_$]*)$"));
    const QRegularExpressionMatch m = tabellaColonna.match(ordine_[0].espressione);
    if (!m.hasMatch() || m.captured(1).compare(NomeTabella, Qt::CaseInsensitive) == 0)
        return {};
    const QStringList base = senzaOrdine();
    if (ConCondizione(base, QStringLiteral("1 = 1")).isEmpty() ||
        ConGiunzioneInterna(base.join('\n'), m.captured(1)).isEmpty())
        return {};
    // read in stretches only by indexes that begin with the column, both
    // ways: without them each span would sort the joined table
    const QString tabella = m.captured(1).toUpper(), colonna = m.captured(2).toUpper();
    const QString nome = tabella + "." + colonna;
    auto it = indicizzate_.find(nome);
    if (it == indicizzate_.end())
        it = indicizzate_
                 .emplace(nome, IndicizzataNeiDueVersi(query_->Database(), query_->Transaction(), tabella, colonna))
                 .first;
    // a selection of few rows is sorted whole, once (its keys kept): its
    // spans would walk every value of the column for them
    return it->second && righeFinoA() > RigheSelezionePiccola ? m.captured(1) : QString();
}

int TRVMGrid::righeFinoA() const
{
    const QString firma = firmaOrdine();
    auto it = righeContate_.find(firma);
    if (it != righeContate_.end())
        return it->second;
    // counted up to one past the larger limit: a long list costs no more
    const int limite = std::max(SogliaChiaviTenute, RigheSelezionePiccola) + 1;
    IBQuery q(nullptr, query_->Database(), query_->Transaction());
    q.SQL = QStringList{ConteggioFinoA(senzaOrdine().join('\n'), limite)};
    parametriDellaLista(q, *query_);
    q.Open();
    const int righe = q.Fields(0).AsInteger();
    q.Close();
    righeContate_.emplace(firma, righe);
    return righe;
}

namespace {

// The stretches of a list sorted on a joined table's column J, then on its
// key K, read in one direction: in ascending order the rows with J NULL
// come first (the engine sorts NULL below every value), then the others.
struct TrattiLista {
    IBDatabase *db = nullptr;
    IBTransaction *tr = nullptr;
    QStringList sinistra; // the list's statement, LEFT JOIN and all
    QString interna;      // the same with the inner join
    QString nonGiunti;    // the same read from the keys with no value joined
    QString j, k, tabella, colonna, prefisso;
    bool giu = false; // J and K descending
    enum class Fase { Nulli, Valori, Fine } fase = Fase::Nulli;
    // where the next stretch starts: after the row (lo, k) or from it
    // (primo), after every row of value lo, or from the first value
    QVariant lo, kv;
    bool primo = false, compresa = false;
    int ampiezza = 32; // the values of the next span, doubling up to a limit
    // the keys of the rows with no value, ascending, kept by the grid: each
    // such row read by its key (perChiave), from `prossima` on
    std::shared_ptr<const std::vector<qint64>> nulli;
    QString perChiave;
    std::ptrdiff_t prossima = -1;
    bool avviata = false;

    QString p(const char *nome) const { return ':' + prefisso + QLatin1String(nome); }
    QString par(const char *nome) const { return prefisso + QLatin1String(nome); }
    QString ordine() const
    {
        const QString d = giu ? QStringLiteral(" DESC") : QString();
        return fase == Fase::Nulli ? "ORDER BY " + k + d : "ORDER BY " + j + d + "," + k + d;
    }
    QString maggiore() const { return giu ? QStringLiteral(" < ") : QStringLiteral(" > "); }
    QString maggioreUguale() const { return giu ? QStringLiteral(" <= ") : QStringLiteral(" >= "); }

    // The next row with no value from the kept keys; none past the last.
    std::optional<IBQuery::Tratto> nulloSeguente()
    {
        const std::vector<qint64> &n = *nulli;
        if (!avviata) {
            avviata = true;
            if (!primo) {
                prossima = giu ? std::ptrdiff_t(n.size()) - 1 : 0;
            } else {
                const qint64 da = kv.toLongLong();
                // up: the first key past the row's (or the row's own); down: the last before it
                const auto i = compresa != giu ? std::lower_bound(n.begin(), n.end(), da)
                                               : std::upper_bound(n.begin(), n.end(), da);
                prossima = giu ? (i - n.begin()) - 1 : i - n.begin();
            }
        }
        if (prossima < 0 || prossima >= std::ptrdiff_t(n.size()))
            return std::nullopt;
        IBQuery::Tratto t;
        t.sql = QStringList{perChiave};
        t.parametri[par("N")] = n[size_t(prossima)];
        prossima += giu ? -1 : 1;
        return t;
    }

    std::optional<IBQuery::Tratto> seguente()
    {
        IBQuery::Tratto t;
        if (fase == Fase::Nulli && nulli) {
            if (std::optional<IBQuery::Tratto> n = nulloSeguente())
                return n;
            primo = false;
            fase = giu ? Fase::Fine : Fase::Valori;
        }
        if (fase == Fase::Fine)
            return std::nullopt;
        if (fase == Fase::Nulli) {
            QString c = j + " IS NULL";
            if (primo) {
                c += " AND " + k + (compresa ? maggioreUguale() : maggiore()) + p("K");
                t.parametri[par("K")] = kv;
            }
            t.sql = QStringList{ConCondizione(nonGiunti.isEmpty() ? sinistra : QStringList{nonGiunti}, c), ordine()};
            primo = false;
            fase = giu ? Fase::Fine : Fase::Valori;
            return t;
        }
        // the span's last value: the joined table read by its index from the span's start
        const QVariant hi = ValoreDopo(db, tr, tabella, colonna, lo, ampiezza, giu);
        QStringList c;
        if (primo) {
            c << j + maggioreUguale() + p("LO")
              << "(" + j + maggiore() + p("LO") + " OR " + k + (compresa ? maggioreUguale() : maggiore()) + p("K") +
                     ")";
            t.parametri[par("K")] = kv;
        } else if (!lo.isNull()) {
            c << j + maggiore() + p("LO");
        } else {
            c << j + " IS NOT NULL";
        }
        if (!lo.isNull())
            t.parametri[par("LO")] = lo;
        // the span's order, before the phase moves on
        const QString ordinata = ordine();
        if (!hi.isNull()) {
            c << j + (giu ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) + p("HI");
            t.parametri[par("HI")] = hi;
            lo = hi;
            ampiezza = std::min(ampiezza * 2, 4096);
        } else {
            fase = giu ? Fase::Nulli : Fase::Fine;
            lo = QVariant();
        }
        primo = false;
        t.sql = QStringList{ConCondizione(QStringList{interna}, "(" + c.join(" AND ") + ")"), ordinata};
        return t;
    }
};

} // namespace

void TRVMGrid::impostaTratti(IBQuery &q, const QStringList &base, bool rovesciato, const QVariantList *valori,
                             bool compresa, bool precedenti) const
{
    auto t = std::make_shared<TrattiLista>();
    t->db = q.Database();
    t->tr = q.Transaction();
    t->tabella = tabellaGiunta();
    t->sinistra = base;
    t->interna = ConGiunzioneInterna(base.join('\n'), t->tabella);
    t->j = ordine_[0].espressione;
    t->k = ordine_[1].espressione;
    t->colonna = t->j.mid(t->j.indexOf('.') + 1);
    t->nonGiunti = DaiNonGiunti(base.join('\n'), t->tabella, t->colonna);
    t->giu = ordine_[0].discendente != rovesciato;
    t->prefisso = precedenti ? QStringLiteral("RVMGRID_PRIMA_") : QStringLiteral("RVMGRID_TRATTO_");
    t->fase = t->giu ? TrattiLista::Fase::Valori : TrattiLista::Fase::Nulli;
    if (valori) {
        t->primo = true;
        t->compresa = compresa;
        t->lo = (*valori)[0];
        t->kv = (*valori)[1];
        t->fase = t->lo.isNull() ? TrattiLista::Fase::Nulli : TrattiLista::Fase::Valori;
    }
    t->nulli = nonGiuntiTenuti();
    if (t->nulli) {
        t->perChiave = ConCondizione(base, t->j + " IS NULL AND " + t->k + " = :" + t->par("N"));
        if (valori && t->lo.isNull() && !std::binary_search(t->nulli->begin(), t->nulli->end(), t->kv.toLongLong())) {
            // a row with no value saved since the opening read them: in its place
            auto nuove = std::make_shared<std::vector<qint64>>(*t->nulli);
            nuove->insert(std::lower_bound(nuove->begin(), nuove->end(), t->kv.toLongLong()), t->kv.toLongLong());
            nonGiunti_.chiavi = nuove;
            t->nulli = std::move(nuove);
        }
    }
    std::optional<IBQuery::Tratto> primo = t->seguente();
    if (!primo) // nothing from here on: the statement of one row with no key
        primo = IBQuery::Tratto{QStringList{t->perChiave}, {{t->par("N"), QVariant()}}};
    for (const auto &[nome, valore] : primo->parametri)
        q.SetParam(nome, valore);
    auto seguito = [t] { return t->seguente(); };
    if (precedenti) {
        q.SQLPrecedenti = primo->sql;
        q.SeguitoPrecedenti = seguito;
    } else {
        q.SQL = primo->sql;
        q.Seguito = seguito;
    }
}

// ---------------------------------------------------------------- a list sorted once per opening

void TRVMGrid::DimenticaOrdine()
{
    tenute_ = {};
    nonGiunti_ = {};
    // counted again: a list grown past the limit since is sorted once and kept
    righeContate_.clear();
}

QString TRVMGrid::firmaOrdine() const
{
    QString firma = senzaOrdine().join('\n') + '\n' + ordineSQL(false);
    for (const auto &[nome, valore] : query_->ValoriParametri())
        if (!nome.startsWith(QLatin1String("RVMGRID_")))
            firma += '\n' + nome + '=' + QString::fromLatin1(valore.typeName()) + ':' + valore.toString();
    return firma;
}

bool TRVMGrid::aChiaviTenute()
{
    if (ordine_.empty() || colonnaChiave_.isEmpty() || !tabellaGiunta().isEmpty())
        return false;
    const QStringList base = senzaOrdine();
    if (ConCondizione(base, QStringLiteral("1 = 1")).isEmpty())
        return false;
    const QString testo = base.join('\n') + '\n' + ordineSQL(false);
    auto it = ordinaIlMotore_.find(testo);
    if (it == ordinaIlMotore_.end()) {
        // each search's values make a statement of its own: a long session keeps a few
        if (ordinaIlMotore_.size() >= PianiTenuti)
            ordinaIlMotore_.clear();
        // the plan says whether an index gives the order; asked once per statement
        IBQuery q(nullptr, query_->Database(), query_->Transaction());
        q.SQL = QStringList{testo};
        bool ordina = false;
        try {
            ordina = q.Piano().contains(QLatin1String("SORT"));
        } catch (const IBError &) {
            // the opening itself tells what is wrong with it
        }
        it = ordinaIlMotore_.emplace(testo, ordina).first;
    }
    return it->second && (SogliaChiaviTenute <= 0 || righeFinoA() > SogliaChiaviTenute);
}

const std::vector<QVariant> &TRVMGrid::chiaviTenute()
{
    const QString firma = firmaOrdine();
    if (tenute_.chiavi && tenute_.firma == firma)
        return *tenute_.chiavi;
    // the keys alone in the list's order: the joined rows only where the
    // order or the conditions name them
    const QString sql = ConValori(senzaOrdine().join('\n'), {colonnaChiave_}) + '\n' + ordineSQL(false);
    auto chiavi = std::make_shared<std::vector<QVariant>>();
    IBQuery q(nullptr, query_->Database(), query_->Transaction());
    q.SoloAvanti = true;
    q.SQL = QStringList{SenzaGiunzioniInutili(sql)};
    try {
        q.Prepare();
    } catch (const IBError &) {
        // a column of a join left out named with no table before it
        q.SQL = QStringList{sql};
    }
    parametriDellaLista(q, *query_);
    for (q.Open(); !q.Eof(); q.Next())
        chiavi->push_back(q.Fields(0).Value());
    q.Close();
    tenute_ = {firma, std::move(chiavi)};
    return *tenute_.chiavi;
}

void TRVMGrid::apriSuTenute(size_t indice, Posto posto, bool stesseColonne)
{
    const std::shared_ptr<const std::vector<QVariant>> chiavi = tenute_.chiavi;
    const QStringList base = senzaOrdine();
    const QStringList dopo{ConCondizione(base, colonnaChiave_ + " = :RVMGRID_TENUTA")};
    const QStringList prima{ConCondizione(base, colonnaChiave_ + " = :RVMGRID_TENUTA_PRIMA")};
    // each row a read by its key, the statement prepared once
    query_->SQL = dopo;
    query_->SetParam(QStringLiteral("RVMGRID_TENUTA"), indice < chiavi->size() ? (*chiavi)[indice] : QVariant());
    query_->Seguito = [chiavi, dopo, i = indice + 1]() mutable -> std::optional<IBQuery::Tratto> {
        if (i >= chiavi->size())
            return std::nullopt;
        return IBQuery::Tratto{dopo, {{QStringLiteral("RVMGRID_TENUTA"), (*chiavi)[i++]}}};
    };
    query_->SQLPrecedenti.clear();
    if (indice > 0 && indice <= chiavi->size()) {
        query_->SQLPrecedenti = prima;
        query_->SetParam(QStringLiteral("RVMGRID_TENUTA_PRIMA"), (*chiavi)[indice - 1]);
        query_->SeguitoPrecedenti = [chiavi, prima, i = indice - 1]() mutable -> std::optional<IBQuery::Tratto> {
            if (i == 0)
                return std::nullopt;
            return IBQuery::Tratto{prima, {{QStringLiteral("RVMGRID_TENUTA_PRIMA"), (*chiavi)[--i]}}};
        };
    }
    apriPreparata(posto, stesseColonne);
}

size_t TRVMGrid::collocaTenuta(const QVariant &chiave, const QVariantList &valori)
{
    const std::vector<QVariant> &chiavi = *tenute_.chiavi;
    // whether the row of key `altra` comes before the row in the list's order
    IBQuery q(nullptr, query_->Database(), query_->Transaction());
    q.SQL = QStringList{ConCondizione(senzaOrdine(), "(" + colonnaChiave_ + " = :RVMGRID_ALTRA AND " +
                                                         condizioneOrdine(true, valori) + ")")};
    parametriDellaLista(q, *query_);
    for (size_t i = 0; i < ordine_.size(); ++i)
        q.SetParam(parametroOrdine(i), valori[int(i)]);
    auto prima = [&](const QVariant &altra) {
        q.SetParam(QStringLiteral("RVMGRID_ALTRA"), altra);
        q.Open();
        const bool si = !q.Eof();
        q.Close();
        return si;
    };
    const auto dove =
        std::find_if(chiavi.begin(), chiavi.end(), [&](const QVariant &k) { return stessaChiave(k, chiave); });
    auto nuove = std::make_shared<std::vector<QVariant>>();
    if (dove != chiavi.end()) {
        const size_t i = size_t(dove - chiavi.begin());
        if ((i == 0 || prima(chiavi[i - 1])) && (i + 1 == chiavi.size() || !prima(chiavi[i + 1])))
            return i;
        // moved by a save: taken out and put back in its place
        nuove->reserve(chiavi.size());
        nuove->insert(nuove->end(), chiavi.begin(), dove);
        nuove->insert(nuove->end(), dove + 1, chiavi.end());
    } else {
        nuove->reserve(chiavi.size() + 1);
        *nuove = chiavi;
    }
    size_t da = 0, a = nuove->size();
    while (da < a) {
        const size_t mezzo = da + (a - da) / 2;
        if (prima((*nuove)[mezzo]))
            da = mezzo + 1;
        else
            a = mezzo;
    }
    nuove->insert(nuove->begin() + std::ptrdiff_t(da), chiave);
    tenute_.chiavi = std::move(nuove);
    return da;
}

bool TRVMGrid::RileggiRiga(const QString &campo, const QVariant &chiave)
{
    if (!query_ || !query_->Active() || colonnaChiave_.isEmpty() || chiave.isNull())
        return false;
    const QString chiaveLista = colonnaChiave_.mid(colonnaChiave_.lastIndexOf('.') + 1);
    const int f = query_->IndiceCampo(campo);
    if (f < 0 || chiaveLista.compare(campo, Qt::CaseInsensitive) != 0)
        return false;
    int riga = -1;
    for (int r = 0; r < query_->FetchedCount() && riga < 0; ++r)
        if (stessaChiave(query_->ValoreRiga(r, f), chiave))
            riga = r;
    const QString sql = ConCondizione(senzaOrdine(), colonnaChiave_ + " = :RVMGRID_RILETTA");
    if (riga < 0 || sql.isEmpty())
        return false;
    IBQuery q(nullptr, query_->Database(), query_->Transaction());
    q.SQL = QStringList{sql};
    parametriDellaLista(q, *query_);
    q.SetParam(QStringLiteral("RVMGRID_RILETTA"), chiave);
    q.Open();
    if (q.Eof() || !query_->SostituisciRiga(riga, q))
        return false;
    modello_->RigaCambiata(riga);
    return true;
}

std::shared_ptr<const std::vector<qint64>> TRVMGrid::nonGiuntiTenuti() const
{
    const QString firma = firmaOrdine();
    if (nonGiunti_.firma == firma)
        return nonGiunti_.chiavi;
    nonGiunti_ = {firma, nullptr};
    const QStringList base = senzaOrdine();
    const QString j = ordine_[0].espressione, k = ordine_[1].espressione;
    const QString tabella = tabellaGiunta();
    const QString nonGiunti = DaiNonGiunti(base.join('\n'), tabella, j.mid(j.indexOf('.') + 1));
    const QString sql = ConCondizione(nonGiunti.isEmpty() ? base : QStringList{nonGiunti}, j + " IS NULL");
    if (sql.isEmpty())
        return nullptr;
    IBQuery q(nullptr, query_->Database(), query_->Transaction());
    q.SoloAvanti = true;
    q.SQL = QStringList{ConValori(sql, {k}), "ORDER BY " + k};
    parametriDellaLista(q, *query_);
    auto chiavi = std::make_shared<std::vector<qint64>>();
    for (q.Open(); !q.Eof(); q.Next()) {
        // kept only for a key of whole numbers, which order alike here and in the engine
        const QVariant v = q.Fields(0).Value();
        const int tipo = v.typeId();
        if (tipo != QMetaType::Int && tipo != QMetaType::LongLong && tipo != QMetaType::Short)
            return nullptr;
        chiavi->push_back(v.toLongLong());
    }
    q.Close();
    nonGiunti_.chiavi = std::move(chiavi);
    return nonGiunti_.chiavi;
}

QString TRVMGrid::ordineSQL(bool rovesciato) const
{
    QStringList termini;
    for (const TermineOrdine &t : ordine_)
        termini << t.espressione + (t.discendente != rovesciato ? QStringLiteral(" DESC") : QString());
    return "ORDER BY " + termini.join(',');
}

void TRVMGrid::apriPreparata(Posto posto, bool stesseColonne)
{
    const int colonna = currentIndex().isValid() ? currentIndex().column() : 0;
    // the view brought back to its top by the new rows reads none before them:
    // the opening reads the block it wants itself
    struct Guardia {
        bool &b, prima;
        explicit Guardia(bool &x) : b(x), prima(x) { b = true; }
        ~Guardia() { b = prima; }
    } guardia(inPrecedenti_);
    if (stesseColonne)
        modello_->Sospendi();
    try {
        query_->Open();
    } catch (...) {
        query_->SQLPrecedenti.clear();
        modello_->Ricarica();
        throw;
    }
    if (stesseColonne)
        modello_->RicaricaRighe();
    else
        dopoAperturaDati();
    // a block of the rows before, so that the row is seen with those around it;
    // the others come as the view climbs to them. A list sorted on other
    // columns than its key opens with its row on top: the rows before it cost
    // the engine a statement of their own, paid only if the view climbs to
    // them or the rows from it on leave the view short (the last row).
    const int schermo = viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
    const bool sulleAltre = posto == Posto::Chiave && ordine_.size() > 1 && !aChiaviTenute() &&
                            (modello_->canFetchMore({}) || modello_->rowCount() >= schermo);
    const int prima = posto == Posto::Inizio || sulleAltre ? 0 : modello_->PrelevaPrecedenti();
    if (modello_->rowCount() > 0 && modello_->columnCount() > 0) {
        int c = std::min(colonna, modello_->columnCount() - 1);
        if (!nomeRic_.isEmpty() && modello_->ColonnaPerNome(nomeRic_) >= 0)
            c = modello_->ColonnaPerNome(nomeRic_);
        const int r = posto == Posto::Fine ? modello_->rowCount() - 1 : std::min(prima, modello_->rowCount() - 1);
        setCurrentIndex(modello_->index(r, c));
        if (posto != Posto::Inizio)
            scrollTo(currentIndex(), posto == Posto::Fine ? PositionAtBottom : PositionAtCenter);
    }
}

bool TRVMGrid::ApriSuChiave(const QVariant &chiave)
{
    if (!query_)
        return false;
    query_->SQLPrecedenti.clear();
    primaAperturaDati();
    const QStringList base = senzaOrdine();
    if (colonnaChiave_.isEmpty() || chiave.isNull() || ConCondizione(base, QStringLiteral("1 = 1")).isEmpty()) {
        apriPreparata(Posto::Inizio);
        return false;
    }
    if (aChiaviTenute()) {
        chiaviTenute();
        const std::optional<QVariantList> letti = valoriOrdineDi(base, chiave);
        if (!letti) {
            apriSuTenute(0, Posto::Inizio);
            return true;
        }
        apriSuTenute(collocaTenuta(chiave, *letti), Posto::Chiave);
        return true;
    }
    // the row's place in the list's order: its own values of the sort's
    // columns, read by its key (a list ordered by its key alone has them)
    QVariantList valori{chiave};
    if (ordine_.size() > 1) {
        const std::optional<QVariantList> letti = valoriOrdineDi(base, chiave);
        const bool aTratti = !tabellaGiunta().isEmpty();
        if (!letti) {
            // not in the list: it opens from its start
            query_->SQL = base;
            query_->SQL << ordineSQL(false);
            if (aTratti)
                impostaTratti(*query_, base, false, nullptr, false);
            apriPreparata(Posto::Inizio);
            return true;
        }
        valori = *letti;
        if (aTratti) {
            impostaTratti(*query_, base, false, &valori, true);
            impostaTratti(*query_, base, true, &valori, false, true);
            apriPreparata(Posto::Chiave);
            return true;
        }
    }
    for (size_t i = 0; i < ordine_.size(); ++i)
        query_->SetParam(parametroOrdine(i), valori[int(i)]);
    query_->SQL = QStringList{ConCondizione(base, condizioneOrdine(false, valori))};
    query_->SQL << ordineSQL(false);
    query_->SQLPrecedenti = QStringList{ConCondizione(base, condizioneOrdine(true, valori))};
    query_->SQLPrecedenti << ordineSQL(true);
    apriPreparata(Posto::Chiave);
    return true;
}

bool TRVMGrid::PosizionaSuChiave(const QString &campo, const QVariant &chiave)
{
    if (!query_ || !query_->Active() || query_->IsEmpty() || chiave.isNull())
        return false;
    const int f = query_->IndiceCampo(campo);
    // a list with no key of one column, or of a statement the grid cannot
    // add to: looked for in its rows
    auto perRighe = [&] {
        const int prima = std::max(0, query_->RecNo() - 1);
        if (!query_->Locate({campo}, {chiave})) {
            query_->MoveTo(prima);
            return false;
        }
        PosizionaRiga(this, query_->RecNo() - 1);
        return true;
    };
    const QString chiaveLista = colonnaChiave_.mid(colonnaChiave_.lastIndexOf('.') + 1);
    if (f < 0 || chiaveLista.compare(campo, Qt::CaseInsensitive) != 0)
        return perRighe();
    auto stessa = [&](const QVariant &v) { return !v.isNull() && v.toString() == chiave.toString(); };
    // among the rows read already: the list stays as it is
    for (int r = 0; r < query_->FetchedCount(); ++r)
        if (stessa(query_->ValoreRiga(r, f))) {
            PosizionaRiga(this, r);
            return true;
        }
    const QVariant prima = query_->Eof() || query_->IsEmpty() ? QVariant() : query_->Fields(f).Value();
    const CursoreOccupato occupato;
    Chiudi();
    query_->Transaction()->Assicura();
    if (!ApriSuChiave(chiave))
        return query_->Active() && !query_->IsEmpty() && perRighe();
    if (query_->Active() && !query_->IsEmpty() && stessa(query_->Fields(f).Value()))
        return true;
    // not in the list (a selection leaves it out): back on the row it stood on
    if (!prima.isNull() && !stessa(prima)) {
        Chiudi();
        ApriSuChiave(prima);
    }
    return false;
}

void TRVMGrid::VaiAllUltimaRiga()
{
    if (!query_ || !query_->Active())
        return;
    const CursoreOccupato occupato;
    if (ordine_.empty()) {
        // no order to turn round: every row read
        modello_->PrelevaTutte();
        if (modello_->rowCount() > 0)
            setCurrentIndex(modello_->index(modello_->rowCount() - 1, std::max(0, currentIndex().column())));
        return;
    }
    if (aChiaviTenute()) {
        const size_t n = chiaviTenute().size();
        apriSuTenute(n > 0 ? n - 1 : 0, Posto::Fine, true);
        return;
    }
    // the list opened on its last row: the statement in the opposite order
    // gives it first, and the rest after it, nearest first
    const QStringList base = senzaOrdine();
    if (!tabellaGiunta().isEmpty()) {
        // read in stretches: the last row's sort values by the first
        // stretch of the opposite order, then the list opened on it
        QStringList espressioni;
        for (const TermineOrdine &t : ordine_)
            espressioni << t.espressione;
        IBQuery ultima(nullptr, query_->Database(), query_->Transaction());
        for (const auto &[nome, valore] : query_->ValoriParametri())
            ultima.SetParam(nome, valore);
        impostaTratti(ultima, QStringList{ConValori(base.join('\n'), espressioni)}, true, nullptr, false);
        ultima.Open();
        if (ultima.Eof())
            return;
        const QVariantList valori{ultima.Fields(0).Value(), ultima.Fields(1).Value()};
        ultima.Close();
        // after it, the row alone, read by its key: its stretch again would
        // read the rows with no value whole once more
        query_->SQL = QStringList{ConCondizione(base, colonnaChiave_ + " = :RVMGRID_ULTIMA")};
        query_->SetParam(QStringLiteral("RVMGRID_ULTIMA"), valori[1]);
        query_->Seguito = nullptr;
        impostaTratti(*query_, base, true, &valori, false, true);
        apriPreparata(Posto::Fine, true);
        return;
    }
    query_->SQL = base;
    query_->SQL << ordineSQL(true) << QStringLiteral("ROWS 1");
    query_->SQLPrecedenti = base;
    query_->SQLPrecedenti << ordineSQL(true) << QStringLiteral("OFFSET 1 ROWS");
    apriPreparata(Posto::Fine, true);
}

void TRVMGrid::VaiAllaPrimaRiga()
{
    if (!query_ || !query_->Active())
        return;
    if (query_->HaPrecedenti()) {
        // the list opened from its start again
        const CursoreOccupato occupato;
        if (aChiaviTenute()) {
            chiaviTenute();
            apriSuTenute(0, Posto::Inizio, true);
            return;
        }
        query_->SQL = senzaOrdine();
        if (!ordine_.empty())
            query_->SQL << ordineSQL(false);
        query_->SQLPrecedenti.clear();
        if (!tabellaGiunta().isEmpty())
            impostaTratti(*query_, senzaOrdine(), false, nullptr, false);
        apriPreparata(Posto::Inizio, true);
        return;
    }
    if (modello_->rowCount() > 0)
        setCurrentIndex(modello_->index(0, std::max(0, currentIndex().column())));
}

void TRVMGrid::dopoAperturaDati()
{
    modello_->Ricarica();
    LarghezzeBase(this);
    std::vector<int> base;
    for (int c = 0; c < modello_->columnCount(); ++c)
        base.push_back(LarghezzaColonna(this, c));
    if (AfterOpen)
        AfterOpen();
    // A column the window titled but left at its base width takes the width of
    // its new title; one it gave a width is never narrower than it reads
    // (AllargaColonneStrette, in the same pass: each column measured once).
    for (int c = 0; c < modello_->columnCount(); ++c) {
        const int minima = LarghezzaMinimaColonna(this, c);
        const int larghezza = LarghezzaColonna(this, c);
        if ((size_t(c) < base.size() && larghezza == base[size_t(c)]) || larghezza < minima)
            ImpostaLarghezzaColonna(this, c, minima);
    }
    CaricaAspettoGriglia();
    coloraTitoli();
}

void TRVMGrid::coloraTitoli()
{
    modello_->AzzeraColoriTitoli();
    const int n = modello_->columnCount();
    for (int c = 0; c < n; ++c)
        if (inCampiIndicizzati(modello_->NomeCampo(c)))
            modello_->ImpostaColoreTitolo(c, coloreIndicizzati_);
    if (modo_ == 2) {
        for (size_t i = 0; i < chiavi_.size(); ++i) {
            const auto &k = chiavi_[i];
            if (k.nome.isEmpty() || k.indice < 0 || k.indice >= n)
                continue;
            modello_->ImpostaColoreTitolo(k.indice, i == 0   ? coloreOrdinato_
                                                    : i == 1 ? coloreSecondaChiave
                                                             : coloreAltreChiavi);
        }
    } else if (!nomeOrd_.isEmpty() && indiceOrd_ >= 0 && indiceOrd_ < n) {
        modello_->ImpostaColoreTitolo(indiceOrd_, coloreOrdinato_);
    }
}

// ---------------------------------------------------------------- layout

void TRVMGrid::SalvaAspettoGriglia()
{
    if (!query_ || !query_->Active())
        return;
    IBDatabase *db = DatabaseEffettivo();
    if (!db)
        return;
    TImpostazioniGriglia &archivio = impostazioni();
    const std::vector<TRigaAspetto> &righe = archivio.Righe();
    const int n = modello_->columnCount();

    // The sort mark each column must hold.
    auto segno = [&](int colonna) -> QVariant {
        const QString nome = modello_->NomeCampo(colonna).toUpper();
        if (modo_ == 2) {
            for (size_t i = 0; i < chiavi_.size(); ++i)
                if (chiavi_[i].nome == nome)
                    return int(10 * i + 10) * (chiavi_[i].direzione == 2 ? -1 : 1);
            return {};
        }
        if (!nomeOrd_.isEmpty() && nome == nomeOrd_)
            return direzione_;
        return {};
    };

    bool diverso = AspettoDiverso(this, righe);
    if (!diverso) {
        for (int c = 0; c < n && !diverso; ++c) {
            const QVariant s = segno(c);
            if (!s.isNull() &&
                (righe[size_t(c)].ordinamento.isNull() || righe[size_t(c)].ordinamento.toInt() != s.toInt()))
                diverso = true;
        }
    }
    if (!diverso)
        return;

    // the data grid keeps titles of at most 25 characters
    archivio.ScriviAspetto(this, segno, 25);
}

void TRVMGrid::CaricaAspettoGriglia()
{
    if (!query_)
        return;
    if (!query_->Active()) {
        if (!condizione_.isEmpty())
            query_->SQL << condizione_;
        return;
    }
    IBDatabase *db = DatabaseEffettivo();
    if (!db)
        return;
    ApplicaRigheAspetto(this, impostazioni().Righe(), true);
    coloraTitoli();
}

void TRVMGrid::PersonalizzaGriglia()
{
    IBDatabase *db = DatabaseEffettivo();
    if (!db)
        return;
    SalvaAspettoGriglia();
    {
        TPRVMGridForm dlg(this, db, Situazione, Utente, CodiceProgetto, NomeTabellaAspetto());
        QFont f = font();
        if (f.pointSize() > 10)
            f.setPointSize(10);
        dlg.setFont(f);
        dlg.setWindowTitle(QStringLiteral("Personalizzazione Griglia"));
        dlg.OnAspettoBase = [this, &dlg] { rieseguiSicuro([&] { aspettoBaseGriglia(&dlg); }); };
        ExecModal(&dlg);
    }
    // the dialog wrote the stored rows itself
    impostazioni_.Dimentica();
    CaricaAspettoGriglia();
}

void TRVMGrid::aspettoBaseGriglia(TPRVMGridForm *dlg)
{
    {
        TAvRVMGrForm avviso(this);
        ExecModal(&avviso);
        if (avviso.Esito != 1)
            return;
    }
    struct Ripristino {
        bool &b;
        explicit Ripristino(bool &x) : b(x) { b = true; }
        ~Ripristino() { b = false; }
    } ripristino(ripristino_);

    dlg->Abbandona();
    impostazioni().CancellaAspetto();
    // The search goes with the personalisations: the base look shows every row.
    condizione_.clear();
    Chiudi();
    query_->SQL = SQLIniziale;
    Apri();
    SalvaAspettoGriglia();
    dlg->CaricaGriglia();
}

// ---------------------------------------------------------------- sorting

void TRVMGrid::cambiaModoOrdinamento(int modo)
{
    if (modo == 1) {
        if (!chiavi_.empty()) {
            nomeOrd_ = chiavi_.front().nome;
            esprOrd_ = chiavi_.front().espressione;
            indiceOrd_ = chiavi_.front().indice;
            direzione_ = chiavi_.front().direzione;
        }
        chiavi_.clear();
    } else {
        chiavi_.clear();
        chiavi_.push_back({nomeOrd_, esprOrd_, indiceOrd_, direzione_});
    }
    modo_ = modo;
}

void TRVMGrid::OrdinaSuColonna(int colonna, Qt::KeyboardModifiers modificatori)
{
    if (!AbilitaOrdinamento || !query_)
        return;
    if (modo_ == 0)
        modo_ = 1;
    const bool ctrl = modificatori.testFlag(Qt::ControlModifier);
    if (ctrl && modo_ == 1)
        cambiaModoOrdinamento(2);
    else if (!ctrl && modo_ == 2)
        cambiaModoOrdinamento(1);
    if (colonna < 0 || colonna >= modello_->columnCount())
        return;

    const QString nome = modello_->NomeCampo(colonna).toUpper();
    const QString espr = espressioneDi(nome, modello_->Origine(colonna));
    QString nomeControllo = nome;
    if (modo_ == 1) {
        direzione_ = (nome == nomeOrd_ && direzione_ == 1) ? 2 : 1;
        nomeOrd_ = nome;
        esprOrd_ = espr;
        indiceOrd_ = colonna;
    } else {
        auto it = std::find_if(chiavi_.begin(), chiavi_.end(), [&](const ChiaveOrdinamento &k) {
            return k.nome.compare(nome, Qt::CaseInsensitive) == 0;
        });
        if (it != chiavi_.end()) {
            it->direzione = it->direzione == 1 ? 2 : 1;
            it->indice = colonna;
            it->espressione = espr;
        } else {
            chiavi_.push_back({nome, espr, colonna, 1});
        }
    }
    if (!TabellaPiccola && !ricF5Sempre_ && !inCampiIndicizzati(nomeControllo)) {
        MessageDlg(msgNonIndicizzato, TipoMsg::Information, mbOK, this);
        return;
    }
    const CursoreOccupato occupato;
    SalvaAspettoGriglia();
    Chiudi();
    query_->SQL = SQLIniziale;
    if (!condizione_.isEmpty())
        query_->SQL << condizione_;
    Apri();
    if (modello_->rowCount() > 0)
        setCurrentIndex(modello_->index(std::max(0, currentIndex().row()), colonna));
    coloraTitoli();
}

void TRVMGrid::selezionaColonna(const QString &nome)
{
    const int c = modello_->ColonnaPerNome(nome);
    if (c >= 0 && modello_->rowCount() > 0)
        setCurrentIndex(modello_->index(std::max(0, currentIndex().row()), c));
}

// ---------------------------------------------------------------- menu and keys

void TRVMGrid::AbilitaVociMenu()
{
    const bool aperta = query_ && query_->Active();
    for (QAction *a : {aAnnulla_, aChiave_, aQuery_, aDimezza_, aPersonalizza_})
        a->setEnabled(aperta);
    aRicerca_->setEnabled(AbilitaRicerca);
    if (NomeTabella.isEmpty() && EstraiNomeTabella(SQLIniziale).isEmpty())
        aQuery_->setEnabled(false);
}

void TRVMGrid::contextMenuEvent(QContextMenuEvent *e)
{
    menu_->popup(e->globalPos());
    e->accept();
}

void TRVMGrid::righePrecedenti()
{
    if (inPrecedenti_ || !modello_->HaPrecedenti())
        return;
    inPrecedenti_ = true;
    const QPersistentModelIndex inCima = indexAt(QPoint(0, 0));
    rieseguiSicuro([this] { modello_->PrelevaPrecedenti(); });
    if (inCima.isValid())
        scrollTo(inCima, PositionAtTop);
    inPrecedenti_ = false;
}

void TRVMGrid::keyPressEvent(QKeyEvent *e)
{
    const bool aperta = query_ && query_->Active();
    const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);
    if (aperta && ctrl && (e->key() == Qt::Key_End || e->key() == Qt::Key_Home)) {
        rieseguiSicuro([&] { e->key() == Qt::Key_End ? VaiAllUltimaRiga() : VaiAllaPrimaRiga(); });
        e->accept();
        return;
    }
    // climbing above the rows read of a list opened on a row reads the ones before
    if (aperta && (e->key() == Qt::Key_Up || e->key() == Qt::Key_PageUp) && modello_->HaPrecedenti() &&
        currentIndex().row() <= std::max(1, viewport()->height() / std::max(1, rowHeight(0))))
        righePrecedenti();
    // The keys act as the items do, except that F6 also mends a query that a
    // failed search left closed.
    switch (e->key()) {
    case Qt::Key_F5:
        if (AbilitaRicerca)
            rieseguiSicuro([this] { RicercaSuCampoCorrente(); });
        break;
    case Qt::Key_F6:
        if (query_)
            rieseguiSicuro([this] { AnnullaRicerca(); });
        break;
    case Qt::Key_F8:
        if (aperta && !(NomeTabella.isEmpty() && EstraiNomeTabella(SQLIniziale).isEmpty()))
            rieseguiSicuro([this] { ApriQueryDaGriglia(); });
        break;
    case Qt::Key_F9:
        if (aperta)
            DimezzaLarghezzaColonna();
        break;
    default: QTableView::keyPressEvent(e); return;
    }
    e->accept();
}

bool TRVMGrid::eventFilter(QObject *o, QEvent *e)
{
    // Ctrl is read from the double click itself.
    if (o == horizontalHeader()->viewport() &&
        (e->type() == QEvent::MouseButtonDblClick || e->type() == QEvent::MouseButtonPress))
        modificatoriTitolo_ = static_cast<QMouseEvent *>(e)->modifiers();
    return QTableView::eventFilter(o, e);
}

void TRVMGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The query's current row follows the grid, as the forms read their keys from it.
    if (query_ && query_->Active() && current.isValid())
        query_->MoveTo(current.row());
}

void TRVMGrid::DimezzaLarghezzaColonna()
{
    const int c = currentIndex().isValid() ? currentIndex().column() : -1;
    if (c >= 0)
        ImpostaLarghezzaColonna(this, c, LarghezzaColonna(this, c) / 2);
}

void TRVMGrid::ApriQueryDaGriglia()
{
    if (!query_)
        return;
    const QString tabella = NomeTabella.isEmpty() ? EstraiNomeTabella(SQLIniziale) : NomeTabella;
    auto &gestore = GestoreQueryGriglia();
    if (tabella.isEmpty() || !gestore)
        return;
    TRichiestaQueryGriglia r;
    r.Database = query_->Database();
    r.Transazione = query_->Transaction();
    r.Tabella = tabella;
    r.DirectoryBin = DirectoryBin;
    r.DirectoryLavoro = DirectoryLavoro;
    r.NomeDitta = NomeDitta;
    r.Modo = 0;
    r.FileIni = FileIni;
    r.Utente = Utente;
    gestore(r);
}

// ---------------------------------------------------------------- searches

void TRVMGrid::RicercaSuCampoCorrente()
{
    if (!query_ || !query_->Active() || modello_->columnCount() == 0 || dialogo_)
        return;
    const int colonna = currentIndex().isValid() ? currentIndex().column() : 0;
    if (OnInizioRicerca)
        OnInizioRicerca();
    const QString nome = modello_->NomeCampo(colonna).toUpper();
    if (!TabellaPiccola && !ricF5Sempre_ && !inCampiIndicizzati(nome)) {
        MessageDlg(msgNonIndicizzato, TipoMsg::Information, mbOK, this);
        if (OnFineRicerca)
            OnFineRicerca();
        return;
    }
    SalvaAspettoGriglia();
    nomeRic_ = nome;
    esprRic_ = espressioneDi(nome, modello_->Origine(colonna));
    const GenereCampo genere = modello_->Genere(colonna);
    genereRic_ = genere;
    annullataConEsc_ = false;

    // freed however the search ends (dialogo_ is a guarded pointer)
    auto proprio = std::make_unique<TRRVMGridForm>(this);
    auto *dlg = proprio.get();
    dialogo_ = dlg;
    dlg->EditGenerica->setEnabled(true);
    caricaPosizioneFinestra();
    if (genere == GenereCampo::Numero) {
        const int tipo = dlg->EditTipoRicerca->ItemIndex();
        dlg->EditTipoRicerca->ImpostaVoci({">=", "LIKE %%"});
        dlg->EditTipoRicerca->SetItemIndex(tipo == 0 || tipo == 1 ? tipo : 0);
    } else if (genere == GenereCampo::Data) {
        dlg->EditStringa->hide();
        dlg->EditData1->show();
        dlg->EditData2->show();
        dlg->Label2->show();
        dlg->Label1->setText(QStringLiteral("Inserisci una data compresa tra:"));
        dlg->EditTipoRicerca->hide();
        dlg->EditData1->setFocus();
    }
    dlg->setFont(font());
    dlg->setWindowTitle("Ricerca su " + modello_->Titolo(colonna));
    dlg->OnCambioStringa = [this] { cambioStringaRicerca(); };
    dlg->OnAggiungi = [this] { cambioStringaRicerca(); };
    dlg->OnEsegui = [this] { rieseguiSicuro([this] { ricercaGenerica(); }); };
    dlg->OnCambioGenerica = [this, genere] {
        TRRVMGridForm *d = dialogo_;
        if (!d)
            return;
        const bool generica = d->EditGenerica->isChecked();
        if (generica) {
            d->EditStringa->show();
            d->EditData1->hide();
            d->CaptionSalvata = d->windowTitle();
            d->setWindowTitle(QStringLiteral("Ricerca su TUTTI i campi"));
        } else {
            d->setWindowTitle(d->CaptionSalvata);
            if (genere == GenereCampo::Data) {
                d->EditStringa->hide();
                d->EditData1->show();
            }
        }
        for (QWidget *w : {static_cast<QWidget *>(d->EditTipoRicerca), static_cast<QWidget *>(d->ButtonAggRete),
                           static_cast<QWidget *>(d->EditOrdinamento)})
            w->setEnabled(!generica);
        d->EditUpper->setEnabled(!generica && genere != GenereCampo::Blob);
        d->ButtonEsegui->setEnabled(generica);
        d->ReagisceAlTesto = !generica;
    };
    dlg->OnTasto = [this](int tasto) {
        TRRVMGridForm *d = dialogo_;
        if (!d)
            return false;
        if (tasto == Qt::Key_Escape) {
            timer_->stop();
            annullataConEsc_ = true;
            d->done(mrCancel);
            return true;
        }
        rieseguiSicuro([this] { EseguiRicerca(); });
        d->done(mrOk);
        return true;
    };
    if (genere == GenereCampo::Blob)
        dlg->EditUpper->setEnabled(false);

    // at the size its fields now need, and a stored place off every screen (a
    // monitor taken away) brought whole into one
    dlg->adjustSize();
    CollocaNelloSchermo(dlg, QMargins(), false);
    ExecModal(dlg);
    timer_->stop();
    try {
        salvaPosizioneFinestra();
    } catch (const IBError &e) {
        // the dialog's place is a convenience: a failure must not lose the search
        qWarning().noquote() << "Posizione della finestra di ricerca non salvata:" << e.Messaggio();
    }
    ultimoTesto_ = dlg->EditStringa->text();
    ultimoUpper_ = dlg->EditUpper->isChecked();
    ultimoTipo_ = dlg->EditTipoRicerca->ItemIndex();
    const bool esc = annullataConEsc_;
    dialogo_ = nullptr;
    proprio.reset();
    if (esc) {
        Chiudi();
        query_->SQL = SQLIniziale;
        condizione_.clear();
        Apri();
    }
    if (OnFineRicerca)
        OnFineRicerca();
    nomeRic_.clear();
    CaricaAspettoGriglia();
}

void TRVMGrid::cambioStringaRicerca()
{
    if (!timerRic_)
        rieseguiSicuro([this] { EseguiRicerca(); });
    else
        timer_->start();
}

QString TRVMGrid::condizioneDaDialogo(bool &costruita)
{
    costruita = false;
    TRRVMGridForm *d = dialogo_;
    const GenereCampo genere = genereRic_;
    const Formati &f = FormatiLibreria();
    if (genere == GenereCampo::Data) {
        const auto d1 = f.StrToDate(d->EditData1->text());
        if (d->EditData1->text().isEmpty() || !d1)
            return {};
        d->EditTipoRicerca->SetItemIndex(0);
        QString c = connettivo_ + "(" + esprRic_ + " >= " + LetteraleSQLData(*d1) + ")";
        const QString t2 = d->EditData2->text();
        if (!t2.isEmpty()) {
            const auto d2 = f.StrToDate(t2);
            if (t2.length() == 10 && d2)
                c += "AND(" + esprRic_ + " <= " + LetteraleSQLData(*d2) + ")";
        }
        costruita = true;
        return c;
    }
    // stored texts hold "´" where an apostrophe was typed: a pasted one must find them too
    QString valore = ApostrofoInAcuto(d->EditStringa->text());
    if (valore.isEmpty())
        return {};
    QString espr = esprRic_;
    if (genere == GenereCampo::Testo && d->EditUpper->isChecked()) {
        valore = maiuscoleAZ(valore);
        espr = "UPPER(" + espr + ")";
    }
    QString letterale;
    switch (d->EditTipoRicerca->ItemIndex()) {
    case 1:
        letterale = LetteraleSQL("%" + valore + "%");
        costruita = true;
        return connettivo_ + "(" + espr + " LIKE " + letterale + ")";
    case 2:
        letterale = LetteraleSQL(valore + "%");
        costruita = true;
        return connettivo_ + "(" + espr + " LIKE " + letterale + ")";
    default:
        // A number typed in the library's format is compared as the number it is.
        if (genere == GenereCampo::Numero) {
            if (auto n = f.StrToFloat(valore))
                valore = Formati::NumeroSQL(*n);
        }
        costruita = true;
        return connettivo_ + "(" + espr + " >= " + LetteraleSQL(valore) + ")";
    }
}

void TRVMGrid::EseguiRicerca()
{
    timer_->stop();
    TRRVMGridForm *d = dialogo_;
    if (!d || !query_)
        return;
    const GenereCampo genere = genereRic_;
    if (genere == GenereCampo::Data) {
        const QString t = d->EditData1->text();
        if (t.length() != 10 || !FormatiLibreria().StrToDate(t))
            return;
    }
    connettivo_ = QStringLiteral("WHERE");
    for (const QString &riga : SQLIniziale)
        if (riga.toUpper().contains(QLatin1String("WHERE")))
            connettivo_ = QStringLiteral("AND");

    Chiudi();
    query_->SQL = SQLIniziale;
    bool costruita = false;
    const QString condizione = condizioneDaDialogo(costruita);
    // the opening writes the search's sort, the key closing it
    ordineRicerca_.clear();
    if (costruita) {
        query_->SQL << condizione;
        condizione_ = condizione;
        const bool upper = genere == GenereCampo::Testo && d->EditUpper->isChecked();
        auto avvolgi = [&](const QString &e) { return upper ? "UPPER(" + e + ")" : e; };
        switch (d->EditOrdinamento->ItemIndex()) {
        case 1: ordineRicerca_.push_back({avvolgi(esprRic_), false}); break;
        case 2: ordineRicerca_.push_back({avvolgi(esprRic_), true}); break;
        default: {
            const QStringList origini = originiSQLIniziale();
            if (modo_ != 2) {
                if (!nomeOrd_.isEmpty() && !esprOrd_.isEmpty() && origini.contains(esprOrd_))
                    ordineRicerca_.push_back({avvolgi(esprOrd_), direzione_ == 2});
            } else if (!chiavi_.empty() && OrderBy) {
                for (const auto &k : chiavi_)
                    if (!k.espressione.isEmpty() && origini.contains(k.espressione))
                        ordineRicerca_.push_back({avvolgi(k.espressione), k.direzione == 2});
            }
            break;
        }
        }
    } else {
        condizione_.clear();
    }
    Apri();
}

void TRVMGrid::ricercaGenerica()
{
    TRRVMGridForm *d = dialogo_;
    if (!d || !query_)
        return;
    if (OnInizioRicerca)
        OnInizioRicerca();
    SalvaAspettoGriglia();
    const QString testo = maiuscoleAZ(d->EditStringa->text());
    const bool haWhere = SQLIniziale.join(QString()).contains(QLatin1String("WHERE"));
    // A number, date, time or flag is compared as UTF8 text: the engine turns
    // it into a text of plain characters, which cannot take a typed "à" in.
    const QStringList campi = [&] {
        QStringList l;
        for (int c = 0; c < modello_->columnCount(); ++c) {
            const int f = modello_->CampoDiColonna(c);
            const int tipo = f >= 0 ? query_->Colonne()[size_t(f)].tipo : SQL_VARYING;
            const bool testo = tipo == SQL_TEXT || tipo == SQL_VARYING || tipo == SQL_BLOB;
            l << (testo ? modello_->NomeCampo(c)
                        : "CAST(" + modello_->NomeCampo(c) + " AS VARCHAR(64) CHARACTER SET UTF8)");
        }
        return l;
    }();
    Chiudi();
    query_->SQL = SQLIniziale;
    query_->SQL << (haWhere ? QStringLiteral("AND(") : QStringLiteral("WHERE("));
    for (int i = 0; i < campi.size(); ++i)
        query_->SQL << (i == 0 ? QStringLiteral("(") : QStringLiteral("OR(")) + campi[i] + " CONTAINING " +
                           LetteraleSQL(testo) + ")";
    query_->SQL << QStringLiteral(")");
    condizione_.clear();
    ordineRicerca_.clear();
    Apri();
}

void TRVMGrid::AnnullaRicerca()
{
    if (!query_)
        return;
    if (OnInizioRicerca)
        OnInizioRicerca();
    SalvaAspettoGriglia();
    Chiudi();
    query_->SQL = SQLIniziale;
    Apri();
    condizione_.clear();
    if (OnFineRicerca)
        OnFineRicerca();
}

void TRVMGrid::caricaPosizioneFinestra()
{
    TRRVMGridForm *d = dialogo_;
    IBDatabase *db = DatabaseEffettivo();
    bool trovata = false;
    if (db) {
        LetturaIsolata lettura(db);
        // curavel-aree: sql (the grid's own query and stored layout)
        IBQuery &q = lettura.Apri(QStringList{"SELECT * FROM " + tra(NomeTabellaPosizioni())} + righeChiave());
        if (!q.Eof()) {
            trovata = true;
            d->move(q.FieldByName("PosX").AsInteger(), q.FieldByName("PosY").AsInteger());
            d->EditTipoRicerca->SetItemIndex(q.FieldByName("Info3").AsInteger());
            d->EditUpper->setChecked(q.FieldByName("Info4").AsInteger() == 1);
            d->EditOrdinamento->SetItemIndex(q.FieldByName("Info1").AsInteger());
        }
    }
    if (!trovata) {
        d->adjustSize();
        CentraSulloSchermo(d, this);
    }
}

void TRVMGrid::salvaPosizioneFinestra()
{
    TRRVMGridForm *d = dialogo_;
    IBDatabase *db = DatabaseEffettivo();
    if (!d || !db)
        return;
    const QString tabella = NomeTabellaPosizioni();
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    // curavel-aree: sql (the grid's own query and stored layout)
    q.SQL = QStringList{"SELECT * FROM " + tra(tabella)} + righeChiave();
    q.Open();
    const int x = d->x(), y = d->y(), tipo = d->EditTipoRicerca->ItemIndex(), upper = d->EditUpper->isChecked() ? 1 : 0,
              ordine = d->EditOrdinamento->ItemIndex();
    const bool nuova = q.Eof();
    const bool cambiata = nuova || q.FieldByName("PosX").AsInteger() != x || q.FieldByName("PosY").AsInteger() != y ||
                          q.FieldByName("Info3").AsInteger() != tipo || q.FieldByName("Info1").AsInteger() != ordine ||
                          q.FieldByName("Info4").AsInteger() != upper;
    if (cambiata) {
        q.First();
        ScriviRigaPosizioni(q, tr, tabella, CodiceProgetto, Situazione, Utente,
                            {{"PosX", x}, {"PosY", y}, {"Info3", tipo}, {"Info4", upper}, {"Info1", ordine}});
    }
    g.Conferma();
}

} // namespace curavel
