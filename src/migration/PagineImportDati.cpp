// The two later pages of the migration window: "Integrazione", which
// completes migrated documents with five fields of the old Paradox tables,
// and "Prestaz. Consigliate", which appends the recommended services of one
// archive to another.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/ApriDatabase.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "migration/ArchivioVecchio.h"
#include "migration/FattureImport.h"
#include "migration/ImportDatiForm.h"
#include "migration/ImportTabella.h"
#include "migration/TabelleImport.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Builds two pages of the window and runs the jobs behind their buttons. Integrazione walks an
// open Paradox table and lets an Integratore find and update one migrated document per record; the
// import copies rows between two archives it opens itself. Both lock the controls through
// bloccaControlli, report through a Progresso that also lets a cancel click in, and end by keeping
// or undoing all their writes together. The pages must be built before cambioPagina runs, since it
// switches their buttons. The shared inCorso_ flag keeps a second job from starting while events
// are processed.
struct GruppoIntegrazione {
    const char *gruppo, *titolo, *etichetta, *pulsante;
    const char *file, *cartella, *tabella;
};

// The position is the group number passed to Integrazione, from 0 to 3. A further row also needs
// the arrays of four, the loop in creaPaginaIntegrazione and the range check in Integrazione to
// grow. The texts are read as Latin-1, so keep them plain ASCII.
const GruppoIntegrazione Gruppi[] = {
    {"GroupIntegrazione1", " FTPROF ",
     "Questa elaborazione integra il tipo pagamento, Flag3, IDPreFt, Op1 e Op2 nelle fatture professionisti a partire "
     "dalla vecchia versione paradox",
     "ButtonIntegrazione1", "FTPROF.DB", "FTPROF\\", "FTPROF"},
    {"GroupIntegrazione2", " FATTURE ",
     "Questa elaborazione integra Op1 e Op2 nelle fatture a partire dalla vecchia versione paradox",
     "ButtonIntegrazione2", "FATTURE.DB", "FATTURE\\", "FATTURE"},
    {"GroupIntegrazione3", " FATTUR2 ",
     "Questa elaborazione integra Op1 e Op2 nelle fatture 2 a partire dalla vecchia versione paradox",
     "ButtonIntegrazione3", "FATTUR2.DB", "FATTUR2\\", "FATTUR2"},
    {"GroupIntegrazione4", " PREFATT ",
     "Questa elaborazione integra Op1 e Op2 nelle prefatture a partire dalla vecchia versione paradox",
     "ButtonIntegrazione4", "PREFATT.DB", "PREFATT\\", "PREFATT"},
};

// The old fields of the five columns completed, in their order (ValoriIntegrazione).
const std::array<const char *, 5> CampiIntegrati{{"Pagamento", "Flag3", "CodiceInternoPreFT", "Op1", "Op2"}};

// The length of NFATTURA in the header tables: a longer number is no document's.
constexpr int LunghezzaNumero = 12;

// Rounds to the nearest whole: 1 of 3 gives 33, 2 of 3 gives 67, and 199 of 200 already gives 100.
// A total of zero gives 0 instead of a division by zero.
int percento(qint64 parte, qint64 tutto)
{
    return tutto > 0 ? int(std::lround(double(parte) * 100.0 / double(tutto))) : 0;
}

// One old table against its migrated documents: the document of a record's
// date and number (as the importers stored it, "´" for apostrophes) gets the
// record's five values, bound as whole numbers. Both statements are prepared
// once for the whole table.
class Integratore {
public:
    // Assente means that no document matches, which is normal and lets the run go on; ValoreErrato
    // ends it.
    enum class Esito { Integrata, Assente, ValoreErrato };

