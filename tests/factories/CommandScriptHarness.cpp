#include "CommandScriptHarness.h"

#include "commands/CommandLink.h"
#include "commands/CommandManager.h"
#include "commands/FactoryRegistry.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/Selection.h"
#include "database/UndoManager.h"
#include "picking/ObjectPicker.h"
#include "picking/PointPicker.h"
#include "runtime/Settings.h"
#include "script/CoordinateFrameOM.h"
#include "script/Engine.h"
#include "script/MethodArgs.h"
#include "script/PickedPointOM.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "script/VectorMathOM.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <deque>

namespace
{
std::vector<CRefPtr<GeometryFactoryBase>> s_Factories;
std::vector<std::wstring> s_Errors;
bool s_FailedShown = false;
std::vector<std::wstring> s_CommandBarNotes;
void (*s_ShowCalculationFailed)(bool) = nullptr;
std::deque<CommandScriptTest::Pick> s_Picks;
std::deque<CommandScriptTest::ObjectPick> s_ObjectPicks;
std::map<std::wstring, QorVariant> s_Options;

// The command object: factory creation over the real registry, and the command options over a map.
class TestCommandOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestCommandOM)
public:
    QorVariant createFactory(MethodArgs& args)
    {
        std::wstring name;
        if (!args.GetArg(0, name))
            return ThrowRequiredArgMissing(0, name);
        GeometryFactoryBase* factory = CreateFactory(name, nullptr);
        if (!factory)
            return ThrowInvalidArgument(0);
        AddFactoryToActiveList(factory);
        s_Factories.emplace_back(factory);
        return static_cast<QorScriptable*>(factory);
    }
    QorVariant getOption(MethodArgs& args)
    {
        std::wstring name;
        args.GetArg(0, name);
        const auto found = s_Options.find(name);
        return found != s_Options.end() ? found->second : QorVariant();
    }
    QorVariant setOption(MethodArgs& args)
    {
        std::wstring name;
        QorVariant value;
        if (args.GetArg(0, name) && args.GetArg(1, value))
            s_Options[name] = value;
        return {};
    }
};

QOR_SCRIPTABLE_MEMBERS(TestCommandOM, QorScriptableBase)
{
    table.Method(L"createFactory", &TestCommandOM::createFactory);
    table.Method(L"getOption", &TestCommandOM::getOption);
    table.Method(L"setOption", &TestCommandOM::setOption);
}

// What a point picker hands a script: a point with where it was picked on the screen.
class TestPickOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestPickOM)
public:
    QorVariant pickedPoint(MethodArgs& args)
    {
        BasePoint3D<double> point;
        BasePoint2D<double> screen;
        if (!args.GetArg(0, point.x) || !args.GetArg(1, point.y) || !args.GetArg(2, point.z) ||
            !args.GetArg(3, screen.x) || !args.GetArg(4, screen.y))
            return ThrowInvalidArgument();
        return static_cast<QorScriptable*>(CreatePickedPoint(point, screen, {}, nullptr));
    }
};

QOR_SCRIPTABLE_MEMBERS(TestPickOM, QorScriptableBase)
{
    table.Method(L"pickedPoint", &TestPickOM::pickedPoint);
}

// A point picker that answers each wait with the next queued pick, and with a cancel when none is left.  A
// real picker underneath, so that code asking for one (image snaps) takes it; its script members are these.
class TestPointPickerOM : public PointPicker
{
    QOR_SCRIPTABLE_CLASS(TestPointPickerOM)
public:
    QorVariant waitForEvent(MethodArgs&)
    {
        if (s_Picks.empty())
            return false;
        m_Pick = s_Picks.front();
        s_Picks.pop_front();
        if (m_Pick.userAction)
            m_Pick.userAction();
        return true;
    }
    QorVariant get_pt()
    {
        return static_cast<QorScriptable*>(::CreatePickedPoint(m_Pick.point, {}, m_Pick.snaps, nullptr));
    }
    // The construction plane, the world's xy plane, as the real picker gives it: at its own origin.
    QorVariant get_cplane() { return static_cast<QorScriptable*>(CreateCoordinateFrame(BaseParamPlane<double>())); }
    // The construction plane's axes at the picked point.
    QorVariant get_ptframe()
    {
        BaseParamPlane<double> frame;
        frame.origin = m_Pick.point;
        return static_cast<QorScriptable*>(CreateCoordinateFrame(frame));
    }
    QorVariant setBasePt(MethodArgs&) { return {}; }
    // A pick, or the event of the options page the test queued.
    QorVariant get_event() { return m_Pick.event; }
    // Snap functions, bindings and restrictions have no cursor to act on here.
    QorVariant ignore(MethodArgs&) { return {}; }
    QorVariant get_setting() { return {}; }
    void put_setting(QorVariant&) {}

private:
    CommandScriptTest::Pick m_Pick;
};

