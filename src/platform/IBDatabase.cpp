#include "platform/IBDatabase.h"

#include "platform/ArchivioDanneggiato.h"
#include "platform/CalcoliImporto.h"
#include "platform/CartellaBlocchi.h"
#include "platform/CursoreOccupato.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"
#include "platform/UtenteDatabase.h"
#include "platform/ValoriRiservati.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <fcntl.h>
#include <firebird/Interface.h>
#include <grp.h>
#include <ibase.h>
#include <locale.h>
#include <mutex>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Firebird;

namespace curavel {

// ---------------------------------------------------------------- holders

void RestituisciFirebird(IAttachment *p) noexcept { p->release(); }
void RestituisciFirebird(ITransaction *p) noexcept { p->release(); }
void RestituisciFirebird(IStatement *p) noexcept { p->release(); }
void RestituisciFirebird(IResultSet *p) noexcept { p->release(); }
void RestituisciFirebird(IMessageMetadata *p) noexcept { p->release(); }
void RestituisciFirebird(IMetadataBuilder *p) noexcept { p->release(); }
void RestituisciFirebird(IBlob *p) noexcept { p->release(); }
void RestituisciFirebird(IProvider *p) noexcept { p->release(); }
void RestituisciFirebird(IXpbBuilder *p) noexcept { p->dispose(); }
void RestituisciFirebird(IStatus *p) noexcept { p->dispose(); }

namespace {

constexpr unsigned CS_NONE = 0, CS_OCTETS = 1, CS_UNICODE_FSS = 3, CS_UTF8 = 4;
// The longest VARCHAR the engine takes, in bytes.
constexpr unsigned MAX_VARCHAR = 32765;

// Set by the first use of the client: false when the environment could not be
// prepared, and then no database is opened.
bool g_ambienteOk = true;
QString g_erroreAmbiente;

IMaster *master()
{
    static IMaster *m = [] {
        g_ambienteOk = ImpostaAmbienteFirebird();
        return fb_get_master_interface();
    }();
    return m;
}

// A status wrapper whose errors become FbException (then IBError).
class Stato {
public:
    Stato() : st_(master()->getStatus()), w_(st_.get()) {}
    ThrowStatusWrapper *operator&() { return &w_; }

private:
    RifFirebird<IStatus> st_;
    ThrowStatusWrapper w_;
};

// The status of the calls made row by row (fetch, execute): one per thread,
// cleared by each call; an error leaves with its own copy (FbException).
ThrowStatusWrapper *statoRiusato()
{
    thread_local Stato st;
    return &st;
}

// A server sends the system's error as its text, written in the C locale:
// the number is found back from it.
int erroreDaTesto(const char *testo)
{
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    for (int e = 1; testo && c && e < 134; ++e)
        if (std::strcmp(testo, ::strerror_l(e, c)) == 0)
            return e;
    return 0;
}

std::atomic<int> g_collegamentiPersi{0};

void contaSePerso(const IBError &errore)
{
    if (errore.ServerNonRaggiungibile())
        ++g_collegamentiPersi;
}

// attacco: an error whose loss, if any, the caller counts (an attachment
// being made, a row count kept for whoever asks)
IBError erroreDa(const FbException &ex, bool attacco = false)
{
    IStatus *st = ex.getStatus();
    char buf[2048];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, st);
    std::vector<long> codici;
    int erroreSistema = 0;
    const intptr_t *v = st->getErrors();
    for (int i = 0; v[i] != isc_arg_end;) {
        const intptr_t tipo = v[i];
        if (tipo == isc_arg_gds)
            codici.push_back(long(v[i + 1]));
        else if (tipo == isc_arg_unix && !erroreSistema)
            erroreSistema = int(v[i + 1]);
        else if (tipo == isc_arg_interpreted && !erroreSistema)
            erroreSistema = erroreDaTesto(reinterpret_cast<const char *>(v[i + 1]));
        i += (tipo == isc_arg_cstring) ? 3 : 2;
    }
    ISC_STATUS legacy[20];
    std::memset(legacy, 0, sizeof legacy);
    int n = 0;
    for (int i = 0; v[i] != isc_arg_end && n < 17;) {
        const intptr_t tipo = v[i];
        int passo = (tipo == isc_arg_cstring) ? 3 : 2;
        for (int k = 0; k < passo && n < 18; ++k)
            legacy[n++] = ISC_STATUS(v[i + k]);
        i += passo;
    }
    legacy[n] = isc_arg_end;
    int sqlcode = codici.empty() ? 0 : int(isc_sqlcode(legacy));
    IBError errore(QString::fromUtf8(buf), sqlcode, codici, erroreSistema);
    if (!attacco)
        contaSePerso(errore);
    return errore;
}

QByteArray utf8(const QString &s) { return s.toUtf8(); }

// The folder of libCuravelF.so: the address of one of its own functions names
// the file it was loaded from, wherever the installation lies.
QString cartellaLibreria()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&cartellaLibreria), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

// aperta: the installation's own folder, used by every account that runs
// the program from there: open to all (sticky, as /tmp), so that the first
// account's run never leaves it closed to the others.
bool creaCartella(const QString &cartella, bool aperta)
{
    if (!QFileInfo::exists(cartella) && QDir().mkpath(cartella) && aperta)
        ::chmod(QFile::encodeName(cartella).constData(), 01777);
    const QFileInfo fi(cartella);
    return fi.isDir() && fi.isWritable();
}

QString nomeUtente(uid_t uid)
{
    const passwd *pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// The engine keeps fb_init in its lock folder between runs, readable and
// writable by its maker and the group firebird only: made by another account
// (root, above all) it closes every archive to this one, in the engine's
// English. Said here, with who made it and what to do.
QString fileMotoreAltrui(const QString &cartella)
{
    const QString init = cartella + QStringLiteral("/fb_init");
    struct stat st {};
    if (::stat(QFile::encodeName(init).constData(), &st) != 0 ||
        ::access(QFile::encodeName(init).constData(), R_OK | W_OK) == 0)
        return {};
    const group *gr = ::getgrgid(st.st_gid);
    return QStringLiteral("Il file %1 della cartella dei blocchi del database è dell'utente %2 (gruppo %3), e "
                          "l'utente %4 non può usarlo: finché c'è, nessun archivio si apre. È rimasto da un avvio del "
                          "programma con un altro utente (di solito root, con cui il programma non va avviato). Con "
                          "il programma chiuso su questa macchina, toglierlo come amministratore (rm %1); perché più "
                          "utenti usino la stessa cartella, metterli tutti nel gruppo firebird (adduser %4 "
                          "firebird, e così per gli altri).")
        .arg(init, nomeUtente(st.st_uid), gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(st.st_gid),
             nomeUtente(::geteuid()));
}

// Root's run would leave the installation's own lock folder, and the engine's
// files in it, root's: every staff account would then be shut out, whether
// the users database is on a server (user/dati.ini beside the program names
// one) or on this machine.
QString rootNellInstallazione(const QString &cartella, const QString &installazione)
{
    if (::geteuid() != 0)
        return {};
    const QString ini = installazione + QStringLiteral("/user/dati.ini");
    const QString server = IniFile(ini).ReadString(QStringLiteral("CONFIG"), QStringLiteral("Nome Server"));
    const QString nominato = server.isEmpty()
                                 ? QString()
                                 : QStringLiteral("il file %1 nomina il server degli archivi %2, e ").arg(ini, server);
    return QStringLiteral("Il programma non va avviato come root: %1la cartella dei blocchi del database %2 e i file "
                          "che il motore vi lascia resterebbero di root, chiusi agli utenti del personale. Avviarlo "
                          "dall'account di chi lo usa.")
        .arg(nominato, cartella);
}

// What an administrator does so that every staff account may use the folder:
// the group firebird (the engine gives its files to it) and the setgid bit,
// never a folder given to one account, which would shut the others out.
QString cartellaDiTutti(const QString &cartella, const QString &utente)
{
    return QStringLiteral("come amministratore, install -d -m 2775 -g firebird \"%1\" (o chgrp firebird e chmod 2775 "
                          "se c'è già) e ogni utente del programma nel gruppo firebird (adduser %2 firebird, poi un "
                          "nuovo accesso)")
        .arg(cartella, utente);
}

QString testoCartellaBlocchi(const QString &cartella)
{
    const passwd *pw = ::getpwuid(::geteuid());
    const QString utente = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
    if (QFileInfo(cartella).isDir()) {
        return QStringLiteral("La cartella dei blocchi del database esiste, ma l'utente %1 non può scriverci:\r\n%2\r\n"
                              "Aprirla a tutti gli utenti del programma (%3) oppure indicare una cartella scrivibile "
                              "nella variabile FIREBIRD_LOCK della sessione.")
            .arg(utente, cartella, cartellaDiTutti(cartella, utente));
    }
    // the nearest part of the path that exists says why it could not be made
    QString esistente = QFileInfo(cartella).absoluteFilePath();
    while (!QFileInfo::exists(esistente) && QFileInfo(esistente).path() != esistente)
        esistente = QFileInfo(esistente).path();
    const QString sessione = QStringLiteral("(in ~/.profile la riga export FIREBIRD_LOCK=\"$HOME/.curavel/blocchi\")");
    const QString perche =
        QFileInfo(esistente).isDir()
            ? QStringLiteral("L'utente %1 non può creare cartelle in %2: crearla aperta a tutti gli utenti del "
                             "programma (%3), oppure, se gli archivi sono tutti sul server, indicare nella variabile "
                             "FIREBIRD_LOCK della sessione una cartella che può creare %4.")
                  .arg(utente, esistente, cartellaDiTutti(cartella, utente), sessione)
            : QStringLiteral("Al posto di una cartella del percorso c'è il file %1: toglierlo di lì oppure indicare "
                             "nella variabile FIREBIRD_LOCK della sessione un'altra cartella %2.")
                  .arg(esistente, sessione);
    return QStringLiteral("Impossibile creare la cartella dei blocchi del database:\r\n%1\r\n").arg(cartella) + perche;
}

// A text no window showed (none installed, or none yet) goes to the error
// output. Answers whether a window showed it.
bool avvisa(const QString &testo)
{
    if (AvvisoCartellaBlocchi() && AvvisoCartellaBlocchi()(testo))
        return true;
    std::fprintf(stderr, "%s\n", testo.toLocal8Bit().constData());
    return false;
}

} // namespace

// ---------------------------------------------------------------- IBError

IBError::IBError(const QString &messaggio, int sqlCode, std::vector<long> codici, int erroreSistema)
    : std::runtime_error(messaggio.toStdString()), messaggio_(messaggio), sqlCode_(sqlCode), codici_(std::move(codici)),
      erroreSistema_(erroreSistema)
{
}

bool IBError::HaCodice(long codice) const { return std::find(codici_.begin(), codici_.end(), codice) != codici_.end(); }

bool IBError::ConflittoLock() const
{
    return HaCodice(isc_deadlock) || HaCodice(isc_update_conflict) || HaCodice(isc_lock_conflict) ||
           HaCodice(isc_lock_timeout);
}

bool IBError::AccessoRifiutato() const { return HaCodice(isc_login); }

