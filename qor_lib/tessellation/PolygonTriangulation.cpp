/*
 * Cuts mesh polygons into triangles, mainly by ear clipping in the parameter plane, and rebuilds a
 * mesh around the result. A polygon passes from the face loop, which joins holes into their outer
 * loop where asked, to a step that settles triangles and trapezoids directly and sends the rest to
 * the ear clipper, falling back on a plane fitted to the 3D points. ConvertToTriangles picks a
 * treatment for each polygon of a mesh, then has the index ranges renumbered, unused vertices
 * dropped and the mesh replaced, in that order. Much of the scratch storage comes from
 * GetTessVars, so contents last only until the next user clears them.
 */
#include "tessellation/PolygonTriangulation.h"

#include "kernel/SurfaceUtilities.h"
#include "runtime/Line.h"
#include "runtime/LineAlgorithms.h"
#include "runtime/ParamPlane.h"
#include "runtime/Planarity.h"
#include "runtime/PolylineAlgorithms.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/TessVars.h"
#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
// Absolute difference in u or v below which two corners count as having the same parameter.
constexpr double c_TrapezoidTol = 1e-5;
// Signed parameter area that separates loops: below it a loop is a hole or has collapsed. The fan
// test uses its negative, so that a triangle flattened by rounding still passes.
constexpr double c_AreaLimit = 1e-12;

// Triangles of one polygon given by positions 0 .. n − 1 of its vertex list,
// mapped to mesh indices; reversed lists ran backwards.
void AppendMapped(const std::vector<LTriFace>& local, const uint32_t* indices, uint32_t n, bool reversed,
                  uint32_t style, std::vector<LTriFace>& out)
{
    // Position p of a reversed list stands for indices[n - 1 - p]. The corners are swapped end for
    // end as well, so the triangle runs the way the original list does: with n = 5, local (0, 1,
    // 2) becomes the indices at 2, 3, 4.
    for (const LTriFace& t : local)
    {
        LTriFace mapped;
        if (reversed)
        {
            mapped.v[0] = indices[n - 1 - t.v[2]];
            mapped.v[1] = indices[n - 1 - t.v[1]];
            mapped.v[2] = indices[n - 1 - t.v[0]];
        }
        else
        {
            mapped.v[0] = indices[t.v[0]];
            mapped.v[1] = indices[t.v[1]];
            mapped.v[2] = indices[t.v[2]];
        }
        mapped.styleIndex = style;
        out.push_back(mapped);
    }
}

// Position of the hole vertex to bridge first: the greatest u, then v farthest from 0.5.
struct HoleVertex
{
    size_t hole = 0;
    uint32_t position = 0;
};

// Tells whether the segment from h to the loop's target vertex crosses no loop edge. The loop
// already contains the holes bridged in earlier rounds, so their edges are tested too.
bool BridgeIsValid(const std::vector<uint32_t>& loop, const BasePoint2D<double>* uvs, const BasePoint2D<double>& h,
                   size_t target)
{
    if (loop.empty())
    {
        return true;
    }
    const BasePoint2D<double>& t = uvs[loop[target]];
    const BaseLine2D<double> bridge{h, t};
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        // The two edges that meet at the target touch the bridge at its end by construction and
        // would count as crossings.
        if (i == target || j == target)
        {
            continue;
        }
        const BasePoint2D<double>& a = uvs[loop[i]];
        const BasePoint2D<double>& b = uvs[loop[j]];
        // Compared by coordinates, not by position: once a hole is bridged, its bridge vertices
        // occur twice in the loop, and edges at the other occurrence touch the bridge's end as
        // well.
        if (a == h || b == h || a == t || b == t)
        {
            continue;
        }
        if (DoLineSegmentsIntersect(bridge, {a, b}))
        {
            return false;
        }
    }
    return true;
}

