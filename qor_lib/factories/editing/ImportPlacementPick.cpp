// The placement that pasted and part-imported objects go through, installed when the library loads: the
// orientation picker drives the "orient" factory, whose copies preview at the frame the user places and
// become final with "done"; the style list the objects' styles joined, and the running command's repeat
// check box.

#include "commands/CommandManager.h"
#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"
#include "commands/GeometryFactoryInput.h"
#include "database/DocumentFileServices.h"
#include "database/GeometryDatabase.h"
#include "database/ImportPlacement.h"
#include "database/ObjectList.h"
#include "database/Styles.h"
#include "factories/editing/TransformFactoryBase.h"
#include "picking/OrientationPicker.h"
#include "script/CoordinateFrameOM.h"
#include "ui/UIUpdateBatch.h"
#include "views/ConstructionPlanes.h"

namespace
{
// The base-point prompt and its alignment options give way to the axis prompt.
void ShowAxisStagePrompt()
{
    BeginUIUpdate();
    for (const wchar_t* id : {L"OrientationPickerAlignToObjects", L"FlipAlignedZAxis", L"FirstPrompt"})
        HideUI(id);
    ShowUI(L"SecondPrompt");
    EndUIUpdate();
}

// The two stages: a picked origin, then the axes until "done", which makes the previewed copies final.
PlacementOutcome PickTargetFrame(OrientationPicker& picker, GeometryFactoryBase& factory)
{
    for (;;)
    {
        if (!picker.WaitForEvent())
            return PlacementOutcome::Cancelled;
        if (picker.IsFinished())
            break;
        if (picker.IsDone())
            return PlacementOutcome::DoneBeforePick;
    }
    ShowAxisStagePrompt();
    picker.InitEditAxisStage();
    for (;;)
    {
        if (!picker.WaitForEvent())
            return PlacementOutcome::Cancelled;
        if (picker.IsDone())
        {
            factory.Commit();
            return PlacementOutcome::Placed;
        }
    }
}

PlacementOutcome PlaceObjects(const std::vector<GeomObjectBase*>& objects, const BaseParamPlane<double>& source)
{
    const CRefPtr<OrientationPicker> picker(CreateOrientationPicker());
    picker->SetDefaultFrame(GetGlobalCPlane());
    // The given objects disappear while their copies preview.
    const CRefPtr<ObjectList> list(CreateObjectList({objects.begin(), objects.end()}));
    QorVariant hidden(true);
    list->SetProperty(L"hidden", hidden);

    const CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"orient", nullptr));
    auto* orient = dynamic_cast<TransformFactoryBase*>(factory.Get());
    if (!orient)
        return PlacementOutcome::NotAvailable;
    const CRefPtr<GeometryFactoryInputBase> target(factory->GetInput(2));
    AddFactoryToActiveList(factory);
    orient->SetOriginalsDisplay(OriginalsDisplay_Hidden);
    orient->SetMakeCopies(true);
    factory->SetInput(0, QorVariant(list.Get()));
    const CRefPtr<QorScriptable> sourceFrame(CreateCoordinateFrame(source));
    factory->SetInput(1, QorVariant(sourceFrame.Get()));
    // Every frame the picker shows moves the preview.
    picker->BindResultFrame(target.Get());

    const PlacementOutcome outcome = PickTargetFrame(*picker, *factory);
    if (outcome != PlacementOutcome::Placed)
        factory->Cancel();
    return outcome;
}

[[maybe_unused]] const bool s_Installed = []
{
    ImportPlacementServices& services = GetImportPlacementServices();
    services.styleCount = [] { return GetObjectStyleManager().GetStyles().size(); };
    services.truncateStyles = [](size_t count)
    {
        std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
        if (styles.size() <= count)
            return;
        styles.resize(count);
        IncrementGeometryDatabaseRevision();
    };
    services.placeObjects = &PlaceObjects;
    services.untickCommandRepeat = []
    {
        CommandManager* manager = GetCommandManager();
        if (manager && manager->GetRunningCommand() && manager->GetRepeatCheckboxValue())
            manager->SetRepeatCheckboxValue(false);
    };
    // The part prompt of the running command's page shows before the placement's picks.
    GetDocumentFileServices().showImportPartUI = []
    {
        BeginUIUpdate();
        ShowUI(L"ImportPartUI");
        EndUIUpdate();
    };
    return true;
}();
} // namespace
