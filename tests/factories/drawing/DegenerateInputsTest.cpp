// Degenerate and unsafe inputs given from a command script: coincident or collinear points, zero sizes,
// coordinates that are not numbers and huge counts create nothing, show the calculation-failed note and
// never crash.  A calculation that still lacks a point the user has not picked creates nothing too, but
// has not failed: no note.

#include "CommandScriptHarness.h"

#include "database/GeometryDatabase.h"

namespace
{
struct DegenerateCase
{
    const wchar_t* name;
    const wchar_t* inputs;
};

const DegenerateCase c_DegenerateCases[] = {
    {L"line", L"f.setInput(0, pt(1, 1, 1)); f.setInput(1, pt(1, 1, 1));"},
    {L"line", L"f.setInput(0, pt(NaN, 0, 0)); f.setInput(1, pt(1, 0, 0));"},
    {L"polyline", L"append(f, 'point', pt(1, 0, 0)); append(f, 'point', pt(1, 0, 0));"},
    {L"polyline", L"append(f, 'point', pt(0, 0, 0)); append(f, 'point', pt(Infinity, 0, 0));"},
    {L"curve", L"append(f, 'point', pt(0, 0, 0)); append(f, 'point', pt(0, 0, 0)); append(f, 'point', pt(0, 0, 0));"},
    {L"curve", L"append(f, 'point', pt(NaN, NaN, NaN)); append(f, 'point', pt(1, 0, 0));"},
    {L"interpcurve", L"append(f, 'point', pt(2, 2, 2)); append(f, 'point', pt(2, 2, 2));"},
    {L"interpcurve", L"append(f, 'point', pt(0, 0, 0)); append(f, 'point', pt(1e308, 1e308, 1e308));"
                     L"append(f, 'point', pt(-1e308, 1e308, 0));"},
    {L"sketchcurve", L"append(f, 'point', qor.test.pickedPoint(0, 0, 0, 0, 0));"},
    {L"point", L"f.setInput(0, pt(0, NaN, 0));"},
    {L"label", L"f.setInput(0, pt(1, 2, 3)); f.setInput(1, '');"},
    {L"ellipse", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(2, 0, 0)); f.setInput(2, pt(7, 0, 0));"},
    {L"ellipse", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(0, 0, 0)); f.setInput(2, pt(0, 2, 0));"},
    {L"ellipsediameter", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(4, 0, 0)); f.setInput(2, pt(2, 0, 0));"},
    {L"ellipsecorner", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(4, 0, 0));"},
    {L"ellipsecorner", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(0, 4, 0)); f.setInput(2, NaN);"
                       L"f.setInput(3, 2);"},
    {L"polygon", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(0, 0, 3)); f.setInput(2, 6);"},
    {L"polygon", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(1, 0, 0)); f.setInput(2, 2000000000);"},
    {L"polygonedge", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(1, 0, 0)); f.setInput(2, 2);"},
    {L"polygonstar", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(1, 0, 0)); f.setInput(2, 100000000);"},
    {L"helix", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(0, 0, 10)); f.setInput(2, pt(0, 0, 4));"
               L"f.setInput(6, 5);"},
    {L"helix", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(0, 0, 10)); f.setInput(2, pt(2, 0, 0));"
               L"f.setInput(6, 1e9); f.setInput(8, 'turns');"},
    {L"helix", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(1, pt(0, 0, 10)); f.setInput(2, pt(2, 0, 0));"
               L"f.setInput(7, 1e-12); f.setInput(8, 'pitch');"},
    {L"conic", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(2, 0, 0)); f.setInput(2, pt(1, 0, 0)); f.setInput(4, 0.5);"},
    {L"conic", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(2, 0, 0)); f.setInput(2, pt(1, 1, 0)); f.setInput(4, 1);"},
};

class DegenerateInputsTest : public CommandScriptTest, public ::testing::WithParamInterface<DegenerateCase>
{
};

TEST_P(DegenerateInputsTest, CreateNothingAndShowTheCalculationFailedNote)
{
    const DegenerateCase& c = GetParam();
    RunScript(std::wstring(L"var f = qor.command.createFactory('") + c.name + L"');\n" + c.inputs +
              L"\nf.update();\nf.commit();\n");
    EXPECT_TRUE(ScriptErrors().empty());
    EXPECT_EQ(0u, m_Database->GetObjectCount());
    // The helix and the conic still show their guide circles and lines while they have no curve; the note
    // is for results with nothing at all.
    if (std::wstring(c.name) != L"helix" && std::wstring(c.name) != L"conic")
        EXPECT_TRUE(CalculationFailedShown());
}

INSTANTIATE_TEST_SUITE_P(Cases, DegenerateInputsTest, ::testing::ValuesIn(c_DegenerateCases));

// What the options page and the picker's hover give before the picks: the options, or the first point.
const DegenerateCase c_UnfinishedCases[] = {
    {L"sphere", L"f.setInput(0, true);"},
    {L"sphere", L"f.setInput(0, true); f.setInput(1, topFrame(0, 0, 0));"},
    {L"cylinder", L"f.setInput(0, true); f.setInput(1, topFrame(0, 0, 0));"},
    {L"circle", L"f.setInput(0, false); f.setInput(4, true);"},
    {L"ellipse", L"f.setInput(0, pt(0, 0, 0)); f.setInput(1, pt(0, 0, 0));"},
    {L"ellipsecorner", L"f.setInput(0, topFrame(0, 0, 0)); f.setInput(2, NaN); f.setInput(3, 2);"},
    {L"line", L"f.setInput(0, pt(1, 1, 1)); f.setInput(1, undefined);"},
};

class UnfinishedInputsTest : public CommandScriptTest, public ::testing::WithParamInterface<DegenerateCase>
{
};

TEST_P(UnfinishedInputsTest, CreateNothingAndShowNoNote)
{
    const DegenerateCase& c = GetParam();
    RunScript(std::wstring(L"var f = qor.command.createFactory('") + c.name + L"');\n" + c.inputs +
              L"\nf.update();\n");
    EXPECT_TRUE(ScriptErrors().empty());
    EXPECT_EQ(0u, m_Database->GetObjectCount());
    EXPECT_FALSE(CalculationFailedShown());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnfinishedInputsTest, ::testing::ValuesIn(c_UnfinishedCases));
} // namespace
