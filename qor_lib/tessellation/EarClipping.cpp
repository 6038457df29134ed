#include "tessellation/EarClipping.h"

#include "runtime/PolylineAlgorithms.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/UVKdTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double c_DuplicateDistanceSq = 1e-22;
constexpr double c_AreaLimit = 1e-12;
constexpr double c_ShortEdge = 1e-12;

enum EarState : uint32_t
{
    Ear = 0,
    Convex = 1,
    Reflex = 2,
    Cut = 3,
};

// Unlinks p from its list and puts it at the front of keeper's chain of merged points.
void MergeInto(TrimPoint* p, TrimPoint* keeper)
{
    p->replacedBy = keeper;
    p->prev = nullptr;
    p->next = keeper->replaced;
    if (keeper->replaced != nullptr)
    {
        keeper->replaced->prev = p;
    }
    keeper->replaced = p;
}

bool SameUV(const TrimPoint* a, const TrimPoint* b)
{
    return (a->uv - b->uv).LengthSq() < c_DuplicateDistanceSq;
}

// The three class lists, newest first.
struct ClassLists
{
    TrimPoint* heads[3] = {nullptr, nullptr, nullptr};

    void Push(TrimPoint* p, uint32_t state)
    {
        p->earState = state;
        p->classPrev = nullptr;
        p->classNext = heads[state];
        if (heads[state] != nullptr)
        {
            heads[state]->classPrev = p;
        }
        heads[state] = p;
    }
    void Remove(TrimPoint* p)
    {
        (p->classPrev != nullptr ? p->classPrev->classNext : heads[p->earState]) = p->classNext;
        if (p->classNext != nullptr)
        {
            p->classNext->classPrev = p->classPrev;
        }
    }
    void Move(TrimPoint* p, uint32_t state)
    {
        Remove(p);
        Push(p, state);
    }
    // Takes out a point whose ear is cut, marked so that no look-up of reflex points meets it again.
    void Cut(TrimPoint* p)
    {
        Remove(p);
        p->earState = EarState::Cut;
    }
};

double EdgeLength(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    const double sq = (b - a).LengthSq();
    return sq <= c_ZeroLengthSq ? 0 : std::sqrt(sq);
}

double Turn(const TrimPoint* p)
{
    return GetTriangleArea(p->prev->uv, p->uv, p->next->uv);
}

// Twice the area the ring encloses, counter-clockwise positive.
double RingArea(const TrimPoint* start)
{
    double area = 0;
    const TrimPoint* p = start;
    do
    {
        area += p->prev->uv.x * p->uv.y - p->prev->uv.y * p->uv.x;
        p = p->next;
    } while (p != start);
    return area;
}

// Of the reflex points of a ring, the first of those whose triangle has the least area, when that area is
// below the limit (the point lies on the line of its neighbours, or a hair beside it) or the ring encloses
// less than the limit (what is left of it runs back along itself); null when every point is truly reflex.
TrimPoint* FlattestReflex(TrimPoint* firstReflex, const TrimPoint* ring)
{
    TrimPoint* flattest = nullptr;
    double least = RingArea(ring) / 2 < c_AreaLimit ? HUGE_VAL : c_AreaLimit;
    for (TrimPoint* r = firstReflex; r != nullptr; r = r->classNext)
    {
        const double area = std::abs(Turn(r));
        if (area < least)
        {
            least = area;
            flattest = r;
        }
    }
    return flattest;
}
} // namespace

void TrimContour::RemoveDuplicatePoints()
{
    if (head == nullptr || head == tail)
    {
        return;
    }
    for (TrimPoint* p = head->next; p != nullptr;)
    {
        TrimPoint* next = p->next;
        TrimPoint* keeper = p->prev;
        if (SameUV(p, keeper))
        {
            keeper->next = next;
            if (next != nullptr)
            {
                next->prev = keeper;
            }
            else
            {
                tail = keeper;
            }
            MergeInto(p, keeper);
        }
        p = next;
    }
    if (head != tail && SameUV(tail, head))
    {
        TrimPoint* first = head;
        head = first->next;
        head->prev = nullptr;
        MergeInto(first, tail);
    }
    if (head == tail || head->next == tail)
    {
        head = nullptr;
        tail = nullptr;
    }
}

