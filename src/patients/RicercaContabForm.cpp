/*
 * Base window for looking up a record in an accounting table: a grid, read-only fields of the
 * current row, keyed and free-text searches and two ways into the query window. The constructor
 * only builds the controls from the configuration; ApriTabella then opens the table. The cursor of
 * Tabella is the one position that counts: searches and buttons move it and SincronizzaGriglia
 * carries it to the grid and the fields, while a row chosen in the grid goes the other way.
 * Closing with Ritorna leaves the cursor on the chosen row for the caller.
 */
#include "patients/RicercaContabForm.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/FinestraQuery.h"
#include "foundation/KitForm.h"
#include "foundation/RicercaDatoGenerico.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ContabilitaClienti.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

// A label paints its Window colour only with autoFillBackground on, so the palette change alone
// would leave the background as it was.
void colora(QLabel *l, const QColor &sfondo, const QColor &testo)
{
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, sfondo);
    p.setColor(QPalette::WindowText, testo);
    l->setPalette(p);
}

} // namespace

TRicercaContabForm::TRicercaContabForm(QWidget *owner, TTabXForm **rifTabX,
                                       const ConfigurazioneRicercaContab &configurazione)
    : QDialog(owner), RifTabX(rifTabX), conf_(configurazione)
{
    setObjectName(conf_.nomeOggetto);
    setWindowTitle(conf_.titolo);
    const QString icona = CartellaProgramma() + "Grafica/ORLEN.ICO";
    // Without the icon file the window keeps its default icon.
    if (QFileInfo::exists(icona))
        setWindowIcon(QIcon(icona));

    // read-only fields of the current row
    auto *campi = LayoutCampi = new QFormLayout;
    // The fields are stored in the order of campiMostrati, and MostraRiga pairs the two lists by
    // position.
    for (const QString &c : conf_.campiMostrati) {
        QLineEdit *e = CampoSolaLettura(this, "Edit" + c);
        CampiRiga.push_back(e);
        campi->addRow(c + ":", e);
    }
    colonnaMarcatori_ = new QVBoxLayout;
    colonnaRicerche_ = new QVBoxLayout;
    // Search i gets marker i, so one number serves CercaPerChiave and MostraMarcatore. The marker
    // shows the button's text without its first three characters: "1: Codice" would give "Codice".
    for (size_t i = 0; i < conf_.ricerche.size(); ++i) {
        const RicercaPerChiave &r = conf_.ricerche[i];
        AggiungiMarcatore("PanelRicerca" + QString::number(i + 1), r.testo.trimmed().mid(3));
        QPushButton *b = AggiungiPulsanteRicerca(r.nomePulsante, r.testo);
        // Copied by value into the lambda, because the loop variable is gone when the button is
        // clicked.
        const int n = int(i);
        Collega(b, &QPushButton::clicked, this, [this, n] { CercaPerChiave(n); });
    }

    Modello = new ModelloParadox(&Tabella, this);
    Griglia = new QTableView(this);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setModel(Modello);
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    Griglia->verticalHeader()->setDefaultSectionSize(Griglia->fontMetrics().height() + 6);
    MemoRicerca = new QPlainTextEdit(this);
    MemoRicerca->setObjectName(QStringLiteral("MemoRicerca"));
    MemoRicerca->hide();

    LabelRecord = Etichetta(this, QStringLiteral("LabelRecord"), QString());
    LabelTotale = Etichetta(this, QStringLiteral("LabelTotale"), QString());
    for (QLabel *l : {LabelRecord, LabelTotale}) {
        colora(l, QColor(0, 128, 128), Qt::white);
        l->setMinimumWidth(60);
    }
    ButtonPrimo = Pulsante(this, QStringLiteral("ButtonPrimo"), QStringLiteral("|<"));
    ButtonPrecedente = Pulsante(this, QStringLiteral("ButtonPrecedente"), QStringLiteral("<"));
    ButtonSuccessivo = Pulsante(this, QStringLiteral("ButtonSuccessivo"), QStringLiteral(">"));
    ButtonUltimo = Pulsante(this, QStringLiteral("ButtonUltimo"), QStringLiteral(">|"));
    auto *navigatore = new QHBoxLayout;
    for (QPushButton *b : {ButtonPrimo, ButtonPrecedente, ButtonSuccessivo, ButtonUltimo}) {
        b->setFixedWidth(32);
        navigatore->addWidget(b);
    }
    navigatore->addStretch();
    navigatore->addWidget(LabelRecord);
    navigatore->addWidget(LabelTotale);

    ButtonRicGenerica = Pulsante(this, QStringLiteral("ButtonRicGenerica"), QStringLiteral("&G"));
    ButtonRicSuccessiva = Pulsante(this, QStringLiteral("ButtonRicSuccessiva"), QStringLiteral("&S"));
    ButtonRicGenericaMemo = Pulsante(this, QStringLiteral("ButtonRicGenericaMemo"), QStringLiteral("G+M"));
    ButtonRicSuccessivaMemo = Pulsante(this, QStringLiteral("ButtonRicSuccessivaMemo"), QStringLiteral("S+M"));
    ButtonRicGenericaMemo->setToolTip(QStringLiteral("Ricerca generica anche nei campi memo"));
    ButtonRicSuccessivaMemo->setToolTip(QStringLiteral("Ricerca successiva anche nei campi memo"));
    ButtonQuery = Pulsante(this, QStringLiteral("ButtonQuery"), QStringLiteral("&Query"));
    ButtonCappotta = Pulsante(this, QStringLiteral("ButtonCappotta"), QStringLiteral("Query su &record"));
    ButtonRitorna = Pulsante(this, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonRitorna->setDefault(true);
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    ButtonAggRete = Pulsante(this, QStringLiteral("ButtonAggRete"), QStringLiteral("Aggiorna"));
    ButtonAggRete->hide();
    auto *pulsanti = new QHBoxLayout;
    for (QPushButton *b : {ButtonRicGenerica, ButtonRicSuccessiva, ButtonRicGenericaMemo, ButtonRicSuccessivaMemo,
                           ButtonQuery, ButtonCappotta})
        pulsanti->addWidget(b);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonAggRete);
    pulsanti->addWidget(ButtonRitorna);
    pulsanti->addWidget(ButtonChiudi);

    auto *alto = new QHBoxLayout;
    alto->addLayout(campi, 1);
    alto->addLayout(colonnaMarcatori_);
    // The stretch comes after the configured buttons. A button added later still lands above it,
    // because AggiungiPulsanteRicerca inserts by the count of buttons: with three of them the
    // stretch is at 3, the fourth goes in at 3 and pushes it to 4.
    colonnaRicerche_->addStretch();
    alto->addLayout(colonnaRicerche_);
    auto *v = new QVBoxLayout(this);
    v->addLayout(alto);
    v->addWidget(Griglia, 1);
    v->addLayout(navigatore);
    v->addLayout(pulsanti);

    // The first argument tells a new search from the continuation of the last one, the second
    // whether memo fields are searched too.
    Collega(ButtonRicGenerica, &QPushButton::clicked, this, [this] { RicercaGenerica("INIZIALE", false); });
    Collega(ButtonRicSuccessiva, &QPushButton::clicked, this, [this] { RicercaGenerica("SUCCESSIVA", false); });
    Collega(ButtonRicGenericaMemo, &QPushButton::clicked, this, [this] { RicercaGenerica("INIZIALE", true); });
    Collega(ButtonRicSuccessivaMemo, &QPushButton::clicked, this, [this] { RicercaGenerica("SUCCESSIVA", true); });
    Collega(ButtonQuery, &QPushButton::clicked, this, &TRicercaContabForm::ApriQuery);
    Collega(ButtonCappotta, &QPushButton::clicked, this, &TRicercaContabForm::ApriQuerySuRiga);
    Collega(ButtonAggRete, &QPushButton::clicked, this, &TRicercaContabForm::Aggiorna);
    connect(ButtonRitorna, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ButtonChiudi, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Wraps a cursor move with what the four buttons share: nothing on a closed table, a return to
    // the last or first record when the move runs past an end, then the grid. So Next on the last
    // row stays there.
    auto muovi = [this](auto passo) {
        return [this, passo] {
            if (!Tabella.Aperta())
                return;
            passo();
            if (Tabella.Eof())
                Tabella.Last();
            if (Tabella.Bof())
                Tabella.First();
            SincronizzaGriglia();
        };
    };
    Collega(ButtonPrimo, &QPushButton::clicked, this, muovi([this] { Tabella.First(); }));
    Collega(ButtonPrecedente, &QPushButton::clicked, this, muovi([this] { Tabella.Prior(); }));
    Collega(ButtonSuccessivo, &QPushButton::clicked, this, muovi([this] { Tabella.Next(); }));
    Collega(ButtonUltimo, &QPushButton::clicked, this, muovi([this] { Tabella.Last(); }));
    // the table's cursor follows the row the operator selects
    connect(Griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &attuale) {
                // The comparison with RecNo stops a loop: when SincronizzaGriglia selects the
                // cursor's own row, this handler fires but has nothing to move. It relies on model
                // rows and RecNo both counting from 0.
                if (attuale.isValid() && Tabella.Aperta() && attuale.row() != Tabella.RecNo()) {
                    Tabella.MoveTo(attuale.row());
                    MostraRiga();
                }
            });
    // No marker has the number -1, so the window starts with none shown.
    MostraMarcatore(-1);
    resize(640, 480);
}

