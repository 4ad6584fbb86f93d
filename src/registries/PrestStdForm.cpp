/*
 * Runs the window that browses, edits, searches and duplicates the standard services kept in
 * PRESTSTD. TFormRegistro supplies the generic register; this class builds the fields and hands it
 * a configuration of columns, checks and callbacks, then reacts through the overridden Dopo... and
 * MostraRigaCorrente methods. Two settings read at construction shape it all: PrezziFissi turns
 * PREZZO2 into a yes/no flag and PREZZO3 into a net cost, and Simboli shows or hides the symbol
 * fields. A save runs the checks first, and the last of them can set ricalcola_, which makes the
 * linked write update the price lists too.
 */
#include "registries/PrestStdForm.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/DisegnoDenti.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/OperazioniPrestazioni.h"
#include "registries/SimboloForm.h"

namespace curavel {

namespace {

const QString AvvisoPremereNuovo = MessaggiEditazione::PremereNuovo;
const QString AvvisoCodiceEsistente =
    QStringLiteral("Attenzione: esiste già una prestazione standard con il codice inserito");
// The limit of 10 is stated here, in LunghezzaCodice for a new code and in Duplica's own test; the
// three have to change together.
const QString AvvisoLunghezzaCodice =
    QStringLiteral("Attenzione: il codice prestazione non deve superare i 10 caratteri di lunghezza");
const QString AvvisoGruppo = QStringLiteral("Attenzione: il gruppo impostato è inesistente");

// The caption passed in ends up between quotes in the message, so it should match what the user
// reads beside the field.
QString avvisoNumero(const QString &campo)
{
    return "Attenzione: impostare un valore numerico valido per \"" + campo + "\"";
}

// An unparsable or empty value counts as 0.
Importo importo(const QLineEdit *campo) { return Importo::DaTesto(campo->text()).value_or(Importo()); }

// The symbol's picture beside the fields.
QLabel *immagineSimbolo(QWidget *parent, const QString &nome)
{
    auto *l = new QLabel(parent);
    l->setObjectName(nome);
    // mostraSimboli creates its canvas from the size of this label, so the fixed size also decides
    // the dimensions of the drawing.
    l->setFixedSize(121, 162);
    l->setAlignment(Qt::AlignCenter);
    // Wrapping serves the fallback text that mostraSimboli shows when there is no drawing
    // function.
    l->setWordWrap(true);
    return l;
}

// The caption of a row of the fields' grid.
QWidget *didascaliaRiga(QGridLayout *g, int riga) { return g->itemAtPosition(riga, 0)->widget(); }

} // namespace

// The order of the steps matters. The settings are read before anything uses them,
// adattaAImpostazioni touches widgets of both the browse and the edit page and so follows their
// creation, and configurazione comes last because its field list and checks take the widget
// pointers as they are at that moment.
TPrestStdForm::TPrestStdForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("PrestStdForm"))
{
    QueryPrestStd = QueryLista();
    QueryPrestStd->setObjectName(QStringLiteral("QueryPrestStd"));
    GridPrestStd = Griglia();
    FrameConsultazione()->setObjectName(QStringLiteral("FramePrestStdEdit1"));
    FrameEditazione()->setObjectName(QStringLiteral("FramePrestStdEdit2"));
    FrameRicerche()->setObjectName(QStringLiteral("FramePrestStdRicerche"));
    resize(820, 700);
    // Both settings are read once and kept for the life of the window: the choice of visible
    // fields and the handling of PREZZO2 are fixed from them during construction, so a later
    // change of the setting needs a new window.
    PrezziFissi = Impostazione::Attiva(TabX(), Chiave::PrezziFissi);
    Simboli = Impostazione::Attiva(TabX(), Chiave::ModalitaOpBasic);
    if (auto *b = FrameConsultazione()->findChild<QPushButton *>(QStringLiteral("DidascaliaEditCodiceConsultazione")))
        b->setText(QStringLiteral("&Cod.Prestaz."));
    if (auto *l = FrameEditazione()->findChild<QLabel *>(QStringLiteral("LabelCodice")))
        l->setText(QStringLiteral("Cod.Prestaz."));

    creaSchedaConsultazione();
    creaSchedaEditazione();
    adattaAImpostazioni();
    creaSchedaRicerche();
    collegaSegnali();
    Configura(configurazione());
}

