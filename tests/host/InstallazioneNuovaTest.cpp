// A clinic set up from nothing: the host lays out its own empty installation,
// every exported entry opens on it, the first client, appointment and invoice
// are made; the archives copied with gbak are restored onto a new server, as
// its clinic user, where the invoices' numbering goes on.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "FinestreQuery.h"
#include "Installazione.h"
#include "Ospite.h"
#include "VociFinestre.h"
#include "agenda/DataModuleAgenda.h"
#include "document_data/DataModuleDocumenti.h"
#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormCuravel.h"
#include "foundation/TabXForm.h"
#include "patients/DataModuleClienti.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"
#include "query/QueryForm.h"
#include "query/StampaListe.h"
#include "query/TitStForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Studio = QStringLiteral("STUDIO MEDICO BERTI");
const QString PartitaIva = QStringLiteral("01234567890");

// The program's folder as a clinic installs it: the host itself, the
// libraries, the engine's configuration, the schema and the report projects.
// Only the host is copied (the program's folder is where it runs); the rest
// are links to the build's.
QString CartellaProgrammaNuova(const QString &radice)
{
    const QString build = QStringLiteral(CURAVEL_BUILD_DIR) + "/";
    const QString programma = radice + "/programma/";
    QDir().mkpath(programma);
    if (!QFile::copy(build + "curavel-host", programma + "curavel-host"))
        throw std::runtime_error("programma non copiato");
    QFile::setPermissions(programma + "curavel-host", QFile::permissions(build + "curavel-host"));
    QStringList voci = QDir(build).entryList({"lib*.so"}, QDir::Files);
    voci << "firebird"
         << "schema"
         << "Report";
    for (const QString &v : voci)
        if (!QFile::link(build + v, programma + v))
            throw std::runtime_error(("collegamento non creato: " + v).toStdString());
    return programma;
}

struct Esecuzione {
    int codice = -1;
    QString uscita;
};

// The command as a technician types it, without a terminal to ask on.
Esecuzione Comando(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("DISPLAY");
    ambiente.remove("WAYLAND_DISPLAY");
    ambiente.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programma + "curavel-host", argomenti);
    Esecuzione e;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
    }
    e.uscita = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() == QProcess::NormalExit)
        e.codice = p.exitCode();
    return e;
}

Esecuzione Esegui(const QString &programma, const QStringList &argomenti, const QProcessEnvironment &ambiente)
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programma, argomenti);
    Esecuzione e;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    e.uscita = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() == QProcess::NormalExit)
        e.codice = p.exitCode();
    return e;
}

// A new server for the restored clinic (scripts/server-firebird.sh), with the
// clinic's user STUDIO; stopped at the end, and with this program should it die.
class NuovoServer {
public:
    explicit NuovoServer(const QString &cartella) : cartella_(cartella)
    {
        const QString chiave = QString::number(QRandomGenerator::system()->generate64(), 36);
        amministratore_ = "Adm'" + chiave;
        password_ = "Stu\"" + chiave.left(6) + "'x";
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("ISC_PASSWORD", amministratore_);
        ambiente.insert("PASSWORD_UTENTE", password_);
        const Esecuzione e = Esegui("bash",
                                    {script(), "avvia", cartella_, "--legato-a",
                                     QString::number(QCoreApplication::applicationPid()), "--utente", "STUDIO"},
                                    ambiente);
        QFile porta(cartella_ + "/porta");
        if (e.codice != 0 || !porta.open(QIODevice::ReadOnly))
            motivo_ = "server non avviato: " + e.uscita;
        else
            porta_ = QString::fromLatin1(porta.readAll()).trimmed().toInt();
    }
    ~NuovoServer()
    {
        if (porta_ > 0)
            Esegui("bash", {script(), "ferma", cartella_}, QProcessEnvironment::systemEnvironment());
    }
    NuovoServer(const NuovoServer &) = delete;
    NuovoServer &operator=(const NuovoServer &) = delete;

    bool Avviato() const { return porta_ > 0; }
    QString Motivo() const { return motivo_; }
    QString Nome() const { return QStringLiteral("127.0.0.1/%1").arg(porta_); }
    QString Password() const { return password_; }
    QString Amministratore() const { return amministratore_; }

private:
    static QString script() { return QStringLiteral(CURAVEL_SOURCE_DIR) + "/scripts/server-firebird.sh"; }
    QString cartella_, amministratore_, password_, motivo_;
    int porta_ = 0;
};

// The session of a workstation of that server: its clinic user and password.
class SessioneStudio {
public:
    explicit SessioneStudio(const QString &password)
        : utente_(qgetenv("ISC_USER")), password_(qgetenv("ISC_PASSWORD")),
          utenteImpostato_(qEnvironmentVariableIsSet("ISC_USER")),
          passwordImpostata_(qEnvironmentVariableIsSet("ISC_PASSWORD"))
    {
        qputenv("ISC_USER", "STUDIO");
        qputenv("ISC_PASSWORD", password.toUtf8());
    }
    ~SessioneStudio()
    {
        if (utenteImpostato_)
            qputenv("ISC_USER", utente_);
        else
            qunsetenv("ISC_USER");
        if (passwordImpostata_)
            qputenv("ISC_PASSWORD", password_);
        else
            qunsetenv("ISC_PASSWORD");
    }
    SessioneStudio(const SessioneStudio &) = delete;
    SessioneStudio &operator=(const SessioneStudio &) = delete;

private:
    QByteArray utente_, password_;
    bool utenteImpostato_, passwordImpostata_;
};

// A block of the README: the lines from the one that starts with `inizio` to
// the one that starts with `fine` (both left out), without their indentation.
QString BloccoDelReadme(const QString &inizio, const QString &fine)
{
    QFile f(QStringLiteral(CURAVEL_SOURCE_DIR) + "/README.md");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList righe;
    bool dentro = false;
    int rientro = 0;
    for (const QString &riga : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString pulita = riga.trimmed();
        if (!dentro && pulita.startsWith(inizio)) {
            dentro = true;
            rientro = int(riga.indexOf(pulita));
            continue;
        }
        if (dentro && pulita.startsWith(fine) && riga.indexOf(pulita) == rientro)
            return righe.join('\n') + '\n';
        if (dentro)
            righe << riga.mid(std::min(rientro, int(riga.size())));
    }
    return {};
}