    // Both queries work in the caller's transaction, so the caller decides whether the updates
    // stay. The old table is held by reference and must stay open as long as this object is used.
    Integratore(IBDatabase *db, IBTransaction *tr, const QString &tabella, const TabellaParadox &vecchia)
        : vecchia_(vecchia), ricerca_(nullptr, db, tr), aggiorna_(nullptr, db, tr)
    {
        PreparaIntegrazioneFatture(ricerca_, aggiorna_, tabella);
        data_ = vecchia.IndiceCampo(QStringLiteral("DataFattura"));
        numero_ = vecchia.IndiceCampo(QStringLiteral("NFattura"));
        // Field positions are looked up once here, not for every record. Record takes a negative
        // position as a field the old table does not have.
        for (size_t i = 0; i < CampiIntegrati.size(); ++i)
            campi_[i] = vecchia.IndiceCampo(QLatin1String(CampiIntegrati[i]));
    }

    // The record r (0-based). A failing statement throws IBError (the layer has
    // written it to "Errore.sql"); a value that is no whole number is told in `motivo`.
    Esito Record(int r, QString &motivo)
    {
        // a record without a date looks under the day the old programs gave it: 30/12/1899
        QDate data(1899, 12, 30);
        if (data_ >= 0) {
            const ValoreImport v =
                ValoreDaRegola(Regola::Data, vecchia_.ValoreRiga(r, data_), vecchia_.TestoRiga(r, data_));
            // A date that is null or cannot be read is no error: the record keeps the default day
            // and is looked up under it.
            if (v.errore.isEmpty() && !v.valore.isNull())
                data = v.valore.toDate();
        }
        // The number gets the same apostrophe change as the stored one, otherwise a number with an
        // apostrophe would never match. Its length is measured after the change: 12 characters are
        // searched, 13 are reported as absent without a query.
        const QString numero = numero_ < 0 ? QString() : ApostrofoInAcuto(vecchia_.TestoRiga(r, numero_));
        if (numero.size() > LunghezzaNumero)
            return Esito::Assente;
        // the first document of that date and number: a second one is left as it is
        const std::optional<qint64> id = DocumentoDaIntegrare(ricerca_, data, numero);
        if (!id)
            return Esito::Assente;
        // The slots start as invalid QVariants. A missing field or a blank text leaves its slot
        // that way, so the other values keep their positions.
        ValoriIntegrazione valori;
        for (size_t i = 0; i < CampiIntegrati.size(); ++i) {
            QVariant &valore = valori[i];
            if (campi_[i] >= 0) {
                const QString testo = vecchia_.TestoRiga(r, campi_[i]).trimmed();
                if (!testo.isEmpty()) {
                    bool intero = false;
                    // Accepts decimal whole numbers with an optional sign: "12" and "-3" pass,
                    // "1.5", "1,5" and numbers beyond 64 bits do not.
                    const qint64 n = testo.toLongLong(&intero);
                    if (!intero) {
                        // Worded to follow "nella tabella ..." in the final message, with the
                        // record counted from 1.
                        motivo = "il record " + QString::number(r + 1) + " ha nel campo " +
                                 vecchia_.Campi()[size_t(campi_[i])].nome + " il valore non numerico \"" + testo + "\"";
                        // Leaves before the update, so a record with one bad value changes none of
                        // its five columns.
                        return Esito::ValoreErrato;
                    }
                    valore = n;
                }
            }
        }
        IntegraDocumento(aggiorna_, *id, valori);
        return Esito::Integrata;
    }

private:
    const TabellaParadox &vecchia_;
    IBQuery ricerca_, aggiorna_;
    int data_ = -1, numero_ = -1;
    std::array<int, 5> campi_{};
};

// The bar and the record line moved when the percentage changes or a tenth of
// a second has passed, pending events let in after every record: repainting
// every record would cost more than its two statements.
class Progresso {
public:
    // ultimo_ starts at -1, which no percentage equals, so the first record is always shown, even
    // at 0%.
    Progresso(TInfoElabForm &info, qint64 totale) : info_(info), totale_(totale) { tempo_.start(); }
    void operator()(qint64 numero)
    {
        const int p = percento(numero, totale_);
        // With 10000 records the percentage changes about every 100 of them, and the time limit
        // covers slow stretches in between. The last record is always shown, so the line ends at
        // the full total.
        if (p != ultimo_ || numero == totale_ || tempo_.elapsed() >= 100) {
            ultimo_ = p;
            tempo_.restart();
            info_.BarraProgresso->setValue(p);
            info_.Label2->setText("Record " + QString::number(numero) + " di " + QString::number(totale_));
        }
        // This is where a click on cancel gets through; the loops read Annullato after it. Other
        // events run here too, which is why the controls are locked and the handlers check
        // inCorso_.
        QCoreApplication::processEvents();
    }

private:
    TInfoElabForm &info_;
    qint64 totale_;
    int ultimo_ = -1;
    QElapsedTimer tempo_;
};

} // namespace

