/*
 * Builds the helix command's curve, or display-only circles and an axis line while no curve comes
 * out. ProcessObjects settles the start point, the end radius and one of turns or pitch, then
 * calls CreateHelix, or CreateFlatSpiral when the axis has no length. GetPlanes gives the planes
 * at both axis ends to the radius queries and to ProcessObjects, so both project picked points the
 * same way. Lengths below 1e-12 count as zero.
 */
#include "factories/drawing/HelixFactory.h"

#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelResults.h"
#include "kernel/Spiral.h"
#include "objects/Curve.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "runtime/Matrix.h"
#include "runtime/Units.h"
#include "script/CoordinateFrameOM.h"
#include "script/Variant.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cmath>
#include <memory>

namespace
{
// The order is a contract: the readers below use these positions as bare numbers, such as 2 for
// the helix start point and 8 for the mode.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_CoordinateFrame, L"Base point"}, {FactoryInput_Point, L"End point"},
    {FactoryInput_Point, L"Helix start point"},    {FactoryInput_Double, L"Start radius"},
    {FactoryInput_Point, L"End radius point"},      {FactoryInput_Double, L"End radius"},
    {FactoryInput_Double, L"Num turns"},            {FactoryInput_Double, L"Pitch"},
    {FactoryInput_String, L"Mode"},                 {FactoryInput_Bool, L"Reverse twist"}};

const bool c_Registered = RegisterDrawingFactory<HelixFactory>();
} // namespace

IwBSplineCurve* CreateHelix(const BasePoint3D<double>& base, const BasePoint3D<double>& end,
                            const BasePoint3D<double>& start, double endRadius, double turns, double pitch,
                            bool reverseTwist, double tolerance)
{
    const BasePoint3D<double> axis = end - base;
    const double height = axis.Length();
    // Written as a negated >= so that a NaN length is refused too; a plain < would let it through.
    if (!(height >= 1e-12))
        return nullptr;
    const BasePoint3D<double> z = axis * (1 / height);
    // Drops the start point's part along the axis, so a pick off the base plane still works. With
    // the base at the origin, z up and start (3, 4, 7), this is (3, 4, 0) and the radius 5.
    const BasePoint3D<double> onPlane = start - z * (start - base).Dot(z);
    const double startRadius = (onPlane - base).Length();
    if (!(startRadius >= 1e-12) || !(endRadius >= 0))
        return nullptr;
    if (turns < 0 || pitch < 0 || (turns > 0) == (pitch > 0))
        return nullptr;
    if (turns == 0)
        turns = height / pitch;
    // Tested after the pitch has become turns, so a tiny pitch is caught too: height 10 with pitch
    // 0.001 asks for 10000 turns and makes nothing.
    if (!(turns <= c_MaxHelixTurns))
        return nullptr;
    std::unique_ptr<IwBSplineCurve> spiral(
        NLibCreateSpiral(height, startRadius, endRadius, height / turns, reverseTwist, tolerance));
    if (!spiral)
        return nullptr;
    const BasePoint3D<double> x = (onPlane - base).Normalized();
    const BasePoint3D<double> y = z.Cross(x).Normalized();
    BaseMatrix<double> placement;
    // The rows hold the axes and the last row the base, so local (startRadius, 0, 0) lands on the
    // projected start point and local z runs along the axis.
    placement.m[0][0] = x.x, placement.m[0][1] = x.y, placement.m[0][2] = x.z;
    placement.m[1][0] = y.x, placement.m[1][1] = y.y, placement.m[1][2] = y.z;
    placement.m[2][0] = z.x, placement.m[2][1] = z.y, placement.m[2][2] = z.z;
    placement.m[3][0] = base.x, placement.m[3][1] = base.y, placement.m[3][2] = base.z;
    TransformCurve(spiral.get(), placement);
    return KeepFiniteCurve(spiral.release());
}

IwBSplineCurve* CreateFlatSpiral(const BaseParamPlane<double>& frame, const BasePoint3D<double>& start,
                                 double endRadius, double turns, bool reverseTwist, double tolerance)
{
    // Pitch 0 leaves turns as the sole measure, so zero turns give null. The raised end point only
    // lends the helix a height, which the scaling below removes again.
    IwBSplineCurve* spiral =
        CreateHelix(frame.origin, frame.origin + frame.zaxis, start, endRadius, turns, 0, reverseTwist, tolerance);
    if (spiral)
    {
        BaseMatrix<double> flatten;
        flatten.Scaling(frame, 1, 1, 0);
        TransformCurve(spiral, flatten);
    }
    return spiral;
}

QOR_SCRIPTABLE_MEMBERS(HelixFactory, GeometryFactoryBase)
{
    table.Method(L"getStartPlane", &HelixFactory::getStartPlane);
    table.Method(L"getEndPlane", &HelixFactory::getEndPlane);
    table.Method(L"getStartRadius", &HelixFactory::getStartRadius);
    table.Method(L"getEndRadius", &HelixFactory::getEndRadius);
    table.Method(L"getHeight", &HelixFactory::getHeight);
}

void HelixFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

