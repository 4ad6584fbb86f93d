/*
 * Registry window for the COLORI table, together with the colour names, the delegate that paints
 * the list's rows and the window's starter. The constructor builds the widgets of the three
 * frames, then gives the base class a configuration whose callbacks load, check and collect their
 * values. Colours are handled as integers and turned into names only for display, from one table
 * that also fills the drop-down lists. As a picker, the form is positioned with SettaPerRicerca
 * and the choice is then read with CodiceScelto.
 */
#include "agenda/ColoriForm.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "agenda/OperazioniAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/ColoriArchivio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

struct ColoreNominato {
    const char *nome;
    // Red is in the lowest byte, then green, then blue: Rosso is 255, Verde is 128 × 256 = 32768
    // and Blu is 255 × 65536 = 16711680. A value written in the usual RRGGBB order would swap red
    // and blue.
    int valore;
};
// The basic colours of the palette, in the order every colour list shows them.
const ColoreNominato Colori[] = {
    {"Nero", 0},           {"Marrone", 128},    {"Verde", 32768},        {"Oliva", 32896},
    {"Blu s.", 8388608},   {"Viola", 8388736},  {"Verde Mare", 8421376}, {"Grigio", 8421504},
    {"Argento", 12632256}, {"Rosso", 255},      {"Cedro", 65280},        {"Blu", 16711680},
    {"Fucsia", 16711935},  {"Acqua", 16776960}, {"Bianco", 16777215},    {"Giallo", 65535},
};

} // namespace

namespace {

// A drop-down list of the sixteen names, none chosen.
QComboBox *elencoColori(QWidget *parent, const QString &nome)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(nome);
    // The number travels as item data, so callers use findData and currentData and do not depend
    // on the order of the names.
    for (const ColoreNominato &x : Colori)
        c->addItem(QString::fromUtf8(x.nome), x.valore);
    // Adding the first item to an empty QComboBox selects it; without this reset the list would
    // start on Nero.
    c->setCurrentIndex(-1);
    return c;
}

} // namespace

namespace {

// The name of a stored value; a value outside the sixteen is shown as it is.
QString nomeDiValore(const QString &valore)
{
    // "255" becomes "Rosso", while "1234", an empty text or one that is no number comes back
    // unchanged.
    bool ok = false;
    const int n = valore.trimmed().toInt(&ok);
    const QString nome = ok ? NomeColore(n) : QString();
    return nome.isEmpty() ? valore : nome;
}

} // namespace

QString NomeColore(int valore)
{
    // Only an exact value matches: 254 has no name, although it looks like Rosso. nomeDiValore
    // takes the empty result as "no name".
    for (const ColoreNominato &c : Colori)
        if (c.valore == valore)
            return QString::fromUtf8(c.nome);
    return {};
}

// ---------------------------------------------------------------- grid cells

namespace {
QVariant valoreColonna(const QModelIndex &i, const QString &nome)
{
    // The index must belong to a TModelloQuery directly: through a proxy model the cast fails and
    // the result is an invalid value, as it is for a column the query lacks.
    auto *m = qobject_cast<const TModelloQuery *>(i.model());
    if (!m)
        return {};
    const int c = m->ColonnaPerNome(nome);
    return c < 0 ? QVariant() : m->data(m->index(i.row(), c), Qt::EditRole);
}
} // namespace

QString TDelegatoColori::Testo(const QModelIndex &indice) const
{
    auto *m = qobject_cast<const TModelloQuery *>(indice.model());
    const QString testo = indice.data(Qt::DisplayRole).toString();
    // The other columns keep their display text. For COLORE the name is worked out from the edit
    // role, which is also what valoreColonna reads for the background.
    if (!m || m->NomeCampo(indice.column()).compare(QLatin1String("COLORE"), Qt::CaseInsensitive) != 0)
        return testo;
    return nomeDiValore(indice.data(Qt::EditRole).toString());
}

QColor TDelegatoColori::Sfondo(const QModelIndex &indice) const
{
    // Looks up COLORE on the cell's row, whichever column is being painted, so the whole row gets
    // one colour.
    return ColoreDaValore(valoreColonna(indice, QStringLiteral("COLORE")));
}

void TDelegatoColori::initStyleOption(QStyleOptionViewItem *opzione, const QModelIndex &indice) const
{
    // The base call comes first because it fills text and background from the model; the lines
    // below then replace them.
    QStyledItemDelegate::initStyleOption(opzione, indice);
    opzione->text = Testo(indice);
    const QColor sfondo = Sfondo(indice);
    // An invalid colour falls back to the palette's normal background. Selected cells draw their
    // text with HighlightedText, so the black set below does not reach them.
    opzione->backgroundBrush = sfondo.isValid() ? QBrush(sfondo) : opzione->palette.brush(QPalette::Base);
    opzione->palette.setColor(QPalette::Text, Qt::black);
}