// The loop position the hole vertex is bridged to, or npos.
size_t FindBridgeTarget(const std::vector<uint32_t>& loop, const BasePoint2D<double>* uvs,
                        const BasePoint2D<double>& h)
{
    constexpr size_t none = std::numeric_limits<size_t>::max();
    const size_t n = loop.size();
    // The nearest loop edge the ray towards +u crosses.
    size_t hitStart = none;
    double hitU = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const BasePoint2D<double>& a = uvs[loop[i]];
        const BasePoint2D<double>& b = uvs[loop[(i + 1) % n]];
        // Half-open in v, so a vertex lying exactly on the ray is not counted for both edges of a
        // chain that passes through it. Horizontal edges fail both halves, which keeps the
        // division below from having a zero divisor.
        if (!((a.y <= h.y && h.y < b.y) || (b.y <= h.y && h.y < a.y)))
        {
            continue;
        }
        // For a = (0.8, 0.2), b = (1.0, 0.6) and h = (0.5, 0.3) this gives u = 0.8 + 0.2 * 0.1 /
        // 0.4 = 0.85, right of h and so a hit.
        const double u = a.x + (b.x - a.x) * (h.y - a.y) / (b.y - a.y);
        if (u > h.x && (hitStart == none || u < hitU))
        {
            hitStart = i;
            hitU = u;
        }
    }
    if (hitStart != none)
    {
        // The ends of the edge that was hit are the likeliest targets; the nearer is tried first,
        // and the edge's start when both are equally far.
        const size_t end = (hitStart + 1) % n;
        const bool endNearer = (uvs[loop[end]] - h).LengthSq() < (uvs[loop[hitStart]] - h).LengthSq();
        const size_t first = endNearer ? end : hitStart;
        const size_t second = endNearer ? hitStart : end;
        for (size_t candidate : {first, second})
        {
            if (BridgeIsValid(loop, uvs, h, candidate))
            {
                return candidate;
            }
        }
    }
    // Else the nearest loop vertex to the right with a valid bridge.
    std::vector<std::pair<double, size_t>> candidates;
    for (size_t i = 0; i < n; ++i)
    {
        const BasePoint2D<double>& p = uvs[loop[i]];
        if (p.x >= h.x)
        {
            candidates.emplace_back((p - h).LengthSq(), i);
        }
    }
    // Stable, so that vertices at equal distance are tried in loop order and the same input gives
    // the same bridge.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, position] : candidates)
    {
        if (BridgeIsValid(loop, uvs, h, position))
        {
            return position;
        }
    }
    return none;
}

// One loop of an outer polygon with its holes bridged in, triangulated.
void TriangulateWithHoles(const MeshFace& outer, const std::vector<const MeshFace*>& holes, const uint32_t* indices,
                          const BasePoint2D<double>* uvs, const BasePoint3D<double>* points, bool reversed,
                          std::vector<LTriFace>& out)
{
    // Holds mesh indices, not positions, so hole vertices can be inserted beside the outer ones
    // and the final triangles need no further mapping.
    std::vector<uint32_t> loop(indices + outer.firstIndex, indices + outer.firstIndex + outer.vertexCount);
    std::vector<bool> bridged(holes.size(), false);
    // Each round marks exactly one hole as done, so as many rounds as holes deal with them all.
    // Taking the greatest u first means a hole further right is already part of the loop, if it
    // could be bridged, when the ray of a hole to its left is cast.
    for (size_t round = 0; round < holes.size(); ++round)
    {
        size_t bestHole = 0;
        uint32_t bestPosition = 0;
        bool found = false;
        size_t firstLeft = holes.size();
        for (size_t k = 0; k < holes.size(); ++k)
        {
            if (bridged[k])
            {
                continue;
            }
            firstLeft = std::min(firstLeft, k);
            const MeshFace& hole = *holes[k];
            for (uint32_t i = 0; i < hole.vertexCount; ++i)
            {
                const BasePoint2D<double>& p = uvs[indices[hole.firstIndex + i]];
                if (found)
                {
                    const BasePoint2D<double>& best = uvs[indices[holes[bestHole]->firstIndex + bestPosition]];
                    // The greater u wins; at equal u the v farther from 0.5 wins, and on a full
                    // tie the vertex found first stays.
                    if (p.x < best.x || (p.x == best.x && std::abs(p.y - 0.5) <= std::abs(best.y - 0.5)))
                    {
                        continue;
                    }
                }
                bestHole = k;
                bestPosition = i;
                found = true;
            }
        }
        // A hole without vertices is passed over.
        const size_t taken = found ? bestHole : firstLeft;
        // When the holes left have no vertices nothing is found, and the first of them is marked
        // instead, so the rounds still advance.
        bridged[taken] = true;
        if (!found)
        {
            continue;
        }
        const MeshFace& hole = *holes[bestHole];
        const uint32_t* holeIndices = indices + hole.firstIndex;
        const BasePoint2D<double> h = uvs[holeIndices[bestPosition]];
        const size_t target = FindBridgeTarget(loop, uvs, h);
        if (target == std::numeric_limits<size_t>::max())
        {
            // A hole without a valid bridge is left out.
            continue;
        }
        // The hole is walked once round from the bridge vertex, back to it, and then to the target
        // again. With loop 0 1 2 3, target position 1 and hole 7 8 9 entered at 8, the loop
        // becomes 0 1 8 9 7 8 1 2 3.
        std::vector<uint32_t> sequence;
        sequence.reserve(hole.vertexCount + 2);
        for (uint32_t i = 0; i < hole.vertexCount; ++i)
        {
            sequence.push_back(holeIndices[(bestPosition + i) % hole.vertexCount]);
        }
        // A hole list that already ends on the bridge point's coordinates needs no closing vertex;
        // repeating it would add an edge of zero length.
        if (uvs[sequence.back()] != h)
        {
            sequence.push_back(sequence.front());
        }
        sequence.push_back(loop[target]);
        loop.insert(loop.begin() + std::ptrdiff_t(target + 1), sequence.begin(), sequence.end());
    }
    // The loop is passed as its own index list, hence the first index of 0.
    MeshFace merged;
    merged.vertexCount = uint32_t(loop.size());
    merged.firstIndex = 0;
    merged.styleIndex = outer.styleIndex;
    TriangulateFace(merged, loop.data(), uvs, points, reversed, out);
}

