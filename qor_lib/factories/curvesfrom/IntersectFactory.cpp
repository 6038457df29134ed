/*
 * Intersects each pair of input objects by handing it to the shared function for its types, which
 * appends the results to `created`. When exactly two curves were given and nothing came of them,
 * they are taken as two views of one curve: each is extruded through the common bounding box and
 * the two sheets are intersected. The sweep directions depend on both curves together, so they are
 * settled before any extrusion is made.
 */
#include "factories/curvesfrom/IntersectFactory.h"

#include "database/ObjectList.h"
#include "factories/curvesfrom/Intersections.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/surfaces/Extrusion.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "runtime/ActiveCPlane.h"

#include <cmath>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}};

const bool c_Registered = RegisterDrawingFactory<IntersectFactory>();

// Gives null for a null object or another type, so the callers can test and cast in one step.
template <class T> T* As(GeomObjectBase* object, GeomObject_Type type)
{
    return object && object->GetType() == type ? static_cast<T*>(object) : nullptr;
}

// How a curve of one view is swept across the other: from its plane point along the plane's normal, or
// from a line's midpoint along the line; zero for any other curve.
struct ViewSweep
{
    BasePoint3D<double> origin;
    BasePoint3D<double> direction;
    bool planar = false;
    bool line = false;
};

// The planar test comes first, so the line branch is reached only when IsPlanar refuses the curve.
// For a line the direction is just the line's own, which IntersectTwoViews replaces once it knows
// the other curve. For any other curve it stays zero and ends the two-view attempt.
ViewSweep SweepOf(const Curve& curve)
{
    ViewSweep sweep;
    BaseLine3D<double> line;
    if (curve.IsPlanar(sweep.origin, sweep.direction))
        sweep.planar = true;
    else if (curve.IsLine(line))
    {
        sweep.line = true;
        sweep.origin = (line.start + line.end) * 0.5;
        sweep.direction = (line.end - line.start).Normalized();
    }
    return sweep;
}

// A line is swept along the normal of the first construction-plane plane it lies parallel to: the plane
// itself, then its xz plane, then its yz plane.
void SweepLineAcrossCPlane(const Curve& curve, ViewSweep& sweep)
{
    const BaseParamPlane<double> cplane = GetActiveCPlane();
    // The order decides for a line parallel to several planes: one along the construction plane's
    // x axis is parallel to both the plane itself and its xz plane, and is swept along z.
    for (const BasePoint3D<double>& normal : {cplane.zaxis, cplane.yaxis * -1.0, cplane.xaxis})
        if (curve.IsOnParallelPlane(BasePlane<double>(cplane.origin, normal)))
        {
            sweep.direction = normal;
            return;
        }
}
} // namespace

void IntersectFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void IntersectFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list))
        return;
    std::vector<GeomObjectBase*> objects;
    list->GetObjects(objects);
    // Starting j after i visits each unordered pair once and never pairs an object with itself: 4
    // objects give 6 pairs.
    for (size_t i = 0; i < objects.size(); ++i)
        for (size_t j = i + 1; j < objects.size(); ++j)
        {
            GeomObjectBase* a = objects[i];
            GeomObjectBase* b = objects[j];
            // A curve on either side is handled first, because curves can meet all kinds and give
            // points. The branches below then see only surfaces and solids, and swap the arguments
            // where the B-rep comes second.
            if (Curve* curve = As<Curve>(a, GeomObject_Curve))
                IntersectCurve(curve, b, a, *this, created, false);
            else if (Curve* other = As<Curve>(b, GeomObject_Curve))
                IntersectCurve(other, a, b, *this, created, false);
            else if (BRep* brep = As<BRep>(a, GeomObject_BRep))
            {
                if (BRep* otherBRep = As<BRep>(b, GeomObject_BRep))
                    IntersectBRepBRep(brep, otherBRep, *this, created);
                else if (Face* face = As<Face>(b, GeomObject_Face))
                    IntersectBRepFace(brep, face, *this, created);
            }
            else if (Face* face = As<Face>(a, GeomObject_Face))
            {
                if (Face* otherFace = As<Face>(b, GeomObject_Face))
                    IntersectFaceFace(face, otherFace, *this, created);
                else if (BRep* otherBRep = As<BRep>(b, GeomObject_BRep))
                    IntersectBRepFace(otherBRep, face, *this, created);
            }
        }
    // Two curves that do meet in space have already given points, and then the two-view reading is
    // not tried.
    if (objects.size() == 2 && created.empty() && list->NumKind(ObjectListKind::Curves) == 2)
        IntersectTwoViews(objects, created);
}

void IntersectFactory::IntersectTwoViews(const std::vector<GeomObjectBase*>& objects, ObjectVector& created)
{
    const Curve* curves[2] = {As<Curve>(objects[0], GeomObject_Curve), As<Curve>(objects[1], GeomObject_Curve)};
    if (!curves[0] || !curves[1])
        return;
    ViewSweep sweeps[2] = {SweepOf(*curves[0]), SweepOf(*curves[1])};
    // The cross product is perpendicular to both the line and the other curve's normal, so the
    // line sweeps out a sheet across the other view. A line along (1, 0, 1) and a curve with
    // normal (0, 0, 1) give the direction (0, -1, 0).
    if (sweeps[0].planar && sweeps[1].line)
        sweeps[1].direction = sweeps[1].direction.Cross(sweeps[0].direction).Normalized();
    else if (sweeps[0].line && sweeps[1].planar)
        sweeps[0].direction = sweeps[0].direction.Cross(sweeps[1].direction).Normalized();
    else if (sweeps[0].line && sweeps[1].line)
        for (int k = 0; k < 2; ++k)
            SweepLineAcrossCPlane(*curves[k], sweeps[k]);
    // Both directions must exist and must not be nearly parallel, since sheets swept the same way
    // do not cross in a useful curve. The absolute value treats opposite directions as parallel
    // too.
    if (sweeps[0].direction.LengthSq() < 1e-24 || sweeps[1].direction.LengthSq() < 1e-24 ||
        std::abs(sweeps[0].direction.Normalized().Dot(sweeps[1].direction.Normalized())) > c_CosOneDegree)
        return;

    BoundingBox box;
    CRefPtr<ObjectList> list;
    GetObjectListInput(0, list);
    // One box around both curves makes each extrusion long enough to reach the other.
    list->GetBoundingBox(box);
    if (!box.valid)
        return;
    CRefPtr<BRep> extrusions[2];
    for (int k = 0; k < 2; ++k)
    {
        extrusions[k] = ExtrudeThroughBox(*curves[k], box, sweeps[k].origin, sweeps[k].direction, false, true);
        if (!extrusions[k])
            return;
    }
    // The drawn curves are passed as sources because the extrusions are temporary and are released
    // on return.
    IntersectBRepBRep(extrusions[0], extrusions[1], *this, created, &objects);
}
