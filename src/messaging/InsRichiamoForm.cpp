/*
 * Shows the modal dialog that plans a patient's recall, gathering the number of months, the mobile
 * number and the message text. The opener function builds the form, fills it from the caller's
 * data, runs it and copies the answers out only after Ok; other code reaches that function through
 * the hook set at the end. The suggested text is composed on request from the visit's description
 * and the professional's name, which is looked up from the code in the doctor's label. The form
 * stores nothing itself: saving and sending are left to whoever receives the answers.
 */
#include "messaging/InsRichiamoForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/Desktop.h"
#include "foundation/FinestreAgenda.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "messaging/DataModuleSMS.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// A field that must not be changed is drawn in the desktop's colour.
const QColor ColoreSolaLettura(58, 110, 165);

QLabel *testoFisso(QWidget *parent, const QString &nome)
{
    QLabel *l = Etichetta(parent, nome, QString());
    // names are shown as they are, never as markup
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// Builds the widgets only. The names, the number and DescrizioneVisita arrive after construction,
// so nothing here may depend on them.
TInsRichiamoForm::TInsRichiamoForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("InsRichiamoForm"));
    setWindowTitle(QStringLiteral("Inserimento richiamo"));
    auto *v = new QVBoxLayout(this);

    v->addWidget(Etichetta(this, QStringLiteral("LabelTitoloPaziente"),
                           QStringLiteral("Inserimento richiamo per il paziente:")));
    LabelPaziente = testoFisso(this, QStringLiteral("LabelPaziente"));
    QFont grassetto = LabelPaziente->font();
    grassetto.setBold(true);
    LabelPaziente->setFont(grassetto);
    v->addWidget(LabelPaziente);
    {
        auto *h = new QHBoxLayout;
        h->addWidget(Etichetta(this, QStringLiteral("LabelTitoloMedico"), QStringLiteral("Del medico:")));
        LabelMedico = testoFisso(this, QStringLiteral("LabelMedico"));
        LabelMedico->setFont(grassetto);
        h->addWidget(LabelMedico, 1);
        v->addLayout(h);
    }

    auto *gruppo = new QGroupBox(QStringLiteral("Mesi richiamo"), this);
    gruppo->setObjectName(QStringLiteral("GroupMesiRichiamo"));
    {
        auto *h = new QHBoxLayout(gruppo);
        // Giving the buttons the same parent makes Qt treat them as one exclusive group; a button
        // placed under another parent could stay checked beside these.
        auto radio = [gruppo, h](const QString &nome, const QString &testo) {
            auto *r = new QRadioButton(testo, gruppo);
            r->setObjectName(nome);
            h->addWidget(r);
            return r;
        };
        RadioMesiRichiamo1 = radio(QStringLiteral("RadioMesiRichiamo1"), QStringLiteral("1"));
        RadioMesiRichiamo3 = radio(QStringLiteral("RadioMesiRichiamo3"), QStringLiteral("3"));
        RadioMesiRichiamo6 = radio(QStringLiteral("RadioMesiRichiamo6"), QStringLiteral("6"));
        RadioMesiRichiamo9 = radio(QStringLiteral("RadioMesiRichiamo9"), QStringLiteral("9"));
        RadioMesiRichiamo12 = radio(QStringLiteral("RadioMesiRichiamo12"), QStringLiteral("12"));
        RadioMesiRichiamoPersonalizzato =
            radio(QStringLiteral("RadioMesiRichiamoPersonalizzato"), QStringLiteral("Personalizzato:"));
        EditPersonalizzato = Campo(gruppo, QStringLiteral("EditPersonalizzato"), 5);
        EditPersonalizzato->setMaximumWidth(60);
        h->addWidget(EditPersonalizzato);
        h->addStretch(1);
    }
    RadioMesiRichiamo1->setChecked(true);
    v->addWidget(gruppo);

    {
        auto *h = new QHBoxLayout;
        EditCellulare = Campo(this, QStringLiteral("EditCellulare"), 15);
        ButtonCellulare =
            PulsanteDidascalia(this, QStringLiteral("ButtonCellulare"), QStringLiteral("Cellulare"), EditCellulare);
        h->addWidget(ButtonCellulare);
        h->addWidget(EditCellulare);
        h->addStretch(1);
        v->addLayout(h);
    }
    {
        auto *h = new QHBoxLayout;
        h->addWidget(Etichetta(this, QStringLiteral("LabelTestoSuggerito"), QStringLiteral("Testo suggerito:")));
        h->addStretch(1);
        ButtonCompAuto = Pulsante(this, QStringLiteral("ButtonCompAuto"), QStringLiteral("Comp. auto."));
        h->addWidget(ButtonCompAuto);
        v->addLayout(h);
    }
    MemoTesto = new QPlainTextEdit(this);
    MemoTesto->setObjectName(QStringLiteral("MemoTesto"));
    // Tab moves to the next control instead of putting a tab character into the message.
    MemoTesto->setTabChangesFocus(true);
    MemoTesto->setMinimumSize(420, 110);
    v->addWidget(MemoTesto);
    // ButtonOk is assigned by this call, so its connection below must come later.
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, true);

    // Setting the default button in code emits no clicked signal, so the custom field has to be
    // hidden explicitly here.
    AbilitaMesiPersonalizzati(false);

    for (QRadioButton *r :
         {RadioMesiRichiamo1, RadioMesiRichiamo3, RadioMesiRichiamo6, RadioMesiRichiamo9, RadioMesiRichiamo12})
        Collega(r, &QRadioButton::clicked, this, [this] { AbilitaMesiPersonalizzati(false); });
    Collega(RadioMesiRichiamoPersonalizzato, &QRadioButton::clicked, this, [this] { AbilitaMesiPersonalizzati(true); });
    Collega(ButtonCompAuto, &QPushButton::clicked, this, &TInsRichiamoForm::ButtonCompAutoClick);
    Collega(ButtonOk, &QPushButton::clicked, this, &TInsRichiamoForm::ButtonOkClick);
}

