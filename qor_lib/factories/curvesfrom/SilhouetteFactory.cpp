/*
 * Builds the outline curves of the faces and B-reps passed in, as seen along a parallel direction
 * or from an eye point. The inputs are packed into one view, which the tests on planes and edges
 * share. Each face first passes the edge-on test, then gives its silhouette curves from the
 * kernel, and last, on request, copies of its outline edges. One set of visited edges spans the
 * whole pass, so an edge reached from two faces is tested once. The result goes to the created
 * list, and nothing is marked as removed.
 */
#include "factories/curvesfrom/SilhouetteFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveEditing.h"
#include "objects/Face.h"
#include "platform/kernel/IwAnalyticSurfaces.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwSilhouette.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "runtime/ParamPlane.h"
#include "runtime/Units.h"

#include <cmath>
#include <set>

namespace
{
// The order is the contract: ProcessObjects reads these inputs by position, 0 for the objects up
// to 4 for the edges switch.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_Point, L"Camera"},     {FactoryInput_Point, L"Direction"},
    {FactoryInput_Bool, L"Perspective"},   {FactoryInput_Bool, L"Include edges"}};

// The call runs while this constant is initialised, so the command is registered without anyone
// calling into this code.
const bool c_Registered = RegisterDrawingFactory<SilhouetteFactory>();

// In a perspective view the direction still matters: IsOutlineEdge uses it to tell points ahead of
// the eye from those behind it.
struct View
{
    BasePoint3D<double> camera;
    BasePoint3D<double> direction; // unit length
    bool perspective = false;
};

BasePoint3D<double> FromIw(const IwVector3d& v)
{
    return {v.x, v.y, v.z};
}

// A planar face seen edge-on in a parallel view shows nothing, not even its edges.
bool IsEdgeOnPlane(const Face& face, const View& view)
{
    // Answers false, so the face is kept, for perspective views, for a missing surface and for a
    // surface that is not a plane within the tolerance.
    const IwSurface* surface = face.GetIwFace()->GetSurface();
    IwPlaneForm plane;
    if (view.perspective || !surface || !IwPlaneForm::IsNurbSurfacePlane(*surface, plane, GetTolerance()))
        return false;
    // The middle of the domain serves as the sample, as a plane has the same normal everywhere.
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    const BasePoint3D<double> normal =
        face.EvaluateNormal({(domain.u.min + domain.u.max) / 2, (domain.v.min + domain.v.max) / 2});
    // The dot product is the cosine of the angle between normal and view, so a value below the
    // sine of one degree means the view runs within a degree of the plane itself. A normal at 89.5
    // degrees to the view gives about 0.0087, under the limit of about 0.0175.
    return std::abs(normal.Dot(view.direction)) < c_SinOneDegree;
}

// Whether one neighbour of the edge faces the viewer and the other faces away all along it; a naked edge
// always passes, a straight edge seen end-on in a parallel view never does.
bool IsOutlineEdge(const IwEdge& edge, const Curve& curve, const View& view)
{
    // The end-on test has to come before the naked-edge test, or a naked edge seen as a dot would
    // pass. The length check keeps GetDir from being asked of a line without length.
    BaseLine3D<double> line;
    if (!view.perspective && curve.IsLine(line) && (line.end - line.start).LengthSq() >= 1e-24 &&
        std::abs(line.GetDir().Dot(view.direction)) > c_CosOneDegree)
        return false;
    if (edge.IsLamina())
        return true;
    const IwExtent1d interval = edge.GetInterval();
    std::vector<double> params;
    // Eleven evenly spaced samples; the last takes the interval's end itself, so that rounding
    // cannot push it outside. An interval from 0 to 5 gives 0, 0.5, 1 and so on up to 5.
    for (int i = 0; i <= 10; ++i)
        params.push_back(i == 10 ? interval.max : interval.min + (interval.max - interval.min) * i / 10);
    std::vector<IwEdgeFaceNormals> samples;
    if (IwEvaluateEdgeFaceNormals(edge, params, samples) != IW_SUCCESS)
        return false;
    for (const IwEdgeFaceNormals& sample : samples)
    {
        // With other than two normals there is no front and back neighbour to compare.
        if (sample.normals.size() != 2)
            return false;
        const BasePoint3D<double> p = FromIw({sample.point.x, sample.point.y, sample.point.z});
        const BasePoint3D<double> n0 = FromIw(sample.normals[0]), n1 = FromIw(sample.normals[1]);
        if (!view.perspective)
        {
            const double d0 = n0.Dot(view.direction), d1 = n1.Dot(view.direction);
            const bool edgeOn = std::abs(d0) < c_SinOneDegree || std::abs(d1) < c_SinOneDegree;
            // Normals with dots 0.5 and 0.3 lie on the same side and reject the edge; 0.5 and -0.3
            // pass. If either face is within a degree of edge-on, its sign is unreliable and the
            // sample passes.
            if (!edgeOn && (d0 <= 0) == (d1 <= 0))
                return false;
            continue;
        }
        bool away0 = false, away1 = false;
        // Both flags stay false for a sample level with the eye, behind it or at it, so the
        // comparison below then rejects the whole edge.
        if (p.Dot(view.direction) - view.camera.Dot(view.direction) > 0 && (view.camera - p).LengthSq() >= 1e-24)
        {
            // The line of sight differs from point to point in perspective, so it is worked out
            // for each sample.
            const BasePoint3D<double> toEye = (view.camera - p).Normalized();
            away0 = n0.Dot(toEye) <= 0;
            away1 = n1.Dot(toEye) <= 0;
        }
        if (away0 == away1)
            return false;
    }
    return true;
}
} // namespace

void SilhouetteFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void SilhouetteFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> objects;
    View view;
    // Camera and direction are both required, whichever kind of view is asked for.
    if (!GetObjectListInput(0, objects) || !GetPointInput(1, view.camera) || !GetPointInput(2, view.direction))
        return;
    // The angle tests compare with a unit direction, whatever length the script passed.
    if (view.direction.LengthSq() < 1e-24)
        return;
    view.direction.Normalize();
    // Unlike the inputs above, a failed read of the two switches does not end the command.
    GetBoolInput(3, view.perspective);
    bool includeEdges = false;
    GetBoolInput(4, includeEdges);

    std::set<const IwEdge*> met;
    for (const CRefPtr<GeomObjectBase>& object : objects->GetItems())
    {
        std::vector<Face*> faces;
        BRep* brep = nullptr;
        if (object->GetType() == GeomObject_BRep)
        {
            brep = static_cast<BRep*>(object.Get());
            for (const CRefPtr<Face>& face : brep->GetFaces())
                faces.push_back(face);
        }
        else if (object->GetType() == GeomObject_Face)
        {
            faces.push_back(static_cast<Face*>(object.Get()));
            // The B-rep is needed even for a single face, because its box sets the tolerance.
            brep = faces.back()->GetParentBRep();
        }
        if (faces.empty() || !brep)
            continue;
        BoundingBox box;
        brep->GetBoundingBox(box);
        // With a relative tolerance of 0.001 this gives 0.002 in a parallel view and 0.02 in
        // perspective; the knot removal below allows twice that.
        const double tolerance = 2 * GetRelativeTolerance(box) * (view.perspective ? 10 : 1);
        const BasePoint3D<double> point = view.perspective ? view.camera : view.direction;

        for (Face* face : faces)
        {
            // Skipped before its edges enter the set, so an edge shared with a visible face is
            // still tested from there.
            if (IsEdgeOnPlane(*face, view))
                continue;
            std::vector<IwBSplineCurve*> curves;
            IwCreateFaceSilhouettes(*GetIwContext(), *face->GetIwFace(), {point.x, point.y, point.z},
                                    view.perspective, tolerance, curves);
            for (IwBSplineCurve* curve : curves)
            {
                curve->RemoveExtraKnots(2 * tolerance);
                if (Curve* made = CreateCurve(curve))
                    created.emplace_back(made);
            }
            if (!includeEdges)
                continue;
            IwTArray<IwEdge*> edges;
            face->GetIwFace()->GetEdges(edges);
            for (size_t i = 0; i < edges.GetSize(); ++i)
            {
                const IwEdge* edge = edges[i];
                if (!met.insert(edge).second || edge->IsDegenerate())
                    continue;
                const Curve* curve = GetQorEdgeCurve(edge->GetCurve());
                if (curve && IsOutlineEdge(*edge, *curve, view))
                    if (Curve* copy = CopyCurve(curve))
                        created.emplace_back(copy);
            }
        }
    }
}
