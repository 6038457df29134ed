/*
 * Turns document B-reps, curves and points into 3DM geometry and hands each to the archive through
 * one shared tail, WriteONObject, which sets the attributes and user data. WriteObject picks the
 * writer by object type. For a B-rep, WriteBRep groups connected face uses and gives each group
 * its own ComponentBuilder, which goes from faces to loops to edges and vertices and reuses what
 * it has already made. All builders of one B-rep share the set of written faces, so a face enters
 * one component at most. Geometry that does not convert is left out without failing the save: the
 * results are false only when the archive refuses an object.
 */
#include "fileio/ONObjectWriter.h"

#include "database/ObjectStateBlobs.h"
#include "fileio/ONRevSurfaceConversion.h"
#include "fileio/ONRoundTripData.h"
#include "fileio/ONUserData.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceOrientation.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/PointObject.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/opennurbs/ON_2dPoint.h"
#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Geometry.h"

#include <map>
#include <memory>
#include <set>

namespace
{
// A null map leaves the index as it is. With the map {4, 7}, style 1 becomes layer 7, while style
// 5 lies outside the map and stays 5.
int MapStyle(uint32_t index, const ONStyleMap* styleMap)
{
    if (styleMap && index < styleMap->size())
        index = (*styleMap)[index];
    return static_cast<int>(index);
}

// The state of a document object, face or edge curve into the 3DM object's record.
void AttachObjectState(const GeomObjectBase* object, ON_Object& onObject, const ONStyleMap* styleMap)
{
    // When the state cannot be serialized the record simply goes without it; the geometry is still
    // written.
    std::vector<uint8_t> state;
    if (!SerializeVersionedObjectState(object, state, false, const_cast<ONStyleMap*>(styleMap)))
        return;
    std::vector<unsigned char> bytes(state.begin(), state.end());
    SetObjectState(&onObject, bytes);
}

// Selected, hidden and locked of a face or edge curve.
void AttachSubObjectFlags(const GeomObjectBase* object, ON_Object& onObject, bool keepHidden, bool keepSelection)
{
    // Flags are only set here, never cleared. Locked has no keep switch, so it is carried whatever
    // the caller chose for hidden and selected.
    if (keepSelection && object->IsSelected())
        SetFlag(&onObject, ONUserDataFlags::Selected, true);
    if (keepHidden && object->IsHidden())
        SetFlag(&onObject, ONUserDataFlags::Hidden, true);
    if (object->IsLocked())
        SetFlag(&onObject, ONUserDataFlags::Locked, true);
}

// Builds the 3DM surface from the kernel's homogeneous control points, or returns null for a
// surface that is not a B-spline, is empty or too small, or fails the 3DM library's own validity
// check. The caller owns the result.
ON_NurbsSurface* CreateOpenNURBSSurfaceFromIw(const IwSurface* surface)
{
    if (!surface || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE) || surface->IsEmpty())
        return nullptr;
    const auto* s = static_cast<const IwBSplineSurface*>(surface);
    long countU = 0, countV = 0;
    s->GetControlPointCounts(countU, countV);
    const long degreeU = s->GetDegreeU(), degreeV = s->GetDegreeV();
    if (countU < 2 || countV < 2 || degreeU < 1 || degreeV < 1)
        return nullptr;
    // The kernel gives count + degree + 1 knots per direction and four doubles (x, y, z, weight)
    // per control point. A cubic direction with 4 points has 8 knots here, of which the 3DM form
    // keeps 6.
    std::vector<double> knotsU(static_cast<size_t>(countU + degreeU + 1));
    std::vector<double> knotsV(static_cast<size_t>(countV + degreeV + 1));
    std::vector<double> points(static_cast<size_t>(countU * countV * 4));
    s->CopyHomogeneousData(knotsU.data(), knotsV.data(), points.data());
    // One weight other than exactly 1 makes the whole surface rational. Otherwise the weights are
    // dropped, and x, y, z can be copied alone because a weight of 1 leaves them unscaled.
    bool rational = false;
    for (size_t i = 3; i < points.size(); i += 4)
        rational = rational || points[i] != 1.0;
    auto n = std::make_unique<ON_NurbsSurface>();
    if (!n->Create(3, rational, static_cast<int>(degreeU + 1), static_cast<int>(degreeV + 1), static_cast<int>(countU),
                   static_cast<int>(countV)))
        return nullptr;
    for (long j = 0; j < countV; ++j)
        for (long i = 0; i < countU; ++i)
        {
            // Points are stored with u running fastest: with countU = 4, the point i = 1, j = 2 is
            // number 9 and starts at double 36.
            const double* p = &points[static_cast<size_t>((i + countU * j) * 4)];
            double* cv = n->CV(static_cast<int>(i), static_cast<int>(j));
            if (rational)
                std::copy(p, p + 4, cv);
            else
                std::copy(p, p + 3, cv);
        }
    // The 3DM knot vector leaves out the outermost knot at each end.
    n->m_knot[0].assign(knotsU.begin() + 1, knotsU.end() - 1);
    n->m_knot[1].assign(knotsV.begin() + 1, knotsV.end() - 1);
    if (!n->IsValid())
        return nullptr;
    return n.release();
}

