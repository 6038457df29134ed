// The kernel's straight and rotational sweeps: closed solids where the caller relies on them, side walls
// otherwise, and failures for what cannot be swept (open chains capped, profiles through the axis).

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS_Face.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// A polyline through the points as one degree-1 curve.
std::unique_ptr<IwBSplineCurve> Polyline(const std::vector<IwPoint3d>& points)
{
    // The end knots are doubled to clamp the curve: three points give 0, 0, 1, 2, 2, and parameter
    // i falls on point i.
    IwTArray<double> knots{0};
    for (std::size_t i = 0; i < points.size(); ++i)
        knots.Add(static_cast<double>(i));
    knots.Add(static_cast<double>(points.size() - 1));
    IwTArray<IwPoint3d> poles;
    for (const IwPoint3d& p : points)
        poles.Add(p);
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IW_SUCCESS, IwBSplineCurve::CreateFromData(Context(), 3, 1, knots, poles, {}, curve));
    return std::unique_ptr<IwBSplineCurve>(curve);
}

// What a sweep is judged by. The volume means something only for a closed solid, so the straight
// sweeps compare it only there.
struct SweptMeasures
{
    bool valid = false;
    double volume = 0, area = 0;
};

// Measures through OCCT instead of the kernel's own records, so the conversion is exercised as
// well. The integration tolerance of 1e-11 is tighter than the 1e-9 the tests compare with.
SweptMeasures MeasureSwept(const IwBrep& brep)
{
    const TopoDS_Shape shape = ToOcctShape(brep);
    GProp_GProps volume, area;
    BRepGProp::VolumeProperties(shape, volume, 1e-11);
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    // The volume's sign follows the orientation of the shell, hence the absolute value; for
    // surface properties the mass is the area.
    return {BRepCheck_Analyzer(shape).IsValid() == Standard_True, std::abs(volume.Mass()), area.Mass()};
}

// The sides of a polygon through the points, one line each, as the system hands loops over.
struct Sides
{
    // Owns the curves. The array below holds plain pointers to them in the same order, so a Sides
    // object must outlive any use of its array.
    std::vector<std::unique_ptr<IwBSplineCurve>> lines;
    IwTArray<IwCurve*> curves;
    explicit Sides(const std::vector<IwPoint3d>& points)
    {
        // Writing i + 1 < size avoids an unsigned wrap on an empty list. The polygon is not closed
        // here: a loop has to repeat its first point, as the square does with five points for four
        // lines.
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
        {
            lines.push_back(Polyline({points[i], points[i + 1]}));
            curves.Add(lines.back().get());
        }
    }
};

TEST(Sweeps, StraightSweepsOfLoopsChainsAndFaces)
{
    const Sides square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    const Sides open({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    const IwTArray<IwCurve*>& loop = square.curves;
    const IwTArray<IwCurve*>& chain = open.curves;
    // One sweep with the outcome expected of it; area is left at 0 where the sweep is refused.
    struct Case
    {
        const IwTArray<IwCurve*>* curves;
        bool capEnds;
        IwStatus status;
        bool solid;
        double area;
    };
    // The square has perimeter 8 and area 4, so a height of 3 gives walls of 8 * 3 = 24, and two
    // caps add 8 for 32 in all. The open chain is 4 long and gives 12, but has no inside to cap.
    for (const Case& c : {Case{&loop, true, IW_SUCCESS, true, 8 + 8 * 3}, Case{&loop, false, IW_SUCCESS, false, 8 * 3},
                          Case{&chain, false, IW_SUCCESS, false, 4 * 3}, Case{&chain, true, IW_ERR_GENERAL, false, 0}})
    {
        IwBrep brep(Context(), 0.001);
        IwPrimitiveCreation sweep(brep.GetInfiniteRegion());
        // Direction and distance are both negative here, while the face sweep below has both
        // positive; area and volume must come out right for either.
        ASSERT_EQ(c.status, sweep.CreateLinearSweep(*c.curves, {0, 0, -1}, -3, 1, c.capEnds)) << c.capEnds;
        if (c.status != IW_SUCCESS)
            continue;
        EXPECT_EQ(c.solid, brep.IsManifoldSolid());
        const SweptMeasures m = MeasureSwept(brep);
        EXPECT_TRUE(m.valid);
        EXPECT_NEAR(c.area, m.area, 1e-9);
        if (c.solid)
        {
            // Base area 4 times height 3.
            EXPECT_NEAR(12, m.volume, 1e-9);
        }
    }

    // A face of a B-rep becomes the start of a solid in its place.
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 2, 0), gp_Pnt(0, 2, 0), true);
    // The last argument closes the polygon, so the first point is not repeated here, unlike in
    // Sides.
    IwBrep brep(Context(), 0.001);
    const TopoDS_Shape face = BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
    // The face must be in the B-rep before the sweep, which is handed the B-rep's own face record
    // rather than a curve.
    ImportOcctShape(brep, face);
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    ASSERT_EQ(1u, faces.GetSize());
    IwPrimitiveCreation sweep(brep.GetInfiniteRegion());
    ASSERT_EQ(IW_SUCCESS, sweep.CreateLinearSweep(faces, {0, 0, 1}, 3, 1, true));
    EXPECT_TRUE(brep.IsManifoldSolid());
    EXPECT_NEAR(12, MeasureSwept(brep).volume, 1e-9);
}

