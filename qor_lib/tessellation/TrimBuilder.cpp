#include "tessellation/TrimBuilder.h"

#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwCurve.h"

#include <cmath>

namespace
{
constexpr double c_InCellTol = 1e-10;
constexpr double c_CornerJitter = 2e-9;
// How far past a side of its cell a point may lie by rounding (jitter included).
constexpr double c_PastSideTol = 1e-8;

bool InCell(const UVDomain& d, const BasePoint2D<double>& uv, double tol)
{
    return d.uMin - tol <= uv.x && uv.x <= d.uMax + tol && d.vMin - tol <= uv.y && uv.y <= d.vMax + tol;
}

// True when the point lies in the cell outside the bands along its sides in
// which SnapToEdges moves points (the bands computed exactly as there) and
// off its sides: then the point is in the cell and neither snapping nor
// corner jitter changes it. Most samples of a loop lie so.
bool ClearOfSides(const UVDomain& d, const BasePoint2D<double>& uv)
{
    const double du = 1e-8 * (d.uMax - d.uMin);
    const double dv = 1e-8 * (d.vMax - d.vMin);
    return uv.x >= d.uMin + du && uv.x <= d.uMax - du && uv.y >= d.vMin + dv && uv.y <= d.vMax - dv &&
           uv.x > d.uMin && uv.x < d.uMax;
}

// Side of the cell the point lies on, by exact comparison; 0 for none.
CellSide SideOf(const UVDomain& d, const BasePoint2D<double>& uv)
{
    if (uv.x == d.uMin)
        return CellSide_Left;
    if (uv.x == d.uMax)
        return CellSide_Right;
    if (uv.y == d.vMin)
        return CellSide_Bottom;
    if (uv.y == d.vMax)
        return CellSide_Top;
    return CellSide_None;
}

// The side of cell `from` along which it shares a stretch of border with
// cell `to`; CellSide_None for cells that touch at a corner only, or not at all.
CellSide SideFacing(const UVDomain& from, const UVDomain& to)
{
    const bool overlapU = to.uMin < from.uMax && from.uMin < to.uMax;
    const bool overlapV = to.vMin < from.vMax && from.vMin < to.vMax;
    if (overlapU && to.vMin == from.vMax)
        return CellSide_Top;
    if (overlapU && to.vMax == from.vMin)
        return CellSide_Bottom;
    if (overlapV && to.uMin == from.uMax)
        return CellSide_Right;
    if (overlapV && to.uMax == from.uMin)
        return CellSide_Left;
    return CellSide_None;
}

// The side a point lies just past (by rounding, within c_PastSideTol) with
// the step to uv going on away from the cell through it; CellSide_None when
// there is none but `entered`.
CellSide SideJustPassed(const UVDomain& d, const BasePoint2D<double>& p, const BasePoint2D<double>& uv,
                        CellSide entered)
{
    auto past = [](double beyond) { return beyond > 0 && beyond <= c_PastSideTol; };
    if (entered != CellSide_Bottom && past(d.vMin - p.y) && uv.y < p.y)
        return CellSide_Bottom;
    if (entered != CellSide_Top && past(p.y - d.vMax) && uv.y > p.y)
        return CellSide_Top;
    if (entered != CellSide_Left && past(d.uMin - p.x) && uv.x < p.x)
        return CellSide_Left;
    if (entered != CellSide_Right && past(p.x - d.uMax) && uv.x > p.x)
        return CellSide_Right;
    return CellSide_None;
}

// The neighbour list of a side (lists come left, top, right, bottom).
NeighborListNode* NeighborsOn(const SurfaceNode* cell, CellSide side)
{
    switch (side)
    {
    case CellSide_Left:
        return cell->neighbors[Side_Left];
    case CellSide_Right:
        return cell->neighbors[Side_Right];
    case CellSide_Bottom:
        return cell->neighbors[Side_Bottom];
    case CellSide_Top:
        return cell->neighbors[Side_Top];
    default:
        return nullptr;
    }
}

// A step from p to uv that runs along a side of the cell, with the face (on
// the loop's left) across that side, belongs to the cell there: left in this
// cell, its points would bound nothing here while the cell across would mesh
// its side as one straight chord past them. Returns that neighbour (and, when
// asked, the side): the one holding p that goes on the way the step goes;
// null when the step runs along no such side or, at a corner, leaves this
// side's neighbours (the walk then goes round the corner first). Never back
// across `entered`.
SurfaceNode* RunAcrossSide(const SurfaceNode* cell, const BasePoint2D<double>& p, const BasePoint2D<double>& uv,
                           CellSide entered, CellSide* sideOut = nullptr)
{
    const UVDomain& d = cell->domain;
    CellSide side = CellSide_None;
    auto on = [](double a, double b) { return std::abs(a - b) < c_InCellTol; };
    // Steps within the snapping band have no direction worth following.
    const double du = 1e-8 * (d.uMax - d.uMin);
    const double dv = 1e-8 * (d.vMax - d.vMin);
    if (on(p.y, d.vMax) && on(uv.y, d.vMax) && uv.x > p.x + du)
        side = CellSide_Top;
    else if (on(p.y, d.vMin) && on(uv.y, d.vMin) && uv.x < p.x - du)
        side = CellSide_Bottom;
    else if (on(p.x, d.uMax) && on(uv.x, d.uMax) && uv.y < p.y - dv)
        side = CellSide_Right;
    else if (on(p.x, d.uMin) && on(uv.x, d.uMin) && uv.y > p.y + dv)
        side = CellSide_Left;
    else
        return nullptr;
    if (side == entered)
        return nullptr;
    const bool alongU = side == CellSide_Top || side == CellSide_Bottom;
    for (NeighborListNode* n = NeighborsOn(cell, side); n != nullptr; n = n->next)
    {
        const UVDomain& nd = n->neighbor->domain;
        const bool ahead = alongU ? (uv.x > p.x ? nd.uMax > p.x : nd.uMin < p.x)
                                  : (uv.y > p.y ? nd.vMax > p.y : nd.vMin < p.y);
        if (ahead && InCell(nd, p, c_InCellTol))
        {
            if (sideOut != nullptr)
                *sideOut = side;
            return n->neighbor;
        }
    }
    return nullptr;
}

void Append(TrimSegment* segment, TrimPoint* p)
{
    p->prev = segment->tail;
    p->next = nullptr;
    (segment->tail != nullptr ? segment->tail->next : segment->head) = p;
    segment->tail = p;
}

void RemoveTail(TrimSegment* segment)
{
    TrimPoint* tail = segment->tail;
    segment->tail = tail->prev;
    (segment->tail != nullptr ? segment->tail->next : segment->head) = nullptr;
    tail->prev = nullptr;
    tail->next = nullptr;
}

// Puts p at the front of the chain of points merged into into.
void MergeInto(TrimPoint* p, TrimPoint* into)
{
    p->prev = nullptr;
    p->next = into->replaced;
    if (into->replaced != nullptr)
    {
        into->replaced->prev = p;
    }
    into->replaced = p;
    p->replacedBy = into;
}
} // namespace

