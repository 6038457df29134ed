/*
 * Copies a B-spline's knots and homogeneous points out of the kernel and raises the interior knots
 * to full multiplicity, which leaves the control points of its Bezier pieces. CountSpans sizes the
 * output first, and DecomposeBSpline then fills it in one pass along the knots. Curves go through
 * scratch kept per thread and per order, whose generation counter tells borrowed spans when their
 * points were reused. Surfaces use local buffers, running the same routine over the rows and then
 * over the columns, so they do not invalidate borrowed curve spans.
 */
#include "kernel/BezierDecomposition.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/MemoryBuffer.h"

#include <QThreadStorage>

#include <algorithm>
#include <memory>

namespace
{
using Point4 = BasePoint4D<double>;

// One order's borrowed spans: a block of records of order points each. The block
// only grows; generation counts the decompositions that reused it, so spans lent
// from an earlier one can tell that they were overwritten.
struct BezierMemoryEntry
{
    // Counted in pieces, not points: the block holds capacity × order points.
    uint64_t capacity = 0;
    std::unique_ptr<Point4[]> block;
    uint64_t generation = 0;
};

// The per-thread decomposition scratch.
struct BezierMemoryArray
{
    BezierMemoryArray() { boundaries.reserve(300); }

    // Indexed by order, hence the extra entry; spans of different orders do not overwrite each
    // other.
    BezierMemoryEntry entries[c_MaxBezierOrder + 1];
    std::vector<double> boundaries;
    // The curve's own data, copied out of the kernel.
    std::vector<double> knots;
    std::vector<Point4> controlPoints;
};

// QThreadStorage deletes a thread's array when the thread ends, so borrowed spans, whose lender
// points into it, must not outlive their thread.
QThreadStorage<BezierMemoryArray*> s_BezMem;

BezierMemoryArray& ThreadBezierMemory()
{
    if (!s_BezMem.hasLocalData())
    {
        s_BezMem.setLocalData(new BezierMemoryArray);
    }
    return *s_BezMem.localData();
}

// Looks at the knots from index degree to count, the curve's domain. Degree 3 with 5 points and
// knots 0 0 0 0 1 2 2 2 2 gives 2; repeated knots add nothing. DecomposeBSpline must produce
// exactly this many pieces, as its output is sized by it.
uint32_t CountSpans(const double* knots, uint32_t count, uint32_t degree)
{
    uint32_t spans = 0;
    for (uint32_t i = degree; i < count; ++i)
    {
        spans += knots[i + 1] > knots[i] ? 1 : 0;
    }
    return spans;
}

// Cuts a clamped B-spline of count points into its Bezier pieces by knot insertion.
// Input point i is in[i × inStride]; point k of piece n is out[n × pieceStride + k ×
// outStride]. ends, when given, receives each piece's end knot.
void DecomposeBSpline(const double* knots, uint32_t count, uint32_t degree, const Point4* in, size_t inStride,
                      Point4* out, size_t pieceStride, size_t outStride, double* ends)
{
    const uint32_t p = degree;
    const uint32_t last = count + p; // index of the last knot
    auto q = [&](uint32_t piece, uint32_t k) -> Point4& { return out[piece * pieceStride + k * outStride]; };
    double alphas[c_MaxBezierOrder];
    // a is the knot index where the current piece starts, b the one where it ends; b moves to the
    // last of a run of equal knots, and the run's length is the multiplicity.
    uint32_t a = p, b = p + 1, piece = 0;
    for (uint32_t i = 0; i <= p; ++i)
    {
        q(0, i) = in[i * inStride];
    }
    while (b < last)
    {
        const uint32_t first = b;
        while (b < last && knots[b + 1] == knots[b])
        {
            ++b;
        }
        const uint32_t mult = b - first + 1;
        // A knot of multiplicity p or more already separates the pieces. Otherwise it is inserted
        // p − mult times. With degree 2 and knots 0 0 0 1 2 2 2, knot 1 has mult 1 and alpha 1 /
        // (2 − 0) = 0.5, so the first piece ends at the midpoint of input points 1 and 2.
        if (mult < p)
        {
            const double numerator = knots[b] - knots[a];
            for (uint32_t j = p; j > mult; --j)
            {
                alphas[j - mult - 1] = numerator / (knots[a + j] - knots[a]);
            }
            const uint32_t r = p - mult;
            for (uint32_t j = 1; j <= r; ++j)
            {
                const uint32_t s = mult + j;
                // Runs downwards because each point is blended with its lower neighbour as it
                // stood before this round.
                for (uint32_t k = p; k >= s; --k)
                {
                    const double alpha = alphas[k - s];
                    const Point4& previous = q(piece, k - 1);
                    Point4& target = q(piece, k);
                    target = {alpha * target.x + (1 - alpha) * previous.x,
                              alpha * target.y + (1 - alpha) * previous.y,
                              alpha * target.z + (1 - alpha) * previous.z,
                              alpha * target.w + (1 - alpha) * previous.w};
                }
                if (b < last)
                {
                    // The last point after each round is also a point of the next piece, filled
                    // from index r − 1 down to 0; the final round writes the point that both
                    // pieces share.
                    q(piece + 1, r - j) = q(piece, p);
                }
            }
        }
        if (ends)
        {
            ends[piece] = knots[b];
        }
        ++piece;
        if (b < last)
        {
            // The rest of the next piece comes straight from the input. In the example above,
            // points 1 and 2 of the second piece are inputs 2 and 3. The min keeps the unsigned
            // start from wrapping when a knot has multiplicity p + 1.
            for (uint32_t i = p - std::min(mult, p); i <= p; ++i)
            {
                q(piece, i) = in[(b - p + i) * inStride];
            }
            a = b;
            ++b;
        }
    }
}
} // namespace

