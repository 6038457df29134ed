/*
 * Evaluates and refines B-spline surfaces stored as one block of memory, reading it through
 * NurbsRecordView, which only points into the block. Evaluation finds the knot span of each
 * parameter, computes the basis functions there, sums the weighted control points in homogeneous
 * form and divides by the weight at the end. Refinement works from a parameter list: SnapToKnots
 * makes parameters equal to nearby knots, GatherNewKnots lists the copies to add,
 * SetUpInsertKnotsTargetSurface sizes a second record and InsertKnots fills it curve by curve.
 * FindKnotSpan then locates a cell between two of the knots. Knots are compared exactly in these
 * steps, so snapping has to come before them.
 */
#include "tessellation/NurbsRecord.h"

#include "kernel/GwSurfaceRecords.h"
#include "platform/kernel/IwGwSurfaceRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
// An absolute distance in parameter units, not scaled to the length of the knot range.
constexpr double c_SnapDistance = 1e-6;

// The span index k with knots[k] ≤ t < knots[k + 1] inside [degree, count − 1];
// the last span at the end of the range.
uint64_t FindSpan(uint64_t count, uint64_t degree, double t, const double* knots)
{
    // Both ends are answered before the search, so parameters outside the range use the first or
    // last span. With degree 2, four points and knots 0 0 0 0.5 1 1 1, t = 1 gives span 3.
    if (t >= knots[count])
    {
        return count - 1;
    }
    if (t <= knots[degree])
    {
        return degree;
    }
    uint64_t low = degree, high = count;
    uint64_t middle = (low + high) / 2;
    // The loop keeps knots[low] ≤ t < knots[high], so it ends on a span of non-zero length, and a
    // repeated inner knot yields its last copy. With the knots above, t = 0.25 tries 3, lowers
    // high to 3 and ends at 2, while t = 0.5 stops at 3.
    while (t < knots[middle] || t >= knots[middle + 1])
    {
        if (t < knots[middle])
        {
            high = middle;
        }
        else
        {
            low = middle;
        }
        middle = (low + high) / 2;
    }
    return middle;
}

