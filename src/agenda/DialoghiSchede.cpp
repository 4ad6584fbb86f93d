/*
 * Runs the dialogs that create, delete and refresh a professional's sheets or pick a room, and
 * passes the confirmed values on to the agenda operations. A dialog checks its own input in the Ok
 * handler and closes with mrOk only when the checks pass; the free functions at the end preset the
 * fields, open the dialog through ExecModal and read it afterwards. Generation runs after the
 * dialog has closed, through Agenda(dm).GeneraSchede, while deletion runs inside the dialog, on
 * its own transactions. Creation and deletion share one base form, which shows the final date only
 * for the type that uses it.
 */
#include "agenda/DialoghiSchede.h"
#include "agenda/DataModuleAgenda.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "agenda/OccupazioneStanze.h"
#include "agenda/OperazioniAgenda.h"
#include "agenda/SettimanaBase.h"
#include "foundation/Calendario.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The codes of all seven weekdays, given to GeneraSchede when a whole week or a date range is
// generated. GiorniAggiornamentoAgenda builds the same list with commas, and that form reaches
// GeneraSchede too.
const QString SetteGiorni = CodiciSettimana(QLatin1Char(';'));
const QString DataFinalePrecedente =
    QStringLiteral("Attenzione: la data finale non può essere precedente alla data iniziale");
const QString MancaProfessionista = QStringLiteral("E' necessario specificare il professionista");
const QString ErroreEliminazione = QStringLiteral("Errore interno durante l'eliminazione delle schede");

} // namespace

// The look-up of agenda professionals: the chosen code, empty when none.
QString RicercaProfApp(TDataModuleCuravelF *dm, const QString &posizione, bool posiziona)
{
    // The search is described as a request on the PROFAPP table, with the window layouts taken
    // from the data module, then run as text. CODICE is the only return field, so the reply needs
    // just its first part.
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
    // Opens the search on the given code; without this flag posizione is not used at all.
    if (posiziona)
        r.Posiziona = {{QStringLiteral("CODICE"), ValoreRVM(posizione)}};
    // The reply is split on semicolons and its first field kept: "A01;" and "A01" both give "A01".
    // An empty reply stays empty, which callers take as nothing chosen.
    const QString risposta = EseguiRicercaRVM(dm->TabX()->NumUser(), nullptr, r.Testo());
    return risposta.section(QLatin1Char(';'), 0, 0).trimmed();
}

// ---------------------------------------------------------------- TGruppoScelta

TGruppoScelta::TGruppoScelta(const QString &titolo, const QStringList &voci, QWidget *parent)
    : QGroupBox(titolo, parent)
{
    // The radio buttons share this group as parent, so Qt keeps them mutually exclusive. A change
    // of choice toggles two buttons, one off and one on; only the one going on emits Cambiato, so
    // listeners hear of a change once, with the new index.
    auto *v = new QVBoxLayout(this);
    for (int i = 0; i < voci.size(); ++i) {
        auto *r = new QRadioButton(voci[i], this);
        r->setObjectName(QStringLiteral("Voce%1").arg(i));
        v->addWidget(r);
        voci_.push_back(r);
        Collega(r, &QRadioButton::toggled, this, [this, i](bool acceso) {
            if (acceso)
                emit Cambiato(i);
        });
    }
    // The first entry starts selected. Its Cambiato(0) goes out inside this constructor, before an
    // owner can connect to it, so an owner must bring its own state into line after connecting.
    if (!voci_.empty())
        voci_.front()->setChecked(true);
}

// Position of the checked button, counted from 0 in the order of voci; -1 when none is checked, as
// in a group built with no entries.
int TGruppoScelta::ItemIndex() const
{
    for (size_t i = 0; i < voci_.size(); ++i)
        if (voci_[i]->isChecked())
            return int(i);
    return -1;
}

// An index outside the list is ignored and the present choice stays. Choosing the entry already
// checked toggles nothing, so Cambiato is not emitted.
void TGruppoScelta::SetItemIndex(int i)
{
    if (i >= 0 && i < Conta())
        voci_[size_t(i)]->setChecked(true);
}