void CreateBeziers(IwBSplineCurve* curve, std::vector<RationalBezier>& pieces, bool copy,
                   std::vector<double>** spanBoundaries)
{
    if (!curve)
    {
        return;
    }
    BezierMemoryArray& memory = ThreadBezierMemory();
    if (spanBoundaries)
    {
        memory.boundaries.clear();
        *spanBoundaries = &memory.boundaries;
    }
    const long degree = curve->GetDegree();
    if (degree < 1 || degree + 1 > long(c_MaxBezierOrder))
    {
        return;
    }
    const uint32_t order = uint32_t(degree) + 1;
    const uint32_t count = uint32_t(curve->GetControlPointCount());
    if (count < order)
    {
        return;
    }
    // These buffers grow and never shrink, so they may be longer than the curve's data; sizes must
    // come from count and order, not from the vectors.
    if (memory.knots.size() < count + order)
    {
        memory.knots.resize(count + order);
    }
    if (memory.controlPoints.size() < count)
    {
        memory.controlPoints.resize(count);
    }
    curve->CopyHomogeneousData(memory.knots.data(), &memory.controlPoints.data()->x);
    const uint32_t spans = CountSpans(memory.knots.data(), count, order - 1);
    if (spans == 0)
    {
        return;
    }

    BezierMemoryEntry& entry = memory.entries[order];
    // Room for twice the need, at least 200 pieces: 30 spans allocate 200, 150 allocate 300.
    // Replacing the block frees the old one, so a span that is no longer current may point to
    // freed memory.
    if (entry.capacity < spans)
    {
        const uint64_t capacity = std::max<uint64_t>(200, 2 * uint64_t(spans));
        entry.block = std::make_unique_for_overwrite<Point4[]>(capacity * order);
        entry.capacity = capacity;
    }
    // Advanced with copy too, because the block is overwritten either way.
    ++entry.generation;
    double* ends = nullptr;
    if (spanBoundaries)
    {
        memory.boundaries.reserve(std::max<size_t>(300, spans + 1));
        memory.boundaries.resize(spans + 1);
        memory.boundaries[0] = memory.knots[order - 1];
        // Taken after the resize, which may move the data. Two spans over knots 0, 1, 2 give the
        // boundaries 0, 1, 2, of which DecomposeBSpline writes the last two.
        ends = memory.boundaries.data() + 1;
    }
    Point4* block = entry.block.get();
    DecomposeBSpline(memory.knots.data(), count, order - 1, memory.controlPoints.data(), 1, block, order, 1,
                     ends);

    const bool rational = curve->IsRational();
    const bool flat = curve->GetDim() == 2;
    pieces.reserve(pieces.size() + spans);
    for (uint32_t n = 0; n < spans; ++n)
    {
        Point4* source = block + size_t(n) * order;
        for (uint32_t k = 0; k < order; ++k)
        {
            // Setting w and z after the cutting is enough, since the cutting blends each
            // coordinate separately and x and y do not depend on them.
            if (!rational)
            {
                source[k].w = 1;
            }
            if (flat)
            {
                source[k].z = 0;
            }
        }
        RationalBezier& piece = pieces.emplace_back(source, order);
        if (copy)
        {
            // The piece still borrows the block here, so Allocate swaps the pointer without
            // freeing it and source stays readable for the copy.
            piece.Allocate(order);
            std::copy(source, source + order, piece.points);
        }
        else
        {
            piece.lender = &entry.generation;
            piece.loan = entry.generation;
        }
    }
}

