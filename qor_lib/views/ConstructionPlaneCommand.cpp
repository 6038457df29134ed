#include "views/ConstructionPlaneCommand.h"

#include "commands/CommandUILink.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"
#include "database/SceneQueries.h"
#include "script/Variant.h"
#include "views/ConstructionPlanes.h"
#include "views/OrientationPickerLink.h"
#include "views/ViewLinks.h"

namespace
{
const wchar_t* const c_CPlanePageUrl = L"qor://ui/CPlane.htm";
const wchar_t* const c_ResetEvent = L"Reset";

// The check box's "value" on the command page; the fallback when the page has no such element.
bool ReadPageCheckBox(const std::wstring& id, bool fallback)
{
    CommandUIContainerInterface* container = GetCommandUIContainer();
    QorVariant value;
    if (!container || !container->GetElementProperty(id, L"value", value) || value.IsUndefined() ||
        value.IsException())
        return fallback;
    return value.ToBool();
}

// The base-point prompt and its alignment options give way to the axis prompt.
void ShowAxisStagePage()
{
    const ViewLinks& links = GetViewLinks();
    if (!links.beginUIUpdate || !links.showUI || !links.hideUI || !links.endUIUpdate)
        return;
    links.beginUIUpdate();
    for (const wchar_t* id : {L"OrientationPickerAlignToObjects", L"FlipAlignedZAxis", L"AlignSeparatorLine",
                              L"FirstPrompt"})
        links.hideUI(id);
    links.showUI(L"SecondPrompt");
    links.endUIUpdate();
}

enum StageEnd_Type
{
    StageEnd_Cancelled,
    StageEnd_Reset,
    StageEnd_Picked,
};

// Waits until the picker reports what the stage waits for, a "Reset" or a cancel.
template <class Picked> StageEnd_Type WaitForStage(OrientationPickerInterface& picker, Picked picked)
{
    for (;;)
    {
        if (!picker.WaitForEvent())
            return StageEnd_Cancelled;
        if (picker.IsUIEvent(c_ResetEvent))
            return StageEnd_Reset;
        if (picked())
            return StageEnd_Picked;
    }
}

// The two stages of the picker; the plane changes only when both end with a pick or one with "Reset".
void PlaceCPlane()
{
    const ViewLinks& links = GetViewLinks();
    std::unique_ptr<OrientationPickerInterface> picker =
        links.createOrientationPicker ? links.createOrientationPicker() : nullptr;
    if (!picker)
        return;
    picker->SetDefaultFrame(GetGlobalCPlane());

    StageEnd_Type end = WaitForStage(*picker, [&] { return picker->IsFinished() || picker->IsDone(); });
    if (end == StageEnd_Picked)
    {
        ShowAxisStagePage();
        picker->InitEditAxisStage();
        end = WaitForStage(*picker, [&] { return picker->IsDone(); });
    }
    if (end == StageEnd_Reset)
        ResetCPlane();
    if (end != StageEnd_Picked)
        return;

    const bool applyToAll = ReadPageCheckBox(L"ApplyToAll", true);
    const bool orient = applyToAll ? ReadPageCheckBox(L"OrientOrthoViews", true) : true;
    SetCPlane(picker->GetFrame(), applyToAll, orient);
}

// The page and the re-entry flag are held for the run; leaving it, however it ends, removes what the
// picker left in the database, takes the page off and lets the command start again.
class CommandScope
{
public:
    explicit CommandScope(bool& running) : m_Running(running)
    {
        m_Running = true;
        PushUI(c_CPlanePageUrl);
        const GeometryDatabase* database = GetGeometryDatabase();
        m_Revision = database ? database->GetRevision() : 0;
    }
    ~CommandScope()
    {
        ClearTemporaryObjects(m_Revision);
        PopUI();
        m_Running = false;
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    bool& m_Running;
    uint64_t m_Revision = 0;
};
} // namespace

void SetCPlaneInteractive()
{
    static bool s_InFunc = false;
    if (s_InFunc)
    {
        GetWaitableObjectManager().WaitableObjectUIEvent(c_ResetEvent);
        return;
    }
    CommandScope scope(s_InFunc);
    PlaceCPlane();
}
