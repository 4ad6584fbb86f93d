#pragma once
// Libraries placed in a test installation's program folder: the recording
// stand-in or the real report library, under the names the system loads.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

#include "Installazione.h"

namespace curavel::test {

inline QString FileCompilato(const QString &nome) { return QStringLiteral(CURAVEL_BUILD_DIR) + "/" + nome; }

// The recording stand-in under `nome` in the program folder.
struct Sostituto {
    QString file;
    Sostituto(const Installazione &inst, const QString &nome) : file(inst.host + nome)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!QFile::copy(FileCompilato("libRegistraRichieste.so"), file))
            throw std::runtime_error("sostituto non copiato");
    }
    // What the stand-in answers: a text, "!eccezione" or "!errore".
    void Risposta(const QString &testo) const
    {
        QFile f(file + ".risposta");
        f.open(QIODevice::WriteOnly);
        f.write(testo.toUtf8());
    }
    // The calls received: "entry|user|window given|request".
    QStringList Chiamate() const
    {
        QFile f(file + ".richieste");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList r = QString::fromUtf8(f.readAll()).split('\n');
        r.removeAll(QString());
        return r;
    }
    // The request of the n-th call.
    QString Richiesta(int n = 0) const { return Chiamate().value(n).section('|', 3); }
};

// True while a file is mapped into this process (the library was not freed).
inline bool Mappata(const QString &file)
{
    QFile f("/proc/self/maps");
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).contains(file);
}

inline QString TestoPDF(const QString &file)
{
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A PDF's words as pdftotext places them: page (from 1), box in points, text.
struct Parola {
    int pagina;
    QRectF box;
    QString testo;
};
inline std::vector<Parola> ParolePDF(const QString &file, double *altezzaPagina = nullptr)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", file, "-"});
    p.waitForFinished(60000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pagina(R"re(<page width="[\d.]+" height="([\d.]+)")re"),
        parola(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Parola> parole;
    int n = 0;
    for (const QString &riga : xml.split('\n')) {
        if (const auto m = pagina.match(riga); m.hasMatch()) {
            ++n;
            if (altezzaPagina)
                *altezzaPagina = m.captured(1).toDouble();
        } else if (const auto w = parola.match(riga); w.hasMatch())
            parole.push_back({n,
                              QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                     QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())),
                              w.captured(5)});
    }
    return parole;
}

} // namespace curavel::test
