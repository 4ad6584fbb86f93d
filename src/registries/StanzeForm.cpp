/*
 * Builds the room register on top of TFormRegistro: the constructor creates the fields of both
 * frames, then hands the base a ConfigurazioneRegistro with the table, the lock, the existence
 * check, the field bindings and the number rule. The room's colour is held in colore_, which the
 * COLOREST binding clears, loads and stores and which the colour dialog changes; PanelColore2 only
 * shows it. The browse frame does not use colore_: MostraRigaCorrente reads colour and box from
 * the list query. In the grid the delegate works out each cell's background by itself, from the
 * column's field name.
 */
#include "registries/StanzeForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/Avvio.h"
#include "foundation/ColoriArchivio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString AvvisoPersone = QStringLiteral("Attenzione: impostare un valore numerico valido per \"N° max persone\"");

// A stored room colour; 0 (black) and unreadable values paint nothing.
QColor coloreStanza(const QVariant &v)
{
    const QColor c = ColoreDaValore(v);
    return c.isValid() && ValoreDaColore(c) != 0 ? c : QColor();
}

} // namespace

QColor TDelegatoStanze::Sfondo(const QModelIndex &indice) const
{
    // With a model that is not a TModelloQuery the cast gives null and the cell stays unpainted.
    // The column is recognised by field name, so moving COLOREST in the select does not break the
    // painting.
    auto *m = qobject_cast<const TModelloQuery *>(indice.model());
    if (!m || m->NomeCampo(indice.column()).compare(QLatin1String("COLOREST"), Qt::CaseInsensitive) != 0)
        return {};
    return coloreStanza(indice.data(Qt::EditRole));
}

void TDelegatoStanze::initStyleOption(QStyleOptionViewItem *opzione, const QModelIndex &indice) const
{
    // The base fills the option from the model's roles, background and foreground included, so it
    // has to run first: called later it could overwrite the two settings below.
    QStyledItemDelegate::initStyleOption(opzione, indice);
    const QColor sfondo = Sfondo(indice);
    opzione->backgroundBrush = sfondo.isValid() ? QBrush(sfondo) : opzione->palette.brush(QPalette::Base);
    // The text is forced to black because the room's colour does not follow the desktop theme,
    // whose text colour might be light.
    opzione->palette.setColor(QPalette::Text, Qt::black);
}

TStanzeForm::TStanzeForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("StanzeForm"))
{
    // The list query and the grid come from the base; these members are further names for the same
    // objects.
    QueryStanze = QueryLista();
    QueryStanze->setObjectName(QStringLiteral("QueryStanze"));
    GridStanze = Griglia();
    // setItemDelegate does not take ownership, so the grid is also made the delegate's parent and
    // deletes it.
    Griglia()->setItemDelegate(new TDelegatoStanze(Griglia()));

    // browse frame
    EditDescrizione1 = CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("Descrizione"),
                                 QStringLiteral("EditDescrizione1"), QStringLiteral("DESCRIZIONE"));
    EditNumeroMaxPersone1 = CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("N° max persone"),
                                      QStringLiteral("EditNumeroMaxPersone1"), QStringLiteral("NUMEROMAXPERSONE"));
    EditLettera1 = CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("Lett."),
                             QStringLiteral("EditLettera1"), QStringLiteral("LETTERAST"));
    PanelColore1 = PannelloColore(FrameConsultazione(), QStringLiteral("PanelColore1"));
    AggiungiRiga(CampiConsultazione(),
                 Etichetta(FrameConsultazione(), QStringLiteral("LabelColore1"), QStringLiteral("Colore")),
                 PanelColore1);
    CheckBox1 = new QCheckBox(QStringLiteral("Box"), FrameConsultazione());
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Display only: MostraRigaCorrente sets the tick, the user cannot.
    CheckBox1->setEnabled(false);
    // rowCount() is one past the last row of the layout, so the box lands below the fields already
    // added. It must therefore come after them.
    CampiConsultazione()->addWidget(CheckBox1, CampiConsultazione()->rowCount(), 1);

    // edit frame
    EditDescrizione2 = CampoTestoEditazione(QStringLiteral("Descrizione"), QStringLiteral("EditDescrizione2"),
                                            QStringLiteral("DESCRIZIONE"), 20);
    EditNumeroMaxPersone2 = Campo(FrameEditazione(), QStringLiteral("EditNumeroMaxPersone2"), 9);
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonNumeroMaxPersone"),
                                    QStringLiteral("N° max persone"), EditNumeroMaxPersone2),
                 EditNumeroMaxPersone2);
    EditLettera2 =
        CampoTestoEditazione(QStringLiteral("Lett."), QStringLiteral("EditLettera2"), QStringLiteral("LETTERAST"), 1);
    PanelColore2 = PannelloColore(FrameEditazione(), QStringLiteral("PanelColore2"));
    ButtonColore = Pulsante(FrameEditazione(), QStringLiteral("ButtonColore"), QStringLiteral("&Colore"));
    AggiungiRiga(CampiEditazione(), ButtonColore, PanelColore2);
    CheckBox2 = new QCheckBox(QStringLiteral("Box"), FrameEditazione());
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CampiEditazione()->addWidget(CheckBox2, CampiEditazione()->rowCount(), 1);
    Collega(ButtonColore, &QPushButton::clicked, this, [this] { scegliColore(); });

    // The Lock and Esiste functions below keep this pointer, so the data module must outlive every
    // call the base makes to them.
    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione stanze");
    c.Tabella = QStringLiteral("STANZE");
    c.SituazioneForm = dm->Situazioni().FormStanze;
    c.SituazioneGriglia = dm->Situazioni().RVMGridStanze;
    c.CalcolaCodice = [this] { return MassimoPiuUno(); };
    c.Lock = [dm](const QString &codice, bool blocca) { return dm->CheckLock(Blocco::Stanze, {codice}, blocca); };
    c.Esiste = [dm](const QString &codice) { return dm->VerificaEsistenza(Blocco::Stanze, {codice}); };
    // DESCRIZIONE and LETTERAST are not listed because their column names were already given to
    // CampoTestoEditazione. The COLOREST entry has three functions: one empties the colour, one
    // loads it from the row, one gives the value to store, null when no colour is set.
    c.Campi = {
        CampoIntero(EditNumeroMaxPersone2, QStringLiteral("NUMEROMAXPERSONE")),
        {QStringLiteral("COLOREST"), [this] { impostaColore({}); },
         [this](IBQuery *riga) {
             impostaColore(ColoreDaValore(riga->FieldByName(QStringLiteral("COLOREST")).Value()));
         },
         [this]() -> QVariant { return colore_.isValid() ? QVariant(ValoreDaColore(colore_)) : QVariant(); }},
        CampoSpunta(CheckBox2, QStringLiteral("BOX")),
    };
    c.Controlli = {ControlloNumero(
        EditNumeroMaxPersone2,
        RegolaNumero::Intero(QStringLiteral("N° max persone"), INT32_MIN, INT32_MAX).ConAvviso(AvvisoPersone))};
    c.PulsanteAggiorna = true;
    c.SenzaRicerche = true;
    // Configura comes last: the bindings refer to fields that must exist by now, and c is moved
    // from, so it must not be used afterwards.
    Configura(std::move(c));
}

