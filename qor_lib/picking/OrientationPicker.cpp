/*
 * Runs the placing of a coordinate frame as two stages over one inner point picker. In the
 * base-point stage a bound function rebuilds the frame after each picker update; in the axis stage
 * a snap function chooses the item under the cursor, and a press on it starts a second picker for
 * the drag. All routes end in Update, which redraws the display, records the frame and passes it
 * to the targets. The highlighted item links the steps: the snap function sets it, and the label
 * and drag code read it.
 */
#include "picking/OrientationPicker.h"

#include "commands/CommandUILink.h"
#include "commands/GeometryFactory.h"
#include "database/DisplayExtras.h"
#include "database/GeometryDatabase.h"
#include "database/SceneQueries.h"
#include "objects/CurveSegment.h"
#include "objects/PointObject.h"
#include "picking/LockedAxisSprite.h"
#include "picking/ObjectSnaps.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "picking/PointPickerTargets.h"
#include "runtime/Settings.h"
#include "script/CoordinateFrameOM.h"
#include "script/PickedPointOM.h"
#include "views/ConstructionPlanes.h"
#include "views/ScreenScaledLines.h"
#include "views/ViewDependentBounds.h"
#include "views/ViewLinks.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double c_ZeroLength = 1e-12;

// Shared by all orientation pickers and overwritten on each update, including those that skip the
// targets.
BaseParamPlane<double> s_LastFrame{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
bool s_HaveLastFrame = false;
AxisLabelSource s_AxisLabelSource = nullptr;

double ViewSetting(const wchar_t* key, double fallback)
{
    double value = fallback;
    Settings.GetValue(L"View", key, value);
    return value;
}

// A checkbox of the command page; the fallback when the page has no such element.
bool PageCheckbox(const wchar_t* id, bool fallback)
{
    CommandUIContainerInterface* page = GetCommandUIContainer();
    QorVariant value;
    if (!page || !page->GetElementProperty(id, L"value", value) || value.IsUndefined())
        return fallback;
    return value.ToBool();
}

// An index other than 0 or 1 yields Z, so callers must rule out the origin item and "none" first.
BasePoint3D<double>& Axis(BaseParamPlane<double>& frame, int32_t index)
{
    return index == 0 ? frame.xaxis : index == 1 ? frame.yaxis : frame.zaxis;
}
const BasePoint3D<double>& Axis(const BaseParamPlane<double>& frame, int32_t index)
{
    return index == 0 ? frame.xaxis : index == 1 ? frame.yaxis : frame.zaxis;
}

// The vector turned by the angle about the unit axis.
BasePoint3D<double> Rotated(const BasePoint3D<double>& v, const BasePoint3D<double>& axis, double angle)
{
    // Rodrigues' formula: the part along the axis stays and the rest turns. With v = (1,0,0), axis
    // (0,0,1) and a quarter turn, the first and last terms vanish and the cross product gives
    // (0,1,0).
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + axis.Cross(v) * s + axis * (axis.Dot(v) * (1 - c));
}

bool IsOneCharacterName(const GeomObjectBase* object, wchar_t lower)
{
    if (!object)
        return false;
    const std::wstring& name = object->GetName();
    return name.size() == 1 && (name[0] == lower || name[0] == wchar_t(lower - L'a' + L'A'));
}

// Snap kinds whose point says nothing about a direction.
bool HasNoTangent(ObjectSnap_Type kind)
{
    // By the label table, kinds 1, 5, 11 and 14 are "Origin", "Cen", "Pt" and "On srf"; 0 has no
    // label.
    return kind == 0 || kind == 1 || kind == 5 || kind == 11 || kind == 14;
}

// Two perpendicular lines whose shared end the point snapped to: X and Y along them, away from that end.
bool AlignToPerpendicularLines(const PointPicker& picker, BaseParamPlane<double>& frame)
{
    // Collects the distinct segments from both objects of every snap, not only the end snaps, so
    // that a third curve at the point is noticed.
    std::vector<const CurveSegment*> segments;
    struct Line
    {
        const CurveSegment* segment;
        BasePoint3D<double> direction;
    };
    std::vector<Line> lines;
    for (const OsnapPoint& snap : picker.osnaps)
    {
        for (const QorScriptable* object : {snap.object.Get(), snap.otherObject.Get()})
        {
            const auto* segment = dynamic_cast<const CurveSegment*>(object);
            if (segment && std::find(segments.begin(), segments.end(), segment) == segments.end())
                segments.push_back(segment);
        }
        // With three or more segments at the point there is no single pair to align to.
        if (segments.size() > 2)
            return false;
        const auto* segment = dynamic_cast<const CurveSegment*>(snap.object.Get());
        if (snap.kind == 3 && segment && segment->IsLine() && lines.size() < 2)
        {
            const BasePoint3D<double> start = segment->GetStartPoint(), end = segment->GetEndPoint();
            // The end nearer to the picked point counts as the shared one. For a line from (0,0,0)
            // to (5,0,0) snapped at (5,0,0), the distances are 5 and 0, so the direction is start
            // minus end, (-1,0,0).
            const bool startNearer = start.DistanceTo(picker.pt) <= end.DistanceTo(picker.pt);
            lines.push_back({segment, (startNearer ? end - start : start - end).Normalized()});
        }
    }
    // The dot product of unit vectors is the sine of their deviation from a right angle, so this
    // accepts pairs within one degree of perpendicular. A segment listed twice gives a product of
    // 1 and fails here.
    if (lines.size() != 2 || std::abs(lines[0].direction.Dot(lines[1].direction)) >= c_SinOneDegree)
        return false;
    const Curve* first = lines[0].segment->GetParentCurve();
    const Curve* second = lines[1].segment->GetParentCurve();
    if (!first || !second)
        return false;
    // Snap order decides which line becomes X unless a parent curve is named "x" or "y" in either
    // case. If the first is "Y", the two change places. Z is computed afterwards, so the frame is
    // right-handed either way.
    const bool swap = IsOneCharacterName(second, L'x') || IsOneCharacterName(first, L'y');
    frame.xaxis = swap ? lines[1].direction : lines[0].direction;
    frame.yaxis = swap ? lines[0].direction : lines[1].direction;
    frame.zaxis = frame.xaxis.Cross(frame.yaxis);
    return true;
}

// Z along the tangent of the last curve snapped to that has one.
bool AlignToCurveTangent(PointPicker& picker, BaseParamPlane<double>& frame)
{
    bool aligned = false;
    const Viewport* viewport = picker.GetViewport();
    // The loop does not stop at the first success: a later snap, or the second object of the same
    // snap, replaces the axes found before.
    for (OsnapPoint& snap : picker.osnaps)
    {
        // Completing the parameters must come before the tangent is evaluated, since a snap may
        // still carry the unset value. The result is written into the picker's own snap record.
        if (HasNoTangent(snap.kind) || !CalculateOsnapParameters(snap))
            continue;
        for (int which = 0; which < 2; ++which)
        {
            const auto* segment =
                dynamic_cast<const CurveSegment*>(which == 0 ? snap.object.Get() : snap.otherObject.Get());
            if (!segment)
                continue;
            BasePoint3D<double> tangent =
                segment->EvaluateTangent(which == 0 ? snap.parameter : snap.otherParameter, false).Normalized();
            if (tangent.LengthSq() < c_ZeroLengthSq)
                continue;
            // In a 3D viewport the tangent is turned against the view direction, so that Z points
            // towards the viewer.
            if (viewport && viewport->GetType() == Viewport_3D &&
                tangent.Dot(viewport->GetView().Direction) > 0)
                tangent = -tangent;
            BaseParamPlane<double> along(picker.pt, tangent);
            if (along.yaxis.z < 0)
            {
                // Negating X and Y together is a half turn about Z: Y no longer points downwards,
                // while Z and the handedness stay as they were.
                along.xaxis = -along.xaxis;
                along.yaxis = -along.yaxis;
            }
            along.OrientXYAxes();
            frame.xaxis = along.xaxis;
            frame.yaxis = along.yaxis;
            frame.zaxis = along.zaxis;
            aligned = true;
        }
    }
    return aligned;
}
} // namespace

