#include "Installazione.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>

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

QVariant LeggiValore(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {sql};
    q.Open();
    return q.Eof() ? QVariant() : q.Fields(0).Value();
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
    CreaDatabase(host + "user/user.fdb", {"utenti.sql"});
    CreaDatabase(archivio, SchemiArchivio());
    SQLUtenti("INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (1, 'MARIO', 'segreta', 'STUDIO ROSSI')");
    SQLUtenti("INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (2, 'LUCIA', NULL, 'STUDIO ROSSI')");
    SQLUtenti("INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (7, 'Agenda')");
    for (int u : {1, 2}) {
        Parametro(u, "Archivio Curavel", archivio);
        Parametro(u, "Directory bin", bin);
        Parametro(u, "Directory tabelle temporanee", temp);
    }
    ImpostaCartellaProgramma(host);
}

Installazione::~Installazione()
{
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