// ---------------------------------------------------------------- TSchedeProfForm

TSchedeProfForm::TSchedeProfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &titolo,
                                 const QString &titoloTipo, const QStringList &tipi, int tipoConDataFinale)
    : QDialog(owner), rifDataModule_(rifDataModule), tipoConDataFinale_(tipoConDataFinale)
{
    // Builds the form common to creation and deletion. The derived class supplies the titles, the
    // list of types and the index of the one type that needs a final date; the rest of the class
    // compares Tipo() with that index.
    setWindowTitle(titolo);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);

    ButtonProfessionista = Pulsante(this, QStringLiteral("ButtonProfessionista"), QStringLiteral("&Professionista"));
    // Read only: the code comes from the caller's preset or from the look-up button, not from
    // typing.
    EditProfessionista = CampoSolaLettura(this, QStringLiteral("EditProfessionista"));
    EditProfessionista->setFocusPolicy(Qt::ClickFocus); // Tab skips it
    g->addWidget(ButtonProfessionista, 0, 0);
    g->addWidget(EditProfessionista, 0, 1, 1, 3);

    DatePickerIniziale = new TSelettoreData(this, QStringLiteral("DatePickerIniziale"));
    ButtonDataIniziale = PulsanteDidascalia(this, QStringLiteral("ButtonDataIniziale"), QStringLiteral("Data iniziale"),
                                            DatePickerIniziale);
    ButtonGiornoPrecIniziale =
        Pulsante(this, QStringLiteral("ButtonGiornoPrecIniziale"), QStringLiteral("&1. G. Prec."));
    ButtonGiornoSuccIniziale =
        Pulsante(this, QStringLiteral("ButtonGiornoSuccIniziale"), QStringLiteral("&2. G. Succ."));
    g->addWidget(ButtonDataIniziale, 1, 0);
    g->addWidget(DatePickerIniziale, 1, 1);
    g->addWidget(ButtonGiornoPrecIniziale, 1, 2);
    g->addWidget(ButtonGiornoSuccIniziale, 1, 3);

    DatePickerFinale = new TSelettoreData(this, QStringLiteral("DatePickerFinale"));
    ButtonDataFinale =
        PulsanteDidascalia(this, QStringLiteral("ButtonDataFinale"), QStringLiteral("Data finale"), DatePickerFinale);
    ButtonGiornoPrecFinale = Pulsante(this, QStringLiteral("ButtonGiornoPrecFinale"), QStringLiteral("&3. G. Prec."));
    ButtonGiornoSuccFinale = Pulsante(this, QStringLiteral("ButtonGiornoSuccFinale"), QStringLiteral("&4. G. Succ."));
    g->addWidget(ButtonDataFinale, 2, 0);
    g->addWidget(DatePickerFinale, 2, 1);
    g->addWidget(ButtonGiornoPrecFinale, 2, 2);
    g->addWidget(ButtonGiornoSuccFinale, 2, 3);

    RadioTipoGenerazione = new TGruppoScelta(titoloTipo, tipi, this);
    RadioTipoGenerazione->setObjectName(QStringLiteral("RadioTipoGenerazione"));
    v->addWidget(RadioTipoGenerazione);

    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, false);

    // Makes the click handler for a day button. The picker and the step are captured by value, so
    // the handler stays valid after this constructor returns.
    auto sposta = [](TSelettoreData *d, int giorni) { return [d, giorni] { d->SpostaGiorni(giorni); }; };
    Collega(ButtonGiornoPrecIniziale, &QPushButton::clicked, this, sposta(DatePickerIniziale, -1));
    Collega(ButtonGiornoSuccIniziale, &QPushButton::clicked, this, sposta(DatePickerIniziale, 1));
    Collega(ButtonGiornoPrecFinale, &QPushButton::clicked, this, sposta(DatePickerFinale, -1));
    Collega(ButtonGiornoSuccFinale, &QPushButton::clicked, this, sposta(DatePickerFinale, 1));
    Collega(RadioTipoGenerazione, &TGruppoScelta::Cambiato, this, &TSchedeProfForm::AggiornaDataFinale);
    Collega(ButtonProfessionista, &QPushButton::clicked, this, &TSchedeProfForm::ButtonProfessionistaClick);
    // The lambda calls OkClick at click time, when the derived dialog is complete, so that
    // dialog's own checks run.
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { OkClick(); });
    // Needed because the group's first selection was signalled before the connection above
    // existed; without it the final date would stay visible for a type that does not use it.
    AggiornaDataFinale();
}

