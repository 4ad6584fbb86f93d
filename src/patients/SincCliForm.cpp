/*
 * Compares the clinical-chart program's Paradox client table with CLIENTI and inserts the clients
 * that are missing. The analysis runs at opening and on "Aggiorna": it leaves the missing clients
 * in TabBuffer, and their count decides whether "Sincronizza" is enabled. The run then reads
 * TabBuffer alone and writes through the context's transaction, while look-ups of codes go through
 * a private one. Failures travel as exceptions carrying the text to show, which ends up in
 * EditInfo.
 */
#include "patients/SincCliForm.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <stdexcept>

#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "patients/ClientiBrimo.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"

namespace curavel {

namespace {

// The text crosses std::runtime_error as UTF-8, and messaggio turns it back, so accented letters
// survive.
[[noreturn]] void fallisci(const QString &testo) { throw std::runtime_error(testo.toStdString()); }
QString messaggio(const std::exception &e) { return QString::fromStdString(e.what()); }

} // namespace

TSincCliForm::TSincCliForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("SincCliForm"));
    auto *v = new QVBoxLayout(this);
    EditInfo = CampoSolaLettura(this, QStringLiteral("EditInfo"));
    v->addWidget(EditInfo);
    auto *h = new QHBoxLayout;
    ButtonSincronizza = Pulsante(this, QStringLiteral("ButtonSincronizza"), QStringLiteral("&Sincronizza"));
    ButtonAggiorna = Pulsante(this, QStringLiteral("ButtonAggiorna"), QString());
    ButtonAggiorna->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ButtonAggiorna->setToolTip(QStringLiteral("Aggiorna"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    h->addWidget(ButtonSincronizza);
    h->addWidget(ButtonAggiorna);
    h->addStretch(1);
    h->addWidget(ButtonChiudi);
    v->addLayout(h);
    resize(460, sizeHint().height());
    setFixedHeight(sizeHint().height());

    TTabXForm *t = TabX();
    // Look-ups have a transaction of their own, apart from the one that writes. Concurrency gives
    // it a stable snapshot, and NoWait makes a lock conflict fail at once instead of hanging the
    // window.
    TransazionePrivata = new TransazionePropria(this, t->IBDatabase1());
    TransazionePrivata->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    QueryCliente = new IBQuery(this, t->IBDatabase1(), TransazionePrivata);
    PreparaCodiceInAnagrafica(*QueryCliente);

    Collega(ButtonSincronizza, &QPushButton::clicked, this, [this] { ButtonSincronizzaClick(); });
    Collega(ButtonAggiorna, &QPushButton::clicked, this, [this] { ControllaStatus(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    // This already runs a whole analysis, so the widgets, the private transaction and the prepared
    // query must all exist by now.
    Inizializzazione();
    // centred on the screen by itself: the progress window of the opening has
    // already given it a native window, which the window manager would place
    CentraSulloSchermo(this, owner);
}

// Defined here because the header only forward-declares TabellaParadox, and unique_ptr needs the
// complete type to destroy TabBuffer.
TSincCliForm::~TSincCliForm() = default;

void TSincCliForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Sincronizza clienti"));
    ControllaStatus();
}

QString TSincCliForm::cartellaBuffer() const
{
    return PercorsoParadox(TabX()->GetV(ChiaveContesto::TabTempDir), QStringLiteral("BUFFCLI"));
}

// Starts the private transaction at the first look-up and leaves it open, so the look-ups that
// follow share one snapshot.
bool TSincCliForm::clientePresente(const QString &codice)
{
    try {
        if (!TransazionePrivata->InTransaction())
            TransazionePrivata->StartTransaction();
        return CodiceInAnagrafica(*QueryCliente, codice);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        fallisci(QStringLiteral("Errore durante la consultazione dell'anagrafica clienti"));
    }
}

void TSincCliForm::ControllaStatus()
{
    TInfoElabForm info(this);
    info.ButtonAnnulla->hide();
    info.BarraProgresso->hide();
    info.Label1->setText(QStringLiteral("Inizializzazione"));
    info.Mostra();
    int numero = 0;
    // An empty answer means the link is usable; otherwise the text is the reason, shown as it is,
    // and the analysis is skipped.
    QString testo = ControllaCollegamentoBrimo(TabX(), false);
    if (testo.isEmpty()) {
        try {
            numero = ComponiBufferClienti(info);
            testo = numero > 0 ? "Clienti da riversare: " + QString::number(numero)
                               : QStringLiteral("Nessun cliente da riversare");
        } catch (const std::exception &e) {
            numero = 0;
            testo = messaggio(e);
        }
    }
    // A failed or skipped analysis leaves numero at 0, so the run cannot be started from it.
    ButtonSincronizza->setEnabled(numero > 0);
    EditInfo->setText(testo);
    info.close();
}

// Checks the source table, clears the old work table, collects in memory the source rows whose
// code is not in CLIENTI, then creates the new work table from them in one go. It returns the
// number of rows and leaves the table open in TabBuffer, even when there are none.
int TSincCliForm::ComponiBufferClienti(TInfoElabForm &info)
{
    TabellaParadox brimo;
    try {
        brimo.Apri(PercorsoClientiBrimo(TabX()));
    } catch (const ParadoxError &) {
        fallisci(QStringLiteral("Tabella clienti Brimo non accessibile"));
    }
    if (!CampiBrimoMancanti(brimo).isEmpty())
        fallisci(QStringLiteral("Tabella clienti Brimo non accessibile"));

    const QString cartella = cartellaBuffer();
    const QString tabella = cartella + QStringLiteral("/CLIENTI.DB");
    // The previous analysis left this table open exclusively. It has to be released first, or the
    // exclusive test below would fail against this very window and the files could not be
    // replaced.
    TabBuffer.reset();
    if (!QFileInfo(cartella).isDir()) {
        if (!QDir().mkpath(cartella))
            fallisci(QStringLiteral("Impossibile creare la directory temporanea: \"%1\"").arg(cartella));
    } else if (QFileInfo::exists(tabella)) {
        // another import holding the table keeps it
        try {
            // The test table lives only inside the try, so its hold on the file ends before the
            // files are removed.
            TabellaParadox prova;
            prova.Apri(tabella, TabellaParadox::Apertura::Esclusiva);
        } catch (const ParadoxError &) {
            fallisci(QStringLiteral("Tabella temporanea non accessibile: \"%1\"").arg(tabella));
        }
        // The table, its primary index and its memo file go together; a leftover index or memo
        // file would not match the new table.
        for (const char *estensione : {"DB", "PX", "MB"})
            QFile::remove(cartella + "/CLIENTI." + QString::fromLatin1(estensione));
    }

    // the work table has those of the source's fields the import copies, as the source has them
    std::vector<CampoParadox> campi;
    // origine[k] is the source position of campi[k]. If source fields 0, 2 and 5 are copied,
    // origine is {0, 2, 5} and riga[1] holds field 2, which keeps each row in the column order of
    // the new table.
    std::vector<int> origine;
    for (int i = 0; i < int(brimo.Campi().size()); ++i)
        if (CampiBrimo().contains(brimo.Campi()[size_t(i)].nome, Qt::CaseInsensitive)) {
            campi.push_back(brimo.Campi()[size_t(i)]);
            origine.push_back(i);
        }

    info.BarraProgresso->show();
    info.Label1->setText(QStringLiteral("Analisi"));
    info.BarraProgresso->setValue(0);
    // A snapshot still open from an earlier analysis would not show the clients stored since, so
    // the scan starts on a new one.
    RiavviaTransazione(TransazionePrivata);

    std::vector<std::vector<QVariant>> righe;
    const int totale = brimo.RecordCount();
    AvanzamentoCadenzato passo(info, totale);
    int n = 0;
    for (brimo.First(); !brimo.Eof(); brimo.Next()) {
        // Counted before the skip, so the progress follows the rows read and reaches totale even
        // when few are copied.
        passo(++n);
        if (clientePresente(brimo.Testo(QStringLiteral("Codice"))))
            continue;
        std::vector<QVariant> riga;
        riga.reserve(origine.size());
        for (int i : origine)
            riga.push_back(brimo.Valore(i));
        righe.push_back(std::move(riga));
    }
    // Taken before righe is moved into Crea, after which its size means nothing.
    const int numero = int(righe.size());
    try {
        TabellaParadox::Crea(tabella, campi, brimo.NumeroChiavi() > 0 ? 1 : 0, std::move(righe), brimo.Codepage());
        TabBuffer = std::make_unique<TabellaParadox>();
        TabBuffer->Apri(tabella, TabellaParadox::Apertura::Esclusiva);
    } catch (const ParadoxError &) {
        // A table that failed to open must not stay in TabBuffer, since the run takes a non-null
        // pointer as a usable work table.
        TabBuffer.reset();
        fallisci(QStringLiteral("Tabella temporanea non accessibile: \"%1\"").arg(tabella));
    }
    return numero;
}

void TSincCliForm::ButtonSincronizzaClick()
{
    if (MessageDlg(QStringLiteral("Procedo con la sincronizzazione dei clienti?"), TipoMsg::Confirmation, mbYesNo,
                   this) != mrYes)
        return;
    try {
        RiversaBufferClienti();
        EditInfo->setText(QStringLiteral("Sincronizzazione effettuata"));
    } catch (const std::exception &e) {
        EditInfo->setText(messaggio(e));
    }
    MessageDlg(QStringLiteral("Elaborazione effettuata"), TipoMsg::Information, mbOK, this);
}

// Walks the work table once, checking each code again and inserting the client with the same
// prepared statement. It needs a preceding analysis that succeeded.
void TSincCliForm::RiversaBufferClienti()
{
    TInfoElabForm info(this);
    info.ButtonAnnulla->hide();
    info.BarraProgresso->hide();
    info.Label1->setText(QStringLiteral("Sincronizzazione"));
    info.Mostra();
    // Null when the last analysis stopped before its work table was open.
    if (!TabBuffer)
        fallisci(QStringLiteral("Errore durante la sincronizzazione"));
    TTabXForm *t = TabX();
    // curavel-aree: contesto (the corrections are one write under one guard on the context, all or none)
    IBTransaction *tr = t->IBTransaction1();
    IBQuery q(nullptr, t->IBDatabase1(), tr);
    q.CartellaErrore = CartellaLavoroPropria(t->GetV(ChiaveContesto::BinDir)); // the bin folder may be shared
    PreparaScritturaBrimo(q, false);
    // every stop undoes the run: nothing of it stays pending
    try {
        // Declared inside the try so that it is gone before a handler runs: the error dialog below
        // does not keep the write pending while it waits for the user.
        GuardiaScrittura g(tr);
        for (TabBuffer->First(); !TabBuffer->Eof(); TabBuffer->Next()) {
            const QString codice = TabBuffer->Testo(QStringLiteral("Codice"));
            // A code already present stops the whole run instead of being skipped. The button goes
            // off as well, so a new analysis has to come first.
            if (clientePresente(codice)) {
                ButtonSincronizza->setEnabled(false);
                fallisci(QStringLiteral("Il cliente \"%1\" risulta già presente: rieffettuare l'analisi").arg(codice));
            }
            ImpostaValoriBrimo(q, ValoriBrimo(*TabBuffer, QStringLiteral("EMail")));
            q.ExecSQL();
        }
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg("Errore interno: \r" + e.Messaggio(), TipoMsg::Error, mbOK, this);
        ButtonSincronizza->setEnabled(false);
        fallisci(QStringLiteral("Errore durante la sincronizzazione"));
    }
    // The work table still holds the clients just written, so a second run without a new analysis
    // would find them already present.
    ButtonSincronizza->setEnabled(false);
}

void AvviaSincCliForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    // The window is passed as a factory because its constructor already uses the context and its
    // database, reached through dm.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TSincCliForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
