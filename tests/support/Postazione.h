#pragma once
// Another workstation: this test program run again as a process of its own, in
// a mode registered with RegistraModo, fed with lines on its input and
// answering lines that start with "POSTAZIONE:". Its dialogs never wait for a
// click: each is recorded in a dialog script.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace curavel::test {

class Postazione {
public:
    // avvio: the command the process is started through, when any (e.g.
    // "ip netns exec NAME", which runs it in place: the same process).
    Postazione(const QString &modo, const QStringList &argomenti, const QStringList &avvio = {});
    ~Postazione();
    // The text after "POSTAZIONE:<chiave> " of the next answer; throws when
    // another answer comes, the process ends or the time runs out.
    QString Attendi(const QString &chiave, int ms = 30000);
    // True when the workstation, still running, says nothing for ms.
    bool Tace(int ms);
    void Scrivi(const QString &riga);
    void Uccidi();                // kill -9, then waits for the end
    bool Termina(int ms = 20000); // closes its input; true when it ended by itself with 0
    qint64 Pid() const { return p_.processId(); }

private:
    QProcess p_;
    QString uscita_;
};

// The body of a mode, run inside the second process: its arguments, and the
// ways to read commands and to answer.
struct CanalePostazione {
    QStringList argomenti;
    QString Leggi(); // the next command; empty at the end of input
    void Rispondi(const QString &chiave, const QString &testo = QString());
};
using ModoPostazione = std::function<void(CanalePostazione &)>;
bool RegistraModo(const QString &nome, ModoPostazione modo);

// True inside a second workstation's process.
bool SonoPostazione();

} // namespace curavel::test
