#include "fileio/ONBrepConversion.h"

#include "fileio/ONCurveConversion.h"
#include "fileio/ONNearPoles.h"
#include "fileio/ONRevSurfaceConversion.h"
#include "fileio/ONUserData.h"
#include "kernel/KernelAttributes.h"
#include "objects/BRepFaceNormalization.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrepCheck.h"
#include "platform/kernel/IwFileTrims.h"
#include "platform/kernel/NLib.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Geometry.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace
{
// A 3DM knot vector lacks the two outermost knots of the full one.
std::vector<double> FullKnots(const std::vector<double>& knots)
{
    std::vector<double> full;
    full.reserve(knots.size() + 2);
    full.push_back(knots.front());
    full.insert(full.end(), knots.begin(), knots.end());
    full.push_back(knots.back());
    return full;
}

bool IsSet(double value)
{
    return value > 0 && value != ON_UNSET_VALUE;
}

IwSurface* KernelNurbsSurface(IwContext& context, const ON_NurbsSurface& n, bool flipU, std::string& why)
{
    if (n.m_order[0] - 1 > c_MaxKernelDegree || n.m_order[1] - 1 > c_MaxKernelDegree)
    {
        why = "surface degree above " + std::to_string(c_MaxKernelDegree);
        return nullptr;
    }
    if (!AreKnotsDistinguishable(n.m_knot[0]) || !AreKnotsDistinguishable(n.m_knot[1]))
    {
        why = "surface knots too close to tell apart";
        return nullptr;
    }
    NLibSurface r;
    r.countU = n.m_cv_count[0];
    r.countV = n.m_cv_count[1];
    r.degreeU = n.m_order[0] - 1;
    r.degreeV = n.m_order[1] - 1;
    r.knotsU = FullKnots(n.m_knot[0]);
    if (flipU)
    {
        std::reverse(r.knotsU.begin(), r.knotsU.end());
        for (double& k : r.knotsU)
            k = -k;
    }
    r.knotsV = FullKnots(n.m_knot[1]);
    r.rational = n.m_is_rat;
    for (int j = 0; j < r.countV; ++j)
        for (int i = 0; i < r.countU; ++i)
        {
            const double* cv = n.CV(flipU ? r.countU - 1 - i : i, j);
            const double w = n.m_is_rat ? cv[n.m_dim] : 1.0;
            r.points.insert(r.points.end(), {cv[0], cv[1], cv[2], w});
        }
    IwBSplineSurface* k = IwBSplineSurface::CreateFromRecord(context, r);
    if (!k)
        why = "NURBS surface refused by the kernel";
    return k;
}

// A plane with the plane surface's own parameterisation: the frame is moved so that the surface's domain
// maps onto its extents.
IwSurface* KernelPlane(IwContext& context, const ON_PlaneSurface& p, bool flipU, std::string& why)
{
    const ON_Interval u = p.m_domain[0], v = p.m_domain[1];
    const double sign = flipU ? -1 : 1;
    const double su = p.m_extents[0].Length() / u.Length(), sv = p.m_extents[1].Length() / v.Length();
    const ON_3dPoint o = p.PointAt(u[0], v[0]);
    const ON_3dVector& x = p.m_plane.xaxis;
    const ON_3dVector& y = p.m_plane.yaxis;
    const IwPoint3d origin(o.x - u[0] * su * x.x - v[0] * sv * y.x, o.y - u[0] * su * x.y - v[0] * sv * y.y,
                           o.z - u[0] * su * x.z - v[0] * sv * y.z);
    IwPlane* plane = nullptr;
    const IwExtent1d ud = flipU ? IwExtent1d{-u[1], -u[0]} : IwExtent1d{u[0], u[1]};
    if (IwPlane::CreatePlane(context,
                             IwAxis2Placement(origin, {sign * x.x, sign * x.y, sign * x.z}, {y.x, y.y, y.z}),
                             {su, sv}, {ud, {v[0], v[1]}}, plane) != IW_SUCCESS)
        why = "plane refused by the kernel";
    return plane;
}

// The kernel surface of a face, or null with the reason, and how the face's parameters map onto the kernel
// surface's. The map turns the parameter plane over exactly when turnOver asks for the kernel surface to
// show the 3DM surface's other side.
IwSurface* KernelSurface(IwContext& context, const ON_Brep& b, int si, bool turnOver, ONParameterMap& map,
                         std::string& why)
{
    map = ONParameterMap{};
    map.scaleU = turnOver ? -1 : 1;
    const ON_Surface* s =
        si >= 0 && static_cast<size_t>(si) < b.m_S.size() ? b.m_S[static_cast<size_t>(si)] : nullptr;
    if (!s)
    {
        why = b.SurfaceIsUnread(si) ? "surface of a class not read" : "no surface";
        return nullptr;
    }
    if (const ON_NurbsSurface* n = ON_NurbsSurface::Cast(s))
        return KernelNurbsSurface(context, *n, turnOver, why);
    if (const ON_PlaneSurface* p = ON_PlaneSurface::Cast(s))
        return KernelPlane(context, *p, turnOver, why);
    if (const ON_RevSurface* r = ON_RevSurface::Cast(s))
        return CreateKernelRevSurface(context, *r, turnOver, map, why);
    if (const ON_SumSurface* sum = ON_SumSurface::Cast(s))
    {
        ON_NurbsSurface form;
        if (sum->GetNurbForm(form))
            return KernelNurbsSurface(context, form, turnOver, why);
        why = "sum surface without a NURBS form";
        return nullptr;
    }
    why = std::string("surface class ") + s->ClassId()->ClassName() + " not converted";
    return nullptr;
}

// The system's records on a face surface or edge curve become kernel attributes, which the document
// B-rep turns into the face's or edge's id, flags and state.
void CarryUserData(const ON_Object* from, IwAObject* to)
{
    if (!from || !to)
        return;
    for (const unsigned bit : {ONUserDataFlags::Selected, ONUserDataFlags::Hidden, ONUserDataFlags::Locked})
        if (GetFlag(from, bit))
            SetFlag(to, bit, true);
    const std::vector<unsigned char>* state = nullptr;
    if (GetObjectState(from, state) && state && !state->empty())
    {
        std::vector<std::uint8_t> copy(state->begin(), state->end());
        SetObjectState(to, copy, false);
    }
    ON_UUID id;
    if (GetUUID(from, id))
        SetUUID(to, ConvertUUID(id));
}

// The part of its curve an edge uses: the whole curve, or the part the edge names where that lies inside it
// (clean-up leaves such edges on their curves).
ON_Interval UsedPart(const ON_BrepEdge& e, const ON_Curve& c3)
{
    const ON_Interval whole = c3.Domain(), part = e.m_proxy_domain;
    return part.IsIncreasing() && part[0] >= whole[0] && part[1] <= whole[1] ? part : whole;
}

bool ValidIndex(int index, size_t size)
{
    return index >= 0 && static_cast<size_t>(index) < size;
}

// One 3DM B-rep's faces into the kernel B-rep, between two shells: `inside` on the side the material (or
// void) of a closed solid lies, `outside` on the other; a sheet has both sides in one shell.
class FaceBuilder
{
public:
    FaceBuilder(IwBrep& brep, IwContext& context, ONBrepConversion& out, double tolerance)
        : m_brep(brep), m_context(context), m_out(out), m_tolerance(tolerance)
    {
    }

    // The shells on the two sides of a face (the same one for a sheet), made on first use.
    using Shells = std::function<std::pair<IwShell*, IwShell*>(int face)>;
    // False when the B-rep cannot be built at all (the reason is set).
    bool Add(const ON_Brep& b, bool sheet, const Shells& shells);

private:
    IwVertex* Vertex(const ON_Brep& b, int vi);
    bool AddLoop(const ON_Brep& b, int li, const ONParameterMap& map, IwFace& face);

    IwBrep& m_brep;
    IwContext& m_context;
    ONBrepConversion& m_out;
    const double m_tolerance;
    std::map<int, IwVertex*> m_vertices;
    std::map<int, IwEdge*> m_edges;
    std::optional<ONNearPoles> m_poles; // of the 3DM B-rep being added
};

IwVertex* FaceBuilder::Vertex(const ON_Brep& b, int vi)
{
    if (!ValidIndex(vi, b.m_V.size()))
        return nullptr;
    const int stand = m_poles->Vertex(vi);
    IwVertex*& v = m_vertices[stand];
    if (!v)
    {
        const ON_BrepVertex& on = b.m_V[static_cast<size_t>(stand)];
        v = m_brep.CreateVertex({on.point.x, on.point.y, on.point.z},
                                m_poles->Tolerance(stand, IsSet(on.m_tolerance) ? on.m_tolerance : 0.0));
    }
    return v;
}

bool FaceBuilder::AddLoop(const ON_Brep& b, int li, const ONParameterMap& map, IwFace& face)
{
    // Where the map turns the parameter plane over, the loop runs the other way to keep its side.
    const bool flip = map.TurnsOver();
    if (!ValidIndex(li, b.m_L.size()))
    {
        m_out.reason = "loop index out of range";
        return false;
    }
    std::vector<IwLoopEdge> loop;
    // The trims' curves are the caller's until the loop takes them.
    std::vector<std::unique_ptr<IwCurve>> trimCurves;
    std::vector<int> trims = b.m_L[static_cast<size_t>(li)].m_ti;
    if (flip)
        std::reverse(trims.begin(), trims.end());
    for (int ti : trims)
    {
        if (!ValidIndex(ti, b.m_T.size()))
        {
            m_out.reason = "trim index out of range";
            return false;
        }
        const ON_BrepTrim& t = b.m_T[static_cast<size_t>(ti)];
        const ON_Curve* c2 = ValidIndex(t.m_c2i, b.m_C2.size()) ? b.m_C2[static_cast<size_t>(t.m_c2i)] : nullptr;
        // A side that is a pole in all but name is taken as one (ONNearPoles).
        const bool singular =
            !ValidIndex(t.m_ei, b.m_E.size()) || t.m_type == ON_BrepTrim::singular || m_poles->IsPole(ti);
        const ON_BrepEdge* e = singular ? nullptr : &b.m_E[static_cast<size_t>(t.m_ei)];
        const ON_Curve* c3 = e && ValidIndex(e->m_c3i, b.m_C3.size()) ? b.m_C3[static_cast<size_t>(e->m_c3i)] : nullptr;
        // An edge left reversed (on part of its curve) runs the curve turned round.
        const bool edgeReversed = e && e->m_bRev != 0;
        const ON_Interval used = c3 ? UsedPart(*e, *c3) : ON_Interval();
        const ON_Interval edgeDomain = edgeReversed ? ON_Interval(-used[1], -used[0]) : used;
        // A singular trim's edge runs as the trim does.
        IwCurve* uv = c2 ? CreateIwBSplineFromNurbsForm(m_context, *c2, !singular && t.m_bRev3d != 0, map,
                                                        c3 ? &edgeDomain : nullptr)
                         : nullptr;
        if (!uv)
        {
            m_out.reason = "trim curve not converted";
            return false;
        }
        trimCurves.emplace_back(uv);
        if (singular)
        {
            // A side collapsed to a point: an edge without a curve in space, running as the trim, so that a
            // loop turned round runs it the other way like its other edges.
            IwVertex* v = Vertex(b, t.m_vi[0]);
            if (!v)
            {
                m_out.reason = "singular trim without a vertex";
                return false;
            }
            loop.push_back({m_brep.CreateEdge(nullptr, uv->GetNaturalInterval(), v, v),
                            flip ? IW_OT_OPPOSITE : IW_OT_SAME, uv});
            continue;
        }
        // An edge shared by more than two trims becomes one edge per trim.
        IwEdge*& edge = m_edges[e->m_ti.size() <= 2 ? t.m_ei : -1 - ti];
        if (!edge)
        {
            std::unique_ptr<IwCurve> curve(c3 ? CreateIwBSplineFromNurbsForm(m_context, *c3, edgeReversed) : nullptr);
            IwVertex* start = Vertex(b, e->m_vi[0]);
            IwVertex* end = Vertex(b, e->m_vi[1]);
            if (!curve || !start || !end)
            {
                m_out.reason = curve ? "edge without vertices" : "edge curve not converted";
                return false;
            }
            CarryUserData(c3, curve.get());
            // An edge on part of its curve runs over that part only.
            const IwExtent1d interval =
                used == c3->Domain() ? curve->GetNaturalInterval() : IwExtent1d{edgeDomain[0], edgeDomain[1]};
            edge = m_brep.CreateEdge(curve.release(), interval, start, end);
            if (IsSet(e->m_tolerance))
                edge->SetTolerance(e->m_tolerance);
        }
        loop.push_back({edge, (t.m_bRev3d != 0) != flip ? IW_OT_OPPOSITE : IW_OT_SAME, uv});
    }
    if (!loop.empty())
    {
        m_brep.CreateLoop(face, loop);
        for (std::unique_ptr<IwCurve>& c : trimCurves)
            c.release();
    }
    return true;
}

bool FaceBuilder::Add(const ON_Brep& b, bool sheet, const Shells& shells)
{
    m_vertices.clear();
    m_edges.clear();
    m_poles.emplace(b, m_tolerance);
    for (size_t fi = 0; fi < b.m_F.size(); ++fi)
    {
        const ON_BrepFace& f = b.m_F[fi];
        std::string why;
        // A sheet's faces all show their surface's side: a reversed face gets its surface turned over, and
        // its loops run the other way, so that the normals point as in the file.
        const bool flip = f.m_bRev && sheet;
        ONParameterMap map;
        IwSurface* surface = f.m_li.empty() ? nullptr : KernelSurface(m_context, b, f.m_si, flip, map, why);
        if (!surface)
        {
            ++m_out.facesLeftOut;
            if (m_out.reason.empty())
                m_out.reason = f.m_li.empty() ? "face without loops" : why;
            continue;
        }
        CarryUserData(ValidIndex(f.m_si, b.m_S.size()) ? b.m_S[static_cast<size_t>(f.m_si)] : nullptr, surface);
        const auto [inside, outside] = shells(static_cast<int>(fi));
        IwFace* face =
            f.m_bRev ? m_brep.CreateFace(surface, *inside, *outside) : m_brep.CreateFace(surface, *outside, *inside);
        if (!ON_UuidIsNil(f.m_face_uuid))
            SetUUID(face, ConvertUUID(f.m_face_uuid));
        for (int li : f.m_li)
            if (!AddLoop(b, li, map, *face))
                return false;
        ++m_out.faces;
    }
    return true;
}
// The group of faces connected through shared edges that each face belongs to, as the kernel B-rep shares
// them.
std::vector<int> FaceGroups(const ON_Brep& b)
{
    std::vector<int> parent(b.m_F.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    const std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    const auto faceOfTrim = [&](int ti) {
        if (!ValidIndex(ti, b.m_T.size()))
            return -1;
        const int li = b.m_T[static_cast<size_t>(ti)].m_li;
        const int fi = ValidIndex(li, b.m_L.size()) ? b.m_L[static_cast<size_t>(li)].m_fi : -1;
        return ValidIndex(fi, b.m_F.size()) ? fi : -1;
    };
    for (const ON_BrepEdge& e : b.m_E)
    {
        // An edge of more than two trims joins no faces: it becomes one kernel edge per trim.
        if (e.m_ti.size() > 2)
            continue;
        int first = -1;
        for (int ti : e.m_ti)
        {
            const int fi = faceOfTrim(ti);
            if (fi < 0)
                continue;
            if (first < 0)
                first = fi;
            else
                parent[static_cast<size_t>(root(fi))] = root(first);
        }
    }
    std::vector<int> groups(parent.size());
    for (size_t i = 0; i < parent.size(); ++i)
        groups[i] = root(static_cast<int>(i));
    return groups;
}
} // namespace

std::unique_ptr<ON_Brep> DuplicateONBrep(const ON_Brep& brep)
{
    std::unique_ptr<ON_Brep> copy(brep.Duplicate());
    if (!copy)
        return copy;
    const auto carry = [](const auto& from, const auto& to)
    {
        for (size_t i = 0; i < from.size() && i < to.size(); ++i)
            if (from[i] && to[i])
                CopySystemRecords(*from[i], *to[i]);
    };
    carry(brep.m_S, copy->m_S);
    carry(brep.m_C3, copy->m_C3);
    return copy;
}

void StandardizeONBrep(ON_Brep& b)
{
    b.StandardizeEdgeCurves(false);
    b.StandardizeTrimCurves();
    b.RemoveNesting(false, true, true);
    b.RemoveWireVertices();
    b.RemoveSlits();
    b.Compact();
}

ONBrepConversion ConvertONBrep(const std::vector<ON_Brep*>& parts, IwContext& context, double tolerance)
{
    ONBrepConversion out;
    if (parts.empty() || !parts.front())
        return out;
    for (ON_Brep* part : parts)
    {
        StandardizeONBrep(*part);
        if (!part->IsValid())
        {
            out.reason = "3DM topology not valid";
            return out;
        }
    }

    auto brep = std::make_unique<IwBrep>(context, tolerance);
    // The trims are the file's until the B-rep is checked and split here.
    const IwFileTrimsScope fileTrims;
    FaceBuilder builder(*brep, context, out, tolerance);
    // A closed solid bounds a region of material: each face's outward side (its normal, or the opposite for
    // a reversed face) looks into the infinite region. Other B-reps are sheets with both sides outside.
    // Each body (faces connected through edges) has shells of its own, and a solid body its own region.
    const bool solid = parts.front()->IsSolid();
    const std::vector<int> groups = FaceGroups(*parts.front());
    std::map<int, std::pair<IwShell*, IwShell*>> bodies;
    IwRegion* material = nullptr;
    const auto bodyShells = [&](int face) {
        std::pair<IwShell*, IwShell*>& shells = bodies[groups[static_cast<size_t>(face)]];
        if (!shells.first)
        {
            IwShell* outside = brep->CreateShell(*brep->GetInfiniteRegion());
            IwRegion* region = solid ? brep->CreateRegion(false) : nullptr;
            if (!material)
                material = region;
            shells = {region ? brep->CreateShell(*region) : outside, outside};
        }
        return shells;
    };
    if (!builder.Add(*parts.front(), !solid, bodyShells))
        return out;
    // A cavity's faces look out of the void into the material (of the first body).
    for (size_t i = 1; i < parts.size() && material; ++i)
    {
        const std::pair<IwShell*, IwShell*> shells{brep->CreateShell(*brep->CreateRegion(true)),
                                                   brep->CreateShell(*material)};
        if (!builder.Add(*parts[i], false, [&](int) { return shells; }))
            return out;
    }

    if (out.faces == 0)
    {
        if (out.reason.empty())
            out.reason = "no faces";
        return out;
    }
    // Faces are split at their creases as every document B-rep has them; a split the kernel made has
    // been checked with its result, and a refused one leaves the B-rep as built, to be checked here, as
    // one expected to pass: a file's B-reps seldom fail.
    // The B-rep keeps the trims it was checked with where some were brought onto their edges' pace (those
    // of a split one, checked again after the split, too).
    std::string problem;
    out.valid =
        SplitFacesAtDiscontinuities(brep.get()) > 0 || CheckTopology(*brep, problem, true) == IW_SUCCESS;
    if (out.valid && IwKeepPacedTrims(*brep) == IW_ERR_GENERAL)
    {
        out.valid = false;
        problem = "trims brought onto their edges not kept";
    }
    if (!out.valid)
        out.reason = problem;
    out.brep = std::move(brep);
    return out;
}