QOR_SCRIPTABLE_MEMBERS(TestPointPickerOM, QorScriptableBase)
{
    table.Method(L"waitForEvent", &TestPointPickerOM::waitForEvent);
    table.Getter(L"pt", &TestPointPickerOM::get_pt);
    table.Getter(L"cplane", &TestPointPickerOM::get_cplane);
    table.Getter(L"ptframe", &TestPointPickerOM::get_ptframe);
    table.Method(L"setBasePt", &TestPointPickerOM::setBasePt);
    table.Getter(L"event", &TestPointPickerOM::get_event);
    for (const wchar_t* name : {L"addSnapFunc", L"bindFunc", L"bindResultPt", L"bindResultFrame", L"clearBindings",
                                L"restrictToLinePtDir", L"restrictToObject", L"restrictToPlane",
                                L"restrictToPlaneThroughPt"})
        table.Method(name, &TestPointPickerOM::ignore);
    for (const wchar_t* name : {L"finishOnMouseDown", L"finishOnMouseUp", L"disableBasePt"})
        table.Property(name, &TestPointPickerOM::get_setting, &TestPointPickerOM::put_setting);
}

// An object picker that answers each wait with the next queued object pick.  With none left, its first
// wait takes what the real picker takes on entering its wait (the objects selected before the command
// started that pass its filter and counts, edit points too when allowed) and finishes with them, as the
// real one does; any other wait is cancelled.
class TestObjectPickerOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestObjectPickerOM)
public:
    QorVariant waitForEvent(MethodArgs&)
    {
        if (s_ObjectPicks.empty())
        {
            const bool tookSelection = !m_Waited && m_Real->GetSelection(true);
            m_Waited = true;
            m_Pick = {{}, tookSelection ? L"finished" : L"cancel"};
            if (tookSelection)
                for (const CRefPtr<GeomObjectBase>& object : m_Real->pickedObjects)
                    m_Pick.objects.push_back(object.Get());
            return tookSelection;
        }
        m_Waited = true;
        m_Pick = s_ObjectPicks.front();
        s_ObjectPicks.pop_front();
        if (m_Pick.choose)
            m_Pick.objects = m_Pick.choose();
        return true;
    }
    QorVariant get_event() { return m_Pick.event; }
    QorVariant get_objects()
    {
        return static_cast<QorScriptable*>(
            CreateObjectList(std::vector<CRefPtr<GeomObjectBase>>(m_Pick.objects.begin(), m_Pick.objects.end())));
    }
    QorVariant done(MethodArgs&) { return !m_Pick.objects.empty(); }
    template <ObjectFilter::Flags kind> QorVariant allow(MethodArgs&)
    {
        m_Real->filter.Allow(kind);
        return {};
    }
    QorVariant allowEditPoints(MethodArgs&)
    {
        m_Real->allowEditPoints = true;
        return {};
    }
    QorVariant resetAllow(MethodArgs&)
    {
        m_Real->filter.Reset();
        return {};
    }
    QorVariant ignore(MethodArgs&) { return {}; }
    QorVariant get_min() { return m_Real->get_min(); }
    void put_min(QorVariant& value) { m_Real->put_min(value); }
    QorVariant get_max() { return m_Real->get_max(); }
    void put_max(QorVariant& value) { m_Real->put_max(value); }
    QorVariant get_setting() { return {}; }
    void put_setting(QorVariant&) {}

private:
    CommandScriptTest::ObjectPick m_Pick;
    // Holds the filter and counts the script set, and reads the selection as the real picker does.
    CRefPtr<ObjectPicker> m_Real{CreateObjectPicker()};
    bool m_Waited = false;
};

