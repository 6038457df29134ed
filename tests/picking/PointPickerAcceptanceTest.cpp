// A command script waits on a point picker in a shown viewport and gets its points from the user's mouse.

#include "PointPickerFixture.h"

#include "commands/CommandManager.h"
#include "commands/FactoryTracking.h"
#include "commands/GeometryFactory.h"
#include "commands/GeometryFactoryInput.h"
#include "picking/PointPickerCallbacks.h"
#include "picking/PointStreamPicker.h"
#include "runtime/AppFolders.h"
#include "script/Engine.h"
#include "script/MethodArgs.h"
#include "script/PointOM.h"
#include "script/ScriptHooks.h"
#include "script/Variant.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace
{
// A factory with no inputs of its own that counts its updates.
class CountingFactory : public GeometryFactoryBase
{
public:
    CountingFactory() { Initialize(nullptr); }
    const wchar_t* GetName() const override { return L"counting"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        if (table)
            *table = nullptr;
        if (count)
            *count = 0;
    }
    void Update() override { ++updates; }
    int updates = 0;
};

// The script's `qor` while the interface object model cannot make pickers yet: it hands out the test's
// picker, a factory input and a script point, and keeps what the script reports.
class PickingTestRoot : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(PickingTestRoot)
public:
    CRefPtr<PointPicker> picker;
    CRefPtr<PointPicker> innerPicker;
    CRefPtr<PointStreamPicker> streamPicker;
    // Made when the script first asks, as active factories of the running command.
    CRefPtr<CountingFactory> factoryA, factoryB;
    CRefPtr<QorScriptable> input;
    CRefPtr<QorScriptable> target;
    // A wrapper of a native function for a picker that only this root holds, until the script drops it.
    CRefPtr<PointPicker> wrappedPicker;
    CRefPtr<QorScriptable> keptWrapper;
    // Lets go of every native reference to the waiting picker.
    std::function<void()> releasePicker;
    std::wstring reported;

    QorVariant get_picker() { return static_cast<QorScriptable*>(picker.Get()); }
    QorVariant get_innerPicker() { return static_cast<QorScriptable*>(innerPicker.Get()); }
    QorVariant get_streamPicker() { return static_cast<QorScriptable*>(streamPicker.Get()); }
    QorVariant get_factoryA() { return Made(factoryA); }
    QorVariant get_factoryB() { return Made(factoryB); }
    QorVariant get_input() { return input.Get(); }
    QorVariant get_target() { return target.Get(); }
    QorVariant get_keptWrapper() { return keptWrapper.Get(); }
    QorVariant release(MethodArgs&)
    {
        if (releasePicker)
            releasePicker();
        return {};
    }
    QorVariant dropWrappedPicker(MethodArgs&)
    {
        wrappedPicker.Reset();
        return {};
    }
    QorVariant collect(MethodArgs&)
    {
        ScriptGarbageCollect();
        return {};
    }
    static QorVariant Made(CRefPtr<CountingFactory>& factory)
    {
        if (!factory)
        {
            factory = new CountingFactory;
            // As the command object's createFactory makes it.
            AddFactoryToActiveList(factory.Get());
        }
        return static_cast<QorScriptable*>(factory.Get());
    }
    QorVariant report(MethodArgs& args)
    {
        args.GetArg(0, reported);
        return {};
    }
};

QOR_SCRIPTABLE_MEMBERS(PickingTestRoot, QorScriptableBase)
{
    table.Getter(L"picker", &PickingTestRoot::get_picker);
    table.Getter(L"innerPicker", &PickingTestRoot::get_innerPicker);
    table.Getter(L"streamPicker", &PickingTestRoot::get_streamPicker);
    table.Getter(L"factoryA", &PickingTestRoot::get_factoryA);
    table.Getter(L"factoryB", &PickingTestRoot::get_factoryB);
    table.Getter(L"input", &PickingTestRoot::get_input);
    table.Getter(L"target", &PickingTestRoot::get_target);
    table.Getter(L"keptWrapper", &PickingTestRoot::get_keptWrapper);
    table.Method(L"report", &PickingTestRoot::report);
    table.Method(L"release", &PickingTestRoot::release);
    table.Method(L"dropWrappedPicker", &PickingTestRoot::dropWrappedPicker);
    table.Method(L"collect", &PickingTestRoot::collect);
}

