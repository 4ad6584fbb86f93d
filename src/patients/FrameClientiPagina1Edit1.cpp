/*
 * Shows the client on which a query stands, in fields that cannot be edited, next to a column of
 * command buttons. The constructor creates the fields, places them in a grid, adds the buttons and
 * then starts the decoding of codes that the base class provides. Inizializza adapts the page to
 * the settings, and CollegaGriglia ties it to a grid view, so that each change of current row
 * moves the query and reloads the page through AggiornaRecord. The remaining methods enable,
 * disable or hide buttons as the window's state requires.
 */
#include "patients/FrameClientiPagina1Edit1.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "patients/ComuniClienti.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

QLineEdit *campoLettura(QWidget *p, const char *nome)
{
    QLineEdit *e = CampoSolaLettura(p, QString::fromLatin1(nome));
    return e;
}

QPlainTextEdit *memoLettura(QWidget *p, const char *nome)
{
    auto *m = new QPlainTextEdit(p);
    m->setObjectName(QString::fromLatin1(nome));
    m->setReadOnly(true);
    m->setTabChangesFocus(true);
    m->setFixedHeight(40);
    return m;
}

TDBEditData *dataLettura(QWidget *p, const char *nome, const char *campo)
{
    auto *d = new TDBEditData(p);
    d->setObjectName(QString::fromLatin1(nome));
    // AggiornaRecord names the column again when it reads the value, so a renamed column has to be
    // changed in both places.
    d->DataField = QString::fromLatin1(campo);
    d->setReadOnly(true);
    return d;
}

QCheckBox *spunta(QWidget *p, const char *nome, const char *testo)
{
    auto *c = new QCheckBox(QString::fromUtf8(testo), p);
    c->setObjectName(QString::fromLatin1(nome));
    // shown, never changed here
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignoring the mouse is not enough: a box with the focus could still be toggled with the space
    // bar.
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

} // namespace

