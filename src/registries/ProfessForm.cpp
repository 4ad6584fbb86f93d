/*
 * Builds and runs the window on the professionals (table PROFESS): browse, edit and search frames
 * driven by the registry base, plus a notebook page with one professional's price list. The
 * constructor creates the widgets, connects them and hands the base a configuration whose lambdas
 * read those widgets later, at search, check and save time. The price-list page works under two
 * locks, on the professional and on the list, which VaiAPrestazioni asks for and lasciaPrestazioni
 * gives back. PrestazModificate, shared by pointer with the page's edit frame, tells whether the
 * list has unsaved changes. SettaPerEdizione and SettaPerConsultazione open the window on one code
 * for a caller, and from then on the end of an edit closes it.
 */
#include "registries/ProfessForm.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestreRegistri.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "registries/FrameProfessPrestazButton.h"
#include "registries/FrameProfessPrestazEdit.h"
#include "registries/OperazioniProfessionisti.h"
#include "registries/ProfiloContabileProfess.h"
#include "registries/TablePrestaz.h"

namespace curavel {

namespace {

// One stamp row: the table column, the column of its flag, the caption, the stem of the widget
// names and the length limit of the edit field. Captions are read as UTF-8 because some have
// accents, the other texts as Latin-1. With the stem "Pi" the edit frame gets EditPi2, CheckTPi2
// and DidascaliaPi2.
struct CampoTimbro {
    const char *colonna, *flag, *didascalia, *nome;
    int larghezza;
};
// The fields of the stamp, each with its flag "T", in the order of the stamp rows.
const CampoTimbro Timbro[TProfessForm::NumeroTimbro] = {
    {"TITOLO", "TTITOLO", "Titolo", "Titolo", 5},
    {"RAGSOC", "TRAGSOC", "Rag.Soc.", "RagSoc", 64},
    {"SPECIALITA", "TSPECIALITA", "Specialità", "Specialita", 70},
    {"ISCROM", "TISCROM", "Iscr.O.M.", "IscrOM", 10},
    {"PI", "TPI", "P.Iva", "Pi", 11},
    {"CF", "TCF", "CF", "Cf", 16},
    {"INDIRIZZO", "TINDIRIZZO", "Indirizzo", "Indirizzo", 32},
    {"CAP", "TCAP", "Cap", "Cap", 6},
    {"CITTA", "TCITTA", "Città", "Citta", 32},
    {"PROVINCIA", "TPROVINCIA", "Provincia", "Provincia", 4},
    {"TELEFONO", "TTELEFONO", "Telefono", "Telefono", 40},
    {"TELAB", "TTELAB", "Tel.Ab.", "TelAb", 15},
    {"TELUFF", "TTELUFF", "Tel.Uff.", "TelUff", 15},
    {"TELCEL", "TTELCEL", "Tel.Cell.", "TelCel", 15},
    {"TELFAX", "TTELFAX", "Tel.Fax", "TelFax", 15},
};

// Shown by the "?" button beside the notes. Here the notes are only loaded, edited and saved; no
// tag is interpreted in this window.
const QString LegendaNote = QStringLiteral(
    "Legenda tag riconosciuti \r\r- <FATTURA EMESSA DAL PROFESSIONISTA>: In fase di fatturazione dall'agenda con "
    "questo tag è possibile generare una fattura professionista anziché una fattura normale (come previsto di "
    "default dal programma)\r\r- <NCOPIEFT n>: Nelle fatture del professionista, premendo Stampa verrà proposta la "
    "stampa di n copie");
const QString AvvisoPremereNuovoProfess = MessaggiEditazione::PremereNuovo;

} // namespace

// The order of construction matters: collegaSegnali dereferences the buttons of the price-list
// page, and configurazione captures the edit fields in its checks and field list, so both come
// after every frame has been built.
TProfessForm::TProfessForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("ProfessForm"))
{
    // Second names for the query and grid the base already owns, not new objects.
    QueryProfess = QueryLista();
    QueryProfess->setObjectName(QStringLiteral("QueryProfess"));
    GridProfess = Griglia();
    FrameConsultazione()->setObjectName(QStringLiteral("FrameProfessEdit1"));
    FrameEditazione()->setObjectName(QStringLiteral("FrameProfessEdit2"));
    FrameRicerche()->setObjectName(QStringLiteral("FrameProfessRicerche"));
    resize(820, 700);
    // the many fields scroll in half the height; the list has the other half
    SpazioCampi(1);

    // Read once, when the window is built, and true only for the exact text "Si". DopoCambioPagina
    // uses it to enable the accounting profile button.
    CollegamentoContabilita = TabX()->CaricaParametro(QStringLiteral("Attiva contabilità")) == QStringLiteral("Si");
    PercorsoReport = ConSeparatore(TabX()->GetV(ChiaveContesto::BinDir)) + QStringLiteral("Report/PROFESS1.LST");

    creaSchedaConsultazione();
    creaPulsantiConsultazione();
    creaSchedaEditazione();
    creaSchedaRicerche();
    creaPaginaPrestazioni();
    collegaSegnali();
    Configura(configurazione());
}

