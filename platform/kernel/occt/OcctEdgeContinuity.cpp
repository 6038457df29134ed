#include "platform/kernel/occt/OcctEdgeContinuity.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>

#include <cmath>

namespace
{
// The face's surface normal where the edge's trim on it is halfway along, or nothing where it has no trim
// or no normal there.
bool NormalAtMiddle(const TopoDS_Edge& edge, const TopoDS_Face& face, gp_Dir& normal)
{
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (trim.IsNull())
        return false;
    const gp_Pnt2d uv = trim->Value(0.5 * (first + last));
    const BRepAdaptor_Surface surface(face, false);
    BRepLProp_SLProps props(surface, uv.X(), uv.Y(), 1, Precision::Confusion());
    if (!props.IsNormalDefined())
        return false;
    normal = props.Normal();
    return true;
}

// Whether a recorded continuity may be believed: a record of no smoothness (C0) claims nothing, and a
// smooth one only where the faces' normals halfway along the edge lie along one line (either way, as the
// faces are told here without their orientations in the shell). Files do carry smooth records on sharp
// edges (planes meeting a surface at a right angle recorded G1), which OCCT's fillet would take for
// tangency and run its contour round the corner.
bool Believable(const TopoDS_Edge& edge, const TopoDS_Face& first, const TopoDS_Face& second,
                GeomAbs_Shape continuity)
{
    if (continuity == GeomAbs_C0)
        return true;
    // A thousandth of a radian: far wider than any smooth edge's rounding, far narrower than a crease.
    constexpr double kAngle = 1e-3;
    gp_Dir a, b;
    return NormalAtMiddle(edge, first, a) && NormalAtMiddle(edge, second, b) &&
           std::abs(a.Dot(b)) >= std::cos(kAngle);
}
} // namespace

void OcctContinuityGatherer::Tell(const TopoDS_Edge& edge, const IwEdge* made, const TopoDS_Face& face,
                                  const IwFace* madeFace)
{
    std::vector<Side>& sides = m_sides[made];
    for (const Side& side : sides)
        if (side.made == madeFace)
            return;
    // OCCT keeps a continuity per pair of surfaces (at their locations), so faces sharing a surface share
    // what it records: each pair of faces is asked as OCCT's algorithms ask it.
    for (const Side& side : sides)
        if (BRep_Tool::HasContinuity(edge, side.face, face))
        {
            const GeomAbs_Shape continuity = BRep_Tool::Continuity(edge, side.face, face);
            if (Believable(edge, side.face, face, continuity))
                m_found.push_back({made, side.made, madeFace, continuity});
        }
    sides.push_back({face, madeFace});
}

void RecordContinuities(const BRep_Builder& builder, const std::vector<IwEdgeContinuity>& entries,
                        const std::unordered_map<const IwEdge*, TopoDS_Edge>& edges,
                        const std::unordered_map<const IwFace*, TopoDS_Face>& faces,
                        const std::set<const IwFace*>& inSolids)
{
    for (const IwEdgeContinuity& entry : entries)
    {
        if (!inSolids.count(entry.first) || !inSolids.count(entry.second))
            continue;
        const auto edge = edges.find(entry.edge);
        const auto first = faces.find(entry.first);
        const auto second = faces.find(entry.second);
        if (edge != edges.end() && first != faces.end() && second != faces.end())
            builder.Continuity(edge->second, first->second, second->second, entry.continuity);
    }
}