CellSide OppositeSide(CellSide side)
{
    static constexpr CellSide opposite[] = {CellSide_Right, CellSide_Left, CellSide_Top, CellSide_Bottom};
    return side == CellSide_None ? CellSide_None : opposite[side - 1];
}

void SnapToEdges(const SurfaceNode* cell, BasePoint2D<double>& uv)
{
    auto snap = [](double& x, double lo, double hi)
    {
        const double d = 1e-8 * (hi - lo);
        if (x < lo + d)
            x = lo;
        else if (x > hi - d)
            x = hi;
    };
    snap(uv.x, cell->domain.uMin, cell->domain.uMax);
    snap(uv.y, cell->domain.vMin, cell->domain.vMax);
}

bool JitterFromCorner(const UVDomain& cell, BasePoint2D<double>& uv, const BasePoint2D<double>& previous)
{
    // Most points lie on no corner: the cheapest tests go first.
    const bool onU = uv.x == cell.uMin || uv.x == cell.uMax;
    if (!onU || !(uv.y == cell.vMin || uv.y == cell.vMax))
    {
        return false;
    }
    const bool insideSquare = uv.x != 0 && uv.x != 1 && uv.y != 0 && uv.y != 1;
    if (!insideSquare || std::abs(uv.x - previous.x) < 1e-12 || std::abs(uv.y - previous.y) < 1e-12)
    {
        return false;
    }
    uv.x += uv.x == cell.uMin ? c_CornerJitter : -c_CornerJitter;
    return true;
}