OrientationPicker* CreateOrientationPicker()
{
    return new OrientationPicker;
}

bool GetLastOrientationPickerFrame(BaseParamPlane<double>& frame)
{
    if (!s_HaveLastFrame)
        return false;
    frame = s_LastFrame;
    return true;
}

void SetOrientationPickerAxisLabelSource(AxisLabelSource source)
{
    s_AxisLabelSource = source;
}

OrientationPicker::OrientationPicker()
    : m_DefaultFrame(GetGlobalCPlane()), m_Frame(GetGlobalCPlane()), m_DragStartFrame(GetGlobalCPlane()),
      m_InnerPicker(CreatePointPicker())
{
    // The thunks are made in the body because the life token is declared last and is not yet
    // constructed when the earlier members are initialized. They must also exist before the
    // base-point stage binds the first of them.
    m_BasePointFunction = new Thunk(this, m_LifeToken, &OrientationPicker::BasePointFunction);
    m_PickAxisFunction = new Thunk(this, m_LifeToken, &OrientationPicker::PickAxisFunction);
    m_DragAxisFunction = new Thunk(this, m_LifeToken, &OrientationPicker::DragAxisFunction);
    InitPickBasePointStage();
}

OrientationPicker::~OrientationPicker()
{
    ClearDisplay();
}

