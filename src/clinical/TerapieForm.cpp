/*
 * Runs the window where therapy plans are browsed, edited, searched, printed and filled with
 * lines. The registry base drives the plans through the fields, checks and callbacks handed to it
 * at construction, while the lines have a notebook page of their own. There TableLista is the
 * working copy and corrente_ the position of the line on show; the grid and the fields above it
 * only mirror them. Typing changes TableLista and marks it as modified, and saving writes the
 * whole table in one transaction. The page holds the plan's lock while it is open, gives it up for
 * the save and takes it back afterwards; without the lock, or with an invoice linked, it is
 * read-only.
 */
#include "clinical/TerapieForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "clinical/FinestreTerapie.h"
#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/RVMGrid.h"
#include "foundation/RegistroClienti.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/PrestStdForm.h"

namespace curavel {

namespace {

// Shown by EditTerapia instead of opening the edit frame when CheckCollegamentoFt finds the plan
// invoiced.
const QString AvvisoCollegata = QStringLiteral(
    "Il piano terapia selezionato è collegato ad una fattura: per modificarlo è necessario effettuare prima la "
    "dissociazione (da gestione fatture)");
// the same refusal for a deletion: the invoice would bill a plan that is gone
const QString AvvisoCollegataEliminazione = QStringLiteral(
    "Il piano terapia selezionato è collegato ad una fattura: per eliminarlo è necessario effettuare prima la "
    "dissociazione (da gestione fatture)");
const QString NessunaRiga = QStringLiteral("Nessuna riga presente");
// The two reasons for a read-only page of lines, shown in red above them. When both hold,
// VaiAllaListaTerapie lets the invoice one win.
const QString ListaOccupata = QStringLiteral("LISTA OCCUPATA DA UN ALTRO UTENTE");
const QString PianoCollegato = QStringLiteral("PIANO TERAPIA COLLEGATO A FATTURA");
const QString ErroreLista = QStringLiteral("Errore interno durante il salvataggio del testo");
// The position in this list is the STATUS value stored in the plan: the combo is filled in this
// order and its index is saved as it is. Reordering the entries, or inserting one before the end,
// would change the meaning of plans already saved.
const QStringList Stati = {QStringLiteral("DA DEFINIRE"), QStringLiteral("APERTO"), QStringLiteral("CHIUSO")};

// Turns a stored STATUS into a position in Stati. Anything other than 1 or 2, an empty text
// included, counts as 0, so the result can index Stati without a further check.
int indiceStato(const QString &status)
{
    if (status == QLatin1String("1"))
        return 1;
    if (status == QLatin1String("2"))
        return 2;
    return 0;
}

// An empty text is stored as NULL and not as an empty string; other text goes through
// ApostrofoInAcuto, as the codes used in the look-ups below do.
QVariant testoONull(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(ApostrofoInAcuto(t)); }

// An invalid date or time is how a line says that it has none, so it must show as an empty field.
QString testoData(const QDate &d) { return d.isValid() ? FormatiLibreria().DateToStr(d) : QString(); }
// Seconds are not shown. A stored time that has them keeps them as long as the field is not typed
// in, since filling the field by code does not write back to the line.
QString testoOra(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString(); }

// A date field of the edit frame: shown in the library's format, written as a date or NULL.
CampoRegistro CampoData(QLineEdit *campo, const QString &colonna)
{
    return {colonna, [campo] { campo->clear(); },
            [campo, colonna](IBQuery *riga) {
                const IBField f = riga->FieldByName(colonna);
                campo->setText(f.IsNull() ? QString() : testoData(f.AsDate()));
            },
            [campo]() -> QVariant {
                // Both an empty field and a text that does not read as a date give NULL here. The
                // date checks listed in configuraRegistro therefore have to refuse an unreadable
                // text before the save, or it would silently erase the stored date.
                const auto d = FormatiLibreria().StrToDate(campo->text().trimmed());
                return campo->text().trimmed().isEmpty() || !d ? QVariant() : QVariant(*d);
            }};
}

const QString NotaV1 =
    QStringLiteral("La procedura si aspetta il tag *V1 \r\nsulle note delle prestazioni eseguite\r\n(usare Alt+V)");

} // namespace

// Builds the read-only client fields for one frame and returns their pointers. The suffix, 1 for
// browsing and 2 for editing, keeps the object names of the two sets apart; decodificaCliente
// later fills either set.
TTerapieForm::DatiCliente TTerapieForm::creaDatiCliente(QWidget *frame, QGridLayout *griglia, const QString &suffisso)
{
    DatiCliente d{};
    auto campo = [&](const QString &etichetta, const QString &nome) {
        QLineEdit *e = CampoSolaLettura(frame, nome + suffisso);
        // Adding the caption makes the grid one row longer, which is why the field goes to
        // rowCount() - 1. With 5 rows the caption lands on row 5, the count becomes 6, and the
        // field lands on row 5 beside it.
        griglia->addWidget(Etichetta(frame, "Label" + nome + suffisso, etichetta), griglia->rowCount(), 0);
        griglia->addWidget(e, griglia->rowCount() - 1, 1);
        return e;
    };
    d.RagSoc = campo(QStringLiteral("Nominativo"), QStringLiteral("EditRagSoc"));
    d.Indirizzo = campo(QStringLiteral("Indirizzo"), QStringLiteral("EditIndirizzo"));
    d.Cap = campo(QStringLiteral("CAP"), QStringLiteral("EditCap"));
    d.Citta = campo(QStringLiteral("Città"), QStringLiteral("EditCitta"));
    d.Provincia = campo(QStringLiteral("Prov."), QStringLiteral("EditProvincia"));
    d.PI = campo(QStringLiteral("P.I.:"), QStringLiteral("EditPI"));
    d.CF = campo(QStringLiteral("C.F.:"), QStringLiteral("EditCF"));
    d.Libretto = campo(QStringLiteral("Libretto san.:"), QStringLiteral("EditLibretto"));
    d.Esenzione = campo(QStringLiteral("Esenzione:"), QStringLiteral("EditEsenzione"));
    d.ASL = campo(QStringLiteral("ASL:"), QStringLiteral("EditASL"));
    return d;
}

// The order of the calls matters: the signals are connected, and the registry configured, with the
// pointers of widgets that the four builders before them create. The grid of the lines must also
// have its model by then, because its selection model is connected too.
TTerapieForm::TTerapieForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("TerapieForm"))
{
    QueryTerapie = QueryLista();
    QueryTerapie->setObjectName(QStringLiteral("QueryTerapie"));
    GridTerapie = Griglia();
    resize(900, 680);

    creaFrameConsultazione();
    creaFrameEditazione();
    creaFrameRicerche();
    creaPaginaListe();
    collegaSegnaliTerapie();
    collegaSegnaliLista();
    configuraRegistro();
}

