// From trim segments to mesh vertices and triangles: regions traced in trimmed
// cells, inside cells found by flood fill through cell corners, vertices
// numbered once across cells and edges, and the cells and regions meshed.

#include "tessellation/TrimBuilder.h"
#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwParallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Kinds of border entries.
enum EdgePointKind : int32_t
{
    // Stands at index 0 of its side's list, at the smaller coordinate. On the left side that is
    // corner 0, on the top side corner 2.
    StartCorner = 0,
    // Stands last in its side's list. The walk steps over it when it comes to it moving up,
    // because the next side begins with the same point.
    EndCorner = 1,
    // A corner of a smaller neighbour lying strictly between the ends of the side. The contour
    // must take it in as a point, or the meshes on the two sides of the border would not share
    // that vertex.
    NeighborCorner = 2,
    // The one kind that has a segment and whose index is written back into it.
    Crossing = 3,
};

// One entry in the list of a cell side, which the region walk steps through like a bead on a
// string. Entries are moved by sorting, insertion and erasure, so segments refer to them by index
// and those indices must be renewed after such a change.
struct EdgePointInfo
{
    int32_t kind;
    // Null for the three corner kinds.
    TrimSegment* segment;
    // True where the loop leaves the cell, false where it comes in. Meaningful for crossings.
    bool isExit;
    // The cell whose corner table holds the vertex; set for NeighborCorner.
    SurfaceNode* neighbor;
    // The coordinate that varies along the side: v on the left and right, u on the bottom and top.
    double position;
    // Cleared when the walk uses the entry. Coming back to a used exit of a segment is how a
    // region is known to be closed.
    bool available;
};

// Indexed by side − 1 (left, right, bottom, top).
constexpr uint32_t c_MinCornerForEdge[4] = {0, 1, 0, 2};
// Corner numbers are two bits: bit 0 set means uMax, bit 1 set means vMax. The right side
// therefore runs from corner 1 to corner 3.
constexpr uint32_t c_MaxCornerForEdge[4] = {2, 3, 1, 3};
// The neighbour's own corner at the larger end of its shared side. A left neighbour touches the
// cell with its uMax side, so its upper corner there is 3.
constexpr uint32_t c_NeighborCornerForEdge[4] = {3, 2, 3, 1};
// The side that follows counter-clockwise: left to bottom, bottom to right, right to top, top to
// left.
constexpr uint32_t c_AdjacentWalkingEdge[4] = {2, 3, 1, 0};
// Neighbour list of side index (left, right, bottom, top).
constexpr int c_ListOfSide[4] = {Side_Left, Side_Right, Side_Bottom, Side_Top};
// The same corner point in the three cells around a corner.
constexpr uint32_t c_CornerInNeighbor[4][3] = {{1, 3, 2}, {3, 2, 0}, {0, 1, 3}, {2, 0, 1}};

// Stable by position. A side's list is short (the cell's crossings and its neighbours' corners there), and an
// insertion sort needs none of the buffer the library's merge sort allocates on every call. Over positions
// that are ordered (no NaN) every stable sort gives the one same order; a list with a NaN, or a long one,
// keeps the library's sort.
void SortByPosition(std::vector<EdgePointInfo>& list)
{
    constexpr size_t c_InsertionLimit = 32;
    bool ordered = list.size() <= c_InsertionLimit;
    for (size_t i = 0; i < list.size() && ordered; ++i)
        ordered = !std::isnan(list[i].position);
    if (!ordered)
    {
        std::stable_sort(list.begin(), list.end(),
                         [](const EdgePointInfo& a, const EdgePointInfo& b) { return a.position < b.position; });
        return;
    }
    for (size_t i = 1; i < list.size(); ++i)
    {
        const EdgePointInfo moved = list[i];
        size_t j = i;
        // The strict comparison stops at an equal position, so tied entries keep the order in
        // which they were pushed, crossings before neighbours' corners.
        for (; j > 0 && moved.position < list[j - 1].position; --j)
            list[j] = list[j - 1];
        list[j] = moved;
    }
}

// Looking at the newest region is enough: a region without an outer contour is made when the cell
// has no other. Such a cell, which has holes but no outer contour, counts as untrimmed here.
bool IsTrimmed(const SurfaceNode* cell) { return cell->trimRegions != nullptr && cell->trimRegions->outer != nullptr; }

// Walking counter-clockwise: up the list on the right and bottom sides, down on the left and top.
bool WalksUp(uint32_t c) { return c == 1 || c == 2; }

// Writes the number into the cell and into the cells that meet it at this corner, so a later test
// for a negative entry in one of them finds the corner numbered. Numbering a corner without this
// call would give one point several vertices.
void SetCornerVertex(SurfaceNode* cell, uint32_t corner, int64_t vertex)
{
    cell->cornerVertex[corner] = vertex;
    for (int k = 0; k < 3; ++k)
    {
        if (SurfaceNode* other = cell->cornerNeighbors[corner][k])
        {
            other->cornerVertex[c_CornerInNeighbor[corner][k]] = vertex;
        }
    }
}