void OrientationPicker::InitPickBasePointStage()
{
    m_InnerPicker->BindFunc(m_BasePointFunction.Get());
    m_InnerPicker->stickToSurfacesMode = 1; // "max"
    m_InnerPicker->keepCommandStates = true;
    m_Stage = Stage_BasePoint;
    m_Aligned = false;
    m_BasePoint.Reset();
    m_ShiftDown = m_ControlDown = m_AltDown = false;
}

void OrientationPicker::InitEditAxisStage()
{
    m_Stage = Stage_EditAxes;
    // A frame that followed an object keeps its Z, so dragging X or Y turns it only about that Z.
    if (m_Aligned)
    {
        m_LockedAxis = Item_ZAxis;
        // The frame itself has not changed; the update is needed only to show the marker of the
        // locked axis, so the targets are skipped.
        Update(m_Frame, true);
    }
}

// Undoes what axis picking set on the inner picker before the first stage is entered again; a
// leftover onlyUseSnapFunc would keep the base point from using the ordinary snaps. Bound targets
// and the default frame are kept.
void OrientationPicker::Reset()
{
    ClearDisplay();
    ClearPickedPoints();
    m_InnerPicker->ClearSnapFuncs();
    m_InnerPicker->ClearSnapFuncPoint();
    m_InnerPicker->ClearBindings();
    m_InnerPicker->onlyUseSnapFunc = false;
    m_InnerPicker->finishOnMouseDown = false;
    InitPickBasePointStage();
}

void OrientationPicker::BindResultFrame(QorScriptable* target)
{
    // Null is ignored. Duplicates are not filtered out: a target bound twice is applied twice per
    // update.
    if (target)
        m_FrameTargets.emplace_back(target);
}

bool OrientationPicker::IsFinished() const
{
    return m_InnerPicker && m_InnerPicker->GetEventState() == WaitableEvent_Finished;
}

bool OrientationPicker::IsUIEvent(const wchar_t* name) const
{
    return m_InnerPicker && m_InnerPicker->IsUIEvent(name);
}

