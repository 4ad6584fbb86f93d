/*
 * Keeps one shared list of guarded texts: constructors add to it, destructors take away, and the
 * lookup searches it for an exact match.
 */
#include "platform/ValoriRiservati.h"

#include <vector>

namespace curavel {

namespace {
// one window at a time runs statements: no thread touches this
std::vector<QString> &riservati()
{
    static std::vector<QString> v;
    return v;
}
} // namespace

ValoreRiservato::ValoreRiservato(const QString &testo) : testo_(testo)
{
    if (!testo_.isEmpty())
        riservati().push_back(testo_);
}

ValoreRiservato::~ValoreRiservato()
{
    if (testo_.isEmpty())
        return;
    auto &v = riservati();
    // Removes one copy only, so a text under two guards stays listed until both are gone.
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (*it == testo_) {
            // base() points one past the reverse iterator's element, hence next().
            v.erase(std::next(it).base());
            break;
        }
}

bool Riservato(const QString &testo)
{
    for (const QString &s : riservati())
        if (s == testo)
            return true;
    return false;
}

} // namespace curavel
