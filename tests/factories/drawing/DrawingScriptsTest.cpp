// The system's own command scripts of the drawing commands, launched through the command manager as a
// user launches them.  Each is found with its options page where it has options, creates its factory by
// name through the command object, and waits for points from the stand-in point picker, whose wait with no
// pick queued is cancelled: the factory is cancelled and the document stays as it was.

#include "CommandScriptHarness.h"

#include "commands/CommandManager.h"
#include "database/GeometryDatabase.h"

namespace
{
struct ScriptCase
{
    const wchar_t* command;
    const wchar_t* factory;
    bool hasPage;
    // A script that asks the stand-in qor.ui for what it lacks (a point-stream picker) stops with an error.
    bool stopsWithError = false;
};

const ScriptCase c_Scripts[] = {
    {L"Line", L"line", true},         {L"Polyline", L"polyline", true},
    {L"Curve", L"curve", true},       {L"InterpCurve", L"interpcurve", true},
    {L"SketchCurve", L"sketchcurve", false, true}, {L"Point", L"point", false},
    {L"Label", L"label", true},       {L"Ellipse", L"ellipse", true},
    {L"EllipseDiameter", L"ellipsediameter", false}, {L"EllipseCorner", L"ellipsecorner", true},
    {L"Polygon", L"polygon", true},   {L"PolygonEdge", L"polygonedge", true},
    {L"PolygonStar", L"polygonstar", true}, {L"Helix", L"helix", true},
    {L"Conic", L"conic", true},       {L"Circle", L"circle", true},
    {L"CircleDiameter", L"circlediameter", true}, {L"Circle3Pt", L"circle3pt", false},
    {L"Sphere", L"sphere", true},     {L"Cylinder", L"cylinder", true},
    {L"Cone", L"cone", true},         {L"Rectangle", L"rectangle", true},
    {L"RectCenter", L"rectcenter", true}, {L"Rect3Pts", L"rect3pts", true},
    {L"Plane", L"plane", true},       {L"PlaneCenter", L"planecenter", true},
    {L"Plane3Pts", L"plane3pts", true}, {L"Box", L"box", true},
    {L"BoxCenter", L"boxcenter", true}, {L"Box3Pts", L"box3pts", true},
    {L"ArcCenter", L"arccenter", true}, {L"Arc3Pt", L"arc3pt", true},
    {L"ArcContinue", L"arccontinue", true}, {L"CircleTangent", L"circletangent", true},
    {L"ArcTangent", L"arctangent", true}, {L"AddPoint", L"addpoint", true},
};

TEST_F(CommandScriptTest, EachDrawingCommandsScriptCreatesItsFactoryByNameAndLeavesTheDocumentWhenStopped)
{
    for (const ScriptCase& c : c_Scripts)
    {
        SCOPED_TRACE(std::string(c.command, c.command + std::wcslen(c.command)));
        const CommandInfo* info = GetCommandManager()->GetCommandInfo(c.command);
        ASSERT_FALSE(info->scriptPath.empty());
        EXPECT_EQ(c.hasPage, !info->uiFileName.empty());

        const size_t made = CreatedFactories().size();
        const size_t errors = ScriptErrors().size();
        RunCommand(c.command);
        ASSERT_EQ(made + 1, CreatedFactories().size());
        EXPECT_EQ(c.factory, std::wstring(CreatedFactories().back()->GetName()));
        EXPECT_EQ(GeometryFactoryBase::State_Cancelled, CreatedFactories().back()->GetState());
        EXPECT_EQ(errors + (c.stopsWithError ? 1 : 0), ScriptErrors().size());
        EXPECT_EQ(0u, m_Database->GetObjectCount());
    }
}
} // namespace
