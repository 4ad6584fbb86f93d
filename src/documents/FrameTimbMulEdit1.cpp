/*
 * Lays out a panel that shows one record of SourceTimbMul, with professionals and service rows,
 * and keeps it in step with a grid. A change of the grid's current row moves SourceTimbMul to that
 * row, then AggiornaRecord hands the record's values on for display. Separately, a change in a
 * professional's code starts a timer, and its timeout has the name looked up. QueryDecod does its
 * reading inside the Letture transaction, so Inizializza has to run before the first look-up.
 */
#include "documents/FrameTimbMulEdit1.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "documents/DecodificheDocumento.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

QString n(int i) { return QString::number(i); }

// Caps the width at 80 pixels so that the number columns stay narrow and the service column gets
// the room.
QLineEdit *campoNumero(QWidget *parent, const QString &nome)
{
    QLineEdit *c = CampoSolaLettura(parent, nome);
    c->setMaximumWidth(80);
    return c;
}

} // namespace

// The data module behind rifDataModule must already exist and carry its RifTabX, because the
// initialiser list dereferences it at once.
TFrameTimbMulEdit1::TFrameTimbMulEdit1(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : QFrame(parent), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX)
{
    setObjectName(QStringLiteral("FrameTimbMulEdit1"));
    Letture = TransazioneLista(this, nullptr);
    QueryDecod = new IBQuery(this);
    QueryDecod->setObjectName(QStringLiteral("QueryDecod"));

    EditCodice = CampoSolaLettura(this, QStringLiteral("EditCodice"));
    EditCodice->setMaximumWidth(120);
    EditTitolo = CampoSolaLettura(this, QStringLiteral("EditTitolo"));

    auto *testata = new QGridLayout;
    testata->addWidget(PulsanteDidascalia(this, QStringLiteral("ButtonCodice"), QStringLiteral("Codice")), 0, 0);
    testata->addWidget(EditCodice, 0, 1);
    testata->addWidget(PulsanteDidascalia(this, QStringLiteral("ButtonTitolo"), QStringLiteral("Titolo")), 0, 2);
    testata->addWidget(EditTitolo, 0, 3, 1, 3);
    // Arrays count from 0, object names and captions from 1: j = 0 builds EditMedico1 in grid row
    // 1, below the code and title in row 0.
    for (int j = 0; j < NumeroMedici; ++j) {
        EditMedico[j] = CampoSolaLettura(this, "EditMedico" + n(j + 1));
        EditMedico[j]->setMaximumWidth(120);
        StaticMedico[j] = CampoSolaLettura(this, "StaticMedico" + n(j + 1));
        StaticMedico[j]->setFocusPolicy(Qt::NoFocus);
        // shown, never changed here
        CheckTimbro[j] = new QCheckBox("T" + n(j + 1), this);
        CheckTimbro[j]->setObjectName("CheckTimbro" + n(j + 1));
        // Clicks pass through the box and it takes no focus, so neither mouse nor keyboard can
        // toggle it, yet it isn't greyed as a disabled box would be. Code can still set it.
        CheckTimbro[j]->setAttribute(Qt::WA_TransparentForMouseEvents);
        CheckTimbro[j]->setFocusPolicy(Qt::NoFocus);
        TimerMedico[j] = TimerDigitazione(this, "TimerMedico" + n(j + 1));
        testata->addWidget(PulsanteDidascalia(this, "ButtonMedico" + n(j + 1), "Medico " + n(j + 1)), j + 1, 0);
        testata->addWidget(EditMedico[j], j + 1, 1);
        testata->addWidget(StaticMedico[j], j + 1, 2, 1, 3);
        testata->addWidget(CheckTimbro[j], j + 1, 5);
    }

    auto *righe = new QGridLayout;
    // Headings start at column 1 because column 0 holds the row's number button. The three
    // percentage headings are fixed, so they match the fields below only while NumeroMedici is 3.
    int colonna = 1;
    for (const char *titolo : {"Prestazioni", "Quantità", "% M1", "% M2", "% M3", "Prezzo", "Iva"}) {
        righe->addWidget(PulsanteDidascalia(this, "ButtonTitolo" + n(colonna), QString::fromUtf8(titolo)), 0, colonna);
        ++colonna;
    }
    for (int i = 0; i < NumeroRighe; ++i) {
        const QString r = n(i + 1);
        EditPrestazione[i] = CampoSolaLettura(this, "EditPrestazione" + r);
        EditQtP[i] = campoNumero(this, "EditQtP" + r);
        for (int j = 0; j < NumeroMedici; ++j)
            EditPercP[i][j] = campoNumero(this, "EditPercP" + r + "M" + n(j + 1));
        EditPrezzoP[i] = campoNumero(this, "EditPrezzoP" + r);
        EditPercIvaP[i] = campoNumero(this, "EditPercIvaP" + r);
        // With three professionals, c runs from 0 for the number button through 1 service, 2
        // quantity, 3 to 5 percentages and 6 price to 7 for Iva, the same order as the headings.
        int c = 0;
        righe->addWidget(PulsanteDidascalia(this, "ButtonPrestazione" + r, r), i + 1, c++);
        righe->addWidget(EditPrestazione[i], i + 1, c++);
        righe->addWidget(EditQtP[i], i + 1, c++);
        for (int j = 0; j < NumeroMedici; ++j)
            righe->addWidget(EditPercP[i][j], i + 1, c++);
        righe->addWidget(EditPrezzoP[i], i + 1, c++);
        righe->addWidget(EditPercIvaP[i], i + 1, c++);
    }

    ButtonNuovo = Pulsante(this, QStringLiteral("ButtonNuovo"), QStringLiteral("&Nuovo"));
    ButtonEdit = Pulsante(this, QStringLiteral("ButtonEdit"), QStringLiteral("Edit &X"));
    ButtonElimina = Pulsante(this, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    ButtonRicerche = Pulsante(this, QStringLiteral("ButtonRicerche"), QStringLiteral("Ricerc&he"));
    ButtonVerifica = Pulsante(this, QStringLiteral("ButtonVerifica"), QStringLiteral("&Verifica"));
    ButtonRitorna = Pulsante(this, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    auto *pulsanti = new QHBoxLayout;
    for (QPushButton *b : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonVerifica, ButtonRitorna})
        pulsanti->addWidget(b);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonChiudi);

    auto *v = new QVBoxLayout(this);
    v->addLayout(testata);
    v->addLayout(righe);
    v->addLayout(pulsanti);

    for (int j = 0; j < NumeroMedici; ++j) {
        // textChanged fires for text set by code as well as typed. The old name is cleared at
        // once, so it never stands beside a different code, and each change restarts the timer,
        // which puts off the look-up until the changes pause.
        Collega(EditMedico[j], &QLineEdit::textChanged, this, [this, j] {
            StaticMedico[j]->clear();
            TimerMedico[j]->start();
        });
        Collega(TimerMedico[j], &QTimer::timeout, this, [this, j] { DecodificaMedico(j + 1); });
    }
}

