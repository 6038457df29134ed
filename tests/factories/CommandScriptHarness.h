#pragma once

// Runs commands the way a user runs them: a command script, the system's own or one a test writes into a
// test commands folder, launched by the command manager, which creates its factory by name through
// `qor.command.createFactory`, gives it its inputs as the options page and pickers would, updates it and
// commits or cancels.  Undo and redo run as the manager's built-in commands.
//
// Until the application object model exists, the scripts' `qor` is a stand-in root that offers:
// - `command.createFactory` over the real factory registry, and `command.getOption/setOption` over a map
//   the test fills and reads (`Options`);
// - the real `vectorMath` for making points and frames;
// - `test.pickedPoint(x, y, z, screenX, screenY)` for scripts that make what a point picker hands them;
// - `ui.createPointPicker`, a picker whose `waitForEvent` answers with the next pick the test queued
//   (`RunCommand`'s picks) and with a cancel when none is left, offering `pt`, `cplane`, `ptframe`,
//   `setBasePt` and `event` ("finished", or the page event the pick names), and taking snap
//   functions, bindings of its result and of functions, restrictions and the finish flags without acting
//   on them;
// - `ui.bindUIToInput` without a page to bind, and `ui.commandBar`, whose `ShowNote` records the notes;
// - `geometryDatabase`, the document's database.
// The tests switch to the real `qor` when it lands.  Main thread only.

#include "commands/GeometryFactory.h"
#include "script/OsnapPoint.h"
#include "script/Variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class GeometryDatabase;

class CommandScriptTest : public ::testing::Test
{
public:
    // One answer of the stand-in point picker: the point and the snaps the picker found there.  A pick
    // made of what the user does while the script waits (selecting objects, as the trim command's fragment
    // picking asks) runs that when the wait begins and then answers at the origin.
    struct Pick
    {
        Pick() = default;
        Pick(const BasePoint3D<double>& at, std::vector<OsnapPoint> found = {})
            : point(at), snaps(std::move(found))
        {
        }
        explicit Pick(std::function<void()> whileWaiting) : userAction(std::move(whileWaiting)) {}
        // A wait ended by the options page: its event (a button's id, "options" for a changed option),
        // after what the user did on the page meanwhile.
        static Pick PageEvent(std::wstring name, std::function<void()> onThePage = {})
        {
            Pick pick(std::move(onThePage));
            pick.event = std::move(name);
            return pick;
        }

        BasePoint3D<double> point;
        std::vector<OsnapPoint> snaps;
        std::function<void()> userAction;
        std::wstring event = L"finished";
    };

    // One answer of the stand-in object picker: the event its wait ends with ("finished", or a page event
    // such as "done") and the objects it then holds.  Objects that exist only once the wait begins (the
    // trim command's fragments) are chosen then, by `choose`, in place of `objects`.
    struct ObjectPick
    {
        std::vector<GeomObjectBase*> objects;
        std::wstring event = L"finished";
        std::function<std::vector<GeomObjectBase*>()> choose;
    };

protected:
    CommandScriptTest();
    ~CommandScriptTest() override;

    // Writes the script under a new command name into the test commands folder and runs it to its end.
    void RunScript(const std::wstring& script);
    // Launches the command text (a command of any commands folder) and runs it to its end, the point
    // picker answering its waits with the picks in order, the object picker with the object picks (with
    // none left, a picker's first wait takes the selection the command started with, as the real one
    // does, and any other wait is cancelled).
    void RunCommand(const std::wstring& text, const std::vector<Pick>& picks = {},
                    const std::vector<ObjectPick>& objectPicks = {});
    void Undo();
    void Redo();

    // The document's objects that are shown, in document order.
    std::vector<GeomObjectBase*> ShownObjects() const;
    // Every factory the scripts created since the test began, in creation order.
    const std::vector<CRefPtr<GeometryFactoryBase>>& CreatedFactories() const;
    // The errors the scripts stopped with, in order.
    const std::vector<std::wstring>& ScriptErrors() const;
    // Whether the calculation-failed note was shown during the last command.
    bool CalculationFailedShown() const;
    // The notes the last command showed in the command bar (`ui.commandBar.ShowNote`), in order.
    const std::vector<std::wstring>& CommandBarNotes() const;
    // The command options the scripts read and write, empty when the test begins.
    static std::map<std::wstring, QorVariant>& Options();

    GeometryDatabase* m_Database = nullptr;
};