TEST(Sweeps, RotationalSweepsRefuseProfilesThroughTheAxis)
{
    // A profile in the plane y = 0, turned about the z axis. Whether a solid is expected is not
    // stored, but read from the profile's ends.
    struct Case
    {
        std::vector<IwPoint3d> profile;
        double degrees;
        IwStatus status;
        double area;
    };
    const double pi = std::numbers::pi;
    // Areas follow from length times the path of the midpoint. The line at x = 1 gives 2 * pi * 2,
    // and a quarter of that for -90 degrees. The slanted line from the axis has mean radius 0.5
    // and length sqrt(2), giving pi * sqrt(2). The line from x = -1 to x = 1 crosses the axis and
    // is refused. The rectangle gives two discs of 4 * pi and a wall of 12 * pi. In the triangle
    // the slanted sides have mean radius 1, and the upright one has radius 2 and length 2.
    for (const Case& c : {Case{{{1, 0, 0}, {1, 0, 2}}, 360, IW_SUCCESS, 2 * pi * 2},
                          Case{{{1, 0, 0}, {1, 0, 2}}, -90, IW_SUCCESS, 2 * pi * 2 / 4},
                          Case{{{0, 0, 0}, {1, 0, 1}}, 360, IW_SUCCESS, pi * std::sqrt(2.0)},
                          Case{{{-1, 0, 0}, {1, 0, 2}}, 360, IW_ERR_GENERAL, 0},
                          // Closed profiles touching the axis along a side or at a corner: closed solids.
                          Case{{{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}, {0, 0, 0}}, 360, IW_SUCCESS, 20 * pi},
                          Case{{{0, 0, 0}, {2, 0, 1}, {2, 0, 3}, {0, 0, 0}}, 360, IW_SUCCESS,
                               pi * 2 * (std::sqrt(5.0) + 4 + std::sqrt(13.0))}})
    {
        // Must stay alive through the sweep, which gets only the plain pointers.
        const Sides sides(c.profile);
        IwBrep brep(Context(), 0.001);
        IwPrimitiveCreation sweep(brep.GetInfiniteRegion());
        ASSERT_EQ(c.status, sweep.CreateRotationalSweep(sides.curves, {0, 0, 0}, {0, 0, 1}, c.degrees, 1, 0))
            << c.degrees << " " << c.profile.size();
        if (c.status == IW_SUCCESS)
        {
            const SweptMeasures m = MeasureSwept(brep);
            EXPECT_TRUE(m.valid);
            EXPECT_NEAR(c.area, m.area, 1e-9);
            // A profile that returns to its first point must give a solid; an open one must not,
            // even when it touches the axis.
            EXPECT_EQ(c.profile.front() == c.profile.back(), brep.IsManifoldSolid());
        }
    }
}
} // namespace
