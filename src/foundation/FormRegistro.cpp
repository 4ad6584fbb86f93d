/*
 * Runs the window that browses, edits and searches one configurable database table, with a single
 * grid shared by the browse page and the search page. Configura joins the fields already added
 * through the helpers with the given configuration, binds the list, the queries and the editing
 * protocol to the table, and then opens the list. After that the commands consult protocollo_,
 * SettaggioInterfaccia turns its state into the visible frame and enabled buttons, and scriviRiga
 * or Elimina writes through scritture_. Key lookups use the separate transazione2_, so they can be
 * restarted for fresh data without touching a write. A successful write is followed by reopening
 * the list and finding the row again by key.
 */
#include "foundation/FormRegistro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/PosizioneForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

const QString TFormRegistro::AvvisoChiusura = MessaggiEditazione::Chiusura;

namespace {

void errore(const QString &testo, QWidget *parent) { MessageDlg(testo, TipoMsg::Error, mbOK, parent); }

} // namespace

// ---------------------------------------------------------------- fields

CampoRegistro CampoTesto(QLineEdit *campo, const QString &colonna)
{
    // A field is described by its column and three closures: clear the widget, show a row's value,
    // give the value to save. The widget is captured as a bare pointer, so it has to live as long
    // as the descriptor is used.
    return {colonna, [campo] { campo->clear(); },
            [campo, colonna](IBQuery *riga) { campo->setText(riga->FieldByName(colonna).AsString()); },
            [campo]() -> QVariant { return TestoONull(ApostrofoInAcuto(campo->text())); }};
}

CampoRegistro CampoIntero(QLineEdit *campo, const QString &colonna)
{
    return {colonna, [campo] { campo->clear(); },
            [campo, colonna](IBQuery *riga) { campo->setText(riga->FieldByName(colonna).AsString()); },
            [campo]() -> QVariant {
                // read as its check read it
                const auto n = Importo::DaTesto(campo->text());
                // An empty field and a text that does not parse both become null, without a
                // message. A registry that must refuse a wrong number needs an entry in Controlli,
                // which Memorizzazione runs before the values are read.
                return campo->text().isEmpty() || !n ? QVariant() : QVariant(n->Scalato(0));
            }};
}

CampoRegistro CampoElenco(QComboBox *campo, const QString &colonna)
{
    // Clearing selects the first entry, and -1 is used only for a list with no entries. A list
    // that should start blank therefore needs a blank first entry.
    return {colonna, [campo] { campo->setCurrentIndex(campo->count() > 0 ? 0 : -1); },
            [campo, colonna](IBQuery *riga) {
                // a value that the list does not hold leaves it empty
                const int i = campo->findText(riga->FieldByName(colonna).AsString(), Qt::MatchExactly);
                // With the entries "", "A" and "B", a stored "C" gives -1 from findText and so
                // selects index 0, the blank one.
                campo->setCurrentIndex(i >= 0 ? i : (campo->count() > 0 ? 0 : -1));
            },
            [campo]() -> QVariant { return TestoONull(campo->currentText()); }};
}

CampoRegistro CampoSpunta(QCheckBox *campo, const QString &colonna)
{
    // Only the exact text "1" ticks the box. Saving writes "1" or "0" and never null, so a row
    // edited and saved always leaves with one of the two.
    return {colonna, [campo] { campo->setChecked(false); },
            [campo, colonna](IBQuery *riga) { campo->setChecked(riga->FieldByName(colonna).AsString() == "1"); },
            [campo]() -> QVariant { return campo->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }};
}

CampoRegistro CampoDecimale(QLineEdit *campo, const QString &colonna)
{
    return {colonna, [campo] { campo->clear(); },
            [campo, colonna](IBQuery *riga) {
                const IBField &f = riga->FieldByName(colonna);
                // Null is shown as an empty field and an empty field is saved as null, so a
                // missing amount stays distinct from a zero.
                campo->setText(f.IsNull() ? QString() : TestoBreve(f.AsImporto()));
            },
            [campo]() -> QVariant {
                const auto n = Importo::DaTesto(campo->text().trimmed());
                return campo->text().isEmpty() || !n ? QVariant() : QVariant::fromValue(*n);
            }};
}

namespace {
// Turns a typed "." into the decimal comma.
class FiltroVirgola : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The test is on the text of the key, not on its code, so a point typed on the numeric
        // keypad is caught as well.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->text() == QStringLiteral(".")) {
            if (auto *campo = qobject_cast<QLineEdit *>(o); campo && !campo->isReadOnly()) {
                // insert() replaces the selected text as normal typing would. Returning true then
                // swallows the key, otherwise the point would follow the comma: 1, 2, point, 5
                // gives "12,5". Read-only fields let the event pass.
                campo->insert(QStringLiteral(","));
                return true;
            }
        }
        return false;
    }
};
} // namespace

// The filter is a child of the field and is destroyed with it, so nobody has to delete it.
void VirgolaDecimale(QLineEdit *campo) { campo->installEventFilter(new FiltroVirgola(campo)); }

// ---------------------------------------------------------------- construction