// Rows are appended from top to bottom, and several statements act on "the last row", so a row
// inserted in the wrong place would move a description or check box next to another field.
void TPrestStdForm::creaSchedaConsultazione()
{
    auto riga1 = [this](const QString &etichetta, const QString &nome, const QString &colonna) {
        QLineEdit *e = CampoRiga(FrameConsultazione(), CampiConsultazione(), etichetta, nome, colonna);
        // The column name is stored on the widget so that the loop at the end of this method can
        // find the fields that show amounts.
        e->setProperty("colonna", colonna);
        return e;
    };
    // Gives the caption of the row added last. It has to be called straight after the riga1 whose
    // caption is wanted, before another row is appended.
    auto ultimaDidascalia = [this] {
        return didascaliaRiga(CampiConsultazione(), CampiConsultazione()->rowCount() - 1);
    };
    riga1(QStringLiteral("Ult.Agg.:"), QStringLiteral("EditUltAgg1"), QStringLiteral("DATAULTIMOAGGIORNAMENTO"));
    EditDescrizione1 = riga1(QStringLiteral("Descrizione"), QStringLiteral("EditDescrizione1"),
                             QStringLiteral("DESCRIZIONEPRESTAZIONE"));
    EditGruppo1 =
        riga1(QStringLiteral("Gruppo Prest."), QStringLiteral("EditGruppo1"), QStringLiteral("GRUPPOPRESTAZIONE"));
    // The description has no column of its own in PRESTSTD; MostraRigaCorrente decodes it from the
    // group code. It sits in column 2 of the row that the group has just taken.
    EditDescrGruppo1 = CampoSolaLettura(FrameConsultazione(), QStringLiteral("EditDescrGruppo1"));
    CampiConsultazione()->addWidget(EditDescrGruppo1, CampiConsultazione()->rowCount() - 1, 2);
    riga1(QStringLiteral("Costo Interno"), QStringLiteral("EditCostoInterno1"), QStringLiteral("COSTOINTERNO"));
    EditPercStandard1 =
        riga1(QStringLiteral("% Standard"), QStringLiteral("EditPercStandard1"), QStringLiteral("PERCENTUALESTANDARD"));
    didPercStandard1_ = ultimaDidascalia();
    // The calculated percentage has its own row below the standard one, and scambiaPercentuali
    // keeps exactly one of the two rows visible.
    EditPercCalcolata1 = CampoSolaLettura(FrameConsultazione(), QStringLiteral("EditPercCalcolata1"));
    didPercCalcolata1_ =
        Etichetta(FrameConsultazione(), QStringLiteral("LabelPercCalcolata1"), QStringLiteral("% Calcolata"));
    AggiungiRiga(CampiConsultazione(), didPercCalcolata1_, EditPercCalcolata1);
    riga1(QStringLiteral("Punteggio"), QStringLiteral("EditPunteggio1"), QStringLiteral("PUNTEGGIO"));
    riga1(QStringLiteral("Prezzo Base"), QStringLiteral("EditPrezzoBase1"), QStringLiteral("PREZZOBASE"));
    riga1(QStringLiteral("Prezzo 1"), QStringLiteral("EditPrezzo11"), QStringLiteral("PREZZO1"));
    prezzo21_ = riga1(QStringLiteral("Prezzo 2"), QStringLiteral("EditPrezzo21"), QStringLiteral("PREZZO2"));
    didPrezzo21_ = ultimaDidascalia();
    EditPrezzo31 = riga1(QStringLiteral("Prezzo 3"), QStringLiteral("EditPrezzo31"), QStringLiteral("PREZZO3"));
    // The caption is kept as a button, not as a plain widget, because adattaAImpostazioni changes
    // its text to "Costo netto".
    didPrezzo31_ = qobject_cast<QPushButton *>(ultimaDidascalia());
    CheckPrezzoFisso1 = new QCheckBox(QStringLiteral("Prezzo Fisso"), FrameConsultazione());
    CheckPrezzoFisso1->setObjectName(QStringLiteral("CheckPrezzoFisso1"));
    // Disabled because it only mirrors the flag of the current row; the flag is changed through
    // CheckPrezzoFisso2 on the edit page.
    CheckPrezzoFisso1->setEnabled(false);
    CampiConsultazione()->addWidget(CheckPrezzoFisso1, CampiConsultazione()->rowCount() - 1, 2);
    riga1(QStringLiteral("Num.Sedute"), QStringLiteral("EditNumSedute1"), QStringLiteral("NUMEROSEDUTE"));
    riga1(QStringLiteral("T.Pers.Med."), QStringLiteral("EditTPersMed1"), QStringLiteral("TEMPOPERSONALEMEDICO"));
    riga1(QStringLiteral("T.Pers.Non M."), QStringLiteral("EditTPersNonMed1"),
          QStringLiteral("TEMPOPERSONALENONMEDICO"));
    riga1(QStringLiteral("Tempo Tot."), QStringLiteral("EditTempoTot1"), QStringLiteral("TEMPOTOTALEPRESTAZIONE"));
    EditSimbolo1 = riga1(QStringLiteral("Simbolo"), QStringLiteral("EditSimbolo1"), QStringLiteral("SIMBOLO"));
    didSimbolo1_ = ultimaDidascalia();
    ImmagineSimbolo1 = immagineSimbolo(FrameConsultazione(), QStringLiteral("ImmagineSimbolo1"));
    // The picture takes column 3 over the first eight rows, leaving column 2 free for the group
    // description and the check box.
    CampiConsultazione()->addWidget(ImmagineSimbolo1, 0, 3, 8, 1);

    ButtonDuplica = Pulsante(FrameConsultazione(), QStringLiteral("ButtonDuplica"), QStringLiteral("&Duplica"));
    PulsantiConsultazione()->insertWidget(PulsantiConsultazione()->indexOf(PulsanteRegistro(Tasto::Elimina)) + 1,
                                          ButtonDuplica);

    // Collects the fields that MostraRigaCorrente rewrites with two decimals. It must run after
    // the riga1 calls, since it looks for widgets that already carry the "colonna" property.
    // NUMEROSEDUTE is left out on purpose of the list, being a count and not an amount.
    for (const char *colonna : {"COSTOINTERNO", "PERCENTUALESTANDARD", "PUNTEGGIO", "PREZZOBASE", "PREZZO1", "PREZZO2",
                                "PREZZO3", "TEMPOPERSONALEMEDICO", "TEMPOPERSONALENONMEDICO", "TEMPOTOTALEPRESTAZIONE"})
        for (QLineEdit *e : FrameConsultazione()->findChildren<QLineEdit *>())
            if (e->property("colonna").toString() == QLatin1String(colonna))
                importi1_.push_back({e, QString::fromLatin1(colonna)});
}

