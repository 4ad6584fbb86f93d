// An archive between the server and a program that opens it on its own: a
// file the server holds is refused to this process's engine, and a file this
// process holds is refused to the server, each saying who holds it and how to
// name the server; an archive of this disk is not opened here while the users
// come from the server; an archive still another user's, a file the server
// cannot open or only read, a damaged page, and a server restarted under an
// open window, each said in Italian.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AccountPersonale.h"
#include "FinestraAgenda.h"
#include "Parti.h"
#include "ServerFirebird.h"
#include "VociFinestre.h"
#include "agenda/AgendaForm.h"
#include "agenda/ColoriForm.h"
#include "agenda/InsRapForm.h"
#include "foundation/ApriDatabase.h"
#include "foundation/Avvio.h"
#include "foundation/QelIn2Form.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "registries/MacchinForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// How the messages name a process of this machine.
QString processo(const QString &programma, qint64 pid)
{
    const passwd *pw = ::getpwuid(QFileInfo(QStringLiteral("/proc/%1").arg(pid)).ownerId());
    return QStringLiteral("%1 (processo %2, utente %3)")
        .arg(programma, QString::number(pid), pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("?"));
}

QString tenutoDalServer(const QString &file, const QString &chi)
{
    return file +
           QStringLiteral(": l'archivio è tenuto aperto dal programma %1, un server Firebird, che non lo lascia "
                          "aprire ad altri programmi. Va aperto attraverso il server: indicarlo nel file dati.ini "
                          "della cartella dell'archivio ([CONFIG] Nome Server=localhost sulla macchina del server, "
                          "altrimenti il nome del server).")
               .arg(chi);
}

class ArchivioConteso : public ConServer {};

// Overwrites the first data page of a table in the archive file (the server
// holding it no more): with zeros (a page of the wrong kind), or with random
// bytes whose flags byte has the encryption mark, as every other such page has
// (the engine then asks for a crypt plugin). False when none is found.
bool RovinaPaginaDati(const QString &file, int relazione, bool zeri)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray testata = f.read(18);
    const int pagina = quint8(testata[16]) | quint8(testata[17]) << 8;
    for (qint64 n = 1; pagina > 0 && n * pagina < f.size(); ++n) {
        // a data page: its kind (5) in the first byte, its table's number at offset 20
        f.seek(n * pagina);
        const QByteArray p = f.read(22);
        if (quint8(p[0]) != 5 || (quint8(p[20]) | quint8(p[21]) << 8) != relazione)
            continue;
        QByteArray nuova(pagina, '\0');
        if (!zeri) {
            for (char &c : nuova)
                c = char(QRandomGenerator::global()->generate());
            nuova[1] = char(nuova[1] | 0x80);
        }
        f.seek(n * pagina);
        return f.write(nuova) == pagina;
    }
    return false;
}

} // namespace

// The server holds the archive (a workstation at work): this process's own
// engine is refused it, and says that a server holds it, which process, and
// how to name the server; asked to create, it says so before asking for the
// server's name.
TEST_F(ArchivioConteso, FileTenutoDalServerRifiutatoAlMotoreLocale)
{
    Installazione inst;
    IBDatabase postazione;
    postazione.DatabaseName = srv().NomeDatabase(inst.archivio);
    postazione.Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
    postazione.Open();
    const QString atteso = tenutoDalServer(inst.archivio, processo("firebird", srv().pid));

    IBDatabase db;
    const Esito apertura = ApriArchivio(&db, inst.host + "dati/", "archivio.fdb", "", "", nullptr, true);
    EXPECT_FALSE(apertura);
    EXPECT_EQ(apertura.Testo(), atteso);

    copione->Messaggio(atteso).Messaggio("Non trovato dati.ini").Modale("QelIn2Form", [](QDialog *d) {
        auto *f = qobject_cast<TQelIn2Form *>(d);
        if (f)
            f->reject();
        return int(mrCancel);
    });
    copione->Messaggio("Apertura / creazione del database non riuscita!");
    EXPECT_FALSE(ApriDatabaseArchivio(&db, inst.host + "dati/", "archivio.fdb", "", "", nullptr));
    EXPECT_FALSE(db.Connected());
    VerificaCopione();
    // the workstation works on
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT COUNT(*) FROM RDB$DATABASE").toInt(), 1);
}

