/*
 * Builds a modal preview of six accounts in two groups, one per kind of medicine, and colours each
 * field by whether its account exists. The kind in ComboTipoMed drives everything: FormShow reads
 * it when the dialog is shown and when the operator picks one, empties the other group and passes
 * both to applicaGruppo. That asks the ContoEsistente callback about each filled field of the
 * group that applies and sets its colour and read-only state. The callback and any prefilled texts
 * must therefore be in place before the dialog is shown. Ok only closes the dialog with mrOk and
 * writes nothing itself.
 */
#include "registries/AntPrForm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Desktop.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

// Dynamic property in which Colora leaves the colour as a number, so that ColoreDi can read it
// back without comparing palettes. On a widget never coloured it reads as 0, which is Finestra.
const char *const ProprietaColore = "coloreAnteprima";

// An account of the chart has 11 characters: ledger, account, sub-account.
constexpr int LunghezzaConto = 11;

} // namespace

TAntPrForm::TAntPrForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AntPrForm"));
    setWindowTitle(QStringLiteral("Anteprima profilo contabilità professionista"));
    CaricaIcona();

    auto *v = new QVBoxLayout(this);
    auto *testa = new QGridLayout;
    EditCodiceProfess = Campo(this, QStringLiteral("EditCodiceProfess"), 10);
    ButtonCodiceProfess = PulsanteDidascalia(this, QStringLiteral("ButtonCodiceProfess"),
                                             QStringLiteral("Codice professionista fornitore"), EditCodiceProfess);
    ComboTipoMed = new QComboBox(this);
    ComboTipoMed->setObjectName(QStringLiteral("ComboTipoMed"));
    // The empty first entry is the initial choice, so the preview can open with no kind. FormShow
    // compares the other two texts literally, so they must stay in step with it.
    ComboTipoMed->addItems({QString(), QStringLiteral("ML"), QStringLiteral("MS")});
    ButtonTipoMed = PulsanteDidascalia(this, QStringLiteral("ButtonTipoMed"),
                                       QStringLiteral("Tipo Medicina Conti Professionisti"), ComboTipoMed);
    testa->addWidget(ButtonCodiceProfess, 0, 0);
    testa->addWidget(EditCodiceProfess, 0, 1);
    testa->addWidget(ButtonTipoMed, 1, 0);
    testa->addWidget(ComboTipoMed, 1, 1);
    v->addLayout(testa);

    // Builds one group box with its three account rows. The line edits come in as references to
    // the member pointers, so the call itself fills those members.
    auto gruppo = [this, v](const QString &titolo, const QString &sigla, QLineEdit *&forn, QLineEdit *&acq,
                            QLineEdit *&prest) {
        auto *g = new QGroupBox(titolo, this);
        g->setObjectName("Group" + sigla);
        auto *griglia = new QGridLayout(g);
        struct Voce {
            QLineEdit *&campo;
            QString nome, didascalia;
        };
        const Voce voci[] = {
            {forn, "EditContoForn" + sigla, "Conto professionista fornitore " + sigla + "    "},
            {acq, "EditContoAcqForn" + sigla, "Conto contropart. Prof.Forn.(acq.) " + sigla},
            {prest, "EditContoPrestForn" + sigla, "Conto ricavo Prof. (Prest.) " + sigla + "       "},
        };
        int r = 0;
        for (const Voce &x : voci) {
            x.campo = Campo(g, x.nome, LunghezzaConto);
            // mid(4) drops "Edit" from the field name: "EditContoFornMS" gives the button
            // "ButtonContoFornMS". The row number moves on only in the next statement, keeping
            // button and field on the same row.
            griglia->addWidget(PulsanteDidascalia(g, "Button" + x.nome.mid(4), x.didascalia, x.campo), r, 0);
            griglia->addWidget(x.campo, r++, 1);
        }
        v->addWidget(g);
        return g;
    };
    GroupMS = gruppo(QStringLiteral("Medicina Standard"), QStringLiteral("MS"), EditContoFornMS, EditContoAcqFornMS,
                     EditContoPrestFornMS);
    GroupML = gruppo(QStringLiteral("Medicina del Lavoro"), QStringLiteral("ML"), EditContoFornML, EditContoAcqFornML,
                     EditContoPrestFornML);

    auto *piede = new QGridLayout;
    ComboRibaltatoSuContiPr = new QComboBox(this);
    ComboRibaltatoSuContiPr->setObjectName(QStringLiteral("ComboRibaltatoSuContiPr"));
    ComboRibaltatoSuContiPr->addItems({QStringLiteral("Si"), QStringLiteral("No")});
    ButtonRibaltato =
        PulsanteDidascalia(this, QStringLiteral("ButtonRibaltatoSuContiPr"),
                           QStringLiteral("Ribaltato su tabella conti profess."), ComboRibaltatoSuContiPr);
    piede->addWidget(ButtonRibaltato, 0, 0);
    piede->addWidget(ComboRibaltatoSuContiPr, 0, 1);
    v->addLayout(piede);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));

    // activated fires only on a choice by the operator. A kind set from code takes effect at the
    // next showing or through a direct call of FormShow.
    connect(ComboTipoMed, &QComboBox::activated, this, [this] { ComboTipoMedSelect(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    FinestraFissa(this, true);
}

void TAntPrForm::CaricaIcona() { CaricaIconaCuravel(this); }

void TAntPrForm::Colora(QWidget *w, Colore c)
{
    QPalette p = w->palette();
    const QColor base = c == Colore::Rosso  ? QColor(Qt::red)
                        : c == Colore::Lime ? QColor(0, 255, 0)
                                            : QGuiApplication::palette().color(QPalette::Base);
    p.setColor(QPalette::Base, base);
    // The Button role takes the same red or lime as Base, while Finestra puts both roles back to
    // the application's own palette, undoing an earlier colour.
    p.setColor(QPalette::Button, c == Colore::Finestra ? QGuiApplication::palette().color(QPalette::Button) : base);
    w->setPalette(p);
    w->setProperty(ProprietaColore, int(c));
}

TAntPrForm::Colore TAntPrForm::ColoreDi(const QWidget *w) { return Colore(w->property(ProprietaColore).toInt()); }

void TAntPrForm::showEvent(QShowEvent *e)
{
    CentraSulloSchermo(this, parentWidget());
    // Runs at showing rather than in the constructor, so that it sees what the caller filled in
    // between the two.
    FormShow();
    QDialog::showEvent(e);
}

void TAntPrForm::applicaGruppo(QGroupBox *gruppo, std::initializer_list<QLineEdit *> campi, bool applica)
{
    gruppo->setEnabled(applica);
    for (QLineEdit *e : campi) {
        // The order of the tests matters: calling an empty std::function would throw, and an empty
        // account is not looked up. With no callback, or with an empty text, a field that applies
        // comes out lime and editable.
        const bool esiste = applica && ContoEsistente && !e->text().isEmpty() && ContoEsistente(e->text());
        e->setReadOnly(esiste);
        Colora(e, !applica ? Colore::Finestra : esiste ? Colore::Rosso : Colore::Lime);
    }
}

void TAntPrForm::FormShow()
{
    // With no kind chosen both flags are false: both groups are disabled in the window colour, but
    // their texts are kept and the combo stays open for a choice.
    const QString tipo = ComboTipoMed->currentText();
    const bool ms = tipo == QLatin1String("MS"), ml = tipo == QLatin1String("ML");
    QLineEdit *const contiMS[3] = {EditContoFornMS, EditContoAcqFornMS, EditContoPrestFornMS};
    QLineEdit *const contiML[3] = {EditContoFornML, EditContoAcqFornML, EditContoPrestFornML};
    if (ms || ml) {
        // the other kind's accounts do not apply
        QLineEdit *const *altri = ms ? contiML : contiMS;
        // With "MS" chosen the three ML fields are emptied, and the other way round, so no account
        // of the wrong kind is left to be read after Ok.
        for (int i = 0; i < 3; ++i)
            altri[i]->clear();
        // a kind once chosen stays for this preview
        ComboTipoMed->setEnabled(false);
    }
    applicaGruppo(GroupMS, {contiMS[0], contiMS[1], contiMS[2]}, ms);
    applicaGruppo(GroupML, {contiML[0], contiML[1], contiML[2]}, ml);
}

void TAntPrForm::ComboTipoMedSelect() { FormShow(); }

// Refuses to close while the kind is empty; otherwise ends the dialog with mrOk, leaving the
// fields for the caller to read.
void TAntPrForm::ButtonOkClick()
{
    // a profile without its kind would leave a row of no kind behind
    if (ComboTipoMed->currentText().isEmpty()) {
        RifiutaCampo(ComboTipoMed,
                     QStringLiteral("Attenzione: scegliere il tipo medicina (MS o ML) dei conti del professionista"),
                     this);
        return;
    }
    done(mrOk);
}

} // namespace curavel
