#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "Installazione.h"
#include "Ospite.h"
#include "foundation/EditData.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "migration/ImportDatiForm.h"
#include "migration/ImportFTForm.h"
#include "platform/Paradox.h"
#include "registries/PrestConsForm.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

extern "C" int ShowPrestConsFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {
QStringList tabelle(const QString &file)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0 ORDER BY 1"};
    q.Open();
    QStringList l;
    for (; !q.Eof(); q.Next())
        l << q.Fields(0).AsString();
    return l;
}

void esegui(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    EseguiScriptSQL(db, sql + ";\n");
}

// The host started as from a terminal: both signals with their default
// handling; with comeNessuno, as the system's unprivileged user "nobody".
void avvia(QProcess &host, const QString &programma, const QStringList &argomenti,
           QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment(), bool comeNessuno = false)
{
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(ambiente);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.setChildProcessModifier([comeNessuno] {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        sigset_t vuoto;
        sigemptyset(&vuoto);
        ::sigprocmask(SIG_SETMASK, &vuoto, nullptr);
        if (comeNessuno && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(127);
    });
    host.start(programma, argomenti);
}

// Waits for the end of the host; true when it ended by itself in time.
bool finito(QProcess &host, int millisecondi)
{
    if (host.waitForFinished(millisecondi))
        return true;
    host.kill();
    host.waitForFinished();
    return false;
}

// The demo installation laid out once for the program, in a folder of its own.
QString DemoPreparata()
{
    static QTemporaryDir dir(QDir::tempPath() + "/curavel-demo-XXXXXX");
    static const QString cartella = [] {
        const QString c = dir.path() + "/demo/";
        QString errore;
        if (!Ospite::PreparaDemo(QStringLiteral(CURAVEL_BUILD_DIR) + "/", c, &errore))
            throw std::runtime_error(("installazione dimostrativa non preparata: " + errore).toStdString());
        return c;
    }();
    return cartella;
}

void copiaCartella(const QString &da, const QString &a)
{
    QDir().mkpath(a);
    for (const QFileInfo &f : QDir(da).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copiaCartella(f.absoluteFilePath(), a + "/" + f.fileName());
        else if (!QFile::copy(f.absoluteFilePath(), a + "/" + f.fileName()))
            throw std::runtime_error(("copia non riuscita: " + f.absoluteFilePath()).toStdString());
        else if (f.isExecutable())
            QFile::setPermissions(a + "/" + f.fileName(), f.permissions());
    }
}

// A case's own copy of the prepared demo in `demo`: its data (archives, the
// clinical-chart folder, the previous installation), and with `intera` the
// program and its users database too. The settings that name the prepared
// folder name the copy instead.
void CopiaDemo(const QString &demo, bool intera = false)
{
    const QString preparata = DemoPreparata();
    if (intera)
        copiaCartella(preparata, demo);
    else
        for (const char *d : {"dati", "brimo", "vecchia"})
            if (QDir(preparata + d).exists())
                copiaCartella(preparata + d, demo + d);
    for (const char *f : {"dati/archivio.fdb", "dati/riferimento.fdb"})
        if (QFile::exists(demo + f))
            SQLSuFile(demo + f, "UPDATE TABX SET TESTO = REPLACE(TESTO, ?, ?) WHERE TESTO STARTING WITH ?",
                      {{preparata, demo, preparata}});
    if (intera)
        SQLSuFile(demo + "user/user.fdb",
                  "UPDATE TABPLIMBAR SET VALORE = REPLACE(VALORE, ?, ?) WHERE VALORE STARTING WITH ?",
                  {{preparata, demo, preparata}});
}

} // namespace