TTabXForm *TSchedeProfForm::TabX() const { return DM()->TabX(); }

QString TSchedeProfForm::Professionista() const { return EditProfessionista->text(); }
QDate TSchedeProfForm::DataIniziale() const { return DatePickerIniziale->date(); }
// Gives the picker's value even while the picker is hidden, so it has meaning as an end date only
// together with Tipo().
QDate TSchedeProfForm::DataFinale() const { return DatePickerFinale->date(); }
int TSchedeProfForm::Tipo() const { return RadioTipoGenerazione->ItemIndex(); }

// The final date is checked only when the type uses it; otherwise the user could be stopped by a
// field that is not on screen.
bool TSchedeProfForm::DateValide()
{
    if (Tipo() == tipoConDataFinale_)
        return VerificaDate({DatePickerIniziale, DatePickerFinale}, this);
    return VerificaDate({DatePickerIniziale}, this);
}

// Shows or hides the final date together with its caption and its two day buttons. The date itself
// is kept, so going back to the range type brings back what was entered.
void TSchedeProfForm::AggiornaDataFinale()
{
    const bool vis = RadioTipoGenerazione->ItemIndex() == tipoConDataFinale_;
    for (QWidget *w : {static_cast<QWidget *>(DatePickerFinale), static_cast<QWidget *>(ButtonDataFinale),
                       static_cast<QWidget *>(ButtonGiornoPrecFinale), static_cast<QWidget *>(ButtonGiornoSuccFinale)})
        w->setVisible(vis);
}

// The search starts from the current code. Leaving it without a choice returns an empty code, and
// the field then keeps its old value.
void TSchedeProfForm::ButtonProfessionistaClick()
{
    const QString codice = RicercaProfApp(DM(), EditProfessionista->text(), true);
    EditProfessionista->setFocus();
    if (!codice.isEmpty())
        EditProfessionista->setText(codice);
}

// ---------------------------------------------------------------- TNuovaScForm

TNuovaScForm::TNuovaScForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TSchedeProfForm(
          owner, rifDataModule, QStringLiteral("Generazione nuove schede"), QStringLiteral(" Tipo generazione "),
          {QStringLiteral("Giorno singolo"), QStringLiteral("Settimana completa"), QStringLiteral("Da data a data")},
          DaDataAData)
{
    setObjectName(QStringLiteral("NuovaScForm"));
}

// The field checks come first and the database is read last, once the input is known to be usable.
// Every refusal returns without closing, so the user can correct the form.
void TNuovaScForm::OkClick()
{
    const QString codice = EditProfessionista->text();
    const int tipo = Tipo();
    if (codice.isEmpty())
        return Avviso(MancaProfessionista, this);
    if (!DateValide())
        return;
    // GeneraDaNuovaScheda adds six days to the start for a full week, so it must be a Monday (1 in
    // Qt) for the period to end on Sunday: Monday the 3rd gives the 3rd to the 9th.
    if (tipo == SettimanaCompleta && DataIniziale().dayOfWeek() != 1)
        return Avviso(
            QStringLiteral("Attenzione: la data selezionata deve essere un lunedì se si vuole generare la settimana"),
            this);
    // Equal dates pass and make a range of one day.
    if (tipo == DaDataAData && DataIniziale() > DataFinale())
        return Avviso(DataFinalePrecedente, this);

    // The base week is read in a transaction separate from the window's own, which this check
    // leaves untouched.
    LetturaIsolata lettura(TabX()->IBDatabase1());
    // For a single day only the weekday of the chosen date is looked up; for a week or a range no
    // day is passed, so the question covers the base week as a whole.
    const bool modello = SettimanaBaseConOrari(
        TabX()->IBDatabase1(), &lettura.Transazione(), codice,
        tipo == GiornoSingolo ? std::optional<QString>(CodiceGiorno(DataIniziale())) : std::nullopt);
    // a single day without template times passes: the generation offers one row
    if (!modello && tipo != GiornoSingolo)
        return Avviso(QStringLiteral("Attenzione: non esiste una settimana base del professionista selezionato. "
                                     "Selezionare la generazione del Giorno singolo"),
                      this);
    // Only closes the dialog; the sheets are generated afterwards by GeneraDaNuovaScheda from the
    // values still held by the form.
    done(mrOk);
}