// The browse frame: every column read only, the flags beside their fields.
void TProfessForm::creaSchedaConsultazione()
{
    // Flags and notes are not bound to a column as the CampoRiga fields are, so MostraRigaCorrente
    // fills them by hand for each row. The flags are disabled because they only display a value.
    for (int i = 0; i < NumeroTimbro; ++i) {
        const CampoTimbro &t = Timbro[i];
        QLineEdit *e = CampoRiga(FrameConsultazione(), CampiConsultazione(), QString::fromUtf8(t.didascalia),
                                 "Edit" + QString::fromLatin1(t.nome) + "1", QString::fromLatin1(t.colonna));
        auto *flag = new QCheckBox(QStringLiteral("T"), FrameConsultazione());
        flag->setObjectName("CheckT" + QString::fromLatin1(t.nome) + "1");
        flag->setEnabled(false);
        // CampoRiga has just appended the field's row, so rowCount() - 1 is that same row and the
        // flag lands beside its field, in column 2.
        CampiConsultazione()->addWidget(flag, CampiConsultazione()->rowCount() - 1, 2);
        FlagTimbro1[i] = flag;
        // Index 1 is the RAGSOC row of Timbro.
        if (i == 1)
            EditRagSoc1 = e;
    }
    CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("Luogo Nasc."),
              QStringLiteral("EditLuogoNascita1"), QStringLiteral("LUOGONASCITA"));
    CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("Nato il"), QStringLiteral("EditDataNascita1"),
              QStringLiteral("DATANASCITA"));
    CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("% Ritenuta"),
              QStringLiteral("EditPercRitenuta1"), QStringLiteral("PERCRITENUTA"));
    CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("% Contr. Prev."),
              QStringLiteral("EditPercContributoPrev1"), QStringLiteral("PERCCONTRIBUTOPREV"));
    memoNote1_ = new QPlainTextEdit(FrameConsultazione());
    memoNote1_->setObjectName(QStringLiteral("MemoNote1"));
    memoNote1_->setReadOnly(true);
    memoNote1_->setTabChangesFocus(true);
    memoNote1_->setMaximumHeight(60);
    AggiungiRiga(
        CampiConsultazione(),
        PulsanteDidascalia(FrameConsultazione(), QStringLiteral("DidascaliaNote1"), QStringLiteral("Note"), memoNote1_),
        memoNote1_);
}

void TProfessForm::creaPulsantiConsultazione()
{
    ButtonStampa = Pulsante(FrameConsultazione(), QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonProfiloContab =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonProfiloContab"), QStringLiteral("Pr&ofilo contab."));
    ButtonProfiloAgenda =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonProfiloAgenda"), QStringLiteral("Pro&filo agenda"));
    ButtonPrestazioni =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonPrestazioni"), QStringLiteral("&Prestazioni"));
    CheckEditRep = new QCheckBox(QStringLiteral("Edit rep."), FrameConsultazione());
    CheckEditRep->setObjectName(QStringLiteral("CheckEditRep"));
    // The new buttons go right after the search button; dopo grows with each insertion, so they
    // keep the order of the list.
    int dopo = PulsantiConsultazione()->indexOf(PulsanteRegistro(Tasto::Ricerche)) + 1;
    for (QWidget *w :
         std::initializer_list<QWidget *>{ButtonStampa, ButtonProfiloContab, ButtonProfiloAgenda, ButtonPrestazioni})
        PulsantiConsultazione()->insertWidget(dopo++, w);
    // Index count() - 1 puts the check box before the layout's last item, which stays last.
    PulsantiConsultazione()->insertWidget(PulsantiConsultazione()->count() - 1, CheckEditRep);
}

void TProfessForm::creaSchedaEditazione()
{
    for (int i = 0; i < NumeroTimbro; ++i) {
        const CampoTimbro &t = Timbro[i];
        const QString nome = QString::fromLatin1(t.nome);
        QLineEdit *e = Campo(FrameEditazione(), "Edit" + nome + "2", t.larghezza);
        // The row number is taken once, before anything is added: the first addWidget makes
        // rowCount() grow, and reading it again would put caption, field and flag on different
        // rows.
        const int r = CampiEditazione()->rowCount();
        CampiEditazione()->addWidget(
            PulsanteDidascalia(FrameEditazione(), "Didascalia" + nome + "2", QString::fromUtf8(t.didascalia), e), r, 0);
        CampiEditazione()->addWidget(e, r, 1);
        auto *flag = new QCheckBox(QStringLiteral("T"), FrameEditazione());
        flag->setObjectName("CheckT" + nome + "2");
        CampiEditazione()->addWidget(flag, r, 2);
        CampiTimbro2[i] = e;
        FlagTimbro2[i] = flag;
    }
    // These names are picked by position in Timbro: 0 TITOLO, 1 RAGSOC, 4 PI, 5 CF. A row inserted
    // or moved in the table needs these indexes changed too, otherwise the VAT and fiscal code
    // checks would run on other fields.
    EditTitolo2 = CampiTimbro2[0];
    EditRagSoc2 = CampiTimbro2[1];
    EditPi2 = CampiTimbro2[4];
    EditCf2 = CampiTimbro2[5];
    // Adds a captioned field on a row of its own, without a flag. The caption button's object name
    // is "Didascalia" plus the field's name.
    auto campo2 = [this](const QString &didascalia, const QString &nome, int massimo) {
        QLineEdit *e = Campo(FrameEditazione(), nome, massimo);
        AggiungiRiga(CampiEditazione(), PulsanteDidascalia(FrameEditazione(), "Didascalia" + nome, didascalia, e), e);
        return e;
    };
    EditLuogoNascita2 = campo2(QStringLiteral("Luogo Nasc."), QStringLiteral("EditLuogoNascita2"), 32);
    EditDataNascita2 = CampoEditData(FrameEditazione(), QStringLiteral("EditDataNascita2"));
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("DidascaliaEditDataNascita2"),
                                    QStringLiteral("Nato il"), EditDataNascita2),
                 EditDataNascita2);
    MemoNote2 = new QPlainTextEdit(FrameEditazione());
    MemoNote2->setObjectName(QStringLiteral("MemoNote2"));
    // Tab moves to the next field instead of writing a tab character into the notes.
    MemoNote2->setTabChangesFocus(true);
    MemoNote2->setMaximumHeight(70);
    ButtonNoteHelp = Pulsante(FrameEditazione(), QStringLiteral("ButtonNoteHelp"), QStringLiteral("?"));
    const int r = CampiEditazione()->rowCount();
    CampiEditazione()->addWidget(
        PulsanteDidascalia(FrameEditazione(), QStringLiteral("DidascaliaNote2"), QStringLiteral("Note"), MemoNote2), r,
        0);
    CampiEditazione()->addWidget(MemoNote2, r, 1);
    CampiEditazione()->addWidget(ButtonNoteHelp, r, 2);
    // a number takes every key typed: its check reads the whole text
    EditPercRitenuta2 = campo2(QStringLiteral("% Ritenuta"), QStringLiteral("EditPercRitenuta2"), 0);
    EditPercContributoPrev2 = campo2(QStringLiteral("% Contr. Prev."), QStringLiteral("EditPercContributoPrev2"), 0);
    VirgolaDecimale(EditPercRitenuta2);
    VirgolaDecimale(EditPercContributoPrev2);

    // Leaving either field starts its check in eventFilter. The same fields are checked again by
    // controlliEditazione, since the exit check only warns and does not run for every way of
    // losing focus.
    EditPi2->installEventFilter(this);
    EditCf2->installEventFilter(this);
}

