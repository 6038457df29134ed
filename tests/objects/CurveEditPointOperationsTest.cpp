#include "CurveTestCurves.h"
#include "TestObjects.h"

#include "objects/CurveEditLinks.h"
#include "objects/CurveEditPointOperations.h"
#include "objects/CurveSegment.h"
#include "objects/CurveUtilities.h"

#include <gtest/gtest.h>

namespace
{
// A curve showing a chosen list of edit points; the deletions below only read the list.
class CurveWithEditPoints : public Curve
{
public:
    explicit CurveWithEditPoints(const std::vector<bool>& selected) : Curve(QUuid())
    {
        for (size_t i = 0; i < selected.size(); ++i)
            m_Points.push_back({{double(i), 0, 0}, uint8_t(selected[i] ? EditPoint::Selected : 0)});
    }
    const std::vector<EditPoint>& GetEditPoints() const override { return m_Points; }

private:
    std::vector<EditPoint> m_Points;
};

// Replaces the deletion for one test: records each call and answers a new curve, or null at `failAt`.
class RecordingDeletion
{
public:
    explicit RecordingDeletion(size_t failAt = size_t(-1)) : m_Saved(GetCurveEditLinks())
    {
        GetCurveEditLinks().deleteEditPoint = [this, failAt](const Curve* curve, size_t index) -> Curve*
        {
            calls.push_back({curve, index});
            if (index == failAt)
                return nullptr;
            results.push_back(MakeTestCurve(1));
            return results.back();
        };
    }
    ~RecordingDeletion() { GetCurveEditLinks() = m_Saved; }

    std::vector<std::pair<const Curve*, size_t>> calls;
    std::vector<CRefPtr<Curve>> results;

private:
    CurveEditLinks m_Saved;
};
} // namespace

TEST(DeleteSelectedEditPoints, DeletesFromTheLastSelectedPointOnTheNewestCurve)
{
    CRefPtr<Curve> curve = new CurveWithEditPoints({false, true, false, true, true, false});
    RecordingDeletion deletion;
    CRefPtr<Curve> result;
    ASSERT_TRUE(DeleteSelectedEditPoints(curve, result));
    ASSERT_EQ(deletion.calls.size(), 3u);
    EXPECT_EQ(deletion.calls[0], std::make_pair<const Curve*>(curve.Get(), size_t(4)));
    EXPECT_EQ(deletion.calls[1], std::make_pair<const Curve*>(deletion.results[0].Get(), size_t(3)));
    EXPECT_EQ(deletion.calls[2], std::make_pair<const Curve*>(deletion.results[1].Get(), size_t(1)));
    EXPECT_EQ(result.Get(), deletion.results[2].Get());
}

TEST(DeleteSelectedEditPoints, NothingSelectedOrAFailedDeletionLeavesTheResultEmpty)
{
    CRefPtr<Curve> unselected = new CurveWithEditPoints({false, false, false});
    CRefPtr<Curve> result = MakeTestCurve();
    {
        RecordingDeletion deletion;
        EXPECT_TRUE(DeleteSelectedEditPoints(unselected, result));
        EXPECT_FALSE(result);
        EXPECT_TRUE(deletion.calls.empty());
    }
    // The second of three deletions fails: no partial curve comes back.
    CRefPtr<Curve> curve = new CurveWithEditPoints({true, false, true, true});
    {
        RecordingDeletion deletion(2);
        EXPECT_FALSE(DeleteSelectedEditPoints(curve, result));
        EXPECT_FALSE(result);
        EXPECT_EQ(deletion.calls.size(), 2u);
    }
    // Without an installed deletion nothing is deleted, and that is reported.
    EXPECT_FALSE(DeleteSelectedEditPoints(curve, result));
    EXPECT_FALSE(result);
}

TEST(MakeDeformable, SegmentsBecomeTheirClampedEditCurves)
{
    EnsureTestCoreApplication();
    CRefPtr<Curve> circle = CreateCurve(MakeCircle(2));
    circle->SetName(L"ring");
    ASSERT_TRUE(circle->GetSegment(0)->GetCurve()->IsRational());
    CRefPtr<Curve> deformable = MakeDeformable(circle);
    ASSERT_TRUE(deformable);
    EXPECT_EQ(deformable->GetName(), L"ring");
    EXPECT_TRUE(deformable->IsClosed());
    for (size_t i = 0; i < deformable->GetSegmentCount(); ++i)
    {
        const IwBSplineCurve* part = deformable->GetSegment(i)->GetCurve();
        EXPECT_FALSE(part->IsRational());
        EXPECT_TRUE(IsClamped(part));
    }
    const IwExtent1d domain = deformable->GetDomain();
    for (double f : {0.1, 0.45, 0.8})
        EXPECT_NEAR(deformable->EvaluatePoint(domain.min + f * (domain.max - domain.min)).Length(), 2, 5e-3);

    // A periodic curve comes back clamped and still closed.
    std::vector<BasePoint3D<double>> ring = {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 1}, {-1, 1, 0}};
    CRefPtr<Curve> periodic = CreateClosedUniformCurve(ring.data(), ring.size(), 3);
    ASSERT_TRUE(periodic && periodic->GetSegment(0)->IsPeriodic());
    CRefPtr<Curve> periodicCopy = MakeDeformable(periodic);
    ASSERT_TRUE(periodicCopy);
    EXPECT_TRUE(periodicCopy->IsClosed());
    EXPECT_TRUE(IsClamped(periodicCopy->GetSegment(0)->GetCurve()));

    // Plain segments are copied as they are.
    CRefPtr<Curve> polyline = MakeTestCurve(3);
    CRefPtr<Curve> polylineCopy = MakeDeformable(polyline);
    ASSERT_TRUE(polylineCopy);
    EXPECT_EQ(polylineCopy->GetControlPoints(), polyline->GetControlPoints());
    EXPECT_NE(polylineCopy->GetSegment(0)->GetCurve(), polyline->GetSegment(0)->GetCurve());
}
