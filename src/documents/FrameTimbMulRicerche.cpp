/*
 * Turns a typed code and title into SQL conditions for a list, and shows read only the code and
 * title of the row on which that list's query stands. The query is set from outside through
 * SettaSorgenteTimbMul and is null until then, so the code that reads it tests the pointer first.
 * A move in the connected grid shifts the query's cursor, and AggiornaRecord then copies the
 * fields from there.
 */
#include "documents/FrameTimbMulRicerche.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/OperazioniTimbri.h"
#include "foundation/Comandi.h"
#include "foundation/FormRegistro.h"
#include "foundation/KitForm.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

TFrameTimbMulRicerche::TFrameTimbMulRicerche(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameTimbMulRicerche"));
    EditCodice = Campo(this, QStringLiteral("EditCodice"), 10);
    EditTitolo = Campo(this, QStringLiteral("EditTitolo"), 50);
    ButtonCodice = PulsanteDidascalia(this, QStringLiteral("ButtonCodice"), QStringLiteral("Codice"), EditCodice);
    ButtonTitolo = PulsanteDidascalia(this, QStringLiteral("ButtonTitolo"), QStringLiteral("Titolo"), EditTitolo);
    EditCodice2 = CampoSolaLettura(this, QStringLiteral("EditCodice2"));
    EditTitolo2 = CampoSolaLettura(this, QStringLiteral("EditTitolo2"));

    auto *campi = new QGridLayout;
    campi->addWidget(ButtonCodice, 0, 0);
    campi->addWidget(EditCodice, 0, 1);
    campi->addWidget(EditCodice2, 0, 2);
    campi->addWidget(ButtonTitolo, 1, 0);
    campi->addWidget(EditTitolo, 1, 1);
    campi->addWidget(EditTitolo2, 1, 2);

    ButtonAttivaSel = Pulsante(this, QStringLiteral("ButtonAttivaSel"), QStringLiteral("Attiva &Selez."));
    ButtonAnnullaSel = Pulsante(this, QStringLiteral("ButtonAnnullaSel"), QStringLiteral("&Annulla Selez."));
    ButtonRitorna = Pulsante(this, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    auto *pulsanti = new QHBoxLayout;
    for (QPushButton *b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna})
        pulsanti->addWidget(b);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonChiudi);

    auto *v = new QVBoxLayout(this);
    v->addLayout(campi);
    v->addLayout(pulsanti);

    // Enter clicks the button rather than running a search itself. click() does nothing on a
    // disabled button, so AbilitaControlli(false) stops Enter as well.
    for (QLineEdit *e : {EditCodice, EditTitolo})
        Collega(e, &QLineEdit::returnPressed, this, [this] { ButtonAttivaSel->click(); });
}

void TFrameTimbMulRicerche::AbilitaControlli(bool valore)
{
    for (QPushButton *b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        b->setEnabled(valore);
}

void TFrameTimbMulRicerche::AnnullaCriteriDiRicerca()
{
    EditCodice->clear();
    EditTitolo->clear();
}

void TFrameTimbMulRicerche::AggiungiSQLCriteriDiRicerca(QStringList &sql, QString &descrizione)
{
    // Only the description starts afresh here; sql is passed on with the lines the caller has
    // already put in it.
    descrizione.clear();
    CriteriRicercaTimbri(EditCodice->text(), EditTitolo->text(), sql, descrizione);
}

void TFrameTimbMulRicerche::CollegaGriglia(QAbstractItemView *griglia)
{
    // The grid must have its model before this call: setModel gives a view a new selection model,
    // and these connections stay with the objects found now.
    Collega(griglia->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        // The grid's row number serves as the query's row number, so both must list the same rows
        // in the same order. An invalid index moves nothing, but the fields are still refreshed.
        if (SourceTimbMul && SourceTimbMul->Active() && i.isValid())
            SourceTimbMul->MoveTo(i.row());
        AggiornaRecord();
    });
    // A reset clears the selection model without sending currentChanged, so without this
    // connection the fields would keep a row of the old list.
    Collega(griglia->model(), &QAbstractItemModel::modelReset, this, [this] { AggiornaRecord(); });
}

void TFrameTimbMulRicerche::AggiornaRecord()
{
    // The order matters: the pointer and the open state are tested before the query is asked for a
    // position. With no row both fields are emptied.
    const bool riga = SourceTimbMul && SourceTimbMul->Active() && !SourceTimbMul->IsEmpty() && !SourceTimbMul->Eof();
    EditCodice2->setText(riga ? SourceTimbMul->FieldByName(QStringLiteral("CODICE")).AsString() : QString());
    EditTitolo2->setText(riga ? SourceTimbMul->FieldByName(QStringLiteral("TITOLO")).AsString() : QString());
}

} // namespace curavel
