#include "Installazione.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTest>

#include <firebird/Interface.h>
#include <functional>
#include <ibase.h>

#include "Collegamento.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

namespace curavel::test {

QString TestoSchema(const QString &nome)
{
    QFile f(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/" + nome);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("schema mancante: " + nome).toStdString());
    return QString::fromUtf8(f.readAll());
}

QStringList SchemiArchivio()
{
    QStringList l = QDir(QStringLiteral(CURAVEL_SCHEMA_DIR)).entryList({"archivio-*.sql"}, QDir::Files, QDir::Name);
    l.prepend("archivio.sql");
    return l;
}

QStringList SchemiContabilita() { return {QStringLiteral("contabilita.sql")}; }

QStringList SchemiPrestazConsigliate() { return {QStringLiteral("prestazconsigliate.sql")}; }

QList<QVariantList> LeggiRighe(const QString &file, const QString &sql) { return SQLSuFile(file, sql); }

QVariant LeggiValore(const QString &file, const QString &sql)
{
    const QList<QVariantList> righe = LeggiRighe(file, sql);
    return righe.isEmpty() || righe.first().isEmpty() ? QVariant() : righe.first().first();
}

int ContaRighe(const QString &file, const QString &sql) { return int(LeggiRighe(file, sql).size()); }

namespace {

// The rows every installation starts with, whatever the test.
const QStringList righeUtenti = {
    "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (1, 'MARIO', 'segreta', 'STUDIO ROSSI')",
    "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (2, 'LUCIA', NULL, 'STUDIO ROSSI')",
    "INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (7, 'Agenda')",
};

// Test databases need no forced writes: a lost test file costs nothing, a
// synchronous write per page costs every test. The flag lives in the file's
// header, so the copies of a template inherit it.
void senzaScrittureForzate(const QString &file)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    IStatus *stato = master->getStatus();
    ThrowStatusWrapper st(stato);
    IXpbBuilder *dpb = nullptr;
    IProvider *prov = master->getDispatcher();
    try {
        dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&st, isc_dpb_force_write, 0);
        const QByteArray nome = QFile::encodeName(file);
        IAttachment *att = prov->attachDatabase(&st, nome.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        att->detach(&st);
    } catch (const FbException &e) {
        char testo[1024];
        master->getUtilInterface()->formatStatus(testo, sizeof testo, e.getStatus());
        if (dpb)
            dpb->dispose();
        prov->release();
        stato->dispose();
        throw std::runtime_error(("scritture asincrone non impostate su " + file + ": ").toStdString() + testo);
    }
    dpb->dispose();
    prov->release();
    stato->dispose();
}

// Whose the databases are: the user the session names (ISC_USER: the
// clinic's own user of the tests over a server, which must own the archives
// it serves), else the administrator.
QString proprietario()
{
    const QString utente = qEnvironmentVariable("ISC_USER").trimmed().toUpper();
    return utente.isEmpty() ? QStringLiteral("SYSDBA") : utente;
}

// A new database replaying the schema files statement by statement, forced
// writes off before the first one: the templates, and schemas without one.
void creaDaSchemi(const QString &percorso, const QStringList &schemi)
{
    IBDatabase db;
    db.DatabaseName = percorso;
    db.Params = QStringList{"USER \"" + proprietario() + "\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    db.Close();
    senzaScrittureForzate(percorso);
    if (schemi.isEmpty())
        return;
    db.Open();
    for (const QString &s : schemi)
        EseguiScriptSQL(db, TestoSchema(s));
    db.Close();
}

// Key of the template: what it is built from, and what it holds.
QString chiaveModello()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArrayLiteral("user.fdb archivio.fdb vuoto.fdb; PAGE_SIZE 4096; senza scritture forzate"));
    if (proprietario() != QLatin1String("SYSDBA"))
        h.addData(("proprietario " + proprietario()).toUtf8());
    QStringList file = SchemiArchivio();
    file.prepend("utenti.sql");
    file << SchemiContabilita() << SchemiPrestazConsigliate();
    for (const QString &f : file) {
        h.addData(f.toUtf8());
        h.addData(TestoSchema(f).toUtf8());
    }
    h.addData(righeUtenti.join('\n').toUtf8());
    return QString::fromLatin1(h.result().toHex().left(16));
}

// A template folder of the build, named by its key: the first process to
// need it builds it under a lock (aside, renamed at the end, so that no one
// sees it half done), the others wait for it and reuse it. Once built, the
// folders left by earlier runs that vecchio() names and that are older than a
// day are removed.
QString modelloPronto(const QString &chiave, const std::function<void(const QString &)> &costruisci,
                      const std::function<bool(const QString &)> &vecchio)
{
    const QString base = QStringLiteral(CURAVEL_BUILD_DIR "/modelli-installazione/");
    const QString pronta = base + chiave;
    if (QFileInfo::exists(pronta))
        return pronta;
    QDir().mkpath(base);
    QLockFile lock(base + chiave + ".lock");
    lock.setStaleLockTime(0); // a dead holder is noticed by its process id
    if (!lock.lock())
        throw std::runtime_error(("modello dell'installazione bloccato: " + pronta).toStdString());
    if (QFileInfo::exists(pronta))
        return pronta;
    const QString lavoro = base + chiave + ".in-corso";
    QDir(lavoro).removeRecursively();
    QDir().mkpath(lavoro);
    costruisci(lavoro);
    if (!QDir().rename(lavoro, pronta))
        throw std::runtime_error(("modello dell'installazione non creato: " + pronta).toStdString());
    const QDateTime limite = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo &v : QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (v.fileName() != chiave && vecchio(v.fileName()) && v.lastModified() < limite)
            QDir(v.absoluteFilePath()).removeRecursively();
    return pronta;
}

// The templates for the current schema: the installation's users database
// (with its fixed rows) and main archive, and an empty database.
QString cartellaModello()
{
    static const QString cartella = [] {
        const QString chiave = chiaveModello();
        return modelloPronto(
            chiave,
            [](const QString &lavoro) {
                creaDaSchemi(lavoro + "/user.fdb", {"utenti.sql"});
                {
                    Collegamento utenti(lavoro + "/user.fdb");
                    for (const QString &sql : righeUtenti)
                        utenti.Esegui(sql);
                }
                creaDaSchemi(lavoro + "/archivio.fdb", SchemiArchivio());
                creaDaSchemi(lavoro + "/vuoto.fdb", {});
                creaDaSchemi(lavoro + "/contabilita.fdb", SchemiContabilita());
                creaDaSchemi(lavoro + "/prestazconsigliate.fdb", SchemiPrestazConsigliate());
            },
            // templates of older schemas; this schema's demo archives are the other builder's
            [chiave](const QString &nome) { return !nome.startsWith(chiave); });
    }();
    return cartella;
}

QStringList SchemiDemo()
{
    return QDir(QStringLiteral(CURAVEL_SCHEMA_DIR)).entryList({"demo*.sql"}, QDir::Files, QDir::Name);
}

// The main archive with the demo rows on it. They are dated from the current
// day, so the template is today's: the key holds the date.
QString cartellaModelloDemo()
{
    const QString base = cartellaModello();
    const QString principale = QFileInfo(base).fileName();
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const QString &f : SchemiDemo()) {
        h.addData(f.toUtf8());
        h.addData(TestoSchema(f).toUtf8());
    }
    const QString chiave = principale + "-demo-" + QDate::currentDate().toString("yyyyMMdd") + "-" +
                           QString::fromLatin1(h.result().toHex().left(12));
    static QString cartella;
    static QString chiaveFatta;
    if (chiaveFatta != chiave) {
        cartella = modelloPronto(
            chiave,
            [base](const QString &lavoro) {
                const QString file = lavoro + "/archivio.fdb";
                if (!QFile::copy(base + "/archivio.fdb", file))
                    throw std::runtime_error(("copia non riuscita: " + file).toStdString());
                IBDatabase db;
                db.DatabaseName = file;
                db.Open();
                for (const QString &f : SchemiDemo())
                    EseguiScriptSQL(db, TestoSchema(f));
                db.Close();
            },
            [principale](const QString &nome) { return nome.startsWith(principale + "-demo-"); });
        chiaveFatta = chiave;
    }
    return cartella;
}