// ---------------------------------------------------------------- pages and their controls

void TImportDatiForm::creaPaginaIntegrazione(QWidget *pagina)
{
    auto *v = new QVBoxLayout(pagina);
    PanelIntegrazione = new QFrame(pagina);
    PanelIntegrazione->setObjectName(QStringLiteral("PanelIntegrazione"));
    v->addWidget(PanelIntegrazione);
    auto *pv = new QVBoxLayout(PanelIntegrazione);
    // The loop collects the widgets by index, and the named members are filled from these arrays
    // afterwards. AbilitaControlliIntegrazione works on those members, so it must not run before
    // this method has ended.
    std::array<QGroupBox *, 4> gruppi{};
    std::array<QPushButton *, 4> pulsanti{};
    for (int i = 0; i < 4; ++i) {
        const GruppoIntegrazione &g = Gruppi[i];
        auto *box = new QGroupBox(QString::fromLatin1(g.titolo), PanelIntegrazione);
        box->setObjectName(QString::fromLatin1(g.gruppo));
        auto *h = new QHBoxLayout(box);
        QLabel *l = Etichetta(box, "LabelIntegrazione" + QString::number(i + 1), QString::fromLatin1(g.etichetta));
        l->setWordWrap(true);
        QPushButton *b = Pulsante(box, QString::fromLatin1(g.pulsante), QStringLiteral("&Elabora"));
        h->addWidget(l, 1);
        h->addWidget(b);
        pv->addWidget(box);
        gruppi[size_t(i)] = box;
        pulsanti[size_t(i)] = b;
        // The index is captured by value: each button keeps its own number after the loop variable
        // is gone.
        Collega(b, &QPushButton::clicked, this, [this, i] { Integrazione(i); });
    }
    pv->addStretch(1);
    GroupIntegrazione1 = gruppi[0];
    GroupIntegrazione2 = gruppi[1];
    GroupIntegrazione3 = gruppi[2];
    GroupIntegrazione4 = gruppi[3];
    ButtonIntegrazione1 = pulsanti[0];
    ButtonIntegrazione2 = pulsanti[1];
    ButtonIntegrazione3 = pulsanti[2];
    ButtonIntegrazione4 = pulsanti[3];
}

