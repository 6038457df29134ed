// Every drawing command of this folder run the way a user runs it: its factory made by name from a command
// script, given its inputs, previewed and committed; undo takes the result back and redo restores it, while
// a cancel, a script error or an empty result leaves the document as it was.

#include "CommandScriptHarness.h"

#include "database/GeometryDatabase.h"
#include "objects/ObjectTypes.h"

#include <string>

namespace
{
struct DrawingCase
{
    const wchar_t* name;
    // Script lines that give the factory `f` its inputs.
    const wchar_t* inputs;
    GeomObject_Type result;
};

const DrawingCase c_DrawingCases[] = {
    {L"line", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(1, 2, 0));", GeomObject_Curve},
    {L"polyline",
     L"append(f, 'point', pt(0, 0, 0)); append(f, 'point', pt(1, 0, 0)); append(f, 'point', pt(1, 1, 0));",
     GeomObject_Curve},
    {L"curve", L"append(f, 'point', pt(0, 0, 0)); append(f, 'point', pt(1, 1, 0)); append(f, 'point', pt(2, 0, 0));",
     GeomObject_Curve},
    {L"interpcurve",
     L"append(f, 'point', pt(0, 0, 0)); append(f, 'point', pt(1, 1, 0)); append(f, 'point', pt(2, 0, 0));",
     GeomObject_Curve},
    {L"sketchcurve",
     L"for (var i = 0; i < 8; ++i) append(f, 'point', qor.test.pickedPoint(i, i * i / 8, 0, 10 * i, 5 * i));",
     GeomObject_Curve},
    {L"point", L"f.setInput(0, pt(1, 2, 3));", GeomObject_PointObject},
    {L"label", L"f.setInput(0, pt(1, 2, 3)); f.setInput(1, 'A');", GeomObject_PointObject},
    {L"ellipse", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(2, 0, 0)); f.setInput(2, pt(5, 1, 0));",
     GeomObject_Curve},
    {L"ellipsediameter", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(4, 0, 0)); f.setInput(2, pt(1, 1, 0));",
     GeomObject_Curve},
    {L"ellipsecorner", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(4, -2, 0));", GeomObject_Curve},
    {L"polygon", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(1, 0, 0)); f.setInput(2, 6);",
     GeomObject_Curve},
    {L"polygonedge", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(1, 0, 0)); f.setInput(2, 4);",
     GeomObject_Curve},
    {L"polygonstar", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(1, 0, 0)); f.setInput(2, 5);",
     GeomObject_Curve},
    {L"helix",
     L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(0, 0, 10)); f.setInput(2, pt(2, 0, 0));"
     L"f.setInput(6, 5); f.setInput(8, 'turns');",
     GeomObject_Curve},
    {L"circle", L"f.setInput(1, topFrame(1, 1, 0)); f.setInput(2, pt(3, 1, 0));", GeomObject_Curve},
    {L"circlediameter", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(2, 0, 0));", GeomObject_Curve},
    {L"circle3pt", L"f.setInput(0, pt(1, 0, 0)); f.setInput(1, pt(0, 1, 0)); f.setInput(2, pt(-1, 0, 0));",
     GeomObject_Curve},
    {L"sphere", L"f.setInput(1, topFrame(0, 0, 0)); f.setInput(3, 2);", GeomObject_BRep},
    {L"cylinder", L"f.setInput(1, topFrame(0, 0, 0)); f.setInput(3, 2); f.setInput(4, pt(0, 0, 5));",
     GeomObject_BRep},
    {L"cone", L"f.setInput(1, topFrame(0, 0, 0)); f.setInput(3, 2); f.setInput(4, pt(0, 0, 5));", GeomObject_BRep},
    {L"rectangle", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(2, 1, 0));", GeomObject_Curve},
    {L"rectcenter", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(2, 1, 0)); f.setInput(4, true);"
                    L"f.setInput(6, 0.5);",
     GeomObject_Curve},
    {L"rect3pts", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(3, 0, 0)); f.setInput(2, pt(1, 0, 2));",
     GeomObject_Curve},
    {L"plane", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(2, 1, 0));", GeomObject_BRep},
    {L"planecenter", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(2, 4); f.setInput(3, 2);", GeomObject_BRep},
    {L"plane3pts", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(3, 0, 0)); f.setInput(2, pt(1, 2, 0));",
     GeomObject_BRep},
    {L"box", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(2, 1, 0)); f.setInput(4, 3);", GeomObject_BRep},
    {L"boxcenter", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(2, 1, 0)); f.setInput(5, pt(0, 0, 2));",
     GeomObject_BRep},
    {L"box3pts",
     L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(3, 0, 0)); f.setInput(2, pt(1, 2, 0)); f.setInput(5, 1);",
     GeomObject_BRep},
    {L"arccenter", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(2, 0, 0)); f.setInput(2, pt(0, 3, 0));",
     GeomObject_Curve},
    {L"arc3pt", L"f.setInput(0, pt(2, 0, 0)); f.setInput(1, pt(-2, 0, 0)); f.setInput(2, pt(0, 2, 0));",
     GeomObject_Curve},
    {L"conic",
     L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(2, 0, 0)); f.setInput(2, pt(1, 1, 0)); f.setInput(4, 0.5);",
     GeomObject_Curve},
};

std::wstring Script(const DrawingCase& c, const std::wstring& ending)
{
    return std::wstring(L"var f = qor.command.createFactory('") + c.name + L"');\n" + c.inputs + L"\nf.update();\n" +
           ending;
}

class DrawingCommandsTest : public CommandScriptTest, public ::testing::WithParamInterface<DrawingCase>
{
};

TEST_P(DrawingCommandsTest, CommitLeavesExactlyTheResultWhichUndoTakesBackAndRedoRestores)
{
    const DrawingCase& c = GetParam();
    RunScript(Script(c, L"f.commit();"));
    EXPECT_TRUE(ScriptErrors().empty()) << (ScriptErrors().empty() ? L"" : ScriptErrors().front());
    ASSERT_EQ(1u, m_Database->GetObjectCount());
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(c.result, shown.front()->GetType());
    EXPECT_FALSE(shown.front()->HasFlag(ObjectFlags::NotHitTestable));
    EXPECT_FALSE(CalculationFailedShown());
    ASSERT_EQ(1u, CreatedFactories().size());
    EXPECT_EQ(c.name, std::wstring(CreatedFactories().front()->GetName()));

    Undo();
    EXPECT_TRUE(ShownObjects().empty());
    Redo();
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_EQ(c.result, ShownObjects().front()->GetType());
}

TEST_P(DrawingCommandsTest, CancelErrorAndAbandonedCommandsLeaveTheDocumentAsItWas)
{
    const DrawingCase& c = GetParam();
    for (const wchar_t* ending : {L"f.cancel();", L"throw 'stopped';", L""})
    {
        RunScript(Script(c, ending));
        EXPECT_EQ(0u, m_Database->GetObjectCount()) << ending;
    }
    EXPECT_EQ(1u, ScriptErrors().size());
    Undo();
    EXPECT_EQ(0u, m_Database->GetObjectCount());
}

INSTANTIATE_TEST_SUITE_P(EveryName, DrawingCommandsTest, ::testing::ValuesIn(c_DrawingCases),
                         [](const ::testing::TestParamInfo<DrawingCase>& info)
                         {
                             std::string name;
                             for (const wchar_t* c = info.param.name; *c; ++c)
                                 name += static_cast<char>(*c);
                             return name;
                         });
} // namespace
