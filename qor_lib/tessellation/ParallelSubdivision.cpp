// Refining a face's display cells on several threads. Whether a cell is cut, and where, depends on
// its own points and history only. The calling thread cuts the cells of the initial grid in the tree
// one after another, in the order a single thread cuts them, which is what keeps the tree's pools,
// and the mesh numbered from them, the same as on one thread. Workers that come meanwhile take cells
// from the far end and work out their cuts, halves' points included, into a store of their own;
// the caller, on reaching such a cell, cuts it by its plan and only copies the points into the
// cells that are cut no further. With no worker free the caller cuts every cell itself, at the cost
// of a single thread's refinement.

#include "tessellation/UVKdTree.h"

#include "tessellation/MemoryPool.h"

#include "platform/kernel/IwParallel.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{
// A worker's stores grow by chunks of 64 KB, below the size from which the allocator maps fresh pages.
constexpr uint64_t c_StoreChunkBytes = 1 << 16;

// One step of a planned cell, depth first with the lower half first: a cut's direction, or a leaf
// (direction c_Leaf) with its points and corner normals 0 and 3.
struct PlanStep
{
    static constexpr int8_t c_Leaf = -1;

    const PlanStep* next;
    const BasePoint4D<double>* points;
    BasePoint3D<double> normal0;
    BasePoint3D<double> normal3;
    int8_t cut;
};

// What one worker plans, over all the cells it takes. Its blocks never move and live until the caller
// has cut every cell, so a plan is read where it was written: each half's points are made in their
// own block, as the tree makes them, and a leaf only records where its points are.
struct PlanStore
{
    MemoryPool<BasePoint4D<double>> points{c_StoreChunkBytes / sizeof(BasePoint4D<double>)};
    MemoryPool<PlanStep> steps{c_StoreChunkBytes / sizeof(PlanStep)};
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

// Plans the cells of one worker, one after another, into its store.
class Planner
{
public:
    Planner(const UVKdTree& tree, PlanStore& store) : m_tree(tree), m_store(store) {}

    // The cell's first step; the cell itself is left as it is, for the caller to cut should this throw.
    const PlanStep* Plan(const BezierNode* cell, uint64_t depth)
    {
        m_orderU = cell->patch.orderU;
        m_orderV = cell->patch.orderV;
        const uint32_t count = cell->patch.Count();
        BasePoint4D<double>* points = m_store.points.Allocate(count);
        std::copy_n(cell->patch.points, count, points);
        m_first = nullptr;
        m_last = nullptr;
        Plan({points, cell->cornerNormal0, cell->cornerNormal3, cell->legs, cell->uSplitCount,
              cell->vSplitCount, UVKdTree::DefaultSplitDirection(cell)},
             depth);
        return m_first;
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
        Append({nullptr, nullptr, {}, {}, int8_t(dir)});
        PlanCell upper{
            m_store.points.Allocate(patch.Count()), {}, cell.normal3, {}, 0, 0, SplitDir_Type(1 - dir)};
        SplitBezierPatch(patch, dir, 0.5, cell.points, upper.points, cell.normal0, cell.normal3, cell.normal3,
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
        Append({nullptr, cell.points, cell.normal0, cell.normal3, PlanStep::c_Leaf});
    }

    void Append(const PlanStep& step)
    {
        auto* added = new (m_store.steps.Allocate(1)) PlanStep(step);
        (m_last != nullptr ? m_last->next : m_first) = added;
        m_last = added;
    }

    const UVKdTree& m_tree;
    PlanStore& m_store;
    uint32_t m_orderU = 0;
    uint32_t m_orderV = 0;
    const PlanStep* m_first = nullptr;
    PlanStep* m_last = nullptr;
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

// Cuts a planned cell in the tree step by step and copies each leaf's points into the cell that
// is cut no further.
struct Replay
{
    UVKdTree& tree;
    const PlanStep* step;

    void Cut(BezierNode* cell)
    {
        const PlanStep& here = *step;
        step = here.next;
        if (here.cut == PlanStep::c_Leaf)
        {
            std::copy_n(here.points, cell->patch.Count(), cell->patch.points);
            cell->cornerNormal0 = here.normal0;
            cell->cornerNormal3 = here.normal3;
            return;
        }
        const auto dir = SplitDir_Type(here.cut);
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
    std::vector<const PlanStep*> plans(cells.size());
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
    const int tasks = IwThreadParallelism();
    // One per task, kept until every plan has been replayed.
    const std::unique_ptr<PlanStore[]> stores(new PlanStore[size_t(tasks)]);
    const auto planFromEnd = [&](int task)
    {
        Planner planner(*this, stores[size_t(task)]);
        for (std::ptrdiff_t i = fromEnd--; i >= 0; i = fromEnd--)
        {
            CellState free = CellState::Free;
            // The caller has come this far: it cuts the rest itself.
            if (!states[size_t(i)].compare_exchange_strong(free, CellState::Planning))
                return;
            try
            {
                plans[size_t(i)] = planner.Plan(cells[size_t(i)], gridDepth);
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
    IwParallelRun(tasks,
                  [&](int task)
                  {
                      if (std::this_thread::get_id() == caller && !callerCutting.exchange(true))
                          cutInOrder();
                      else
                          planFromEnd(task);
                  });
    // Workers took every task before the caller came to one.
    if (!callerCutting)
        cutInOrder();
}
