/*
 * Keeps two fields tied to one unit price: a percentage and the net cost that remains once it is
 * taken off. Typing in either field reads that text by the row's own numeric rule and rewrites the
 * other, rounded to two decimals. Text that is not yet a number counts as 0, while a number the
 * field cannot hold blanks the other side. Ok closes the dialog only when both fields pass their
 * checks, after which the caller reads the percentage.
 */
#include "documents/CostiNetForm.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "documents/TabellaTesto.h"
#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/FormRegistro.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

namespace curavel {

QString TestoNumeroRiga(Importo valore) { return TestoBreve(valore); }

std::optional<Importo> NumeroDigitato(const QString &testo, const RegolaNumero &regola)
{
    // Half-typed or empty text stops here as 0, so clearing the percentage shows the full price as
    // net cost instead of a blank.
    if (!FormatiLibreria().LeggiNumero(testo.trimmed()))
        return Importo();
    return LeggiNumeroDigitato(testo, regola).valore;
}

namespace {

// Net cost of a price once the facility's percentage is taken off, rounded once to cents.
Importo costoNetto(Importo prezzo, Importo percentuale)
{
    // With a price of 80 and a percentage of 25, this takes 75 percent of 80 and gives 60.
    return PercentualeArrotondata(prezzo, Importo::DaInteri(100) - percentuale, 2);
}

// The percentage goes into the row as the row holds it; the net cost is a
// price of the row.
RegolaNumero regolaPercentuale()
{
    // A local copy of the row's rule: only the warning changes, so the limits stay those the row
    // applies.
    RegolaNumero r = TTableTesto::Regola(TTableTesto::Percentuale);
    r.avvisoNonNumero = QStringLiteral("Attenzione: impostare un valore numerico valido per la percentuale");
    return r;
}

RegolaNumero regolaCostoNetto()
{
    RegolaNumero r = TTableTesto::Regola(TTableTesto::PrezzoUnitario);
    r.didascalia = QStringLiteral("Costo netto");
    r.avvisoNonNumero = QStringLiteral("Attenzione: impostare un valore numerico valido per il costo netto");
    return r;
}

} // namespace

TCostiNetForm::TCostiNetForm(QWidget *owner, Importo percentuale, Importo prezzo) : QDialog(owner), prezzo_(prezzo)
{
    setObjectName(QStringLiteral("CostiNetForm"));
    setWindowTitle(QStringLiteral("Costi netti"));
    CaricaIconaCuravel(this);
    EditPercentuale = Campo(this, QStringLiteral("EditPercentuale"));
    EditCostoNetto = Campo(this, QStringLiteral("EditCostoNetto"));
    VirgolaDecimale(EditPercentuale);
    VirgolaDecimale(EditCostoNetto);
    ButtonPercentuale =
        PulsanteDidascalia(this, QStringLiteral("ButtonPercentuale"), QStringLiteral("Percentuale"), EditPercentuale);
    ButtonCostoNetto =
        PulsanteDidascalia(this, QStringLiteral("ButtonCostoNetto"), QStringLiteral("Costo netto"), EditCostoNetto);
    auto *g = new QGridLayout;
    g->addWidget(ButtonPercentuale, 0, 0);
    g->addWidget(EditPercentuale, 0, 1);
    g->addWidget(ButtonCostoNetto, 1, 0);
    g->addWidget(EditCostoNetto, 1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, false);
    CentraSulloSchermo(this, parentWidget());

    EditPercentuale->setText(TestoNumeroRiga(percentuale));
    // Both fields are filled before the connections below, and setText does not emit textEdited
    // anyway, so opening the dialog recomputes nothing.
    EditCostoNetto->setText(TestoNumeroRiga(costoNetto(prezzo_, percentuale)));
    // only what the operator types computes the other field, so the two never feed each other
    Collega(EditPercentuale, &QLineEdit::textEdited, this, [this] { percentualeDigitata(); });
    Collega(EditCostoNetto, &QLineEdit::textEdited, this, [this] { costoDigitato(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
}

std::optional<Importo> TCostiNetForm::Percentuale() const
{
    // Reads by the same rule that ButtonOkClick checks, without the 0 that NumeroDigitato
    // substitutes for unreadable text.
    return LeggiNumeroDigitato(EditPercentuale->text(), regolaPercentuale()).valore;
}

void TCostiNetForm::percentualeDigitata()
{
    // a percentage the row cannot take has no net cost
    const std::optional<Importo> p = NumeroDigitato(EditPercentuale->text(), regolaPercentuale());
    EditCostoNetto->setText(p ? TestoNumeroRiga(costoNetto(prezzo_, *p)) : QString());
}

void TCostiNetForm::costoDigitato()
{
    const std::optional<Importo> netto = NumeroDigitato(EditCostoNetto->text(), regolaCostoNetto());
    // A zero price would be the divisor of the percentage, so the field is left blank.
    if (prezzo_.Zero() || !netto) {
        EditPercentuale->clear();
        return;
    }
    try {
        // For a price of 80 and a net cost of 60, the difference of 20 is 25 percent of the price.
        // A net cost above the price gives a negative percentage.
        EditPercentuale->setText(TestoNumeroRiga(PercentualeDi(prezzo_ - *netto, prezzo_, 2)));
    } catch (const std::overflow_error &) {
        // a net cost so far from a price of a few cents has no percentage
        EditPercentuale->clear();
    }
}

void TCostiNetForm::ButtonOkClick()
{
    // The percentage is checked first and a failure skips the second check, so one field is
    // reported at a time and the dialog stays open.
    if (!VerificaCampoNumero(EditPercentuale, regolaPercentuale(), this) ||
        !VerificaCampoNumero(EditCostoNetto, regolaCostoNetto(), this))
        return;
    done(mrOk);
}

} // namespace curavel
