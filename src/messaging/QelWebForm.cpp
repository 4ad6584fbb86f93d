/*
 * Drives an FTP session and HTTP GET requests in two behaviours chosen by TipoFTP. Connetti builds
 * a new session in ftp_, the folder, upload and deletion calls reach it through connessione(), and
 * Disconnetti drops it. The passo method decides whether a command refused by the server is logged
 * or thrown, and a few callers then soften what it throws. Log lines go to the memo last given to
 * memorizza. The HTTP calls use no FTP session and can be made without Connetti.
 */
#include "messaging/QelWebForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include "platform/Dialoghi.h"
#include "platform/Trasferimento.h"

namespace curavel {

namespace {

const QString NonRiuscita = QStringLiteral("Connessione Internet non riuscita. Verificare i parametri e riprovare");
const QString NonRisponde = QStringLiteral(
    "Il server Internet non risponde. Verificare la connessione Internet o riprovare in un secondo momento.");

// The names of a LIST answer: the last field of a Unix line (a link without
// its target), or of a DOS line; "." and ".." left out.
QStringList nomiDaElenco(const QStringList &righe)
{
    // After the mode, exactly seven fields are skipped (links, owner, group, size, month, day, and
    // time or year); the rest of the line is the name, so a name with spaces stays whole.
    static const QRegularExpression formaUnix(QStringLiteral("^[-dlcbps][-rwxsStTl]{9}\\S*\\s+(?:\\S+\\s+){7}(.+)$"));
    static const QRegularExpression formaDos(
        QStringLiteral("^\\d\\d-\\d\\d-\\d\\d(?:\\d\\d)?\\s+\\d\\d:\\d\\d(?:AM|PM)?\\s+(?:<DIR>|\\d+)\\s+(.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList nomi;
    // A line of neither shape, such as "total 12", leaves the name empty and is dropped.
    for (const QString &r : righe) {
        QString nome;
        if (const QRegularExpressionMatch m = formaUnix.match(r); m.hasMatch()) {
            nome = m.captured(1);
            // A link listed as "vecchio -> nuovo" gives "vecchio", the name a deletion must use.
            if (r.startsWith('l'))
                nome = nome.section(QStringLiteral(" -> "), 0, 0);
        } else if (const QRegularExpressionMatch d = formaDos.match(r); d.hasMatch()) {
            nome = d.captured(1);
        }
        if (!nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String(".."))
            nomi << nome;
    }
    return nomi;
}

} // namespace

TQelWebForm::TQelWebForm(QObject *owner) : QObject(owner), Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("QelWebForm"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(15000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TQelWebForm::Timer1Timer);
}

// Defined here because the header only declares ConnessioneFTP, and unique_ptr needs the complete
// type to destroy it.
TQelWebForm::~TQelWebForm() = default;

// Operations without a log parameter, such as EliminaFile, go on writing to the memo set here. The
// pointer is a QPointer: once the memo is destroyed it reads as null and registra drops the lines.
void TQelWebForm::memorizza(QPlainTextEdit *log) { MemoTrasferimento = log; }

void TQelWebForm::registra(const QString &riga)
{
    if (MemoTrasferimento)
        MemoTrasferimento->appendPlainText(riga);
}

void TQelWebForm::avvisaSeInChiaro()
{
    if (ftp_ && !ftp_->Cifrata())
        registra(PasswordFTPInChiaro);
}

// Callers that use passo call this inside the lambda, so a missing session goes through the same
// catch as a failed command.
ConnessioneFTP &TQelWebForm::connessione()
{
    if (!ftp_ || !ftp_->Connessa())
        throw ErroreTrasferimento(QStringLiteral("Connessione FTP assente"));
    return *ftp_;
}

bool TQelWebForm::passo(const QString &rigaRifiuto, const std::function<void()> &azione)
{
    try {
        azione();
        return true;
    } catch (const ErroreTrasferimento &e) {
        if (TipoFTP != 1 && e.Rifiuto()) {
            registra(rigaRifiuto);
            return false;
        }
        throw;
    }
}

void TQelWebForm::Timer1Timer()
{
    // the connection is abandoned at the engine's next step
    Timer1->stop();
    abbandonato_ = true;
    ShowMessage(NonRisponde);
}

bool TQelWebForm::Connetti(QPlainTextEdit *log)
{
    memorizza(log);
    ftp_ = std::make_unique<ConnessioneFTP>();
    ConnessioneFTP &c = *ftp_;
    c.Utente = UserFTP;
    c.Password = PwdFTP;
    // The port is 21 unless HostFTP names one. If the host cannot be read, c.Server keeps its
    // initial value and the attempt goes on.
    const std::optional<HostPorta> host = LeggiHost(HostFTP, 21);
    if (host)
        c.Server = *host;
    if (TipoFTP == 1) {
        c.Passivo = Passivo;
        c.TimeoutRispostaS = TimeoutRisposta;
        c.Traccia = [this](const QString &riga) { registra(riga); };
        try {
            c.Connetti();
            registra(QStringLiteral("Connessione effettuata"));
            avvisaSeInChiaro();
            return true;
        } catch (const ErroreTrasferimento &e) {
            if (e.Tipo() == ErroreTrasferimento::Genere::TempoScaduto)
                registra(e.Messaggio());
            registra(QStringLiteral("Connessione assente"));
            return false;
        }
    }
    c.Passivo = false;
    registra(QStringLiteral("Connessione in corso..."));
    c.TimeoutConnessioneMs = 5000;
    // The flag may still be up from an earlier attempt that ran out of time, and would abandon
    // this one at once.
    abbandonato_ = false;
    c.Interrompi = [this] { return abbandonato_; };
    Timer1->start();
    bool connesso = false;
    try {
        c.Connetti();
        registra(QStringLiteral("Connesso"));
        registra(QStringLiteral("Connessione effettuata"));
        avvisaSeInChiaro();
        connesso = true;
    } catch (const ErroreTrasferimento &e) {
        // Stopped before the messages below: while one of them waits for the user, the watchdog
        // could fire and show its own.
        Timer1->stop();
        if (e.Tipo() == ErroreTrasferimento::Genere::Connessione)
            ShowMessage(NonRiuscita);
        else if (e.Tipo() == ErroreTrasferimento::Genere::TempoScaduto)
            ShowMessage(NonRisponde);
        registra(QStringLiteral("Connessione assente"));
    }
    Timer1->stop();
    // later steps keep the common limits
    c.TimeoutConnessioneMs = 0;
    // Without this, later transfers would still consult a flag that belongs to the login.
    c.Interrompi = nullptr;
    return connesso;
}

bool TQelWebForm::CambiaDir(const QString &cartella, QPlainTextEdit *log)
{
    memorizza(log);
    return passo(QStringLiteral("ChangeDir failed"), [&] { connessione().CambiaCartella(cartella); });
}

bool TQelWebForm::CreaDir(const QString &cartella, QPlainTextEdit *log)
{
    memorizza(log);
    return passo(QStringLiteral("MakeDir failed"), [&] { connessione().Comando(QStringLiteral("MKD"), cartella); });
}

// The engines differ here in the opposite way from EliminaFile: engine 0 turns any transfer error
// into false, engine 1 throws it.
bool TQelWebForm::EliminaDir(const QString &cartella)
{
    try {
        return passo(QStringLiteral("RemoveDir failed"),
                     [&] { connessione().Comando(QStringLiteral("RMD"), cartella); });
    } catch (const ErroreTrasferimento &) {
        if (TipoFTP == 1)
            throw;
        return false; // engine 0 passes over any other failure
    }
}

// Engine 1 turns any transfer error into false; engine 0 gives false for a refusal and throws the
// rest, such as a missing session.
bool TQelWebForm::EliminaFile(const QString &nome)
{
    try {
        return passo(QStringLiteral("Delete failed"), [&] { connessione().Comando(QStringLiteral("DELE"), nome); });
    } catch (const ErroreTrasferimento &) {
        if (TipoFTP != 1)
            throw;
        return false; // engine 1 ignores a failed deletion
    }
}

// Engine 1 takes the entries as the server gives them, engine 0 extracts the names from full
// listing lines. The names may include folders, and the result of each EliminaFile is ignored, so
// a refused one does not stop the others.
void TQelWebForm::EliminaTuttiFile()
{
    QStringList nomi;
    if (TipoFTP == 1)
        nomi = connessione().Elenco(true);
    else if (!passo(QStringLiteral("List failed"), [&] { nomi = nomiDaElenco(connessione().Elenco(false)); }))
        return;
    for (const QString &n : nomi)
        EliminaFile(n);
}

bool TQelWebForm::InviaFiles(const QString &cartellaLocale, const QString &maschera, QPlainTextEdit *log)
{
    memorizza(log);
    // the folder text followed directly by the mask names the files
    const QFileInfo ricerca(cartellaLocale + maschera);
    // With "foto/" and "*.jpg" the folder is foto and the filter *.jpg. Without the final slash
    // the joined text would be "foto*.jpg", a mask in the parent folder.
    QDir cartella = ricerca.dir();
    cartella.setNameFilters({ricerca.fileName()});
    cartella.setFilter(QDir::Files); // neither folders nor hidden files
    cartella.setSorting(QDir::Unsorted);
    bool tutti = true;
    for (const QFileInfo &f : cartella.entryInfoList()) {
        const QString nome = f.fileName();
        registra(QStringLiteral("Trasferimento ") + nome);
        if (TipoFTP == 1) {
            connessione().Carica(f.filePath(), nome);
        } else {
            // TYPE I once, on the connection's first upload, then ALLO with the
            // file's size and STOR for each file; a file that cannot be read
            // ends the uploads
            long allo = 0;
            // The upload stands before "&& tutti" so that it runs even after an earlier file was
            // refused.
            tutti = passo(QStringLiteral("Upload failed"),
                          [&] { allo = connessione().Carica(f.filePath(), nome, true); }) &&
                    tutti;
            // The value is tested as a reply code: 500 is logged and makes the result false, 202
            // passes. After a refused upload it is still 0, so that file logs one failure line,
            // not two.
            if (allo >= 400) {
                registra(QStringLiteral("DoCommand failed"));
                tutti = false;
            }
        }
        registra(QStringLiteral("Trasferimento ") + nome + QStringLiteral(" effettuato"));
    }
    return tutti;
}

void TQelWebForm::Disconnetti(QPlainTextEdit *log)
{
    memorizza(log);
    Timer1->stop();
    if (!ftp_)
        return;
    // Read before closing, because afterwards the session can no longer tell whether there was a
    // connection to report.
    const bool connesso = ftp_->Connessa();
    try {
        ftp_->Chiudi();
    } catch (const ErroreTrasferimento &) {
        // the connection is gone all the same
    }
    ftp_.reset();
    if (connesso && TipoFTP != 1)
        registra(QStringLiteral("Disconnected"));
}

namespace {

RichiestaHTTP richiesta(const QString &hostHttp, const QString &indirizzo, int tipo)
{
    RichiestaHTTP r;
    static const QRegularExpression schema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    r.indirizzo = schema.match(indirizzo).hasMatch() ? indirizzo : QStringLiteral("http://") + indirizzo;
    // A blank host leaves r.server unset, so the address alone decides where the request goes; a
    // host that cannot be read is thrown as a connection error before any request is made.
    if (!hostHttp.trimmed().isEmpty()) {
        r.server = LeggiHost(hostHttp, 80);
        if (!r.server)
            throw ErroreTrasferimento(QStringLiteral("Host HTTP non valido: ") + hostHttp.simplified(),
                                      ErroreTrasferimento::Genere::Connessione);
    }
    if (tipo == 1) {
        r.intestazioni << QStringLiteral("Accept: text/html, */*");
        r.agente = QStringLiteral("Mozilla/3.0 (compatible; Indy Library)");
    }
    return r;
}

void scrivi(const QString &file, const QByteArray &dati)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the previous file as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !f.commit())
        throw ErroreTrasferimento(QStringLiteral("Impossibile scrivere il file ") + file);
}

} // namespace

void TQelWebForm::EseguiPhp(const QString &indirizzo) { EseguiGET(richiesta(HostHttpFTP, indirizzo, TipoFTP)); }

void TQelWebForm::ScaricaPhp(const QString &fileLocale, const QString &indirizzo, QPlainTextEdit *log)
{
    memorizza(log);
    if (TipoFTP == 1)
        return;
    registra(QStringLiteral("Scaricamento file contatti..."));
    const RispostaHTTP r = EseguiGET(richiesta(HostHttpFTP, indirizzo, TipoFTP));
    // The page is written before its header: if the header file fails, the page is already in
    // place and the closing log line is not written.
    scrivi(fileLocale, r.corpo);
    scrivi(QDir::current().filePath(NomeFileIntestazione()), r.intestazione);
    registra(QStringLiteral("Scaricamento file contatti completato"));
}

} // namespace curavel
