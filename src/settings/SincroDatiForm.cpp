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
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString kNotaAgenda = QStringLiteral(
    "Nota: la maggior parte degli appuntamenti sono modifiche effettuate a righe (record) già presenti nella "
    "griglia oraria; per record inseriti o eliminati ci si riferisce alla creazione o alla eliminazione di una "
    "riga della griglia.");

const QString kOpzioneAgenda = QStringLiteral(
    "Attenzione: l'opzione \"Esponi dettagli azioni agenda\" potrebbe aumentare significativamente il tempo di "
    "elaborazione.");

// Keys read per statement: the server takes long lists of bound values
// badly, and a text of one term per key would outgrow its statement limit.
constexpr int kLotto = 200;

// A phase stopped on a failing statement, already written to the log.
class ElaborazioneInterrotta : public std::runtime_error {
public:
    ElaborazioneInterrotta() : std::runtime_error("Elaborazione interrotta") {}
};

QString dataOra(const IBField &f)
{
    return f.IsNull() ? QString() : f.AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

bool vuoto(const IBField &f) { return f.IsNull() || f.AsString().isEmpty(); }

// Two stored values, compared as they are; two nulls are equal.
bool uguali(const IBField &a, const IBField &b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    return a.Value() == b.Value();
}

// Binds one parameter from a column of the source's current row (indice -1:
// a column the source lacks, so null). Scaled numbers travel exact.
void lega(IBQuery &q, const QString &parametro, const IBQuery &sorgente, int indice)
{
    if (indice < 0 || sorgente.Fields(indice).IsNull()) {
        q.SetParam(parametro, QVariant());
        return;
    }
    const IBField f = sorgente.Fields(indice);
    const int scala = sorgente.Colonne()[size_t(indice)].scala;
    if (scala < 0 && scala >= -4)
        q.SetParam(parametro, f.AsImporto());
    else
        q.SetParam(parametro, f.Value());
}

// "INSERT INTO T(" (or the head given), the columns, ")", "VALUES(", and per
// column a comment line with its name and its parameter line.
QStringList istruzioneInserimento(const QString &testa, const QStringList &colonne)
{
    QStringList sql{testa + "("};
    for (int i = 0; i < colonne.size(); ++i) {
        if (i > 0)
            sql << QStringLiteral(",");
        sql << colonne[i];
    }
    sql << QStringLiteral(")") << QStringLiteral("VALUES(");
    for (int i = 0; i < colonne.size(); ++i) {
        if (i > 0)
            sql << QStringLiteral(",");
        sql << "--" + colonne[i] << ":" + colonne[i];
    }
    sql << QStringLiteral(")");
    return sql;
}

// "(:K0,:K1,...)" for a batch of keys.
QString elencoParametri(int n)
{
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral(":K%1").arg(i);
    return "(" + p.join(',') + ")";
}

// Binds a batch of keys from primo on; a short last batch repeats its last key.
template <class Chiavi> void legaLotto(IBQuery &q, const Chiavi &chiavi, size_t primo)
{
    for (int i = 0; i < kLotto; ++i) {
        const size_t k = std::min(primo + size_t(i), size_t(chiavi.size()) - 1);
        q.SetParam(QStringLiteral("K%1").arg(i), QVariant(chiavi[k]));
    }
}

// The progress window of one step: the bar hidden while counting, then moved
// now and then (every percent, or after a tenth of a second).
class Avanzamento {
public:
    Avanzamento(QWidget *owner, const QString &titolo, const QString &fase) : info_(owner)
    {
        info_.setWindowIcon(owner->windowIcon());
        info_.ButtonAnnulla->hide();
        info_.Label1->setText(titolo);
        info_.Label2->setText(fase);
        info_.BarraProgresso->hide();
        info_.Mostra();
    }
    void Inizia(qint64 totale)
    {
        info_.BarraProgresso->setValue(0);
        info_.BarraProgresso->show();
        passo_.Inizia(totale);
    }
    void operator()(qint64 fatto) { passo_(fatto); }

private:
    TInfoElabForm info_;
    AvanzamentoCadenzato passo_{info_};
};

struct Linea {
    const char *testata, *righe, *generatore;
};
const Linea kLinee[] = {
    {"FATTURE", "RIGHE", "IDFATTURECOUNTER"},
    {"FATTUR2", "RIGHE2", "IDFATTUR2COUNTER"},
    {"PREFATT", "PRERIGH", "IDPREFATTCOUNTER"},
    {"FTPROF", "RFTPROF", "IDFTPROFCOUNTER"},
};

} // namespace

TSincroDatiForm::TSincroDatiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("SincroDatiForm"));
    DatabaseRif = new IBDatabase(this);
    DatabaseRif->setObjectName(QStringLiteral("DatabaseRif"));
    DatabaseRif->SQLDialect = 3;
    TransactionRif = new IBTransaction(this, DatabaseRif);
    TransactionRif->setObjectName(QStringLiteral("TransactionRif"));
    // a row held elsewhere fails at once instead of leaving the window waiting
    TransactionRif->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};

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
    auto casella = [this](QWidget *padre, const char *nome, const char *testo, bool spuntata) {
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
    if (!PuoChiudere()) {
        e->ignore();
        return;
    }
    if (RifTabX) {
        svuotaRisultati();
        // also an empty path: the next opening then proposes none
        Impostazione::Scrivi(TabX(), Chiave::DatabaseRifSincroDati, EditDatabaseRif->text());
    }
    TFormCuravel::closeEvent(e);
}

void TSincroDatiForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Recupero dati"));
    DatabaseRif->SetDefaultTransaction(TransactionRif);
    EditDatabaseRif->setText(Impostazione::Testo(TabX(), Chiave::DatabaseRifSincroDati));
    if (!EditDatabaseRif->text().isEmpty() && !ConnettiDatabaseRif(EditDatabaseRif->text()))
        EditDatabaseRif->clear();

    // the earliest of the latest creations and changes of the main archive's
    // tables: from there on its work may be missing
    IBTransaction *t1 = TabX()->IBTransaction1;
    t1->Assicura();
    IBQuery q(nullptr, TabX()->IBDatabase1, t1);
    q.SQL = {QStringLiteral("SELECT MIN(ULTIMAMODIFICA) AS ULTIMAMODIFICA"), QStringLiteral("FROM(")};
    const std::pair<const char *, const char *> sottoselezioni[] = {
        {"DATAORACREAZIONE", "FATTURE"},   {"DATAORACREAZIONE", "FATTUR2"},
        {"DATAORACREAZIONE", "PREFATT"},   {"DATAORACREAZIONE", "FTPROF"},
        {"DATAORACREAZIONE", "CLIENTI"},   {"DATAORAULTIMAMODIFICA", "CLIENTI"},
        {"DATAORACREAZIONE", "AGETEST"},   {"DATAORACREAZIONE", "AGERIG"},
        {"DATAORAULTIMAMODIFICA", "AGERIG"},
    };
    bool primo = true;
    for (const auto &[colonna, tabella] : sottoselezioni) {
        if (!primo)
            q.SQL << QStringLiteral("   UNION");
        primo = false;
        q.SQL << QStringLiteral("   SELECT MAX(%1) AS ULTIMAMODIFICA").arg(QLatin1String(colonna))
              << QStringLiteral("   FROM %1").arg(QLatin1String(tabella));
    }
    q.SQL << QStringLiteral(")");
    q.Open();
    QDateTime momento = q.Eof() || q.Fields(0).IsNull() ? QDateTime() : q.Fields(0).AsDateTime();
    q.Close();
    if (!momento.isValid())
        momento = QDateTime::currentDateTime();
    EditDataRif->setDate(momento.date());
    const QTime ora = momento.time();
    EditOraRif->setTime(QTime(ora.hour(), ora.minute(), ora.second()));
    CaricaPosizione(t1);
}

