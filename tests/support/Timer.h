#pragma once
// A timer a window arms while the operator types (the look-up of a code
// after a pause): the test fires it at once, as if its interval had passed,
// rather than waiting on the clock.
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace curavel::test {

// Fires a single-shot timer that is running; true when there was one to fire.
inline bool ScattaTimer(QTimer *t)
{
    if (!t->isActive() || !t->isSingleShot())
        return false;
    t->stop();
    QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
    QCoreApplication::processEvents();
    return true;
}

} // namespace curavel::test
