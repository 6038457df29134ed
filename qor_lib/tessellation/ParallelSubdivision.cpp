// Refining a face's display cells on several threads. Whether a cell is cut, and where, depends on
// its own points and history only. The calling thread cuts the cells of the initial grid in the tree
// one after another, in the order a single thread cuts them, which is what keeps the tree's pools,
// and the mesh numbered from them, the same as on one thread. Workers that come meanwhile take cells
// from the far end and work out their cuts, halves' points included, each into a plan of its own;
// the caller, on reaching such a cell, cuts it by its plan and only copies the points into the
// cells that are cut no further. With no worker free the caller cuts every cell itself, at the cost
// of a single thread's refinement.

#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwParallel.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
constexpr int8_t c_Leaf = -1;

// The cuts below one cell of the initial grid, depth first with the lower half first: each entry
// is a cut's direction or c_Leaf; the leaves' points and corner normals 0 and 3 follow in the same order.
struct CellPlan
{
    std::vector<int8_t> cuts;
    std::vector<BasePoint4D<double>> leafPoints;
    std::vector<BasePoint3D<double>> leafNormals;
};

struct PlanCell
{
    BasePoint4D<double>* points;
    BasePoint3D<double> normal0;
    BasePoint3D<double> normal3;
    CornerLegs legs;
    uint64_t uSplitCount;
    uint64_t vSplitCount;
    SplitDir_Type defaultDir;
};

// Plans the cells of one worker, one after another.
class Planner
{
public:
    explicit Planner(const UVKdTree& tree) : m_tree(tree) {}

    void Plan(BezierNode* cell, uint64_t depth, CellPlan& plan)
    {
        m_orderU = cell->patch.orderU;
        m_orderV = cell->patch.orderV;
        m_plan = &plan;
        const uint32_t count = cell->patch.Count();
        m_points.assign(cell->patch.points, cell->patch.points + count);
        m_highs.resize((m_tree.BezierDepthLimit() + 2) * count);
        Plan({m_points.data(), cell->cornerNormal0, cell->cornerNormal3, cell->legs, cell->uSplitCount,
              cell->vSplitCount, UVKdTree::DefaultSplitDirection(cell)},
             depth);
    }

private:
    // Mirrors UVKdTree::RecursiveSubdivideSrfNode(BezierNode*): the lower half keeps the cell's
    // points and split counts, the upper half starts its own.
    void Plan(PlanCell cell, uint64_t depth)
    {
        const BezierPatch patch{cell.points, m_orderU, m_orderV};
        SplitDir_Type dir = cell.defaultDir;
        if (!m_tree.BezierCellNeedsSplit(patch, cell.normal0, cell.normal3, cell.legs, cell.uSplitCount,
                                         cell.vSplitCount, dir))
        {
            AddLeaf(cell);
            return;
        }
        m_plan->cuts.push_back(int8_t(dir));
        BasePoint4D<double>* high = m_highs.data() + depth * patch.Count();
        PlanCell upper{high, {}, cell.normal3, {}, 0, 0, SplitDir_Type(1 - dir)};
        SplitBezierPatch(patch, dir, 0.5, cell.points, high, cell.normal0, cell.normal3, cell.normal3,
                         upper.normal0, cell.legs, upper.legs);
        ++(dir == SplitDir_V ? cell.vSplitCount : cell.uSplitCount);
        cell.defaultDir = SplitDir_Type(1 - dir);
        if (depth < m_tree.BezierDepthLimit())
        {
            Plan(cell, depth + 1);
            Plan(upper, depth + 1);
        }
        else
        {
            AddLeaf(cell);
            AddLeaf(upper);
        }
    }

    void AddLeaf(const PlanCell& cell)
    {
        m_plan->cuts.push_back(c_Leaf);
        m_plan->leafPoints.insert(m_plan->leafPoints.end(), cell.points, cell.points + m_orderU * m_orderV);
        m_plan->leafNormals.push_back(cell.normal0);
        m_plan->leafNormals.push_back(cell.normal3);
    }

    const UVKdTree& m_tree;
    uint32_t m_orderU = 0;
    uint32_t m_orderV = 0;
    CellPlan* m_plan = nullptr;
    // The cell's points, which its lower halves keep, and the upper halves waiting at each depth.
    std::vector<BasePoint4D<double>> m_points;
    std::vector<BasePoint4D<double>> m_highs;
};

