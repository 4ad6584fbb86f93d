/*
 * This window keeps the register of recommended services, the PRESTAZCONSIGLIATE rows of the third
 * database, on top of the generic register form. Construction opens the archives, builds the
 * widgets and then hands the base a configuration with the new ID, the lock, the columns and the
 * checks of a save. While a row is edited, typing or focus starts a timer, its timeout runs
 * Cerca(), and Enter or a double click copies the chosen row into the fields. The destination
 * company picked in the combo decides which archive doctors and services are searched in and codes
 * are checked against. The recommended doctor also yields a link code, which the service search
 * and the service check need, so the doctor comes before the service in both.
 */
#include "registries/PrestConsForm.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/DataModuleClienti.h"
#include "patients/RClientiAltForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/OperazioniPrestazioniConsigliate.h"

namespace curavel {

namespace {

// The two words are the panels' captions and also end the notices of the double-click handlers, so
// a change here shows in both places.
const QString Correnti = QStringLiteral("Correnti");
const QString Alternativi = QStringLiteral("Alternativi");
// For the case where the copy succeeded and only the reopening of the second list failed; both
// copying methods append the engine's message to it.
const QString ElencoDittaAltNonAggiornato =
    QStringLiteral("Paziente ribaltato, ma l'elenco dei pazienti della ditta alternativa non è stato aggiornato:\r\n");

// A date column typed in a plain field or a date edit: shown in the library's
// format, written as a date (its check runs before the save), empty as NULL.
CampoRegistro campoData(QLineEdit *campo, const QString &colonna)
{
    // The parts are the column, how to clear the field, how to load it from a row and what to
    // write. The lambdas keep the bare pointer, so the field must exist before the configuration
    // is built and live as long as it.
    return {colonna, [campo] { campo->clear(); },
            [campo, colonna](IBQuery *riga) {
                const IBField &f = riga->FieldByName(colonna);
                campo->setText(f.IsNull() ? QString() : FormatiLibreria().DateToStr(f.AsDate()));
            },
            [campo]() -> QVariant {
                // A text that does not parse gives NULL just as an empty one does. Without
                // controlloDate() refusing it first, a mistyped date would be stored as no date.
                const QString t = campo->text().trimmed();
                const auto d = FormatiLibreria().StrToDate(t);
                return t.isEmpty() || !d ? QVariant() : QVariant(*d);
            }};
}

// Marks a panel yellow, or gives it back its parent's window colour so that it blends in. The
// state is also left in the "Tag" property as 1 or 0.
void colora(QLabel *pannello, bool giallo)
{
    // A label does not paint its own background by default; without this the palette colour set
    // below would not show.
    pannello->setAutoFillBackground(true);
    QPalette p = pannello->palette();
    p.setColor(QPalette::Window,
               giallo ? QColor(Qt::yellow) : pannello->parentWidget()->palette().color(QPalette::Window));
    pannello->setPalette(p);
    pannello->setProperty("Tag", giallo ? 1 : 0);
}

} // namespace

// The order of the steps matters. apriArchivi() sets alternativa_, which the destination combo
// reads while it is built; collegaSegnali() walks the finished edit fields; configurazione()
// captures their pointers. The page is changed last because DopoCambioPagina() touches buttons
// from several of the building steps.
TPrestConsForm::TPrestConsForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("PrestConsForm"))
{
    QueryPrestCons = QueryLista();
    QueryPrestCons->setObjectName(QStringLiteral("QueryPrestCons"));
    GridPrestCons = Griglia();

    apriArchivi();
    caricaUtenti();
    creaPaginaConsultazione();
    creaSchedaConsultazione();
    creaSchedaEditazione();
    creaAreaRicerca();
    collegaSegnali();
    Configura(configurazione());
    CambiaPagina(1);
}

// The archives: the second company's, then the register's own.
void TPrestConsForm::apriArchivi()
{
    TTabXForm *t = TabX();
    TDataModuleCuravelF *dm = DataModule();
    QString archivio;
    try {
        // If the second read throws, alternativa_ keeps the value just read while archivio stays
        // empty, and an empty archivio leads to the main archive below.
        alternativa_ = Impostazione::Attiva(t, Chiave::AbilitaArchiviAlt);
        archivio = Impostazione::Testo(t, Chiave::ArchivioPrestazConsigliate);
    } catch (const IBError &e) {
        MessageDlg(QStringLiteral("Impossibile leggere le impostazioni delle prestazioni consigliate: si apre "
                                  "l'archivio principale.\r\n") +
                       e.Messaggio(),
                   TipoMsg::Error, mbOK, this);
    }
    if (alternativa_)
        MostraEsito(dm->ConnettiArchivioAlt());
    // Closed first so that the connection can be opened again on the archive chosen here, whatever
    // it was attached to before.
    t->IBDatabase3()->Close();
    if (!archivio.isEmpty()) {
        // A false answer from SetV() is taken as the key not being in the context yet, and the key
        // is then inserted with the same value. This comes before the connection call, which gets
        // no path as an argument.
        if (!t->SetV(ChiaveContesto::ArchivioPrestazConsigliate, archivio))
            t->Inserisci(QStringLiteral("PLX"), ChiaveContesto::ArchivioPrestazConsigliate, QString(), archivio,
                         QString(), QString(), QString(), QString(), QString::number(t->GetNumUser()));
        MostraEsito(dm->ConnettiArchiviPrestazConsigliate());
    } else {
        MostraEsito(t->ConnettiDatabase3(ChiaveContesto::Archivio));
    }
    // no-wait, as every other transaction: a row another workstation holds fails at once
    // curavel-aree: contesto (the recommended-services archive has one transaction, the context's)
    t->IBTransaction3()->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    // With no connection the window is still built to the end; the readiness test in
    // AvviaPrestConsForm() then looks at this same connection.
    if (t->IBDatabase3()->Connected()) {
        try {
            dm->TransazioneLock(Blocco::PrestCons)->Assicura();
        } catch (const IBError &) {
            // every lock starts its transaction again first, and tells its own failure
        }
    }
}

// Page "Consultazione": the list, "Inserimento" and "Chiudi" (the search page of the registry form).
void TPrestConsForm::creaPaginaConsultazione()
{
    // These four buttons of the base form have no use on this page, where the list is browsed and
    // left through the two buttons added below.
    for (Tasto t : {Tasto::AttivaSelez, Tasto::AnnullaSelez, Tasto::Ritorna, Tasto::ChiudiRicerche})
        PulsanteRegistro(t)->hide();
    ButtonInserimento = Pulsante(FrameRicerche(), QStringLiteral("ButtonInserimento"), QStringLiteral("&Inserimento"));
    ButtonChiudiConsultazione =
        Pulsante(FrameRicerche(), QStringLiteral("ButtonChiudiConsultazione"), QStringLiteral("&Chiudi"));
    auto *riga = new QHBoxLayout;
    riga->addWidget(ButtonInserimento);
    riga->addWidget(ButtonChiudiConsultazione);
    riga->addStretch(1);
    // The frame's layout must be a QVBoxLayout: the cast gives null for any other kind, and the
    // result is used at once.
    qobject_cast<QVBoxLayout *>(FrameRicerche()->layout())->addLayout(riga);
    // The shortcut letter is the o, since Alt+C belongs to "Chiudi" on this page.
    PulsanteRegistro(Tasto::Ricerche)->setText(QStringLiteral("C&onsultazione"));
}

