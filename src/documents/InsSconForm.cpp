#include "documents/InsSconForm.h"

#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "documents/CostiNetForm.h"
#include "foundation/Comandi.h"
#include "foundation/FormRegistro.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

namespace curavel {

TInsSconForm::TInsSconForm(QWidget *owner, double prezzo) : QDialog(owner)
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
        g->addWidget(campo, r++, 1);
    }
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, false);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    EditPrezzoCorrente->setText(TestoNumeroRiga(ImportoDaNumero(prezzo)));
    EditPercSconto->installEventFilter(this);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
}

bool TInsSconForm::eventFilter(QObject *o, QEvent *e)
{
    // leaving the discount for another control of this window computes the price
    if (o == EditPercSconto && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            EseguiComando(this, [this] { CalcolaSconto(); });
    }
    return QDialog::eventFilter(o, e);
}

void TInsSconForm::CalcolaSconto()
{
    if (EditPrezzoCorrente->text().isEmpty() || EditPercSconto->text().isEmpty())
        return;
    const Importo c = NumeroDigitato(EditPrezzoCorrente->text()), s = NumeroDigitato(EditPercSconto->text());
    EditImportoScontato->setText(TestoNumeroRiga(PercentualeArrotondata(c, Importo::DaInteri(100) - s, 2)));
}

std::optional<double> TInsSconForm::ImportoScontato() const
{
    return FormatiLibreria().StrToFloat(EditImportoScontato->text().trimmed());
}

void TInsSconForm::ButtonOkClick()
{
    const Formati &f = FormatiLibreria();
    struct Verifica {
        QLineEdit *campo;
        const char *avviso;
    };
    for (const Verifica &v :
         {Verifica{EditPrezzoCorrente, "Attenzione: impostare un valore numerico valido per il prezzo corrente"},
          Verifica{EditPercSconto, "Attenzione: impostare un valore numerico valido per la percentuale sconto"},
          Verifica{EditImportoScontato, "Attenzione: impostare un valore numerico valido per l'importo scontato"}}) {
        if (!v.campo->text().isEmpty() && !f.StrToFloat(v.campo->text().trimmed())) {
            Avviso(QString::fromUtf8(v.avviso), this);
            return;
        }
    }
    done(mrOk);
}

} // namespace curavel
