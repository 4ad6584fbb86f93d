/*
 * Builds the agenda's small windows: they ask for dates, times, professionals, services, colours
 * or an action, and one shows what already fills a time row. Each constructor makes its widgets,
 * then connects Ok to a lambda that closes with done(mrOk), in several windows only after the
 * input passes its checks. The answers stay in the window's widgets and string lists. Where a
 * professional's code is typed, each change clears the description and restarts a timer, whose
 * tick looks the new one up. Lists and descriptions are read through LetturaIsolata, the occupied
 * row in IBTransaction1; nothing here writes to the database itself.
 */
#include "agenda/DialoghiAgenda.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "agenda/DialoghiSchede.h"
#include "agenda/OperazioniAgenda.h"
#include "agenda/ProfiliAgenda.h"
#include "foundation/Calendario.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The sunken box beside a code that shows what the code stands for.
QLabel *descrizione(QWidget *parent, const QString &nome)
{
    // The text starts empty and stays so until a lookup fills it; a change of the code beside it
    // empties it again.
    QLabel *l = Etichetta(parent, nome, QString());
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// The item joins the list through its parent argument, so the list owns it and deletes it on
// clear. Rows keep the order of the calls, which the dialogs rely on when they turn a row number
// back into a code or a weekday.
void aggiungiVoce(QListWidget *l, const QString &testo, bool spuntata)
{
    auto *i = new QListWidgetItem(testo, l);
    // The new flag is added to the default ones, so the row stays enabled and selectable. The
    // check state has to be set as well: Qt draws a box only for an item that has one.
    i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
    i->setCheckState(spuntata ? Qt::Checked : Qt::Unchecked);
}

// Touches the boxes only: the string lists that carry the answers change when Ok reads the rows.
void spuntaTutto(QListWidget *l, bool spunta)
{
    for (int i = 0; i < l->count(); ++i)
        l->item(i)->setCheckState(spunta ? Qt::Checked : Qt::Unchecked);
}

// Puts a code between single quotes, AB1 becoming 'AB1'. Professionisti, Prestazioni and Colori
// hold codes in this form, so a test such as contains(tra(c)) compares the quoted texts whole, and
// a code received without quotes would leave its row unticked.
QString tra(const QString &codice) { return QLatin1Char('\'') + codice + QLatin1Char('\''); }

// "+&1": the end date one day forward.
void piuUno(TSelettoreData *d) { d->SpostaGiorni(1); }

// A time text of a filter: empty passes, otherwise it must convert.
bool oraValida(const QString &testo)
{
    // Both tests trim, so a field holding only spaces counts as empty. The field itself is not
    // changed: whoever reads it after Ok still gets the spaces.
    return testo.trimmed().isEmpty() || FormatiLibreria().StrToTime(testo.trimmed()).has_value();
}

// A panel that reports clicks: the coloured square beside an F7 action.
class PannelloColore : public QFrame {
public:
    // The click goes to a callback because the class has no Q_OBJECT and so cannot declare a
    // signal. clic must hold a function: mouseReleaseEvent calls it untested, and an empty
    // std::function throws when called.
    PannelloColore(QWidget *parent, const QColor &colore, std::function<void()> clic)
        : QFrame(parent), clic_(std::move(clic))
    {
        setFrameShape(QFrame::Panel);
        // Without this Qt does not fill a child widget with its palette's Window colour, and the
        // square would show its parent's background instead of the colour set below.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colore);
        setPalette(p);
        setFixedSize(24, 18);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QFrame::mouseReleaseEvent(e);
        clic_();
    }

private:
    std::function<void()> clic_;
};

} // namespace

// The description of a professional's code, for the box beside a code field. An empty code returns
// at once without opening a transaction, and a code that is not found gives an empty text, so
// callers can show the result without testing it. The code passes through ApostrofoInAcuto first,
// as in the existence check of TOpzRicAppForm: both must search for the same form of the key.
QString DescrizioneProfApp(TDataModuleCuravelF *dm, const QString &codice)
{
    if (codice.isEmpty())
        return {};
    TTabXForm *tx = dm->TabX();
    // Must outlive the query below, which runs in the transaction it hands out.
    LetturaIsolata lettura(tx->IBDatabase1());
    return DescrizioneProfiloAgenda(tx->IBDatabase1(), &lettura.Transazione(), ApostrofoInAcuto(codice))
        .value_or(QString());
}

// ---------------------------------------------------------------- TSelData1Form

TSelData1Form::TSelData1Form(QWidget *owner) : QDialog(owner)
{
    // Asks for a single date, left in EditGiorno for the caller.
    setObjectName(QStringLiteral("SelData1Form"));
    setWindowTitle(QStringLiteral("Selezione data"));
    auto *v = new QVBoxLayout(this);
    EditGiorno = new TSelettoreData(this, QStringLiteral("EditGiorno"));
    ButtonGiorno = PulsanteDidascalia(this, QStringLiteral("ButtonGiorno"), QStringLiteral("Data"), EditGiorno);
    v->addWidget(ButtonGiorno);
    v->addWidget(EditGiorno);
    // RigaOkCancel hands back the two buttons through its arguments, so it has to run before
    // ButtonOk is connected. The same order holds in the other windows that use it.
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);
    // When VerificaDate rejects the date the window stays open, so a caller that gets mrOk has a
    // date that passed the check.
    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        if (VerificaDate({EditGiorno}, this))
            done(mrOk);
    });
}

// ---------------------------------------------------------------- TSelData2Form

