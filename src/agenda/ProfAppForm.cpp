/*
 * Runs the registry window on the PROFAPP rows. The constructor builds the browse, edit and search
 * frames, then hands the base class a configuration of callbacks, through which the base calls
 * back here for locking, saving, deletion and search. Beside that cycle, the linked PROFESS code
 * is decoded into four display fields in both the browse and edit frames, with a separate timer
 * for each frame so that fast changes do not cost a query apiece. Those decodes, the
 * classification list and the deletion checks share the second transaction, which is restarted
 * before the lookups made while the window is in use. When opened on one professional, the window
 * positions on the linked profile or starts a new one with the code and name filled in.
 */
#include "agenda/ProfAppForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "agenda/ProfiliAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/FinestreRegistri.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {
// Shared by the check at saving and the check on leaving the field, so that the operator reads the
// same text in both cases.
const QString AvvisoCollegatoInesistente =
    QStringLiteral("Attenzione: impostato un codice professionista collegato inesistente");
} // namespace

TProfAppForm::TProfAppForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("ProfAppForm"))
{
    // The base class's own list query and grid under local names; MostraRigaCorrente reads the
    // same query through QueryLista().
    QueryProfApp = QueryLista();
    QueryProfApp->setObjectName(QStringLiteral("QueryProfApp"));
    GridProfApp = Griglia();
    TDataModuleCuravelF *dm = DataModule();

    // browse frame
    auto riga1 = [this](const QString &etichetta, const QString &nome, const QString &colonna) {
        return CampoRiga(FrameConsultazione(), CampiConsultazione(), etichetta, nome, colonna);
    };
    EditDescrizione1 =
        riga1(QStringLiteral("Descrizione"), QStringLiteral("EditDescrizione1"), QStringLiteral("DESCRIZIONE"));
    EditTempo1 = riga1(QStringLiteral("Tempo"), QStringLiteral("EditTempo1"), QStringLiteral("TEMPO"));
    // Unlike the text fields beside it, the tick is not given a column name, so MostraRigaCorrente
    // has to set it for the current row. It is disabled because this frame is for reading.
    CheckFisioterapia1 = new QCheckBox(QStringLiteral("Fisioterapista"), FrameConsultazione());
    CheckFisioterapia1->setObjectName(QStringLiteral("CheckFisioterapia1"));
    CheckFisioterapia1->setEnabled(false);
    // rowCount() is one past the last row index, so the tick gets a new row of its own; column 1
    // is the second column.
    CampiConsultazione()->addWidget(CheckFisioterapia1, CampiConsultazione()->rowCount(), 1);
    EditClassificazione1 = riga1(QStringLiteral("Classificazione"), QStringLiteral("EditClassificazione1"),
                                 QStringLiteral("CLASSIFICAZIONE"));
    EditCollegamento1 = riga1(QStringLiteral("Codice collegamento prof.poliambulatori"),
                              QStringLiteral("EditCollegamento1"), QStringLiteral("CODICECOLLEGAMENTO"));
    // These four do not come from the list query: decodifica() fills them from the professional
    // that the linked code names.
    EditTitolo1 = riga1(QStringLiteral("Titolo"), QStringLiteral("EditTitolo1"), QString());
    EditRagSoc1 = riga1(QStringLiteral("Rag.Soc."), QStringLiteral("EditRagSoc1"), QString());
    EditIscrOM1 = riga1(QStringLiteral("Iscr.O.M."), QStringLiteral("EditIscrOM1"), QString());
    EditSpecialita1 = riga1(QStringLiteral("Specialità"), QStringLiteral("EditSpecialita1"), QString());
    TimerDecodifica1 = TimerDigitazione(this, QStringLiteral("TimerDecodifica1"));
    ButtonEditaProfess = Pulsante(FrameConsultazione(), QStringLiteral("ButtonEditaProfess"),
                                  QStringLiteral("Edita prof. poliambulatori"));
    // Position count() - 1 puts the button just before the item that is last at this point: with
    // four items it goes in at index 3 and the old last one moves to 4.
    PulsantiConsultazione()->insertWidget(PulsantiConsultazione()->count() - 1, ButtonEditaProfess);

    // edit frame
    EditDescrizione2 = CampoTestoEditazione(QStringLiteral("Descrizione"), QStringLiteral("EditDescrizione2"),
                                            QStringLiteral("DESCRIZIONE"), 30);
    EditTempo2 = Campo(FrameEditazione(), QStringLiteral("EditTempo2"), 9);
    AggiungiRiga(
        CampiEditazione(),
        PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonTempo"), QStringLiteral("Tempo"), EditTempo2),
        EditTempo2);
    ComboClassificazione2 = new QComboBox(FrameEditazione());
    ComboClassificazione2->setObjectName(QStringLiteral("ComboClassificazione2"));
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonClassificazione"),
                                    QStringLiteral("Classificazione"), ComboClassificazione2),
                 ComboClassificazione2);
    CheckFisioterapia2 = new QCheckBox(QStringLiteral("Fisioterapista"), FrameEditazione());
    CheckFisioterapia2->setObjectName(QStringLiteral("CheckFisioterapia2"));
    CampiEditazione()->addWidget(CheckFisioterapia2, CampiEditazione()->rowCount(), 1);
    EditCollegamento2 = Campo(FrameEditazione(), QStringLiteral("EditCollegamento2"), 10);
    ButtonCollegamento2 = Pulsante(FrameEditazione(), QStringLiteral("ButtonCollegamento2"),
                                   QStringLiteral("C&odice collegamento prof.poliambulatori"));
    AggiungiRiga(CampiEditazione(), ButtonCollegamento2, EditCollegamento2);
    // The decoded fields of the edit frame are read-only and stay out of c.Campi: they mirror the
    // linked professional and are not saved with the profile.
    auto riga2 = [this](const QString &etichetta, const QString &nome) {
        QLineEdit *e = CampoSolaLettura(FrameEditazione(), nome);
        AggiungiRiga(CampiEditazione(), Etichetta(FrameEditazione(), "Label" + nome, etichetta), e);
        return e;
    };
    EditTitolo2 = riga2(QStringLiteral("Titolo"), QStringLiteral("EditTitolo2"));
    EditRagSoc2 = riga2(QStringLiteral("Rag.Soc."), QStringLiteral("EditRagSoc2"));
    EditIscrOM2 = riga2(QStringLiteral("Iscr.O.M."), QStringLiteral("EditIscrOM2"));
    EditSpecialita2 = riga2(QStringLiteral("Specialità"), QStringLiteral("EditSpecialita2"));
    TimerDecodifica2 = TimerDigitazione(this, QStringLiteral("TimerDecodifica2"));
    // Without this filter, eventFilter() would not see the focus leaving the linked code.
    EditCollegamento2->installEventFilter(this);

    // the classifications, after an empty first entry
    ComboClassificazione2->addItem(QString());
    Transazione2()->Assicura();
    ComboClassificazione2->addItems(ClassificazioniProfiliAgenda(TabX()->IBDatabase1(), Transazione2()));

    // search frame
    EditCodiceRic = CampoCriterio(QStringLiteral("Codice"), QStringLiteral("EditCodiceRic"), 10);
    EditDescrizioneRic = CampoCriterio(QStringLiteral("Descrizione"), QStringLiteral("EditDescrizioneRic"), 30);
    EditCodiceRicCorr = CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Codice corrente"),
                                  QStringLiteral("EditCodiceRicCorr"), QStringLiteral("CODICE"));
    EditDescrizioneRicCorr = CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Descrizione corrente"),
                                       QStringLiteral("EditDescrizioneRicCorr"), QStringLiteral("DESCRIZIONE"));

    // the linked professional is decoded once the code stops changing
    Collega(TimerDecodifica1, &QTimer::timeout, this,
            [this] { decodifica(EditCollegamento1->text(), EditTitolo1, EditRagSoc1, EditIscrOM1, EditSpecialita1); });
    Collega(TimerDecodifica2, &QTimer::timeout, this,
            [this] { decodifica(EditCollegamento2->text(), EditTitolo2, EditRagSoc2, EditIscrOM2, EditSpecialita2); });
    // textChanged also fires on setText(), so a code put in by the program is decoded just like a
    // typed one. The old names are cleared at once, because until the timer fires they would stand
    // beside a code they do not belong to. Starting a running timer begins its wait again.
    Collega(EditCollegamento2, &QLineEdit::textChanged, this, [this] {
        for (QLineEdit *e : {EditTitolo2, EditRagSoc2, EditIscrOM2, EditSpecialita2})
            e->clear();
        TimerDecodifica2->start();
    });
    Collega(ButtonCollegamento2, &QPushButton::clicked, this, [this] { RicercaCollegamento(); });
    Collega(ButtonEditaProfess, &QPushButton::clicked, this, [this] { EditaProfessionista(); });

    // Everything particular to this registry goes into this structure. The callbacks capture this
    // window and the data module by pointer, so both must outlive any use of them.
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione professionisti");
    c.Tabella = QStringLiteral("PROFAPP");
    c.SituazioneForm = dm->Situazioni().FormProfApp;
    c.SituazioneGriglia = dm->Situazioni().RVMGridProfApp;
    c.TitoloNuovo = QStringLiteral("Inserimento codice professionista");
    c.LunghezzaCodice = 10;
    c.AvvisoLunghezza = QStringLiteral("Inserire un codice di al massimo 10 caratteri");
    // The existence check and the lock address a profile in the same way, by block type and a key
    // with the code as its single part.
    c.Esiste = [dm](const QString &codice) { return dm->VerificaEsistenza(Blocco::ProfApp, {codice}); };
    c.Lock = [dm](const QString &codice, bool blocca) { return dm->CheckLock(Blocco::ProfApp, {codice}, blocca); };
    // Pairs each edit widget with the column it is loaded from and saved to. A new column of the
    // edit frame needs its widget created above and an entry here.
    c.Campi = {CampoIntero(EditTempo2, QStringLiteral("TEMPO")),
               CampoElenco(ComboClassificazione2, QStringLiteral("CLASSIFICAZIONE")),
               CampoSpunta(CheckFisioterapia2, QStringLiteral("FISIOTERAPIA")),
               CampoTesto(EditCollegamento2, QStringLiteral("CODICECOLLEGAMENTO"))};
    // A check returns true to let the save continue. The time must be a number within the 32-bit
    // integer range; the linked code may be wrong and the save still goes through.
    c.Controlli = {
        ControlloNumero(EditTempo2, RegolaNumero::Intero(QStringLiteral("Tempo"), INT32_MIN, INT32_MAX)
                                        .ConAvviso(QStringLiteral(
                                            "Attenzione: impostare un valore numerico valido per \"Tempo\""))),
        // an unknown linked code is only a warning: the save goes on
        [this, dm] {
            CampoEsistente(
                EditCollegamento2, [dm](const QString &c) { return dm->VerificaEsistenza(Blocco::Profess, {c}); },
                AvvisoCollegatoInesistente, this);
            return true;
        },
    };
    // Returning false stops the deletion, after a message that names what must be deleted first.
    // Each check queries the database at the moment of deletion instead of relying on the list on
    // screen, which may be older.
    c.ControlliEliminazione = {
        [this](const QString &codice) {
            if (!esistonoRighe(ProfiloConSettimanaBase, codice))
                return true;
            Avviso(QStringLiteral("Attenzione: eliminare prima la settimana base associata"), this);
            return false;
        },
        [this](const QString &codice) {
            if (!esistonoRighe(ProfiloConProfessionistiCollegati, codice))
                return true;
            Avviso(QStringLiteral("Attenzione: eliminare prima i professionisti collegati"), this);
            return false;
        },
    };
    // Adds the conditions to the query's text and, in step with them, a readable summary of the
    // search.
    c.CriteriRicerca = [this](QStringList &sql, QString &sommario) {
        CriterioContiene(sql, sommario, QStringLiteral("CODICE"), EditCodiceRic->text());
        CriterioContiene(sql, sommario, QStringLiteral("DESCRIZIONE"), EditDescrizioneRic->text());
    };
    // Has to clear the same fields that CriteriRicerca reads; a criterion added there and not here
    // would survive the reset.
    c.AnnullaCriteri = [this] {
        EditCodiceRic->clear();
        EditDescrizioneRic->clear();
    };
    // Asks for the refresh button, the one ApriDaProfess later hides through Tasto::Aggiorna.
    c.PulsanteAggiorna = true;
    // Comes last because the configuration refers to widgets created above. It is moved from, so c
    // must not be used after this call.
    Configura(std::move(c));
}