// ---------------------------------------------------------------- TEliminaScForm

namespace {
// Used twice in OkClick: by the check before the deletion and by the one made within it.
const QString ConAppuntamenti = QStringLiteral("Attenzione: nel periodo indicato ci sono degli appuntamenti. "
                                               "Non sarà possibile eliminare le schede");
} // namespace

TEliminaScForm::TEliminaScForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TSchedeProfForm(owner, rifDataModule, QStringLiteral("Eliminazione schede"),
                      QStringLiteral(" Tipo eliminazione "),
                      {QStringLiteral("Scheda corrente"), QStringLiteral("Schede da data a data")}, SchedeDaDataAData)
{
    setObjectName(QStringLiteral("EliminaScForm"));
    // Two transactions with different views of the data: Transazione2 serves the preliminary
    // checks on a snapshot, TransazioneEliminazione does the deleting. Both use NoWait, so a row
    // locked by another user raises an error at once instead of blocking the dialog.
    TTabXForm *tx = TabX();
    Transazione2 = new TransazionePropria(this, tx->IBDatabase1());
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    Transazione2->StartTransaction();
    // the deletions run on a transaction of their own that sees every committed row: on the
    // window's older snapshot rows added meanwhile by other users would be missed and left
    // without their sheet
    TransazioneEliminazione = new TransazionePropria(this, tx->IBDatabase1());
    TransazioneEliminazione->Params = {OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                                       OpzioneTransazione::NoWait};
    // Each query is tied to one of the two transactions: QueryAux1 to the deleting one, QueryAux2
    // to the checking one.
    QueryAux1 = new IBQuery(this, tx->IBDatabase1(), TransazioneEliminazione);
    QueryAux2 = new IBQuery(this, tx->IBDatabase1(), Transazione2);
}

TEliminaScForm::~TEliminaScForm()
{
    // The queries go before the transactions they were built on, so no query is left pointing at a
    // destroyed transaction.
    delete QueryAux2;
    delete QueryAux1;
    delete TransazioneEliminazione;
    delete Transazione2;
}