TSelData2Form::TSelData2Form(QWidget *owner) : QDialog(owner)
{
    // Asks for a start and an end date, both checked by VerificaDate before Ok closes the window.
    setObjectName(QStringLiteral("SelData2Form"));
    setWindowTitle(QStringLiteral("Seleziona range date"));
    auto *g = new QGridLayout;
    EditGiornoInizio = new TSelettoreData(this, QStringLiteral("EditGiornoInizio"));
    EditGiornoFine = new TSelettoreData(this, QStringLiteral("EditGiornoFine"));
    ButtonGiornoInizio =
        PulsanteDidascalia(this, QStringLiteral("ButtonGiornoInizio"), QStringLiteral("Data inizio"), EditGiornoInizio);
    ButtonGiornoFine =
        PulsanteDidascalia(this, QStringLiteral("ButtonGiornoFine"), QStringLiteral("Data fine"), EditGiornoFine);
    // The ampersand makes Alt+1 the button's shortcut.
    ButtonGiornoFinePiuUno = Pulsante(this, QStringLiteral("ButtonGiornoFinePiuUno"), QStringLiteral("+&1"));
    g->addWidget(ButtonGiornoInizio, 0, 0);
    g->addWidget(ButtonGiornoFine, 0, 1);
    g->addWidget(EditGiornoInizio, 1, 0);
    g->addWidget(EditGiornoFine, 1, 1);
    g->addWidget(ButtonGiornoFinePiuUno, 1, 2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);
    Collega(ButtonGiornoFinePiuUno, &QPushButton::clicked, this, &TSelData2Form::ButtonGiornoFinePiuUnoClick);
    // no check that the end follows the start: the caller raises it
    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        if (VerificaDate({EditGiornoInizio, EditGiornoFine}, this))
            done(mrOk);
    });
}

// Counts from the end date itself, not from the start: with both fields on 10 March, two presses
// bring the end to 12 March and leave the start alone.
void TSelData2Form::ButtonGiornoFinePiuUnoClick() { piuUno(EditGiornoFine); }

// ---------------------------------------------------------------- TSelProfForm

TSelProfForm::TSelProfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QStringList &professionisti)
    : QDialog(owner), Professionisti(professionisti)
{
    // Asks for a date range and one or more professionals. Professionisti works both ways: the
    // codes received decide which rows open ticked, and Ok replaces them with the rows ticked
    // then. A code received that is no longer among the profiles has no row, so it is gone after
    // Ok.
    setObjectName(QStringLiteral("SelProfForm"));
    setWindowTitle(QStringLiteral("Selezione professionisti"));
    // This window is not fixed in size like the smaller ones: it can be maximised, and the stretch
    // given to the list lets it take the extra height.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto *v = new QVBoxLayout(this);
    CheckListProf = new QListWidget(this);
    CheckListProf->setObjectName(QStringLiteral("CheckListProf"));
    v->addWidget(CheckListProf, 1);
    auto *r1 = new QHBoxLayout;
    ButtonSelTutto = Pulsante(this, QStringLiteral("ButtonSelTutto"), QStringLiteral("&Selez. tutto"));
    ButtonDeselTutto = Pulsante(this, QStringLiteral("ButtonDeselTutto"), QStringLiteral("&Deselez. tutto"));
    r1->addWidget(ButtonSelTutto);
    r1->addWidget(ButtonDeselTutto);
    v->addLayout(r1);
    auto *r2 = new QHBoxLayout;
    EditGiornoInizio = new TSelettoreData(this, QStringLiteral("EditGiornoInizio"));
    EditGiornoFine = new TSelettoreData(this, QStringLiteral("EditGiornoFine"));
    ButtonGiornoFinePiuUno = Pulsante(this, QStringLiteral("ButtonGiornoFinePiuUno"), QStringLiteral("+&1"));
    r2->addWidget(EditGiornoInizio);
    r2->addWidget(EditGiornoFine);
    r2->addWidget(ButtonGiornoFinePiuUno);
    v->addLayout(r2);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));

    // The data module is needed only while the list is filled, so the pointer is not kept; Ok
    // works from the rows alone.
    TTabXForm *tx = (*rifDataModule)->TabX();
    // as committed now: a registry opened from the agenda saves in a transaction of its own
    LetturaIsolata lettura(tx->IBDatabase1());
    for (const QString &c : CodiciProfiliAgenda(tx->IBDatabase1(), &lettura.Transazione()))
        aggiungiVoce(CheckListProf, c, Professionisti.contains(tra(c)));

    Collega(ButtonSelTutto, &QPushButton::clicked, this, &TSelProfForm::ButtonSelTuttoClick);
    Collega(ButtonDeselTutto, &QPushButton::clicked, this, &TSelProfForm::ButtonDeselTuttoClick);
    Collega(ButtonGiornoFinePiuUno, &QPushButton::clicked, this, [this] { piuUno(EditGiornoFine); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        // The dates come first, so a rejected date leaves Professionisti as it was.
        if (!VerificaDate({EditGiornoInizio, EditGiornoFine}, this))
            return;
        // Rebuilt from the rows, so the codes come out in list order whatever order they arrived
        // in. The row's text is the bare code and is quoted again: a ticked AB1 becomes 'AB1'.
        Professionisti.clear();
        for (int i = 0; i < CheckListProf->count(); ++i)
            if (CheckListProf->item(i)->checkState() == Qt::Checked)
                Professionisti << tra(CheckListProf->item(i)->text());
        // At least one tick is required: with none, the message points at the list and the window
        // stays open.
        if (Professionisti.isEmpty()) {
            RifiutaCampo(CheckListProf, QStringLiteral("Selezionare almeno un professionista"), this);
            return;
        }
        done(mrOk);
    });
}

