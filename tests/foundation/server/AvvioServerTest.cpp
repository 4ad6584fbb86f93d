// A workstation's start-up through the dati.ini that names the server: the
// users database and the archives reached through it, the users database
// never created there by a start, the server question, and a server that is
// down or refuses the password or the user.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "PartiQuery.h"
#include "ServerFirebird.h"
#include "foundation/ApriDatabase.h"
#include "foundation/Avvio.h"
#include "foundation/FinestraQuery.h"
#include "foundation/KitForm.h"
#include "foundation/QelIn2Form.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"
#include "query/ApriQuery.h"
#include "query/EsportaQuery.h"
#include "query/QueryForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString kErroreUtenti = QStringLiteral("Errore inizializzazione database utenti");
const QString kErroreArchivio = QStringLiteral("Errore apertura archivio");

// The password setting changed for a while.
struct PasswordImpostata {
    QByteArray prima = qgetenv("ISC_PASSWORD");
    explicit PasswordImpostata(const QString &p) { qputenv("ISC_PASSWORD", p.toUtf8()); }
    ~PasswordImpostata() { qputenv("ISC_PASSWORD", prima); }
};

// The user setting changed for a while.
struct UtenteImpostato {
    QByteArray prima = qgetenv("ISC_USER");
    explicit UtenteImpostato(const QString &u) { qputenv("ISC_USER", u.toUtf8()); }
    ~UtenteImpostato() { qputenv("ISC_USER", prima); }
};

// Who an attachment is, and whose its database is.
QString utenteDi(IBDatabase *db, const QString &sql)
{
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    q.SQL = {sql};
    q.Open();
    const QString valore = q.Fields(0).AsString().trimmed();
    q.Close();
    tr.Commit();
    return valore;
}
const QString kUtenteAttuale = QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE");
const QString kProprietario = QStringLiteral("SELECT MON$OWNER FROM MON$DATABASE");

