/*
 * Finds agenda changes, documents and clients that a second, reference archive has and the main
 * one lacks, and copies them over. The work has two stages: the analysis counts the agenda
 * changes, collects the ids of missing documents and builds the client map, and the
 * synchronisation then applies those findings. They are kept in the window between the two, and
 * the input fields stay locked so that both use the same starting moment. Clients are analysed
 * last, because the other findings decide which are involved, but synchronised first, because
 * appointments and documents need their main archive codes. Each archive has its own transaction,
 * and both are confirmed only after the last synchronisation step.
 */
#include "settings/SincroDatiForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "agenda/DataModuleAgenda.h"
#include "foundation/ApriDatabase.h"
#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "patients/DataModuleClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "settings/OperazioniRecupero.h"

namespace curavel {

namespace {

const QString kNotaAgenda = QStringLiteral(
    "Nota: la maggior parte degli appuntamenti sono modifiche effettuate a righe (record) già presenti nella "
    "griglia oraria; per record inseriti o eliminati ci si riferisce alla creazione o alla eliminazione di una "
    "riga della griglia.");

const QString kOpzioneAgenda = QStringLiteral(
    "Attenzione: l'opzione \"Esponi dettagli azioni agenda\" potrebbe aumentare significativamente il tempo di "
    "elaborazione.");

// A run stopped on a failure already written to the log.
constexpr const char *kInterrotta = "Elaborazione interrotta";
// Thrown by nuovoCodiceCliente after it has logged the cause. ButtonSincronizzaClick catches it as
// a std::exception and shows only this short text, leaving both write guards unconfirmed.
class ElaborazioneInterrotta : public std::runtime_error {
public:
    ElaborazioneInterrotta() : std::runtime_error(kInterrotta) {}
};

// A null timestamp gives an empty text, so the log line built from it simply starts with the
// colon.
QString dataOra(const IBField &f)
{
    return f.IsNull() ? QString() : f.AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The progress window of one step: the bar hidden while counting, then moved
// now and then (every percent, or after a tenth of a second).
class Avanzamento {
public:
    // The cancel button is hidden because the steps have no way to stop halfway. The window is a
    // member, so it goes away with this object, also when an exception leaves the step.
    Avanzamento(QWidget *owner, const QString &titolo, const QString &fase) : info_(owner)
    {
        info_.setWindowIcon(owner->windowIcon());
        info_.ButtonAnnulla->hide();
        info_.Label1->setText(titolo);
        info_.Label2->setText(fase);
        info_.BarraProgresso->hide();
        info_.Mostra();
    }
    // Called once the number of rows is known; until then the user sees only the two labels. The
    // calls that follow pass the rows done so far, not an increment.
    void Inizia(qint64 totale)
    {
        info_.BarraProgresso->setValue(0);
        info_.BarraProgresso->show();
        passo_.Inizia(totale);
    }
    void operator()(qint64 fatto) { passo_(fatto); }

private:
    // Must stay declared before passo_, which is initialised from it: members are built in
    // declaration order and destroyed in reverse.
    TInfoElabForm info_;
    AvanzamentoCadenzato passo_{info_};
};

} // namespace

TSincroDatiForm::TSincroDatiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("SincroDatiForm"));
    DatabaseRif = new IBDatabase(this);
    DatabaseRif->setObjectName(QStringLiteral("DatabaseRif"));
    DatabaseRif->SQLDialect = 3;
    TransactionRif = new TransazionePropria(this, DatabaseRif);
    TransactionRif->setObjectName(QStringLiteral("TransactionRif"));
    // a row held elsewhere fails at once instead of leaving the window waiting
    TransactionRif->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    // the main archive's reads and writes of the window, in a transaction of
    // its own: its restarts end no transaction of the context, a caller's
    ufficiale_ = new TransazionePropria(this, TabX()->IBDatabase1());
    ufficiale_->setObjectName(QStringLiteral("TransazioneUfficiale"));
    ufficiale_->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};

    auto *v = new QVBoxLayout(this);
    auto *rif = new QHBoxLayout;
    ButtonDatabaseRif = Pulsante(this, QStringLiteral("ButtonDatabaseRif"), QStringLiteral("&Database rif."));
    ButtonDatabaseRif->setToolTip(QStringLiteral("Selezione del database da monitorare"));
    EditDatabaseRif = CampoSolaLettura(this, QStringLiteral("EditDatabaseRif"));
    rif->addWidget(ButtonDatabaseRif);
    rif->addWidget(EditDatabaseRif, 1);
    v->addLayout(rif);

    v->addWidget(Etichetta(this, QStringLiteral("LabelCerca"), QStringLiteral("Cerca dati mancanti a partire da:")));
    auto *momento = new QHBoxLayout;
    EditDataRif = new TSelettoreData(this, QStringLiteral("EditDataRif"));
    EditOraRif = new QTimeEdit(this);
    EditOraRif->setObjectName(QStringLiteral("EditOraRif"));
    EditOraRif->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    momento->addWidget(Etichetta(this, QStringLiteral("LabelData"), QStringLiteral("Data:")));
    momento->addWidget(EditDataRif);
    momento->addWidget(Etichetta(this, QStringLiteral("LabelOra"), QStringLiteral("Ora:")));
    momento->addWidget(EditOraRif);
    momento->addStretch(1);
    v->addLayout(momento);

    auto *scelte = new QGridLayout;
    PanelCheckSincroClienti = new QFrame(this);
    PanelCheckSincroClienti->setObjectName(QStringLiteral("PanelCheckSincroClienti"));
    auto *pannello = new QHBoxLayout(PanelCheckSincroClienti);
    pannello->setContentsMargins(0, 0, 0, 0);
    auto casella = [](QWidget *padre, const char *nome, const char *testo, bool spuntata) {
        auto *c = new QCheckBox(QString::fromUtf8(testo), padre);
        c->setObjectName(QString::fromLatin1(nome));
        c->setChecked(spuntata);
        return c;
    };
    CheckSincroClienti = casella(PanelCheckSincroClienti, "CheckSincroClienti", "Clienti (obbligatorio)", true);
    pannello->addWidget(CheckSincroClienti);
    // the clients always go: the panel keeps the user from clearing them
    PanelCheckSincroClienti->setEnabled(false);
    CheckSincroFatture = casella(this, "CheckSincroFatture", "Fatture (tutte le linee)", true);
    CheckSincroAppuntamenti = casella(this, "CheckSincroAppuntamenti", "Agenda appuntamenti", true);
    CheckEsponiLogClienti = casella(this, "CheckEsponiLogClienti", "Esponi dettagli azioni clienti", true);
    CheckEsponiLogFatture = casella(this, "CheckEsponiLogFatture", "Esponi dettagli azioni documenti", true);
    CheckEsponiLogAgenda = casella(this, "CheckEsponiLogAgenda", "Esponi dettagli azioni agenda", false);
    scelte->addWidget(PanelCheckSincroClienti, 0, 0);
    scelte->addWidget(CheckSincroFatture, 1, 0);
    scelte->addWidget(CheckSincroAppuntamenti, 2, 0);
    scelte->addWidget(CheckEsponiLogClienti, 0, 1);
    scelte->addWidget(CheckEsponiLogFatture, 1, 1);
    scelte->addWidget(CheckEsponiLogAgenda, 2, 1);
    v->addLayout(scelte);

    auto *pulsanti = new QHBoxLayout;
    ButtonHelp = Pulsante(this, QStringLiteral("ButtonHelp"), QStringLiteral("?"));
    ButtonAnalizza = Pulsante(this, QStringLiteral("ButtonAnalizza"), QStringLiteral("&Analizza"));
    ButtonSincronizza = Pulsante(this, QStringLiteral("ButtonSincronizza"), QStringLiteral("&Sincronizza"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    const QString suggerimento = QStringLiteral("Premere il pulsante di help per consultare le funzioni svolte");
    ButtonAnalizza->setToolTip(suggerimento);
    ButtonSincronizza->setToolTip(suggerimento);
    // Stays off until an analysis has run to its end, and goes off again after a successful
    // synchronisation or a clear.
    ButtonSincronizza->setEnabled(false);
    pulsanti->addWidget(ButtonHelp);
    pulsanti->addStretch(1);
    pulsanti->addWidget(ButtonAnalizza);
    pulsanti->addWidget(ButtonSincronizza);
    pulsanti->addWidget(ButtonChiudi);
    v->addLayout(pulsanti);

    v->addWidget(Etichetta(this, QStringLiteral("LabelLog"), QStringLiteral("Log:")));
    MemoLog = new QPlainTextEdit(this);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(MemoLog, 1);

    Collega(ButtonDatabaseRif, &QPushButton::clicked, this, [this] { ButtonDatabaseRifClick(); });
    Collega(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    Collega(ButtonAnalizza, &QPushButton::clicked, this, [this] { ButtonAnalizzaClick(); });
    Collega(ButtonSincronizza, &QPushButton::clicked, this, [this] { ButtonSincronizzaClick(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });

    resize(640, 520);
    // Comes last because it fills the fields created above and may already open a message box over
    // the window if the stored reference cannot be opened.
    Inizializzazione();
}

TSincroDatiForm::~TSincroDatiForm()
{
    // the reference archive goes with the window; whatever its transaction holds is not kept
    DatabaseRif->Close();
}

int TSincroDatiForm::SituazioneForm() const { return DataModule()->Situazioni().FormSincroDati; }

bool TSincroDatiForm::PuoChiudere() { return !occupato_; }

void TSincroDatiForm::closeEvent(QCloseEvent *e)
{
    // While a run is under way its steps use this window's widgets, transactions and findings, so
    // the close request is refused rather than deferred; the user has to close again afterwards.
    if (!PuoChiudere()) {
        e->ignore();
        return;
    }
    if (RifTabX) {
        svuotaRisultati();
        // the setting is every workstation's: an archive out of reach for a
        // moment, or a pick refused, leaves it as it was
        if (rifScelto_)
            Impostazione::Scrivi(TabX(), Chiave::DatabaseRifSincroDati, EditDatabaseRif->text());
    }
    TFormCuravel::closeEvent(e);
}

// Brings the window to its starting state: the stored reference is tried at once, and the starting
// moment is proposed from the main archive. A stored path that fails is cleared from the field but
// does not set rifScelto_, so closing without a new pick leaves the setting alone.
void TSincroDatiForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Recupero dati"));
    DatabaseRif->SetDefaultTransaction(TransactionRif);
    EditDatabaseRif->setText(Impostazione::Testo(TabX(), Chiave::DatabaseRifSincroDati));
    if (!EditDatabaseRif->text().isEmpty() && !ConnettiDatabaseRif(EditDatabaseRif->text()))
        EditDatabaseRif->clear();

    // the earliest of the latest creations and changes of the main archive's
    // tables: from there on its work may be missing
    IBTransaction *t1 = ufficiale_;
    t1->Assicura();
    QDateTime momento = UltimaModificaArchivio(TabX()->IBDatabase1(), t1);
    // With no creation or change date to go by, the search starts from the present moment, and the
    // user can move it back.
    if (!momento.isValid())
        momento = QDateTime::currentDateTime();
    EditDataRif->setDate(momento.date());
    const QTime ora = momento.time();
    // Milliseconds are cut, never rounded up: 10:15:30.750 becomes 10:15:30, so the proposed start
    // is not later than the moment found.
    EditOraRif->setTime(QTime(ora.hour(), ora.minute(), ora.second()));
    CaricaPosizione(t1);
}

// Every step that needs the starting moment rebuilds it from the fields instead of receiving it.
// This works because abilitaIngressi keeps them locked from the start of the analysis until the
// findings are cleared; unlocking them earlier would let the synchronisation read a different set
// of log rows than the one counted.
QDateTime TSincroDatiForm::MomentoRif() const
{
    const QTime ora = EditOraRif->time();
    return QDateTime(EditDataRif->date(), QTime(ora.hour(), ora.minute(), ora.second()));
}

// Closes the current reference before trying the new one, so after a failure no reference is
// connected and the caller has to clear the field. Both kinds of refusal, a failed opening and an
// archive of another user, end in the same message, with the reason added when there is one.
bool TSincroDatiForm::ConnettiDatabaseRif(const QString &percorso)
{
    DatabaseRif->Close();
    const int separatore = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
    const QString cartella = percorso.left(separatore + 1);
    const QString file = percorso.mid(separatore + 1);
    // only opened: a reference that is gone must not come back as an empty archive
    QString motivo;
    // A path that ends in a separator has no file name and is refused without an attempt to open
    // it; motivo then stays empty and the message carries no reason.
    bool connesso = !file.isEmpty();
    if (connesso) {
        const Esito apertura = ApriArchivio(DatabaseRif, cartella, file, QString(), QString(), this, true);
        connesso = bool(apertura);
        motivo = apertura.Testo();
    }
    // one still another user's: its tables would refuse every read
    if (connesso) {
        motivo = ArchivioDiAltroUtente(DatabaseRif);
        connesso = motivo.isEmpty();
    }
    if (!connesso) {
        DatabaseRif->Close();
        MessageDlg(QStringLiteral("Impossibile connettersi al database di riferimento") +
                       (motivo.isEmpty() ? QString() : QStringLiteral(":\r\n") + motivo),
                   TipoMsg::Error, mbOK, this);
        return false;
    }
    return true;
}

void TSincroDatiForm::ButtonDatabaseRifClick()
{
    if (occupato_)
        return;
    QString cartella = QFileInfo(EditDatabaseRif->text()).absolutePath();
    // The empty field is tested on its own because a QDir built from an empty path means the
    // working directory, which exists; the dialog would then open there instead of beside the main
    // archive.
    if (EditDatabaseRif->text().isEmpty() || !QDir(cartella).exists())
        cartella = QFileInfo(TabX()->GetV(ChiaveContesto::Archivio)).absolutePath();
    QFileDialog d(this, QStringLiteral("Selezione database riferimento"));
    d.setObjectName(QStringLiteral("DialogDatabaseRif"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setNameFilter(QStringLiteral("Archivi Interbase (*.gdb *.fdb)"));
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setDirectory(cartella);
    if (ExecModal(&d) != mrOk || d.selectedFiles().isEmpty())
        return;
    EditDatabaseRif->setText(d.selectedFiles().first());
    // This is the one place that sets rifScelto_, the flag closeEvent looks at before it writes
    // the path to the shared setting.
    if (ConnettiDatabaseRif(EditDatabaseRif->text()))
        rifScelto_ = true;
    else
        EditDatabaseRif->clear();
}

void TSincroDatiForm::ButtonHelpClick()
{
    MessageDlg(QStringLiteral(
                   "Elaborazione di recupero dati\r\rQuesta elaborazione controlla le modifiche avvenute nel database "
                   "di riferimento a partire da data e ora impostate.\rLe tabelle considerate sono:\r- AGETEST e "
                   "AGERIG (Schede agenda e appuntamenti)\r- FATTURE e RIGHE (Fatture e testo)\r- FATTUR2 e RIGHE2 "
                   "(Fatture linea 2 e testo)\r- PREFATT e PRERIGH (Pre-fatture e testo)\r- FTPROF e RFTPROF "
                   "(Fatture professionisti e testo)\r\rL'analisi degli appuntamenti fa riferimento al log "
                   "dell'agenda escludendo eventuali operazioni già integrate in elaborazioni precedenti.\rNota: la "
                   "maggior parte degli appuntamenti sono modifiche effettuate a righe (record) già presenti nella "
                   "griglia oraria; per record inseriti o eliminati ci si riferisce alla creazione o alla "
                   "eliminazione di una riga della griglia.\r\rL'analisi dei documenti riporta solo i documenti "
                   "mancanti nell'archivio ufficiale cercandoli in base a data e numero.\r\rL'analisi dei clienti "
                   "verifica quali sono i clienti coinvolti dagli appuntamenti e dai documenti precedentemente "
                   "monitorati e tutti i clienti nuovi. Per stabilire se un cliente è nuovo o modificato, negli "
                   "archivi ufficiali viene cercato per partita IVA o codice fiscale, in quanto il codice "
                   "dell'anagrafica non costituisce un criterio valido di corrispondenza.\r\rLa sincronizzazione "
                   "integra le modifiche individuate in fase di analisi, rimappando i codici clienti sulla base dei "
                   "codici dell'anagrafica ufficiale e flaggando nel log agenda le modifiche integrate.\rNota: la "
                   "sincronizzazione clienti potrebbe non integrare nessuna modifica se effettua solo una mappatura "
                   "dei codici.\r\rLa spunta su \"Esponi dettagli azioni agenda\" influisce significativamente sulla "
                   "velocità delle elaborazioni (analisi e sincronizzazione)."),
               TipoMsg::Information, mbOK, this);
}

void TSincroDatiForm::Log(const QString &riga)
{
    // a statement's or the engine's lines each on a line of their own
    MemoLog->appendPlainText(QString(riga).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Forgets what the analysis found, before a new analysis, on a clear and at closing. The code
// translation is not emptied here, as preparaTraduzione rebuilds it before each use.
void TSincroDatiForm::svuotaRisultati()
{
    TotaleRecordAgenda = 0;
    IdFattureMancanti.clear();
    IdFattur2Mancanti.clear();
    IdPreFattMancanti.clear();
    IdFtProfMancanti.clear();
    MappaClienti.clear();
}

// Locks the choices that define what was analysed. The checkboxes for log details stay free, since
// they change only what is written to the log. CheckSincroClienti remains out of reach even when
// enabled here, because its panel is disabled.
void TSincroDatiForm::abilitaIngressi(bool abilita)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditDataRif, EditOraRif, CheckSincroClienti, CheckSincroFatture,
                                                       CheckSincroAppuntamenti})
        w->setEnabled(abilita);
}

// Maps a document header table to its list of missing ids. It returns a reference, so the analysis
// fills the member itself. Any name other than the three tested ends up in the FATTURE list, so a
// new document line needs a branch here, or its ids would mix with those of FATTURE.
std::vector<qint32> &TSincroDatiForm::contenitore(const QString &tabella)
{
    if (tabella == QLatin1String("FATTUR2"))
        return IdFattur2Mancanti;
    if (tabella == QLatin1String("PREFATT"))
        return IdPreFattMancanti;
    if (tabella == QLatin1String("FTPROF"))
        return IdFtProfMancanti;
    return IdFattureMancanti;
}

// Each analysis step calls this before reading, so that its snapshot includes what was committed
// to the reference up to then.
void TSincroDatiForm::riavviaTransazioneRif() { RiavviaTransazione(TransactionRif); }

void TSincroDatiForm::riavviaTransazioneUfficiale()
{
    // the window leaves nothing pending there: a fresh snapshot sees the
    // work other workstations committed since the window opened
    RiavviaTransazione(ufficiale_);
}

// ---------------------------------------------------------------- analysis

void TSincroDatiForm::ButtonAnalizzaClick()
{
    // The button has two roles, told apart by tagAnalizza_: at 0 it starts an analysis, at 1 it
    // clears the findings, unlocks the inputs and returns to 0. The busy test must come first,
    // because a click during a run would empty the lists being filled.
    if (occupato_)
        return;
    MemoLog->clear();
    svuotaRisultati();
    if (tagAnalizza_ == 1) {
        abilitaIngressi(true);
        ButtonAnalizza->setText(QStringLiteral("&Analizza"));
        tagAnalizza_ = 0;
        ButtonSincronizza->setEnabled(false);
        return;
    }
    if (!DatabaseRif->Connected()) {
        MessageDlg(QStringLiteral("Database di riferimento non connesso"), TipoMsg::Warning, mbOK, this);
        return;
    }
    // a reference of another schema is refused here, before any step reads it
    if (const QStringList mancanze = MancanzeRiferimento(); !mancanze.isEmpty()) {
        const QString testo = "Il database di riferimento non contiene: " + mancanze.join(QStringLiteral(", ")) +
                              "\rAnalisi non possibile: nessuna sincronizzazione da effettuare";
        // Log turns only the pair of carriage return and line feed into a line break, so the
        // single carriage return used for the message box is converted here.
        Log(QString(testo).replace('\r', '\n'));
        MessageDlg(testo, TipoMsg::Warning, mbOK, this);
        return;
    }
    if (!VerificaDate({EditDataRif}, this))
        return;
    const QDateTime momento = MomentoRif();
    QString domanda = "Avviare l'analisi delle modifiche effettuate a partire dalle " +
                      momento.time().toString(QStringLiteral("HH:mm:ss")) + " del " +
                      momento.date().toString(QStringLiteral("dd/MM/yyyy")) + "?";
    if (CheckEsponiLogAgenda->isChecked())
        domanda += "\r" + kOpzioneAgenda;
    if (MessageDlg(domanda, TipoMsg::Confirmation, mbYesNo, this) != mrYes)
        return;

    // The switch to the clearing role comes before the work starts. If a step then throws, the
    // partial findings cannot be synchronised, as that button is still off, and the next click on
    // this one discards them.
    abilitaIngressi(false);
    ButtonAnalizza->setText(QStringLiteral("C&lear"));
    tagAnalizza_ = 1;

    const bool agenda = CheckSincroAppuntamenti->isChecked();
    const bool documenti = CheckSincroFatture->isChecked();
    // Clients always count as one phase, the agenda as one and the documents as four, so with
    // everything chosen there are 6 and with documents alone 5. The 4 must match the number of
    // entries in LineeRecupero, which the loop below walks.
    const int fasi = 1 + (agenda ? 1 : 0) + (documenti ? 4 : 0);
    int fase = 0;
    // Each call advances the counter, so it must be called exactly once for each step; the first
    // call of a full run gives "(Fase 1 di 6)".
    auto testoFase = [&] { return QStringLiteral("(Fase %1 di %2)").arg(++fase).arg(fasi); };

    occupato_ = true;
    // Resets the flag on every way out, exceptions included. Without it a failed step would leave
    // the window impossible to close and its buttons without effect.
    struct Libera {
        bool &b;
        ~Libera() { b = false; }
    } libera{occupato_};
    // The main archive is restarted once for the whole analysis, so all the steps compare against
    // the same snapshot of it.
    riavviaTransazioneUfficiale();
    if (agenda)
        AnalizzaAppuntamenti(testoFase());
    if (documenti)
        for (const LineaRecupero &l : LineeRecupero)
            AnalizzaDocumenti(QString::fromLatin1(l.testata), testoFase());
    // Has to follow the other two: it looks for the clients named by the agenda changes and by the
    // missing documents, and reads TotaleRecordAgenda and the id lists they have just filled.
    AnalizzaClienti(testoFase());
    // only a complete analysis has anything to synchronise
    ButtonSincronizza->setEnabled(true);
    MessageDlg(QStringLiteral("Analisi completata"), TipoMsg::Information, mbOK, this);
}

// Compares the reference's structure with what the chosen steps need and returns the gaps as texts
// for the user; an empty list means the analysis can go ahead. It looks at the checkboxes, so a
// table needed only by a step left out is not asked for.
QStringList TSincroDatiForm::MancanzeRiferimento()
{
    // the tables and the columns the steps chosen read by name
    std::vector<std::pair<QString, QStringList>> servono{
        {QStringLiteral("CLIENTI"), {"CODICE", "PI", "CF", "DATAORACREAZIONE", "DATAORAULTIMAMODIFICA"}}};
    if (CheckSincroAppuntamenti->isChecked()) {
        servono.push_back(
            {QStringLiteral("LOGAGENDA"), {"ID", "DATAORA", "ELABORATO", "OPERAZIONE", "NEW_CODICECLIENTE"}});
        // An empty column list asks only for the table to exist.
        servono.push_back({QStringLiteral("AGETEST"), {}});
        servono.push_back({QStringLiteral("AGERIG"), {}});
    }
    if (CheckSincroFatture->isChecked())
        for (const LineaRecupero &l : LineeRecupero) {
            servono.push_back({QString::fromLatin1(l.testata),
                               {"ID", "DATAFATTURA", "NFATTURA", "DATAORACREAZIONE", "CODICECLIENTE"}});
            servono.push_back({QString::fromLatin1(l.righe), {}});
        }
    const QHash<QString, QSet<QString>> presenti = ColonneArchivio(DatabaseRif);
    QStringList mancanze;
    for (const auto &[tabella, colonne] : servono) {
        const auto t = presenti.constFind(tabella);
        // A missing table is reported once, without its columns: no FTPROF gives just "tabella
        // FTPROF", while a FATTURE table without its number gives "colonna FATTURE.NFATTURA".
        if (t == presenti.cend()) {
            mancanze << "tabella " + tabella;
            continue;
        }
        for (const QString &c : colonne)
            if (!t->contains(c))
                mancanze << "colonna " + tabella + "." + c;
    }
    return mancanze;
}

// The count is what the rest of the window needs: it decides whether the agenda is synchronised
// and whether its clients are looked up. The rows themselves are read only to describe them in the
// log, hence the second pass only when the details were asked for.
void TSincroDatiForm::AnalizzaAppuntamenti(const QString &fase)
{
    Log(fase);
    const QString verifica = QStringLiteral("Verifica presenza modifiche AGERIG e AGETEST");
    Log(verifica);
    // Writes the closing lines of the step. It runs on failure too, before the exception is passed
    // on, so the log shows how far the step got; the other two analysis steps follow the same
    // scheme.
    auto chiusura = [this] {
        Log(QStringLiteral("Totale record agenda inseriti/modificati/eliminati: %1").arg(TotaleRecordAgenda));
        Log(kNotaAgenda);
        Log(QString());
    };
    try {
        Avanzamento avanzamento(this, verifica, fase);
        riavviaTransazioneRif();
        const QDateTime momento = MomentoRif();
        TotaleRecordAgenda = ContaModificheAgenda(DatabaseRif, TransactionRif, momento);
        if (TotaleRecordAgenda > 0 && CheckEsponiLogAgenda->isChecked()) {
            qint64 n = 0;
            auto aperte = [&] {
                Log(QStringLiteral("Analisi modifiche AGERIG e AGETEST"));
                avanzamento.Inizia(TotaleRecordAgenda);
            };
            PerModificaAgenda(DatabaseRif, TransactionRif, momento, aperte, [&](const IBQuery &q) {
                avanzamento(++n);
                const QString operazione = q.FieldByName(QStringLiteral("OPERAZIONE")).AsString();
                QString testo;
                // A row is named by the hour and room it had before the operation, which is also
                // how the synchronisation looks it up; an inserted row has no earlier state, so it
                // is named by its NEW_ fields.
                QString prefisso = QStringLiteral("OLD_");
                if (operazione == QLatin1String("NUOVO")) {
                    testo = QStringLiteral("Inserimento record nella griglia oraria di ");
                    prefisso = QStringLiteral("NEW_");
                } else if (operazione == QLatin1String("ELIMINA")) {
                    testo = QStringLiteral("Eliminazione record dalla griglia oraria di ");
                } else if (operazione == QLatin1String("MODIFICA")) {
                    testo = QStringLiteral("Modifica record nella griglia oraria di ");
                } else {
                    // Other operations get no log line, but the bar has already moved for them,
                    // which keeps it in line with the total.
                    return;
                }
                Log(dataOra(q.FieldByName(QStringLiteral("DATAORA"))) + ": " + testo +
                    q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString() + ", data " +
                    q.FieldByName(QStringLiteral("DATA")).AsString() + ", ore " +
                    q.FieldByName(prefisso + "ORA").AsString() + ", stanza " +
                    q.FieldByName(prefisso + "CODICESTANZA").AsString());
            });
        }
    } catch (...) {
        chiusura();
        throw;
    }
    chiusura();
}

void TSincroDatiForm::AnalizzaDocumenti(const QString &tabella, const QString &fase)
{
    Log(fase);
    const QString verifica = "Verifica presenza modifiche " + tabella;
    Log(verifica);
    // Refers to the member list for this table, so every id pushed below is already stored for the
    // synchronisation, and the closing line can read its size even after a failure.
    std::vector<qint32> &mancanti = contenitore(tabella);
    auto chiusura = [&] {
        Log(QStringLiteral("Totale documenti aggiunti linea %1: %2").arg(tabella).arg(mancanti.size()));
        Log(QString());
    };
    try {
        Avanzamento avanzamento(this, verifica, fase);
        riavviaTransazioneRif();
        DocumentiRecupero documenti(TabX()->IBDatabase1(), ufficiale_, DatabaseRif, TransactionRif, tabella,
                                    MomentoRif());
        // With nothing to look at the walk is skipped, but the closing line with a total of 0 is
        // still written.
        const int totale = documenti.Conta();
        if (totale > 0) {
            auto aperti = [&] {
                Log("Analisi modifiche " + tabella);
                avanzamento.Inizia(totale);
            };
            qint64 n = 0;
            documenti.PerDocumento(aperti, [&](const IBQuery &q, bool presente) {
                avanzamento(++n);
                // A document already in the main archive only moves the bar: documents are added
                // when missing, and differences in existing ones are not examined.
                if (presente)
                    return;
                // This is the id in the reference archive. The synchronisation uses it to read the
                // document again and gives the copy a new one.
                mancanti.push_back(q.FieldByName(QStringLiteral("ID")).AsInteger());
                if (CheckEsponiLogFatture->isChecked())
                    Log(dataOra(q.FieldByName(QStringLiteral("DATAORACREAZIONE"))) + ": " +
                        "Inserimento documento linea " + tabella + ", n° " +
                        q.FieldByName(QStringLiteral("NFATTURA")).AsString() + " del " +
                        q.FieldByName(QStringLiteral("DATAFATTURA")).AsString());
            });
        }
    } catch (...) {
        chiusura();
        throw;
    }
    chiusura();
}

// Builds MappaClienti, from each reference code to its main archive code. A client without VAT
// number and tax code is left out, since nothing could match it; a matched one gets its official
// code at once and is flagged if modified; an unmatched one is flagged as new and gets a code only
// during the synchronisation.
void TSincroDatiForm::AnalizzaClienti(const QString &fase)
{
    Log(fase);
    const QString verifica = QStringLiteral("Verifica presenza modifiche CLIENTI");
    Log(verifica);
    // Counts only new and modified clients. With 2 new, 3 modified and 5 merely matched the log
    // says 5, while the map holds 10 entries.
    int contati = 0;
    auto chiusura = [&] {
        Log(QStringLiteral("Totale clienti aggiunti/modificati: %1").arg(contati));
        Log(QString());
    };
    try {
        Avanzamento avanzamento(this, verifica, fase);
        riavviaTransazioneRif();
        std::vector<std::pair<QString, std::vector<qint32>>> documenti;
        for (const LineaRecupero &l : LineeRecupero)
            documenti.emplace_back(QString::fromLatin1(l.testata), contenitore(QString::fromLatin1(l.testata)));
        const ClientiCoinvolti coinvolti =
            LeggiClientiCoinvolti(DatabaseRif, TransactionRif, documenti, TotaleRecordAgenda > 0, MomentoRif());

        // The empty client code is kept apart from the set of codes, so it adds one: 7 codes plus
        // the empty one make a total of 8 for the bar.
        const qint64 totale = coinvolti.codici.size() + (coinvolti.clienteVuoto ? 1 : 0);
        if (totale == 0) {
            chiusura();
            return;
        }
        Log(QStringLiteral("Analisi modifiche CLIENTI"));
        avanzamento.Inizia(totale);
        qint64 n = 0;
        const bool dettagli = CheckEsponiLogClienti->isChecked();
        if (coinvolti.clienteVuoto) {
            avanzamento(++n);
            if (dettagli)
                Log(QStringLiteral("Cliente  () escluso dal monitoraggio perché sprovvisto di CF e PI"));
        }
        // Sorting gives the clients a fixed order by code as text, in which 10 comes before 9
        // unless the codes are padded with zeros.
        QStringList ordinati(coinvolti.codici.begin(), coinvolti.codici.end());
        std::sort(ordinati.begin(), ordinati.end());
        PerClienteRiferimento(
            TabX()->IBDatabase1(), ufficiale_, DatabaseRif, TransactionRif, ordinati, [&](const AbbinamentoCliente &a) {
                avanzamento(++n);
                const IBQuery &q = a.riga;
                const QString codice = q.FieldByName(QStringLiteral("CODICE")).AsString();
                if (a.senzaCodici) {
                    if (dettagli)
                        Log("Cliente " + codice + " (" + q.FieldByName(QStringLiteral("RAGSOC")).AsString() +
                            ") escluso dal " + "monitoraggio perché sprovvisto di CF e PI");
                    // Because no entry is stored, codiceUfficiale will not find this code later:
                    // appointments and documents of the client are still copied, with no client
                    // assigned and a line in the log.
                    return;
                }
                TMappaCliente voce;
                voce.CodiceRif = codice;
                if (a.codiceUfficiale) {
                    voce.CodiceUff = *a.codiceUfficiale;
                    voce.Modificato = a.modificato;
                    if (voce.Modificato) {
                        ++contati;
                        if (dettagli)
                            Log(dataOra(q.FieldByName(QStringLiteral("DATAORAULTIMAMODIFICA"))) +
                                ": Modifica cliente " + codice);
                    }
                } else {
                    voce.Nuovo = true;
                    ++contati;
                    if (dettagli)
                        Log(dataOra(q.FieldByName(QStringLiteral("DATAORACREAZIONE"))) + ": " + "Inserimento cliente " +
                            codice);
                }
                // Matched clients without changes are stored as well. Nothing is written for them,
                // but their appointments and documents need the pair of codes.
                MappaClienti.push_back(voce);
            });
    } catch (...) {
        chiusura();
        throw;
    }
    chiusura();
}

// ---------------------------------------------------------------- synchronisation

QString TSincroDatiForm::nuovoCodiceCliente()
{
    QString codice;
    // The proposed code may repeat within a run, as the inserted clients are not committed yet. If
    // 000121 is proposed twice, the second is not above the last one handed out and becomes
    // 000122, padded with zeros to the same six characters. A number that outgrows the width is
    // not cut: after 999 comes 1000.
    MostraEsito(Clienti(DataModule()).NuovoCodiceCliente(codice));
    if (codice.isEmpty()) {
        // a code that is no number: no client may go in under an empty code
        Log(QStringLiteral("Problemi nell'autoincremento codice"));
        throw ElaborazioneInterrotta();
    }
    // the archive's maximum is read from committed clients only: those this
    // run inserted count through the last code it handed out
    if (!ultimoCodiceNuovo_.isEmpty() && codice.toLongLong() <= ultimoCodiceNuovo_.toLongLong())
        codice = QString::number(ultimoCodiceNuovo_.toLongLong() + 1)
                     .rightJustified(int(ultimoCodiceNuovo_.length()), QLatin1Char('0'));
    // Remembered after the correction, so a third request answered with the same proposal moves on
    // from the second code and not from the first.
    ultimoCodiceNuovo_ = codice;
    return codice;
}

void TSincroDatiForm::ButtonSincronizzaClick()
{
    if (occupato_)
        return;
    // A map holding only matched clients is enough to go on: that run writes no client but still
    // goes through the mapping step.
    if (TotaleRecordAgenda == 0 && MappaClienti.empty() && IdFattureMancanti.empty() && IdFattur2Mancanti.empty() &&
        IdPreFattMancanti.empty() && IdFtProfMancanti.empty()) {
        MessageDlg(QStringLiteral("Nessuna sincronizzazione da effettuare"), TipoMsg::Information, mbOK, this);
        return;
    }
    const QString domanda = CheckEsponiLogAgenda->isChecked() ? "Effettuare la sincronizzazione?\r" + kOpzioneAgenda
                                                              : QStringLiteral("Effettuare la sincronizzazione?");
    if (MessageDlg(domanda, TipoMsg::Confirmation, mbYesNo, this) != mrYes)
        return;
    MemoLog->clear();

    // Counts a phase for each kind of finding present. The conditions must stay the same as those
    // that guard the calls below, or the numbers shown would not reach the total.
    const int fasi = (MappaClienti.empty() ? 0 : 1) + (TotaleRecordAgenda > 0 ? 1 : 0) +
                     (IdFattureMancanti.empty() ? 0 : 1) + (IdFattur2Mancanti.empty() ? 0 : 1) +
                     (IdPreFattMancanti.empty() ? 0 : 1) + (IdFtProfMancanti.empty() ? 0 : 1);
    int fase = 0;
    auto testoFase = [&] { return QStringLiteral("(Fase %1 di %2)").arg(++fase).arg(fasi); };

    // a failed run leaves the findings as the analysis made them
    const std::vector<TMappaCliente> mappaAnalisi = MappaClienti;
    QStringList schedeDaRinumerare;
    // Codes handed out by an earlier run are no guide: after a failure they were never committed,
    // so counting starts again from what the archive proposes.
    ultimoCodiceNuovo_.clear();
    IBTransaction *t1 = ufficiale_;
    occupato_ = true;
    struct Libera {
        bool &b;
        ~Libera() { b = false; }
    } libera{occupato_};
    // Null means success. The later test is isNull and not isEmpty, so an exception whose text is
    // empty but not null still counts as a failure.
    QString errore;
    try {
        riavviaTransazioneUfficiale();
        // Both guards cover all the steps and are confirmed only at the end, so an exception in
        // any step skips both confirmations. They are created after the restart, which replaces
        // the transaction's snapshot.
        GuardiaScrittura ufficiale(t1), riferimento(TransactionRif);
        // Must come first: it gives new clients their official codes in MappaClienti, and the two
        // kinds of step below translate client codes through that map.
        if (!MappaClienti.empty())
            SincronizzaClienti(testoFase());
        if (TotaleRecordAgenda > 0)
            SincronizzaAppuntamenti(testoFase(), schedeDaRinumerare);
        for (const LineaRecupero &l : LineeRecupero) {
            const std::vector<qint32> &ids = contenitore(QString::fromLatin1(l.testata));
            if (!ids.empty())
                SincronizzaDocumenti(l, ids, testoFase());
        }
        // the main archive first: should the reference's commit fail, its log
        // rows stay pending and the next analysis shows them again
        ufficiale.Conferma();
        riferimento.Conferma();
    } catch (const IstruzioneRecuperoFallita &e) {
        // the statement that stopped the run goes to the log
        Log(QStringLiteral("Errore SQL:"));
        Log(e.Messaggio());
        Log(e.Istruzione());
        errore = QString::fromUtf8(kInterrotta);
    } catch (const IBError &e) {
        errore = e.Messaggio();
    } catch (const std::exception &e) {
        errore = QString::fromUtf8(e.what());
    }
    if (!errore.isNull()) {
        // The run may have written codes for new clients into the map, but those clients were not
        // kept. The button stays enabled, so a second attempt starts from the same findings as the
        // first.
        MappaClienti = mappaAnalisi;
        MessageDlg(errore, TipoMsg::Error, mbOK, this);
        return;
    }

    // Runs after both commits, so a failure here cannot undo the recovered data; it is logged and
    // the next sheet is tried. Only sheets that received a new row are in the list, and both ends
    // of the date range passed are today.
    if (Impostazione::Attiva(TabX(), Chiave::AppNum) && TotaleRecordAgenda > 0 && !schedeDaRinumerare.isEmpty()) {
        Log(QStringLiteral("Rinumerazione appuntamenti"));
        const QDate oggi = QDate::currentDate();
        for (const QString &scheda : schedeDaRinumerare) {
            QString messaggio;
            try {
                if (!Agenda(DataModule()).RinumeraAppuntamenti(scheda, messaggio, oggi, oggi))
                    Log(messaggio);
            } catch (const IBError &e) {
                Log(e.Messaggio());
            }
        }
    }
    // The findings are still in memory, so this is what keeps them from being applied twice; a new
    // analysis, after a clear, is needed to turn it on again.
    ButtonSincronizza->setEnabled(false);
    MessageDlg(QStringLiteral("Sincronizzazione completata"), TipoMsg::Information, mbOK, this);
}

// Reads the mapped clients again from the reference, writes the new and modified ones to the main
// archive and completes the map with the codes given to the new ones. Clients that were only
// matched pass through without a write.
void TSincroDatiForm::SincronizzaClienti(const QString &fase)
{
    const QString titolo = QStringLiteral("Sincronizzazione e/o mappatura CLIENTI");
    Log(fase);
    Log(titolo);
    Avanzamento avanzamento(this, titolo, fase);
    TTabXForm *t = TabX();
    CopiaClientiRecupero copia(t->IBDatabase1(), ufficiale_, DatabaseRif, TransactionRif);

    // Holds the position of the first entry for each reference code. Entries A, B, A give A at 0
    // and B at 1, and only A and B are requested, so no client is written twice.
    QHash<QString, int> primo;
    QStringList codici;
    for (int i = 0; i < int(MappaClienti.size()); ++i)
        if (!primo.contains(MappaClienti[size_t(i)].CodiceRif)) {
            primo.insert(MappaClienti[size_t(i)].CodiceRif, i);
            codici << MappaClienti[size_t(i)].CodiceRif;
        }
    std::sort(codici.begin(), codici.end());

    avanzamento.Inizia(codici.size());
    const bool dettagli = CheckEsponiLogClienti->isChecked();
    int integrati = 0;
    qint64 n = 0;
    copia.PerCliente(codici, [&](const IBQuery &q) {
        avanzamento(++n);
        const QString codice = q.FieldByName(QStringLiteral("CODICE")).AsString();
        const auto trovato = primo.constFind(codice);
        if (trovato == primo.constEnd())
            return;
        // A reference and not a copy: the code assigned on the next lines has to reach
        // MappaClienti, from which preparaTraduzione takes it.
        TMappaCliente &voce = MappaClienti[size_t(*trovato)];
        // The code is taken only now that the client's row has been read, so a client no longer in
        // the reference uses up no number.
        if (voce.Nuovo)
            voce.CodiceUff = nuovoCodiceCliente();
        if (!voce.Nuovo && !voce.Modificato)
            return;
        // A modified client is written under the code found by the analysis, a new one under the
        // code just assigned; the reference's own code is not used as the key.
        copia.Scrivi(q, voce.CodiceUff);
        ++integrati;
        if (dettagli)
            Log((voce.Nuovo ? "Inserito il cliente " : "Modificato il cliente ") + codice + " (" +
                q.FieldByName(QStringLiteral("RAGSOC")).AsString() + ")");
    });
    if (integrati > 0)
        Log(QStringLiteral("Totale clienti integrati: %1").arg(integrati));
    Log(QString());
}

// Turns the client map into a lookup by reference code. It has to run after SincronizzaClienti,
// when new clients have their codes. The first entry for a code wins, the same choice
// SincronizzaClienti makes, so a repeated entry that got no code cannot replace the right one.
void TSincroDatiForm::preparaTraduzione()
{
    traduzione_.clear();
    for (const TMappaCliente &voce : MappaClienti)
        if (!traduzione_.contains(voce.CodiceRif))
            traduzione_.insert(voce.CodiceRif, voce.CodiceUff);
}

// Has three outcomes. A field without a value gives null with tradotto true, since there is
// nothing to translate; a mapped code gives its official code; an unmapped one gives null with
// tradotto false, and the caller logs it. With 000045 mapped to 000112, a field holding 000045
// returns 000112.
QVariant TSincroDatiForm::codiceUfficiale(const IBField &codiceRif, bool &tradotto) const
{
    tradotto = true;
    if (SenzaValore(codiceRif))
        return QVariant();
    const auto voce = traduzione_.constFind(codiceRif.AsString());
    if (voce != traduzione_.constEnd())
        return *voce;
    tradotto = false;
    return QVariant();
}

// The appointments' synchronisation under way: the copy's statements and
// the log row being applied, as the messages name it.
struct TSincroDatiForm::SincroAgenda {
    explicit SincroAgenda(CopiaAgendaRecupero &c) : copia(c) {}
    // Only a reference: the object belongs to SincronizzaAppuntamenti and must live as long as
    // this state is in use.
    CopiaAgendaRecupero &copia;
    bool dettagli = false;
    int eseguite = 0;
    QString professionista, data, chiaveVecchia, chiaveNuova;
    // Invalid when the professional has no sheet for the day; an insertion then creates one, while
    // a removal or a change is an anomaly.
    QVariant idScheda;
};

// Replays the reference's agenda log, one row at a time, on the main archive's time grid. Each row
// is handed to the method for its operation and, if that succeeds, marked in the log. A sheet that
// receives an insertion is added to schedeDaRinumerare, which the caller uses after the commit.
void TSincroDatiForm::SincronizzaAppuntamenti(const QString &fase, QStringList &schedeDaRinumerare)
{
    const QString titolo = QStringLiteral("Sincronizzazione AGERIG");
    Log(fase);
    Log(titolo);
    Avanzamento avanzamento(this, titolo, fase);
    preparaTraduzione();
    TTabXForm *t = TabX();
    CopiaAgendaRecupero copia(t->IBDatabase1(), ufficiale_, DatabaseRif, TransactionRif, MomentoRif());
    // Bound once to the fields of the current log row; after each Avanti the same fields show the
    // next row, which is why the texts for the messages are taken again in each turn.
    const CopiaAgendaRecupero::CampiLog &log = copia.Log();
    SincroAgenda a(copia);

    avanzamento.Inizia(copia.Totale());
    a.dettagli = CheckEsponiLogAgenda->isChecked();
    qint64 n = 0;
    for (; !copia.Fine(); copia.Avanti()) {
        avanzamento(++n);
        const QString operazione = log.operazione.AsString();
        a.professionista = log.professionista.AsString();
        a.data = log.data.AsString();
        a.chiaveVecchia = ", ore " + log.vecchiaOra.AsString() + ", stanza " + log.vecchiaStanza.AsString();
        a.chiaveNuova = ", ore " + log.nuovaOra.AsString() + ", stanza " + log.nuovaStanza.AsString();
        // Searched again for each row, since an insertion earlier in the same run may have created
        // the sheet.
        a.idScheda = copia.CercaScheda();
        bool anomalia = false;
        if (operazione == QLatin1String("ELIMINA"))
            anomalia = !eliminaAppuntamento(a);
        else if (operazione == QLatin1String("NUOVO"))
            anomalia = !inserisciAppuntamento(a, schedeDaRinumerare);
        else if (operazione == QLatin1String("MODIFICA"))
            anomalia = !modificaAppuntamento(a);
        // An anomalous row is left unmarked, so it stays pending and a later analysis can show it
        // again. An anomaly does not stop the run: the other rows are still applied and committed.
        if (!anomalia)
            copia.Segna();
    }
    Log(QStringLiteral("Totale record agenda inseriti/modificati/eliminati: %1").arg(a.eseguite));
    Log(kNotaAgenda);
    Log(QString());
}

// The sheet and the old row a removal or a change applies to; false, logged
// as an anomaly, when either is missing.
bool TSincroDatiForm::rigaDaIntegrare(SincroAgenda &a, const QString &operazione, const QString &scopo)
{
    // The sheet is tested first because the search for the row needs its id. The row is looked up
    // by the old hour and room, as that is where it should still be in the main archive.
    if (!a.idScheda.isValid()) {
        Log("Anomalia: non trovata la scheda del professionista " + a.professionista + " del " + a.data +
            " dove integrare " + operazione);
        return false;
    }
    if (!a.copia.EsisteRiga(a.idScheda, a.copia.Log().vecchiaOra, a.copia.Log().vecchiaStanza)) {
        Log("Anomalia: non trovato il record nella griglia oraria di " + a.professionista + ", data " + a.data +
            a.chiaveVecchia + scopo);
        return false;
    }
    return true;
}

// A row removed from the time grid; false, logged, for an anomaly.
bool TSincroDatiForm::eliminaAppuntamento(SincroAgenda &a)
{
    if (!rigaDaIntegrare(a, QStringLiteral("l'eliminazione di un record della griglia oraria"),
                         QStringLiteral(" da eliminare")))
        return false;
    a.copia.Elimina(a.idScheda);
    ++a.eseguite;
    if (a.dettagli)
        Log("Eliminato il record dalla griglia oraria di " + a.professionista + ", data " + a.data + a.chiaveVecchia);
    return true;
}

// A row added to the time grid, its sheet made first when missing; false,
// logged, for an anomaly.
bool TSincroDatiForm::inserisciAppuntamento(SincroAgenda &a, QStringList &schedeDaRinumerare)
{
    if (!a.idScheda.isValid())
        a.idScheda = a.copia.NuovaScheda();
    // A row already at that hour and room is not overwritten: it may hold an appointment entered
    // in the main archive, so the insertion counts as an anomaly and its log row stays pending.
    if (a.copia.EsisteRiga(a.idScheda, a.copia.Log().nuovaOra, a.copia.Log().nuovaStanza)) {
        Log("Anomalia: è già presente il record nella griglia oraria di " + a.professionista + ", data " + a.data +
            a.chiaveNuova + " da inserire");
        return false;
    }
    bool tradotto = true;
    // A client that cannot be translated does not block the appointment: the row goes in with a
    // null client, the log says so, and the operation still counts as carried out.
    const QVariant cliente = codiceUfficiale(a.copia.Log().cliente, tradotto);
    if (!tradotto)
        Log("Impossibile assegnare correttamente il codice cliente al record nella griglia oraria di " +
            a.professionista + ", data " + a.data + a.chiaveNuova);
    a.copia.Inserisci(a.idScheda, cliente);
    ++a.eseguite;
    // Each sheet is listed once however many rows it receives, so it is renumbered a single time.
    // Removals and changes do not add to the list.
    const QString id = a.idScheda.toString();
    if (!schedeDaRinumerare.contains(id))
        schedeDaRinumerare << id;
    if (a.dettagli)
        Log("Inserito il record nella griglia oraria di " + a.professionista + " il " + a.data + a.chiaveNuova);
    return true;
}

// A row of the time grid changed; false, logged, for an anomaly.
bool TSincroDatiForm::modificaAppuntamento(SincroAgenda &a)
{
    if (!rigaDaIntegrare(a, QStringLiteral("le modifiche di un record della griglia oraria"),
                         QStringLiteral(" dove integrare una modifica")))
        return false;
    bool tradotto = true;
    // The code translated is the one the log recorded as new, while the row is found by its old
    // hour and room. As with an insertion, a failed translation leaves the client null and is only
    // logged.
    const QVariant cliente = codiceUfficiale(a.copia.Log().cliente, tradotto);
    if (!tradotto)
        Log("Impossibile assegnare correttamente il codice cliente al record della griglia oraria di " +
            a.professionista + ", data " + a.data + a.chiaveVecchia);
    a.copia.Modifica(a.idScheda, cliente);
    ++a.eseguite;
    if (a.dettagli)
        Log("Modificato record nella griglia oraria di " + a.professionista + " il " + a.data + a.chiaveVecchia);
    return true;
}

// Copies the missing documents of one line, header and text rows, using the ids the analysis
// collected. Called once for each line with findings, it rebuilds the translation itself, so it
// depends on the clients' step only through MappaClienti.
void TSincroDatiForm::SincronizzaDocumenti(const LineaRecupero &linea, const std::vector<qint32> &ids,
                                           const QString &fase)
{
    const QString tabella = QString::fromLatin1(linea.testata);
    const QString titolo = "Sincronizzazione " + tabella;
    Log(fase);
    Log(titolo);
    Avanzamento avanzamento(this, titolo, fase);
    preparaTraduzione();
    TTabXForm *t = TabX();
    CopiaDocumentiRecupero copia(t->IBDatabase1(), ufficiale_, DatabaseRif, TransactionRif, linea);

    avanzamento.Inizia(qint64(ids.size()));
    const bool dettagli = CheckEsponiLogFatture->isChecked();
    int aggiunti = 0;
    qint64 n = 0;
    copia.PerDocumento(ids, [&](const IBQuery &q) {
        avanzamento(++n);
        const QString numero = q.FieldByName(QStringLiteral("NFATTURA")).AsString();
        const QString data = q.FieldByName(QStringLiteral("DATAFATTURA")).AsString();
        // A new id is needed because the two archives number their documents separately, and the
        // reference's id may already belong to another document in the main archive.
        const QVariant id = copia.NuovoId();
        bool tradotto = true;
        const QVariant cliente = codiceUfficiale(q.FieldByName(QStringLiteral("CODICECLIENTE")), tradotto);
        // The document is copied even so, with a null client; this line in the log, with number
        // and date, is what allows the user to assign it by hand.
        if (!tradotto)
            Log("Impossibile assegnare correttamente il codice cliente al documento n° " + numero + " del " + data +
                ", linea " + tabella);
        copia.Copia(q, id, cliente);
        ++aggiunti;
        if (dettagli)
            Log("Inserito documento linea " + tabella + " n° " + numero + " del " + data);
    });
    // Counts the documents actually read and copied, so it can be lower than the number of ids if
    // some have since left the reference.
    Log(QStringLiteral("Totale documenti aggiunti linea %1: %2").arg(tabella).arg(aggiunti));
    Log(QString());
}

// Starts the window through the common launcher, which gets the archive check and a function that
// builds the form. The form is created without an owner widget.
void AvviaSincroDatiForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TSincroDatiForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