// Checks the input, looks for appointments, then for sheets, and deletes only when the first
// search finds none and the second finds some. The dialog closes only after a successful deletion;
// any other way out by return leaves it open.
void TEliminaScForm::OkClick()
{
    if (!DateValide())
        return;
    if (Tipo() == SchedeDaDataAData && DataIniziale() > DataFinale())
        return Avviso(DataFinalePrecedente, this);
    // The final date is hidden for this type and may hold an unrelated day. Copying the start into
    // it lets the range code below serve both types: start the 10th with a hidden 15th becomes the
    // 10th to the 10th. EliminaScheda then reports the same single day.
    if (Tipo() == SchedaCorrente)
        DatePickerFinale->setDate(DataIniziale());
    const QString codice = EditProfessionista->text();
    if (codice.isEmpty())
        return Avviso(MancaProfessionista, this);

    IBDatabase *db = TabX()->IBDatabase1();
    // A Concurrency transaction sees the data as it was when it started. Restarting it here makes
    // the check cover bookings committed while the dialog was open.
    RiavviaTransazione(Transazione2);
    const bool appuntamenti = SchedeNelPeriodo(db, Transazione2, codice, DataIniziale(), DataFinale(), true);
    if (appuntamenti)
        return Avviso(ConAppuntamenti, this);

    // A fresh snapshot again, since other users may have changed the sheets after the previous
    // check. The last argument, now false, asks for sheets of any kind instead of those with
    // appointments.
    RiavviaTransazione(Transazione2);
    const bool schede = SchedeNelPeriodo(db, Transazione2, codice, DataIniziale(), DataFinale(), false);
    if (!schede)
        return Avviso(QStringLiteral("Attenzione: nel periodo indicato non sono state individuate schede"), this);

    // The deleting transaction is restarted too, so the guard below begins with no work left over
    // from an earlier attempt.
    TransazionePropria *tr = TransazioneEliminazione;
    RiavviaTransazione(tr);
    bool libere = true;
    try {
        // The guard lives only inside the try block. It has therefore finished, with or without
        // confirmation, before a message box opens, and no deletion stays pending while the user
        // reads it.
        GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
        // the check again, within the deletion: a booking since is refused, the guard rolling back
        libere = EliminaSchedeNelPeriodo(db, tr, codice, DataIniziale(), DataFinale());
        if (libere)
            g.Conferma(); // both deletions together
    } catch (const IBError &e) {
        // Only a lost server is passed on. Other database errors end in the message below and
        // leave the dialog open for another attempt.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(ErroreEliminazione, TipoMsg::Error, mbOK, this);
        return;
    }
    // Reached when the check within the deletion found an appointment that the first check had not
    // seen; Conferma was not called, so nothing has been deleted.
    if (!libere)
        return Avviso(ConAppuntamenti, this);
    // The only path that ends in mrOk, which is why EliminaScheda can take mrOk to mean that the
    // sheets are gone.
    MessageDlg(QStringLiteral("Eliminazione effettuata"), TipoMsg::Information, mbOK, this);
    done(mrOk);
}

// ---------------------------------------------------------------- TGenSettForm

TGenSettForm::TGenSettForm(QWidget *owner) : QDialog(owner)
{
    // Asks for one date and accepts only a Monday. Nothing is generated here: GeneraSettimana
    // reads the date after mrOk and starts the work.
    setObjectName(QStringLiteral("GenSettForm"));
    setWindowTitle(QStringLiteral("Selezione data"));
    auto *v = new QVBoxLayout(this);
    EditGiorno = new TSelettoreData(this, QStringLiteral("EditGiorno"));
    ButtonGiorno = PulsanteDidascalia(this, QStringLiteral("ButtonGiorno"),
                                      QStringLiteral("Sel. il lunedì della settimana"), EditGiorno);
    v->addWidget(ButtonGiorno);
    v->addWidget(EditGiorno);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, false);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        // The date is verified first, so that the weekday test works on a usable value.
        if (!VerificaDate({EditGiorno}, this))
            return;
        if (EditGiorno->date().dayOfWeek() != 1)
            return Avviso(QStringLiteral("Attenzione: la data selezionata deve essere un lunedì"), this);
        done(mrOk);
    });
}

// ---------------------------------------------------------------- TRStanzeForm

TRStanzeForm::TRStanzeForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceStanza)
    : QDialog(owner), CodiceStanza(codiceStanza)
{
    // Lets the user pick a room by description and returns its code. CodiceStanza holds the
    // caller's code until Ok replaces it.
    setObjectName(QStringLiteral("RStanzeForm"));
    setWindowTitle(QStringLiteral("Scelta stanza"));
    auto *v = new QVBoxLayout(this);
    ComboStanza = new QComboBox(this);
    ComboStanza->setObjectName(QStringLiteral("ComboStanza"));
    ButtonStanza = PulsanteDidascalia(this, QStringLiteral("ButtonStanza"), QStringLiteral("Stanza"), ComboStanza);
    // Never shown: it holds the code of the room at the same position in ComboStanza. Anything
    // that adds, removes or sorts entries in one list must do the same in the other, or the wrong
    // code is returned.
    ComboCodStanza = new QComboBox(this);
    ComboCodStanza->setObjectName(QStringLiteral("ComboCodStanza"));
    ComboCodStanza->hide();
    v->addWidget(ButtonStanza);
    v->addWidget(ComboStanza);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, false);

    // both lists share positions: descriptions shown, codes hidden
    ComboStanza->addItem(QString());
    ComboCodStanza->addItem(QString());
    TTabXForm *tx = (*rifDataModule)->TabX();
    // as committed now: the rooms' registry saves in a transaction of its own
    LetturaIsolata lettura(tx->IBDatabase1());
    for (const StanzaOccupazione &st : StanzeOccupazione(tx->IBDatabase1(), &lettura.Transazione())) {
        ComboStanza->addItem(st.descrizione);
        ComboCodStanza->addItem(QString::number(st.codice));
    }
    // Looks for the caller's code among the hidden ones and selects the same position in both
    // lists. An unknown code gives -1, which leaves both without a selection.
    const int i = ComboCodStanza->findText(codiceStanza.trimmed());
    ComboStanza->setCurrentIndex(i);
    ComboCodStanza->setCurrentIndex(i);

    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        // Position 0 is the blank entry and -1 means no selection, so both are refused; real rooms
        // start at 1.
        const int i = ComboStanza->currentIndex();
        if (i <= 0)
            return Avviso(QStringLiteral("Selezionare una stanza"), this);
        CodiceStanza = ComboCodStanza->itemText(i);
        done(mrOk);
    });
}

