/*
 * Builds a binary tree of rectangular surface cells over a parameter domain scaled to 0..1 and
 * refines it by cutting leaves. The start-up path turns a spline surface into Bezier patches,
 * arranges them as a grid between the knots, halves that grid into a tree and then links cells
 * that share a side or a corner. A later cut keeps the old cell as the low half, adds a new cell
 * as the high half, and repairs the links around both before the split node takes the cell's
 * place. SetDomain has to come before InitializeFromBeziers, which scales knots with the offsets
 * and scales set there. Nodes and links live in pools reached through vars, which the destructor
 * rewinds, so pointers into the tree end with it.
 */
#include "tessellation/UVKdTree.h"

#include "kernel/BezierDecomposition.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double c_DegreesToRadians = std::numbers::pi / 180;
constexpr double c_DefaultRoughAngle = 35 * c_DegreesToRadians;

// Angles below one degree (and NaN) become one degree.
double AngleLimitRadians(double degrees)
{
    return (degrees >= 1 ? degrees : 1) * c_DegreesToRadians;
}

// The distinct knot values of a direction inside the surface's domain, normalised. The kernel's own
// distinct knots are read: the knot vectors of the fitting library's record would copy the surface.
void NaturalKnots(const IwBSplineSurface* surface, int direction, double offset, double scale,
                  std::vector<double>& out)
{
    IwTArray<double> knots;
    surface->GetKnots(direction, knots);
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    const IwExtent1d& range = direction == 0 ? domain.u : domain.v;
    out.clear();
    for (double knot : knots)
    {
        // Keeping a knot only if it exceeds the last one kept collapses repeats: with a domain of
        // 0 to 5, the knots 0, 0, 0, 2, 5, 5, 5 give 0, 2, 5. The result is strictly increasing,
        // so the grid has no cell of zero width.
        if (knot >= range.min && knot <= range.max && (out.empty() || knot > out.back()))
        {
            out.push_back(knot);
        }
    }
    for (double& knot : out)
    {
        knot = (knot + offset) * scale;
    }
    if (out.size() >= 2)
    {
        // Offset and scale can round the last knot to just beside 1. Pinning both ends makes the
        // border cells finish exactly on the unit square. With fewer than two knots there is no
        // interval, and the caller builds nothing.
        out.front() = 0;
        out.back() = 1;
    }
}

NeighborListNode* NewNeighbor(MemoryPool<NeighborListNode>& pool, SurfaceNode* neighbor,
                              NeighborListNode* next)
{
    // The entry goes in front of `next`, so the caller must store the result as the new list head.
    // The twin stays null until LinkNeighbors has both entries of the pair.
    NeighborListNode* entry = pool.Allocate(1);
    entry->pool = &pool;
    entry->next = next;
    entry->twin = nullptr;
    entry->neighbor = neighbor;
    return entry;
}

// Cells a and b touch along a's `side`; pushes a twin pair onto both lists.
void LinkNeighbors(MemoryPool<NeighborListNode>& pool, SurfaceNode* a, int side, SurfaceNode* b)
{
    // This relies on sides being numbered around the cell, so that opposite sides are two apart:
    // side 3 pairs with side 1, as (3 + 2) % 4 = 1.
    const int opposite = (side + 2) % 4;
    NeighborListNode* ab = NewNeighbor(pool, b, a->neighbors[side]);
    NeighborListNode* ba = NewNeighbor(pool, a, b->neighbors[opposite]);
    // The twin lets a cut rename the cell in its neighbour's list directly, without searching that
    // list.
    ab->twin = ba;
    ba->twin = ab;
    a->neighbors[side] = ab;
    b->neighbors[opposite] = ba;
}

void SetCorner(SurfaceNode* cell, int corner, SurfaceNode* a, SurfaceNode* b, SurfaceNode* c)
{
    // The three cells run counter-clockwise round the corner point, starting after the cell
    // itself. The 2 - e lookup in CutCell depends on this order, and null stands for no cell
    // listed there.
    cell->cornerNeighbors[corner][0] = a;
    cell->cornerNeighbors[corner][1] = b;
    cell->cornerNeighbors[corner][2] = c;
}