// Builds the read-only view of the current row. Each call of the helper ties a caption, an object
// name and a column together; the base class fills the fields from the row and
// MostraRigaCorrente() then refines some of them.
void TPrestConsForm::creaSchedaConsultazione()
{
    // The caption button is found by its object name; if the base form named it otherwise, the
    // caption would simply stay as it was.
    if (auto *b = FrameConsultazione()->findChild<QPushButton *>(QStringLiteral("DidascaliaEditCodiceConsultazione")))
        b->setText(QStringLiteral("ID"));
    auto riga = [this](const char *didascalia, const QString &nome, const char *colonna) {
        return CampoRiga(FrameConsultazione(), CampiConsultazione(), QString::fromUtf8(didascalia), nome,
                         QString::fromLatin1(colonna));
    };
    EditOperatore1 = riga("Operatore", QStringLiteral("EditOperatore1"), "OPERATORE");
    EditNomeOperatore1 = CampoSolaLettura(FrameConsultazione(), QStringLiteral("EditNomeOperatore1"));
    // The name goes beside the number, in the row just added: rows count from 0, so with 4 rows in
    // the grid it lands in row 3. It must therefore follow the operator's row directly, before
    // another one is added.
    CampiConsultazione()->addWidget(EditNomeOperatore1, CampiConsultazione()->rowCount() - 1, 2);
    riga("Ditta", QStringLiteral("EditDitta1"), "DITTA");
    riga("Ditta destinazione", QStringLiteral("EditDittaDestinazione1"), "DITTADESTINAZIONE");
    riga("Medico consigliato: Codice", QStringLiteral("EditCodiceMedicoConsigliato1"), "CODICEMEDICOCONSIGLIATO");
    riga("Cognome nome", QStringLiteral("EditNomeMedicoConsigliato1"), "NOMEMEDICOCONSIGLIATO");
    riga("Prestaz. consigliata", QStringLiteral("EditCodicePrestazConsigliata1"), "CODICEPRESTAZCONSIGLIATA");
    riga("Paziente: Codice", QStringLiteral("EditCodicePaziente1"), "CODICEPAZIENTE");
    riga("Cognome nome", QStringLiteral("EditNomePaziente1"), "NOMEPAZIENTE");
    riga("Medico inserimento: Codice", QStringLiteral("EditCodiceMedicoInserimento1"), "CODICEMEDICOINSERIMENTO");
    riga("Cognome Nome", QStringLiteral("EditNomeMedicoInserimento1"), "NOMEMEDICOINSERIMENTO");
    // The object names of the four date fields (this one, the two "Data rif." and "Data Cons.")
    // are looked up again as strings in MostraRigaCorrente(). Renaming one here alone would leave
    // that date in the engine's format, with no error.
    riga("Inserimento: Data", QStringLiteral("EditDataInserimento1"), "DATAINSERIMENTO");
    riga("Tipo rif.", QStringLiteral("EditTipoRifInserimento1"), "TIPORIFINSERIMENTO");
    riga("Data rif.", QStringLiteral("EditDataRifInserimento1"), "DATARIFINSERIMENTO");
    riga("Numero rif.", QStringLiteral("EditNumeroRifInserimento1"), "NUMERORIFINSERIMENTO");
    riga("Esecuzione: Cod. Medico", QStringLiteral("EditCodiceMedicoEsecuzione1"), "CODICEMEDICOESECUZIONE");
    riga("Tipo rif.", QStringLiteral("EditTipoRifEsecuzione1"), "TIPORIFESECUZIONE");
    riga("Data rif.", QStringLiteral("EditDataRifEsecuzione1"), "DATARIFESECUZIONE");
    riga("Numero rif.", QStringLiteral("EditNumeroRifEsecuzione1"), "NUMERORIFESECUZIONE");
    riga("Data Cons.", QStringLiteral("EditDataCons1"), "DATAESECUZIONECONSIGLIATA");
}

// Builds the edit frame from top to bottom in the order of the calls. Fields made through testo()
// are tied to their column on the spot; dates, the execution doctor and the destination combo get
// theirs in campiEditazione(), and the read-only ones are filled by DopoSettaggio().
void TPrestConsForm::creaSchedaEditazione()
{
    if (auto *l = FrameEditazione()->findChild<QLabel *>(QStringLiteral("LabelCodice")))
        l->setText(QStringLiteral("ID"));
    EditId2 = EditCodiceEditazione();
    // These fields have no column here. The operator and the company of a new row are written
    // through ParametriRigaChiave in configurazione(), and the fields only show them.
    auto solaLettura = [this](const char *didascalia, const QString &nome) {
        QLineEdit *e = CampoSolaLettura(FrameEditazione(), nome);
        AggiungiRiga(CampiEditazione(), Etichetta(FrameEditazione(), "Label" + nome, QString::fromUtf8(didascalia)), e);
        return e;
    };
    EditOperatore2 = solaLettura("Operatore", QStringLiteral("EditOperatore2"));
    EditNomeOperatore2 = CampoSolaLettura(FrameEditazione(), QStringLiteral("EditNomeOperatore2"));
    CampiEditazione()->addWidget(EditNomeOperatore2, CampiEditazione()->rowCount() - 1, 2);
    EditDitta2 = solaLettura("Ditta", QStringLiteral("EditDitta2"));
    creaDittaDestinazione();
    // The last argument is the field's maximum length: 10 for codes, 64 for names, 20 for
    // reference types and numbers.
    auto testo = [this](const char *didascalia, const QString &nome, const char *colonna, int massimo) {
        return CampoTestoEditazione(QString::fromUtf8(didascalia), nome, QString::fromLatin1(colonna), massimo);
    };
    EditCodiceMedicoConsigliato = testo("Medico consigliato: Codice", QStringLiteral("EditCodiceMedicoConsigliato"),
                                        "CODICEMEDICOCONSIGLIATO", 10);
    EditNomeMedicoConsigliato =
        testo("Cognome nome", QStringLiteral("EditNomeMedicoConsigliato"), "NOMEMEDICOCONSIGLIATO", 64);
    EditCodicePrestazConsigliata =
        testo("Prestaz. consigliata", QStringLiteral("EditCodicePrestazConsigliata"), "CODICEPRESTAZCONSIGLIATA", 10);
    EditCodicePaziente = testo("Paziente: Codice", QStringLiteral("EditCodicePaziente"), "CODICEPAZIENTE", 10);
    EditNomePaziente = testo("Cognome nome", QStringLiteral("EditNomePaziente"), "NOMEPAZIENTE", 64);
    EditCodiceMedicoInserimento = testo("Medico inserimento: Codice", QStringLiteral("EditCodiceMedicoInserimento"),
                                        "CODICEMEDICOINSERIMENTO", 10);
    EditNomeMedicoInserimento =
        testo("Cognome Nome", QStringLiteral("EditNomeMedicoInserimento"), "NOMEMEDICOINSERIMENTO", 64);
    // the dates' columns are written by campiEditazione()
    auto data = [this](const char *didascalia, const QString &nome) {
        // This helper makes a date edit, while dataTesto() below makes a plain text field for the
        // reference dates. Both stop at 10 characters, and both are read back by campoData() and
        // checked by controlloDate().
        auto *e = new TEditData(FrameEditazione());
        e->setObjectName(nome);
        e->setMaxLength(10);
        AggiungiRiga(CampiEditazione(),
                     PulsanteDidascalia(FrameEditazione(), "Didascalia" + nome, QString::fromUtf8(didascalia), e), e);
        return e;
    };
    auto dataTesto = [this](const char *didascalia, const QString &nome) {
        QLineEdit *e = Campo(FrameEditazione(), nome, 10);
        AggiungiRiga(CampiEditazione(),
                     PulsanteDidascalia(FrameEditazione(), "Didascalia" + nome, QString::fromUtf8(didascalia), e), e);
        return e;
    };
    EditDataInserimento = data("Inserimento: Data", QStringLiteral("EditDataInserimento"));
    EditTipoRifInserimento = testo("Tipo rif.", QStringLiteral("EditTipoRifInserimento"), "TIPORIFINSERIMENTO", 20);
    EditDataRifInserimento = dataTesto("Data rif.", QStringLiteral("EditDataRifInserimento"));
    EditNumeroRifInserimento =
        testo("Numero rif.", QStringLiteral("EditNumeroRifInserimento"), "NUMERORIFINSERIMENTO", 20);
    // Made without testo() because its caption is a button, the one that opens the search of
    // CodMedico(); its column is therefore listed in campiEditazione().
    EditCodiceMedicoEsecuzione = Campo(FrameEditazione(), QStringLiteral("EditCodiceMedicoEsecuzione"), 10);
    ButtonCodMedico = Pulsante(FrameEditazione(), QStringLiteral("ButtonCodMedico"), QStringLiteral("&Cod. Medico"));
    AggiungiRiga(CampiEditazione(), ButtonCodMedico, EditCodiceMedicoEsecuzione);
    EditTipoRifEsecuzione = testo("Tipo rif.", QStringLiteral("EditTipoRifEsecuzione"), "TIPORIFESECUZIONE", 20);
    EditDataRifEsecuzione = dataTesto("Data rif.", QStringLiteral("EditDataRifEsecuzione"));
    EditNumeroRifEsecuzione =
        testo("Numero rif.", QStringLiteral("EditNumeroRifEsecuzione"), "NUMERORIFESECUZIONE", 20);
    EditDataCons = data("Data Cons.", QStringLiteral("EditDataCons"));
    // A hidden holder for the recommended doctor's link code. It is set when the doctor is taken
    // from the list or when the service field gets the focus, and Cerca() reads it to narrow the
    // services. It is not among the saved columns.
    EditCodiceCollegamento = Campo(FrameEditazione(), QStringLiteral("EditCodiceCollegamento"), 10);
    EditCodiceCollegamento->hide();
}