QByteArray contenuto(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList fileIn(const QString &cartella) { return QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

class AvvioSuServer : public ConServer {};

} // namespace

// Both folders name the server: the window's context reaches the users
// database and the archive through it, and the server alone holds them.
TEST_F(AvvioSuServer, ArchiviAttraversoIlServer)
{
    Installazione inst;
    ServiInstallazione(inst);
    FormatiLibreria().ImpostaFormatiLibreria();
    {
        ContestoFinestra contesto(1);
        TTabXForm *tx = *contesto.CellaTabX;
        ASSERT_TRUE(tx->IBDatabaseUser()->Connected());
        ASSERT_TRUE(tx->IBDatabase1()->Connected());
        EXPECT_EQ(tx->IBDatabaseUser()->DatabaseName, srv().NomeDatabase(inst.host + "user/user.fdb"));
        EXPECT_EQ(tx->IBDatabase1()->DatabaseName, srv().NomeDatabase(inst.archivio));
        EXPECT_EQ(Protocollo(tx->IBDatabaseUser()), "TCPv4");
        EXPECT_EQ(Protocollo(tx->IBDatabase1()), "TCPv4");
        EXPECT_EQ(tx->Ditta(), inst.ditta);
        EXPECT_EQ(tx->GetV(ChiaveContesto::Archivio), inst.archivio);
        // as the clinic's own user, owner of both, never as the administrator
        for (IBDatabase *db : {tx->IBDatabaseUser(), tx->IBDatabase1()}) {
            EXPECT_EQ(utenteDi(db, kUtenteAttuale), UtenteServer());
            EXPECT_EQ(utenteDi(db, kProprietario), UtenteServer());
        }
        // this process's own engine is refused the served archive instead of sharing it unseen
        EXPECT_THROW(ContaRighe(inst.archivio, "SELECT * FROM RDB$DATABASE"), IBError);
    }
    EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
    EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();
}

// A users database brought from a single machine, still the administrator's:
// the clinic's user may not add the library's table to it, and the message
// says whose it is and how to hand it over; an archive of its own says nothing.
TEST_F(AvvioSuServer, DatabaseUtentiDiUnAltroUtente)
{
    Installazione inst;
    const QString utenti = inst.host + "user/user.fdb";
    ASSERT_TRUE(QFile::remove(utenti));
    {
        IBDatabase db;
        db.DatabaseName = utenti;
        db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        db.CreateDatabase();
    }
    ServiInstallazione(inst);
    copione->Messaggio(QStringLiteral("L'archivio %1 appartiene all'utente SYSDBA del server, non all'utente %2 con "
                                      "cui il programma si collega, che non può modificarne le tabelle. Con tutte le "
                                      "postazioni chiuse, farne una copia con gbak come SYSDBA e ripristinarla come "
                                      "%2 (gbak -c), poi sostituire il file con la copia ripristinata.")
                           .arg(srv().NomeDatabase(utenti), UtenteServer()));
    {
        TTabXForm tx(nullptr, 0);
        MostraEsito(tx.Apertura());
        EXPECT_TRUE(tx.IBDatabaseUser()->Connected());
    }
    VerificaCopione();

    IBDatabase proprio;
    ASSERT_TRUE(ApriDatabaseArchivio(&proprio, inst.host + "dati/", "archivio.fdb", "", "", nullptr));
    EXPECT_EQ(ArchivioDiAltroUtente(&proprio), QString());
}

// A workstation's folders hold nothing but dati.ini: the server's own paths
// come from its aliases, and the archive is not looked for on this disk.
TEST_F(AvvioSuServer, PostazioneConIlSoloDatiIni)
{
    Installazione inst;
    QTemporaryDir dir;
    const QString postazione = dir.path() + "/postazione/";
    for (const char *c : {"user", "dati", "bin", "temp"})
        QDir().mkpath(postazione + c);
    for (const auto &[cartella, file] : {std::pair{"user/", inst.host + "user/user.fdb"}, {"dati/", inst.archivio}}) {
        IniFile ini(postazione + cartella + "dati.ini");
        ini.WriteString("CONFIG", "Nome Server", srv().Nome());
        ini.WriteString("CONFIG", "Alias", file);
    }
    inst.SQLUtenti("UPDATE TABPLIMBAR SET VALORE='" + postazione +
                   "dati/archivio.fdb' WHERE PARAMETRO='Archivio Curavel'");
    CartellaProgrammaDi programma(postazione);
    FormatiLibreria().ImpostaFormatiLibreria();
    {
        ContestoFinestra contesto(1);
        TTabXForm *tx = *contesto.CellaTabX;
        ASSERT_TRUE(tx->IBDatabaseUser()->Connected());
        EXPECT_EQ(tx->IBDatabaseUser()->DatabaseName, srv().NomeDatabase(inst.host + "user/user.fdb"));
        ASSERT_TRUE(tx->IBDatabase1()->Connected());
        EXPECT_EQ(tx->IBDatabase1()->DatabaseName, srv().NomeDatabase(inst.archivio));
    }
    EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();
    EXPECT_EQ(fileIn(postazione + "dati"), QStringList{"dati.ini"});
    EXPECT_EQ(fileIn(postazione + "user"), QStringList{"dati.ini"});
}

// A workstation's start never has the server create the users database: a
// wrong Alias=, or Nome Server= alone where the program's own user/ path is
// also on the server (here the same machine) and the server may write there,
// would otherwise leave an empty one, with every user and setting gone. The
// message names the server, the path asked for and the dati.ini to check;
// nothing is created, neither there nor at the program's own path.
TEST_F(AvvioSuServer, UtentiMaiCreatiAttraversoIlServer)
{
    QTemporaryDir dir;
    const QString host = dir.path() + "/programma/";
    const QString sulServer = dir.path() + "/srv/curavel/user/";
    QDir().mkpath(host + "user");
    QDir().mkpath(sulServer);
    CartellaProgrammaDi programma(host);
    struct Caso {
        const char *nome;
        QString alias;     // empty: Nome Server= alone
        QString richiesto; // the path asked of the server
    };
    const Caso casi[] = {{"alias sbagliato", sulServer + "utenti.fdb", sulServer + "utenti.fdb"},
                         {"senza alias", QString(), host + "user/user.fdb"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(host + "user/dati.ini");
        IniFile ini(host + "user/dati.ini");
        ini.WriteString("CONFIG", "Nome Server", srv().Nome());
        if (!c.alias.isEmpty())
            ini.WriteString("CONFIG", "Alias", c.alias);
        copione->Messaggio(kErroreUtenti + ":\r\n" + srv().NomeDatabase(c.richiesto) +
                           QStringLiteral(": il server %1 non ha il database degli utenti %2. Controllare Nome Server "
                                          "e Alias nel file %3dati.ini (Alias= è il percorso del database degli "
                                          "utenti sul server). Il programma non crea il database degli utenti "
                                          "attraverso il server: se non c'è ancora, va creato sul server una volta, "
                                          "quando lo si prepara.")
                               .arg(srv().Nome(), c.richiesto, host + "user/"));
        {
            TTabXForm tx(nullptr, 0);
            MostraEsito(tx.Apertura());
            EXPECT_FALSE(tx.IBDatabaseUser()->Connected());
        }
        VerificaCopione();
        EXPECT_EQ(fileIn(host + "user"), QStringList{"dati.ini"});
        EXPECT_TRUE(fileIn(sulServer).isEmpty());
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
    }

    // created on the server, as its set-up does, the same start opens it, and adds the library's table
    {
        IBDatabase db;
        db.DatabaseName = srv().NomeDatabase(sulServer + "utenti.fdb");
        db.Params = {"USER \"" + UtenteServer() + "\"", "PASSWORD \"" + PasswordServer() + "\"", "PAGE_SIZE 4096"};
        db.CreateDatabase();
    }
    IniFile(host + "user/dati.ini").WriteString("CONFIG", "Alias", sulServer + "utenti.fdb");
    {
        TTabXForm tx(nullptr, 0);
        ASSERT_TRUE(tx.IBDatabaseUser()->Connected());
        EXPECT_EQ(tx.IBDatabaseUser()->DatabaseName, srv().NomeDatabase(sulServer + "utenti.fdb"));
        EXPECT_EQ(Protocollo(tx.IBDatabaseUser()), "TCPv4");
    }
    EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();
    EXPECT_EQ(
        ValoreServer(sulServer + "utenti.fdb", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TABSCRIPT'")
            .toInt(),
        1);
}

// Nor is an archive ever created through the server: a mistyped Alias= (or
// a folder the server lacks at the workstation's path) would leave an empty
// one without the installation's tables, and the window would fail on them.
// The window's opening names the server, the path asked for and the dati.ini
// to check; nothing is created on the server, nor in this process.
TEST_F(AvvioSuServer, ArchiviMaiCreatiAttraversoIlServer)
{
    Installazione inst;
    ServiInstallazione(inst);
    QTemporaryDir dir;
    const QString sulServer = dir.path() + "/srv/curavel/dati/";
    QDir().mkpath(sulServer);
    const QString cartella = inst.host + "dati/";
    struct Caso {
        const char *nome;
        QString alias;     // empty: Nome Server= alone
        QString richiesto; // the path asked of the server first
        QString archivio;  // the company's "Archivio Curavel"
    };
    const Caso casi[] = {
        {"alias sbagliato", sulServer + "archivo.fdb", sulServer + "archivo.fdb", cartella + "archivo.fdb"},
        {"senza alias, altro file", QString(), cartella + "archivo.fdb", cartella + "archivo.fdb"},
        // the folder's own path names a file the server has: never opened in the alias's place
        {"alias sbagliato, archivio della cartella sul server", sulServer + "archivo.fdb", sulServer + "archivo.fdb",
         inst.archivio}};
    FormatiLibreria().ImpostaFormatiLibreria();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + "dati.ini");
        NominaServer(cartella, srv().Nome());
        if (!c.alias.isEmpty())
            IniFile(cartella + "dati.ini").WriteString("CONFIG", "Alias", c.alias);
        inst.SQLUtenti("UPDATE TABPLIMBAR SET VALORE='" + c.archivio + "' WHERE PARAMETRO='Archivio Curavel'");
        copione->Messaggio(kErroreArchivio + ":\r\n" + srv().NomeDatabase(c.richiesto) +
                           QStringLiteral(": il server %1 non ha l'archivio %2. Controllare Nome Server e Alias nel "
                                          "file %3dati.ini (Alias= è il percorso dell'archivio sul server). Il "
                                          "programma non crea archivi attraverso il server: uno vuoto non avrebbe le "
                                          "tabelle dell'installazione, che vi si portano quando si prepara il server.")
                               .arg(srv().Nome(), c.richiesto, cartella));
        {
            ContestoFinestra contesto(1);
            TTabXForm *tx = *contesto.CellaTabX;
            ASSERT_TRUE(tx->IBDatabaseUser()->Connected());
            EXPECT_FALSE(tx->IBDatabase1()->Connected());
        }
        VerificaCopione();
        EXPECT_TRUE(fileIn(sulServer).isEmpty());
        EXPECT_EQ(fileIn(cartella), (QStringList{"archivio.fdb", "dati.ini"}));
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
    }

    // the path mended, the same start opens the installation's archive
    inst.SQLUtenti("UPDATE TABPLIMBAR SET VALORE='" + inst.archivio + "' WHERE PARAMETRO='Archivio Curavel'");
    IniFile(cartella + "dati.ini").WriteString("CONFIG", "Alias", inst.archivio);
    {
        ContestoFinestra contesto(1);
        TTabXForm *tx = *contesto.CellaTabX;
        ASSERT_TRUE(tx->IBDatabase1()->Connected());
        EXPECT_EQ(tx->IBDatabase1()->DatabaseName, srv().NomeDatabase(inst.archivio));
    }
    EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();
}

// No dati.ini and a file this process cannot open (the server holds it): why,
// then the server question, answered with the server; from then on the folder's
// dati.ini names it and the archive opens through it without a question.
TEST_F(AvvioSuServer, DomandaDelServer)
{
    Installazione inst;
    const QString cartella = inst.host + "dati/";
    IBDatabase altro;
    altro.DatabaseName = srv().NomeDatabase(inst.archivio);
    altro.Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
    altro.Open();

    // first why: the server holds the file
    copione->MessaggioCon(inst.archivio + ": l'archivio è tenuto aperto dal programma firebird (processo " +
                          QString::number(srv().pid));
    copione->Messaggio("Non trovato dati.ini").Modale("QelIn2Form", [&](QDialog *d) {
        auto *f = qobject_cast<TQelIn2Form *>(d);
        if (!f)
            return int(mrCancel);
        EXPECT_EQ(f->windowTitle(), "Non trovato dati.ini");
        f->Edit1->setText(srv().Nome());
        f->Edit2->clear();
        f->OKBtn->click();
        return f->result();
    });
    IBDatabase db;
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "archivio.fdb", "", "", nullptr));
    EXPECT_EQ(db.DatabaseName, srv().NomeDatabase(inst.archivio));
    EXPECT_EQ(Protocollo(&db), "TCPv4");
    IniFile ini(cartella + "dati.ini");
    EXPECT_EQ(ini.ReadString("CONFIG", "Nome Server"), srv().Nome());
    EXPECT_FALSE(ini.ReadSection("CONFIG").contains("Lettera Disco Server", Qt::CaseInsensitive));
    VerificaCopione();

    // nobody holds it now: still through the server, never in this process
    db.Close();
    altro.Close();
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "archivio.fdb", "", "", nullptr));
    EXPECT_EQ(Protocollo(&db), "TCPv4");
    EXPECT_TRUE(copione->Mostrati().isEmpty());
    db.Close();
}