// The README's evening copy script, its server's paths moved into the test's
// folders and onto the server given, with SYSDBA's password file it reads;
// written in `script`. False when the README's block is not as expected.
bool ScriptCopieDelReadme(const QString &script, const QString &dati, const QString &programma, const QString &bin,
                          const QString &copie, const QString &server, const QString &amministratore)
{
    QString copia = BloccoDelReadme("cat >/usr/local/sbin/curavel-copie <<'FINE'", "FINE");
    const QString cartelle =
        "dati=/srv/curavel programma=/opt/curavel bin=/var/lib/curavel-bin copie=/var/backups/curavel";
    if (!copia.startsWith("#!/bin/bash\n") || !copia.contains(cartelle))
        return false;
    const QString password = script + ".password";
    QFile pw(password);
    if (!pw.open(QIODevice::WriteOnly))
        return false;
    pw.write(("ISC_USER=sysdba\nISC_PASSWORD='" + QString(amministratore).replace("'", "'\\''") + "'\n").toUtf8());
    pw.close();
    copia
        .replace(cartelle,
                 QStringLiteral("dati='%1' programma='%2' bin='%3' copie='%4'").arg(dati, programma, bin, copie))
        .replace("/etc/firebird/3.0/SYSDBA.password", password)
        .replace("localhost:", server + ":");
    QFile f(script);
    return f.open(QIODevice::WriteOnly) && f.write(copia.toUtf8()) > 0;
}

// The README's restore loop for one day's copies onto the server given, below
// the data root `dati`, as the clinic's user whose password is in the
// environment's PASSWORD_STUDIO; empty when the README's block is missing.
QString ComandiRipristinoDelReadme(const QString &giorno, const QString &dati, const QString &server)
{
    QString ripristino = BloccoDelReadme("copie=/var/backups/curavel/AAAA-MM-GG", "done; unset PW");
    if (ripristino.isEmpty())
        return {};
    ripristino.replace("/srv/curavel", dati)
        .replace("localhost:", server + ":")
        .replace("install -d -o firebird -g firebird", "install -d");
    return "copie='" + giorno + "'\nPW=\"$PASSWORD_STUDIO\"\n" + ripristino.section('\n', 1) + "done; unset PW\n";
}

// The README's evening copy script of one machine, its paths moved into the
// test's folders; written in `script`. False when the block is not as expected.
bool ScriptCopieLocaliDelReadme(const QString &script, const QString &dati, const QString &programma,
                                const QString &copie)
{
    QString copia = BloccoDelReadme("cat >/usr/local/bin/curavel-copie-locali <<'FINE'", "FINE");
    const QString cartelle = "dati=/srv/curavel programma=/opt/curavel copie=/var/backups/curavel";
    if (!copia.startsWith("#!/bin/bash\n") || !copia.contains(cartelle))
        return false;
    copia.replace(cartelle, QStringLiteral("dati='%1' programma='%2' copie='%3'").arg(dati, programma, copie));
    QFile f(script);
    return f.open(QIODevice::WriteOnly) && f.write(copia.toUtf8()) > 0;
}

// The README's restore of one machine's copies of a day, the program's
// folder moved to the test's; empty when the block is missing.
QString RipristinoLocaleDelReadme(const QString &giorno, const QString &programma)
{
    const QString file = QStringLiteral("tar -C / -xzf \"$giorno/file.tar.gz\"");
    QString ripristino = BloccoDelReadme("giorno=/var/backups/curavel/AAAA-MM-GG", file);
    if (!ripristino.contains("gbak -c"))
        return {};
    return "giorno='" + giorno + "'\n" + ripristino.replace("/opt/curavel", programma) + file + "\n";
}

// The README's two blocks that lay the program out on a workstation, as one
// script: the archive made on the build machine, then its lay-out as root,
// the program, bin and temporary folders moved to those given. The accounts
// are the test's own: adding them to the group is left out, and the lock
// folder gets the test's group. Empty when a block is missing.
QString ComandiPostazioneDelReadme(const QString &programma, const QString &bin, const QString &temp)
{
    const QString copia =
        BloccoDelReadme("all staff. E.g. a copy made on the build machine:", "and laid out on the workstation");
    QString posa = BloccoDelReadme("folders, open to all staff):", "A workstation needs only the libraries");
    if (!copia.contains("tar -C build -czf curavel.tar.gz") || !posa.contains("/var/tmp/curavel-temp"))
        return {};
    posa.replace("/opt/curavel", programma.chopped(1))
        .replace("/var/lib/curavel-bin", bin)
        .replace("/var/tmp/curavel-temp", temp)
        .replace("-g firebird", "-g \"$(id -gn)\"");
    return "set -e\naddgroup() { :; }\nadduser() { :; }\n" + copia + posa;
}

// The folder the build machine's copy is made from: the program's files as
// the test's program folder has them (the host copied, the rest linked), the
// report projects copied, since the lay-out opens them to all.
bool CartellaBuild(const QString &build, const QString &programma)
{
    QDir().mkpath(build);
    bool ok = QFile::copy(programma + "curavel-host", build + "/curavel-host") &&
              QFile::setPermissions(build + "/curavel-host", QFile::permissions(programma + "curavel-host"));
    for (const QString &v : QDir(programma).entryList({"lib*.so", "firebird", "schema"}, QDir::AllEntries))
        ok &= QFile::link(QFileInfo(programma + v).symLinkTarget(), build + "/" + v);
    QDir().mkpath(build + "/Report");
    for (const QString &f : QDir(programma + "Report").entryList(QDir::Files))
        ok &= QFile::copy(programma + "Report/" + f, build + "/Report/" + f);
    return ok;
}

