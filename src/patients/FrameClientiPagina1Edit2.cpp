/*
 * Builds and runs the form on which a client's first page is typed in, for a new client or for the
 * one on the current row of the registry's query. The constructor creates the fields, lays them
 * out and connects them; Inizializza then fills the lists and settles which card variant is in
 * use; after that SettaPerInserimento or SettaPerEditazione loads the card. Inizializza has to run
 * before those two, because they select entries in the lists and branch on leggera_. Some fields
 * are checked when focus leaves them, and Memorizza checks the card again before scrivi turns it
 * into column and value pairs written in one transaction. The names the standard card does not
 * show, and the fiscal code as first loaded, are kept in members between loading and saving.
 */
#include "patients/FrameClientiPagina1Edit2.h"
#include "patients/DataModuleClienti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ComuniClienti.h"
#include "patients/ProponiCFForm.h"
#include "patients/SchedaClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/InterfacceLibrerie.h"

namespace curavel {

namespace {

QComboBox *lista(QWidget *p, const char *nome)
{
    auto *c = new QComboBox(p);
    c->setObjectName(QString::fromLatin1(nome));
    c->setMinimumWidth(160);
    return c;
}

QCheckBox *spunta(QWidget *p, const char *nome, const char *testo)
{
    auto *c = new QCheckBox(QString::fromUtf8(testo), p);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// A typed text as the card stores it: NULL when empty, apostrophes as "´".
QVariant testo(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(ApostrofoInAcuto(s)); }

// Qt separates the lines of toPlainText with a bare \n, while the stored text uses \r\n, so the
// break is widened here and narrowed again in SettaPerEditazione. A text "a\r\nb" of four
// characters is loaded as three and saved as four; without the pair, a line break would change
// form on a plain load and save.
QString memo(const QPlainTextEdit *m)
{
    QString s = m->toPlainText();
    return s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The focus back to a field that refused its exit, once the focus change
// under way is over.
void rifocalizza(QWidget *campo)
{
    // A zero delay runs the call when control is back in the event loop; setting focus directly
    // from within the FocusOut handler would compete with the change still in progress. The field
    // is also the timer's context object, so the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, campo, [campo] { campo->setFocus(Qt::OtherFocusReason); });
}

// The match is exact and case sensitive. A value that is not in the list gives -1, which leaves
// the combo without a selection and with an empty currentText. This is why the lists have to be
// filled before a card is loaded.
void seleziona(QComboBox *c, const QString &valore) { c->setCurrentIndex(c->findText(valore, Qt::MatchExactly)); }

} // namespace

// The order matters: creaGriglia places widgets that creaCampi has created and itself creates
// ButtonProponiCF, which collegaSegnali then connects. Moving a step ahead of the one it depends
// on would use pointers that are not yet set. The grid has stretch 1 and the button column none,
// so extra width goes to the fields.
TFrameClientiPagina1Edit2::TFrameClientiPagina1Edit2(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : TFrameClientiPagina1(parent, rifDataModule)
{
    setObjectName(QStringLiteral("FrameClientiPagina1Edit2"));
    creaCampi();
    QGridLayout *g = creaGriglia();
    QVBoxLayout *colonna = creaColonnaPulsanti();
    auto *h = new QHBoxLayout(this);
    h->addLayout(g, 1);
    h->addLayout(colonna);

    CollegaDecodifiche();
    collegaSegnali();
}

// The fields and their look-up buttons, created in their tab order.
void TFrameClientiPagina1Edit2::creaCampi()
{
    EditCodice = CampoSolaLettura(this, QStringLiteral("EditCodice"));
    MemoRagSoc = new QPlainTextEdit(this);
    MemoRagSoc->setObjectName(QStringLiteral("MemoRagSoc"));
    MemoRagSoc->setFixedHeight(40);
    // By default Tab inserts a tab character in a plain text editor; with this set it moves on to
    // the next field, as it does in the line edits. MemoNote gets the same setting.
    MemoRagSoc->setTabChangesFocus(true);
    LimitaMemo(MemoRagSoc, 64);
    EditCognome = Campo(this, QStringLiteral("EditCognome"), 32);
    EditNome = Campo(this, QStringLiteral("EditNome"), 32);
    EditIndirizzo = Campo(this, QStringLiteral("EditIndirizzo"), 32);
    EditCap = Campo(this, QStringLiteral("EditCap"), 6);
    EditCitta = Campo(this, QStringLiteral("EditCitta"), 32);
    EditProvincia = Campo(this, QStringLiteral("EditProvincia"), 4);
    EditSiglaNazione = Campo(this, QStringLiteral("EditSiglaNazione"), 4);
    EditPi = Campo(this, QStringLiteral("EditPi"), 11);
    EditCf = Campo(this, QStringLiteral("EditCf"), 16);
    EditDataNascita = new TEditData(this);
    EditDataNascita->setObjectName(QStringLiteral("EditDataNascita"));
    EditLuogoNascita = Campo(this, QStringLiteral("EditLuogoNascita"), 32);
    EditProvinciaNascita = Campo(this, QStringLiteral("EditProvinciaNascita"), 4);
    ComboSesso = lista(this, "ComboSesso");
    // The blank entry at index 0 stands for a sex not given: SettaPerInserimento selects it,
    // scrivi stores it as NULL and the light card's check refuses it. proponiCF exchanges this
    // combo's index with its dialog, so the order blank, M, F must agree on both sides.
    ComboSesso->addItems({QString(), QStringLiteral("M"), QStringLiteral("F")});
    EditCellRichiami = Campo(this, QStringLiteral("EditCellRichiami"), 15);
    CheckDatiIncompleti = spunta(this, "CheckDatiIncompleti", "Dati incompleti");
    CheckConsenso1 = spunta(this, "CheckConsenso1", "Consenso richiami");
    CheckConsenso2 = spunta(this, "CheckConsenso2", "Consenso avv. vis.");
    CheckConsenso3 = spunta(this, "CheckConsenso3", "Consenso varie");
    EditTelefono = Campo(this, QStringLiteral("EditTelefono"), 40);
    EditTelAb = Campo(this, QStringLiteral("EditTelAb"), 15);
    EditTelUff = Campo(this, QStringLiteral("EditTelUff"), 15);
    EditTelCel = Campo(this, QStringLiteral("EditTelCel"), 15);
    EditTelFax = Campo(this, QStringLiteral("EditTelFax"), 15);
    EditInviatoDa = Campo(this, QStringLiteral("EditInviatoDa"), 10);
    EditMedicoCurante = Campo(this, QStringLiteral("EditMedicoCurante"), 10);
    MemoNote = new QPlainTextEdit(this);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setFixedHeight(48);
    MemoNote->setTabChangesFocus(true);
    PanelInfortunistica = new QFrame(this);
    PanelInfortunistica->setObjectName(QStringLiteral("PanelInfortunistica"));
    // The combo is a child of the panel and not of the frame, so hiding the panel in Inizializza
    // hides the combo and its caption together.
    ComboInfortunistica = lista(PanelInfortunistica, "ComboInfortunistica");
    EditDataRichiamo = new TEditData(this);
    EditDataRichiamo->setObjectName(QStringLiteral("EditDataRichiamo"));
    ComboAzioneRichiamo = lista(this, "ComboAzioneRichiamo");
    ComboMotivoRichiamo = lista(this, "ComboMotivoRichiamo");
    EditLibrettoSanitario = Campo(this, QStringLiteral("EditLibrettoSanitario"), 15);
    ComboStatus = lista(this, "ComboStatus");
    ComboClassificazione1 = lista(this, "ComboClassificazione1");
    ComboClassificazione2 = lista(this, "ComboClassificazione2");
    EditEsenzione = Campo(this, QStringLiteral("EditEsenzione"), 3);
    EditIntestatario = Campo(this, QStringLiteral("EditIntestatario"), 10);
    EditPersonaCollegata = Campo(this, QStringLiteral("EditPersonaCollegata"), 10);
    EditAsl = Campo(this, QStringLiteral("EditAsl"), 10);
    EditCodiceRegionaleMedico = Campo(this, QStringLiteral("EditCodiceRegionaleMedico"), 4);
    EditEMail = Campo(this, QStringLiteral("EditEMail"), 64);
    EditPEC = Campo(this, QStringLiteral("EditPEC"), 64);
    EditCodiceDestinatario = Campo(this, QStringLiteral("EditCodiceDestinatario"), 64);

    ButtonInviatoDa = Pulsante(this, QStringLiteral("ButtonInviatoDa"), QStringLiteral("In&viato da"));
    ButtonMedicoCurante = Pulsante(this, QStringLiteral("ButtonMedicoCurante"), QStringLiteral("Me&d. Cur."));
    ButtonAsl = Pulsante(this, QStringLiteral("ButtonAsl"), QStringLiteral("As&l"));
    ButtonIntestatario = Pulsante(this, QStringLiteral("ButtonIntestatario"), QStringLiteral("Intestatario"));
    ButtonPersonaCollegata = Pulsante(this, QStringLiteral("ButtonPersonaCollegata"), QStringLiteral("Persona coll."));
    // Without a focus policy these buttons do not take focus when clicked. The code field beside
    // them therefore gets no FocusOut from the click, and a half-typed or wrong code is not
    // refused just as the user opens the look-up to replace it. It also keeps the buttons out of
    // the Tab order.
    for (QPushButton *b : {ButtonInviatoDa, ButtonMedicoCurante, ButtonAsl, ButtonIntestatario, ButtonPersonaCollegata})
        b->setFocusPolicy(Qt::NoFocus);
}

// The captions and fields in rows.
QGridLayout *TFrameClientiPagina1Edit2::creaGriglia()
{
    // The variable r is the next free grid row, and riga advances it after placing up to four
    // widgets in columns 0 to 3. Code that adds widgets directly to g has to advance r itself or
    // reuse a row on purpose.
    auto *g = new QGridLayout;
    int r = 0;
    auto didascalia = [this](const char *nome, const char *t, QWidget *campo) {
        return PulsanteDidascalia(this, QString::fromLatin1(nome), QString::fromUtf8(t), campo);
    };
    auto riga = [&](QWidget *d, QWidget *c, QWidget *extra = nullptr, QWidget *extra2 = nullptr) {
        g->addWidget(d, r, 0);
        g->addWidget(c, r, 1);
        if (extra)
            g->addWidget(extra, r, 2);
        if (extra2)
            g->addWidget(extra2, r, 3);
        ++r;
    };
    // the caption buttons of code, description and ISTAT code do nothing
    riga(didascalia("SpeedCodice", "Codice", nullptr), EditCodice);
    didascaliaRagSoc_ = didascalia("SpeedRagSoc", "Rag. Soc.", MemoRagSoc);
    riga(didascaliaRagSoc_, MemoRagSoc);
    QWidget *dCognome = didascalia("SpeedCognome", "Cognome", EditCognome);
    QWidget *dNome = didascalia("SpeedNome", "Nome", EditNome);
    riga(dCognome, EditCognome);
    riga(dNome, EditNome);
    riga(didascalia("SpeedIndirizzo", "Indirizzo", EditIndirizzo), EditIndirizzo);
    riga(didascalia("SpeedCap", "Cap", EditCap), EditCap, didascalia("SpeedCitta", "Città", EditCitta), EditCitta);
    riga(didascalia("SpeedProvincia", "Prov.", EditProvincia), EditProvincia,
         didascalia("SpeedNazione", "Naz.", EditSiglaNazione), EditSiglaNazione);
    riga(didascalia("SpeedPi", "P. IVA", EditPi), EditPi, didascalia("SpeedCf", "C. F.", EditCf), EditCf);
    ButtonProponiCF = Pulsante(this, QStringLiteral("ButtonProponiCF"), QStringLiteral("Proponi"));
    // The row has already been closed by riga, hence r - 1. The P. IVA and C. F. row is the eighth
    // one, number 7, and r is 8 by now, so the button lands in row 7, column 4, right after the
    // fiscal code.
    g->addWidget(ButtonProponiCF, r - 1, 4);
    riga(didascalia("SpeedDataNascita", "Nato il", EditDataNascita), EditDataNascita,
         didascalia("SpeedLuogoNascita", "Luogo Nasc.", EditLuogoNascita), EditLuogoNascita);
    riga(didascalia("SpeedProvinciaNascita", "Prov.", EditProvinciaNascita), EditProvinciaNascita,
         didascalia("SpeedSesso", "Sesso", ComboSesso), ComboSesso);
    riga(didascalia("SpeedCellRichiami", "Cell. rich. e avvisi", EditCellRichiami), EditCellRichiami,
         CheckDatiIncompleti);
    g->addWidget(CheckConsenso1, r, 1);
    g->addWidget(CheckConsenso2, r, 2);
    // The three consent boxes share one row, so r grows only with the last of them. Incrementing
    // it earlier would push the remaining boxes onto the next row.
    g->addWidget(CheckConsenso3, r++, 3);
    riga(didascalia("SpeedTelefono", "Telefono", EditTelefono), EditTelefono,
         didascalia("SpeedTelAb", "Tel. Ab.", EditTelAb), EditTelAb);
    riga(didascalia("SpeedTelUff", "Tel. Uff.", EditTelUff), EditTelUff,
         didascalia("SpeedTelCel", "Tel. Cell.", EditTelCel), EditTelCel);
    riga(didascalia("SpeedTelFax", "Tel. Fax", EditTelFax), EditTelFax);
    riga(ButtonInviatoDa, EditInviatoDa, StaticRagSocInviatoDa);
    riga(ButtonMedicoCurante, EditMedicoCurante, StaticRagSocMedicoCurante);
    riga(didascalia("SpeedNote", "Note", MemoNote), MemoNote);
    {
        auto *h = new QHBoxLayout(PanelInfortunistica);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(PulsanteDidascalia(PanelInfortunistica, QStringLiteral("SpeedInfortunistica"),
                                        QStringLiteral("Infortunistica"), ComboInfortunistica));
        h->addWidget(ComboInfortunistica);
        // The panel holds its own caption and combo and therefore spans columns 0 and 1, the place
        // of caption and field in the other rows. A hidden panel leaves the row empty, and the
        // numbers of the rows below do not change.
        g->addWidget(PanelInfortunistica, r++, 0, 1, 2);
    }
    riga(didascalia("SpeedDataRichiamo", "Data richiamo", EditDataRichiamo), EditDataRichiamo,
         didascalia("SpeedAzione", "Azione richiamo", ComboAzioneRichiamo), ComboAzioneRichiamo);
    riga(didascalia("SpeedMotivo", "Motivo richiamo", ComboMotivoRichiamo), ComboMotivoRichiamo);
    QWidget *dLibretto = didascalia("SpeedLibrettoSanitario", "N. libr. sanitario", EditLibrettoSanitario);
    didascaliaLibretto_ = dLibretto;
    riga(dLibretto, EditLibrettoSanitario);
    didascaliaStatus_ = didascalia("SpeedStatus", "Status", ComboStatus);
    riga(didascaliaStatus_, ComboStatus);
    SpeedClass1 = didascalia("SpeedClass1", "Classificazione 1", ComboClassificazione1);
    SpeedClass2 = didascalia("SpeedClass2", "Classificazione 2", ComboClassificazione2);
    riga(SpeedClass1, ComboClassificazione1);
    riga(SpeedClass2, ComboClassificazione2);
    QWidget *dEsenzione = didascalia("SpeedEsenzione", "Esenzione", EditEsenzione);
    riga(dEsenzione, EditEsenzione);
    riga(ButtonIntestatario, EditIntestatario, StaticIntestatario);
    riga(ButtonPersonaCollegata, EditPersonaCollegata, StaticPersonaCollegata);
    QWidget *dDescr = didascalia("SpeedDescrizioneAsl", "Descrizione", nullptr);
    QWidget *dIstat = didascalia("SpeedCodiceIstat", "Cod. Istat", nullptr);
    riga(ButtonAsl, EditAsl);
    riga(dDescr, StaticDescrizioneAsl, dIstat, StaticCodiceIstat);
    QWidget *dRegionale = didascalia("SpeedCodiceRegionaleMedico", "Cod. reg. Medico", EditCodiceRegionaleMedico);
    riga(dRegionale, EditCodiceRegionaleMedico);
    riga(didascalia("SpeedEMail", "Mail", EditEMail), EditEMail, didascalia("SpeedPEC", "PEC", EditPEC), EditPEC);
    riga(didascalia("SpeedCodiceDestinatario", "SDI", EditCodiceDestinatario), EditCodiceDestinatario);

    righeSanitarie_ = {{dLibretto, EditLibrettoSanitario},
                       {SpeedClass1, ComboClassificazione1},
                       {SpeedClass2, ComboClassificazione2},
                       {dEsenzione, EditEsenzione},
                       {ButtonAsl, EditAsl},
                       {dDescr, StaticDescrizioneAsl},
                       {dIstat, StaticCodiceIstat},
                       {dRegionale, EditCodiceRegionaleMedico}};
    soloLeggera_ = {dCognome,
                    EditCognome,
                    dNome,
                    EditNome,
                    ButtonIntestatario,
                    EditIntestatario,
                    StaticIntestatario,
                    ButtonPersonaCollegata,
                    EditPersonaCollegata,
                    StaticPersonaCollegata};
    // The standard card is the starting state, so the fields that belong to the light one are
    // hidden until Inizializza finds that it applies. Hiding them explicitly also matters for
    // saving: Memorizza and scrivi ask isHidden() on the holder and linked person fields to decide
    // whether to check and write them.
    for (QWidget *w : soloLeggera_)
        w->hide();
    return g;
}

QVBoxLayout *TFrameClientiPagina1Edit2::creaColonnaPulsanti()
{
    ButtonMemorizza = Pulsante(this, QStringLiteral("ButtonMemorizza"), QStringLiteral("&Memorizza"));
    ButtonAnnulla = Pulsante(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    ButtonPagina2 = Pulsante(this, QStringLiteral("ButtonPagina2"), QStringLiteral("Pagina &2"));
    auto *colonna = new QVBoxLayout;
    for (QPushButton *b : {ButtonMemorizza, ButtonAnnulla, ButtonPagina2})
        colonna->addWidget(b);
    // The stretch takes up the remaining height, which keeps the buttons together at the top of
    // the column.
    colonna->addStretch();
    return colonna;
}

// Four fields are watched for loss of focus, and eventFilter tells them apart by address, so a
// further field needs both an entry here and a branch there. The numbers passed to ricerca are its
// case labels: 0 and 1 for persons, 2 for the health authority, 3 and 4 for clients. The holder
// and linked person fields have no exit check; Memorizza looks them up instead.
void TFrameClientiPagina1Edit2::collegaSegnali()
{
    for (QLineEdit *e : {EditInviatoDa, EditMedicoCurante, EditAsl, EditCf})
        e->installEventFilter(this);

    Collega(ButtonProponiCF, &QPushButton::clicked, this, &TFrameClientiPagina1Edit2::proponiCF);
    Collega(ButtonInviatoDa, &QPushButton::clicked, this, [this] { ricerca(0); });
    Collega(ButtonMedicoCurante, &QPushButton::clicked, this, [this] { ricerca(1); });
    Collega(ButtonAsl, &QPushButton::clicked, this, [this] { ricerca(2); });
    Collega(ButtonIntestatario, &QPushButton::clicked, this, [this] { ricerca(3); });
    Collega(ButtonPersonaCollegata, &QPushButton::clicked, this, [this] { ricerca(4); });
}

// Fills a combo with a blank entry followed by the list's values. The blank has to stay at index
// 0, since a new card selects index 0 and an empty text is saved as NULL.
void TFrameClientiPagina1Edit2::caricaLista(QComboBox *c, ElencoScheda elenco, bool ordinata)
{
    c->clear();
    c->addItem(QString());
    TTabXForm *t = tabX();
    // curavel-aree: contesto (the card's lists loaded in the snapshot its save writes in)
    t->IBTransaction1()->Assicura();
    // curavel-aree: contesto (the card's lists loaded in the snapshot its save writes in)
    QStringList voci = VociElencoScheda(t->IBTransaction1(), elenco);
    // The sort works on the values before they join the combo, so the blank entry is not moved.
    // Infortunistica is loaded with false and keeps the order in which VociElencoScheda returns
    // its values.
    if (ordinata)
        voci.sort();
    c->addItems(voci);
}

// Run this before loading a card. Clearing and refilling a combo discards its selection, so
// calling it on a card already loaded would lose what the combos showed.
void TFrameClientiPagina1Edit2::Inizializza()
{
    TTabXForm *t = tabX();
    ButtonPagina2->setEnabled(t->GetV(ChiaveContesto::AttivaContabilita) == "Si");
    caricaLista(ComboStatus, ElencoScheda::Status);
    caricaLista(ComboMotivoRichiamo, ElencoScheda::Motivi);
    caricaLista(ComboAzioneRichiamo, ElencoScheda::Azioni);
    caricaLista(ComboClassificazione1, ElencoScheda::Classificazione1);
    caricaLista(ComboClassificazione2, ElencoScheda::Classificazione2);
    // The two classification captions can be replaced by settings. An empty setting leaves the
    // caption given in creaGriglia, so the button is not left without text.
    const QString c1 = Impostazione::Testo(t, Chiave::PersEticClass1);
    const QString c2 = Impostazione::Testo(t, Chiave::PersEticClass2);
    if (!c1.isEmpty())
        SpeedClass1->setText(c1);
    if (!c2.isEmpty())
        SpeedClass2->setText(c2);
    const bool infortunistica = Impostazione::Attiva(t, Chiave::CollInfortunistica);
    PanelInfortunistica->setVisible(infortunistica);
    if (infortunistica)
        caricaLista(ComboInfortunistica, ElencoScheda::Infortunistica, false);
    // leggera_ is fixed here and steers loading, checking, the fiscal code dialog and saving. It
    // has to agree with the fields on view: the light card takes surname and first name from
    // EditCognome and EditNome, the standard one from MemoRagSoc and the two hidden strings.
    leggera_ = curavel::SchedaLeggera(t);
    if (leggera_)
        applicaSchedaLeggera();
}

void TFrameClientiPagina1Edit2::applicaSchedaLeggera() { MostraSchedaLeggera(ComboStatus, MemoRagSoc); }

void TFrameClientiPagina1Edit2::AbilitaControlli(bool valore)
{
    for (QPushButton *b : {ButtonMemorizza, ButtonAnnulla, ButtonInviatoDa, ButtonMedicoCurante, ButtonAsl})
        b->setEnabled(valore);
    // Page 2 needs both conditions. Enabling the controls with AttivaContabilita other than "Si"
    // still leaves this button off, in agreement with Inizializza.
    ButtonPagina2->setEnabled(valore && tabX()->GetV(ChiaveContesto::AttivaContabilita) == "Si");
}

// Empties the card for a new client whose code the caller supplies. The widgets are found by type,
// including those nested in the infortunistica panel, so a field added later of one of these types
// is emptied without being named here. The labels are named one by one because a search by type
// would also reach labels that are plain text.
void TFrameClientiPagina1Edit2::SettaPerInserimento(const QString &codice)
{
    avvisoPartitaIva_ = false;
    StatoEditazione = StatoEdit::Inserimento;
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    for (QPlainTextEdit *m : findChildren<QPlainTextEdit *>())
        m->clear();
    for (QLabel *l : {StaticRagSocInviatoDa, StaticRagSocMedicoCurante, StaticDescrizioneAsl, StaticCodiceIstat,
                      StaticIntestatario, StaticPersonaCollegata})
        l->clear();
    for (QComboBox *c : findChildren<QComboBox *>())
        c->setCurrentIndex(0);
    for (QCheckBox *c : findChildren<QCheckBox *>())
        c->setChecked(false);
    // The code is set after the loop above, because EditCodice is a child of the frame as well and
    // would otherwise be emptied again. The three strings that follow are not widgets, so the
    // loops do not reach them. A surname left over from the previous card would be written to the
    // new client, and a leftover cfLetto_ would let that same code through unchecked.
    EditCodice->setText(codice);
    cognomeScheda_.clear();
    nomeScheda_.clear();
    cfLetto_.clear();
    // a new client is its own holder
    if (leggera_)
        EditIntestatario->setText(codice);
}

// Loads the query's current row into the fields. With no query, a closed one or an empty one, the
// lambdas v and data return empty strings, so the fields are blanked instead of keeping the
// previous client's values.
void TFrameClientiPagina1Edit2::SettaPerEditazione()
{
    StatoEditazione = StatoEdit::Editazione;
    avvisoPartitaIva_ = false;
    IBQuery *q = SourceClienti;
    const bool riga = q && q->Active() && !q->IsEmpty();
    auto v = [&](const char *colonna) {
        return riga ? q->FieldByName(QString::fromLatin1(colonna)).AsString() : QString();
    };
    auto data = [&](const char *colonna) {
        if (!riga)
            return QString();
        const IBField f = q->FieldByName(QString::fromLatin1(colonna));
        // NULL is tested before AsDate so that a missing date shows as an empty field. The text is
        // made with the same FormatiLibreria that scrivi parses it with, so a date left untouched
        // is read back as the same day.
        return f.IsNull() ? QString() : FormatiLibreria().DateToStr(f.AsDate());
    };
    EditCodice->setText(v("CODICE"));
    if (!leggera_) {
        // The standard card shows the whole name in one memo. The stored surname and first name
        // are kept aside, for proponiCF to start from and for scrivi to write back.
        MemoRagSoc->setPlainText(v("RAGSOC").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        cognomeScheda_ = v("COGNOME");
        nomeScheda_ = v("NOME");
    } else {
        EditCognome->setText(v("COGNOME"));
        EditNome->setText(v("NOME"));
    }
    const std::pair<QLineEdit *, const char *> campi[] = {
        {EditIndirizzo, "INDIRIZZO"},
        {EditCap, "CAP"},
        {EditCitta, "CITTA"},
        {EditProvincia, "PROVINCIA"},
        {EditSiglaNazione, "SIGLANAZIONE"},
        {EditPi, "PI"},
        {EditCf, "CF"},
        {EditLuogoNascita, "LUOGONASCITA"},
        {EditProvinciaNascita, "PROVINCIADINASCITA"},
        {EditCellRichiami, "CELLRICHIAMIEAVVISI"},
        {EditTelefono, "TELEFONO"},
        {EditTelAb, "TELAB"},
        {EditTelUff, "TELUFF"},
        {EditTelCel, "TELCEL"},
        {EditTelFax, "TELFAX"},
        {EditInviatoDa, "INVIATODA"},
        {EditMedicoCurante, "MEDICOCURANTE"},
        {EditLibrettoSanitario, "NUMEROLIBRETTOSANITARIO"},
        {EditEsenzione, "ESENZIONE"},
        {EditAsl, "NUMEROASL"},
        {EditCodiceRegionaleMedico, "CODICEREGIONALEMEDICO"},
        {EditEMail, "EMAIL"},
        {EditPEC, "PEC"},
        {EditCodiceDestinatario, "CODICEDESTINATARIO"},
    };
    for (const auto &[e, c] : campi)
        e->setText(v(c));
    // Taken from the field and not from the query, because uscitaCf and Memorizza compare it with
    // the field's text. Whatever the field makes of the stored value, a code the user has not
    // touched then still compares equal.
    cfLetto_ = EditCf->text();
    EditDataNascita->setText(data("DATANASCITA"));
    EditDataRichiamo->setText(data("DATARICHIAMO"));
    MemoNote->setPlainText(v("NOTE").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    seleziona(ComboSesso, v("SESSO"));
    seleziona(ComboInfortunistica, v("NOMEINFORTUNISTICA"));
    seleziona(ComboAzioneRichiamo, v("AZIONERICHIAMO"));
    seleziona(ComboMotivoRichiamo, v("MOTIVORICHIAMO"));
    seleziona(ComboStatus, v("STATUS"));
    seleziona(ComboClassificazione1, v("CLASSIFICAZIONE1"));
    seleziona(ComboClassificazione2, v("CLASSIFICAZIONE2"));
    // Only the text "1" ticks a box; other contents, including an empty one, leave it clear. On
    // saving, scrivi writes "1" or "0", so a flag that held neither becomes "0".
    CheckDatiIncompleti->setChecked(v("DATIINCOMPLETI") == "1");
    CheckConsenso1->setChecked(v("CONSENSO1RICHIAMI") == "1");
    CheckConsenso2->setChecked(v("CONSENSO2AVVISOVISITE") == "1");
    CheckConsenso3->setChecked(v("CONSENSO3VARIE") == "1");
    if (leggera_) {
        EditIntestatario->setText(v("INTESTATARIO"));
        EditPersonaCollegata->setText(v("PERSONACOLLEGATA"));
    }
}

// ---------------------------------------------------------------- decoding

// ---------------------------------------------------------------- exit checks

bool TFrameClientiPagina1Edit2::eventFilter(QObject *o, QEvent *e)
{
    // Runs the exit check of the field that is losing focus. The check may open a message box,
    // which moves focus and could bring another FocusOut here while the first is still being
    // handled; inUscita_ stops that second round. The check's result is not used to block the
    // event: the field does lose focus, and a refused one gets it back through rifocalizza.
    if (e->type() == QEvent::FocusOut && !inUscita_) {
        const auto motivo = static_cast<QFocusEvent *>(e)->reason();
        // a message box or another window taking the focus is no exit
        if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason) {
            inUscita_ = true;
            EseguiComando(window(), [&] {
                if (o == EditInviatoDa)
                    uscitaCodice(EditInviatoDa, &TFrameClientiPagina1Edit2::DecodificaInviato,
                                 "Attenzione: impostato codice inviato inesistente");
                else if (o == EditMedicoCurante)
                    uscitaCodice(EditMedicoCurante, &TFrameClientiPagina1Edit2::DecodificaMedico,
                                 "Attenzione: impostato medico curante inesistente");
                else if (o == EditAsl)
                    uscitaCodice(EditAsl, &TFrameClientiPagina1Edit2::DecodificaAsl,
                                 "Attenzione: impostata asl inesistente");
                else if (o == EditCf)
                    uscitaCf();
            });
            inUscita_ = false;
        }
    }
    return QFrame::eventFilter(o, e);
}

// An empty field passes without being decoded, since these codes are optional. For the others the
// decodifica method passed in does the look-up, and false means that no record has the code. The
// field is then emptied, so leaving it a second time is not refused.
bool TFrameClientiPagina1Edit2::uscitaCodice(QLineEdit *campo, bool (TFrameClientiPagina1Edit2::*decodifica)(),
                                             const char *avviso)
{
    if (campo->text().isEmpty() || (this->*decodifica)())
        return true;
    MessageDlg(QString::fromUtf8(avviso), TipoMsg::Warning, mbOK, this);
    campo->clear();
    rifocalizza(campo);
    return false;
}

bool TFrameClientiPagina1Edit2::uscitaCf()
{
    // A card that is only being consulted is not checked, since its user cannot correct the code.
    // On a new card cfLetto_ is empty, so the test for an unchanged code does not apply and the
    // typed code goes to UscitaCodiceFiscale.
    if (StatoEditazione == StatoEdit::Consultazione)
        return true;
    // a code stored before the checks is told by the save, which keeps it
    if (!cfLetto_.isEmpty() && EditCf->text() == cfLetto_)
        return true;
    if (UscitaCodiceFiscale(EditCf->text(), avvisoPartitaIva_, this))
        return true;
    rifocalizza(EditCf);
    return false;
}

// ---------------------------------------------------------------- look-ups

void TFrameClientiPagina1Edit2::ricerca(int quale)
{
    TDataModuleCuravelF *dm = *RifDataModule;
    RichiestaRicercaRVM r;
    r.CodiceProgettoForm = dm->CodiceProgetto;
    r.CodiceProgetto = dm->CodiceProgetto;
    QLineEdit *campo = nullptr;
    bool posizionaSempre = true, focus = true;
    switch (quale) {
    case 0:
    case 1:
        r.NomeTabella = QStringLiteral("PERSONE");
        r.SituazioneForm = dm->Situazioni().FormRicPersone;
        r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicPersone;
        r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                      {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}};
        r.FocusIniziale = QStringLiteral("RAGSOC");
        campo = quale == 0 ? EditInviatoDa : EditMedicoCurante;
        break;
    case 2:
        r.NomeTabella = QStringLiteral("ASL");
        r.SituazioneForm = dm->Situazioni().FormRicASL;
        r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicASL;
        r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")}};
        r.FocusIniziale = QStringLiteral("CODICE");
        campo = EditAsl;
        break;
    default:
        r.NomeTabella = QStringLiteral("CLIENTI");
        r.SituazioneForm = dm->Situazioni().FormRicClienti;
        r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicClienti;
        r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                      {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")},
                      {QStringLiteral("CF"), QStringLiteral("Cod. Fiscale")}};
        r.FocusIniziale = QStringLiteral("RAGSOC");
        campo = quale == 3 ? EditIntestatario : EditPersonaCollegata;
        // Holder and linked person differ from the other three in two ways. The search is
        // positioned on the current code only if there is one, and focus does not move to the
        // field afterwards. The first three send the code even when it is empty, and then take
        // focus, so that the exit check runs on the chosen code when the user moves on.
        posizionaSempre = false;
        focus = false;
        break;
    }
    r.CampiRitorno = {QStringLiteral("CODICE")};
    if (posizionaSempre || !campo->text().isEmpty())
        r.Posiziona.emplace_back(QStringLiteral("CODICE"), campo->text());
    // The search lives in a separate library, so its presence beside the program is checked first
    // and its absence is told with a message instead of a failed call.
    if (!QFileInfo::exists(CartellaProgramma() + QString::fromLatin1(LibreriaRicerche))) {
        MessageDlg(QStringLiteral("Errore nell'accesso alla DLL Torvik"), TipoMsg::Error, mbOK, this);
        return;
    }
    const QString risposta = EseguiRicercaRVM(tabX()->GetNumUser(), window(), r.Testo());
    // An empty answer means that no code came back; the field then keeps what it had.
    if (!risposta.isEmpty())
        campo->setText(risposta);
    if (focus)
        campo->setFocus();
}

// ---------------------------------------------------------------- fiscal code

void TFrameClientiPagina1Edit2::proponiCF()
{
    // Lets a dialog work out the fiscal code from the client's personal data. It needs the table
    // of municipality codes: when the check of that table fails, the user is told and an update is
    // tried. The dialog is abandoned if the update returns false or fails as well, and continues
    // with the data after a successful one.
    TProponiCFForm dlg(window(), RifDataModule);
    try {
        dlg.VerificaCodiciCatastali();
    } catch (const ErroreProponiCF &e) {
        MessageDlg(e.Messaggio(), TipoMsg::Warning, mbOK, this);
        try {
            if (!dlg.AggiornaCodiciCatastali())
                return;
        } catch (const ErroreProponiCF &e2) {
            MessageDlg(e2.Messaggio(), TipoMsg::Warning, mbOK, this);
            return;
        }
    }
    if (!leggera_) {
        dlg.MemoRagSoc->setPlainText(MemoRagSoc->toPlainText());
        dlg.EditCognome->setText(cognomeScheda_);
        dlg.EditNome->setText(nomeScheda_);
    } else {
        // The light card has no visible full name, so one is composed: surname "Rossi" and first
        // name "Anna" give "Rossi Anna".
        dlg.MemoRagSoc->setPlainText(EditCognome->text() + " " + EditNome->text());
        dlg.EditCognome->setText(EditCognome->text());
        dlg.EditNome->setText(EditNome->text());
    }
    // The name is split only when neither part is known. If just one is filled in, it is kept as
    // it is, because a split would overwrite what was entered or stored.
    if (dlg.EditCognome->text().isEmpty() && dlg.EditNome->text().isEmpty() && !dlg.MemoRagSoc->toPlainText().isEmpty())
        dlg.SuddividiNominativo();
    dlg.ComboSesso->setCurrentIndex(ComboSesso->currentIndex());
    dlg.EditDataNascita->setText(EditDataNascita->text());
    dlg.EditLuogoNascita->setText(EditLuogoNascita->text());
    dlg.EditProvincia->setText(EditProvinciaNascita->text());
    dlg.EditCF->setText(EditCf->text());
    try {
        dlg.ProponiCF();
    } catch (const std::exception &) {
        // the dialog then shows the code the client already had
    }
    // Nothing has been copied back so far, so closing the dialog without confirming leaves the
    // card untouched. Once confirmed, the values go into the card's fields and hidden strings; the
    // database sees them when the card is saved.
    if (ExecModal(&dlg) != mrOk)
        return;
    MemoRagSoc->setPlainText(dlg.MemoRagSoc->toPlainText());
    if (!leggera_) {
        cognomeScheda_ = dlg.EditCognome->text();
        nomeScheda_ = dlg.EditNome->text();
    } else {
        EditCognome->setText(dlg.EditCognome->text());
        EditNome->setText(dlg.EditNome->text());
    }
    ComboSesso->setCurrentIndex(dlg.ComboSesso->currentIndex());
    EditDataNascita->setText(dlg.EditDataNascita->text());
    EditLuogoNascita->setText(dlg.EditLuogoNascita->text());
    EditProvinciaNascita->setText(dlg.EditProvincia->text());
    EditCf->setText(dlg.EditCF->text());
}

// ---------------------------------------------------------------- saving

bool TFrameClientiPagina1Edit2::Memorizza(const QString &codice, StatoEdit stato, IBTransaction *tr)
{
    // Checks the card and, if it passes, hands it to scrivi; false means that nothing was saved
    // and the user has been told why. Dates, Asl and fiscal code record a failure in fallito and
    // skip the checks among them that follow, while the mandatory data further down return at
    // once. fallito is tested just before writing.
    const Formati &f = FormatiLibreria();
    bool fallito = false;
    auto avviso = [this](const QString &t) { MessageDlg(t, TipoMsg::Warning, mbOK, this); };

    // dates kept as typed, or refused: never another date, nor a birth to come
    if (!VerificaCampoData(EditDataNascita, {QStringLiteral("Nato il"), true, true}, this))
        fallito = true;
    if (!fallito && !VerificaCampoData(EditDataRichiamo, {QStringLiteral("Data richiamo"), true, false}, this))
        fallito = true;
    if (!fallito && !EditAsl->text().isEmpty()) {
        const auto n = f.StrToInt(EditAsl->text());
        // The parsed number may be wider than 32 bits: 3000000000 parses but exceeds 2147483647
        // and is refused. scrivi relies on this range when it casts the value to int, so the two
        // have to change together.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) {
            avviso(QStringLiteral("Specificare un numero valido per \"Asl\""));
            EditAsl->clear();
            EditAsl->setFocus();
            fallito = true;
        }
    }
    const QString cf = EditCf->text();
    if (!fallito && !cf.isEmpty()) {
        QString messaggio, messaggioPi;
        // The field accepts either a personal fiscal code or a VAT number, so it is wrong only
        // when both checks fail. The message shown is the one from the fiscal code check; the
        // other is dropped.
        if (!VerificaCodiceFiscale(cf, true, messaggio) && !VerificaPartitaIva(cf, messaggioPi)) {
            if (cf == cfLetto_) {
                // stored before the checks (a migrated client): flagged, never a lock on the client's other changes
                avviso(QStringLiteral("Attenzione: il codice fiscale registrato per il cliente (%1) non è corretto.\r\n"
                                      "%2\r\nIl cliente viene memorizzato lo stesso: correggere il codice appena "
                                      "possibile.")
                           .arg(cf, messaggio));
            } else {
                avviso(messaggio);
                fallito = true;
                if (isVisible())
                    EditCf->setFocus();
            }
        }
    }
    // The code is searched in the form in which testo stores it, with apostrophes converted, or an
    // equal stored code would not be matched. Finding it on another client is a warning and does
    // not stop the save.
    if (!fallito && !cf.isEmpty() &&
        ClientiConCodiceFiscale(tabX()->IBDatabase1(), ApostrofoInAcuto(cf), EditCodice->text()) > 0)
        avviso(QStringLiteral("Attenzione: codice fiscale già presente"));
    if (leggera_) {
        if (EditCognome->text().isEmpty()) {
            avviso(QStringLiteral("E' necessario inserire il cognome"));
            return false;
        }
        if (EditNome->text().isEmpty()) {
            avviso(QStringLiteral("E' necessario inserire il nome"));
            return false;
        }
        // Index 0 is the blank entry and -1 means no selection, as after loading a value that is
        // not in the list; both count as missing.
        if (ComboSesso->currentIndex() <= 0) {
            avviso(QStringLiteral("E' necessario inserire il sesso"));
            return false;
        }
        // One filled number among the five is enough. The number for reminders and notices in
        // EditCellRichiami is not among them, so on its own it does not satisfy the check.
        bool telefono = false;
        for (QLineEdit *e : {EditTelefono, EditTelAb, EditTelUff, EditTelCel, EditTelFax})
            telefono = telefono || !e->text().isEmpty();
        if (!telefono) {
            avviso(QStringLiteral("E' necessario inserire almeno un numero di telefono"));
            return false;
        }
    }
    // isHidden() tells whether the field itself was hidden, not whether it is on screen. With
    // isVisible() the check would be skipped whenever the frame is covered by another page,
    // although the light card still requires a holder.
    if (!EditIntestatario->isHidden()) {
        QString nome;
        if (EditIntestatario->text().isEmpty()) {
            avviso(QStringLiteral("Attenzione: manca l'intestatario"));
            return false;
        }
        if (!DecodificaCliente(tabX(), EditIntestatario->text(), nome)) {
            avviso(QStringLiteral("L'intestatario inserito non è stato trovato in anagrafica"));
            return false;
        }
    }
    if (!EditPersonaCollegata->isHidden() && !EditPersonaCollegata->text().isEmpty()) {
        QString nome;
        if (!DecodificaCliente(tabX(), EditPersonaCollegata->text(), nome)) {
            avviso(QStringLiteral("La persona collegata inserita non è stata trovata in anagrafica"));
            return false;
        }
    }
    if (fallito)
        return false;
    return scrivi(codice, stato, tr);
}

// Collects the columns in valori and updates the client's row with them. A column left out of the
// list keeps its stored value, while one listed with an empty QVariant is set to NULL, so leaving
// out and emptying are different decisions. It expects fields already checked by Memorizza.
bool TFrameClientiPagina1Edit2::scrivi(const QString &codice, StatoEdit stato, IBTransaction *tr)
{
    const Formati &f = FormatiLibreria();
    std::vector<std::pair<QString, QVariant>> valori;
    auto metti = [&](const char *colonna, const QVariant &v) { valori.emplace_back(QString::fromLatin1(colonna), v); };
    // A text that does not parse becomes NULL here without a word; it is Memorizza's date check
    // beforehand that keeps a mistyped date from erasing the stored one.
    auto data = [&](const TEditData *e) {
        const auto d = f.StrToDate(e->text());
        return d ? QVariant(*d) : QVariant();
    };
    auto flag = [](const QCheckBox *c) { return QVariant(c->isChecked() ? QStringLiteral("1") : QStringLiteral("0")); };

    if (!leggera_) {
        metti("RAGSOC", testo(memo(MemoRagSoc)));
        // the standard card shows no surname and first name: kept as stored when it holds none
        if (!cognomeScheda_.isEmpty())
            metti("COGNOME", ApostrofoInAcuto(cognomeScheda_));
        if (!nomeScheda_.isEmpty())
            metti("NOME", ApostrofoInAcuto(nomeScheda_));
    } else {
        metti("COGNOME", testo(EditCognome->text()));
        metti("NOME", testo(EditNome->text()));
        // Trimming removes the joining space when one of the two parts is missing, so the full
        // name does not begin or end with it.
        metti("RAGSOC", testo((EditCognome->text() + " " + EditNome->text()).trimmed()));
    }
    metti("INDIRIZZO", testo(EditIndirizzo->text()));
    metti("CAP", testo(EditCap->text()));
    metti("CITTA", testo(EditCitta->text()));
    metti("PROVINCIA", testo(EditProvincia->text()));
    metti("SIGLANAZIONE", testo(EditSiglaNazione->text()));
    metti("PI", testo(EditPi->text()));
    metti("CF", testo(EditCf->text()));
    metti("DATANASCITA", data(EditDataNascita));
    metti("LUOGONASCITA", testo(EditLuogoNascita->text()));
    metti("PROVINCIADINASCITA", testo(EditProvinciaNascita->text()));
    metti("SESSO", testo(ComboSesso->currentText()));
    metti("DATIINCOMPLETI", flag(CheckDatiIncompleti));
    metti("CONSENSO1RICHIAMI", flag(CheckConsenso1));
    metti("CONSENSO2AVVISOVISITE", flag(CheckConsenso2));
    metti("CONSENSO3VARIE", flag(CheckConsenso3));
    metti("CELLRICHIAMIEAVVISI", testo(EditCellRichiami->text()));
    metti("TELEFONO", testo(EditTelefono->text()));
    metti("TELAB", testo(EditTelAb->text()));
    metti("TELUFF", testo(EditTelUff->text()));
    metti("TELCEL", testo(EditTelCel->text()));
    metti("TELFAX", testo(EditTelFax->text()));
    metti("INVIATODA", testo(EditInviatoDa->text()));
    metti("MEDICOCURANTE", testo(EditMedicoCurante->text()));
    metti("NOTE", testo(memo(MemoNote)));
    metti("DATARICHIAMO", data(EditDataRichiamo));
    metti("AZIONERICHIAMO", testo(ComboAzioneRichiamo->currentText()));
    metti("MOTIVORICHIAMO", testo(ComboMotivoRichiamo->currentText()));
    metti("NUMEROLIBRETTOSANITARIO", testo(EditLibrettoSanitario->text()));
    metti("STATUS", testo(ComboStatus->currentText()));
    metti("CLASSIFICAZIONE1", testo(ComboClassificazione1->currentText()));
    metti("CLASSIFICAZIONE2", testo(ComboClassificazione2->currentText()));
    metti("ESENZIONE", testo(EditEsenzione->text()));
    // An empty Asl field yields no number and is stored as NULL. The cast to int loses nothing,
    // because Memorizza has refused values outside the 32-bit range.
    const auto asl = f.StrToInt(EditAsl->text());
    metti("NUMEROASL", asl ? QVariant(int(*asl)) : QVariant());
    metti("CODICEREGIONALEMEDICO", testo(EditCodiceRegionaleMedico->text()));
    metti("EMAIL", testo(EditEMail->text()));
    metti("PEC", testo(EditPEC->text()));
    metti("CODICEDESTINATARIO", testo(EditCodiceDestinatario->text()));
    metti("NOMEINFORTUNISTICA", testo(ComboInfortunistica->currentText()));
    // holder and linked person only where the card shows them: the standard
    // card leaves what the light card stored
    if (!EditIntestatario->isHidden())
        metti("INTESTATARIO", testo(EditIntestatario->text()));
    // This value does not go through testo, so an emptied field is not turned into NULL as it is
    // for the columns that do.
    if (!EditPersonaCollegata->isHidden())
        metti("PERSONACOLLEGATA", ApostrofoInAcuto(EditPersonaCollegata->text()));

    TTabXForm *t = tabX();
    // curavel-aree: contesto (the card's save writes in the context's transaction when no caller hands one)
    if (!tr)
        tr = t->IBTransaction1();
    TDataModuleCuravelF *dm = *RifDataModule;
    // a new card whose key row went with an earlier failed save gets it
    // back in the same transaction as its update
    std::function<void()> senzaRiga;
    // For an edited card the function stays empty, so a client whose row is gone is not created
    // again by the save.
    if (stato == StatoEdit::Inserimento)
        senzaRiga = [dm, codice, tr] { Clienti(dm).InserisciChiaveCliente(codice, false, nullptr, tr); };
    bool riuscito = false;
    try {
        // The guard is local to the try block, so it is destroyed before a handler runs and before
        // SalvataggioFallito is reached. Conferma is called only when the update reports success;
        // an exception or a false result leaves the block without it.
        GuardiaScrittura g(tr);
        riuscito = AggiornaSchedaCliente(tr, codice, valori, senzaRiga);
        if (riuscito)
            g.Conferma();
    } catch (const IBError &e) {
        // Two errors are passed on to the caller: an unreachable server, and a lock conflict on an
        // edited card. The rest, including a lock conflict while inserting, count as a failed save
        // and continue below.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // an edited card that met another's save: its window shows the client as it is now
        if (e.ConflittoLock() && stato == StatoEdit::Editazione)
            throw;
        riuscito = false;
    }
    if (riuscito)
        return true;
    // Receives the state along with the action that deletes the key row, because a new client's
    // code already has a row of its own before the card is saved. The action is handed over as a
    // function, so whether and when it runs is decided there.
    SalvataggioFallito(
        stato, [this, dm, codice] { Clienti(dm).CancellaChiaveCliente(codice, this); }, this);
    return false;
}

} // namespace curavel
