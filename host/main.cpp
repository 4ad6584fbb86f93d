// The host program: it stands where the clinic's own program stands. It keeps
// the users database's own tables, can lay out a demo installation or a
// clinic's own empty one (--installa, a terminal's command), and calls
// the library's exported entries by name with a user number and a window slot,
// running the event loop until the last window closes.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QVBoxLayout>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <iostream>
#include <pthread.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

#include "Ospite.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/RichiestaStampa.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

// The library's entries as the host knows them, in ordinal order.
const char *const kVoci[] = {
    "ShowModalAgendaFormX", "ShowFatture3FormX",  "ShowSincroDatiFormX",  "ShowIntInfFormX",   "ShowRegBrimoFormX",
    "ShowImpoMailFormX",    "ShowSincCliFormX",   "ShowRicAgeDaStoFormX", "ShowManutFormX",    "ShowSMSMultiFormX",
    "ShowPopolaNomiFormX",  "ShowPrestStdFormX",  "ShowPersonalFormX",    "StFtMedSport",      "InserisciFtMedSport",
    "ShowConfSmsFormX",     "ShowTerapieFormX",   "ShowImportFTFormX",    "ShowRichiamiFormX", "ShowRefertiFormX",
    "ShowPrestConsFormX",   "ShowRicCodFormX",    "ShowPersoneFormX",     "ShowMacchinFormX",  "ShowStanzeFormX",
    "ShowProfAppFormX",     "ShowImpProfFormX",   "ShowProfessFormX",     "ShowFrasiFormX",    "ShowDittaFormX",
    "ShowFattureProfFormX", "ShowFatture2FormX",  "ShowPreFattureFormX",  "ShowFattureFormX",  "ShowSettBFormX",
    "ShowStApp1FormX",      "ShowClientiFormX",   "ShowColoriFormX",      "ShowImpVarFormX",   "ShowOrarioLFormX",
    "ShowAgendaFormX",      "ShowImportDatiFormX"};

struct Chiamata {
    QString voce;
    int utente = 1;
    int finestra = 1;
    QString data, professionista, ora; // modal agenda
};

void *libreria()
{
    static void *h = [] {
        const QByteArray p = QFile::encodeName(QCoreApplication::applicationDirPath() + "/libCuravelF.so");
        void *x = dlopen(p.constData(), RTLD_NOW | RTLD_GLOBAL);
        if (!x)
            qCritical("Libreria non caricata: %s", dlerror());
        return x;
    }();
    return h;
}

bool disponibile(const QString &voce) { return libreria() && dlsym(libreria(), voce.toUtf8().constData()); }

// Calls an entry by name; false when the library does not export it.
bool chiama(const Chiamata &c)
{
    void *f = libreria() ? dlsym(libreria(), c.voce.toUtf8().constData()) : nullptr;
    if (!f)
        return false;
    Ospite::RegistraFinestra(QCoreApplication::applicationDirPath() + "/", c.finestra, c.voce);
    if (c.voce == "ShowModalAgendaFormX") {
        using F = int (*)(int, const char *, const char *, const char *);
        reinterpret_cast<F>(f)(c.utente, c.data.toUtf8().constData(), c.professionista.toUtf8().constData(),
                               c.ora.toUtf8().constData());
    } else if (c.voce == "StFtMedSport" || c.voce == "InserisciFtMedSport") {
        return false; // document operations are called by the clinic's program with its own arguments
    } else {
        using F = int (*)(int, int);
        reinterpret_cast<F>(f)(c.utente, c.finestra);
    }
    return true;
}

void provaStampa(int utente);

