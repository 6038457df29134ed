/*
 * Places copies along a path in three stages: find the base position, turn or reverse the path so
 * that it starts there, then walk it by arc length and move the objects from the first frame to
 * each later one. ProcessObjects() runs these stages and, when there is at least one copy
 * position, keeps the path, the working curve and two handle points in members. The script
 * callbacks need that state, so they return without effect until a run has filled it. The drag
 * callbacks write their result back into the inputs and call Update(), so the inputs remain the
 * source of the layout.
 */
#include "factories/arrays/ArrayCurveFactory.h"

#include "factories/surfaces/SweepRailPreparation.h"

#include "database/ObjectList.h"
#include "factories/arrays/ArrayCopies.h"
#include "factories/arrays/ArrayLinks.h"
#include "factories/arrays/SurfaceNormal.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/editing/TransformFactoryBase.h"
#include "factories/surfaces/SweepRailPreparation.h"
#include "kernel/SweepFrames.h"
#include "objects/ArcLength.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveOrientation.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurveAbscissa.h"
#include "platform/kernel/IwCurveLength.h"
#include "runtime/BoundingBox.h"
#include "runtime/Units.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "ui/StringTables.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace
{
// The position in this table is the index passed to the Get...Input() and Set...Input() calls
// below, so reordering entries means changing those numbers too.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"},   {FactoryInput_Object, L"Path"},
    {FactoryInput_String, L"Mode"},          {FactoryInput_Int, L"Num items"},
    {FactoryInput_Double, L"Distance"},      {FactoryInput_String, L"Rotation mode"},
    {FactoryInput_List, L"Orientation"},     {FactoryInput_Object, L"Alignment surface"}};

const bool c_Registered = RegisterDrawingFactory<ArrayCurveFactory>();

enum class Rotation
{
    Freeform,
    Flat,
    None,
};

