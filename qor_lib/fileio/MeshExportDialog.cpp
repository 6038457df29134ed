#include "fileio/MeshExportDialog.h"

#include "commands/CommandLink.h"
#include "commands/CommandUILink.h"
#include "fileio/MeshExportSettings.h"
#include "runtime/DialogServices.h"
#include "runtime/WindowPlacement.h"
#include "ui/Dialog.h"

#include <QString>

namespace
{
const wchar_t* const c_DialogUrl = L"qor://ui/MeshDialog.htm";
const wchar_t* const c_InfoUrl = L"qor://ui/MeshInfo.htm";

// A field's number; false for an empty field or text that is no number.
bool ReadNumber(const PopupWindow& dialog, const wchar_t* id, double& value)
{
    std::wstring text;
    if (!dialog.GetElementProperty(id, L"value", text))
        return false;
    bool ok = false;
    const double number = QString::fromStdWString(text).trimmed().toDouble(&ok);
    if (ok)
        value = number;
    return ok;
}

double ReadLength(const PopupWindow& dialog, const wchar_t* id)
{
    double value = 0;
    return ReadNumber(dialog, id, value) ? NormaliseMeshLength(value) : 0;
}

std::wstring Lower(const std::wstring& text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

void ReadDialogValues(const PopupWindow& dialog, int32_t limit, MeshSettingsManager& settings)
{
    double angle = 0;
    if (ReadNumber(dialog, L"angle", angle))
        settings.angle = ClampMeshAngle(angle);
    settings.divideLargerThan = ReadLength(dialog, L"maxlength");
    std::wstring text;
    if (dialog.GetElementProperty(L"maxlengthapplyto", L"value", text) && !text.empty())
        settings.divideLargerThanApplyTo = Lower(text);
    settings.avoidSmallerThan = ReadLength(dialog, L"minlength");
    double ratio = 0;
    settings.aspectRatioLimit = ReadNumber(dialog, L"aspectratio", ratio) ? NormaliseAspectRatioLimit(ratio) : 0;
    if ((limit == MeshPolygonStyle_Quads || limit == MeshPolygonStyle_NGons) &&
        dialog.GetElementProperty(L"polyoutput", L"value", text) && !text.empty())
        settings.outputType = Lower(text);
    bool weld = settings.weld;
    if (dialog.GetElementProperty(L"weld", L"value", weld))
        settings.weld = weld;
}

void SetPageGlobals(PopupWindow& dialog, int32_t limit, bool hideWeldControl, const MeshSettingsManager& settings)
{
    if (limit == MeshPolygonStyle_Triangles || limit == MeshPolygonStyle_SketchUpFaces)
        dialog.SetScriptGlobal(L"nopolyoutput", QorVariant(true));
    if (hideWeldControl)
        dialog.SetScriptGlobal(L"noweldcontrol", QorVariant(true));
    dialog.SetScriptGlobal(L"expanded", QorVariant(settings.expanded));
    dialog.SetScriptGlobal(L"angleval", QorVariant(settings.angle));
    dialog.SetScriptGlobal(L"meshdisplayval", QorVariant(settings.display));
    dialog.SetScriptGlobal(L"weldval", QorVariant(settings.weld));
    dialog.SetScriptGlobal(L"polyoutputval", QorVariant(settings.outputType));
    if (settings.divideLargerThan > 0)
        dialog.SetScriptGlobal(L"maxlengthval", QorVariant(settings.divideLargerThan));
    dialog.SetScriptGlobal(L"maxlengthapplytoval", QorVariant(settings.divideLargerThanApplyTo));
    if (settings.avoidSmallerThan > 0)
        dialog.SetScriptGlobal(L"minlengthval", QorVariant(settings.avoidSmallerThan));
    if (settings.aspectRatioLimit > 0)
        dialog.SetScriptGlobal(L"aspectratioval", QorVariant(settings.aspectRatioLimit));
}

// The dialog's wait until the user confirms (true) or cancels (false); option changes re-mesh meanwhile.
bool RunDialog(Dialog& dialog, const BRepList& breps, const CurveList& curves, MeshObjectList& meshes,
               CurveList& outCurves, int32_t limit, HiddenObjectList& hidden,
               CRefPtr<MeshTransaction>& transaction)
{
    MeshSettingsManager& settings = GetMeshSettingsManager();
    for (;;)
    {
        if (!dialog.WaitForEvent())
            return false;
        if (dialog.GetEventState() == WaitableEvent_Finished)
        {
            Update(breps, curves, meshes, outCurves, limit, &dialog, &hidden, transaction);
            return true;
        }
        if (dialog.IsUIEvent(L"meshdisplay"))
        {
            std::wstring display;
            if (dialog.GetElementProperty(L"meshdisplay", L"value", display) && !display.empty() &&
                Lower(display) != settings.display)
            {
                settings.display = Lower(display);
                SetMeshDisplay(meshes);
            }
        }
        else if (dialog.IsUIEvent(L"expandbtn") || dialog.IsUIEvent(L"contractbtn"))
        {
            settings.expanded = !settings.expanded;
            dialog.CallScriptFunction(settings.expanded ? L"Expand" : L"Contract");
        }
        else
            Update(breps, curves, meshes, outCurves, limit, &dialog, &hidden, transaction);
    }
}
} // namespace

void Update(const BRepList& breps, const CurveList& curves, MeshObjectList& meshes, CurveList& outCurves,
            int32_t limit, PopupWindow* dialog, HiddenObjectList* hidden, CRefPtr<MeshTransaction>& transaction)
{
    MeshSettingsManager& settings = GetMeshSettingsManager();
    if (dialog)
    {
        ExportTessParams before;
        settings.FillExportTessParams(limit, before);
        ReadDialogValues(*dialog, limit, settings);
        ExportTessParams after;
        settings.FillExportTessParams(limit, after);
        // Welding is the writers' business: a change of it alone needs no new meshing.
        if (before.outputType == after.outputType && before.aspectRatioLimit == after.aspectRatioLimit &&
            before.avoidSmallerThan == after.avoidSmallerThan &&
            before.divideLargerThanApplyTo == after.divideLargerThanApplyTo &&
            before.divideLargerThan == after.divideLargerThan && before.srfAngleDegrees == after.srfAngleDegrees)
            return;
    }
    ExportTessParams params;
    settings.FillExportTessParams(limit, params);
    SetMeshExportBusy(true);
    CommandLinkCall::ShowMemoryWarning(false);
    transaction = new MeshTransaction(hidden, meshes, outCurves, ++settings.transactionSerial);
    QueueExportMeshTransaction(breps, curves, params, transaction.Get());
}

bool CreateMeshesDialog(const BRepList& breps, const CurveList& curves, MeshObjectList& meshes,
                        CurveList& outCurves, int32_t limit, const std::wstring& options, bool hideWeldControl)
{
    meshes.clear();
    outCurves.clear();
    if (breps.empty() && curves.empty())
        return false;
    MeshSettingsManager& settings = GetMeshSettingsManager();
    const bool noUI = !options.empty() && settings.ApplySaveOptions(options);
    CRefPtr<MeshTransaction> transaction;
    if (noUI)
    {
        Update(breps, curves, meshes, outCurves, limit, nullptr, nullptr, transaction);
        const bool accepted = EndTransaction(transaction, true);
        SetMeshExportBusy(false);
        RemoveMeshes(meshes, outCurves);
        if (!accepted)
        {
            meshes.clear();
            outCurves.clear();
        }
        return accepted;
    }

    PushUI(c_InfoUrl);
    CRefPtr<Dialog> dialog;
    if (DialogManager* manager = GetDialogManager())
        manager->CreateDialogWindow(GetMainWindowWidget(), c_DialogUrl, std::wstring(), dialog);
    if (!dialog)
    {
        PopUI();
        return false;
    }
    if (settings.dialogLocationValid)
    {
        if (IsWindowCornerVisibleOnScreen(settings.dialogLocation) && dialog->GetFrameWidget())
        {
            dialog->GetFrameWidget()->move(settings.dialogLocation);
            dialog->m_bPositionSet = true;
        }
        else
            settings.dialogLocationValid = false;
    }
    SetPageGlobals(*dialog, limit, hideWeldControl, settings);

    HiddenObjectList hidden;
    Update(breps, curves, meshes, outCurves, limit, nullptr, &hidden, transaction);
    const bool confirmed = RunDialog(*dialog, breps, curves, meshes, outCurves, limit, hidden, transaction);
    if (QWidget* frame = dialog->GetFrameWidget())
    {
        settings.dialogLocation = frame->geometry().topLeft();
        settings.dialogLocationValid = true;
    }
    const bool accepted = EndTransaction(transaction, confirmed);
    SetMeshExportBusy(false);
    for (const HiddenObjectEntry& entry : hidden)
    {
        entry.object->SetHidden(false);
        if (entry.wasSelected)
            entry.object->SetSelected(true);
    }
    RemoveMeshes(meshes, outCurves);
    if (QWidget* frame = dialog->GetFrameWidget())
        frame->close();
    PopUI();
    if (!accepted)
    {
        meshes.clear();
        outCurves.clear();
    }
    return accepted;
}