void TSelProfForm::ButtonSelTuttoClick() { spuntaTutto(CheckListProf, true); }
void TSelProfForm::ButtonDeselTuttoClick() { spuntaTutto(CheckListProf, false); }

// ---------------------------------------------------------------- TSelTuttiAppForm

TSelTuttiAppForm::TSelTuttiAppForm(QWidget *owner) : QDialog(owner)
{
    // Asks for a date range and an optional span of hours. The dates must pass VerificaDate, while
    // an hour may stay empty; the texts of the hours are left in their fields unconverted.
    setObjectName(QStringLiteral("SelTuttiAppForm"));
    setWindowTitle(QStringLiteral("Selezione tutti appuntamenti"));
    auto *g = new QGridLayout;
    EditGiornoInizio = new TSelettoreData(this, QStringLiteral("EditGiornoInizio"));
    EditGiornoFine = new TSelettoreData(this, QStringLiteral("EditGiornoFine"));
    ButtonGiornoFinePiuUno = Pulsante(this, QStringLiteral("ButtonGiornoFinePiuUno"), QStringLiteral("+&1"));
    EditOraInizio = Campo(this, QStringLiteral("EditOraInizio"));
    EditOraFine = Campo(this, QStringLiteral("EditOraFine"));
    g->addWidget(Etichetta(this, QStringLiteral("LabelGiornoInizio"), QStringLiteral("Data inizio")), 0, 0);
    g->addWidget(Etichetta(this, QStringLiteral("LabelGiornoFine"), QStringLiteral("Data fine")), 0, 1);
    g->addWidget(EditGiornoInizio, 1, 0);
    g->addWidget(EditGiornoFine, 1, 1);
    g->addWidget(ButtonGiornoFinePiuUno, 1, 2);
    g->addWidget(Etichetta(this, QStringLiteral("LabelOraInizio"), QStringLiteral("Ora inizio")), 2, 0);
    g->addWidget(Etichetta(this, QStringLiteral("LabelOraFine"), QStringLiteral("Ora fine")), 2, 1);
    g->addWidget(EditOraInizio, 3, 0);
    g->addWidget(EditOraFine, 3, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);
    Collega(ButtonGiornoFinePiuUno, &QPushButton::clicked, this, [this] { piuUno(EditGiornoFine); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        // Dates, start hour and end hour are tested in turn and the first refusal returns, so the
        // operator sees one message at a time, about the field to correct.
        if (!VerificaDate({EditGiornoInizio, EditGiornoFine}, this))
            return;
        if (!oraValida(EditOraInizio->text())) {
            RifiutaCampo(EditOraInizio, QStringLiteral("Impostare un orario inizio valido"), this);
            return;
        }
        if (!oraValida(EditOraFine->text())) {
            RifiutaCampo(EditOraFine, QStringLiteral("Impostare un orario fine valido"), this);
            return;
        }
        done(mrOk);
    });
}

// ---------------------------------------------------------------- TSelTuttiAppProfForm