// The helpers of every sample are defined inline: in the position-independent
// library a function with external linkage is called through the PLT and
// never inlined.
inline TrimPoint* TrimBuilder::NewPoint(const BasePoint2D<double>& uv, const BasePoint3D<double>& point,
                                        IwEdgeuse* use, double edgeParam, int64_t index)
{
    MemoryPool<TrimPoint>& pool = tree->vars.trimPointPool;
    TrimPoint* p = pool.Allocate(1);
    // Every trim sample makes a point: the fields are stored one by one, as a
    // zeroing of the whole record followed by the values costs more here.
    p->prev = nullptr;
    p->next = nullptr;
    p->uv = uv;
    p->point = point;
    p->vertex = c_UnassignedVertex;
    p->edgeuse = use;
    p->edgeParam = edgeParam;
    p->edgeVertices = use != nullptr ? trimVertices : nullptr;
    p->edgeVertexIndex = index;
    p->partner = nullptr;
    p->twin = nullptr;
    p->replaced = nullptr;
    p->replacedBy = nullptr;
    p->onTrim = true;
    p->flatTip = false;
    p->earState = 0;
    p->classPrev = nullptr;
    p->classNext = nullptr;
    p->perimeter = 0;
    p->maxAbsCos = 0;
    return p;
}

TrimSegment* TrimBuilder::NewSegment(SurfaceNode* cell)
{
    MemoryPool<TrimSegment>& pool = tree->vars.trimSegmentPool;
    TrimSegment* s = pool.Allocate(1);
    *s = {};
    s->pool = &pool;
    s->cell = cell;
    s->loopKind = loopKind;
    s->entryIndex = -1;
    s->exitIndex = -1;
    return s;
}

inline int64_t TrimBuilder::RecordEdgeParam(double edgeParam)
{
    if (edgeuse == nullptr || trimVertices == nullptr || trimParams == nullptr)
    {
        return -1;
    }
    trimVertices->push_back(c_UnassignedVertex);
    trimParams->push_back(edgeParam);
    return int64_t(trimVertices->size()) - 1;
}