// ---------------------------------------------------------------- TAggAgeForm

TAggAgeForm::TAggAgeForm(QWidget *owner) : QDialog(owner)
{
    // Explains the refresh to the user and collects a date range. The weekday concerned is not
    // chosen here: the caller fixes it and only its description is shown.
    setObjectName(QStringLiteral("AggAgeForm"));
    setWindowTitle(QStringLiteral("Aggiornamento agenda"));
    auto *v = new QVBoxLayout(this);
    int n = 1;
    // The six lines become Label1 to Label6; the counter is then 7, the number given to the
    // caption that follows.
    for (const char *t : {"La procedura aggiorna l'agenda da data iniziale a data finale",
                          "Se nei giorni indicati mancano le schede del professionista,", "queste vengono create.",
                          "Se nei giorni indicati mancano orari nelle schede professionista,",
                          "questi vengono aggiunti.", "Non vengono invece rimossi eventuali orari in più trovati."}) {
        auto *l = new QLabel(QString::fromUtf8(t), this);
        l->setObjectName(QStringLiteral("Label%1").arg(n++));
        v->addWidget(l);
    }
    auto *controlla = new QLabel(QStringLiteral("La procedura attuale controllerà:"), this);
    controlla->setObjectName(QStringLiteral("Label%1").arg(n));
    controlla->setAlignment(Qt::AlignCenter);
    v->addWidget(controlla);
    // A placeholder until AggiornaAgenda writes the weekday text into it.
    LabelGiorno = new QLabel(QStringLiteral("..."), this);
    LabelGiorno->setObjectName(QStringLiteral("LabelGiorno"));
    LabelGiorno->setAlignment(Qt::AlignCenter);
    v->addWidget(LabelGiorno);

    auto *g = new QGridLayout;
    v->addLayout(g);
    DatePickerIniziale = new TSelettoreData(this, QStringLiteral("DatePickerIniziale"));
    ButtonDataIniziale = PulsanteDidascalia(this, QStringLiteral("ButtonDataIniziale"), QStringLiteral("Data iniziale"),
                                            DatePickerIniziale);
    DatePickerFinale = new TSelettoreData(this, QStringLiteral("DatePickerFinale"));
    ButtonDataFinale =
        PulsanteDidascalia(this, QStringLiteral("ButtonDataFinale"), QStringLiteral("Data finale"), DatePickerFinale);
    g->addWidget(ButtonDataIniziale, 0, 0);
    g->addWidget(DatePickerIniziale, 1, 0);
    g->addWidget(ButtonDataFinale, 0, 1);
    g->addWidget(DatePickerFinale, 1, 1);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, false);

    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        if (!VerificaDate({DatePickerIniziale, DatePickerFinale}, this))
            return;
        // Only an end before the start is refused; the same day in both fields is a valid range.
        if (DatePickerFinale->date() < DatePickerIniziale->date())
            return Avviso(DataFinalePrecedente, this);
        done(mrOk);
    });
}