bool ServerNonRaggiungibile(const std::exception &e)
{
    const auto *ib = dynamic_cast<const IBError *>(&e);
    return ib && ib->ServerNonRaggiungibile();
}

bool IBError::ServerNonRaggiungibile() const
{
    for (long codice :
         {isc_network_error, isc_net_connect_err, isc_net_connect_listen_err, isc_net_read_err, isc_net_write_err,
          isc_net_lookup_err, isc_host_unknown, isc_conn_lost, isc_lost_db_connection, isc_net_server_shutdown})
        if (HaCodice(codice))
            return true;
    return false;
}

bool IBError::Annullata() const { return HaCodice(isc_cancelled); }

bool ArchivioDanneggiato(const IBError &errore)
{
    // our archives are never encrypted: a page the engine would decrypt is garbage
    for (long codice : {isc_db_corrupt, isc_page_type_err, isc_bad_checksum, isc_badpage, isc_no_crypt_plugin,
                        isc_decrypt_error, isc_bug_check})
        if (errore.HaCodice(codice))
            return true;
    return false;
}

QString CuraArchivioDanneggiato()
{
    return QStringLiteral("Con il programma chiuso su tutte le postazioni, rimetterlo dall'ultima copia oppure "
                          "verificarlo e ripararlo con gfix, come spiega il README (\"A damaged archive\").");
}

namespace {
// The damaged archive named, whatever statement met its page; the engine's
// text, with the page, goes to the log.
IBError seDanneggiato(const IBError &e, const IBDatabase *db)
{
    if (!db || !ArchivioDanneggiato(e))
        return e;
    qWarning().noquote() << db->DatabaseName << e.Messaggio();
    return IBError(QStringLiteral("L'archivio %1 è danneggiato: una sua pagina non si legge. ").arg(db->DatabaseName) +
                       CuraArchivioDanneggiato(),
                   e.SQLCode(), e.Codici(), e.ErroreSistema());
}
} // namespace

// ---------------------------------------------------------------- environment

std::function<bool(const QString &testo)> &AvvisoCartellaBlocchi()
{
    static std::function<bool(const QString &testo)> avviso;
    return avviso;
}

QString PreparaBlocchi(const QString &cartella, const QString &installazione)
{
    if (!installazione.isEmpty())
        if (QString rifiuto = rootNellInstallazione(cartella, installazione); !rifiuto.isEmpty())
            return rifiuto;
    if (!creaCartella(cartella, !installazione.isEmpty()))
        return testoCartellaBlocchi(cartella);
    return fileMotoreAltrui(cartella);
}

bool PreparaCartellaBlocchi(const QString &cartella)
{
    const QString rifiuto = PreparaBlocchi(cartella, {});
    if (rifiuto.isEmpty())
        return true;
    avvisa(rifiuto);
    return false;
}

bool ImpostaAmbienteFirebird()
{
    // Every date and time read becomes a local QDateTime; with TZ unset the C
    // library checks /etc/localtime again for each one. Naming that same file
    // keeps the zone and drops the check.
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    const QString libreria = cartellaLibreria();
    if (!qEnvironmentVariableIsSet("FIREBIRD")) {
        const QString conf = libreria + QStringLiteral("/firebird");
        if (!libreria.isEmpty() && QFileInfo::exists(conf + QStringLiteral("/firebird.conf")))
            qputenv("FIREBIRD", QFile::encodeName(conf));
    }
    // the installation's own lock folder unless the session names one (made
    // all the same: the engine does not make it): the system-wide one in the
    // shared temporary folder may hold a stale lock, or belong to someone else
    const bool nominata = !qEnvironmentVariableIsEmpty("FIREBIRD_LOCK");
    const QString installazione = libreria.isEmpty() ? QDir::currentPath() : libreria;
    const QString blocchi =
        nominata ? QFile::decodeName(qgetenv("FIREBIRD_LOCK")) : installazione + QStringLiteral("/fblock");
    if (const QString rifiuto = PreparaBlocchi(blocchi, nominata ? QString() : installazione); !rifiuto.isEmpty()) {
        // said once in a window, however many times the start-up asks
        static bool detto = false;
        if (!detto)
            detto = avvisa(rifiuto);
        g_erroreAmbiente = rifiuto;
        return false;
    }
    if (!nominata)
        qputenv("FIREBIRD_LOCK", QFile::encodeName(blocchi));
    return true;
}

bool NomeSuServer(const QString &nome)
{
    const int duepunti = nome.indexOf(':');
    if (duepunti <= 0)
        return false;
    const QString prima = nome.left(duepunti);
    const int barra = prima.indexOf('/');
    const QString host = barra < 0 ? prima : prima.left(barra);
    const QString porta = barra < 0 ? QString() : prima.mid(barra + 1);
    return !host.isEmpty() && !host.contains('\\') && (barra < 0 || (!porta.isEmpty() && !porta.contains('/')));
}

QString UtentePredefinito(const QString &nomeDatabase)
{
    if (NomeSuServer(nomeDatabase)) {
        const QString sessione = qEnvironmentVariable("ISC_USER").trimmed();
        if (!sessione.isEmpty())
            return sessione;
    }
    return QStringLiteral("SYSDBA");
}

// ---------------------------------------------------------------- IBDatabase

namespace {
int g_attachment = 0;

// The server (host, and port when named) of each attachment open to one: a
// failed attach to a server that this process is attached to finds it lost,
// as a call on those attachments would; a server never reached is no loss.
std::mutex g_serverMutex;
std::map<const IBDatabase *, QString> g_serverAttaccati;

QString serverDi(const QString &nome)
{
    return NomeSuServer(nome) ? nome.left(nome.indexOf(':')).toLower() : QString();
}

bool serverAttaccato(const QString &server)
{
    const std::lock_guard<std::mutex> blocco(g_serverMutex);
    return std::any_of(g_serverAttaccati.begin(), g_serverAttaccati.end(),
                       [&](const auto &a) { return a.second == server; });
}
} // namespace
int IBDatabase::AttachmentAperti() { return g_attachment; }

int CollegamentiPersi() { return g_collegamentiPersi.load(); }

IBDatabase::IBDatabase(QObject *owner) : QObject(owner) {}

IBDatabase::~IBDatabase()
{
    riusate_.clear();
    Close();
    for (auto *t : std::vector<IBTransaction *>(transazioni_))
        t->scollega();
    for (auto *q : std::vector<IBQuery *>(query_))
        q->databaseDistrutto();
}

QString IBDatabase::valoreParametro(const QString &nome) const
{
    for (const QString &p : Params) {
        const int uguale = p.indexOf('=');
        if (uguale > 0 && p.left(uguale).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return p.mid(uguale + 1);
    }
    // creation-style lines: USER "x", PASSWORD "x", PAGE_SIZE n; a quoted value
    // runs to the line's last quote, so that a password may hold quotes
    static const QRegularExpression riga(R"re(^\s*(\w+)\s+(?:"(.*)"|([^"].*?))\s*$)re");
    QString alias = nome.compare("user_name", Qt::CaseInsensitive) == 0 ? "USER" : nome;
    for (const QString &p : Params) {
        auto m = riga.match(p);
        if (m.hasMatch() && m.captured(1).compare(alias, Qt::CaseInsensitive) == 0)
            return m.hasCaptured(2) ? m.captured(2) : m.captured(3);
    }
    return {};
}