// A curve's NURBS form over the part of it an edge uses: the edge's curve, or an edge use's curve in the
// face's parameter plane, which runs with the edge's parameters.
ON_NurbsCurve* CurveOverInterval(const IwCurve* curve, const IwExtent1d& interval)
{
    if (!curve || !curve->IsKindOf(IW_TYPE_BSPLINE_CURVE))
        return nullptr;
    // For a natural interval of 0 to 10 the slack below is 1e-8. An edge interval of 2 to 5 is
    // then cut out, while one covering the natural interval within that slack takes the curve
    // uncut.
    const IwExtent1d natural = curve->GetNaturalInterval();
    // Ends a few rounding steps apart are the same end: such a trim would only cut a sliver.
    const double slack = 1e-9 * std::max(1.0, std::abs(natural.GetMax()) + std::abs(natural.GetMin()));
    const bool whole = interval.GetMin() <= natural.GetMin() + slack && interval.GetMax() >= natural.GetMax() - slack;
    const bool inside = interval.GetMin() >= natural.GetMin() && interval.GetMax() <= natural.GetMax() &&
                        interval.GetMin() < interval.GetMax();
    // An interval that is empty, backwards or reaches outside the curve cannot be trimmed to, so
    // the whole curve is used: on 0 to 10, the interval -1 to 5 gives the full curve.
    if (whole || !inside)
        return CreateOpenNURBSSplineFromIw(static_cast<const IwBSplineCurve*>(curve));
    // Trim changes the curve it is called on, so it works on a copy and the kernel's own edge
    // curve stays untouched.
    std::unique_ptr<IwCurve> part(curve->Copy(*GetIwContext()));
    if (!part || part->Trim(interval) != IW_SUCCESS)
        return nullptr;
    return CreateOpenNURBSSplineFromIw(static_cast<const IwBSplineCurve*>(part.get()));
}

// The edge's own curve: the one its parameter-plane curves run with.
ON_NurbsCurve* EdgeCurve(const IwEdge* edge)
{
    return CurveOverInterval(edge->GetCurve(), edge->GetInterval());
}

// The start or end point of a parameter-plane curve. AddLoop calls it after reversing the curves
// of opposite uses, so the points follow the loop direction.
ON_2dPoint UV(const ON_Curve& curve, bool end)
{
    double v[3] = {0, 0, 0};
    curve.Evaluate(curve.Domain()[end ? 1 : 0], 0, v);
    return {v[0], v[1]};
}

// Which side of the surface's domain a singular trim at the parameter-plane point follows.
ON_Surface::ISO SingularIso(const ON_Surface& surface, const ON_2dPoint& p, bool constantU)
{
    // Comparing with the middle of the domain, not with its bounds, keeps the answer right when
    // the point is off the side by rounding.
    if (constantU)
        return p.x >= surface.Domain(0).ParameterAt(0.5) ? ON_Surface::E_iso : ON_Surface::W_iso;
    return p.y >= surface.Domain(1).ParameterAt(0.5) ? ON_Surface::N_iso : ON_Surface::S_iso;
}

