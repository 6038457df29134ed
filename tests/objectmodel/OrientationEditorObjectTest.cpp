// qor.ui.createOrientationEditor: its argument errors, and an editor over a loft's sections that waits for
// the loft's first orientations, then takes the sections out of the selection until "done" gives them back.

#include "ScriptDocumentTest.h"

#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "objectmodel/OrientationEditorObject.h"
#include "objects/CurveConstructors.h"
#include "script/Script.h"

#include <QTimer>

namespace
{
class OrientationEditorObjectTest : public ScriptDocumentTest
{
protected:
    // The script's value, or "threw: " and the error.
    static std::wstring Eval(const std::wstring& script, const ScriptGlobals& globals = {})
    {
        QorVariant result;
        ScriptErrorInfo error;
        if (!ExecScript(script.c_str(), L"test.js", nullptr, &globals, &result, false, nullptr, &error))
            return L"threw: " + error.message;
        return result.ToString();
    }
};

TEST_F(OrientationEditorObjectTest, ArgumentsAreCheckedInOrder)
{
    const CRefPtr<ObjectList> list(new ObjectList);
    const CRefPtr<GeometryFactoryBase> loft(CreateFactory(L"loft", nullptr));
    ASSERT_NE(loft.Get(), nullptr);
    const ScriptGlobals globals = {{L"list", QorVariant(static_cast<QorScriptable*>(list.Get()))},
                                   {L"loft", QorVariant(static_cast<QorScriptable*>(loft.Get()))}};
    const struct
    {
        const wchar_t* call;
        const wchar_t* thrown;
    } cases[] = {
        {L"qor.ui.createOrientationEditor()", L"Required function argument 1 (object list) missing."},
        {L"qor.ui.createOrientationEditor(list)", L"Required function argument 2 (object) missing."},
        {L"qor.ui.createOrientationEditor(list, loft)", L"Required function argument 3 (integer) missing."},
        {L"qor.ui.createOrientationEditor(list, qor.ui, 1)", L"Invalid function argument 2"},
    };
    for (const auto& c : cases)
        EXPECT_NE(Eval(c.call, globals).find(c.thrown), std::wstring::npos)
            << QString::fromStdWString(Eval(c.call, globals)).toStdString();
    // An owner may follow; an empty list gives an editor that edits nothing.
    EXPECT_EQ(Eval(L"qor.ui.createOrientationEditor(list, loft, 1, qor.ui) !== null", globals), L"true");
}

TEST_F(OrientationEditorObjectTest, WaitsForTheFactorysOrientationsAndGivesTheSectionsBackWhenDone)
{
    GeometryDatabase* database = GetGeometryDatabase();
    BaseParamPlane<double> plane = c_WorldPlane;
    CRefPtr<Curve> low(CreateCircleCurve(plane, 1, nullptr));
    plane.origin = {0, 0, 2};
    CRefPtr<Curve> high(CreateCircleCurve(plane, 2, nullptr));
    const CRefPtr<ObjectList> sections(new ObjectList);
    for (Curve* curve : {low.Get(), high.Get()})
    {
        database->AddObject(curve);
        curve->SetSelected(true);
        sections->Add(curve);
    }
    const CRefPtr<GeometryFactoryBase> loft(CreateFactory(L"loft", nullptr));
    ASSERT_NE(loft.Get(), nullptr);
    loft->SetObjectListInput(0, sections.Get());
    // Calculated here, not by the command processor.
    loft->SetMayCalculateInCommandProcessor(false);

    QorVariant made;
    const ScriptGlobals globals = {{L"sections", QorVariant(static_cast<QorScriptable*>(sections.Get()))},
                                   {L"loft", QorVariant(static_cast<QorScriptable*>(loft.Get()))}};
    ASSERT_TRUE(ExecScript(L"qor.ui.createOrientationEditor(sections, loft, 1)", L"test.js", nullptr, &globals, &made));
    const CRefPtr<OrientationEditorObject> editor(dynamic_cast<OrientationEditorObject*>(made.ToObject()));
    ASSERT_NE(editor.Get(), nullptr);

    // No orientations before the loft's first calculation: the sections stay as they were.
    EXPECT_TRUE(editor->GetEditor().GetOrientations().empty());
    EXPECT_TRUE(low->IsSelected() && high->IsSelected());

    // The calculation brings one record per section; the edit takes the sections out of the selection
    // and shows a seam marker on each closed one.
    loft->Update();
    EXPECT_EQ(editor->GetEditor().GetOrientations().size(), 2u);
    EXPECT_EQ(editor->GetEditor().SeamPoints().size(), 2u);
    EXPECT_FALSE(low->IsSelected() || high->IsSelected());

    QTimer::singleShot(0, [] { GetWaitableObjectManager().WaitableObjectUIEvent(L"done"); });
    EXPECT_TRUE(editor->WaitForEvent());
    EXPECT_TRUE(editor->GetEditor().SeamPoints().empty());
    EXPECT_TRUE(low->IsSelected() && high->IsSelected());
}
} // namespace
