#include "documents/CostiNetForm.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/Comandi.h"
#include "foundation/FormRegistro.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

namespace curavel {

Importo ImportoDaNumero(double valore) { return std::isfinite(valore) ? Importo::DaDouble(valore) : Importo(); }

QString TestoNumeroRiga(Importo valore) { return TestoBreve(valore); }

Importo NumeroDigitato(const QString &testo) { return Importo::DaTesto(testo.trimmed()).value_or(Importo()); }

namespace {

// Net cost of a price once the facility's percentage is taken off, rounded once to cents.
Importo costoNetto(Importo prezzo, Importo percentuale)
{
    return PercentualeArrotondata(prezzo, Importo::DaInteri(100) - percentuale, 2);
}

} // namespace

TCostiNetForm::TCostiNetForm(QWidget *owner, double percentuale, double prezzo)
    : QDialog(owner), prezzo_(ImportoDaNumero(prezzo))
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
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    EditPercentuale->setText(TestoNumeroRiga(ImportoDaNumero(percentuale)));
    EditCostoNetto->setText(TestoNumeroRiga(costoNetto(prezzo_, ImportoDaNumero(percentuale))));
    // only what the operator types computes the other field, so the two never feed each other
    Collega(EditPercentuale, &QLineEdit::textEdited, this, [this] { percentualeDigitata(); });
    Collega(EditCostoNetto, &QLineEdit::textEdited, this, [this] { costoDigitato(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
}

std::optional<double> TCostiNetForm::Percentuale() const
{
    return FormatiLibreria().StrToFloat(EditPercentuale->text().trimmed());
}

void TCostiNetForm::percentualeDigitata()
{
    EditCostoNetto->setText(TestoNumeroRiga(costoNetto(prezzo_, NumeroDigitato(EditPercentuale->text()))));
}

void TCostiNetForm::costoDigitato()
{
    if (prezzo_.Zero()) {
        EditPercentuale->clear();
        return;
    }
    const Importo netto = NumeroDigitato(EditCostoNetto->text());
    EditPercentuale->setText(TestoNumeroRiga(PercentualeDi(prezzo_ - netto, prezzo_, 2)));
}

void TCostiNetForm::ButtonOkClick()
{
    const Formati &f = FormatiLibreria();
    struct Verifica {
        QLineEdit *campo;
        const char *avviso;
    };
    for (const Verifica &v :
         {Verifica{EditPercentuale, "Attenzione: impostare un valore numerico valido per la percentuale"},
          Verifica{EditCostoNetto, "Attenzione: impostare un valore numerico valido per il costo netto"}}) {
        if (!v.campo->text().isEmpty() && !f.StrToFloat(v.campo->text().trimmed())) {
            Avviso(QString::fromUtf8(v.avviso), this);
            return;
        }
    }
    done(mrOk);
}

} // namespace curavel
