/*
 * Checks the search that chooses object snaps by their screen distance from the mouse, from the
 * bare comparison of point records up to the snap lists of curves, faces and annotations. A search
 * carries its state from call to call in the best squared distance, the list of snaps and, where a
 * mask is given, the position of the next mask byte. Tests reset these to start afresh, or pass
 * them on to see how a later list competes with an earlier one. Apart from the perspective test,
 * the world origin is at pixel (200, 150).
 */
#include "PickingFixture.h"

#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "picking/AnnotationSnapPoints.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{

// Serves in two roles: as the starting best distance, which any real candidate beats, and as the
// parameter of a record whose place on its curve is not known.
constexpr double c_Unset = std::numeric_limits<double>::max();
// Pixels a world unit in the parallel test view.
constexpr double c_PixelsPerUnit = 7.5;

// A point that many pixels to the right of the origin on the screen.
BasePoint3D<double> Right(double pixels)
{
    return {pixels / c_PixelsPerUnit, 0, 0};
}

// A small annotation kind: end points only.
class TestAnnotation : public GeomObjectBase, public AnnotationSnapPoints
{
public:
    explicit TestAnnotation(std::vector<BasePoint3D<double>> ends)
        : GeomObjectBase(GeomObject_Annotation, QUuid()), m_Ends(std::move(ends))
    {
    }
    // Appends to the list and leaves what is already in it. The search gets an annotation's ends
    // through this interface, so an object that does not implement it offers none.
    void GetEndOsnapPoints(std::vector<BasePoint3D<double>>& points) const override
    {
        points.insert(points.end(), m_Ends.begin(), m_Ends.end());
    }

private:
    std::vector<BasePoint3D<double>> m_Ends;
};

} // namespace

// A record of a later part of the picker, declared after the search, as its pair snaps are.
struct LaterPicker
{
    // Has a parameter for each of the two objects, so both sides of a pair snap can be filled in.
    struct PairPoint
    {
        BasePoint3D<double> point;
        double parameter = 0;
        double otherParameter = 0;
    };
};

// The search accepts any record type that has such an overload. It is found by argument-dependent
// lookup when the search is instantiated, which is why it may be declared after the search. It has
// to stay in the record's own namespace: that lookup ignores using-directives and would not find
// it in the unnamed namespace above.
OsnapPoint MakeOsnapPoint(double distanceSq, GeomObjectBase* a, GeomObjectBase* b, const LaterPicker::PairPoint& record,
                          ObjectSnap_Type type)
{
    return {distanceSq, a, b, record.parameter, record.otherParameter, type, record.point};
}

// The curve serves only as the object's identity, on both sides of the pair; the distance comes
// from the record's point alone, 3 pixels away and so 9 squared.
TEST_F(PickingTest, ARecordDeclaredLaterJoinsTheSameSearch)
{
    CRefPtr<Curve> a(CreateLineCurve(BasePoint3D<double>{0, 5, 0}, BasePoint3D<double>{1, 5, 0}));
    const LaterPicker::PairPoint pairs[] = {{Right(3), 0.5, 0.25}};
    double best = c_Unset;
    std::vector<OsnapPoint> snaps;
    EXPECT_TRUE(search.FindClosestSnaps(viewport->GetView(), Screen({0, 0, 0}), a.Get(), a.Get(), 18, pairs, 1, best,
                                        snaps, nullptr, nullptr, nullptr, false, nullptr));
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].otherObject.Get(), a.Get());
    EXPECT_EQ(snaps[0].otherParameter, 0.25);
    EXPECT_NEAR(best, 9, 1e-9);
}

