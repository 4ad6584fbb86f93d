/*
 * Shows a document's header with its dental chart and assigns services to teeth with the mouse.
 * The picture widget paints the frame's image and passes on its mouse events: a press stores the
 * point, a click turns it into the selected tooth and redraws, a double click assigns the typed
 * service to that tooth. Carica sets the document and reads its header before CaricaGrafica
 * rebuilds the lists and the image from the stored rows. AssegnaPrestazione writes a row with the
 * totals, then redraws the same way.
 */
#include "clinical/FrameFattureGrafica.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <memory>

#include "clinical/ImageForm.h"
#include "clinical/LetturePrestazConsigliate.h"
#include "clinical/OperazioniGrafica.h"
#include "clinical/RBPrestazForm.h"
#include "document_data/DataModuleDocumenti.h"
#include "document_data/ScrittureDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/SchedaClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

const QString SolaLetturaTesto = QStringLiteral("Accesso in sola lettura");

// Uses the chart's own rounding, so tooth sizes and hit boxes round halves as the drawn
// coordinates do.
int arrotonda(double v) { return TDisDentiForm::Pixel(v); }

} // namespace

// ---------------------------------------------------------------- the picture

TImmagineGrafica::TImmagineGrafica(TFrameFattureGrafica *frame, QWidget *parent) : QWidget(parent), frame_(frame)
{
    setObjectName(QStringLiteral("ImageGrafica"));
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TImmagineGrafica::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The image follows the widget's size only while a document is loaded, so the background is
    // filled first to cover what the image may leave free.
    p.fillRect(rect(), ColoriDenti::BtnFace);
    p.drawImage(QPoint(0, 0), frame_->Immagine());
}

// Only stores the point. The selection waits for the release, so a press dragged off the picture
// changes nothing.
void TImmagineGrafica::mousePressEvent(QMouseEvent *e)
{
    premuto_ = true;
    doppio_ = false;
    frame_->ImageGraficaMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}

void TImmagineGrafica::mouseReleaseEvent(QMouseEvent *e)
{
    // the release that ends a double click is no click of its own
    const bool click = premuto_ && !doppio_ && rect().contains(e->position().toPoint());
    premuto_ = false;
    doppio_ = false;
    if (click)
        EseguiComando(frame_, [this] { frame_->ImageGraficaClick(); });
}

// Qt sends a press and a release before the double click, so ImageGraficaClick has already
// selected the tooth when this runs. Setting doppio_ keeps the second release from selecting and
// redrawing once more.
void TImmagineGrafica::mouseDoubleClickEvent(QMouseEvent *e)
{
    premuto_ = true;
    doppio_ = true;
    frame_->ImageGraficaMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
    EseguiComando(frame_, [this] { frame_->ImageGraficaDblClick(); });
}

// The whole chart is computed from the picture's size, so a resize redraws it from the stored
// rows. Without a document there is nothing to rebuild.
void TImmagineGrafica::resizeEvent(QResizeEvent *)
{
    if (!frame_->DocumentoCorrente().isEmpty())
        EseguiComando(frame_, [this] { frame_->CaricaGrafica(); });
}

// ---------------------------------------------------------------- the frame

