/*
 * Builds a conic arc from two ends and an apex, shaped by a typed rho or, failing that, by a
 * through point. ProcessObjects shows guide lines while picks are missing, tries CreateRhoConic
 * first and falls back to the kernel's four-point conic, from which it reads rho back into m_Rho.
 * FindTanTanPoint and GetConicPlane are separate queries on the same inputs and create nothing.
 */
#include "factories/drawing/ConicFactory.h"

#include "factories/drawing/DrawingFactory.h"
#include "factories/drawing/SnapTangents.h"
#include "kernel/Conics.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "runtime/Planarity.h"
#include "script/MethodArgs.h"
#include "script/OsnapPoint.h"
#include "script/PickedPointOM.h"
#include "script/Variant.h"

#include <cmath>

namespace
{
// The positions in this table are the indices used by the input calls below: 0 start, 1 end, 2
// apex, 3 through, 4 rho.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_Point, L"Start pt"},
                                                       {FactoryInput_Point, L"End pt"},
                                                       {FactoryInput_Point, L"Apex pt"},
                                                       {FactoryInput_Point, L"Through pt"},
                                                       {FactoryInput_Double, L"Rho"}};

const bool c_Registered = RegisterDrawingFactory<ConicFactory>();

// The tangent line at a picked point: from the last of its snaps that lies on a curve segment.
bool TangentLineOfPick(const PickedPoint& picked, BaseLine3D<double>& line)
{
    bool found = false;
    // There is no early exit, so a later snap replaces an earlier one, and within one snap the
    // second object wins over the first. The loop variable is a copy, which CompleteSnapParameters
    // can fill in without changing the pick.
    for (OsnapPoint snap : picked.GetSnaps())
    {
        if (!SnapGivesTangent(snap.kind) || !CompleteSnapParameters(snap))
            continue;
        for (const auto& [object, parameter] : {std::pair(snap.object, snap.parameter),
                                                std::pair(snap.otherObject, snap.otherParameter)})
        {
            const auto* segment = dynamic_cast<const CurveSegment*>(object.Get());
            if (!segment)
                continue;
            const BasePoint3D<double> tangent = segment->EvaluateTangent(parameter, false);
            // A tangent shorter than 1e-12 has no usable direction to normalize; the object is
            // passed over and any line found earlier stays.
            if (tangent.LengthSq() < 1e-24)
                continue;
            line = {snap.point, snap.point + tangent.Normalized()};
            found = true;
        }
    }
    return found;
}
} // namespace

IwBSplineCurve* CreateRhoConic(const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                               const BasePoint3D<double>& apex, double rho)
{
    // At rho 1 the weight below would divide by zero, and at rho 0 the apex would lose all
    // influence and the arc would collapse onto the chord.
    if (!std::isfinite(rho) || rho > 0.999999999999 || std::abs(rho) < 1e-12)
        return nullptr;
    if (rho < 0)
    {
        // With M the middle of the chord this is M + rho * (apex - M). For rho = -0.5 the shoulder
        // lies beyond the chord, half as far from M as the apex is on the other side.
        const BasePoint3D<double> shoulder = apex * rho + (start + end) * (0.5 * (1 - rho));
        return NLibCreateConic(start, end, apex, shoulder);
    }
    // At its middle the arc then lies the fraction rho of the way from the chord's midpoint to the
    // apex. Rho 0.5 gives w = 1, a parabola; 0.25 gives 1/3, an ellipse; 0.75 gives 3, a
    // hyperbola.
    const double w = rho / (1 - rho);
    // Homogeneous control points: the apex coordinates are multiplied by its weight, while the
    // ends have weight 1 and stay as they are.
    const BasePoint4D<double> points[] = {
        {start.x, start.y, start.z, 1}, {w * apex.x, w * apex.y, w * apex.z, w}, {end.x, end.y, end.z, 1}};
    return CreateUniformSpline(points, 3, 2, false);
}

QOR_SCRIPTABLE_MEMBERS(ConicFactory, GeometryFactoryBase)
{
    table.Getter(L"rho", &ConicFactory::get_rho);
    table.Method(L"setTanTanSnapPt", &ConicFactory::setTanTanSnapPt);
    table.Method(L"setPlane", &ConicFactory::setPlane);
}

void ConicFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void ConicFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BasePoint3D<double> start, end, apex, through;
    if (!GetFinitePointInput(*this, 0, start) || !GetFinitePointInput(*this, 1, end))
        return;
    if (!GetFinitePointInput(*this, 2, apex))
    {
        AddUILine({start, end});
        return;
    }
    AddUILine({start, apex});
    AddUILine({end, apex});
    // With the apex on the line through the ends, the "conic" would be a straight line: none is made.
    if (!((start - apex).Cross(end - apex).LengthSq() > 1e-24 * (start - apex).LengthSq() * (end - apex).LengthSq()))
        return;
    double rho = 0;
    // A typed rho takes precedence over the through point. One that CreateRhoConic refuses, such
    // as 0, counts as not typed, and the through point is used.
    IwBSplineCurve* conic = GetFiniteDoubleInput(*this, 4, rho) ? CreateRhoConic(start, end, apex, rho) : nullptr;
    if (!conic)
    {
        if (!GetFinitePointInput(*this, 3, through) || !(conic = NLibCreateConic(start, end, apex, through)))
            return;
        double weight = 0;
        // Inverts w = rho / (1 - rho): a weight of 3 gives 0.75. A weight of -1 would divide by
        // zero, so m_Rho then keeps its previous value, as it does when a typed rho made the
        // conic.
        if (NLibGetConicWeight(start, end, apex, through, weight) && std::abs(1 + weight) > 1e-12)
            m_Rho = weight / (1 + weight);
    }
    AppendCurve(conic, created);
}

bool ConicFactory::FindTanTanPoint(BasePoint3D<double>& point) const
{
    CRefPtr<PickedPoint> startPick, endPick;
    BaseLine3D<double> startLine, endLine;
    // The order of the chain matters: each pick is dereferenced only after it was delivered, and
    // the lines are intersected only once both are set.
    return GetPickedPointInput(0, startPick) && GetPickedPointInput(1, endPick) &&
           TangentLineOfPick(*startPick, startLine) && TangentLineOfPick(*endPick, endLine) &&
           startLine.Intersect(endLine, 0.001, &point);
}

bool ConicFactory::GetConicPlane(const BaseParamPlane<double>& cplane, BaseParamPlane<double>& frame) const
{
    BasePoint3D<double> start, end, apex;
    if (!GetFinitePointInput(*this, 0, start) || !GetFinitePointInput(*this, 1, end) ||
        !GetFinitePointInput(*this, 2, apex))
        return false;
    const BasePoint3D<double> u = start - apex, v = end - apex;
    if (u.LengthSq() < 1e-24 || v.LengthSq() < 1e-24)
        return false;
    // Between unit vectors the cross product's length is the sine of the angle at the apex, so the
    // next test judges collinearity alike for tiny and huge conics.
    BasePoint3D<double> normal = u.Normalized().Cross(v.Normalized());
    if (normal.LengthSq() < 1e-24)
        return false;
    normal.Normalize();
    frame = BaseParamPlane<double>(start, normal);
    // Picks in a standard plane of the construction plane keep its axes.
    const BaseParamPlane<double> standard[] = {
        cplane,
        {cplane.origin, cplane.xaxis, cplane.zaxis, -cplane.yaxis},
        {cplane.origin, cplane.yaxis, cplane.zaxis, cplane.xaxis}};
    // A match takes over the whole standard frame, origin included, so frame.origin is then no
    // longer the start point.
    for (const BaseParamPlane<double>& plane : standard)
        if (AreCoplanar(frame.origin, frame.zaxis, plane.origin, plane.zaxis))
            frame = plane;
    return true;
}

QorVariant ConicFactory::get_rho()
{
    return m_Rho;
}

// Both methods act on a point picker given as their argument: setTanTanSnapPt adds FindTanTanPoint's point
// as its "Tan/Tan" snap, setPlane restricts its picks to GetConicPlane's frame.  The point picker is not
// part of the application yet, so no argument can be one, and the methods do nothing.
QorVariant ConicFactory::setTanTanSnapPt(MethodArgs&)
{
    return {};
}

QorVariant ConicFactory::setPlane(MethodArgs&)
{
    return {};
}