TRicercaContabForm::~TRicercaContabForm() = default;

// The marker's number is its position in Marcatori, so the order of the calls decides which number
// MostraMarcatore needs for it. It starts hidden.
QLabel *TRicercaContabForm::AggiungiMarcatore(const QString &nome, const QString &testo)
{
    QLabel *l = Etichetta(this, nome, testo);
    colora(l, Qt::yellow, Qt::black);
    l->hide();
    colonnaMarcatori_->addWidget(l);
    Marcatori.push_back(l);
    return l;
}

// Inserts at the count of buttons so far, which keeps them in order of creation and above the
// stretch; the caller connects the click.
QPushButton *TRicercaContabForm::AggiungiPulsanteRicerca(const QString &nome, const QString &testo)
{
    QPushButton *b = Pulsante(this, nome, testo);
    colonnaRicerche_->insertWidget(int(PulsantiRicerca.size()), b);
    PulsantiRicerca.push_back(b);
    return b;
}

QString TRicercaContabForm::PercorsoTabella() const
{
    return PercorsoParadox(TabX()->GetV(ChiaveContesto::ContabDir), conf_.relativa, conf_.file);
}

// Opens the table on its default index at the first record. On failure the model is reloaded
// before the message, so the grid doesn't keep old rows behind it, and the caller gets false.
bool TRicercaContabForm::ApriTabella()
{
    try {
        Tabella.Apri(PercorsoTabella());
        Tabella.SetIndice();
        Tabella.First();
    } catch (const ParadoxError &) {
        Modello->Ricarica();
        MessageDlg(conf_.erroreApertura, TipoMsg::Error, mbOK, this);
        return false;
    }
    // The grid starts with the table's own field order; OrdinaColonne later rearranges it.
    QStringList colonne;
    for (const CampoParadox &c : Tabella.Campi())
        colonne << c.nome;
    Modello->SetColonne(colonne);
    SincronizzaGriglia();
    return true;
}