TFormRegistro::TFormRegistro(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &nome)
    : TFormCuravel(owner, rifDataModule)
{
    // salvaAspetto passes this name to the list when it stores the layout, so it should stay the
    // same from one run to the next.
    setObjectName(nome);
    resize(720, 520);

    IBDatabase *db = TabX()->IBDatabase1();
    // neither the list nor the writes touch the context's transactions: a
    // registry opened on its caller's context leaves the caller's lists as they are
    scritture_ = new TransazionePropria(this, db);
    // Concurrency is a snapshot: the transaction keeps seeing the data as they were when it began,
    // which is why Aggiorna begins it again. NoWait makes a row locked by someone else fail at
    // once instead of freezing the window.
    scritture_->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    queryAux1_ = new IBQuery(this, db, scritture_);
    // Reserved for the lookups of MassimoPiuUno and RigaPresente. They restart it to see the
    // latest commits, which could not be done on scritture_ without disturbing a write in
    // progress.
    transazione2_ = new TransazionePropria(this, db);
    transazione2_->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    queryAux2_ = new IBQuery(this, db, transazione2_);

    griglia_ = new TRVMGrid(this);
    lista_ = std::make_unique<ListaRegistro>(this, griglia_, db);
    griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // the list keeps four rows however many fields the window shows: the fields scroll first
    griglia_->setMinimumHeight(griglia_->horizontalHeader()->sizeHint().height() +
                               4 * griglia_->verticalHeader()->defaultSectionSize() + 2 * griglia_->frameWidth() +
                               griglia_->horizontalScrollBar()->sizeHint().height());

    auto *v = new QVBoxLayout(this);
    notebook_ = new QStackedWidget(this);
    notebook_->setObjectName(QStringLiteral("Notebook"));
    v->addWidget(notebook_, 1);

    // page 0: browse or edit frame above the grid
    paginaConsultazione_ = new QWidget(notebook_);
    auto *p0 = new QVBoxLayout(paginaConsultazione_);
    notebookEdit_ = new QStackedWidget(paginaConsultazione_);
    notebookEdit_->setObjectName(QStringLiteral("NotebookEdit"));
    p0->addWidget(notebookEdit_);
    // Only the place for the grid is made here. CambiaPagina puts griglia_ into this layout or
    // into the one of the search page.
    postoGrigliaConsultazione_ = new QVBoxLayout;
    p0->addLayout(postoGrigliaConsultazione_, 1);
    notebook_->addWidget(paginaConsultazione_);

    // Builds a frame and returns two layouts through the reference parameters: griglia takes
    // captions and fields inside the scrolling area, colonna takes what goes below it. The
    // scrolling area is always item 0 of colonna, and CampoPrincipale counts on that.
    auto frame = [](QWidget *parent, const QString &n, QGridLayout *&griglia, QVBoxLayout *&colonna) {
        auto *f = new QWidget(parent);
        f->setObjectName(n);
        colonna = new QVBoxLayout(f);
        griglia = new QGridLayout;
        griglia->setColumnStretch(1, 1);
        // many fields scroll rather than push the grid and the buttons off the screen
        colonna->addWidget(CampiScorrevoli(f, "Campi" + n, griglia), 1);
        return f;
    };
    QVBoxLayout *c0, *c1, *c2;
    frameConsultazione_ = frame(notebookEdit_, QStringLiteral("FrameConsultazione"), campiConsultazione_, c0);
    frameEditazione_ = frame(notebookEdit_, QStringLiteral("FrameEditazione"), campiEditazione_, c1);
    notebookEdit_->addWidget(frameConsultazione_);
    notebookEdit_->addWidget(frameEditazione_);

    // The key column is not known yet, so the column is left empty and Configura writes it into
    // campiRiga_.front(). This has to stay the first CampoRiga call.
    CampoRiga(frameConsultazione_, campiConsultazione_, QStringLiteral("&Codice"),
              QStringLiteral("EditCodiceConsultazione"), QString());
    // The key is shown but cannot be typed over: SettaggioInterfaccia fills it from the protocol,
    // and the UPDATE uses the key only in its WHERE.
    editCodiceEditazione_ = CampoSolaLettura(frameEditazione_, QStringLiteral("EditCodiceEditazione"));
    AggiungiRiga(campiEditazione_, Etichetta(frameEditazione_, QStringLiteral("LabelCodice"), QStringLiteral("Codice")),
                 editCodiceEditazione_);

    pulsantiConsultazione_ = new QHBoxLayout;
    buttonNuovo_ = Pulsante(frameConsultazione_, QStringLiteral("ButtonNuovo"), QStringLiteral("&Nuovo"));
    buttonEdit_ = Pulsante(frameConsultazione_, QStringLiteral("ButtonEdit"), QStringLiteral("Edit &X"));
    buttonElimina_ = Pulsante(frameConsultazione_, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    buttonRicerche_ = Pulsante(frameConsultazione_, QStringLiteral("ButtonRicerche"), QStringLiteral("&Ricerche"));
    buttonChiudi_ = Pulsante(frameConsultazione_, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    buttonAggiorna_ = Pulsante(frameConsultazione_, QStringLiteral("ButtonAggiorna"), QString());
    buttonAggiorna_->setIcon(IconaStile(this, QStyle::SP_BrowserReload));
    buttonAggiorna_->setToolTip(QStringLiteral("Aggiorna"));
    // Stays hidden unless Configura finds PulsanteAggiorna set.
    buttonAggiorna_->hide();
    for (QPushButton *b : {buttonNuovo_, buttonEdit_, buttonElimina_, buttonRicerche_, buttonChiudi_, buttonAggiorna_})
        pulsantiConsultazione_->addWidget(b);
    pulsantiConsultazione_->addStretch(1);
    c0->addLayout(pulsantiConsultazione_);

    auto *pe = new QHBoxLayout;
    buttonMemorizza_ = Pulsante(frameEditazione_, QStringLiteral("ButtonMemorizza"), QStringLiteral("&Memorizza"));
    buttonAnnulla_ = Pulsante(frameEditazione_, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    pe->addWidget(buttonMemorizza_);
    pe->addWidget(buttonAnnulla_);
    pe->addStretch(1);
    c1->addLayout(pe);

    // page 1: search frame above the grid
    paginaRicerche_ = new QWidget(notebook_);
    auto *p1 = new QVBoxLayout(paginaRicerche_);
    frameRicerche_ = frame(paginaRicerche_, QStringLiteral("FrameRicerche"), campiRicerche_, c2);
    p1->addWidget(frameRicerche_);
    postoGrigliaRicerche_ = new QVBoxLayout;
    p1->addLayout(postoGrigliaRicerche_, 1);
    notebook_->addWidget(paginaRicerche_);
    auto *pr = new QHBoxLayout;
    buttonAttivaSelez_ =
        Pulsante(frameRicerche_, QStringLiteral("ButtonAttivaSelez"), QStringLiteral("Attiva &Selez."));
    buttonAnnullaSelez_ =
        Pulsante(frameRicerche_, QStringLiteral("ButtonAnnullaSelez"), QStringLiteral("&Annulla Selez."));
    buttonRitorna_ = Pulsante(frameRicerche_, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    buttonChiudiRicerche_ = Pulsante(frameRicerche_, QStringLiteral("ButtonChiudiRicerche"), QStringLiteral("Ch&iudi"));
    for (QPushButton *b : {buttonAttivaSelez_, buttonAnnullaSelez_, buttonRitorna_, buttonChiudiRicerche_})
        pr->addWidget(b);
    pr->addStretch(1);
    c2->addLayout(pr);

    // the bar of the active search
    const BarraSelezione barra = CreaBarraSelezione(this, QStringLiteral("ButtonAnnullaSelezBarra"));
    panelSelezione_ = barra.pannello;
    editSelezione_ = barra.descrizione;
    // The bar sits below the notebook and not inside a page, so the active search can be seen from
    // both pages.
    v->addWidget(panelSelezione_);

    Collega(buttonNuovo_, &QPushButton::clicked, this, [this] { Nuovo(); });
    Collega(buttonEdit_, &QPushButton::clicked, this, [this] { EditX(); });
    Collega(buttonElimina_, &QPushButton::clicked, this, [this] { Elimina(); });
    Collega(buttonRicerche_, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(buttonChiudi_, &QPushButton::clicked, this, [this] {
        // A picker owes its caller a result, so it ends with mrCancel through chiudiConEsito,
        // while a plain registry goes through the ordinary close.
        if (modalitaRitorno_)
            chiudiConEsito(mrCancel);
        else
            close();
    });
    Collega(buttonAggiorna_, &QPushButton::clicked, this, [this] { Aggiorna(); });
    Collega(buttonMemorizza_, &QPushButton::clicked, this, [this] { Memorizzazione(); });
    Collega(buttonAnnulla_, &QPushButton::clicked, this, [this] { Annulla(); });
    Collega(buttonAttivaSelez_, &QPushButton::clicked, this, [this] { AttivaSelezione(); });
    Collega(buttonAnnullaSelez_, &QPushButton::clicked, this, [this] { AnnullaSelezione(); });
    Collega(barra.annulla, &QPushButton::clicked, this, [this] { AnnullaSelezione(); });
    Collega(buttonRitorna_, &QPushButton::clicked, this, [this] { Ritorna(); });
    Collega(buttonChiudiRicerche_, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });
    Collega(griglia_, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click chooses the row only in a picker and only on the search page. Elsewhere
        // it does nothing.
        if (modalitaRitorno_ && notebook_->currentIndex() == 1)
            Ritorna();
    });
}

TFormRegistro::~TFormRegistro()
{
    // the grid reads the query until it goes: the list lets it go while the
    // fields that follow its row are still there
    lista_->Lascia();
}

QPushButton *TFormRegistro::PulsanteRegistro(Tasto tasto) const
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a Tasto is added. The nullptr below is left for values outside the listed ones.
    switch (tasto) {
    case Tasto::Nuovo: return buttonNuovo_;
    case Tasto::Edit: return buttonEdit_;
    case Tasto::Elimina: return buttonElimina_;
    case Tasto::Ricerche: return buttonRicerche_;
    case Tasto::Chiudi: return buttonChiudi_;
    case Tasto::Aggiorna: return buttonAggiorna_;
    case Tasto::Memorizza: return buttonMemorizza_;
    case Tasto::Annulla: return buttonAnnulla_;
    case Tasto::AttivaSelez: return buttonAttivaSelez_;
    case Tasto::AnnullaSelez: return buttonAnnullaSelez_;
    case Tasto::Ritorna: return buttonRitorna_;
    case Tasto::ChiudiRicerche: return buttonChiudiRicerche_;
    }
    return nullptr;
}

bool TFormRegistro::FrameEditazioneAperto() const { return notebookEdit_->currentIndex() == 1; }

void TFormRegistro::AggiungiRiga(QGridLayout *griglia, QWidget *didascalia, QWidget *campo)
{
    // An empty QGridLayout already reports one row, so the first field lands on row 1 and row 0
    // stays empty. Later calls each add one row at the bottom.
    const int r = griglia->rowCount();
    griglia->addWidget(didascalia, r, 0);
    griglia->addWidget(campo, r, 1);
}

// Meant for the frames built by the constructor's lambda: the cast to QVBoxLayout and the fixed
// positions 0 and 1 hold only for them. A second call on the same frame would put its field above
// the first one.
void TFormRegistro::CampoPrincipale(QWidget *frame, QWidget *didascalia, QWidget *campo)
{
    auto *riga = new QHBoxLayout;
    riga->addWidget(didascalia, 0, Qt::AlignTop);
    riga->addWidget(campo, 1);
    // after the scrolling fields, above the frame's buttons, with more room than they have
    auto *colonna = static_cast<QVBoxLayout *>(frame->layout());
    // Spare height is shared 2 to 3 with the main field: of 500 spare pixels about 200 go to the
    // scrolling fields and 300 to the main one, size limits permitting.
    colonna->setStretch(0, 2);
    colonna->insertLayout(1, riga, 3);
}

void TFormRegistro::SpazioCampi(int parti)
{
    // Item 0 is the browse or edit frame and item 1 the place of the grid. The constructor gives
    // them 0 and 1, so the grid takes the spare height; with parti at 3 the fields get three
    // quarters of it.
    auto *pagina = static_cast<QVBoxLayout *>(paginaConsultazione_->layout());
    pagina->setStretch(0, parti);
    pagina->setStretch(1, 1);
}

QLineEdit *TFormRegistro::CampoRiga(QWidget *frame, QGridLayout *griglia, const QString &etichetta, const QString &nome,
                                    const QString &colonna)
{
    QLineEdit *e = CampoSolaLettura(frame, nome);
    // a field with no caption of its own continues the one above it
    if (etichetta.isEmpty())
        griglia->addWidget(e, griglia->rowCount(), 1);
    else
        AggiungiRiga(griglia, PulsanteDidascalia(frame, "Didascalia" + nome, etichetta, e), e);
    // Once registered, the field is refilled by MostraRigaCorrente from its column each time the
    // current row changes, without further code in the registry.
    campiRiga_.push_back({e, colonna});
    return e;
}

QLineEdit *TFormRegistro::CampoTestoEditazione(const QString &etichetta, const QString &nome, const QString &colonna,
                                               int massimo)
{
    QLineEdit *e = Campo(frameEditazione_, nome, massimo);
    AggiungiRiga(campiEditazione_, PulsanteDidascalia(frameEditazione_, "Didascalia" + nome, etichetta, e), e);
    // Stored in cfg_ directly, so calling this before Configura is fine: Configura takes these
    // entries out before it replaces cfg_.
    cfg_.Campi.push_back(CampoTesto(e, colonna));
    return e;
}

QLineEdit *TFormRegistro::CampoCriterio(const QString &etichetta, const QString &nome, int massimo)
{
    return criterio(etichetta, Campo(frameRicerche_, nome, massimo));
}

QLineEdit *TFormRegistro::CriterioData(const QString &etichetta, const QString &nome)
{
    return criterio(etichetta, CampoEditData(frameRicerche_, nome));
}

QLineEdit *TFormRegistro::criterio(const QString &etichetta, QLineEdit *e)
{
    // The caption takes its object name from the field, so the field must already have its own
    // name when it gets here.
    AggiungiRiga(campiRicerche_, PulsanteDidascalia(frameRicerche_, "Didascalia" + e->objectName(), etichetta, e), e);
    CriterioConInvio(e);
    return e;
}

void TFormRegistro::CriterioConInvio(QWidget *campo) { campo->installEventFilter(this); }

bool TFormRegistro::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        // Key_Return is the main Enter key and Key_Enter the one on the keypad, so both must be
        // tested.
        const int k = static_cast<QKeyEvent *>(e)->key();
        auto *w = qobject_cast<QWidget *>(o);
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && w && frameRicerche_->isAncestorOf(w)) {
            // The key does not come through a connected button, so the command is run through
            // EseguiComando. Returning true stops the field and the window from acting on the same
            // key.
            EseguiComando(this, [this] { AttivaSelezione(); });
            return true;
        }
    }
    return TFormCuravel::eventFilter(o, e);
}

