#pragma once

// The orientation picker: the user places a coordinate frame, first its origin (a point picked with every
// snap, the axes aligning themselves to what the point snapped to), then, if wanted, its axes, by dragging
// the ends of the three axis lines or the origin, with one axis lockable by a click.  The frame goes to the
// bound targets on every update; the last frame of any orientation picker stays readable.  Scripts get one
// from the ui object; the construction-plane command drives one natively.  It waits through point pickers
// of its own.  Main thread only.

#include "picking/PointPickerCallbacks.h"
#include "runtime/ParamPlane.h"
#include "script/RefCounted.h"
#include "script/Scriptable.h"

#include <memory>
#include <string>
#include <vector>

class LockedAxisSprite;
class PickedPoint;
class PointObject;
class PointPicker;
class ScreenScaledLines;

class OrientationPicker : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(OrientationPicker)
public:
    enum Item : int32_t
    {
        Item_None = -1,
        Item_XAxis = 0,
        Item_YAxis = 1,
        Item_ZAxis = 2,
        Item_Origin = 3,
    };
    enum Stage : int32_t
    {
        Stage_BasePoint = 0,
        Stage_EditAxes = 1,
    };

    OrientationPicker();
    ~OrientationPicker() override;

    // One wait of the current stage; false when it ended in a cancel, or in "done" without a default frame.
    bool WaitForEvent();
    bool IsFinished() const;
    bool IsDone() const { return IsUIEvent(L"done"); }
    bool IsUIEvent(const wchar_t* name) const;

    void SetDefaultFrame(const BaseParamPlane<double>& frame) { m_DefaultFrame = frame; }
    void InitEditAxisStage();
    void Reset();
    void BindResultFrame(QorScriptable* target);
    // Makes the frame current and shows it; the targets follow unless skipped.
    void Update(const BaseParamPlane<double>& frame, bool skipTargets = false);

    const BaseParamPlane<double>& GetFrame() const { return m_Frame; }
    Stage GetStage() const { return m_Stage; }
    Item GetHighlightedItem() const { return m_Highlighted; }
    int32_t GetLockedAxis() const { return m_LockedAxis; }
    bool IsAligned() const { return m_Aligned; }
    PointPicker* GetInnerPicker() const { return m_InnerPicker.Get(); }
    // The axis lines shown (three lines: X, Y, Z), or null.
    const std::shared_ptr<ScreenScaledLines>& GetAxisDisplay() const { return m_AxisDisplay; }
    std::weak_ptr<void> GetLifeToken() const { return m_LifeToken; }

    // The functions the point pickers call (after each update, or as the snap function of axis picking).
    void BasePointFunction(PointPicker* picker);
    void PickAxisFunction(PointPicker* picker);
    void DragAxisFunction(PointPicker* picker);

    QorVariant waitForEvent(MethodArgs& args);
    QorVariant get_event();
    QorVariant get_cancelReason();
    QorVariant cancel(MethodArgs& args);
    QorVariant allowNestedCancel(MethodArgs& args);
    QorVariant setDefaultFrame(MethodArgs& args);
    QorVariant get_noDefaultFrame();
    void put_noDefaultFrame(QorVariant& value);
    QorVariant get_frame();
    QorVariant initEditAxisStage(MethodArgs& args);
    QorVariant bindResultFrame(MethodArgs& args);
    QorVariant clearBindings(MethodArgs& args);
    QorVariant reset(MethodArgs& args);
    QorVariant get_shiftDown();
    QorVariant get_controlDown();
    QorVariant get_altDown();

private:
    using Thunk = PointPickerCallbackThunk<OrientationPicker>;

    void InitPickBasePointStage();
    void SetupPickAxisPointPicker();
    void ClearDisplay();
    void SetHighlight(Item item);
    void DoDragAxis();
    std::wstring GetActiveItemLabel() const;

    BaseParamPlane<double> m_DefaultFrame;
    BaseParamPlane<double> m_Frame;
    BaseParamPlane<double> m_DragStartFrame;
    bool m_NoDefaultFrame = false;
    std::shared_ptr<ScreenScaledLines> m_AxisDisplay;
    std::shared_ptr<LockedAxisSprite> m_LockedAxisMarker;
    CRefPtr<PointObject> m_OriginMarker;
    Item m_Highlighted = Item_None;
    int32_t m_LockedAxis = -1;
    CRefPtr<PointPicker> m_InnerPicker;
    CRefPtr<Thunk> m_BasePointFunction, m_PickAxisFunction, m_DragAxisFunction;
    CRefPtr<PickedPoint> m_BasePoint;
    bool m_Aligned = false;
    bool m_ShiftDown = false, m_ControlDown = false, m_AltDown = false;
    Stage m_Stage = Stage_BasePoint;
    std::vector<CRefPtr<QorScriptable>> m_FrameTargets;
    std::shared_ptr<int> m_LifeToken = std::make_shared<int>(0);
};

// A new picker in the base-point stage, no reference held yet.
OrientationPicker* CreateOrientationPicker();
// The frame of the last update of any orientation picker; false before the first.
bool GetLastOrientationPickerFrame(BaseParamPlane<double>& frame);

// The labels of the world X, Y and Z axes as the view shows them: 0 to 2 for +x, +y, +z and 3 to 5 for their
// negatives.  The view object installs its own; until then the world labels 0, 1, 2 are used.
using AxisLabelSource = void (*)(int32_t labels[3]);
void SetOrientationPickerAxisLabelSource(AxisLabelSource source);