QDateTime TSincroDatiForm::MomentoRif() const
{
    const QTime ora = EditOraRif->time();
    return QDateTime(EditDataRif->date(), QTime(ora.hour(), ora.minute(), ora.second()));
}

bool TSincroDatiForm::ConnettiDatabaseRif(const QString &percorso)
{
    DatabaseRif->Close();
    const int separatore = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
    const QString cartella = percorso.left(separatore + 1);
    const QString file = percorso.mid(separatore + 1);
    // only opened: a reference that is gone must not come back as an empty archive
    const bool connesso = !file.isEmpty() && DatabaseRaggiungibile(percorso) &&
                          ApriDatabaseArchivio(DatabaseRif, cartella, file, QString(), QString(), this, true);
    if (!connesso) {
        DatabaseRif->Close();
        MessageDlg(QStringLiteral("Impossibile connettersi al database di riferimento"), TipoMsg::Error, mbOK, this);
        return false;
    }
    return true;
}

void TSincroDatiForm::ButtonDatabaseRifClick()
{
    if (occupato_)
        return;
    QString cartella = QFileInfo(EditDatabaseRif->text()).absolutePath();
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
    if (!ConnettiDatabaseRif(EditDatabaseRif->text()))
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

void TSincroDatiForm::svuotaRisultati()
{
    TotaleRecordAgenda = 0;
    IdFattureMancanti.clear();
    IdFattur2Mancanti.clear();
    IdPreFattMancanti.clear();
    IdFtProfMancanti.clear();
    MappaClienti.clear();
}

void TSincroDatiForm::abilitaIngressi(bool abilita)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditDataRif, EditOraRif, CheckSincroClienti, CheckSincroFatture,
                                                       CheckSincroAppuntamenti})
        w->setEnabled(abilita);
}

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

void TSincroDatiForm::riavviaTransazioneRif()
{
    RiavviaTransazione(TransactionRif);
}

void TSincroDatiForm::riavviaTransazioneUfficiale()
{
    // the window leaves nothing pending there: a fresh snapshot sees the
    // work other workstations committed since the window opened
    IBTransaction *t1 = TabX()->IBTransaction1;
    if (t1->InTransaction())
        t1->Commit();
    t1->StartTransaction();
}

// ---------------------------------------------------------------- analysis

void TSincroDatiForm::ButtonAnalizzaClick()
{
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
        const QString testo = "Il database di riferimento non contiene: " + mancanze.join(QStringLiteral(", "))
                              + "\rAnalisi non possibile: nessuna sincronizzazione da effettuare";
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

    abilitaIngressi(false);
    ButtonAnalizza->setText(QStringLiteral("C&lear"));
    tagAnalizza_ = 1;

    const bool agenda = CheckSincroAppuntamenti->isChecked();
    const bool documenti = CheckSincroFatture->isChecked();
    const int fasi = 1 + (agenda ? 1 : 0) + (documenti ? 4 : 0);
    int fase = 0;
    auto testoFase = [&] { return QStringLiteral("(Fase %1 di %2)").arg(++fase).arg(fasi); };

    occupato_ = true;
    struct Libera {
        bool &b;
        ~Libera() { b = false; }
    } libera{occupato_};
    riavviaTransazioneUfficiale();
    if (agenda)
        AnalizzaAppuntamenti(testoFase());
    if (documenti)
        for (const Linea &l : kLinee)
            AnalizzaDocumenti(QString::fromLatin1(l.testata), testoFase());
    AnalizzaClienti(testoFase());
    // only a complete analysis has anything to synchronise
    ButtonSincronizza->setEnabled(true);
    MessageDlg(QStringLiteral("Analisi completata"), TipoMsg::Information, mbOK, this);
}

