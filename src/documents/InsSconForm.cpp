/*
 * Computes a discounted unit price from a price and a percentage, or takes one typed by hand.
 * Leaving the discount field runs CalcolaSconto, which writes its result into the third field, and
 * that field alone is what ImportoScontato returns. scontoDigitato_ links the two ways of
 * finishing: it tells Ok whether a typed discount still waits to be computed. The calculation and
 * the final check use the same rules for price and discount, so they accept the same input.
 */
#include "documents/InsSconForm.h"

#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/CostiNetForm.h"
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

namespace {

// The current price and the discount only compute the discounted price,
// which goes into the row as its price: the row's rule.
RegolaNumero regolaPrezzoCorrente()
{
    RegolaNumero r = RegolaNumero::Colonna(QStringLiteral("Prezzo corrente"), 15, Importo::Decimali);
    r.avvisoNonNumero = QStringLiteral("Attenzione: impostare un valore numerico valido per il prezzo corrente");
    return r;
}

RegolaNumero regolaSconto()
{
    RegolaNumero r = RegolaNumero::Percentuale(QStringLiteral("% Sconto"));
    // Replaces the number of decimals set by the percentage rule, so that a discount may have as
    // many as an Importo holds.
    r.decimali = Importo::Decimali;
    r.avvisoNonNumero = QStringLiteral("Attenzione: impostare un valore numerico valido per la percentuale sconto");
    return r;
}

RegolaNumero regolaScontato()
{
    // Starts from the table's own rule for the unit price, so the limits here follow that column;
    // only the caption and one warning are this dialog's.
    RegolaNumero r = TTableTesto::Regola(TTableTesto::PrezzoUnitario);
    r.didascalia = QStringLiteral("Importo scontato");
    r.avvisoNonNumero = QStringLiteral("Attenzione: impostare un valore numerico valido per l'importo scontato");
    return r;
}

} // namespace

TInsSconForm::TInsSconForm(QWidget *owner, Importo prezzo) : QDialog(owner)
{
    setObjectName(QStringLiteral("InsSconForm"));
    setWindowTitle(QStringLiteral("Prezzo unitario scontato"));
    CaricaIconaCuravel(this);
    EditPrezzoCorrente = Campo(this, QStringLiteral("EditPrezzoCorrente"));
    EditPercSconto = Campo(this, QStringLiteral("EditPercSconto"));
    EditImportoScontato = Campo(this, QStringLiteral("EditImportoScontato"));
    ButtonPrezzoCorrente = PulsanteDidascalia(this, QStringLiteral("ButtonPrezzoCorrente"),
                                              QStringLiteral("Prezzo corrente"), EditPrezzoCorrente);
    ButtonPercSconto =
        PulsanteDidascalia(this, QStringLiteral("ButtonPercSconto"), QStringLiteral("% Sconto"), EditPercSconto);
    ButtonImportoScontato = PulsanteDidascalia(this, QStringLiteral("ButtonImportoScontato"),
                                               QStringLiteral("Importo scontato"), EditImportoScontato);
    auto *g = new QGridLayout;
    int r = 0;
    for (auto [didascalia, campo] :
         {std::pair{ButtonPrezzoCorrente, EditPrezzoCorrente}, std::pair{ButtonPercSconto, EditPercSconto},
          std::pair{ButtonImportoScontato, EditImportoScontato}}) {
        VirgolaDecimale(campo);
        g->addWidget(didascalia, r, 0);
        // r grows only after the caption has used it, so each caption and its field share a row:
        // 0, 1 and 2.
        g->addWidget(campo, r++, 1);
    }
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, false);
    CentraSulloSchermo(this, parentWidget());

    EditPrezzoCorrente->setText(TestoNumeroRiga(prezzo));
    EditPercSconto->installEventFilter(this);
    // textEdited is sent for the operator's typing and not for setText, so the flag marks only a
    // discount typed by hand.
    connect(EditPercSconto, &QLineEdit::textEdited, this, [this] { scontoDigitato_ = true; });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
}

bool TInsSconForm::eventFilter(QObject *o, QEvent *e)
{
    // leaving the discount for another control of this window computes the price
    if (o == EditPercSconto && e->type() == QEvent::FocusOut) {
        // Focus is also lost when another window comes forward or a popup opens, such as the
        // field's context menu. The operator has not finished with the discount then, so nothing
        // is computed.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            EseguiComando(this, [this] { CalcolaSconto(); });
    }
    // The event still goes on to the field, which needs it for its own handling of the lost focus.
    return QDialog::eventFilter(o, e);
}

void TInsSconForm::CalcolaSconto()
{
    // Cleared before the early return, so an attempt that computes nothing also counts as done.
    // The third field then keeps what it holds.
    scontoDigitato_ = false;
    if (EditPrezzoCorrente->text().isEmpty() || EditPercSconto->text().isEmpty())
        return;
    // a price or a discount beyond its rule computes nothing: Ok refuses it
    const std::optional<Importo> c = NumeroDigitato(EditPrezzoCorrente->text(), regolaPrezzoCorrente()),
                                 s = NumeroDigitato(EditPercSconto->text(), regolaSconto());
    // The share left to pay is applied to the price in one step: for a price of 50 and a discount
    // of 20, 100 - 20 = 80, and 80% of 50 gives 40.
    if (c && s)
        EditImportoScontato->setText(TestoNumeroRiga(PercentualeArrotondata(*c, Importo::DaInteri(100) - *s, 2)));
}

std::optional<Importo> TInsSconForm::ImportoScontato() const
{
    return LeggiNumeroDigitato(EditImportoScontato->text(), regolaScontato()).valore;
}

void TInsSconForm::ButtonOkClick()
{
    // Enter in the discount is Ok: the discount typed is computed as its field's exit would
    if (scontoDigitato_)
        CalcolaSconto();
    // The checks run from the top field down and stop at the first that fails; the dialog closes
    // only when all three pass.
    if (VerificaCampoNumero(EditPrezzoCorrente, regolaPrezzoCorrente(), this) &&
        VerificaCampoNumero(EditPercSconto, regolaSconto(), this) &&
        VerificaCampoNumero(EditImportoScontato, regolaScontato(), this))
        done(mrOk);
}

} // namespace curavel