void TrimBuilder::ProcessTrimPoint(BasePoint2D<double>& uv, const BasePoint3D<double>& point, double edgeParam)
{
    if (currentSegment == nullptr)
    {
        if (tree->root == nullptr)
        {
            return;
        }
        SurfaceNode* cell = tree->root->kind == 1 ? tree->RecursiveFindNode(static_cast<SplitNode*>(tree->root), uv)
                                                  : static_cast<SurfaceNode*>(tree->root);
        if (cell == nullptr)
        {
            return;
        }
        SnapToEdges(cell, uv);
        firstSegment = currentSegment = NewSegment(cell);
        const int64_t index = RecordEdgeParam(edgeParam);
        Append(currentSegment, NewPoint(uv, point, edgeuse, edgeParam, index));
        return;
    }
    if (firstSegment == currentSegment && currentSegment->head == currentSegment->tail)
    {
        JitterFromCorner(currentSegment->cell->domain, currentSegment->head->uv, uv);
    }

    const SurfaceNode* start = currentSegment->cell;
    bool stays = ClearOfSides(start->domain, uv);
    if (!stays && InCell(start->domain, uv, c_InCellTol))
    {
        SnapToEdges(start, uv);
        JitterFromCorner(start->domain, uv, currentSegment->tail->uv);
        stays = RunAcrossSide(start, currentSegment->tail->uv, uv, CellSide_None) == nullptr;
    }
    if (stays)
    {
        TrimPoint* p = currentSegment->tail;
        if (edgeuse != nullptr)
        {
            if (p->edgeuse == edgeuse && p->edgeParam == edgeParam)
            {
                return;
            }
            const int64_t index = RecordEdgeParam(edgeParam);
            TrimPoint* added = NewPoint(uv, point, edgeuse, edgeParam, index);
            if (p->edgeuse != edgeuse && p->uv == uv)
            {
                // The end of the previous edge: one point that both edges' lists receive.
                RemoveTail(currentSegment);
                Append(currentSegment, added);
                added->replaced = p;
                p->replacedBy = added;
                return;
            }
            Append(currentSegment, added);
            return;
        }
        Append(currentSegment, NewPoint(uv, point, nullptr, edgeParam, -1));
        return;
    }

    CellSide entered = CellSide_None;
    // A straight step crosses each (convex) cell once at most: more crossings than cells is a walk
    // caught circling a corner a rounding error away, which would never end.
    const uint64_t crossingLimit = tree->CellCount() + 4;
    for (uint64_t crossings = 0;; ++crossings)
    {
        if (crossings > crossingLimit)
        {
            failed = true;
            return;
        }
        TrimPoint* p = currentSegment->tail;
        SurfaceNode* cell = currentSegment->cell;
        const UVDomain& d = cell->domain;
        CellSide side = CellSide_None;
        BasePoint2D<double> x;
        double w = 0;
        SurfaceNode* across = RunAcrossSide(cell, p->uv, uv, entered, &side);
        if (across != nullptr)
        {
            x = p->uv;
        }
        else if (entered != CellSide_Bottom && std::abs(p->uv.y - d.vMin) < c_InCellTol && uv.y < d.vMin - c_InCellTol)
        {
            side = CellSide_Bottom;
            x = {p->uv.x, d.vMin};
        }
        else if (entered != CellSide_Top && std::abs(p->uv.y - d.vMax) < c_InCellTol && uv.y > d.vMax + c_InCellTol)
        {
            side = CellSide_Top;
            x = {p->uv.x, d.vMax};
        }
        else if (entered != CellSide_Left && std::abs(p->uv.x - d.uMin) < c_InCellTol && uv.x < d.uMin - c_InCellTol)
        {
            side = CellSide_Left;
            x = {d.uMin, p->uv.y};
        }
        else if (entered != CellSide_Right && std::abs(p->uv.x - d.uMax) < c_InCellTol && uv.x > d.uMax + c_InCellTol)
        {
            side = CellSide_Right;
            x = {d.uMax, p->uv.y};
        }
        else
        {
            double best = 1;
            const double dv = uv.y - p->uv.y;
            const double du = uv.x - p->uv.x;
            auto consider = [&](CellSide candidate, double s)
            {
                if (candidate != entered && s > 0 && s < best)
                {
                    best = s;
                    side = candidate;
                }
            };
            if (dv != 0)
            {
                consider(CellSide_Bottom, (d.vMin - p->uv.y) / dv);
                consider(CellSide_Top, (d.vMax - p->uv.y) / dv);
            }
            if (du != 0)
            {
                consider(CellSide_Left, (d.uMin - p->uv.x) / du);
                consider(CellSide_Right, (d.uMax - p->uv.x) / du);
            }
            if (side == CellSide_None)
            {
                // From a point a rounding error past a side, a step going on
                // that way leaves through that side where it starts.
                side = SideJustPassed(d, p->uv, uv, entered);
                best = 0;
            }
            if (side == CellSide_None)
            {
                failed = true;
                return;
            }
            w = best;
            x = p->uv + (uv - p->uv) * w;
            switch (side)
            {
            case CellSide_Left:
                x.x = d.uMin;
                break;
            case CellSide_Right:
                x.x = d.uMax;
                break;
            case CellSide_Bottom:
                x.y = d.vMin;
                break;
            default:
                x.y = d.vMax;
                break;
            }
        }
        // A run crosses at its start, which lies on the side already.
        if (across == nullptr)
        {
            SnapToEdges(cell, x);
            if (JitterFromCorner(d, x, p->uv))
            {
                side = SideOf(d, x);
                if (side == CellSide_None)
                {
                    failed = true;
                    return;
                }
            }
            if ((side == CellSide_Left || side == CellSide_Right) && x.x == uv.x)
            {
                x.y = uv.y;
                w = 1;
            }
            else if ((side == CellSide_Bottom || side == CellSide_Top) && x.y == uv.y)
            {
                x.x = uv.x;
                w = 1;
            }
        }

        // The crossing's 3D point and edge parameter.
        BasePoint3D<double> q3 = p->point + (point - p->point) * w;
        IwEdgeuse* crossingUse = nullptr;
        double q = 0;
        if (edgeuse != nullptr && p->edgeuse == edgeuse)
        {
            crossingUse = edgeuse;
            q = p->edgeParam + w * (edgeParam - p->edgeParam);
            const double toP = (q3 - p->point).LengthSq();
            const double toNew = (q3 - point).LengthSq();
            if ((std::abs(w) < 1e-10 && std::abs(w) < std::abs(w - 1)) || (toP < toNew && toP < toleranceSq))
            {
                q3 = p->point;
                q = p->edgeParam;
            }
            else if ((std::abs(w - 1) < 1e-10 && std::abs(w - 1) < std::abs(w)) ||
                     (toNew < toP && toNew < toleranceSq))
            {
                q3 = point;
                q = edgeParam;
            }
            if (!linearCrossings && edgeCurve != nullptr && q != p->edgeParam && q != edgeParam)
            {
                IwPoint3d onCurve;
                if (edgeCurve->EvaluatePoint(q, onCurve) == IW_SUCCESS)
                {
                    q3 = {onCurve.x, onCurve.y, onCurve.z};
                }
            }
            if (splitParams != nullptr)
            {
                splitParams->push_back(q);
            }
        }

        SurfaceNode* neighbour = across;
        for (NeighborListNode* n = neighbour == nullptr ? NeighborsOn(cell, side) : nullptr; n != nullptr; n = n->next)
        {
            if (InCell(n->neighbor->domain, x, 0))
            {
                neighbour = n->neighbor;
                break;
            }
        }
        if (neighbour == nullptr)
        {
            failed = true;
            return;
        }

        // Close the segment at the crossing, unless its last point already is it.
        const bool isP = crossingUse != nullptr ? (p->edgeuse == crossingUse && p->edgeParam == q) : p->uv == x;
        // The point closing the segment, which the next segment starts with (pool points never move).
        const TrimPoint* crossing = p;
        int64_t crossingIndex = -1;
        if (isP)
        {
            // The point a tolerance from the side stands for the crossing: it moves onto the side, so
            // that the walk goes on from inside the neighbour.
            p->uv = x;
            crossingIndex = crossingUse != nullptr ? int64_t(trimVertices->size()) - 1 : -1;
        }
        else
        {
            if (crossingUse != nullptr && trimVertices != nullptr && trimParams != nullptr)
            {
                trimVertices->push_back(c_UnassignedVertex);
                trimParams->push_back(q);
                crossingIndex = int64_t(trimVertices->size()) - 1;
            }
            TrimPoint* j = NewPoint(x, q3, crossingUse, q, crossingIndex);
            Append(currentSegment, j);
            crossing = j;
        }
        currentSegment->exitSide = side;
        TrimSegment* next = NewSegment(neighbour);
        next->prev = currentSegment;
        currentSegment->next = next;
        next->entrySide = OppositeSide(side);
        currentSegment = next;
        Append(next,
               NewPoint(crossing->uv, crossing->point, crossing->edgeuse, crossing->edgeParam, crossingIndex));
        next->head->edgeVertices = crossing->edgeVertices;
        entered = CellSide(next->entrySide);
        if (InCell(neighbour->domain, uv, c_InCellTol) &&
            RunAcrossSide(neighbour, next->head->uv, uv, entered) == nullptr)
        {
            break;
        }
    }

    TrimPoint* p = currentSegment->tail;
    SnapToEdges(currentSegment->cell, uv);
    JitterFromCorner(currentSegment->cell->domain, uv, p->uv);
    int64_t index = -1;
    if (edgeuse != nullptr)
    {
        if (p->edgeuse == edgeuse && p->edgeParam == edgeParam)
        {
            return;
        }
        index = RecordEdgeParam(edgeParam);
    }
    else if (p->uv == uv)
    {
        return;
    }
    Append(currentSegment, NewPoint(uv, point, edgeuse, edgeParam, index));
}

