#pragma once

#include <QApplication>

// The application object of a test process, made on first use and kept to the end of the process.
inline QApplication* EnsureTestApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char arg0[] = "test_runtime";
    static char* argv[] = {arg0, nullptr};
    return new QApplication(argc, argv);
}