// Builds the input side of the same columns. Most fields get their column later, in
// campiEditazione, so a new field needs an entry there, and one in controlliEditazione if it holds
// a number.
void TPrestStdForm::creaSchedaEditazione()
{
    auto ultimaDidascalia = [this] { return didascaliaRiga(CampiEditazione(), CampiEditazione()->rowCount() - 1); };
    EditUltAgg2 = CampoSolaLettura(FrameEditazione(), QStringLiteral("EditUltAgg2"));
    AggiungiRiga(CampiEditazione(),
                 Etichetta(FrameEditazione(), QStringLiteral("LabelUltAgg2"), QStringLiteral("Ult.Agg.:")),
                 EditUltAgg2);
    // The column is given here directly, which is why campiEditazione has no entry for
    // DESCRIZIONEPRESTAZIONE.
    EditDescrizione2 = CampoTestoEditazione(QStringLiteral("Descrizione"), QStringLiteral("EditDescrizione2"),
                                            QStringLiteral("DESCRIZIONEPRESTAZIONE"), 50);
    EditGruppo2 = Campo(FrameEditazione(), QStringLiteral("EditGruppo2"), 10);
    ButtonGruppo2 = Pulsante(FrameEditazione(), QStringLiteral("ButtonGruppo2"), QStringLiteral("&Gruppo Prest."));
    AggiungiRiga(CampiEditazione(), ButtonGruppo2, EditGruppo2);
    EditDescrGruppo2 = CampoSolaLettura(FrameEditazione(), QStringLiteral("EditDescrGruppo2"));
    CampiEditazione()->addWidget(EditDescrGruppo2, CampiEditazione()->rowCount() - 1, 2);
    // gruppoModificato restarts this timer at each change, so the group is looked up once the
    // typing pauses and not at each key.
    TimerGruppo2 = TimerDigitazione(this, QStringLiteral("TimerGruppo2"));
    // a number takes every key typed: its check reads the whole text
    auto campo2 = [this](const QString &etichetta, const QString &nome, bool virgola) {
        QLineEdit *e = Campo(FrameEditazione(), nome);
        AggiungiRiga(CampiEditazione(), PulsanteDidascalia(FrameEditazione(), "Didascalia" + nome, etichetta, e), e);
        if (virgola)
            VirgolaDecimale(e);
        return e;
    };
    EditCostoInterno2 = campo2(QStringLiteral("Costo Interno"), QStringLiteral("EditCostoInterno2"), true);
    EditPercStandard2 = campo2(QStringLiteral("% Standard"), QStringLiteral("EditPercStandard2"), true);
    didPercStandard2_ = ultimaDidascalia();
    EditPercCalcolata2 = CampoSolaLettura(FrameEditazione(), QStringLiteral("EditPercCalcolata2"));
    didPercCalcolata2_ =
        Etichetta(FrameEditazione(), QStringLiteral("LabelPercCalcolata2"), QStringLiteral("% Calcolata"));
    AggiungiRiga(CampiEditazione(), didPercCalcolata2_, EditPercCalcolata2);
    EditPunteggio2 = campo2(QStringLiteral("Punteggio"), QStringLiteral("EditPunteggio2"), true);
    EditPrezzoBase2 = campo2(QStringLiteral("Prezzo Base"), QStringLiteral("EditPrezzoBase2"), true);
    EditPrezzo12 = campo2(QStringLiteral("Prezzo 1"), QStringLiteral("EditPrezzo12"), true);
    EditPrezzo22 = campo2(QStringLiteral("Prezzo 2"), QStringLiteral("EditPrezzo22"), true);
    didPrezzo22_ = ultimaDidascalia();
    EditPrezzo32 = campo2(QStringLiteral("Prezzo 3"), QStringLiteral("EditPrezzo32"), true);
    didPrezzo32_ = qobject_cast<QPushButton *>(ultimaDidascalia());
    CheckPrezzoFisso2 = new QCheckBox(QStringLiteral("Prezzo Fisso"), FrameEditazione());
    CheckPrezzoFisso2->setObjectName(QStringLiteral("CheckPrezzoFisso2"));
    CampiEditazione()->addWidget(CheckPrezzoFisso2, CampiEditazione()->rowCount() - 1, 2);
    EditNumSedute2 = campo2(QStringLiteral("Num.Sedute"), QStringLiteral("EditNumSedute2"), false);
    EditTPersMed2 = campo2(QStringLiteral("T.Pers.Med."), QStringLiteral("EditTPersMed2"), true);
    EditTPersNonMed2 = campo2(QStringLiteral("T.Pers.Non M."), QStringLiteral("EditTPersNonMed2"), true);
    EditTempoTot2 = campo2(QStringLiteral("Tempo Tot."), QStringLiteral("EditTempoTot2"), true);
    EditSimbolo2 = Campo(FrameEditazione(), QStringLiteral("EditSimbolo2"), 64);
    ButtonSimbolo2 = Pulsante(FrameEditazione(), QStringLiteral("ButtonSimbolo2"), QStringLiteral("&Simbolo"));
    AggiungiRiga(CampiEditazione(), ButtonSimbolo2, EditSimbolo2);
    ImmagineSimbolo2 = immagineSimbolo(FrameEditazione(), QStringLiteral("ImmagineSimbolo2"));
    CampiEditazione()->addWidget(ImmagineSimbolo2, 0, 3, 8, 1);
    // Needed for the warning on an unknown group: eventFilter sees the focus leaving this field
    // only because of this registration.
    EditGruppo2->installEventFilter(this);
}

// Applies the two settings to widgets that already exist. Fields are hidden rather than left out,
// so the rest of the class can use their pointers without testing the setting first.
void TPrestStdForm::adattaAImpostazioni()
{
    // fixed prices: PREZZO2 is the flag, PREZZO3 the professional's net
    CheckPrezzoFisso1->setVisible(PrezziFissi);
    CheckPrezzoFisso2->setVisible(PrezziFissi);
    // The casts give the list a single element type, since it mixes captions held as QWidget with
    // line edits.
    for (QWidget *w :
         {didPrezzo21_, static_cast<QWidget *>(prezzo21_), didPrezzo22_, static_cast<QWidget *>(EditPrezzo22)})
        w->setVisible(!PrezziFissi);
    if (PrezziFissi) {
        didPrezzo31_->setText(QStringLiteral("Costo netto"));
        didPrezzo32_->setText(QStringLiteral("Costo netto"));
    }
    // Both pages start on the standard percentage; MostraRigaCorrente and
    // MostraPercentualeCalcolata switch to the calculated one when a fixed-price service is shown.
    scambiaPercentuali(false, EditPercStandard1, didPercStandard1_, EditPercCalcolata1, didPercCalcolata1_);
    scambiaPercentuali(false, EditPercStandard2, didPercStandard2_, EditPercCalcolata2, didPercCalcolata2_);
    // Hiding affects the display only: EditSimbolo2 stays in campiEditazione, so the symbols of a
    // service are still loaded and read back when the setting is off.
    for (QWidget *w : {didSimbolo1_, static_cast<QWidget *>(EditSimbolo1), static_cast<QWidget *>(ImmagineSimbolo1),
                       static_cast<QWidget *>(ButtonSimbolo2), static_cast<QWidget *>(EditSimbolo2),
                       static_cast<QWidget *>(ImmagineSimbolo2)})
        w->setVisible(Simboli);
}

