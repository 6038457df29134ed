#pragma once

// Runs commands the way a user runs them: a command script in a commands folder, launched by the command
// manager, which creates its factory by name through `qor.command.createFactory`, gives it its inputs as the
// options page and pickers would, updates it and commits or cancels.  Undo and redo run as the manager's
// built-in commands.
//
// Until the application object model exists, the scripts' `qor` is a test root that offers the real factory
// registry as `command.createFactory`, the real `vectorMath` for making points and frames, and
// `test.pickedPoint(x, y, z, screenX, screenY)` in place of what a point picker hands a script.  The tests
// switch to the real `qor` when it lands.

#include "commands/GeometryFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GeometryDatabase;

class CommandScriptTest : public ::testing::Test
{
protected:
    CommandScriptTest();
    ~CommandScriptTest() override;

    // Writes the script under a new command name into the test commands folder and runs it to its end.
    void RunScript(const std::wstring& script);
    // Launches the command text (a command of any commands folder) and runs it to its end.
    void RunCommand(const std::wstring& text);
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

    GeometryDatabase* m_Database = nullptr;
};
