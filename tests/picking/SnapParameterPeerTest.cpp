// The parameters that snaps complete on demand, against OCCT's projection of the same points onto the same
// curves.

#include "../objects/CurveOcct.h"
#include "../objects/CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "picking/ObjectSnaps.h"

#include <GeomAPI_ProjectPointOnCurve.hxx>

#include <algorithm>
#include <functional>

// Samples 41 evenly spaced parameters on each of four single-segment curves and builds a snap from
// the point there, or from one slightly beside it. GetParameter then works out the snap's
// parameter, and the curve point at that parameter is measured against the snap point. OCCT
// answers the same question on the converted curve. Distances are compared, not parameters,
// because two parameters can be equally near.
TEST(SnapParameterPeerTest, CompletedParametersFindTheNearestPointAsOcctDoes)
{
    const struct
    {
        const char* name;
        std::function<Curve*()> make;
    } cases[] = {
        {"arc", [] { return CreateArcCurve(BaseParamPlane<double>(), 3, 10, 250, nullptr); }},
        {"ellipse", [] { return CreateEllipseCurve(BaseParamPlane<double>({1, 2, 3}, {1, 1, 1}), 4, 1.5); }},
        {"cubic", [] { return Curve::Create(MakeWiggle(3, 6), Curve::CreateOptions()); }},
        {"quintic", [] { return Curve::Create(MakeWiggle(5, 4), Curve::CreateOptions()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRefPtr<Curve> curve(c.make());
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->GetSegmentCount(), 1u);
        CurveSegment* segment = curve->GetSegment(0);
        const Handle(Geom_BSplineCurve) peer = ToOcct(segment->GetCurve());
        const IwExtent1d domain = segment->GetDomain();
        for (int i = 0; i <= 40; ++i)
        {
            // Snap points on the curve and beside it, as the calculators leave them.
            const double t = domain.min + domain.GetLength() * i / 40;
            for (const BasePoint3D<double>& offset : {BasePoint3D<double>{}, BasePoint3D<double>{0.02, -0.03, 0.05}})
            {
                const BasePoint3D<double> point = segment->EvaluatePoint(t) + offset;
                // No parameter is passed in, so GetParameter has only the point and the segment
                // set below to go by.
                OsnapPoint snap(13, point);
                snap.object = segment;
                const double ours = segment->EvaluatePoint(snap.GetParameter()).DistanceTo(point);
                GeomAPI_ProjectPointOnCurve projection(gp_Pnt(point.x, point.y, point.z), peer);
                // OCCT's projection yields only perpendicular feet, so a point nearest to an end
                // may have none, and LowerDistance throws when there are none. Starting from the
                // two end distances covers both.
                double theirs = peer->Value(peer->FirstParameter()).Distance(gp_Pnt(point.x, point.y, point.z));
                theirs = std::min(theirs, peer->Value(peer->LastParameter()).Distance(gp_Pnt(point.x, point.y, point.z)));
                if (projection.NbPoints() > 0)
                    theirs = std::min(theirs, projection.LowerDistance());
                // One-sided, since finding a nearer point than OCCT is no failure.
                EXPECT_LE(ours, theirs + 1e-9) << t;
            }
        }
    }
}