// Where each cell of a corner list touches the point: corner 0's {left, diagonal,
// below} touch it at their corners {1, 3, 2}, and so on.
constexpr int c_TouchCorner[4][3] = {{1, 3, 2}, {3, 2, 0}, {0, 1, 3}, {2, 0, 1}};

// One cut direction: the cell's high side (taken over by the upper half), the two
// sides the cut crosses, and the corners that move to the upper half.
struct CutFrame
{
    int highSide;
    int crossSides[2];
    int movedCorners[2];
};

// Corner numbers use bit 0 for the high u end and bit 1 for the high v end. A cut at v therefore
// moves corners 2 and 3, and a cut at u moves 1 and 3.
constexpr CutFrame c_CutAtV{Side_Top, {Side_Left, Side_Right}, {2, 3}};
constexpr CutFrame c_CutAtU{Side_Right, {Side_Bottom, Side_Top}, {1, 3}};

void SetCornerIf(SurfaceNode* cell, int corner, SurfaceNode* a, SurfaceNode* b, SurfaceNode* c)
{
    if (cell != nullptr)
    {
        SetCorner(cell, corner, a, b, c);
    }
}

// A neighbour b across a crossed side ends exactly at the cut: the cell, its
// upper half, b and the cell d beyond b's end meet at one point, each at its own
// corner, and each lists the other three counter-clockwise.
void LinkFourCells(SplitDir_Type dir, int side, SurfaceNode* cell, SurfaceNode* upper, SurfaceNode* b)
{
    if (dir == SplitDir_V && side == Side_Left)
    {
        // b lies to the left and ends at the cut, so its upper right corner 3 is the meeting
        // point, and entry 2 there is the cell above b. The other branches find d the same way,
        // from the corner with which b touches the point.
        SurfaceNode* d = b->cornerNeighbors[3][2];
        SetCorner(cell, 2, upper, d, b);
        SetCorner(upper, 0, d, b, cell);
        SetCorner(b, 3, cell, upper, d);
        SetCornerIf(d, 1, b, cell, upper);
    }
    else if (dir == SplitDir_V)
    {
        SurfaceNode* d = b->cornerNeighbors[2][0];
        SetCorner(cell, 3, b, d, upper);
        SetCorner(upper, 1, cell, b, d);
        SetCorner(b, 2, d, upper, cell);
        SetCornerIf(d, 0, upper, cell, b);
    }
    else if (side == Side_Bottom)
    {
        SurfaceNode* d = b->cornerNeighbors[3][0];
        SetCorner(cell, 1, b, d, upper);
        SetCorner(upper, 0, cell, b, d);
        SetCorner(b, 3, d, upper, cell);
        SetCornerIf(d, 2, upper, cell, b);
    }
    else
    {
        SurfaceNode* d = b->cornerNeighbors[1][2];
        SetCorner(cell, 3, upper, d, b);
        SetCorner(upper, 2, d, b, cell);
        SetCorner(b, 1, cell, upper, d);
        SetCornerIf(d, 0, b, cell, upper);
    }
}

double LowOf(const UVDomain& d, SplitDir_Type dir)
{
    return dir == SplitDir_V ? d.vMin : d.uMin;
}
double HighOf(const UVDomain& d, SplitDir_Type dir)
{
    return dir == SplitDir_V ? d.vMax : d.uMax;
}
} // namespace

void SurfaceNode::InitializeCell(UVKdTreeNode* parentNode)
{
    parent = parentNode;
    // Kind 0 marks a leaf. RecursiveFindNode descends while the kind is 1 and then casts to
    // SurfaceNode, so a leaf must not carry 1.
    kind = 0;
    domain = {};
    std::fill(std::begin(neighbors), std::end(neighbors), nullptr);
    for (auto& corner : cornerNeighbors)
    {
        std::fill(std::begin(corner), std::end(corner), nullptr);
    }
    std::fill(std::begin(cornerVertex), std::end(cornerVertex), -1);
    centerVertex = -1;
    trimSegments = nullptr;
    trimRegions = nullptr;
    isActive = false;
    uSplitCount = 0;
    vSplitCount = 0;
}

