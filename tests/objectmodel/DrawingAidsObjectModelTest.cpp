// qor.drawingAids: read from section "Drawing Aids" with out-of-range values clamped, assigned by scripts
// with their conversions and one notice per change, restored to defaults, written back at shutdown, read
// by the picker, and its construction-line methods.

#include "ScriptDocumentTest.h"

#include "objectmodel/DrawingAidsObjectModel.h"
#include "objectmodel/ObjectModel.h"
#include "picking/DrawingAids.h"

namespace
{
class DrawingAidsObjectModelTest : public ScriptDocumentTest
{
protected:
    static DrawingAidsObjectModel& Aids() { return *GetObjectModel()->GetDrawingAidsObjectModel(); }
};
} // namespace

TEST_F(DrawingAidsObjectModelTest, TheFileIsReadWithOutOfRangeValuesClampedAndWrittenBack)
{
    // Most values here break a limit or need converting. 4294967291 is 2^32 - 5: cut to 32 signed
    // bits it would be -5 and end at 0, so the expected 1000000 shows that it is clamped as the
    // large number it is. ObjectSnapEnd is left out to show its default, true.
    StartWith("[Drawing Aids]\n"
              "GridSnap=y\n"
              "ObjectSnapMarkerOpacity=300\n"
              "StraightSnapActivateDistance=4294967291\n"
              "StraightSnapKeepActiveDistance=-4\n"
              "StraightSnapAngle=nan\n"
              "StraightSnapLineWidth=0\n"
              "StraightSnapLineColor=255,10,20,30\n"
              "StraightSnapLineStyle=dotted\n"
              "ObjectSnapTan=n\n"
              "ObjectSnapRadius=20\n");
    EXPECT_EQ(Run(L"var a = qor.drawingAids; return [a.gridSnap, a.objectSnapMarkerOpacity,"
                  L" a.straightSnapActivateDistance, a.straightSnapKeepActiveDistance, a.straightSnapAngle,"
                  L" a.straightSnapLineWidth, a.straightSnapLineColor, a.straightSnapLineStyle, a.objectSnapTan,"
                  L" a.objectSnapRadius, a.objectSnapEnd].join();"),
              // The colour is 0xFF0A141E as a 32-bit integer.
              L"true,255,1000000,0,90,1,-16116706,Dotted,false,20,true");
    // The picker and the snap search read the object's values.
    EXPECT_TRUE(GetDrawingAids().gridSnap);
    EXPECT_EQ(GetDrawingAids().objectSnapRadius, 20);

    // The style is matched without regard to case and kept in its standard spelling. drawPlanar is
    // set to true, away from its default, so that the checks after the restart can tell that it is
    // not saved.
    EXPECT_EQ(Run(L"qor.drawingAids.gridSnap = false; qor.drawingAids.straightSnapLineStyle = 'LONG dashed';"
                  L" qor.drawingAids.drawPlanar = true; return 'ok';"),
              L"ok");
    // The assigned values reach the settings at shutdown, so the saved keys can be checked only
    // after this.
    Restart();
    EXPECT_EQ(Saved(L"Drawing Aids", L"GridSnap"), L"n");
    // No script touched the opacity; the clamped 255 still replaces the 300 that was read.
    EXPECT_EQ(Saved(L"Drawing Aids", L"ObjectSnapMarkerOpacity"), L"255");
    EXPECT_EQ(Saved(L"Drawing Aids", L"StraightSnapLineStyle"), L"Long Dashed");
    EXPECT_EQ(Saved(L"Drawing Aids", L"drawPlanar"), L"<absent>");
    EXPECT_EQ(Run(L"return [qor.drawingAids.gridSnap, qor.drawingAids.drawPlanar].join();"), L"false,false");
}