TSelTuttiAppProfForm::TSelTuttiAppProfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule,
                                           const QStringList &professionisti, const QStringList &giorni,
                                           const QStringList &prestazioni, const QStringList &colori)
    : QDialog(owner), Professionisti(professionisti), Giorni(giorni), Prestazioni(prestazioni), Colori(colori),
      rifDataModule_(rifDataModule)
{
    // Asks for the filters of an appointment list: weekdays, services, colours, hours and free or
    // taken rows. Giorni, Prestazioni and Colori work both ways, ticking rows on opening and
    // rewritten by Ok. Professionisti is only read, to choose which services are listed. The data
    // module's address is kept because the services can be loaded again while the window is open.
    setObjectName(QStringLiteral("SelTuttiAppProfForm"));
    setWindowTitle(QStringLiteral("Selezione tutti appuntamenti professionisti"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto *v = new QVBoxLayout(this);
    auto *liste = new QHBoxLayout;
    v->addLayout(liste, 1);

    auto *cg = new QVBoxLayout;
    CheckListGiorniSett = new QListWidget(this);
    CheckListGiorniSett->setObjectName(QStringLiteral("CheckListGiorniSett"));
    cg->addWidget(CheckListGiorniSett);
    liste->addLayout(cg);

    auto *cp = new QVBoxLayout;
    RadioTipoPrestazioni =
        new TGruppoScelta(QString(), {QStringLiteral("Tutte"), QStringLiteral("Solo collegate")}, this);
    RadioTipoPrestazioni->setObjectName(QStringLiteral("RadioTipoPrestazioni"));
    // Opens on the linked services. It must be set before CaricaListaPrestazioni runs, which reads
    // this index to choose what to list.
    RadioTipoPrestazioni->SetItemIndex(1);
    CheckListPrestazioni = new QListWidget(this);
    CheckListPrestazioni->setObjectName(QStringLiteral("CheckListPrestazioni"));
    ButtonTuttePrestazioni = Pulsante(this, QStringLiteral("ButtonTuttePrestazioni"), QStringLiteral("Tutte"));
    ButtonNessunaPrestazione = Pulsante(this, QStringLiteral("ButtonNessunaPrestazione"), QStringLiteral("Nessuna"));
    cp->addWidget(RadioTipoPrestazioni);
    cp->addWidget(CheckListPrestazioni);
    auto *rp = new QHBoxLayout;
    rp->addWidget(ButtonTuttePrestazioni);
    rp->addWidget(ButtonNessunaPrestazione);
    cp->addLayout(rp);
    liste->addLayout(cp);

    auto *cc = new QVBoxLayout;
    CheckListColori = new QListWidget(this);
    CheckListColori->setObjectName(QStringLiteral("CheckListColori"));
    ButtonTuttiColori = Pulsante(this, QStringLiteral("ButtonTuttiColori"), QStringLiteral("Tutti"));
    ButtonNessunColore = Pulsante(this, QStringLiteral("ButtonNessunColore"), QStringLiteral("Nessuno"));
    cc->addWidget(CheckListColori);
    auto *rc = new QHBoxLayout;
    rc->addWidget(ButtonTuttiColori);
    rc->addWidget(ButtonNessunColore);
    cc->addLayout(rc);
    liste->addLayout(cc);

    auto *ore = new QHBoxLayout;
    EditOraInizio = Campo(this, QStringLiteral("EditOraInizio"));
    EditOraFine = Campo(this, QStringLiteral("EditOraFine"));
    ore->addWidget(Etichetta(this, QStringLiteral("LabelOraInizio"), QStringLiteral("Ora inizio")));
    ore->addWidget(EditOraInizio);
    ore->addWidget(Etichetta(this, QStringLiteral("LabelOraFine"), QStringLiteral("Ora fine")));
    ore->addWidget(EditOraFine);
    v->addLayout(ore);
    RadioTipoApp = new TGruppoScelta(
        QString(), {QStringLiteral("Tutto"), QStringLiteral("Solo libero"), QStringLiteral("Solo occupato")}, this);
    RadioTipoApp->setObjectName(QStringLiteral("RadioTipoApp"));
    v->addWidget(RadioTipoApp);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));

    // Row i stands for day i + 1, held in Giorni as a plain number without quotes: a received "3"
    // ticks row 2. Ok applies the same shift backwards, so the two loops must change together.
    for (int i = 0; i < 7; ++i)
        aggiungiVoce(CheckListGiorniSett, NomeGiorno(i + 1), Giorni.contains(QString::number(i + 1)));
    // Called only now because it needs the choice of services and the list widget to exist. It
    // opens and closes its own isolated read.
    CaricaListaPrestazioni();
    TTabXForm *tx = (*rifDataModule)->TabX();
    // as committed now: a registry opened from the agenda saves in a transaction of its own
    LetturaIsolata lettura(tx->IBDatabase1());
    // The rows show the colour's description, so its code is kept in CodiciColori at the same
    // position. Both must grow together, and the list must not be sorted or filtered later, or Ok
    // would return the code of another colour.
    for (const auto &[c, descrizione] : ColoriAgenda(tx->IBDatabase1(), &lettura.Transazione())) {
        CodiciColori << c;
        aggiungiVoce(CheckListColori, descrizione, Colori.contains(tra(c)));
    }
    // the colours' names read whole, beside the scroll bar a long list takes
    CheckListColori->setMinimumWidth(CheckListColori->sizeHintForColumn(0) + 2 * CheckListColori->frameWidth() +
                                     CheckListColori->verticalScrollBar()->sizeHint().width());

    // Connected after the index is set and the list loaded, so the handler does not run during
    // construction.
    Collega(RadioTipoPrestazioni, &TGruppoScelta::Cambiato, this, &TSelTuttiAppProfForm::RadioTipoPrestazioniClick);
    Collega(ButtonTuttePrestazioni, &QPushButton::clicked, this, &TSelTuttiAppProfForm::ButtonTuttePrestazioniClick);
    Collega(ButtonNessunaPrestazione, &QPushButton::clicked, this,
            &TSelTuttiAppProfForm::ButtonNessunaPrestazioneClick);
    Collega(ButtonTuttiColori, &QPushButton::clicked, this, &TSelTuttiAppProfForm::ButtonTuttiColoriClick);
    Collega(ButtonNessunColore, &QPushButton::clicked, this, &TSelTuttiAppProfForm::ButtonNessunColoreClick);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        // the times are converted by the agenda after Ok: refused here, as in the twin dialog
        if (!oraValida(EditOraInizio->text())) {
            RifiutaCampo(EditOraInizio, QStringLiteral("Impostare un orario inizio valido"), this);
            return;
        }
        if (!oraValida(EditOraFine->text())) {
            RifiutaCampo(EditOraFine, QStringLiteral("Impostare un orario fine valido"), this);
            return;
        }
        // The three lists are rewritten only after both hours pass, so a refusal leaves them as
        // they were received. Days ticked in rows 0 and 4 give "1" and "5". Unlike the
        // professionals' window, no tick is required here: each list may come back empty.
        Giorni.clear();
        for (int i = 0; i < CheckListGiorniSett->count(); ++i)
            if (CheckListGiorniSett->item(i)->checkState() == Qt::Checked)
                Giorni << QString::number(i + 1);
        Prestazioni.clear();
        // For services the text shown is the code itself, so it can be read straight from the row,
        // unlike the colours below.
        for (int i = 0; i < CheckListPrestazioni->count(); ++i)
            if (CheckListPrestazioni->item(i)->checkState() == Qt::Checked)
                Prestazioni << tra(CheckListPrestazioni->item(i)->text());
        Colori.clear();
        // The code is taken by row number, not by text, so two colours with the same description
        // still give their own codes.
        for (int i = 0; i < CheckListColori->count(); ++i)
            if (CheckListColori->item(i)->checkState() == Qt::Checked)
                Colori << tra(CodiciColori.value(i));
        done(mrOk);
    });
}

