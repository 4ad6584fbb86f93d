/*
 * Turns the criteria typed by the operator into conditions for the document query, and shows
 * beside them the row on which the grid stands. A typed professional or service code, or a newly
 * shown row, clears the decoded texts and starts timers; when these fire, the names and
 * descriptions are read through one query, QueryAux1, in the Letture transaction. The kind decides
 * which tables are searched and whether the professional can be chosen, so TipoDocumento, and
 * CodiceProfessionista for TipoFatturaProf, must be set before Inizializza. The source query must
 * be in place before a grid is linked. The selection itself is run by whoever listens to
 * ButtonAttivaSel, which Enter in a criterion also clicks.
 */
#include "documents/FrameFattureRicerche.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "document_data/TipiDocumento.h"
#include "documents/DecodificheDocumento.h"
#include "documents/FrameFattureSegui.h"
#include "documents/OperazioniTestata.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// the width of CLIENTI.RAGSOC: a longer name finds nothing
constexpr int LunghezzaRagSoc = 64;

// The field takes the window's background as its base colour, so that it looks like shown data and
// not like a place to type.
QLineEdit *campoDati(QWidget *p, const QString &nome)
{
    QLineEdit *e = CampoSolaLettura(p, nome);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    CorniceMemorizzata(e);
    return e;
}

} // namespace