// The browse frame: the plan and its client, read-only, and the commands on them.
void TTerapieForm::creaFrameConsultazione()
{
    auto riga1 = [this](const QString &etichetta, const QString &nome, const QString &colonna) {
        return CampoRiga(FrameConsultazione(), CampiConsultazione(), etichetta, nome, colonna);
    };
    EditData1 = riga1(QStringLiteral("Data"), QStringLiteral("EditData1"), QStringLiteral("DATA"));
    EditNumero1 = riga1(QStringLiteral("Numero"), QStringLiteral("EditNumero1"), QStringLiteral("NUMERO"));
    EditTitolo1 = riga1(QStringLiteral("Titolo"), QStringLiteral("EditTitolo1"), QStringLiteral("TITOLO"));
    // It is given no column because the stored value is a number code: MostraRigaCorrente writes
    // the matching word from Stati instead.
    EditStatus1 = riga1(QStringLiteral("Status piano"), QStringLiteral("EditStatus1"), QString());
    EditCliente1 = riga1(QStringLiteral("Cliente"), QStringLiteral("EditCliente1"), QStringLiteral("CLIENTE"));
    Cliente1 = creaDatiCliente(FrameConsultazione(), CampiConsultazione(), QStringLiteral("1"));
    EditImpegnativaA1 = riga1(QStringLiteral("Numero Impegnativa"), QStringLiteral("EditImpegnativaA1"),
                              QStringLiteral("NUMEROIMPEGNATIVAA"));
    EditImpegnativaB1 = riga1(QString(), QStringLiteral("EditImpegnativaB1"), QStringLiteral("NUMEROIMPEGNATIVAB"));
    EditDataImpegnativa1 = riga1(QStringLiteral("Data impegn."), QStringLiteral("EditDataImpegnativa1"),
                                 QStringLiteral("DATAIMPEGNATIVA"));
    EditDataIniziale1 =
        riga1(QStringLiteral("Data inizio"), QStringLiteral("EditDataIniziale1"), QStringLiteral("DATAINIZIALE"));
    EditDataFinale1 =
        riga1(QStringLiteral("Data fine"), QStringLiteral("EditDataFinale1"), QStringLiteral("DATAFINALE"));
    EditDiagnosi1 = riga1(QStringLiteral("Diagnosi"), QStringLiteral("EditDiagnosi1"), QStringLiteral("DIAGNOSI"));
    CheckSoloEseguito1 = new QCheckBox(QStringLiteral("Solo eseguito"), FrameConsultazione());
    CheckSoloEseguito1->setObjectName(QStringLiteral("CheckSoloEseguito1"));
    // Disabled for good: it shows the current plan's value, and the box that can be changed is the
    // one in the edit frame.
    CheckSoloEseguito1->setEnabled(false);
    CampiConsultazione()->addWidget(CheckSoloEseguito1, CampiConsultazione()->rowCount(), 1);
    CampiConsultazione()->addWidget(Etichetta(FrameConsultazione(), QStringLiteral("LabelNotaV11"), NotaV1),
                                    CampiConsultazione()->rowCount(), 1);
    EditTotalePiano = CampoSolaLettura(FrameConsultazione(), QStringLiteral("EditTotalePiano"));
    EditTotaleFatturato = CampoSolaLettura(FrameConsultazione(), QStringLiteral("EditTotaleFatturato"));
    LabelTotaleFatturato =
        Etichetta(FrameConsultazione(), QStringLiteral("LabelTotaleFatturato"), QStringLiteral("Totale fatturato"));
    {
        // The row is read once, before anything is added, so that the caption and the layout with
        // the two totals end up side by side.
        const int r = CampiConsultazione()->rowCount();
        auto *totali = new QHBoxLayout;
        totali->addWidget(EditTotalePiano);
        totali->addWidget(LabelTotaleFatturato);
        totali->addWidget(EditTotaleFatturato);
        CampiConsultazione()->addWidget(
            Etichetta(FrameConsultazione(), QStringLiteral("LabelTotalePiano"), QStringLiteral("Totale piano")), r, 0);
        CampiConsultazione()->addLayout(totali, r, 1);
    }
    // Without the link between invoices and plans there is no invoiced total to show.
    // calcolaTotali tests the same setting and skips the query, so the two tests have to stay in
    // step.
    const bool collegamento = Impostazione::Attiva(TabX(), Chiave::CollegamentoFtTerapie);
    LabelTotaleFatturato->setVisible(collegamento);
    EditTotaleFatturato->setVisible(collegamento);
    // These timers put off the queries while the user moves through the list. Starting a running
    // timer begins its wait again, so passing quickly over many plans does not query the archive
    // for each one.
    TimerCliente1 = TimerDigitazione(this, QStringLiteral("TimerCliente1"));
    TimerTotali = TimerDigitazione(this, QStringLiteral("TimerTotali"));

    ButtonVisualizza =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonVisualizza"), QStringLiteral("&Visualizza"));
    ButtonStampa = Pulsante(FrameConsultazione(), QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonStampa2 = Pulsante(FrameConsultazione(), QStringLiteral("ButtonStampa2"), QStringLiteral("S&tampa 2"));
    ButtonStampa3 = Pulsante(FrameConsultazione(), QStringLiteral("ButtonStampa3"), QStringLiteral("Stampa 3"));
    ButtonListaTerapie1 =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonListaTerapie1"), QStringLiteral("&Lista terapie"));
    ButtonConsultaCliente =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonConsultaCliente"), QStringLiteral("&2. Consulta cl."));
    {
        auto *altri = new QHBoxLayout;
        for (QPushButton *b :
             {ButtonVisualizza, ButtonStampa, ButtonStampa2, ButtonStampa3, ButtonListaTerapie1, ButtonConsultaCliente})
            altri->addWidget(b);
        altri->addStretch(1);
        // The cast is unchecked: it relies on the browse frame having a vertical box as its
        // layout.
        static_cast<QVBoxLayout *>(FrameConsultazione()->layout())->addLayout(altri);
    }
}

void TTerapieForm::creaFrameEditazione()
{
    // For the values the user does not type: the date and the number are filled by DopoSettaggio,
    // from the new key row when inserting and from the list when editing.
    auto sola2 = [this](const QString &etichetta, const QString &nome) {
        QLineEdit *e = CampoSolaLettura(FrameEditazione(), nome);
        AggiungiRiga(CampiEditazione(), Etichetta(FrameEditazione(), "Label" + nome, etichetta), e);
        return e;
    };
    EditData2 = sola2(QStringLiteral("Data"), QStringLiteral("EditData2"));
    EditNumero2 = sola2(QStringLiteral("Numero"), QStringLiteral("EditNumero2"));
    EditTitolo2 =
        CampoTestoEditazione(QStringLiteral("Titolo"), QStringLiteral("EditTitolo2"), QStringLiteral("TITOLO"), 100);
    ComboStatus2 = new QComboBox(FrameEditazione());
    ComboStatus2->setObjectName(QStringLiteral("ComboStatus2"));
    // Filled straight from Stati so that the index of the combo is the code to store.
    ComboStatus2->addItems(Stati);
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonStatus2"), QStringLiteral("Status piano"),
                                    ComboStatus2),
                 ComboStatus2);
    EditCliente2 = Campo(FrameEditazione(), QStringLiteral("EditCliente2"), 10);
    ButtonCliente2 = Pulsante(FrameEditazione(), QStringLiteral("ButtonCliente2"), QStringLiteral("&1. Cliente "));
    AggiungiRiga(CampiEditazione(), ButtonCliente2, EditCliente2);
    ButtonEditaCliente =
        Pulsante(FrameEditazione(), QStringLiteral("ButtonEditaCliente"), QStringLiteral("&2.Edita cl."));
    CampiEditazione()->addWidget(ButtonEditaCliente, CampiEditazione()->rowCount(), 1, Qt::AlignLeft);
    Cliente2 = creaDatiCliente(FrameEditazione(), CampiEditazione(), QStringLiteral("2"));
    auto campo2 = [this](const QString &etichetta, QLineEdit *e) {
        AggiungiRiga(CampiEditazione(), PulsanteDidascalia(FrameEditazione(), "Button" + e->objectName(), etichetta, e),
                     e);
        return e;
    };
    EditImpegnativaA2 =
        campo2(QStringLiteral("Numero Impegnativa"), Campo(FrameEditazione(), QStringLiteral("EditImpegnativaA2"), 20));
    EditImpegnativaB2 = Campo(FrameEditazione(), QStringLiteral("EditImpegnativaB2"), 20);
    CampiEditazione()->addWidget(EditImpegnativaB2, CampiEditazione()->rowCount(), 1);
    EditDataImpegnativa2 = campo2(QStringLiteral("Data impegn."),
                                  CampoEditData(FrameEditazione(), QStringLiteral("EditDataImpegnativa2")));
    EditDataIniziale2 =
        campo2(QStringLiteral("Data inizio"), CampoEditData(FrameEditazione(), QStringLiteral("EditDataIniziale2")));
    EditDataFinale2 =
        campo2(QStringLiteral("Data fine"), CampoEditData(FrameEditazione(), QStringLiteral("EditDataFinale2")));
    MemoDiagnosi2 = new QPlainTextEdit(FrameEditazione());
    MemoDiagnosi2->setObjectName(QStringLiteral("MemoDiagnosi2"));
    MemoDiagnosi2->setMaximumHeight(70);
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonDiagnosi2"), QStringLiteral("Diagnosi"),
                                    MemoDiagnosi2),
                 MemoDiagnosi2);
    CheckSoloEseguito2 = new QCheckBox(QStringLiteral("Solo eseguito"), FrameEditazione());
    CheckSoloEseguito2->setObjectName(QStringLiteral("CheckSoloEseguito2"));
    CampiEditazione()->addWidget(CheckSoloEseguito2, CampiEditazione()->rowCount(), 1);
    CampiEditazione()->addWidget(Etichetta(FrameEditazione(), QStringLiteral("LabelNotaV12"), NotaV1),
                                 CampiEditazione()->rowCount(), 1);
    ButtonListaTerapie2 =
        Pulsante(FrameEditazione(), QStringLiteral("ButtonListaTerapie2"), QStringLiteral("&Lista terapie"));
    CampiEditazione()->addWidget(ButtonListaTerapie2, CampiEditazione()->rowCount(), 1, Qt::AlignLeft);
    TimerCliente2 = TimerDigitazione(this, QStringLiteral("TimerCliente2"));
}

void TTerapieForm::creaFrameRicerche()
{
    // These three are the criteria that criteriRicerca reads and AnnullaCriteri empties. The
    // "corrente" fields added after them are tied to columns of the list's row and take no part in
    // the search.
    EditDataRic = CriterioData(QStringLiteral("Data"), QStringLiteral("EditDataRic"));
    EditNumeroRic = CampoCriterio(QStringLiteral("Numero"), QStringLiteral("EditNumeroRic"), 5);
    EditIDRic = CampoCriterio(QStringLiteral("ID"), QStringLiteral("EditIDRic"), 10);
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Data corrente"), QStringLiteral("EditDataRicCorr"),
              QStringLiteral("DATA"));
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Numero corrente"), QStringLiteral("EditNumeroRicCorr"),
              QStringLiteral("NUMERO"));
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("ID corrente"), QStringLiteral("EditIDRicCorr"),
              QStringLiteral("ID"));
}

// The lines page, a third page of the notebook.
void TTerapieForm::creaPaginaListe()
{
    // ListaAperta recognises this page by its position in the notebook, so the page has to be
    // added to it at the end of this method. VaiAllaListaTerapie brings it to the front.
    PaginaListe = new QWidget(Notebook());
    PaginaListe->setObjectName(QStringLiteral("PaginaListe"));
    auto *v = new QVBoxLayout(PaginaListe);
    LabelCliente = Etichetta(PaginaListe, QStringLiteral("LabelCliente"), QString());
    LabelTerapia = Etichetta(PaginaListe, QStringLiteral("LabelTerapia"), QString());
    LabelSolaLettura = Etichetta(PaginaListe, QStringLiteral("LabelSolaLettura"), QString());
    LabelSolaLettura->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    v->addWidget(LabelCliente);
    v->addWidget(LabelTerapia);
    v->addWidget(LabelSolaLettura);
    creaCampiRiga(v);
    creaGrigliaListe(v);
    creaPulsantiLista(v);
    Notebook()->addWidget(PaginaListe);
    TimerProfessionista = TimerDigitazione(this, QStringLiteral("TimerProfessionista"));
    TimerPrestazione = TimerDigitazione(this, QStringLiteral("TimerPrestazione"));
}