// Puts the restart of the transaction in one place for the deletion checks. The read is a plain
// function pointer, so it takes the functions of ProfiliAgenda.h but not a lambda with captures.
bool TProfAppForm::esistonoRighe(bool (*lettura)(IBDatabase *, IBTransaction *, const QString &), const QString &codice)
{
    // restarted first, so that it sees what other users committed
    RiavviaTransazione(Transazione2());
    return lettura(TabX()->IBDatabase1(), Transazione2(), codice);
}

// Serves both frames, which pass their own four fields. Clearing comes first, so an empty or
// unknown code leaves blanks and not the details of the professional shown before. An empty code
// returns before the transaction is touched.
void TProfAppForm::decodifica(const QString &codice, QLineEdit *titolo, QLineEdit *ragSoc, QLineEdit *iscrOM,
                              QLineEdit *specialita)
{
    for (QLineEdit *e : {titolo, ragSoc, iscrOM, specialita})
        e->clear();
    if (codice.isEmpty())
        return;
    // Restarted so that the read sees what has been committed since the last one, such as changes
    // just made in the professionals registry.
    RiavviaTransazione(Transazione2());
    const auto p = Professionista(TabX()->IBDatabase1(), Transazione2(), codice);
    if (!p)
        return;
    titolo->setText(p->titolo);
    ragSoc->setText(p->ragioneSociale);
    iscrOM->setText(p->iscrizioneOrdine);
    specialita->setText(p->specialita);
}