// A program that opened the archive on its own (here this process's engine):
// a workstation set as it should be is refused by the server, and is told
// which program holds the file and what to do, not only that it failed.
TEST_F(ArchivioConteso, FileTenutoDaUnProgrammaRifiutatoAlServer)
{
    Installazione inst;
    ServiInstallazione(inst);
    FormatiLibreria().ImpostaFormatiLibreria();
    IBDatabase locale;
    locale.DatabaseName = inst.archivio;
    locale.Open();
    copione->Messaggio(
        QStringLiteral("Errore apertura archivio:\r\n") + srv().NomeDatabase(inst.archivio) +
        QStringLiteral(
            ": il server non può aprire l'archivio perché il programma %1 lo tiene aperto da sé, senza passare dal "
            "server, e finché resta aperto nessuna postazione può usarlo. Chiudere quel programma; "
            "perché non accada più, il file dati.ini nella cartella dell'archivio della postazione che "
            "lo esegue deve nominare il server ([CONFIG] Nome Server=...).")
            .arg(processo(QStringLiteral("test_server"), QCoreApplication::applicationPid())));
    {
        ContestoFinestra contesto(1);
        EXPECT_TRUE((*contesto.CellaTabX)->IBDatabaseUser()->Connected());
        EXPECT_FALSE((*contesto.CellaTabX)->IBDatabase1()->Connected());
    }
    VerificaCopione();
    locale.Close();
}

// After the move to the server, settings that still name an archive of this
// disk (here a copy owned by a member of staff, readable and writable by all)
// while the users come from the server: this process's own engine does not
// open it, which would lock the server and every other workstation out of it;
// the message names the dati.ini that must name the server, whether it is
// missing or names none. The server goes on serving it to the others.
TEST_F(ArchivioConteso, ArchivioLocaleRifiutatoConUtentiSulServer)
{
    Installazione inst;
    NominaServer(inst.host + "user/", srv().Nome());
    AccountPersonale account;
    if (account.Valido()) {
        ASSERT_TRUE(account.Dai(inst.archivio));
        ASSERT_TRUE(QFile::setPermissions(inst.archivio, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                             QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    }
    FormatiLibreria().ImpostaFormatiLibreria();
    const QString ini = inst.host + "dati/dati.ini";
    const QString inizio = QStringLiteral("Errore apertura archivio:\r\n%1: l'archivio non viene aperto da questo "
                                          "computer da solo, perché il database degli utenti è sul server %2: aperto "
                                          "così, resterebbe chiuso al server e a tutte le altre postazioni. ")
                               .arg(inst.archivio, srv().Nome());
    const QString fine = QStringLiteral(" (e Alias= con il percorso del file sul server, se su questa postazione la "
                                        "cartella dell'archivio è un'altra).");
    struct Caso {
        const char *nome;
        QString datiIni; // the file's text, none when empty
        QString manca;
    };
    const Caso casi[] = {
        {"senza dati.ini", QString(),
         QStringLiteral("Manca il file %1 che nomina il server: crearlo con le righe [CONFIG] e Nome Server=%2")
             .arg(ini, srv().Nome())},
        {"dati.ini senza server", QStringLiteral("[CONFIG]\r\nLettera Disco Server=C\r\n"),
         QStringLiteral("Il file %1 non nomina il server: aggiungervi, nella sezione [CONFIG], la riga Nome Server=%2")
             .arg(ini, srv().Nome())}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(ini);
        if (!c.datiIni.isEmpty()) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.datiIni.toUtf8());
        }
        copione->Messaggio(inizio + c.manca + fine);
        {
            ContestoFinestra contesto(1);
            EXPECT_TRUE((*contesto.CellaTabX)->IBDatabaseUser()->Connected());
            EXPECT_FALSE((*contesto.CellaTabX)->IBDatabase1()->Connected());
            EXPECT_FALSE(contesto.Verifica(ControlloArchivio));
            // meanwhile the other workstations work in it through the server
            EXPECT_EQ(ValoreServer(inst.archivio, "SELECT COUNT(*) FROM RDB$DATABASE").toInt(), 1);
        }
        VerificaCopione();
    }
}

