#include "kernel/GwSurfaceRecords.h"

#include "platform/kernel/IwGwSurfaceRecord.h"

#include <cstring>

std::size_t GetGwSurfaceDataSize(long controlCountU, long controlCountV, long knotCountU, long knotCountV)
{
    return my_compute_nurb_surface_size(controlCountU - 1, controlCountV - 1, knotCountU - 1, knotCountV - 1);
}

std::size_t GetGwSurfaceDataSize(const IwGwSurfaceHeader* record)
{
    return my_compute_nurb_surface_size(record->lastU, record->lastV, record->lastKnotU, record->lastKnotV);
}

void InitGwSurfaceMemoryBlock(void* block, long controlCountU, long controlCountV, long degreeU, long degreeV,
                              long knotCountU, long knotCountV)
{
    my_init_nurb_surface_memory(block, controlCountU - 1, controlCountV - 1, degreeU, degreeV, knotCountU - 1,
                                knotCountV - 1);
}

void CopyGwSurfaceMemoryBlock(const IwGwSurfaceHeader* source, void* target)
{
    std::memcpy(target, source, GetGwSurfaceDataSize(source));
}