// The permission bits of a file or folder, setuid, setgid and sticky included.
int ModoDi(const QString &percorso)
{
    struct stat st {};
    return ::stat(QFile::encodeName(percorso).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A member of staff's session on this machine: a home of its own, and no
// folder of its own named (XDG_CONFIG_HOME, XDG_CACHE_HOME).
class SessioneAccount {
public:
    explicit SessioneAccount(const QString &casa)
        : casa_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")), cache_(qgetenv("XDG_CACHE_HOME"))
    {
        QDir().mkpath(casa);
        qputenv("HOME", QFile::encodeName(casa));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
    }
    ~SessioneAccount()
    {
        qputenv("HOME", casa_);
        qputenv("XDG_CONFIG_HOME", config_);
        qputenv("XDG_CACHE_HOME", cache_);
    }
    SessioneAccount(const SessioneAccount &) = delete;
    SessioneAccount &operator=(const SessioneAccount &) = delete;

private:
    QByteArray casa_, config_, cache_;
};

// An archive of the server with one row naming where it was made.
void ArchivioSegnato(const NuovoServer &server, const QString &percorso)
{
    IBDatabase db;
    db.DatabaseName = server.Nome() + ":" + percorso;
    db.Params = {"USER \"STUDIO\"", "PASSWORD \"" + server.Password() + "\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    for (const QString &sql : {QStringLiteral("CREATE TABLE SEGNO (PERCORSO VARCHAR(200))"),
                               QStringLiteral("INSERT INTO SEGNO VALUES ('%1')").arg(percorso)}) {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.ExecSQL();
        tr.Commit();
    }
}

// The row of an archive on the server, read as the clinic's user; empty when it does not open.
QString SegnoDi(const NuovoServer &server, const QString &percorso)
{
    IBDatabase db;
    db.DatabaseName = server.Nome() + ":" + percorso;
    db.LoginPrompt = false;
    db.Params = {"user_name=STUDIO", "password=" + server.Password()};
    if (!db.TryOpen())
        return {};
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT PERCORSO FROM SEGNO"};
    q.Open();
    return q.Fields(0).AsString();
}

class InstallazioneNuova : public ConCopione {
protected:
    QTemporaryDir radice{QDir::tempPath() + "/curavel-studio-XXXXXX"};
    QString programma, cartella, utenti, archivio;

    void SetUp() override
    {
        ASSERT_TRUE(radice.isValid());
        ASSERT_NO_THROW(programma = CartellaProgrammaNuova(radice.path()));
        cartella = radice.path() + "/studio/";
        utenti = programma + "user/user.fdb";
        archivio = cartella + "dati/archivio.fdb";
        ImpostaCartellaProgramma(programma);
        FormatiLibreria().ImpostaFormatiLibreria();
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w))
                f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ImpostaCartellaProgramma(QString());
        ConCopione::TearDown();
    }
};

// Every entry on the empty installation: a window, or the one refusal of a
// part the practice has not turned on; never another dialog.
QStringList DifettiDelleVoci(CopioneDialoghi &copione)
{
    const auto &voci = VociFinestre;
    // the parts off in a new installation say so, and open nothing
    const std::map<QString, QString> rifiuti = {
        {"ShowPrestConsFormX", "Gestione prestazioni consigliate non abilitata"},
        {"ShowRegBrimoFormX", "Collegamento Brimo non attivo"},
        {"ShowImpProfFormX", "Questa finestra è disponibile solo se è attivo il collegamento con la contabilità"},
        {"ShowRicAgeDaStoFormX", "Lo storico agenda non è abilitato"},
    };
    QStringList difetti;
    for (const auto &v : voci) {
        const QString nome = QString::fromLatin1(v.nome);
        const auto rifiuto = rifiuti.find(nome);
        if (rifiuto != rifiuti.end())
            copione.Messaggio(rifiuto->second);
        // a professional's invoices ask for the professional first: none chosen, nothing opens
        if (nome == "ShowFattureProfFormX")
            copione.Modale("SelPrFtForm", [](QDialog *) { return int(mrCancel); });
        // no previous installation named to import from: the window opens and says so
        if (nome == "ShowImportFTFormX")
            copione.Messaggio("Attenzione: impossibile effettuare l'import");
        v.voce(1, 7);
        bool aperta = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible()) {
                aperta = true;
                f->close();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (aperta == (rifiuto != rifiuti.end() || nome == "ShowFattureProfFormX"))
            difetti << nome + (aperta ? ": finestra aperta" : ": nessuna finestra aperta");
        for (const QString &e : copione.Errori())
            difetti << nome + ": " + e;
        copione.Azzera();
    }
    return difetti;
}

} // namespace

// The command refuses what it lacks, lays out the installation, and refuses to
// lay it out again over the one in use.
TEST_F(InstallazioneNuova, ComandoDelProgramma)
{
    const QStringList base = {"--installa", cartella, "--ditta", Studio};
    struct Caso {
        const char *nome;
        QStringList argomenti;
        int codice;
        QString uscita;
    };
    const Caso casi[] = {
        {"senza partita IVA, nessun terminale a chiederla", base, 1,
         "Installazione non preparata: manca Partita IVA (--partita-iva).\n"},
        {"partita IVA corta", base + QStringList{"--partita-iva", "123", "--nome-utente", "ANNA"}, 1,
         "Installazione non preparata: La partita IVA deve essere di 11 cifre.\n"},
        {"completa", base + QStringList{"--partita-iva", PartitaIva, "--nome-utente", "ANNA"}, 0,
         QStringLiteral("Installazione dello studio %1 preparata: archivio %2, utente 1 ANNA.\n")
             .arg(Studio, archivio)},
        {"di nuovo", base + QStringList{"--partita-iva", PartitaIva, "--nome-utente", "LUCA"}, 1,
         QStringLiteral("Installazione non preparata: Il database degli utenti %1 ha già degli utenti: "
                        "l'installazione c'è già e resta com'è.\n")
             .arg(utenti)},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const Esecuzione e = Comando(programma, c.argomenti);
        EXPECT_EQ(e.codice, c.codice);
        EXPECT_EQ(e.uscita, c.uscita);
    }
    EXPECT_EQ(LeggiRighe(utenti, "SELECT CODICE, NOMEUTENTE, DITTA FROM UTENTI"),
              (QList<QVariantList>{{1, "ANNA", Studio}}));
    // the temporary folder open to every account, as the README makes it
    EXPECT_EQ(ModoDi(cartella + "temp"), 01777);
    // nor in another folder, while the users database has its users
    const QString altra = radice.path() + "/altra/";
    const Esecuzione e = Comando(
        programma, {"--installa", altra, "--ditta", "ALTRO", "--partita-iva", PartitaIva, "--nome-utente", "LUCA"});
    EXPECT_EQ(e.codice, 1);
    EXPECT_FALSE(QFileInfo::exists(altra + "dati/archivio.fdb"));
}