// ---------------------------------------------------------------- the agenda's side

std::optional<QString> ChiediOraRigaSingola(TTabXForm *tx)
{
    // Asks for the time of the only row to generate when the base week has none for the chosen
    // day. The proposed time comes from the settings, or is 08:00 when the setting is blank. An
    // empty result means that the user declined, cancelled or gave an invalid time.
    QString proposta = Impostazione::Testo(tx, Chiave::OraInizioDefault).trimmed();
    if (proposta.isEmpty())
        proposta = QStringLiteral("08:00");
    if (MessageDlg(QStringLiteral("Attenzione: nella settimana base del professionista non sono presenti "
                                  "orari nel giorno selezionato; Genero una sola riga nell'orario impostato?"),
                   TipoMsg::Warning, mbYesNo) != mrYes)
        return std::nullopt;
    // The box both shows and changes proposta, so the line below tests what the user left in it.
    if (!InputQuery(QStringLiteral("Inserimento orario iniziale"), QStringLiteral("Inserisci orario primo app.:"),
                    proposta))
        return std::nullopt;
    // An unreadable time ends the request after a notice; the question is not asked again.
    if (!FormatiLibreria().StrToTime(proposta.trimmed())) {
        Avviso(QStringLiteral("Specificare un'ora valida"));
        return std::nullopt;
    }
    return proposta;
}

// Turns the confirmed form into one GeneraSchede call. It relies on the checks in OkClick, such as
// the Monday start and the order of the dates, and does not repeat them.
bool GeneraDaNuovaScheda(TDataModuleCuravelF *dm, const TNuovaScForm &form)
{
    const QString codice = form.Professionista();
    const QDate inizio = form.DataIniziale();
    switch (form.Tipo()) {
    case TNuovaScForm::SettimanaCompleta:
        // Start plus six days, both ends included, covers Monday to Sunday.
        return MostraEsito(Agenda(dm).GeneraSchede(SetteGiorni, codice, inizio, inizio.addDays(6), QString()));
    case TNuovaScForm::DaDataAData:
        return MostraEsito(Agenda(dm).GeneraSchede(SetteGiorni, codice, inizio, form.DataFinale(), QString()));
    default:
        // Start and end are the same day and only its weekday code is passed. This is the one type
        // with a callback for the time, because OkClick lets a single day through without template
        // times but refuses a week or a range when the base week is missing.
        return MostraEsito(Agenda(dm).GeneraSchede(CodiceGiorno(inizio), codice, inizio, inizio, QString(),
                                                   [dm] { return ChiediOraRigaSingola(dm->TabX()); }));
    }
}

bool GeneraSettimanaTutti(TDataModuleCuravelF *dm, const QDate &lunedi)
{
    TTabXForm *tx = dm->TabX();
    // curavel-aree: contesto (the professionals with a base week read in the agenda's writes, where sheets go)
    const QStringList professionisti = ProfessionistiConSettimanaBase(tx->IBDatabase1(), tx->IBTransaction1());
    // One generation per professional, with the code in the last argument to tell them apart. The
    // first outcome not accepted ends the loop and the remaining professionals are not processed.
    // With an empty list nothing is generated and the result is true.
    for (const QString &p : professionisti)
        if (!MostraEsito(Agenda(dm).GeneraSchede(SetteGiorni, p, lunedi, lunedi.addDays(6),
                                                 QStringLiteral("Professionista: ") + p)))
            return false;
    return true;
}

// Opens the creation dialog preset with the caller's professional and day, the day in both date
// fields, and generates after Ok.
EsitoSchede NuovaScheda(TDataModuleCuravelF **rifDataModule, QWidget *owner, const QString &professionista,
                        const QDate &giorno)
{
    TNuovaScForm form(owner, rifDataModule);
    form.EditProfessionista->setText(professionista);
    form.DatePickerIniziale->setDate(giorno);
    form.DatePickerFinale->setDate(giorno);
    // On cancel this result goes back as constructed, with no field filled in.
    EsitoSchede e;
    if (ExecModal(&form) != mrOk)
        return e;
    // The values are copied even if the generation then fails; ok tells the caller which case it
    // is.
    e.professionista = form.Professionista();
    e.dataIniziale = form.DataIniziale();
    e.dataFinale = form.DataFinale();
    e.tipo = form.Tipo();
    e.ok = GeneraDaNuovaScheda(*rifDataModule, form);
    return e;
}