// One 3DM B-rep built from connected face uses of the kernel B-rep.
class ComponentBuilder
{
public:
    ComponentBuilder(ON_Brep& out, std::set<const IwFace*>& written, bool keepHidden, bool keepSelection,
                     const ONStyleMap* styleMap, double tolerance)
        : m_out(out), m_written(written), m_keepHidden(keepHidden), m_keepSelection(keepSelection),
          m_styleMap(styleMap), m_tolerance(tolerance)
    {
    }
    // The one entry point. The loops, edges and vertices that a face needs are made on the way.
    void AddFace(const IwFace& face, bool reversed);

private:
    // An element's own tolerance; without one the B-rep's applies (the model tolerance, on reading).
    static double Tolerance(double own) { return own > 0 ? own : ON_UNSET_VALUE; }
    int Vertex(const IwVertex* vertex);
    int Edge(const IwEdge* edge);
    void AddLoop(const IwLoopuse& loopuse, int li, const ON_Surface& surface, const IwBSplineSurface& kernelSurface);

    ON_Brep& m_out;
    // Owned by WriteBRep and shared by its builders, unlike the two maps below: those hold indices
    // into m_out and mean nothing in another component.
    std::set<const IwFace*>& m_written;
    const bool m_keepHidden, m_keepSelection;
    const ONStyleMap* m_styleMap;
    const double m_tolerance;
    std::map<const IwVertex*, int> m_vertices;
    std::map<const IwEdge*, int> m_edges; // -1: the edge could not be written
};

// Returns the vertex's index in m_out, making it on the first request. Edges that share a kernel
// vertex must get the same index, or the written faces would not be joined there. A null vertex
// gives -1.
int ComponentBuilder::Vertex(const IwVertex* vertex)
{
    if (!vertex)
        return -1;
    const auto found = m_vertices.find(vertex);
    if (found != m_vertices.end())
        return found->second;
    const IwPoint3d& p = vertex->GetPoint();
    const int index = m_out.NewVertex({p.x, p.y, p.z}, Tolerance(vertex->GetTolerance())).m_vertex_index;
    m_vertices.emplace(vertex, index);
    return index;
}

// Returns the edge's index in m_out, or -1. The uses of one kernel edge by several faces all get
// the same 3DM edge, which is what connects those faces in the written B-rep.
int ComponentBuilder::Edge(const IwEdge* edge)
{
    const auto found = m_edges.find(edge);
    if (found != m_edges.end())
        return found->second;
    // Recording -1 before the work starts means each early return below leaves the failure in the
    // map, so the next use of the edge does not try again. A reference into a std::map stays valid
    // when other entries are added.
    int& index = m_edges[edge];
    index = -1;
    const int start = Vertex(edge->GetStartVertex());
    const int end = Vertex(edge->GetOtherVertex(edge->GetStartVertex()));
    if (start < 0 || end < 0)
        return -1;
    ON_NurbsCurve* curve = EdgeCurve(edge);
    if (!curve)
        return -1;
    // Id, flags and state go onto the 3D curve and not onto the ON_BrepEdge, so they have to be
    // attached while the curve is at hand. A null document id is not written.
    if (const Curve* documentCurve = GetQorEdgeCurve(GetTrimmedCurveOfEdge(edge)))
    {
        if (!documentCurve->GetId().isNull())
            SetUUID(curve, ConvertUUID(documentCurve->GetId()));
        AttachSubObjectFlags(documentCurve, *curve, m_keepHidden, m_keepSelection);
        AttachObjectState(documentCurve, *curve, m_styleMap);
    }
    // The B-rep owns the curve once it has accepted it; until then a failure has to delete it
    // here.
    const int c3i = m_out.AddEdgeCurve(curve);
    if (c3i < 0)
    {
        delete curve;
        return -1;
    }
    ON_BrepEdge& e = m_out.NewEdge(m_out.m_V[static_cast<size_t>(start)], m_out.m_V[static_cast<size_t>(end)], c3i);
    e.m_tolerance = Tolerance(edge->GetTolerance());
    index = e.m_edge_index;
    return index;
}