void CreateBeziers(IwBSplineSurface* surface, std::vector<RationalBezierSurface>& patches)
{
    if (!surface)
    {
        return;
    }
    const long degreeU = surface->GetDegreeU();
    const long degreeV = surface->GetDegreeV();
    if (degreeU < 1 || degreeV < 1 || degreeU >= long(c_MaxBezierOrder) || degreeV >= long(c_MaxBezierOrder))
    {
        return;
    }
    long countU = 0, countV = 0;
    surface->GetControlPointCounts(countU, countV);
    const uint32_t orderU = uint32_t(degreeU) + 1, orderV = uint32_t(degreeV) + 1;
    if (countU < orderU || countV < orderV)
    {
        return;
    }
    const size_t netSize = size_t(countU) * size_t(countV);
    MemoryBuffer<double, 1000> knotsU(countU + orderU), knotsV(countV + orderV);
    MemoryBuffer<Point4, 1000> net(netSize);
    // The net is used with u running fastest: row j starts at j × countU.
    surface->CopyHomogeneousData(knotsU.data, knotsV.data, &net.data->x);
    const uint32_t spansU = CountSpans(knotsU.data, uint32_t(countU), orderU - 1);
    const uint32_t spansV = CountSpans(knotsV.data, uint32_t(countV), orderV - 1);
    if (spansU == 0 || spansV == 0)
    {
        return;
    }

    // Cut every row in u, then every column of the result in v.
    const size_t width = size_t(spansU) * orderU;
    MemoryBuffer<Point4, 1000> rows(width * size_t(countV));
    for (long j = 0; j < countV; ++j)
    {
        // Each row of countU points becomes width points, its pieces side by side. A cubic row of
        // 5 points with 2 spans becomes 8.
        DecomposeBSpline(knotsU.data, uint32_t(countU), orderU - 1, net.data + j * countU, 1,
                         rows.data + j * width, orderU, 1, nullptr);
    }
    MemoryBuffer<Point4, 1000> cut(width * size_t(spansV) * orderV);
    for (size_t column = 0; column < width; ++column)
    {
        // A column's neighbours lie width apart, in the input as in the output. Point l of v span
        // j lands in row j × orderV + l, so pieces are orderV rows apart.
        DecomposeBSpline(knotsV.data, uint32_t(countV), orderV - 1, rows.data + column, width,
                         cut.data + column, orderV * width, width, nullptr);
    }

    patches.reserve(patches.size() + size_t(spansU) * spansV);
    for (uint32_t j = 0; j < spansV; ++j)
    {
        for (uint32_t i = 0; i < spansU; ++i)
        {
            RationalBezierSurface& patch = patches.emplace_back();
            patch.Allocate(orderU, orderV);
            for (uint32_t l = 0; l < orderV; ++l)
            {
                // For a bicubic surface with 2 u spans (width 8), row l = 2 of the patch i = 1, j
                // = 1 starts at (4 + 2) × 8 + 4 = 52.
                const Point4* row = cut.data + (size_t(j) * orderV + l) * width + size_t(i) * orderU;
                std::copy(row, row + orderU, patch.points + size_t(l) * orderU);
            }
        }
    }
}