void CollectCells(UVKdTreeNode* node, std::vector<BezierNode*>& cells)
{
    while (node->kind == 1)
    {
        auto* split = static_cast<SplitNode*>(node);
        CollectCells(split->low, cells);
        node = split->high;
    }
    cells.push_back(static_cast<BezierNode*>(static_cast<SurfaceNode*>(node)));
}

// Each cell of the initial grid is taken once: cut in the tree by the caller, or planned by a worker.
enum class CellState : uint8_t
{
    Free,
    Cut,
    Planning,
    Planned,
};

void Publish(std::atomic<CellState>& state, CellState value)
{
    state.store(value);
    state.notify_one();
}

struct Replay
{
    UVKdTree& tree;
    const CellPlan& plan;
    size_t cut = 0;
    size_t leaf = 0;

    void Cut(BezierNode* cell)
    {
        const int8_t entry = plan.cuts[cut++];
        if (entry == c_Leaf)
        {
            const uint32_t count = cell->patch.Count();
            std::copy_n(plan.leafPoints.data() + leaf * count, count, cell->patch.points);
            cell->cornerNormal0 = plan.leafNormals[2 * leaf];
            cell->cornerNormal3 = plan.leafNormals[2 * leaf + 1];
            ++leaf;
            return;
        }
        const auto dir = SplitDir_Type(entry);
        const UVDomain& d = cell->domain;
        const double middle = dir == SplitDir_U ? 0.5 * (d.uMin + d.uMax) : 0.5 * (d.vMin + d.vMax);
        // A display cell is always cut in the middle.
        SplitNode* node = tree.SubdivideSrfNode(cell, dir, 0.5, middle);
        Cut(static_cast<BezierNode*>(static_cast<SurfaceNode*>(node->low)));
        Cut(static_cast<BezierNode*>(static_cast<SurfaceNode*>(node->high)));
    }
};
} // namespace

void UVKdTree::SubdivideInParallel()
{
    std::vector<BezierNode*> cells;
    CollectCells(root, cells);
    std::vector<CellPlan> plans(cells.size());
    std::vector<std::atomic<CellState>> states(cells.size());
    // The next cell from the end for a worker to take.
    std::atomic<std::ptrdiff_t> fromEnd{std::ptrdiff_t(cells.size()) - 1};
    // Read once: the caller's cuts move the tree's depth while the workers plan.
    const uint64_t gridDepth = depth;
    const auto cutInOrder = [&]
    {
        for (size_t i = 0; i < cells.size(); ++i)
        {
            CellState state = CellState::Free;
            while (!states[i].compare_exchange_strong(state, CellState::Cut))
            {
                if (state == CellState::Planned)
                    break;
                // A worker is planning it: the plan is ready within one cell's work.
                states[i].wait(CellState::Planning);
                state = CellState::Free;
            }
            if (state == CellState::Planned)
            {
                cellPointsPlanned = true;
                Replay{*this, plans[i]}.Cut(cells[i]);
                cellPointsPlanned = false;
            }
            else
            {
                RecursiveSubdivideSrfNode(cells[i]);
            }
        }
    };
    const auto planFromEnd = [&]
    {
        Planner planner(*this);
        for (std::ptrdiff_t i = fromEnd--; i >= 0; i = fromEnd--)
        {
            CellState free = CellState::Free;
            // The caller has come this far: it cuts the rest itself.
            if (!states[size_t(i)].compare_exchange_strong(free, CellState::Planning))
                return;
            try
            {
                planner.Plan(cells[size_t(i)], gridDepth, plans[size_t(i)]);
            }
            catch (...)
            {
                // The caller cuts the cell itself, and the loop raises the exception again.
                Publish(states[size_t(i)], CellState::Free);
                throw;
            }
            Publish(states[size_t(i)], CellState::Planned);
        }
    };
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> callerCutting{false};
    IwParallelRun(IwThreadParallelism(),
                  [&](int)
                  {
                      if (std::this_thread::get_id() == caller && !callerCutting.exchange(true))
                          cutInOrder();
                      else
                          planFromEnd();
                  });
    // Workers took every task before the caller came to one.
    if (!callerCutting)
        cutInOrder();
}