void TrimBuilder::End()
{
    edgeuse = nullptr;
    edgeCurve = nullptr;
    splitParams = nullptr;
    trimVertices = nullptr;
    trimParams = nullptr;
    if (firstSegment == nullptr)
    {
        return;
    }
    TrimPoint* first = firstSegment->head;
    if (first->uv != currentSegment->tail->uv)
    {
        // The closing walk; the first point's own parameters are passed, so
        // snapping or jitter moves it too and the loop closes exactly.
        ProcessTrimPoint(first->uv, first->point, 0);
    }
    if (firstSegment == currentSegment)
    {
        TrimSegment* s = firstSegment;
        if (s->head == s->tail)
        {
            return;
        }
        s->nextInCell = s->cell->trimSegments;
        s->cell->trimSegments = s;
        if (s->head->uv == s->tail->uv)
        {
            TrimPoint* tail = s->tail;
            RemoveTail(s);
            MergeInto(tail, s->head);
        }
        return;
    }
    if (firstSegment->cell == currentSegment->cell)
    {
        TrimSegment* f = firstSegment;
        TrimSegment* c = currentSegment;
        TrimPoint* removed = f->head;
        TrimPoint* formerTail = c->tail;
        TrimPoint* rest = removed->next;
        removed->next = nullptr;
        for (TrimPoint* p = rest; p != nullptr;)
        {
            TrimPoint* following = p->next;
            Append(c, p);
            p = following;
        }
        MergeInto(removed, formerTail);
        f->head = f->tail = nullptr;
        c->exitSide = f->exitSide;
        c->next = f->next;
        f->next->prev = c;
        firstSegment = f->next;
    }
    else
    {
        // The loop closes where it began, on the border of the two cells. At a
        // corner of both, the point alone does not tell which side that is (a
        // loop begun in the lower cell and closed in the upper one would leave
        // and enter both by their right sides); the cells' shared side does.
        const CellSide closing = SideFacing(currentSegment->cell->domain, firstSegment->cell->domain);
        firstSegment->entrySide = closing != CellSide_None ? OppositeSide(closing)
                                                           : SideOf(firstSegment->cell->domain, firstSegment->head->uv);
        currentSegment->exitSide =
            closing != CellSide_None ? closing : SideOf(currentSegment->cell->domain, currentSegment->tail->uv);
        currentSegment->next = firstSegment;
        firstSegment->prev = currentSegment;
    }

    TrimSegment* s = firstSegment;
    do
    {
        TrimSegment* following = s->next;
        const bool onePoint = s->head == s->tail;
        if (onePoint && s->entrySide == s->exitSide)
        {
            s = following;
            continue;
        }
        if (onePoint)
        {
            TrimPoint* copy = tree->vars.trimPointPool.Allocate(1);
            *copy = {};
            copy->uv = s->head->uv;
            copy->point = s->head->point;
            copy->onTrim = s->head->onTrim;
            copy->vertex = c_UnassignedVertex;
            copy->edgeVertexIndex = -1;
            Append(s, copy);
            copy->twin = s->head;
            s->head->twin = copy;
        }
        s->nextInCell = s->cell->trimSegments;
        s->cell->trimSegments = s;
        if (s->head != s->tail)
        {
            s->head->partner = s->prev->tail;
            s->tail->partner = s->next->head;
        }
        s = following;
    } while (s != firstSegment);
}