// Brings the grid and the fields to the table's cursor; to be called after moving the cursor or
// changing the index.
void TRicercaContabForm::SincronizzaGriglia()
{
    // Read before the reload, which may drop the current cell. No current cell gives -1, raised to
    // 0.
    const int colonna = std::max(Griglia->currentIndex().column(), 0);
    Modello->Ricarica();
    // The column is held within the model: column 4 with three columns left becomes 2.
    if (Tabella.Aperta() && Tabella.RecNo() >= 0 && Tabella.RecNo() < Tabella.RecordCount())
        Griglia->setCurrentIndex(Modello->index(Tabella.RecNo(), std::min(colonna, Modello->columnCount() - 1)));
    // Called directly because the row handler does nothing when the grid's row already equals the
    // cursor.
    MostraRiga();
}

// Fills the fields from the current record, or empties them when the table is closed or the cursor
// is on no record. RigaCambiata runs in both cases, so its code can't count on a row being there.
void TRicercaContabForm::MostraRiga()
{
    const bool riga = Tabella.Aperta() && Tabella.RecNo() >= 0 && Tabella.RecNo() < Tabella.RecordCount();
    for (size_t i = 0; i < CampiRiga.size(); ++i)
        CampiRiga[i]->setText(riga ? Tabella.Testo(conf_.campiMostrati[int(i)]) : QString());
    RigaCambiata();
}

// Shows the marker with this number and hides the others; a number outside the list hides them
// all.
void TRicercaContabForm::MostraMarcatore(int marcatore)
{
    for (size_t i = 0; i < Marcatori.size(); ++i)
        Marcatori[i]->setVisible(int(i) == marcatore);
}

int TRicercaContabForm::MarcatoreVisibile() const
{
    // isHidden looks at the marker's own state. isVisible would also be false while the window
    // itself is not shown, and the active marker would be missed.
    for (size_t i = 0; i < Marcatori.size(); ++i)
        if (!Marcatori[i]->isHidden())
            return int(i);
    return -1;
}

// Moves the given columns to the front and keeps the others behind in their present order,
// matching names without regard to case. From Codice, Descrizione, Conto, asking for Conto gives
// Conto, Codice, Descrizione; asking next for Descrizione gives Descrizione, Conto, Codice, so
// earlier choices still count.
void TRicercaContabForm::OrdinaColonne(const QStringList &primi)
{
    QStringList colonne = primi;
    for (const QString &c : Modello->Colonne())
        if (!colonne.contains(c, Qt::CaseInsensitive))
            colonne << c;
    Modello->SetColonne(colonne);
}

