/*
 * Loads a whole INI file into an ordered list of sections and entries when an IniFile is built,
 * and answers reads from that list. WriteString changes the list and has salva rewrite the
 * complete file from it, so comments and other lines skipped on loading are not written back. The
 * free functions choose folders: the program's, which a static string can override, and a work
 * folder that belongs to the running account.
 */
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <unistd.h>

namespace curavel {

IniFile::IniFile(const QString &percorso) : percorso_(percorso)
{
    QFile f(percorso_);
    // A file that cannot be opened leaves the list empty: reads then answer their defaults, and a
    // write may still create the file.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray dati = f.readAll();
    // Files written on the clinic's older machines are Latin-1; ours are UTF-8.
    QString testo = QString::fromUtf8(dati);
    // fromUtf8 puts this character in place of invalid bytes, so finding it means the data is to
    // be read as Latin-1.
    if (testo.contains(QChar::ReplacementCharacter))
        testo = QString::fromLatin1(dati);
    Sezione *corrente = nullptr;
    for (QString riga : testo.split('\n')) {
        riga = riga.trimmed();
        if (riga.isEmpty() || riga.startsWith(';'))
            continue;
        if (riga.startsWith('[') && riga.endsWith(']')) {
            sezioni_.push_back({riga.mid(1, riga.size() - 2).trimmed(), {}});
            // Adding a section may move the whole vector, so the pointer is taken again after each
            // addition.
            corrente = &sezioni_.back();
            continue;
        }
        if (!corrente)
            continue;
        const int uguale = riga.indexOf('=');
        if (uguale < 0)
            continue;
        // Only the first "=" splits the line, so a value may contain others: "a = b=c" gives the
        // key "a" and the value " b=c", with its leading space kept.
        corrente->voci.push_back({riga.left(uguale).trimmed(), riga.mid(uguale + 1)});
    }
}

bool IniFile::Esiste() const { return QFileInfo::exists(percorso_); }

// The first match wins, so the entries of a later section with the same name are not reached by
// name.
const IniFile::Sezione *IniFile::trova(const QString &nome) const
{
    for (const auto &s : sezioni_)
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString IniFile::ReadString(const QString &sezione, const QString &chiave, const QString &predefinito) const
{
    if (const Sezione *s = trova(sezione))
        for (const auto &v : s->voci)
            if (v.chiave.compare(chiave, Qt::CaseInsensitive) == 0)
                return v.valore;
    return predefinito;
}

bool IniFile::WriteString(const QString &sezione, const QString &chiave, const QString &valore)
{
    Sezione *s = const_cast<Sezione *>(trova(sezione));
    if (!s) {
        sezioni_.push_back({sezione, {}});
        s = &sezioni_.back();
    }
    bool trovata = false;
    for (auto &v : s->voci)
        if (v.chiave.compare(chiave, Qt::CaseInsensitive) == 0) {
            v.valore = valore;
            trovata = true;
            break;
        }
    if (!trovata)
        s->voci.push_back({chiave, valore});
    // When saving fails the new value stays in memory, and later reads return it.
    return salva();
}

QStringList IniFile::ReadSections() const
{
    QStringList l;
    for (const auto &s : sezioni_)
        l << s.nome;
    return l;
}

QStringList IniFile::ReadSection(const QString &sezione) const
{
    QStringList l;
    if (const Sezione *s = trova(sezione))
        for (const auto &v : s->voci)
            l << v.chiave;
    return l;
}

bool IniFile::SectionExists(const QString &sezione) const { return trova(sezione) != nullptr; }

bool IniFile::salva() const
{
    // QSaveFile writes to a temporary file and replaces the real one on commit, so a failure
    // leaves the old contents. commit also reports an earlier write error, which is why the result
    // of write is not tested.
    QSaveFile f(percorso_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (const auto &s : sezioni_) {
        out += "[" + s.nome.toUtf8() + "]\r\n";
        for (const auto &v : s.voci)
            out += v.chiave.toUtf8() + "=" + v.valore.toUtf8() + "\r\n";
        out += "\r\n";
    }
    f.write(out);
    return f.commit();
}

namespace {
// Being local to the function, the string is built at first use, even if another static
// initialiser asks for it.
QString &cartellaForzata()
{
    static QString c;
    return c;
}
} // namespace

QString CartellaProgramma()
{
    if (!cartellaForzata().isEmpty())
        return cartellaForzata();
    return ConSeparatore(QCoreApplication::applicationDirPath());
}

void ImpostaCartellaProgramma(const QString &cartella)
{
    // An empty folder removes the override, and CartellaProgramma goes back to the application's
    // folder.
    cartellaForzata() = cartella.isEmpty() ? QString() : ConSeparatore(cartella);
}

QString ConSeparatore(const QString &cartella)
{
    if (cartella.isEmpty() || cartella.endsWith('/') || cartella.endsWith('\\'))
        return cartella;
    return cartella + '/';
}

QString CartellaPropriaAccount()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/curavel/");
}

QString CartellaLavoroPropria(const QString &nominata)
{
    if (nominata.trimmed().isEmpty())
        return CartellaPropriaAccount();
    QDir cartella(nominata);
    // Climbs to the nearest existing folder, or to the root: for "/a/b/c" with only "/a" present,
    // "/a" is the one judged.
    while (!cartella.exists() && !cartella.isRoot())
        cartella.setPath(QFileInfo(cartella.absolutePath()).path());
    const QFileInfo info(cartella.absolutePath());
    const bool propria = info.isDir() && info.ownerId() == ::geteuid() &&
                         !(info.permissions() & (QFile::WriteGroup | QFile::WriteOther));
    // The named folder is returned as given, neither created nor completed with a separator.
    return propria ? nominata : CartellaPropriaAccount();
}

} // namespace curavel
