/*
 * Sizes, initialises and reads a surface record packed into one caller-supplied block. The caller
 * asks for the size, provides the block, has it initialised, then fills knots and points through
 * the accessors before converting it. The accessors find each array from the last indices in the
 * header, so those must not change once data is written.
 */
#include "platform/kernel/IwGwSurfaceRecord.h"

#include "platform/kernel/NLib.h"

#include <algorithm>
#include <new>

namespace
{
std::size_t Doubles(long lastU, long lastV, long lastKnotU, long lastKnotV)
{
    // Last indices are one less than counts: lastU = lastV = 1 with lastKnotU = lastKnotV = 3
    // gives 4 + 4 + 4·2·2 = 24 doubles.
    return static_cast<std::size_t>(lastKnotU + 1) + static_cast<std::size_t>(lastKnotV + 1) +
           4 * static_cast<std::size_t>(lastU + 1) * static_cast<std::size_t>(lastV + 1);
}

const double* Data(const IwGwSurfaceHeader* record)
{
    return reinterpret_cast<const double*>(record + 1);
}
} // namespace

// The header is a whole number of doubles long, so the arrays after it are aligned.
static_assert(sizeof(IwGwSurfaceHeader) % sizeof(double) == 0);

std::size_t my_compute_nurb_surface_size(long lastU, long lastV, long lastKnotU, long lastKnotV)
{
    if (lastU < 0 || lastV < 0 || lastKnotU < 0 || lastKnotV < 0)
        return 0;
    return sizeof(IwGwSurfaceHeader) + sizeof(double) * Doubles(lastU, lastV, lastKnotU, lastKnotV);
}

void my_init_nurb_surface_memory(void* block, long lastU, long lastV, long degreeU, long degreeV,
                                 long lastKnotU, long lastKnotV)
{
    // The header has to be written first, since GwSurfacePoints reads lastKnotU and lastKnotV from
    // it. The block must be aligned for the header, and the indices are not checked for negatives
    // here.
    auto* header = new (block) IwGwSurfaceHeader{lastU, lastV, degreeU, degreeV, lastKnotU, lastKnotV};
    double* data = reinterpret_cast<double*>(header + 1);
    std::fill_n(data, Doubles(lastU, lastV, lastKnotU, lastKnotV), 0.0);
    double* points = GwSurfacePoints(header);
    for (long i = 0; i < (lastU + 1) * (lastV + 1); ++i)
        points[4 * i + 3] = 1;
}

double* GwSurfaceKnotsU(IwGwSurfaceHeader* record)
{
    return reinterpret_cast<double*>(record + 1);
}

double* GwSurfaceKnotsV(IwGwSurfaceHeader* record)
{
    return GwSurfaceKnotsU(record) + record->lastKnotU + 1;
}

double* GwSurfacePoints(IwGwSurfaceHeader* record)
{
    return GwSurfaceKnotsV(record) + record->lastKnotV + 1;
}

void GwSurfaceToNLib(const IwGwSurfaceHeader& record, NLibSurface& surface)
{
    const double* knotsU = Data(&record);
    const double* knotsV = knotsU + record.lastKnotU + 1;
    const double* points = knotsV + record.lastKnotV + 1;
    surface.countU = record.lastU + 1;
    surface.countV = record.lastV + 1;
    surface.degreeU = record.degreeU;
    surface.degreeV = record.degreeV;
    surface.knotsU.assign(knotsU, knotsU + record.lastKnotU + 1);
    surface.knotsV.assign(knotsV, knotsV + record.lastKnotV + 1);
    // Points go over still multiplied by their weights, four doubles each.
    surface.points.assign(points, points + 4 * surface.countU * surface.countV);
    // The comparison is exact, so a record whose weights were left at their initial 1 stays
    // non-rational.
    surface.rational = false;
    for (long i = 0; i < surface.countU * surface.countV; ++i)
        surface.rational = surface.rational || surface.points[4 * i + 3] != 1;
}