QStringList TSincroDatiForm::MancanzeRiferimento()
{
    // the tables and the columns the steps chosen read by name
    std::vector<std::pair<QString, QStringList>> servono{
        {QStringLiteral("CLIENTI"), {"CODICE", "PI", "CF", "DATAORACREAZIONE", "DATAORAULTIMAMODIFICA"}}};
    if (CheckSincroAppuntamenti->isChecked()) {
        servono.push_back({QStringLiteral("LOGAGENDA"),
                           {"ID", "DATAORA", "ELABORATO", "OPERAZIONE", "NEW_CODICECLIENTE"}});
        servono.push_back({QStringLiteral("AGETEST"), {}});
        servono.push_back({QStringLiteral("AGERIG"), {}});
    }
    if (CheckSincroFatture->isChecked())
        for (const Linea &l : kLinee) {
            servono.push_back({QString::fromLatin1(l.testata),
                               {"ID", "DATAFATTURA", "NFATTURA", "DATAORACREAZIONE", "CODICECLIENTE"}});
            servono.push_back({QString::fromLatin1(l.righe), {}});
        }
    QHash<QString, QSet<QString>> presenti;
    {
        LetturaIsolata l(DatabaseRif);
        IBQuery &q = l.Apri({QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME)"),
                             QStringLiteral("FROM RDB$RELATION_FIELDS")});
        for (; !q.Eof(); q.Next())
            presenti[q.Fields(0).AsString()].insert(q.Fields(1).AsString());
    }
    QStringList mancanze;
    for (const auto &[tabella, colonne] : servono) {
        const auto t = presenti.constFind(tabella);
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

void TSincroDatiForm::AnalizzaAppuntamenti(const QString &fase)
{
    Log(fase);
    const QString verifica = QStringLiteral("Verifica presenza modifiche AGERIG e AGETEST");
    Log(verifica);
    auto chiusura = [this] {
        Log(QStringLiteral("Totale record agenda inseriti/modificati/eliminati: %1").arg(TotaleRecordAgenda));
        Log(kNotaAgenda);
        Log(QString());
    };
    try {
        Avanzamento avanzamento(this, verifica, fase);
        riavviaTransazioneRif();
        IBQuery q(nullptr, DatabaseRif, TransactionRif);
        q.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT"), QStringLiteral("FROM LOGAGENDA"),
                 QStringLiteral("WHERE (DATAORA>=:MOMENTO)"), QStringLiteral("AND(COALESCE(ELABORATO,0)=0)")};
        q.SetParam(QStringLiteral("MOMENTO"), MomentoRif());
        q.Open();
        TotaleRecordAgenda = q.FieldByName(QStringLiteral("TOT")).AsInteger();
        q.Close();
        if (TotaleRecordAgenda > 0 && CheckEsponiLogAgenda->isChecked()) {
            // rows of one instant in the order they were written
            q.SQL = {QStringLiteral("SELECT *"), QStringLiteral("FROM LOGAGENDA"),
                     QStringLiteral("WHERE (DATAORA>=:MOMENTO)"), QStringLiteral("AND(COALESCE(ELABORATO,0)=0)"),
                     QStringLiteral("ORDER BY DATAORA,ID")};
            q.SetParam(QStringLiteral("MOMENTO"), MomentoRif());
            q.Open();
            Log(QStringLiteral("Analisi modifiche AGERIG e AGETEST"));
            avanzamento.Inizia(TotaleRecordAgenda);
            qint64 n = 0;
            for (; !q.Eof(); q.Next()) {
                avanzamento(++n);
                const QString operazione = q.FieldByName(QStringLiteral("OPERAZIONE")).AsString();
                QString testo;
                QString prefisso = QStringLiteral("OLD_");
                if (operazione == QLatin1String("NUOVO")) {
                    testo = QStringLiteral("Inserimento record nella griglia oraria di ");
                    prefisso = QStringLiteral("NEW_");
                } else if (operazione == QLatin1String("ELIMINA")) {
                    testo = QStringLiteral("Eliminazione record dalla griglia oraria di ");
                } else if (operazione == QLatin1String("MODIFICA")) {
                    testo = QStringLiteral("Modifica record nella griglia oraria di ");
                } else {
                    continue;
                }
                Log(dataOra(q.FieldByName(QStringLiteral("DATAORA"))) + ": " + testo +
                    q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString() + ", data " +
                    q.FieldByName(QStringLiteral("DATA")).AsString() + ", ore " +
                    q.FieldByName(prefisso + "ORA").AsString() + ", stanza " +
                    q.FieldByName(prefisso + "CODICESTANZA").AsString());
            }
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
    std::vector<qint32> &mancanti = contenitore(tabella);
    auto chiusura = [&] {
        Log(QStringLiteral("Totale documenti aggiunti linea %1: %2").arg(tabella).arg(mancanti.size()));
        Log(QString());
    };
    try {
        Avanzamento avanzamento(this, verifica, fase);
        riavviaTransazioneRif();
        IBQuery ufficiale(nullptr, TabX()->IBDatabase1, TabX()->IBTransaction1);
        ufficiale.SQL = {QStringLiteral("SELECT ID"), "FROM " + tabella, QStringLiteral("WHERE (DATAFATTURA=:DATAFATTURA)"),
                         QStringLiteral("AND(NFATTURA=:NFATTURA)")};
        ufficiale.Prepare();
        IBQuery q(nullptr, DatabaseRif, TransactionRif);
        q.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT"), "FROM " + tabella,
                 QStringLiteral("WHERE DATAORACREAZIONE>=:MOMENTO")};
        q.SetParam(QStringLiteral("MOMENTO"), MomentoRif());
        q.Open();
        const int totale = q.FieldByName(QStringLiteral("TOT")).AsInteger();
        q.Close();
        if (totale > 0) {
            q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA,ID,DATAORACREAZIONE"), "FROM " + tabella,
                     QStringLiteral("WHERE DATAORACREAZIONE>=:MOMENTO"), QStringLiteral("ORDER BY DATAFATTURA,NFATTURA")};
            q.SetParam(QStringLiteral("MOMENTO"), MomentoRif());
            q.Open();
            Log("Analisi modifiche " + tabella);
            avanzamento.Inizia(totale);
            qint64 n = 0;
            const IBField data = q.FieldByName(QStringLiteral("DATAFATTURA"));
            const IBField numero = q.FieldByName(QStringLiteral("NFATTURA"));
            for (; !q.Eof(); q.Next()) {
                avanzamento(++n);
                ufficiale.SetParam(QStringLiteral("DATAFATTURA"), data.IsNull() ? QVariant() : QVariant(data.AsDate()));
                ufficiale.SetParam(QStringLiteral("NFATTURA"), numero.Value());
                ufficiale.Open();
                const bool presente = !ufficiale.Eof();
                ufficiale.Close();
                if (presente)
                    continue;
                mancanti.push_back(q.FieldByName(QStringLiteral("ID")).AsInteger());
                if (CheckEsponiLogFatture->isChecked())
                    Log(dataOra(q.FieldByName(QStringLiteral("DATAORACREAZIONE"))) + ": " +
                        "Inserimento documento linea " + tabella + ", n° " + numero.AsString() + " del " +
                        data.AsString());
            }
        }
    } catch (...) {
        chiusura();
        throw;
    }
    chiusura();
}