// ---------------------------------------------------------------- set-up

void TFormRegistro::Configura(ConfigurazioneRegistro configurazione)
{
    // the fields the registry added through the helpers stay in front
    std::vector<CampoRegistro> campi = std::move(cfg_.Campi);
    for (CampoRegistro &c : configurazione.Campi)
        campi.push_back(std::move(c));
    // This assignment replaces the whole configuration and would lose the fields added earlier,
    // hence the move out before it and back after it. The merged order is also the order of the
    // columns in the UPDATE.
    cfg_ = std::move(configurazione);
    cfg_.Campi = std::move(campi);
    campiRiga_.front().colonna = cfg_.ColonnaChiave;

    // With a separate archive the list, both transactions and both queries leave the database
    // given by the constructor. This must come before the protocol is set up, because that takes
    // its database and transaction from queryAux1_.
    if (cfg_.Archivio) {
        lista_->SuArchivio(cfg_.Archivio, TabX()->IBDatabase1());
        for (TransazionePropria *tr : {scritture_, transazione2_})
            tr->SetDefaultDatabase(cfg_.Archivio);
        queryAux1_->SetDatabase(cfg_.Archivio);
        queryAux1_->SetTransaction(scritture_);
        queryAux2_->SetDatabase(cfg_.Archivio);
    }
    ConfigurazioneEditazione protocollo;
    protocollo.Finestra = this;
    protocollo.Tabella.Database = queryAux1_->Database();
    // The protocol and the saves share one transaction, which lets scriviRiga commit a recreated
    // key row together with the UPDATE.
    protocollo.Tabella.Transazione = queryAux1_->Transaction();
    protocollo.Tabella.Tabella = cfg_.Tabella;
    protocollo.Tabella.ColonnaChiave = cfg_.ColonnaChiave;
    protocollo.Tabella.ValoriRigaChiave = cfg_.ValoriRigaChiave;
    protocollo.Tabella.ParametriRigaChiave = cfg_.ParametriRigaChiave;
    protocollo.Tabella.CancellazioneCollegata = cfg_.CancellazioneCollegata;
    protocollo.ErroreInserimento = cfg_.ErroreInserimento;
    protocollo.Lock = cfg_.Lock;
    // refreshed, the list shows the row as committed now, and the edit's save
    // begins from there
    protocollo.Rileggi = [this](const QString &codice) {
        Aggiorna();
        return Localizza(cfg_.ColonnaChiave, codice);
    };
    protocollo_.Configura(std::move(protocollo));
    ImpostaTitolo(cfg_.Titolo);
    buttonAggiorna_->setVisible(cfg_.PulsanteAggiorna);
    buttonRicerche_->setVisible(!cfg_.SenzaRicerche);
    // The archive may be out of reach at this point. The lookup transaction is started only on a
    // live connection, so the window can still open.
    if (transazione2_->DefaultDatabase()->Connected())
        transazione2_->Assicura();

    TDataModuleCuravelF *dm = DataModule();
    // The first letter stays as it is and the rest is lowered: a table "ARTICOLI" gives
    // "GridArticoli".
    griglia_->setObjectName(QStringLiteral("Grid") + cfg_.Tabella.left(1) + cfg_.Tabella.mid(1).toLower());
    ListaRegistro::Impostazioni lista;
    lista.Tabella = cfg_.Tabella;
    lista.Situazione = cfg_.SituazioneGriglia;
    lista.CodiceProgetto = dm->CodiceProgetto;
    // The statement is built inside the callback and not once for all, so it follows
    // selezioneAttiva_ and the criteria as they are when the list asks for it.
    lista.Prepara = [this](IBQuery &q) {
        editSelezione_->clear();
        // curavel-aree: sql (the registry form's statements on its configured table)
        QStringList sql = {
            QStringLiteral("SELECT * FROM %1 WHERE (%2 IS NOT NULL)").arg(cfg_.Tabella, cfg_.ColonnaChiave)};
        // The criteria receive a statement whose WHERE is already open, so each of them can be
        // appended as a further AND condition. They also fill the summary shown in the selection
        // bar.
        if (selezioneAttiva_ && cfg_.CriteriRicerca) {
            QString sommario;
            cfg_.CriteriRicerca(sql, sommario);
            editSelezione_->setText(sommario);
        }
        q.SQL = sql;
    };
    lista.MostraRiga = [this] { MostraRigaCorrente(); };
    lista_->Configura(TabX(), std::move(lista));
    griglia_->AfterOpen = [this] { DopoApertura(); };
    // The connection belongs to the grid's present selection model. Giving the view another model
    // would create a new selection model and this link would be lost.
    Collega(griglia_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { MostraRigaCorrente(); });
    // Qt clears the current row on a model reset without emitting currentChanged, so reopening the
    // list needs its own connection to refresh the fields.
    Collega(griglia_->Modello(), &QAbstractItemModel::modelReset, this, [this] { MostraRigaCorrente(); });

    ApriLista();
    // Set before CambiaPagina, which decides from this index whether the browse or the edit
    // buttons are enabled.
    notebookEdit_->setCurrentIndex(0);
    CambiaPagina(0);
    SettaggioInterfaccia(StatoEdit::Consultazione);
    // Window positions are kept in IBDatabase1, as chiudiConEsito shows. With a separate archive
    // the list's transaction belongs to another database and cannot be lent for reading them.
    CaricaPosizione(cfg_.Archivio ? nullptr : lista_->Transazione());
}