bool MaxEdgeLengthApplies(int32_t applyTo, bool planar)
{
    // 0 selects non-planar faces, 1 planar faces and 2 both; other values select none.
    return applyTo == 2 || (applyTo == 0 && !planar) || (applyTo == 1 && planar);
}

UVKdTree::UVKdTree(TessEdgeMap* edgeMap, const MeshSettings& settings, bool reversed,
                   LinearizeScreenInfo* screenInfo)
    : edgeMap(edgeMap), vars(GetTessVars()), meshBuffer(&vars.meshBuffer), tolerance(GetTolerance()),
      roughAngle(c_DefaultRoughAngle), reversed(reversed), screenInfo(screenInfo)
{
    srfAngle = AngleLimitRadians(settings.srfAngleDegrees);
    srfAngleCos = std::cos(srfAngle);
    // The square keeps the sign of the cosine, so limits above 90 degrees still order correctly:
    // 120 degrees has cosine -0.5 and gives -0.25, where a plain square would give 0.25, the same
    // as for 60 degrees.
    srfAngleCosSq = srfAngleCos * std::abs(srfAngleCos);
    trimAngle = AngleLimitRadians(settings.trimAngleDegrees);
    trimAngleCos = std::cos(trimAngle);
    doDetailedInflections = settings.doDetailedInflections;
    degradeLargeSurfaces = settings.degradeLargeSurfaces;
}

UVKdTree::~UVKdTree()
{
    // Cells' records may live in the byte pool: the cells go first. The pools keep their chunks for the
    // thread's next face; compaction frees them.
    nurbsNodes.clear();
    // Nodes are not released one by one: rewinding gives up whole pools at once. Another tree
    // using the same vars must therefore not be alive at this point.
    vars.bezierNodePool.Rewind();
    vars.splitNodePool.Rewind();
    vars.controlPointPool.Rewind();
    vars.surfaceBlockPool.Rewind();
    vars.neighborPool.Rewind();
    vars.trimPointPool.Rewind();
    vars.trimSegmentPool.Rewind();
    vars.trimContourPool.Rewind();
    vars.trimRegionPool.Rewind();
}

void UVKdTree::SetDomain(double uMinimum, double uMaximum, double vMinimum, double vMaximum)
{
    uMin = uMinimum;
    uMax = uMaximum;
    vMin = vMinimum;
    vMax = vMaximum;
    // Normalising is (x + offset) * scale: a u range of 2 to 6 gives offset -2 and scale 0.25, so
    // u = 3 becomes 0.25. Each range needs a width other than zero because of the division.
    uOffset = -uMin;
    uScale = 1 / (uMax - uMin);
    vOffset = -vMin;
    vScale = 1 / (vMax - vMin);
}

void UVKdTree::InitializeFromBeziers(IwBSplineSurface* surface)
{
    std::vector<double> uKnots, vKnots;
    NaturalKnots(surface, 0, uOffset, uScale, uKnots);
    NaturalKnots(surface, 1, vOffset, vScale, vKnots);
    // A direction with fewer than two distinct knots has no interval to make a cell from, so the
    // root is left as it was.
    if (uKnots.size() < 2 || vKnots.size() < 2)
    {
        return;
    }
    // The patch list sits in vars and outlives this tree, so patches from an earlier surface must
    // go before new ones are added.
    vars.bezierPatches.clear();
    CreateBeziers(surface, vars.bezierPatches);
    std::vector<SurfaceNode*> cells;
    cells.reserve(vars.bezierPatches.size());
    for (const RationalBezierSurface& patch : vars.bezierPatches)
    {
        BezierNode* cell = BezierNode::Create(vars.bezierNodePool, vars.controlPointPool, patch, nullptr);
        BorrowedBezierSurface view(cell->patch);
        // Corners 0 and 3 are diagonally opposite. When a normal can't be evaluated it is reset,
        // so nothing half written by the failed call remains.
        if (!EvaluateCornerNormal(view, 0, cell->cornerNormal0))
        {
            cell->cornerNormal0 = {};
        }
        if (!EvaluateCornerNormal(view, 3, cell->cornerNormal3))
        {
            cell->cornerNormal3 = {};
        }
        cells.push_back(cell);
    }
    // The patches must come row by row with u running fastest, because the grid finds a cell by
    // its index alone. If their number doesn't match the knot intervals, the call returns false
    // and builds no tree.
    InitializeFromSurfaces(uKnots.size(), vKnots.size(), uKnots.data(), vKnots.data(), cells);
}