// An archive other than the users database still the administrator's (made
// on a single machine): the window does not open, and the message says whose
// it is and how to hand it over, as for the users database.
TEST_F(ArchivioConteso, ArchivioDiUnAltroUtente)
{
    Installazione inst;
    const QString archivio = inst.host + "dati/sysdba.fdb";
    {
        IBDatabase db;
        db.DatabaseName = archivio;
        db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        db.CreateDatabase();
    }
    inst.SQLUtenti("UPDATE TABPLIMBAR SET VALORE='" + archivio + "' WHERE PARAMETRO='Archivio Curavel'");
    ServiInstallazione(inst);
    FormatiLibreria().ImpostaFormatiLibreria();
    copione->Messaggio(QStringLiteral("L'archivio %1 appartiene all'utente SYSDBA del server, non all'utente %2 con "
                                      "cui il programma si collega, che non può modificarne le tabelle. Con tutte le "
                                      "postazioni chiuse, farne una copia con gbak come SYSDBA e ripristinarla come "
                                      "%2 (gbak -c), poi sostituire il file con la copia ripristinata.")
                           .arg(srv().NomeDatabase(archivio), UtenteServer()));
    {
        ContestoFinestra contesto(1);
        EXPECT_FALSE((*contesto.CellaTabX)->IBDatabase1()->Connected());
        EXPECT_FALSE(contesto.Verifica(ControlloArchivio));
    }
    VerificaCopione();
}

// Only "Nome Server=" beside the program, whose folder the server sees
// otherwise: the server cannot open what is at that path (here a folder).
// Nothing is created, and the reason is in Italian.
TEST_F(ArchivioConteso, DatabaseUtentiCheIlServerNonApre)
{
    QTemporaryDir dir;
    const QString host = dir.path() + "/programma/";
    QDir().mkpath(host + "user/user.fdb");
    NominaServer(host + "user/", srv().Nome());
    CartellaProgrammaDi programma(host);
    copione->Messaggio(QStringLiteral("Errore inizializzazione database utenti:\r\n%1: il file c'è, ma il server non "
                                      "riesce ad aprirlo (errore di sistema %2). Controllare che sia un archivio e "
                                      "che l'utente del servizio Firebird possa leggerlo e scriverlo; se su questa "
                                      "postazione la cartella del programma o dell'archivio non è quella del server, "
                                      "indicare il percorso del file sul server con Alias= nel dati.ini della "
                                      "cartella.")
                           .arg(srv().NomeDatabase(host + "user/user.fdb"))
                           .arg(EISDIR));
    {
        TTabXForm tx(nullptr, 0);
        MostraEsito(tx.Apertura());
        EXPECT_FALSE(tx.IBDatabaseUser()->Connected());
    }
    VerificaCopione();
    EXPECT_TRUE(QFileInfo(host + "user/user.fdb").isDir());
}

// The server restarts while a window is open: each command that reaches the
// archive says, in Italian, that the connection is lost and that the window
// must be opened again; a window opened anew works.
TEST_F(ArchivioConteso, ServerRiavviatoConLaFinestraAperta)
{
    QTemporaryDir cartella(QDir::tempPath() + "/curavel-riavvio-XXXXXX");
    ServerPrivato proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                                        UtenteServer(), PasswordServer());
    Installazione inst;
    NominaServer(inst.host + "user/", proprio.Nome());
    NominaServer(inst.host + "dati/", proprio.Nome());
    FormatiLibreria().ImpostaFormatiLibreria();
    const QString perso = QStringLiteral("Il collegamento con il server degli archivi si è interrotto (il server è "
                                         "stato riavviato o la rete non risponde).\r\nChiudere questa finestra e "
                                         "riaprirla.");
    {
        ContestoFinestra contesto(1);
        ASSERT_TRUE((*contesto.CellaTabX)->IBDatabase1()->Connected());
        TColoriForm finestra(nullptr, contesto.CellaDataModule);
        Parte<QPushButton>(finestra, "ButtonAggiorna")->show();
        finestra.show();
        QTest::mouseClick(Parte<QPushButton>(finestra, "ButtonAggiorna"), Qt::LeftButton);
        EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();

        ASSERT_TRUE(FermaServer(proprio));
        proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                              UtenteServer(), PasswordServer(), proprio.porta);
        // the first click says it; the second says it again and closes the window
        copione->Messaggio(perso);
        QTest::mouseClick(Parte<QPushButton>(finestra, "ButtonAggiorna"), Qt::LeftButton);
        VerificaCopione();
        EXPECT_TRUE(finestra.isVisible());
        copione->Messaggio(perso);
        QTest::mouseClick(Parte<QPushButton>(finestra, "ButtonAggiorna"), Qt::LeftButton);
        VerificaCopione();
        EXPECT_FALSE(finestra.isVisible());
    }
    {
        ContestoFinestra contesto(1);
        ASSERT_TRUE((*contesto.CellaTabX)->IBDatabase1()->Connected());
        TColoriForm finestra(nullptr, contesto.CellaDataModule);
        Parte<QPushButton>(finestra, "ButtonAggiorna")->show();
        finestra.show();
        QTest::mouseClick(Parte<QPushButton>(finestra, "ButtonAggiorna"), Qt::LeftButton);
    }
    EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();
    EXPECT_TRUE(FermaServer(proprio));
}

