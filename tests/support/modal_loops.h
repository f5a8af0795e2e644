// The application's state that decides whether a modal loop waits.
#pragma once

#include <QCoreApplication>
#include <QTimer>

// A quit asked of the application (QCoreApplication::exit, as the tests of
// the quit ask it) makes every modal loop started after it return at once,
// as cancelled, until the application's own loop runs again. A test binary
// never runs that loop, so a test whose dialog must wait for its answer
// runs it here first, for one turn. The turn also delivers whatever earlier
// tests left posted.
inline void ForgetAskedQuit() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