// The host creates its own tables that are missing and keeps what is there.
TEST(Ospite, TabelleDelDatabaseUtenti)
{
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/";
    QDir().mkpath(cartella + "schema");
    QFile::copy(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/utenti.sql", cartella + "schema/utenti.sql");
    QString errore;
    ASSERT_TRUE(Ospite::TabelleOspite(cartella, &errore)) << errore.toStdString();
    EXPECT_EQ(tabelle(cartella + "user/user.fdb"), (QStringList{"QUARLLOGFUNZ", "TABPLIMBAR", "UTENTI"}));

    // a database that lacks only the window log: the log is added, users are kept
    {
        IBDatabase db;
        db.DatabaseName = cartella + "user/user.fdb";
        db.Open();
        EseguiScriptSQL(db, "INSERT INTO UTENTI (CODICE, NOMEUTENTE) VALUES (9, 'ANNA');\nDROP TABLE QUARLLOGFUNZ;\n");
    }
    ASSERT_TRUE(Ospite::TabelleOspite(cartella, &errore)) << errore.toStdString();
    EXPECT_EQ(tabelle(cartella + "user/user.fdb").size(), 3);
    EXPECT_EQ(LeggiValore(cartella + "user/user.fdb", "SELECT NOMEUTENTE FROM UTENTI WHERE CODICE=9").toString(),
              QString("ANNA"));

    Ospite::RegistraFinestra(cartella, 4, "Agenda");
    Ospite::RegistraFinestra(cartella, 4, "Agenda");
    EXPECT_EQ(LeggiValore(cartella + "user/user.fdb", "SELECT COUNT(*) FROM QUARLLOGFUNZ WHERE IDFINESTRA=4").toInt(),
              1);
}

// A workstation whose user/dati.ini names a server reaches the users
// database only through it: with the server down the host reports the error
// and lays down no empty users database of its own, even beside a file here.
TEST(Ospite, DatabaseUtentiDelServerIndicatoNelDatiIni)
{
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/";
    QDir().mkpath(cartella + "user");
    QFile ini(cartella + "user/dati.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[CONFIG]\nNome Server=127.0.0.1/1\n");
    ini.close();
    QString errore;
    EXPECT_FALSE(Ospite::TabelleOspite(cartella, &errore));
    // the name asked of the server, and why: nobody answers there
    EXPECT_EQ(errore, "Database utenti non raggiungibile: 127.0.0.1/1:" + cartella +
                          "user/user.fdb: il server non risponde: controllare che il servizio Firebird sia avviato "
                          "e in ascolto sulla sua porta e che Nome Server=127.0.0.1/1 nel file " +
                          cartella + "user/dati.ini sia giusto.");
    EXPECT_FALSE(QFile::exists(cartella + "user/user.fdb"));
    Ospite::RegistraFinestra(cartella, 4, "Agenda");
    EXPECT_FALSE(QFile::exists(cartella + "user/user.fdb"));
}

TEST(Ospite, InstallazioneDimostrativa)
{
    QTemporaryDir dir;
    const QString demo = dir.path() + "/demo/";
    const QString sorgente = QStringLiteral(CURAVEL_BUILD_DIR) + "/";
    QString errore;
    ASSERT_TRUE(Ospite::PreparaDemo(sorgente, demo, &errore)) << errore.toStdString();
    // the engine's configuration with what it loads under its root: without intl/ every attachment logs an error
    for (const char *f : {"curavel-host", "libCuravelF.so", "firebird/firebird.conf", "firebird/firebird.msg",
                          "firebird/intl/libfbintl.so", "firebird/intl/fbintl.conf", "schema/archivio.sql",
                          "user/user.fdb", "dati/archivio.fdb"})
        EXPECT_TRUE(QFile::exists(demo + f)) << f;
    for (const char *d : {"bin", "temp"})
        EXPECT_TRUE(QDir(demo + d).exists());
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb", "SELECT DITTA FROM UTENTI WHERE CODICE=1").toString(),
              QString("STUDIO DEMO"));
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb",
                          "SELECT VALORE FROM TABPLIMBAR WHERE UTENTE='1' AND PARAMETRO='Archivio Curavel'")
                  .toString(),
              demo + "dati/archivio.fdb");
    EXPECT_TRUE(tabelle(demo + "dati/archivio.fdb").contains("TABX"));
    // the demo's secrets are written where secrets are kept, none in TABX
    EXPECT_EQ(LeggiValore(demo + "dati/archivio.fdb", "SELECT COUNT(*) FROM TABX WHERE NOME IN ('AuthSecretSMS', "
                                                      "'PwdFTP') OR TESTO IN ('segreto-demo', 'password-demo')")
                  .toInt(),
              0);
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb", "SELECT LIST(NOME || '=' || TESTO, ' ') FROM (SELECT NOME, TESTO "
                                                  "FROM IMPOSTAZIONIRISERVATE ORDER BY NOME)")
                  .toString(),
              QString("AuthSecretSMS=segreto-demo PwdFTP=password-demo"));
    // the data recovery's reference, named in the settings, with one booking
    // the archive lacks, made after everything the archive holds
    const QString rif = demo + "dati/riferimento.fdb";
    EXPECT_EQ(
        LeggiValore(demo + "dati/archivio.fdb", "SELECT TESTO FROM TABX WHERE NOME='DatabaseRifSincroDati'").toString(),
        rif);
    EXPECT_EQ(LeggiValore(rif, "SELECT LIST(OPERAZIONE) FROM LOGAGENDA WHERE COALESCE(ELABORATO, 0) = 0").toString(),
              QString("MODIFICA"));
    // a client the recovery matches by fiscal code or VAT number
    EXPECT_EQ(LeggiValore(rif, "SELECT COUNT(*) FROM LOGAGENDA L JOIN CLIENTI C ON C.CODICE = L.NEW_CODICECLIENTE "
                               "WHERE COALESCE(L.ELABORATO, 0) = 0 AND (C.CF > '' OR C.PI > '')")
                  .toInt(),
              1);
    const QDateTime registrata =
        LeggiValore(rif, "SELECT DATAORA FROM LOGAGENDA WHERE COALESCE(ELABORATO, 0) = 0").toDateTime();
    EXPECT_GE(registrata,
              LeggiValore(demo + "dati/archivio.fdb", "SELECT MAX(DATAORAULTIMAMODIFICA) FROM AGERIG").toDateTime());
    EXPECT_EQ(LeggiValore(demo + "dati/archivio.fdb",
                          "SELECT COUNT(*) FROM AGERIG WHERE NOTE = 'Prenotata nell''altro studio'")
                  .toInt(),
              0);
    // the previous installation, named by the settings the migration windows read
    for (const auto &[parametro, valore] :
         {std::pair<const char *, QString>{"Directory di lavoro Curavel", demo + "vecchia/"},
          {"Archivio Vintrel Old", demo + "vecchia/vintrel/vecchio.fdb"}})
        EXPECT_EQ(LeggiValore(demo + "user/user.fdb",
                              QString("SELECT VALORE FROM TABPLIMBAR WHERE UTENTE='1' AND PARAMETRO='%1'")
                                  .arg(QString::fromLatin1(parametro)))
                      .toString(),
                  valore);
    for (const char *f : {"CLIENTI/CLIENTI.DB", "PROFESS/PROFESS.DB", "PROFESS/PRESTAZ/PRESTAZ.DB",
                          "FATTURE/FATTURE.DB", "FATTURE/RIGHE/RIGHE.DB", "AGETEST/AGETEST.DB",
                          "AGETEST/AGERIG/AGERIG.DB", "INITAB/ASL/ASL.DB", "vintrel/vecchio.fdb"})
        EXPECT_TRUE(QFile::exists(demo + "vecchia/" + f)) << f;
    // its last invoices come after the archive's newest one, which it holds too
    {
        TabellaParadox fatture;
        fatture.Apri(demo + "vecchia/FATTURE/FATTURE.DB");
        fatture.SetIndice("DataNumero", {"DataFattura", "NFattura"});
        const int n = fatture.RecordCount();
        ASSERT_EQ(n, 6);
        const QVariantList ultima =
            LeggiRighe(demo + "dati/archivio.fdb", "SELECT FIRST 1 DATAFATTURA, NFATTURA FROM FATTURE "
                                                   "ORDER BY DATAFATTURA DESC, NFATTURA DESC")
                .value(0);
        ASSERT_EQ(ultima.size(), 2);
        EXPECT_EQ(fatture.ValoreRiga(2, fatture.IndiceCampo("DataFattura")).toDate(), ultima[0].toDate());
        EXPECT_EQ(fatture.TestoRiga(2, fatture.IndiceCampo("NFattura")), ultima[1].toString());
        EXPECT_EQ(fatture.ValoreRiga(5, fatture.IndiceCampo("DataFattura")).toDate(), ultima[0].toDate());
        EXPECT_GT(fatture.TestoRiga(3, fatture.IndiceCampo("NFattura")), ultima[1].toString());
    }
    // laid out again, what is there is kept
    IBDatabase db;
    db.DatabaseName = demo + "dati/archivio.fdb";
    db.Open();
    EseguiScriptSQL(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (77, 'Prova', 'x');\n");
    db.Close();
    ASSERT_TRUE(Ospite::PreparaDemo(sorgente, demo, &errore)) << errore.toStdString();
    EXPECT_EQ(LeggiValore(demo + "dati/archivio.fdb", "SELECT TESTO FROM TABX WHERE CODICE=77").toString(),
              QString("x"));
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb", "SELECT COUNT(*) FROM UTENTI").toInt(), 1);
}