// Fills the list of services for the current choice and professionals, then ticks again the ones
// in Prestazioni. It reads RadioTipoPrestazioni and goes through the data module's address each
// time, so it uses the module in force at the call.
void TSelTuttiAppProfForm::CaricaListaPrestazioni()
{
    // Emptied first so that row numbers match the positions in codici, which the ticking below
    // depends on.
    CheckListPrestazioni->clear();
    TTabXForm *tx = (*rifDataModule_)->TabX();
    QStringList professionisti;
    // The professionals are held as quoted entries; the query receives what CodiceDaVoce makes of
    // them.
    for (const QString &p : Professionisti)
        professionisti << CodiceDaVoce(p);
    // as committed now: a registry opened from the agenda saves in a transaction of its own
    LetturaIsolata lettura(tx->IBDatabase1());
    // The flag is true for "Tutte", the entry at index 0, and false for "Solo collegate".
    const QStringList codici = PrestazioniSelezionabili(tx->IBDatabase1(), &lettura.Transazione(),
                                                        RadioTipoPrestazioni->ItemIndex() == 0, professionisti);
    for (const QString &c : codici)
        aggiungiVoce(CheckListPrestazioni, c, false);
    // the services received: checked when listed, dropped otherwise
    QStringList restano;
    for (const QString &p : Prestazioni) {
        // The position in codici is also the row: with A, B and C listed, a received B gives 1 and
        // ticks the second row. The double quotes are removed from a copy, because remove changes
        // the string it is called on and p must go into restano as received.
        const int i = codici.indexOf(CodiceDaVoce(QString(p).remove(QLatin1Char('"'))));
        if (i < 0)
            continue;
        CheckListPrestazioni->item(i)->setCheckState(Qt::Checked);
        restano << p;
    }
    // Keeps only the services that have a row, so a service missing from this load does not come
    // back by itself when a later load lists it.
    Prestazioni = restano;
}

void TSelTuttiAppProfForm::ButtonTuttePrestazioniClick() { spuntaTutto(CheckListPrestazioni, true); }
void TSelTuttiAppProfForm::ButtonNessunaPrestazioneClick() { spuntaTutto(CheckListPrestazioni, false); }
void TSelTuttiAppProfForm::ButtonTuttiColoriClick() { spuntaTutto(CheckListColori, true); }
void TSelTuttiAppProfForm::ButtonNessunColoreClick() { spuntaTutto(CheckListColori, false); }

// ---------------------------------------------------------------- TNuovaSelForm

TNuovaSelForm::TNuovaSelForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : QDialog(owner), rifDataModule_(rifDataModule)
{
    // Asks for an hour and a professional's code, typed or picked through the search button, and
    // shows the description of the code beside it.
    setObjectName(QStringLiteral("NuovaSelForm"));
    setWindowTitle(QStringLiteral("Nuova selezione"));
    auto *g = new QGridLayout;
    EditOra = Campo(this, QStringLiteral("EditOra"));
    ButtonOra = PulsanteDidascalia(this, QStringLiteral("ButtonOra"), QStringLiteral("&Ora"), EditOra);
    ButtonCodiceProfessionista =
        Pulsante(this, QStringLiteral("ButtonCodiceProfessionista"), QStringLiteral("Cod. &Profess."));
    EditCodiceProfessionista = Campo(this, QStringLiteral("EditCodiceProfessionista"));
    StaticRagSoc = descrizione(this, QStringLiteral("StaticRagSoc"));
    g->addWidget(ButtonOra, 0, 0);
    g->addWidget(EditOra, 1, 0);
    g->addWidget(ButtonCodiceProfessionista, 0, 1);
    g->addWidget(EditCodiceProfessionista, 1, 1);
    g->addWidget(StaticRagSoc, 1, 2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);
    TimerProfessionista = TimerDigitazione(this, QStringLiteral("TimerProfessionista"));
    Collega(TimerProfessionista, &QTimer::timeout, this, &TNuovaSelForm::TimerProfessionistaTimer);
    Collega(EditCodiceProfessionista, &QLineEdit::textChanged, this, &TNuovaSelForm::EditCodiceProfessionistaChange);
    Collega(ButtonCodiceProfessionista, &QPushButton::clicked, this, [this] {
        const QString testo = EditCodiceProfessionista->text();
        // The search starts from what is typed, and its last argument is true only when there is
        // some text.
        const QString c = RicercaProfApp(*rifDataModule_, testo, !testo.isEmpty());
        EditCodiceProfessionista->setFocus();
        // An empty result leaves the typed text alone. A code set here goes through textChanged
        // like a typed one, so the timer fetches its description too.
        if (!c.isEmpty())
            EditCodiceProfessionista->setText(c);
    });
    // Closes without testing either field: the caller receives the hour and the code exactly as
    // typed.
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
}

// Starting a running timer restarts it, so the lookup waits for a pause in the typing: AB1 typed
// without pausing costs one query, not three. The old description is cleared at once, so that it
// does not stand beside a different code in the meantime.
void TNuovaSelForm::EditCodiceProfessionistaChange()
{
    StaticRagSoc->clear();
    TimerProfessionista->start();
}

// Stopped first, so one pause gives one lookup even if the timer would repeat. The code is read at
// the tick, not when the timer was started, so the description belongs to the text then in the
// field.
void TNuovaSelForm::TimerProfessionistaTimer()
{
    TimerProfessionista->stop();
    StaticRagSoc->setText(DescrizioneProfApp(*rifDataModule_, EditCodiceProfessionista->text()));
}

// ---------------------------------------------------------------- TImpStSchForm