void TProfAppForm::MostraRigaCorrente()
{
    // The base class goes first because it fills EditCollegamento1 from the row, and the
    // comparison below needs the new value.
    TFormRegistro::MostraRigaCorrente();
    // With an empty list, or past its end, riga is false and the && below stops before reading a
    // field of a row that is not there. The tick then goes off.
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    CheckFisioterapia1->setChecked(riga && QueryLista()->FieldByName(QStringLiteral("FISIOTERAPIA")).AsString() == "1");
    // Compares with the code shown last, so moving between rows with the same link neither blanks
    // the fields nor queries again. Passing quickly over rows linked to A, B and C restarts the
    // timer at each change, and the decode reads the code shown when it finally fires.
    if (EditCollegamento1->text() != collegamento1_) {
        collegamento1_ = EditCollegamento1->text();
        for (QLineEdit *e : {EditTitolo1, EditRagSoc1, EditIscrOM1, EditSpecialita1})
            e->clear();
        TimerDecodifica1->start();
    }
}

// Pairs columns of the list query with their headings; the names on the left must match the
// columns as the query returns them.
void TProfAppForm::DopoApertura()
{
    TitoliColonne({{"CODICE", "Codice"},
                   {"DESCRIZIONE", "Descrizione"},
                   {"TEMPO", "Tempo"},
                   {"CLASSIFICAZIONE", "Classificazione"},
                   {"FISIOTERAPIA", "Fisioterapista"},
                   {"CODICECOLLEGAMENTO", "Cod. collegamento"}});
}

