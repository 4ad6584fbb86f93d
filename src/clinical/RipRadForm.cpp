/*
 * Builds the dialog that records an agenda appointment's x-ray, loads the patient's data into it
 * and writes the result. The texts naming the appointment are kept from construction and serve
 * both to read it and to update its note. Typing an exam type starts a timer whose lookup fills in
 * the description, fluoroscopy time and unit DAP; leaving the projections field may then
 * recalculate the total from that unit. Ok checks the numbers first, then writes the register row
 * and the note in one transaction, and closes the dialog only after the commit.
 */
#include "clinical/RipRadForm.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "clinical/OperazioniRadiologia.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/ScrittureAgenda.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

// None stands for a text that is not a whole number in int range, such as an empty one or "1,5",
// and so stays distinct from a typed 0.
std::optional<int> intero(const QString &t)
{
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

TRipRadForm::TRipRadForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idScheda,
                         const QString &ora, const QString &codiceStanza)
    : TFormCuravel(owner, rifDataModule), idScheda_(idScheda), ora_(ora), stanza_(codiceStanza)
{
    setObjectName(QStringLiteral("RipRadForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    int r = 0;
    // Both helpers advance the shared row counter once per field, so the order of the calls below
    // is the order on screen.
    auto sola = [&](const QString &etichetta, const QString &nome) {
        QLineEdit *e = CampoSolaLettura(this, nome);
        g->addWidget(Etichetta(this, "Label" + nome, etichetta), r, 0);
        g->addWidget(e, r++, 1);
        return e;
    };
    auto campo = [&](const QString &etichetta, const QString &nome, QWidget *e) {
        g->addWidget(PulsanteDidascalia(this, "Button" + nome, etichetta, e), r, 0);
        g->addWidget(e, r++, 1);
    };
    EditDataPrestazione = sola(QStringLiteral("Data"), QStringLiteral("EditDataPrestazione"));
    EditCodiceCliente = sola(QStringLiteral("Cliente"), QStringLiteral("EditCodiceCliente"));
    StaticRagSoc = sola(QStringLiteral("Nominativo"), QStringLiteral("StaticRagSoc"));
    StaticIndirizzo = sola(QStringLiteral("Indirizzo"), QStringLiteral("StaticIndirizzo"));
    StaticCap = sola(QStringLiteral("CAP"), QStringLiteral("StaticCap"));
    StaticCitta = sola(QStringLiteral("Città"), QStringLiteral("StaticCitta"));
    StaticProv = sola(QStringLiteral("Prov."), QStringLiteral("StaticProv"));
    EditLibrettoSanitario = sola(QStringLiteral("Libretto sanitario"), QStringLiteral("EditLibrettoSanitario"));
    ComboSesso = new QComboBox(this);
    ComboSesso->setObjectName(QStringLiteral("ComboSesso"));
    ComboSesso->addItems({QString(), QStringLiteral("M"), QStringLiteral("F")});
    // Index 0 is the blank entry and -1 is no selection; currentText is empty for both.
    ComboSesso->setCurrentIndex(-1);
    campo(QStringLiteral("Sesso"), QStringLiteral("Sesso"), ComboSesso);
    // the numbers take every key typed: Ok reads the whole text within the digits each had
    EditEta = Campo(this, QStringLiteral("EditEta"));
    campo(QStringLiteral("Età"), QStringLiteral("Eta"), EditEta);
    EditTipoRad = Campo(this, QStringLiteral("EditTipoRad"), 10);
    campo(QStringLiteral("Tipo Radiogr."), QStringLiteral("TipoRad"), EditTipoRad);
    StaticDescrRad = CampoSolaLettura(this, QStringLiteral("StaticDescrRad"));
    g->addWidget(StaticDescrRad, r++, 1);
    EditNProiezioni = Campo(this, QStringLiteral("EditNProiezioni"));
    EditNProiezioni->setText(QStringLiteral("1"));
    campo(QStringLiteral("N. proiezioni"), QStringLiteral("NProiezioni"), EditNProiezioni);
    EditTempoScopia = Campo(this, QStringLiteral("EditTempoScopia"));
    campo(QStringLiteral("Tempo Scopia"), QStringLiteral("TempoScopia"), EditTempoScopia);
    EditDAPUnitario = sola(QStringLiteral("DAP unitario"), QStringLiteral("EditDAPUnitario"));
    EditDAP = Campo(this, QStringLiteral("EditDAP"));
    campo(QStringLiteral("DAP Tot.(mGy)"), QStringLiteral("DAP"), EditDAP);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    TimerTipoRad = TimerDigitazione(this, QStringLiteral("TimerTipoRad"));

    // Each change restarts the timer, so the lookup waits for a pause in the typing. The
    // description is cleared at once, so that it never stands beside a code it doesn't belong to.
    Collega(EditTipoRad, &QLineEdit::textChanged, this, [this] {
        StaticDescrRad->clear();
        TimerTipoRad->start();
    });
    Collega(TimerTipoRad, &QTimer::timeout, this, [this] { TimerTipoRadTimer(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    EditNProiezioni->installEventFilter(this);
    // Comes last because it fills the widgets created above and relies on the connections: setting
    // the exam type there has to start the timer.
    Inizializzazione();
}

// Qt also sends these focus events when the whole window loses or regains activation, so the pair
// can run several times during one edit. The event still goes on to the base class and the field
// behaves as usual.
bool TRipRadForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditNProiezioni && e->type() == QEvent::FocusIn)
        EseguiComando(this, [this] { EditNProiezioniEnter(); });
    else if (o == EditNProiezioni && e->type() == QEvent::FocusOut)
        EseguiComando(this, [this] { EditNProiezioniExit(); });
    return TFormCuravel::eventFilter(o, e);
}

// The average year makes the change of age approximate around a birthday: 365 days give 36500 /
// 36525 = 0, 366 days give 1. The order of the two dates doesn't matter because the difference is
// made positive.
int TRipRadForm::Eta(const QDate &nascita, const QDate &oggi)
{
    // whole days times 100 over 36525: no rounding of a real on the way
    return int(qAbs(nascita.daysTo(oggi)) * 100 / 36525);
}

QString TRipRadForm::DAPTotale(const QString &unitario, int proiezioni)
{
    const auto u = Importo::DaTesto(unitario.trimmed());
    if (!u)
        return QString();
    // Works on integers so that a half is recognised exactly. With "2,5" and 3 projections the
    // product is 7,5: q is 7 and odd, so the result is 8; with 1 projection q is 2 and even, so it
    // stays 2.
    const qint64 v = (*u * proiezioni).Decimillesimi();
    qint64 q = v / Importo::Unita, resto = v % Importo::Unita;
    // C++ division truncates towards zero, so a negative product is first brought to the integer
    // below with a positive remainder: -2,5 gives q = -3 and half a unit, which the rounding turns
    // into -2.
    if (resto < 0) {
        resto += Importo::Unita;
        --q;
    }
    if (resto > Importo::Unita / 2 || (resto == Importo::Unita / 2 && q % 2 != 0))
        ++q;
    return QString::number(q);
}

std::optional<qint64> TRipRadForm::idScheda() const
{
    bool ok = false;
    const qint64 id = idScheda_.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// A time of 09:30:45 becomes 09:30; a text that is no time gives none.
std::optional<QTime> TRipRadForm::oraMinuto() const
{
    const auto ora = FormatiLibreria().StrToTime(ora_);
    return ora ? std::optional<QTime>(QTime(ora->hour(), ora->minute())) : std::nullopt;
}

void TRipRadForm::Inizializzazione()
{
    CaricaIconaCuravel(this);
    ImpostaTitolo(QStringLiteral("Riporta radiografia nello storico"));
    // the read ends before the warning it leads to
    std::optional<AppuntamentoRadiografia> appuntamento;
    {
        LetturaIsolata lettura(TabX()->IBDatabase1(), {});
        appuntamento = LeggiAppuntamentoRadiografia(&lettura.Transazione(), idScheda(), oraMinuto(), intero(stanza_));
    }
    // A missing appointment doesn't close the window: the fields stay empty and this flag makes Ok
    // stop before writing.
    trovato_ = appuntamento.has_value();
    if (trovato_) {
        EditDataPrestazione->setText(FormatiLibreria().DateToStr(appuntamento->data));
        EditCodiceCliente->setText(appuntamento->cliente);
        note_ = appuntamento->note;
        StaticRagSoc->setText(appuntamento->ragioneSociale);
        StaticIndirizzo->setText(appuntamento->indirizzo);
        StaticCap->setText(appuntamento->cap);
        StaticCitta->setText(appuntamento->citta);
        StaticProv->setText(appuntamento->provincia);
        EditLibrettoSanitario->setText(appuntamento->libretto);
        const QString &sesso = appuntamento->sesso;
        // Any sex other than M or F leaves the combo without a selection.
        ComboSesso->setCurrentIndex(sesso == QLatin1String("M") ? 1 : sesso == QLatin1String("F") ? 2 : -1);
        if (appuntamento->nascita.isValid())
            EditEta->setText(QString::number(Eta(appuntamento->nascita, QDate::currentDate())));
        // The change of text starts the timer, so the proposed type is looked up just like a typed
        // one. An empty type changes nothing and starts no lookup.
        EditTipoRad->setText(appuntamento->tipo);
    }
    if (!trovato_)
        Avviso(QStringLiteral("L'appuntamento selezionato non è più presente in agenda"), this);
}

void TRipRadForm::TimerTipoRadTimer()
{
    TimerTipoRad->stop();
    const QString codice = EditTipoRad->text();
    if (codice.isEmpty())
        return;
    // The code is converted as ButtonOkClick converts it before storing, so both use the same
    // spelling. When no type is found, the time and DAP already in the fields stay.
    if (const auto tipo = LeggiTipoRadiografia(TabX()->IBDatabase1(), ApostrofoInAcuto(codice))) {
        StaticDescrRad->setText(tipo->descrizione);
        EditTempoScopia->setText(tipo->tempoScopia);
        // A type without a DAP empties the unit field, which also turns off the recalculation on
        // leaving the projections.
        const QString dap = tipo->dap ? TestoBreve(*tipo->dap) : QString();
        EditDAPUnitario->setText(dap);
        // one projection's DAP, whatever the projections
        EditDAP->setText(dap);
    }
}

// Remembers the count on entry, so that the exit asks only about a real change; a text that is no
// number counts as 0.
void TRipRadForm::EditNProiezioniEnter() { proiezioni_ = intero(EditNProiezioni->text()).value_or(0); }

void TRipRadForm::EditNProiezioniExit()
{
    if (EditDAPUnitario->text().isEmpty())
        return;
    const int nuove = intero(EditNProiezioni->text()).value_or(0);
    // With a unit of "1,5", going from 1 to 3 projections and answering yes writes 4: 4,5 is a
    // half and goes to the even number. On no, the total stays as it is.
    if (nuove != proiezioni_ &&
        Conferma(QStringLiteral("Il numero delle proiezioni è cambiato: ricalcolo il DAP?"), this))
        EditDAP->setText(DAPTotale(EditDAPUnitario->text(), nuove));
    // The new count becomes the reference even after a no, so the same change isn't asked about
    // twice.
    proiezioni_ = nuove;
}

void TRipRadForm::ButtonOkClick()
{
    // whole numbers from 0, with as many digits as each field had
    struct {
        QLineEdit *campo;
        const char *didascalia, *avviso;
        qint64 massimo;
        std::optional<int> valore;
    } controlli[] = {
        {EditEta, "Età", "Specificare un'età valida", 999, {}},
        {EditNProiezioni, "N. proiezioni", "Specificare un numero di proiezioni valido", 99999, {}},
        {EditTempoScopia, "Tempo Scopia", "Specificare un tempo scopia valido", 999999999, {}},
        {EditDAP, "DAP Tot.(mGy)", "Specificare un valore valido per DAP", 999999999, {}},
    };
    for (auto &c : controlli) {
        std::optional<Importo> v;
        // The first field refused ends the command before any transaction exists.
        if (!VerificaCampoNumero(c.campo,
                                 RegolaNumero::Intero(QString::fromUtf8(c.didascalia), 0, c.massimo)
                                     .ConAvviso(QString::fromUtf8(c.avviso)),
                                 this, &v))
            return;
        // The largest maximum, 999999999, fits an int, so the conversion can't overflow. A field
        // accepted without a number keeps its value at none.
        if (v)
            c.valore = int(v->Scalato(0));
    }
    if (!trovato_) {
        Avviso(QStringLiteral("L'appuntamento selezionato non è più presente in agenda"), this);
        return;
    }
    RadiografiaDaRegistrare r;
    r.data = FormatiLibreria().StrToDate(EditDataPrestazione->text());
    r.cliente = EditCodiceCliente->text();
    r.ragioneSociale = StaticRagSoc->text();
    r.indirizzo = StaticIndirizzo->text();
    r.cap = StaticCap->text();
    r.citta = StaticCitta->text();
    r.provincia = StaticProv->text();
    r.libretto = EditLibrettoSanitario->text();
    r.sesso = ComboSesso->currentText();
    // The indexes follow the order of the controlli table, so moving an entry there means changing
    // them here.
    r.eta = controlli[0].valore;
    r.tipo = ApostrofoInAcuto(EditTipoRad->text());
    r.proiezioni = controlli[1].valore;
    r.tempoScopia = controlli[2].valore;
    r.dap = controlli[3].valore;
    TransazionePropria tr(nullptr, TabX()->IBDatabase1());
    // Declared after the transaction and so destroyed before it, which matters because it holds a
    // pointer to it.
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    try {
        RegistraRadiografia(&tr, r);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // Undone before the message, so that no transaction stays open while the user reads it.
        g.Annulla();
        MessageDlg(QStringLiteral("Errore interno durante l'inserimento della radiografia"), TipoMsg::Error, mbOK,
                   this);
        return;
    }
    // the agenda's lock goes just before the write; the register row and the
    // note are committed together
    DataModule()->RilasciaLock(Blocco::AgeRig);
    // Works on a copy: after a failed update, another Ok starts again from the note as it was
    // read. Pairs are replaced from the left, so "---" becomes "##-".
    QString note = note_;
    note.replace(QLatin1String("--"), QLatin1String("##"));
    const auto ora = oraMinuto();
    const ChiaveAppuntamento chiave{idScheda_.toLongLong(), ora ? QVariant(*ora) : QVariant(),
                                    intero(stanza_) ? QVariant(*intero(stanza_)) : QVariant()};
    try {
        ScrittureAppuntamenti().AggiornaInTransazione(&tr, chiave, {{QStringLiteral("NOTE"), note, {}}});
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // Takes back the register row as well, since it was inserted in the same transaction; a
        // retry doesn't record the x-ray twice.
        g.Annulla();
        MessageDlg(QStringLiteral("Errore interno durante l'aggiornamento delle note"), TipoMsg::Error, mbOK, this);
        return;
    }
    done(mrOk);
}

} // namespace curavel