// ---------------------------------------------------------------- the form

TColoriForm::TColoriForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("ColoriForm"))
{
    // These members are other names for the base class's query, grid and model, not new objects.
    QueryColori = QueryLista();
    QueryColori->setObjectName(QStringLiteral("QueryColori"));
    GridColori = Griglia();
    SourceColori = Griglia()->Modello();
    // The grid is the parent because setItemDelegate does not take ownership; the delegate is
    // deleted with it.
    DelegatoColori = new TDelegatoColori(Griglia());
    Griglia()->setItemDelegate(DelegatoColori);

    // browse frame
    EditDecodColore1 = CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("Colore"),
                                 QStringLiteral("EditDecodColore1"), QString());
    PanelColore1 = PannelloColore(FrameConsultazione(), QStringLiteral("PanelColore1"));
    // The panel goes on the layout's last row, so it must be added before the next field is, or it
    // would land beside the wrong one. The same holds for the other two panels.
    CampiConsultazione()->addWidget(PanelColore1, CampiConsultazione()->rowCount() - 1, 2);
    EditDescrizione1 = CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("Descrizione"),
                                 QStringLiteral("EditDescrizione1"), QStringLiteral("DESCRIZIONE"));

    // edit frame
    ComboDecodColore2 = elencoColori(FrameEditazione(), QStringLiteral("ComboDecodColore2"));
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonColore"), QStringLiteral("Colore"),
                                    ComboDecodColore2),
                 ComboDecodColore2);
    PanelColore2 = PannelloColore(FrameEditazione(), QStringLiteral("PanelColore2"));
    CampiEditazione()->addWidget(PanelColore2, CampiEditazione()->rowCount() - 1, 2);
    EditDescrizione2 = CampoTestoEditazione(QStringLiteral("Descrizione"), QStringLiteral("EditDescrizione2"),
                                            QStringLiteral("DESCRIZIONE"), 40);
    // Repaints the sample as the user chooses; index -1 gives an invalid colour, meaning none.
    Collega(ComboDecodColore2, &QComboBox::currentIndexChanged, this, [this](int i) {
        DipingiPannello(PanelColore2, i >= 0 ? ColoreDaValore(ComboDecodColore2->itemData(i)) : QColor());
    });

    // search frame: the criteria, then the current row
    EditCodiceRic = CampoCriterio(QStringLiteral("Codice"), QStringLiteral("EditCodiceRic"), 1);
    ComboDecodColoreRic = elencoColori(FrameRicerche(), QStringLiteral("ComboDecodColoreRic"));
    AggiungiRiga(CampiRicerche(),
                 PulsanteDidascalia(FrameRicerche(), QStringLiteral("ButtonColoreRic"), QStringLiteral("Colore"),
                                    ComboDecodColoreRic),
                 ComboDecodColoreRic);
    CriterioConInvio(ComboDecodColoreRic);
    EditDescrizioneRic = CampoCriterio(QStringLiteral("Descrizione"), QStringLiteral("EditDescrizioneRic"), 40);
    EditCodiceRicCorr = CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Codice corrente"),
                                  QStringLiteral("EditCodiceRicCorr"), QStringLiteral("CODICE"));
    EditDecodColoreRicCorr = CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Colore corrente"),
                                       QStringLiteral("EditDecodColoreRicCorr"), QString());
    PanelColoreRic = PannelloColore(FrameRicerche(), QStringLiteral("PanelColoreRic"));
    CampiRicerche()->addWidget(PanelColoreRic, CampiRicerche()->rowCount() - 1, 2);
    EditDescrizioneRicCorr = CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Descrizione corrente"),
                                       QStringLiteral("EditDescrizioneRicCorr"), QStringLiteral("DESCRIZIONE"));

    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Impostazione colori");
    c.Tabella = QStringLiteral("COLORI");
    c.SituazioneForm = dm->Situazioni().FormColori;
    c.SituazioneGriglia = dm->Situazioni().RVMGridColori;
    c.TitoloNuovo = QStringLiteral("Nuovo colore");
    c.LunghezzaCodice = 1;
    c.AvvisoLunghezza = QStringLiteral("Inserire un codice di un solo carattere");
    c.AvvisoCodiceInUso = QStringLiteral("Attenzione: il codice inserito è già in uso per un altro colore");
    c.AvvisoEditSparito = QStringLiteral("Attenzione: il colore corrente è in uso da un'altro utente");
    // Esiste and Lock copy the data module pointer taken above, so it must stay valid for as long
    // as the base class can call them.
    c.Esiste = [dm](const QString &codice) { return dm->VerificaEsistenza(Blocco::Colori, {codice}); };
    c.Lock = [dm](const QString &codice, bool blocca) { return dm->CheckLock(Blocco::Colori, {codice}, blocca); };
    // The list shows names but the column holds a number, so COLORE has its own functions: one to
    // empty the list, one to select from a row, one to give the value to store.
    c.Campi.push_back({QStringLiteral("COLORE"), [this] { ComboDecodColore2->setCurrentIndex(-1); },
                       [this](IBQuery *riga) {
                           const QVariant v = riga->FieldByName(QStringLiteral("COLORE")).Value();
                           // NULL is tested first because its toInt is 0, which would select Nero.
                           // A value outside the sixteen gives -1 from findData, so the list is
                           // left empty and the check below asks for a colour.
                           ComboDecodColore2->setCurrentIndex(v.isNull() ? -1 : ComboDecodColore2->findData(v.toInt()));
                       },
                       [this]() -> QVariant { return ComboDecodColore2->currentData(); }});
    c.Controlli = {
        [this] {
            // RifiutaCampo runs only when no colour is chosen, and its result becomes that of the
            // check.
            return ComboDecodColore2->currentIndex() >= 0 ||
                   RifiutaCampo(ComboDecodColore2, QStringLiteral("Selezionare un colore"), this);
        },
        [this] { return CampoRichiesto(EditDescrizione2, QStringLiteral("Inserire una descrizione"), this); },
    };
    c.CriteriRicerca = [this](QStringList &sql, QString &sommario) {
        RicercaColori r{EditCodiceRic->text(), std::nullopt, ComboDecodColoreRic->currentText(),
                        EditDescrizioneRic->text()};
        // The colour is optional because 0 is Nero: a plain integer could not tell a search for
        // black from no colour criterion.
        if (ComboDecodColoreRic->currentIndex() >= 0)
            r.colore = ComboDecodColoreRic->currentData().toInt();
        CriteriRicercaColori(r, sql, sommario);
    };
    c.AnnullaCriteri = [this] {
        EditCodiceRic->clear();
        EditDescrizioneRic->clear();
        ComboDecodColoreRic->setCurrentIndex(-1);
    };
    // The configuration is moved away here, so anything to be set in it must come before this
    // call.
    Configura(std::move(c));
}