// ---------------------------------------------------------------- list

// an optional archive that could not be reached: the window opens on an empty list
void TFormRegistro::ApriLista() { lista_->Apri(); }

bool TFormRegistro::ListaVuota() const { return lista_->Vuota(); }

QString TFormRegistro::CodiceRiga() const { return lista_->Valore(cfg_.ColonnaChiave); }

bool TFormRegistro::Localizza(const QString &colonna, const QVariant &valore)
{
    return lista_->Localizza(colonna, valore);
}

void TFormRegistro::MostraRigaCorrente()
{
    for (const CampoDiRiga &c : campiRiga_)
        c.campo->setText(lista_->Valore(c.colonna));
}

// ---------------------------------------------------------------- pages and states

void TFormRegistro::CambiaPagina(int pagina)
{
    // All the buttons go off first and only those of the page and frame in view come back on, so
    // the result does not depend on the previous state. Enabling done elsewhere is lost at the
    // next call.
    for (QPushButton *b :
         {buttonNuovo_, buttonEdit_, buttonElimina_, buttonRicerche_, buttonChiudi_, buttonAggiorna_, buttonMemorizza_,
          buttonAnnulla_, buttonAttivaSelez_, buttonAnnullaSelez_, buttonRitorna_, buttonChiudiRicerche_})
        b->setEnabled(false);
    notebook_->setCurrentIndex(pagina);
    if (pagina == 0) {
        // Adding the grid to this layout reparents it and takes it out of the other page, so both
        // pages show the same list.
        postoGrigliaConsultazione_->addWidget(griglia_);
        const bool consultazione = notebookEdit_->currentIndex() == 0;
        for (QPushButton *b :
             {buttonNuovo_, buttonEdit_, buttonElimina_, buttonRicerche_, buttonChiudi_, buttonAggiorna_})
            b->setEnabled(consultazione);
        // While the edit frame is open only save and cancel are enabled here, so a started edit
        // has to end through one of them before another of these commands can run.
        buttonMemorizza_->setEnabled(!consultazione);
        buttonAnnulla_->setEnabled(!consultazione);
    } else {
        postoGrigliaRicerche_->addWidget(griglia_);
        for (QPushButton *b : {buttonAttivaSelez_, buttonAnnullaSelez_, buttonRitorna_, buttonChiudiRicerche_})
            b->setEnabled(true);
    }
    // Called last, so that a registry can change the button states set above.
    DopoCambioPagina(pagina);
}