// The destination list: the current company, and the second one when enabled.
void TPrestConsForm::creaDittaDestinazione()
{
    // Position carries the meaning: 0 is the current company and 1 the second one, as
    // DestinazioneAlternativa() tests. An entry put in between, or a sorted list, would send
    // searches and checks to the wrong archive. The text matters too, being what is saved in
    // DITTADESTINAZIONE.
    ComboDittaDestinazione = new QComboBox(FrameEditazione());
    ComboDittaDestinazione->setObjectName(QStringLiteral("ComboDittaDestinazione"));
    ComboDittaDestinazione->addItem(TabX()->Ditta());
    if (alternativa_) {
        QString nome;
        try {
            nome = Impostazione::Testo(TabX(), Chiave::NomeDittaAlt);
        } catch (const IBError &e) {
            qWarning().noquote() << "Prestazioni consigliate: nome della ditta alternativa non letto:" << e.Messaggio();
        }
        // The entry is added even when the name is empty or could not be read, since the second
        // company must stay selectable; the substitute text is then the one saved with the row.
        ComboDittaDestinazione->addItem(nome.isEmpty() ? QStringLiteral("DITTA ALT.") : nome);
    }
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("DidascaliaDittaDestinazione"),
                                    QStringLiteral("Ditta destinazione"), ComboDittaDestinazione),
                 ComboDittaDestinazione);
}

// The search area: the current company's list, and the second company's clients.
void TPrestConsForm::creaAreaRicerca()
{
    // The archives and transactions given to the two queries here last until the first search:
    // Cerca() sets both again before it opens a list.
    TTabXForm *t = TabX();
    // curavel-aree: contesto (the client search reads the main archive in the context's snapshot)
    QueryRicerca = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
    QueryRicerca->setObjectName(QStringLiteral("QueryRicerca"));
    // curavel-aree: contesto (the alternative archive has one transaction, the context's)
    QueryClientiAlt = new IBQuery(this, t->IBDatabase2(), t->IBTransaction2());
    QueryClientiAlt->setObjectName(QStringLiteral("QueryClientiAlt"));
    auto griglia = [this, t](const QString &nome, IBQuery *q) {
        auto *g = new TRVMGrid(FrameEditazione());
        g->setObjectName(nome);
        // the layouts live in the main archive: the second company's may not be there at all
        g->SetDatabaseImpostazioni(t->IBDatabase1());
        // Searching and sorting by the grid itself are switched off. The rows shown are those of
        // the query prepared in Cerca(), and the handlers read the query's current record.
        g->AbilitaRicerca = false;
        g->AbilitaOrdinamento = false;
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->SetSorgenteDati(q);
        return g;
    };
    GridRicerca = griglia(QStringLiteral("GridRicerca"), QueryRicerca);
    GridClientiAlt = griglia(QStringLiteral("GridClientiAlt"), QueryClientiAlt);
    PanelCorrenti = Etichetta(FrameEditazione(), QStringLiteral("PanelCorrenti"), Correnti);
    PanelAlternativi = Etichetta(FrameEditazione(), QStringLiteral("PanelAlternativi"), Alternativi);
    for (QLabel *p : {PanelCorrenti, PanelAlternativi})
        p->setAlignment(Qt::AlignCenter);
    ButtonRibalta = Pulsante(FrameEditazione(), QStringLiteral("ButtonRibalta"), QStringLiteral("&Ribalta"));
    auto *area = new QHBoxLayout;
    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(PanelCorrenti);
    sinistra->addWidget(GridRicerca, 1);
    auto *destra = new QVBoxLayout;
    destra->addWidget(PanelAlternativi);
    destra->addWidget(GridClientiAlt, 1);
    destra->addWidget(ButtonRibalta);
    area->addLayout(sinistra, 1);
    area->addLayout(destra, 1);
    // The stretch of 1 gives the two lists the frame's spare height. As on the first page, the
    // frame's layout has to be a QVBoxLayout.
    qobject_cast<QVBoxLayout *>(FrameEditazione()->layout())->addLayout(area, 1);

    // One timer for each kind of list, so that the fields of a pair share it and a run of
    // keystrokes leads to one search rather than one per letter.
    TimerClienti = TimerDigitazione(this, QStringLiteral("TimerClienti"));
    TimerMedIns = TimerDigitazione(this, QStringLiteral("TimerMedIns"));
    TimerMedCons = TimerDigitazione(this, QStringLiteral("TimerMedCons"));
    TimerPrestaz = TimerDigitazione(this, QStringLiteral("TimerPrestaz"));
}