bool OrientationPicker::WaitForEvent()
{
    if (!m_InnerPicker)
        return false;
    // Script functions run inside the wait may drop the last script reference.
    const CRefPtr<OrientationPicker> self(this);
    const CRefPtr<PointPicker> picker = m_InnerPicker;
    // The snap function is installed anew before each wait of this stage, after the old ones are
    // cleared, so repeated waits do not pile up copies.
    if (m_Stage == Stage_EditAxes)
        SetupPickAxisPointPicker();
    if (!picker->WaitForEvent())
        return false;
    if (m_Stage == Stage_EditAxes)
    {
        // A press on an item runs the entire drag inside this call. Other events also return true,
        // and the caller tells them apart through the event queries.
        if (IsFinished())
            DoDragAxis();
        return true;
    }
    m_ShiftDown = picker->finishShiftDown;
    m_ControlDown = picker->finishControlDown;
    m_AltDown = picker->finishAltDown;
    if (IsFinished())
    {
        m_BasePoint = picker->CreatePickedPoint();
        return true;
    }
    // "Done" without a picked point accepts the default frame, which this update shows and sends
    // to the targets. When the default is disabled the wait counts as failed.
    if (IsDone())
    {
        if (m_NoDefaultFrame)
            return false;
        Update(m_DefaultFrame);
    }
    return true;
}

void OrientationPicker::BasePointFunction(PointPicker* picker)
{
    m_Aligned = false;
    BaseParamPlane<double> frame = GetGlobalCPlane();
    const bool alignToObjects = PageCheckbox(L"OrientationPickerAlignToObjects", true);
    // With the checkbox off, alignment is still tried while the picker has no valid point.
    if (alignToObjects || !picker->pointValid)
    {
        bool found = false;
        const BaseParamPlane<double> snapPlane =
            picker->GetSnapPlane(picker->GetViewport(), false, &picker->osnaps, &found);
        if (found)
        {
            frame.xaxis = snapPlane.xaxis;
            frame.yaxis = snapPlane.yaxis;
            frame.zaxis = snapPlane.zaxis;
            m_Aligned = true;
        }
        else
        {
            // Reached only when the snaps gave no plane. The perpendicular pair is tried first,
            // and the tangent only if that fails; if both fail, the axes remain those of the
            // global construction plane.
            m_Aligned = AlignToPerpendicularLines(*picker, frame) || AlignToCurveTangent(*picker, frame);
        }
    }
    // Set after the alignment, which supplies directions only: the origin is the picked point even
    // when a snap plane was found.
    frame.origin = picker->pt;
    if (m_Aligned && PageCheckbox(L"FlipAlignedZAxis", false))
    {
        // Negating two axes is a half turn about Y, which keeps the frame right-handed; negating Z
        // alone would mirror it.
        frame.xaxis = -frame.xaxis;
        frame.zaxis = -frame.zaxis;
    }
    Update(frame);
}

// Can be called repeatedly, or with nothing shown, since each part is tested and then reset. The
// database is looked up afresh and may be null.
void OrientationPicker::ClearDisplay()
{
    if (m_AxisDisplay)
        RemoveScreenScaledLines(m_AxisDisplay);
    m_AxisDisplay.reset();
    if (m_LockedAxisMarker)
        RemoveSprite(m_LockedAxisMarker);
    m_LockedAxisMarker.reset();
    if (m_OriginMarker)
        if (GeometryDatabase* database = GetGeometryDatabase())
            database->RemoveObject(m_OriginMarker.Get());
    m_OriginMarker.Reset();
}

