/*
 * Two small settings windows: one edits the start and end of the general working day, the other
 * switches two agenda options on or off. Both fill their widgets from stored settings while they
 * are being built and write them back only when "Ok" is pressed, so leaving by another way changes
 * nothing. The hours go through a text check before any write, while the check boxes need none. In
 * both, the second setting is written only after the first has succeeded, and the window closes
 * only once both are stored.
 */
#include "settings/OrarioLForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Desktop.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"

namespace curavel {

namespace {

// A typed time, or none for an empty text or one that is no time.
std::optional<QTime> ora(const QLineEdit *campo)
{
    // Blank text counts as no time before the parser sees it, so a field holding only spaces is
    // refused like an empty one.
    if (campo->text().trimmed().isEmpty())
        return std::nullopt;
    return FormatiLibreria().StrToTime(campo->text());
}

} // namespace

TOrarioLForm::TOrarioLForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("OrarioLForm"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(Etichetta(this, QStringLiteral("LabelOrario"),
                           QStringLiteral("Impostare l'orario generico di lavoro di una giornata")));
    auto *g = new QGridLayout;
    EditOraInizio = Campo(this, QStringLiteral("EditOraInizio"), 5);
    EditOraFine = Campo(this, QStringLiteral("EditOraFine"), 5);
    // Each caption button is given its field, so the field has to be created first.
    ButtonOraInizio =
        PulsanteDidascalia(this, QStringLiteral("ButtonOraInizio"), QStringLiteral("Ora inizio"), EditOraInizio);
    ButtonOraFine = PulsanteDidascalia(this, QStringLiteral("ButtonOraFine"), QStringLiteral("Ora fine"), EditOraFine);
    g->addWidget(ButtonOraInizio, 0, 0);
    g->addWidget(EditOraInizio, 0, 1);
    g->addWidget(ButtonOraFine, 1, 0);
    g->addWidget(EditOraFine, 1, 1);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    // Drops whatever connections Cancel already has to this form, so that a click runs only the
    // close() connected next.
    disconnect(ButtonCancel, nullptr, this, nullptr);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { close(); });
    // Needs both fields in place, and comes before adjustSize() so that the size is worked out on
    // the filled window.
    Inizializzazione();
    adjustSize();
    // where it was left; the first time centred on the screen
    CaricaPosizione();
}

int TOrarioLForm::SituazioneForm() const { return DataModule()->Situazioni().FormOrarioL; }

// A time that is not stored shows as 08:00 or 20:00. These are only texts in the fields: they
// become settings when the user presses "Ok", and merely opening the window stores nothing.
void TOrarioLForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Impostazione orario generico di lavoro"));
    const std::optional<QTime> inizio = Impostazione::Ora(TabX(), Chiave::OraInizioDefault);
    const std::optional<QTime> fine = Impostazione::Ora(TabX(), Chiave::OraFineDefault);
    EditOraInizio->setText(inizio ? inizio->toString(QStringLiteral("hh:mm")) : QStringLiteral("08:00"));
    EditOraFine->setText(fine ? fine->toString(QStringLiteral("hh:mm")) : QStringLiteral("20:00"));
}

// Both fields are parsed before either is written, so a bad end time cannot leave a new start time
// stored beside the old end. The first field refused ends the check; with both wrong, only the
// start is reported.
void TOrarioLForm::ButtonOkClick()
{
    // an empty field is refused too: it could not be stored as a time
    const std::optional<QTime> inizio = ora(EditOraInizio);
    if (!inizio) {
        RifiutaCampo(EditOraInizio, QStringLiteral("Impostare un orario inizio valido"), this);
        return;
    }
    const std::optional<QTime> fine = ora(EditOraFine);
    if (!fine) {
        RifiutaCampo(EditOraFine, QStringLiteral("Impostare un orario fine valido"), this);
        return;
    }
    // The parsed times are written, not the typed texts, so the stored form is two-digit hours and
    // minutes: eight o'clock is stored as 08:00. If a write fails the window stays open with what
    // was typed.
    if (Impostazione::Scrivi(TabX(), Chiave::OraInizioDefault, inizio->toString(QStringLiteral("hh:mm"))) &&
        Impostazione::Scrivi(TabX(), Chiave::OraFineDefault, fine->toString(QStringLiteral("hh:mm"))))
        close();
}

TOpzAgeForm::TOpzAgeForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("OpzAgeForm"));
    setWindowTitle(QStringLiteral("Opzioni agenda"));
    auto *v = new QVBoxLayout(this);
    CheckAbBloccoAge = new QCheckBox(QStringLiteral("Abilita blocco Agenda"), this);
    CheckAbBloccoAge->setObjectName(QStringLiteral("CheckAbBloccoAge"));
    CheckAbStoricoAge = new QCheckBox(QStringLiteral("Abilita storico operazioni Agenda"), this);
    CheckAbStoricoAge->setObjectName(QStringLiteral("CheckAbStoricoAge"));
    v->addWidget(CheckAbBloccoAge);
    v->addWidget(CheckAbStoricoAge);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    CheckAbBloccoAge->setChecked(Impostazione::Attiva(TabX(), Chiave::AbBloccoAge));
    CheckAbStoricoAge->setChecked(Impostazione::Attiva(TabX(), Chiave::AbStoricoAge));
    adjustSize();
    // Comes after adjustSize(), since centring depends on the final size.
    CentraSulloSchermo(this, owner);
}

// Closes with mrOk only when both flags are written. If the first write fails the second is not
// tried, the message appears and the dialog stays open with the boxes as set, so "Ok" can be
// pressed again.
void TOpzAgeForm::ButtonOkClick()
{
    if (Impostazione::ScriviFlag(TabX(), Chiave::AbBloccoAge, CheckAbBloccoAge->isChecked()) &&
        Impostazione::ScriviFlag(TabX(), Chiave::AbStoricoAge, CheckAbStoricoAge->isChecked())) {
        done(mrOk);
        return;
    }
    MessageDlg(QStringLiteral("Errore durante il salvataggio dei parametri"), TipoMsg::Error, mbOK, this);
}

// The window is not made here: AvviaFinestra receives a factory that builds it without an owner
// around the data module pointer it is handed.
void AvviaOrarioLForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TOrarioLForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
