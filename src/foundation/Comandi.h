#pragma once
// The one wrapper of window commands (buttons, keys, popup items, timers): a
// database error or any other failure that no routine caught ends the command
// with "Errore interno durante l'esecuzione del comando" and the engine's text,
// instead of leaving through the event loop and ending the host program. A
// lost connection to the server says so, and that the window must be opened
// again, instead of the engine's text; the next command of that window says
// the same instead of running, and closes the window.
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace curavel {

// Runs one command; false when it failed and the message has been shown.
// A lost connection is found whether the command let its error out or a
// routine inside swallowed it (CollegamentiPersi); it is said once per user
// action, however many commands that action runs (a grid's click moves the
// row for several frames, a press the focus out of a checked field). The
// next command of the window, a modal one's inside its opener's too, says it
// again, gives up the window's edit in progress
// (TFormCuravel::AbbandonaModifiche, said so) and closes it; what the window
// runs while hidden or closing no longer runs at all.
// A timer's command (dalTimer), which nobody gave, says nothing of the loss:
// it marks the window lost, for the user's next command to say it and close
// it, and runs no more.
bool EseguiComando(QWidget *finestra, const std::function<void()> &comando, bool dalTimer = false);

// A command of the window found its connection with the server lost: it
// closes without its own checks, nothing written.
bool CollegamentoPersoIn(const QWidget *finestra);
// Tells that an edit in progress was given up with the lost connection.
void AvvisaModifichePerse(QWidget *finestra);

// What of a command's work stayed when the loss ends this object's scope (a
// save's first unit committed, its second one not): said in the loss's box.
class NotaSullaPerdita {
public:
    explicit NotaSullaPerdita(QString nota);
    ~NotaSullaPerdita();
    NotaSullaPerdita(const NotaSullaPerdita &) = delete;
    NotaSullaPerdita &operator=(const NotaSullaPerdita &) = delete;

private:
    QString nota_;
    int persi_;
    int eccezioni_;
};

namespace dettaglio {
// Calls f (after the leading fixed arguments) with as many leading arguments
// of the signal as it takes.
template <class F, class Tupla, class... Fissi, std::size_t... I>
void chiama(F &f, Tupla &t, std::index_sequence<I...>, Fissi... fissi)
{
    if constexpr (std::is_invocable_v<F &, Fissi..., std::tuple_element_t<I, Tupla>...>)
        std::invoke(f, fissi..., std::get<I>(t)...);
    else if constexpr (sizeof...(I) > 0)
        chiama(f, t, std::make_index_sequence<sizeof...(I) - 1>{}, fissi...);
    else
        static_assert(sizeof(F) == 0, "the command takes arguments that the signal does not give");
}

inline QWidget *finestraDi(QObject *o)
{
    auto *w = qobject_cast<QWidget *>(o);
    return w ? w->window() : nullptr;
}
} // namespace dettaglio

// A slot for connect(): f (a callable, or a member function of ricevente) under EseguiComando.
template <class R, class F>
auto Comando(R *ricevente, F f, bool dalTimer = false)
{
    return [ricevente, f, dalTimer](auto &&...a) mutable {
        auto argomenti = std::forward_as_tuple(a...);
        EseguiComando(
            dettaglio::finestraDi(ricevente),
            [&] {
                if constexpr (std::is_member_function_pointer_v<F>)
                    dettaglio::chiama(f, argomenti, std::make_index_sequence<sizeof...(a)>{}, ricevente);
                else
                    dettaglio::chiama(f, argomenti, std::make_index_sequence<sizeof...(a)>{});
            },
            dalTimer);
    };
}

// connect() of a window command: the slot runs under the wrapper, a timer's as one.
template <class S, class Segnale, class R, class F>
QMetaObject::Connection Collega(S *mittente, Segnale segnale, R *ricevente, F f)
{
    return QObject::connect(mittente, segnale, ricevente,
                            Comando(ricevente, std::move(f), std::is_base_of_v<QTimer, S>));
}

} // namespace curavel