// Spreads one vertex number over the points linked as the same place: the partner in the next
// cell, the twin, the points merged into this one and the point it was merged into.
void RecursiveAssignVertex(TrimPoint* point, uint64_t vertex)
{
    // Links run both ways, so the walk must stop at a point that already has this number. The
    // number is stored before the links are followed for the same reason.
    while (point != nullptr && point->vertex != vertex)
    {
        point->vertex = vertex;
        // The edge's list is written by index, so a point without a list, with index -1, or with
        // an index past the list's end is left out.
        if (point->edgeVertices != nullptr && point->edgeVertexIndex >= 0 &&
            uint64_t(point->edgeVertexIndex) < point->edgeVertices->size())
        {
            (*point->edgeVertices)[uint64_t(point->edgeVertexIndex)] = vertex;
        }
        RecursiveAssignVertex(point->partner, vertex);
        RecursiveAssignVertex(point->twin, vertex);
        // A merged point's next is its link in the chain, no longer its neighbour in a contour.
        for (TrimPoint* r = point->replaced; r != nullptr; r = r->next)
        {
            RecursiveAssignVertex(r, vertex);
        }
        // Going on to the surviving point covers a call that started at a merged one; its other
        // merged points are then reached through its own chain.
        point = point->replacedBy;
    }
}

// The points of a segment moved to the end of a contour.
void TakePoints(TrimSegment* segment, TrimContour* contour)
{
    // An empty segment has already been taken or merged, and the contour stays as it is.
    if (segment->head == nullptr)
    {
        return;
    }
    // The list is joined at its ends without visiting the points. On an empty contour the
    // segment's head becomes the contour's head.
    segment->head->prev = contour->tail;
    (contour->tail != nullptr ? contour->tail->next : contour->head) = segment->head;
    contour->tail = segment->tail;
    // The null head marks the segment as used, which the tracing and hole loops test. It also
    // leaves the points with a single owner.
    segment->head = segment->tail = nullptr;
}
} // namespace

// Counts the edges crossed by a ray from the point towards larger x; an odd count means inside.
// For the unit square and (0.5, 0.5), the right edge at x = 1 counts and the left edge at x = 0
// does not, so the result is true.
bool TrimContour::IsPointInside(const BasePoint2D<double>& uv) const
{
    bool inside = false;
    for (const TrimPoint* p = head; p != nullptr; p = p->next)
    {
        // Supplies the closing edge from the last point to the first, which the list does not
        // store.
        const TrimPoint* q = p->next != nullptr ? p->next : head;
        const BasePoint2D<double>& a = p->uv;
        const BasePoint2D<double>& b = q->uv;
        if (a == b)
        {
            continue;
        }
        // The range is half open, so a corner lying exactly at the ray's height is not counted for
        // both edges when the outline passes through it. Horizontal edges fail both tests, which
        // keeps the division below from having a zero divisor.
        if ((uv.y >= a.y && uv.y < b.y) || (uv.y < a.y && uv.y >= b.y))
        {
            const double u = a.x + (b.x - a.x) * (uv.y - a.y) / (b.y - a.y);
            if (uv.x < u)
            {
                inside = !inside;
            }
        }
    }
    return inside;
}

