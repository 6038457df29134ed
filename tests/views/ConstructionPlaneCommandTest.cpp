// Placing the construction plane interactively: a scripted orientation picker walks the command through
// its stages, a recording command area holds the page and its check boxes.

#include "ViewPanelFixture.h"

#include "commands/CommandUILink.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"
#include "objects/ConstructionLine.h"
#include "script/Variant.h"
#include "views/ConstructionPlaneCommand.h"
#include "views/ConstructionPlanes.h"
#include "views/OrientationPickerLink.h"
#include "views/ViewLinks.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

namespace
{
using Plane = BaseParamPlane<double>;

// The command page: which pages were pushed and popped, and the check boxes' values.
class TestContainer : public CommandUIContainerInterface
{
public:
    void LoadUI(const std::wstring&) override {}
    bool IsFinishedLoading() const override { return true; }
    void FinishLoading() override {}
    bool HasLoadingDoc() const override { return false; }
    void ClearLoadingDoc() override {}
    void ClearUI() override {}
    size_t GetUIStackSize() const override { return pushed.size() - pops; }
    void PersistControls() override {}
    bool IsElementDisplayed(const std::wstring&) const override { return false; }
    bool GetElementProperty(const std::wstring& id, const std::wstring& name, QorVariant& value) override
    {
        const auto found = values.find(id);
        if (name != L"value" || found == values.end())
            return false;
        value = found->second;
        return true;
    }
    void SetElementProperty(const std::wstring&, const std::wstring&, const QorVariant&) override {}
    void SetElementDisplay(const std::wstring&, const std::wstring&) override {}
    void PushUI(const std::wstring& url) override { pushed.push_back(url); }
    void PopUI() override { ++pops; }

    std::vector<std::wstring> pushed;
    size_t pops = 0;
    std::map<std::wstring, bool> values;
};

enum Step_Type
{
    Step_Other,    // a wait that ends for anything else (a mouse move, another page event)
    Step_Finished, // the base point is picked
    Step_Done,
    Step_Reset,
    Step_Cancel,
    Step_Restart, // the command is started again while it waits
};

// What the picker of the running test does and saw.
struct PickerRun
{
    std::deque<Step_Type> script;
    Plane frame;
    Plane defaultFrame;
    int axisStageAtWait = -1; // the wait before which the axis stage began
    int waits = 0;
    std::vector<std::wstring> uiLog;
    std::vector<CRefPtr<ConstructionLine>> shown;
    size_t pagesAtRestart = 0;
    bool resetQueuedAtRestart = false;
};
PickerRun* s_Run = nullptr;

// Each wait leaves a temporary line in the database, as the picker's display does, and ends with the next
// step of the script.
class TestPicker : public OrientationPickerInterface
{
public:
    void SetDefaultFrame(const Plane& frame) override { s_Run->defaultFrame = frame; }
    bool WaitForEvent() override
    {
        CRefPtr<ConstructionLine> line = CreateConstructionLine({{0, 0, 0}, {1, 0, 0}}, true);
        GetGeometryDatabase()->AddObject(line);
        s_Run->shown.push_back(line);
        ++s_Run->waits;
        m_Event = s_Run->script.front();
        s_Run->script.pop_front();
        if (m_Event == Step_Restart)
            Restart();
        return m_Event != Step_Cancel;
    }
    bool IsFinished() const override { return m_Event == Step_Finished; }
    bool IsDone() const override { return m_Event == Step_Done; }
    bool IsUIEvent(const wchar_t* name) const override
    {
        return m_Event == Step_Reset && std::wstring(name) == L"Reset";
    }
    void InitEditAxisStage() override { s_Run->axisStageAtWait = s_Run->waits; }
    Plane GetFrame() const override { return s_Run->frame; }

private:
    // Nobody waits in this test, so the second start's event is queued; the picker takes it as its own.
    void Restart()
    {
        SetCPlaneInteractive();
        WaitableObjectManager& manager = GetWaitableObjectManager();
        s_Run->pagesAtRestart = static_cast<TestContainer*>(GetCommandUIContainer())->pushed.size();
        for (const AccumulatedWaitableObjectEvent& event : manager.GetQueuedEvents())
            if (event.kind == WaitableEvent_UIEvent && event.name == L"Reset")
                s_Run->resetQueuedAtRestart = true;
        manager.ClearWaitableObjectEvents();
        m_Event = Step_Reset;
    }

