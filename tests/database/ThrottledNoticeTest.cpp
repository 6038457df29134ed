#include "DatabaseFixture.h"

#include "database/UpdateThrottler.h"
#include "objects/PointObject.h"

#include <QElapsedTimer>

namespace
{
uint64_t s_Now = 0;
uint64_t Now()
{
    return s_Now;
}

// Drives the throttler's ticks on a simulated clock: one tick every half period while the timer runs.
class SimulatedTicks
{
public:
    explicit SimulatedTicks(UpdateThrottler& throttler) : m_Throttler(throttler)
    {
        s_Now = 1000;
        throttler.SetClock(&Now);
    }
    // Advances the clock to `until`, ticking on the way; the first tick comes half a period after start.
    void RunTo(uint64_t until)
    {
        while (m_Throttler.IsTimerRunning())
        {
            if (!m_TimerStart)
                m_TimerStart = s_Now, m_NextTick = s_Now + m_Throttler.GetPeriod() / 2;
            if (m_NextTick > until)
                break;
            s_Now = m_NextTick;
            m_Throttler.OnTimer();
            m_NextTick += m_Throttler.GetPeriod() / 2;
        }
        if (!m_Throttler.IsTimerRunning())
            m_TimerStart = 0;
        s_Now = until;
    }

private:
    UpdateThrottler& m_Throttler;
    uint64_t m_TimerStart = 0;
    uint64_t m_NextTick = 0;
};

TEST(UpdateThrottlerTest, TenChangesGiveOneNoticeAfterTheQuietPeriod)
{
    EnsureTestCoreApplication();
    std::vector<uint64_t> notices;
    UpdateThrottler throttler([&] { notices.push_back(s_Now); }, 250);
    SimulatedTicks ticks(throttler);
    const uint64_t start = s_Now;
    for (int i = 0; i < 10; ++i)
    {
        ticks.RunTo(start + 100 * i);
        throttler.OnChange();
    }
    const uint64_t last = start + 900;
    ticks.RunTo(last + 1000);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_GE(notices[0] - last, 250u);
    EXPECT_LE(notices[0] - last, 375u);
    EXPECT_FALSE(throttler.IsTimerRunning());
}

// The ticks come from the toolkit's timer in the event loop.
TEST(UpdateThrottlerTest, EventLoopTimerDeliversTheNotice)
{
    EnsureTestCoreApplication();
    int notices = 0;
    UpdateThrottler throttler([&] { ++notices; }, 20);
    throttler.OnChange();
    EXPECT_TRUE(throttler.IsTimerRunning());
    QElapsedTimer clock;
    clock.start();
    while (notices == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(throttler.IsTimerRunning());
}

class PostponingThrottler : public UpdateThrottler
{
public:
    using UpdateThrottler::UpdateThrottler;
    bool ShouldPostponeThrottledUpdate() override { return postpone; }
    bool postpone = true;
};

TEST(UpdateThrottlerTest, PostponedNoticeComesOnTheFirstTickAfter)
{
    EnsureTestCoreApplication();
    int notices = 0;
    PostponingThrottler throttler([&] { ++notices; }, 250);
    SimulatedTicks ticks(throttler);
    throttler.OnChange();
    ticks.RunTo(s_Now + 2000);
    EXPECT_EQ(notices, 0);
    throttler.postpone = false;
    ticks.RunTo(s_Now + 125);
    EXPECT_EQ(notices, 1);
}

class DatabaseNoticeTest : public DatabaseTest
{
protected:
    DatabaseNoticeTest() : m_Ticks(*m_Database)
    {
        s_Browser = 0;
        GetDatabaseServices().updateSceneBrowser = [] { ++s_Browser; };
    }
    static inline int s_Browser = 0;
    SimulatedTicks m_Ticks;
};

TEST_F(DatabaseNoticeTest, NoticeRefreshesOnlyWhenTheRevisionMovedAndWaitsForPicks)
{
    m_Database->IncrementRevision();
    m_Ticks.RunTo(s_Now + 400);
    EXPECT_EQ(s_Browser, 1);

    // A show-subset pick holds the notice back.
    m_Database->SetPostponeNotices(true);
    m_Database->IncrementRevision();
    m_Ticks.RunTo(s_Now + 1000);
    EXPECT_EQ(s_Browser, 1);
    m_Database->SetPostponeNotices(false);
    m_Ticks.RunTo(s_Now + 125);
    EXPECT_EQ(s_Browser, 2);

    // An active factory holds it back too, unless an object picker waits idle.
    static bool pickerIdle = false;
    GetDatabaseServices().anyActiveFactories = [] { return true; };
    GetDatabaseServices().isIdleObjectPickerActive = [] { return pickerIdle; };
    EXPECT_TRUE(m_Database->ShouldPostponeThrottledUpdate());
    pickerIdle = true;
    EXPECT_FALSE(m_Database->ShouldPostponeThrottledUpdate());
}

TEST_F(DatabaseNoticeTest, OnlyANamedDocumentAnnouncesItsChanges)
{
    static std::vector<bool> modified;
    modified.clear();
    GetDatabaseServices().setWindowModified = [](bool m) { modified.push_back(m); };
    struct Receiver : PropertyChangeEventReceiver
    {
        void OnChanged(const std::wstring& name) override { names.push_back(name); }
        std::vector<std::wstring> names;
    } receiver;
    m_Database->GetPropertyChangeEventSource().Connect(&receiver);

    m_Database->IncrementRevision();
    m_Ticks.RunTo(s_Now + 400);
    EXPECT_TRUE(m_Database->IsDirty());
    EXPECT_FALSE(m_Database->IsCurrentFileChanged());
    EXPECT_TRUE(receiver.names.empty());

    m_Database->SetCurrentFileName(L"/tmp/model.3dm", OpenBehavior_Normal);
    receiver.names.clear();
    m_Database->IncrementRevision();
    m_Ticks.RunTo(s_Now + 400);
    EXPECT_TRUE(m_Database->IsCurrentFileChanged());
    EXPECT_EQ(receiver.names, std::vector<std::wstring>{L"currentFileChanged"});
    EXPECT_TRUE(modified.back());

    m_Database->SetSavedRevision(m_Database->GetRevision());
    m_Database->UpdateCurrentFileChanged();
    EXPECT_FALSE(m_Database->IsCurrentFileChanged());
    EXPECT_FALSE(modified.back());
    EXPECT_EQ(receiver.names.size(), 2u);
    m_Database->GetPropertyChangeEventSource().Disconnect(&receiver, true);
}
} // namespace