// Case is ignored, which is why the "Distance" written by dragOffsetFunc() matches the "distance"
// tested in GetPositions().
bool IsText(const GeometryFactoryBase& factory, size_t index, const char* text)
{
    std::wstring value;
    factory.GetStringInput(index, value);
    return QString::fromStdWString(value).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

double Clamped01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Segments keep the order of the curve, because ProcessObjects() later picks frames by the segment
// index of the same curve.
SweepRail RailOf(const Curve& curve)
{
    SweepRail rail;
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
        rail.segments.push_back(curve.GetSegment(i)->GetCurve());
    rail.closed = curve.IsClosed();
    return rail;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ArrayCurveFactory, GeometryFactoryBase)
{
    table.Getter(L"distance", &ArrayCurveFactory::get_distance);
    table.Getter(L"numItems", &ArrayCurveFactory::get_numItems);
    table.Getter(L"hitTestResult", &ArrayCurveFactory::get_hitTestResult);
    table.Method(L"snapFunc", &ArrayCurveFactory::snapFunc);
    table.Method(L"dragBaseFunc", &ArrayCurveFactory::dragBaseFunc);
    table.Method(L"dragOffsetFunc", &ArrayCurveFactory::dragOffsetFunc);
}

void ArrayCurveFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

// Tries three sources in turn: the stored orientation record, the first curve among the prepared
// objects, and the centre of the first valid bounding box. A result from the last two is stored,
// so later runs take the first branch and the base stays put when the objects' shape would give
// another answer.
bool ArrayCurveFactory::GetBaseParameter(const Curve& path, const ObjectVector& objects,
                                         const ObjectVector& prepared, double& parameter)
{
    const IwExtent1d domain = path.GetDomain();
    std::vector<CurveOrientationData> records;
    if (GetOrientationListInput(6, records) && records.size() == 1)
    {
        // The seam is a fraction of the domain, not a parameter: on a domain of 2 to 10 a seam of
        // 0.25 gives 4.
        parameter = domain.min + Clamped01(records.front().seam) * (domain.max - domain.min);
        return true;
    }
    parameter = std::numeric_limits<double>::max();
    for (const CRefPtr<GeomObjectBase>& object : prepared)
        if (object->GetType() == GeomObject_Curve)
        {
            parameter = GetProfileRailParam(&path, static_cast<const Curve*>(object.Get()), 0);
            break;
        }
    // The maximum double still standing means that no curve was found or that it gave no
    // parameter.
    if (parameter == std::numeric_limits<double>::max())
    {
        bool found = false;
        // This goes through the original list, because B-reps held as preview proxies are absent
        // from the prepared one.
        for (const CRefPtr<GeomObjectBase>& object : objects)
        {
            BoundingBox box;
            if (object && object->GetBoundingBox(box) && box.valid)
            {
                parameter = path.GetClosestPoint((box.min + box.max) * 0.5);
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    CurveOrientationData record;
    // A domain without length would divide by zero, so its seam is stored as 0.
    record.seam = domain.max > domain.min ? Clamped01((parameter - domain.min) / (domain.max - domain.min)) : 0;
    SetOrientationListInput(6, {record});
    return true;
}

// Fills positions in rising order from the start of the working curve, the first one being where
// the originals stand. Distance mode steps until the curve runs out and updates m_NumItems; any
// other mode divides the whole length by the count and updates m_Distance.
bool ArrayCurveFactory::GetPositions(const Curve& working, std::vector<double>& positions)
{
    IwBSplineCurve* spline = working.GetJoinedSpline();
    if (!spline)
        return false;
    const IwExtent1d domain = working.GetDomain();
    int32_t count = 0;
    double distance = 0;
    GetIntInput(3, count);
    GetDoubleInput(4, distance);
    if (IsText(*this, 2, "distance"))
    {
        // Written as a negation so that NaN is refused along with zero and negative distances. The
        // limit is checked on the estimate before any stepping: a length of 100 at distance 30
        // gives 3 copies.
        if (!(distance > 0) || !WithinArrayCopyLimit(*this, std::floor(GetArcLength(spline) / distance)))
            return false;
        const double tolerance = GetTolerance() / 20;
        positions.push_back(domain.min);
        for (;;)
        {
            double next = 0;
            const double last = positions.back();
            // The last test demands progress; without it a step that returns the same parameter
            // would keep the loop running forever.
            if (IwFindEndParameterByLength(*spline, last, distance, tolerance, next) != IW_SUCCESS ||
                next < domain.min || next > domain.max || next <= last + 1e-12)
                break;
            if (domain.max - next > 1e-12)
            {
                positions.push_back(next);
                continue;
            }
            // The step landed on the end of the curve. The end becomes a position only if the
            // remaining stretch really is a full distance long, within a tenth of the tolerance,
            // so a shorter remainder gets no copy.
            double stretch = 0;
            if (positions.size() >= 2 && IwCurveLength(*spline, {last, domain.max}, tolerance, stretch) == IW_SUCCESS &&
                std::abs(stretch - distance) < GetTolerance() / 10)
                positions.push_back(domain.max);
            break;
        }
        m_NumItems = static_cast<int32_t>(positions.size());
        return true;
    }
    // The count includes the originals, so two items are the least that make a copy and the limit
    // is compared with count - 1.
    if (count < 2 || !WithinArrayCopyLimit(*this, double(count) - 1))
        return false;
    ArcLengthTable table;
    PrepareArcLength(spline, table.info);
    // A closed curve has one more gap, from the last item back to the first. Five items on a
    // length of 100 stand 20 apart when it is closed and 25 apart when it is open.
    const uint32_t gaps = working.IsClosed() ? uint32_t(count) : uint32_t(count - 1);
    m_Distance = table.info.totalLength / gaps;
    if (!GetArcLengthParams(table.info, gaps, positions))
        return false;
    // On a closed curve the final parameter is the seam again, and a copy there would coincide
    // with the originals.
    if (working.IsClosed())
        positions.pop_back();
    return true;
}

void ArrayCurveFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || list->GetItems().empty())
        return;
    ArrayCopies copies(*this, list->GetItems());
    CRefPtr<Curve> path;
    if (!GetCurveInput(1, path))
        return;

    double base = 0;
    if (!GetBaseParameter(*path, list->GetItems(), copies.GetObjects(), base))
        return;
    CRefPtr<Curve> working;
    // Either way the working curve begins at the base position or at the end chosen for it, so
    // GetPositions() can start from the domain minimum. A closed path gets its seam moved; an open
    // one can only be used forward or reversed.
    if (path->IsClosed())
        working = ChangeClosedCurveSeam(path, base, true);
    else
    {
        const BasePoint3D<double> at = path->EvaluatePoint(base);
        // The array starts at the end nearer to the base position.
        if ((path->GetEndPoint() - at).LengthSq() > (path->GetStartPoint() - at).LengthSq())
            working = path;
        else
            working = CreateReversedCurve(path);
    }
    if (!working)
        return;

    std::vector<double> positions;
    if (!GetPositions(*working, positions) || positions.empty())
        return;
    // Any text other than "flat" or "none" means freeform.
    const Rotation rotation = IsText(*this, 5, "flat")   ? Rotation::Flat
                              : IsText(*this, 5, "none") ? Rotation::None
                                                         : Rotation::Freeform;
    FrameInfo frames;
    if (rotation == Rotation::Freeform)
    {
        if (!BuildFreeformFrames(RailOf(*working), frames, nullptr))
            return;
    }
    else
        BuildDirectionalFrames({0, 0, 1}, frames);

    // The reference for all copies: each matrix leads from this frame to the frame at the copy's
    // own position. Segment 0 is right here because the first position is the start of the working
    // curve.
    const BaseParamPlane<double> first = GetFrame(*working->GetSegment(0)->GetCurve(), positions.front(), 0, frames);
    CRefPtr<GeomObjectBase> surface;
    GetObjectInput(7, surface);
    BasePoint3D<double> baseNormal;
    // The surface must give a normal at the first position too, as there is otherwise nothing to
    // compare the later normals with; the copies are then made without alignment.
    const bool align = surface && GetSurfaceNormal(surface, first.origin, baseNormal);

    // Position 0 belongs to the originals and gets no copy.
    for (size_t i = 1; i < positions.size(); ++i)
    {
        const int segment = working->FindSegmentIndex(positions[i]);
        if (segment < 0)
            continue;
        const BaseParamPlane<double> frame =
            GetFrame(*working->GetSegment(segment)->GetCurve(), positions[i], size_t(segment), frames);
        BaseMatrix<double> matrix;
        if (rotation == Rotation::None)
            matrix = Translation(frame.origin - first.origin);
        else
            matrix.FrameToFrame(first, frame);
        BasePoint3D<double> normal;
        if (align && GetSurfaceNormal(surface, frame.origin, normal))
        {
            // The path matrix has already carried the base normal along, so the turn starts from
            // that carried normal and ends at the surface normal. Both planes share the copy's
            // origin, which keeps the copy in place on the path while it tilts.
            BaseMatrix<double> turn;
            turn.FrameToFrame(BaseParamPlane<double>(frame.origin, matrix.TransformVector(baseNormal)),
                              BaseParamPlane<double>(frame.origin, normal));
            matrix = Multiplied(matrix, turn);
        }
        copies.Add(matrix, Transposed(matrix), matrix, created);
    }

    // The state for the callbacks changes only when there is a first copy to serve as offset
    // handle. A run that returned earlier leaves the previous handles and curves as they were.
    if (positions.size() >= 2)
    {
        m_BasePoint = working->GetStartPoint();
        m_OffsetPoint = working->EvaluatePoint(positions[1]);
        m_Path = path;
        m_WorkingCurve = working;
        AddUIObject(CreatePointObject(m_BasePoint), true);
        AddUIObject(CreatePointObject(m_OffsetPoint), true);
    }
}

QorVariant ArrayCurveFactory::get_distance()
{
    return QorVariant(m_Distance);
}

QorVariant ArrayCurveFactory::get_numItems()
{
    return QorVariant(m_NumItems);
}

QorVariant ArrayCurveFactory::get_hitTestResult()
{
    return QorVariant(m_HitTestResult);
}

namespace
{
// Returns the first argument if the isPointPicker link accepts it, otherwise null. The links are
// function pointers that may be unset, so each one is tested before it is called.
QorScriptable* PickerArgument(MethodArgs& args)
{
    QorScriptable* picker = nullptr;
    const ArrayLinks& links = GetArrayLinks();
    if (args.GetCount() < 1 || !args.GetArg(0, picker) || !picker || !links.isPointPicker ||
        !links.isPointPicker(picker))
        return nullptr;
    return picker;
}
} // namespace

QorVariant ArrayCurveFactory::snapFunc(MethodArgs& args)
{
    QorScriptable* picker = PickerArgument(args);
    const ArrayLinks& links = GetArrayLinks();
    if (!picker || !m_Path || !links.hitTestSnapPoints)
        return {};
    // The order fixes the meaning of m_HitTestResult: 0 is the offset handle, 1 the base handle.
    // The base is offered only on a closed path, since an open one can start only at its ends.
    std::vector<BasePoint3D<double>> handles = {m_OffsetPoint};
    if (m_Path->IsClosed())
        handles.push_back(m_BasePoint);
    m_HitTestResult = links.hitTestSnapPoints(picker, handles);
    if (m_HitTestResult >= 0 && m_HitTestResult < int(handles.size()) && links.setSnapFuncPoint)
        links.setSnapFuncPoint(picker, handles[size_t(m_HitTestResult)],
                               GetText(m_HitTestResult == 0 ? L"ArrayCurve offset snap point"
                                                            : L"ArrayCurve base snap point"));
    else
        m_HitTestResult = -1;
    return {};
}

// Moves the start of a closed path to the picked parameter. It needs the record that
// GetBaseParameter() stored, and it writes the seam as a fraction again, which is the form read
// back there.
QorVariant ArrayCurveFactory::dragBaseFunc(MethodArgs& args)
{
    QorScriptable* picker = PickerArgument(args);
    std::vector<CurveOrientationData> records;
    double parameter = 0;
    if (!picker || !m_Path || !m_Path->IsClosed() || !GetOrientationListInput(6, records) || records.empty() ||
        !GetArrayLinks().curveParameter || !GetArrayLinks().curveParameter(picker, parameter))
        return {};
    const IwExtent1d domain = m_Path->GetDomain();
    parameter = std::clamp(parameter, domain.min, domain.max);
    records.front().seam = domain.max > domain.min ? (parameter - domain.min) / (domain.max - domain.min) : 0;
    SetOrientationListInput(6, records);
    Update();
    return {};
}

// Turns the picked point into a spacing: the arc length from the start of the array to the nearest
// point on the curve. The inputs are then switched to distance mode, even if the array was made by
// count.
QorVariant ArrayCurveFactory::dragOffsetFunc(MethodArgs& args)
{
    QorScriptable* picker = PickerArgument(args);
    BasePoint3D<double> point;
    if (!picker || !m_Path || !m_WorkingCurve || !GetArrayLinks().currentPoint ||
        !GetArrayLinks().currentPoint(picker, point))
        return {};
    // For an open path the working curve already starts at the right end. For a closed one the
    // curve is rebuilt from the stored seam, so the length is measured from the current base.
    CRefPtr<Curve> curve = m_WorkingCurve;
    if (m_Path->IsClosed())
    {
        std::vector<CurveOrientationData> records;
        if (!GetOrientationListInput(6, records) || records.size() != 1)
            return {};
        const IwExtent1d domain = m_Path->GetDomain();
        curve = ChangeClosedCurveSeam(m_Path, domain.min + Clamped01(records.front().seam) * (domain.max - domain.min),
                                      false);
        if (!curve)
            return {};
    }
    const double t = curve->GetClosestPoint(point);
    const CRefPtr<Curve> start(CreateTrimmedCurve(curve, {curve->GetDomain().min, t}));
    const double length = start ? GetArcLength(start.Get()) : 0;
    // Dragging the handle almost onto the base is ignored, because a tiny distance would ask for a
    // huge number of copies.
    if (length < 10 * GetTolerance())
        return {};
    SetInput(2, QorVariant(std::wstring(L"Distance")));
    SetDoubleInput(4, length);
    m_Distance = length;
    Update();
    return {};
}