// Builds the search criteria, then a set of read-only fields that repeat the current row's values
// beside them.
void TPrestStdForm::creaSchedaRicerche()
{
    EditCodiceRic = CampoCriterio(QStringLiteral("&1. Codice"), QStringLiteral("EditCodiceRic"), 10);
    EditDataRic = CriterioData(QStringLiteral("&2. Data ultimo agg."), QStringLiteral("EditDataRic"));
    EditDescrizioneRic = CampoCriterio(QStringLiteral("&3. Descrizione"), QStringLiteral("EditDescrizioneRic"), 50);
    EditGruppoRic = Campo(FrameRicerche(), QStringLiteral("EditGruppoRic"), 10);
    ButtonGruppoRic =
        Pulsante(FrameRicerche(), QStringLiteral("ButtonGruppoRic"), QStringLiteral("&4. &Gruppo prest."));
    AggiungiRiga(CampiRicerche(), ButtonGruppoRic, EditGruppoRic);
    CriterioConInvio(EditGruppoRic);
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Codice corrente"), QStringLiteral("EditCodiceRicCorr"),
              QStringLiteral("CODICEPRESTAZIONE"));
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Data corrente"), QStringLiteral("EditDataRicCorr"),
              QStringLiteral("DATAULTIMOAGGIORNAMENTO"));
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Descrizione corrente"),
              QStringLiteral("EditDescrizioneRicCorr"), QStringLiteral("DESCRIZIONEPRESTAZIONE"));
    QLineEdit *gruppoCorr = CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Gruppo corrente"),
                                      QStringLiteral("EditGruppoRicCorr"), QStringLiteral("GRUPPOPRESTAZIONE"));
    auto *descrGruppoCorr = CampoSolaLettura(FrameRicerche(), QStringLiteral("EditDescrGruppoRicCorr"));
    CampiRicerche()->addWidget(descrGruppoCorr, CampiRicerche()->rowCount() - 1, 2);
    // The description follows the text of the current group, so it changes whenever the row shown
    // brings a different code. No typing delay is needed here because the field is read-only.
    Collega(gruppoCorr, &QLineEdit::textChanged, this,
            [this, descrGruppoCorr](const QString &g) { mostraDescrizioneGruppo(g, descrGruppoCorr); });
}

// Connected after all pages are built, because the slots write to widgets of different pages and
// would otherwise meet pointers not yet set.
void TPrestStdForm::collegaSegnali()
{
    Collega(EditGruppo2, &QLineEdit::textChanged, this, &TPrestStdForm::gruppoModificato);
    // The text is read when the timer fires, so the lookup uses the final code and not the one
    // present when the timer was started.
    Collega(TimerGruppo2, &QTimer::timeout, this,
            [this] { mostraDescrizioneGruppo(EditGruppo2->text(), EditDescrGruppo2); });
    // These are the inputs of the percentage shown: the standard percentage for a normal service,
    // base price and net for a fixed-price one. A further input to the calculation has to be added
    // here to keep the display current.
    for (QLineEdit *e : {EditPercStandard2, EditPrezzoBase2, EditPrezzo32})
        Collega(e, &QLineEdit::textChanged, this, [this] { MostraPercentualeCalcolata(); });
    Collega(CheckPrezzoFisso2, &QCheckBox::toggled, this, [this] { MostraPercentualeCalcolata(); });
    Collega(EditSimbolo2, &QLineEdit::textChanged, this,
            [this](const QString &t) { mostraSimboli(ImmagineSimbolo2, t); });
    Collega(ButtonSimbolo2, &QPushButton::clicked, this, [this] { ScegliSimbolo(); });
    Collega(ButtonGruppo2, &QPushButton::clicked, this, [this] { RicercaGruppo(EditGruppo2); });
    Collega(ButtonGruppoRic, &QPushButton::clicked, this, [this] { RicercaGruppo(EditGruppoRic); });
    Collega(ButtonDuplica, &QPushButton::clicked, this, [this] { Duplica(); });
    if (auto *b = FrameConsultazione()->findChild<QPushButton *>(QStringLiteral("DidascaliaEditCodiceConsultazione")))
        Collega(b, &QPushButton::clicked, this, &TPrestStdForm::cercaCodice);
}

// The old description is cleared at once, so it does not stand beside a code it doesn't belong to
// while the timer runs. textChanged also fires for text set by the program, so a group picked in
// RicercaGruppo gets its description by the same path.
void TPrestStdForm::gruppoModificato()
{
    EditDescrGruppo2->clear();
    TimerGruppo2->start();
}

// An empty code clears the description without a lookup.
void TPrestStdForm::mostraDescrizioneGruppo(const QString &gruppo, QLineEdit *descrizione)
{
    QString d;
    if (!gruppo.isEmpty())
        DataModule()->DecodificaGrPrest(gruppo, d);
    descrizione->setText(d);
}

// "&Cod.Prestaz." opens the grid's search on the code column
void TPrestStdForm::cercaCodice()
{
    const int c = Griglia()->Modello()->ColonnaPerNome(QStringLiteral("CODICEPRESTAZIONE"));
    // Only the column changes, the row stays where it was. With no current row, or if the column
    // is missing from the grid, the search opens on whatever column is current.
    if (c >= 0 && Griglia()->currentIndex().isValid())
        Griglia()->setCurrentIndex(Griglia()->Modello()->index(Griglia()->currentIndex().row(), c));
    Griglia()->Ricerca();
}