// Without planar each face is triangulated by itself. With it, the order of the faces carries
// meaning: an outer loop is followed directly by its holes, told apart by signed area.
void TriangulateFacesInto(uint64_t numFaces, const MeshFace* faces, const uint32_t* indices,
                          const BasePoint2D<double>* uvs, const BasePoint3D<double>* points, bool reversed,
                          bool planar, std::vector<LTriFace>& out)
{
    if (!planar)
    {
        for (uint64_t i = 0; i < numFaces; ++i)
        {
            TriangulateFace(faces[i], indices + faces[i].firstIndex, uvs, points, reversed, out);
        }
        return;
    }
    // A reversed face's outer loops run clockwise in the parameter plane; flipping the sign makes
    // outer loops positive in both cases.
    auto area = [&](const MeshFace& face)
    {
        const double a = GetFaceUVArea(face, indices + face.firstIndex, uvs);
        return reversed ? -a : a;
    };
    std::vector<const MeshFace*> holes;
    uint64_t i = 0;
    while (i < numFaces)
    {
        const MeshFace& outer = faces[i++];
        if (area(outer) < c_AreaLimit)
        {
            // Not following an outer loop.
            continue;
        }
        holes.clear();
        // Signed areas 0.5, -0.1, -0.05, 0.3 give one outer loop with two holes, then one without.
        // Loops of nearly zero area are gathered as holes too.
        while (i < numFaces && area(faces[i]) < c_AreaLimit)
        {
            holes.push_back(&faces[i++]);
        }
        if (holes.empty())
        {
            TriangulateFace(outer, indices + outer.firstIndex, uvs, points, reversed, out);
        }
        else
        {
            TriangulateWithHoles(outer, holes, indices, uvs, points, reversed, out);
        }
    }
}

// Rungs of a polygon spanning a parameter rectangle between two opposite
// single-edge sides, as quads; false when the polygon is no such ladder.
bool LadderQuads(const uint32_t* poly, uint32_t n, const BasePoint2D<double>* uvs, std::vector<uint32_t>& quads)
{
    // The two long sides carry the same number of vertices, n / 2 each, so an odd count cannot be
    // a ladder.
    if (n < 4 || n % 2 != 0)
    {
        return false;
    }
    double uMin = uvs[poly[0]].x, uMax = uMin, vMin = uvs[poly[0]].y, vMax = vMin;
    for (uint32_t i = 1; i < n; ++i)
    {
        const BasePoint2D<double>& p = uvs[poly[i]];
        uMin = std::min(uMin, p.x);
        uMax = std::max(uMax, p.x);
        vMin = std::min(vMin, p.y);
        vMax = std::max(vMax, p.y);
    }
    constexpr uint32_t none = ~uint32_t(0);
    uint32_t c00 = none, c10 = none, c01 = none, c11 = none;
    for (uint32_t i = 0; i < n; ++i)
    {
        const BasePoint2D<double>& p = uvs[poly[i]];
        // The comparisons are exact: a vertex off the border of the bounding rectangle by even a
        // rounding error rules the ladder out.
        if (p.x != uMin && p.x != uMax && p.y != vMin && p.y != vMax)
        {
            return false;
        }
        if (p == BasePoint2D<double>{uMin, vMin})
            c00 = i;
        if (p == BasePoint2D<double>{uMax, vMin})
            c10 = i;
        if (p == BasePoint2D<double>{uMin, vMax})
            c01 = i;
        if (p == BasePoint2D<double>{uMax, vMax})
            c11 = i;
    }
    if (c00 == none || c10 == none || c01 == none || c11 == none)
    {
        return false;
    }
    // The same index means the same parameters, so two corners can share one only when the
    // rectangle has no width or no height.
    const uint32_t corners[4] = {poly[c00], poly[c10], poly[c01], poly[c11]};
    for (int a = 0; a < 4; ++a)
    {
        for (int b = a + 1; b < 4; ++b)
        {
            if (corners[a] == corners[b])
            {
                return false;
            }
        }
    }
    // +1 when the polygon runs from a to b along one edge, −1 from b to a, 0 otherwise.
    auto edgeDirection = [n](uint32_t a, uint32_t b)
    {
        if ((a + 1) % n == b)
            return 1;
        if ((b + 1) % n == a)
            return -1;
        return 0;
    };
    // Tries a-b and c-d as the two single-edge sides, with rungs of constant u or constant v
    // between them. Starting on the first side, pa steps backwards and pb forwards round the
    // polygon, one rung at a time.
    auto tryRungs = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, bool constantU)
    {
        const int first = edgeDirection(a, b);
        const int second = edgeDirection(c, d);
        // Going round a rectangle, opposite sides are run in opposite senses when both are named
        // from their lower corner, so equal signs mean the outline is not a plain one.
        if (first == 0 || second == 0 || first == second)
        {
            return false;
        }
        uint32_t pa = first > 0 ? a : b;
        uint32_t pb = (pa + 1) % n;
        std::vector<uint32_t> result;
        result.reserve(size_t(n / 2 - 1) * 4);
        // n vertices form n / 2 rungs and so n / 2 - 1 quads. For n = 6 with positions 0 1 2 along
        // the bottom and 3 4 5 back along the top, the quads are 5 0 1 4 and 4 1 2 3, wound like
        // the polygon.
        for (uint32_t step = 0; step < n / 2 - 1; ++step)
        {
            const uint32_t na = (pa + n - 1) % n;
            const uint32_t nb = (pb + 1) % n;
            const BasePoint2D<double>& ua = uvs[poly[na]];
            const BasePoint2D<double>& ub = uvs[poly[nb]];
            if (constantU ? ua.x != ub.x : ua.y != ub.y)
            {
                return false;
            }
            result.insert(result.end(), {poly[pa], poly[pb], poly[nb], poly[na]});
            pa = na;
            pb = nb;
        }
        const bool opposite = (pa == c && pb == d) || (pa == d && pb == c);
        if (!opposite)
        {
            return false;
        }
        // Written on success only, so a failed first attempt leaves nothing behind for the second.
        quads = std::move(result);
        return true;
    };
    return tryRungs(c00, c01, c10, c11, true) || tryRungs(c00, c10, c01, c11, false);
}
} // namespace

