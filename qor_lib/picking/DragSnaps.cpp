// The base-point snaps of a selection drag: the end, mid, centre and quadrant points (and a construction
// line's ends and middle) of the object under the press, as the drawing aids switch them on, ranked as the
// point picker ranks its snaps.  The drag starts in the viewport its press made the last clicked one.

#include "database/DragObjects.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "picking/PointPicker.h"
#include "picking/SnapRanking.h"
#include "render/ObjectSnapSwitches.h"
#include "views/ActiveViewport.h"
#include "views/Viewport.h"

#include <limits>

namespace
{
std::vector<DragSnapCandidate> GatherDragSnaps(GeomObjectBase* object, int x, int y)
{
    std::vector<DragSnapCandidate> candidates;
    Viewport* viewport = GetLastClickedViewport();
    const ObjectSnapSwitches s = GetObjectSnapSwitches();
    if (!object || !viewport || !s.objectSnap)
        return candidates;
    // A picker without a base point rejects no candidate.
    CRefPtr<PointPicker> search(CreatePointPicker());
    const BasePoint2D<double> mouse{double(x), double(y)};
    double best = std::numeric_limits<double>::max();
    std::vector<OsnapPoint> snaps;
    size_t position = 0;
    const auto curvePoints = [&](const Curve* curve)
    {
        search->CalculateCurvePointOsnaps(curve, s.end, s.mid, s.cen, s.quad, viewport, mouse, best, snaps, nullptr,
                                          nullptr, position, nullptr);
    };
    if (const CurveSegment* segment = CastToCurveSegment(object))
        curvePoints(segment->GetParentCurve());
    else if (const Curve* curve = CastToCurve(object))
        curvePoints(curve);
    else if (auto* brep = dynamic_cast<BRep*>(object))
    {
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            curvePoints(edge.Get());
        for (const CRefPtr<Face>& face : brep->GetFaces())
        {
            if (face->GetOsnapPoints().empty())
                face->CreateOsnapPoints();
            search->CalculateFacePointOsnaps(face.Get(), s.cen, viewport, mouse, best, snaps, nullptr, nullptr,
                                             position, nullptr);
        }
    }
    else if (ConstructionLine* line = CastToConstructionLine(object); line && OffersSnaps(*line))
    {
        const BasePoint3D<double> a = line->GetLine().start, b = line->GetLine().end;
        std::vector<CurveOsnapPoint> ends{{a, 0, line}, {b, 1, line}}, middle{{(a + b) * 0.5, 0.5, line}};
        if (s.end)
            search->FindClosestSnaps(viewport->GetView(), mouse, nullptr, nullptr, 3, ends.data(), ends.size(), best,
                                     snaps, nullptr, nullptr, nullptr, false, nullptr);
        if (s.mid)
            search->FindClosestSnaps(viewport->GetView(), mouse, nullptr, nullptr, 4, middle.data(), 1, best, snaps,
                                     nullptr, nullptr, nullptr, false, nullptr);
    }
    ProcessClosestSnaps(viewport, snaps);
    for (const OsnapPoint& snap : snaps)
        candidates.push_back({snap.point, snap.kind, snap.screenDistanceSq});
    return candidates;
}

const bool s_Installed = []
{
    GetDragServices().gatherSnaps = &GatherDragSnaps;
    return true;
}();
} // namespace
