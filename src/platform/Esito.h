#pragma once
// What an operation of the data layer gives back: whether it went through
// and, when the operator is to be told something, the message (its exact
// text and the kind of its box), which the caller shows where it stands
// through the dialogs service (MostraSegnalazione, or MostraEsito). The data
// layer shows no dialog: a yes/no it needs on the way is asked by its caller.
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "platform/Segnalazione.h"

class QWidget;

namespace curavel {

// A yes/no asked of the operator on the way (the question's text): true for
// yes. Supplied by the window, which asks it through the dialogs service; an
// operation given none does not ask.
using Domanda = std::function<bool(const QString &domanda)>;

class [[nodiscard]] Esito {
public:
    // Went through (or failed) with nothing to tell.
    Esito(bool riuscito = true) : riuscito_(riuscito) {}
    // Went through (or failed) telling this, when there is something.
    Esito(bool riuscito, std::optional<Segnalazione> messaggio) : riuscito_(riuscito), messaggio_(std::move(messaggio))
    {
    }
    // Failed, told as an error or as a warning.
    static Esito Errore(const QString &testo) { return {false, Segnalazione{testo, Segnalazione::Genere::Errore}}; }
    static Esito Avviso(const QString &testo) { return {false, Segnalazione{testo, Segnalazione::Genere::Avviso}}; }

    explicit operator bool() const { return riuscito_; }
    const std::optional<Segnalazione> &Messaggio() const { return messaggio_; }
    // The message's text; empty when there is nothing to tell.
    QString Testo() const { return messaggio_ ? messaggio_->testo : QString(); }

private:
    bool riuscito_;
    std::optional<Segnalazione> messaggio_;
};

#ifndef CURAVEL_STRATO_DATI
// Shows the operation's message, when it has one (MostraSegnalazione);
// answers whether the operation went through. The windows' (Esito.cpp): the
// data layer's targets do not see it.
bool MostraEsito(const Esito &esito, QWidget *parent = nullptr);
#endif

} // namespace curavel