PickingTestRoot* s_Root = nullptr;


// The test's commands folder.  The folder list is read once per process, so it is set, and read, before
// any test points the settings at a file of its own.
QString CommandsFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}
const bool s_CommandsFolderKnown = []
{
    Settings.SetIniFile((CommandsFolder() + "/qor.ini").toStdWString());
    Settings.SetString(L"Commands", L"AdditionalCommandsDirs", CommandsFolder().toStdWString());
    GetAdditionalCommandsDirs();
    return true;
}();

BasePoint3D<double> PointOf(const QorVariant& value)
{
    BasePoint3D<double> point{1e300, 1e300, 1e300};
    PointFromInterface(point, value);
    return point;
}

class PointPickerCommandTest : public PointPickerViewportTest
{
protected:
    void SetUp() override
    {
        PointPickerViewportTest::SetUp();
        if (IsSkipped())
            return;
        m_MadeManager = !GetCommandManager();
        if (m_MadeManager)
            CreateCommandManager();
        root = new PickingTestRoot;
        root->picker = picker;
        s_Root = root.Get();
        SetRootObjectModelGetter([]() -> QorScriptable* { return s_Root; });
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        SetRootObjectModelGetter(nullptr);
        s_Root = nullptr;
        root.Reset();
        ScriptGarbageCollect();
        if (m_MadeManager)
            DestroyCommandManager();
        PointPickerViewportTest::TearDown();
    }

    // Runs the script as a command to its end while the user's steps come in.
    void RunCommandScript(const std::wstring& script, UserInput& user)
    {
        // A new name each time: command scripts are cached by their file.
        static int count = 0;
        const QString name = QString("PickingTest%1").arg(++count);
        QFile file(CommandsFolder() + "/" + name + ".js");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString::fromStdWString(script).toUtf8());
        file.close();
        user.Start();
        ASSERT_TRUE(GetCommandManager()->ExecCommand(name.toStdWString(), false, true));
        for (int i = 0; i < 10 && (IsACommandPending() || IsACommandRunning()); ++i)
            GetCommandManager()->ProcessCommandActions();
        EXPECT_TRUE(user.Finish());
        EXPECT_FALSE(IsACommandRunning());
    }

    CRefPtr<PickingTestRoot> root;
    bool m_MadeManager = false;
};
} // namespace

TEST_F(PointPickerCommandTest, CommandGetsGridSnappedPointsBoundTargetsFollowAndHistoryGivesBasePoint)
{
    SetGridSnap(true, 0.5);
    root->input = CreateInput(FactoryInput_Point);
    root->target = CreatePoint({0, 0, 0});
    const QPoint first = Pixel({1.26, -0.74, 0});
    const QPoint second = Pixel({-1.01, 0.49, 0});

    UserInput user;
    user.Move(viewport, Pixel({0.3, 0.2, 0})).Move(viewport, first);
    // The bound targets follow the moves before the click.
    BasePoint3D<double> inputBeforeClick, targetBeforeClick;
    user.Step(
        [&]
        {
            inputBeforeClick = PointOf(static_cast<GeometryFactoryInputBase*>(root->input.Get())->GetValue());
            targetBeforeClick = PointOf(QorVariant(root->target.Get()));
        });
    user.Press(viewport, Qt::LeftButton, first).Release(viewport, Qt::LeftButton, first);
    user.Move(viewport, second).Press(viewport, Qt::LeftButton, second).Release(viewport, Qt::LeftButton, second);
    RunCommandScript(LR"(
        var picker = qor.picker;
        var updates = 0;
        picker.bindResultPt(qor.input);
        picker.bindResultPt(qor.target);
        picker.bindFunc(function (p) { updates++; });
        var firstOk = picker.waitForEvent();
        var a = picker.pt;
        var hadBase = picker.hasBasePt;
        var secondOk = picker.waitForEvent();
        var b = picker.pt;
        var base = picker.basept;
        qor.report([firstOk, a.x, a.y, a.z, hadBase, secondOk, b.x, b.y, base.x, base.y, updates > 1].join(","));
    )",
                     user);
    EXPECT_EQ(root->reported, L"true,1.5,-0.5,0,true,true,-1,0.5,-1,0.5,true");
    EXPECT_THAT(inputBeforeClick, NearPoint(BasePoint3D<double>{1.5, -0.5, 0}));
    EXPECT_THAT(targetBeforeClick, NearPoint(BasePoint3D<double>{1.5, -0.5, 0}));
}