// Wires the finished widgets together. It has to run after the edit frame and the search area are
// built, because it uses their pointers and lists the frame's children.
void TPrestConsForm::collegaSegnali()
{
    Collega(ButtonInserimento, &QPushButton::clicked, this, [this] { CambiaPagina(0); });
    Collega(ButtonChiudiConsultazione, &QPushButton::clicked, this, [this] { close(); });
    Collega(TimerClienti, &QTimer::timeout, this, [this] { Cerca(Ricerca::Clienti); });
    Collega(TimerMedIns, &QTimer::timeout, this, [this] { Cerca(Ricerca::MedIns); });
    Collega(TimerMedCons, &QTimer::timeout, this, [this] { Cerca(Ricerca::MedCons); });
    Collega(TimerPrestaz, &QTimer::timeout, this, [this] { Cerca(Ricerca::Prestaz); });
    // Code and name of the same person share a timer; Cerca() later finds out from the focus which
    // of the two was typed in. The service has a code field only.
    const std::pair<QLineEdit *, QTimer *> ricerche[] = {
        {EditCodicePaziente, TimerClienti},          {EditNomePaziente, TimerClienti},
        {EditCodiceMedicoInserimento, TimerMedIns},  {EditNomeMedicoInserimento, TimerMedIns},
        {EditCodiceMedicoConsigliato, TimerMedCons}, {EditNomeMedicoConsigliato, TimerMedCons},
        {EditCodicePrestazConsigliata, TimerPrestaz}};
    for (const auto &[campo, timer] : ricerche) {
        campo->installEventFilter(this);
        // The lambda takes a plain copy of the pointer, as a structured binding cannot be captured
        // before C++20.
        QTimer *tm = timer;
        // textEdited comes from the operator's typing and not from setText(), so filling a field
        // from a list or from a check does not start a new search. A further keystroke restarts
        // the timer's wait.
        connect(campo, &QLineEdit::textEdited, tm, [tm] { tm->start(); });
    }
    // every change of an editable field weighs the destination again
    for (QLineEdit *e : FrameEditazione()->findChildren<QLineEdit *>())
        if (!e->isReadOnly())
            connect(e, &QLineEdit::textChanged, this, [this] { CongelamentoDitta(); });
    Collega(ComboDittaDestinazione, &QComboBox::currentIndexChanged, this, &TPrestConsForm::dittaCambiata);
    Collega(GridRicerca, &QAbstractItemView::doubleClicked, this, [this] { doppioClicRicerca(); });
    Collega(GridClientiAlt, &QAbstractItemView::doubleClicked, this, [this] { doppioClicAlternativi(); });
    Collega(ButtonRibalta, &QPushButton::clicked, this, [this] { Ribalta(); });
    Collega(ButtonCodMedico, &QPushButton::clicked, this, [this] { CodMedico(); });
}

// Runs when the combo's index changes, by the operator's hand or by a loaded row.
void TPrestConsForm::dittaCambiata()
{
    evidenziaDitta();
    // doctors and services listed from the other archive are no choice any more
    if (ricerca_ != Ricerca::Clienti) {
        GridRicerca->Chiudi();
        ricerca_ = Ricerca::Nessuna;
    }
}

// Gathers what the base form needs to load, lock, check and save a row. It holds pointers to the
// edit fields and to this window, so it is built after both frames.
ConfigurazioneRegistro TPrestConsForm::configurazione()
{
    TTabXForm *t = TabX();
    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Prestazioni consigliate");
    c.Tabella = QStringLiteral("PRESTAZCONSIGLIATE");
    c.ColonnaChiave = QStringLiteral("ID");
    c.Archivio = t->IBDatabase3();
    c.SituazioneForm = dm->Situazioni().FormPrestCons;
    c.SituazioneGriglia = dm->Situazioni().RVMGridPrestCons;
    c.CalcolaCodice = [this] { return nuovoId(); };
    // The operator and the company are supplied as parameters together with the key, taken from
    // the session and not from the read-only fields that show them.
    c.ParametriRigaChiave = {{QStringLiteral("OPERATORE"), t->GetNumUser()}, {QStringLiteral("DITTA"), t->Ditta()}};
    c.ErroreInserimento = QStringLiteral("Errore interno di inserimento nuovo record.");
    c.Esiste = [this](const QString &id) { return RigaPresente(id); };
    c.Lock = [dm](const QString &id, bool blocca) { return dm->CheckLock(Blocco::PrestCons, {id}, blocca); };
    c.Campi = campiEditazione();
    // The position in this list matters: the recommended doctor's check leaves collegamento_
    // behind, and controlloPrestazione() uses it. With the two swapped, the service would be
    // sought under an empty code or under that of an earlier attempt.
    c.Controlli = {
        [this] { return controlloPaziente(); },
        [this] {
            return controlloMedico(EditCodiceMedicoInserimento, EditNomeMedicoInserimento,
                                   QStringLiteral("Specificare il medico che ha consigliato la prestazione"),
                                   QStringLiteral("Attenzione: medico inserimento non trovato."), false);
        },
        [this] {
            return controlloMedico(EditCodiceMedicoConsigliato, EditNomeMedicoConsigliato,
                                   QStringLiteral("Specificare il medico consigliato per la prestazione"),
                                   QStringLiteral("Attenzione: medico consigliato non trovato."), true);
        },
        [this] { return controlloPrestazione(); },
        [this] { return controlloDate(); },
    };
    return c;
}

// The edit frame's columns besides its typed texts, in the order they were laid out.
std::vector<CampoRegistro> TPrestConsForm::campiEditazione()
{
    return {
        campoData(EditDataInserimento, QStringLiteral("DATAINSERIMENTO")),
        campoData(EditDataRifInserimento, QStringLiteral("DATARIFINSERIMENTO")),
        CampoTesto(EditCodiceMedicoEsecuzione, QStringLiteral("CODICEMEDICOESECUZIONE")),
        campoData(EditDataRifEsecuzione, QStringLiteral("DATARIFESECUZIONE")),
        campoData(EditDataCons, QStringLiteral("DATAESECUZIONECONSIGLIATA")),
        // the destination company's name as it stands, without the accent of typed texts
        CampoElenco(ComboDittaDestinazione, QStringLiteral("DITTADESTINAZIONE")),
    };
}

TransazionePropria *TPrestConsForm::lista(IBDatabase *archivio)
{
    // The reference points into the map, so the assignment below is kept. The first request for an
    // archive finds a null entry and creates its transaction; later ones get the same object,
    // which both queries share when they read the same archive.
    TransazionePropria *&tr = liste_[archivio];
    if (!tr)
        tr = TransazioneLista(this, archivio);
    return tr;
}

// The next ID from the archive's generator; empty (after the message) when it fails.
QString TPrestConsForm::nuovoId()
{
    // The transaction is made sure of first, because the new number is read through it. An
    // unreachable server is passed on to the caller, while any other database error becomes a
    // message and an empty ID.
    TTabXForm *t = TabX();
    try {
        // curavel-aree: contesto (the recommended-services archive has one transaction, the context's)
        t->IBTransaction3()->Assicura();
        // curavel-aree: contesto (the recommended-services archive has one transaction, the context's)
        return NuovoIdPrestazioneConsigliata(t->IBTransaction3());
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno di inserimento nuovo record."), TipoMsg::Error, mbOK, this);
        return {};
    }
}

