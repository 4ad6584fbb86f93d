/*
 * Runs the window that prints appointments, either one professional's over a day or a range (mode
 * 1) or one day for the professionals named in the settings (mode 2). Each print button first
 * calls ControlliPreStampa, which validates the input, looks for data and, in mode 2, leaves the
 * professionals' codes in members. Then StampaModo1 or StampaModo2 creates two work tables, fills
 * them, hands them to the report and drops them, with their names kept in TabellaTestate and
 * TabellaRighe. The lookups and the work on the tables share Transazione2, which is restarted
 * before each step. The visibility choices are read from the settings on opening and written back
 * on closing.
 */
#include "agenda/StApp1Form.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "agenda/AgendaForm.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/StampaAppuntamenti.h"
#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/TabelleStampa.h"
#include "foundation/Utilita.h"
#include "patients/DataModuleClienti.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

const QString NessunDato = QStringLiteral("Nessun dato da stampare");
const QString ErroreRiversamento =
    QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa");

// The report projects, by the name under which the window registers them.
constexpr ChiaveContesto ProgettoModo1 = ChiaveContesto::StAppPrLST;
// Takes the place of ProgettoModo1 when the AppNum setting is on; progettoModo1 makes the choice.
constexpr ChiaveContesto ProgettoModo1Numerato = ChiaveContesto::StApp1PrLST;
constexpr ChiaveContesto ProgettoModo2 = ChiaveContesto::StApp1GioLST;

void errore(const QString &testo) { MessageDlg(testo, TipoMsg::Error, mbOK); }

// A statement that failed (its text is in "Errore.sql"): the message, and false.
bool fallita(const QString &messaggio)
{
    errore(messaggio);
    return false;
}

} // namespace