// The data module reference is followed already in the initializer list and the form's database
// right after, so both objects must exist when the frame is built. The references are kept as
// pointers to pointers, and the methods follow them again at each use.
TFrameFattureRicerche::TFrameFattureRicerche(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : QFrame(parent), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX)
{
    setObjectName(QStringLiteral("FrameFattureRicerche"));
    TTabXForm *t = *RifTabX;
    // One transaction serves the decodings of both halves, the criteria's and the current
    // document's.
    Letture = TransazioneLista(this, t->IBDatabase1());
    QueryAux1 = new IBQuery(this, t->IBDatabase1(), Letture);
    QueryAux1->setObjectName(QStringLiteral("QueryAux1"));

    // ---- criteria
    EditDataDocumento = new TEditData(this);
    EditDataDocumento->setObjectName(QStringLiteral("EditDataDocumento"));
    EditDataDocumento->setMaxLength(10);
    EditNDocumento = Campo(this, QStringLiteral("EditNDocumento"), 12);
    EditCodiceCliente = Campo(this, QStringLiteral("EditCodiceCliente"), 10);
    MemoRagSocC = new QPlainTextEdit(this);
    MemoRagSocC->setObjectName(QStringLiteral("MemoRagSocC"));
    // Tab moves to the next criterion; otherwise the memo would take it as a typed character.
    MemoRagSocC->setTabChangesFocus(true);
    MemoRagSocC->setMaximumHeight(48);
    EditCodiceProfessionista = Campo(this, QStringLiteral("EditCodiceProfessionista"), 10);
    EditCodicePrestazione = Campo(this, QStringLiteral("EditCodicePrestazione"), 10);
    StaticRagSocP = campoDati(this, QStringLiteral("StaticRagSocP"));
    StaticDescrPrestaz1 = campoDati(this, QStringLiteral("StaticDescrPrestaz1"));
    ButtonDataDocumento = PulsanteDidascalia(this, QStringLiteral("ButtonDataDocumento"),
                                             QStringLiteral("&1. Data / Num."), EditDataDocumento);
    ButtonCodiceCliente =
        PulsanteDidascalia(this, QStringLiteral("ButtonCodiceCliente"), QStringLiteral("&2. Cod. Cliente"));
    ButtonCodiceProfessionista =
        PulsanteDidascalia(this, QStringLiteral("ButtonCodiceProfessionista"), QStringLiteral("&3. Cod. Profess."));
    ButtonCodicePrestazione =
        PulsanteDidascalia(this, QStringLiteral("ButtonCodicePrestazione"), QStringLiteral("&4. Cod. Prestaz."));

    // ---- the current document
    EditDataDocumento2 = new TDBEditData(this);
    EditDataDocumento2->setObjectName(QStringLiteral("EditDataDocumento2"));
    EditDataDocumento2->DataField = QStringLiteral("DATAFATTURA");
    EditDataDocumento2->setReadOnly(true);
    EditNDocumento2 = campoDati(this, QStringLiteral("EditNDocumento2"));
    EditCodiceCliente2 = campoDati(this, QStringLiteral("EditCodiceCliente2"));
    EditCodiceProfessionista2 = campoDati(this, QStringLiteral("EditCodiceProfessionista2"));
    EditCodicePrestazione2 = campoDati(this, QStringLiteral("EditCodicePrestazione2"));
    StaticRagSocC2 = campoDati(this, QStringLiteral("StaticRagSocC2"));
    StaticRagSocP2 = campoDati(this, QStringLiteral("StaticRagSocP2"));
    StaticDescrPrestaz1_2 = campoDati(this, QStringLiteral("StaticDescrPrestaz1_2"));

    // ---- buttons
    PanelPulsantiC = new QFrame(this);
    PanelPulsantiC->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto *vp = new QVBoxLayout(PanelPulsantiC);
    ButtonAttivaSel = Pulsante(PanelPulsantiC, QStringLiteral("ButtonAttivaSel"), QStringLiteral("Attiva &Selez."));
    ButtonAnnullaSel = Pulsante(PanelPulsantiC, QStringLiteral("ButtonAnnullaSel"), QStringLiteral("&Annulla Selez."));
    ButtonRitorna = Pulsante(PanelPulsantiC, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonChiudi = Pulsante(PanelPulsantiC, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    for (QPushButton *b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        vp->addWidget(b);
    vp->addStretch();

    // ---- layout
    auto *g = new QGridLayout;
    int r = 0;
    // Puts the caption in column 0 and the fields side by side in column 1, then moves r to the
    // next row. A null caption leaves column 0 empty, which sets the fields under those of the row
    // above.
    auto riga = [&](QWidget *didasc, std::initializer_list<QWidget *> w) {
        if (didasc)
            g->addWidget(didasc, r, 0);
        auto *h = new QHBoxLayout;
        for (QWidget *x : w)
            h->addWidget(x);
        g->addLayout(h, r++, 1);
    };
    riga(ButtonDataDocumento, {EditDataDocumento, EditNDocumento});
    riga(ButtonCodiceCliente, {EditCodiceCliente});
    riga(nullptr, {MemoRagSocC});
    riga(ButtonCodiceProfessionista, {EditCodiceProfessionista, StaticRagSocP});
    riga(ButtonCodicePrestazione, {EditCodicePrestazione, StaticDescrPrestaz1});
    riga(static_cast<QWidget *>(
             Etichetta(this, QStringLiteral("LabelDocumentoCorrente"), QStringLiteral("Documento corrente"))),
         {EditDataDocumento2, EditNDocumento2});
    riga(nullptr, {EditCodiceCliente2, StaticRagSocC2});
    riga(nullptr, {EditCodiceProfessionista2, StaticRagSocP2});
    riga(nullptr, {EditCodicePrestazione2, StaticDescrPrestaz1_2});
    // After nine calls of riga, on rows 0 to 8, r is 9: a row with nothing in it. Giving it the
    // stretch keeps the filled rows together at the top when the frame grows.
    g->setRowStretch(r, 1);
    auto *h = new QHBoxLayout(this);
    h->addLayout(g, 1);
    h->addWidget(PanelPulsantiC);

    // ---- Enter in a criterion runs the selection
    for (QWidget *w : std::initializer_list<QWidget *>{EditDataDocumento, EditNDocumento, EditCodiceCliente,
                                                       MemoRagSocC, EditCodiceProfessionista, EditCodicePrestazione})
        w->installEventFilter(this);
    // the name is one line of at most the column's width, however it was typed or pasted
    Collega(MemoRagSocC, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = MemoRagSocC->toPlainText();
        QString u = SostituisciACapo(t).left(LunghezzaRagSoc);
        // The text is written back only when it changed, so that ordinary typing in the middle of
        // the name does not throw the cursor to the end. A single line of 70 characters is cut to
        // its first 64; one of 64 or fewer is left alone.
        if (u != t) {
            // Without the blocker setPlainText would emit textChanged and enter this same function
            // again. It also puts the cursor at the start, hence the move to the end after it.
            const QSignalBlocker b(MemoRagSocC);
            MemoRagSocC->setPlainText(u);
            MemoRagSocC->moveCursor(QTextCursor::End);
        }
    });

    // ---- look-ups and decodings
    TimerCodiceProfessionista = TimerDigitazione(this, QStringLiteral("TimerCodiceProfessionista"));
    TimerCodicePrestazione = TimerDigitazione(this, QStringLiteral("TimerCodicePrestazione"));
    TimerCodiceCliente2 = TimerDigitazione(this, QStringLiteral("TimerCodiceCliente2"));
    TimerCodiceProfessionista2 = TimerDigitazione(this, QStringLiteral("TimerCodiceProfessionista2"));
    TimerCodicePrestazione2 = TimerDigitazione(this, QStringLiteral("TimerCodicePrestazione2"));
    // The old name goes at once, so that it does not stand beside a code it does not belong to.
    // Starting a running timer begins its interval again, so a burst of keystrokes leads to one
    // read after the last. textChanged also fires for codes set by the program, so a code chosen
    // in a look-up is decoded the same way.
    Collega(EditCodiceProfessionista, &QLineEdit::textChanged, this, [this] {
        StaticRagSocP->clear();
        TimerCodiceProfessionista->start();
    });
    Collega(EditCodicePrestazione, &QLineEdit::textChanged, this, [this] {
        StaticDescrPrestaz1->clear();
        TimerCodicePrestazione->start();
    });
    Collega(TimerCodiceProfessionista, &QTimer::timeout, this,
            [this] { decodificaProfessionista(TimerCodiceProfessionista, EditCodiceProfessionista, StaticRagSocP); });
    // A service is decoded together with its professional, so the codes of both fields are handed
    // over, as they stand when the timer fires.
    Collega(TimerCodicePrestazione, &QTimer::timeout, this, [this] {
        decodificaPrestazione(TimerCodicePrestazione, EditCodiceProfessionista, EditCodicePrestazione,
                              StaticDescrPrestaz1);
    });
    Collega(TimerCodiceCliente2, &QTimer::timeout, this, [this] { decodificaCliente2(); });
    Collega(TimerCodiceProfessionista2, &QTimer::timeout, this, [this] {
        decodificaProfessionista(TimerCodiceProfessionista2, EditCodiceProfessionista2, StaticRagSocP2);
    });
    Collega(TimerCodicePrestazione2, &QTimer::timeout, this, [this] {
        decodificaPrestazione(TimerCodicePrestazione2, EditCodiceProfessionista2, EditCodicePrestazione2,
                              StaticDescrPrestaz1_2);
    });
    Collega(ButtonCodiceCliente, &QPushButton::clicked, this, [this] { RicercaCliente(); });
    Collega(ButtonCodiceProfessionista, &QPushButton::clicked, this, [this] { RicercaProfessionista(); });
    Collega(ButtonCodicePrestazione, &QPushButton::clicked, this, [this] { RicercaPrestazione(); });
}

void TFrameFattureRicerche::Inizializza()
{
    // The descriptor is taken once, here. Changing TipoDocumento afterwards would leave the SQL on
    // the old kind while the other methods test the new one, so a change of kind needs another
    // call.
    tipo_ = Descrittore(TipoDocumento);
    if (TipoDocumento == TipoFatturaProf) {
        ButtonCodiceProfessionista->setText(QStringLiteral("Profess."));
        // Cuts the button's connections to this frame, that is the click that opens the look-up;
        // for this kind the button is just a caption.
        ButtonCodiceProfessionista->disconnect(this);
        EditCodiceProfessionista->setReadOnly(true);
        EditCodiceProfessionista->setFocusPolicy(Qt::NoFocus);
        QPalette pal = EditCodiceProfessionista->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        EditCodiceProfessionista->setPalette(pal);
        // Read only stops the operator, not setText. The change starts the decoding timer
        // connected in the constructor, so the professional's name appears without further work.
        EditCodiceProfessionista->setText(CodiceProfessionista);
    }
    TTabXForm *t = *RifTabX;
    // the look-ups read as committed now: a code may have been saved a moment ago
    if (!Letture->InTransaction())
        Letture->SetDefaultDatabase(t->IBDatabase1());
    // The query is bound again to the database the form gives now, which need not be the one seen
    // by the constructor. The transaction's own database is set above only while no transaction is
    // open on it.
    QueryAux1->SetDatabase(t->IBDatabase1());
    QueryAux1->SetTransaction(Letture);
    AggiornaRecord();
}

// Acts on the buttons and leaves the fields as they are. Since Enter in a criterion goes through
// ButtonAttivaSel, disabling that button also stops the keyboard from running a selection.
void TFrameFattureRicerche::AbilitaControlli(bool valore)
{
    for (QPushButton *b : {ButtonDataDocumento, ButtonCodiceCliente, ButtonCodicePrestazione, ButtonAttivaSel,
                           ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        b->setEnabled(valore);
    // kind 4's professional is the window's
    ButtonCodiceProfessionista->setEnabled(valore && TipoDocumento != TipoFatturaProf);
}

void TFrameFattureRicerche::AnnullaCriteriDiRicerca()
{
    EditDataDocumento->clear();
    EditNDocumento->clear();
    MemoRagSocC->clear();
    EditCodicePrestazione->clear();
    // clienteFisso_ is empty when no client was fixed, so the same line either empties the field
    // or puts the fixed code back.
    EditCodiceCliente->setText(clienteFisso_);
    EditCodiceProfessionista->setText(TipoDocumento == TipoFatturaProf ? CodiceProfessionista : QString());
}

void TFrameFattureRicerche::AggiungiSQLCriteriDiRicerca(QStringList &sql, QString &descrizione)
{
    // The description is emptied before the kind is tested, so the caller does not keep that of an
    // earlier selection when there is no descriptor; sql is then left untouched.
    descrizione.clear();
    if (!tipo_)
        return;
    RicercaDocumenti r;
    // The date travels twice, as parsed by StrToDate and as typed; the other criteria go as text.
    r.data = FormatiLibreria().StrToDate(EditDataDocumento->text());
    r.dataDigitata = EditDataDocumento->text();
    r.numero = EditNDocumento->text();
    r.cliente = EditCodiceCliente->text();
    r.ragioneSociale = SostituisciACapo(MemoRagSocC->toPlainText());
    r.professionista = EditCodiceProfessionista->text();
    r.prestazione = EditCodicePrestazione->text();
    CriteriRicercaDocumenti(*tipo_, r, sql, descrizione);
}

void TFrameFattureRicerche::ImpostaClienteDaBrimo(const QString &codiceCliente)
{
    // The stored code does more than fill the field: RicercaCliente does nothing while it is set,
    // and AnnullaCriteriDiRicerca restores it. Both read an empty code as no fixed client, so pass
    // a real one.
    clienteFisso_ = codiceCliente;
    EditCodiceCliente->setText(codiceCliente);
    EditCodiceCliente->setEnabled(false);
}

// ---------------------------------------------------------------- look-ups

void TFrameFattureRicerche::RicercaCliente()
{
    // The test is needed here because AbilitaControlli enables the client button without regard to
    // a fixed client.
    if (!clienteFisso_.isEmpty())
        return;
    TDataModuleCuravelF *dm = *RifDataModule;
    RichiestaRicercaRVM r = RicercaClienti(dm, EditCodiceCliente->text());
    r.CampiRic.resize(2); // code and name
    // The answer is one text with its elements divided by semicolons; the first is taken as the
    // code, which is why the code must stay the first of the requested fields.
    const QString codice =
        EstraiElementoW(EseguiRicercaRVM((*RifTabX)->GetNumUser(), nullptr, r.Testo(), MancanzaLibreria::Taci), 1, ';');
    // An empty answer leaves the typed criterion as it was.
    if (codice.isEmpty())
        return;
    EditCodiceCliente->setFocus();
    EditCodiceCliente->setText(codice);
}

void TFrameFattureRicerche::RicercaProfessionista()
{
    // Repeats for direct callers what Inizializza does for the button: the window's professional
    // is not to be replaced.
    if (TipoDocumento == TipoFatturaProf)
        return;
    RicercaProfessionistaInCampo(*RifDataModule, EditCodiceProfessionista);
}

void TFrameFattureRicerche::RicercaPrestazione()
{
    // The look-up lists the services of one professional, so it stops here when that field is
    // empty.
    const QString professionista = EditCodiceProfessionista->text();
    if (!CampoRichiesto(EditCodiceProfessionista, QStringLiteral("E' necessario specificare prima il professionista"),
                        this))
        return;
    const RichiestaRicercaRVM r =
        RicercaPrestazioniProfessionisti(*RifDataModule, {professionista}, EditCodicePrestazione->text());
    const QString codice =
        EstraiElementoW(EseguiRicercaRVM((*RifTabX)->GetNumUser(), nullptr, r.Testo(), MancanzaLibreria::Taci), 1, ';');
    if (codice.isEmpty())
        return;
    // Setting the code fires textChanged, which clears the old description and starts its
    // decoding.
    EditCodicePrestazione->setFocus();
    EditCodicePrestazione->setText(codice);
}

// ---------------------------------------------------------------- current document

void TFrameFattureRicerche::CollegaGriglia(QAbstractItemView *griglia)
{
    // The source query is handed over here, so SettaSorgenteFatture must be called first. From
    // then on the follower calls AggiornaRecord to show the grid's row.
    segui_ = new SeguiGriglia(this, griglia, SourceFatture, [this] { AggiornaRecord(); });
}

// Passes the request on to the grid's follower; without a linked grid there is nothing to settle.
void TFrameFattureRicerche::Assesta()
{
    if (segui_)
        segui_->Assesta();
}

void TFrameFattureRicerche::AggiornaRecord()
{
    // Tells the follower that the row is being shown, also when the call came from Inizializza or
    // the window and not from the follower itself.
    if (segui_)
        segui_->Mostrata();
    // Without a query, with a closed one or with an empty result no column is read: the values
    // below become empty and the panel is blanked instead of keeping the previous document.
    const bool riga = SourceFatture && SourceFatture->Active() && !SourceFatture->IsEmpty();
    auto valore = [&](const char *colonna) {
        return riga ? SourceFatture->FieldByName(QString::fromLatin1(colonna)).AsString() : QString();
    };
    // The date is set only when it differs from the one shown. Without a row it is compared with a
    // null variant, which then empties the field.
    if (const QVariant data = riga ? SourceFatture->FieldByName(QStringLiteral("DATAFATTURA")).Value() : QVariant();
        EditDataDocumento2->Valore() != data)
        EditDataDocumento2->SetValore(data);
    MostraTesto(EditNDocumento2, valore("NFATTURA"));
    MostraTesto(EditCodiceCliente2, valore("CODICECLIENTE"));
    MostraTesto(EditCodiceProfessionista2, valore("CODICEPROFESSIONISTA"));
    MostraTesto(EditCodicePrestazione2, valore("CODICEPRESTAZIONE"));
    // every showing counts as a change: the decodings follow the document
    for (QLineEdit *e : {StaticRagSocC2, StaticRagSocP2, StaticDescrPrestaz1_2})
        MostraTesto(e, {});
    // The timers are started even when the codes did not change, because the texts were just
    // cleared. Moving quickly through the grid keeps restarting them, so the reads wait for the
    // row where it comes to rest. A timer whose code is empty reads nothing and the text stays
    // blank.
    for (QTimer *timer : {TimerCodiceCliente2, TimerCodiceProfessionista2, TimerCodicePrestazione2})
        timer->start();
}

// ---------------------------------------------------------------- decodings

void TFrameFattureRicerche::decodificaProfessionista(QTimer *timer, QLineEdit *codice, QLineEdit *testo)
{
    // Stopping the timer first leaves one read for each pause, whether the timer repeats or not.
    // The same method serves the criterion and the current document, each with its own timer and
    // fields.
    timer->stop();
    if (codice->text().isEmpty())
        return;
    // This calls the free function, whose name differs from the method's only in its first letter.
    // When no row is found value(0) gives an empty string, so an unknown code shows no name.
    testo->setText(DecodificaProfessionista(QueryAux1, codice->text()).value(0));
}

void TFrameFattureRicerche::decodificaPrestazione(QTimer *timer, QLineEdit *professionista, QLineEdit *prestazione,
                                                  QLineEdit *testo)
{
    timer->stop();
    // With either code missing there is nothing to look for, and the description stays as the
    // caller left it.
    if (professionista->text().isEmpty() || prestazione->text().isEmpty())
        return;
    testo->setText(DecodificaPrestazione(QueryAux1, professionista->text(), prestazione->text()).value(0));
}

// Serves the current document alone: among the criteria the client's name is typed by the
// operator, not decoded from the code.
void TFrameFattureRicerche::decodificaCliente2()
{
    TimerCodiceCliente2->stop();
    if (EditCodiceCliente2->text().isEmpty())
        return;
    StaticRagSocC2->setText(DecodificaCliente(QueryAux1, EditCodiceCliente2->text()).value(0));
}

bool TFrameFattureRicerche::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Going through click() runs the same handlers as the mouse, so the frame needs no
            // knowledge of how the window selects.
            if (ButtonAttivaSel->isEnabled())
                ButtonAttivaSel->click();
            // Enter is consumed even while the button is disabled, so that it does not reach the
            // name memo, where it would insert a line break.
            return true;
        }
    }
    return QFrame::eventFilter(o, e);
}

} // namespace curavel
