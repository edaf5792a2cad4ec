#pragma once

#include <QCoreApplication>

// One application object for the whole fuzzing run: timers and deferred messages need it.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}