TFrameFattureGrafica::TFrameFattureGrafica(QWidget *parent, TDataModuleCuravelF **rifDataModule, int tipoDocumento)
    : QFrame(parent), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX), TipoDocumento(tipoDocumento)
{
    // The initialiser list has already read RifTabX through rifDataModule, so the caller must pass
    // a pointer to an existing data module.
    setObjectName(QStringLiteral("FrameFattureGrafica"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);

    // ---- the header of the document
    auto *testata = new QGridLayout;
    ButtonDataDocumento =
        PulsanteDidascalia(this, QStringLiteral("ButtonDataDocumento"), QStringLiteral("     Data / Numero"));
    EditDataDocumento = CampoSolaLettura(this, QStringLiteral("EditDataDocumento"));
    EditNDocumento = CampoSolaLettura(this, QStringLiteral("EditNDocumento"));
    ButtonCodiceCliente = PulsanteDidascalia(this, QStringLiteral("ButtonCodiceCliente"), QStringLiteral("Cliente "));
    EditCodiceCliente = CampoSolaLettura(this, QStringLiteral("EditCodiceCliente"));
    StaticRagSocC = new QPlainTextEdit(this);
    StaticRagSocC->setObjectName(QStringLiteral("StaticRagSocC"));
    StaticRagSocC->setReadOnly(true);
    StaticRagSocC->setFixedHeight(40);
    testata->addWidget(ButtonDataDocumento, 0, 0, 1, 2);
    testata->addWidget(EditDataDocumento, 1, 0);
    testata->addWidget(EditNDocumento, 1, 1);
    testata->addWidget(ButtonCodiceCliente, 0, 2);
    testata->addWidget(EditCodiceCliente, 1, 2);
    testata->addWidget(StaticRagSocC, 0, 3, 2, 1);
    LabelSolaLettura = Etichetta(this, QStringLiteral("LabelSolaLettura"), QString());
    {
        QPalette p = LabelSolaLettura->palette();
        p.setColor(QPalette::WindowText, ColoriDenti::Red);
        LabelSolaLettura->setPalette(p);
        QFont f = LabelSolaLettura->font();
        f.setBold(true);
        LabelSolaLettura->setFont(f);
    }
    testata->addWidget(LabelSolaLettura, 0, 4, 2, 1);
    testata->setColumnStretch(3, 1);
    testata->setColumnStretch(4, 1);
    v->addLayout(testata);

    LabelIstruzioni = Etichetta(this, QStringLiteral("LabelIstruzioni"),
                                QStringLiteral("Per associare una prestazione: prima selezionare un codice con Assegna "
                                               "Prest, poi fare doppio click sul dente oppure premere il pulsante "
                                               "Generiche."));
    v->addWidget(LabelIstruzioni);

    // ---- the service to assign and its price level
    auto *prestazione = new QHBoxLayout;
    ButtonAssegnaPrest = Pulsante(this, QStringLiteral("ButtonAssegnaPrest"), QStringLiteral("Assegna prest."));
    EditCodPrest = Campo(this, QStringLiteral("EditCodPrest"));
    EditCodPrest->setMaximumWidth(120);
    StaticCodPrest = Etichetta(this, QStringLiteral("StaticCodPrest"), QString());
    StaticCodPrest->setMinimumWidth(220);
    ComboLivelloTariffa = new QComboBox(this);
    ComboLivelloTariffa->setObjectName(QStringLiteral("ComboLivelloTariffa"));
    ComboLivelloTariffa->addItems(
        {QString(), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    ButtonLivelloTariffa = PulsanteDidascalia(this, QStringLiteral("ButtonLivelloTariffa"), QStringLiteral("Lt def."),
                                              ComboLivelloTariffa);
    ButtonMain = Pulsante(this, QStringLiteral("ButtonMain"), QStringLiteral("Main"));
    ButtonTesto = Pulsante(this, QStringLiteral("ButtonTesto"), QStringLiteral("Testo"));
    prestazione->addWidget(ButtonAssegnaPrest);
    prestazione->addWidget(EditCodPrest);
    prestazione->addWidget(StaticCodPrest, 1);
    prestazione->addWidget(ButtonLivelloTariffa);
    prestazione->addWidget(ComboLivelloTariffa);
    prestazione->addStretch(1);
    prestazione->addWidget(ButtonMain);
    prestazione->addWidget(ButtonTesto);
    v->addLayout(prestazione);

    // ---- the lists on the left, the chart on the rest
    auto *corpo = new QHBoxLayout;
    auto *liste = new QVBoxLayout;
    ButtonGeneriche = Pulsante(this, QStringLiteral("ButtonGeneriche"), QStringLiteral("Generiche"));
    ListGeneriche = new QListWidget(this);
    ListGeneriche->setObjectName(QStringLiteral("ListGeneriche"));
    LabelRiepDenti = Etichetta(this, QStringLiteral("LabelRiepDenti"), QStringLiteral("Riep. denti"));
    ListRiepDenti = new QListWidget(this);
    ListRiepDenti->setObjectName(QStringLiteral("ListRiepDenti"));
    for (QListWidget *l : {ListGeneriche, ListRiepDenti})
        l->setFixedWidth(110);
    liste->addWidget(ButtonGeneriche);
    liste->addWidget(ListGeneriche, 1);
    liste->addWidget(LabelRiepDenti);
    liste->addWidget(ListRiepDenti, 1);
    corpo->addLayout(liste);
    ImageGrafica = new TImmagineGrafica(this, this);
    corpo->addWidget(ImageGrafica, 1);
    v->addLayout(corpo, 1);

    TimerCliente = TimerDigitazione(this, QStringLiteral("TimerCliente"));
    TimerCodPrest = TimerDigitazione(this, QStringLiteral("TimerCodPrest"));
    for (QTimer *t : {TimerCliente, TimerCodPrest})
        t->setInterval(200);

    // The field is read only for the user, so this fires when leggiTestata sets another client.
    // The old name goes at once and the new one is looked up after 200 ms.
    Collega(EditCodiceCliente, &QLineEdit::textChanged, this, [this] {
        StaticRagSocC->clear();
        TimerCliente->start();
    });
    Collega(TimerCliente, &QTimer::timeout, this, [this] { decodificaCliente(); });
    // Each change clears the name and restarts the wait, so the catalogue is read once the typing
    // pauses and no name stands beside a code it does not belong to.
    Collega(EditCodPrest, &QLineEdit::textChanged, this, [this] {
        TimerCodPrest->stop();
        StaticCodPrest->clear();
        TimerCodPrest->start();
    });
    Collega(TimerCodPrest, &QTimer::timeout, this, [this] { decodificaPrestazione(); });
    Collega(ButtonAssegnaPrest, &QPushButton::clicked, this, [this] { assegnaPrestClick(); });
    // An empty tooth tells AssegnaPrestazione that the service is a generic one.
    Collega(ButtonGeneriche, &QPushButton::clicked, this, [this] { AssegnaPrestazione(QString()); });
    Collega(ButtonMain, &QPushButton::clicked, this, [this] {
        // The callback may be left unset by the frame's owner, and then the button does nothing.
        if (Main)
            Main();
    });
    Collega(ButtonTesto, &QPushButton::clicked, this, [this] {
        if (Testo)
            Testo();
    });
    Inizializza();
}

TFrameFattureGrafica::~TFrameFattureGrafica() = default;

void TFrameFattureGrafica::Inizializza()
{
    const DescrittoreDocumento *d = Descrittore(TipoDocumento);
    // An unknown document type leaves the table name empty, which CaricaGrafica and
    // AssegnaPrestazione take as a reason to stop early.
    TabellaRighe = d ? d->Righe() : QString();
    XMouse = YMouse = 0;
    DenteSelezionato.clear();
    SolaLettura = false;
}

void TFrameFattureGrafica::AbilitaControlli(bool valore)
{
    ButtonMain->setEnabled(valore);
    ButtonTesto->setEnabled(valore);
}

// The order matters: the old selection is dropped before the chart is drawn, and leggiTestata sets
// testataPresente_, without which CaricaGrafica stops at an empty picture.
void TFrameFattureGrafica::Carica(const QString &idDocumento, bool solaLettura, const QString &motivo)
{
    idDocumento_ = idDocumento;
    DenteSelezionato.clear();
    SolaLettura = solaLettura;
    LabelSolaLettura->setText(motivo);
    EditCodPrest->clear();
    leggiTestata();
    CaricaGrafica();
    // Index 2 is the level "1", after the empty entry and "B". Every load goes back to it,
    // whatever level was chosen before.
    ComboLivelloTariffa->setCurrentIndex(2);
}

void TFrameFattureGrafica::Concludi()
{
    // a pending decoding ends with the page
    TimerCliente->stop();
    TimerCodPrest->stop();
    if (QWidget *w = focusWidget())
        w->clearFocus();
}

bool TFrameFattureGrafica::leggiTestata()
{
    // Cleared before the read, so an exception there leaves the header marked as absent and not as
    // that of the former document.
    testataPresente_ = false;
    const DescrittoreDocumento *d = Descrittore(TipoDocumento);
    const auto id = IdDocumento(idDocumento_);
    std::optional<TestataDaAssociare> testata;
    if (d && id) {
        // the page opens on a saved document: read as committed now, a save or
        // F7 in a unit of its own having just written it
        LetturaIsolata lettura(tabX()->IBDatabase1());
        testata = LeggiTestataDaAssociare(&lettura.Transazione(), *d, *id);
    }
    testataPresente_ = testata.has_value();
    EditDataDocumento->setText(testata ? FormatiLibreria().DateToStr(testata->data) : QString());
    EditNDocumento->setText(testata ? testata->numero : QString());
    // A different code starts the lookup of the client's name through textChanged. The same code
    // sends no signal and keeps the name already shown.
    EditCodiceCliente->setText(testata ? testata->cliente : QString());
    return testataPresente_;
}

void TFrameFattureGrafica::ResetGrafica()
{
    ListGeneriche->clear();
    ListRiepDenti->clear();
    immagine_.fill(ColoriDenti::BtnFace);
    ImageGrafica->update();
}

// Redraws everything from the beginning: background, empty mouth, then one pass over the stored
// rows. Clicks, resizes and assignments all end here, so the picture holds no state that the rows,
// the selection and the size do not give.
void TFrameFattureGrafica::CaricaGrafica()
{
    // the bitmap takes the picture's size
    const QSize dimensione = ImageGrafica->size();
    if (immagine_.size() != dimensione)
        immagine_ = QImage(dimensione, QImage::Format_RGB32);
    // Must follow the allocation, because a new QImage has undefined pixels, and precede the
    // return below, so that a missing document shows an empty picture and empty lists.
    ResetGrafica();
    const auto id = IdDocumento(idDocumento_);
    if (!testataPresente_ || !id || TabellaRighe.isEmpty())
        return;
    const int W = immagine_.width(), H = immagine_.height();
    TDisDentiForm chart(tabX()->Ditta(), &cellaImmagine_, 0);
    // For a picture of 690 by 400 the permanent teeth get a crown of 38 and a length of 72, the
    // deciduous ones 32 and 60.
    const int Dp = arrotonda(0.055 * W), Lp = arrotonda(0.18 * H); // permanent teeth
    const int Dd = arrotonda(0.047 * W), Ld = arrotonda(0.15 * H); // deciduous teeth

    // the empty mouth, the selected tooth in its style
    PrestazioniDenti riepilogo;
    auto stile = [this](const QString &dente) { return dente == DenteSelezionato ? QStringLiteral("SE") : QString(); };
    for (int q = 1; q <= 4; ++q)
        for (int p = 1; p <= 8; ++p) {
            const QString dente = QString::number(q * 10 + p);
            // The summary is still empty here, which does no harm: etichetta reads it in mode 1
            // alone, and this chart is in mode 0.
            chart.DisegnaDenti(dente, stile(dente), ColoriDenti::Red, Lp, Dp, 2, false, true, &riepilogo);
        }
    for (int q = 5; q <= 8; ++q)
        for (int p = 1; p <= 6; ++p) {
            const QString dente = QString::number(q * 10 + p);
            chart.DisegnaDenti(dente, stile(dente), ColoriDenti::Red, Ld, Dd, 2, false, true, &riepilogo);
        }

    const std::vector<RigaGrafica> righe = LeggiRigheGrafica(tabX()->IBDatabase1(), TabellaRighe, *id);

    // the summary: quantities per tooth and service, for a printed chart's listing
    {
        std::map<std::pair<QString, QString>, int> somme;
        // The map sorts its keys, so this list keeps the order of first appearance. Rows 12 B 1,
        // 11 A 1 and 12 B 2 give 12 B 3 followed by 11 A 1.
        std::vector<std::pair<QString, QString>> ordine;
        for (const RigaGrafica &r : righe) {
            const std::pair<QString, QString> k{r.dente, r.codice};
            if (!somme.count(k))
                ordine.push_back(k);
            somme[k] += r.quantita;
        }
        // The texts are cut after the sums are made, so two codes that share their first five
        // characters stay on separate lines.
        for (const auto &k : ordine)
            riepilogo.push_back({k.first.left(4), somme[k], k.second.left(5)});
    }

    for (const RigaGrafica &r : righe) {
        if (!r.simbolo)
            continue; // a service the catalogue does not hold is neither listed nor drawn
        const QString &codice = r.codice, &simbolo = *r.simbolo;
        QString simboli = simbolo;
        const QString d = TDisDentiForm::DecodificaDenteStandard(r.dente);
        const bool quadrante = d == QLatin1String("I") || d == QLatin1String("II") || d == QLatin1String("III") ||
                               d == QLatin1String("IV");
        // A row whose tooth cannot be decoded is listed as generic, and one on a single tooth goes
        // to the summary. A quadrant enters neither list and is dropped by the number test below.
        if (d.isEmpty() && !codice.isEmpty())
            ListGeneriche->addItem(codice);
        if (!d.isEmpty() && !quadrante && !codice.isEmpty())
            ListRiepDenti->addItem(d + QLatin1Char('|') + codice);
        // Drawing a row repaints the tooth's outline, so the selected style has to be added again
        // or its yellow would be lost. It goes last to win over another pen style. With nothing
        // selected a generic row matches too, but it is dropped before drawing.
        if (d == DenteSelezionato)
            simboli = simboli.isEmpty() ? QStringLiteral("SE") : simboli + QStringLiteral(",SE");
        bool numero = false;
        // Only the success flag matters here: it lets tooth numbers through and stops empty texts
        // and Roman quadrants.
        d.toInt(&numero);
        if (!numero)
            continue;
        QString voce = d;
        if (simbolo == QLatin1String("PF") || simbolo == QLatin1String("PM")) {
            // "+NN" at the start of the description ends a span on the same arch
            const QString &descrizione = r.descrizione;
            // For tooth 14 and a description starting with "+16", the quadrant digits 1 and 1
            // agree and voce becomes "14+16", which DisegnaDenti splits into the two ends. A lone
            // "+" gives an empty second tooth, which the arch test refuses.
            if (descrizione.startsWith(QLatin1Char('+')) &&
                TDisDentiForm::DentiSuStessaArcata(descrizione.mid(1, 2), d.left(1)))
                voce = d + descrizione.left(3);
        }
        // First digits 5 to 8 are the deciduous quadrants and take the smaller measures. The text
        // cannot be empty here, as it has passed the number test.
        const bool deciduo = voce.at(0) > QLatin1Char('4');
        // The colour is passed by value, so an "OL" in one row turns green the symbols of that row
        // alone and the next row starts from aqua again.
        chart.DisegnaDenti(voce, simboli, ColoriDenti::Aqua, deciduo ? Ld : Lp, deciduo ? Dd : Dp, 2, false, true,
                           &riepilogo);
    }
    ImageGrafica->update();
}

// Repeats the geometry of CalcolaCoordinateDente for Disposizione 2 and tests a square around each
// crown's centre, so a change to that layout has to be made here too. A point outside every square
// leaves the tooth empty, which removes the selection.
void TFrameFattureGrafica::OttieniDenteSelezionato(QString &dente) const
{
    dente.clear();
    const double W = ImageGrafica->width(), H = ImageGrafica->height();
    const double S = 0.42 * W / 6.9;
    for (int q = 1; q <= 8; ++q)
        for (int p = 1; p <= 8; ++p) {
            // the hit boxes keep measures of their own, close to the drawn crowns
            const int L = q <= 4 ? arrotonda(H / 5) : arrotonda(H / 6.2);
            const int D = q <= 4 ? arrotonda(W / 18) : arrotonda(W / 20);
            const double m = D / 2.0;
            double y = 0;
            if (q == 1 || q == 2)
                y = 0.45 * H - L;
            else if (q == 3 || q == 4)
                y = 0.55 * H;
            else if (q == 5 || q == 6)
                y = 0.05 * H;
            else
                y = 0.95 * H - L;
            // With a picture of 690 by 400, tooth 11 gets x = 317.4 - 6 = 311.4 and a centre at
            // 320.9, 161, the same as the drawn crown. Its square reaches 19 pixels each way, so a
            // press at 320, 160 selects it.
            double x = (q == 2 || q == 3 || q == 6 || q == 7) ? 0.54 * W + S * (p - 1) : 0.46 * W - S * (p - 1);
            x -= std::trunc(x / 100 * 2);
            const double cx = x + m / 2;
            const double cy = (q == 1 || q == 2 || q == 5 || q == 6) ? y + L - m : y + m;
            // The search goes on after a hit, so where two squares overlap the later tooth is
            // kept.
            if (cx - m <= XMouse && XMouse <= cx + m && cy - m <= YMouse && YMouse <= cy + m)
                dente = QString::number(q) + QString::number(p);
        }
}

void TFrameFattureGrafica::ImageGraficaMouseDown(int x, int y)
{
    XMouse = x;
    YMouse = y;
}

void TFrameFattureGrafica::ImageGraficaClick()
{
    OttieniDenteSelezionato(DenteSelezionato);
    CaricaGrafica();
}

// A double click beside the teeth finds the selection empty and therefore asks about a generic
// service.
void TFrameFattureGrafica::ImageGraficaDblClick() { AssegnaPrestazione(DenteSelezionato); }

// Every check and the user's confirmation come before the lock is released, so a refusal leaves
// the document as it was. After that the row and totals are written, the errors shown, the lock
// taken again and the chart redrawn.
void TFrameFattureGrafica::AssegnaPrestazione(const QString &dente)
{
    if (SolaLettura) {
        Avviso(SolaLetturaTesto, this);
        return;
    }
    const QString codice = EditCodPrest->text();
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Specificare prima la prestazione da assegnare"), this);
        return;
    }
    const auto id = IdDocumento(idDocumento_);
    if (!id || TabellaRighe.isEmpty())
        return;
    TTabXForm *t = tabX();
    // The position in the list selects the price to read, while the row stores the entry's text:
    // position 2 is saved as "1".
    const int livello = ComboLivelloTariffa->currentIndex();
    std::optional<PrestazioneGrafica> prestazione;
    {
        // The block ends this read before the question below, so it does not stay open while the
        // user decides.
        LetturaIsolata lettura(t->IBDatabase1());
        prestazione = LeggiPrestazioneGrafica(&lettura.Transazione(), codice, livello);
    }
    if (!prestazione) {
        Avviso(QStringLiteral("Attenzione: il codice prestazione inserito non è stato trovato"), this);
        return;
    }

    const QString domanda =
        dente.isEmpty() ? QStringLiteral("Assegnare la prestazione generica \"") + codice + QStringLiteral("\"?")
                        : QStringLiteral("Assegnare la prestazione \"") + codice + QStringLiteral("\" sul ") +
                              QStringLiteral("dente ") + dente + QStringLiteral(" ?");
    if (!Conferma(domanda, this))
        return;

    TDataModuleCuravelF *dm = dataModule();
    TDataModuleDocumenti &doc = Documenti(dm);
    // The lock is requested again by CheckLockDocumento after the write. A return added between
    // the two would leave the page open without it.
    doc.RilasciaLockDocumento(TipoDocumento);

    RigaDaAggiungere riga;
    riga.descrizione = ApostrofoInAcuto(prestazione->nome);
    riga.prezzo = prestazione->prezzo;
    // An assignment adds a quantity of one, so the amount is worked out for 1 at the price just
    // read.
    riga.importo = TDataModuleDocumenti::ImportoRiga(Importo::DaInteri(1), prestazione->prezzo);
    riga.codice = codice;
    riga.dente = dente;
    riga.livello = ComboLivelloTariffa->currentText();
    riga.gruppo = ApostrofoInAcuto(prestazione->gruppo);

    // the row and the totals it changes: one unit of its own, committed once
    // and seeing the document as committed now; the totals follow whatever
    // the insertion did, a refused row being undone by its statement alone
    std::optional<QString> erroreRiga;
    EsitoDocumento calcolo = false;
    try {
        // curavel-aree: contesto (names the database of a unit of work of its own, which it does not end)
        const UnitaDiLavoro lavoro(t->IBTransaction1(), true);
        GuardiaScrittura g(lavoro.Transazione(), GuardiaScrittura::Fine::Chiudendo);
        try {
            AggiungiRigaDocumento(lavoro.Transazione(), TipoDocumento, *id, riga);
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            // Kept for later and not shown here, so that no message box holds the transaction
            // open.
            erroreRiga = e.Messaggio();
        }
        // Runs in the same transaction, so the totals include the new row although it is not
        // committed yet.
        calcolo = doc.CalcolaImportiTotali(TipoDocumento, idDocumento_, lavoro.Transazione());
        // Without good totals nothing is confirmed, not even a row that was accepted. After a
        // refused row the totals alone can still be confirmed.
        if (calcolo)
            g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;
        calcolo = TDataModuleDocumenti::EsitoTotaliFalliti(e);
    }
    if (erroreRiga)
        MessageDlg(QStringLiteral("Errore interno durante l'aggiunta della prestazione:\r") + *erroreRiga,
                   TipoMsg::Error, mbOK, this);
    // the totals' own failures are shown as they tell them
    MostraSegnalazione(calcolo.Messaggio(), this);
    // Speaks when the totals failed without a text of their own, so that such a failure is not
    // passed over in silence.
    if (!calcolo && calcolo.Testo().isEmpty())
        Avviso(QStringLiteral("Errore interno durante il ricalcolo dei totali"), this);
    // If the lock is not obtained again, the page turns read only and the next assignment stops at
    // its first check.
    if (!MostraEsito(doc.CheckLockDocumento(TipoDocumento, idDocumento_, true)))
        SolaLettura = true;
    CaricaGrafica();
}

// An empty or unknown code leaves the name blank, as the change of the code has already cleared
// it.
void TFrameFattureGrafica::decodificaCliente()
{
    TimerCliente->stop();
    const QString codice = EditCodiceCliente->text();
    if (codice.isEmpty())
        return;
    // as committed now: the client may have been saved a moment ago
    if (const auto nome = RagioneSocialeCliente(tabX()->IBDatabase1(), ApostrofoInAcuto(codice)))
        StaticRagSocC->setPlainText(*nome);
}

// An unknown code just leaves the name blank here. The warning comes from AssegnaPrestazione, so a
// code still being typed raises no message.
void TFrameFattureGrafica::decodificaPrestazione()
{
    TimerCodPrest->stop();
    const QString codice = EditCodPrest->text();
    if (codice.isEmpty())
        return;
    LetturaIsolata lettura(tabX()->IBDatabase1());
    if (const auto nome = NomePrestazioneGrafica(&lettura.Transazione(), codice))
        StaticCodPrest->setText(*nome);
}

void TFrameFattureGrafica::assegnaPrestClick()
{
    if (SolaLettura) {
        Avviso(SolaLetturaTesto, this);
        return;
    }
    std::unique_ptr<TRBPrestazForm> f(new TRBPrestazForm(this, RifDataModule));
    // Setting the code starts the same delayed lookup as typing does. Closing the window in
    // another way keeps the code that was there.
    if (ExecModal(f.get()) == mrOk)
        EditCodPrest->setText(f->CodiceScelto());
}

} // namespace curavel