// For each cell with segments, lists what lies on the four sides in order, joins segments that
// meet at one border point, then walks the border counter-clockwise from each unused segment's
// exit to the next entry until the contour closes. Corners met on the way are numbered here, and
// the flood fill later starts from those numbers.
void UVKdTree::TraceTrimRegions()
{
    // Kept outside the cell loop and cleared for each cell, so their storage is reused.
    std::vector<EdgePointInfo> lists[4];
    for (auto& list : lists)
    {
        list.reserve(20);
    }
    // Whether a side's list holds the index: a region whose walk would leave
    // the lists is abandoned rather than read or written out of bounds.
    const auto listed = [&](uint32_t side, int64_t index)
    { return side < 4 && index >= 0 && uint64_t(index) < lists[side].size(); };
    auto newContour = [&]
    {
        TrimContour* contour = vars.trimContourPool.Allocate(1);
        *contour = {&vars.trimContourPool, nullptr, nullptr, nullptr};
        return contour;
    };
    auto pushRegion = [&](SurfaceNode* cell, TrimContour* outer)
    {
        TrimRegion* region = vars.trimRegionPool.Allocate(1);
        *region = {&vars.trimRegionPool, cell->trimRegions, outer, nullptr};
        cell->trimRegions = region;
        return region;
    };
    ForEachCell(
        [&](SurfaceNode* k)
        {
            // Cells the trim loops do not run through get no region; whether they are meshed is
            // decided by the flood fill.
            if (k->trimSegments == nullptr)
            {
                return;
            }
            const UVDomain& d = k->domain;
            for (auto& list : lists)
            {
                list.clear();
            }
            // Takes the side number counted from 1, so 1 and 2 are left and right, measured along
            // v.
            auto positionOf = [](uint32_t side, const TrimPoint* p) { return side <= 2 ? p->uv.y : p->uv.x; };
            for (TrimSegment* s = k->trimSegments; s != nullptr; s = s->nextInCell)
            {
                if (s->entrySide != 0)
                    lists[s->entrySide - 1].push_back({Crossing, s, false, nullptr, positionOf(s->entrySide, s->head), true});
                if (s->exitSide != 0)
                    lists[s->exitSide - 1].push_back({Crossing, s, true, nullptr, positionOf(s->exitSide, s->tail), true});
            }
            for (uint32_t c = 0; c < 4; ++c)
            {
                for (NeighborListNode* n = k->neighbors[c_ListOfSide[c]]; n != nullptr; n = n->next)
                {
                    const UVDomain& nd = n->neighbor->domain;
                    // The upper end of a neighbour is enough, as the next neighbour starts there.
                    // With neighbours over v 0 to 0.5 and 0.5 to 1 beside a cell over 0 to 1, one
                    // entry is made at 0.5; the second ends at the cell's own corner, which
                    // EndCorner stands for.
                    if (c <= 1 && nd.vMax < d.vMax)
                        lists[c].push_back({NeighborCorner, nullptr, false, n->neighbor, nd.vMax, true});
                    else if (c >= 2 && nd.uMax < d.uMax)
                        lists[c].push_back({NeighborCorner, nullptr, false, n->neighbor, nd.uMax, true});
                }
            }
            // Writes each crossing's current index back into its segment. The walk jumps from a
            // segment's entry to its exit by these indices, so they must be renewed whenever
            // entries of a side move.
            auto reindex = [&](uint32_t c)
            {
                for (size_t b = 0; b < lists[c].size(); ++b)
                {
                    EdgePointInfo& e = lists[c][b];
                    if (e.kind == Crossing)
                        (e.isExit ? e.segment->exitIndex : e.segment->entryIndex) = int64_t(b);
                }
            };
            for (uint32_t c = 0; c < 4; ++c)
            {
                std::vector<EdgePointInfo>& list = lists[c];
                SortByPosition(list);
                // The corners are put in after the sort, so they stay outermost even when a
                // crossing has exactly the same position as a corner.
                list.insert(list.begin(), {StartCorner, nullptr, false, nullptr, c <= 1 ? d.vMin : d.uMin, true});
                list.push_back({EndCorner, nullptr, false, nullptr, c <= 1 ? d.vMax : d.uMax, true});
                reindex(c);
                size_t i = 0;
                // Looks for two crossings at exactly the same position. Their sorted order says
                // nothing about which one the loop passes first, so it is settled here before the
                // walk depends on it.
                while (i + 1 < list.size())
                {
                    EdgePointInfo& a = list[i];
                    EdgePointInfo& b = list[i + 1];
                    if (a.kind != Crossing || b.kind != Crossing || a.position != b.position)
                    {
                        ++i;
                        continue;
                    }
                    if (a.segment == b.segment)
                    {
                        // Right and bottom: entry first; left and top: exit first.
                        const bool entryFirst = c == 1 || c == 2;
                        // The exit must lie beyond the entry in walking direction, so that the
                        // step from the exit leads away from the segment's own entry. On the right
                        // side an exit at index 1 and entry at index 2 are swapped; on the left
                        // they already stand correctly.
                        if (a.isExit == entryFirst)
                        {
                            std::swap(a, b);
                            reindex(c);
                        }
                        i += 2;
                        continue;
                    }
                    if (i > 0 && a.isExit != b.isExit)
                    {
                        // One segment leaves the cell at the very point where another comes in, so
                        // x, the leaving one, is continued by e, the entering one. With x holding
                        // A, B and e holding B', C, D, x ends up as A, B, C, D.
                        TrimSegment* e = a.isExit ? b.segment : a.segment;
                        TrimSegment* x = a.isExit ? a.segment : b.segment;
                        if (e->head != nullptr && x->tail != nullptr)
                        {
                            TrimPoint* removed = e->head;
                            TrimPoint* rest = removed->next;
                            removed->next = nullptr;
                            removed->prev = nullptr;
                            TrimPoint* into = x->tail;
                            // The entering segment's first point is the same place as x's tail, so
                            // it goes into the tail's chain instead of the list. Vertex numbering
                            // still reaches it there, along with its partner and edge list.
                            removed->next = into->replaced;
                            into->replaced = removed;
                            removed->replacedBy = into;
                            for (TrimPoint* p = rest; p != nullptr;)
                            {
                                TrimPoint* following = p->next;
                                p->prev = x->tail;
                                x->tail->next = p;
                                p->next = nullptr;
                                x->tail = p;
                                p = following;
                            }
                            // Emptied so that the loops over the segments pass over e; its points
                            // now belong to x.
                            e->head = e->tail = nullptr;
                        }
                        // The joined segment leaves where e left. If that side is not yet
                        // processed, its own reindex sets the final value later.
                        x->exitSide = e->exitSide;
                        x->exitIndex = e->exitIndex;
                        // The entry for e's exit is found by its segment: a side
                        // not sorted yet holds no index for it.
                        if (e->exitSide != 0)
                        {
                            for (EdgePointInfo& exit : lists[e->exitSide - 1])
                            {
                                if (exit.kind == Crossing && exit.isExit && exit.segment == e)
                                    exit.segment = x;
                            }
                        }
                        // Both crossings vanish, since the loop no longer leaves the cell there.
                        // The references a and b must not be used after this.
                        list.erase(list.begin() + std::ptrdiff_t(i), list.begin() + std::ptrdiff_t(i) + 2);
                        reindex(c);
                        // The index stays put: erasing has moved the following entries to i, and
                        // they may form another tie.
                        continue;
                    }
                    ++i;
                }
            }

            for (TrimSegment* s = k->trimSegments; s != nullptr; s = s->nextInCell)
            {
                // Already part of an earlier contour, or merged into another segment above.
                if (s->head == nullptr)
                    continue;
                if (s->entrySide == 0 && s->exitSide == 0)
                {
                    // An outer loop wholly inside the cell is a region by itself. A hole is left
                    // in its segment for the pass over planar holes.
                    if (s->loopKind == 0)
                    {
                        TrimContour* contour = newContour();
                        TakePoints(s, contour);
                        pushRegion(k, contour);
                    }
                    continue;
                }
                if (s->entrySide == 0 || s->exitSide == 0 || !listed(s->exitSide - 1, s->exitIndex))
                    continue;
                TrimContour* contour = newContour();
                TakePoints(s, contour);
                uint32_t c = s->exitSide - 1;
                int64_t b = s->exitIndex;
                // The starting exit is marked used, so that arriving at the matching entry later
                // finds it spent and closes the region.
                lists[c][uint64_t(b)].available = false;
                bool complete = false;
                bool abandoned = false;
                for (bool firstRound = true; !complete && !abandoned; firstRound = false)
                {
                    // The contour is also closed when its last point returns to the UV of its
                    // first with at least three points. The test is left out of the first round,
                    // when the contour is still just the starting segment.
                    if (!firstRound && contour->head != nullptr && contour->head->next != nullptr &&
                        contour->head->next->next != nullptr && contour->tail->uv == contour->head->uv)
                    {
                        complete = true;
                        break;
                    }
                    EdgePointInfo& e = lists[c][uint64_t(b)];
                    if (e.kind == Crossing)
                    {
                        // An unavailable crossing is the exit just jumped to; nothing is added for
                        // it and the walk steps on along the side.
                        if (e.available)
                        {
                            TrimSegment* t = e.segment;
                            // Walking counter-clockwise from an exit must lead to an entry first.
                            // An unused segment met at its exit contradicts that, so the region is
                            // given up.
                            if (t->head != nullptr && e.isExit)
                            {
                                abandoned = true;
                                break;
                            }
                            // The starting segment has been taken already, so reaching its entry
                            // adds no points.
                            if (t->head != nullptr)
                                TakePoints(t, contour);
                            e.available = false;
                            const uint32_t side = e.isExit ? t->entrySide : t->exitSide;
                            const int64_t index = e.isExit ? t->entryIndex : t->exitIndex;
                            // The other end being used means the walk is back at the starting
                            // segment. If the segment begins at exit index 2 on the right and its
                            // entry is met on the left, the lookup finds index 2 used and the
                            // region is complete.
                            if (side == 0 || !listed(side - 1, index) || !lists[side - 1][uint64_t(index)].available)
                            {
                                complete = true;
                                break;
                            }
                            lists[side - 1][uint64_t(index)].available = false;
                            c = side - 1;
                            b = index;
                            // The next round starts at the segment's exit, now marked used, and so
                            // moves one step further along that side.
                            continue;
                        }
                    }
                    else
                    {
                        // A corner or a neighbour's corner becomes a contour point with its vertex
                        // already set. Its 3D position stays zero until the mesh is written, when
                        // it is copied from the vertex.
                        TrimPoint* p = vars.trimPointPool.Allocate(1);
                        *p = {};
                        p->uv = c == 0   ? BasePoint2D<double>{d.uMin, e.position}
                                : c == 1 ? BasePoint2D<double>{d.uMax, e.position}
                                : c == 2 ? BasePoint2D<double>{e.position, d.vMin}
                                         : BasePoint2D<double>{e.position, d.vMax};
                        p->onTrim = false;
                        p->edgeVertexIndex = -1;
                        // A hanging corner is numbered through the neighbour it belongs to,
                        // because this cell's table holds just its own four corners.
                        SurfaceNode* owner = e.kind == NeighborCorner ? e.neighbor : k;
                        const uint32_t corner = e.kind == StartCorner ? c_MinCornerForEdge[c]
                                                : e.kind == EndCorner ? c_MaxCornerForEdge[c]
                                                                      : c_NeighborCornerForEdge[c];
                        if (owner->cornerVertex[corner] < 0)
                        {
                            SetCornerVertex(owner, corner, int64_t(numVertices++));
                        }
                        p->vertex = uint64_t(owner->cornerVertex[corner]);
                        p->prev = contour->tail;
                        (contour->tail != nullptr ? contour->tail->next : contour->head) = p;
                        contour->tail = p;
                        e.available = false;
                    }
                    const int64_t count = int64_t(lists[c].size());
                    b += WalksUp(c) ? 1 : -1;
                    // Running off the list or onto a used entry means the crossings do not
                    // alternate as a closed loop requires. The contour is then not made a region.
                    if (b < 0 || b >= count || !lists[c][uint64_t(b)].available)
                    {
                        abandoned = true;
                        break;
                    }
                    // The end of one side is the start of the next, so the walk changes sides here
                    // without adding the point. Bottom's EndCorner and right's StartCorner are
                    // both corner 1, and the point is added once, from the right side.
                    const bool lastOfSide = WalksUp(c) ? b == count - 1 : b == 0;
                    if (lastOfSide)
                    {
                        lists[c][uint64_t(b)].available = false;
                        c = c_AdjacentWalkingEdge[c];
                        b = WalksUp(c) ? 0 : int64_t(lists[c].size()) - 1;
                        if (!listed(c, b))
                        {
                            abandoned = true;
                        }
                    }
                }
                if (complete)
                {
                    pushRegion(k, contour);
                }
            }

            // Runs after the walks, as a hole can be assigned only when the cell's regions are
            // known.
            if (keepPlanarHoles)
            {
                int regionCount = 0;
                for (TrimRegion* r = k->trimRegions; r != nullptr; r = r->next)
                    ++regionCount;
                for (TrimSegment* s = k->trimSegments; s != nullptr; s = s->nextInCell)
                {
                    if (s->head == nullptr || s->entrySide != 0 || s->exitSide != 0 || s->loopKind != 1)
                        continue;
                    TrimRegion* target = nullptr;
                    // With a single region no inside test is needed. With none, one without an
                    // outer contour is made and the later holes of the cell join it too.
                    if (regionCount == 1)
                        target = k->trimRegions;
                    else if (regionCount == 0)
                    {
                        target = pushRegion(k, nullptr);
                        regionCount = 1;
                    }
                    else
                    {
                        for (TrimRegion* r = k->trimRegions; r != nullptr && target == nullptr; r = r->next)
                            if (r->outer != nullptr && r->outer->IsPointInside(s->head->uv))
                                target = r;
                    }
                    // A hole whose first point lies in none of the outer contours is not kept.
                    if (target == nullptr)
                        continue;
                    TrimContour* hole = newContour();
                    TakePoints(s, hole);
                    hole->next = target->holes;
                    target->holes = hole;
                }
            }
        });
}