// The queries are children of this window and the grids are children of its edit frame, so the
// order in which Qt deletes them is not settled here. Detaching the models first makes that order
// irrelevant.
TPrestConsForm::~TPrestConsForm()
{
    // the lists read their queries until they go
    for (TRVMGrid *g : {GridRicerca, GridClientiAlt})
        g->Modello()->SetQuery(nullptr);
}

// Reads the operators' names once, while the window is being built; names changed later appear
// when it is opened again. With the users archive closed the map stays empty and the window works
// with numbers alone.
void TPrestConsForm::caricaUtenti()
{
    TTabXForm *t = TabX();
    if (!t->IBDatabaseUser()->Connected())
        return;
    try {
        // curavel-aree: contesto (the users archive has one transaction, the context's)
        t->TransazioneUser()->Assicura();
        // curavel-aree: contesto (the users archive has one transaction, the context's)
        for (const auto &[numero, nome] : NomiOperatori(t->TransazioneUser()))
            utenti_[numero] = nome;
    } catch (const IBError &) {
        // the operators are shown by number only
    }
}

// Uses find() rather than the index operator, which would add an empty entry for an unknown number
// and is not allowed in a const method. An unknown operator gives an empty name.
QString TPrestConsForm::nomeUtente(const QString &numero) const
{
    const auto i = utenti_.find(numero);
    return i == utenti_.end() ? QString() : i->second;
}

void TPrestConsForm::DopoApertura()
{
    // The last five columns, from CODICEPRESTAZESECUZIONE to PERCENTUALE, have no field in the
    // browse or edit frame; the operator sees them in the list alone.
    TitoliColonne({{"ID", "ID", 50},
                   {"OPERATORE", "Operatore"},
                   {"DITTA", "Ditta"},
                   {"DITTADESTINAZIONE", "Ditta destinazione", 140},
                   {"CODICEPAZIENTE", "Cod. paziente", 90},
                   {"NOMEPAZIENTE", "Paziente", 180},
                   {"CODICEMEDICOINSERIMENTO", "Cod. medico ins."},
                   {"NOMEMEDICOINSERIMENTO", "Medico inserimento"},
                   {"CODICEMEDICOCONSIGLIATO", "Cod. medico cons."},
                   {"NOMEMEDICOCONSIGLIATO", "Medico consigliato", 160},
                   {"CODICEPRESTAZCONSIGLIATA", "Prestazione", 90},
                   {"DATAINSERIMENTO", "Data inserimento"},
                   {"TIPORIFINSERIMENTO", "Tipo rif. ins."},
                   {"DATARIFINSERIMENTO", "Data rif. ins."},
                   {"NUMERORIFINSERIMENTO", "Numero rif. ins."},
                   {"DATAESECUZIONECONSIGLIATA", "Data cons."},
                   {"CODICEMEDICOESECUZIONE", "Cod. medico esec."},
                   {"TIPORIFESECUZIONE", "Tipo rif. esec."},
                   {"DATARIFESECUZIONE", "Data rif. esec."},
                   {"NUMERORIFESECUZIONE", "Numero rif. esec."},
                   {"CODICEPRESTAZESECUZIONE", "Prestaz. eseguita"},
                   {"QUANTITA", "Quantità"},
                   {"VALOREUNITARIO", "Valore unitario"},
                   {"VALORETOTALE", "Valore totale"},
                   {"PERCENTUALE", "Percentuale"}});
}

// Completes what the base class shows for the current row: the operator's name and the dates'
// format.
void TPrestConsForm::MostraRigaCorrente()
{
    // The base call has to come first: the operator's number is read back from the field it fills,
    // and the dates below overwrite the text it has put there.
    TFormRegistro::MostraRigaCorrente();
    EditNomeOperatore1->setText(nomeUtente(EditOperatore1->text()));
    // Without a current row there is no date to read, and the date fields are left as the base
    // class set them.
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    // dates in the library's format rather than the engine's
    const std::pair<const char *, const char *> date[] = {{"EditDataInserimento1", "DATAINSERIMENTO"},
                                                          {"EditDataRifInserimento1", "DATARIFINSERIMENTO"},
                                                          {"EditDataRifEsecuzione1", "DATARIFESECUZIONE"},
                                                          {"EditDataCons1", "DATAESECUZIONECONSIGLIATA"}};
    for (const auto &[nome, colonna] : date)
        if (auto *e = FrameConsultazione()->findChild<QLineEdit *>(QString::fromLatin1(nome)); e && riga) {
            const IBField &f = QueryLista()->FieldByName(QString::fromLatin1(colonna));
            e->setText(f.IsNull() ? QString() : FormatiLibreria().DateToStr(f.AsDate()));
        }
}

// Prepares the edit frame for the state just entered. A new row shows the session's operator and
// company, the same values configurazione() saves; an existing one shows those it was created
// with, which may belong to somebody else.
void TPrestConsForm::DopoSettaggio(StatoEdit stato)
{
    TTabXForm *t = TabX();
    if (stato == StatoEdit::Inserimento) {
        EditOperatore2->setText(QString::number(t->GetNumUser()));
        EditDitta2->setText(t->Ditta());
    } else {
        EditOperatore2->setText(QueryLista()->FieldByName(QStringLiteral("OPERATORE")).AsString());
        EditDitta2->setText(QueryLista()->FieldByName(QStringLiteral("DITTA")).AsString());
    }
    EditNomeOperatore2->setText(nomeUtente(EditOperatore2->text()));
    // Both copies of the link code are dropped, the one for searching and the one for checking, so
    // that the previous row's doctor cannot decide which services this row may have.
    EditCodiceCollegamento->clear();
    collegamento_.clear();
    // Closing the lists and resetting ricerca_ go together: otherwise Enter in a field could take
    // a record found while another row was being edited.
    GridRicerca->Chiudi();
    GridClientiAlt->Chiudi();
    ricerca_ = Ricerca::Nessuna;
    evidenziaDitta();
    VisualizzazioneGriglie(true);
    // Called explicitly because the combo's state also depends on the edit state, and a change of
    // state sends no textChanged signal.
    CongelamentoDitta();
}

// Page 1 is the list and page 0 the edit page. "Inserimento" and "Chiudi" work on the first,
// "Ribalta" and "Cod. Medico" on the second, and there only while a row is being edited or
// inserted.
void TPrestConsForm::DopoCambioPagina(int pagina)
{
    ButtonInserimento->setEnabled(pagina == 1);
    ButtonChiudiConsultazione->setEnabled(pagina == 1);
    // the list belongs to the first page only
    Griglia()->setVisible(pagina == 1);
    AbilitaControlli(pagina == 0 && StatoEditazione() != StatoEdit::Consultazione);
    CongelamentoDitta();
}

void TPrestConsForm::AbilitaControlli(bool abilita)
{
    ButtonRibalta->setEnabled(abilita);
    ButtonCodMedico->setEnabled(abilita);
}

// Without a second company the combo has no entry 1, so this is false and the main archive is
// used. An empty selection (index -1) also counts as the current company.
bool TPrestConsForm::DestinazioneAlternativa() const { return ComboDittaDestinazione->currentIndex() == 1; }