// The host's own small window: the entries this library exports, to call one.
class Lanciatore : public QWidget {
public:
    explicit Lanciatore(const QString &avviso)
    {
        setWindowTitle("Curavel - programma ospite");
        auto *l = new QVBoxLayout(this);
        if (!avviso.isEmpty())
            l->addWidget(new QLabel(avviso));
        auto *lista = new QListWidget;
        for (const char *v : kVoci)
            if (disponibile(v) && QString(v).startsWith("Show") && QString(v) != "ShowModalAgendaFormX")
                lista->addItem(v);
        if (lista->count() == 0)
            l->addWidget(new QLabel("Questa libreria non esporta ancora nessuna finestra."));
        l->addWidget(lista);
        auto *riga = new QHBoxLayout;
        auto *utente = new QSpinBox;
        utente->setRange(1, 9999);
        riga->addWidget(new QLabel("Utente:"));
        riga->addWidget(utente);
        auto *apri = new QPushButton("Apri");
        riga->addWidget(apri);
        l->addLayout(riga);
        connect(apri, &QPushButton::clicked, this, [=] {
            if (auto *it = lista->currentItem())
                chiama({it->text(), utente->value(), 1, {}, {}, {}});
        });
        // a double click opens as "Apri" does
        connect(lista, &QListWidget::itemDoubleClicked, this, [=](QListWidgetItem *it) {
            chiama({it->text(), utente->value(), 1, {}, {}, {}});
        });
        // The two sibling libraries, tried on the agenda professionals of the archive.
        auto *prove = new QHBoxLayout;
        auto *ricerca = new QPushButton("Prova ricerca");
        auto *stampa = new QPushButton("Prova stampa");
        auto *esito = new QLabel;
        prove->addWidget(ricerca);
        prove->addWidget(stampa);
        l->addLayout(prove);
        l->addWidget(esito);
        connect(ricerca, &QPushButton::clicked, this, [=] {
            RichiestaRicercaRVM r;
            r.NomeTabella = "PROFAPP";
            r.CampiRic = {{"CODICE", "Codice"}, {"DESCRIZIONE", "Descrizione"}};
            r.FocusIniziale = "DESCRIZIONE";
            r.CampiRitorno = {"CODICE", "DESCRIZIONE"};
            const QString scelta = EseguiRicercaRVM(utente->value(), nullptr, r.Testo(), true);
            esito->setText(scelta.isEmpty() ? "Nessuna scelta." : "Scelto: " + scelta);
        });
        connect(stampa, &QPushButton::clicked, this, [=] { provaStampa(utente->value()); });
        resize(420, 360);
    }
};

// A print of the agenda professionals through the report library, with the
// demo's project: the way the library's windows print.
void provaStampa(int utente)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    TTabXForm *tabx = new TTabXForm(nullptr, 0);
    MostraEsito(tabx->Apertura());
    tabx->SetUserPerNum(utente);
    TTabXForm **cella = new TTabXForm *(tabx);
    {
        TDataModuleCuravelF dm(nullptr, cella);
        MostraEsito(dm.Apertura());
        if (tabx->IBDatabase1()->Connected()) {
            TRichiestaStampa s(tabx);
            s.ColonneTestate = {"DITTA VARCHAR(100)"};
            s.ColonneRighe = {"CODICE VARCHAR(10)", "DESCRIZIONE VARCHAR(40)", "IMPORTO DOUBLE PRECISION"};
            s.Testata = {tabx->Ditta()};
            IBQuery q(nullptr, tabx->IBDatabase1(), tabx->IBTransaction1());
            tabx->IBTransaction1()->Assicura();
            q.SQL = {"SELECT CODICE, DESCRIZIONE, TEMPO FROM PROFAPP ORDER BY CODICE"};
            q.Open();
            for (; !q.Eof(); q.Next())
                s.Righe.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsFloat()});
            q.Close();
            s.NomeFileReport = "Prova.lst";
            s.TitoloStampa = "Professionisti dell'agenda";
            s.Modo = TRichiestaStampa::Anteprima;
            s.Esegui();
        }
    }
    delete tabx;
    delete cella;
}

// Ctrl+C and SIGTERM end the program as closing its windows does. The
// database client sets a handler of its own at its first use, which shuts the
// engine down and leaves the program running, and a signal delivered to one of
// the engine's threads breaks its waits (a later detach never returns). So the
// two signals stay blocked in every thread from the start, and the event loop
// reads them from a descriptor.
const int kSegnali[] = {SIGINT, SIGTERM};
bool g_ignorato[2] = {false, false}; // ignored at start (nohup, a background job): left so
bool g_terminato = false;

sigset_t insiemeSegnali()
{
    sigset_t s;
    sigemptyset(&s);
    for (int x : kSegnali)
        sigaddset(&s, x);
    return s;
}