void TFormRegistro::SettaggioInterfaccia(StatoEdit stato)
{
    // The protocol gets the state first, and the widgets follow. The steps below depend on their
    // order: fields filled, then the frame switched, then the buttons set by CambiaPagina.
    protocollo_.ImpostaStato(stato);
    if (stato == StatoEdit::Consultazione) {
        notebookEdit_->setCurrentIndex(0);
        griglia_->setEnabled(true);
    } else {
        editCodiceEditazione_->setText(protocollo_.Codice());
        // A new row starts from cleared fields, while an edit reads the current row of the list.
        // The list must therefore already stand on the row being edited.
        for (const CampoRegistro &c : cfg_.Campi)
            if (stato == StatoEdit::Inserimento)
                c.Svuota();
            else
                c.Mostra(lista_->Query());
        // Runs after the fields are filled and before the frame is shown, so a registry can adjust
        // the values without the user seeing them change.
        DopoSettaggio(stato);
        // Disabled so that the user cannot move to another row while this one is being edited.
        griglia_->setEnabled(false);
        notebookEdit_->setCurrentIndex(1);
    }
    CambiaPagina(notebook_->currentIndex());
    griglia_->viewport()->update();
}

// ---------------------------------------------------------------- writes

void TFormRegistro::esegui(IBQuery *q, const QString &sql, const QString &codice)
{
    // The statement must contain the parameter :CHIAVE. Nothing is committed here: the caller
    // holds the GuardiaScrittura and confirms it.
    q->Close();
    q->SQL = {sql};
    q->SetParam(QStringLiteral("CHIAVE"), codice);
    q->ExecSQL();
}