// The degree + 1 non-zero basis functions at t and their first derivatives.
void BasisWithDerivatives(uint64_t span, double t, uint64_t degree, const double* knots, double* values,
                          double* derivatives)
{
    // These arrays are of fixed size, so degree must not exceed c_MaxNurbsDegree.
    double left[c_MaxNurbsDegree + 1], right[c_MaxNurbsDegree + 1];
    // ndu[j][r]: basis values of degree j (upper part) and knot differences (lower part).
    double ndu[c_MaxNurbsDegree + 1][c_MaxNurbsDegree + 1];
    ndu[0][0] = 1;
    for (uint64_t j = 1; j <= degree; ++j)
    {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0;
        for (uint64_t r = 0; r < j; ++r)
        {
            ndu[j][r] = right[r + 1] + left[j - r];
            // Repeated knots can make the difference zero; such a term counts as 0 instead of
            // dividing by zero.
            const double temp = ndu[j][r] == 0 ? 0 : ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (uint64_t r = 0; r <= degree; ++r)
    {
        values[r] = ndu[r][degree];
        // Leaving here for degree 0 also keeps the unsigned degree - 1 below from wrapping around.
        if (degree == 0)
        {
            derivatives[r] = 0;
            continue;
        }
        // The derivative is degree times the difference of two neighbouring functions of one
        // degree less, each over its knot difference. For degree 1 on the span from 0 to 1 at t =
        // 0.25 the values are 0.75 and 0.25 and the derivatives -1 and 1.
        double d = 0;
        if (r >= 1)
        {
            const double den = ndu[degree][r - 1];
            d += den == 0 ? 0 : ndu[r - 1][degree - 1] / den;
        }
        if (r <= degree - 1)
        {
            const double den = ndu[degree][r];
            d -= den == 0 ? 0 : ndu[r][degree - 1] / den;
        }
        derivatives[r] = d * double(degree);
    }
}

// Refines one curve of the net (count points `stride` apart) by the ascending
// knots X; Ubar and the output points have count + |X| entries.
void RefineCurve(uint64_t count, uint64_t degree, const double* knots, const BasePoint4D<double>* points,
                 uint64_t stride, const std::vector<double>& x, double* newKnots, BasePoint4D<double>* out,
                 uint64_t outStride)
{
    // x must not be empty, or x.size() - 1 wraps around. The output must not overlap the input,
    // which is still read while the output is written. Example: degree 1, knots 0 0 1 1 and x =
    // 0.5 give knots 0 0 0.5 1 1 and the points P0, 0.5 P0 + 0.5 P1, P1.
    const uint64_t n = count - 1;
    const uint64_t p = degree;
    const uint64_t m = n + p + 1;
    const uint64_t r = x.size() - 1;
    auto P = [&](uint64_t i) -> const BasePoint4D<double>& { return points[i * stride]; };
    auto Q = [&](uint64_t i) -> BasePoint4D<double>& { return out[i * outStride]; };
    // Only spans a to b - 1 receive knots, so the points and knots outside their influence are
    // copied, those behind them moved up by the r + 1 new entries. FindSpan returns at least p, so
    // a - p cannot wrap.
    const uint64_t a = FindSpan(count, p, x.front(), knots);
    const uint64_t b = FindSpan(count, p, x.back(), knots) + 1;
    for (uint64_t j = 0; j <= a - p; ++j)
    {
        Q(j) = P(j);
    }
    for (uint64_t j = b - 1; j <= n; ++j)
    {
        Q(j + r + 1) = P(j);
    }
    for (uint64_t j = 0; j <= a; ++j)
    {
        newKnots[j] = knots[j];
    }
    for (uint64_t j = b + p; j <= m; ++j)
    {
        newKnots[j + r + 1] = knots[j];
    }
    uint64_t i = b + p - 1;
    uint64_t k = b + p + r;
    // The gap is filled from the back, largest new knot first; i walks down the old knots and k
    // down the new ones. The test before the decrement lets the unsigned counter reach 0 and stop.
    for (uint64_t jj = r + 1; jj-- > 0;)
    {
        // Old knots at or above the new one move up first, with their points. Knots up to index a
        // are already in place, hence the bound on i.
        while (x[jj] <= knots[i] && i > a)
        {
            Q(k - p - 1) = P(i - p - 1);
            newKnots[k] = knots[i];
            --k;
            --i;
        }
        // Opens a slot for the additional point; the loop below then blends the p points the new
        // knot affects.
        Q(k - p - 1) = Q(k - p);
        for (uint64_t l = 1; l <= p; ++l)
        {
            const uint64_t ind = k - p + l;
            double alpha = newKnots[k + l] - x[jj];
            // The new knot coincides with one already placed, so the point is taken over whole.
            // This also avoids 0 / 0 when the knot difference below is zero too.
            if (std::abs(alpha) == 0)
            {
                Q(ind - 1) = Q(ind);
            }
            else
            {
                alpha /= newKnots[k + l] - knots[i - p + l];
                const BasePoint4D<double>& q0 = Q(ind - 1);
                const BasePoint4D<double>& q1 = Q(ind);
                // q0 refers to the element being assigned; the braces build the whole new point
                // before it is stored. Blending w along with x, y and z keeps rational surfaces
                // exact.
                Q(ind - 1) = {alpha * q0.x + (1 - alpha) * q1.x, alpha * q0.y + (1 - alpha) * q1.y,
                              alpha * q0.z + (1 - alpha) * q1.z, alpha * q0.w + (1 - alpha) * q1.w};
            }
        }
        newKnots[k] = x[jj];
        --k;
    }
}
} // namespace

// The record stores last indices, hence the + 1 for counts. The pointers are computed from members
// initialized before them, so the declaration order in the struct (counts, knotsU, knotsV, points)
// must be kept. The view owns nothing and is usable only while the record's memory stays in place.
NurbsRecordView::NurbsRecordView(IwGwSurfaceHeader* record)
    : countU(uint64_t(record->lastU + 1)), countV(uint64_t(record->lastV + 1)),
      degreeU(uint64_t(record->degreeU)), degreeV(uint64_t(record->degreeV)),
      knotCountU(uint64_t(record->lastKnotU + 1)), knotCountV(uint64_t(record->lastKnotV + 1)),
      knotsU(GwSurfaceKnotsU(record)), knotsV(knotsU + knotCountU),
      points(reinterpret_cast<BasePoint4D<double>*>(knotsV + knotCountV))
{
    // The arrays follow each other in the record (v knots after u knots, then
    // the points): one lookup instead of three calls into the kernel.
}

// The comparison with 1 is exact, so a surface whose weights are all 2 also counts as rational.
bool NurbsRecordView::IsRational() const
{
    for (uint64_t i = 0; i < countU * countV; ++i)
    {
        if (points[i].w != 1)
        {
            return true;
        }
    }
    return false;
}

// Frees heap records only; the bytes of a pooled record stay with the pool. Clearing both fields
// makes a second call harmless.
void NurbsRecord::Release()
{
    if (onHeap)
    {
        std::free(header);
    }
    header = nullptr;
    onHeap = false;
}

namespace
{
// size bytes from the pool when they fit a pooled record, else from the heap.
NurbsRecord AllocateRecord(MemoryPool<uint8_t>& pool, uint64_t size)
{
    NurbsRecord record;
    // A record of exactly c_PooledRecordBytes still goes to the pool. Either way the bytes are
    // uninitialized and the caller has to fill them.
    if (size <= c_PooledRecordBytes)
    {
        record.header = reinterpret_cast<IwGwSurfaceHeader*>(pool.Allocate(size));
        return record;
    }
    record.header = static_cast<IwGwSurfaceHeader*>(std::malloc(size));
    if (record.header == nullptr)
    {
        throw std::bad_alloc();
    }
    record.onHeap = true;
    return record;
}
} // namespace

NurbsRecord CopyNURBSSurface(MemoryPool<uint8_t>& pool, IwGwSurfaceHeader* source)
{
    NurbsRecord record = AllocateRecord(pool, GetGwSurfaceDataSize(source));
    CopyGwSurfaceMemoryBlock(source, record.header);
    return record;
}

NurbsRecord CreateNURBSSurface(MemoryPool<uint8_t>& pool, uint64_t degreeU, uint64_t degreeV,
                               uint64_t numKnotsU, const double* knotsU, uint64_t numKnotsV,
                               const double* knotsV, const BasePoint4D<double>* controlPoints)
{
    // A knot vector has count + degree + 1 entries: 7 knots of degree 2 belong to 4 control
    // points. Each direction needs more than degree + 1 knots, or the unsigned subtraction wraps.
    const uint64_t countU = numKnotsU - degreeU - 1;
    const uint64_t countV = numKnotsV - degreeV - 1;
    const uint64_t size = GetGwSurfaceDataSize(long(countU), long(countV), long(numKnotsU), long(numKnotsV));
    NurbsRecord record = AllocateRecord(pool, size);
    void* block = record.header;
    InitGwSurfaceMemoryBlock(block, long(countU), long(countV), long(degreeU), long(degreeV), long(numKnotsU),
                             long(numKnotsV));
    // The view reads its counts from the header, so it can be made only after the block has been
    // initialized.
    NurbsRecordView view(record.header);
    std::copy_n(knotsU, numKnotsU, view.knotsU);
    std::copy_n(knotsV, numKnotsV, view.knotsV);
    std::copy_n(controlPoints, countU * countV, view.points);
    return record;
}

void ReparametrizeToUnitSquare(IwGwSurfaceHeader* record)
{
    NurbsRecordView view(record);
    for (auto [knots, count] :
         {std::pair{view.knotsU, view.knotCountU}, std::pair{view.knotsV, view.knotCountV}})
    {
        // Both ends are taken by value because the loop overwrites them. They must differ, or the
        // scale divides by zero. Knots 2 2 3 4 4 become 0 0 0.5 1 1; the control points and the
        // shape stay as they are, but parameter derivatives grow by the factor end - start.
        const double start = knots[0];
        const double end = knots[count - 1];
        const double scale = 1 / (end - start);
        // Every copy of the end knot becomes exactly 1: a rounded 1 − ε before
        // a final 1 would leave the knots out of order.
        for (uint64_t i = 0; i < count; ++i)
        {
            knots[i] = knots[i] == end ? 1 : std::min((knots[i] - start) * scale, 1.0);
        }
    }
}

uint64_t EvaluateBasis(const double* knots, uint64_t count, uint64_t degree, double t, double* values)
{
    // The derivatives are computed along with the values and dropped here; values needs room for
    // degree + 1 entries.
    double derivatives[c_MaxNurbsDegree + 1];
    const uint64_t span = FindSpan(count, degree, t, knots);
    BasisWithDerivatives(span, t, degree, knots, values, derivatives);
    return span - degree;
}

void EvaluateNurbsBasis(IwGwSurfaceHeader* record, int direction, double t, NurbsBasis& basis)
{
    const NurbsRecordView view(record);
    // Any direction other than 0 is taken as v. InsertKnots numbers its directions 1 and 2
    // instead, so the two must not be mixed.
    const bool alongU = direction == 0;
    const uint64_t count = alongU ? view.countU : view.countV;
    const uint64_t degree = alongU ? view.degreeU : view.degreeV;
    const double* knots = alongU ? view.knotsU : view.knotsV;
    basis.span = FindSpan(count, degree, t, knots);
    BasisWithDerivatives(basis.span, t, degree, knots, basis.values, basis.derivatives);
}

void EvaluateNurbsRecord(IwGwSurfaceHeader* record, double u, double v, BasePoint3D<double>& point,
                         BasePoint3D<double>& pu, BasePoint3D<double>& pv)
{
    // Both bases are found anew on each call; for many points on one iso-line, keep the fixed
    // direction's basis and call the overload below.
    NurbsBasis basisU, basisV;
    EvaluateNurbsBasis(record, 0, u, basisU);
    EvaluateNurbsBasis(record, 1, v, basisV);
    EvaluateNurbsRecord(record, basisU, basisV, point, pu, pv);
}

void EvaluateNurbsRecord(IwGwSurfaceHeader* record, const NurbsBasis& u, const NurbsBasis& v,
                         BasePoint3D<double>& point, BasePoint3D<double>& pu, BasePoint3D<double>& pv)
{
    // Both bases must come from a record with the same degrees and knots, since their spans choose
    // the control points here. Only (degreeU + 1) × (degreeV + 1) points have an influence.
    const NurbsRecordView view(record);
    const uint64_t spanU = u.span, spanV = v.span;
    const double *nu = u.values, *du = u.derivatives, *nv = v.values, *dv = v.derivatives;
    BasePoint4D<double> s{}, su{}, sv{};
    for (uint64_t l = 0; l <= view.degreeV; ++l)
    {
        for (uint64_t k = 0; k <= view.degreeU; ++k)
        {
            const BasePoint4D<double>& p = view.At(spanU - view.degreeU + k, spanV - view.degreeV + l);
            const double b = nu[k] * nv[l];
            const double bu = du[k] * nv[l];
            const double bv = nu[k] * dv[l];
            s = {s.x + b * p.x, s.y + b * p.y, s.z + b * p.z, s.w + b * p.w};
            su = {su.x + bu * p.x, su.y + bu * p.y, su.z + bu * p.z, su.w + bu * p.w};
            sv = {sv.x + bv * p.x, sv.y + bv * p.y, sv.z + bv * p.z, sv.w + bv * p.w};
        }
    }
    // The quotient rule needs the finished point: the derivative is (A' - S · w') / w. With A = 4,
    // w = 2, A' = 3 and w' = 1, the point is 2 and the derivative (3 - 2 · 1) / 2 = 0.5. The
    // summed weight must not be zero.
    point = s.Dehomogenize();
    pu = (BasePoint3D<double>{su.x, su.y, su.z} - point * su.w) / s.w;
    pv = (BasePoint3D<double>{sv.x, sv.y, sv.z} - point * sv.w) / s.w;
}

bool EvaluateNurbsRecord(IwGwSurfaceHeader* record, double u, double v, BasePoint3D<double>& point,
                         BasePoint3D<double>* normal)
{
    BasePoint3D<double> pu, pv;
    EvaluateNurbsRecord(record, u, v, point, pu, pv);
    if (normal == nullptr)
    {
        return true;
    }
    *normal = pu.Cross(pv);
    // The cross product vanishes where the derivatives are parallel or one is zero, as where an
    // edge collapses to a point. The point is valid even then, but normal holds the raw cross
    // product, not a unit vector.
    if (normal->LengthSq() < c_ZeroLengthSq)
    {
        return false;
    }
    normal->Normalize();
    return true;
}

bool FindKnotSpan(const double* knots, uint64_t numKnots, double a, double b, uint64_t degree,
                  uint64_t& first, uint64_t& searchStart)
{
    // The search never goes back, so successive calls need ascending intervals. With knots 0 0 0
    // 0.5 1 1 1 and degree 2, the interval 0 to 0.5 gives first = 2 and searchStart = 3; then 0.5
    // to 1 gives first = 3 and searchStart = 4.
    if (a == b || searchStart + 1 >= numKnots || knots[searchStart] > a)
    {
        return false;
    }
    uint64_t i = searchStart;
    while (knots[i] < a)
    {
        if (i + 2 >= numKnots)
        {
            return false;
        }
        ++i;
    }
    if (knots[i] != a)
    {
        return false;
    }
    // Moves to the last copy of a, the index FindSpan would give for a parameter just above it.
    while (i + 1 < numKnots && knots[i + 1] == a)
    {
        ++i;
    }
    first = i;
    // A span below degree lacks the degree + 1 control points it needs. first has already been
    // written on this and the later failures, but searchStart has not.
    if (first < degree)
    {
        return false;
    }
    i = first + 1;
    // Knots strictly between a and b are passed over, so the interval may cover several knot
    // spans.
    while (i < numKnots && knots[i] < b)
    {
        if (i + 2 >= numKnots)
        {
            return false;
        }
        ++i;
    }
    if (i >= numKnots || knots[i] != b)
    {
        return false;
    }
    searchStart = i;
    return true;
}

void SnapToKnots(std::vector<double>& params, const double* knots, uint64_t numKnots)
{
    uint64_t k = 0;
    for (double& t : params)
    {
        // k carries over from one parameter to the next, which is why they have to ascend. It
        // stops at the last but one knot, so there is a knot above it.
        while (k + 2 < numKnots && knots[k + 1] <= t)
        {
            ++k;
        }
        const double below = knots[k];
        const double above = knots[std::min(k + 1, numKnots - 1)];
        const double toBelow = std::abs(t - below);
        const double toAbove = std::abs(above - t);
        // With knots 0 0 0.5 1 1, the parameter 0.4999995 lies 5e-7 below 0.5 and becomes exactly
        // 0.5. Two close parameters can land on the same knot; FindKnotSpan reports no span
        // between them.
        if (std::min(toBelow, toAbove) <= c_SnapDistance)
        {
            t = toAbove <= toBelow ? above : below;
        }
    }
}

void GatherNewKnots(const std::vector<double>& params, const double* knots, uint64_t numKnots,
                    uint64_t degree, std::vector<double>& out)
{
    out.clear();
    // Written as p + 1 < size so that an empty list does not wrap around.
    for (uint64_t p = 1; p + 1 < params.size(); ++p)
    {
        const double t = params[p];
        // Counts exact matches only. For degree 3 and a parameter present once, two copies are
        // added; one already present three times adds none. If nothing is missing anywhere, out
        // stays empty, and InsertKnots returns false for it.
        const uint64_t multiplicity = uint64_t(std::count(knots, knots + numKnots, t));
        for (uint64_t r = multiplicity; r < degree; ++r)
        {
            out.push_back(t);
        }
    }
}

IwGwSurfaceHeader* SetUpInsertKnotsTargetSurface(IwGwSurfaceHeader* source, uint64_t extraU, uint64_t extraV,
                                                 std::vector<uint8_t>& storage)
{
    const NurbsRecordView view(source);
    const long countU = long(view.countU + extraU), countV = long(view.countV + extraV);
    const long knotsU = long(view.knotCountU + extraU), knotsV = long(view.knotCountV + extraV);
    const uint64_t size = GetGwSurfaceDataSize(countU, countV, knotsU, knotsV);
    // Storage never shrinks, so it can serve many calls: 800 bytes needed give 2000, 3000 give
    // 4500. Growing it invalidates records returned earlier, and the source must not lie in it, as
    // it would be overwritten.
    if (storage.size() < size)
    {
        storage.resize(std::max<uint64_t>(2000, size + size / 2));
    }
    InitGwSurfaceMemoryBlock(storage.data(), countU, countV, long(view.degreeU), long(view.degreeV), knotsU,
                             knotsV);
    return reinterpret_cast<IwGwSurfaceHeader*>(storage.data());
}

bool InsertKnots(IwGwSurfaceHeader* source, const std::vector<double>& newKnots, int direction,
                 IwGwSurfaceHeader* target)
{
    // RefineCurve relies on at least one new knot.
    if (newKnots.empty() || (direction != 1 && direction != 2))
    {
        return false;
    }
    const NurbsRecordView from(source);
    const NurbsRecordView to(target);
    const bool alongU = direction == 1;
    const double* knots = alongU ? from.knotsU : from.knotsV;
    const uint64_t knotCount = alongU ? from.knotCountU : from.knotCountV;
    const uint64_t degree = alongU ? from.degreeU : from.degreeV;
    // The valid range runs from knots[degree] to knots[count]. Only the first and last new knots
    // are tested, which is enough because they ascend. FindSpan would otherwise quietly put an
    // outside knot into an end span.
    if (newKnots.front() < knots[degree] || newKnots.back() > knots[knotCount - degree - 1])
    {
        return false;
    }
    // The other direction's knots are unchanged.
    if (alongU)
    {
        std::copy_n(from.knotsV, from.knotCountV, to.knotsV);
        for (uint64_t j = 0; j < from.countV; ++j)
        {
            // Points of a u curve are adjacent, so the stride is 1. Each pass writes the same
            // refined knots again; only the points differ.
            RefineCurve(from.countU, degree, knots, &from.At(0, j), 1, newKnots, to.knotsU, &to.At(0, j), 1);
        }
    }
    else
    {
        std::copy_n(from.knotsU, from.knotCountU, to.knotsU);
        for (uint64_t i = 0; i < from.countU; ++i)
        {
            // Neighbours along v lie one row of countU points apart, in the source and the target
            // alike.
            RefineCurve(from.countV, degree, knots, &from.At(i, 0), from.countU, newKnots, to.knotsV,
                        &to.At(i, 0), to.countU);
        }
    }
    return true;
}