void TSincroDatiForm::AnalizzaClienti(const QString &fase)
{
    Log(fase);
    const QString verifica = QStringLiteral("Verifica presenza modifiche CLIENTI");
    Log(verifica);
    int contati = 0;
    auto chiusura = [&] {
        Log(QStringLiteral("Totale clienti aggiunti/modificati: %1").arg(contati));
        Log(QString());
    };
    try {
        Avanzamento avanzamento(this, verifica, fase);
        riavviaTransazioneRif();
        IBQuery perPI(nullptr, TabX()->IBDatabase1, TabX()->IBTransaction1);
        perPI.SQL = {QStringLiteral("SELECT FIRST 1 *"), QStringLiteral("FROM CLIENTI"), QStringLiteral("WHERE PI=:PI"),
                     QStringLiteral("ORDER BY CODICE")};
        IBQuery perCF(nullptr, TabX()->IBDatabase1, TabX()->IBTransaction1);
        perCF.SQL = {QStringLiteral("SELECT FIRST 1 *"), QStringLiteral("FROM CLIENTI"), QStringLiteral("WHERE CF=:CF"),
                     QStringLiteral("ORDER BY CODICE")};

        // The involved clients: those of the missing documents, the new client
        // of every pending agenda change, and every client created or changed
        // since the moment. A document or change whose client is missing in
        // the reference archive stands for one empty client.
        QSet<QString> codici;
        bool clienteVuoto = false;
        IBQuery q(nullptr, DatabaseRif, TransactionRif);
        auto raccogli = [&](IBQuery &r) {
            for (; !r.Eof(); r.Next()) {
                if (r.Fields(0).IsNull())
                    clienteVuoto = true;
                else
                    codici.insert(r.Fields(0).AsString());
            }
            r.Close();
        };
        for (const Linea &l : kLinee) {
            const std::vector<qint32> &ids = contenitore(QString::fromLatin1(l.testata));
            if (ids.empty())
                continue;
            q.SQL = {QStringLiteral("SELECT B.CODICE"),
                     QStringLiteral("FROM %1 A LEFT JOIN CLIENTI B ON").arg(QLatin1String(l.testata)),
                     QStringLiteral("(A.CODICECLIENTE=B.CODICE)"), "WHERE A.ID IN " + elencoParametri(kLotto)};
            for (size_t i = 0; i < ids.size(); i += kLotto) {
                legaLotto(q, ids, i);
                q.Open();
                raccogli(q);
            }
        }
        if (TotaleRecordAgenda > 0) {
            q.SQL = {QStringLiteral("SELECT DISTINCT B.CODICE"), QStringLiteral("FROM LOGAGENDA A LEFT JOIN CLIENTI B"),
                     QStringLiteral("ON(A.NEW_CODICECLIENTE=B.CODICE)"), QStringLiteral("WHERE (A.DATAORA>=:MOMENTO)"),
                     QStringLiteral("AND(COALESCE(A.ELABORATO,0)=0)"), QStringLiteral("AND(A.NEW_CODICECLIENTE IS NOT NULL)")};
            q.SetParam(QStringLiteral("MOMENTO"), MomentoRif());
            q.Open();
            raccogli(q);
        }
        q.SQL = {QStringLiteral("SELECT CODICE"), QStringLiteral("FROM CLIENTI"),
                 QStringLiteral("WHERE (DATAORACREAZIONE>=:MOMENTO)"), QStringLiteral("OR(DATAORAULTIMAMODIFICA>=:MOMENTO)")};
        q.SetParam(QStringLiteral("MOMENTO"), MomentoRif());
        q.Open();
        raccogli(q);

        const qint64 totale = codici.size() + (clienteVuoto ? 1 : 0);
        if (totale == 0) {
            chiusura();
            return;
        }
        Log(QStringLiteral("Analisi modifiche CLIENTI"));
        avanzamento.Inizia(totale);
        qint64 n = 0;
        const bool dettagli = CheckEsponiLogClienti->isChecked();
        if (clienteVuoto) {
            avanzamento(++n);
            if (dettagli)
                Log(QStringLiteral("Cliente  () escluso dal monitoraggio perché sprovvisto di CF e PI"));
        }
        QStringList ordinati(codici.begin(), codici.end());
        std::sort(ordinati.begin(), ordinati.end());
        q.SQL = {QStringLiteral("SELECT *"), QStringLiteral("FROM CLIENTI"), "WHERE CODICE IN " + elencoParametri(kLotto),
                 QStringLiteral("ORDER BY CODICE")};
        const QStringList saltate = {QStringLiteral("CODICE"), QStringLiteral("DATAORACREAZIONE"),
                                     QStringLiteral("DATAORAULTIMAMODIFICA")};
        for (qsizetype i = 0; i < ordinati.size(); i += kLotto) {
            legaLotto(q, ordinati, size_t(i));
            q.Open();
            for (; !q.Eof(); q.Next()) {
                avanzamento(++n);
                const QString codice = q.FieldByName(QStringLiteral("CODICE")).AsString();
                const IBField pi = q.FieldByName(QStringLiteral("PI"));
                const IBField cf = q.FieldByName(QStringLiteral("CF"));
                if (vuoto(pi) && vuoto(cf)) {
                    if (dettagli)
                        Log("Cliente " + codice + " (" + q.FieldByName(QStringLiteral("RAGSOC")).AsString() +
                            ") escluso dal " + "monitoraggio perché sprovvisto di CF e PI");
                    continue;
                }
                IBQuery *trovato = nullptr;
                if (!vuoto(pi)) {
                    perPI.SetParam(QStringLiteral("PI"), pi.Value());
                    perPI.Open();
                    if (!perPI.Eof())
                        trovato = &perPI;
                }
                if (!trovato && !vuoto(cf)) {
                    perCF.SetParam(QStringLiteral("CF"), cf.Value());
                    perCF.Open();
                    if (!perCF.Eof())
                        trovato = &perCF;
                }
                TMappaCliente voce;
                voce.CodiceRif = codice;
                if (trovato) {
                    voce.CodiceUff = trovato->FieldByName(QStringLiteral("CODICE")).AsString();
                    for (int c = 0; c < trovato->FieldCount(); ++c) {
                        const QString nome = trovato->Fields(c).FieldName();
                        const int r = q.IndiceCampo(nome);
                        if (r < 0 || saltate.contains(nome))
                            continue;
                        if (!uguali(trovato->Fields(c), q.Fields(r))) {
                            voce.Modificato = true;
                            break;
                        }
                    }
                    if (voce.Modificato) {
                        ++contati;
                        if (dettagli)
                            Log(dataOra(q.FieldByName(QStringLiteral("DATAORAULTIMAMODIFICA"))) + ": Modifica cliente " +
                                codice);
                    }
                } else {
                    voce.Nuovo = true;
                    ++contati;
                    if (dettagli)
                        Log(dataOra(q.FieldByName(QStringLiteral("DATAORACREAZIONE"))) + ": " + "Inserimento cliente " +
                            codice);
                }
                MappaClienti.push_back(voce);
                perPI.Close();
                perCF.Close();
            }
            q.Close();
        }
    } catch (...) {
        chiusura();
        throw;
    }
    chiusura();
}

// ---------------------------------------------------------------- synchronisation

void TSincroDatiForm::Istruzione(IBQuery &q, const std::function<void()> &azione)
{
    try {
        azione();
    } catch (const IBError &e) {
        Log(QStringLiteral("Errore SQL:"));
        Log(e.Messaggio());
        Log(q.TestoSQL());
        throw ElaborazioneInterrotta();
    }
}

QStringList TSincroDatiForm::colonne(IBDatabase *db, IBTransaction *tr, const QString &tabella)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT FIRST 1 *"), "FROM " + tabella};
    Istruzione(q, [&] { q.Open(); });
    return q.NomiCampi();
}