void TColoriForm::DopoApertura()
{
    TitoliColonne({{"CODICE", "Codice", 50}, {"COLORE", "Colore", 110}, {"DESCRIZIONE", "Descrizione", 220}});
}

void TColoriForm::MostraRigaCorrente()
{
    TFormRegistro::MostraRigaCorrente();
    // On an empty list or past its end v stays invalid, which counts as null: both names are
    // blanked and both panels lose the previous row's colour.
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    const QVariant v = riga ? QueryLista()->FieldByName(QStringLiteral("COLORE")).Value() : QVariant();
    const QString nome = v.isNull() ? QString() : nomeDiValore(v.toString());
    EditDecodColore1->setText(nome);
    EditDecodColoreRicCorr->setText(nome);
    DipingiPannello(PanelColore1, ColoreDaValore(v));
    DipingiPannello(PanelColoreRic, ColoreDaValore(v));
}

void TColoriForm::DopoSettaggio(StatoEdit)
{
    // currentIndexChanged is not emitted when the index stays the same, for example from -1 to -1,
    // so the panel is painted here from the index whatever happened before.
    const int i = ComboDecodColore2->currentIndex();
    DipingiPannello(PanelColore2, i >= 0 ? ColoreDaValore(ComboDecodColore2->itemData(i)) : QColor());
}

// Reads the list's current row, so the query must still be open and on the chosen row when the
// caller asks.
QString TColoriForm::CodiceScelto() const { return QueryColori->FieldByName(QStringLiteral("CODICE")).AsString(); }

void TColoriForm::SettaPerRicerca(const QString &codice)
{
    // Localizza comes last so that its position is the one left current; an empty code leaves the
    // list where Ricerche put it.
    ImpostaModalitaRitorno(true);
    Ricerche();
    if (!codice.isEmpty())
        Localizza(QStringLiteral("CODICE"), codice);
}

void AvviaColoriForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    // The form is built only when this function is called, with the data module it receives and no
    // owner widget.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TColoriForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