void TrimRegion::RemoveDuplicatePoints()
{
    if (outer != nullptr)
    {
        outer->RemoveDuplicatePoints();
    }
    for (TrimContour* hole = holes; hole != nullptr; hole = hole->next)
    {
        hole->RemoveDuplicatePoints();
    }
}

namespace
{
// The parameter box outside which no point passes the three edge tests of the triangle (a, b, c): such a
// point's barycentric coordinates sum to 1 and are each at least -c_AreaLimit over the triangle's area, so
// it lies within twice that share of the box's width beyond the box. The limit is taken with the rounding
// of the areas at the points' magnitude, and the margin doubled twice over for the rounding of the
// triangle's own area and widened a little. Unbounded for a triangle not clearly counter-clockwise.
struct EarBox
{
    BasePoint2D<double> min{-HUGE_VAL, -HUGE_VAL}, max{HUGE_VAL, HUGE_VAL};

    EarBox(const BasePoint2D<double>& a, const BasePoint2D<double>& b, const BasePoint2D<double>& c)
    {
        const double area = GetTriangleArea(a, b, c);
        if (!(area >= c_AreaLimit))
        {
            return;
        }
        const double magnitude =
            std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y), std::abs(c.x), std::abs(c.y)});
        const double limit = c_AreaLimit + 1e-14 * (1 + magnitude * magnitude);
        const double share = 8 * limit / area;
        for (double BasePoint2D<double>::*axis : {&BasePoint2D<double>::x, &BasePoint2D<double>::y})
        {
            const double low = std::min({a.*axis, b.*axis, c.*axis});
            const double high = std::max({a.*axis, b.*axis, c.*axis});
            const double margin = share * (high - low) + 1e-9;
            min.*axis = low - margin;
            max.*axis = high + margin;
        }
    }
    bool Outside(const BasePoint2D<double>& uv) const
    {
        return uv.x < min.x || uv.x > max.x || uv.y < min.y || uv.y > max.y;
    }
};

// Whether the reflex point r lies in the ear triangle at p (on its boundary counts), given the ear's box.
bool LiesInEar(const TrimPoint* p, const EarBox& box, const TrimPoint* r)
{
    const TrimPoint* prev = p->prev;
    const TrimPoint* next = p->next;
    if (box.Outside(r->uv) || r == prev || r == next || r->uv == prev->uv || r->uv == p->uv || r->uv == next->uv)
    {
        return false;
    }
    return GetTriangleArea(prev->uv, p->uv, r->uv) >= -c_AreaLimit &&
           GetTriangleArea(p->uv, next->uv, r->uv) >= -c_AreaLimit &&
           GetTriangleArea(next->uv, prev->uv, r->uv) >= -c_AreaLimit;
}

// Below this many reflex points a ring's ears scan its whole list of them.
constexpr size_t c_ReflexLookUp = 24;

// The reflex points of a ring sorted by u, built when they are many; points that stop being reflex, or are
// cut off, stay in it and are passed by their class. A point whose u is not a number lies in no ear (its
// areas are not numbers either) and is left out.
void SortReflexByU(const TrimPoint* firstReflex, std::vector<ReflexByU>& sorted)
{
    sorted.clear();
    for (const TrimPoint* r = firstReflex; r != nullptr; r = r->classNext)
    {
        if (!std::isnan(r->uv.x))
        {
            sorted.push_back({r->uv.x, r});
        }
    }
    std::sort(sorted.begin(), sorted.end(), [](const ReflexByU& a, const ReflexByU& b) { return a.u < b.u; });
}