QOR_SCRIPTABLE_MEMBERS(TestObjectPickerOM, QorScriptableBase)
{
    using O = TestObjectPickerOM;
    table.Method(L"waitForEvent", &O::waitForEvent);
    table.Getter(L"event", &O::get_event);
    table.Getter(L"objects", &O::get_objects);
    table.Method(L"done", &O::done);
    table.Method(L"allowCurves", &O::allow<ObjectFilter::Curves>);
    table.Method(L"allowStandaloneCurves", &O::allow<ObjectFilter::StandaloneCurves>);
    table.Method(L"allowEdgeCurves", &O::allow<ObjectFilter::EdgeCurves>);
    table.Method(L"allowFaces", &O::allow<ObjectFilter::Faces>);
    table.Method(L"allowBReps", &O::allow<ObjectFilter::BReps>);
    table.Method(L"allowPointObjects", &O::allow<ObjectFilter::PointObjects>);
    table.Method(L"allowTopLevelObjects", &O::allow<ObjectFilter::TopLevelObjects>);
    table.Method(L"allowAnnotations", &O::allow<ObjectFilter::Annotations>);
    table.Method(L"allowEditPoints", &O::allowEditPoints);
    table.Method(L"resetAllow", &O::resetAllow);
    table.Method(L"disableWindowing", &O::ignore);
    table.Property(L"min", &O::get_min, &O::put_min);
    table.Property(L"max", &O::get_max, &O::put_max);
    for (const wchar_t* name : {L"finishOnPick", L"autoFaceDrillDown"})
        table.Property(name, &O::get_setting, &O::put_setting);
}

// The command-bar page's window: the notes shown in it.
class TestCommandBarOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestCommandBarOM)
public:
    QorVariant ShowNote(MethodArgs& args)
    {
        std::wstring text;
        args.GetArg(0, text);
        s_CommandBarNotes.push_back(text);
        return {};
    }
};

QOR_SCRIPTABLE_MEMBERS(TestCommandBarOM, QorScriptableBase)
{
    table.Method(L"ShowNote", &TestCommandBarOM::ShowNote);
}

class TestUIOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestUIOM)
public:
    QorVariant get_commandBar() { return static_cast<QorScriptable*>(m_CommandBar.Get()); }
    QorVariant createPointPicker(MethodArgs&) { return static_cast<QorScriptable*>(new TestPointPickerOM); }
    QorVariant createObjectPicker(MethodArgs&) { return static_cast<QorScriptable*>(new TestObjectPickerOM); }
    // The command page's batched show and hide: no page here,
    QorVariant ignore(MethodArgs&) { return {}; }

private:
    CRefPtr<TestCommandBarOM> m_CommandBar{new TestCommandBarOM};
};

QOR_SCRIPTABLE_MEMBERS(TestUIOM, QorScriptableBase)
{
    table.Getter(L"commandBar", &TestUIOM::get_commandBar);
    table.Method(L"createPointPicker", &TestUIOM::createPointPicker);
    table.Method(L"createObjectPicker", &TestUIOM::createObjectPicker);
    // Nor controls to bind.
    for (const wchar_t* name : {L"beginUIUpdate", L"showUI", L"hideUI", L"endUIUpdate", L"bindUIToInput"})
        table.Method(name, &TestUIOM::ignore);
}

class TestRootOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestRootOM)
public:
    QorVariant get_command() { return static_cast<QorScriptable*>(m_Command.Get()); }
    QorVariant get_vectorMath() { return static_cast<QorScriptable*>(m_VectorMath.Get()); }
    QorVariant get_test() { return static_cast<QorScriptable*>(m_Pick.Get()); }
    QorVariant get_ui() { return static_cast<QorScriptable*>(m_UI.Get()); }
    QorVariant get_geometryDatabase() { return static_cast<QorScriptable*>(GetGeometryDatabase()); }

private:
    CRefPtr<TestCommandOM> m_Command{new TestCommandOM};
    CRefPtr<VectorMathObjectModel> m_VectorMath{new VectorMathObjectModel};
    CRefPtr<TestPickOM> m_Pick{new TestPickOM};
    CRefPtr<TestUIOM> m_UI{new TestUIOM};
};

QOR_SCRIPTABLE_MEMBERS(TestRootOM, QorScriptableBase)
{
    table.Getter(L"command", &TestRootOM::get_command);
    table.Getter(L"vectorMath", &TestRootOM::get_vectorMath);
    table.Getter(L"test", &TestRootOM::get_test);
    table.Getter(L"ui", &TestRootOM::get_ui);
    table.Getter(L"geometryDatabase", &TestRootOM::get_geometryDatabase);
}

TestRootOM* Root()
{
    static CRefPtr<TestRootOM> root(new TestRootOM);
    return root.Get();
}

// The folder of the tests' own command scripts, named in the settings before anything reads them (the
// folders are read once per run).  The system's own commands folder is found beside the build.
QString ScriptsFolder()
{
    static QTemporaryDir dir;
    static const bool named = []
    {
        Settings.SetIniFile((dir.path() + "/qor.ini").toStdWString());
        Settings.SetString(L"Commands", L"AdditionalCommandsDirs", dir.path().toStdWString());
        return true;
    }();
    (void)named;
    return dir.path();
}

