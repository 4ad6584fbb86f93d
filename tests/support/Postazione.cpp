/*
 * Runs this same test program again as a separate process and talks to it over standard input and
 * output. The parent puts a mode name and arguments in the child's environment, sends commands
 * with Scrivi and takes answers with Attendi; the child's disabled test looks the mode up in the
 * map filled by RegistraModo and hands it a channel. Answers carry a prefix because gtest's own
 * output shares the stream. A mode must be registered before the tests run, or the child answers
 * ERRORE.
 */
#include "Postazione.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/Dialoghi.h"

namespace curavel::test {

namespace {

const char kModo[] = "CURAVEL_POSTAZIONE";
const char kArgomenti[] = "CURAVEL_POSTAZIONE_ARGOMENTI";
const char kProtocollo[] = "POSTAZIONE:";

// Line breaks travel escaped: one answer, one line.
QString inRiga(QString t) { return t.replace('\\', "\\\\").replace('\r', "\\r").replace('\n', "\\n"); }
// Undoes inRiga in one pass from left to right, so an escaped backslash is consumed before the
// letter after it: a backslash and an n in the text travel as two backslashes and n, and do not
// come back as a line break.
QString daRiga(const QString &t)
{
    QString r;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size()) {
            const QChar c = t[++i];
            r += c == 'r' ? QChar('\r') : c == 'n' ? QChar('\n') : c;
        } else {
            r += t[i];
        }
    }
    return r;
}

std::map<QString, ModoPostazione> &modi()
{
    // Built at the first call, so RegistraModo may run while another source file's globals are
    // still being initialised.
    static std::map<QString, ModoPostazione> m;
    return m;
}

} // namespace

bool SonoPostazione() { return qEnvironmentVariableIsSet(kModo); }

Postazione::Postazione(const QString &modo, const QStringList &argomenti, const QStringList &avvio)
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // gtest's own settings belong to this run (shards, XML output), not to the workstation's
    for (const QString &k : ambiente.keys())
        if (k.startsWith("GTEST_"))
            ambiente.remove(k);
    ambiente.insert(kModo, modo);
    // No argument may contain the character 0x1f, which separates them; an empty list reaches the
    // mode as one empty argument.
    ambiente.insert(kArgomenti, argomenti.join(QChar(0x1f)));
    p_.setProcessEnvironment(ambiente);
    const QStringList programma = {QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=DISABLED_Postazione.Esegui"};
    if (avvio.isEmpty())
        p_.start(programma.first(), programma.mid(1));
    else
        p_.start(avvio.first(), avvio.mid(1) + programma);
    if (!p_.waitForStarted(10000))
        throw std::runtime_error("seconda postazione non avviata");
}

Postazione::~Postazione()
{
    if (p_.state() == QProcess::NotRunning)
        return;
    // End of input lets a mode blocked in Leggi return and finish by itself; the kill is only for
    // one still running after 20 seconds.
    p_.closeWriteChannel();
    if (!p_.waitForFinished(20000)) {
        p_.kill();
        p_.waitForFinished();
    }
}

QString Postazione::Attendi(const QString &chiave, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        while (p_.canReadLine()) {
            const QString riga = QString::fromUtf8(p_.readLine()).trimmed();
            uscita_ += riga + "\n";
            if (!riga.startsWith(kProtocollo))
                continue;
            // sizeof counts the closing zero of the array: for "POSTAZIONE:" it is 12, so 11
            // characters are skipped.
            const QString resto = riga.mid(int(sizeof kProtocollo) - 1);
            const int spazio = resto.indexOf(' ');
            const QString k = spazio < 0 ? resto : resto.left(spazio);
            const QString testo = spazio < 0 ? QString() : daRiga(resto.mid(spazio + 1));
            if (k == chiave)
                return testo;
            throw std::runtime_error(("postazione: atteso " + chiave + ", risposto " + k + " " + testo).toStdString());
        }
        // The limit covers the whole wait: lines without the prefix use up the time and do not
        // renew it.
        const qint64 resta = ms - t.elapsed();
        if (p_.state() == QProcess::NotRunning || resta <= 0 || !p_.waitForReadyRead(int(resta))) {
            // The child may write its answer and end at once, so a line already received is read
            // before giving up.
            if (p_.canReadLine())
                continue;
            throw std::runtime_error(("postazione: nessuna risposta " + chiave + "\n" + uscita_ +
                                      QString::fromUtf8(p_.readAllStandardError()))
                                         .toStdString());
        }
    }
}

bool Postazione::Tace(int ms)
{
    // what arrives meanwhile stays for the next Attendi
    return !p_.canReadLine() && p_.state() == QProcess::Running && !p_.waitForReadyRead(ms) && !p_.canReadLine();
}

void Postazione::Scrivi(const QString &riga)
{
    p_.write((riga + "\n").toUtf8());
    // Without a running event loop the line could stay in QProcess's buffer while the child waits
    // for it.
    p_.waitForBytesWritten(5000);
}

void Postazione::Uccidi()
{
    ::kill(pid_t(p_.processId()), SIGKILL);
    p_.waitForFinished(10000);
}

bool Postazione::Termina(int ms)
{
    p_.closeWriteChannel();
    // one that has already ended gives false to waitForFinished
    const bool finita = p_.state() == QProcess::NotRunning || p_.waitForFinished(ms);
    if (finita && p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0)
        return true;
    // why it did not end well, for the failed test's output
    std::cerr << "postazione: " << (finita ? "uscita " + std::to_string(p_.exitCode()) : std::string("ancora attiva"))
              << "\n"
              << uscita_.toStdString() << p_.readAll().toStdString() << p_.readAllStandardError().toStdString()
              << std::endl;
    return false;
}

QString CanalePostazione::Leggi()
{
    std::string riga;
    if (!std::getline(std::cin, riga))
        return {};
    return QString::fromUtf8(riga.c_str()).trimmed();
}

void CanalePostazione::Rispondi(const QString &chiave, const QString &testo)
{
    // endl flushes, or the answer could sit in the buffer while the parent waits. The key must
    // hold no space, since Attendi cuts at the first one.
    std::cout << kProtocollo << chiave.toStdString() << ' ' << inRiga(testo).toStdString() << std::endl;
}

bool RegistraModo(const QString &nome, ModoPostazione modo)
{
    modi()[nome] = std::move(modo);
    return true;
}

} // namespace curavel::test

using namespace curavel;
using namespace curavel::test;

// The second process of the two-workstation tests: never run on its own; its
// parent selects it with --gtest_also_run_disabled_tests and names the mode.
TEST(DISABLED_Postazione, Esegui)
{
    const QString modo = qEnvironmentVariable(kModo);
    CanalePostazione canale;
    canale.argomenti = qEnvironmentVariable(kArgomenti).split(QChar(0x1f));
    const auto it = modi().find(modo);
    if (it == modi().end()) {
        canale.Rispondi("ERRORE", "modo sconosciuto: " + modo);
        FAIL() << "modo sconosciuto";
    }
    // no dialog of this process ever waits for a click: each is written out instead
    CopioneDialoghi copione;
    try {
        it->second(canale);
    } catch (const std::exception &e) {
        // Attendi throws on a key it did not expect, so this text reaches the parent's failed
        // test.
        canale.Rispondi("ERRORE", QString::fromUtf8(e.what()));
        FAIL() << e.what();
    }
}