// Works in three passes: convert each use's parameter-plane curve, read the curves' ends, then
// make the trims. A use whose curve or edge does not convert gets no trim, and the others are
// still written.
void ComponentBuilder::AddLoop(const IwLoopuse& loopuse, int li, const ON_Surface& surface,
                               const IwBSplineSurface& kernelSurface)
{
    IwTArray<IwEdgeuse*> uses;
    loopuse.GetEdgeuses(uses);
    const std::size_t count = uses.GetSize();
    // Each use's parameter-plane curve in loop direction.
    std::vector<std::unique_ptr<ON_Curve>> uv(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // An ordinary edge's parameter-plane curve is cut to the edge's interval. A degenerate
        // edge's curve is taken whole.
        const IwEdge* edge = uses[i]->GetEdge();
        const IwCurve* c = uses[i]->GetParameterSpaceCurve();
        uv[i].reset(edge && !edge->IsDegenerate() ? CurveOverInterval(c, edge->GetInterval())
                    : c && c->IsKindOf(IW_TYPE_BSPLINE_CURVE)
                        ? CreateOpenNURBSSplineFromIw(static_cast<const IwBSplineCurve*>(c))
                        : nullptr);
        if (!uv[i] || !uv[i]->ChangeDimension(2))
        {
            uv[i].reset();
            continue;
        }
        // The curve runs with the edge, but an opposite use walks the edge backwards: a curve from
        // (0, 0) to (1, 0) has to run from (1, 0) to (0, 0) in this loop.
        if (uses[i]->GetOrientation() == IW_OT_OPPOSITE)
            uv[i]->Reverse();
    }
    // The ends are read before any trim is made, because the last pass hands the curves over to
    // the B-rep one by one.
    std::vector<ON_2dPoint> starts(count), ends(count);
    for (std::size_t i = 0; i < count; ++i)
        if (uv[i])
        {
            starts[i] = UV(*uv[i], false);
            ends[i] = UV(*uv[i], true);
        }
    const double tolerance = m_tolerance;
    for (std::size_t i = 0; i < count; ++i)
    {
        const IwEdgeuse& use = *uses[i];
        const IwEdge* edge = use.GetEdge();
        if (!uv[i] || !edge)
            continue;
        if (edge->IsDegenerate())
        {
            // A side collapsed to a point: a singular trim at the edge's vertex.
            const int v = Vertex(edge->GetStartVertex());
            if (v < 0)
                continue;
            // The smaller change tells which parameter is constant. From (0, 0) to (0, 1) x does
            // not change, so the trim follows a side of constant u; on the domain 0 to 1 its x of
            // 0 lies below 0.5, which gives W_iso.
            const bool constantU = std::abs(starts[i].x - ends[i].x) <= std::abs(starts[i].y - ends[i].y);
            const ON_Surface::ISO iso = SingularIso(surface, starts[i], constantU);
            m_out.NewSingularTrim(m_out.m_V[static_cast<size_t>(v)], m_out.m_L[static_cast<size_t>(li)], iso,
                                  m_out.AddTrimCurve(uv[i].release()));
            continue;
        }
        const int ei = Edge(edge);
        if (ei < 0)
            continue;
        const bool reversed = use.GetOrientation() == IW_OT_OPPOSITE;
        // The end vertex index is copied out at once: the trim reference could go stale when a
        // singular trim is added below. The reversed flag and the curve reversal above depend on
        // the same orientation and must stay in step.
        const int c2i = m_out.AddTrimCurve(uv[i].release());
        const int endVertex =
            m_out.NewTrim(m_out.m_E[static_cast<size_t>(ei)], reversed, m_out.m_L[static_cast<size_t>(li)], c2i).m_vi[1];
        // A gap to the next trim along a side that the surface collapses to a point is closed by a
        // singular trim there.
        const std::size_t next = (i + 1) % count;
        if (count < 2 || !uv[next] || uses[next]->GetEdge()->IsDegenerate() || endVertex < 0)
            continue;
        const ON_2dPoint p = ends[i], q = starts[next];
        // The squared distance is compared, so ends within 1e-12 of each other in the parameter
        // plane count as meeting.
        if ((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) <= 1e-24)
            continue;
        const bool constantU = std::abs(q.x - p.x) <= std::abs(q.y - p.y);
        const ON_Surface::ISO iso = SingularIso(surface, p, constantU);
        // IsSingular numbers the sides 0 west, 1 east, 2 south, 3 north. A side that does not
        // collapse within the B-rep's tolerance gets no singular trim, since its points are not
        // one vertex.
        const int side = iso == ON_Surface::W_iso ? 0 : iso == ON_Surface::E_iso ? 1 : iso == ON_Surface::S_iso ? 2 : 3;
        if (!IsSingular(&kernelSurface, nullptr, side, tolerance))
            continue;
        // The closing line runs from the end of this trim to the start of the next, so the loop
        // direction is kept. It belongs to the vertex at which this trim ended.
        auto* line = new ON_LineCurve(ON_3dPoint(p.x, p.y, 0), ON_3dPoint(q.x, q.y, 0));
        line->ChangeDimension(2);
        m_out.NewSingularTrim(m_out.m_V[static_cast<size_t>(endVertex)], m_out.m_L[static_cast<size_t>(li)], iso,
                              m_out.AddTrimCurve(line));
    }
}