void OrientationPicker::Update(const BaseParamPlane<double>& frame, bool skipTargets)
{
    GeometryDatabase* database = GetGeometryDatabase();
    // The revision has to be read before the old display is cleared, because removing and adding
    // the origin marker both fall within the change that is declared harmless below.
    const uint64_t revision = database ? database->GetRevision() : 0;
    ClearDisplay();

    auto lines = std::make_shared<ScreenScaledLines>();
    lines->lengthPixels = ViewSetting(L"OrientationPickerPixelSize", 150);
    // The order X, Y, Z matches the item values, and highlighting and hit testing index the lines
    // by them. Each line spans one unit of the model; its drawn length comes from the pixel
    // setting.
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        ScreenScaledLines::LineInfo line;
        line.start = frame.origin;
        line.end = frame.origin + Axis(frame, axis);
        lines->lines.push_back(line);
    }
    AddScreenScaledLines(lines);
    m_AxisDisplay = lines;
    if (m_LockedAxis >= 0)
    {
        m_LockedAxisMarker = std::make_shared<LockedAxisSprite>(frame.origin, Axis(frame, m_LockedAxis));
        AddSprite(m_LockedAxisMarker);
    }
    m_OriginMarker = CreatePointObject(frame.origin);
    // The marker sits exactly at the frame origin, where it would otherwise get in the way of hit
    // tests.
    m_OriginMarker->SetHitTest(false);
    if (database)
        database->AddObject(m_OriginMarker.Get());
    // What was added is display only: the viewports' hit-test maps stay valid.
    PreserveCachedGeometryCalculations(revision);

    m_Frame = frame;
    s_LastFrame = frame;
    s_HaveLastFrame = true;
    if (skipTargets || m_FrameTargets.empty())
        return;
    const CRefPtr<QorScriptable> frameObject(CreateCoordinateFrame(m_Frame));
    // A copy is walked, so the loop stays valid if applying the frame to one target changes the
    // list of bound targets.
    const std::vector<CRefPtr<QorScriptable>> targets = m_FrameTargets;
    for (const CRefPtr<QorScriptable>& target : targets)
        ApplyCoordinateFrameTarget(target.Get(), frameObject.Get(), m_Frame);
    UpdateActiveFactories();
}

void OrientationPicker::SetHighlight(Item item)
{
    // Item_Origin and Item_None equal none of the indices 0 to 2, so either one deselects all
    // three lines.
    if (m_AxisDisplay && m_AxisDisplay->lines.size() == 3)
        for (int32_t k = 0; k < 3; ++k)
            m_AxisDisplay->lines[size_t(k)].selected = k == item;
    m_Highlighted = item;
    RedrawViewports();
}

void OrientationPicker::SetupPickAxisPointPicker()
{
    PointPicker& picker = *m_InnerPicker;
    picker.ClearSnapFuncs();
    picker.ClearSnapFuncPoint();
    picker.ClearBindings();
    ClearPickedPoints();
    // Only the axis items can be picked, and a press picks them.
    picker.AddSnapFunc(m_PickAxisFunction.Get());
    picker.onlyUseSnapFunc = true;
    picker.finishOnMouseDown = true;
}

void OrientationPicker::PickAxisFunction(PointPicker* picker)
{
    const double radius = ViewSetting(L"SelectionHitTestRadius", 12);
    Viewport* viewport = picker->GetViewport();
    const BasePoint2D<double> cursor = picker->screenPt;
    Item item = Item_None;
    BasePoint3D<double> snap;
    BasePoint2D<double> origin;
    // The origin is tested first and wins wherever it is close enough, since all three axes meet
    // there. With the fallback radius of 12 it reaches 24 pixels, and an axis 36.
    if (viewport && viewport->GetView().ProjectPointToScreenCheckPerspective(m_Frame.origin, origin) &&
        (origin - cursor).Length() < 2 * radius)
    {
        item = Item_Origin;
        snap = m_Frame.origin;
    }
    else if (m_AxisDisplay && viewport)
    {
        const double length = CalculateScreenScaledLinesSize(viewport->GetView(), *m_AxisDisplay, nullptr);
        const int x = int(std::lround(cursor.x)), y = int(std::lround(cursor.y));
        double best = 3 * radius;
        for (int32_t k = 0; k < 3; ++k)
        {
            const BaseLine3D<double> line{m_Frame.origin, m_Frame.origin + Axis(m_Frame, k)};
            BasePoint3D<double> closest;
            double parameter = 0;
            if (!viewport->CalculateScreenRayLineClosestPoint(x, y, line, closest, &parameter))
                continue;
            // The axes are of unit length: the parameter is the distance from the origin.
            const BasePoint3D<double> onDrawn = m_Frame.origin + Axis(m_Frame, k) * std::clamp(parameter, 0.0, length);
            BasePoint2D<double> screen;
            viewport->GetView().ProjectPointToScreen(onDrawn, screen);
            const double distance = (screen - cursor).Length();
            if (distance < best)
            {
                best = distance;
                item = Item(k);
                snap = onDrawn;
            }
        }
        if (item == Item_None)
        {
            // Without a snap point set, a press here has no item to pick.
            SetHighlight(Item_None);
            return;
        }
    }
    else
    {
        return;
    }
    // The highlight must be set before the label is requested, because the label is read from the
    // highlighted item.
    SetHighlight(item);
    picker->SetSnapFuncPoint(snap, GetActiveItemLabel());
}

