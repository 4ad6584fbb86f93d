/*
 * Runs the print window of one document: it loads the options of the document's kind, picks the
 * report project and prepares the user's print tables, then previews, prints, mails or edits the
 * report. The buttons all go through Esegui, and Consegna does the output: electronic invoice
 * first, then the report, then the printed mark. Transazione2 is shared by the opening reads and
 * must be restarted before them. Closing stores the options and removes the tables. A small dialog
 * asking for confirmation and a number of copies is here too.
 */
#include "document_output/StFattureForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

#include "document_data/TipiDocumento.h"
#include "document_output/FatturaElettronica.h"
#include "document_output/OperazioniStampaFatture.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

// A whole number of a setting, or the default when it is missing or not a number.
int intero(const QString &testo, int predefinito)
{
    bool ok = false;
    // Spaces around the number are accepted, other text isn't: " 25 " gives 25, "25 righe" gives
    // the default. The range isn't checked here.
    const int v = testo.trimmed().toInt(&ok);
    return ok ? v : predefinito;
}

} // namespace

// An unknown document kind throws before any widget is made, since nearly everything after it
// reads d_. Inizializzazione comes last because it fills the widgets and works in the window's
// transaction.
TStFattureForm::TStFattureForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idDocumento,
                               int tipoDocumento)
    : TFormStampa(owner, rifDataModule), d_(Descrittore(tipoDocumento)), tipo_(tipoDocumento), id_(idDocumento)
{
    setObjectName(QStringLiteral("StFattureForm"));
    setWindowTitle(QStringLiteral("Stampa fatture"));
    if (!d_)
        throw std::invalid_argument("tipo di documento non valido");

    // Has to precede Inizializzazione, which restarts Transazione2.
    CreaTransazione();

    auto *h = new QHBoxLayout(this);
    auto *opzioni = new QGroupBox(QStringLiteral(" Opzioni "), this);
    auto *o = new QVBoxLayout(opzioni);
    auto *righe = new QHBoxLayout;
    righe->addWidget(new QLabel(QStringLiteral("Righe per pagina"), opzioni));
    EditRighePerPag = new QSpinBox(opzioni);
    EditRighePerPag->setObjectName(QStringLiteral("EditRighePerPag"));
    EditRighePerPag->setRange(1, 99);
    righe->addWidget(EditRighePerPag);
    o->addLayout(righe);
    CheckDatiDitta = new QCheckBox(QStringLiteral("Stampa con dati fiscali"), opzioni);
    CheckDatiDitta->setObjectName(QStringLiteral("CheckDatiDitta"));
    o->addWidget(CheckDatiDitta);
    CheckGeneraFTElettronica = new QCheckBox(QStringLiteral("Genera fattura elettronica"), opzioni);
    CheckGeneraFTElettronica->setObjectName(QStringLiteral("CheckGeneraFTElettronica"));
    // Hidden until Inizializzazione finds electronic invoicing enabled. The visibility matters
    // again on closing, where it decides whether the choice is stored.
    CheckGeneraFTElettronica->setVisible(false);
    o->addWidget(CheckGeneraFTElettronica);
    o->addStretch();
    h->addWidget(opzioni);

    auto *colonna = new QVBoxLayout;
    CreaPulsanti(colonna, 0);
    h->addLayout(colonna);
    Collega(ButtonMailConPdf, &QPushButton::clicked, this, &TStFattureForm::ButtonMailConPdfClick);

    Inizializzazione();
    FinestraFissa(this, true);
}

TStFattureForm::~TStFattureForm() = default;

void TStFattureForm::CaricaIcona() { CaricaIconaCuravel(this); }

// Leaves a newly started transaction whether or not one was open, so that the reads that follow
// don't work on an old snapshot.
void TStFattureForm::riavvia()
{
    // curavel-aree: fine (the print tables' restart commits what they hold)
    if (Transazione2->InTransaction())
        Transazione2->Commit();
    Transazione2->StartTransaction();
}

