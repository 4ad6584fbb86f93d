/*
 * Edits one client's accounting data and writes it back either to a Paradox table or through a
 * database transaction, as ContabilitaFB decides. Inizializza has to run before
 * SettaPerInserimento or SettaPerEditazione, which select entries in the lists it fills. Text
 * changes in a decoded field restart a timer that refreshes its description, whether they come
 * from typing, loading or a look-up. Leaving a code field passes through eventFilter, which checks
 * that the code exists. Two members tie these paths together: inUscita_ stops checks from nesting,
 * and ultimaBanca_ remembers the last bank code handled.
 */
#include "patients/FrameClientiPagina2Edit2.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ContabilitaClienti.h"
#include "patients/ContoForm.h"
#include "patients/FrameClientiPagina2Edit1.h"
#include "patients/RPagamenForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

namespace {

// The focus back to a field that refused its exit, once the focus change
// under way is over.
void rifocalizza(QWidget *campo)
{
    // The field is also the context object of the timer call, so if it is destroyed before the
    // event loop gets here the lambda is dropped and no dead pointer is used.
    QTimer::singleShot(0, campo, [campo] { campo->setFocus(Qt::OtherFocusReason); });
}

} // namespace

// As on the view page, *rifDataModule must be valid at this point. The code tables are not
// available yet, so nothing here may read them; the lists stay empty until Inizializza.
TFrameClientiPagina2Edit2::TFrameClientiPagina2Edit2(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : QFrame(parent), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX)
{
    setObjectName(QStringLiteral("FrameClientiPagina2Edit2"));
    EditCodice = CampoSolaLettura(this, QStringLiteral("EditCodice"));
    EditCodicePagamento = Campo(this, QStringLiteral("EditCodicePagamento"), 3);
    EditCodiceBanca = Campo(this, QStringLiteral("EditCodiceBanca"), 5);
    EditDescrizioneBanca = Campo(this, QStringLiteral("EditDescrizioneBanca"), 40);
    EditCodiceBancaABI = Campo(this, QStringLiteral("EditCodiceBancaABI"), 5);
    EditCodiceSportelloCAB = Campo(this, QStringLiteral("EditCodiceSportelloCAB"), 5);
    EditNContoCorrente = Campo(this, QStringLiteral("EditNContoCorrente"), 12);
    EditCodiceNsBanca = Campo(this, QStringLiteral("EditCodiceNsBanca"), 5);
    EditNaturaGiuridica = Campo(this, QStringLiteral("EditNaturaGiuridica"), 10);
    EditConto = Campo(this, QStringLiteral("EditConto"), 11);
    // Two parallel lists: this one shows the descriptions, the hidden one below holds the codes.
    // The same index must mean the same expense in both, since loading and saving translate
    // between them by position.
    ComboSpeseIncasso = new QComboBox(this);
    ComboSpeseIncasso->setObjectName(QStringLiteral("ComboSpeseIncasso"));
    ComboSpeseIncasso->setMinimumWidth(220);
    ComboCodSpeseIncasso = new QComboBox(this);
    ComboCodSpeseIncasso->setObjectName(QStringLiteral("ComboCodSpeseIncasso"));
    ComboCodSpeseIncasso->hide();
    StaticPagamento = CasellaDescrizione(this, "StaticPagamento");
    StaticDescrizioneNsBanca = CasellaDescrizione(this, "StaticDescrizioneNsBanca");
    StaticNaturaGiuridica = CasellaDescrizione(this, "StaticNaturaGiuridica");
    StaticConto = CasellaDescrizione(this, "StaticConto");

    auto ricerca = [this](const char *nome, const char *testo) {
        QPushButton *b = Pulsante(this, QString::fromLatin1(nome), QString::fromUtf8(testo));
        // the field keeps the focus: a click is no exit from it
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    ButtonPagamento = ricerca("ButtonPagamento", "&Pagamento");
    ButtonBanca = ricerca("ButtonBanca", "&Banca");
    ButtonNsBanca = ricerca("ButtonNsBanca", "&Ns. Banca");
    ButtonNaturaGiuridica = ricerca("ButtonNaturaGiuridica", "Nat. &Giur.");
    ButtonConto = ricerca("ButtonConto", "C&onto");
    SpeedABI = PulsanteDidascalia(this, QStringLiteral("SpeedABI"), QStringLiteral("ABI"), EditCodiceBancaABI);
    SpeedCAB = PulsanteDidascalia(this, QStringLiteral("SpeedCAB"), QStringLiteral("CAB"), EditCodiceSportelloCAB);
    SpeedCC = PulsanteDidascalia(this, QStringLiteral("SpeedCC"), QStringLiteral("C.C."), EditNContoCorrente);
    SpeedSpeseIncasso =
        PulsanteDidascalia(this, QStringLiteral("SpeedSpeseIncasso"), QStringLiteral("Sp. Incasso"), ComboSpeseIncasso);

    auto *g = new QGridLayout;
    int r = 0;
    auto riga = [&](QWidget *d, QWidget *a, QWidget *b = nullptr) {
        g->addWidget(d, r, 0);
        g->addWidget(a, r, 1);
        if (b)
            g->addWidget(b, r, 2);
        ++r;
    };
    riga(Etichetta(this, QStringLiteral("LabelCodice"), QStringLiteral("Codice")), EditCodice);
    riga(ButtonPagamento, EditCodicePagamento, StaticPagamento);
    riga(ButtonBanca, EditCodiceBanca, EditDescrizioneBanca);
    riga(SpeedABI, EditCodiceBancaABI);
    riga(SpeedCAB, EditCodiceSportelloCAB);
    riga(SpeedCC, EditNContoCorrente);
    riga(SpeedSpeseIncasso, ComboSpeseIncasso, ComboCodSpeseIncasso);
    riga(ButtonNsBanca, EditCodiceNsBanca, StaticDescrizioneNsBanca);
    riga(ButtonNaturaGiuridica, EditNaturaGiuridica, StaticNaturaGiuridica);
    riga(ButtonConto, EditConto, StaticConto);
    g->setRowStretch(r, 1);

    ButtonMemorizza = Pulsante(this, QStringLiteral("ButtonMemorizza"), QStringLiteral("&Memorizza"));
    ButtonAnnulla = Pulsante(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    auto *colonna = new QVBoxLayout;
    colonna->addWidget(ButtonMemorizza);
    colonna->addWidget(ButtonAnnulla);
    colonna->addStretch();
    auto *h = new QHBoxLayout(this);
    h->addLayout(g, 1);
    h->addLayout(colonna);

    TimerPagamento = TimerDigitazione(this, QStringLiteral("TimerPagamento"));
    TimerNsBanca = TimerDigitazione(this, QStringLiteral("TimerNsBanca"));
    TimerNaturaGiuridica = TimerDigitazione(this, QStringLiteral("TimerNaturaGiuridica"));
    TimerConto = TimerDigitazione(this, QStringLiteral("TimerConto"));
    // The table is stored as a pointer to member, not as its value: the constructor is given no
    // tables, so a value taken now would miss a later assignment. this->*d.tabella reads the
    // member when the timer fires.
    const struct {
        QLineEdit *campo;
        QTimer *timer;
        QLabel *casella;
        TabellaParadox *TFrameClientiPagina2Edit2::*tabella;
    } decodifiche[] = {
        {EditCodicePagamento, TimerPagamento, StaticPagamento, &TFrameClientiPagina2Edit2::SourcePagamen},
        {EditCodiceNsBanca, TimerNsBanca, StaticDescrizioneNsBanca, &TFrameClientiPagina2Edit2::SourceBanche},
        {EditNaturaGiuridica, TimerNaturaGiuridica, StaticNaturaGiuridica, &TFrameClientiPagina2Edit2::SourceNatGiu},
        {EditConto, TimerConto, StaticConto, &TFrameClientiPagina2Edit2::SourcePConti},
    };
    // The old description goes at once, so it does not stand beside a code it doesn't belong to,
    // and the restarted timer puts off the search until typing pauses. The lambdas copy what they
    // need because the array and d are gone once the constructor ends.
    for (const auto &d : decodifiche) {
        connect(d.campo, &QLineEdit::textChanged, this, [t = d.timer, c = d.casella] {
            c->clear();
            t->stop();
            t->start();
        });
        Collega(d.timer, &QTimer::timeout, this,
                [this, d] { decodifica(d.timer, d.casella, this->*d.tabella, d.campo); });
    }
    // Just these five fields have an exit check, as they hold codes to be found in a table. ABI,
    // CAB, account number and bank description are free text here.
    for (QLineEdit *e : {EditCodicePagamento, EditCodiceBanca, EditCodiceNsBanca, EditNaturaGiuridica, EditConto})
        e->installEventFilter(this);

    Collega(ButtonPagamento, &QPushButton::clicked, this, &TFrameClientiPagina2Edit2::ricercaPagamento);
    Collega(ButtonBanca, &QPushButton::clicked, this, &TFrameClientiPagina2Edit2::ricercaBanca);
    Collega(ButtonNsBanca, &QPushButton::clicked, this, &TFrameClientiPagina2Edit2::ricercaNsBanca);
    Collega(ButtonNaturaGiuridica, &QPushButton::clicked, this, &TFrameClientiPagina2Edit2::ricercaNaturaGiuridica);
    Collega(ButtonConto, &QPushButton::clicked, this, &TFrameClientiPagina2Edit2::ricercaConto);
}

// Each pass adds one entry to both lists, which keeps their indexes aligned: entry 0 is the blank
// one, the first table row becomes entry 1 in both, the second entry 2. Any change to the filling
// must touch both lists. With a null or closed table the blank entry remains alone, so index 0 can
// still be selected. The loop leaves the table positioned past its last row.
void TFrameClientiPagina2Edit2::Inizializza()
{
    ComboSpeseIncasso->clear();
    ComboCodSpeseIncasso->clear();
    ComboSpeseIncasso->addItem(QString());
    ComboCodSpeseIncasso->addItem(QString());
    TabellaParadox *t = SourceSpeseIn;
    if (!t || !t->Aperta())
        return;
    for (t->First(); !t->Eof(); t->Next()) {
        ComboSpeseIncasso->addItem(t->Testo(QStringLiteral("Descrizione")));
        ComboCodSpeseIncasso->addItem(t->Testo(QStringLiteral("Codice")));
    }
}

// Acts on saving and cancelling alone; the fields and the look-up buttons keep their state.
void TFrameClientiPagina2Edit2::AbilitaControlli(bool valore)
{
    ButtonMemorizza->setEnabled(valore);
    ButtonAnnulla->setEnabled(valore);
}

bool TFrameClientiPagina2Edit2::DecodificaTabBDE(QString &campo, TabellaParadox *tabella, const QString &codice)
{
    return curavel::DecodificaTabBDE(campo, tabella, codice);
}

// The clearing covers EditCodice too, so the new code has to be set after it. Index 0 is the blank
// expense put there by Inizializza.
void TFrameClientiPagina2Edit2::SettaPerInserimento(const QString &codice)
{
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    for (QLabel *l : {StaticPagamento, StaticDescrizioneNsBanca, StaticNaturaGiuridica, StaticConto})
        l->clear();
    ComboSpeseIncasso->setCurrentIndex(0);
    ComboCodSpeseIncasso->setCurrentIndex(0);
    EditCodice->setText(codice);
    // Forgetting the last bank makes the first code entered for this client go through the look-up
    // even if it equals the one used for the previous client.
    ultimaBanca_.clear();
}

// Descriptions are not loaded here: setting a decoded field fires textChanged, and its timer fills
// the box shortly after. If no record is read, d stays empty, so the fields remain blank and the
// expense goes to entry 0.
void TFrameClientiPagina2Edit2::SettaPerEditazione(const QString &codice)
{
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    DatiContabiliCliente d;
    if (LeggiDatiContabili(*RifTabX, codice, d)) {
        EditCodice->setText(d.Codice);
        EditCodicePagamento->setText(d.CodicePagamento);
        EditCodiceBanca->setText(d.CodiceBanca);
        EditDescrizioneBanca->setText(d.DescrizioneBanca);
        EditCodiceBancaABI->setText(d.CodiceBancaABI);
        EditCodiceSportelloCAB->setText(d.CodiceSportelloCAB);
        EditNContoCorrente->setText(d.NContoCorrente);
        EditCodiceNsBanca->setText(d.Info2);
        EditNaturaGiuridica->setText(d.NaturaGiuridica);
        EditConto->setText(d.Conto);
    }
    // a code missing from SPESEIN selects nothing
    const int posizione =
        d.SpeseIncasso.isEmpty() ? 0 : ComboCodSpeseIncasso->findText(d.SpeseIncasso, Qt::MatchExactly);
    // Both lists move to the same index. With the entries blank, A and B, code B gives 2 and shows
    // the description of B. An unknown code gives -1, which deselects both, and Memorizza then
    // takes the expense as empty.
    ComboCodSpeseIncasso->setCurrentIndex(posizione);
    ComboSpeseIncasso->setCurrentIndex(posizione);
}

// ---------------------------------------------------------------- decoding and exits

void TFrameClientiPagina2Edit2::decodifica(QTimer *timer, QLabel *casella, TabellaParadox *tabella,
                                           const QLineEdit *campo)
{
    // Stopping the timer matters when the call comes from eventFilter, ahead of the timeout:
    // otherwise the same search would run a second time later.
    timer->stop();
    QString descrizione = QStringLiteral("Descrizione");
    DecodificaTabBDE(descrizione, tabella, campo->text());
    casella->setText(descrizione);
}

bool TFrameClientiPagina2Edit2::eventFilter(QObject *o, QEvent *e)
{
    // Both bank fields search SourceBanche, and a search moves its current row. Running the
    // pending decoding now, and stopping its timer, keeps it from moving the row later while the
    // client's bank is being entered.
    if (e->type() == QEvent::FocusIn && o == EditCodiceBanca && TimerNsBanca->isActive())
        EseguiComando(window(),
                      [this] { decodifica(TimerNsBanca, StaticDescrizioneNsBanca, SourceBanche, EditCodiceNsBanca); });
    // inUscita_ is true while a check runs. A check may open a message box, and the focus changes
    // that follow would otherwise start another check inside the first.
    if (e->type() == QEvent::FocusOut && !inUscita_) {
        const auto motivo = static_cast<QFocusEvent *>(e)->reason();
        // a message box or another window taking the focus is no exit
        if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason) {
            inUscita_ = true;
            // The lambda borrows o by reference and the flag is reset right after, so both rely on
            // EseguiComando running it before returning. The results of the checks are not used
            // here: a refused field gets the focus back through rifocalizza.
            EseguiComando(window(), [&] {
                if (o == EditCodicePagamento)
                    uscitaCodice(EditCodicePagamento, SourcePagamen,
                                 "Attenzione: impostato codice pagamento inesistente");
                else if (o == EditCodiceNsBanca)
                    uscitaCodice(EditCodiceNsBanca, SourceBanche,
                                 "Attenzione: impostato codice nostra banca inesistente");
                else if (o == EditNaturaGiuridica)
                    uscitaCodice(EditNaturaGiuridica, SourceNatGiu,
                                 "Attenzione: impostato codice natura giuridica inesistente");
                else if (o == EditConto)
                    uscitaCodice(EditConto, SourcePConti, "Attenzione: impostato codice conto inesistente");
                else if (o == EditCodiceBanca)
                    uscitaBanca();
            });
            inUscita_ = false;
        }
    }
    // The event goes on to the base class whatever the check said: the focus change is not blocked
    // but undone afterwards.
    return QFrame::eventFilter(o, e);
}

// An empty field passes, because these codes are optional. Otherwise the search asks for the
// Codice column merely to learn whether the row exists; the text returned in codice is not used. A
// refused code is cleared before the focus returns, which also empties its description through
// textChanged and lets the operator leave the field blank.
bool TFrameClientiPagina2Edit2::uscitaCodice(QLineEdit *campo, TabellaParadox *tabella, const char *avviso)
{
    QString codice = QStringLiteral("Codice");
    if (campo->text().isEmpty() || DecodificaTabBDE(codice, tabella, campo->text()))
        return true;
    MessageDlg(QString::fromUtf8(avviso), TipoMsg::Warning, mbOK, this);
    campo->clear();
    rifocalizza(campo);
    return false;
}

// Unlike uscitaCodice, a bank that is found also fills the other bank fields.
bool TFrameClientiPagina2Edit2::uscitaBanca()
{
    const QString codice = EditCodiceBanca->text();
    // Passing through the field again with an unchanged code does nothing. If the operator empties
    // ABI after a bank was found, leaving the bank field once more does not fill it back in.
    if (codice.isEmpty() || codice == ultimaBanca_)
        return true;
    ultimaBanca_ = codice;
    QString trovato = QStringLiteral("Codice");
    if (!DecodificaTabBDE(trovato, SourceBanche, codice)) {
        MessageDlg(QStringLiteral("Attenzione: impostato codice banca inesistente"), TipoMsg::Warning, mbOK, this);
        EditCodiceBanca->clear();
        rifocalizza(EditCodiceBanca);
        return false;
    }
    // the table stands on the bank just found
    TabellaParadox *t = SourceBanche;
    // The values are positional, so their order must follow the members of BancaScelta, as in
    // scegliBanca. They have to be read before another search moves the row of SourceBanche.
    riempiBanca({t->Testo(QStringLiteral("Codice")), t->Testo(QStringLiteral("Descrizione")),
                 t->Testo(QStringLiteral("Agenzia")), t->Testo(QStringLiteral("CodiceBancaABI")),
                 t->Testo(QStringLiteral("CodiceSportelloCAB")), t->Testo(QStringLiteral("NSNumContoCorrente"))});
    return true;
}

// Writes description, ABI, CAB and account number, not the bank code, which the callers deal with.
// Each field is tested by itself, so a filled one keeps its text even when a different bank is
// chosen. A description Alfa with agency 3 becomes "Alfa Ag. 3"; without an agency it stays Alfa.
void TFrameClientiPagina2Edit2::riempiBanca(const BancaScelta &b)
{
    // only what the operator left empty
    if (EditDescrizioneBanca->text().isEmpty())
        EditDescrizioneBanca->setText(b.Agenzia.isEmpty() ? b.Descrizione : b.Descrizione + " Ag. " + b.Agenzia);
    if (EditCodiceBancaABI->text().isEmpty())
        EditCodiceBancaABI->setText(b.CodiceBancaABI);
    if (EditCodiceSportelloCAB->text().isEmpty())
        EditCodiceSportelloCAB->setText(b.CodiceSportelloCAB);
    if (EditNContoCorrente->text().isEmpty())
        EditNContoCorrente->setText(b.NSNumContoCorrente);
}

// ---------------------------------------------------------------- look-ups

namespace {
// The code of a look-up's current row after mrOk; nothing otherwise.
std::optional<QString> codiceScelto(TRicercaContabForm &ricerca, TabellaParadox *tabella)
{
    // The order of the tests counts: the table is examined after the dialog has closed with mrOk.
    // A closed table or one at Eof has no row to read, and gives the same result as a cancelled
    // dialog.
    if (ExecModal(&ricerca) != mrOk || !tabella->Aperta() || tabella->Eof())
        return std::nullopt;
    return tabella->Testo(QStringLiteral("Codice"));
}
} // namespace

// The look-up form is local and its table belongs to it, so the code is returned as a value before
// the form goes away. scegliNaturaGiuridica works in the same way.
std::optional<QString> TFrameClientiPagina2Edit2::scegliPagamento()
{
    TRPagamenForm ricerca(this, RifTabX);
    return codiceScelto(ricerca, ricerca.TabPagament);
}

// codiceScelto serves here as a test that a row was chosen; its code is dropped and the whole row
// is read from the table, which still stands on it. This must happen while ricerca is alive.
// Serves the client's bank and our bank alike.
std::optional<TFrameClientiPagina2Edit2::BancaScelta> TFrameClientiPagina2Edit2::scegliBanca()
{
    TRBancaForm ricerca(this, RifTabX);
    if (!codiceScelto(ricerca, ricerca.TabBanche))
        return std::nullopt;
    const TabellaParadox *t = ricerca.TabBanche;
    return BancaScelta{t->Testo(QStringLiteral("Codice")),
                       t->Testo(QStringLiteral("Descrizione")),
                       t->Testo(QStringLiteral("Agenzia")),
                       t->Testo(QStringLiteral("CodiceBancaABI")),
                       t->Testo(QStringLiteral("CodiceSportelloCAB")),
                       t->Testo(QStringLiteral("NSNumContoCorrente"))};
}

std::optional<QString> TFrameClientiPagina2Edit2::scegliNaturaGiuridica()
{
    TRNatGiuForm ricerca(this, RifTabX);
    return codiceScelto(ricerca, ricerca.TabNatGiu);
}

// This form is given the client's code and the present account, and hands its choice back in
// ContoAssociato, so codiceScelto is not involved.
std::optional<QString> TFrameClientiPagina2Edit2::scegliConto()
{
    TContoForm conto(this, EditCodice->text(), QStringLiteral("cliente"), EditConto->text(), RifTabX);
    if (ExecModal(&conto) != mrOk)
        return std::nullopt;
    return conto.ContoAssociato;
}

// The button takes no focus, so the field is given it explicitly. If another code field had it,
// that field's exit check runs before the dialog opens. A cancelled look-up leaves the text as it
// was; a chosen code goes through textChanged and gets its description from the timer. The other
// look-ups follow the same pattern.
void TFrameClientiPagina2Edit2::ricercaPagamento()
{
    EditCodicePagamento->setFocus();
    if (const auto codice = scegliPagamento())
        EditCodicePagamento->setText(*codice);
}

void TFrameClientiPagina2Edit2::ricercaBanca()
{
    EditCodiceBanca->setFocus();
    const auto banca = scegliBanca();
    if (!banca)
        return;
    EditCodiceBanca->setText(banca->Codice);
    // Recording the chosen code tells uscitaBanca that this bank has been dealt with, so leaving
    // the field does not search for it again. The details are filled from the row already read.
    ultimaBanca_ = banca->Codice;
    riempiBanca(*banca);
}

// Takes just the code from the chosen bank: ABI, CAB and account number on this page describe the
// client's bank and must not be touched.
void TFrameClientiPagina2Edit2::ricercaNsBanca()
{
    EditCodiceNsBanca->setFocus();
    if (const auto banca = scegliBanca())
        EditCodiceNsBanca->setText(banca->Codice);
}

void TFrameClientiPagina2Edit2::ricercaNaturaGiuridica()
{
    EditNaturaGiuridica->setFocus();
    if (const auto codice = scegliNaturaGiuridica())
        EditNaturaGiuridica->setText(*codice);
}

void TFrameClientiPagina2Edit2::ricercaConto()
{
    EditConto->setFocus();
    if (const auto conto = scegliConto())
        EditConto->setText(*conto);
}

// ---------------------------------------------------------------- saving

bool TFrameClientiPagina2Edit2::Memorizza(const QString &codice)
{
    TTabXForm *t = *RifTabX;
    // The visible list gives the position, the hidden one the code to store. With nothing selected
    // the position is -1 and the stored expense is empty.
    const int posizione = ComboSpeseIncasso->currentIndex();
    const QString spese = posizione >= 0 ? ComboCodSpeseIncasso->itemText(posizione) : QString();
    const QString errore = "Errore interno durante l'aggiornamento dei dati del cliente " + codice +
                           " nell'anagrafica della contabilità\r\n";
    const QString scomparso = QStringLiteral("Il cliente non è presente nell'anagrafica della contabilità");

    // This branch returns on success and on failure alike, so the code after it handles the other
    // archive alone. Both branches write the same ten values; a new one has to be added to both,
    // and to the loading.
    if (!ContabilitaFB(t)) {
        // Declared outside the try so that the handler can still reach it to cancel the edit.
        TabellaParadox tab;
        try {
            tab.Apri(PercorsoClientiContabilita(t));
            // only the client's own record: a vanished one gets nothing written
            if (!tab.FindKey({codice}))
                throw ParadoxError(scomparso);
            // The record must be found before Edit, since the values go to the current row. Post
            // closes the sequence, and true is returned once it has gone through without an
            // exception.
            tab.Edit();
            tab.SetValore(QStringLiteral("CodicePagamento"), EditCodicePagamento->text());
            tab.SetValore(QStringLiteral("CodiceBanca"), EditCodiceBanca->text());
            tab.SetValore(QStringLiteral("DescrizioneBanca"), EditDescrizioneBanca->text());
            tab.SetValore(QStringLiteral("CodiceBancaABI"), EditCodiceBancaABI->text());
            tab.SetValore(QStringLiteral("CodiceSportelloCAB"), EditCodiceSportelloCAB->text());
            tab.SetValore(QStringLiteral("NContoCorrente"), EditNContoCorrente->text());
            tab.SetValore(QStringLiteral("SpeseIncasso"), spese);
            tab.SetValore(QStringLiteral("Info2"), EditCodiceNsBanca->text());
            tab.SetValore(QStringLiteral("NaturaGiuridica"), EditNaturaGiuridica->text());
            tab.SetValore(QStringLiteral("Conto"), EditConto->text());
            tab.Post();
            return true;
        } catch (const std::exception &e) {
            // Reached also when opening or finding the record failed, before any Edit. The
            // operator is told here, so false means that the save failed and has already been
            // reported.
            tab.Cancel();
            MessageDlg(errore + TestoErrore(e), TipoMsg::Warning, mbOK, this);
            return false;
        }
    }

    // Codice is the key taken from the parameter, not from the EditCodice field, just as in the
    // search of the other branch.
    DatiContabiliCliente dati;
    dati.Codice = codice;
    dati.CodicePagamento = EditCodicePagamento->text();
    dati.CodiceBanca = EditCodiceBanca->text();
    dati.DescrizioneBanca = EditDescrizioneBanca->text();
    dati.CodiceBancaABI = EditCodiceBancaABI->text();
    dati.CodiceSportelloCAB = EditCodiceSportelloCAB->text();
    dati.NContoCorrente = EditNContoCorrente->text();
    dati.SpeseIncasso = spese;
    dati.Info2 = EditCodiceNsBanca->text();
    dati.NaturaGiuridica = EditNaturaGiuridica->text();
    dati.Conto = EditConto->text();
    try {
        // a unit of its own: the context's snapshot may be older than the record
        // curavel-aree: contesto (the accounting archive has one transaction, the context's)
        UnitaDiLavoro lavoro(t->IBTransaction5(), true);
        // Declared after lavoro, whose transaction it uses, so it is destroyed before it. An
        // exception ahead of Conferma leaves the guard unconfirmed.
        GuardiaScrittura g(lavoro.Transazione(), GuardiaScrittura::Fine::Chiudendo);
        // A false result stands for a client no longer in the archive. Throwing IBError skips
        // Conferma and shows the message through the handler below, like a database error.
        if (!ScriviDatiContabiliFB(lavoro.Transazione(), dati))
            throw IBError(scomparso, 0, {});
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        // This handler catches IBError alone, while the Paradox branch catches every
        // std::exception. A caller must therefore expect an exception here, not just false, when
        // the server cannot be reached.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(errore + e.Messaggio(), TipoMsg::Warning, mbOK, this);
        return false;
    }
}

} // namespace curavel
