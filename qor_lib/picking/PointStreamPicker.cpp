/*
 * Records a freehand stroke between a left press and its release and feeds it to bound factories
 * while it grows. WaitForEvent empties the record, the press captures the mouse, moves add points
 * through AddPoint, and the release gives the mouse back and finishes the wait. AddPoint pushes to
 * the screen and world lists together, so one index serves both getters. Bindings are not part of
 * a stroke: they last from wait to wait until a script clears them.
 */
#include "picking/PointStreamPicker.h"

#include "commands/GeometryFactory.h"
#include "commands/GeometryFactoryInput.h"
#include "commands/WaitableObjectManager.h"
#include "runtime/WindowPlacement.h"
#include "script/MethodArgs.h"
#include "script/PickedPointOM.h"
#include "script/PointOM.h"
#include "script/Variant.h"
#include "views/ViewLinks.h"
#include "views/Viewport.h"
#include "views/ViewportOM.h"

#include <QWidget>

namespace
{
// Ordinary strokes grow without reallocating.
constexpr size_t c_InitialRoom = 1000;
// A kept point is at least 5 pixels from the one before: squared, in whole pixels.
constexpr int c_MinPixelDistanceSq = 25;
// Compared with a squared length, so it stands for a distance of 1e-12.
constexpr double c_SamePointSq = 1e-24;
} // namespace

PointStreamPicker* CreatePointStreamPicker()
{
    return new PointStreamPicker;
}

// A picker that already has an event gives null too, so a stroke that is over is not taken for a
// running one.
PointStreamPicker* GetActivePointStreamPicker()
{
    auto* picker = dynamic_cast<PointStreamPicker*>(GetWaitableObjectManager().GetActiveWaitableObject());
    return picker && picker->GetEventState() == WaitableEvent_None ? picker : nullptr;
}

PointStreamPicker::PointStreamPicker()
{
    m_ScreenPoints.reserve(c_InitialRoom);
    m_WorldPoints.reserve(c_InitialRoom);
}

PointStreamPicker::~PointStreamPicker() = default;

int32_t PointStreamPicker::Cancel(CancelReason_Type reason)
{
    // The mouse goes first, so whatever the base class sets off already finds no stroke. A later
    // release through OnExitWait then does nothing.
    ReleaseCapture();
    return WaitableObject::Cancel(reason);
}

bool PointStreamPicker::WaitForEvent()
{
    // Only the stroke is reset; m_Bound is kept, since scripts bind before they wait.
    m_ScreenPoints.clear();
    m_WorldPoints.clear();
    m_CapturedViewport.clear();
    m_Capturing = false;
    return WaitableObject::WaitForEvent();
}

void PointStreamPicker::OnViewportLButtonDown(Viewport* viewport, int x, int y, bool)
{
    // A press while a stroke is captured means its release was lost: that stroke cannot be trusted.
    if (m_Capturing)
    {
        ReleaseCapture();
        Cancel(CancelReason_Other);
    }
    if (!viewport)
        return;
    m_CapturedViewport = viewport;
    viewport->SetCapture();
    m_Capturing = true;
    BasePoint3D<double> point;
    // The stroke has begun even if the press gives no point on the plane; a later move can then
    // supply the first one.
    if (viewport->CalculateSimpleMousePoint(x, y, point))
        AddPoint(viewport, x, y, point);
}

void PointStreamPicker::OnViewportLButtonUp(Viewport*, int, int, bool)
{
    // A release whose press was not seen by this wait must not finish it.
    if (!m_Capturing)
        return;
    ReleaseCapture();
    SetFinished();
}

bool PointStreamPicker::IgnoreRightMouseButton()
{
    // Tests the viewport and not m_Capturing, because ReleaseCapture leaves the pointer set. The
    // answer therefore stays true after the button is let go, until the next wait clears the
    // pointer or the viewport is destroyed.
    return !m_CapturedViewport.isNull();
}

void PointStreamPicker::OnViewportMouseMove(Viewport* viewport, int x, int y, bool)
{
    if (!viewport)
        return;
    const ViewLinks& links = GetViewLinks();
    BasePoint3D<double> point;
    if (!viewport->CalculateSimpleMousePoint(x, y, point))
    {
        // A view along the plane: no point, and no stale coordinates either.
        if (links.clearCoordinateText)
            links.clearCoordinateText();
        return;
    }
    if (links.setCoordinateText)
        links.setCoordinateText(point);
    // The coordinate display above follows the cursor with or without a stroke; from here on a
    // stroke is needed.
    if (!m_Capturing)
        return;
    // Feeding bound factories may run script that drops the last reference to this picker.
    const CRefPtr<PointStreamPicker> self(this);
    AddPoint(viewport, x, y, point);
    // The stroke follows the cursor without waiting for the event loop to get round to painting.
    if (QPointer<Viewport> shown = viewport)
    {
        shown->InvalidateIfGeometryChanged();
        UpdateWindow(shown);
    }
}