TEST_F(DrawingAidsObjectModelTest, AssignmentsConvertClampAndNotifyOnlyOnAChange)
{
    PropertyNotices notices;
    // The event source is given the address of a local object, so the test has to disconnect it
    // before returning.
    Aids().GetPropertyChangeEventSource().Connect(&notices);
    struct Case
    {
        const wchar_t* script;
        const wchar_t* read;
        const wchar_t* expected;
        // The property names expected from the notices, in order; empty when the assignment leaves
        // the value as it was.
        std::vector<std::wstring> notices;
    };
    // The cases run in order on one object that is not reset between them, so a case added or
    // moved can change what later ones see. The first objectSnapEnd case is silent because the
    // value is already true; the second converts 0 to false and notifies. The last case finds the
    // property in any letter case, yet the notice carries its usual spelling, and 0x7f00ff00 stays
    // positive because its top bit is clear.
    const Case cases[] = {
        {L"a.objectSnapEnd = true", L"a.objectSnapEnd", L"true", {}},
        {L"a.objectSnapEnd = 0", L"a.objectSnapEnd", L"false", {L"objectSnapEnd"}},
        {L"a.objectSnapMarkerOpacity = 300", L"a.objectSnapMarkerOpacity", L"255", {L"objectSnapMarkerOpacity"}},
        {L"a.objectSnapRadius = -3", L"a.objectSnapRadius", L"0", {L"objectSnapRadius"}},
        {L"a.straightSnapActivateDistance = -5", L"a.straightSnapActivateDistance", L"0",
         {L"straightSnapActivateDistance"}},
        {L"a.straightSnapAngle = NaN", L"a.straightSnapAngle", L"90", {}},
        {L"a.straightSnapLineWidth = 0; a.straightSnapLineWidth = -1", L"a.straightSnapLineWidth", L"1", {}},
        {L"a.straightSnapLineWidth = 2.5", L"a.straightSnapLineWidth", L"2.5", {L"straightSnapLineWidth"}},
        {L"a.straightSnapLineStyle = 'long DASHED'", L"a.straightSnapLineStyle", L"Long Dashed", {}},
        {L"a.straightSnapLineStyle = 'wavy'", L"a.straightSnapLineStyle", L"Solid", {L"straightSnapLineStyle"}},
        {L"a.STRAIGHTSNAPLINECOLOR = 0x7f00ff00", L"a.straightSnapLineColor", L"2130771712",
         {L"straightSnapLineColor"}},
    };
    for (const Case& c : cases)
    {
        // Drops the names left by the previous case, so that the comparison sees this assignment
        // alone.
        notices.names.clear();
        EXPECT_EQ(Run(L"var a = qor.drawingAids; " + std::wstring(c.script) + L"; return " + c.read + L";"),
                  c.expected)
            << c.script;
        EXPECT_EQ(notices.names, c.notices) << c.script;
    }

    // Defaults come back for everything but the three master switches and the grid snap.
    EXPECT_EQ(Run(L"var a = qor.drawingAids; a.gridSnap = true; a.straightSnap = false; a.objectSnap = false;"
                  L" a.drawPlanar = true; a.projectToCPlaneAll = true; a.allowSnapPlaneChangeInOrtho = true;"
                  L" return 'ok';"),
              L"ok");
    // The script above caused notices of its own; they must go before the restore is measured.
    notices.names.clear();
    Aids().RestoreDefaults();
    // Restoring sends a single notice with an empty name instead of one for each property.
    EXPECT_EQ(notices.names, std::vector<std::wstring>{L""});
    // The grid snap stays true and the two snap switches stay false, as the script left them.
    // Opacity and line width return to 80 and 1 from the 255 and 2.5 that the cases above had set.
    EXPECT_EQ(Run(L"var a = qor.drawingAids; return [a.gridSnap, a.straightSnap, a.objectSnap, a.drawPlanar,"
                  L" a.projectToCPlaneAll, a.allowSnapPlaneChangeInOrtho, a.objectSnapMarkerOpacity,"
                  L" a.straightSnapLineWidth].join();"),
              L"true,false,false,false,false,false,80,1");
    Aids().GetPropertyChangeEventSource().Disconnect(&notices, true);
}

TEST_F(DrawingAidsObjectModelTest, ConstructionLineMethodsNeedTheirNumberButNoWaitingPicker)
{
    // rfind with position 0 tests only the start of the text, so 0 means that the result begins
    // with "threw"; had the call succeeded, "ran" would give npos.
    EXPECT_EQ(Run(L"qor.drawingAids.constructionLineRotate(); return 'ran';").rfind(L"threw", 0), 0u);
    EXPECT_EQ(Run(L"qor.drawingAids.constructionLineDivSnap(); return 'ran';").rfind(L"threw", 0), 0u);
    // The final return is reached only if none of the five calls throws, so "ran" covers them all.
    EXPECT_EQ(Run(L"var a = qor.drawingAids; a.constructionLineRotate(45); a.constructionLineDivSnap(4);"
                  L" a.constructionLineReposition(); a.constructionLineReorient(); a.constructionLineProject();"
                  L" return 'ran';"),
              L"ran");
}
