/*
 * Builds B-spline curves and surfaces, reads each through ToNLib and compares the record with one
 * taken from a copy of the form. FromOpenedCopy makes that expected record by opening the periodic
 * directions of the copy, then writing out its flat knots and weighted poles. Parabola and Strip
 * supply small forms whose weights and periodicity can be chosen, and OCCT conversions supply an
 * arc and a cylinder. Knots and points must agree bit for bit, so a value computed another way
 * fails even when the difference is only rounding.
 */
#include "platform/kernel/occt/OcctNLib.h"

#include <GC_MakeArcOfCircle.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Stricter than ==, as 0.0 and -0.0 differ here. T must be a plain type without padding.
template <class T> bool BitsAlike(const std::vector<T>& a, const std::vector<T>& b)
{
    // Empty vectors are settled before memcmp, which must not be given the null pointer data() may
    // return for them.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Index counts poles from 0, and points must already have room for four doubles per pole. Pole (1,
// 2, 0) with weight 2 at index 1 fills slots 4 to 7 with 2, 4, 0, 2.
void PutHomogeneous(std::vector<double>& points, std::size_t index, const gp_Pnt& p, double w)
{
    points[4 * index + 0] = p.X() * w;
    points[4 * index + 1] = p.Y() * w;
    points[4 * index + 2] = p.Z() * w;
    points[4 * index + 3] = w;
}

// The record as the form's opened copy reads: what a record of the form must hold.
NLibCurve FromOpenedCopy(const Geom_BSplineCurve& form)
{
    // Opening changes the curve in place, so it is done on a copy and the form stays as it was for
    // ToNLib.
    Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(form.Copy());
    if (copy->IsPeriodic())
        copy->SetNotPeriodic();
    NLibCurve record;
    // Counts are read after the opening, which adds poles: the periodic Parabola goes from three
    // to five.
    record.controlCount = copy->NbPoles();
    record.degree = copy->Degree();
    // The sequence repeats a knot by its multiplicity: the open Parabola gives 0, 0, 0, 1, 1, 1,
    // which is 3 poles + degree 2 + 1.
    record.knots.assign(copy->KnotSequence().begin(), copy->KnotSequence().end());
    record.points.assign(4 * record.controlCount, 0);
    record.rational = copy->IsRational();
    // A curve that is not rational answers 1 for its weights. Equal weights of 2 dropped by the
    // copy therefore leave plain coordinates with a w of 1.
    for (int i = 1; i <= copy->NbPoles(); ++i)
        PutHomogeneous(record.points, i - 1, copy->Pole(i), copy->Weight(i));
    return record;
}

NLibSurface FromOpenedCopy(const Geom_BSplineSurface& form)
{
    Handle(Geom_BSplineSurface) copy = Handle(Geom_BSplineSurface)::DownCast(form.Copy());
    if (copy->IsUPeriodic())
        copy->SetUNotPeriodic();
    if (copy->IsVPeriodic())
        copy->SetVNotPeriodic();
    NLibSurface record;
    record.countU = copy->NbUPoles();
    record.countV = copy->NbVPoles();
    record.degreeU = copy->UDegree();
    record.degreeV = copy->VDegree();
    // OCCT fills these arrays without sizing them, so their lengths must fit the opened copy.
    // Strip needs 4 + 1 + 1 = 6 knots in u, namely 0, 0, 1, 2, 3, 3, and 4 in v.
    TColStd_Array1OfReal u(1, record.countU + record.degreeU + 1), v(1, record.countV + record.degreeV + 1);
    copy->UKnotSequence(u);
    copy->VKnotSequence(v);
    record.knotsU.assign(u.begin(), u.end());
    record.knotsV.assign(v.begin(), v.end());
    record.points.assign(4 * record.countU * record.countV, 0);
    record.rational = copy->IsURational() || copy->IsVRational();
    // Poles run through u first: with four in u, pole (2, 2) has index 1 + 4 * 1 = 5 and starts at
    // slot 20.
    for (int j = 1; j <= record.countV; ++j)
        for (int i = 1; i <= record.countU; ++i)
            PutHomogeneous(record.points, (i - 1) + record.countU * (j - 1), copy->Pole(i, j), copy->Weight(i, j));
    return record;
}

// With checkRational false the curve stays flagged rational although its three weights are equal;
// with true OCCT decides from the weights.
Handle(Geom_BSplineCurve) Parabola(double weight, bool periodic, bool checkRational)
{
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = gp_Pnt(0, 0, 0);
    poles(2) = gp_Pnt(1, 2, 0);
    poles(3) = gp_Pnt(2, 0, 1);
    TColStd_Array1OfReal weights(1, 3);
    weights.Init(weight);
    TColStd_Array1OfReal knots(1, periodic ? 4 : 2);
    TColStd_Array1OfInteger mults(1, periodic ? 4 : 2);
    for (int i = knots.Lower(); i <= knots.Upper(); ++i)
    {
        knots(i) = i - 1;
        // Multiplicities must fit three poles of degree two. Open, 3 + 3 = 3 + 2 + 1; periodic,
        // the four simple knots count three, as the last repeats the first.
        mults(i) = periodic ? 1 : 3;
    }
    return new Geom_BSplineCurve(poles, weights, knots, mults, 2, periodic, checkRational);
}

// Degree one in both directions over three spans in u, the last pole row weighted `lastWeight`.
Handle(Geom_BSplineSurface) Strip(double weight, double lastWeight)
{
    TColgp_Array2OfPnt poles(1, 4, 1, 2);
    TColStd_Array2OfReal weights(1, 4, 1, 2);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 2; ++j)
        {
            poles(i, j) = gp_Pnt(i, j, 0.1 * i * j);
            weights(i, j) = i == 4 ? lastWeight : weight;
        }
    TColStd_Array1OfReal uKnots(1, 4), vKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 4), vMults(1, 2);
    for (int i = 1; i <= 4; ++i)
    {
        uKnots(i) = i - 1;
        // End knots are doubled for degree one, so the sum 2 + 1 + 1 + 2 matches four poles + 1 +
        // 1, and pole row i lies at u = i - 1.
        uMults(i) = i == 1 || i == 4 ? 2 : 1;
    }
    vKnots(1) = 0;
    vKnots(2) = 1;
    vMults.Init(2);
    return new Geom_BSplineSurface(poles, weights, uKnots, vKnots, uMults, vMults, 1, 1);
}
} // namespace