void TProfessForm::creaSchedaRicerche()
{
    // The first two fields are the search criteria, read and cleared by the lambdas in
    // configurazione. The "corrente" rows below are bound to columns and take no part in the
    // search.
    EditCodiceRic = CampoCriterio(QStringLiteral("Codice"), QStringLiteral("EditCodiceRic"), 10);
    EditRagSocRic = CampoCriterio(QStringLiteral("Rag. Soc."), QStringLiteral("EditRagSocRic"), 64);
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Codice corrente"), QStringLiteral("EditCodiceRicCorr"),
              QStringLiteral("CODICE"));
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Rag. Soc. corrente"),
              QStringLiteral("EditRagSocRicCorr"), QStringLiteral("RAGSOC"));
}

// The price-list page, after the registry's own pages.
void TProfessForm::creaPaginaPrestazioni()
{
    PaginaPrestaz = new QWidget(Notebook());
    PaginaPrestaz->setObjectName(QStringLiteral("Prestaz"));
    auto *v = new QVBoxLayout(PaginaPrestaz);
    // Table and edit frame receive the addresses of this window's own flags, not copies, so a
    // change made on one side is seen at once on the other. The window itself only ever clears
    // PrestazModificate; it relies on the page to raise it. The table is created before the frame
    // because the frame takes it as an argument.
    TablePrestaz = new TTablePrestaz(&InserimentoPrestazConsentito, &EliminazionePrestazConsentita, this);
    FrameProfessPrestazEdit =
        new TFrameProfessPrestazEdit(PaginaPrestaz, RifTabX, RifDataModule, TablePrestaz, &InserimentoPrestazConsentito,
                                     &EliminazionePrestazConsentita, &PrestazModificate);
    FrameProfessPrestazButton = new TFrameProfessPrestazButton(PaginaPrestaz);
    v->addWidget(FrameProfessPrestazEdit, 1);
    v->addWidget(FrameProfessPrestazButton);
    FrameProfessPrestazEdit->Inizializza();
    FrameProfessPrestazButton->Inizializza();
    // Added last, so the indexes of the base's pages do not move: DopoCambioPagina counts on page
    // 0 being the browse page.
    Notebook()->addWidget(PaginaPrestaz);
}

