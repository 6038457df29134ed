/*
 * Replaces a curve by straight pieces: each segment is linearised into points, neighbouring points
 * are joined by lines, and the lines gathered from all segments make one output curve.
 */
#include "kernel/KernelConstruction.h"
#include "tessellation/EdgeLinearization.h"
#include "tessellation/MeshExport.h"

#include "platform/kernel/IwBSplineCurve.h"

#include <cmath>
#include <memory>
#include <vector>

void TessellateCurve(Curve* curve, double angleDegrees, double avoidSmallerThan, double roughAngleDegrees,
                     CRefPtr<Curve>& out)
{
    // Cleared first, so out stays empty when no line results or linearising throws.
    out.Reset();
    constexpr double c_Radians = M_PI / 180;
    std::vector<IwBSplineCurve*> lines;
    // Lines not yet handed to the new curve are freed on any way out.
    const auto freeLines = [&lines]
    {
        for (IwBSplineCurve* line : lines)
            delete line;
    };
    try
    {
        Buffer<BasePoint3D<double>> points;
        Buffer<double> params;
        for (size_t s = 0; s < curve->GetSegmentCount(); ++s)
        {
            points.clear();
            params.clear();
            LinearizeEdgeIncremental(curve->GetSegment(s)->GetCurve(), points, params, angleDegrees * c_Radians,
                                     avoidSmallerThan, roughAngleDegrees * c_Radians);
            // Starts at 1 to pair each point with its predecessor: four points give up to three
            // lines, one point or none gives no line.
            for (size_t i = 1; i < points.size(); ++i)
            {
                if (IwBSplineCurve* line = NewLine(points[i - 1], points[i], 3))
                    lines.push_back(line);
            }
        }
        if (!lines.empty())
            out = CreateCurve(lines, curve);
    }
    catch (...)
    {
        // The vector holds raw pointers, so unwinding alone would not delete the lines.
        freeLines();
        throw;
    }
    freeLines();
}