// Brings the window to the state of its document. The order counts: options, basic_, a new
// transaction, the reads made in it, and the print tables last.
void TStFattureForm::Inizializzazione()
{
    TTabXForm *t = TabX();
    CaricaIcona();
    UnaSolaCopia = false;
    basic_ = false;

    const auto &s = d_->stampa;
    // Missing or unreadable settings give 30 rows and, below, 1 copy. The spin box holds the value
    // within 1 to 99, so a stored 150 shows as 99.
    EditRighePerPag->setValue(intero(t->CaricaParametro(QString::fromLatin1(s.parametroRighe)), 30));
    // Just the exact text "Si" ticks the box; salvaOpzioni writes that same spelling.
    CheckDatiDitta->setChecked(t->CaricaParametro(QString::fromLatin1(s.parametroCornici)) == QLatin1String("Si"));
    NumeroCopie = intero(t->CaricaParametro(QString::fromLatin1(d_->finestra.parametroCopie)), 1);
    // Two settings work together: the general one shows the box, the one of this document kind
    // decides whether it starts ticked.
    if (Impostazione::Intero(t, Chiave::FTE_GenFTElettronica) == 1) {
        CheckGeneraFTElettronica->setVisible(true);
        CheckGeneraFTElettronica->setChecked(
            Impostazione::Attiva(t, Impostazione::PerNome(QString::fromLatin1(s.impostazioneFTE))));
    }
    // The basic layout exists for pre-invoices alone; for the other kinds basic_ stays false
    // whatever the setting.
    if (tipo_ == TipoPreFattura)
        basic_ = Impostazione::Attiva(t, Chiave::ModalitaOpBasic);

    riavvia();
    // An unreadable id becomes 0 and goes on to the reads as such, instead of stopping the window
    // here.
    const qint64 id = curavel::IdDocumento(id_).value_or(0);

    // the report project, by VAT kind
    QString progetto;
    // A project fixed by the kind wins and spares the read of the VAT kind. Otherwise VAT kind 1,
    // for example, gives Fatt1.LST; a value outside 0 to 2 warns and leaves the project empty.
    if (s.progetto)
        progetto = QString::fromLatin1(s.progetto);
    // a document gone meanwhile is refused by the fill
    else if (const std::optional<int> tipoIva = TipoIvaDocumento(t->IBDatabase1(), Transazione2, *d_, id)) {
        if (*tipoIva >= 0 && *tipoIva <= 2)
            progetto = QStringLiteral("Fatt%1.LST").arg(*tipoIva);
        else
            MessageDlg(QStringLiteral("Non riconosciuto il tipo IVA del documento"), TipoMsg::Warning, mbOK);
    }
    // Comes after the choice above so as to replace it, also when the VAT kind gave no project.
    if (basic_)
        progetto = QStringLiteral("commt3.lst");
    // An empty name must stay empty: with the folder in front it would look like a project that
    // was found.
    progetto_ = progetto.isEmpty() ? QString() : ConSeparatore(t->GetV(ChiaveContesto::BinDir)) + "Report/" + progetto;

    indirizzoCliente_ = EmailClienteDocumento(t->IBDatabase1(), Transazione2, *d_, id);
    indirizzoConoscenza_ = Impostazione::Testo(t, Chiave::MailPerConoscenza);

    NominaTabelle();
    // Tables are made once the old ones under these names are gone; if the removal fails, no
    // creation is tried.
    if (EliminaTabelle())
        CreaTabelle();
}

// ---------------------------------------------------------------- actions

QString TStFattureForm::Titolo(Azione azione)
{
    // The estimate wording needs both a kind that has such titles and the setting that calls
    // pre-invoices estimates; editing has a title of its own in either case.
    const auto &s = d_->stampa;
    const bool preventivi = s.titoloPreventivi && Impostazione::Attiva(TabX(), Chiave::PrefatturePreventivi);
    if (azione == Edita)
        return QString::fromUtf8(preventivi ? s.titoloEditaPreventivi : s.titoloEdita);
    return QString::fromUtf8(preventivi ? s.titoloPreventivi : s.titolo);
}

// Completes the base class's request with what is particular to documents: the mail fields for
// Mail, the copies, and the asking whether something was produced, on which the printed mark in
// Consegna depends.
TRichiestaStampa TStFattureForm::Richiesta(Azione azione)
{
    TRichiestaStampa r = TFormStampa::Richiesta(azione);
    if (azione == Mail) {
        const ValoriMail v = ValoriMailDocumento();
        r.Mail.Attiva = true;
        r.Mail.Oggetto = v.Oggetto;
        r.Mail.Corpo = v.Corpo;
        r.Mail.Indirizzi = v.Indirizzi;
        r.Mail.UsaApplicativoDefault = v.UsaApplicativo;
        r.Mail.FileExport = v.FileExport;
    }
    // The chosen number of copies applies to direct printing; every other action asks for one.
    r.Copie = azione == Stampa ? NumeroCopie : 1;
    r.ChiediProdotto = true;
    // the library's own reason ("Nessuna stampante predefinita") tells the user what to mend
    r.DettaglioErrore = true;
    return r;
}

// Called also when the box isn't ticked: the choice is passed on as a flag, and the outcome is
// shown to the user.
void TStFattureForm::GestisciFTElettronica()
{
    MostraEsito(
        FattureElettroniche(DataModule()).GestisciFTElettronica(tipo_, id_, CheckGeneraFTElettronica->isChecked()));
}

void TStFattureForm::SettaCheckStampato()
{
    // in a snapshot of its own, after the electronic invoice's number
    SegnaDocumentoStampato(TabX()->IBDatabase1(), *d_, curavel::IdDocumento(id_).value_or(0));
}

// UnaSolaCopia overwrites NumeroCopie instead of just this request, so later prints from the same
// window also start from 1.
void TStFattureForm::Esegui(Azione azione)
{
    if (azione == Stampa && UnaSolaCopia)
        NumeroCopie = 1;
    TFormStampa::Esegui(azione);
}