// Before any suite runs: pointing the settings at their file drops what was set before, so a suite that
// writes settings for the document to read in its set-up must find them pointed already.
const bool s_SettingsPointedAtTheirFile = (ScriptsFolder(), true);

// Shorthands every test script may use.
const wchar_t* const c_Prelude = LR"(
function pt(x, y, z) { return qor.vectorMath.createPoint(x, y, z); }
function topFrame(x, y, z) {
    return qor.vectorMath.createFrame(pt(x, y, z), pt(1, 0, 0), pt(0, 1, 0));
}
// Appends an input of the kind with the value, as the scripts of commands without an input table do.
function append(factory, kind, value) {
    factory.createInput(kind);
    factory.setInput(factory.numInputs - 1, value);
}
)";

void RunToItsEnd()
{
    CommandManager* manager = GetCommandManager();
    for (int i = 0; i < 10 && (IsACommandPending() || IsACommandRunning()); ++i)
        manager->ProcessCommandActions();
    // The scripts' wrappers let go of the factories, lists and objects.
    ScriptGarbageCollect();
    ASSERT_FALSE(IsACommandPending() || IsACommandRunning());
}
} // namespace

CommandScriptTest::CommandScriptTest()
{
    static int argc = 1;
    static char name[] = "test_factories";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    ScriptsFolder();
    m_Database = CreateDocumentGeometryDatabase();
    GetWaitableObjectManager().ClearWaitableObjectEvents();
    ClearUndoHistory();
    ClearSelectionUndo();
    CreateCommandManager();
    SetRootObjectModelGetter([]() -> QorScriptable* { return Root(); });
    SetScriptErrorDisplay([](const ScriptErrorInfo& info, const std::wstring&) { s_Errors.push_back(info.message); });
    s_ShowCalculationFailed = GetCommandLink().showCalculationFailedUI;
    GetCommandLink().showCalculationFailedUI = [](bool show)
    {
        s_FailedShown |= show;
        if (s_ShowCalculationFailed)
            s_ShowCalculationFailed(show);
    };
    s_Factories.clear();
    s_Errors.clear();
    s_Picks.clear();
    s_ObjectPicks.clear();
    s_Options.clear();
}

CommandScriptTest::~CommandScriptTest()
{
    s_Factories.clear();
    ScriptGarbageCollect();
    DestroyCommandManager();
    SetScriptErrorDisplay(nullptr);
    SetRootObjectModelGetter(nullptr);
    ClearUndoHistory();
    // Factories a test made and listed as active without a command.
    GeometryFactoryOnCommandEnd();
    GetWaitableObjectManager().ClearWaitableObjectEvents();
    ReleaseDocumentGeometryDatabase();
}

void CommandScriptTest::RunScript(const std::wstring& script)
{
    static int count = 0;
    const QString command = QString("TestScript%1").arg(++count);
    QFile file(ScriptsFolder() + "/" + command + ".js");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString::fromStdWString(c_Prelude + script).toUtf8());
    file.close();
    RunCommand(command.toStdWString());
}

void CommandScriptTest::RunCommand(const std::wstring& text, const std::vector<Pick>& picks,
                                   const std::vector<ObjectPick>& objectPicks)
{
    s_FailedShown = false;
    s_CommandBarNotes.clear();
    s_Picks.assign(picks.begin(), picks.end());
    s_ObjectPicks.assign(objectPicks.begin(), objectPicks.end());
    ASSERT_TRUE(GetCommandManager()->ExecCommand(text, false, true))
        << "no command " << QString::fromStdWString(text).toStdString();
    RunToItsEnd();
}

void CommandScriptTest::Undo()
{
    GetUndoManager().Undo();
    RunToItsEnd();
}

void CommandScriptTest::Redo()
{
    GetUndoManager().Redo();
    RunToItsEnd();
}

std::vector<GeomObjectBase*> CommandScriptTest::ShownObjects() const
{
    std::vector<GeomObjectBase*> shown;
    for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
        if (!object->IsHidden())
            shown.push_back(object.Get());
    return shown;
}

const std::vector<CRefPtr<GeometryFactoryBase>>& CommandScriptTest::CreatedFactories() const
{
    return s_Factories;
}

const std::vector<std::wstring>& CommandScriptTest::ScriptErrors() const
{
    return s_Errors;
}

bool CommandScriptTest::CalculationFailedShown() const
{
    return s_FailedShown;
}

const std::vector<std::wstring>& CommandScriptTest::CommandBarNotes() const
{
    return s_CommandBarNotes;
}

std::map<std::wstring, QorVariant>& CommandScriptTest::Options()
{
    return s_Options;
}
