/*
 * Prints one therapy plan through two print tables that the constructor creates and the close
 * drops. The mode set by SettaModalitaStampa decides both the report project and, through Popola,
 * which of the three fill methods runs, so it must be set before the print action starts. Each
 * creation, fill, emptying and drop opens a transaction of its own, so no step relies on one left
 * open by another. The number of spacing rows is loaded when the window is built and saved when it
 * closes.
 */
#include "clinical/StTerapieForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <map>

#include "clinical/TabelleStampaTerapie.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

const QString ErroreRiversamento =
    QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa");

} // namespace

TStTerapieForm::TStTerapieForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idTerapia)
    : TFormStampa(owner, rifDataModule), id_(idTerapia)
{
    setObjectName(QStringLiteral("StTerapieForm"));
    setWindowTitle(QStringLiteral("Stampa terapie"));
    auto *h = new QHBoxLayout(this);
    auto *opzioni = new QGroupBox(QStringLiteral(" Opzioni "), this);
    opzioni->setObjectName(QStringLiteral("GroupOpzioni"));
    auto *o = new QHBoxLayout(opzioni);
    LabelInterspazio =
        Etichetta(opzioni, QStringLiteral("LabelInterspazio"),
                  QStringLiteral("N° righe di interspazio tra l'elenco\r\ne il riepilogo delle prestazioni"));
    EditInterspazio = new QSpinBox(opzioni);
    EditInterspazio->setObjectName(QStringLiteral("EditInterspazio"));
    EditInterspazio->setRange(0, 30);
    EditInterspazio->setValue(3);
    o->addWidget(LabelInterspazio);
    o->addWidget(EditInterspazio);
    h->addWidget(opzioni, 1, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    CreaPulsanti(v, 1);
    h->addLayout(v);
    // no action behind it
    ButtonMailConPdf->setEnabled(false);
    // Needs the spin box and its label to exist already: it writes the saved value into the one
    // and shows or hides both.
    Inizializzazione();
    // The size is fixed with the spacing controls shown, as Inizializzazione sets mode 0. A later
    // switch to mode 1 or 2 hides them and leaves the size as it is.
    adjustSize();
    setFixedSize(size());
}

TStTerapieForm::~TStTerapieForm()
{
    // Reached with chiusa_ still false when the form printed without being closed, or when the
    // drop in closeEvent threw. The exception is held here because one leaving a destructor would
    // end the program.
    if (!chiusa_) {
        try {
            EliminaTabelle();
        } catch (const std::exception &) {
            // tables left behind are dropped by the next opening, before it makes its own
        }
    }
}

void TStTerapieForm::Inizializzazione()
{
    CaricaIconaCuravel(this);
    // Mode 0 is the starting point; a caller that wants another layout changes it after
    // construction.
    SettaModalitaStampa(0);
    TTabXForm *t = TabX();
    bool intero = false;
    const int interspazio = t->CaricaParametro(QStringLiteral("InterspazioTerapie")).trimmed().toInt(&intero);
    // A missing or non-numeric parameter gives 3. The spin box keeps its own range, so a stored 12
    // stays 12 and a stored 45 becomes 30.
    EditInterspazio->setValue(intero ? interspazio : 3);
    NominaTabelle();
    if (EliminaTabelle())
        CreaTabelle();
}

// Can be called again at any time before printing: it touches only the mode, the project path and
// the visibility of the controls, not the tables, whose columns serve all three layouts.
void TStTerapieForm::SettaModalitaStampa(int modo)
{
    modo_ = modo;
    TTabXForm *t = TabX();
    QString progetto = QStringLiteral("Terapie.LST");
    if (modo == 1 || modo == 2) {
        const QString nome =
            Impostazione::Testo(t, modo == 1 ? Chiave::ReportStampa2Terapie : Chiave::ReportStampa3Terapie);
        // Only the file name without its last extension is kept from the setting:
        // "C:/x/Ter.v2.rpt" becomes "Ter.v2.LST", looked up in the Report folder below.
        progetto = QFileInfo(nome).completeBaseName() + ".LST";
    }
    progetto_ = ConSeparatore(t->GetV(ChiaveContesto::BinDir)) + "Report/" + progetto;
    EditInterspazio->setVisible(modo == 0);
    LabelInterspazio->setVisible(modo == 0);
}

bool TStTerapieForm::layoutB() const
{
    // Read at each run and compared exactly: "B" chooses layout B, while "b", an empty text or
    // anything else leaves mode 1 on layout A by date.
    return Impostazione::Testo(TabX(), Chiave::TipoReportStampa2Terapie) == QLatin1String("B");
}

// The tables' transactions are of their own, ended with the call: nothing stays open between the runs.
bool TStTerapieForm::EliminaTabelle()
{
    TransazionePropria tr(nullptr, TabX()->IBDatabase1());
    // Concurrency reads one snapshot of the data, and NoWait makes a lock conflict fail at once
    // instead of freezing the window until the other transaction ends.
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    return EliminaTabelleStampa(TabX(), &tr, tabellaTestate_, tabellaRighe_);
}

// The rows table is tried only if the header table was made. If the second creation fails, the
// first table is already confirmed and stays until the next EliminaTabelle.
bool TStTerapieForm::CreaTabelle()
{
    TransazionePropria tr(nullptr, TabX()->IBDatabase1());
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    auto crea = [&](void (*creaTabella)(IBTransaction *, const QString &), const QString &tabella,
                    const QString &errore) {
        // each table committed on its own
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        try {
            creaTabella(&tr, tabella);
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            // The guard is cancelled before the message, so the failed work is not held while the
            // dialog waits for the user.
            g.Annulla();
            MessageDlg(errore, TipoMsg::Error, mbOK, this);
            return false;
        }
        g.Conferma();
        return true;
    };
    if (!crea(CreaTestateStampaTerapia, tabellaTestate_,
              QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa")))
        return false;
    if (!crea(CreaRigheStampaTerapia, tabellaRighe_,
              QStringLiteral("Errore interno durante la creazione della tabella di appoggio righe per la stampa")))
        return false;
    return true;
}

// The print tables filled in a transaction of their own: all or nothing, a
// failure told once.
bool TStTerapieForm::riversa(const std::function<void(IBTransaction *)> &corpo)
{
    TransazionePropria tr(nullptr, TabX()->IBDatabase1());
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    try {
        // Inside the try, so that when corpo throws, the guard is destroyed before the message
        // appears.
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        // Failure must come out of corpo as an exception: a plain return, even an early one, goes
        // on to Conferma.
        corpo(&tr);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(ErroreRiversamento, TipoMsg::Error, mbOK, this);
        return false;
    }
}

// Layout A, all on page 1: in mode 0 the lines by number followed by a summary, in mode 1 the
// lines by date alone.
bool TStTerapieForm::PopolaTabelleA()
{
    return riversa([this](IBTransaction *tr) {
        const qint64 id = id_.toLongLong();
        TestataStampaTerapia testata;
        testata.nomeDitta = Impostazione::Testo(TabX(), Chiave::RagSocDitta);
        // The three sums and the lines below are read in the same snapshot, so the totals match
        // the printed lines even if another user edits the plan meanwhile.
        testata.totaleFisio = QVariant::fromValue(SommaImportiTerapia(tr, id, LineeFisio::Fisio));
        testata.totaleNonFisio = QVariant::fromValue(SommaImportiTerapia(tr, id, LineeFisio::NonFisio));
        testata.totale = QVariant::fromValue(SommaImportiTerapia(tr, id, LineeFisio::Tutte));
        ScriviTestataStampaTerapia(tr, tabellaTestate_, id, testata);
        // Passed by reference and advanced by each row written: after five lines it is 6, and the
        // summary goes on from there without repeating a key.
        int n = 1;
        ScriviRigheStampaTerapia(tr, tabellaRighe_, id, 1, LineeFisio::Tutte,
                                 modo_ == 1 ? OrdineLinee::PerData : OrdineLinee::PerNumero, n);
        if (modo_ == 0)
            ScriviRiepilogoStampaTerapia(tr, tabellaRighe_, id, EditInterspazio->value(), n);
    });
}

// Layout B, two pages: lines with PRESTFIS 0 on page 1, those with 1 on page 2. With sums of 30
// and 100, the header of page 1 gets the totals 0, 30 and 0, that of page 2 gets 100, 0 and 130,
// so the grand total appears only at the end.
bool TStTerapieForm::PopolaTabelleB()
{
    return riversa([this](IBTransaction *tr) {
        const qint64 id = id_.toLongLong();
        const Importo sommaFis = SommaImportiTerapia(tr, id, LineeFisio::Fisio);
        const Importo sommaNonFis = SommaImportiTerapia(tr, id, LineeFisio::NonFisio);
        const QVariant zero = QVariant::fromValue(Importo());
        const QString ditta = Impostazione::Testo(TabX(), Chiave::RagSocDitta);
        ScriviTestataStampaTerapia(tr, tabellaTestate_, id,
                                   {1, 1, ditta, zero, QVariant::fromValue(sommaNonFis), zero});
        ScriviTestataStampaTerapia(
            tr, tabellaTestate_, id,
            {2, 2, ditta, QVariant::fromValue(sommaFis), zero, QVariant::fromValue(sommaFis + sommaNonFis)});
        int n = 1;
        ScriviRigheStampaTerapia(tr, tabellaRighe_, id, 1, LineeFisio::NonFisio, OrdineLinee::PerData, n);
        // Numbering restarts on page 2. This does not clash with page 1, because the table's key
        // is the page together with the row.
        n = 1;
        ScriviRigheStampaTerapia(tr, tabellaRighe_, id, 2, LineeFisio::Fisio, OrdineLinee::PerData, n);
    });
}

bool TStTerapieForm::PopolaTabelleC()
{
    TransazionePropria tr(nullptr, TabX()->IBDatabase1());
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    // One guard covers header and rows, so a failure in the rows also undoes the header. It lives
    // outside the try blocks, hence the explicit Annulla before each message.
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    try {
        ScriviTestataStampaTerapiaC(&tr, tabellaTestate_, id_.toLongLong());
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        g.Annulla();
        MessageDlg("Errore interno durante la preparazione dei dati (testata) per la stampa:\r" + e.Messaggio(),
                   TipoMsg::Error, mbOK, this);
        return false;
    }
    try {
        ScriviRigheStampaTerapiaC(&tr, tabellaRighe_, id_.toLongLong());
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        g.Annulla();
        MessageDlg("Errore interno durante la preparazione dei dati (righe) per la stampa:\r" + e.Messaggio(),
                   TipoMsg::Error, mbOK, this);
        return false;
    }
    g.Conferma();
    return true;
}

bool TStTerapieForm::SvuotaTabelle()
{
    TransazionePropria tr(nullptr, TabX()->IBDatabase1());
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    return SvuotaTabelleStampa(TabX(), &tr, tabellaTestate_, tabellaRighe_);
}

bool TStTerapieForm::Popola()
{
    // Mode 2 goes to C and mode 1 with the "B" setting to B; mode 1 without it and mode 0 both go
    // to A, which tells them apart itself.
    return modo_ == 2 ? PopolaTabelleC() : modo_ == 1 && layoutB() ? PopolaTabelleB() : PopolaTabelleA();
}

void TStTerapieForm::ButtonAnteprimaClick() { Esegui(Anteprima); }
void TStTerapieForm::ButtonStampaClick() { Esegui(Stampa); }
void TStTerapieForm::ButtonStampaMultiOpzClick() { Esegui(StampaMultiOpz); }
void TStTerapieForm::ButtonEditaClick() { Esegui(Edita); }

void TStTerapieForm::closeEvent(QCloseEvent *e)
{
    // The base class decides first. If it refuses the close, the window stays usable and must keep
    // its tables.
    TFormCuravel::closeEvent(e);
    if (!e->isAccepted())
        return;
    TTabXForm *t = TabX();
    MostraEsito(t->ScriviParametroPlimbar(t->Ditta(), QStringLiteral("InterspazioTerapie"),
                                          QString::number(EditInterspazio->value())));
    EliminaTabelle();
    // Set only after the drop, so that if the drop throws, the destructor tries once more.
    chiusa_ = true;
}

} // namespace curavel