// Collects what the generic register needs for this table. The callbacks hold this or the data
// module's pointer, so they are valid only while both exist.
ConfigurazioneRegistro TPrestStdForm::configurazione()
{
    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione prestazioni standard");
    c.Tabella = QStringLiteral("PRESTSTD");
    c.ColonnaChiave = QStringLiteral("CODICEPRESTAZIONE");
    c.SituazioneForm = dm->Situazioni().FormPrestStd;
    c.SituazioneGriglia = dm->Situazioni().RVMGridPrestStd;
    c.TitoloNuovo = QStringLiteral("Nuova prestazione standard");
    c.PromptNuovo = QStringLiteral("Inserimento codice");
    c.CodiceConAcuto = true;
    c.LunghezzaCodice = 10;
    c.AvvisoLunghezza = AvvisoLunghezzaCodice;
    c.AvvisoCodiceInUso = AvvisoCodiceEsistente;
    c.MostraCodiceInUso = true;
    // This value accompanies the new key, and AssegnazioniFisse does the same for an edit, so the
    // last-update column is handled without an entry in campiEditazione.
    c.ValoriRigaChiave = {ValoreUltimoAggiornamento()};
    c.ErroreInserimento = QStringLiteral("Errore interno durante l'inserimento della nuova prestazione");
    c.AvvisoEditSparito = MessaggiEditazione::Cancellato;
    c.Esiste = [this](const QString &codice) { return esiste(codice); };
    c.Lock = [dm](const QString &codice, bool blocca) { return dm->CheckLock(Blocco::PrestStd, {codice}, blocca); };
    c.Campi = campiEditazione();
    c.AssegnazioniFisse = {AssegnazioneUltimoAggiornamento()};
    c.Controlli = controlliEditazione();
    // With ricalcola_ false it answers true at once and the price lists are not touched. With
    // ricalcola_ true the result is that of the update, so a failure there is reported to the save
    // as a failure.
    c.ScritturaCollegata = [this](IBQuery *q) { return !ricalcola_ || aggiornaPercentualiListini(q); };
    c.CriteriRicerca = [this](QStringList &sql, QString &sommario) { criteriRicerca(sql, sommario); };
    c.AnnullaCriteri = [this] {
        for (QLineEdit *e : {EditCodiceRic, EditDataRic, EditDescrizioneRic, EditGruppoRic})
            e->clear();
    };
    c.PulsanteAggiorna = true;
    return c;
}

// Ties each edit widget to its column. The form of the PREZZO2 entry is chosen when the list is
// built: a flag with its own clear, load and read functions under fixed prices, an ordinary
// decimal otherwise.
std::vector<CampoRegistro> TPrestStdForm::campiEditazione()
{
    return {
        CampoTesto(EditGruppo2, QStringLiteral("GRUPPOPRESTAZIONE")),
        CampoDecimale(EditCostoInterno2, QStringLiteral("COSTOINTERNO")),
        CampoDecimale(EditPercStandard2, QStringLiteral("PERCENTUALESTANDARD")),
        CampoDecimale(EditPunteggio2, QStringLiteral("PUNTEGGIO")),
        CampoDecimale(EditPrezzoBase2, QStringLiteral("PREZZOBASE")),
        CampoDecimale(EditPrezzo12, QStringLiteral("PREZZO1")),
        PrezziFissi
            ? CampoRegistro{QStringLiteral("PREZZO2"), [this] { CheckPrezzoFisso2->setChecked(false); },
                            [this](IBQuery *riga) {
                                // Only an amount of exactly 1 ticks the box. A 0, or a real second
                                // price such as 25, leaves it clear.
                                CheckPrezzoFisso2->setChecked(
                                    riga->FieldByName(QStringLiteral("PREZZO2")).AsImporto() == Importo::DaInteri(1));
                            },
                            [this]() -> QVariant {
                                // The flag goes into an amount column, so it is returned as the
                                // amount 1 or 0 and not as a boolean; MostraRigaCorrente and the
                                // loader above compare against the same 1.
                                return QVariant::fromValue(Importo::DaInteri(CheckPrezzoFisso2->isChecked() ? 1 : 0));
                            }}
            : CampoDecimale(EditPrezzo22, QStringLiteral("PREZZO2")),
        CampoDecimale(EditPrezzo32, QStringLiteral("PREZZO3")),
        CampoIntero(EditNumSedute2, QStringLiteral("NUMEROSEDUTE")),
        CampoIntero(EditTPersMed2, QStringLiteral("TEMPOPERSONALEMEDICO")),
        CampoIntero(EditTPersNonMed2, QStringLiteral("TEMPOPERSONALENONMEDICO")),
        CampoIntero(EditTempoTot2, QStringLiteral("TEMPOTOTALEPRESTAZIONE")),
        CampoTesto(EditSimbolo2, QStringLiteral("SIMBOLO")),
    };
}

std::vector<ControlloRegistro> TPrestStdForm::controlliEditazione()
{
    // the columns' own: NUMERIC(15,2), INTEGER
    const RegolaNumero interi = RegolaNumero::Intero({}, INT32_MIN, INT32_MAX);
    // Completes a rule with the caption and the message for text that isn't a number; without a
    // second argument the rule is the one for a NUMERIC(15,2) column. The "Prezzo 2" check keeps a
    // copy of this helper, because it runs after this function has returned.
    const auto regola = [](const QString &didascalia, RegolaNumero r = RegolaNumero::Colonna({}, 15, 2)) {
        r.didascalia = didascalia;
        r.avvisoNonNumero = avvisoNumero(didascalia);
        return r;
    };
    // The order counts: the reset of ricalcola_ stands first and the question of
    // confermaNettoFisso last, so the user is asked about the price lists after the plain checks
    // on the fields.
    return {
        [this] {
            // Clears the answer of an earlier attempt. Otherwise a user who said yes, had the save
            // fail and then put the old net back would still have the price lists recalculated.
            ricalcola_ = false;
            return true;
        },
        ControlloNumero(EditCostoInterno2, regola(QStringLiteral("Costo interno"))),
        // the standard percentage goes into the price lists as the facility's share
        ControlloNumero(EditPercStandard2, regola(QStringLiteral("% Standard"), RegolaNumero::Percentuale({}))),
        ControlloNumero(EditPunteggio2, regola(QStringLiteral("Punteggio"))),
        ControlloNumero(EditPrezzoBase2, regola(QStringLiteral("Prezzo Base"))),
        ControlloNumero(EditPrezzo12, regola(QStringLiteral("Prezzo 1"))),
        [this, regola] { return PrezziFissi || ControlloNumero(EditPrezzo22, regola(QStringLiteral("Prezzo 2")))(); },
        ControlloNumero(EditPrezzo32, regola(PrezziFissi ? QStringLiteral("Costo netto") : QStringLiteral("Prezzo 3"))),
        ControlloNumero(EditNumSedute2, regola(QStringLiteral("Num.Sedute"), interi)),
        ControlloNumero(EditTPersMed2, regola(QStringLiteral("T.Pers.Med."), interi)),
        ControlloNumero(EditTPersNonMed2, regola(QStringLiteral("T.Pers.Non M."), interi)),
        ControlloNumero(EditTempoTot2, regola(QStringLiteral("Tempo Tot."), interi)),
        [this] { return controlloGruppo(); },
        [this] { return confermaNettoFisso(); },
    };
}