TImpStSchForm::TImpStSchForm(QWidget *owner) : QDialog(owner)
{
    // Asks for a sheet's status and changes nothing itself. The answer is the position in the
    // group, counted from 0, so "Ferie" is 1; reordering the entries changes what the caller
    // receives.
    setObjectName(QStringLiteral("ImpStSchForm"));
    setWindowTitle(QStringLiteral("Impostazione status scheda"));
    auto *v = new QVBoxLayout(this);
    RadioStatusScheda =
        new TGruppoScelta(QStringLiteral(" Impostazione status scheda "),
                          {QStringLiteral("Normale"), QStringLiteral("Ferie"), QStringLiteral("Indisponibile"),
                           QStringLiteral("Disponibilità supplementare")},
                          this);
    RadioStatusScheda->setObjectName(QStringLiteral("RadioStatusScheda"));
    v->addWidget(RadioStatusScheda);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
}

// ---------------------------------------------------------------- TScelF10Form

TScelF10Form::TScelF10Form(QWidget *owner) : QDialog(owner)
{
    // Asks what to do with a time row that is already taken. It only returns the choice, by
    // position from 0: "Elimina Dati presenti e colore" is 2. The deletion itself is left to the
    // caller, and the order of the entries must stay in step with it.
    setObjectName(QStringLiteral("ScelF10Form"));
    setWindowTitle(QStringLiteral("Scelta operazione"));
    auto *v = new QVBoxLayout(this);
    Label1 =
        Etichetta(this, QStringLiteral("Label1"), QStringLiteral("Orario già occupato. Come si desidera procedere?"));
    v->addWidget(Label1);
    RadioSceltaOperazione = new TGruppoScelta(QString(),
                                              {QStringLiteral("Edita Orario"), QStringLiteral("Elimina Dati presenti"),
                                               QStringLiteral("Elimina Dati presenti e colore")},
                                              this);
    RadioSceltaOperazione->setObjectName(QStringLiteral("RadioSceltaOperazione"));
    v->addWidget(RadioSceltaOperazione);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
}

// ---------------------------------------------------------------- TInfoRapForm