TFrameClientiPagina1Edit1::TFrameClientiPagina1Edit1(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : TFrameClientiPagina1(parent, rifDataModule)
{
    setObjectName(QStringLiteral("FrameClientiPagina1Edit1"));
    // The order matters. The grid places widgets that creaCampi has made, and CollegaDecodifiche
    // connects to the code fields, whose pointers are null until then.
    creaCampi();
    QGridLayout *g = creaGriglia();
    QVBoxLayout *colonna = creaColonnaPulsanti();
    auto *h = new QHBoxLayout(this);
    // The grid has to go in first, because MostraSchedaLeggera looks for it as item 0 of this
    // layout. The stretch gives it the spare width, while the buttons keep theirs.
    h->addLayout(g, 1);
    h->addLayout(colonna);

    CollegaDecodifiche();
}

// The fields, created in their tab order.
void TFrameClientiPagina1Edit1::creaCampi()
{
    // Qt moves the focus in order of creation unless told otherwise, so moving a line here changes
    // where Tab goes, whatever the field's place in the grid.
    EditCodice = campoLettura(this, "EditCodice");
    EditRagSoc = memoLettura(this, "EditRagSoc");
    EditCognome = campoLettura(this, "EditCognome");
    EditNome = campoLettura(this, "EditNome");
    EditIndirizzo = campoLettura(this, "EditIndirizzo");
    EditCap = campoLettura(this, "EditCap");
    EditCitta = campoLettura(this, "EditCitta");
    EditProvincia = campoLettura(this, "EditProvincia");
    EditNazione = campoLettura(this, "EditNazione");
    EditPi = campoLettura(this, "EditPi");
    EditCf = campoLettura(this, "EditCf");
    EditDataNascita = dataLettura(this, "EditDataNascita", "DATANASCITA");
    EditLuogoNascita = campoLettura(this, "EditLuogoNascita");
    EditProvinciaNascita = campoLettura(this, "EditProvinciaNascita");
    EditSesso = campoLettura(this, "EditSesso");
    EditCellRichiami = campoLettura(this, "EditCellRichiami");
    CheckDatiIncompleti = spunta(this, "CheckDatiIncompleti", "Dati incompleti");
    CheckConsenso1 = spunta(this, "CheckConsenso1", "Consenso richiami");
    CheckConsenso2 = spunta(this, "CheckConsenso2", "Consenso avv. vis.");
    CheckConsenso3 = spunta(this, "CheckConsenso3", "Consenso varie");
    EditTelefono = campoLettura(this, "EditTelefono");
    EditTelAb = campoLettura(this, "EditTelAb");
    EditTelUff = campoLettura(this, "EditTelUff");
    EditTelCel = campoLettura(this, "EditTelCel");
    EditTelFax = campoLettura(this, "EditTelFax");
    EditInviatoDa = campoLettura(this, "EditInviatoDa");
    EditMedicoCurante = campoLettura(this, "EditMedicoCurante");
    EditNote = memoLettura(this, "EditNote");
    PanelInfortunistica = new QFrame(this);
    PanelInfortunistica->setObjectName(QStringLiteral("PanelInfortunistica"));
    // The field is a child of the panel, not of the page, so Inizializza can hide it together with
    // its caption by hiding the panel alone.
    EditInfortunistica = campoLettura(PanelInfortunistica, "EditInfortunistica");
    EditDataRichiamo = dataLettura(this, "EditDataRichiamo", "DATARICHIAMO");
    EditAzione = campoLettura(this, "EditAzione");
    EditMotivo = campoLettura(this, "EditMotivo");
    EditLibrettoSanitario = campoLettura(this, "EditLibrettoSanitario");
    EditStatus = campoLettura(this, "EditStatus");
    EditClass1 = campoLettura(this, "EditClass1");
    EditClass2 = campoLettura(this, "EditClass2");
    EditEsenzione = campoLettura(this, "EditEsenzione");
    EditIntestatario = campoLettura(this, "EditIntestatario");
    EditPersonaCollegata = campoLettura(this, "EditPersonaCollegata");
    EditAsl = campoLettura(this, "EditAsl");
    EditCodiceRegionaleMedico = campoLettura(this, "EditCodiceRegionaleMedico");
    EditEMail = campoLettura(this, "EditEMail");
    EditPEC = campoLettura(this, "EditPEC");
    EditCodiceDestinatario = campoLettura(this, "EditCodiceDestinatario");
}

// The captions and fields in rows.
QGridLayout *TFrameClientiPagina1Edit1::creaGriglia()
{
    auto *g = new QGridLayout;
    int r = 0;
    auto didascalia = [this](const char *nome, const char *testo) {
        QPushButton *b = PulsanteDidascalia(this, QString::fromLatin1(nome), QString::fromUtf8(testo));
        return b;
    };
    // Puts a caption and its field in columns 0 and 1, an optional second pair in columns 2 and 3,
    // and then steps to the next row. The row counter r is shared with the code below, so a widget
    // placed without this helper must use r and advance it itself, or the next row would land on
    // top of it.
    auto riga = [&](QWidget *d, QWidget *c, QWidget *extra = nullptr, QWidget *extra2 = nullptr) {
        g->addWidget(d, r, 0);
        g->addWidget(c, r, 1);
        if (extra)
            g->addWidget(extra, r, 2);
        if (extra2)
            g->addWidget(extra2, r, 3);
        ++r;
    };
    riga(didascalia("SpeedCodice", "Codice"), EditCodice);
    didascaliaRagSoc_ = didascalia("SpeedRagSoc", "Rag. Soc.");
    riga(didascaliaRagSoc_, EditRagSoc);
    QWidget *dCognome = didascalia("SpeedCognome", "Cognome");
    QWidget *dNome = didascalia("SpeedNome", "Nome");
    riga(dCognome, EditCognome);
    riga(dNome, EditNome);
    riga(didascalia("SpeedIndirizzo", "Indirizzo"), EditIndirizzo);
    riga(didascalia("SpeedCap", "Cap"), EditCap, didascalia("SpeedCitta", "Città"), EditCitta);
    riga(didascalia("SpeedProvincia", "Prov."), EditProvincia, didascalia("SpeedNazione", "Naz."), EditNazione);
    riga(didascalia("SpeedPi", "P. IVA"), EditPi, didascalia("SpeedCf", "C. F."), EditCf);
    {
        // the place of the edit page's "Proponi" beside the fiscal code, kept
        // here too: "Edita" leaves every caption and field where it was
        const QPushButton proponi(QStringLiteral("Proponi"));
        auto *posto = new QWidget(this);
        posto->setFixedWidth(proponi.sizeHint().width());
        // The helper has already stepped on, so the row just filled is r - 1: the fiscal code
        // stands in row 7 and r is 8 here. Column 4 lies to the right of the second field, and the
        // button made above serves only to measure the width.
        g->addWidget(posto, r - 1, 4);
    }
    riga(didascalia("SpeedDataNascita", "Nato il"), EditDataNascita, didascalia("SpeedLuogoNascita", "Luogo Nasc."),
         EditLuogoNascita);
    riga(didascalia("SpeedProvinciaNascita", "Prov."), EditProvinciaNascita, didascalia("SpeedSesso", "Sesso"),
         EditSesso);
    riga(didascalia("SpeedCellRichiami", "Cell. rich. e avvisi"), EditCellRichiami, CheckDatiIncompleti);
    g->addWidget(CheckConsenso1, r, 1);
    g->addWidget(CheckConsenso2, r, 2);
    // The three consents share one row under the fields, with column 0 left empty; only the last
    // of them advances r.
    g->addWidget(CheckConsenso3, r++, 3);
    riga(didascalia("SpeedTelefono", "Telefono"), EditTelefono, didascalia("SpeedTelAb", "Tel. Ab."), EditTelAb);
    riga(didascalia("SpeedTelUff", "Tel. Uff."), EditTelUff, didascalia("SpeedTelCel", "Tel. Cell."), EditTelCel);
    riga(didascalia("SpeedTelFax", "Tel. Fax"), EditTelFax);
    riga(didascalia("SpeedInviatoDa", "Inviato da"), EditInviatoDa, StaticRagSocInviatoDa);
    riga(didascalia("SpeedMedicoCurante", "Med. Cur."), EditMedicoCurante, StaticRagSocMedicoCurante);
    riga(didascalia("SpeedNote", "Note"), EditNote);
    {
        auto *h = new QHBoxLayout(PanelInfortunistica);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(PulsanteDidascalia(PanelInfortunistica, QStringLiteral("SpeedInfortunistica"),
                                        QStringLiteral("Infortunistica")));
        h->addWidget(EditInfortunistica);
        // The panel spans the caption and field columns with a layout of its own, so its inner
        // caption does not line up exactly with those above it.
        g->addWidget(PanelInfortunistica, r++, 0, 1, 2);
    }
    riga(didascalia("SpeedDataRichiamo", "Data richiamo"), EditDataRichiamo,
         didascalia("SpeedAzione", "Azione richiamo"), EditAzione);
    riga(didascalia("SpeedMotivo", "Motivo richiamo"), EditMotivo);
    QWidget *dLibretto = didascalia("SpeedLibrettoSanitario", "N. libr. sanitario");
    // Kept for the base class, which finds the booklet's row through this caption when it moves
    // the status there.
    didascaliaLibretto_ = dLibretto;
    riga(dLibretto, EditLibrettoSanitario);
    QWidget *dStatus = didascalia("SpeedStatus", "Status");
    didascaliaStatus_ = dStatus;
    riga(dStatus, EditStatus);
    // These two captions are members because Inizializza may replace their text with the names
    // chosen in the settings.
    SpeedClass1 = didascalia("SpeedClass1", "Classificazione 1");
    SpeedClass2 = didascalia("SpeedClass2", "Classificazione 2");
    riga(SpeedClass1, EditClass1);
    riga(SpeedClass2, EditClass2);
    QWidget *dEsenzione = didascalia("SpeedEsenzione", "Esenzione");
    riga(dEsenzione, EditEsenzione);
    QWidget *dIntestatario = didascalia("SpeedIntestatario", "Intestatario");
    QWidget *dPersona = didascalia("SpeedPersonaCollegata", "Persona coll.");
    riga(dIntestatario, EditIntestatario, StaticIntestatario);
    riga(dPersona, EditPersonaCollegata, StaticPersonaCollegata);
    QWidget *dAsl = didascalia("SpeedAsl", "Asl");
    QWidget *dDescr = didascalia("SpeedDescrizioneAsl", "Descrizione");
    QWidget *dIstat = didascalia("SpeedCodiceIstat", "Cod. Istat");
    riga(dAsl, EditAsl);
    riga(dDescr, StaticDescrizioneAsl, dIstat, StaticCodiceIstat);
    QWidget *dRegionale = didascalia("SpeedCodiceRegionaleMedico", "Cod. reg. Medico");
    riga(dRegionale, EditCodiceRegionaleMedico);
    riga(didascalia("SpeedEMail", "Mail"), EditEMail, didascalia("SpeedPEC", "PEC"), EditPEC);
    riga(didascalia("SpeedCodiceDestinatario", "SDI"), EditCodiceDestinatario);

    // Each caption is paired with its own field, so a grid row with two pairs, such as the ASL's
    // description and Istat code, takes two entries. The booklet must be in this list, since the
    // light card reuses its cells. The status must not be, as it is the field that moves there.
    righeSanitarie_ = {{dLibretto, EditLibrettoSanitario},
                       {SpeedClass1, EditClass1},
                       {SpeedClass2, EditClass2},
                       {dEsenzione, EditEsenzione},
                       {dAsl, EditAsl},
                       {dDescr, StaticDescrizioneAsl},
                       {dIstat, StaticCodiceIstat},
                       {dRegionale, EditCodiceRegionaleMedico}};
    // These start hidden, so the full card shows the company name without the separate surname and
    // first name. AggiornaRecord fills them all the same, and the light card only has to show
    // them. A field added to this list also needs its caption here, or the caption would stand
    // alone on the full card.
    soloLeggera_ = {dCognome,
                    EditCognome,
                    dNome,
                    EditNome,
                    dIntestatario,
                    EditIntestatario,
                    StaticIntestatario,
                    dPersona,
                    EditPersonaCollegata,
                    StaticPersonaCollegata};
    for (QWidget *w : soloLeggera_)
        w->hide();
    return g;
}

QVBoxLayout *TFrameClientiPagina1Edit1::creaColonnaPulsanti()
{
    ButtonNuovo = Pulsante(this, QStringLiteral("ButtonNuovo"), QStringLiteral("&Nuovo"));
    ButtonEdita = Pulsante(this, QStringLiteral("ButtonEdita"), QStringLiteral("E&dita"));
    ButtonElimina = Pulsante(this, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    ButtonRicerche = Pulsante(this, QStringLiteral("ButtonRicerche"), QStringLiteral("&Ricerche"));
    ButtonTerapie = Pulsante(this, QStringLiteral("ButtonTerapie"), QStringLiteral("&Terapie"));
    ButtonStampa = Pulsante(this, QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonSMS = Pulsante(this, QStringLiteral("ButtonSMS"), QStringLiteral("Invia SMS"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    ButtonRitorna = Pulsante(this, QStringLiteral("ButtonRitorna"), QStringLiteral("Ri&torna"));
    // Hidden until AbilitaRitorno(true) shows it; the column closes the gap meanwhile.
    ButtonRitorna->hide();
    ButtonAggRete = Pulsante(this, QStringLiteral("ButtonAggRete"), QString());
    ButtonAggRete->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ButtonAggRete->setToolTip(QStringLiteral("Aggiorna"));
    ButtonPagina2 = Pulsante(this, QStringLiteral("ButtonPagina2"), QStringLiteral("Pagina &2"));
    ButtonProponiCF = Pulsante(this, QStringLiteral("ButtonProponiCF"), QStringLiteral("Proponi"));
    auto *colonna = new QVBoxLayout;
    // This list sets the order from top to bottom, independently of the order of creation above.
    for (QPushButton *b : {ButtonNuovo, ButtonEdita, ButtonElimina, ButtonRicerche, ButtonTerapie, ButtonStampa,
                           ButtonSMS, ButtonChiudi, ButtonRitorna, ButtonAggRete, ButtonPagina2, ButtonProponiCF})
        colonna->addWidget(b);
    // The stretch takes the spare height, which keeps the buttons together at the top.
    colonna->addStretch();
    return colonna;
}

// Reads the settings through the tab window, so that window must be in place before the call. The
// second page is offered only when accounting is switched on. An empty classification name leaves
// the built-in caption. The change to the light card comes last and goes one way: a later call
// with the setting off does not bring the hidden rows back.
void TFrameClientiPagina1Edit1::Inizializza()
{
    TTabXForm *t = tabX();
    ButtonPagina2->setEnabled(t->GetV(ChiaveContesto::AttivaContabilita) == "Si");
    const QString c1 = Impostazione::Testo(t, Chiave::PersEticClass1);
    const QString c2 = Impostazione::Testo(t, Chiave::PersEticClass2);
    if (!c1.isEmpty())
        SpeedClass1->setText(c1);
    if (!c2.isEmpty())
        SpeedClass2->setText(c2);
    PanelInfortunistica->setVisible(Impostazione::Attiva(t, Chiave::CollInfortunistica));
    if (SchedaLeggera(t))
        schedaLeggera();
}

void TFrameClientiPagina1Edit1::schedaLeggera() { MostraSchedaLeggera(EditStatus, EditRagSoc); }

// Call this once the view has its model: setting a model gives the view a new selection model, and
// connections made to the former one would not follow it.
void TFrameClientiPagina1Edit1::CollegaGriglia(QAbstractItemView *griglia)
{
    // The view's row number is used as the query's position, so the two must list the records in
    // the same order. The query moves before the fields are read, otherwise the page would show
    // the previous client. With an invalid index the query stays where it is and the page is
    // simply read again.
    Collega(griglia->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        if (SourceClienti && i.isValid())
            SourceClienti->MoveTo(i.row());
        AggiornaRecord();
    });
    // A reset drops the current index without announcing it through currentChanged, so the page
    // would keep showing a client from the old list.
    Collega(griglia->model(), &QAbstractItemModel::modelReset, this, &TFrameClientiPagina1Edit1::AggiornaRecord);
}

void TFrameClientiPagina1Edit1::AggiornaRecord()
{
    // With no query, a closed one or an empty one, every text below comes out empty and both dates
    // get a null value, so the page goes blank instead of keeping the last client.
    const bool riga = SourceClienti && SourceClienti->Active() && !SourceClienti->IsEmpty();
    auto testo = [&](const char *colonna) {
        return riga ? SourceClienti->FieldByName(QString::fromLatin1(colonna)).AsString() : QString();
    };
    auto valore = [&](const char *colonna) {
        return riga ? SourceClienti->FieldByName(QString::fromLatin1(colonna)).Value() : QVariant();
    };
    const std::pair<QLineEdit *, const char *> campi[] = {
        {EditCodice, "CODICE"},
        {EditCognome, "COGNOME"},
        {EditNome, "NOME"},
        {EditIndirizzo, "INDIRIZZO"},
        {EditCap, "CAP"},
        {EditCitta, "CITTA"},
        {EditProvincia, "PROVINCIA"},
        {EditNazione, "SIGLANAZIONE"},
        {EditPi, "PI"},
        {EditCf, "CF"},
        {EditLuogoNascita, "LUOGONASCITA"},
        {EditProvinciaNascita, "PROVINCIADINASCITA"},
        {EditSesso, "SESSO"},
        {EditCellRichiami, "CELLRICHIAMIEAVVISI"},
        {EditTelefono, "TELEFONO"},
        {EditTelAb, "TELAB"},
        {EditTelUff, "TELUFF"},
        {EditTelCel, "TELCEL"},
        {EditTelFax, "TELFAX"},
        {EditInfortunistica, "NOMEINFORTUNISTICA"},
        {EditAzione, "AZIONERICHIAMO"},
        {EditMotivo, "MOTIVORICHIAMO"},
        {EditLibrettoSanitario, "NUMEROLIBRETTOSANITARIO"},
        {EditStatus, "STATUS"},
        {EditClass1, "CLASSIFICAZIONE1"},
        {EditClass2, "CLASSIFICAZIONE2"},
        {EditEsenzione, "ESENZIONE"},
        {EditCodiceRegionaleMedico, "CODICEREGIONALEMEDICO"},
        {EditEMail, "EMAIL"},
        {EditPEC, "PEC"},
        {EditCodiceDestinatario, "CODICEDESTINATARIO"},
    };
    // The client's own code is among these fields and has to be set before the decoded ones below,
    // because the holder's colour depends on comparing the two.
    for (const auto &[e, c] : campi)
        e->setText(testo(c));
    // Windows line ends become single ones for the memo: "A\r\nB" is passed on as "A\nB" and shows
    // as two lines.
    EditRagSoc->setPlainText(testo("RAGSOC").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EditNote->setPlainText(testo("NOTE").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EditDataNascita->SetValore(valore("DATANASCITA"));
    EditDataRichiamo->SetValore(valore("DATARICHIAMO"));
    // Only the text "1" ticks a box. Anything else, including a null column or a missing row,
    // clears it, so no tick is carried over from the previous client.
    CheckDatiIncompleti->setChecked(testo("DATIINCOMPLETI") == "1");
    CheckConsenso1->setChecked(testo("CONSENSO1RICHIAMI") == "1");
    CheckConsenso2->setChecked(testo("CONSENSO2AVVISOVISITE") == "1");
    CheckConsenso3->setChecked(testo("CONSENSO3VARIE") == "1");
    // a data-aware field changes with every move: the names follow a moment later
    const std::pair<QLineEdit *, const char *> decodificati[] = {{EditInviatoDa, "INVIATODA"},
                                                                 {EditMedicoCurante, "MEDICOCURANTE"},
                                                                 {EditAsl, "NUMEROASL"},
                                                                 {EditIntestatario, "INTESTATARIO"},
                                                                 {EditPersonaCollegata, "PERSONACOLLEGATA"}};
    for (const auto &[e, c] : decodificati) {
        const QString v = testo(c);
        // setText stays silent when the text does not change, so the signal is sent by hand to
        // restart the timer. The name alone might not need it, but the holder's colour does: going
        // from client 12 with holder 7 to client 7 with holder 7, the code is the same, yet the
        // box must turn from yellow to plain.
        if (e->text() == v)
            emit e->textChanged(v);
        else
            e->setText(v);
    }
}

// The second page needs both conditions: with accounting off, its button stays disabled even when
// valore is true. ButtonProponiCF is not touched here.
void TFrameClientiPagina1Edit1::AbilitaControlli(bool valore)
{
    for (QPushButton *b : {ButtonNuovo, ButtonEdita, ButtonElimina, ButtonRicerche, ButtonTerapie, ButtonStampa,
                           ButtonChiudi, ButtonRitorna, ButtonAggRete, ButtonSMS})
        b->setEnabled(valore);
    ButtonPagina2->setEnabled(valore && tabX()->GetV(ChiaveContesto::AttivaContabilita) == "Si");
}

// Leaves the SMS, close and return buttons as they are. The state is not remembered: a later
// AbilitaControlli(true) enables the other buttons again, so this call has to come after it.
void TFrameClientiPagina1Edit1::SettaPerConsultazione()
{
    for (QPushButton *b :
         {ButtonNuovo, ButtonEdita, ButtonElimina, ButtonRicerche, ButtonTerapie, ButtonStampa, ButtonPagina2})
        b->setEnabled(false);
    ButtonAggRete->hide();
}

void TFrameClientiPagina1Edit1::AbilitaRitorno(bool valore) { ButtonRitorna->setVisible(valore); }

// Hiding outlasts AbilitaControlli(true), which changes only whether the button is enabled and not
// whether it is visible.
void TFrameClientiPagina1Edit1::DisabilitaRefresh() { ButtonAggRete->hide(); }

} // namespace curavel
