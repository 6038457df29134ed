// "Fillet" and "Chamfer" launched from their scripts through the command manager, as a user runs them on a
// selected box, calculated once in the window's process and once in a real command-processor child: the
// child answers, and its solid is the window's.

#include "deform/DeformCommandTest.h"
#include "editing/OcctPeer.h"

#include "commands/AsyncFactoryCalculation.h"
#include "commands/CommandProcessor.h"
#include "database/GeometryDatabase.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <cwchar>
#include <map>
#include <optional>

namespace
{
class FilletCommandsInProcessorTest : public CommandScriptTest
{
protected:
    // The solid the command made of a selected box, with the calculation in the child or here.
    peer::MassProperties RunOnABox(const wchar_t* command, bool inChild)
    {
        std::optional<ProcessorCalculationScope> processor;
        if (inChild)
            processor.emplace();
        CRefPtr<BRep> box(peer::FromShape(BRepPrimAPI_MakeBox(10, 8, 6).Shape()));
        m_Database->AddObject(box);
        box->SetSelected(true);
        RunCommand(command);
        if (inChild)
        {
            // A child given up (never connected, or killed for a timeout) leaves neither of these.
            EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected()) << "the window calculated it after all";
            EXPECT_NE(GetAsyncFactoryCommandProcessor().GetProcessId(), 0);
        }
        peer::MassProperties made;
        const std::vector<GeomObjectBase*> shown = ShownObjects();
        EXPECT_EQ(shown.size(), 1u);
        const auto* result = shown.empty() ? nullptr : dynamic_cast<const BRep*>(shown.front());
        EXPECT_TRUE(result && result != box.Get());
        if (result)
        {
            EXPECT_TRUE(BRepCheck_Analyzer(peer::ShapeOf(*result)).IsValid());
            made = peer::Properties(peer::ShapeOf(*result));
        }
        m_Database->RemoveObject(shown.empty() ? box.Get() : shown.front());
        return made;
    }
};

TEST_F(FilletCommandsInProcessorTest, TheChildsRoundOrBevelOfABoxIsTheWindows)
{
    const std::map<std::wstring, std::map<std::wstring, QorVariant>> cases = {
        {L"Fillet", {{L"FilletRadius", QorVariant(0.75)}}},
        {L"Chamfer", {{L"ChamferDistA", QorVariant(0.5)}, {L"ChamferDistB", QorVariant(1.0)}}},
    };
    for (const auto& [command, options] : cases)
    {
        const std::string what(command.begin(), command.end());
        Options() = options;
        const peer::MassProperties here = RunOnABox(command.c_str(), false);
        const peer::MassProperties child = RunOnABox(command.c_str(), true);
        ASSERT_LT(here.volume, 480 - 1) << what << ": the box was rounded or bevelled";
        peer::ExpectSameProperties(child, here, 1e-9, what);
    }
    EXPECT_TRUE(ScriptErrors().empty());
}
} // namespace