// Writes the fields of the row in one transaction and returns the outcome instead of showing it,
// leaving messages and state changes to Memorizzazione. Only an unreachable server leaves as an
// exception. When ricrea is set, the key row is written first, so that the UPDATE finds a row to
// change.
TFormRegistro::EsitoScrittura TFormRegistro::scriviRiga(const QString &codice, bool ricrea)
{
    IBTransaction *tr = queryAux1_->Transaction();
    // the recreated key row and the update are committed together
    std::optional<GuardiaScrittura> g;
    try {
        g.emplace(tr);
        if (ricrea)
            ScriviRigaChiave(protocollo_.Configurazione().Tabella, codice);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // told by the save as its failure; a failed statement is in "Errore.sql"
        return EsitoScrittura::Fallita;
    }
    QStringList assegnazioni;
    // The columns NOME and CAP give "NOME=:V0" and "CAP=:V1", and the loop below binds the values
    // by the same indexes. AssegnazioniFisse are added as they stand. At least one assignment is
    // needed, since an empty SET is not valid SQL.
    for (size_t i = 0; i < cfg_.Campi.size(); ++i)
        assegnazioni << QStringLiteral("%1=:V%2").arg(cfg_.Campi[i].Colonna).arg(i);
    assegnazioni << cfg_.AssegnazioniFisse;
    queryAux1_->Close();
    // curavel-aree: nome (the registry form's configured table)
    // curavel-aree: sql (the registry form's statements on its configured table)
    queryAux1_->SQL = {QStringLiteral("UPDATE %1 SET").arg(cfg_.Tabella), assegnazioni.join(QStringLiteral(",\r\n")),
                       QStringLiteral("WHERE %1=:CHIAVE").arg(cfg_.ColonnaChiave)};
    try {
        for (size_t i = 0; i < cfg_.Campi.size(); ++i)
            queryAux1_->SetParam(QStringLiteral("V%1").arg(i), cfg_.Campi[i].Valore());
        queryAux1_->SetParam(QStringLiteral("CHIAVE"), codice);
        tr->Assicura();
        // The linked write gets its own query on the same transaction, so it is committed or
        // undone with the UPDATE. Returning false gives up both.
        if (cfg_.ScritturaCollegata) {
            IBQuery collegata(nullptr, queryAux1_->Database(), tr);
            if (!cfg_.ScritturaCollegata(&collegata)) {
                g->Annulla();
                return EsitoScrittura::Rinunciata;
            }
        }
        queryAux1_->ExecSQL();
        // a row that is no longer there is no save
        if (queryAux1_->RowsAffected() == 0) {
            // This also undoes what ScritturaCollegata has just written, which would otherwise
            // stay behind for a row that no longer exists.
            g->Annulla();
            return EsitoScrittura::Sparita;
        }
        g->Conferma();
        return EsitoScrittura::Scritta;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // The guard is ended before anything else, so the existence check below does not run
        // inside the failed write. That check comes before the conflict test because a deleted row
        // also reports a conflict and would be taken for a changed one.
        g.reset();
        // a row deleted by another user since this snapshot began fails as a conflict
        if (cfg_.Esiste && !cfg_.Esiste(codice))
            return EsitoScrittura::Sparita;
        // changed by another operator since the edit's snapshot began
        if (e.ConflittoLock() && protocollo_.Stato() == StatoEdit::Editazione)
            return EsitoScrittura::Conflitto;
        // A lock conflict met while inserting ends here too, because Conflitto is reported only in
        // the Editazione state.
        return EsitoScrittura::Fallita;
    }
}

// ---------------------------------------------------------------- commands

void TFormRegistro::Nuovo()
{
    // The old code is dropped first, so a request abandoned halfway does not leave the protocol
    // holding the code of an earlier row.
    protocollo_.ImpostaCodice(QString());
    QString codice;
    // The code comes from the first source configured: CalcolaCodice, then ChiediCodice, then the
    // prompt below. The checks on length and duplicates belong to the prompt alone, so the other
    // two must deliver a code ready for use.
    if (cfg_.CalcolaCodice) {
        codice = cfg_.CalcolaCodice();
        // An empty code means that none could be calculated. MassimoPiuUno returns one after it
        // has shown its error, so nothing more is said here.
        if (codice.isEmpty())
            return;
    } else if (cfg_.ChiediCodice) {
        if (!cfg_.ChiediCodice(codice))
            return;
    } else {
        if (cfg_.PropostaCodice)
            codice = cfg_.PropostaCodice();
        if (!InputQuery(cfg_.TitoloNuovo, cfg_.PromptNuovo, codice, this))
            return;
        // Converted before the checks, so that length and existence are tested on the text that
        // will be used as the key.
        if (cfg_.CodiceConAcuto)
            codice = ApostrofoInAcuto(codice);
        if (codice.isEmpty()) {
            Avviso(QStringLiteral("Specificare un codice"), this);
            return;
        }
        if (codice.size() > cfg_.LunghezzaCodice) {
            Avviso(cfg_.AvvisoLunghezza, this);
            return;
        }
        if (cfg_.Esiste && cfg_.Esiste(codice)) {
            if (cfg_.MostraCodiceInUso) {
                // The row may have been added by another user after the list was opened, so the
                // list is refreshed before it is searched. With a search active, a row outside its
                // criteria still will not be found.
                Aggiorna();
                Localizza(cfg_.ColonnaChiave, codice);
            }
            Avviso(cfg_.AvvisoCodiceInUso, this);
            return;
        }
        if (cfg_.CodiceOccupato && cfg_.CodiceOccupato(codice)) {
            Avviso(cfg_.AvvisoCodiceInUso, this);
            return;
        }
    }
    if (!protocollo_.Nuovo(codice))
        return;
    // the list is not reopened: the bare key row never shows in it
    SettaggioInterfaccia(StatoEdit::Inserimento);
}