void TImportDatiForm::creaPaginaPrestazConsigliate(QWidget *pagina)
{
    auto *v = new QVBoxLayout(pagina);
    PanelPrestazConsigliate = new QFrame(pagina);
    PanelPrestazConsigliate->setObjectName(QStringLiteral("PanelPrestazConsigliate"));
    v->addWidget(PanelPrestazConsigliate);
    auto *g = new QGridLayout(PanelPrestazConsigliate);
    Label6 = Etichetta(
        PanelPrestazConsigliate, QStringLiteral("Label6"),
        QStringLiteral("Nella vecchia versione del programma era necessario specificare l'achivio contenente le "
                       "prestazioni consigliate, che poteva dunque non coincidere con il vintrel. Anche nel nuovo "
                       "programma c'è la possibilità di specificare un archivio dedicato per le prestazioni "
                       "consigliate, ecco perché in questa sezione vengono specificati l'archivio orgine e quello di "
                       "destinazione per l'import. Inoltre, la tabella di destinazione non viene azzerata "
                       "automaticamente, ma solo su decisione dell'utente, in quanto l'importazione aggiunge sempre"));
    Label6->setWordWrap(true);
    ButtonOriginePrCons =
        Pulsante(PanelPrestazConsigliate, QStringLiteral("ButtonOriginePrCons"), QStringLiteral("&Origine"));
    ButtonDestinazionePrCons =
        Pulsante(PanelPrestazConsigliate, QStringLiteral("ButtonDestinazionePrCons"), QStringLiteral("&Destinazione"));
    ButtonAzzeraPrCons =
        Pulsante(PanelPrestazConsigliate, QStringLiteral("ButtonAzzeraPrCons"), QStringLiteral("&Azzera"));
    ButtonImportPrCons =
        Pulsante(PanelPrestazConsigliate, QStringLiteral("ButtonImportPrCons"), QStringLiteral("&Importa"));
    EditOriginePrCons = CampoSolaLettura(PanelPrestazConsigliate, QStringLiteral("EditOriginePrCons"));
    EditDestinazionePrCons = CampoSolaLettura(PanelPrestazConsigliate, QStringLiteral("EditDestinazionePrCons"));
    // The paths are shown, not typed: no focus, and the window's colour as background so that they
    // do not look like input fields. They change through the two file dialogs.
    for (QLineEdit *e : {EditOriginePrCons, EditDestinazionePrCons}) {
        e->setFocusPolicy(Qt::NoFocus);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        e->setPalette(p);
    }
    g->addWidget(Label6, 0, 0, 1, 3);
    g->addWidget(ButtonOriginePrCons, 1, 0);
    g->addWidget(EditOriginePrCons, 1, 1, 1, 2);
    g->addWidget(ButtonDestinazionePrCons, 2, 0);
    g->addWidget(EditDestinazionePrCons, 2, 1, 1, 2);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(ButtonAzzeraPrCons);
    h->addWidget(ButtonImportPrCons);
    g->addLayout(h, 3, 0, 1, 3);
    g->setRowStretch(4, 1);
    g->setColumnStretch(2, 1);
    Collega(ButtonOriginePrCons, &QPushButton::clicked, this, &TImportDatiForm::ButtonOriginePrConsClick);
    Collega(ButtonDestinazionePrCons, &QPushButton::clicked, this, &TImportDatiForm::ButtonDestinazionePrConsClick);
    Collega(ButtonAzzeraPrCons, &QPushButton::clicked, this, &TImportDatiForm::ButtonAzzeraPrConsClick);
    Collega(ButtonImportPrCons, &QPushButton::clicked, this, &TImportDatiForm::ButtonImportPrConsClick);

    // the older archive, and the recommended services' own archive or else the main one
    TTabXForm *t = TabX();
    EditOriginePrCons->setText(t->GetV(ChiaveContesto::ArchivioVintrelOld));
    QString destinazione;
    // A setting that cannot be read does not stop the page from opening. After the warning
    // destinazione is still empty, so the main archive is proposed, just as when the setting is
    // blank.
    try {
        destinazione = Impostazione::Testo(t, Chiave::ArchivioPrestazConsigliate);
    } catch (const IBError &e) {
        MessageDlg(QStringLiteral("Impossibile leggere dalle impostazioni l'archivio delle prestazioni consigliate: "
                                  "controllare il database di destinazione.\r\n") +
                       e.Messaggio(),
                   TipoMsg::Warning, mbOK, this);
    }
    EditDestinazionePrCons->setText(destinazione.isEmpty() ? t->GetV(ChiaveContesto::Archivio) : destinazione);
}

// Everything is switched off first and then one group on, so an index outside 0 to 2 leaves all
// three groups off.
void TImportDatiForm::cambioPagina(int pagina)
{
    NotebookImportDati->setCurrentIndex(pagina);
    // only the buttons of the page shown work
    AbilitaControlliImport(false);
    AbilitaControlliIntegrazione(false);
    AbilitaControlliPrestazConsigliate(false);
    if (pagina == 0)
        AbilitaControlliImport(true);
    else if (pagina == 1)
        AbilitaControlliIntegrazione(true);
    else if (pagina == 2)
        AbilitaControlliPrestazConsigliate(true);
}

