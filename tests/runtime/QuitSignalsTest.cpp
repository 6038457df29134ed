#include "runtime/QuitSignals.h"

#include "ShellTestApp.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace
{
void (*HandlerOf(int signal))(int)
{
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// Restores a signal's action at the end of a test.
class KeepAction
{
public:
    explicit KeepAction(int signal) : m_Signal(signal) { ::sigaction(signal, nullptr, &m_Action); }
    ~KeepAction() { ::sigaction(m_Signal, &m_Action, nullptr); }

private:
    int m_Signal;
    struct sigaction m_Action = {};
};
} // namespace

TEST(QuitOnSignals, EachSignalEndsTheLoopThroughTheQuitFunction)
{
    EnsureTestApplication();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        const KeepAction keep(signal);
        std::signal(signal, SIG_DFL);
        int quitWith = 0;
        {
            QuitOnSignals quit(
                [&quitWith](int received)
                {
                    quitWith = received;
                    QCoreApplication::exit(7);
                });
            ASSERT_TRUE(quit.IsInstalled());
            EXPECT_NE(SIG_DFL, HandlerOf(signal));
            QTimer::singleShot(0, [signal] { ::raise(signal); });
            // A signal that would end the process kills the test instead of returning here.
            EXPECT_EQ(7, QCoreApplication::exec()) << signal;
            EXPECT_EQ(signal, quitWith);
            EXPECT_EQ(signal, quit.ReceivedSignal());
            EXPECT_EQ(SIG_DFL, HandlerOf(signal)) << "a second signal ends the process the ordinary way";
        }
        EXPECT_EQ(SIG_DFL, HandlerOf(signal));
    }
}

TEST(QuitOnSignals, PreviousHandlersComeBackAndIgnoredSignalsStayIgnored)
{
    EnsureTestApplication();
    const KeepAction keepInt(SIGINT);
    const KeepAction keepHup(SIGHUP);
    std::signal(SIGHUP, SIG_IGN); // as under nohup
    std::signal(SIGINT, SIG_DFL);
    {
        QuitOnSignals quit([](int) {});
        EXPECT_EQ(SIG_IGN, HandlerOf(SIGHUP));
        EXPECT_NE(SIG_DFL, HandlerOf(SIGINT));
        // Only one watcher at a time.
        QuitOnSignals second([](int) {});
        EXPECT_FALSE(second.IsInstalled());
    }
    EXPECT_EQ(SIG_IGN, HandlerOf(SIGHUP));
    EXPECT_EQ(SIG_DFL, HandlerOf(SIGINT));
}
