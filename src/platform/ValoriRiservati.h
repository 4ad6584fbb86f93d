#pragma once
// Secrets (passwords) that a failed statement must never show: while a guard
// lives, a value bound equal to its text is written as '***' wherever the
// database layer writes a statement with its values (TestoConValori, and so
// "Errore.sql"). An empty text guards nothing.
#include <QString>

namespace curavel {

class ValoreRiservato {
public:
    explicit ValoreRiservato(const QString &testo);
    ~ValoreRiservato();
    ValoreRiservato(const ValoreRiservato &) = delete;
    ValoreRiservato &operator=(const ValoreRiservato &) = delete;

private:
    QString testo_;
};

// Whether a bound text is guarded now.
bool Riservato(const QString &testo);

} // namespace curavel