// A record reads a form as the form's opened copy would, whether the form is periodic, rational or not, or
// still flagged rational after its weights became all equal (which a copy no longer is).
TEST(NLibRecordForm, ReadsAFormAsItsOpenedCopy)
{
    const std::vector<std::pair<std::string, std::function<Handle(Geom_BSplineCurve)()>>> curves = {
        {"polynomial", [] { return Parabola(1, false, true); }},
        {"arc", [] { return GeomConvert::CurveToBSplineCurve(GC_MakeArcOfCircle(gp_Circ(), 0.2, 2.5, true).Value()); }},
        {"equal weights still flagged rational", [] { return Parabola(2, false, false); }},
        {"periodic", [] { return Parabola(1, true, true); }},
    };
    for (const auto& [name, make] : curves)
    {
        SCOPED_TRACE(name);
        const Handle(Geom_BSplineCurve) form = make();
        const NLibCurve expected = FromOpenedCopy(*form);
        NLibCurve record;
        // Stops the whole test on failure, since a record that was not filled has nothing to
        // compare.
        ASSERT_TRUE(ToNLib(*form, record));
        EXPECT_EQ(record.controlCount, expected.controlCount);
        EXPECT_EQ(record.degree, expected.degree);
        EXPECT_EQ(record.rational, expected.rational);
        EXPECT_TRUE(BitsAlike(record.knots, expected.knots));
        EXPECT_TRUE(BitsAlike(record.points, expected.points));
    }

    const std::vector<std::pair<std::string, std::function<Handle(Geom_BSplineSurface)()>>> surfaces = {
        {"polynomial", [] { return Strip(1, 1); }},
        {"rational", [] { return Strip(1, 0.5); }},
        {"not rational, its weights a hair above one", [] {
             Handle(Geom_BSplineSurface) strip = Strip(1, 1);
             // The sum rounds to the double next above 1, so a record keeping this weight where
             // the copy answers 1 would differ in the last bit alone.
             for (int j = 1; j <= 2; ++j)
                 strip->SetWeight(2, j, 1 + 2.2e-16);
             return strip;
         }},
        {"a rational strip's part of equal weights", [] {
             Handle(Geom_BSplineSurface) strip = Strip(2, 0.5);
             // Keeps the first span in u, whose two pole rows both weigh 2. The row weighing 0.5
             // lies at u = 3 and is cut away.
             strip->Segment(0, 1, 0, 1);
             return strip;
         }},
        {"periodic cylinder", [] {
             Handle(Geom_BSplineSurface) form = GeomConvert::SurfaceToBSplineSurface(
                 new Geom_RectangularTrimmedSurface(new Geom_CylindricalSurface(gp_Ax3(), 1.5), 0.0, 2 * M_PI, 0.0, 4.0));
             // The full turn makes the surface close in u, which this call requires. It stays open
             // in v, so just one direction has to be opened in the copy.
             form->SetUPeriodic();
             return form;
         }},
    };
    for (const auto& [name, make] : surfaces)
    {
        SCOPED_TRACE(name);
        const Handle(Geom_BSplineSurface) form = make();
        const NLibSurface expected = FromOpenedCopy(*form);
        NLibSurface record;
        ASSERT_TRUE(ToNLib(*form, record));
        // The counts matter beyond the length of points, since countU also sets where a pole
        // stands in it.
        EXPECT_EQ(record.countU, expected.countU);
        EXPECT_EQ(record.countV, expected.countV);
        EXPECT_EQ(record.rational, expected.rational);
        EXPECT_TRUE(BitsAlike(record.knotsU, expected.knotsU));
        EXPECT_TRUE(BitsAlike(record.knotsV, expected.knotsV));
        EXPECT_TRUE(BitsAlike(record.points, expected.points));
    }
}