// Adds the face, its surface and its loops to the component. `reversed` says that the face's
// normal runs against that of its surface; it becomes m_bRev and leaves the trims alone.
void ComponentBuilder::AddFace(const IwFace& face, bool reversed)
{
    // The face is marked before it is converted, so one that fails is not tried again when it is
    // met from its other side.
    if (!m_written.insert(&face).second)
        return;
    const IwSurface* kernelSurface = face.GetSurface();
    // A surface of revolution keeps its exact form: its B-spline form runs at another pace about the axis,
    // on which the face's trims would lie elsewhere.
    ON_Surface* surface = kernelSurface ? CreateONRevSurface(*kernelSurface) : nullptr;
    if (!surface)
        surface = CreateOpenNURBSSurfaceFromIw(kernelSurface);
    if (!surface)
        return;
    // Flags and state travel on the surface, while the document id goes into the 3DM face further
    // down.
    if (const auto* documentFace = dynamic_cast<const Face*>(GetQorPointer(&face)))
    {
        AttachSubObjectFlags(documentFace, *surface, m_keepHidden, m_keepSelection);
        AttachObjectState(documentFace, *surface, m_styleMap);
    }
    // The B-rep keeps the surface where it is: the singular trims below ask it for its domain.
    const ON_Surface& written = *surface;
    // As with edge curves, the surface belongs to the B-rep only after it has been accepted.
    const int si = m_out.AddSurface(surface);
    if (si < 0)
    {
        delete surface;
        return;
    }
    ON_BrepFace& f = m_out.NewFace(si);
    const int fi = f.m_face_index;
    f.m_bRev = reversed ? 1 : 0;
    if (const auto* documentFace = dynamic_cast<const Face*>(GetQorPointer(&face)))
        f.m_face_uuid = ConvertUUID(documentFace->GetId());
    // The same-side use's loops run counter-clockwise about the surface normal, as 3DM trims do.
    const IwFaceuse* sameSide = face.GetFaceuse(IW_OT_SAME);
    if (!sameSide)
        return;
    IwTArray<IwLoopuse*> loopuses;
    sameSide->GetLoopuses(loopuses);
    // Position alone decides the loop type: the first loop use becomes the outer loop and the rest
    // inner ones, so a face with two holes relies on the kernel listing its boundary first.
    for (std::size_t i = 0; i < loopuses.GetSize(); ++i)
    {
        const int li = m_out.NewLoop(i == 0 ? ON_BrepLoop::outer : ON_BrepLoop::inner,
                                     m_out.m_F[static_cast<size_t>(fi)]).m_loop_index;
        AddLoop(*loopuses[i], li, written, *static_cast<const IwBSplineSurface*>(kernelSurface));
    }
}
} // namespace

