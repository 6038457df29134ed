// The hit-test map against a ray cast on the processor: for the shared solid models in a parallel and a
// perspective view, the face at every pixel of the map is the face of the first display triangle that the
// ray through the pixel's centre meets, except where that centre lies on a triangle's projected edge to
// within the rasteriser's precision (where rasterisation and the ray may rightly disagree).

#include "FrameFixture.h"

#include "database/BRepDisplayMeshes.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "render/HitTestMap.h"
#include "runtime/DisplayMesh.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

// The view must be given this size before the rays are cast or the map is created, as both are
// then read pixel by pixel, with pixel (x, y) at index y × 400 + x in the ray cast's arrays.
constexpr int c_MapWidth = 400, c_MapHeight = 300;
// The software rasteriser places vertices on a grid of 1/256 px; pixel centres closer than that to an edge
// may fall either side of it.
constexpr double c_EdgeMargin = 1.0 / 256;

std::vector<std::filesystem::path> ModelFiles()
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "models";
    // A missing folder gives an empty list, on which the test skips itself. The files are sorted
    // because a directory is listed in no particular order.
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".brep")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The ray parameter where the ray meets the triangle, or infinity.
double RayTriangle(const P3& origin, const P3& direction, const P3& a, const P3& b, const P3& c)
{
    // The Möller–Trumbore method: u and v are the hit's weights for b and c. From (0.25, 0.25, 5)
    // along (0, 0, −1) onto (0, 0, 0), (1, 0, 0), (0, 1, 0) it gives det 1, u = v = 0.25 and
    // parameter 5. Triangles are hit from both sides, and the parameter may be negative, which is
    // left to the caller to judge.
    const P3 e1 = b - a, e2 = c - a;
    const P3 p = direction.Cross(e2);
    const double det = e1.Dot(p);
    // A ray parallel to the triangle's plane has a determinant of zero, and dividing by it would
    // spoil u and v.
    if (std::abs(det) < 1e-300)
        return std::numeric_limits<double>::infinity();
    const P3 s = origin - a;
    const double u = s.Dot(p) / det;
    const P3 q = s.Cross(e1);
    const double v = direction.Dot(q) / det;
    if (u < 0 || v < 0 || u + v > 1)
        return std::numeric_limits<double>::infinity();
    return e2.Dot(q) / det;
}

double SegmentDistance(double px, double py, const BasePoint2D<double>& a, const BasePoint2D<double>& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    // A triangle seen edge-on can have two corners at one screen point; the distance is then taken
    // to that point.
    double t = length > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - px, a.y + t * dy - py);
}

// Three arrays with one element a pixel. Where no triangle is met, the face stays null and the
// depth infinite.
struct RayCast
{
    std::vector<const Face*> face;
    std::vector<double> depth;
    // The smallest distance from the pixel's centre to a projected triangle edge.
    std::vector<double> edgeDistance;
};

// Every triangle of every face, tried against the rays of the pixels its projection may cover.
RayCast CastRays(const View& view, const BRep& brep)
{
    const size_t pixels = size_t(c_MapWidth) * c_MapHeight;
    RayCast cast{std::vector<const Face*>(pixels, nullptr),
                 std::vector<double>(pixels, std::numeric_limits<double>::infinity()),
                 std::vector<double>(pixels, std::numeric_limits<double>::infinity())};
    std::vector<P3> origins(pixels), directions(pixels);
    for (int y = 0; y < c_MapHeight; ++y)
        for (int x = 0; x < c_MapWidth; ++x)
            view.CreateScreenRay(x + 0.5, y + 0.5, origins[size_t(y) * c_MapWidth + x],
                                 directions[size_t(y) * c_MapWidth + x]);
    for (const CRefPtr<Face>& face : brep.GetFaces())
    {
        // A face without display meshes adds nothing to the cast.
        const DisplayMeshList* meshes = GetFaceDisplayMeshes(face.Get());
        for (size_t m = 0; meshes && m < meshes->size(); ++m)
        {
            const DisplayMesh& mesh = (*meshes)[m];
            for (uint32_t t = 0; t < mesh.TriangleCount(); ++t)
            {
                P3 corner[3];
                BasePoint2D<double> screen[3];
                bool behind = false;
                for (int k = 0; k < 3; ++k)
                {
                    const DisplayMeshVertex& v = mesh.Corner(t, k);
                    corner[k] = {v.x, v.y, v.z};
                    behind = behind || view.IsPerspectiveBehindEye(corner[k]);
                    view.ProjectPointToScreen(corner[k], screen[k]);
                }
                // A corner behind the eye has no usable place on the screen, so the whole triangle
                // is left out.
                if (behind)
                    continue;
                // The range is a little wider than the triangle, so that pixels just outside an
                // edge get their edge distance too: x from 10.3 to 12.6 gives columns 9 to 13.
                // Clamping to the map leaves an empty range for a triangle outside it.
                const int x0 = std::max(0, int(std::floor(std::min({screen[0].x, screen[1].x, screen[2].x}))) - 1);
                const int x1 = std::min(c_MapWidth - 1, int(std::ceil(std::max({screen[0].x, screen[1].x, screen[2].x}))));
                const int y0 = std::max(0, int(std::floor(std::min({screen[0].y, screen[1].y, screen[2].y}))) - 1);
                const int y1 = std::min(c_MapHeight - 1, int(std::ceil(std::max({screen[0].y, screen[1].y, screen[2].y}))));
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                    {
                        const size_t i = size_t(y) * c_MapWidth + x;
                        const double px = x + 0.5, py = y + 0.5;
                        // The distance is updated before the ray is tried and whether or not it
                        // hits, so edges of covered triangles count as well.
                        cast.edgeDistance[i] = std::min({cast.edgeDistance[i], SegmentDistance(px, py, screen[0], screen[1]),
                                                         SegmentDistance(px, py, screen[1], screen[2]),
                                                         SegmentDistance(px, py, screen[2], screen[0])});
                        const double d = RayTriangle(origins[i], directions[i], corner[0], corner[1], corner[2]);
                        // In perspective only hits in front of the eye count; a parallel ray may
                        // meet the model at a negative parameter. Of equal depths the first one
                        // stays.
                        if (std::isfinite(d) && (!view.Perspective || d > 0) && d < cast.depth[i])
                        {
                            cast.depth[i] = d;
                            cast.face[i] = face.Get();
                        }
                    }
            }
        }
    }
    return cast;
}