// An archive that must exist already (the data recovery's reference): opened
// through the server when there, never created by it nor by this process, and
// no server asked for when the folder names none.
TEST_F(AvvioSuServer, SoloAperturaNonCreaNulla)
{
    Installazione inst;
    const QString cartella = inst.host + "rif/";
    QDir().mkpath(cartella);
    NominaServer(cartella, srv().Nome());
    IBDatabase db;
    EXPECT_FALSE(ApriDatabaseArchivio(&db, cartella, "perso.fdb", "", "", nullptr, true));
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(QFileInfo::exists(cartella + "perso.fdb"));

    ASSERT_TRUE(QFile::copy(inst.archivio, cartella + "rif.fdb"));
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "rif.fdb", "", "", nullptr, true));
    EXPECT_EQ(db.DatabaseName, srv().NomeDatabase(cartella + "rif.fdb"));
    db.Close();

    const QString senzaIni = inst.host + "altrove/";
    QDir().mkpath(senzaIni);
    EXPECT_FALSE(ApriDatabaseArchivio(&db, senzaIni, "perso.fdb", "", "", nullptr, true));
    EXPECT_FALSE(QFileInfo::exists(senzaIni + "perso.fdb"));
    EXPECT_FALSE(QFileInfo::exists(senzaIni + "dati.ini"));
    EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();
}