void TProfessForm::collegaSegnali()
{
    Collega(ButtonStampa, &QPushButton::clicked, this, [this] { Stampa(); });
    Collega(ButtonProfiloAgenda, &QPushButton::clicked, this, [this] { ProfiloAgenda(); });
    Collega(ButtonPrestazioni, &QPushButton::clicked, this, [this] { Prestazioni(); });
    Collega(ButtonProfiloContab, &QPushButton::clicked, this, [this] { ProfiloContabile(); });
    Collega(ButtonNoteHelp, &QPushButton::clicked, this,
            [this] { MessageDlg(LegendaNote, TipoMsg::Information, mbOK, this); });
    // The caption button is created by the base and found by object name; if the name does not
    // match, the caption simply stays without a command.
    if (auto *b = FrameConsultazione()->findChild<QPushButton *>(QStringLiteral("DidascaliaEditCodiceConsultazione")))
        Collega(b, &QPushButton::clicked, this, &TProfessForm::cercaCodice);

    // Save and close pass through the window, which holds the locks and the code of the open list.
    // The row commands go straight to the edit frame. The lambdas capture the frame pointer by
    // value, so they do not depend on this local variable.
    TFrameProfessPrestazEdit *e = FrameProfessPrestazEdit;
    TFrameProfessPrestazButton *b = FrameProfessPrestazButton;
    Collega(b->ButtonMemorizza, &QPushButton::clicked, this, [this] { MemorizzazionePrestazioni(); });
    Collega(b->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiPrestazioni(); });
    Collega(b->ButtonNuovaRiga, &QPushButton::clicked, this, [e] { e->NuovaRiga(); });
    Collega(b->ButtonElimina, &QPushButton::clicked, this, [e] { e->EliminaRiga(); });
    Collega(b->ButtonAnnulla, &QPushButton::clicked, this, [e] { e->AnnullaModifiche(); });
    Collega(b->ButtonRiportoGruppo, &QPushButton::clicked, this, [e] { e->RiportoGruppoPrestStd(); });
    Collega(b->ButtonNuovaRigaStd, &QPushButton::clicked, this, [e] { e->RicerchePrestazioniStandard(); });
    Collega(b->ButtonAzzeraTutto, &QPushButton::clicked, this, [e] { e->AzzeraTutto(); });
}

// "&Codice" opens the grid's search on the code column
void TProfessForm::cercaCodice()
{
    // Only the column changes, the current row stays. With no valid cell, or if the list has no
    // CODICE column (negative index), the current cell is left alone and the search opens all the
    // same.
    const int c = Griglia()->Modello()->ColonnaPerNome(QStringLiteral("CODICE"));
    if (c >= 0 && Griglia()->currentIndex().isValid())
        Griglia()->setCurrentIndex(Griglia()->Modello()->index(Griglia()->currentIndex().row(), c));
    Griglia()->Ricerca();
}

// Everything the base needs to know about this registry. The lambdas run long after this method
// has returned: they capture this or the data module pointer, never a local by reference, and read
// the fields' text at the moment of the call.
ConfigurazioneRegistro TProfessForm::configurazione()
{
    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione professionisti");
    c.Tabella = QStringLiteral("PROFESS");
    c.SituazioneForm = dm->Situazioni().FormProfess;
    c.SituazioneGriglia = dm->Situazioni().RVMGridProfess;
    c.TitoloNuovo = QStringLiteral("Nuovo professionista");
    c.PromptNuovo = QStringLiteral("Inserisci codice");
    c.PropostaCodice = [this] { return PropostaCodice(); };
    c.LunghezzaCodice = 10;
    c.AvvisoLunghezza =
        QStringLiteral("Attenzione: il codice professionista non deve superare i 10 caratteri di lunghezza");
    c.AvvisoCodiceInUso = QStringLiteral("Attenzione: il codice inserito è già in uso per un altro professionista");
    c.Esiste = [dm](const QString &codice) { return dm->VerificaEsistenza(Blocco::Profess, {codice}); };
    // A second check beside Esiste: codiceOccupato restarts Transazione2 and asks a query of its
    // own instead of the data module.
    c.CodiceOccupato = [this](const QString &codice) { return codiceOccupato(codice); };
    c.Lock = [dm](const QString &codice, bool blocca) { return dm->CheckLock(Blocco::Profess, {codice}, blocca); };
    // Each stamp flag gets the SQL literal '0', quotes included, so a new professional starts with
    // every flag unticked; "1" is the value that MostraRigaCorrente shows as ticked.
    for (const CampoTimbro &t : Timbro)
        c.ValoriRigaChiave.push_back({QString::fromLatin1(t.flag), QStringLiteral("'0'")});
    c.Campi = campiEditazione();
    c.Controlli = controlliEditazione();
    c.CriteriRicerca = [this](QStringList &sql, QString &sommario) {
        CriterioContiene(sql, sommario, QStringLiteral("CODICE"), EditCodiceRic->text());
        CriterioContiene(sql, sommario, QStringLiteral("RAGSOC"), EditRagSocRic->text());
    };
    c.AnnullaCriteri = [this] {
        EditCodiceRic->clear();
        EditRagSocRic->clear();
    };
    c.PulsanteAggiorna = true;
    return c;
}