// Half the sum of cross products over the edges: positive for a counter-clockwise loop, negative
// for a clockwise one, 0 for a face without vertices. The unit square run counter-clockwise sums
// to 2 and gives 1.
double GetFaceUVArea(const MeshFace& face, const uint32_t* indices, const BasePoint2D<double>* uvs)
{
    double sum = 0;
    for (uint32_t i = 0; i < face.vertexCount; ++i)
    {
        const BasePoint2D<double>& a = uvs[indices[i]];
        const BasePoint2D<double>& b = uvs[indices[(i + 1) % face.vertexCount]];
        sum += a.x * b.y - a.y * b.x;
    }
    return sum / 2;
}

// True when two opposite sides both run along constant u or both along constant v; the other two
// may slant. (0, 0), (0, 1), (0.5, 0.8), (0.5, 0.2) passes, as its first side stays at u = 0 and
// the opposite one at u = 0.5.
bool IsUVTrapezoidQuad(const MeshFace& face, const uint32_t* indices, const BasePoint2D<double>* uvs)
{
    if (face.vertexCount != 4)
    {
        return false;
    }
    const BasePoint2D<double>& p0 = uvs[indices[0]];
    const BasePoint2D<double>& p1 = uvs[indices[1]];
    const BasePoint2D<double>& p2 = uvs[indices[2]];
    const BasePoint2D<double>& p3 = uvs[indices[3]];
    auto near = [](double a, double b) { return std::abs(a - b) < c_TrapezoidTol; };
    return (near(p0.x, p1.x) && near(p3.x, p2.x)) || (near(p0.y, p1.y) && near(p3.y, p2.y)) ||
           (near(p0.x, p3.x) && near(p1.x, p2.x)) || (near(p0.y, p3.y) && near(p1.y, p2.y));
}