// The order counts: Transazione2 comes first because the handlers' lookups use it, the widgets
// exist before their signals are connected, and Inizializzazione runs after both because it sets
// values on nearly every group of widgets.
TStApp1Form::TStApp1Form(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("StApp1Form"));

    Transazione2 = new TransazionePropria(this, TabX()->IBDatabase1());
    Transazione2->setObjectName(QStringLiteral("Transazione2"));
    // Concurrency makes every read see the data as it stood when the transaction began. NoWait
    // makes a lock conflict fail at once instead of holding up the window.
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};

    auto *v = new QVBoxLayout(this);
    RadioModoStampa = new TGruppoScelta(
        QStringLiteral(" Modalità stampa "),
        {QStringLiteral("Stampa app. di un professionista mod. 1"), QStringLiteral("Stampa giornata mod. 2")}, this);
    RadioModoStampa->setObjectName(QStringLiteral("RadioModoStampa"));
    v->addWidget(RadioModoStampa);

    auto *g = new QGridLayout;
    v->addLayout(g);
    RadioSingolaGiornata = new QRadioButton(QStringLiteral("Singola giornata"), this);
    RadioSingolaGiornata->setObjectName(QStringLiteral("RadioSingolaGiornata"));
    RadioSingolaGiornata->setChecked(true);
    RadioPiuGiornate = new QRadioButton(QStringLiteral("Più giornate"), this);
    RadioPiuGiornate->setObjectName(QStringLiteral("RadioPiuGiornate"));
    g->addWidget(RadioSingolaGiornata, 0, 0);
    g->addWidget(RadioPiuGiornate, 0, 1);
    EditDataIniziale = new TSelettoreData(this, QStringLiteral("EditDataIniziale"));
    ButtonDataIniziale =
        PulsanteDidascalia(this, QStringLiteral("ButtonDataIniziale"), QStringLiteral("Data"), EditDataIniziale);
    EditDataFinale = new TSelettoreData(this, QStringLiteral("EditDataFinale"));
    ButtonDataFinale =
        PulsanteDidascalia(this, QStringLiteral("ButtonDataFinale"), QStringLiteral("Data finale"), EditDataFinale);
    g->addWidget(ButtonDataIniziale, 1, 0);
    g->addWidget(EditDataIniziale, 2, 0);
    g->addWidget(ButtonDataFinale, 1, 1);
    g->addWidget(EditDataFinale, 2, 1);
    // the range only when the opener shows it
    for (QWidget *w :
         std::initializer_list<QWidget *>{RadioSingolaGiornata, RadioPiuGiornate, ButtonDataFinale, EditDataFinale})
        w->hide();
    // Matches the single-day button checked above. The toggled handler that later keeps the two in
    // step runs only on a change, so the starting state is set by hand.
    ButtonDataFinale->setEnabled(false);
    EditDataFinale->setEnabled(false);

    ButtonProfessionista = Pulsante(this, QStringLiteral("ButtonProfessionista"), QStringLiteral("&Professionista"));
    EditProfessionista = Campo(this, QStringLiteral("EditProfessionista"), 10);
    StaticDescrizione = Etichetta(this, QStringLiteral("StaticDescrizione"), QString());
    StaticDescrizione->setFrameShape(QFrame::StyledPanel);
    StaticDescrizione->setMinimumWidth(200);
    g->addWidget(ButtonProfessionista, 3, 0);
    g->addWidget(EditProfessionista, 3, 1);
    g->addWidget(StaticDescrizione, 4, 0, 1, 2);

    auto *scelte = new QHBoxLayout;
    v->addLayout(scelte);
    const QStringList visibilita{QStringLiteral("Non visibile"), QStringLiteral("Visibile")};
    RadioGroupTelefono = new TGruppoScelta(QStringLiteral(" Tel. "), visibilita, this);
    RadioGroupTelefono->setObjectName(QStringLiteral("RadioGroupTelefono"));
    RadioGroupNote = new TGruppoScelta(QStringLiteral(" Note "), visibilita, this);
    RadioGroupNote->setObjectName(QStringLiteral("RadioGroupNote"));
    RadioGroupNote1 = new TGruppoScelta(QStringLiteral(" Note1 "), visibilita, this);
    RadioGroupNote1->setObjectName(QStringLiteral("RadioGroupNote1"));
    scelte->addWidget(RadioGroupTelefono);
    scelte->addWidget(RadioGroupNote);
    scelte->addWidget(RadioGroupNote1);

    auto *pulsanti = new QHBoxLayout;
    v->addLayout(pulsanti);
    ButtonStampa = Pulsante(this, QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonVisualizza = Pulsante(this, QStringLiteral("ButtonVisualizza"), QStringLiteral("&Visualizza"));
    ButtonEditaReport = Pulsante(this, QStringLiteral("ButtonEditaReport"), QStringLiteral("&Edita report"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    for (QPushButton *b : {ButtonStampa, ButtonVisualizza, ButtonEditaReport, ButtonChiudi})
        pulsanti->addWidget(b);

    TimerProfessionista = TimerDigitazione(this, QStringLiteral("TimerProfessionista"));
    // Lets eventFilter see the field lose focus, which is when an unknown code is refused.
    EditProfessionista->installEventFilter(this);

    Collega(RadioModoStampa, &TGruppoScelta::Cambiato, this, &TStApp1Form::RadioModoStampaClick);
    Collega(RadioPiuGiornate, &QRadioButton::toggled, this, [this](bool piu) {
        ButtonDataFinale->setEnabled(piu);
        EditDataFinale->setEnabled(piu);
    });
    // Each keystroke removes the old description and restarts the timer, so the database is asked
    // after a pause in typing and not for every character. textEdited is not emitted by setText or
    // clear, so code that changes the field must update the description itself.
    Collega(EditProfessionista, &QLineEdit::textEdited, this, [this] {
        StaticDescrizione->clear();
        TimerProfessionista->start();
    });
    // An unknown code gets no message here, as it may still be half typed; the warning waits until
    // the field loses focus.
    Collega(TimerProfessionista, &QTimer::timeout, this, [this] {
        QString descrizione;
        if (DecodificaProfessionista(EditProfessionista->text(), descrizione))
            StaticDescrizione->setText(descrizione);
    });
    Collega(ButtonProfessionista, &QPushButton::clicked, this, &TStApp1Form::ButtonProfessionistaClick);
    Collega(ButtonStampa, &QPushButton::clicked, this, &TStApp1Form::ButtonStampaClick);
    Collega(ButtonVisualizza, &QPushButton::clicked, this, &TStApp1Form::ButtonVisualizzaClick);
    Collega(ButtonEditaReport, &QPushButton::clicked, this, &TStApp1Form::ButtonEditaReportClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });

    Inizializzazione();
    FinestraFissa(this, true);
}

TStApp1Form::~TStApp1Form() = default;

// Without a data module there is no stored situation to read, and 0 is returned.
int TStApp1Form::SituazioneForm() const { return DataModule() ? DataModule()->Situazioni().FormStApp1 : 0; }

void TStApp1Form::Inizializzazione()
{
    AperturaAutonoma = false;
    ImpostaTitolo(QStringLiteral("Stampa appuntamenti"));
    TTabXForm *t = TabX();
    const QString bin = ConSeparatore(t->GetV(ChiaveContesto::BinDir));
    const QString utente = QString::number(t->GetNumUser());
    // All three projects are registered whatever the mode, because the mode and the AppNum setting
    // are looked at only when a print starts. chiamaLibreria later gets the path back by the same
    // key.
    const std::pair<ChiaveContesto, const char *> progetti[] = {{ProgettoModo1, "Report/StAppPr.LST"},
                                                                {ProgettoModo1Numerato, "Report/StApp1Pr.LST"},
                                                                {ProgettoModo2, "Report/StApp1Gio.LST"}};
    for (const auto &[nome, file] : progetti)
        t->Inserisci(QStringLiteral("LST"), nome, QString(), bin + QString::fromLatin1(file), QString(), QString(),
                     QString(), QString(), utente);
    EditDataIniziale->setDate(QDate::currentDate());
    EditDataFinale->setDate(QDate::currentDate());
    // With this setting the phone text comes from DecodificaTelefonoNote, set up in
    // PopolaTabelleStampaModo1, so the title changes to match.
    if (Impostazione::Attiva(t, Chiave::TelefonoDecodificato))
        RadioGroupTelefono->setTitle(QStringLiteral(" Tel.-Info "));
    RadioGroupNote1->setVisible(Impostazione::Attiva(t, Chiave::AbilitaNote1));
    // Index 1 is "Visibile" and 0 is "Non visibile", in the order of the list given to the groups;
    // telefono(), note() and note1() read them back the same way.
    RadioGroupTelefono->SetItemIndex(Impostazione::Attiva(t, Chiave::StApp1Tel) ? 1 : 0);
    RadioGroupNote->SetItemIndex(Impostazione::Attiva(t, Chiave::StApp1Note) ? 1 : 0);
    RadioGroupNote1->SetItemIndex(Impostazione::Attiva(t, Chiave::StApp1Note1) ? 1 : 0);
    CaricaPosizione();
}

bool TStApp1Form::piuGiornate() const { return RadioPiuGiornate->isChecked(); }
bool TStApp1Form::telefono() const { return RadioGroupTelefono->ItemIndex() == 1; }
bool TStApp1Form::note() const { return RadioGroupNote->ItemIndex() == 1; }
bool TStApp1Form::note1() const { return RadioGroupNote1->ItemIndex() == 1; }

// No value means a single day. The radio button decides, not the field: with 3 May and 5 May in
// the two fields and "Singola giornata" checked, the result is empty and the 5th is ignored.
std::optional<QDate> TStApp1Form::fineStampa() const
{
    return piuGiornate() ? std::optional<QDate>(EditDataFinale->date()) : std::nullopt;
}

// Used for printing and for the cleaning after an edit, so both refer to the same project.
ChiaveContesto TStApp1Form::progettoModo1() const
{
    return Impostazione::Attiva(TabX(), Chiave::AppNum) ? ProgettoModo1Numerato : ProgettoModo1;
}

// A concurrency transaction does not see what others commit after it began, so it is restarted
// before each lookup, check or write.
void TStApp1Form::riavvia() { RiavviaTransazione(Transazione2); }

// ---------------------------------------------------------------- professional

bool TStApp1Form::DecodificaProfessionista(const QString &codice, QString &descrizione)
{
    // An empty code is refused without touching the database. When the code is unknown,
    // descrizione keeps its previous content, so callers must go by the result.
    if (codice.isEmpty())
        return false;
    // Ends whatever Transazione2 was doing, so this must not be called in the middle of other work
    // on that transaction.
    riavvia();
    const auto d = DescrizioneProfiloAgenda(TabX()->IBDatabase1(), Transazione2, ApostrofoInAcuto(codice));
    if (d)
        descrizione = *d;
    return d.has_value();
}

bool TStApp1Form::eventFilter(QObject *o, QEvent *e)
{
    // An empty field may be left without a warning; ControlliPreStampa is where mode 1 demands a
    // code. A disabled field is skipped, since mode 2 does not use it. In every case the event
    // still goes on to the base class.
    if (o == EditProfessionista && e->type() == QEvent::FocusOut && EditProfessionista->isEnabled() &&
        !EditProfessionista->text().isEmpty()) {
        // This is an event filter and not a connected slot, so the lookup is handed to the command
        // wrapper explicitly, in case the database fails.
        EseguiComando(this, [this] {
            QString descrizione;
            if (DecodificaProfessionista(EditProfessionista->text(), descrizione))
                return;
            Avviso(QStringLiteral("Attenzione: impostato professionista inesistente"), this);
            // clear() does not emit textEdited, so the description has to be emptied separately.
            EditProfessionista->clear();
            StaticDescrizione->clear();
            EditProfessionista->setFocus();
        });
    }
    return TFormCuravel::eventFilter(o, e);
}

void TStApp1Form::ButtonProfessionistaClick()
{
    const QString codice = RicercaProfApp(DataModule(), EditProfessionista->text(), true);
    EditProfessionista->setFocus();
    // An empty answer leaves the field and its description as they were. Otherwise the description
    // is looked up at once, because setText does not start the timer; if the code is not found the
    // label is blanked, so the old name does not stay beside the new code.
    if (!codice.isEmpty()) {
        EditProfessionista->setText(codice);
        QString descrizione;
        StaticDescrizione->setText(DecodificaProfessionista(codice, descrizione) ? descrizione : QString());
    }
}

void TStApp1Form::RadioModoStampaClick()
{
    const bool modo1 = RadioModoStampa->ItemIndex() == 0;
    // Mode 2 covers one day and takes its professionals from the settings, so the range and the
    // professional cannot be edited there.
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonDataFinale, EditDataFinale, RadioSingolaGiornata,
                                                       RadioPiuGiornate, ButtonProfessionista, EditProfessionista,
                                                       StaticDescrizione, RadioGroupTelefono, RadioGroupNote1})
        w->setEnabled(modo1);
    // the last day follows the range choice again
    if (modo1) {
        // The loop has just enabled both whatever the range choice is; with "Singola giornata"
        // checked they go back to disabled.
        ButtonDataFinale->setEnabled(piuGiornate());
        EditDataFinale->setEnabled(piuGiornate());
    }
}

