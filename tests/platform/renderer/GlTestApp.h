#pragma once

// The GUI application of an OpenGL test program. OpenGL needs a real display
// (the virtual X server the test runner starts); the offscreen platform the
// other tests use has none, so the X platform is chosen here.

#include <QGuiApplication>

#include <cstdlib>

inline bool EnsureGlTestApp()
{
    if (QGuiApplication::instance())
        return true;
    if (!std::getenv("DISPLAY"))
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "gl_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: a static destructor would run after the X
    // connection is gone and crash on exit.
    new QGuiApplication(argc, argv);
    return true;
}

#define REQUIRE_GL_DISPLAY()                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        if (!EnsureGlTestApp())                                                                              \
            GTEST_SKIP() << "no X display: run under xvfb-run";                                              \
    } while (false)
