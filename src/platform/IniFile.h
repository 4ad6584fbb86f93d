#pragma once
// INI files as the installations keep them (dati.ini, the users' files):
// [section] and key=value lines, names compared without regard to case, keys
// may hold spaces. Values are read when the object is built and written back
// at once by each write.
#include <QString>
#include <QStringList>
#include <vector>

namespace curavel {

class IniFile {
public:
    explicit IniFile(const QString &percorso);
    const QString &Percorso() const { return percorso_; }
    bool Esiste() const;

    QString ReadString(const QString &sezione, const QString &chiave, const QString &predefinito = QString()) const;
    // Writes the value and saves the file (creating it, not its folder); false when it cannot be saved.
    bool WriteString(const QString &sezione, const QString &chiave, const QString &valore);
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &sezione) const; // the keys of a section
    bool SectionExists(const QString &sezione) const;

private:
    struct Voce {
        QString chiave, valore;
    };
    struct Sezione {
        QString nome;
        std::vector<Voce> voci;
    };
    QString percorso_;
    std::vector<Sezione> sezioni_;
    const Sezione *trova(const QString &nome) const;
    bool salva() const;
};

// The folder of the running program with a trailing "/", where the host keeps
// its "user" folder and the graphics; tests may point it elsewhere.
QString CartellaProgramma();
void ImpostaCartellaProgramma(const QString &cartella);

// Adds the trailing separator to a folder when it has none.
QString ConSeparatore(const QString &cartella);

// The running account's own folder for the files the program makes for its
// own use (generated print projects, work tables, a failed statement's
// text): XDG_CACHE_HOME, else ~/.cache, then curavel/, with its trailing "/".
// Never a shared folder, where another account's file of the same name would
// be in the way.
QString CartellaPropriaAccount();

// A work folder the settings name: itself when it is the running account's
// alone (its owner, writable by nobody else; a folder not made yet is judged
// by its nearest existing parent), else CartellaPropriaAccount. The clinic's
// temporary folder is every account's: a file one account left there would be
// in another's way, and the program's work files hold clients' data.
QString CartellaLavoroPropria(const QString &nominata);

} // namespace curavel
