// Opening and creating archives on real embedded Firebird files.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <pwd.h>
#include <unistd.h>

#include "AccountPersonale.h"
#include "Installazione.h"
#include "foundation/ApriDatabase.h"
#include "foundation/QelIn2Form.h"
#include "platform/IniFile.h"
#include "platform/UtenteDatabase.h"

using namespace curavel;
using curavel::test::ConCopione;

namespace {

// A port on this machine where nobody listens: the attempt is refused at once.
const QString kServerAssente = QStringLiteral("127.0.0.1/1");

const QString kMsgCreazione = QStringLiteral("Effettuata creazione data base");
const QString kMsgNonRiuscita = QStringLiteral("Apertura / creazione del database non riuscita!");
const QString kMsgNoIni = QStringLiteral("Non trovato dati.ini");
// A file whose folder is not on this machine: the opening asks where it is served.
const QString kAltrove = QStringLiteral("altrove/a.fdb");

class ApriDatabaseTest : public ConCopione {
protected:
    QTemporaryDir dir;
    QString cartella = dir.path() + "/";
    IBDatabase db;

    void TearDown() override
    {
        db.Close();
        ConCopione::TearDown();
    }

    // A database holding one table, so that a re-created file would show.
    void CreaConTabella(const QString &percorso)
    {
        test::CreaDatabase(percorso, {});
        IBDatabase d;
        d.DatabaseName = percorso;
        d.Open();
        EseguiScriptSQL(d, "CREATE TABLE PROVA (ID INTEGER);");
        d.Close();
    }

    bool HaTabellaProva()
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL << "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PROVA'";
        q.Open();
        return q.Fields(0).AsInteger() == 1;
    }

    QByteArray ScriviSpazzatura(const QString &percorso)
    {
        QByteArray dati(8192, '\0');
        for (int i = 0; i < dati.size(); ++i)
            dati[i] = char((i * 37 + 11) & 0xFF);
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
        return dati;
    }

    static QByteArray Contenuto(const QString &percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void ScriviIni(const QStringList &coppie)
    {
        IniFile ini(cartella + "dati.ini");
        for (int i = 0; i + 1 < coppie.size(); i += 2)
            ASSERT_TRUE(ini.WriteString("CONFIG", coppie[i], coppie[i + 1]));
    }

    // Answers the server question: fills the two fields and presses OK or Cancel.
    void RispondiDomandaServer(const QString &server, const QString &lettera, bool conferma, QString *titolo = nullptr,
                               QString *etichetta = nullptr)
    {
        copione->Messaggio(kMsgNoIni);
        copione->Modale("QelIn2Form", [=](QDialog *d) {
            auto *f = qobject_cast<TQelIn2Form *>(d);
            if (!f)
                return int(mrCancel);
            if (titolo)
                *titolo = f->windowTitle();
            if (etichetta)
                *etichetta = f->Label1->text();
            EXPECT_TRUE(f->Edit1->text().isEmpty());
            f->Edit1->setText(server);
            f->Edit2->setText(lettera);
            (conferma ? f->OKBtn : f->CancelBtn)->click();
            return f->result();
        });
    }
};

TEST_F(ApriDatabaseTest, FileEsistenteSenzaDatiIniSiApreSenzaMessaggi)
{
    CreaConTabella(cartella + "dati.fdb");
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "dati.fdb", "", "", nullptr));
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.DatabaseName, cartella + "dati.fdb");
    EXPECT_TRUE(db.Params.contains("user_name=SYSDBA"));
    EXPECT_TRUE(db.Params.contains("password=" + PasswordServerPredefinita()));
    EXPECT_TRUE(HaTabellaProva());
    EXPECT_TRUE(copione->Mostrati().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cartella + "dati.ini"));
}

TEST_F(ApriDatabaseTest, NomeFileVuotoApreArchivioFdb)
{
    CreaConTabella(cartella + "archivio.fdb");
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "", "", "", nullptr));
    EXPECT_EQ(db.DatabaseName, cartella + "archivio.fdb");
    EXPECT_TRUE(HaTabellaProva());
}

