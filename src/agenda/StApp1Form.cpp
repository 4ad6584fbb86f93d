#include "agenda/StApp1Form.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <vector>

#include "agenda/AgendaForm.h"
#include "agenda/DialoghiSchede.h"
#include "foundation/Avvio.h"
#include "foundation/Calendario.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

const QString NessunDato = QStringLiteral("Nessun dato da stampare");
const QString ErroreRiversamento =
    QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa");

// The report projects, by the name under which the window registers them.
constexpr ChiaveContesto ProgettoModo1 = ChiaveContesto::StAppPrLST;
constexpr ChiaveContesto ProgettoModo1Numerato = ChiaveContesto::StApp1PrLST;
constexpr ChiaveContesto ProgettoModo2 = ChiaveContesto::StApp1GioLST;

void errore(const QString &testo) { MessageDlg(testo, TipoMsg::Error, mbOK); }

// A statement that failed (its text is in "Errore.sql"): the message, and false.
bool fallita(const QString &messaggio)
{
    errore(messaggio);
    return false;
}

QVariant testoONull(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); }

// Rows of a sheet hold whole minutes, written "hh:nn" in the print.
QString oraTesto(const QVariant &v) { return v.isNull() ? QString() : Formati::OraSQL(v.toTime()); }

// Up to five professionals of the daily print (and the notes one) as bound parameters.
QString condizioneProfessionisti(const QStringList &codici, const QString &alias)
{
    QStringList parti;
    for (int i = 0; i < codici.size(); ++i)
        parti << "(" + alias + ".CODICEPROFESSIONISTA=:P" + QString::number(i + 1) + ")";
    return "AND(" + parti.join("OR") + ")";
}

void legaProfessionisti(IBQuery &q, const QStringList &codici)
{
    for (int i = 0; i < codici.size(); ++i)
        q.SetParam("P" + QString::number(i + 1), codici[i]);
}

} // namespace

TStApp1Form::TStApp1Form(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("StApp1Form"));

    IBDatabase *db = TabX()->IBDatabase1;
    Transazione2 = new IBTransaction(this, db);
    Transazione2->setObjectName(QStringLiteral("Transazione2"));
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    auto query = [&](const char *nome) {
        auto *q = new IBQuery(this, db, Transazione2);
        q->setObjectName(QString::fromLatin1(nome));
        q->ParamCheck = true;
        return q;
    };
    QueryAux1 = query("QueryAux1");
    QueryAux2 = query("QueryAux2");
    QueryAux3 = query("QueryAux3");

    auto *v = new QVBoxLayout(this);
    RadioModoStampa = new TGruppoScelta(QStringLiteral(" Modalità stampa "),
                                        {QStringLiteral("Stampa app. di un professionista mod. 1"),
                                         QStringLiteral("Stampa giornata mod. 2")},
                                        this);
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
    ButtonDataIniziale = PulsanteDidascalia(this, QStringLiteral("ButtonDataIniziale"), QStringLiteral("Data"), EditDataIniziale);
    EditDataFinale = new TSelettoreData(this, QStringLiteral("EditDataFinale"));
    ButtonDataFinale =
        PulsanteDidascalia(this, QStringLiteral("ButtonDataFinale"), QStringLiteral("Data finale"), EditDataFinale);
    g->addWidget(ButtonDataIniziale, 1, 0);
    g->addWidget(EditDataIniziale, 2, 0);
    g->addWidget(ButtonDataFinale, 1, 1);
    g->addWidget(EditDataFinale, 2, 1);
    // the range only when the opener shows it
    for (QWidget *w : std::initializer_list<QWidget *>{RadioSingolaGiornata, RadioPiuGiornate, ButtonDataFinale, EditDataFinale})
        w->hide();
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
    EditProfessionista->installEventFilter(this);

    Collega(RadioModoStampa, &TGruppoScelta::Cambiato, this, &TStApp1Form::RadioModoStampaClick);
    Collega(RadioPiuGiornate, &QRadioButton::toggled, this, [this](bool piu) {
        ButtonDataFinale->setEnabled(piu);
        EditDataFinale->setEnabled(piu);
    });
    Collega(EditProfessionista, &QLineEdit::textEdited, this, [this] {
        StaticDescrizione->clear();
        TimerProfessionista->start();
    });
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

int TStApp1Form::SituazioneForm() const { return DataModule() ? DataModule()->Situazioni().FormStApp1 : 0; }