// The stamp's fields each with its flag, then the others, in the order they were laid out.
std::vector<CampoRegistro> TProfessForm::campiEditazione()
{
    std::vector<CampoRegistro> campi;
    for (int i = 0; i < NumeroTimbro; ++i) {
        campi.push_back(CampoTesto(CampiTimbro2[i], QString::fromLatin1(Timbro[i].colonna)));
        campi.push_back(CampoSpunta(FlagTimbro2[i], QString::fromLatin1(Timbro[i].flag)));
    }
    campi.push_back(CampoTesto(EditLuogoNascita2, QStringLiteral("LUOGONASCITA")));
    // The birth date is converted both ways with the library's date format. A null column empties
    // the field, and an empty field is written back as null.
    campi.push_back({QStringLiteral("DATANASCITA"), [this] { EditDataNascita2->clear(); },
                     [this](IBQuery *riga) {
                         const IBField &f = riga->FieldByName(QStringLiteral("DATANASCITA"));
                         EditDataNascita2->setText(f.IsNull() ? QString() : FormatiLibreria().DateToStr(f.AsDate()));
                     },
                     [this]() -> QVariant {
                         // A text that is not a date also gives null here, so it would be lost
                         // without a word; the first check of controlliEditazione is what refuses
                         // it with a message. The date is dereferenced only when the conversion
                         // succeeded.
                         const auto d = FormatiLibreria().StrToDate(EditDataNascita2->text().trimmed());
                         return EditDataNascita2->text().trimmed().isEmpty() || !d ? QVariant() : QVariant(*d);
                     }});
    campi.push_back(
        {QStringLiteral("NOTE"), [this] { MemoNote2->clear(); },
         [this](IBQuery *riga) { MemoNote2->setPlainText(riga->FieldByName(QStringLiteral("NOTE")).AsString()); },
         [this]() -> QVariant {
             // Notes left empty are stored as null, not as an empty string. Spaces count as text,
             // because nothing is trimmed here.
             const QString t = MemoNote2->toPlainText();
             return t.isEmpty() ? QVariant() : QVariant(ApostrofoInAcuto(t));
         }});
    campi.push_back(CampoDecimale(EditPercRitenuta2, QStringLiteral("PERCRITENUTA")));
    campi.push_back(CampoDecimale(EditPercContributoPrev2, QStringLiteral("PERCCONTRIBUTOPREV")));
    return campi;
}

// The checks on the edit fields, each returning true to accept. Date, VAT number and fiscal code
// may be left empty; a refused value brings a message and, where a field is given, goes through
// RifiutaCampo on that field.
std::vector<ControlloRegistro> TProfessForm::controlliEditazione()
{
    // A null field means there is no field to go back to: the message is shown on its own and the
    // check still fails.
    auto avviso = [this](const QString &testo, QWidget *campo) {
        if (campo)
            return RifiutaCampo(campo, testo, this);
        Avviso(testo, this);
        return false;
    };
    return {
        [this, avviso] {
            const QString t = EditDataNascita2->text().trimmed();
            if (t.isEmpty() || FormatiLibreria().StrToDate(t))
                return true;
            return avviso(QStringLiteral("Attenzione: specificare una data nascita valida"), EditDataNascita2);
        },
        [this, avviso] {
            QString messaggio;
            if (EditPi2->text().isEmpty() || VerificaPartitaIva(EditPi2->text(), messaggio))
                return true;
            return avviso(messaggio, EditPi2);
        },
        [this, avviso] {
            // The field takes a fiscal code or, failing that, a VAT number. The second attempt
            // writes its message into a separate string, so when both fail the user reads the
            // reason given by the fiscal code check. The || order also means the VAT check runs
            // only after the first has failed.
            QString messaggio, comePartitaIva;
            const QString cf = EditCf2->text();
            if (cf.isEmpty() || VerificaCodiceFiscale(cf, true, messaggio) || VerificaPartitaIva(cf, comePartitaIva))
                return true;
            // The field is handed over only while the edit frame is open; otherwise the message
            // appears without a field.
            return avviso(messaggio, FrameEditazioneAperto() ? EditCf2 : nullptr);
        },
        ControlloNumero(EditPercRitenuta2,
                        RegolaNumero::Percentuale(QStringLiteral("% Ritenuta"))
                            .ConAvviso(QStringLiteral("Attenzione: specificare una percentuale ritenuta valida"))),
        ControlloNumero(
            EditPercContributoPrev2,
            RegolaNumero::Percentuale(QStringLiteral("% Contr. Prev."))
                .ConAvviso(QStringLiteral("Attenzione: specificare una percentuale contributo previdenziale valida"))),
    };
}

TProfessForm::~TProfessForm()
{
    // the page's locks go back to the data module while it still exists
    lasciaPrestazioni();
    // Set only by CreateDaTabX. A window built with a caller's data module leaves it to the
    // caller.
    if (datiPropri_) {
        delete *datiPropri_;
        delete datiPropri_;
    }
}

// Creates the window with a data module of its own. The base works with a pointer to the data
// module pointer, so that cell is allocated on the heap to outlive this function. Apertura comes
// before the constructor, which already reads settings and saved window positions through the data
// module. Module and cell then belong to the window, whose destructor deletes both.
TProfessForm *TProfessForm::CreateDaTabX(QWidget *owner, TTabXForm **rifTabX)
{
    auto **cella = new TDataModuleCuravelF *(new TDataModuleCuravelF(nullptr, rifTabX));
    MostraEsito((*cella)->Apertura());
    auto *f = new TProfessForm(owner, cella);
    f->datiPropri_ = cella;
    return f;
}