// Ctrl+C in the terminal (SIGINT) and SIGTERM end the host as closing its
// window does: the agenda stores its position, frees its connections, and the
// program ends with 0. The agenda runs a while first, its engine threads
// started, which a signal must not reach.
TEST(Ospite, SegnaleChiudeLeFinestreEdEsce)
{
    QTemporaryDir dir;
    const QString demo = dir.path() + "/demo/";
    ASSERT_NO_THROW(CopiaDemo(demo, true));
    const QString utenti = demo + "user/user.fdb", archivio = demo + "dati/archivio.fdb";
    for (const int segnale : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(segnale == SIGINT ? "SIGINT" : "SIGTERM");
        esegui(archivio, "DELETE FROM STOPOS1");
        esegui(utenti, "UPDATE QUARLLOGFUNZ SET HANDLEFINESTRA=NULL");
        QProcess host;
        avvia(host, demo + "curavel-host", {"--voce", "ShowAgendaFormX", "--utente", "1", "--finestra", "1"});
        ASSERT_TRUE(host.waitForStarted());
        // the agenda is shown once its window handle is in the host's log
        QElapsedTimer attesa;
        attesa.start();
        while (host.state() == QProcess::Running && attesa.elapsed() < 60000 &&
               LeggiValore(utenti, "SELECT HANDLEFINESTRA FROM QUARLLOGFUNZ WHERE IDFINESTRA=1").isNull())
            host.waitForFinished(10);
        // still there a moment after its window was shown: the signal is what ends it
        ASSERT_FALSE(host.waitForFinished(300)) << host.readAll().toStdString();
        ::kill(pid_t(host.processId()), segnale);
        ASSERT_TRUE(finito(host, 20000)) << "ancora in esecuzione dopo il segnale\n" << host.readAll().toStdString();
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 0);
        EXPECT_EQ(ContaRighe(archivio, "SELECT * FROM STOPOS1 WHERE CODICEUTENTE=1 AND CODICESITUAZIONE=2"), 1);
    }
}

