#pragma once

// Runs the system's own command scripts (the project's commands folder) through the command manager the
// way a user launches them, over a stand-in of the object model root, which is not built yet:
// qor.command.createFactory over the real factory registry, qor.command.getOption/setOption over a map,
// qor.geometryDatabase (the document's database) and qor.ui.createPointPicker, a picker that answers each
// wait with the next point the test queued (a cancel when none is left).  Undo runs through the real undo
// manager.  Main thread only.

#include "commands/CommandManager.h"
#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/UndoManager.h"
#include "runtime/Settings.h"
#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"
#include "script/PickedPointOM.h"
#include "script/ScriptHooks.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace harness
{
// One pick: the point and the snaps the picker found there.
struct Pick
{
    Pick() = default;
    Pick(const BasePoint3D<double>& at, std::vector<OsnapPoint> found = {}) : point(at), snaps(std::move(found)) {}

    BasePoint3D<double> point;
    std::vector<OsnapPoint> snaps;
};

inline std::deque<Pick>& QueuedPicks()
{
    static std::deque<Pick> picks;
    return picks;
}

inline std::map<std::wstring, QorVariant>& Options()
{
    static std::map<std::wstring, QorVariant> options;
    return options;
}

class PointPickerStandIn : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(PointPickerStandIn)
public:
    QorVariant waitForEvent(MethodArgs&)
    {
        if (QueuedPicks().empty())
            return QorVariant(false);
        m_Pick = QueuedPicks().front();
        QueuedPicks().pop_front();
        return QorVariant(true);
    }
    QorVariant get_pt()
    {
        return QorVariant(static_cast<QorScriptable*>(CreatePickedPoint(m_Pick.point, {}, m_Pick.snaps, nullptr)));
    }
    // The construction plane (the world's xy plane) through the point.
    QorVariant get_cplane()
    {
        BaseParamPlane<double> frame;
        frame.origin = m_Pick.point;
        return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame)));
    }
    QorVariant setBasePt(MethodArgs&) { return {}; }

private:
    Pick m_Pick;
};

class UIStandIn : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(UIStandIn)
public:
    QorVariant createPointPicker(MethodArgs&) { return QorVariant(static_cast<QorScriptable*>(new PointPickerStandIn)); }
};

class CommandStandIn : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(CommandStandIn)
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
        return QorVariant(static_cast<QorScriptable*>(factory));
    }
    QorVariant getOption(MethodArgs& args)
    {
        std::wstring name;
        args.GetArg(0, name);
        const auto found = Options().find(name);
        return found != Options().end() ? found->second : QorVariant();
    }
    QorVariant setOption(MethodArgs& args)
    {
        std::wstring name;
        QorVariant value;
        if (args.GetArg(0, name) && args.GetArg(1, value))
            Options()[name] = value;
        return {};
    }
};

class RootStandIn : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(RootStandIn)
public:
    QorVariant get_command() { return QorVariant(static_cast<QorScriptable*>(m_Command.Get())); }
    QorVariant get_ui() { return QorVariant(static_cast<QorScriptable*>(m_UI.Get())); }
    QorVariant get_geometryDatabase() { return QorVariant(static_cast<QorScriptable*>(GetGeometryDatabase())); }

private:
    CRefPtr<CommandStandIn> m_Command{new CommandStandIn};
    CRefPtr<UIStandIn> m_UI{new UIStandIn};
};

inline QorScriptable* Root()
{
    static RootStandIn* root = []
    {
        auto* made = new RootStandIn;
        made->AddRef();
        return made;
    }();
    return root;
}

// The project's commands folder, named in the settings of a throw-away settings file.
inline void UseProjectCommands()
{
    static QTemporaryDir settings;
    static const bool done = []
    {
        Settings.SetIniFile((settings.path() + "/qor.ini").toStdWString());
        const QString commands = QDir::cleanPath(QStringLiteral(QOR_TESTDATA_DIR "/../../commands"));
        Settings.SetString(L"Commands", L"AdditionalCommandsDirs", commands.toStdWString());
        return true;
    }();
    (void)done;
}
} // namespace harness

// A document, the command manager and the stand-in root for each test.
class CommandHarnessTest : public ::testing::Test
{
protected:
    CommandHarnessTest()
    {
        static int argc = 1;
        static char name[] = "test_factories";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        harness::UseProjectCommands();
        m_Database = CreateDocumentGeometryDatabase();
        GetWaitableObjectManager().ClearWaitableObjectEvents();
        ClearUndoHistory();
        ClearSelectionUndo();
        CreateCommandManager();
        SetRootObjectModelGetter([] { return harness::Root(); });
        harness::QueuedPicks().clear();
        harness::Options().clear();
    }
    ~CommandHarnessTest() override
    {
        SetRootObjectModelGetter(nullptr);
        DestroyCommandManager();
        ClearUndoHistory();
        GeometryFactoryOnCommandEnd();
        ReleaseDocumentGeometryDatabase();
    }

    // Launches the command by its text as a user does and runs it to its end.
    static void Run(const std::wstring& text, std::vector<harness::Pick> picks = {})
    {
        harness::QueuedPicks().assign(picks.begin(), picks.end());
        CommandManager* manager = GetCommandManager();
        ASSERT_TRUE(manager->ExecCommand(text, false, true)) << "no command " << QString::fromStdWString(text).toStdString();
        manager->ProcessCommandActions();
        ASSERT_FALSE(IsACommandRunning() || IsACommandPending());
    }
    static void Undo() { LaunchedStep(&UndoManager::Undo); }
    static void Redo() { LaunchedStep(&UndoManager::Redo); }

    GeometryDatabase* m_Database = nullptr;

private:
    static void LaunchedStep(void (UndoManager::*step)())
    {
        (GetUndoManager().*step)();
        GetCommandManager()->ProcessCommandActions();
        ASSERT_FALSE(IsACommandRunning() || IsACommandPending());
    }
};