QString TSincroDatiForm::nuovoCodiceCliente()
{
    QString codice;
    DataModule()->NuovoCodiceCliente(codice);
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
    ultimoCodiceNuovo_ = codice;
    return codice;
}

void TSincroDatiForm::ButtonSincronizzaClick()
{
    if (occupato_)
        return;
    if (TotaleRecordAgenda == 0 && MappaClienti.empty() && IdFattureMancanti.empty() && IdFattur2Mancanti.empty() &&
        IdPreFattMancanti.empty() && IdFtProfMancanti.empty()) {
        MessageDlg(QStringLiteral("Nessuna sincronizzazione da effettuare"), TipoMsg::Information, mbOK, this);
        return;
    }
    const QString domanda = CheckEsponiLogAgenda->isChecked()
                                ? "Effettuare la sincronizzazione?\r" + kOpzioneAgenda
                                : QStringLiteral("Effettuare la sincronizzazione?");
    if (MessageDlg(domanda, TipoMsg::Confirmation, mbYesNo, this) != mrYes)
        return;
    MemoLog->clear();

    const int fasi = (MappaClienti.empty() ? 0 : 1) + (TotaleRecordAgenda > 0 ? 1 : 0) +
                     (IdFattureMancanti.empty() ? 0 : 1) + (IdFattur2Mancanti.empty() ? 0 : 1) +
                     (IdPreFattMancanti.empty() ? 0 : 1) + (IdFtProfMancanti.empty() ? 0 : 1);
    int fase = 0;
    auto testoFase = [&] { return QStringLiteral("(Fase %1 di %2)").arg(++fase).arg(fasi); };

    // a failed run leaves the findings as the analysis made them
    const std::vector<TMappaCliente> mappaAnalisi = MappaClienti;
    QStringList schedeDaRinumerare;
    ultimoCodiceNuovo_.clear();
    IBTransaction *t1 = TabX()->IBTransaction1;
    occupato_ = true;
    struct Libera {
        bool &b;
        ~Libera() { b = false; }
    } libera{occupato_};
    QString errore;
    try {
        riavviaTransazioneUfficiale();
        GuardiaScrittura ufficiale(t1), riferimento(TransactionRif);
        if (!MappaClienti.empty())
            SincronizzaClienti(testoFase());
        if (TotaleRecordAgenda > 0)
            SincronizzaAppuntamenti(testoFase(), schedeDaRinumerare);
        for (const Linea &l : kLinee) {
            const std::vector<qint32> &ids = contenitore(QString::fromLatin1(l.testata));
            if (!ids.empty())
                SincronizzaDocumenti(QString::fromLatin1(l.testata), QString::fromLatin1(l.righe), ids, testoFase(),
                                     QString::fromLatin1(l.generatore));
        }
        // the main archive first: should the reference's commit fail, its log
        // rows stay pending and the next analysis shows them again
        ufficiale.Conferma();
        riferimento.Conferma();
    } catch (const IBError &e) {
        errore = e.Messaggio();
    } catch (const std::exception &e) {
        errore = QString::fromUtf8(e.what());
    }
    if (!errore.isNull()) {
        MappaClienti = mappaAnalisi;
        MessageDlg(errore, TipoMsg::Error, mbOK, this);
        return;
    }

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
    ButtonSincronizza->setEnabled(false);
    MessageDlg(QStringLiteral("Sincronizzazione completata"), TipoMsg::Information, mbOK, this);
}

void TSincroDatiForm::SincronizzaClienti(const QString &fase)
{
    const QString titolo = QStringLiteral("Sincronizzazione e/o mappatura CLIENTI");
    Log(fase);
    Log(titolo);
    Avanzamento avanzamento(this, titolo, fase);
    TTabXForm *t = TabX();

    // Only the columns the reference has: a column it lacks (an older schema,
    // a column added here later) keeps the main archive's value.
    const QStringList rif = colonne(DatabaseRif, TransactionRif, QStringLiteral("CLIENTI"));
    QStringList scritte;
    for (const QString &c : colonne(t->IBDatabase1, t->IBTransaction1, QStringLiteral("CLIENTI")))
        if (rif.contains(c))
            scritte << c;
    IBQuery scrivi(nullptr, t->IBDatabase1, t->IBTransaction1);
    scrivi.SQL = istruzioneInserimento(QStringLiteral("UPDATE OR INSERT INTO CLIENTI"), scritte);
    Istruzione(scrivi, [&] { scrivi.Prepare(); });

    QHash<QString, int> primo;
    QStringList codici;
    for (int i = 0; i < int(MappaClienti.size()); ++i)
        if (!primo.contains(MappaClienti[size_t(i)].CodiceRif)) {
            primo.insert(MappaClienti[size_t(i)].CodiceRif, i);
            codici << MappaClienti[size_t(i)].CodiceRif;
        }
    std::sort(codici.begin(), codici.end());

    IBQuery q(nullptr, DatabaseRif, TransactionRif);
    q.SQL = {QStringLiteral("SELECT *"), QStringLiteral("FROM CLIENTI"), "WHERE CODICE IN " + elencoParametri(kLotto),
             QStringLiteral("ORDER BY CODICE")};
    avanzamento.Inizia(codici.size());
    const bool dettagli = CheckEsponiLogClienti->isChecked();
    int integrati = 0;
    qint64 n = 0;
    std::vector<int> sorgente;
    for (qsizetype i = 0; i < codici.size(); i += kLotto) {
        legaLotto(q, codici, size_t(i));
        Istruzione(q, [&] { q.Open(); });
        if (sorgente.empty())
            for (const QString &c : scritte)
                sorgente.push_back(q.IndiceCampo(c));
        for (; !q.Eof(); q.Next()) {
            avanzamento(++n);
            const QString codice = q.FieldByName(QStringLiteral("CODICE")).AsString();
            const auto trovato = primo.constFind(codice);
            if (trovato == primo.constEnd())
                continue;
            TMappaCliente &voce = MappaClienti[size_t(*trovato)];
            if (voce.Nuovo)
                voce.CodiceUff = nuovoCodiceCliente();
            if (!voce.Nuovo && !voce.Modificato)
                continue;
            Istruzione(scrivi, [&] {
                for (int c = 0; c < scritte.size(); ++c) {
                    const QString &nome = scritte[c];
                    if (nome == QLatin1String("CODICE"))
                        scrivi.SetParam(nome, voce.CodiceUff);
                    else if (nome == QLatin1String("DATAORACREAZIONE") || nome == QLatin1String("DATAORAULTIMAMODIFICA"))
                        scrivi.SetParam(nome, QVariant());
                    else
                        lega(scrivi, nome, q, sorgente[size_t(c)]);
                }
                scrivi.ExecSQL();
            });
            ++integrati;
            if (dettagli)
                Log((voce.Nuovo ? "Inserito il cliente " : "Modificato il cliente ") + codice + " (" +
                    q.FieldByName(QStringLiteral("RAGSOC")).AsString() + ")");
        }
        q.Close();
    }
    if (integrati > 0)
        Log(QStringLiteral("Totale clienti integrati: %1").arg(integrati));
    Log(QString());
}

