#include "conversion/lone_quad_cells.h"

#include "runtime/alloc.h"

lone_quad_cells::~lone_quad_cells()
{
    lib_free(cells_);
}

int32_t* lone_quad_cells::grid_of(int32_t q, int32_t nquad)
{
    // Only the cells handed out are written: the table is not cleared.
    if (!cells_ && nquad > 0 && (cells_ = static_cast<int32_t*>(array4_new(nquad))))
        count_ = nquad;
    int32_t* const grid =
        cells_ && count_ == nquad && q >= 0 && q < nquad ? cells_ + q : static_cast<int32_t*>(array4_new(1));
    if (grid)
        *grid = q;
    return grid;
}

void lone_quad_cells::release(int32_t* grid) const
{
    // Addresses as integers: a grid from another block is compared with the
    // table without the order of unrelated pointers.
    const auto at = reinterpret_cast<uintptr_t>(grid), first = reinterpret_cast<uintptr_t>(cells_);
    if (!cells_ || at - first >= uintptr_t(count_) * sizeof(int32_t))
        lib_free(grid);
}