std::wstring OrientationPicker::GetActiveItemLabel() const
{
    const ViewLinks& links = GetViewLinks();
    const auto text = [&](const wchar_t* key) { return links.getText ? links.getText(key) : std::wstring(key); };
    if (m_Highlighted == Item_Origin)
        return text(L"CPlane origin label");
    if (m_Highlighted < Item_XAxis || m_Highlighted > Item_ZAxis)
        return {};
    int32_t labels[3] = {0, 1, 2};
    if (s_AxisLabelSource)
        s_AxisLabelSource(labels);
    const int32_t label = labels[m_Highlighted];
    static const wchar_t* const c_Keys[3] = {L"CPlane xaxis label", L"CPlane yaxis label", L"CPlane zaxis label"};
    // The remainder selects the axis name and a label of 3 or more adds the minus sign: 4 gives 4
    // % 3 = 1, the Y label, with "-" in front. The added 3 keeps the index in range for a negative
    // label.
    const std::wstring name = text(c_Keys[((label % 3) + 3) % 3]);
    return label >= 3 ? L"-" + name : name;
}

void OrientationPicker::DoDragAxis()
{
    const Item item = m_Highlighted;
    Viewport* viewport = m_InnerPicker->GetViewport();
    if (item == Item_None || !viewport)
        return;
    const QPoint start(int(std::lround(m_InnerPicker->screenPt.x)), int(std::lround(m_InnerPicker->screenPt.y)));
    const DragOrUp_Type wait = viewport->WaitForDragOrUp(start, 0);
    if (wait == DragOrUp_Cancelled)
        return;
    // A click on the origin is not a lock. It falls through to the drag, where the origin follows
    // the pointer until the next click.
    if (wait == DragOrUp_Released && item != Item_Origin)
    {
        // A click on an axis locks it, or unlocks it when it was the locked one.
        m_LockedAxis = m_LockedAxis == item ? -1 : item;
        Update(m_Frame, true);
        return;
    }

    const CRefPtr<PointPicker> drag(CreatePointPicker());
    // The base point picked earlier also hands over its snaps; without one, the drag starts from
    // the bare frame origin.
    if (m_BasePoint)
        drag->SetBasePt(m_BasePoint->Point3D(), m_BasePoint->GetSnaps());
    else
        drag->SetBasePt(m_Frame.origin);
    drag->BindFunc(m_DragAxisFunction.Get());
    drag->keepCommandStates = true;
    // A drag ends on the release; after a plain click the next click ends it.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        drag->finishOnMouseUp = true;
    if (m_LockedAxis >= 0 && item != Item_Origin && item != m_LockedAxis)
    {
        // Picks the two axes that are not locked: Y and Z for 0, X and Z for 1, X and Y for 2.
        // They span the plane in which the dragged axis may turn.
        const BasePoint3D<double>& x = m_LockedAxis == 0 ? m_Frame.yaxis : m_Frame.xaxis;
        const BasePoint3D<double>& y = m_LockedAxis == 2 ? m_Frame.yaxis : m_Frame.zaxis;
        drag->RestrictToPlane(BaseParamPlane<double>(m_Frame.origin, x, y, x.Cross(y)), true);
        drag->disableVerticalStraightSnap = true;
    }
    // Must be stored before the first wait: the drag function computes each frame from this one,
    // not from the previous result, so rounding does not build up. It is also what a cancel
    // restores, targets included.
    m_DragStartFrame = m_Frame;
    for (;;)
    {
        if (!drag->WaitForEvent())
        {
            Update(m_DragStartFrame);
            return;
        }
        // Events other than a finish do not end the drag; the wait is simply resumed.
        if (drag->GetEventState() != WaitableEvent_Finished)
            continue;
        if (item == Item_Origin)
        {
            m_BasePoint = drag->CreatePickedPoint();
        }
        else if (m_LockedAxis < 0)
        {
            // After the first completed axis drag with nothing locked, the dragged axis becomes
            // the locked one, so the next drag of another axis turns the frame about it. The
            // targets already have this frame.
            m_LockedAxis = item;
            Update(m_Frame, true);
        }
        return;
    }
}

