#include "runtime/Assert.h"

#include "runtime/Log.h"
#include "runtime/Startup.h"
#include "runtime/Thread.h"

#include "ShellTestApp.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
// What the dialog showed.
struct Shown
{
    int dialogs = 0;
    QString title;
    QString text;
    QStringList buttons;
};

// Answers every assertion dialog that opens with the button whose trimmed text is `answer`, after running
// `whileOpen` (once per dialog) inside it.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(QString answer, std::function<void()> whileOpen = {})
        : m_Answer(std::move(answer)), m_WhileOpen(std::move(whileOpen))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Answer(); });
        m_Timer.start(5);
    }

    Shown m_Shown;

private:
    void Answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        ++m_Shown.dialogs;
        m_Shown.title = box->windowTitle();
        m_Shown.text = box->text();
        m_Shown.buttons.clear();
        for (QAbstractButton* button : box->buttons())
            m_Shown.buttons << button->text();
        if (m_WhileOpen)
            m_WhileOpen();
        for (QAbstractButton* button : box->buttons())
        {
            if (button->text().trimmed() == m_Answer)
            {
                button->click();
                return;
            }
        }
        box->done(0);
    }

    QString m_Answer;
    std::function<void()> m_WhileOpen;
    QTimer m_Timer;
};

class AssertTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        InitMainThread();
    }
};
} // namespace

TEST(AssertString, Layout)
{
    EXPECT_EQ(BuildAssertString("a > b", "too small", "src/x.cpp", 42),
              "Assert failed   File: src/x.cpp  Line: 42\n\ntoo small\n\na > b\n");
    EXPECT_EQ(BuildAssertString(nullptr, nullptr, "x.cpp", 7), "Assert failed   File: x.cpp  Line: 7\n\n\n");
}

TEST_F(AssertTest, DialogShowsTheAssertionAndBreakIsReported)
{
    DialogAnswerer answerer("Brk");
    EXPECT_TRUE(DoAssert("p != nullptr", nullptr, "geometry.cpp", 12, false));
    EXPECT_EQ(answerer.m_Shown.dialogs, 1);
    EXPECT_EQ(answerer.m_Shown.title, "Unexpected condition (assert failed)");
    EXPECT_EQ(answerer.m_Shown.text, "Assert failed   File: geometry.cpp  Line: 12\n\np != nullptr\n");
    EXPECT_EQ(answerer.m_Shown.buttons,
              QStringList({"   Report   ", "   Ignore   ", "   Ignore All   ", "Brk"}));
    EXPECT_NE(ReadLog().find("Assert failed   File: geometry.cpp  Line: 12\n\np != nullptr\n\n"),
              std::string::npos);
}

TEST_F(AssertTest, GenericAssertionsHaveNoBreak)
{
    for (const bool generic : {false, true})
    {
        DialogAnswerer answerer("Report");
        const char* expression = generic ? "x" : nullptr;
        EXPECT_FALSE(DoAssert(expression, "message", "f.cpp", 1, generic));
        EXPECT_TRUE(
            answerer.m_Shown.text.startsWith("Qor has detected an unexpected condition (non-fatal)."));
        EXPECT_EQ(answerer.m_Shown.buttons.size(), 3);
        EXPECT_FALSE(answerer.m_Shown.buttons.contains("Brk"));
    }
}

TEST_F(AssertTest, AssertionOnAWorkerThreadShowsTheDialogOnTheMainThread)
{
    bool mainThread = false;
    DialogAnswerer answerer("Ignore", [&mainThread] { mainThread = IsMainThread(); });
    std::atomic<bool> done{false};
    std::atomic<bool> result{true};
    std::thread worker(
        [&]
        {
            result = DoAssert("worker", nullptr, "w.cpp", 3, false);
            done = true;
        });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(answerer.m_Shown.dialogs, 1);
    EXPECT_TRUE(mainThread);
}

TEST_F(AssertTest, NestedAssertionIsNeitherLoggedNorShown)
{
    bool nestedResult = true;
    std::string logInside, logAfterNested;
    DialogAnswerer answerer("Ignore",
                            [&]
                            {
                                logInside = ReadLog();
                                nestedResult = DoAssert("nested", nullptr, "n.cpp", 9, false);
                                logAfterNested = ReadLog();
                            });
    EXPECT_FALSE(DoAssert("outer", nullptr, "o.cpp", 8, false));
    EXPECT_EQ(answerer.m_Shown.dialogs, 1);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(logAfterNested, logInside);
}

TEST_F(AssertTest, CommandProcessorAndStartupScriptSkipAssertions)
{
    DialogAnswerer answerer("Brk");
    const std::string before = ReadLog();
    g_AttachedToCommandProcessor = true;
    EXPECT_FALSE(DoAssert("a", nullptr, "a.cpp", 1, false));
    g_AttachedToCommandProcessor = false;
    g_RunningCommandLineStartupScript = true;
    EXPECT_FALSE(DoAssert("b", nullptr, "b.cpp", 2, false));
    g_RunningCommandLineStartupScript = false;
    EXPECT_EQ(ReadLog(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.m_Shown.dialogs, 0);
}

TEST_F(AssertTest, IgnoreAllStillLogsButShowsNoMoreDialogs)
{
    // Ignore All lasts for the process: run it in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DialogAnswerer answerer("Ignore All");
            bool ok = !DoAssert("first", nullptr, "i.cpp", 1, false) && answerer.m_Shown.dialogs == 1;
            ok = ok && !DoAssert("second", nullptr, "i.cpp", 2, false);
            QCoreApplication::processEvents();
            ok = ok && answerer.m_Shown.dialogs == 1 &&
                 ReadLog().find("i.cpp  Line: 2\n\nsecond\n") != std::string::npos;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