void TStanzeForm::DopoApertura()
{
    TitoliColonne({{"CODICE", "Codice", 60},
                   {"DESCRIZIONE", "Descrizione", 200},
                   {"NUMEROMAXPERSONE", "N° max persone", 100},
                   {"LETTERAST", "Lett.", 45},
                   {"COLOREST", "Colore", 80},
                   {"BOX", "Box", 40}});
    // A negative index means that the list has no COLOREST column; the model is then left as it
    // is.
    if (const int c = Griglia()->Modello()->ColonnaPerNome(QStringLiteral("COLOREST")); c >= 0)
        Griglia()->Modello()->ImpostaColonnaColori(c);
}

void TStanzeForm::MostraRigaCorrente()
{
    TFormRegistro::MostraRigaCorrente();
    // With an empty list or a query at its end no field is read: the panel gets an invalid colour
    // and the box is unticked.
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    DipingiPannello(PanelColore1,
                    riga ? ColoreDaValore(QueryLista()->FieldByName(QStringLiteral("COLOREST")).Value()) : QColor());
    CheckBox1->setChecked(riga && QueryLista()->FieldByName(QStringLiteral("BOX")).AsString() == QLatin1String("1"));
}

// The state is ignored: whichever one the base has set, the panel is repainted from colore_, so
// what is seen matches what would be stored.
void TStanzeForm::DopoSettaggio(StatoEdit) { DipingiPannello(PanelColore2, colore_); }

// The one place that changes colore_. Loading, emptying and choosing all pass here, which keeps
// the panel in step with it.
void TStanzeForm::impostaColore(const QColor &c)
{
    colore_ = c;
    DipingiPannello(PanelColore2, c);
}

void TStanzeForm::scegliColore()
{
    // A room without a colour opens the dialog on white. Cancelling leaves colore_ as it was, so
    // the room still has none; confirming the white makes it a real colour.
    QColorDialog dlg(colore_.isValid() ? colore_ : QColor(Qt::white), this);
    dlg.setObjectName(QStringLiteral("ColorDialog"));
    dlg.setWindowTitle(QStringLiteral("Colore della stanza"));
    if (ExecModal(&dlg) == mrOk)
        impostaColore(dlg.currentColor());
}

void AvviaStanzeForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    // Only the way to build the form is handed over: AvviaFinestra supplies the data module
    // pointer, and the form is created without an owner.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TStanzeForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