void TFormRegistro::EditX()
{
    if (ListaVuota()) {
        MessageDlg(MessaggiEditazione::PremereNuovo, TipoMsg::Information, mbOK, this);
        return;
    }
    const QString codice = CodiceRiga();
    protocollo_.ImpostaCodice(codice);
    if (!cfg_.AvvisoEditSparito.isEmpty() && cfg_.Esiste && !cfg_.Esiste(codice)) {
        Avviso(cfg_.AvvisoEditSparito, this);
        return;
    }
    // The protocol can refresh the list through Rileggi, so the fields are filled only afterwards,
    // by SettaggioInterfaccia. A refusal leaves the window browsing.
    if (!protocollo_.Edita(codice))
        return;
    SettaggioInterfaccia(StatoEdit::Editazione);
}

// Returns true only when the row has been written and the window is back to browsing. On false the
// edit may still be open, with its fields as typed or reloaded, or it may have been ended,
// depending on the outcome.
bool TFormRegistro::Memorizzazione()
{
    // released before the checks: a refused save goes on without the lock
    protocollo_.RilasciaBlocco();
    // The first check that fails stops the save. No message is given here, so each check has to
    // tell the user its own reason.
    for (const ControlloRegistro &c : cfg_.Controlli)
        if (!c())
            return false;
    const QString codice = protocollo_.Codice();
    // a new row whose key row went with a failed save gets it back with the UPDATE, in one commit
    const EsitoScrittura esito = scriviRiga(codice, protocollo_.RicreaRigaChiave());
    // While editing, a vanished row leaves nothing to save to, so the edit ends. While inserting,
    // the same outcome goes on to the general failure branch, where the row can still be written
    // again.
    if (esito == EsitoScrittura::Sparita && protocollo_.Stato() == StatoEdit::Editazione) {
        MostraEsito(protocollo_.RigaSparita(), this);
        SettaggioInterfaccia(StatoEdit::Consultazione);
        // the list's snapshot still holds the row
        Aggiorna();
        return false;
    }
    // The linked write declined the save, so the edit stays open with what was typed.
    if (esito == EsitoScrittura::Rinunciata)
        return false;
    if (esito == EsitoScrittura::Conflitto) {
        MostraEsito(protocollo_.Conflitto(), this);
        // The protocol decides whether the edit goes on. If it does, this call reloads the fields
        // from the refreshed list row, and the values typed before are replaced.
        SettaggioInterfaccia(protocollo_.Stato());
        if (!protocollo_.InCorso())
            FineEditazione();
        return false;
    }
    if (esito != EsitoScrittura::Scritta) {
        const bool sparita = esito == EsitoScrittura::Sparita;
        // The frame is not reset after a failure, so the typed values are still there for another
        // attempt.
        protocollo_.Fallito(sparita);
        // deleted by another workstation: a fresh snapshot lets the next save write it again
        if (sparita && protocollo_.Stato() == StatoEdit::Inserimento)
            Aggiorna();
        return false;
    }
    protocollo_.Memorizzato();
    // The list has to be reopened before the row is looked for, since a new row is not in it yet.
    ApriLista();
    Localizza(cfg_.ColonnaChiave, codice);
    SettaggioInterfaccia(StatoEdit::Consultazione);
    FineEditazione();
    return true;
}

void TFormRegistro::Annulla()
{
    // The protocol cancels first, while it still knows whether a new row or an edit is open.
    // SettaggioInterfaccia then overwrites that state.
    protocollo_.Annulla();
    SettaggioInterfaccia(StatoEdit::Consultazione);
    FineEditazione();
}

void TFormRegistro::Elimina()
{
    if (ListaVuota()) {
        Avviso(MessaggiEditazione::TabellaVuota, this);
        return;
    }
    const QString codice = CodiceRiga();
    protocollo_.ImpostaCodice(codice);
    if (cfg_.Esiste && !cfg_.Esiste(codice)) {
        Avviso(MessaggiEditazione::GiaCancellato, this);
        return;
    }
    // Run before the question, so the user is not asked to confirm a deletion that cannot take
    // place.
    for (const auto &c : cfg_.ControlliEliminazione)
        if (!c(codice))
            return;
    {
        // only to learn that nobody is editing the row
        auto lock = cfg_.Lock;
        // The inner block ends the trial lock before the question appears, so other users are not
        // held up while the answer is awaited.
        const BloccoRiga prova = BloccoRiga::Prendi([lock, codice](bool b) { return lock(codice, b); });
        if (!prova)
            return;
    }
    if (!Conferma(MessaggiEditazione::DomandaEliminazione, this))
        return;
    // asked again: another workstation may have linked the row while the question was shown
    for (const auto &c : cfg_.ControlliEliminazione)
        if (!c(codice))
            return;
    // The key of the row to go to must be read now, while the list still stands on the row being
    // deleted.
    const QVariant seguente = lista_->ChiaveSeguente(cfg_.ColonnaChiave);
    IBTransaction *tr = queryAux1_->Transaction();
    try {
        GuardiaScrittura g(tr);
        // Linked rows go first, so that they do not refer to a row already deleted, and in the
        // same commit. The query is free to be reused afterwards, since esegui closes it before
        // setting its own statement.
        if (cfg_.CancellazioneCollegata)
            cfg_.CancellazioneCollegata(queryAux1_, codice);
        // curavel-aree: nome (the registry form's configured table)
        // curavel-aree: sql (the registry form's statements on its configured table)
        esegui(queryAux1_, QStringLiteral("DELETE FROM %1 WHERE %2=:CHIAVE").arg(cfg_.Tabella, cfg_.ColonnaChiave),
               codice);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(MessaggiEditazione::ErroreEliminazione, this);
        return;
    }
    ApriLista();
    Localizza(cfg_.ColonnaChiave, seguente);
}

// Only the page changes. The list is not filtered until AttivaSelezione runs.
void TFormRegistro::Ricerche() { CambiaPagina(1); }