void TStApp1Form::Inizializzazione()
{
    AperturaAutonoma = false;
    ImpostaTitolo(QStringLiteral("Stampa appuntamenti"));
    TTabXForm *t = TabX();
    const QString bin = ConSeparatore(t->GetV(ChiaveContesto::BinDir));
    const QString utente = QString::number(t->GetNumUser());
    const std::pair<ChiaveContesto, const char *> progetti[] = {
        {ProgettoModo1, "Report/StAppPr.LST"},
        {ProgettoModo1Numerato, "Report/StApp1Pr.LST"},
        {ProgettoModo2, "Report/StApp1Gio.LST"}};
    for (const auto &[nome, file] : progetti)
        t->Inserisci(QStringLiteral("LST"), nome, QString(), bin + QString::fromLatin1(file),
                     QString(), QString(), QString(), QString(), utente);
    EditDataIniziale->setDate(QDate::currentDate());
    EditDataFinale->setDate(QDate::currentDate());
    if (Impostazione::Attiva(t, Chiave::TelefonoDecodificato))
        RadioGroupTelefono->setTitle(QStringLiteral(" Tel.-Info "));
    RadioGroupNote1->setVisible(Impostazione::Attiva(t, Chiave::AbilitaNote1));
    RadioGroupTelefono->SetItemIndex(Impostazione::Attiva(t, Chiave::StApp1Tel) ? 1 : 0);
    RadioGroupNote->SetItemIndex(Impostazione::Attiva(t, Chiave::StApp1Note) ? 1 : 0);
    RadioGroupNote1->SetItemIndex(Impostazione::Attiva(t, Chiave::StApp1Note1) ? 1 : 0);
    CaricaPosizione();
}

bool TStApp1Form::piuGiornate() const { return RadioPiuGiornate->isChecked(); }
bool TStApp1Form::telefono() const { return RadioGroupTelefono->ItemIndex() == 1; }
bool TStApp1Form::note() const { return RadioGroupNote->ItemIndex() == 1; }
bool TStApp1Form::note1() const { return RadioGroupNote1->ItemIndex() == 1; }

ChiaveContesto TStApp1Form::progettoModo1() const
{
    return Impostazione::Attiva(TabX(), Chiave::AppNum) ? ProgettoModo1Numerato : ProgettoModo1;
}

void TStApp1Form::riavvia()
{
    RiavviaTransazione(Transazione2);
}

// ---------------------------------------------------------------- professional

bool TStApp1Form::DecodificaProfessionista(const QString &codice, QString &descrizione)
{
    if (codice.isEmpty())
        return false;
    riavvia();
    const auto d = DescrizioneProfiloAgenda(TabX()->IBDatabase1, Transazione2, ApostrofoInAcuto(codice));
    if (d)
        descrizione = *d;
    return d.has_value();
}

bool TStApp1Form::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditProfessionista && e->type() == QEvent::FocusOut && EditProfessionista->isEnabled() &&
        !EditProfessionista->text().isEmpty()) {
        EseguiComando(this, [this] {
            QString descrizione;
            if (DecodificaProfessionista(EditProfessionista->text(), descrizione))
                return;
            Avviso(QStringLiteral("Attenzione: impostato professionista inesistente"), this);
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
    if (!codice.isEmpty()) {
        EditProfessionista->setText(codice);
        QString descrizione;
        StaticDescrizione->setText(DecodificaProfessionista(codice, descrizione) ? descrizione : QString());
    }
}

void TStApp1Form::RadioModoStampaClick()
{
    const bool modo1 = RadioModoStampa->ItemIndex() == 0;
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonDataFinale, EditDataFinale, RadioSingolaGiornata,
                                                       RadioPiuGiornate, ButtonProfessionista, EditProfessionista,
                                                       StaticDescrizione, RadioGroupTelefono, RadioGroupNote1})
        w->setEnabled(modo1);
    // the last day follows the range choice again
    if (modo1) {
        ButtonDataFinale->setEnabled(piuGiornate());
        EditDataFinale->setEnabled(piuGiornate());
    }
}

// ---------------------------------------------------------------- buttons

void TStApp1Form::stampa(int modo, int genere)
{
    if (modo == 0)
        StampaModo1(genere);
    else
        StampaModo2(genere);
}

void TStApp1Form::ButtonStampaClick()
{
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
    const int modo = RadioModoStampa->ItemIndex();
    stampa(modo, Progettazione);
    DataModule()->PuliziaFileTemporaneiStampa(TabX()->GetV(modo == 0 ? progettoModo1() : ProgettoModo2));
}

// ---------------------------------------------------------------- checks