// Starts at corners of trimmed cells that were numbered during tracing, as these lie on the part
// of the face that is kept, and spreads from cell to cell through shared corners. It must
// therefore run after TraceTrimRegions and before further corners are numbered.
void UVKdTree::MarkActiveUntrimmedCells()
{
    // A cell is marked when it is found and stacked once; across a corner between two trimmed cells the
    // fill does not reach the cell diagonally opposite.
    std::vector<SurfaceNode*>& stack = vars.floodFillCells;
    stack.clear();
    auto reach = [&](SurfaceNode* const* triple)
    {
        // Entries 0 and 2 are the cells beside this one at the corner, and entry 1 is the diagonal
        // one.
        if (triple[0] != nullptr && triple[2] != nullptr && IsTrimmed(triple[0]) && IsTrimmed(triple[2]))
            return;
        for (int i = 0; i < 3; ++i)
        {
            SurfaceNode* cell = triple[i];
            // Trimmed cells stop the fill; their kept part is already described by regions.
            if (cell == nullptr || cell->isActive || IsTrimmed(cell))
                continue;
            cell->isActive = true;
            stack.push_back(cell);
        }
    };
    ForEachCell(
        [&](SurfaceNode* k)
        {
            if (k->trimRegions == nullptr)
                return;
            for (uint32_t corner = 0; corner < 4; ++corner)
                if (k->cornerVertex[corner] >= 0)
                    reach(k->cornerNeighbors[corner]);
            // Emptied before the next trimmed cell is looked at, so the fill around one cell is
            // finished first.
            while (!stack.empty())
            {
                SurfaceNode* cell = stack.back();
                stack.pop_back();
                for (uint32_t corner = 0; corner < 4; ++corner)
                    reach(cell->cornerNeighbors[corner]);
            }
        });
}