void TImportDatiForm::AbilitaControlliIntegrazione(bool abilita)
{
    for (QPushButton *b : {ButtonIntegrazione1, ButtonIntegrazione2, ButtonIntegrazione3, ButtonIntegrazione4})
        b->setEnabled(abilita);
}

void TImportDatiForm::AbilitaControlliPrestazConsigliate(bool abilita)
{
    for (QPushButton *b : {ButtonOriginePrCons, ButtonDestinazionePrCons, ButtonAzzeraPrCons, ButtonImportPrCons})
        b->setEnabled(abilita);
}

// Locking switches off the tabs and all three groups. Unlocking goes through cambioPagina, so just
// the buttons of the current tab come back and not those of hidden pages.
void TImportDatiForm::bloccaControlli(bool blocca)
{
    inCorso_ = blocca;
    TabSetImportDati->setEnabled(!blocca);
    if (blocca) {
        AbilitaControlliImport(false);
        AbilitaControlliIntegrazione(false);
        AbilitaControlliPrestazConsigliate(false);
    } else {
        cambioPagina(TabSetImportDati->currentIndex());
    }
}

// ---------------------------------------------------------------- integration

void TImportDatiForm::Integrazione(int gruppo)
{
    // The first test stops a second run that begins while the progress line processes events; the
    // range tests protect the access to Gruppi.
    if (inCorso_ || gruppo < 0 || gruppo > 3)
        return;
    const GruppoIntegrazione &g = Gruppi[gruppo];
    const QString file = QString::fromLatin1(g.file);
    const QString lavoro = TabX()->GetV(ChiaveContesto::LavoroDir);
    if (!CheckTabellaPX(PercorsoParadox(lavoro, QString::fromLatin1(g.cartella)), file)) {
        MessageDlg("Tabella " + file + " non accessibile", TipoMsg::Warning, mbOK, this);
        return;
    }
    // Closes the old table on every way out from here, including a "no" to the question below. It
    // is declared before the Integratore, which reads the table by reference and is gone earlier.
    struct Chiusura {
        TabellaParadox &t;
        ~Chiusura() { t.Chiudi(); }
    } chiusura{TableBDE1};
    if (MessageDlg(QStringLiteral("Avviare l'integrazione?"), TipoMsg::Confirmation, mbYesNo, this) != mrYes)
        return;

    bloccaControlli(true);
    IBTransaction *tr = QueryFDB1->Transaction();
    // Read once: it bounds the loop, scales the bar and is the number of analysed documents in the
    // final message.
    const int totale = TableBDE1.RecordCount();
    int integrate = 0, fallite = 0;
    bool annullata = false, erroreSQL = false;
    QString motivo;
    {
        TInfoElabForm info(this);
        info.setWindowIcon(windowIcon());
        info.Label1->setText(QStringLiteral("Integrazione in corso"));
        info.BarraProgresso->setValue(0);
        // InfoElab points at a window that lives on the stack of this block, so it has to be
        // cleared before the block ends.
        InfoElab = &info;
        info.Mostra();
        Progresso progresso(info, totale);
        try {
            tr->Assicura();
            Integratore integratore(TabX()->IBDatabase1(), tr, QString::fromLatin1(g.tabella), TableBDE1);
            // The first failure ends the loop, as the whole run is undone anyway; fallite
            // therefore never goes beyond 1 here.
            for (int r = 0; r < totale && fallite == 0 && !annullata; ++r) {
                progresso(r + 1);
                // The inner try ties an error to its record number. Errors outside a record, such
                // as in starting the transaction or preparing the statements, reach the outer
                // catch.
                try {
                    switch (integratore.Record(r, motivo)) {
                    case Integratore::Esito::Integrata: ++integrate; break;
                    case Integratore::Esito::Assente: break;
                    case Integratore::Esito::ValoreErrato: ++fallite; break;
                    }
                } catch (const IBError &e) {
                    // the layer has written the statement to "Errore.sql": the record and the reason are told
                    ++fallite;
                    erroreSQL = true;
                    // simplified() folds the engine's line breaks into spaces, so the reason fits
                    // in one sentence of the message.
                    motivo = "il record " + QString::number(r + 1) + ": " + e.Messaggio().simplified();
                }
                // Read after the record is done, so a cancel takes effect between records. A
                // cancel during the last one still undoes the run.
                annullata = info.Annullato;
            }
        } catch (const IBError &) {
            // motivo stays empty when the failure comes before the first record, and the message
            // then leaves out the part about the table.
            ++fallite;
            erroreSQL = true;
        }
        InfoElab = nullptr;
        info.close();
    }

    // one run, one transaction: kept whole or undone whole
    const bool completa = fallite == 0 && !annullata;
    try {
        // The transaction may not be active if starting it was what failed; then there is nothing
        // to keep or undo.
        if (tr->Active()) {
            GuardiaScrittura scrittura(tr);
            if (completa)
                scrittura.Conferma();
            else
                scrittura.Annulla();
        }
    } catch (const IBError &) {
        // A failed commit turns a complete run into an error, so that success is not announced. A
        // failed undo changes nothing in the outcome, as the run is already reported as failed or
        // cancelled.
        if (completa) {
            erroreSQL = true;
            ++fallite;
        }
    }
    bloccaControlli(false);
    // The order matters: a database error comes before a bad value, and both before a cancel. On
    // success the two counts may differ: 200 analysed and 180 integrated means that 20 records had
    // no matching document.
    if (erroreSQL)
        MessageDlg(QStringLiteral("Errore interno durante l'elaborazione") +
                       (motivo.isEmpty() ? QString() : "\r\nNella tabella " + file + " " + motivo),
                   TipoMsg::Error, mbOK, this);
    else if (fallite > 0)
        MessageDlg("Errore durante l'elaborazione: nella tabella " + file + " " + motivo +
                       ".\r\nNessuna fattura è stata integrata",
                   TipoMsg::Error, mbOK, this);
    else if (annullata)
        MessageDlg(QStringLiteral("Elaborazione annullata: nessuna fattura è stata integrata"), TipoMsg::Information,
                   mbOK, this);
    else
        MessageDlg("Elaborazione completata\r\n- Analizzate " + QString::number(totale) + " fatture\r\n- Integrate " +
                       QString::number(integrate) + " fatture\r\n- Fallite " + QString::number(fallite) +
                       " integrazioni",
                   TipoMsg::Information, mbOK, this);
}

