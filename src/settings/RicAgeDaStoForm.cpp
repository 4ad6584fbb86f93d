/*
 * Shows the agenda history of one professional between two dates and walks through it with a
 * progress window. ButtonAnteprimaClick checks the fields, restarts the list's transaction, counts
 * the rows and opens the grid. ButtonElaboraClick needs that preview open: it goes through the
 * same query row by row, writes nothing to the agenda and then repeats the preview. The query, the
 * grid and the total label are shared by the two steps. A typed professional code is decoded by a
 * timer, apart from this path. The starter refuses to open the window when the agenda history is
 * not enabled.
 */
#include "settings/RicAgeDaStoForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/EditData.h"
#include "foundation/IconaCuravel.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "settings/LettureStorico.h"

namespace curavel {

// Builds the widgets, then the transaction and query of the preview, then the connections.
// Inizializzazione must stay last, since it gives QueryAnteprima to the grid and sets the dates.
TRicAgeDaStoForm::TRicAgeDaStoForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("RicAgeDaStoForm"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    EditDataInizio = new TSelettoreData(this, QStringLiteral("EditDataInizio"));
    EditDataFine = new TSelettoreData(this, QStringLiteral("EditDataFine"));
    ButtonDataInizio =
        PulsanteDidascalia(this, QStringLiteral("ButtonDataInizio"), QStringLiteral("Data iniziale"), EditDataInizio);
    ButtonDataFine =
        PulsanteDidascalia(this, QStringLiteral("ButtonDataFine"), QStringLiteral("Data finale"), EditDataFine);
    EditProfessionista = Campo(this, QStringLiteral("EditProfessionista"), 10);
    ButtonProfessionista =
        PulsanteDidascalia(this, QStringLiteral("ButtonProfessionista"), QStringLiteral("&Professionista"));
    StaticProfessionista = CampoSolaLettura(this, QStringLiteral("StaticProfessionista"));
    // The description is output only, so the Tab key passes over it.
    StaticProfessionista->setFocusPolicy(Qt::NoFocus);
    {
        QPalette p = StaticProfessionista->palette();
        // Takes the window's background colour, so the field reads as a label and not as something
        // to fill in.
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        StaticProfessionista->setPalette(p);
    }
    g->addWidget(ButtonDataInizio, 0, 0);
    g->addWidget(EditDataInizio, 0, 1);
    g->addWidget(ButtonDataFine, 0, 2);
    g->addWidget(EditDataFine, 0, 3);
    g->addWidget(ButtonProfessionista, 1, 0);
    g->addWidget(EditProfessionista, 1, 1);
    g->addWidget(StaticProfessionista, 1, 2, 1, 2);
    g->setColumnStretch(3, 1);

    auto *conta = new QHBoxLayout;
    conta->addWidget(Etichetta(this, QStringLiteral("LabelRecordTrovati"), QStringLiteral("Record trovati:")));
    // More than a display: ButtonElaboraClick reads this text back as the total for its progress
    // bar, so it must remain a plain number.
    LabelTotRecord = Etichetta(this, QStringLiteral("LabelTotRecord"), QStringLiteral("0"));
    QFont grassetto = LabelTotRecord->font();
    grassetto.setBold(true);
    LabelTotRecord->setFont(grassetto);
    conta->addWidget(LabelTotRecord);
    conta->addStretch(1);
    v->addLayout(conta);

    GridAnteprima = new TRVMGrid(this);
    GridAnteprima->setObjectName(QStringLiteral("GridAnteprima"));
    v->addWidget(GridAnteprima, 2);
    v->addWidget(Etichetta(this, QStringLiteral("LabelRiepilogo"), QStringLiteral("Riepilogo:")));
    MemoRiepilogo = new QPlainTextEdit(this);
    MemoRiepilogo->setObjectName(QStringLiteral("MemoRiepilogo"));
    v->addWidget(MemoRiepilogo, 1);

    auto *pulsanti = new QHBoxLayout;
    ButtonAnteprima = Pulsante(this, QStringLiteral("ButtonAnteprima"), QStringLiteral("&Anteprima"));
    ButtonElabora = Pulsante(this, QStringLiteral("ButtonElabora"), QStringLiteral("&Elabora"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    pulsanti->addStretch(1);
    pulsanti->addWidget(ButtonAnteprima);
    pulsanti->addWidget(ButtonElabora);
    pulsanti->addWidget(ButtonChiudi);
    v->addLayout(pulsanti);

    TimerProfessionista = TimerDigitazione(this, QStringLiteral("TimerProfessionista"));
    TTabXForm *t = TabX();
    // the preview's list reads in a transaction of its own, never ending the context's
    transazioneAnteprima_ = TransazioneLista(this, t->IBDatabase1());
    // Bound to the preview's own transaction, the one ButtonAnteprimaClick restarts; with the
    // context's transaction, that restart would disturb the window's other reads.
    QueryAnteprima = new IBQuery(this, t->IBDatabase1(), transazioneAnteprima_);
    QueryAnteprima->setObjectName(QStringLiteral("QueryAnteprima"));

    Collega(ButtonProfessionista, &QPushButton::clicked, this, &TRicAgeDaStoForm::ButtonProfessionistaClick);
    Collega(EditProfessionista, &QLineEdit::textChanged, this, &TRicAgeDaStoForm::EditProfessionistaChange);
    Collega(TimerProfessionista, &QTimer::timeout, this, &TRicAgeDaStoForm::TimerProfessionistaTimer);
    Collega(ButtonAnteprima, &QPushButton::clicked, this, &TRicAgeDaStoForm::ButtonAnteprimaClick);
    Collega(ButtonElabora, &QPushButton::clicked, this, &TRicAgeDaStoForm::ButtonElaboraClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &TRicAgeDaStoForm::ButtonChiudiClick);
    resize(820, 600);
    Inizializzazione();
}

TRicAgeDaStoForm::~TRicAgeDaStoForm() = default;

int TRicAgeDaStoForm::SituazioneForm() const { return DataModule()->Situazioni().FormRicAgeDaSto; }

void TRicAgeDaStoForm::Inizializzazione()
{
    CaricaIconaCuravel(this);
    ImpostaTitolo(QStringLiteral("Ricostruzione agenda da storico"));
    AperturaAutonoma = false;
    TDataModuleCuravelF *dm = DataModule();
    TTabXForm *t = TabX();
    GridAnteprima->CodiceProgetto = dm->CodiceProgetto;
    GridAnteprima->Situazione = dm->Situazioni().FormRicAgeDaSto;
    GridAnteprima->Utente = t->GetNumUser();
    GridAnteprima->NomeTabella = QStringLiteral("STOAGE");
    GridAnteprima->DirectoryBin = t->GetV(ChiaveContesto::BinDir);
    GridAnteprima->NomeDitta = t->Ditta();
    // the preview keeps its own order, by date and professional
    GridAnteprima->OrderBy = false;
    GridAnteprima->OrdinaPerChiave = false;
    GridAnteprima->AbilitaOrdinamento = false;
    // The grid works directly on this query, so moving through the query's rows also concerns the
    // grid; ButtonElaboraClick suspends its painting for that reason.
    GridAnteprima->SetSorgenteDati(QueryAnteprima);
    // Titles are matched by column name and set after an opening, when the columns of the result
    // are known. The table is static, built once and used again at later openings.
    GridAnteprima->AfterOpen = [this] {
        static const TModelloQuery::TitoloCampo titoli[] = {
            {"ID", "Id."},
            {"DATAMODIFICA", "Data modifica"},
            {"ORAMODIFICA", "Ora modifica"},
            {"OPERAZIONE", "Operazione"},
            {"DATA", "Data"},
            {"CODICEPROFESSIONISTA", "Professionista"},
            {"ORA", "Ora"},
            {"CODICESTANZA", "Stanza"},
            {"COLORE", "Colore"},
            {"CODICEPRESTAZIONE", "Prestazione"},
            {"CODICECLIENTE", "Cod. paziente"},
            {"CODICECOLLEGAMENTO", "Collegamento"},
            {"TIPOPRESTAZIONE", "PC."},
            {"NOTE", "Note"},
            {"DATAULTIMAMODIFICA", "Ultima modifica"},
            {"COGNOMENOME", "Paziente"},
            {"TEL", "Telefono"},
            {"OPERATORE", "Operatore"},
        };
        GridAnteprima->Modello()->ImpostaTitoli(titoli);
    };
    // Both ends start at today, so the first preview covers a single day unless the user widens
    // it.
    EditDataInizio->setDate(QDate::currentDate());
    EditDataFine->setDate(QDate::currentDate());
    // curavel-aree: contesto (the position read in the snapshot the window opened in)
    CaricaPosizione(t->IBTransaction1());
}

// ---------------------------------------------------------------- the professional

void TRicAgeDaStoForm::EditProfessionistaChange()
{
    // Each change of the text restarts the wait, so the database is read after a pause in typing
    // and not at every key. The description is cleared at once, so that the old one does not stand
    // beside a new code.
    TimerProfessionista->stop();
    StaticProfessionista->clear();
    TimerProfessionista->start();
}

void TRicAgeDaStoForm::TimerProfessionistaTimer()
{
    // Stopped first, so that one pause in typing leads to one lookup.
    TimerProfessionista->stop();
    const QString codice = EditProfessionista->text();
    // An empty code has nothing to decode, and the description was already cleared when the text
    // changed.
    if (codice.isEmpty())
        return;
    // The typed code goes through ApostrofoInAcuto because codes are stored with "´" in place of
    // the apostrophe. A code that is not found leaves the description blank, with no message while
    // the user is still typing.
    TTabXForm *t = TabX();
    // curavel-aree: contesto (a typed code decoded in the settings' snapshot)
    if (const auto d = DescrizioneProfiloAgenda(t->IBDatabase1(), t->IBTransaction1(), ApostrofoInAcuto(codice)))
        StaticProfessionista->setText(*d);
}

void TRicAgeDaStoForm::ButtonProfessionistaClick()
{
    TDataModuleCuravelF *dm = DataModule();
    const RichiestaRicercaRVM r = RicercaProfessionistiAgenda(dm, EditProfessionista->text());
    // The search answers with one text of elements separated by ";", of which the first is the
    // code.
    const QString codice = EstraiElementoW(EseguiRicercaRVM(TabX()->GetNumUser(), this, r.Testo()), 1, ';');
    // Focus goes back to the field whether or not something was chosen.
    EditProfessionista->setFocus();
    // An empty answer leaves the typed code as it was. A new code set here fires textChanged, so
    // its description arrives through the same timer as a typed one.
    if (!codice.isEmpty())
        EditProfessionista->setText(codice);
}

// ---------------------------------------------------------------- preview and walk

void TRicAgeDaStoForm::ButtonAnteprimaClick()
{
    // The checks run from the dates to the presence of a code and then to its existence, and the
    // first that fails ends the method with the previous preview still open.
    if (!VerificaDate({EditDataInizio, EditDataFine}, this))
        return;
    const QString codice = EditProfessionista->text();
    if (!CampoRichiesto(EditProfessionista, QStringLiteral("Specificare un professionista collegato all'agenda"), this))
        return;
    // Converted once and used for the existence check, the count and the list, so that all three
    // look for the same stored code.
    const QString professionista = ApostrofoInAcuto(codice);
    // A code that is present may still be unknown: this tells a wrong code apart from a
    // professional who simply has no history in the period.
    if (!DataModule()->VerificaEsistenza(Blocco::ProfApp, {professionista})) {
        Avviso(QStringLiteral("Specificare un professionista collegato all'agenda esistente"), this);
        return;
    }
    // The grid is closed before the restart, because its query reads in the transaction about to
    // be ended.
    GridAnteprima->Chiudi();
    // read again: the history written since the window opened is listed too
    TransazionePropria *lettura = transazioneAnteprima_;
    RiavviaTransazione(lettura);
    const QDate inizio = EditDataInizio->date(), fine = EditDataFine->date();
    // Count and list use the same transaction, dates and professional, so the number shown agrees
    // with the rows in the grid.
    LabelTotRecord->setText(QString::number(ContaStoricoAgenda(lettura, inizio, fine, professionista)));
    // Painted at once, so the count is visible while the list is still being opened.
    LabelTotRecord->repaint();
    PreparaAnteprimaStorico(*QueryAnteprima, inizio, fine, professionista);
    // The grid receives the statement just prepared before it opens, otherwise it would keep the
    // one of an earlier preview.
    GridAnteprima->SQLIniziale = QueryAnteprima->SQL;
    GridAnteprima->Apri();
}

// Walks the rows of the last preview as they were read: changing the dates or the professional
// afterwards has no effect on them until the preview is run again.
void TRicAgeDaStoForm::ButtonElaboraClick()
{
    // Tested before IsEmpty, so a query that was never opened gets the request for a preview and
    // not the message about having no rows.
    if (!QueryAnteprima->Active()) {
        Avviso(QStringLiteral("Eseguire l'anteprima"), this);
        return;
    }
    if (QueryAnteprima->IsEmpty()) {
        Avviso(QStringLiteral("Nessun record da elaborare"), this);
        return;
    }
    if (!Conferma(QStringLiteral("Effettuare la ricostruzione dell'agenda dallo storico?"), this))
        return;

    {
        TInfoElabForm info(this);
        info.setWindowIcon(windowIcon());
        info.ButtonAnnulla->hide();
        info.Label1->setText(QStringLiteral("Ricostruzione da storico"));
        info.BarraProgresso->setValue(0);
        // Points to a local object, so it is set back to null before the block ends and info is
        // destroyed.
        InfoElab = &info;
        info.Mostra();
        // A text that is not a number gives 0, a case the percentage below allows for.
        const qint64 totale = LabelTotRecord->text().toLongLong();
        // the grid does not follow the rows while they are walked
        GridAnteprima->setUpdatesEnabled(false);
        qint64 n = 0;
        QStringList operazioni;
        // Starts again from the first row, since the user may have moved through the grid since
        // the preview.
        for (QueryAnteprima->First(); !QueryAnteprima->Eof(); QueryAnteprima->Next()) {
            ++n;
            info.Label2->setText("Giorno " + QueryAnteprima->FieldByName(QStringLiteral("DATA")).AsString());
            info.Label2->repaint();
            // curavel-importi: consenti (a count of rows, for the bar)
            const int p = totale > 0 ? int(std::lround(double(n) * 100.0 / double(totale))) : 100;
            // With 5 rows the second gives 2 * 100 / 5 = 40. The limit of 100 holds the bar in
            // range should the rows outnumber the total in the label.
            info.BarraProgresso->setValue(std::min(p, 100));
            info.BarraProgresso->repaint();
            // read only: what a rebuild would write into the agenda is not decided here
            operazioni << QueryAnteprima->FieldByName(QStringLiteral("OPERAZIONE")).AsString();
        }
        InfoElab = nullptr;
        info.close();
        // Painting is turned on again before the preview below fills the grid anew.
        GridAnteprima->setUpdatesEnabled(true);
    }
    // The walk left the query past its last row; running the preview again reopens it and reads
    // the history afresh. The progress window is already gone, as its block has ended.
    ButtonAnteprimaClick();
    MessageDlg(QStringLiteral("Elaborazione completata: lo storico è stato letto, l'agenda non è stata modificata"),
               TipoMsg::Information, mbOK, this);
}

void AvviaRicAgeDaStoForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    // Decides whether the window may open. Both refusals show their own message before returning
    // false, so a setting that could not be read is not mistaken for one that is switched off.
    a.condizione = [](TDataModuleCuravelF *dm) {
        bool abilitato = false;
        try {
            abilitato = Impostazione::Attiva(dm->TabX(), Chiave::AbStoricoAge);
        } catch (const IBError &e) {
            Avviso("Impossibile leggere l'impostazione dello storico agenda:\r\n" + e.Messaggio());
            return false;
        }
        if (abilitato)
            return true;
        Avviso(QStringLiteral("Lo storico agenda non è abilitato"));
        return false;
    };
    // Builds the window without an owner widget, on the data module received from AvviaFinestra.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TRicAgeDaStoForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
