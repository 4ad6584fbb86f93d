/*
 * Asks for the date of a new invoice and accepts only a valid day that is not before the last
 * invoice's. The constructor reads the last date into ultima_ and proposes a day; ButtonOkClick
 * checks the field through DataFattura and closes with mrOk only when the date passes.
 */
#include "documents/InsDataForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"

namespace curavel {

TInsDataForm::TInsDataForm(QWidget *owner, const QString &ultimaData, const QDate &oggi) : QDialog(owner)
{
    setObjectName(QStringLiteral("InsDataForm"));
    setWindowTitle(QStringLiteral("Inserimento data fattura"));
    // A text that is not a date leaves ultima_ invalid, and the lower limit then falls away both
    // in the proposal and at Ok.
    ultima_ = FormatiLibreria().StrToDate(ultimaData).value_or(QDate());
    auto *v = new QVBoxLayout(this);
    v->addWidget(Etichetta(this, QStringLiteral("Label1"),
                           QStringLiteral("Attenzione: la data appuntamento è antecedente alla\r\ndata dell'ultima "
                                          "fattura presente negli archivi.")));
    auto *g = new QGridLayout;
    g->addWidget(Etichetta(this, QStringLiteral("Label2"), QStringLiteral("Data ultima fattura:")), 0, 0);
    LabelUltimaDataFattura = Etichetta(this, QStringLiteral("LabelUltimaDataFattura"), ultimaData);
    g->addWidget(LabelUltimaDataFattura, 0, 1);
    g->addWidget(
        Etichetta(this, QStringLiteral("Label3"), QStringLiteral("Inserire la data da assegnare alla nuova fattura:")),
        1, 0);
    EditDataFattura = new TEditData(this);
    EditDataFattura->setObjectName(QStringLiteral("EditDataFattura"));
    // today, unless the last invoice is later still
    const QDate proposta = ultima_.isValid() && oggi < ultima_ ? ultima_ : oggi;
    // With the last invoice on 10 March, a workstation day of 5 March proposes 10 March, and one
    // of 12 March proposes 12 March.
    EditDataFattura->setText(FormatiLibreria().DateToStr(proposta));
    g->addWidget(EditDataFattura, 1, 1);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    FinestraFissa(this, false);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
}

QDate TInsDataForm::DataFattura() const
{
    // Unreadable text gives an invalid date, which ButtonOkClick tests for.
    return FormatiLibreria().StrToDate(EditDataFattura->text().trimmed()).value_or(QDate());
}

void TInsDataForm::ButtonOkClick()
{
    const QDate d = DataFattura();
    // The last invoice's own day is accepted; only an earlier one is refused. The dialog then
    // stays open with the text as typed.
    if (!d.isValid() || (ultima_.isValid() && d < ultima_)) {
        Avviso(QStringLiteral("Impostare una data valida"), this);
        return;
    }
    done(mrOk);
}

} // namespace curavel