// One machine: the users database gone while the archive holds a client is
// not made anew empty (every user and setting would be lost): the host and
// the windows say it is missing and how to restore it, and create nothing.
// While the archive holds neither clients nor documents, it is made as on a
// new installation's first call.
TEST_F(InstallazioneNuova, DatabaseUtentiMancanteNonRicreato)
{
    const Esecuzione installa = Comando(
        programma, {"--installa", cartella, "--ditta", Studio, "--partita-iva", PartitaIva, "--nome-utente", "ANNA"});
    ASSERT_EQ(installa.codice, 0) << installa.uscita.toStdString();
    QString errore;
    ASSERT_TRUE(QFile::rename(utenti, utenti + ".spostato"));
    EXPECT_TRUE(Ospite::TabelleOspite(programma, &errore)) << errore.toStdString();
    EXPECT_TRUE(QFileInfo::exists(utenti));
    ASSERT_TRUE(QFile::remove(utenti));
    ASSERT_TRUE(QFile::rename(utenti + ".spostato", utenti));

    SQLSuFile(archivio, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('000001', 'VERDI LUCIA')");
    ASSERT_TRUE(QFile::rename(utenti, utenti + ".spostato"));
    const QString motivo =
        utenti + QStringLiteral(": il database degli utenti non c'è, ma l'installazione è in uso: l'archivio %1 ha già "
                                "clienti o documenti. Non viene creato vuoto, perché si perderebbero gli utenti e le "
                                "loro impostazioni: con il programma chiuso, rimetterlo dall'ultima copia come spiega "
                                "il README (\"Backups on one machine\").")
                     .arg(archivio);
    EXPECT_FALSE(Ospite::TabelleOspite(programma, &errore));
    EXPECT_EQ(errore, "Database utenti non raggiungibile: " + motivo);
    copione->Messaggio("Errore inizializzazione database utenti:\r\n" + motivo);
    {
        TTabXForm tx(nullptr, 0);
        MostraEsito(tx.Apertura());
        EXPECT_FALSE(tx.IBDatabaseUser()->Connected());
    }
    VerificaCopione();
    EXPECT_FALSE(QFileInfo::exists(utenti));
}

// The clinic's life from its first day to a restore on a new server.
TEST_F(InstallazioneNuova, DalPrimoGiornoAlRipristinoSuUnNuovoServer)
{
    if (!QFileInfo(QStringLiteral("/usr/sbin/firebird")).isExecutable() ||
        QStandardPaths::findExecutable("gbak").isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "server Firebird o gbak assenti: installare firebird3.0-server e firebird3.0-utils";
        GTEST_SKIP() << "server Firebird o gbak assenti";
    }
    QString errore;
    ASSERT_TRUE(Ospite::PreparaInstallazione(programma, {cartella, Studio, PartitaIva, "ANNA", {}, {}}, &errore))
        << errore.toStdString();
    // the users database and the archive hold the practice and nothing else
    EXPECT_EQ(LeggiRighe(utenti, "SELECT PARAMETRO, VALORE FROM TABPLIMBAR WHERE UTENTE='1' AND INTESTAZIONE='" +
                                     Studio + "' ORDER BY PROGRESSIVO"),
              (QList<QVariantList>{{"Archivio Curavel", archivio},
                                   {"Directory bin", cartella + "bin/"},
                                   {"Directory tabelle temporanee", cartella + "temp/"}}));
    EXPECT_EQ(LeggiRighe(archivio, "SELECT NOME, TESTO FROM TABX ORDER BY NOME"),
              (QList<QVariantList>{{"PartitaIVADitta", PartitaIva}, {"RagSocDitta", Studio}}));
    for (const char *tabella : {"CLIENTI", "AGETEST", "AGERIG", "FATTURE", "PROFESS", "PRESTAZ"})
        EXPECT_EQ(ContaRighe(archivio, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tabella))), 0) << tabella;
    EXPECT_TRUE(QFileInfo(cartella + "bin/Report").isDir());
    EXPECT_FALSE(QDir(cartella + "bin/Report").isEmpty());
    EXPECT_TRUE(QFileInfo(cartella + "temp").isDir());

    const QStringList difetti = DifettiDelleVoci(*copione);
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join('\n').toStdString();

    // the practice's first professional and service, as its registries write them
    const QDate oggi = QDate::currentDate();
    const QString giorno = QStringList{"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"}.value(oggi.dayOfWeek() - 1);
    for (const QString &s : {QStringLiteral("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'DOTT. BERTI')"),
                             QStringLiteral("INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, CODICECOLLEGAMENTO) "
                                            "VALUES ('BERTI', 'Dott. Berti', 30, 'P1')"),
                             QStringLiteral("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, "
                                            "DESCRIZIONE1, PREZZOUNITARIO) VALUES ('P1', 'VIS', 'Visita', 80)"),
                             QStringLiteral("INSERT INTO SETTB VALUES ('BERTI', '%1', '09:00', 1, NULL)").arg(giorno)})
        SQLSuFile(archivio, s);

    {
        ContestoFinestra contesto(1);
        ASSERT_TRUE(contesto.Verifica(ControlloArchivio | ControlloCartelle));
        TDataModuleCuravelF *dm = *contesto.CellaDataModule;
        QString codice;
        ASSERT_TRUE(MostraEsito(Clienti(dm).NuovoCodiceCliente(codice)));
        ASSERT_TRUE(Clienti(dm).InserisciChiaveCliente(codice));
        SQLSuFile(archivio, "UPDATE CLIENTI SET RAGSOC = 'VERDI LUCIA' WHERE CODICE = ?", {{codice}});
        ASSERT_TRUE(MostraEsito(Agenda(dm).GeneraSchede(giorno, "BERTI", oggi, oggi, QString())));
        const QString scheda = LeggiValore(archivio, "SELECT ID FROM AGETEST").toString();
        ASSERT_FALSE(scheda.isEmpty());
        ASSERT_TRUE(MostraEsito(Agenda(dm).Prenota(
            {scheda, "09:00", "1"},
            {{"CODICECLIENTE", codice, {}}, {"COGNOMENOME", "VERDI LUCIA", {}}, {"CODICEPRESTAZIONE", "VIS", {}}},
            "Prenotazione non riuscita")));
        QString id;
        const EsitoDocumento fattura = Documenti(dm).InserisciFattura(id, 0, oggi);
        ASSERT_TRUE(fattura) << fattura.Testo().toStdString();
        VerificaCopione();
    }
    EXPECT_EQ(LeggiRighe(archivio, "SELECT CODICECLIENTE, CODICEPRESTAZIONE FROM AGERIG"),
              (QList<QVariantList>{{LeggiValore(archivio, "SELECT CODICE FROM CLIENTI"), "VIS"}}));
    EXPECT_EQ(LeggiValore(archivio, "SELECT LIST(NFATTURA) FROM FATTURE").toString(), QString("00001"));

    // the evening's copies, then the machine is lost: the copies are all there is
    const QString copie = radice.path() + "/copie/";
    QDir().mkpath(copie);
    const QString gbak = QStandardPaths::findExecutable("gbak");
    const std::pair<QString, QString> archivi[] = {{utenti, copie + "user-user.fbk"},
                                                   {archivio, copie + "dati-archivio.fbk"}};
    for (const auto &[file, copia] : archivi) {
        const Esecuzione e = Esegui(gbak, {"-b", "-g", file, copia}, QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
        ASSERT_TRUE(QFile::remove(file));
    }

    // the new server: one restore per archive, as the clinic's user, to its own path
    NuovoServer server(radice.path() + "/server");
    ASSERT_TRUE(server.Avviato()) << server.Motivo().toStdString();
    QProcessEnvironment studio = QProcessEnvironment::systemEnvironment();
    studio.insert("ISC_USER", "STUDIO");
    studio.insert("ISC_PASSWORD", server.Password());
    for (const auto &[file, copia] : archivi) {
        const Esecuzione e = Esegui(gbak, {"-c", copia, server.Nome() + ":" + file}, studio);
        ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    }
    for (const QString &c : {programma + "user/", cartella + "dati/"})
        ASSERT_TRUE(IniFile(c + "dati.ini").WriteString("CONFIG", "Nome Server", server.Nome()));

    // the next day's work goes on through the server, numbering after the copy's last
    SessioneStudio sessione(server.Password());
    {
        ContestoFinestra contesto(1);
        ASSERT_TRUE(contesto.Verifica(ControlloArchivio | ControlloCartelle));
        TDataModuleCuravelF *dm = *contesto.CellaDataModule;
        EXPECT_EQ(Protocollo(dm->TabX()->IBDatabase1()), QString("TCPv4"));
        EXPECT_EQ(Impostazione::Testo(dm->TabX(), Chiave::RagSocDitta), Studio);
        QString id;
        const EsitoDocumento fattura = Documenti(dm).InserisciFattura(id, 0, oggi);
        EXPECT_TRUE(fattura) << fattura.Testo().toStdString();
        IBQuery q(nullptr, dm->TabX()->IBDatabase1(), dm->TabX()->IBTransaction1());
        dm->TabX()->IBTransaction1()->Assicura();
        q.SQL = {"SELECT LIST(NFATTURA, ' ') FROM (SELECT NFATTURA FROM FATTURE ORDER BY NFATTURA)"};
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), QString("00001 00002"));
        q.Close();
        VerificaCopione();
    }
}