// The fields of the current line.
void TTerapieForm::creaCampiRiga(QVBoxLayout *v)
{
    auto *g = new QGridLayout;
    v->addLayout(g);
    int r = 0;
    // Puts a caption at the given column and its field in the next one, on the row that r holds at
    // the time of the call, since r is captured by reference. Called with 2 it fills columns 2 and
    // 3, which is why the second description, which has no caption, is added directly at column 3.
    auto campo = [&](QWidget *didascalia, QLineEdit *e, int colonna) {
        g->addWidget(didascalia, r, colonna);
        g->addWidget(e, r, colonna + 1);
    };
    EditNRiga = CampoSolaLettura(PaginaListe, QStringLiteral("EditNRiga"));
    EditDataRiga = CampoEditData(PaginaListe, QStringLiteral("EditDataRiga"));
    campo(Etichetta(PaginaListe, QStringLiteral("LabelNRiga"), QStringLiteral("NRiga")), EditNRiga, 0);
    campo(PulsanteDidascalia(PaginaListe, QStringLiteral("ButtonDataRiga"), QStringLiteral("Data"), EditDataRiga),
          EditDataRiga, 2);
    ++r;
    EditOraRiga = Campo(PaginaListe, QStringLiteral("EditOraRiga"), 8);
    EditNoteRiga = Campo(PaginaListe, QStringLiteral("EditNoteRiga"), 15);
    campo(PulsanteDidascalia(PaginaListe, QStringLiteral("ButtonOraRiga"), QStringLiteral("Ora"), EditOraRiga),
          EditOraRiga, 0);
    campo(PulsanteDidascalia(PaginaListe, QStringLiteral("ButtonNoteRiga"), QStringLiteral("Note"), EditNoteRiga),
          EditNoteRiga, 2);
    ++r;
    EditProfessionista = Campo(PaginaListe, QStringLiteral("EditProfessionista"), 10);
    ButtonRicProfessionista =
        Pulsante(PaginaListe, QStringLiteral("ButtonRicProfessionista"), QStringLiteral("P&rofessionista"));
    EditDescrProf = CampoSolaLettura(PaginaListe, QStringLiteral("EditDescrProf"));
    campo(ButtonRicProfessionista, EditProfessionista, 0);
    campo(Etichetta(PaginaListe, QStringLiteral("LabelDescrProf"), QStringLiteral("Descrizione Professionista")),
          EditDescrProf, 2);
    ++r;
    EditProfPers = Campo(PaginaListe, QStringLiteral("EditProfPers"), 30);
    campo(Etichetta(PaginaListe, QStringLiteral("LabelProfPers"), QStringLiteral("Professionista pers.")), EditProfPers,
          2);
    ++r;
    EditPrestazione = Campo(PaginaListe, QStringLiteral("EditPrestazione"), 10);
    ButtonRicPrestazione =
        Pulsante(PaginaListe, QStringLiteral("ButtonRicPrestazione"), QStringLiteral("&Prestazione"));
    EditDescrPrest1 = CampoSolaLettura(PaginaListe, QStringLiteral("EditDescrPrest1"));
    campo(ButtonRicPrestazione, EditPrestazione, 0);
    campo(Etichetta(PaginaListe, QStringLiteral("LabelDescrPrest"), QStringLiteral("Descrizione Prestazione")),
          EditDescrPrest1, 2);
    ++r;
    EditDescrPrest2 = CampoSolaLettura(PaginaListe, QStringLiteral("EditDescrPrest2"));
    g->addWidget(EditDescrPrest2, r, 3);
    ++r;
    EditDescrPers = Campo(PaginaListe, QStringLiteral("EditDescrPers"), 50);
    campo(Etichetta(PaginaListe, QStringLiteral("LabelDescrPers"), QStringLiteral("Descrizione pers.")), EditDescrPers,
          2);
    ++r;
    EditPC = Campo(PaginaListe, QStringLiteral("EditPC"), 2);
    // a number takes every key typed: leaving the field reads the whole text
    EditImportoPers = Campo(PaginaListe, QStringLiteral("EditImportoPers"));
    campo(PulsanteDidascalia(PaginaListe, QStringLiteral("ButtonPC"), QStringLiteral("PC"), EditPC), EditPC, 0);
    campo(PulsanteDidascalia(PaginaListe, QStringLiteral("ButtonImportoPers"), QStringLiteral("Importo Pers."),
                             EditImportoPers),
          EditImportoPers, 2);
    VirgolaDecimale(EditImportoPers);
    ++r;
    CheckPrestFis = new QCheckBox(QStringLiteral("Prest. Fis."), PaginaListe);
    CheckPrestFis->setObjectName(QStringLiteral("CheckPrestFis"));
    g->addWidget(CheckPrestFis, r, 1);
}

// The generators over the lines, then the lines themselves.
void TTerapieForm::creaGrigliaListe(QVBoxLayout *v)
{
    auto *gen = new QHBoxLayout;
    ButtonGenTerapie = Pulsante(PaginaListe, QStringLiteral("ButtonGenTerapie"), QStringLiteral("Gen. List. &Terapie"));
    ButtonGenVisite =
        Pulsante(PaginaListe, QStringLiteral("ButtonGenVisite"), QStringLiteral("Gen. List. Altre &visite"));
    ButtonFissaAppuntamenti =
        Pulsante(PaginaListe, QStringLiteral("ButtonFissaAppuntamenti"), QStringLiteral("Fissa appuntamenti"));
    for (QPushButton *b : {ButtonGenTerapie, ButtonGenVisite, ButtonFissaAppuntamenti})
        gen->addWidget(b);
    gen->addStretch(1);
    v->addLayout(gen);

    GridListe = new QTableView(PaginaListe);
    GridListe->setObjectName(QStringLiteral("GridListe"));
    GridListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridListe->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells cannot be edited in place: changes go through the fields above the grid, whose
    // handlers check them and write them to TableLista.
    GridListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order of these 14 columns is repeated by the value lists in aggiornaGriglia, which fills
    // them all, and in modificata, which fills the first 11. A column added or moved here has to
    // be changed in both. The last three hold the booked agenda slot.
    modelloLista_ = new QStandardItemModel(0, 14, GridListe);
    modelloLista_->setHorizontalHeaderLabels(
        {QStringLiteral("N."), QStringLiteral("Data"), QStringLiteral("Ora"), QStringLiteral("Professionista"),
         QStringLiteral("Prestazione"), QStringLiteral("Note"), QStringLiteral("PC"), QStringLiteral("Prest. Fis."),
         QStringLiteral("Prof. pers."), QStringLiteral("Descr. pers."), QStringLiteral("Importo pers."),
         QStringLiteral("Age_IDScheda"), QStringLiteral("Age_Ora"), QStringLiteral("Age_CodiceStanza")});
    GridListe->setModel(modelloLista_);
    v->addWidget(GridListe, 1);
}

void TTerapieForm::creaPulsantiLista(QVBoxLayout *v)
{
    auto *pulsanti = new QHBoxLayout;
    ButtonMemorizzaLista = Pulsante(PaginaListe, QStringLiteral("ButtonMemorizzaLista"), QStringLiteral("&Memorizza"));
    ButtonNuovaRiga = Pulsante(PaginaListe, QStringLiteral("ButtonNuovaRiga"), QStringLiteral("&Nuova R."));
    ButtonInsRiga = Pulsante(PaginaListe, QStringLiteral("ButtonInsRiga"), QStringLiteral("In&s. riga"));
    ButtonDuplica = Pulsante(PaginaListe, QStringLiteral("ButtonDuplica"), QStringLiteral("&Duplica"));
    ButtonEliminaRiga = Pulsante(PaginaListe, QStringLiteral("ButtonEliminaRiga"), QStringLiteral("&Elimina"));
    ButtonAnnullaLista = Pulsante(PaginaListe, QStringLiteral("ButtonAnnullaLista"), QStringLiteral("&Annulla"));
    ButtonAzzera = Pulsante(PaginaListe, QStringLiteral("ButtonAzzera"), QStringLiteral("A&zzera tutto"));
    ButtonChiudiLista = Pulsante(PaginaListe, QStringLiteral("ButtonChiudiLista"), QStringLiteral("Ch&iudi"));
    ButtonLiberaApp =
        Pulsante(PaginaListe, QStringLiteral("ButtonLiberaApp"), QStringLiteral("Libera appuntamento da age."));
    ButtonLiberaTutti =
        Pulsante(PaginaListe, QStringLiteral("ButtonLiberaTutti"), QStringLiteral("Libera tutti appuntamenti da age."));
    for (QPushButton *b : {ButtonMemorizzaLista, ButtonNuovaRiga, ButtonInsRiga, ButtonDuplica, ButtonEliminaRiga,
                           ButtonAnnullaLista, ButtonAzzera, ButtonChiudiLista, ButtonLiberaApp, ButtonLiberaTutti})
        pulsanti->addWidget(b);
    pulsanti->addStretch(1);
    v->addLayout(pulsanti);
}

// The plans' commands and the client's decoders.
void TTerapieForm::collegaSegnaliTerapie()
{
    // Removes whatever the registry had connected to its Edit button, so that EditTerapia and its
    // invoice check run in its place. It must come before the next line, or it would remove the
    // new connection as well.
    QObject::disconnect(PulsanteRegistro(Tasto::Edit), &QPushButton::clicked, nullptr, nullptr);
    Collega(PulsanteRegistro(Tasto::Edit), &QPushButton::clicked, this, [this] { EditTerapia(); });
    Collega(ButtonListaTerapie1, &QPushButton::clicked, this, [this] { VaiAllaListaTerapie(); });
    Collega(ButtonListaTerapie2, &QPushButton::clicked, this, &TTerapieForm::memorizzaEVaiAllaLista);
    Collega(ButtonCliente2, &QPushButton::clicked, this, [this] { RicercaCliente(); });
    Collega(ButtonEditaCliente, &QPushButton::clicked, this, [this] { EditaCliente(); });
    Collega(ButtonConsultaCliente, &QPushButton::clicked, this, [this] { ConsultaCliente(); });
    Collega(ButtonVisualizza, &QPushButton::clicked, this, [this] { Stampa(0); });
    Collega(ButtonStampa, &QPushButton::clicked, this, [this] { Stampa(1); });
    Collega(ButtonStampa2, &QPushButton::clicked, this, [this] { Stampa(2); });
    Collega(ButtonStampa3, &QPushButton::clicked, this, [this] { Stampa(3); });
    // The code is read when the timer fires and not when it was started, so the client decoded is
    // the one on show at that moment.
    Collega(TimerCliente1, &QTimer::timeout, this, [this] { decodificaCliente(EditCliente1->text(), Cliente1); });
    Collega(TimerCliente2, &QTimer::timeout, this, [this] { decodificaCliente(EditCliente2->text(), Cliente2); });
    Collega(EditCliente2, &QLineEdit::textChanged, this, &TTerapieForm::clienteEditazioneCambiato);
    Collega(TimerTotali, &QTimer::timeout, this, [this] { calcolaTotali(); });
}

void TTerapieForm::memorizzaEVaiAllaLista()
{
    // A save that is refused or fails leaves the user in the edit frame, and the lines are not
    // opened.
    if (Memorizzazione())
        VaiAllaListaTerapie();
}

// Empties the client's data at once, so that the old client's name does not stay beside a new
// code, and leaves the query to the timer, which starts over at each key.
void TTerapieForm::clienteEditazioneCambiato()
{
    decodificaCliente(QString(), Cliente2);
    TimerCliente2->start();
}