// Before any thread starts, so that they all inherit the block.
void trattieniSegnali()
{
    for (int i = 0; i < 2; ++i) {
        struct sigaction sa {};
        ::sigaction(kSegnali[i], nullptr, &sa);
        g_ignorato[i] = sa.sa_handler == SIG_IGN;
    }
    const sigset_t s = insiemeSegnali();
    ::pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

bool segnaleInAttesa()
{
    sigset_t attesa;
    ::sigpending(&attesa);
    for (int x : kSegnali)
        if (sigismember(&attesa, x))
            return true;
    return false;
}

// No loop to end (a start that failed), or closing after a first signal:
// a signal now ends the program at once.
void segnaliPredefiniti()
{
    for (int i = 0; i < 2; ++i)
        if (!g_ignorato[i])
            ::signal(kSegnali[i], SIG_DFL);
    const sigset_t s = insiemeSegnali();
    ::pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
}

void gestisciSegnali(QApplication &app)
{
    const sigset_t s = insiemeSegnali();
    const int fd = ::signalfd(-1, &s, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) {
        segnaliPredefiniti();
        return;
    }
    auto *avviso = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
    QObject::connect(avviso, &QSocketNotifier::activated, &app, [fd, avviso] {
        signalfd_siginfo info;
        while (::read(fd, &info, sizeof info) == ssize_t(sizeof info)) {
        }
        avviso->setEnabled(false);
        // a second Ctrl+C ends the program at once, should closing hang
        segnaliPredefiniti();
        // every loop ends, modal ones too; the windows close once the stack is unwound
        g_terminato = true;
        QCoreApplication::exit(0);
    });
}

int esegui(QApplication &app, const Chiamata &c)
{
    QString avviso;
    if (!c.voce.isEmpty() && !chiama(c))
        avviso = QStringLiteral("La voce %1 non è disponibile in questa libreria.").arg(c.voce);
    bool aperte = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        aperte |= w->isVisible();
    if (!aperte || !avviso.isEmpty()) {
        if (c.voce.isEmpty() || !avviso.isEmpty()) {
            auto *l = new Lanciatore(avviso);
            l->setAttribute(Qt::WA_DeleteOnClose);
            l->show();
        } else {
            return 0; // the entry opened nothing (a check failed) and said why
        }
    }
    // a signal taken while the entry was opening leaves no loop to run
    const int esito = g_terminato ? 0 : app.exec();
    // Left open only when a signal ended the loop: they store their positions
    // and free their connections as on any close, and go as the loop's end
    // would have taken them.
    QApplication::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return esito;
}

// The options of a new clinic's installation, in both parsers: the window's
// --help lists them too.
struct OpzioniInstallazione {
    QCommandLineOption installa{
        "installa",
        "Prepara l'installazione vuota di uno studio: l'archivio in <cartella>/dati/archivio.fdb, "
        "il database degli utenti accanto al programma (o sul server che nomina il suo "
        "user/dati.ini), il primo utente; poi esce.",
        "cartella"};
    QCommandLineOption ditta{"ditta", "Nome dello studio (chiesto se manca).", "nome"};
    QCommandLineOption partitaIva{"partita-iva", "Partita IVA dello studio, 11 cifre (chiesta se manca).", "numero"};
    QCommandLineOption nomeUtente{"nome-utente", "Nome del primo utente, il numero 1 (chiesto se manca).", "nome"};
    QCommandLineOption bin{"bin", "Cartella bin, con i progetti di stampa (predefinita: <cartella>/bin).", "cartella"};
    QCommandLineOption temp{"temp", "Cartella delle tabelle temporanee (predefinita: <cartella>/temp).", "cartella"};
    QList<QCommandLineOption> tutte() const { return {installa, ditta, partitaIva, nomeUtente, bin, temp}; }
};

bool perInstallare(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--installa") == 0 || std::strncmp(argv[i], "--installa=", 11) == 0)
            return true;
    return false;
}

// A value missing from the command line, asked on the terminal; false when
// there is no terminal to ask on or nothing was typed.
bool chiedi(QString &valore, const char *domanda)
{
    if (!valore.trimmed().isEmpty())
        return true;
    if (!::isatty(STDIN_FILENO))
        return false;
    std::printf("%s: ", domanda);
    std::fflush(stdout);
    std::string riga;
    if (!std::getline(std::cin, riga))
        return false;
    valore = QString::fromLocal8Bit(riga.c_str()).trimmed();
    return !valore.isEmpty();
}

// A terminal's command, also where there is no screen (a server reached through ssh).
int installa(QCoreApplication &app)
{
    const OpzioniInstallazione o;
    QCommandLineParser p;
    p.setApplicationDescription("Programma ospite della libreria Curavel: installazione di uno studio");
    p.addHelpOption();
    p.addOptions(o.tutte());
    p.process(app);
    Ospite::NuovaInstallazione n{p.value(o.installa),   p.value(o.ditta), p.value(o.partitaIva),
                                 p.value(o.nomeUtente), p.value(o.bin),   p.value(o.temp)};
    const std::pair<QString *, const char *> domande[] = {{&n.ditta, "Nome dello studio (--ditta)"},
                                                          {&n.partitaIva, "Partita IVA (--partita-iva)"},
                                                          {&n.nomeUtente, "Nome del primo utente (--nome-utente)"}};
    for (const auto &[valore, domanda] : domande)
        if (!chiedi(*valore, domanda)) {
            std::fprintf(stderr, "Installazione non preparata: manca %s.\n", domanda);
            return 1;
        }
    QString errore;
    if (!Ospite::PreparaInstallazione(QCoreApplication::applicationDirPath() + "/", n, &errore)) {
        std::fprintf(stderr, "Installazione non preparata: %s\n", errore.toLocal8Bit().constData());
        return 1;
    }
    std::printf("Installazione dello studio %s preparata: archivio %s, utente 1 %s.\n",
                n.ditta.simplified().toLocal8Bit().constData(),
                QDir::cleanPath(QDir(n.cartella).absoluteFilePath("dati/archivio.fdb")).toLocal8Bit().constData(),
                n.nomeUtente.simplified().toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    trattieniSegnali();
    const bool ambiente = ImpostaAmbienteFirebird();
    if (perInstallare(argc, argv)) {
        // nothing to close: a signal ends it at once; without its lock folder it has said why
        segnaliPredefiniti();
        if (!ambiente)
            return 1;
        QCoreApplication app(argc, argv);
        return installa(app);
    }
    QApplication app(argc, argv);
    app.setApplicationName("Curavel");
    // without its lock folder the engine would share the system's: open nothing.
    // No engine has started, so a signal may end the program while it says why.
    if (!ambiente) {
        segnaliPredefiniti();
        ImpostaAmbienteFirebird();
        return 1;
    }

    QCommandLineParser p;
    p.setApplicationDescription("Programma ospite della libreria Curavel");
    p.addHelpOption();
    QCommandLineOption demo("demo", "Prepara un'installazione dimostrativa nella cartella e la avvia.", "cartella");
    QCommandLineOption voce("voce", "Voce esportata da chiamare.", "nome");
    QCommandLineOption utente("utente", "Numero dell'utente.", "numero", "1");
    QCommandLineOption finestra("finestra", "Identificativo della finestra dell'ospite.", "numero", "1");
    QCommandLineOption data("data", "Data dell'agenda modale (gg/mm/aaaa).", "data");
    QCommandLineOption prof("professionista", "Professionista dell'agenda modale.", "codice");
    QCommandLineOption ora("ora", "Ora dell'agenda modale (hh:nn).", "ora");
    p.addOptions({demo, voce, utente, finestra, data, prof, ora});
    p.addOptions(OpzioniInstallazione().tutte());
    p.process(app);

    Chiamata c{p.value(voce), p.value(utente).toInt(), p.value(finestra).toInt(),
               p.value(data), p.value(prof),           p.value(ora)};

    if (p.isSet(demo)) {
        const QString cartella = QDir(p.value(demo)).absolutePath() + "/";
        QString errore;
        if (!Ospite::PreparaDemo(QCoreApplication::applicationDirPath() + "/", cartella, &errore)) {
            segnaliPredefiniti();
            QMessageBox::critical(nullptr, "Curavel", "Installazione dimostrativa non preparata:\n" + errore);
            return 1;
        }
        // Ctrl+C while the installation was laid out: it is whole, and the program ends here.
        if (segnaleInAttesa())
            return 0;
        // The library finds the users database beside the running program: run the copy.
        // The copy inherits the block and any signal still waiting.
        QByteArrayList args = {QFile::encodeName(cartella + "curavel-host")};
        if (!c.voce.isEmpty())
            args << "--voce" << c.voce.toUtf8();
        args << "--utente" << QByteArray::number(c.utente) << "--finestra" << QByteArray::number(c.finestra);
        std::vector<char *> argvNuovo;
        for (auto &a : args)
            argvNuovo.push_back(a.data());
        argvNuovo.push_back(nullptr);
        execv(argvNuovo[0], argvNuovo.data());
        segnaliPredefiniti();
        QMessageBox::critical(nullptr, "Curavel", "Avvio del programma dimostrativo non riuscito.");
        return 1;
    }

    QString errore;
    if (!Ospite::TabelleOspite(QCoreApplication::applicationDirPath() + "/", &errore)) {
        segnaliPredefiniti();
        QMessageBox::critical(nullptr, "Curavel", "Database utenti non disponibile:\n" + errore);
        return 1;
    }
    gestisciSegnali(app);
    return esegui(app, c);
}