// The query window's "Excel" export on an archive reached through the
// server: the server names its file, and a file this computer cannot see
// (here removed while the server keeps it open) stops the export with the
// warning about dati.ini; nothing is written.
TEST_F(AvvioSuServer, EsportazioneExcelSenzaIlFileDelServer)
{
    Installazione inst;
    ServiInstallazione(inst);
    FormatiLibreria().ImpostaFormatiLibreria();
    InstallaApritoriQuery();
    const QString cartella = inst.temp + "EXPORT/";
    QDir().mkpath(cartella);
    {
        ContestoFinestra contesto(1);
        TTabXForm *tx = *contesto.CellaTabX;
        ASSERT_TRUE(tx->IBDatabase1()->Connected());
        bool aperta = false;
        copione->Modale("IBLQueryForm", [&](QDialog *d) {
            aperta = true;
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            Parte<QPushButton>(f, "ButtonEseguiInterrogazione")->click();
            EXPECT_TRUE(f->RispostaAperta());
            EXPECT_TRUE(QFile::remove(inst.archivio));
            copione->Modale("QIBEspForm", [&](QDialog *e) {
                auto *esp = static_cast<TQIBEspForm *>(e);
                esp->show();
                esp->EditDirectory->setText(cartella);
                esp->RadioGroupTipo->Voce(2)->click();
                esp->OKButton->click();
                return esp->Esito;
            });
            copione->MessaggioCon("Impossibile stabilire correttamente il percorso del database.");
            copione->Messaggio(MsgExportExcelErrore);
            Parte<QPushButton>(f, "ButtonEsporta")->click();
            return int(mrOk);
        });
        ApriQueryIBConnessione("TABX", tx->IBTransaction1(), tx->IBDatabase1(), inst.bin, inst.temp, inst.ditta, false,
                               {}, 0);
        EXPECT_TRUE(aperta);
        VerificaCopione();
    }
    EXPECT_TRUE(QDir(cartella).entryList(QDir::Files).isEmpty());
    GestoreQueryGriglia() = nullptr;
    FinestraQuery() = nullptr;
}