// ---------------------------------------------------------------- buttons

void TStApp1Form::stampa(int modo, int genere)
{
    // 0 is the first entry of RadioModoStampa, the print for one professional; genere passes
    // through unchanged to chiamaLibreria.
    if (modo == 0)
        StampaModo1(genere);
    else
        StampaModo2(genere);
}

void TStApp1Form::ButtonStampaClick()
{
    // The checks come before the question, so nobody is asked to confirm a print that has no data
    // or lacks a valid professional.
    if (!ControlliPreStampa())
        return;
    if (!Conferma(QStringLiteral("Avviare la stampa?"), this))
        return;
    stampa(RadioModoStampa->ItemIndex(), Stampa);
}

void TStApp1Form::ButtonVisualizzaClick()
{
    if (!ControlliPreStampa())
        return;
    stampa(RadioModoStampa->ItemIndex(), Anteprima);
}

void TStApp1Form::ButtonEditaReportClick()
{
    if (!ControlliPreStampa())
        return;
    if (!Conferma(QStringLiteral("Editare il report?"), this))
        return;
    // Read once, so that the print and the cleaning below concern the same mode.
    const int modo = RadioModoStampa->ItemIndex();
    stampa(modo, Progettazione);
    // Runs after the report has been edited and is given the path registered for the project just
    // used.
    DataModule()->PuliziaFileTemporaneiStampa(TabX()->GetV(modo == 0 ? progettoModo1() : ProgettoModo2));
}