void IBDatabase::attacca(bool crea)
{
    master();
    if (!g_ambienteOk)
        throw IBError(g_erroreAmbiente, -901, {});
    try {
        Stato st;
        RifFirebird<IXpbBuilder> dpb(master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
        const QString utente = valoreParametro("user_name");
        const QString pwd = valoreParametro("password");
        dpb->insertString(&st, isc_dpb_user_name,
                          utf8(utente.isEmpty() ? UtentePredefinito(DatabaseName) : utente).constData());
        if (!pwd.isEmpty())
            dpb->insertString(&st, isc_dpb_password, utf8(pwd).constData());
        if (crea) {
            const QString pagina = valoreParametro("PAGE_SIZE");
            dpb->insertInt(&st, isc_dpb_page_size, pagina.isEmpty() ? 4096 : pagina.toInt());
            dpb->insertInt(&st, isc_dpb_sql_dialect, SQLDialect);
            dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
            dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        } else {
            QString cs = valoreParametro("lc_ctype");
            if (cs.isEmpty())
                cs = "UTF8";
            dpb->insertString(&st, isc_dpb_lc_ctype, utf8(cs).constData());
            dpb->insertInt(&st, isc_dpb_sql_dialect, SQLDialect);
        }
        RifFirebird<IProvider> prov(master()->getDispatcher());
        const QByteArray nome = QFile::encodeName(DatabaseName);
        att_.reset(crea ? prov->createDatabase(&st, nome.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
                        : prov->attachDatabase(&st, nome.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st)));
        ++g_attachment;
    } catch (const FbException &e) {
        IBError errore = erroreDa(e, true);
        if (const QString server = serverDi(DatabaseName);
            !server.isEmpty() && errore.ServerNonRaggiungibile() && serverAttaccato(server))
            ++g_collegamentiPersi;
        throw errore;
    }
    if (const QString server = serverDi(DatabaseName); !server.isEmpty()) {
        const std::lock_guard<std::mutex> blocco(g_serverMutex);
        g_serverAttaccati[this] = server;
    }
}

void IBDatabase::Open()
{
    if (att_)
        return;
    attacca(false);
}

Esito IBDatabase::TryOpen()
{
    try {
        Open();
        return true;
    } catch (const IBError &e) {
        return Esito::Errore(e.Messaggio());
    }
}

void IBDatabase::CreateDatabase()
{
    Close();
    attacca(true);
}

void IBDatabase::Close()
{
    if (!att_)
        return;
    for (auto *q : std::vector<IBQuery *>(query_))
        q->databaseChiuso();
    for (auto *t : std::vector<IBTransaction *>(transazioni_))
        if (t->InTransaction()) {
            try {
                t->Rollback();
            } catch (const IBError &) {
                // the detach below drops the transaction's work all the same
            }
        }
    try {
        Stato st;
        att_->detach(&st);
        att_.consumato();
    } catch (const FbException &) {
        // a lost connection is closed already: only the handle goes
        att_.reset();
    }
    --g_attachment;
    const std::lock_guard<std::mutex> blocco(g_serverMutex);
    g_serverAttaccati.erase(this);
}

void IBDatabase::registra(IBTransaction *t) { transazioni_.push_back(t); }
void IBDatabase::deregistra(IBTransaction *t) { std::erase(transazioni_, t); }
void IBDatabase::registra(IBQuery *q) { query_.push_back(q); }
void IBDatabase::deregistra(IBQuery *q) { std::erase(query_, q); }

// ---------------------------------------------------------------- statements waited on

void IBDatabase::AnnullaIstruzione()
{
    if (attese_ == 0 || !att_)
        return;
    fermo_ = true;
    inviaFermo();
}

void IBDatabase::inviaFermo()
{
    try {
        Stato st;
        att_->cancelOperation(&st, fb_cancel_raise);
    } catch (const FbException &) {
        // a connection lost ends the statement all the same
    }
}

void IBDatabase::Attendi(const std::function<void()> &lavoro)
{
    if (attese_++ == 0)
        fermo_ = false;
    // The engine drops a stop that finds no request running (one that comes
    // between two calls of the work, or after it): until the work ends the
    // stop is sent again, and the attachment's next statement runs whole.
    QTimer ancora;
    ancora.setInterval(50);
    connect(&ancora, &QTimer::timeout, this, [this] {
        if (fermo_ && att_)
            inviaFermo();
    });
    ancora.start();
    try {
        AttendiLavoro(lavoro, [this] {
            fermo_ = true;
            if (att_)
                inviaFermo();
        });
    } catch (...) {
        --attese_;
        throw;
    }
    --attese_;
}

// ---------------------------------------------------------------- transaction options

namespace {

struct VoceOpzione {
    OpzioneTransazione opzione;
    const char *nome;
    unsigned char tag;
};

constexpr VoceOpzione voci[] = {
    {OpzioneTransazione::Concurrency, "concurrency", isc_tpb_concurrency},
    {OpzioneTransazione::Consistency, "consistency", isc_tpb_consistency},
    {OpzioneTransazione::ReadCommitted, "read_committed", isc_tpb_read_committed},
    {OpzioneTransazione::RecVersion, "rec_version", isc_tpb_rec_version},
    {OpzioneTransazione::NoRecVersion, "no_rec_version", isc_tpb_no_rec_version},
    {OpzioneTransazione::NoWait, "nowait", isc_tpb_nowait},
    {OpzioneTransazione::Wait, "wait", isc_tpb_wait},
    {OpzioneTransazione::Read, "read", isc_tpb_read},
    {OpzioneTransazione::Write, "write", isc_tpb_write},
};

const VoceOpzione &voce(OpzioneTransazione o)
{
    for (const auto &v : voci)
        if (v.opzione == o)
            return v;
    throw IBError(QStringLiteral("Opzione di transazione sconosciuta"), -901, {});
}

} // namespace

QString OpzioniTransazione::Nome(OpzioneTransazione o) { return QString::fromLatin1(voce(o).nome); }

bool OpzioniTransazione::contains(OpzioneTransazione o) const
{
    return std::find(opzioni_.begin(), opzioni_.end(), o) != opzioni_.end();
}

QStringList OpzioniTransazione::Nomi() const
{
    QStringList l;
    for (auto o : opzioni_)
        l << Nome(o);
    return l;
}

// ---------------------------------------------------------------- IBTransaction

IBTransaction::IBTransaction(QObject *owner, IBDatabase *db) : QObject(owner) { SetDefaultDatabase(db); }

IBTransaction::~IBTransaction()
{
    if (tra_) {
        try {
            Rollback();
        } catch (const IBError &) {
            // nothing leaves a destructor: the engine drops the work of a transaction that cannot end
        }
    }
    for (auto *q : std::vector<IBQuery *>(query_))
        q->SetTransaction(nullptr);
    if (db_)
        db_->deregistra(this);
}

void IBTransaction::SetDefaultDatabase(IBDatabase *db)
{
    if (db_ == db)
        return;
    if (db_)
        db_->deregistra(this);
    db_ = db;
    if (db_)
        db_->registra(this);
}

void IBTransaction::scollega()
{
    tra_.reset();
    db_ = nullptr;
}

void IBTransaction::StartTransaction()
{
    if (!db_ || !db_->Connected())
        throw IBError(QStringLiteral("Database non connesso"), -901, {});
    if (tra_)
        throw IBError(QStringLiteral("Transazione già attiva"), -901, {});
    try {
        Stato st;
        if (Params.isEmpty()) {
            tra_.reset(db_->Attachment()->startTransaction(&st, 0, nullptr));
            return;
        }
        RifFirebird<IXpbBuilder> tpb(master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
        for (OpzioneTransazione o : Params)
            tpb->insertTag(&st, voce(o).tag);
        if (LockTimeout > 0 && Params.contains(OpzioneTransazione::Wait))
            tpb->insertInt(&st, isc_tpb_lock_timeout, LockTimeout);
        tra_.reset(db_->Attachment()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st)));
    } catch (const FbException &e) {
        throw erroreDa(e);
    }
}

void IBTransaction::Assicura()
{
    if (!tra_)
        StartTransaction();
}