// An empty group is accepted, the column being optional here. The decoded description is not used,
// only whether the lookup succeeded. Unlike the warning on leaving the field, this one refuses the
// save.
bool TPrestStdForm::controlloGruppo()
{
    QString d;
    if (EditGruppo2->text().isEmpty() || DataModule()->DecodificaGrPrest(EditGruppo2->text(), d))
        return true;
    return RifiutaCampo(EditGruppo2, AvvisoGruppo, this);
}

// A new net of a fixed-price service goes into every price list, or nothing is saved.
bool TPrestStdForm::confermaNettoFisso()
{
    // The question is asked only when an existing fixed-price service gets a different net.
    // Amounts are compared, not texts: with 40.00 loaded, typing 40 asks nothing, while 45 does. A
    // new service is never asked about.
    if (StatoEditazione() != StatoEdit::Editazione || !PrezziFissi || !CheckPrezzoFisso2->isChecked() ||
        importo(EditPrezzo32) == prezzo3Caricato_)
        return true;
    // Answering no makes the check fail, so the window stays in editing and the net is not stored
    // apart from the price lists that depend on it.
    if (MessageDlg(QStringLiteral("Attenzione: è stato modificato il prezzo fisso della prestazione.\r\n"
                                  "Effettuare l'aggiornamento delle percentuali delle prestazioni dei "
                                  "profesionisti?\r\n(Se non si effettua l'aggiornamento le modifiche non "
                                  "verranno salvate)"),
                   TipoMsg::Warning, mbYesNo, this) != mrYes)
        return false;
    // Read by the ScritturaCollegata callback during the same save; it is set only after a yes.
    ricalcola_ = true;
    return true;
}

void TPrestStdForm::criteriRicerca(QStringList &sql, QString &sommario)
{
    FiltroPrestazioniStandard r;
    r.codice = EditCodiceRic->text();
    // A date of blanks only counts as no date and leaves the filter's value at its default. Other
    // text is converted here, and the text as typed is passed along as well.
    if (const QString data = EditDataRic->text().trimmed(); !data.isEmpty())
        r.aggiornamento = FormatiLibreria().StrToDate(data);
    r.aggiornamentoDigitato = EditDataRic->text();
    r.descrizione = EditDescrizioneRic->text();
    r.gruppo = EditGruppoRic->text();
    CriteriRicercaPrestazioniStandard(r, sql, sommario);
}

// Shared by the register's check on a new code and by Duplica, so both judge a code as taken in
// the same way.
bool TPrestStdForm::esiste(const QString &codice)
{
    // a fresh snapshot: rows other users committed count
    RiavviaTransazione(Transazione2());
    return PrestazioneStandardEsistente(Transazione2(), codice);
}

// Runs as part of the save, on the query the register passes in, so that the service and the price
// lists are written through the same query. A false result tells the save that the linked write
// failed.
bool TPrestStdForm::aggiornaPercentualiListini(IBQuery *q)
{
    // the net as an amount: an empty one counts as 0, as the check before it takes it
    const Importo netto = importo(EditPrezzo32);
    try {
        AggiornaPercentualiListini(q, CodiceCorrente(), netto);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // The query is closed before the message appears, so it does not stay open while the user
        // reads it.
        q->Close();
        MessageDlg(QStringLiteral("Errore interno durante l'aggiornamento delle percentuali prestazioni "
                                  "professionisti"),
                   TipoMsg::Error, mbOK, this);
        return false;
    }
    return true;
}

// PrezziFissi is tested here as well because MostraRigaCorrente passes the bare result of PREZZO2
// = 1. With fixed prices off, a true second price of 1.00 would otherwise bring up the calculated
// percentage.
void TPrestStdForm::scambiaPercentuali(bool fisso, QWidget *standard, QWidget *didStandard, QWidget *calcolata,
                                       QWidget *didCalcolata)
{
    const bool mostraCalcolata = PrezziFissi && fisso;
    standard->setVisible(!mostraCalcolata);
    didStandard->setVisible(!mostraCalcolata);
    calcolata->setVisible(mostraCalcolata);
    didCalcolata->setVisible(mostraCalcolata);
}

// Runs while the user types, so it must cope with half-written numbers: text that can't be read
// counts as 0 and raises no message, the real check being left to the save. For a normal service
// the hidden calculated field simply repeats the standard percentage.
void TPrestStdForm::MostraPercentualeCalcolata()
{
    const bool fisso = PrezziFissi && CheckPrezzoFisso2->isChecked();
    if (fisso)
        EditPercCalcolata2->setText(PercentualeSconto(importo(EditPrezzoBase2), importo(EditPrezzo32), 2).Formatta(2));
    else
        EditPercCalcolata2->setText(importo(EditPercStandard2).Formatta(2));
    scambiaPercentuali(fisso, EditPercStandard2, didPercStandard2_, EditPercCalcolata2, didPercCalcolata2_);
}