// A clinic that starts on the server, laid out from the server machine as a
// workstation: the users database, made on the server beforehand as the
// clinic's user, reached through the Alias of the program's user/dati.ini (the
// program's folder is not the server's); the archive created through the
// server as that user, and refused where its folder does not name the server.
TEST_F(InstallazioneNuova, SulServer)
{
    if (!QFileInfo(QStringLiteral("/usr/sbin/firebird")).isExecutable()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "server Firebird assente: installare firebird3.0-server";
        GTEST_SKIP() << "server Firebird assente";
    }
    NuovoServer server(radice.path() + "/server");
    ASSERT_TRUE(server.Avviato()) << server.Motivo().toStdString();
    SessioneStudio sessione(server.Password());
    const QString suServer = radice.path() + "/srv/user/user.fdb";
    QDir().mkpath(radice.path() + "/srv/user");
    {
        IBDatabase db;
        db.DatabaseName = server.Nome() + ":" + suServer;
        db.Params = {"USER \"STUDIO\"", "PASSWORD \"" + server.Password() + "\"", "PAGE_SIZE 4096"};
        ASSERT_NO_THROW(db.CreateDatabase());
    }
    QDir().mkpath(programma + "user");
    IniFile ini(programma + "user/dati.ini");
    ASSERT_TRUE(ini.WriteString("CONFIG", "Nome Server", server.Nome()));
    ASSERT_TRUE(ini.WriteString("CONFIG", "Alias", suServer));
    const Ospite::NuovaInstallazione nuova{cartella, Studio, PartitaIva, "ANNA", {}, {}};

    QString errore;
    EXPECT_FALSE(Ospite::PreparaInstallazione(programma, nuova, &errore));
    EXPECT_EQ(errore, "Il database degli utenti è sul server, ma il file " + cartella +
                          "dati/dati.ini non lo nomina: l'archivio va creato attraverso il server (righe [CONFIG] e "
                          "Nome Server=).");
    EXPECT_FALSE(QFileInfo::exists(archivio));

    ASSERT_TRUE(IniFile(cartella + "dati/dati.ini").WriteString("CONFIG", "Nome Server", server.Nome()));
    ASSERT_TRUE(Ospite::PreparaInstallazione(programma, nuova, &errore)) << errore.toStdString();
    EXPECT_FALSE(QFileInfo::exists(utenti));
    ContestoFinestra contesto(1);
    ASSERT_TRUE(contesto.Verifica(ControlloArchivio | ControlloCartelle));
    TTabXForm *t = *contesto.CellaTabX;
    EXPECT_EQ(t->Ditta(), Studio);
    EXPECT_EQ(Impostazione::Testo(t, Chiave::PartitaIVADitta), PartitaIva);
    EXPECT_EQ(Protocollo(t->IBDatabase1()), QString("TCPv4"));
    IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
    t->IBTransaction1()->Assicura();
    q.SQL = {"SELECT MON$OWNER FROM MON$DATABASE"};
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString().trimmed(), QString("STUDIO"));
    q.Close();
    VerificaCopione();
}

