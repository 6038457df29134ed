#include "tessellation/BoundaryCrossings.h"
#include "tessellation/PrepareEdge.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace
{
using Point2 = BasePoint2D<double>;

constexpr int c_MaxHalvings = 5;
// Chords that cross by less than this only touch: the ends of neighbouring
// edges meet within the model's tolerance, not exactly. In a face's plane the
// margin is the model tolerance itself.
constexpr double c_ParameterMargin = 1e-7;

struct Chord
{
    Point2 a, b;
    TessEdgeData* edge;

    double MinU() const { return std::min(a.x, b.x); }
    double MaxU() const { return std::max(a.x, b.x); }
    double MinV() const { return std::min(a.y, b.y); }
    double MaxV() const { return std::max(a.y, b.y); }
    double Length() const { return std::hypot(b.x - a.x, b.y - a.y); }
};

// Twice the signed area of the triangle abc: its length-weighted side of ab.
double Orient(const Point2& a, const Point2& b, const Point2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether each chord's ends lie farther than the margin on opposite sides of
// the other: the chords cross inside both. Chords that share an end, touch or
// overlap do not.
bool Cross(const Chord& p, const Chord& q, double margin)
{
    if (p.a == q.a || p.a == q.b || p.b == q.a || p.b == q.b)
    {
        return false;
    }
    auto apart = [](double d0, double d1, double margin)
    { return (d0 > margin && d1 < -margin) || (d0 < -margin && d1 > margin); };
    return apart(Orient(q.a, q.b, p.a), Orient(q.a, q.b, p.b), margin * q.Length()) &&
           apart(Orient(p.a, p.b, q.a), Orient(p.a, p.b, q.b), margin * p.Length());
}

// Adds the edges of crossing chords of one face to found, sweeping along u.
void FindCrossings(std::vector<Chord>& chords, double margin, std::set<TessEdgeData*>& found)
{
    std::sort(chords.begin(), chords.end(),
              [](const Chord& l, const Chord& r) { return l.MinU() < r.MinU(); });
    for (size_t i = 0; i < chords.size(); ++i)
    {
        const Chord& p = chords[i];
        for (size_t j = i + 1; j < chords.size() && chords[j].MinU() <= p.MaxU(); ++j)
        {
            const Chord& q = chords[j];
            if (q.MinV() <= p.MaxV() && p.MinV() <= q.MaxV() && Cross(p, q, margin))
            {
                found.insert(p.edge);
                found.insert(q.edge);
            }
        }
    }
}

// Axes in the plane of a planar face.
struct PlaneAxes
{
    BasePoint3D<double> origin, x, y;

    Point2 Project(const BasePoint3D<double>& p) const { return {(p - origin).Dot(x), (p - origin).Dot(y)}; }
};

// The plane of a face whose mesh has one normal throughout. There the
// boundary is judged in the plane itself: the face's parameters need not map
// onto it affinely (concentric arcs may be iso-curves), and a fold that the
// parameters hide shows there.
std::optional<PlaneAxes> PlaneOf(const Mesh& mesh)
{
    if (mesh.vertexCount == 0 || !mesh.normals)
    {
        return std::nullopt;
    }
    const BasePoint3D<double> normal = mesh.normals[0];
    if (!(std::abs(normal.Length() - 1) < 1e-9))
    {
        return std::nullopt;
    }
    for (uint32_t v = 1; v < mesh.vertexCount; ++v)
    {
        if ((mesh.normals[v] - normal).LengthSq() > 1e-18)
        {
            return std::nullopt;
        }
    }
    // Any direction not along the normal gives the first axis.
    const BasePoint3D<double> helper =
        std::abs(normal.x) < 0.6 ? BasePoint3D<double>{1, 0, 0} : BasePoint3D<double>{0, 1, 0};
    BasePoint3D<double> x = helper.Cross(normal);
    x.Normalize();
    return PlaneAxes{mesh.positions[0], x, normal.Cross(x)};
}
} // namespace

std::vector<TessEdgeData*> FindCrossingEdges(TessEdgeMap& edgeMap, const TessFaceMap& faceMap)
{
    struct FaceChords
    {
        std::optional<PlaneAxes> plane;
        std::vector<Chord> chords;
    };
    std::map<const IwFace*, FaceChords> faces;
    for (auto& item : edgeMap)
    {
        // A named reference, not a structured binding: the lambda below
        // captures it, which clang 14 does not allow for bindings.
        TessEdgeData& edge = item.second;
        for (int s = 0; s < std::min(edge.numFaces, 2); ++s)
        {
            const IwFace* face = edge.faces[s];
            const std::vector<Point2>& uvs = edge.uvs[s];
            if (face == nullptr || uvs.size() < 2 || uvs.size() != edge.points.size())
            {
                continue;
            }
            auto [entry, added] = faces.try_emplace(face);
            FaceChords& boundary = entry->second;
            if (added)
            {
                const auto data = faceMap.find(const_cast<IwFace*>(face));
                boundary.plane = data != faceMap.end() ? PlaneOf(data->second.mesh) : std::nullopt;
            }
            auto at = [&](size_t k)
            { return boundary.plane ? boundary.plane->Project(edge.points[k]) : uvs[k]; };
            for (size_t k = 1; k < uvs.size(); ++k)
            {
                boundary.chords.push_back({at(k - 1), at(k), &edge});
            }
        }
    }
    std::set<TessEdgeData*> found;
    for (auto& [face, entry] : faces)
    {
        const IwBrep* brep = const_cast<IwFace*>(face)->GetBrep();
        const double margin = entry.plane ? (brep != nullptr ? brep->GetTolerance() : 0) : c_ParameterMargin;
        FindCrossings(entry.chords, margin, found);
    }
    std::vector<TessEdgeData*> result;
    for (auto& [kernelEdge, edge] : edgeMap)
    {
        if (found.count(&edge) != 0)
        {
            result.push_back(&edge);
        }
    }
    return result;
}

uint64_t RefineCrossingEdges(TessEdgeMap& edgeMap, TessFaceMap& faceMap, double angleDegrees,
                             double avoidSmallerThan, double roughAngleDegrees)
{
    std::map<TessEdgeData*, int> halvings;
    for (bool refined = true; refined;)
    {
        refined = false;
        for (TessEdgeData* edge : FindCrossingEdges(edgeMap, faceMap))
        {
            int& count = halvings[edge];
            if (count == c_MaxHalvings)
            {
                continue;
            }
            const double scale = std::ldexp(1.0, -++count);
            PrepareEdge(*edge, faceMap, angleDegrees * scale, avoidSmallerThan, roughAngleDegrees * scale,
                        true);
            refined = true;
        }
    }
    return halvings.size();
}
