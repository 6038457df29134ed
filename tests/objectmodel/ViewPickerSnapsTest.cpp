// Hidden lines decide which snaps a pick may find: switching them (or restoring the view's defaults)
// drops the snap candidates of a point picker that waits for its first event, and of no other.

#include "ScriptDocumentTest.h"

#include "objectmodel/ObjectModel.h"
#include "objectmodel/ViewObjectModel.h"
#include "picking/PointPicker.h"
#include "script/ScriptHooks.h"

#include <QTimer>

#include <functional>

namespace
{
class ViewPickerSnapsTest : public ScriptDocumentTest
{
protected:
    ViewObjectModel& View() const
    {
        return *static_cast<ObjectModel*>(GetRootObjectModel())->GetViewObjectModel();
    }
    static size_t CachedSnaps(PointPicker& picker) { return picker.snapCaches.faceClosestPoints.Size(); }
    static void Cache(PointPicker& picker) { picker.snapCaches.faceClosestPoints.Get({nullptr, {1, 2, 3}}); }

    // The number of cached snaps the picker has left after the change, made while it waits.
    static size_t LeftWhileWaiting(PointPicker& picker, const std::function<void()>& change)
    {
        Cache(picker);
        size_t left = 99;
        QTimer::singleShot(0, [&] {
            change();
            left = CachedSnaps(picker);
            picker.Cancel(CancelReason_ScriptCall);
        });
        picker.WaitForEvent();
        return left;
    }
};

TEST_F(ViewPickerSnapsTest, HiddenLineSwitchesAndRestoringDefaultsDropTheWaitingPickersSnaps)
{
    const CRefPtr<PointPicker> picker(CreatePointPicker());
    auto put = [this](const wchar_t* name, bool on)
    {
        QorVariant value(on);
        View().PutProperty(name, value);
    };
    EXPECT_EQ(LeftWhileWaiting(*picker, [&] { put(L"showHiddenLines", false); }), 0u);
    EXPECT_EQ(LeftWhileWaiting(*picker, [&] { put(L"hiddenLinesSelectedOnly", true); }), 0u);
    EXPECT_EQ(LeftWhileWaiting(*picker, [&] { View().RestoreDefaults(); }), 0u);
    // An unchanged value starts nothing; other switches leave the snaps.
    EXPECT_EQ(LeftWhileWaiting(*picker, [&] { put(L"showHiddenLines", true); }), 1u);
    EXPECT_EQ(LeftWhileWaiting(*picker, [&] { put(L"showAxisIcon", true); }), 1u);

    // A picker that is not waiting keeps what it has.
    Cache(*picker);
    put(L"showHiddenLines", false);
    EXPECT_EQ(CachedSnaps(*picker), 1u);
}
} // namespace