// Gives numbers to the contour points that tracing left without one and adds up the triangles the
// regions need.
void UVKdTree::TabulateTrimmedCells()
{
    ForEachCell(
        [&](SurfaceNode* k)
        {
            for (TrimRegion* r = k->trimRegions; r != nullptr; r = r->next)
            {
                uint64_t n = 0;
                auto visit = [&](TrimContour* contour)
                {
                    for (TrimPoint* p = contour != nullptr ? contour->head : nullptr; p != nullptr; p = p->next)
                    {
                        // A point may have received its number from its partner in a cell visited
                        // earlier. Numbering it again would split the mesh along the cell border.
                        if (p->vertex == c_UnassignedVertex)
                            RecursiveAssignVertex(p, numVertices++);
                        ++n;
                    }
                };
                // Without an outer contour the newest hole takes its place, and the loop below
                // then starts at the second hole so that none is counted twice.
                visit(r->outer != nullptr ? r->outer : r->holes);
                if (keepPlanarHoles)
                    for (TrimContour* h = r->outer != nullptr ? r->holes : (r->holes ? r->holes->next : nullptr);
                         h != nullptr; h = h->next)
                        visit(h);
                // The count is unsigned, so fewer than three points must be kept out or the
                // subtraction would wrap round.
                if (n > 2)
                    numTriangles += n - 2;
            }
        });
}

