/*
 * Lets the user pick one row of a table by typing the start of a value, and hands back chosen
 * columns of that row as text. RichiestaRicerche::Leggi turns the request into checked column
 * names, and the constructor wires a grid to a query without opening it. Avvia opens it. Each
 * opening passes through BeforeOpen, where SQLBase composes the statement from the fixed filter
 * and the search box, and AfterOpen, where sistemaColonne arranges the columns. Typing closes and
 * reopens the grid through cerca, and conferma fills Risultato from the current row.
 */
#include "RVMRicercheForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/ModelloQuery.h"
#include "foundation/PosizioneForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/InterfacceLibrerie.h"

namespace curavel::torvik {

namespace {

// the envelope's lists are written between acute accents
const QChar Acuto = CarattereAcuto;

// Quotes a name for a statement; an inner quote is doubled, so A"B becomes "A""B".
QString identificatore(QString nome) { return '"' + nome.replace('"', QStringLiteral("\"\"")) + '"'; }

// Keeps the first position of a value, so the order of insertion decides the order of the columns
// read.
void aggiungiUnico(QStringList &l, const QString &v)
{
    if (!l.contains(v))
        l << v;
}

// Qt reports the main Enter key and the one on the numeric keypad as different keys.
bool tastoInvio(int k) { return k == Qt::Key_Return || k == Qt::Key_Enter; }

} // namespace

// Removes one accent from each end, then splits on the whole sequence accent, comma, accent. Thus
// ´A´,´B´ becomes A´,´B and then A and B, while a comma inside a value, as in ´A,B´, does not
// split it. Empty text gives a list with one empty value, so the IN list built from it has at
// least one entry.
QStringList ValoriFiltro(const QString &testo)
{
    QString t = testo.trimmed();
    if (t.startsWith(Acuto))
        t.remove(0, 1);
    if (t.endsWith(Acuto))
        t.chop(1);
    return t.split(QString(Acuto) + ',' + Acuto);
}

// Column names pass through s.Colonna, which throws on an unknown one, so later code can put them
// into statements. At least one search column and one return column are required; filter and
// starting position may be absent.
RichiestaRicerche RichiestaRicerche::Leggi(const NodoRVM &r, const StrutturaTabella &s)
{
    RichiestaRicerche q;
    q.Tabella = s.Tabella();
    q.Codici = LeggiCodici(r);
    if (const NodoRVM *c = r.Figlio("CampiRic"))
        for (const NodoRVM *x : c->FigliDi("CampoRic"))
            q.CampiRic.emplace_back(s.Colonna(x->ValoreDi("Nome")), AcutoInApostrofo(x->ValoreDi("Etichetta")));
    if (q.CampiRic.empty())
        throw Errore(QStringLiteral("Nessun campo di ricerca nella richiesta"));
    const QString focus = r.ValoreDi("FocusIniziale");
    // A blank focus name falls back to the first search column, which is why the check for an
    // empty list comes before.
    q.FocusIniziale = focus.trimmed().isEmpty() ? q.CampiRic.front().first : s.Colonna(focus);
    if (const NodoRVM *c = r.Figlio("CampiRitorno"))
        for (const NodoRVM *x : c->FigliDi("CampoRitorno"))
            q.CampiRitorno << s.Colonna(x->Valore);
    if (q.CampiRitorno.isEmpty())
        throw Errore(QStringLiteral("Nessun campo di ritorno nella richiesta"));
    if (const NodoRVM *f = r.Figlio("Filtro")) {
        q.CampoFiltro = s.Colonna(f->ValoreDi("CampoFiltro"));
        // The presence of the node decides the kind of filter, not its content: an empty Query
        // still means a list of values.
        q.FiltroPerValori = f->Presente("Query");
        if (q.FiltroPerValori)
            q.FiltroValori = ValoriFiltro(f->ValoreDi("Query"));
        else
            q.FiltroContenuto = f->ValoreDi("ValoreContenuto");
    }
    if (const NodoRVM *p = r.Figlio("PosizionaCampo"))
        for (const NodoRVM *x : p->FigliDi("Campo"))
            q.Posiziona.emplace_back(s.Colonna(x->ValoreDi("NomeCampo")), x->ValoreDi("ValoreCampo"));
    return q;
}

// Prepares everything but reads no rows; Avvia does that. The table description is held by
// reference and must outlive the window. The query is built on the transaction, so tr_ has to stay
// declared before q_.
TRVMRicercheForm::TRVMRicercheForm(QWidget *parent, IBDatabase *dati, IBDatabase *impostazioni, int utente,
                                   const StrutturaTabella &struttura, RichiestaRicerche richiesta)
    : QDialog(parent), impostazioni_(impostazioni), tr_(nullptr, dati), q_(nullptr, dati, &tr_), utente_(utente),
      struttura_(struttura), r_(std::move(richiesta))
{
    setObjectName(QStringLiteral("RVMRicercheForm"));
    setWindowTitle("Ricerca " + r_.Tabella);
    // Reads only, and sees what others committed since the window opened.
    tr_.Params = {OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion, OpzioneTransazione::NoWait,
                  OpzioneTransazione::Read};

    // Gathers the columns to read, each once. Returned and positioning columns must be in the
    // SELECT even when they are not shown, because conferma and posizionaIniziale look them up in
    // the open query.
    for (const auto &c : r_.CampiRic)
        aggiungiUnico(selezionate_, c.first);
    for (const QString &c : r_.CampiRitorno)
        aggiungiUnico(selezionate_, c);
    for (const auto &p : r_.Posiziona)
        aggiungiUnico(selezionate_, p.first);

    QString etichettaFocus = r_.FocusIniziale;
    // The label of the focus column is preferred; without one the caption shows the column name.
    for (const auto &c : r_.CampiRic)
        if (c.first == r_.FocusIniziale && !c.second.isEmpty())
            etichettaFocus = c.second;
    LabelRicerca = new QLabel("Ricerca per " + etichettaFocus + ":", this);
    LabelRicerca->setObjectName(QStringLiteral("LabelRicerca"));
    EditRicerca = new QLineEdit(this);
    EditRicerca->setObjectName(QStringLiteral("EditRicerca"));
    LabelRicerca->setBuddy(EditRicerca);

    Griglia = new TRVMGrid(this);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->CodiceProgetto = r_.Codici.Progetto;
    Griglia->Situazione = r_.Codici.SituazioneGriglia;
    Griglia->Utente = utente;
    Griglia->NomeTabella = r_.Tabella;
    Griglia->TabellaPiccola = true;
    // When both pointers name the same connection there is nothing separate to set.
    if (impostazioni != dati)
        Griglia->SetDatabaseImpostazioni(impostazioni);
    Griglia->SetSorgenteDati(&q_);
    // Composes the statement afresh at each opening, so the text now in the search box counts.
    // While Tag is 1, between the start and the end of the grid's own search, the statement
    // belongs to the grid and must not be overwritten.
    Griglia->BeforeOpen = [this] {
        if (Griglia->Tag != 1) {
            q_.SQL = SQLBase();
            Griglia->SQLIniziale = q_.SQL;
        }
    };
    // Saves the layout when the rows are closed, except during the grid's own search, a reopening
    // caused by typing, or a restore of the layout. Without the ricercaInCorso_ test each typed
    // letter would write to the settings archive.
    Griglia->BeforeClose = [this] {
        if (Griglia->Tag != 1 && !ricercaInCorso_ && q_.Active() && !Griglia->RipristinoInCorso())
            Griglia->SalvaAspettoGriglia();
    };
    Griglia->AfterOpen = [this] { sistemaColonne(); };
    Griglia->OnInizioRicerca = [this] { Griglia->Tag = 1; };
    Griglia->OnFineRicerca = [this] { Griglia->Tag = 0; };

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    // Enter is handled by eventFilter; an auto-default button would react to it as well.
    for (QPushButton *b : {ButtonOK, ButtonAnnulla})
        b->setAutoDefault(false);

    auto *l = new QVBoxLayout(this);
    auto *riga = new QHBoxLayout;
    riga->addWidget(LabelRicerca);
    riga->addWidget(EditRicerca, 1);
    l->addLayout(riga);
    l->addWidget(Griglia, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(ButtonOK);
    pulsanti->addWidget(ButtonAnnulla);
    l->addLayout(pulsanti);
    resize(640, 420);

    // The filter sees the keys before the two widgets do, which lets it take Enter and the arrows
    // away from them.
    EditRicerca->installEventFilter(this);
    Griglia->installEventFilter(this);
    connect(EditRicerca, &QLineEdit::textChanged, this, [this] { cerca(); });
    connect(Griglia, &QAbstractItemView::doubleClicked, this, [this] { conferma(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { conferma(); });
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

// To be called once the window is built. The rows must be open before the starting row can be
// sought. An error in opening them goes to the caller, while a missing window position is ignored.
void TRVMRicercheForm::Avvia()
{
    Griglia->Apri();
    posizionaIniziale();
    EditRicerca->setFocus();
    setFocusProxy(EditRicerca);
    try {
        CaricaPosizioneForm(this, utente_, r_.Codici.SituazioneForm, r_.Codici.ProgettoForm, impostazioni_);
    } catch (const IBError &) {
        // an archive without the positions table: the window keeps its default place
    }
}

// As a child widget the grid would be destroyed by the QObject base, after the members q_ and tr_
// are already gone. Deleting it here keeps the order grid, query, transaction. The commit just
// ends a transaction that has read and written nothing.
TRVMRicercheForm::~TRVMRicercheForm()
{
    // The grid reads the query until it goes.
    delete Griglia;
    q_.Close();
    if (tr_.Active())
        tr_.Commit();
}

QString TRVMRicercheForm::colonnaSQL(const QString &nome) const
{
    return identificatore(r_.Tabella) + '.' + identificatore(nome);
}

// Joins the column list, the fixed filter and the typed text. On table COMUNI with focus NOME, no
// filter and "ro" typed, the condition is WHERE (1=1) followed by a test that UPPER of NOME starts
// with UPPER of ro, which finds Roma and ROVIGO.
QStringList TRVMRicercheForm::SQLBase() const
{
    QStringList campi;
    for (const QString &c : selezionate_)
        campi << colonnaSQL(c);
    QStringList sql = {"SELECT " + campi.join(','), "FROM " + identificatore(r_.Tabella)};
    // The grid runs copies of this text without our parameters: values go in as literals.
    if (r_.CampoFiltro.isEmpty()) {
        // A condition that is always true, so the typed text can be added with AND whether or not
        // there is a filter.
        sql << QStringLiteral("WHERE (1=1)");
    } else if (r_.FiltroPerValori) {
        QStringList valori;
        for (const QString &v : r_.FiltroValori)
            valori << LetteraleSQL(v);
        sql << "WHERE (" + colonnaSQL(r_.CampoFiltro) + " IN (" + valori.join(',') + "))";
    } else {
        // CONTAINING looks for the text anywhere in the column and ignores letter case.
        sql << "WHERE (" + colonnaSQL(r_.CampoFiltro) + " CONTAINING " + LetteraleSQL(r_.FiltroContenuto) + ")";
    }
    const QString testo = EditRicerca ? EditRicerca->text() : QString();
    if (!testo.isEmpty()) {
        const QString colonna = colonnaSQL(r_.FocusIniziale);
        // STARTING WITH compares text and respects case, hence UPPER on both sides for text
        // columns. Other types are first cast to text: typing 12 on an integer column finds 12,
        // 120 and 1250, but not 312.
        if (struttura_.Descrizione(r_.FocusIniziale).Testo)
            sql << "AND (UPPER(" + colonna + ") STARTING WITH UPPER(" + LetteraleSQL(testo) + "))";
        else
            sql << "AND (CAST(" + colonna + " AS VARCHAR(64)) STARTING WITH " + LetteraleSQL(testo) + ")";
    }
    return sql;
}

// Runs after each opening. Columns that are not searched are hidden, not left out, since their
// values are still needed from the query.
void TRVMRicercheForm::sistemaColonne()
{
    TModelloQuery *m = Griglia->Modello();
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString nome = m->NomeCampo(c);
        bool ricerca = false;
        // The names are compared without regard to case; an empty label leaves the title the model
        // already has.
        for (const auto &[campo, etichetta] : r_.CampiRic)
            if (campo.compare(nome, Qt::CaseInsensitive) == 0) {
                ricerca = true;
                if (!etichetta.isEmpty())
                    m->ImpostaTitolo(c, etichetta);
            }
        if (!ricerca) {
            ImpostaVisibileColonna(Griglia, c, false);
            continue;
        }
        // a searched column shows its values whole (a fiscal code, a date)
        const int prima = Griglia->columnWidth(c);
        Griglia->resizeColumnToContents(c);
        // The width can grow but not shrink: from 120, contents needing 150 widen the column to
        // 150, while contents needing 90 leave it at 120.
        ImpostaLarghezzaColonna(Griglia, c, std::max(prima, Griglia->columnWidth(c)));
    }
}

// Closing and reopening is what makes BeforeOpen take in the new text. The flag must cover both
// calls, because the layout would be saved at the closing.
void TRVMRicercheForm::cerca()
{
    ricercaInCorso_ = true;
    try {
        Griglia->Chiudi();
        Griglia->Apri();
    } catch (const IBError &e) {
        // Lowered before the message, which runs its own event loop while it is open.
        ricercaInCorso_ = false;
        MessageDlg(e.Messaggio(), TipoMsg::Error, mbOK, this);
        return;
    }
    ricercaInCorso_ = false;
    vaiARiga(0);
}

// Takes a row counted from 0. The model loads rows as needed, so they are fetched up to the wanted
// one before rowCount is trusted; with no such row, as in an empty result, the selection is left
// alone.
void TRVMRicercheForm::vaiARiga(int riga)
{
    TModelloQuery *m = Griglia->Modello();
    m->PrelevaFino(riga);
    if (riga < 0 || riga >= m->rowCount())
        return;
    int colonna = m->ColonnaPerNome(r_.FocusIniziale);
    // The focus column need not be among the columns read; the first column then stands in for it.
    if (colonna < 0)
        colonna = 0;
    const QModelIndex i = m->index(riga, colonna);
    Griglia->setCurrentIndex(i);
    Griglia->scrollTo(i);
}

void TRVMRicercheForm::posizionaIniziale()
{
    QStringList campi;
    QVariantList valori;
    for (const auto &[campo, valore] : r_.Posiziona) {
        // A positioning column without a value does not take part in the search for the row.
        if (valore.isEmpty())
            continue;
        campi << campo;
        valori << valore;
    }
    if (!campi.isEmpty() && q_.Active() && q_.Locate(campi, valori, true, true))
        vaiARiga(q_.RecNo() - 1);
    else
        vaiARiga(0);
}

// Without a current row, or with the query closed, nothing happens and the window stays open.
// MoveTo brings the query to the grid's row before the fields are read. With return columns ID and
// NOME, a row holding 12 and Roma gives "12;Roma".
void TRVMRicercheForm::conferma()
{
    const QModelIndex i = Griglia->currentIndex();
    if (!i.isValid() || !q_.Active() || !q_.MoveTo(i.row()))
        return;
    QStringList valori;
    for (const QString &c : r_.CampiRitorno)
        valori << q_.FieldByName(c).AsString();
    Risultato = valori.join(';');
    accept();
}

// Has to run while the window and its open query still exist, since the layout is stored only when
// the query is active.
void TRVMRicercheForm::SalvaImpostazioni()
{
    try {
        SalvaPosizioneForm(this, utente_, r_.Codici.SituazioneForm, r_.Codici.ProgettoForm, impostazioni_);
        if (q_.Active())
            Griglia->SalvaAspettoGriglia();
    } catch (const IBError &) {
        // positions and layouts are a convenience: their failure loses no choice
    }
}

// Returning true consumes the key; whatever is not handled here goes on to the dialog's own
// filter.
bool TRVMRicercheForm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress || (o != EditRicerca && o != Griglia))
        return QDialog::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // Enter confirms from the search box and from the grid alike.
    if (tastoInvio(k->key())) {
        conferma();
        return true;
    }
    if (o == EditRicerca) {
        switch (k->key()) {
        case Qt::Key_Escape: reject(); return true;
        // The event sent to the grid comes back through this filter with the grid as its object,
        // where these keys are let through, so there is no loop.
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // the search box moves the grid's row
            QCoreApplication::sendEvent(Griglia, k);
            return true;
        default: break;
        }
        // The stored-text convention: a typed apostrophe is searched as the acute accent.
        if (k->text() == QLatin1String("'")) {
            // The insertion changes the text, so it starts a new search like ordinary typing;
            // consuming the key keeps the apostrophe itself out of the box.
            EditRicerca->insert(QString(Acuto));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace curavel::torvik
