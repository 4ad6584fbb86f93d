// The host program: it stands where the clinic's own program stands. It keeps
// the users database's own tables, can lay out a demo installation, and calls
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
#include <QSpinBox>
#include <QVBoxLayout>
#include <dlfcn.h>
#include <unistd.h>

#include "Ospite.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

// The library's entries as the host knows them, in ordinal order.
const char *const kVoci[] = {
    "ShowModalAgendaFormX", "ShowFatture3FormX", "ShowSincroDatiFormX", "ShowIntInfFormX", "ShowRegBrimoFormX",
    "ShowImpoMailFormX", "ShowSincCliFormX", "ShowRicAgeDaStoFormX", "ShowManutFormX", "ShowSMSMultiFormX",
    "ShowPopolaNomiFormX", "ShowPrestStdFormX", "ShowPersonalFormX", "StFtMedSport", "InserisciFtMedSport",
    "ShowConfSmsFormX", "ShowTerapieFormX", "ShowImportFTFormX", "ShowRichiamiFormX", "ShowRefertiFormX",
    "ShowPrestConsFormX", "ShowRicCodFormX", "ShowPersoneFormX", "ShowMacchinFormX", "ShowStanzeFormX",
    "ShowProfAppFormX", "ShowImpProfFormX", "ShowProfessFormX", "ShowFrasiFormX", "ShowDittaFormX",
    "ShowFattureProfFormX", "ShowFatture2FormX", "ShowPreFattureFormX", "ShowFattureFormX", "ShowSettBFormX",
    "ShowStApp1FormX", "ShowClientiFormX", "ShowColoriFormX", "ShowImpVarFormX", "ShowOrarioLFormX",
    "ShowAgendaFormX", "ShowImportDatiFormX"};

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

bool disponibile(const QString &voce)
{
    return libreria() && dlsym(libreria(), voce.toUtf8().constData());
}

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
        resize(420, 360);
    }
};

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
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    ImpostaAmbienteFirebird();
    QApplication app(argc, argv);
    app.setApplicationName("Curavel");
    ImpostaAmbienteFirebird();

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
    p.process(app);

    Chiamata c{p.value(voce), p.value(utente).toInt(), p.value(finestra).toInt(), p.value(data), p.value(prof), p.value(ora)};

    if (p.isSet(demo)) {
        const QString cartella = QDir(p.value(demo)).absolutePath() + "/";
        QString errore;
        if (!Ospite::PreparaDemo(QCoreApplication::applicationDirPath() + "/", cartella, &errore)) {
            QMessageBox::critical(nullptr, "Curavel", "Installazione dimostrativa non preparata:\n" + errore);
            return 1;
        }
        // The library finds the users database beside the running program: run the copy.
        QByteArrayList args = {QFile::encodeName(cartella + "curavel-host")};
        if (!c.voce.isEmpty())
            args << "--voce" << c.voce.toUtf8();
        args << "--utente" << QByteArray::number(c.utente) << "--finestra" << QByteArray::number(c.finestra);
        std::vector<char *> argvNuovo;
        for (auto &a : args)
            argvNuovo.push_back(a.data());
        argvNuovo.push_back(nullptr);
        execv(argvNuovo[0], argvNuovo.data());
        QMessageBox::critical(nullptr, "Curavel", "Avvio del programma dimostrativo non riuscito.");
        return 1;
    }

    QString errore;
    if (!Ospite::TabelleOspite(QCoreApplication::applicationDirPath() + "/", &errore)) {
        QMessageBox::critical(nullptr, "Curavel", "Database utenti non disponibile:\n" + errore);
        return 1;
    }
    return esegui(app, c);
}