// Numbers the corners of active cells and the neighbours' corners hanging on their sides, then
// chooses between two triangles and a fan around a centre vertex. GenerateUntrimmedCellTriangles
// relies on that choice and on those numbers.
void UVKdTree::TabulateUntrimmedCells()
{
    ForEachCell(
        [&](SurfaceNode* k)
        {
            if (IsTrimmed(k) || !k->isActive)
                return;
            for (uint32_t corner = 0; corner < 4; ++corner)
                if (k->cornerVertex[corner] < 0)
                    SetCornerVertex(k, corner, int64_t(numVertices++));
            const UVDomain& d = k->domain;
            // Does nothing when the corner has a number, so neighbours sharing a hanging corner
            // get the same one.
            auto give = [&](SurfaceNode* n, uint32_t corner)
            {
                if (n->cornerVertex[corner] < 0)
                    SetCornerVertex(n, corner, int64_t(numVertices++));
            };
            uint64_t s = 0;
            for (int side = 0; side < 4; ++side)
            {
                uint64_t count = 0;
                for (NeighborListNode* l = k->neighbors[side]; l != nullptr; l = l->next, ++count)
                {
                    SurfaceNode* n = l->neighbor;
                    const UVDomain& nd = n->domain;
                    switch (side)
                    {
                    case Side_Left:
                        // A left neighbour over v 0 to 0.5 beside a cell over 0 to 1 ends inside
                        // the side, so its corner 3 at (uMax, vMax) needs a vertex. The other
                        // sides follow the same pattern with their own corners.
                        if (d.vMax > nd.vMax) give(n, 3);
                        if (nd.vMin > d.vMin) give(n, 1);
                        break;
                    case Side_Top:
                        if (d.uMax > nd.uMax) give(n, 1);
                        if (nd.uMin > d.uMin) give(n, 0);
                        break;
                    case Side_Right:
                        if (nd.vMin > d.vMin) give(n, 0);
                        if (d.vMax > nd.vMax) give(n, 2);
                        break;
                    default:
                        if (nd.uMin > d.uMin) give(n, 2);
                        if (d.uMax > nd.uMax) give(n, 3);
                        break;
                    }
                }
                // Counts the pieces into which the border is divided. A side on the face's border
                // has no neighbour but is still one piece.
                s += std::max<uint64_t>(count, 1);
            }
            // Four pieces mean no hanging corners, so the square splits into two triangles. Two
            // neighbours on the left and one on each other side make five pieces, hence a centre
            // vertex and five triangles.
            if (s == 4 || useNURBSNodes)
            {
                // A negative centre is the sign for the mesh pass to use the two-triangle split.
                k->centerVertex = -1;
                numTriangles += 2;
            }
            else
            {
                k->centerVertex = int64_t(numVertices++);
                numTriangles += s;
            }
        });
}

// Places corner vertices of trimmed cells too, before the early return, because contours refer to
// them. It has to run before GenerateTrimmedCellMesh, which copies these positions into the
// contours' corner points.
void UVKdTree::GenerateUntrimmedCellMesh()
{
    ForEachCell(
        [&](SurfaceNode* k)
        {
            const UVDomain& d = k->domain;
            for (uint32_t corner = 0; corner < 4; ++corner)
            {
                const int64_t v = k->cornerVertex[corner];
                // Skips corners without a number, vertices beyond the buffer, and those already
                // placed by another cell at the same corner.
                if (v < 0 || uint64_t(v) >= meshBuffer->vertexCapacity || meshBuffer->vertexDone[v])
                    continue;
                meshBuffer->vertexDone[v] = 1;
                k->EvaluateCorner(corner, meshBuffer->points[v], meshBuffer->normals[v]);
                // The corner's bits choose the limits: corner 2 gives (uMin, vMax).
                meshBuffer->uvs[v] = {(corner & 1) ? d.uMax : d.uMin, (corner & 2) ? d.vMax : d.vMin};
                PlaceOnExactSurface(meshBuffer->uvs[v], meshBuffer->points[v], meshBuffer->normals[v]);
            }
            // Cells with regions get their triangles from ear clipping.
            if (k->trimRegions != nullptr || !k->isActive)
                return;
            const int64_t m = k->centerVertex;
            if (m >= 0 && uint64_t(m) < meshBuffer->vertexCapacity)
            {
                meshBuffer->vertexDone[m] = 1;
                // Evaluate takes parameters from 0 to 1 across the cell, while the UV stored for
                // the vertex is the midpoint of its domain.
                k->Evaluate(0.5, 0.5, meshBuffer->points[m], meshBuffer->normals[m]);
                meshBuffer->uvs[m] = {(d.uMin + d.uMax) / 2, (d.vMin + d.vMax) / 2};
                PlaceOnExactSurface(meshBuffer->uvs[m], meshBuffer->points[m], meshBuffer->normals[m]);
            }
            if (!useNURBSNodes)
                GenerateUntrimmedCellTriangles(k);
        });
}