// The README's evening copies and its restore onto a new server, run as
// written there (paths, server and password file moved into the test's
// folder): every archive below the data root is copied, in whatever folder
// ("-" in its name included), and restored to its own path; an Alias= that
// names an archive outside the root is refused at the copy, with an error.
TEST_F(InstallazioneNuova, CopieERipristinoComeNelReadme)
{
    if (!QFileInfo(QStringLiteral("/usr/sbin/firebird")).isExecutable() ||
        QStandardPaths::findExecutable("gbak").isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "server Firebird o gbak assenti: installare firebird3.0-server e firebird3.0-utils";
        GTEST_SKIP() << "server Firebird o gbak assenti";
    }
    NuovoServer vecchio(radice.path() + "/server-vecchio");
    ASSERT_TRUE(vecchio.Avviato()) << vecchio.Motivo().toStdString();
    const QString dati = radice.path() + "/srv", bin = radice.path() + "/bin", copie = radice.path() + "/copie";
    const QStringList archivi = {"user/user.fdb", "dati/archivio.fdb", "prestazioni-consigliate/consigliate.fdb"};
    for (const QString &a : archivi) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dati + "/" + a).path()));
        ASSERT_NO_THROW(ArchivioSegnato(vecchio, dati + "/" + a));
    }
    QDir().mkpath(programma + "user");
    QDir().mkpath(bin + "/Report");
    QDir().mkpath(copie);
    QFile progetto(bin + "/Report/Fattura.lst");
    ASSERT_TRUE(progetto.open(QIODevice::WriteOnly) && progetto.write("progetto modificato") > 0);
    progetto.close();
    ASSERT_TRUE(IniFile(programma + "user/dati.ini").WriteString("CONFIG", "Alias", dati + "/user/user.fdb"));
    ASSERT_TRUE(IniFile(dati + "/dati/dati.ini").WriteString("CONFIG", "Nome Server", "localhost"));
    ASSERT_TRUE(IniFile(dati + "/prestazioni-consigliate/dati.ini")
                    .WriteString("CONFIG", "Alias", dati + "/prestazioni-consigliate/consigliate.fdb"));

    // the paths of a server, moved into the test's folder
    const QString script = radice.path() + "/curavel-copie";
    ASSERT_TRUE(
        ScriptCopieDelReadme(script, dati, programma.chopped(1), bin, copie, vecchio.Nome(), vecchio.Amministratore()));

    // an Alias= outside the data root: refused, the rest copied all the same
    const QString fuori = radice.path() + "/altrove/storico.fdb";
    QDir().mkpath(dati + "/storico");
    ASSERT_TRUE(IniFile(dati + "/storico/dati.ini").WriteString("CONFIG", "Alias", fuori));
    Esecuzione e = Esegui("bash", {script}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(e.codice, 1) << e.uscita.toStdString();
    EXPECT_TRUE(e.uscita.contains(
        QStringLiteral("ERRORE: %1 nomina %2, fuori da %3: non copiato").arg(dati + "/storico/dati.ini", fuori, dati)))
        << e.uscita.toStdString();
    ASSERT_TRUE(QDir(dati + "/storico").removeRecursively());
    ASSERT_TRUE(QDir(copie).removeRecursively());

    e = Esegui("bash", {script}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    const QStringList giorni = QDir(copie).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(giorni.size(), 1);
    const QString giorno = copie + "/" + giorni.first();
    for (const QString &a : archivi)
        EXPECT_TRUE(QFileInfo::exists(giorno + "/archivi/" + QString(a).replace(".fdb", ".fbk"))) << a.toStdString();
    const Esecuzione elenco =
        Esegui("tar", {"-tzf", giorno + "/file.tar.gz"}, QProcessEnvironment::systemEnvironment());
    for (const QString &file : {programma + "user/dati.ini", dati + "/dati/dati.ini",
                                dati + "/prestazioni-consigliate/dati.ini", bin + "/Report/Fattura.lst"})
        EXPECT_TRUE(elenco.uscita.split('\n').contains(file.mid(1)))
            << file.toStdString() << elenco.uscita.toStdString();

    // the new server: its own root, the README's loop with the day's copies
    NuovoServer nuovo(radice.path() + "/server-nuovo");
    ASSERT_TRUE(nuovo.Avviato()) << nuovo.Motivo().toStdString();
    const QString nuovaRadice = radice.path() + "/nuovo-srv";
    QDir().mkpath(nuovaRadice);
    const QString comandi = ComandiRipristinoDelReadme(giorno, nuovaRadice, nuovo.Nome());
    ASSERT_FALSE(comandi.isEmpty());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("PASSWORD_STUDIO", nuovo.Password());
    e = Esegui("bash", {"-c", comandi}, ambiente);
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString() << comandi.toStdString();
    for (const QString &a : archivi)
        EXPECT_EQ(SegnoDi(nuovo, nuovaRadice + "/" + a), dati + "/" + a) << a.toStdString();

    // a second run on the same day, an archive removed since the first: its
    // copy is no longer in the day's folder, so a restore does not bring it back
    ASSERT_TRUE(QDir(dati + "/prestazioni-consigliate").removeRecursively());
    e = Esegui("bash", {script}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    EXPECT_EQ(QDir(copie).entryList(QDir::Dirs | QDir::NoDotAndDotDot), giorni);
    EXPECT_TRUE(QFileInfo::exists(giorno + "/archivi/dati/archivio.fbk"));
    EXPECT_FALSE(QFileInfo::exists(giorno + "/archivi/prestazioni-consigliate"));
}

// The README followed from the first day: a new clinic laid out by the
// command, used by two members of staff on one machine and then through the
// server (each books an appointment, makes out an invoice and prints a query
// to PDF, in folders of their own), copied by the README's evening script and
// restored by its loop onto a new server, where the work goes on.
TEST_F(InstallazioneNuova, UnoStudioDaDueAccountComeNelReadme)
{
    if (!QFileInfo(QStringLiteral("/usr/sbin/firebird")).isExecutable() ||
        QStandardPaths::findExecutable("gbak").isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "server Firebird o gbak assenti: installare firebird3.0-server e firebird3.0-utils";
        GTEST_SKIP() << "server Firebird o gbak assenti";
    }
    const Esecuzione installa = Comando(
        programma, {"--installa", cartella, "--ditta", Studio, "--partita-iva", PartitaIva, "--nome-utente", "ANNA"});
    ASSERT_EQ(installa.codice, 0) << installa.uscita.toStdString();
    // the temporary folder as the README makes it, open to all staff
    EXPECT_EQ(ModoDi(cartella + "temp"), 01777);

    // the practice's professional, service, week and first client
    const QDate oggi = QDate::currentDate();
    const QString giorno = QStringList{"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"}.value(oggi.dayOfWeek() - 1);
    SQLSuFile(archivio, "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'DOTT. BERTI')");
    SQLSuFile(archivio, "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, CODICECOLLEGAMENTO) "
                        "VALUES ('BERTI', 'Dott. Berti', 30, 'P1')");
    SQLSuFile(archivio, "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, "
                        "PREZZOUNITARIO) VALUES ('P1', 'VIS', 'Visita', 80)");
    const QStringList ore = {"09:00", "09:30", "10:00", "10:30", "11:00"};
    for (const QString &ora : ore)
        SQLSuFile(archivio, QStringLiteral("INSERT INTO SETTB VALUES ('BERTI', '%1', '%2', 1, NULL)").arg(giorno, ora));
    QString cliente, scheda;
    {
        ContestoFinestra contesto(1);
        ASSERT_TRUE(contesto.Verifica(ControlloArchivio | ControlloCartelle));
        TDataModuleCuravelF *dm = *contesto.CellaDataModule;
        ASSERT_TRUE(MostraEsito(Clienti(dm).NuovoCodiceCliente(cliente)));
        ASSERT_TRUE(Clienti(dm).InserisciChiaveCliente(cliente));
        SQLSuFile(archivio, "UPDATE CLIENTI SET RAGSOC = 'VERDI LUCIA' WHERE CODICE = ?", {{cliente}});
        ASSERT_TRUE(MostraEsito(Agenda(dm).GeneraSchede(giorno, "BERTI", oggi, oggi, QString())));
        scheda = LeggiValore(archivio, "SELECT ID FROM AGETEST").toString();
        ASSERT_FALSE(scheda.isEmpty());
    }

    // a member of staff's work: a booking at `ora`, an invoice, the clients' query printed to PDF
    int prenotazioni = 0;
    auto lavoro = [&](const QString &account, const QString &protocollo) {
        SCOPED_TRACE(account.toStdString() + " " + protocollo.toStdString());
        const QString casa = radice.path() + "/home/" + account;
        SessioneAccount sessione(casa);
        ContestoFinestra contesto(1);
        ASSERT_TRUE(contesto.Verifica(ControlloArchivio | ControlloCartelle));
        TDataModuleCuravelF *dm = *contesto.CellaDataModule;
        EXPECT_EQ(Protocollo(dm->TabX()->IBDatabase1()), protocollo);
        ASSERT_TRUE(MostraEsito(Agenda(dm).Prenota(
            {scheda, ore.value(prenotazioni), "1"},
            {{"CODICECLIENTE", cliente, {}}, {"COGNOMENOME", "VERDI LUCIA", {}}, {"CODICEPRESTAZIONE", "VIS", {}}},
            "Prenotazione non riuscita")));
        ++prenotazioni;
        QString id;
        const EsitoDocumento fattura = Documenti(dm).InserisciFattura(id, 0, oggi);
        ASSERT_TRUE(fattura) << fattura.Testo().toStdString();
        const QString pdf = casa + "/clienti-" + QString::number(prenotazioni) + ".pdf";
        InstallaStampaRispostaQuery();
        {
            TIBLQueryForm f(nullptr, "CLIENTI", cartella + "bin/", cartella + "temp/", Studio,
                            dm->TabX()->IBDatabase1(), 0);
            f.show();
            clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
            ASSERT_TRUE(f.RispostaAperta());
            copione->Modale("TitStForm", [&](QDialog *d) {
                auto *t = static_cast<TTitStForm *>(d);
                t->show();
                // the clients' many columns: those past the page are said, the rest printed
                copione->MessaggioCon("non entrano nella larghezza della pagina e non saranno stampate.");
                copione->Modale("OpzioniStampaLista", [&](QDialog *o) {
                    o->findChild<QRadioButton *>("RadioPDF")->setChecked(true);
                    o->findChild<QLineEdit *>("EditFilePDF")->setText(pdf);
                    return int(QDialog::Accepted);
                });
                t->OKBtn->click();
                return t->result();
            });
            clic(Parte<QPushButton>(f, "ButtonStampa"));
        }
        VerificaCopione();
        EXPECT_GT(QFileInfo(pdf).size(), 0);
        EXPECT_TRUE(QFile::exists(casa + "/.config/curavel/plimbar.ini"));
        EXPECT_TRUE(QFile::exists(casa + "/.cache/curavel/RVMTemp.lst"));
    };
    auto fatture = [&] {
        return LeggiRighe(archivio, "SELECT LIST(NFATTURA, ' ') FROM (SELECT NFATTURA FROM FATTURE ORDER BY 1)");
    };

    // one machine: two accounts in turn on the archives of its own disk
    lavoro("anna", "");
    lavoro("luca", "");
    EXPECT_EQ(ContaRighe(archivio, "SELECT * FROM AGERIG WHERE CODICECLIENTE IS NOT NULL"), 2);
    EXPECT_EQ(fatture(), (QList<QVariantList>{{"00001 00002"}}));
    EXPECT_EQ(QDir(cartella + "temp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // the README's evening copies of one machine; the disk's archives lost, its restore puts them back
    {
        const QString copieLocali = radice.path() + "/copie-locali", script = radice.path() + "/curavel-copie-locali";
        ASSERT_TRUE(ScriptCopieLocaliDelReadme(script, cartella.chopped(1), programma.chopped(1), copieLocali));
        QDir().mkpath(copieLocali);
        QDir().mkpath(programma + "fblock");
        Esecuzione e = Esegui("bash", {script}, QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
        const QStringList giorni = QDir(copieLocali).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(giorni.size(), 1);
        for (const QString &f : {utenti, archivio})
            ASSERT_TRUE(QFile::remove(f));
        const QString ripristino = RipristinoLocaleDelReadme(copieLocali + "/" + giorni.first(), programma.chopped(1));
        ASSERT_FALSE(ripristino.isEmpty());
        e = Esegui("bash", {"-c", ripristino}, QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(e.codice, 0) << e.uscita.toStdString() << ripristino.toStdString();
        EXPECT_EQ(fatture(), (QList<QVariantList>{{"00001 00002"}}));
        EXPECT_EQ(LeggiRighe(utenti, "SELECT NOMEUTENTE FROM UTENTI"), (QList<QVariantList>{{"ANNA"}}));
    }

    // moved to the server: the users database below the data root, named by Alias=
    const QString gbak = QStandardPaths::findExecutable("gbak");
    const QString utentiSulServer = cartella + "user/user.fdb";
    const QString copieSpostamento = radice.path() + "/spostamento/";
    QDir().mkpath(copieSpostamento);
    QDir().mkpath(cartella + "user");
    const std::pair<QString, QString> spostati[] = {{utenti, utentiSulServer}, {archivio, archivio}};
    for (const auto &[da, a] : spostati) {
        const QString copia = copieSpostamento + QFileInfo(da).baseName() + ".fbk";
        const Esecuzione e = Esegui(gbak, {"-b", "-g", da, copia}, QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
        ASSERT_TRUE(QFile::remove(da));
    }
    const QString copie = radice.path() + "/copie";
    QDir().mkpath(copie);
    QString giornoCopie;
    {
        NuovoServer server(radice.path() + "/server");
        ASSERT_TRUE(server.Avviato()) << server.Motivo().toStdString();
        QProcessEnvironment studio = QProcessEnvironment::systemEnvironment();
        studio.insert("ISC_USER", "STUDIO");
        studio.insert("ISC_PASSWORD", server.Password());
        for (const auto &[da, a] : spostati) {
            const Esecuzione e = Esegui(
                gbak, {"-c", copieSpostamento + QFileInfo(da).baseName() + ".fbk", server.Nome() + ":" + a}, studio);
            ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
        }
        IniFile ini(programma + "user/dati.ini");
        ASSERT_TRUE(ini.WriteString("CONFIG", "Nome Server", server.Nome()));
        ASSERT_TRUE(ini.WriteString("CONFIG", "Alias", utentiSulServer));
        ASSERT_TRUE(IniFile(cartella + "dati/dati.ini").WriteString("CONFIG", "Nome Server", server.Nome()));
        SessioneStudio sessione(server.Password());
        lavoro("anna", "TCPv4");
        lavoro("luca", "TCPv4");

        // the evening's copies, by the README's script
        const QString script = radice.path() + "/curavel-copie";
        ASSERT_TRUE(ScriptCopieDelReadme(script, cartella.chopped(1), programma.chopped(1), cartella + "bin", copie,
                                         server.Nome(), server.Amministratore()));
        const Esecuzione e = Esegui("bash", {script}, QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
        const QStringList giorni = QDir(copie).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(giorni.size(), 1);
        giornoCopie = copie + "/" + giorni.first();
    }
    // the server lost with its disk, the bin and temporary folders with it
    for (const QString &f : {utentiSulServer, archivio})
        ASSERT_TRUE(QFile::remove(f));
    for (const char *c : {"bin", "temp"})
        ASSERT_TRUE(QDir(cartella + c).removeRecursively());

    // the new server: the README's restore loop, the same paths
    NuovoServer nuovo(radice.path() + "/server-nuovo");
    ASSERT_TRUE(nuovo.Avviato()) << nuovo.Motivo().toStdString();
    const QString comandi = ComandiRipristinoDelReadme(giornoCopie, cartella.chopped(1), nuovo.Nome());
    ASSERT_FALSE(comandi.isEmpty());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("PASSWORD_STUDIO", nuovo.Password());
    Esecuzione e = Esegui("bash", {"-c", comandi}, ambiente);
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    // step 4: the program laid out again by the README's blocks, then the day's files back
    const QString postazione = ComandiPostazioneDelReadme(programma, cartella + "bin", cartella + "temp");
    ASSERT_FALSE(postazione.isEmpty());
    ASSERT_TRUE(CartellaBuild(radice.path() + "/build", programma));
    e = Esegui("bash", {"-c", "cd '" + radice.path() + "' && " + postazione}, ambiente);
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString() << postazione.toStdString();
    e = Esegui("tar", {"-C", "/", "-xzf", giornoCopie + "/file.tar.gz"}, ambiente);
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    EXPECT_EQ(ModoDi(cartella + "temp"), 01777);
    // the server's name: here its port is another
    ASSERT_TRUE(IniFile(programma + "user/dati.ini").WriteString("CONFIG", "Nome Server", nuovo.Nome()));
    ASSERT_TRUE(IniFile(cartella + "dati/dati.ini").WriteString("CONFIG", "Nome Server", nuovo.Nome()));
    SessioneStudio sessione(nuovo.Password());
    lavoro("luca", "TCPv4");
    {
        ContestoFinestra contesto(1);
        ASSERT_TRUE(contesto.Verifica(ControlloArchivio | ControlloCartelle));
        TTabXForm *t = *contesto.CellaTabX;
        IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
        t->IBTransaction1()->Assicura();
        q.SQL = {"SELECT (SELECT LIST(NFATTURA, ' ') FROM (SELECT NFATTURA FROM FATTURE ORDER BY 1)), "
                 "(SELECT COUNT(*) FROM AGERIG WHERE CODICECLIENTE IS NOT NULL) FROM RDB$DATABASE"};
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), QString("00001 00002 00003 00004 00005"));
        EXPECT_EQ(q.Fields(1).AsInteger(), 5);
        q.Close();
    }
    EXPECT_EQ(QDir(cartella + "temp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    VerificaCopione();
}