// Proposes the code for a new professional: the highest one plus one, with leading zeros. From
// "0041" comes "0042", from "0099" comes "0100". An empty table gives "0001". It is only a
// proposal; whether the code is in use is checked separately, through Esiste and CodiceOccupato.
QString TProfessForm::PropostaCodice()
{
    QString massimo;
    {
        // The transaction is restarted first, so the highest code is not read from an old view of
        // the table.
        RiavviaTransazione(Transazione2());
        massimo = CodiceProfessionistaMassimo(Transazione2());
    }
    if (massimo.isEmpty())
        return QStringLiteral("0001");
    bool ok = false;
    const qint64 n = massimo.toLongLong(&ok);
    // A highest code such as "A12" is not a number and cannot be increased: the user is told and
    // gets "0001", which may already be taken.
    if (!ok || n < 0) {
        ShowMessage(QStringLiteral("Problemi nell'autoincremento codice"), this);
        return QStringLiteral("0001");
    }
    // padded to the highest code's width, never cut: 99 gives 100
    return QString::number(n + 1).rightJustified(massimo.size(), QLatin1Char('0'));
}

bool TProfessForm::codiceOccupato(const QString &codice)
{
    RiavviaTransazione(Transazione2());
    return CodiceProfessionistaOccupato(Transazione2(), codice);
}

// The base fills the fields bound to columns; this adds the flags and the notes. Without a current
// row they are cleared, so nothing of the previous professional stays on screen.
void TProfessForm::MostraRigaCorrente()
{
    TFormRegistro::MostraRigaCorrente();
    // The fields are read only when this is true: the && and the ?: below keep FieldByName from
    // being called on an empty or finished list.
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    for (int i = 0; i < NumeroTimbro; ++i)
        FlagTimbro1[i]->setChecked(riga &&
                                   QueryLista()->FieldByName(QString::fromLatin1(Timbro[i].flag)).AsString() == "1");
    memoNote1_->setPlainText(riga ? QueryLista()->FieldByName(QStringLiteral("NOTE")).AsString() : QString());
}

void TProfessForm::DopoApertura()
{
    TitoliColonne({{"CODICE", "Codice"},
                   {"TITOLO", "Titolo"},
                   {"RAGSOC", "Rag.Soc."},
                   {"SPECIALITA", "Specialità"},
                   {"ISCROM", "Iscr.O.M."},
                   {"PI", "P.Iva"},
                   {"CF", "CF"},
                   {"CITTA", "Città"},
                   {"TELEFONO", "Telefono"}});
}

// The flag is passed to UscitaCodiceFiscale at each exit from the fiscal code field; resetting it
// on every change of state keeps one edit from affecting the next.
void TProfessForm::DopoSettaggio(StatoEdit) { AvvisoCfPartitaIva = false; }

// The extra buttons work only on the browse page, with the edit frame closed and the window not
// opened for consultation; the accounting profile also needs the accounting setting. In
// consultation the registry's own change and search buttons are turned off again at every page
// change.
void TProfessForm::DopoCambioPagina(int pagina)
{
    const bool consultazione = pagina == 0 && !FrameEditazioneAperto();
    for (QPushButton *b : {ButtonStampa, ButtonProfiloAgenda, ButtonPrestazioni})
        b->setEnabled(consultazione && !consultazione_);
    ButtonProfiloContab->setEnabled(consultazione && !consultazione_ && CollegamentoContabilita);
    if (consultazione_)
        for (Tasto t : {Tasto::Nuovo, Tasto::Edit, Tasto::Elimina, Tasto::Ricerche})
            PulsanteRegistro(t)->setEnabled(false);
}

// Only a window opened for a caller closes here; one opened on its own goes on with its list.
void TProfessForm::FineEditazione()
{
    if (ritorno_)
        ChiudiConEsito(mrCancel);
}

// Returns false without changing anything if the code is not in the list. ritorno_ must be set
// before EditX, because FineEditazione reads it when the edit ends.
bool TProfessForm::SettaPerEditazione(const QString &codice)
{
    if (!Localizza(QStringLiteral("CODICE"), codice))
        return false;
    ritorno_ = true;
    setResult(mrCancel);
    EditX();
    return true;
}

// Unlike SettaPerEditazione, the mode is set before the code is looked up, so the window stays in
// consultation even when the result is false. CambiaPagina on the page already shown is there to
// apply the new mode to the buttons.
bool TProfessForm::SettaPerConsultazione(const QString &codice)
{
    ritorno_ = true;
    consultazione_ = true;
    setResult(mrCancel);
    PulsanteRegistro(Tasto::Aggiorna)->hide();
    CheckEditRep->hide();
    CambiaPagina(Notebook()->currentIndex());
    return Localizza(QStringLiteral("CODICE"), codice);
}

void TProfessForm::DisabilitaRefresh() { PulsanteRegistro(Tasto::Aggiorna)->hide(); }