// A pick nested in the outer command's wait starts with an empty history and leaves the outer one as it was.
TEST_F(PointPickerCommandTest, NestedPickHasItsOwnHistory)
{
    SetGridSnap(true, 0.5);
    root->innerPicker = CreatePointPicker();
    const QPoint a = Pixel({1, 1, 0}), b = Pixel({-1, -1, 0}), c = Pixel({0.5, -1, 0});
    UserInput user;
    user.Move(viewport, a).Press(viewport, Qt::LeftButton, a).Release(viewport, Qt::LeftButton, a);
    user.Move(viewport, Pixel({0.2, 0.2, 0}));
    user.Move(viewport, b).Press(viewport, Qt::LeftButton, b).Release(viewport, Qt::LeftButton, b);
    user.Move(viewport, c).Move(viewport, c + QPoint(1, 0)).Press(viewport, Qt::LeftButton, c);
    user.Release(viewport, Qt::LeftButton, c);
    RunCommandScript(LR"(
        var outer = qor.picker, inner = qor.innerPicker;
        outer.waitForEvent();
        var started = false, innerHadBase, innerPt, baseAfterInner;
        outer.bindFunc(function (p) {
            if (started) { baseAfterInner = p.basept; return; }
            started = true;
            inner.bindFunc(function (q) { innerHadBase = q.hasBasePt; });
            inner.waitForEvent();
            innerPt = inner.pt;
        });
        var ok = outer.waitForEvent();
        var c = outer.pt;
        qor.report([innerHadBase, innerPt.x, innerPt.y, baseAfterInner.x, baseAfterInner.y, ok, c.x, c.y].join(","));
    )",
                     user);
    EXPECT_EQ(root->reported, L"false,-1,-1,1,1,true,0.5,-1");
}

// A snap function that cancels its picker ends the command's wait with the cancel.
TEST_F(PointPickerCommandTest, SnapFunctionCancellingEndsTheWaitWithTheCancel)
{
    const QPoint at = Pixel({0.3, 0.3, 0});
    UserInput user;
    user.Move(viewport, at).Press(viewport, Qt::LeftButton, at).Release(viewport, Qt::LeftButton, at);
    RunCommandScript(LR"(
        var picker = qor.picker;
        var calls = 0;
        picker.addSnapFunc(function (p) { calls++; p.cancel(); });
        picker.bindFunc(function (p) { calls += 100; });
        var ok = picker.waitForEvent();
        qor.report([ok, picker.cancelReason, calls].join(","));
    )",
                     user);
    EXPECT_EQ(root->reported, L"false,scriptcall,1");
    EXPECT_TRUE(GetPointPickerData().points.empty());
}