void IBTransaction::istruzione(const QByteArray &sql)
{
    if (!tra_)
        throw IBError(QStringLiteral("Transazione non attiva"), -901, {});
    try {
        Stato st;
        db_->Attachment()->execute(&st, tra_.get(), 0, sql.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    } catch (const FbException &e) {
        throw erroreDa(e);
    }
}

void IBTransaction::Savepoint(const char *nome) { istruzione(QByteArray("SAVEPOINT ") + nome); }
void IBTransaction::RollbackToSavepoint(const char *nome) { istruzione(QByteArray("ROLLBACK TO SAVEPOINT ") + nome); }
void IBTransaction::ReleaseSavepoint(const char *nome)
{
    istruzione(QByteArray("RELEASE SAVEPOINT ") + nome + " ONLY");
}

void IBTransaction::chiudiQuery()
{
    for (auto *q : std::vector<IBQuery *>(query_))
        q->transazioneChiusa();
}

void IBTransaction::fineAMano(bool conferma)
{
    if (guardie_ == 0)
        return;
    // a write guard still open owns the end: what it may yet drop is not
    // committed behind it, and what is dropped here is not committed by it
    condannata_ = true;
    if (conferma)
        throw IBError(QStringLiteral("Conferma rifiutata: una scrittura in corso sulla transazione non è terminata, "
                                     "quindi nulla è stato salvato"),
                      0, {});
}

void IBTransaction::Commit()
{
    fineAMano(true);
    commit();
}

void IBTransaction::CommitRetaining()
{
    fineAMano(true);
    commitRetaining();
}

void IBTransaction::Rollback()
{
    fineAMano(false);
    rollback();
}

void IBTransaction::RollbackRetaining()
{
    fineAMano(false);
    rollbackRetaining();
}

void IBTransaction::commit()
{
    if (!tra_)
        return;
    chiudiQuery();
    try {
        Stato st;
        tra_->commit(&st);
        tra_.consumato();
    } catch (const FbException &e) {
        throw seDanneggiato(erroreDa(e), db_);
    }
}

void IBTransaction::commitRetaining()
{
    if (!tra_)
        return;
    try {
        Stato st;
        tra_->commitRetaining(&st);
    } catch (const FbException &e) {
        throw erroreDa(e);
    }
}

void IBTransaction::rollback()
{
    if (!tra_)
        return;
    chiudiQuery();
    try {
        Stato st;
        tra_->rollback(&st);
        tra_.consumato();
    } catch (const FbException &e) {
        // the transaction is gone with its attachment: forget it
        tra_.reset();
        throw erroreDa(e);
    }
}

void IBTransaction::rollbackRetaining()
{
    if (!tra_)
        return;
    try {
        Stato st;
        tra_->rollbackRetaining(&st);
    } catch (const FbException &e) {
        throw erroreDa(e);
    }
}

void IBTransaction::registra(IBQuery *q) { query_.push_back(q); }
void IBTransaction::deregistra(IBQuery *q) { std::erase(query_, q); }

// ---------------------------------------------------------------- IBField

QString IBField::FieldName() const { return q_->Colonne().at(i_).nome; }
bool IBField::IsNull() const { return q_->valoreCorrente(i_).isNull(); }
QVariant IBField::Value() const { return q_->valoreCorrente(i_); }
int IBField::DataType() const { return q_->Colonne().at(i_).tipo; }

QString IBField::AsString() const
{
    const QVariant &v = q_->valoreCorrente(i_);
    if (v.isNull())
        return {};
    const Formati &f = FormatiLibreria();
    if (v.metaType() == QMetaType::fromType<Importo>())
        return TestoBreve(v.value<Importo>()); // the decimals held, as a number's shortest form
    switch (v.typeId()) {
    case QMetaType::Double: return f.FloatToStr(v.toDouble());
    case QMetaType::QDate: return f.DateToStr(v.toDate());
    case QMetaType::QTime: return f.TimeToStr(v.toTime());
    case QMetaType::QDateTime: return f.DateTimeToStr(v.toDateTime());
    case QMetaType::Bool: return v.toBool() ? "True" : "False";
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

int IBField::AsInteger() const { return int(AsInt64()); }

qint64 IBField::AsInt64() const
{
    const QVariant &v = q_->valoreCorrente(i_);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    if (v.metaType() == QMetaType::fromType<Importo>())
        return v.value<Importo>().Scalato(0);
    if (v.typeId() == QMetaType::QString) {
        auto n = FormatiLibreria().StrToInt(v.toString());
        if (!n)
            throw IBError(QStringLiteral("'%1' non è un valore intero valido").arg(v.toString()), 0, {});
        return *n;
    }
    return v.toLongLong();
}

double IBField::AsFloat() const
{
    const QVariant &v = q_->valoreCorrente(i_);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        auto n = FormatiLibreria().StrToFloat(v.toString());
        if (!n)
            throw IBError(QStringLiteral("'%1' non è un valore numerico valido").arg(v.toString()), 0, {});
        return *n;
    }
    return v.toDouble();
}

Importo IBField::AsImporto() const
{
    const QVariant &v = q_->valoreCorrente(i_);
    if (v.isNull())
        return {};
    try {
        if (const auto scalato = q_->scalatoCorrente(i_)) {
            const int scala = q_->Colonne().at(size_t(i_)).scala;
            const Importo imp = Importo::DaScalato(*scalato, scala);
            // a finer scale than an amount's: refused rather than rounded away
            if (scala < -Importo::Decimali && imp.Scalato(scala) != *scalato)
                throw IBError(QStringLiteral("Il valore del campo %1 ha più di %2 decimali: non è un importo")
                                  .arg(FieldName())
                                  .arg(Importo::Decimali),
                              0, {});
            return imp;
        }
        switch (v.typeId()) {
        case QMetaType::Double: return Importo::DaDouble(v.toDouble());
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short: return Importo::DaInteri(v.toLongLong());
        case QMetaType::QString: {
            auto i = Importo::DaTesto(v.toString());
            if (!i)
                throw IBError(QStringLiteral("'%1' non è un importo valido").arg(v.toString()), 0, {});
            return *i;
        }
        default:
            if (v.metaType() == QMetaType::fromType<Importo>())
                return v.value<Importo>();
            return Importo::DaDouble(v.toDouble());
        }
    } catch (const std::overflow_error &) {
        throw IBError(QStringLiteral("Il valore del campo %1 è fuori dall'intervallo di un importo").arg(FieldName()),
                      0, {});
    }
}

QDate IBField::AsDate() const
{
    const QVariant &v = q_->valoreCorrente(i_);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return FormatiLibreria().StrToDate(v.toString()).value_or(QDate());
    return v.toDate();
}

QTime IBField::AsTime() const
{
    const QVariant &v = q_->valoreCorrente(i_);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (v.typeId() == QMetaType::QString)
        return FormatiLibreria().StrToTime(v.toString()).value_or(QTime());
    return v.toTime();
}

QDateTime IBField::AsDateTime() const
{
    const QVariant &v = q_->valoreCorrente(i_);
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

bool IBField::AsBoolean() const
{
    const QVariant &v = q_->valoreCorrente(i_);
    return !v.isNull() && v.toBool();
}

QByteArray IBField::AsBytes() const
{
    const QVariant &v = q_->valoreCorrente(i_);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// ---------------------------------------------------------------- IBQuery

namespace {

bool eTestoProcedurale(const QString &sql)
{
    static const QRegularExpression re(
        R"(^\s*(CREATE|ALTER|RECREATE|CREATE\s+OR\s+ALTER)\s+(TRIGGER|PROCEDURE|FUNCTION|PACKAGE)|^\s*EXECUTE\s+BLOCK)",
        QRegularExpression::CaseInsensitiveOption);
    if (!re.match(sql).hasMatch())
        return false;
    // EXECUTE BLOCK (:x ...) may still take parameters before AS; keep it simple: none.
    return true;
}

// A statement that would commit on its own, whatever guard is open on its
// transaction: an autonomous transaction (EXECUTE BLOCK's IN AUTONOMOUS
// TRANSACTION, EXECUTE STATEMENT's WITH AUTONOMOUS TRANSACTION), read outside
// its literals and comments. A routine's definition (DDL) runs nothing.
bool transazioneAutonoma(const QString &sql)
{
    static const QRegularExpression testi(R"('(?:[^']|'')*'?|"(?:[^"]|"")*"?|--[^\n]*|/\*(?:[^*]|\*(?!/))*(?:\*/)?)");
    static const QRegularExpression autonoma(QStringLiteral("\\bAUTONOMOUS\\s+TRANSACTION\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    return QString(sql).replace(testi, QStringLiteral(" ")).contains(autonoma);
}

// Turns each ":NAME" outside literals and comments into what the function
// gives for the upper-case name.
template <typename Sostituto>
QString scorriParametri(const QString &sql, Sostituto &&sostituto)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            int j = sql.indexOf('\n', i);
            if (j < 0)
                j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int j = sql.indexOf("*/", i + 2);
            j = j < 0 ? n - 1 : j + 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == ':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_' || sql[j] == '$'))
                ++j;
            out += sostituto(sql.mid(i + 1, j - i - 1).toUpper());
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Turns ":NAME" into "?" outside literals and comments; collects the names.
QString sostituisciParametri(const QString &sql, std::vector<QString> &nomi)
{
    return scorriParametri(sql, [&](const QString &nome) {
        nomi.push_back(nome);
        return QStringLiteral("?");
    });
}

// A bound value as an SQL literal: texts quoted with every apostrophe doubled,
// numbers with a point, dates as 'mm/dd/yyyy'.
QString letterale(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType() == QMetaType::fromType<Importo>())
        return v.value<Importo>().NumeroSQL();
    auto testo = [](QString t) { return '\'' + t.replace('\'', QStringLiteral("''")) + '\''; };
    if (v.typeId() == QMetaType::QString && Riservato(v.toString()))
        return QStringLiteral("'***'");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return v.toString();
    case QMetaType::Double:
    case QMetaType::Float: return std::isfinite(v.toDouble()) ? Formati::NumeroSQL(v.toDouble()) : testo(v.toString());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate:
        return v.toDate().isValid() ? testo(v.toDate().toString(QStringLiteral("MM/dd/yyyy"))) : QStringLiteral("NULL");
    case QMetaType::QTime: return testo(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime: return testo(v.toDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")));
    case QMetaType::QByteArray: return "X'" + QString::fromLatin1(v.toByteArray().toHex().toUpper()) + '\'';
    default: return testo(v.toString());
    }
}

// The text holds clients' codes, amounts and notes: the file is its owner's
// only, and a link or a file shared under another name is never written.
void scriviErrore(const QString &testo, const QString &cartella)
{
    // the account's own folder may not be made yet
    if (!cartella.isEmpty())
        QDir().mkpath(cartella);
    const QString percorso =
        cartella.isEmpty() ? QStringLiteral("Errore.sql") : QDir(cartella).filePath(QStringLiteral("Errore.sql"));
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || ::fchmod(fd, 0600) != 0 ||
        ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return;
    }
    const QByteArray dati = testo.toUtf8();
    qsizetype scritti = 0;
    while (scritti < dati.size()) {
        const ssize_t n = ::write(fd, dati.constData() + scritti, size_t(dati.size() - scritti));
        if (n <= 0)
            break;
        scritti += n;
    }
    ::close(fd);
}

} // namespace

IBQuery::IBQuery(QObject *owner, IBDatabase *db, IBTransaction *tr) : QObject(owner)
{
    SetDatabase(db);
    SetTransaction(tr ? tr : (db ? db->DefaultTransaction() : nullptr));
}

IBQuery::~IBQuery()
{
    rilascia();
    if (tr_)
        tr_->deregistra(this);
    if (db_)
        db_->deregistra(this);
}

void IBQuery::SetDatabase(IBDatabase *db)
{
    if (db_ == db)
        return;
    rilascia();
    if (db_)
        db_->deregistra(this);
    db_ = db;
    if (db_)
        db_->registra(this);
    if (!tr_ && db_)
        SetTransaction(db_->DefaultTransaction());
}

void IBQuery::SetTransaction(IBTransaction *tr)
{
    if (tr_ == tr)
        return;
    Close();
    if (tr_)
        tr_->deregistra(this);
    tr_ = tr;
    if (tr_)
        tr_->registra(this);
}

void IBQuery::SetParam(const QString &nome, const QVariant &valore)
{
    valoriParam_[nome.isUpper() ? nome : nome.toUpper()] = valore;
}

void IBQuery::SetParam(const QString &nome, const Importo &valore)
{
    valoriParam_[nome.isUpper() ? nome : nome.toUpper()] = QVariant::fromValue(valore);
}

void IBQuery::ClearParams() { valoriParam_.clear(); }

QStringList IBQuery::NomiParametri()
{
    std::vector<QString> nomi;
    const QString testo = TestoSQL();
    if (ParamCheck && !eTestoProcedurale(testo))
        sostituisciParametri(testo, nomi);
    QStringList l;
    for (auto &s : nomi)
        if (!l.contains(s))
            l << s;
    return l;
}

QString IBQuery::TestoConValori() const
{
    const QString testo = TestoSQL();
    if (!ParamCheck || eTestoProcedurale(testo))
        return testo;
    return scorriParametri(testo, [&](const QString &nome) {
        const auto it = valoriParam_.find(nome);
        return it == valoriParam_.end() ? ':' + nome : letterale(it->second);
    });
}

void IBQuery::ScriviErrore() const { scriviErrore(TestoConValori(), CartellaErrore); }

void IBQuery::fallito(const IBError &e)
{
    // a statement stopped on request is no faulty statement
    if (!e.Annullata())
        ScriviErrore();
    throw seDanneggiato(e, db_);
}

void IBQuery::rilascia()
{
    Close();
    chiediRighe(); // the count goes with the statement
    if (stmt_) {
        try {
            Stato st;
            stmt_->free(&st);
            stmt_.consumato();
        } catch (const FbException &) {
            // a statement the engine cannot free went with its connection
            stmt_.reset();
        }
    }
    outMeta_.reset();
    inMetaOrig_.reset();
    inMeta_.reset();
    infoParam_.clear();
    formaMessaggio_.clear();
    sqlPreparato_.clear();
}

void IBQuery::chiediRighe() const
{
    if (righeDaChiedere_ && stmt_) {
        try {
            righeToccate_ = qint64(stmt_->getAffectedRecords(statoRiusato()));
        } catch (const FbException &e) {
            // kept for whoever asks: counted as a loss only then
            righeToccate_ = 0;
            erroreRighe_ = erroreDa(e, true);
        }
    }
    righeDaChiedere_ = false;
}

qint64 IBQuery::RowsAffected() const
{
    chiediRighe();
    if (erroreRighe_) {
        contaSePerso(*erroreRighe_);
        throw *erroreRighe_;
    }
    return righeToccate_;
}

void IBQuery::databaseChiuso() { rilascia(); }

void IBQuery::databaseDistrutto()
{
    // the database is going: forget it, so that this query never reaches it again
    rilascia();
    db_ = nullptr;
}

void IBQuery::transazioneChiusa() { Close(); }

void IBQuery::Prepare() { preparaSeServe(); }

QString IBQuery::Piano()
{
    preparaSeServe();
    try {
        Stato st;
        return QString::fromUtf8(stmt_->getPlan(&st, false));
    } catch (const FbException &e) {
        fallito(erroreDa(e));
    }
}

void IBQuery::preparaSeServe()
{
    // a list left alone still shares its data with the prepared copy: no text is compared
    if (stmt_ && SQL == sqlPreparato_ && ParamCheck == paramCheckPreparato_)
        return;
    rilascia();
    const QString testo = TestoSQL();
    if (!db_ || !db_->Connected())
        fallito(IBError(QStringLiteral("Database non connesso"), -901, {}));
    if (!tr_)
        fallito(IBError(QStringLiteral("Transazione non assegnata"), -901, {}));
    tr_->Assicura();
    nomiParam_.clear();
    const QString eseguibile =
        (ParamCheck && !eTestoProcedurale(testo)) ? sostituisciParametri(testo, nomiParam_) : testo;
    try {
        Stato st;
        const QByteArray s = utf8(eseguibile);
        stmt_.reset(db_->Attachment()->prepare(&st, tr_->Handle(), 0, s.constData(), db_->SQLDialect,
                                               IStatement::PREPARE_PREFETCH_METADATA));
        tipoIstruzione_ = stmt_->getType(&st);
        // A transaction is begun and ended by the layer (GuardiaScrittura,
        // RiavviaTransazione): a COMMIT typed as text inside an open guard
        // would commit the guard's earlier writes behind its back. Told by
        // the engine's own reading of the text, whatever its case or comments.
        if (tipoIstruzione_ == isc_info_sql_stmt_start_trans || tipoIstruzione_ == isc_info_sql_stmt_commit ||
            tipoIstruzione_ == isc_info_sql_stmt_rollback ||
            (tipoIstruzione_ != isc_info_sql_stmt_ddl && transazioneAutonoma(testo))) {
            stmt_.reset();
            fallito(IBError(QStringLiteral("Istruzione rifiutata: una transazione non si apre né si chiude con un "
                                           "testo SQL (COMMIT, ROLLBACK, SET TRANSACTION, una transazione autonoma)"),
                            -901, {}));
        }
        outMeta_.reset(stmt_->getOutputMetadata(&st));
        inMetaOrig_.reset(stmt_->getInputMetadata(&st));
        leggiColonne();
        leggiParametri();
        sqlPreparato_ = SQL;
        paramCheckPreparato_ = ParamCheck;
    } catch (const FbException &e) {
        IBError err = erroreDa(e);
        outMeta_.reset();
        inMetaOrig_.reset();
        stmt_.reset();
        fallito(err);
    }
}

void IBQuery::leggiParametri()
{
    Stato st;
    infoParam_.clear();
    formaMessaggio_.clear();
    inMeta_.reset();
    const unsigned n = inMetaOrig_->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        InfoParametro p;
        p.tipo = inMetaOrig_->getType(&st, i) & ~1u;
        p.lunghezza = inMetaOrig_->getLength(&st, i);
        p.charset = inMetaOrig_->getCharSet(&st, i);
        p.scala = inMetaOrig_->getScale(&st, i);
        infoParam_.push_back(p);
    }
}

namespace {

bool eIntero(unsigned tipo) { return tipo == SQL_SHORT || tipo == SQL_LONG || tipo == SQL_INT64; }

// The engine counts days from 17 November 1858 and times in tenths of a
// millisecond: plain arithmetic, no call per value.
constexpr qint64 GIORNO_ZERO_GIULIANO = 2400001;
ISC_DATE dataMotore(const QDate &d) { return ISC_DATE(d.toJulianDay() - GIORNO_ZERO_GIULIANO); }
ISC_TIME oraMotore(const QTime &t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }
QDate dataQt(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + GIORNO_ZERO_GIULIANO); }
QTime oraQt(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }
bool eTesto(unsigned tipo) { return tipo == SQL_VARYING || tipo == SQL_TEXT; }

constexpr double potenze10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

double potenza10(int esponente) { return esponente <= 18 ? potenze10[esponente] : std::pow(10.0, esponente); }

// Bytes per character of a text parameter's character set, as its length counts them.
unsigned bytePerCarattere(unsigned charset)
{
    switch (charset) {
    case CS_UTF8: return 4;
    case CS_UNICODE_FSS: return 3;
    default: return 1;
    }
}

qsizetype caratteriUtf8(const char *p, qsizetype n)
{
    qsizetype c = 0;
    for (qsizetype i = 0; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            ++c;
    return c;
}

[[noreturn]] void troppoLungo(const QString &campo, qsizetype quanto, qsizetype massimo, bool byte)
{
    const QString testo = byte ? QStringLiteral("Il testo del campo %1 è troppo lungo: %2 byte, al massimo %3.")
                               : QStringLiteral("Il testo del campo %1 è troppo lungo: %2 caratteri, al massimo %3.");
    throw IBError(testo.arg(campo).arg(quanto).arg(massimo), -303, {isc_arith_except, isc_string_truncation});
}

// A text longer than its target is refused here, before the statement leaves:
// the engine would answer an English "string right truncation", and a VARCHAR
// parameter cannot carry more than MAX_VARCHAR bytes anyway. Trailing blanks
// beyond the length are let through, as the engine drops them.
void verificaLunghezza(const QString &campo, const QByteArray &t, bool binario, unsigned tipoOrig, unsigned lunghezza,
                       unsigned charset)
{
    qsizetype fine = t.size();
    if (!binario)
        while (fine > 0 && t[fine - 1] == ' ')
            --fine;
    if (eTesto(tipoOrig)) {
        const unsigned bpc = binario ? 1 : bytePerCarattere(charset);
        const qsizetype massimo = lunghezza / bpc;
        const qsizetype usati = bpc == 1 ? fine : caratteriUtf8(t.constData(), fine);
        if (usati > massimo)
            troppoLungo(campo, bpc == 1 ? t.size() : caratteriUtf8(t.constData(), t.size()), massimo, binario);
    } else if (fine > qsizetype(MAX_VARCHAR)) {
        troppoLungo(campo, t.size(), MAX_VARCHAR, true);
    }
}

} // namespace

IMessageMetadata *IBQuery::bindParametri()
{
    const size_t n = infoParam_.size();
    if (n == 0)
        return inMetaOrig_.get();
    formaNuova_.resize(n);
    pronti_.resize(n);
    // The form each parameter travels in: the statement's own unless the value asks otherwise.
    for (size_t i = 0; i < n; ++i)
        formaParametro(i);
    if (!inMeta_ || formaNuova_ != formaMessaggio_) {
        // the first execution, or a value of another type: build the message again
        costruisciMessaggio();
    }
    for (size_t i = 0; i < n; ++i)
        scriviParametro(i);
    return inMeta_.get();
}

// The form of parameter i and what it sends, in formaNuova_ and pronti_.
void IBQuery::formaParametro(size_t i)
{
    const QMetaType tipoImporto = QMetaType::fromType<Importo>();
    const InfoParametro &info = infoParam_[i];
    FormaParametro &f = formaNuova_[i];
    f = {info.tipo, info.lunghezza, info.charset, info.scala};
    const QString nome = i < nomiParam_.size() ? nomiParam_[i] : QString();
    auto it = valoriParam_.find(nome);
    if (it == valoriParam_.end())
        throw IBError(QStringLiteral("Parametro %1 non assegnato").arg(nome), -804, {});
    const QVariant &v = it->second;
    ValoreParametro &p = pronti_[i];
    p.valore = &v;
    p.testo.clear();
    const unsigned tipoOrig = info.tipo;
    if (v.isNull())
        return; // the statement's type; NULL sets the flag
    if (tipoOrig == SQL_BLOB) {
        // written apart, whole
        p.testo = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : utf8(v.toString());
        return;
    }
    const int scalaOrig = info.scala;
    auto campo = [&] { return nome.isEmpty() ? QString::number(i + 1) : nome; };
    auto interoScalato = [&](int scala) { f = {SQL_INT64, 8, 0, scala}; };
    // A whole number, a date or a key's text its column cannot take is
    // refused here, naming the column: the engine's refusal names none.
    auto fuori = [&] {
        return IBError(QStringLiteral("Il valore del campo %1 è fuori dall'intervallo consentito.").arg(campo()), -303,
                       {isc_arith_except, isc_numeric_out_of_range});
    };
    auto verificaIntero = [&](qint64 x) {
        const qint64 massimo = scalaOrig != 0          ? 0
                               : tipoOrig == SQL_SHORT ? 32767
                               : tipoOrig == SQL_LONG  ? 2147483647
                                                       : 0;
        if (massimo && (x > massimo || x < -massimo - 1))
            throw fuori();
    };
    auto verificaData = [&](const QDate &d) {
        if (d.isValid() && (d.year() < 1 || d.year() > 9999))
            throw IBError(QStringLiteral("La data del campo %1 è fuori dall'intervallo consentito (anni da 1 a 9999).")
                              .arg(campo()),
                          -833, {isc_date_range_exceeded});
    };
    auto doppio = [&] { f = {SQL_DOUBLE, 8, 0, 0}; };
    auto testo = [&](QByteArray t, bool binario) {
        verificaLunghezza(campo(), t, binario, tipoOrig, info.lunghezza, info.charset);
        // a text that fits its column travels at the column's length: the message keeps its form
        const unsigned lunghezza = eTesto(tipoOrig) && unsigned(t.size()) <= info.lunghezza
                                       ? std::max(1u, info.lunghezza)
                                       : std::max<unsigned>(1, unsigned(t.size()));
        f = {SQL_VARYING, lunghezza, binario ? CS_OCTETS : CS_UTF8, 0};
        p.testo = std::move(t);
    };
    if (v.metaType() == tipoImporto) {
        const Importo imp = v.value<Importo>();
        if (eIntero(tipoOrig)) {
            try {
                p.intero = imp.Scalato(scalaOrig);
            } catch (const std::overflow_error &) {
                throw IBError(QStringLiteral("Il valore del campo %1 è fuori dall'intervallo consentito.").arg(campo()),
                              -303, {isc_arith_except, isc_numeric_out_of_range});
            }
            interoScalato(scalaOrig);
        } else if (tipoOrig == SQL_DOUBLE || tipoOrig == SQL_FLOAT || tipoOrig == SQL_D_FLOAT) {
            p.doppio = imp.ToDouble(); // curavel-importi: consenti (the column itself is a double)
            doppio();
        } else {
            testo(utf8(imp.NumeroSQL()), false);
        }
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        p.intero = v.toLongLong();
        verificaIntero(p.intero);
        interoScalato(0);
        break;
    case QMetaType::Bool:
        if (tipoOrig == SQL_BOOLEAN)
            f = {SQL_BOOLEAN, 1, 0, 0};
        else {
            p.intero = v.toBool() ? 1 : 0;
            interoScalato(0);
        }
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        p.doppio = v.toDouble();
        if (eIntero(tipoOrig) && scalaOrig < 0) {
            // NUMERIC/DECIMAL: the nearest value with the column's decimals
            const double x = p.doppio * potenza10(-scalaOrig);
            if (!std::isfinite(x) || std::fabs(x) >= 9223372036854775808.0)
                throw IBError(QStringLiteral("Il valore del campo %1 è fuori dall'intervallo consentito.").arg(campo()),
                              -303, {isc_arith_except, isc_numeric_out_of_range});
            p.intero = Importo::ArrotondaScalato(x);
            interoScalato(scalaOrig);
        } else {
            doppio();
        }
        break;
    case QMetaType::QDate:
        verificaData(v.toDate());
        f = {SQL_TYPE_DATE, sizeof(ISC_DATE), 0, 0};
        break;
    case QMetaType::QTime: f = {SQL_TYPE_TIME, sizeof(ISC_TIME), 0, 0}; break;
    case QMetaType::QDateTime:
        verificaData(v.toDateTime().date());
        f = {SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), 0, 0};
        break;
    case QMetaType::QByteArray: testo(v.toByteArray(), true); break;
    default: {
        const QString t = v.toString();
        if (eIntero(tipoOrig) && scalaOrig == 0) {
            // a whole number's text: the engine converts it, and would refuse it without a name
            const QString cifre = t.trimmed();
            if (cifre.isEmpty())
                throw IBError(QStringLiteral("Il valore del campo %1 è vuoto: serve un numero intero.").arg(campo()),
                              -413, {isc_convert_error});
            bool ok = false;
            const qint64 x = cifre.toLongLong(&ok);
            if (ok)
                verificaIntero(x);
            const qsizetype segno = cifre[0] == '-' || cifre[0] == '+' ? 1 : 0;
            if (!ok && cifre.size() > segno &&
                std::all_of(cifre.begin() + segno, cifre.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
                throw fuori(); // digits only, beyond 64 bits
        }
        testo(utf8(t), false);
        break;
    }
    }
}

// The input message for the forms in formaNuova_, its offsets and its buffer.
void IBQuery::costruisciMessaggio()
{
    ThrowStatusWrapper *st = statoRiusato();
    const size_t n = infoParam_.size();
    RifFirebird<IMetadataBuilder> b(inMetaOrig_->getBuilder(st));
    for (unsigned i = 0; i < n; ++i) {
        const FormaParametro &f = formaNuova_[i];
        const InfoParametro &info = infoParam_[i];
        if (f == FormaParametro{info.tipo, info.lunghezza, info.charset, info.scala})
            continue;
        b->setType(st, i, f.tipo | 1);
        b->setLength(st, i, f.lunghezza);
        b->setScale(st, i, f.scala);
        if (f.tipo == SQL_VARYING)
            b->setCharSet(st, i, f.charset);
    }
    inMeta_.reset(b->getMetadata(st));
    formaMessaggio_ = formaNuova_;
    offsetIn_.resize(n);
    offsetNullIn_.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        offsetIn_[i] = inMeta_->getOffset(st, i);
        offsetNullIn_[i] = inMeta_->getNullOffset(st, i);
    }
    bufferIngresso_.assign(inMeta_->getMessageLength(st), 0);
}

// Parameter i into the input message's buffer; a BLOB is made on the server here.
void IBQuery::scriviParametro(size_t i)
{
    ThrowStatusWrapper *st = statoRiusato();
    unsigned char *buf = bufferIngresso_.data();
    unsigned char *p = buf + offsetIn_[i];
    short nullo = 0;
    const ValoreParametro &pronto = pronti_[i];
    const QVariant &v = *pronto.valore;
    if (v.isNull())
        nullo = -1;
    std::memcpy(buf + offsetNullIn_[i], &nullo, sizeof nullo);
    if (nullo)
        return;
    switch (formaMessaggio_[i].tipo) {
    case SQL_INT64: std::memcpy(p, &pronto.intero, 8); break;
    case SQL_BOOLEAN: *p = v.toBool() ? 1 : 0; break;
    case SQL_DOUBLE: std::memcpy(p, &pronto.doppio, 8); break;
    case SQL_TYPE_DATE: {
        QDate d = v.toDate();
        ISC_DATE x = dataMotore(d);
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TYPE_TIME: {
        QTime t = v.toTime();
        ISC_TIME x = oraMotore(t);
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TIMESTAMP: {
        QDateTime dt = v.toDateTime();
        ISC_TIMESTAMP x;
        x.timestamp_date = dataMotore(dt.date());
        x.timestamp_time = oraMotore(dt.time());
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_VARYING: {
        const QByteArray &t = pronto.testo;
        const unsigned short len = static_cast<unsigned short>(t.size()); // at most MAX_VARCHAR: checked above
        std::memcpy(p, &len, 2);
        std::memcpy(p + 2, t.constData(), len);
        break;
    }
    case SQL_BLOB: {
        const QByteArray &dati = pronto.testo;
        ISC_QUAD id;
        RifFirebird<IBlob> blob(db_->Attachment()->createBlob(st, tr_->Handle(), &id, 0, nullptr));
        for (qsizetype off = 0; off < dati.size(); off += 32000) {
            const unsigned pezzo = unsigned(std::min<qsizetype>(32000, dati.size() - off));
            blob->putSegment(st, pezzo, dati.constData() + off);
        }
        blob->close(st);
        blob.consumato();
        std::memcpy(p, &id, sizeof id);
        break;
    }
    default: throw IBError(QStringLiteral("Tipo di parametro non gestito"), -804, {});
    }
}

void IBQuery::leggiColonne()
{
    Stato st;
    colonne_.clear();
    variabili_.clear();
    const unsigned n = outMeta_->getCount(&st);
    fisso_ = n; // the null flags
    for (unsigned i = 0; i < n; ++i) {
        Colonna c;
        c.nome = QString::fromUtf8(outMeta_->getAlias(&st, i));
        if (c.nome.isEmpty())
            c.nome = QString::fromUtf8(outMeta_->getField(&st, i));
        c.relazione = QString::fromUtf8(outMeta_->getRelation(&st, i));
        c.tipo = int(outMeta_->getType(&st, i) & ~1u);
        c.sottotipo = outMeta_->getSubType(&st, i);
        c.scala = outMeta_->getScale(&st, i);
        c.lunghezza = int(outMeta_->getLength(&st, i));
        c.charset = int(outMeta_->getCharSet(&st, i));
        c.offset = outMeta_->getOffset(&st, i);
        c.offsetNull = outMeta_->getNullOffset(&st, i);
        c.posto = fisso_;
        if (eTesto(unsigned(c.tipo))) {
            variabili_.push_back(i);
            fisso_ += 2 * sizeof(unsigned); // start and length
        } else if (c.tipo == SQL_BLOB) {
            fisso_ += sizeof(unsigned); // index in blob_
        } else {
            fisso_ += unsigned(c.lunghezza);
        }
        colonne_.push_back(c);
    }
    bufferUscita_.assign(outMeta_->getMessageLength(&st), 0);
}

namespace {

qint64 interoGrezzo(int tipo, const unsigned char *p)
{
    switch (tipo) {
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: {
        qint64 v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

// A fixed-size value as the engine wrote it.
QVariant decodificaFisso(const IBQuery::Colonna &c, const unsigned char *p)
{
    // NUMERIC/DECIMAL up to four decimals: the exact amount, so that grids,
    // answers and exports show and sum it without a double's drift. A finer
    // scale is no amount of ours (no column has one): the nearest double, and
    // AsImporto refuses what would lose digits.
    auto scalato = [&](qint64 v) -> QVariant {
        if (c.scala < 0 && c.scala >= -Importo::Decimali) {
            try {
                return QVariant::fromValue(Importo::DaScalato(v, c.scala));
            } catch (const std::overflow_error &) {
                throw IBError(
                    QStringLiteral("Il valore del campo %1 è fuori dall'intervallo di un importo").arg(c.nome), 0, {});
            }
        }
        if (c.scala < 0)
            return double(v) / potenza10(-c.scala); // curavel-importi: consenti (finer than an amount)
        return v;
    };
    switch (c.tipo) {
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, p, 2);
        return c.scala < 0 ? scalato(v) : QVariant(int(v));
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, p, 4);
        return c.scala < 0 ? scalato(v) : QVariant(int(v));
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, p, 8);
        return scalato(v);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, 4);
        return double(v);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case SQL_BOOLEAN: return bool(*p);
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return dataQt(d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        return oraQt(t);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        return QDateTime(dataQt(ts.timestamp_date), oraQt(ts.timestamp_time));
    }
    default: return QVariant();
    }
}

QVariant leggiBlob(const IBQuery::Colonna &c, const unsigned char *p, IAttachment *att, ITransaction *tra)
{
    ISC_QUAD id;
    std::memcpy(&id, p, sizeof id);
    Stato st;
    RifFirebird<IBlob> blob(att->openBlob(&st, tra, &id, 0, nullptr));
    QByteArray dati;
    char pezzo[32768];
    for (;;) {
        unsigned letti = 0;
        int r = blob->getSegment(&st, sizeof pezzo, pezzo, &letti);
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
            dati.append(pezzo, letti);
        else
            break;
    }
    blob->close(&st);
    blob.consumato();
    if (c.sottotipo == 1)
        return QString::fromUtf8(dati);
    return dati;
}

} // namespace

unsigned char *IBQuery::spazioRiga(size_t dim)
{
    // blocks double up to a megabyte: a few for a day's rows, no move for a long list
    if (blocchi_.empty() || liberoBlocco_ + dim > dimBlocco_) {
        dimBlocco_ =
            std::max(dim, blocchi_.empty() ? size_t(16384) : std::min<size_t>(dimBlocco_ * 2, size_t(1) << 20));
        blocchi_.push_back(std::make_unique_for_overwrite<unsigned char[]>(dimBlocco_));
        liberoBlocco_ = 0;
    }
    return blocchi_.back().get() + liberoBlocco_;
}

void IBQuery::soloLUltima()
{
    if (SoloAvanti && nRighe_ > 0) {
        // the new row takes the place of the last, in the one block kept
        righe_.clear();
        if (blocchi_.size() > 1)
            blocchi_.erase(blocchi_.begin(), blocchi_.end() - 1);
        liberoBlocco_ = 0;
        blob_.clear();
    }
}

void IBQuery::aggiungiRiga()
{
    const unsigned char *buf = bufferUscita_.data();
    soloLUltima();
    auto nullo = [&](const Colonna &c) {
        short n;
        std::memcpy(&n, buf + c.offsetNull, sizeof n);
        return n != 0;
    };
    size_t dim = fisso_;
    for (unsigned k : variabili_) {
        const Colonna &c = colonne_[k];
        if (nullo(c))
            continue;
        if (c.tipo == SQL_VARYING) {
            unsigned short len;
            std::memcpy(&len, buf + c.offset, 2);
            dim += len;
        } else {
            dim += unsigned(c.lunghezza);
        }
    }
    unsigned char *r = spazioRiga(dim);
    unsigned fine = fisso_;
    for (size_t i = 0; i < colonne_.size(); ++i) {
        const Colonna &c = colonne_[i];
        r[i] = nullo(c) ? 1 : 0;
        if (r[i])
            continue;
        const unsigned char *p = buf + c.offset;
        unsigned char *dove = r + c.posto;
        if (eTesto(unsigned(c.tipo))) {
            unsigned len;
            if (c.tipo == SQL_VARYING) {
                unsigned short l;
                std::memcpy(&l, p, 2);
                len = l;
                p += 2;
            } else {
                // CHAR: its blanks are dropped when read, binary bytes kept whole
                len = unsigned(c.lunghezza);
                if (c.charset != int(CS_OCTETS))
                    while (len > 0 && p[len - 1] == ' ')
                        --len;
            }
            std::memcpy(dove, &fine, sizeof fine);
            std::memcpy(dove + sizeof fine, &len, sizeof len);
            std::memcpy(r + fine, p, len);
            fine += len;
        } else if (c.tipo == SQL_BLOB) {
            blob_.push_back(leggiBlob(c, p, db_->Attachment(), tr_->Handle()));
            const unsigned indice = unsigned(blob_.size() - 1);
            std::memcpy(dove, &indice, sizeof indice);
        } else {
            std::memcpy(dove, p, size_t(c.lunghezza));
        }
    }
    liberoBlocco_ += fine;
    righe_.push_back(r);
    ++nRighe_;
}

namespace {

// A text's bytes in a kept row: where they start and how many, at the column's place.
QByteArrayView testoTenuto(const unsigned char *r, const IBQuery::Colonna &c)
{
    unsigned inizio, len;
    std::memcpy(&inizio, r + c.posto, sizeof inizio);
    std::memcpy(&len, r + c.posto + sizeof inizio, sizeof len);
    return QByteArrayView(reinterpret_cast<const char *>(r + inizio), qsizetype(len));
}

} // namespace

QVariant IBQuery::valore(int riga, int colonna) const
{
    const unsigned char *r = righe_[posto(riga)];
    if (r[colonna])
        return QVariant();
    const Colonna &c = colonne_[size_t(colonna)];
    const unsigned char *p = r + c.posto;
    if (eTesto(unsigned(c.tipo))) {
        const QByteArrayView t = testoTenuto(r, c);
        if (c.charset == int(CS_OCTETS))
            return t.toByteArray();
        return QString::fromUtf8(t);
    }
    if (c.tipo == SQL_BLOB) {
        unsigned indice;
        std::memcpy(&indice, p, sizeof indice);
        return blob_[indice];
    }
    return decodificaFisso(c, p);
}

void IBQuery::svuotaRighe()
{
    righe_.clear();
    blocchi_.clear();
    liberoBlocco_ = dimBlocco_ = 0;
    blob_.clear();
    nRighe_ = 0;
    correnti_.clear();
    fatti_.clear();
    rigaCorrenti_ = -1;
}

std::optional<QByteArrayView> IBQuery::TestoCorrente(int i) const
{
    if (pos_ < 0 || pos_ >= nRighe_ || i < 0 || i >= int(colonne_.size()))
        return std::nullopt;
    const Colonna &c = colonne_[size_t(i)];
    const unsigned char *r = righe_[posto(pos_)];
    if (!eTesto(unsigned(c.tipo)) || c.charset == int(CS_OCTETS) || r[i])
        return std::nullopt;
    return testoTenuto(r, c);
}

std::optional<qint64> IBQuery::scalatoCorrente(int i) const
{
    if (pos_ < 0 || pos_ >= nRighe_ || i < 0 || i >= int(colonne_.size()))
        return std::nullopt;
    const Colonna &c = colonne_[size_t(i)];
    const unsigned char *r = righe_[posto(pos_)];
    if (!eIntero(unsigned(c.tipo)) || c.scala >= 0 || r[i])
        return std::nullopt;
    return interoGrezzo(c.tipo, r + c.posto);
}

void IBQuery::Open() { apri(false, 0); }

void IBQuery::OpenInAttesa(int righe) { apri(true, righe); }

void IBQuery::apri(bool inAttesa, int righe)
{
    Close();
    // the chains belong to this opening, taken whatever becomes of it
    FnSeguito seguito = std::exchange(Seguito, {});
    FnSeguito seguitoPrecedenti = std::exchange(SeguitoPrecedenti, {});
    senzaTransazione();
    preparaSeServe();
    seguito_ = std::move(seguito);
    tr_->Assicura();
    try {
        IMessageMetadata *inMeta = bindParametri();
        unsigned char *in = infoParam_.empty() ? nullptr : bufferIngresso_.data();
        const bool selezione =
            tipoIstruzione_ == isc_info_sql_stmt_select || tipoIstruzione_ == isc_info_sql_stmt_select_for_upd;
        // the engine's calls only: in a worker when waited on
        auto esegui = [&] {
            ThrowStatusWrapper *st = statoRiusato();
            if (selezione) {
                cursore_.reset(stmt_->openCursor(st, tr_->Handle(), inMeta, in, outMeta_.get(), 0));
            } else {
                // EXECUTE PROCEDURE or a statement with RETURNING: one row at most
                stmt_->execute(st, tr_->Handle(), inMeta, in, outMeta_.get(), bufferUscita_.data());
            }
            svuotaRighe();
            if (!cursore_ && !colonne_.empty())
                aggiungiRiga();
            // waited on, the first row too: an aggregate or a sort does its work there
            while (nRighe_ < (inAttesa ? std::max(righe, 1) : 0) && prelevaRiga()) {
            }
        };
        if (inAttesa)
            db_->Attendi(esegui);
        else
            esegui();
        aperta_ = true;
        pos_ = -1;
        // taken by this opening: a later one on other lines (a window
        // reopening the list itself) reads no rows before of a statement
        // that is not its own
        precedentiFiniti_ = SQLPrecedenti.isEmpty();
        if (!precedentiFiniti_) {
            if (!precedenti_)
                precedenti_ = std::make_unique<IBQuery>(nullptr, db_, tr_);
            precedenti_->SQL = SQLPrecedenti;
            precedenti_->Seguito = std::move(seguitoPrecedenti);
            SQLPrecedenti.clear();
        }
    } catch (const FbException &e) {
        Close();
        fallito(erroreDa(e));
    } catch (const IBError &e) {
        Close();
        fallito(e);
    }
    First();
}

unsigned char *IBQuery::copiaRiga(const IBQuery &da)
{
    const unsigned char *r = da.righe_[da.posto(da.pos_)];
    // the fixed part, then the texts' bytes, each after the one before
    size_t dim = fisso_;
    for (unsigned k : variabili_) {
        if (r[k])
            continue;
        unsigned inizio, len;
        std::memcpy(&inizio, r + colonne_[k].posto, sizeof inizio);
        std::memcpy(&len, r + colonne_[k].posto + sizeof inizio, sizeof len);
        dim = std::max(dim, size_t(inizio) + len);
    }
    unsigned char *copia = spazioRiga(dim);
    std::memcpy(copia, r, dim);
    liberoBlocco_ += dim;
    for (size_t i = 0; i < colonne_.size(); ++i) {
        if (colonne_[i].tipo != SQL_BLOB || copia[i])
            continue;
        unsigned indice;
        std::memcpy(&indice, copia + colonne_[i].posto, sizeof indice);
        blob_.push_back(da.blob_[indice]);
        indice = unsigned(blob_.size() - 1);
        std::memcpy(copia + colonne_[i].posto, &indice, sizeof indice);
    }
    return copia;
}

bool IBQuery::stessaForma(const IBQuery &altra) const
{
    // the rows are copied as they lie: the two statements must lay them out alike
    bool stesse = altra.fisso_ == fisso_ && altra.colonne_.size() == colonne_.size();
    for (size_t i = 0; stesse && i < colonne_.size(); ++i) {
        const Colonna &a = colonne_[i], &b = altra.colonne_[i];
        stesse = a.tipo == b.tipo && a.scala == b.scala && a.lunghezza == b.lunghezza && a.posto == b.posto &&
                 a.charset == b.charset && a.sottotipo == b.sottotipo;
    }
    return stesse;
}

bool IBQuery::prelevaDalSeguito()
{
    for (;;) {
        if (seguente_ && seguente_->Active()) {
            if (!seguente_->Eof()) {
                soloLUltima();
                righe_.push_back(copiaRiga(*seguente_));
                ++nRighe_;
                seguente_->Next();
                return true;
            }
            seguente_->Close();
        }
        std::optional<Tratto> tratto = seguito_();
        if (!tratto) {
            seguito_ = nullptr;
            return false;
        }
        if (!seguente_)
            seguente_ = std::make_unique<IBQuery>(nullptr, db_, tr_);
        seguente_->SetTransaction(tr_);
        seguente_->ParamCheck = ParamCheck;
        seguente_->SoloAvanti = true;
        seguente_->CartellaErrore = CartellaErrore;
        seguente_->SQL = tratto->sql;
        seguente_->ClearParams();
        const QStringList nomi = seguente_->NomiParametri();
        for (const auto &[nome, valore] : valoriParam_)
            if (nomi.contains(nome, Qt::CaseInsensitive))
                seguente_->SetParam(nome, valore);
        for (const auto &[nome, valore] : tratto->parametri)
            seguente_->SetParam(nome, valore);
        try {
            seguente_->Open();
        } catch (...) {
            seguito_ = nullptr;
            throw;
        }
        if (!stessaForma(*seguente_)) {
            seguente_->Close();
            seguito_ = nullptr;
            throw IBError(QStringLiteral("Le righe seguenti non hanno le colonne della lista"), 0, {});
        }
    }
}

int IBQuery::PreparaPrecedenti(int righe)
{
    if (!precedentiFiniti_ && !precedenti_->Active()) {
        precedenti_->SetTransaction(tr_);
        precedenti_->ParamCheck = ParamCheck;
        precedenti_->SoloAvanti = true;
        precedenti_->CartellaErrore = CartellaErrore;
        precedenti_->ClearParams();
        const QStringList nomi = precedenti_->NomiParametri();
        for (const auto &[nome, valore] : valoriParam_)
            if (nomi.contains(nome, Qt::CaseInsensitive))
                precedenti_->SetParam(nome, valore);
        precedenti_->Open();
        if (!stessaForma(*precedenti_)) {
            precedenti_->Close();
            precedentiFiniti_ = true;
            throw IBError(QStringLiteral("Le righe precedenti non hanno le colonne della lista"), 0, {});
        }
    }
    while (!precedentiFiniti_ && int(inAttesa_.size()) < righe) {
        if (precedenti_->Eof()) {
            precedenti_->Close();
            precedentiFiniti_ = true;
            break;
        }
        inAttesa_.push_back(copiaRiga(*precedenti_));
        precedenti_->Next();
    }
    return int(inAttesa_.size());
}

void IBQuery::InserisciPrecedenti()
{
    const int n = int(inAttesa_.size());
    if (n == 0)
        return;
    righe_.insert(righe_.begin(), inAttesa_.rbegin(), inAttesa_.rend());
    inAttesa_.clear();
    nRighe_ += n;
    if (pos_ >= 0)
        pos_ += n;
    if (rigaCorrenti_ >= 0)
        rigaCorrenti_ += n;
}

bool IBQuery::SostituisciRiga(int riga, const IBQuery &da)
{
    if (SoloAvanti || riga < 0 || riga >= nRighe_ || da.pos_ < 0 || da.pos_ >= da.nRighe_ || !stessaForma(da))
        return false;
    // the old bytes stay in their block until the rows go
    righe_[size_t(riga)] = copiaRiga(da);
    if (rigaCorrenti_ == riga)
        rigaCorrenti_ = -1;
    return true;
}

void IBQuery::PrelevaTuttoInAttesa()
{
    if (FetchedAll())
        return;
    db_->Attendi([this] {
        while (prelevaRiga()) {
        }
    });
}

bool IBQuery::prelevaRiga()
{
    if (cursore_) {
        try {
            ThrowStatusWrapper *st = statoRiusato();
            if (cursore_->fetchNext(st, bufferUscita_.data()) == IStatus::RESULT_OK) {
                aggiungiRiga();
                return true;
            }
            cursore_->close(st);
            cursore_.consumato();
        } catch (const FbException &e) {
            IBError err = erroreDa(e);
            cursore_.reset();
            seguito_ = nullptr;
            throw seDanneggiato(err, db_);
        }
    }
    return seguito_ && prelevaDalSeguito();
}

void IBQuery::ExecSQL()
{
    Close();
    senzaTransazione();
    preparaSeServe();
    tr_->Assicura();
    righeToccate_ = 0;
    righeDaChiedere_ = false;
    erroreRighe_.reset();
    try {
        ThrowStatusWrapper *st = statoRiusato();
        IMessageMetadata *inMeta = bindParametri();
        stmt_->execute(st, tr_->Handle(), inMeta, infoParam_.empty() ? nullptr : bufferIngresso_.data(), outMeta_.get(),
                       bufferUscita_.empty() ? nullptr : bufferUscita_.data());
        righeDaChiedere_ = true;
        if (tr_->DopoScrittura)
            tr_->DopoScrittura();
    } catch (const FbException &e) {
        IBError err = erroreDa(e);
        // DDL invalidates nothing here, but a failed statement may be stale: prepare again next time
        rilascia();
        fallito(err);
    } catch (const IBError &e) {
        fallito(e);
    }
    // DDL changes metadata: a prepared DDL statement is not worth keeping
    if (tipoIstruzione_ == isc_info_sql_stmt_ddl)
        rilascia();
}

// A statement whose transaction ended and went is refused, never run on it.
void IBQuery::senzaTransazione() const
{
    if (!tr_)
        throw IBError(QStringLiteral("Istruzione senza transazione: la sua transazione è terminata"), -901, {});
}

void IBQuery::Close()
{
    // kept, closed: a transaction ending closes its queries from a list that holds it too
    if (precedenti_)
        precedenti_->Close();
    if (seguente_)
        seguente_->Close();
    seguito_ = nullptr;
    inAttesa_.clear();
    precedentiFiniti_ = true;
    if (cursore_) {
        try {
            cursore_->close(statoRiusato());
            cursore_.consumato();
        } catch (const FbException &) {
            // only read: a cursor that cannot close goes with its transaction
            cursore_.reset();
        }
    }
    aperta_ = false;
    svuotaRighe();
    pos_ = -1;
    eof_ = bof_ = true;
}

bool IBQuery::IsEmpty() const { return nRighe_ == 0 && FetchedAll(); }

void IBQuery::First()
{
    if (nRighe_ == 0)
        prelevaRiga();
    pos_ = nRighe_ == 0 ? -1 : 0;
    bof_ = true;
    eof_ = nRighe_ == 0;
}

void IBQuery::Next()
{
    bof_ = false;
    if (pos_ + 1 < nRighe_ || prelevaRiga()) {
        ++pos_;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void IBQuery::Prior()
{
    eof_ = false;
    if (pos_ > 0 && !SoloAvanti) {
        --pos_;
        bof_ = false;
    } else {
        bof_ = true;
    }
}

void IBQuery::Last()
{
    while (prelevaRiga()) {
    }
    pos_ = nRighe_ - 1;
    eof_ = true;
    bof_ = nRighe_ == 0;
}

bool IBQuery::MoveTo(int riga)
{
    while (riga >= nRighe_ && prelevaRiga()) {
    }
    if (riga < 0 || riga >= nRighe_ || (SoloAvanti && riga != nRighe_ - 1))
        return false;
    pos_ = riga;
    bof_ = eof_ = false;
    return true;
}

int IBQuery::RecordCount()
{
    while (prelevaRiga()) {
    }
    return nRighe_;
}

int IBQuery::IndiceCampo(const QString &nome) const
{
    // names of another length never match (the comparison folds each unit
    // alone): a frame's look-ups of a score of columns at each move skip them
    for (size_t i = 0; i < colonne_.size(); ++i)
        if (colonne_[i].nome.size() == nome.size() && colonne_[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QStringList IBQuery::NomiCampi() const
{
    QStringList l;
    for (auto &c : colonne_)
        l << c.nome;
    return l;
}

IBField IBQuery::FieldByName(const QString &nome) const
{
    const int i = IndiceCampo(nome);
    if (i < 0)
        throw IBError(QStringLiteral("Campo '%1' non trovato").arg(nome), 0, {});
    return IBField(this, i);
}

const QVariant &IBQuery::valoreCorrente(int i) const
{
    static const QVariant nullo;
    if (pos_ < 0 || pos_ >= nRighe_ || i < 0 || i >= int(colonne_.size()))
        return nullo;
    // each value of the row made once, when first asked for
    if (rigaCorrenti_ != pos_) {
        correnti_.resize(colonne_.size());
        fatti_.assign(colonne_.size(), false);
        rigaCorrenti_ = pos_;
    }
    if (!fatti_[size_t(i)]) {
        correnti_[size_t(i)] = valore(pos_, i);
        fatti_[size_t(i)] = true;
    }
    return correnti_[size_t(i)];
}

QVariant IBQuery::ValoreRiga(int riga, int colonna)
{
    while (riga >= nRighe_ && prelevaRiga()) {
    }
    if (riga < 0 || riga >= nRighe_ || colonna < 0 || colonna >= int(colonne_.size()))
        return {};
    return valore(riga, colonna);
}

namespace {

// A value compared with an amount, as an amount; none unless one of the two is one.
std::optional<Importo> importoConfrontabile(const QVariant &v, const QVariant &altro)
{
    const QMetaType tipoImporto = QMetaType::fromType<Importo>();
    if (v.metaType() != tipoImporto && altro.metaType() != tipoImporto)
        return std::nullopt;
    return Importo::DaValore(v);
}

} // namespace

bool IBQuery::Locate(const QStringList &campi, const QVariantList &valori, bool caseInsensitive, bool parziale)
{
    std::vector<int> idx;
    for (const QString &c : campi) {
        int i = IndiceCampo(c);
        if (i < 0)
            throw IBError(QStringLiteral("Campo '%1' non trovato").arg(c), 0, {});
        idx.push_back(i);
    }
    auto combacia = [&](int r) {
        for (size_t k = 0; k < idx.size(); ++k) {
            const QVariant v = valore(r, idx[k]);
            const QVariant &w = k < size_t(valori.size()) ? valori[int(k)] : QVariant();
            if (v.isNull() || w.isNull()) {
                if (v.isNull() != w.isNull())
                    return false;
                continue;
            }
            if (v.typeId() == QMetaType::QString || w.typeId() == QMetaType::QString) {
                const QString a = v.toString(), b = w.toString();
                const auto cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if (parziale ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                    return false;
            } else if (const auto a = importoConfrontabile(v, w), b = importoConfrontabile(w, v); a && b) {
                if (*a != *b)
                    return false;
            } else if (v != w && !(v.canConvert<double>() && w.canConvert<double>() && v.toDouble() == w.toDouble())) {
                return false;
            }
        }
        return true;
    };
    for (int r = 0;; ++r) {
        if (r >= nRighe_ && !prelevaRiga())
            return false;
        if (combacia(r)) {
            pos_ = r;
            eof_ = bof_ = false;
            return true;
        }
    }
}

// ---------------------------------------------------------------- private reads

TransazionePropria *TransazioneLista(QObject *owner, IBDatabase *db)
{
    auto *lettura = new TransazionePropria(owner, db);
    lettura->Params = OpzioniTransazione{OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                                         OpzioneTransazione::Read, OpzioneTransazione::NoWait};
    return lettura;
}

LetturaIsolata::LetturaIsolata(IBDatabase *db, OpzioniTransazione opzioni)
    : tr_(nullptr, db), q_(nullptr, db, &tr_), eccezioni_(std::uncaught_exceptions())
{
    tr_.Params = std::move(opzioni);
    tr_.StartTransaction();
}

LetturaIsolata::~LetturaIsolata()
{
    q_.Close();
    try {
        if (std::uncaught_exceptions() > eccezioni_)
            tr_.Rollback();
        else
            tr_.Commit();
    } catch (const IBError &) {
        // the transaction's own end rolls back what is left
    }
}

IBQuery &LetturaIsolata::Apri(const QStringList &sql, const Parametri &parametri)
{
    q_.Close();
    q_.SQL = sql;
    for (const auto &[nome, valore] : parametri)
        q_.SetParam(nome, valore);
    q_.Open();
    return q_;
}

IBQuery &IBDatabase::queryRiusata(const QStringList &sql)
{
    auto &q = riusate_[sql.join(QLatin1Char('\n'))];
    if (!q) {
        q = std::make_unique<IBQuery>(nullptr, this);
        q->SetTransaction(nullptr);
        q->SQL = sql;
    }
    return *q;
}

LetturaRiusata::LetturaRiusata(IBDatabase *db, IBTransaction *tr, const QStringList &sql) : q_(db->queryRiusata(sql))
{
    q_.SetTransaction(tr);
}

LetturaRiusata::~LetturaRiusata()
{
    // a transaction may end before the database: the query keeps none between reads
    q_.SetTransaction(nullptr);
}

IBQuery &LetturaRiusata::Apri(const LetturaIsolata::Parametri &parametri)
{
    q_.Close();
    q_.ClearParams();
    for (const auto &[nome, valore] : parametri)
        q_.SetParam(nome, valore);
    q_.Open();
    return q_;
}

// ---------------------------------------------------------------- writes

GuardiaScrittura::GuardiaScrittura(IBTransaction *tr, Fine fine) : tr_(tr), fine_(fine), interna_(tr->guardie_ > 0)
{
    tr_->Assicura();
    ++tr_->guardie_;
}

GuardiaScrittura::~GuardiaScrittura()
{
    if (finita_)
        return;
    try {
        Annulla();
    } catch (const IBError &) {
        // the engine drops the work of a transaction that cannot end
    }
}

void GuardiaScrittura::finisci()
{
    if (!finita_ && --tr_->guardie_ == 0)
        tr_->condannata_ = false;
    finita_ = true;
}

void GuardiaScrittura::Conferma()
{
    if (tr_->condannata_) {
        Annulla();
        throw IBError(QStringLiteral("Scrittura annullata: una sua parte non è andata a buon fine, quindi nulla è "
                                     "stato salvato"),
                      0, {});
    }
    // the outer guard commits the whole
    if (!interna_) {
        if (fine_ == Fine::Trattenendo)
            tr_->commitRetaining();
        else
            tr_->commit();
    }
    finisci();
}

void GuardiaScrittura::Annulla()
{
    // the guards around this one lost what they wrote before it
    if (!finita_ && interna_)
        tr_->condannata_ = true;
    finisci();
    if (!tr_->InTransaction())
        return;
    if (fine_ == Fine::Trattenendo)
        tr_->rollbackRetaining();
    else
        tr_->rollback();
}

void RiavviaTransazione(TransazionePropria *tr)
{
    if (tr->InTransaction())
        tr->Rollback();
    tr->StartTransaction();
}

// ---------------------------------------------------------------- waits

void AttendiLavoro(const std::function<void()> &lavoro, const std::function<void()> &ferma)
{
    if (!QCoreApplication::instance()) {
        lavoro();
        return;
    }
    const CursoreOccupato occupato;
    std::exception_ptr errore;
    QEventLoop ciclo;
    std::mutex m;
    std::condition_variable fatto;
    bool finito = false;
    std::thread lavorante([&] {
        try {
            lavoro();
        } catch (...) {
            errore = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> l(m);
            finito = true;
        }
        fatto.notify_one();
        // the loop lives in the waiting thread: the quit reaches it as an event
        QMetaObject::invokeMethod(&ciclo, &QEventLoop::quit, Qt::QueuedConnection);
    });
    ciclo.exec();
    // The application quitting leaves every loop of this thread, this one
    // too, before the work ends, and no event comes any more: the work is
    // stopped from here, again until it ends (a stop may find it between
    // two calls of the engine).
    std::unique_lock<std::mutex> l(m);
    while (!finito) {
        if (ferma) {
            l.unlock();
            ferma();
            l.lock();
        }
        fatto.wait_for(l, std::chrono::milliseconds(50), [&] { return finito; });
    }
    l.unlock();
    lavorante.join();
    if (errore)
        std::rethrow_exception(errore);
}

// ---------------------------------------------------------------- scripts

void EseguiScriptSQL(IBDatabase &db, const QString &testo)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.ParamCheck = false;
    QString term = ";";
    QString corrente;
    const QStringList righe = testo.split('\n');
    auto esegui = [&](QString s) {
        s = s.trimmed();
        if (s.isEmpty())
            return;
        q.SQL = QStringList{s};
        q.ExecSQL();
        tr.Commit();
    };
    static const QRegularExpression setTerm(R"(^\s*SET\s+TERM\s+(\S+)\s+(\S+)\s*$)",
                                            QRegularExpression::CaseInsensitiveOption);
    bool inCommento = false;
    for (QString riga : righe) {
        riga.remove('\r');
        const QString t = riga.trimmed();
        if (inCommento) {
            if (t.contains("*/"))
                inCommento = false;
            continue;
        }
        if (corrente.trimmed().isEmpty()) {
            if (t.startsWith("--") || t.isEmpty())
                continue;
            if (t.startsWith("/*")) {
                if (!t.contains("*/"))
                    inCommento = true;
                continue;
            }
            auto m = setTerm.match(t);
            if (m.hasMatch()) {
                // "SET TERM ^ ;" written with the current terminator at its end
                term = m.captured(1);
                continue;
            }
        }
        corrente += riga + '\n';
        QString c = corrente.trimmed();
        if (c.endsWith(term)) {
            c.chop(term.size());
            esegui(c);
            corrente.clear();
        }
    }
    esegui(corrente);
}

} // namespace curavel