void copia(const QString &da, const QString &a)
{
    QFile::remove(a);
    if (!QFile::copy(da, a))
        throw std::runtime_error(("copia non riuscita: " + da + " -> " + a).toStdString());
    // the copy keeps the template's read-only bits, if any
    QFile::setPermissions(a, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

void CreaDatabase(const QString &percorso, const QStringList &schemi)
{
    // the databases tests ask for are copies of the templates
    const QString modello = schemi.isEmpty()                       ? QStringLiteral("vuoto.fdb")
                            : schemi == SchemiArchivio()           ? QStringLiteral("archivio.fdb")
                            : schemi == SchemiContabilita()        ? QStringLiteral("contabilita.fdb")
                            : schemi == SchemiPrestazConsigliate() ? QStringLiteral("prestazconsigliate.fdb")
                                                                   : QString();
    if (modello.isEmpty())
        return creaDaSchemi(percorso, schemi);
    // as the engine does, an existing file is never overwritten
    if (QFileInfo::exists(percorso))
        throw std::runtime_error(("database già presente: " + percorso).toStdString());
    copia(cartellaModello() + "/" + modello, percorso);
}

Installazione::Installazione()
{
    host = dir.path() + "/programma/";
    bin = host + "bin/";
    temp = host + "temp/";
    archivio = host + "dati/archivio.fdb";
    QDir().mkpath(host + "user");
    QDir().mkpath(bin);
    QDir().mkpath(temp);
    QDir().mkpath(host + "dati");
    const QString modello = cartellaModello();
    copia(modello + "/user.fdb", host + "user/user.fdb");
    copia(modello + "/archivio.fdb", archivio);

    // the fixtures' calls on the two databases share one attachment each, closed with the installation
    Ricorda(utenti());
    Ricorda(archivio);

    // the company parameters name this installation's folders
    QList<QVariantList> righe;
    const std::pair<const char *, QString> parametri[] = {
        {"Archivio Curavel", archivio}, {"Directory bin", bin}, {"Directory tabelle temporanee", temp}};
    for (int u : {1, 2}) {
        int n = 0;
        for (const auto &[nome, valore] : parametri)
            righe << QVariantList{QString::number(u), ditta, QString::fromUtf8(nome), valore, ++n};
    }
    try {
        SQLSuFile(
            utenti(),
            "INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (?, ?, ?, ?, ?)",
            righe);
    } catch (...) {
        Dimentica(utenti());
        Dimentica(archivio);
        throw;
    }

    ImpostaCartellaProgramma(host);
    configAccount = dir.path() + "/account/config";
    cacheAccount = dir.path() + "/account/cache";
    configPrecedente_ = qgetenv("XDG_CONFIG_HOME");
    cachePrecedente_ = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configAccount));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheAccount));
    // a failed statement writes Errore.sql in the current folder: this one's
    cartellaPrecedente = QDir::currentPath();
    QDir::setCurrent(dir.path());
}

