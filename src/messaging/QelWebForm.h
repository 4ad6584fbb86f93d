#pragma once
// The transfer form, never shown: puts files on the practice's web site by FTP
// and calls a script there by HTTP. Two engines behave as the site's users
// know them: engine 0 works actively, gives a connection 5 seconds and the
// whole login 15 (its watchdog), logs only its progress and a refused command
// by kind, and goes on; engine 1 works passively when asked, logs every
// command it sends (the password masked) and stops at a refused command.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QTimer;

namespace curavel {

class ConnessioneFTP;

// The log line of a login to a server that offers no TLS.
inline const QString PasswordFTPInChiaro =
    QStringLiteral("Attenzione: il server FTP non offre TLS, la password è passata in chiaro");

class TQelWebForm : public QObject {
    Q_OBJECT
public:
    explicit TQelWebForm(QObject *owner = nullptr);
    ~TQelWebForm() override;

    // Set by the caller before the first operation. The hosts may carry
    // ":port" (21 for FTP, 80 for HTTP when they do not).
    QString HostHttpFTP, HostFTP, UserFTP, PwdFTP;
    int TipoFTP = 0;
    bool Passivo = false; // engine 1 only: engine 0 always works actively
    // Engine 1's wait for each reply of the FTP server, in seconds; 0 keeps libcurl's own.
    long TimeoutRisposta = 0;

    QTimer *Timer1; // engine 0's watchdog over a connection

    // Connects and logs in to HostFTP; "Connessione assente" and false on any failure.
    bool Connetti(QPlainTextEdit *log);
    // The operations answer whether the server did what was asked; engine 0
    // logs a refusal and goes on, engine 1 throws it (ErroreTrasferimento).
    bool CambiaDir(const QString &cartella, QPlainTextEdit *log);
    bool CreaDir(const QString &cartella, QPlainTextEdit *log);
    bool EliminaDir(const QString &cartella);
    // Uploads every regular file of the folder (ending with "/") whose name
    // matches the mask, without regard to case, each under its name on disk;
    // true when every one was stored.
    bool InviaFiles(const QString &cartellaLocale, const QString &maschera, QPlainTextEdit *log);
    bool EliminaFile(const QString &nome);
    void EliminaTuttiFile();
    void Disconnetti(QPlainTextEdit *log);
    // HTTP GET of the address (host and path, "http://" added when it has no
    // scheme) through HostHttpFTP when set; the answer is not examined, an
    // error (no answer, an HTTP error) is thrown to the caller.
    void EseguiPhp(const QString &indirizzo);
    // Engine 0 only: the page into a local file, its header into "head.txt"
    // of the current (work) folder.
    void ScaricaPhp(const QString &fileLocale, const QString &indirizzo, QPlainTextEdit *log);

    static QString NomeFileIntestazione() { return QStringLiteral("head.txt"); }

private:
    QPointer<QPlainTextEdit> MemoTrasferimento;
    std::unique_ptr<ConnessioneFTP> ftp_;
    bool abbandonato_ = false;

    void registra(const QString &riga);
    void memorizza(QPlainTextEdit *log);
    void Timer1Timer();
    ConnessioneFTP &connessione();
    // The log line of a login whose password went in clear.
    void avvisaSeInChiaro();
    // One FTP step. Engine 0: a refusal logs the line of its kind and gives
    // false, any other failure is thrown; engine 1: every failure is thrown.
    bool passo(const QString &rigaRifiuto, const std::function<void()> &azione);
};

} // namespace curavel