// A script that cancels the waiting picker, or lets go of it and collects its garbage, from inside a snap
// function, a post function or a bound function, ends cleanly: a cancel ends the wait with false and the
// cancel's reason, a release leaves the click to finish the pick where it was.  A wrapper the script kept of a picker
// that is gone does nothing when called, inside a callback or after the wait.
TEST_F(PointPickerCommandTest, ScriptsCancellingOrReleasingThePickerInsideItsCallbacksEndCleanly)
{
    struct Case
    {
        const wchar_t* list;
        const wchar_t* action;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"addSnapFunc", L"p.cancel()", L"false,scriptcall,true"},
        {L"addSnapPostFunc", L"p.cancel()", L"false,scriptcall,true"},
        {L"bindFunc", L"p.cancel()", L"false,scriptcall,true"},
        {L"bindFuncPostUpdate", L"p.cancel()", L"false,scriptcall,true"},
        {L"addSnapFunc", L"qor.release(); picker = null; qor.collect()", L"true,0.30 0.30,true"},
        {L"addSnapPostFunc", L"qor.release(); picker = null; qor.collect()", L"true,0.30 0.30,true"},
        {L"bindFunc", L"qor.release(); picker = null; qor.collect()", L"true,0.30 0.30,true"},
        {L"bindFuncPostUpdate", L"qor.release(); picker = null; qor.collect()", L"true,0.30 0.30,true"},
    };
    int wrapperCalls = 0;
    for (const Case& c : cases)
    {
        const std::string name = QString::fromWCharArray(c.list).toStdString() + ": " +
                                 QString::fromWCharArray(c.action).toStdString();
        SCOPED_TRACE(name);
        ClearPickedPoints();
        picker = CreatePointPicker();
        root->picker = picker;
        root->releasePicker = [this]
        {
            root->picker.Reset();
            picker.Reset();
        };
        root->wrappedPicker = CreatePointPicker();
        // Reads the picker, so that a call through a dangling pointer would show under the address sanitizer.
        root->keptWrapper = new TargetFuncWrapper(root->wrappedPicker.Get(), [&](PointPicker* p)
                                                  { wrapperCalls += p->pointValid ? 2 : 1; });
        wrapperCalls = 0;
        const QPoint at = Pixel({0.3, 0.3, 0});
        UserInput user;
        user.Move(viewport, Pixel({0.2, 0.2, 0})).Move(viewport, at);
        user.Press(viewport, Qt::LeftButton, at).Release(viewport, Qt::LeftButton, at);
        // The bound functions run only when the point changes.
        RunCommandScript(std::wstring(LR"(
            var picker = qor.picker, waiting = picker;
            var kept = qor.keptWrapper;
            qor.dropWrappedPicker();
            var acted = false;
            picker.)") + c.list + LR"((function (p) {
                kept();
                if (!acted) { acted = true; )" + c.action + LR"(; }
            });
            var ok = waiting.waitForEvent();
            kept();
            var at = ok ? waiting.pt.x.toFixed(2) + " " + waiting.pt.y.toFixed(2) : waiting.cancelReason;
            qor.report([ok, at, acted].join(","));
        )",
                         user);
        EXPECT_EQ(root->reported, c.expected);
        EXPECT_EQ(wrapperCalls, 0);
        root->releasePicker = nullptr;
    }
}

// A function bound as an object and the name of its member (as command scripts bind a factory's update) is
// kept by the picker and called on every update: the member read for the binding lives on with it.
TEST_F(PointPickerCommandTest, AFunctionBoundByObjectAndMemberNameIsCalledOnUpdates)
{
    const QPoint at = Pixel({1, 1, 0});
    UserInput user;
    user.Move(viewport, Pixel({0.5, 0.5, 0})).Move(viewport, at);
    user.Press(viewport, Qt::LeftButton, at).Release(viewport, Qt::LeftButton, at);
    RunCommandScript(LR"(
        var picker = qor.picker;
        var calls = 0;
        var listener = { update: function (p) { calls++; } };
        picker.bindFunc(listener, "update");
        picker.bindFunc(qor, "report");
        var ok = picker.waitForEvent();
        qor.report([ok, calls > 0].join(","));
    )",
                     user);
    EXPECT_EQ(root->reported, L"true,true");
}