// A member of staff whose lock folder exists but is not writable (the
// installation's fblock/, read-only; run as root, the host runs as "nobody"):
// the host names the folder and says it may not write there, and a SIGTERM
// while its window says so ends it.
TEST(Ospite, CartellaBlocchiNonScrivibile)
{
    QTemporaryDir dir;
    const QString demo = dir.path() + "/demo/";
    ASSERT_NO_THROW(CopiaDemo(demo, true));
    const QString blocchi = demo + "fblock";
    QDir().mkpath(blocchi);
    const auto lettura =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(blocchi, lettura));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_TRUE(QFile::setPermissions(dir.path(), lettura | QFile::WriteOwner));
    }
    const passwd *pw = ::getpwuid(root ? 65534 : ::geteuid());
    ASSERT_TRUE(pw);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("FIREBIRD_LOCK"); // the installation's own, beside the library
    QProcess host;
    avvia(host, demo + "curavel-host", {"--voce", "ShowAgendaFormX"}, ambiente, root);
    ASSERT_TRUE(host.waitForStarted());
    const QString atteso = QStringLiteral("La cartella dei blocchi del database esiste, ma l'utente %1 non può "
                                          "scriverci:\r\n%2\r\n")
                               .arg(QString::fromLocal8Bit(pw->pw_name), blocchi);
    QString uscita;
    QElapsedTimer attesa;
    attesa.start();
    while (host.state() == QProcess::Running && attesa.elapsed() < 60000 && !uscita.contains(atteso)) {
        host.waitForReadyRead(50);
        uscita += QString::fromLocal8Bit(host.readAll());
    }
    EXPECT_TRUE(uscita.contains(atteso)) << uscita.toStdString();
    // its window is up, and it stays there until answered
    ASSERT_FALSE(host.waitForFinished(500)) << uscita.toStdString() << host.readAll().toStdString();
    ::kill(pid_t(host.processId()), SIGTERM);
    EXPECT_TRUE(finito(host, 20000)) << "ancora in esecuzione dopo il segnale";
}