// Also serves the curves in a face's parameter plane: a two-dimensional kernel curve stays
// two-dimensional, and anything else is written with three coordinates.
ON_NurbsCurve* CreateOpenNURBSSplineFromIw(const IwBSplineCurve* curve)
{
    if (!curve || curve->IsEmpty())
        return nullptr;
    const long count = curve->GetControlPointCount();
    const long degree = curve->GetDegree();
    if (count < 1 || degree < 1)
        return nullptr;
    std::vector<double> knots(static_cast<size_t>(count + degree + 1));
    std::vector<double> points(static_cast<size_t>(count * 4));
    curve->CopyHomogeneousData(knots.data(), points.data());
    const bool rational = curve->IsRational();
    const int dimension = curve->GetDim() == 2 ? 2 : 3;
    auto n = std::make_unique<ON_NurbsCurve>(dimension, rational, static_cast<int>(degree + 1), static_cast<int>(count));
    for (long i = 0; i < count; ++i)
    {
        const double* p = &points[static_cast<size_t>(i * 4)];
        double* cv = n->CV(static_cast<int>(i));
        // The kernel's weight is at position 3 whatever the dimension, but the 3DM form wants it
        // right after the coordinates: a rational plane curve's (x, y, z, w) becomes (x, y, w).
        std::copy(p, p + dimension, cv);
        if (rational)
            cv[dimension] = p[3];
    }
    // The 3DM knot vector leaves out the outermost knot at each end.
    n->m_knot.assign(knots.begin() + 1, knots.end() - 1);
    return n.release();
}

// Converts the whole curve on each call, so evaluating many parameters of one curve repeats that
// work.
BasePoint3D<double> ONEvaluateTangent(const IwBSplineCurve* curve, double t, bool fromBelow)
{
    std::unique_ptr<ON_NurbsCurve> n(CreateOpenNURBSSplineFromIw(curve));
    ON_3dPoint point;
    ON_3dVector tangent;
    // The side matters at a kink, where the direction before t differs from the one after it: -1
    // asks for the limit from below, 1 for the one from above.
    if (!n || !n->EvTangent(t, point, tangent, fromBelow ? -1 : 1))
        return {0, 0, 0};
    const double length2 = tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z;
    // A tangent shorter than 1e-12 (1e-24 squared) is returned as it is, as dividing by such a
    // length would only magnify rounding noise.
    if (length2 >= 1e-24)
    {
        const double length = std::sqrt(length2);
        return {tangent.x / length, tangent.y / length, tangent.z / length};
    }
    return {tangent.x, tangent.y, tangent.z};
}

// Fills in attributes and user data, then writes the record. With a null object the layer and name
// that the caller put into `attributes` stay, the id becomes nil, and no history or state is
// attached.
bool WriteONObject(const GeomObjectBase* object, ON_Object& onObject, ON_3dmObjectAttributes& attributes,
                   bool fullSave, bool hidden, bool locked, bool selected, const ONStyleMap* styleMap,
                   ON_BinaryArchive& archive)
{
    // This has to come first: layer, name, mode and id are set afterwards, so the object's present
    // values replace the restored ones.
    if (object && fullSave && !object->GetId().isNull())
        GetONRoundTripDataManager().RestoreAttributes(ConvertUUID(object->GetId()), attributes);
    if (object)
    {
        attributes.m_layer_index = MapStyle(object->GetStyleIndex(), styleMap);
        attributes.m_name = object->GetName();
    }
    // The mode holds a single value, and hidden wins over locked.
    attributes.SetMode(hidden ? ON::object_mode::hidden_object
                              : locked ? ON::object_mode::locked_object : ON::object_mode::normal_object);
    if (selected)
        SetFlag(&onObject, ONUserDataFlags::Selected, true);
    if (object)
    {
        if (object->HasFlag(ObjectFlags::UpdateWithHistory))
            SetFlag(&onObject, ONUserDataFlags::UpdateWithHistory, true);
        // If the history record cannot be attached, the object is written without it.
        if (object->HasHistory())
            if (HistoryUserData* history = HistoryUserData::FindOrAttach(&onObject))
                history->m_History = object->GetHistory();
        AttachObjectState(object, onObject, styleMap);
        attributes.m_uuid = ConvertUUID(object->GetId());
    }
    else
    {
        attributes.m_uuid = ON_nil_uuid;
    }
    return archive.Write3dmObject(onObject, &attributes);
}