void TFormRegistro::TitoliColonne(std::initializer_list<ColonnaRegistro> colonne)
{
    TModelloQuery *m = griglia_->Modello();
    for (const ColonnaRegistro &x : colonne) {
        const int c = m->ColonnaPerNome(QString::fromLatin1(x.campo));
        // A column that the query does not return is skipped, so one set of titles can serve
        // tables that lack some of them. A width of 0 leaves the column as it is.
        if (c < 0)
            continue;
        m->ImpostaTitolo(c, QString::fromUtf8(x.titolo));
        if (x.larghezza > 0)
            griglia_->setColumnWidth(c, x.larghezza);
    }
}

QString TFormRegistro::MassimoPiuUno()
{
    try {
        // Restarted to include the codes committed by other users since the last lookup. The
        // number is not reserved, so two workstations asking together can get the same one.
        RiavviaTransazione(transazione2_);
        IBQuery q(nullptr, TabX()->IBDatabase1(), transazione2_);
        // curavel-aree: sql (the registry form's statements on its configured table)
        q.SQL = {QStringLiteral("SELECT MAX(%1) AS MAX_COD FROM %2").arg(cfg_.ColonnaChiave, cfg_.Tabella)};
        q.Open();
        // On an empty table MAX is null and the first code is "1"; with a highest code of 41 the
        // result is "42". The key must therefore hold whole numbers.
        return q.Fields(0).IsNull() ? QStringLiteral("1") : QString::number(q.Fields(0).AsInt64() + 1);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(cfg_.ErroreInserimento, this);
        return {};
    }
}

bool TFormRegistro::RigaPresente(const QString &codice)
{
    try {
        // The old snapshot could miss a row just added or still show one just deleted, so the
        // lookup begins from a new one.
        RiavviaTransazione(transazione2_);
        queryAux2_->Close();
        // curavel-aree: sql (the registry form's statements on its configured table)
        queryAux2_->SQL = {QStringLiteral("SELECT * FROM %1").arg(cfg_.Tabella),
                           QStringLiteral("WHERE %1=:CHIAVE").arg(cfg_.ColonnaChiave)};
        queryAux2_->SetParam(QStringLiteral("CHIAVE"), codice);
        queryAux2_->Open();
        const bool presente = !queryAux2_->Eof();
        queryAux2_->Close();
        return presente;
    } catch (const IBError &e) {
        // a save then meets the key itself, and tells its own failure
        qWarning().noquote() << "Registro" << cfg_.Tabella << ": presenza del codice" << codice
                             << "non verificata:" << e.Messaggio();
        // False therefore means absent or not verified, and callers must not take it as proof that
        // the code is free.
        return false;
    }
}

void TFormRegistro::AttivaSelezione()
{
    // Set before ApriLista, because the list's Prepara callback reads it to decide whether the
    // criteria apply.
    selezioneAttiva_ = true;
    panelSelezione_->show();
    ApriLista();
}

void TFormRegistro::AnnullaSelezione()
{
    // Read before the list is reopened, so that the user stays on the same row once the wider list
    // is back. It is empty when the search had found nothing, and then no row is looked for.
    const QString codice = CodiceRiga();
    if (cfg_.AnnullaCriteri)
        cfg_.AnnullaCriteri();
    selezioneAttiva_ = false;
    panelSelezione_->hide();
    ApriLista();
    if (!codice.isEmpty())
        Localizza(cfg_.ColonnaChiave, codice);
}

void TFormRegistro::Ritorna()
{
    // Refused in both modes: a picker would have no row to hand back, and a registry would return
    // to an empty page.
    if (ListaVuota()) {
        Avviso(QStringLiteral("Nessun record trovato"), this);
        return;
    }
    if (modalitaRitorno_) {
        chiudiConEsito(mrOk);
        return;
    }
    // The search stays active on the browse page, unlike in ChiudiRicerche, which cancels it
    // first.
    CambiaPagina(0);
}

void TFormRegistro::ChiudiRicerche()
{
    if (modalitaRitorno_) {
        chiudiConEsito(mrCancel);
        return;
    }
    AnnullaSelezione();
    CambiaPagina(0);
}

void TFormRegistro::Aggiorna()
{
    // The key is taken before the grid is closed, because afterwards there is no current row to
    // read it from. The write transaction is then left alone if a write is under way, since
    // restarting it would end that write.
    const QString codice = CodiceRiga();
    griglia_->Chiudi();
    // the window's own writes begun again, so that a save meets what other
    // users committed as its starting point, not as a conflict; the list
    // reads what is committed at each opening
    if (!scritture_->InScrittura() && scritture_->DefaultDatabase()->Connected())
        RiavviaTransazione(scritture_);
    ApriLista();
    if (!codice.isEmpty())
        Localizza(cfg_.ColonnaChiave, codice);
}

// ---------------------------------------------------------------- closing

void TFormRegistro::salvaAspetto() { lista_->SalvaAspetto(objectName()); }

bool TFormRegistro::AbbandonaModifiche() { return protocollo_.Abbandona(); }

bool TFormRegistro::PuoChiudere()
{
    // The protocol can refuse while an edit is open. The layout is stored only once closing is
    // certain.
    if (!MostraEsito(protocollo_.PuoChiudere(), this))
        return false;
    salvaAspetto();
    return true;
}

void TFormRegistro::chiudiConEsito(int esito)
{
    // a picker ends without a close event: layout and position are stored here
    salvaAspetto();
    if (cfg_.SituazioneForm > 0 && TabX()->IBDatabase1()->Connected()) {
        // Storing the position is a convenience, so its failure is caught and the picker still
        // returns its result.
        try {
            SalvaPosizioneForm(this, TabX()->GetNumUser(), cfg_.SituazioneForm, DataModule()->CodiceProgetto,
                               TabX()->IBDatabase1());
        } catch (const IBError &e) {
            // a lost server is said once, by the command that met it
            if (!e.ServerNonRaggiungibile())
                qWarning().noquote() << "Posizione della finestra" << objectName() << "non salvata:" << e.Messaggio();
        }
    }
    // Kept last, since it ends the dialog and hands the result to the caller.
    done(esito);
}

} // namespace curavel