// Appends the face's triangles as mesh indices, wound like its index list. The indices pointer
// must already be at the face's first index, since firstIndex is not read here. Neither points nor
// uvs may lie in the shared polygonPoints and polygonUVs, which are cleared below.
void TriangulateFace(const MeshFace& face, const uint32_t* indices, const BasePoint2D<double>* uvs,
                     const BasePoint3D<double>* points, bool reversed, std::vector<LTriFace>& out)
{
    const uint32_t n = face.vertexCount;
    const uint32_t style = face.styleIndex;
    auto add = [&](uint32_t a, uint32_t b, uint32_t c)
    {
        LTriFace t;
        t.v[0] = indices[a];
        t.v[1] = indices[b];
        t.v[2] = indices[c];
        t.styleIndex = style;
        out.push_back(t);
    };
    if (n < 3)
    {
        return;
    }
    if (n == 3)
    {
        add(0, 1, 2);
        return;
    }
    if (n == 4 && IsUVTrapezoidQuad(face, indices, uvs))
    {
        const BasePoint3D<double>& p0 = points[indices[0]];
        const BasePoint3D<double>& p1 = points[indices[1]];
        const BasePoint3D<double>& p2 = points[indices[2]];
        const BasePoint3D<double>& p3 = points[indices[3]];
        const double d02 = p0.DistanceTo(p2);
        const double d13 = p1.DistanceTo(p3);
        bool diagonal02;
        if (std::abs(d02 - d13) < 1e-12)
        {
            // Equal diagonals: decide by their slopes in the XY plane, so that
            // mirrored grids split the same way.
            double k02 = p0.y == p2.y ? 0 : (p0.x - p2.x) / (p0.y - p2.y);
            // The slope is x over y, and a diagonal of constant y counts as 0 instead of dividing
            // by zero.
            double k13 = p1.y == p3.y ? 0 : (p1.x - p3.x) / (p1.y - p3.y);
            if (p2.y < p0.y)
            {
                k02 = -k02;
                k13 = -k13;
            }
            // For the unit square (0, 0), (1, 0), (1, 1), (0, 1) the slopes are 1 and -1, and the
            // cut runs from corner 0 to corner 2.
            diagonal02 = k02 > k13;
        }
        else
        {
            diagonal02 = d02 < d13;
        }
        if (diagonal02)
        {
            add(0, 1, 2);
            add(0, 2, 3);
        }
        else
        {
            add(0, 1, 3);
            add(1, 2, 3);
        }
        return;
    }

    TessVars& vars = GetTessVars();
    std::vector<BasePoint3D<double>>& polyPoints = vars.polygonPoints;
    std::vector<BasePoint2D<double>>& polyUVs = vars.polygonUVs;
    polyPoints.clear();
    polyUVs.clear();
    for (uint32_t i = 0; i < n; ++i)
    {
        // A reversed face's polygon is walked backwards so that it runs
        // counter-clockwise in the parameter plane.
        const uint32_t k = reversed ? indices[n - 1 - i] : indices[i];
        polyPoints.push_back(points[k]);
        polyUVs.push_back(uvs[k]);
    }
    std::vector<LTriFace> local;
    local.reserve(n - 2);
    bool failed = false;
    // Both attempts read the polygon in the order it was copied, and return positions in that
    // order, so one mapping at the end serves either.
    TriangulatePolygon(polyPoints.data(), polyUVs.data(), n, local, &failed);
    // Triangles from a failed attempt are discarded, or they would overlap those of the second,
    // which works in a plane fitted to the points and ignores the parameters.
    if (failed || local.empty())
    {
        local.clear();
        TriangulatePolygon(polyPoints.data(), n, local, nullptr);
    }
    AppendMapped(local, indices, n, reversed, style, out);
}

// Clips one polygon by its parameter points, in a temporary tree made without a surface and filled
// with a single region of one contour. Triangles are appended as positions 0 .. count - 1, not as
// mesh indices.
void TriangulatePolygon(const BasePoint3D<double>* points, const BasePoint2D<double>* uvs, uint64_t count,
                        std::vector<LTriFace>& out, bool* failed)
{
    if (failed != nullptr)
    {
        *failed = false;
    }
    // Also keeps the unsigned count - 2 below, the number of triangles of a simple polygon, from
    // wrapping round.
    if (count < 3)
    {
        return;
    }
    MeshSettings settings;
    GetMeshSettings(settings);
    UVKdTree tree(nullptr, settings, false, nullptr);
    TessVars& vars = tree.vars;
    // Ear clipping writes triangles only; the polygon's points stay in its trim points.
    tree.meshBuffer->Allocate(0, count - 2);

    TrimContour* contour = vars.trimContourPool.Allocate(1);
    *contour = {&vars.trimContourPool, nullptr, nullptr, nullptr};
    for (uint64_t i = 0; i < count; ++i)
    {
        TrimPoint* p = vars.trimPointPool.Allocate(1);
        *p = {};
        p->uv = uvs[i];
        p->point = points[i];
        // The position in the caller's list, which lets TriangulateFace map the triangles back to
        // mesh indices.
        p->vertex = i;
        p->onTrim = true;
        p->edgeVertexIndex = -1;
        // Appends to a doubly linked chain in the caller's order. The tail is not joined to the
        // head here.
        p->prev = contour->tail;
        (contour->tail != nullptr ? contour->tail->next : contour->head) = p;
        contour->tail = p;
    }
    TrimRegion* region = vars.trimRegionPool.Allocate(1);
    *region = {&vars.trimRegionPool, nullptr, contour, nullptr};
    tree.GenerateRegionTriangles(region, failed);
    // Copies as many triangles as were written, which may be fewer than the room made for them,
    // and does so whether or not failure was reported.
    out.insert(out.end(), tree.meshBuffer->triangles, tree.meshBuffer->triangles + tree.numTrianglesWritten);
}