// Splits the kernel B-rep into connected components and writes each as an object of its own. The
// first stands for the document object; the others are tied to it by user data. Without a B-rep or
// any convertible face nothing is written and the answer is true.
bool WriteBRep(ON_BinaryArchive& archive, const BRep* brep, bool fullSave, bool keepHidden, bool keepSelection,
               const ONStyleMap* styleMap)
{
    const IwBrep* kernel = brep ? brep->GetIwBrep() : nullptr;
    if (!kernel)
        return true;
    std::map<IwFace*, bool> reversed;
    CalculateReversedFlags(kernel, reversed);
    std::vector<std::unique_ptr<ON_Brep>> components;
    std::set<const IwFace*> written;
    IwTArray<IwRegion*> regions;
    kernel->GetRegions(regions);
    for (std::size_t r = 0; r < regions.GetSize(); ++r)
    {
        const IwRegion* region = regions[r];
        // Only the infinite region and voids are walked. A solid block is reached through its
        // outside; a hollow one gives two components, one from the infinite region and one from
        // the void, and the material between them is skipped.
        if (!region->IsInfiniteRegion() && !region->IsVoidRegion())
            continue;
        IwTArray<IwShell*> shells;
        region->GetShells(shells);
        for (std::size_t s = 0; s < shells.GetSize(); ++s)
        {
            IwTArray<IwFaceuse*> faceuses;
            shells[s]->GetFaceuses(faceuses);
            // Face uses already placed in a group. Mates are entered too, since both sides of an
            // open sheet can lie in the same shell and the second side must not start a group
            // again.
            std::set<const IwFaceuse*> done;
            for (std::size_t u = 0; u < faceuses.GetSize(); ++u)
            {
                if (done.count(faceuses[u]))
                    continue;
                std::vector<IwFaceuse*> group;
                CollectAdjacentFaceuses(faceuses[u], group);
                if (group.empty())
                    group.push_back(faceuses[u]);
                for (const IwFaceuse* member : group)
                {
                    done.insert(member);
                    done.insert(member->GetMate());
                }
                auto component = std::unique_ptr<ON_Brep>(ON_Brep::New());
                ComponentBuilder builder(*component, written, keepHidden, keepSelection, styleMap,
                                         kernel->GetTolerance());
                for (const IwFaceuse* member : group)
                {
                    IwFace* face = member->GetFace();
                    if (!face)
                        continue;
                    // The count check keeps operator[] from adding entries for faces without a
                    // flag; those count as not reversed.
                    const bool flip = reversed.count(face) && reversed[face];
                    // Faces met from a void are turned the other way: a face whose flag is false
                    // is written unreversed from the infinite region and reversed from a void.
                    builder.AddFace(*face, region->IsInfiniteRegion() ? flip : !flip);
                }
                // Both calls work on finished trims, so they come after the last face of the
                // component.
                component->SetTrimTolerances(true);
                component->SetTrimIsoFlags();
                components.push_back(std::move(component));
            }
        }
    }
    // A component left without faces (every face written before or refused) carries nothing.
    std::erase_if(components, [](const std::unique_ptr<ON_Brep>& c) { return c->m_F.empty(); });
    if (components.empty())
        return true;
    const bool hidden = keepHidden && brep->IsHidden();
    const bool selected = keepSelection && brep->IsSelected();
    // The first component records how many pieces follow it: with three components it carries 2. A
    // B-rep with a single component gets no such record.
    if (components.size() > 1)
        components.front()->AttachUserData(new OuterShellUserData(static_cast<int>(components.size() - 1)));
    ON_3dmObjectAttributes attributes;
    bool ok = WriteONObject(brep, *components.front(), attributes, fullSave, hidden, brep->IsLocked(), selected,
                            styleMap, archive);
    for (std::size_t i = 1; i < components.size(); ++i)
    {
        // The piece has no id of its own, so it names the B-rep it belongs to. Its layer is set by
        // hand because WriteONObject takes the layer only from an object.
        components[i]->AttachUserData(new CavityUserData(ConvertUUID(brep->GetId())));
        ON_3dmObjectAttributes pieceAttributes;
        pieceAttributes.m_layer_index = MapStyle(brep->GetStyleIndex(), styleMap);
        // The call stands before `&& ok`, so the remaining pieces are still written after one has
        // failed, and the failure is kept in the result.
        ok = WriteONObject(nullptr, *components[i], pieceAttributes, false, hidden, brep->IsLocked(), selected,
                           styleMap, archive) &&
             ok;
    }
    return ok;
}