// Centring waits for the show because in the constructor the labels and the number are still
// empty.
void TInsRichiamoForm::showEvent(QShowEvent *e)
{
    TFormCuravel::showEvent(e);
    CentraSulloSchermo(this, parentWidget());
}

// Clears the field on every call, so a number typed earlier is lost when a fixed choice is
// clicked, and also when "Personalizzato" is clicked again.
void TInsRichiamoForm::AbilitaMesiPersonalizzati(bool abilita)
{
    EditPersonalizzato->clear();
    EditPersonalizzato->setVisible(abilita);
}

// Shows a number the user may not edit. It should not be blank: ButtonOkClick refuses an empty
// field, and here the user could not fill it.
void TInsRichiamoForm::CellulareDelCliente(const QString &numero)
{
    EditCellulare->setText(numero);
    EditCellulare->setReadOnly(true);
    // out of the Tab order, still reached by a click or by its caption
    EditCellulare->setFocusPolicy(Qt::ClickFocus);
    QPalette p = EditCellulare->palette();
    p.setColor(QPalette::Base, ColoreSolaLettura);
    EditCellulare->setPalette(p);
}

// Relies on ButtonOkClick having checked the custom value: toInt gives 0 for text it cannot read,
// while " 18 " gives 18. The final 1 stands for the first button, checked by default.
int TInsRichiamoForm::MesiRichiamo() const
{
    if (RadioMesiRichiamo3->isChecked())
        return 3;
    if (RadioMesiRichiamo6->isChecked())
        return 6;
    if (RadioMesiRichiamo9->isChecked())
        return 9;
    if (RadioMesiRichiamo12->isChecked())
        return 12;
    if (RadioMesiRichiamoPersonalizzato->isChecked())
        return EditPersonalizzato->text().trimmed().toInt();
    return 1;
}

// The label's text doubles as the lookup key, so it must hold the bare code with nothing added. An
// empty or unknown code gives an empty name.
QString TInsRichiamoForm::nomeProfessionista() const
{
    const QString codice = LabelMedico->text();
    if (codice.isEmpty())
        return {};
    // The lookup runs in this object's transaction, so it must stay alive until the name has been
    // read.
    LetturaIsolata lettura(TabX()->IBDatabase1());
    return NomeProfessionista(TabX()->IBDatabase1(), &lettura.Transazione(), codice).value_or(QString());
}

// Replaces the whole text, including what the user has already typed or changed.
void TInsRichiamoForm::ButtonCompAutoClick()
{
    // the patient reads the professional's name, as the recall stores it, not the agenda's code
    MemoTesto->setPlainText(SMS(DataModule()).ComponiTestoRichiami(DescrizioneVisita, nomeProfessionista()));
}

// Each refused check returns without calling done, which keeps the dialog open with its values. An
// empty message text is accepted.
void TInsRichiamoForm::ButtonOkClick()
{
    if (RadioMesiRichiamoPersonalizzato->isChecked()) {
        const QString mesi = EditPersonalizzato->text().trimmed();
        // Checked apart to give its own message, since toInt would fail on an empty string too.
        if (mesi.isEmpty()) {
            RifiutaCampo(EditPersonalizzato, QStringLiteral("Specificare un numero di mesi"), this);
            return;
        }
        bool intero = false;
        const int n = mesi.toInt(&intero);
        // Text such as "1,5" or "6a" is no integer and is refused. The limit applies to the
        // absolute value, so zero and negative numbers within it pass.
        if (!intero || std::abs(n) > MassimoMesi) {
            RifiutaCampo(EditPersonalizzato, QStringLiteral("Specificare un numero di mesi valido"), this);
            return;
        }
    }
    if (EditCellulare->text().trimmed().isEmpty()) {
        Avviso(QStringLiteral("Specificare un numero di cellulare"), this);
        return;
    }
    done(mrOk);
}

namespace {

// Returns true only after Ok; otherwise risposta keeps what the caller had put in it. The form is
// a local object, so its fields must be read before returning. The number is handed back as it
// stands in the field, untrimmed.
bool inserimentoRichiamo(QWidget *owner, TDataModuleCuravelF **dm, const DatiRichiamo &dati, RispostaRichiamo &risposta)
{
    TInsRichiamoForm f(owner, dm);
    f.LabelPaziente->setText(dati.paziente);
    f.LabelMedico->setText(dati.medico);
    f.DescrizioneVisita = dati.descrizioneVisita;
    if (dati.cellulareModificabile)
        f.EditCellulare->setText(dati.cellulare);
    else
        f.CellulareDelCliente(dati.cellulare);
    if (ExecModal(&f) != mrOk)
        return false;
    risposta.mesi = f.MesiRichiamo();
    risposta.cellulare = f.EditCellulare->text();
    risposta.testo = f.MemoTesto->toPlainText();
    return true;
}

} // namespace

// Must run before InserimentoRichiamo() is used to open this dialog, as the function itself is
// private to its namespace.
void InstallaApritoreInserimentoRichiamo() { InserimentoRichiamo() = inserimentoRichiamo; }

} // namespace curavel