// Writes the triangles counted for one cell, with corners counter-clockwise in UV.
void UVKdTree::GenerateUntrimmedCellTriangles(SurfaceNode* k)
{
    auto emit = [&](int64_t a, int64_t b, int64_t c)
    {
        // A full triangle array ends the cell rather than writing past it.
        if (numTrianglesWritten >= meshBuffer->triangleCapacity)
            return;
        LTriFace& t = meshBuffer->triangles[numTrianglesWritten++];
        t.v[0] = uint32_t(a);
        t.v[1] = uint32_t(b);
        t.v[2] = uint32_t(c);
    };
    const int64_t* cv = k->cornerVertex;
    const int64_t m = k->centerVertex;
    if (m < 0)
    {
        // Split along the diagonal from corner 0 to corner 3; both halves keep the
        // counter-clockwise order.
        emit(cv[0], cv[1], cv[3]);
        emit(cv[0], cv[3], cv[2]);
        return;
    }
    const UVDomain& d = k->domain;
    // The four tables go round the cell counter-clockwise: bottom from 0 to 1, right from 1 to 3,
    // top from 3 to 2, left from 2 to 0. They must be changed together, or triangles would face
    // the wrong way.
    static constexpr uint32_t start[4] = {0, 1, 3, 2};
    static constexpr uint32_t end[4] = {1, 3, 2, 0};
    static constexpr int lists[4] = {Side_Bottom, Side_Right, Side_Top, Side_Left};
    // The neighbour's corners at the start and end of the shared stretch, in this cell's walking
    // direction. A bottom neighbour touches with its upper side, so it runs from its corner 2 to
    // its corner 3.
    static constexpr uint32_t nStart[4] = {2, 0, 1, 3};
    static constexpr uint32_t nEnd[4] = {3, 2, 0, 1};
    for (int i = 0; i < 4; ++i)
    {
        NeighborListNode* l = k->neighbors[lists[i]];
        if (l == nullptr)
        {
            emit(cv[start[i]], cv[end[i]], m);
            continue;
        }
        const double lo = i == 0 || i == 2 ? d.uMin : d.vMin;
        const double hi = i == 0 || i == 2 ? d.uMax : d.vMax;
        // Each neighbour gives one triangle with the centre. Its ends are found from its own
        // domain, so the order of the list does not matter.
        for (; l != nullptr; l = l->next)
        {
            const UVDomain& nd = l->neighbor->domain;
            const double s = i == 0 ? nd.uMin : i == 1 ? nd.vMin : i == 2 ? nd.uMax : nd.vMax;
            const double e = i == 0 ? nd.uMax : i == 1 ? nd.vMax : i == 2 ? nd.uMin : nd.vMin;
            // An end within the side is the neighbour's corner; an end beyond it belongs to a
            // larger neighbour, and the cell's own corner is used. On a bottom side over u 0 to 1,
            // a neighbour over 0 to 2 starts at its corner 2 but ends at this cell's corner 1.
            const int64_t a = s >= lo && s <= hi ? l->neighbor->cornerVertex[nStart[i]] : cv[start[i]];
            const int64_t b = e >= lo && e <= hi ? l->neighbor->cornerVertex[nEnd[i]] : cv[end[i]];
            emit(a, b, m);
        }
    }
}