// Draws the symbols on a blank canvas and puts it in the label. Nothing is drawn when the setting
// is off, since the labels are hidden then.
void TPrestStdForm::mostraSimboli(QLabel *immagine, const QString &simboli)
{
    if (!Simboli)
        return;
    QImage tela(immagine->size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before drawing; the button colour
    // makes it blend with the window.
    tela.fill(palette().color(QPalette::Button));
    RichiestaDisegnoDenti r;
    // The preview uses the same fixed value for each service; only the symbols change.
    r.denti = QStringLiteral("11");
    r.simboli = simboli;
    // The drawing function may not be set, and then the label shows a text instead.
    if (const DisegnaDenti &disegna = DisegnatoreDenti()) {
        disegna(tela, r);
        // A QLabel holds either a text or a picture, and setting one removes the other. In both
        // branches the content to be shown is therefore set last.
        immagine->setText(QString());
        immagine->setPixmap(QPixmap::fromImage(tela));
    } else {
        immagine->setPixmap(QPixmap());
        immagine->setText(QStringLiteral("Anteprima non disponibile"));
    }
}

// The inherited method has to run first: the code below reformats the amounts and reads the group
// and symbols from fields that this class does not fill itself.
void TPrestStdForm::MostraRigaCorrente()
{
    TFormRegistro::MostraRigaCorrente();
    // False for an empty list or a position past the end. The columns are read only when it is
    // true; without a row the box is cleared and the calculated percentage left empty.
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    // amounts and times as ",0.00"
    for (const auto &[campo, colonna] : importi1_)
        if (riga && !QueryLista()->FieldByName(colonna).IsNull())
            campo->setText(QueryLista()->FieldByName(colonna).AsImporto().Formatta(2));
    // A PREZZO2 of 1.00 gives true. The box is set even with fixed prices off, where it is hidden
    // and has no effect.
    const bool fisso = riga && QueryLista()->FieldByName(QStringLiteral("PREZZO2")).AsImporto() == Importo::DaInteri(1);
    CheckPrezzoFisso1->setChecked(fisso);
    QString calcolata;
    // For a fixed-price service the percentage comes from base price and net, as on the edit page,
    // so both pages show the same figure for the same stored values.
    if (riga && PrezziFissi && fisso)
        calcolata = PercentualeSconto(QueryLista()->FieldByName(QStringLiteral("PREZZOBASE")).AsImporto(),
                                      QueryLista()->FieldByName(QStringLiteral("PREZZO3")).AsImporto(), 2)
                        .Formatta(2);
    else if (riga)
        calcolata = QueryLista()->FieldByName(QStringLiteral("PERCENTUALESTANDARD")).AsImporto().Formatta(2);
    EditPercCalcolata1->setText(calcolata);
    scambiaPercentuali(fisso, EditPercStandard1, didPercStandard1_, EditPercCalcolata1, didPercCalcolata1_);
    QString d;
    // The lookup is skipped for a service without a group, and the empty description then removes
    // that of the previous row.
    if (!EditGruppo1->text().isEmpty())
        DataModule()->DecodificaGrPrest(EditGruppo1->text(), d);
    EditDescrGruppo1->setText(d);
    mostraSimboli(ImmagineSimbolo1, EditSimbolo1->text());
}

void TPrestStdForm::DopoApertura()
{
    // PREZZO2 and PREZZO3 are missing from this list because their titles depend on PrezziFissi
    // and are given below.
    TitoliColonne({{"CODICEPRESTAZIONE", "Cod.Prestaz."},
                   {"DATAULTIMOAGGIORNAMENTO", "Ult.Agg."},
                   {"DESCRIZIONEPRESTAZIONE", "Descrizione"},
                   {"GRUPPOPRESTAZIONE", "Gruppo Prest."},
                   {"COSTOINTERNO", "Costo Interno"},
                   {"PERCENTUALESTANDARD", "% Standard"},
                   {"PUNTEGGIO", "Punteggio"},
                   {"PREZZOBASE", "Prezzo Base"},
                   {"PREZZO1", "Prezzo 1"},
                   {"NUMEROSEDUTE", "Num.Sedute"},
                   {"TEMPOPERSONALEMEDICO", "T.Pers.Med."},
                   {"TEMPOPERSONALENONMEDICO", "T.Pers.Non M."},
                   {"TEMPOTOTALEPRESTAZIONE", "Tempo Tot."},
                   {"SIMBOLO", "Simbolo"},
                   {"PERCTEMPOSTRUTTTEO", "% Tempo strutt. teorico"},
                   {"PERCTEMPOSTRUTTREALE", "% Tempo strutt. reale"},
                   {"TOTALECOSTOMATERIALI", "Costo materiali"},
                   {"TOTALECOSTOIMPIANTI", "Costo impianti"},
                   {"TOTALECOSTOPERSONALE", "Costo personale"},
                   {"TOTALECOSTIGENERALI", "Costi generali"},
                   {"TOTALECOSTI", "Totale costi"}});
    // with fixed prices the second price is the flag and the third the professional's net
    if (PrezziFissi)
        TitoliColonne({{"PREZZO2", "Prezzo Fisso"}, {"PREZZO3", "Costo netto"}});
    else
        TitoliColonne({{"PREZZO2", "Prezzo 2"}, {"PREZZO3", "Prezzo 3"}});
}

// Prepares what the field list does not cover: the net to compare against, the update date, the
// percentage and the picture.
void TPrestStdForm::DopoSettaggio(StatoEdit stato)
{
    if (stato == StatoEdit::Inserimento) {
        // A new service has no stored net. The value is reset so that the one of the service
        // edited before is not carried over.
        prezzo3Caricato_ = Importo();
        EditUltAgg2->setText(FormatiLibreria().DateToStr(QDate::currentDate()));
    } else {
        // Taken from the list's row before the user types; confermaNettoFisso compares the typed
        // net with this value to decide whether the price lists are involved.
        prezzo3Caricato_ = QueryLista()->FieldByName(QStringLiteral("PREZZO3")).AsImporto();
        EditUltAgg2->setText(QueryLista()->FieldByName(QStringLiteral("DATAULTIMOAGGIORNAMENTO")).AsString());
    }
    // Refreshed explicitly because textChanged does not fire when a field receives the text it
    // already had, for example when two services share the same prices.
    MostraPercentualeCalcolata();
    mostraSimboli(ImmagineSimbolo2, EditSimbolo2->text());
}

bool TPrestStdForm::eventFilter(QObject *o, QEvent *e)
{
    // leaving an unknown group only warns: the focus moves on
    if (o == EditGruppo2 && e->type() == QEvent::FocusOut && StatoEditazione() != StatoEdit::Consultazione) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
        // The warning is meant for a user who moves to another field. Switching windows, opening a
        // menu or moving the focus from code is left out; otherwise the message box, which itself
        // takes the active window, could set off the check again.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && motivo != Qt::OtherFocusReason) {
            // The code is copied, so the lookup judges the text the field had when it lost the
            // focus.
            const QString gruppo = EditGruppo2->text();
            EseguiComando(this, [this, gruppo] {
                QString d;
                if (!gruppo.isEmpty() && !DataModule()->DecodificaGrPrest(gruppo, d))
                    MessageDlg(AvvisoGruppo, TipoMsg::Warning, mbOK, this);
            });
        }
    }
    // The event goes on to the base class even after a warning and is not swallowed here, so the
    // field completes its own focus handling.
    return TFormRegistro::eventFilter(o, e);
}