TEST_F(PickingTest, ClosestSnapsKeepTiesAndDropWhatIsClearlyFarther)
{
    // The exact distances below hold only if the origin falls on this pixel, so the test stops
    // here if the view is set up differently.
    ASSERT_LT((Screen({0, 0, 0}) - BasePoint2D<double>{200, 150}).LengthSq(), 1e-18);
    const BasePoint2D<double> mouse = Screen({0, 0, 0});
    CRefPtr<Curve> a(CreateLineCurve(BasePoint3D<double>{0, 5, 0}, BasePoint3D<double>{1, 5, 0}));
    CRefPtr<Curve> b(CreateLineCurve(BasePoint3D<double>{0, 6, 0}, BasePoint3D<double>{1, 6, 0}));
    double best = c_Unset;
    std::vector<OsnapPoint> snaps;
    std::vector<size_t> chosen;

    // No object is passed with these records: each names its own segment, and that becomes the
    // snap's object.
    const WeakCurveOsnapPoint ends[] = {{Right(10), 0, a->GetSegment(0)}};
    EXPECT_TRUE(search.FindClosestSnaps(viewport->GetView(), mouse, nullptr, nullptr, 3, ends, 1, best, snaps,
                                        nullptr, nullptr, &chosen, false, nullptr));
    EXPECT_NEAR(best, 100, 1e-9);

    // Within 1e-4 of the best the second object's point ties; farther ones are passed over.
    const DualCurveOsnapPoint meetings[] = {{Right(std::sqrt(100.0002)), 1, 2},
                                            {Right(std::sqrt(100.00005)), 3, 4},
                                            {Right(12), 5, 6}};
    EXPECT_TRUE(search.FindClosestSnaps(viewport->GetView(), mouse, a.Get(), b.Get(), 6, meetings, 3, best, snaps,
                                        nullptr, nullptr, &chosen, false, nullptr));
    // The squared distances are 100.0002, 100.00005 and 144 against a best of 100. The first is
    // 2e-4 over and dropped, the second 5e-5 over and kept.
    ASSERT_EQ(snaps.size(), 2u);
    // Each call adds indexes into its own record array: the 0 is from ends, the 1 from meetings.
    EXPECT_EQ(chosen, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(snaps[0].kind, 3);
    EXPECT_EQ(snaps[0].object.Get(), a->GetSegment(0));
    EXPECT_EQ(snaps[1].kind, 6);
    EXPECT_EQ(snaps[1].object.Get(), a.Get());
    EXPECT_EQ(snaps[1].otherObject.Get(), b.Get());
    EXPECT_EQ(snaps[1].parameter, 3);
    EXPECT_EQ(snaps[1].otherParameter, 4);
    // A tie does not raise the best. If it did, a run of ties could each move the limit a little
    // further out.
    EXPECT_NEAR(best, 100, 1e-9);

    // Clearly nearer replaces every earlier candidate of every object and kind.
    chosen.clear();
    // 13 pixels loses to the best of 100. 9.9 pixels gives 98.01, which clears the two earlier
    // snaps, and the third record is within 1e-4 of the new best and ties with it.
    const CurveOsnapPoint quads[] = {{Right(13), c_Unset, b->GetSegment(0)},
                                     {Right(9.9), c_Unset, b->GetSegment(0)},
                                     {Right(std::sqrt(98.01 + 5e-5)), c_Unset, a->GetSegment(0)}};
    EXPECT_TRUE(search.FindClosestSnaps(viewport->GetView(), mouse, nullptr, nullptr, 10, quads, 3, best, snaps,
                                        nullptr, nullptr, &chosen, false, nullptr));
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(chosen, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(snaps[0].object.Get(), b->GetSegment(0));
    EXPECT_EQ(snaps[1].object.Get(), a->GetSegment(0));
    EXPECT_EQ(snaps[0].kind, 10);
    EXPECT_NEAR(snaps[0].screenDistanceSq, 98.01, 1e-9);
    EXPECT_NEAR(best, 98.01, 1e-9);

    // Nothing nearer: nothing appended.
    EXPECT_FALSE(search.FindClosestSnaps(viewport->GetView(), mouse, nullptr, nullptr, 10, quads, 1, best, snaps,
                                         nullptr, nullptr, nullptr, false, nullptr));
    EXPECT_EQ(snaps.size(), 2u);
}

// Each case changes one condition of the plain one. The plain point is 20 pixels from the mouse
// and the far one 7500, and both can be found, so this search itself applies no snap radius.
TEST_F(PickingTest, ClosestSnapsSkipMaskedDegenerateOffScreenAndConstrainedPoints)
{
    const BasePoint3D<double> p = Right(20);
    const BasePoint3D<double> far{1000, 0, 0};
    const BaseLine3D<double> throughP{{0, 0, 0}, {1, 0, 0}};
    // The line and the point below miss by only 1e-9 units, so these two conditions must compare
    // more tightly than that.
    const BaseLine3D<double> beside{{0, 1e-9, 0}, {1, 1e-9, 0}};
    const BasePoint3D<double> nearP = p + BasePoint3D<double>{0, 1e-9, 0};
    const struct
    {
        const char* name;
        BasePoint3D<double> point;
        uint8_t maskByte;
        const BasePoint3D<double>* degenerate;
        bool allowOffScreen;
        const BasePoint3D<double>* mustEqual;
        const BaseLine3D<double>* mustLieOn;
        bool found;
    } cases[] = {
        {"plain", p, 1, nullptr, false, nullptr, nullptr, true},
        {"masked", p, 0, nullptr, false, nullptr, nullptr, false},
        {"degenerate", p, 1, &p, false, nullptr, nullptr, false},
        {"off screen", far, 1, nullptr, false, nullptr, nullptr, false},
        {"off screen allowed", far, 1, nullptr, true, nullptr, nullptr, true},
        {"at the must-equal point", p, 1, nullptr, false, &p, nullptr, true},
        {"beside the must-equal point", p, 1, nullptr, false, &nearP, nullptr, false},
        {"on the must-lie-on line", p, 1, nullptr, false, nullptr, &throughP, true},
        {"beside the must-lie-on line", p, 1, nullptr, false, nullptr, &beside, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The degenerate point is state of the search object, not an argument. It is set in every
        // round, to null in most, so that one case does not affect the next.
        search.degenerate = c.degenerate;
        double best = c_Unset;
        std::vector<OsnapPoint> snaps;
        const FaceOsnapPoint record{c.point, 0.5, 0.5};
        EXPECT_EQ(search.FindClosestSnaps(viewport->GetView(), Screen({0, 0, 0}), nullptr, nullptr, 14, &record, 1,
                                          best, snaps, c.mustEqual, c.mustLieOn, nullptr, c.allowOffScreen,
                                          &c.maskByte),
                  c.found);
        EXPECT_EQ(snaps.size(), c.found ? 1u : 0u);
        // A search that finds nothing must leave the best distance as it was, or later lists would
        // be measured against a candidate that was refused.
        EXPECT_EQ(best, c.found ? snaps[0].screenDistanceSq : c_Unset);
    }
}

TEST_F(PickingTest, APointBehindThePerspectiveEyeIsNeverACandidate)
{
    // Switches to a perspective view from above, where a point can lie behind the eye.
    LookDown(true);
    const View& view = viewport->GetView();
    const BasePoint3D<double> behind{0.5, 0.5, 20};
    // Dividing by a negative depth still gives a screen position, and the next check makes sure it
    // is inside the 400 by 300 view. Screen bounds alone would therefore not reject this point.
    const BasePoint2D<double> image = Screen(behind);
    ASSERT_TRUE(image.x >= 0 && image.x <= 399 && image.y >= 0 && image.y <= 299) << image.x << " " << image.y;
    const WeakCurveOsnapPoint records[] = {{behind, c_Unset, nullptr}, {{1, 1, 10}, c_Unset, nullptr}};
    double best = c_Unset;
    std::vector<OsnapPoint> snaps;
    // The mouse is exactly on the image and points off the screen are allowed, so only the
    // position relative to the eye can refuse the records.
    EXPECT_FALSE(search.FindClosestSnaps(view, image, nullptr, nullptr, 3, records, 2, best, snaps, nullptr, nullptr,
                                         nullptr, true, nullptr));
    // The hit test of loose points has to make the same refusal, although the pixel is right on
    // the image.
    EXPECT_EQ(search.HitTestSnapPoints(viewport.get(), int(image.x), int(image.y), &behind, 1), -1);
    // A point in front of the eye is found from the same mouse position, so the refusals above are
    // not caused by the view or the mouse.
    const WeakCurveOsnapPoint front{{0.5, 0.5, 0}, c_Unset, nullptr};
    EXPECT_TRUE(search.FindClosestSnaps(view, image, nullptr, nullptr, 3, &front, 1, best, snaps, nullptr, nullptr,
                                        nullptr, false, nullptr));
}

TEST_F(PickingTest, CurveSnapsReadTheMaskInListOrder)
{
    CRefPtr<Curve> line(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{4, 0, 0}));
    // These sizes set the mask layout for the line: bytes 0 and 1 for the ends, byte 2 for the mid
    // point, none for centres.
    ASSERT_EQ(line->GetEndSnaps().size(), 2u);
    ASSERT_EQ(line->GetMidSnaps().size(), 1u);
    ASSERT_EQ(line->GetCenterSnaps().size(), 0u);
    const BasePoint2D<double> atMiddle = Screen({2, 0, 0});
    const struct
    {
        // With all three bytes set the ends compete too, but they are 15 pixels from the mouse
        // while the mid point is under it, so one snap remains.
        std::vector<uint8_t> mask;
        bool end;
        size_t found;
    } cases[] = {
        // The switched-off end list still takes its two bytes, so the mid point reads the third.
        {{1, 1, 0}, false, 0},
        {{0, 0, 1}, false, 1},
        {{1, 1, 1}, true, 1},
        // A mask laid out from other lists is never read past its end: what it does not cover is hidden.
        {{1, 1}, false, 0},
    };
    for (const auto& c : cases)
    {
        double best = c_Unset;
        std::vector<OsnapPoint> snaps;
        size_t position = 0;
        search.CalculateCurvePointOsnaps(line.Get(), c.end, true, true, true, viewport.get(), atMiddle, best, snaps,
                                         nullptr, nullptr, position, &c.mask);
        // The position moves on by the full three even when the mask is shorter or a list is off,
        // so the next object's bytes would still line up.
        EXPECT_EQ(position, 3u);
        ASSERT_EQ(snaps.size(), c.found);
        if (c.found)
        {
            EXPECT_EQ(snaps[0].kind, 4);
            // The snap names the segment that holds the point, not the whole curve.
            EXPECT_EQ(snaps[0].object.Get(), line->GetSegment(0));
        }
    }
    // Without a mask the position stays.
    double best = c_Unset;
    std::vector<OsnapPoint> snaps;
    // Starts at a value other than 0, so that a reset would show as well as an advance.
    size_t position = 7;
    search.CalculateCurvePointOsnaps(line.Get(), true, true, true, true, viewport.get(), atMiddle, best, snaps,
                                     nullptr, nullptr, position, nullptr);
    EXPECT_EQ(position, 7u);
    EXPECT_EQ(snaps.size(), 1u);
}

TEST_F(PickingTest, QuadrantSnapsOfACircle)
{
    CRefPtr<Curve> circle(CreateCircleCurve(BaseParamPlane<double>(), 2, nullptr));
    // The quadrant bytes come after those of the end, mid and centre lists, which count here
    // although all three are switched off in the calls below.
    const size_t lists = circle->GetEndSnaps().size() + circle->GetMidSnaps().size() + circle->GetCenterSnaps().size();
    std::vector<uint8_t> mask(lists + 4, 1);
    // The quadrant under the cursor is hidden: the two beside it tie.
    mask[lists] = 0;
    double best = c_Unset;
    std::vector<OsnapPoint> snaps;
    size_t position = 0;
    search.CalculateCurvePointOsnaps(circle.Get(), false, false, false, true, viewport.get(), Screen({2, 0, 0}), best,
                                     snaps, nullptr, nullptr, position, &mask);
    EXPECT_EQ(position, lists + 4);
    ASSERT_EQ(snaps.size(), 2u);
    // From the mouse at (2, 0) both points are about 2.83 units away, while the opposite quadrant
    // at (-2, 0) is 4 away and drops out.
    EXPECT_LT(snaps[0].point.DistanceTo({0, 2, 0}), 1e-9);
    EXPECT_LT(snaps[1].point.DistanceTo({0, -2, 0}), 1e-9);
    for (OsnapPoint& snap : snaps)
    {
        EXPECT_EQ(snap.kind, 10);
        EXPECT_EQ(snap.object.Get(), circle->GetSegment(0));
        // A quadrant is stored without a parameter, and GetParameter supplies one when asked.
        // Evaluating the segment there must give the snap point back.
        EXPECT_EQ(snap.parameter, c_Unset);
        EXPECT_LT(circle->GetSegment(0)->EvaluatePoint(snap.GetParameter()).DistanceTo(snap.point), 1e-9);
    }
    // A segment kept out of hit tests has no quadrants and takes no bytes.
    circle->GetSegment(0)->SetFlagBits(ObjectFlags::NotHitTestable, true);
    position = 0;
    snaps.clear();
    best = c_Unset;
    search.CalculateCurvePointOsnaps(circle.Get(), false, false, false, true, viewport.get(), Screen({2, 0, 0}), best,
                                     snaps, nullptr, nullptr, position, &mask);
    // Only the quadrants are skipped; the other lists keep their bytes. A mask built for this
    // circle has to leave the four out as well, or what follows it would be read out of step.
    EXPECT_EQ(position, lists);
    EXPECT_TRUE(snaps.empty());
}

TEST_F(PickingTest, HiddenLockedAndUntestableObjectsOfferNoSnaps)
{
    CRefPtr<Curve> line(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{4, 0, 0}));
    CRefPtr<BRep> box(CreateBox(BaseParamPlane<double>(), 2, 2, 2));
    Face* face = box->GetFaces().front().Get();
    face->CreateOsnapPoints();
    ASSERT_EQ(face->GetOsnapPoints().size(), 1u);
    CRefPtr<TestAnnotation> annotation(new TestAnnotation({{0, 0, 0}, {1, 0, 0}}));
    GeomObjectBase* objects[] = {line.Get(), face, annotation.Get()};
    // Mask bytes for each object when it offers snaps: two ends and a mid point for the line, one
    // centre for the face, two ends for the annotation.
    const size_t bytes[] = {3, 1, 2};

    const struct
    {
        const char* name;
        // Hidden and not hit-testable are tried with snapping to locked objects on, so that
        // setting cannot bring them back.
        uint16_t flags;
        bool snapToLocked;
        bool offers;
    } cases[] = {
        {"plain", 0, false, true},
        {"hidden", ObjectFlags::Hidden, true, false},
        {"not hit-testable", ObjectFlags::NotHitTestable, true, false},
        {"locked", ObjectFlags::Locked, false, false},
        {"locked, snapping to locked objects", ObjectFlags::Locked, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings.SetValue(L"Drawing Aids", L"SnapToLockedObjects", c.snapToLocked);
        for (size_t k = 0; k < 3; ++k)
        {
            SCOPED_TRACE(k);
            GeomObjectBase* object = objects[k];
            // Kept because an object may already carry one of the case's flags. Clearing the flag
            // afterwards would lose it, so the saved bits are set again.
            const uint16_t saved = object->GetFlags();
            object->SetFlagBits(c.flags, true);
            const std::vector<uint8_t> mask(bytes[k], 1);
            double best = c_Unset;
            std::vector<OsnapPoint> snaps;
            size_t position = 0;
            const BasePoint2D<double> mouse = Screen({0, 0, 0});
            if (k == 0)
                search.CalculateCurvePointOsnaps(line.Get(), true, true, true, true, viewport.get(), mouse, best,
                                                 snaps, nullptr, nullptr, position, &mask);
            else if (k == 1)
                search.CalculateFacePointOsnaps(face, true, viewport.get(), mouse, best, snaps, nullptr, nullptr,
                                                position, &mask);
            else
                search.CalculateAnnotationPointOsnaps(annotation.Get(), true, viewport.get(), mouse, best, snaps,
                                                      nullptr, nullptr, position, &mask);
            EXPECT_EQ(snaps.empty(), !c.offers);
            // An object that is passed over takes no mask bytes at all, unlike a snap list that is
            // merely switched off, which still takes its own.
            EXPECT_EQ(position, c.offers ? bytes[k] : 0u);
            object->SetFlagBits(c.flags, false);
            object->SetFlagBits(saved, true);
        }
    }
}

TEST_F(PickingTest, FaceCentresAndAnnotationEnds)
{
    CRefPtr<BRep> box(CreateBox(BaseParamPlane<double>(), 2, 2, 2));
    Face* face = box->GetFaces().front().Get();
    face->CreateOsnapPoints();
    ASSERT_EQ(face->GetOsnapPoints().size(), 1u);
    const BasePoint3D<double> centre = face->GetOsnapPoints()[0].point;
    double best = c_Unset;
    std::vector<OsnapPoint> snaps;
    size_t position = 0;
    // One byte for the face and two for the annotation, read in that order through the shared
    // position.
    const std::vector<uint8_t> mask(3, 1);
    search.CalculateFacePointOsnaps(face, true, viewport.get(), Screen(centre), best, snaps, nullptr, nullptr, position,
                                    &mask);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].kind, 5);
    EXPECT_EQ(snaps[0].object.Get(), face);
    EXPECT_EQ(position, 1u);

    // The annotation's ends, its own object, their parameters unset; switched off they still take their
    // bytes.
    CRefPtr<TestAnnotation> annotation(new TestAnnotation({{5, 5, 0}, {6, 5, 0}}));
    search.CalculateAnnotationPointOsnaps(annotation.Get(), false, viewport.get(), Screen({6, 5, 0}), best, snaps,
                                          nullptr, nullptr, position, &mask);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(snaps.size(), 1u);
    // The face centre left a best distance of about 0, so both the best and the snaps are cleared
    // before the annotation is searched again. The position goes back to 1, the first byte after
    // the face's.
    best = c_Unset;
    snaps.clear();
    position = 1;
    search.CalculateAnnotationPointOsnaps(annotation.Get(), true, viewport.get(), Screen({6, 5, 0}), best, snaps,
                                          nullptr, nullptr, position, &mask);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].kind, 3);
    EXPECT_EQ(snaps[0].object.Get(), annotation.Get());
    EXPECT_EQ(snaps[0].parameter, c_Unset);
    // The point is passed through unchanged, so the distance is exactly 0.
    EXPECT_EQ(snaps[0].point.DistanceTo({6, 5, 0}), 0);
    // An object of no annotation kind offers no end points.
    CRefPtr<Curve> line(CreateLineCurve(BasePoint3D<double>{6, 5, 0}, BasePoint3D<double>{7, 5, 0}));
    // The line starts right under the mouse, so the empty result comes from the kind of object and
    // not from distance.
    snaps.clear();
    best = c_Unset;
    search.CalculateAnnotationPointOsnaps(line.Get(), true, viewport.get(), Screen({6, 5, 0}), best, snaps, nullptr,
                                          nullptr, position, nullptr);
    EXPECT_TRUE(snaps.empty());
}