IBDatabase *TPrestConsForm::archivioDestinazione() const
{
    // Doctors, services and the checks of a save go through this choice. The client search does
    // not: it fills one list per company.
    return DestinazioneAlternativa() ? TabX()->IBDatabase2() : TabX()->IBDatabase1();
}

// The destination can be changed only while the patient and the recommended doctor are both blank,
// since their codes belong to the archive they were taken from. Typing "12" as the patient's code
// disables the combo; clearing that text enables it again if the other three fields are empty too.
// The inserting doctor and the service do not hold it; at the save their codes are checked against
// the destination then chosen.
void TPrestConsForm::CongelamentoDitta()
{
    const bool libera = EditCodiceMedicoConsigliato->text().isEmpty() && EditNomeMedicoConsigliato->text().isEmpty() &&
                        EditCodicePaziente->text().isEmpty() && EditNomePaziente->text().isEmpty();
    ComboDittaDestinazione->setEnabled(StatoEditazione() != StatoEdit::Consultazione && libera);
}

// One of the two captions is yellow at a time: that of the company whose clients may be taken.
void TPrestConsForm::evidenziaDitta()
{
    colora(PanelCorrenti, !DestinazioneAlternativa());
    colora(PanelAlternativi, DestinazioneAlternativa());
}

// The argument says hide, not show. Passing false shows the second company's part only if that
// company is enabled; otherwise it remains hidden.
void TPrestConsForm::VisualizzazioneGriglie(bool nascondi)
{
    const bool mostra = !nascondi && alternativa_;
    PanelAlternativi->setVisible(mostra);
    GridClientiAlt->setVisible(mostra);
    ButtonRibalta->setVisible(mostra);
}

// ---------------------------------------------------------------- typing searches

void TPrestConsForm::Cerca(Ricerca r)
{
    TTabXForm *t = TabX();
    QTimer *timer = r == Ricerca::Clienti   ? TimerClienti
                    : r == Ricerca::MedIns  ? TimerMedIns
                    : r == Ricerca::MedCons ? TimerMedCons
                                            : TimerPrestaz;
    // Stopped here so that one burst of typing gives one search; the next keystroke or focus
    // starts it again.
    timer->stop();
    RicercaConsigliate ricerca;
    // the field of the two that holds the focus, and its text
    auto campo = [&ricerca](QLineEdit *codice, QLineEdit *nome) {
        // Code has precedence over name. If the focus has moved on before the timeout, neither
        // branch applies and the search runs with the initial values of RicercaConsigliate. The
        // name pointer may be null, as it is for services.
        if (codice->hasFocus()) {
            ricerca.campo = RicercaConsigliate::Campo::Codice;
            ricerca.testo = codice->text();
        } else if (nome && nome->hasFocus()) {
            ricerca.campo = RicercaConsigliate::Campo::Nome;
            ricerca.testo = nome->text();
        }
    };
    IBDatabase *db = archivioDestinazione();
    switch (r) {
    case Ricerca::Clienti:
        // The left list shows the current company's clients whatever the destination is; those of
        // the second company are opened separately at the end.
        db = t->IBDatabase1();
        ricerca.elenco = RicercaConsigliate::Elenco::Clienti;
        campo(EditCodicePaziente, EditNomePaziente);
        break;
    case Ricerca::MedIns:
    case Ricerca::MedCons:
        ricerca.elenco = RicercaConsigliate::Elenco::Medici;
        if (r == Ricerca::MedIns)
            campo(EditCodiceMedicoInserimento, EditNomeMedicoInserimento);
        else
            campo(EditCodiceMedicoConsigliato, EditNomeMedicoConsigliato);
        break;
    case Ricerca::Prestaz:
        ricerca.elenco = RicercaConsigliate::Elenco::Prestazioni;
        // Services are limited to the professional linked to the recommended doctor, whose code
        // the focus handler or the doctor's list has put in the hidden field.
        ricerca.professionista = EditCodiceCollegamento->text();
        campo(EditCodicePrestazConsigliata, nullptr);
        break;
    case Ricerca::Nessuna: return;
    }
    auto apri = [&](TRVMGrid *g, IBQuery *q, IBDatabase *archivio) {
        // Closed before anything else, because the query is about to change its archive,
        // transaction and text. If the archive is not connected, the list stays closed instead of
        // showing the rows of the last search.
        g->Chiudi();
        if (!archivio->Connected())
            return;
        q->SetDatabase(archivio);
        // as committed now: a client, doctor or service saved since the window
        // opened (by this program's other windows among them) is found
        q->SetTransaction(lista(archivio));
        PreparaRicercaConsigliate(*q, ricerca);
        try {
            q->Transaction()->Assicura();
            g->Apri();
        } catch (const IBError &e) {
            // the list stays empty; the next keystroke tries again
            qWarning().noquote() << "Prestazioni consigliate: ricerca non eseguita:" << e.Messaggio();
        }
    };
    // Recorded before the opening and even if it fails, so whoever reads ricerca_ must also test
    // that the query is active. It tells which columns the shared QueryRicerca has now.
    ricerca_ = r;
    apri(GridRicerca, QueryRicerca, db);
    // The same typed text is searched in the second company's clients, so both lists answer one
    // question. With the feature off, that query is never opened.
    if (r == Ricerca::Clienti && alternativa_)
        apri(GridClientiAlt, QueryClientiAlt, t->IBDatabase2());
}

// Watches the search fields: gaining the focus starts the search of that field's list, and Enter
// takes its current row. While the register is only being browsed, events go straight to the base
// class.
bool TPrestConsForm::eventFilter(QObject *o, QEvent *e)
{
    auto *campo = qobject_cast<QLineEdit *>(o);
    if (campo && StatoEditazione() != StatoEdit::Consultazione) {
        const bool paziente = campo == EditCodicePaziente || campo == EditNomePaziente;
        if (e->type() == QEvent::FocusIn) {
            const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
            // Coming back from another window or from a closed popup also gives a focus event, but
            // the operator has not entered the field anew, so the lists are left as they are.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                EseguiComando(this, [this, campo, paziente] {
                    // The second company's list concerns patients alone, so it is hidden for
                    // doctors and services.
                    VisualizzazioneGriglie(!paziente);
                    if (paziente) {
                        TimerClienti->start();
                    } else if (campo == EditCodiceMedicoInserimento || campo == EditNomeMedicoInserimento) {
                        TimerMedIns->start();
                    } else if (campo == EditCodiceMedicoConsigliato || campo == EditNomeMedicoConsigliato) {
                        TimerMedCons->start();
                    } else if (campo == EditCodicePrestazConsigliata) {
                        // the services are those of the recommended doctor's invoicing professional
                        TimerPrestaz->start();
                        const QString medico = EditCodiceMedicoConsigliato->text();
                        if (medico.isEmpty()) {
                            RifiutaCampo(EditCodiceMedicoConsigliato,
                                         QStringLiteral("E' necessario specificare un medico consigliato per poter "
                                                        "ricercare una prestazione"),
                                         this);
                            // Leaves the command only. The focus event itself still goes on to the
                            // base class at the end of the filter.
                            return;
                        }
                        const auto r = CollegamentoMedico(archivioDestinazione(), medico);
                        if (!r) {
                            RifiutaCampo(
                                EditCodiceMedicoConsigliato,
                                QStringLiteral(
                                    "E' necessario specificare un medico valido per ricercare una prestazione"),
                                this);
                            return;
                        }
                        // The timer started above reports its timeout from the event loop, thus
                        // after this assignment, and the search it runs finds the link code in
                        // place. Reading it afresh also covers a doctor's code typed by hand
                        // instead of taken from the list.
                        EditCodiceCollegamento->setText(*r);
                    }
                });
        } else if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            // Both the main Enter key and the keypad's. The event is reported as handled, so Enter
            // picks a row here and does not reach the field or the base class.
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                EseguiComando(this, [this, campo] { prendiDaRicerca(campo); });
                return true;
            }
        }
    }
    return TFormRegistro::eventFilter(o, e);
}