// Unlike NuovaScheda, nothing is left to do after the dialog: the deletion has already been
// confirmed when mrOk arrives, so ok is set directly.
EsitoSchede EliminaScheda(TDataModuleCuravelF **rifDataModule, QWidget *owner, const QString &professionista,
                          const QDate &inizio, const QDate &fine)
{
    TEliminaScForm form(owner, rifDataModule);
    form.EditProfessionista->setText(professionista);
    form.DatePickerIniziale->setDate(inizio);
    form.DatePickerFinale->setDate(fine);
    EsitoSchede e;
    if (ExecModal(&form) != mrOk)
        return e;
    e.ok = true;
    e.professionista = form.Professionista();
    e.dataIniziale = form.DataIniziale();
    e.dataFinale = form.DataFinale();
    e.tipo = form.Tipo();
    return e;
}

// Returns -1 when the user cancels, 0 when the generation stops on a professional and 1 when it
// gets through all of them.
int GeneraSettimana(TDataModuleCuravelF **rifDataModule, QWidget *owner, QDate &lunedi)
{
    TGenSettForm form(owner);
    form.EditGiorno->setDate(lunedi);
    if (ExecModal(&form) != mrOk)
        return -1;
    // The caller's date is updated before generating, so it holds the chosen Monday even when the
    // result is 0.
    lunedi = form.EditGiorno->date();
    return GeneraSettimanaTutti(*rifDataModule, lunedi) ? 1 : 0;
}

// codice is both the room proposed and the one returned; on cancel it is left as it was.
bool ScegliStanza(TDataModuleCuravelF **rifDataModule, QWidget *owner, QString &codice)
{
    TRStanzeForm form(owner, rifDataModule, codice);
    if (ExecModal(&form) != mrOk)
        return false;
    codice = form.CodiceStanza;
    return true;
}

// Runs the same GeneraSchede used for new sheets, limited to the weekday given, or to all seven
// when giorno is empty. Both dates start from today, whatever day the agenda is showing.
bool AggiornaAgenda(TDataModuleCuravelF **rifDataModule, QWidget *owner, const QString &professionista,
                    const QString &giorno)
{
    TAggAgeForm form(owner);
    form.DatePickerIniziale->setDate(QDate::currentDate());
    form.DatePickerFinale->setDate(QDate::currentDate());
    form.LabelGiorno->setText(TestoGiornoAggiornamento(giorno));
    if (ExecModal(&form) != mrOk)
        return false;
    // The confirmation appears only after an accepted outcome; a cancelled dialog and a failed
    // generation both return false.
    if (!MostraEsito(Agenda(*rifDataModule)
                         .GeneraSchede(GiorniAggiornamentoAgenda(giorno), professionista,
                                       form.DatePickerIniziale->date(), form.DatePickerFinale->date(), QString())))
        return false;
    MessageDlg(QStringLiteral("Aggiornamento effettuato"), TipoMsg::Information, mbOK, owner);
    return true;
}

// No code means the whole week; a given code is passed on unchanged.
QString GiorniAggiornamentoAgenda(const QString &codice)
{
    return codice.isEmpty() ? CodiciSettimana(QLatin1Char(',')) : codice;
}

// Finds the code in CodiciGiorno, counted from 0, while NomeGiorno counts from 1: a match at
// position 0 gives the name of day 1. An empty code gets the whole-week text, in step with
// GiorniAggiornamentoAgenda.
QString TestoGiornoAggiornamento(const QString &codice)
{
    for (int i = 0; i < 7; ++i)
        if (codice == QLatin1String(CodiciGiorno[i]))
            return QStringLiteral("TUTTI I GIORNI DI TIPO: ") + NomeGiorno(i + 1);
    return QStringLiteral("TUTTI I GIORNI DELLA SETTIMANA");
}

} // namespace curavel