// The common end of the keyed searches. The index comes first, because the range and the key are
// both values of that index; the grid comes last, when cursor and columns are settled. A valid
// intervallo is used as both bounds, limiting the table to that one value.
void TRicercaContabForm::Posiziona(const QString &indice, const QStringList &campi, const QVariantList &chiave,
                                   int marcatore, const QStringList &colonne, const QVariant &intervallo)
{
    if (!Tabella.Aperta())
        return;
    Tabella.SetIndice(indice, campi);
    if (intervallo.isValid())
        Tabella.SetRange({intervallo}, {intervallo});
    Tabella.FindNearest(chiave);
    MostraMarcatore(marcatore);
    OrdinaColonne(colonne);
    SincronizzaGriglia();
}

void TRicercaContabForm::CercaPerChiave(int ricerca)
{
    const RicercaPerChiave &r = conf_.ricerche[size_t(ricerca)];
    // An empty field list stands for the default index, searched by Codice. With an index of
    // several fields only the first is asked for, and the key holds that single value.
    const QString campo = r.campiIndice.isEmpty() ? QStringLiteral("Codice") : r.campiIndice.constFirst();
    // The current row's value is proposed in the prompt; cancelling leaves index and cursor
    // untouched.
    QString valore = Tabella.Aperta() ? Tabella.Testo(campo) : QString();
    if (!InputQuery(r.titolo, r.prompt, valore, this))
        return;
    Posiziona(r.indice, r.campiIndice, {valore}, ricerca, r.colonne);
}

void TRicercaContabForm::RicercaGenerica(const QString &modo, bool conMemo)
{
    if (RicercaDatoGenerico(Griglia, &Tabella, TestoRicerca, LabelTotale, LabelRecord, MemoRicerca, modo,
                            ContatoreRicerca, ColonnaRicerca, conMemo)) {
        // Here the grid leads: the search leaves its result as the grid's current row, and the
        // cursor is moved to it.
        Tabella.MoveTo(Griglia->currentIndex().row());
        MostraRiga();
    }
}

void TRicercaContabForm::ApriQuery()
{
    RichiestaFinestraQuery r;
    r.Tabella = &Tabella;
    r.NomeDitta = TabX()->Ditta();
    r.CartellaBin = TabX()->GetV(ChiaveContesto::BinDir);
    r.CartellaLavoro = TabX()->GetV(ChiaveContesto::TabTempDir);
    r.ConRitorna = true;
    const RispostaFinestraQuery risposta = FinestraQuery()(this, r);
    if (!risposta.Ritorna)
        return;
    if (!risposta.Codice || !Tabella.Aperta()) {
        MessageDlg(conf_.avvisoChiaveMancante, TipoMsg::Warning, mbOK, this);
        return;
    }
    // The index in use is saved, since the code can be looked up only on the default one, and put
    // back after the search so that the grid keeps the operator's order.
    const QString indice = Tabella.Indice();
    const QStringList campi = Tabella.CampiIndice();
    Tabella.SetIndice();
    Tabella.FindNearest({*risposta.Codice});
    Tabella.SetIndice(indice, campi);
    SincronizzaGriglia();
}

// Opens the query window on the current record, selected through a condition on its Codice; a
// closed table gives an empty code. The answer is not used, so nothing here moves the cursor
// afterwards.
void TRicercaContabForm::ApriQuerySuRiga()
{
    RichiestaFinestraQuery r;
    r.Tabella = &Tabella;
    r.NomeDitta = TabX()->Ditta();
    r.CartellaBin = TabX()->GetV(ChiaveContesto::BinDir);
    r.CartellaLavoro = TabX()->GetV(ChiaveContesto::TabTempDir);
    r.Storico = true;
    r.ChiaveStorico1 = 1000;
    r.ChiaveStorico2 = 2;
    r.RigaCondizione = 1;
    r.Condizione = CondizioneCodiceContabile(Tabella.Aperta() ? Tabella.Testo("Codice") : QString());
    r.EseguiAllAttivazione = true;
    r.UnRecordAllaVolta = true;
    r.CartellaTabelle = TabX()->GetV(ChiaveContesto::ContabDir);
    r.Dimensioni = QSize(800, 600);
    r.Centrata = true;
    FinestraQuery()(this, r);
}

// The cursor may have been moved before the window was shown, so the grid is aligned at each show.
void TRicercaContabForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    SincronizzaGriglia();
}

void TRicercaContabForm::Aggiorna()
{
    if (!Tabella.Aperta())
        return;
    // The refresh may change the number of records; if the cursor then falls outside them, the
    // synchronisation empties the fields.
    Tabella.Aggiorna();
    SincronizzaGriglia();
}

} // namespace curavel