    Step_Type m_Event = Step_Other;
};

class CPlaneCommandTest : public ::testing::Test
{
protected:
    CPlaneCommandTest() : m_SavedLinks(GetViewLinks())
    {
        // The database's timers need an application; the one the viewport tests share when there is a
        // display.
        static int argc = 1;
        static char name[] = "viewport_test";
        static char* argv[] = {name, nullptr};
        if (!EnsureViewportTestApp() && !QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // A document that an earlier test's panel started keeps its own database.
        m_OwnDatabase = !GetGeometryDatabase();
        if (m_OwnDatabase)
            CreateDocumentGeometryDatabase();
        SetCommandUIContainer(&container);
        ViewLinks& links = GetViewLinks();
        links.createOrientationPicker = [] { return std::unique_ptr<OrientationPickerInterface>(new TestPicker); };
        links.beginUIUpdate = [] { s_Run->uiLog.push_back(L"begin"); };
        links.showUI = [](const std::wstring& id) { s_Run->uiLog.push_back(L"show " + id); };
        links.hideUI = [](const std::wstring& id) { s_Run->uiLog.push_back(L"hide " + id); };
        links.endUIUpdate = [] { s_Run->uiLog.push_back(L"end"); };
    }
    ~CPlaneCommandTest() override
    {
        SetCPlane(c_WorldPlane, false, false);
        GetViewLinks() = m_SavedLinks;
        SetCommandUIContainer(nullptr);
        s_Run = nullptr;
        if (m_OwnDatabase)
            ReleaseDocumentGeometryDatabase();
    }

    // Runs the command from the tilted plane with a fresh page and a picker that follows the script and
    // offers the picked frame; the page is taken off and the picker's lines are gone at the end.
    PickerRun& Run(const std::deque<Step_Type>& script, const std::map<std::wstring, bool>& page = {})
    {
        SetCPlane(tilted, false, false);
        container = TestContainer();
        container.values = page;
        m_Run = PickerRun();
        m_Run.script = script;
        m_Run.frame = picked;
        s_Run = &m_Run;
        SetCPlaneInteractive();
        EXPECT_EQ(container.pushed, std::vector<std::wstring>{L"qor://ui/CPlane.htm"});
        EXPECT_EQ(container.pops, 1u);
        for (const CRefPtr<ConstructionLine>& line : m_Run.shown)
            EXPECT_FALSE(line->IsInDatabase());
        return m_Run;
    }

    void ExpectCPlane(const Plane& plane, bool applyToAll, bool orient)
    {
        EXPECT_EQ(GetGlobalCPlane(), plane);
        EXPECT_EQ(GetApplyGlobalCPlaneToAllViews(), applyToAll);
        EXPECT_EQ(GetCPlaneOrientOrthoViews(), orient);
    }

    // Turned a quarter about the world X axis, away from the origin.
    const Plane tilted{{1, 2, 3}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    const Plane picked{{4, 5, 6}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    TestContainer container;

private:
    PickerRun m_Run;
    ViewLinks m_SavedLinks;
    bool m_OwnDatabase = false;
};
} // namespace

TEST_F(CPlaneCommandTest, BothStagesSetThePickedFrameWithThePageSwitches)
{
    struct Case
    {
        std::deque<Step_Type> script;
        int firstStageWaits;
        std::map<std::wstring, bool> page;
        bool applyToAll, orient;
    };
    const Case cases[] = {
        // No check boxes read: both on.  "done" also ends the base-point stage.
        {{Step_Other, Step_Finished, Step_Other, Step_Done}, 2, {}, true, true},
        {{Step_Done, Step_Done}, 1, {}, true, true},
        {{Step_Finished, Step_Done}, 1, {{L"ApplyToAll", true}, {L"OrientOrthoViews", false}}, true, false},
        // Not applied to all views, the orientation switch is not read and stays on.
        {{Step_Finished, Step_Done}, 1, {{L"ApplyToAll", false}, {L"OrientOrthoViews", false}}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        const PickerRun& run = Run(c.script, c.page);
        ExpectCPlane(picked, c.applyToAll, c.orient);
        EXPECT_EQ(run.defaultFrame, tilted);
        EXPECT_TRUE(run.script.empty());
        // The axis stage begins after the wait that ended the first stage, with the page switched over.
        EXPECT_EQ(run.axisStageAtWait, c.firstStageWaits);
        EXPECT_EQ(run.uiLog, (std::vector<std::wstring>{L"begin", L"hide OrientationPickerAlignToObjects",
                                                        L"hide FlipAlignedZAxis", L"hide AlignSeparatorLine",
                                                        L"hide FirstPrompt", L"show SecondPrompt", L"end"}));
    }
}

TEST_F(CPlaneCommandTest, CancelKeepsThePlaneAndResetPutsTheWorldPlaneBack)
{
    struct Case
    {
        std::deque<Step_Type> script;
        bool reset;
    };
    const Case cases[] = {
        {{Step_Cancel}, false},
        {{Step_Finished, Step_Other, Step_Cancel}, false},
        {{Step_Other, Step_Reset}, true},
        {{Step_Finished, Step_Reset}, true},
        // Started again while it runs: only "Reset" is sent, in either stage.
        {{Step_Restart}, true},
        {{Step_Finished, Step_Restart}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        const PickerRun& run = Run(c.script, {{L"ApplyToAll", false}});
        if (c.reset)
            ExpectCPlane(c_WorldPlane, true, true);
        else
            ExpectCPlane(tilted, false, false);
        EXPECT_TRUE(run.script.empty());
        if (c.script.back() == Step_Restart)
        {
            EXPECT_EQ(run.pagesAtRestart, 1u);
            EXPECT_TRUE(run.resetQueuedAtRestart);
        }
    }
    EXPECT_TRUE(GetWaitableObjectManager().GetQueuedEvents().empty());
}

TEST_F(CPlaneCommandTest, WithoutAPickerNothingChanges)
{
    GetViewLinks().createOrientationPicker = nullptr;
    const PickerRun& run = Run({});
    ExpectCPlane(tilted, false, false);
    EXPECT_EQ(run.waits, 0);
    EXPECT_TRUE(run.uiLog.empty());
}
