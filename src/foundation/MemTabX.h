#pragma once
// The context object's in-memory settings table: company parameters and
// archive paths copied when a window starts, read by every window with GetV.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace curavel {

class MemTabX {
public:
    struct Riga {
        int Codice = 0;
        QString Tipo; // 10 characters
        QString Nome; // 64 characters
        std::optional<qint64> Numero;
        QString Testo; // 128 characters
        QDate Data;
        QString Memo;
        std::optional<int> Livello1, Livello2, Utente;
    };

    // First row with exactly that name, whatever its kind and user.
    QString GetV(const QString &nome) const;
    QString GetM(const QString &nome) const;
    bool SetV(const QString &nome, const QString &testo);
    bool SetM(const QString &nome, const QString &memo);
    // Replaces the values of the row with this kind, name and user, or appends it.
    // Values as texts, as the settings store gives them: an empty text leaves a number or date empty.
    void Inserisci(const QString &tipo, const QString &nome, const QString &numero, const QString &testo,
                   const QString &data, const QString &memo, const QString &livello1, const QString &livello2,
                   const QString &utente);

    const std::vector<Riga> &Righe() const { return righe_; }
    Riga *Trova(const QString &tipo, const QString &nome);

private:
    Riga *primo(const QString &nome);
    std::vector<Riga> righe_;
    int prossimo_ = 1;
};

} // namespace curavel