// Whether the ear triangle at p holds no reflex vertex (see IsEar): of the sorted reflex points when given
// (not empty), only those in the ear box's u range are looked at, unless that range is not a number (a
// point of infinite u). Which reflex point is found first does not matter: the answer is whether there is one.
bool HoldsNoReflex(const TrimPoint* p, const TrimPoint* firstReflex, const std::vector<ReflexByU>* sorted = nullptr)
{
    if (firstReflex == nullptr)
    {
        return true;
    }
    // Most reflex points of a region with many holes lie far from the ear: a box test passes them by.
    const EarBox box(p->prev->uv, p->uv, p->next->uv);
    if (sorted != nullptr && !sorted->empty() && !std::isnan(box.min.x) && !std::isnan(box.max.x))
    {
        auto r = std::lower_bound(sorted->begin(), sorted->end(), box.min.x,
                                  [](const ReflexByU& a, double u) { return a.u < u; });
        for (; r != sorted->end() && r->u <= box.max.x; ++r)
        {
            if (r->point->earState == Reflex && LiesInEar(p, box, r->point))
            {
                return false;
            }
        }
        return true;
    }
    for (const TrimPoint* r = firstReflex; r != nullptr; r = r->classNext)
    {
        if (LiesInEar(p, box, r))
        {
            return false;
        }
    }
    return true;
}

// Sets the ear triangle's 3D perimeter and the largest absolute cosine of its angles.
void CalculateTrianglePerimeter(TrimPoint* p)
{
    const BasePoint3D<double>& a = p->prev->point;
    const BasePoint3D<double>& b = p->point;
    const BasePoint3D<double>& c = p->next->point;
    const double ab = EdgeLength(a, b);
    const double bc = EdgeLength(b, c);
    const double ac = EdgeLength(a, c);
    p->perimeter = ab + bc + ac;
    p->flatTip = false;
    if (ab < c_ShortEdge || bc < c_ShortEdge || ac < c_ShortEdge)
    {
        p->maxAbsCos = 1;
        return;
    }
    const BasePoint3D<double> uab = (b - a) / ab;
    const BasePoint3D<double> ubc = (c - b) / bc;
    const BasePoint3D<double> uac = (c - a) / ac;
    p->maxAbsCos = std::max({std::abs(uab.Dot(uac)), std::abs(uab.Dot(ubc)), std::abs(uac.Dot(ubc))});
    p->flatTip = uab.Dot(ubc) > c_Cos10Degrees;
}

// Whether the triangle (a, b, c), counter-clockwise in the parameter plane,
// faces in space against the normals at all of its vertices (zero normals
// left out; the points carry their vertices' normals).
bool FacesAgainstNormals(const TrimPoint* a, const TrimPoint* b, const TrimPoint* c)
{
    const BasePoint3D<double> facing = (b->point - a->point).Cross(c->point - a->point);
    bool against = false;
    for (const TrimPoint* corner : {a, b, c})
    {
        if (!corner->hasNormal)
        {
            continue;
        }
        if (!(facing.Dot(corner->normal) < 0))
        {
            return false;
        }
        against = true;
    }
    // A triangle without a facing (its square length zero) faces no way; asked last, as most triangles
    // face along a normal.
    return against && facing.LengthSq() != 0;
}

// Whether cutting the ear at p faces against the normals: its own triangle,
// or the ear it leaves at either neighbour when that is convex.
bool EarFacesAway(const TrimPoint* p)
{
    if (FacesAgainstNormals(p->prev, p, p->next))
    {
        return true;
    }
    if (p->prev->prev == p->next)
    {
        return false;
    }
    const TrimPoint* a = p->prev;
    const TrimPoint* b = p->next;
    return (GetTriangleArea(a->prev->uv, a->uv, b->uv) >= c_AreaLimit && FacesAgainstNormals(a->prev, a, b)) ||
           (GetTriangleArea(a->uv, b->uv, b->next->uv) >= c_AreaLimit && FacesAgainstNormals(a, b, b->next));
}

// What orders an ear among the others, taken when it is queued. The order of the ears: ears that do not
// face away first, then well-shaped ears (no angle within 10° of 0° or 180°), then those whose tip is not
// flat, then by perimeter, then by place in the ring. No two points of a ring tie.
EarKey KeyOfEar(const TrimPoint* p)
{
    // A region runs counter-clockwise in the parameter plane, yet in space its
    // boundary can bend the other way (a trim arc along a long, narrow cell, or
    // a trim that curves against the parameter plane's shear). An ear cut there
    // would show its back, or leave a wedge that can only be cut so: it waits
    // while any other ear is left.
    // A flat ear only cuts the boundary's bend off with a chord; the face
    // across the boundary cuts the same bend off, and the two slivers would
    // leave the chord as an edge of four triangles.
    const uint8_t rank = uint8_t((p->facesAway ? 4 : 0) + (p->maxAbsCos <= c_Cos10Degrees ? 0 : 2) + (p->flatTip ? 1 : 0));
    return {rank, p->perimeter, p->ringIndex};
}

