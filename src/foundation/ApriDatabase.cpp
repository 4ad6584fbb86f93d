#include "foundation/ApriDatabase.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ArchivioDanneggiato.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/UtenteDatabase.h"

namespace curavel {

namespace {

const QString kSezione = QStringLiteral("CONFIG");
const QString kArchivioPredefinito = QStringLiteral("archivio.fdb");
const QString kMarcaRete = QStringLiteral("\\\\");

// Firebird status codes of a file that could not be opened.
constexpr long kErroreIO = 335544344L;       // isc_io_error
constexpr long kErroreApertura = 335544734L; // isc_io_open_err
// The file is held by an engine that does not share it: a server in Super
// mode, or, asked through a server, a process that opened it on its own.
constexpr long kGiaAperto = 335545107L;     // isc_already_opened
constexpr long kNonUnArchivio = 335544323L; // isc_bad_db_format
constexpr long kAltraVersione = 335544379L; // isc_wrong_ods
// The file opens for reading only: no read-write access to it.
constexpr long kSoloLettura = 335544352L; // isc_no_priv

void informa(const DialoghiApertura &dialoghi, const QString &testo)
{
    if (dialoghi.Informa)
        dialoghi.Informa(testo);
}

// The server answered that it has no file of that name.
bool MancaSulServer(const QString &nome, const IBError &errore)
{
    return NomeSuServer(nome) && errore.HaCodice(kErroreIO) && errore.HaCodice(kErroreApertura) &&
           errore.ErroreSistema() == ENOENT;
}

// Creation only where no database can be lost: a local file that does not
// exist in an existing folder. A wrong password, a server down, a corrupt or
// unreadable file, a missing folder are failures, never a reason to lay down
// an empty archive; and so is a file a server lacks, far more often a wrong
// Nome Server= or Alias= than a new installation: an archive made empty
// there has none of the installation's tables, and the first window would
// fail on them.
bool SiPuoCreare(const QString &nome)
{
    if (NomeSuServer(nome) || nome.startsWith(kMarcaRete))
        return false; // a Windows share: the engine here cannot reach it
    const QFileInfo info(nome);
    return !info.exists() && !info.isSymLink() && info.dir().exists();
}

// The path part of a database name: what follows "server:" when on a server.
QString PercorsoDi(const QString &nome) { return NomeSuServer(nome) ? nome.mid(nome.indexOf(':') + 1) : nome; }

QString testoDi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

// An account's name (its number when it has none): copied at once, the look-ups share one buffer.
QString nomeUtente(uid_t uid)
{
    const passwd *pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// A file's permission bits as chmod takes them: "0640".
QString modoDi(const struct stat &st) { return QString::number(st.st_mode & 07777, 8).rightJustified(4, '0'); }

// The processes of this machine holding a lock on the file, as the kernel
// lists them in /proc/locks (readable by every user, whoever holds them):
// "firebird (processo 812, utente firebird)". Empty when the
// file is not on this machine or nobody holds it.
QString ChiTieneIlFile(const QString &percorso)
{
    struct stat st {};
    if (::stat(QFile::encodeName(percorso).constData(), &st) != 0)
        return {};
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList chi;
    // "1: FLOCK  ADVISORY  WRITE 812 08:01:1234 0 EOF"; a waiting lock has "->" before its kind.
    // The device is not compared: on an overlay it is the layer's, not the one stat names.
    for (const QByteArray &riga : f.readAll().split('\n')) {
        QList<QByteArray> campi = riga.simplified().split(' ');
        campi.removeAll("->");
        if (campi.size() < 6)
            continue;
        const QList<QByteArray> dispositivo = campi[5].split(':');
        if (dispositivo.size() != 3 || dispositivo[2].toULongLong() != quint64(st.st_ino))
            continue;
        const QString pid = QString::fromLatin1(campi[4]);
        const QString programma = testoDi(QStringLiteral("/proc/%1/comm").arg(pid));
        if (programma.isEmpty())
            continue;
        const passwd *pw = ::getpwuid(QFileInfo(QStringLiteral("/proc/") + pid).ownerId());
        const QString voce = QStringLiteral("%1 (processo %2, utente %3)")
                                 .arg(programma, pid, pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("?"));
        if (!chi.contains(voce))
            chi << voce;
    }
    return chi.join(QStringLiteral(", "));
}

// A file of this machine's disk that this account may not both read and
// write: the engine would open it read-only, or not at all, and answer in
// English. Said with the file's owner, group and mode and the account.
QString PermessiLocali(const QString &percorso)
{
    struct stat st {};
    const QByteArray nome = QFile::encodeName(percorso);
    if (::stat(nome.constData(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(nome.constData(), R_OK | W_OK) == 0)
        return {};
    const QString modo = modoDi(st);
    // the account's own file: no administrator, and no chown, mends it
    if (st.st_uid == ::geteuid())
        return QStringLiteral("il file è dell'utente %1, che con i permessi %2 non può leggerlo e scriverlo: "
                              "ridarglieli (chmod u+rw \"%3\").")
            .arg(nomeUtente(st.st_uid), modo, percorso);
    const group *gr = ::getgrgid(st.st_gid);
    const QString gruppo = gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(st.st_gid);
    return QStringLiteral("l'utente %1 non può leggere e scrivere il file, che è dell'utente %2 (gruppo %3) con i "
                          "permessi %4. Come amministratore, darlo a chi usa il programma (chown %1 \"%5\") oppure "
                          "aprirlo al gruppo degli utenti del programma (chgrp e chmod 660).")
        .arg(nomeUtente(::geteuid()), nomeUtente(st.st_uid), gruppo, modo, percorso);
}

QString Utente(const QString &utente, const QString &database)
{
    return utente.isEmpty() ? UtentePredefinito(database) : utente;
}
QString Password(const QString &password) { return password.isEmpty() ? PasswordServerPredefinita() : password; }

} // namespace

bool CartellaSuServer(const QString &cartella)
{
    return !IniFile(cartella + "dati.ini").ReadString(kSezione, "Nome Server").isEmpty();
}

bool DatabaseRaggiungibile(const QString &percorso)
{
    if (percorso.isEmpty())
        return false;
    if (QFileInfo(percorso).isFile())
        return true;
    const int separatore = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
    return CartellaSuServer(percorso.left(separatore + 1));
}

QString ArchivioCuravelNonTrovato(const QString &percorso)
{
    const QString impostazione =
        QStringLiteral("Controllare \"Archivio Curavel\" in Personalizzazioni, pagina Percorsi.");
    QString dove;
    if (percorso.trimmed().isEmpty()) {
        dove = QStringLiteral("Nessun archivio indicato. ") + impostazione;
    } else {
        const int separatore = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
        dove = QStringLiteral("Percorso cercato: %1 (il file non c'è, e il file %2 non nomina un server). ")
                   .arg(percorso, percorso.left(separatore + 1) + QStringLiteral("dati.ini")) +
               impostazione;
    }
    return QStringLiteral("Attenzione: l'archivio Curavel non è stato trovato.\r\n") + dove +
           QStringLiteral("\r\nImpossibile procedere");
}

QString PasswordServerPredefinita()
{
    const QString env = qEnvironmentVariable("ISC_PASSWORD");
    return env.isEmpty() ? QStringLiteral("masterkey") : env;
}

QString NomeDatabase(const QString &percorso, const QString &server, const QString &lettera)
{
    if (server.isEmpty())
        return percorso;
    QString p = percorso;
    if (!lettera.isEmpty() && !p.isEmpty())
        p[0] = lettera.at(0);
    return server + ":" + p;
}

namespace {

// A file the Firebird service owns is the server's, even while no workstation
// has it open: this process's own engine would take it away from the server
// (only root may open it at all).
QString DelServizio(const QString &percorso)
{
    struct stat st {};
    const passwd *servizio = ::getpwnam("firebird");
    if (!servizio || servizio->pw_uid == ::geteuid() || ::stat(QFile::encodeName(percorso).constData(), &st) != 0 ||
        st.st_uid != servizio->pw_uid)
        return {};
    return QStringLiteral("l'archivio appartiene al servizio Firebird di questa macchina (utente firebird): va "
                          "aperto attraverso il server, perché aperto dal programma da solo resterebbe chiuso a "
                          "tutte le postazioni. Indicare il server nel file dati.ini della cartella dell'archivio "
                          "([CONFIG] Nome Server=localhost sulla macchina del server).");
}

// The server of the users database, as the dati.ini beside the program names
// it; empty when the users database is on this machine.
QString ServerDegliUtenti()
{
    return IniFile(CartellaProgramma() + "user/dati.ini").ReadString(kSezione, "Nome Server");
}

// While the users come from a server, an archive this process's own engine
// opened would be closed to the server and to every other workstation (and
// what is written there nobody else would see): it is refused, naming the
// dati.ini that must name the server.
QString LocaleConUtentiSulServer(const QString &percorso)
{
    const QString server = ServerDegliUtenti();
    if (server.isEmpty() || NomeSuServer(percorso) || percorso.startsWith(kMarcaRete))
        return {};
    const int separatore = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
    const QString ini = percorso.left(separatore + 1) + "dati.ini";
    const QString manca =
        QFileInfo::exists(ini)
            ? QStringLiteral("Il file %1 non nomina il server: aggiungervi, nella sezione [CONFIG], la riga "
                             "Nome Server=%2")
            : QStringLiteral("Manca il file %1 che nomina il server: crearlo con le righe [CONFIG] e Nome Server=%2");
    return QStringLiteral("l'archivio non viene aperto da questo computer da solo, perché il database degli utenti è "
                          "sul server %1: aperto così, resterebbe chiuso al server e a tutte le altre postazioni. ")
               .arg(server) +
           manca.arg(ini, server) +
           QStringLiteral(" (e Alias= con il percorso del file sul server, se su questa postazione la cartella "
                          "dell'archivio è un'altra).");
}

// One attempt, as ConnettiOCreaDatabase; the engine's answer to a failed one
// is kept in errore.
bool connetti(IBDatabase *database, const QString &percorso, const QString &server, const QString &lettera,
              const QString &utente, const QString &password, const DialoghiApertura &dialoghi, bool crea,
              std::optional<IBError> &errore)
{
    database->Close();
    database->LoginPrompt = false;
    database->DatabaseName = NomeDatabase(percorso, server, lettera);
    database->Params =
        QStringList{"user_name=" + Utente(utente, database->DatabaseName), "password=" + Password(password)};
    if (server.isEmpty()) {
        QString rifiuto = LocaleConUtentiSulServer(percorso);
        if (rifiuto.isEmpty())
            rifiuto = DelServizio(percorso);
        if (!rifiuto.isEmpty()) {
            errore = IBError(rifiuto, -902, {});
            return false;
        }
    }
    try {
        database->Open();
        return true;
    } catch (const IBError &e) {
        errore = e;
        if (!crea || !SiPuoCreare(database->DatabaseName))
            return false;
    }
    database->Params = QStringList{"USER \"" + Utente(utente, database->DatabaseName) + "\"",
                                   "PASSWORD \"" + Password(password) + "\"", "PAGE_SIZE 4096"};
    database->SQLDialect = 3;
    try {
        database->CreateDatabase();
    } catch (const IBError &e) {
        errore = e;
        database->Close();
        return false;
    }
    informa(dialoghi, QStringLiteral("Effettuata creazione data base"));
    return true;
}

} // namespace

Esito TentaConnessione(IBDatabase *database, const QString &percorso, const QString &server, const QString &lettera,
                       const QString &utente, const QString &password, const DialoghiApertura &dialoghi, bool crea)
{
    std::optional<IBError> errore;
    if (connetti(database, percorso, server, lettera, utente, password, dialoghi, crea, errore))
        return {};
    return Esito::Errore(database->DatabaseName + ": " +
                         (errore ? MotivoNonAperto(*errore, database->DatabaseName) : QStringLiteral("non aperto.")));
}

bool ConnettiOCreaDatabase(IBDatabase *database, const QString &percorso, const QString &server, const QString &lettera,
                           const QString &utente, const QString &password, const DialoghiApertura &dialoghi, bool crea)
{
    return bool(TentaConnessione(database, percorso, server, lettera, utente, password, dialoghi, crea));
}

QString MotivoNonAperto(const IBError &errore, const QString &nome)
{
    if (errore.AccessoRifiutato())
        return QStringLiteral("il server ha rifiutato l'utente o la password (impostazioni ISC_USER e ISC_PASSWORD "
                              "della sessione).");
    if (errore.ServerNonRaggiungibile())
        return QStringLiteral("il server non risponde: controllare che il servizio Firebird sia avviato e in "
                              "ascolto sulla sua porta e che il nome del server in dati.ini sia giusto.");
    const bool suServer = NomeSuServer(nome);
    if (!suServer && !errore.HaCodice(kGiaAperto))
        if (const QString permessi = PermessiLocali(nome); !permessi.isEmpty())
            return permessi;
    if (errore.HaCodice(kGiaAperto)) {
        const QString chi = ChiTieneIlFile(PercorsoDi(nome));
        if (suServer)
            return QStringLiteral("il server non può aprire l'archivio perché %1 lo tiene aperto da sé, senza "
                                  "passare dal server, e finché resta aperto nessuna postazione può usarlo. "
                                  "Chiudere quel programma; perché non accada più, il file dati.ini nella cartella "
                                  "dell'archivio della postazione che lo esegue deve nominare il server "
                                  "([CONFIG] Nome Server=...).")
                .arg(chi.isEmpty() ? QStringLiteral("un programma della macchina del server")
                                   : QStringLiteral("il programma ") + chi);
        return QStringLiteral("l'archivio è tenuto aperto %1, che non lo lascia aprire ad altri programmi. Va "
                              "aperto attraverso il server: indicarlo nel file dati.ini della cartella "
                              "dell'archivio ([CONFIG] Nome Server=localhost sulla macchina del server, "
                              "altrimenti il nome del server).")
            .arg(chi.isEmpty() ? QStringLiteral("da un altro programma, di solito un server Firebird")
                               : QStringLiteral("dal programma %1, un server Firebird").arg(chi));
    }
    if (errore.HaCodice(kSoloLettura)) {
        if (suServer)
            return QStringLiteral("il server può leggere il file %1 ma non scriverlo. Sul server, dare il file "
                                  "all'utente del servizio, in lettura e scrittura (chown firebird:firebird e chmod "
                                  "660).")
                .arg(PercorsoDi(nome));
        return QStringLiteral("il file si apre solo in lettura (un file protetto, lsattr, o un disco in sola "
                              "lettura): il programma deve poterlo scrivere.");
    }
    if (ArchivioDanneggiato(errore))
        return QStringLiteral("l'archivio è danneggiato: una sua pagina non si legge. ") + CuraArchivioDanneggiato();
    if (errore.HaCodice(kErroreIO) && errore.ErroreSistema() == EACCES) {
        if (suServer)
            return QStringLiteral("il server non ha il permesso di leggere il file %1. Se su questa postazione la "
                                  "cartella del programma o dell'archivio non è quella del server, indicare il "
                                  "percorso del file sul server con Alias= nel dati.ini della cartella; se il "
                                  "percorso è giusto, dare il file all'utente del servizio "
                                  "(chown firebird:firebird).")
                .arg(PercorsoDi(nome));
        return QStringLiteral("l'utente %1 non ha il permesso di leggere e scrivere il file.")
            .arg(nomeUtente(::geteuid()));
    }
    if (errore.HaCodice(kAltraVersione))
        return QStringLiteral("il file è un archivio di un'altra versione di Firebird, che questo programma non apre: "
                              "farne una copia con il gbak della versione che lo ha creato (gbak -b) e ripristinarla "
                              "con quello di questa (gbak -c).");
    if (errore.HaCodice(kNonUnArchivio) || (errore.HaCodice(kErroreIO) && errore.ErroreSistema() == 0))
        return QStringLiteral("il file non è un archivio Firebird (è di altro tipo, o danneggiato).");
    if (errore.HaCodice(kErroreIO) && errore.ErroreSistema() == ENOENT)
        return suServer ? QStringLiteral("il file non esiste sul server.") : QStringLiteral("il file non esiste.");
    if (errore.HaCodice(kErroreIO) && errore.ErroreSistema() != 0) {
        if (suServer)
            return QStringLiteral("il file c'è, ma il server non riesce ad aprirlo (errore di sistema %1). "
                                  "Controllare che sia un archivio e che l'utente del servizio Firebird possa "
                                  "leggerlo e scriverlo; se su questa postazione la cartella del programma o "
                                  "dell'archivio non è quella del server, indicare il percorso del file sul server "
                                  "con Alias= nel dati.ini della cartella.")
                .arg(errore.ErroreSistema());
        return QStringLiteral("il file c'è, ma non si riesce ad aprirlo (errore di sistema %1): controllare che sia "
                              "un archivio.")
            .arg(errore.ErroreSistema());
    }
    return errore.Messaggio();
}

QString ArchivioDiAltroUtente(IBDatabase *database)
{
    // the engine of this process attaches as SYSDBA, who may change anything
    if (!NomeSuServer(database->DatabaseName))
        return QString();
    QString utente, proprietario, ruolo;
    try {
        LetturaIsolata lettura(database);
        IBQuery &q = lettura.Apri({QStringLiteral("SELECT CURRENT_USER, MON$OWNER, CURRENT_ROLE FROM MON$DATABASE")});
        utente = q.Fields(0).AsString().trimmed();
        proprietario = q.Fields(1).AsString().trimmed();
        ruolo = q.Fields(2).AsString().trimmed();
    } catch (const IBError &e) {
        // the caller's own message stands, without the owner's explanation
        qWarning().noquote() << "Proprietario dell'archivio" << database->DatabaseName << "non letto:" << e.Messaggio();
        return QString();
    }
    if (proprietario.isEmpty() || utente == proprietario || utente == QLatin1String("SYSDBA") ||
        ruolo == QLatin1String("RDB$ADMIN"))
        return QString();
    return QStringLiteral("L'archivio %1 appartiene all'utente %2 del server, non all'utente %3 con cui il programma "
                          "si collega, che non può modificarne le tabelle. Con tutte le postazioni chiuse, farne una "
                          "copia con gbak come %2 e ripristinarla come %3 (gbak -c), poi sostituire il file con la "
                          "copia ripristinata.")
        .arg(database->DatabaseName, proprietario, utente);
}

bool ConvertiPercorsoRete(const QString &cartella, const QString &percorsoNelServer, QString &percorso,
                          bool &condivisioneConNome, const DialoghiApertura &dialoghi)
{
    const int inizio = cartella.indexOf(kMarcaRete);
    const QString resto = inizio < 0 ? cartella : cartella.mid(inizio + 2);
    const int finePc = resto.indexOf('\\');
    const QString server = finePc < 0 ? resto : resto.left(finePc);
    const QString dopoServer = finePc < 0 ? QString() : resto.mid(finePc + 1);
    const int fineCond = dopoServer.indexOf('\\');
    const QString condivisione = fineCond < 0 ? dopoServer : dopoServer.left(fineCond);
    const QString cartellaCondivisa = fineCond < 0 ? QString() : dopoServer.mid(fineCond + 1);

    if (condivisione.length() < 2) {
        // a shared drive: the same folder as the server sees it on its own disk
        percorso = server + ":" + condivisione + ":" + "\\" + cartellaCondivisa;
        return false;
    }
    condivisioneConNome = true;
    if (!percorsoNelServer.isEmpty()) {
        percorso = server + ":" + percorsoNelServer;
        return false;
    }
    informa(dialoghi, QStringLiteral("Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - ") +
                          condivisione +
                          QStringLiteral(" - e non con la lettera che lo identifica. Si consiglia di correggere la "
                                         "condivisione oppure ") +
                          QStringLiteral("di correggere manualmente la sezione Percorso Nel Server nel file Dati.ini "
                                         "accanto al database"));
    return true;
}

void LeggiServerDatabase(QString &server, QString &lettera, const QString &cartella, const DialoghiApertura &dialoghi,
                         QString &serverLetto)
{
    IniFile ini(cartella + "dati.ini");
    server = ini.ReadString(kSezione, "Nome Server");
    lettera = ini.ReadString(kSezione, "Lettera Disco Server");
    if (server.isEmpty()) {
        informa(dialoghi, QStringLiteral("Non trovato dati.ini"));
        if (dialoghi.ChiediServer && dialoghi.ChiediServer(server, lettera)) {
            ini.WriteString(kSezione, "Nome Server", server);
            if (!lettera.isEmpty())
                ini.WriteString(kSezione, "Lettera Disco Server", lettera);
        }
    }
    serverLetto = server;
}

namespace {

using Tentativo =
    std::function<bool(const QString &percorso, const QString &server, const QString &lettera, bool crea)>;

// ultimoErrore: the engine's answer to the last attempt that failed.
// soloApertura: nothing is created, not even by this machine's engine.
bool apri(const QString &cartella, const QString &nomeFile, const DialoghiApertura &dialoghi, bool soloApertura,
          const Tentativo &tenta, const std::optional<IBError> &ultimoErrore)
{
    // a server never creates one (SiPuoCreare): the flag is this machine's engine's
    const bool creaQui = !soloApertura;
    const QString file = nomeFile.isEmpty() ? kArchivioPredefinito : nomeFile;
    IniFile ini(cartella + "dati.ini");
    const QString nomeServer = ini.ReadString(kSezione, "Nome Server");
    const QString alias = ini.ReadString(kSezione, "Alias");
    bool esito = false;

    if (!nomeServer.isEmpty() && !alias.isEmpty()) {
        if (tenta(nomeServer + ":" + alias, QString(), QString(), false))
            return true;
        // a server without the file Alias= names: a misspelt Alias=, said with
        // the dati.ini and the value, never the folder's own path tried instead
        if (ultimoErrore && MancaSulServer(nomeServer + ":" + alias, *ultimoErrore))
            return false;
    }

    QString percorsoDatabase = ini.ReadString(kSezione, "PercorsoDatabase");
    if (!percorsoDatabase.isEmpty()) {
        QString percorso = kMarcaRete + nomeServer + "\\" + percorsoDatabase;
        if (!percorso.endsWith('\\'))
            percorso += '\\';
        return tenta(percorso + file, QString(), QString(), creaQui);
    }

    QString percorso = cartella;
    bool ferma = false;
    bool condivisioneConNome = false;
    if (cartella.contains(kMarcaRete))
        ferma = ConvertiPercorsoRete(cartella, ini.ReadString(kSezione, "Percorso Nel Server"), percorso,
                                     condivisioneConNome, dialoghi);
    if (ferma)
        return esito;

    // A folder whose dati.ini names a server is that server's: its files are
    // opened by the server alone. The engine of this process would lay down
    // an empty archive of its own where the file lives only on the server or
    // the server is down, and a file it opened would be locked against the
    // server and every other workstation.
    if (!nomeServer.isEmpty() && !cartella.contains(kMarcaRete))
        return tenta(percorso + file, nomeServer, ini.ReadString(kSezione, "Lettera Disco Server"), false);

    esito = tenta(percorso + file, QString(), QString(), creaQui);
    if (esito || soloApertura)
        return esito;
    // refused because the users are on a server: the reason names the dati.ini to write
    if (!NomeSuServer(percorso + file) && !ServerDegliUtenti().isEmpty())
        return false;
    if (condivisioneConNome) {
        informa(dialoghi, QStringLiteral("Errore: nonostante le configurazioni, il particolare percorso di rete sta "
                                         "rendendo impossibile l'attivazione del database"));
        return false;
    }

    // A file of this disk that is there but does not open (this account may
    // not write it, it is damaged, it is no archive) is no matter of servers:
    // the caller says why, once, with the reason. Only a file a server holds
    // is said and then asked for the server.
    const bool tenutoDaUnServer = ultimoErrore && ultimoErrore->HaCodice(kGiaAperto);
    if (!tenutoDaUnServer && QFileInfo(percorso + file).isFile())
        return false;
    if (tenutoDaUnServer)
        informa(dialoghi, percorso + file + ": " + MotivoNonAperto(*ultimoErrore, percorso + file));
    QString server, lettera, serverLetto;
    LeggiServerDatabase(server, lettera, cartella, dialoghi, serverLetto);
    if (server.isEmpty()) {
        informa(dialoghi, QStringLiteral("Apertura / creazione del database non riuscita!"));
        return false;
    }
    return tenta(cartella + file, server, lettera, false);
}

// The first failed attempt is the one reported: the name asked for first
// (primoNome) and the engine's answer to it.
struct Primo {
    QString nome;
    std::optional<IBError> errore;
};

bool apriArchivio(IBDatabase *database, const QString &cartella, const QString &nomeFile, const QString &utente,
                  const QString &password, const DialoghiApertura &dialoghi, bool soloApertura, Primo &primo)
{
    std::optional<IBError> ultimoErrore;
    auto tenta = [&](const QString &percorso, const QString &server, const QString &lettera, bool creaQui) {
        std::optional<IBError> errore;
        const bool aperto = connetti(database, percorso, server, lettera, utente, password, dialoghi, creaQui, errore);
        if (!aperto && primo.nome.isEmpty()) {
            primo.nome = database->DatabaseName;
            primo.errore = errore;
        }
        ultimoErrore = errore;
        return aperto;
    };
    const bool esito = apri(cartella, nomeFile, dialoghi, soloApertura, tenta, ultimoErrore);
    if (primo.nome.isEmpty())
        primo.nome = database->DatabaseName;
    return esito;
}

// Why the first attempt failed. For a file the server lacks, `manca` when
// given (its arguments: the server, the path asked for, the folder of the
// dati.ini to check).
QString motivoDi(const Primo &primo, const QString &cartella, const QString &manca = {})
{
    if (!primo.errore)
        return primo.nome;
    // which dati.ini named the server that does not answer, and with what
    if (primo.errore->ServerNonRaggiungibile() && NomeSuServer(primo.nome))
        return primo.nome +
               QStringLiteral(": il server non risponde: controllare che il servizio Firebird sia avviato e in ascolto "
                              "sulla sua porta e che Nome Server=%1 nel file %2dati.ini sia giusto.")
                   .arg(primo.nome.left(primo.nome.indexOf(':')), cartella);
    if (manca.isEmpty() || !MancaSulServer(primo.nome, *primo.errore))
        return primo.nome + ": " + MotivoNonAperto(*primo.errore, primo.nome);
    return primo.nome + ": " + manca.arg(primo.nome.left(primo.nome.indexOf(':')), PercorsoDi(primo.nome), cartella);
}

} // namespace

Esito ApriArchivio(IBDatabase *database, const QString &cartella, const QString &nomeFile, const QString &utente,
                   const QString &password, const DialoghiApertura &dialoghi, bool soloApertura)
{
    Primo primo;
    if (apriArchivio(database, cartella, nomeFile, utente, password, dialoghi, soloApertura, primo))
        return {};
    // an archive that must exist already is only said missing
    if (soloApertura)
        return Esito::Errore(motivoDi(primo, cartella));
    return Esito::Errore(
        motivoDi(primo, cartella,
                 QStringLiteral("il server %1 non ha l'archivio %2. Controllare Nome Server e Alias nel "
                                "file %3dati.ini (Alias= è il percorso dell'archivio sul server). Il "
                                "programma non crea archivi attraverso il server: uno vuoto non avrebbe le "
                                "tabelle dell'installazione, che vi si portano quando si prepara il server.")));
}

bool ApriDatabaseArchivio(IBDatabase *database, const QString &cartella, const QString &nomeFile, const QString &utente,
                          const QString &password, const DialoghiApertura &dialoghi, bool soloApertura)
{
    return bool(ApriArchivio(database, cartella, nomeFile, utente, password, dialoghi, soloApertura));
}

namespace {

// Beside a users database of this machine: the main archive it was last used with.
const QString kInstallazione = QStringLiteral("installazione.ini");
const QString kArchivioInstallazione = QStringLiteral("Archivio Curavel");

// The archive holds clients or documents; one that does not open counts as in use.
bool archivioInUso(const QString &archivio)
{
    const int separatore = std::max(archivio.lastIndexOf('/'), archivio.lastIndexOf('\\'));
    IBDatabase db;
    if (!ApriDatabaseArchivio(&db, archivio.left(separatore + 1), archivio.mid(separatore + 1), QString(), QString(),
                              DialoghiApertura(), true))
        return QFileInfo(archivio).isFile();
    try {
        LetturaIsolata lettura(&db);
        return !lettura
                    .Apri({QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM CLIENTI) OR "
                                          "EXISTS (SELECT 1 FROM FATTURE)")})
                    .Eof();
    } catch (const IBError &) {
        return true;
    }
}

// Why the users database of this machine (cartella: its folder) is not to be
// made now; empty when it is there or may be made.
QString utentiDaNonCreare(const QString &cartella)
{
    const QString file = cartella + QStringLiteral("user.fdb");
    const QByteArray nome = QFile::encodeName(QDir::cleanPath(cartella));
    struct stat st {};
    if (::stat(nome.constData(), &st) != 0)
        return {};
    if (::access(nome.constData(), X_OK) != 0 || (!QFileInfo::exists(file) && ::access(nome.constData(), W_OK) != 0))
        return QStringLiteral("l'utente %1 non può usare la cartella %2 (dell'utente %3, permessi %4), che tiene il "
                              "database degli utenti. Un'installazione su una sola macchina serve un solo account: "
                              "avviare il programma con l'account %3, oppure, per più account, servire gli archivi "
                              "con il server Firebird come spiega il README (\"Several workstations\").")
            .arg(nomeUtente(::geteuid()), QDir::cleanPath(cartella), nomeUtente(st.st_uid), modoDi(st));
    if (QFileInfo::exists(file))
        return {};
    const QString archivio = IniFile(cartella + kInstallazione).ReadString(kSezione, kArchivioInstallazione);
    if (archivio.isEmpty() || !archivioInUso(archivio))
        return {};
    return QStringLiteral("il database degli utenti non c'è, ma l'installazione è in uso: l'archivio %1 ha già "
                          "clienti o documenti. Non viene creato vuoto, perché si perderebbero gli utenti e le loro "
                          "impostazioni: con il programma chiuso, rimetterlo dall'ultima copia come spiega il README "
                          "(\"Backups on one machine\").")
        .arg(archivio);
}

} // namespace

void RicordaArchivioInstallazione(const QString &cartellaProgramma, const QString &archivio)
{
    const QString cartella = cartellaProgramma + "user/";
    if (CartellaSuServer(cartella) || archivio.isEmpty())
        return;
    IniFile ini(cartella + kInstallazione);
    if (ini.ReadString(kSezione, kArchivioInstallazione) != archivio)
        ini.WriteString(kSezione, kArchivioInstallazione, archivio);
}

Esito ApriDatabaseUtenti(IBDatabase *database, const QString &cartellaProgramma, const DialoghiApertura &dialoghi)
{
    const QString cartella = cartellaProgramma + "user/";
    if (!CartellaSuServer(cartella))
        if (const QString rifiuto = utentiDaNonCreare(cartella); !rifiuto.isEmpty()) {
            database->Close();
            database->DatabaseName = cartella + QStringLiteral("user.fdb");
            return Esito::Errore(database->DatabaseName + ": " + rifiuto);
        }
    Primo primo;
    if (apriArchivio(database, cartella, QStringLiteral("user.fdb"), QString(), QString(), dialoghi, false, primo))
        return {};
    return Esito::Errore(
        motivoDi(primo, cartella,
                 QStringLiteral("il server %1 non ha il database degli utenti %2. Controllare Nome Server e "
                                "Alias nel file %3dati.ini (Alias= è il percorso del database degli utenti "
                                "sul server). Il programma non crea il database degli utenti attraverso il "
                                "server: se non c'è ancora, va creato sul server una volta, quando lo si "
                                "prepara.")));
}

} // namespace curavel