bool UVKdTree::InitializeFromSurfaces(uint64_t numU, uint64_t numV, const double* uParams,
                                      const double* vParams, std::vector<SurfaceNode*>& cells)
{
    // The counts are of parameters, not cells: 4 in u and 3 in v need 3 * 2 = 6 cells, and the
    // cell at column 2, row 1 has index 1 * 3 + 2 = 5. A mismatch is refused before anything
    // changes.
    if (numU < 2 || numV < 2 || cells.empty() || cells.size() != (numU - 1) * (numV - 1))
    {
        return false;
    }
    const uint64_t perRow = numU - 1;
    const uint64_t rows = numV - 1;
    InitialSurfaceInfo info{uParams, vParams, &cells, perRow};
    RecursiveBuildInitialSurfaceTree(&root, nullptr, 0, 0, numU - 1, numV - 1, info);

    auto at = [&](uint64_t i, uint64_t j) -> SurfaceNode*
    { return i < perRow && j < rows ? cells[j * perRow + i] : nullptr; };
    MemoryPool<NeighborListNode>& pool = vars.neighborPool;
    for (uint64_t j = 0; j < rows; ++j)
    {
        for (uint64_t i = 0; i < perRow; ++i)
        {
            // Each pair is linked once, from its left and its lower cell.
            if (SurfaceNode* right = at(i + 1, j))
            {
                LinkNeighbors(pool, at(i, j), Side_Right, right);
            }
            if (SurfaceNode* above = at(i, j + 1))
            {
                LinkNeighbors(pool, at(i, j), Side_Top, above);
            }
        }
    }
    // Unsigned wrap-around at −1 lands outside the grid.
    for (uint64_t j = 0; j < rows; ++j)
    {
        for (uint64_t i = 0; i < perRow; ++i)
        {
            SurfaceNode* cell = at(i, j);
            // Corner 0 is lower left, 1 lower right, 2 upper left and 3 upper right. Each triple
            // goes counter-clockwise from the cell, which for corner 0 means left, diagonal,
            // below.
            SetCorner(cell, 0, at(i - 1, j), at(i - 1, j - 1), at(i, j - 1));
            SetCorner(cell, 1, at(i, j - 1), at(i + 1, j - 1), at(i + 1, j));
            SetCorner(cell, 2, at(i, j + 1), at(i - 1, j + 1), at(i - 1, j));
            SetCorner(cell, 3, at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return true;
}

void UVKdTree::RecursiveBuildInitialSurfaceTree(UVKdTreeNode** slot, UVKdTreeNode* parent, uint64_t uFirst,
                                                uint64_t vFirst, uint64_t uLast, uint64_t vLast,
                                                InitialSurfaceInfo& info)
{
    for (;;)
    {
        // First and last are indices of parameters, so a range from 2 to 3 is a single cell.
        // `slot` is the pointer to fill: the root, or the low or high child of the node above.
        const UVDomain domain{info.uParams[uFirst], info.vParams[vFirst], info.uParams[uLast],
                              info.vParams[vLast]};
        const uint64_t du = uLast - uFirst;
        const uint64_t dv = vLast - vFirst;
        if (du == 1 && dv == 1)
        {
            SurfaceNode* cell = (*info.cells)[uFirst + vFirst * info.cellsPerRow];
            cell->domain = domain;
            cell->parent = parent;
            *slot = cell;
            return;
        }
        SplitNode* node = vars.splitNodePool.Allocate(1);
        node->pool = &vars.splitNodePool;
        node->parent = parent;
        node->kind = 1;
        node->domain = domain;
        node->low = nullptr;
        node->high = nullptr;
        *slot = node;
        // The direction with more cells is halved, and a tie goes to v. Since one count is at
        // least 2 here, the middle falls strictly inside the range and neither half is empty: 5 by
        // 2 cells split in u into 2 and 3.
        if (dv < du)
        {
            const uint64_t middle = uFirst + du / 2;
            node->dir = SplitDir_U;
            node->split = info.uParams[middle];
            RecursiveBuildInitialSurfaceTree(&node->low, node, uFirst, vFirst, middle, vLast, info);
            uFirst = middle;
        }
        else
        {
            const uint64_t middle = vFirst + dv / 2;
            node->dir = SplitDir_V;
            node->split = info.vParams[middle];
            RecursiveBuildInitialSurfaceTree(&node->low, node, uFirst, vFirst, uLast, middle, info);
            vFirst = middle;
        }
        // The high half is handled by the next turn of the loop and only the low half recurses. As
        // each step halves a count, the recursion depth grows with the logarithm of the grid size.
        slot = &node->high;
        parent = node;
    }
}

namespace
{
// One form for each direction, so that the sides and corners the cut moves are constants and their
// loops unrolled.
template <SplitDir_Type dir> SplitNode* CutCell(UVKdTree& tree, SurfaceNode* cell, double t, double split)
{
    // `t` is the cut's place within the cell and goes to Split, while `split` is the same place in
    // tree coordinates and drives the domains and links. They must agree: in a cell from 0.5 to 1,
    // t = 0.25 belongs to split = 0.625. The negated test also turns away NaN.
    if (!(t > 0 && t < 1))
    {
        return nullptr;
    }
    SplitNode* node = tree.vars.splitNodePool.Allocate(1);
    node->pool = &tree.vars.splitNodePool;
    node->parent = cell->parent;
    node->kind = 1;
    node->domain = cell->domain;
    node->low = nullptr;
    node->high = nullptr;
    // Split runs before any link or domain is changed here, so a null result can return with the
    // tree's links intact. The node it receives is unfinished: its direction, split value and
    // children are filled in later.
    SurfaceNode* upper = cell->Split(node, dir, t, tree);
    if (upper == nullptr)
    {
        return nullptr;
    }
    node->dir = dir;
    constexpr CutFrame frame = dir == SplitDir_V ? c_CutAtV : c_CutAtU;
    if constexpr (dir == SplitDir_V)
    {
        ++cell->vSplitCount;
        // The upper half copies the domain before the cell shrinks, or it would lose its far end.
        // Both halves store the identical split value, which the exact comparisons with
        // neighbours' ends in later cuts rely on.
        upper->domain = cell->domain;
        upper->domain.vMin = split;
        cell->domain.vMax = split;
    }
    else
    {
        ++cell->uSplitCount;
        upper->domain = cell->domain;
        upper->domain.uMin = split;
        cell->domain.uMax = split;
    }

    // The high side's neighbours now touch the upper cell.
    upper->neighbors[frame.highSide] = cell->neighbors[frame.highSide];
    for (NeighborListNode* entry = upper->neighbors[frame.highSide]; entry != nullptr; entry = entry->next)
    {
        entry->twin->neighbor = upper;
    }
    // The list now belongs to the upper half. Without this reset, the link made next would be
    // chained in front of it and the cell would still list neighbours it no longer touches.
    cell->neighbors[frame.highSide] = nullptr;
    LinkNeighbors(tree.vars.neighborPool, cell, frame.highSide, upper);

    // Corners on the high side move to the upper cell, and the cells listed there
    // name it instead; the corners on the cut know only the other half until a
    // neighbour ends exactly there.
    for (int corner : frame.movedCorners)
    {
        for (int e = 0; e < 3; ++e)
        {
            SurfaceNode* other = cell->cornerNeighbors[corner][e];
            upper->cornerNeighbors[corner][e] = other;
            if (other != nullptr)
            {
                // The cell lies in the quadrant of the other's corner across from the other's in its
                // own list, and both lists run counter-clockwise: it is the other's entry 2 - e.
                SurfaceNode*& entry = other->cornerNeighbors[c_TouchCorner[corner][e]][2 - e];
                // For example, at corner 3 with e = 0 the other cell is the right neighbour. It
                // touches the point at its corner 2, where entry 2 is its left neighbour, which is
                // this cell.
                if (entry == cell)
                {
                    entry = upper;
                }
            }
        }
    }
    if constexpr (dir == SplitDir_V)
    {
        // These overwrite corners whose old entries the loop above has just handed to the upper
        // half, so they must follow it. They must also precede LinkFourCells, whose fuller lists
        // they would otherwise erase.
        SetCorner(cell, 2, upper, nullptr, nullptr);
        SetCorner(cell, 3, nullptr, nullptr, upper);
        SetCorner(upper, 0, nullptr, nullptr, cell);
        SetCorner(upper, 1, cell, nullptr, nullptr);
    }
    else
    {
        SetCorner(cell, 1, nullptr, nullptr, upper);
        SetCorner(cell, 3, upper, nullptr, nullptr);
        SetCorner(upper, 0, cell, nullptr, nullptr);
        SetCorner(upper, 2, nullptr, nullptr, cell);
    }

    // The sides crossed by the cut: each neighbour goes to the half it touches,
    // or to both when it spans the cut.
    for (int k = 0; k < 2; ++k)
    {
        const int side = frame.crossSides[k];
        NeighborListNode* entry = cell->neighbors[side];
        // The list is detached and rebuilt by pushing entries to the front, so `next` has to be
        // read before an entry is relinked. The order of neighbours along a side is not kept.
        cell->neighbors[side] = nullptr;
        while (entry != nullptr)
        {
            NeighborListNode* next = entry->next;
            SurfaceNode* b = entry->neighbor;
            // With a cut at 0.5, a neighbour from 0.25 to 0.5 stays with the cell, one from 0.5 to
            // 0.75 goes to the upper half, and one from 0.25 to 0.75 is listed by both.
            if (split >= HighOf(b->domain, dir))
            {
                entry->next = cell->neighbors[side];
                cell->neighbors[side] = entry;
                // Equality holds only if the neighbour's end is the very same double as the split.
                // A value off by one rounding step counts as spanning the cut or as ending short
                // of it, and the four corners stay unlinked.
                if (split == HighOf(b->domain, dir))
                {
                    LinkFourCells(dir, side, cell, upper, b);
                }
            }
            else if (split <= LowOf(b->domain, dir))
            {
                // A neighbour that starts exactly at the cut needs no corner work here. The one
                // that ends there is on the same side, and LinkFourCells reaches this one from it
                // as d.
                entry->next = upper->neighbors[side];
                upper->neighbors[side] = entry;
                entry->twin->neighbor = upper;
            }
            else
            {
                entry->next = cell->neighbors[side];
                cell->neighbors[side] = entry;
                // The existing pair keeps serving the low half, so the upper half needs a pair of
                // its own, and b then lists both halves on that side.
                LinkNeighbors(tree.vars.neighborPool, upper, side, b);
            }
            entry = next;
        }
    }

    node->split = split;
    // The former parent is read before the cell's parent is replaced below. A null one means the
    // cell was the whole tree, so the new node becomes the root.
    UVKdTreeNode* former = cell->parent;
    if (former == nullptr)
    {
        tree.root = node;
    }
    else
    {
        SplitNode* formerSplit = static_cast<SplitNode*>(former);
        (formerSplit->low == cell ? formerSplit->low : formerSplit->high) = node;
    }
    node->low = cell;
    node->high = upper;
    cell->parent = node;
    upper->parent = node;
    // The count was raised before this copy, so both halves record the cut that made them as well
    // as the earlier ones.
    upper->uSplitCount = cell->uSplitCount;
    upper->vSplitCount = cell->vSplitCount;
    return node;
}
} // namespace

SplitNode* UVKdTree::SubdivideSrfNode(SurfaceNode* cell, SplitDir_Type dir, double t, double split)
{
    // Returns the new split node, or null if `t` isn't strictly between 0 and 1 or the cell can't
    // be split. After success the caller's cell pointer still works but names just the low half;
    // the other half is the node's high child.
    return dir == SplitDir_V ? CutCell<SplitDir_V>(*this, cell, t, split)
                             : CutCell<SplitDir_U>(*this, cell, t, split);
}

void UVKdTree::TransformSrfUVTo01(double u, double v, BasePoint2D<double>& out) const
{
    auto normalise = [](double x, double lo, double hi)
    {
        // The ends are matched exactly so that border points give exactly 0 or 1, free of
        // rounding. This also avoids 0 / 0 when the range has no width. Values outside are
        // clamped: for a range of 2 to 6, 3 gives 0.25 and 7 gives 1.
        if (x == lo)
            return 0.0;
        if (x == hi)
            return 1.0;
        return std::clamp((x - lo) / (hi - lo), 0.0, 1.0);
    };
    out = {normalise(u, uMin, uMax), normalise(v, vMin, vMax)};
}

namespace
{
// The surface parameters of a point normalised over the tree's domain.
IwPoint2d SurfaceParameters(const UVKdTree& tree, const BasePoint2D<double>& uv)
{
    // This reverses the normalisation: over a range of 2 to 6, 0.25 gives 2 + 0.25 * 4 = 3.
    return {tree.uMin + uv.x * (tree.uMax - tree.uMin), tree.vMin + uv.y * (tree.vMax - tree.vMin)};
}
} // namespace

bool UVKdTree::PlaceOnExactSurface(const BasePoint2D<double>& uv, BasePoint3D<double>& point,
                                   BasePoint3D<double>& normal) const
{
    if (exactSurface == nullptr)
        return false;
    IwPoint3d p;
    if (exactSurface->EvaluatePoint(SurfaceParameters(*this, uv), p) != IW_SUCCESS)
        return false;
    point = {p.x, p.y, p.z};
    // The result depends on the point alone. If the normal can't be evaluated, the caller's value
    // stays in `normal` and the function still returns true.
    ExactSurfaceNormal(uv, normal);
    return true;
}

bool UVKdTree::ExactSurfaceNormal(const BasePoint2D<double>& uv, BasePoint3D<double>& normal) const
{
    IwVector3d n;
    // `normal` is written only on success. Its direction is the one the surface evaluation gives,
    // as the tree's reversed flag is not applied here.
    if (exactSurface == nullptr || exactSurface->EvaluateNormal(SurfaceParameters(*this, uv), n) != IW_SUCCESS)
        return false;
    normal = {n.x, n.y, n.z};
    return true;
}


SurfaceNode* UVKdTree::RecursiveFindNode(SplitNode* from, const BasePoint2D<double>& uv)
{
    UVKdTreeNode* node = from;
    while (node->kind == 1)
    {
        const SplitNode* split = static_cast<SplitNode*>(node);
        const double coordinate = split->dir == SplitDir_U ? uv.x : uv.y;
        // A point exactly on a cut goes to the low half, so 0.5 at a split of 0.5 goes low.
        // Coordinates are compared with normalised split values, and a point outside the domain
        // isn't rejected but ends in some leaf.
        node = coordinate > split->split ? split->high : split->low;
    }
    return static_cast<SurfaceNode*>(node);
}

NURBSNode& UVKdTree::AddNURBSNode(UVKdTreeNode* parentNode)
{
    NURBSNode& cell = nurbsNodes.emplace_back();
    // Just the upward pointer is set. Hooking the cell into its parent's low or high child and
    // linking its neighbours are left to the caller, while the cell itself stays owned by the
    // tree's list.
    cell.parent = parentNode;
    return cell;
}
