#pragma once

#include <QApplication>

// Panels and replies need the toolkit's application object; the first test that asks makes it.
inline void EnsureTestApplication()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}