namespace
{
// Below this many points in all a face's regions are clipped on its own thread.
constexpr uint64_t c_SideBySidePoints = 2048;

// The regions of a face clipped on the thread's kernel parallelism: in runs of about equal numbers of
// points, each run into triangles of its own, which then go into the mesh in region order up to its
// capacity. A region's clipping touches only its own points, and what a region clipped before it on one
// thread leaves in the mesh it never reads, so the mesh is the one a single thread makes.
void ClipRegionsSideBySide(UVKdTree& tree, const std::vector<TrimRegion*>& regions)
{
    // A ring of n points gives at most n - 2 triangles.
    std::vector<uint64_t> bounds(regions.size());
    uint64_t total = 0;
    for (size_t i = 0; i < regions.size(); ++i)
    {
        const TrimContour* outer = regions[i]->outer;
        for (const TrimPoint* p = outer != nullptr ? outer->head : nullptr; p != nullptr; p = p->next)
            ++bounds[i];
        total += bounds[i];
    }
    const BasePoint3D<double>* normals = tree.meshBuffer->normals;
    // Export rings are copies made from the thread's pool.
    if (tree.exportMode || total < c_SideBySidePoints || IwThreadParallelism() < 2)
    {
        for (TrimRegion* region : regions)
            tree.GenerateRegionTriangles(region, nullptr, normals);
        return;
    }
    struct Run
    {
        size_t first = 0, last = 0;
        std::vector<LTriFace> triangles;
        uint64_t written = 0;
    };
    const uint64_t runs = 4 * uint64_t(IwThreadParallelism());
    std::vector<Run> made;
    uint64_t points = 0;
    for (size_t i = 0; i < regions.size(); ++i)
    {
        // A new run starts once the points so far reach the share of the runs already made. With
        // 8000 points and 8 runs, the second starts at the first region beginning at or after 1000
        // points. Regions are not divided, so a large one makes its run longer.
        if (made.empty() || points >= total * made.size() / runs)
            made.push_back({i, i, {}, 0});
        made.back().last = i + 1;
        points += bounds[i];
    }
    // The list of runs no longer grows here, so each job may hold a reference to its run and a
    // pointer to its count.
    IwParallelRun(static_cast<int>(made.size()),
                  [&](int k)
                  {
                      Run& run = made[size_t(k)];
                      uint64_t size = 0;
                      for (size_t i = run.first; i < run.last; ++i)
                          size += bounds[i];
                      // Sized for one triangle per point, more than a ring can give, so the array
                      // need not grow while it is being written.
                      run.triangles.resize(size);
                      const UVKdTree::TriangleOutput output{run.triangles.data(), size, &run.written};
                      EarScratch& scratch = GetTessVars().earScratch;
                      for (size_t i = run.first; i < run.last; ++i)
                          tree.ClipRegion(regions[i], nullptr, normals, scratch, output);
                  });
    // Runs hold consecutive regions, so appending them one after another restores region order
    // whichever finished first.
    for (const Run& run : made)
        for (uint64_t t = 0; t < run.written && tree.numTrianglesWritten < tree.meshBuffer->triangleCapacity; ++t)
            tree.meshBuffer->triangles[tree.numTrianglesWritten++] = run.triangles[t];
}
} // namespace

// First gives the contours' vertices their position, UV and normal, then clips the regions into
// triangles. The clipping reads normals and positions of the finished vertices, so it comes after
// the loop over the cells.
void UVKdTree::GenerateTrimmedCellMesh()
{
    // Display regions are clipped once all their points are written, side by side.
    std::vector<TrimRegion*> regions;
    ForEachCell(
        [&](SurfaceNode* k)
        {
            const UVDomain& d = k->domain;
            for (TrimRegion* r = k->trimRegions; r != nullptr; r = r->next)
            {
                auto write = [&](TrimContour* contour)
                {
                    for (TrimPoint* p = contour != nullptr ? contour->head : nullptr; p != nullptr; p = p->next)
                    {
                        const uint64_t v = p->vertex;
                        // A vertex outside the buffer, including one still unassigned, is passed
                        // over.
                        if (v >= meshBuffer->vertexCapacity)
                            continue;
                        // Ear clipping measures its triangles in space. Cell corners
                        // joined in when regions were traced carry no position (their
                        // vertex was placed with the cell), so every point already
                        // written takes its vertex's position.
                        if (meshBuffer->vertexDone[v])
                        {
                            p->point = meshBuffer->points[v];
                            continue;
                        }
                        // The first point to reach a shared vertex settles its position and UV;
                        // its counterparts in other cells then copy that position.
                        meshBuffer->vertexDone[v] = 1;
                        meshBuffer->points[v] = p->point;
                        meshBuffer->uvs[v] = p->uv;
                        // An exported face is aligned to its edges' shared points
                        // later, which keeps of an edge's own points only its ends
                        // and cuts. Ends are merged with the next edge's start, cuts
                        // are cell crossings with a partner; any other point on an
                        // edge gets its normal there if it stays (NaN marks it missing).
                        if (exportMode && p->edgeVertices != nullptr && p->partner == nullptr &&
                            p->twin == nullptr && p->replaced == nullptr && p->replacedBy == nullptr)
                        {
                            const double missing = std::numeric_limits<double>::quiet_NaN();
                            meshBuffer->normals[v] = {missing, missing, missing};
                            continue;
                        }
                        // Where no exact normal is given, the cell's own evaluation below supplies
                        // one.
                        if (ExactSurfaceNormal(p->uv, meshBuffer->normals[v]))
                            continue;
                        BasePoint3D<double> ignored;
                        // Converts the face's UV to the cell's 0 to 1 range: u = 0.3 in a cell
                        // over 0.25 to 0.5 gives 0.2. The clamp takes up rounding that puts a
                        // border point just outside. The evaluated position is dropped, since the
                        // trim point's own is kept.
                        k->Evaluate(std::clamp((p->uv.x - d.uMin) / (d.uMax - d.uMin), 0.0, 1.0),
                                    std::clamp((p->uv.y - d.vMin) / (d.vMax - d.vMin), 0.0, 1.0), ignored,
                                    meshBuffer->normals[v]);
                    }
                };
                write(r->outer != nullptr ? r->outer : r->holes);
                if (keepPlanarHoles)
                    for (TrimContour* h = r->outer != nullptr ? r->holes : (r->holes ? r->holes->next : nullptr);
                         h != nullptr; h = h->next)
                        write(h);
                if (!useNURBSNodes)
                    regions.push_back(r);
            }
        });
    ClipRegionsSideBySide(*this, regions);
}