// The lines' commands, the fields of the current line and their decoders.
void TTerapieForm::collegaSegnaliLista()
{
    Collega(ButtonMemorizzaLista, &QPushButton::clicked, this, [this] { MemorizzazioneLista(); });
    Collega(ButtonNuovaRiga, &QPushButton::clicked, this, [this] { NuovaRiga(); });
    Collega(ButtonInsRiga, &QPushButton::clicked, this, [this] { InserimentoRiga(); });
    Collega(ButtonDuplica, &QPushButton::clicked, this, [this] { DuplicaRiga(); });
    Collega(ButtonEliminaRiga, &QPushButton::clicked, this, [this] { EliminaRigaLista(); });
    Collega(ButtonAnnullaLista, &QPushButton::clicked, this, [this] { AnnullaLista(); });
    Collega(ButtonAzzera, &QPushButton::clicked, this, [this] { AzzeraLista(); });
    Collega(ButtonChiudiLista, &QPushButton::clicked, this, [this] { ChiudiLista(); });
    Collega(ButtonGenTerapie, &QPushButton::clicked, this, [this] { GeneraDaAgenda(true); });
    Collega(ButtonGenVisite, &QPushButton::clicked, this, [this] { GeneraDaAgenda(false); });
    Collega(ButtonRicProfessionista, &QPushButton::clicked, this, [this] { RicercaProfessionista(); });
    Collega(ButtonRicPrestazione, &QPushButton::clicked, this, [this] { RicercaPrestazione(); });
    Collega(ButtonFissaAppuntamenti, &QPushButton::clicked, this, [this] { FissaAppuntamenti(); });
    Collega(ButtonLiberaApp, &QPushButton::clicked, this, [this] { LiberaAppuntamentoCorrente(); });
    Collega(ButtonLiberaTutti, &QPushButton::clicked, this, [this] { LiberaTuttiAppuntamenti(); });
    GridListe->setContextMenuPolicy(Qt::CustomContextMenu);
    Collega(GridListe, &QWidget::customContextMenuRequested, this, [this] { SintesiFisioterapia()(this, this); });
    // This connects to the selection model the grid has now. A later setModel on the grid would
    // create another one, and moves between lines would no longer reach rigaListaCambiata.
    Collega(GridListe->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TTerapieForm::rigaListaCambiata);
    // a typed change goes into the current line; a date, time or amount only once it reads as one
    legaTesto(EditNoteRiga, &RigaTerapia::Note);
    // These fields take any text, so each key goes straight into the member of the current line.
    // The date, the time and the amount have handlers of their own because their text may not be
    // readable yet.
    legaTesto(EditProfessionista, &RigaTerapia::Professionista);
    legaTesto(EditProfPers, &RigaTerapia::ProfPers);
    legaTesto(EditPrestazione, &RigaTerapia::Prestazione);
    legaTesto(EditDescrPers, &RigaTerapia::DescrPers);
    legaTesto(EditPC, &RigaTerapia::PC);
    Collega(EditDataRiga, &QLineEdit::textChanged, this, &TTerapieForm::dataRigaCambiata);
    Collega(EditOraRiga, &QLineEdit::textChanged, this, &TTerapieForm::oraRigaCambiata);
    Collega(EditImportoPers, &QLineEdit::textChanged, this, &TTerapieForm::importoPersCambiato);
    // leaving a field (or Enter) whose text does not read as a value refuses it
    for (QLineEdit *e : {EditDataRiga, EditOraRiga, EditImportoPers})
        Collega(e, &QLineEdit::editingFinished, this, [this, e] { campoRigaLasciato(e); });
    Collega(CheckPrestFis, &QCheckBox::toggled, this, &TTerapieForm::prestFisCambiata);
    // A second connection on the same field: legaTesto stores the code in the line, this one
    // refreshes its description. It also runs when mostraRiga fills the field, which is how the
    // description follows the line.
    Collega(EditProfessionista, &QLineEdit::textChanged, this, &TTerapieForm::professionistaCambiato);
    Collega(EditPrestazione, &QLineEdit::textChanged, this, &TTerapieForm::prestazioneCambiata);
    Collega(TimerProfessionista, &QTimer::timeout, this, &TTerapieForm::decodificaProfessionista);
    Collega(TimerPrestazione, &QTimer::timeout, this, &TTerapieForm::decodificaPrestazione);
}

// Follows the user's moves in the grid. Moves made by code are skipped through mostrando_, and so
// is a move to the line already current.
void TTerapieForm::rigaListaCambiata(const QModelIndex &indice)
{
    if (mostrando_ || !indice.isValid() || indice.row() == corrente_)
        return;
    // a value typed that does not read keeps the grid on its line
    if (!campiRigaLeggibili()) {
        // The position is copied now because the return to the line is queued: the selection model
        // is still in the middle of its change, and moving the current row back from inside its
        // own signal would interfere with it.
        const int riga = corrente_;
        QMetaObject::invokeMethod(
            this, [this, riga] { VaiARiga(riga); }, Qt::QueuedConnection);
        return;
    }
    corrente_ = indice.row();
    mostraRiga();
}

// One handler serves the plain text fields: the pointer to member says which part of the line the
// field writes to.
void TTerapieForm::legaTesto(QLineEdit *e, QString RigaTerapia::*membro)
{
    Collega(e, &QLineEdit::textChanged, this, [this, e, membro] { testoRigaCambiato(e, membro); });
}

void TTerapieForm::testoRigaCambiato(QLineEdit *e, QString RigaTerapia::*membro)
{
    // The guard shared by the handlers of the line's fields: nothing is written while code is
    // filling them, when there is no current line, or when the page is read-only. Without the
    // first test, showing a line would mark the list as modified.
    if (mostrando_ || corrente_ < 0 || solaLettura_)
        return;
    TableLista[corrente_].*membro = e->text();
    modificata();
}

namespace {

// The line's own amount: IMPORTOPERS is NUMERIC(15,2).
RegolaNumero regolaImportoPers() { return RegolaNumero::Colonna(QStringLiteral("Importo Pers."), 15, 2); }

} // namespace

void TTerapieForm::dataRigaCambiata()
{
    if (mostrando_ || corrente_ < 0 || solaLettura_)
        return;
    const QString t = EditDataRiga->text().trimmed();
    const auto d = FormatiLibreria().StrToDate(t);
    // An empty field removes the date and a readable one sets it. Any other text puts back the
    // date the line had when it was last shown, not the last readable one typed, so a half-typed
    // date is never left in the line.
    TableLista[corrente_].Data = t.isEmpty() ? QDate() : d ? *d : rigaMostrata_.Data;
    modificata();
}

void TTerapieForm::oraRigaCambiata()
{
    if (mostrando_ || corrente_ < 0 || solaLettura_)
        return;
    const QString t = EditOraRiga->text().trimmed();
    const auto o = FormatiLibreria().StrToTime(t);
    // The same three cases as for the date: empty removes the time, readable sets it, anything
    // else restores the time in rigaMostrata_.
    TableLista[corrente_].Ora = t.isEmpty() ? QTime() : o ? *o : rigaMostrata_.Ora;
    modificata();
}

void TTerapieForm::importoPersCambiato()
{
    if (mostrando_ || corrente_ < 0 || solaLettura_)
        return;
    const LetturaNumero l = LeggiNumeroDigitato(EditImportoPers->text(), regolaImportoPers());
    // Only a text that passes the column's rule reaches the line; otherwise the amount it had when
    // last shown is put back, and the field keeps the typed text until it is left.
    TableLista[corrente_].ImportoPers = l.Valida() ? l.valore : rigaMostrata_.ImportoPers;
    modificata();
}

// Checks one of the three fields that need parsing, and tells the user when the text is refused.
// It returns true without looking when there is nothing to protect: fields being filled by code,
// no current line, or a read-only page.
bool TTerapieForm::campoRigaLeggibile(QLineEdit *e)
{
    if (mostrando_ || corrente_ < 0 || solaLettura_)
        return true;
    // the refusal's message takes the focus from the field: that is no exit
    rifiutando_ = true;
    bool ok = true;
    if (e == EditDataRiga) {
        ok = VerificaCampoData(e, {QStringLiteral("Data"), true, false}, this);
    } else if (e == EditOraRiga) {
        const QString t = e->text().trimmed();
        // An empty time is accepted: a line may have no time.
        if (!t.isEmpty() && !FormatiLibreria().StrToTime(t))
            ok = RifiutaTesto(e, QStringLiteral("Specificare un'ora valida per \"Ora\": ore:minuti, per esempio 09:30"),
                              this);
    } else {
        // Reached for any field that is neither the date nor the time, so a new field passed here
        // would be judged as an amount until it gets a branch of its own.
        ok = VerificaCampoNumero(e, regolaImportoPers(), this);
    }
    rifiutando_ = false;
    return ok;
}

// Stops at the first field that is refused, so the user gets one message at a time, in the order
// date, time, amount. Commands that leave the current line or save the list call it first, because
// moving on would replace the typed text.
bool TTerapieForm::campiRigaLeggibili()
{
    return campoRigaLeggibile(EditDataRiga) && campoRigaLeggibile(EditOraRiga) && campoRigaLeggibile(EditImportoPers);
}

// Runs when a checked field is left or Enter is pressed. If the text reads, the line is shown
// again, which rewrites the field in the standard form, so half past nine becomes 09:30, and makes
// the new value the one to fall back on.
void TTerapieForm::campoRigaLasciato(QLineEdit *e)
{
    // The refusal's message takes the focus and so ends the editing of the field again;
    // rifiutando_ keeps that from raising a second message.
    if (rifiutando_ || !campoRigaLeggibile(e))
        return;
    mostraRiga();
}

void TTerapieForm::prestFisCambiata(bool spuntata)
{
    if (mostrando_ || corrente_ < 0 || solaLettura_)
        return;
    TableLista[corrente_].PrestFis = spuntata;
    modificata();
}

void TTerapieForm::professionistaCambiato()
{
    // Cleared at once so that the description of the previous code is not shown while the timer
    // waits.
    EditDescrProf->clear();
    TimerProfessionista->start();
}

void TTerapieForm::prestazioneCambiata()
{
    EditDescrPrest1->clear();
    EditDescrPrest2->clear();
    TimerPrestazione->start();
}

// The description was emptied when the code changed, so an empty or unknown code simply leaves it
// empty.
void TTerapieForm::decodificaProfessionista()
{
    QString descrizione, collegamento;
    if (!EditProfessionista->text().isEmpty() && agganciaProfApp(EditProfessionista->text(), descrizione, collegamento))
        EditDescrProf->setText(descrizione);
}

void TTerapieForm::decodificaPrestazione()
{
    QString descrizione, collegamento, d1, d2;
    // The professional is decoded first because the link code found there decides where the
    // service is looked up. With no professional, or an unknown one, the link stays empty and
    // agganciaPrestaz uses the standard services.
    if (!EditProfessionista->text().isEmpty())
        agganciaProfApp(EditProfessionista->text(), descrizione, collegamento);
    if (!EditPrestazione->text().isEmpty() && agganciaPrestaz(EditPrestazione->text(), collegamento, d1, d2)) {
        EditDescrPrest1->setText(d1);
        EditDescrPrest2->setText(d2);
    }
}