TInfoRapForm::TInfoRapForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idScheda,
                           const QString &ora, const QString &codiceStanza)
    : QDialog(owner)
{
    // Shows, read only, the appointment that fills a time row. The constructor first builds the
    // whole window, then reads the row and fills the fields; if the key does not convert or the
    // row is not found, the window still opens, with its fields empty.
    setObjectName(QStringLiteral("InfoRapForm"));
    setWindowTitle(QStringLiteral("Avviso"));
    TTabXForm *tx = (*rifDataModule)->TabX();
    const bool coloriSt = Impostazione::Attiva(tx, Chiave::AttivaColoriSuSt);
    const bool note1 = Impostazione::Attiva(tx, Chiave::AbilitaNote1);
    const bool infortunistica = Impostazione::Attiva(tx, Chiave::CollInfortunistica);

    auto *v = new QVBoxLayout(this);
    Label1 = Etichetta(this, QStringLiteral("Label1"),
                       QStringLiteral("Orario già occupato: impossibile assegnarlo nuovamente"));
    v->addWidget(Label1);
    auto *g = new QGridLayout;
    v->addLayout(g);
    int col = 0;
    // Adds a label with its field beneath and moves one column to the right. col is captured by
    // reference and raised only after the field is placed, so label and field share a column. The
    // field is returned through e, a reference to the member pointer.
    auto colonna = [&](const QString &nomeEt, const QString &testo, QLineEdit *&e, const QString &nome) {
        g->addWidget(Etichetta(this, nomeEt, testo), 0, col);
        e = CampoSolaLettura(this, nome);
        g->addWidget(e, 1, col++);
    };
    colonna("LabelOra", "Ora", EditOra, "EditOra");
    colonna("LabelStanza", "St", EditStanza, "EditStanza");
    colonna("LabelPrestazione", "Prestaz.", EditPrestazione, "EditPrestazione");
    colonna("LabelTipoPrestazione", "PC", EditTipoPrestazione, "EditTipoPrestazione");
    colonna("LabelCliente", "Cliente", EditCliente, "EditCliente");
    colonna("LabelIncompleto", "I", EditIncompleto, "EditIncompleto");
    colonna("LabelCognomeNome", "Cognome Nome", EditCognomeNome, "EditCognomeNome");
    g->addWidget(Etichetta(this, "LabelNote", "Note"), 2, 0);
    EditNote = CampoSolaLettura(this, "EditNote");
    // The seven calls above fill columns 0 to 6. The notes take four of them from column 0 and the
    // telephone three from column 4, which covers the same width.
    g->addWidget(EditNote, 3, 0, 1, 4);
    LabelTel = Etichetta(this, "LabelTel", "Tel.");
    g->addWidget(LabelTel, 2, 4);
    EditTel = CampoSolaLettura(this, "EditTel");
    g->addWidget(EditTel, 3, 4, 1, 3);
    LabelNote1 = Etichetta(this, "LabelNote1", "Note 1");
    g->addWidget(LabelNote1, 4, 0);
    EditNote1 = CampoSolaLettura(this, "EditNote1");
    g->addWidget(EditNote1, 5, 0, 1, 4);
    // The two widgets are created even when the setting is off and only hidden, so the member
    // pointers are valid in either case.
    LabelNote1->setVisible(note1);
    EditNote1->setVisible(note1);

    GroupInfortunistica = new QGroupBox(QStringLiteral(" Infortunistica "), this);
    GroupInfortunistica->setObjectName(QStringLiteral("GroupInfortunistica"));
    // Disabling the group disables its children too, so the check boxes, which have no read-only
    // state, show their values without being clickable.
    GroupInfortunistica->setEnabled(false);
    auto *gi = new QGridLayout(GroupInfortunistica);
    // The label's object name comes from the field's: mid(4) drops "Edit", so EditInf gives
    // LabelInf. A field name with another prefix would be cut wrongly.
    auto voce = [&](int r, const QString &testo, QLineEdit *&e, const QString &nome) {
        gi->addWidget(Etichetta(GroupInfortunistica, "Label" + nome.mid(4), testo), r, 0);
        e = CampoSolaLettura(GroupInfortunistica, nome);
        gi->addWidget(e, r, 1);
    };
    voce(0, "N° ciclo ter.", EditNumeroCiclo, "EditNumeroCiclo");
    voce(1, "Inf.", EditInf, "EditInf");
    voce(2, "Nome infortunistica", EditNomeInfortunistica, "EditNomeInfortunistica");
    voce(3, "Valore prestaz.", EditValorePrestazione, "EditValorePrestazione");
    // The check boxes go in column 2, beside the label and field that voce puts in the same row.
    auto spunta = [&](int r, const QString &testo, const QString &nome) {
        auto *c = new QCheckBox(testo, GroupInfortunistica);
        c->setObjectName(nome);
        gi->addWidget(c, r, 2);
        return c;
    };
    CheckEffettuata = spunta(0, "Effettuata", "CheckEffettuata");
    CheckFatturata = spunta(1, "Fatturata", "CheckFatturata");
    CheckIncassata = spunta(2, "Incassata", "CheckIncassata");
    CheckChiusa = spunta(3, "Chiusa (liquidata provvigione a infortunistica)", "CheckChiusa");
    GroupInfortunistica->setVisible(infortunistica);
    v->addWidget(GroupInfortunistica);
    auto *riga = new QHBoxLayout;
    ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("Ok"));
    ButtonOk->setDefault(true);
    riga->addStretch();
    riga->addWidget(ButtonOk);
    v->addLayout(riga);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });

    // From here on the constructor may return early, so the widgets and the Ok connection have to
    // be complete before this point.
    const auto id = FormatiLibreria().StrToInt(idScheda.trimmed());
    const auto t = FormatiLibreria().StrToTime(ora.trimmed());
    const auto st = FormatiLibreria().StrToInt(codiceStanza.trimmed());
    // All three parts of the key are needed; one that does not convert ends here without a query.
    // Below, the time is rebuilt from hour and minute alone, so 09:30:45 would be searched as
    // 09:30.
    if (!id || !t || !st)
        return;
    // curavel-aree: contesto (the info box reads the appointment in the agenda's writes, where its changes are)
    const std::optional<DettaglioAppuntamento> d = LeggiDettaglioAppuntamento(
        tx->IBDatabase1(), tx->IBTransaction1(), *id, QTime(t->hour(), t->minute()), *st, coloriSt);
    if (!d)
        return;
    EditOra->setText(d->ora.toString(QStringLiteral("hh:mm")));
    EditStanza->setText(d->stanza);
    EditPrestazione->setText(d->prestazione);
    EditTipoPrestazione->setText(d->tipoPrestazione);
    EditCliente->setText(d->cliente);
    EditIncompleto->setText(d->datiIncompleti ? QStringLiteral("*") : QString());
    EditCognomeNome->setText(d->cognomeNome);
    EditNote->setText(d->note);
    // Filled only when the field is visible. The accident fields below are filled in any case,
    // even when their group is hidden.
    if (note1)
        EditNote1->setText(d->note1);
    EditTel->setText(d->tel);
    EditNumeroCiclo->setText(d->numeroCiclo);
    EditInf->setText(d->inf);
    EditNomeInfortunistica->setText(d->nomeInfortunistica);
    EditValorePrestazione->setText(d->valorePrestazione);
    CheckEffettuata->setChecked(d->effettuata);
    CheckFatturata->setChecked(d->fatturata);
    CheckIncassata->setChecked(d->incassata);
    CheckChiusa->setChecked(d->chiusa);
}

// ---------------------------------------------------------------- TEditLiberaForm

TEditLiberaForm::TEditLiberaForm(QWidget *owner) : QDialog(owner)
{
    // A free text window: LabelEditazione starts empty and MemoEditazione holds the text. Its size
    // is not fixed, and the memo takes the extra height.
    setObjectName(QStringLiteral("EditLiberaForm"));
    setWindowTitle(QStringLiteral("Editazione libera"));
    auto *v = new QVBoxLayout(this);
    LabelEditazione = Etichetta(this, QStringLiteral("LabelEditazione"), QString());
    MemoEditazione = new QPlainTextEdit(this);
    // Tab leaves the memo instead of writing a tab character, so the keyboard can reach the
    // buttons. Enter still adds a line to the text; Ok can also be pressed with Alt+O.
    MemoEditazione->setTabChangesFocus(true);
    MemoEditazione->setObjectName(QStringLiteral("MemoEditazione"));
    v->addWidget(LabelEditazione);
    v->addWidget(MemoEditazione, 1);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("&Ok"), QStringLiteral("&Cancel")));
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
}

// ---------------------------------------------------------------- TPersF7Form