// Works from 3D points alone: small polygons are cut directly, larger ones are projected onto a
// fitted plane and go to the overload that takes parameters. Triangles are again positions in the
// list.
void TriangulatePolygon(const BasePoint3D<double>* points, uint64_t count, std::vector<LTriFace>& out,
                        bool* failed)
{
    if (failed != nullptr)
    {
        *failed = false;
    }
    auto add = [&](uint32_t a, uint32_t b, uint32_t c)
    {
        LTriFace t;
        t.v[0] = a;
        t.v[1] = b;
        t.v[2] = c;
        out.push_back(t);
    };
    if (count < 3)
    {
        return;
    }
    if (count == 3)
    {
        add(0, 1, 2);
        return;
    }
    if (count == 4)
    {
        // Cuts along the shorter diagonal, comparing squares to save the roots. Squared lengths of
        // 5 for 1-3 and 4 for 0-2 cut from 0 to 2; equal lengths cut from 1 to 3.
        if ((points[3] - points[1]).LengthSq() > (points[2] - points[0]).LengthSq())
        {
            add(0, 1, 2);
            add(0, 2, 3);
        }
        else
        {
            add(0, 1, 3);
            add(1, 2, 3);
        }
        return;
    }
    BasePoint3D<double> center, normal;
    // Without a plane there is nothing to project onto, and no triangle is appended.
    if (!NewellPlaneFit(points, count, center, normal))
    {
        return;
    }
    const BaseParamPlane<double> frame(center, normal);
    std::vector<BasePoint2D<double>> planar(count);
    for (uint64_t i = 0; i < count; ++i)
    {
        planar[i] = frame.ConvertCoordinateBasis2D(points[i]);
    }
    TriangulatePolygon(points, planar.data(), count, out, failed);
}

// Unlike TriangulateFace, this takes the index array of the whole mesh, so each face's firstIndex
// must be set. Triangles are added behind those already in out.
void TriangulateFaces(uint64_t numFaces, const MeshFace* faces, const uint32_t* indices,
                      const BasePoint2D<double>* uvs, const BasePoint3D<double>* points, bool reversed,
                      bool planar, std::vector<LTriFace>& out)
{
    // Triangulated into scratch first so that out grows once.
    std::vector<LTriFace> scratch;
    scratch.reserve(20);
    TriangulateFacesInto(numFaces, faces, indices, uvs, points, reversed, planar, scratch);
    out.reserve(out.size() + scratch.size());
    out.insert(out.end(), scratch.begin(), scratch.end());
}