class HitTestModelsTest : public FrameTest
{
};

TEST_F(HitTestModelsTest, EveryPixelShowsTheFaceTheRayThroughItsCentreMeetsFirst)
{
    const std::vector<std::filesystem::path> files = ModelFiles();
    if (files.empty())
        GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
    Viewport& viewport = *m_Panel->Get3DViewport();
    int compared = 0;
    for (const std::filesystem::path& file : files)
    {
        TopoDS_Shape shape;
        BRep_Builder builder;
        ASSERT_TRUE(BRepTools::Read(shape, file.c_str(), builder)) << file;
        // Each model gets a document of its own, so the map cannot show faces of the one before.
        m_Database = nullptr;
        ReleaseDocumentGeometryDatabase();
        m_Database = CreateDocumentGeometryDatabase();
        BRep* brep = CreateBRep(FromOcctShape(*GetIwContext(), shape, 0.001), nullptr);
        // A file that yields no B-rep is passed over; the count at the end makes sure that not all
        // of them were.
        if (!brep)
            continue;
        m_Database->AddObject(brep);
        for (const bool perspective : {false, true})
        {
            SCOPED_TRACE(file.filename().string() + (perspective ? ", perspective" : ", parallel"));
            View& view = viewport.GetView();
            // Both passes start from the same default view, then set projection and size, on which
            // the fit depends.
            view.SetToDefaultView(BaseParamPlane<double>(), View_3D, true, true);
            if (perspective)
                view.SwitchToPerspective();
            else
                view.SwitchToParallel();
            view.SetScreenSize(c_MapWidth, c_MapHeight);
            BasePoint3D<double> target;
            ASSERT_TRUE(view.FitToGeometry(false, false, false, target, 20, nullptr, nullptr, nullptr));
            HitTestMap map;
            ASSERT_TRUE(map.Create(&viewport, HitTestUse_Selection));
            const RayCast cast = CastRays(viewport.GetView(), *brep);
            int mismatches = 0, covered = 0;
            std::string first;
            for (int y = 0; y < c_MapHeight; ++y)
                for (int x = 0; x < c_MapWidth; ++x)
                {
                    const size_t i = size_t(y) * c_MapWidth + x;
                    // Pixels too close to an edge are left out of both counts, the mismatches and
                    // the covered ones.
                    if (cast.edgeDistance[i] < c_EdgeMargin)
                        continue;
                    const GeomObjectBase* drawn = map.GetObject(map.GetId(uint32_t(x), uint32_t(y)));
                    covered += cast.face[i] != nullptr;
                    // The counter goes up only on a mismatch, and its old value 0 marks the first,
                    // which alone is described for the message.
                    if (drawn != cast.face[i] && mismatches++ == 0)
                        first = std::to_string(x) + "," + std::to_string(y) + (drawn ? " drawn" : " empty") +
                                (cast.face[i] ? " cast" : " no cast") + " depth " + std::to_string(cast.depth[i]) + " edge " + std::to_string(cast.edgeDistance[i]);
                }
            EXPECT_EQ(mismatches, 0) << "first at " << first << " of " << covered << " covered pixels";
            // An empty map and a cast without hits would agree everywhere, so at least 1 % of the
            // 120000 pixels, 1200, must be exceeded by those showing the model.
            EXPECT_GT(covered, c_MapWidth * c_MapHeight / 100);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}
} // namespace