bool EarComesFirst(const EarKey& a, const EarKey& b)
{
    if (a.rank != b.rank)
    {
        return a.rank < b.rank;
    }
    if (a.perimeter != b.perimeter)
    {
        return a.perimeter < b.perimeter;
    }
    return a.ringIndex < b.ringIndex;
}
} // namespace

// The clipping calls the ear tests in this file's namespace, which it can inline; these are for callers outside.
bool IsEar(const TrimPoint* p, const TrimPoint* firstReflex)
{
    return HoldsNoReflex(p, firstReflex);
}

bool CompareTrianglePerimeter::operator()(const TrimPoint* a, const TrimPoint* b) const
{
    return EarComesFirst(KeyOfEar(a), KeyOfEar(b));
}

namespace
{
// The ears of a ring, first ear on top: a binary heap of one entry for each
// ear, which its point knows the place of, so that an ear measured again moves
// to its new place and one that stops being an ear leaves.
// Whether an ear faces away takes up to three facing tests, and most ears are
// measured again, or the clipping ends, before they come to the top: it is
// asked only there. An ear not yet asked is queued as if it did not face away,
// the least its key can be, so it is the first ear unless it faces away, and
// then it moves down with its whole key. As no entry's key is more than its
// ear's whole key, the ears come out in the order of their whole keys.
class EarQueue
{
public:
    explicit EarQueue(std::vector<QueuedEar>& entries) : entries(entries) { entries.clear(); }

    // Queues p's ear with its key now, or moves it there when it is queued.
    void Insert(TrimPoint* p, bool facingAsked)
    {
        const QueuedEar entry{KeyOfEar(p), p, facingAsked};
        if (p->earSlot == c_NotQueued)
        {
            p->earSlot = uint32_t(entries.size());
            entries.push_back(entry);
            Up(p->earSlot);
            return;
        }
        const uint32_t slot = p->earSlot;
        entries[slot] = entry;
        Up(slot);
        Down(p->earSlot);
    }
    void Erase(TrimPoint* p)
    {
        const uint32_t slot = p->earSlot;
        p->earSlot = c_NotQueued;
        const QueuedEar last = entries.back();
        entries.pop_back();
        if (slot == entries.size())
        {
            return;
        }
        Place(last, slot);
        Up(slot);
        Down(last.point->earSlot);
    }
    // The first ear, taken out of the queue; null when none is left.
    TrimPoint* Take()
    {
        while (!entries.empty())
        {
            QueuedEar& top = entries.front();
            if (!top.facingAsked && EarFacesAway(top.point))
            {
                top.point->facesAway = true;
                top.key = KeyOfEar(top.point);
                top.facingAsked = true;
                Down(0);
                continue;
            }
            TrimPoint* p = top.point;
            Erase(p);
            return p;
        }
        return nullptr;
    }

private:
    void Place(const QueuedEar& entry, uint32_t slot)
    {
        entries[slot] = entry;
        entry.point->earSlot = slot;
    }
    void Up(uint32_t slot)
    {
        const QueuedEar entry = entries[slot];
        while (slot > 0)
        {
            const uint32_t parent = (slot - 1) / 2;
            if (!EarComesFirst(entry.key, entries[parent].key))
            {
                break;
            }
            Place(entries[parent], slot);
            slot = parent;
        }
        Place(entry, slot);
    }
    void Down(uint32_t slot)
    {
        const QueuedEar entry = entries[slot];
        const uint32_t size = uint32_t(entries.size());
        for (;;)
        {
            uint32_t child = 2 * slot + 1;
            if (child >= size)
            {
                break;
            }
            if (child + 1 < size && EarComesFirst(entries[child + 1].key, entries[child].key))
            {
                ++child;
            }
            if (!EarComesFirst(entries[child].key, entry.key))
            {
                break;
            }
            Place(entries[child], slot);
            slot = child;
        }
        Place(entry, slot);
    }

