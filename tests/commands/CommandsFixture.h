#pragma once

#include "commands/CommandLink.h"
#include "commands/CommandUILink.h"
#include "commands/GeometryFactory.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

inline void EnsureTestApplication()
{
    static int argc = 1;
    static char name[] = "test_commands";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

// Runs the work from the event loop once the current wait has started.
inline void Soon(std::function<void()> work, int milliseconds = 0)
{
    QTimer::singleShot(milliseconds, qApp, std::move(work));
}

// A document database, an empty event queue and the command link as installed, for each test; the
// command manager is played by the test where it needs one.  The command UI links are put back as
// installed after each test.
class CommandsTest : public ::testing::Test
{
protected:
    CommandsTest() : m_SavedLink(GetCommandLink()), m_SavedUILink(GetCommandUILink())
    {
        EnsureTestApplication();
        m_Database = CreateDocumentGeometryDatabase();
        GetWaitableObjectManager().ClearWaitableObjectEvents();
    }
    ~CommandsTest() override
    {
        GeometryFactoryOnCommandEnd();
        GetWaitableObjectManager().ClearWaitableObjectEvents();
        ReleaseDocumentGeometryDatabase();
        GetCommandLink() = m_SavedLink;
        GetCommandUILink() = m_SavedUILink;
    }

    CommandLink m_SavedLink;
    CommandUILink m_SavedUILink;
    GeometryDatabase* m_Database = nullptr;
};