// The registry: the plan's columns, the checks before a save or a deletion, the search.
void TTerapieForm::configuraRegistro()
{
    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione terapie");
    c.Tabella = QStringLiteral("TERAPIE");
    c.ColonnaChiave = QStringLiteral("ID");
    c.SituazioneForm = dm->Situazioni().FormTerapie;
    c.SituazioneGriglia = dm->Situazioni().RVMGridTerapie;
    // Gives the id of a new plan, taken from the database generator, so two workstations inserting
    // together get different ids. After an error has been shown, the empty string stands for "no
    // id"; a lost server is passed on instead.
    c.CalcolaCodice = [this] {
        try {
            return TabX()->ValoreGeneratore(QStringLiteral("IDTERAPIECOUNTER"));
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            MessageDlg(MessaggiEditazione::ErroreInserimento, TipoMsg::Error, mbOK, this);
            return QString();
        } catch (const std::exception &) {
            MessageDlg(MessaggiEditazione::ErroreInserimento, TipoMsg::Error, mbOK, this);
            return QString();
        }
    };
    // The date of the new row is written as an SQL expression, so it comes from the database and
    // not from this computer's clock. DopoSettaggio reads it back to show it.
    c.ValoriRigaChiave = {{QStringLiteral("DATA"), QStringLiteral("CURRENT_DATE")}};
    c.Esiste = [this](const QString &id) { return RigaPresente(id); };
    // The same kind of lock, on the same id, is taken by the page of the lines and tried before
    // printing, so a plan cannot have its header edited on one workstation and its lines on
    // another.
    c.Lock = [dm](const QString &id, bool blocca) { return dm->CheckLock(Blocco::Terapie, {id}, blocca); };
    // Each entry has the column, how to empty the field, how to load it and which value to save.
    // The status is saved as the combo's index, with 0 in place of the -1 that a combo without a
    // selection gives.
    c.Campi = {
        {QStringLiteral("STATUS"), [this] { ComboStatus2->setCurrentIndex(0); },
         [this](IBQuery *riga) {
             ComboStatus2->setCurrentIndex(indiceStato(riga->FieldByName(QStringLiteral("STATUS")).AsString()));
         },
         [this]() -> QVariant { return std::max(0, ComboStatus2->currentIndex()); }},
        CampoTesto(EditCliente2, QStringLiteral("CLIENTE")),
        CampoTesto(EditImpegnativaA2, QStringLiteral("NUMEROIMPEGNATIVAA")),
        CampoTesto(EditImpegnativaB2, QStringLiteral("NUMEROIMPEGNATIVAB")),
        CampoData(EditDataImpegnativa2, QStringLiteral("DATAIMPEGNATIVA")),
        CampoData(EditDataIniziale2, QStringLiteral("DATAINIZIALE")),
        CampoData(EditDataFinale2, QStringLiteral("DATAFINALE")),
        {QStringLiteral("DIAGNOSI"), [this] { MemoDiagnosi2->clear(); },
         [this](IBQuery *riga) {
             MemoDiagnosi2->setPlainText(riga->FieldByName(QStringLiteral("DIAGNOSI")).AsString());
         },
         [this]() -> QVariant { return testoONull(MemoDiagnosi2->toPlainText()); }},
        CampoSpunta(CheckSoloEseguito2, QStringLiteral("SOLOESEGUITO")),
    };
    // The client must be given before it is looked up, so that an empty field gets its own
    // message. The date checks are what lets CampoData treat an unreadable text as NULL.
    c.Controlli = {
        [this] {
            return CampoRichiesto(EditCliente2, QStringLiteral("Attenzione: è necessario specificare un cliente"),
                                  this);
        },
        [this, dm] {
            return CampoEsistente(
                EditCliente2,
                [dm](const QString &c) { return dm->VerificaEsistenza(Blocco::Clienti, {ApostrofoInAcuto(c)}); },
                QStringLiteral("Attenzione: il cliente inserito è inesistente"), this);
        },
        [this] { return controlloData(EditDataImpegnativa2, QStringLiteral("Data impegn.")); },
        [this] { return controlloData(EditDataIniziale2, QStringLiteral("Data inizio")); },
        [this] { return controlloData(EditDataFinale2, QStringLiteral("Data fine")); },
    };
    // Each check returns false, after telling the user why, to stop the deletion. A plan that
    // still has lines is refused first, then one that is linked to an invoice.
    c.ControlliEliminazione = {
        [this](const QString &id) {
            if (!esistonoRighe(id))
                return true;
            Avviso(QStringLiteral("La terapia selezionata contiene una lista"), this);
            return false;
        },
        [this](const QString &id) {
            if (!CheckCollegamentoFt(id))
                return true;
            Avviso(AvvisoCollegataEliminazione, this);
            return false;
        },
    };
    c.CriteriRicerca = [this](QStringList &sql, QString &sommario) { criteriRicerca(sql, sommario); };
    c.AnnullaCriteri = [this] {
        for (QLineEdit *e : {EditDataRic, EditNumeroRic, EditIDRic})
            e->clear();
    };
    c.PulsanteAggiorna = true;
    Configura(std::move(c));
}

void TTerapieForm::criteriRicerca(QStringList &sql, QString &sommario)
{
    RicercaTerapie r;
    // The typed text is passed along with the parsed value. A text that is there while the parsed
    // date or id is missing can then be told from a criterion left empty.
    if (const QString data = EditDataRic->text().trimmed(); !data.isEmpty())
        r.data = FormatiLibreria().StrToDate(data);
    r.dataDigitata = EditDataRic->text();
    r.numero = EditNumeroRic->text();
    bool intero = false;
    // The id counts only when the whole trimmed text is an integer: "12" sets it, "12a" leaves it
    // unset.
    if (const qint64 id = EditIDRic->text().trimmed().toLongLong(&intero); intero)
        r.id = id;
    r.idDigitato = EditIDRic->text();
    CriteriRicercaTerapie(r, sql, sommario);
}

TTerapieForm::~TTerapieForm() = default;

bool TTerapieForm::ListaAperta() const { return Notebook()->currentIndex() == Notebook()->indexOf(PaginaListe); }

// ---------------------------------------------------------------- plans

void TTerapieForm::SettaPerConsEstCli(const QString &codiceCliente)
{
    // Limits the window to the plans of one client. The flag is set before the page change below
    // because DopoCambioPagina reads it to switch off the commands that open the client registry.
    restrizione_ = true;
    clienteFisso_ = codiceCliente;
    // The hook already in place is kept and called first, so what the registry does before opening
    // the list still happens.
    const auto prima = Griglia()->BeforeOpen;
    const QString riga = CriterioClienteTerapie(codiceCliente);
    Griglia()->BeforeOpen = [this, prima, riga] {
        if (prima)
            prima();
        if (Griglia()->Tag == 1)
            return;
        // The client's condition becomes the second line of the query, as positions start from 0.
        // The text is then copied to SQLIniziale, so that the grid's starting query includes the
        // restriction too.
        QueryLista()->SQL.insert(1, riga);
        Griglia()->SQLIniziale = QueryLista()->SQL;
    };
    // The list is opened only now that the hook is in place; opened earlier, it would show the
    // plans of other clients.
    ApriLista();
    // Stays on the current page when that is page 1; from any other, the lines included, it goes
    // to page 0.
    CambiaPagina(Notebook()->currentIndex() == 1 ? 1 : 0);
}

bool TTerapieForm::CheckCollegamentoFt() { return CheckCollegamentoFt(CodiceRiga()); }

bool TTerapieForm::CheckCollegamentoFt(const QString &id)
{
    // With the setting off a link does not count, and plans stay editable and deletable. Where it
    // is true, the result blocks the edit and the deletion and makes the lines read-only.
    if (id.isEmpty() || !Impostazione::Attiva(TabX(), Chiave::CollegamentoFtTerapie))
        return false;
    // a snapshot of its own: an invoice linked meanwhile counts
    return PianoFatturato(TabX()->IBDatabase1(), id.toLongLong());
}

void TTerapieForm::EditTerapia()
{
    // With an empty list there is no plan to check, and the call goes straight on to EditX.
    if (!ListaVuota() && CheckCollegamentoFt()) {
        Avviso(AvvisoCollegata, this);
        return;
    }
    EditX();
}

// An empty date is accepted, so a plan can be saved without its start and end. GeneraDaAgenda is
// stricter and asks for both.
bool TTerapieForm::controlloData(QLineEdit *campo, const QString &didascalia)
{
    const QString t = campo->text().trimmed();
    if (t.isEmpty() || FormatiLibreria().StrToDate(t))
        return true;
    // the text stays as typed, to be corrected
    return RifiutaTesto(campo, "Impostare una data valida per \"" + didascalia + "\"", this);
}

bool TTerapieForm::esistonoRighe(const QString &id)
{
    // The transaction is started afresh so that lines saved meanwhile by another workstation are
    // seen before the plan is deleted.
    RiavviaTransazione(Transazione2());
    return EsistonoRighePiano(Transazione2(), id.toLongLong());
}

void TTerapieForm::MostraRigaCorrente()
{
    TFormRegistro::MostraRigaCorrente();
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    // Without a row the look-up falls back to position 0, whose word would suggest a real status;
    // the next test clears it again.
    EditStatus1->setText(
        Stati[indiceStato(riga ? QueryLista()->FieldByName(QStringLiteral("STATUS")).AsString() : QString())]);
    if (!riga)
        EditStatus1->clear();
    CheckSoloEseguito1->setChecked(riga && QueryLista()->FieldByName(QStringLiteral("SOLOESEGUITO")).AsString() == "1");
    const QString id = CodiceRiga();
    // This method may run again on the same plan, so the totals are emptied and recalculated only
    // when the id differs from the last one shown. The calculation itself waits for the timer.
    if (id != idMostrato_) {
        idMostrato_ = id;
        EditTotalePiano->clear();
        EditTotaleFatturato->clear();
        TimerTotali->start();
    }
    // Compared by code, so moving between two plans of the same client keeps the decoded data
    // without another query.
    if (EditCliente1->text() != clienteMostrato1_) {
        clienteMostrato1_ = EditCliente1->text();
        decodificaCliente(QString(), Cliente1);
        TimerCliente1->start();
    }
}

void TTerapieForm::DopoApertura()
{
    TitoliColonne({{"ID", "Id."},
                   {"DATA", "Data"},
                   {"NUMERO", "Numero"},
                   {"TITOLO", "Titolo"},
                   {"STATUS", "Status"},
                   {"CLIENTE", "Cliente"},
                   {"NUMEROIMPEGNATIVAA", "Numero impegn."},
                   {"NUMEROIMPEGNATIVAB", "Numero impegn. (2)"},
                   {"DATAIMPEGNATIVA", "Data impegn."},
                   {"DATAINIZIALE", "Data inizio"},
                   {"DATAFINALE", "Data fine"},
                   {"DIAGNOSI", "Diagnosi"},
                   {"SOLOESEGUITO", "Solo eseguito"}});
}