void TFrameTimbMulEdit1::Inizializza()
{
    // the professionals read as committed now: one may have been saved a
    // moment ago by a registry opened from the window
    if (!Letture->InTransaction())
        Letture->SetDefaultDatabase(tabX()->IBDatabase1());
    // Attached again at every call, while the transaction's own database is left alone if a read
    // is still open in it.
    QueryDecod->SetDatabase(tabX()->IBDatabase1());
    QueryDecod->SetTransaction(Letture);
}

void TFrameTimbMulEdit1::AbilitaControlli(bool valore)
{
    for (QPushButton *b :
         {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonVerifica, ButtonRitorna, ButtonChiudi})
        b->setEnabled(valore);
}

// Returns false when the code isn't found, and value(0) on the empty list then makes ragSoc empty,
// so no earlier name survives in it.
bool TFrameTimbMulEdit1::DecodificaProfess(const QString &codice, QString &ragSoc)
{
    const QStringList v = DecodificaProfessionista(QueryDecod, codice);
    ragSoc = v.value(0);
    return !v.isEmpty();
}

// Professionals are numbered from 1 here, unlike the arrays: the timer at index 0 passes 1.
void TFrameTimbMulEdit1::DecodificaMedico(int medico) { MostraMedico(*this, medico); }

// Call it once the grid has its model: both connections are made to the objects found now, and a
// later setModel would bring a new selection model that nobody listens to.
void TFrameTimbMulEdit1::CollegaGriglia(QAbstractItemView *griglia)
{
    Collega(griglia->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        // The grid's row number is used as the record's position, so both must keep the same
        // order. An invalid index, when no row is current, moves nothing, but the fields are still
        // refreshed.
        if (SourceTimbMul && SourceTimbMul->Active() && i.isValid())
            SourceTimbMul->MoveTo(i.row());
        AggiornaRecord();
    });
    // A model reset clears the current row without emitting currentChanged, so without this
    // connection the fields would go on showing the old record.
    Collega(griglia->model(), &QAbstractItemModel::modelReset, this, [this] { AggiornaRecord(); });
}

void TFrameTimbMulEdit1::AggiornaRecord()
{
    // The pointer is tested first, as the later calls need a table. When there's no current
    // record, every column reads as an empty string, which blanks the display instead of leaving
    // the previous values.
    const bool riga = SourceTimbMul && SourceTimbMul->Active() && !SourceTimbMul->IsEmpty() && !SourceTimbMul->Eof();
    auto valore = [&](const QString &colonna) {
        return riga ? SourceTimbMul->FieldByName(colonna).AsString() : QString();
    };
    MostraPresetTimbri(*this, valore);
}

} // namespace curavel
