/*
 * Four small dialogs work on a query answer: one edits its sort key and column totals, one adds up
 * a column, one asks for a field and title for a grouped sum, and one builds a year or month
 * extraction expression. The first reads each column's digit code from the engine into its list
 * boxes and writes the codes back only when the user confirms. The second only reads answer
 * values, and the last two never change the engine but leave the user's choices in their widgets
 * and members. A column's position in the list passed to the first two dialogs doubles as its
 * number in the engine, so both must keep the same order.
 */
#include "query/OrdinamentoTotali.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <map>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/KitForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Importo.h"
#include "query/CostruzioneSQL.h"
#include "query/MotoreQuery.h"

namespace curavel {

namespace {

// The parent widget is the owner given to the dialog's constructor.
void centra(QWidget *w) { CentraSulloSchermo(w, w->parentWidget()); }

// The object name is the one the widget can be looked up by through Qt, separately from the member
// that holds the pointer.
QListWidget *lista(QWidget *parent, const QString &nome)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(nome);
    return l;
}

// The selected entry moved to the end of the other list; none selected, nothing moves.
void sposta(QListWidget *da, QListWidget *a)
{
    // A list can have a current item that is not selected, so both conditions are tested before
    // moving.
    QListWidgetItem *i = da->currentItem();
    if (!i || !i->isSelected())
        return;
    a->addItem(da->takeItem(da->row(i))->text());
}

// Texts come back in display order. AggiornaRaggruppa relies on this, because an entry's index in
// the key list becomes its place in the sort key.
QStringList voci(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

} // namespace

// Decides which columns are offered for totals in TOrdETotForm and for adding up in TSommaForm, so
// a type added here shows up in both. TCalcSommaForm has its own list of types.
bool CampoSommabile(int tipo)
{
    return tipo == TipoCampo::Virgola || tipo == TipoCampo::Breve || tipo == TipoCampo::Intero ||
           tipo == TipoCampo::Valuta || tipo == TipoCampo::Decimale;
}

// ---- sort and totals --------------------------------------------------------------

TOrdETotForm::TOrdETotForm(QWidget *owner, const CampiRisposta &campi, TMotoreQuery *motore)
    : QDialog(owner), campi_(campi), motore_(motore)
{
    setObjectName(QStringLiteral("OrdETotForm"));
    setWindowTitle(QStringLiteral("Ordinamento e Totali"));
    auto *g = new QGridLayout(this);
    g->addWidget(Etichetta(this, QStringLiteral("Label1"), QStringLiteral("Chiave di ordinamento:")), 0, 0, 1, 2);
    g->addWidget(Etichetta(this, QStringLiteral("Label2"), QStringLiteral("Campi disponibili:")), 1, 0);
    g->addWidget(Etichetta(this, QStringLiteral("Label3"), QStringLiteral("Chiave:")), 1, 1);
    ListBox1 = lista(this, QStringLiteral("ListBox1"));
    ListBox2 = lista(this, QStringLiteral("ListBox2"));
    g->addWidget(ListBox1, 2, 0);
    g->addWidget(ListBox2, 2, 1);
    g->addWidget(Etichetta(this, QStringLiteral("Label4"), QStringLiteral("Campi con totali alla fine:")), 3, 0, 1, 2);
    g->addWidget(Etichetta(this, QStringLiteral("Label5"), QStringLiteral("Campi numerici:")), 4, 0);
    g->addWidget(Etichetta(this, QStringLiteral("Label6"), QStringLiteral("Campi con totali:")), 4, 1);
    ListBox3 = lista(this, QStringLiteral("ListBox3"));
    ListBox4 = lista(this, QStringLiteral("ListBox4"));
    g->addWidget(ListBox3, 5, 0);
    g->addWidget(ListBox4, 5, 1);
    RadioGroup1 = new TGruppoRadio(QStringLiteral("Criterio di ordinamento:"),
                                   {QStringLiteral("Crescente"), QStringLiteral("Decrescente")}, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    g->addWidget(RadioGroup1, 6, 0, 1, 2);
    auto *pulsanti = new QHBoxLayout;
    ButtonAggiorna = Pulsante(this, QStringLiteral("ButtonAggiorna"), QStringLiteral("&Aggiorna"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonAggiorna);
    pulsanti->addWidget(ButtonChiudi);
    g->addLayout(pulsanti, 7, 0, 1, 2);

    // There is one direction for the whole key, so a single descending column is enough to select
    // the second radio button.
    bool decrescente = false;
    // Being ordered by place, the map puts the key in sequence although columns are scanned in
    // answer order: if column 0 has place 2 and column 1 has place 1, column 1 is listed first.
    std::map<int, QString> chiave; // place -> name
    // The index is used both for campi_ and for the engine's codes, which is why the two must
    // describe the same columns.
    for (size_t c = 0; c < campi_.size(); ++c) {
        const int codice = motore_->Codice(int(c));
        // The direction is the leading digit of a five-digit code, so 10210 is descending at place
        // 2 and 210 is ascending at the same place.
        if (codice > 9999)
            decrescente = true;
        // Place 0 means the column is not in the key. Such a column is offered as available unless
        // it is a Blob or Memo, which cannot be picked for sorting here.
        const int posto = EstraiPosizioneOrdinamento(codice);
        if (posto != 0)
            chiave[posto] = campi_[c].first;
        else if (campi_[c].second != TipoCampo::Blob && campi_[c].second != TipoCampo::Memo)
            ListBox1->addItem(campi_[c].first);
    }
    RadioGroup1->SetItemIndex(decrescente ? 1 : 0);
    for (const auto &[posto, nome] : chiave)
        ListBox2->addItem(nome);
    // The total flag is tested before the type, so a column already marked for a total is listed
    // as such whatever its type. Only unmarked columns have to be summable to appear.
    for (size_t c = 0; c < campi_.size(); ++c) {
        if (EstraiStampaTotale(motore_->Codice(int(c))) == 1)
            ListBox4->addItem(campi_[c].first);
        else if (CampoSommabile(campi_[c].second))
            ListBox3->addItem(campi_[c].first);
    }

    // The handlers take no item and work on the list's current entry instead, so they can also be
    // called directly.
    Collega(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    Collega(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { ListBox2DblClick(); });
    Collega(ListBox3, &QListWidget::itemDoubleClicked, this, [this] { ListBox3DblClick(); });
    Collega(ListBox4, &QListWidget::itemDoubleClicked, this, [this] { ListBox4DblClick(); });
    Collega(ButtonAggiorna, &QPushButton::clicked, this, &TOrdETotForm::ButtonAggiornaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &TOrdETotForm::ButtonChiudiClick);
    adjustSize();
    centra(this);
}

// The limit is checked before the move: with 30 entries in the key another still goes in, with 31
// the warning appears and both lists stay as they are. The warning needs a selected entry, since
// otherwise nothing would move anyway. This also keeps places added here within the two digits the
// code has for them.
void TOrdETotForm::ListBox1DblClick()
{
    if (ListBox1->currentItem() && ListBox1->currentItem()->isSelected() && ListBox2->count() > 30) {
        MessageDlg(MsgTroppiCampiChiave, TipoMsg::Warning, mbOK, this);
        return;
    }
    sposta(ListBox1, ListBox2);
}

// An entry taken out of the key goes to the end of the available fields, and those after it move
// up one place when the codes are next written.
void TOrdETotForm::ListBox2DblClick() { sposta(ListBox2, ListBox1); }
void TOrdETotForm::ListBox3DblClick() { sposta(ListBox3, ListBox4); }
void TOrdETotForm::ListBox4DblClick() { sposta(ListBox4, ListBox3); }

// Works on the code as a string of digits: index 0 is the direction, 1 and 2 the place, 3 the
// total flag. Any later digit is carried over untouched. Starting from 00000, third place,
// descending and with a total gives 10310.
void TOrdETotForm::AggiornaRaggruppa(const QString &nome, const QString &direzione, int campo)
{
    QString cifre = CifreCodice(motore_->Codice(campo));
    // indexOf yields -1 for a name that is not in the key, so adding one gives 0 for "not sorted"
    // and 1 for the first entry.
    const int posto = voci(ListBox2).indexOf(nome) + 1;
    if (posto > 0) {
        cifre[0] = direzione == QLatin1String("DECRESCENTE") ? '1' : '0';
        // The place is padded to two digits, 3 becoming 03, so that the digits after it keep their
        // positions.
        cifre.replace(1, 2, QStringLiteral("%1").arg(posto, 2, 10, QChar('0')));
    } else {
        // The direction is cleared along with the place. A leading 1 left on an unsorted column
        // would keep its code above 9999 and make the dialog open as descending next time.
        cifre.replace(0, 3, QStringLiteral("000"));
    }
    cifre[3] = voci(ListBox4).contains(nome) ? '1' : '0';
    // Leading zeros disappear in the conversion, so 00310 is stored as 310. CifreCodice gives the
    // digits back on the next reading.
    motore_->ImpostaCodice(campo, cifre.toInt());
}

// Every column is rewritten, not just those that were moved, because taking one entry out of the
// key shifts the places of the others. Places are renumbered from 1 without gaps.
void TOrdETotForm::ButtonAggiornaClick()
{
    const QString direzione =
        RadioGroup1->ItemIndex() == 1 ? QStringLiteral("DECRESCENTE") : QStringLiteral("CRESCENTE");
    for (size_t c = 0; c < campi_.size(); ++c)
        AggiornaRaggruppa(campi_[c].first, direzione, int(c));
    Esito = 1;
    done(mrOk);
}

// The moves made in the lists are dropped, as no code has been written yet. Esito gets the same
// value it starts with, so closing the window by other means reads the same.
void TOrdETotForm::ButtonChiudiClick()
{
    Esito = 2;
    done(mrCancel);
}

// ---- sum of a column --------------------------------------------------------------

TSommaForm::TSommaForm(QWidget *owner, const CampiRisposta &campi, TMotoreQuery *motore)
    : QDialog(owner), campi_(campi), motore_(motore)
{
    setObjectName(QStringLiteral("SommaForm"));
    setWindowTitle(QStringLiteral("Calcolo somma"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(Etichetta(this, QStringLiteral("Label1"), QStringLiteral("Selezionare il campo da sommare:")));
    EditCampi = new QComboBox(this);
    EditCampi->setObjectName(QStringLiteral("EditCampi"));
    l->addWidget(EditCampi);
    auto *r = new QHBoxLayout;
    SpeedButton1 = Pulsante(this, QStringLiteral("SpeedButton1"), QStringLiteral("&Calcola somma"));
    BitBtn1 = Pulsante(this, QStringLiteral("BitBtn1"), QStringLiteral("OK"));
    r->addWidget(SpeedButton1);
    r->addStretch();
    r->addWidget(BitBtn1);
    l->addLayout(r);
    // Only summable columns enter the combo, so its index is not the column number: with a text
    // column followed by an integer one, combo index 0 stands for column 1.
    for (const auto &[nome, tipo] : campi_)
        if (CampoSommabile(tipo))
            EditCampi->addItem(nome);
    // an answer without numbers has nothing to add up
    SpeedButton1->setEnabled(EditCampi->count() > 0);
    Collega(SpeedButton1, &QPushButton::clicked, this, &TSommaForm::SpeedButton1Click);
    Collega(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
    adjustSize();
    centra(this);
}

void TSommaForm::SpeedButton1Click()
{
    // The chosen name is turned back into a column number through campi_. It stays at -1 when
    // nothing matches, for instance with an empty combo, and the method then does nothing.
    int colonna = -1;
    for (size_t c = 0; c < campi_.size(); ++c)
        if (campi_[c].first == EditCampi->currentText())
            colonna = int(c);
    if (colonna < 0)
        return;
    // amounts add up exactly
    Importo somma;
    const int n = motore_->ContaRisposta();
    for (int r = 0; r < n; ++r) {
        const QVariant v = motore_->ValoreRisposta(r, colonna);
        // A value that cannot be turned into an amount contributes a default Importo, so one such
        // row does not stop the sum.
        somma += Importo::DaValore(v).value_or(Importo());
    }
    // A total of zero is shown as an empty message, not as a number.
    MessageDlg(somma.Zero() ? QString() : somma.FormattaMigliaia(2), TipoMsg::Information, mbOK, this);
}

// ---- sum with the current grouping -------------------------------------------------

TCalcSommaForm::TCalcSommaForm(QWidget *owner, const QString &tabella, TIBFQuerForm *motore) : QDialog(owner)
{
    setObjectName(QStringLiteral("CalcSommaForm"));
    setWindowTitle(QStringLiteral("Inserimento somma"));
    auto *g = new QGridLayout(this);
    ComboCampo = new QComboBox(this);
    ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    EditSomma = Campo(this, QStringLiteral("EditSomma"));
    // A title is proposed from the start, so the user only has to choose the field before
    // confirming.
    EditSomma->setText(QStringLiteral("Tot"));
    ButtonCampo =
        PulsanteDidascalia(this, QStringLiteral("ButtonCampo"), QStringLiteral("Campo Da Sommare"), ComboCampo);
    ButtonSomma = PulsanteDidascalia(this, QStringLiteral("ButtonSomma"), QStringLiteral("Titolo Somma"), EditSomma);
    g->addWidget(ButtonCampo, 0, 0);
    g->addWidget(ComboCampo, 0, 1);
    g->addWidget(ButtonSomma, 1, 0);
    g->addWidget(EditSomma, 1, 1);
    Label1 = Etichetta(this, QStringLiteral("Label1"),
                       QStringLiteral("Il raggruppamento corrente è legato \r\nal numero di campi evidenziati.\r\n"
                                      "Otteremo una somma per ogni linea \r\ndi raggruppamento. Più sono e più \r\n"
                                      "variano i valori dei campi evidenziati \r\npiù linee di raggruppamento \r\n"
                                      "saranno presenti nella rispota \r\ndella query"));
    g->addWidget(Label1, 2, 0, 1, 2);
    auto *r = new QHBoxLayout;
    ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("Ok"));
    ButtonCancel = Pulsante(this, QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));
    r->addStretch();
    r->addWidget(ButtonOk);
    r->addWidget(ButtonCancel);
    g->addLayout(r, 3, 0, 1, 2);
    // the numeric columns, from the archive's description of the table
    QStringList nomi;
    // Without an engine the combo stays empty, and ButtonOkClick then never accepts the dialog.
    // The types differ from those of CampoSommabile: Lungo is taken and Valuta is left out, so the
    // two tests are not interchangeable.
    if (motore)
        for (const auto &[nome, tipo] : motore->CampiTabella(tabella))
            if (tipo == TipoCampo::Breve || tipo == TipoCampo::Intero || tipo == TipoCampo::Virgola ||
                tipo == TipoCampo::Decimale || tipo == TipoCampo::Lungo)
                nomi << nome;
    // Names are listed alphabetically, not in table order, so the combo index says nothing about a
    // column's position.
    nomi.sort();
    ComboCampo->addItems(nomi);
    Collega(ButtonOk, &QPushButton::clicked, this, &TCalcSommaForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    adjustSize();
    centra(this);
}

// With the field or the title missing the click has no effect and the dialog stays open. After
// mrOk both texts are therefore known to be filled, and can be read from ComboCampo and EditSomma.
void TCalcSommaForm::ButtonOkClick()
{
    if (!ComboCampo->currentText().isEmpty() && !EditSomma->text().isEmpty())
        done(mrOk);
}

// ---- years and months ---------------------------------------------------------------

TRaggMesiForm::TRaggMesiForm(QWidget *owner, const QStringList &nomi) : QDialog(owner)
{
    setObjectName(QStringLiteral("RaggMesiForm"));
    setWindowTitle(QStringLiteral("Estrazione anni e mesi"));
    auto *g = new QGridLayout(this);
    EditNomiCampi = new QComboBox(this);
    EditNomiCampi->setObjectName(QStringLiteral("EditNomiCampi"));
    ButtonAggiungiCampo = PulsanteDidascalia(this, QStringLiteral("ButtonAggiungiCampo"),
                                             QStringLiteral("Selezione campo data"), EditNomiCampi);
    g->addWidget(ButtonAggiungiCampo, 0, 0);
    g->addWidget(EditNomiCampi, 0, 1);
    RadioGroup1 = new TGruppoRadio(QStringLiteral("Dato da estrarre:"),
                                   {QStringLiteral("Anno"), QStringLiteral("Mese")}, this, 1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // Starts with neither choice made, which OKBtnClick relies on to insist on an explicit one.
    RadioGroup1->SetItemIndex(-1);
    g->addWidget(RadioGroup1, 1, 0, 1, 2);
    g->addWidget(Etichetta(this, QStringLiteral("Label1"), QStringLiteral("Nome campo di risposta:")), 2, 0);
    EditNomeCampoRisposta = Campo(this, QStringLiteral("EditNomeCampoRisposta"));
    g->addWidget(EditNomeCampoRisposta, 2, 1);
    auto *r = new QHBoxLayout;
    OKBtn = Pulsante(this, QStringLiteral("OKBtn"), QStringLiteral("OK"));
    CancelBtn = Pulsante(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"));
    r->addStretch();
    r->addWidget(OKBtn);
    r->addWidget(CancelBtn);
    g->addLayout(r, 3, 0, 1, 2);
    FinestraFissa(this, true);
    EditNomiCampi->addItems(nomi);
    if (!nomi.isEmpty())
        EditNomiCampi->setCurrentIndex(0);
    // Connected after the index has been reset, so setting up the group cannot reach the handler.
    connect(RadioGroup1, &TGruppoRadio::Scelta, this, &TRaggMesiForm::RadioGroup1Click);
    Collega(OKBtn, &QPushButton::clicked, this, &TRaggMesiForm::OKBtnClick);
    // Espressione is left alone here, so it is meaningful only when Esito is 1.
    Collega(CancelBtn, &QPushButton::clicked, this, [this] {
        Esito = 2;
        done(mrCancel);
    });
}

// Centring happens each time the window is shown, where the other dialogs do it once in their
// constructors. The focus goes to OK after the base class has handled the event.
void TRaggMesiForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centra(this);
    OKBtn->setFocus();
}

// Proposes a column name matching the choice, but only while the field is empty, so a name the
// user typed is never overwritten. A negative index means no choice and proposes nothing.
void TRaggMesiForm::RadioGroup1Click(int indice)
{
    if (EditNomeCampoRisposta->text().isEmpty() && indice >= 0)
        EditNomeCampoRisposta->setText(indice == 0 ? QStringLiteral("Anno") : QStringLiteral("Mese"));
}

// The checks run in the order the user fills the window, and the first one that fails shows its
// message and leaves the dialog open with Esito and Espressione unchanged.
void TRaggMesiForm::OKBtnClick()
{
    const QString campo = EditNomiCampi->currentText();
    const int scelta = RadioGroup1->ItemIndex();
    const QString nome = EditNomeCampoRisposta->text();
    if (campo.isEmpty()) {
        MessageDlg(QStringLiteral("Selezionare un campo data!"), TipoMsg::Warning, mbOK, this);
        return;
    }
    if (scelta < 0) {
        MessageDlg(QStringLiteral("Selezionare il dato da estrarre!"), TipoMsg::Warning, mbOK, this);
        return;
    }
    if (nome.isEmpty()) {
        MessageDlg(QStringLiteral("Impostare il nome del campo di risposta!"), TipoMsg::Warning, mbOK, this);
        return;
    }
    // Builds a select-list item with its alias: field DATA, second choice and name Mese give
    // "(EXTRACT (MONTH from DATA)) AS Mese". Nothing is run here; the text is left in Espressione.
    Espressione = QStringLiteral("(EXTRACT (") + (scelta == 0 ? QStringLiteral("YEAR") : QStringLiteral("MONTH")) +
                  QStringLiteral(" from ") + campo + QStringLiteral(")) AS ") + nome;
    Esito = 1;
    done(mrOk);
}

} // namespace curavel