// Enter in a searched field takes the current row of its list.
void TPrestConsForm::prendiDaRicerca(QLineEdit *campo)
{
    // A record can be read only if the query is open, has rows and is not past the last one.
    auto riga = [](IBQuery *q) { return q->Active() && !q->IsEmpty() && !q->Eof(); };
    auto valore = [](IBQuery *q, const char *colonna) {
        return q->FieldByName(QString::fromLatin1(colonna)).AsString();
    };
    if (campo == EditCodiceMedicoInserimento || campo == EditNomeMedicoInserimento) {
        // One query serves four kinds of list, so the last search must match the field. Moving
        // from the inserting to the recommended doctor and pressing Enter before the timer fires
        // finds ricerca_ still at MedIns, and nothing is taken; otherwise the first list's doctor
        // would end up in the second field.
        if (ricerca_ == Ricerca::MedIns && riga(QueryRicerca)) {
            EditCodiceMedicoInserimento->setText(valore(QueryRicerca, "CODICE"));
            EditNomeMedicoInserimento->setText(valore(QueryRicerca, "DESCRIZIONE"));
        }
    } else if (campo == EditCodiceMedicoConsigliato || campo == EditNomeMedicoConsigliato) {
        if (ricerca_ == Ricerca::MedCons && riga(QueryRicerca)) {
            EditCodiceMedicoConsigliato->setText(valore(QueryRicerca, "CODICE"));
            EditNomeMedicoConsigliato->setText(valore(QueryRicerca, "DESCRIZIONE"));
            // The link code travels with the doctor, so that the service search which usually
            // follows already has its professional.
            EditCodiceCollegamento->setText(valore(QueryRicerca, "CODICECOLLEGAMENTO"));
        }
    } else if (campo == EditCodicePrestazConsigliata) {
        if (ricerca_ == Ricerca::Prestaz && riga(QueryRicerca))
            EditCodicePrestazConsigliata->setText(valore(QueryRicerca, "CODICEPRESTAZIONE"));
    } else if (campo == EditCodicePaziente || campo == EditNomePaziente) {
        // from the list of the destination company, the one marked yellow
        IBQuery *q = DestinazioneAlternativa() ? QueryClientiAlt : QueryRicerca;
        // The second list holds nothing but clients, so an open row is enough there; the shared
        // list must also have been filled by a client search.
        if ((DestinazioneAlternativa() || ricerca_ == Ricerca::Clienti) && riga(q)) {
            EditCodicePaziente->setText(valore(q, "CODICE"));
            EditNomePaziente->setText(valore(q, "RAGSOC"));
        }
    }
}

// The double click on the left list does what Enter does, but the kind of list decides the fields
// to fill instead of the focus, which the click has moved to the grid.
void TPrestConsForm::doppioClicRicerca()
{
    if (StatoEditazione() == StatoEdit::Consultazione || !QueryRicerca->Active() || QueryRicerca->IsEmpty() ||
        QueryRicerca->Eof())
        return;
    auto valore = [this](const char *colonna) {
        return QueryRicerca->FieldByName(QString::fromLatin1(colonna)).AsString();
    };
    switch (ricerca_) {
    case Ricerca::MedIns:
        EditCodiceMedicoInserimento->setText(valore("CODICE"));
        EditNomeMedicoInserimento->setText(valore("DESCRIZIONE"));
        break;
    case Ricerca::MedCons:
        EditCodiceMedicoConsigliato->setText(valore("CODICE"));
        EditNomeMedicoConsigliato->setText(valore("DESCRIZIONE"));
        EditCodiceCollegamento->setText(valore("CODICECOLLEGAMENTO"));
        break;
    case Ricerca::Prestaz: EditCodicePrestazConsigliata->setText(valore("CODICEPRESTAZIONE")); break;
    case Ricerca::Clienti:
        // With the second company as destination, a client code of the current one would point to
        // the wrong archive, so the operator is sent to the other list.
        if (DestinazioneAlternativa()) {
            Avviso("Selezionare un paziente dalla ditta " + Alternativi, this);
            return;
        }
        EditCodicePaziente->setText(valore("CODICE"));
        EditNomePaziente->setText(valore("RAGSOC"));
        // The patient is already in the fields at this point; refusing the copy, or a failure of
        // it, does not undo the choice.
        if (alternativa_)
            offriRibaltamento(valore("CODICE"));
        break;
    case Ricerca::Nessuna: break;
    }
}

// Counterpart for the second company's list: its clients are accepted only when that company is
// the destination. No copy is offered, as these clients are already in its archive.
void TPrestConsForm::doppioClicAlternativi()
{
    if (StatoEditazione() == StatoEdit::Consultazione || !QueryClientiAlt->Active() || QueryClientiAlt->IsEmpty() ||
        QueryClientiAlt->Eof())
        return;
    if (!DestinazioneAlternativa()) {
        Avviso("Selezionare un paziente dalla ditta " + Correnti, this);
        return;
    }
    EditCodicePaziente->setText(QueryClientiAlt->FieldByName(QStringLiteral("CODICE")).AsString());
    EditNomePaziente->setText(QueryClientiAlt->FieldByName(QStringLiteral("RAGSOC")).AsString());
}

// The copy into the second company's archive, through the data module's check
// (which asks the operator) and copy; the second list then shows the copy.
void TPrestConsForm::offriRibaltamento(const QString &codice)
{
    // The question text comes from the clients' data module for this code, and the method goes on
    // only if ChiediRibaltamento() returns true.
    TDataModuleCuravelF *dm = DataModule();
    if (!ChiediRibaltamento(Clienti(dm).DomandaRibaltamentoPazienteSuDittaAlt(codice), this))
        return;
    // Receives the client's code in the second archive. It is the one used to find the copy below,
    // since codice belongs to the current company.
    QString nuovo;
    if (!MostraEsito(Clienti(dm).RibaltamentoPazienteSuDittaAlt(codice, nuovo)))
        return;
    // Only a list that was open is refreshed; it is opened again with the search it already had.
    if (QueryClientiAlt->Active()) {
        GridClientiAlt->Chiudi();
        try {
            QueryClientiAlt->Transaction()->Assicura();
            GridClientiAlt->Apri();
            // Records count from 1 and model rows from 0, so a copy found as record 5 is selected
            // in row 4. A copy that does not match the search in force is not in the list, and
            // then the selection is not moved.
            if (QueryClientiAlt->Locate({QStringLiteral("CODICE")}, {nuovo}))
                GridClientiAlt->setCurrentIndex(GridClientiAlt->Modello()->index(QueryClientiAlt->RecNo() - 1, 0));
        } catch (const IBError &e) {
            // By now the copy has been made, so a failure here concerns the list alone, and the
            // message says so.
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            MessageDlg(ElencoDittaAltNonAggiornato + e.Messaggio(), TipoMsg::Error, mbOK, this);
        }
    }
}