void TTerapieForm::DopoSettaggio(StatoEdit stato)
{
    const QString id = CodiceCorrente();
    if (stato == StatoEdit::Inserimento) {
        // the number is the highest plus one, taken when the key row is there
        IBTransaction *tr = QueryAux1()->Transaction();
        try {
            // The number is found, written and confirmed under one guard. The date and the number
            // are read back only after the confirmation, so the fields show what the row really
            // contains.
            GuardiaScrittura g(tr);
            QString numero;
            DataModule()->NumeroTerapia(numero);
            QueryAux1()->Close();
            NumeraPiano(tr, id.toLongLong(), numero);
            g.Conferma();
            const DataNumeroPiano letti = LeggiDataNumeroPiano(tr, id.toLongLong());
            EditData2->setText(letti.data);
            EditNumero2->setText(letti.numero);
        } catch (const std::exception &e) {
            // a lost server: the window's command wrapper says it, and closes the window at the next command
            if (ServerNonRaggiungibile(e))
                throw;
            MessageDlg(MessaggiEditazione::ErroreInserimento, TipoMsg::Error, mbOK, this);
            // the key row goes once the interface has settled in inserting
            QTimer::singleShot(0, this, [this] { Annulla(); });
        }
    } else {
        EditData2->setText(QueryLista()->FieldByName(QStringLiteral("DATA")).AsString());
        EditNumero2->setText(QueryLista()->FieldByName(QStringLiteral("NUMERO")).AsString());
    }
    // Started here as well because the field's textChanged does not fire when the code stays the
    // same, for example when two plans of one client are edited in turn, and the client's data
    // would not be loaded.
    decodificaCliente(QString(), Cliente2);
    TimerCliente2->start();
}

// Page 0 holds both the browse and the edit frame, so the page number alone is not enough to
// choose the buttons. The two registry buttons also stay off when the window is limited to one
// client.
void TTerapieForm::DopoCambioPagina(int pagina)
{
    const bool consultazione = pagina == 0 && !FrameEditazioneAperto();
    const bool editazione = pagina == 0 && FrameEditazioneAperto();
    for (QPushButton *b : {ButtonVisualizza, ButtonStampa, ButtonStampa2, ButtonStampa3, ButtonListaTerapie1})
        b->setEnabled(consultazione);
    ButtonConsultaCliente->setEnabled(consultazione && !restrizione_);
    for (QPushButton *b : {ButtonListaTerapie2, ButtonCliente2})
        b->setEnabled(editazione);
    ButtonEditaCliente->setEnabled(editazione && !restrizione_);
}

bool TTerapieForm::AbbandonaModifiche()
{
    // Worked out before modificata_ is cleared on the next line, since afterwards there would be
    // no trace of the lines being dropped.
    const bool righe = ListaAperta() && modificata_ && !solaLettura_;
    modificata_ = false;
    bloccoLista_.Rilascia();
    // The base method stands first because || skips its right-hand side once the left is true: the
    // other way round, dropping unsaved lines would leave the base's own clean-up undone.
    return TFormRegistro::AbbandonaModifiche() || righe;
}

bool TTerapieForm::PuoChiudere()
{
    // unsaved lines are not dropped by closing the window
    if (ListaAperta() && modificata_ && !solaLettura_) {
        Avviso(MessaggiEditazione::Chiusura, this);
        return false;
    }
    // The lock is released only after the base has agreed to close. If it refuses, the page stays
    // open and must still hold the plan.
    if (!TFormRegistro::PuoChiudere())
        return false;
    bloccoLista_.Rilascia();
    return true;
}

// Empties the client fields and fills them again from the code. Callers pass an empty code to
// clear them only, and an unknown code also leaves them empty.
void TTerapieForm::decodificaCliente(const QString &codice, const DatiCliente &d)
{
    for (QLineEdit *e :
         {d.RagSoc, d.Indirizzo, d.Cap, d.Citta, d.Provincia, d.PI, d.CF, d.Libretto, d.Esenzione, d.ASL})
        e->clear();
    if (codice.isEmpty())
        return;
    RiavviaTransazione(Transazione2());
    const auto dati = DatiClientePiano(Transazione2(), ApostrofoInAcuto(codice));
    if (!dati)
        return;
    int i = 0;
    // The values are assigned by position, so this order has to match that of the data returned by
    // DatiClientePiano. Moving a field here would put, say, the postcode under the city.
    for (QLineEdit *e :
         {d.RagSoc, d.Indirizzo, d.Cap, d.Citta, d.Provincia, d.PI, d.CF, d.Libretto, d.Esenzione, d.ASL})
        e->setText(dati->at(i++));
}

void TTerapieForm::calcolaTotali()
{
    EditTotalePiano->clear();
    EditTotaleFatturato->clear();
    const QString id = CodiceRiga();
    if (id.isEmpty())
        return;
    // a snapshot of its own: the lines are saved in transactions of their own
    TransazionePropria tr(nullptr, TabX()->IBDatabase1());
    tr.StartTransaction();
    EditTotalePiano->setText(TotalePiano(&tr, id.toLongLong()).FormattaMigliaia(2));
    // Stops before the second query when the invoiced total is hidden.
    if (!Impostazione::Attiva(TabX(), Chiave::CollegamentoFtTerapie))
        return;
    EditTotaleFatturato->setText(TotaleFatturatoPiano(&tr, id.toLongLong()).FormattaMigliaia(2));
}

void TTerapieForm::RicercaCliente()
{
    RichiestaRicercaRVM r = RicercaClienti(DataModule(), EditCliente2->text());
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                  {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}};
    const QString scelta = EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, r.Testo());
    // The look-up returns its fields joined by semicolons, the code first. With no code the field
    // is left as it was; otherwise setting it starts the client's decoding through textChanged.
    const QString codice = EstraiElementoW(scelta, 1, ';');
    if (!codice.isEmpty())
        EditCliente2->setText(codice);
}

void TTerapieForm::EditaCliente()
{
    RichiestaRegistroClienti r;
    r.codice = EditCliente2->text();
    // With no code typed the registry opens to choose a client, otherwise it opens on that client
    // for editing.
    r.modo = r.codice.isEmpty() ? RichiestaRegistroClienti::Scelta : RichiestaRegistroClienti::Editazione;
    ClienteScelto scelto;
    if (!RegistroClienti()(this, RifDataModule, r, scelto))
        return;
    EditCliente2->setText(scelto.codice);
    EditCliente2->setFocus();
    // Decoded directly because the client's data may have been edited under an unchanged code, and
    // then textChanged does not fire.
    decodificaCliente(scelto.codice, Cliente2);
}

void TTerapieForm::ConsultaCliente()
{
    if (ListaVuota()) {
        Avviso(QStringLiteral("Nessun record selezionato"), this);
        return;
    }
    const QString codice = QueryLista()->FieldByName(QStringLiteral("CLIENTE")).AsString();
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Nessun cliente specificato. Per inserire un cliente premere Edit"), this);
        return;
    }
    RichiestaRegistroClienti r;
    r.modo = RichiestaRegistroClienti::Consultazione;
    r.codice = codice;
    ClienteScelto scelto;
    RegistroClienti()(this, RifDataModule, r, scelto);
}

void TTerapieForm::Stampa(int modo)
{
    // Mode 0 is the preview, 1 to 3 are the three print buttons. Only mode 1 asks for
    // confirmation, and mode 3 is the only one that does not refresh the list afterwards.
    if (ListaVuota()) {
        MessageDlg(QStringLiteral("Nessun record selezionato"), TipoMsg::Confirmation, mbOK, this);
        return;
    }
    const QString id = CodiceRiga();
    {
        // only to learn that nobody is editing the plan
        TDataModuleCuravelF *dm = DataModule();
        // The variable lives only inside these braces, so the trial lock is not kept while the
        // print runs.
        const BloccoRiga prova = BloccoDi(dm, Blocco::Terapie, {id});
        if (!prova)
            return;
    }
    if (modo == 1 && !Conferma(QStringLiteral("Avviare la stampa?"), this))
        return;
    StampaTerapia()(this, RifDataModule, id, modo);
    if (modo != 3)
        Aggiorna();
}

// ---------------------------------------------------------------- lines

void TTerapieForm::VaiAllaListaTerapie()
{
    if (ListaVuota()) {
        MessageDlg(MessaggiEditazione::PremereNuovo, TipoMsg::Information, mbOK, this);
        return;
    }
    const QString id = CodiceRiga();
    // The list may be older than the archive: another workstation can have deleted the plan since
    // it was read.
    if (!RigaPresente(id)) {
        Avviso(MessaggiEditazione::GiaCancellato, this);
        return;
    }
    TDataModuleCuravelF *dm = DataModule();
    bloccoLista_ = BloccoDi(dm, Blocco::Terapie, {id});
    // Failing to get the lock does not stop the page from opening: the lines can still be read,
    // but not changed.
    solaLettura_ = !bloccoLista_;
    QString testo = solaLettura_ ? ListaOccupata : QString();
    // Checked after the lock, so its message replaces the one about another user. Here the lock
    // may well be held even though the page is read-only.
    if (CheckCollegamentoFt(id)) {
        solaLettura_ = true;
        testo = PianoCollegato;
    }
    // From here on, saving, undoing and closing use this id and not the row of the list.
    idTerapia_ = id;
    LabelSolaLettura->setText(testo);
    CaricaLista(id);
    modificata_ = false;
    // These commands act on the plan in the list, and must not run while its lines are open and
    // perhaps unsaved.
    for (Tasto t : {Tasto::Nuovo, Tasto::Edit, Tasto::Elimina, Tasto::Ricerche, Tasto::Chiudi, Tasto::Aggiorna})
        PulsanteRegistro(t)->setEnabled(false);
    Notebook()->setCurrentWidget(PaginaListe);
    abilitaLista(!solaLettura_);
}

void TTerapieForm::abilitaLista(bool abilita)
{
    // Read-only rather than disabled, so the text can still be selected and copied. The close
    // button is left on in both cases, or a read-only page could not be left.
    for (QLineEdit *e : {EditDataRiga, EditOraRiga, EditNoteRiga, EditProfessionista, EditProfPers, EditPrestazione,
                         EditDescrPers, EditPC, EditImportoPers})
        e->setReadOnly(!abilita);
    CheckPrestFis->setEnabled(abilita);
    for (QPushButton *b : {ButtonRicProfessionista, ButtonRicPrestazione, ButtonGenTerapie, ButtonGenVisite,
                           ButtonFissaAppuntamenti, ButtonMemorizzaLista, ButtonNuovaRiga, ButtonInsRiga, ButtonDuplica,
                           ButtonEliminaRiga, ButtonAnnullaLista, ButtonAzzera, ButtonLiberaApp, ButtonLiberaTutti})
        b->setEnabled(abilita);
    ButtonChiudiLista->setEnabled(true);
}

// Replaces the lines in memory with those in the archive, losing unsaved changes, and makes the
// first line current, or none when the plan is empty. It leaves modificata_ alone: each caller
// decides what it becomes.
void TTerapieForm::CaricaLista(const QString &id)
{
    TableLista.clear();
    corrente_ = -1;
    RiavviaTransazione(Transazione2());
    const auto testata = LeggiTestataPiano(Transazione2(), id.toLongLong());
    LabelCliente->setText(!testata ? QString() : testata->cliente + "  " + testata->ragioneSociale);
    LabelTerapia->setText(!testata ? QString() : "Data / Numero Terapia: " + testata->data + " / " + testata->numero);
    TableLista = LeggiRighePiano(Transazione2(), id.toLongLong());
    corrente_ = TableLista.empty() ? -1 : 0;
    aggiornaGriglia();
}