// A stroke drawn with the button held: the press keeps its point, a move 3 across and 3 down from the last
// kept point adds nothing (18 < 25 pixels squared), 3 across and 4 down adds one; every kept point becomes
// one new point input of each bound factory, the factories are updated once a point, a bound object that is
// no factory gets nothing, and the release ends the wait and lets go of the mouse.
TEST_F(PointPickerCommandTest, AStreamPickerKeepsPointsFivePixelsApartAndFeedsBoundFactories)
{
    SetGridSnap(false, 1);
    root->streamPicker = CreatePointStreamPicker();
    root->target = CreatePoint({7, 7, 7});
    const QPoint start = Pixel({0, 0, 0});
    const QPoint second = start + QPoint(3, 4);
    UserInput user;
    user.Move(viewport, start).Press(viewport, Qt::LeftButton, start);
    user.Move(viewport, start + QPoint(3, 3)).Move(viewport, second).Move(viewport, second + QPoint(-2, 1));
    user.Move(viewport, second + QPoint(20, 0)).Release(viewport, Qt::LeftButton, second + QPoint(20, 0));
    bool grabbedAfter = true;
    user.Step([&] { grabbedAfter = QWidget::mouseGrabber() != nullptr; });
    RunCommandScript(LR"(
        var picker = qor.streamPicker;
        picker.bind(qor.factoryA);
        picker.bind(qor.factoryB);
        picker.bind(qor.target);
        var ok = picker.waitForEvent();
        var last = picker.getPoint(picker.numPoints - 1), screen = picker.getPoint2D(1);
        var error = "";
        try { picker.getPoint(picker.numPoints); } catch (e) { error = String(e); }
        qor.report([ok, picker.numPoints, last.x.toFixed(3), last.y.toFixed(3), screen.x, screen.y,
                    qor.factoryA.numInputs, qor.factoryB.numInputs, error !== ""].join(","));
    )",
                     user);
    const BasePoint3D<double> end = root->streamPicker->GetWorldPoints().back();
    char expected[160];
    std::snprintf(expected, sizeof expected, "true,3,%.3f,%.3f,%d,%d,3,3,true", end.x, end.y, second.x(),
                  second.y());
    EXPECT_EQ(root->reported, QString(expected).toStdWString());
    ASSERT_TRUE(root->factoryA && root->factoryB);
    EXPECT_EQ(root->factoryA->updates, 3);
    EXPECT_EQ(root->factoryB->updates, 3);
    EXPECT_FALSE(grabbedAfter);
    // The points lie on the construction plane where the cursor was.
    EXPECT_THAT(root->streamPicker->GetWorldPoints().front(), NearPoint(BasePoint3D<double>{0, 0, 0}));
    EXPECT_NEAR(end.z, 0, 1e-12);
}

// Esc during a stroke ends the wait with false and lets go of the mouse; the next wait starts empty.
TEST_F(PointPickerCommandTest, EscapeDuringAStrokeCancelsAndReleasesTheMouse)
{
    root->streamPicker = CreatePointStreamPicker();
    const QPoint start = Pixel({0, 0, 0});
    UserInput user;
    user.Move(viewport, start).Press(viewport, Qt::LeftButton, start).Move(viewport, start + QPoint(30, 0));
    bool grabbedDuring = false;
    user.Step([&] { grabbedDuring = QWidget::mouseGrabber() == viewport; });
    user.Key(viewport, Qt::Key_Escape);
    RunCommandScript(LR"(
        var picker = qor.streamPicker;
        var ok = picker.waitForEvent();
        qor.report([ok, picker.cancelReason, picker.numPoints].join(","));
    )",
                     user);
    EXPECT_EQ(root->reported, L"false,escape,2");
    EXPECT_TRUE(grabbedDuring);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(30, 0));
}
