// What the main thread gives back when an allocation fails: the viewports'
// hit-test maps and the B-reps' display meshes, which come back when next
// needed, and the undo history, which does not, so the user is told.

#include "database/SceneQueries.h"
#include "database/UndoManager.h"
#include "render/ViewportHitTestMaps.h"
#include "runtime/DialogServices.h"
#include "runtime/EmergencyMemory.h"

namespace
{
class MainThreadMemoryRelease : public EmergencyMemoryRelease
{
public:
    void ReleaseHitTestMap() override { ReleaseHitTestMaps(); }
    void ClearDisplayMeshes() override { ReleaseDisplayMeshes(); }
    bool ClearUndoHistory() override { return ::ClearUndoHistory(); }
    void ShowUndoHistoryDropped() override
    {
        ShowMessageBox(L"Out of memory dialog title", GetDialogText(L"Undo history dropped text"),
                       c_MessageBoxOK | c_MessageBoxWarning);
    }
};

[[maybe_unused]] const bool s_Installed = []
{
    static MainThreadMemoryRelease release;
    SetEmergencyMemoryRelease(&release);
    return true;
}();
} // namespace