// Ctrl+C while the demo installation is laid out: it is finished whole, then
// the program ends with 0 instead of opening the window.
TEST(Ospite, SegnaleDurantePreparazioneDemo)
{
    QTemporaryDir dir;
    const QString demo = dir.path() + "/demo/";
    QProcess host;
    avvia(host, QStringLiteral(CURAVEL_BUILD_DIR) + "/curavel-host", {"--demo", demo, "--voce", "ShowAgendaFormX"});
    ASSERT_TRUE(host.waitForStarted());
    QElapsedTimer attesa;
    attesa.start();
    while (host.state() == QProcess::Running && attesa.elapsed() < 60000 && !QFile::exists(demo + "dati/archivio.fdb"))
        host.waitForFinished(10);
    ::kill(pid_t(host.processId()), SIGINT);
    ASSERT_TRUE(finito(host, 60000)) << "ancora in esecuzione dopo il segnale\n" << host.readAll().toStdString();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    // the last script of the archive ran, and the user is there
    EXPECT_GT(ContaRighe(demo + "dati/archivio.fdb", "SELECT * FROM STOASP1"), 0);
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb", "SELECT NOMEUTENTE FROM UTENTI WHERE CODICE=1").toString(),
              QString("DEMO"));
}

namespace {

// A workstation's context on a copy of the demo installation's archive.
class PostazioneDemo : public ConContesto {
protected:
    QString demo, archivio;
    void SetUp() override
    {
        ConContesto::SetUp();
        demo = inst.path("demo/");
        ASSERT_NO_THROW(CopiaDemo(demo));
        archivio = demo + "dati/archivio.fdb";
        inst.SQLUtenti("UPDATE TABPLIMBAR SET VALORE='" + archivio +
                       "' WHERE UTENTE='1' AND PARAMETRO='Archivio Curavel'");
        Impostazioni();
        ApriContesto();
    }
    // The workstation's further settings, before its context opens.
    virtual void Impostazioni() {}
    qint64 numero(const QString &sql) { return LeggiValore(archivio, sql).toLongLong(); }
};

// The same, with the previous installation and the older archive named in
// the workstation's settings.
class MigrazioneDemo : public PostazioneDemo {
protected:
    void Impostazioni() override
    {
        inst.Parametro(1, "Directory di lavoro Curavel", demo + "vecchia/");
        inst.Parametro(1, "Archivio Vintrel Old", demo + "vecchia/vintrel/vecchio.fdb");
    }
};

} // namespace

// The demo's recommended services are on, with one company: the register
// opens from its entry on the rows of its own archive.
TEST_F(PostazioneDemo, PrestazioniConsigliate)
{
    EXPECT_EQ(ShowPrestConsFormX(1, 7), 0);
    VerificaCopione();
    TPrestConsForm *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TPrestConsForm *>(w); c && c->isVisible())
            f = c;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GridPrestCons->Modello()->rowCount(), 3);
    EXPECT_EQ(f->ComboDittaDestinazione->count(), 1);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
}