// ---------------------------------------------------------------- recommended services

void TImportDatiForm::scegliArchivio(QLineEdit *campo)
{
    QFileDialog d(this, QStringLiteral("Selezione archivio"));
    d.setObjectName(QStringLiteral("DialogApri"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setNameFilter(QStringLiteral("Archivi Interbase (*.gdb *.fdb)"));
    d.setFileMode(QFileDialog::ExistingFile);
    // Starts from the current folder, then moves to the folder of the archive already in the
    // field, if there is one.
    d.setDirectory(QString());
    if (!campo->text().isEmpty())
        d.setDirectory(QFileInfo(campo->text()).absolutePath());
    // Closing the dialog without a choice leaves the field as it was.
    if (ExecModal(&d) != mrOk || d.selectedFiles().isEmpty())
        return;
    campo->setText(d.selectedFiles().first());
}

void TImportDatiForm::ButtonOriginePrConsClick() { scegliArchivio(EditOriginePrCons); }
void TImportDatiForm::ButtonDestinazionePrConsClick() { scegliArchivio(EditDestinazionePrCons); }

bool TImportDatiForm::apriArchivioPrCons(IBDatabase &db, const QString &percorso, bool origine)
{
    // Accepts both kinds of slash: "C:\dati\a.gdb" splits after position 7 into "C:\dati\" and
    // "a.gdb". Without a separator the index is -1, so the folder is empty and the whole text is
    // the file name.
    const int separatore = std::max(percorso.lastIndexOf(QLatin1Char('/')), percorso.lastIndexOf(QLatin1Char('\\')));
    const Esito apertura =
        ApriArchivio(&db, percorso.left(separatore + 1), percorso.mid(separatore + 1), QString(), QString(), this);
    if (apertura)
        return true;
    // The reason must be taken from apertura; when it has none, the message ends after its first
    // sentence without a colon.
    const QString motivo = apertura.Testo();
    MessageDlg((origine ? QStringLiteral("Errore apertura archivio origine")
                        : QStringLiteral("Errore apertura archivio destinazione")) +
                   (motivo.isEmpty() ? QString() : QStringLiteral(":\r\n") + motivo),
               TipoMsg::Error, mbOK, this);
    return false;
}

// The checks on the path come before the question, so the operator is not asked to confirm an
// operation that cannot start.
void TImportDatiForm::ButtonAzzeraPrConsClick()
{
    if (inCorso_)
        return;
    const QString destinazione = EditDestinazionePrCons->text();
    if (destinazione.isEmpty()) {
        Avviso(QStringLiteral("E' necessario specificare il database di destinazione"), this);
        return;
    }
    if (!QFileInfo(destinazione).isFile()) {
        Avviso(QStringLiteral("Il database di destinazione non esiste"), this);
        return;
    }
    // every row goes: the operator names the archive once more
    if (!Conferma("Eliminare tutte le prestazioni consigliate dell'archivio di destinazione\r\n" + destinazione + "?",
                  this))
        return;
    IBDatabase db;
    if (!apriArchivioPrCons(db, destinazione, false))
        return;
    // Connection, transaction and query are local and declared in this order, so they are
    // destroyed in reverse and none outlives what it depends on.
    TransazionePropria tr(nullptr, &db);
    // NoWait makes a conflict with another user's open transaction fail at once instead of holding
    // the window still. It must be set before the guard below begins its work.
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery q(nullptr, &db, &tr);
    try {
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        SvuotaTabella(q, QStringLiteral("PRESTAZCONSIGLIATE"));
        // Reached just when the deletion has not thrown: an error skips it and leads to the
        // message.
        g.Conferma();
    } catch (const IBError &) {
        MessageDlg(QStringLiteral("Errore interno durante l'azzeramento della tabella"), TipoMsg::Error, mbOK, this);
    }
    q.Close();
    db.Close();
}

// Every check that can refuse the import comes before the controls are locked, so these early
// returns have nothing to unlock.
void TImportDatiForm::ButtonImportPrConsClick()
{
    if (inCorso_)
        return;
    const QString origine = EditOriginePrCons->text(), destinazione = EditDestinazionePrCons->text();
    if (origine.isEmpty()) {
        Avviso(QStringLiteral("E' necessario specificare il database di origine"), this);
        return;
    }
    if (destinazione.isEmpty()) {
        Avviso(QStringLiteral("E' necessario specificare il database di destinazione"), this);
        return;
    }
    if (!QFileInfo(origine).isFile()) {
        Avviso(QStringLiteral("Il database di origine non esiste"), this);
        return;
    }
    if (!QFileInfo(destinazione).isFile()) {
        Avviso(QStringLiteral("Il database di destinazione non esiste"), this);
        return;
    }
    IBDatabase dbOrigine, dbDestinazione;
    // The destination is not opened if the origin fails, so the operator sees one error at a time.
    if (!apriArchivioPrCons(dbOrigine, origine, true) || !apriArchivioPrCons(dbDestinazione, destinazione, false))
        return;
    const QString tabella = QStringLiteral("PRESTAZCONSIGLIATE");
    if (!TabellaPresente(&dbOrigine, tabella)) {
        Avviso(QStringLiteral("Attenzione: non è stata trovata la tabella delle prestazioni consigliate nell'archivio "
                              "di origine"),
               this);
        return;
    }
    if (!TabellaPresente(&dbDestinazione, tabella)) {
        Avviso(QStringLiteral("Attenzione: non è stata trovata la tabella delle prestazioni consigliate nell'archivio "
                              "di destinazione"),
               this);
        return;
    }

    // the origin in a snapshot taken before the first insert: rows appended by
    // the transfer are not read again, even when both are one file
    TransazionePropria trOrigine(nullptr, &dbOrigine), trDestinazione(nullptr, &dbDestinazione);
    for (IBTransaction *t : {&trOrigine, &trDestinazione})
        t->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery lettura(nullptr, &dbOrigine, &trOrigine), scrittura(nullptr, &dbDestinazione, &trDestinazione);
    qint64 totale = 0;
    try {
        // Counting and reading share this transaction and so the same snapshot: the total matches
        // the rows the loop will meet, even if others add some meanwhile.
        trOrigine.StartTransaction();
        totale = ContaPrestazConsigliate(lettura);
    } catch (const IBError &) {
        MessageDlg(QStringLiteral("Errore interno durante l'import"), TipoMsg::Error, mbOK, this);
        return;
    }
    if (totale == 0) {
        MessageDlg(QStringLiteral("Non sono state trovate prestazioni da importare"), TipoMsg::Information, mbOK, this);
        return;
    }

    bloccaControlli(true);
    bool fallito = false, annullato = false;
    {
        TInfoElabForm info(this);
        info.setWindowIcon(windowIcon());
        info.Label1->setText(QStringLiteral("Importazione in corso"));
        info.BarraProgresso->setValue(0);
        InfoElab = &info;
        info.Mostra();
        Progresso progresso(info, totale);
        try {
            // campi is worked out once when the queries are opened and then passed to each copy;
            // it belongs to this pair of queries.
            const std::vector<int> campi = ApriPrestazConsigliate(lettura, scrittura);
            trDestinazione.StartTransaction();
            qint64 n = 0;
            // A copy that returns false stops the loop just as an exception does. The cancel flag
            // is read after the copy, so the current row is finished first.
            for (; !lettura.Eof() && !fallito && !annullato; lettura.Next()) {
                progresso(++n);
                fallito = !CopiaPrestazConsigliata(lettura, campi, scrittura);
                annullato = info.Annullato;
            }
        } catch (const IBError &) {
            // the layer has written the statement to "Errore.sql"
            fallito = true;
        }
        InfoElab = nullptr;
        info.close();
    }

    // the transfer stays whole or goes whole
    bool riuscito = !fallito && !annullato;
    try {
        // Both queries are closed before their transactions end. An error in closing also lands in
        // the catch below, so the import is not reported as done.
        lettura.Close();
        scrittura.Close();
        // curavel-aree: fine (the transfer ends with its queries; the origin's read ends)
        if (riuscito)
            trDestinazione.Commit();
        // curavel-aree: fine (the transfer ends with its queries; the origin's read ends)
        else if (trDestinazione.Active())
            trDestinazione.Rollback();
    } catch (const IBError &) {
        // A commit that fails must count as a failed import: both flags change and the inserted
        // rows are rolled back if the transaction is still active.
        riuscito = false;
        fallito = true;
        try {
            // curavel-aree: fine (the transfer ends with its queries; the origin's read ends)
            if (trDestinazione.Active())
                trDestinazione.Rollback();
        } catch (const IBError &) {
            // a rollback that fails: the engine drops the transaction's work
        }
    }
    // The origin's transaction is ended whatever became of the destination's, and an error here
    // does not change the result already decided.
    try {
        // curavel-aree: fine (the transfer ends with its queries; the origin's read ends)
        if (trOrigine.Active())
            trOrigine.Commit();
    } catch (const IBError &) {
        // only read
    }
    // The archives are closed after both transactions have been dealt with, and the buttons come
    // back last, so a new run cannot overlap with this one.
    dbOrigine.Close();
    dbDestinazione.Close();
    bloccaControlli(false);
    // Failure is tested before cancel, so an error is not hidden by a click on cancel. The success
    // message can give totale because the loop then ran to the end of the counted rows.
    if (fallito)
        MessageDlg(QStringLiteral("Errore interno durante l'import"), TipoMsg::Error, mbOK, this);
    else if (annullato)
        MessageDlg(QStringLiteral("Importazione annullata"), TipoMsg::Information, mbOK, this);
    else
        MessageDlg("Importati " + QString::number(totale) + " record", TipoMsg::Information, mbOK, this);
}

} // namespace curavel