Installazione::~Installazione()
{
    QDir::setCurrent(cartellaPrecedente);
    ImpostaCartellaProgramma(QString());
    qputenv("XDG_CONFIG_HOME", configPrecedente_);
    qputenv("XDG_CACHE_HOME", cachePrecedente_);
    // before the folder goes
    Dimentica(utenti());
    Dimentica(archivio);
    if (!contabilita_.isEmpty())
        Dimentica(contabilita_);
    if (!prestazConsigliate_.isEmpty())
        Dimentica(prestazConsigliate_);
}

QString Installazione::ArchivioPrestazConsigliate()
{
    if (prestazConsigliate_.isEmpty()) {
        const QString file = host + "dati/prestazconsigliate.fdb";
        CreaDatabase(file, SchemiPrestazConsigliate());
        prestazConsigliate_ = file;
        Ricorda(file);
    }
    return prestazConsigliate_;
}

QString Installazione::ArchivioContabilita()
{
    if (contabilita_.isEmpty()) {
        const QString file = host + "dati/contabilita.fdb";
        CreaDatabase(file, SchemiContabilita());
        contabilita_ = file;
        Ricorda(file);
        for (int u : {1, 2})
            Parametro(u, "Archivio Quarlo FB", file);
    }
    return contabilita_;
}