// The electronic invoice is handled before the report is run, and the printed mark is set after
// both. Editing the layout takes neither step: it delivers no document.
void TStFattureForm::Consegna(Azione azione)
{
    if (azione != Edita)
        GestisciFTElettronica();
    TRichiestaStampa richiesta = Richiesta(azione);
    QString pdf;
    // The copy for the PDF archive is attached for preview and direct print, and then only if
    // AbilitaGeneraPDF agrees and gives the path.
    if ((azione == Anteprima || azione == Stampa) && AbilitaGeneraPDF(pdf))
        richiesta.FilePDFStorico = pdf;
    richiesta.EseguiSuTabelle(tabellaTestate_, tabellaRighe_);
    if (azione == Edita)
        DataModule()->PuliziaFileTemporaneiStampa(progetto_);
    // printed only when something came out of the library
    else if (richiesta.Prodotto())
        SettaCheckStampato();
}

void TStFattureForm::ButtonAnteprimaClick() { Esegui(Anteprima); }
void TStFattureForm::ButtonStampaClick() { Esegui(Stampa); }
void TStFattureForm::ButtonStampaMultiOpzClick() { Esegui(StampaMultiOpz); }
void TStFattureForm::ButtonEditaClick() { Esegui(Edita); }

// Sent, or handed to the mail program: the document counts as printed.
void TStFattureForm::ButtonMailConPdfClick() { Esegui(Mail); }

// Goes through closeEvent, so the options are stored and the tables removed just as when the
// window is closed by its frame.
void TStFattureForm::ButtonChiudiClick() { close(); }

// ---------------------------------------------------------------- closing

void TStFattureForm::salvaOpzioni()
{
    // Stores what Inizializzazione reads back next time: rows per page, firm's data and the
    // electronic invoice choice. The number of copies isn't written here.
    TTabXForm *t = TabX();
    const auto &s = d_->stampa;
    MostraEsito(t->ScriviParametroPlimbar(t->Ditta(), QString::fromLatin1(s.parametroRighe),
                                          QString::number(EditRighePerPag->value())));
    MostraEsito(t->ScriviParametroPlimbar(t->Ditta(), QString::fromLatin1(s.parametroCornici),
                                          CheckDatiDitta->isChecked() ? QStringLiteral("Si") : QStringLiteral("No")));
    // A box that was never offered must not overwrite the stored choice with its unticked state.
    // isVisibleTo asks about the box itself, so the answer holds even if the window is already
    // hidden.
    if (CheckGeneraFTElettronica->isVisibleTo(this))
        Impostazione::ScriviFlag(t, Impostazione::PerNome(QString::fromLatin1(s.impostazioneFTE)),
                                 CheckGeneraFTElettronica->isChecked());
}

void TStFattureForm::closeEvent(QCloseEvent *e)
{
    // A window can receive more than one close event; chiusa_ is set before the work, so that
    // saving and removal are done once.
    if (!chiusa_) {
        chiusa_ = true;
        try {
            salvaOpzioni();
        } catch (const IBError &e) {
            // the window still closes when the options cannot be kept
            qWarning().noquote() << "Opzioni della stampa documenti non salvate:" << e.Messaggio();
        }
        // Placed after the catch, so that the print tables are removed also when a database error
        // kept the options from being stored.
        EliminaTabelle();
    }
    TFormCuravel::closeEvent(e);
}

// ---------------------------------------------------------------- copies dialog

TConfStFtForm::TConfStFtForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ConfStFtForm"));
    setWindowTitle(QStringLiteral("Conferma"));
    CaricaIconaCuravel(this);
    auto *v = new QVBoxLayout(this);
    auto *domanda = new QLabel(QStringLiteral("Confermare la stampa?"), this);
    domanda->setAlignment(Qt::AlignCenter);
    v->addWidget(domanda);
    auto *copie = new QHBoxLayout;
    copie->addWidget(new QLabel(QStringLiteral("N° copie:"), this));
    SpinNCopie = new QSpinBox(this);
    SpinNCopie->setObjectName(QStringLiteral("SpinNCopie"));
    SpinNCopie->setRange(1, 99);
    SpinNCopie->setValue(1);
    copie->addWidget(SpinNCopie);
    v->addLayout(copie);
    auto *pulsanti = new QHBoxLayout;
    ButtonSi = Pulsante(this, QStringLiteral("ButtonSi"), QStringLiteral("&Si"));
    // Enter confirms the print.
    ButtonSi->setDefault(true);
    ButtonNo = Pulsante(this, QStringLiteral("ButtonNo"), QStringLiteral("No"));
    pulsanti->addWidget(ButtonSi);
    pulsanti->addWidget(ButtonNo);
    v->addLayout(pulsanti);
    connect(ButtonSi, &QPushButton::clicked, this, &TConfStFtForm::ButtonSiClick);
    connect(ButtonNo, &QPushButton::clicked, this, &TConfStFtForm::ButtonNoClick);
    FinestraFissa(this, false);
}

// done closes the dialog with the given result, mrOk here and mrCancel for the refusal.
void TConfStFtForm::ButtonSiClick() { done(mrOk); }
void TConfStFtForm::ButtonNoClick() { done(mrCancel); }

} // namespace curavel