// ---------------------------------------------------------------- checks

bool TStApp1Form::ControlliPreStampa()
{
    // the last day only when the print spans several (enabled)
    if (!VerificaDate({EditDataIniziale, EditDataFinale}, this))
        return false;
    TTabXForm *t = TabX();
    // The checks below stop at the first problem, show its message and return false, which keeps
    // the buttons from creating any table.
    riavvia();
    bool dati = false;
    if (RadioModoStampa->ItemIndex() == 0) {
        const QString codice = EditProfessionista->text();
        if (!CampoRichiesto(EditProfessionista, QStringLiteral("Selezionare un professionista"), this))
            return false;
        QString descrizione;
        if (!DecodificaProfessionista(codice, descrizione)) {
            Avviso(QStringLiteral("Selezionare un professionista esistente"), this);
            EditProfessionista->clear();
            EditProfessionista->setFocus();
            return false;
        }
        // The lookup of the professional has already used the transaction; the search for data
        // starts on a new one.
        riavvia();
        dati = SchedeDaStampare(t->IBDatabase1(), Transazione2, ApostrofoInAcuto(codice), EditDataIniziale->date(),
                                fineStampa());
    } else {
        // Rebuilt at each check and read later by PopolaTabelleStampaModo2, so a mode 2 print
        // depends on this method having just returned true. A failure halfway leaves the list
        // partial, but then no print follows.
        professionistiGiornata.clear();
        // All five numbered settings must be filled and must name an existing profile. The list
        // keeps their order: setting 1 is at index 0, setting 5 at index 4.
        for (int n = 1; n <= 5; ++n) {
            const QString codice = Impostazione::Testo(t, Chiave::ProfStApp, {QString::number(n)});
            if (codice.isEmpty()) {
                Avviso(QStringLiteral("Manca il professionista %1 per la stampa giornaliera nelle impostazioni varie")
                           .arg(n),
                       this);
                return false;
            }
            QString descrizione;
            if (!DecodificaProfessionista(codice, descrizione)) {
                Avviso(
                    QStringLiteral("Il professionista %1 per la stampa giornaliera parametrizzato nelle impostazioni "
                                   "varie è inesistente")
                        .arg(n),
                    this);
                return false;
            }
            professionistiGiornata << codice;
        }
        professionistaNote = Impostazione::Testo(t, Chiave::ProfNoteStApp);
        QString descrizione;
        // The professional for the notes is optional: an empty setting passes, while a code that
        // is present must exist.
        if (!professionistaNote.isEmpty() && !DecodificaProfessionista(professionistaNote, descrizione)) {
            Avviso(QStringLiteral("Il professionista note per la stampa giornaliera parametrizzato nelle impostazioni "
                                  "varie è inesistente"),
                   this);
            return false;
        }
        riavvia();
        dati = AppuntamentiDaStampare(t->IBDatabase1(), Transazione2, EditDataIniziale->date(), professionistiGiornata);
    }
    if (!dati) {
        Avviso(NessunDato, this);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- a print

void TStApp1Form::StampaModo1(int genere)
{
    // The chain stops at the first step that fails, whose message has already been shown.
    // EliminaTabelle follows a failed step as well as a successful one, and comes after the report
    // because the report reads the tables.
    if (CreaTabelleStampaModo1() && PopolaTabelleStampaModo1())
        chiamaLibreria(genere, progettoModo1(), QStringLiteral("Stampa appuntamenti professionista"));
    EliminaTabelle();
}

void TStApp1Form::StampaModo2(int genere)
{
    if (CreaTabelleStampaModo2() && PopolaTabelleStampaModo2())
        chiamaLibreria(genere, ProgettoModo2, QStringLiteral("Stampa appuntamenti giornata"));
    EliminaTabelle();
}

bool TStApp1Form::chiamaLibreria(int genere, ChiaveContesto progetto, const QString &titolo)
{
    TRichiestaStampa s(TabX());
    // The context holds the full path, while the request is given the file name alone.
    s.NomeFileReport = QFileInfo(TabX()->GetV(progetto)).fileName();
    s.TitoloStampa = titolo;
    // Translates the window's own kind of print into the request's; whatever is neither print nor
    // preview opens the designer.
    s.Modo = genere == Stampa      ? TRichiestaStampa::Stampa
             : genere == Anteprima ? TRichiestaStampa::Anteprima
                                   : TRichiestaStampa::Progettazione;
    return s.EseguiSuTabelle(TabellaTestate, TabellaRighe);
}

// ---------------------------------------------------------------- tables

static bool creaTabelle(TStApp1Form *f, TransazionePropria *tr, ModoStampaAppuntamenti modo)
{
    TTabXForm *t = f->TabX();
    const QString base = NuoveTabelleStampa(t);
    // The names are stored before anything is created, so EliminaTabelle can find them even after
    // a failure. A base of TMP7 gives TMP7_T for the headings and TMP7_R for the rows.
    f->TabellaTestate = base + "_T";
    f->TabellaRighe = base + "_R";
    RiavviaTransazione(tr);
    // One guard covers both creations: Conferma is reached only when the second has succeeded, and
    // a failure of either goes through Annulla before the message is shown.
    GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
    try {
        CreaTestateStampaAppuntamenti(t->IBDatabase1(), tr, modo, f->TabellaTestate);
    } catch (const IBError &e) {
        // Only a lost server is passed on as an exception; other database errors become a message
        // and false, which stops the print.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        g.Annulla();
        return fallita(
            QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa"));
    }
    // Has a try block of its own so the message can say which of the two tables failed.
    try {
        CreaRigheStampaAppuntamenti(t->IBDatabase1(), tr, modo, f->TabellaRighe);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        g.Annulla();
        return fallita(
            QStringLiteral("Errore interno durante la creazione della tabella di appoggio righe per la stampa"));
    }
    return true;
}

bool TStApp1Form::CreaTabelleStampaModo1()
{
    return creaTabelle(this, Transazione2, ModoStampaAppuntamenti::Professionista);
}

bool TStApp1Form::CreaTabelleStampaModo2() { return creaTabelle(this, Transazione2, ModoStampaAppuntamenti::Giornata); }

bool TStApp1Form::EliminaTabelle()
{
    // Each table has its own restart, guard and message, so trouble with the first does not stop
    // the second from being dropped; the result is false if either fails.
    bool ok = true;
    const std::pair<QString, QString> tabelle[] = {
        {TabellaTestate,
         QStringLiteral("Errore interno durante l'eliminazione della tabella testate di appoggio per la stampa")},
        {TabellaRighe,
         QStringLiteral("Errore interno durante l'eliminazione della tabella righe di appoggio per la stampa")}};
    for (const auto &[tabella, messaggio] : tabelle) {
        // An empty name means that no table was ever assigned, and there is nothing to drop.
        if (tabella.isEmpty())
            continue;
        riavvia();
        IBQuery q(nullptr, TabX()->IBDatabase1(), Transazione2);
        try {
            GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
            EliminaTabellaStampa(q, tabella);
            g.Conferma();
        } catch (const IBError &) {
            // Any IBError ends as a message here, a lost server included, unlike in the creation
            // and filling steps.
            ok = fallita(messaggio);
        }
    }
    // curavel-aree: fine (ends what the second transaction holds when no table was made)
    if (Transazione2->InTransaction())
        Transazione2->Commit();
    // Forgets the names, so a second call finds nothing to drop.
    TabellaTestate.clear();
    TabellaRighe.clear();
    return ok;
}

// ---------------------------------------------------------------- mode 1

bool TStApp1Form::PopolaTabelleStampaModo1()
{
    TTabXForm *t = TabX();
    // Gathers the window's choices and the settings in one structure, so
    // RiversaStampaProfessionista is given plain values and needs no widget.
    StampaProfessionista s;
    // The same conversion is applied in the lookup and in the search for data, so all three use
    // the same code.
    s.professionista = ApostrofoInAcuto(EditProfessionista->text());
    s.inizio = EditDataIniziale->date();
    s.fine = fineStampa();
    s.letteraStanza = Impostazione::Attiva(t, Chiave::AttivaColoriSuSt);
    s.telefono = telefono();
    s.note = note();
    // A hidden group keeps the index read from the settings: with AbilitaNote1 off and a saved 1,
    // note1() is true but the print must leave Note1 out, hence the test on visibility.
    s.note1 = note1() && RadioGroupNote1->isVisible();
    // Set only when the setting is on. The function captures the data module pointer and not the
    // window, and turns a client's code into the phone text.
    if (Impostazione::Attiva(t, Chiave::TelefonoDecodificato))
        s.telefonoDecodificato = [dm = DataModule()](const QString &cliente) {
            QString tel;
            Clienti(dm).DecodificaTelefonoNote(cliente, tel);
            return tel;
        };
    s.appuntamentiNumerati = Impostazione::Attiva(t, Chiave::AppNum);
    // Cut to 64 characters: a name of 70 loses its last six.
    s.ditta = Impostazione::Testo(t, Chiave::RagSocDitta).left(64);

    riavvia();
    try {
        // Declared inside the try, so on an error the guard has already gone out of scope,
        // unconfirmed, when the handler shows its message.
        GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
        RiversaStampaProfessionista(t->IBDatabase1(), Transazione2, {TabellaTestate, TabellaRighe}, s);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        return fallita(ErroreRiversamento);
    }
}

// ---------------------------------------------------------------- mode 2

bool TStApp1Form::PopolaTabelleStampaModo2()
{
    TTabXForm *t = TabX();
    // Only the day comes from the window; the professionals are those that ControlliPreStampa has
    // just verified.
    StampaGiornata s;
    s.giorno = EditDataIniziale->date();
    s.professionisti = professionistiGiornata;
    s.professionistaNote = professionistaNote;
    s.letteraStanza = Impostazione::Attiva(t, Chiave::AttivaColoriSuSt);

    riavvia();
    try {
        // Conferma is reached only after the whole transfer, as in mode 1, so a partly filled pair
        // of tables never goes on to the report.
        GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
        RiversaStampaGiornata(t->IBDatabase1(), Transazione2, {TabellaTestate, TabellaRighe}, s);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        return fallita(ErroreRiversamento);
    }
}

// ---------------------------------------------------------------- closing

void TStApp1Form::closeEvent(QCloseEvent *e)
{
    // TabX() is tested first because the connection is reached through it. Without a connection
    // the choices are not saved and the window simply closes.
    if (TabX() && TabX()->IBDatabase1()->Connected()) {
        try {
            Impostazione::ScriviFlag(TabX(), Chiave::StApp1Tel, telefono());
            Impostazione::ScriviFlag(TabX(), Chiave::StApp1Note, note());
            // Written even when the group is hidden; its index is then still the one read on
            // opening, so the stored choice does not change.
            Impostazione::ScriviFlag(TabX(), Chiave::StApp1Note1, note1());
        } catch (const IBError &e) {
            // the window still closes when the choices cannot be kept
            qWarning().noquote() << "Scelte della stampa appuntamenti non salvate:" << e.Messaggio();
        }
    }
    // Stands outside the try, so the base class gets the event whether or not the choices were
    // saved. Here e is the close event again; inside the handler above the same name means the
    // exception.
    TFormCuravel::closeEvent(e);
}

// ---------------------------------------------------------------- openers

void ApriStampaAppuntamenti(TAgendaForm *agenda)
{
    // The window lives on the stack and ExecModal holds this function until it closes, so it is
    // destroyed on return.
    TStApp1Form form(agenda, agenda->RifDataModule);
    const QString codice = agenda->ProfessionistaScheda();
    // Without a professional on the agenda's current tab the window keeps its defaults: today's
    // date, an empty code and no range controls.
    if (!codice.isEmpty()) {
        form.EditDataIniziale->setDate(agenda->DataCorrente());
        form.EditProfessionista->setText(codice);
        // setText does not start the typing timer, so the description is filled in here.
        QString descrizione;
        if (form.DecodificaProfessionista(codice, descrizione))
            form.StaticDescrizione->setText(descrizione);
        // Modes 1 to 3 offer the range, but "Singola giornata" stays checked. With 3 May as
        // current date and 9 May as DataFine the fields show both, yet only the 3rd is printed
        // until "Più giornate" is chosen. An invalid DataFine falls back to the current date.
        if (agenda->Modo() >= 1 && agenda->Modo() <= 3) {
            for (QWidget *w : std::initializer_list<QWidget *>{form.RadioSingolaGiornata, form.RadioPiuGiornate,
                                                               form.ButtonDataFinale, form.EditDataFinale})
                w->show();
            form.EditDataFinale->setDate(agenda->DataFine().isValid() ? agenda->DataFine() : agenda->DataCorrente());
        }
    }
    ExecModal(&form);
}

void AvviaStApp1Form(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    // Creation is passed as a function because AvviaFinestra supplies the data module pointer; the
    // window has no owner here, unlike when the agenda opens it.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TStApp1Form(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