// Redraws the whole grid from TableLista and then shows the current line. Called after lines are
// added, removed or reloaded; for a change inside one line modificata is enough.
void TTerapieForm::aggiornaGriglia()
{
    // Set before the row count changes, because removing rows can move the grid's current row, and
    // rigaListaCambiata would take that for a choice of the user.
    mostrando_ = true;
    modelloLista_->setRowCount(int(TableLista.size()));
    for (int i = 0; i < int(TableLista.size()); ++i) {
        const RigaTerapia &r = TableLista[i];
        // In the order of the 14 columns set in creaGrigliaListe.
        const QStringList valori = {QString::number(r.NumeroRiga),
                                    testoData(r.Data),
                                    testoOra(r.Ora),
                                    r.Professionista,
                                    r.Prestazione,
                                    r.Note,
                                    r.PC,
                                    r.PrestFis ? QStringLiteral("1") : QStringLiteral("0"),
                                    r.ProfPers,
                                    r.DescrPers,
                                    r.ImportoPers ? r.ImportoPers->Formatta(2) : QString(),
                                    r.Age_IDScheda.toString(),
                                    r.Age_Ora.isNull() ? QString() : testoOra(r.Age_Ora.toTime()),
                                    r.Age_CodiceStanza.toString()};
        for (int c = 0; c < valori.size(); ++c) {
            QStandardItem *item = modelloLista_->item(i, c);
            if (!item)
                modelloLista_->setItem(i, c, new QStandardItem(valori[c]));
            else
                item->setText(valori[c]);
        }
    }
    if (corrente_ >= 0)
        GridListe->setCurrentIndex(modelloLista_->index(corrente_, 0));
    // Cleared before mostraRiga, which sets and clears the same flag itself. It is a plain bool
    // and not a counter, so after that call it is false in any case.
    mostrando_ = false;
    mostraRiga();
}

void TTerapieForm::VaiARiga(int riga)
{
    // Positions out of range are ignored. Callers rely on this to pass -1 when there are no lines.
    if (riga < 0 || riga >= int(TableLista.size()))
        return;
    corrente_ = riga;
    mostrando_ = true;
    GridListe->setCurrentIndex(modelloLista_->index(riga, 0));
    mostrando_ = false;
    mostraRiga();
}

// Reloads the lines, numbers them from 1 without gaps and goes to the one that had the given
// number in the archive. With numbers 2, 5, 7 and a request for 5, the lines become 1, 2, 3 and
// the second is shown. If the number is not found, the first line is.
void TTerapieForm::RicaricaListaRinumerata(const QString &id, int numero)
{
    CaricaLista(id);
    int riga = TableLista.empty() ? -1 : 0;
    QAbstractItemModel *m = GridListe->model();
    for (size_t i = 0; i < TableLista.size(); ++i) {
        RigaTerapia &r = TableLista[i];
        // Compared before the next statement overwrites the number: the one being looked for is
        // the archive's, not the new one.
        if (r.NumeroRiga == numero)
            riga = int(i);
        r.NumeroRiga = int(i) + 1;
        // The grid was already drawn by CaricaLista with the old numbers, so the first column is
        // corrected here.
        if (m && int(i) < m->rowCount())
            m->setData(m->index(int(i), 0), QString::number(r.NumeroRiga));
    }
    VaiARiga(riga);
    // the archive keeps the old numbers until the page is saved
    if (!TableLista.empty())
        modificata();
}

// Fills the fields from the current line, or empties them when there is none, by way of a default
// line. With mostrando_ set, the handlers do not write these texts back or mark the list as
// modified.
void TTerapieForm::mostraRiga()
{
    mostrando_ = true;
    const bool riga = corrente_ >= 0 && corrente_ < int(TableLista.size());
    const RigaTerapia r = riga ? TableLista[corrente_] : RigaTerapia();
    EditNRiga->setText(riga ? QString::number(r.NumeroRiga) : QString());
    EditDataRiga->setText(testoData(r.Data));
    EditOraRiga->setText(testoOra(r.Ora));
    EditNoteRiga->setText(r.Note);
    EditProfessionista->setText(r.Professionista);
    EditProfPers->setText(r.ProfPers);
    EditPrestazione->setText(r.Prestazione);
    EditDescrPers->setText(r.DescrPers);
    EditPC->setText(r.PC);
    EditImportoPers->setText(r.ImportoPers ? r.ImportoPers->Formatta(2) : QString());
    CheckPrestFis->setChecked(r.PrestFis);
    // Kept as the values to return to while a date, time or amount being typed does not read.
    rigaMostrata_ = r;
    mostrando_ = false;
}

// To be called after a member of the current line has changed. It marks the list as unsaved and
// redraws that row only. The last three columns are left out because typing in the fields does not
// change the booked slot.
void TTerapieForm::modificata()
{
    modificata_ = true;
    // the grid shows the line as it now stands
    const int riga = corrente_;
    mostrando_ = true;
    if (riga >= 0 && riga < modelloLista_->rowCount()) {
        const RigaTerapia &r = TableLista[riga];
        const QStringList valori = {QString::number(r.NumeroRiga),
                                    testoData(r.Data),
                                    testoOra(r.Ora),
                                    r.Professionista,
                                    r.Prestazione,
                                    r.Note,
                                    r.PC,
                                    r.PrestFis ? QStringLiteral("1") : QStringLiteral("0"),
                                    r.ProfPers,
                                    r.DescrPers,
                                    r.ImportoPers ? r.ImportoPers->Formatta(2) : QString()};
        for (int c = 0; c < valori.size(); ++c)
            if (QStandardItem *item = modelloLista_->item(riga, c))
                item->setText(valori[c]);
    }
    mostrando_ = false;
}

namespace {
// The highest number and not the count of lines, because numbers may have gaps: with 1, 2 and 5
// the next line gets 6, where the count would give 4. An empty list gives 0, so the first line
// becomes 1.
int ultimoNumero(const std::vector<RigaTerapia> &righe)
{
    int massimo = 0;
    for (const RigaTerapia &r : righe)
        massimo = std::max(massimo, r.NumeroRiga);
    return massimo;
}
} // namespace

void TTerapieForm::NuovaRiga()
{
    if (solaLettura_)
        return;
    // The new line replaces the current one in the fields, and a text that does not read yet would
    // be lost.
    if (!campiRigaLeggibili())
        return;
    RigaTerapia r;
    r.NumeroRiga = ultimoNumero(TableLista) + 1;
    TableLista.push_back(r);
    corrente_ = int(TableLista.size()) - 1;
    modificata_ = true;
    aggiornaGriglia();
}

void TTerapieForm::InserimentoRiga()
{
    if (solaLettura_)
        return;
    if (!campiRigaLeggibili())
        return;
    const int posizione = std::max(0, corrente_);
    RigaTerapia r;
    r.NumeroRiga = TableLista.empty() ? 1 : TableLista[posizione].NumeroRiga;
    // Done before the insertion, so that the new line is not counted up with the others.
    for (size_t i = posizione; i < TableLista.size(); ++i)
        ++TableLista[i].NumeroRiga;
    TableLista.insert(TableLista.begin() + posizione, r);
    corrente_ = posizione;
    modificata_ = true;
    aggiornaGriglia();
}

void TTerapieForm::DuplicaRiga()
{
    if (solaLettura_)
        return;
    if (!campiRigaLeggibili())
        return;
    if (TableLista.empty() || corrente_ < 0) {
        Avviso(NessunaRiga, this);
        return;
    }
    // The line's own date is offered as a starting point, but the copy needs a date: an empty or
    // unreadable one ends the command without touching the list.
    QString testo = testoData(TableLista[corrente_].Data);
    if (!InputQuery(QStringLiteral("Duplicazione riga"), QStringLiteral("Inserire una data"), testo, this))
        return;
    if (testo.trimmed().isEmpty()) {
        Avviso(QStringLiteral("Per la duplicazione è necessario specificare una data"), this);
        return;
    }
    const auto data = FormatiLibreria().StrToDate(testo.trimmed());
    if (!data) {
        Avviso(QStringLiteral("Data indicata non valida"), this);
        return;
    }
    // The copy goes to the end of the list with the next number, whatever the position of the
    // original, and becomes the current line.
    RigaTerapia copia = TableLista[corrente_];
    copia.NumeroRiga = ultimoNumero(TableLista) + 1;
    copia.Data = *data;
    // the agenda slot stays with the original line
    copia.Age_IDScheda = copia.Age_Ora = copia.Age_CodiceStanza = QVariant();
    TableLista.push_back(copia);
    corrente_ = int(TableLista.size()) - 1;
    modificata_ = true;
    aggiornaGriglia();
}

void TTerapieForm::EliminaRigaLista()
{
    if (solaLettura_)
        return;
    if (TableLista.empty() || corrente_ < 0) {
        Avviso(NessunaRiga, this);
        return;
    }
    // A line without a booking is removed in memory only, and the archive changes at the next
    // save. A booked line takes the longer way below.
    if (!collegata(TableLista[corrente_])) {
        if (!Conferma(QStringLiteral("Eliminare la riga selezionata?"), this))
            return;
        eliminaRighe({corrente_});
        return;
    }
    // its booking goes with it: freed, and the lines saved at once
    if (modificata_ && !MemorizzazioneLista())
        return;
    if (!Conferma(QStringLiteral("La riga selezionata è collegata ad un appuntamento in agenda, che verrà liberato. "
                                 "Eliminare la riga?"),
                  this))
        return;
    const int riga = corrente_;
    // The result lists the positions whose booking could not be freed. If this line is among them
    // it stays, otherwise the agenda would keep a booking that no line refers to.
    if (!liberaPerEliminazione({riga}).empty())
        return;
    eliminaRighe({riga});
    // There is something to save here because eliminaRighe has just marked the list as modified.
    MemorizzazioneLista();
}

// A line counts as booked only with sheet, time and room together; with one of them missing it is
// deleted like an unbooked one.
bool TTerapieForm::collegata(const RigaTerapia &r)
{
    return !r.Age_IDScheda.isNull() && !r.Age_Ora.isNull() && !r.Age_CodiceStanza.isNull();
}

