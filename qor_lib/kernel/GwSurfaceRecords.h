#pragma once

// Raw kernel B-spline surface records in caller memory, sized and laid out by
// counts (the tessellator fills many small patches without allocating).

#include <cstddef>

struct IwGwSurfaceHeader;

// The byte size of a record with these control point and knot counts.
std::size_t GetGwSurfaceDataSize(long controlCountU, long controlCountV, long knotCountU, long knotCountV);
// The byte size of an existing record, from its own counts.
std::size_t GetGwSurfaceDataSize(const IwGwSurfaceHeader* record);
// Lays a record out in `block`, which holds at least GetGwSurfaceDataSize bytes.
void InitGwSurfaceMemoryBlock(void* block, long controlCountU, long controlCountV, long degreeU, long degreeV,
                              long knotCountU, long knotCountV);
// Copies the record into `target`, which holds at least its size.
void CopyGwSurfaceMemoryBlock(const IwGwSurfaceHeader* source, void* target);