TEST_F(PickingTest, HitTestSnapPointsWithinTheSnapRadius)
{
    ASSERT_LT((Screen({0, 0, 0}) - BasePoint2D<double>{200, 150}).LengthSq(), 1e-18);
    const struct
    {
        const char* name;
        std::vector<BasePoint3D<double>> points;
        // 0 leaves the setting as it is, at 15 pixels.
        int radius;
        // The index of the point hit, or -1 for none.
        int expected;
    } cases[] = {
        {"exactly the radius away", {Right(15)}, 0, 0},
        {"one pixel further", {Right(16)}, 0, -1},
        {"a larger radius", {Right(16)}, 20, 0},
        {"the nearer point wins", {Right(10), Right(-5)}, 0, 1},
        {"equally near: the first", {Right(5), Right(-5)}, 0, 0},
        {"off screen", {{1000, 0, 0}}, 0, -1},
        {"no points", {}, 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.radius)
            Settings.SetValue(L"Drawing Aids", L"ObjectSnapRadius", c.radius);
        EXPECT_EQ(search.HitTestSnapPoints(viewport.get(), 200, 150, c.points.data(), c.points.size()), c.expected);
        // Put back after each case, since the setting outlives the loop and the cases with radius
        // 0 depend on it.
        Settings.SetValue(L"Drawing Aids", L"ObjectSnapRadius", 15);
    }
    const BasePoint3D<double> origin{0, 0, 0};
    // Without a viewport there is nothing to project with, and the answer is the same -1 as for a
    // miss.
    EXPECT_EQ(search.HitTestSnapPoints(nullptr, 200, 150, &origin, 1), -1);
}
