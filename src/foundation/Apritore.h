#pragma once
// An opener: how an area reaches a window (or a routine) of an area above it,
// which it may not include. The area below declares the opener with its
// signature and its "... non disponibile" text; the area above installs the
// function once, in its InstallaApritori...() when the library loads. Until
// then a call says the text (information) and answers the result's default
// (false, nothing chosen, nothing opened).
#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace curavel {

// The message of a call without an installed opener.
void ApritoreNonDisponibile(const QString &testo, QWidget *owner);

template <typename Firma>
class Apritore;

template <typename R, typename... Argomenti>
class Apritore<R(Argomenti...)> {
#ifdef CURAVEL_STRATO_DATI
    // a window is opened by windows: the data layer tells its caller instead
    static_assert(!(std::is_same_v<std::remove_cvref_t<Argomenti>, QWidget *> || ...),
                  "Un apritore di finestre appartiene alle finestre: lo strato dei dati non apre finestre");
#endif

public:
    using Funzione = std::function<R(Argomenti...)>;

    explicit Apritore(QString nonDisponibile) : testo_(std::move(nonDisponibile)) {}
    Apritore(const Apritore &) = delete;
    Apritore &operator=(const Apritore &) = delete;

    // Installs the function; nullptr takes it away.
    Apritore &operator=(Funzione f)
    {
        f_ = std::move(f);
        return *this;
    }
    explicit operator bool() const { return bool(f_); }
    const QString &TestoNonDisponibile() const { return testo_; }

    // True when installed; otherwise says so and answers false.
    bool Disponibile(QWidget *owner = nullptr) const
    {
        if (!f_)
            ApritoreNonDisponibile(testo_, owner);
        return bool(f_);
    }

    R operator()(Argomenti... a) const
    {
        if (!f_) {
            ApritoreNonDisponibile(testo_, proprietario(a...));
            return R();
        }
        return f_(std::forward<Argomenti>(a)...);
    }

private:
    // the message's parent: the window the call came from, when it is the first argument
    template <typename Primo, typename... Altri>
    static QWidget *proprietario([[maybe_unused]] const Primo &primo, const Altri &...)
    {
        if constexpr (std::is_same_v<std::decay_t<Primo>, QWidget *>)
            return primo;
        else
            return nullptr;
    }
    static QWidget *proprietario() { return nullptr; }

    QString testo_;
    Funzione f_;
};

// Defines the getter of an opener declared as `Tipo &Nome();` with its text.
#define CURAVEL_APRITORE(Tipo, Nome, Testo)                                                                            \
    Tipo &Nome()                                                                                                       \
    {                                                                                                                  \
        static Tipo apritore{QStringLiteral(Testo)};                                                                   \
        return apritore;                                                                                               \
    }

} // namespace curavel
