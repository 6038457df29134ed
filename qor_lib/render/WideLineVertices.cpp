#include "render/WideLineVertices.h"

#include "views/View.h"

#include <algorithm>
#include <cmath>

namespace
{
using V2 = BasePoint2D<float>;

// Segments shorter than 0.01 px draw nothing.
constexpr float c_DegenerateLengthSq = 1e-4f;
// Corners turning back further than about 172 degrees are never mitred.
constexpr float c_MitreMinCosine = -0.99f;

// The right-hand normal with y up.
V2 Perp(const V2& d)
{
    return {d.y, -d.x};
}

struct Segment
{
    V2 dir;
    float length = 0;
    bool degenerate = true;
};

Segment MakeSegment(const V2& from, const V2& to)
{
    Segment s;
    const V2 d = to - from;
    const float lengthSq = d.LengthSq();
    if (!(lengthSq >= c_DegenerateLengthSq))
        return s;
    s.length = std::sqrt(lengthSq);
    s.dir = d * (1 / s.length);
    s.degenerate = false;
    return s;
}

// The offset of a mitred corner from segment a into segment b, or false when the
// corner is too sharp for a mitre or a segment is shorter than the mitre.
bool MitreOffset(const Segment& a, const Segment& b, float halfWidth, V2& offset)
{
    const float c = a.dir.Dot(b.dir);
    const V2 sum = a.dir + b.dir;
    const float sumSq = sum.LengthSq();
    if (!(c > c_MitreMinCosine) || !(sumSq > c_DegenerateLengthSq))
        return false;
    const V2 u = sum * (1 / std::sqrt(sumSq));
    const float mitre = halfWidth / b.dir.Dot(u);
    if (!(c > 0 || (a.length > mitre && b.length > mitre)))
        return false;
    offset = Perp(u) * mitre;
    return true;
}

// Writes pairs of vertices (one each side of the centre line) and the two
// triangles that join two pairs.
class QuadWriter
{
public:
    QuadWriter(float width, uint32_t color, const LineTextureCoordinates& coords, const View& view,
               LineVertex* vertices, uint16_t* indices, uint16_t baseIndex)
        : halfWidth(coords.Fringe + width / 2), m_Code(LineVertexCode(width, coords)), m_Color(color),
          m_ScaleX(float(view.TwoOverWidth)), m_ScaleY(float(view.TwoOverHeight)), m_Vertices(vertices),
          m_Indices(indices), m_BaseIndex(baseIndex)
    {
    }

    // P + offset across +H, then P − offset across −H; returns the first's number.
    uint32_t Pair(const V2& p, float z, const V2& offset, float alongPlus, float alongMinus)
    {
        const uint32_t first = uint32_t(vertexCount);
        const V2 a = p + offset, b = p - offset;
        m_Vertices[vertexCount++] = {a.x * m_ScaleX, a.y * m_ScaleY, z, m_Color, alongPlus, halfWidth, m_Code};
        m_Vertices[vertexCount++] = {b.x * m_ScaleX, b.y * m_ScaleY, z, m_Color, alongMinus, -halfWidth, m_Code};
        return first;
    }

    void Link(uint32_t from, uint32_t to)
    {
        const uint16_t i = uint16_t(m_BaseIndex + from), j = uint16_t(m_BaseIndex + to);
        m_Indices[indexCount++] = i;
        m_Indices[indexCount++] = uint16_t(i + 1);
        m_Indices[indexCount++] = j;
        m_Indices[indexCount++] = uint16_t(i + 1);
        m_Indices[indexCount++] = uint16_t(j + 1);
        m_Indices[indexCount++] = j;
    }