bool TStApp1Form::ControlliPreStampa()
{
    // the last day only when the print spans several (enabled)
    if (!VerificaDate({EditDataIniziale, EditDataFinale}, this))
        return false;
    TTabXForm *t = TabX();
    riavvia();
    IBQuery *q = QueryAux1;
    q->Close();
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
        riavvia();
        q->SQL = {QStringLiteral("SELECT * FROM AGETEST")};
        if (piuGiornate())
            q->SQL << QStringLiteral("WHERE (DATA>=:INIZIO)") << QStringLiteral("AND(DATA<=:FINE)");
        else
            q->SQL << QStringLiteral("WHERE (DATA=:INIZIO)");
        q->SQL << QStringLiteral("AND(CODICEPROFESSIONISTA=:CODICE)");
        q->SetParam(QStringLiteral("INIZIO"), EditDataIniziale->date());
        if (piuGiornate())
            q->SetParam(QStringLiteral("FINE"), EditDataFinale->date());
        q->SetParam(QStringLiteral("CODICE"), ApostrofoInAcuto(codice));
    } else {
        professionistiGiornata.clear();
        for (int n = 1; n <= 5; ++n) {
            const QString codice = Impostazione::Testo(t, Chiave::ProfStApp, {QString::number(n)});
            if (codice.isEmpty()) {
                Avviso(QStringLiteral("Manca il professionista %1 per la stampa giornaliera nelle impostazioni varie").arg(n),
                       this);
                return false;
            }
            QString descrizione;
            if (!DecodificaProfessionista(codice, descrizione)) {
                Avviso(QStringLiteral("Il professionista %1 per la stampa giornaliera parametrizzato nelle impostazioni "
                                      "varie è inesistente")
                           .arg(n),
                       this);
                return false;
            }
            professionistiGiornata << codice;
        }
        professionistaNote = Impostazione::Testo(t, Chiave::ProfNoteStApp);
        QString descrizione;
        if (!professionistaNote.isEmpty() && !DecodificaProfessionista(professionistaNote, descrizione)) {
            Avviso(QStringLiteral("Il professionista note per la stampa giornaliera parametrizzato nelle impostazioni "
                                  "varie è inesistente"),
                   this);
            return false;
        }
        riavvia();
        q->SQL = {QStringLiteral("SELECT A.ID"), QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
                  QStringLiteral("(A.ID=B.IDSCHEDA)"), QStringLiteral("WHERE (A.DATA=:GIORNO)"),
                  QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"), QStringLiteral("AND(B.CODICECLIENTE IS NOT NULL)"),
                  condizioneProfessionisti(professionistiGiornata, QStringLiteral("A"))};
        q->SetParam(QStringLiteral("GIORNO"), EditDataIniziale->date());
        legaProfessionisti(*q, professionistiGiornata);
    }
    q->Open();
    const bool dati = !q->Eof();
    q->Close();
    if (!dati) {
        Avviso(NessunDato, this);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- a print

void TStApp1Form::StampaModo1(int genere)
{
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
    s.NomeFileReport = QFileInfo(TabX()->GetV(progetto)).fileName();
    s.TitoloStampa = titolo;
    s.Modo = genere == Stampa      ? TRichiestaStampa::Stampa
             : genere == Anteprima ? TRichiestaStampa::Anteprima
                                   : TRichiestaStampa::Progettazione;
    return s.EseguiSuTabelle(TabellaTestate, TabellaRighe);
}

// ---------------------------------------------------------------- tables

namespace {

// CREATE TABLE name (columns..., CONSTRAINT name_CHIAVE PRIMARY KEY (key)).
QStringList creazione(const QString &tabella, const QStringList &colonne, const QString &chiave)
{
    QStringList sql{"CREATE TABLE " + tabella + " ("};
    for (const QString &c : colonne)
        sql << c + ",";
    sql << "CONSTRAINT " + tabella + "_CHIAVE PRIMARY KEY (" + chiave + "))";
    return sql;
}

} // namespace

static bool creaTabelle(TStApp1Form *f, const QStringList &testate, const QStringList &righe)
{
    TTabXForm *t = f->TabX();
    const QString base = "TMP_ST_USER" + QString::number(t->GetNumUser()) + "_" +
                         t->ValoreGeneratore(QStringLiteral("PLEVONCOUNTER"));
    f->TabellaTestate = base + "_T";
    f->TabellaRighe = base + "_R";
    IBTransaction *tr = f->Transazione2;
    RiavviaTransazione(tr);
    GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
    IBQuery q(nullptr, t->IBDatabase1, tr);
    q.ParamCheck = false;
    q.SQL = creazione(f->TabellaTestate, testate, QStringLiteral("NPAGINA"));
    try {
        q.ExecSQL();
    } catch (const IBError &) {
        g.Annulla();
        return fallita(
            QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa"));
    }
    q.SQL = creazione(f->TabellaRighe, righe, QStringLiteral("NPAGINA,NRIGA"));
    try {
        q.ExecSQL();
        g.Conferma();
    } catch (const IBError &) {
        g.Annulla();
        return fallita(
            QStringLiteral("Errore interno durante la creazione della tabella di appoggio righe per la stampa"));
    }
    return true;
}

bool TStApp1Form::CreaTabelleStampaModo1()
{
    return creaTabelle(this,
                       {"NPAGINA INTEGER NOT NULL", "GIORNODELLASETTIMANA VARCHAR(10)", "GIORNODELMESE SMALLINT",
                        "MESE VARCHAR(10)", "ANNO SMALLINT", "DESCRIZIONEPROFESSIONISTA VARCHAR(30)",
                        "TELEFONOVISIBILE SMALLINT", "NOMECOLONNATELEFONOTELNOTE VARCHAR(10)", "APPNUM SMALLINT",
                        "NOMEDITTA VARCHAR(64)"},
                       {"NPAGINA INTEGER NOT NULL", "NRIGA INTEGER NOT NULL", "ORA VARCHAR(5)", "STANZA VARCHAR(10)",
                        "PROGRESSIVO INTEGER", "PC VARCHAR(2)", "CODICEPRESTAZIONE VARCHAR(10)",
                        "DESCRIZIONEPRESTAZIONE VARCHAR(50)", "COGNOMENOME VARCHAR(64)", "TELEFONOTELNOTE VARCHAR(64)",
                        "EVIDENZIA SMALLINT"});
}

bool TStApp1Form::CreaTabelleStampaModo2()
{
    QStringList righe{"NPAGINA INTEGER NOT NULL", "NRIGA INTEGER NOT NULL", "ORA VARCHAR(5)"};
    // every room column as wide as the room designation: a two-digit room code must fit
    for (int n = 1; n <= 5; ++n)
        righe << QStringLiteral("STANZA%1 VARCHAR(10)").arg(n) << QStringLiteral("PAZIENTE%1 VARCHAR(64)").arg(n)
              << QStringLiteral("PRESTAZIONE%1 VARCHAR(10)").arg(n) << QStringLiteral("STATUS%1 SMALLINT").arg(n);
    righe << "STANZA6 VARCHAR(10)" << "PROFESSIONISTA6 VARCHAR(10)" << "STANZA7 VARCHAR(10)"
          << "PROFESSIONISTA7 VARCHAR(10)" << "NOTE BLOB";
    return creaTabelle(this,
                       {"NPAGINA INTEGER NOT NULL", "DATA DATE", "PROFESSIONISTA1 VARCHAR(10)", "PROFESSIONISTA2 VARCHAR(10)",
                        "PROFESSIONISTA3 VARCHAR(10)", "PROFESSIONISTA4 VARCHAR(10)", "PROFESSIONISTA5 VARCHAR(10)"},
                       righe);
}

bool TStApp1Form::EliminaTabelle()
{
    bool ok = true;
    const std::pair<QString, QString> tabelle[] = {
        {TabellaTestate, QStringLiteral("Errore interno durante l'eliminazione della tabella testate di appoggio per la stampa")},
        {TabellaRighe, QStringLiteral("Errore interno durante l'eliminazione della tabella righe di appoggio per la stampa")}};
    for (const auto &[tabella, messaggio] : tabelle) {
        if (tabella.isEmpty())
            continue;
        riavvia();
        IBQuery q(nullptr, TabX()->IBDatabase1, Transazione2);
        try {
            GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
            EliminaTabellaStampa(q, tabella);
            g.Conferma();
        } catch (const IBError &) {
            ok = fallita(messaggio);
        }
    }
    if (Transazione2->InTransaction())
        Transazione2->Commit();
    TabellaTestate.clear();
    TabellaRighe.clear();
    return ok;
}

// ---------------------------------------------------------------- mode 1

bool TStApp1Form::PopolaTabelleStampaModo1()
{
    TTabXForm *t = TabX();
    const bool coloriSuSt = Impostazione::Attiva(t, Chiave::AttivaColoriSuSt);
    const bool decodificato = Impostazione::Attiva(t, Chiave::TelefonoDecodificato);
    const int appNum = Impostazione::Attiva(t, Chiave::AppNum) ? 1 : 0;
    const QString ditta = Impostazione::Testo(t, Chiave::RagSocDitta).left(64);
    const bool tel = telefono(), nt = note(), nt1 = note1() && RadioGroupNote1->isVisible();
    const bool testoVisibile = tel || nt || nt1;

    riavvia();
    IBQuery leggi(nullptr, t->IBDatabase1, Transazione2);
    IBQuery testata(nullptr, t->IBDatabase1, Transazione2);
    IBQuery riga(nullptr, t->IBDatabase1, Transazione2);
    try {
        GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
        leggi.SQL = {QStringLiteral("SELECT DISTINCT A.DATA,A.CODICEPROFESSIONISTA,"),
                     QStringLiteral("B.DESCRIZIONE AS DESCRPROF,C.ORA,"),
                     coloriSuSt ? QStringLiteral("COALESCE(D.LETTERAST,C.CODICESTANZA) AS STANZA,")
                                : QStringLiteral("C.CODICESTANZA AS STANZA,"),
                     QStringLiteral("C.PROGRESSIVO,C.TIPOPRESTAZIONE,C.CODICEPRESTAZIONE,"),
                     QStringLiteral("E.DESCRIZIONE1 AS DESCRPRESTAZ,C.CODICECLIENTE,C.COGNOMENOME,"),
                     QStringLiteral("C.TEL,C.NOTE,C.NOTE1,F.COLORE"),
                     QStringLiteral("FROM AGETEST A LEFT JOIN PROFAPP B ON"),
                     QStringLiteral("(A.CODICEPROFESSIONISTA=B.CODICE)"), QStringLiteral("LEFT JOIN AGERIG C ON"),
                     QStringLiteral("(A.ID=C.IDSCHEDA)"), QStringLiteral("LEFT JOIN STANZE D ON"),
                     QStringLiteral("(C.CODICESTANZA=D.CODICE)"), QStringLiteral("LEFT JOIN PRESTAZ E ON"),
                     QStringLiteral("(B.CODICECOLLEGAMENTO=E.CODICEPROFESSIONISTA)"),
                     QStringLiteral("AND(C.CODICEPRESTAZIONE=E.CODICEPRESTAZIONE)"), QStringLiteral("LEFT JOIN COLORI F ON"),
                     QStringLiteral("(C.COLORE=F.CODICE)")};
        if (piuGiornate())
            leggi.SQL << QStringLiteral("WHERE (A.DATA>=:INIZIO)") << QStringLiteral("AND(A.DATA<=:FINE)");
        else
            leggi.SQL << QStringLiteral("WHERE (A.DATA=:INIZIO)");
        leggi.SQL << QStringLiteral("AND(A.CODICEPROFESSIONISTA=:CODICE)")
                  << QStringLiteral("ORDER BY A.DATA,DESCRPROF,C.ORA,STANZA");
        leggi.SetParam(QStringLiteral("INIZIO"), EditDataIniziale->date());
        if (piuGiornate())
            leggi.SetParam(QStringLiteral("FINE"), EditDataFinale->date());
        leggi.SetParam(QStringLiteral("CODICE"), ApostrofoInAcuto(EditProfessionista->text()));
        leggi.Open();

        testata.SQL = {"INSERT INTO " + TabellaTestate + " (NPAGINA,", QStringLiteral("GIORNODELLASETTIMANA,GIORNODELMESE,MESE,ANNO,"),
                       QStringLiteral("DESCRIZIONEPROFESSIONISTA,TELEFONOVISIBILE,"),
                       QStringLiteral("NOMECOLONNATELEFONOTELNOTE,APPNUM,NOMEDITTA)"),
                       QStringLiteral("VALUES(:NPAGINA,:GIORNO,:GIORNOMESE,:MESE,:ANNO,:DESCRIZIONE,:TELEFONOVISIBILE,"),
                       QStringLiteral(":NOMECOLONNA,:APPNUM,:NOMEDITTA)")};
        riga.SQL = {"INSERT INTO " + TabellaRighe + " (NPAGINA,NRIGA,ORA,", QStringLiteral("STANZA,PROGRESSIVO,PC,CODICEPRESTAZIONE,"),
                    QStringLiteral("DESCRIZIONEPRESTAZIONE,COGNOMENOME,"), QStringLiteral("TELEFONOTELNOTE,EVIDENZIA) VALUES("),
                    QStringLiteral(":NPAGINA,:NRIGA,:ORA,:STANZA,:PROGRESSIVO,:PC,:CODICEPRESTAZIONE,"),
                    QStringLiteral(":DESCRIZIONEPRESTAZIONE,:COGNOMENOME,:TELEFONOTELNOTE,:EVIDENZIA)")};

        int pagina = 0, numero = 1;
        QDate dataPrecedente;
        QString profPrecedente;
        bool primo = true;
        for (; !leggi.Eof(); leggi.Next()) {
            const QDate data = leggi.FieldByName(QStringLiteral("DATA")).AsDate();
            const QString prof = leggi.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
            if (primo || data != dataPrecedente || prof != profPrecedente) {
                primo = false;
                ++pagina;
                numero = 1;
                dataPrecedente = data;
                profPrecedente = prof;
                testata.SetParam(QStringLiteral("NPAGINA"), pagina);
                testata.SetParam(QStringLiteral("GIORNO"), NomeGiorno(data));
                testata.SetParam(QStringLiteral("GIORNOMESE"), data.day());
                testata.SetParam(QStringLiteral("MESE"), NomeMese(data.month()));
                testata.SetParam(QStringLiteral("ANNO"), data.year());
                testata.SetParam(QStringLiteral("DESCRIZIONE"), leggi.FieldByName(QStringLiteral("DESCRPROF")).Value());
                testata.SetParam(QStringLiteral("TELEFONOVISIBILE"), testoVisibile ? 1 : 0);
                testata.SetParam(QStringLiteral("NOMECOLONNA"), QStringLiteral("Note"));
                testata.SetParam(QStringLiteral("APPNUM"), appNum);
                testata.SetParam(QStringLiteral("NOMEDITTA"), testoONull(ditta));
                testata.ExecSQL();
            }
            QVariant testo;
            if (testoVisibile) {
                QString s;
                if (tel) {
                    if (decodificato)
                        DataModule()->DecodificaTelefonoNote(leggi.FieldByName(QStringLiteral("CODICECLIENTE")).AsString(), s);
                    else
                        s = leggi.FieldByName(QStringLiteral("TEL")).AsString();
                }
                for (const auto &[campo, scelto] : {std::pair{QStringLiteral("NOTE"), nt}, std::pair{QStringLiteral("NOTE1"), nt1}}) {
                    const QString n = leggi.FieldByName(campo).AsString();
                    if (scelto && !n.isEmpty())
                        s = s.isEmpty() ? n : s + " " + n;
                }
                testo = testoONull(s.left(64));
            }
            const QVariant colore = leggi.FieldByName(QStringLiteral("COLORE")).Value();
            const bool evidenzia = !colore.isNull() && !colore.toString().isEmpty() && colore.toInt() != 16777215;
            riga.SetParam(QStringLiteral("NPAGINA"), pagina);
            riga.SetParam(QStringLiteral("NRIGA"), numero);
            riga.SetParam(QStringLiteral("ORA"), testoONull(oraTesto(leggi.FieldByName(QStringLiteral("ORA")).Value())));
            riga.SetParam(QStringLiteral("STANZA"), leggi.FieldByName(QStringLiteral("STANZA")).AsString());
            riga.SetParam(QStringLiteral("PROGRESSIVO"), leggi.FieldByName(QStringLiteral("PROGRESSIVO")).Value());
            riga.SetParam(QStringLiteral("PC"), leggi.FieldByName(QStringLiteral("TIPOPRESTAZIONE")).Value());
            riga.SetParam(QStringLiteral("CODICEPRESTAZIONE"), leggi.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).Value());
            riga.SetParam(QStringLiteral("DESCRIZIONEPRESTAZIONE"), leggi.FieldByName(QStringLiteral("DESCRPRESTAZ")).Value());
            riga.SetParam(QStringLiteral("COGNOMENOME"), leggi.FieldByName(QStringLiteral("COGNOMENOME")).Value());
            riga.SetParam(QStringLiteral("TELEFONOTELNOTE"), testo);
            riga.SetParam(QStringLiteral("EVIDENZIA"), evidenzia ? 1 : 0);
            riga.ExecSQL();
            ++numero;
        }
        leggi.Close();
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return fallita(ErroreRiversamento);
    }
}

// ---------------------------------------------------------------- mode 2

namespace {

// The mode-2 print tables, filled step by step on the caller's transaction: the
// times at which the day's five professionals have appointments, 30 to a page;
// each time's cells; the notes professional's notes.
class RiversamentoModo2 {
public:
    RiversamentoModo2(IBQuery &q, IBQuery &scrivi, const QString &tabellaTestate, const QString &tabellaRighe,
                      const QDate &giorno, const QStringList &professionisti, const QString &professionistaNote,
                      bool coloriSuSt)
        : q_(q), scrivi_(scrivi), tabellaTestate_(tabellaTestate), tabellaRighe_(tabellaRighe), giorno_(giorno),
          codiceGiorno_(CodiceGiorno(giorno)), p_(professionisti), professionistaNote_(professionistaNote),
          coloriSuSt_(coloriSuSt)
    {
        stanza_ = coloriSuSt ? QStringLiteral("COALESCE(C.LETTERAST,B.CODICESTANZA) AS STANZA")
                             : QStringLiteral("B.CODICESTANZA AS STANZA");
        prenotati_ = {QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"), QStringLiteral("(A.ID=B.IDSCHEDA)"),
                      QStringLiteral("LEFT JOIN STANZE C ON"), QStringLiteral("(B.CODICESTANZA=C.CODICE)"),
                      QStringLiteral("WHERE (A.DATA=:GIORNO)"), QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"),
                      QStringLiteral("AND(B.CODICECLIENTE IS NOT NULL)")};
    }

    // 1. every time at which one of the five has a booked appointment
    std::vector<QTime> OreConAppuntamenti()
    {
        std::vector<QTime> ore;
        q_.SQL = {QStringLiteral("SELECT DISTINCT B.ORA")};
        q_.SQL << prenotati_ << condizioneProfessionisti(p_, QStringLiteral("A")) << QStringLiteral("ORDER BY B.ORA");
        q_.SetParam(QStringLiteral("GIORNO"), giorno_);
        legaProfessionisti(q_, p_);
        q_.Open();
        for (; !q_.Eof(); q_.Next())
            ore.push_back(q_.Fields(0).AsTime());
        q_.Close();
        return ore;
    }

    // 2. the grid of times, 30 to a page
    void ScriviGriglia(const std::vector<QTime> &ore)
    {
        for (const QTime &ora : ore) {
            if (contatore_ > 30) {
                contatore_ = 1;
                ++pagina_;
                scrivi_.SQL = {"INSERT INTO " + tabellaTestate_ + " (NPAGINA,DATA,",
                               QStringLiteral("PROFESSIONISTA1,PROFESSIONISTA2,PROFESSIONISTA3,"),
                               QStringLiteral("PROFESSIONISTA4,PROFESSIONISTA5) VALUES("),
                               QStringLiteral(":NPAGINA,:DATA,:P1,:P2,:P3,:P4,:P5)")};
                scrivi_.SetParam(QStringLiteral("NPAGINA"), pagina_);
                scrivi_.SetParam(QStringLiteral("DATA"), giorno_);
                legaProfessionisti(scrivi_, p_);
                scrivi_.ExecSQL();
            }
            scrivi_.SQL = {"INSERT INTO " + tabellaRighe_ + " (NPAGINA,NRIGA,ORA)",
                           QStringLiteral("VALUES(:NPAGINA,:NRIGA,:ORA)")};
            scrivi_.SetParam(QStringLiteral("NPAGINA"), pagina_);
            scrivi_.SetParam(QStringLiteral("NRIGA"), contatore_);
            scrivi_.SetParam(QStringLiteral("ORA"), Formati::OraSQL(ora));
            scrivi_.ExecSQL();
            ++contatore_;
        }
    }

    // 3. the cells of each time
    void RiempiCelle()
    {
        QStringList orari;
        q_.SQL = {"SELECT ORA FROM " + tabellaRighe_, QStringLiteral("ORDER BY NPAGINA,NRIGA")};
        q_.Open();
        for (; !q_.Eof(); q_.Next())
            orari << q_.Fields(0).AsString();
        q_.Close();
        for (const QString &ora : orari) {
            const QTime tempo = FormatiLibreria().StrToTime(ora).value_or(QTime());
            for (int n = 1; n <= 5; ++n)
                cellaProfessionista(ora, tempo, n);
            altriProfessionisti(ora, tempo);
        }
    }

    // 4. the notes professional's notes, as one more row of the last page
    void ScriviNote()
    {
        if (professionistaNote_.isEmpty() || pagina_ <= 0)
            return;
        q_.SQL = {QStringLiteral("SELECT B.NOTE"), QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
                  QStringLiteral("(A.ID=B.IDSCHEDA)"), QStringLiteral("WHERE (A.DATA=:GIORNO)"),
                  QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"), QStringLiteral("AND(B.CODICECLIENTE IS NOT NULL)"),
                  QStringLiteral("AND(B.NOTE IS NOT NULL)"), QStringLiteral("AND(A.CODICEPROFESSIONISTA=:CODICE)"),
                  "AND(B.ORA IN (SELECT CAST(ORA AS TIME) FROM " + tabellaRighe_ + " WHERE ORA IS NOT NULL))",
                  QStringLiteral("ORDER BY B.ORA")};
        q_.SetParam(QStringLiteral("GIORNO"), giorno_);
        q_.SetParam(QStringLiteral("CODICE"), professionistaNote_);
        q_.Open();
        QString testo;
        for (; !q_.Eof(); q_.Next())
            testo += "\r" + q_.Fields(0).AsString();
        q_.Close();
        if (!testo.isEmpty()) {
            scrivi_.SQL = {"INSERT INTO " + tabellaRighe_ + " (NPAGINA,NRIGA,NOTE) VALUES(",
                           QStringLiteral(":NPAGINA,:NRIGA,:NOTE)")};
            scrivi_.SetParam(QStringLiteral("NPAGINA"), pagina_);
            scrivi_.SetParam(QStringLiteral("NRIGA"), contatore_);
            scrivi_.SetParam(QStringLiteral("NOTE"), testo);
            scrivi_.ExecSQL();
        }
    }

private:
    // The n-th professional's cell at a time: booked (status 1), working there
    // that weekday (2), or neither (3).
    void cellaProfessionista(const QString &ora, const QTime &tempo, int n)
    {
        const QString d = QString::number(n);
        q_.SQL = {QStringLiteral("SELECT"), stanza_ + ",", QStringLiteral("B.CODICEPRESTAZIONE,B.COGNOMENOME")};
        q_.SQL << prenotati_ << QStringLiteral("AND(A.CODICEPROFESSIONISTA=:CODICE)") << QStringLiteral("AND(B.ORA=:ORA)")
               << QStringLiteral("ORDER BY B.CODICESTANZA");
        q_.SetParam(QStringLiteral("GIORNO"), giorno_);
        q_.SetParam(QStringLiteral("CODICE"), p_[n - 1]);
        q_.SetParam(QStringLiteral("ORA"), tempo);
        q_.Open();
        if (!q_.Eof()) {
            const QString nome = q_.Fields(2).AsString();
            QStringList a{"STANZA" + d + "=:STANZA"};
            std::map<QString, QVariant> v{{QStringLiteral("STANZA"), q_.Fields(0).AsString()},
                                          {QStringLiteral("PRESTAZIONE"), q_.Fields(1).Value()}};
            if (!nome.isEmpty()) {
                a << "PAZIENTE" + d + "=:PAZIENTE";
                v[QStringLiteral("PAZIENTE")] = nome;
            }
            a << "PRESTAZIONE" + d + "=:PRESTAZIONE" << "STATUS" + d + "=1";
            q_.Close();
            aggiorna(a, ora, v);
            return;
        }
        q_.Close();
        // not booked: does the professional work at that time on that weekday?
        q_.SQL = {QStringLiteral("SELECT"),
                  coloriSuSt_ ? QStringLiteral("COALESCE(B.LETTERAST,A.CODICESTANZA) AS STANZA")
                              : QStringLiteral("A.CODICESTANZA AS STANZA"),
                  QStringLiteral("FROM SETTB A LEFT JOIN STANZE B ON"), QStringLiteral("(A.CODICESTANZA=B.CODICE)"),
                  QStringLiteral("WHERE (A.CODICEPROFESSIONISTA=:CODICE)"), QStringLiteral("AND(A.GIORNO=:GIORNOSETT)"),
                  QStringLiteral("AND(A.ORA=:ORA)"), QStringLiteral("ORDER BY A.CODICESTANZA")};
        q_.SetParam(QStringLiteral("CODICE"), p_[n - 1]);
        q_.SetParam(QStringLiteral("GIORNOSETT"), codiceGiorno_);
        q_.SetParam(QStringLiteral("ORA"), tempo);
        q_.Open();
        if (!q_.Eof()) {
            const QString st = q_.Fields(0).AsString();
            q_.Close();
            aggiorna({"STANZA" + d + "=:STANZA", "STATUS" + d + "=2"}, ora, {{QStringLiteral("STANZA"), st}});
        } else {
            q_.Close();
            aggiorna({"STATUS" + d + "=3"}, ora, {});
        }
    }

    // Up to two further professionals busy at that time.
    void altriProfessionisti(const QString &ora, const QTime &tempo)
    {
        QStringList esclusi = p_;
        if (!professionistaNote_.isEmpty())
            esclusi << professionistaNote_;
        q_.SQL = {QStringLiteral("SELECT A.CODICEPROFESSIONISTA,"), stanza_};
        q_.SQL << prenotati_ << QStringLiteral("AND(A.CODICEPROFESSIONISTA IS NOT NULL)");
        for (int i = 0; i < esclusi.size(); ++i)
            q_.SQL << QStringLiteral("AND(A.CODICEPROFESSIONISTA<>:X%1)").arg(i + 1);
        q_.SQL << QStringLiteral("AND(B.ORA=:ORA)") << QStringLiteral("ORDER BY A.CODICEPROFESSIONISTA,STANZA");
        q_.SetParam(QStringLiteral("GIORNO"), giorno_);
        for (int i = 0; i < esclusi.size(); ++i)
            q_.SetParam(QStringLiteral("X%1").arg(i + 1), esclusi[i]);
        q_.SetParam(QStringLiteral("ORA"), tempo);
        q_.Open();
        std::vector<std::pair<QString, QString>> altri;
        for (; !q_.Eof() && altri.size() < 2; q_.Next())
            altri.emplace_back(q_.Fields(0).AsString(), q_.Fields(1).AsString());
        q_.Close();
        for (size_t i = 0; i < altri.size(); ++i) {
            const QString d = QString::number(6 + int(i));
            aggiorna({"STANZA" + d + "=:STANZA", "PROFESSIONISTA" + d + "=:PROFESSIONISTA"}, ora,
                     {{QStringLiteral("STANZA"), altri[i].second}, {QStringLiteral("PROFESSIONISTA"), altri[i].first}});
        }
    }

    void aggiorna(const QStringList &assegnazioni, const QString &ora, const std::map<QString, QVariant> &valori)
    {
        scrivi_.SQL = QStringList{"UPDATE " + tabellaRighe_ + " SET", assegnazioni.join(','), QStringLiteral("WHERE ORA=:ORA")};
        for (const auto &[nome, valore] : valori)
            scrivi_.SetParam(nome, valore);
        scrivi_.SetParam(QStringLiteral("ORA"), ora);
        scrivi_.ExecSQL();
    }

    IBQuery &q_, &scrivi_;
    const QString tabellaTestate_, tabellaRighe_;
    const QDate giorno_;
    const QString codiceGiorno_;
    const QStringList p_;
    const QString professionistaNote_;
    const bool coloriSuSt_;
    QString stanza_;
    QStringList prenotati_;
    int pagina_ = 0, contatore_ = 31;  // the page being written and its next row
};

} // namespace

bool TStApp1Form::PopolaTabelleStampaModo2()
{
    TTabXForm *t = TabX();
    const bool coloriSuSt = Impostazione::Attiva(t, Chiave::AttivaColoriSuSt);
    const QDate giorno = EditDataIniziale->date();

    riavvia();
    IBQuery q(nullptr, t->IBDatabase1, Transazione2);
    IBQuery scrivi(nullptr, t->IBDatabase1, Transazione2);
    try {
        GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
        RiversamentoModo2 r(q, scrivi, TabellaTestate, TabellaRighe, giorno, professionistiGiornata, professionistaNote,
                            coloriSuSt);
        r.ScriviGriglia(r.OreConAppuntamenti());
        r.RiempiCelle();
        r.ScriviNote();
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return fallita(ErroreRiversamento);
    }
}

// ---------------------------------------------------------------- closing

void TStApp1Form::closeEvent(QCloseEvent *e)
{
    if (TabX() && TabX()->IBDatabase1->Connected()) {
        try {
            Impostazione::ScriviFlag(TabX(), Chiave::StApp1Tel, telefono());
            Impostazione::ScriviFlag(TabX(), Chiave::StApp1Note, note());
            Impostazione::ScriviFlag(TabX(), Chiave::StApp1Note1, note1());
        } catch (const IBError &) {
            // the window still closes when the choices cannot be kept
        }
    }
    TFormCuravel::closeEvent(e);
}

// ---------------------------------------------------------------- openers

void ApriStampaAppuntamenti(TAgendaForm *agenda)
{
    TStApp1Form form(agenda, agenda->RifDataModule);
    IBQuery *schede = agenda->QueryAppuntamenti;
    if (schede->Active() && !schede->IsEmpty()) {
        form.EditDataIniziale->setDate(agenda->DataCorrente());
        const QString codice = schede->FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
        form.EditProfessionista->setText(codice);
        QString descrizione;
        if (form.DecodificaProfessionista(codice, descrizione))
            form.StaticDescrizione->setText(descrizione);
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
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TStApp1Form(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
