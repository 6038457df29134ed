/*
 * Checks the snap records a pick produces: their labels, their parameters and the references they
 * hold. Curves are built first and their segments are put into snaps directly, so no viewport or
 * cursor is involved. The later tests follow a snap's life: a missing parameter is filled in from
 * the segment, a copy shares ownership of its objects, and the candidate records of a search are
 * turned into snaps by MakeOsnapPoint.
 */
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "picking/ObjectSnaps.h"
#include "picking/SnapCandidates.h"
#include "script/PickedPointOM.h"
#include "script/Variant.h"

#include <gtest/gtest.h>

TEST(ObjectSnapsTest, KindsAndTheirLabels)
{
    // A null label means the type must give no text at all, which differs from an empty one. Types
    // 0, 20 and -1 check that unlabelled values are handled without a lookup going astray.
    const struct
    {
        ObjectSnap_Type type;
        const wchar_t* label;
        bool on;
    } cases[] = {{0, nullptr, false},         {1, L"Origin", false}, {2, L"On axis", true}, {3, L"End", false},
                 {6, L"Int", false},          {8, L"Int", false},    {9, L"CPlane Int", false},
                 {10, L"Quad", false},        {12, L"Pt", false},    {13, L"On", true},   {14, L"On srf", true},
                 {17, L"Perp/Perp", false},   {19, L"Div", false},   {20, nullptr, false}, {-1, nullptr, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        const std::optional<std::wstring> text = GetObjectSnapText(c.type);
        ASSERT_EQ(text.has_value(), c.label != nullptr);
        if (c.label)
        {
            EXPECT_EQ(*text, c.label);
        }
        EXPECT_EQ(IsOnObjectSnapType(c.type), c.on);
    }
    // Scripts read the label through the installed services.
    CRefPtr<OsnapPointOM> quad(new OsnapPointOM(OsnapPoint(10, {1, 2, 3})));
    EXPECT_EQ(quad->get_typeString().GetText(), L"Quad");
    CRefPtr<OsnapPointOM> none(new OsnapPointOM(OsnapPoint(20, {1, 2, 3})));
    // The missing text of type 20 reaches scripts as an empty string, so a script can use the
    // property without testing it first.
    EXPECT_EQ(none->get_typeString().GetText(), L"");
}

TEST(ObjectSnapsTest, ParametersAreCompletedOnDemand)
{
    CRefPtr<Curve> line(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{4, 0, 0}));
    CRefPtr<Curve> circle(CreateCircleCurve(BaseParamPlane<double>(), 2, nullptr));
    CurveSegment* segment = line->GetSegment(0);
    // Taken from the segment itself, so the test does not depend on how a line is parametrised.
    const double expected = segment->GetClosestPoint({3, 0, 0});

    // A point on a segment without its parameter: computed when asked, and kept.
    OsnapPoint end(3, {3, 0, 0});
    end.object = segment;
    EXPECT_DOUBLE_EQ(end.GetParameter(), expected);
    EXPECT_DOUBLE_EQ(end.parameter, expected);
    // Both sides of a two-object snap; a known parameter stays as it is.
    OsnapPoint both(0, segment, segment, 0.25, c_UnsetOsnapParameter, 6, {3, 0, 0});
    EXPECT_DOUBLE_EQ(both.GetParameter(), 0.25);
    EXPECT_DOUBLE_EQ(both.GetOtherParameter(), expected);
    // A centre has no parameter even on an object; without an object there is none either.
    OsnapPoint centre(0, circle->GetSegment(0), c_UnsetOsnapParameter, 5, {0, 0, 0});
    EXPECT_EQ(centre.GetParameter(), 0);
    // Unlike the end snap above, the 0 returned here is not stored: the field still reads as unset
    // afterwards.
    EXPECT_EQ(centre.parameter, c_UnsetOsnapParameter);
    OsnapPoint origin(1, {0, 0, 0});
    EXPECT_EQ(origin.GetParameter(), 0);
    // On an object that is no segment the parameter cannot be computed and stays unset.
    OsnapPoint onCurve(0, line.Get(), c_UnsetOsnapParameter, 3, {3, 0, 0});
    EXPECT_EQ(onCurve.GetParameter(), c_UnsetOsnapParameter);
}