// Adds to the symbols already present, separated by commas: with "X" in the field, choosing "Y"
// gives "X,Y". Cancelling leaves the field as it is. Setting the text fires textChanged, which
// redraws the preview.
void TPrestStdForm::ScegliSimbolo()
{
    TSimboloForm f(this);
    ExecModal(&f);
    const QString codice = f.Scelto();
    if (codice.isEmpty())
        return;
    EditSimbolo2->setText(EditSimbolo2->text().isEmpty() ? codice : EditSimbolo2->text() + "," + codice);
}

// Serves both the edit field and the search criterion; the chosen code goes into the field passed
// in.
void TPrestStdForm::RicercaGruppo(QLineEdit *campo)
{
    campo->setFocus();
    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("GRPREST");
    r.CodiceProgettoForm = dm->CodiceProgetto;
    r.SituazioneForm = dm->Situazioni().FormRicGrPrest;
    r.CodiceProgetto = dm->CodiceProgetto;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicGrPrest;
    r.CampiRic = {{QStringLiteral("CODICEGRUPPO"), QStringLiteral("Codice")},
                  {QStringLiteral("DESCRIZIONEGRUPPO"), QStringLiteral("Descrizione")}};
    r.FocusIniziale = QStringLiteral("CODICEGRUPPO");
    r.CampiRitorno = {QStringLiteral("CODICEGRUPPO")};
    // With a code already typed, the search opens positioned on it; an empty field gives no
    // starting position.
    if (!campo->text().isEmpty())
        r.Posiziona = {{QStringLiteral("CODICEGRUPPO"), ValoreRVM(campo->text())}};
    // The request travels as text and the answer comes back as a list separated by semicolons. One
    // return column is asked for, so the first element is the group code.
    const QString scelta = EstraiElementoW(EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, r.Testo(), true), 1, ';');
    if (!scelta.isEmpty())
        campo->setText(scelta);
}

// Checks the new code completely before writing, then writes the copy in a single guarded block
// and shows it. Each refusal ends the command, so the user has to start it again.
void TPrestStdForm::Duplica()
{
    if (ListaVuota()) {
        Avviso(AvvisoPremereNuovo, this);
        return;
    }
    const QString sorgente = CodiceRiga();
    // The prompt starts from the source code, so that a similar code needs little typing.
    // Confirming it unchanged is refused further down, because that code already exists.
    QString codice = sorgente;
    if (!InputQuery("Duplicazione " + sorgente, QStringLiteral("Nuovo codice"), codice, this))
        return;
    // The conversion comes before the tests on emptiness, length and existence, so that they judge
    // the code exactly as it will be stored.
    codice = ApostrofoInAcuto(codice);
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Specificare un codice"), this);
        return;
    }
    if (codice.size() > 10) {
        Avviso(AvvisoLunghezzaCodice, this);
        return;
    }
    if (esiste(codice)) {
        Avviso(AvvisoCodiceEsistente, this);
        return;
    }
    IBTransaction *tr = QueryAux1()->Transaction();
    try {
        // Conferma is reached only if the copy raised no error. On an exception the guard is
        // destroyed unconfirmed before the catch block runs, so the message appears when the write
        // has already ended.
        GuardiaScrittura g(tr);
        DuplicaPrestazioneStandard(tr, sorgente, codice);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante la duplicazione"), TipoMsg::Error, mbOK, this);
        return;
    }
    // The list is reopened first because the copy is not among the rows already read; only then
    // can Localizza move to it.
    ApriLista();
    Localizza(QStringLiteral("CODICEPRESTAZIONE"), codice);
    MessageDlg(QStringLiteral("Duplicazione effettuata"), TipoMsg::Information, mbOK, this);
}

// Prepares the search on standard services without running it, so that the caller can add to the
// request, such as a starting position. The answer holds the service code alone. The data module
// is read at once and must not be null.
RichiestaRicercaRVM RicercaPrestazioniStandard(const TDataModuleCuravelF *dm)
{
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PRESTSTD");
    r.CodiceProgettoForm = dm->CodiceProgetto;
    r.CodiceProgetto = dm->CodiceProgetto;
    r.SituazioneForm = dm->Situazioni().FormRicPrestStd;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicPrestStd;
    r.CampiRic = {{QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice")},
                  {QStringLiteral("DESCRIZIONEPRESTAZIONE"), QStringLiteral("Descrizione")},
                  {QStringLiteral("GRUPPOPRESTAZIONE"), QStringLiteral("Gruppo prestaz.")},
                  {QStringLiteral("PREZZOBASE"), QStringLiteral("Prezzo base")},
                  {QStringLiteral("PREZZO1"), QStringLiteral("Prezzo 1")},
                  {QStringLiteral("PREZZO2"), QStringLiteral("Prezzo 2")},
                  {QStringLiteral("PREZZO3"), QStringLiteral("Prezzo 3")}};
    r.FocusIniziale = QStringLiteral("CODICEPRESTAZIONE");
    r.CampiRitorno = {QStringLiteral("CODICEPRESTAZIONE")};
    return r;
}

void AvviaPrestStdForm(int utente, int finestra)
{
    Avvio a;
    // The two checks are combined as bit flags for AvviaFinestra.
    a.controlli = ControlloArchivio | ControlloContabilita;
    // The form is created by this callback and not beforehand, since it needs the data module that
    // AvviaFinestra passes in.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TPrestStdForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