void Installazione::Parametro(int utente, const QString &nome, const QString &valore)
{
    const int n = SQLSuFile(utenti(), "SELECT COUNT(*) FROM TABPLIMBAR WHERE UTENTE=?", {{QString::number(utente)}})
                      .first()
                      .first()
                      .toInt();
    SQLSuFile(utenti(),
              "INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (?, ?, ?, ?, ?)",
              {{QString::number(utente), ditta, nome, valore, n + 1}});
}

void Installazione::SQLUtenti(const QString &sql) { SQLSuFile(utenti(), sql); }
void Installazione::SQLArchivio(const QString &sql) { SQLSuFile(archivio, sql); }

void Installazione::CaricaDemo()
{
    // the file is replaced: an attachment of the layer still on it would go on with the old one
    if (IBDatabase::AttachmentAperti() != 0)
        throw std::runtime_error("dati dimostrativi caricati con l'archivio aperto");
    const QString modello = cartellaModelloDemo() + "/archivio.fdb";
    Dimentica(archivio);
    copia(modello, archivio);
    Ricorda(archivio);
    // the demo's secrets, where the host's demo writes them: the settings' store
    TTabXForm t(nullptr, 3);
    t.IBDatabaseUser()->DatabaseName = utenti();
    t.IBDatabaseUser()->Open();
    t.IBDatabase1()->DatabaseName = archivio;
    t.IBDatabase1()->Open();
    if (!Impostazione::Scrivi(&t, Chiave::AuthSecretSMS, "segreto-demo") ||
        !Impostazione::Scrivi(&t, Chiave::PwdFTP, "password-demo"))
        throw std::runtime_error("segreti della demo non scritti");
}

void ConContesto::ApriContesto(int utente)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    contesto = std::make_unique<ContestoFinestra>(utente);
    dm = *contesto->CellaDataModule;
    ASSERT_TRUE(dm->TabX()->IBDatabase1()->Connected());
}

void ConContesto::TearDown()
{
    contesto.reset();
    EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
    ConCopione::TearDown();
}

void ConCopione::VerificaCopione()
{
    for (const QString &e : copione->Errori())
        ADD_FAILURE() << e.toStdString();
    copione->Azzera();
}

void ConCopione::TearDown()
{
    VerificaCopione();
    copione.reset();
}

QString Protocollo(IBDatabase *db)
{
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    q.SQL = {"SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') FROM RDB$DATABASE"};
    q.Open();
    const QString p = q.Fields(0).AsString();
    q.Close();
    tr.Commit();
    return p;
}

Terzo::Terzo(const QString &archivio)
{
    db.DatabaseName = archivio;
    db.Open();
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
}

bool Terzo::Esegui(const QString &sql)
{
    try {
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.ExecSQL();
        return true;
    } catch (const IBError &) {
        return false;
    }
}

bool FaiScattare(QTimer *timer)
{
    if (!timer->isActive())
        return false;
    timer->stop();
    // timeout() is private to QTimer: reached through its meta-object
    return QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

bool FaiScattareFinoAllaQuiete(QTimer *timer)
{
    for (int volte = 0; volte < 10 && FaiScattare(timer); ++volte)
        QCoreApplication::processEvents();
    return QTest::qWaitFor([timer] { return !timer->isActive(); }, 3000);
}

} // namespace curavel::test
