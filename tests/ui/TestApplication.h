#pragma once

#include "runtime/Application.h"

#include <QApplication>

// Panels and replies need the toolkit's application object; the first test
// that asks makes it.  It is the application's own, which wraps every event
// as the program does (plainly while no hooks are installed).
inline void EnsureTestApplication()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QQorApplication(argc, argv);
}