TEST_F(ApriDatabaseTest, FileMancanteVieneCreato)
{
    copione->Messaggio(kMsgCreazione);
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "user.fdb", "", "", nullptr));
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(QFileInfo::exists(cartella + "user.fdb"));
    EXPECT_TRUE(db.Params.contains("USER \"SYSDBA\""));
    EXPECT_TRUE(db.Params.contains("PASSWORD \"" + PasswordServerPredefinita() + "\""));
    EXPECT_TRUE(db.Params.contains("PAGE_SIZE 4096"));
    EXPECT_EQ(db.SQLDialect, 3);
    EXPECT_FALSE(HaTabellaProva());
    db.Close();
    VerificaCopione();

    // the new file is a database: the next opening finds it
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "user.fdb", "", "", nullptr));
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST_F(ApriDatabaseTest, UtenteEPasswordDatiPassanoAllaConnessione)
{
    CreaConTabella(cartella + "a.fdb");
    ASSERT_TRUE(ConnettiOCreaDatabase(&db, cartella + "a.fdb", "", "", "MARIO", "segreta", nullptr));
    EXPECT_EQ(db.Params, (QStringList{"user_name=MARIO", "password=segreta"}));
}

// A file of this disk that is there but is no archive it can open (of
// another kind, empty, cut short): never written over, and the opening says
// why once, with the file and the reason in Italian, without asking for a
// server nor writing a dati.ini.
TEST_F(ApriDatabaseTest, FileRovinatoDettoSenzaChiedereIlServer)
{
    const QString archivio = cartella + "buono.fdb";
    CreaConTabella(archivio);
    const QByteArray intero = Contenuto(archivio);
    struct Caso {
        const char *nome;
        QByteArray dati;
        QString motivo;
    };
    const QString altroTipo = QStringLiteral("il file non è un archivio Firebird (è di altro tipo, o danneggiato).");
    const std::vector<Caso> casi = {
        {"altro tipo", QByteArray(), altroTipo},
        {"vuoto", QByteArray(""), altroTipo},
        {"troncato", intero.left(intero.size() / 2), altroTipo},
        // the header's structure version of an older engine's archive (ODS 11)
        {"altra versione", QByteArray(intero).replace(18, 2, QByteArray("\x0b\x80", 2)),
         "il file è un archivio di un'altra versione di Firebird, che questo programma non apre: farne una copia "
         "con il gbak della versione che lo ha creato (gbak -b) e ripristinarla con quello di questa (gbak -c)."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString percorso = cartella + "rotto.fdb";
        QFile::remove(percorso);
        QByteArray prima = c.dati;
        if (c.dati.isNull())
            prima = ScriviSpazzatura(percorso);
        else {
            QFile f(percorso);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.dati);
        }
        EXPECT_FALSE(ConnettiOCreaDatabase(&db, percorso, "", "", "", "", nullptr));
        EXPECT_FALSE(db.Connected());

        int domande = 0;
        QStringList detti;
        DialoghiApertura dialoghi;
        dialoghi.Informa = [&](const QString &testo) { detti << testo; };
        dialoghi.ChiediServer = [&](QString &, QString &) { return ++domande, false; };
        const Esito apertura = ApriArchivio(&db, cartella, "rotto.fdb", "", "", dialoghi);
        EXPECT_FALSE(apertura);
        EXPECT_EQ(apertura.Testo(), percorso + ": " + c.motivo);
        EXPECT_EQ(domande, 0);
        EXPECT_EQ(detti, QStringList());
        EXPECT_FALSE(db.Connected());
        EXPECT_EQ(Contenuto(percorso), prima);
        EXPECT_FALSE(QFileInfo::exists(cartella + "dati.ini"));
    }
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST_F(ApriDatabaseTest, CartellaInesistenteNonCreaNulla)
{
    EXPECT_FALSE(ConnettiOCreaDatabase(&db, cartella + "manca/a.fdb", "", "", "", "", nullptr));
    EXPECT_FALSE(QFileInfo::exists(cartella + "manca"));
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST_F(ApriDatabaseTest, ServerIrraggiungibileNonCreaNulla)
{
    EXPECT_FALSE(ConnettiOCreaDatabase(&db, cartella + "a.fdb", kServerAssente, "", "", "", nullptr));
    EXPECT_EQ(db.DatabaseName, kServerAssente + ":" + cartella + "a.fdb");
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(QFileInfo::exists(cartella + "a.fdb"));
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST_F(ApriDatabaseTest, PercorsoDiReteSenzaMotoreNonCreaFileQui)
{
    // A Windows share path: the engine here reads it as a file name; never create it.
    const QString nome = "\\\\SRV\\dati\\a.fdb";
    EXPECT_FALSE(ConnettiOCreaDatabase(&db, nome, "", "", "", "", nullptr));
    EXPECT_FALSE(QFileInfo::exists(nome));
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

// A folder whose dati.ini names a server is the server's: a server that does
// not answer leaves no file here, and no question is asked.
TEST_F(ApriDatabaseTest, NomeServerSenzaAliasPassaSoloDalServer)
{
    ScriviIni({"Nome Server", kServerAssente});
    EXPECT_FALSE(ApriDatabaseArchivio(&db, cartella, "a.fdb", "", "", nullptr));
    EXPECT_EQ(db.DatabaseName, kServerAssente + ":" + cartella + "a.fdb");
    EXPECT_FALSE(QFileInfo::exists(cartella + "a.fdb"));
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

// The file is here too, but the server it belongs to is down: this process
// does not open it behind the server's back.
TEST_F(ApriDatabaseTest, AliasFallitoPassaAlPercorsoSulServer)
{
    CreaConTabella(cartella + "a.fdb");
    ScriviIni({"Nome Server", kServerAssente, "Alias", "archivio"});
    EXPECT_FALSE(ApriDatabaseArchivio(&db, cartella, "a.fdb", "", "", nullptr));
    EXPECT_EQ(db.DatabaseName, kServerAssente + ":" + cartella + "a.fdb");
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST_F(ApriDatabaseTest, DatabaseRaggiungibileQuiODalServerDelDatiIni)
{
    EXPECT_FALSE(DatabaseRaggiungibile(""));
    EXPECT_FALSE(DatabaseRaggiungibile(cartella + "a.fdb"));
    EXPECT_FALSE(DatabaseRaggiungibile(cartella));
    ScriviSpazzatura(cartella + "a.fdb");
    EXPECT_TRUE(DatabaseRaggiungibile(cartella + "a.fdb"));
    ScriviIni({"Nome Server", "SRV"});
    EXPECT_TRUE(DatabaseRaggiungibile(cartella + "solo-sul-server.fdb"));
    EXPECT_FALSE(DatabaseRaggiungibile(cartella + "altra/b.fdb"));
}

TEST_F(ApriDatabaseTest, PercorsoDatabaseDecideDaSolo)
{
    CreaConTabella(cartella + "a.fdb");
    ScriviIni({"Nome Server", "SRV", "PercorsoDatabase", "dati"});
    // the share attempt is the result: the local file is not tried
    EXPECT_FALSE(ApriDatabaseArchivio(&db, cartella, "a.fdb", "", "", nullptr));
    EXPECT_EQ(db.DatabaseName, "\\\\SRV\\dati\\a.fdb");
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST_F(ApriDatabaseTest, ServerDaDatiIniUsatoSenzaDomandaQuandoIlLocaleFallisce)
{
    const QByteArray prima = ScriviSpazzatura(cartella + "a.fdb");
    ScriviIni({"Nome Server", kServerAssente});
    EXPECT_FALSE(ApriDatabaseArchivio(&db, cartella, "a.fdb", "", "", nullptr));
    EXPECT_EQ(db.DatabaseName, kServerAssente + ":" + cartella + "a.fdb");
    EXPECT_EQ(Contenuto(cartella + "a.fdb"), prima);
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST_F(ApriDatabaseTest, RisposteAllaDomandaServerScritteEUsate)
{
    RispondiDomandaServer(kServerAssente, "", true);
    EXPECT_FALSE(ApriDatabaseArchivio(&db, cartella, kAltrove, "", "", nullptr));
    EXPECT_EQ(db.DatabaseName, kServerAssente + ":" + cartella + kAltrove);
    IniFile ini(cartella + "dati.ini");
    EXPECT_EQ(ini.ReadString("CONFIG", "Nome Server"), kServerAssente);
    EXPECT_FALSE(ini.ReadSection("CONFIG").contains("Lettera Disco Server", Qt::CaseInsensitive));
    EXPECT_FALSE(QFileInfo::exists(cartella + "altrove"));
}

// The opening shows no dialog of its own: what it tells and the server it
// asks for go through the caller's DialoghiApertura, in their order; an empty
// one tells nobody and asks nothing.
TEST_F(ApriDatabaseTest, MessaggiEDomandaAttraversoIlChiamante)
{
    QStringList detti;
    int domande = 0;
    DialoghiApertura dialoghi;
    dialoghi.Informa = [&](const QString &testo) { detti << testo; };
    dialoghi.ChiediServer = [&](QString &server, QString &lettera) {
        ++domande;
        server = kServerAssente;
        lettera.clear();
        return true;
    };
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "nuovo.fdb", "", "", dialoghi));
    EXPECT_EQ(detti, QStringList{kMsgCreazione});
    db.Close();

    detti.clear();
    EXPECT_FALSE(ApriDatabaseArchivio(&db, cartella, kAltrove, "", "", dialoghi));
    EXPECT_EQ(detti, QStringList{kMsgNoIni});
    EXPECT_EQ(domande, 1);
    EXPECT_EQ(db.DatabaseName, kServerAssente + ":" + cartella + kAltrove);
    EXPECT_EQ(IniFile(cartella + "dati.ini").ReadString("CONFIG", "Nome Server"), kServerAssente);
    QFile::remove(cartella + "dati.ini");

    EXPECT_FALSE(ApriDatabaseArchivio(&db, cartella, kAltrove, "", "", DialoghiApertura()));
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST_F(ApriDatabaseTest, DomandaServerConNomeVuotoNonRiesce)
{
    RispondiDomandaServer("", "", true);
    copione->Messaggio(kMsgNonRiuscita);
    EXPECT_FALSE(ApriDatabaseArchivio(&db, cartella, kAltrove, "", "", nullptr));
}

TEST_F(ApriDatabaseTest, CondivisioneConNomeSenzaPercorsoNelServerSiFerma)
{
    copione->MessaggioCon("condiviso in rete con un nome - Dati - e non con la lettera");
    EXPECT_FALSE(ApriDatabaseArchivio(&db, "\\\\SRV\\Dati\\prog\\", "a.fdb", "", "", nullptr));
    EXPECT_FALSE(db.Connected());
}

// ---- the text rules

TEST(ApriDatabaseTesto, NomeDatabase)
{
    struct Caso {
        const char *percorso, *server, *lettera, *atteso;
    };
    const Caso casi[] = {
        {"C:\\prog\\data\\archivio.fdb", "S", "D", "S:D:\\prog\\data\\archivio.fdb"},
        {"C:\\prog\\data\\archivio.fdb", "S", "", "S:C:\\prog\\data\\archivio.fdb"},
        {"/srv/dati/archivio.fdb", "", "D", "/srv/dati/archivio.fdb"},
        {"/srv/dati/archivio.fdb", "host", "", "host:/srv/dati/archivio.fdb"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(NomeDatabase(c.percorso, c.server, c.lettera), QString(c.atteso)) << c.percorso;
}

class ConvertiPercorsoReteTest : public ConCopione {};

TEST_F(ConvertiPercorsoReteTest, Casi)
{
    struct Caso {
        const char *cartella, *nelServer, *atteso;
        bool conNome;
    };
    const Caso casi[] = {
        {"\\\\S\\D\\prog\\", "", "S:D:\\prog\\", false},
        {"\\\\S\\D\\prog\\", "E:\\altro\\", "S:D:\\prog\\", false},
        {"\\\\S\\D\\", "", "S:D:\\", false},
        {"\\\\SERVER1\\C\\a\\b\\", "", "SERVER1:C:\\a\\b\\", false},
        {"\\\\S\\Dati\\prog\\", "E:\\archivi\\", "S:E:\\archivi\\", true},
    };
    for (const auto &c : casi) {
        QString percorso = c.cartella;
        bool conNome = false;
        EXPECT_FALSE(ConvertiPercorsoRete(c.cartella, c.nelServer, percorso, conNome)) << c.cartella;
        EXPECT_EQ(percorso, QString(c.atteso)) << c.cartella;
        EXPECT_EQ(conNome, c.conNome) << c.cartella;
    }
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST_F(ConvertiPercorsoReteTest, CondivisioneConNomeSenzaPercorsoAvverteEFerma)
{
    copione->Messaggio(QStringLiteral(
        "Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - Dati - e non con la lettera "
        "che lo identifica. Si consiglia di correggere la condivisione oppure di correggere manualmente la "
        "sezione Percorso Nel Server nel file Dati.ini accanto al database"));
    QString percorso = "invariato";
    bool conNome = false;
    EXPECT_TRUE(ConvertiPercorsoRete("\\\\S\\Dati\\prog\\", "", percorso, conNome));
    EXPECT_TRUE(conNome);
    EXPECT_EQ(percorso, "invariato");
}

// ---- the server question

TEST_F(ApriDatabaseTest, LeggiServerSenzaDatiIniChiedeEScrive)
{
    QString titolo, etichetta;
    RispondiDomandaServer("SRV", "D", true, &titolo, &etichetta);
    QString server, lettera, letto;
    LeggiServerDatabase(server, lettera, cartella, nullptr, letto);
    EXPECT_EQ(server, "SRV");
    EXPECT_EQ(lettera, "D");
    EXPECT_EQ(letto, "SRV");
    EXPECT_EQ(titolo, kMsgNoIni);
    EXPECT_EQ(etichetta, QStringLiteral("Inserire il nome del computer e la lettera della sua\r\nunità disco dove "
                                        "risulta ospitato (o sarà ospitato) il database"));
    IniFile ini(cartella + "dati.ini");
    EXPECT_EQ(ini.ReadString("CONFIG", "Nome Server"), "SRV");
    EXPECT_EQ(ini.ReadString("CONFIG", "Lettera Disco Server"), "D");
    EXPECT_EQ(NomeDatabase("C:\\prog\\data\\archivio.fdb", server, lettera), "SRV:D:\\prog\\data\\archivio.fdb");
}

TEST_F(ApriDatabaseTest, LeggiServerAnnullatoNonScriveNulla)
{
    RispondiDomandaServer("SRV", "D", false);
    QString server = "x", lettera, letto = "x";
    LeggiServerDatabase(server, lettera, cartella, nullptr, letto);
    EXPECT_TRUE(server.isEmpty());
    EXPECT_TRUE(letto.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cartella + "dati.ini"));
}

TEST_F(ApriDatabaseTest, LeggiServerDaDatiIniSenzaDomanda)
{
    ScriviIni({"nome server", "SRV", "LETTERA DISCO SERVER", "E"});
    QString server, lettera, letto;
    LeggiServerDatabase(server, lettera, cartella, nullptr, letto);
    EXPECT_EQ(server, "SRV");
    EXPECT_EQ(lettera, "E");
    EXPECT_EQ(letto, "SRV");
    EXPECT_TRUE(copione->Mostrati().isEmpty());
}

TEST(PasswordServer, DaAmbienteOPredefinita)
{
    const QByteArray prima = qgetenv("ISC_PASSWORD");
    const bool cera = qEnvironmentVariableIsSet("ISC_PASSWORD");
    qunsetenv("ISC_PASSWORD");
    EXPECT_EQ(PasswordServerPredefinita(), "masterkey");
    qputenv("ISC_PASSWORD", "altra");
    EXPECT_EQ(PasswordServerPredefinita(), "altra");
    if (cera)
        qputenv("ISC_PASSWORD", prima);
    else
        qunsetenv("ISC_PASSWORD");
}

// The session's user setting, changed for a test and given back.
struct UtenteSessione {
    QByteArray prima = qgetenv("ISC_USER");
    bool cera = qEnvironmentVariableIsSet("ISC_USER");
    explicit UtenteSessione(const char *utente)
    {
        if (utente)
            qputenv("ISC_USER", utente);
        else
            qunsetenv("ISC_USER");
    }
    ~UtenteSessione()
    {
        if (cera)
            qputenv("ISC_USER", prima);
        else
            qunsetenv("ISC_USER");
    }
};

// The user of an attachment that names none: the session's through a server,
// SYSDBA when the session names none and always in this process's engine.
TEST(UtentePredefinito, DallaSessioneSoloAttraversoUnServer)
{
    struct Caso {
        const char *sessione;
        const char *database;
        const char *utente;
    };
    const Caso casi[] = {
        {nullptr, "server:/srv/dati/archivio.fdb", "SYSDBA"},
        {"", "server:/srv/dati/archivio.fdb", "SYSDBA"},
        {"STUDIO", "server:/srv/dati/archivio.fdb", "STUDIO"},
        {"STUDIO", "127.0.0.1/3051:/srv/dati/archivio.fdb", "STUDIO"},
        {"STUDIO", "/home/studio/dati/archivio.fdb", "SYSDBA"},
        {"STUDIO", "\\\\pc\\dati\\archivio.fdb", "SYSDBA"},
    };
    for (const Caso &c : casi) {
        UtenteSessione sessione(c.sessione);
        EXPECT_EQ(UtentePredefinito(QString::fromUtf8(c.database)), c.utente)
            << (c.sessione ? c.sessione : "(nessuno)") << " " << c.database;
    }
}

// An installation on this machine is the same whatever user the session
// names: the archive it finds opens as SYSDBA, the one it creates is SYSDBA's.
TEST_F(ApriDatabaseTest, LocaleIndipendenteDallUtenteDellaSessione)
{
    UtenteSessione sessione("STUDIO");
    auto valore = [this](const QString &sql) {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.Open();
        return q.Fields(0).AsString().trimmed();
    };
    CreaConTabella(cartella + "dati.fdb");
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "dati.fdb", "", "", nullptr));
    EXPECT_TRUE(db.Params.contains("user_name=SYSDBA"));
    EXPECT_EQ(valore("SELECT CURRENT_USER FROM RDB$DATABASE"), "SYSDBA");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PROVA"), "0");
    db.Close();

    copione->Messaggio(kMsgCreazione);
    ASSERT_TRUE(ApriDatabaseArchivio(&db, cartella, "nuovo.fdb", "", "", nullptr));
    EXPECT_EQ(valore("SELECT MON$OWNER FROM MON$DATABASE"), "SYSDBA");
    EXPECT_EQ(valore("SELECT CURRENT_USER FROM RDB$DATABASE"), "SYSDBA");
}

} // namespace

// A file of the Firebird service is the server's even when no workstation has
// it open: this process's own engine does not take it (only root could), and
// says how to reach it through the server.
TEST_F(ApriDatabaseTest, FileDelServizioFirebirdNonApertoDaSolo)
{
    const passwd *servizio = ::getpwnam("firebird");
    if (!servizio || ::geteuid() != 0)
        GTEST_SKIP() << "serve root e l'utente firebird del pacchetto del server";
    CreaConTabella(cartella + "dati.fdb");
    ASSERT_EQ(::chown(QFile::encodeName(cartella + "dati.fdb").constData(), servizio->pw_uid, servizio->pw_gid), 0);
    const QByteArray prima = Contenuto(cartella + "dati.fdb");
    const Esito apertura = ApriArchivio(&db, cartella, "dati.fdb", "", "", nullptr, true);
    const QString motivo = apertura.Testo();
    EXPECT_FALSE(apertura);
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(motivo.contains("appartiene al servizio Firebird")) << motivo.toStdString();
    EXPECT_TRUE(motivo.contains("Nome Server=localhost")) << motivo.toStdString();
    EXPECT_EQ(Contenuto(cartella + "dati.fdb"), prima);
}

// Run by the test below as a member of staff, in a process of its own: the
// archive the environment names, which the account may only read.
TEST(DISABLED_ArchivioDiAltri, ApertoDaUnAccountDelPersonale)
{
    CopioneDialoghi copione;
    const QString percorso = qEnvironmentVariable("CURAVEL_ARCHIVIO");
    const int separatore = int(percorso.lastIndexOf('/'));
    QStringList detti;
    int domande = 0;
    DialoghiApertura dialoghi;
    dialoghi.Informa = [&](const QString &testo) { detti << testo; };
    dialoghi.ChiediServer = [&](QString &, QString &) { return ++domande, false; };
    IBDatabase db;
    const Esito apertura =
        ApriArchivio(&db, percorso.left(separatore + 1), percorso.mid(separatore + 1), "", "", dialoghi);
    const QString motivo = apertura.Testo();
    EXPECT_FALSE(apertura);
    EXPECT_EQ(detti, QStringList());
    EXPECT_EQ(domande, 0);
    EXPECT_EQ(motivo, qEnvironmentVariable("CURAVEL_MOTIVO"));
    EXPECT_TRUE(copione.Mostrati().isEmpty()) << copione.Mostrati().join(" | ").toStdString();
}

namespace {

// This program's DISABLED_ tests that `filtro` names, run as the member of
// staff in a session of theirs (their own lock folder) with the variables
// given; false, said, when they did not pass.
::testing::AssertionResult ComeAccount(const test::AccountPersonale &account, const QString &filtro,
                                       const std::vector<std::pair<QString, QString>> &variabili)
{
    QProcessEnvironment ambiente = account.Sessione(QProcessEnvironment::systemEnvironment());
    ambiente.insert("FIREBIRD_LOCK", account.Casa() + "/blocchi");
    ambiente.insert("TMPDIR", account.Casa());
    ambiente.remove("XDG_CONFIG_HOME");
    ambiente.remove("XDG_CACHE_HOME");
    for (const auto &[nome, valore] : variabili)
        ambiente.insert(nome, valore);
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setChildProcessModifier([&account] {
        if (!account.Diventa())
            ::_exit(127);
    });
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_also_run_disabled_tests", "--gtest_filter=" + filtro});
    if (!p.waitForFinished(120000))
        return ::testing::AssertionFailure() << "il processo dell'account non è terminato";
    const QString uscita = QString::fromLocal8Bit(p.readAll());
    if (p.exitCode() != 0 || !uscita.contains("[  PASSED  ] 1 test"))
        return ::testing::AssertionFailure() << uscita.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// An archive of this machine's disk that a member of staff may read but not
// write: the opening says why once, in Italian, with the file's owner and mode
// and the account, and never asks for a server nor writes a dati.ini. The
// account's own file is mended by the account itself, without chown.
TEST_F(ApriDatabaseTest, ArchivioInSolaLetturaDettoSenzaChiedereIlServer)
{
    test::AccountPersonale account;
    if (!account.Valido())
        GTEST_SKIP() << account.Motivo().toStdString();
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
    const QString percorso = cartella + "archivio.fdb";
    CreaConTabella(percorso);
    for (const bool proprio : {false, true}) {
        SCOPED_TRACE(proprio ? "dell'account" : "di un altro");
        QString motivo;
        if (proprio) {
            ASSERT_EQ(::chown(QFile::encodeName(percorso).constData(), account.Uid(), account.Gid()), 0);
            ASSERT_TRUE(QFile::setPermissions(percorso, QFile::ReadOwner | QFile::ReadGroup));
            motivo = QStringLiteral(": il file è dell'utente %1, che con i permessi 0440 non può leggerlo e "
                                    "scriverlo: ridarglieli (chmod u+rw \"%2\").")
                         .arg(account.Nome(), percorso);
        } else {
            ASSERT_TRUE(QFile::setPermissions(percorso, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                            QFile::ReadOther));
            const QFileInfo info(percorso);
            motivo = QStringLiteral(": l'utente %1 non può leggere e scrivere il file, che è dell'utente %2 (gruppo "
                                    "%3) con i permessi 0644. Come amministratore, darlo a chi usa il programma "
                                    "(chown %1 \"%4\") oppure aprirlo al gruppo degli utenti del programma (chgrp e "
                                    "chmod 660).")
                         .arg(account.Nome(), info.owner(), info.group(), percorso);
        }
        EXPECT_TRUE(ComeAccount(account, "DISABLED_ArchivioDiAltri.*",
                                {{"CURAVEL_ARCHIVIO", percorso}, {"CURAVEL_MOTIVO", percorso + motivo}}));
        EXPECT_FALSE(QFileInfo::exists(cartella + "dati.ini"));
    }
}

// Run by the test below as a member of staff: the users database of the
// program folder the environment names.
TEST(DISABLED_UtentiDiAltri, ApertiDaUnAccountDelPersonale)
{
    IBDatabase db;
    const Esito apertura = ApriDatabaseUtenti(&db, qEnvironmentVariable("CURAVEL_PROGRAMMA"));
    EXPECT_FALSE(apertura);
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(apertura.Testo(), qEnvironmentVariable("CURAVEL_MOTIVO"));
}

// A one-machine installation that another account uses: a second member of
// staff is not let into its users database's folder, and is told which folder,
// whose it is and what to do, never the engine's "Permission denied"; nothing
// is created.
TEST_F(ApriDatabaseTest, CartellaUtentiDiUnAltroAccount)
{
    test::AccountPersonale account;
    if (!account.Valido())
        GTEST_SKIP() << account.Motivo().toStdString();
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
    const QString programma = cartella + "programma/";
    ASSERT_TRUE(QDir().mkpath(programma + "user"));
    CreaConTabella(programma + "user/user.fdb");
    ASSERT_TRUE(QFile::setPermissions(programma + "user", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString proprietario = QFileInfo(programma + "user").owner();
    const QByteArray prima = Contenuto(programma + "user/user.fdb");
    EXPECT_TRUE(ComeAccount(
        account, "DISABLED_UtentiDiAltri.*",
        {{"CURAVEL_PROGRAMMA", programma},
         {"CURAVEL_MOTIVO",
          QStringLiteral("%1user/user.fdb: l'utente %2 non può usare la cartella %1user (dell'utente %3, permessi "
                         "0700), che tiene il database degli utenti. Un'installazione su una sola macchina serve un "
                         "solo account: avviare il programma con l'account %3, oppure, per più account, servire gli "
                         "archivi con il server Firebird come spiega il README (\"Several workstations\").")
              .arg(programma, account.Nome(), proprietario)}}));
    EXPECT_EQ(QDir(programma + "user").entryList(QDir::Files), QStringList{"user.fdb"});
    EXPECT_EQ(Contenuto(programma + "user/user.fdb"), prima);
}