    std::vector<QueuedEar>& entries;
};

// The ear the queue would give first of a ring of four convex points, each an ear as no point is reflex:
// their facing is asked in the order of the rest of their keys until one does not face away, and when all
// do, the first of them comes first.
TrimPoint* FirstEarOfQuad(TrimPoint* start, const BasePoint3D<double>* normals)
{
    TrimPoint* quad[4] = {start, start->next, start->next->next, start->prev};
    for (TrimPoint* q : quad)
    {
        CalculateTrianglePerimeter(q);
        q->facesAway = false;
    }
    std::sort(std::begin(quad), std::end(quad),
              [](const TrimPoint* a, const TrimPoint* b) { return EarComesFirst(KeyOfEar(a), KeyOfEar(b)); });
    if (normals != nullptr)
    {
        for (TrimPoint* q : quad)
        {
            if (!EarFacesAway(q))
            {
                return q;
            }
        }
    }
    return quad[0];
}
} // namespace

void UVKdTree::GenerateRegionTriangles(TrimRegion* region, bool* incomplete,
                                       const BasePoint3D<double>* normals)
{
    ClipRegion(region, incomplete, normals, vars.earScratch,
               {meshBuffer->triangles, meshBuffer->triangleCapacity, &numTrianglesWritten});
}

// The ear tests are inlined into the clipping, which calls them for nearly every point (internal linkage
// lets them be: a call to an exported function could be interposed).
[[gnu::flatten]] void UVKdTree::ClipRegion(TrimRegion* region, bool* incomplete, const BasePoint3D<double>* normals,
                                           EarScratch& scratch, const TriangleOutput& output)
{
    if (incomplete != nullptr)
    {
        *incomplete = false;
    }
    auto fail = [&]
    {
        if (incomplete != nullptr)
        {
            *incomplete = true;
        }
    };
    region->RemoveDuplicatePoints();
    TrimContour* contour = region->outer;
    if (contour == nullptr || contour->head == nullptr || contour->head == contour->tail ||
        contour->head->next == contour->tail)
    {
        return;
    }

    // The ring: copies in export mode, so that the contour stays for the polygon
    // output; otherwise the contour's own points.
    TrimPoint* start = nullptr;
    uint64_t m = 0;
    if (exportMode)
    {
        TrimPoint* last = nullptr;
        for (const TrimPoint* p = contour->head; p != nullptr; p = p->next)
        {
            TrimPoint* copy = vars.trimPointPool.Allocate(1);
            *copy = *p;
            copy->ringIndex = m;
            copy->prev = last;
            (last != nullptr ? last->next : start) = copy;
            last = copy;
            ++m;
        }
        last->next = start;
        start->prev = last;
    }
    else
    {
        start = contour->head;
        for (TrimPoint* p = start; p != nullptr; p = p->next)
        {
            p->ringIndex = m++;
        }
        contour->tail->next = start;
        start->prev = contour->tail;
        contour->head = nullptr;
        contour->tail = nullptr;
    }

    if (RingArea(start) / 2 < c_AreaLimit)
    {
        fail();
        return;
    }

    ClassLists lists;
    size_t reflexCount = 0;
    TrimPoint* p = start;
    do
    {
        const bool reflex = Turn(p) < c_AreaLimit;
        lists.Push(p, reflex ? Reflex : Convex);
        reflexCount += reflex;
        p->earSlot = c_NotQueued;
        if (normals != nullptr)
        {
            // A vertex the mesh has no room for has no normal to read.
            p->hasNormal = p->vertex < meshBuffer->vertexCapacity && normals[p->vertex].LengthSq() != 0;
            if (p->hasNormal)
            {
                p->normal = normals[p->vertex];
            }
        }
        p = p->next;
    } while (p != start);
    // Reflex points only ever leave their class, so the sorted look-up made now holds every one to come.
    const std::vector<ReflexByU>* reflexByU = nullptr;
    if (reflexCount >= c_ReflexLookUp)
    {
        SortReflexByU(lists.heads[Reflex], scratch.reflex);
        reflexByU = &scratch.reflex;
    }
    // A region is most often four convex points, a cell that a trim cuts across: of them one ear is cut,
    // and the last triangle is what is left, so their ears are chosen without the queue.
    const bool quad = m == 4 && reflexCount == 0;
    EarQueue ears(scratch.ears);
    // Without normals no ear faces away.
    auto measure = [&ears, normals](TrimPoint* q)
    {
        CalculateTrianglePerimeter(q);
        q->facesAway = false;
        ears.Insert(q, normals == nullptr);
    };
    if (!quad)
    {
        for (TrimPoint* q = lists.heads[Convex]; q != nullptr;)
        {
            TrimPoint* next = q->classNext;
            if (HoldsNoReflex(q, lists.heads[Reflex], reflexByU))
            {
                lists.Move(q, Ear);
            }
            q = next;
        }
        for (TrimPoint* q = lists.heads[Ear]; q != nullptr; q = q->classNext)
        {
            measure(q);
        }
    }

    // A full triangle array ends the clipping rather than writing past it.
    auto emit = [&](const TrimPoint* a, const TrimPoint* b, const TrimPoint* c)
    {
        if (*output.written >= output.capacity)
        {
            return false;
        }
        LTriFace& face = output.triangles[(*output.written)++];
        face.v[0] = uint32_t(a->vertex);
        face.v[1] = uint32_t(b->vertex);
        face.v[2] = uint32_t(c->vertex);
        face.styleIndex = 0;
        return true;
    };

    while (m > 3)
    {
        TrimPoint* t = quad ? FirstEarOfQuad(start, normals) : lists.heads[Ear] != nullptr ? ears.Take() : nullptr;
        if (t != nullptr)
        {
            lists.Cut(t);
        }
        else if (lists.heads[Convex] != nullptr)
        {
            t = lists.heads[Convex];
            lists.Cut(t);
        }
        else if ((t = FlattestReflex(lists.heads[Reflex], start)) != nullptr)
        {
            // Where two edges' ends meet a hair apart, the ring doubles a corner or turns back in a
            // spike too small to show; once the rest is clipped such points may be all that is left,
            // none of them convex. The flattest is cut off as a sliver without area, so that the ring
            // becomes a polygon again (or is closed up, when it only runs back along itself) rather
            // than leave the rest of the region open. The ring still ran out of ears: a caller that can
            // triangulate otherwise learns of it.
            fail();
            lists.Cut(t);
        }
        else
        {
            fail();
            return;
        }
        if (!emit(t->prev, t, t->next))
        {
            fail();
            return;
        }
        t->prev->next = t->next;
        t->next->prev = t->prev;
        if (t == start)
        {
            start = t->next;
        }
        --m;
        // What is left is the last triangle, taken as it lies: no ear is chosen any more.
        if (m == 3)
        {
            break;
        }
        TrimPoint* neighbours[2] = {t->prev, t->next};
        for (TrimPoint* q : neighbours)
        {
            if (q->earState == Reflex && Turn(q) >= c_AreaLimit)
            {
                lists.Move(q, Convex);
            }
        }
        for (TrimPoint* q : neighbours)
        {
            if (q->earState == Reflex)
            {
                continue;
            }
            if (HoldsNoReflex(q, lists.heads[Reflex], reflexByU))
            {
                if (q->earState == Convex)
                {
                    lists.Move(q, Ear);
                }
                measure(q);
            }
            else if (q->earState == Ear)
            {
                ears.Erase(q);
                lists.Move(q, Convex);
            }
        }
        // The ears next to the neighbours look at the neighbours' new ears, and
        // their own triangles are unchanged. One whose facing was not asked yet
        // keeps its entry; one that faced away may not any more, and is asked
        // again when it comes to the top.
        for (TrimPoint* q : {neighbours[0]->prev, neighbours[1]->next})
        {
            if (q->earState == Ear && q->facesAway && q != neighbours[0] && q != neighbours[1])
            {
                q->facesAway = false;
                ears.Insert(q, false);
            }
        }
    }
    if (!emit(start, start->next, start->next->next))
    {
        fail();
    }
}
