/*
 * Builds the three-column form for one client's accounting data and fills it on request. The
 * constructor creates the widgets and layouts but connects no signals to the three buttons.
 * CaricaConsultazione empties the page, copies the record into the fields, then decodes five codes
 * read back from those fields, so the fields must be filled before the descriptions. The Source
 * tables start null and are not constructor arguments: they have to be assigned before the first
 * load.
 */
#include "patients/FrameClientiPagina2Edit1.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "patients/ContabilitaClienti.h"

namespace curavel {

// The label starts empty; the frame and the 220 pixel minimum width keep it visible as a box even
// when a code has no description.
QLabel *CasellaDescrizione(QWidget *parent, const char *nome)
{
    QLabel *l = Etichetta(parent, QString::fromLatin1(nome), QString());
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(220);
    return l;
}

// The data module must already exist here, because *rifDataModule is dereferenced to copy its
// RifTabX. What is copied is a pointer to a pointer: the form behind it is looked up again at each
// load.
TFrameClientiPagina2Edit1::TFrameClientiPagina2Edit1(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : QFrame(parent), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX)
{
    setObjectName(QStringLiteral("FrameClientiPagina2Edit1"));
    auto campo = [this](const char *nome) { return CampoSolaLettura(this, QString::fromLatin1(nome)); };
    EditCodice = campo("EditCodice");
    EditCodicePagamento = campo("EditCodicePagamento");
    EditCodiceBanca = campo("EditCodiceBanca");
    EditDescrizioneBanca = campo("EditDescrizioneBanca");
    EditCodiceBancaABI = campo("EditCodiceBancaABI");
    EditCodiceSportelloCAB = campo("EditCodiceSportelloCAB");
    EditNContoCorrente = campo("EditNContoCorrente");
    EditSpeseIncasso = campo("EditSpeseIncasso");
    // The hidden field still carries the collection expense code: CaricaConsultazione writes it
    // here and decodes it from here, while the operator sees just the description.
    EditSpeseIncasso->hide();
    EditCodiceNsBanca = campo("EditCodiceNsBanca");
    EditNaturaGiuridica = campo("EditNaturaGiuridica");
    EditConto = campo("EditConto");
    StaticPagamento = CasellaDescrizione(this, "StaticPagamento");
    StaticSpeseIncasso = CasellaDescrizione(this, "StaticSpeseIncasso");
    StaticDescrizioneNsBanca = CasellaDescrizione(this, "StaticDescrizioneNsBanca");
    StaticNaturaGiuridica = CasellaDescrizione(this, "StaticNaturaGiuridica");
    StaticConto = CasellaDescrizione(this, "StaticConto");

    auto *g = new QGridLayout;
    int r = 0;
    // r is captured by reference and grows by one per call. The ten calls fill rows 0 to 9, so the
    // stretch set afterwards falls on the empty row 10 and pushes the form upwards.
    auto riga = [&](const char *nome, const char *testo, QWidget *a, QWidget *b = nullptr) {
        g->addWidget(Etichetta(this, QString::fromLatin1(nome), QString::fromUtf8(testo)), r, 0);
        g->addWidget(a, r, 1);
        if (b)
            g->addWidget(b, r, 2);
        ++r;
    };
    riga("LabelCodice", "Codice", EditCodice);
    riga("LabelPagamento", "Pagamento", EditCodicePagamento, StaticPagamento);
    riga("LabelBanca", "Banca", EditCodiceBanca, EditDescrizioneBanca);
    riga("LabelABI", "ABI", EditCodiceBancaABI);
    riga("LabelCAB", "CAB", EditCodiceSportelloCAB);
    riga("LabelCC", "C.C.", EditNContoCorrente);
    riga("LabelSpeseIncasso", "Sp. Incasso", StaticSpeseIncasso, EditSpeseIncasso);
    riga("LabelNsBanca", "Ns. Banca", EditCodiceNsBanca, StaticDescrizioneNsBanca);
    riga("LabelNaturaGiuridica", "Nat. Giur.", EditNaturaGiuridica, StaticNaturaGiuridica);
    riga("LabelConto", "Conto", EditConto, StaticConto);
    g->setRowStretch(r, 1);

    ButtonEdita = Pulsante(this, QStringLiteral("ButtonEdita"), QStringLiteral("Edita &X"));
    ButtonElimina = Pulsante(this, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    auto *colonna = new QVBoxLayout;
    for (QPushButton *b : {ButtonEdita, ButtonElimina, ButtonChiudi})
        colonna->addWidget(b);
    colonna->addStretch();
    auto *h = new QHBoxLayout(this);
    h->addLayout(g, 1);
    h->addLayout(colonna);
}

void TFrameClientiPagina2Edit1::AbilitaControlli(bool valore)
{
    for (QPushButton *b : {ButtonEdita, ButtonElimina, ButtonChiudi})
        b->setEnabled(valore);
}

// The namespace qualifier matters: without it the call would resolve to this same method and
// recurse without end.
bool TFrameClientiPagina2Edit1::DecodificaTabBDE(QString &campo, TabellaParadox *tabella, const QString &codice)
{
    return curavel::DecodificaTabBDE(campo, tabella, codice);
}

// campo works both ways: the column name goes in and the text found in that column comes out.
void TFrameClientiPagina2Edit1::decodifica(QLabel *casella, TabellaParadox *tabella, const QString &codice)
{
    QString campo = QStringLiteral("Descrizione");
    DecodificaTabBDE(campo, tabella, codice);
    casella->setText(campo);
}

// Emptying comes first so that a client without a record shows blank fields, not those of the
// client viewed before. The decoding runs in that case too, with empty codes.
void TFrameClientiPagina2Edit1::CaricaConsultazione(const QString &codice)
{
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    for (QLabel *l :
         {StaticPagamento, StaticSpeseIncasso, StaticDescrizioneNsBanca, StaticNaturaGiuridica, StaticConto})
        l->clear();
    DatiContabiliCliente d;
    if (LeggiDatiContabili(*RifTabX, codice, d)) {
        EditCodice->setText(d.Codice);
        EditCodicePagamento->setText(d.CodicePagamento);
        EditCodiceBanca->setText(d.CodiceBanca);
        EditDescrizioneBanca->setText(d.DescrizioneBanca);
        EditCodiceBancaABI->setText(d.CodiceBancaABI);
        EditCodiceSportelloCAB->setText(d.CodiceSportelloCAB);
        EditNContoCorrente->setText(d.NContoCorrente);
        EditSpeseIncasso->setText(d.SpeseIncasso);
        // The record keeps the code of our bank in Info2, and the edit page writes it back there.
        EditCodiceNsBanca->setText(d.Info2);
        EditNaturaGiuridica->setText(d.NaturaGiuridica);
        EditConto->setText(d.Conto);
    }
    decodifica(StaticPagamento, SourcePagamen, EditCodicePagamento->text());
    decodifica(StaticDescrizioneNsBanca, SourceBanche, EditCodiceNsBanca->text());
    decodifica(StaticSpeseIncasso, SourceSpeseIn, EditSpeseIncasso->text());
    decodifica(StaticNaturaGiuridica, SourceNatGiu, EditNaturaGiuridica->text());
    decodifica(StaticConto, SourcePConti, EditConto->text());
}

} // namespace curavel
