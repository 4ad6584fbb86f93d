#include "registries/CalcPrProForm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/FormRegistro.h"
#include "foundation/KitForm.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"

namespace curavel {

namespace {

// A plain decimal to cents, "12,5" rather than "12,50".
QString Semplice(Importo v) { return TestoBreve(v.Arrotondato(2)); }

Importo Letto(const QLineEdit *e) { return Importo::DaTesto(e->text()).value_or(Importo()); }

bool NonNumerico(const QLineEdit *e)
{
    return !e->text().trimmed().isEmpty() && !FormatiLibreria().StrToFloat(e->text());
}

} // namespace

TCalcPrProForm::TCalcPrProForm(QWidget *owner, std::optional<Importo> prezzo, std::optional<Importo> percentuale)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("CalcPrProForm"));
    setWindowTitle(QStringLiteral("Calcolo prezzi prestazioni"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    auto riga = [this, g](QLineEdit *&campo, QPushButton *&didascalia, const QString &nome, const QString &testo) {
        campo = Campo(this, "Edit" + nome, 15);
        VirgolaDecimale(campo);
        didascalia = PulsanteDidascalia(this, "Button" + nome, testo, campo);
        const int r = g->rowCount();
        g->addWidget(didascalia, r, 0);
        g->addWidget(campo, r, 1);
    };
    riga(EditPrezzo, ButtonPrezzo, QStringLiteral("Prezzo"), QStringLiteral("Prezzo unitario prestazione"));
    riga(EditCostoNetto, ButtonCostoNetto, QStringLiteral("CostoNetto"), QStringLiteral("Costo netto professionista"));
    riga(EditPercentuale, ButtonPercentuale, QStringLiteral("Percentuale"), QStringLiteral("Percentuale struttura"));
    ButtonCalcola = Pulsante(this, QStringLiteral("ButtonCalcola"), QStringLiteral("&Calcola"));
    g->addWidget(ButtonCalcola, g->rowCount(), 1, Qt::AlignLeft);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, false);

    if (prezzo)
        EditPrezzo->setText(Semplice(*prezzo));
    if (percentuale)
        EditPercentuale->setText(Semplice(*percentuale));

    Collega(ButtonCalcola, &QPushButton::clicked, this, [this] { Calcola(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { Conferma(); });

    adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TCalcPrProForm::Calcola()
{
    Importo p = Letto(EditPrezzo), s = Letto(EditPercentuale), n = Letto(EditCostoNetto);
    auto dato = [](Importo x) { return x >= UnCentesimo; };
    const Importo cento = Importo::DaInteri(100);
    bool prezzoVuoto = false;
    // each computed value is rounded once, to the cents it is shown with
    if (dato(p) && dato(s) && !dato(n))
        n = PercentualeArrotondata(p, cento - s, 2);
    else if (dato(p) && dato(n))
        s = PercentualeSconto(p, n, 2);
    if (!dato(p) && dato(s) && dato(n)) {
        // at 100 % no price gives that net: the price stays empty
        if (s == cento)
            prezzoVuoto = true;
        else
            p = PercentualeDi(n, cento - s, 2);
    }
    EditPrezzo->setText(prezzoVuoto ? QString() : Semplice(p));
    EditPercentuale->setText(Semplice(s));
    EditCostoNetto->setText(Semplice(n));
}

void TCalcPrProForm::Conferma()
{
    if (NonNumerico(EditPrezzo)) {
        Avviso(QStringLiteral("Attenzione: impostare un valore numerico valido per Prezzo unitario prestazione"), this);
        return;
    }
    if (NonNumerico(EditPercentuale)) {
        Avviso(QStringLiteral("Attenzione: impostare un valore numerico valido per Percentuale struttura"), this);
        return;
    }
    Calcola();
    prezzo_ = EditPrezzo->text().trimmed().isEmpty() ? std::nullopt : std::optional(Letto(EditPrezzo));
    percentuale_ = EditPercentuale->text().trimmed().isEmpty() ? std::nullopt : std::optional(Letto(EditPercentuale));
    done(mrOk);
}

} // namespace curavel