bool TProfAppForm::eventFilter(QObject *o, QEvent *e)
{
    // leaving the linked code with an unknown professional brings the focus back
    if (o == EditCollegamento2 && e->type() == QEvent::FocusOut && StatoEditazione() != StatoEdit::Consultazione) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
        // Switching to another window, opening a popup and focus moved by the program do not count
        // as leaving the field. Tab, a mouse click or a keyboard shortcut do, and trigger the
        // check.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && motivo != Qt::OtherFocusReason) {
            EseguiComando(this, [this] {
                CampoEsistente(
                    EditCollegamento2,
                    [this](const QString &c) { return DataModule()->VerificaEsistenza(Blocco::Profess, {c}); },
                    AvvisoCollegatoInesistente, this);
            });
        }
    }
    // The event goes on to the base class even after a warning, so the field still gets its own
    // focus-out handling.
    return TFormRegistro::eventFilter(o, e);
}

// A code that the search puts into the field goes through textChanged, so the four names below it
// are cleared and decoded without further work here.
void TProfAppForm::RicercaCollegamento() { RicercaProfessionistaInCampo(DataModule(), EditCollegamento2); }

// Opens the professionals registry on the code linked to the current row. The refusals run from
// cheapest to dearest: empty list, row without a link, registry not available, and last the code
// itself, which only the attempt to open can judge.
void TProfAppForm::EditaProfessionista()
{
    if (ListaVuota()) {
        Avviso(MessaggiEditazione::TabellaVuota, this);
        return;
    }
    // Read from the query's current row, the same column that EditCollegamento1 displays.
    const QString codice = QueryLista()->FieldByName(QStringLiteral("CODICECOLLEGAMENTO")).AsString();
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Manca il codice collegamento professionista poliambulatori"), this);
        return;
    }
    const ApriRegistroProfessionisti &apri = RegistroProfessionisti();
    if (!apri.Disponibile(this))
        return;
    if (!apri(this, RifDataModule, codice)) {
        Avviso(QStringLiteral("Attenzione: codice professionista inesistente"), this);
        return;
    }
    // Decoded directly because the professional's details may have changed in the registry while
    // the code has not: MostraRigaCorrente compares codes, so it would not start the timer.
    decodifica(codice, EditTitolo1, EditRagSoc1, EditIscrOM1, EditSpecialita1);
}

