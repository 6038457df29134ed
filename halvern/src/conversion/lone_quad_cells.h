// The one-cell grids of a cover's lone quads.  Cell q of one table holds
// quad q, so the hundreds of thousands of lone quads at a scanned mesh's
// irregular vertices take one block between them instead of a block each,
// and their release frees nothing.
#pragma once

#include <cstdint>

class lone_quad_cells
{
public:
    lone_quad_cells() = default;
    lone_quad_cells(const lone_quad_cells&) = delete;
    lone_quad_cells& operator=(const lone_quad_cells&) = delete;
    ~lone_quad_cells();

    // A 1 x 1 grid holding quad q of a mesh of nquad quads: the table's cell
    // q, or a block of its own from the allocator hooks where the table was
    // made for another count; null when memory runs out.  Each quad's cell
    // is handed to one grid at a time.
    int32_t* grid_of(int32_t q, int32_t nquad);
    // Frees a grid from the allocator hooks; a cell of the table stays.
    void release(int32_t* grid) const;

private:
    int32_t* cells_ = nullptr;
    int32_t count_ = 0;
};