TPersF7Form::TPersF7Form(QWidget *owner) : QDialog(owner)
{
    // Asks which of five actions to carry out on an appointment. Azione gives the choice as a
    // number and Segno the two-character mark that goes with it; the window itself writes nothing.
    setObjectName(QStringLiteral("PersF7Form"));
    setWindowTitle(QStringLiteral("Scegliere l'azione"));
    auto *v = new QVBoxLayout(this);
    auto *gruppo = new QGroupBox(this);
    gruppo->setObjectName(QStringLiteral("GroupAzione"));
    auto *g = new QGridLayout(gruppo);
    // The position in this table is the number Azione returns, so the rows must keep the order of
    // the values that Segno tells apart.
    const std::pair<const char *, QColor> azioni[5] = {{"Genera fattura e segna fatturato", QColor(0, 255, 255)},
                                                       {"Segna prestazione erogata", QColor(0, 255, 0)},
                                                       {"Segna paziente venuto", QColor(255, 255, 0)},
                                                       {"Assente giustificato", QColor(255, 128, 0)},
                                                       {"Assente ingiustificato", QColor(255, 0, 0)}};
    for (int i = 0; i < 5; ++i) {
        // The radio buttons share gruppo as parent, which makes Qt keep them exclusive. Object
        // names count from 1 and the array from 0: RadioAzione3 is the button at index 2.
        RadioAzione[i] = new QRadioButton(QString::fromUtf8(azioni[i].first), gruppo);
        RadioAzione[i]->setObjectName(QStringLiteral("RadioAzione%1").arg(i + 1));
        QRadioButton *r = RadioAzione[i];
        // A click on the square ticks its button. The lambda holds a copy of the button's pointer,
        // since the loop has moved on by the time of the click.
        PanelAzione[i] = new PannelloColore(gruppo, azioni[i].second, [r] { r->setChecked(true); });
        PanelAzione[i]->setObjectName(QStringLiteral("PanelAzione%1").arg(i + 1));
        g->addWidget(PanelAzione[i], i, 0);
        g->addWidget(RadioAzione[i], i, 1);
    }
    RadioAzione[0]->setChecked(true);
    v->addWidget(gruppo);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
}

int TPersF7Form::Azione() const
{
    for (int i = 0; i < 5; ++i)
        if (RadioAzione[i]->isChecked())
            return i;
    // One button is ticked on construction and the group keeps them exclusive, so this answers
    // only if none is checked, with the first action.
    return Fattura;
}

// Static, so a mark can be had from an action's number without opening the window.
QString TPersF7Form::Segno(int azione)
{
    switch (azione) {
    case Erogata: return QStringLiteral("@@");
    case Venuto: return QStringLiteral("==");
    case AssenteGiustificato: return QStringLiteral("%%");
    case AssenteIngiustificato: return QStringLiteral("^^");
    // Covers Fattura and also any number outside the cases above, so an action added later needs
    // its own case or it will get the invoice mark.
    default: return QStringLiteral("++");
    }
}

// ---------------------------------------------------------------- TOpzRicAppForm

TOpzRicAppForm::TOpzRicAppForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceProfessionista)
    : QDialog(owner), rifDataModule_(rifDataModule)
{
    // Asks for a professional and closes only on a code that exists. It opens with the code
    // received, and shows the description after the same typing pause as TNuovaSelForm.
    setObjectName(QStringLiteral("OpzRicAppForm"));
    setWindowTitle(QStringLiteral("Opzioni"));
    auto *g = new QGridLayout;
    ButtonProfessionista = Pulsante(this, QStringLiteral("ButtonProfessionista"), QStringLiteral("&Professionista"));
    EditProfessionista = Campo(this, QStringLiteral("EditProfessionista"));
    StaticDescrizione = descrizione(this, QStringLiteral("StaticDescrizione"));
    g->addWidget(ButtonProfessionista, 0, 0);
    g->addWidget(EditProfessionista, 1, 0);
    g->addWidget(StaticDescrizione, 1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);
    TimerProfessionista = TimerDigitazione(this, QStringLiteral("TimerProfessionista"));
    Collega(TimerProfessionista, &QTimer::timeout, this, &TOpzRicAppForm::TimerProfessionistaTimer);
    Collega(EditProfessionista, &QLineEdit::textChanged, this, &TOpzRicAppForm::EditProfessionistaChange);
    Collega(ButtonProfessionista, &QPushButton::clicked, this, [this] {
        const QString c = RicercaProfApp(*rifDataModule_, EditProfessionista->text(), true);
        EditProfessionista->setFocus();
        if (!c.isEmpty())
            EditProfessionista->setText(c);
    });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        const QString codice = EditProfessionista->text();
        // Tested before the existence check so that an empty field gets its own message and costs
        // no query. Either warning leaves the window open.
        if (codice.isEmpty())
            return Avviso(QStringLiteral("Selezionare un professionista"), this);
        // Asks the database rather than looking at StaticDescrizione, which may still be empty if
        // Ok is pressed before the timer fires.
        if (!(*rifDataModule_)->VerificaEsistenza(Blocco::ProfApp, {ApostrofoInAcuto(codice)}))
            return Avviso(QStringLiteral("Il professionista inserito è inesistente"), this);
        done(mrOk);
    });
    // Set after the connections, so a code received starts the timer and its description appears
    // as if it had been typed.
    EditProfessionista->setText(codiceProfessionista);
}

void TOpzRicAppForm::EditProfessionistaChange()
{
    StaticDescrizione->clear();
    TimerProfessionista->start();
}

void TOpzRicAppForm::TimerProfessionistaTimer()
{
    TimerProfessionista->stop();
    StaticDescrizione->setText(DescrizioneProfApp(*rifDataModule_, EditProfessionista->text()));
}

} // namespace curavel