bool TProfessForm::eventFilter(QObject *o, QEvent *e)
{
    if ((o == EditPi2 || o == EditCf2) && e->type() == QEvent::FocusOut &&
        StatoEditazione() != StatoEdit::Consultazione) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
        // Switching to another window, opening a popup menu and a setFocus() from code do not
        // count as leaving the field. The last case avoids a chain of messages: with Tab from a
        // wrong VAT number to the fiscal code, the check moves focus back, and the fiscal code
        // field loses it with OtherFocusReason, so its own check does not start.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && motivo != Qt::OtherFocusReason) {
            if (o == EditPi2)
                EseguiComando(this, [this] { uscitaPartitaIva(); });
            else
                EseguiComando(this, [this] { uscitaCodiceFiscale(); });
        }
    }
    // The event always goes on to the base, so the field handles its loss of focus as usual.
    return TFormRegistro::eventFilter(o, e);
}

// Warns about a wrong VAT number and goes back to the field. An empty one is accepted, as it is
// when saving.
void TProfessForm::uscitaPartitaIva()
{
    QString messaggio;
    if (EditPi2->text().isEmpty() || VerificaPartitaIva(EditPi2->text(), messaggio))
        return;
    MessageDlg(messaggio, TipoMsg::Warning, mbOK, this);
    EditPi2->setFocus();
}

void TProfessForm::uscitaCodiceFiscale()
{
    if (!UscitaCodiceFiscale(EditCf2->text(), AvvisoCfPartitaIva, this))
        EditCf2->setFocus();
}

void TProfessForm::Stampa()
{
    if (ListaVuota()) {
        Avviso(MessaggiEditazione::TabellaVuota, this);
        return;
    }
    // The code is taken from the list row, but the data printed are read again from the database
    // further down, so they can be newer than what the list shows.
    const QString codice = CodiceRiga();
    const bool progetto = CheckEditRep->isChecked();
    TRichiestaStampa s(TabX());
    s.NomeFileReport = QStringLiteral("PROFESS1.LST");
    s.TitoloStampa =
        progetto ? QStringLiteral("Editazione stampa professionista") : QStringLiteral("Stampa professionista");
    s.Modo = progetto ? TRichiestaStampa::Progettazione : TRichiestaStampa::Anteprima;
    // Column declarations for the print's header and rows. The text widths of the stamp columns
    // match the limits in Timbro, for instance 70 for SPECIALITA and 64 for RAGSOC: a limit raised
    // there must be raised here as well.
    s.ColonneTestate = {
        "CODICE VARCHAR(10)",   "RAGSOC VARCHAR(64)", "TITOLO VARCHAR(5)",       "SPECIALITA VARCHAR(70)",
        "ISCROM VARCHAR(10)",   "PI VARCHAR(11)",     "CF VARCHAR(16)",          "INDIRIZZO VARCHAR(32)",
        "CAP VARCHAR(6)",       "CITTA VARCHAR(32)",  "PROVINCIA VARCHAR(4)",    "TELEFONO VARCHAR(40)",
        "TELAB VARCHAR(15)",    "TELUFF VARCHAR(15)", "TELCEL VARCHAR(15)",      "TELFAX VARCHAR(15)",
        "NOTE BLOB SUB_TYPE 1", "DATANASCITA DATE",   "LUOGONASCITA VARCHAR(32)"};
    s.ColonneRighe = {"CODICEPRESTAZIONE VARCHAR(10)", "DESCRIZIONE1 VARCHAR(50)",  "DESCRIZIONE2 VARCHAR(50)",
                      "PREZZOUNITARIO DECIMAL(15,2)",  "PERCENTUALE DECIMAL(15,2)", "PUNTEGGIO DECIMAL(15,2)"};
    // Only the reading is inside the try, so an error raised by the print itself is not reported
    // as a failed transfer of data. An empty result means the professional has been deleted since
    // the list was opened.
    try {
        RiavviaTransazione(Transazione2());
        std::optional<StampaProfessionista> dati = LeggiStampaProfessionista(Transazione2(), codice);
        if (!dati) {
            Avviso(MessaggiEditazione::GiaCancellato, this);
            return;
        }
        s.Testata = std::move(dati->testata);
        s.Righe = std::move(dati->righe);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa"),
                   TipoMsg::Error, mbOK, this);
        return;
    }
    // The temporary files are cleaned up only after a design session, and only once Esegui has
    // returned.
    s.Esegui();
    if (progetto)
        DataModule()->PuliziaFileTemporaneiStampa(PercorsoReport);
}

void TProfessForm::ProfiloAgenda()
{
    if (ListaVuota()) {
        Avviso(AvvisoPremereNuovoProfess, this);
        return;
    }
    // The first pair of parentheses obtains the function that opens the agenda profile, the second
    // calls it on the current row's code.
    ProfiloAgendaProfessionista()(this, RifDataModule, CodiceRiga());
}

void TProfessForm::Prestazioni() { VaiAPrestazioni(); }

bool TProfessForm::PaginaPrestazioniAperta() const { return Notebook()->currentWidget() == PaginaPrestaz; }