    const float halfWidth;
    uint64_t vertexCount = 0;
    uint64_t indexCount = 0;

private:
    const float m_Code;
    const uint32_t m_Color;
    const float m_ScaleX, m_ScaleY;
    LineVertex* m_Vertices;
    uint16_t* m_Indices;
    const uint16_t m_BaseIndex;
};

// The solid and the styled polyline share their corners; styled lines carry the
// distance along the line, each vertex shifted by its offset's projection onto
// its own segment, and give every segment pairs of its own.
void BuildPolyline(uint64_t count, const BasePoint3D<double>* points, bool styled, QuadWriter& out)
{
    if (count < 2)
        return;
    const auto xy = [points](uint64_t i) { return V2{float(points[i].x), float(points[i].y)}; };
    const auto z = [points](uint64_t i) { return float(points[i].z); };
    const float h = out.halfWidth;
    // The along values of a pair at distance s with the given offset on a segment.
    const auto along = [styled](float s, const V2& offset, const Segment& on, float sign)
    { return styled ? s + sign * offset.Dot(on.dir) : 0.0f; };

    const bool closed = count >= 4 && points[0] == points[count - 1];
    int64_t open = -1, first = -1;
    bool firstMitred = false;
    V2 firstOffset;
    Segment previous = MakeSegment(xy(0), xy(1));
    float s = 0;
    if (!previous.degenerate)
    {
        firstOffset = Perp(previous.dir) * h;
        if (closed)
        {
            const Segment closing = MakeSegment(xy(count - 2), xy(0));
            firstMitred = !closing.degenerate && MitreOffset(closing, previous, h, firstOffset);
        }
        first = open = out.Pair(xy(0), z(0), firstOffset, along(0, firstOffset, previous, 1),
                                along(0, firstOffset, previous, -1));
        s = previous.length;
    }
    for (uint64_t i = 2; i < count; ++i)
    {
        const V2 u = xy(i - 1);
        const float uz = z(i - 1);
        const Segment next = MakeSegment(u, xy(i));
        if (next.degenerate)
        {
            if (open >= 0)
                out.Link(uint32_t(open), out.Pair(u, uz, Perp(previous.dir) * h, along(s, {}, previous, 1),
                                                  along(s, {}, previous, -1)));
            open = -1;
            continue;
        }
        V2 mitre;
        if (open >= 0 && MitreOffset(previous, next, h, mitre))
        {
            const uint32_t end = out.Pair(u, uz, mitre, along(s, mitre, previous, 1), along(s, mitre, previous, -1));
            out.Link(uint32_t(open), end);
            open = styled ? out.Pair(u, uz, mitre, along(s, mitre, next, 1), along(s, mitre, next, -1)) : end;
        }
        else
        {
            if (open >= 0)
                out.Link(uint32_t(open), out.Pair(u, uz, Perp(previous.dir) * h, along(s, {}, previous, 1),
                                                  along(s, {}, previous, -1)));
            open = out.Pair(u, uz, Perp(next.dir) * h, along(s, {}, next, 1), along(s, {}, next, -1));
        }
        previous = next;
        s += next.length;
    }
    if (open < 0)
        return;
    const uint64_t last = count - 1;
    if (firstMitred && !styled)
        out.Link(uint32_t(open), uint32_t(first));
    else if (firstMitred)
        out.Link(uint32_t(open), out.Pair(xy(last), z(last), firstOffset, along(s, firstOffset, previous, 1),
                                          along(s, firstOffset, previous, -1)));
    else
        out.Link(uint32_t(open), out.Pair(xy(last), z(last), Perp(previous.dir) * h, along(s, {}, previous, 1),
                                          along(s, {}, previous, -1)));
}
void ComputePolylineVertices(bool styled, uint64_t count, const BasePoint3D<double>* points, float width,
                             uint32_t color, const LineTextureCoordinates& coords, const View& view,
                             LineVertex* vertices, uint64_t& vertexCount, uint16_t* indices, uint64_t& indexCount,
                             uint16_t baseIndex)
{
    QuadWriter out(width, color, coords, view, vertices, indices, baseIndex);
    BuildPolyline(count, points, styled, out);
    vertexCount = out.vertexCount;
    indexCount = out.indexCount;
}
} // namespace

float LineVertexCode(float width, const LineTextureCoordinates& coords)
{
    return coords.StyleOffset + std::min(width / 2, 254.0f);
}

void ComputeLineVertices(uint64_t count, const BaseLine3D<float>* lines, float width, uint32_t color,
                         const LineTextureCoordinates& coords, const View& view, LineVertex* vertices,
                         uint16_t* indices, uint16_t baseIndex, uint64_t& vertexCount, uint64_t& indexCount)
{
    QuadWriter out(width, color, coords, view, vertices, indices, baseIndex);
    for (uint64_t i = 0; i < count; ++i)
    {
        const BaseLine3D<float>& line = lines[i];
        const V2 p0{line.start.x, line.start.y}, p1{line.end.x, line.end.y};
        const Segment segment = MakeSegment(p0, p1);
        if (segment.degenerate)
            continue;
        const V2 offset = Perp(segment.dir) * out.halfWidth;
        const uint32_t start = out.Pair(p0, line.start.z, offset, 0, 0);
        out.Link(start, out.Pair(p1, line.end.z, offset, segment.length, segment.length));
    }
    vertexCount = out.vertexCount;
    indexCount = out.indexCount;
}

void ComputeUnclippedSolidPolylineVertices(uint64_t count, const BasePoint3D<double>* points, float width,
                                           uint32_t color, const LineTextureCoordinates& coords,
                                           const View& view, LineVertex* vertices, uint64_t& vertexCount,
                                           uint16_t* indices, uint64_t& indexCount, uint16_t baseIndex)
{
    ComputePolylineVertices(false, count, points, width, color, coords, view, vertices, vertexCount, indices,
                            indexCount, baseIndex);
}

void ComputeUnclippedNonSolidPolylineVertices(uint64_t count, const BasePoint3D<double>* points, float width,
                                              uint32_t color, const LineTextureCoordinates& coords,
                                              const View& view, LineVertex* vertices, uint64_t& vertexCount,
                                              uint16_t* indices, uint64_t& indexCount, uint16_t baseIndex)
{
    ComputePolylineVertices(true, count, points, width, color, coords, view, vertices, vertexCount, indices,
                            indexCount, baseIndex);
}

void ComputeDegenerateLineVertices(const BasePoint3D<double>* points, float width, uint32_t color,
                                   const LineTextureCoordinates& coords, const View& view,
                                   LineVertex* vertices, uint64_t& vertexCount, uint16_t* indices,
                                   uint64_t& indexCount, uint16_t baseIndex)
{
    vertexCount = indexCount = 0;
    const BasePoint3D<double>& a = points[0];
    const BasePoint3D<double>& b = points[1];
    if (view.Perspective || !(std::abs(a.x - b.x) < 0.01 && std::abs(a.y - b.y) < 0.01))
        return;
    const BasePoint3D<double> m = (a + b) * 0.5;
    const BasePoint3D<double> stub[2] = {{m.x - 1, m.y, m.z}, {m.x + 1, m.y, m.z}};
    ComputeUnclippedSolidPolylineVertices(2, stub, width, color, coords, view, vertices, vertexCount, indices,
                                          indexCount, baseIndex);
}
