// qor.ui's orientation editor as a command script makes it: the arguments it insists on, a waitable object
// bound to the factory, and an editor over a loft's sections that waits for the loft's first orientations,
// then takes the sections out of the selection until "done" gives them back.

#include "ScriptDocumentTest.h"

#include "commands/FactoryRegistry.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "objectmodel/OrientationEditorOM.h"
#include "objects/CurveConstructors.h"
#include "script/Script.h"

#include <QTimer>

namespace
{
class OrientationEditorOMTest : public ScriptDocumentTest
{
};

TEST_F(OrientationEditorOMTest, ArgumentsAreCheckedAndAWaitableComesBack)
{
    const std::wstring setup = L"var list = qor.geometryDatabase.createObjectList();"
                               L" var factory = qor.command.createFactory('move');";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"qor.ui.createOrientationEditor()", L"Required function argument 1 (object list) missing."},
        {L"qor.ui.createOrientationEditor(qor.view, factory, 0)", L"Required function argument 1 (object list) missing."},
        {L"qor.ui.createOrientationEditor(list)", L"Required function argument 2 (object) missing."},
        {L"qor.ui.createOrientationEditor(list, qor.view, 0)", L"Invalid function argument 2"},
        {L"qor.ui.createOrientationEditor(list, factory)", L"missing"},
    };
    for (const auto& [call, thrown] : cases)
    {
        const std::wstring result = Run(setup + L" " + call + L"; return 'no exception';");
        EXPECT_NE(result.find(thrown), std::wstring::npos) << QString::fromStdWString(call).toStdString() << " gave "
                                                           << QString::fromStdWString(result).toStdString();
    }
    // Without curves there is nothing to edit, yet scripts wait on it as on any waitable object.
    EXPECT_EQ(Run(setup + L" var editor = qor.ui.createOrientationEditor(list, factory, 0, qor.ui.mainWindow);"
                          L" return typeof editor.waitForEvent + ' ' + typeof editor.cancel;"),
              L"function function");
}

TEST_F(OrientationEditorOMTest, WaitsForTheFactorysOrientationsAndGivesTheSectionsBackWhenDone)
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
    const CRefPtr<OrientationEditorOM> editor(dynamic_cast<OrientationEditorOM*>(made.ToObject()));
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