// The button's way to the same copy, starting from the current row of the left list. The patient's
// fields are not touched, and the second list is refreshed without moving to the copy.
void TPrestConsForm::Ribalta()
{
    // The client search must be the last one made: the doctors' list has a CODICE column too, and
    // a doctor's code would otherwise be taken as a client's.
    if (ricerca_ != Ricerca::Clienti || !QueryRicerca->Active() || QueryRicerca->IsEmpty() || QueryRicerca->Eof()) {
        Avviso(QStringLiteral("Nessun cliente selezionato"), this);
        return;
    }
    const QString codice = QueryRicerca->FieldByName(QStringLiteral("CODICE")).AsString();
    // Unlike the offer after a double click, a refusal is answered with a notice, because here the
    // operator asked for the copy.
    if (!ChiediRibaltamento(Clienti(DataModule()).DomandaRibaltamentoPazienteSuDittaAlt(codice), this)) {
        Avviso(QStringLiteral("Ribaltamento non necessario"), this);
        return;
    }
    QString nuovo;
    if (!MostraEsito(Clienti(DataModule()).RibaltamentoPazienteSuDittaAlt(codice, nuovo)))
        return;
    if (QueryClientiAlt->Active()) {
        GridClientiAlt->Chiudi();
        try {
            QueryClientiAlt->Transaction()->Assicura();
            GridClientiAlt->Apri();
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            MessageDlg(ElencoDittaAltNonAggiornato + e.Messaggio(), TipoMsg::Error, mbOK, this);
        }
    }
}

// Looks up the execution doctor in PROFAPP through the generic search window. The request is built
// as an object, passed on as text, and the answer comes back as one string.
void TPrestConsForm::CodMedico()
{
    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PROFAPP");
    r.CodiceProgettoForm = dm->CodiceProgetto;
    r.CodiceProgetto = dm->CodiceProgetto;
    r.SituazioneForm = dm->Situazioni().FormRicProfApp;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicProfApp;
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                  {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")}};
    r.FocusIniziale = QStringLiteral("CODICE");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    // The search starts from the code already in the field, so an existing choice is found again.
    r.Posiziona.emplace_back(QStringLiteral("CODICE"), EditCodiceMedicoEsecuzione->text());
    const QString risposta = EseguiRicercaRVM(TabX()->GetNumUser(), window(), r.Testo());
    EditCodiceMedicoEsecuzione->setFocus();
    // An empty answer leaves the present code as it is. CODICE is the one field asked for in
    // CampiRitorno, so the first of the semicolon-separated elements is the code.
    if (!risposta.isEmpty())
        EditCodiceMedicoEsecuzione->setText(EstraiElementoW(risposta, 1, QLatin1Char(';')));
}

// ---------------------------------------------------------------- checks of a save

bool TPrestConsForm::controlloPaziente()
{
    // The patient is required and must exist in the destination company's archive, not merely in
    // the current one.
    const QString codice = EditCodicePaziente->text();
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Specificare il paziente"), this);
        return false;
    }
    const auto r = NomePaziente(archivioDestinazione(), ApostrofoInAcuto(codice));
    if (!r)
        return RifiutaCampo(EditCodicePaziente, QStringLiteral("Attenzione: paziente non trovato."), this);
    // A missing name is completed from the archive, while a name already in the field is kept even
    // if it differs.
    if (EditNomePaziente->text().isEmpty())
        EditNomePaziente->setText(*r);
    return true;
}

// Shared by the two doctors of a row, which differ in their messages and in the last argument. A
// code is required and must be known to the destination's archive; an empty name is filled in, a
// typed one kept.
bool TPrestConsForm::controlloMedico(QLineEdit *codice, QLineEdit *nome, const QString &avvisoVuoto,
                                     const QString &avvisoMancante, bool collegamento)
{
    if (codice->text().isEmpty()) {
        Avviso(avvisoVuoto, this);
        return false;
    }
    const auto r = MedicoConsigliate(archivioDestinazione(), ApostrofoInAcuto(codice->text()));
    if (!r)
        return RifiutaCampo(codice, avvisoMancante, this);
    // True for the recommended doctor alone. The link code is taken from the code being saved, so
    // the service check does not rely on the hidden field, which may date from an earlier search.
    if (collegamento)
        collegamento_ = r->codiceCollegamento;
    if (nome->text().isEmpty())
        nome->setText(r->descrizione);
    return true;
}

// The service must be in the destination's price list under the recommended doctor's link code. It
// relies on collegamento_ having just been set by controlloMedico(), so it cannot be called on its
// own.
bool TPrestConsForm::controlloPrestazione()
{
    const QString codice = EditCodicePrestazConsigliata->text();
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Specificare la prestazione consigliata"), this);
        return false;
    }
    if (!PrestazioneNelListino(archivioDestinazione(), collegamento_, ApostrofoInAcuto(codice))) {
        Avviso(QStringLiteral("Attenzione: prestazione consigliata non trovata."), this);
        return false;
    }
    return true;
}

// Stops at the first date that cannot be read, names it and puts the cursor there; the others are
// looked at on the next attempt. An empty date passes and is saved as NULL.
bool TPrestConsForm::controlloDate()
{
    // The casts bring the two date edits to the type of the plain fields, since the elements of
    // such a list must have one common type.
    for (QLineEdit *e : {static_cast<QLineEdit *>(EditDataInserimento), EditDataRifInserimento, EditDataRifEsecuzione,
                         static_cast<QLineEdit *>(EditDataCons)}) {
        // Trimmed in the same way as in campoData(), so the text judged here is the one converted
        // for the save.
        const QString t = e->text().trimmed();
        if (t.isEmpty() || FormatiLibreria().StrToDate(t))
            continue;
        MessageDlg(QStringLiteral("'%1' non è una data valida").arg(t), TipoMsg::Error, mbOK, this);
        e->setFocus();
        return false;
    }
    return true;
}

// Describes the start of the window and leaves its execution to AvviaFinestra(): the archive and
// folder checks, whether the feature is enabled, how to create the form and whether it is usable.
void AvviaPrestConsForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    a.condizione = [](TDataModuleCuravelF *dm) {
        bool abilita = false;
        try {
            abilita = Impostazione::Attiva(dm->TabX(), Chiave::AbilitaPrestazConsigliate);
        } catch (const IBError &e) {
            // A setting that cannot be read counts as not enabled, but the operator is told the
            // reason rather than that the feature is off.
            Avviso("Impossibile leggere l'impostazione della gestione prestazioni consigliate:\r\n" + e.Messaggio());
            return false;
        }
        if (abilita)
            return true;
        Avviso(QStringLiteral("Gestione prestazioni consigliate non abilitata"));
        return false;
    };
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TPrestConsForm(nullptr, dm); };
    // the register's archive not opened (missing, another user's): its opening said why, and the
    // window would show nothing and refuse every command
    a.pronto = [](TFormCuravel *f) { return f->TabX()->IBDatabase3()->Connected(); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