// The server restarts under the machines' window: unlinking a service says
// that the connection is lost, not that another user deleted the link.
TEST_F(ArchivioConteso, MacchineDopoIlCollegamentoPerso)
{
    QTemporaryDir cartella(QDir::tempPath() + "/curavel-riavvio-XXXXXX");
    ServerPrivato proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                                        UtenteServer(), PasswordServer());
    Installazione inst;
    for (const char *s : {"INSERT INTO MACCHIN (CODICE, DESCRIZIONE) VALUES (1, 'Ecografo')",
                          "INSERT INTO MACPRES (CODICEMACCHINA, CODICEPRESTAZIONE) VALUES (1, 'ECO')"})
        inst.SQLArchivio(QString::fromUtf8(s));
    NominaServer(inst.host + "user/", proprio.Nome());
    NominaServer(inst.host + "dati/", proprio.Nome());
    FormatiLibreria().ImpostaFormatiLibreria();
    const QString perso = QStringLiteral("Il collegamento con il server degli archivi si è interrotto (il server è "
                                         "stato riavviato o la rete non risponde).\r\nChiudere questa finestra e "
                                         "riaprirla.");
    {
        ContestoFinestra contesto(1);
        ASSERT_TRUE((*contesto.CellaTabX)->IBDatabase1()->Connected());
        TMacchinForm f(nullptr, contesto.CellaDataModule);
        f.show(); // a hidden window's commands say nothing
        ASSERT_TRUE(f.Localizza("CODICE", 1));
        f.ApriPrestazioni();
        ASSERT_EQ(Parte<IBQuery>(f, "QueryPrestazioni")->FieldByName("CODICEPRESTAZIONE").AsString(), "ECO");

        ASSERT_TRUE(FermaServer(proprio));
        proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                              UtenteServer(), PasswordServer(), proprio.porta);
        copione->Messaggio(perso);
        f.ButtonEliminaPrestazione->click();
        VerificaCopione();
    }
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT COUNT(*) FROM MACPRES").toInt(), 1);
    EXPECT_TRUE(FermaServer(proprio));
}

// The server restarts under an open agenda: the first F10 says that the
// connection is lost, and so does each later command instead of doing
// nothing, silently; the window is then closed, as the message asks, and one
// opened anew books the time through the server.
TEST_F(ArchivioConteso, AgendaDopoIlCollegamentoPerso)
{
    QTemporaryDir cartella(QDir::tempPath() + "/curavel-riavvio-XXXXXX");
    ServerPrivato proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                                        UtenteServer(), PasswordServer());
    Installazione inst;
    for (const char *s :
         {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Rossi', 20, 'P1')",
          "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P1', 'VIS', 'Visita')",
          "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (1, '2024-03-04', 'ROSSI', 20)",
          "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '09:00', 0, '2024-03-04')",
          "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '09:20', 0, '2024-03-04')"})
        inst.SQLArchivio(QString::fromUtf8(s));
    NominaServer(inst.host + "user/", proprio.Nome());
    NominaServer(inst.host + "dati/", proprio.Nome());
    FormatiLibreria().ImpostaFormatiLibreria();
    const QString perso = QStringLiteral("Il collegamento con il server degli archivi si è interrotto (il server è "
                                         "stato riavviato o la rete non risponde).\r\nChiudere questa finestra e "
                                         "riaprirla.");
    auto apri = [](ContestoFinestra &contesto) {
        auto f = std::make_unique<TAgendaForm>(nullptr, contesto.CellaDataModule);
        // as its entry opens it: the window its context was made for
        f->ProprietarioDelContesto = true;
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        f->ApplicaData(QDate(2024, 3, 4));
        f->Posiziona("04/03/2024", "ROSSI", "09:00");
        GrigliaRighe(f)->setCurrentIndex(
            ModelloRighe(f)->index(ListaRighe(f)->RecNo() - 1, ModelloRighe(f)->ColonnaPerNome("CODICEPRESTAZIONE")));
        GrigliaRighe(f)->setFocus();
        return f;
    };
    // F10 as the user presses it, on the rows' grid
    auto f10 = [](const std::unique_ptr<TAgendaForm> &f) { QTest::keyClick(GrigliaRighe(f), Qt::Key_F10); };
    {
        ContestoFinestra contesto(1);
        ASSERT_TRUE((*contesto.CellaTabX)->IBDatabase1()->Connected());
        auto f = apri(contesto);
        ASSERT_EQ(ListaRighe(f)->FieldByName("ORA").AsTime(), QTime(9, 0));

        ASSERT_TRUE(FermaServer(proprio));
        proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                              UtenteServer(), PasswordServer(), proprio.porta);
        copione->Messaggio(perso);
        f10(f);
        VerificaCopione();
        EXPECT_TRUE(f->isVisible());
        copione->Messaggio(perso);
        f10(f);
        VerificaCopione();
        EXPECT_FALSE(f->isVisible());
    }
    {
        ContestoFinestra contesto(1);
        ASSERT_TRUE((*contesto.CellaTabX)->IBDatabase1()->Connected());
        auto f = apri(contesto);
        copione->Modale("InsRapForm", [](QDialog *d) {
            auto *r = static_cast<TInsRapForm *>(d);
            r->show();
            r->EditPrestaz->setText("VIS");
            r->ButtonRiporta->click();
            r->hide();
            return r->result();
        });
        f10(f);
        VerificaCopione();
    }
    EXPECT_EQ(
        ValoreServer(inst.archivio, "SELECT CODICEPRESTAZIONE FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:00'").toString(),
        "VIS");
    EXPECT_TRUE(FermaServer(proprio));
}