// Opens the price list of the current row: check that the professional still exists, ask for the
// locks, load the list, then show the page. The page is shown last, so a failed load leaves the
// user where he was.
void TProfessForm::VaiAPrestazioni()
{
    if (ListaVuota()) {
        MessageDlg(AvvisoPremereNuovoProfess, TipoMsg::Information, mbOK, this);
        return;
    }
    const QString codice = CodiceRiga();
    {
        RiavviaTransazione(Transazione2());
        if (!ProfessionistaEsistente(Transazione2(), codice)) {
            Avviso(MessaggiEditazione::GiaCancellato, this);
            return;
        }
    }
    TDataModuleCuravelF *dm = DataModule();
    // The list's lock is tried only once the professional's is held. If either is missing the page
    // opens read only, and a lock obtained alone is given back.
    bloccoProfess_ = BloccoDi(dm, Blocco::Profess, {codice});
    if (bloccoProfess_)
        bloccoPrestaz_ = BloccoDi(dm, Blocco::Prestaz, {codice});
    const bool solaLettura = !bloccoProfess_ || !bloccoPrestaz_;
    if (solaLettura) {
        // a page nobody can change holds nobody up
        bloccoPrestaz_.Rilascia();
        bloccoProfess_.Rilascia();
    }
    codicePrestaz_ = codice;
    // If the list cannot be loaded, the locks and the code just set must go too, or the
    // professional would stay locked with no page open.
    if (!FrameProfessPrestazEdit->CaricaPrestazioni(codice)) {
        lasciaPrestazioni();
        return;
    }
    // Cleared after loading, so only what the user does from here on counts as a change.
    PrestazModificate = false;
    FrameProfessPrestazEdit->ControlliSolaLettura(solaLettura);
    FrameProfessPrestazButton->ControlliSolaLettura(solaLettura);
    Notebook()->setCurrentWidget(PaginaPrestaz);
    FrameProfessPrestazEdit->GridPrestaz->setFocus();
}

// Saves the list and returns true only if it was written. "Nothing to save" also returns false, so
// a caller that must go on in that case tests PrestazModificate first, as ChiudiPrestazioni does.
bool TProfessForm::MemorizzazionePrestazioni()
{
    if (!PrestazModificate) {
        Avviso(QStringLiteral("Nessuna modifica da salvare"), this);
        return false;
    }
    TDataModuleCuravelF *dm = DataModule();
    const QString codice = codicePrestaz_;
    // The list's lock is let go for the duration of Memorizza and requested again whatever the
    // outcome; the professional's lock stays held throughout. PrestazModificate is cleared only on
    // success, so after a failure the changes still count as unsaved.
    bloccoPrestaz_.Rilascia();
    const bool salvata = FrameProfessPrestazEdit->Memorizza(codice);
    if (salvata)
        PrestazModificate = false;
    // the list stays held while the page is shown, a failed save included
    bloccoPrestaz_ = BloccoDi(dm, Blocco::Prestaz, {codice});
    return salvata;
}

// Closes the page, saving first if needed. What is still being typed must reach the table before
// the save, so the steps run in this order: typed text, price rule, Post, save. A refused text or
// a failed save leaves the page open with its changes.
void TProfessForm::ChiudiPrestazioni()
{
    TFrameProfessPrestazEdit *e = FrameProfessPrestazEdit;
    // a typed text refused keeps the page open, on its field
    if (!e->ScriviCampoDigitato())
        return;
    if (e->NelPrezzo && PrestazModificate) {
        // the price field's exit rule runs first
        e->NelPrezzo = false;
        e->UscitaPrezzo();
        e->GridPrestaz->setFocus();
        e->FormattaVisualizzazioneCampi();
    }
    e->TablePrestaz->Post();
    if (PrestazModificate && !MemorizzazionePrestazioni())
        return;
    // Copied because lasciaPrestazioni empties codicePrestaz_, while the code is needed afterwards
    // to find the same professional in the reopened list.
    const QString codice = codicePrestaz_;
    lasciaPrestazioni();
    ApriLista();
    Localizza(QStringLiteral("CODICE"), codice);
    CambiaPagina(0);
}

// Drops unsaved changes and gives back both locks, the list's first. It is also called when
// nothing is held, as from the destructor, and does not change the page: that is up to the caller.
void TProfessForm::lasciaPrestazioni()
{
    PrestazModificate = false;
    bloccoPrestaz_.Rilascia();
    bloccoProfess_.Rilascia();
    codicePrestaz_.clear();
}

bool TProfessForm::AbbandonaModifiche()
{
    // Read before lasciaPrestazioni, which clears the flag; afterwards the answer would be false
    // even with changes dropped.
    const bool lista = PaginaPrestazioniAperta() && PrestazModificate;
    if (PaginaPrestazioniAperta())
        lasciaPrestazioni();
    // The base comes first in the || so that it runs every time; with lista in front, an unsaved
    // price list would skip the base's own clean-up.
    return TFormRegistro::AbbandonaModifiche() || lista;
}

bool TProfessForm::PuoChiudere()
{
    // closing the window from the page drops the unsaved list
    if (PaginaPrestazioniAperta()) {
        // Back on the browse page with the locks released, the base then decides on closing by its
        // own rules.
        lasciaPrestazioni();
        CambiaPagina(0);
    }
    return TFormRegistro::PuoChiudere();
}

void TProfessForm::ProfiloContabile() { ProfiloContabileProfessionista(this); }

void AvviaProfessForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle | ControlloContabilita;
    // The window gets the data module cell from the starter, so datiPropri_ is not set and the
    // destructor does not delete the module.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TProfessForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