// Each polygon gets the first treatment that applies: kept as it is, split into ladder quads,
// fanned about a new vertex, or triangulated. The mesh is only read until the rebuild at the end,
// and stays as it was when the face has no B-spline surface.
void ConvertToTriangles(IwFace* face, Mesh& mesh, bool reversed, bool quads, bool keepPlanar, bool centroid)
{
    IwSurface* surface = face != nullptr ? face->GetSurface() : nullptr;
    if (surface == nullptr || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
    {
        return;
    }
    // Bounding the face's trims is found worth it only once a polygon becomes a
    // fan about a new vertex.
    std::optional<IwExtent2d> faceDomain;
    // Without a brep the tolerance is 0, and the roundness test below then accepts only exactly
    // equal distances.
    const double tolerance = face->GetBrep() != nullptr ? face->GetBrep()->GetTolerance() : 0;

    TessVars& vars = GetTessVars();
    std::vector<BasePoint3D<double>>& points = vars.meshPoints;
    std::vector<BasePoint2D<double>>& uvs = vars.meshUVs;
    std::vector<BasePoint3D<double>>& normals = vars.meshNormals;
    // Working copies, because fans append vertices to them while the loop still reads polygons and
    // indices from the mesh.
    points.assign(mesh.positions.get(), mesh.positions.get() + mesh.vertexCount);
    uvs.assign(mesh.texturePoints.get(), mesh.texturePoints.get() + mesh.vertexCount);
    normals.assign(mesh.normals.get(), mesh.normals.get() + mesh.vertexCount);
    std::vector<MeshFace>& faces = vars.meshFaces;
    std::vector<uint32_t>& indices = vars.meshIndices;
    faces.clear();
    indices.clear();
    std::vector<LTriFace>& local = vars.polygonTriangles;
    std::vector<uint32_t> ladder;

    // Leaves firstIndex unset; RebuildPolygonMesh derives it from the order of the faces. A face
    // and its indices must therefore be appended together.
    auto addPolygon = [&](std::initializer_list<uint32_t> corners, uint32_t style)
    {
        MeshFace f;
        f.vertexCount = uint32_t(corners.size());
        f.styleIndex = style;
        faces.push_back(f);
        indices.insert(indices.end(), corners);
    };
    auto keepPolygon = [&](const MeshFace& polygon, const uint32_t* poly)
    {
        MeshFace f = polygon;
        faces.push_back(f);
        indices.insert(indices.end(), poly, poly + polygon.vertexCount);
    };
    // A fan about a new vertex at the polygon's parameter centroid, when that
    // centroid sees every edge (and, unless any star shape will do, the polygon
    // is round).
    auto tryFan = [&](const MeshFace& polygon, const uint32_t* poly)
    {
        const uint32_t n = polygon.vertexCount;
        BasePoint2D<double> c{0, 0};
        BasePoint3D<double> c3{0, 0, 0};
        for (uint32_t i = 0; i < n; ++i)
        {
            c = c + uvs[poly[i]];
            c3 += points[poly[i]];
        }
        c = c * (1.0 / n);
        c3 = c3 / double(n);
        // Mesh parameters run from 0 to 1 across the face's domain, and are scaled to the
        // surface's own range further down.
        c.x = std::clamp(c.x, 0.0, 1.0);
        c.y = std::clamp(c.y, 0.0, 1.0);
        for (uint32_t i = 0; i < n; ++i)
        {
            const BasePoint2D<double>& a = uvs[poly[i]];
            const BasePoint2D<double>& b = uvs[poly[(i + 1) % n]];
            // Each fan triangle must keep the polygon's sense, seen from the centroid; the corners
            // are swapped for a reversed face, whose polygons run clockwise.
            if ((reversed ? GetTriangleArea(c, b, a) : GetTriangleArea(c, a, b)) < -c_AreaLimit)
            {
                return false;
            }
        }
        if (!centroid)
        {
            // Round means that the 3D corners all lie as far from their average as the first one
            // does, within the brep's tolerance.
            const double r0 = points[poly[0]].DistanceTo(c3);
            for (uint32_t i = 1; i < n; ++i)
            {
                if (std::abs(points[poly[i]].DistanceTo(c3) - r0) > tolerance)
                {
                    return false;
                }
            }
        }
        if (!faceDomain)
        {
            GetFaceDomain(face, faceDomain.emplace());
        }
        const IwExtent2d& domain = *faceDomain;
        // With a u domain from 2 to 6, a centroid at 0.25 lands at 3. The clamp stops rounding
        // from carrying the point past the domain's end.
        const IwPoint2d uv{std::clamp(domain.u.min + c.x * (domain.u.max - domain.u.min), domain.u.min, domain.u.max),
                           std::clamp(domain.v.min + c.y * (domain.v.max - domain.v.min), domain.v.min, domain.v.max)};
        IwPoint3d point;
        IwVector3d normal;
        // Comes before anything is appended, so a failed evaluation leaves the arrays unchanged
        // and the polygon can still be triangulated.
        if (surface->EvaluatePoint(uv, point) != IW_SUCCESS || surface->EvaluateNormal(uv, normal) != IW_SUCCESS)
        {
            return false;
        }
        // Taken before the push, when the size equals the new vertex's index. Points, parameters
        // and normals must grow together, or their indices no longer match.
        const uint32_t centre = uint32_t(points.size());
        points.push_back({point.x, point.y, point.z});
        uvs.push_back(c);
        normals.push_back(reversed ? BasePoint3D<double>{-normal.x, -normal.y, -normal.z}
                                   : BasePoint3D<double>{normal.x, normal.y, normal.z});
        for (uint32_t i = 0; i < n; ++i)
        {
            addPolygon({poly[i], poly[(i + 1) % n], centre}, polygon.styleIndex);
        }
        return true;
    };

    std::vector<BasePoint3D<double>> polygonPoints;
    for (uint32_t k = 0; k < mesh.polygonCount; ++k)
    {
        const MeshFace& polygon = mesh.polygons[k];
        const uint32_t n = polygon.vertexCount;
        // Points into the mesh's own indices, not the list being built, so it stays valid while
        // that list grows.
        const uint32_t* poly = mesh.indices.get() + polygon.firstIndex;
        if (n < 3)
        {
            continue;
        }
        if (n == 3 || (quads && IsUVTrapezoidQuad(polygon, poly, uvs.data())))
        {
            keepPolygon(polygon, poly);
            continue;
        }
        if (keepPlanar)
        {
            polygonPoints.clear();
            for (uint32_t i = 0; i < n; ++i)
            {
                polygonPoints.push_back(points[poly[i]]);
            }
            if (IsPolygonPlanar(polygonPoints, 1e-6))
            {
                keepPolygon(polygon, poly);
                continue;
            }
        }
        if (quads && LadderQuads(poly, n, uvs.data(), ladder))
        {
            for (size_t q = 0; q < ladder.size(); q += 4)
            {
                addPolygon({ladder[q], ladder[q + 1], ladder[q + 2], ladder[q + 3]}, polygon.styleIndex);
            }
            continue;
        }
        // Quads are left to the plain split, so they never gain a vertex.
        if (n >= 5 && tryFan(polygon, poly))
        {
            continue;
        }
        // TriangulateFace appends, so the previous polygon's triangles have to go first.
        local.clear();
        TriangulateFace(polygon, poly, uvs.data(), points.data(), reversed, local);
        for (const LTriFace& t : local)
        {
            addPolygon({t.v[0], t.v[1], t.v[2]}, polygon.styleIndex);
        }
    }
    // Planar is false because every polygon collected here stands alone; none is a hole of the one
    // before it.
    RebuildPolygonMesh(mesh, faces, indices, points, uvs, normals, reversed, false, vars.meshTriangles);
}

// Expects the index lists of the faces to lie one after another in face order. The vectors passed
// in are changed: faces are renumbered, and unused vertices may be removed.
void RebuildPolygonMesh(Mesh& mesh, std::vector<MeshFace>& faces, std::vector<uint32_t>& indices,
                        std::vector<BasePoint3D<double>>& points, std::vector<BasePoint2D<double>>& uvs,
                        std::vector<BasePoint3D<double>>& normals, bool reversed, bool planar,
                        std::vector<LTriFace>& triangles, bool triangulate)
{
    uint32_t first = 0;
    // Vertex counts 4, 3, 5 give first indices 0, 4, 7.
    for (MeshFace& f : faces)
    {
        f.firstIndex = first;
        first += f.vertexCount;
    }
    // Has to precede the triangulation, whose triangles would otherwise keep the old vertex
    // numbers.
    PurgeUnusedVertices(faces, indices, points, uvs, normals);
    triangles.clear();
    if (triangulate)
    {
        TriangulateFaces(faces.size(), faces.data(), indices.data(), uvs.data(), points.data(), reversed, planar,
                         triangles);
    }
    ReplaceMesh(mesh, faces, indices, triangles, points, normals, uvs);
}

void ReplaceMesh(Mesh& mesh, const std::vector<MeshFace>& faces, const std::vector<uint32_t>& indices,
                 const std::vector<LTriFace>& triangles, const std::vector<BasePoint3D<double>>& points,
                 const std::vector<BasePoint3D<double>>& normals, const std::vector<BasePoint2D<double>>& uvs)
{
    auto data = [](const auto& v) { return v.empty() ? nullptr : v.data(); };
    // Built in full before the old contents are cleared, so the mesh is still whole should the
    // construction throw.
    Mesh result(uint32_t(faces.size()), data(faces), uint32_t(indices.size()), data(indices),
                uint32_t(triangles.size()), data(triangles), uint32_t(points.size()), data(points), data(normals),
                data(uvs));
    mesh.Clear();
    result.TransferTo(mesh);
}

// Drops vertices no face refers to and closes the gaps, keeping the order of the rest. Faces must
// not share index ranges, since an entry visited twice would be remapped twice.
void PurgeUnusedVertices(std::vector<MeshFace>& faces, std::vector<uint32_t>& indices,
                         std::vector<BasePoint3D<double>>& points, std::vector<BasePoint2D<double>>& uvs,
                         std::vector<BasePoint3D<double>>& normals)
{
    // The three arrays are compacted by one set of indices, so they must be equally long. With no
    // faces nothing is removed, though every vertex is unused.
    if (faces.empty() || points.size() != uvs.size() || points.size() != normals.size())
    {
        return;
    }
    TessVars& vars = GetTessVars();
    std::vector<uint8_t>& used = vars.meshFlags;
    used.assign(points.size(), 0);
    for (const MeshFace& f : faces)
    {
        for (uint32_t i = 0; i < f.vertexCount; ++i)
        {
            used[indices[f.firstIndex + i]] = 1;
        }
    }
    if (std::find(used.begin(), used.end(), 0) == used.end())
    {
        return;
    }
    std::vector<uint32_t>& remap = vars.meshRemap;
    // The filler is never read back: the last loop looks up only indices that the first one marked
    // as used.
    remap.assign(points.size(), ~uint32_t(0));
    uint32_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (used[i] == 0)
        {
            continue;
        }
        // Moving in place works because kept never exceeds i, so no vertex is overwritten before
        // it has been read. Flags 1 0 1 1 map 0 to 0, 2 to 1 and 3 to 2.
        remap[i] = kept;
        points[kept] = points[i];
        uvs[kept] = uvs[i];
        normals[kept] = normals[i];
        ++kept;
    }
    points.resize(kept);
    uvs.resize(kept);
    normals.resize(kept);
    for (const MeshFace& f : faces)
    {
        for (uint32_t i = 0; i < f.vertexCount; ++i)
        {
            uint32_t& index = indices[f.firstIndex + i];
            index = remap[index];
        }
    }
}