// A data page of the archive overwritten, with random bytes (the engine takes
// them for an encrypted page) or with zeros (a page of the wrong kind): the
// window says in Italian that the archive is damaged, which file, and the cure.
TEST_F(ArchivioConteso, PaginaDanneggiataDettaConLaCura)
{
    for (const bool zeri : {false, true}) {
        SCOPED_TRACE(zeri ? "zeri" : "byte a caso");
        Installazione inst;
        EseguiSuFile(inst.archivio,
                     {"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300) DO BEGIN "
                      "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES (LPAD(:I, 6, '0'), 'CLIENTE DI PROVA ' || :I); "
                      "I = I + 1; END END"});
        const int relazione =
            ValoreServer(inst.archivio, "SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='CLIENTI'")
                .toInt();
        ASSERT_TRUE(RovinaPaginaDati(inst.archivio, relazione, zeri));
        ServiInstallazione(inst);
        FormatiLibreria().ImpostaFormatiLibreria();
        copione->Messaggio(QStringLiteral("Errore interno durante l'apertura della finestra:\r\nL'archivio %1 è "
                                          "danneggiato: una sua pagina non si legge. Con il programma chiuso su tutte "
                                          "le postazioni, rimetterlo dall'ultima copia oppure verificarlo e ripararlo "
                                          "con gfix, come spiega il README (\"A damaged archive\").")
                               .arg(srv().NomeDatabase(inst.archivio)));
        ShowClientiFormX(1, 7);
        VerificaCopione();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An archive the server may read but not write (chmod 440 for the service's
// user; this server runs as the test's account, so as root the file is made
// immutable instead): nothing opens, and the message says what to do on the
// server, as for a file it may not read.
TEST_F(ArchivioConteso, ArchivioCheIlServerNonPuoScrivere)
{
    Installazione inst;
    ServiInstallazione(inst);
    FormatiLibreria().ImpostaFormatiLibreria();
    const QByteArray file = QFile::encodeName(inst.archivio);
    ASSERT_EQ(::chmod(file.constData(), 0440), 0);
    struct Protetto {
        QString file;
        bool attivo = false;
        ~Protetto()
        {
            if (attivo)
                QProcess::execute("chattr", {"-i", file});
        }
    } protetto{inst.archivio};
    if (::geteuid() == 0) {
        if (QProcess::execute("chattr", {"+i", inst.archivio}) != 0)
            GTEST_SKIP() << "chattr +i non riuscito su questo disco";
        protetto.attivo = true;
    }
    copione->Messaggio(QStringLiteral("Errore apertura archivio:\r\n%1: il server può leggere il file %2 ma non "
                                      "scriverlo. Sul server, dare il file all'utente del servizio, in lettura e "
                                      "scrittura (chown firebird:firebird e chmod 660).")
                           .arg(srv().NomeDatabase(inst.archivio), inst.archivio));
    {
        ContestoFinestra contesto(1);
        EXPECT_TRUE((*contesto.CellaTabX)->IBDatabaseUser()->Connected());
        EXPECT_FALSE((*contesto.CellaTabX)->IBDatabase1()->Connected());
    }
    VerificaCopione();
}