void PointStreamPicker::OnViewportCancelMouseMode(Viewport*)
{
    if (!m_Capturing)
        return;
    // ReleaseCapture lowers m_Capturing, so a repeated call for the same stroke returns at the
    // test above.
    ReleaseCapture();
    if (GetEventState() != WaitableEvent_Cancel)
        Cancel(CancelReason_Other);
}

void PointStreamPicker::OnExitWait()
{
    ReleaseCapture();
}

void PointStreamPicker::ReleaseCapture()
{
    if (!m_Capturing)
        return;
    // Lowered before the mouse is released, so a call back into this class during the release
    // finds nothing left to do.
    m_Capturing = false;
    // The grab is given back only while the viewport still holds it; one that has passed to
    // another widget is left alone.
    if (m_CapturedViewport && QWidget::mouseGrabber() == m_CapturedViewport.data())
        m_CapturedViewport->ReleaseCapture();
}

void PointStreamPicker::AddPoint(Viewport* viewport, int x, int y, const BasePoint3D<double>& point)
{
    if (!m_ScreenPoints.empty())
    {
        const int dx = x - m_ScreenPoints.back().x(), dy = y - m_ScreenPoints.back().y();
        // A step of (3,4) gives 25 and is kept, a step of (4,2) gives 20 and is dropped. The
        // distance is measured from the last kept point, so slow movement adds up until it counts.
        if (dx * dx + dy * dy < c_MinPixelDistanceSq)
            return;
        // The cursor can move far enough on screen and still give the same world point, as when
        // both positions land on one grid point.
        if ((point - m_WorldPoints.back()).LengthSq() < c_SamePointSq)
            return;
    }
    // Stored before any factory is fed, so script that runs below already finds this point in the
    // lists.
    m_ScreenPoints.emplace_back(x, y);
    m_WorldPoints.push_back(point);
    if (m_Bound.empty())
        return;

    const CRefPtr<PickedPoint> picked(CreatePickedPoint(point, BasePoint2D<double>{double(x), double(y)}, {},
                                                        viewport ? viewport->GetScriptObject() : nullptr));
    // A factory's input may run script that changes the bindings: walk a copy.
    const std::vector<CRefPtr<QorScriptable>> bound = m_Bound;
    bool received = false;
    for (const CRefPtr<QorScriptable>& object : bound)
    {
        auto* factory = dynamic_cast<GeometryFactoryBase*>(object.Get());
        if (!factory)
            continue;
        // Read before the new input is added, so it is the index of that input: with 3 inputs
        // present, the new one is number 3.
        const size_t index = factory->GetNumInputs();
        // A factory that takes no further point input is passed over and does not count as a
        // receiver.
        if (!factory->CreateInputType(FactoryInput_Point))
            continue;
        factory->SetInput(index, QorVariant(static_cast<QorScriptable*>(picked.Get())));
        received = true;
    }
    if (received)
        UpdateActiveFactories();
}

// ---- Script interface ----

QOR_SCRIPTABLE_MEMBERS(PointStreamPicker, WaitableObject)
{
    table.Getter(L"numPoints", &PointStreamPicker::get_numPoints);
    table.Method(L"getPoint", &PointStreamPicker::getPoint);
    table.Method(L"getPoint2D", &PointStreamPicker::getPoint2D);
    table.Method(L"bind", &PointStreamPicker::bind);
    table.Method(L"clearBindings", &PointStreamPicker::clearBindings);
}

QorVariant PointStreamPicker::get_numPoints()
{
    return int32_t(m_WorldPoints.size());
}

// Valid indexes run from 0 to one less than the count: 0 to 4 for five points, none for an empty
// stroke. On failure the caller returns error as its own result.
bool PointStreamPicker::PointIndex(MethodArgs& args, int& index, QorVariant& error) const
{
    if (!args.GetArg(0, index))
    {
        error = ThrowRequiredArgMissing(0, index);
        return false;
    }
    if (index < 0 || size_t(index) >= m_WorldPoints.size())
    {
        error = ThrowInvalidIndex(index, m_WorldPoints.size());
        return false;
    }
    return true;
}

QorVariant PointStreamPicker::getPoint(MethodArgs& args)
{
    int index = 0;
    QorVariant error;
    if (!PointIndex(args, index, error))
        return error;
    return static_cast<QorScriptable*>(CreatePoint(m_WorldPoints[size_t(index)]));
}

QorVariant PointStreamPicker::getPoint2D(MethodArgs& args)
{
    int index = 0;
    QorVariant error;
    if (!PointIndex(args, index, error))
        return error;
    const QPoint& screen = m_ScreenPoints[size_t(index)];
    return static_cast<QorScriptable*>(CreatePoint2D({double(screen.x()), double(screen.y())}));
}

QorVariant PointStreamPicker::bind(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(0, object) || !object)
        return ThrowRequiredArgMissing(0, object);
    // The type is not checked here; AddPoint skips objects that are not factories. An object bound
    // twice receives two inputs for each kept point.
    m_Bound.emplace_back(object);
    return {};
}

QorVariant PointStreamPicker::clearBindings(MethodArgs&)
{
    // When called from script during AddPoint, this takes effect from the next point on.
    m_Bound.clear();
    return {};
}
