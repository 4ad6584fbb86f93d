/*
 * Builds a modal dialog that turns a query's answer into a chart. The user picks an x field, a y
 * field and perhaps extra value fields, and that choice decides which of the two chart-kind groups
 * is active. ButtonVisualizzaClick drives the rest in a fixed order: it checks the choices,
 * prepares the work table, fills it along with righe_, builds the formula texts in formule_, then
 * draws. The drawing reads righe_ and formule_ rather than the table, so both have to be filled
 * before mostraGrafico runs. The work table is dropped when the dialog is destroyed, and
 * InstallaStrumentiReport hooks the dialog into the query window.
 */
#include "query/GraficoForm.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/Desktop.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "platform/Dialoghi.h"
#include "platform/Paradox.h"
#include "query/CostruzioneSQL.h"
#include "query/MotoreQuery.h"
#include "query/ProgettoRisposta.h"
#include "query/QueryForm.h"
#include "query/StampaListe.h"

namespace curavel {

namespace {

// The position of a label here is the index ModelloScelto uses in ModelliXY, so both lists must
// keep the same length and order. VociXYZ and ModelliXYZ are tied in the same way: "In pila" is
// item 2 and leads to QGr13P.RPT or QGr13VP.RPT.
const QStringList VociXY = {"Normale", "Normale 3D", "A linee", "A barre", "A torta"};
const QStringList VociXYZ = {"Normale",
                             "Normale 3D",
                             "In pila",
                             "In pila 3D",
                             "Percentuali",
                             "Percentuali 3D",
                             "A linee",
                             "Area",
                             "A barre 3D",
                             "A torta con torte a dim. fissa",
                             "A torta con torte a dim. proporz."};

// Templates by kind: horizontal, vertical.
const std::pair<const char *, const char *> ModelliXY[] = {{"QGr01N.RPT", "QGr01VN.RPT"},
                                                           {"QGr02N3.RPT", "QGr02VN3.RPT"},
                                                           {"QGr03L.RPT", "QGr03VL.RPT"},
                                                           {"QGr04B3.RPT", "QGr04B3.RPT"},
                                                           {"QGr05T.RPT", "QGr05T.RPT"}};
// Where both names of a pair are equal, as for the pies, the orientation makes no difference to
// the template that is read.
const std::pair<const char *, const char *> ModelliXYZ[] = {
    {"QGr11N.RPT", "QGr11VN.RPT"},   {"QGr12N3.RPT", "QGr12VN3.RPT"}, {"QGr13P.RPT", "QGr13VP.RPT"},
    {"QGr14P3.RPT", "QGr14VP3.RPT"}, {"QGr15P.RPT", "QGr15VP.RPT"},   {"QGr16P3.RPT", "QGr16VP3.RPT"},
    {"QGr17L.RPT", "QGr17VL.RPT"},   {"QGr18A.RPT", "QGr18VA.RPT"},   {"QGr19B.RPT", "QGr19B.RPT"},
    {"QGr20TF.RPT", "QGr20TF.RPT"},  {"QGr21TP.RPT", "QGr21TP.RPT"}};

// The x field only labels the categories, so text, dates and times are accepted here on top of the
// numeric kinds that perValori admits.
bool perAsseX(int t)
{
    return t == TipoCampo::Testo || t == TipoCampo::Data || t == TipoCampo::Ora || t == TipoCampo::DataOra ||
           t == TipoCampo::Intero || t == TipoCampo::Lungo || t == TipoCampo::Virgola || t == TipoCampo::Breve ||
           t == TipoCampo::Valuta || t == TipoCampo::Decimale;
}

// Amounts of the main archive are decimal columns: they count as currency.
bool perValori(int t)
{
    return t == TipoCampo::Intero || t == TipoCampo::Lungo || t == TipoCampo::Virgola || t == TipoCampo::Breve ||
           t == TipoCampo::Valuta || t == TipoCampo::Decimale;
}

// A formula's text: a quoted literal, its apostrophes doubled so that a title
// like "Visite dell'anno" stays one literal, within the formula's 128
// characters: the text is cut, never the closing quote nor half of a pair.
QString letterale(const QString &testo)
{
    QString r = QStringLiteral("'");
    for (const QChar c : testo) {
        const int serve = c == QLatin1Char('\'') ? 2 : 1;
        // Room is kept for the closing quote before a character is added. With 126 characters in
        // r, a plain letter still fits (126 + 1 + 1 = 128), while an apostrophe needs its pair
        // (126 + 2 + 1 = 129) and ends the text there.
        if (r.size() + serve + 1 > 128)
            break;
        r += c;
        if (serve == 2)
            r += c;
    }
    return r + QLatin1Char('\'');
}

} // namespace

// Creates the widgets, lays them out, connects the signals and last fills the x list from the
// answer. risposta is kept as a plain pointer and read again at each field change and each chart,
// so the query window has to outlive this dialog. Both folder paths are joined to names without
// adding a separator, so they must end with one.
TGraficoForm::TGraficoForm(QWidget *owner, const QString &ditta, const QString &cartellaBin,
                           const QString &cartellaLavoro, TQueryForm *risposta)
    : QDialog(owner), ditta_(ditta), bin_(cartellaBin), lavoro_(cartellaLavoro), risposta_(risposta)
{
    setObjectName(QStringLiteral("GraficoForm"));
    setWindowTitle(QStringLiteral("Elaborazione grafici"));
    auto etichetta = [this](const QString &t) { return new QLabel(t, this); };
    EditDescrizione1 = new QComboBox(this);
    EditDescrizione1->setObjectName(QStringLiteral("EditDescrizione1"));
    EditValore = new QComboBox(this);
    EditValore->setObjectName(QStringLiteral("EditValore"));
    auto bottone = [this](const QString &nome, const QString &testo) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(nome);
        return b;
    };
    ButtonCampiValoriAggiuntivi =
        bottone(QStringLiteral("ButtonCampiValoriAggiuntivi"), QStringLiteral("&Campi valori aggiunti"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // as tall as the two fields beside it
    ListBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    // With MultiSelection each click toggles one row without clearing the others, so several value
    // fields can be marked before ButtonOKClick collects them.
    ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
    ListBox2->setMinimumHeight(200);
    auto edit = [this](const QString &nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(nome);
        return e;
    };
    ButtonTitolo = bottone(QStringLiteral("ButtonTitolo"), QStringLiteral("&Titolo grafico"));
    EditTitolo = edit(QStringLiteral("EditTitolo"));
    ButtonDescrAsseX = bottone(QStringLiteral("ButtonDescrAsseX"), QStringLiteral("Descrizione asse &x"));
    EditDescrAsseX = edit(QStringLiteral("EditDescrAsseX"));
    ButtonDescrAsseY = bottone(QStringLiteral("ButtonDescrAsseY"), QStringLiteral("Descrizione asse &y"));
    EditDescrAsseY = edit(QStringLiteral("EditDescrAsseY"));
    ButtonDescrAsseZ = bottone(QStringLiteral("ButtonDescrAsseZ"), QStringLiteral("Descrizione asse &z"));
    EditDescrAsseZ = edit(QStringLiteral("EditDescrAsseZ"));
    // These four buttons do nothing but move the focus to the field beside them. Their & letters
    // thereby give the text fields a keyboard shortcut.
    connect(ButtonTitolo, &QPushButton::clicked, EditTitolo, [this] { EditTitolo->setFocus(); });
    connect(ButtonDescrAsseX, &QPushButton::clicked, this, [this] { EditDescrAsseX->setFocus(); });
    connect(ButtonDescrAsseY, &QPushButton::clicked, this, [this] { EditDescrAsseY->setFocus(); });
    connect(ButtonDescrAsseZ, &QPushButton::clicked, this, [this] { EditDescrAsseZ->setFocus(); });

    // one item a row: the kinds' names are read whole
    RadioGroup1 = new TGruppoRadio(QStringLiteral("Tipo grafico (valori x/y)"), VociXY, this, 1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup2 = new TGruppoRadio(QStringLiteral("Tipo grafico (valori x/y/z)"), VociXYZ, this, 1);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    // The x/y/z kinds need at least one extra value field, so this group stays disabled until
    // ButtonOKClick finds a selection.
    RadioGroup2->setEnabled(false);
    RadioGroup3 = new TGruppoRadio(QStringLiteral("Orientamento"), {"Orizzontale", "Verticale"}, this, 1);
    RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
    RadioGroup3->SetItemIndex(0);
    RadioGroup4 = new TGruppoRadio(QStringLiteral("Ordinamento"), {"Ordina", "Originale"}, this, 1);
    RadioGroup4->setObjectName(QStringLiteral("RadioGroup4"));
    RadioGroup4->SetItemIndex(0);
    ButtonVisualizza = bottone(QStringLiteral("ButtonVisualizza"), QStringLiteral("&Visualizza"));
    ButtonChiudi = bottone(QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    ButtonOK = bottone(QStringLiteral("ButtonOK"), QStringLiteral("OK"));
    ButtonCancel = bottone(QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));

    // the fields on the left, the extra value fields on the right; the list to
    // choose them from opens below the fields with its OK and Cancel beside it
    auto *campi = new QGridLayout;
    campi->addWidget(etichetta(QStringLiteral("Campo descrizione asse x:")), 0, 0);
    campi->addWidget(EditDescrizione1, 1, 0);
    campi->addWidget(etichetta(QStringLiteral("Campo valori asse y:")), 2, 0);
    campi->addWidget(EditValore, 3, 0);
    campi->addWidget(ListBox2, 4, 0);
    campi->addWidget(ButtonCampiValoriAggiuntivi, 0, 1);
    campi->addWidget(ListBox1, 1, 1, 3, 1);
    auto *okCancel = new QHBoxLayout;
    okCancel->addWidget(ButtonOK);
    okCancel->addWidget(ButtonCancel);
    okCancel->addStretch();
    // The OK and Cancel pair shares grid row 4 with ListBox2, and all three are shown and hidden
    // together, so the row takes no room in the normal state.
    campi->addLayout(okCancel, 4, 1, Qt::AlignBottom);
    campi->setColumnStretch(0, 1);
    campi->setColumnStretch(1, 1);
    auto *testi = new QGridLayout;
    const std::pair<QPushButton *, QLineEdit *> righe[] = {{ButtonTitolo, EditTitolo},
                                                           {ButtonDescrAsseX, EditDescrAsseX},
                                                           {ButtonDescrAsseY, EditDescrAsseY},
                                                           {ButtonDescrAsseZ, EditDescrAsseZ}};
    for (int i = 0; i < 4; ++i) {
        testi->addWidget(righe[i].first, i, 0);
        testi->addWidget(righe[i].second, i, 1);
    }
    auto *comandi = new QVBoxLayout;
    comandi->addWidget(RadioGroup3);
    comandi->addWidget(RadioGroup4);
    comandi->addWidget(ButtonVisualizza);
    comandi->addWidget(ButtonChiudi);
    comandi->addStretch();
    auto *tipi = new QHBoxLayout;
    tipi->addWidget(RadioGroup1, 0, Qt::AlignTop);
    tipi->addWidget(RadioGroup2, 0, Qt::AlignTop);
    tipi->addLayout(comandi);
    auto *l = new QVBoxLayout(this);
    l->addLayout(campi);
    l->addLayout(testi);
    l->addLayout(tipi);
    l->addStretch();
    // These are the widgets hidden while the extra value fields are being chosen. The array in the
    // class holds exactly 12 pointers, so adding a widget here means enlarging it too. RadioGroup3
    // and RadioGroup4 are not in the list and are switched by hand in both SettaForm methods.
    QWidget *normali[] = {ButtonTitolo,     EditTitolo,     ButtonDescrAsseX, EditDescrAsseX,
                          ButtonDescrAsseY, EditDescrAsseY, ButtonDescrAsseZ, EditDescrAsseZ,
                          ButtonVisualizza, ButtonChiudi,   RadioGroup1,      RadioGroup2};
    std::copy(std::begin(normali), std::end(normali), controlliNormali_);

    connect(EditDescrizione1, &QComboBox::currentTextChanged, this, [this] { EditDescrizione1Change(); });
    connect(EditValore, &QComboBox::currentTextChanged, this, [this] { EditValoreChange(); });
    connect(ButtonCampiValoriAggiuntivi, &QPushButton::clicked, this, [this] { ButtonCampiValoriAggiuntiviClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    connect(ButtonVisualizza, &QPushButton::clicked, this, [this] { ButtonVisualizzaClick(); });
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::reject);

    // This must come after controlliNormali_ has been filled, since it calls show() through each
    // of its pointers.
    SettaFormOriginaria();
    // the x list: the answer's fields of the kinds a chart can describe
    const QSignalBlocker blocco(EditDescrizione1);
    TMotoreQuery *m = risposta_->Motore();
    const QStringList nomi = m->NomiCampiRisposta();
    for (int i = 0; i < nomi.size(); ++i)
        if (perAsseX(m->TipoCampoRisposta(i)))
            EditDescrizione1->addItem(nomi[i]);
    // Starting with no current item leaves currentText() empty, which is what the checks in the
    // button handlers take as "not chosen yet".
    EditDescrizione1->setCurrentIndex(-1);
    EditValore->setCurrentIndex(-1);
    // Sizing comes after SettaFormOriginaria has hidden the selection widgets, and centring comes
    // after sizing because it depends on the final size.
    adjustSize();
    CentraSulloSchermo(this, parentWidget());
}

TGraficoForm::~TGraficoForm()
{
    // preparata_ is set once creaTabGrafTmp has succeeded, so a dialog closed without drawing a
    // chart does not try to delete a table it never prepared.
    if (preparata_)
        EliminaTabella(graftmp_, QStringLiteral("GRAFTMP.DB"));
}

// Rebuilds the list of value fields for the new x field: the numeric fields of the answer without
// the x field itself. The previous y choice is lost, and both axis texts are overwritten, even if
// the user had typed their own.
void TGraficoForm::EditDescrizione1Change()
{
    TMotoreQuery *m = risposta_->Motore();
    const QStringList nomi = m->NomiCampiRisposta();
    {
        // Clearing and refilling would otherwise fire EditValoreChange for passing values. The
        // code after this block does that update once, when the list is complete.
        const QSignalBlocker blocco(EditValore);
        EditValore->clear();
        for (int i = 0; i < nomi.size(); ++i)
            if (perValori(m->TipoCampoRisposta(i)) && nomi[i] != EditDescrizione1->currentText())
                EditValore->addItem(nomi[i]);
        EditValore->setCurrentIndex(-1);
    }
    // Extra fields were chosen against the old x and y pair, so they are dropped and the dialog
    // goes back to the x/y kinds. RadioGroup1 may still have no item selected after ButtonOKClick
    // cleared it; ButtonVisualizzaClick then asks for one.
    if (ListBox1->count() > 0) {
        ListBox1->clear();
        RadioGroup1->setEnabled(true);
        RadioGroup2->setEnabled(false);
    }
    EditDescrAsseX->setText(EditDescrizione1->currentText());
    EditDescrAsseY->setText(EditValore->currentText());
}

// Copies the new y field into the axis text and discards the extra value fields, because the new y
// could be among them and would then be charted twice.
void TGraficoForm::EditValoreChange()
{
    EditDescrAsseY->setText(EditValore->currentText());
    if (ListBox1->count() > 0) {
        ListBox1->clear();
        RadioGroup1->setEnabled(true);
        RadioGroup2->setEnabled(false);
    }
}

void TGraficoForm::ButtonCampiValoriAggiuntiviClick()
{
    if (EditDescrizione1->currentText().isEmpty() || EditValore->currentText().isEmpty()) {
        MessageDlg(MsgCampiXY, TipoMsg::Warning, mbOK, this);
        return;
    }
    SettaFormCampiValoriAggiuntivi();
}

// Turns the dialog into the selection state, with ListBox2 offering the candidates. ButtonOKClick
// and ButtonCancelClick both lead back through SettaFormOriginaria, which undoes each switch made
// here.
void TGraficoForm::SettaFormCampiValoriAggiuntivi()
{
    for (QWidget *w : controlliNormali_)
        w->hide();
    RadioGroup3->hide();
    RadioGroup4->hide();
    ButtonOK->show();
    ButtonCancel->show();
    ListBox2->clear();
    for (int i = 0; i < EditValore->count(); ++i)
        if (EditValore->itemText(i) != EditValore->currentText())
            ListBox2->addItem(EditValore->itemText(i));
    ListBox2->show();
    ListBox1->setEnabled(true);
    // The candidates were listed for the current y field, so that field is locked until the
    // selection is closed.
    EditValore->setEnabled(false);
}

void TGraficoForm::SettaFormOriginaria()
{
    for (QWidget *w : controlliNormali_)
        w->show();
    RadioGroup3->show();
    RadioGroup4->show();
    ButtonOK->hide();
    ButtonCancel->hide();
    ListBox2->hide();
    ListBox1->setEnabled(false);
    EditValore->setEnabled(true);
}

// Replaces the extra value fields with the rows marked in ListBox2. Confirming with nothing marked
// therefore removes earlier extras and brings back the x/y kinds. The group that is switched off
// also loses its selected item, so one kind at most remains chosen.
void TGraficoForm::ButtonOKClick()
{
    ListBox1->clear();
    for (int i = 0; i < ListBox2->count(); ++i)
        if (ListBox2->item(i)->isSelected())
            ListBox1->addItem(ListBox2->item(i)->text());
    SettaFormOriginaria();
    if (ListBox1->count() > 0) {
        RadioGroup1->SetItemIndex(-1);
        RadioGroup1->setEnabled(false);
        RadioGroup2->setEnabled(true);
    } else {
        RadioGroup1->setEnabled(true);
        RadioGroup2->SetItemIndex(-1);
        RadioGroup2->setEnabled(false);
    }
}

// ListBox1 is left untouched, so extra fields confirmed earlier stay in force. Marks made in
// ListBox2 are lost, as the list is rebuilt at the next opening.
void TGraficoForm::ButtonCancelClick() { SettaFormOriginaria(); }

// Only an enabled group counts, so a selection left in a disabled one is ignored. For example,
// "Area" (item 7) with "Verticale" gives QGr18VA.RPT. The result is empty when no kind is selected
// in an enabled group.
QString TGraficoForm::ModelloScelto() const
{
    const bool verticale = RadioGroup3->ItemIndex() == 1;
    QString m;
    if (RadioGroup1->isEnabled() && RadioGroup1->ItemIndex() >= 0)
        m = QString::fromLatin1(verticale ? ModelliXY[RadioGroup1->ItemIndex()].second
                                          : ModelliXY[RadioGroup1->ItemIndex()].first);
    if (RadioGroup2->isEnabled() && RadioGroup2->ItemIndex() >= 0)
        m = QString::fromLatin1(verticale ? ModelliXYZ[RadioGroup2->ItemIndex()].second
                                          : ModelliXYZ[RadioGroup2->ItemIndex()].first);
    return m;
}

// Prepares an empty GRAFTMP for the next chart. On a Paradox error the user sees the message and
// false is returned, which makes ButtonVisualizzaClick stop before anything is filled or drawn.
bool TGraficoForm::creaTabGrafTmp()
{
    graftmp_.Tabella.Chiudi();
    graftmp_.Cartella = lavoro_ + "QUERY/RISPTMP/GRAFTMP";
    graftmp_.Nome = QStringLiteral("GRAFTMP.DB");
    try {
        if (StatoTabella(graftmp_) != StatoEsisteLibera && !graftmp_.Tabella.Aperta()) {
            QDir().mkpath(graftmp_.Cartella);
            TabellaParadox::Crea(graftmp_.Percorso(),
                                 {{QStringLiteral("Descrizione1"), TipoCampoParadox::Alfa, 20},
                                  {QStringLiteral("Descrizione2"), TipoCampoParadox::Alfa, 20},
                                  {QStringLiteral("Valore"), TipoCampoParadox::Numero, 0}},
                                 0);
            graftmp_.Tabella.Apri(graftmp_.Percorso(), TabellaParadox::Apertura::Esclusiva);
        }
        graftmp_.Tabella.Svuota();
    } catch (const ParadoxError &e) {
        MessageDlg(QString::fromUtf8(e.what()), TipoMsg::Error, mbOK, this);
        return false;
    }
    preparata_ = true;
    return true;
}

// Builds righe_ one value field after another, each with all the records, then copies the rows to
// the table. With 3 records and 2 value fields there are 6 rows, the first 3 belonging to
// EditValore. mostraGrafico takes its series order from this.
void TGraficoForm::riempiTabGrafTmp()
{
    righe_.clear();
    TMotoreQuery *m = risposta_->Motore();
    const int n = m->ContaRisposta();
    const int x = risposta_->IndiceCampoRisposta(EditDescrizione1->currentText());
    QStringList valori{EditValore->currentText()};
    for (int i = 0; i < ListBox1->count(); ++i)
        valori << ListBox1->item(i)->text();
    const bool originale = RadioGroup4->ItemIndex() == 1;
    // The record number is padded to a common width: 2 digits up to 99 records, 3 from 100 to 999,
    // 4 from 1000. With 120 records the seventh label starts with "007.".
    const int cifre = n < 100 ? 2 : n < 1000 ? 3 : 4;
    for (const QString &campo : valori) {
        const int y = risposta_->IndiceCampoRisposta(campo);
        for (int r = 0; r < n; ++r) {
            QString testo = TModelloQuery::Testo(m->ValoreRisposta(r, x));
            // In the original order each label gets its record number, which keeps records with
            // equal text apart. Without the number, mostraGrafico merges equal labels into one
            // category and sums their values. The prefix uses up part of the 20 characters.
            if (originale)
                testo = QStringLiteral("%1.").arg(r + 1, cifre, 10, QChar('0')) + testo;
            righe_.push_back({testo.left(20), campo.left(20), m->ValoreRisposta(r, y).toDouble()});
        }
    }
    try {
        TabellaParadox::SessioneScrittura s(graftmp_.Tabella);
        for (const RigaGrafico &r : righe_) {
            graftmp_.Tabella.Append();
            graftmp_.Tabella.SetValore(QStringLiteral("Descrizione1"), r.Descrizione1);
            graftmp_.Tabella.SetValore(QStringLiteral("Descrizione2"), r.Descrizione2);
            graftmp_.Tabella.SetValore(QStringLiteral("Valore"), r.Valore);
            graftmp_.Tabella.Post();
        }
        // Conferma is reached only when each row has been posted. An error on the way skips it and
        // shows the message, while righe_ stays filled and the chart is still drawn from it.
        s.Conferma();
    } catch (const ParadoxError &e) {
        MessageDlg(QString::fromUtf8(e.what()), TipoMsg::Error, mbOK, this);
    }
}

// Runs the whole chain for one chart. The choices are checked first, so an incomplete form leaves
// the work table and the previous chart's rows as they were.
void TGraficoForm::ButtonVisualizzaClick()
{
    if (EditDescrizione1->currentText().isEmpty() || EditValore->currentText().isEmpty()) {
        MessageDlg(MsgDatiGraficoInsufficienti, TipoMsg::Warning, mbOK, this);
        return;
    }
    // RadioGroup1 being enabled means an x/y chart, otherwise RadioGroup2 decides. The active
    // group must have an item selected, or ModelloScelto would return an empty name.
    if ((RadioGroup1->isEnabled() && RadioGroup1->ItemIndex() < 0) ||
        (!RadioGroup1->isEnabled() && RadioGroup2->isEnabled() && RadioGroup2->ItemIndex() < 0)) {
        MessageDlg(MsgTipoGrafico, TipoMsg::Warning, mbOK, this);
        return;
    }
    if (!creaTabGrafTmp())
        return;
    riempiTabGrafTmp();
    graftmp_.Tabella.Chiudi();
    const QString titolo = EditTitolo->text();
    // The order matters: mostraGrafico reads title, x, y and z by the positions 0 to 3. An empty
    // axis text becomes a quoted blank, which testoFormula later trims to nothing.
    formule_ = {
        titolo.isEmpty() ? QStringLiteral("'Senza titolo '") : letterale(titolo),
        EditDescrAsseX->text().isEmpty() ? QStringLiteral("' '") : letterale("Asse X: " + EditDescrAsseX->text()),
        EditDescrAsseY->text().isEmpty() ? QStringLiteral("' '") : letterale("Asse Y: " + EditDescrAsseY->text()),
        EditDescrAsseZ->text().isEmpty() ? QStringLiteral("' '") : letterale("Asse Z: " + EditDescrAsseZ->text())};
    mostraGrafico(ModelloScelto());
}

namespace {

// The literal of a formula back as text.
QString testoFormula(const QString &f)
{
    QString t = f.mid(1, f.size() - 2);
    return t.replace(QLatin1String("''"), QLatin1String("'")).trimmed();
}

} // namespace

void TGraficoForm::mostraGrafico(const QString &modello)
{
    // the template: "GRAFICO|shape" in a project of the report folder
    // the report folder as the installation spells it
    QString cartella = bin_ + "report/";
    // The capitalised folder is used only when the lower-case one is absent, which matters on file
    // systems that tell the two apart.
    if (!QDir(cartella).exists() && QDir(bin_ + "Report/").exists())
        cartella = bin_ + "Report/";
    QFile f(FileSenzaMaiuscole(cartella + modello));
    QString forma;
    // If several lines start with GRAFICO| the last one wins. The shape is the text up to the next
    // bar, put in upper case for the comparisons below. A file that can't be opened, one without
    // such a line and one with a blank shape all leave forma empty and end in the same message.
    if (f.open(QIODevice::ReadOnly))
        for (const QString &riga : QString::fromUtf8(f.readAll()).split('\n'))
            if (riga.trimmed().startsWith(QLatin1String("GRAFICO|")))
                forma = riga.trimmed().section('|', 1, 1).toUpper();
    if (forma.isEmpty()) {
        MessageDlg(MsgBinCrw, TipoMsg::Warning, mbOK, this);
        return;
    }
    const bool verticale = RadioGroup3->ItemIndex() == 1;
    // categories and series in GRAFTMP's order
    QStringList categorie, serie;
    std::map<QString, std::map<QString, double>> valori;
    for (const RigaGrafico &r : righe_) {
        if (!categorie.contains(r.Descrizione1))
            categorie << r.Descrizione1;
        if (!serie.contains(r.Descrizione2))
            serie << r.Descrizione2;
        // Rows sharing series and category are added together: two records "Rossi" with 10 and 5
        // give one value of 15. The later lookups with [] yield 0 for a pair that has no row.
        valori[r.Descrizione2][r.Descrizione1] += r.Valore;
    }
    // "Ordina" sorts the categories as text, so "10" comes before "9". With "Originale" they keep
    // the order of the records.
    if (RadioGroup4->ItemIndex() == 0)
        categorie.sort();

    auto *chart = new QChart;
    chart->setTitle(testoFormula(formule_.value(0)));
    chart->legend()->setVisible(serie.size() > 1 || forma.startsWith(QLatin1String("TORTA")));
    // Gives a bar series its category axis and value axis, swapping sides when the bars run
    // sideways. The series must already be in the chart when this is called, because attachAxis
    // works between members of the same chart.
    auto assi = [&](QAbstractSeries *s, bool orizzontali) {
        auto *cat = new QBarCategoryAxis;
        cat->append(categorie);
        cat->setTitleText(testoFormula(formule_.value(1)));
        auto *val = new QValueAxis;
        val->setTitleText(testoFormula(formule_.value(2)));
        chart->addAxis(cat, orizzontali ? Qt::AlignLeft : Qt::AlignBottom);
        chart->addAxis(val, orizzontali ? Qt::AlignBottom : Qt::AlignLeft);
        s->attachAxis(cat);
        s->attachAxis(val);
    };
    if (forma.startsWith(QLatin1String("TORTA"))) {
        // one pie per value field, side by side; proportional pies sized by their sum
        double massimo = 0;
        for (const QString &s : serie) {
            double somma = 0;
            for (const auto &[c, v] : valori[s])
                somma += v;
            // The largest sum is the reference for proportional pies. It starts from 0, so it
            // stays 0 when no series has a positive sum, and the size formula is then skipped
            // instead of dividing by zero.
            massimo = std::max(massimo, somma);
        }
        for (int i = 0; i < serie.size(); ++i) {
            auto *torta = new QPieSeries;
            torta->setName(serie[i]);
            double somma = 0;
            for (const QString &c : categorie) {
                torta->append(c, valori[serie[i]][c]);
                somma += valori[serie[i]][c];
            }
            // Each pie gets an equal strip of the width and sits at its middle. Two series give
            // strips of 0.5, centres at 0.25 and 0.75 and a size of 0.45; a single pie is held to
            // 0.8.
            const double larghezza = 1.0 / serie.size();
            torta->setHorizontalPosition(larghezza * (i + 0.5));
            double dim = std::min(0.8, larghezza * 0.9);
            if (forma == QLatin1String("TORTAPROPORZIONALE") && massimo > 0)
                dim *= std::sqrt(std::max(0.0, somma) / massimo);
            torta->setPieSize(dim);
            chart->addSeries(torta);
        }
    } else if (forma.startsWith(QLatin1String("LINEE")) || forma == QLatin1String("AREA")) {
        for (const QString &s : serie) {
            auto *linea = new QLineSeries;
            linea->setName(s);
            for (int c = 0; c < categorie.size(); ++c)
                linea->append(c, valori[s][categorie[c]]);
            QAbstractSeries *disegnata = linea;
            if (forma == QLatin1String("AREA")) {
                // With no lower line given, Qt fills the area between this line and the x axis.
                auto *area = new QAreaSeries(linea);
                area->setName(s);
                disegnata = area;
            }
            chart->addSeries(disegnata);
            auto *x = new QValueAxis;
            // Five categories give the range 0 to 4. A single one would give 0 to 0, so the upper
            // end is kept at 1 or more.
            x->setRange(0, std::max<qsizetype>(1, categorie.size() - 1));
            x->setTitleText(testoFormula(formule_.value(1)));
            auto *y = new QValueAxis;
            y->setTitleText(testoFormula(formule_.value(2)));
            // The first series puts its two axes in the chart, which then owns them. Later series
            // attach to that pair so that all share one scale, and their own unused axes are
            // deleted.
            if (chart->axes().isEmpty()) {
                chart->addAxis(x, Qt::AlignBottom);
                chart->addAxis(y, Qt::AlignLeft);
            } else {
                delete x;
                delete y;
            }
            for (QAbstractAxis *a : chart->axes())
                disegnata->attachAxis(a);
        }
    } else {
        QAbstractBarSeries *barre;
        const bool pila = forma == QLatin1String("PILA"), percento = forma == QLatin1String("PERCENTUALI");
        // "Verticale" puts the categories on the left axis, so it needs the horizontal bar
        // classes. A shape not handled above, and neither PILA nor PERCENTUALI, is drawn as plain
        // grouped bars.
        if (verticale)
            barre = pila       ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries)
                    : percento ? static_cast<QAbstractBarSeries *>(new QHorizontalPercentBarSeries)
                               : static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries);
        else
            barre = pila       ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                    : percento ? static_cast<QAbstractBarSeries *>(new QPercentBarSeries)
                               : static_cast<QAbstractBarSeries *>(new QBarSeries);
        for (const QString &s : serie) {
            auto *set = new QBarSet(s);
            // Values are appended in the order of categorie, which is also the order of the
            // category axis. A missing pair adds 0, so later bars do not shift to the wrong
            // category.
            for (const QString &c : categorie)
                *set << valori[s][c];
            barre->append(set);
        }
        chart->addSeries(barre);
        assi(barre, verticale);
    }

    // Recorded before the modal window opens, so UltimoGrafico already describes the chart while
    // it is on screen.
    ultimo_ = {chart->title(), forma, int(chart->series().size()), int(categorie.size()), verticale};
    QDialog finestra(this);
    finestra.setObjectName(QStringLiteral("StampaGrafico"));
    finestra.setWindowTitle(QStringLiteral("STAMPA GRAFICO"));
    finestra.setGeometry(80, 100, 550, 350);
    auto *l = new QVBoxLayout(&finestra);
    // QChartView takes ownership of the chart and is itself a child of finestra, so chart, series
    // and axes are freed when the local window goes out of scope.
    auto *vista = new QChartView(chart, &finestra);
    vista->setObjectName(QStringLiteral("VistaGrafico"));
    vista->setRenderHint(QPainter::Antialiasing);
    l->addWidget(vista);
    if (!EditDescrAsseZ->text().isEmpty()) {
        auto *z = new QLabel(testoFormula(formule_.value(3)), &finestra);
        z->setObjectName(QStringLiteral("LabelAsseZ"));
        l->addWidget(z);
    }
    ExecModal(&finestra);
}

// Registers the handler that the query window runs for its chart tool. The dialog lives on the
// stack for the length of ExecModal, so its work table is removed as soon as it closes. The query
// window is passed twice, as the owner and as the source of the answer.
void InstallaStrumentiReport()
{
    InstallaStampaRispostaQuery();
    TQueryForm::Strumenti()[IdStrumento::Grafico] = [](TQueryForm &f) {
        TGraficoForm g(&f, f.Impostazioni().Ditta, f.Impostazioni().CartellaBin, f.Impostazioni().CartellaLavoro, &f);
        g.setFont(f.font());
        ExecModal(&g);
    };
}

} // namespace curavel
