#include "Installazione.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <firebird/Interface.h>
#include <ibase.h>

#include "foundation/DataModuleCuravelF.h"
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

QList<QVariantList> LeggiRighe(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {sql};
    q.Open();
    QList<QVariantList> l;
    for (; !q.Eof(); q.Next()) {
        QVariantList r;
        for (int i = 0; i < q.FieldCount(); ++i)
            r << q.Fields(i).Value();
        l << r;
    }
    return l;
}

QVariant LeggiValore(const QString &file, const QString &sql)
{
    const QList<QVariantList> righe = LeggiRighe(file, sql);
    return righe.isEmpty() || righe.first().isEmpty() ? QVariant() : righe.first().first();
}

int ContaRighe(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {sql};
    q.Open();
    return q.RecordCount();
}

void CreaDatabase(const QString &percorso, const QStringList &schemi)
{
    IBDatabase db;
    db.DatabaseName = percorso;
    db.Params = QStringList{"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    for (const QString &s : schemi)
        EseguiScriptSQL(db, TestoSchema(s));
    db.Close();
}

namespace {
void esegui(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.ParamCheck = false;
    q.SQL = {sql};
    q.ExecSQL();
    tr.Commit();
}

// The rows every installation starts with, whatever the test.
const QStringList righeUtenti = {
    "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (1, 'MARIO', 'segreta', 'STUDIO ROSSI')",
    "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (2, 'LUCIA', NULL, 'STUDIO ROSSI')",
    "INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (7, 'Agenda')",
};

// Test databases need no forced writes: a lost test file costs nothing, a
// synchronous write per page costs every test. The flag lives in the file's
// header, so the copies of the template inherit it.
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

// Key of the template: the schema files and the fixed rows it is built from.
QString chiaveModello()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    QStringList file = SchemiArchivio();
    file.prepend("utenti.sql");
    for (const QString &f : file) {
        h.addData(f.toUtf8());
        h.addData(TestoSchema(f).toUtf8());
    }
    h.addData(righeUtenti.join('\n').toUtf8());
    return QString::fromLatin1(h.result().toHex().left(16));
}

// A folder of the build holds the template installation (users database with
// its fixed rows, main archive) for the current schema: the first process to
// need it builds it under a lock, the others wait for it and reuse it.
QString cartellaModello()
{
    static const QString cartella = [] {
        const QString base = QStringLiteral(CURAVEL_BUILD_DIR "/modelli-installazione/");
        const QString chiave = chiaveModello();
        const QString pronta = base + chiave;
        if (QFileInfo::exists(pronta + "/archivio.fdb"))
            return pronta;
        QDir().mkpath(base);
        QLockFile lock(base + chiave + ".lock");
        lock.setStaleLockTime(0); // a dead holder is noticed by its process id
        if (!lock.lock())
            throw std::runtime_error(("modello dell'installazione bloccato: " + base + chiave).toStdString());
        if (QFileInfo::exists(pronta + "/archivio.fdb"))
            return pronta;
        // built aside and renamed at the end, so that no one sees it half done
        const QString lavoro = base + chiave + ".in-corso";
        QDir(lavoro).removeRecursively();
        QDir().mkpath(lavoro);
        CreaDatabase(lavoro + "/user.fdb", {"utenti.sql"});
        for (const QString &sql : righeUtenti)
            esegui(lavoro + "/user.fdb", sql);
        CreaDatabase(lavoro + "/archivio.fdb", SchemiArchivio());
        senzaScrittureForzate(lavoro + "/user.fdb");
        senzaScrittureForzate(lavoro + "/archivio.fdb");
        if (!QDir().rename(lavoro, pronta))
            throw std::runtime_error(("modello dell'installazione non creato: " + pronta).toStdString());
        // templates of older schemas, left by earlier runs
        const QDateTime limite = QDateTime::currentDateTime().addDays(-1);
        for (const QFileInfo &vecchio : QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (vecchio.fileName() != chiave && vecchio.lastModified() < limite)
                QDir(vecchio.absoluteFilePath()).removeRecursively();
        return pronta;
    }();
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

    // the company parameters name this installation's folders: one attachment
    IBDatabase db;
    db.DatabaseName = host + "user/user.fdb";
    db.Open();
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (:U, :D, :P, :V, :N)"};
    const std::pair<const char *, QString> parametri[] = {
        {"Archivio Curavel", archivio}, {"Directory bin", bin}, {"Directory tabelle temporanee", temp}};
    for (int u : {1, 2}) {
        int n = 0;
        for (const auto &[nome, valore] : parametri) {
            q.SetParam("U", QString::number(u));
            q.SetParam("D", ditta);
            q.SetParam("P", QString::fromUtf8(nome));
            q.SetParam("V", valore);
            q.SetParam("N", ++n);
            q.ExecSQL();
        }
    }
    tr.Commit();
    db.Close();

    ImpostaCartellaProgramma(host);
    // a failed statement writes Errore.sql in the current folder: this one's
    cartellaPrecedente = QDir::currentPath();
    QDir::setCurrent(dir.path());
}

Installazione::~Installazione()
{
    QDir::setCurrent(cartellaPrecedente);
    ImpostaCartellaProgramma(QString());
}

void Installazione::Parametro(int utente, const QString &nome, const QString &valore)
{
    IBDatabase db;
    db.DatabaseName = host + "user/user.fdb";
    db.Open();
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT COUNT(*) FROM TABPLIMBAR WHERE UTENTE=:U"};
    q.SetParam("U", QString::number(utente));
    q.Open();
    const int n = q.Fields(0).AsInteger();
    q.SQL = {"INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (:U, :D, :P, :V, :N)"};
    q.SetParam("U", QString::number(utente));
    q.SetParam("D", ditta);
    q.SetParam("P", nome);
    q.SetParam("V", valore);
    q.SetParam("N", n + 1);
    q.ExecSQL();
    tr.Commit();
}

void Installazione::SQLUtenti(const QString &sql) { esegui(host + "user/user.fdb", sql); }
void Installazione::SQLArchivio(const QString &sql) { esegui(archivio, sql); }

struct LockEsterno::Impl {
    QProcess p;
};

LockEsterno::LockEsterno(const QString &database, const QString &istruzione) : impl_(std::make_unique<Impl>())
{
    impl_->p.start(QCoreApplication::applicationFilePath(), {"--tieni-lock", database, istruzione});
    if (!impl_->p.waitForStarted(10000))
        throw std::runtime_error("processo del lock non avviato");
    while (!impl_->p.canReadLine())
        if (!impl_->p.waitForReadyRead(20000))
            throw std::runtime_error(("processo del lock fallito: " + impl_->p.readAllStandardError()).toStdString());
    if (!impl_->p.readLine().startsWith("PRONTO"))
        throw std::runtime_error("processo del lock: risposta inattesa");
}

LockEsterno::~LockEsterno()
{
    impl_->p.closeWriteChannel();
    if (!impl_->p.waitForFinished(10000))
        impl_->p.kill();
}

void ConContesto::ApriContesto(int utente)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    contesto = std::make_unique<ContestoFinestra>(utente);
    dm = *contesto->CellaDataModule;
    ASSERT_TRUE(dm->TabX()->IBDatabase1->Connected());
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

} // namespace curavel::test