void OrientationPicker::DragAxisFunction(PointPicker* picker)
{
    const Item item = m_Highlighted;
    if (item < Item_XAxis || item > Item_Origin)
        return;
    BaseParamPlane<double> frame = m_DragStartFrame;
    if (item == Item_Origin)
    {
        frame.origin = picker->pt;
        Update(frame);
        return;
    }
    const BasePoint3D<double> a = Axis(m_DragStartFrame, item);
    BasePoint3D<double> w = picker->pt - m_DragStartFrame.origin;
    // With the cursor on the origin there is no direction to follow, so the frame stays as last
    // updated.
    if (w.LengthSq() < c_ZeroLengthSq)
        return;
    w.Normalize();
    if (m_LockedAxis < 0 || item == m_LockedAxis)
    {
        // Turn the whole frame about its origin so that the axis points at the cursor.
        BasePoint3D<double> turn = a.Cross(w);
        // A vanishing cross product means the cursor lies straight along the axis or straight
        // behind it, and the turn axis must be chosen. The construction plane's normal serves if
        // it is perpendicular to the axis, otherwise the axis crossed with world Z. For an axis
        // along Z that vanishes too, and Y cross Z gives X.
        if (turn.Length() < c_ZeroLength)
        {
            const Viewport* viewport = picker->GetViewport();
            const BasePoint3D<double> normal = viewport ? viewport->GetCPlane().zaxis : BasePoint3D<double>{0, 0, 1};
            if (std::abs(normal.Dot(a)) < c_SinOneDegree)
                turn = normal;
            else if ((turn = a.Cross({0, 0, 1})).Length() < c_ZeroLength)
                turn = BasePoint3D<double>{0, 1, 0}.Cross(a);
        }
        turn.Normalize();
        // Rounding can push the dot product of two unit vectors slightly past 1, for which acos
        // returns NaN; the clamp prevents that.
        const double angle = std::acos(std::clamp(a.Dot(w), -1.0, 1.0));
        frame.xaxis = Rotated(frame.xaxis, turn, angle);
        frame.yaxis = Rotated(frame.yaxis, turn, angle);
        frame.zaxis = Rotated(frame.zaxis, turn, angle);
    }
    else
    {
        // The axis follows the cursor within the plane normal to the locked axis; the third is rebuilt.
        const BasePoint3D<double> locked = Axis(m_DragStartFrame, m_LockedAxis);
        // The two cross products remove the part of w along the locked axis. With Z locked and w =
        // (0.6,0,0.8), the first gives (0,0.6,0) and the second (0.6,0,0), normalized to (1,0,0).
        // If w runs along the locked axis nothing is left, and the frame is not updated.
        const BasePoint3D<double> across = locked.Cross(w);
        if (across.Length() < c_ZeroLength)
            return;
        BasePoint3D<double> moved = across.Cross(locked);
        if (moved.Length() < c_ZeroLength)
            return;
        Axis(frame, item) = moved.Normalized();
        // The three indices add up to 3, so dragging X (0) with Z (2) locked leaves 1, Y. The
        // products below follow the cycle X, Y, Z, which keeps the frame right-handed.
        const int32_t third = 3 - item - m_LockedAxis;
        if (third == 0)
            frame.xaxis = frame.yaxis.Cross(frame.zaxis).Normalized();
        else if (third == 1)
            frame.yaxis = frame.zaxis.Cross(frame.xaxis).Normalized();
        else
            frame.zaxis = frame.xaxis.Cross(frame.yaxis).Normalized();
    }
    // The targets are not skipped here, so they follow the drag while it is still under way.
    Update(frame);
}