// ---- a server that is down, a password it refuses

namespace {

enum class Guasto { Spento, PasswordSbagliata, UtenteSconosciuto };

struct CasoGuasto {
    const char *nome;
    Guasto guasto;
};

// The server named is down; it refuses the password; it does not know the user.
const CasoGuasto kGuasti[] = {{"ServerSpento", Guasto::Spento},
                              {"PasswordSbagliata", Guasto::PasswordSbagliata},
                              {"UtenteSconosciuto", Guasto::UtenteSconosciuto}};

void PrintTo(const CasoGuasto &c, std::ostream *os) { *os << c.nome; }

class ServerGuasto : public ConServer, public ::testing::WithParamInterface<CasoGuasto> {
protected:
    QString nomeServer() const { return GetParam().guasto == Guasto::Spento ? ServerSpento() : srv().Nome(); }
    QString password() const
    {
        return GetParam().guasto == Guasto::PasswordSbagliata ? QStringLiteral("non questa") : PasswordServer();
    }
    QString utente() const { return GetParam().guasto == Guasto::UtenteSconosciuto ? sconosciuto : UtenteServer(); }
    // Why nothing opened, as the messages say it after the name asked for; a
    // server that does not answer is named with the dati.ini of `cartella`.
    static QString motivo(const QString &cartella)
    {
        return GetParam().guasto == Guasto::Spento
                   ? QStringLiteral("il server non risponde: controllare che il servizio Firebird sia avviato e in "
                                    "ascolto sulla sua porta e che Nome Server=%1 nel file %2dati.ini sia giusto.")
                         .arg(ServerSpento(), cartella)
                   : QStringLiteral("il server ha rifiutato l'utente o la password (impostazioni ISC_USER e "
                                    "ISC_PASSWORD della sessione).");
    }
    // The server holds the fourth refused login in a row of one name, or from
    // one address, for eight seconds: each case refuses a user of its own,
    // and a login the server accepts clears the address's count.
    void SetUp() override
    {
        static int casi = 0;
        sconosciuto = QStringLiteral("NESSUNO%1").arg(++casi);
        ConServer::SetUp();
    }
    void TearDown() override
    {
        if (GetParam().guasto != Guasto::Spento && Server()) {
            Installazione inst;
            EXPECT_EQ(ValoreServer(inst.archivio, "SELECT 1 FROM RDB$DATABASE").toInt(), 1);
        }
        ConServer::TearDown();
    }
    QString sconosciuto;
};

} // namespace