// Entry point for the professionals registry. The edit button is hidden because it would lead back
// to the registry this window was opened from. An existing profile is simply selected; otherwise,
// once the operator agrees, a new one is started but not saved here.
void TProfAppForm::ApriDaProfess(const QString &codiceProfessionista)
{
    ButtonEditaProfess->hide();
    PulsanteRegistro(Tasto::Aggiorna)->hide();
    if (Localizza(QStringLiteral("CODICECOLLEGAMENTO"), codiceProfessionista))
        return;
    if (!Conferma(QStringLiteral("Vuoi creare il profilo agenda per il professionista?"), this))
        return;
    // The new row has to be started before the fields are filled, since the values set below are
    // meant for it.
    Nuovo();
    QString nome;
    {
        RiavviaTransazione(Transazione2());
        // A code without a professional gives an empty name, so the description is left for the
        // operator to type.
        nome = NomeProfessionista(TabX()->IBDatabase1(), Transazione2(), codiceProfessionista).value_or(QString());
    }
    // Also starts the decode of the four linked fields, through textChanged.
    EditCollegamento2->setText(codiceProfessionista);
    // the profile's name holds 30 characters
    EditDescrizione2->setText(nome.left(30));
}

// Describes the start and leaves it to AvviaFinestra: which checks to make, combined as flags, and
// how to build the window. The factory captures nothing and gives the window no owner.
void AvviaProfAppForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TProfAppForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
