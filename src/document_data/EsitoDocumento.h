#pragma once
// What an operation of the documents gives back: whether it went through and,
// when the operator is to be told something, the message (an error or a
// warning, its exact text), which the caller shows where it stands through
// the dialogs service (MostraSegnalazione). The documents' data layer shows
// no dialog: a yes/no it needs on the way is a Domanda its caller supplies.
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "platform/Segnalazione.h"

namespace curavel {

class [[nodiscard]] EsitoDocumento {
public:
    // Went through (or failed) with nothing to tell.
    EsitoDocumento(bool riuscito = true) : riuscito_(riuscito) {}
    // Went through (or failed) telling this, when there is something.
    EsitoDocumento(bool riuscito, std::optional<Segnalazione> messaggio)
        : riuscito_(riuscito), messaggio_(std::move(messaggio))
    {
    }
    // Failed, told as an error or as a warning.
    static EsitoDocumento Errore(const QString &testo)
    {
        return {false, Segnalazione{testo, Segnalazione::Genere::Errore}};
    }
    static EsitoDocumento Avviso(const QString &testo)
    {
        return {false, Segnalazione{testo, Segnalazione::Genere::Avviso}};
    }

    explicit operator bool() const { return riuscito_; }
    const std::optional<Segnalazione> &Messaggio() const { return messaggio_; }
    // The message's text; empty when there is nothing to tell.
    QString Testo() const { return messaggio_ ? messaggio_->testo : QString(); }

private:
    bool riuscito_;
    std::optional<Segnalazione> messaggio_;
};

// A yes/no asked of the operator on the way (the question's text): true for
// yes. Supplied by the window, which asks it through the dialogs service; an
// operation given none does not ask.
using Domanda = std::function<bool(const QString &domanda)>;

} // namespace curavel
