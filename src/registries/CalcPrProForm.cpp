#include "registries/CalcPrProForm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <stdexcept>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/FormRegistro.h"
#include "foundation/KitForm.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "registries/TablePrestaz.h"

namespace curavel {

namespace {

// A plain decimal to cents, "12,5" rather than "12,50".
QString Semplice(Importo v) { return TestoBreve(v.Arrotondato(2)); }

// The price and the percentage go into the list as it holds them; the net is
// a price of the same column, never below nothing.
RegolaNumero regolaPrezzo()
{
    RegolaNumero r = TTablePrestaz::Regola(TTablePrestaz::PREZZOUNITARIO);
    r.didascalia = QStringLiteral("Prezzo unitario prestazione");
    r.avvisoNonNumero =
        QStringLiteral("Attenzione: impostare un valore numerico valido per Prezzo unitario prestazione");
    return r;
}

RegolaNumero regolaPercentuale()
{
    RegolaNumero r = TTablePrestaz::Regola(TTablePrestaz::PERCENTUALE);
    r.didascalia = QStringLiteral("Percentuale struttura");
    r.avvisoNonNumero = QStringLiteral("Attenzione: impostare un valore numerico valido per Percentuale struttura");
    return r;
}

// A field as the calculation reads it: 0 when it is no number.
Importo Letto(const QLineEdit *e) { return Importo::DaTesto(e->text()).value_or(Importo()); }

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
        // every key typed is kept: the whole text is read
        campo = Campo(this, "Edit" + nome);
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
    CentraSulloSchermo(this, parentWidget());
}

void TCalcPrProForm::Calcola()
{
    Importo p = Letto(EditPrezzo), s = Letto(EditPercentuale), n = Letto(EditCostoNetto);
    auto dato = [](Importo x) { return x >= UnCentesimo; };
    const Importo cento = Importo::DaInteri(100);
    bool prezzoVuoto = false;
    try {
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
    } catch (const std::overflow_error &) {
        // figures beyond any amount compute nothing: Ok refuses them
        return;
    }
    EditPrezzo->setText(prezzoVuoto ? QString() : Semplice(p));
    EditPercentuale->setText(Semplice(s));
    EditCostoNetto->setText(Semplice(n));
}

void TCalcPrProForm::Conferma()
{
    // what was typed first, as it reads: "12,345" is no price of the list
    if (!VerificaCampoNumero(EditPrezzo, regolaPrezzo(), this) ||
        !VerificaCampoNumero(EditPercentuale, regolaPercentuale(), this))
        return;
    Calcola();
    // what was computed goes into the list: a net above the price gives a
    // percentage below 0, which the list does not take either
    std::optional<Importo> prezzo, percentuale;
    if (!VerificaCampoNumero(EditPrezzo, regolaPrezzo(), this, &prezzo) ||
        !VerificaCampoNumero(EditPercentuale, regolaPercentuale(), this, &percentuale))
        return;
    prezzo_ = prezzo;
    percentuale_ = percentuale;
    done(mrOk);
}

} // namespace curavel