// The users database of a first start: the message, and no file anywhere.
TEST_P(ServerGuasto, DatabaseUtentiNonCreato)
{
    QTemporaryDir dir;
    const QString host = dir.path() + "/programma/";
    QDir().mkpath(host + "user");
    NominaServer(host + "user/", nomeServer());
    CartellaProgrammaDi programma(host);
    PasswordImpostata pw(password());
    UtenteImpostato ut(utente());
    copione->Messaggio(kErroreUtenti + ":\r\n" + nomeServer() + ":" + host +
                       "user/user.fdb: " + motivo(host + "user/"));
    {
        TTabXForm tx(nullptr, 0);
        MostraEsito(tx.Apertura());
        EXPECT_FALSE(tx.IBDatabaseUser()->Connected());
    }
    EXPECT_EQ(fileIn(host + "user"), QStringList{"dati.ini"});
    EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
}

// The archive of an installation whose users database is local: the message,
// the file left as it was and never opened in this process.
TEST_P(ServerGuasto, ArchivioNonAperto)
{
    Installazione inst;
    NominaServer(inst.host + "dati/", nomeServer());
    const QByteArray prima = contenuto(inst.archivio);
    PasswordImpostata pw(password());
    UtenteImpostato ut(utente());
    FormatiLibreria().ImpostaFormatiLibreria();
    copione->Messaggio(kErroreArchivio + ":\r\n" + nomeServer() + ":" + inst.archivio + ": " +
                       motivo(inst.host + "dati/"));
    {
        ContestoFinestra contesto(1);
        TTabXForm *tx = *contesto.CellaTabX;
        ASSERT_TRUE(tx->IBDatabaseUser()->Connected());
        EXPECT_FALSE(tx->IBDatabase1()->Connected());
    }
    EXPECT_EQ(contenuto(inst.archivio), prima);
    EXPECT_EQ(fileIn(inst.host + "dati"), (QStringList{"archivio.fdb", "dati.ini"}));
    EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
}

// Why the users database did not open, as the host reports it: a refused
// user or password is told from a server that does not answer, and with an
// alias the name is the one asked of the server, not the folder's fallback.
TEST_P(ServerGuasto, MotivoDelMancatoCollegamento)
{
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/postazione/user/";
    QDir().mkpath(cartella);
    const QString alias = dir.path() + "/sul-server/user.fdb";
    IniFile ini(cartella + "dati.ini");
    ini.WriteString("CONFIG", "Nome Server", nomeServer());
    ini.WriteString("CONFIG", "Alias", alias);
    PasswordImpostata pw(password());
    UtenteImpostato ut(utente());
    IBDatabase db;
    const Esito apertura = ApriArchivio(&db, cartella, "user.fdb", "", "", nullptr);
    EXPECT_FALSE(apertura);
    EXPECT_EQ(apertura.Testo(), nomeServer() + ":" + alias + ": " + ServerGuasto::motivo(cartella));
    EXPECT_FALSE(QFileInfo::exists(alias));
    EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Guasti, ServerGuasto, ::testing::ValuesIn(kGuasti),
                         [](const auto &info) { return std::string(info.param.nome); });