namespace
{
// Counts live Counted objects, so the test can see when the last reference goes.
int s_Alive = 0;
class Counted : public QorScriptableBase
{
public:
    Counted() { ++s_Alive; }
    ~Counted() override { --s_Alive; }
};
} // namespace

TEST(ObjectSnapsTest, ACopyKeepsBothObjectsAlive)
{
    {
        std::vector<OsnapPoint> copies;
        {
            // The snap holds the sole references to both new objects. Once it leaves the inner
            // scope, the copy in the vector is what keeps the count at 2.
            OsnapPoint source(4, new Counted, new Counted, 1, 2, 6, {1, 1, 1});
            ASSERT_EQ(s_Alive, 2);
            copies.push_back(source);
        }
        EXPECT_EQ(s_Alive, 2);
        EXPECT_EQ(copies[0].screenDistanceSq, 4);
        EXPECT_EQ(copies[0].otherParameter, 2);
    }
    // Destroying the vector must drop both references; a count above 0 would mean that one leaked.
    EXPECT_EQ(s_Alive, 0);
}

TEST(ObjectSnapsTest, CandidateRecordsBecomeSnaps)
{
    CRefPtr<Curve> line(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{4, 0, 0}));
    CRefPtr<Curve> other(CreateLineCurve(BasePoint3D<double>{0, 1, 0}, BasePoint3D<double>{4, 1, 0}));
    GeomObjectBase* a = line->GetSegment(0);
    GeomObjectBase* b = other->GetSegment(0);
    const BasePoint3D<double> p{1, 2, 3};

    // The segment b is passed for both objects, yet the record names its own curve a: that one
    // wins and the other object is left empty.
    const OsnapPoint fromCurve = MakeOsnapPoint(9, b, b, CurveOsnapPoint{p, 0.5, a}, 10);
    EXPECT_EQ(fromCurve.object.Get(), a);
    EXPECT_EQ(fromCurve.otherObject.Get(), nullptr);
    EXPECT_EQ(fromCurve.parameter, 0.5);
    EXPECT_EQ(fromCurve.otherParameter, 0);
    EXPECT_EQ(fromCurve.kind, 10);
    EXPECT_EQ(fromCurve.screenDistanceSq, 9);

    const OsnapPoint fromWeak = MakeOsnapPoint(1, b, b, WeakCurveOsnapPoint{p, 0.75, a}, 3);
    EXPECT_EQ(fromWeak.object.Get(), a);
    EXPECT_EQ(fromWeak.otherObject.Get(), nullptr);
    EXPECT_EQ(fromWeak.parameter, 0.75);

    // This record carries two parameters but no objects, so the passed ones are used in order, a
    // with 0.1 and b with 0.2.
    const OsnapPoint fromDual = MakeOsnapPoint(1, a, b, DualCurveOsnapPoint{p, 0.1, 0.2}, 6);
    EXPECT_EQ(fromDual.object.Get(), a);
    EXPECT_EQ(fromDual.otherObject.Get(), b);
    EXPECT_EQ(fromDual.parameter, 0.1);
    EXPECT_EQ(fromDual.otherParameter, 0.2);

    // A face has two parameters of its own, so both fields are filled although there is one
    // object.
    const OsnapPoint fromFace = MakeOsnapPoint(1, a, nullptr, FaceOsnapPoint{p, 0.3, 0.4}, 14);
    EXPECT_EQ(fromFace.object.Get(), a);
    EXPECT_EQ(fromFace.parameter, 0.3);
    EXPECT_EQ(fromFace.otherParameter, 0.4);
    EXPECT_EQ(fromFace.point.DistanceTo(p), 0);
}