void TSincroDatiForm::preparaTraduzione()
{
    traduzione_.clear();
    for (const TMappaCliente &voce : MappaClienti)
        if (!traduzione_.contains(voce.CodiceRif))
            traduzione_.insert(voce.CodiceRif, voce.CodiceUff);
}

QVariant TSincroDatiForm::codiceUfficiale(const IBField &codiceRif, bool &tradotto) const
{
    tradotto = true;
    if (vuoto(codiceRif))
        return QVariant();
    const auto voce = traduzione_.constFind(codiceRif.AsString());
    if (voce != traduzione_.constEnd())
        return *voce;
    tradotto = false;
    return QVariant();
}

// The appointments' synchronisation under way: the log of the reference
// archive, the statements on the main one and the log row being applied.
struct TSincroDatiForm::SincroAgenda {
    SincroAgenda(IBQuery &log, IBDatabase *db, IBTransaction *tr, const QStringList &colonneRighe,
                 const QStringList &colonneSchede);
    // The log's fields, once the statements are prepared.
    void leggiCampi();

    IBQuery &log;
    const QStringList colonneRighe, colonneSchede;
    QStringList modificate; // the columns a change writes
    IBQuery scheda, riga, nuovaScheda, inserisci, modifica, elimina, generatore;
    // each column's field in the log
    std::vector<int> daSchede, daRighe, daModifica;
    IBField fId{nullptr, -1}, fOperazione{nullptr, -1}, fData{nullptr, -1}, fProfessionista{nullptr, -1},
        fVecchiaOra{nullptr, -1}, fVecchiaStanza{nullptr, -1}, fNuovaOra{nullptr, -1}, fNuovaStanza{nullptr, -1},
        fCliente{nullptr, -1};
    bool dettagli = false;
    int eseguite = 0;
    // the row under way, as the messages name it
    QString professionista, data, chiaveVecchia, chiaveNuova;
    QVariant idScheda;
};

TSincroDatiForm::SincroAgenda::SincroAgenda(IBQuery &log, IBDatabase *db, IBTransaction *tr,
                                            const QStringList &colonneRighe, const QStringList &colonneSchede)
    : log(log), colonneRighe(colonneRighe), colonneSchede(colonneSchede), scheda(nullptr, db, tr), riga(nullptr, db, tr),
      nuovaScheda(nullptr, db, tr), inserisci(nullptr, db, tr), modifica(nullptr, db, tr), elimina(nullptr, db, tr),
      generatore(nullptr, db, tr)
{
    auto indiceLog = [&](const QString &nome) { return log.IndiceCampo(nome); };
    scheda.SQL = {QStringLiteral("SELECT ID"), QStringLiteral("FROM AGETEST"), QStringLiteral("WHERE"),
                  QStringLiteral("(DATA=:DATA)"), QStringLiteral("AND(CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)")};
    riga.SQL = {QStringLiteral("SELECT IDSCHEDA,ORA,CODICESTANZA"), QStringLiteral("FROM AGERIG"), QStringLiteral("WHERE"),
                QStringLiteral("(IDSCHEDA=:IDSCHEDA)"), QStringLiteral("AND(ORA=:ORA)"),
                QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")};
    nuovaScheda.SQL = istruzioneInserimento(QStringLiteral("INSERT INTO AGETEST"), colonneSchede);
    inserisci.SQL = istruzioneInserimento(QStringLiteral("INSERT INTO AGERIG"), colonneRighe);
    // a change writes the columns the log carries: one it lacks keeps its value
    for (const QString &c : colonneRighe)
        if (c != QLatin1String("IDSCHEDA") && indiceLog("NEW_" + c) >= 0)
            modificate << c;
    modifica.SQL = {QStringLiteral("UPDATE AGERIG SET")};
    for (int i = 0; i < modificate.size(); ++i) {
        if (i > 0)
            modifica.SQL << QStringLiteral(",");
        modifica.SQL << modificate[i] + "=:" + modificate[i];
    }
    modifica.SQL << QStringLiteral("WHERE") << QStringLiteral("(IDSCHEDA=:RIF_IDSCHEDA)") << QStringLiteral("AND(ORA=:RIF_ORA)")
                 << QStringLiteral("AND(CODICESTANZA=:RIF_CODICESTANZA)");
    elimina.SQL = {QStringLiteral("DELETE FROM AGERIG"), QStringLiteral("WHERE"), QStringLiteral("(IDSCHEDA=:IDSCHEDA)"),
                   QStringLiteral("AND(ORA=:ORA)"), QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")};
    generatore.SQL = {QStringLiteral("SELECT GEN_ID(IDAGETESTCOUNTER,1) FROM RDB$DATABASE")};
}

void TSincroDatiForm::SincroAgenda::leggiCampi()
{
    auto indiceLog = [&](const QString &nome) { return log.IndiceCampo(nome); };
    for (const QString &c : colonneSchede)
        daSchede.push_back(indiceLog(c));
    for (const QString &c : colonneRighe)
        daRighe.push_back(indiceLog("NEW_" + c));
    for (const QString &c : modificate)
        daModifica.push_back(indiceLog("NEW_" + c));

    fId = log.FieldByName(QStringLiteral("ID"));
    fOperazione = log.FieldByName(QStringLiteral("OPERAZIONE"));
    fData = log.FieldByName(QStringLiteral("DATA"));
    fProfessionista = log.FieldByName(QStringLiteral("CODICEPROFESSIONISTA"));
    fVecchiaOra = log.FieldByName(QStringLiteral("OLD_ORA"));
    fVecchiaStanza = log.FieldByName(QStringLiteral("OLD_CODICESTANZA"));
    fNuovaOra = log.FieldByName(QStringLiteral("NEW_ORA"));
    fNuovaStanza = log.FieldByName(QStringLiteral("NEW_CODICESTANZA"));
    fCliente = log.FieldByName(QStringLiteral("NEW_CODICECLIENTE"));
}

void TSincroDatiForm::SincronizzaAppuntamenti(const QString &fase, QStringList &schedeDaRinumerare)
{
    const QString titolo = QStringLiteral("Sincronizzazione AGERIG");
    Log(fase);
    Log(titolo);
    Avanzamento avanzamento(this, titolo, fase);
    preparaTraduzione();
    TTabXForm *t = TabX();
    IBDatabase *db = t->IBDatabase1;
    IBTransaction *tr = t->IBTransaction1;

    IBQuery log(nullptr, DatabaseRif, TransactionRif);
    log.SQL = {QStringLiteral("SELECT *"), QStringLiteral("FROM LOGAGENDA"), QStringLiteral("WHERE (DATAORA>=:MOMENTO)"),
               QStringLiteral("AND(COALESCE(ELABORATO,0)=0)"), QStringLiteral("ORDER BY DATAORA,ID")};
    log.SetParam(QStringLiteral("MOMENTO"), MomentoRif());
    Istruzione(log, [&] { log.Open(); });
    const int totale = log.RecordCount();
    log.First();

    const QStringList colonneRighe = colonne(db, tr, QStringLiteral("AGERIG"));
    const QStringList colonneSchede = colonne(db, tr, QStringLiteral("AGETEST"));
    SincroAgenda a(log, db, tr, colonneRighe, colonneSchede);
    IBQuery marca(nullptr, DatabaseRif, TransactionRif);
    marca.SQL = {QStringLiteral("UPDATE LOGAGENDA SET"), QStringLiteral("ELABORATO=1"), QStringLiteral("WHERE ID=:ID")};
    for (IBQuery *p : {&a.scheda, &a.riga, &a.nuovaScheda, &a.inserisci, &a.modifica, &a.elimina, &marca, &a.generatore})
        Istruzione(*p, [p] { p->Prepare(); });
    a.leggiCampi();

    avanzamento.Inizia(totale);
    a.dettagli = CheckEsponiLogAgenda->isChecked();
    qint64 n = 0;
    for (; !log.Eof(); log.Next()) {
        avanzamento(++n);
        const QString operazione = a.fOperazione.AsString();
        a.professionista = a.fProfessionista.AsString();
        a.data = a.fData.AsString();
        a.chiaveVecchia = ", ore " + a.fVecchiaOra.AsString() + ", stanza " + a.fVecchiaStanza.AsString();
        a.chiaveNuova = ", ore " + a.fNuovaOra.AsString() + ", stanza " + a.fNuovaStanza.AsString();
        a.idScheda = cercaScheda(a);
        bool anomalia = false;
        if (operazione == QLatin1String("ELIMINA"))
            anomalia = !eliminaAppuntamento(a);
        else if (operazione == QLatin1String("NUOVO"))
            anomalia = !inserisciAppuntamento(a, schedeDaRinumerare);
        else if (operazione == QLatin1String("MODIFICA"))
            anomalia = !modificaAppuntamento(a);
        if (!anomalia)
            Istruzione(marca, [&] {
                marca.SetParam(QStringLiteral("ID"), a.fId.Value());
                marca.ExecSQL();
            });
    }
    Log(QStringLiteral("Totale record agenda inseriti/modificati/eliminati: %1").arg(a.eseguite));
    Log(kNotaAgenda);
    Log(QString());
}

// The log row's sheet in the main archive: empty when there is none.
QVariant TSincroDatiForm::cercaScheda(SincroAgenda &a)
{
    QVariant id;
    Istruzione(a.scheda, [&] {
        a.scheda.SetParam(QStringLiteral("DATA"), a.fData.Value());
        a.scheda.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), a.fProfessionista.Value());
        a.scheda.Open();
        if (!a.scheda.Eof())
            id = a.scheda.Fields(0).Value();
        a.scheda.Close();
    });
    return id;
}