bool WriteCurve(ON_BinaryArchive& archive, const Curve* curve, bool fullSave, bool hidden, bool locked,
                bool selected, const ONStyleMap* styleMap)
{
    if (!curve || curve->GetSegmentCount() == 0)
        return true;
    std::unique_ptr<ON_Curve> out;
    if (curve->GetSegmentCount() == 1)
    {
        out.reset(CreateOpenNURBSSplineFromIw(curve->GetSegment(0)->GetCurve()));
    }
    else
    {
        auto poly = std::make_unique<ON_PolyCurve>();
        for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
        {
            // The unique_ptr frees the segment if Append refuses it; after a successful Append the
            // polycurve owns it, hence the release. One bad segment drops the whole curve, since
            // leaving it out would open a gap.
            std::unique_ptr<ON_NurbsCurve> segment(CreateOpenNURBSSplineFromIw(curve->GetSegment(i)->GetCurve()));
            if (!segment || !poly->Append(segment.get()))
                return true;
            segment.release();
        }
        out = std::move(poly);
    }
    if (!out)
        return true;
    ON_3dmObjectAttributes attributes;
    return WriteONObject(curve, *out, attributes, fullSave, hidden, locked, selected, styleMap, archive);
}

bool WritePointObject(ON_BinaryArchive& archive, const PointObject* point, bool fullSave, bool hidden, bool locked,
                      bool selected, const ONStyleMap* styleMap)
{
    if (!point)
        return true;
    const BasePoint3D<double>& p = point->GetPoint();
    ON_Point out(ON_3dPoint(p.x, p.y, p.z));
    ON_3dmObjectAttributes attributes;
    return WriteONObject(point, out, attributes, fullSave, hidden, locked, selected, styleMap, archive);
}

// Passes fullSave as false in each case, so attributes from the last opened file are not restored
// on this path.
bool WriteObject(ON_BinaryArchive& archive, const GeomObjectBase* object, bool keepHidden, bool keepSelection,
                 const ONStyleMap* styleMap)
{
    if (!object)
        return true;
    const bool hidden = keepHidden && object->IsHidden();
    const bool selected = keepSelection && object->IsSelected();
    switch (object->GetType())
    {
    // The B-rep gets the keep switches themselves and not the resolved states, because it applies
    // them to its faces and edges as well.
    case GeomObject_BRep:
        return WriteBRep(archive, static_cast<const BRep*>(object), false, keepHidden, keepSelection, styleMap);
    case GeomObject_Curve:
        return WriteCurve(archive, static_cast<const Curve*>(object), false, hidden, object->IsLocked(), selected,
                          styleMap);
    case GeomObject_PointObject:
        return WritePointObject(archive, static_cast<const PointObject*>(object), false, hidden, object->IsLocked(),
                                selected, styleMap);
    default:
        return true;
    }
}