// Removes the lines at the given positions, which refer to the list as it is before the call. The
// survivors go into a new vector, so earlier removals do not shift later positions, and are
// numbered again from 1.
void TTerapieForm::eliminaRighe(const std::vector<int> &posizioni)
{
    std::vector<RigaTerapia> restanti;
    for (int i = 0; i < int(TableLista.size()); ++i)
        if (std::find(posizioni.begin(), posizioni.end(), i) == posizioni.end()) {
            restanti.push_back(TableLista[i]);
            restanti.back().NumeroRiga = int(restanti.size());
        }
    TableLista = std::move(restanti);
    // Keeps the current position inside the shorter list: with 4 lines and the last one deleted,
    // position 3 becomes 2. An empty list gives -1.
    corrente_ = TableLista.empty() ? -1 : std::min(std::max(corrente_, 0), int(TableLista.size()) - 1);
    modificata_ = true;
    aggiornaGriglia();
}

void TTerapieForm::AzzeraLista()
{
    if (solaLettura_)
        return;
    if (TableLista.empty()) {
        Avviso(NessunaRiga, this);
        return;
    }
    // Both lists hold positions in TableLista; the booked ones are kept apart because only they
    // need the agenda.
    std::vector<int> tutte, collegate;
    for (int i = 0; i < int(TableLista.size()); ++i) {
        tutte.push_back(i);
        if (collegata(TableLista[i]))
            collegate.push_back(i);
    }
    if (collegate.empty()) {
        if (!Conferma(QStringLiteral("Eliminare tutte le righe?"), this))
            return;
        eliminaRighe(tutte);
        return;
    }
    // the bookings go with the lines: freed, and the lines saved at once
    if (modificata_ && !MemorizzazioneLista())
        return;
    if (!Conferma(QStringLiteral("Alcune righe sono collegate ad appuntamenti in agenda, che verranno liberati. "
                                 "Eliminare tutte le righe?"),
                  this))
        return;
    // the lines whose booking could not be freed stay
    const std::vector<int> tenute = liberaPerEliminazione(collegate);
    // What is deleted is every line except those still booked, so lines that never had a booking
    // go even when some could not be freed.
    std::vector<int> eliminate;
    for (int i : tutte)
        if (std::find(tenute.begin(), tenute.end(), i) == tenute.end())
            eliminate.push_back(i);
    eliminaRighe(eliminate);
    MemorizzazioneLista();
}

void TTerapieForm::AnnullaLista()
{
    if (!modificata_) {
        Avviso(QStringLiteral("Nessuna modifica da annullare"), this);
        return;
    }
    if (!Conferma(QStringLiteral("Annullare le modifiche apportate?"), this))
        return;
    // Undoing means reading the archive again. Changes that a command has already saved, such as
    // deleting a booked line, are therefore not undone.
    CaricaLista(idTerapia_);
    modificata_ = false;
}

// Writes all the lines in memory, not just the changed ones, and returns false after a message if
// that fails. It gives up the page's lock and does not take it back, so callers must call
// riprendiBlocco whatever the result. It leaves modificata_ to them too.
bool TTerapieForm::MemorizzaLista(const QString &id)
{
    bloccoLista_.Rilascia();
    // a snapshot of its own: the window's may predate lines that another
    // workstation saved, or that the agenda commands wrote, since it began
    IBDatabase *db = TabX()->IBDatabase1();
    TransazionePropria transazione(nullptr, db);
    // A stable snapshot that does not wait: if another transaction holds the rows, the write fails
    // at once and the user gets the message, instead of a window that hangs.
    transazione.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBTransaction *tr = &transazione;
    const int riga = corrente_;
    try {
        GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
        ScriviRighePiano(tr, id.toLongLong(), TableLista);
        g.Conferma();
    } catch (const std::exception &e) {
        if (ServerNonRaggiungibile(e))
            throw; // the window's command wrapper says it
        MessageDlg(ErroreLista, TipoMsg::Error, mbOK, this);
        return false;
    }
    VaiARiga(riga);
    return true;
}

void TTerapieForm::riprendiBlocco()
{
    TDataModuleCuravelF *dm = DataModule();
    const QString id = idTerapia_;
    bloccoLista_ = BloccoDi(dm, Blocco::Terapie, {id});
    // Between the release and this attempt another workstation may have taken the plan. The page
    // then turns read-only, so that two users do not write the same lines.
    if (!bloccoLista_) {
        solaLettura_ = true;
        LabelSolaLettura->setText(ListaOccupata);
        abilitaLista(false);
    }
}

// The save used by the page's commands. It also returns false when there is nothing to save, after
// saying so, which is why callers that only want pending changes written test modificata_ first.
bool TTerapieForm::MemorizzazioneLista()
{
    if (!campiRigaLeggibili())
        return false;
    if (!modificata_) {
        Avviso(QStringLiteral("Nessuna modifica da salvare"), this);
        return false;
    }
    const bool ok = MemorizzaLista(idTerapia_);
    if (ok)
        modificata_ = false;
    // a failed save keeps the lines in memory, and the page keeps the plan
    riprendiBlocco();
    return ok;
}

void TTerapieForm::ChiudiLista()
{
    // Pending changes are saved without asking, and a failed save keeps the page open with its
    // lines. A read-only page skips the save.
    if (modificata_ && !solaLettura_ && !MemorizzazioneLista())
        return;
    modificata_ = false;
    bloccoLista_.Rilascia();
    const QString id = idTerapia_;
    TableLista.clear();
    corrente_ = -1;
    aggiornaGriglia();
    // The list is read again and put back on the plan whose lines were open, since a refresh alone
    // may leave another row current.
    Aggiorna();
    Localizza(QStringLiteral("ID"), id);
    CambiaPagina(0);
}

// Looks up the professional's description and link code. When the code is not found, the two
// output strings are left untouched, so callers start with empty ones.
bool TTerapieForm::agganciaProfApp(const QString &codice, QString &descrizione, QString &collegamento)
{
    RiavviaTransazione(Transazione2());
    const auto p = ProfiloAgenda(TabX()->IBDatabase1(), Transazione2(), ApostrofoInAcuto(codice));
    if (!p)
        return false;
    descrizione = p->descrizione;
    collegamento = p->codiceCollegamento;
    return true;
}

bool TTerapieForm::agganciaPrestaz(const QString &codice, const QString &collegamento, QString &d1, QString &d2)
{
    RiavviaTransazione(Transazione2());
    // With a link code the service is looked up among those of the linked professional, which have
    // two descriptions. Without one the standard services are used: these have a single
    // description, so the second is emptied.
    if (!collegamento.isEmpty()) {
        const auto d =
            DescrizionePrestazione(TabX()->IBDatabase1(), Transazione2(), collegamento, ApostrofoInAcuto(codice));
        if (!d)
            return false;
        d1 = d->descrizione1;
        d2 = d->descrizione2;
        return true;
    }
    const auto d = DescrizionePrestazioneStandard(TabX()->IBDatabase1(), Transazione2(), ApostrofoInAcuto(codice));
    if (!d)
        return false;
    d1 = *d;
    d2.clear();
    return true;
}

void TTerapieForm::RicercaProfessionista()
{
    if (solaLettura_ || corrente_ < 0)
        return;
    TDataModuleCuravelF *dm = DataModule();
    const RichiestaRicercaRVM r = RicercaProfessionistiAgenda(dm, EditProfessionista->text());
    const QString codice = EstraiElementoW(EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, r.Testo()), 1, ';');
    EditProfessionista->setFocus();
    // Setting the field is enough to change the line too: its textChanged handlers store the code
    // and start the decoding.
    if (!codice.isEmpty())
        EditProfessionista->setText(codice);
}

void TTerapieForm::RicercaPrestazione()
{
    if (solaLettura_ || corrente_ < 0)
        return;
    const QString professionista = EditProfessionista->text();
    // The professional has to be known first, because the link code decides which of two look-ups
    // opens: the linked professional's services or the standard ones.
    if (!CampoRichiesto(EditProfessionista, QStringLiteral("E' necessario specificare prima il professionista"), this))
        return;
    QString descrizione, collegamento;
    if (!agganciaProfApp(professionista, descrizione, collegamento)) {
        RifiutaCampo(EditProfessionista, QStringLiteral("Specificare un professionista esistente"), this);
        return;
    }
    TDataModuleCuravelF *dm = DataModule();
    const QString attuale = EditPrestazione->text();
    RichiestaRicercaRVM r;
    if (!collegamento.isEmpty()) {
        r = RicercaPrestazioniProfessionisti(dm, {collegamento}, attuale);
    } else {
        r = RicercaPrestazioniStandard(dm);
        // here the look-up opens without a field focused
        r.FocusIniziale.clear();
        if (!attuale.isEmpty())
            r.Posiziona = {{QStringLiteral("CODICEPRESTAZIONE"), ValoreRVM(attuale)}};
    }
    const QString codice = EstraiElementoW(EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, r.Testo()), 1, ';');
    EditPrestazione->setFocus();
    if (!codice.isEmpty())
        EditPrestazione->setText(codice);
}

void TTerapieForm::GeneraDaAgenda(bool fisioterapia)
{
    if (solaLettura_)
        return;
    const QString id = idTerapia_;
    // the saved plan, as another workstation may have left it
    RiavviaTransazione(Transazione2());
    const auto piano = LeggiPianoDaGenerare(Transazione2(), id.toLongLong());
    if (!piano) {
        Avviso(MessaggiEditazione::GiaCancellato, this);
        return;
    }
    const QString cosa = fisioterapia ? QStringLiteral("delle terapie") : QStringLiteral("delle altre visite");
    // The two dates bound the search in the agenda. They are the saved ones read above, not those
    // of a form field, so they must be in the plan before generating.
    if (!piano->inizio.isValid()) {
        Avviso("Per effettuare la generazione automatica " + cosa + " è necessario specificare una data iniziale",
               this);
        return;
    }
    if (!piano->fine.isValid()) {
        Avviso("Per effettuare la generazione automatica " + cosa + " è necessario specificare una data finale", this);
        return;
    }
    if (!Conferma("Effettuare la generazione automatica " + cosa + "?", this))
        return;
    if (!generaRighe(fisioterapia, *piano))
        return;
    // saved at once; the page stays marked as changed
    modificata_ = true;
    MemorizzaLista(id);
    riprendiBlocco();
}

bool TTerapieForm::generaRighe(bool fisioterapia, const PianoDaGenerare &piano)
{
    RiavviaTransazione(Transazione2());
    try {
        AggiungiRigheDaAgenda(Transazione2(), fisioterapia, piano, TableLista);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(ErroreLista, TipoMsg::Error, mbOK, this);
        return false;
    }
    // When the list was empty there was no current line, so the first generated one becomes it;
    // otherwise the user stays on the same line.
    if (corrente_ < 0 && !TableLista.empty())
        corrente_ = 0;
    aggiornaGriglia();
    return true;
}

// ---------------------------------------------------------------- start-up

void AvviaTerapieForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle | ControlloContabilita;
    // The window is built through a function because it needs the data module's pointer, which is
    // supplied by whoever calls it.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TTerapieForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
