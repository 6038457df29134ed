/*
 * Measures polylines, finds the winding of 2D polygons, orders scattered points and snaps
 * degenerate grid borders to single points. SortUnorderedPointsIntoPolyline works on indices and
 * leaves the points alone, whereas CollapseSingularPoints rewrites its grid in place through
 * CollapseBorder. Nothing is kept between calls.
 */
#include "runtime/PolylineAlgorithms.h"

#include <algorithm>
#include <deque>

double GetPolylineLength(const BasePoint3D<double>* points, uint64_t count)
{
    double length = 0;
    for (uint64_t i = 1; i < count; ++i)
    {
        length += (points[i] - points[i - 1]).Length();
    }
    return length;
}

double GetPolylineLength(const std::vector<BasePoint3D<double>>& points)
{
    return GetPolylineLength(points.data(), points.size());
}

double GetPolylineLength(const Buffer<BasePoint3D<double>>& points)
{
    return GetPolylineLength(points.data(), points.size());
}

bool GetPolygonWindingDirection(const BasePoint2D<double>* points, uint64_t count)
{
    if (count < 3)
    {
        return false;
    }
    // The shoelace sum is twice the signed area: (0,0), (1,0), (0,1) gives 0 + 1 + 0 = 1, and the
    // reverse order gives -1.
    double sum = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        const BasePoint2D<double>& p = points[i];
        const BasePoint2D<double>& q = points[(i + 1) % count];
        sum += p.x * q.y - p.y * q.x;
    }
    return !(sum < 0);
}

void SortUnorderedPointsIntoPolyline(const std::vector<BasePoint3D<double>>& points,
                                     std::vector<size_t>& indices)
{
    using Chain = std::deque<size_t>;
    // Every chain starts as one point and each pass merges two, so n points take n - 1 passes.
    // Points at x = 0, 5, 1 first join indices 0 and 2 (squared distance 1), then append 1, giving
    // 0, 2, 1.
    std::vector<Chain> chains;
    chains.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        chains.push_back({i});
    }
    if (chains.empty())
    {
        return;
    }

    // How the best pair's ends meet: A's last to B's first, A's first to B's last,
    // both firsts, both lasts.
    enum Join
    {
        // The order must match the distances array below, whose index is cast to Join.
        c_AThenB,
        c_BThenA,
        c_AReversedThenB,
        c_AThenBReversed
    };
    while (chains.size() > 1)
    {
        size_t bestA = 0;
        size_t bestB = 1;
        Join bestJoin = c_AThenB;
        double best = 0;
        bool haveBest = false;
        for (size_t a = 0; a < chains.size(); ++a)
        {
            const BasePoint3D<double>& aFirst = points[chains[a].front()];
            const BasePoint3D<double>& aLast = points[chains[a].back()];
            for (size_t b = a + 1; b < chains.size(); ++b)
            {
                const BasePoint3D<double>& bFirst = points[chains[b].front()];
                const BasePoint3D<double>& bLast = points[chains[b].back()];
                const double distances[4] = {(bFirst - aLast).LengthSq(), (bLast - aFirst).LengthSq(),
                                             (bFirst - aFirst).LengthSq(), (bLast - aLast).LengthSq()};
                for (int j = 0; j < 4; ++j)
                {
                    // haveBest accepts the first distance whatever its value, so every pass has a
                    // pair to join; the strict comparison leaves ties with the earliest pair and
                    // join.
                    if (!haveBest || distances[j] < best)
                    {
                        best = distances[j];
                        bestA = a;
                        bestB = b;
                        bestJoin = Join(j);
                        haveBest = true;
                    }
                }
            }
        }

        Chain& a = chains[bestA];
        Chain& b = chains[bestB];
        switch (bestJoin)
        {
        case c_AThenB:
            a.insert(a.end(), b.begin(), b.end());
            break;
        case c_BThenA:
            a.insert(a.begin(), b.begin(), b.end());
            break;
        case c_AReversedThenB:
            // Chains that meet at their first points, [0, 1] and [2, 3], become [1, 0, 2, 3].
            std::reverse(a.begin(), a.end());
            a.insert(a.end(), b.begin(), b.end());
            break;
        case c_AThenBReversed:
            a.insert(a.end(), b.rbegin(), b.rend());
            break;
        }
        // Erasing invalidates the references a and b, so the merge must be finished by now.
        chains.erase(chains.begin() + std::ptrdiff_t(bestB));
    }
    indices.insert(indices.end(), chains.front().begin(), chains.front().end());
}

namespace
{

// Collapses one border, count points stride apart from first, onto its first point
// when every point lies within tol of it.
bool CollapseBorder(BasePoint3D<double>* first, uint64_t count, uint64_t stride, double tol)
{
    const BasePoint3D<double> reference = *first;
    // All points are checked before the first write, so a border that fails stays untouched.
    for (uint64_t i = 0; i < count; ++i)
    {
        if ((first[i * stride] - reference).Length() > tol)
        {
            return false;
        }
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        first[i * stride] = reference;
    }
    return true;
}

} // namespace

bool CollapseSingularPoints(BasePoint3D<double>* points, uint64_t rowLength, uint64_t rowCount, double tol)
{
    if (rowLength == 0 || rowCount == 0)
    {
        return true;
    }
    bool collapsed = CollapseBorder(points, rowLength, 1, tol);
    // The call stands left of || so that it runs even after an earlier border collapsed.
    collapsed = CollapseBorder(points + (rowCount - 1) * rowLength, rowLength, 1, tol) || collapsed;
    // Columns step by rowLength: with 2 rows of 3 points, the last column is points 2 and 5.
    // Corners belong to two borders, so these tests see what a row collapse wrote.
    collapsed = CollapseBorder(points, rowCount, rowLength, tol) || collapsed;
    collapsed = CollapseBorder(points + rowLength - 1, rowCount, rowLength, tol) || collapsed;
    return collapsed;
}