bool TSincroDatiForm::esisteRiga(SincroAgenda &a, const IBField &ora, const IBField &stanza)
{
    bool esiste = false;
    Istruzione(a.riga, [&] {
        a.riga.SetParam(QStringLiteral("IDSCHEDA"), a.idScheda);
        a.riga.SetParam(QStringLiteral("ORA"), ora.Value());
        a.riga.SetParam(QStringLiteral("CODICESTANZA"), stanza.Value());
        a.riga.Open();
        esiste = !a.riga.Eof();
        a.riga.Close();
    });
    return esiste;
}

// The sheet and the old row a removal or a change applies to; false, logged
// as an anomaly, when either is missing.
bool TSincroDatiForm::rigaDaIntegrare(SincroAgenda &a, const QString &operazione, const QString &scopo)
{
    if (!a.idScheda.isValid()) {
        Log("Anomalia: non trovata la scheda del professionista " + a.professionista + " del " + a.data +
            " dove integrare " + operazione);
        return false;
    }
    if (!esisteRiga(a, a.fVecchiaOra, a.fVecchiaStanza)) {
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
    Istruzione(a.elimina, [&] {
        a.elimina.SetParam(QStringLiteral("IDSCHEDA"), a.idScheda);
        a.elimina.SetParam(QStringLiteral("ORA"), a.fVecchiaOra.Value());
        a.elimina.SetParam(QStringLiteral("CODICESTANZA"), a.fVecchiaStanza.Value());
        a.elimina.ExecSQL();
    });
    ++a.eseguite;
    if (a.dettagli)
        Log("Eliminato il record dalla griglia oraria di " + a.professionista + ", data " + a.data + a.chiaveVecchia);
    return true;
}

// A row added to the time grid, its sheet made first when missing; false,
// logged, for an anomaly.
bool TSincroDatiForm::inserisciAppuntamento(SincroAgenda &a, QStringList &schedeDaRinumerare)
{
    if (!a.idScheda.isValid()) {
        Istruzione(a.generatore, [&] {
            a.generatore.Open();
            a.idScheda = a.generatore.Fields(0).Value();
            a.generatore.Close();
        });
        Istruzione(a.nuovaScheda, [&] {
            for (int c = 0; c < a.colonneSchede.size(); ++c) {
                const QString &nome = a.colonneSchede[c];
                if (nome == QLatin1String("ID"))
                    a.nuovaScheda.SetParam(nome, a.idScheda);
                else if (nome == QLatin1String("DATAORACREAZIONE"))
                    a.nuovaScheda.SetParam(nome, QVariant());
                else
                    lega(a.nuovaScheda, nome, a.log, a.daSchede[size_t(c)]);
            }
            a.nuovaScheda.ExecSQL();
        });
    }
    if (esisteRiga(a, a.fNuovaOra, a.fNuovaStanza)) {
        Log("Anomalia: è già presente il record nella griglia oraria di " + a.professionista + ", data " + a.data +
            a.chiaveNuova + " da inserire");
        return false;
    }
    bool tradotto = true;
    const QVariant cliente = codiceUfficiale(a.fCliente, tradotto);
    if (!tradotto)
        Log("Impossibile assegnare correttamente il codice cliente al record nella griglia oraria di " +
            a.professionista + ", data " + a.data + a.chiaveNuova);
    Istruzione(a.inserisci, [&] {
        for (int c = 0; c < a.colonneRighe.size(); ++c) {
            const QString &nome = a.colonneRighe[c];
            if (nome == QLatin1String("IDSCHEDA"))
                a.inserisci.SetParam(nome, a.idScheda);
            else if (nome == QLatin1String("CODICECLIENTE"))
                a.inserisci.SetParam(nome, cliente);
            else
                lega(a.inserisci, nome, a.log, a.daRighe[size_t(c)]);
        }
        a.inserisci.ExecSQL();
    });
    ++a.eseguite;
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
    const QVariant cliente = codiceUfficiale(a.fCliente, tradotto);
    if (!tradotto)
        Log("Impossibile assegnare correttamente il codice cliente al record della griglia oraria di " +
            a.professionista + ", data " + a.data + a.chiaveVecchia);
    Istruzione(a.modifica, [&] {
        for (int c = 0; c < a.modificate.size(); ++c) {
            const QString &nome = a.modificate[c];
            if (nome == QLatin1String("CODICECLIENTE"))
                a.modifica.SetParam(nome, cliente);
            else
                lega(a.modifica, nome, a.log, a.daModifica[size_t(c)]);
        }
        a.modifica.SetParam(QStringLiteral("RIF_IDSCHEDA"), a.idScheda);
        a.modifica.SetParam(QStringLiteral("RIF_ORA"), a.fVecchiaOra.Value());
        a.modifica.SetParam(QStringLiteral("RIF_CODICESTANZA"), a.fVecchiaStanza.Value());
        a.modifica.ExecSQL();
    });
    ++a.eseguite;
    if (a.dettagli)
        Log("Modificato record nella griglia oraria di " + a.professionista + " il " + a.data + a.chiaveVecchia);
    return true;
}

void TSincroDatiForm::SincronizzaDocumenti(const QString &tabella, const QString &righe,
                                           const std::vector<qint32> &ids, const QString &fase,
                                           const QString &generatore)
{
    const QString titolo = "Sincronizzazione " + tabella;
    Log(fase);
    Log(titolo);
    Avanzamento avanzamento(this, titolo, fase);
    preparaTraduzione();
    TTabXForm *t = TabX();
    IBDatabase *db = t->IBDatabase1;
    IBTransaction *tr = t->IBTransaction1;

    const QStringList colonneTestata = colonne(db, tr, tabella);
    const QStringList colonneRighe = colonne(db, tr, righe);
    IBQuery testata(nullptr, db, tr);
    testata.SQL = istruzioneInserimento("INSERT INTO " + tabella, colonneTestata);
    IBQuery riga(nullptr, db, tr);
    riga.SQL = istruzioneInserimento("INSERT INTO " + righe, colonneRighe);
    IBQuery nuovoId(nullptr, db, tr);
    nuovoId.SQL = {"SELECT GEN_ID(" + generatore + ",1) FROM RDB$DATABASE"};
    IBQuery righeRif(nullptr, DatabaseRif, TransactionRif);
    righeRif.SQL = {QStringLiteral("SELECT *"), "FROM " + righe, QStringLiteral("WHERE IDFATTURA=:IDFATTURA"),
                    QStringLiteral("ORDER BY NRIGA")};
    for (IBQuery *p : {&testata, &riga, &nuovoId, &righeRif})
        Istruzione(*p, [p] { p->Prepare(); });

    IBQuery q(nullptr, DatabaseRif, TransactionRif);
    q.SQL = {QStringLiteral("SELECT *"), "FROM " + tabella, "WHERE ID IN " + elencoParametri(kLotto),
             QStringLiteral("ORDER BY DATAFATTURA,NFATTURA")};
    avanzamento.Inizia(qint64(ids.size()));
    const bool dettagli = CheckEsponiLogFatture->isChecked();
    int aggiunti = 0;
    qint64 n = 0;
    std::vector<int> daTestata, daRighe;
    // the ID list is in date and number order: batches read in turn keep it
    for (size_t i = 0; i < ids.size(); i += kLotto) {
        legaLotto(q, ids, i);
        Istruzione(q, [&] { q.Open(); });
        if (daTestata.empty())
            for (const QString &c : colonneTestata)
                daTestata.push_back(q.IndiceCampo(c));
        for (; !q.Eof(); q.Next()) {
            avanzamento(++n);
            const QString numero = q.FieldByName(QStringLiteral("NFATTURA")).AsString();
            const QString data = q.FieldByName(QStringLiteral("DATAFATTURA")).AsString();
            QVariant id;
            Istruzione(nuovoId, [&] {
                nuovoId.Open();
                id = nuovoId.Fields(0).Value();
                nuovoId.Close();
            });
            bool tradotto = true;
            const QVariant cliente = codiceUfficiale(q.FieldByName(QStringLiteral("CODICECLIENTE")), tradotto);
            if (!tradotto)
                Log("Impossibile assegnare correttamente il codice cliente al documento n° " + numero + " del " + data +
                    ", linea " + tabella);
            Istruzione(testata, [&] {
                for (int c = 0; c < colonneTestata.size(); ++c) {
                    const QString &nome = colonneTestata[c];
                    if (nome == QLatin1String("ID"))
                        testata.SetParam(nome, id);
                    else if (nome == QLatin1String("CODICECLIENTE"))
                        testata.SetParam(nome, cliente);
                    else if (nome == QLatin1String("DATAORACREAZIONE"))
                        testata.SetParam(nome, QVariant());
                    else
                        lega(testata, nome, q, daTestata[size_t(c)]);
                }
                testata.ExecSQL();
            });
            righeRif.SetParam(QStringLiteral("IDFATTURA"), q.FieldByName(QStringLiteral("ID")).Value());
            Istruzione(righeRif, [&] { righeRif.Open(); });
            if (daRighe.empty())
                for (const QString &c : colonneRighe)
                    daRighe.push_back(righeRif.IndiceCampo(c));
            for (; !righeRif.Eof(); righeRif.Next())
                Istruzione(riga, [&] {
                    for (int c = 0; c < colonneRighe.size(); ++c) {
                        const QString &nome = colonneRighe[c];
                        if (nome == QLatin1String("IDFATTURA"))
                            riga.SetParam(nome, id);
                        else
                            lega(riga, nome, righeRif, daRighe[size_t(c)]);
                    }
                    riga.ExecSQL();
                });
            righeRif.Close();
            ++aggiunti;
            if (dettagli)
                Log("Inserito documento linea " + tabella + " n° " + numero + " del " + data);
        }
        q.Close();
    }
    Log(QStringLiteral("Totale documenti aggiunti linea %1: %2").arg(tabella).arg(aggiunti));
    Log(QString());
}

void AvviaSincroDatiForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TSincroDatiForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