bool HelixFactory::GetPlanes(BaseParamPlane<double>& start, BaseParamPlane<double>& end) const
{
    BaseParamPlane<double> base;
    BasePoint3D<double> endPoint;
    if (!GetFiniteFrameInput(*this, 0, base) || !GetFinitePointInput(*this, 1, endPoint))
        return false;
    const BasePoint3D<double> axis = endPoint - base.origin;
    // Without an axis there is no normal to build from, so both planes fall back to the base
    // frame, in which the flat spiral then lies.
    if (axis.Length() > 1e-12)
    {
        start = BaseParamPlane<double>(base.origin, axis);
        end = BaseParamPlane<double>(endPoint, axis);
    }
    else
        start = end = base;
    return true;
}

// Measures the picked start point within the start plane; a typed start radius does not enter.
// Missing inputs give 0.
double HelixFactory::GetStartRadius() const
{
    BaseParamPlane<double> start, end;
    BasePoint3D<double> point;
    if (!GetPlanes(start, end) || !GetFinitePointInput(*this, 2, point))
        return 0;
    return (IntoPlane(start, point) - start.origin).Length();
}

double HelixFactory::GetEndRadius() const
{
    BaseParamPlane<double> start, end;
    BasePoint3D<double> point;
    if (!GetPlanes(start, end) || !GetFinitePointInput(*this, 4, point))
        return 0;
    return (IntoPlane(end, point) - end.origin).Length();
}

double HelixFactory::GetHeight() const
{
    BaseParamPlane<double> base;
    BasePoint3D<double> endPoint;
    if (!GetFiniteFrameInput(*this, 0, base) || !GetFinitePointInput(*this, 1, endPoint))
        return 0;
    const double height = (endPoint - base.origin).Length();
    return height < 1e-12 ? 0 : height;
}

QorVariant HelixFactory::getStartPlane(MethodArgs&)
{
    BaseParamPlane<double> start, end;
    return GetPlanes(start, end) ? QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(start))) : QorVariant();
}

QorVariant HelixFactory::getEndPlane(MethodArgs&)
{
    BaseParamPlane<double> start, end;
    return GetPlanes(start, end) ? QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(end))) : QorVariant();
}

QorVariant HelixFactory::getStartRadius(MethodArgs&)
{
    return GetStartRadius();
}

QorVariant HelixFactory::getEndRadius(MethodArgs&)
{
    return GetEndRadius();
}

QorVariant HelixFactory::getHeight(MethodArgs&)
{
    return GetHeight();
}

void HelixFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> base, startPlane, endPlane;
    BasePoint3D<double> endPoint;
    if (!GetFiniteFrameInput(*this, 0, base) || !GetFinitePointInput(*this, 1, endPoint) ||
        !GetPlanes(startPlane, endPlane))
        return;
    const double axisLength = (endPoint - base.origin).Length();

    BasePoint3D<double> start;
    if (GetFinitePointInput(*this, 2, start))
    {
        start = IntoPlane(startPlane, start);
        const double r0 = (start - base.origin).Length();
        // A start point on the axis gives no direction to normalise; nothing is shown then, not
        // even the axis line.
        if (r0 < 1e-12)
            return;
        double startRadius = 0;
        const bool typedStart = GetFiniteDoubleInput(*this, 3, startRadius);
        // The typed radius wins over the picked distance, while the point still sets the
        // direction: (3, 4, 0) from the origin with radius 10 becomes (6, 8, 0).
        if (typedStart)
            start = base.origin + (start - base.origin).Normalized() * startRadius;

        // The end radius is the typed one, else the distance of the end radius point, else the
        // start radius. In that last case the preview has no end circle.
        double endRadius = typedStart ? startRadius : r0;
        bool endCircle = true;
        BasePoint3D<double> endRadiusPoint;
        if (!GetFiniteDoubleInput(*this, 5, endRadius))
        {
            if (GetFinitePointInput(*this, 4, endRadiusPoint))
                endRadius = (IntoPlane(endPlane, endRadiusPoint) - endPlane.origin).Length();
            else
                endCircle = false;
        }

        double turns = 0, pitch = 0;
        GetFiniteDoubleInput(*this, 6, turns);
        GetFiniteDoubleInput(*this, 7, pitch);
        if (turns != 0 || pitch != 0)
        {
            std::wstring mode;
            // The mode settles which value counts when both are filled in: turns 5, pitch 2 and
            // mode "Turns" clear the pitch, and any other text clears the turns. With no mode both
            // stay, and CreateHelix refuses them.
            if (GetStringInput(8, mode))
                (boost::algorithm::iequals(mode, L"turns") ? pitch : turns) = 0;
            bool reverse = false;
            GetBoolInput(9, reverse);
            IwBSplineCurve* spiral =
                axisLength < 1e-12
                    ? CreateFlatSpiral(startPlane, start, endRadius, turns, reverse, GetTolerance())
                    : CreateHelix(base.origin, endPoint, start, endRadius, turns, pitch, reverse, GetTolerance());
            if (spiral)
                AppendCurve(spiral, created);
        }
        if (created.empty())
        {
            AddUIObject(CreateCircleCurve(startPlane, (start - base.origin).Length(), nullptr), true);
            if (endCircle)
                AddUIObject(CreateCircleCurve(endPlane, endRadius, nullptr), true);
        }
    }
    // Stands outside the start point block, so the axis shows before a start point is picked and
    // also beside a finished helix.
    if (axisLength > 1e-12)
        AddUILine(BaseLine3D<double>{base.origin, endPoint});
}
