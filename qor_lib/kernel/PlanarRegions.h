#pragma once

// Sorting curves into planar regions: each region is one closed planar outer
// loop with the closed loops inside it as holes (each hole a region of its own
// inner loops until islands are separated).

#include "kernel/CurveClustering.h"

#include <cstddef>
#include <list>

class IwBSplineCurve;

struct CurveRegion
{
    CurveIndexCluster outer;
    std::list<CurveRegion> inner;
};

// Clusters the splines into loops; loops that are not both closed and planar
// go to `rest` in cluster order. The others are grouped by plane and nested by
// containment into `regions`. With keepIslands false, islands inside holes
// become regions of their own; with separateIntersecting set, loops that cross
// or touch another loop of their plane are kept out of the nesting as regions
// of their own. Loops whose plane curve cannot be built also go to `rest`.
void SortCurvesIntoRegions(IwBSplineCurve* const* splines, std::size_t count, bool keepIslands,
                           bool separateIntersecting, std::list<CurveRegion>& regions,
                           std::list<CurveIndexCluster>& rest);

// Appends the region's outer loop and then, depth first, every loop of its inner regions.
void ExtractAllCurveClusters(const CurveRegion& region, std::list<CurveIndexCluster>& out);

// Replaces the regions by one region per loop, outer loops before the loops of
// their inner regions, none with inner regions.
void ConvertRegionsToAllOuterLoops(std::list<CurveRegion>& regions);

// Moves the islands of a region tree to the front of `regions`: inner regions at
// odd depths (islands inside holes) leave their parent; holes stay.
void RecursiveSeparateRegion(CurveRegion& region, std::size_t depth, std::list<CurveRegion>& regions);