// The old-invoice import opens on the invoices the previous installation made
// after the archive's newest one, and imports them with their client,
// professional and services.
TEST_F(MigrazioneDemo, ImportFattureProponeLeUltime)
{
    const qint64 fatture = numero("SELECT COUNT(*) FROM FATTURE");
    const QVariantList ultima =
        LeggiRighe(archivio,
                   "SELECT FIRST 1 DATAFATTURA, NFATTURA FROM FATTURE ORDER BY DATAFATTURA DESC, NFATTURA DESC")
            .value(0);
    ASSERT_EQ(ultima.size(), 2);
    auto f = std::make_unique<TImportFTForm>(nullptr, contesto->CellaDataModule);
    VerificaCopione();
    EXPECT_TRUE(f->ButtonImporta->isEnabled());
    EXPECT_EQ(f->EditDataInizio->text(), ultima[0].toDate().toString("dd/MM/yyyy"));
    EXPECT_GT(f->EditNumeroInizio->text(), ultima[1].toString());
    EXPECT_EQ(f->MemoRiepilogo->toPlainText(), QString());
    copione->Messaggio("Importare le 3 fatture individuate?", mrYes);
    copione->Messaggio("Elaborazione completata");
    f->ButtonImporta->click();
    EXPECT_TRUE(copione->Errori().isEmpty()) << f->MemoRiepilogo->toPlainText().toStdString();
    VerificaCopione();
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), fatture + 3);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE WHERE CODICEPROFESSIONISTA='GIALLI'"), 3);
    EXPECT_EQ(
        numero("SELECT COUNT(*) FROM RIGHE R JOIN FATTURE F ON F.ID=R.IDFATTURA WHERE F.CODICEPROFESSIONISTA='GIALLI'"),
        10);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM CLIENTI WHERE CODICE IN ('090001', '090003')"), 2);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM PROFESS WHERE CODICE='GIALLI'"), 1);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM PRESTAZ WHERE CODICEPROFESSIONISTA='GIALLI'"), 2);
}

// The migration window lists the previous installation's tables as readable
// and imports them all.
TEST_F(MigrazioneDemo, ImportDatiImportaLeTabelleVecchie)
{
    auto f = std::make_unique<TImportDatiForm>(nullptr, contesto->CellaDataModule);
    QStringList leggibili;
    for (const RigaTabelle &r : f->TabTabelle)
        if (r.S == 1)
            leggibili << r.Nome;
    EXPECT_EQ(leggibili, (QStringList{"AGERIG.DB", "AGETEST.DB", "ASL.DB", "AZIONE.DB", "CLIENTI", "FATTURE.DB",
                                      "MOTIVI.DB", "PRESTAZ.DB", "PROFESS.DB", "RICHIAMI", "RIGHE.DB", "STATUS.DB"}));
    copione->Messaggio("Avviare l'importazione delle 12 tabelle selezionate?", mrYes);
    // the demo archive's own rows are named before they are replaced
    copione->MessaggioCon("Le seguenti tabelle dell'archivio contengono dati che verranno sostituiti", mrYes);
    copione->Messaggio("Elaborazione completata");
    f->ButtonImporta->click();
    EXPECT_TRUE(copione->Errori().isEmpty()) << f->MemoRiepilogo->toPlainText().toStdString();
    VerificaCopione();
    for (const auto &[sql, attesi] : std::vector<std::pair<const char *, qint64>>{
             {"SELECT COUNT(*) FROM AGETEST WHERE CODICEPROFESSIONISTA='GIALLI'", 5},
             {"SELECT COUNT(*) FROM AGERIG", 40},
             {"SELECT COUNT(*) FROM CLIENTI", 3},
             {"SELECT COUNT(*) FROM FATTURE", 6},
             {"SELECT COUNT(*) FROM RIGHE", 20},
             {"SELECT COUNT(*) FROM PRESTAZ", 2},
             {"SELECT COUNT(*) FROM RICHIAMI", 2},
             {"SELECT COUNT(*) FROM ASL", 2}})
        EXPECT_EQ(numero(sql), attesi) << sql;
}
